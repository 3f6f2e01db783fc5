// Headless display: opens nothing, shows nothing, never skips a frame unless
// told to, and counts what it was asked to do.
#include "msdos/display_standin.h"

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
  display_standin.last_bitmap = game_bitmap;
  display_standin.last_leds = leds_status;
}
