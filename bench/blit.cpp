// The Neo-Geo picture's blit: 304x224 of 16-bit pens from a 320x256 bitmap,
// each pixel through the pen lookup table, enlarged 2 x 2 with scan lines
// into a 640x480 16-bit linear VESA framebuffer (slot 18 of the
// 16bpp_lookup table, the copy loops). The figure is its time over the time
// of memcpy writing the same destination bytes (best of seven runs each).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench.h"
#include "common.h"
#include "msdos/config.h"
#include "msdos/video.h"
#include "platform/vesa.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double best_seconds(int repeats, F&& body) {
  double best = 1e9;
  for (int trial = 0; trial < 7; trial++) {
    const auto t0 = Clock::now();
    for (int i = 0; i < repeats; i++) body();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  dos::set_color_depth(16);
  if (dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 0) != 0) {
    std::printf("blit-2x2: mode not set (%s)\n", dos::allegro_error);
    return 1;
  }
  Bitmap* bm = osd_alloc_bitmap(320, 256, -16);
  uint32_t x = 0x2545f491;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int y = 0; y < bm->height; y++)
    for (int i = 0; i < bm->width; i++) static_cast<uint16_t*>(bm->line[y])[i] = uint16_t(next() % 4096);
  video.palette_16bit_lookup.assign(0x10000, 0);
  for (uint32_t& e : video.palette_16bit_lookup) e = (next() & 0xFFFF) * 0x10001u;
  dos_settings.skipcolumns = 8;
  dos_settings.skiplines = 16;
  dos_settings.triplebuffer = 0;
  video.gfx_xoffset = 16;
  video.gfx_yoffset = 16;
  video.gfx_display_columns = 304;
  video.gfx_display_lines = 224;
  video.xmultiply = video.ymultiply = 2;
  video.use_mmx = 1;
  const BlitFunction blit = blitters_16bpp_lookup.slot[18];

  // memcpy of the same bytes: the 224 written lines of 608 pixels.
  const size_t line_bytes = 608 * 2;
  std::vector<uint8_t> source(line_bytes * 224, 0x5A);
  dos::Screen* s = dos::screen;
  auto copy = [&] {
    for (int r = 0; r < 224; r++)
      std::memcpy(s->write_bank(s, 16 + 2 * r) + 32, &source[size_t(r) * line_bytes], line_bytes);
  };

  if (zolt_bench::counting()) {
    blit(bm);
    zolt_bench::measured([&] { blit(bm); });
    zolt_bench::count("blit-2x2", 1, "frame");
    return 0;
  }
  constexpr int kRepeats = 400;
  const double blit_time = best_seconds(kRepeats, [&] { blit(bm); });
  const double copy_time = best_seconds(kRepeats, copy);
  std::printf("blit-2x2: %.2f x-copy\n", blit_time / copy_time);
  // The absolute times, per source pixel (304 x 224 a frame).
  const double per_pixel = 1e9 / (double(kRepeats) * 304 * 224);
  std::printf("blit-2x2-time: %.3f ns/pixel (copy %.3f ns/pixel)\n", blit_time * per_pixel, copy_time * per_pixel);
  bitmap_destroy(bm);
  return 0;
}
