// The 15.75 kHz generic driver on the VGA and VESA models, alone and
// through the display's open on an arcade monitor.
#include <gtest/gtest.h>

#include <string>

#include "msdos/svga15khz.h"
#include "msdos/vgaregs.h"
#include "platform/display_fixture.h"
#include "platform/vesa.h"
#include "platform/vga.h"

using namespace zolt_test;

namespace {

class Svga15Khz : public DisplayLayer {
 protected:
  void vesa_mode(int w, int h) {
    dos::set_color_depth(16);
    ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, w, h, 0, 0), 0);
  }
};

TEST_F(Svga15Khz, GenericReprogramsOnly640x480At79CharacterClocks) {
  const Svga15KhzDriver* driver = svga15khz_find_driver();
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver->name, "Generic");
  EXPECT_EQ(driver->mode_width(640), 1280);

  vesa_mode(800, 600);
  EXPECT_EQ(driver->set_mode(0, 800, 600), 0);
  EXPECT_TRUE(logged("15.75KHz: Unsupported 800x600 mode\n"));
  EXPECT_EQ(driver->set_mode(0, 640, 480), 0);
  EXPECT_TRUE(logged("15.75KHz: Unsupported 640x480 mode (99 char. clocks)\n"));

  vesa_mode(640, 480);
  EXPECT_EQ(pcmodel::vga().crtc[1], 79);
  ASSERT_EQ(driver->set_mode(0, 640, 480), 1);
  // The doubled scan line; the totals and display ends of the list (the
  // retraces move past the display ends through the centring).
  EXPECT_EQ(dos::screen->virtual_w, 1280);
  const pcmodel::VgaDevice& vga = pcmodel::vga();
  EXPECT_EQ(vga.crtc[0x00], 0xC1);
  EXPECT_EQ(vga.crtc[0x01], 0x9F);
  EXPECT_EQ(vga.crtc[0x06], 0x09);
  EXPECT_EQ(vga.crtc[0x12], 0xEF);
  EXPECT_EQ(vga.crtc[0x04], 0xA0);
  EXPECT_EQ(pcmodel::vga().misc, 0xE3);
  const pcmodel::VgaMode mode = pcmodel::vga().decode();
  EXPECT_GE(mode.line_rate_hz, 15700.0);
  EXPECT_LE(mode.line_rate_hz, 16100.0);
}

TEST_F(Svga15Khz, ArcadeMonitorOpensA16BitGameThroughGeneric) {
  dos_settings.monitor = MONITOR_ARCADE;
  dos_settings.triplebuffer = 1;
  ASSERT_EQ(open_neogeo(), 0);
  EXPECT_TRUE(logged("Using Generic 15.75KHz SVGA driver\n"));
  EXPECT_EQ(dos_settings.triplebuffer, 0);
  ASSERT_NE(dos::screen, nullptr);
  EXPECT_EQ(dos::screen->w, 640);
  EXPECT_EQ(dos::screen->h, 480);
  EXPECT_EQ(dos::screen->virtual_w, 1280);
  EXPECT_EQ(pcmodel::vga().crtc[0], 0xC1);
}

TEST_F(Svga15Khz, InterlaceWaitsTwoRetracesOnlyWhenAsked) {
  dos_settings.waitinterlace = 1;
  dos_settings.vsync = dos_settings.waitvsync = 1;
  svga15khz_find_driver();
  svga15khz_set_interlace(0);
  EXPECT_EQ(dos_settings.vsync, 1);
  svga15khz_set_interlace(1);
  EXPECT_EQ(dos_settings.vsync, 0);
  EXPECT_EQ(dos_settings.waitvsync, 0);
  svga15khz_find_driver();  // clears the flag
  dos_settings.vsync = 1;
  svga15khz_set_interlace(0);
  EXPECT_EQ(dos_settings.vsync, 1);
}

}  // namespace
