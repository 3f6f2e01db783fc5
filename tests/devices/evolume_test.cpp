// The electronic volume control: the reset state, the gain rule by control
// bits and attenuation, the tables, and the callback on changes only.
#include "devices/evolume.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> calls;
void changed(int channel, int percent) { calls.emplace_back(channel, percent); }
const EvolInterface intf = {changed};

class Evol : public ::testing::Test {
 protected:
  void SetUp() override {
    evol_config(0, &intf);
    calls.clear();
  }
};

TEST_F(Evol, ConfigLeavesEveryChannelAtFullGain) {
  evol_write(0, 0x05, 1);
  evol_write(0, 0x00, 0);  // channel 1 down to -31.5 dB
  calls.clear();
  evol_config(0, &intf);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 100}}));
  for (int ch = 0; ch < 4; ch++) {
    EXPECT_EQ(evol_gain_db(0, ch), 0.0) << ch;
    EXPECT_EQ(evol_gain_percent(0, ch), 100) << ch;
  }
}

struct GainCase {
  const char* name;
  int control;  // written with select: bits 0-1 are also the channel
  int attenuation;
  double db;
  int percent;
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

const GainCase kGains[] = {
    {"Attenuation0", 0x04, 0x00, -31.5, 2},       {"MinimumBit", 0x14, 0x00, -32.0, 2},
    {"OffWithoutBit2", 0x01, 0x3f, -256.0, 0},    {"FullGainBit", 0x0e, 0x00, 0.0, 100},
    {"Attenuation3f", 0x07, 0x3f, 0.0, 100},      {"HalfDbStep", 0x04, 0x3e, -0.5, 94},
    {"OneDb", 0x05, 0x3d, -1.0, 89},              {"OneAndAHalfDb", 0x06, 0x3c, -1.5, 84},
    {"TwentyDbIsTenPercent", 0x07, 0x17, -20.0, 10}, {"SixDb", 0x04, 0x33, -6.0, 50},
};

class EvolGain : public Evol, public ::testing::WithParamInterface<GainCase> {};

TEST_P(EvolGain, FollowsTheRule) {
  const GainCase& c = GetParam();
  const int channel = c.control & 3;
  evol_write(0, c.control, 1);
  evol_write(0, c.attenuation, 0);
  EXPECT_EQ(evol_gain_db(0, channel), c.db);
  EXPECT_EQ(evol_gain_percent(0, channel), c.percent);
  if (c.percent != 100) {
    EXPECT_EQ(calls.back(), std::make_pair(channel, c.percent));
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, EvolGain, ::testing::ValuesIn(kGains),
                         [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

TEST_F(Evol, OnlyChangedChannelsAreReported) {
  evol_write(0, 0x06, 1);  // channel 2, the control byte it had: nothing changes
  EXPECT_TRUE(calls.empty());
  evol_write(0, 0x00, 0);
  evol_write(0, 0x00, 0);  // the same again
  evol_write(0, 0x01, 1);  // channel 1 off
  evol_write(0, 0x3f, 0);  // its attenuation: still off
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 2}, {1, 0}}));
  EXPECT_EQ(evol_gain_percent(0, 2), 2);
  EXPECT_EQ(evol_gain_percent(0, 0), 100);
}

TEST_F(Evol, DisabledChipsAndOthersIgnoreWrites) {
  evol_write(0, 0x04, 1);
  evol_write(0, 0x00, 0);
  calls.clear();
  evol_set_enable(0, 0);  // back to full gain, and writes are ignored
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 100}}));
  evol_write(0, 0x00, 0);
  EXPECT_EQ(evol_gain_percent(0, 0), 100);
  evol_set_enable(0, 1);
  evol_write(0, 0x00, 0);
  EXPECT_EQ(evol_gain_percent(0, 0), 2);

  evol_config(4, &intf);
  evol_write(4, 0x00, 0);
  EXPECT_EQ(evol_gain_percent(4, 0), 0);
  EXPECT_EQ(evol_gain_percent(0, 4), 0);
}

}  // namespace
