// Drawing cores for destinations of depth 15 and 16 (16-bit pixels).
#include <algorithm>
#include <cstring>

#include "driver.h"
#include "osdepend.h"
#include "ui/ui.h"
#include "video/blockmove.h"
#include "video/copycore.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

using zolt_video::BlockArgs;
using zolt_video::BlockMover;
using zolt_video::gfx_block;

namespace {

using Mover16 = BlockMover<uint16_t>;

// The named members of the depth-16 family: kind, raw or remap, source kind
// (s8 one pen per byte, s4 packed), priority and swapped orientation.
#define ZOLT_MOVERS_D16(kind, rr, MODE, SRC, PACKED)                                                        \
  constexpr Mover16 gfx_block_d16_##kind##_##rr##_##SRC = &gfx_block<uint16_t, MODE, PACKED, false, false>; \
  constexpr Mover16 gfx_block_d16_##kind##_##rr##_##SRC##_xy = &gfx_block<uint16_t, MODE, PACKED, false, true>; \
  constexpr Mover16 gfx_block_d16_##kind##_##rr##_##SRC##_pri = &gfx_block<uint16_t, MODE, PACKED, true, false>; \
  constexpr Mover16 gfx_block_d16_##kind##_##rr##_##SRC##_pri_xy = &gfx_block<uint16_t, MODE, PACKED, true, true>;

// The number in each line is the PenMode value given to gfx_block, and it must agree with the
// remap or raw name beside it, because movers_d16 below places these names by pen mode. One line
// defines four constants: plain, _xy, _pri and _pri_xy.
ZOLT_MOVERS_D16(opaque, remap, 0, s8, false)
ZOLT_MOVERS_D16(opaque, raw, 1, s8, false)
ZOLT_MOVERS_D16(pen, remap, 2, s8, false)
ZOLT_MOVERS_D16(pen, raw, 3, s8, false)
ZOLT_MOVERS_D16(mask, remap, 4, s8, false)
ZOLT_MOVERS_D16(mask, raw, 5, s8, false)
ZOLT_MOVERS_D16(color, remap, 6, s8, false)
ZOLT_MOVERS_D16(pentable, remap, 7, s8, false)
ZOLT_MOVERS_D16(pentable, raw, 8, s8, false)
ZOLT_MOVERS_D16(blend, raw, 10, s8, false)
ZOLT_MOVERS_D16(alphaone, remap, 11, s8, false)
ZOLT_MOVERS_D16(alpha, remap, 12, s8, false)
ZOLT_MOVERS_D16(opaque, remap, 0, s4, true)
ZOLT_MOVERS_D16(opaque, raw, 1, s4, true)
ZOLT_MOVERS_D16(pen, remap, 2, s4, true)
ZOLT_MOVERS_D16(pen, raw, 3, s4, true)
ZOLT_MOVERS_D16(color, remap, 6, s4, true)
#undef ZOLT_MOVERS_D16

#define ZOLT_ROW(kind, rr, SRC)                                                                  \
  {gfx_block_d16_##kind##_##rr##_##SRC, gfx_block_d16_##kind##_##rr##_##SRC##_xy,               \
   gfx_block_d16_##kind##_##rr##_##SRC##_pri, gfx_block_d16_##kind##_##rr##_##SRC##_pri_xy}

// [pen mode][packed] -> {plain, swapped, priority, priority swapped}.
// Packed sets have movers only in modes 0-3 and 6; the other modes refuse
// them rather than read them a byte per pixel, past the set's data.
#define NONE \
  { nullptr, nullptr, nullptr, nullptr }
constexpr Mover16 movers_d16[PEN_MODE_COUNT][2][4] = {
    {ZOLT_ROW(opaque, remap, s8), ZOLT_ROW(opaque, remap, s4)},
    {ZOLT_ROW(opaque, raw, s8), ZOLT_ROW(opaque, raw, s4)},
    {ZOLT_ROW(pen, remap, s8), ZOLT_ROW(pen, remap, s4)},
    {ZOLT_ROW(pen, raw, s8), ZOLT_ROW(pen, raw, s4)},
    {ZOLT_ROW(mask, remap, s8), NONE},
    {ZOLT_ROW(mask, raw, s8), NONE},
    {ZOLT_ROW(color, remap, s8), ZOLT_ROW(color, remap, s4)},
    {ZOLT_ROW(pentable, remap, s8), NONE},
    {ZOLT_ROW(pentable, raw, s8), NONE},
    {NONE, NONE},
    {ZOLT_ROW(blend, raw, s8), NONE},
    {ZOLT_ROW(alphaone, remap, s8), NONE},
    {ZOLT_ROW(alpha, remap, s8), NONE},
};
#undef NONE
#undef ZOLT_ROW

// Both ends are inclusive, so a width is x1 - x0 + 1, and x0 > x1 or y0 > y1 means empty.
struct Area {
  int x0, x1, y0, y1;
};

// The part of a w x h block at (sx, sy) inside the bitmap and the clip.
bool clip_area(const Bitmap* dest, const ClipRect* clip, int sx, int sy, int w, int h, Area* a) {
  // A block 8 wide at sx = -3 on a bitmap 320 wide gives x0 = 0 and x1 = 4: five columns remain,
  // and the caller later derives a left skip of 3 from x0 - sx.
  a->x0 = std::max(sx, 0);
  a->x1 = std::min(sx + w - 1, dest->width - 1);
  a->y0 = std::max(sy, 0);
  a->y1 = std::min(sy + h - 1, dest->height - 1);
  // The clip can only narrow the rectangle. The bitmap's own bounds are already in force, so a
  // clip reaching past the bitmap does no harm and a null clip means the whole bitmap.
  if (clip) {
    a->x0 = std::max(a->x0, clip->min_x);
    a->x1 = std::min(a->x1, clip->max_x);
    a->y0 = std::max(a->y0, clip->min_y);
    a->y1 = std::min(a->y1, clip->max_y);
  }
  return a->x0 <= a->x1 && a->y0 <= a->y1;
}

// Distance between rows in pixels, measured from the first two row pointers: 16-bit rows 1024
// bytes apart give 512. A bitmap of one row has no second pointer to measure with, so its
// rowpixels is used.
int row_modulo(const Bitmap* bm) {
  // (A shift by the pixel size rather than a division on every draw.)
  const int shift = bm->depth == 8 ? 0 : bm->depth == 32 ? 2 : 1;
  return bm->height > 1 ? static_cast<int>((static_cast<const uint8_t*>(bm->line[1]) -
                                            static_cast<const uint8_t*>(bm->line[0])) >>
                                           shift)
                        : bm->rowpixels;
}

}  // namespace

void drawgfx_d16(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                 const ClipRect* clip, int pen_mode, uint32_t transparent_value, Bitmap* pri_bitmap,
                 uint32_t pri_mask) {
  Area a;
  if (!clip_area(dest, clip, sx, sy, gfx->width, gfx->height, &a)) return;
  if (pri_bitmap) {  // never touch priority bytes outside the priority bitmap
    // Only the far edges need trimming, since clip_area has already kept x0 and y0 at 0 or above.
    // The trim can empty the rectangle, hence the second test.
    a.x1 = std::min(a.x1, pri_bitmap->width - 1);
    a.y1 = std::min(a.y1, pri_bitmap->height - 1);
    if (a.x0 > a.x1 || a.y0 > a.y1) return;
  }
  const MachineDefinition* md = Machine->machine;
  if (md && (md->video_attributes & VIDEO_SUPPORTS_DIRTY)) osd_mark_dirty_area(a.x0, a.y0, a.x1, a.y1);

  const int packed = (gfx->flags & GFX_PACKED) ? 1 : 0;
  // The range test comes first so that the table is never indexed outside its rows. Looking at
  // entry 0 is enough, because a row of movers_d16 is either filled in all four places or NONE.
  if (pen_mode < 0 || pen_mode >= PEN_MODE_COUNT || !movers_d16[pen_mode][packed][0]) {
    ui_show_message(pri_bitmap ? "pdrawgfx pen mode not supported" : "drawgfx pen mode not supported");
    return;
  }

  BlockArgs<uint16_t> b{};
  // The cast widens code before the multiplication. Nothing here reduces code to the set's range,
  // so the caller must pass an element that exists.
  b.src = gfx->gfxdata + static_cast<size_t>(code) * gfx->char_modulo;
  b.src_width = gfx->width;
  b.src_height = gfx->height;
  b.src_modulo = gfx->line_modulo;
  // The skips count from the placed block's left and top edges on the destination, while src_width
  // and src_height stay those of the whole element. The mover needs both to find the first source
  // pixel when flipped.
  b.left_skip = a.x0 - sx;
  b.top_skip = a.y0 - sy;
  b.flipx = flipx;
  b.flipy = flipy;
  b.dst_modulo = row_modulo(dest);
  b.dst = static_cast<uint16_t*>(dest->line[a.y0]) + a.x0;
  b.dst_width = a.x1 - a.x0 + 1;
  b.dst_height = a.y1 - a.y0 + 1;
  b.trans = transparent_value;
  b.pens16 = gfx->granularity <= 16;
  if (pri_bitmap) {
    b.pri = static_cast<uint8_t*>(pri_bitmap->line[a.y0]) + a.x0;
    b.pri_modulo = row_modulo(pri_bitmap);
    b.pri_mask = pri_mask;
  }

  int mode = pen_mode;
  if (pen_mode_is_raw(mode)) {
    b.color = color;
  } else {
    // Colour 3 in a set of granularity 16 starts 48 entries into the set's colortable.
    b.paldata = gfx->colortable + static_cast<size_t>(color) * gfx->granularity;
    // A palettised game without a colour table draws with pen i = i: the raw
    // movers give the same pixels without reading the table.
    const uint32_t* table = Machine->remapped_colortable;
    // Modes 0, 2, 4 and 7 are the remap modes whose raw twin is the next number; mode 9 was
    // refused above. The base pen is the row's offset in the remapped table: a set starting at
    // entry 256, colour 3, granularity 16, gives 256 + 48 = 304.
    if (md && md->color_table_len == 0 && !(md->video_attributes & VIDEO_RGB_DIRECT) && table &&
        b.paldata >= table && b.paldata < table + md->total_colors &&
        (mode == 0 || mode == 2 || mode == 4 || mode == 7)) {
      b.color = static_cast<uint32_t>(b.paldata - table);
      mode += 1;
    }
  }
  if (mode == PEN_MODE_TRANSPARENT_COLOR) {
    if (!Machine->game_colortable || !Machine->remapped_colortable) return;  // no driver colour table
    b.colortable = Machine->game_colortable + (b.paldata - Machine->remapped_colortable);
  } else if (mode == PEN_MODE_ALPHA_ONE_PEN) {
    // The value packs two pens: 0x0503 means transparent pen 3 and alpha pen 5.
    b.trans = transparent_value & 0xff;
    b.alpha_pen = (transparent_value >> 8) & 0xff;
  }
  // Index into the row's four movers: 2 adds priority and 1 adds swapped storage, so 3 is both.
  const int kind = (pri_bitmap ? 2 : 0) + ((gfx->flags & GFX_SWAPXY) ? 1 : 0);
  movers_d16[mode][packed][kind](b);
}

void copybitmap_d16(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                    int pen_mode, uint32_t transparent_value) {
  if (source->depth != 15 && source->depth != 16) return;
  Area a;
  if (!clip_area(dest, clip, sx, sy, source->width, source->height, &a)) return;
  if (pen_mode != 0 && pen_mode != 1 && pen_mode != 3 && pen_mode != 9 && pen_mode != 10) {
    ui_show_message("copybitmap pen mode not supported");
    return;
  }
  const uint32_t* pens = Machine->pens;
  // Only modes 0 and 9 look pixels up in the pens; the others work without a table.
  if ((pen_mode == 0 || pen_mode == 9) && !pens) return;
  // The pen table holds one pen per colour of the machine: a pixel that
  // indexes beyond it leaves the destination as it is.
  const MachineDefinition* md = Machine->machine;
  // Without a machine or a colour count the limit is 1, so only index 0 is looked up.
  const uint32_t pen_count = md && md->total_colors > 0 ? static_cast<uint32_t>(md->total_colors) : 1;
  const int n = a.x1 - a.x0 + 1;
  const int shift = transparent_value & 31;
  // Source column of the first drawn pixel. With a source 8 wide at sx = 10 and x0 = 12 it is 2,
  // or 5 when flipped (10 + 8 - 1 - 12), and step then walks it backwards.
  const int col0 = flipx ? sx + source->width - 1 - a.x0 : a.x0 - sx;
  const ptrdiff_t step = flipx ? -1 : 1;
  for (int y = a.y0; y <= a.y1; y++) {
    const int row = flipy ? sy + source->height - 1 - y : y - sy;
    const uint16_t* s = static_cast<const uint16_t*>(source->line[row]) + col0;
    uint16_t* d = static_cast<uint16_t*>(dest->line[y]) + a.x0;
    switch (pen_mode) {
      case 0:
        for (int i = 0; i < n; i++, s += step)
          if (*s < pen_count) d[i] = static_cast<uint16_t>(pens[*s]);
        break;
      // memmove allows the two rows to overlap, which memcpy would not. Mirrored rows must go
      // pixel by pixel.
      case 1:
        if (!flipx)
          std::memmove(d, s, sizeof(uint16_t) * n);
        else
          for (int i = 0; i < n; i++, s--) d[i] = *s;
        break;
      // The comparison uses all 32 bits, so a transparent value above 0xffff matches no pixel and
      // everything is drawn.
      case 3:
        for (int i = 0; i < n; i++, s += step)
          if (*s != transparent_value) d[i] = *s;
        break;
      // The destination's present value takes part in the index: destination 3, source 2 and shift
      // 4 give 3 | 32 = 35, and pen 35 is written.
      case 9:
        for (int i = 0; i < n; i++, s += step) {
          const uint32_t index = d[i] | uint32_t{*s} << shift;
          if (index < pen_count) d[i] = static_cast<uint16_t>(pens[index]);
        }
        break;
      default:
        for (int i = 0; i < n; i++, s += step) d[i] = static_cast<uint16_t>(d[i] | *s << shift);
        break;
    }
  }
}

void copyrozbitmap_d16(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy,
                       int incyx, int incyy, int wraparound, const ClipRect* clip, int pen_mode,
                       uint32_t transparent_value, uint32_t priority) {
  (void)pen_mode;  // always 2 (transparent pen) by now
  if (source->depth != 15 && source->depth != 16) return;
  zolt_video::rozcopy<uint16_t>(dest, source, startx, starty, incxx, incxy, incyx, incyy, wraparound, clip,
                                transparent_value, priority);
}

using zolt_video::draw_line;
using zolt_video::extract_line;
using zolt_video::line_walk;

// The null priority bitmap makes this the plain form of the priority call below; both share
// draw_line.
void scanline_draw_16(Bitmap* dest, int x, int y, int length, const uint16_t* src, const uint32_t* pens,
                      int transparent) {
  draw_line(dest, line_walk(dest, x, y, Machine->orientation), length, src, pens, transparent, nullptr, 0);
}

// XOR makes equal orientations cancel: a line whose orientation matches the machine's is walked
// with orientation 0.
void scanline_draw_priority_16(Bitmap* dest, int x, int y, int length, const uint16_t* src, const uint32_t* pens,
                               int transparent, int line_orientation, int priority) {
  draw_line(dest, line_walk(dest, x, y, (line_orientation ^ Machine->orientation) & ORIENTATION_MASK), length, src,
            pens, transparent, priority_layer, priority);
}

// Uses the same walk as scanline_draw_16, so it reads the positions that call would write.
void scanline_extract_16(Bitmap* dest, int x, int y, int length, uint16_t* line) {
  extract_line(dest, line_walk(dest, x, y, Machine->orientation), length, line);
}
