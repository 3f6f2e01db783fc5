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
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "video/palette.h"
#include "video/pixel.h"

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
};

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
      const uint32_t a = words[2 * t + 1];
      uint32_t number = words[2 * t] | ((a & f.bank_bits) << 12);
      const uint32_t anim = kAnimationMask[(a >> 2) & 3];
      number = (number & ~anim) | ((number + f.counter) & anim);
      if (a & 2) l ^= 0xf;
      if (number >= f.elements) number %= f.elements;
      if (f.pen_usage && !(f.pen_usage[number] & ~1u)) continue;
      const uint64_t source = tile_line(f.tiles + static_cast<size_t>(number) * kTileBytes + l * kTileLineBytes);
      const uint32_t* pens = f.pens + (a >> 8) * 16;
      Pixel* dst = base + line * f.at.step_y;
      if (a & 1)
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

template <typename Pixel, bool UNIT_STEP>
void draw_sprites(const SpriteFrame& f) {
  const uint16_t* s2 = f.vram + 0x8000;  // shrink words
  const uint16_t* s3 = f.vram + 0x8200;  // y, chain and height words
  const uint16_t* s4 = f.vram + 0x8400;  // x words
  int x = 0, y = 0, height = 0, zx = 15, zy = 255;
  for (int i = 0; i < kSprites; i++) {
    if (s3[i] & 0x40) {  // chained: just right of the previous sprite
      x += zx + 1;
      if (x >= 0x1f0) x -= 0x200;
    } else {
      x = s4[i] >> 7;
      if (x >= 0x1f0) x -= 0x200;
      height = std::min(s3[i] & 0x3f, 32);
      y = 0x200 - (s3[i] >> 7);
      zy = s2[i] & 0xff;
    }
    zx = (s2[i] >> 8) & 0xf;
    if (height == 0 || x > 319 || x <= -16) continue;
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
  const bool unit = f.at.step_x == 1;
  if (bitmap->depth == 32) {
    unit ? draw_sprites<uint32_t, true>(f) : draw_sprites<uint32_t, false>(f);
  } else {
    unit ? draw_sprites<uint16_t, true>(f) : draw_sprites<uint16_t, false>(f);
  }
}

void fix_layer(Bitmap* bitmap, const ClipRect& clip) {
  const GfxSet* set = Machine->gfx[neo_video.fix_bank ? 1 : 0];
  if (!set || set->total <= 0) return;
  const uint16_t* map = neo_video.vram + 0x7000;
  const int last_row = std::min(clip.max_y / 8, kFixRowsPerColumn - 1);
  for (int row = std::max(clip.min_y / 8, 0); row <= last_row; row++) {
    for (int column = 0; column < kFixColumns; column++) {
      const uint32_t f = map[column * kFixRowsPerColumn + row];
      const uint32_t tile = (f & 0xfff) % static_cast<uint32_t>(set->total);
      if (set->pen_usage && !(set->pen_usage[tile] & ~1u)) continue;
      drawgfx(bitmap, set, tile, f >> 12, 0, 0, column * 8, row * 8, &clip, PEN_MODE_TRANSPARENT_PEN, 0);
    }
  }
}

}  // namespace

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
  if (!bitmap || !clip || !neo_video.vram || !neo_video.palette) return;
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
