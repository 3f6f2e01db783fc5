// The display's open on the VESA model: the mode ladder, the driver ladder
// on a card that lacks modes, triple buffering and the "vsync" refresh
// measurement on the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display_fixture.h"
#include "platform/retrace.h"
#include "platform/time_source.h"
#include "platform/vesa.h"

using namespace zolt_test;

namespace {

// Takes the modes the predicate picks off the modelled card's list, so that an open has to fall
// through to another depth, size or driver. The argument is a plain function pointer, so a lambda
// passed here must capture nothing. Call it after SetUp and before the open that is meant to miss
// the modes.
void drop_modes(bool (*drop)(const pcmodel::CardMode&)) {
  std::vector<pcmodel::CardMode>& caps = pcmodel::card_caps();
  caps.erase(std::remove_if(caps.begin(), caps.end(), drop), caps.end());
}

class DisplayMode : public DisplayLayer {};

// Opens the same 304x224 picture in every row and pins the mode, offsets and blitter that result.
// The offsets centre the multiplied picture: 2 x 304 = 608 of 640 columns leaves 32, so 16 a side;
// in 800x600 it is (800 - 608) / 2 = 96 and (600 - 448) / 2 = 76.
TEST_F(DisplayMode, ANeoGeoPictureGetsItsModeMultipliesOffsetsAndBlitterSlot) {
  struct Case {
    const char* name;
    void (*arrange)();
    // In these rows the virtual width is the power of two at or above the mode's width: 512 for
    // 320, 1024 for 640 and 800.
    int driver, width, height, depth, virtual_width;
    // In these rows the slot is 16 for a 2 x 2 picture, plus 2 with scanlines, plus 1 with dirty
    // updates: 18 by default, 19 with dirty on, 2 for 1 x 1 with scanlines and 0 without.
    int xmultiply, ymultiply, xoffset, yoffset, slot;
  } cases[] = {
      {"defaults", [] {}, dos::GFX_DRIVER_VBE3, 640, 480, 16, 1024, 2, 2, 16, 16, 18},
      {"nostretch", [] { dos_settings.stretch = 0; }, dos::GFX_DRIVER_VBE3, 320, 240, 16, 512, 1, 1, 8, 8, 2},
      {"tweak", [] { dos_settings.tweak = 1; }, dos::GFX_DRIVER_VBE3, 640, 480, 16, 1024, 2, 2, 16, 16, 18},
      {"noscanlines", [] { dos_settings.scanlines = 0; }, dos::GFX_DRIVER_VBE3, 320, 240, 16, 512, 1, 1, 8, 8, 0},
      {"vesa2b", [] { dos_settings.vesa_driver = driver_id('V', 'B', '2', 'B'); }, dos::GFX_DRIVER_VB2B, 640, 480,
       16, 1024, 2, 2, 16, 16, 18},
      {"dirty", [] { dos_settings.dirty = 1; }, dos::GFX_DRIVER_VBE3, 640, 480, 16, 1024, 2, 2, 16, 16, 19},
      {"no 16-bit VESA3 modes",
       [] { drop_modes([](const pcmodel::CardMode& m) { return m.driver == dos::GFX_DRIVER_VBE3 && m.depth == 16; }); },
       dos::GFX_DRIVER_VBE3, 640, 480, 15, 1024, 2, 2, 16, 16, 18},
      {"no 640x480 anywhere", [] { drop_modes([](const pcmodel::CardMode& m) { return m.w == 640; }); },
       dos::GFX_DRIVER_VBE3, 800, 600, 16, 1024, 2, 2, 96, 76, 18},
      {"only VESA1 has 16 bits",
       [] {
         // Depths under 15 bits stay on the other drivers, so the open must walk down to VESA1
         // rather than settle for fewer colours.
         drop_modes([](const pcmodel::CardMode& m) { return m.driver != dos::GFX_DRIVER_VBE1 && m.depth >= 15; });
       },
       dos::GFX_DRIVER_VBE1, 640, 480, 16, 1024, 2, 2, 16, 16, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so a row first takes that state down and starts
    // afresh; the framework's own TearDown pairs with the last row's SetUp. The row's changes have
    // to follow SetUp, which puts the options back to their defaults.
    TearDown();
    SetUp();
    c.arrange();
    ASSERT_EQ(open_neogeo(), 0);
    ASSERT_NE(dos::screen, nullptr);
    EXPECT_EQ(dos::gfx_driver_id(), c.driver);
    EXPECT_EQ(dos::screen->w, c.width);
    EXPECT_EQ(dos::screen->h, c.height);
    EXPECT_EQ(dos::screen->depth, c.depth);
    EXPECT_EQ(video.gfx_width, c.width);
    EXPECT_EQ(video.use_vesa, 1);
    EXPECT_EQ(video.virtual_width, c.virtual_width);
    EXPECT_EQ(video.xmultiply, c.xmultiply);
    EXPECT_EQ(video.ymultiply, c.ymultiply);
    EXPECT_EQ(video.gfx_xoffset, c.xoffset);
    EXPECT_EQ(video.gfx_yoffset, c.yoffset);
    // The area's bounds are inclusive: 311 - 8 + 1 = 304 columns and 239 - 16 + 1 = 224 lines.
    EXPECT_EQ(video.gfx_display_columns, 304);
    EXPECT_EQ(video.gfx_display_lines, 224);
    EXPECT_EQ(dos_settings.skipcolumns, 8);
    EXPECT_EQ(dos_settings.skiplines, 16);
    EXPECT_EQ(video.blitter_table, &blitters_16bpp_lookup);
    EXPECT_EQ(video.blitter_slot, c.slot);
    EXPECT_EQ(video.update_screen, blitters_16bpp_lookup.slot[c.slot]);
    EXPECT_EQ(video.debug_update_screen, blitters_16bpp_lookup.slot[0]);
    EXPECT_EQ(logged("width 304, height 224 depth 16\n"), true);
    EXPECT_EQ(logged("Game needs 16-bit colors. Using VESA\n"), true);
    // The tweak row sets this option to 1, and the VESA open is expected to clear it.
    EXPECT_EQ(dos_settings.tweak, 0);
    EXPECT_EQ(video.leds_dirty, 1);
    EXPECT_EQ(video.warming_up, 1);
    // The UI area is the displayed rectangle.
    EXPECT_EQ(Machine->ui_x, 8);
    EXPECT_EQ(Machine->ui_y, 16);
    EXPECT_EQ(Machine->ui_width, 304);
    EXPECT_EQ(Machine->ui_height, 224);
  }
}

TEST_F(DisplayMode, TheDriverLadderTriesFifteenBitsOnEachDriverThenTheNextAndGrowsOnlyAnAutomaticSize) {
  // Without these modes both depths of all four drivers fail at 640x480; at 800x600 VESA3 then
  // fails at 16 bits and succeeds at 15. That makes 4 x 2 + 2 = 10 tries.
  drop_modes([](const pcmodel::CardMode& m) { return m.w == 640 || (m.driver == dos::GFX_DRIVER_VBE3 && m.depth == 16); });
  ASSERT_EQ(open_neogeo(), 0);
  std::vector<std::string> tries;
  for (const std::string& l : log_lines())
    if (l.rfind("Trying ", 0) == 0) tries.push_back(l);
  const std::vector<std::string> want = {
      "Trying VESA3  640x480, 16 bit\n",  "Trying VESA3  640x480, 15 bit\n",  "Trying VESA2L  640x480, 16 bit\n",
      "Trying VESA2L  640x480, 15 bit\n", "Trying VESA2B  640x480, 16 bit\n", "Trying VESA2B  640x480, 15 bit\n",
      "Trying VESA1  640x480, 16 bit\n",  "Trying VESA1  640x480, 15 bit\n",  "Trying VESA3  800x600, 16 bit\n",
      "Trying VESA3  800x600, 15 bit\n"};
  EXPECT_EQ(tries, want);
  EXPECT_TRUE(logged("Resolution not supported\n"));
  EXPECT_TRUE(logged("Found matching VESA 3.0 mode\n"));
  EXPECT_TRUE(logged("Virtual screen size 800x600\n"));
  EXPECT_EQ(dos::screen->depth, 15);
  // 555 pens: the UI white is 0x7FFF in both halves.
  video_pens_to_screen();
  // The 4096 game pens are numbered 0 to 4095 and the UI black is 4096, which puts the white at
  // 4097.
  EXPECT_EQ(video.palette_16bit_lookup[4097], 0x7FFF7FFFu);

  // A size given on the command line never grows.
  TearDown();
  SetUp();
  drop_modes([](const pcmodel::CardMode& m) { return m.w == 640; });
  // The card still has 800x600 modes here, so a size that grew would open and the expected failure
  // would not come.
  dos_settings.gfx_width = 640;
  dos_settings.gfx_height = 480;
  testing::internal::CaptureStdout();
  EXPECT_EQ(osd_open_display(304, 224, 16, 60, 0, 0), 1);
  const std::string console = testing::internal::GetCapturedStdout();
  // Only the start of the console text is compared, so more may follow the message.
  EXPECT_EQ(console.rfind("\nNo 16-bit 640x480 VESA mode available.\n", 0), 0u) << console;
  EXPECT_EQ(logged_containing("800x600"), 0);
  // Four drivers at two depths each, all at the one size asked for.
  EXPECT_EQ(logged_containing("Trying "), 8);
  EXPECT_EQ(dos::screen, nullptr);
  EXPECT_EQ(video.display_opened, 0);
}

TEST_F(DisplayMode, AMissingSizeIsRefusedWithItsMessage) {
  dos_settings.gfx_width = 640;  // no height
  dos_settings.gfx_height = 0;
  dos_settings.tweak = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(osd_open_display(304, 224, 8, 60, 0, 0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Please specify height AND width (e.g. -640x480)\n");
  EXPECT_EQ(dos::screen, nullptr);
}

TEST_F(DisplayMode, AnAcceptedTripleBufferTurnsTheRetraceWaitsOffARefusedOneIsDisabled) {
  dos_settings.triplebuffer = dos_settings.vsync = dos_settings.waitvsync = 1;
  ASSERT_EQ(open_neogeo(), 0);
  // The three pages lie side by side in one virtual screen, each as wide as the 1024 columns of
  // the single-page default.
  EXPECT_EQ(dos::screen->virtual_w, 3 * 1024);
  EXPECT_EQ(dos_settings.triplebuffer, 1);
  EXPECT_EQ(dos_settings.vsync, 0);
  EXPECT_EQ(dos_settings.waitvsync, 0);
  EXPECT_FALSE(logged("Triple buffer disabled\n"));

  TearDown();
  SetUp();
  // 1 << 20 is 1048576 bytes. A 640x480 page at 2 bytes a pixel takes 614400, while three pages
  // 1024 wide take 2949120.
  pcmodel::set_video_memory(1 << 20);  // one 640x480 page of 16 bits, not three of 1024
  dos_settings.triplebuffer = dos_settings.waitvsync = 1;
  ASSERT_EQ(open_neogeo(), 0);
  EXPECT_EQ(dos::screen->virtual_w, 640);
  EXPECT_TRUE(logged("Virtual screen size 640x480\n"));
  EXPECT_TRUE(logged("Triple buffer disabled\n"));
  EXPECT_EQ(dos_settings.triplebuffer, 0);
  // The wait is given up only in exchange for a triple buffer, so a refusal leaves it as it was
  // set.
  EXPECT_EQ(dos_settings.waitvsync, 1);
}

// Fits the game to the measured refresh by scaling the sample rate: at 59.94 Hz, 44100 x 60 /
// 59.94 = 44144.1 becomes 44144, and the frame rate is cut to the whole number 59. A refresh too
// far from the target, or one measured as 0, fails the open.
TEST_F(DisplayMode, VsyncMeasuresTheMonitorAndFitsTheGameToIt) {
  struct Case {
    const char* name;
    double refresh;
    uint64_t counter_hz;  // 0: a counter that never moves
    bool opens;
    int video_fps, sample_rate;
    const char* line;  // logged, or on the console when the open fails
  } cases[] = {
      // The model's 120 Hz measures a hair above, halved a hair above 60.
      {"120 Hz halves", 120, 1000000000, true, 60, 44099, "adjusted video frame rate = 60.00Hz\n"},
      {"59.94 Hz", 59.94, 1000000000, true, 59, 44144, "sample rate adjusted to match video freq: 44144\n"},
      {"50 Hz", 50, 1000000000, false, 0, 0,
       "-vsync option cannot be used with this display mode:\nvideo refresh frequency = 50Hz, target frame rate = "
       "60.000000fps\n"},
      {"stopped counter", 60, 0, false, 0, 0,
       "-vsync option cannot be used with this display mode:\nvideo refresh frequency = 0Hz, target frame rate = "
       "60.000000fps\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    pcmodel::use_fake_time(c.counter_hz);
    // Changed after SetUp has saved the ticker, so TearDown puts the old one back, and before the
    // open, which does the measuring.
    ticker = Ticker{1, 1000000000};
    pcmodel::set_vesa_refresh(c.refresh);
    Machine->sample_rate = 44100;
    dos_settings.vsync = 1;
    testing::internal::CaptureStdout();
    const int result = osd_open_display(304, 224, 16, 60, 0, 0);
    const std::string console = testing::internal::GetCapturedStdout();
    // The measurement is logged once whether or not the open then succeeds.
    EXPECT_EQ(logged_containing("target frame rate = 60fps, video frame rate = "), 1);
    if (c.opens) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(console, "");
      EXPECT_TRUE(logged(c.line));
      EXPECT_EQ(video.video_fps, c.video_fps);
      EXPECT_EQ(Machine->sample_rate, c.sample_rate);
      EXPECT_NE(dos::screen, nullptr);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(console, c.line);
      EXPECT_TRUE(logged(c.line));
      EXPECT_EQ(dos::screen, nullptr);  // closed again
      EXPECT_EQ(video.display_opened, 0);
    }
  }
}

TEST_F(DisplayMode, CloseReturnsToTextModeAndFreesThePens) {
  ASSERT_EQ(open_neogeo(), 0);
  ASSERT_EQ(video.pen_count, 4098);
  video.frames_displayed = 81;
  video.start_time = 1000;
  video.end_time = 1000 + 1000000000;  // 60 frames in a second of ticks
  ticker = Ticker{1, 1000000000};
  testing::internal::CaptureStdout();
  osd_close_display();
  // The span is one second at this ticker's rate, so the average equals the number of frames
  // counted: 61, which is 20 fewer than the 81 displayed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Average FPS: 61.000000\n");
  EXPECT_EQ(dos::screen, nullptr);
  EXPECT_EQ(video.pen_count, 0);
  EXPECT_TRUE(video.palette_16bit_lookup.empty());
  // A second close does no mode work and prints nothing.
  testing::internal::CaptureStdout();
  // The fixture's TearDown closes the display again after the test body, so closing with nothing
  // open has to be harmless and quiet.
  osd_close_display();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
