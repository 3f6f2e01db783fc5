// The VESA screen blitters: the shown part of a bitmap copied to the
// screen, each pixel xmultiply times across and each row on ymultiply
// lines (the last of them left dark with scan lines), either the whole
// area with a page flip under triple buffering or only the dirty 16x16
// blocks. One template makes every member of the four tables; the fast
// copy loops (SSE2 where a 16-byte piece has a plain shape, AVX2 for the x2
// pen lookups where the processor has it) serve the full-frame blitters on
// a linear frame buffer.
#include "msdos/blit.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "common.h"
#include "host_cpu.h"
#include "msdos/config.h"
#include "msdos/video.h"
#include "platform/vesa.h"

namespace {

enum class Kind { k8, k16, k16_lookup, k32 };

template <Kind K>
struct Pixel {
  // Bytes per pixel and the group a width is rounded down to.
  static constexpr int bytes = K == Kind::k8 ? 1 : K == Kind::k32 ? 4 : 2;
  static constexpr int group = K == Kind::k8 ? 4 : K == Kind::k32 ? 1 : 2;
};

inline void store32(uint8_t* d, uint32_t v) { std::memcpy(d, &v, 4); }
inline void store16(uint8_t* d, uint16_t v) { std::memcpy(d, &v, 2); }
inline uint16_t load16(const uint8_t* s) {
  uint16_t v;
  std::memcpy(&v, s, 2);
  return v;
}
inline uint32_t load32(const uint8_t* s) {
  uint32_t v;
  std::memcpy(&v, s, 4);
  return v;
}

// The plain path: one row of w source pixels (w a whole number of groups)
// to one screen line, in 32-bit words (and one 16-bit store per pixel for
// the 16-bit kinds at x3).
template <Kind K, int X>
inline void expand_plain(uint8_t* d, const uint8_t* s, int w) {
  if constexpr (K == Kind::k8) {
    if constexpr (X == 1) {
      std::memcpy(d, s, size_t(w));
    } else if constexpr (X == 2) {
      const uint16_t* dbl = video.double_byte;
      for (int i = 0; i < w; i += 2, d += 4) store32(d, uint32_t(dbl[s[i]]) | uint32_t(dbl[s[i + 1]]) << 16);
    } else if constexpr (X == 3) {
      const uint32_t* rep = video.replicate_byte;
      for (int i = 0; i < w; i += 4, d += 12) {
        const uint32_t a = rep[s[i]], b = rep[s[i + 1]], c = rep[s[i + 2]], e = rep[s[i + 3]];
        store32(d, (a & 0x00FFFFFFu) | (b & 0xFF000000u));
        store32(d + 4, (b & 0x0000FFFFu) | (c & 0xFFFF0000u));
        store32(d + 8, (c & 0x000000FFu) | (e & 0xFFFFFF00u));
      }
    } else {
      const uint32_t* rep = video.replicate_byte;
      for (int i = 0; i < w; i++, d += 4) store32(d, rep[s[i]]);
    }
  } else if constexpr (K == Kind::k32) {
    for (int i = 0; i < w; i++) {
      const uint32_t v = load32(s + 4 * i);
      for (int j = 0; j < X; j++, d += 4) store32(d, v);
    }
  } else {
    // The lookup entries hold the colour in both halves.
    const uint32_t* lut = video.palette_16bit_lookup.data();
    auto doubled = [&](int i) {
      const uint32_t p = load16(s + 2 * i);
      if constexpr (K == Kind::k16_lookup)
        return lut[p];
      else
        return p | p << 16;
    };
    if constexpr (X == 1) {
      if constexpr (K == Kind::k16) {
        std::memcpy(d, s, size_t(w) * 2);
      } else {
        for (int i = 0; i < w; i += 2, d += 4) store32(d, (doubled(i) & 0xFFFFu) | doubled(i + 1) << 16);
      }
    } else {
      for (int i = 0; i < w; i++) {
        const uint32_t v = doubled(i);
        if constexpr (X == 2) {
          store32(d, v);
          d += 4;
        } else if constexpr (X == 3) {
          store32(d, v);
          store16(d + 4, uint16_t(v));
          d += 6;
        } else {
          store32(d, v);
          store32(d + 4, v);
          d += 8;
        }
      }
    }
  }
}

// A lookup entry's low half (the colour for x1).
inline uint16_t low_half(const uint32_t* entry) {
  uint16_t v;
  std::memcpy(&v, entry, 2);
  return v;
}

// The pen lookups of the copy loops, 8 pixels a step, for x1 and x2: each
// pen's entry (the colour in both halves) as it is for x2, or its low half
// for x1. The vectors are built from the table straight: x1 inserts each
// entry's low half as a word, x2 inserts whole entries where the processor
// has AVX2 and BMI1 and otherwise loads them and interleaves (gathers are
// slower than either on some processors). Writes the same bytes to
// LINES lines `pitch` apart and answers how many pixels it did (a
// multiple of 8); the caller finishes the row.
template <int X, int LINES>
int lookup_pieces(uint8_t* d, ptrdiff_t pitch, const uint8_t* s, int w, const uint32_t* lut) {
  int i = 0;
  for (; i + 8 <= w; i += 8) {
    uint32_t q[4];
    std::memcpy(q, s + i * 2, 16);
    if constexpr (X == 2) {
      auto pair = [&](uint32_t two) {
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(lut[two & 0xFFFF])), _mm_cvtsi32_si128(int(lut[two >> 16])));
      };
      const __m128i a = _mm_unpacklo_epi64(pair(q[0]), pair(q[1]));
      const __m128i c = _mm_unpacklo_epi64(pair(q[2]), pair(q[3]));
      for (int k = 0; k < LINES; k++) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k * pitch + i * 4), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k * pitch + i * 4 + 16), c);
      }
    } else {
      // The first entry goes in whole; the next insert replaces its high half.
      __m128i v = _mm_cvtsi32_si128(int(lut[q[0] & 0xFFFF]));
      v = _mm_insert_epi16(v, low_half(lut + (q[0] >> 16)), 1);
      v = _mm_insert_epi16(v, low_half(lut + (q[1] & 0xFFFF)), 2);
      v = _mm_insert_epi16(v, low_half(lut + (q[1] >> 16)), 3);
      v = _mm_insert_epi16(v, low_half(lut + (q[2] & 0xFFFF)), 4);
      v = _mm_insert_epi16(v, low_half(lut + (q[2] >> 16)), 5);
      v = _mm_insert_epi16(v, low_half(lut + (q[3] & 0xFFFF)), 6);
      v = _mm_insert_epi16(v, low_half(lut + (q[3] >> 16)), 7);
      for (int k = 0; k < LINES; k++) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k * pitch + i * 2), v);
    }
  }
  return i;
}

// Four pens' entries from one 64-bit read of the row, inserted one by one.
__attribute__((target("avx2,bmi"), always_inline)) inline __m128i four_entries_avx2(const uint8_t* s,
                                                                                   const uint32_t* lut) {
  uint64_t q;
  std::memcpy(&q, s, 8);
  __m128i v = _mm_cvtsi32_si128(int(lut[q & 0xFFFF]));
  v = _mm_insert_epi32(v, int(lut[_bextr_u64(q, 16, 16)]), 1);
  v = _mm_insert_epi32(v, int(lut[_bextr_u64(q, 32, 16)]), 2);
  return _mm_insert_epi32(v, int(lut[q >> 48]), 3);
}

__attribute__((target("avx2,bmi"), always_inline)) inline __m256i eight(const uint8_t* s, const uint32_t* lut) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(four_entries_avx2(s, lut)), four_entries_avx2(s + 8, lut), 1);
}

// The copy loops' row: whole 16-byte source pieces through SSE2 where the
// enlargement is a plain interleave or a lookup, the rest (and the other
// enlargements) as the plain path writes it, on each of LINES lines
// `pitch` apart. It writes exactly the plain path's bytes and reads
// nothing past the width.
template <Kind K, int X, int LINES>
inline void expand_fast(uint8_t* d, ptrdiff_t pitch, const uint8_t* s, int w) {
  constexpr int b = Pixel<K>::bytes;
  constexpr int per_piece = 16 / b;
  int i = 0;
  if constexpr (X == 1 && K != Kind::k16_lookup) {
    for (int k = 0; k < LINES; k++) std::memcpy(d + k * pitch, s, size_t(w) * b);
    return;
  } else if constexpr (X == 2 && K != Kind::k16_lookup) {
    for (; i + per_piece <= w; i += per_piece) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * b));
      __m128i lo, hi;
      if constexpr (K == Kind::k8) {
        lo = _mm_unpacklo_epi8(v, v);
        hi = _mm_unpackhi_epi8(v, v);
      } else if constexpr (K == Kind::k16) {
        lo = _mm_unpacklo_epi16(v, v);
        hi = _mm_unpackhi_epi16(v, v);
      } else {
        lo = _mm_unpacklo_epi32(v, v);
        hi = _mm_unpackhi_epi32(v, v);
      }
      for (int k = 0; k < LINES; k++) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k * pitch + i * b * 2), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k * pitch + i * b * 2 + 16), hi);
      }
    }
  } else if constexpr (K == Kind::k16_lookup && (X == 1 || X == 2)) {
    i = lookup_pieces<X, LINES>(d, pitch, s, w, video.palette_16bit_lookup.data());
  }
  if (i < w)
    for (int k = 0; k < LINES; k++) expand_plain<K, X>(d + k * pitch + i * b * X, s + i * b, w - i);
}

// Rows of the plain path: each screen line's address from the screen's
// write-bank function.
template <Kind K, int X, int Y, bool SCANLINES>
void plain_rows(const uint8_t* src, ptrdiff_t src_pitch, int rows, int width, int first_line, int byte_x) {
  constexpr int lines = SCANLINES ? Y - 1 : Y;
  dos::Screen* s = dos::screen;
  for (int r = 0; r < rows; r++, src += src_pitch)
    for (int k = 0; k < lines; k++) expand_plain<K, X>(s->write_bank(s, first_line + r * Y + k) + byte_x, src, width);
}

// The copy loops' x2 lookups where the processor has AVX2 and BMI1, for
// all the rows: sixteen pixels a step in 32-byte stores where the row has
// them, then eight, then the plain path's rest, each row on LINES lines
// `pitch` apart and Y lines below the one before. The lines are fetched
// into the cache a little ahead of the stores: stores that wait on memory
// hold the table's reads up behind them.
template <int Y, int LINES>
__attribute__((target("avx2,bmi"))) void lookup_rows_x2_avx2(int rows, const uint8_t* src, ptrdiff_t src_pitch,
                                                              int w, uint8_t* dst, ptrdiff_t pitch,
                                                              const uint32_t* lut) {
  for (int r = 0; r < rows; r++, src += src_pitch, dst += Y * pitch) {
    int i = 0;
    for (; i + 16 <= w; i += 16) {
      const __m256i a = eight(src + i * 2, lut), c = eight(src + i * 2 + 16, lut);
      for (int k = 0; k < LINES; k++) {
        __builtin_prefetch(dst + k * pitch + i * 4 + 256, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * pitch + i * 4), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * pitch + i * 4 + 32), c);
      }
    }
    if (i + 8 <= w) {
      const __m256i a = eight(src + i * 2, lut);
      for (int k = 0; k < LINES; k++) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * pitch + i * 4), a);
      i += 8;
    }
    if (i < w)
      for (int k = 0; k < LINES; k++)
        expand_plain<Kind::k16_lookup, 2>(dst + k * pitch + i * 4, src + i * 2, w - i);
  }
}

// A copy loop: (width in 32-bit words, rows, source, source pitch,
// destination, destination pitch), for a linear frame buffer.
template <Kind K, int X, int Y, bool SCANLINES>
void fast_copy(int words, int rows, const uint8_t* src, ptrdiff_t src_pitch, uint8_t* dst, ptrdiff_t dst_pitch) {
  constexpr int lines = SCANLINES ? Y - 1 : Y;
  const int width = words * 4 / Pixel<K>::bytes;
  if constexpr (K == Kind::k16_lookup && X == 2) {
    if (blit_avx2) {
      lookup_rows_x2_avx2<Y, lines>(rows, src, src_pitch, width, dst, dst_pitch, video.palette_16bit_lookup.data());
      return;
    }
  }
  for (int r = 0; r < rows; r++, src += src_pitch, dst += Y * dst_pitch)
    expand_fast<K, X, lines>(dst, dst_pitch, src, width);
}

struct Source {
  const uint8_t* first;  // row skiplines, column skipcolumns
  ptrdiff_t pitch;
};

template <Kind K>
Source source_of(const Bitmap* bitmap) {
  Source s;
  const auto* row0 = static_cast<const uint8_t*>(bitmap->line[0]);
  s.pitch = bitmap->height > 1 ? static_cast<const uint8_t*>(bitmap->line[1]) - row0 : bitmap->rowbytes;
  s.first = static_cast<const uint8_t*>(bitmap->line[dos_settings.skiplines]) +
            ptrdiff_t(dos_settings.skipcolumns) * Pixel<K>::bytes;
  return s;
}

template <Kind K, int X, int Y, bool SCANLINES>
void blit_full(Bitmap* bitmap) {
  constexpr int b = Pixel<K>::bytes;
  dos::Screen* screen = dos::screen;
  if (!screen) return;
  const Source src = source_of<K>(bitmap);
  const int width = video.gfx_display_columns / Pixel<K>::group * Pixel<K>::group;
  const int rows = video.gfx_display_lines;
  const int page = dos_settings.triplebuffer ? video.page_offset : 0;
  if (rows > 0 && width > 0) {
    if (video.use_mmx && screen->linear) {
      uint8_t* line = screen->write_bank(screen, video.gfx_yoffset);
      const ptrdiff_t pitch = screen->write_bank(screen, video.gfx_yoffset + 1) - line;
      fast_copy<K, X, Y, SCANLINES>(width * b / 4, rows, src.first, src.pitch, line + (page + video.gfx_xoffset) * b,
                                     pitch);
    } else {
      plain_rows<K, X, Y, SCANLINES>(src.first, src.pitch, rows, width, video.gfx_yoffset,
                                     (page + video.gfx_xoffset) * b);
    }
  }
  if (dos_settings.triplebuffer && video.page_width > 0) {
    dos::RealModeRegs regs{};
    regs.ax = 0x4F07;
    regs.bx = 0;
    regs.cx = uint16_t(page);
    regs.dx = 0;
    dos::dpmi_int(0x10, &regs);
    video.page_offset = (page + video.page_width) % (3 * video.page_width);
  }
}

template <Kind K, int X, int Y, bool SCANLINES>
void blit_dirty(Bitmap* bitmap) {
  constexpr int b = Pixel<K>::bytes;
  if (!dos::screen) return;
  const Source src = source_of<K>(bitmap);
  const int columns = video.gfx_display_columns, lines = video.gfx_display_lines;
  for (int band = 0; band < lines; band += 16) {
    const int block_row = band / 16;
    const int rows = std::min(16, lines - band);
    for (int x = 0; x < columns;) {
      if (!dirty_block(block_row, x / 16)) {
        x += 16;
        continue;
      }
      int n = 16;
      while (x + n < columns && dirty_block(block_row, (x + n) / 16)) n += 16;
      const int w = x + n > columns ? columns - x : n;
      plain_rows<K, X, Y, SCANLINES>(src.first + band * src.pitch + x * b, src.pitch, rows,
                                     w / Pixel<K>::group * Pixel<K>::group, video.gfx_yoffset + band * Y,
                                     (video.gfx_xoffset + x * X) * b);
      x += w;
    }
  }
}

template <Kind K, int X, int Y>
constexpr void put(BlitterTable& t) {
  const int base = (X - 1) * 12 + (Y - 1) * 4;
  t.slot[base] = blit_full<K, X, Y, false>;
  t.slot[base + 1] = blit_dirty<K, X, Y, false>;
  if constexpr (Y == 1) {
    // Scan lines show from two lines a row on; x3 has no single-line
    // scan-line slot.
    if constexpr (X != 3) {
      t.slot[base + 2] = t.slot[base];
      t.slot[base + 3] = t.slot[base + 1];
    }
  } else {
    t.slot[base + 2] = blit_full<K, X, Y, true>;
    t.slot[base + 3] = blit_dirty<K, X, Y, true>;
  }
}

template <Kind K>
constexpr BlitterTable make_table() {
  BlitterTable t{};
  for (BlitFunction& f : t.slot) f = blitscreen_undefined;
  put<K, 1, 1>(t);
  put<K, 1, 2>(t);
  put<K, 2, 1>(t);
  put<K, 2, 2>(t);
  put<K, 2, 3>(t);
  put<K, 3, 1>(t);
  put<K, 3, 2>(t);
  put<K, 3, 3>(t);
  put<K, 4, 2>(t);
  put<K, 4, 3>(t);
  return t;
}

}  // namespace

bool blit_avx2 = host_cpu::avx2() && host_cpu::bmi();

BlitterTable blitters_8bpp = make_table<Kind::k8>();
BlitterTable blitters_16bpp = make_table<Kind::k16>();
BlitterTable blitters_16bpp_lookup = make_table<Kind::k16_lookup>();
BlitterTable blitters_32bpp = make_table<Kind::k32>();

std::string blitter_name(const BlitterTable* table, int slot) {
  const char* kind = table == &blitters_8bpp           ? "8bpp"
                     : table == &blitters_16bpp        ? "16bpp"
                     : table == &blitters_16bpp_lookup ? "16bpp_lookup"
                                                       : "32bpp";
  if (slot < 0 || slot >= BLITTER_SLOTS || table->slot[slot] == blitscreen_undefined) return "blitscreen_undefined";
  const int x = slot / 12 + 1, y = slot / 4 % 3 + 1, scanlines = slot >> 1 & 1, dirty = slot & 1;
  std::string name = "blitscreen_dirty" + std::to_string(dirty) + "_vesa_" + std::to_string(x) + "x" +
                     std::to_string(y) + (scanlines && y > 1 ? "_scanlines_" : "_") + kind;
  return name;
}
