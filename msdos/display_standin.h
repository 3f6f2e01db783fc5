// Headless stand-in for the platform's display until the display layer
// exists: nothing is shown, every call is recorded so that tests can see
// what the core asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "common.h"

struct DisplayStandinLog {
  int opens;          // successful osd_open_display calls
  int closes;         // osd_close_display calls
  int open_width, open_height, open_depth, open_fps, open_attributes, open_orientation;
  int open_now;       // 1 between a successful open and the close
  ClipRect area;      // last osd_set_display_area
  int area_calls;
  int dirty_calls;    // osd_mark_dirty_area calls
  ClipRect dirty;     // last dirty rectangle (min_x = x1, max_x = x2, ...)
  int frames;         // osd_update_frame calls
  Bitmap* last_bitmap;
  int last_leds;
  int palette_setups;            // osd_setup_palette calls
  int palette_count;             // count of the last one
  int pen_changes;               // osd_modify_pen calls on a palettised display
  int direct_pen_errors;         // osd_modify_pen calls on a direct-colour display
  std::vector<uint8_t> pen_rgb;  // 3 bytes a pen: what each pen shows now
};

extern DisplayStandinLog display_standin;

// Clears the log and the hooks below.
void display_standin_reset();
// Makes the next osd_open_display calls fail (non-zero) or succeed.
void display_standin_fail_open(bool fail);
// Makes osd_frame_is_skipped answer skip (non-zero) for every frame.
void display_standin_skip_frames(bool skip);
