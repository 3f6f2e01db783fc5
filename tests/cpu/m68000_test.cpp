#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "cpu/m68000/m68000_ops.h"
#include "log.h"
#include "memory.h"
#include "support/m68k_machine.h"

using zolt_test::M68kMachine;

namespace {

using Image = zolt_test::M68kImage;

uint32_t marker(const M68kMachine& m, uint32_t slot = 0) { return m.lng(0x3f0 + 4 * slot); }

TEST(M68000Fixture, MoveqDbfCosts116) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_dbf"));
  EXPECT_EQ(m.pc(), 0x400u);
  EXPECT_EQ(m.a(7), 0x1f0000u);
  EXPECT_EQ(m.run_to_halt(), 116);
  EXPECT_EQ(m.d(0), 0xffffu);
}

TEST(M68000Fixture, DivuByZeroTakesVector5For80Cycles) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_divzero"));
  EXPECT_EQ(m.step(), 4);   // MOVE.L #imm,D1
  EXPECT_EQ(m.step(), 4);   // MOVEQ
  EXPECT_EQ(m.step(), 80);  // DIVU D2,D1: 133 - 95 + 42
  EXPECT_EQ(m.d(1), 0x12345678u);
  EXPECT_EQ(m.a(7), 0x1f0000u - 6);
  EXPECT_EQ(m.lng(m.a(7) + 2), marker(m));  // the next instruction
  EXPECT_EQ(m.word(m.a(7)), 0x2704);  // Z from the MOVEQ
  EXPECT_EQ(cpu_readop16(m.pc()), 0x60fe);
}

uint16_t raise_level2(uint32_t, uint16_t) {
  m68000_set_irq_line(2, ASSERT_LINE);
  return 0;
}
void raise_on_write(uint32_t offset, uint16_t data) { raise_level2(offset, data); }

TEST(M68000Fixture, UserModeInterruptSwapsStacksFor46Cycles) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_userirq"));
  M68kMachine::io_write = raise_on_write;
  EXPECT_EQ(m.step(), 24);  // LEA abs.L
  EXPECT_EQ(m.step(), 4);   // MOVE A0,USP
  EXPECT_EQ(m.step(), 12);  // MOVE #0,SR: user mode
  EXPECT_EQ(m.sr(), 0x0000);
  EXPECT_EQ(m.a(7), 0x180000u);
  EXPECT_EQ(m.step(), 16);  // MOVE.W #1,abs.L: the handler raises level 2
  EXPECT_EQ(M68kMachine::io_writes, 1);
  EXPECT_EQ(m.pc(), marker(m));  // not taken inside the instruction
  EXPECT_EQ(m.step(), 46);       // taken at the boundary
  EXPECT_EQ(m.sr(), 0x2200);
  EXPECT_EQ(m.a(7), 0x1f0000u - 6);
  EXPECT_EQ(m68000_context.usp, 0x180000u);
  EXPECT_EQ(m.word(m.a(7)), 0x0000);
  EXPECT_EQ(m.lng(m.a(7) + 2), marker(m));
  EXPECT_EQ(cpu_readop16(m.pc()), 0x60fe);
}

TEST(M68000Fixture, InterruptFromOutsideIsTakenAtOnceWithoutTouchingTheSlice) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_userirq"));
  for (int i = 0; i < 3; ++i) m.step();
  ASSERT_EQ(m.sr(), 0x0000);
  m68x_icount = 1234;
  m68000_set_irq_line(1, ASSERT_LINE);
  EXPECT_EQ(m68x_icount, 1234);
  EXPECT_EQ(m.sr(), 0x2100);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x400u + 6 + 2 + 4);  // the MOVE.W after MOVE to SR
  EXPECT_EQ(m68000_context.level, 0u);
}

TEST(M68000Fixture, StopThenExecuteReturnsTheBudget) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_stop"));
  EXPECT_EQ(m68000_execute(100), 104);  // STOP ends the slice at -4
  EXPECT_EQ(m68000_context.level, 0x80u);
  EXPECT_EQ(m.pc(), marker(m));
  // Poison the next opcode: a fetch would take the illegal vector.
  m.set_word(marker(m), 0x4afc);
  EXPECT_EQ(m68000_execute(1000), 1000);
  EXPECT_EQ(m.pc(), marker(m));
  EXPECT_EQ(m.sr(), 0x2000);
  m68000_set_irq_line(1, ASSERT_LINE);
  EXPECT_EQ(m68000_context.level, 0u);
  EXPECT_EQ(m.lng(m.a(7) + 2), marker(m));
  EXPECT_EQ(m.sr(), 0x2100);
  EXPECT_EQ(cpu_readop16(m.pc()), 0x60fe);
}

// The cycle matrix and the flag edges: the fixture's table lists, per
// instruction address, the cycles, the CCR after it or D0 after it.
TEST(M68000Matrix, CyclesAndFlagsPerFamilyAndMode) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_matrix"));
  uint32_t begin = m.lng(0x3f0), end = m.lng(0x3f4);
  ASSERT_LT(begin, end);
  struct Expect {
    uint32_t addr, kind, value;
  };
  std::vector<Expect> table;
  for (uint32_t a = begin; a < end; a += 12) table.push_back({m.lng(a), m.word(a + 4), m.lng(a + 8)});
  size_t checked = 0;
  for (int steps = 0; steps < 20000 && cpu_readop16(m.pc()) != 0x60fe; ++steps) {
    uint32_t pc = m.pc();
    int cycles = m.step();
    for (const Expect& e : table) {
      if (e.addr != pc) continue;
      ++checked;
      char where[64];
      std::snprintf(where, sizeof where, "instruction at %06X (opcode %04X)", pc, cpu_readop16(pc));
      if (e.kind == 0) EXPECT_EQ(cycles, int(e.value)) << where;
      else if (e.kind == 1) EXPECT_EQ(m.sr() & 0x1f, int(e.value)) << where;
      else EXPECT_EQ(m.d(0), e.value) << where;
    }
  }
  EXPECT_EQ(cpu_readop16(m.pc()), 0x60fe);
  EXPECT_EQ(checked, table.size());
}

// Every opcode word reaches the handler its family gives.
TEST(M68000Dispatch, Census) {
  m68000_build_dispatch_table();
  M68000Handler illegal = m68000_dispatch_table[0x4afc];
  M68000Handler line_a = m68000_dispatch_table[0xa000];
  M68000Handler line_f = m68000_dispatch_table[0xf000];
  M68000Handler moveq = m68000_dispatch_table[0x7000];
  int illegal_count = 0;
  std::set<M68000Handler> distinct;
  for (uint32_t op = 0; op < 0x10000; ++op) {
    M68000Handler h = m68000_dispatch_table[op];
    distinct.insert(h);
    if (h == illegal) ++illegal_count;
    if (op >= 0xa000 && op <= 0xafff) EXPECT_EQ(h, line_a) << std::hex << op;
    else if (op >= 0xf000) EXPECT_EQ(h, line_f) << std::hex << op;
    else if (op >= 0x7000 && op <= 0x7fff) EXPECT_EQ(h, moveq) << std::hex << op;
    else {
      EXPECT_NE(h, line_a) << std::hex << op;
      EXPECT_NE(h, line_f) << std::hex << op;
      EXPECT_NE(h, moveq) << std::hex << op;
    }
  }
  EXPECT_EQ(illegal_count, 8812);
  // Words of later models that border real instructions.
  for (uint32_t op : {0x0e10u, 0x06c0u, 0x4afau, 0x4a3cu,
                      0x4a7bu, 0x49c8u, 0x4e7cu, 0x1048u, 0xe8c0u, 0x4c00u})
    EXPECT_EQ(m68000_dispatch_table[op], illegal) << std::hex << op;
  for (uint32_t op : {0x4e71u, 0x4a7cu - 0x3cu + 0x08u, 0x49c0u, 0x7100u, 0x4a48u, 0x4a88u, 0xb009u, 0x1009u})
    EXPECT_NE(m68000_dispatch_table[op], illegal) << std::hex << op;
}

// MOVE from CCR, RTD and MOVEC have handlers of their own that find the
// CPU version at 0 and take the illegal-instruction vector.
uint16_t io_echo(uint32_t offset) { return uint16_t(0xa000 | offset); }

// Long accesses whose words lie in different pages reach each word's own
// range; one inside a page is its two words (at an odd address, the aligned
// words, as for a word access).
TEST(M68000Memory, LongAccessesAcrossPageEdgesReachEachWordsRange) {
  M68kMachine m;
  Image img;
  img.lng(0, 0x1f0000);
  img.lng(4, 0x400);
  img.code(0x400, {0x23fc, 0x1122, 0x3344, 0x001f, 0xfffe,   // move.l #$11223344,$1ffffe (RAM | unmapped)
                   0x23fc, 0x5566, 0x7788, 0x002f, 0xfffe,   // move.l #$55667788,$2ffffe (unmapped | port)
                   0x23fc, 0x99aa, 0xbbcc, 0x0000, 0x07fe,   // move.l #$99aabbcc,$7fe (two RAM pages)
                   0x2239, 0x002f, 0xfffe,                   // move.l $2ffffe,d1
                   0x2439, 0x001f, 0xfffe,                   // move.l $1ffffe,d2
                   0x2639, 0x0000, 0x07fe,                   // move.l $7fe,d3
                   0x2839, 0x0000, 0x1000,                   // move.l $1000,d4 (inside a page)
                   0x2a39, 0x0000, 0x1001,                   // move.l $1001,d5 (the aligned words)
                   0x60fe});
  img.lng(0x1000, 0xdeadbeef);
  ASSERT_TRUE(m.load(img.bytes));
  uint32_t written = 0;
  static uint32_t* sink;
  sink = &written;
  M68kMachine::io_read = io_echo;
  M68kMachine::io_write = [](uint32_t offset, uint16_t data) { *sink = offset << 16 | data; };
  ASSERT_GT(m.run_to_halt(), 0);
  EXPECT_EQ(m.word(0x1ffffe), 0x1122);
  EXPECT_EQ(M68kMachine::io_writes, 1);
  EXPECT_EQ(written, 0x7788u);  // offset 0 of the port range
  EXPECT_EQ(m.lng(0x7fe), 0x99aabbccu);
  const uint32_t unmapped = memory_readword_d16be_a24(0x200000);
  EXPECT_EQ(m.d(1), unmapped << 16 | 0xa000);
  EXPECT_EQ(m.d(2), 0x11220000u | unmapped);
  EXPECT_EQ(m.d(3), 0x99aabbccu);
  EXPECT_EQ(m.d(4), 0xdeadbeefu);
  EXPECT_EQ(m.d(5), 0xdeadbeefu);
}

// Four million cycles of NOP and BRA in one slice: dispatch takes no stack
// per instruction at any optimisation level (the slice would overflow it).
TEST(M68000Dispatch, ALongSliceRunsInConstantStack) {
  M68kMachine m;
  Image img;
  img.lng(0, 0x1f0000);
  img.lng(4, 0x400);
  img.code(0x400, {0x4e71, 0x4e71, 0x60fa});  // nop; nop; bra.s 0x400
  ASSERT_TRUE(m.load(img.bytes));
  const int used = m68000_execute(4000000);
  EXPECT_GE(used, 4000000);
  EXPECT_LT(used, 4000000 + 10);
  EXPECT_GE(m.pc(), 0x400u);
  EXPECT_LE(m.pc(), 0x404u);
}

// The chain of handlers keeps one depth of stack over a long slice: a port
// written on every pass sees the same frame each time where the handlers
// jump to each other, and stays within the chain's bound where they call.
uintptr_t frame_lo, frame_hi;
void note_frame(uint32_t, uint16_t) {
  const auto f = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  frame_lo = std::min(frame_lo, f);
  frame_hi = std::max(frame_hi, f);
}
TEST(M68000Dispatch, ALongSliceWithPortWritesKeepsItsStackDepth) {
  M68kMachine m;
  Image img;
  img.lng(0, 0x1f0000);
  img.lng(4, 0x400);
  img.code(0x400, {0x33c0, 0x0030, 0x0000, 0x4e71, 0x60f6});  // move.w d0,$300000; nop; bra.s 0x400
  ASSERT_TRUE(m.load(img.bytes));
  frame_lo = UINTPTR_MAX;
  frame_hi = 0;
  M68kMachine::io_write = note_frame;
  m68000_execute(4000000);
  EXPECT_GT(M68kMachine::io_writes, 100000);
  EXPECT_LT(frame_hi - frame_lo, 0x10000u);
}

TEST(M68000Dispatch, The68010InstructionsAreIllegal) {
  for (std::initializer_list<uint16_t> code : {std::initializer_list<uint16_t>{0x42c0}, {0x42f9, 0, 0x100}, {0x4e74, 4},
                                               {0x4e7a, 0x0801}, {0x4e7b, 0x1000}}) {
    Image img;
    img.lng(0, 0x1000);
    img.lng(4, 0x400);
    img.lng(16, 0x800);
    img.code(0x400, code);
    img.code(0x800, {0x60fe});
    M68kMachine m;
    ASSERT_TRUE(m.load(img.bytes));
    EXPECT_NE(m68000_dispatch_table[*code.begin()], m68000_dispatch_table[0x4afc]);
    EXPECT_EQ(m.step(), 38) << std::hex << *code.begin();
    EXPECT_EQ(m.pc(), 0x800u);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x400u);
  }
}

void quiet(const char*) {}

// Every opcode word once, from random registers and extension words, in
// both modes: each charges between 4 and 200 cycles and leaves PC inside
// the bus. Under the sanitizers this also finds undefined behaviour and
// stray accesses in any handler.
TEST(M68000Dispatch, EveryOpcodeRunsFromRandomState) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  log_set_sink(quiet);
  std::mt19937 rng(68000);
  for (uint32_t op = 0; op < 0x10000; ++op) {
    for (uint32_t v = 0; v < 256; ++v) m.set_word(4 * v, 0), m.set_word(4 * v + 2, 0x800);
    m.set_word(0x800, 0x60fe);
    m.set_word(0x1000, uint16_t(op));
    for (uint32_t a = 0x1002; a < 0x1010; a += 2) m.set_word(a, uint16_t(rng()));
    for (int r = 0; r < 8; ++r) m68000_context.dar[r] = rng();
    for (int r = 8; r < 16; ++r) m68000_context.dar[r] = 0x10000 + (rng() & 0x1dfffe);
    m68000_context.usp = 0x10000 + (rng() & 0x1dfffe);
    m68000_context.ssp = 0x10000 + (rng() & 0x1dfffe);
    m68000_context.sr_high = (rng() & 1) ? 0x27 : 0x07;
    m68000_context.level = 0;
    m68000_context.pc = 0x1000;
    activecpu_set_op_base(0x1000);
    int cycles = m.step();
    EXPECT_GE(cycles, 4) << std::hex << op;
    EXPECT_LE(cycles, 200) << std::hex << op;
    EXPECT_LE(m.pc(), 0xffffffu) << std::hex << op;
    m68000_context.halted = 0;
  }
  log_set_sink(nullptr);
}

// The register shifts and rotates against a model that moves one bit at a
// time: every count 0-70 (taken modulo 64), each size, both X values and a
// spread of operands, comparing the result, X N Z V C and the cycles.
struct ShiftModel {
  uint32_t v, x, n, z, ov, c;
};
ShiftModel shift_model(int type, bool left, int bytes, uint32_t v, uint32_t count, uint32_t x, uint32_t c) {
  const int w = bytes * 8;
  const uint32_t mask = bytes == 4 ? 0xffffffffu : (1u << w) - 1;
  const uint32_t top = 1u << (w - 1);
  v &= mask;
  uint32_t ov = 0;
  if (count == 0) {
    if (type == 2) c = x;        // ROXL, ROXR: C = X
    else c = 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t out = left ? (v & top) != 0 : v & 1;
    uint32_t in = 0;
    if (type == 0 && !left) in = (v & top) != 0;  // ASR: the sign
    if (type == 2) in = x;                        // ROX: through X
    if (type == 3) in = out;                      // RO
    uint32_t before = v & top;
    v = left ? ((v << 1) | in) & mask : (v >> 1) | (in ? top : 0);
    if (type == 0 && left && (v & top) != before) ov = 1;
    c = out;
    if (type != 3) x = out;
  }
  return {v, x, (v & top) != 0, v == 0, ov, c};
}

TEST(M68000Shifts, RegisterFormsMatchABitSerialModel) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  const uint32_t values[] = {0, 1, 0x80, 0x7f, 0x8000, 0x4001, 0x80000000u, 0xffffffffu, 0x12345678, 0xc0000001u, 0x55aa55aau};
  int checked = 0;
  for (int type = 0; type < 4; ++type)
    for (int left = 0; left < 2; ++left)
      for (int size = 0; size < 3; ++size)
        for (uint32_t count = 0; count <= 70; ++count)
          for (uint32_t v : values)
            for (uint32_t x = 0; x < 2; ++x) {
              const int bytes = 1 << size;
              uint16_t op = uint16_t(0xe000 | 1 << 9 | left << 8 | size << 6 | 1 << 5 | type << 3);
              m.set_word(0x400, op);
              m.set_word(0x402, 0x60fe);
              m68000_context.dar[0] = v;
              m68000_context.dar[1] = count;
              m68k::set_ccr(x << 4 | 0x0f);
              m68000_context.pc = 0x400;
              activecpu_set_op_base(0x400);
              const int cycles = m.step();
              const ShiftModel e = shift_model(type, left, bytes, v, count & 63, x, 1);
              const uint32_t mask = bytes == 4 ? 0xffffffffu : (1u << (8 * bytes)) - 1;
              const uint32_t ccr = e.x << 4 | e.n << 3 | e.z << 2 | e.ov << 1 | e.c;
              SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op << " value " << v << std::dec
                                              << " count " << count << " X " << x);
              EXPECT_EQ(m.d(0), (v & ~mask) | e.v);
              EXPECT_EQ(m.sr() & 0x1f, int(ccr));
              EXPECT_EQ(cycles, (bytes == 4 ? 8 : 6) + 2 * int(count & 63));
              ++checked;
            }
  EXPECT_EQ(checked, 4 * 2 * 3 * 71 * 11 * 2);
}

// Runs one instruction word at 0x400 with D0, D1 and the CCR given; the
// cycles it cost.
int run_one(M68kMachine& m, uint16_t op, uint32_t d0, uint32_t d1, uint32_t ccr) {
  m.set_word(0x400, op);
  m.set_word(0x402, 0x60fe);
  m68000_context.dar[0] = d0;
  m68000_context.dar[1] = d1;
  m68k::set_ccr(ccr);
  m68000_context.pc = 0x400;
  activecpu_set_op_base(0x400);
  return m.step();
}

// ADD, SUB, CMP, ADDX, SUBX, NEG and NEGX on data registers of each size,
// over the operand values where carries and overflows change, against
// 64-bit arithmetic: C from the unsigned result, V from the signed one.
TEST(M68000Arithmetic, FlagsMatchWideArithmetic) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  enum { ADD, SUB, CMP, ADDX, SUBX, NEG, NEGX };
  const uint16_t base[] = {0xd001, 0x9001, 0xb001, 0xd101, 0x9101, 0x4400, 0x4000};
  int checked = 0;
  for (int size = 0; size < 3; ++size) {
    const int bits = 8 << size;
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    const uint64_t top = uint64_t(1) << (bits - 1);
    const uint64_t vals[] = {0, 1, 2, top - 1, top, top + 1, mask - 1, mask, mask / 3};
    auto sx = [&](uint64_t v) { return int64_t(v & top ? v - (mask + 1) : v); };
    for (int kind = ADD; kind <= NEGX; ++kind)
      for (uint64_t a : vals)
        for (uint64_t b : vals)
          for (uint32_t x = 0; x < 2; ++x)
            for (uint32_t z = 0; z < 2; ++z) {
              const uint32_t ccr = x << 4 | z << 2 | 0x0b;  // N, V, C set beforehand
              const uint16_t op = uint16_t(base[kind] | size << 6);
              const uint32_t hi = 0xa5a5a5a5u & ~uint32_t(mask);
              run_one(m, op, hi | uint32_t(a), hi | uint32_t(b), ccr);
              int64_t sres;
              uint64_t ures;
              const uint64_t xin = (kind == ADDX || kind == SUBX || kind == NEGX) ? x : 0;
              if (kind == ADD || kind == ADDX) {
                ures = a + b + xin;
                sres = sx(a) + sx(b) + int64_t(xin);
              } else if (kind == NEG || kind == NEGX) {
                ures = 0 - a - xin;
                sres = -sx(a) - int64_t(xin);
              } else {
                ures = a - b - xin;
                sres = sx(a) - sx(b) - int64_t(xin);
              }
              const uint64_t r = ures & mask;
              const bool carry = (kind == ADD || kind == ADDX) ? ures > mask : (ures & ~mask) != 0;
              const bool over = sres < -int64_t(top) || sres > int64_t(top) - 1;
              const bool extended = kind == ADDX || kind == SUBX || kind == NEGX;
              const uint32_t ex = kind == CMP ? x : carry;
              const uint32_t ez = extended ? (r == 0 ? z : 0) : r == 0;
              const uint32_t eccr = ex << 4 | ((r & top) != 0) << 3 | ez << 2 | over << 1 | carry;
              SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op << " a " << a << " b " << b
                                              << " X " << x << " Z " << z);
              EXPECT_EQ(m.sr() & 0x1f, int(eccr));
              EXPECT_EQ(m.d(0), kind == CMP ? (hi | uint32_t(a)) : (hi | uint32_t(r)));
              ++checked;
            }
  }
  EXPECT_EQ(checked, 3 * 7 * 9 * 9 * 2 * 2);
}

// The chip's decimal adjust, written from its digit carries: ABCD corrects
// a digit by 6 when it carried out in the binary sum or carries out when
// 0x66 is added to that sum; SBCD and NBCD correct a digit that borrowed.
// C (and X) is the carry or borrow out of bit 7 of either step; NBCD's V is
// the correction turning bit 7 off (set in the binary difference, clear in
// the result).
struct DecimalResult {
  uint32_t res, c, v;
};
DecimalResult decimal_model(int kind, uint32_t s, uint32_t d, uint32_t x) {
  if (kind == 0) {
    const uint32_t sum = s + d + x;
    const uint32_t carries = ((s & d) | (~sum & s) | (~sum & d)) & 0x88;
    const uint32_t adjusted = (((sum + 0x66) ^ sum) & 0x110) >> 1;
    const uint32_t f = carries | adjusted;
    const uint32_t res = (sum + f - (f >> 2)) & 0xff;
    return {res, ((carries | (sum & ~res)) >> 7) & 1, 0};
  }
  if (kind == 2) d = 0;
  const uint32_t diff = (d - s - x) & 0x1ff;
  const uint32_t borrows = ((~d & s) | (diff & ~d) | (diff & s)) & 0x88;
  const uint32_t res = (diff - (borrows - (borrows >> 2))) & 0xff;
  return {res, ((borrows | (~diff & res)) >> 7) & 1, ((diff & ~res) >> 7) & 1};
}

// ABCD, SBCD and NBCD over every pair of decimal bytes and both X: the
// decimal sum or difference, C and X the decimal carry or borrow, N as the
// core gives it (C for ABCD and SBCD, bit 7 for NBCD), Z only cleared, V kept
// by ABCD and SBCD (NBCD's V as the chip gives it).
TEST(M68000Arithmetic, DecimalFormsOverEveryDecimalByte) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  auto bcd = [](int v) { return uint32_t((v / 10) << 4 | v % 10); };
  int checked = 0;
  for (int kind = 0; kind < 3; ++kind)
    for (int a = 0; a < 100; ++a)
      for (int b = 0; b < 100; ++b)
        for (uint32_t x = 0; x < 2; ++x) {
          if (kind == 2 && b > 0) break;  // NBCD has one operand
          const uint16_t op = kind == 0 ? 0xc101 : kind == 1 ? 0x8101 : 0x4800;  // D1,D0 / D0
          const uint32_t ccr = x << 4 | 0x06;                              // Z and V set beforehand
          run_one(m, op, 0x1200 | bcd(a), 0x3400 | bcd(b), ccr);
          int v = kind == 0 ? a + b + int(x) : kind == 1 ? a - b - int(x) : 0 - a - int(x);
          const uint32_t carry = v >= 100 || v < 0;
          v = (v + 200) % 100;
          const uint32_t r = bcd(v);
          const uint32_t n = kind == 2 ? r >> 7 : carry;
          const uint32_t ev = kind == 2 ? decimal_model(2, bcd(a), 0, x).v : 1;
          const uint32_t eccr = carry << 4 | n << 3 | (r == 0) << 2 | ev << 1 | carry;
          SCOPED_TRACE(testing::Message() << "kind " << kind << " a " << a << " b " << b << " X " << x);
          EXPECT_EQ(m.d(0), 0x1200 | r);
          EXPECT_EQ(m.sr() & 0x1f, int(eccr));
          ++checked;
        }
  EXPECT_EQ(checked, 2 * 100 * 100 * 2 + 100 * 2);
}

// Every byte pair and both X, digits above 9 included, against the model:
// ABCD and SBCD D1,D0 and NBCD D0, with Z set and cleared beforehand.
TEST(M68000Arithmetic, DecimalFormsFollowTheDigitCarriesOnEveryByte) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  int wrong = 0;
  for (int kind = 0; kind < 3; ++kind)
    for (uint32_t a = 0; a < 256; ++a)
      for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t x = 0; x < 2; ++x) {
          if (kind == 2 && b > 0) break;
          const uint16_t op = kind == 0 ? 0xc101 : kind == 1 ? 0x8101 : 0x4800;
          const uint32_t z = (a + b + x) & 1;
          const uint32_t ccr = x << 4 | z << 2 | 0x02;  // V set beforehand
          run_one(m, op, 0xab00 | a, 0xcd00 | b, ccr);
          const DecimalResult e = kind == 2 ? decimal_model(2, a, 0, x) : decimal_model(kind, b, a, x);
          const uint32_t n = kind == 2 ? e.res >> 7 : e.c;
          const uint32_t v = kind == 2 ? e.v : 1;
          const uint32_t ez = e.res ? 0 : z;
          const uint32_t eccr = e.c << 4 | n << 3 | ez << 2 | v << 1 | e.c;
          if (m.d(0) != (0xab00 | e.res) || (m.sr() & 0x1f) != int(eccr)) {
            if (++wrong <= 10)
              ADD_FAILURE() << "kind " << kind << std::hex << " d " << a << " s " << b << " X " << x << ": got "
                            << m.d(0) << " ccr " << (m.sr() & 0x1f) << ", expected " << e.res << " ccr " << eccr;
          }
        }
  EXPECT_EQ(wrong, 0);
}

// NBCD on every byte and both X, in the register and the (An) form, against
// the chip's rules written out: the result is 0 - d - X corrected by 6 in
// each digit that borrowed; C and X are the decimal borrow, N bit 7 of the
// result, Z only cleared; V is set when bit 7 of the binary difference is 1
// and bit 7 of the corrected result is 0 (as SBCD's, where ABCD's is the
// reverse).
TEST(M68000Arithmetic, NbcdOverflowIsTheCorrectionClearingBit7) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  int wrong = 0, v_set = 0;
  for (int memory = 0; memory < 2; ++memory)
    for (uint32_t d = 0; d < 256; ++d)
      for (uint32_t x = 0; x < 2; ++x) {
        const uint32_t bin = (0 - d - x) & 0xff;
        const bool low = (d & 0x0f) + x > 0;  // the low digit borrowed
        const bool high = d + x > 0;          // the byte borrowed
        const uint32_t res = (bin - (low ? 6 : 0) - (high ? 0x60 : 0)) & 0xff;
        const uint32_t c = high || (~bin & res & 0x80) ? 1 : 0;
        const uint32_t v = (bin & 0x80) && !(res & 0x80) ? 1 : 0;
        v_set += v;
        const uint32_t z = d & 1;  // Z set beforehand on odd bytes
        const uint32_t ez = res ? 0 : z;
        const uint32_t eccr = c << 4 | (res >> 7) << 3 | ez << 2 | v << 1 | c;
        if (memory) {
          m.set_word(0x1000, uint16_t(d << 8 | 0x5a));
          m68000_context.dar[8] = 0x1000;
        }
        // Every flag but X inverted beforehand, so that each one is written.
        const uint32_t before = x << 4 | (v ? 0 : 2) | (c ? 0 : 1) | ((res >> 7) ? 0 : 8) | z << 2;
        const int cycles = run_one(m, memory ? 0x4810 : 0x4800, 0x3300 | d, 0, before);
        const uint32_t got = memory ? m.byte(0x1000) : m.d(0);
        const uint32_t want = memory ? res : 0x3300 | res;
        if (got != want || (m.sr() & 0x1f) != int(eccr) || cycles != (memory ? 12 : 6) ||
            (memory && m.byte(0x1001) != 0x5a)) {
          if (++wrong <= 10)
            ADD_FAILURE() << (memory ? "NBCD (A0) " : "NBCD D0 ") << std::hex << d << " X " << x << ": got " << got
                          << " ccr " << (m.sr() & 0x1f) << ", expected " << want << " ccr " << eccr;
        }
      }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(v_set, 0);
}

// Sums and differences whose digits leave the decimal range, in the
// register and the -(Ay),-(Ax) forms: d op s op X gives the result and C.
TEST(M68000Arithmetic, DecimalFormsOnNonDecimalDigits) {
  struct Case {
    bool subtract;
    uint32_t d, s, x, res, c;
  };
  const Case cases[] = {
      {false, 0x4a, 0x4a, 1, 0x9b, 0}, {false, 0x1b, 0x7d, 1, 0x9f, 0}, {true, 0xee, 0x19, 0, 0xd5, 0},
      {true, 0x10, 0x0f, 1, 0xfa, 1},  {false, 0x99, 0x01, 0, 0x00, 1}, {true, 0x00, 0x01, 0, 0x99, 1},
      {false, 0x45, 0x38, 1, 0x84, 0}, {true, 0x45, 0x38, 0, 0x07, 0},
  };
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  for (const Case& k : cases)
    for (int memory = 0; memory < 2; ++memory) {
      SCOPED_TRACE(testing::Message() << (k.subtract ? "SBCD " : "ABCD ") << std::hex << k.d << ", " << k.s
                                      << " X " << k.x << (memory ? " memory" : " register"));
      const uint16_t op = uint16_t((k.subtract ? 0x8101 : 0xc101) | (memory ? 0x0008 : 0));
      if (memory) {
        // -(A1),-(A0): the source byte at 0x1001, the destination at 0x1101.
        m.set_word(0x1000, uint16_t(k.s));
        m.set_word(0x1100, uint16_t(k.d));
        m68000_context.dar[8] = 0x1102;
        m68000_context.dar[9] = 0x1002;
      }
      const int cycles = run_one(m, op, k.d, k.s, k.x << 4 | 0x04);
      const uint32_t got = memory ? m.byte(0x1101) : m.d(0) & 0xff;
      EXPECT_EQ(got, k.res);
      EXPECT_EQ(m.sr() & 0x11, int(k.c ? 0x11 : 0));
      EXPECT_EQ(m.sr() & 0x08, int(k.c ? 0x08 : 0));  // N = C
      EXPECT_EQ(cycles, memory ? 18 : 6);
      if (memory) {
        EXPECT_EQ(m.a(0), 0x1101u);
        EXPECT_EQ(m.a(1), 0x1001u);
      }
    }
}

// MULU, MULS, DIVU and DIVS D1,D0 over edge operands against 64-bit
// arithmetic: products and quotients, remainders with the dividend's sign,
// V on an out-of-range quotient (D0, N and Z kept), C clear, X kept, and
// the fixed cycles.
TEST(M68000Arithmetic, MultiplyAndDivideMatchWideArithmetic) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  const uint32_t dividends[] = {0, 1, 100, 0xfffffff9u, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0x10000, 0xfffe0001u,
                                0x00007fffu, 0xffff8000u, 0x12345678u};
  const uint32_t divisors[] = {1, 2, 3, 0xffff, 0xfffe, 0x7fff, 0x8000, 0x8001, 0x0100, 0xabcd1234u};
  int checked = 0;
  for (int kind = 0; kind < 4; ++kind)
    for (uint32_t a : dividends)
      for (uint32_t b : divisors)
        for (uint32_t flags = 0; flags < 0x20; flags += 0x1f) {
          const uint16_t op = kind == 0 ? 0xc0c1 : kind == 1 ? 0xc1c1 : kind == 2 ? 0x80c1 : 0x81c1;
          const int cycles = run_one(m, op, a, b, flags);
          SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op << " a " << a << " b " << b);
          uint32_t r = a;
          uint32_t ccr = flags & 0x10;
          if (kind < 2) {
            r = kind == 0 ? (a & 0xffff) * (b & 0xffff)
                          : uint32_t(int64_t(int16_t(a)) * int64_t(int16_t(b)));
            ccr |= (r >> 31) << 3 | (r == 0) << 2;
            EXPECT_EQ(cycles, 70);
          } else {
            const int64_t q = kind == 2 ? int64_t(a / (b & 0xffff)) : int64_t(int32_t(a)) / int16_t(b);
            const int64_t rem = kind == 2 ? int64_t(a % (b & 0xffff)) : int64_t(int32_t(a)) % int16_t(b);
            const bool fits = kind == 2 ? q <= 0xffff : q >= -32768 && q <= 32767;
            if (fits) {
              r = uint32_t(rem) << 16 | (uint32_t(q) & 0xffff);
              ccr |= ((q >> 15) & 1) << 3 | ((q & 0xffff) == 0) << 2;
            } else {
              ccr |= (flags & 0x0c) | 0x02;
            }
            EXPECT_EQ(cycles, kind == 2 ? 133 : 150);
          }
          EXPECT_EQ(m.d(0), r);
          EXPECT_EQ(m.sr() & 0x1f, int(ccr));
          ++checked;
        }
  EXPECT_EQ(checked, 4 * 12 * 10 * 2);
}

// The sixteen conditions over every CCR value, through Scc (value and
// cycles) and Bcc.S (target and cycles, displacement 0xff included).
TEST(M68000Flow, ConditionsOverEveryCcr) {
  M68kMachine m;
  Image img;
  ASSERT_TRUE(m.load(img.bytes));
  for (uint32_t ccr = 0; ccr < 32; ++ccr) {
    const bool c = ccr & 1, v = ccr & 2, z = ccr & 4, n = ccr & 8;
    const bool holds[16] = {true,  false, !c && !z, c || z, !c, c,      !z,           z,
                            !v,    v,     !n,       n,      n == v, n != v, !z && n == v, z || n != v};
    for (uint32_t cc = 0; cc < 16; ++cc) {
      SCOPED_TRACE(testing::Message() << "condition " << cc << " CCR " << ccr);
      EXPECT_EQ(run_one(m, uint16_t(0x50c0 | cc << 8), 0x12345600, 0, ccr), holds[cc] ? 6 : 4);
      EXPECT_EQ(m.d(0), holds[cc] ? 0x123456ffu : 0x12345600u);
      if (cc < 2) continue;  // BRA and BSR
      EXPECT_EQ(run_one(m, uint16_t(0x6004 | cc << 8), 0, 0, ccr), holds[cc] ? 10 : 8);
      EXPECT_EQ(m.pc(), holds[cc] ? 0x406u : 0x402u);
      // Displacement byte 0xff is -1, no long form: not taken, the next
      // word is the next instruction (taken, the odd target's address error
      // is in the exception tests).
      if (holds[cc]) continue;
      EXPECT_EQ(run_one(m, uint16_t(0x60ff | cc << 8), 0, 0, ccr), 8);
      EXPECT_EQ(m.pc(), 0x402u);
    }
  }
}

TEST(M68000Reset, VectorsFromOpcodeMemory) {
  Image img;
  img.lng(0, 0x0010f300);
  img.lng(4, 0xffc00402);
  M68kMachine m;
  ASSERT_TRUE(m.load(img.bytes));
  EXPECT_EQ(m.a(7), 0x0010f300u);
  EXPECT_EQ(m68000_context.ssp, 0x0010f300u);
  EXPECT_EQ(m.pc(), 0xc00402u);
  EXPECT_EQ(m.sr(), 0x2700);
  EXPECT_EQ(m68000_context.x, 0u);
  EXPECT_EQ(m68000_context.vbr, 0u);
}

}  // namespace
