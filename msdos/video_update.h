// The per-frame display update: keyboard LEDs, the pace of the emulation
// (throttle, vsync), the sound frame, which frames are drawn (frameskip,
// fixed or automatic), the speed text, the pens and the blit, panning and
// the frameskip and throttle keys. osd_update_frame and
// osd_frame_is_skipped (osdepend.h) are its entries.
#pragma once

#include <cstdint>

#include "common.h"

// frameskip_skip_table[level][counter]: 1 = the frame is not drawn (level L
// skips L frames of 12). frameskip_wait_table: the frame periods each drawn
// frame stands for (every row sums to 12).
extern const uint8_t frameskip_skip_table[12][12];
extern const uint8_t frameskip_wait_table[12][12];

// The throttle flag is the sound output's (msdos/audio.h): with it on,
// the sound ring or the tick target paces the emulation.

struct FrameUpdateState {
  int frameskip_counter;  // 0..11
  int frameskip_adjust;
  // Ticks of the time base.
  uint64_t prev_measure, this_frame_base, last_audio_tick, last_vsync_tick;
  int speed;  // percent
  int vups, vfcount;  // vups: the vector generators' list starts of the last period
  int showfps, showfpstemp;
  int last_leds;  // the LED bits of the last call, -1 before the first

  // A test-facing view: the calls, the last game bitmap handed over, the
  // blits made and the last speed text.
  int updates;
  Bitmap* last_bitmap;
  int blits;
  char speed_text[64];
  char vector_text[48];
};

extern FrameUpdateState frame_state;

// The state before the first frame (the throttle is left alone).
void frame_update_reset();
