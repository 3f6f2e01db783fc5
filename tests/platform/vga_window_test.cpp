// An 8-bit game in the triple-buffered unchained 320x240 tweaked mode, as
// the window under X11 shows it (these tests run under Xvfb; without a
// display they skip).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "msdos/blit.h"
#include "platform/allegro_start.h"
#include "platform/display_fixture.h"
#include "platform/pc_pictures.h"
#include "platform/time_source.h"
#include "platform/vga.h"
#include "support/display_lock.h"
#include "support/window_dump.h"

using namespace zolt_test;
using pcmodel::Image;

namespace {

class VgaWindow : public DisplayLayer {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    if (std::system("command -v xwd > /dev/null") != 0) GTEST_SKIP() << "no xwd";
    lock_ = std::make_unique<DisplayLock>(display);
    DisplayLayer::SetUp();
    saved_pages_ = unchained_pages;
    platform_allegro_stop();
    ASSERT_EQ(platform_allegro_start(), 0);
    if (platform_allegro_headless()) GTEST_SKIP() << "Allegro cannot reach the X display";
    ASSERT_TRUE(pcmodel::presenter_setup(pcmodel::Sink::window));
    pcmodel::fake_time_step_per_read(100);  // the flip's wait on the status register ends
  }
  void TearDown() override {
    if (bitmap_) bitmap_destroy(bitmap_);
    bitmap_ = nullptr;
    if (lock_) {
      unchained_pages = saved_pages_;
      DisplayLayer::TearDown();
      platform_allegro_stop();
    }
    lock_.reset();
  }

  Bitmap* bitmap_ = nullptr;

 private:
  std::unique_ptr<DisplayLock> lock_;
  UnchainedPages saved_pages_{};
};

// Pen p's colour: 3 bits of red, 3 of green, 2 of blue, in 6-bit DAC steps.
uint8_t gun(int value, int levels) { return uint8_t(value * 255 / (levels - 1)); }

TEST_F(VgaWindow, ATripleBufferedUnchainedPictureShowsAsItsBitmapDoubled) {
  dos_settings.tweak = dos_settings.triplebuffer = 1;
  ASSERT_EQ(osd_open_display(304, 224, 8, 60, 0, 0), 0);
  uint8_t rgb[256 * 3];
  for (int p = 0; p < 256; p++) {
    rgb[p * 3] = gun(p & 7, 8);
    rgb[p * 3 + 1] = gun(p >> 3 & 7, 8);
    rgb[p * 3 + 2] = gun(p >> 6, 4);
  }
  ASSERT_EQ(osd_setup_palette(256, rgb, nullptr, nullptr, nullptr), 0);
  osd_set_display_area(8, 311, 8, 231);
  ASSERT_EQ(video.gfx_width, 320);
  ASSERT_EQ(video.gfx_height, 240);
  ASSERT_EQ(video.unchained, 1);
  ASSERT_EQ(unchained_pages.page_count, 3);
  ASSERT_EQ(video.update_screen, blitscreen_dirty0_unchained_vga);

  // Diagonal bands of every pen, a border of pen 0xFF round the shown area.
  bitmap_ = osd_alloc_bitmap(320, 240, -8);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      const bool border = x == 8 || x == 311 || y == 8 || y == 231;
      static_cast<uint8_t*>(bitmap_->line[y])[x] = border ? 0xFF : uint8_t((x + 3 * y) / 2);
    }

  // Three frames go through the three pages; the picture is the same in
  // each, each page is shown as its start is written.
  const uint32_t starts[] = {19200, 38400, 0};
  for (uint32_t start : starts) {
    const int presented = pcmodel::presented_frames();
    video_pens_to_screen();
    video.update_screen(bitmap_);
    EXPECT_EQ(pcmodel::vga().decode().start_address, start);
    EXPECT_EQ(pcmodel::presented_frames(), presented + 1);
  }
  ASSERT_TRUE(pcmodel::window_is_open());
  EXPECT_EQ(pcmodel::window_width(), 640);
  EXPECT_EQ(pcmodel::window_height(), 480);

  // The 304x224 area sits at (8, 8) of the mode (centred, the x offset a
  // multiple of 8); each mode pixel is 2x2 window pixels.
  ASSERT_EQ(video.gfx_xoffset, 8);
  ASSERT_EQ(video.gfx_yoffset, 8);
  const pcmodel::VgaDevice& vga = pcmodel::vga();
  Image want;
  want.resize(640, 480);
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      const int c = x / 2 - 8, r = y / 2 - 8;
      const bool inside = c >= 0 && c < 304 && r >= 0 && r < 224;
      const uint8_t pen = inside ? static_cast<const uint8_t*>(bitmap_->line[r + 8])[c + 8] : 0;
      const uint8_t* d = vga.dac[pen];
      want.pixels[size_t(y) * 640 + size_t(x)] =
          pcmodel::dac_to_8bit(d[0]) << 16 | pcmodel::dac_to_8bit(d[1]) << 8 | pcmodel::dac_to_8bit(d[2]);
    }
  // The pens reached the DAC as their colours in 6-bit steps.
  EXPECT_EQ(want.at(2 * 8, 2 * 8), 0xFFFFFFu);
  Image got;
  std::string difference = "no window";
  // The X server may take a moment to show what was drawn.
  for (int attempt = 0; attempt < 20 && !difference.empty(); attempt++) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (dump_window(got)) difference = first_difference(got, want);
  }
  EXPECT_EQ(difference, "");
}

}  // namespace
