// The 68020's extras on the 68020-class core: CAS and CAS2 on the 68020,
// CALLM on the 020 models, the coprocessor classes, each on every model.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

int cyc(int col, int c0, int c1, int c2) { return col == 0 ? c0 : col == 1 ? c1 : c2; }

constexpr uint32_t kRefused = 0x1800, kLineF = 0x1802;
constexpr uint32_t X = 0x10, N = 8, Z = 4, V = 2, C = 1;
uint32_t ccr(const M68020Machine& m) { return m.sr() & 0x1f; }

class M68020Extras : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_TRUE(m.load_fixture("m68020_extras", GetParam())); }
  int model() const { return GetParam(); }
  int col() const { return column(GetParam()); }
  // Runs the instruction at pc; false (after checking the refusal) on a
  // model without it.
  int run_at(uint32_t pc, uint32_t ccr_in = X) {
    m68x_set_ccr(ccr_in);
    m68x::jump(pc);
    return m.step();
  }
  bool refused_unless_68020(int cycles, uint32_t pc) {
    if (model() == M68K_MODEL_68020) return false;
    EXPECT_EQ(cycles, cyc(col(), 34, 38, 20));
    EXPECT_EQ(m.pc(), kRefused);
    EXPECT_EQ(m.lng(m.a(7) + 2), pc + 2);  // no extension word read
    return true;
  }
  M68020Machine m;
};
INSTANTIATE_TEST_SUITE_P(All, M68020Extras, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020Extras, CasWritesTheUpdateOnAHitAndLoadsTheCompareRegisterOnAMiss) {
  struct Case {
    uint8_t mem;
    int cycles;
    uint8_t mem_after;
    uint32_t d0_after, flags;
  };
  const Case cases[] = {{0x44, 19, 0xaa, 0x11223344, X | Z},
                        {0x45, 16, 0x45, 0x11223345, X},
                        {0x40, 16, 0x40, 0x11223340, X | N | C}};
  for (const Case& c : cases) {
    m68x_state.regs[0] = 0x11223344;
    m68x_state.regs[1] = 0xaa;
    m68x_state.regs[8] = 0x2000;
    m.set_byte(0x2000, c.mem);
    const int cycles = run_at(0x400);
    if (refused_unless_68020(cycles, 0x400)) return;
    EXPECT_EQ(cycles, c.cycles);
    EXPECT_EQ(m.byte(0x2000), c.mem_after);
    EXPECT_EQ(m.d(0), c.d0_after);
    EXPECT_EQ(ccr(m), c.flags);
  }
}

TEST_P(M68020Extras, CasThroughA7StepsItByTwoOnce) {
  m68x_state.regs[0] = 0x12;
  m68x_state.regs[1] = 0x34;
  m68x_state.regs[15] = 0x3000;
  m.set_byte(0x3000, 0x12);
  const int cycles = run_at(0x480);
  if (refused_unless_68020(cycles, 0x480)) return;
  EXPECT_EQ(m.a(7), 0x3002u);
  EXPECT_EQ(m.byte(0x3000), 0x34u);  // read and written at the old A7
}

TEST_P(M68020Extras, Cas2WordSignExtendsAMismatchThroughAnAddressRegister) {
  m68x_state.regs[8] = 0x2000;  // (a0): bit 15 of the first word set
  m68x_state.regs[9] = 0x2010;
  m.set_word(0x2000, 0x8000);
  m.set_word(0x2010, 0x1111);
  m68x_state.regs[0] = 0x12340001;
  m68x_state.regs[2] = 0x56780000;
  const int cycles = run_at(0x500);
  if (refused_unless_68020(cycles, 0x500)) return;
  EXPECT_EQ(cycles, 12);
  EXPECT_EQ(m.pc(), 0x506u);
  EXPECT_EQ(m.d(0), 0xffff8000u);
  EXPECT_EQ(m.d(2), 0x00001111u);  // not compared, loaded all the same (sign-extended: (a1))
  EXPECT_EQ(ccr(m), X | V);        // 0x8000 - 0x0001: the first comparison's flags
}

TEST_P(M68020Extras, Cas2LongWritesBothUpdatesWhenBothMatch) {
  m68x_state.regs[4] = 0x2000;
  m68x_state.regs[5] = 0x2000;  // the same address: Du2 lands last
  m.set_lng(0x2000, 0xcafef00d);
  m68x_state.regs[0] = m68x_state.regs[2] = 0xcafef00d;
  m68x_state.regs[1] = 0x11111111;
  m68x_state.regs[3] = 0x22222222;
  const int cycles = run_at(0x580);
  if (refused_unless_68020(cycles, 0x580)) return;
  EXPECT_EQ(cycles, 12 + 3);
  EXPECT_EQ(m.lng(0x2000), 0x22222222u);
  EXPECT_EQ(ccr(m), X | Z);
}

TEST_P(M68020Extras, CallmSkipsItsWordsOnThe020Models) {
  m68x_state.regs[9] = 0x1000;
  m68x_state.regs[2] = 0x20;
  const int cycles = run_at(0x600, X | C);
  if (col() < 2) {
    EXPECT_EQ(cycles, cyc(col(), 34, 38, 0));
    EXPECT_EQ(m.pc(), kRefused);
    return;
  }
  EXPECT_EQ(cycles, 67);
  EXPECT_EQ(m.pc(), 0x606u);
  EXPECT_EQ(ccr(m), X | C);
  EXPECT_EQ(run_at(0x680), 64);
  EXPECT_EQ(m.pc(), 0x684u);
}

TEST_P(M68020Extras, CoprocessorFormsAreANoOpOnThe68020AndLineFElsewhere) {
  const int cycles = run_at(0x700);
  if (model() == M68K_MODEL_68020) {
    EXPECT_EQ(cycles, 4);
    EXPECT_EQ(m.pc(), 0x702u);
    EXPECT_EQ(m.step(), 2);  // the NOP after it
    EXPECT_EQ(m.pc(), 0x704u);
    EXPECT_EQ(run_at(0x880), 4);  // a coprocessor branch: nothing either
    EXPECT_EQ(m.pc(), 0x882u);
  } else {
    EXPECT_EQ(m.pc(), kLineF);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x700u);  // its own address
    if (col() > 0) {
      EXPECT_EQ(m.word(m.a(7) + 6), 0x002cu);
    }
  }
  m68x_state.regs[15] = 0x10000;
  run_at(0x800);  // the save class: line F on every model
  EXPECT_EQ(m.pc(), kLineF);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x800u);
}

}  // namespace
