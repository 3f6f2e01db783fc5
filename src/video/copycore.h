// The loops that the rotate-zoom copies and the scanline routines of every
// depth share: one pattern, instantiated per pixel type (and, for the
// scanlines, per line element type).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common.h"
#include "driver.h"
#include "video/drawgfx.h"

namespace zolt_video {

// A source bitmap mapped onto the destination through 16.16 steps: the
// destination pixel (0, 0) reads (startx, starty), a step right adds (incxx,
// incxy), a step down (incyx, incyy). The map is given in game coordinates;
// the screen orientation is applied here. A pixel equal to the whole
// transparent value is left out; a drawn one ORs the low byte of `priority`
// into priority_layer. The copy keeps to the destination and to the
// priority layer.
template <typename Pixel>
void rozcopy(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
             int incyy, int wraparound, const ClipRect* clip, uint32_t transparent_value, uint32_t priority) {
  const uint32_t W = static_cast<uint32_t>(source->width) << 16;
  const uint32_t H = static_cast<uint32_t>(source->height) << 16;
  uint32_t ixx = static_cast<uint32_t>(incxx), ixy = static_cast<uint32_t>(incxy);
  uint32_t iyx = static_cast<uint32_t>(incyx), iyy = static_cast<uint32_t>(incyy);

  int sx, ex, sy, ey;
  if (clip) {
    sx = clip->min_x, ex = clip->max_x, sy = clip->min_y, ey = clip->max_y;
    startx += static_cast<uint32_t>(sx) * ixx + static_cast<uint32_t>(sy) * iyx;
    starty += static_cast<uint32_t>(sx) * ixy + static_cast<uint32_t>(sy) * iyy;
  } else {
    sx = 0, ex = dest->width - 1, sy = 0, ey = dest->height - 1;
  }
  const int orientation = Machine->orientation;
  if (orientation & ORIENTATION_SWAP_XY) {
    std::swap(startx, starty);
    std::swap(ixx, iyy);
    std::swap(ixy, iyx);
    if (clip) {
      std::swap(sx, sy);
      std::swap(ex, ey);
    }
  }
  if (orientation & ORIENTATION_FLIP_X) {
    const uint32_t cols = static_cast<uint32_t>(ex - sx);
    startx = W - startx - ixx * cols - 1;
    starty += ixy * cols;
    ixy = 0u - ixy;
    iyx = 0u - iyx;
    const int nsx = dest->width - 1 - ex, nex = dest->width - 1 - sx;
    sx = nsx, ex = nex;
  }
  if (orientation & ORIENTATION_FLIP_Y) {
    const uint32_t rows = static_cast<uint32_t>(ey - sy);
    startx += iyx * rows;
    starty = H - starty - iyy * rows - 1;
    ixy = 0u - ixy;
    iyx = 0u - iyx;
    const int nsy = dest->height - 1 - ey, ney = dest->height - 1 - sy;
    sy = nsy, ey = ney;
  }
  // Keep to the destination bitmap, moving the start to the first pixel kept.
  if (sx < 0) {
    startx += static_cast<uint32_t>(-sx) * ixx;
    starty += static_cast<uint32_t>(-sx) * ixy;
    sx = 0;
  }
  if (sy < 0) {
    startx += static_cast<uint32_t>(-sy) * iyx;
    starty += static_cast<uint32_t>(-sy) * iyy;
    sy = 0;
  }
  ex = std::min(ex, dest->width - 1);
  ey = std::min(ey, dest->height - 1);
  if (sx > ex || sy > ey) return;

  Bitmap* pri = priority ? priority_layer : nullptr;
  if (pri && (pri->width <= ex || pri->height <= ey)) pri = nullptr;
  const uint8_t pv = static_cast<uint8_t>(priority);
  Pixel* drow = nullptr;
  uint8_t* prow = nullptr;
  auto select_row = [&](int y) {
    drow = static_cast<Pixel*>(dest->line[y]);
    if (pri) prow = static_cast<uint8_t*>(pri->line[y]);
  };
  auto put = [&](int x, Pixel v) {
    if (v == transparent_value) return;
    drow[x] = v;
    if (pri) prow[x] |= pv;
  };

  if (wraparound) {
    const uint32_t wmask = static_cast<uint32_t>(source->width) - 1;
    const uint32_t hmask = static_cast<uint32_t>(source->height) - 1;
    for (int y = sy; y <= ey; y++, startx += iyx, starty += iyy) {
      select_row(y);
      uint32_t cx = startx, cy = starty;
      for (int x = sx; x <= ex; x++, cx += ixx, cy += ixy) {
        const Pixel* srow = static_cast<const Pixel*>(source->line[(cy >> 16) & hmask]);
        put(x, srow[(cx >> 16) & wmask]);
      }
    }
    return;
  }
  if (ixy == 0 && iyx == 0) {
    // No rotation: each row reads one source row.
    for (int y = sy; y <= ey; y++, startx += iyx, starty += iyy) {
      if (starty >= H) continue;
      const Pixel* srow = static_cast<const Pixel*>(source->line[starty >> 16]);
      select_row(y);
      int x = sx;
      if (ixx == 0x10000) {
        int col = static_cast<int32_t>(startx) >> 16;
        if (col < 0) x -= col, col = 0;
        for (; x <= ex && col < source->width; x++, col++) put(x, srow[col]);
        continue;
      }
      uint32_t cx = startx;
      for (; x <= ex && cx >= W; x++) cx += ixx;
      for (; x <= ex && cx < W; x++, cx += ixx) put(x, srow[cx >> 16]);
    }
    return;
  }
  for (int y = sy; y <= ey; y++, startx += iyx, starty += iyy) {
    select_row(y);
    uint32_t cx = startx, cy = starty;
    for (int x = sx; x <= ex; x++, cx += ixx, cy += ixy)
      if (cx < W && cy < H) put(x, static_cast<const Pixel*>(source->line[cy >> 16])[cx >> 16]);
  }
}

// The bitmap position of a game-coordinate line and its step per pixel.
struct LineWalk {
  int x, y, dx, dy;
};

inline LineWalk line_walk(const Bitmap* dest, int x, int y, int orientation) {
  LineWalk w{x, y, 1, 0};
  if (orientation & ORIENTATION_SWAP_XY) {
    std::swap(w.x, w.y);
    std::swap(w.dx, w.dy);
  }
  if (orientation & ORIENTATION_FLIP_X) {
    w.x = dest->width - 1 - w.x;
    w.dx = -w.dx;
  }
  if (orientation & ORIENTATION_FLIP_Y) {
    w.y = dest->height - 1 - w.y;
    w.dy = -w.dy;
  }
  return w;
}

// Writes a line of `length` values (each mapped through `pens` when given,
// and cut to the bitmap's depth); a value equal to `transparent` (unless it
// is -1) is left out, and with a priority bitmap every pixel written stores
// `priority` there. Pixels outside the bitmap (or the priority bitmap) are
// left out.
template <typename Elem>
void draw_line(Bitmap* dest, const LineWalk& w, int length, const Elem* src, const uint32_t* pens, int transparent,
               Bitmap* pri, int priority) {
  for (int i = 0; i < length; i++) {
    const int x = w.x + i * w.dx, y = w.y + i * w.dy;
    if (x < 0 || y < 0 || x >= dest->width || y >= dest->height) continue;
    const Elem v = src[i];
    if (transparent != -1 && static_cast<uint32_t>(transparent) == uint32_t{v}) continue;
    const uint32_t out = pens ? pens[v] : v;
    switch (dest->depth) {
      case 8: static_cast<uint8_t*>(dest->line[y])[x] = static_cast<uint8_t>(out); break;
      case 32: static_cast<uint32_t*>(dest->line[y])[x] = out; break;
      default: static_cast<uint16_t*>(dest->line[y])[x] = static_cast<uint16_t>(out); break;
    }
    if (pri && x < pri->width && y < pri->height) static_cast<uint8_t*>(pri->line[y])[x] = static_cast<uint8_t>(priority);
  }
}

// Reads a line of `length` pixels: each cut to the element type (its low
// bits) or zero-extended; a position outside the bitmap reads 0.
template <typename Elem>
void extract_line(const Bitmap* dest, const LineWalk& w, int length, Elem* line) {
  for (int i = 0; i < length; i++) {
    const int bx = w.x + i * w.dx, by = w.y + i * w.dy;
    if (bx < 0 || by < 0 || bx >= dest->width || by >= dest->height) {
      line[i] = 0;
      continue;
    }
    switch (dest->depth) {
      case 8: line[i] = static_cast<const uint8_t*>(dest->line[by])[bx]; break;
      case 32: line[i] = static_cast<Elem>(static_cast<const uint32_t*>(dest->line[by])[bx]); break;
      default: line[i] = static_cast<Elem>(static_cast<const uint16_t*>(dest->line[by])[bx]); break;
    }
  }
}

}  // namespace zolt_video
