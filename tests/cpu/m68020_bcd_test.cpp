// Packed decimal on the 68020-class core: the fixture program on each model,
// and every pair of valid digits checked against decimal arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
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

int cyc(int col, int c0, int c1, int c2) { return col == 0 ? c0 : col == 1 ? c1 : c2; }

constexpr uint32_t kCommonEnd = 0x40a;
constexpr uint32_t X = 0x10, N = 8, Z = 4, V = 2, C = 1;
uint32_t ccr(const M68020Machine& m) { return m.sr() & 0x1f; }

class M68020Bcd : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Bcd, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020Bcd, TheFixtureEndsWithKnownRegistersMemoryFlagsAndCycles) {
  const int model = GetParam(), col = column(model);
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_bcd", model));
  auto& r = m68x_state.regs;

  r[0] = 0x12345699;
  r[1] = 0x01;
  m68x_set_ccr(Z | V);
  EXPECT_EQ(m.step(), cyc(col, 6, 6, 4)) << "abcd d1,d0";
  EXPECT_EQ(m.d(0), 0x12345600u);
  EXPECT_EQ(ccr(m), X | Z | V | C);  // Z kept, V untouched

  r[15] = 0x1000;
  m.set_byte(0x0ffe, 0x01);
  m.set_byte(0x0ffc, 0x00);
  m68x_set_ccr(Z);
  EXPECT_EQ(m.step(), cyc(col, 18, 18, 16)) << "sbcd -(a7),-(a7)";
  EXPECT_EQ(m.a(7), 0x0ffcu);  // A7 steps by 2
  EXPECT_EQ(m.byte(0x0ffc), 0x99u);
  EXPECT_EQ(ccr(m), X | N | C);

  r[2] = 0xabcdef00;
  m68x_set_ccr(V);
  EXPECT_EQ(m.step(), cyc(col, 6, 6, 6)) << "nbcd d2";
  EXPECT_EQ(m.d(2), 0xabcdef00u);
  EXPECT_EQ(ccr(m), N | V);  // nothing written, N from the word 0x9a, Z kept clear

  r[11] = 0x1100;
  m.set_byte(0x1100, 0x01);
  m68x_set_ccr(0);
  EXPECT_EQ(m.step(), cyc(col, 12, 12, 10)) << "nbcd (a3)";
  EXPECT_EQ(m.byte(0x1100), 0x99u);
  EXPECT_EQ(ccr(m), X | N | C);

  r[9] = 0x1201;
  m.set_byte(0x1200, 0x38);
  m.set_byte(0x11ff, 0x45);
  EXPECT_EQ(m.step(), cyc(col, 18, 18, 16)) << "abcd -(a1),-(a1)";
  EXPECT_EQ(m.a(1), 0x11ffu);  // read 0x1200 and 0x11ff, written at the lower
  EXPECT_EQ(m.byte(0x11ff), 0x84u);  // 0x38 + 0x45 + X
  EXPECT_EQ(ccr(m), N);

  EXPECT_EQ(m.pc(), kCommonEnd);
  r[8] = 0x1301;
  r[9] = 0x1402;
  m.set_byte(0x1300, 0x34);
  if (model != M68K_MODEL_68020) {
    EXPECT_EQ(m.step(), cyc(col, 34, 38, 20)) << "unpk refused";
    EXPECT_EQ(m.lng(m.a(7) + 2), kCommonEnd + 2);  // the adjustment word's address
    EXPECT_EQ(m.a(0), 0x1301u);
    EXPECT_EQ(m.a(1), 0x1402u);
    return;
  }
  EXPECT_EQ(m.step(), 13) << "unpk -(a0),-(a1),#0x3030";
  EXPECT_EQ(m.byte(0x1401), 0x33u);
  EXPECT_EQ(m.byte(0x1400), 0x34u);
  EXPECT_EQ(m.a(1), 0x1400u);

  r[0] = 0x304;
  r[1] = 0xffffffff;
  EXPECT_EQ(m.step(), 6) << "pack d0,d1,#0";
  EXPECT_EQ(m.d(1), 0xffffff34u);

  // PACK reads the high byte first, from the higher address: the inverse
  // of UNPK's order, so this restores the packed byte.
  r[8] = 0x1402;
  r[9] = 0x1501;
  EXPECT_EQ(m.step(), 13) << "pack -(a0),-(a1),#0";
  EXPECT_EQ(m.byte(0x1500), 0x34u);
  EXPECT_EQ(m.a(0), 0x1400u);
  EXPECT_EQ(ccr(m), N);  // no flag changes
}

// ---- valid digits against decimal arithmetic -------------------------------------------

uint32_t bcd(int v) { return uint32_t((v / 10) << 4 | (v % 10)); }

class OneInsn {
 public:
  explicit OneInsn(uint16_t op) {
    M68020Program p;
    p.word(M68020Program::kStart, op);
    ok_ = m_.load(p.bytes, M68K_MODEL_68020);
  }
  bool ok() const { return ok_; }
  void run(uint32_t d0, uint32_t d1, uint32_t ccr) {
    m68x::jump(M68020Program::kStart);
    m68x_state.regs[0] = d0, m68x_state.regs[1] = d1;
    m68x_set_ccr(ccr);
    m_.step();
  }
  M68020Machine& m() { return m_; }

 private:
  M68020Machine m_;
  bool ok_ = false;
};

TEST(M68020BcdTable, AdditionAndSubtractionOfValidDigitsAreDecimal) {
  for (bool sub : {false, true}) {
    OneInsn insn(sub ? 0x8101 : 0xc101);  // sbcd d1,d0 / abcd d1,d0
    ASSERT_TRUE(insn.ok());
    for (int d = 0; d < 100; ++d)
      for (int s = 0; s < 100; ++s)
        for (int x = 0; x < 2; ++x) {
          insn.run(0xabcdef00 | bcd(d), bcd(s), x ? X | Z : Z);
          const int v = sub ? d - s - x : d + s + x;
          const bool carry = v < 0 || v > 99;
          const int res = (v + 100) % 100;
          const std::string what = std::to_string(d) + (sub ? " - " : " + ") + std::to_string(s) + " x " +
                                   std::to_string(x);
          EXPECT_EQ(insn.m().d(0), 0xabcdef00 | bcd(res)) << what;
          EXPECT_EQ(ccr(insn.m()), (carry ? X | C : 0) | ((bcd(res) & 0x80) ? N : 0) | (res == 0 ? Z : 0)) << what;
        }
  }
}

TEST(M68020BcdTable, NegationOfValidDigitsIsDecimal) {
  OneInsn insn(0x4800);  // nbcd d0
  ASSERT_TRUE(insn.ok());
  for (int d = 0; d < 100; ++d)
    for (int x = 0; x < 2; ++x) {
      insn.run(0x5500 | bcd(d), 0, x ? X | Z : Z);
      const int v = 0 - d - x;
      const int res = (v + 100) % 100;
      const std::string what = "-" + std::to_string(d) + " x " + std::to_string(x);
      if (v == 0) {  // nothing written, N from the word 0x9a
        EXPECT_EQ(insn.m().d(0), 0x5500u) << what;
        EXPECT_EQ(ccr(insn.m()), N | Z) << what;
        continue;
      }
      EXPECT_EQ(insn.m().d(0), 0x5500 | bcd(res)) << what;
      EXPECT_EQ(ccr(insn.m()), X | C | ((bcd(res) & 0x80) ? N : 0) | (res == 0 ? Z : 0)) << what;
    }
}

// Digits above 9 go through the chip's adder and subtracter: a digit is
// corrected only where it carried or borrowed (or, adding, is above 9), as
// the 68000 core does.
TEST(M68020BcdTable, InvalidDigitsGoThroughTheChipsAdder) {
  struct Case {
    const char* what;
    uint16_t op;
    uint32_t d0, d1, ccr_in, result, ccr_out;
  };
  const Case cases[] = {
      {"nbcd of 0xa0", 0x4800, 0xa0, 0, Z, 0x00, X | Z | C},             // written, Z kept
      {"nbcd of 0xff with X", 0x4800, 0xff, 0, X | Z, 0x9a, X | N | C},  // not the nothing-written case
      {"abcd 0x0f + 0x0f", 0xc101, 0x0f, 0x0f, 0, 0x24, 0},
      {"abcd 0x8f + 0x04 + X", 0xc101, 0x8f, 0x04, X, 0x9a, N},           // no carry out
      {"sbcd 0xff - 0x00", 0x8101, 0xff, 0x00, Z, 0xff, N},               // no borrow
      {"sbcd 0x0f - 0x01", 0x8101, 0x0f, 0x01, 0, 0x0e, 0},
  };
  for (const Case& c : cases) {
    OneInsn insn(c.op);
    ASSERT_TRUE(insn.ok());
    insn.run(c.d0, c.d1, c.ccr_in);
    EXPECT_EQ(insn.m().d(0), c.result) << c.what;
    EXPECT_EQ(ccr(insn.m()), c.ccr_out) << c.what;
  }
}

}  // namespace
