// The DVG and AVG vector generators on a vector RAM fixture: the points
// their lists give, the busy time on the real timers, the per-type
// variants, the colour table and the guards on the list's memory and length.
#include "devices/avgdvg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/vector.h"
#include "driver.h"
#include "options.h"
#include "support/device_machine.h"
#include "support/log_capture.h"
#include "video/artwork.h"

using namespace zolt_test;

namespace {

// Filled by record_backdrop, which stands in for the loader through a plain function pointer and
// so can't reach the fixture's members. SetUp empties it for each test.
std::vector<std::pair<std::string, int>> backdrops;
void record_backdrop(const char* name, int first_pen) { backdrops.emplace_back(name, first_pen); }

// The fixture for the whole suite. The machine and options are copied as the object is built,
// before SetUp changes them, and TearDown puts them back, so no test's settings reach the next. A
// test fills ram with list words, calls start, then go, and reads the result through points.
class AvgDvg : public DeviceMachine {
 protected:
  MachineState saved = *Machine;
  GameOptions saved_options = options;
  std::vector<uint8_t> ram = std::vector<uint8_t>(0x4000, 0);

  void SetUp() override {
    DeviceMachine::SetUp();
    Machine->color_depth = 15;
    Machine->visible_area = ClipRect{0, 639, 0, 479};
    Machine->orientation = 0;
    options.translucency = 0;
    options.vector_flicker = 0;
    options.antialias = 0;
    options.beam = 0x10000;
    vector_intensity_set(1.0f);
    vector_start_count = 0;
    backdrops.clear();
    avgdvg_backdrop_loader = record_backdrop;
  }
  void TearDown() override {
    dvg_stop();
    // Drops the region that the type 6 lists need, so a later test starts without it;
    // StartFailures depends on that.
    memory_region_free(REGION_CPU1);
    avgdvg_backdrop_loader = artwork_load_backdrop;
    vectorram = nullptr;
    vectorram_size = 0;
    *Machine = saved;
    options = saved_options;
    DeviceMachine::TearDown();
  }
  // Sets the RAM pointer and size first because avgdvg_setup refuses a size of zero. A failed
  // ASSERT_EQ leaves only this helper, not the test that called it.
  void start(int type, uint32_t size = 0x4000) {
    vectorram = ram.data();
    vectorram_size = size;
    ASSERT_EQ(avgdvg_setup(type), 0);
    avgdvg_init_palette(type == 1 ? 1 : 2);
  }
  // Stores list words from word address `at` on, low byte first.
  void words(int at, std::initializer_list<uint16_t> list) {
    for (uint16_t w : list) {
      // A word address is half a byte address: word 3 holding 0xa064 puts 0x64 in ram[6] and 0xa0
      // in ram[7].
      ram[size_t(at) * 2] = uint8_t(w);
      ram[size_t(at) * 2 + 1] = uint8_t(w >> 8);
      at++;
    }
  }
  // Returns a copy, so the points can still be compared after another list has run or the
  // generator has stopped.
  static std::vector<VectorPoint> points() {
    const VectorDisplay& v = vector_display;
    return std::vector<VectorPoint>(v.new_list, v.new_list + v.new_count);
  }
  static void go() { avgdvg_start_list_w(0, 0); }
};

// One pixel in the 16.16 fixed point of the point coordinates.
constexpr int P = 1 << 16;

// Rows are counted from the top while the list's y goes up, hence 479 - y below. The first
// vector's 0x100 units shifted right by 10 in 16.16 are 0x4000, a quarter of a pixel; the second,
// at scale 0, moves 3 right and 2 up in whole pixels.
TEST_F(AvgDvg, DvgLongVectorsScaleAndPosition) {
  start(1);
  words(0, {0xa064, 0x30c8,    // absolute (200, 100), global scale 3
            0x8100, 0xf100,    // vct8 up 0x100 right 0x100: 8 + 3 = 11 shifts by 10
            0xa000, 0x0000,    // absolute (0, 0), scale 0
            0x9002, 0xf003,    // vct9: whole units
            0xb000});
  go();
  const std::vector<VectorPoint> p = points();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].x, 200 * P + 0x4000);
  EXPECT_EQ(p[0].y, (479 - 100) * P - 0x4000);
  EXPECT_EQ(p[0].colour, 0xffffff);  // colour table entry 1 = 7
  EXPECT_EQ(p[0].intensity, 255);
  EXPECT_EQ(p[1].x, 3 * P);
  EXPECT_EQ(p[1].y, 479 * P - 2 * P);
  // The count begins at 1; the first vector, whose summed scale of 11 is past 9, takes 1 away, and
  // the vct9 adds 9.
  EXPECT_EQ(avgdvg.total_length, 1 - 1 + 9);
  EXPECT_EQ(vector_start_count, 1);
}

TEST_F(AvgDvg, DvgIntensityFollowsTranslucency) {
  for (int translucent : {0, 1}) {
    options.translucency = translucent;
    start(1);
    words(0, {0xf0f1, 0xb000});  // short vector, z 15
    // Clears any busy state, since a go while busy would be ignored.
    avgdvg_reset_w(0, 0);
    go();
    ASSERT_EQ(points().size(), 1u);
    EXPECT_EQ(points()[0].intensity, translucent ? 180 : 255);
    dvg_stop();
  }
}

class DvgNesting : public AvgDvg, public ::testing::WithParamInterface<int> {};

// Seven calls may be open at once. The eighth logs the overflow and ends the list, so the vector
// in the innermost routine is not drawn.
TEST_P(DvgNesting, EightNestedCallsOverflow) {
  const int depth = GetParam();
  start(1);
  words(0, {0xc010, 0xb000});
  // Routine k sits at word 0x10 * k, calls the one at 0x10 * (k + 1) and returns. With the call at
  // word 0 that makes exactly `depth` nested calls, and the last routine draws the single vector.
  for (int k = 1; k < depth; k++) words(0x10 * k, {uint16_t(0xc000 | (0x10 * (k + 1))), 0xd000});
  words(0x10 * depth, {0xf0f1, 0xd000});
  LogCapture log;
  go();
  if (depth <= 7) {
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(points().size(), 1u);
  } else {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "\n*** Vector generator stack overflow! ***\n");
    EXPECT_TRUE(points().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, DvgNesting, ::testing::Values(7, 8),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

// The return comes first, so the vector after it shows whether the list really ended there: no
// point may appear.
TEST_F(AvgDvg, DvgReturnWithoutCallUnderflows) {
  start(1);
  words(0, {0xd000, 0xf0f1});
  LogCapture log;
  go();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "\n*** Vector generator stack underflow! ***\n");
  EXPECT_TRUE(points().empty());
}

TEST_F(AvgDvg, DvgBusyForTheListsWorkAndGoIgnoredMeanwhile) {
  start(1);
  words(0, {0xa000, 0x0000, 0x9002, 0xf003, 0xb000});  // total length 1 + 9
  go();
  EXPECT_EQ(avgdvg_done_r(0), 0);
  go();  // ignored
  EXPECT_EQ(vector_start_count, 1);
  // A length of 10 at 4.5 microseconds a unit is 45 in all. The checks fall at 44 and 46, one
  // microsecond either side of the end.
  run_for(TIME_IN_USEC(10 * 4.5 - 1));
  EXPECT_EQ(avgdvg_done_r(0), 0);
  run_for(TIME_IN_USEC(2));
  EXPECT_EQ(avgdvg_done_r(0), 1);
  go();
  EXPECT_EQ(vector_start_count, 2);
  // A reset ends the busy state at once, without waiting for the timer.
  avgdvg_reset_w(0, 0);
  EXPECT_EQ(avgdvg_done_r(0), 1);
}

TEST_F(AvgDvg, BusyClearsWhenNoTimerIsLeft) {
  start(1);
  words(0, {0xa000, 0x0000, 0x9002, 0xf003, 0xb000});
  // Takes every free timer until none can be had. With no timer to end the busy time, the flag has
  // to clear straight away, or every later go would be ignored; the list itself is still drawn.
  while (timer_start_oneshot(1.0, 0, [](int) {})) {
  }
  go();
  EXPECT_EQ(avgdvg_done_r(0), 1);
  EXPECT_EQ(points().size(), 1u);
}

TEST_F(AvgDvg, AvgVectorsMoveFromTheCentre) {
  start(2);
  words(0, {0x7000,          // scale 0xff00
            0x6083,          // STAT colour 3, intensity 8
            0x000a, 0x2014,  // long vector dx 20 dy 10, z 2 (the STAT's)
            0x4000 | 0x0103 | 0x00e0,  // short vector dx 3 dy 1 z 14
            0x2000});
  go();
  const std::vector<VectorPoint> p = points();
  ASSERT_EQ(p.size(), 2u);
  // The centre is the halved maximum of the visible area, rounded down: 639 / 2 and 479 / 2.
  const int cx = 319 * P, cy = 239 * P;
  EXPECT_EQ(p[0].x, cx + 0xff00 * 20);
  EXPECT_EQ(p[0].y, cy - 0xff00 * 10);
  EXPECT_EQ(p[0].colour, 0x00ffff);
  EXPECT_EQ(p[0].intensity, (8 << 4) | 0x1f);
  // A short vector counts in steps of two units, so dx 3 and dy 1 move 6 and 2 before scaling.
  EXPECT_EQ(p[1].x, p[0].x + 0xff00 * 6);
  EXPECT_EQ(p[1].y, p[0].y - 0xff00 * 2);
  EXPECT_EQ(p[1].intensity, (14 << 4) | 0x1f);
  // Each length is cut to whole pixels before it is added: 1 + 19 + 5 = 25.
  EXPECT_EQ(avgdvg.total_length, 1 + ((0xff00 * 20) >> 16) + ((0xff00 * 6) >> 16));
  EXPECT_EQ(avgdvg_done_r(0), 0);
}

TEST_F(AvgDvg, AvgZeroedMemoryKeepsThePreviousPicture) {
  start(2);
  words(0, {0x7000, 0x000a, 0x2014, 0x2000});
  go();
  ASSERT_EQ(points().size(), 1u);
  // The first list left the generator busy; without the reset the second go would be ignored and
  // never look at the zeroed memory.
  avgdvg_reset_w(0, 0);
  std::fill(ram.begin(), ram.end(), 0);
  LogCapture log;
  go();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "VGO with zeroed vector memory\n");
  EXPECT_EQ(points().size(), 1u);
  EXPECT_EQ(vector_start_count, 1);
  EXPECT_EQ(avgdvg_done_r(0), 1);
}

TEST_F(AvgDvg, AvgZeroLengthListStaysIdleAndUncounted) {
  start(2);
  // 0x2000 is the second word of a zero-length vector the first two times and the halt the third.
  // Both vectors give a point but add no length, so neither the busy flag nor the start count
  // changes.
  words(0, {0x7000, 0x0000, 0x2000, 0x0000, 0x2000, 0x2000});
  go();
  EXPECT_EQ(points().size(), 2u);
  EXPECT_EQ(avgdvg_done_r(0), 1);
  EXPECT_EQ(vector_start_count, 0);
}

// The vector behind the jump or call must not be drawn, nor may the list start over from word 0.
TEST_F(AvgDvg, AvgJumpOrCallToZeroEndsTheList) {
  for (uint16_t jump : {uint16_t(0xe000), uint16_t(0xa000)}) {
    start(2);
    words(0, {0x7000, jump, 0x000a, 0x2014, 0x2000});
    avgdvg_reset_w(0, 0);
    go();
    EXPECT_TRUE(points().empty()) << std::hex << jump;
    dvg_stop();
  }
}

TEST_F(AvgDvg, WordOrderByType) {
  ASSERT_EQ(memory_region_alloc(REGION_CPU1, 0x20000, 0), 0);  // type 6's bank 1
  for (int type = 1; type <= 8; type++) {
    ram[0] = 0x12;
    ram[1] = 0x34;
    start(type);
    uint16_t w = 0;
    ASSERT_TRUE(avgdvg_list_word(0, &w));
    // The bytes are 0x12 then 0x34: type 7 takes the high byte first, the others the low byte.
    EXPECT_EQ(w, type == 7 ? 0x1234 : 0x3412) << "type " << type;
    dvg_stop();
  }
}

// Each STAT puts a clip entry in front of its vector, so the points alternate. Colour 0 clips from
// row 80 down, the other from row 0. Row 80 is 0x500000, one past the 0x4fffff limit, and both
// vectors end well below it.
TEST_F(AvgDvg, Type3StatColourZeroClipsFromRow80) {
  start(3);
  words(0, {0x6080, 0x7000, 0x000a, 0x2014,  // STAT colour 0, a long vector
            0x6085, 0x000a, 0x2014, 0x2000});  // STAT colour 5: the y rule
  go();
  const std::vector<VectorPoint> p = points();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].status, VECTOR_STATUS_CLIP);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 80 * P);
  EXPECT_EQ(p[0].first_pixel, 639 * P);
  EXPECT_EQ(p[0].end_pixel, 479 * P);
  EXPECT_EQ(p[1].colour, 0x00ff00);  // index 2
  EXPECT_EQ(p[2].status, VECTOR_STATUS_CLIP);
  EXPECT_EQ(p[2].y, 0);
  EXPECT_EQ(p[3].colour, 0x00ff00);  // y beyond 0x4fffff: index 2, not 5
}

TEST_F(AvgDvg, Type6SwitchesBankOneAndTogglesItsClip) {
  ASSERT_EQ(memory_region_alloc(REGION_CPU1, 0x20000, 0), 0);
  uint8_t* rom = memory_region_base(REGION_CPU1);
  // Page 2 of the program bank: a long vector dx 5, then halt.
  const uint8_t page[] = {0x00, 0x00, 0x05, 0x40, 0x00, 0x20};
  std::copy(page, page + sizeof page, rom + 0x1c000);
  start(6);
  // Word 0x1000 is byte 0x2000, where bank 1 starts; the STAT must come first so that the jump
  // lands in page 2. The 2048 in the log is bit 0x800 of 0x7800.
  words(0, {0x6200, 0x7800, 0x7800, 0xf000});  // STAT page 2, two clip toggles, jump to word 0x1000
  LogCapture log;
  go();
  const std::vector<VectorPoint> p = points();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].status, VECTOR_STATUS_CLIP);
  EXPECT_EQ(p[0].y, 0);
  EXPECT_EQ(p[1].status, VECTOR_STATUS_CLIP);
  EXPECT_EQ(p[1].y, 72 * P);
  EXPECT_EQ(p[2].x, 319 * P + 0xff00 * 5);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"CLIP 2048\n", "CLIP 2048\n"}));

  // A list that starts 0xafe2 is not run.
  dvg_stop();
  start(6);
  words(0, {0xafe2, 0x2000});
  go();
  EXPECT_TRUE(points().empty());
}

// Each table lists the colour for data 0 to 15. The plain writer ignores bit 0, the logged one bit
// 2 and the wide one bit 3. A set bit clears a colour bit in the first two: plain data 10 gives 7
// - 4 - 2 = 1.
TEST_F(AvgDvg, ColourRamWritersMapEveryValue) {
  const uint8_t plain[16] = {7, 7, 3, 3, 6, 6, 2, 2, 5, 5, 1, 1, 4, 4, 0, 0};
  const uint8_t logged[16] = {7, 6, 5, 4, 7, 6, 5, 4, 3, 2, 1, 0, 3, 2, 1, 0};
  const uint8_t wide[16] = {7, 0, 3, 1, 2, 5, 6, 4, 7, 0, 3, 1, 2, 5, 6, 4};
  LogCapture log;
  for (int d = 0; d < 16; d++) {
    // The spare high bits of offset and data must drop out: 0x13 writes entry 3, and 0xf0 changes
    // nothing.
    avgdvg_colorram_w(0x13, uint8_t(0xf0 | d));
    EXPECT_EQ(avgdvg.colour[3], plain[d]) << d;
    avgdvg_colorram_logged_w(4, uint8_t(d));
    EXPECT_EQ(avgdvg.colour[4], logged[d]) << d;
    // Set bits in the mask mark the byte left alone, so 0xff00 writes the low byte.
    avgdvg_colorram16_w(5, uint16_t(d), 0xff00);
    EXPECT_EQ(avgdvg.colour[5], wide[d]) << d;
  }
  avgdvg_colorram16_w(5, 0, 0x00ff);  // the high byte only: not written
  EXPECT_EQ(avgdvg.colour[5], wide[15]);
  ASSERT_EQ(log.lines.size(), 16u);
  EXPECT_EQ(log.lines[10], "colorram: 04: 0a\n");
}

TEST_F(AvgDvg, PaletteSetUps) {
  LogCapture log;
  avgdvg_init_palette_type1();
  EXPECT_EQ(avgdvg.colour[1], 7);
  avgdvg_init_palette_type2();
  EXPECT_EQ(avgdvg.colour[0], 3);
  EXPECT_EQ(avgdvg.colour[1], 1);
  avgdvg_init_palette_type3();
  avgdvg_init_palette_type6();
  EXPECT_EQ(avgdvg.colour[1], 3);
  EXPECT_EQ(avgdvg.colour[9], 1);
  EXPECT_EQ(backdrops, (std::vector<std::pair<std::string, int>>{{"bzone.png", 256}, {"astdelux.png", 256}}));
  // Checked before types 4 and 5 run, as only those two may log.
  EXPECT_TRUE(log.lines.empty());
  avgdvg_init_palette_type4();
  avgdvg_init_palette_type5();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Wrong palette type in avgdvg\n", "Wrong palette type in avgdvg\n"}));
}

TEST_F(AvgDvg, ListJumpingToItselfEndsAtTheCap) {
  start(2);
  // The jump targets word 1, not 0, because an AVG jump to zero ends the list. The DVG has no such
  // rule, so its jump to word 0 below does run to the cap.
  words(0, {0x7000, 0xe001});
  LogCapture log;
  go();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "Vector list ran 65536 instructions without an end\n");
  dvg_stop();
  start(1);
  words(0, {0xe000});
  log.lines.clear();
  avgdvg_reset_w(0, 0);
  go();
  EXPECT_EQ(log.lines, std::vector<std::string>{"Vector list ran 65536 instructions without an end\n"});
}

TEST_F(AvgDvg, ListEndsAtTheEndOfASmallVectorRam) {
  // Fills the whole buffer with STATs and no halt. The buffer is larger than the size given to
  // start, so the stop at word 0x800 (byte 0x1000) comes from vectorram_size.
  for (size_t i = 0; i < ram.size(); i += 2) words(int(i / 2), {0x6000 | 0x0010});
  start(2, 0x1000);
  LogCapture log;
  go();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "Vector list read past its memory at word 0800\n");
  // A jump into bank 1, which a 0x1000-byte RAM does not have.
  dvg_stop();
  words(0, {0x7000, 0xe000 | 0x1000});
  start(2, 0x1000);
  log.lines.clear();
  go();
  EXPECT_EQ(log.lines, std::vector<std::string>{"Vector list read past its memory at word 1000\n"});
}

// Each step mends the cause of the failure before it, so that the next check is the one reached;
// every failure returns 1 and logs one line.
TEST_F(AvgDvg, StartFailures) {
  LogCapture log;
  vectorram = ram.data();
  vectorram_size = 0;
  EXPECT_EQ(avgdvg_setup(2), 1);
  vectorram_size = 0x4000;
  EXPECT_EQ(avgdvg_setup(9), 1);
  EXPECT_EQ(avgdvg_setup(6), 1);  // no first-CPU region
  Machine->color_depth = 16;
  EXPECT_EQ(avgdvg_start_type2(), 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Error: vectorram_size not initialized\n",
                                                 "Error: unknown Atari Vector Game Type\n",
                                                 "Error: the vector generator's program bank needs the first CPU's region\n",
                                                 "Vector games have to use direct RGB modes!\n"}));
}

}  // namespace
