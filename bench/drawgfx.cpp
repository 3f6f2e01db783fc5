// Draws 16x16 elements into a 320x256 bitmap of 16 and of 32 bits, opaque
// and with a transparent pen, and compares each with a plain copy of the
// same pixels at that depth.
// Half the elements are sprites (each row a transparent run, a solid run
// and another transparent run), half have scattered transparent pixels; the
// draws are plain, flipped in x, in y and both, and some are clipped by the
// bitmap's edges or by a clip rectangle. The same draws are zoomed as well.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "driver.h"
#include "support/bitmap_helper.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

namespace {

constexpr int kElements = 256;
constexpr int kDraws = 4096;  // elements per pass
using Clock = std::chrono::steady_clock;

struct Spot {
  int code, sx, sy, flipx, flipy;
  const ClipRect* clip;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The pixels of element e in drawn order (16-bit pens), for the copy.
struct Rect {
  int x0, y0, w, h;
};
Rect clipped(const Spot& s, int width, int height) {
  int x0 = std::max(s.sx, 0), y0 = std::max(s.sy, 0);
  int x1 = std::min(s.sx + 15, width - 1), y1 = std::min(s.sy + 15, height - 1);
  if (s.clip) {
    x0 = std::max(x0, s.clip->min_x), x1 = std::min(x1, s.clip->max_x);
    y0 = std::max(y0, s.clip->min_y), y1 = std::min(y1, s.clip->max_y);
  }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The copy and the two draws on a 320x256 bitmap of one depth.
template <typename Pixel>
void run_depth(int depth, GfxSet* set, const std::vector<uint32_t>& colortable, const std::vector<Spot>& spots) {
  auto name = [&](const char* what) { return "drawgfx" + std::to_string(depth) + "-" + what; };
  Bitmap* bm = zolt_test::make_bitmap(320, 256, depth);
  // The copy's source: every element already in the depth's pens.
  std::vector<Pixel> tiles(kElements * 256);
  for (int e = 0; e < kElements; e++)
    for (int p = 0; p < 256; p++) tiles[e * 256 + p] = static_cast<Pixel>(colortable[set->gfxdata[e * 256 + p]]);

  auto run_copy = [&] {
    for (const Spot& s : spots) {
      const Rect r = clipped(s, bm->width, bm->height);
      const Pixel* src = &tiles[s.code * 256 + (r.y0 - s.sy) * 16 + (r.x0 - s.sx)];
      if (r.w == 16) {  // whole rows: a fixed-size copy the compiler inlines
        for (int y = 0; y < r.h; y++) std::memcpy(static_cast<Pixel*>(bm->line[r.y0 + y]) + r.x0, src + y * 16, 16 * sizeof(Pixel));
      } else {
        for (int y = 0; y < r.h; y++)
          std::memcpy(static_cast<Pixel*>(bm->line[r.y0 + y]) + r.x0, src + y * 16, sizeof(Pixel) * size_t(r.w));
      }
    }
  };
  auto run_draw = [&](int mode) {
    for (const Spot& s : spots)
      drawgfx(bm, set, s.code, s.code & 15, s.flipx, s.flipy, s.sx, s.sy, s.clip, mode, 0);
  };
  // Zoomed, with a transparent pen: scales 0.5, 0.75, 1.5 and 2.0 in turn.
  auto run_zoom = [&] {
    static constexpr int scales[] = {0x8000, 0xc000, 0x18000, 0x20000};
    for (size_t i = 0; i < spots.size(); i++) {
      const Spot& s = spots[i];
      const int scale = scales[i % 4];
      drawgfxzoom(bm, set, s.code, s.code & 15, s.flipx, s.flipy, s.sx, s.sy, s.clip, PEN_MODE_TRANSPARENT_PEN, 0,
                  scale, scale);
    }
  };
  if (zolt_bench::counting()) {
    run_copy();  // warm-up
    zolt_bench::measured(run_copy);
    zolt_bench::count(name("copy").c_str(), kDraws, "element");
    zolt_bench::measured([&] { run_draw(PEN_MODE_OPAQUE); });
    zolt_bench::count(name("opaque").c_str(), kDraws, "element");
    zolt_bench::measured([&] { run_draw(PEN_MODE_TRANSPARENT_PEN); });
    zolt_bench::count(name("transpen").c_str(), kDraws, "element");
    zolt_bench::measured(run_zoom);
    zolt_bench::count(name("zoom").c_str(), kDraws, "element");
  } else {
    // Interleaved trials, the best of each, so that a busy machine slows all three alike.
    auto timed = [](auto&& fn) {
      const auto t0 = Clock::now();
      for (int pass = 0; pass < 20; pass++) fn();
      return seconds(Clock::now() - t0);
    };
    double copy = 1e9, opaque = 1e9, transpen = 1e9, zoom = 1e9;
    for (int trial = 0; trial < 15; trial++) {
      copy = std::min(copy, timed(run_copy));
      opaque = std::min(opaque, timed([&] { run_draw(PEN_MODE_OPAQUE); }));
      transpen = std::min(transpen, timed([&] { run_draw(PEN_MODE_TRANSPARENT_PEN); }));
      zoom = std::min(zoom, timed(run_zoom));
    }
    const double elements = 20.0 * kDraws;
    std::printf("drawgfx%d-copy-rate: %.0f elements/s\n", depth, elements / copy);
    std::printf("drawgfx%d-opaque-rate: %.0f elements/s\n", depth, elements / opaque);
    std::printf("drawgfx%d-transpen-rate: %.0f elements/s\n", depth, elements / transpen);
    std::printf("drawgfx%d-zoom-rate: %.0f elements/s\n", depth, elements / zoom);
    std::printf("drawgfx%d-opaque: %.2f x-copy\n", depth, opaque / copy);
    std::printf("drawgfx%d-transpen: %.2f x-copy\n", depth, transpen / copy);
  }
  zolt_test::free_bitmap(bm);
}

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
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int e = 0; e < kElements; e++)
    for (int y = 0; y < 16; y++) {
      // Sprites: runs; the others: about a third of the pixels transparent.
      const int lead = int(next() % 9), trail = int(next() % 9);
      for (int x = 0; x < 16; x++) {
        unsigned pen = 1 + next() % 15;
        if (e & 1) {
          if (x < lead || x >= 16 - trail) pen = 0;
        } else if (next() % 3 == 0) {
          pen = 0;
        }
        uint8_t& b = rom[e * 128 + y * 8 + x / 2];
        b = static_cast<uint8_t>(x & 1 ? (b & 0xf0) | pen : (b & 0x0f) | pen << 4);
      }
    }
  GfxSet* set = gfxset_create(rom.data(), rom.size(), &layout);
  if (!set) return 1;
  std::vector<uint32_t> colortable(16 * 16);
  for (size_t i = 0; i < colortable.size(); i++) colortable[i] = static_cast<uint32_t>(i * 13 + 1);
  set->colortable = colortable.data();
  set->total_colors = 16;

  static const ClipRect clip{24, 295, 16, 239};
  std::vector<Spot> spots(kDraws);
  for (int i = 0; i < kDraws; i++) {
    // One draw in eight straddles an edge of the bitmap, one in eight is
    // drawn with the clip rectangle; flips cycle through all four.
    int sx = (i * 37) % 305, sy = (i * 53) % 241;
    if (i % 8 == 3) sx = -7 + (i / 8 % 2) * 318;
    if (i % 8 == 5) sy = -5 + (i / 8 % 2) * 250;
    spots[i] = {i % kElements, sx, sy, (i >> 1) & 1, (i >> 2) & 1, i % 8 == 6 ? &clip : nullptr};
  }
  run_depth<uint16_t>(16, set, colortable, spots);
  run_depth<uint32_t>(32, set, colortable, spots);
  gfxset_free(set);
  return 0;
}
