// Zoomed elements: each destination pixel takes the nearest source pixel of
// a 16.16 walk through the element, treated by the pen mode as the element
// core of the destination depth treats it. One walk serves depths 8, 16 and
// 32.
#include <algorithm>
#include <utility>

#include "cpuexec.h"
#include "driver.h"
#include "log.h"
#include "osdepend.h"
#include "ui/ui.h"
#include "video/blockmove.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

namespace {

using zolt_video::Ctx;
using zolt_video::plot;
using zolt_video::wide_family;

// The walk of one zoomed element, whatever the destination depth.
struct ZoomArgs {
  const uint8_t* src;  // element's first stored row
  int src_modulo;      // bytes between stored rows
  void* const* dst_rows;
  uint8_t* const* pri_rows;
  int x0, x1, y0, y1;  // destination rectangle, end exclusive
  int x_start, dx, y_start, dy;  // 16.16 source positions and steps
  const uint32_t* pal;
  uint32_t color;
  uint32_t trans;
  uint32_t alpha_pen;
  bool alpha_pen_listed;  // the alpha pen has an entry in pal (mode 11)
  uint32_t pri_mask;
};

// One destination pixel of pen p, treated as the core of the depth treats
// it. A transparent pen leaves at once (a zoomed row has no groups to keep
// the core's branch-free store for). Mode 6 is keyed by the pen's colour
// (the value has become a pen of the palette) and otherwise draws as mode 0.
template <typename Pixel, int Mode, bool Pri>
inline __attribute__((always_inline)) void zoom_pixel(Pixel* d, uint8_t* q, unsigned p, const Ctx<Pixel>& c) {
  if constexpr (Mode == 2 || Mode == 3) {
    if (p == c.trans) return;
  }
  if constexpr (Mode == 6) {
    if (c.pal[p] == c.trans) return;
    plot<Pixel, 0, Pri>(d, q, p, c);
  } else {
    plot<Pixel, Mode, Pri>(d, q, p, c);
  }
}

// Pixel k of a stored row.
template <bool Packed>
inline unsigned stored_pen(const uint8_t* row, int k) {
  if constexpr (Packed)
    return (row[k >> 1] >> ((k & 1) * 4)) & 15;
  else
    return row[k];
}

template <typename Pixel, int Mode, bool Pri, bool Packed, bool Swapped>
void zoom_block(const ZoomArgs& a) {
  Ctx<Pixel> c{a.pal, a.color, a.trans, a.alpha_pen, a.pri_mask, nullptr, palette_shadow_lookup,
               pen_draw_mode_table, alpha_source_row, alpha_dest_row, false, false, {}, {}};
  c.shadow_mark = shadow_mark_disabled ? 0 : 0x80;
  if constexpr (wide_family<Pixel>) {
    c.pri_write = static_cast<uint8_t>(priority_write_value);
    if constexpr (Mode == 11) c.alpha_colour = a.alpha_pen_listed ? a.pal[a.alpha_pen] : 0;
  }
  // The walk in locals: stores through a byte or 32-bit pixel could alias
  // the fields of a, which would then be read again for every pixel.
  const uint8_t* const src = a.src;
  const ptrdiff_t modulo = a.src_modulo;
  void* const* const dst_rows = a.dst_rows;
  uint8_t* const* const pri_rows = a.pri_rows;
  const int x0 = a.x0, x1 = a.x1, y1 = a.y1, x_start = a.x_start, dx = a.dx, dy = a.dy;
  int ypos = a.y_start;
  for (int y = a.y0; y < y1; y++, ypos += dy) {
    const int sy = ypos >> 16;
    Pixel* d = static_cast<Pixel*>(dst_rows[y]) + x0;
    uint8_t* q = Pri ? pri_rows[y] + x0 : nullptr;
    int xpos = x_start;
    for (int x = x0; x < x1; x++, xpos += dx, d++) {
      const int sx = xpos >> 16;
      // A swapped set stores drawn column n as stored row n.
      const unsigned p =
          Swapped ? stored_pen<Packed>(src + sx * modulo, sy) : stored_pen<Packed>(src + sy * modulo, sx);
      zoom_pixel<Pixel, Mode, Pri>(d, q, p, c);
      if constexpr (Pri) q++;
    }
  }
  if constexpr (wide_family<Pixel> && (Pri || Mode == 7 || Mode == 8)) zolt_video::report_shadow_miss(c.shadow_miss);
}

using ZoomBlock = void (*)(const ZoomArgs&);

template <typename Pixel, int Mode, bool Pri>
constexpr ZoomBlock zoom_member_pri(bool packed, bool swapped) {
  if (packed) return swapped ? &zoom_block<Pixel, Mode, Pri, true, true> : &zoom_block<Pixel, Mode, Pri, true, false>;
  return swapped ? &zoom_block<Pixel, Mode, Pri, false, true> : &zoom_block<Pixel, Mode, Pri, false, false>;
}

template <typename Pixel, int Mode>
constexpr ZoomBlock zoom_member(bool pri, bool packed, bool swapped) {
  return pri ? zoom_member_pri<Pixel, Mode, true>(packed, swapped)
             : zoom_member_pri<Pixel, Mode, false>(packed, swapped);
}

bool zoom_mode_drawn(int mode) {
  switch (mode) {
    case 2: case 3: case 4: case 6: case 7: case 8: case 10: case 11: case 12: return true;
    default: return false;
  }
}

// The member of a depth for a mode that zoom_mode_drawn accepts; none for
// the alpha modes at depth 8, which its core does not draw either.
template <typename Pixel>
ZoomBlock zoom_block_for(int mode, bool pri, bool packed, bool swapped) {
  switch (mode) {
    case 2: return zoom_member<Pixel, 2>(pri, packed, swapped);
    case 3: return zoom_member<Pixel, 3>(pri, packed, swapped);
    case 4: return zoom_member<Pixel, 4>(pri, packed, swapped);
    case 6: return zoom_member<Pixel, 6>(pri, packed, swapped);
    case 7: return zoom_member<Pixel, 7>(pri, packed, swapped);
    case 8: return zoom_member<Pixel, 8>(pri, packed, swapped);
    case 10: return zoom_member<Pixel, 10>(pri, packed, swapped);
    default: break;
  }
  if constexpr (sizeof(Pixel) != 1) {
    if (mode == 11) return zoom_member<Pixel, 11>(pri, packed, swapped);
    if (mode == 12) return zoom_member<Pixel, 12>(pri, packed, swapped);
  }
  return nullptr;
}

ZoomBlock zoom_block_for_depth(int depth, int mode, bool pri, bool packed, bool swapped) {
  switch (depth) {
    case 8: return zoom_block_for<uint8_t>(mode, pri, packed, swapped);
    case 15:
    case 16: return zoom_block_for<uint16_t>(mode, pri, packed, swapped);
    default: return zoom_block_for<uint32_t>(mode, pri, packed, swapped);
  }
}

void common_drawgfxzoom(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx,
                        int sy, const ClipRect* clip, int pen_mode, uint32_t trans, int scalex, int scaley,
                        Bitmap* pri_bitmap, uint32_t pri_mask) {
  if (!gfx) {
    ui_show_message("drawgfx() gfx == 0");
    return;
  }
  if (!gfx->colortable && !pen_mode_is_raw(pen_mode)) {
    ui_show_message("drawgfx() gfx->colortable == 0");
    return;
  }
  if (!zoom_mode_drawn(pen_mode)) {
    ui_show_message("drawgfxzoom unsupported trans %02x", pen_mode);
    return;
  }
  if (gfx->total <= 0) return;
  code %= static_cast<uint32_t>(gfx->total);
  if (!pen_mode_is_raw(pen_mode)) {
    if (gfx->total_colors <= 0) return;
    color %= static_cast<uint32_t>(gfx->total_colors);
  }
  uint32_t alpha_pen = 0;
  if (!alpha_enabled && (pen_mode == PEN_MODE_ALPHA_ONE_PEN || pen_mode == PEN_MODE_ALPHA)) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN;
    trans &= 0xff;
  } else if (pen_mode == PEN_MODE_ALPHA_ONE_PEN) {
    alpha_pen = (trans >> 8) & 0xff;
    trans &= 0xff;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_COLOR) {
    trans = Machine->pens[trans];
  }

  // Orientation: swap first (the scales too), then the flips against the
  // scaled element size.
  ClipRect c = clip ? *clip : ClipRect{0, dest->width - 1, 0, dest->height - 1};
  const int orientation = Machine->orientation;
  if (orientation & ORIENTATION_SWAP_XY) {
    std::swap(sx, sy);
    std::swap(flipx, flipy);
    std::swap(c.min_x, c.min_y);
    std::swap(c.max_x, c.max_y);
    std::swap(scalex, scaley);
  }
  // The drawn size; a flip mirrors the element by it, so that it covers the
  // mirror image of the pixels it covers unflipped.
  const int w = static_cast<int>((static_cast<long long>(scalex) * gfx->width + 0x8000) >> 16);
  const int h = static_cast<int>((static_cast<long long>(scaley) * gfx->height + 0x8000) >> 16);
  if (orientation & ORIENTATION_FLIP_X) {
    sx = dest->width - w - sx;
    mirror_range(c.min_x, c.max_x, dest->width);
    flipx = !flipx;
  }
  if (orientation & ORIENTATION_FLIP_Y) {
    sy = dest->height - h - sy;
    mirror_range(c.min_y, c.max_y, dest->height);
    flipy = !flipy;
  }
  c.min_x = std::max(c.min_x, 0);
  c.min_y = std::max(c.min_y, 0);
  c.max_x = std::min(c.max_x, dest->width - 1);
  c.max_y = std::min(c.max_y, dest->height - 1);
  if (pri_bitmap) {  // never touch priority bytes outside the priority bitmap
    c.max_x = std::min(c.max_x, pri_bitmap->width - 1);
    c.max_y = std::min(c.max_y, pri_bitmap->height - 1);
  }

  if (w <= 0 || h <= 0) return;

  if (dest->depth != 8 && dest->depth != 15 && dest->depth != 16 && dest->depth != 32) {
    log_printf("drawgfxzoom: destination depth %d not supported\n", dest->depth);
    return;
  }

  ZoomArgs a{};
  const int dx = (gfx->width << 16) / w, dy = (gfx->height << 16) / h;
  a.dx = flipx ? -dx : dx;
  a.dy = flipy ? -dy : dy;
  a.x_start = flipx ? (w - 1) * dx : 0;
  a.y_start = flipy ? (h - 1) * dy : 0;
  const long long ex = std::min<long long>(static_cast<long long>(sx) + w, c.max_x + 1);
  const long long ey = std::min<long long>(static_cast<long long>(sy) + h, c.max_y + 1);
  const long long x0 = std::max<long long>(sx, c.min_x), y0 = std::max<long long>(sy, c.min_y);
  if (ex <= x0 || ey <= y0) return;
  // Pixels left of or above the clip advance the walk (fewer than w or h).
  a.x_start += static_cast<int>(x0 - sx) * a.dx;
  a.y_start += static_cast<int>(y0 - sy) * a.dy;
  a.x0 = static_cast<int>(x0), a.x1 = static_cast<int>(ex);
  a.y0 = static_cast<int>(y0), a.y1 = static_cast<int>(ey);

  const MachineDefinition* md = Machine->machine;
  if (md && (md->video_attributes & VIDEO_SUPPORTS_DIRTY)) osd_mark_dirty_area(a.x0, a.y0, a.x1 - 1, a.y1 - 1);

  a.src = gfx->gfxdata + static_cast<size_t>(code) * gfx->char_modulo;
  a.src_modulo = gfx->line_modulo;
  a.dst_rows = dest->line;
  a.pri_rows = pri_bitmap ? reinterpret_cast<uint8_t* const*>(pri_bitmap->line) : nullptr;
  if (pen_mode_is_raw(pen_mode))
    a.color = color;
  else
    a.pal = gfx->colortable + static_cast<size_t>(color) * gfx->granularity;
  a.trans = trans;
  a.alpha_pen = alpha_pen;
  a.alpha_pen_listed = alpha_pen < static_cast<uint32_t>(std::max(gfx->granularity, 0));
  a.pri_mask = pri_mask;
  const ZoomBlock block = zoom_block_for_depth(dest->depth, pen_mode, pri_bitmap != nullptr, gfx->flags & GFX_PACKED,
                                               gfx->flags & GFX_SWAPXY);
  if (block) block(a);
}

}  // namespace

void drawgfxzoom(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                 const ClipRect* clip, int pen_mode, uint32_t transparent_value, int scalex, int scaley) {
  if (scalex == 0x10000 && scaley == 0x10000) {
    drawgfx(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value);
    return;
  }
  common_drawgfxzoom(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, scalex, scaley,
                     nullptr, 0);
}

void pdrawgfxzoom(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx,
                  int sy, const ClipRect* clip, int pen_mode, uint32_t transparent_value, int scalex, int scaley,
                  uint32_t priority_mask) {
  if (scalex == 0x10000 && scaley == 0x10000) {
    pdrawgfx(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, priority_mask);
    return;
  }
  common_drawgfxzoom(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, scalex, scaley,
                     priority_layer, priority_mask | 0x80000000u);
}
