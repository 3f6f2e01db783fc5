// Bitmap copies, rotate-zoom copies and scanlines for destinations of depth
// 8 and 32: one design built twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver.h"
#include "log.h"
#include "ui/ui.h"
#include "video/copycore.h"
#include "video/drawgfx.h"

using zolt_video::draw_line;
using zolt_video::extract_line;
using zolt_video::line_walk;

namespace {

// One axis of the copied rectangle: [lo, hi] of `size` pixels at `pos`,
// inside [0, limit) and the clip's [cmin, cmax] when there is one.
bool copy_span(int pos, int size, int limit, const int* cmin, const int* cmax, int* lo, int* hi) {
  // Widened to 64 bits so that pos + size - 1 cannot overflow. With pos -3, size 8 and limit 320
  // the span is [0, 4], and the caller works out from lo that 3 source pixels are skipped.
  long long a = std::max(pos, 0);
  long long b = std::min(static_cast<long long>(pos) + size - 1, static_cast<long long>(limit) - 1);
  if (cmin) a = std::max<long long>(a, *cmin);
  if (cmax) b = std::min<long long>(b, *cmax);
  *lo = static_cast<int>(a);
  *hi = static_cast<int>(b);
  // An empty span, such as size 0 or a block wholly outside the clip, gives false; lo and hi are
  // written even then and must not be used.
  return a <= b;
}

// Distance between rows in pixels, measured from the row pointers, so it may be negative.
// copy_rows steps by this one value, which requires evenly spaced rows.
template <typename Pixel>
ptrdiff_t pixel_pitch(const Bitmap* bm) {
  // A single row has no line[1] to measure against.
  if (bm->height < 2) return bm->rowpixels;
  return (static_cast<const uint8_t*>(bm->line[1]) - static_cast<const uint8_t*>(bm->line[0])) /
         static_cast<ptrdiff_t>(sizeof(Pixel));
}

// The pens that modes 0 and 9 may index: one per colour of the palette,
// the shadow and highlight copies included.
uint32_t pen_count() {
  // With no machine or no colours the count is 0, which turns every pen lookup into a miss. 256
  // colours with shadows and highlights give 768.
  const MachineDefinition* md = Machine->machine;
  if (!md || md->total_colors <= 0) return 0;
  const uint32_t n = static_cast<uint32_t>(md->total_colors);
  uint32_t total = n;
  if (md->video_attributes & VIDEO_HAS_SHADOWS) total += n;
  if (md->video_attributes & VIDEO_HAS_HIGHLIGHTS) total += n;
  return total;
}

// Copies h rows of w pixels. Mode is a template argument, so the choice per pixel is settled at
// compile time. A flip is expressed by the caller through a negative sstep or spitch, with s at
// the first pixel to be read.
template <typename Pixel, int Mode>
void copy_rows(Pixel* d, ptrdiff_t dpitch, const Pixel* s, ptrdiff_t spitch, ptrdiff_t sstep, int w, int h,
               uint32_t trans, int shift, const uint32_t* pens, uint32_t pens_n, uint32_t* miss) {
  for (int j = 0; j < h; j++, d += dpitch, s += spitch) {
    const Pixel* sp = s;
    if constexpr (Mode == 1) {
      // Unmirrored rows move as a block; memmove allows the two rows to overlap. The loop header
      // still advances d and s after the continue.
      if (sstep == 1) {
        std::memmove(d, s, sizeof(Pixel) * static_cast<size_t>(w));
        continue;
      }
    }
    int i = 0;
    // Handles the pixel k places after the current one. The destination is indexed from the row
    // start through i while sp itself moves, so i and sp must advance together.
    auto one = [&](int k) {
      const uint32_t v = sp[k * sstep];
      Pixel& out = d[i + k];
      if constexpr (Mode == 0) {
        // A pen outside the table leaves the destination pixel alone. The first such pen is kept
        // with bit 31 set, so that pen 0 can be told from no miss at all.
        if (v < pens_n)
          out = static_cast<Pixel>(pens[v]);
        else if (!*miss)
          *miss = v | 0x80000000u;
      } else if constexpr (Mode == 1) {
        out = static_cast<Pixel>(v);
      } else if constexpr (Mode == 3) {
        if (v != trans) out = static_cast<Pixel>(v);
      } else if constexpr (Mode == 9) {
        // The shift binds before the OR: a destination of 0x05 and a source of 2 with shift 4 look
        // up pen 0x25.
        const uint32_t index = uint32_t{out} | v << shift;
        if (index < pens_n)
          out = static_cast<Pixel>(pens[index]);
        else if (!*miss)
          *miss = index | 0x80000000u;
      } else {
        // Mode 10 stores the combined value itself, without a pen lookup; bits beyond the pixel's
        // width are cut off.
        out = static_cast<Pixel>(out | v << shift);
      }
    };
    for (; w - i >= 8; i += 8, sp += 8 * sstep) {
      if constexpr (Mode == 3 && sizeof(Pixel) == 1) {
        // Four transparent pixels in one comparison, on an aligned source.
        if (sstep == 1 && trans <= 0xff && !(reinterpret_cast<uintptr_t>(sp) & 3)) {
          uint32_t g0, g1;
          std::memcpy(&g0, sp, 4);
          std::memcpy(&g1, sp + 4, 4);
          // Repeats the pen in all four bytes: 0x0f becomes 0x0f0f0f0f. A value above 0xff would
          // spill between bytes and could match pixels that are not transparent, hence the limit
          // in the test above.
          const uint32_t all = trans * 0x01010101u;
          if (g0 != all) one(0), one(1), one(2), one(3);
          if (g1 != all) one(4), one(5), one(6), one(7);
          continue;
        }
      }
#pragma GCC unroll 8
      for (int k = 0; k < 8; k++) one(k);
    }
    // The last 0 to 7 pixels; a width of 19 takes two passes of eight and three steps here.
    for (; i < w; i++, sp += sstep) one(0);
  }
}

// Clips both axes, turns flips into a start pixel and signed steps, then picks the copy_rows
// instance. Both bitmaps are read as Pixel, so their depths must match it.
template <typename Pixel>
void copybitmap_core(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                     int pen_mode, uint32_t transparent_value) {
  int x0, x1, y0, y1;
  if (!copy_span(sx, source->width, dest->width, clip ? &clip->min_x : nullptr, clip ? &clip->max_x : nullptr, &x0,
                 &x1))
    return;
  if (!copy_span(sy, source->height, dest->height, clip ? &clip->min_y : nullptr, clip ? &clip->max_y : nullptr,
                 &y0, &y1))
    return;
  // Accepts just the modes that have a copy_rows instance below. The check follows the clipping,
  // so a copy that is clipped away shows no message.
  const unsigned mode = static_cast<unsigned>(pen_mode);
  if (mode > PEN_MODE_BLEND_RAW || !(mode <= 1 || mode == 3 || mode == 9 || mode == 10)) {
    ui_show_message("copybitmap pen mode not supported");
    return;
  }
  // Without a pen table the count is 0, and modes 0 and 9 then never read through the null
  // pointer.
  const uint32_t* pens = Machine->pens;
  const uint32_t pens_n = pens ? pen_count() : 0;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  const int skip_x = x0 - sx, skip_y = y0 - sy;
  // A mirrored copy starts at the far end, less what was clipped: width 16 with 3 pixels skipped
  // starts at column 12 and walks left.
  const int col = flipx ? source->width - 1 - skip_x : skip_x;
  const int row = flipy ? source->height - 1 - skip_y : skip_y;
  const ptrdiff_t spitch = flipy ? -pixel_pitch<Pixel>(source) : pixel_pitch<Pixel>(source);
  const ptrdiff_t sstep = flipx ? -1 : 1;
  Pixel* d = static_cast<Pixel*>(dest->line[y0]) + x0;
  const Pixel* s = static_cast<const Pixel*>(source->line[row]) + col;
  const ptrdiff_t dpitch = pixel_pitch<Pixel>(dest);
  // Modes 9 and 10 carry a shift count in transparent_value. The mask keeps it below 32, where
  // shifting a 32-bit value is defined.
  const int shift = transparent_value & 31;
  uint32_t miss = 0;
  switch (mode) {
    case 0: copy_rows<Pixel, 0>(d, dpitch, s, spitch, sstep, w, h, 0, 0, pens, pens_n, &miss); break;
    case 1: copy_rows<Pixel, 1>(d, dpitch, s, spitch, sstep, w, h, 0, 0, pens, pens_n, &miss); break;
    case 3: copy_rows<Pixel, 3>(d, dpitch, s, spitch, sstep, w, h, transparent_value, 0, pens, pens_n, &miss); break;
    case 9: copy_rows<Pixel, 9>(d, dpitch, s, spitch, sstep, w, h, 0, shift, pens, pens_n, &miss); break;
    default: copy_rows<Pixel, 10>(d, dpitch, s, spitch, sstep, w, h, 0, shift, pens, pens_n, &miss); break;
  }
  // At most one log line per call, however many pixels missed; the marker bit is removed first.
  if (miss) log_printf("copybitmap: pen %x is beyond the palette; pixel left out\n", miss & 0x7fffffffu);
}

}  // namespace

void copybitmap_d8(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                   int pen_mode, uint32_t transparent_value) {
  // The caller must have checked that the source is 8 bits deep too, as copybitmap_transformed
  // does.
  copybitmap_core<uint8_t>(dest, source, flipx, flipy, sx, sy, clip, pen_mode, transparent_value);
}

void copybitmap_d32(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                    int pen_mode, uint32_t transparent_value) {
  copybitmap_core<uint32_t>(dest, source, flipx, flipy, sx, sy, clip, pen_mode, transparent_value);
}

void copyrozbitmap_d8(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy,
                      int incyx, int incyy, int wraparound, const ClipRect* clip, int pen_mode,
                      uint32_t transparent_value, uint32_t priority) {
  (void)pen_mode;  // always 2 (transparent pen) by now
  // The pixel is compared with the whole 32-bit value, so 0xffffffff matches no 8-bit pixel and
  // everything is drawn.
  zolt_video::rozcopy<uint8_t>(dest, source, startx, starty, incxx, incxy, incyx, incyy, wraparound, clip,
                               transparent_value, priority);
}

void copyrozbitmap_d32(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy,
                       int incyx, int incyy, int wraparound, const ClipRect* clip, int pen_mode,
                       uint32_t transparent_value, uint32_t priority) {
  (void)pen_mode;
  zolt_video::rozcopy<uint32_t>(dest, source, startx, starty, incxx, incxy, incyx, incyy, wraparound, clip,
                                transparent_value, priority);
}

void scanline_draw_8(Bitmap* dest, int x, int y, int length, const uint8_t* src, const uint32_t* pens,
                     int transparent) {
  // On a machine with swapped axes the walk runs down a bitmap column. The null bitmap leaves
  // priority_layer untouched.
  draw_line(dest, line_walk(dest, x, y, Machine->orientation), length, src, pens, transparent, nullptr, 0);
}

void scanline_draw_priority_8(Bitmap* dest, int x, int y, int length, const uint8_t* src, const uint32_t* pens,
                              int transparent, int line_orientation, int priority) {
  // The XOR lets equal flags cancel: a line flipped in X on a machine flipped in X is walked
  // unflipped.
  draw_line(dest, line_walk(dest, x, y, (line_orientation ^ Machine->orientation) & ORIENTATION_MASK), length, src,
            pens, transparent, priority_layer, priority);
}

void scanline_extract_8(Bitmap* dest, int x, int y, int length, uint8_t* line) {
  // Uses the same walk as scanline_draw_8, so both address the same pixels for the same x and y.
  extract_line(dest, line_walk(dest, x, y, Machine->orientation), length, line);
}

void scanline_draw_32(Bitmap* dest, int x, int y, int length, const uint32_t* src, const uint32_t* pens,
                      int transparent) {
  // Values are used directly as indexes when pens is given, so each one that is not transparent
  // must lie inside that table.
  draw_line(dest, line_walk(dest, x, y, Machine->orientation), length, src, pens, transparent, nullptr, 0);
}

void scanline_draw_priority_32(Bitmap* dest, int x, int y, int length, const uint32_t* src, const uint32_t* pens,
                               int transparent, int line_orientation, int priority) {
  draw_line(dest, line_walk(dest, x, y, (line_orientation ^ Machine->orientation) & ORIENTATION_MASK), length, src,
            pens, transparent, priority_layer, priority);
}

void scanline_extract_32(Bitmap* dest, int x, int y, int length, uint32_t* line) {
  // With 32-bit elements no depth loses bits: shallower pixels are zero-extended.
  extract_line(dest, line_walk(dest, x, y, Machine->orientation), length, line);
}
