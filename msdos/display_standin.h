// Stand-in for the per-frame display update until it exists: each frame
// brings the changed pens to the screen and presents it (nothing is
// blitted yet), never skips a frame unless told to, and counts the frames.
// display_standin_reset is the tests' set-up call: the PC display models
// reset and no presenter sink, so that a display opened by a test shows
// nowhere; a test that wants to see it chooses the memory sink or the
// window (pcmodel::presenter_setup) after it.
#pragma once

#include <cstdint>

#include "common.h"

struct DisplayStandinLog {
  int frames;         // osd_update_frame calls
  Bitmap* last_bitmap;
  int last_leds;
};

extern DisplayStandinLog display_standin;

// Clears the log and the hook below; resets the display models and puts the
// presenter on no sink.
void display_standin_reset();
// Makes osd_frame_is_skipped answer skip (non-zero) for every frame.
void display_standin_skip_frames(bool skip);
