/*
 * Draws small synthetic elements, fills and scrolled copies into bitmaps and checks the pixels,
 * the guard margins around them, the dirty rectangles and the on-screen messages. Elements
 * supplies graphics whose pens can be read back, so expected pixels come from the same data that
 * the drawing call reads. DrawCallTest lends the tests a machine set up through globals, so
 * orientation and colour depth must be set before a bitmap is sized for them or read back through
 * the pixel functions. Zooming and scrolling are compared with slow per-pixel models written out
 * here. The last fixture instead draws from inside a whole emulated run, because its result
 * depends on the frame number.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cpuexec.h"
#include "driver.h"
#include "msdos/video.h"
#include "support/bitmap_helper.h"
#include "support/log_capture.h"
#include "support/machine_scene.h"
#include "support/test_driver.h"
#include "ui/ui.h"
#include "support/ui_script.h"
#include "ui/usrintrf.h"
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "video/pixel.h"

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;
using zolt_test::pixel;

namespace {

// A hand-built set: `total` elements of w x h as drawn, pens from a pattern
// unless set one by one.
struct Elements {
  // The set holds raw pointers into the two vectors below, so a copied Elements would still point
  // at the storage of the one it was copied from.
  GfxSet set{};
  std::vector<uint8_t> data;
  std::vector<uint32_t> usage;

  // A swapped set stores each drawn column as a line, so it has w lines of h pixels. Packed lines
  // hold two pens per byte and round up: 7 pixels take 4 bytes. A 7x6 set that is both packed and
  // swapped has 7 lines of 3 bytes, 21 bytes per element.
  Elements(int w, int h, int total, bool packed = false, bool swapped = false) {
    set.width = w;
    set.height = h;
    set.total = total;
    set.granularity = 16;
    set.total_colors = 4;
    set.flags = (packed ? uint32_t{GFX_PACKED} : 0u) | (swapped ? uint32_t{GFX_SWAPXY} : 0u);
    const int rows = swapped ? w : h, pixels = swapped ? h : w;
    set.line_modulo = packed ? (pixels + 1) / 2 : pixels;
    set.char_modulo = rows * set.line_modulo;
    data.assign(static_cast<size_t>(set.char_modulo) * total, 0);
    set.gfxdata = data.data();
    for (int e = 0; e < total; e++)
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) put(e, x, y, static_cast<unsigned>((x * 5 + y * 3 + e * 7) % 16));
  }
  // Pen of drawn column x, row y.
  void put(int e, int x, int y, unsigned pen) {
    // Line r and position k within it are the stored coordinates; a swapped set trades x and y
    // here, so callers keep thinking in drawn coordinates.
    const bool swapped = set.flags & GFX_SWAPXY;
    const int r = swapped ? x : y, k = swapped ? y : x;
    uint8_t* row = data.data() + static_cast<size_t>(e) * set.char_modulo + r * set.line_modulo;
    if (set.flags & GFX_PACKED) {
      uint8_t& b = row[k / 2];
      // Even positions use the low nibble and odd ones the high nibble, and the neighbour's nibble
      // is kept. The pen must be 0..15, since a larger one would spill into the other half of the
      // byte.
      b = (k & 1) ? static_cast<uint8_t>((b & 0x0f) | pen << 4) : static_cast<uint8_t>((b & 0xf0) | pen);
    } else {
      row[k] = static_cast<uint8_t>(pen);
    }
  }
  // Must mirror the addressing in put exactly, because the expected values of the tests are read
  // through it.
  unsigned pen(int e, int x, int y) const {
    const bool swapped = set.flags & GFX_SWAPXY;
    const int r = swapped ? x : y, k = swapped ? y : x;
    const uint8_t* row = data.data() + static_cast<size_t>(e) * set.char_modulo + r * set.line_modulo;
    if (set.flags & GFX_PACKED) return (k & 1) ? row[k / 2] >> 4 : row[k / 2] & 15;
    return row[k];
  }
  // Until this runs, set.pen_usage stays null. put does not update the usage, so call this after
  // the last put.
  void compute_usage() {
    usage.assign(static_cast<size_t>(set.total), 0);
    set.pen_usage = usage.data();
    for (int e = 0; e < set.total; e++) gfxset_pen_usage(&set, e);
  }
};

// Fixture for calls that read global machine state. The copies are taken by the member
// initialisers, before SetUp changes anything, and TearDown puts them back, so a test may alter
// Machine freely.
class DrawCallTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  MachineDefinition md{};
  Bitmap* saved_pri = priority_layer;
  int saved_alpha = alpha_enabled;
  // 64 entries cover the 4 colours of 16 pens that Elements declares.
  std::vector<uint32_t> pal = std::vector<uint32_t>(64);

  void SetUp() override {
    Machine->machine = &md;
    Machine->orientation = 0;
    Machine->color_depth = 16;
    // Entries are all different and none is 0, so a stored pixel identifies its palette entry and
    // cannot pass for an untouched zero pixel.
    for (size_t i = 0; i < pal.size(); i++) pal[i] = static_cast<uint32_t>(0x100 + i * 3);
    video.dirty_requests = {};
    ui_clear_message();
  }
  void TearDown() override {
    *Machine = saved;
    priority_layer = saved_pri;
    alpha_enabled = saved_alpha;
    // Follows the restore of Machine, so the pixel functions are not left chosen for the test's
    // orientation.
    select_pixel_functions();
    video.dirty_requests = {};
  }
  // The game picture of a bitmap drawn in the machine's orientation.
  std::vector<uint32_t> game_picture(Bitmap* bm, int gw, int gh) {
    // Tests write orientation and depth straight into Machine, so the pixel functions are chosen
    // again before reading. The result is row by row: game pixel x, y is at index y * gw + x.
    select_pixel_functions();
    std::vector<uint32_t> out;
    for (int y = 0; y < gh; y++)
      for (int x = 0; x < gw; x++) out.push_back(get_pixel(bm, x, y));
    return out;
  }
  // Takes the size in game coordinates and trades the sides when the orientation swaps the axes:
  // 20x12 under ROT90 becomes a bitmap 12 wide and 20 high. Set the orientation first.
  Bitmap* screen(int gw, int gh, int depth = 16) {
    const bool swap = Machine->orientation & ORIENTATION_SWAP_XY;
    return make_bitmap(swap ? gh : gw, swap ? gw : gh, depth);
  }
};

TEST_F(DrawCallTest, FlipXPlacesTheElementAndMirrorsACopyOfTheClip) {
  md.video_attributes = VIDEO_SUPPORTS_DIRTY;
  Machine->orientation = ORIENTATION_FLIP_X;
  Elements el(16, 16, 1);
  Bitmap* bm = make_bitmap(320, 224, 16);
  drawgfx(bm, &el.set, 0, 0x40, 0, 0, 10, 0, nullptr, PEN_MODE_OPAQUE_RAW, 0);
  // Game columns 10..25 mirror in a 320 wide bitmap to 319 - 25 = 294 and 319 - 10 = 309.
  EXPECT_EQ(video.dirty_requests.last.min_x, 294);
  EXPECT_EQ(video.dirty_requests.last.max_x, 309);
  // The flip is inverted: game column 0 of the element lies at bitmap 309.
  EXPECT_EQ(pixel<uint16_t>(bm, 309, 3), 0x40 + el.pen(0, 0, 3));
  EXPECT_EQ(pixel<uint16_t>(bm, 294, 3), 0x40 + el.pen(0, 15, 3));

  const ClipRect clip{0, 303, 0, 223};
  // The element covers game columns 296..311 and the clip cuts it at 303. The eight columns left
  // mirror to 319 - 303 = 16 up to 319 - 296 = 23.
  drawgfx(bm, &el.set, 0, 0x40, 0, 0, 296, 0, &clip, PEN_MODE_OPAQUE_RAW, 0);
  EXPECT_EQ(video.dirty_requests.last.min_x, 16);  // the clip became 16..319
  EXPECT_EQ(video.dirty_requests.last.max_x, 23);
  // The caller's clip must come back unmirrored, or the next call using it would clip the wrong
  // side.
  EXPECT_EQ(clip.min_x, 0);
  EXPECT_EQ(clip.max_x, 303);
  free_bitmap(bm);
}

TEST_F(DrawCallTest, CodesWrapAndWhollyTransparentElementsDrawAndMarkNothing) {
  md.video_attributes = VIDEO_SUPPORTS_DIRTY;
  Elements el(2, 1, 0x10000);
  for (int e = 0; e < 0x10000; e++) {
    // The first pixel is never pen 0 (values 1..13) and the second always is, until elements 6 and
    // 7 are changed below.
    el.put(e, 0, 0, static_cast<unsigned>(e % 13 + 1));
    el.put(e, 1, 0, 0);
  }
  el.put(6, 0, 0, 0);  // element 6 is pen 0 only
  el.put(7, 1, 0, 3);  // element 7 has no pen 0
  // Has to follow the edits to elements 6 and 7, so that their usage describes the final pixels:
  // pen 0 alone for 6, pens 8 and 3 for 7.
  el.compute_usage();
  el.set.colortable = pal.data();
  Bitmap* bm = make_bitmap(8, 2, 16);
  // Code 0x10005 wraps at the total of 0x10000 to element 5, whose first pen is 6. Raw mode with
  // colour 0 stores that pen without a palette lookup.
  drawgfx(bm, &el.set, 0x10005, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE_RAW, 0);
  EXPECT_EQ(pixel<uint16_t>(bm, 0, 0), 5 % 13 + 1);
  // Colours wrap too: colour 5 of 4 is colour 1.
  drawgfx(bm, &el.set, 5, 5, 0, 0, 2, 0, nullptr, PEN_MODE_OPAQUE, 0);
  // Colour 1 starts at entry 16, and pen 6 of it is entry 22.
  EXPECT_EQ(pixel<uint16_t>(bm, 2, 0), pal[16 + 6]);

  // Refilling wipes the pixels drawn above, and clearing the requests makes the count below belong
  // to the next two calls alone.
  zolt_test::fill_storage(bm, 0x11);
  video.dirty_requests = {};
  drawgfx(bm, &el.set, 6, 0, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0);
  // Mask 0x3 hides pens 0 and 1, which covers everything in element 6.
  drawgfx(bm, &el.set, 6, 0, 0, 0, 0, 1, nullptr, PEN_MODE_TRANSPARENT_MASK, 0x3);
  EXPECT_EQ(video.dirty_requests.calls, 0);
  EXPECT_TRUE(zolt_test::margins_hold(bm, 0x11));
  for (int x = 0; x < 8; x++) EXPECT_EQ(pixel<uint16_t>(bm, x, 0), 0x1111);
  // An element without the transparent pen is drawn whole.
  drawgfx(bm, &el.set, 7, 0, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0);
  EXPECT_EQ(video.dirty_requests.calls, 1);
  EXPECT_EQ(pixel<uint16_t>(bm, 0, 0), pal[7 % 13 + 1]);
  EXPECT_EQ(pixel<uint16_t>(bm, 1, 0), pal[3]);
  free_bitmap(bm);
}

TEST_F(DrawCallTest, PlainMaskVariantPassesTheMaskAsGiven) {
  Elements el(2, 1, 1);
  el.set.colortable = pal.data();
  Bitmap* bm = make_bitmap(2, 1, 16);
  Bitmap* pri = make_bitmap(2, 1, 8);
  priority_layer = pri;
  // A pixel's level picks the mask bit that can hide it, so level 31 is tested against bit 31.
  // Both calls below pass a mask of 0 and differ only in whether that bit is added.
  pixel<uint8_t>(pri, 0, 0) = 31;
  pdrawgfx(bm, &el.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0, 0);
  EXPECT_EQ(pixel<uint16_t>(bm, 0, 0), 0);  // level 31 is masked by the added bit
  pdrawgfx_plain_mask(bm, &el.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0, 0);
  // Pen 0 of colour 0 is 0x100, so a drawn pixel differs from the 0 expected after the first call.
  EXPECT_EQ(pixel<uint16_t>(bm, 0, 0), pal[el.pen(0, 0, 0)]);
  free_bitmap(pri);
  free_bitmap(bm);
}

// The same game picture, drawn through every call that takes game
// coordinates, in each of the eight orientations.
TEST_F(DrawCallTest, AllEightOrientationsGiveTheSameGamePicture) {
  const int gw = 23, gh = 17;
  std::vector<uint32_t> expected;
  for (int o = 0; o < 8; o++) {
    SCOPED_TRACE(o);
    Machine->orientation = o;
    // An element marked so that every flip and swap shows: pens by position.
    const bool swap = o & ORIENTATION_SWAP_XY;
    // Element sizes are in bitmap terms. To appear as 5x3 in the game under a swapping
    // orientation, the element has to be built 3x5 with its coordinates traded.
    Elements el(swap ? 3 : 5, swap ? 5 : 3, 2);
    for (int e = 0; e < 2; e++)
      for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
          // The 15 pixels of an element all get different pens: 0..14 for element 0, and 3..15
          // then 0 and 1 for element 1.
          const unsigned p = static_cast<unsigned>((x + 5 * y + e * 3) % 16);
          swap ? el.put(e, y, x, p) : el.put(e, x, y, p);
        }
    el.set.colortable = pal.data();
    Bitmap* bm = screen(gw, gh);
    const ClipRect clip{1, 20, 2, 15};
    // Reaches below the 17 game rows, so the fill has to be cut at the bitmap's edge in every
    // orientation.
    const ClipRect fill{3, 9, 12, 30};
    bitmap_fill(bm, 0x77, &fill);
    // Starts left of the clip: game columns -2..2 leave only 1 and 2 visible, which are element
    // columns 3 and 4.
    drawgfx(bm, &el.set, 0, 0, 0, 0, -2, 1, &clip, PEN_MODE_OPAQUE, 0);
    drawgfx(bm, &el.set, 1, 1, 1, 0, 6, 4, &clip, PEN_MODE_TRANSPARENT_PEN, 3);
    drawgfx(bm, &el.set, 0, 2, 0, 1, 17, 12, &clip, PEN_MODE_OPAQUE, 0);
    drawgfx(bm, &el.set, 1, 3, 1, 1, 9, -1, &clip, PEN_MODE_OPAQUE, 0);
    // Zoomed: scaled sizes with a half pixel (5 x 1.5 = 7.5) and flips.
    drawgfxzoom(bm, &el.set, 0, 0, 1, 0, 11, 8, &clip, PEN_MODE_TRANSPARENT_PEN, 0, 0x18000, 0x20000);
    drawgfxzoom(bm, &el.set, 1, 1, 0, 1, 1, 10, &clip, PEN_MODE_TRANSPARENT_PEN, 0, 0xc000, 0x18000);
    EXPECT_TRUE(zolt_test::margins_hold(bm, 0));
    const std::vector<uint32_t> picture = game_picture(bm, gw, gh);
    // Orientation 0 comes first and becomes the reference for the other seven.
    if (o == 0)
      expected = picture;
    else
      EXPECT_EQ(picture, expected);
    free_bitmap(bm);
  }
  // The picture holds every call's pixels.
  EXPECT_EQ(expected[static_cast<size_t>(16 * gw + 8)], 0x77u);
  EXPECT_EQ(expected[static_cast<size_t>(1 * gw + 0)], 0u);  // outside the clip
  // Game pixel 1, 2 is element column 1 + 2 = 3 and row 2 - 1 = 1 of the first call, which gives
  // pen 8.
  EXPECT_EQ(expected[static_cast<size_t>(2 * gw + 1)], pal[5 * 1 + 3]);
}

// Nearest-neighbour model of a zoomed element in bitmap coordinates.
void ref_zoom(Bitmap* bm, const Elements& el, int code, int color, int flipx, int flipy, int sx, int sy,
              const ClipRect& clip, int mode, uint32_t t, int scalex, int scaley) {
  const GfxSet& g = el.set;
  // Scales are 16.16 fixed point and sizes round to nearest: 7 pixels at 0x18000 are 10.5 and
  // become 11. Callers must choose scales that leave at least one pixel each way, because w and h
  // are divisors on the next line.
  const int w = (scalex * g.width + 0x8000) >> 16, h = (scaley * g.height + 0x8000) >> 16;
  // The step is rounded down, so even the last position, w - 1, maps inside the element. For 7
  // pixels drawn as 11 the step is 41704, and 10 * 41704 >> 16 is 6.
  const int dx = (g.width << 16) / w, dy = (g.height << 16) / h;
  for (int y = sy; y < sy + h; y++)
    for (int x = sx; x < sx + w; x++) {
      if (x < clip.min_x || x > clip.max_x || y < clip.min_y || y > clip.max_y) continue;
      if (x < 0 || y < 0 || x >= bm->width || y >= bm->height) continue;
      // A flip counts from the far end of the scaled size, not of the source, so rounding falls on
      // the mirrored side.
      const int i = flipx ? w - 1 - (x - sx) : x - sx, j = flipy ? h - 1 - (y - sy) : y - sy;
      const unsigned p = el.pen(code, (i * dx) >> 16, (j * dy) >> 16);
      const uint32_t v = pen_mode_is_raw(mode) ? color + p : g.colortable[color * g.granularity + p];
      bool skip = false;
      // t means something different per mode: a pen for 2 and 3, a bit mask of pens for 4, and for
      // 6 an index into Machine->pens that is compared with the final colour rather than with the
      // pen.
      switch (mode) {
        case 2: case 3: skip = p == t; break;
        case 4: skip = (t >> p) & 1; break;
        case 6: skip = v == Machine->pens[t]; break;
      }
      if (!skip) pixel<uint16_t>(bm, x, y) = static_cast<uint16_t>(v);
    }
}

// Label for failure traces. Scales are printed as decimal 16.16 values, so half size reads 32768.
std::string zoom_name(int mode, bool packed, bool swapped, int scalex, int scaley, int flips) {
  return "mode " + std::to_string(mode) + (packed ? " packed" : "") + (swapped ? " swapped" : "") + " scale " +
         std::to_string(scalex) + "x" + std::to_string(scaley) + " flips " + std::to_string(flips);
}

TEST_F(DrawCallTest, ZoomMatchesANearestNeighbourScaler) {
  std::vector<uint32_t> pens(64);
  for (size_t i = 0; i < pens.size(); i++) pens[i] = pal[i];
  // Mode 6 compares against this table. It repeats pal, whose entries differ, so with colour 0 and
  // t = 9 exactly pen 9 is skipped. TearDown's restore removes the pointer to this local vector.
  Machine->pens = pens.data();
  struct Mode {
    int mode;
    uint32_t t;
  };
  const int scales[][2] = {{0x20000, 0x20000}, {0x8000, 0x8000}, {0x20000, 0x8000}, {0x18000, 0xc000}};
  // At double size the element is 14x12: the first position is cut at the top left, the second
  // fits, and the third is cut at the bottom right. At half size, 4x3, the first lies wholly
  // outside the clip.
  const int positions[][2] = {{-5, -3}, {7, 4}, {30, 20}};
  const ClipRect clip{2, 36, 1, 25};
  // Mask 0x8021 hides pens 0, 5 and 15. In flips, bit 0 is the horizontal flip and bit 1 the
  // vertical.
  for (const Mode m : {Mode{2, 0}, Mode{3, 5}, Mode{4, 0x8021}, Mode{6, 9}})
    for (int packed = 0; packed < 2; packed++)
      for (int swapped = 0; swapped < 2; swapped++)
        for (const auto& s : scales)
          for (int flips = 0; flips < 4; flips++) {
            SCOPED_TRACE(zoom_name(m.mode, packed, swapped, s[0], s[1], flips));
            Elements el(7, 6, 3, packed, swapped);
            el.set.colortable = pal.data();
            Bitmap* bm = make_bitmap(40, 28, 16);
            Bitmap* ref = make_bitmap(40, 28, 16);
            zolt_test::fill_storage(bm, 0x5a);
            // Both bitmaps need the same fill, since the comparison below covers the whole
            // storage, margins included. That way a write outside the visible area fails too.
            zolt_test::fill_storage(ref, 0x5a);
            for (const auto& pos : positions) {
              drawgfxzoom(bm, &el.set, 2, 0, flips & 1, flips >> 1, pos[0], pos[1], &clip, m.mode, m.t, s[0], s[1]);
              ref_zoom(ref, el, 2, 0, flips & 1, flips >> 1, pos[0], pos[1], clip, m.mode, m.t, s[0], s[1]);
            }
            EXPECT_EQ(std::memcmp(zolt_test::bitmap_storage_begin(bm), zolt_test::bitmap_storage_begin(ref),
                                  zolt_test::bitmap_storage_bytes(bm)),
                      0);
            // Guards against two untouched bitmaps comparing equal. No palette entry is 0x5a5a, so
            // every drawn pixel is counted.
            int drawn = 0;
            for (int y = 0; y < 28; y++)
              for (int x = 0; x < 40; x++) drawn += pixel<uint16_t>(bm, x, y) != 0x5a5a;
            EXPECT_GT(drawn, 0);
            free_bitmap(ref);
            free_bitmap(bm);
          }
}

TEST_F(DrawCallTest, ZoomChecksItsModesAndTakesTheOneToOneCall) {
  Elements el(4, 4, 1);
  el.set.colortable = pal.data();
  Bitmap* bm = make_bitmap(8, 8, 16);
  for (int mode : {0, 1, 5, 9, 13}) {
    // Cleared for each mode, so a message left by the previous one cannot satisfy the check.
    ui_clear_message();
    drawgfxzoom(bm, &el.set, 0, 0, 0, 0, 0, 0, nullptr, mode, 0, 0x20000, 0x20000);
    char text[40];
    std::snprintf(text, sizeof text, "drawgfxzoom unsupported trans %02x", mode);
    EXPECT_STREQ(ui_last_message(), text);
  }
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(pixel<uint16_t>(bm, x, y), 0);
  // At 1.0 the mode is drawgfx's to judge.
  drawgfxzoom(bm, &el.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0, 0x10000, 0x10000);
  EXPECT_EQ(pixel<uint16_t>(bm, 1, 1), pal[el.pen(0, 1, 1)]);
  ui_clear_message();
  drawgfxzoom(bm, nullptr, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0, 0x20000, 0x20000);
  EXPECT_STREQ(ui_last_message(), "drawgfx() gfx == 0");
  // A scale that leaves no pixel draws nothing.
  zolt_test::fill_storage(bm, 0);
  // 4 pixels at 0x1000 are a quarter pixel, which rounds to a width of 0. Transparent pen 99
  // matches no pen of the element, so anything drawn would show up.
  drawgfxzoom(bm, &el.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 99, 0x1000, 0x20000);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(pixel<uint16_t>(bm, x, y), 0);
  free_bitmap(bm);
}

// Position of v in 0..size-1 after wrapping.
int wrap(int v, int size) { return ((v % size) + size) % size; }

// An empty list means no scrolling on that axis. At least one list must have values, and its
// length must divide 16 rows or 32 columns evenly. The model below handles several bands on one
// axis only, with at most a single value on the other.
struct ScrollCase {
  const char* name;
  std::vector<int> rowscroll, colscroll;
};

TEST_F(DrawCallTest, ScrolledCopyEqualsAPerPixelWrapCopy) {
  const int w = 32, h = 16;
  const ScrollCase cases[] = {
      {"rows, merged bands", {-5, -5, 7, 40}, {}},
      {"rows, one band", {-70}, {}},
      {"columns", {}, {3, -3, -3, -3, 16, 0, 0, -17}},
      {"both one", {-9}, {-21}},
      {"one row value, column bands", {-9}, {2, 2, -6, 30}},
      {"one column value, row bands", {-40, -40, 3, 5}, {-7}},
  };
  for (int orientation : {0, int{ROT90}, int{ORIENTATION_FLIP_Y}})
    for (const ScrollCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " orientation " + std::to_string(orientation));
      Machine->orientation = orientation;
      // Needed after each orientation change, because put_pixel and get_pixel are called directly
      // below.
      select_pixel_functions();
      const int rows = static_cast<int>(c.rowscroll.size()), cols = static_cast<int>(c.colscroll.size());
      // The source in the screen's orientation, written through the pixel functions.
      Bitmap* src = screen(w, h);
      // Each source pixel gets its own nonzero value, so a result tells exactly where it was
      // copied from. The largest, 31 * 37 + 15 * 1000 + 1 = 16148, fits in 16 bits.
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) put_pixel(src, x, y, static_cast<uint32_t>(x * 37 + y * 1000 + 1));
      Bitmap* bm = screen(w, h);
      copybitmap_scroll(bm, src, rows, c.rowscroll.data(), cols, c.colscroll.data(), nullptr, PEN_MODE_OPAQUE, 0);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          int sx, sy;
          if (cols == 0) {
            sy = y;
            // A positive scroll moves the picture right, so the source lies at x minus the scroll.
            // With -5, screen column 0 shows source column 5.
            sx = wrap(x - c.rowscroll[static_cast<size_t>(y / (h / rows))], w);
          } else if (rows == 0) {
            sx = x;
            sy = wrap(y - c.colscroll[static_cast<size_t>(x / (w / cols))], h);
          } else if (cols > 1) {
            // The single row value is applied first, and the column band is then picked by source
            // column, not screen column. With {-9} and {2, 2, -6, 30}, screen pixel 0, 0 gives sx
            // = 9, band 9 / 8 = 1, scroll 2 and sy = 14.
            sx = wrap(x - c.rowscroll[0], w);
            sy = wrap(y - c.colscroll[static_cast<size_t>(sx / (w / cols))], h);
          } else {
            // The same with the axes traded: the band is picked by source row. With {-7} and {-40,
            // -40, 3, 5}, screen pixel 0, 0 gives sy = 7, band 1 and sx = 40 - 32 = 8.
            sy = wrap(y - c.colscroll[0], h);
            sx = wrap(x - c.rowscroll[static_cast<size_t>(sy / (h / rows))], w);
          }
          ASSERT_EQ(get_pixel(bm, x, y), static_cast<uint32_t>(sx * 37 + sy * 1000 + 1)) << x << "," << y;
        }
      EXPECT_TRUE(zolt_test::margins_hold(bm, 0));
      // A clip keeps the copy inside it.
      Bitmap* clipped = screen(w, h);
      const ClipRect clip{5, 20, 3, 9};
      // The unclipped copy was verified above, so it serves as the reference inside the clip;
      // outside it the new bitmap must still be 0.
      copybitmap_scroll(clipped, src, rows, c.rowscroll.data(), cols, c.colscroll.data(), &clip, PEN_MODE_OPAQUE, 0);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          const bool inside = x >= 5 && x <= 20 && y >= 3 && y <= 9;
          ASSERT_EQ(get_pixel(clipped, x, y), inside ? get_pixel(bm, x, y) : 0u) << x << "," << y;
        }
      free_bitmap(clipped);
      free_bitmap(bm);
      free_bitmap(src);
    }
}

TEST_F(DrawCallTest, BitmapFillOnEveryDepthInsideTheOrientedClip) {
  md.video_attributes = VIDEO_SUPPORTS_DIRTY;
  Machine->orientation = ROT90;
  struct Case {
    int depth;
    // stored is what reads back: an 8-bit bitmap keeps just the low byte, so 0x1234 becomes 0x34.
    uint32_t pen, stored;
  };
  for (const Case c : {Case{8, 0x1234, 0x34}, Case{16, 0x3434, 0x3434}, Case{16, 0x1234, 0x1234},
                       Case{15, 0x7fff, 0x7fff}, Case{32, 0, 0}, Case{32, 0x00abcdef, 0x00abcdef}}) {
    SCOPED_TRACE(c.depth);
    Machine->color_depth = c.depth;
    Bitmap* bm = screen(20, 12, c.depth);
    zolt_test::fill_storage(bm, 0x99);
    video.dirty_requests = {};
    const ClipRect clip{-4, 6, 3, 30};  // reaches past the game screen
    bitmap_fill(bm, c.pen, &clip);
    const std::vector<uint32_t> picture = game_picture(bm, 20, 12);
    // The 0x99 fill byte repeated to the width of one pixel.
    const uint32_t old = c.depth == 8 ? 0x99 : c.depth == 32 ? 0x99999999 : 0x9999;
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 20; x++)
        ASSERT_EQ(picture[static_cast<size_t>(y * 20 + x)], (x <= 6 && y >= 3) ? c.stored : old) << x << "," << y;
    EXPECT_TRUE(zolt_test::margins_hold(bm, 0x99));
    EXPECT_EQ(video.dirty_requests.calls, 1);
    // Under ROT90 game x 0..6 are bitmap rows 0..6, game y 3..11 columns 0..8.
    EXPECT_EQ(video.dirty_requests.last.min_x, 0);
    // Rows map to columns as 11 - y, so game y 3 is column 8 and y 11 is column 0. The clip's
    // overhang must be cut before the area is marked.
    EXPECT_EQ(video.dirty_requests.last.max_x, 8);
    EXPECT_EQ(video.dirty_requests.last.min_y, 0);
    EXPECT_EQ(video.dirty_requests.last.max_y, 6);
    // A clip wholly outside does nothing.
    const ClipRect outside{25, 40, 0, 5};
    // Starts at game x 25 on a screen 20 wide, so neither a pixel nor the dirty count may change.
    bitmap_fill(bm, 0, &outside);
    EXPECT_EQ(video.dirty_requests.calls, 1);
    EXPECT_EQ(game_picture(bm, 20, 12), picture);
    // No clip fills the whole bitmap.
    bitmap_fill(bm, c.pen, nullptr);
    for (uint32_t v : game_picture(bm, 20, 12)) ASSERT_EQ(v, c.stored);
    EXPECT_TRUE(zolt_test::margins_hold(bm, 0x99));
    free_bitmap(bm);
  }
}

// Rows of every length from a few pixels to a whole screen, at odd and even
// starts: the filled rectangle and nothing else changes, margins included.
TEST_F(DrawCallTest, BitmapFillRowsOfEveryLengthTouchOnlyTheClip) {
  for (const int depth : {16, 32}) {
    SCOPED_TRACE(depth);
    Machine->color_depth = depth;
    Bitmap* bm = screen(320, 6, depth);
    const uint32_t pen = depth == 32 ? 0x00abcdef : 0x1234;
    const uint32_t old = depth == 32 ? 0x99999999 : 0x9999;
    for (const int width : {1, 7, 15, 16, 17, 24, 31, 48, 64, 65, 79, 80, 143, 304, 320})
      for (const int left : {0, 1, 3}) {
        // Drops only the full 320 pixel row at starts 1 and 3, which would run past the right
        // edge.
        if (left + width > 320) continue;
        SCOPED_TRACE(testing::Message() << width << " from " << left);
        // Without a fresh fill, pen left by an earlier, wider row would show outside the current
        // clip.
        zolt_test::fill_storage(bm, 0x99);
        // Clip edges are inclusive, hence the - 1. Rows 0 and 5 stay outside to reveal a fill that
        // runs over vertically.
        const ClipRect clip{left, left + width - 1, 1, 4};
        bitmap_fill(bm, pen, &clip);
        const std::vector<uint32_t> picture = game_picture(bm, 320, 6);
        for (int y = 0; y < 6; y++)
          for (int x = 0; x < 320; x++) {
            const bool inside = x >= left && x < left + width && y >= 1 && y <= 4;
            ASSERT_EQ(picture[static_cast<size_t>(y * 320 + x)], inside ? pen : old) << x << "," << y;
          }
        ASSERT_TRUE(zolt_test::margins_hold(bm, 0x99));
      }
    free_bitmap(bm);
  }
}

// Zoomed elements draw on depths 8, 15, 16 and 32; a bitmap of any other
// depth is left alone, and the log says so.
TEST_F(DrawCallTest, ZoomOnAnUnknownDepthDrawsNothingAndLogs) {
  Elements el(4, 4, 1);
  el.set.colortable = pal.data();
  Bitmap* bm = make_bitmap(8, 8, 24);
  zolt_test::fill_storage(bm, 0x3c);
  zolt_test::LogCapture log;
  drawgfxzoom(bm, &el.set, 0, 0, 0, 0, 1, 1, nullptr, PEN_MODE_TRANSPARENT_PEN, 0, 0x20000, 0x20000);
  log.stop();
  // Compares the whole list, so a second log line, such as one per row, would fail as well.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"drawgfxzoom: destination depth 24 not supported\n"}));
  const uint8_t* p = zolt_test::bitmap_storage_begin(bm);
  for (size_t i = 0; i < zolt_test::bitmap_storage_bytes(bm); i++) ASSERT_EQ(p[i], 0x3c) << i;
  free_bitmap(bm);
}

// Mode 11 on a 16-bit screen, drawn during a run: the blended pen is
// transparent on odd frames and opaque on even ones.
class AlphaFallbackRun : public zolt_test::MachineScene {
 protected:
  // Static because slice is a plain callback without access to the fixture. It outlives a test, so
  // it is cleared before the run.
  static inline std::map<int, std::pair<uint16_t, uint16_t>> seen;
  static void slice(int frame) {
    Elements el(2, 1, 1);
    el.put(0, 0, 0, 1);
    el.put(0, 1, 0, 2);
    std::vector<uint32_t> pal = {0x300, 0x301, 0x302, 0x303};
    el.set.colortable = pal.data();
    Bitmap* bm = make_bitmap(2, 1, 16);
    // A known background under the pen 1 pixel, so a skipped pixel reads 0x42 and a drawn one
    // 0x301. The pen 2 pixel next to it must be drawn on every frame.
    pixel<uint16_t>(bm, 0, 0) = 0x42;
    drawgfx(bm, &el.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_ALPHA_ONE_PEN, 0x0100);
    // Keyed by frame number; a repeated call within one frame overwrites its entry.
    seen[frame] = {pixel<uint16_t>(bm, 0, 0), pixel<uint16_t>(bm, 1, 0)};
    free_bitmap(bm);
  }
};

TEST_F(AlphaFallbackRun, ModeElevenAlternatesByFrameParity) {
  seen.clear();
  // The callback and the scripted quit must be in place before run_main, which returns only once
  // the run has ended.
  zolt_test::testdrv_script.on_slice = slice;
  zolt_test::ui_script_quit_after(6);
  ASSERT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(alpha_enabled, 0);
  // Stops an empty or very short record from passing, since the loop below checks only the frames
  // that were seen.
  ASSERT_GE(seen.size(), 4u);
  for (const auto& [frame, pixels] : seen) {
    EXPECT_EQ(pixels.first, (frame & 1) ? 0x42 : 0x301) << frame;
    EXPECT_EQ(pixels.second, 0x302) << frame;
  }
}

}  // namespace
