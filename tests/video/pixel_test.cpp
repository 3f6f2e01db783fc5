/*
 * Checks that drawing in game coordinates lands on the right stored pixel for the orientations and
 * depths, and that the right area is marked dirty. The fixture sets orientation, depth and dirty
 * support in Machine and then calls select_pixel_functions, which must come before any drawing.
 * The expected positions come from mapped, and the marks are read from the shared
 * video.dirty_requests, which is cleared before each count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "driver.h"
#include "msdos/video.h"
#include "support/bitmap_helper.h"
#include "video/gfx.h"
#include "video/pixel.h"

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;

namespace {

// Where game point (x, y) lies on a w x h bitmap: swap, then flip X, then flip Y.
std::pair<int, int> mapped(int orientation, int w, int h, int x, int y) {
  // The swap comes first, so w and h are the stored bitmap's size, not the game's. With all three
  // bits on 10 x 6, (2, 1) becomes (1, 2), then (8, 2), then (8, 3).
  if (orientation & ORIENTATION_SWAP_XY) std::swap(x, y);
  if (orientation & ORIENTATION_FLIP_X) x = w - 1 - x;
  if (orientation & ORIENTATION_FLIP_Y) y = h - 1 - y;
  return {x, y};
}

// Reads the storage without any mapping, so it can check put_pixel independently of get_pixel.
// Depths 15 and 16 both use 16-bit pixels.
uint32_t raw_pixel(Bitmap* bm, int x, int y) {
  switch (bm->depth) {
    case 8: return zolt_test::pixel<uint8_t>(bm, x, y);
    case 32: return zolt_test::pixel<uint32_t>(bm, x, y);
    default: return zolt_test::pixel<uint16_t>(bm, x, y);
  }
}

class PixelTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  MachineDefinition md{};
  void SetUp() override {
    Machine->machine = &md;
    video.dirty_requests = {};
  }
  void TearDown() override {
    *Machine = saved;
    // Must follow the restore of Machine, or the functions would stay chosen for the last test's
    // orientation and depth.
    select_pixel_functions();
    video.dirty_requests = {};
  }
  // The three settings must be in place before the selection is made. With dirty false, all video
  // attributes are cleared.
  void select(int orientation, int depth, bool dirty) {
    Machine->orientation = orientation;
    Machine->color_depth = depth;
    md.video_attributes = dirty ? uint32_t{VIDEO_SUPPORTS_DIRTY} : 0u;
    select_pixel_functions();
  }
};

TEST_F(PixelTest, PutPixelOnOrientationOneWritesTheMirroredColumnAndMarksIt) {
  select(ORIENTATION_FLIP_X, 16, true);
  Bitmap* bm = make_bitmap(320, 224, 16);
  put_pixel(bm, 0, 5, 0x1234);
  EXPECT_EQ(zolt_test::pixel<uint16_t>(bm, 319, 5), 0x1234);
  EXPECT_EQ(video.dirty_requests.calls, 1);
  EXPECT_EQ(video.dirty_requests.last.min_x, 319);
  EXPECT_EQ(video.dirty_requests.last.max_x, 319);
  EXPECT_EQ(video.dirty_requests.last.min_y, 5);
  EXPECT_EQ(video.dirty_requests.last.max_y, 5);
  free_bitmap(bm);
}

TEST_F(PixelTest, EveryMemberMapsItsOrientationAndDepth) {
  const int gw = 12, gh = 7;  // game screen size
  // The four bytes differ, so a wrong truncation shows: 8 bits keep 0xd4, 15 and 16 bits keep
  // 0xc3d4.
  const uint32_t pen = 0xa1b2c3d4;
  for (int depth : {8, 15, 16, 32})
    for (int o = 0; o < 8; o++)
      for (bool dirty : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth << " orientation " << o << " dirty " << dirty);
        select(o, depth, dirty);
        const bool swap = o & ORIENTATION_SWAP_XY;
        // A swapped 12 x 7 game screen is stored as 7 x 12.
        const int w = swap ? gh : gw, h = swap ? gw : gh;
        Bitmap* bm = make_bitmap(w, h, depth);
        Machine->screen_bitmap = bm;
        const uint32_t truncated = depth == 8 ? (pen & 0xff) : depth == 32 ? pen : (pen & 0xffff);
        video.dirty_requests = {};
        put_pixel(bm, 3, 1, pen);
        const auto [x, y] = mapped(o, w, h, 3, 1);
        EXPECT_EQ(raw_pixel(bm, x, y), truncated);
        EXPECT_EQ(get_pixel(bm, 3, 1), truncated);
        EXPECT_EQ(video.dirty_requests.calls, dirty ? 1 : 0);
        if (dirty) {
          EXPECT_EQ(video.dirty_requests.last.min_x, x);
          EXPECT_EQ(video.dirty_requests.last.min_y, y);
        }

        // A box of game pixels lands where its points map, and is marked
        // from its smaller to its larger corner.
        zolt_test::fill_storage(bm, 0);
        video.dirty_requests = {};
        // The arguments are left, top, width, height and pen: columns 2 to 6 and rows 1 to 3, so
        // 15 pixels.
        fill_box(bm, 2, 1, 5, 3, 7);
        int marked = 0;
        for (int gy = 0; gy < gh; gy++)
          for (int gx = 0; gx < gw; gx++) {
            const auto [bx, by] = mapped(o, w, h, gx, gy);
            const bool inside = gx >= 2 && gx < 7 && gy >= 1 && gy < 4;
            ASSERT_EQ(raw_pixel(bm, bx, by), inside ? 7u : 0u) << gx << "," << gy;
            marked += inside;
          }
        EXPECT_EQ(marked, 15);
        EXPECT_TRUE(zolt_test::margins_hold(bm, 0));
        EXPECT_EQ(video.dirty_requests.calls, dirty ? 1 : 0);
        const auto [x1, y1] = mapped(o, w, h, 2, 1);
        const auto [x2, y2] = mapped(o, w, h, 6, 3);
        if (dirty) {
          // A flip reverses the order of the corners. With only flip X on a width of 12, columns 2
          // and 6 map to 9 and 5, so the mark must run from 5 to 9.
          EXPECT_EQ(video.dirty_requests.last.min_x, std::min(x1, x2));
          EXPECT_EQ(video.dirty_requests.last.max_x, std::max(x1, x2));
          EXPECT_EQ(video.dirty_requests.last.min_y, std::min(y1, y2));
          EXPECT_EQ(video.dirty_requests.last.max_y, std::max(y1, y2));
        }
        // Empty boxes write and mark nothing.
        zolt_test::fill_storage(bm, 0);
        video.dirty_requests = {};
        fill_box(bm, 2, 1, 0, 3, 7);
        fill_box(bm, 2, 1, 5, 0, 7);
        EXPECT_TRUE(zolt_test::margins_hold(bm, 0));
        for (int by = 0; by < h; by++)
          for (int bx = 0; bx < w; bx++) ASSERT_EQ(raw_pixel(bm, bx, by), 0u);
        EXPECT_EQ(video.dirty_requests.calls, 0);

        // mark_rect_dirty maps against the screen bitmap.
        video.dirty_requests = {};
        // Takes two inclusive corners, not a size as fill_box does; row 6 is the last game row.
        mark_rect_dirty(1, 2, 4, 6);
        const auto [m1x, m1y] = mapped(o, w, h, 1, 2);
        const auto [m2x, m2y] = mapped(o, w, h, 4, 6);
        // One request is expected even when dirty is false, unlike for put_pixel and fill_box.
        EXPECT_EQ(video.dirty_requests.calls, 1);
        EXPECT_EQ(video.dirty_requests.last.min_x, std::min(m1x, m2x));
        EXPECT_EQ(video.dirty_requests.last.max_x, std::max(m1x, m2x));
        EXPECT_EQ(video.dirty_requests.last.min_y, std::min(m1y, m2y));
        EXPECT_EQ(video.dirty_requests.last.max_y, std::max(m1y, m2y));
        free_bitmap(bm);
      }
}

TEST_F(PixelTest, OrientationTableExamples) {
  struct Case {
    int orientation;
    int column, row;  // of game (2, 1) on a 10 x 6 bitmap
  };
  for (const Case& c : {Case{0, 2, 1}, Case{ROT180, 7, 4}, Case{ORIENTATION_SWAP_XY, 1, 2}, Case{7, 8, 3}}) {
    select(c.orientation, 16, false);
    Bitmap* bm = make_bitmap(10, 6, 16);
    put_pixel(bm, 2, 1, 9);
    EXPECT_EQ(zolt_test::pixel<uint16_t>(bm, c.column, c.row), 9) << c.orientation;
    free_bitmap(bm);
  }
}

TEST_F(PixelTest, CrosshairPlotsTwentyPointsInsideTheClip) {
  select(ORIENTATION_FLIP_Y, 16, false);
  GfxSet font{};
  // Entry 1 of the UI font's colour table is the pen the crosshair is expected to use.
  uint32_t colors[2] = {0, 0x55};
  font.colortable = colors;
  Machine->ui_font = &font;
  Bitmap* bm = make_bitmap(20, 20, 16);
  // The clip is in game coordinates, columns 0 to 19 and rows 0 to 12, so the Y flip does not move
  // it.
  const ClipRect clip{0, 19, 0, 12};
  draw_crosshair(bm, 8, 10, &clip);
  int drawn = 0;
  for (int gy = 0; gy < 20; gy++)
    for (int gx = 0; gx < 20; gx++) {
      // Each arm reaches 5 pixels from (8, 10), and the centre itself stays undrawn.
      const bool arm = (gy == 10 && gx != 8 && std::abs(gx - 8) <= 5) || (gx == 8 && gy != 10 && std::abs(gy - 10) <= 5);
      const bool want = arm && gy <= 12;
      ASSERT_EQ(get_pixel(bm, gx, gy), want ? 0x55u : 0u) << gx << "," << gy;
      drawn += want;
    }
  // Both horizontal arms are whole (10) and so is the upper one (5); the lower one keeps only rows
  // 11 and 12.
  EXPECT_EQ(drawn, 10 + 5 + 2);
  free_bitmap(bm);
}

}  // namespace
