// Draws 16x16 elements into a 320x256 16-bit bitmap, opaque and with a
// transparent pen, and compares each with a plain copy of the same pixels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver.h"
#include "support/bitmap_helper.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

namespace {

constexpr int kElements = 256;
constexpr int kDraws = 4096;  // elements per pass
using Clock = std::chrono::steady_clock;

struct Spot {
  int code, sx, sy;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  // A 4-plane, 16x16 packed-pixel layout: each row is 8 bytes.
  GfxDecodeLayout layout{};
  layout.width = layout.height = 16;
  layout.total = kElements;
  layout.planes = 4;
  for (int i = 0; i < 4; i++) layout.plane_offset[i] = i;
  for (int i = 0; i < 16; i++) layout.x_offset[i] = 4u * i, layout.y_offset[i] = 64u * i;
  layout.char_increment = 1024;
  std::vector<uint8_t> rom(kElements * 128);
  uint32_t seed = 1;
  for (auto& b : rom) {
    seed = seed * 1103515245u + 12345u;
    const unsigned hi = (seed >> 12) & 15, lo = (seed >> 20) & 15;
    b = static_cast<uint8_t>((hi < 5 ? 0 : hi) << 4 | (lo < 5 ? 0 : lo));  // about a third transparent
  }
  GfxSet* set = gfxset_create(rom.data(), rom.size(), &layout);
  if (!set) return 1;
  std::vector<uint32_t> colortable(16 * 16);
  for (size_t i = 0; i < colortable.size(); i++) colortable[i] = static_cast<uint32_t>(i * 13 + 1);
  set->colortable = colortable.data();
  set->total_colors = 16;

  Bitmap* bm = zolt_test::make_bitmap(320, 256, 16);
  std::vector<Spot> spots(kDraws);
  for (int i = 0; i < kDraws; i++) spots[i] = {i % kElements, (i * 37) % 305, (i * 53) % 241};
  // The copy's source: every element already in 16-bit pens.
  std::vector<uint16_t> tiles(kElements * 256);
  for (int e = 0; e < kElements; e++)
    for (int p = 0; p < 256; p++) tiles[e * 256 + p] = static_cast<uint16_t>(colortable[set->gfxdata[e * 256 + p]]);

  auto run_copy = [&] {
    for (const Spot& s : spots) {
      const uint16_t* src = &tiles[s.code * 256];
      for (int y = 0; y < 16; y++)
        std::memcpy(static_cast<uint16_t*>(bm->line[s.sy + y]) + s.sx, src + y * 16, 32);
    }
  };
  auto run_draw = [&](int mode) {
    for (const Spot& s : spots) drawgfx(bm, set, s.code, s.code & 15, 0, 0, s.sx, s.sy, nullptr, mode, 0);
  };
  // Interleaved trials, the best of each, so that a busy machine slows all three alike.
  auto timed = [](auto&& fn) {
    const auto t0 = Clock::now();
    for (int pass = 0; pass < 20; pass++) fn();
    return seconds(Clock::now() - t0);
  };
  double copy = 1e9, opaque = 1e9, transpen = 1e9;
  for (int trial = 0; trial < 15; trial++) {
    copy = std::min(copy, timed(run_copy));
    opaque = std::min(opaque, timed([&] { run_draw(PEN_MODE_OPAQUE); }));
    transpen = std::min(transpen, timed([&] { run_draw(PEN_MODE_TRANSPARENT_PEN); }));
  }
  const double elements = 20.0 * kDraws;
  std::printf("drawgfx16-copy-rate: %.0f elements/s\n", elements / copy);
  std::printf("drawgfx16-opaque-rate: %.0f elements/s\n", elements / opaque);
  std::printf("drawgfx16-transpen-rate: %.0f elements/s\n", elements / transpen);
  std::printf("drawgfx16-opaque: %.2f x-copy\n", opaque / copy);
  std::printf("drawgfx16-transpen: %.2f x-copy\n", transpen / copy);
  zolt_test::free_bitmap(bm);
  gfxset_free(set);
  return 0;
}
