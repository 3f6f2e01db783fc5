// The display's pens, gamma, brightness and pause dimming, the dirty grid,
// the displayed part of the game bitmap and the blitter choice.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "driver.h"
#include "log.h"
#include "msdos/blit.h"
#include "msdos/config.h"
#include "msdos/svga15khz.h"
#include "msdos/video.h"
#include "osdepend.h"
#include "platform/cpu.h"
#include "platform/vesa.h"
#include "ui/ui.h"
#include "video/gfx.h"

namespace {

// Games whose screen is shared out like a vertical one's when stretched.
constexpr int VIDEO_STRETCH_AS_VERTICAL = 0x0080;

// The UI font's colour table: {background, foreground} of normal and of
// inverted text.
void set_font_colors(uint32_t black, uint32_t white) {
  GfxSet* font = Machine ? Machine->ui_font : nullptr;
  if (!font || !font->colortable || font->total_colors * font->granularity < 4) return;
  font->colortable[0] = black;
  font->colortable[1] = white;
  font->colortable[2] = white;
  font->colortable[3] = black;
}

bool allocate_pens(int count, size_t lookup_entries) {
  try {
    video.pen_dirty.assign(size_t(count), 1);
    video.dirty_pen_list.clear();
    video.dirty_pen_list.reserve(size_t(count));
    video.current_palette.assign(size_t(count) * 3, 0);
    video.palette_16bit_lookup.assign(std::max(size_t(count), lookup_entries), 0);
  } catch (const std::bad_alloc&) {
    video_free_pens();
    return false;
  }
  video.pen_count = count;
  video.all_pens_dirty = 1;
  video.dirty_colors = 1;
  return true;
}

// A gun of 8 bits packed into the bits of its mask.
uint32_t pack_by_mask(int c, uint32_t mask) {
  if (!mask) return 0;
  const int shift = __builtin_ctz(mask);
  const int bits = __builtin_popcount(mask);
  uint32_t v = bits >= 8 ? uint32_t(c) << (bits - 8) : uint32_t(c) >> (8 - bits);
  return (v << shift) & mask;
}

int gamma_scaled(int c) {
  return int(255.0 * std::pow(c / 255.0, 1.0 / dos_settings.gamma) * video.brightness / 100.0);
}

void rebuild_bright_lookup(int scale) {
  for (int i = 0; i < 256; i++) {
    video.bright_lookup[i] = int(scale * std::pow(i / 255.0, 1.0 / dos_settings.gamma) * video.brightness *
                                     video.dimming / 100.0 +
                                 0.5);
  }
  video.dirty_bright = 0;
}

void resize_dirty_grid() {
  const size_t rows = size_t(std::max(video.gfx_display_lines, 1) + 15) / 16;
  const size_t size = std::max(DIRTY_GRID_MIN_SIZE, rows * DIRTY_GRID_COLUMNS);
  if (video.dirty_grid.size() < size) video.dirty_grid.resize(size, 1);
}

}  // namespace

void blitscreen_undefined(Bitmap*) {
  log_printf("msdos/video: undefined update_screen() function for %d x %d!\n", video.xmultiply, video.ymultiply);
}

void video_free_pens() {
  video.pen_dirty = {};
  video.dirty_pen_list = {};
  video.all_pens_dirty = 0;
  video.current_palette = {};
  video.palette_16bit_lookup = {};
  video.pen_count = 0;
  video.ui_white_pen = -1;
}

void video_mark_all_pens() {
  std::fill(video.pen_dirty.begin(), video.pen_dirty.end(), 1);
  video.all_pens_dirty = 1;
  video.dirty_colors = 1;
}

void video_mark_whole_grid() { std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), uint8_t{1}); }

int osd_setup_palette(int count, const uint8_t* rgb, uint32_t* component_masks, const uint8_t* debug_palette,
                      uint32_t* debug_pens) {
  if (debug_palette) std::memcpy(video.debug_colors, debug_palette, sizeof video.debug_colors);
  if (video.attributes & VIDEO_RGB_DIRECT) return video_setup_direct_palette(component_masks, debug_pens);
  if (count < 0) count = 0;
  video.direct_mode = 0;
  const int pens = video.depth == 8 ? 256 : count + 2;
  if (!allocate_pens(pens, video.depth == 16 ? 0x10000 : 0)) return 1;
  video.ui_white_pen = -1;
  if (count <= 0xFFFE && count + 2 <= pens) {
    uint8_t* white = &video.current_palette[size_t(count + 1) * 3];
    white[0] = white[1] = white[2] = 255;
    video.ui_white_pen = count + 1;
    set_font_colors(uint32_t(count), uint32_t(count + 1));
  } else {
    set_font_colors(0, 0xFFFF);
  }
  if (rgb) std::memcpy(video.current_palette.data(), rgb, size_t(std::min(count, pens)) * 3);
  if (debug_pens)
    for (int i = 0; i < 16; i++) debug_pens[i] = uint32_t(i);
  video_choose_blitters();
  return 0;
}

int video_setup_direct_palette(uint32_t* component_masks, uint32_t* debug_pens) {
  video.direct_mode = 1;
  video.ui_white_pen = -1;
  uint32_t masks[3];
  if (video.depth == 16) {
    if (!allocate_pens(32768, 0x10000)) return 1;
    for (int i = 0; i < 32768; i++) {
      uint8_t* c = &video.current_palette[size_t(i) * 3];
      const int r = i >> 10 & 31, g = i >> 5 & 31, b = i & 31;
      c[0] = uint8_t(r << 3 | r >> 2);
      c[1] = uint8_t(g << 3 | g >> 2);
      c[2] = uint8_t(b << 3 | b >> 2);
    }
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
    set_font_colors(0, 0x7FFF);
  } else {
    if (!allocate_pens(2, 0)) return 1;
    static const uint8_t guns[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; i++)
      masks[i] = uint32_t(dos::makecol(gamma_scaled(guns[i][0]), gamma_scaled(guns[i][1]), gamma_scaled(guns[i][2])));
    set_font_colors(uint32_t(dos::makecol(0, 0, 0)), uint32_t(dos::makecol(255, 255, 255)));
  }
  if (component_masks) std::memcpy(component_masks, masks, sizeof masks);
  if (debug_pens) {
    for (int i = 0; i < 16; i++) {
      const uint8_t* c = video.debug_colors[i];
      debug_pens[i] = pack_by_mask(c[0], masks[0]) | pack_by_mask(c[1], masks[1]) | pack_by_mask(c[2], masks[2]);
    }
  }
  video_choose_blitters();
  return 0;
}

void osd_modify_pen(int pen, uint8_t r, uint8_t g, uint8_t b) {
  if (video.direct_mode) {
    log_printf("error: osd_modify_pen() called with rgb direct mode\n");
    return;
  }
  if (pen < 0 || pen >= video.pen_count) return;
  uint8_t* c = &video.current_palette[size_t(pen) * 3];
  if (c[0] == r && c[1] == g && c[2] == b) return;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  if (!video.pen_dirty[size_t(pen)]) {
    video.pen_dirty[size_t(pen)] = 1;
    if (!video.all_pens_dirty) video.dirty_pen_list.push_back(pen);
  }
  video.dirty_colors = 1;
}

namespace {

// Calls f(pen) for every marked pen in increasing order and clears the
// marks.
template <class F>
void for_each_dirty_pen(F&& f) {
  auto take = [&](int i) {
    video.pen_dirty[size_t(i)] = 0;
    f(i);
  };
  if (video.all_pens_dirty) {
    for (int i = 0; i < video.pen_count; i++)
      if (video.pen_dirty[size_t(i)]) take(i);
  } else {
    std::sort(video.dirty_pen_list.begin(), video.dirty_pen_list.end());
    for (int i : video.dirty_pen_list) take(i);
  }
  video.all_pens_dirty = 0;
  video.dirty_pen_list.clear();
}

}  // namespace

void video_pens_to_screen() {
  if (!video.dirty_colors || video.pen_count == 0) return;
  video.dirty_colors = 0;
  if (video.depth == 8) {
    if (video.dirty_bright) rebuild_bright_lookup(63);
    if (video.debugger_focus) {
      for (int i = 0; i < 16; i++) {
        dos::RGB c{uint8_t(video.debug_colors[i][0] / 4), uint8_t(video.debug_colors[i][1] / 4),
                   uint8_t(video.debug_colors[i][2] / 4), 0};
        dos::set_color(i, &c);
      }
      return;
    }
    for_each_dirty_pen([](int i) {
      const uint8_t* p = &video.current_palette[size_t(i) * 3];
      dos::RGB c{};
      if (i == video.ui_white_pen) {
        c = {uint8_t(p[0] / 4), uint8_t(p[1] / 4), uint8_t(p[2] / 4), 0};
      } else {
        c = {uint8_t(video.bright_lookup[p[0]]), uint8_t(video.bright_lookup[p[1]]),
             uint8_t(video.bright_lookup[p[2]]), 0};
      }
      dos::set_color(i, &c);
    });
    return;
  }
  if (video.depth != 16) return;  // 32-bit pens are packed by the palette
  if (video.dirty_bright) rebuild_bright_lookup(255);
  if (dos_settings.dirty > 0) video_mark_whole_grid();
  const int* bright = video.bright_lookup;
  for_each_dirty_pen([bright](int i) {
    const uint8_t* p = &video.current_palette[size_t(i) * 3];
    const int c = i == video.ui_white_pen ? dos::makecol(p[0], p[1], p[2])
                                           : dos::makecol(bright[p[0]], bright[p[1]], bright[p[2]]);
    video.palette_16bit_lookup[size_t(i)] = uint32_t(c) * 0x10001u;
  });
}

uint8_t* osd_dirty_grid(int* cells) {
  *cells = int(video.dirty_grid.size());
  return video.dirty_grid.empty() ? nullptr : video.dirty_grid.data();
}

void osd_mark_dirty_area(int x1, int y1, int x2, int y2) {
  video.dirty_requests.calls++;
  video.dirty_requests.last = ClipRect{x1, x2, y1, y2};
  if (dos_settings.dirty <= 0) return;
  x1 -= dos_settings.skipcolumns;
  x2 -= dos_settings.skipcolumns;
  y1 -= dos_settings.skiplines;
  y2 -= dos_settings.skiplines;
  if (y1 >= video.gfx_display_lines || y2 < 0 || x1 >= video.gfx_display_columns || x2 < 0) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, video.gfx_display_columns - 1);
  y2 = std::min(y2, video.gfx_display_lines - 1);
  const int rows = int(video.dirty_grid.size() / DIRTY_GRID_COLUMNS);
  const int last_row = std::min(y2 >> 4, rows - 1), last_column = std::min(x2 >> 4, DIRTY_GRID_COLUMNS - 1);
  for (int r = y1 >> 4; r <= last_row; r++)
    std::memset(&video.dirty_grid[size_t(r) * DIRTY_GRID_COLUMNS + size_t(x1 >> 4)], 1,
                size_t(std::max(last_column - (x1 >> 4) + 1, 0)));
}

void osd_set_display_area(int min_x, int max_x, int min_y, int max_y) {
  video.game_visible_area = ClipRect{min_x, max_x, min_y, max_y};
  video_apply_visible_area(min_x, max_x, min_y, max_y, false);
}

void video_apply_visible_area(int xmin, int xmax, int ymin, int ymax, bool debugger) {
  log_printf("set visible area %d-%d %d-%d\n", xmin, xmax, ymin, ymax);
  // A VESA mode on an arcade monitor is as wide as its 15.75 kHz driver
  // makes it.
  const int mw = video.use_vesa == 1 && video.arcade_monitor && video.svga15khz_driver
                     ? video.svga15khz_driver->mode_width(video.gfx_width)
                     : video.gfx_width;
  const int w = xmax - xmin + 1, h = ymax - ymin + 1;
  const int attributes = video.attributes;
  const bool swap = video.orientation & ORIENTATION_SWAP_XY;
  const bool tall = attributes & VIDEO_PIXEL_ASPECT_RATIO_1_2, wide = attributes & VIDEO_PIXEL_ASPECT_RATIO_2_1;
  int x = 1, y = 1;
  if (!debugger) {
    x = video.gfx_width > 0 ? mw / video.gfx_width : 1;
    if (video.use_vesa == 1 && !video.vector_game) {
      if (dos_settings.stretch && (swap || (attributes & VIDEO_STRETCH_AS_VERTICAL))) {
        int uw = mw, uh = video.gfx_height;
        if ((tall && !swap) || (wide && swap)) uh /= 2;
        if ((tall && swap) || (wide && !swap)) uw /= 2;
        if ((video.gfx_width == 320 && video.gfx_height == 480) || (video.gfx_width == 400 && video.gfx_height == 600))
          uh /= 2;
        // (The multiplies end at 4 and 3: the loops stop there, also for
        // an empty area.)
        if (uw >= w * (x + 1) && uh >= 2 * h) {
          while (x < 4 && uh >= h * (y + 1) && uw >= w * (x + 1)) {
            x++;
            y++;
          }
        }
        if (tall) {
          if (swap)
            x *= 2;
          else
            y *= 2;
        }
        if (wide) {
          if (swap)
            y *= 2;
          else
            x *= 2;
        }
      } else if (dos_settings.stretch) {
        while (x < 4 && mw >= w * (x + 1)) x++;
        y = std::max(h > 0 ? video.gfx_height / h : 1, 1);
      } else {
        if (tall) {
          if (swap)
            x *= 2;
          else
            y = 2;
        }
        if (wide) {
          if (swap)
            y = 2;
          else
            x *= 2;
        }
      }
    }
    x = std::clamp(x, 1, 4);
    y = std::clamp(y, 1, 3);
  }
  video.xmultiply = x;
  video.ymultiply = y;

  int lines = h, columns = w;
  video.gfx_xoffset = (mw - w * x) / 2;
  if (mw / x < columns) columns = mw / x;
  video.gfx_yoffset = (video.gfx_height - h * y) / 2;
  if (video.gfx_height / y < lines) lines = video.gfx_height / y;
  video.max_skiplines = h + ymin - lines;
  video.max_skipcolumns = w + xmin - columns;

  int& skipcolumns = dos_settings.skipcolumns;
  int& skiplines = dos_settings.skiplines;
  skipcolumns = video.skipcolumns_option + xmin;
  skiplines = video.skiplines_option + ymin;
  video.gfx_xoffset &= ~7;
  if (video.gfx_xoffset < 0) {
    skipcolumns -= video.gfx_xoffset;
    video.gfx_xoffset = 0;
  }
  if (video.gfx_yoffset < 0) {
    skiplines -= video.gfx_yoffset;
    video.gfx_yoffset = 0;
  }
  skiplines = std::min(std::max(skiplines, ymin), video.max_skiplines);
  skipcolumns = std::min(std::max(skipcolumns, xmin), video.max_skipcolumns);
  video.gfx_display_lines = lines;
  video.gfx_display_columns = columns;

  log_printf(
      "gfx_width = %d gfx_height = %d\ngfx_xoffset = %d gfx_yoffset = %d\nxmin %d ymin %d xmax %d ymax %d\n"
      "skiplines %d skipcolumns %d\ngfx_display_lines %d gfx_display_columns %d\nxmultiply %d ymultiply %d\n",
      video.gfx_width, video.gfx_height, video.gfx_xoffset, video.gfx_yoffset, xmin, ymin, xmax, ymax, skiplines,
      skipcolumns, lines, columns, x, y);
  ui_set_area(skipcolumns, skiplines, skipcolumns + columns - 1, skiplines + lines - 1);
  video.gfx_display_columns = (columns + 3) & ~3;
  resize_dirty_grid();
  // The multiplies pick the blitter: once the pens exist, a new area
  // chooses again.
  if (video.pen_count > 0) video_choose_blitters();
}

void video_choose_blitters() {
  if (video.use_vesa == 0) {
    // The VGA register modes copy without multiplies, the game's and the
    // debugger's bitmap alike.
    const bool dirty = dos_settings.dirty > 0;
    BlitFunction blit;
    const char* name;
    if (video.unchained) {
      blit = dirty ? blitscreen_dirty1_unchained_vga : blitscreen_dirty0_unchained_vga;
      name = dirty ? "blitscreen_dirty1_unchained_vga" : "blitscreen_dirty0_unchained_vga";
    } else {
      blit = dirty ? blitscreen_dirty1_vga : blitscreen_dirty0_vga;
      name = dirty ? "blitscreen_dirty1_vga" : "blitscreen_dirty0_vga";
    }
    log_printf("%s\n", name);
    video.blitter_table = nullptr;
    video.blitter_slot = -1;
    video.update_screen = video.debug_update_screen = blit;
    video.use_mmx = 0;
    return;
  }
  const BlitterTable* table = video.depth == 8    ? &blitters_8bpp
                              : video.depth == 32 ? &blitters_32bpp
                                                  : &blitters_16bpp_lookup;
  const int slot = (video.xmultiply - 1) * 12 + (video.ymultiply - 1) * 4 + 2 * (dos_settings.scanlines ? 1 : 0) +
                   (dos_settings.dirty > 0 ? 1 : 0);
  video.blitter_table = table;
  video.blitter_slot = slot;
  video.update_screen = table->slot[slot];
  video.debug_update_screen = table->slot[0];
  const int driver = dos::gfx_driver_id();
  const bool linear = driver == dos::GFX_DRIVER_VB2L || driver == dos::GFX_DRIVER_VBE3;
  if (dos_settings.mmx == -1)
    video.use_mmx = dos::cpu_has_mmx() && linear && video.xmultiply <= 2 && video.ymultiply <= 2;
  else
    video.use_mmx = dos_settings.mmx && dos::cpu_has_mmx();
}

void osd_gamma_set(float gamma) {
  dos_settings.gamma = gamma;
  video.dirty_bright = 1;
  video_mark_all_pens();
}

float osd_gamma_get() { return dos_settings.gamma; }

void osd_brightness_set(int percent) {
  video.brightness = percent;
  video.dirty_bright = 1;
  video_mark_all_pens();
}

int osd_brightness_get() { return video.brightness; }

void osd_set_pause_dimming(int paused) {
  video.dimming = paused ? 0.65f : 1.0f;
  video.dirty_bright = 1;
  video_mark_all_pens();
}

void osd_take_snapshot(Bitmap* bitmap) { save_snapshot(bitmap); }

void osd_set_debugger_focus(int focus) {
  if ((focus != 0) == (video.debugger_focus != 0)) return;
  video.debugger_focus = focus != 0;
  video_mark_all_pens();
  video.visible_area_changed = 1;
}
