// Bit instructions: BTST, BCHG, BCLR, BSET with a register or an immediate
// bit number. Data registers use bits modulo 32, memory bytes modulo 8.
#include "cpu/m68000/m68000_ops.h"

namespace m68k {
namespace {

// Each operation records the old state of one bit in the Z flag and then leaves, flips, clears or
// sets that bit. The handler gets the bit number, makes a one-bit mask and passes it with the
// operand through the shared bit helper, writing memory back only when the operation can change
// it. The enumerator values matter: they index the cycle tables and form bits 6 and 7 of the
// opcode, so SET (3) with a register bit number becomes 0x01c0.
enum Op { TST, CHG, CLR, SET };

template <int OP> inline uint32_t bit_op(uint32_t v, uint32_t mask) {
  // Taken from the value before the change; nonzero means Z is clear. No other flag is touched.
  CTX.notz = v & mask;
  if constexpr (OP == CHG) return v ^ mask;
  else if constexpr (OP == CLR) return v & ~mask;
  else if constexpr (OP == SET) return v | mask;
  else return v;
}

// Register cycles by operation: BTST, BCHG, BCLR, BSET.
constexpr int reg_cycles(int op, bool imm) {
  constexpr int dyn[4] = {6, 8, 10, 8};
  constexpr int st[4] = {10, 12, 14, 12};
  return imm ? st[op] : dyn[op];
}
constexpr int mem_base(int op, bool imm) { return op == TST ? (imm ? 8 : 4) : (imm ? 12 : 8); }

template <int OP, int IMMNUM, int EA> struct Bit {
  static void run(uint32_t op) {
    if constexpr (is_mem(EA)) mark();
    // The immediate bit number comes before the extension words of the address, so it must be
    // fetched before ea_addr or read_ea runs.
    uint32_t n = IMMNUM ? fetch16() : DREG((op >> 9) & 7);
    if constexpr (EA == DN) {
      uint32_t& r = DREG(op & 7);
      r = bit_op<OP>(r, 1u << (n & 31));
      m68x_icount -= reg_cycles(OP, IMMNUM);
    } else if constexpr (EA == IMM || EA == PCDI || EA == PCIX) {
      // These operands can't be written, so decode registers them for TST alone. Bit number 10
      // gives 10 & 7 = 2, mask 0x04.
      bit_op<TST>(read_ea<EA, 1>(op & 7), 1u << (n & 7));
      m68x_icount -= mem_base(OP, IMMNUM) + ea_time(EA, 1);
    } else {
      uint32_t a = ea_addr<EA, 1>(op & 7);
      uint32_t v = rd8(a);
      uint32_t res = bit_op<OP>(v, 1u << (n & 7));
      if constexpr (OP != TST) wr8(a, res);
      m68x_icount -= mem_base(OP, IMMNUM) + ea_time(EA, 1);
    }
  }
};

template <int OP> void add_op(DecodeList& out) {
  uint32_t dyn_kinds = OP == TST ? EA_DATA : EA_DATA_ALT;
  uint32_t imm_kinds = OP == TST ? EA_DATA & ~bit(IMM) : EA_DATA_ALT;
  add_ea(out, 0x0100 | uint32_t(OP) << 6, 0xf1c0, dyn_kinds, [](int k) { return pick2<Bit, OP, 0>(k); });
  add_ea(out, 0x0800 | uint32_t(OP) << 6, 0xffc0, imm_kinds, [](int k) { return pick2<Bit, OP, 1>(k); });
}

}  // namespace

void decode_bit(DecodeList& out) {
  add_op<TST>(out);
  add_op<CHG>(out);
  add_op<CLR>(out);
  add_op<SET>(out);
}

}  // namespace m68k
