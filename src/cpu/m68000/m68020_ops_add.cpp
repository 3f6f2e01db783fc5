// Addition: ADD in both directions, ADDA, ADDI, ADDQ and ADDX (ABCD is with
// the other decimal instructions).
// One handler template per instruction, size and operand form; the rows
// carry each member's own base cycles.
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// The sum of the size's unsigned operands (plus X for ADDX) with N, V, C
// and X stored as the chip's flag words; not-Z is left to the caller.
template <int SZ> inline uint32_t add_flags(uint32_t s, uint32_t d, uint32_t x) {
  // Operands must arrive zero-extended from the size, because a byte or word carry is simply the
  // bit above the operand: 0xff + 0x01 gives 0x100, whose bit 8 is C.
  const uint32_t res = s + d + x;
  if constexpr (SZ == 1) {
    S.flag_n = res;
    // Overflow means both operands differ from the result in the sign bit: 0x7f + 0x01 = 0x80
    // gives 0xff & 0x81 = 0x81, so bit 7, where V is kept, is set.
    S.flag_v = (s ^ res) & (d ^ res);
    S.flag_x = S.flag_c = res;
  } else if constexpr (SZ == 2) {
    // N and V live in bit 7 of their flag words, C and X in bit 8. A word's sign bit 15 and carry
    // bit 16 therefore both come down by 8; the other bits are leftovers.
    S.flag_n = res >> 8;
    S.flag_v = ((s ^ res) & (d ^ res)) >> 8;
    S.flag_x = S.flag_c = res >> 8;
  } else {
    S.flag_n = res >> 24;
    S.flag_v = ((s ^ res) & (d ^ res)) >> 24;
    // The carry out of bit 31 is lost in 32 bits, so it is rebuilt from the top bits: both set, or
    // either set with the result's clear. Shifting by 23 takes bit 31 to bit 8; 0xffffffff + 1
    // yields 0x1ff.
    S.flag_x = S.flag_c = ((s & d) | (~res & (s | d))) >> 23;
  }
  // Cut to the size before the callers store it as not-Z: left whole, 0xff + 0x01 would be 0x100
  // and count as non-zero.
  return res & size_mask<SZ>();
}
template <int SZ> inline uint32_t add(uint32_t s, uint32_t d) {
  const uint32_t r = add_flags<SZ>(s, d, 0);
  S.flag_notz = r;
  return r;
}
// ADDX: a non-zero result clears Z, a zero one leaves it.
template <int SZ> inline uint32_t addx(uint32_t s, uint32_t d) {
  // X is passed as an argument, so it is read before add_flags overwrites flag_x with the new
  // carry.
  const uint32_t r = add_flags<SZ>(s, d, (S.flag_x >> 8) & 1);
  // One non-zero part keeps flag_notz non-zero to the end of a chain, so Z covers the whole
  // multi-part number if it was set before the first part.
  S.flag_notz |= r;
  return r;
}

enum Fam { ADD_DN, ADD_EA, ADDA, ADDI, ADDQ };

template <int FAM, int SZ, int EA> void op_add() {
  if constexpr (FAM == ADD_DN) {
    const uint32_t s = read_ea<SZ, EA>(reg_y());
    set_dreg<SZ>(reg_x(), add<SZ>(s, S.regs[reg_x()] & size_mask<SZ>()));
  } else if constexpr (FAM == ADD_EA) {
    // The address is worked out once and kept: the postincrement and predecrement forms also step
    // the register, and a second call would step it again.
    const uint32_t a = ea_address<SZ, EA>(reg_y());
    write<SZ>(a, add<SZ>(S.regs[reg_x()] & size_mask<SZ>(), read<SZ>(a)));
  } else if constexpr (FAM == ADDA) {
    // A word source is sign-extended and all 32 bits of An change, so 0xfffe takes 2 away. No flag
    // is written. In ADDA (A0)+,A0 the step is already in A0 when the sum is formed.
    S.regs[8 + reg_x()] += sext<SZ>(read_ea<SZ, EA>(reg_y()));
  } else {
    // The immediate lies before the operand's extension words, so it is fetched before ea_address
    // runs. ADDQ's three-bit count uses 0 for 8: (0 - 1) & 7 is 7, plus 1 gives 8, while 1 to 7
    // come out unchanged.
    const uint32_t s = FAM == ADDI ? fetch_imm<SZ>() : ((reg_x() - 1) & 7) + 1;
    if constexpr (EA == DN) {
      set_dreg<SZ>(reg_y(), add<SZ>(s, S.regs[reg_y()] & size_mask<SZ>()));
    } else if constexpr (EA == AN) {
      S.regs[8 + reg_y()] += s;  // ADDQ to An: all 32 bits, no flag
    } else {
      const uint32_t a = ea_address<SZ, EA>(reg_y());
      write<SZ>(a, add<SZ>(s, read<SZ>(a)));
    }
  }
}

template <int SZ> void op_addx_rr() {
  const uint32_t s = S.regs[reg_y()] & size_mask<SZ>(), d = S.regs[reg_x()] & size_mask<SZ>();
  set_dreg<SZ>(reg_x(), addx<SZ>(s, d));
}
// -(Ay),-(Ax); a byte through A7 steps by 2.
template <int SZ, bool SRC7, bool DST7> void op_addx_mm() {
  // The source is stepped and read before the destination is stepped. ADDX.B -(A0),-(A0) from
  // 0x1002 thus takes its source at 0x1001 and its destination at 0x1000.
  const uint32_t s = read<SZ>(ea_address<SZ, SRC7 ? PD7 : PD>(reg_y()));
  const uint32_t a = ea_address<SZ, DST7 ? PD7 : PD>(reg_x());
  write<SZ>(a, addx<SZ>(s, read<SZ>(a)));
}

constexpr uint32_t size_bits(int sz) { return sz == 1 ? 0x00 : sz == 2 ? 0x40 : 0x80; }

template <int FAM, int SZ, int EA> constexpr HandlerPattern row(uint8_t a, uint8_t b, uint8_t c) {
  // fixed marks the opcode bits that must equal base. 0xf1c0 leaves bits 11-9 open for Dx, Ax or
  // the quick count; ADDI has no such field and pins them. ADD.W (Ay),Dx becomes 0xd050 under mask
  // 0xf1f8.
  uint32_t base = 0, fixed = 0xf1c0;
  if constexpr (FAM == ADD_DN) base = 0xd000 | size_bits(SZ);
  else if constexpr (FAM == ADD_EA) base = 0xd100 | size_bits(SZ);
  else if constexpr (FAM == ADDA) base = SZ == 2 ? 0xd0c0 : 0xd1c0;
  else if constexpr (FAM == ADDI) base = 0x0600 | size_bits(SZ), fixed = 0xffc0;
  else base = 0x5000 | size_bits(SZ);
  return m68x_row(op_add<FAM, SZ, EA>, fixed | ea_field_mask(EA), base | ea_field(EA), a, b, c);
}

// Cycles are in the order 68000, 68010, 68020. ADD_EA has no DN or AN rows because those
// encodings, from 0xd100 and 0xd108, are ADDX. Only byte size has PI7 and PD7 rows, since a word
// or long step is the same for A7.
constexpr HandlerPattern rows[] = {
    // ADD <ea>,Dn
    row<ADD_DN, 1, DN>(4, 4, 2), row<ADD_DN, 1, AI>(8, 8, 6), row<ADD_DN, 1, PI>(8, 8, 6),
    row<ADD_DN, 1, PI7>(8, 8, 6), row<ADD_DN, 1, PD>(10, 10, 7), row<ADD_DN, 1, PD7>(10, 10, 7),
    row<ADD_DN, 1, DI>(12, 12, 7), row<ADD_DN, 1, IX>(14, 14, 9), row<ADD_DN, 1, AW>(12, 12, 6),
    row<ADD_DN, 1, AL>(16, 16, 6), row<ADD_DN, 1, PCDI>(12, 12, 7), row<ADD_DN, 1, PCIX>(14, 14, 9),
    row<ADD_DN, 1, IMM>(10, 8, 4),
    row<ADD_DN, 2, DN>(4, 4, 2), row<ADD_DN, 2, AN>(4, 4, 2), row<ADD_DN, 2, AI>(8, 8, 6),
    row<ADD_DN, 2, PI>(8, 8, 6), row<ADD_DN, 2, PD>(10, 10, 7), row<ADD_DN, 2, DI>(12, 12, 7),
    row<ADD_DN, 2, IX>(14, 14, 9), row<ADD_DN, 2, AW>(12, 12, 6), row<ADD_DN, 2, AL>(16, 16, 6),
    row<ADD_DN, 2, PCDI>(12, 12, 7), row<ADD_DN, 2, PCIX>(14, 14, 9), row<ADD_DN, 2, IMM>(10, 8, 4),
    row<ADD_DN, 4, DN>(6, 6, 2), row<ADD_DN, 4, AN>(6, 6, 2), row<ADD_DN, 4, AI>(14, 14, 6),
    row<ADD_DN, 4, PI>(14, 14, 6), row<ADD_DN, 4, PD>(16, 16, 7), row<ADD_DN, 4, DI>(18, 18, 7),
    row<ADD_DN, 4, IX>(20, 20, 9), row<ADD_DN, 4, AW>(18, 18, 6), row<ADD_DN, 4, AL>(22, 22, 6),
    row<ADD_DN, 4, PCDI>(18, 18, 7), row<ADD_DN, 4, PCIX>(20, 20, 9), row<ADD_DN, 4, IMM>(16, 14, 6),
    // ADD Dn,<ea>
    row<ADD_EA, 1, AI>(12, 12, 8), row<ADD_EA, 1, PI>(12, 12, 8), row<ADD_EA, 1, PI7>(12, 12, 8),
    row<ADD_EA, 1, PD>(14, 14, 9), row<ADD_EA, 1, PD7>(14, 14, 9), row<ADD_EA, 1, DI>(16, 16, 9),
    row<ADD_EA, 1, IX>(18, 18, 11), row<ADD_EA, 1, AW>(16, 16, 8), row<ADD_EA, 1, AL>(20, 20, 8),
    row<ADD_EA, 2, AI>(12, 12, 8), row<ADD_EA, 2, PI>(12, 12, 8), row<ADD_EA, 2, PD>(14, 14, 9),
    row<ADD_EA, 2, DI>(16, 16, 9), row<ADD_EA, 2, IX>(18, 18, 11), row<ADD_EA, 2, AW>(16, 16, 8),
    row<ADD_EA, 2, AL>(20, 20, 8),
    row<ADD_EA, 4, AI>(20, 20, 8), row<ADD_EA, 4, PI>(20, 20, 8), row<ADD_EA, 4, PD>(22, 22, 9),
    row<ADD_EA, 4, DI>(24, 24, 9), row<ADD_EA, 4, IX>(26, 26, 11), row<ADD_EA, 4, AW>(24, 24, 8),
    row<ADD_EA, 4, AL>(28, 28, 8),
    // ADDA
    row<ADDA, 2, DN>(8, 8, 2), row<ADDA, 2, AN>(8, 8, 2), row<ADDA, 2, AI>(12, 12, 6),
    row<ADDA, 2, PI>(12, 12, 6), row<ADDA, 2, PD>(14, 14, 7), row<ADDA, 2, DI>(16, 16, 7),
    row<ADDA, 2, IX>(18, 18, 9), row<ADDA, 2, AW>(16, 16, 6), row<ADDA, 2, AL>(20, 20, 6),
    row<ADDA, 2, PCDI>(16, 16, 7), row<ADDA, 2, PCIX>(18, 18, 9), row<ADDA, 2, IMM>(14, 12, 4),
    row<ADDA, 4, DN>(6, 6, 2), row<ADDA, 4, AN>(6, 6, 2), row<ADDA, 4, AI>(14, 14, 6),
    row<ADDA, 4, PI>(14, 14, 6), row<ADDA, 4, PD>(16, 16, 7), row<ADDA, 4, DI>(18, 18, 7),
    row<ADDA, 4, IX>(20, 20, 9), row<ADDA, 4, AW>(18, 18, 6), row<ADDA, 4, AL>(22, 22, 6),
    row<ADDA, 4, PCDI>(18, 18, 7), row<ADDA, 4, PCIX>(20, 20, 9), row<ADDA, 4, IMM>(16, 14, 6),
    // ADDI
    row<ADDI, 1, DN>(8, 8, 2), row<ADDI, 1, AI>(16, 16, 8), row<ADDI, 1, PI>(16, 16, 8),
    row<ADDI, 1, PI7>(16, 16, 8), row<ADDI, 1, PD>(18, 18, 9), row<ADDI, 1, PD7>(18, 18, 9),
    row<ADDI, 1, DI>(20, 20, 9), row<ADDI, 1, IX>(22, 22, 11), row<ADDI, 1, AW>(20, 20, 8),
    row<ADDI, 1, AL>(24, 24, 8),
    row<ADDI, 2, DN>(8, 8, 2), row<ADDI, 2, AI>(16, 16, 8), row<ADDI, 2, PI>(16, 16, 8),
    row<ADDI, 2, PD>(18, 18, 9), row<ADDI, 2, DI>(20, 20, 9), row<ADDI, 2, IX>(22, 22, 11),
    row<ADDI, 2, AW>(20, 20, 8), row<ADDI, 2, AL>(24, 24, 8),
    row<ADDI, 4, DN>(16, 14, 2), row<ADDI, 4, AI>(28, 28, 8), row<ADDI, 4, PI>(28, 28, 8),
    row<ADDI, 4, PD>(30, 30, 9), row<ADDI, 4, DI>(32, 32, 9), row<ADDI, 4, IX>(34, 34, 11),
    row<ADDI, 4, AW>(32, 32, 8), row<ADDI, 4, AL>(36, 36, 8),
    // ADDQ
    row<ADDQ, 1, DN>(4, 4, 2), row<ADDQ, 1, AI>(12, 12, 8), row<ADDQ, 1, PI>(12, 12, 8),
    row<ADDQ, 1, PI7>(12, 12, 8), row<ADDQ, 1, PD>(14, 14, 9), row<ADDQ, 1, PD7>(14, 14, 9),
    row<ADDQ, 1, DI>(16, 16, 9), row<ADDQ, 1, IX>(18, 18, 11), row<ADDQ, 1, AW>(16, 16, 8),
    row<ADDQ, 1, AL>(20, 20, 8),
    row<ADDQ, 2, DN>(4, 4, 2), row<ADDQ, 2, AN>(4, 4, 2), row<ADDQ, 2, AI>(12, 12, 8),
    row<ADDQ, 2, PI>(12, 12, 8), row<ADDQ, 2, PD>(14, 14, 9), row<ADDQ, 2, DI>(16, 16, 9),
    row<ADDQ, 2, IX>(18, 18, 11), row<ADDQ, 2, AW>(16, 16, 8), row<ADDQ, 2, AL>(20, 20, 8),
    row<ADDQ, 4, DN>(8, 8, 2), row<ADDQ, 4, AN>(8, 8, 2), row<ADDQ, 4, AI>(20, 20, 8),
    row<ADDQ, 4, PI>(20, 20, 8), row<ADDQ, 4, PD>(22, 22, 9), row<ADDQ, 4, DI>(24, 24, 9),
    row<ADDQ, 4, IX>(26, 26, 11), row<ADDQ, 4, AW>(24, 24, 8), row<ADDQ, 4, AL>(28, 28, 8),
    // ADDX
    m68x_row(op_addx_rr<1>, 0xf1f8, 0xd100, 4, 4, 2),
    m68x_row(op_addx_rr<2>, 0xf1f8, 0xd140, 4, 4, 2),
    m68x_row(op_addx_rr<4>, 0xf1f8, 0xd180, 8, 6, 2),
    m68x_row(op_addx_mm<1, false, false>, 0xf1f8, 0xd108, 18, 18, 12),
    m68x_row(op_addx_mm<1, true, false>, 0xf1ff, 0xd10f, 18, 18, 12),
    m68x_row(op_addx_mm<1, false, true>, 0xfff8, 0xdf08, 18, 18, 12),
    m68x_row(op_addx_mm<1, true, true>, 0xffff, 0xdf0f, 18, 18, 12),
    m68x_row(op_addx_mm<2, false, false>, 0xf1f8, 0xd148, 18, 18, 12),
    m68x_row(op_addx_mm<4, false, false>, 0xf1f8, 0xd188, 30, 30, 12),
};
// The sum is 37 ADD to Dn, 23 ADD to memory, 24 ADDA, 26 ADDI, 28 ADDQ and 9 ADDX.
static_assert(std::size(rows) == 147);

}  // namespace

const M68xRowList m68x_rows_add = m68x_rows(rows);
