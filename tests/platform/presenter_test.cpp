/*
 * Puts known pixels into the emulated video memory through the DOS calls and ports, has the
 * presenter convert them to 24-bit RGB, and compares the result with a picture worked out
 * separately. The fixture sends frames to a memory sink that the tests read back; the last test
 * writes a PNG and unpacks it by hand. A frame comes from an explicit present() or from moving the
 * display start. Mode, DAC and frame count are global state, so each test relies on the fixture's
 * reset.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <zlib.h>

#include "byteorder.h"
#include "msdos/vgaregs.h"
#include "platform/dosmem.h"
#include "platform/pc_models.h"
#include "platform/pc_pictures.h"
#include "platform/ports.h"
#include "platform/vga.h"
#include "support/fixtures.h"

using namespace zolt_test;
using pcmodel::Image;

namespace {

class Presenter : public PcModels {
 protected:
  void SetUp() override {
    PcModels::SetUp();
    // Must follow the base set-up, which resets the models and selects no sink.
    ASSERT_TRUE(pcmodel::presenter_setup(pcmodel::Sink::memory));
  }
  const Image& shown() { return pcmodel::memory_sink_image(); }
};

// Components are 6-bit, 0 to 63, as the VGA DAC holds them.
void set_dac(int index, uint8_t r, uint8_t g, uint8_t b) {
  dos::RGB c = {r, g, b, 0};
  dos::set_color(index, &c);
}

// Reads the model's DAC table directly and ignores the DAC mask, so a caller testing the mask must
// pass the masked index.
uint32_t dac_colour(int index) {
  const auto& d = pcmodel::vga().dac[index];
  return pcmodel::dac_to_8bit(d[0]) << 16 | pcmodel::dac_to_8bit(d[1]) << 8 | pcmodel::dac_to_8bit(d[2]);
}

}  // namespace

TEST_F(Presenter, SixteenBitBarsReachTheMemorySink) {
  dos::set_color_depth(16);
  // The virtual height of 960 leaves room for two pages of 480 lines.
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 960), 0);
  draw_bars_16(dos::screen);
  pcmodel::present();
  // A count of 1 also shows that the mode set and the drawing presented nothing themselves.
  EXPECT_EQ(pcmodel::presented_frames(), 1);
  EXPECT_EQ(first_difference(shown(), expected_bars(640, 480)), "");

  // The second page, shown by moving the display start, presents by itself.
  uint16_t* line = reinterpret_cast<uint16_t*>(dos::screen->write_bank(dos::screen, 480 + 7));
  line[3] = 0xF800;
  dos::RealModeRegs r = {};
  r.ax = 0x4F07;
  r.dx = 480;
  dos::dpmi_int(0x10, &r);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(pcmodel::presented_frames(), 2);
  EXPECT_EQ(shown().at(3, 7), 0xFF0000u);
  EXPECT_EQ(shown().at(4, 7), 0u);
}

TEST_F(Presenter, OtherDepthsConvertByTheirOwnPacking) {
  struct Case {
    int depth;
    uint32_t raw;
    uint32_t rgb;
  };
  // In 15-bit, 0x4210 holds 16 in each channel, and 16 << 3 | 16 >> 2 = 0x84. The top bit, like
  // the top byte in 32-bit, must not reach the colour. The 8-bit value is DAC entry 7: 3, 12, 63
  // widen to 0C, 30, FF.
  const Case cases[] = {
      {15, 0x7FFF, 0xFFFFFF}, {15, 0x4210, 0x848484}, {15, 0x001F, 0x0000FF}, {15, 0x8000 | 0x03E0, 0x00FF00},
      {32, 0x00123456, 0x123456}, {32, 0xFF654321, 0x654321}, {8, 7, 0x0C30FF},
  };
  set_dac(7, 3, 12, 63);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    dos::set_color_depth(c.depth);
    ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VB2L, 320, 240, 0, 0), 0);
    uint8_t* line = dos::screen->write_bank(dos::screen, 10);
    // Copies the low bytes of raw, which come first on a little-endian host.
    std::memcpy(line + 5 * dos::screen->bytes_per_pixel, &c.raw, size_t(dos::screen->bytes_per_pixel));
    pcmodel::present();
    EXPECT_EQ(shown().at(5, 10), c.rgb);
    EXPECT_EQ(shown().at(4, 10), c.depth == 8 ? dac_colour(0) : 0u);
  }
}

TEST_F(Presenter, Mode13hShowsThroughTheDac) {
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  // Red and blue repeat every 64 entries and green tells the repeats apart: 5 gives (5, 1, 58), 69
  // gives (5, 17, 58).
  for (int i = 0; i < 256; i++) set_dac(i, uint8_t(i & 63), uint8_t((i >> 2) & 63), uint8_t(63 - (i & 63)));
  std::vector<uint8_t> row(320);
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) row[x] = uint8_t(x + y);
    dos::dosmemput(row.data(), row.size(), dos::VGA_WINDOW + uint32_t(y) * 320);
  }
  pcmodel::present();
  Image want;
  want.resize(320, 200);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) want.pixels[size_t(y) * 320 + size_t(x)] = dac_colour((x + y) & 0xFF);
  EXPECT_EQ(first_difference(shown(), want), "");

  // The DAC mask hides colour bits.
  dos::outportb(0x3C6, 0x0F);
  pcmodel::present();
  // The pixel holds 0x35, and 0x35 & 0x0F = 0x05.
  EXPECT_EQ(shown().at(0x35, 0), dac_colour(0x05));
}

TEST_F(Presenter, PlanarPageChosenByTheStartAddress) {
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  const TweakedModeRow& row = tweaked_modes[7];  // 320x240, unchained
  ASSERT_TRUE(row.unchained);
  vga_write_register_list(row.registers, row.register_count);
  for (int i = 0; i < 16; i++) set_dac(i, uint8_t(i * 4), uint8_t(63 - i * 4), uint8_t(i));
  // Page 1 starts 320 x 240 / 4 plane bytes in; plane p holds pixels x % 4 == p.
  const uint32_t page = 320 * 240 / 4;
  std::vector<uint8_t> line(80);
  for (int plane = 0; plane < 4; plane++) {
    dos::outportw(0x3C4, uint16_t(0x02 | (1 << plane) << 8));
    for (int y = 0; y < 240; y++) {
      // Byte b of a plane is pixel x = b * 4 + plane: byte 5 of plane 2 is x = 22.
      for (int b = 0; b < 80; b++) line[b] = uint8_t((b * 4 + plane + y) & 15);
      dos::dosmemput(line.data(), line.size(), dos::VGA_WINDOW + page + uint32_t(y) * 80);
    }
  }
  // Counted here because the mode and register writes above may have presented frames.
  int before = pcmodel::presented_frames();
  dos::outportw(0x3D4, uint16_t(0x0C | (page >> 8) << 8));
  dos::outportw(0x3D4, uint16_t(0x0D | (page & 0xFF) << 8));
  EXPECT_EQ(pcmodel::presented_frames(), before + 1);  // the display start moved
  Image want;
  want.resize(320, 240);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) want.pixels[size_t(y) * 320 + size_t(x)] = dac_colour((x + y) & 15);
  EXPECT_EQ(first_difference(shown(), want), "");
  // The page before it stays black.
  dos::outportw(0x3D4, 0x000C);
  dos::outportw(0x3D4, 0x000D);
  // Page 1 holds index (5 + 5) & 15 = 10 at this spot, so index 0 shows that the display went
  // back.
  EXPECT_EQ(shown().at(5, 5), dac_colour(0));
}

TEST_F(Presenter, TextModeAndNoSinkPresentNothing) {
  pcmodel::present();
  EXPECT_EQ(pcmodel::presented_frames(), 0);  // text mode
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  ASSERT_TRUE(pcmodel::presenter_setup(pcmodel::Sink::none));
  pcmodel::present();
  EXPECT_EQ(pcmodel::presented_frames(), 0);
  EXPECT_EQ(pcmodel::presenter_open(), 0);  // a sink was chosen: no window wanted
}

TEST_F(Presenter, PngDumpHoldsThePicture) {
  std::string path = (std::filesystem::temp_directory_path() / ("zolt_present_" + std::to_string(getpid()) + ".png"));
  ASSERT_TRUE(pcmodel::presenter_setup(pcmodel::Sink::png, path));
  dos::set_color_depth(16);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VB2B, 320, 240, 0, 0), 0);
  EXPECT_FALSE(dos::screen->linear);
  draw_bars_16(dos::screen);
  pcmodel::present();
  std::vector<uint8_t> file = read_file(path);
  // Removed before the checks, so that a failing one leaves no file behind.
  std::filesystem::remove(path);
  // The signature, the whole IHDR chunk (13 data bytes and 12 of framing) and the framing of one
  // more chunk.
  ASSERT_GT(file.size(), 8u + 25 + 12);
  EXPECT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  EXPECT_EQ(get_be32(&file[16]), 320u);
  EXPECT_EQ(get_be32(&file[20]), 240u);
  EXPECT_EQ(file[24], 8);
  EXPECT_EQ(file[25], 2);
  size_t idat = 8 + 25;
  ASSERT_EQ(std::memcmp(&file[idat + 4], "IDAT", 4), 0);
  uint32_t length = get_be32(&file[idat]);
  ASSERT_LE(idat + 12 + length, file.size());
  std::vector<uint8_t> raw(240 * (320 * 3 + 1));
  uLongf raw_size = raw.size();
  // Needs the whole zlib stream in this one IDAT chunk, directly after IHDR.
  ASSERT_EQ(uncompress(raw.data(), &raw_size, &file[idat + 8], length), Z_OK);
  ASSERT_EQ(raw_size, raw.size());
  Image want = expected_bars(320, 240);
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 3) {
      // Each row starts with a filter byte, skipped by the + 1; the bytes equal the pixels only if
      // the rows are stored unfiltered. Pixel (3, 7) is at 7 * 961 + 1 + 9 = 6737.
      const uint8_t* p = &raw[size_t(y) * (320 * 3 + 1) + 1 + size_t(x) * 3];
      ASSERT_EQ(uint32_t(p[0]) << 16 | p[1] << 8 | p[2], want.at(x, y)) << x << "," << y;
    }
}
