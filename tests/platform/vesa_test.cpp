/*
 * Checks the PC model's VESA calls, colour packing and memory windows from the side of a DOS
 * program. A test sets the colour depth first and the mode after it, because set_gfx_mode takes no
 * depth of its own, then looks at dos::screen, at the registers an interrupt handed back, or at
 * the model behind them. Depth, mode and card table belong to the model and persist between
 * statements, so many checks depend on what earlier lines of the same test left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dosmem.h"
#include "platform/pc_models.h"
#include "platform/ports.h"
#include "platform/vga.h"

using namespace zolt_test;

namespace {

class Vesa : public PcModels {};

// Runs a real-mode int 10h and returns the registers as the call left them. For the VESA functions
// AX is then the status: 0x004F is success, and a non-zero high byte, as in 0x014F or 0x024F, is a
// refusal.
dos::RealModeRegs int10(uint16_t ax, uint16_t bx, uint16_t cx = 0, uint16_t dx = 0) {
  dos::RealModeRegs r = {};
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  dos::dpmi_int(0x10, &r);
  return r;
}

}  // namespace

TEST_F(Vesa, DriversOfferWhatTheCardTableHolds) {
  const int drivers[] = {dos::GFX_DRIVER_VBE3, dos::GFX_DRIVER_VB2L, dos::GFX_DRIVER_VB2B, dos::GFX_DRIVER_VBE1};
  for (int driver : drivers)
    for (int depth : {8, 15, 16, 32}) {
      dos::set_color_depth(depth);
      ASSERT_EQ(dos::set_gfx_mode(driver, 1024, 768, 0, 0), 0) << driver << " " << depth;
      EXPECT_EQ(dos::screen->depth, depth);
      EXPECT_EQ(dos::screen->linear, driver == dos::GFX_DRIVER_VBE3 || driver == dos::GFX_DRIVER_VB2L);
      EXPECT_EQ(dos::gfx_driver_id(), driver);
    }
  dos::set_color_depth(16);
  EXPECT_NE(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 304, 224, 0, 0), 0);
  EXPECT_STRNE(dos::allegro_error, "");

  // A card whose VB2L has no 16-bit 640x480: that driver refuses, the others take it.
  auto& caps = pcmodel::card_caps();
  std::erase_if(caps, [](const pcmodel::CardMode& m) {
    return m.driver == dos::GFX_DRIVER_VB2L && m.w == 640 && m.depth == 16;
  });
  EXPECT_NE(dos::set_gfx_mode(dos::GFX_DRIVER_VB2L, 640, 480, 0, 0), 0);
  dos::set_color_depth(15);
  EXPECT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VB2L, 640, 480, 0, 0), 0);
  EXPECT_STREQ(dos::gfx_driver_name(), "VESA 2.0 (linear)");
  dos::set_color_depth(16);
  EXPECT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VB2B, 640, 480, 0, 0), 0);

  // The VGA driver: 320x200 in 256 colours only.
  EXPECT_NE(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  dos::set_color_depth(8);
  EXPECT_NE(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 240, 0, 0), 0);
  EXPECT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  EXPECT_STREQ(dos::gfx_driver_name(), "Standard VGA");
  EXPECT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_TEXT, 0, 0, 0, 0), 0);
  EXPECT_EQ(dos::screen, nullptr);
  EXPECT_STREQ(dos::gfx_driver_name(), "");
}

TEST_F(Vesa, VirtualWidthScanLengthAndDisplayStart) {
  dos::set_color_depth(16);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE1, 640, 480, 3 * 1024, 0), 0);
  dos::Screen* s = dos::screen;
  EXPECT_EQ(s->virtual_w, 3072);
  EXPECT_EQ(s->virtual_h, 480);
  // Lines of the virtual width with 16 bytes of slack each.
  EXPECT_EQ(s->write_bank(s, 1) - s->write_bank(s, 0), 3072 * 2 + 16);
  EXPECT_EQ(pcmodel::framebuffer_pitch(), 3072 * 2 + 16);

  // The interrupt reports 3072 x 2 = 6144 bytes a line, without the 16 bytes of slack that make
  // the real pitch 6160.
  dos::RealModeRegs r = int10(0x4F06, 0x01);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(r.bx, 6144);
  EXPECT_EQ(r.cx, 3072);
  EXPECT_EQ(r.dx, 480);
  r = int10(0x4F06, 0x00, 1280);  // set in pixels
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(r.cx, 1280);
  EXPECT_EQ(s->virtual_w, 1280);
  r = int10(0x4F06, 0x02, 4096);  // set in bytes
  EXPECT_EQ(r.cx, 2048);
  EXPECT_EQ(int10(0x4F06, 0x00, 600).ax, 0x024F);  // narrower than the mode

  r = int10(0x4F07, 0x00, 1024, 0);
  EXPECT_EQ(r.ax, 0x004F);
  r = int10(0x4F07, 0x01);
  EXPECT_EQ(r.cx, 1024);
  EXPECT_EQ(r.dx, 0);
  // The last virtual width set was 2048, the 600 having been refused. A start at 1500 would need
  // 1500 + 640 = 2140 pixels, so it is refused and the start stays at 1024.
  EXPECT_EQ(int10(0x4F07, 0x80, 1500, 0).ax, 0x024F);  // past the virtual width
  EXPECT_EQ(pcmodel::display_start_x(), 1024);

  // Not enough video memory for a huge virtual screen.
  pcmodel::set_video_memory(1 << 20);
  // 2048 x 480 pixels of 2 bytes take 1966080 bytes, more than the 1048576 now fitted; the 640x480
  // picture alone would need only 614400.
  EXPECT_NE(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 2048, 0), 0);
}

TEST_F(Vesa, IntTenOutsideVesaModesAndUnknownFunctions) {
  EXPECT_EQ(int10(0x4F06, 0x01).ax, 0x014F);  // text mode
  EXPECT_EQ(int10(0x4F07, 0x00).ax, 0x014F);
  dos::RealModeRegs r = int10(0xA012, 0x1234, 0x5678, 0x9ABC);  // no ATI BIOS here
  EXPECT_EQ(r.ax, 0xA012);
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(r.cx, 0x5678);
  EXPECT_EQ(r.dx, 0x9ABC);
}

TEST_F(Vesa, MakecolPacksForTheModelsDepth) {
  struct Case {
    int depth, r, g, b, packed;
  };
  const Case cases[] = {
      {15, 255, 255, 255, 0x7FFF}, {15, 0x80, 0x40, 0x08, 0x4101}, {16, 255, 255, 255, 0xFFFF},
      {16, 0x80, 0x40, 0x08, 0x8201}, {32, 0x12, 0x34, 0x56, 0x123456}, {32, 255, 0, 0, 0xFF0000},
  };
  for (const Case& c : cases) {
    // The low bits of a component are dropped: 0x80, 0x40, 0x08 become 16, 8, 1 at 15 bits, packed
    // as 0x4000 + 0x100 + 1. At 16 bits green keeps six bits, so 0x40 becomes 16 and lands as
    // 0x200.
    dos::set_color_depth(c.depth);
    EXPECT_EQ(dos::makecol(c.r, c.g, c.b), c.packed) << c.depth;
  }
  dos::set_color_depth(8);
  dos::RGB orange = {63, 32, 0, 0};
  dos::set_color(200, &orange);
  // With a palette the answer is an index. Palette components run from 0 to 63, so 255 and 130
  // scale down to 63 and 32, the entry just stored at 200.
  EXPECT_EQ(dos::makecol(255, 130, 0), 200);
  EXPECT_EQ(pcmodel::vga().dac[200][1], 32);
}

TEST_F(Vesa, ConventionalMemoryCopiesAreBounded) {
  // The VGA window takes its part of a copy that straddles it; past 1 MB
  // nothing is written and reads give 0xFF.
  std::vector<uint8_t> data(0x100, 0x5A);
  dos::dosmemput(data.data(), data.size(), dos::VGA_WINDOW - 0x80);
  EXPECT_EQ(pcmodel::vga().memory[0x7F], 0x5A);  // chain-4: window offset 0x7F
  EXPECT_EQ(pcmodel::vga().memory[0x80], 0);
  uint8_t back[0x100];
  dos::dosmemget(dos::VGA_WINDOW - 0x80, sizeof back, back);
  EXPECT_EQ(std::count(back, back + 0x100, 0x5A), 0x100);

  dos::dosmemput(data.data(), data.size(), dos::CONVENTIONAL_MEMORY_SIZE - 4);
  dos::dosmemget(dos::CONVENTIONAL_MEMORY_SIZE - 4, 8, back);
  EXPECT_EQ(std::count(back, back + 4, 0x5A), 4);
  EXPECT_EQ(std::count(back + 4, back + 8, 0xFF), 4);
  dos::farpokel(0x1000, 0x11223344);
  EXPECT_EQ(dos::farpeekl(0x1000), 0x11223344u);
  EXPECT_EQ(dos::farpeekl(dos::CONVENTIONAL_MEMORY_SIZE), 0xFFFFFFFFu);

  // Planar writes go to every plane of the map mask.
  dos::outportw(0x3C4, 0x0604);  // chain-4 off
  dos::outportw(0x3C4, 0x0502);  // planes 0 and 2
  // The long is stored low byte first, 0x01 at 0x100 up to 0x04 at 0x103, and each byte goes to
  // the same offset in both enabled planes.
  dos::farpokel(dos::VGA_WINDOW + 0x100, 0x04030201);
  const pcmodel::VgaDevice& v = pcmodel::vga();
  EXPECT_EQ(v.plane_byte(0, 0x100), 0x01);
  EXPECT_EQ(v.plane_byte(2, 0x103), 0x04);
  EXPECT_EQ(v.plane_byte(1, 0x100), 0x00);
  dos::outportw(0x3CE, 0x0204);  // read plane 2
  EXPECT_EQ(dos::farpeekl(dos::VGA_WINDOW + 0x100), 0x04030201u);
}
