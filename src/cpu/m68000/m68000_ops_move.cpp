// Data movement: MOVE, MOVEA, MOVEQ, MOVEM, MOVEP, LEA, PEA, CLR, EXG, SWAP,
// EXT, LINK, UNLK.
#include "cpu/m68000/m68000_ops.h"

namespace m68k {
namespace {

// Runs the data movement instructions: each handler takes its operands from the opcode word and
// the extension words after it, moves the data and subtracts its time from m68x_icount.
// decode_move enters the handlers as rows of match, mask and handler, with template instances for
// the operand sizes and addressing modes. In Move the source is read before the destination
// address is formed, because the source's extension words come first in the instruction stream.
// Handlers that touch data in memory call mark() first.
template <int SZ, int S, int D> struct Move {
  static void run(uint32_t op) {
    if constexpr (is_mem(S) || is_mem(D)) mark();
    uint32_t v = read_ea_keep<S, SZ>(op & 7, op);
    uint32_t reg = (op >> 9) & 7;
    set_logic<SZ>(v);
    if constexpr (D == DN) write_dreg<SZ>(reg, v);
    else wr<SZ>(ea_addr<D, SZ>(reg), v);
    m68x_icount -= 4 + ea_time(S, SZ) + ea_time(D, SZ);
  }
};

template <int SZ, int S> struct MoveA {
  static void run(uint32_t op) {
    if constexpr (is_mem(S)) mark();
    // A word source is sign-extended, so the whole address register changes: 0x8000 becomes
    // 0xffff8000. No flags are set.
    uint32_t v = uint32_t(sext<SZ>(read_ea_keep<S, SZ>(op & 7, op)));
    AREG((op >> 9) & 7) = v;
    m68x_icount -= 4 + ea_time(S, SZ);
  }
};

void moveq(uint32_t op) {
  // The low opcode byte is signed data: 0x72ff puts 0xffffffff in D1, and the flags then come from
  // all 32 bits.
  uint32_t v = uint32_t(int32_t(int8_t(op)));
  DREG((op >> 9) & 7) = v;
  set_logic<4>(v);
  m68x_icount -= 4;
}

// Registers to memory.
template <int SZ, int EA> struct MovemToMem {
  static void run(uint32_t op) {
    mark();
    // The register list follows the opcode directly, so it must be fetched before ea_addr takes
    // the address's own extension words.
    uint32_t list = fetch16();
    uint32_t reg = op & 7;
    int count = 0;
    if constexpr (EA == PD) {
      // Bit 0 is A7, bit 15 is D0; stored from A7 down to D0.
      uint32_t a = AREG(reg);
      for (int i = 0; i < 16; ++i)
        if (list & (1u << i)) {
          a -= SZ;
          wr<SZ>(a, CTX.dar[15 - i]);
          ++count;
        }
      // The register is written back after the loop, so if it is in the list itself, its starting
      // value is what gets stored.
      AREG(reg) = a;
    } else {
      uint32_t a = ea_addr<EA, SZ>(reg);
      for (int i = 0; i < 16; ++i)
        if (list & (1u << i)) {
          wr<SZ>(a, CTX.dar[i]);
          a += SZ;
          ++count;
        }
    }
    constexpr int base = EA == AI ? 16 : EA == PD ? 8 : (EA == DI || EA == AW) ? 24 : 28;
    m68x_icount -= base + count * (SZ == 2 ? 4 : 8);
  }
};

// Memory to registers; words are sign-extended for every register.
template <int SZ, int EA> struct MovemToReg {
  static void run(uint32_t op) {
    mark();
    uint32_t list = fetch16();
    uint32_t reg = op & 7;
    uint32_t a = EA == PI ? AREG(reg) : ea_addr<EA, SZ>(reg);
    int count = 0;
    for (int i = 0; i < 16; ++i)
      if (list & (1u << i)) {
        uint32_t v;
        if constexpr (EA == PCDI || EA == PCIX) v = rd_pcrel<SZ>(a);
        else v = rd<SZ>(a);
        CTX.dar[i] = SZ == 2 ? uint32_t(int32_t(int16_t(v))) : v;
        a += SZ;
        ++count;
      }
    // Comes after the loads: if the base register is also in the list, the final address replaces
    // the value loaded into it.
    if constexpr (EA == PI) AREG(reg) = a;
    constexpr int base = EA == AI ? 16 : EA == PI ? 0 : (EA == DI || EA == AW || EA == PCDI) ? 24 : EA == PCIX ? 26 : 28;
    m68x_icount -= base + count * (SZ == 2 ? 4 : 8);
    if constexpr (EA == PI) end_on_zero();
  }
};

// MOVEP: bytes at every second address from d16(An), most significant first.
template <int SZ, bool TO_MEM> struct Movep {
  static void run(uint32_t op) {
    mark();
    uint32_t a = AREG(op & 7) + uint32_t(int32_t(int16_t(fetch16())));
    uint32_t reg = (op >> 9) & 7;
    if constexpr (TO_MEM) {
      uint32_t v = DREG(reg);
      // For a long 0x11223344 the bytes 0x11, 0x22, 0x33 and 0x44 go to a, a+2, a+4 and a+6.
      for (int i = SZ - 1; i >= 0; --i, a += 2) wr8(a, v >> (8 * i));
    } else {
      uint32_t v = 0;
      for (int i = 0; i < SZ; ++i, a += 2) v = v << 8 | rd8(a);
      write_dreg<SZ>(reg, v);
    }
    m68x_icount -= SZ == 2 ? 28 : 36;
  }
};

template <int EA> struct Lea {
  static void run(uint32_t op) {
    static constexpr int cycles[7] = {12, 20, 26, 20, 24, 20, 22};
    AREG((op >> 9) & 7) = ea_addr<EA, 4>(op & 7);
    m68x_icount -= cycles[ctrl_index(EA)];
  }
};

template <int EA> struct Pea {
  static void run(uint32_t op) {
    // Each entry is 8 above the one in Lea, the extra time for pushing a long.
    static constexpr int cycles[7] = {20, 28, 34, 28, 32, 28, 30};
    mark();
    // The address is taken before the push, so an A7-based operand uses the stack pointer as it
    // was before the instruction.
    uint32_t a = ea_addr<EA, 4>(op & 7);
    push32(a);
    m68x_icount -= cycles[ctrl_index(EA)];
  }
};

template <int SZ, int EA> struct Clr {
  static void run(uint32_t op) {
    if constexpr (EA == DN) {
      write_dreg<SZ>(op & 7, 0);
      m68x_icount -= SZ == 4 ? 6 : 4;
    } else {
      mark();
      wr<SZ>(ea_addr<EA, SZ>(op & 7), 0);
      m68x_icount -= (SZ == 4 ? 6 : 4) + ea_time(EA, SZ);
    }
    // A zero result: notz at 0 means Z is set. X is left alone.
    CTX.flag_n = 0;
    CTX.notz = 0;
    CTX.flag_v = 0;
    CTX.flag_c = 0;
  }
};

void exg_dd(uint32_t op) {
  uint32_t x = (op >> 9) & 7, y = op & 7;
  uint32_t t = DREG(x);
  DREG(x) = DREG(y);
  DREG(y) = t;
  m68x_icount -= 6;
}
void exg_aa(uint32_t op) {
  uint32_t x = (op >> 9) & 7, y = op & 7;
  uint32_t t = AREG(x);
  AREG(x) = AREG(y);
  AREG(y) = t;
  m68x_icount -= 6;
}
void exg_da(uint32_t op) {
  uint32_t x = (op >> 9) & 7, y = op & 7;
  uint32_t t = DREG(x);
  DREG(x) = AREG(y);
  AREG(y) = t;
  m68x_icount -= 6;
}

void swap(uint32_t op) {
  uint32_t& r = DREG(op & 7);
  r = r << 16 | r >> 16;
  set_logic<4>(r);
  m68x_icount -= 4;
}
void ext_w(uint32_t op) {
  uint32_t& r = DREG(op & 7);
  // Only the low word is replaced: 0xaabb0080 becomes 0xaabbff80.
  r = (r & 0xffff0000u) | (uint32_t(int32_t(int8_t(r))) & 0xffff);
  set_logic<2>(r);
  m68x_icount -= 4;
}
void ext_l(uint32_t op) {
  uint32_t& r = DREG(op & 7);
  r = uint32_t(int32_t(int16_t(r)));
  set_logic<4>(r);
  m68x_icount -= 4;
}

void link(uint32_t op) {
  mark();
  uint32_t reg = op & 7;
  uint32_t disp = uint32_t(int32_t(int16_t(fetch16())));
  // With A7 0x1000, A6 0x2000 and a displacement of -8, LINK A6 stores 0x2000 at 0xffc, sets A6 to
  // 0xffc and A7 to 0xff4. A7 is lowered before the store, so LINK A7 stores the lowered value.
  AREG(7) -= 4;
  wr32(AREG(7), AREG(reg));
  AREG(reg) = AREG(7);
  AREG(7) += disp;
  m68x_icount -= 16;
}
void unlk(uint32_t op) {
  mark();
  uint32_t reg = op & 7;
  // Undoes link: with A6 at 0xffc, A7 returns to 0x1000 and A6 is reloaded from 0xffc.
  uint32_t old = AREG(reg);
  // UNLK A7: the loaded value replaces the popped A7.
  AREG(7) = old + 4;
  AREG(reg) = rd32(old);
  m68x_icount -= 12;
}

template <int SZ, int S, int... D>
void add_move_row(DecodeList& out, uint32_t base, std::integer_sequence<int, D...>) {
  static constexpr M68000Handler row[] = {TH(&Move<SZ, S, D>::run)...};
  for (int d = 0; d < EA_KINDS; ++d) {
    if (!(EA_DATA_ALT & bit(d))) continue;
    // MOVE's destination field is the reverse of the source's: mode in bits 6-8, register in bits
    // 9-11. Kinds from 7 up share mode 7 and are told apart by the register bits, so these join
    // the mask; kind 8 gives 0x3c0.
    uint32_t dst_bits = d < 7 ? uint32_t(d) << 6 : 0x1c0u | uint32_t(d - 7) << 9;
    uint32_t dst_mask = d < 7 ? 0x1c0u : 0xfc0u;
    out.push_back({uint16_t(base | ea_bits(S) | dst_bits), uint16_t(0xf000 | ea_mask(S) | dst_mask), row[d]});
  }
}
template <int SZ, int... S> void add_move(DecodeList& out, uint32_t base, std::integer_sequence<int, S...>) {
  (add_move_row<SZ, S>(out, base, std::make_integer_sequence<int, EA_KINDS>{}), ...);
}

}  // namespace

void decode_move(DecodeList& out) {
  auto kinds = std::make_integer_sequence<int, EA_KINDS>{};
  add_move<1>(out, 0x1000, kinds);
  add_move<4>(out, 0x2000, kinds);
  add_move<2>(out, 0x3000, kinds);
  // MOVEA is the MOVE pattern with destination mode 1, a kind that add_move_row leaves out.
  add_ea(out, 0x2040, 0xf1c0, EA_ALL, [](int k) { return pick1<MoveA, 4>(k); });
  add_ea(out, 0x3040, 0xf1c0, EA_ALL, [](int k) { return pick1<MoveA, 2>(k); });
  out.push_back({0x7000, 0xf000, TH(moveq)});

  // Mode 0 at these two bases belongs to ext_w and ext_l below; the modes listed here do not
  // include it.
  add_ea(out, 0x4880, 0xffc0, EA_CTRL_ALT | bit(PD), [](int k) { return pick1<MovemToMem, 2>(k); });
  add_ea(out, 0x48c0, 0xffc0, EA_CTRL_ALT | bit(PD), [](int k) { return pick1<MovemToMem, 4>(k); });
  add_ea(out, 0x4c80, 0xffc0, EA_CONTROL | bit(PI), [](int k) { return pick1<MovemToReg, 2>(k); });
  add_ea(out, 0x4cc0, 0xffc0, EA_CONTROL | bit(PI), [](int k) { return pick1<MovemToReg, 4>(k); });

  out.push_back({0x0108, 0xf1f8, TH(Movep<2, false>::run)});
  out.push_back({0x0148, 0xf1f8, TH(Movep<4, false>::run)});
  out.push_back({0x0188, 0xf1f8, TH(Movep<2, true>::run)});
  out.push_back({0x01c8, 0xf1f8, TH(Movep<4, true>::run)});

  add_ea(out, 0x41c0, 0xf1c0, EA_CONTROL, [](int k) { return pick<Lea>(k); });
  add_ea(out, 0x4840, 0xffc0, EA_CONTROL, [](int k) { return pick<Pea>(k); });

  add_ea(out, 0x4200, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<Clr, 1>(k); });
  add_ea(out, 0x4240, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<Clr, 2>(k); });
  add_ea(out, 0x4280, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<Clr, 4>(k); });

  out.push_back({0xc140, 0xf1f8, TH(exg_dd)});
  out.push_back({0xc148, 0xf1f8, TH(exg_aa)});
  out.push_back({0xc188, 0xf1f8, TH(exg_da)});
  out.push_back({0x4840, 0xfff8, TH(swap)});
  out.push_back({0x4880, 0xfff8, TH(ext_w)});
  out.push_back({0x48c0, 0xfff8, TH(ext_l)});
  out.push_back({0x49c0, 0xfff8, TH(ext_l)});
  out.push_back({0x4e50, 0xfff8, TH(link)});
  out.push_back({0x4e58, 0xfff8, TH(unlk)});
}

}  // namespace m68k
