// Program control on the 68020-class core: JMP, JSR, LEA, PEA, the returns,
// LINK and UNLK, TAS, SWAP, NOP and RTM, on each model.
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

int illegal_cost(int model) { return m68x_exception_cycles[column(model)][4]; }

class M68020Control : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Control, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020Control, TheFixtureEndsWithKnownRegistersMemoryAndCycles) {
  const int model = GetParam(), col = column(model);
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_jump", model));
  auto step = [&](int c000, int c010, int c020) {
    const int c[3] = {c000, c010, c020};
    return m.step() == c[col];
  };
  EXPECT_TRUE(step(8, 8, 6));  // lea (0x8000).w,a1
  EXPECT_EQ(m.a(1), 0xffff8000u);
  EXPECT_TRUE(step(12, 12, 6));
  EXPECT_TRUE(step(16, 16, 5));  // link.w a6,#-8
  EXPECT_EQ(m.lng(0xfffc), 0x3000u);
  EXPECT_EQ(m.a(6), 0xfffcu);
  EXPECT_EQ(m.a(7), 0xfff4u);
  EXPECT_TRUE(step(12, 12, 6));  // unlk a6
  EXPECT_EQ(m.a(6), 0x3000u);
  EXPECT_EQ(m.a(7), 0x10000u);
  EXPECT_TRUE(step(10, 10, 9));  // pea (a7): the old A7
  EXPECT_EQ(m.lng(0xfffc), 0x10000u);
  EXPECT_EQ(m.a(7), 0xfffcu);
  EXPECT_TRUE(step(20, 22, 9));
  EXPECT_TRUE(step(12, 12, 6));  // unlk a7: the loaded long replaces the pop
  EXPECT_EQ(m.a(7), 0xf000u);
  EXPECT_TRUE(step(8, 8, 7));    // lea (sub,pc),a7
  EXPECT_EQ(m.a(7), 0x700u);
  EXPECT_TRUE(step(18, 18, 5));  // jsr (0,a7): to A7 before the push
  EXPECT_EQ(m.pc(), 0x700u);
  EXPECT_EQ(m.a(7), 0x6fcu);
  EXPECT_EQ(m.lng(0x6fc), 0x422u);
  EXPECT_TRUE(step(16, 16, 10));  // rts
  EXPECT_EQ(m.pc(), 0x422u);
  EXPECT_EQ(m.a(7), 0x700u);
  EXPECT_TRUE(step(12, 12, 6));
  EXPECT_TRUE(step(4, 4, 2));
  EXPECT_TRUE(step(12, 12, 4));   // move d0,ccr
  EXPECT_EQ(m.sr(), 0x2700u);
  EXPECT_TRUE(step(16, 16, 10));  // pea (ret1,pc)
  EXPECT_TRUE(step(12, 12, 7));
  EXPECT_TRUE(step(20, 20, 14));  // rtr of 0xffff: all five flags, nothing else
  EXPECT_EQ(m.sr(), 0x271fu);
  EXPECT_EQ(m.pc(), 0x436u);
  EXPECT_EQ(m.a(7), 0x10000u);
  EXPECT_TRUE(step(16, 16, 10));  // pea (ret2,pc)
  if (model == M68K_MODEL_68000) {
    EXPECT_EQ(m.step(), illegal_cost(model));  // no RTD: nothing popped
    EXPECT_EQ(m.pc(), 0x600u);
    EXPECT_EQ(m.lng(0x10000 - 4 - 6 + 2), 0x43cu);  // stacked PC: opcode + 2
  } else {
    EXPECT_TRUE(step(0, 16, 10));  // rtd #-4
    EXPECT_EQ(m.pc(), 0x43eu);
    EXPECT_EQ(m.a(7), 0xfffcu);
  }
  // Either end is jmp (-2,pc): the call returns its budget plus the JMP's
  // base cycles, and the PC stays on the JMP.
  const uint32_t idle = m.pc();
  const int jmp[3] = {10, 10, 5};
  EXPECT_EQ(m.run(1000), 1000 + jmp[col]);
  EXPECT_EQ(m.pc(), idle);
}

// JMP to its own opcode word spends the slice: the call returns its budget
// plus the JMP's base cycles.
TEST_P(M68020Control, AJumpToItselfEndsTheSlice) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x4efa, 0xfffe});  // jmp (-2,pc)
  ASSERT_TRUE(m.load(p.bytes, model));
  const int base = m68x_cycle_tables[column(model)][0x4efa];
  EXPECT_EQ(base, model == M68K_MODEL_68000 || model == M68K_MODEL_68010 ? 10 : 5);
  EXPECT_EQ(m.run(1000), 1000 + base);
  EXPECT_EQ(m.pc(), 0x400u);
}

// The idle test compares all 32 bits: a JMP landing on its own code through
// an address that differs above the 24-bit mask keeps the slice; the PC is
// kept whole.
TEST(M68020Control, AJumpDifferingAboveTheMaskIsNoIdleLoop) {
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0x4ed1});  // jmp (a1)
  ASSERT_TRUE(m.load(p.bytes, M68K_MODEL_68000));
  m68x_state.regs[9] = 0xff000400;
  m68x_state.ir = 0x4ed1;
  m68x_state.prev_pc = 0x400;
  m68x_state.pc = 0x402;
  m68x_icount = 50;
  m68x_dispatch_table[0x4ed1]();
  EXPECT_EQ(m68x_icount, 50);
  EXPECT_EQ(m.pc(), 0xff000400u);
  m68x_state.prev_pc = 0xff000400;  // the same JMP again, now at its own address
  m68x_dispatch_table[0x4ed1]();
  EXPECT_EQ(m68x_icount, 0);
}

struct Case {
  const char* name;
  uint16_t code[3];
  int cycles[4];  // per model, in the order of kModels; the exception cost where it is refused
};
constexpr int kRefused = -1;
const Case kCases[] = {
    {"rtm", {0x06c3}, {kRefused, kRefused, 19, 19}},
    {"link_l", {0x480e, 0xffff, 0x0000}, {kRefused, kRefused, kRefused, 6}},
    {"tas_ind", {0x4ad0}, {18, 18, 16, 16}},
    {"swap", {0x4841}, {4, 4, 4, 4}},
    {"nop", {0x4e71}, {4, 4, 2, 2}},
};

TEST(M68020Control, FormsAndModels) {
  for (const Case& c : kCases) {
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(c.name) + " on " + model_name(kModels[i]));
      M68020Machine m;
      M68020Program p;
      p.code(0x400, {c.code[0], c.code[1], c.code[2]});
      ASSERT_TRUE(m.load(p.bytes, kModels[i]));
      m68x_state.regs[8] = 0x1000;
      m68x_state.regs[1] = 0x12348000;
      m68x_state.regs[14] = 0x3000;
      const uint32_t sr = m.sr();
      const int want = c.cycles[i] == kRefused ? illegal_cost(kModels[i]) : c.cycles[i];
      EXPECT_EQ(m.step(), want);
      if (c.cycles[i] == kRefused) {
        EXPECT_EQ(m.pc(), M68020Program::handler(4));
        EXPECT_EQ(m.a(6), 0x3000u);  // nothing pushed, no displacement read
        continue;
      }
      if (c.name == std::string("rtm") || c.name == std::string("nop")) {
        EXPECT_EQ(m.sr(), sr);
      }
      if (c.name == std::string("link_l")) {
        EXPECT_EQ(m.lng(0xfffc), 0x3000u);
        EXPECT_EQ(m.a(6), 0xfffcu);
        EXPECT_EQ(m.a(7), 0xfffcu - 0x10000u);
      }
      if (c.name == std::string("tas_ind")) {
        EXPECT_EQ(m.byte(0x1000), 0x80u);  // from 0: Z set, bit 7 written
        EXPECT_EQ(m.sr() & 0x0f, 0x04u);
      }
      if (c.name == std::string("swap")) {
        EXPECT_EQ(m.d(1), 0x80001234u);
        EXPECT_EQ(m.sr() & 0x0f, 0x08u);
      }
    }
  }
}

}  // namespace
