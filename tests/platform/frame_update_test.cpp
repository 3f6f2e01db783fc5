// The per-frame display update on the fake clock: which frames are drawn,
// the frameskip keys and the automatic level, the throttle's tick target
// and the speed it measures, the speed text, the LEDs, panning, the
// debugger switch and the average rate at close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input.h"
#include "inptport.h"
#include "msdos/audio.h"
#include "msdos/input_script.h"
#include "msdos/video_update.h"
#include "platform/display_fixture.h"
#include "platform/keyboard_leds.h"
#include "platform/time_source.h"

using namespace zolt_test;

namespace {

constexpr uint64_t PERIOD_NS = 1000000000 / 60;

std::vector<uint64_t> blit_times;
int debug_blits;
Bitmap* last_debug_bitmap;

void timed_blit(Bitmap*) { blit_times.push_back(pcmodel::now_ns()); }
void debug_blit(Bitmap* b) {
  debug_blits++;
  last_debug_bitmap = b;
}

class FrameUpdate : public DisplayLayer {
 protected:
  void SetUp() override {
    DisplayLayer::SetUp();
    saved_throttle_ = throttle;
    ticker = Ticker{1, 1000000000};  // the fake counter at 1 GHz
    pcmodel::fake_time_step_per_read(1000);
    input_script_release_all();
    ASSERT_EQ(code_init(), 0);
    dos_settings.frameskip = 0;
    dos_settings.autoframeskip = 1;
    throttle = 1;
    ASSERT_EQ(open_neogeo(), 0);
    bitmap_ = osd_alloc_bitmap(320, 256, -16);
    blit_times.clear();
    debug_blits = 0;
    last_debug_bitmap = nullptr;
    // The frame's blitters record what they are given, also after an area
    // chooses them again.
    saved_table_ = blitters_16bpp_lookup;
    blitters_16bpp_lookup.slot[video.blitter_slot] = timed_blit;
    blitters_16bpp_lookup.slot[0] = debug_blit;
    video.update_screen = timed_blit;
    video.debug_update_screen = debug_blit;
  }
  void TearDown() override {
    blitters_16bpp_lookup = saved_table_;
    if (bitmap_) bitmap_destroy(bitmap_);
    input_script_release_all();
    code_close();
    throttle = saved_throttle_;
    DisplayLayer::TearDown();
  }

  // One frame that the emulation took `work_ns` for.
  void frame(uint64_t work_ns = 0, int leds = 0, Bitmap* debug = nullptr) {
    pcmodel::fake_time_advance(work_ns);
    osd_update_frame(bitmap_, debug, leds);
  }
  // A key of a UI type held for one frame (pressed, the frame, released).
  void press(InputCode a, InputCode b = CODE_NONE) {
    input_script_set_code(int(a), true);
    if (b != CODE_NONE) input_script_set_code(int(b), true);
  }
  void release() { input_script_release_all(); }
  std::string level_text() const {
    return dos_settings.autoframeskip ? "auto" : std::to_string(dos_settings.frameskip);
  }

  Bitmap* bitmap_ = nullptr;

 private:
  int saved_throttle_ = 1;
  BlitterTable saved_table_{};
};

TEST_F(FrameUpdate, FramesAreDrawnAsTheSkipTableSays) {
  throttle = 0;
  for (int level = 0; level < 12; level++) {
    int skipped = 0;
    for (int counter = 0; counter < 12; counter++) skipped += frameskip_skip_table[level][counter];
    int waits = 0;
    for (int counter = 0; counter < 12; counter++) waits += frameskip_wait_table[level][counter];
    EXPECT_EQ(skipped, level);
    EXPECT_EQ(waits, 12);
    dos_settings.frameskip = level;
    dos_settings.autoframeskip = 0;
    for (int counter = 0; counter < 24; counter++) {
      ASSERT_EQ(frame_state.frameskip_counter, counter % 12);
      const int skip = osd_frame_is_skipped();
      EXPECT_EQ(skip, frameskip_skip_table[level][counter % 12]) << "level " << level << " counter " << counter;
      const int blits = frame_state.blits;
      frame();
      EXPECT_EQ(frame_state.blits - blits, skip ? 0 : 1);
    }
  }
}

TEST_F(FrameUpdate, FrameskipKeysCycleThroughTheLevelsAndAuto) {
  throttle = 0;
  std::vector<std::string> levels;
  for (int i = 0; i < 13; i++) {
    press(KEYCODE_F9);  // "Frameskip Inc"
    frame();
    release();
    frame();
    levels.push_back(level_text());
  }
  EXPECT_EQ(levels, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "auto"}));
  EXPECT_EQ(frame_state.showfpstemp, 2 * 60 - 1);  // started at the last press, counted down once
  EXPECT_EQ(video.frames_displayed, 1);             // reset at the press
  levels.clear();
  for (int i = 0; i < 3; i++) {
    press(KEYCODE_F8);  // "Frameskip Dec"
    frame();
    release();
    frame();
    levels.push_back(level_text());
  }
  EXPECT_EQ(levels, (std::vector<std::string>{"11", "10", "9"}));
  dos_settings.frameskip = 0;
  dos_settings.autoframeskip = 0;
  press(KEYCODE_F8);
  frame();
  EXPECT_EQ(level_text(), "auto");
  release();
  press(KEYCODE_F10);  // "Throttle"
  frame();
  EXPECT_EQ(throttle, 1);
  EXPECT_EQ(video.frames_displayed, 0);
}

TEST_F(FrameUpdate, AutomaticFrameskipRisesByTwoWithinACycleAt70Percent) {
  // At full speed the adjustment counts 1, 2, 3 -> 0 on each cycle's first
  // frame, where the speed of the twelve frames before is measured; the
  // slow cycle starts where it has just come back to 0.
  for (int cycles = 0; cycles < 5; cycles++) {
    ASSERT_EQ(frame_state.frameskip_counter, 0);
    frame();
    if (frame_state.frameskip_adjust == 0) break;
    for (int i = 1; i < 12; i++) frame();
  }
  ASSERT_EQ(frame_state.frameskip_adjust, 0);
  EXPECT_EQ(frame_state.speed, 100);
  EXPECT_EQ(dos_settings.frameskip, 0);
  // The emulation now takes 1/42 s a frame: 70 % of 60 fps.
  for (int i = 1; i < 12; i++) frame(1000000000 / 42);
  EXPECT_EQ(dos_settings.frameskip, 0);
  frame(1000000000 / 42);  // the next cycle's first frame measures
  EXPECT_EQ(frame_state.speed, 70);
  EXPECT_EQ(dos_settings.frameskip, 2);
  EXPECT_EQ(frame_state.frameskip_adjust, 0);
  // Back at full speed the level drops by one every third cycle.
  for (int i = 0; i < 36; i++) frame();
  EXPECT_EQ(dos_settings.frameskip, 1);
  EXPECT_EQ(frame_state.speed, 100);
}

TEST_F(FrameUpdate, WithoutSoundEachDrawnFrameEndsOnTheFrameGrid) {
  for (int i = 0; i < 36; i++) frame(1000000);  // 1 ms of emulation a frame
  ASSERT_EQ(blit_times.size(), 36u);
  const uint64_t base = blit_times[0];
  for (size_t k = 0; k < blit_times.size(); k++) {
    const uint64_t grid = base + k * 1000000000 / 60;
    // Within a few reads of 1 us of it (the first frame's own reads are
    // in the base).
    EXPECT_NEAR(double(blit_times[k]), double(grid), 10000.0) << k;
  }
  EXPECT_EQ(frame_state.speed, 100);
}

TEST_F(FrameUpdate, ThrottleOffNeverWaitsAndStillMeasures) {
  throttle = 0;
  frame_state.showfps = 1;
  const uint64_t start = pcmodel::now_ns();
  for (int i = 0; i < 25; i++) frame(PERIOD_NS / 2);
  EXPECT_LT(pcmodel::now_ns() - start, 25 * (PERIOD_NS / 2) + 25 * 10000);
  EXPECT_EQ(frame_state.speed, 200);
  EXPECT_STREQ(frame_state.speed_text, "auto 0 200% 120/60 fps");
  EXPECT_EQ(dos_settings.frameskip, 0);  // no automatic level without the throttle
}

TEST_F(FrameUpdate, SpeedTextAtFullSpeedAndTheShowFpsKey) {
  for (int i = 0; i < 13; i++) frame();
  EXPECT_STREQ(frame_state.speed_text, "");  // not shown
  press(KEYCODE_F11);  // "Show FPS"
  frame();
  release();
  for (int i = 0; i < 12; i++) frame();
  EXPECT_EQ(frame_state.showfps, 1);
  EXPECT_STREQ(frame_state.speed_text, "auto 0 100%  60/60 fps");
  dos_settings.autoframeskip = 0;
  dos_settings.frameskip = 3;
  for (int i = 0; i < 12; i++) frame();
  EXPECT_STREQ(frame_state.speed_text, "fskp 3 100%  45/60 fps");
}

TEST_F(FrameUpdate, AClockThatDidNotMoveKeepsTheLastSpeed) {
  throttle = 0;
  pcmodel::fake_time_step_per_read(0);
  for (int i = 0; i < 13; i++) frame(PERIOD_NS);
  EXPECT_EQ(frame_state.speed, 100);
  frame_state.speed = 77;
  for (int i = 0; i < 24; i++) frame(0);  // twelve frames in no time at all
  EXPECT_EQ(frame_state.speed, 77);
  // The close prints no average over a zero interval.
  video.frames_displayed = 40;
  video.start_time = video.end_time = 5;
  ::testing::internal::CaptureStdout();
  osd_close_display();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(FrameUpdate, LedBitsGoToTheKeyboardWhenTheyChange) {
  pcmodel::leds_log().clear();
  throttle = 0;
  for (int leds : {0, 0, 1, 2, 4, 7, 7, 0}) frame(0, leds);
  EXPECT_EQ(pcmodel::leds_log(), (std::vector<int>{0, 0x200, 0x400, 0x100, 0x700, 0}));
  video.leds_dirty = 1;
  frame(0, 0);
  EXPECT_EQ(pcmodel::leds_log().back(), 0);
  EXPECT_EQ(pcmodel::leds_log().size(), 7u);
  osd_close_display();
  EXPECT_EQ(pcmodel::leds_log().back(), -1);  // the keyboard's own state
}

TEST_F(FrameUpdate, PanningStaysInsideTheAreaMarksTheGridAndMovesTheUiArea) {
  throttle = 0;
  dos_settings.dirty = 1;
  video.max_skipcolumns = 12;  // a game wider than the screen shows
  video.max_skiplines = 20;
  struct Case {
    const char* name;
    InputCode a, b;
    int* value;
    int want;
  } cases[] = {
      {"Pan Left", KEYCODE_PGUP, KEYCODE_LSHIFT, &dos_settings.skipcolumns, 12},
      {"Pan Right", KEYCODE_PGDN, KEYCODE_LSHIFT, &dos_settings.skipcolumns, 8},
      {"Pan Down", KEYCODE_PGDN, KEYCODE_LCONTROL, &dos_settings.skiplines, 20},
      {"Pan Up", KEYCODE_PGUP, KEYCODE_LCONTROL, &dos_settings.skiplines, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    press(c.a, c.b);
    std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), uint8_t{0});
    const int before = *c.value;
    frame();
    EXPECT_EQ(std::abs(*c.value - before), 1);
    for (int i = 0; i < 200; i++) frame();
    release();
    EXPECT_EQ(*c.value, c.want);
    EXPECT_EQ(Machine->ui_x, dos_settings.skipcolumns);
    EXPECT_EQ(Machine->ui_y, dos_settings.skiplines);
  }
  // A change marks the whole grid, which the next drawn frame's blit uses
  // and clears.
  press(KEYCODE_PGUP, KEYCODE_LSHIFT);
  frame();
  release();
  EXPECT_EQ(dos_settings.skipcolumns, 9);
  EXPECT_TRUE(std::all_of(video.dirty_grid.begin(), video.dirty_grid.end(), [](uint8_t b) { return b != 0; }));
  frame();
  EXPECT_TRUE(std::all_of(video.dirty_grid.begin(), video.dirty_grid.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(FrameUpdate, TheDebuggerKeyShowsItsBitmapAndClearsThePagesOnTheWayBack) {
  throttle = 0;
  Bitmap* debug = osd_alloc_bitmap(640, 480, -16);
  frame(0, 0, debug);
  EXPECT_EQ(blit_times.size(), 1u);
  press(KEYCODE_F5);  // "Toggle Debugger"
  frame(0, 0, debug);
  release();
  EXPECT_EQ(video.debugger_focus, 1);
  EXPECT_EQ(video.xmultiply, 1);
  EXPECT_EQ(video.gfx_display_columns, 640);
  EXPECT_EQ(debug_blits, 1);
  EXPECT_EQ(last_debug_bitmap, debug);
  EXPECT_EQ(blit_times.size(), 1u);
  frame(0, 0, debug);
  EXPECT_EQ(debug_blits, 2);
  press(KEYCODE_F5);
  frame(0, 0, debug);
  release();
  EXPECT_EQ(video.debugger_focus, 0);
  EXPECT_EQ(debug_blits, 2 + 3);  // the three pages cleared through the debugger blitter
  EXPECT_EQ(blit_times.size(), 2u);
  EXPECT_NE(last_debug_bitmap, debug);
  EXPECT_EQ(video.xmultiply, 2);
  EXPECT_EQ(video.gfx_display_columns, 304);
  bitmap_destroy(debug);
}

TEST_F(FrameUpdate, AverageRateIsPrintedOnlyAfterMoreThanTwentyDrawnFrames) {
  for (int frames : {20, 21, 80}) {
    SCOPED_TRACE(frames);
    TearDown();
    SetUp();
    for (int i = 0; i < frames; i++) frame();
    ::testing::internal::CaptureStdout();
    osd_close_display();
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (frames == 20) {
      EXPECT_EQ(out, "");
    } else {
      double fps = 0;
      ASSERT_EQ(std::sscanf(out.c_str(), "Average FPS: %lf\n", &fps), 1) << out;
      EXPECT_NEAR(fps, 60.0, 0.01);
    }
  }
}

}  // namespace
