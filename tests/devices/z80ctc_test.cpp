// The Z80 CTC on the real timers: periods and firings, counts read back,
// counter mode, the control and vector words, and the interrupt states it
// reports to the daisy chain.
#include "devices/z80ctc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/device_machine.h"
#include "support/log_capture.h"

using namespace zolt_test;

namespace {

std::vector<int> reports;
std::vector<double> pulse_times[3];
std::vector<int> pulse_levels[3];

void report(int state) { reports.push_back(state); }
template <int Ch>
void zero_count(uint32_t offset, uint8_t data) {
  EXPECT_EQ(offset, 0u);
  pulse_levels[Ch].push_back(data);
  if (data) pulse_times[Ch].push_back(timer_current_time());
}

class Ctc : public DeviceMachine {
 protected:
  Z80CtcInterface intf{};
  void SetUp() override {
    DeviceMachine::SetUp();
    reports.clear();
    for (int ch = 0; ch < 3; ch++) pulse_times[ch].clear(), pulse_levels[ch].clear();
    intf.num = 1;
    intf.clock[0] = kClock;
    intf.interrupt_callback[0] = report;
    intf.zero_count_0[0] = zero_count<0>;
    intf.zero_count_1[0] = zero_count<1>;
    intf.zero_count_2[0] = zero_count<2>;
    z80ctc_init(&intf);
    ASSERT_EQ(reports, std::vector<int>{0});  // the reset's summary
    reports.clear();
  }
  const Z80CtcState& ctc() { return z80ctc_chips[0]; }
};

TEST_F(Ctc, TimerChannelFiresEveryPeriodAndRequestsOnlyWithItsInterruptEnabled) {
  const double t0 = timer_current_time();
  z80ctc_0_w(0, 0x85);  // interrupt on, timer mode, prescaler 16, constant follows
  z80ctc_0_w(0, 0x00);  // a time constant of 0 is 256
  z80ctc_0_w(1, 0x05);  // the same with the interrupt off
  z80ctc_0_w(1, 0x00);
  EXPECT_DOUBLE_EQ(z80ctc_channel_period(0, 0), 0.001024);
  EXPECT_DOUBLE_EQ(z80ctc_channel_period(0, 2), 0.0);  // still in reset
  EXPECT_TRUE(reports.empty());  // a time constant reports nothing

  run_for(3.5 * 0.001024);
  for (int ch : {0, 1}) {
    SCOPED_TRACE(ch);
    ASSERT_EQ(pulse_times[ch].size(), 3u);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(pulse_times[ch][k] - t0, (k + 1) * 0.001024, 1e-9);
    EXPECT_EQ(pulse_levels[ch], (std::vector<int>{1, 0, 1, 0, 1, 0}));
  }
  EXPECT_EQ(ctc().interrupt_state[0], 1);
  EXPECT_EQ(ctc().interrupt_state[1], 0);
  EXPECT_EQ(reports, std::vector<int>{1});  // requested once, then held
}

TEST_F(Ctc, TimerModeReadsTheWholeCountsLeftPlusOne) {
  z80ctc_0_w(2, 0x05);
  z80ctc_0_w(2, 20);    // 20 counts of 4 us
  z80ctc_0_w(3, 0x25);  // prescaler 256: 64 us a count
  z80ctc_0_w(3, 2);
  EXPECT_DOUBLE_EQ(z80ctc_channel_period(0, 3), 128e-6);
  LogCapture log;
  int reads[3] = {-1, -1, -1};
  at(9.5 * 4e-6, [&] { reads[0] = z80ctc_read(0, 2); });  // 10.5 counts left
  at(79e-6, [&] { reads[1] = z80ctc_0_r(2); });           // 0.25 counts left
  at(100e-6, [&] { reads[2] = z80ctc_read(0, 3); });      // 0.4375 counts left of 2
  run_for(101e-6);
  EXPECT_EQ(reads[0], 11);
  EXPECT_EQ(reads[1], 1);
  EXPECT_EQ(reads[2], 1);
  log.stop();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"CTC clock 250000.000000\n", "CTC clock 250000.000000\n",
                                                 "CTC clock 15625.000000\n"}));
}

TEST_F(Ctc, CounterModeReadsItsCountAndTheWrapperMasksIt) {
  LogCapture log;
  z80ctc_0_w(1, 0x45);
  z80ctc_0_w(1, 0);
  EXPECT_EQ(z80ctc_read(0, 1), 256);
  EXPECT_EQ(z80ctc_0_r(1), 0);
  EXPECT_DOUBLE_EQ(z80ctc_channel_period(0, 1), 0.0);
  log.stop();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"CTC ch.1 mode = 45\n",
                                                 "CTC 1 is CounterMode : Can't calcrate period\n"}));
}

TEST_F(Ctc, CounterModeCountsOnlyActiveEdges) {
  z80ctc_0_w(2, 0xd5);  // counter, rising edges, interrupt on
  z80ctc_0_w(2, 3);
  // level -> count read afterwards
  const int steps[][2] = {{1, 2}, {0, 2}, {0, 2}, {1, 1}, {1, 1}, {0, 1}, {1, 3}};
  for (auto& s : steps) {
    z80ctc_0_trg2_w(0, static_cast<uint8_t>(s[0]));
    EXPECT_EQ(z80ctc_read(0, 2), s[1]) << "after level " << s[0];
  }
  EXPECT_EQ(pulse_levels[2], (std::vector<int>{1, 0}));
  EXPECT_EQ(reports, std::vector<int>{1});

  // Falling edges with bit 4 clear; any non-zero level is 1.
  z80ctc_0_w(1, 0x45);
  z80ctc_0_w(1, 1);
  z80ctc_0_trg1_w(0, 0x80);
  EXPECT_EQ(z80ctc_read(0, 1), 1);
  z80ctc_0_trg1_w(0, 0);
  EXPECT_EQ(pulse_levels[1], (std::vector<int>{1, 0}));
}

TEST_F(Ctc, VectorWordsCountOnChannelZeroOnly) {
  LogCapture log;
  for (int ch : {1, 2, 3}) z80ctc_0_w(ch, 0x20);
  EXPECT_EQ(ctc().vector, 0);
  EXPECT_TRUE(log.lines.empty());
  z80ctc_0_w(0, 0x46);
  EXPECT_EQ(ctc().vector, 0x40);
  EXPECT_EQ(log.lines, std::vector<std::string>{"CTC Vector = 40\n"});
}

TEST_F(Ctc, NoTimerChannelNeverFiresAndReadsZero) {
  intf.no_timer[0] = 0x02;
  z80ctc_init(&intf);
  reports.clear();
  z80ctc_0_w(1, 0x85);
  z80ctc_0_w(1, 1);
  run_for(1e-3);
  EXPECT_TRUE(pulse_levels[1].empty());
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(z80ctc_read(0, 1), 0);
}

TEST_F(Ctc, ControlWordWithoutResetChangesARunningChannel) {
  z80ctc_0_w(0, 0x05);  // interrupt off
  z80ctc_0_w(0, 10);    // 40 us
  run_for(50e-6);
  EXPECT_EQ(pulse_levels[0].size(), 2u);
  EXPECT_TRUE(reports.empty());
  Timer* running = ctc().timer[0];
  z80ctc_0_w(0, 0x81);  // interrupt on, no reset, no constant
  EXPECT_EQ(ctc().timer[0], running);
  run_for(40e-6);
  EXPECT_EQ(pulse_levels[0].size(), 4u);
  EXPECT_EQ(reports, std::vector<int>{1});

  // A software reset stops it and withdraws the request.
  z80ctc_0_w(0, 0x03);
  EXPECT_EQ(ctc().timer[0], nullptr);
  EXPECT_EQ(reports, (std::vector<int>{1, 0}));
  run_for(100e-6);
  EXPECT_EQ(pulse_levels[0].size(), 4u);
}

TEST_F(Ctc, TriggerStartWaitsForTheActiveEdge) {
  z80ctc_0_w(0, 0x9d);  // trigger start on a rising edge, interrupt on
  z80ctc_0_w(0, 10);
  EXPECT_EQ(ctc().mode[0], (0x9d & ~0x04) | 0x100);
  run_for(100e-6);
  EXPECT_TRUE(pulse_levels[0].empty());
  LogCapture log;
  const double t0 = timer_current_time();
  z80ctc_0_trg0_w(0, 1);
  log.stop();
  EXPECT_EQ(log.lines, std::vector<std::string>{"CTC clock 250000.000000\n"});
  EXPECT_EQ(ctc().mode[0] & 0x100, 0);
  run_for(50e-6);
  ASSERT_EQ(pulse_times[0].size(), 1u);
  EXPECT_NEAR(pulse_times[0][0] - t0, 40e-6, 1e-9);
}

// Service and priority: an entry marks the first requesting channel in
// service; a firing meanwhile makes it 3; RETI ends the first in service.
TEST_F(Ctc, InterruptStatesThroughEntryAndReti) {
  z80ctc_0_w(0, 0x10);  // vectors 0x10-0x16
  z80ctc_0_w(0, 0x85);
  z80ctc_0_w(0, 10);
  run_for(50e-6);
  ASSERT_EQ(reports, std::vector<int>{1});
  EXPECT_EQ(z80ctc_interrupt_entry(0), 0x10);
  EXPECT_EQ(reports.back(), 2);
  run_for(40e-6);
  EXPECT_EQ(ctc().interrupt_state[0], 3);
  EXPECT_EQ(reports.back(), 3);
  EXPECT_EQ(z80ctc_interrupt_entry(0), 0x10);  // still channel 0, still 3
  EXPECT_EQ(ctc().interrupt_state[0], 3);
  z80ctc_reti(0);
  EXPECT_EQ(ctc().interrupt_state[0], 1);
  EXPECT_EQ(reports.back(), 1);

  // Channel 3 in counter mode: it fires but has no zero-count output.
  z80ctc_0_w(3, 0xc5);
  z80ctc_0_w(3, 1);
  z80ctc_0_trg3_w(0, 1);
  z80ctc_0_trg3_w(0, 0);
  EXPECT_EQ(ctc().interrupt_state[3], 1);
  // Channel 0 in service hides channel 3's request below it; channel 3 in
  // service passes channel 0's request on.
  z80ctc_0_w(0, 0x03);
  z80ctc_timer_callback(0 * 4 + 0);  // no interrupt enabled: no request
  EXPECT_EQ(ctc().interrupt_state[0], 0);
  EXPECT_EQ(z80ctc_interrupt_entry(0), 0x16);
  EXPECT_EQ(reports.back(), 2);
  z80ctc_0_w(0, 0x85);
  z80ctc_0_w(0, 10);
  run_for(50e-6);
  EXPECT_EQ(reports.back(), 3);
  EXPECT_EQ(z80ctc_interrupt_entry(0), 0x10);
  EXPECT_EQ(reports.back(), 2);  // channel 0 in service hides channel 3
  z80ctc_reti(0);
  z80ctc_reti(0);
  EXPECT_EQ(reports.back(), 0);
}

TEST_F(Ctc, EntryWithoutARequestLogsAndAnswersChannelZero) {
  z80ctc_0_w(0, 0x38);
  LogCapture log;
  EXPECT_EQ(z80ctc_interrupt_entry(0), 0x38);
  EXPECT_EQ(log.lines, std::vector<std::string>{"CTC entry INT : non IRQ\n"});
  EXPECT_EQ(ctc().interrupt_state[0], 0);
}

TEST_F(Ctc, ResetStopsEveryChannelAndKeepsTheVector) {
  z80ctc_0_w(0, 0x48);
  for (int ch = 0; ch < 4; ch++) {
    z80ctc_0_w(ch, 0x85);
    z80ctc_0_w(ch, 5);
  }
  z80ctc_0_reset(123);
  for (int ch = 0; ch < 4; ch++) {
    EXPECT_EQ(ctc().mode[ch], 0x02);
    EXPECT_EQ(ctc().time_constant[ch], 256);
    EXPECT_EQ(ctc().timer[ch], nullptr);
  }
  EXPECT_EQ(ctc().vector, 0x48);
  EXPECT_EQ(reports, std::vector<int>{0});
  run_for(100e-6);
  EXPECT_TRUE(pulse_levels[0].empty());
}

// The records hold two chips; a larger count is cut to them.
TEST_F(Ctc, MoreThanTwoChipsAreCutToTwo) {
  intf.num = 3;
  intf.clock[1] = 2000000;
  LogCapture log;
  z80ctc_init(&intf);
  log.stop();
  EXPECT_EQ(log.lines, std::vector<std::string>{"CTC: 3 chips asked for, 2 emulated\n"});
  EXPECT_EQ(z80ctc_chips[1].clock, 2000000);
  z80ctc_1_w(0, 0x05);
  z80ctc_1_w(0, 1);
  EXPECT_DOUBLE_EQ(z80ctc_channel_period(1, 0), 8e-6);
}

}  // namespace
