// The Z80 PIO: the control-word decoding, the interrupt condition of each
// mode, the handshakes of both sides and the daisy-chain entry points.
#include "devices/z80pio.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.h"

using namespace zolt_test;

namespace {

std::vector<int> reports;
std::vector<std::pair<char, int>> ready_calls;
void report(int state) { reports.push_back(state); }
void ready_a(int level) { ready_calls.emplace_back('A', level); }
void ready_b(int level) { ready_calls.emplace_back('B', level); }

class Pio : public ::testing::Test {
 protected:
  void SetUp() override {
    Z80PioInterface intf{};
    intf.num = 1;
    intf.interrupt_callback[0] = report;
    intf.ready_a[0] = ready_a;
    intf.ready_b[0] = ready_b;
    z80pio_init(&intf);
    EXPECT_EQ(reports, std::vector<int>{0});
    EXPECT_EQ(ready_calls, (std::vector<std::pair<char, int>>{{'A', 0}, {'B', 0}}));
    reports.clear();
    ready_calls.clear();
  }
  void TearDown() override {
    reports.clear();
    ready_calls.clear();
  }
  const Z80PioState& pio() { return z80pio_chip; }
  // Control registers: offset 1 (A) and 3 (B); data 0 and 2.
  static void control(int port, int data) { z80pio_0_w(port ? 3 : 1, static_cast<uint8_t>(data)); }
};

TEST_F(Pio, ResetValues) {
  for (int port : {0, 1}) {
    EXPECT_EQ(pio().mode[port], 1);
    EXPECT_EQ(pio().mask[port], 0xff);
    EXPECT_EQ(pio().direction[port], 1);
    EXPECT_EQ(pio().interrupt_control[port], 0);
  }
}

TEST_F(Pio, ControlWordsDecodeInOrderAndLog) {
  LogCapture log;
  control(0, 0xcf);  // mode 3: stored as 0x13
  EXPECT_EQ(pio().mode[0], 0x13);
  control(0, 0x0f);  // taken as the direction word, whatever it looks like
  EXPECT_EQ(pio().direction[0], 0x0f);
  EXPECT_EQ(pio().mode[0], 3);
  control(1, 0x97);  // interrupt control, a mask word follows
  EXPECT_EQ(pio().mask[1], 0x00);
  control(1, 0x4f);  // looks like a mode word: the mask
  EXPECT_EQ(pio().mask[1], 0x4f);
  EXPECT_EQ(pio().mode[1], 1);
  control(1, 0x03);  // interrupt enable word, bit 7 clear
  control(1, 0x83);
  control(1, 0x40);  // vector
  control(1, 0x45);  // illegal
  EXPECT_EQ(pio().vector[1], 0x40);
  EXPECT_EQ(pio().interrupt_control[1], 0x80);
  log.stop();
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "PIO-A Mode 13\n", "PIO-B Controll 97\n", "PIO-B interrupt mask 4f\n",
                           "PIO-B enable 00\n", "PIO-B enable 80\n", "PIO-B vector 40\n",
                           "PIO-B illegal command 45\n"}));
}

// Mode 3, active low (bit 5 clear), all monitored bits must match (bit 6
// set): the request holds exactly when every monitored input bit is 0.
TEST_F(Pio, BitControlActiveLowAndCompareHoldsWhenEveryMonitoredBitIsZero) {
  control(0, 0xcf);
  control(0, 0xff);  // every bit an input
  control(0, 0xd7);  // enable, and, low, mask follows
  control(0, 0xf0);  // monitor bits 0-3
  const std::pair<int, int> cases[] = {{0xff, 0}, {0xf0, 1}, {0x01, 0}, {0x08, 0}, {0xa0, 1}, {0x00, 1}};
  for (auto [input, requested] : cases) {
    z80pio_0_porta_w(0, static_cast<uint8_t>(input));
    EXPECT_EQ(pio().interrupt_state[0] & 1, requested) << std::hex << input;
  }
  // Active high, compared with 0 (bit 5 set, bit 6 clear): the request
  // holds while no monitored input bit is 1.
  control(0, 0xb7);
  control(0, 0xf0);
  for (auto [input, requested] : {std::pair{0x01, 0}, {0xf0, 1}, {0x00, 1}, {0x0c, 0}}) {
    z80pio_0_porta_w(0, static_cast<uint8_t>(input));
    EXPECT_EQ(pio().interrupt_state[0] & 1, requested) << std::hex << input;
  }
  // Z80 and peripheral reads mix the input bits and the output latch.
  control(0, 0xcf);
  control(0, 0x0f);
  z80pio_0_w(0, 0xa5);
  z80pio_0_porta_w(0, 0x3c);
  EXPECT_EQ(z80pio_0_r(0), 0xac);
  EXPECT_EQ(z80pio_0_porta_r(0), 0xac);
}

TEST_F(Pio, BidirectionalPortAWorksPortBsReadyLine) {
  control(1, 0x87);  // port B interrupt on (mode 1, input)
  EXPECT_EQ(reports.back(), 1);  // ready 0 in mode 1: the condition holds
  z80pio_read_data(0, 1);        // the Z80 reads B: ready 1, request withdrawn
  EXPECT_EQ(pio().ready[1], 1);
  EXPECT_EQ(reports.back(), 0);
  control(0, 0x8f);  // port A bidirectional
  ready_calls.clear();
  z80pio_0_porta_w(0, 0x5a);
  EXPECT_EQ(ready_calls, (std::vector<std::pair<char, int>>{{'B', 0}}));
  EXPECT_EQ(pio().ready[0], 0);
  EXPECT_EQ(pio().interrupt_state[1], 1);
  LogCapture log;
  EXPECT_EQ(z80pio_0_r(0), 0x5a);  // a Z80 read of A sets B's ready line
  EXPECT_EQ(ready_calls.back(), std::make_pair('B', 1));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(z80pio_0_r(2), 0);  // port B stays in mode 1
}

TEST_F(Pio, OutputHandshakeAndStrobe) {
  control(0, 0x0f);  // port A output
  z80pio_0_w(0, 0x77);
  EXPECT_EQ(ready_calls.back(), std::make_pair('A', 1));
  control(0, 0x87);  // interrupt on; ready is 1: nothing yet
  EXPECT_TRUE(reports.empty());
  LogCapture log;
  z80pio_strobe_a_w(0, 1);
  z80pio_strobe_a_w(0, 1);  // the same level: no second edge
  log.stop();
  EXPECT_EQ(log.lines, std::vector<std::string>{"PIO-A positive strobe\n"});
  EXPECT_EQ(ready_calls.back(), std::make_pair('A', 0));
  EXPECT_EQ(pio().interrupt_state[0], 1);
  EXPECT_EQ(reports, (std::vector<int>{1, 1}));  // reported edge or not, requested once
  z80pio_strobe_a_w(0, 0);
  EXPECT_EQ(z80pio_0_porta_r(0), 0x77);  // the peripheral reads: ready 0
  EXPECT_EQ(pio().strobe[0], 0);
}

TEST_F(Pio, StrobeOutsideModeZeroDoesNothing) {
  for (int mode_word : {0x4f, 0x8f}) {  // input, bidirectional
    control(1, mode_word);
    control(1, 0x87);
    reports.clear();
    ready_calls.clear();
    LogCapture log;
    z80pio_strobe_b_w(0, 1);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(ready_calls.empty());
    EXPECT_EQ(pio().strobe[1], 0);
  }
}

TEST_F(Pio, EntryAndRetiWithPortAInService) {
  control(0, 0x10);  // port A vector
  control(1, 0x20);  // port B vector
  control(0, 0x0f);
  control(1, 0x0f);
  control(0, 0x87);  // ready 0 on both outputs: requests at once
  control(1, 0x87);
  EXPECT_EQ(reports.back(), 1);
  LogCapture log;
  EXPECT_EQ(z80pio_interrupt_entry(0), 0x10);
  EXPECT_EQ(pio().interrupt_state[0], 3);
  EXPECT_EQ(reports.back(), 2);  // A in service stands as 2
  EXPECT_EQ(z80pio_interrupt_entry(0), 0x10);  // again, without a message
  EXPECT_TRUE(log.lines.empty());
  z80pio_0_w(0, 0x00);  // the data transfer withdraws A's request
  EXPECT_EQ(pio().interrupt_state[0], 2);
  z80pio_reti(0);
  EXPECT_EQ(pio().interrupt_state[0], 0);
  EXPECT_EQ(reports.back(), 1);  // B still requests
  EXPECT_EQ(z80pio_interrupt_entry(0), 0x20);
  EXPECT_EQ(reports.back(), 2);
  z80pio_reti(0);
  EXPECT_EQ(pio().interrupt_state[1], 1);
  EXPECT_EQ(z80pio_interrupt_entry(0), 0x20);
  z80pio_0_w(2, 0);
  z80pio_reti(0);
  EXPECT_EQ(reports.back(), 0);
  EXPECT_EQ(z80pio_interrupt_entry(0), 0x10);
  log.stop();
  EXPECT_EQ(log.lines, std::vector<std::string>{"PIO entry INT : non IRQ\n"});
}

TEST_F(Pio, TransfersInTheWrongModeAreLogged) {
  LogCapture log;
  z80pio_0_porta_r(0);          // input mode
  control(1, 0x0f);
  z80pio_0_portb_w(0, 1);       // output mode
  control(1, 0xcf);
  z80pio_0_w(2, 1);             // waiting for the direction word
  EXPECT_EQ(z80pio_0_r(2), 0);
  EXPECT_EQ(z80pio_0_r(3), 0);  // control read
  log.stop();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"PIO-A INPUT mode and data read\n", "PIO-B Mode 0\n",
                                                 "PIO-B OUTPUT mode and data write\n", "PIO-B Mode 13\n",
                                                 "PIO-B data write,bad mode\n", "PIO-B data read,bad mode\n",
                                                 "PIO-B controll read\n"}));
}

}  // namespace
