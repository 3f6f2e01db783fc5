// Stand-in for the per-frame display update until it exists: each frame
// brings the changed pens to the screen and presents it (nothing is
// blitted yet), never skips a frame unless told to, and counts the frames.
// Tests choose the presenter's sink (pcmodel::presenter_setup) before a
// game run opens the display: a memory sink or none headless, the window
// under X.
#pragma once

#include <cstdint>

#include "common.h"

struct DisplayStandinLog {
  int frames;         // osd_update_frame calls
  Bitmap* last_bitmap;
  int last_leds;
};

extern DisplayStandinLog display_standin;

// Clears the log and the hook below.
void display_standin_reset();
// Makes osd_frame_is_skipped answer skip (non-zero) for every frame.
void display_standin_skip_frames(bool skip);
