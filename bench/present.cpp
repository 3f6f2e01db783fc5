// The presenter's conversion of a 640x480 16-bit VESA framebuffer into the
// window's 32-bit picture, frames per second (best of five runs).
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/image.h"
#include "platform/presenter.h"
#include "platform/vesa.h"

int main() {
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
  pcmodel::Image image;
  uint64_t check = 0;
  double best = 0;
  for (int run = 0; run < 5; run++) {
    const int frames = 400;
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) {
      pcmodel::capture_surface(image);
      check += image.pixels[size_t(f) % image.pixels.size()];
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (frames / seconds > best) best = frames / seconds;
  }
  std::printf("present-640x480-16: %.0f frames/s\n", best);
  return check == 1 ? 2 : 0;  // keeps the work from being optimised away
}
