// Every opcode of every prefix level, run once each: the bytes it takes, the
// R steps and the T-states, against the instruction set's published timing
// written here group by group; and the rotates, bit tests and accumulator
// operations over every operand value against their definitions.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/z80_rig.h"

using namespace zolt_test;

namespace {

// Where a single instruction ends and what it cost.
struct Outcome {
  int cycles;
  uint16_t pc;
  int r;
};

constexpr uint16_t kAt = 0x0100;     // the instruction under test
constexpr uint16_t kHL = 0x4100, kIX = 0x5000, kIY = 0x5100;

// The machine before each instruction: flags f, B = 0 and C = 1, the other
// pairs pointing at data well away from the code, a zero word on the stack.
void prepare(Z80Rig& rig, const std::vector<uint8_t>& code, uint8_t f) {
  for (int i = 0; i < 8; i++) rig.mem(static_cast<uint16_t>(kAt + i)) = 0;
  rig.load(code, kAt);
  rig.mem(0x8000) = rig.mem(0x8001) = 0;
  rig.set(Z80_AF, f);
  rig.set(Z80_BC, 0x0001);
  rig.set(Z80_DE, 0x4000);
  rig.set(Z80_HL, kHL);
  rig.set(Z80_IX, kIX);
  rig.set(Z80_IY, kIY);
  rig.set(Z80_SP, 0x8000);
  rig.set(Z80_IFF1, 0);
  rig.set(Z80_IFF2, 0);
  rig.set(Z80_IM, 0);
  rig.set(Z80_HALT, 0);
  rig.set(Z80_R, 0);
  rig.set(REG_PC, kAt);
}

Outcome run_one(Z80Rig& rig) {
  int cycles = rig.run(1);
  return {cycles, static_cast<uint16_t>(rig.reg(Z80_PC)), static_cast<int>(rig.reg(Z80_R))};
}

// Condition y (NZ Z NC C PO PE P M) with every flag clear (f = 0) or set.
bool taken(int y, uint8_t f) { return ((y & 1) != 0) == (f == 0xff); }

// Published T-states of an unprefixed opcode, and (separately) the part a
// taken conditional adds. The machine is the one prepare() builds.
int main_extra(unsigned op, uint8_t f) {
  int y = (op >> 3) & 7;
  if (op == 0x10) return 5;  // B = 0 counts down to 0xff: taken
  if (op >= 0x20 && op < 0x40 && (op & 7) == 0) return taken(y - 4, f) ? 5 : 0;
  if (op >= 0xc0 && (op & 7) == 0) return taken(y, f) ? 6 : 0;
  if (op >= 0xc0 && (op & 7) == 4) return taken(y, f) ? 7 : 0;
  return 0;
}

int main_base(unsigned op) {
  int y = (op >> 3) & 7, z = op & 7;
  if (op >= 0x40 && op < 0xc0) {
    if (op == 0x76) return 4;
    bool mem = z == 6 || (op < 0x80 && y == 6);
    return mem ? 7 : 4;
  }
  if (op < 0x40) {
    switch (z) {
      case 0: return op == 0x10 ? 8 : op == 0x18 ? 12 : op >= 0x20 ? 7 : 4;
      case 1: return (op & 8) ? 11 : 10;
      case 2: return (op == 0x22 || op == 0x2a) ? 16 : (op == 0x32 || op == 0x3a) ? 13 : 7;
      case 3: return 6;
      case 4: case 5: return y == 6 ? 11 : 4;
      case 6: return y == 6 ? 10 : 7;
      default: return 4;
    }
  }
  switch (z) {
    case 0: return 5;
    case 1: return (op == 0xd9 || op == 0xe9) ? 4 : op == 0xf9 ? 6 : 10;
    case 2: return 10;
    case 3: return op == 0xc3 ? 10 : (op == 0xd3 || op == 0xdb) ? 11 : op == 0xe3 ? 19 : 4;
    case 4: return 10;
    case 5: return (op & 8) ? 17 : 11;
    case 6: return 7;
    default: return 11;
  }
}

// Operand bytes after an unprefixed opcode.
int main_operands(unsigned op) {
  if (op < 0x40) {
    if ((op & 7) == 6 || ((op & 7) == 0 && op >= 0x10)) return 1;
    if ((op & 0xcf) == 0x01 || op == 0x22 || op == 0x2a || op == 0x32 || op == 0x3a) return 2;
    return 0;
  }
  if (op >= 0xc0) {
    int z = op & 7;
    if (z == 6 || op == 0xd3 || op == 0xdb) return 1;
    if (z == 2 || z == 4 || op == 0xc3 || op == 0xcd) return 2;
  }
  return 0;
}

// Where PC ends after the unprefixed instruction whose opcode byte is at a
// (operands are zero, the stacked word is zero).
uint16_t main_pc(unsigned op, uint8_t f, uint16_t a) {
  int y = (op >> 3) & 7, z = op & 7;
  uint16_t next = static_cast<uint16_t>(a + 1 + main_operands(op));
  if (op == 0x76) return a;                         // HALT stays on itself
  if (op == 0xfb) return static_cast<uint16_t>(a + 2);  // EI runs the NOP after it
  if (op == 0xc9 || op == 0xc3 || op == 0xcd) return 0;
  if (op == 0xe9) return kHL;
  if (op >= 0xc0 && z == 7) return static_cast<uint16_t>(op & 0x38);
  if (op >= 0xc0 && (z == 0 || z == 2 || z == 4)) return taken(y, f) ? 0 : next;
  return next;  // JR and DJNZ with a displacement of 0 land on the next byte too
}

bool is_prefix(unsigned op) { return op == 0xcb || op == 0xdd || op == 0xed || op == 0xfd; }

// Bytes after DD/FD that have an index form, and their shape.
bool xy_defined(unsigned op) {
  static const std::vector<unsigned> forms = {
      0x09, 0x19, 0x29, 0x39, 0x21, 0x22, 0x2a, 0x23, 0x2b, 0x24, 0x2c, 0x25, 0x2d, 0x26, 0x2e, 0x34, 0x35, 0x36,
      0x44, 0x45, 0x4c, 0x4d, 0x54, 0x55, 0x5c, 0x5d, 0x60, 0x61, 0x62, 0x63, 0x67, 0x68, 0x69, 0x6a, 0x6b, 0x6f,
      0x64, 0x65, 0x6c, 0x6d, 0x7c, 0x7d, 0x46, 0x4e, 0x56, 0x5e, 0x66, 0x6e, 0x7e, 0x70, 0x71, 0x72, 0x73, 0x74,
      0x75, 0x77, 0x84, 0x85, 0x8c, 0x8d, 0x94, 0x95, 0x9c, 0x9d, 0xa4, 0xa5, 0xac, 0xad, 0xb4, 0xb5, 0xbc, 0xbd,
      0x86, 0x8e, 0x96, 0x9e, 0xa6, 0xae, 0xb6, 0xbe, 0xcb, 0xe1, 0xe3, 0xe5, 0xe9, 0xf9};
  for (unsigned f : forms)
    if (f == op) return true;
  return false;
}

bool xy_displaced(unsigned op) {
  if (op == 0x34 || op == 0x35 || op == 0x36) return true;
  if (op >= 0x40 && op < 0x80 && op != 0x76) return (op & 7) == 6 || ((op >> 3) & 7) == 6;
  return op >= 0x80 && op < 0xc0 && (op & 7) == 6;
}

int xy_cycles(unsigned op) {
  switch (op) {
    case 0x09: case 0x19: case 0x29: case 0x39: return 15;
    case 0x21: case 0xe1: return 14;
    case 0x22: case 0x2a: return 20;
    case 0x23: case 0x2b: case 0xf9: return 10;
    case 0x34: case 0x35: case 0xe3: return 23;
    case 0xe5: return 15;
    case 0xe9: return 8;
    default: return xy_displaced(op) ? 19 : 9;  // (IX+d) forms, then the IXH/IXL forms
  }
}

bool ed_defined(unsigned op) {
  if (op >= 0x40 && op < 0x80) return op != 0x77 && op != 0x7f;
  if (op >= 0xa0 && op < 0xc0) return (op & 7) < 4;
  return false;
}

std::string hex(std::vector<uint8_t> bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  return s;
}

void expect_outcome(Z80Rig& rig, const std::vector<uint8_t>& code, uint8_t f, Outcome want, int& mismatches) {
  prepare(rig, code, f);
  Outcome got = run_one(rig);
  if ((got.cycles != want.cycles || got.pc != want.pc || got.r != want.r) && ++mismatches <= 10) {
    ADD_FAILURE() << hex(code) << "with F " << std::hex << int(f) << std::dec << ": cycles " << got.cycles << " pc "
                  << std::hex << got.pc << " R " << std::dec << got.r << ", want " << want.cycles << " " << std::hex
                  << want.pc << " " << std::dec << want.r;
  }
}

}  // namespace

TEST(Z80Sweep, EveryUnprefixedOpcode) {
  Z80Rig rig;
  int mismatches = 0;
  for (uint8_t f : {uint8_t{0x00}, uint8_t{0xff}}) {
    for (unsigned op = 0; op < 256; op++) {
      if (is_prefix(op)) continue;
      int cycles = main_base(op) + main_extra(op, f) + (op == 0xfb ? 4 : 0);
      expect_outcome(rig, {static_cast<uint8_t>(op)}, f, {cycles, main_pc(op, f, kAt), op == 0xfb ? 2 : 1},
                     mismatches);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Z80Sweep, EveryCbOpcode) {
  Z80Rig rig;
  int mismatches = 0;
  for (unsigned op = 0; op < 256; op++) {
    int cycles = (op & 7) != 6 ? 8 : (op >= 0x40 && op < 0x80) ? 12 : 15;
    expect_outcome(rig, {0xcb, static_cast<uint8_t>(op)}, 0, {cycles, kAt + 2, 2}, mismatches);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Z80Sweep, EveryEdOpcode) {
  LogCapture log;
  Z80Rig rig;
  int mismatches = 0, undefined = 0;
  for (unsigned op = 0; op < 256; op++) {
    Outcome want{8, kAt + 2, 2};
    if (!ed_defined(op)) {
      undefined++;
    } else if (op < 0x80) {
      int z = op & 7;
      if (z <= 1) want.cycles = 12;
      if (z == 2) want.cycles = 15;
      if (z == 3) want = {20, kAt + 4, 2};
      if (z == 5) want.pc = 0;  // RETN / RETI pop the zero word
      if (z == 7) want.cycles = (op == 0x67 || op == 0x6f) ? 18 : 9;
      if (op == 0x4f) want.r = 0;  // LD R,A with A = 0
    } else {
      // BC = 1: the transfers and compares end; B = 0 counts down to 0xff,
      // so the repeating I/O forms go round again.
      want.cycles = 16;
      bool io = (op & 3) >= 2;
      if ((op & 0x10) && io) want = {21, kAt, 2};
    }
    expect_outcome(rig, {0xed, static_cast<uint8_t>(op)}, 0, want, mismatches);
  }
  log.stop();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(undefined, 178);
  EXPECT_EQ(log.lines.size(), 178u);
}

TEST(Z80Sweep, EveryIndexOpcode) {
  LogCapture log;
  Z80Rig rig;
  int mismatches = 0, forms = 0;
  for (uint8_t prefix : {uint8_t{0xdd}, uint8_t{0xfd}}) {
    for (uint8_t f : {uint8_t{0x00}, uint8_t{0xff}}) {
      for (unsigned op = 0; op < 256; op++) {
        if (op == 0xcb || op == 0xdd || op == 0xed || op == 0xfd) continue;  // prefixes: their own tests
        Outcome want;
        if (xy_defined(op)) {
          forms += f == 0;
          int len = 2 + (xy_displaced(op) ? 1 : 0) + (op == 0x26 || op == 0x2e || op == 0x36 ? 1 : 0) +
                    (op == 0x21 || op == 0x22 || op == 0x2a ? 2 : 0);
          want = {xy_cycles(op), static_cast<uint16_t>(kAt + len), 3};
          if (op == 0xe9) want.pc = prefix == 0xdd ? kIX : kIY;
          if (prefix == 0xdd && (op == 0x64 || op == 0x6d)) want.r = 2;
        } else {
          // The prefix is dropped and the plain instruction runs on HL,
          // charging only its own taken-branch addition.
          want = {4 + main_extra(op, f) + (op == 0xfb ? 4 : 0), main_pc(op, f, kAt + 1), op == 0xfb ? 3 : 2};
        }
        expect_outcome(rig, {prefix, static_cast<uint8_t>(op)}, f, want, mismatches);
      }
    }
  }
  log.stop();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(forms, 2 * 85);  // 86 index forms, DD CB among them
  EXPECT_EQ(log.lines.size(), 2u * 2 * (256 - 86 - 3));
}

TEST(Z80Sweep, EveryIndexCbOpcode) {
  Z80Rig rig;
  int mismatches = 0;
  for (uint8_t prefix : {uint8_t{0xdd}, uint8_t{0xfd}}) {
    for (unsigned op = 0; op < 256; op++) {
      int cycles = (op >= 0x40 && op < 0x80) ? 20 : 23;
      expect_outcome(rig, {prefix, 0xcb, 0x05, static_cast<uint8_t>(op)}, 0, {cycles, kAt + 4, 3}, mismatches);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

namespace {

// The rotate or shift k (RLC RRC RL RR SLA SRA SLL SRL) of v with carry c:
// the result in bits 0-7 and the carry out in bit 8.
unsigned ref_rotate(int k, unsigned v, unsigned c) {
  unsigned r, out;
  switch (k) {
    case 0: r = (v << 1) | (v >> 7); out = v >> 7; break;
    case 1: r = (v >> 1) | (v << 7); out = v & 1; break;
    case 2: r = (v << 1) | c; out = v >> 7; break;
    case 3: r = (v >> 1) | (c << 7); out = v & 1; break;
    case 4: r = v << 1; out = v >> 7; break;
    case 5: r = (v >> 1) | (v & 0x80); out = v & 1; break;
    case 6: r = (v << 1) | 1; out = v >> 7; break;
    default: r = v >> 1; out = v & 1; break;
  }
  return (r & 0xff) | (out << 8);
}

uint8_t szp(unsigned r) {
  return static_cast<uint8_t>((r & 0xa8) | (r == 0 ? 0x40 : 0) | (std::popcount(r) % 2 == 0 ? 0x04 : 0));
}

}  // namespace

// Register form (on D), (HL) form and the DDCB form that also loads E, for
// every rotate, every value and both carries in; then BIT b in all three
// forms, the indexed one taking bits 5 and 3 from the address.
TEST(Z80Sweep, RotatesAndBitTestsOverEveryValue) {
  Z80Rig rig;
  int mismatches = 0;
  auto check = [&](const char* what, unsigned op, unsigned v, unsigned got, unsigned want) {
    if (got != want && ++mismatches <= 10)
      ADD_FAILURE() << what << " op " << std::hex << op << " v " << v << ": " << got << " want " << want;
  };
  const uint16_t cell = 0x2a10;  // bits 13 and 11 set in the high byte
  rig.set(Z80_SP, 0x8000);
  for (int k = 0; k < 8; k++) {
    for (unsigned v = 0; v < 256; v++) {
      for (unsigned c = 0; c < 2; c++) {
        unsigned ref = ref_rotate(k, v, c);
        unsigned r = ref & 0xff;
        unsigned want_f = szp(r) | (ref >> 8);
        const uint8_t kind = static_cast<uint8_t>(k << 3);

        rig.load({0xcb, static_cast<uint8_t>(kind | 2)}, kAt);  // on D
        rig.set(Z80_AF, 0xd6 | c);
        rig.set(Z80_DE, v << 8);
        rig.set(REG_PC, kAt);
        rig.run(1);
        check("CB reg", kind | 2, v, rig.reg(Z80_DE) >> 8 | (rig.reg(Z80_AF) & 0xff) << 8, r | want_f << 8);

        rig.load({0xcb, static_cast<uint8_t>(kind | 6)}, kAt);  // on (HL)
        rig.set(Z80_AF, 0xd6 | c);
        rig.set(Z80_HL, cell);
        rig.mem(cell) = static_cast<uint8_t>(v);
        rig.set(REG_PC, kAt);
        rig.run(1);
        check("CB (HL)", kind | 6, v, rig.mem(cell) | (rig.reg(Z80_AF) & 0xff) << 8, r | want_f << 8);

        rig.load({0xfd, 0xcb, 0xf0, static_cast<uint8_t>(kind | 3)}, kAt);  // (IY-16), copy to E
        rig.set(Z80_AF, 0xd6 | c);
        rig.set(Z80_IY, cell + 16);
        rig.set(Z80_DE, 0x5555);
        rig.mem(cell) = static_cast<uint8_t>(v);
        rig.set(REG_PC, kAt);
        rig.run(1);
        check("FDCB", kind | 3, v, rig.mem(cell) | (rig.reg(Z80_AF) & 0xff) << 8 | (rig.reg(Z80_DE) & 0xff) << 16,
              r | want_f << 8 | r << 16);
      }
    }
  }
  for (int b = 0; b < 8; b++) {
    for (unsigned v = 0; v < 256; v++) {
      for (unsigned c = 0; c < 2; c++) {
        unsigned bit = v & (1u << b);
        unsigned base = (bit & 0x80) | (bit ? 0 : 0x44) | 0x10 | c;  // S, Z and P/V, H, C kept
        const uint8_t op = static_cast<uint8_t>(0x40 | b << 3);

        rig.load({0xcb, static_cast<uint8_t>(op | 7)}, kAt);  // on A
        rig.set(Z80_AF, v << 8 | 0xee | c);
        rig.set(REG_PC, kAt);
        rig.run(1);
        check("BIT reg", op | 7, v, rig.reg(Z80_AF) & 0xff, base | (bit & 0x28));

        rig.load({0xcb, static_cast<uint8_t>(op | 6)}, kAt);
        rig.set(Z80_AF, 0xee | c);
        rig.set(Z80_HL, cell);
        rig.mem(cell) = static_cast<uint8_t>(v);
        rig.set(REG_PC, kAt);
        rig.run(1);
        check("BIT (HL)", op | 6, v, rig.reg(Z80_AF) & 0xff, base | (bit & 0x28));

        rig.load({0xdd, 0xcb, 0x10, static_cast<uint8_t>(op | (v & 7))}, kAt);  // any low bits: no copy
        rig.set(Z80_AF, 0xee | c);
        rig.mem(cell) = static_cast<uint8_t>(v);
        rig.set(Z80_IX, cell - 16);
        rig.set(Z80_BC, 0x1234);
        rig.set(REG_PC, kAt);
        rig.run(1);
        check("DDCB BIT", op, v, (rig.reg(Z80_AF) & 0xff) | (rig.reg(Z80_BC) << 8), base | 0x28 | 0x1234 << 8);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// RLCA, RRCA, RLA, RRA, CPL, SCF, CCF and DAA over every A and every F.
TEST(Z80Sweep, AccumulatorOperationsOverEveryAAndF) {
  Z80Rig rig;
  const uint8_t ops[] = {0x07, 0x0f, 0x17, 0x1f, 0x2f, 0x37, 0x3f, 0x27};
  int mismatches = 0;
  for (uint8_t op : ops) {
    rig.mem(kAt) = op;
    for (unsigned a = 0; a < 256; a++) {
      for (unsigned f = 0; f < 256; f++) {
        rig.set(Z80_AF, a << 8 | f);
        rig.set(Z80_PC, kAt);
        rig.run(1);
        unsigned c = f & 1, keep = f & 0xc4, r = a, nf;
        switch (op) {
          case 0x07: r = (a << 1 | a >> 7) & 0xff; nf = keep | (a >> 7); break;
          case 0x0f: r = (a >> 1 | a << 7) & 0xff; nf = keep | (a & 1); break;
          case 0x17: r = (a << 1 | c) & 0xff; nf = keep | (a >> 7); break;
          case 0x1f: r = a >> 1 | c << 7; nf = keep | (a & 1); break;
          case 0x2f: r = ~a & 0xff; nf = keep | c | 0x12; break;
          case 0x37: nf = keep | 1; break;
          case 0x3f: nf = keep | (c << 4) | (c ^ 1); break;
          default: {
            // Decimal adjust, told as the two digit corrections.
            unsigned h = (f >> 4) & 1, n = (f >> 1) & 1, lo = a & 0x0f;
            bool fix_hi = c || a > 0x99, fix_lo = h || lo > 9;
            unsigned corr = (fix_hi ? 0x60 : 0) + (fix_lo ? 0x06 : 0);
            r = (n ? a - corr : a + corr) & 0xff;
            bool nh = n ? (h && lo < 6) : lo > 9;
            nf = szp(r) | (nh ? 0x10 : 0) | (n << 1) | (fix_hi ? 1 : 0);
            break;
          }
        }
        if (op != 0x27) nf |= r & 0x28;
        unsigned want = r << 8 | nf;
        if (rig.reg(Z80_AF) != want && ++mismatches <= 10)
          ADD_FAILURE() << "op " << std::hex << int(op) << " AF " << (a << 8 | f) << ": " << rig.reg(Z80_AF)
                        << " want " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}
