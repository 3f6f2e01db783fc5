// For tests that open the display layer: the PC models reset, no presenter
// sink (nothing reaches a window), the options given back and the display
// closed when the rig goes.
#pragma once

#include "msdos/audio.h"
#include "msdos/config.h"
#include "msdos/video.h"
#include "msdos/video_update.h"
#include "osdepend.h"
#include "platform/presenter.h"
#include "platform/vesa.h"

namespace zolt_test {

// The set-up of a test that runs a game through the real display layer:
// the PC models reset, the presenter on no sink (a test that wants to see
// the picture chooses the memory sink or the window after it), the frame
// update fresh and the throttle on as at the program's start (a run on the
// fake clock waits only on it).
inline void display_run_reset() {
  frame_update_reset();
  throttle = 1;
  pcmodel::presenter_setup(pcmodel::Sink::none);
  pcmodel::reset_display_models();
}

class DisplayRig {
 public:
  DisplayRig() : saved_(dos_settings) {
    pcmodel::reset_display_models();
    pcmodel::presenter_setup(pcmodel::Sink::none);
    video_reset();
  }
  ~DisplayRig() {
    osd_close_display();
    video_reset();
    pcmodel::reset_display_models();
    dos_settings = saved_;
  }
  DisplayRig(const DisplayRig&) = delete;
  DisplayRig& operator=(const DisplayRig&) = delete;

  // Pens changed since the last call (or since the display's set-up), each
  // counted once; brings them to the screen.
  static int changed_pens() {
    int n = 0;
    for (int d : video.pen_dirty) n += d != 0;
    video_pens_to_screen();
    return n;
  }

 private:
  DosSettings saved_;
};

}  // namespace zolt_test
