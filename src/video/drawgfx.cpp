// The public drawing calls: argument checks, pen-mode fallbacks and the
// machine's orientation, then the core for the destination's depth.
#include "video/drawgfx.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "cpuexec.h"
#include "driver.h"
#include "host_cpu.h"
#include "log.h"
#include "osdepend.h"
#include "ui/ui.h"
#include "video/gfx.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Set for x86-64 builds only. It merely compiles the AVX2 fill in; bitmap_fill still asks the
// processor at run time.
#define ZOLT_FILL_AVX2 1
#endif

// Row a holds each 8-bit value scaled by a/256. There are 257 rows so that level 256 returns the
// value unchanged; at level 128 the value 200 becomes 100.
uint8_t alpha_tables[257][256];
// The starting pair is full source and no destination, which amounts to no blending.
uint8_t* alpha_source_row = alpha_tables[256];
uint8_t* alpha_dest_row = alpha_tables[0];
// While this is 0, common_drawgfx replaces the alpha modes with plain transparency.
int alpha_enabled = 0;
uint8_t pen_draw_mode_table[256];
uint16_t* palette_shadow_lookup = nullptr;
// Null until set elsewhere. The shared line and rotate-zoom loops accept null and then skip the
// priority writes.
Bitmap* priority_layer = nullptr;
int priority_write_value = 31;
int shadow_mark_disabled = 0;

// Must run before the tables are used, as they start out all zero. It also puts both row pointers
// back to the unblended pair, dropping any level chosen before.
void alpha_tables_init() {
  for (int a = 0; a <= 256; a++)
    for (int v = 0; v < 256; v++) alpha_tables[a][v] = static_cast<uint8_t>((v * a) >> 8);
  alpha_source_row = alpha_tables[256];
  alpha_dest_row = alpha_tables[0];
}

namespace {

// Places a width x height block at (sx, sy) on dest in the machine's
// orientation: the axes swap, then a mirrored axis moves the position and the
// clip; flip_with_mirror also turns the block's own flips with a mirror.
void orient(const Bitmap* dest, int width, int height, int& sx, int& sy, int& flipx, int& flipy, ClipRect& c,
            bool flip_with_mirror) {
  // The swap comes first because the mirrors work on bitmap axes. Width and height are not
  // swapped, so they must already be the block's size as it lies in the bitmap.
  const int orientation = Machine->orientation;
  if (orientation & ORIENTATION_SWAP_XY) {
    std::swap(sx, sy);
    std::swap(flipx, flipy);
    std::swap(c.min_x, c.min_y);
    std::swap(c.max_x, c.max_y);
  }
  if (orientation & ORIENTATION_FLIP_X) {
    // A block 16 wide at 10 on a bitmap 320 wide moves to 294. The clip is mirrored with it, so
    // the same part of the block stays visible.
    sx = dest->width - width - sx;
    mirror_range(c.min_x, c.max_x, dest->width);
    if (flip_with_mirror) flipx = !flipx;
  }
  if (orientation & ORIENTATION_FLIP_Y) {
    sy = dest->height - height - sy;
    mirror_range(c.min_y, c.max_y, dest->height);
    if (flip_with_mirror) flipy = !flipy;
  }
}

void unsupported_depth(const char* call, const Bitmap* dest) {
  log_printf("%s: destination depth %d not supported\n", call, dest->depth);
}

// Shared path of the drawgfx calls: validates, wraps code and color, settles the pen mode, then
// orients and dispatches. The arguments are its own copies and are rewritten on the way.
void common_drawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx,
                    int sy, const ClipRect* clip, int pen_mode, uint32_t trans, Bitmap* pri_bitmap,
                    uint32_t pri_mask) {
  if (!gfx) {
    ui_show_message("drawgfx() gfx == 0");
    return;
  }
  // Raw modes do without a colortable, so only the others need one.
  if (!gfx->colortable && !pen_mode_is_raw(pen_mode)) {
    ui_show_message("drawgfx() gfx->colortable == 0");
    return;
  }
  // Guards the modulo below against a zero total. Codes past the end wrap: code 70 in a set of 64
  // draws element 6.
  if (gfx->total <= 0) return;
  if (code >= static_cast<uint32_t>(gfx->total)) code %= static_cast<uint32_t>(gfx->total);
  if (!pen_mode_is_raw(pen_mode)) {
    // The same guard and wrap for colours, skipped for raw modes.
    if (gfx->total_colors <= 0) return;
    if (color >= static_cast<uint32_t>(gfx->total_colors)) color %= static_cast<uint32_t>(gfx->total_colors);
  }
  // These fallbacks must come before the pen_usage test, which looks at the mode and pen they
  // leave behind.
  if (!alpha_enabled) {
    if (pen_mode == PEN_MODE_ALPHA_ONE_PEN) {
      // Approximates blending by showing the second pen on every other frame. For trans 0x030f,
      // odd frames hide pens 15 and 3 (mask 0x8008), while even frames hide pen 15 alone.
      if (cpu_frame_number() & 1) {
        pen_mode = PEN_MODE_TRANSPARENT_MASK;
        trans = (1u << (trans & 31)) | (1u << ((trans >> 8) & 31));
      } else {
        pen_mode = PEN_MODE_TRANSPARENT_PEN;
        trans &= 0xff;
      }
    } else if (pen_mode == PEN_MODE_ALPHA) {
      // Without blending the element is drawn solid, with the pen in the low byte left out.
      pen_mode = PEN_MODE_TRANSPARENT_PEN;
      trans &= 0xff;
    }
  }
  // pen_usage holds one bit per pen used by the element, which can settle the draw early. With pen
  // 0 transparent, usage 0x1 draws nothing, 0x6 becomes opaque, and 0x3 still needs the test per
  // pixel.
  if ((pen_mode == PEN_MODE_TRANSPARENT_PEN || pen_mode == PEN_MODE_TRANSPARENT_MASK) && gfx->pen_usage) {
    const uint32_t used = gfx->pen_usage[code];
    // A pen of 32 or more has no bit in the mask, and shifting by it would be undefined, so it
    // counts as no bit.
    const uint32_t transparent =
        pen_mode == PEN_MODE_TRANSPARENT_MASK ? trans : (trans < 32 ? 1u << trans : 0u);
    if ((used & ~transparent) == 0) return;         // every pen used is transparent
    if ((used & transparent) == 0) pen_mode = PEN_MODE_OPAQUE;  // none is
  }
  // Works on a copy because orient changes the rectangle and the caller's clip is const. A null
  // clip stays null for the core.
  ClipRect c{};
  if (clip) c = *clip;
  orient(dest, gfx->width, gfx->height, sx, sy, flipx, flipy, c, true);
  const ClipRect* cp = clip ? &c : nullptr;
  // From here on, position, flips and clip are in bitmap coordinates.
  switch (dest->depth) {
    case 15:
    case 16:
      drawgfx_d16(dest, gfx, code, color, flipx, flipy, sx, sy, cp, pen_mode, trans, pri_bitmap, pri_mask);
      break;
    case 8:
      drawgfx_d8(dest, gfx, code, color, flipx, flipy, sx, sy, cp, pen_mode, trans, pri_bitmap, pri_mask);
      break;
    case 32:
      drawgfx_d32(dest, gfx, code, color, flipx, flipy, sx, sy, cp, pen_mode, trans, pri_bitmap, pri_mask);
      break;
    default:
      unsupported_depth("drawgfx", dest);
      break;
  }
}

}  // namespace

void drawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
             const ClipRect* clip, int pen_mode, uint32_t transparent_value) {
  // No priority bitmap and an empty mask: the draw takes no part in priorities.
  common_drawgfx(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, nullptr, 0);
}

void pdrawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
              const ClipRect* clip, int pen_mode, uint32_t transparent_value, uint32_t priority_mask) {
  // Bit 31 is added to whatever mask the caller gives; pdrawgfx_plain_mask passes its mask on as
  // it is, and is otherwise the same.
  common_drawgfx(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, priority_layer,
                 priority_mask | 0x80000000u);
}

void pdrawgfx_plain_mask(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx,
                         int sy, const ClipRect* clip, int pen_mode, uint32_t transparent_value,
                         uint32_t priority_mask) {
  common_drawgfx(dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode, transparent_value, priority_layer,
                 priority_mask);
}

void copybitmap(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                int pen_mode, uint32_t transparent_value) {
  // Source pixels are taken as final values here, so the ordinary modes become their raw forms.
  // Modes not listed pass through unchanged.
  if (pen_mode == PEN_MODE_OPAQUE) {
    pen_mode = PEN_MODE_OPAQUE_RAW;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_PEN) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN_RAW;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_COLOR) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN_RAW;
    // The raw copy compares finished pixels, so the colour number must first become the pixel
    // value that the palette gives it. The number must lie inside Machine->pens.
    transparent_value = Machine->pens[transparent_value];
  }
  copybitmap_transformed(dest, source, flipx, flipy, sx, sy, clip, pen_mode, transparent_value);
}

// Expects a pen mode already reduced to one the cores take; it does no mapping itself.
// copybitmap_scroll calls it directly for each piece.
void copybitmap_transformed(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                            int pen_mode, uint32_t transparent_value) {
  ClipRect c{};
  if (clip) c = *clip;
  // The flips are not toggled with a mirror: the source bitmap's pixels must already lie in the
  // screen's orientation, unlike those of a graphics element.
  orient(dest, source->width, source->height, sx, sy, flipx, flipy, c, false);
  const ClipRect* cp = clip ? &c : nullptr;
  switch (dest->depth) {
    case 15:
    case 16:
      copybitmap_d16(dest, source, flipx, flipy, sx, sy, cp, pen_mode, transparent_value);
      break;
    case 8:
      // The 8- and 32-bit cores read the source with the destination's pixel type, so a source of
      // another depth is silently not drawn.
      if (source->depth == 8) copybitmap_d8(dest, source, flipx, flipy, sx, sy, cp, pen_mode, transparent_value);
      break;
    case 32:
      if (source->depth == 32) copybitmap_d32(dest, source, flipx, flipy, sx, sy, cp, pen_mode, transparent_value);
      break;
    default:
      unsupported_depth("copybitmap", dest);
      break;
  }
}

void copyrozbitmap(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
                   int incyy, int wraparound, const ClipRect* clip, int pen_mode, uint32_t transparent_pen,
                   uint32_t priority) {
  // Opaque is expressed as a transparent value that no 8- or 16-bit pixel can equal, which leaves
  // a single mode for the cores.
  if (pen_mode == PEN_MODE_OPAQUE) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN;
    transparent_pen = 0xffffffffu;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_COLOR) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN;
    transparent_pen = Machine->pens[transparent_pen];
  }
  // After the rewrites above, any other mode is refused before a pixel is touched.
  if (pen_mode != PEN_MODE_TRANSPARENT_PEN) {
    ui_show_message("copyrozbitmap unsupported trans %02x", pen_mode);
    return;
  }
  // Start, steps and clip go on in game coordinates, because rozcopy applies the orientation
  // itself; calling orient here would apply it twice.
  switch (dest->depth) {
    case 15:
    case 16:
      copyrozbitmap_d16(dest, source, startx, starty, incxx, incxy, incyx, incyy, wraparound, clip, pen_mode,
                        transparent_pen, priority);
      break;
    case 8:
      if (source->depth == 8)
        copyrozbitmap_d8(dest, source, startx, starty, incxx, incxy, incyx, incyy, wraparound, clip, pen_mode,
                         transparent_pen, priority);
      break;
    case 32:
      if (source->depth == 32)
        copyrozbitmap_d32(dest, source, startx, starty, incxx, incxy, incyx, incyy, wraparound, clip, pen_mode,
                          transparent_pen, priority);
      break;
    default:
      unsupported_depth("copyrozbitmap", dest);
      break;
  }
}

namespace {

// A scroll value as a position in 0..size: v mod size, or size - (-v mod size).
int scroll_into_range(int v, int size) {
  // 64 bits let the most negative int be negated. For size 256, 300 gives 44 and -10 gives 246;
  // -256 gives 256 rather than 0, which the paired copies at s and s - size also cover. The size
  // must not be 0.
  const long long value = v;
  return static_cast<int>(value >= 0 ? value % size : size - (-value) % size);
}

ClipRect intersect(const ClipRect& a, const ClipRect& b) {
  // Rectangles that do not meet give a minimum above its maximum, which the callers test for.
  return {std::max(a.min_x, b.min_x), std::min(a.max_x, b.max_x), std::max(a.min_y, b.min_y),
          std::min(a.max_y, b.max_y)};
}

// The first index after i whose value differs from values[i].
int run_end(const int* values, int count, int i) {
  // Starting at i + 1 makes the result larger than i, so the band loops move on at each pass.
  int j = i + 1;
  while (j < count && values[j] == values[i]) j++;
  return j;
}

}  // namespace

void copybitmap_scroll(Bitmap* dest, Bitmap* source, int rows, const int* rowscroll, int cols, const int* colscroll,
                       const ClipRect* clip, int pen_mode, uint32_t transparent_value) {
  // The same reduction as in copybitmap, done once here because the pieces below go straight to
  // copybitmap_transformed.
  if (pen_mode == PEN_MODE_OPAQUE) {
    pen_mode = PEN_MODE_OPAQUE_RAW;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_PEN) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN_RAW;
  } else if (pen_mode == PEN_MODE_TRANSPARENT_COLOR) {
    pen_mode = PEN_MODE_TRANSPARENT_PEN_RAW;
    transparent_value = Machine->pens[transparent_value];
  }
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  // With no scroll values this is one plain copy at the origin, without wrapping.
  if (rows == 0 && cols == 0) {
    copybitmap_transformed(dest, source, 0, 0, 0, 0, clip, pen_mode, transparent_value);
    return;
  }
  // Bands and positions in game coordinates.
  const bool swap = Machine->orientation & ORIENTATION_SWAP_XY;
  // Both bitmaps are stored in screen orientation, so on a swapped machine the game's width is the
  // bitmap's height.
  const int srcw = swap ? source->height : source->width, srch = swap ? source->width : source->height;
  const int dstw = swap ? dest->height : dest->width, dsth = swap ? dest->width : dest->height;
  const ClipRect area = clip ? *clip : ClipRect{0, dstw - 1, 0, dsth - 1};
  // Draws the whole source at (sx, sy), limited to one band. The band is in game coordinates, and
  // copybitmap_transformed orients it along with the position.
  auto copy = [&](int sx, int sy, const ClipRect& band) {
    const ClipRect c = intersect(band, area);
    if (c.min_x > c.max_x || c.min_y > c.max_y) return;
    copybitmap_transformed(dest, source, 0, 0, sx, sy, &c, pen_mode, transparent_value);
  };

  if (cols == 0) {  // each band of rows scrolls horizontally
    // rows should divide the height evenly, since any remainder belongs to no band. 256 lines in
    // 32 rows give bands of 8.
    const int band = srch / rows;
    for (int i = 0; i < rows;) {
      const int j = run_end(rowscroll, rows, i);
      const int s = scroll_into_range(rowscroll[i], srcw);
      const ClipRect rect{area.min_x, area.max_x, i * band, j * band - 1};
      // Two copies make the wrap. With s 44 and width 256 the first covers columns 44 to 299 and
      // the second -212 to 43, leaving no gap.
      copy(s, 0, rect);
      copy(s - srcw, 0, rect);
      i = j;
    }
  } else if (rows == 0) {  // each band of columns scrolls vertically
    // The same scheme with the axes exchanged: bands of columns, and a vertical pair of copies.
    const int band = srcw / cols;
    for (int i = 0; i < cols;) {
      const int j = run_end(colscroll, cols, i);
      const int s = scroll_into_range(colscroll[i], srch);
      const ClipRect rect{i * band, j * band - 1, area.min_y, area.max_y};
      copy(0, s, rect);
      copy(0, s - srch, rect);
      i = j;
    }
  } else if (rows == 1 && cols == 1) {
    const int sx = scroll_into_range(rowscroll[0], srcw), sy = scroll_into_range(colscroll[0], srch);
    // Tiles the area, starting one source size before the scroll position so that the first tile
    // begins at or before 0. With sx 44, width 256 and a destination 320 wide, x takes -212, 44
    // and 300.
    for (int y = sy - srch; y < dsth; y += srch)
      for (int x = sx - srcw; x < dstw; x += srcw) copy(x, y, area);
  } else if (rows == 1) {  // column bands scroll vertically, all moved by one horizontal scroll
    const int sx = scroll_into_range(rowscroll[0], srcw);
    const int band = srcw / cols;
    for (int i = 0; i < cols;) {
      const int j = run_end(colscroll, cols, i);
      const int sy = scroll_into_range(colscroll[i], srch);
      for (int x = sx - srcw; x < dstw; x += srcw) {
        // Bands belong to source columns, so they travel with the horizontal scroll. With band 8,
        // the band i = 2 of the tile at x = 44 covers columns 60 to 67.
        const ClipRect rect{x + i * band, x + j * band - 1, area.min_y, area.max_y};
        copy(x, sy, rect);
        copy(x, sy - srch, rect);
      }
      i = j;
    }
  } else if (cols == 1) {  // row bands scroll horizontally, all moved by one vertical scroll
    const int sy = scroll_into_range(colscroll[0], srch);
    const int band = srch / rows;
    for (int i = 0; i < rows;) {
      const int j = run_end(rowscroll, rows, i);
      const int sx = scroll_into_range(rowscroll[i], srcw);
      for (int y = sy - srch; y < dsth; y += srch) {
        // Here the bands move with the vertical tile position y, while each keeps its own
        // horizontal scroll.
        const ClipRect rect{area.min_x, area.max_x, y + i * band, y + j * band - 1};
        copy(sx, y, rect);
        copy(sx - srcw, y, rect);
      }
      i = j;
    }
  } else {
    // Several row values together with several column values draw nothing and leave just this log
    // line.
    log_printf("copybitmap_scroll: %d row and %d column scroll values at once not supported\n", rows, cols);
  }
}

namespace {

#ifdef ZOLT_FILL_AVX2
// Rows of `bytes` bytes (at least 32, a whole number of pattern periods)
// from line[y] + offset for y in [first, last], each with 32-byte stores of
// the 4-byte pattern; the last store of a row overlaps the one before it.
__attribute__((target("avx2"))) void fill_rows_avx2(Bitmap* dest, size_t offset, size_t bytes, int first, int last,
                                                    uint32_t pattern) {
  // The target attribute compiles this one function for AVX2, so a caller must check
  // host_cpu::avx2() first.
  const __m256i v = _mm256_set1_epi32(static_cast<int>(pattern));
  // Whole stores before the last one, in groups of four and the rest.
  const size_t blocks = (bytes - 1) / 32, groups = blocks / 4, rest = blocks % 4;
  // For 200 bytes there are 6 whole stores before the last: one group of four (128 bytes), two
  // more up to 192, and the last at 168 to 199.
  for (int y = first; y <= last; y++) {
    uint8_t* p = static_cast<uint8_t*>(dest->line[y]) + offset;
    // Ends exactly at the row's end, so nothing past it is written. It stays in step with the
    // pattern because the row length is a whole number of periods.
    uint8_t* const tail = p + bytes - 32;
    for (size_t g = groups; g; g--, p += 128) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), v);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), v);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 96), v);
    }
    // The cases fall through, so a rest of 3 writes all three stores, the farthest first.
    switch (rest) {
      case 3: _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), v); [[fallthrough]];
      case 2: _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), v); [[fallthrough]];
      case 1: _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); break;
      default: break;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tail), v);
  }
}
#endif

}  // namespace

void bitmap_fill(Bitmap* dest, uint32_t pen, const ClipRect* clip) {
  // The full bitmap is already in screen coordinates; just a caller's clip needs the orientation
  // applied.
  ClipRect c{0, dest->width - 1, 0, dest->height - 1};
  if (clip) {
    c = *clip;
    const int orientation = Machine->orientation;
    if (orientation & ORIENTATION_SWAP_XY) {
      std::swap(c.min_x, c.min_y);
      std::swap(c.max_x, c.max_y);
    }
    if (orientation & ORIENTATION_FLIP_X) mirror_range(c.min_x, c.max_x, dest->width);
    if (orientation & ORIENTATION_FLIP_Y) mirror_range(c.min_y, c.max_y, dest->height);
    // Cut to the bitmap after the mirroring, when the clip and these limits share the same axes.
    // The row writes below have no other bounds check.
    c = intersect(c, ClipRect{0, dest->width - 1, 0, dest->height - 1});
  }
  if (c.min_x > c.max_x || c.min_y > c.max_y) return;
  const MachineDefinition* md = Machine->machine;
  // The area is reported in bitmap coordinates, after clipping, and before the early return of the
  // AVX2 path.
  if (md && (md->video_attributes & VIDEO_SUPPORTS_DIRTY)) osd_mark_dirty_area(c.min_x, c.min_y, c.max_x, c.max_y);
  const size_t n = static_cast<size_t>(c.max_x - c.min_x + 1);
  auto row = [&](int y, size_t bytes_per_pixel) {
    return static_cast<uint8_t*>(dest->line[y]) + static_cast<size_t>(c.min_x) * bytes_per_pixel;
  };
  // Needs the first row filled beforehand; the other rows are then plain copies of it.
  auto copy_first_row = [&](size_t bytes_per_pixel) {
    for (int y = c.min_y + 1; y <= c.max_y; y++) std::memcpy(row(y, bytes_per_pixel), row(c.min_y, bytes_per_pixel), n * bytes_per_pixel);
  };
#ifdef ZOLT_FILL_AVX2
  // 16- and 32-bit rows of 32 bytes or more: stores of the pen pattern,
  // with no first row to copy from.
  if (dest->depth != 8 && host_cpu::avx2()) {
    // Depths other than 8, 15 and 16 count as 4 bytes per pixel, matching the default case of the
    // switch below.
    const size_t bytes_per_pixel = dest->depth == 15 || dest->depth == 16 ? 2 : 4;
    // In a shorter row the last 32-byte store would begin before the row's first pixel, so such
    // fills go on to the switch.
    if (n * bytes_per_pixel >= 32) {
      // A 16-bit pen is doubled to fill the 4-byte pattern: 0x1234 becomes 0x12341234.
      const uint32_t pattern = bytes_per_pixel == 4 ? pen : (pen & 0xffff) * 0x10001u;
      fill_rows_avx2(dest, static_cast<size_t>(c.min_x) * bytes_per_pixel, n * bytes_per_pixel, c.min_y, c.max_y,
                     pattern);
      return;
    }
  }
#endif
  switch (dest->depth) {
    case 8:
      for (int y = c.min_y; y <= c.max_y; y++) std::memset(row(y, 1), static_cast<uint8_t>(pen), n);
      break;
    case 15:
    case 16:
      // memset repeats a single byte, so it serves 16-bit pens whose two bytes agree, such as
      // 0x2121. Others fill one row and copy it down.
      if ((pen & 0xff) == ((pen >> 8) & 0xff)) {
        for (int y = c.min_y; y <= c.max_y; y++) std::memset(row(y, 2), static_cast<uint8_t>(pen), n * 2);
      } else {
        std::fill_n(reinterpret_cast<uint16_t*>(row(c.min_y, 2)), n, static_cast<uint16_t>(pen));
        copy_first_row(2);
      }
      break;
    default:
      if (pen == 0) {
        for (int y = c.min_y; y <= c.max_y; y++) std::memset(row(y, 4), 0, n * 4);
      } else {
        std::fill_n(reinterpret_cast<uint32_t*>(row(c.min_y, 4)), n, pen);
        copy_first_row(4);
      }
      break;
  }
}
