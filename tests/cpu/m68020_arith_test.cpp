// Addition on the 68020-class core: the fixture program on each model and
// flag tables per size.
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

class M68020Arith : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Arith, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020Arith, TheFixtureEndsWithKnownRegistersMemoryAndCycles) {
  const int model = GetParam(), col = column(model);
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_arith", model));
  m.set_byte(0xffe, 0x35);
  m.set_byte(0xffc, 0x41);
  m.set_word(0x1104, 0x7ffe);
  auto step = [&](int c000, int c010, int c020) {
    const int c[3] = {c000, c010, c020};
    return m.step() == c[col];
  };
  m.step(), m.step();
  EXPECT_TRUE(step(6, 6, 2));  // add.l d1,d0
  EXPECT_EQ(m.d(0), 0u);
  EXPECT_EQ(m.sr() & 0x1f, 0x17u);  // X, Z, V, C
  for (int i = 0; i < 6; ++i) m.step();
  EXPECT_EQ(m.sr() & 0x1f, 0x04u);
  EXPECT_TRUE(step(8, 6, 2));  // addx.l d4,d2: 1, Z cleared
  EXPECT_EQ(m.sr() & 0x1f, 0x00u);
  EXPECT_TRUE(step(8, 6, 2));  // addx.l d5,d3: 0xffffffff, Z stays clear
  EXPECT_EQ(m.d(2), 1u);
  EXPECT_EQ(m.d(3), 0xffffffffu);
  EXPECT_EQ(m.sr() & 0x1f, 0x08u);
  m.step();
  EXPECT_TRUE(step(18, 18, 12));  // addx.b -(a7),-(a7)
  EXPECT_EQ(m.a(7), 0xffcu);
  EXPECT_EQ(m.byte(0xffc), 0x76u);
  m.step();
  const uint32_t sr = m.sr();
  EXPECT_TRUE(step(4, 4, 2));  // addq.w #1,a0: all 32 bits, no flag
  EXPECT_EQ(m.a(0), 0x10000u);
  EXPECT_EQ(m.sr(), sr);
  m.step();
  EXPECT_TRUE(step(14, 12, 4));  // adda.w #0x8000,a2
  EXPECT_EQ(m.a(2), 0x2000u - 0x8000u);
  m.step();
  EXPECT_TRUE(step(20, 20, 9));  // addi.w #0x102,(4,a3): the immediate first
  EXPECT_EQ(m.word(0x1104), 0x8100u);
  EXPECT_EQ(m.sr() & 0x1f, 0x0au);  // N, V
  EXPECT_EQ(m.pc(), 0x444u);  // past the immediate and the displacement
  m.step(), m.step();
  EXPECT_TRUE(step(6, 6, 4));  // abcd d7,d6: 45 + 55 = 100
  EXPECT_EQ(m.d(6) & 0xff, 0x00u);
  EXPECT_EQ(m.sr() & 0x11, 0x11u);
}

// One instruction on D1 (source) and D0 (destination) with X preset; the
// result and the CCR afterwards.
struct FlagCase {
  const char* name;
  uint16_t op;
  uint32_t s, d, x;
  uint32_t res, ccr;  // ccr: XNZVC
  uint32_t zin = 0;   // Z before (ADDX)
};
const FlagCase kFlagCases[] = {
    {"add_b_7f_01", 0xd001, 0x01, 0x12345a7f, 0, 0x12345a80, 0x0a},
    {"add_b_80_80", 0xd001, 0x80, 0x12345680, 0, 0x12345600, 0x17},
    {"add_w_ffff_0001", 0xd041, 0x0001, 0xabcdffff, 0, 0xabcd0000, 0x15},
    {"add_w_7fff_0001", 0xd041, 0x0001, 0x7fff, 0, 0x8000, 0x0a},
    {"add_l_8000_8000", 0xd081, 0x80000000, 0x80000000, 0, 0, 0x17},
    {"add_l_ffff_0001", 0xd081, 1, 0xffffffff, 0, 0, 0x15},
    {"add_l_7fff_0001", 0xd081, 1, 0x7fffffff, 0, 0x80000000, 0x0a},
    {"addx_b_zero_keeps_z", 0xd101, 0xff, 0x01, 0, 0x00, 0x15, 1},
    {"addx_b_zero_no_z", 0xd101, 0xff, 0x01, 0, 0x00, 0x11, 0},
    {"addx_w_with_x", 0xd141, 0x0001, 0x0001, 1, 0x0003, 0x00, 1},
    {"addx_l_carry", 0xd181, 0xffffffff, 0, 1, 0, 0x15, 1},
    {"abcd_99_99_x", 0xc101, 0x99, 0x99, 1, 0x99, 0x19, 0},
    {"abcd_0a_00", 0xc101, 0x00, 0x0a, 0, 0x10, 0x00, 0},
};

TEST(M68020ArithFlags, TablePerSize) {
  for (int model : kModels) {
    for (const FlagCase& c : kFlagCases) {
      SCOPED_TRACE(std::string(c.name) + " on " + model_name(model));
      M68020Machine m;
      M68020Program p;
      p.code(0x400, {c.op});
      ASSERT_TRUE(m.load(p.bytes, model));
      m68x_set_ccr((c.x ? 0x10 : 0) | (c.zin ? 0x04 : 0));
      m68x_state.regs[1] = c.s;
      m68x_state.regs[0] = c.d;
      m.step();
      EXPECT_EQ(m.d(0), c.res);
      EXPECT_EQ(m.sr() & 0x1f, c.ccr);
    }
  }
}

// The flag words as stored, read by the condition test.
TEST(M68020ArithFlags, ConditionsReadTheStoredWords) {
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0xd041});  // add.w d1,d0: 0x7fff + 1
  ASSERT_TRUE(m.load(p.bytes));
  m68x_state.regs[0] = 0x7fff;
  m68x_state.regs[1] = 1;
  m.step();
  EXPECT_TRUE(m68x_test_cond(9));    // VS
  EXPECT_TRUE(m68x_test_cond(11));   // MI
  EXPECT_TRUE(m68x_test_cond(12));   // GE: N == V
  EXPECT_FALSE(m68x_test_cond(5));   // CS
  EXPECT_TRUE(m68x_test_cond(6));    // NE
}

// Subtraction and negation: result and CCR per size, X and Z preset.
const FlagCase kSubCases[] = {
    {"sub_b_00_01", 0x9001, 0x01, 0x12345600, 0, 0x123456ff, 0x19},
    {"sub_w_8000_0001", 0x9041, 0x0001, 0x8000, 0, 0x7fff, 0x02},
    {"sub_l_equal", 0x9081, 0x12345678, 0x12345678, 0, 0, 0x04},
    {"sub_l_0_1", 0x9081, 1, 0, 0, 0xffffffff, 0x19},
    {"subx_b_x_zero", 0x9101, 0, 0, 1, 0xff, 0x19, 1},
    {"subx_w_zero_keeps_z", 0x9141, 0x0001, 0x0001, 0, 0, 0x04, 1},
    {"subx_w_zero_no_z", 0x9141, 0x0001, 0x0001, 0, 0, 0x00, 0},
    {"subx_l_borrow", 0x9181, 0xffffffff, 0, 1, 0, 0x15, 1},
    {"neg_b_80", 0x4400, 0, 0x80, 0, 0x80, 0x1b},
    {"neg_w_0", 0x4440, 0, 0, 1, 0, 0x04},
    {"neg_l_1", 0x4480, 0, 1, 0, 0xffffffff, 0x19},
    {"negx_b_0_keeps_z", 0x4000, 0, 0, 0, 0, 0x04, 1},
    {"negx_l_0_x", 0x4080, 0, 0, 1, 0xffffffff, 0x19, 1},
};

TEST(M68020ArithFlags, SubtractionTablePerSize) {
  for (int model : kModels) {
    for (const FlagCase& c : kSubCases) {
      SCOPED_TRACE(std::string(c.name) + " on " + model_name(model));
      M68020Machine m;
      M68020Program p;
      p.code(0x400, {c.op});
      ASSERT_TRUE(m.load(p.bytes, model));
      m68x_set_ccr((c.x ? 0x10 : 0) | (c.zin ? 0x04 : 0));
      m68x_state.regs[1] = c.s;
      m68x_state.regs[0] = c.d;
      m.step();
      EXPECT_EQ(m.d(0), c.res);
      EXPECT_EQ(m.sr() & 0x1f, c.ccr);
    }
  }
}

// The words as stored: SUB.B 0x00 - 0x01 leaves N 0xFFFFFFFF and not-Z 0xFF.
TEST(M68020ArithFlags, SubtractionStoresTheWholeDifference) {
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x9001});
  ASSERT_TRUE(m.load(p.bytes));
  m68x_state.regs[0] = 0x12345600;
  m68x_state.regs[1] = 1;
  m.step();
  EXPECT_EQ(m68x_state.flag_n, 0xffffffffu);
  EXPECT_EQ(m68x_state.flag_notz, 0xffu);
  EXPECT_TRUE(m68x_test_cond(5));   // CS
  EXPECT_TRUE(m68x_test_cond(13));  // LT
}

// A 64-bit SUBX chain started with Z set; SUBQ.W #1,A0 over all 32 bits.
TEST_P(M68020Arith, SubxChainAndSubqToAnAddressRegister) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x9584, 0x9785, 0x5348, 0x9f0f});  // subx.l d4,d2; subx.l d5,d3; subq.w #1,a0; subx.b -(a7),-(a7)
  ASSERT_TRUE(m.load(p.bytes, model));
  m68x_state.regs[2] = 0, m68x_state.regs[3] = 1;  // 0x1_00000000 - 1
  m68x_state.regs[4] = 1, m68x_state.regs[5] = 0;
  m68x_state.regs[8] = 0x10000;
  m68x_set_ccr(0x04);
  m.step();
  EXPECT_EQ(m.d(2), 0xffffffffu);
  m.step();
  EXPECT_EQ(m.d(3), 0u);
  EXPECT_EQ(m.sr() & 0x1f, 0x00u);  // the low half cleared Z; the zero top half leaves it clear
  const uint32_t sr = m.sr();
  const int c[3] = {8, 4, 2};
  EXPECT_EQ(m.step(), c[column(model)]);
  EXPECT_EQ(m.a(0), 0xffffu);
  EXPECT_EQ(m.sr(), sr);
  m68x_state.regs[15] = 0x1000;
  m.set_byte(0xffe, 0x01);
  m.set_byte(0xffc, 0x10);
  m.step();
  EXPECT_EQ(m.a(7), 0xffcu);
  EXPECT_EQ(m.byte(0xffc), 0x0fu);
}

}  // namespace
