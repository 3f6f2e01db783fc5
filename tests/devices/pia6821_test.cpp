// The 6821 PIA: addressing, the data-direction registers, flags and their
// interrupts, the C2 strobes, shared IRQ lines and the reset.
#include "devices/pia6821.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every callback appends a line to one list, so that order shows.
std::vector<std::string> calls;
uint8_t port_a_input = 0, port_b_input = 0;

void note(const char* what, int value) { calls.push_back(std::string(what) + "=" + std::to_string(value)); }
uint8_t read_a(uint32_t) { return port_a_input; }
uint8_t read_b(uint32_t) { return port_b_input; }
void write_a(uint32_t, uint8_t d) { note("A", d); }
void write_b(uint32_t, uint8_t d) { note("B", d); }
void write_ca2(uint32_t, uint8_t d) { note("CA2", d); }
void write_cb2(uint32_t, uint8_t d) { note("CB2", d); }
void irq_main(int level) { note("IRQ", level); }
void irq_other(int level) { note("IRQ2", level); }

const Pia6821Interface full = {read_a, read_b, nullptr, nullptr, nullptr, nullptr,
                               write_a, write_b, write_ca2, write_cb2, irq_main, irq_other};
// Both sides on one line.
const Pia6821Interface shared = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, irq_main, irq_main};

class Pia : public ::testing::Test {
 protected:
  void SetUp() override {
    pia_unconfig();
    pia_config(0, 0, &full);
    pia_reset();
    calls.clear();
    port_a_input = port_b_input = 0;
  }
  const Pia6821State& chip(int n = 0) { return pia_chips[n]; }
};

TEST_F(Pia, AlternateAddressingSwapsPortBAndControlA) {
  pia_config(1, 1, &full);
  pia_1_w(2, 0x04);  // control register A
  pia_1_w(3, 0x04);  // control register B
  EXPECT_EQ(chip(1).control_a, 0x04);
  port_b_input = 0x5a;
  EXPECT_EQ(pia_1_r(1), 0x5a);  // port B at offset 1
  EXPECT_EQ(pia_1_r(2), 0x04);
  pia_1_w(1, 0xff);  // port B output register
  EXPECT_EQ(chip(1).output_b, 0xff);
  // The 16-bit halves: the low byte at any word offset, the high likewise.
  pia_0_lsb_w(1, 0x1234, 0xff00);
  EXPECT_EQ(chip().control_a, 0x34);
  pia_0_lsb_w(1, 0x0000, 0x00ff);  // the low byte is not written
  EXPECT_EQ(chip().control_a, 0x34);
  pia_0_msb_w(3, 0x2500, 0x00ff);
  EXPECT_EQ(chip().control_b, 0x25);
  EXPECT_EQ(pia_0_lsb_r(1, 0), 0x34);
  EXPECT_EQ(pia_0_msb_r(1, 0), 0x3400);
}

TEST_F(Pia, DirectionRegisterWritesAndReads) {
  pia_write(0, 0, 0x00);  // the DDR's own value: nothing
  EXPECT_TRUE(calls.empty());
  pia_write(0, 0, 0x0f);
  EXPECT_EQ(calls, std::vector<std::string>{"A=0"});
  pia_write(0, 0, 0x0f);
  pia_write(0, 0, 0x00);  // 0: stored, no handler
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(chip().direction_a, 0);
  pia_write(0, 1, 0x04);
  pia_write(0, 0, 0x99);  // output register with DDR 0: latched only
  EXPECT_EQ(calls.size(), 1u);
  pia_write(0, 1, 0x00);
  pia_write(0, 0, 0xf0);
  EXPECT_EQ(calls.back(), "A=144");  // 0x99 & 0xf0
  pia_write(0, 1, 0x04);
  port_a_input = 0x3c;
  EXPECT_EQ(pia_read(0, 0), 0x9c);  // outputs from the latch, inputs from the port
}

TEST_F(Pia, FlagsAreClearedOnlyByReadingTheOutputRegister) {
  pia_write(0, 1, 0x02);  // DDR selected, CA1 rising, no interrupt
  pia_set_input_ca1(0, 1);
  EXPECT_EQ(chip().flag_a1, 1);
  EXPECT_EQ(pia_read(0, 0), 0);  // the DDR read leaves the flag
  EXPECT_EQ(pia_read(0, 1), 0x82);
  pia_write(0, 1, 0x06);
  pia_read(0, 0);
  EXPECT_EQ(chip().flag_a1, 0);
  // A wrong-direction edge sets nothing; the level is stored.
  pia_set_input_ca1(0, 0);
  EXPECT_EQ(chip().flag_a1, 0);
  EXPECT_EQ(pia_0_ca1_r(0), 0);
}

TEST_F(Pia, EnablingAnInterruptWithItsFlagSetRaisesIrqAtOnce) {
  pia_set_input_cb1(0, 1);  // falling edge active: 0 -> 1 does nothing
  pia_set_input_cb1(0, 0);
  EXPECT_EQ(chip().flag_b1, 1);
  EXPECT_TRUE(calls.empty());
  pia_write(0, 3, 0x01);
  EXPECT_EQ(calls, std::vector<std::string>{"IRQ2=1"});
  pia_write(0, 3, 0x00);
  EXPECT_EQ(calls.back(), "IRQ2=0");
  // CB2 as an input: an active edge sets flag 2, which reads as bit 6.
  pia_write(0, 3, 0x18);  // CB2 rising, flag 2 enabled
  pia_set_input_cb2(0, 1);
  EXPECT_EQ(calls.back(), "IRQ2=1");
  EXPECT_EQ(pia_read(0, 3), 0xd8);
}

TEST_F(Pia, Flag2DrivesIrqButDoesNotReadWhileC2IsAnOutput) {
  pia_write(0, 1, 0x08);  // CA2 input, falling edges, flag 2 enabled
  pia_set_input_ca2(0, 1);
  pia_set_input_ca2(0, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"IRQ=1"});
  calls.clear();
  pia_write(0, 1, 0x38);  // CA2 output, manual, high
  EXPECT_EQ(calls, std::vector<std::string>{"CA2=1"});
  EXPECT_EQ(pia_read(0, 1), 0xb8 & ~0x80);  // bit 6 stays 0 (flag 1 clear)
  EXPECT_EQ(chip().irq_a_level, 1);
  // An edge on an output C2 sets no flag; the level follows.
  pia_read(0, 0);  // DDR read: flags stay
  pia_write(0, 1, 0x3c);
  pia_read(0, 0);
  EXPECT_EQ(chip().flag_a2, 0);
  pia_set_input_ca2(0, 1);
  pia_set_input_ca2(0, 0);
  EXPECT_EQ(chip().flag_a2, 0);
  EXPECT_EQ(chip().input_ca2, 0);
}

TEST_F(Pia, StrobeModesDriveC2AtOnceAndOnTransfers) {
  pia_write(0, 1, 0x38);  // manual high first
  calls.clear();
  pia_write(0, 1, 0x24);  // handshake: low at once
  EXPECT_EQ(calls, std::vector<std::string>{"CA2=0"});
  pia_read(0, 0);  // a port A read in handshake: already low, nothing
  EXPECT_EQ(calls.size(), 1u);
  pia_write(0, 1, 0x26);  // CA1 rising ends the handshake
  pia_set_input_ca1(0, 1);
  EXPECT_EQ(calls.back(), "CA2=1");
  calls.clear();
  pia_read(0, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"CA2=0"});
  calls.clear();
  pia_write(0, 1, 0x2c);  // pulse: high at once
  EXPECT_EQ(calls, std::vector<std::string>{"CA2=1"});
  calls.clear();
  pia_read(0, 0);  // a pulse: low then high
  EXPECT_EQ(calls, (std::vector<std::string>{"CA2=0", "CA2=1"}));

  // CB2 strobes on a port B write; in handshake a CB1 edge leaves it low.
  calls.clear();
  pia_write(0, 3, 0x2e);  // pulse: high at once
  pia_write(0, 2, 0x00);
  EXPECT_EQ(calls, (std::vector<std::string>{"CB2=1", "CB2=0", "CB2=1"}));
  calls.clear();
  pia_write(0, 3, 0x26);  // handshake: low at once
  pia_write(0, 2, 0x00);
  EXPECT_EQ(calls, std::vector<std::string>{"CB2=0"});
  pia_set_input_cb1(0, 1);
  EXPECT_EQ(chip().output_cb2, 0);
  EXPECT_EQ(chip().flag_b1, 1);
  calls.clear();
  port_b_input = 0x11;
  EXPECT_EQ(pia_read(0, 2), 0x11);  // a port B read never moves CB2
  EXPECT_EQ(calls, std::vector<std::string>{});
}

TEST_F(Pia, SharedIrqCallbackDropsOnlyWhenEverySharerHasDropped) {
  pia_config(1, 0, &shared);
  pia_config(0, 0, &shared);
  pia_write(0, 1, 0x01);
  pia_write(1, 3, 0x01);
  pia_set_input_ca1(0, 1);
  pia_set_input_ca1(0, 0);  // chip 0 side A
  pia_set_input_cb1(1, 1);
  pia_set_input_cb1(1, 0);  // chip 1 side B
  pia_write(1, 1, 0x01);
  pia_set_input_ca1(1, 1);
  pia_set_input_ca1(1, 0);  // chip 1 side A
  EXPECT_EQ(calls, (std::vector<std::string>{"IRQ=1", "IRQ=1", "IRQ=1"}));
  calls.clear();
  pia_write(0, 1, 0x00);
  pia_write(1, 3, 0x00);
  EXPECT_EQ(calls, (std::vector<std::string>{"IRQ=1", "IRQ=1"}));
  pia_write(1, 1, 0x00);
  EXPECT_EQ(calls.back(), "IRQ=0");
}

TEST_F(Pia, ResetCallsNothingAndKeepsTheAttachment) {
  pia_config(2, 1, &full);
  pia_write(0, 1, 0x39);  // CA2 high, interrupt on
  pia_set_input_ca1(0, 1);
  pia_set_input_ca1(0, 0);
  ASSERT_EQ(chip().irq_a_level, 1);
  calls.clear();
  pia_reset();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(chip().irq_a_level, 0);
  EXPECT_EQ(chip().control_a, 0);
  EXPECT_EQ(chip().output_ca2, 0);
  EXPECT_EQ(chip(2).interface, &full);
  EXPECT_EQ(chip(2).alternate_addressing, 1);
  pia_config(8, 0, &full);  // beyond the chips: ignored
  pia_unconfig();
  EXPECT_EQ(chip().interface, nullptr);
  pia_write(0, 1, 0x3c);  // no interface: nothing to call
  EXPECT_EQ(pia_read(0, 1), 0x3c);
}

TEST_F(Pia, InputWrappersStoreAndReadBack) {
  pia_3_porta_w(0, 0x12);
  pia_3_portb_w(0, 0x34);
  pia_3_cb2_w(0, 0x80);
  EXPECT_EQ(pia_3_porta_r(0), 0x12);
  EXPECT_EQ(pia_3_portb_r(0), 0x34);
  EXPECT_EQ(pia_3_cb2_r(0), 1);
  EXPECT_EQ(chip(3).input_a, 0x12);
}

}  // namespace
