// The math box as a table of command sequences: register loads, the product
// sums and their chaining on RF, the division's signs, pass counts and
// leftover registers, the bisection and the distance estimate.
#include "devices/mathbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.h"

using namespace zolt_test;

namespace {

// Runs each table row as a small program: the registers are preset, the commands go through
// mathbox_go_w() in order, and the result latch and chosen registers are compared. Registers and
// latch are the globals mb_reg and mb_result, which the fixture resets before a row, so rows do
// not depend on each other. This value is put in the latch beforehand; a row that expects it back
// claims that its commands did nothing, and then all registers are compared as well.
constexpr uint16_t kUntouched = 0x5555;

// Registers not listed start at 0. Those not listed in `expect` go unchecked, except in rows whose
// result is kUntouched. A row that really computes 0x5555 would be taken for one of these.
struct MathboxCase {
  const char* name;
  std::vector<std::pair<int, uint16_t>> registers;    // set before the commands
  std::vector<std::pair<uint32_t, uint8_t>> commands;  // offset, data
  uint16_t result;
  std::vector<std::pair<int, uint16_t>> expect;  // registers afterwards
};

// With a step count of 15 the quotient is a fraction scaled by 0x8000: 1 / 2 gives 0x4000, and
// 0x0010 / 0x0100 gives 0x0800. In the full chain the sums are 0x0080 and 0x0140, a ratio of 0.4,
// hence 0x3333. For the distance, 8 and 16 give 19, which is 16 plus three eighths of 8. Rows with
// two commands show what the first leaves for the second: the bisection ends with R6 at 0xffff,
// and the division after it makes a single pass.
const MathboxCase kCases[] = {
    {"LowByteLoad", {{0x0, 0x1200}}, {{0x00, 0x34}}, 0x1234, {{0x0, 0x1234}}},
    {"HighByteLoad", {{0xb, 0x1234}}, {{0x10, 0xab}}, 0xab34, {{0xb, 0xab34}}},
    {"StepCountLoadClearsTheHighByte", {{0x6, 0xffff}}, {{0x0c, 0x80}}, 0x0080, {{0x6, 0x0080}}},
    {"TranslateThenFirstProductSum",
     {{0x0, 0x4000}, {0x4, 0x0100}},
     {{0x0b, 0x02}},
     0x0040,
     {{0x5, 0x0200}, {0x7, 0x0040}, {0xf, 0xffff}}},
    {"TranslationSubtractsTheOffsets",
     {{0x0, 0x4000}, {0x2, 0x0010}, {0x3, 0x0001}, {0x4, 0x0110}, {0x5, 0x0001}},
     {{0x0b, 0x02}},
     0x0040,
     {{0x4, 0x0100}, {0x5, 0x0200}}},
    {"HalvedLowWordsGiveNoCarry",
     {{0x0, 0x0001}, {0x1, 0xffff}, {0x4, 0x8001}, {0x5, 0x00ff}},
     {{0x0b, 0x7f}},
     0xffff,
     {{0x5, 0x7fff}, {0x7, 0xffff}}},
    {"SecondSumAfterTranslateStops",
     {{0x0, 0x4000}, {0x1, 0x0003}, {0x4, 0x0101}},
     {{0x0b, 0x02}, {0x12, 0x00}},
     0x0080,
     {{0x8, 0x0080}, {0x9, 0x0302}}},
    {"FullChainDividesTheSums",
     {{0x0, 0x4000}, {0x2, 0x0100}, {0x4, 0x0100}, {0x6, 15}},
     {{0x11, 0x02}},
     0x3333,
     {{0x7, 0x0140}, {0x8, 0x0080}, {0x9, 0x0000}, {0xc, 0x0140}, {0xf, 0xffff}}},
    {"DivideHalvesTheFraction", {{0x8, 0x0001}, {0x7, 2}, {0x6, 15}}, {{0x13, 0}}, 0x4000, {{0xc, 2}, {0xf, 0xffff}}},
    {"DivideByLargerDivisor", {{0x8, 0x0010}, {0x7, 0x0100}, {0x6, 15}}, {{0x13, 0}}, 0x0800, {}},
    {"NegativeDivisorNegatesTheQuotient",
     {{0x8, 0x0010}, {0x7, 0xff00}, {0x6, 15}},
     {{0x13, 0}},
     0xf800,
     {{0xc, 0x0100}, {0xe, 0xff10}}},
    {"NegativeDividendWithZeroLowWord", {{0x8, 0xffff}, {0x7, 0x0100}, {0x6, 15}}, {{0x13, 0}}, 0x0000, {}},
    {"DivideSecondDividend", {{0xb, 0x0001}, {0xa, 0}, {0x7, 2}, {0x6, 15}}, {{0x14, 0}}, 0x4000, {}},
    {"StepCount8000RunsMoreThan32kPasses",
     {{0x8, 0}, {0x9, 1}, {0x7, 3}, {0x6, 0x8000}},
     {{0x13, 0}},
     0xa5b0,
     {{0x6, 0x8000}, {0xd, 0x0001}, {0xf, 0xffff}}},
    {"BisectionMovesEitherEnd",
     {{0x4, 0}, {0x5, 0xfff6}, {0x7, 100}, {0x8, 20}, {0xb, 40}, {0x6, 1}},
     {{0x1c, 0xff}},
     0x0005,
     {{0x4, 25}, {0x5, 0xfffd}, {0x6, 0xffff}, {0x7, 50}, {0x8, 5}, {0xe, 25}, {0xf, 0xfffd}}},
    {"DivisionAfterBisectionRunsOnePass",
     {{0x6, 3}},
     {{0x1c, 0}, {0x13, 0}},
     0x0001,  // a zero divisor sets the bit of each pass: one bit
     {{0x6, 0xffff}, {0xf, 0xfffe}}},
    {"DistanceEstimate", {{0x2, 8}, {0x3, 16}}, {{0x1e, 0}}, 19, {{0xc, 1}, {0xd, 19}}},
    {"DistanceEstimateIsSigned", {{0x2, 0xfff8}, {0x3, 16}}, {{0x1e, 0}}, 13, {{0xc, 0xffff}}},
    {"DistanceOfDifferences",
     {{0x0, 10}, {0x2, 2}, {0x1, 0}, {0x3, 0x1200}},
     {{0x1d, 0x00}},
     8,
     {{0x2, 8}, {0x3, 0}, {0xd, 8}}},
    {"Function1fLeavesTheLatch", {{0x0, 0x1234}}, {{0x1f, 0x12}}, kUntouched, {{0x0, 0x1234}}},
    {"OffsetsAbove1fAreIgnored", {{0x0, 0x1234}}, {{0x20, 0x56}, {0x21, 0x00}}, kUntouched, {{0x0, 0x1234}}},
    {"ReadsComputeNothing", {{0x7, 0x0707}, {0x8, 0x0808}, {0x9, 0x0909}}, {{0x18, 0}}, 0x0909, {}},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of MathboxCase. It
// makes a failure show the row's name.
void PrintTo(const MathboxCase& c, std::ostream* os) { *os << c.name; }

class Mathbox : public ::testing::TestWithParam<MathboxCase> {
 protected:
  void SetUp() override {
    std::memset(mb_reg, 0, sizeof mb_reg);
    mb_result = kUntouched;
  }
};

TEST_P(Mathbox, Computes) {
  const MathboxCase& c = GetParam();
  for (auto [r, v] : c.registers) mb_reg[r] = v;
  uint16_t before[16];
  // Taken after the presets and before the commands, so that a difference can only come from the
  // commands.
  std::memcpy(before, mb_reg, sizeof before);
  for (auto [offset, data] : c.commands) mathbox_go_w(offset, data);
  EXPECT_EQ(mb_result, c.result);
  // The latch is read back in halves: 0x1234 gives 0x34 here and 0x12 from the high read.
  EXPECT_EQ(mathbox_lo_r(0), c.result & 0xff);
  EXPECT_EQ(mathbox_hi_r(0), c.result >> 8);
  // The work is finished within the write itself, so the status is 0 at once and no waiting is
  // needed.
  EXPECT_EQ(mathbox_status_r(0), 0);
  for (auto [r, v] : c.expect) EXPECT_EQ(mb_reg[r], v) << "R" << std::hex << r;
  if (c.result == kUntouched) {
    EXPECT_EQ(std::memcmp(before, mb_reg, sizeof before), 0);
  }
}

// The row names become test names, so they must be unique and made of letters and digits, without
// spaces.
INSTANTIATE_TEST_SUITE_P(Commands, Mathbox, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MathboxCase>& info) { return std::string(info.param.name); });

TEST(MathboxLog, Function1fWritesItsLine) {
  LogCapture log;
  mathbox_go_w(0x1f, 0);
  // An offset above 0x1f must leave no line, so the log holds just the one from the call before.
  mathbox_go_w(0x20, 0);
  EXPECT_EQ(log.lines, std::vector<std::string>{"math box function 0x1f\n"});
}

}  // namespace
