// The public drawing calls: argument checks, pen-mode fallbacks and the
// machine's orientation, then the core for the destination's depth.
#include "video/drawgfx.h"

#include <utility>

#include "cpuexec.h"
#include "driver.h"
#include "log.h"
#include "ui/ui.h"
#include "video/gfx.h"

uint8_t alpha_tables[257][256];
uint8_t* alpha_source_row = alpha_tables[256];
uint8_t* alpha_dest_row = alpha_tables[0];
int alpha_enabled = 0;
uint8_t pen_draw_mode_table[256];
uint16_t* palette_shadow_lookup = nullptr;
Bitmap* priority_layer = nullptr;
int priority_write_value = 31;

void alpha_tables_init() {
  for (int a = 0; a <= 256; a++)
    for (int v = 0; v < 256; v++) alpha_tables[a][v] = static_cast<uint8_t>((v * a) >> 8);
  alpha_source_row = alpha_tables[256];
  alpha_dest_row = alpha_tables[0];
}

namespace {

// Places a width x height block at (sx, sy) on dest in the machine's
// orientation: the axes swap, then a mirrored axis moves the position and the
// clip; flip_with_mirror also turns the block's own flips with a mirror.
void orient(const Bitmap* dest, int width, int height, int& sx, int& sy, int& flipx, int& flipy, ClipRect& c,
            bool flip_with_mirror) {
  const int orientation = Machine->orientation;
  if (orientation & ORIENTATION_SWAP_XY) {
    std::swap(sx, sy);
    std::swap(flipx, flipy);
    std::swap(c.min_x, c.min_y);
    std::swap(c.max_x, c.max_y);
  }
  if (orientation & ORIENTATION_FLIP_X) {
    sx = dest->width - width - sx;
    mirror_range(c.min_x, c.max_x, dest->width);
    if (flip_with_mirror) flipx = !flipx;
  }
  if (orientation & ORIENTATION_FLIP_Y) {
    sy = dest->height - height - sy;
    mirror_range(c.min_y, c.max_y, dest->height);
    if (flip_with_mirror) flipy = !flipy;
  }
}

void unsupported_depth(const char* call, const Bitmap* dest) {
  log_printf("%s: destination depth %d not supported\n", call, dest->depth);
}

void common_drawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx,
                    int sy, const ClipRect* clip, int pen_mode, uint32_t trans, Bitmap* pri_bitmap,
                    uint32_t pri_mask) {
  if (!gfx) {
    ui_show_message("drawgfx() gfx == 0");
    return;
  }
  if (!gfx->colortable && !pen_mode_is_raw(pen_mode)) {
    ui_show_message("drawgfx() gfx->colortable == 0");
    return;
  }
  if (gfx->total <= 0) return;
  if (code >= static_cast<uint32_t>(gfx->total)) code %= static_cast<uint32_t>(gfx->total);
  if (!pen_mode_is_raw(pen_mode)) {
    if (gfx->total_colors <= 0) return;
    if (color >= static_cast<uint32_t>(gfx->total_colors)) color %= static_cast<uint32_t>(gfx->total_colors);
  }
  if (!alpha_enabled) {
    if (pen_mode == PEN_MODE_ALPHA_ONE_PEN) {
      if (cpu_frame_number() & 1) {
        pen_mode = PEN_MODE_TRANSPARENT_MASK;
        trans = (1u << (trans & 31)) | (1u << ((trans >> 8) & 31));
      } else {
        pen_mode = PEN_MODE_TRANSPARENT_PEN;
        trans &= 0xff;
      }
    } else if (pen_mode == PEN_MODE_ALPHA) {
      pen_mode = PEN_MODE_TRANSPARENT_PEN;
      trans &= 0xff;
    }
  }
  if ((pen_mode == PEN_MODE_TRANSPARENT_PEN || pen_mode == PEN_MODE_TRANSPARENT_MASK) && gfx->pen_usage) {
    const uint32_t used = gfx->pen_usage[code];
    const uint32_t transparent =
        pen_mode == PEN_MODE_TRANSPARENT_MASK ? trans : (trans < 32 ? 1u << trans : 0u);
    if ((used & ~transparent) == 0) return;         // every pen used is transparent
    if ((used & transparent) == 0) pen_mode = PEN_MODE_OPAQUE;  // none is
  }
  ClipRect c{};
  if (clip) c = *clip;
  orient(dest, gfx->width, gfx->height, sx, sy, flipx, flipy, c, true);
  const ClipRect* cp = clip ? &c : nullptr;
  switch (dest->depth) {
    case 15:
    case 16:
      drawgfx_d16(dest, gfx, code, color, flipx, flipy, sx, sy, cp, pen_mode, trans, pri_bitmap, pri_mask);
      break;
    default:
      unsupported_depth("drawgfx", dest);
      break;
  }
}

}  // namespace

void drawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
             const ClipRect* clip, int pen_mode, uint32_t transparent_value) {
  common_drawgfx(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, nullptr, 0);
}

void pdrawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
              const ClipRect* clip, int pen_mode, uint32_t transparent_value, uint32_t priority_mask) {
  common_drawgfx(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, priority_layer,
                 priority_mask | 0x80000000u);
}

void copybitmap(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                int pen_mode, uint32_t transparent_value) {
  if (pen_mode == PEN_MODE_OPAQUE) {
    pen_mode = PEN_MODE_OPAQUE_RAW;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_PEN) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN_RAW;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_COLOR) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN_RAW;
    transparent_value = Machine->pens[transparent_value];
  }
  copybitmap_transformed(dest, source, flipx, flipy, sx, sy, clip, pen_mode, transparent_value);
}

void copybitmap_transformed(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                            int pen_mode, uint32_t transparent_value) {
  ClipRect c{};
  if (clip) c = *clip;
  orient(dest, source->width, source->height, sx, sy, flipx, flipy, c, false);
  const ClipRect* cp = clip ? &c : nullptr;
  switch (dest->depth) {
    case 15:
    case 16:
      copybitmap_d16(dest, source, flipx, flipy, sx, sy, cp, pen_mode, transparent_value);
      break;
    default:
      unsupported_depth("copybitmap", dest);
      break;
  }
}

void copyrozbitmap(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
                   int incyy, int wraparound, const ClipRect* clip, int pen_mode, uint32_t transparent_pen,
                   uint32_t priority) {
  if (pen_mode == PEN_MODE_OPAQUE) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN;
    transparent_pen = 0xffffffffu;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_COLOR) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN;
    transparent_pen = Machine->pens[transparent_pen];
  }
  if (pen_mode != PEN_MODE_TRANSPARENT_PEN) {
    ui_show_message("copyrozbitmap unsupported trans %02x", pen_mode);
    return;
  }
  switch (dest->depth) {
    case 15:
    case 16:
      copyrozbitmap_d16(dest, source, startx, starty, incxx, incxy, incyx, incyy, wraparound, clip, pen_mode,
                        transparent_pen, priority);
      break;
    default:
      unsupported_depth("copyrozbitmap", dest);
      break;
  }
}
