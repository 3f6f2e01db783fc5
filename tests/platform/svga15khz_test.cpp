// The 15.75 kHz drivers on the VGA, VESA and Mach64 models, alone and
// through the display's open on an arcade monitor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msdos/svga15khz.h"
#include "msdos/vgaregs.h"
#include "platform/display_fixture.h"
#include "platform/mach64.h"
#include "platform/ports.h"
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

// The ATI driver on a Mach64 the test installs.
class Svga15KhzAti : public Svga15Khz {
 protected:
  void TearDown() override {
    ati_15khz_reset();  // a mode set without a reset keeps the DSP values it saved
    Svga15Khz::TearDown();
  }
  // Installs the chip and finds the driver (ATI on success).
  const Svga15KhzDriver* install(const pcmodel::Mach64Config& config = {}) {
    pcmodel::mach64().install(config);
    return svga15khz_find_driver();
  }
  // The driver's log lines from the first one starting with `from`.
  std::vector<std::string> driver_lines(const std::string& from = "15.75KHz") const {
    std::vector<std::string> out;
    for (const std::string& l : log_lines())
      if (!out.empty() || l.rfind(from, 0) == 0) out.push_back(l);
    return out;
  }
  uint32_t dsp_config() const { return pcmodel::mach64().regs[pcmodel::MACH64_DSP_CONFIG]; }
  uint32_t dsp_on_off() const { return pcmodel::mach64().regs[pcmodel::MACH64_DSP_ON_OFF]; }
};

TEST_F(Svga15KhzAti, DetectionFailsWithoutTheChipAndSucceedsWithIt) {
  // No chip: the scratch register reads all ones at its sparse port.
  EXPECT_EQ(dos::inportl(0x2EC + 17 * 0x400), 0xFFFFFFFFu);
  const Svga15KhzDriver* driver = svga15khz_find_driver();
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver->name, "Generic");
  EXPECT_EQ(driver_lines(), std::vector<std::string>{"15.75KHz: Not Mach64 Chipset\n"});

  for (bool block : {true, false}) {
    SCOPED_TRACE(block ? "block I/O" : "sparse I/O");
    clear_log();
    pcmodel::Mach64Config config;
    config.block_io = block;
    pcmodel::mach64().install(config);
    pcmodel::mach64().regs[pcmodel::MACH64_SCRATCH_REG1] = 0x12345678;
    driver = svga15khz_find_driver();
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->name, "ATI");
    EXPECT_EQ(driver->mode_width(640), 640);
    EXPECT_EQ(driver_lines(), (std::vector<std::string>{
                                  "15.75KHz: type of MACH64 clk: internal (4)\n",
                                  "15.75KHz: MACH64 ref Freq:1432\n",
                                  "15.75KHz: MACH64 ref Divider:33\n",
                                  "15.75KHz: MACH64 min Freq:1000\n",
                                  "15.75KHz: MACH64 max Freq:23000\n",
                                  "15.75KHz: MACH64 mem Clock:6000\n",
                                  "15.75KHz: Chip ID :22100\n",
                                  "15.75KHz: Chip Rev :1\n",
                                  "15.75KHz: Chip type :5\n",
                                  "15.75KHz: Memory size :2048K\n",
                                  "15.75KHz: Memory type :1\n",
                                  "15.75KHz: Found Mach64 based card with internal clock\n",
                              }));
    // Both patterns went through the scratch register, which is left as it was.
    std::vector<uint32_t> scratch;
    for (const pcmodel::Mach64Write& w : pcmodel::mach64().log)
      if (w.reg == pcmodel::MACH64_SCRATCH_REG1) scratch.push_back(w.value);
    EXPECT_EQ(scratch, (std::vector<uint32_t>{0x55555555u, 0xAAAAAAAAu, 0x12345678u}));
  }

  // An external clock chip is not driven: the generic driver takes over.
  clear_log();
  pcmodel::Mach64Config external;
  external.clock_type = 1;
  driver = install(external);
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver->name, "Generic");
  EXPECT_TRUE(logged("15.75KHz: type of MACH64 clk: ICS2595 (1)\n"));
  EXPECT_TRUE(logged("15.75KHz: Clock type not supported, only internal clocks implemented\n"));
  EXPECT_FALSE(logged("15.75KHz: Found Mach64 based card with internal clock\n"));
}

TEST_F(Svga15KhzAti, PllDividersOnBothSidesOfEachQThreshold) {
  // Q = f x 33 / (2 x 1432); the range is 1000-23000 (10 kHz).
  const AtiClockInfo clocks{4, 1432, 33, 1000, 23000, 6000};
  struct Case {
    int frequency;
    int n, divider, post, external;  // n 0: refused
  };
  const Case cases[] = {
      {22131, 0, 0, 0, 0},    {22130, 255, 1, 0, 0},  // Q 255.002 / 254.990
      {11066, 128, 1, 0, 0},  {11065, 255, 2, 1, 0},  // Q 127.506 / 127.495
      {7377, 170, 2, 1, 0},   {7376, 255, 3, 0, 1},   // 85.000 / 84.989
      {5533, 191, 3, 0, 1},   {5532, 255, 4, 2, 0},   // 63.753 / 63.742
      {3689, 170, 4, 2, 0},   {3688, 255, 6, 2, 1},   // 42.506 / 42.494
      {2767, 191, 6, 2, 1},   {2766, 255, 8, 3, 0},   // 31.882 / 31.871
      {1845, 170, 8, 3, 0},   {1844, 255, 12, 3, 1},  // 21.259 / 21.247
      {1400, 194, 12, 3, 1},                          // the 14 MHz mode
      {500, 138, 12, 3, 1},                           // below the range: 1000
      {30000, 0, 0, 0, 0},                            // above it: 23000, Q 265
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    clear_log();
    AtiPll pll{};
    const int ok = ati_15khz_pll(c.frequency, clocks, &pll);
    if (c.n == 0) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(driver_lines(), std::vector<std::string>{"15.75KHz: Q too big\n"});
      continue;
    }
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(pll.n, c.n);
    EXPECT_EQ(pll.divider, c.divider);
    EXPECT_EQ(pll.post, c.post);
    EXPECT_EQ(pll.external, c.external);
    char line[96];
    std::snprintf(line, sizeof line, "15.75KHz: N %d, divider %d (post %d, external %d)\n", c.n, c.divider, c.post,
                  c.external);
    EXPECT_EQ(driver_lines(), std::vector<std::string>{line});
  }
}

TEST_F(Svga15KhzAti, TheModeRunsAt15KhzInterlacedOrAtHalfTheLines) {
  ASSERT_STREQ(install()->name, "ATI");
  const Svga15KhzDriver* driver = svga15khz_find_driver();
  pcmodel::Mach64Device& chip = pcmodel::mach64();

  // Only the 640x480 VESA mode.
  vesa_mode(800, 600);
  EXPECT_EQ(driver->set_mode(0, 800, 600), 0);
  EXPECT_TRUE(logged("15.75KHz: Unsupported SVGA 15.75KHz mode (99 chars)\n"));
  pcmodel::card_caps().push_back({dos::GFX_DRIVER_VBE3, 640, 400, 16});
  vesa_mode(640, 400);
  EXPECT_EQ(driver->set_mode(0, 640, 400), 0);
  EXPECT_TRUE(logged("15.75KHz: Unsupported SVGA 15.75KHz height (400)\n"));

  // Full resolution: 480 lines in two fields.
  dos_settings.waitinterlace = 1;
  dos_settings.vsync = 1;
  vesa_mode(640, 480);
  chip.regs[pcmodel::MACH64_CRTC_GEN_CNTL] |= 1;  // hardware line doubling, switched off
  clear_log();
  chip.log.clear();
  ASSERT_EQ(driver->set_mode(0, 640, 480), 1);
  EXPECT_EQ(driver_lines(), (std::vector<std::string>{
                                "15.75KHz: 640x480 mode Attempting to use 14MHz Clock\n",
                                "15.75KHz: N 194, divider 12 (post 3, external 1)\n",
                                "15.75KHz: H total 110, H display 79, H sync offset 86\n",
                                "15.75KHz: V total 524, V display 479, V sync offset 490\n",
                            }));
  // VCLK3: N 194, post code 3 and the external divider; the other clocks kept.
  EXPECT_EQ(chip.pll[pcmodel::MACH64_VCLK0_FB_DIV + 3], 194);
  EXPECT_EQ(chip.pll[pcmodel::MACH64_VCLK_POST_DIV], 0xEA);
  EXPECT_EQ(chip.pll[pcmodel::MACH64_PLL_EXT_CNTL], 0x80);
  pcmodel::Mach64Timing t = chip.decode();
  EXPECT_NEAR(t.pixel_clock_hz, 14.03e6, 0.01e6);
  EXPECT_GE(t.line_rate_hz, 15700.0);
  EXPECT_LE(t.line_rate_hz, 16100.0);
  EXPECT_EQ(t.h_display, 80);
  EXPECT_EQ(t.h_total, 111);
  EXPECT_EQ(t.v_display, 480);
  EXPECT_EQ(t.v_total, 525);
  EXPECT_TRUE(t.interlace);
  EXPECT_FALSE(t.double_scan);
  EXPECT_EQ(t.pitch, 640);
  EXPECT_EQ(t.depth, 16);
  EXPECT_NEAR(t.field_rate_hz, 60.2, 0.2);
  EXPECT_EQ(dos_settings.vsync, 0);  // waiting for the fields instead

  // Lines doubled in software: 240 lines, every other one of the
  // framebuffer, the sync starts moved by the centring.
  dos_settings.vsync = 1;
  dos_settings.centerx = 3;
  dos_settings.centery = -2;
  clear_log();
  ASSERT_EQ(driver->set_mode(1, 640, 480), 1);
  EXPECT_TRUE(logged("15.75KHz: H total 110, H display 79, H sync offset 89\n"));
  EXPECT_TRUE(logged("15.75KHz: V total 261, V display 239, V sync offset 243\n"));
  t = chip.decode();
  EXPECT_FALSE(t.interlace);
  EXPECT_EQ(t.v_display, 240);
  EXPECT_EQ(t.pitch, 1280);
  EXPECT_EQ(t.h_sync_start, 89);
  EXPECT_EQ(t.v_sync_start, 243);
  EXPECT_NEAR(t.field_rate_hz, 60.3, 0.2);
  EXPECT_EQ(dos_settings.vsync, 1);

  // The centring never takes a sync into the picture or past the total.
  vesa_mode(640, 480);
  dos_settings.centerx = 100;
  dos_settings.centery = -100;
  ASSERT_EQ(driver->set_mode(0, 640, 480), 1);
  t = chip.decode();
  EXPECT_EQ(t.h_sync_start, 102);
  EXPECT_EQ(t.v_sync_start, 480);
}

TEST_F(Svga15KhzAti, TheDspIsProgrammedOnLaterChipsAndRestoredByReset) {
  struct Case {
    uint16_t id;
    uint8_t revision;
    int depth;
    int set;           // set_mode's answer
    uint32_t clocks;   // DSP clocks a quadword; 0: the DSP left alone
  };
  const Case cases[] = {
      {22100, 1, 16, 1, 0x440}, {22101, 2, 15, 1, 0x440}, {18260, 3, 8, 1, 0x880}, {19522, 1, 16, 1, 0x440},
      {22100, 0, 16, 1, 0},     {18260, 8, 16, 1, 0},     {17236, 7, 16, 1, 0},     {215, 1, 8, 1, 0},
      {18242, 1, 32, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chip " << c.id << " rev " << int(c.revision) << " depth " << c.depth);
    clear_log();
    pcmodel::Mach64Config config;
    config.chip_id = c.id;
    config.chip_revision = c.revision;
    const Svga15KhzDriver* driver = install(config);
    ASSERT_STREQ(driver->name, "ATI");
    dos::set_color_depth(c.depth);
    ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 0), 0);
    const uint32_t config_before = dsp_config(), on_off_before = dsp_on_off();
    EXPECT_EQ(driver->set_mode(0, 640, 480), c.set);
    if (c.set == 0) {
      EXPECT_TRUE(logged("15.75KHz: Unsupported colour depth for ATI driver (32)\n"));
    } else if (c.clocks) {
      // Precision 5, the loop latency kept; on 106, off 206.
      EXPECT_EQ(dsp_config(), 5u << 20 | (config_before & 0xF0000u) | c.clocks);
      EXPECT_EQ(dsp_on_off(), 106u << 16 | 206u);
      // A second mode set keeps the first values to restore.
      EXPECT_EQ(driver->set_mode(1, 640, 480), 1);
    } else {
      EXPECT_EQ(dsp_config(), config_before);
      EXPECT_EQ(dsp_on_off(), on_off_before);
    }
    driver->reset();
    EXPECT_EQ(dsp_config(), config_before);
    EXPECT_EQ(dsp_on_off(), on_off_before);
    // Nothing is left to restore.
    pcmodel::mach64().regs[pcmodel::MACH64_DSP_CONFIG] = 0x1234;
    driver->reset();
    EXPECT_EQ(dsp_config(), 0x1234u);
  }
}

TEST_F(Svga15KhzAti, ArcadeMonitorOpensA16BitGameThroughAti) {
  install();
  const uint32_t dsp_before = dsp_config();
  dos_settings.monitor = MONITOR_ARCADE;
  ASSERT_EQ(open_neogeo(), 0);
  EXPECT_TRUE(logged("Using ATI 15.75KHz SVGA driver\n"));
  ASSERT_NE(dos::screen, nullptr);
  EXPECT_EQ(dos::screen->w, 640);
  EXPECT_EQ(dos::screen->h, 480);
  EXPECT_EQ(dos::screen->virtual_w, 640);
  const pcmodel::Mach64Timing t = pcmodel::mach64().decode();
  EXPECT_GE(t.line_rate_hz, 15700.0);
  EXPECT_LE(t.line_rate_hz, 16100.0);
  EXPECT_EQ(t.v_display, 240);  // the game's lines are doubled
  EXPECT_EQ(t.pitch, 1280);
  EXPECT_NE(dsp_config(), dsp_before);
  osd_close_display();
  EXPECT_EQ(dsp_config(), dsp_before);
}

}  // namespace
