// Compares, clear and test on the 68020-class core, on each model.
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

class M68020Compare : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Compare, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// D1 against D0 (or A0 for CMPA), X set beforehand and kept.
struct CmpCase {
  const char* name;
  uint16_t op;
  uint32_t s, d;
  uint32_t ccr;
};
const CmpCase kCmpCases[] = {
    {"cmp_b_equal", 0xb001, 0x42, 0x1142, 0x14},
    {"cmp_b_0_1", 0xb001, 0x01, 0x00, 0x19},
    {"cmp_b_80_1", 0xb001, 0x01, 0x80, 0x12},
    {"cmp_w_8000_1", 0xb041, 0x0001, 0x8000, 0x12},
    {"cmp_l_0_1", 0xb081, 1, 0, 0x19},
    {"cmp_l_high_bits", 0xb081, 0x80000000, 0x7fffffff, 0x1b},
    {"cmpa_w_8000", 0xb0c1, 0x8000, 0xffff8000, 0x14},  // the word sign-extended, compared in 32 bits
    {"cmpa_l", 0xb1c1, 1, 0, 0x19},
};

TEST_P(M68020Compare, FlagsPerSizeKeepX) {
  const int model = GetParam();
  for (const CmpCase& c : kCmpCases) {
    SCOPED_TRACE(c.name);
    M68020Machine m;
    M68020Program p;
    p.code(0x400, {c.op});
    ASSERT_TRUE(m.load(p.bytes, model));
    m68x_set_ccr(0x10);
    m68x_state.regs[1] = c.s;
    m68x_state.regs[0] = c.d;
    m68x_state.regs[8] = c.d;
    m.step();
    EXPECT_EQ(m.sr() & 0x1f, c.ccr);
    EXPECT_EQ(m.d(0), c.d);  // nothing written
  }
}

TEST_P(M68020Compare, CmpmClrAndTheModelOnlyForms) {
  const int model = GetParam(), col = column(model);
  M68020Machine m;
  M68020Program p;
  p.code(0x400, {0xbf0f,          // cmpm.b (a7)+,(a7)+
                 0x42a1});        // clr.l -(a1)
  ASSERT_TRUE(m.load(p.bytes, model));
  m68x_state.regs[15] = 0x1000;
  m.set_byte(0x1000, 0x05);
  m.set_byte(0x1002, 0x05);
  const int cmpm[3] = {12, 12, 9};
  EXPECT_EQ(m.step(), cmpm[col]);
  EXPECT_EQ(m.a(7), 0x1004u);
  EXPECT_EQ(m.sr() & 0x04, 0x04u);

  m68x_state.regs[9] = M68020Machine::kIoBase + 0x14;
  M68020Machine::io_log.clear();
  const int clr[3] = {22, 14, 9};
  EXPECT_EQ(m.step(), clr[col]);
  EXPECT_EQ(m.a(1), M68020Machine::kIoBase + 0x10);
  ASSERT_EQ(M68020Machine::io_log.size(), 1u);  // one long write, no read
  EXPECT_TRUE(M68020Machine::io_log[0].write);
  EXPECT_EQ(M68020Machine::io_log[0].width(), 4);
  EXPECT_EQ(M68020Machine::io_log[0].data, 0u);
  EXPECT_EQ(m.sr() & 0x0f, 0x04u);
}

// TST.W A0, TST.L (d16,PC) and CMPI.W #imm,(d16,PC) run on the 68020 alone;
// the other models take vector 4 before any extension word.
struct OnlyCase {
  const char* name;
  uint16_t code[3];
  int cycles;  // on the 68020
  uint32_t pc_after, ccr;
};
const OnlyCase kOnly[] = {
    {"tst_w_a0", {0x4a48}, 2, 0x402, 0x08},         // A0 = 0x00008000: N
    {"tst_l_pcdisp", {0x4aba, 0x00fe}, 7, 0x404, 0x00},  // the long at 0x500
    {"cmpi_w_pcdisp", {0x0c7a, 0x1234, 0x00fc}, 7, 0x406, 0x04},  // word at 0x500 equals 0x1234
};

TEST_P(M68020Compare, FormsOnlyThe68020Has) {
  const int model = GetParam();
  for (const OnlyCase& c : kOnly) {
    SCOPED_TRACE(c.name);
    M68020Machine m;
    M68020Program p;
    p.code(0x400, {c.code[0], c.code[1], c.code[2]});
    p.lng(0x500, 0x12345678);
    ASSERT_TRUE(m.load(p.bytes, model));
    m68x_state.regs[8] = 0x8000;
    m68x_set_ccr(0);
    if (model == M68K_MODEL_68020) {
      EXPECT_EQ(m.step(), c.cycles);
      EXPECT_EQ(m.pc(), c.pc_after);
      EXPECT_EQ(m.sr() & 0x1f, c.ccr);
    } else {
      EXPECT_EQ(m.step(), int(m68x_exception_cycles[column(model)][4]));
      EXPECT_EQ(m.pc(), M68020Program::handler(4));
      EXPECT_EQ(m.lng(M68020Program::kStack - (model == M68K_MODEL_68000 ? 6 : 8) + 2), 0x402u);
    }
  }
}

}  // namespace
