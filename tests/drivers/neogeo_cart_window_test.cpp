// The test cartridge in a window: nam1975 run by the program's main on the
// real clock with the real display layer and the sound output, 300 frames
// at 60 a second, the window's picture of frame 60 compared pixel by pixel
// with the 2 x 2 scan-line enlargement of that frame's screen bitmap (whose
// colours match the image kept for the cartridge). Runs under Xvfb; skips
// without an X display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/sndintrf.h"
#include "driver.h"
#include "drivers/neogeo.h"
#include "msdos/msdos.h"
#include "msdos/video.h"
#include "platform/allegro_start.h"
#include "platform/pc_pictures.h"
#include "platform/presenter.h"
#include "platform/seal.h"
#include "platform/time_source.h"
#include "support/cart.h"
#include "support/display_lock.h"
#include "support/display_rig.h"
#include "support/png_image.h"
#include "support/test_games.h"
#include "support/window_dump.h"
#include "support/ui_script.h"
#include "ui/usrintrf.h"
#include "video/palette.h"

namespace {

using namespace zolt_test;

constexpr int kFrame = 60;

struct Taken {
  RgbImage colours;           // the visible area in the game's colours
  pcmodel::Image enlarged;    // what the screen should show of it
  pcmodel::Image window;      // what the window showed
  std::string window_difference = "no window";
  int window_w = 0, window_h = 0;
  std::chrono::steady_clock::time_point first, last;  // frames 1 and 300
} taken;

// Frame 60 (drawn, not yet blitted): its visible area and the reference
// enlargement through the pens as the screen holds them. Frame 61: the
// window, which shows frame 60 while the emulation waits here.
void hook(int frame) {
  if (frame == 1) taken.first = std::chrono::steady_clock::now();
  if (frame == 300) taken.last = std::chrono::steady_clock::now();
  if (frame == kFrame) {
    const Bitmap* bm = Machine->screen_bitmap;
    if (!bm || bm->depth != 16) return;
    const ClipRect& v = Machine->visible_area;
    const int w = v.max_x - v.min_x + 1, h = v.max_y - v.min_y + 1;
    taken.colours.width = w;
    taken.colours.height = h;
    taken.enlarged.resize(dos::screen->w, dos::screen->h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint16_t pen = static_cast<const uint16_t*>(bm->line[v.min_y + y])[v.min_x + x];
        uint8_t r, g, b;
        palette_color_get(pen, &r, &g, &b);
        taken.colours.rgb.insert(taken.colours.rgb.end(), {r, g, b});
        const uint32_t c = expand_565(uint16_t(video.palette_16bit_lookup[pen]));
        const int sx = video.gfx_xoffset + 2 * x, sy = video.gfx_yoffset + 2 * y;
        taken.enlarged.pixels[size_t(sy) * size_t(taken.enlarged.width) + size_t(sx)] = c;
        taken.enlarged.pixels[size_t(sy) * size_t(taken.enlarged.width) + size_t(sx) + 1] = c;
      }
  } else if (frame == kFrame + 1) {
    taken.window_w = pcmodel::window_width();
    taken.window_h = pcmodel::window_height();
    // The X server may take a moment to show what was drawn.
    for (int attempt = 0; attempt < 10 && !taken.window_difference.empty(); attempt++) {
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (dump_window(taken.window)) taken.window_difference = first_difference(taken.window, taken.enlarged);
    }
  }
}

TEST(NeoCartWindow, RunsInAWindowAtSixtyFramesASecondAndShowsTheEnlargedFrame) {
  StartupScene scene;
  const std::string display = scene.x_display();
  if (display.empty()) GTEST_SKIP() << "no X display";
  if (std::system("command -v xwd > /dev/null") != 0) GTEST_SKIP() << "no xwd";
  setenv("DISPLAY", display.c_str(), 1);
  DisplayLock lock(display);
  const GameDefinition* const* old_list = driver_list;
  driver_list = game_list;
  for (const char* d : {"NVRAM", "CFG", "HI", "INP", "MEMCARD"}) scene.dir().mkdir(d);
  zolt_test::display_run_reset();
  platform_allegro_stop();  // a library started without the display cannot reach it
  const bool window = pcmodel::presenter_setup(pcmodel::Sink::window);
  pcmodel::seal_reset();
  pcmodel::seal_setup(pcmodel::AudioOutput::null);  // the timed null output on the real clock
  pcmodel::use_real_time();
  sound_restore_chip_table();
  zolt_test::ui_script_reset();
  taken = Taken{};
  neo_irq = neo_irq_power_on;
  zolt_test::ui_script_quit_after(300);
  zolt_test::ui_script_set_frame_hook(hook);

  std::string out;
  int rc = -1;
  if (window) {
    std::vector<std::string> args = {"zolt", "nam1975", "-rompath", cart_zip_dir(), "-frameskip", "0", "-nosampleratedetect"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_TRUE(std::freopen("/dev/null", "r", stdin));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    rc = zolt_main(static_cast<int>(args.size()), argv.data());
    out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  }
  const bool closed = !pcmodel::window_is_open();
  zolt_test::display_run_reset();
  pcmodel::seal_reset();
  sound_restore_chip_table();
  zolt_test::ui_script_reset();
  driver_list = old_list;
  unsetenv("DISPLAY");
  if (!window) GTEST_SKIP() << "Allegro cannot reach the X display";

  ASSERT_EQ(rc, 0) << out;
  EXPECT_TRUE(closed);
  EXPECT_EQ(taken.window_w, 640);
  EXPECT_EQ(taken.window_h, 480);
  double fps = 0;
  const size_t at = out.find("Average FPS: ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "Average FPS: %lf", &fps), 1) << out;
  EXPECT_GE(fps, 57.0) << out;
  EXPECT_LE(fps, 61.0) << out;
  // Frames 1 to 300: 299 frame periods, about 5 s.
  const double seconds = std::chrono::duration<double>(taken.last - taken.first).count();
  EXPECT_GT(seconds, 4.5);
  EXPECT_LT(seconds, 5.5);

  const std::string golden = std::string(ZOLT_SOURCE_DIR) + "/tests/drivers/neogeo_cart_frame60.png";
  RgbImage want;
  ASSERT_TRUE(png_load_rgb(golden, &want)) << golden;
  EXPECT_TRUE(want == taken.colours) << "frame 60's screen bitmap differs from " << golden;
  EXPECT_EQ(taken.window_difference, "");
}

}  // namespace
