// Test bitmaps laid out like the core's allocator lays them out: rows of the
// width rounded up to 8 plus 32 pixels, row 0 starting 16 pixels in, and 16
// margin rows above and below, all in one cleared block.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common.h"

namespace zolt_test {

inline int bitmap_pixel_bytes(int depth) { return depth == 8 ? 1 : depth == 32 ? 4 : 2; }

inline Bitmap* make_bitmap(int width, int height, int depth) {
  auto* bm = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  const int bpp = bitmap_pixel_bytes(depth);
  const int rowpixels = ((width + 7) & ~7) + 32;
  const int rows = height + 32;
  const size_t table_bytes = sizeof(void*) * rows;
  auto* block = static_cast<uint8_t*>(std::calloc(1, table_bytes + static_cast<size_t>(rowpixels) * bpp * rows));
  auto** table = reinterpret_cast<void**>(block);
  uint8_t* pixels = block + table_bytes;
  for (int r = 0; r < rows; r++) table[r] = pixels + static_cast<size_t>(r) * rowpixels * bpp + 16 * bpp;
  bm->width = width;
  bm->height = height;
  bm->depth = depth;
  bm->line = table + 16;
  bm->base = bm->line[0];
  bm->rowpixels = rowpixels;
  bm->rowbytes = rowpixels * bpp;
  bm->storage = block;
  return bm;
}

inline void free_bitmap(Bitmap* bm) {
  if (!bm) return;
  std::free(bm->storage);
  std::free(bm);
}

// The whole row storage, margins included.
inline uint8_t* bitmap_storage_begin(const Bitmap* bm) {
  return static_cast<uint8_t*>(bm->line[-16]) - 16 * bitmap_pixel_bytes(bm->depth);
}
inline size_t bitmap_storage_bytes(const Bitmap* bm) { return static_cast<size_t>(bm->rowbytes) * (bm->height + 32); }

// Fills every byte of the rows and margins with `value`.
inline void fill_storage(Bitmap* bm, uint8_t value) {
  std::memset(bitmap_storage_begin(bm), value, bitmap_storage_bytes(bm));
}

// True when every byte outside the width x height pixels still holds `value`.
inline bool margins_hold(const Bitmap* bm, uint8_t value) {
  const int bpp = bitmap_pixel_bytes(bm->depth);
  const uint8_t* p = bitmap_storage_begin(bm);
  for (int r = 0; r < bm->height + 32; r++) {
    const int y = r - 16;
    for (int b = 0; b < bm->rowbytes; b++) {
      const int x = b / bpp - 16;
      const bool inside = y >= 0 && y < bm->height && x >= 0 && x < bm->width;
      if (!inside && p[static_cast<size_t>(r) * bm->rowbytes + b] != value) return false;
    }
  }
  return true;
}

template <typename T>
inline T& pixel(Bitmap* bm, int x, int y) {
  return static_cast<T*>(bm->line[y])[x];
}

}  // namespace zolt_test
