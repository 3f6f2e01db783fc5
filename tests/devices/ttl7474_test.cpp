// The 7474 flip-flop: undetermined outputs, clock edges, clear and preset.
#include "devices/ttl7474.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"

using namespace zolt_test;

namespace {

int changes = 0;
void changed() { changes++; }
const Ttl7474Interface intf = {changed};

class Ttl7474 : public ::testing::Test {
 protected:
  void SetUp() override {
    ttl7474_config(0, &intf);
    changes = 0;
  }
  static std::pair<int, int> outputs() { return {ttl7474_output_r(0), ttl7474_output_comp_r(0)}; }
};

TEST_F(Ttl7474, ClockAlreadyHighChangesNothing) {
  ttl7474_set_inputs(0, -1, -1, 1, 1);
  EXPECT_EQ(outputs(), std::make_pair(-1, -1));
  EXPECT_EQ(changes, 0);
}

TEST_F(Ttl7474, RisingEdgeTakesTheData) {
  ttl7474_set_inputs(0, -1, -1, 0, 1);
  EXPECT_EQ(changes, 0);
  ttl7474_set_inputs(0, -1, -1, 1, -1);
  EXPECT_EQ(outputs(), std::make_pair(1, 0));
  EXPECT_EQ(changes, 1);
  ttl7474_set_inputs(0, -1, -1, 0, 0);
  ttl7474_set_inputs(0, -1, -1, 1, -1);
  EXPECT_EQ(outputs(), std::make_pair(0, 1));
  EXPECT_EQ(changes, 2);
  ttl7474_set_inputs(0, -1, -1, 0, -1);
  ttl7474_set_inputs(0, -1, -1, 1, -1);  // the same data: no change, no call
  EXPECT_EQ(changes, 2);
}

TEST_F(Ttl7474, ClearAndPresetWinOverTheClock) {
  ttl7474_set_inputs(0, 1, 1, -1, -1);
  EXPECT_EQ(outputs(), std::make_pair(1, 1));
  ttl7474_set_inputs(0, 0, 0, -1, -1);  // released: kept until a clock edge
  EXPECT_EQ(outputs(), std::make_pair(1, 1));
  EXPECT_EQ(changes, 1);
  ttl7474_set_inputs(0, 1, 0, -1, -1);
  EXPECT_EQ(outputs(), std::make_pair(0, 1));
  ttl7474_set_inputs(0, 0, 1, -1, -1);
  EXPECT_EQ(outputs(), std::make_pair(1, 0));
  EXPECT_EQ(changes, 3);
}

TEST_F(Ttl7474, EdgeUnderClearIsNotTakenButItsLevelIsStored) {
  ttl7474_set_inputs(0, 1, -1, 0, 1);
  ttl7474_set_inputs(0, -1, -1, 1, -1);  // the rising edge while clear holds
  EXPECT_EQ(outputs(), std::make_pair(0, 1));
  ttl7474_set_inputs(0, 0, -1, 1, -1);  // released; the clock was stored high
  EXPECT_EQ(outputs(), std::make_pair(0, 1));
  ttl7474_set_inputs(0, -1, -1, 0, -1);
  ttl7474_set_inputs(0, -1, -1, 1, -1);
  EXPECT_EQ(outputs(), std::make_pair(1, 0));
  EXPECT_EQ(changes, 2);
}

// A device set up without its callback still works, and says so once.
TEST_F(Ttl7474, MissingCallbackIsSkipped) {
  LogCapture log;
  const Ttl7474Interface none = {nullptr};
  ttl7474_config(1, &none);
  ttl7474_config(4, &intf);  // beyond the devices: ignored
  log.stop();
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"7474 1: configured without an output callback, changes go unreported\n"});
  ttl7474_set_inputs(1, 0, 1, -1, -1);
  EXPECT_EQ(ttl7474_output_r(1), 1);
  EXPECT_EQ(ttl7474_output_comp_r(1), 0);
}

}  // namespace
