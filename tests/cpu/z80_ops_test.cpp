// Z80 instructions one at a time: results, every flag bit, T-states and R.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.h"
#include "support/z80_rig.h"

using namespace zolt_test;

namespace {

using Regs = std::vector<std::pair<int, uint32_t>>;

// One table row. A case lists only the state it cares about: before overrides the rig's starting
// values, and after names the registers and bytes to compare, so a register missing from after is
// not checked.
struct OpCase {
  const char* name;
  std::vector<uint8_t> code;  // at 0x0100
  Regs before;
  // Counts calls of run(1), not opcode bytes. A prefixed form such as DD DD 21 nn nn is one step.
  int steps;  // instructions to run
  // Keys below 0x10000 are register ids; larger ones come from M() and mean memory.
  Regs after;
  int cycles;  // T-states of the steps, -1 not checked
};

// Runs one row on a rig of its own, so no case sees what an earlier one left behind. The defaults
// for PC and SP are written before c.before is applied, which lets a row such as POP AF move SP to
// 0x3000.
void run_case(const OpCase& c) {
  SCOPED_TRACE(c.name);
  Z80Rig rig;
  rig.load(c.code, 0x0100);
  rig.set(REG_PC, 0x0100);
  // Rows that push without setting SP rely on this value: the first push fills 0x7fff and then
  // 0x7ffe.
  rig.set(Z80_SP, 0x8000);
  for (auto [n, v] : c.before) {
    // Taking off the 0x10000 gives the address back, so M(0x2000) ends up as byte 0x2000.
    if (n >= 0x10000) rig.mem(static_cast<uint16_t>(n - 0x10000)) = static_cast<uint8_t>(v);
    else rig.set(n, v);
  }
  int ran = 0;
  // run returns the T-states really used, which may exceed the budget. A budget of 1 is spent by
  // the first instruction, so each call executes exactly one.
  for (int i = 0; i < c.steps; i++) ran += rig.run(1);
  for (auto [n, v] : c.after) {
    if (n >= 0x10000) {
      EXPECT_EQ(rig.mem(static_cast<uint16_t>(n - 0x10000)), v) << "memory " << std::hex << (n - 0x10000);
    } else {
      EXPECT_EQ(rig.reg(n), v) << "register " << n << std::hex << " got 0x" << rig.reg(n) << " want 0x" << v;
    }
  }
  // The total covers all steps: the DAA rows run LD, ADD or SUB, then DAA, for 7 + 7 + 4 = 18.
  if (c.cycles >= 0) {
    EXPECT_EQ(ran, c.cycles);
  }
}

// The offset lies above every 16-bit value, so even address 0 becomes 0x10000 and passes the n >=
// 0x10000 test in run_case.
constexpr int M(int a) { return 0x10000 + a; }  // a memory byte in Regs

}  // namespace

// AF holds A in the high byte and F in the low byte, with S 0x80, Z 0x40, bit 5 0x20, H 0x10, bit
// 3 0x08, P/V 0x04, N 0x02 and C 0x01. ADD 0x7f + 0x01 gives 0x80 with S, H and overflow, hence
// 0x8094.
TEST(Z80Main, ArithmeticAndFlagEdges) {
  // Several operands are picked to tell similar rules apart. CP 0x28 from 0 gives 0xd8, whose bit
  // 5 is clear, so F is 0xbb only if bits 5 and 3 come from the operand. ADD HL must leave S, Z
  // and P/V alone, so 0xc4 becomes 0xd4 when only H is added.
  const OpCase cases[] = {
      {"ADD A,B overflow", {0x80}, {{Z80_AF, 0x7f00}, {Z80_BC, 0x0100}}, 1, {{Z80_AF, 0x8094}}, 4},
      {"SUB 1 from 0", {0xd6, 0x01}, {{Z80_AF, 0x0000}}, 1, {{Z80_AF, 0xffbb}}, 7},
      {"CP 0x28 copies bits 5 and 3 from the operand", {0xfe, 0x28}, {{Z80_AF, 0x0000}}, 1, {{Z80_AF, 0x00bb}}, 7},
      {"CP (HL) equal", {0xbe}, {{Z80_AF, 0x4200}, {Z80_HL, 0x2000}, {M(0x2000), 0x42}}, 1, {{Z80_AF, 0x4242}}, 7},
      {"ADC A,n with carry", {0xce, 0x0f}, {{Z80_AF, 0x7001}}, 1, {{Z80_AF, 0x8094}}, 7},
      {"SBC A,n with carry", {0xde, 0x00}, {{Z80_AF, 0x0001}}, 1, {{Z80_AF, 0xffbb}}, 7},
      {"INC B 0x7f keeps C", {0x04}, {{Z80_AF, 0x0001}, {Z80_BC, 0x7f00}}, 1, {{Z80_BC, 0x8000}, {Z80_AF, 0x0095}}, 4},
      {"DEC B 0x80 keeps C", {0x05}, {{Z80_AF, 0x0001}, {Z80_BC, 0x8000}}, 1, {{Z80_BC, 0x7f00}, {Z80_AF, 0x003f}}, 4},
      {"INC (HL) 0xff", {0x34}, {{Z80_AF, 0x0000}, {Z80_HL, 0x2000}, {M(0x2000), 0xff}}, 1, {{M(0x2000), 0x00}, {Z80_AF, 0x0050}}, 11},
      {"AND 0", {0xe6, 0x00}, {{Z80_AF, 0x5a00}}, 1, {{Z80_AF, 0x0054}}, 7},
      {"XOR A", {0xaf}, {{Z80_AF, 0x5aff}}, 1, {{Z80_AF, 0x0044}}, 4},
      {"OR n odd parity", {0xf6, 0x01}, {{Z80_AF, 0x2000}}, 1, {{Z80_AF, 0x2124}}, 7},
      {"DAA after 0x09 + 0x01", {0x3e, 0x09, 0xc6, 0x01, 0x27}, {}, 3, {{Z80_AF, 0x1010}}, 18},
      {"DAA after 0x99 + 0x01", {0x3e, 0x99, 0xc6, 0x01, 0x27}, {}, 3, {{Z80_AF, 0x0055}}, 18},
      {"DAA after 0x10 - 0x01", {0x3e, 0x10, 0xd6, 0x01, 0x27}, {}, 3, {{Z80_AF, 0x090e}}, 18},
      {"SCF then CCF", {0x37, 0x3f}, {{Z80_AF, 0x0000}}, 2, {{Z80_AF, 0x0010}}, 8},
      {"SCF takes bits 5 and 3 from A", {0x37}, {{Z80_AF, 0x28c6}}, 1, {{Z80_AF, 0x28ed}}, 4},
      {"CPL", {0x2f}, {{Z80_AF, 0x5501}}, 1, {{Z80_AF, 0xaa3b}}, 4},
      {"RLCA", {0x07}, {{Z80_AF, 0x81c4}}, 1, {{Z80_AF, 0x03c5}}, 4},
      {"RRCA", {0x0f}, {{Z80_AF, 0x0100}}, 1, {{Z80_AF, 0x8001}}, 4},
      {"RLA through carry", {0x17}, {{Z80_AF, 0x8000}}, 1, {{Z80_AF, 0x0001}}, 4},
      {"RRA through carry", {0x1f}, {{Z80_AF, 0x0101}}, 1, {{Z80_AF, 0x8001}}, 4},
      {"ADD HL,DE half carry", {0x19}, {{Z80_HL, 0x0fff}, {Z80_DE, 0x0001}, {Z80_AF, 0x00c4}}, 1, {{Z80_HL, 0x1000}, {Z80_AF, 0x00d4}}, 11},
      {"ADD HL,HL carry and bits 5/3", {0x29}, {{Z80_HL, 0x9400}, {Z80_AF, 0x0000}}, 1, {{Z80_HL, 0x2800}, {Z80_AF, 0x0029}}, 11},
  };
  for (const auto& c : cases) run_case(c);
}

// Words are stored low byte first and both addresses wrap at 16 bits: a push at SP 0 uses 0xffff
// and 0xfffe, and LD (0xffff),HL puts H at 0x0000. Conditional rows come in taken and untaken
// forms because the cost differs, 12 or 7 for JR, 17 or 10 for CALL and 11 or 5 for RET, while JP
// costs 10 both ways.
TEST(Z80Main, LoadsStackPortsAndJumps) {
  // Relative jumps count from the following instruction: JR at 0x0100 with 0x10 goes to 0x0102 +
  // 0x10 = 0x0112. The row that stores and reloads A clears it in between, so the final 0x77 must
  // have come from memory.
  const OpCase cases[] = {
      {"PUSH BC at SP 0 wraps", {0xc5}, {{Z80_SP, 0x0000}, {Z80_BC, 0x1234}}, 1,
       {{Z80_SP, 0xfffe}, {M(0xfffe), 0x34}, {M(0xffff), 0x12}}, 11},
      {"POP AF", {0xf1}, {{Z80_SP, 0x3000}, {M(0x3000), 0xd7}, {M(0x3001), 0x5a}}, 1, {{Z80_AF, 0x5ad7}, {Z80_SP, 0x3002}}, 10},
      {"LD (0xffff),HL wraps", {0x22, 0xff, 0xff}, {{Z80_HL, 0xabcd}}, 1, {{M(0xffff), 0xcd}, {M(0x0000), 0xab}}, 16},
      {"LD HL,(nn)", {0x2a, 0x00, 0x30}, {{M(0x3000), 0x34}, {M(0x3001), 0x12}}, 1, {{Z80_HL, 0x1234}}, 16},
      {"LD (nn),A / LD A,(nn)", {0x32, 0x00, 0x30, 0x3e, 0x00, 0x3a, 0x00, 0x30}, {{Z80_AF, 0x7700}}, 3, {{Z80_AF, 0x7700}, {M(0x3000), 0x77}}, 33},
      {"EX (SP),HL", {0xe3}, {{Z80_SP, 0x3000}, {Z80_HL, 0x1122}, {M(0x3000), 0x33}, {M(0x3001), 0x44}}, 1,
       {{Z80_HL, 0x4433}, {M(0x3000), 0x22}, {M(0x3001), 0x11}, {Z80_SP, 0x3000}}, 19},
      {"EX AF,AF' and EXX", {0x08, 0xd9}, {{Z80_AF, 0x1111}, {Z80_AF2, 0x2222}, {Z80_BC, 3}, {Z80_BC2, 4}, {Z80_HL2, 5}}, 2,
       {{Z80_AF, 0x2222}, {Z80_AF2, 0x1111}, {Z80_BC, 4}, {Z80_BC2, 3}, {Z80_HL, 5}}, 8},
      {"JP cc not taken", {0xca, 0x00, 0x20}, {{Z80_AF, 0x0000}}, 1, {{Z80_PC, 0x0103}}, 10},
      {"JP cc taken", {0xca, 0x00, 0x20}, {{Z80_AF, 0x0040}}, 1, {{Z80_PC, 0x2000}}, 10},
      {"JR C taken", {0x38, 0x10}, {{Z80_AF, 0x0001}}, 1, {{Z80_PC, 0x0112}}, 12},
      {"JR NC not taken", {0x30, 0x10}, {{Z80_AF, 0x0001}}, 1, {{Z80_PC, 0x0102}}, 7},
      {"CALL nn pushes the next address", {0xcd, 0x00, 0x20}, {}, 1, {{Z80_PC, 0x2000}, {Z80_SP, 0x7ffe}, {M(0x7ffe), 0x03}, {M(0x7fff), 0x01}}, 17},
      {"CALL PE taken", {0xec, 0x00, 0x20}, {{Z80_AF, 0x0004}}, 1, {{Z80_PC, 0x2000}}, 17},
      {"CALL M not taken", {0xfc, 0x00, 0x20}, {{Z80_AF, 0x0000}}, 1, {{Z80_PC, 0x0103}, {Z80_SP, 0x8000}}, 10},
      {"RET P taken", {0xf0}, {{Z80_SP, 0x3000}, {M(0x3000), 0x00}, {M(0x3001), 0x20}}, 1, {{Z80_PC, 0x2000}}, 11},
      {"RET PO not taken", {0xe0}, {{Z80_AF, 0x0004}}, 1, {{Z80_PC, 0x0101}}, 5},
      {"RST 28h", {0xef}, {}, 1, {{Z80_PC, 0x0028}, {M(0x7ffe), 0x01}, {M(0x7fff), 0x01}}, 11},
      {"JP (HL)", {0xe9}, {{Z80_HL, 0x4321}}, 1, {{Z80_PC, 0x4321}}, 4},
      {"DJNZ not taken", {0x10, 0x10}, {{Z80_BC, 0x0100}}, 1, {{Z80_BC, 0x0000}, {Z80_PC, 0x0102}}, 8},
      {"LD r,r and LD (HL),n", {0x36, 0x99, 0x7e, 0x47, 0x70}, {{Z80_HL, 0x3000}}, 4, {{Z80_AF, 0x9940}, {Z80_BC, 0x9900}, {M(0x3000), 0x99}}, 28},
      {"INC SP / DEC DE wrap", {0x33, 0x1b}, {{Z80_SP, 0xffff}, {Z80_DE, 0}}, 2, {{Z80_SP, 0}, {Z80_DE, 0xffff}}, 12},
      {"DI", {0xf3}, {{Z80_IFF1, 1}, {Z80_IFF2, 1}}, 1, {{Z80_IFF1, 0}, {Z80_IFF2, 0}}, 4},
  };
  for (const auto& c : cases) run_case(c);
}

// The immediate forms of IN and OUT put A on the upper half of the port address. IN replaces A, so
// the OUT that follows uses the new value: 0x5e99, not 0x1299.
TEST(Z80Main, PortsCarryTheAccumulatorInTheHighByte) {
  Z80Rig rig;
  // The value is filed under the full 16-bit port, so a core that dropped the high byte would not
  // find it.
  rig.port_value[0x1204] = 0x5e;
  rig.load({0xdb, 0x04, 0xd3, 0x99}, 0);  // IN A,(4); OUT (0x99),A
  rig.set(Z80_AF, 0x1200);
  EXPECT_EQ(rig.run(1), 11);
  // The low byte must stay 0: this form of IN changes no flags, unlike IN r,(C).
  EXPECT_EQ(rig.reg(Z80_AF), 0x5e00u);
  // A fatal check, since the next line indexes the vector.
  ASSERT_EQ(rig.port_reads.size(), 1u);
  EXPECT_EQ(rig.port_reads[0], 0x1204u);
  rig.run(1);
  ASSERT_EQ(rig.port_writes.size(), 1u);
  EXPECT_EQ(rig.port_writes[0], std::make_pair(0x5e99u, uint8_t{0x5e}));
}

// Each entry is the AF that DAA leaves, new A above and flags below. The index is the old A in the
// low eight bits plus flag bits from 0x100 upwards.
TEST(Z80Main, DaaTableMatchesItsRule) {
  // Zero needs no correction; 0x44 is Z with even parity.
  EXPECT_EQ(z80_daa_table[0], 0x0044);
  EXPECT_EQ(z80_daa_table[0x9a], 0x0055);                  // 0x9a + 0x66, carry out
  // The two bits 0x200 and 0x400 together mark a subtraction with a half borrow. The shift drops
  // the flags, so only the corrected A is compared.
  EXPECT_EQ(z80_daa_table[0x15 | 0x200 | 0x400] >> 8, 0x0f);  // 0x15 - 0x06 after a borrow
}

// SLL shifts a 1 into bit 0, so 0 becomes 1 and Z can't be set. BIT keeps C, sets H, sets Z and
// P/V together when the bit is 0, and sets S only for a set bit 7: BIT 7 of 0x80 with carry gives
// 0x91. Register forms cost 8, BIT on memory 12, and forms that write memory back 15.
TEST(Z80Cb, ResultsFlagsAndCycles) {
  const OpCase cases[] = {
      {"SLL B 0x80", {0xcb, 0x30}, {{Z80_BC, 0x8000}}, 1, {{Z80_BC, 0x0100}, {Z80_AF, 0x0001}}, 8},
      {"SLL of 0 is never zero", {0xcb, 0x37}, {{Z80_AF, 0x0000}}, 1, {{Z80_AF, 0x0100}}, 8},
      {"SRA 0x81", {0xcb, 0x2f}, {{Z80_AF, 0x8100}}, 1, {{Z80_AF, 0xc085}}, 8},
      {"RL with carry in", {0xcb, 0x11}, {{Z80_AF, 0x0001}, {Z80_BC, 0x0000}}, 1, {{Z80_BC, 0x0001}, {Z80_AF, 0x0000}}, 8},
      {"RLC (HL)", {0xcb, 0x06}, {{Z80_HL, 0x3000}, {M(0x3000), 0x80}}, 1, {{M(0x3000), 0x01}, {Z80_AF, 0x0001}}, 15},
      {"RRC E", {0xcb, 0x0b}, {{Z80_DE, 0x0001}}, 1, {{Z80_DE, 0x0080}, {Z80_AF, 0x0081}}, 8},
      {"RR D", {0xcb, 0x1a}, {{Z80_DE, 0x0100}, {Z80_AF, 0x0000}}, 1, {{Z80_DE, 0x0000}, {Z80_AF, 0x0045}}, 8},
      {"SLA H", {0xcb, 0x24}, {{Z80_HL, 0xff00}}, 1, {{Z80_HL, 0xfe00}, {Z80_AF, 0x00a9}}, 8},
      {"SRL L", {0xcb, 0x3d}, {{Z80_HL, 0x0001}}, 1, {{Z80_HL, 0x0000}, {Z80_AF, 0x0045}}, 8},
      {"BIT 0,A of 0 keeps C", {0xcb, 0x47}, {{Z80_AF, 0x0001}}, 1, {{Z80_AF, 0x0055}}, 8},
      {"BIT 7,H of 0x80", {0xcb, 0x7c}, {{Z80_AF, 0x0001}, {Z80_HL, 0x8000}}, 1, {{Z80_AF, 0x0091}}, 8},
      {"BIT 5,L of 0x20", {0xcb, 0x6d}, {{Z80_AF, 0x0000}, {Z80_HL, 0x0020}}, 1, {{Z80_AF, 0x0030}}, 8},
      {"BIT 3,(HL)", {0xcb, 0x5e}, {{Z80_AF, 0x0000}, {Z80_HL, 0x3000}, {M(0x3000), 0x08}}, 1, {{Z80_AF, 0x0018}}, 12},
      {"RES 0,(HL)", {0xcb, 0x86}, {{Z80_AF, 0x00ff}, {Z80_HL, 0x3000}, {M(0x3000), 0xff}}, 1, {{M(0x3000), 0xfe}, {Z80_AF, 0x00ff}}, 15},
      {"SET 7,(HL)", {0xcb, 0xfe}, {{Z80_HL, 0x3000}, {M(0x3000), 0x00}}, 1, {{M(0x3000), 0x80}}, 15},
      {"SET 4,B", {0xcb, 0xe0}, {{Z80_BC, 0x0000}}, 1, {{Z80_BC, 0x1000}}, 8},
  };
  for (const auto& c : cases) run_case(c);
}

// Addresses from 0x8000 up go to counting handlers instead of the memory region. An extra read
// would give the right result in plain memory but could disturb a device, so the number of
// accesses is checked as well.
TEST(Z80Cb, MemoryFormsReadAndWriteOnce) {
  Z80Rig::Options o;
  o.region_length = 0x8000;
  o.io_above_region = true;
  Z80Rig rig(o);
  rig.load({0xcb, 0x86, 0xcb, 0xfe, 0xcb, 0x46}, 0);  // RES 0,(HL); SET 7,(HL); BIT 0,(HL)
  // Above the 0x8000-byte region, so each (HL) access reaches a handler.
  rig.set(Z80_HL, 0x9000);
  rig.run(1);
  EXPECT_EQ(rig.io_reads, 1);
  EXPECT_EQ(rig.io_writes, 1);
  rig.run(1);
  EXPECT_EQ(rig.io_reads, 2);
  EXPECT_EQ(rig.io_writes, 2);
  // BIT only tests the byte: the read count rises and the write count stays at 2.
  rig.run(1);
  EXPECT_EQ(rig.io_reads, 3);
  EXPECT_EQ(rig.io_writes, 2);
  // Prefix and opcode each advance R, so three instructions add 2 each.
  EXPECT_EQ(rig.reg(Z80_R), 6u);
}

// The displacement is a signed byte and the sum wraps at 16 bits: 0x0005 - 0x80 = 0xff85. Where an
// instruction uses (IX+d), H and L keep their plain meaning; without it they become the halves of
// IX or IY. If prefixes are stacked, the last one decides, and each extra one costs 4, so DD DD 21
// takes 4 + 14 = 18.
TEST(Z80Index, FormsCyclesAndR) {
  // CP IXH follows ADD A,IXL in one row: 0x7f + 0x01 = 0x80, then 0x80 - 0x28 overflows and takes
  // bits 5 and 3 from the operand, giving F 0x3e with A still 0x80. The DD FD 21 row expects IX to
  // hold 0xffff, the value it starts with.
  const OpCase cases[] = {
      {"(IX+d) wraps up", {0xdd, 0x7e, 0x20}, {{Z80_IX, 0xfff0}, {M(0x0010), 0x5a}}, 1, {{Z80_AF, 0x5a40}, {Z80_R, 3}}, 19},
      {"(IX-128) wraps down", {0xdd, 0x77, 0x80}, {{Z80_IX, 0x0005}, {Z80_AF, 0x3300}}, 1, {{M(0xff85), 0x33}}, 19},
      {"LD IX,nn", {0xdd, 0x21, 0x34, 0x12}, {}, 1, {{Z80_IX, 0x1234}, {Z80_R, 3}, {Z80_PC, 0x0104}}, 14},
      {"LD IY,(nn) / LD (nn),IY", {0xfd, 0x2a, 0x00, 0x30, 0xfd, 0x22, 0x02, 0x30}, {{M(0x3000), 0xcd}, {M(0x3001), 0xab}}, 2,
       {{Z80_IY, 0xabcd}, {M(0x3002), 0xcd}, {M(0x3003), 0xab}}, 40},
      {"DD 66 loads H, not IXH", {0xdd, 0x66, 0x01}, {{Z80_IX, 0x3000}, {M(0x3001), 0x77}}, 1, {{Z80_HL, 0x7700}, {Z80_IX, 0x3000}}, 19},
      {"DD 74 stores H, not IXH", {0xdd, 0x74, 0x00}, {{Z80_IX, 0x3000}, {Z80_HL, 0x8800}}, 1, {{M(0x3000), 0x88}}, 19},
      {"LD IXH,IXH does nothing, R +2", {0xdd, 0x64}, {{Z80_IX, 0x1234}, {Z80_AF, 0x00ff}}, 1, {{Z80_IX, 0x1234}, {Z80_AF, 0x00ff}, {Z80_R, 2}}, 9},
      {"LD IYL,IYL does nothing, R +3", {0xfd, 0x6d}, {{Z80_IY, 0x1234}}, 1, {{Z80_IY, 0x1234}, {Z80_R, 3}}, 9},
      {"LD IXL,IXH", {0xdd, 0x6c}, {{Z80_IX, 0x1234}}, 1, {{Z80_IX, 0x1212}}, 9},
      {"LD B,IYL / LD IYH,A", {0xfd, 0x45, 0xfd, 0x67}, {{Z80_IY, 0x1234}, {Z80_AF, 0x9900}}, 2, {{Z80_BC, 0x3400}, {Z80_IY, 0x9934}}, 18},
      {"ADD A,IXL / CP IXH", {0xdd, 0x85, 0xdd, 0xbc}, {{Z80_IX, 0x2801}, {Z80_AF, 0x7f00}}, 2, {{Z80_AF, 0x803e}}, 18},
      {"INC (IX+d) 0x7f", {0xdd, 0x34, 0x05}, {{Z80_IX, 0x3000}, {M(0x3005), 0x7f}, {Z80_AF, 0x0001}}, 1, {{M(0x3005), 0x80}, {Z80_AF, 0x0095}}, 23},
      {"DEC IYH", {0xfd, 0x25}, {{Z80_IY, 0x0000}, {Z80_AF, 0x0000}}, 1, {{Z80_IY, 0xff00}, {Z80_AF, 0x00ba}}, 9},
      {"LD (IX+d),n", {0xdd, 0x36, 0xfe, 0x42}, {{Z80_IX, 0x3002}}, 1, {{M(0x3000), 0x42}, {Z80_PC, 0x0104}}, 19},
      {"ADD IX,IX", {0xdd, 0x29}, {{Z80_IX, 0x8800}, {Z80_AF, 0x00c4}}, 1, {{Z80_IX, 0x1000}, {Z80_AF, 0x00d5}}, 15},
      {"ADD IY,SP bits 13 and 11", {0xfd, 0x39}, {{Z80_IY, 0x2000}, {Z80_SP, 0x0800}}, 1, {{Z80_IY, 0x2800}, {Z80_AF, 0x0068}}, 15},
      {"EX (SP),IX at 0xffff", {0xdd, 0xe3}, {{Z80_SP, 0xffff}, {Z80_IX, 0x1122}, {M(0xffff), 0x33}, {M(0x0000), 0x44}}, 1,
       {{Z80_IX, 0x4433}, {M(0xffff), 0x22}, {M(0x0000), 0x11}}, 23},
      {"PUSH IY / POP IX", {0xfd, 0xe5, 0xdd, 0xe1}, {{Z80_IY, 0xbeef}}, 2, {{Z80_IX, 0xbeef}, {Z80_SP, 0x8000}}, 29},
      {"JP (IY)", {0xfd, 0xe9}, {{Z80_IY, 0x4000}}, 1, {{Z80_PC, 0x4000}}, 8},
      {"LD SP,IX / INC IX / DEC IY", {0xdd, 0xf9, 0xdd, 0x23, 0xfd, 0x2b}, {{Z80_IX, 0xffff}, {Z80_IY, 0}}, 3,
       {{Z80_SP, 0xffff}, {Z80_IX, 0}, {Z80_IY, 0xffff}}, 30},
      {"DD 20 taken costs 4 + 5", {0xdd, 0x20, 0x10}, {{Z80_AF, 0x0000}}, 1, {{Z80_PC, 0x0113}, {Z80_R, 2}}, 9},
      {"DD 20 not taken costs 4", {0xdd, 0x20, 0x10}, {{Z80_AF, 0x0040}}, 1, {{Z80_PC, 0x0103}}, 4},
      {"DD DD 21 loads IX once", {0xdd, 0xdd, 0x21, 0x34, 0x12}, {}, 1, {{Z80_IX, 0x1234}, {Z80_PC, 0x0105}}, 18},
      {"DD FD 21 loads IY", {0xdd, 0xfd, 0x21, 0x34, 0x12}, {}, 1, {{Z80_IY, 0x1234}, {Z80_IX, 0xffff}}, 18},
      {"DD 09 with HL untouched", {0xdd, 0x09}, {{Z80_IX, 1}, {Z80_BC, 2}, {Z80_HL, 7}}, 1, {{Z80_IX, 3}, {Z80_HL, 7}}, 15},
  };
  for (const auto& c : cases) run_case(c);
}

// With no index form to run, the prefix is logged and the plain opcode executes in the same step.
TEST(Z80Index, PrefixWithoutIndexFormLogsAndRunsPlain) {
  LogCapture log;
  Z80Rig rig;
  rig.load({0xdd, 0x00, 0x3c, 0xdd, 0x3c}, 0x0100);  // DD NOP; INC A; DD INC A
  rig.set(REG_PC, 0x0100);
  EXPECT_EQ(rig.run(1), 4);
  ASSERT_EQ(log.lines.size(), 1u);
  // The text shows the opcode after the prefix and the byte behind it, not the DD itself.
  EXPECT_EQ(log.lines[0], "Z80 #0 ill. opcode $00 $3c\n");
  EXPECT_EQ(rig.reg(Z80_PC), 0x0102u);
  EXPECT_EQ(rig.reg(Z80_R), 2u);
  // This INC A has no prefix, so it adds no log line; the two lines at the end come from the two
  // DD steps.
  rig.run(1);
  EXPECT_EQ(rig.run(1), 4);  // DD INC A: 4, not 4 + 4
  EXPECT_EQ(rig.reg(Z80_AF) >> 8, 2u);
  EXPECT_EQ(log.lines.size(), 2u);
}

// Swaps the cycle table between two instructions of one program, so the second must already be
// charged the new cost.
TEST(Z80Index, ReplacedCycleTableActsAtOnce) {
  Z80Rig rig;
  uint8_t table[256];
  // Copies the whole table first, so only the entry for opcode 0x21 differs from the original.
  std::copy(z80_cycles_xy.begin(), z80_cycles_xy.end(), table);
  table[0x21] = 50;
  rig.load({0xdd, 0x21, 0, 0, 0xfd, 0x21, 0, 0});
  EXPECT_EQ(rig.run(1), 14);
  z80_set_cycle_table(Z80_TABLE_xy, table);
  EXPECT_EQ(rig.run(1), 50);
  // The setter takes no rig, so the change is not tied to this test's object. Putting the original
  // back keeps the 50 and the local array away from later tests. The checks above are EXPECT,
  // which don't return early, so this line is reached even when they fail.
  z80_set_cycle_table(Z80_TABLE_xy, const_cast<uint8_t*>(z80_cycles_xy.data()));
}

// Here the displacement comes before the final opcode. The low three bits of that opcode name a
// register that also receives the result, with 6 meaning none, and code 4 is the real H even under
// DD. BIT takes bits 5 and 3 from the high byte of the address: 0x2801 - 1 = 0x2800 gives 0x28,
// plus H and the kept carry makes 0x39.
TEST(Z80IndexCb, FormsWithRegisterCopy) {
  const OpCase cases[] = {
      {"RLC (IX+5)", {0xdd, 0xcb, 0x05, 0x06}, {{Z80_IX, 0x3000}, {M(0x3005), 0x80}, {Z80_AF, 0x00ff}}, 1,
       {{M(0x3005), 0x01}, {Z80_AF, 0x0001}, {Z80_PC, 0x0104}, {Z80_R, 3}}, 23},
      {"RLC (IX+5) copies to B", {0xdd, 0xcb, 0x05, 0x00}, {{Z80_IX, 0x3000}, {M(0x3005), 0x80}}, 1, {{M(0x3005), 0x01}, {Z80_BC, 0x0100}}, 23},
      {"RLC (IX+5) copies to A", {0xdd, 0xcb, 0x05, 0x07}, {{Z80_IX, 0x3000}, {M(0x3005), 0x80}}, 1, {{M(0x3005), 0x01}, {Z80_AF, 0x0101}}, 23},
      {"BIT 0,(IX-1): bits 5/3 from the address", {0xdd, 0xcb, 0xff, 0x46}, {{Z80_IX, 0x2801}, {M(0x2800), 0x01}, {Z80_AF, 0x0001}}, 1,
       {{Z80_AF, 0x0039}}, 20},
      {"BIT 7 of 0x80", {0xdd, 0xcb, 0x00, 0x7e}, {{Z80_IX, 0x3000}, {M(0x3000), 0x80}}, 1, {{Z80_AF, 0x00b0}}, 20},
      {"BIT 7 of 0x00", {0xfd, 0xcb, 0x00, 0x7a}, {{Z80_IY, 0x3000}, {M(0x3000), 0x00}, {Z80_BC, 0x5555}}, 1,
       {{Z80_AF, 0x0074}, {Z80_BC, 0x5555}}, 20},
      {"SET 0 copies to B", {0xdd, 0xcb, 0x02, 0xc0}, {{Z80_IX, 0x3000}, {M(0x3002), 0x10}, {Z80_AF, 0x00aa}}, 1,
       {{M(0x3002), 0x11}, {Z80_BC, 0x1100}, {Z80_AF, 0x00aa}}, 23},
      {"RES 0 copies nothing", {0xdd, 0xcb, 0x02, 0x86}, {{Z80_IX, 0x3000}, {M(0x3002), 0x11}, {Z80_BC, 0x7777}}, 1,
       {{M(0x3002), 0x10}, {Z80_BC, 0x7777}}, 23},
      {"SRL (IX+d) into H", {0xdd, 0xcb, 0x01, 0x3c}, {{Z80_IX, 0x3000}, {M(0x3001), 0x81}, {Z80_HL, 0x0000}}, 1,
       {{M(0x3001), 0x40}, {Z80_HL, 0x4000}, {Z80_IX, 0x3000}, {Z80_AF, 0x0001}}, 23},
      {"SRL (IY+d) into H", {0xfd, 0xcb, 0x01, 0x3c}, {{Z80_IY, 0x3000}, {M(0x3001), 0x81}}, 1, {{M(0x3001), 0x40}, {Z80_HL, 0x4000}}, 23},
      {"SLL (IY+d)", {0xfd, 0xcb, 0x00, 0x36}, {{Z80_IY, 0x3000}, {M(0x3000), 0x80}}, 1, {{M(0x3000), 0x01}, {Z80_AF, 0x0001}}, 23},
  };
  for (const auto& c : cases) run_case(c);
}

// LDI and LDD take bits 5 and 3 from bits 1 and 3 of A + v: 0x02 + 0x20 = 0x22 has bit 1 set, so F
// is 0x20. CPI uses A - v - H in the same way: 0x10 - 0x01 - 1 = 0x0e sets both. P/V tells whether
// BC is still nonzero.
TEST(Z80Ed, ArithmeticTransfersAndModes) {
  // SBC HL,HL cancels HL out, so with carry set the result is 0xffff whatever it held. RRD rotates
  // nibbles through A: A 0x12 with byte 0x56 gives A 0x16 and byte 0x25. The IN row sets no port
  // value and so expects the rig's default of 0xff.
  const OpCase cases[] = {
      {"NEG 0x80", {0xed, 0x44}, {{Z80_AF, 0x8000}}, 1, {{Z80_AF, 0x8087}}, 8},
      {"NEG 0x00", {0xed, 0x4c}, {{Z80_AF, 0x00ff}}, 1, {{Z80_AF, 0x0042}}, 8},
      {"NEG 0x01", {0xed, 0x7c}, {{Z80_AF, 0x0100}}, 1, {{Z80_AF, 0xffbb}}, 8},
      {"SBC HL,HL with carry", {0xed, 0x62}, {{Z80_HL, 0x1234}, {Z80_AF, 0x0001}}, 1, {{Z80_HL, 0xffff}, {Z80_AF, 0x00bb}}, 15},
      {"ADC HL,DE overflow", {0xed, 0x5a}, {{Z80_HL, 0x7fff}, {Z80_DE, 0}, {Z80_AF, 0x0001}}, 1, {{Z80_HL, 0x8000}, {Z80_AF, 0x0094}}, 15},
      {"ADC HL,BC to zero", {0xed, 0x4a}, {{Z80_HL, 0xffff}, {Z80_BC, 1}, {Z80_AF, 0}}, 1, {{Z80_HL, 0}, {Z80_AF, 0x0051}}, 15},
      {"SBC HL,SP", {0xed, 0x72}, {{Z80_HL, 0x8000}, {Z80_SP, 1}, {Z80_AF, 0}}, 1, {{Z80_HL, 0x7fff}, {Z80_AF, 0x003e}}, 15},
      {"LD (nn),DE / LD SP,(nn)", {0xed, 0x53, 0x00, 0x30, 0xed, 0x7b, 0x00, 0x30}, {{Z80_DE, 0x5678}}, 2,
       {{M(0x3000), 0x78}, {M(0x3001), 0x56}, {Z80_SP, 0x5678}}, 40},
      {"LD A,I with IFF2", {0xed, 0x57}, {{Z80_I, 0x80}, {Z80_IFF2, 1}, {Z80_AF, 0x0001}}, 1, {{Z80_AF, 0x8085}}, 9},
      {"LD A,I without IFF2", {0xed, 0x57}, {{Z80_I, 0x00}, {Z80_IFF2, 0}, {Z80_AF, 0x00ff}}, 1, {{Z80_AF, 0x0041}}, 9},
      {"LD I,A", {0xed, 0x47}, {{Z80_AF, 0x3c00}}, 1, {{Z80_I, 0x3c}}, 9},
      {"IM 0/1/2", {0xed, 0x5e, 0xed, 0x56, 0xed, 0x7e}, {}, 3, {{Z80_IM, 2}}, 24},
      {"IM 1 (0x76)", {0xed, 0x76}, {}, 1, {{Z80_IM, 1}}, 8},
      {"IM 0 (0x6e)", {0xed, 0x6e}, {{Z80_IM, 2}}, 1, {{Z80_IM, 0}}, 8},
      {"RRD", {0xed, 0x67}, {{Z80_HL, 0x3000}, {M(0x3000), 0x56}, {Z80_AF, 0x1201}}, 1, {{M(0x3000), 0x25}, {Z80_AF, 0x1601}}, 18},
      {"RLD", {0xed, 0x6f}, {{Z80_HL, 0x3000}, {M(0x3000), 0x56}, {Z80_AF, 0x1200}}, 1, {{M(0x3000), 0x62}, {Z80_AF, 0x1500}}, 18},
      {"IN D,(C)", {0xed, 0x50}, {{Z80_BC, 0x12ff}, {Z80_AF, 0x0001}}, 1, {{Z80_DE, 0xff00}, {Z80_AF, 0x00ad}}, 12},
      {"LDI", {0xed, 0xa0}, {{Z80_HL, 0x3000}, {Z80_DE, 0x4000}, {Z80_BC, 2}, {M(0x3000), 0x0a}, {Z80_AF, 0x00ff}}, 1,
       {{M(0x4000), 0x0a}, {Z80_HL, 0x3001}, {Z80_DE, 0x4001}, {Z80_BC, 1}, {Z80_AF, 0x00ed}}, 16},
      {"LDD last byte, bits from A + v", {0xed, 0xa8}, {{Z80_HL, 0x3000}, {Z80_DE, 0x4000}, {Z80_BC, 1}, {M(0x3000), 0x20}, {Z80_AF, 0x0200}}, 1,
       {{Z80_HL, 0x2fff}, {Z80_DE, 0x3fff}, {Z80_BC, 0}, {Z80_AF, 0x0220}}, 16},
      {"CPI miss", {0xed, 0xa1}, {{Z80_HL, 0x3000}, {Z80_BC, 5}, {M(0x3000), 0x01}, {Z80_AF, 0x1000}}, 1, {{Z80_AF, 0x103e}, {Z80_HL, 0x3001}, {Z80_BC, 4}}, 16},
      {"CPD hit", {0xed, 0xa9}, {{Z80_HL, 0x3000}, {Z80_BC, 1}, {M(0x3000), 0x42}, {Z80_AF, 0x4201}}, 1, {{Z80_AF, 0x4243}, {Z80_HL, 0x2fff}, {Z80_BC, 0}}, 16},
  };
  for (const auto& c : cases) run_case(c);
}

// A repeating instruction moves PC back onto itself, so each pass is a separate step and fetches
// the opcode again. A pass that repeats costs 21, the final one 16.
TEST(Z80Ed, BlockRepeatsAndTheirCycles) {
  {
    SCOPED_TRACE("CPIR finds the byte with BC left");
    Z80Rig rig;
    rig.load({0xed, 0xb1}, 0x0100);
    rig.load({1, 2, 3, 4}, 0x3000);
    rig.set(REG_PC, 0x0100);
    rig.set(Z80_HL, 0x3000);
    rig.set(Z80_BC, 10);
    rig.set(Z80_AF, 0x0300);
    // PC stays at 0x0100 while the instruction repeats, so the loop below ends with the pass that
    // finds the byte.
    int ran = 0;
    while (rig.reg(Z80_PC) == 0x0100) ran += rig.run(1);
    EXPECT_EQ(ran, 21 * 2 + 16);
    // Three bytes were compared, the match included: 10 - 3 = 7, and HL stands one past the match.
    EXPECT_EQ(rig.reg(Z80_BC), 7u);
    EXPECT_EQ(rig.reg(Z80_HL), 0x3003u);
    EXPECT_EQ(rig.reg(Z80_AF) & 0xff, 0x46u);  // Z and P/V, N
  }
  {
    // The match and the end of the count fall on the same pass. Z alone says the byte was found;
    // P/V only says whether BC ran out.
    SCOPED_TRACE("CPIR finds it with the last byte");
    Z80Rig rig;
    rig.load({0xed, 0xb1}, 0x0100);
    rig.load({1, 2, 3}, 0x3000);
    rig.set(REG_PC, 0x0100);
    rig.set(Z80_HL, 0x3000);
    rig.set(Z80_BC, 3);
    rig.set(Z80_AF, 0x0300);
    // The budget is exactly two repeating passes and the last one, so a pass charged too little
    // would let the core run on past 0x0102.
    rig.run(21 * 2 + 16);
    EXPECT_EQ(rig.reg(Z80_PC), 0x0102u);
    EXPECT_EQ(rig.reg(Z80_BC), 0u);
    EXPECT_EQ(rig.reg(Z80_AF) & 0xff, 0x42u);  // Z set, P/V clear
  }
  {
    SCOPED_TRACE("INIR with B = 1");
    Z80Rig rig;
    rig.load({0xed, 0xb2}, 0x0100);
    rig.set(REG_PC, 0x0100);
    rig.set(Z80_BC, 0x0110);
    rig.set(Z80_HL, 0x3000);
    // The input port is addressed with B before it is decremented, hence 0x0110 while BC ends as
    // 0x0010.
    rig.port_value[0x0110] = 0x05;
    EXPECT_EQ(rig.run(1), 16);
    EXPECT_EQ(rig.reg(Z80_PC), 0x0102u);
    EXPECT_EQ(rig.reg(Z80_BC), 0x0010u);
    EXPECT_EQ(rig.mem(0x3000), 0x05);
    // Z reflects the decremented B, which is now 0.
    EXPECT_TRUE(rig.reg(Z80_AF) & Z80_Z);
  }
  {
    SCOPED_TRACE("OTIR writes to the decremented B");
    Z80Rig rig;
    rig.load({0xed, 0xb3}, 0x0100);
    rig.load({0x11, 0x22, 0x33}, 0x3000);
    rig.set(REG_PC, 0x0100);
    rig.set(Z80_BC, 0x0340);
    rig.set(Z80_HL, 0x3000);
    EXPECT_EQ(rig.run(21 * 2 + 16), 21 * 2 + 16);
    ASSERT_EQ(rig.port_writes.size(), 3u);
    // Output differs from input: B drops first, so 0x0340 yields ports 0x0240, 0x0140 and 0x0040.
    EXPECT_EQ(rig.port_writes[0], std::make_pair(0x0240u, uint8_t{0x11}));
    EXPECT_EQ(rig.port_writes[1], std::make_pair(0x0140u, uint8_t{0x22}));
    EXPECT_EQ(rig.port_writes[2], std::make_pair(0x0040u, uint8_t{0x33}));
    EXPECT_EQ(rig.reg(Z80_HL), 0x3003u);
    EXPECT_EQ(rig.reg(Z80_PC), 0x0102u);
  }
  {
    // The opcode straddles the top of memory, ED at 0xffff and B0 at 0x0000. After the fetch PC is
    // 0x0001, and stepping back two must wrap to 0xffff.
    SCOPED_TRACE("a repeat at 0xffff steps back across 0");
    Z80Rig rig;
    rig.load({0xed}, 0xffff);
    rig.load({0xb0}, 0x0000);
    rig.set(REG_PC, 0xffff);
    rig.set(Z80_HL, 0x3000);
    rig.set(Z80_DE, 0x4000);
    rig.set(Z80_BC, 2);
    EXPECT_EQ(rig.run(1), 21);
    EXPECT_EQ(rig.reg(Z80_PC), 0xffffu);
    EXPECT_EQ(rig.run(1), 16);
    EXPECT_EQ(rig.reg(Z80_PC), 0x0001u);
  }
}

// S, Z and bits 5 and 3 follow the decremented B. For OUTD, B 0x80 becomes 0x7f and gives 0x28;
// 0x03 - 1 + 0xff = 0x101 adds H and C, and bit 7 of 0xff adds N, making 0x3b.
TEST(Z80Ed, BlockIoFlags) {
  struct IoCase {
    const char* name;
    uint8_t op2;
    uint16_t bc;
    uint8_t value;  // byte read from the port (input) or memory (output)
    uint8_t flags;
  };
  // H and C from (C +/- 1) + v, N from bit 7 of v, P/V from the parity tables.
  const IoCase cases[] = {
      {"INI 0x80 with C 0x7f", 0xa2, 0x017f, 0x80, 0x57},
      {"INI no carry", 0xa2, 0x0201, 0x01, 0x04},
      {"IND", 0xaa, 0x0510, 0xf0, 0x02},
      {"OUTI", 0xa3, 0x1000, 0x7f, 0x08},
      {"OUTD", 0xab, 0x8003, 0xff, 0x3b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Z80Rig rig;
    rig.load({0xed, c.op2}, 0x0100);
    rig.set(REG_PC, 0x0100);
    rig.set(Z80_BC, c.bc);
    rig.set(Z80_HL, 0x3000);
    // The same value goes to memory and to the port, so one setup serves both directions.
    rig.mem(0x3000) = c.value;
    rig.port_value[c.bc] = c.value;
    EXPECT_EQ(rig.run(1), 16);
    // The mask keeps the expected B to eight bits, as the register would wrap from 0 to 0xff.
    unsigned b = ((c.bc >> 8) - 1) & 0xff;
    EXPECT_EQ(rig.reg(Z80_BC), (b << 8) | (c.bc & 0xff));
    EXPECT_EQ(rig.reg(Z80_AF) & 0xff, c.flags) << std::hex << (rig.reg(Z80_AF) & 0xff);
  }
}

// An undefined ED pair acts as a two-byte no-op: AF is kept, PC moves by 2, and both fetches count
// in R.
TEST(Z80Ed, UndefinedOpcodesLogAndCostEight) {
  LogCapture log;
  Z80Rig rig;
  rig.load({0xed, 0x00, 0xed, 0xff, 0xed, 0x77, 0xed, 0x7f}, 0x0100);
  rig.set(REG_PC, 0x0100);
  rig.set(Z80_AF, 0x1234);
  for (int i = 0; i < 4; i++) EXPECT_EQ(rig.run(1), 8);
  EXPECT_EQ(rig.reg(Z80_PC), 0x0108u);
  // Four pairs at two fetches each.
  EXPECT_EQ(rig.reg(Z80_R), 8u);
  EXPECT_EQ(rig.reg(Z80_AF), 0x1234u);
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], "Z80 #0 ill. opcode $ed $00\n");
  EXPECT_EQ(log.lines[1], "Z80 #0 ill. opcode $ed $ff\n");
  EXPECT_EQ(log.lines[3], "Z80 #0 ill. opcode $ed $7f\n");
}

namespace {

// Flags of the 8-bit operations from their definitions, bit by bit.
uint8_t ref_flags(unsigned r8, bool h, bool v, bool n, bool c, unsigned bits53) {
  return static_cast<uint8_t>((r8 & 0x80) | (r8 == 0 ? 0x40 : 0) | (bits53 & 0x28) | (h ? 0x10 : 0) | (v ? 0x04 : 0) |
                              (n ? 0x02 : 0) | (c ? 0x01 : 0));
}

}  // namespace

// Tries all 65536 operand pairs for each operation, with both carry values where the operation
// uses carry. Wide integers give the expected flags: 0x7f + 0x01 is 128 as a signed sum, which is
// overflow, but stays under 0x100, so there is no carry.
TEST(Z80Main, EveryOperandPairOfTheArithmeticMatchesItsDefinition) {
  Z80Rig rig;
  // ADD A,B / ADC A,B / SUB B / SBC A,B / CP B, one byte each at 0x0100.
  const uint8_t ops[] = {0x80, 0x88, 0x90, 0x98, 0xb8};
  int mismatches = 0;
  for (int k = 0; k < 5; k++) {
    // One rig serves the whole test; only the opcode byte, AF, BC and PC are rewritten.
    rig.mem(0x0100) = ops[k];
    for (int a = 0; a < 256; a++) {
      for (int x = 0; x < 256; x++) {
        for (int cin = 0; cin < 2; cin++) {
          if (cin && (k == 0 || k == 2 || k == 4)) continue;  // no carry in
          rig.set(Z80_AF, static_cast<uint32_t>(a << 8 | cin));
          rig.set(Z80_BC, static_cast<uint32_t>(x << 8));
          rig.set(Z80_PC, 0x0100);
          rig.run(1);
          int c = (k == 1 || k == 3) ? cin : 0;
          bool sub = k >= 2;
          int wide = sub ? a - x - c : a + x + c;
          int sa = static_cast<int8_t>(a), sx = static_cast<int8_t>(x);
          // The same sum on sign-extended operands; P/V is set when it leaves -128 to 127.
          int swide = sub ? sa - sx - c : sa + sx + c;
          unsigned r = static_cast<unsigned>(wide) & 0xff;
          // For subtraction H is a borrow from bit 4: 0x10 - 0x01 compares 0 < 1 and sets it.
          bool h = sub ? (a & 0xf) < (x & 0xf) + c : (a & 0xf) + (x & 0xf) + c > 0xf;
          uint8_t f = ref_flags(r, h, swide < -128 || swide > 127, sub, wide < 0 || wide > 0xff, k == 4 ? x : r);
          // CP discards the difference, so the expected A is the old one.
          unsigned want = ((k == 4 ? a : r) << 8) | f;
          // Every mismatch is counted but only the first five are printed, so a broken operation
          // doesn't flood the log. The final check still fails on the full count.
          if (rig.reg(Z80_AF) != want && ++mismatches <= 5)
            ADD_FAILURE() << "op " << std::hex << int(ops[k]) << " a " << a << " x " << x << " c " << cin << ": AF "
                          << rig.reg(Z80_AF) << " want " << want;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Z80Main, EveryValueOfIncDecAndTheLogicOperations) {
  Z80Rig rig;
  int mismatches = 0;
  // Shares one mismatch counter, and so one limit of five messages, between all the operations
  // below.
  auto check = [&](unsigned got, unsigned want, const char* what, int v) {
    if (got != want && ++mismatches <= 5)
      ADD_FAILURE() << what << " " << std::hex << v << ": " << got << " want " << want;
  };
  for (int v = 0; v < 256; v++) {
    for (int cin = 0; cin < 2; cin++) {
      rig.load({0x3c, 0x3d}, 0x0100);  // INC A; DEC A
      rig.set(Z80_AF, static_cast<uint32_t>(v << 8 | cin));
      rig.set(Z80_PC, 0x0100);
      rig.run(1);
      unsigned r = (v + 1) & 0xff;
      check(rig.reg(Z80_AF), r << 8 | ref_flags(r, (v & 0xf) == 0xf, v == 0x7f, false, cin, r), "INC", v);
      // Only AF is restored. PC already stands at 0x0101 on the DEC A, so the two bytes must stay
      // next to each other.
      rig.set(Z80_AF, static_cast<uint32_t>(v << 8 | cin));
      rig.run(1);
      r = (v - 1) & 0xff;
      // DEC overflows only from 0x80 and half-borrows when the low nibble is 0. As with INC, the
      // incoming carry must come through unchanged.
      check(rig.reg(Z80_AF), r << 8 | ref_flags(r, (v & 0xf) == 0, v == 0x80, true, cin, r), "DEC", v);
    }
    // AND / XOR / OR with 0x5a.
    const uint8_t logic[] = {0xe6, 0xee, 0xf6};
    for (int k = 0; k < 3; k++) {
      rig.load({logic[k], 0x5a}, 0x0100);
      // F starts with all bits set, so a flag the operation should clear but leaves alone shows
      // up.
      rig.set(Z80_AF, static_cast<uint32_t>(v << 8 | 0xff));
      rig.set(Z80_PC, 0x0100);
      rig.run(1);
      unsigned r = k == 0 ? (v & 0x5a) : k == 1 ? (v ^ 0x5a) : (v | 0x5a);
      bool even = __builtin_popcount(r) % 2 == 0;
      // AND sets H while XOR and OR clear it; all three put parity in P/V and clear N and C.
      check(rig.reg(Z80_AF), r << 8 | ref_flags(r, k == 0, even, false, false, r), "logic", v);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Runs every pair from a list of edge values with both carries through ADC and SBC. The values sit
// around the half-carry, sign and wrap boundaries, with 0x2800 and 0x5a5a adding bits 5 and 3 in
// the high byte.
TEST(Z80Ed, SixteenBitCarryArithmeticMatchesItsDefinition) {
  Z80Rig rig;
  rig.load({0xed, 0x4a, 0xed, 0x42}, 0x0100);  // ADC HL,BC; SBC HL,BC
  const uint16_t values[] = {0x0000, 0x0001, 0x0fff, 0x1000, 0x7fff, 0x8000, 0x8001, 0xfffe, 0xffff, 0x2800, 0x5a5a};
  int mismatches = 0;
  for (uint16_t hl : values) {
    for (uint16_t bc : values) {
      for (int cin = 0; cin < 2; cin++) {
        for (int sub = 0; sub < 2; sub++) {
          rig.set(Z80_HL, hl);
          rig.set(Z80_BC, bc);
          rig.set(Z80_AF, static_cast<uint32_t>(cin));
          // Both instructions stay loaded and PC picks one, ADC at 0x0100 or SBC at 0x0102.
          rig.set(Z80_PC, sub ? 0x0102 : 0x0100);
          rig.run(1);
          int wide = sub ? hl - bc - cin : hl + bc + cin;
          // The operands are promoted to int, so the signed sum can't overflow: 0x7fff + 0 + 1 is
          // 32768, above the limit, and sets P/V.
          int sw = sub ? int16_t(hl) - int16_t(bc) - cin : int16_t(hl) + int16_t(bc) + cin;
          unsigned r = static_cast<unsigned>(wide) & 0xffff;
          // The half carry of a 16-bit operation leaves bit 11, hence the 0xfff masks.
          bool h = sub ? (hl & 0xfff) < (bc & 0xfff) + cin : (hl & 0xfff) + (bc & 0xfff) + cin > 0xfff;
          // S and bits 5 and 3 come from the high byte of the result, which 0xa8 picks out in one
          // go, but Z needs all 16 bits to be 0.
          unsigned f = ((r >> 8) & 0xa8) | (r == 0 ? 0x40 : 0) | (h ? 0x10 : 0) | (sw < -32768 || sw > 32767 ? 0x04 : 0) |
                       (sub ? 0x02 : 0) | (wide < 0 || wide > 0xffff ? 0x01 : 0);
          if ((rig.reg(Z80_HL) != r || (rig.reg(Z80_AF) & 0xff) != f) && ++mismatches <= 5)
            ADD_FAILURE() << std::hex << (sub ? "SBC " : "ADC ") << hl << " " << bc << " c" << cin << ": HL "
                          << rig.reg(Z80_HL) << " F " << (rig.reg(Z80_AF) & 0xff) << " want " << r << " " << f;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}
