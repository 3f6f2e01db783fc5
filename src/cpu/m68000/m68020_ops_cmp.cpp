// Compares, clear and test: CMP, CMPA, CMPI, CMPM, CLR and TST. Compares
// store the flags of the difference and keep X; CLR never reads its
// destination.
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// d - s of the size's unsigned operands: N, Z, V and C as a subtraction
// stores them, X kept.
template <int SZ> inline void cmp_flags(uint32_t s, uint32_t d) {
  // For bytes and words a borrow runs into the bits above the operand: 0x10 - 0x20 gives
  // 0xfffffff0, whose bit 8 is C. This needs both operands zero-extended from the size.
  const uint32_t res = d - s;
  if constexpr (SZ == 1) {
    S.flag_n = res;
    // Overflow means the operands differ in sign and the result's sign differs from d's: 0x80 -
    // 0x01 = 0x7f gives 0x81 & 0xff = 0x81, so V's bit 7 is set.
    S.flag_v = (s ^ d) & (res ^ d);
    S.flag_c = res;
  } else if constexpr (SZ == 2) {
    S.flag_n = res >> 8;
    S.flag_v = ((s ^ d) & (res ^ d)) >> 8;
    S.flag_c = res >> 8;
  } else {
    S.flag_n = res >> 24;
    S.flag_v = ((s ^ d) & (res ^ d)) >> 24;
    // A long has no bit above it to catch the borrow, so it is rebuilt from the top bits of s, d
    // and the result, then moved from bit 31 to bit 8. With d = 0 and s = 1 the result is
    // 0xffffffff and the word stored is 0x1ff, so C is set.
    S.flag_c = ((s & res) | (~d & (s | res))) >> 23;
  }
  // Zero exactly when the operands are equal. It is assigned, not or-ed in, so Z does not carry
  // over from an earlier instruction.
  S.flag_notz = res & size_mask<SZ>();
}

enum Fam { CMP, CMPA, CMPI, CLR, TST };

// The forms that only the 68020 runs: CMPI to a PC-relative operand, TST of
// An, of a PC-relative operand and of an immediate.
constexpr bool only_68020(int fam, int ea) {
  // This list has to agree with the rows whose first two cycle counts are 0: they are the same
  // forms.
  return (fam == CMPI && is_pcrel(ea)) || (fam == TST && (ea == AN || is_pcrel(ea) || ea == IMM));
}

template <int FAM, int SZ, int EA> void op_cmp() {
  // The model check comes before any immediate is fetched or address worked out, so a refused
  // instruction has consumed no extension word and stepped no register.
  if constexpr (only_68020(FAM, EA)) {
    if (!is_68020()) return refuse();
  }
  if constexpr (FAM == CMP) {
    cmp_flags<SZ>(read_ea<SZ, EA>(reg_y()), S.regs[reg_x()] & size_mask<SZ>());
  } else if constexpr (FAM == CMPA) {
    cmp_flags<4>(sext<SZ>(read_ea<SZ, EA>(reg_y())), S.regs[8 + reg_x()]);  // always 32-bit
  } else if constexpr (FAM == CMPI) {
    // The immediate precedes the operand's extension words. It is fetched in a statement of its
    // own because C++ leaves the order of evaluating function arguments open, and two fetches
    // inside one call could swap.
    const uint32_t imm = fetch_imm<SZ>();
    cmp_flags<SZ>(imm, read_ea<SZ, EA>(reg_y()));
  } else if constexpr (FAM == CLR) {
    if constexpr (EA == DN) set_dreg<SZ>(reg_y(), 0);
    else write<SZ>(ea_address<SZ, EA>(reg_y()), 0);
    // Z is stored inverted, so the same 0 that clears N, V and C sets Z. X is left out of the list
    // and keeps its value.
    S.flag_n = S.flag_notz = S.flag_v = S.flag_c = 0;
  } else {
    // An is taken straight from the register file, where the address registers follow the eight
    // data registers. Only word and long rows exist for it.
    if constexpr (EA == AN) set_logic<SZ>(sext<SZ>(S.regs[8 + reg_y()]));  // TST.W An: the word sign-extended
    else set_logic<SZ>(read_ea<SZ, EA>(reg_y()));
  }
}

// CMPM (Ay)+,(Ax)+: each register stepped before its own read; a byte
// through A7 steps by 2.
template <int SZ, bool SRC7, bool DST7> void op_cmpm() {
  // Two statements fix the order, source first. CMPM.W (A0)+,(A0)+ from 0x1000 thus compares the
  // word at 0x1002 with the one at 0x1000, leaving A0 at 0x1004.
  const uint32_t s = read<SZ>(ea_address<SZ, SRC7 ? PI7 : PI>(reg_y()));
  const uint32_t d = read<SZ>(ea_address<SZ, DST7 ? PI7 : PI>(reg_x()));
  cmp_flags<SZ>(s, d);
}

// Opcode bits 7-6. The remaining value, 0xc0, is what CMPA uses, with its size in bit 8 instead.
constexpr uint32_t size_bits(int sz) { return sz == 1 ? 0x00 : sz == 2 ? 0x40 : 0x80; }

template <int FAM, int SZ, int EA> constexpr HandlerPattern row(uint8_t a, uint8_t b, uint8_t c) {
  // CMP and CMPA override the mask to leave bits 11-9 open for their register; the other families
  // have no second register and keep them pinned. CMPI.W #imm,Dy comes out as 0x0c40 under mask
  // 0xfff8.
  uint32_t base = 0, fixed = 0xffc0;
  if constexpr (FAM == CMP) base = 0xb000 | size_bits(SZ), fixed = 0xf1c0;
  else if constexpr (FAM == CMPA) base = SZ == 2 ? 0xb0c0 : 0xb1c0, fixed = 0xf1c0;
  else if constexpr (FAM == CMPI) base = 0x0c00 | size_bits(SZ);
  else if constexpr (FAM == CLR) base = 0x4200 | size_bits(SZ);
  else base = 0x4a00 | size_bits(SZ);
  return m68x_row(op_cmp<FAM, SZ, EA>, fixed | ea_field_mask(EA), base | ea_field(EA), a, b, c);
}

// A form with 0, 0 in front runs only on the 68020, and its handler refuses on the other models.
// CMPM.B needs four rows, one for each pairing of A7 and other registers, because the byte step
// differs there; word and long steps do not, so one row each is enough.
constexpr HandlerPattern rows[] = {
    // CMP <ea>,Dn
    row<CMP, 1, DN>(4, 4, 2), row<CMP, 1, AI>(8, 8, 6), row<CMP, 1, PI>(8, 8, 6), row<CMP, 1, PI7>(8, 8, 6),
    row<CMP, 1, PD>(10, 10, 7), row<CMP, 1, PD7>(10, 10, 7), row<CMP, 1, DI>(12, 12, 7),
    row<CMP, 1, IX>(14, 14, 9), row<CMP, 1, AW>(12, 12, 6), row<CMP, 1, AL>(16, 16, 6),
    row<CMP, 1, PCDI>(12, 12, 7), row<CMP, 1, PCIX>(14, 14, 9), row<CMP, 1, IMM>(8, 8, 4),
    row<CMP, 2, DN>(4, 4, 2), row<CMP, 2, AN>(4, 4, 2), row<CMP, 2, AI>(8, 8, 6), row<CMP, 2, PI>(8, 8, 6),
    row<CMP, 2, PD>(10, 10, 7), row<CMP, 2, DI>(12, 12, 7), row<CMP, 2, IX>(14, 14, 9),
    row<CMP, 2, AW>(12, 12, 6), row<CMP, 2, AL>(16, 16, 6), row<CMP, 2, PCDI>(12, 12, 7),
    row<CMP, 2, PCIX>(14, 14, 9), row<CMP, 2, IMM>(8, 8, 4),
    row<CMP, 4, DN>(6, 6, 2), row<CMP, 4, AN>(6, 6, 2), row<CMP, 4, AI>(14, 14, 6), row<CMP, 4, PI>(14, 14, 6),
    row<CMP, 4, PD>(16, 16, 7), row<CMP, 4, DI>(18, 18, 7), row<CMP, 4, IX>(20, 20, 9),
    row<CMP, 4, AW>(18, 18, 6), row<CMP, 4, AL>(22, 22, 6), row<CMP, 4, PCDI>(18, 18, 7),
    row<CMP, 4, PCIX>(20, 20, 9), row<CMP, 4, IMM>(14, 14, 6),
    // CMPA
    row<CMPA, 2, DN>(6, 6, 4), row<CMPA, 2, AN>(6, 6, 4), row<CMPA, 2, AI>(10, 10, 8),
    row<CMPA, 2, PI>(10, 10, 8), row<CMPA, 2, PD>(12, 12, 9), row<CMPA, 2, DI>(14, 14, 9),
    row<CMPA, 2, IX>(16, 16, 11), row<CMPA, 2, AW>(14, 14, 8), row<CMPA, 2, AL>(18, 18, 8),
    row<CMPA, 2, PCDI>(14, 14, 9), row<CMPA, 2, PCIX>(16, 16, 11), row<CMPA, 2, IMM>(10, 10, 6),
    row<CMPA, 4, DN>(6, 6, 4), row<CMPA, 4, AN>(6, 6, 4), row<CMPA, 4, AI>(14, 14, 8),
    row<CMPA, 4, PI>(14, 14, 8), row<CMPA, 4, PD>(16, 16, 9), row<CMPA, 4, DI>(18, 18, 9),
    row<CMPA, 4, IX>(20, 20, 11), row<CMPA, 4, AW>(18, 18, 8), row<CMPA, 4, AL>(22, 22, 8),
    row<CMPA, 4, PCDI>(18, 18, 9), row<CMPA, 4, PCIX>(20, 20, 11), row<CMPA, 4, IMM>(14, 14, 8),
    // CMPI
    row<CMPI, 1, DN>(8, 8, 2), row<CMPI, 1, AI>(12, 12, 6), row<CMPI, 1, PI>(12, 12, 6),
    row<CMPI, 1, PI7>(12, 12, 6), row<CMPI, 1, PD>(14, 14, 7), row<CMPI, 1, PD7>(14, 14, 7),
    row<CMPI, 1, DI>(16, 16, 7), row<CMPI, 1, IX>(18, 18, 9), row<CMPI, 1, AW>(16, 16, 6),
    row<CMPI, 1, AL>(20, 20, 6), row<CMPI, 1, PCDI>(0, 0, 7), row<CMPI, 1, PCIX>(0, 0, 9),
    row<CMPI, 2, DN>(8, 8, 2), row<CMPI, 2, AI>(12, 12, 6), row<CMPI, 2, PI>(12, 12, 6),
    row<CMPI, 2, PD>(14, 14, 7), row<CMPI, 2, DI>(16, 16, 7), row<CMPI, 2, IX>(18, 18, 9),
    row<CMPI, 2, AW>(16, 16, 6), row<CMPI, 2, AL>(20, 20, 6), row<CMPI, 2, PCDI>(0, 0, 7),
    row<CMPI, 2, PCIX>(0, 0, 9),
    row<CMPI, 4, DN>(14, 12, 2), row<CMPI, 4, AI>(20, 20, 6), row<CMPI, 4, PI>(20, 20, 6),
    row<CMPI, 4, PD>(22, 22, 7), row<CMPI, 4, DI>(24, 24, 7), row<CMPI, 4, IX>(26, 26, 9),
    row<CMPI, 4, AW>(24, 24, 6), row<CMPI, 4, AL>(28, 28, 6), row<CMPI, 4, PCDI>(0, 0, 7),
    row<CMPI, 4, PCIX>(0, 0, 9),
    // CMPM
    m68x_row(op_cmpm<1, false, false>, 0xf1f8, 0xb108, 12, 12, 9),
    m68x_row(op_cmpm<1, false, true>, 0xfff8, 0xbf08, 12, 12, 9),
    m68x_row(op_cmpm<1, true, false>, 0xf1ff, 0xb10f, 12, 12, 9),
    m68x_row(op_cmpm<1, true, true>, 0xffff, 0xbf0f, 12, 12, 9),
    m68x_row(op_cmpm<2, false, false>, 0xf1f8, 0xb148, 12, 12, 9),
    m68x_row(op_cmpm<4, false, false>, 0xf1f8, 0xb188, 20, 20, 9),
    // CLR
    row<CLR, 1, DN>(4, 4, 2), row<CLR, 1, AI>(12, 8, 8), row<CLR, 1, PI>(12, 8, 8), row<CLR, 1, PI7>(12, 8, 8),
    row<CLR, 1, PD>(14, 10, 9), row<CLR, 1, PD7>(14, 10, 9), row<CLR, 1, DI>(16, 12, 9),
    row<CLR, 1, IX>(18, 14, 11), row<CLR, 1, AW>(16, 12, 8), row<CLR, 1, AL>(20, 14, 8),
    row<CLR, 2, DN>(4, 4, 2), row<CLR, 2, AI>(12, 8, 8), row<CLR, 2, PI>(12, 8, 8), row<CLR, 2, PD>(14, 10, 9),
    row<CLR, 2, DI>(16, 12, 9), row<CLR, 2, IX>(18, 14, 11), row<CLR, 2, AW>(16, 12, 8),
    row<CLR, 2, AL>(20, 14, 8),
    row<CLR, 4, DN>(6, 6, 2), row<CLR, 4, AI>(20, 12, 8), row<CLR, 4, PI>(20, 12, 8), row<CLR, 4, PD>(22, 14, 9),
    row<CLR, 4, DI>(24, 16, 9), row<CLR, 4, IX>(26, 20, 11), row<CLR, 4, AW>(24, 16, 8),
    row<CLR, 4, AL>(28, 20, 8),
    // TST
    row<TST, 1, DN>(4, 4, 2), row<TST, 1, AI>(8, 8, 6), row<TST, 1, PI>(8, 8, 6), row<TST, 1, PI7>(8, 8, 6),
    row<TST, 1, PD>(10, 10, 7), row<TST, 1, PD7>(10, 10, 7), row<TST, 1, DI>(12, 12, 7),
    row<TST, 1, IX>(14, 14, 9), row<TST, 1, AW>(12, 12, 6), row<TST, 1, AL>(16, 16, 6),
    row<TST, 1, PCDI>(0, 0, 7), row<TST, 1, PCIX>(0, 0, 9), row<TST, 1, IMM>(0, 0, 6),
    row<TST, 2, DN>(4, 4, 2), row<TST, 2, AN>(0, 0, 2), row<TST, 2, AI>(8, 8, 6), row<TST, 2, PI>(8, 8, 6),
    row<TST, 2, PD>(10, 10, 7), row<TST, 2, DI>(12, 12, 7), row<TST, 2, IX>(14, 14, 9),
    row<TST, 2, AW>(12, 12, 6), row<TST, 2, AL>(16, 16, 6), row<TST, 2, PCDI>(0, 0, 7),
    row<TST, 2, PCIX>(0, 0, 9), row<TST, 2, IMM>(0, 0, 6),
    row<TST, 4, DN>(4, 4, 2), row<TST, 4, AN>(0, 0, 2), row<TST, 4, AI>(12, 12, 6), row<TST, 4, PI>(12, 12, 6),
    row<TST, 4, PD>(14, 14, 7), row<TST, 4, DI>(16, 16, 7), row<TST, 4, IX>(18, 18, 9),
    row<TST, 4, AW>(16, 16, 6), row<TST, 4, AL>(20, 20, 6), row<TST, 4, PCDI>(0, 0, 7),
    row<TST, 4, PCIX>(0, 0, 9), row<TST, 4, IMM>(0, 0, 6),
};
// The terms are 99 compares (37 CMP, 24 CMPA, 32 CMPI, 6 CMPM), 26 CLR and 37 TST.
static_assert(std::size(rows) == 99 + 26 + 37);

}  // namespace

// The table has static storage, so a list that refers to it stays valid for the whole run.
const M68xRowList m68x_rows_cmp = m68x_rows(rows);
