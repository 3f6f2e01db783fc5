// A hand-built graphics set for the drawing tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/gfx.h"

namespace zolt_test {

// Elements of w x h as drawn, stored in row order or transposed, one pen a
// byte or packed. Stored rows carry padding, so that they start at every
// alignment; `offset` moves the whole set off a 4-byte boundary.
struct ElementSet {
  GfxSet set{};
  std::vector<uint8_t> data;

  ElementSet(int w, int h, bool packed, bool transposed, int total = 1, int offset = 0) {
    set.width = w;
    set.height = h;
    set.total = total;
    set.granularity = 256;
    set.total_colors = 4;
    set.flags = (packed ? uint32_t{GFX_PACKED} : 0u) | (transposed ? uint32_t{GFX_SWAPXY} : 0u);
    const int rows = transposed ? w : h, positions = transposed ? h : w;
    set.line_modulo = (packed ? (positions + 1) / 2 : positions) + 3;
    set.char_modulo = rows * set.line_modulo + 1;
    data.assign(static_cast<size_t>(set.char_modulo) * total + 8, 0);
    set.gfxdata = data.data() + offset;
  }
  bool packed() const { return set.flags & GFX_PACKED; }
  // Stored row and position of element column c, row r.
  uint8_t* at(int e, int c, int r, int* position) {
    const bool transposed = set.flags & GFX_SWAPXY;
    *position = transposed ? r : c;
    return set.gfxdata + static_cast<size_t>(e) * set.char_modulo + (transposed ? c : r) * set.line_modulo;
  }
  void put(int e, int c, int r, unsigned pen) {
    int k;
    uint8_t* row = at(e, c, r, &k);
    if (packed()) {
      uint8_t& b = row[k / 2];
      b = (k & 1) ? static_cast<uint8_t>((b & 0x0f) | (pen & 15) << 4) : static_cast<uint8_t>((b & 0xf0) | (pen & 15));
    } else {
      row[k] = static_cast<uint8_t>(pen);
    }
  }
  unsigned pen(int e, int c, int r) const {
    int k;
    const uint8_t* row = const_cast<ElementSet*>(this)->at(e, c, r, &k);
    if (packed()) return (k & 1) ? row[k / 2] >> 4 : row[k / 2] & 15u;
    return row[k];
  }
  // Pens at random, `hot` frequent and in runs.
  void fill_random(uint32_t seed, unsigned hot) {
    const unsigned top = packed() ? 15 : 255;
    for (int e = 0; e < set.total; e++)
      for (int r = 0; r < set.height; r++)
        for (int c = 0; c < set.width; c++) {
          seed = seed * 1103515245u + 12345u;
          const unsigned roll = (seed >> 16) % 8;
          put(e, c, r, roll < 3 || ((c / 4 + r) % 3 == 1 && roll < 6) ? hot : (seed >> 8) % (top + 1));
        }
  }
};

}  // namespace zolt_test
