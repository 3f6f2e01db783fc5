// Packed decimal: ABCD, SBCD and NBCD on every model, PACK and UNPK on the
// 68020 alone.
//
// The digits are not checked: nibbles above 9 go through the same
// arithmetic. Z is only ever cleared, so a chain over several bytes started
// with Z set ends with Z set only when every byte was zero; V is never
// written. The two-register memory forms come as four members each, by
// whether Ay or Ax is A7, whose byte step is 2.
#include <cstdint>
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

inline uint32_t x_bit() { return (S.flag_x >> 8) & 1; }

// s + d + X: a digit is corrected by 6 where it carried in the binary sum
// or is above 9, and the carry out is the high digit's correction (as the
// chip's adder does, also for digits above 9). N from bit 7 of the result,
// Z only cleared.
inline uint32_t abcd(uint32_t s, uint32_t d) {
  const uint32_t x = x_bit();
  const uint32_t bin = s + d + x;
  const bool low = (s & 0x0f) + (d & 0x0f) + x > 0x0f || (bin & 0x0f) > 0x09;
  const bool high = bin > 0xff || (bin & 0xff) + 0x66 > 0xff;
  const uint32_t r = (bin + (low ? 0x06 : 0) + (high ? 0x60 : 0)) & 0xff;
  S.flag_c = S.flag_x = high ? 0x100 : 0;
  S.flag_n = r;
  S.flag_notz |= r;
  return r;
}

// d - s - X: a digit is corrected by 6 only where it borrowed in the binary
// difference, and the borrow out is the byte's own or the one that the low
// correction takes through bit 7 (as the chip's subtracter does, also for
// digits above 9). N from bit 7 of the result, Z only cleared.
inline uint32_t bcd_sub(uint32_t s, uint32_t d) {
  const uint32_t x = x_bit();
  const uint32_t bin = (d - s - x) & 0xff;
  const bool low = (d & 0x0f) < (s & 0x0f) + x;
  const bool high = d < s + x;
  const uint32_t r = (bin - (low ? 0x06 : 0) - (high ? 0x60 : 0)) & 0xff;
  S.flag_c = S.flag_x = (high || (~bin & r & 0x80)) ? 0x100 : 0;
  S.flag_n = r;
  S.flag_notz |= r;
  return r;
}

// The byte step of a predecrement: 2 for A7.
template <bool A7> inline uint32_t predec(uint32_t r) { return S.regs[8 + r] -= A7 ? 2 : 1; }

// ---- ABCD and SBCD -----------------------------------------------------------------

template <bool SUB> void op_bcd_rr() {
  const uint32_t s = S.regs[reg_y()] & 0xff, d = S.regs[reg_x()] & 0xff;
  set_dreg<1>(reg_x(), SUB ? bcd_sub(s, d) : abcd(s, d));
}
// Source first (Ay decremented, read), then the destination (Ax
// decremented, read, written).
template <bool SUB, bool Y7, bool X7> void op_bcd_mm() {
  const uint32_t s = read<1>(predec<Y7>(reg_y()));
  const uint32_t ea = predec<X7>(reg_x());
  const uint32_t d = read<1>(ea);
  write<1>(ea, SUB ? bcd_sub(s, d) : abcd(s, d));
}

// ---- NBCD --------------------------------------------------------------------------------

// The byte negated with X; 0 with X clear gives nothing to write (false)
// and leaves N's word 0x9a.
inline bool nbcd(uint32_t d, uint32_t& out) {
  if (d == 0 && x_bit() == 0) {
    S.flag_c = S.flag_x = 0;
    S.flag_n = 0x9a;
    return false;
  }
  out = bcd_sub(d, 0);
  return true;
}

template <int EA> void op_nbcd() {
  uint32_t r;
  if constexpr (EA == DN) {
    if (nbcd(S.regs[reg_y()] & 0xff, r)) set_dreg<1>(reg_y(), r);
  } else {
    const uint32_t ea = ea_address<1, EA>(reg_y());
    if (nbcd(read<1>(ea), r)) write<1>(ea, r);
  }
}

// ---- PACK and UNPK (the 68020 alone) --------------------------------------------------

inline uint32_t packed(uint32_t w) { return ((w >> 4) & 0xf0) | (w & 0x0f); }
inline uint32_t unpacked(uint32_t p) { return ((p << 4) & 0x0f00) | (p & 0x0f); }

void op_pack_rr() {
  if (!is_68020()) return refuse();
  const uint32_t adj = m68x_fetch_ext();
  set_dreg<1>(reg_x(), packed(S.regs[reg_y()] + adj));
}
// The byte read first, from the higher address, is the high byte.
template <bool Y7, bool X7> void op_pack_mm() {
  if (!is_68020()) return refuse();
  const uint32_t h = read<1>(predec<Y7>(reg_y()));
  const uint32_t l = read<1>(predec<Y7>(reg_y()));
  const uint32_t adj = m68x_fetch_ext();
  write<1>(predec<X7>(reg_x()), packed((h << 8 | l) + adj));
}
void op_unpk_rr() {
  if (!is_68020()) return refuse();
  const uint32_t adj = m68x_fetch_ext();
  set_dreg<2>(reg_x(), unpacked(S.regs[reg_y()]) + adj);
}
// The high byte goes to the higher address: the inverse of PACK's order.
template <bool Y7, bool X7> void op_unpk_mm() {
  if (!is_68020()) return refuse();
  const uint32_t p = read<1>(predec<Y7>(reg_y()));
  const uint32_t adj = m68x_fetch_ext();
  const uint32_t w = unpacked(p) + adj;
  write<1>(predec<X7>(reg_x()), w >> 8);
  write<1>(predec<X7>(reg_x()), w);
}

// ---- rows ----------------------------------------------------------------------------------

// The four memory members of a two-register form: general, Ax = A7,
// Ay = A7, both.
#define M68X_MM_ROWS(fn, match, c0, c1, c2)                                   \
  m68x_row(fn<false, false>, 0xf1f8, (match), c0, c1, c2),                   \
      m68x_row(fn<false, true>, 0xfff8, (match) | 0x0e00, c0, c1, c2),       \
      m68x_row(fn<true, false>, 0xf1ff, (match) | 0x0007, c0, c1, c2),       \
      m68x_row(fn<true, true>, 0xffff, (match) | 0x0e07, c0, c1, c2)

template <bool Y7, bool X7> void op_abcd_mm() { op_bcd_mm<false, Y7, X7>(); }
template <bool Y7, bool X7> void op_sbcd_mm() { op_bcd_mm<true, Y7, X7>(); }

constexpr HandlerPattern bcd_rows[] = {
    m68x_row(op_bcd_rr<false>, 0xf1f8, 0xc100, 6, 6, 4),
    M68X_MM_ROWS(op_abcd_mm, 0xc108, 18, 18, 16),
    m68x_row(op_bcd_rr<true>, 0xf1f8, 0x8100, 6, 6, 4),
    M68X_MM_ROWS(op_sbcd_mm, 0x8108, 18, 18, 16),
    m68x_row(op_pack_rr, 0xf1f8, 0x8140, 0, 0, 6),
    M68X_MM_ROWS(op_pack_mm, 0x8148, 0, 0, 13),
    m68x_row(op_unpk_rr, 0xf1f8, 0x8180, 0, 0, 8),
    M68X_MM_ROWS(op_unpk_mm, 0x8188, 0, 0, 13),
    m68x_row(op_nbcd<DN>, 0xfff8, 0x4800, 6, 6, 6),
    m68x_row(op_nbcd<AI>, 0xfff8, 0x4810, 12, 12, 10),
    m68x_row(op_nbcd<PI>, 0xfff8, 0x4818, 12, 12, 10),
    m68x_row(op_nbcd<PI7>, 0xffff, 0x481f, 12, 12, 10),
    m68x_row(op_nbcd<PD>, 0xfff8, 0x4820, 14, 14, 11),
    m68x_row(op_nbcd<PD7>, 0xffff, 0x4827, 14, 14, 11),
    m68x_row(op_nbcd<DI>, 0xfff8, 0x4828, 16, 16, 11),
    m68x_row(op_nbcd<IX>, 0xfff8, 0x4830, 18, 18, 13),
    m68x_row(op_nbcd<AW>, 0xffff, 0x4838, 16, 16, 10),
    m68x_row(op_nbcd<AL>, 0xffff, 0x4839, 20, 20, 10),
};
#undef M68X_MM_ROWS
static_assert(std::size(bcd_rows) == 30);

}  // namespace

const M68xRowList m68x_rows_bcd = m68x_rows(bcd_rows);
