// Test pictures for the display models: colour bars in a 16-bit VESA
// framebuffer and their expected 32-bit image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/image.h"
#include "platform/vesa.h"

namespace zolt_test {

// Eight vertical bars (white, yellow, cyan, green, magenta, red, blue,
// black) over the top three quarters, a ramp of every 565 value below.
inline uint32_t bar_colour(int x, int width) {
  static const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  return bars[x * 8 / width];
}

inline uint16_t ramp_565(int x, int y) { return uint16_t(x * 97 + y * 331); }

inline uint32_t expand_565(uint16_t p) {
  uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Fills the screen (16-bit, the mode set) through its line function.
inline void draw_bars_16(dos::Screen* s) {
  for (int y = 0; y < s->h; y++) {
    uint16_t* line = reinterpret_cast<uint16_t*>(s->write_bank(s, y));
    for (int x = 0; x < s->w; x++) {
      if (y < s->h * 3 / 4) {
        uint32_t c = bar_colour(x, s->w);
        line[x] = uint16_t(dos::makecol(int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF)));
      } else {
        line[x] = ramp_565(x, y);
      }
    }
  }
}

inline pcmodel::Image expected_bars(int w, int h) {
  pcmodel::Image img;
  img.resize(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      img.pixels[size_t(y) * size_t(w) + size_t(x)] = y < h * 3 / 4 ? bar_colour(x, w) : expand_565(ramp_565(x, y));
  return img;
}

// The first pixel where two pictures differ, as text; empty when equal.
inline std::string first_difference(const pcmodel::Image& got, const pcmodel::Image& want) {
  if (got.width != want.width || got.height != want.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", want " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  for (int y = 0; y < got.height; y++)
    for (int x = 0; x < got.width; x++)
      if (got.at(x, y) != want.at(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %06X, want %06X", x, y, got.at(x, y), want.at(x, y));
        return text;
      }
  return {};
}

}  // namespace zolt_test
