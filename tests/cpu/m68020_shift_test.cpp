// Shifts and rotates on the 68020-class core: every kind, size and model
// against a one-bit-at-a-time model of the instruction, at the counts where
// the rules change, with the cycles of each form.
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

// The order is part of the encoding that reg_opcode builds: the low bit of a kind is the direction
// (1 is left) and kind >> 1 is the type field, from 0 for the arithmetic shifts to 3 for the plain
// rotates. ROL is 7, so left and type 3. kKindNames is indexed by the same values, and rotate()
// relies on ROR and ROL coming last.
enum Kind { ASR, ASL, LSR, LSL, ROXR, ROXL, ROR, ROL };
const char* const kKindNames[] = {"asr", "asl", "lsr", "lsl", "roxr", "roxl", "ror", "rol"};
bool through_x(int k) { return k == ROXR || k == ROXL; }
bool rotate(int k) { return k >= ROR; }

struct Outcome {
  uint32_t value;
  uint32_t ccr;  // X N Z V C
};

// The instruction one bit at a time.
Outcome reference(int kind, int bits, uint32_t v, uint32_t count, uint32_t ccr_in) {
  const uint32_t mask = bits == 32 ? 0xffffffffu : (1u << bits) - 1, msb = 1u << (bits - 1);
  v &= mask;
  // These are the flags of a zero count, when the loop never runs: X stays, V is 0, and C is 0
  // except that ROXR and ROXL copy X into it.
  uint32_t x = (ccr_in >> 4) & 1, c = through_x(kind) ? x : 0, ov = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t top = (v & msb) ? 1 : 0, low = v & 1;
    switch (kind) {
      case ASR: c = low; v = (v >> 1) | (v & msb); break;
      // V is sticky: it records a sign change at any step, not just between the first and last
      // value. The byte 0x40 becomes 0x80 and then 0x00, changing sign twice, and V remains 1.
      case ASL: c = top; v = (v << 1) & mask; ov |= ((v & msb) ? 1u : 0u) != top; break;
      case LSR: c = low; v >>= 1; break;
      case LSL: c = top; v = (v << 1) & mask; break;
      case ROR: c = low; v = (v >> 1) | (low ? msb : 0); break;
      case ROL: c = top; v = ((v << 1) | top) & mask; break;
      case ROXR: c = low; v = (v >> 1) | (x ? msb : 0); break;
      default: c = top; v = ((v << 1) | x) & mask; break;
    }
    // X follows the bit shifted out, and ROXR and ROXL feed it back in on the next step. ROR and
    // ROL leave it as it came in.
    if (!rotate(kind)) x = c;
  }
  return {v, x << 4 | ((v & msb) ? 8u : 0u) | (v == 0 ? 4u : 0u) | ov << 1 | c};
}

// Base cycles (68000, 68010, 020 models) of the register forms.
int reg_base(int kind, int bits, bool from_reg, int col) {
  // The base holds no per-bit cost; the callers add 2 cycles a bit in these columns. In the 020
  // column they add 1 a bit for a register count and nothing for an immediate one.
  if (col < 2) return bits == 32 ? 8 : 6;
  switch (kind) {
    case ASR: return 6;
    case ASL: return 8;
    case LSR: case LSL: return from_reg ? 6 : 4;
    case ROR: case ROL: return 8;
    default: return 12;
  }
}

// Bits 9-11 hold either the immediate count or the number of Dx, so field must be 0 when from_reg
// is set or the two would be ORed together. ROXR.B D1,D0 gives 0xe000 | 1 << 9 | 0x20 | 2 << 3 =
// 0xe230. An immediate field of 0 stands for a count of 8.
uint16_t reg_opcode(int kind, int bits, bool from_reg, uint32_t field, int dx, int dy) {
  const uint32_t size = bits == 8 ? 0 : bits == 16 ? 1 : 2;
  return uint16_t(0xe000 | field << 9 | (kind & 1) << 8 | size << 6 | uint32_t(from_reg) << 5 | (kind >> 1) << 3 |
                  uint32_t(dy)) |
         uint16_t(from_reg ? uint32_t(dx) << 9 : 0);
}

class M68020Shift : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_TRUE(m.load(M68020Program().bytes, GetParam())); }
  // Runs one opcode (and extension words) at the start address.
  int run(std::initializer_list<uint16_t> words) {
    uint32_t a = M68020Program::kStart;
    for (uint16_t w : words) m.set_word(a, w), a += 2;
    m68x_state.pc = M68020Program::kStart;
    // Each call overwrites the same address, so a long prefetched for the last opcode could
    // otherwise be executed in place of the new words.
    m68x_state.prefetch_addr = 1;  // no aligned address: refill
    return m.step();
  }
  M68020Machine m;
};
INSTANTIATE_TEST_SUITE_P(All, M68020Shift, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// The top bits of an operand differ by size: 0x4000c040 is 0x40 as a byte and 0xc040 as a word, so
// the first ASL step changes the sign of the byte and the long but not of the word.
constexpr uint32_t kOperands[] = {0x00000000, 0x00000001, 0x80000000, 0x12345680, 0xc0000081, 0x7fffffff,
                                  0xffffffff, 0x4000c040};

TEST_P(M68020Shift, ARegisterCountAtEveryEdgeMatchesTheBitModel) {
  const int col = column(GetParam());
  const int shift_cost = col < 2 ? 2 : 1;
  for (int kind = ASR; kind <= ROL; ++kind) {
    for (int bits : {8, 16, 32}) {
      // A register count is taken modulo 64: 64 acts as 0 and 0x141 (5 * 64 + 1) as 1. Counts from
      // 32 to 63 are real shifts past the operand, and bits + 1 is a full turn of the ring that
      // ROXR and ROXL form with X.
      const uint32_t counts[] = {0, 1, uint32_t(bits - 1), uint32_t(bits), uint32_t(bits + 1), 32, 33, 63, 64, 0x141};
      for (uint32_t count : counts) {
        for (uint32_t v : kOperands) {
          for (uint32_t x : {0u, 1u}) {
            SCOPED_TRACE(std::string(kKindNames[kind]) + "." + std::to_string(bits) + " by " + std::to_string(count) +
                         " of " + std::to_string(v) + " X=" + std::to_string(x));
            m68x_state.regs[1] = count;
            m68x_state.regs[0] = v;
            // Both values set N, Z and V, so a flag that the instruction has to clear shows up if
            // it is left stale.
            m68x_set_ccr(x ? 0x1f : 0x0e);
            const uint32_t ccr_in = m.sr() & 0x1f;
            const int cycles = run({reg_opcode(kind, bits, true, 0, 1, 0)});
            const Outcome want = reference(kind, bits, v, count & 63, ccr_in);
            const uint32_t mask = bits == 32 ? 0xffffffffu : (1u << bits) - 1;
            // The bits above the operand size must come through: LSR.B by 1 of 0x12345680 leaves
            // 0x12345640.
            EXPECT_EQ(m.d(0), (v & ~mask) | want.value);
            EXPECT_EQ(m.sr() & 0x1f, want.ccr);
            EXPECT_EQ(cycles, reg_base(kind, bits, true, col) + shift_cost * int(count & 63));
          }
        }
      }
    }
  }
}

TEST_P(M68020Shift, AnImmediateCountMatchesTheBitModelAndCostsItsTableEntry) {
  const int col = column(GetParam());
  for (int kind = ASR; kind <= ROL; ++kind) {
    for (int bits : {8, 16, 32}) {
      for (uint32_t field = 0; field < 8; ++field) {
        const uint32_t count = field ? field : 8;
        for (uint32_t v : kOperands) {
          SCOPED_TRACE(std::string(kKindNames[kind]) + "." + std::to_string(bits) + " #" + std::to_string(count) +
                       " of " + std::to_string(v));
          m68x_state.regs[5] = v;
          m68x_set_ccr(0x10);
          const int cycles = run({reg_opcode(kind, bits, false, field, 0, 5)});
          const Outcome want = reference(kind, bits, v, count, 0x10);
          const uint32_t mask = bits == 32 ? 0xffffffffu : (1u << bits) - 1;
          EXPECT_EQ(m.d(5), (v & ~mask) | want.value);
          EXPECT_EQ(m.sr() & 0x1f, want.ccr);
          EXPECT_EQ(cycles, reg_base(kind, bits, false, col) + (col < 2 ? 2 * int(count) : 0));
        }
      }
    }
  }
}

TEST_P(M68020Shift, TheNamedEdgesGiveTheirResults) {
  struct Case {
    const char* what;
    uint16_t op;  // Dx = D1, Dy = D0
    uint32_t d1, d0_in, ccr_in, d0_out, ccr_out;
  };
  // By 32 the last bit out of 0x80000000 is bit 31, so C and X are 1; by 33 a zero follows it and
  // clears both. ROXR.L turns a 33-bit ring, so 32 steps right equal one step left: 0x80000001
  // with X set gives 0x00000003, and X takes the old bit 31.
  const Case cases[] = {
      {"lsr.l d1,d0 by 32", 0xe2a8, 32, 0x80000000, 0, 0, 0x15},
      {"lsr.l d1,d0 by 33", 0xe2a8, 33, 0x80000000, 0x10, 0, 0x04},
      {"asl.l d1,d0 by 32", 0xe3a0, 32, 1, 0, 0, 0x17},
      {"rol.b d1,d0 by 8", 0xe338, 8, 0x12345681, 0x10, 0x12345681, 0x19},
      {"roxr.b d1,d0 by 9", 0xe230, 9, 0x000000aa, 0x10, 0x000000aa, 0x19},
      {"roxr.l d1,d0 by 32", 0xe2b0, 32, 0x80000001, 0x10, 0x00000003, 0x11},
      {"roxl.l d1,d0 by 33", 0xe3b0, 33, 0x00000005, 0x10, 0x00000005, 0x11},
      {"asr.b d1,d0 by 8", 0xe220, 8, 0x00000080, 0, 0x000000ff, 0x19},
      {"asr.b d1,d0 by 0", 0xe220, 0, 0x00000080, 0x10, 0x00000080, 0x18},
      {"lsl.l d0,d0 takes the count before the shift", 0xe1a8, 0, 0x00000001, 0x10, 0x00000002, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m68x_state.regs[1] = c.d1;
    m68x_state.regs[0] = c.d0_in;
    m68x_set_ccr(c.ccr_in);
    run({c.op});
    EXPECT_EQ(m.d(0), c.d0_out);
    EXPECT_EQ(m.sr() & 0x1f, c.ccr_out);
  }
}

TEST_P(M68020Shift, ImmediateCountsCostTwoCyclesABitOnTheOlderModels) {
  const int col = column(GetParam());
  struct Case {
    const char* what;
    uint16_t op;
    int cycles[3];
  };
  const Case cases[] = {
      {"asr.b #1,d0", 0xe200, {8, 8, 6}},   {"asr.b #8,d0", 0xe000, {22, 22, 6}},
      {"asr.l #8,d0", 0xe080, {24, 24, 6}}, {"lsl.w #3,d0", 0xe748, {12, 12, 4}},
      {"ror.b #8,d0", 0xe018, {22, 22, 8}}, {"roxl.l #1,d5", 0xe395, {10, 10, 12}},
  };
  for (const Case& c : cases) EXPECT_EQ(run({c.op}), c.cycles[col]) << c.what;
}

TEST_P(M68020Shift, MemoryFormsShiftOneWordByOneBit) {
  const int col = column(GetParam());
  using zolt_test::M68020Program;
  struct Case {
    const char* what;
    std::initializer_list<uint16_t> code;
    int kind;
    uint32_t address;       // of the word
    uint32_t a0_after;
    int cycles[3];
  };
  // A0 = 0x3000 before each case.
  const Case cases[] = {
      {"asl.w (a0)+", {0xe1d8}, ASL, 0x3000, 0x3002, {12, 12, 10}},
      {"asr.w -(a0)", {0xe0e0}, ASR, 0x2ffe, 0x2ffe, {14, 14, 10}},
      {"lsr.w (a0)", {0xe2d0}, LSR, 0x3000, 0x3000, {12, 12, 9}},
      {"lsl.w (16,a0)", {0xe3e8, 0x0010}, LSL, 0x3010, 0x3000, {16, 16, 10}},
      {"ror.w (4,a0,d2.w)", {0xe6f0, 0x2004}, ROR, 0x3008, 0x3000, {18, 18, 14}},
      {"rol.w (0x3020).w", {0xe7f8, 0x3020}, ROL, 0x3020, 0x3000, {16, 16, 11}},
      {"roxr.w (0x3040).l", {0xe4f9, 0x0000, 0x3040}, ROXR, 0x3040, 0x3000, {20, 20, 9}},
      {"roxl.w (a0)+", {0xe5d8}, ROXL, 0x3000, 0x3002, {12, 12, 9}},
  };
  for (const Case& c : cases) {
    // 0x4000 changes sign under ASL and sets V, 0xc000 does not; 0x0001 under ASR or LSR gives
    // zero with C and X set.
    for (uint32_t v : {0x4000u, 0x8001u, 0xc000u, 0x0001u}) {
      SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(v));
      // Postincrement and predecrement change A0, so it is set again for each operand. D2 is the
      // index of (4,a0,d2.w): 0x3000 + 4 + 4 = 0x3008.
      m68x_state.regs[8] = 0x3000;
      m68x_state.regs[2] = 4;
      m.set_word(c.address, uint16_t(v));
      m68x_set_ccr(0x10);
      EXPECT_EQ(run(c.code), c.cycles[col]);
      const Outcome want = reference(c.kind, 16, v, 1, 0x10);
      EXPECT_EQ(m.word(c.address), want.value);
      EXPECT_EQ(m.sr() & 0x1f, want.ccr);
      EXPECT_EQ(m.a(0), c.a0_after);
    }
  }
}

}  // namespace
