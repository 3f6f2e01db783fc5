// The element block movers: one pattern, instantiated per destination pixel
// type, pen mode, source kind (one pen per byte or two per byte), priority
// and element orientation. A mover writes only the pixels of its clipped
// rectangle (and, with priority, the priority bytes under them).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byteorder.h"
#include "host_cpu.h"
#include "log.h"
#include "video/drawgfx.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define ZOLT_BLOCK_SSE2 1
#else
#define ZOLT_BLOCK_SSE2 0
#endif

namespace zolt_video {

// The movers' 8-pixel steps (SSE2, and SSSE3 where the processor has it);
// cleared, every mover takes its plain path (the tests compare the two).
inline bool block_simd = true;

template <typename Pixel>
struct BlockArgs {
  const uint8_t* src;  // first stored row of the element
  int src_width;       // element width and height as drawn
  int src_height;
  int src_modulo;  // bytes between stored rows
  int left_skip;
  int top_skip;
  int flipx;
  int flipy;
  Pixel* dst;  // first pixel of the clipped rectangle
  int dst_width;
  int dst_height;
  int dst_modulo;            // pixels
  const uint32_t* paldata;   // remap modes
  uint32_t color;            // raw modes
  uint8_t* pri;              // priority movers: the byte under the first pixel
  int pri_modulo;            // bytes
  uint32_t pri_mask;         // bit k: do not draw over priority level k
  uint32_t trans;            // transparent pen or mask, or the transparent colour of mode 6
  uint32_t alpha_pen;        // mode 11
  const uint16_t* colortable;  // mode 6: the driver colour-table entries that belong to paldata
  bool pens16;               // every pen of the source is below 16 (a set of 4 planes or fewer)
};

template <typename Pixel>
using BlockMover = void (*)(const BlockArgs<Pixel>&);

// Colour arithmetic of a destination pixel type.
template <typename Pixel>
struct PixelOps;

template <>
struct PixelOps<uint16_t> {
  static uint16_t alpha(uint32_t s, uint32_t d, const uint8_t* a, const uint8_t* b) {
    const uint32_t src = a[s & 31] | a[(s >> 5) & 31] << 5 | a[(s >> 10) & 31] << 10;
    const uint32_t dst = b[d & 31] | b[(d >> 5) & 31] << 5 | b[(d >> 10) & 31] << 10;
    return static_cast<uint16_t>(src + dst);
  }
};

// Three 8-bit channels in bits 0-23, scaled and added as one 32-bit sum: a
// channel that passes 255 carries into the next (the top one into bit 24).
template <>
struct PixelOps<uint32_t> {
  static uint32_t alpha(uint32_t s, uint32_t d, const uint8_t* a, const uint8_t* b) {
    const uint32_t src = a[s & 0xff] | uint32_t{a[(s >> 8) & 0xff]} << 8 | uint32_t{a[(s >> 16) & 0xff]} << 16;
    const uint32_t dst = b[d & 0xff] | uint32_t{b[(d >> 8) & 0xff]} << 8 | uint32_t{b[(d >> 16) & 0xff]} << 16;
    return src + dst;
  }
};

// The depth-8 and depth-32 families differ from the depth-16 one in more
// than the pixel type: a shadowed pixel reads the shadow table at its whole
// 32-bit value (range-checked), the priority byte takes the low byte of
// priority_write_value, the transparent groups of four are sorted by the
// bytes of one XOR, and packed opaque rows go in steps of eight pixels.
template <typename Pixel>
inline constexpr bool wide_family = sizeof(Pixel) != 2;

constexpr bool mode_is_raw(int m) { return m == 1 || m == 3 || m == 5 || m == 8 || m == 10; }
// Modes that skip one transparent pen, and so may skip aligned groups of four.
constexpr bool mode_has_trans_pen(int m) { return m == 2 || m == 3 || m == 7 || m == 8 || m == 10 || m == 11 || m == 12; }

// Bit i of the index set: 16-bit lane i of the mask is all ones.
inline constexpr uint64_t keep_mask4[16] = {
    0x0000000000000000, 0x000000000000ffff, 0x00000000ffff0000, 0x00000000ffffffff,
    0x0000ffff00000000, 0x0000ffff0000ffff, 0x0000ffffffff0000, 0x0000ffffffffffff,
    0xffff000000000000, 0xffff00000000ffff, 0xffff0000ffff0000, 0xffff0000ffffffff,
    0xffffffff00000000, 0xffffffff0000ffff, 0xffffffffffff0000, 0xffffffffffffffff};
inline constexpr uint8_t reverse4[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

template <typename Pixel>
struct Ctx {
  const uint32_t* pal;
  uint32_t color;
  uint32_t trans;
  uint32_t alpha_pen;
  uint32_t pri_mask;
  const uint16_t* colortable;
  const uint16_t* shadow;
  const uint8_t* table;
  const uint8_t* arow;
  const uint8_t* brow;
  bool simd;  // the 8-pixel steps may run
  bool lut;   // modes 0 and 2 on pens below 16: lut_lo and lut_hi hold the low and high bytes of pal[0..15]
  alignas(16) uint8_t lut_lo[16];
  alignas(16) uint8_t lut_hi[16];
  mutable uint8_t pri_write = 31;    // wide families: the low byte of priority_write_value
  uint8_t shadow_mark = 0x80;        // what a shadow pixel leaves in bit 7 of its priority byte (the depth-16
                                     // movers keep 0x80; the zoomed elements take it from shadow_mark_disabled)
  uint32_t alpha_colour = 0;         // wide families, mode 11: pal[alpha_pen]
  mutable uint32_t shadow_miss = 0;  // wide families: the first value beyond the shadow table, 0 for none
};

#if ZOLT_BLOCK_SSE2
// Eight 16-bit lanes in reverse order.
inline __m128i reverse8(__m128i v) {
  v = _mm_shufflelo_epi16(v, 0x1b);
  v = _mm_shufflehi_epi16(v, 0x1b);
  return _mm_shuffle_epi32(v, 0x4e);
}

// Eight pixels of a 16-bit mode 2 or 3 row: a group wholly of the
// transparent pen is skipped, a group without it is stored as it is, any
// other keeps the destination under its transparent pixels. d is where
// source pixel 0 goes; Dir < 0 writes the group leftward from there.
template <int Mode, int Dir>
inline void trans_pen8_d16(const uint8_t* s, uint16_t* d, const Ctx<uint16_t>& c) {
  const __m128i src = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  const __m128i clear = _mm_cmpeq_epi8(src, _mm_set1_epi8(static_cast<char>(c.trans)));
  const int bits = _mm_movemask_epi8(clear) & 0xff;
  if (bits == 0xff) return;
  __m128i v;
  if constexpr (Mode == 3) {
    v = _mm_add_epi16(_mm_unpacklo_epi8(src, _mm_setzero_si128()), _mm_set1_epi16(static_cast<short>(c.color)));
  } else {
    v = _mm_setr_epi16(static_cast<short>(c.pal[s[0]]), static_cast<short>(c.pal[s[1]]),
                       static_cast<short>(c.pal[s[2]]), static_cast<short>(c.pal[s[3]]),
                       static_cast<short>(c.pal[s[4]]), static_cast<short>(c.pal[s[5]]),
                       static_cast<short>(c.pal[s[6]]), static_cast<short>(c.pal[s[7]]));
  }
  if constexpr (Dir < 0) v = reverse8(v);
  __m128i* at = reinterpret_cast<__m128i*>(Dir > 0 ? d : d - 7);
  if (bits == 0) {
    _mm_storeu_si128(at, v);
    return;
  }
  __m128i keep = _mm_unpacklo_epi8(clear, clear);
  if constexpr (Dir < 0) keep = reverse8(keep);
  const __m128i old = _mm_loadu_si128(at);
  _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, v)));
}

// Eight pixels of a 16-bit mode 1 row: colour + pen.
template <int Dir>
inline void opaque_raw8_d16(const uint8_t* s, uint16_t* d, uint32_t color) {
  const __m128i src = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  __m128i v = _mm_add_epi16(_mm_unpacklo_epi8(src, _mm_setzero_si128()), _mm_set1_epi16(static_cast<short>(color)));
  if constexpr (Dir < 0) v = reverse8(v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Dir > 0 ? d : d - 7), v);
}

// The 8-pixel groups of a 16-bit mode 0 row of pens below 16, looked up by
// a byte shuffle: n pixels from s; gives the count done.
template <int Dir>
[[gnu::target("ssse3")]] int opaque_lut_row_d16(const uint8_t* s, uint16_t* d, int n, const uint8_t* lo_table,
                                                 const uint8_t* hi_table) {
  const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(lo_table));
  const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(hi_table));
  const __m128i reverse = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
  int done = 0;
  for (; n - done >= 8; done += 8) {
    const __m128i pens = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + done));
    __m128i v = _mm_unpacklo_epi8(_mm_shuffle_epi8(lo, pens), _mm_shuffle_epi8(hi, pens));
    if constexpr (Dir < 0) v = _mm_shuffle_epi8(v, reverse);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dir > 0 ? d + done : d - done - 7), v);
  }
  return done;
}

// The same for a mode 2 row: groups wholly of the transparent pen are
// skipped, groups without it stored directly, the others merged.
template <int Dir>
[[gnu::target("ssse3")]] int trans_lut_row_d16(const uint8_t* s, uint16_t* d, int n, uint32_t trans,
                                                const uint8_t* lo_table, const uint8_t* hi_table) {
  const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(lo_table));
  const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(hi_table));
  const __m128i reverse = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
  const __m128i t = _mm_set1_epi8(static_cast<char>(trans));
  int done = 0;
  for (; n - done >= 8; done += 8) {
    const __m128i pens = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + done));
    const __m128i clear = _mm_cmpeq_epi8(pens, t);
    const int bits = _mm_movemask_epi8(clear) & 0xff;
    if (bits == 0xff) continue;
    __m128i v = _mm_unpacklo_epi8(_mm_shuffle_epi8(lo, pens), _mm_shuffle_epi8(hi, pens));
    if constexpr (Dir < 0) v = _mm_shuffle_epi8(v, reverse);
    __m128i* at = reinterpret_cast<__m128i*>(Dir > 0 ? d + done : d - done - 7);
    if (bits != 0) {
      __m128i keep = _mm_unpacklo_epi8(clear, clear);
      if constexpr (Dir < 0) keep = _mm_shuffle_epi8(keep, reverse);
      v = _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(at)), _mm_andnot_si128(keep, v));
    }
    _mm_storeu_si128(at, v);
  }
  return done;
}

// Four pixels of a 32-bit mode 2 or 3 group; x is the group XOR the
// transparent pen in every byte, and a lane whose byte of x is zero keeps the
// destination. d is where source pixel 0 goes; Dir < 0 writes leftward.
template <int Mode, int Dir>
inline void trans_group4_d32(const uint8_t* s, uint32_t x, uint32_t* d, const Ctx<uint32_t>& c) {
  const __m128i z = _mm_setzero_si128();
  __m128i v;
  if constexpr (Mode == 3) {
    const __m128i pens = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(get_le32(s))), z), z);
    v = _mm_add_epi32(pens, _mm_set1_epi32(static_cast<int>(c.color)));
  } else {
    v = _mm_setr_epi32(static_cast<int>(c.pal[s[0]]), static_cast<int>(c.pal[s[1]]), static_cast<int>(c.pal[s[2]]),
                       static_cast<int>(c.pal[s[3]]));
  }
  __m128i keep = _mm_cmpeq_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(x)), z), z), z);
  if constexpr (Dir < 0) {
    v = _mm_shuffle_epi32(v, 0x1b);
    keep = _mm_shuffle_epi32(keep, 0x1b);
  }
  __m128i* at = reinterpret_cast<__m128i*>(Dir > 0 ? d : d - 3);
  if (_mm_movemask_epi8(keep) == 0) {
    _mm_storeu_si128(at, v);
    return;
  }
  const __m128i old = _mm_loadu_si128(at);
  _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, v)));
}

inline bool cpu_has_ssse3() { return host_cpu::ssse3(); }
#endif

template <typename Pixel, int Mode>
inline Pixel source_value(unsigned p, const Ctx<Pixel>& c) {
  if constexpr (mode_is_raw(Mode))
    return static_cast<Pixel>(c.color + p);
  else
    return static_cast<Pixel>(c.pal[p]);
}

// The whole 32-bit value of a pixel before it is cut to a wide family's
// pixel type: the shadow table is read at this value.
template <typename Pixel, int Mode>
inline uint32_t wide_value(unsigned p, const Ctx<Pixel>& c) {
  if constexpr (mode_is_raw(Mode))
    return c.color + p;
  else
    return c.pal[p];
}

// The shadowed form of a wide family's value. A direct-colour screen has no
// shadow table, and a value beyond the table (a raw base past the palette)
// has no entry: both keep the value as it is, the second noted for the log.
template <typename Pixel>
inline Pixel shadow_wide(uint32_t v, const Ctx<Pixel>& c) {
  if (!c.shadow) return static_cast<Pixel>(v);
  if (v >= PALETTE_SHADOW_ENTRIES) {
    if (!c.shadow_miss) c.shadow_miss = v;
    return static_cast<Pixel>(v);
  }
  return static_cast<Pixel>(c.shadow[v]);
}

// The shadow entry of a wide family's pen-table modes: the pixel d becomes
// its shadow pen, `times` (1 or 2) over. Without a table (a direct-colour
// screen), or for a pixel beyond it, the pixel stays as it is.
template <typename Pixel>
inline void shadow_in_place(Pixel* d, int times, const Ctx<Pixel>& c) {
  if (!c.shadow) return;
  const uint32_t v = *d;
  if (v >= PALETTE_SHADOW_ENTRIES) {
    if (!c.shadow_miss) c.shadow_miss = v;
    return;
  }
  const uint16_t once = c.shadow[v];
  *d = static_cast<Pixel>(times == 2 ? c.shadow[once] : once);
}

// Logs the first value that a wide family's draw found beyond the shadow
// table (Ctx::shadow_miss), if any.
inline void report_shadow_miss(uint32_t miss) {
  if (miss) log_printf("drawgfx: pen %x has no shadow entry, drawn unshadowed\n", miss);
}

// One pixel of pen p at d (and its priority byte q).
template <typename Pixel, int Mode, bool Pri>
inline __attribute__((always_inline)) void plot(Pixel* d, uint8_t* q, unsigned p, const Ctx<Pixel>& c) {
  if constexpr (!Pri && (Mode == 2 || Mode == 3)) {
    // Without a branch: transparent pens are scattered unpredictably.
    const Pixel v = source_value<Pixel, Mode>(p, c);
    const Pixel keep = static_cast<Pixel>(0u - static_cast<unsigned>(p == c.trans));
    *d = static_cast<Pixel>((*d & keep) | (v & ~keep));
    return;
  }
  if constexpr (Mode == 2 || Mode == 3 || Mode == 10 || Mode == 11 || Mode == 12 || Mode == 7 || Mode == 8) {
    if (p == c.trans) return;
  }
  if constexpr (Mode == 4 || Mode == 5) {
    if ((c.trans >> (p & 31)) & 1) return;
  }
  if constexpr (Mode == 6) {
    if (c.colortable[p] == c.trans) return;
  }
  if constexpr ((Mode == 7 || Mode == 8) && wide_family<Pixel>) {
    const uint8_t action = c.table[p];
    if (action == DRAWMODE_SHADOW) {
      // The pen darkens the pixel under it, and (with priority) sets or
      // clears the shadow mark without claiming the priority number.
      if constexpr (Pri) {
        const unsigned qq = *q;
        if (!((c.pri_mask >> (qq & 31)) & 1)) shadow_in_place(d, (qq & 0x80) ? 2 : 1, c);
        *q = static_cast<uint8_t>((qq & 0x7f) | c.shadow_mark);
      } else {
        shadow_in_place(d, 1, c);
      }
      priority_write_value = 31;
      c.pri_write = 31;
      return;
    }
    if (action != DRAWMODE_SOURCE) return;
  }
  if constexpr ((Mode == 7 || Mode == 8) && !wide_family<Pixel>) {
    const uint8_t action = c.table[p];
    if (action == DRAWMODE_NONE) return;
    if (action == DRAWMODE_SHADOW) {
      if constexpr (Pri) {
        const unsigned qq = *q;
        if ((c.pri_mask >> (qq & 31)) & 1) return;
        if (c.shadow) *d = (qq & 0x80) ? c.shadow[c.shadow[*d]] : c.shadow[*d];
        *q = static_cast<uint8_t>((qq & 0x7f) | c.shadow_mark);
      } else {
        if (c.shadow) *d = c.shadow[*d];
      }
      return;
    }
  }
  Pixel v;
  if constexpr (Mode == 10) {
    v = static_cast<Pixel>(*d | static_cast<Pixel>(c.color + p));
  } else if constexpr (Mode == 12) {
    v = PixelOps<Pixel>::alpha(c.pal[p], *d, c.arow, c.brow);
  } else if constexpr (Mode == 11 && wide_family<Pixel>) {
    v = p == c.alpha_pen ? PixelOps<Pixel>::alpha(c.alpha_colour, *d, c.arow, c.brow) : static_cast<Pixel>(c.pal[p]);
  } else if constexpr (Mode == 11) {
    v = p == c.alpha_pen ? PixelOps<Pixel>::alpha(c.pal[p], *d, c.arow, c.brow) : static_cast<Pixel>(c.pal[p]);
  } else {
    v = source_value<Pixel, Mode>(p, c);
  }
  if constexpr (Pri && wide_family<Pixel>) {
    const unsigned qq = *q;
    if (!((c.pri_mask >> (qq & 31)) & 1)) {
      if (qq & 0x80) {
        if constexpr (Mode <= 8)
          *d = shadow_wide(wide_value<Pixel, Mode>(p, c), c);
        else if constexpr (Mode == 10)
          *d = shadow_wide(uint32_t{*d} | (c.color + p), c);  // the whole pixel and the whole sum
        else
          *d = shadow_wide(uint32_t{v}, c);
      } else {
        *d = v;
      }
    }
    *q = static_cast<uint8_t>((qq & 0x7f) | c.pri_write);
  } else if constexpr (Pri) {
    const unsigned qq = *q;
    if (!((c.pri_mask >> (qq & 31)) & 1)) *d = ((qq & 0x80) && c.shadow) ? c.shadow[v] : v;
    *q = static_cast<uint8_t>((qq & 0x7f) | 31);
  } else {
    *d = v;
  }
}

// Four pixels of a wide family's mode 2 or 3 group, sorted by the bytes of x
// (the group XOR the transparent pen in every byte): byte k non-zero draws
// source byte k at the k-th position of the walk, by the opaque rule of the
// same kind; a zero byte is transparent.
template <typename Pixel, int Mode, bool Pri>
inline void group4_wide(const uint8_t* s, uint32_t x, Pixel* d, uint8_t* q, ptrdiff_t ds, ptrdiff_t qs,
                        const Ctx<Pixel>& c) {
  for (int k = 0; k < 4; k++)
    if ((x >> (8 * k)) & 0xff) plot<Pixel, Mode - 2, Pri>(d + k * ds, Pri ? q + k * qs : nullptr, s[k], c);
}

// One stored row of an element with one pen per byte, n pixels from s.
// Dir is the destination step in pixels (+1 or -1), or 0 for a runtime step.
template <typename Pixel, int Mode, bool Pri, int Dir>
inline void row_s8(const uint8_t* s, Pixel* d, uint8_t* q, int n, ptrdiff_t step, ptrdiff_t qstep,
                   const Ctx<Pixel>& c) {
  const ptrdiff_t ds = Dir ? Dir : step;
  const ptrdiff_t qs = Dir ? Dir : qstep;
  auto one = [&](unsigned p) {
    plot<Pixel, Mode, Pri>(d, q, p, c);
    d += ds;
    if constexpr (Pri) q += qs;
  };
#if ZOLT_BLOCK_SSE2
  if constexpr (!Pri && sizeof(Pixel) == 2 && Dir != 0) {
    if (c.simd) {
      if constexpr (Mode == 0) {
        if (c.lut) {
          const int done = opaque_lut_row_d16<Dir>(s, d, n, c.lut_lo, c.lut_hi);
          s += done, d += done * Dir, n -= done;
        }
      } else if constexpr (Mode == 1) {
        for (; n >= 8; n -= 8, s += 8, d += 8 * Dir) opaque_raw8_d16<Dir>(s, d, c.color);
      } else if constexpr (Mode == 2 || Mode == 3) {
        if (c.trans <= 0xff) {
          if (Mode == 2 && c.lut) {
            const int done = trans_lut_row_d16<Dir>(s, d, n, c.trans, c.lut_lo, c.lut_hi);
            s += done, d += done * Dir, n -= done;
          } else {
            for (; n >= 8; n -= 8, s += 8, d += 8 * Dir) trans_pen8_d16<Mode, Dir>(s, d, c);
          }
        }
      }
    }
  }
#endif
  if constexpr (Mode == 0 || Mode == 1) {
    for (; n >= 8; n -= 8, s += 8) {
      if constexpr (!Pri) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; i++) d[i * ds] = source_value<Pixel, Mode>(s[i], c);
        d += 8 * ds;
      } else {
        for (int i = 0; i < 8; i++) one(s[i]);
      }
    }
  } else if constexpr (mode_has_trans_pen(Mode)) {
    for (; n > 0 && (reinterpret_cast<uintptr_t>(s) & 3); n--) one(*s++);
    if (c.trans <= 0xff) {
      const uint32_t all_trans = c.trans * 0x01010101u;
      for (; n >= 4; n -= 4, s += 4) {
        uint32_t group;
        std::memcpy(&group, s, 4);
        if (group == all_trans) {
          d += 4 * ds;
          if constexpr (Pri) q += 4 * qs;
        } else if constexpr (wide_family<Pixel> && (Mode == 2 || Mode == 3)) {
          const uint32_t x = get_le32(s) ^ all_trans;
#if ZOLT_BLOCK_SSE2
          if constexpr (!Pri && sizeof(Pixel) == 4 && Dir != 0) {
            if (c.simd) {
              trans_group4_d32<Mode, Dir>(s, x, d, c);
              d += 4 * ds;
              continue;
            }
          }
#endif
          group4_wide<Pixel, Mode, Pri>(s, x, d, q, ds, qs, c);
          d += 4 * ds;
          if constexpr (Pri) q += 4 * qs;
        } else if constexpr (!Pri && (Mode == 2 || Mode == 3) && sizeof(Pixel) == 2 && Dir != 0 &&
                             std::endian::native == std::endian::little) {
          // Four pixels at once: a bit per transparent byte picks a keep mask.
          const uint32_t x = group ^ all_trans;
          const uint32_t zero = ~(((x & 0x7f7f7f7fu) + 0x7f7f7f7fu) | x | 0x7f7f7f7fu);
          const unsigned m = static_cast<uint32_t>((zero >> 7) * 0x10204080u) >> 28;
          const uint64_t v0 = source_value<Pixel, Mode>(s[0], c), v1 = source_value<Pixel, Mode>(s[1], c);
          const uint64_t v2 = source_value<Pixel, Mode>(s[2], c), v3 = source_value<Pixel, Mode>(s[3], c);
          Pixel* at = Dir > 0 ? d : d - 3;
          const uint64_t v = Dir > 0 ? (v0 | v1 << 16 | v2 << 32 | v3 << 48) : (v3 | v2 << 16 | v1 << 32 | v0 << 48);
          const uint64_t keep = keep_mask4[Dir > 0 ? m : reverse4[m]];
          uint64_t old;
          std::memcpy(&old, at, 8);
          const uint64_t out = (old & keep) | (v & ~keep);
          std::memcpy(at, &out, 8);
          d += 4 * ds;
        } else {
          one(s[0]), one(s[1]), one(s[2]), one(s[3]);
        }
      }
    }
  } else if constexpr (wide_family<Pixel> && (Mode == 4 || Mode == 5)) {
    // Four pens per aligned word, the lowest byte first.
    for (; n > 0 && (reinterpret_cast<uintptr_t>(s) & 3); n--) one(*s++);
    for (; n >= 4; n -= 4, s += 4) {
      const uint32_t w = get_le32(s);
      one(w & 0xff), one((w >> 8) & 0xff), one((w >> 16) & 0xff), one(w >> 24);
    }
  }
  for (; n > 0; n--) one(*s++);
}

// The same for a packed row: pixel k is the low nibble of byte k / 2 when k
// is even, the high nibble when odd.
template <typename Pixel, int Mode, bool Pri, int Dir>
inline void row_s4(const uint8_t* s, int k, Pixel* d, uint8_t* q, int n, ptrdiff_t step, ptrdiff_t qstep,
                   const Ctx<Pixel>& c) {
  const ptrdiff_t ds = Dir ? Dir : step;
  const ptrdiff_t qs = Dir ? Dir : qstep;
  s += k >> 1;
  auto one = [&](unsigned p) {
    plot<Pixel, Mode, Pri>(d, q, p, c);
    d += ds;
    if constexpr (Pri) q += qs;
  };
  if (k & 1 && n > 0) one(*s++ >> 4), n--;
  if constexpr (wide_family<Pixel> && (Mode == 0 || Mode == 1)) {
    // Steps of eight pixels, four source bytes.
    for (; n >= 8; n -= 8, s += 4) {
      if constexpr (!Pri) {
#pragma GCC unroll 4
        for (int i = 0; i < 4; i++) {
          d[2 * i * ds] = source_value<Pixel, Mode>(s[i] & 15u, c);
          d[(2 * i + 1) * ds] = source_value<Pixel, Mode>(s[i] >> 4, c);
        }
        d += 8 * ds;
      } else {
        for (int i = 0; i < 4; i++) one(s[i] & 15u), one(s[i] >> 4);
      }
    }
  }
  for (; n >= 2; n -= 2, s++) one(*s & 15), one(*s >> 4);
  if (n > 0) one(*s & 15);
}

template <typename Pixel, int Mode, bool Packed, bool Pri, int Dir>
inline void rows(const uint8_t* srow, int in_start, int in_n, int out_n, int src_modulo, Pixel* d, uint8_t* q,
                 ptrdiff_t in_step, ptrdiff_t out_step, ptrdiff_t qin_step, ptrdiff_t qout_step, const Ctx<Pixel>& c) {
  for (int r = 0; r < out_n; r++, srow += src_modulo) {
    if constexpr (Packed)
      row_s4<Pixel, Mode, Pri, Dir>(srow, in_start, d, q, in_n, in_step, qin_step, c);
    else
      row_s8<Pixel, Mode, Pri, Dir>(srow + in_start, d, q, in_n, in_step, qin_step, c);
    d += out_step;
    if constexpr (Pri) q += qout_step;
  }
}

// The mover: reads the source forward from the first pixel the clipped
// rectangle uses and writes the destination backward along a flipped axis.
template <typename Pixel, int Mode, bool Packed, bool Pri, bool Swapped>
void gfx_block(const BlockArgs<Pixel>& a) {
  Ctx<Pixel> c{a.paldata, a.color, a.trans, a.alpha_pen, a.pri_mask, a.colortable, palette_shadow_lookup,
               pen_draw_mode_table, alpha_source_row, alpha_dest_row, block_simd, false, {}, {}};
#if ZOLT_BLOCK_SSE2
  if constexpr ((Mode == 0 || Mode == 2) && !Pri && !Packed && !Swapped && sizeof(Pixel) == 2) {
    if (c.simd && a.pens16 && a.dst_width >= 8 && cpu_has_ssse3()) {
      // The low and high bytes of the sixteen pens, packed from pal[0..15].
      c.lut = true;
      const __m128i* pal = reinterpret_cast<const __m128i*>(a.paldata);
      const __m128i byte = _mm_set1_epi32(0xff);
      __m128i lo[4], hi[4];
      for (int i = 0; i < 4; i++) {
        const __m128i v = _mm_loadu_si128(pal + i);
        lo[i] = _mm_and_si128(v, byte);
        hi[i] = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
      }
      _mm_store_si128(reinterpret_cast<__m128i*>(c.lut_lo),
                      _mm_packus_epi16(_mm_packs_epi32(lo[0], lo[1]), _mm_packs_epi32(lo[2], lo[3])));
      _mm_store_si128(reinterpret_cast<__m128i*>(c.lut_hi),
                      _mm_packus_epi16(_mm_packs_epi32(hi[0], hi[1]), _mm_packs_epi32(hi[2], hi[3])));
    }
  }
#endif
  if constexpr (wide_family<Pixel>) {
    c.pri_write = static_cast<uint8_t>(priority_write_value);
    if constexpr (Mode == 7 || Mode == 8) c.shadow_mark = shadow_mark_disabled ? 0 : 0x80;
    if constexpr (Mode == 11) c.alpha_colour = a.paldata[a.alpha_pen];
  }
  const int col_start = a.flipx ? a.src_width - a.left_skip - a.dst_width : a.left_skip;
  const int row_start = a.flipy ? a.src_height - a.top_skip - a.dst_height : a.top_skip;
  const ptrdiff_t xstep = a.flipx ? -1 : 1;
  const ptrdiff_t ystep = a.flipy ? -static_cast<ptrdiff_t>(a.dst_modulo) : a.dst_modulo;
  const ptrdiff_t qystep = a.flipy ? -static_cast<ptrdiff_t>(a.pri_modulo) : a.pri_modulo;
  const ptrdiff_t last_col = a.flipx ? a.dst_width - 1 : 0;
  const ptrdiff_t last_row = a.flipy ? a.dst_height - 1 : 0;
  Pixel* d = a.dst + last_col + last_row * a.dst_modulo;
  uint8_t* q = nullptr;
  if constexpr (Pri) q = a.pri + last_col + last_row * a.pri_modulo;
  if constexpr (!Swapped) {
    const uint8_t* srow = a.src + static_cast<ptrdiff_t>(row_start) * a.src_modulo;
    if (a.flipx)
      rows<Pixel, Mode, Packed, Pri, -1>(srow, col_start, a.dst_width, a.dst_height, a.src_modulo, d, q, -1, ystep,
                                         -1, qystep, c);
    else
      rows<Pixel, Mode, Packed, Pri, 1>(srow, col_start, a.dst_width, a.dst_height, a.src_modulo, d, q, 1, ystep, 1,
                                        qystep, c);
  } else {
    // Stored row n is drawn column n: walk each stored row down a column.
    const uint8_t* srow = a.src + static_cast<ptrdiff_t>(col_start) * a.src_modulo;
    rows<Pixel, Mode, Packed, Pri, 0>(srow, row_start, a.dst_height, a.dst_width, a.src_modulo, d, q, ystep, xstep,
                                      qystep, xstep, c);
  }
  if constexpr (wide_family<Pixel> && (Pri || Mode == 7 || Mode == 8)) report_shadow_miss(c.shadow_miss);
}

}  // namespace zolt_video
