// A picture as the monitor shows it: 32-bit pixels 0x00RRGGBB, row after
// row without gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pcmodel {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  // A new size is cleared to black; the same size keeps its pixels (the
  // presenter overwrites every one each frame).
  void resize(int w, int h) {
    if (w == width && h == height && pixels.size() == size_t(w) * size_t(h)) return;
    width = w;
    height = h;
    pixels.assign(size_t(w) * size_t(h), 0);
  }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A 6-bit DAC component as 8 bits.
constexpr uint32_t dac_to_8bit(uint8_t c) { return uint32_t((c & 63) << 2 | (c & 63) >> 4); }

}  // namespace pcmodel
