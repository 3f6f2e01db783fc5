// Logic on the 68020-class core: AND, OR, EOR, NOT and their immediates,
// and the immediate forms to the CCR and to the SR, on each model.
#include <gtest/gtest.h>

#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "cpuintrf.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

class M68020Logic : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Logic, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// D1 (source) into D0, X and C set before: X kept, V and C cleared.
struct LogicCase {
  const char* name;
  uint16_t op;
  uint32_t s, d, res, ccr;
};
const LogicCase kCases[] = {
    {"and_b", 0xc001, 0x0f, 0x123456f0, 0x12345600, 0x14},
    {"and_w_n", 0xc041, 0xff00, 0x00008001, 0x00008000, 0x18},
    {"and_l", 0xc081, 0x80000001, 0xffffffff, 0x80000001, 0x18},
    {"or_b", 0x8001, 0x80, 0x12345601, 0x12345681, 0x18},
    {"or_l_zero", 0x8081, 0, 0, 0, 0x14},
    {"eor_w", 0xb340, 0xffff, 0xabcdffff, 0xabcd0000, 0x14},  // eor.w d1,d0
    {"eor_l", 0xb380, 0x80000000, 0, 0x80000000, 0x18},
    {"not_b", 0x4600, 0, 0x123456ff, 0x12345600, 0x14},
    {"not_l", 0x4680, 0, 0x7fffffff, 0x80000000, 0x18},
};

TEST_P(M68020Logic, FlagsPerSize) {
  for (const LogicCase& c : kCases) {
    SCOPED_TRACE(c.name);
    M68020Machine m;
    M68020Program p;
    p.code(0x400, {c.op});
    ASSERT_TRUE(m.load(p.bytes, GetParam()));
    m68x_set_ccr(0x13);
    m68x_state.regs[1] = c.s;
    m68x_state.regs[0] = c.d;
    m.step();
    EXPECT_EQ(m.d(0), c.res);
    EXPECT_EQ(m.sr() & 0x1f, c.ccr);
  }
}

// The fixture, one instruction a step: the cycles, then the PC, SR and
// memory each leaves (0 where a step is not checked beyond its cycles).
struct FixtureStep {
  const char* what;
  int cycles[3];
  uint32_t pc, sr;
};
const FixtureStep kFixtureSteps[] = {
    {"ori.l #0x10100,(0x1000).l", {36, 36, 8}, 0x40a, 0x2708},
    {"moveq #2,d0", {4, 4, 2}, 0, 0},
    {"moveq #15,d1", {4, 4, 2}, 0, 0},
    {"moveq #7,d7", {4, 4, 2}, 0, 0},
    {"moveq #0x1b,d2", {4, 4, 2}, 0, 0},
    {"lea (0x1000).w,a0", {8, 8, 6}, 0, 0},
    {"move.w d2,ccr", {12, 12, 4}, 0x418, 0x271b},
    {"eori.b #4,ccr", {20, 16, 12}, 0x41c, 0x271f},
    {"eori.b #4,ccr", {20, 16, 12}, 0x420, 0x271b},
    {"btst #9,(a0)", {12, 12, 8}, 0x424, 0x271f},
    {"btst #33,d0", {10, 10, 4}, 0x428, 0x271b},
    {"bset d1,(16,a0)", {16, 16, 9}, 0x42c, 0x271f},
    {"btst d7,#0x80", {8, 8, 6}, 0x430, 0x271b},
    {"eori.w #0x2000,sr", {20, 16, 12}, 0x434, 0x071b},
};

TEST_P(M68020Logic, TheFixtureEndsWithKnownRegistersMemoryAndCycles) {
  const int model = GetParam();
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_logic", model));
  m68x_set_reg(M68X_REG_USP, 0x5000);
  for (const FixtureStep& s : kFixtureSteps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(m.step(), s.cycles[column(model)]);
    if (s.pc != 0) {
      EXPECT_EQ(m.pc(), s.pc);
    }
    if (s.sr != 0) {
      EXPECT_EQ(m.sr(), s.sr);
    }
  }
  EXPECT_EQ(m.lng(0x1000), 0x80010102u);
  EXPECT_EQ(m.byte(0x1010), 0x81u);  // bit 15 of D1 is bit 7 in memory
  EXPECT_EQ(m.d(0), 2u);
  EXPECT_EQ(m.d(1), 15u);
  EXPECT_EQ(m.a(7), 0x5000u);  // user mode: A7 is the USP
  EXPECT_EQ(m68x_state.sp_slots[4], M68020Program::kStack);
}

// ORI.L #imm,(xxx).L: the immediate's two words first, then the address.
TEST_P(M68020Logic, TheImmediateComesBeforeTheAddress) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x00b9, 0x0001, 0x0100, 0x0000, 0x1000});  // ori.l #0x10100,(0x1000).l
  p.lng(0x1000, 0x80000002);
  ASSERT_TRUE(m.load(p.bytes, model));
  const int c[3] = {36, 36, 8};
  EXPECT_EQ(m.step(), c[column(model)]);
  EXPECT_EQ(m.pc(), 0x40au);
  EXPECT_EQ(m.lng(0x1000), 0x80010102u);
  EXPECT_EQ(m.sr() & 0x0f, 0x08u);
}

TEST_P(M68020Logic, EoriToCcrTogglesZAlone) {
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x0a3c, 0x0004, 0x0a3c, 0x0004});
  ASSERT_TRUE(m.load(p.bytes, GetParam()));
  m68x_set_ccr(0x1b);
  const int c[3] = {20, 16, 12};
  EXPECT_EQ(m.step(), c[column(GetParam())]);
  EXPECT_EQ(m.sr(), 0x271fu);
  m.step();
  EXPECT_EQ(m.sr(), 0x271bu);
}

// EORI #0x2000,SR leaves supervisor mode: A7 becomes the USP.
TEST_P(M68020Logic, EoriToSrSwitchesToTheUserStack) {
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x0a7c, 0x2000});
  ASSERT_TRUE(m.load(p.bytes, GetParam()));
  m68x_set_reg(M68X_REG_USP, 0x5000);
  m.step();
  EXPECT_EQ(m.sr() & 0x2000, 0u);
  EXPECT_EQ(m.a(7), 0x5000u);
  EXPECT_EQ(m68x_state.sp_slots[4], M68020Program::kStack);
}

// ANDI #0xf8ff,SR with level 3 pending takes it at once: the stacked PC is
// the word after the immediate.
TEST_P(M68020Logic, AndiToSrTakesAPendingInterrupt) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x027c, 0xf8ff});
  ASSERT_TRUE(m.load(p.bytes, model));
  m68x_set_ccr(0);
  m68020_set_irq_line(3, ASSERT_LINE);  // masked at level 7
  EXPECT_EQ(m.pc(), 0x400u);
  m.step();
  EXPECT_EQ(m.pc(), M68020Program::handler(27));
  const uint32_t sp = m.a(7);
  EXPECT_EQ(m.lng(sp + 2), 0x404u);
  EXPECT_EQ(m.word(sp), 0x2000u);  // the SR that ANDI left
  EXPECT_EQ(m.sr() & 0x0700, 0x0300u);
}

// ORI #0x1000,SR sets M on the 020 models (A7 becomes the MSP); the 68000's
// SR has no M bit and nothing changes.
TEST_P(M68020Logic, OriToSrMovesToTheMasterStack) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x007c, 0x1000});
  ASSERT_TRUE(m.load(p.bytes, model));
  m68x_set_reg(M68X_REG_MSP, 0x7000);
  const uint32_t sr = m.sr();
  m.step();
  if (model == M68K_MODEL_68020 || model == M68K_MODEL_68EC020) {
    EXPECT_EQ(m.sr(), sr | 0x1000);
    EXPECT_EQ(m.a(7), 0x7000u);
  } else {
    EXPECT_EQ(m.sr(), sr);
    EXPECT_EQ(m.a(7), M68020Program::kStack);
  }
}

// In user mode the three SR forms take the privilege violation before the
// immediate, stacking the opcode address + 2.
TEST_P(M68020Logic, SrFormsInUserModeArePrivileged) {
  const int model = GetParam();
  for (uint16_t op : {0x027c, 0x007c, 0x0a7c}) {
    SCOPED_TRACE(op);
    M68020Machine m;
    M68020Program p;
    p.code(0x400, {op, 0xffff});
    ASSERT_TRUE(m.load(p.bytes, model));
    m68x_set_reg(M68X_REG_SR, 0x0000);
    const int cost[3] = {34, 38, 34};
    EXPECT_EQ(m.step(), cost[column(model)]);
    EXPECT_EQ(m.pc(), M68020Program::handler(8));
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x402u);
    EXPECT_EQ(m.word(m.a(7)), 0x0000u);
  }
}

}  // namespace
