// The 8255 PPI in mode 0: port directions, the handlers, port C's halves
// and bits, mode words and the checks with their messages.
#include "devices/ppi8255.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"

using namespace zolt_test;

namespace {

std::vector<std::string> writes;
uint8_t input = 0;
void write_a(uint32_t, uint8_t d) { writes.push_back("A=" + std::to_string(d)); }
void write_b(uint32_t, uint8_t d) { writes.push_back("B=" + std::to_string(d)); }
void write_c(uint32_t, uint8_t d) { writes.push_back("C=" + std::to_string(d)); }
uint8_t read_port(uint32_t) { return input; }

// With no CPU running, the program counter reads as 0 and its read logs.
const std::string no_cpu = "activecpu_get_reg() called with no active cpu!\n";

std::vector<std::string> without_pc_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l != no_cpu) out.push_back(l);
  return out;
}

class Ppi : public ::testing::Test {
 protected:
  Ppi8255Interface intf{};
  void SetUp() override {
    intf.num = 2;
    intf.write_port_a[0] = write_a;
    intf.write_port_b[0] = write_b;
    intf.write_port_c[0] = write_c;
    intf.read_port_c[0] = read_port;
    LogCapture quiet;
    ppi8255_init(&intf);
    writes.clear();
    input = 0;
  }
};

TEST_F(Ppi, FreshReadWithoutAHandlerLogsAndReadsFF) {
  EXPECT_TRUE(writes.empty());  // the start calls no handler
  LogCapture log;
  EXPECT_EQ(ppi8255_0_r(0), 0xff);
  EXPECT_EQ(ppi8255_1_r(1), 0xff);
  EXPECT_EQ(ppi8255_0_r(3), 0xff);  // the control register
  log.stop();
  EXPECT_EQ(without_pc_lines(log.lines),
            (std::vector<std::string>{"8255 chip 0: Port A is being read but has no handler.  PC: 0000\n",
                                      "8255 chip 1: Port B is being read but has no handler.  PC: 0000\n"}));
}

TEST_F(Ppi, WritesReachTheHandlerWithInputBitsAsOnes) {
  ppi8255_0_w(0, 0x55);  // port A is an input
  EXPECT_EQ(ppi8255_chips[0].latch[0], 0x55);
  EXPECT_EQ(writes, std::vector<std::string>{"A=255"});
  ppi8255_0_w(3, 0x80);  // every port an output: each handler gets 0
  EXPECT_EQ(writes, (std::vector<std::string>{"A=255", "A=0", "B=0", "C=0"}));
  ppi8255_0_w(1, 0x5a);
  EXPECT_EQ(writes.back(), "B=90");
  EXPECT_EQ(ppi8255_0_r(1), 0x5a);  // an output reads its latch
}

TEST_F(Ppi, HalfInputPortCMixesTheHandlerAndTheLatch) {
  ppi8255_0_w(3, 0x88);  // port C upper half input, the rest outputs
  ppi8255_0_w(2, 0x3c);
  EXPECT_EQ(writes.back(), "C=252");  // 0xf0 | 0x0c
  input = 0xa5;
  EXPECT_EQ(ppi8255_0_r(2), 0xac);
}

TEST_F(Ppi, BitSetAndResetOfPortC) {
  ppi8255_0_w(3, 0x80);
  writes.clear();
  ppi8255_0_w(3, 0x0f);
  EXPECT_EQ(ppi8255_chips[0].latch[2], 0x80);
  ppi8255_0_w(3, 0x03);
  ppi8255_0_w(3, 0x0e);
  EXPECT_EQ(ppi8255_chips[0].latch[2], 0x02);
  EXPECT_EQ(writes, (std::vector<std::string>{"C=128", "C=130", "C=2"}));
}

TEST_F(Ppi, UnsupportedModesAreRefused) {
  ppi8255_0_w(3, 0x80);
  ppi8255_0_w(1, 0x11);
  writes.clear();
  LogCapture log;
  ppi8255_0_w(3, 0xa0);  // group A mode 1
  ppi8255_0_w(3, 0xff);  // mode 2 and 1: the mode bits only
  log.stop();
  EXPECT_EQ(without_pc_lines(log.lines),
            (std::vector<std::string>{"8255 chip 0: Setting an unsupported mode 20.  PC: 0000\n",
                                      "8255 chip 0: Setting an unsupported mode 64.  PC: 0000\n"}));
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(ppi8255_chips[0].input_mask[0], 0);
  EXPECT_EQ(ppi8255_chips[0].latch[1], 0x11);
}

TEST_F(Ppi, ChipAndRegisterChecks) {
  LogCapture log;
  EXPECT_EQ(ppi8255_r(2, 0), 0xff);  // the configured count: unmapped
  ppi8255_w(2, 0, 1);
  EXPECT_EQ(ppi8255_r(0, 4), 0xff);
  ppi8255_w(0, 4, 1);
  ppi8255_w(1, 2, 7);  // no handler
  log.stop();
  EXPECT_EQ(without_pc_lines(log.lines),
            (std::vector<std::string>{"Attempting to access an unmapped 8255 chip.  PC: 0000\n",
                                      "Attempting to access an unmapped 8255 chip.  PC: 0000\n",
                                      "Attempting to access an invalid 8255 register.  PC: 0000\n",
                                      "Attempting to access an invalid 8255 register.  PC: 0000\n",
                                      "8255 chip 1: Port C is being written to but has no handler.  PC: 00000000 - FF\n"}));
  EXPECT_TRUE(writes.empty());
}

TEST_F(Ppi, HandlersCanBeReplaced) {
  ppi8255_set_port_a_read(1, read_port);
  ppi8255_set_port_b_write(1, write_b);
  input = 0x42;
  EXPECT_EQ(ppi8255_1_r(0), 0x42);
  ppi8255_1_w(3, 0x80);
  EXPECT_EQ(writes, std::vector<std::string>{"B=0"});
}

// The records hold four chips; a larger count is cut to them.
TEST_F(Ppi, MoreThanFourChipsAreCutToFour) {
  intf.num = 6;
  LogCapture log;
  ppi8255_init(&intf);
  log.stop();
  EXPECT_EQ(log.lines, std::vector<std::string>{"8255: 6 chips asked for, 4 emulated\n"});
  EXPECT_EQ(ppi8255_chip_count(), 4);
  LogCapture again;
  EXPECT_EQ(ppi8255_r(4, 0), 0xff);
  EXPECT_EQ(without_pc_lines(again.lines),
            std::vector<std::string>{"Attempting to access an unmapped 8255 chip.  PC: 0000\n"});
}

}  // namespace
