// Zoomed elements: each destination pixel takes the nearest source pixel of
// a 16.16 walk through the element, treated by the pen mode as in the cores.
#include <algorithm>
#include <utility>

#include "cpuexec.h"
#include "driver.h"
#include "log.h"
#include "osdepend.h"
#include "ui/ui.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

namespace {

struct ZoomArgs {
  const uint8_t* src;  // element's first stored row
  int src_modulo;      // bytes between stored rows
  uint16_t* const* dst_rows;
  uint8_t* const* pri_rows;
  int x0, x1, y0, y1;  // destination rectangle, end exclusive
  int x_start, dx, y_start, dy;  // 16.16 source positions and steps
  const uint32_t* pal;
  uint32_t color;
  uint32_t trans;
  uint32_t alpha_pen;
  uint32_t pri_mask;
};

uint16_t alpha16(uint32_t s, uint32_t d) {
  const uint8_t* a = alpha_source_row;
  const uint8_t* b = alpha_dest_row;
  const uint32_t src = a[s & 31] | a[(s >> 5) & 31] << 5 | a[(s >> 10) & 31] << 10;
  const uint32_t dst = b[d & 31] | b[(d >> 5) & 31] << 5 | b[(d >> 10) & 31] << 10;
  return static_cast<uint16_t>(src + dst);
}

template <int Mode, bool Pri>
inline void plot(uint16_t* d, uint8_t* q, unsigned p, const ZoomArgs& a) {
  if constexpr (Mode == 2 || Mode == 3 || Mode == 7 || Mode == 8 || Mode == 10 || Mode == 11 || Mode == 12) {
    if (p == a.trans) return;
  }
  if constexpr (Mode == 4) {
    if ((a.trans >> (p & 31)) & 1) return;
  }
  if constexpr (Mode == 6) {
    if (a.pal[p] == a.trans) return;
  }
  if constexpr (Mode == 7 || Mode == 8) {
    const uint8_t action = pen_draw_mode_table[p];
    if (action == DRAWMODE_NONE) return;
    if (action == DRAWMODE_SHADOW) {
      const uint16_t* shadow = palette_shadow_lookup;
      if constexpr (Pri) {
        const unsigned qq = *q;
        if ((a.pri_mask >> (qq & 31)) & 1) return;
        if (shadow) *d = (qq & 0x80) ? shadow[shadow[*d]] : shadow[*d];
        *q = static_cast<uint8_t>((qq & 0x7f) | (shadow_mark_disabled ? 0 : 0x80));
      } else {
        if (shadow) *d = shadow[*d];
      }
      return;
    }
  }
  uint16_t v;
  if constexpr (Mode == 3 || Mode == 8) {
    v = static_cast<uint16_t>(a.color + p);
  } else if constexpr (Mode == 10) {
    v = static_cast<uint16_t>(*d | (a.color + p));
  } else if constexpr (Mode == 12) {
    v = alpha16(a.pal[p], *d);
  } else if constexpr (Mode == 11) {
    v = p == a.alpha_pen ? alpha16(a.pal[p], *d) : static_cast<uint16_t>(a.pal[p]);
  } else {
    v = static_cast<uint16_t>(a.pal[p]);
  }
  if constexpr (Pri) {
    const unsigned qq = *q;
    if (!((a.pri_mask >> (qq & 31)) & 1)) *d = ((qq & 0x80) && palette_shadow_lookup) ? palette_shadow_lookup[v] : v;
    *q = static_cast<uint8_t>((qq & 0x7f) | 31);
  } else {
    *d = v;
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

template <int Mode, bool Pri, bool Packed, bool Swapped>
void zoom_block(const ZoomArgs& a) {
  int ypos = a.y_start;
  for (int y = a.y0; y < a.y1; y++, ypos += a.dy) {
    const int sy = ypos >> 16;
    uint16_t* d = a.dst_rows[y] + a.x0;
    uint8_t* q = Pri ? a.pri_rows[y] + a.x0 : nullptr;
    int xpos = a.x_start;
    for (int x = a.x0; x < a.x1; x++, xpos += a.dx, d++) {
      const int sx = xpos >> 16;
      // A swapped set stores drawn column n as stored row n.
      const unsigned p = Swapped ? stored_pen<Packed>(a.src + static_cast<ptrdiff_t>(sx) * a.src_modulo, sy)
                                 : stored_pen<Packed>(a.src + static_cast<ptrdiff_t>(sy) * a.src_modulo, sx);
      plot<Mode, Pri>(d, q, p, a);
      if constexpr (Pri) q++;
    }
  }
}

using ZoomBlock = void (*)(const ZoomArgs&);

template <int Mode>
constexpr ZoomBlock zoom_member(bool pri, bool packed, bool swapped) {
  if (pri) {
    if (packed) return swapped ? &zoom_block<Mode, true, true, true> : &zoom_block<Mode, true, true, false>;
    return swapped ? &zoom_block<Mode, true, false, true> : &zoom_block<Mode, true, false, false>;
  }
  if (packed) return swapped ? &zoom_block<Mode, false, true, true> : &zoom_block<Mode, false, true, false>;
  return swapped ? &zoom_block<Mode, false, false, true> : &zoom_block<Mode, false, false, false>;
}

ZoomBlock zoom_block_for(int mode, bool pri, bool packed, bool swapped) {
  switch (mode) {
    case 2: return zoom_member<2>(pri, packed, swapped);
    case 3: return zoom_member<3>(pri, packed, swapped);
    case 4: return zoom_member<4>(pri, packed, swapped);
    case 6: return zoom_member<6>(pri, packed, swapped);
    case 7: return zoom_member<7>(pri, packed, swapped);
    case 8: return zoom_member<8>(pri, packed, swapped);
    case 10: return zoom_member<10>(pri, packed, swapped);
    case 11: return zoom_member<11>(pri, packed, swapped);
    case 12: return zoom_member<12>(pri, packed, swapped);
    default: return nullptr;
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
  if (!zoom_block_for(pen_mode, false, false, false)) {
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

  switch (dest->depth) {
    case 15:
    case 16:
      break;
    default:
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
  a.dst_rows = reinterpret_cast<uint16_t* const*>(dest->line);
  a.pri_rows = pri_bitmap ? reinterpret_cast<uint8_t* const*>(pri_bitmap->line) : nullptr;
  if (pen_mode_is_raw(pen_mode))
    a.color = color;
  else
    a.pal = gfx->colortable + static_cast<size_t>(color) * gfx->granularity;
  a.trans = trans;
  a.alpha_pen = alpha_pen;
  a.pri_mask = pri_mask;
  zoom_block_for(pen_mode, pri_bitmap != nullptr, gfx->flags & GFX_PACKED, gfx->flags & GFX_SWAPXY)(a);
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
