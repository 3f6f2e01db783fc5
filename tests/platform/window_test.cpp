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
#include "support/fixtures.h"

using namespace zolt_test;
using pcmodel::Image;

namespace {

// Reads an X window dump (big-endian header; pixels as its byte order says)
// into an image; false when the file is not one or its format is not a
// 24- or 32-bit true-colour one.
bool read_xwd(const std::vector<uint8_t>& f, Image& out) {
  if (f.size() < 100) return false;
  auto field = [&](int i) { return get_be32(&f[size_t(i) * 4]); };
  const uint32_t header_size = field(0), width = field(4), height = field(5), byte_order = field(7);
  const uint32_t bits_per_pixel = field(11), bytes_per_line = field(12);
  const uint32_t masks[3] = {field(14), field(15), field(16)}, ncolors = field(19);
  if (bits_per_pixel != 32 && bits_per_pixel != 24) return false;
  const size_t data = size_t(header_size) + size_t(ncolors) * 12;
  if (data + size_t(bytes_per_line) * height > f.size()) return false;
  out.resize(int(width), int(height));
  const uint32_t bpp = bits_per_pixel / 8;
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const uint8_t* p = &f[data + size_t(y) * bytes_per_line + size_t(x) * bpp];
      uint32_t v = 0;
      for (uint32_t i = 0; i < bpp; i++) v |= uint32_t(p[i]) << (byte_order == 0 ? 8 * i : 8 * (bpp - 1 - i));
      uint32_t rgb = 0;
      for (int c = 0; c < 3; c++) {
        uint32_t m = masks[c];
        if (!m) return false;
        int shift = __builtin_ctz(m);
        rgb = rgb << 8 | (((v & m) >> shift) & 0xFF);
      }
      out.pixels[size_t(y) * width + x] = rgb;
    }
  return true;
}

// Dumps the window titled "zolt"; false when there is none.
bool dump_window(Image& out) {
  std::string path = std::filesystem::temp_directory_path() / ("zolt_window_" + std::to_string(getpid()) + ".xwd");
  std::string command = "xwd -silent -name zolt -out '" + path + "' 2>/dev/null";
  bool ok = std::system(command.c_str()) == 0 && read_xwd(read_file(path), out);
  std::filesystem::remove(path);
  return ok;
}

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
    if (platform_allegro_headless()) GTEST_SKIP() << "Allegro cannot reach the X display";
    ASSERT_TRUE(pcmodel::presenter_setup(pcmodel::Sink::window));
  }
  void TearDown() override {
    PcModels::TearDown();
    platform_allegro_stop();
    lock_.reset();
  }

 private:
  std::unique_ptr<DisplayLock> lock_;
};

}  // namespace

TEST_F(Window, SixteenBitBarsAppearPixelForPixel) {
  dos::set_color_depth(16);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 0), 0);
  draw_bars_16(dos::screen);
  pcmodel::present();
  ASSERT_TRUE(pcmodel::window_is_open());
  EXPECT_EQ(pcmodel::window_width(), 640);
  EXPECT_EQ(pcmodel::window_height(), 480);

  const Image want = expected_bars(640, 480);
  Image got;
  std::string difference = "no window";
  // The X server may take a moment to show what was drawn.
  for (int attempt = 0; attempt < 20 && !difference.empty(); attempt++) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (dump_window(got)) difference = first_difference(got, want);
  }
  EXPECT_EQ(difference, "");

  // Text mode closes the window.
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_TEXT, 0, 0, 0, 0), 0);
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
    seen = dump_window(got) && got.width == 640 && got.height == 400 && got.at(1, 1) == 0xFFFFFF;
  }
  ASSERT_TRUE(seen);
  EXPECT_EQ(got.at(2, 0), 0u);
  EXPECT_EQ(got.at(0, 2), 0u);
}
