// Multiply and divide on the 68020-class core: the fixture program on each
// model, and tables of operands checked against wide-arithmetic models.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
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

// The word forms run from the start of the program to kWordsEnd, where the long forms begin and
// run to kLongsEnd. Both ends double as the return address that a final divide by zero stacks.
// kZeroDiv is the handler for that exception.
constexpr uint32_t kWordsEnd = 0x416, kLongsEnd = 0x43e, kZeroDiv = 0x802;
constexpr uint32_t X = 0x10, N = 8, Z = 4, V = 2, C = 1;

void set_ccr(uint32_t ccr) { m68x_set_ccr(ccr); }
uint32_t ccr(const M68020Machine& m) { return m.sr() & 0x1f; }
// The cycles of a column: 68000, 68010, 020 models.
int cyc(int col, int c0, int c1, int c2) { return col == 0 ? c0 : col == 1 ? c1 : c2; }

class M68020MulDiv : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020MulDiv, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// The steps follow the fixture's own order, so each block sets up the registers of the next
// instruction in memory. Adding or moving a block means changing the fixture with it.
TEST_P(M68020MulDiv, TheWordFormsEndWithKnownRegistersFlagsAndCycles) {
  const int model = GetParam(), col = column(model);
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_muldiv", model));
  auto& r = m68x_state.regs;

  // The remainder goes in the upper word and the quotient in the lower: 0xffff for -1 over 0xfffd
  // for -3.
  r[0] = uint32_t(-7);
  set_ccr(X);
  EXPECT_EQ(m.step(), cyc(col, 162, 126, 58)) << "divs.w #2,d0";
  EXPECT_EQ(m.d(0), 0xfffffffdu);  // q = -3, r = -1
  EXPECT_EQ(ccr(m), X | N);

  // The quotient 0x10000 is one more than an unsigned word can hold.
  r[1] = 0x00010000;
  set_ccr(C | Z);
  EXPECT_EQ(m.step(), cyc(col, 144, 112, 46)) << "divu.w #1,d1";
  EXPECT_EQ(m.d(1), 0x00010000u);  // overflow: kept, with N, Z and a set C
  EXPECT_EQ(ccr(m), Z | V | C);

  // As a signed word 0xffff is -1, so the quotient is +2^31.
  r[2] = 0xffff;
  r[3] = 0x80000000;
  set_ccr(N);
  EXPECT_EQ(m.step(), cyc(col, 158, 122, 56)) << "divs.w d2,d3";
  EXPECT_EQ(m.d(3), 0x80000000u);  // 2^31 does not fit: an overflow like any other
  EXPECT_EQ(ccr(m), N | V);

  // The flags are not reset here: V is still set from the overflow above, and the multiply has to
  // clear it. The 0x1234 in the upper word of D1 must not count.
  r[0] = 0xffff;
  r[1] = 0x1234ffff;
  EXPECT_EQ(m.step(), cyc(col, 54, 30, 27)) << "mulu.w d1,d0";
  EXPECT_EQ(m.d(0), 0xfffe0001u);
  EXPECT_EQ(ccr(m), N);

  // 0x1234 * -2 is -0x2468, which is 0xffffdb98 as a long.
  r[4] = 0xffff1234;
  set_ccr(X | V | C);
  EXPECT_EQ(m.step(), cyc(col, 58, 36, 29)) << "muls.w #-2,d4";
  EXPECT_EQ(m.d(4), 0xffffdb98u);  // the upper word ignored as input
  EXPECT_EQ(ccr(m), X | N);

  // 100 / 7 is 14 with 2 left over, giving 0x0002 over 0x000e.
  r[8] = 0x1000;
  m.set_word(0x1000, 7);
  r[5] = 100;
  EXPECT_EQ(m.step(), cyc(col, 144, 112, 48)) << "divu.w (a0)+,d5";
  EXPECT_EQ(m.d(5), 0x0002000eu);
  EXPECT_EQ(m.a(0), 0x1002u);

  r[1] = 0x55;
  set_ccr(X | N | C);
  // The cost is the normal divide plus the exception, in each column.
  EXPECT_EQ(m.step(), cyc(col, 144 + 38, 112 + 44, 46 + 38)) << "divu.w #0,d1";
  EXPECT_EQ(m.pc(), kZeroDiv);
  EXPECT_EQ(m.d(1), 0x55u);
  // The 68000 stacks the SR and the PC, 6 bytes. The 68010 adds a word with the format and vector
  // offset, and the 020 models add the address of the instruction as well.
  const uint32_t frame = col == 0 ? 6 : col == 1 ? 8 : 12;
  EXPECT_EQ(m.a(7), 0x10000 - frame);
  EXPECT_EQ(m.word(m.a(7)), 0x2700u | X | N);  // C cleared, the rest as they were
  EXPECT_EQ(m.lng(m.a(7) + 2), kWordsEnd);          // past the immediate
  if (col == 1) {
    EXPECT_EQ(m.word(0xfffe), 0x0014u);
  }
  if (col == 2) {
    // The 12-byte frame starts at 0xfff4, so its format word is at 0xfffa: format 2 with offset
    // 0x14, which is vector 5 times 4.
    EXPECT_EQ(m.word(0xfffa), 0x2014u);
    EXPECT_EQ(m.lng(0xfffc), kWordsEnd - 4);  // the instruction's own address
  }
}

TEST_P(M68020MulDiv, TheLongFormsRunOnThe68020Alone) {
  const int model = GetParam();
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_muldiv", model));
  m68x::jump(kWordsEnd);
  auto& r = m68x_state.regs;

  // The 68EC020 takes this branch too, although it shares its cycle column with the 68020.
  if (model != M68K_MODEL_68020) {
    const int exc[] = {34, 38, 20};
    EXPECT_EQ(m.step(), exc[column(model)]);
    EXPECT_EQ(m.pc(), 0x800u);
    EXPECT_EQ(m.lng(m.a(7) + 2), kWordsEnd + 2);  // the extension word not read
    return;
  }

  // 0xfffffffe00000001 is 0xffffffff squared, so the division is exact and gives the largest
  // quotient that fits. N follows its top bit even though the division is unsigned.
  r[1] = 0xffffffff;
  r[2] = 0xfffffffe;
  r[3] = 0x00000001;
  EXPECT_EQ(m.step(), 84) << "divu.l d1,d2:d3";
  EXPECT_EQ(m.d(3), 0xffffffffu);
  EXPECT_EQ(m.d(2), 0u);
  EXPECT_EQ(ccr(m), N);

  // D2:D3 together hold -7 as a 64-bit value; the quotient -3 replaces the low half and the
  // remainder -1 the high half.
  r[2] = 0xffffffff;
  r[3] = 0xfffffff9;
  EXPECT_EQ(m.step(), 88) << "divs.l #2,d2:d3";
  EXPECT_EQ(m.d(3), 0xfffffffdu);
  EXPECT_EQ(m.d(2), 0xffffffffu);

  r[1] = 0xffffffff;
  r[4] = 0x80000000;
  set_ccr(Z | C);
  EXPECT_EQ(m.step(), 84) << "divs.l d1,d4";
  EXPECT_EQ(m.d(4), 0x80000000u);  // 2^31 does not fit: overflow
  EXPECT_EQ(ccr(m), Z | V | C);

  // The product -15 is sign-extended through D2. Z, V and C are still set from the overflow above
  // and must be cleared.
  r[0] = uint32_t(-3);
  r[1] = 5;
  r[2] = 0;
  EXPECT_EQ(m.step(), 43) << "muls.l d1,d2:d0";
  EXPECT_EQ(m.d(2), 0xffffffffu);
  EXPECT_EQ(m.d(0), 0xfffffff1u);
  EXPECT_EQ(ccr(m), N);

  // The product is 2^32, whose low half is 0, so Z is set along with V.
  r[0] = r[1] = 0x10000;
  EXPECT_EQ(m.step(), 43) << "mulu.l d1,d0";
  EXPECT_EQ(m.d(0), 0u);
  EXPECT_EQ(ccr(m), Z | V);

  // This form divides D5 alone. D6 is not part of the dividend, so its 0x1234 is simply replaced
  // by the remainder.
  r[5] = uint32_t(-7);
  r[6] = 0x1234;
  EXPECT_EQ(m.step(), 88) << "divsl.l #2,d6:d5";
  EXPECT_EQ(m.d(5), 0xfffffffdu);
  EXPECT_EQ(m.d(6), 0xffffffffu);

  // The instruction is 8 bytes long: opcode, extension word and a long immediate. That is why the
  // two stacked addresses below differ by 8.
  EXPECT_EQ(m.step(), 88 + 38) << "divu.l #0,d1";
  EXPECT_EQ(m.pc(), kZeroDiv);
  EXPECT_EQ(m.lng(0xfff6), kLongsEnd);       // opcode + 8
  EXPECT_EQ(m.word(0xfffa), 0x2014u);
  EXPECT_EQ(m.lng(0xfffc), kLongsEnd - 8);  // the opcode's address
}

// ---- tables against wide arithmetic ---------------------------------------------------

// One instruction at the start of a program, run once per operand set.
class OneInsn {
 public:
  // ASSERT_TRUE cannot be used in a constructor, so the result of the load is kept and each test
  // has to check ok() before it runs anything.
  explicit OneInsn(std::initializer_list<uint16_t> code) {
    M68020Program p;
    p.code(M68020Program::kStart, code);
    ok_ = m_.load(p.bytes, M68K_MODEL_68020);
  }
  bool ok() const { return ok_; }
  // Runs it with D0-D2 given and the flags clear; the cycles.
  int run(uint32_t d0, uint32_t d1, uint32_t d2) {
    // Going back to the start lets one loaded program serve every operand pair.
    m68x::jump(M68020Program::kStart);
    m68x_state.regs[0] = d0, m68x_state.regs[1] = d1, m68x_state.regs[2] = d2;
    // An overflow keeps some of the old flags, so the tables can expect exactly V only because the
    // flags start clear.
    m68x_set_ccr(0);
    return m_.step();
  }
  M68020Machine& m() { return m_; }

 private:
  M68020Machine m_;
  bool ok_ = false;
};

// Edge values around the word and long limits, then 40 pseudo-random ones. The seed is fixed, so
// each call gives the same list and a failure can be repeated. The random shift of 0 to 31 bits
// mixes small and large magnitudes.
std::vector<uint32_t> operands() {
  std::vector<uint32_t> v = {0, 1, 2, 3, 7, 0x7fff, 0x8000, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0x80000001,
                             0xfffffffe, 0xffffffff, 0xfffffff9, 0x12345678, 0xffff8000, 0x00010001};
  std::mt19937 rng(38);
  for (int i = 0; i < 40; ++i) v.push_back(uint32_t(rng()) >> (rng() % 32));
  return v;
}

using i128 = __int128;
using u128 = unsigned __int128;

TEST(M68020MulDivTable, WordProductsMatchWideArithmetic) {
  for (bool sgn : {false, true}) {
    OneInsn mul({uint16_t(sgn ? 0xc1c1 : 0xc0c1)});  // mul?.w d1,d0
    ASSERT_TRUE(mul.ok());
    for (uint32_t a : operands())
      for (uint32_t b : operands()) {
        // Just the low words are multiplied: signed, 0xffff8000 and 0x8000 both count as -32768.
        const i128 x = sgn ? i128(int16_t(a)) : i128(a & 0xffff), y = sgn ? i128(int16_t(b)) : i128(b & 0xffff);
        mul.run(a, b, 0);
        EXPECT_EQ(mul.m().d(0), uint32_t(x * y)) << std::hex << a << " * " << b << " signed " << sgn;
        // A product of two words always fits in a long, so V and C are expected clear.
        EXPECT_EQ(ccr(mul.m()), ((uint32_t(x * y) >> 31) ? N : 0) | (x * y == 0 ? Z : 0));
      }
  }
}

TEST(M68020MulDivTable, WordQuotientsMatchWideArithmetic) {
  for (bool sgn : {false, true}) {
    OneInsn div({uint16_t(sgn ? 0x81c1 : 0x80c1)});  // div?.w d1,d0
    ASSERT_TRUE(div.ok());
    for (uint32_t a : operands())
      for (uint32_t b : operands()) {
        const i128 n = sgn ? i128(int32_t(a)) : i128(a), dv = sgn ? i128(int16_t(b)) : i128(b & 0xffff);
        // The divisor is the low word, so an operand such as 0x10000 also counts as zero here and
        // would make the division below undefined.
        if (dv == 0) continue;
        div.run(a, b, 0);
        const i128 q = n / dv, rem = n % dv;  // truncated toward zero, as the chip
        if (q < (sgn ? -32768 : 0) || q > (sgn ? 32767 : 65535)) {
          EXPECT_EQ(div.m().d(0), a) << std::hex << a << " / " << b << " signed " << sgn;
          EXPECT_EQ(ccr(div.m()), V);
        } else {
          EXPECT_EQ(div.m().d(0), (uint32_t(rem) & 0xffff) << 16 | (uint32_t(q) & 0xffff))
              << std::hex << a << " / " << b << " signed " << sgn;
          // N is bit 15, the top of the quotient, not bit 31 of the register. With a quotient of 0
          // and a remainder of 5, D0 is not zero but Z is set.
          EXPECT_EQ(ccr(div.m()), ((uint32_t(q) & 0x8000) ? N : 0) | (q == 0 ? Z : 0));
        }
      }
  }
}

TEST(M68020MulDivTable, LongProductsMatchWideArithmetic) {
  // Bit 0 of kind selects signed and bit 1 the 64-bit product in D2:D0.
  for (int kind = 0; kind < 4; ++kind) {
    const bool sgn = kind & 1, wide = kind & 2;
    // mul?.l d1,d2:d0 or mul?.l d1,d0
    OneInsn mul({0x4c01, uint16_t((sgn ? 0x800 : 0) | (wide ? 0x400 : 0) | 2)});
    ASSERT_TRUE(mul.ok());
    for (uint32_t a : operands())
      for (uint32_t b : operands()) {
        // D2 starts with a filler, so the 32-bit form can be seen to leave it alone.
        EXPECT_EQ(mul.run(a, b, 0x5a5a5a5a), 43);
        const i128 p = sgn ? i128(int32_t(a)) * int32_t(b) : i128(a) * i128(b);
        const uint32_t lo = uint32_t(p), hi = uint32_t(u128(p) >> 32);
        EXPECT_EQ(mul.m().d(0), lo) << std::hex << a << " * " << b << " kind " << kind;
        if (wide) {
          EXPECT_EQ(mul.m().d(2), hi);
          EXPECT_EQ(ccr(mul.m()), ((hi >> 31) ? N : 0) | (p == 0 ? Z : 0));
        } else {
          EXPECT_EQ(mul.m().d(2), 0x5a5a5a5au);
          // The long result is good if extending it gives the full product back. 0x8000 * 0x10000
          // is 2^31: it fits unsigned, but signed its low half reads as -2^31, so V is expected.
          const bool fits = sgn ? p == i128(int32_t(lo)) : p == i128(lo);
          EXPECT_EQ(ccr(mul.m()), ((lo >> 31) ? N : 0) | (lo == 0 ? Z : 0) | (fits ? 0 : V));
        }
      }
  }
}

TEST(M68020MulDivTable, LongQuotientsMatchWideArithmetic) {
  for (int kind = 0; kind < 4; ++kind) {
    const bool sgn = kind & 1, wide = kind & 2;
    // div?.l d1,d2:d0 (64-bit dividend) or div?l.l d1,d2:d0 (32-bit)
    OneInsn div({0x4c41, uint16_t((sgn ? 0x800 : 0) | (wide ? 0x400 : 0) | 2)});
    ASSERT_TRUE(div.ok());
    for (uint32_t lo : operands())
      for (uint32_t d : operands()) {
        if (d == 0) continue;
        // An unsigned quotient fits in 32 bits exactly when the high half is below the divisor, so
        // d - 1 is the last value that fits and d the first that overflows.
        for (uint32_t hi : {0u, 1u, 0xffffffffu, d - 1, d, lo}) {
          // The 32-bit form does not read D2, so a zero there is enough.
          if (!wide && hi != 0) continue;
          div.run(lo, d, hi);
          i128 n;
          if (wide) {
            const uint64_t w = uint64_t(hi) << 32 | lo;
            n = sgn ? i128(int64_t(w)) : i128(w);
          } else {
            n = sgn ? i128(int32_t(lo)) : i128(lo);
          }
          // In 128 bits even the lowest 64-bit dividend can be divided by -1, which would overflow
          // in int64_t.
          const i128 dv = sgn ? i128(int32_t(d)) : i128(d);
          const i128 q = n / dv, rem = n % dv;
          bool fits = sgn ? q >= INT32_MIN && q <= INT32_MAX : q >= 0 && q <= UINT32_MAX;
          // The chip's 64-bit signed division overflows on any quotient of
          // -2^31 but the one of 0x00000000:0x80000000 / -1.
          if (sgn && wide && q == INT32_MIN) fits = hi == 0 && lo == 0x80000000u && d == 0xffffffffu;
          const std::string what = "kind " + std::to_string(kind) + " " + std::to_string(hi) + ":" +
                                   std::to_string(lo) + " / " + std::to_string(d);
          if (!fits) {
            // On overflow both halves of the dividend have to stay as they were given.
            EXPECT_EQ(div.m().d(0), lo) << what;
            EXPECT_EQ(div.m().d(2), wide ? hi : 0u) << what;
            EXPECT_EQ(ccr(div.m()), V) << what;
          } else {
            EXPECT_EQ(div.m().d(0), uint32_t(q)) << what;
            EXPECT_EQ(div.m().d(2), uint32_t(rem)) << what;
            EXPECT_EQ(ccr(div.m()), ((uint32_t(q) >> 31) ? N : 0) | (q == 0 ? Z : 0)) << what;
          }
        }
      }
  }
}

}  // namespace
