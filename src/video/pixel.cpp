// The pixel access family: one small function per depth, dirty marking and
// orientation, each doing only its own mapping.
#include "video/pixel.h"

#include <algorithm>
#include <utility>

#include "driver.h"
#include "osdepend.h"
#include "video/gfx.h"

namespace {

// Game point to bitmap point: swap first, then the flips against the
// bitmap's own width and height.
template <int O>
inline void map_point(int width, int height, int& x, int& y) {
  // In a bitmap 320 wide, swap with flip X takes game point (10, 20) to (20, 10) and then to (299,
  // 10). Flipping before the swap would mirror the other game axis.
  if constexpr ((O & ORIENTATION_SWAP_XY) != 0) std::swap(x, y);
  if constexpr ((O & ORIENTATION_FLIP_X) != 0) x = width - 1 - x;
  if constexpr ((O & ORIENTATION_FLIP_Y) != 0) y = height - 1 - y;
}

// Does no clipping, so the mapped point must lie inside the bitmap. The pen is cut to the pixel
// size, 0x12345 becoming 0x2345 at 16 bits, and the dirty mark uses the mapped point.
template <typename Pixel, bool Dirty, int O>
void put_pixel_member(Bitmap* b, int x, int y, uint32_t pen) {
  map_point<O>(b->width, b->height, x, y);
  static_cast<Pixel*>(b->line[y])[x] = static_cast<Pixel>(pen);
  if constexpr (Dirty) osd_mark_dirty_area(x, y, x, y);
}

// Applies the same mapping as put_pixel_member, so a point reads back what was written there, cut
// to the pixel size.
template <typename Pixel, int O>
uint32_t get_pixel_member(Bitmap* b, int x, int y) {
  map_point<O>(b->width, b->height, x, y);
  return static_cast<const Pixel*>(b->line[y])[x];
}

template <typename Pixel, bool Dirty, int O>
void fill_box_member(Bitmap* b, int x, int y, int width, int height, uint32_t pen) {
  // Needed before the corners are sorted: a width of 0 at x = 10 gives corners 10 and 9, which the
  // swap below would turn into a box two pixels wide.
  if (width <= 0 || height <= 0) return;
  int x1 = x, y1 = y, x2 = x + width - 1, y2 = y + height - 1;
  map_point<O>(b->width, b->height, x1, y1);
  map_point<O>(b->width, b->height, x2, y2);
  // A flip reverses the corners. With flip X in a bitmap 320 wide, columns 10 to 14 map to 309 and
  // 305, and the loops need them as 305 to 309.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if constexpr (Dirty) osd_mark_dirty_area(x1, y1, x2, y2);
  const Pixel v = static_cast<Pixel>(pen);
  for (int r = y1; r <= y2; r++) {
    Pixel* row = static_cast<Pixel*>(b->line[r]);
    // x2 is the last column to fill, while std::fill stops before its end pointer, hence the + 1.
    std::fill(row + x1, row + x2 + 1, v);
  }
}

// Takes inclusive corners in game coordinates and maps them against the screen bitmap, as no
// bitmap is passed in. Orientation 0 needs no mapping and does not read the screen bitmap.
template <int O>
void mark_rect_dirty_member(int x1, int y1, int x2, int y2) {
  if constexpr (O != 0) {
    const Bitmap* screen = Machine->screen_bitmap;
    map_point<O>(screen->width, screen->height, x1, y1);
    map_point<O>(screen->width, screen->height, x2, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
  }
  osd_mark_dirty_area(x1, y1, x2, y2);
}

// The named members of orientation o.
#define ZOLT_PIXEL_MEMBERS(o)                                                                   \
  constexpr PutPixelFn put_pixel_d8_o##o = &put_pixel_member<uint8_t, false, o>;                \
  constexpr PutPixelFn put_pixel_d8_dirty_o##o = &put_pixel_member<uint8_t, true, o>;           \
  constexpr PutPixelFn put_pixel_d16_o##o = &put_pixel_member<uint16_t, false, o>;              \
  constexpr PutPixelFn put_pixel_d16_dirty_o##o = &put_pixel_member<uint16_t, true, o>;         \
  constexpr PutPixelFn put_pixel_d32_o##o = &put_pixel_member<uint32_t, false, o>;              \
  constexpr PutPixelFn put_pixel_d32_dirty_o##o = &put_pixel_member<uint32_t, true, o>;         \
  constexpr GetPixelFn get_pixel_d8_o##o = &get_pixel_member<uint8_t, o>;                       \
  constexpr GetPixelFn get_pixel_d16_o##o = &get_pixel_member<uint16_t, o>;                     \
  constexpr GetPixelFn get_pixel_d32_o##o = &get_pixel_member<uint32_t, o>;                     \
  constexpr FillBoxFn fill_box_d8_o##o = &fill_box_member<uint8_t, false, o>;                   \
  constexpr FillBoxFn fill_box_d8_dirty_o##o = &fill_box_member<uint8_t, true, o>;              \
  constexpr FillBoxFn fill_box_d16_o##o = &fill_box_member<uint16_t, false, o>;                 \
  constexpr FillBoxFn fill_box_d16_dirty_o##o = &fill_box_member<uint16_t, true, o>;            \
  constexpr FillBoxFn fill_box_d32_o##o = &fill_box_member<uint32_t, false, o>;                 \
  constexpr FillBoxFn fill_box_d32_dirty_o##o = &fill_box_member<uint32_t, true, o>;            \
  constexpr MarkRectDirtyFn mark_rect_dirty_o##o = &mark_rect_dirty_member<o>;

// The number is pasted into the member names, so it has to be a literal. It is also the template's
// orientation and the column in the tables below.
ZOLT_PIXEL_MEMBERS(0)
ZOLT_PIXEL_MEMBERS(1)
ZOLT_PIXEL_MEMBERS(2)
ZOLT_PIXEL_MEMBERS(3)
ZOLT_PIXEL_MEMBERS(4)
ZOLT_PIXEL_MEMBERS(5)
ZOLT_PIXEL_MEMBERS(6)
ZOLT_PIXEL_MEMBERS(7)
#undef ZOLT_PIXEL_MEMBERS

}  // namespace

#define ZOLT_ORIENTATIONS(name) {name##_o0, name##_o1, name##_o2, name##_o3, name##_o4, name##_o5, name##_o6, name##_o7}

// Rows pair up by depth, plain then dirty, so the row is 2 * kind + dirty; the order must match
// select_pixel_functions.
const PutPixelFn put_pixel_table[6][8] = {
    ZOLT_ORIENTATIONS(put_pixel_d8),  ZOLT_ORIENTATIONS(put_pixel_d8_dirty),  ZOLT_ORIENTATIONS(put_pixel_d16),
    ZOLT_ORIENTATIONS(put_pixel_d16_dirty), ZOLT_ORIENTATIONS(put_pixel_d32), ZOLT_ORIENTATIONS(put_pixel_d32_dirty)};
const GetPixelFn get_pixel_table[3][8] = {ZOLT_ORIENTATIONS(get_pixel_d8), ZOLT_ORIENTATIONS(get_pixel_d16),
                                          ZOLT_ORIENTATIONS(get_pixel_d32)};
const FillBoxFn fill_box_table[6][8] = {
    ZOLT_ORIENTATIONS(fill_box_d8),  ZOLT_ORIENTATIONS(fill_box_d8_dirty),  ZOLT_ORIENTATIONS(fill_box_d16),
    ZOLT_ORIENTATIONS(fill_box_d16_dirty), ZOLT_ORIENTATIONS(fill_box_d32), ZOLT_ORIENTATIONS(fill_box_d32_dirty)};
const MarkRectDirtyFn mark_rect_dirty_table[8] = ZOLT_ORIENTATIONS(mark_rect_dirty);
#undef ZOLT_ORIENTATIONS

// Starting values for 16-bit pixels with no orientation and no dirty marking, used until
// select_pixel_functions runs.
PutPixelFn put_pixel = put_pixel_d16_o0;
GetPixelFn get_pixel = get_pixel_d16_o0;
FillBoxFn fill_box = fill_box_d16_o0;
MarkRectDirtyFn mark_rect_dirty = mark_rect_dirty_o0;

// Points the four calls at the members for the current machine, and must run again when depth,
// orientation or the dirty attribute changes. Depth 15 with dirty marking gives kind 1 and row 3,
// the 16-bit dirty members; depths other than 8, 15 and 16 use the 32-bit ones.
void select_pixel_functions() {
  const int o = Machine->orientation & ORIENTATION_MASK;
  const int d = Machine->color_depth;
  const int dirty = Machine->machine && (Machine->machine->video_attributes & VIDEO_SUPPORTS_DIRTY) ? 1 : 0;
  const int kind = d == 8 ? 0 : (d == 15 || d == 16) ? 1 : 2;
  put_pixel = put_pixel_table[2 * kind + dirty][o];
  get_pixel = get_pixel_table[kind][o];
  fill_box = fill_box_table[2 * kind + dirty][o];
  mark_rect_dirty = mark_rect_dirty_table[o];
}

// Each call maps the point against its own bitmap's size, so under a flip bitmaps of different
// sizes get it at different places.
void put_pixel_two_bitmaps(Bitmap* bitmap1, Bitmap* bitmap2, int x, int y, uint32_t pen) {
  put_pixel(bitmap1, x, y, pen);
  put_pixel(bitmap2, x, y, pen);
}

void draw_crosshair(Bitmap* bitmap, int x, int y, const ClipRect* clip) {
  const GfxSet* font = Machine->ui_font;
  if (!font || !font->colortable) return;
  const uint32_t pen = font->colortable[1];
  // Without a clip the points stay inside the bitmap (in game coordinates).
  const bool swap = Machine->orientation & ORIENTATION_SWAP_XY;
  // With swapped axes the game's x runs along the bitmap's height: a 320 by 240 bitmap gives x
  // from 0 to 239 and y from 0 to 319.
  const ClipRect whole{0, (swap ? bitmap->height : bitmap->width) - 1, 0, (swap ? bitmap->width : bitmap->height) - 1};
  const ClipRect& c = clip ? *clip : whole;
  // put_pixel does not check bounds, so this test is what keeps the arms inside. A clip from the
  // caller replaces the bitmap's limits and must itself lie within them.
  auto plot = [&](int px, int py) {
    if (px >= c.min_x && px <= c.max_x && py >= c.min_y && py <= c.max_y) put_pixel(bitmap, px, py, pen);
  };
  // Starts at 1, which leaves the centre pixel untouched and draws four arms of five pixels.
  for (int i = 1; i <= 5; i++) {
    plot(x + i, y);
    plot(x - i, y);
    plot(x, y + i);
    plot(x, y - i);
  }
}
