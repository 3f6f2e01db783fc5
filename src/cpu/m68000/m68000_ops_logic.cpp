// Logical instructions: OR, AND, EOR and their immediate, CCR and SR forms,
// NOT, TST, TAS.
#include "cpu/m68000/m68000_ops.h"

namespace m68k {
namespace {

// The bitwise operations share one pattern: read the operands, combine them, cut the result to the
// operand size, store it and set the flags from it through set_logic. Handlers are templates over
// operation, size and addressing mode, so these choices are made at compile time and decode_logic
// only ties opcode patterns to instances. The CCR and SR forms instead combine an immediate with
// the composed status word and load it back, and the SR form needs supervisor mode. TST only sets
// flags, and TAS sets them from the old value before turning on bit 7.
enum Op { OR, AND, EOR };

// Works on all 32 bits; callers mask the result to the operand size, because a register operand
// can bring in higher bits.
template <int OP> inline uint32_t logic(uint32_t s, uint32_t d) {
  if constexpr (OP == OR) return s | d;
  else if constexpr (OP == AND) return s & d;
  else return s ^ d;
}

// <ea>,Dn
template <int OP, int SZ, int EA> struct LogicToReg {
  static void run(uint32_t op) {
    if constexpr (is_mem(EA)) mark();
    uint32_t s = read_ea_keep<EA, SZ>(op & 7, op);
    uint32_t reg = (op >> 9) & 7;
    uint32_t res = logic<OP>(s, DREG(reg)) & size_mask<SZ>();
    write_dreg<SZ>(reg, res);
    set_logic<SZ>(res);
    if constexpr (SZ == 4) m68x_icount -= EA == DN ? 8 : 6 + ea_time(EA, 4);
    else m68x_icount -= 4 + ea_time(EA, SZ);
  }
};

// Dn,<ea> (EOR also to Dn)
template <int OP, int SZ, int EA> struct LogicToEa {
  static void run(uint32_t op) {
    uint32_t s = DREG((op >> 9) & 7);
    // Reached for EOR only: OR and AND are registered here with memory operands alone.
    if constexpr (EA == DN) {
      uint32_t reg = op & 7;
      uint32_t res = logic<OP>(s, DREG(reg)) & size_mask<SZ>();
      write_dreg<SZ>(reg, res);
      set_logic<SZ>(res);
      m68x_icount -= SZ == 4 ? 12 : 8;
    } else {
      mark();
      // The address is worked out once and used for both the read and the write, as the PI and PD
      // modes also change An.
      uint32_t a = ea_addr<EA, SZ>(op & 7);
      uint32_t res = logic<OP>(s, rd<SZ>(a)) & size_mask<SZ>();
      set_logic<SZ>(res);
      wr<SZ>(a, res);
      m68x_icount -= (SZ == 4 ? 12 : 8) + ea_time(EA, SZ);
    }
  }
};

// ORI, ANDI, EORI
template <int OP, int SZ, int EA> struct LogicImm {
  static void run(uint32_t op) {
    if constexpr (EA != DN) mark();
    // The immediate precedes the extension words of the destination, so this fetch must come
    // before ea_addr.
    uint32_t s = fetch_imm<SZ>();
    if constexpr (EA == DN) {
      uint32_t reg = op & 7;
      uint32_t res = logic<OP>(s, DREG(reg)) & size_mask<SZ>();
      write_dreg<SZ>(reg, res);
      set_logic<SZ>(res);
      m68x_icount -= SZ == 4 ? (OP == AND ? 14 : 16) : 8;
    } else {
      uint32_t a = ea_addr<EA, SZ>(op & 7);
      uint32_t res = logic<OP>(s, rd<SZ>(a)) & size_mask<SZ>();
      set_logic<SZ>(res);
      wr<SZ>(a, res);
      m68x_icount -= (SZ == 4 ? 20 : 12) + ea_time(EA, SZ);
    }
  }
};

template <int OP> void to_ccr(uint32_t) {
  uint32_t s = fetch16();
  // Only the five flag bits survive the mask. With CCR 0x04, ORI of 0x10 gives 0x14: X is added
  // and Z stays.
  set_ccr(logic<OP>(s, compose_ccr()) & 0x1f);
  m68x_icount -= 20;
}

template <int OP> void to_sr(uint32_t) {
  // Checked before the fetch, so in user mode the immediate is not consumed and SR stays
  // unchanged.
  if (!supervisor()) {
    m68x_icount -= 20;
    privilege_violation();
    return;
  }
  uint32_t s = fetch16();
  set_sr(logic<OP>(s, compose_sr()));
  m68x_icount -= 20;
  // The new SR may have lowered the interrupt mask, so an interrupt already waiting has to be
  // looked at now.
  if (CTX.level & 7) check_irq();
}

template <int SZ, int EA> struct LogicNot {
  static void run(uint32_t op) {
    if constexpr (EA == DN) {
      uint32_t reg = op & 7;
      // The complement also sets the bits above the operand size: for a byte of 0x0f in a cleared
      // register it is 0xfffffff0, and the mask leaves 0xf0.
      uint32_t res = ~DREG(reg) & size_mask<SZ>();
      write_dreg<SZ>(reg, res);
      set_logic<SZ>(res);
      m68x_icount -= SZ == 4 ? 6 : 4;
    } else {
      mark();
      uint32_t a = ea_addr<EA, SZ>(op & 7);
      uint32_t res = ~rd<SZ>(a) & size_mask<SZ>();
      set_logic<SZ>(res);
      wr<SZ>(a, res);
      m68x_icount -= (SZ == 4 ? 6 : 4) + ea_time(EA, SZ);
    }
  }
};

template <int SZ, int EA> struct LogicTst {
  static void run(uint32_t op) {
    if constexpr (is_mem(EA)) mark();
    set_logic<SZ>(read_ea<EA, SZ>(op & 7));
    m68x_icount -= 4 + ea_time(EA, SZ);
  }
};

template <int EA> struct LogicTas {
  static void run(uint32_t op) {
    if constexpr (EA == DN) {
      uint32_t& r = DREG(op & 7);
      // Flags come first, from the old byte: 0x00 sets Z and then becomes 0x80. After the OR, N
      // would be set every time and Z never.
      set_logic<1>(r);
      r |= 0x80;
      m68x_icount -= 4;
    } else {
      mark();
      uint32_t a = ea_addr<EA, 1>(op & 7);
      uint32_t v = rd8(a);
      set_logic<1>(v);
      wr8(a, v | 0x80);
      m68x_icount -= 14 + ea_time(EA, 1);
    }
  }
};

template <int OP> void add_family(DecodeList& out, uint32_t base) {
  add_ea_sizes<LogicToReg, OP>(out, base, 0xf1c0, EA_DATA);
  // Register destinations are left out because those codes, 0x8100 and 0xc100, belong to SBCD and
  // ABCD.
  add_ea_sizes<LogicToEa, OP>(out, base | 0x100, 0xf1c0, EA_MEM_ALT);
}

template <int OP> void add_imm(DecodeList& out, uint32_t base) {
  add_ea_sizes<LogicImm, OP>(out, base, 0xffc0, EA_DATA_ALT);
  // The CCR and SR forms use the immediate-mode codes of the byte and word sizes, such as 0x0a3c
  // and 0x0a7c for EOR. EA_DATA_ALT has no immediate mode, so the entries don't overlap.
  out.push_back({uint16_t(base | 0x3c), 0xffff, TH(to_ccr<OP>)});
  out.push_back({uint16_t(base | 0x7c), 0xffff, TH(to_sr<OP>)});
}

}  // namespace

void decode_logic(DecodeList& out) {
  add_family<OR>(out, 0x8000);
  add_family<AND>(out, 0xc000);
  // EOR has no <ea>,Dn form, as 0xb000 to 0xb0ff in each register group is CMP. The An slot is
  // CMPM, which EA_DATA_ALT excludes.
  add_ea_sizes<LogicToEa, EOR>(out, 0xb100, 0xf1c0, EA_DATA_ALT);
  add_imm<OR>(out, 0x0000);
  add_imm<AND>(out, 0x0200);
  add_imm<EOR>(out, 0x0a00);
  add_ea(out, 0x4600, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<LogicNot, 1>(k); });
  add_ea(out, 0x4640, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<LogicNot, 2>(k); });
  add_ea(out, 0x4680, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<LogicNot, 4>(k); });
  add_ea(out, 0x4a00, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<LogicTst, 1>(k); });
  add_ea(out, 0x4a40, 0xffc0, EA_DATA_ALT | bit(AN), [](int k) { return pick1<LogicTst, 2>(k); });
  add_ea(out, 0x4a80, 0xffc0, EA_DATA_ALT | bit(AN), [](int k) { return pick1<LogicTst, 4>(k); });
  // TAS takes the fourth value of the TST size field, so it doesn't overlap the three sizes above.
  add_ea(out, 0x4ac0, 0xffc0, EA_DATA_ALT, [](int k) { return pick<LogicTas>(k); });
}

}  // namespace m68k
