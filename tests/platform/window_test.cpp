// The presenter's window under X11 (these tests run under Xvfb; without a
// display they skip).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

#include "byteorder.h"
#include "platform/allegro_start.h"
#include "platform/pc_models.h"
#include "platform/pc_pictures.h"
#include "platform/vga.h"
#include "support/display_lock.h"
#include "support/window_dump.h"
#include "support/fixtures.h"

using namespace zolt_test;
using pcmodel::Image;

namespace {

// Holds the display lock from before Allegro starts until after it has stopped, so tests using the
// same lock do not share the display.
class Window : public PcModels {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    if (std::system("command -v xwd > /dev/null") != 0) GTEST_SKIP() << "no xwd";
    lock_ = std::make_unique<DisplayLock>(display);
    PcModels::SetUp();
    platform_allegro_stop();
    ASSERT_EQ(platform_allegro_start(), 0);
    // A start that returns 0 can still have ended up headless, so this is asked separately.
    if (platform_allegro_headless()) GTEST_SKIP() << "Allegro cannot reach the X display";
    ASSERT_TRUE(pcmodel::presenter_setup(pcmodel::Sink::window));
  }
  void TearDown() override {
    PcModels::TearDown();
    platform_allegro_stop();
    // Released last, once Allegro has been stopped. After an early skip the pointer is null and
    // this does nothing.
    lock_.reset();
  }

 private:
  std::unique_ptr<DisplayLock> lock_;
};

}  // namespace

TEST_F(Window, SixteenBitBarsAppearPixelForPixel) {
  // The depth applies to the next mode set, so it has to come first.
  dos::set_color_depth(16);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 0), 0);
  draw_bars_16(dos::screen);
  pcmodel::present();
  ASSERT_TRUE(pcmodel::window_is_open());
  EXPECT_EQ(pcmodel::window_width(), 640);
  EXPECT_EQ(pcmodel::window_height(), 480);

  const Image want = expected_bars(640, 480);
  Image got;
  // Not empty, so that the loop is entered; it also remains as the failure message if no dump
  // succeeds.
  std::string difference = "no window";
  // The X server may take a moment to show what was drawn.
  for (int attempt = 0; attempt < 20 && !difference.empty(); attempt++) {
    // No pause before the first try, so a window that never matches costs about 1.9 seconds of
    // sleep.
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (dump_window(got)) difference = first_difference(got, want);
  }
  EXPECT_EQ(difference, "");

  // Text mode closes the window.
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_TEXT, 0, 0, 0, 0), 0);
  // This is the presenter's own view; the loop below waits until the X server has dropped the
  // window too.
  EXPECT_FALSE(pcmodel::window_is_open());
  bool gone = false;
  for (int attempt = 0; attempt < 20 && !gone; attempt++) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gone = !dump_window(got);
  }
  EXPECT_TRUE(gone);
}

TEST_F(Window, NarrowModesAreShownDoubled) {
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  // DAC guns have 6 bits, so 63 is full intensity and is expected as 0xFF in the dump.
  dos::RGB white = {63, 63, 63, 0};
  dos::set_color(1, &white);
  pcmodel::vga().memory[0] = 1;  // the top left pixel
  pcmodel::present();
  ASSERT_TRUE(pcmodel::window_is_open());
  EXPECT_EQ(pcmodel::window_width(), 640);
  EXPECT_EQ(pcmodel::window_height(), 400);
  Image got;
  bool seen = false;
  for (int attempt = 0; attempt < 20 && !seen; attempt++) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // (1, 1) is the far corner of the pixel's 2x2 block, so it is white only if the doubling works
    // both ways. The size is tested first, before the pixel is read.
    seen = dump_window(got) && got.width == 640 && got.height == 400 && got.at(1, 1) == 0xFFFFFF;
  }
  ASSERT_TRUE(seen);
  // The first window pixels right of and below the block belong to neighbours still at pen 0.
  EXPECT_EQ(got.at(2, 0), 0u);
  EXPECT_EQ(got.at(0, 2), 0u);
}

TEST_F(Window, UnthrottledPresentsDrawAtMostOnceARefreshAndTheLastDrawnIsTheNewest) {
  dos::set_color_depth(16);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 0), 0);
  // Fills the whole screen with one 5-6-5 colour, asking `write_bank` for the address of each
  // line. It reads `dos::screen` when called, so the mode must be set before.
  auto fill = [](uint16_t colour) {
    dos::Screen* s = dos::screen;
    for (int y = 0; y < s->h; y++) {
      auto* line = reinterpret_cast<uint16_t*>(s->write_bank(s, y));
      for (int x = 0; x < s->w; x++) line[x] = colour;
    }
  };
  fill(0xF800);  // red
  pcmodel::presenter_set_unthrottled(true);
  // Frames are counted from here, since only the differences matter.
  const int first = pcmodel::presented_frames();
  pcmodel::present();
  ASSERT_TRUE(pcmodel::window_is_open());
  EXPECT_EQ(pcmodel::presented_frames(), first + 1);
  fill(0x001F);  // blue: not drawn within the refresh
  // These calls must all fall within one refresh of the first present; none of them may raise the
  // count.
  for (int i = 0; i < 50; i++) pcmodel::present();
  EXPECT_EQ(pcmodel::presented_frames(), first + 1);
  // A refresh later the next present draws the newest picture.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  fill(0x07E0);  // green
  pcmodel::present();
  EXPECT_EQ(pcmodel::presented_frames(), first + 2);
  Image got;
  bool seen = false;
  for (int attempt = 0; attempt < 20 && !seen; attempt++) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Opposite parts of the picture are sampled, so a partly updated window does not pass. Full
    // 6-bit green, 0x07E0, appears as 0x00FF00.
    seen = dump_window(got) && got.width == 640 && got.at(10, 10) == 0x00FF00 && got.at(639, 479) == 0x00FF00;
  }
  EXPECT_TRUE(seen);
  // Throttled, every present is drawn.
  pcmodel::presenter_set_unthrottled(false);
  for (int i = 0; i < 3; i++) pcmodel::present();
  // Two frames drawn while unthrottled and three now make five.
  EXPECT_EQ(pcmodel::presented_frames(), first + 5);
}
