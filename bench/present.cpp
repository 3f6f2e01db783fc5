// The window's present of a 640x480 16-bit VESA framebuffer, as the binary
// does it after each blit (needs an X display; scripts/bench gives it one
// under xvfb-run when there is none), frames per second (best of five
// runs of 0.4 s):
//   present-640x480-16: unthrottled, the window drawn at most once a
//     refresh of the display and the presents between skipped;
//   present-640x480-16-drawn: every present drawn (a throttled run).
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/allegro_start.h"
#include "platform/presenter.h"
#include "platform/vesa.h"

namespace {

double best_rate() {
  double best = 0;
  for (int run = 0; run < 5; run++) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto end = t0 + std::chrono::milliseconds(400);
    long frames = 0;
    auto now = t0;
    for (; now < end; now = std::chrono::steady_clock::now())
      for (int i = 0; i < 16; i++, frames++) pcmodel::present();
    const double seconds = std::chrono::duration<double>(now - t0).count();
    if (frames / seconds > best) best = frames / seconds;
  }
  return best;
}

}  // namespace

int main() {
  if (!pcmodel::presenter_setup(pcmodel::Sink::window)) {
    std::printf("present-640x480-16: no X display\n");
    return 1;
  }
  dos::set_color_depth(16);
  if (dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 0) != 0) {
    std::printf("present-640x480-16: mode not set (%s)\n", dos::allegro_error);
    return 1;
  }
  dos::Screen* s = dos::screen;
  uint32_t x = 0x2545f491;
  for (int y = 0; y < s->h; y++) {
    uint16_t* line = reinterpret_cast<uint16_t*>(s->write_bank(s, y));
    for (int i = 0; i < s->w; i++) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      line[i] = uint16_t(x);
    }
  }
  pcmodel::presenter_set_unthrottled(true);
  const double unthrottled = best_rate();
  pcmodel::presenter_set_unthrottled(false);
  const double drawn = best_rate();
  std::printf("present-640x480-16: %.0f frames/s\n", unthrottled);
  std::printf("present-640x480-16-drawn: %.0f frames/s\n", drawn);
  dos::set_gfx_mode(dos::GFX_DRIVER_TEXT, 0, 0, 0, 0);
  platform_allegro_stop();
  return 0;
}
