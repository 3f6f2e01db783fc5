// Subtraction and negation: SUB in both directions, SUBA, SUBI, SUBQ,
// SUBX, NEG and NEGX. One handler template per instruction, size and
// operand form; the rows carry each member's own base cycles.
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// d - s (- X for SUBX) of the size's unsigned operands, with N, V, C and
// X stored as the chip's flag words; not-Z is left to the caller.
template <int SZ> inline uint32_t sub_flags(uint32_t s, uint32_t d, uint32_t x) {
  // The operands arrive zero-extended, so a byte or word borrow fills the bits above the operand:
  // 0x10 - 0x20 gives 0xfffffff0. The unmasked result is kept because the carry comes from those
  // bits.
  const uint32_t res = d - s - x;
  if constexpr (SZ == 1) {
    // The flag words are read at fixed places, N and V at bit 7, C and X at bit 8. A byte result
    // already has its sign in bit 7 and its borrow in bit 8, so nothing is shifted.
    S.flag_n = res;
    // Overflow needs operands of different sign and a result whose sign differs from d. For 0x80 -
    // 0x01 = 0x7f, s ^ d is 0x81 and res ^ d is 0xff, so bit 7 is set.
    S.flag_v = (s ^ d) & (res ^ d);
    S.flag_x = S.flag_c = res;
  } else if constexpr (SZ == 2) {
    // The word's sign moves from bit 15 to bit 7, and two lines down its borrow moves from bit 16
    // to bit 8.
    S.flag_n = res >> 8;
    S.flag_v = ((s ^ d) & (res ^ d)) >> 8;
    S.flag_x = S.flag_c = res >> 8;
  } else {
    S.flag_n = res >> 24;
    S.flag_v = ((s ^ d) & (res ^ d)) >> 24;
    // A 32-bit result has no bit left for the borrow, so it is rebuilt at bit 31 from the signs of
    // s, d and res, then shifted to bit 8.
    S.flag_x = S.flag_c = ((s & res) | (~d & (s | res))) >> 23;
  }
  // Only the operand's bits go back, so the borrow cannot spoil the zero test. Byte 0x00 - 0xff
  // with X set gives 0xffffff00: C is set, yet the returned value is 0.
  return res & size_mask<SZ>();
}
template <int SZ> inline uint32_t sub(uint32_t s, uint32_t d) {
  const uint32_t r = sub_flags<SZ>(s, d, 0);
  // Stored outright, so Z depends on this result alone, unlike in subx.
  S.flag_notz = r;
  return r;
}
// SUBX: a non-zero result clears Z, a zero one leaves it.
template <int SZ> inline uint32_t subx(uint32_t s, uint32_t d) {
  // X is extracted as an argument, before sub_flags overwrites it with the new borrow.
  const uint32_t r = sub_flags<SZ>(s, d, (S.flag_x >> 8) & 1);
  // In a multi-precision chain Z thus survives only if every part was zero, provided Z was set
  // before the first part.
  S.flag_notz |= r;
  return r;
}
// NEG and NEGX: 0 - s (- X); V from the operand and result both negative,
// a long's borrow from (s | r); NEGX only ORs into not-Z.
template <int SZ, bool X> inline uint32_t neg(uint32_t s) {
  // The shift that brings the operand's sign bit down to bit 7; for a byte or word it also brings
  // the borrow to bit 8.
  constexpr int h = SZ == 1 ? 0 : SZ == 2 ? 8 : 24;
  // The incoming X must be used here, before the new borrow replaces it below.
  const uint32_t res = 0u - s - (X ? (S.flag_x >> 8) & 1 : 0u);
  S.flag_n = res >> h;
  // Only the most negative operand overflows: byte 0x80 negates to 0x80 and sets V. With X set,
  // NEGX gives 0x7f instead and V stays clear.
  S.flag_v = (s & res) >> h;
  // Any long result other than 0 - 0 borrows, and then s or res has bit 31 set: s = 1 gives res =
  // 0xffffffff. The shift by 23 takes that bit to bit 8.
  S.flag_x = S.flag_c = SZ == 4 ? (s | res) >> 23 : res >> h;
  const uint32_t r = res & size_mask<SZ>();
  if constexpr (X) S.flag_notz |= r;
  else S.flag_notz = r;
  return r;
}

// SUBX is absent because it has its own two templates. In op_sub and row the final else serves
// SUBQ, so a new member needs a branch in both.
enum Fam { SUB_DN, SUB_EA, SUBA, SUBI, SUBQ, NEG, NEGX };

// The branches are chosen at compile time. Memory destinations compute their address once and use
// it for both the read and the write, so (An)+ and -(An) step the register a single time.
template <int FAM, int SZ, int EA> void op_sub() {
  if constexpr (FAM == SUB_DN) {
    const uint32_t s = read_ea<SZ, EA>(reg_y());
    // The mask is required: bits of Dn above a byte or word would otherwise reach the place where
    // sub_flags looks for the borrow.
    set_dreg<SZ>(reg_x(), sub<SZ>(s, S.regs[reg_x()] & size_mask<SZ>()));
  } else if constexpr (FAM == SUB_EA) {
    const uint32_t a = ea_address<SZ, EA>(reg_y());
    // The operands swap roles here: Dn is subtracted from memory. The read and the flag update
    // take place while the arguments are evaluated, before the write.
    write<SZ>(a, sub<SZ>(S.regs[reg_x()] & size_mask<SZ>(), read<SZ>(a)));
  } else if constexpr (FAM == SUBA) {
    // A word source is extended to 32 bits and the whole address register changes: a source of
    // 0xffff counts as -1 and adds 1 to An. No flag is touched.
    const uint32_t s = sext<SZ>(read_ea<SZ, EA>(reg_y()));
    S.regs[8 + reg_x()] -= s;  // after the source's own step
  } else if constexpr (FAM == NEG || FAM == NEGX) {
    if constexpr (EA == DN) {
      set_dreg<SZ>(reg_y(), neg<SZ, FAM == NEGX>(S.regs[reg_y()] & size_mask<SZ>()));
    } else {
      const uint32_t a = ea_address<SZ, EA>(reg_y());
      write<SZ>(a, neg<SZ, FAM == NEGX>(read<SZ>(a)));
    }
  } else {
    // The immediate comes before the destination's extension words in the instruction stream, so
    // it must be fetched before ea_address runs. SUBQ's three-bit field holds 1-7 directly and 0
    // for 8: (0 - 1) & 7 is 7, plus 1 is 8.
    const uint32_t s = FAM == SUBI ? fetch_imm<SZ>() : ((reg_x() - 1) & 7) + 1;
    if constexpr (EA == DN) {
      set_dreg<SZ>(reg_y(), sub<SZ>(s, S.regs[reg_y()] & size_mask<SZ>()));
    } else if constexpr (EA == AN) {
      S.regs[8 + reg_y()] -= s;  // SUBQ to An: all 32 bits, no flag
    } else {
      const uint32_t a = ea_address<SZ, EA>(reg_y());
      write<SZ>(a, sub<SZ>(s, read<SZ>(a)));
    }
  }
}

template <int SZ> void op_subx_rr() {
  const uint32_t s = S.regs[reg_y()] & size_mask<SZ>(), d = S.regs[reg_x()] & size_mask<SZ>();
  set_dreg<SZ>(reg_x(), subx<SZ>(s, d));
}
// -(Ay),-(Ax); a byte through A7 steps by 2.
template <int SZ, bool SRC7, bool DST7> void op_subx_mm() {
  // The source is stepped and read before the destination is stepped, which matters when both name
  // the same register. A long with A0 = 0x1008 reads its source at 0x1004 and its destination at
  // 0x1000.
  const uint32_t s = read<SZ>(ea_address<SZ, SRC7 ? PD7 : PD>(reg_y()));
  const uint32_t a = ea_address<SZ, DST7 ? PD7 : PD>(reg_x());
  write<SZ>(a, subx<SZ>(s, read<SZ>(a)));
}

// The opcode's size field, bits 7-6. SUBA does not use it; there bit 8 tells word from long.
constexpr uint32_t size_bits(int sz) { return sz == 1 ? 0x00 : sz == 2 ? 0x40 : 0x80; }

// The arguments a, b and c are the base cycles for the 68000, the 68010 and the 020 models.
template <int FAM, int SZ, int EA> constexpr HandlerPattern row(uint8_t a, uint8_t b, uint8_t c) {
  // The default mask leaves bits 11-9 free for the Dn, An or quick-count field. SUBI, NEG and NEGX
  // have no such field, so they fix those bits with 0xffc0.
  uint32_t base = 0, fixed = 0xf1c0;
  if constexpr (FAM == SUB_DN) base = 0x9000 | size_bits(SZ);
  else if constexpr (FAM == SUB_EA) base = 0x9100 | size_bits(SZ);
  else if constexpr (FAM == SUBA) base = SZ == 2 ? 0x90c0 : 0x91c0;
  else if constexpr (FAM == SUBI) base = 0x0400 | size_bits(SZ), fixed = 0xffc0;
  else if constexpr (FAM == NEG) base = 0x4400 | size_bits(SZ), fixed = 0xffc0;
  else if constexpr (FAM == NEGX) base = 0x4000 | size_bits(SZ), fixed = 0xffc0;
  else base = 0x5100 | size_bits(SZ);
  return m68x_row(op_sub<FAM, SZ, EA>, fixed | ea_field_mask(EA), base | ea_field(EA), a, b, c);
}

// Byte sizes have no An operand and list (A7)+ and -(A7) separately. SUB Dn,<ea> has no register
// destinations, since those encodings are SUBX. The byte SUBX patterns overlap: 0x9f0f matches all
// four, and the narrower row has to take it for A7 to step by 2.
constexpr HandlerPattern rows[] = {
    // SUB <ea>,Dn
    row<SUB_DN, 1, DN>(4, 4, 2), row<SUB_DN, 1, AI>(8, 8, 6), row<SUB_DN, 1, PI>(8, 8, 6),
    row<SUB_DN, 1, PI7>(8, 8, 6), row<SUB_DN, 1, PD>(10, 10, 7), row<SUB_DN, 1, PD7>(10, 10, 7),
    row<SUB_DN, 1, DI>(12, 12, 7), row<SUB_DN, 1, IX>(14, 14, 9), row<SUB_DN, 1, AW>(12, 12, 6),
    row<SUB_DN, 1, AL>(16, 16, 6), row<SUB_DN, 1, PCDI>(12, 12, 7), row<SUB_DN, 1, PCIX>(14, 14, 9),
    row<SUB_DN, 1, IMM>(10, 8, 4),
    row<SUB_DN, 2, DN>(4, 4, 2), row<SUB_DN, 2, AN>(4, 4, 2), row<SUB_DN, 2, AI>(8, 8, 6),
    row<SUB_DN, 2, PI>(8, 8, 6), row<SUB_DN, 2, PD>(10, 10, 7), row<SUB_DN, 2, DI>(12, 12, 7),
    row<SUB_DN, 2, IX>(14, 14, 9), row<SUB_DN, 2, AW>(12, 12, 6), row<SUB_DN, 2, AL>(16, 16, 6),
    row<SUB_DN, 2, PCDI>(12, 12, 7), row<SUB_DN, 2, PCIX>(14, 14, 9), row<SUB_DN, 2, IMM>(10, 8, 4),
    row<SUB_DN, 4, DN>(6, 6, 2), row<SUB_DN, 4, AN>(6, 6, 2), row<SUB_DN, 4, AI>(14, 14, 6),
    row<SUB_DN, 4, PI>(14, 14, 6), row<SUB_DN, 4, PD>(16, 16, 7), row<SUB_DN, 4, DI>(18, 18, 7),
    row<SUB_DN, 4, IX>(20, 20, 9), row<SUB_DN, 4, AW>(18, 18, 6), row<SUB_DN, 4, AL>(22, 22, 6),
    row<SUB_DN, 4, PCDI>(18, 18, 7), row<SUB_DN, 4, PCIX>(20, 20, 9), row<SUB_DN, 4, IMM>(16, 14, 6),
    // SUB Dn,<ea>
    row<SUB_EA, 1, AI>(12, 12, 8), row<SUB_EA, 1, PI>(12, 12, 8), row<SUB_EA, 1, PI7>(12, 12, 8),
    row<SUB_EA, 1, PD>(14, 14, 9), row<SUB_EA, 1, PD7>(14, 14, 9), row<SUB_EA, 1, DI>(16, 16, 9),
    row<SUB_EA, 1, IX>(18, 18, 11), row<SUB_EA, 1, AW>(16, 16, 8), row<SUB_EA, 1, AL>(20, 20, 8),
    row<SUB_EA, 2, AI>(12, 12, 8), row<SUB_EA, 2, PI>(12, 12, 8), row<SUB_EA, 2, PD>(14, 14, 9),
    row<SUB_EA, 2, DI>(16, 16, 9), row<SUB_EA, 2, IX>(18, 18, 11), row<SUB_EA, 2, AW>(16, 16, 8),
    row<SUB_EA, 2, AL>(20, 20, 8),
    row<SUB_EA, 4, AI>(20, 20, 8), row<SUB_EA, 4, PI>(20, 20, 8), row<SUB_EA, 4, PD>(22, 22, 9),
    row<SUB_EA, 4, DI>(24, 24, 9), row<SUB_EA, 4, IX>(26, 26, 11), row<SUB_EA, 4, AW>(24, 24, 8),
    row<SUB_EA, 4, AL>(28, 28, 8),
    // SUBA
    row<SUBA, 2, DN>(8, 8, 2), row<SUBA, 2, AN>(8, 8, 2), row<SUBA, 2, AI>(12, 12, 6),
    row<SUBA, 2, PI>(12, 12, 6), row<SUBA, 2, PD>(14, 14, 7), row<SUBA, 2, DI>(16, 16, 7),
    row<SUBA, 2, IX>(18, 18, 9), row<SUBA, 2, AW>(16, 16, 6), row<SUBA, 2, AL>(20, 20, 6),
    row<SUBA, 2, PCDI>(16, 16, 7), row<SUBA, 2, PCIX>(18, 18, 9), row<SUBA, 2, IMM>(14, 12, 4),
    row<SUBA, 4, DN>(6, 6, 2), row<SUBA, 4, AN>(6, 6, 2), row<SUBA, 4, AI>(14, 14, 6),
    row<SUBA, 4, PI>(14, 14, 6), row<SUBA, 4, PD>(16, 16, 7), row<SUBA, 4, DI>(18, 18, 7),
    row<SUBA, 4, IX>(20, 20, 9), row<SUBA, 4, AW>(18, 18, 6), row<SUBA, 4, AL>(22, 22, 6),
    row<SUBA, 4, PCDI>(18, 18, 7), row<SUBA, 4, PCIX>(20, 20, 9), row<SUBA, 4, IMM>(16, 14, 6),
    // SUBI
    row<SUBI, 1, DN>(8, 8, 2), row<SUBI, 1, AI>(16, 16, 8), row<SUBI, 1, PI>(16, 16, 8),
    row<SUBI, 1, PI7>(16, 16, 8), row<SUBI, 1, PD>(18, 18, 9), row<SUBI, 1, PD7>(18, 18, 9),
    row<SUBI, 1, DI>(20, 20, 9), row<SUBI, 1, IX>(22, 22, 11), row<SUBI, 1, AW>(20, 20, 8),
    row<SUBI, 1, AL>(24, 24, 8),
    row<SUBI, 2, DN>(8, 8, 2), row<SUBI, 2, AI>(16, 16, 8), row<SUBI, 2, PI>(16, 16, 8),
    row<SUBI, 2, PD>(18, 18, 9), row<SUBI, 2, DI>(20, 20, 9), row<SUBI, 2, IX>(22, 22, 11),
    row<SUBI, 2, AW>(20, 20, 8), row<SUBI, 2, AL>(24, 24, 8),
    row<SUBI, 4, DN>(16, 14, 2), row<SUBI, 4, AI>(28, 28, 8), row<SUBI, 4, PI>(28, 28, 8),
    row<SUBI, 4, PD>(30, 30, 9), row<SUBI, 4, DI>(32, 32, 9), row<SUBI, 4, IX>(34, 34, 11),
    row<SUBI, 4, AW>(32, 32, 8), row<SUBI, 4, AL>(36, 36, 8),
    // SUBQ
    row<SUBQ, 1, DN>(4, 4, 2), row<SUBQ, 1, AI>(12, 12, 8), row<SUBQ, 1, PI>(12, 12, 8),
    row<SUBQ, 1, PI7>(12, 12, 8), row<SUBQ, 1, PD>(14, 14, 9), row<SUBQ, 1, PD7>(14, 14, 9),
    row<SUBQ, 1, DI>(16, 16, 9), row<SUBQ, 1, IX>(18, 18, 11), row<SUBQ, 1, AW>(16, 16, 8),
    row<SUBQ, 1, AL>(20, 20, 8),
    row<SUBQ, 2, DN>(4, 4, 2), row<SUBQ, 2, AN>(8, 4, 2), row<SUBQ, 2, AI>(12, 12, 8),
    row<SUBQ, 2, PI>(12, 12, 8), row<SUBQ, 2, PD>(14, 14, 9), row<SUBQ, 2, DI>(16, 16, 9),
    row<SUBQ, 2, IX>(18, 18, 11), row<SUBQ, 2, AW>(16, 16, 8), row<SUBQ, 2, AL>(20, 20, 8),
    row<SUBQ, 4, DN>(8, 8, 2), row<SUBQ, 4, AN>(8, 8, 2), row<SUBQ, 4, AI>(20, 20, 8),
    row<SUBQ, 4, PI>(20, 20, 8), row<SUBQ, 4, PD>(22, 22, 9), row<SUBQ, 4, DI>(24, 24, 9),
    row<SUBQ, 4, IX>(26, 26, 11), row<SUBQ, 4, AW>(24, 24, 8), row<SUBQ, 4, AL>(28, 28, 8),
    // NEG and NEGX
    row<NEG, 1, DN>(4, 4, 2), row<NEG, 1, AI>(12, 12, 8), row<NEG, 1, PI>(12, 12, 8), row<NEG, 1, PI7>(12, 12, 8), row<NEG, 1, PD>(14, 14, 9), row<NEG, 1, PD7>(14, 14, 9), row<NEG, 1, DI>(16, 16, 9), row<NEG, 1, IX>(18, 18, 11), row<NEG, 1, AW>(16, 16, 8), row<NEG, 1, AL>(20, 20, 8),
    row<NEG, 2, DN>(4, 4, 2), row<NEG, 2, AI>(12, 12, 8), row<NEG, 2, PI>(12, 12, 8), row<NEG, 2, PD>(14, 14, 9), row<NEG, 2, DI>(16, 16, 9), row<NEG, 2, IX>(18, 18, 11), row<NEG, 2, AW>(16, 16, 8), row<NEG, 2, AL>(20, 20, 8),
    row<NEG, 4, DN>(6, 6, 2), row<NEG, 4, AI>(20, 20, 8), row<NEG, 4, PI>(20, 20, 8), row<NEG, 4, PD>(22, 22, 9), row<NEG, 4, DI>(24, 24, 9), row<NEG, 4, IX>(26, 26, 11), row<NEG, 4, AW>(24, 24, 8), row<NEG, 4, AL>(28, 28, 8),
    row<NEGX, 1, DN>(4, 4, 2), row<NEGX, 1, AI>(12, 12, 8), row<NEGX, 1, PI>(12, 12, 8), row<NEGX, 1, PI7>(12, 12, 8), row<NEGX, 1, PD>(14, 14, 9), row<NEGX, 1, PD7>(14, 14, 9), row<NEGX, 1, DI>(16, 16, 9), row<NEGX, 1, IX>(18, 18, 11), row<NEGX, 1, AW>(16, 16, 8), row<NEGX, 1, AL>(20, 20, 8),
    row<NEGX, 2, DN>(4, 4, 2), row<NEGX, 2, AI>(12, 12, 8), row<NEGX, 2, PI>(12, 12, 8), row<NEGX, 2, PD>(14, 14, 9), row<NEGX, 2, DI>(16, 16, 9), row<NEGX, 2, IX>(18, 18, 11), row<NEGX, 2, AW>(16, 16, 8), row<NEGX, 2, AL>(20, 20, 8),
    row<NEGX, 4, DN>(6, 6, 2), row<NEGX, 4, AI>(20, 20, 8), row<NEGX, 4, PI>(20, 20, 8), row<NEGX, 4, PD>(22, 22, 9), row<NEGX, 4, DI>(24, 24, 9), row<NEGX, 4, IX>(26, 26, 11), row<NEGX, 4, AW>(24, 24, 8), row<NEGX, 4, AL>(28, 28, 8),
    // SUBX
    m68x_row(op_subx_rr<1>, 0xf1f8, 0x9100, 4, 4, 2),
    m68x_row(op_subx_rr<2>, 0xf1f8, 0x9140, 4, 4, 2),
    m68x_row(op_subx_rr<4>, 0xf1f8, 0x9180, 8, 6, 2),
    m68x_row(op_subx_mm<1, false, false>, 0xf1f8, 0x9108, 18, 18, 12),
    m68x_row(op_subx_mm<1, true, false>, 0xf1ff, 0x910f, 18, 18, 12),
    m68x_row(op_subx_mm<1, false, true>, 0xfff8, 0x9f08, 18, 18, 12),
    m68x_row(op_subx_mm<1, true, true>, 0xffff, 0x9f0f, 18, 18, 12),
    m68x_row(op_subx_mm<2, false, false>, 0xf1f8, 0x9148, 18, 18, 12),
    m68x_row(op_subx_mm<4, false, false>, 0xf1f8, 0x9188, 30, 30, 12),
};
// The terms are SUB and SUBA (37 + 23 + 24), then SUBI, SUBQ and SUBX (26 + 28 + 9), then NEG and
// NEGX (26 each). Adding or dropping a row means changing its term.
static_assert(std::size(rows) == 84 + 63 + 52);

}  // namespace

const M68xRowList m68x_rows_sub = m68x_rows(rows);
