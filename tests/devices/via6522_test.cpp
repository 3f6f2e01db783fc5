// The 6522 VIA on the real timers: timer counts and expiries, PB7, the
// interrupt flag and enable registers, the ports and handshakes, and a reset
// that stops the timers it forgets.
#include "devices/via6522.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/device_machine.h"

using namespace zolt_test;

namespace {

std::vector<std::string> calls;
std::vector<double> t2_elapsed;
uint8_t in_a = 0, in_b = 0;

void note(const char* what, int value) { calls.push_back(std::string(what) + "=" + std::to_string(value)); }
uint8_t read_a(uint32_t) { return in_a; }
uint8_t read_b(uint32_t) { return in_b; }
void out_a(uint32_t, uint8_t d) { note("A", d); }
void out_b(uint32_t, uint8_t d) { note("B", d); }
void out_ca2(uint32_t, uint8_t d) { note("CA2", d); }
void out_cb2(uint32_t, uint8_t d) { note("CB2", d); }
void irq(int state) { note("IRQ", state); }
void shift_in(int d) { note("SI", d); }
void shift_out(int d) { note("SO", d); }
void t2_done(double elapsed) { t2_elapsed.push_back(elapsed); }
void sr_start() { note("SR", 3); }

const Via6522Interface intf = {read_a, read_b, nullptr, nullptr, nullptr, nullptr, out_a, out_b,
                               out_ca2, out_cb2, irq, shift_in, t2_done, shift_out, sr_start};

class Via : public DeviceMachine {
 protected:
  static constexpr double kCycle = 1.0 / kClock;
  void SetUp() override {
    DeviceMachine::SetUp();
    via_config(0, &intf);
    via_reset();
    calls.clear();
    t2_elapsed.clear();
    in_a = in_b = 0;
  }
  void TearDown() override {
    via_reset();
    DeviceMachine::TearDown();
  }
  const Via6522State& chip() { return via_chips[0]; }
  static void start_t1(int latch) {
    via_0_w(4, static_cast<uint8_t>(latch));
    via_0_w(5, static_cast<uint8_t>(latch >> 8));
  }
};

TEST_F(Via, ConfigSetsTheLatchesAndTheFirstCpusClock) {
  via_config(3, &intf);
  EXPECT_EQ(via_3_r(6), 0xf3);
  EXPECT_EQ(via_3_r(7), 0xb5);
  EXPECT_EQ(via_chips[3].t2ll, 0xff);
  EXPECT_EQ(via_chips[3].t2lh, 0xff);
  EXPECT_DOUBLE_EQ(via_chips[3].sec_to_cycles, kClock);
  via_set_clock(3, 1000000);
  EXPECT_DOUBLE_EQ(via_chips[3].cycles_to_sec, 1e-6);
}

TEST_F(Via, Timer1CountReadsTheCyclesLeftAndAcknowledges) {
  via_0_w(14, 0xc0);  // timer 1 interrupt on
  via_0_w(11, 0x40);  // free-running: starts with the latch (0xb5f3)
  calls.clear();
  start_t1(0x1000);   // 4099 cycles a run
  int low = -1, high = -1, flags = -1;
  at((4099 + 4099 - 1000.5) * kCycle, [&] {
    flags = via_0_r(13);
    low = via_0_r(4);
    high = via_0_r(5);
  });
  run_for((2 * 4099 - 900) * kCycle);
  EXPECT_EQ(flags, 0xc0);
  EXPECT_EQ(low, 0xe8);
  EXPECT_EQ(high, 0x03);
  EXPECT_EQ(chip().ifr, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"IRQ=0", "IRQ=1", "IRQ=0"}));  // the write 5, the expiry, the read
}

TEST_F(Via, TimerWithLatchZeroRunsThreeCycles) {
  int before = -1, after = -1;
  start_t1(0);
  at(2.5 * kCycle, [&] { before = chip().ifr; });
  at(3.5 * kCycle, [&] { after = chip().ifr; });
  run_for(4 * kCycle);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, VIA_INT_T1);  // flagged, not enabled: no bit 7
  EXPECT_EQ(chip().t1, nullptr);
  // A stopped one-shot counts down from the expiry through 0xffff.
  int low = -1, high = -1;
  const double stopped = timer_current_time() - chip().time1;
  at(0x123 * kCycle + 0.5 * kCycle - stopped, [&] {
    low = via_0_r(4);
    high = via_0_r(5);
  });
  run_for(0x200 * kCycle);
  EXPECT_EQ(low, (~0x123) & 0xff);
  EXPECT_EQ(high, 0xfe);
}

// Stopped and free-running with a latch of 0: no period, and no division.
TEST_F(Via, StoppedFreeRunningCountWithLatchZero) {
  via_0_w(4, 0);
  via_0_w(7, 0);
  via_chips[0].acr = 0x40;  // free-running, but the timer is not running
  EXPECT_EQ(via_0_r(4), 0xff);
  EXPECT_EQ(via_0_r(5), 0xff);
}

TEST_F(Via, FreeRunningTimer1TogglesPb7EachExpiry) {
  via_0_w(2, 0xff);  // port B all outputs
  via_0_w(0, 0x7f);
  calls.clear();
  via_0_w(11, 0xc0);  // PB7 high while stopped, then free-running starts
  EXPECT_EQ(calls, std::vector<std::string>{"B=255"});
  EXPECT_NE(chip().t1, nullptr);
  calls.clear();
  start_t1(97);  // 100 cycles a run; the restart drives PB7 low again
  std::vector<int> pb7;
  for (int k = 1; k <= 4; k++) at((100 * k + 0.5) * kCycle, [&] { pb7.push_back(chip().out_b & 0x80); });
  run_for(450 * kCycle);
  EXPECT_EQ(pb7, (std::vector<int>{0x80, 0, 0x80, 0}));
  EXPECT_EQ(calls, (std::vector<std::string>{"IRQ=0", "B=127", "B=255", "B=127", "B=255", "B=127"}));
}

TEST_F(Via, Timer2ExpiryReportsItsElapsedTime) {
  via_0_w(14, 0xa0);
  via_0_w(8, 200);
  via_0_w(9, 0);  // 203 cycles
  run_for(300 * kCycle);
  ASSERT_EQ(t2_elapsed.size(), 1u);
  EXPECT_NEAR(t2_elapsed[0], 203 * kCycle, 1e-12);
  EXPECT_EQ(chip().t2, nullptr);
  EXPECT_EQ(chip().ifr, 0xa0);
  EXPECT_EQ(calls.back(), "IRQ=1");
  // A rewrite while it runs reports the time so far and starts again.
  via_0_w(9, 0);
  at(50.5 * kCycle, [] { via_0_w(9, 0); });
  run_for(100 * kCycle);
  ASSERT_EQ(t2_elapsed.size(), 2u);
  EXPECT_NEAR(t2_elapsed[1], 50.5 * kCycle, 1e-12);
  EXPECT_NE(chip().t2, nullptr);
  // Counting pulses: the count is the stored bytes.
  via_0_w(11, 0x20);
  via_0_w(8, 0x34);
  EXPECT_NE(chip().t2, nullptr);
}

TEST_F(Via, ResetReleasesRunningTimers) {
  via_0_w(14, 0xe0);
  start_t1(100);
  via_0_w(8, 100);
  via_0_w(9, 0);
  ASSERT_NE(chip().t1, nullptr);
  ASSERT_NE(chip().t2, nullptr);
  calls.clear();
  via_reset();
  EXPECT_EQ(chip().t1, nullptr);
  EXPECT_EQ(chip().t2, nullptr);
  EXPECT_EQ(chip().t1ll, 100);  // the latches stay
  run_for(1000 * kCycle);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(t2_elapsed.empty());
  EXPECT_EQ(chip().ifr, 0);
  // Started again after the reset, it runs as before.
  via_0_w(14, 0xc0);
  start_t1(100);
  run_for(200 * kCycle);
  EXPECT_EQ(calls.back(), "IRQ=1");
}

TEST_F(Via, InterruptFlagAndEnableRegisters) {
  via_0_w(14, 0x86);  // CA1 and the shift register
  EXPECT_EQ(via_0_r(14), 0x86);
  via_0_w(12, 0x01);  // CA1 rising
  via_set_input_ca1(0, 1);
  via_set_input_sr(0, 0x42);
  EXPECT_EQ(via_0_r(13), 0x86);
  EXPECT_EQ(via_0_r(10), 0x42);
  EXPECT_EQ(calls, (std::vector<std::string>{"IRQ=1", "IRQ=1"}));  // every line flag calls
  calls.clear();
  via_0_w(13, 0x7f);
  EXPECT_EQ(chip().ifr, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"IRQ=0"});
  // A flag set while disabled raises the line when it is enabled.
  via_0_w(14, 0x06);
  EXPECT_EQ(via_0_r(14), 0x80);
  via_set_input_sr(0, 1);
  calls.clear();
  via_0_w(14, 0x84);
  EXPECT_EQ(calls, std::vector<std::string>{"IRQ=1"});
  via_0_w(14, 0x04);
  EXPECT_EQ(calls.back(), "IRQ=0");
  EXPECT_EQ(chip().ifr, VIA_INT_SR);
}

TEST_F(Via, EdgesOfTheWrongPolarityOnlyStoreTheLevel) {
  via_0_w(14, 0x9f);
  via_0_w(12, 0x00);  // CA1 and CB1 falling, CA2 and CB2 falling inputs
  via_set_input_ca1(0, 1);
  via_set_input_cb2(0, 1);
  EXPECT_EQ(chip().ifr, 0);
  EXPECT_EQ(via_0_ca1_r(0), 1);
  EXPECT_EQ(via_0_cb2_r(0), 1);
  via_0_ca1_w(0, 0);
  via_0_cb2_w(0, 0);
  EXPECT_EQ(chip().ifr, 0x80 | VIA_INT_CA1 | VIA_INT_CB2);
  // Reading port A acknowledges CA1 and CA2; CB2 as an independent
  // interrupt survives a port B read.
  via_0_w(12, 0x20);
  via_0_r(0);
  EXPECT_EQ(chip().ifr, 0x80 | VIA_INT_CA1 | VIA_INT_CB2);
  via_0_r(1);
  EXPECT_EQ(chip().ifr, 0x80 | VIA_INT_CB2);
}

TEST_F(Via, PortsHandshakesAndManualOutputs) {
  via_0_w(3, 0x0f);  // port A: low half outputs
  via_0_w(1, 0xa5);
  EXPECT_EQ(calls, (std::vector<std::string>{"A=0", "A=5", "IRQ=0"}));
  in_a = 0x3c;
  EXPECT_EQ(via_0_r(15), 0x35);
  // Latching: port A is taken at the active CA1 edge.
  via_0_w(11, 0x01);
  via_0_w(12, 0x09);  // CA1 rising, CA2 handshake output
  calls.clear();
  via_0_w(12, 0x0e);  // manual high
  EXPECT_EQ(calls, std::vector<std::string>{"CA2=1"});
  via_0_w(12, 0x09);
  calls.clear();
  in_a = 0x50;
  via_0_r(1);  // handshake: CA2 low
  EXPECT_EQ(calls, (std::vector<std::string>{"IRQ=0", "CA2=0"}));
  in_a = 0x60;
  via_set_input_ca1(0, 1);  // latches 0x60 and raises CA2
  EXPECT_EQ(calls.back(), "CA2=1");
  in_a = 0x70;
  EXPECT_EQ(via_0_r(1), 0x65);
  EXPECT_EQ(via_0_porta_r(0), 0x60);
  // CB2 manual output, and the handshake of a port B write.
  via_0_w(2, 0x01);
  calls.clear();
  via_0_w(12, 0xe0);
  via_0_w(12, 0x80);
  via_0_w(0, 0x01);
  EXPECT_EQ(calls, (std::vector<std::string>{"CB2=1", "B=1", "IRQ=0", "CB2=0"}));
  via_0_portb_w(0, 0xf0);
  EXPECT_EQ(via_0_portb_r(0), 0xf0);
}

TEST_F(Via, ShiftRegisterModes) {
  via_0_w(11, 0x18);  // mode 6
  via_0_w(10, 0x12);
  via_0_w(11, 0x1c);  // mode 7
  via_0_w(10, 0x34);
  via_0_w(11, 0x0c);  // mode 3
  EXPECT_EQ(calls, (std::vector<std::string>{"SI=18", "SO=52", "SR=3"}));
  EXPECT_EQ(chip().ifr, VIA_INT_SR);
}

}  // namespace
