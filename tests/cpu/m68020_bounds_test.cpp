// Bounds on the 68020-class core: CHK on each model, CHK2 and CMP2 on the
// 68020, with the log line of every CHK.L.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/log_capture.h"
#include "support/m68020_machine.h"

using zolt_test::LogCapture;
using zolt_test::M68020Machine;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

// Any column but 0 and 1 takes c2. The 68020 shares column 2 with another model, so tests of
// instructions that the 68020 alone runs compare the model, not the column.
int cyc(int col, int c0, int c1, int c2) { return col == 0 ? c0 : col == 1 ? c1 : c2; }

// Handler addresses that must match the fixture's vectors: where a refused instruction lands, and
// where a CHK or CHK2 trap lands.
constexpr uint32_t kRefused = 0x1800, kChkTrap = 0x1802;
constexpr uint32_t X = 0x10, N = 8, Z = 4, V = 2, C = 1;
uint32_t ccr(const M68020Machine& m) { return m.sr() & 0x1f; }

class M68020Bounds : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_TRUE(m.load_fixture("m68020_bounds", GetParam())); }
  // Runs the instruction at pc with a fresh stack and the flags given.
  int run_at(uint32_t pc, uint32_t flags) {
    // Supervisor state with interrupt mask 7. A7 is written after the SR and on every run, since a
    // trap in an earlier case leaves it lowered and the frame addresses below count down from
    // 0x10000.
    m68x_set_sr(0x2700 | flags);
    m68x_state.regs[15] = 0x10000;
    m68x::jump(pc);
    return m.step();
  }
  M68020Machine m;
};
INSTANTIATE_TEST_SUITE_P(All, M68020Bounds, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020Bounds, ChkWordTrapsOnANegativeOrTooLargeLowWord) {
  const int col = column(GetParam());
  struct Case {
    uint32_t d0;
    bool trap, negative;
  };
  // The bound is 100 and only the low word counts, as a signed value: 0x0001ffff is -1 and traps,
  // while 0xffff0005 is 5 and passes.
  const Case cases[] = {{100, false, false},       {101, true, false},         {0x0001ffff, true, true},
                        {0xffff0005, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    m68x_state.regs[0] = c.d0;
    // N starts clear and the other four flags set, so a stray write that changes any of them
    // shows.
    const int cycles = run_at(0x400, X | Z | V | C);
    const std::string what = std::to_string(c.d0);
    if (!c.trap) {
      EXPECT_EQ(cycles, cyc(col, 14, 12, 10)) << what;
      EXPECT_EQ(m.pc(), 0x404u) << what;
      EXPECT_EQ(ccr(m), X | Z | V | C) << what;  // no flag written
      continue;
    }
    // The instruction's own cycles plus those of the exception, for example 14 + 40 = 54 in column
    // 0.
    EXPECT_EQ(cycles, cyc(col, 14 + 40, 12 + 44, 10 + 40)) << what;
    EXPECT_EQ(m.pc(), kChkTrap) << what;
    EXPECT_EQ(ccr(m), X | Z | V | C | (c.negative ? N : 0)) << what;  // only N written
    const uint32_t sp = m.a(7);
    // The frame grows by column: SR and PC take 6 bytes, a format and vector word makes 8, and the
    // instruction's address makes 12.
    EXPECT_EQ(sp, 0x10000u - cyc(col, 6, 8, 12)) << what;
    EXPECT_EQ(m.lng(sp + 2), 0x404u) << what;
    if (col == 1) {
      // Vector 6 times 4 gives the offset 0x18; the top digit is the frame format, 0 here and 2 in
      // column 2.
      EXPECT_EQ(m.word(sp + 6), 0x0018u);
    } else if (col == 2) {
      EXPECT_EQ(m.word(sp + 6), 0x2018u);
      EXPECT_EQ(m.lng(sp + 8), 0x400u);
    }
  }
}

TEST_P(M68020Bounds, ChkWordPredecrementStepsA7ByTwoBeforeTheRead) {
  m68x_state.regs[1] = 5;
  // The bound lies at 0x10000 - 2, so D1 = 5 passes only if A7 steps down by 2 before the read.
  m.set_word(0xfffe, 10);
  run_at(0x1300, 0);
  EXPECT_EQ(m.a(7), 0xfffeu);
  EXPECT_EQ(m.pc(), 0x1302u);
}

TEST_P(M68020Bounds, ChkLongLogsItsLineOnEveryModelBeforeTheModelTest) {
  const int model = GetParam(), col = column(model);
  // Must exist before the run to catch the line.
  LogCapture log;
  m68x_state.regs[0] = 0x1234;
  m68x_state.regs[1] = 0x5678;
  const int cycles = run_at(0x1100, N);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "00001102: Chk 32d\n");
  if (model != M68K_MODEL_68020) {
    EXPECT_EQ(cycles, cyc(col, 34, 38, 20));
    EXPECT_EQ(m.pc(), kRefused);
    // The stacked PC is the opcode's address plus 2, the same address that the log line prints.
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x1102u);
    EXPECT_EQ(m.word(m.a(7)) & 0x1f, N);
    return;
  }
  EXPECT_EQ(cycles, 8);  // inside the bound: no trap, still logged
  EXPECT_EQ(m.pc(), 0x1102u);
}

TEST_P(M68020Bounds, Chk2AndCmp2RunOnThe68020Alone) {
  const int model = GetParam();
  m68x_state.regs[8] = 0x2000;
  m.set_word(0x2008, 0);
  m.set_word(0x200a, 10);
  // One above the upper bound: A0 + 8 points at the words 0 and 10.
  m68x_state.regs[1] = 11;
  const int cycles = run_at(0x1000, X | N | V);
  if (model != M68K_MODEL_68020) {
    EXPECT_EQ(cycles, cyc(column(model), 34, 38, 20));
    EXPECT_EQ(m.pc(), kRefused);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x1002u);  // the extension word not read
    return;
  }
  // A trapping CHK2.W (8,A0),D1 at 0x1000: PC 0x1006, 0x2018, 0x1000.
  EXPECT_EQ(cycles, 23 + 40);
  EXPECT_EQ(m.pc(), kChkTrap);
  EXPECT_EQ(m.a(7), 0xfff4u);
  EXPECT_EQ(m.word(0xfff4) & 0x1f, X | N | V | C);  // C stored, N, V, X kept
  EXPECT_EQ(m.lng(0xfff6), 0x1006u);
  EXPECT_EQ(m.word(0xfffa), 0x2018u);
  EXPECT_EQ(m.lng(0xfffc), 0x1000u);
}

// CMP2 on the 68020: the bounds at A0, the operand and the outcome.
struct Cmp2Case {
  const char* name;
  uint32_t pc;  // cmp2.b (a0),d1 / chk2.b (a0),a1 / cmp2.l (a0),d2
  uint32_t lo, hi, reg;
  uint32_t flags;  // Z and C
  // Set only for a CHK2 row, as CMP2 reports through the flags alone.
  bool trap;
};
// Byte bounds 0xf0 and 0x10 mean -16 to 16: 0xf8 (-8) is inside, 0x80 (-128) below and 0x11 (17)
// above. Against A1 all 32 bits count, so 0x105 fails although its low byte 5 would pass.
constexpr Cmp2Case kCmp2[] = {
    {"ByteInside", 0x1200, 0x10, 0x20, 0x12345615, 0, false},
    {"ByteOnTheUpperBound", 0x1200, 0x10, 0x20, 0x20, Z, false},
    {"ByteOnTheLowerBound", 0x1200, 0x10, 0x20, 0x10, 0, false},
    {"ByteBelow", 0x1200, 0x10, 0x20, 0x0f, C, false},
    {"SignedByteInside", 0x1200, 0xf0, 0x10, 0xf8, 0, false},
    {"SignedByteBelow", 0x1200, 0xf0, 0x10, 0x80, C, false},
    {"SignedByteAbove", 0x1200, 0xf0, 0x10, 0x11, C, false},
    {"BothBoundsEqualTheOperand", 0x1200, 0x33, 0x33, 0x33, Z, false},
    {"AddressRegisterTakesBoundsSignExtended", 0x1204, 0xf0, 0x10, 0xfffffff8, 0, false},
    {"AddressRegisterUsesAll32Bits", 0x1204, 0xf0, 0x10, 0x00000005 | 0x100, C, true},
    {"LongIsUnsigned", 0x1208, 0x1000, 0x2000, 0xffffffff, C, false},
    {"LongInside", 0x1208, 0x1000, 0x2000, 0x1800, 0, false},
    {"LongReversedBoundsPassNothing", 0x1208, 0xfffffff0, 0x10, 0x8, C, false},
};

class M68020Cmp2 : public testing::TestWithParam<Cmp2Case> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Cmp2, testing::ValuesIn(kCmp2),
                         [](const testing::TestParamInfo<Cmp2Case>& info) { return std::string(info.param.name); });

TEST_P(M68020Cmp2, SetsZAndCFromTheBounds) {
  const Cmp2Case& c = GetParam();
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_bounds", M68K_MODEL_68020));
  m68x_state.regs[8] = 0x2000;
  // Long bounds stand 4 bytes apart and byte bounds 1 apart; the operand goes to D2, A1 or D1 to
  // suit the instruction at c.pc.
  if (c.pc == 0x1208) {
    m.set_lng(0x2000, c.lo);
    m.set_lng(0x2004, c.hi);
    m68x_state.regs[2] = c.reg;
  } else {
    m.set_byte(0x2000, uint8_t(c.lo));
    m.set_byte(0x2001, uint8_t(c.hi));
    m68x_state.regs[c.pc == 0x1204 ? 9 : 1] = c.reg;
  }
  // All five flags start set, so a row that expects 0 proves that Z and C are cleared: 0x1f
  // becomes 0x1a.
  m68x_set_sr(0x2700 | X | N | V | Z | C);
  m68x::jump(c.pc);
  EXPECT_EQ(m.step(), c.trap ? 22 + 40 : 22);
  EXPECT_EQ(m.pc(), c.trap ? kChkTrap : c.pc + 4);
  // After a trap the row's flags are not compared.
  if (!c.trap) {
    EXPECT_EQ(ccr(m), X | N | V | c.flags);  // N, V, X kept
  }
}

}  // namespace
