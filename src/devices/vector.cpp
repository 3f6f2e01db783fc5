// The vector display: scaling, orientation, plain and antialiased lines,
// saturating colour adds and the incremental erase.
#include "devices/vector.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common.h"
#include "driver.h"
#include "log.h"
#include "options.h"
#include "osdepend.h"
#include "video/drawgfx.h"

// Points and clips gather in new_list, and vector_list_reset turns the drawn list into old_list.
// vector_video_update compares the two, erases the recorded pixels and draws the new list through
// vd.plot, which vector_video_start picks by colour depth. Each drawn entry remembers its range of
// the pixel record, so the next comparison can mark the dirty cells of changed lines. Start has to
// succeed before points are kept, and an update sets the scales and clip that the drawing
// functions read.
VectorDisplay vector_display = [] {
  VectorDisplay v{};
  v.intensity = 1.5f;
  v.gamma = 1.2f;
  return v;
}();

namespace {

VectorDisplay& vd = vector_display;

// The display's dirty grid as the update found it.
uint8_t* grid = nullptr;
int grid_cells = 0;

inline void mark_cell(int x, int y) {
  // A cell covers 16 by 16 pixels and a row holds 256 cells: pixel (40, 35) falls in column 2 of
  // row 2, cell 514.
  const int cell = (y >> 4) * 256 + (x >> 4);
  if (grid && cell >= 0 && cell < grid_cells) grid[cell] = 1;
}

void build_gamma_tables() {
  for (int i = 0; i < 256; i++) {
    int h = static_cast<int>(std::pow(i / 255.0, 1.0 / vd.gamma) * 255.0);
    if (h > 255) h = 255;
    vd.gamma_table[i] = static_cast<uint8_t>(h);
    // The reversed table gives the first pixel under an antialiased beam its share: for a positive
    // gamma, fraction 0 reads 255 and fraction 255 reads 0.
    vd.gamma_reverse[255 - i] = static_cast<uint8_t>(h);
  }
}

// High 32 bits of the signed 64-bit product.
inline int32_t mult_high(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 32); }

inline int screen_orientation() { return Machine->orientation & ORIENTATION_MASK; }
inline bool swaps_differ() {
  return ((vd.orientation ^ screen_orientation()) & ORIENTATION_SWAP_XY) != 0;
}

// Vector coordinates to 16.16 screen space.
void transform(int x, int y, int* xs_out, int* ys_out) {
  int32_t xs = mult_high(static_cast<int64_t>(x) * 16, vd.x_scale);
  int32_t ys = mult_high(static_cast<int64_t>(y) * 16, vd.y_scale);
  const bool differ = swaps_differ();
  // If the axes are about to be swapped, x has been scaled to the bitmap's height and is mirrored
  // within it. The screen's flips follow the swap and use the final axes.
  if (vd.orientation & ORIENTATION_FLIP_X) xs = ((differ ? vd.height : vd.width) - 1) * 65536 - xs;
  if (vd.orientation & ORIENTATION_FLIP_Y) ys = ((differ ? vd.width : vd.height) - 1) * 65536 - ys;
  if (differ) std::swap(xs, ys);
  const int screen = screen_orientation();
  if (screen & ORIENTATION_FLIP_X) xs = (vd.width - 1) * 65536 - xs;
  if (screen & ORIENTATION_FLIP_Y) ys = (vd.height - 1) * 65536 - ys;
  *xs_out = xs;
  *ys_out = ys;
}

// The plot functions index the bitmap on this test alone, so set_whole_clip and vector_set_clip
// must keep the limits within its width and height.
inline bool in_clip(int x, int y) {
  return x >= vd.clip_min_x && x < vd.clip_max_x && y >= vd.clip_min_y && y < vd.clip_max_y;
}

inline void record(int x, int y, int mark) {
  if (vd.pixel_count < VECTOR_PIXEL_RECORD_SIZE)
    vd.pixels[vd.pixel_count++] = (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y);
  if (mark) mark_cell(x, y);
}

// Each component of the colour times a 0-255 factor.
inline uint32_t scale_colour(uint32_t c, uint32_t f) {
  return (((c & 0xff) * f) >> 8) | ((((c >> 8) & 0xff) * f >> 8) << 8) | ((((c >> 16) & 0xff) * f >> 8) << 16);
}

void mark_entry(const VectorPoint& p) {
  const int first = p.first_pixel < 0 ? 0 : p.first_pixel;
  const int end = p.end_pixel > VECTOR_PIXEL_RECORD_SIZE ? VECTOR_PIXEL_RECORD_SIZE : p.end_pixel;
  for (int i = first; i < end; i++) {
    const uint32_t v = vd.pixels[i];
    mark_cell(static_cast<int>(v >> 16), static_cast<int>(v & 0xffff));
  }
}

// A line starts where the previous entry ended, so an entry is unchanged only if it and its
// predecessor both match. For old points A, B, C and new X, B, C, the first is changed, B too
// because its start moved, and C is unchanged. New points arrive with the changed status.
void compare_lists() {
  const int n = vd.old_count < vd.new_count ? vd.old_count : vd.new_count;
  int32_t old_clip[4] = {0, 0, 0, 0}, new_clip[4] = {0, 0, 0, 0};
  bool clips_match = true, last_match = false;
  for (int i = 0; i < n; i++) {
    const VectorPoint& o = vd.old_list[i];
    VectorPoint& w = vd.new_list[i];
    if (o.status == VECTOR_STATUS_CLIP || w.status == VECTOR_STATUS_CLIP) {
      if (o.status == VECTOR_STATUS_CLIP) {
        old_clip[0] = o.x, old_clip[1] = o.y, old_clip[2] = o.first_pixel, old_clip[3] = o.end_pixel;
      }
      if (w.status == VECTOR_STATUS_CLIP) {
        new_clip[0] = w.x, new_clip[1] = w.y, new_clip[2] = w.first_pixel, new_clip[3] = w.end_pixel;
      }
      clips_match = std::memcmp(old_clip, new_clip, sizeof old_clip) == 0;
      // A different clip cuts even identical lines differently, so the run of matches ends. Equal
      // clips leave last_match alone because a clip entry does not move the beam.
      if (!clips_match) last_match = false;
      if (o.status != VECTOR_STATUS_CLIP) mark_entry(o);
    } else if (clips_match && o.x == w.x && o.y == w.y && o.colour == w.colour && o.intensity == w.intensity) {
      if (last_match) {
        w.status = VECTOR_STATUS_UNCHANGED;
      } else {
        last_match = true;
        mark_entry(o);
      }
    } else {
      last_match = false;
      mark_entry(o);
    }
  }
  for (int i = n; i < vd.old_count; i++)
    if (vd.old_list[i].status != VECTOR_STATUS_CLIP) mark_entry(vd.old_list[i]);
}

// The recorded pixels go, last first. A pixel outside the bitmap given now
// (a smaller one than the last update's) is left alone.
void erase_pixels() {
  Bitmap* bm = vd.bitmap;
  const bool wide = Machine->color_depth == 32;
  for (int i = vd.pixel_count - 1; i >= 0; i--) {
    const uint32_t v = vd.pixels[i];
    const int x = static_cast<int>(v >> 16), y = static_cast<int>(v & 0xffff);
    if (x >= bm->width || y >= bm->height) continue;
    if (wide)
      static_cast<uint32_t*>(bm->line[y])[x] = 0;
    else
      static_cast<uint16_t*>(bm->line[y])[x] = 0;
  }
  vd.pixel_count = 0;
}

// Walks the longer axis pixel by pixel and carries the other in 16.16. Each step lays the beam's
// thickness across the shorter axis: a partly lit first pixel, whole pixels, then a partly lit
// last one.
void draw_antialiased(int x2, int y2, uint32_t colour, int mark) {
  int x = vd.beam_x, y = vd.beam_y;
  const int64_t dx = std::llabs(int64_t{x} - x2), dy = std::llabs(int64_t{y} - y2);
  auto span_of = [](int slope) {
    // Widens the beam by 1/cos of the slope so that slanted lines keep their thickness. At 45
    // degrees, index 2048, the table's last, turns a beam of 65536 into 92681.
    return mult_high(static_cast<int64_t>(vd.beam) * 16, vd.cosine[std::abs(slope) >> 5]);
  };
  // Dropping low bits of the divisor can push the quotient past 1.0, which would index beyond the
  // cosine table.
  auto clamp_slope = [](int64_t s) { return static_cast<int>(s < -0x10000 ? -0x10000 : s > 0x10000 ? 0x10000 : s); };
  auto edge = [&](int at) { return scale_colour(colour, vd.gamma_table[(at >> 8) & 0xff]); };
  if (dx >= dy) {
    const int step = x > x2 ? -1 : 1;
    const int64_t div = dx >> 12;
    // Ten pixels across and five down: 655360 >> 12 is 160, and 327680 * 16 / 160 is 32768, a
    // slope of 0.5. The divisor is 0 for lengths under 1/16 pixel.
    const int slope = div ? clamp_slope((static_cast<int64_t>(y2 - y) * 16) / div) : 0x10000;
    x >>= 16;
    const int xend = x2 >> 16;
    const int span = span_of(slope);
    if (!vd.beam_is_one) y -= span >> 1;
    for (;;) {
      const int yy = y >> 16, f = y & 0xffff;
      vd.plot(x, yy, scale_colour(colour, vd.gamma_reverse[(y >> 8) & 0xff]), mark);
      // What is left of the beam after the first pixel. With a fraction of 0x4000 and a span of
      // 0x20000, rest is 0x14000: the first pixel gets 3/4, one gets the full colour and the last
      // gets 1/4, before gamma.
      const int rest = f + span - 0x10000;
      const int n = rest >> 16;
      for (int k = 1; k <= n; k++) vd.plot(x, yy + k, colour, mark);
      vd.plot(x, yy + n + 1, edge(rest), mark);
      if (x == xend) break;
      x += step;
      y += slope;
    }
  } else {
    const int step = y > y2 ? -1 : 1;
    const int64_t div = dy >> 12;
    const int slope = div ? clamp_slope((static_cast<int64_t>(x2 - x) * 16) / div) : 0x10000;
    y >>= 16;
    const int yend = y2 >> 16;
    const int span = span_of(slope);
    if (!vd.beam_is_one) x -= span >> 1;
    for (;;) {
      const int xx = x >> 16, f = x & 0xffff;
      vd.plot(xx, y, scale_colour(colour, vd.gamma_reverse[(x >> 8) & 0xff]), mark);
      const int rest = f + span - 0x10000;
      const int n = rest >> 16;
      for (int k = 1; k <= n; k++) vd.plot(xx + k, y, colour, mark);
      vd.plot(xx + n + 1, y, edge(rest), mark);
      if (y == yend) break;
      y += step;
      x += slope;
    }
  }
}

// err falls by the shorter distance at each step and moves the other axis when it drops below 0.
// From (0,0) to (4,2) this plots (0,0), (1,0), (2,1), (3,1) and (4,2). A line of no length still
// gives one dot.
void draw_plain(int x2, int y2, uint32_t colour, int mark) {
  int x = vd.beam_x, y = vd.beam_y;
  const int dx = std::abs(x - x2), dy = std::abs(y - y2);
  const int sx = x <= x2 ? 1 : -1, sy = y <= y2 ? 1 : -1;
  if (dx >= dy) {
    int err = dx / 2;
    for (;;) {
      vd.plot(x, y, colour, mark);
      if (x == x2) break;
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    int err = dy / 2;
    for (;;) {
      vd.plot(x, y, colour, mark);
      if (y == y2) break;
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

void set_whole_clip() {
  vd.clip_min_x = 0;
  vd.clip_min_y = 0;
  vd.clip_max_x = vd.width;
  vd.clip_max_y = vd.height;
}

}  // namespace

int vector_video_start() {
  vector_video_stop();  // a start without a stop keeps nothing of the last one
  vd.antialias = options.antialias;
  vd.translucency = options.translucency;
  vd.beam = options.beam;
  vd.flicker = options.vector_flicker;
  vd.flicker_level = static_cast<int>(vd.flicker * 2.55f);
  vd.beam_is_one = vd.beam == 0x10000;
  vd.pixel_count = 0;
  vd.new_count = vd.old_count = 0;
  vd.runs = 0;

  if (Machine->color_depth == 15)
    vd.plot = vector_plot_pixel_15;
  else if (Machine->color_depth == 32)
    vd.plot = vector_plot_pixel_32;
  else {
    log_printf("Vector games have to use direct RGB modes!\n");
    return 1;
  }

  vd.cosine = new (std::nothrow) uint32_t[VECTOR_COSINE_SIZE];
  vd.pixels = new (std::nothrow) uint32_t[VECTOR_PIXEL_RECORD_SIZE];
  vd.new_list = new (std::nothrow) VectorPoint[VECTOR_LIST_SIZE]();
  vd.old_list = new (std::nothrow) VectorPoint[VECTOR_LIST_SIZE]();
  if (!vd.cosine || !vd.pixels || !vd.new_list || !vd.old_list) {
    vector_video_stop();
    return 1;
  }
  // Entry i is 1/cos for a slope of i/2048, scaled by 2^28; with the factor 16 in span_of that
  // cancels the 32-bit shift of mult_high.
  for (int i = 0; i < VECTOR_COSINE_SIZE; i++)
    vd.cosine[i] = static_cast<uint32_t>(268435456.0 / std::cos(std::atan(i / 2048.0)) + 0.5);
  // Flips and swap have to be set after a start, since it drops earlier ones.
  vd.orientation = 0;
  build_gamma_tables();
  return 0;
}

void vector_video_stop() {
  delete[] vd.cosine;
  delete[] vd.pixels;
  delete[] vd.new_list;
  delete[] vd.old_list;
  vd.cosine = nullptr;
  vd.pixels = nullptr;
  vd.new_list = vd.old_list = nullptr;
  vd.pixel_count = vd.new_count = vd.old_count = 0;
}

void vector_video_update(Bitmap* bitmap, int full_refresh) {
  if (!vd.new_list) return;
  if (full_refresh) bitmap_fill(bitmap, 0, nullptr);
  grid = osd_dirty_grid(&grid_cells);

  vd.bitmap = bitmap;
  vd.width = bitmap->width;
  vd.height = bitmap->height;
  // With a shift of 16 this is 2^28. For a span of 256 and a width of 512, x_scale becomes 2^29,
  // and transform turns x = 100 << 16 into exactly 200.0 in 16.16.
  const int64_t v = int64_t{1} << (44 - vd.coordinate_shift);
  // A visible area of one column or row counts as a span of 1.
  const ClipRect& va = Machine->visible_area;
  const int64_t span_x = va.max_x - va.min_x > 0 ? va.max_x - va.min_x : 1;
  const int64_t span_y = va.max_y - va.min_y > 0 ? va.max_y - va.min_y : 1;
  const int64_t xf = v / span_x, yf = v / span_y;
  if (swaps_differ()) {
    vd.x_scale = xf * vd.height;
    vd.y_scale = yf * vd.width;
  } else {
    vd.x_scale = xf * vd.width;
    vd.y_scale = yf * vd.height;
  }
  set_whole_clip();
  vd.runs = 0;

  // The comparison reads the old pixel record, which the erase empties and the drawing then
  // refills, so this order is fixed.
  compare_lists();
  erase_pixels();

  for (int i = 0; i < vd.new_count; i++) {
    VectorPoint& p = vd.new_list[i];
    if (p.status == VECTOR_STATUS_CLIP) {
      vector_set_clip(p.x, p.y, p.first_pixel, p.end_pixel);
    } else {
      // The range is noted for the next comparison. Clip entries hold coordinates in these fields
      // and must keep them.
      p.first_pixel = vd.pixel_count;
      vector_draw_line(p.x, p.y, p.colour, vd.gamma_table[p.intensity & 0xff], p.status);
      p.end_pixel = vd.pixel_count;
    }
  }
}

void vector_list_reset() {
  // Only the first reset after an update swaps. A further one just drops the points gathered
  // since, so old_list remains the last drawn picture.
  if (vd.runs == 0) {
    std::swap(vd.new_list, vd.old_list);
    vd.old_count = vd.new_count;
  }
  vd.new_count = 0;
  vd.runs++;
}

namespace {

void append(const VectorPoint& p) {
  if (!vd.new_list) return;
  vd.new_list[vd.new_count++] = p;
  // The count is held at 4999, so the slot at index 4999 takes each surplus entry in turn and is
  // not drawn.
  if (vd.new_count > VECTOR_LIST_SIZE - 1) {
    vd.new_count = VECTOR_LIST_SIZE - 1;
    log_printf("*** Warning! Vector list overflow!\n");
  }
}

}  // namespace

void vector_list_add_point(int x, int y, int colour, int intensity) {
  int i = static_cast<int>(static_cast<float>(intensity) * vd.intensity);
  if (i >= 256) i = 255;
  if (vd.flicker_level && i > 0) {
    const int r = std::rand() & 0xff;
    // With flicker 10 the level is 25: an intensity of 200 becomes 209 for r = 0 and 190 for r =
    // 255. Intensity 0 is left out, so blank moves stay blank.
    i += ((128 - r) * i * vd.flicker_level) >> 16;
    i = i < 0 ? 0 : i > 255 ? 255 : i;
  }
  append(VectorPoint{x, y, colour, i, 0, 0, VECTOR_STATUS_CHANGED});
}

void vector_list_add_clip(int x1, int y1, int x2, int y2) {
  append(VectorPoint{x1, y1, 0, 0, x2, y2, VECTOR_STATUS_CLIP});
}

void vector_set_clip(int x1, int y1, int x2, int y2) {
  if (!(x1 < x2 && y1 < y2)) {
    log_printf("Error in clipping parameters.\n");
    set_whole_clip();
    return;
  }
  int32_t ax = mult_high(static_cast<int64_t>(x1) * 16, vd.x_scale);
  int32_t ay = mult_high(static_cast<int64_t>(y1) * 16, vd.y_scale);
  int32_t bx = mult_high(static_cast<int64_t>(x2) * 16, vd.x_scale);
  int32_t by = mult_high(static_cast<int64_t>(y2) * 16, vd.y_scale);
  // Mirroring swaps the roles of the ends: with a size of 100, 10 to 30 becomes 69 to 89, and lo
  // stays below hi.
  auto mirror = [](int32_t& lo, int32_t& hi, int size) {
    const int32_t top = (size - 1) * 65536;
    const int32_t new_lo = top - hi;
    hi = top - lo;
    lo = new_lo;
  };
  if (vd.orientation & ORIENTATION_FLIP_X) mirror(ax, bx, vd.width);
  if (vd.orientation & ORIENTATION_FLIP_Y) mirror(ay, by, vd.height);
  if (swaps_differ()) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  const int screen = screen_orientation();
  if (screen & ORIENTATION_FLIP_X) mirror(ax, bx, vd.width);
  if (screen & ORIENTATION_FLIP_Y) mirror(ay, by, vd.height);
  vd.clip_min_x = ax >> 16 < 0 ? 0 : ax >> 16;
  vd.clip_min_y = ay >> 16 < 0 ? 0 : ay >> 16;
  vd.clip_max_x = bx >> 16 > vd.width ? vd.width : bx >> 16;
  vd.clip_max_y = by >> 16 > vd.height ? vd.height : by >> 16;
}

namespace {

void set_orientation_bit(int bit, int flag) {
  if (flag)
    vd.orientation |= bit;
  else
    vd.orientation &= ~bit;
}

}  // namespace

void vector_set_flip_x(int flag) { set_orientation_bit(ORIENTATION_FLIP_X, flag); }
void vector_set_flip_y(int flag) { set_orientation_bit(ORIENTATION_FLIP_Y, flag); }
void vector_set_swap_xy(int flag) { set_orientation_bit(ORIENTATION_SWAP_XY, flag); }
void vector_set_shift(int shift) { vd.coordinate_shift = shift; }

void vector_intensity_set(float intensity) { vd.intensity = intensity; }
float vector_intensity_get() { return vd.intensity; }
void vector_flicker_set(float flicker) {
  vd.flicker = flicker;
  vd.flicker_level = static_cast<int>(flicker * 2.55f);
}
float vector_flicker_get() { return vd.flicker; }
void vector_gamma_set(float gamma) {
  vd.gamma = gamma;
  build_gamma_tables();
}
float vector_get_gamma() { return vd.gamma; }

void vector_plot_pixel_15(int x, int y, uint32_t colour, int mark) {
  if (!in_clip(x, y)) return;
  uint16_t& p = static_cast<uint16_t*>(vd.bitmap->line[y])[x];
  // Red needs no mask because scale_colour leaves nothing above bit 23. Sums are capped at 31, so
  // crossing lines brighten without one component spilling into the next.
  uint32_t r = ((p >> 10) & 31) + (colour >> 19);
  uint32_t g = ((p >> 5) & 31) + ((colour >> 11) & 31);
  uint32_t b = (p & 31) + ((colour >> 3) & 31);
  if (r > 31) r = 31;
  if (g > 31) g = 31;
  if (b > 31) b = 31;
  p = static_cast<uint16_t>((r << 10) | (g << 5) | b);
  record(x, y, mark);
}

void vector_plot_pixel_32(int x, int y, uint32_t colour, int mark) {
  if (!in_clip(x, y)) return;
  uint32_t& p = static_cast<uint32_t*>(vd.bitmap->line[y])[x];
  uint32_t r = ((p >> 16) & 255) + ((colour >> 16) & 255);
  uint32_t g = ((p >> 8) & 255) + ((colour >> 8) & 255);
  uint32_t b = (p & 255) + (colour & 255);
  if (r > 255) r = 255;
  if (g > 255) g = 255;
  if (b > 255) b = 255;
  p = (r << 16) | (g << 8) | b;
  record(x, y, mark);
}

void vector_draw_line(int x, int y, int colour, int intensity, int mark) {
  int x2, y2;
  transform(x, y, &x2, &y2);
  if (vd.antialias) {
    if (vd.beam_is_one) {
      x2 = (x2 + 0x8000) & ~0xffff;
      y2 = (y2 + 0x8000) & ~0xffff;
    }
  } else {
    x2 >>= 16;
    y2 >>= 16;
  }
  if (intensity != 0) {
    const uint32_t c = scale_colour(static_cast<uint32_t>(colour), static_cast<uint32_t>(intensity));
    if (vd.antialias)
      draw_antialiased(x2, y2, c, mark);
    else
      draw_plain(x2, y2, c, mark);
  }
  // Stored in the units of the current mode, so the next line starts at exactly the rounded or
  // truncated end.
  vd.beam_x = x2;
  vd.beam_y = y2;
}
