// For tests that open the display layer: the PC models reset, no presenter
// sink (nothing reaches a window), the options given back and the display
// closed when the rig goes.
#pragma once

#include "msdos/config.h"
#include "msdos/video.h"
#include "osdepend.h"
#include "platform/presenter.h"
#include "platform/vesa.h"

namespace zolt_test {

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
