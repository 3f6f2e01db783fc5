// The per-frame display update's stand-in: pens to the screen, the
// presenter, and a count of what it was asked to do.
#include "msdos/display_standin.h"

#include "msdos/audio.h"
#include "msdos/osd_input.h"
#include "msdos/video.h"
#include "osdepend.h"
#include "platform/presenter.h"
#include "platform/vesa.h"

DisplayStandinLog display_standin;

namespace {
bool skip_frames = false;
}  // namespace

void display_standin_reset() {
  display_standin = DisplayStandinLog{};
  skip_frames = false;
  pcmodel::presenter_setup(pcmodel::Sink::none);
  pcmodel::reset_display_models();
}

void display_standin_skip_frames(bool skip) { skip_frames = skip; }

int osd_frame_is_skipped() { return skip_frames ? 1 : 0; }

void osd_update_frame(Bitmap* game_bitmap, Bitmap*, int leds_status) {
  display_standin.frames++;
  display_standin.last_bitmap = game_bitmap;
  display_standin.last_leds = leds_status;
  audio_frame_update();
  video_pens_to_screen();
  pcmodel::present();
  input_frame_poll();
}
