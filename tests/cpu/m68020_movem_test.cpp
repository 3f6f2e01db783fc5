// MOVEM, MOVEP and MOVES on the 68020-class core, on each model.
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

// Picks the cycles for a column: 0 is the 68000, 1 the 68010, anything else the 020 models. The
// counts are written as base plus transfers, so 8 + 16 is a base of 8 and two longs at 8 each.
int cyc(int col, int c0, int c1, int c2) { return col == 0 ? c0 : col == 1 ? c1 : c2; }

class M68020Movem : public testing::TestWithParam<int> {
 protected:
  // A failed assertion here keeps the test body from running on a machine without its program.
  void SetUp() override { ASSERT_TRUE(m.load_fixture("m68020_movem", GetParam())); }
  int col() const { return column(GetParam()); }
  // Runs the one instruction at pc and returns its cycles. X, Z and C are set first, so an
  // instruction that must leave the flags alone has to end with 0x15 again.
  int run_at(uint32_t pc) {
    m68x_set_ccr(0x15);
    m68x::jump(pc);
    return m.step();
  }
  M68020Machine m;
};
// The suffix from model_name has to be unique per model and made of letters, digits and
// underscores, or gtest rejects it.
INSTANTIATE_TEST_SUITE_P(All, M68020Movem, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// A7 is both the base and in the register list. 0x1000 - 4 = 0xffc receives 0x1000, the value from
// before the instruction, and D0 goes below it at 0xff8, where A7 ends.
TEST_P(M68020Movem, PredecrementWritesTheOldAddressRegister) {
  m68x_state.regs[0] = 0xd0d0d0d0;
  m68x_state.regs[15] = 0x1000;
  EXPECT_EQ(run_at(0x400), cyc(col(), 8 + 16, 8 + 16, 4 + 8));
  EXPECT_EQ(m.lng(0x0ffc), 0x1000u);
  EXPECT_EQ(m.lng(0x0ff8), 0xd0d0d0d0u);
  EXPECT_EQ(m.a(7), 0x0ff8u);
  EXPECT_EQ(m.sr() & 0x1f, 0x15u);  // no flag changes
}

TEST_P(M68020Movem, PostincrementEndAddressReplacesTheLoadedRegister) {
  m68x_state.regs[8] = 0x2000;
  // Two words are read, for D0 and then A0. The 0x1234 meant for A0 is lost, because the end
  // address 0x2000 + 2 * 2 is written last.
  m.set_word(0x2000, 0x8001);
  m.set_word(0x2002, 0x1234);
  EXPECT_EQ(run_at(0x480), cyc(col(), 12 + 8, 12 + 8, 8 + 8));
  EXPECT_EQ(m.d(0), 0xffff8001u);  // sign-extended into a data register too
  EXPECT_EQ(m.a(0), 0x2004u);
}

TEST_P(M68020Movem, AllSixteenLongsChargeTheModelsExponent) {
  // Each register gets its own pattern, so a swapped slot shows. A1 is then made the base, and its
  // slot must hold 0x3000.
  for (int i = 0; i < 16; ++i) m68x_state.regs[i] = 0x01010101u * uint32_t(i + 1);
  m68x_state.regs[9] = 0x3000;
  EXPECT_EQ(run_at(0x500), cyc(col(), 16 + 128, 16 + 128, 8 + 64));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.lng(0x3000 + 4 * uint32_t(i)), i == 9 ? 0x3000u : 0x01010101u * uint32_t(i + 1));
}

TEST_P(M68020Movem, AllSixteenWordsPredecrementKeepTheMemoryOrder) {
  for (int i = 0; i < 16; ++i) m68x_state.regs[i] = 0x1000u + uint32_t(i);
  m68x_state.regs[9] = 0x3020;
  // Sixteen words take A1 from 0x3020 down to 0x3000, with D0 still lowest in memory. A word costs
  // 4 on every model, while a long costs 8 or, on the 020 models, 4.
  EXPECT_EQ(run_at(0x700), cyc(col(), 8 + 64, 8 + 64, 4 + 64));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.word(0x3000 + 2 * uint32_t(i)), i == 9 ? 0x3020u : 0x1000u + uint32_t(i));
  EXPECT_EQ(m.a(1), 0x3000u);
}

TEST_P(M68020Movem, AWordLoadIsSignExtended) {
  m68x_state.regs[9] = 0x3000;
  m.set_word(0x3000, 0x8001);
  EXPECT_EQ(run_at(0x580), cyc(col(), 16 + 4, 16 + 4, 12 + 4));
  EXPECT_EQ(m.d(3), 0xffff8001u);
}

TEST_P(M68020Movem, PcRelativeLoadsReadTheProgram) {
  EXPECT_EQ(run_at(0x780), cyc(col(), 20 + 16, 20 + 16, 9 + 8));
  EXPECT_EQ(m.d(4), 0x11112222u);
  EXPECT_EQ(m.d(5), 0x33334444u);
}

TEST_P(M68020Movem, MovepMovesEverySecondByte) {
  m68x_state.regs[0] = 0x12345678;
  m68x_state.regs[8] = 0x4000;
  m.set_byte(0x4000, 0xab);
  // The 0xee lies between the two bytes that MOVEP reads and must not reach D0, whose upper word
  // also stays.
  m.set_byte(0x4001, 0xee);
  m.set_byte(0x4002, 0xcd);
  EXPECT_EQ(run_at(0x600), cyc(col(), 16, 16, 12));
  EXPECT_EQ(m.d(0), 0x1234abcdu);

  m68x_state.regs[1] = 0x11223344;
  m68x_state.regs[10] = 0x5000;
  EXPECT_EQ(run_at(0x680), cyc(col(), 24, 24, 17));
  EXPECT_EQ(m.lng(0x5000), 0x00110022u);
  EXPECT_EQ(m.lng(0x5004), 0x00330044u);
}

// ---- MOVES ------------------------------------------------------------------------------

TEST_P(M68020Movem, MovesMovesToTheOrdinaryDataSpace) {
  const int model = GetParam();
  m68x_state.sfc = m68x_state.dfc = 5;
  m68x_state.regs[8] = 0x6000;
  const int cycles = run_at(0x800);
  // The 68000 has no MOVES and takes the illegal instruction vector, with the address after the
  // opcode stacked. The zeros in the 68000 column below are therefore never compared.
  if (model == M68K_MODEL_68000) {
    EXPECT_EQ(cycles, 34);
    EXPECT_EQ(m.pc(), 0x1800u);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x802u);
    return;
  }
  EXPECT_EQ(cycles, cyc(col(), 0, 22, 9 + 2));
  EXPECT_EQ(m.lng(0x6000), 0x6004u);  // A0 after its increment
  EXPECT_EQ(m.a(0), 0x6004u);

  m68x_state.regs[9] = 0x6100;
  m.set_word(0x6100, 0x8000);
  m68x_state.regs[2] = 0x12345678;
  // The same word 0x8000 is loaded twice: an address register takes it sign-extended, a data
  // register keeps its upper word.
  EXPECT_EQ(run_at(0x880), cyc(col(), 0, 18, 9 + 2));
  EXPECT_EQ(m.a(2), 0xffff8000u);
  EXPECT_EQ(run_at(0x900), cyc(col(), 0, 18, 9 + 2));
  EXPECT_EQ(m.d(2), 0x12348000u);

  m68x_state.regs[0] = 0xabcdef42;
  m68x_state.regs[15] = 0x7000;
  EXPECT_EQ(run_at(0x980), cyc(col(), 0, 18, 9));
  EXPECT_EQ(m.byte(0x7000), 0x42u);
  // A byte through (A7)+ steps by 2, which keeps the stack pointer even.
  EXPECT_EQ(m.a(7), 0x7002u);
}

TEST_P(M68020Movem, MovesInUserModeIsAPrivilegeViolation) {
  if (GetParam() == M68K_MODEL_68000) return;  // vector 4 first, as above
  // Clearing S puts the core in user mode. The exception returns it to supervisor mode, so A7
  // below is the supervisor stack with the frame on it.
  m68x_set_sr(0x0000);
  m68x::jump(0x880);
  EXPECT_EQ(m.step(), cyc(col(), 0, 38, 34));
  EXPECT_EQ(m.pc(), 0x1802u);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x882u);
}

}  // namespace
