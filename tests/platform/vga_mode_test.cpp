// The display's open of 8-bit games in the VGA register modes on the VGA
// model: the tweaked rows of "tweak" and the 15.75 kHz rows of an arcade
// monitor, their refusals, triple-buffered unchained pages, the [tweaked]
// adjusters and the register values the log shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "msdos/blit.h"
#include "msdos/vgaregs.h"
#include "platform/display_fixture.h"
#include "platform/retrace.h"
#include "platform/time_source.h"
#include "platform/vesa.h"
#include "platform/vga.h"
#include "support/golden_text.h"

using namespace zolt_test;

namespace {

// Opens 8-bit games through osd_open_display on the VGA model. A test that tries several set-ups
// calls TearDown() and SetUp() by hand between them, always in that order, so that gtest's own
// calls before and after the body still pair up. Both overrides therefore have to work several
// times on one fixture object.
class VgaMode : public DisplayLayer {
 protected:
  void SetUp() override {
    DisplayLayer::SetUp();
    std::memcpy(dos_settings.tweaked, tweaked_mode_defaults, sizeof dos_settings.tweaked);
    saved_pages_ = unchained_pages;
  }
  void TearDown() override {
    unchained_pages = saved_pages_;
    DisplayLayer::TearDown();
  }

  // An 8-bit game of 256 pens; answers the open's result.
  int open_8bit(int width, int height, int fps = 60, int orientation = 0) {
    // A failed open passes its own result on, 1 in the refusal tests below, while 2 marks a
    // palette that could not be set after a successful open.
    const int result = osd_open_display(width, height, 8, fps, 0, orientation);
    if (result != 0) return result;
    return osd_setup_palette(256, nullptr, nullptr, nullptr, nullptr) != 0 ? 2 : 0;
  }

  // The value of a register in the list the mode set wrote.
  static int listed(int port, int index) {
    for (int i = 0; i < video.mode_register_count; i++)
      if (video.mode_registers[i].port == port && video.mode_registers[i].index == index)
        return video.mode_registers[i].value;
    return -1;
  }

  // Finds the row of dos_settings.tweaked that belongs to a mode name, by its position in
  // tweaked_mode_names. The callers use the answer as a subscript at once, so the name has to be
  // in that table.
  static int setting(const char* name) {
    for (int i = 0; i < TWEAKED_MODE_COUNT; i++)
      if (std::strcmp(tweaked_mode_names[i], name) == 0) return i;
    return -1;
  }

 private:
  UnchainedPages saved_pages_{};
};

// Looks up a row by exact size and orientation. When there is none it records a failure and
// returns the first row, so the caller has a valid reference and the remaining checks still run.
const TweakedModeRow& tweaked_row(int w, int h, int vertical) {
  for (const TweakedModeRow& r : tweaked_modes)
    if (r.width == w && r.height == h && r.vertical == vertical) return r;
  ADD_FAILURE() << "no tweaked row " << w << "x" << h;
  return tweaked_modes[0];
}

const ArcadeModeRow& arcade_row(int w, int h) {
  for (const ArcadeModeRow& r : arcade_modes)
    if (r.width == w && r.height == h) return r;
  ADD_FAILURE() << "no arcade row " << w << "x" << h;
  return arcade_modes[0];
}

// Each case is checked in layers: what the open decided (mode size, chaining, blitter, options),
// then the register list it wrote against the CRTC, then the picture and line rate the model
// decodes from the registers. A wrong row and a right row wrongly written therefore fail at
// different checks.
TEST_F(VgaMode, EightBitGamesGetTheirTweakedOrArcadeRow) {
  struct Case {
    const char* name;
    void (*arrange)();
    int width, height, fps, orientation;
    int mode_w, mode_h;  // the mode and the picture the VGA model shows
    bool unchained, scanline_list;
    int misc;            // as written
    int dirty;           // the "dirty" option afterwards
    const char* line;    // logged
    BlitFunction blit;
  } cases[] = {
      // The first row holding 304x224 is the unchained 320x240 row; with
      // scan lines its list shows each line once.
      {"tweak 304x224", [] { dos_settings.tweak = dos_settings.dirty = 1; }, 304, 224, 60, 0, 320, 240, true, true, 0xE3, 0,
       "blitscreen_dirty0_unchained_vga\n", blitscreen_dirty0_unchained_vga},
      {"tweak 57 fps vsync", [] { dos_settings.tweak = dos_settings.vsync = 1; }, 256, 224, 57, 0, 256, 256, false,
       true, 0xE3, 0, "blitscreen_dirty0_vga\n", blitscreen_dirty0_vga},
      {"tweak 57 fps vsync swap-XY", [] { dos_settings.tweak = dos_settings.vsync = 1; }, 256, 224, 57,
       ORIENTATION_SWAP_XY, 256, 256, false, true, 0xE7, 0, "blitscreen_dirty0_vga\n", blitscreen_dirty0_vga},
      // Larger than 256x256: its own row.
      {"tweak 57 fps vsync 300x224", [] { dos_settings.tweak = dos_settings.vsync = 1; }, 300, 224, 57, 0, 320, 240,
       true, true, 0xE3, 0, "blitscreen_dirty0_unchained_vga\n", blitscreen_dirty0_unchained_vga},
      {"tweak 224x288 swap-XY", [] { dos_settings.tweak = 1; }, 224, 288, 60, ORIENTATION_SWAP_XY, 224, 288, false,
       true, 0xE7, 0, "blitscreen_dirty0_vga\n", blitscreen_dirty0_vga},
      {"tweak 224x288 dirty", [] { dos_settings.tweak = dos_settings.dirty = 1; }, 224, 288, 60,
       ORIENTATION_SWAP_XY, 224, 288, false, true, 0xE7, 1, "blitscreen_dirty1_vga\n", blitscreen_dirty1_vga},
      {"monitor ntsc", [] { dos_settings.monitor = MONITOR_NTSC; }, 304, 224, 60, 0, 320, 240, true, false, 0xE7, 0,
       "Using special NTSC video mode.\n", blitscreen_dirty0_unchained_vga},
      {"monitor pal", [] { dos_settings.monitor = MONITOR_PAL; }, 304, 224, 60, 0, 320, 256, true, false, 0xE7, 0,
       "Using special PAL video mode.\n", blitscreen_dirty0_unchained_vga},
      {"monitor arcade", [] { dos_settings.monitor = MONITOR_ARCADE; }, 304, 224, 60, 0, 320, 240, true, false, 0xE7, 0,
       "Using special arcade monitor mode.\n", blitscreen_dirty0_unchained_vga},
      {"monitor arcade dirty", [] { dos_settings.monitor = MONITOR_ARCADE, dos_settings.dirty = 1; }, 240, 200, 60,
       0, 256, 240, true, false, 0xE3, 1, "15.75KHz mode (256x240) vesa:0 half:0 unchained:1\n",
       blitscreen_dirty1_unchained_vga},
      // With "tweak" the arcade row stays (VGA-monitor timings are never
      // written for an arcade monitor).
      {"monitor arcade with tweak", [] { dos_settings.monitor = MONITOR_ARCADE, dos_settings.tweak = 1; }, 304,
       224, 60, 0, 320, 240, true, false, 0xE7, 0, "15.75KHz mode (320x240) vesa:0 half:0 unchained:1\n",
       blitscreen_dirty0_unchained_vga},
      // A game no row holds gets the monitor's own 320x240.
      {"monitor ntsc too large", [] { dos_settings.monitor = MONITOR_NTSC, dos_settings.tweak = 1; }, 600, 400, 60,
       0, 320, 240, true, false, 0xE7, 0, "15.75KHz mode (320x240) vesa:0 half:0 unchained:1\n",
       blitscreen_dirty0_unchained_vga},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    pcmodel::use_fake_time(1000000000);
    // The ticker is filled in by hand to match the fake clock, one tick a nanosecond, so a frame
    // rate measured during the open comes out right without running osd_ticker_init().
    ticker = Ticker{1, 1000000000};
    c.arrange();
    ASSERT_EQ(open_8bit(c.width, c.height, c.fps, c.orientation), 0);
    EXPECT_EQ(video.use_vesa, 0);
    EXPECT_EQ(video.gfx_width, c.mode_w);
    EXPECT_EQ(video.gfx_height, c.mode_h);
    EXPECT_EQ(video.unchained, c.unchained ? 1 : 0);
    EXPECT_EQ(dos::gfx_driver_id(), dos::GFX_DRIVER_VGA);
    EXPECT_EQ(video.update_screen, c.blit);
    EXPECT_EQ(video.debug_update_screen, c.blit);
    EXPECT_TRUE(logged(c.line));
    EXPECT_EQ(video.xmultiply, 1);
    EXPECT_EQ(video.ymultiply, 1);
    EXPECT_EQ(dos_settings.dirty, c.dirty);
    const pcmodel::VgaDevice& vga = pcmodel::vga();
    EXPECT_EQ(vga.misc, c.misc);
    EXPECT_EQ((vga.seq[4] & 0x08) == 0, c.unchained);
    // The list written is the model's state, and the model shows the mode.
    for (int i = 0; i < video.mode_register_count; i++) {
      const VgaRegEntry& e = video.mode_registers[i];
      // The CRTC array holds the last value written to an index, so this also fails if the list
      // gives one index two different values.
      if (e.port == 0x3D4) {
        EXPECT_EQ(vga.crtc[e.index], e.value) << "CRTC " << int(e.index);
      }
    }
    const pcmodel::VgaMode mode = vga.decode();
    EXPECT_EQ(mode.width, c.mode_w);
    EXPECT_EQ(mode.height, c.mode_h);
    if (dos_settings.monitor != MONITOR_STANDARD) {
      EXPECT_EQ(dos_settings.scanlines, 0);
      EXPECT_GE(mode.line_rate_hz, 15000.0);
      EXPECT_LE(mode.line_rate_hz, 16500.0);
      const ArcadeModeRow& row = arcade_row(c.mode_w, c.mode_h);
      // Rows are read by position here: entry 2 is CRTC 0x01, entry 10 CRTC 0x09 and entry 19
      // sequencer 0x01. Reordering a row's registers breaks these checks even when the mode stays
      // the same.
      EXPECT_EQ(listed(0x3D4, 0x01), row.registers[2].value);
      EXPECT_EQ(listed(0x3C4, 0x01), row.registers[19].value);
      EXPECT_EQ(listed(0x3D4, 0x09), row.registers[10].value);
    } else {
      const TweakedModeRow& row = tweaked_row(c.mode_w, c.mode_h, c.orientation ? 1 : 0);
      EXPECT_EQ(listed(0x3D4, 0x01), row.registers[2].value);
      // Each line once at half the lines, in place of every line twice.
      EXPECT_EQ(row.registers[10].value & 1, 1);
      // The low five bits count the extra repeats of a line. The row's odd value repeats lines,
      // while 0x40 has zero there, so each line is shown once.
      EXPECT_EQ(listed(0x3D4, 0x09), c.scanline_list ? 0x40 : row.registers[10].value);
      EXPECT_GE(mode.line_rate_hz, 31000.0);
    }
    if (dos_settings.vsync) {
      // The 256x256 rows refresh at 57 Hz, 320x240 at 59.5 Hz (twice that
      // with scan lines).
      EXPECT_EQ(logged_containing("target frame rate = 57fps, video frame rate = "), 1);
      EXPECT_GE(video.video_fps, 55);
      EXPECT_LE(video.video_fps, 60);
    }
  }
}

TEST_F(VgaMode, ChoicesThatEndInVesa) {
  // A 320x240 row without scan lines, a game no tweaked row holds, and a
  // size given with "tweak": VESA, and the given size never grows.
  dos_settings.tweak = 1;
  dos_settings.scanlines = 0;
  // The same game with scan lines left on got the unchained 320x240 mode above. vesa_auto is 1
  // because no size was given, and the no-row message stays out of the log since a row did match.
  ASSERT_EQ(open_8bit(304, 224), 0);
  EXPECT_EQ(video.use_vesa, 1);
  EXPECT_EQ(video.vesa_auto, 1);
  EXPECT_NE(dos::gfx_driver_id(), dos::GFX_DRIVER_VGA);
  EXPECT_FALSE(logged("Did not find a tweaked VGA mode. Using VESA.\n"));

  TearDown();
  SetUp();
  dos_settings.tweak = 1;
  ASSERT_EQ(open_8bit(400, 300), 0);
  EXPECT_TRUE(logged("Did not find a tweaked VGA mode. Using VESA.\n"));
  EXPECT_EQ(video.use_vesa, 1);
  EXPECT_EQ(dos::gfx_driver_id(), dos::GFX_DRIVER_VBE3);

  TearDown();
  SetUp();
  dos_settings.tweak = 1;
  dos_settings.gfx_width = 640;
  dos_settings.gfx_height = 480;
  ASSERT_EQ(open_8bit(304, 224), 0);
  EXPECT_EQ(video.use_vesa, 1);
  EXPECT_EQ(video.vesa_auto, 0);
  EXPECT_EQ(dos::screen->w, 640);
  EXPECT_EQ(dos::screen->h, 480);

  TearDown();
  SetUp();
  dos_settings.tweak = 1;
  dos_settings.gfx_width = 640;
  dos_settings.gfx_height = 480;
  std::vector<pcmodel::CardMode>& caps = pcmodel::card_caps();
  caps.erase(std::remove_if(caps.begin(), caps.end(), [](const pcmodel::CardMode& m) { return m.w == 640; }),
             caps.end());
  testing::internal::CaptureStdout();
  // With every 640-wide mode gone the given size cannot be met, and the open fails rather than
  // trying 800x600, which would leave its trace in the log.
  EXPECT_EQ(open_8bit(304, 224), 1);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console.rfind("\nNo 8-bit 640x480 VESA mode available.\n", 0), 0u) << console;
  EXPECT_EQ(logged_containing("800x600"), 0);

  // The 640x480 arcade row is a VESA mode for the 15.75 kHz driver.
  TearDown();
  SetUp();
  dos_settings.monitor = MONITOR_NTSC;
  // Without "tweak" this game gets the 640x480 row with half set; the case table above sets
  // "tweak" as well and ends in 320x240. The virtual width of 1280 shows that the generic driver,
  // which doubles the line, really reprogrammed the mode.
  ASSERT_EQ(open_8bit(600, 400), 0);
  EXPECT_EQ(video.use_vesa, 1);
  EXPECT_EQ(video.half, 1);
  EXPECT_TRUE(logged("15.75KHz mode (640x480) vesa:1 half:1 unchained:0\n"));
  EXPECT_TRUE(logged("Using Generic 15.75KHz SVGA driver\n"));
  EXPECT_EQ(dos::screen->virtual_w, 1280);
}

TEST_F(VgaMode, ARowTheMonitorCannotShowIsRefusedWithItsMessage) {
  struct Case {
    int monitor, width, height;
    const char* console;
  } cases[] = {
      {MONITOR_PAL, 320, 240, "\n 320x240 15.75KHz mode only available if -monitor set to 'arcade' or 'ntsc' \n"},
      {MONITOR_NTSC, 320, 256, "\n 320x256 15.75KHz mode only available if -monitor set to 'arcade' or 'pal' \n"},
      {MONITOR_ARCADE, 300, 200, "\nNo 300x200 15.75KHz mode available.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    TearDown();
    SetUp();
    dos_settings.monitor = c.monitor;
    dos_settings.gfx_width = c.width;
    dos_settings.gfx_height = c.height;
    testing::internal::CaptureStdout();
    // The game itself would fit a mode of either monitor; it is the size given by hand that is
    // refused, without falling back to another row.
    EXPECT_EQ(open_8bit(304, 224), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(dos::screen, nullptr);
    EXPECT_EQ(video.display_opened, 0);
  }
  // Given for the monitor it is made for, the row opens.
  TearDown();
  SetUp();
  dos_settings.monitor = MONITOR_PAL;
  dos_settings.gfx_width = 320;
  dos_settings.gfx_height = 256;
  ASSERT_EQ(open_8bit(304, 224), 0);
  EXPECT_EQ(video.use_vesa, 0);
}

TEST_F(VgaMode, TripleBufferingUsesThreeUnchainedPagesWhenTheyFit) {
  dos_settings.tweak = dos_settings.triplebuffer = dos_settings.vsync = dos_settings.waitvsync = 1;
  pcmodel::use_fake_time(1000000000);
  ticker = Ticker{1, 1000000000};
  // Four planes share the pixels, so a page takes 320 x 240 / 4 = 19200 addresses, and three take
  // 57600 of the 65536 in the VGA window.
  ASSERT_EQ(open_8bit(304, 224), 0);
  EXPECT_TRUE(logged("unchained VGA triple buffering page size :19200\n"));
  EXPECT_EQ(unchained_pages.page_count, 3);
  EXPECT_EQ(unchained_pages.page_size, 19200);
  // Both options were set above and triple buffering clears them; with vsync gone, the frame rate
  // line that goes with it is absent too.
  EXPECT_EQ(dos_settings.vsync, 0);
  EXPECT_EQ(dos_settings.waitvsync, 0);
  EXPECT_EQ(dos_settings.triplebuffer, 1);
  EXPECT_EQ(logged_containing("target frame rate"), 0);
  EXPECT_EQ(listed(0x3D4, 0x14), 0x00);
  EXPECT_EQ(listed(0x3D4, 0x17), 0xE3);
  EXPECT_EQ(listed(0x3C4, 0x04), 0x06);

  // A chained row is made planar for its three pages.
  TearDown();
  SetUp();
  dos_settings.tweak = dos_settings.triplebuffer = 1;
  ASSERT_EQ(open_8bit(256, 240), 0);
  EXPECT_EQ(video.unchained, 1);
  EXPECT_EQ(unchained_pages.page_size, 256 * 240 / 4);
  EXPECT_EQ(pcmodel::vga().seq[4] & 0x08, 0);
  EXPECT_EQ(video.update_screen, blitscreen_dirty0_unchained_vga);

  TearDown();
  SetUp();
  dos_settings.tweak = dos_settings.triplebuffer = 1;
  dos_settings.gfx_width = 384;
  dos_settings.gfx_height = 256;
  // A page takes 384 x 256 / 4 = 24576 addresses, and three would need 73728, more than the
  // window's 65536. The open falls back to two pages of half the window each.
  ASSERT_EQ(open_8bit(384, 256), 0);
  EXPECT_TRUE(logged("tweaked mode 384x256 is too large to triple buffer\ntriple buffering disabled\n"));
  EXPECT_EQ(dos_settings.triplebuffer, 0);
  EXPECT_EQ(unchained_pages.page_count, 2);
  EXPECT_EQ(unchained_pages.page_size, 32768);
}

TEST_F(VgaMode, TweakedAdjustersAndCentringReachTheCrtc) {
  struct Case {
    const char* name;
    void (*arrange)(int h_setting);
    int orientation, crtc0, crtc4;
  } cases[] = {
      {"defaults", [](int) {}, 0, 0x5F, 0x54},
      {"320x240_h 100", [](int s) { dos_settings.tweaked[s][0] = 100; }, 0, 100, 0x54},
      {"centerx 4", [](int) { dos_settings.centerx = 4; }, 0, 0x5F, 0x58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    dos_settings.tweak = 1;
    // The index is that of the mode the game opens in, 320x240. Column 0 replaces the horizontal
    // total, CRTC 0x00, while centerx is added to the retrace start, CRTC 0x04: 0x54 + 4 = 0x58.
    c.arrange(setting("320x240"));
    ASSERT_EQ(open_8bit(304, 224, 60, c.orientation), 0);
    EXPECT_EQ(pcmodel::vga().crtc[0x00], c.crtc0);
    EXPECT_EQ(pcmodel::vga().crtc[0x04], c.crtc4);
  }
  // The "_v" value replaces the vertical total.
  TearDown();
  SetUp();
  dos_settings.tweak = 1;
  dos_settings.scanlines = 0;
  dos_settings.tweaked[setting("288x224")][1] = 40;
  ASSERT_EQ(open_8bit(288, 224), 0);
  EXPECT_EQ(pcmodel::vga().crtc[0x06], 40);
}

TEST_F(VgaMode, AnArcadeMonitorShowsA16BitGameAtItsDriversWidth) {
  // The generic driver's 640x480 is 1280 pixels wide at 15.75 kHz: the
  // picture is spread over them and the window shows all of them.
  dos_settings.monitor = MONITOR_ARCADE;
  ASSERT_EQ(open_neogeo(), 0);
  // Both margins follow from the multipliers: 304 x 4 = 1216 leaves 64 of 1280 pixels, 32 a side,
  // and 224 x 2 = 448 leaves 32 of 480 lines, 16 above and below.
  EXPECT_EQ(video.xmultiply, 4);
  EXPECT_EQ(video.ymultiply, 2);
  EXPECT_EQ(video.gfx_xoffset, 32);
  EXPECT_EQ(video.gfx_yoffset, 16);
  EXPECT_EQ(dos_settings.scanlines, 1);
  EXPECT_EQ(video.blitter_slot, 3 * 12 + 1 * 4 + 2);
  // The bitmap holds pen numbers, so pen 5 has to be given its colour and passed on to the
  // screen's lookup before the blit, or the marked pixels would not come out red.
  osd_modify_pen(5, 255, 0, 0);
  video_pens_to_screen();
  Bitmap* bitmap = osd_alloc_bitmap(320, 256, -16);
  // The bitmap is larger than the picture: the shown area runs from (8, 16) to (311, 239), which
  // is 304 by 224 pixels.
  static_cast<uint16_t*>(bitmap->line[16])[8] = 5;  // the shown area's first pixel
  static_cast<uint16_t*>(bitmap->line[239])[311] = 5;  // and its last
  ASSERT_TRUE(pcmodel::presenter_setup(pcmodel::Sink::memory));
  video.update_screen(bitmap);
  pcmodel::present();
  bitmap_destroy(bitmap);
  const pcmodel::Image& shown = pcmodel::memory_sink_image();
  ASSERT_EQ(shown.width, 1280);
  ASSERT_EQ(shown.height, 480);
  for (int x = 32; x < 36; x++) EXPECT_EQ(shown.at(x, 16), 0xFF0000u) << x;
  EXPECT_EQ(shown.at(36, 16), 0u);
  EXPECT_EQ(shown.at(32, 17), 0u);  // the scan line
  EXPECT_EQ(shown.at(32 + 303 * 4 + 3, 16 + 223 * 2), 0xFF0000u);
  EXPECT_EQ(shown.at(32 + 303 * 4 + 4, 16 + 223 * 2), 0u);
}

// Compares the logged register dump as a whole with a stored text, so a change to the 320x240 row,
// to the scan-line adjustment or to the log's wording shows up here and needs the stored text
// renewed.
TEST_F(VgaMode, TheLogShowsTheRegisterValuesWritten) {
  dos_settings.tweak = 1;
  ASSERT_EQ(open_8bit(304, 224), 0);
  std::string values;
  for (const std::string& l : log_lines())
    if (l.rfind("Generated Tweak Values :-\n", 0) == 0) values += l;
  expect_golden_text("tests/platform/golden", "tweak_values_320x240_scanlines", values);
}

}  // namespace
