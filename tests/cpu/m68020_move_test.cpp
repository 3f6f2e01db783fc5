// Data movement on the 68020-class core: the fixture program on each model,
// and the base cycles that the MOVE rows carry.
#include <gtest/gtest.h>

#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

class M68020Move : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Move, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// The fixture's instructions up to EXTB.L, with their cycles per column.
struct Step {
  const char* what;
  int cycles[3];
};
constexpr Step kSteps[] = {
    {"move.l #,d0", {12, 12, 6}},          {"move.b #,d0", {8, 8, 4}},
    {"movea.l #,a1", {12, 12, 6}},         {"move.b (a1)+,d1", {8, 8, 6}},
    {"move.b d1,-(a7)", {8, 8, 5}},        {"move.b (a7)+,d2", {8, 8, 6}},
    {"movea.l #,a3", {12, 12, 6}},         {"move.l -(a3),-(a3)", {22, 24, 10}},
    {"movea.l #,a2", {12, 12, 6}},         {"move.w (a2)+,(a2)+", {12, 12, 8}},
    {"movea.l #,a0", {12, 12, 6}},         {"movea.l #,a1", {12, 12, 6}},
    {"move.l (a1)+,(4,a0,a1.l)", {26, 26, 11}}, {"move.w (d16,pc),d3", {12, 12, 7}},
    {"move.w d0,(0x8000).w", {12, 12, 4}}, {"move.w #,d4", {8, 8, 4}},            {"movea.w d4,a4", {4, 4, 2}},
    {"move.l #,d5", {12, 12, 6}},          {"ext.w d5", {4, 4, 4}},
    {"exg d2,a2", {6, 6, 2}},              {"moveq #-1,d6", {4, 4, 2}},
    {"move.l #,d7", {12, 12, 6}},
};

TEST_P(M68020Move, TheFixtureEndsWithKnownRegistersMemoryAndCycles) {
  const int model = GetParam();
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_move", model));
  m.set_byte(0x1000, 0x80);
  m.set_lng(0x10fc, 0xcafef00d);
  m.set_word(0x1200, 0x1357);
  m.set_lng(0x1400, 0x89abcdef);
  m68x_state.flag_x = 0x100;

  for (const Step& s : kSteps) EXPECT_EQ(m.step(), s.cycles[column(model)]) << s.what;

  EXPECT_EQ(m.d(0), 0x112233abu);  // byte immediate: the word's low byte only
  EXPECT_EQ(m.a(1), 0x1404u);      // stepped by 1 by the byte, then reloaded and stepped by 4
  EXPECT_EQ(m.d(1) & 0xff, 0x80u);
  EXPECT_EQ(m.a(7), 0x10000u);     // -(A7) and (A7)+ of a byte step by 2
  EXPECT_EQ(m.byte(0xfffe), 0x80u);
  EXPECT_EQ(m.a(3), 0x10f8u);      // read at A3 - 4, written at A3 - 8
  EXPECT_EQ(m.lng(0x10f8), 0xcafef00du);
  EXPECT_EQ(m.word(0x1202), 0x1357u);  // read at A2, written at A2 + 2
  EXPECT_EQ(m.lng(0x100 + 4 + 0x1404), 0x89abcdefu);  // indexed by the stepped A1
  EXPECT_EQ(m.d(3) & 0xffff, 0x5a5au);
  // (0x8000).w: one word write at the top of the model's address space.
  ASSERT_EQ(M68020Machine::io_log.size(), 1u);
  const M68020Machine::Access& w = M68020Machine::io_log[0];
  EXPECT_TRUE(w.write);
  EXPECT_EQ(w.width(), 2);
  EXPECT_EQ(w.address(), model == M68K_MODEL_68020 ? 0xffff8000u : 0xff8000u);
  EXPECT_EQ(w.data >> 16, 0x33abu);
  EXPECT_EQ(m.a(4), 0xffff8000u);  // MOVEA.W sign-extends
  EXPECT_EQ(m.d(5), 0x1234ff80u);
  EXPECT_EQ(m.a(2), 0x80u);        // EXG D2,A2
  EXPECT_EQ(m.d(2), 0x1204u);
  EXPECT_EQ(m.d(6), 0xffffffffu);
  EXPECT_EQ(m.sr() & 0x1f, 0x10u);  // MOVE.L #0x80: N, Z, V, C clear; X kept from before

  if (model == M68K_MODEL_68020) {
    EXPECT_EQ(m.step(), 4);
    EXPECT_EQ(m.d(7), 0xffffff80u);
    EXPECT_EQ(m.sr() & 0x1f, 0x18u);
  } else {
    EXPECT_EQ(m.step(), int(m68x_exception_cycles[column(model)][4]));
    EXPECT_EQ(m.pc(), 0x600u);
    EXPECT_EQ(m.d(7), 0x80u);
  }
}

// MOVE.B of 0 sets Z whatever the rest of the register holds; word and long
// N from their own top bit; MOVE to CCR takes bits 0-4 and nothing else.
TEST(M68020Move, FlagsFollowTheOperandSize) {
  M68020Machine m;
  zolt_test::M68020Program p;
  p.code(0x400, {0x1001, 0x3001, 0x2001, 0x44c2});  // move.b d1,d0; move.w d1,d0; move.l d1,d0; move d2,ccr
  ASSERT_TRUE(m.load(p.bytes));
  m68x_state.regs[0] = 0xffffffff;
  m68x_state.regs[1] = 0x00008000;
  m68x_state.regs[2] = 0xffe5;
  m.step();
  EXPECT_EQ(m.d(0), 0xffffff00u);
  EXPECT_TRUE(m68x_test_cond(7));  // EQ
  m.step();
  EXPECT_TRUE(m68x_test_cond(11));  // MI
  m.step();
  EXPECT_TRUE(m68x_test_cond(10));  // PL
  const uint32_t high = m.sr() & 0xff00;
  m.step();
  EXPECT_EQ(m.sr(), high | 0x05);
}

// Every MOVE and MOVEA opcode costs 4 + S + D on the 68000 and 68010 and
// S + D on the 020 models; the examples the rule is checked against.
TEST(M68020Move, RowsCarryTheCycleRule) {
  M68020Machine m;
  ASSERT_TRUE(m.load(zolt_test::M68020Program().bytes));
  struct Case {
    uint16_t op;
    int c[3];
  } cases[] = {
      {0x1028 | 0x0080, {16, 16, 9}},   // move.b (d16,a0),(a0)
      {0x213c, {20, 22, 9}},            // move.l #,-(a0)
      {0x23f9, {36, 36, 10}},           // move.l abs.l,abs.l
      {0x31c0, {12, 12, 4}},            // move.w d0,abs.w
      {0x1edf, {12, 12, 8}},            // move.b (a7)+,(a7)+
      {0x2100, {12, 14, 5}},            // move.l d0,-(a0)
      {0x307b, {14, 14, 9}},            // movea.w (d8,pc,xn),a0
      {0x207b, {18, 18, 9}},            // movea.l (d8,pc,xn),a0
      {0x44e0, {18, 18, 9}},            // move -(a0),ccr
  };
  for (const Case& c : cases)
    for (int col = 0; col < 3; ++col) EXPECT_EQ(m68x_cycle_tables[col][c.op], c.c[col]) << std::hex << c.op;
  // Byte An sources, PC-relative destinations and MOVEQ with bit 8 set have no row.
  for (uint16_t op : {0x1008, 0x15c0, 0x7100, 0x71ff})
    EXPECT_EQ(m68x_dispatch_table[op], m68x_op_illegal) << std::hex << op;
  EXPECT_NE(m68x_dispatch_table[0x1e1f], m68x_op_illegal);
}

}  // namespace
