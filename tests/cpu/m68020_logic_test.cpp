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

// The fixture's first part, one instruction a step: the cycles, then the
// PC and SR each leaves (0 where a step is not checked beyond its cycles).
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
};

// The fixture's handlers, and the stacks the test gives it.
constexpr uint32_t kLevel3 = 0x600, kPrivileged = 0x60a, kUsp = 0x5000, kMsp = 0x7000;

// The fixture's device: a word written to 0x300000 sets the interrupt line
// of that level (0 drops it).
void level_on_write(const M68020Machine::Access& w) {
  const int level = int(w.data >> 16) & 7;
  m68020_set_irq_line(level, level ? ASSERT_LINE : CLEAR_LINE);
}

TEST_P(M68020Logic, TheFixtureEndsWithKnownRegistersMemoryAndCycles) {
  const int model = GetParam(), col = column(model);
  const bool has_m = model == M68K_MODEL_68EC020 || model == M68K_MODEL_68020;
  const uint32_t frame = model == M68K_MODEL_68000 ? 6 : 8;
  auto by = [col](int c68000, int c68010, int c020) { return col == 0 ? c68000 : col == 1 ? c68010 : c020; };
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_logic", model));
  M68020Machine::io_write_hook = level_on_write;
  m68x_set_reg(M68X_REG_USP, kUsp);
  m68x_set_reg(M68X_REG_MSP, kMsp);
  for (const FixtureStep& s : kFixtureSteps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(m.step(), s.cycles[col]);
    if (s.pc != 0) {
      EXPECT_EQ(m.pc(), s.pc);
    }
    if (s.sr != 0) {
      EXPECT_EQ(m.sr(), s.sr);
    }
  }
  EXPECT_EQ(m.lng(0x1000), 0x80010102u);
  EXPECT_EQ(m.byte(0x1010), 0x81u);  // bit 15 of D1 is bit 7 in memory

  // ANDI #0xf8ff,SR with level 3 waiting: taken before the next word, the
  // stacked PC past the immediate and the SR that ANDI left.
  m.step();  // move.w #3,(0x300000).l: X kept, N Z V C cleared
  EXPECT_EQ(m.pc(), 0x438u);  // masked at level 7
  EXPECT_EQ(m.step(), by(20 + 44, 16 + 46, 12 + 30)) << "andi.w #0xf8ff,sr, then the interrupt";
  EXPECT_EQ(m.pc(), kLevel3);
  EXPECT_EQ(m.sr(), 0x2310u);
  EXPECT_EQ(m.a(7), M68020Program::kStack - frame);
  EXPECT_EQ(m.word(m.a(7)), 0x2010u);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x43cu);
  if (frame == 8) {
    EXPECT_EQ(m.word(m.a(7) + 6), 0x006cu);
  }
  m.step();  // the line dropped
  m.step();  // rte
  EXPECT_EQ(m.pc(), 0x43cu);
  EXPECT_EQ(m.sr(), 0x2010u);

  // ORI #0x1000,SR: M set and the MSP as A7 on the 020 models; the 68000's
  // and 68010's SR have no M and nothing changes.
  EXPECT_EQ(m.step(), by(20, 16, 12)) << "ori.w #0x1000,sr";
  EXPECT_EQ(m.sr(), has_m ? 0x3010u : 0x2010u);
  EXPECT_EQ(m.a(7), has_m ? kMsp : M68020Program::kStack);
  EXPECT_EQ(m68x_state.sp_slots[4], M68020Program::kStack);

  // EORI #0x2000,SR: user mode, A7 the USP, the supervisor pointer kept.
  EXPECT_EQ(m.step(), by(20, 16, 12)) << "eori.w #0x2000,sr";
  const uint32_t user_sr = has_m ? 0x1010 : 0x0010;
  EXPECT_EQ(m.sr(), user_sr);
  EXPECT_EQ(m.a(7), kUsp);
  EXPECT_EQ(m68x_state.sp_slots[has_m ? 6 : 4], has_m ? kMsp : M68020Program::kStack);

  // The three SR forms in user mode: vector 8 before the immediate is
  // fetched, the opcode + 2 stacked, the SR unchanged.
  const uint32_t ssp = has_m ? kMsp : M68020Program::kStack;
  for (uint32_t at : {0x444u, 0x448u, 0x44cu}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(m.pc(), at);
    EXPECT_EQ(m.step(), by(34, 38, 34));
    EXPECT_EQ(m.pc(), kPrivileged);
    EXPECT_EQ(m.a(7), ssp - frame);
    EXPECT_EQ(m.word(m.a(7)), user_sr);
    EXPECT_EQ(m.lng(m.a(7) + 2), at + 2);
    if (frame == 8) {
      EXPECT_EQ(m.word(m.a(7) + 6), 0x0020u);
    }
    m.step();  // addq.l #2,(2,a7)
    m.step();  // rte
    EXPECT_EQ(m.sr(), user_sr);
  }
  EXPECT_EQ(m.pc(), 0x450u);
  EXPECT_EQ(m.a(7), kUsp);
  EXPECT_EQ(m.d(0), 2u);
  EXPECT_EQ(m.d(1), 15u);
  EXPECT_EQ(m68x_state.sp_slots[has_m ? 6 : 4], ssp);
}

}  // namespace
