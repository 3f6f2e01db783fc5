// Draws whole Neo-Geo frames into a 16-bit screen, as the vblank machine
// does once a frame. The busy scene: 96 sprites of 16 pixels on every
// visible line (four bands of 96, with vertical shrinks 255, 200, 160 and
// 128 and every flip), tiles with a quarter of their pixels transparent,
// and every fix tile of the screen drawn. The worst case: all 384 sprites
// at full height over the whole screen. Each prints frames per second over
// the real board's 60.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench.h"
#include "drivers/neogeo.h"
#include "support/neo_video_scene.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTiles = 256;

uint32_t seed = 1;
uint32_t next() {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

void fill_tiles(zolt_test::NeoVideoScene& s) {
  for (uint32_t t = 1; t < kTiles; t++)
    for (int l = 0; l < 16; l++)
      for (int k = 0; k < 16; k++) s.sprite_pixel(t, k, l, next() % 4 == 0 ? 0 : 1 + static_cast<int>(next() % 15));
  std::vector<std::string> rows(8, std::string(8, '.'));
  for (uint32_t t = 1; t < 64; t++) {
    for (std::string& r : rows)
      for (char& c : r) c = next() % 3 == 0 ? '.' : "123456789abcdef"[next() % 15];
    s.fix_art(0, t, rows);
  }
}

uint16_t attributes(int i) { return static_cast<uint16_t>((i % 16) << 8 | (i % 4)); }

void busy_scene(zolt_test::NeoVideoScene& s) {
  const int heights[4] = {4, 4, 3, 3};
  const int zys[4] = {255, 200, 160, 128};
  int top = 16, i = 0;
  for (int band = 0; band < 4; band++) {
    for (int n = 0; n < 96; n++, i++) {
      s.sprite(i, n * 3 + 4, top, heights[band], 15, zys[band], {});
      for (int t = 0; t < heights[band] * 2; t++) {
        neo_video.vram[i * 64 + 2 * t] = static_cast<uint16_t>(1 + (i * 7 + t) % (kTiles - 1));
        neo_video.vram[i * 64 + 2 * t + 1] = attributes(i + t);
      }
    }
    top += heights[band] * 16;
  }
  for (int column = 0; column < 40; column++)
    for (int row = 0; row < 32; row++) s.fix_tile(column, row, static_cast<uint16_t>(1 + (column + row) % 63), row % 16);
}

void worst_scene(zolt_test::NeoVideoScene& s) {
  for (int i = 0; i < 384; i++) {
    s.sprite(i, (i * 13) % 304, 16, 32, 15, 255, {});
    for (int t = 0; t < 32; t++) {
      neo_video.vram[i * 64 + 2 * t] = static_cast<uint16_t>(1 + (i * 5 + t) % (kTiles - 1));
      neo_video.vram[i * 64 + 2 * t + 1] = attributes(i + t);
    }
  }
}

double frames_per_second(Bitmap* bm) {
  double best = 1e9;
  constexpr int kFrames = 200;
  for (int trial = 0; trial < 7; trial++) {
    const auto t0 = Clock::now();
    for (int f = 0; f < kFrames; f++) neo_vh_update(bm, 1);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return kFrames / best;
}

}  // namespace

int main() {
  zolt_test::NeoVideoScene s(kTiles);
  fill_tiles(s);
  if (!s.start(&neo_machine_vblank)) {
    std::fprintf(stderr, "neogeo-video: the video did not start\n");
    return 1;
  }
  Bitmap* bm = s.bitmap();
  if (zolt_bench::counting()) {
    busy_scene(s);
    neo_vh_update(bm, 1);  // warm-up
    zolt_bench::measured([&] { neo_vh_update(bm, 1); });
    zolt_bench::count("neogeo-video", 1, "frame");
    worst_scene(s);
    zolt_bench::measured([&] { neo_vh_update(bm, 1); });
    zolt_bench::count("neogeo-video-worst", 1, "frame");
    return 0;
  }
  busy_scene(s);
  std::printf("neogeo-video: %.0f x-realtime\n", frames_per_second(bm) / 60.0);
  worst_scene(s);
  std::printf("neogeo-video-worst: %.0f x-realtime\n", frames_per_second(bm) / 60.0);
  return 0;
}
