// Headless display: opens nothing, shows nothing, never skips a frame unless
// told to, and counts what it was asked to do.
#include "msdos/display_standin.h"

#include <algorithm>

#include "log.h"
#include "msdos/audio.h"
#include "osdepend.h"

DisplayStandinLog display_standin;

namespace {
bool fail_open = false;
bool skip_frames = false;
}  // namespace

void display_standin_reset() {
  display_standin = DisplayStandinLog{};
  fail_open = false;
  skip_frames = false;
}

void display_standin_fail_open(bool fail) { fail_open = fail; }
void display_standin_skip_frames(bool skip) { skip_frames = skip; }

int osd_open_display(int width, int height, int depth, int fps, int attributes, int orientation) {
  if (fail_open) return 1;
  DisplayStandinLog& d = display_standin;
  d.opens++;
  d.open_width = width;
  d.open_height = height;
  d.open_depth = depth;
  d.open_fps = fps;
  d.open_attributes = attributes;
  d.open_orientation = orientation;
  d.open_now = 1;
  return 0;
}

void osd_close_display() {
  display_standin.closes++;
  display_standin.open_now = 0;
}

void osd_set_display_area(int min_x, int max_x, int min_y, int max_y) {
  display_standin.area = {min_x, max_x, min_y, max_y};
  display_standin.area_calls++;
}

void osd_mark_dirty_area(int x1, int y1, int x2, int y2) {
  display_standin.dirty_calls++;
  display_standin.dirty = {x1, x2, y1, y2};
}

int osd_frame_is_skipped() { return skip_frames ? 1 : 0; }

void osd_update_frame(Bitmap* game_bitmap, Bitmap*, int leds_status) {
  display_standin.frames++;
  audio_frame_update();
  display_standin.last_bitmap = game_bitmap;
  display_standin.last_leds = leds_status;
}

namespace {
bool direct_display() { return display_standin.open_attributes & 0x0200; }  // VIDEO_RGB_DIRECT
}  // namespace

int osd_setup_palette(int count, const uint8_t* rgb, uint32_t* component_masks, const uint8_t*, uint32_t* debug_pens) {
  DisplayStandinLog& d = display_standin;
  d.palette_setups++;
  d.palette_count = count;
  if (direct_display()) {
    const bool depth15 = d.open_depth == 15;
    if (component_masks) {
      component_masks[0] = depth15 ? 0x7c00 : 0xff0000;
      component_masks[1] = depth15 ? 0x03e0 : 0x00ff00;
      component_masks[2] = depth15 ? 0x001f : 0x0000ff;
    }
    d.pen_rgb.clear();
    return 0;
  }
  // The game's pens, then black and white for the user interface.
  const size_t pens = count > 0 ? static_cast<size_t>(count) + 2 : 2;
  d.pen_rgb.assign(pens * 3, 0);
  if (rgb && count > 0) std::copy(rgb, rgb + static_cast<size_t>(count) * 3, d.pen_rgb.begin());
  std::fill(d.pen_rgb.end() - 3, d.pen_rgb.end(), uint8_t{255});
  if (debug_pens)
    for (int i = 0; i < 16; i++) debug_pens[i] = static_cast<uint32_t>(i);
  return 0;
}

void osd_modify_pen(int pen, uint8_t r, uint8_t g, uint8_t b) {
  DisplayStandinLog& d = display_standin;
  if (direct_display()) {
    log_printf("error: osd_modify_pen() called with rgb direct mode\n");
    d.direct_pen_errors++;
    return;
  }
  d.pen_changes++;
  const size_t at = static_cast<size_t>(pen) * 3;
  if (pen < 0 || at + 3 > d.pen_rgb.size()) return;
  d.pen_rgb[at] = r;
  d.pen_rgb[at + 1] = g;
  d.pen_rgb[at + 2] = b;
}
