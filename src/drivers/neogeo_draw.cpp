// The Neo-Geo picture: the palette words turned into colours, the 384
// sprites with their horizontal and vertical shrink drawn over the
// background colour, the fix layer on top, and the bands that the raster
// interrupt draws between its calls.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver.h"
#include "drivers/neogeo.h"
#include "host_cpu.h"
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "video/palette.h"
#include "video/pixel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ZOLT_NEO_SHUFFLE 1
#endif

namespace {

constexpr int kSprites = 384;
constexpr int kFixColumns = 40;
constexpr int kFixRowsPerColumn = 32;
constexpr int kTileBytes = 128;
constexpr int kTileLineBytes = 8;
constexpr uint32_t kShrinkTableBytes = 0x10000;

// --- Horizontal shrink --------------------------------------------------------

// Row zx of the horizontal shrink table: bit k set when candidate k of the
// 16 is drawn. Row zx draws zx + 1 candidates.
constexpr uint16_t kShrinkRows[16] = {
    0x0100, 0x0110, 0x1110, 0x1114, 0x5114, 0x5154, 0x5554, 0x5555,
    0x5755, 0x575d, 0xd75d, 0xd7dd, 0xf7dd, 0xf7df, 0xffdf, 0xffff,
};

// The drawn candidates of each row in order: they take consecutive columns.
struct ShrinkColumns {
  int count;
  uint8_t candidate[16];
};

constexpr std::array<ShrinkColumns, 16> make_shrink_columns() {
  std::array<ShrinkColumns, 16> out{};
  for (int zx = 0; zx < 16; zx++) {
    int n = 0;
    for (int k = 0; k < 16; k++)
      if (kShrinkRows[zx] & (1u << k)) out[zx].candidate[n++] = static_cast<uint8_t>(k);
    out[zx].count = n;
  }
  return out;
}
constexpr std::array<ShrinkColumns, 16> kShrinkColumns = make_shrink_columns();
static_assert(kShrinkColumns[0].count == 1 && kShrinkColumns[7].count == 8 && kShrinkColumns[15].count == 16);

// Tile-number bits that the 4- and 8-frame auto-animation replace, by
// attribute bits 2-3 (8 frames win over 4).
constexpr uint32_t kAnimationMask[4] = {0, 3, 7, 7};

// --- One frame's sprite context -------------------------------------------------

// Where game pixel (x, y) lies: origin + x * step_x + y * step_y, in pixels,
// with the machine's orientation folded in.
struct Placement {
  std::ptrdiff_t origin;  // offset from line[0]
  std::ptrdiff_t step_x;
  std::ptrdiff_t step_y;
};

Placement placement_for(const Bitmap* bitmap) {
  const std::ptrdiff_t bpp = bitmap->depth == 32 ? 4 : 2;
  const std::ptrdiff_t row =
      bitmap->height > 1
          ? (static_cast<const uint8_t*>(bitmap->line[1]) - static_cast<const uint8_t*>(bitmap->line[0])) / bpp
          : bitmap->rowpixels;
  const int o = Machine->orientation;
  // Bitmap axes first: step along bitmap x is 1, along bitmap y one row.
  std::ptrdiff_t origin = 0, along_bx = 1, along_by = row;
  if (o & ORIENTATION_FLIP_X) origin += bitmap->width - 1, along_bx = -1;
  if (o & ORIENTATION_FLIP_Y) origin += (bitmap->height - 1) * row, along_by = -row;
  if (o & ORIENTATION_SWAP_XY) return {origin, along_by, along_bx};
  return {origin, along_bx, along_by};
}

struct SpriteFrame {
  const uint16_t* vram;
  const uint8_t* shrink;      // region 0x8b, 256 bytes per vertical shrink value
  const uint8_t* tiles;       // the packed sprite tiles, 128 bytes each
  const uint32_t* pen_usage;  // none: every tile is drawn
  const uint32_t* pens;       // the sprite set's colour table
  uint32_t elements;
  uint32_t bank_bits;  // attribute bits 4-6 that select tile banks on this set
  uint32_t counter;    // auto-animation counter
  int min_y, max_y;
  uint8_t* line0;  // line[0] of the destination
  Placement at;
  // The row path's colours: low and high bytes of the 16 pens of each
  // colour, made when a colour is first drawn in this call.
  struct PenBytes {
    alignas(16) uint8_t lo[16];
    alignas(16) uint8_t hi[16];
  };
  PenBytes* pen_bytes;  // 256 colours
  uint64_t* pen_ready;  // 256 bits
};

// The low and high bytes of colour `colour`'s 16 pens, made on its first
// use (`ready` has a bit per colour).
inline const SpriteFrame::PenBytes& pen_bytes_of(SpriteFrame::PenBytes* table, uint64_t* ready, const uint32_t* pens,
                                                 uint32_t colour) {
  SpriteFrame::PenBytes& pb = table[colour];
  if (!((ready[colour >> 6] >> (colour & 63)) & 1)) {
    pens += colour * 16;
    for (int p = 0; p < 16; p++) {
      pb.lo[p] = static_cast<uint8_t>(pens[p]);
      pb.hi[p] = static_cast<uint8_t>(pens[p] >> 8);
    }
    ready[colour >> 6] |= uint64_t{1} << (colour & 63);
  }
  return pb;
}

// The 16 pixels of a tile line, pixel k in bits 4k .. 4k + 3.
inline uint64_t tile_line(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// One line of a sprite tile: the drawn candidates of row ZX, source pixel k
// or 15 - k, packed into consecutive columns from dst on. Pen 0 is
// transparent.
template <typename Pixel, int ZX, bool FLIP, bool UNIT_STEP>
inline void draw_tile_line(Pixel* dst, std::ptrdiff_t step, uint64_t source, const uint32_t* pens) {
  constexpr ShrinkColumns cols = kShrinkColumns[ZX];
#pragma GCC unroll 16
  for (int i = 0; i < cols.count; i++) {
    const int k = FLIP ? 15 - cols.candidate[i] : cols.candidate[i];
    const uint32_t p = static_cast<uint32_t>(source >> (4 * k)) & 15;
    if (p) (UNIT_STEP ? dst[i] : dst[i * step]) = static_cast<Pixel>(pens[p]);
  }
}

// Every line of one sprite inside the frame's clip: x is its first column
// (-15 .. 319), y its top line, h16 its height in lines, zy the vertical
// shrink and words the sprite's 64 tile-list words.
template <typename Pixel, int ZX, bool UNIT_STEP>
void draw_sprite(const SpriteFrame& f, const uint16_t* words, int x, int y, int h16, int zy) {
  const uint8_t* table = f.shrink + zy * 256;
  Pixel* const base = reinterpret_cast<Pixel*>(f.line0) + f.at.origin + x * f.at.step_x;
  const std::ptrdiff_t step = f.at.step_x;

  auto run = [&](int j, int j_end, int line) {
    // What the current tile slot gives, kept while the lines stay in it.
    int slot = -1, flip_y = 0;
    bool empty = true, flip_x = false;
    const uint8_t* tile = nullptr;
    const uint32_t* pens = nullptr;
    for (; j < j_end; j++, line++) {
      int t, l;
      if (j & 0x100) {  // the lower half mirrors the upper one
        const int b = table[~j & 0xff];
        t = (b >> 4) ^ 0x1f;
        l = (b & 0xf) ^ 0xf;
      } else {
        const int b = table[j];
        t = b >> 4;
        l = b & 0xf;
      }
      if (t != slot) {
        slot = t;
        const uint32_t a = words[2 * t + 1];
        uint32_t number = words[2 * t] | ((a & f.bank_bits) << 12);
        const uint32_t anim = kAnimationMask[(a >> 2) & 3];
        number = (number & ~anim) | ((number + f.counter) & anim);
        if (number >= f.elements) number %= f.elements;
        empty = f.pen_usage && !(f.pen_usage[number] & ~1u);
        flip_y = (a & 2) ? 0xf : 0;
        flip_x = a & 1;
        tile = f.tiles + static_cast<size_t>(number) * kTileBytes;
        pens = f.pens + (a >> 8) * 16;
      }
      if (empty) continue;
      const uint64_t source = tile_line(tile + (l ^ flip_y) * kTileLineBytes);
      Pixel* dst = base + line * f.at.step_y;
      if (flip_x)
        draw_tile_line<Pixel, ZX, true, UNIT_STEP>(dst, step, source, pens);
      else
        draw_tile_line<Pixel, ZX, false, UNIT_STEP>(dst, step, source, pens);
    }
  };

  // The lines of the clip, in order, are the sprite lines j = (line - y) &
  // 0x1ff: at most two runs of j, the second after j wraps past 511.
  const int lines = f.max_y - f.min_y + 1;
  const int j0 = (f.min_y - y) & 0x1ff;
  if (j0 < h16) run(j0, std::min(h16, j0 + lines), f.min_y);
  if (j0 + lines > 0x200) run(0, std::min(h16, j0 + lines - 0x200), f.min_y + (0x200 - j0));
}

template <typename Pixel, bool UNIT_STEP>
using SpriteDrawer = void (*)(const SpriteFrame&, const uint16_t*, int, int, int, int);

template <typename Pixel, bool UNIT_STEP, size_t... ZX>
constexpr std::array<SpriteDrawer<Pixel, UNIT_STEP>, 16> make_drawers(std::index_sequence<ZX...>) {
  return {&draw_sprite<Pixel, static_cast<int>(ZX), UNIT_STEP>...};
}
// One drawer per horizontal shrink, chosen once per sprite.
template <typename Pixel, bool UNIT_STEP>
constexpr std::array<SpriteDrawer<Pixel, UNIT_STEP>, 16> kDrawers =
    make_drawers<Pixel, UNIT_STEP>(std::make_index_sequence<16>{});

#ifdef ZOLT_NEO_SHUFFLE
// The shuffle that gathers the drawn candidates of row zx, in source order
// or mirrored, into the first zx + 1 lanes; the other lanes read pen 0.
struct ShuffleRows {
  alignas(16) uint8_t lane[16][2][16];
};
constexpr ShuffleRows make_shuffle_rows() {
  ShuffleRows out{};
  for (int zx = 0; zx < 16; zx++)
    for (int flip = 0; flip < 2; flip++)
      for (int i = 0; i < 16; i++) {
        const int k = kShrinkColumns[zx].candidate[i];
        out.lane[zx][flip][i] = i < kShrinkColumns[zx].count ? static_cast<uint8_t>(flip ? 15 - k : k) : 0x80;
      }
  return out;
}
constexpr ShuffleRows kShuffleRows = make_shuffle_rows();

// Sprites on 16-bit rows from left to right: each tile line is one group of
// 16 lanes: the pens looked up by byte shuffles from the colour's two
// 16-byte tables, pen 0 keeping the pixel that was there. A line writes its
// 16 pixels back whatever its shrink (x + 15 stays inside the row's margin).
__attribute__((target("ssse3"))) void sprite_rows_run(const SpriteFrame& f, const uint16_t* words,
                                                      uint16_t* base, const uint8_t* table, int zx, int j,
                                                      int j_end, int line) {
  const __m128i nibbles = _mm_set1_epi8(0x0f);
  const __m128i zero = _mm_setzero_si128();
  // What the current tile slot gives, kept while the lines stay in it.
  int slot = -1;
  bool empty = true;
  int flip_y = 0;
  const uint8_t* tile = nullptr;
  __m128i order = zero, pens_lo = zero, pens_hi = zero;
  for (; j < j_end; j++, line++) {
    int t, l;
    if (j & 0x100) {
      const int b = table[~j & 0xff];
      t = (b >> 4) ^ 0x1f;
      l = (b & 0xf) ^ 0xf;
    } else {
      const int b = table[j];
      t = b >> 4;
      l = b & 0xf;
    }
    if (t != slot) {
      slot = t;
      const uint32_t a = words[2 * t + 1];
      uint32_t number = words[2 * t] | ((a & f.bank_bits) << 12);
      const uint32_t anim = kAnimationMask[(a >> 2) & 3];
      number = (number & ~anim) | ((number + f.counter) & anim);
      if (number >= f.elements) number %= f.elements;
      empty = f.pen_usage && !(f.pen_usage[number] & ~1u);
      if (empty) continue;
      flip_y = (a & 2) ? 0xf : 0;
      tile = f.tiles + static_cast<size_t>(number) * kTileBytes;
      const SpriteFrame::PenBytes& pb = pen_bytes_of(f.pen_bytes, f.pen_ready, f.pens, a >> 8);
      pens_lo = _mm_load_si128(reinterpret_cast<const __m128i*>(pb.lo));
      pens_hi = _mm_load_si128(reinterpret_cast<const __m128i*>(pb.hi));
      order = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffleRows.lane[zx][a & 1]));
    }
    if (empty) continue;
    const uint8_t* source = tile + (l ^ flip_y) * kTileLineBytes;

    // Pixel k of the line in byte k, then the drawn candidates in order.
    const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
    const __m128i even = _mm_and_si128(packed, nibbles);
    const __m128i odd = _mm_and_si128(_mm_srli_epi64(packed, 4), nibbles);
    const __m128i pen = _mm_shuffle_epi8(_mm_unpacklo_epi8(even, odd), order);
    const __m128i lo = _mm_shuffle_epi8(pens_lo, pen);
    const __m128i hi = _mm_shuffle_epi8(pens_hi, pen);
    const __m128i keep = _mm_cmpeq_epi8(pen, zero);

    __m128i* dst = reinterpret_cast<__m128i*>(base + line * f.at.step_y);
    const __m128i d0 = _mm_loadu_si128(dst), d1 = _mm_loadu_si128(dst + 1);
    const __m128i k0 = _mm_unpacklo_epi8(keep, keep), k1 = _mm_unpackhi_epi8(keep, keep);
    _mm_storeu_si128(dst, _mm_or_si128(_mm_and_si128(k0, d0), _mm_andnot_si128(k0, _mm_unpacklo_epi8(lo, hi))));
    _mm_storeu_si128(dst + 1,
                     _mm_or_si128(_mm_and_si128(k1, d1), _mm_andnot_si128(k1, _mm_unpackhi_epi8(lo, hi))));
  }
}

void draw_sprite_rows(const SpriteFrame& f, const uint16_t* words, int x, int y, int h16, int zx, int zy) {
  const uint8_t* table = f.shrink + zy * 256;
  uint16_t* const base = reinterpret_cast<uint16_t*>(f.line0) + f.at.origin + x;
  const int lines = f.max_y - f.min_y + 1;
  const int j0 = (f.min_y - y) & 0x1ff;
  if (j0 < h16) sprite_rows_run(f, words, base, table, zx, j0, std::min(h16, j0 + lines), f.min_y);
  if (j0 + lines > 0x200)
    sprite_rows_run(f, words, base, table, zx, 0, std::min(h16, j0 + lines - 0x200), f.min_y + (0x200 - j0));
}

bool shuffles_available() { return host_cpu::ssse3(); }
#endif

// The first sprite from i on that starts a chain and has a height, or
// kSprites.
inline int next_chain_start(const uint16_t* s3, int i) {
#if defined(ZOLT_NEO_SHUFFLE) && defined(__SSE2__)
  const __m128i low = _mm_set1_epi16(0x7f), zero = _mm_setzero_si128(), chained = _mm_set1_epi16(0x40);
  for (; i + 8 <= kSprites; i += 8) {
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s3 + i)), low);
    const __m128i starts = _mm_and_si128(_mm_cmpgt_epi16(v, zero), _mm_cmpgt_epi16(chained, v));
    if (const uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(starts))) return i + std::countr_zero(bits) / 2;
  }
#endif
  while (i < kSprites && (s3[i] & 0x7fu) - 1u >= 0x3fu) i++;
  return i;
}

template <typename Pixel, bool UNIT_STEP, bool ROWS>
void draw_sprites(const SpriteFrame& f) {
  const uint16_t* s2 = f.vram + 0x8000;  // shrink words
  const uint16_t* s3 = f.vram + 0x8200;  // y, chain and height words
  const uint16_t* s4 = f.vram + 0x8400;  // x words
  int x = 0, y = 0, height = 0, zx = 15, zy = 255;
  for (int i = 0; i < kSprites; i++) {
    if (height == 0) {
      // Nothing is drawn until a sprite that starts a chain has a height:
      // the chained ones after a sprite of no height have none either.
      i = next_chain_start(s3, i);
      if (i == kSprites) break;
    }
    if (s3[i] & 0x40) {  // chained: just right of the previous sprite
      x += zx + 1;
      if (x >= 0x1f0) x -= 0x200;
    } else {
      x = s4[i] >> 7;
      if (x >= 0x1f0) x -= 0x200;
      height = std::min(s3[i] & 0x3f, 32);
      if (height == 0) continue;
      y = 0x200 - (s3[i] >> 7);
      zy = s2[i] & 0xff;
    }
    zx = (s2[i] >> 8) & 0xf;
    if (x > 319 || x <= -16) continue;
#ifdef ZOLT_NEO_SHUFFLE
    if constexpr (ROWS) {
      draw_sprite_rows(f, f.vram + i * 64, x, y, height * 16, zx, zy);
      continue;
    }
#endif
    kDrawers<Pixel, UNIT_STEP>[zx](f, f.vram + i * 64, x, y, height * 16, zy);
  }
}

void sprites(Bitmap* bitmap, const ClipRect& clip) {
  const GfxSet* set = Machine->gfx[2];
  const uint8_t* shrink = memory_region_base(NEO_REGION_SHRINK);
  if (!set || !set->colortable || set->total <= 0 || neo_video.sprite_elements <= 0) return;
  if (!shrink || memory_region_size(NEO_REGION_SHRINK) < kShrinkTableBytes) return;
  if (bitmap->depth != 15 && bitmap->depth != 16 && bitmap->depth != 32) return;

  SpriteFrame f{};
  f.vram = neo_video.vram;
  f.shrink = shrink;
  f.tiles = set->gfxdata;
  f.pen_usage = set->pen_usage;
  f.pens = set->colortable;
  f.elements = static_cast<uint32_t>(std::min(neo_video.sprite_elements, set->total));
  f.bank_bits = (neo_video.sprite_bank1 ? 0x10u : 0u) | (neo_video.sprite_bank2 ? 0x20u : 0u) |
                (neo_video.sprite_bank3 ? 0x40u : 0u);
  f.counter = static_cast<uint32_t>(neo_irq.animation_counter);
  f.min_y = clip.min_y;
  f.max_y = clip.max_y;
  f.line0 = static_cast<uint8_t*>(bitmap->line[0]);
  f.at = placement_for(bitmap);
  SpriteFrame::PenBytes pen_bytes[256];
  uint64_t pen_ready[4] = {0, 0, 0, 0};
  f.pen_bytes = pen_bytes;
  f.pen_ready = pen_ready;
  const bool unit = f.at.step_x == 1;
  if (bitmap->depth == 32) {
    unit ? draw_sprites<uint32_t, true, false>(f) : draw_sprites<uint32_t, false, false>(f);
    return;
  }
#ifdef ZOLT_NEO_SHUFFLE
  if (unit && neo_draw_row_paths && shuffles_available()) {
    draw_sprites<uint16_t, true, true>(f);
    return;
  }
#endif
  unit ? draw_sprites<uint16_t, true, false>(f) : draw_sprites<uint16_t, false, false>(f);
}

#ifdef ZOLT_NEO_SHUFFLE
// `lines` lines of a fix tile (8 one-byte pens each) on 16-bit rows: each
// line one group of 8 lanes, as the sprite rows.
__attribute__((target("ssse3"))) void fix_tile_rows(uint16_t* dst, std::ptrdiff_t row_pixels, const uint8_t* src,
                                                    int lines, const SpriteFrame::PenBytes& pb) {
  const __m128i lo_table = _mm_load_si128(reinterpret_cast<const __m128i*>(pb.lo));
  const __m128i hi_table = _mm_load_si128(reinterpret_cast<const __m128i*>(pb.hi));
  const __m128i zero = _mm_setzero_si128();
  // Two lines at a time: their 16 pens are one load.
  for (; lines >= 2; lines -= 2, src += 16, dst += 2 * row_pixels) {
    const __m128i pen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i lo = _mm_shuffle_epi8(lo_table, pen), hi = _mm_shuffle_epi8(hi_table, pen);
    const __m128i keep = _mm_cmpeq_epi8(pen, zero);
    const __m128i k0 = _mm_unpacklo_epi8(keep, keep), k1 = _mm_unpackhi_epi8(keep, keep);
    __m128i* d0 = reinterpret_cast<__m128i*>(dst);
    __m128i* d1 = reinterpret_cast<__m128i*>(dst + row_pixels);
    _mm_storeu_si128(d0, _mm_or_si128(_mm_and_si128(k0, _mm_loadu_si128(d0)), _mm_andnot_si128(k0, _mm_unpacklo_epi8(lo, hi))));
    _mm_storeu_si128(d1, _mm_or_si128(_mm_and_si128(k1, _mm_loadu_si128(d1)), _mm_andnot_si128(k1, _mm_unpackhi_epi8(lo, hi))));
  }
  for (int i = 0; i < lines; i++, src += 8, dst += row_pixels) {
    const __m128i pen = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    const __m128i value = _mm_unpacklo_epi8(_mm_shuffle_epi8(lo_table, pen), _mm_shuffle_epi8(hi_table, pen));
    const __m128i keep = _mm_cmpeq_epi8(pen, zero);
    const __m128i k = _mm_unpacklo_epi8(keep, keep);
    __m128i* d = reinterpret_cast<__m128i*>(dst);
    _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(k, _mm_loadu_si128(d)), _mm_andnot_si128(k, value)));
  }
}
#endif

// Whether the fix layer can go through its row path: an unrotated 16-bit
// screen that does not track dirty areas, and the plain decoded tiles.
bool fix_rows_apply(const Bitmap* bitmap, const GfxSet* set) {
#ifdef ZOLT_NEO_SHUFFLE
  return neo_draw_row_paths && shuffles_available() && Machine->orientation == 0 &&
         (bitmap->depth == 15 || bitmap->depth == 16) && !(Machine->machine->video_attributes & VIDEO_SUPPORTS_DIRTY) &&
         set->colortable && set->width == 8 && set->height == 8 && set->line_modulo == 8 &&
         !(set->flags & (GFX_PACKED | GFX_SWAPXY)) && set->total_colors >= 16 && bitmap->height > 1;
#else
  (void)bitmap;
  (void)set;
  return false;
#endif
}

void fix_layer(Bitmap* bitmap, const ClipRect& clip) {
  const GfxSet* set = Machine->gfx[neo_video.fix_bank ? 1 : 0];
  if (!set || set->total <= 0) return;
  const uint16_t* map = neo_video.vram + 0x7000;
  const uint32_t total = static_cast<uint32_t>(set->total);
  const uint32_t* const pen_usage = set->pen_usage;
  const int last_row = std::min(clip.max_y / 8, kFixRowsPerColumn - 1);
  // The columns that lie in the clip at all, and those that lie wholly in
  // it and in the bitmap (the row path's).
  const int first_column = std::max(clip.min_x, 0) / 8;
  const int end_column = clip.max_x < 0 ? 0 : std::min(clip.max_x / 8 + 1, kFixColumns);
  const bool rows = fix_rows_apply(bitmap, set);
#ifdef ZOLT_NEO_SHUFFLE
  const int first_whole = (clip.min_x + 7) / 8;
  const int end_whole = std::min((std::min(clip.max_x, bitmap->width - 1) + 1) / 8, kFixColumns);
  // The pen bytes of a colour, made when it is first drawn.
  SpriteFrame::PenBytes pen_bytes[16];
  uint64_t pen_ready = 0;
  const std::ptrdiff_t row_pixels =
      (static_cast<const uint8_t*>(bitmap->line[1]) - static_cast<const uint8_t*>(bitmap->line[0])) / 2;
#endif
  // The last map word found blank: screens repeat one blank tile.
  uint32_t blank = ~0u;
  const int first_row = std::max(clip.min_y / 8, 0);
#ifdef ZOLT_NEO_SHUFFLE
  // Each row's first line in the clip and its number of lines there.
  int row_first[kFixRowsPerColumn], row_lines[kFixRowsPerColumn];
  for (int row = first_row; row <= last_row; row++) {
    row_first[row] = std::max(row * 8, clip.min_y);
    row_lines[row] = std::min(row * 8 + 7, clip.max_y) - row_first[row] + 1;
  }
#endif
  auto tile_at = [&](int column, int row, bool whole) {
    const uint32_t f = map[column * kFixRowsPerColumn + row];
    if (f == blank) return;
    uint32_t tile = f & 0xfff;
    if (tile >= total) tile %= total;
    if (pen_usage && !(pen_usage[tile] & ~1u)) {
      blank = f;
      return;
    }
#ifdef ZOLT_NEO_SHUFFLE
    if (whole) {
      const int first = row_first[row];
      if (row_lines[row] > 0)
        fix_tile_rows(static_cast<uint16_t*>(bitmap->line[first]) + column * 8, row_pixels,
                      set->gfxdata + static_cast<size_t>(tile) * set->char_modulo + (first - row * 8) * 8,
                      row_lines[row], pen_bytes_of(pen_bytes, &pen_ready, set->colortable, f >> 12));
      return;
    }
#else
    (void)whole;
#endif
    drawgfx(bitmap, set, tile, f >> 12, 0, 0, column * 8, row * 8, &clip, PEN_MODE_TRANSPARENT_PEN, 0);
  };
  // The tiles do not overlap: each column is drawn top to bottom in turn.
  for (int column = first_column; column < end_column; column++) {
#ifdef ZOLT_NEO_SHUFFLE
    const bool whole = rows && column >= first_whole && column < end_whole;
#else
    const bool whole = rows;
#endif
#if defined(ZOLT_NEO_SHUFFLE) && defined(__SSE2__)
    // Eight map words at a time: those equal to the blank word are passed
    // over. (The words after the last row are read but not drawn.)
    const uint16_t* words = map + column * kFixRowsPerColumn;
    for (int r0 = first_row; r0 <= last_row; r0 += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + r0));
      const __m128i same =
          blank > 0xffff ? _mm_setzero_si128() : _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<int16_t>(blank)));
      uint32_t todo = ~static_cast<uint32_t>(_mm_movemask_epi8(same)) & 0x5555u;
      if (last_row - r0 < 7) todo &= (1u << (2 * (last_row - r0 + 1))) - 1;
      for (; todo; todo &= todo - 1) tile_at(column, r0 + std::countr_zero(todo) / 2, whole);
    }
#else
    for (int row = first_row; row <= last_row; row++) tile_at(column, row, whole);
#endif
  }
}

}  // namespace

int neo_draw_row_paths = 1;

// --- Colours ------------------------------------------------------------------

void neo_palette_set_color(int color, uint16_t word) {
  // The 4-bit guns from bits 8-11, 4-7 and 0-3, with bits 14, 13 and 12 as
  // their low bits; bit 15 is not used.
  const uint32_t w = word;
  const uint32_t r = ((w >> 7) & 0x1e) | ((w >> 14) & 1);
  const uint32_t g = ((w >> 3) & 0x1e) | ((w >> 13) & 1);
  const uint32_t b = ((w << 1) & 0x1e) | ((w >> 12) & 1);
  auto gun = [](uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
  palette_set_color(color, gun(r), gun(g), gun(b));
}

// --- Frames and bands -----------------------------------------------------------

void neo_draw_screen(Bitmap* bitmap, const ClipRect* clip) {
  if (!bitmap || !clip || !neo_video.vram || !neo_video.palette || !Machine->pens) return;
  if (neo_video.palette_dirty) {
    for (int c = 0; c < 4096; c++) neo_palette_set_color(c, neo_video.palette[c]);
    neo_video.palette_dirty = 0;
  }
  bitmap_fill(bitmap, Machine->pens[4095], clip);
  if (clip->max_y < clip->min_y) return;
  sprites(bitmap, *clip);
  fix_layer(bitmap, *clip);
}

void neo_vh_update(Bitmap* bitmap, int) { neo_draw_screen(bitmap, &Machine->visible_area); }

// The raster definitions draw their bands from the raster interrupt.
void neo_vh_update_raster(Bitmap*, int) {}

void neo_partial_refresh(Bitmap* bitmap, int line) {
  if (line < neo_video.last_drawn_line) neo_video.last_drawn_line = 0;
  ClipRect clip = Machine->visible_area;
  clip.min_y = std::max(neo_video.last_drawn_line, clip.min_y);
  clip.max_y = std::min(line, clip.max_y);
  if (bitmap && clip.max_y >= clip.min_y) {
    neo_draw_screen(bitmap, &clip);
    // Raster mode 2 marks the band's last line with a dashed line.
    const GfxSet* font = Machine->ui_font;
    if (neo_irq.raster_mode == 2 && font && font->colortable) {
      const uint32_t pen = font->colortable[1];
      for (int x = clip.min_x; x <= clip.max_x; x++)
        if (x & 8) put_pixel(bitmap, x, clip.max_y, pen);
    }
  }
  neo_video.last_drawn_line = line + 1;
}
