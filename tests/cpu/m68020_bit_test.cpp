// Single-bit operations on the 68020-class core, on each model.
#include <gtest/gtest.h>

#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

class M68020Bit : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Bit, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020Bit, NumbersWrapAndOnlyZChanges) {
  const int model = GetParam(), col = column(model);
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x0800, 0x0021,          // btst #33,d0: bit 1
                 0x0810, 0x0009,          // btst #9,(a0): bit 1
                 0x03e8, 0x0010,          // bset d1,(16,a0): bit 7
                 0x0f3c, 0x0180,          // btst d7,#0x80: bit 7 of the low byte
                 0x0882, 0x001f,          // bclr #31,d2
                 0x0141, 0x0141});        // bchg d0,d1 twice
  p.word(0x1000, 0x0200);                 // byte 0x02 at 0x1000
  ASSERT_TRUE(m.load(p.bytes, model));
  m68x_state.regs[0] = 0x2;
  m68x_state.regs[8] = 0x1000;
  m68x_state.regs[1] = 15;
  m68x_state.regs[7] = 7;
  m68x_state.regs[2] = 0x80000001;
  m68x_set_ccr(0x1b);  // X, N, V, C kept throughout
  auto step = [&](int a, int b, int c) {
    const int cy[3] = {a, b, c};
    return m.step() == cy[col];
  };
  EXPECT_TRUE(step(10, 10, 4));
  EXPECT_EQ(m.sr() & 0x1f, 0x1bu);  // bit 1 of D0 is set: Z clear
  EXPECT_TRUE(step(12, 12, 8));
  EXPECT_EQ(m.sr() & 0x1f, 0x1bu);
  EXPECT_TRUE(step(16, 16, 9));
  EXPECT_EQ(m.byte(0x1010), 0x80u);
  EXPECT_EQ(m.sr() & 0x1f, 0x1fu);  // the bit was 0: Z set
  EXPECT_TRUE(step(8, 8, 6));
  EXPECT_EQ(m.sr() & 0x04, 0u);
  EXPECT_EQ(m.pc(), 0x410u);
  EXPECT_TRUE(step(14, 14, 4));
  EXPECT_EQ(m.d(2), 1u);
  EXPECT_EQ(m.sr() & 0x1f, 0x1bu);
  m68x_state.regs[0] = 35;  // bit 3 of D1 (15): set
  EXPECT_TRUE(step(8, 8, 4));
  EXPECT_EQ(m.d(1), 7u);
  EXPECT_EQ(m.sr() & 0x04, 0u);
  m.step();
  EXPECT_EQ(m.d(1), 15u);
  EXPECT_EQ(m.sr() & 0x04, 0x04u);
}

// A byte through A7 steps by 2; BCLR's dynamic memory forms cost 2 more on
// the 68010.
TEST_P(M68020Bit, StepsAndCycles) {
  const int model = GetParam(), col = column(model);
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x08df, 0x0000, 0x08d9, 0x0000, 0x0391});  // bset #0,(a7)+; bset #0,(a1)+; bclr d1,(a1)
  ASSERT_TRUE(m.load(p.bytes, model));
  m68x_state.regs[15] = 0x1000;
  m68x_state.regs[9] = 0x1100;
  m68x_state.regs[1] = 0;
  m.step();
  EXPECT_EQ(m.a(7), 0x1002u);
  EXPECT_EQ(m.byte(0x1000), 0x01u);
  m.step();
  EXPECT_EQ(m.a(1), 0x1101u);
  const int c[3] = {12, 14, 8};
  EXPECT_EQ(m.step(), c[col]);
}

}  // namespace
