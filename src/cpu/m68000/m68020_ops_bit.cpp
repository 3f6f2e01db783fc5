// Single-bit operations: BTST, BCHG, BCLR and BSET with the bit number in a
// data register or in a word after the opcode. A data register is a long
// (bit number modulo 32), memory a byte (modulo 8); only Z changes.
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// The order is part of the encoding: row() shifts these values into opcode bits 7-6, so BTST must
// stay 0 and BSET 3.
enum BitOp { BTST, BCHG, BCLR, BSET };

// The new value for the three operations that write. BTST must not be passed in, as it would fall
// through to the BSET case.
template <int OP> inline uint32_t change(uint32_t v, uint32_t mask) {
  if constexpr (OP == BCHG) return v ^ mask;
  else if constexpr (OP == BCLR) return v & ~mask;
  else return v | mask;
}

// The bit-number word comes before the operand's extension words.
template <int OP, bool STATIC, int EA> void op_bit() {
  // n is left unreduced here, because the operand form decides how many of its bits count: 45
  // selects bit 13 of a data register (45 & 31) but bit 5 of a memory byte (45 & 7).
  const uint32_t n = STATIC ? m68x_fetch_ext() : S.regs[reg_x()];
  if constexpr (EA == DN) {
    const uint32_t mask = 1u << (n & 31);
    const uint32_t v = S.regs[reg_y()];
    // Z reports the bit as it was before the change. The masked value itself serves as not-Z:
    // non-zero when the bit was set, which reads as Z clear.
    S.flag_notz = v & mask;
    if constexpr (OP != BTST) S.regs[reg_y()] = change<OP>(v, mask);
  } else {
    const uint32_t mask = 1u << (n & 7);
    // BTST alone has rows for PC-relative and immediate operands, so it asks read_ea for a value;
    // the other operations need an address to write back to.
    if constexpr (OP == BTST) {
      S.flag_notz = read_ea<1, EA>(reg_y()) & mask;
    } else {
      // One address serves both the read and the write, so a postincrement or predecrement
      // register is stepped a single time.
      const uint32_t a = ea_address<1, EA>(reg_y());
      const uint32_t v = read<1>(a);
      S.flag_notz = v & mask;
      write<1>(a, change<OP>(v, mask));
    }
  }
}

template <int OP, bool STATIC, int EA> constexpr HandlerPattern row(uint8_t a, uint8_t b, uint8_t c) {
  // Bit 11 marks the static form and bit 8 the dynamic one. Dynamic BCLR gives 0x0100 | 2 << 6 =
  // 0x0180, static BSET 0x08c0. The dynamic mask leaves bits 11-9 open for Dx; the static form has
  // no register there and pins them.
  const uint32_t base = (STATIC ? 0x0800 : 0x0100) | uint32_t(OP) << 6;
  const uint32_t fixed = STATIC ? 0xffc0 : 0xf1c0;
  return m68x_row(op_bit<OP, STATIC, EA>, fixed | ea_field_mask(EA), base | ea_field(EA), a, b, c);
}

// No operation has an AN row; in the dynamic group those encodings are MOVEP. The immediate
// operand exists only for dynamic BTST, and the PC-relative ones only for BTST, since nothing can
// be written back there.
constexpr HandlerPattern rows[] = {
    // Dynamic: the bit number in Dx.
    row<BTST, false, DN>(6, 6, 4), row<BTST, false, AI>(8, 8, 8), row<BTST, false, PI>(8, 8, 8),
    row<BTST, false, PI7>(8, 8, 8), row<BTST, false, PD>(10, 10, 9), row<BTST, false, PD7>(10, 10, 9),
    row<BTST, false, DI>(12, 12, 9), row<BTST, false, IX>(14, 14, 11), row<BTST, false, AW>(12, 12, 8),
    row<BTST, false, AL>(16, 16, 8), row<BTST, false, PCDI>(12, 12, 9), row<BTST, false, PCIX>(14, 14, 11),
    row<BTST, false, IMM>(8, 8, 6),
    row<BCHG, false, DN>(8, 8, 4), row<BCHG, false, AI>(12, 12, 8), row<BCHG, false, PI>(12, 12, 8),
    row<BCHG, false, PI7>(12, 12, 8), row<BCHG, false, PD>(14, 14, 9), row<BCHG, false, PD7>(14, 14, 9),
    row<BCHG, false, DI>(16, 16, 9), row<BCHG, false, IX>(18, 18, 11), row<BCHG, false, AW>(16, 16, 8),
    row<BCHG, false, AL>(20, 20, 8),
    row<BCLR, false, DN>(10, 10, 4), row<BCLR, false, AI>(12, 14, 8), row<BCLR, false, PI>(12, 14, 8),
    row<BCLR, false, PI7>(12, 14, 8), row<BCLR, false, PD>(14, 16, 9), row<BCLR, false, PD7>(14, 16, 9),
    row<BCLR, false, DI>(16, 18, 9), row<BCLR, false, IX>(18, 20, 11), row<BCLR, false, AW>(16, 18, 8),
    row<BCLR, false, AL>(20, 22, 8),
    row<BSET, false, DN>(8, 8, 4), row<BSET, false, AI>(12, 12, 8), row<BSET, false, PI>(12, 12, 8),
    row<BSET, false, PI7>(12, 12, 8), row<BSET, false, PD>(14, 14, 9), row<BSET, false, PD7>(14, 14, 9),
    row<BSET, false, DI>(16, 16, 9), row<BSET, false, IX>(18, 18, 11), row<BSET, false, AW>(16, 16, 8),
    row<BSET, false, AL>(20, 20, 8),
    // Static: the bit number in the word after the opcode.
    row<BTST, true, DN>(10, 10, 4), row<BTST, true, AI>(12, 12, 8), row<BTST, true, PI>(12, 12, 8),
    row<BTST, true, PI7>(12, 12, 8), row<BTST, true, PD>(14, 14, 9), row<BTST, true, PD7>(14, 14, 9),
    row<BTST, true, DI>(16, 16, 9), row<BTST, true, IX>(18, 18, 11), row<BTST, true, AW>(16, 16, 8),
    row<BTST, true, AL>(20, 20, 8), row<BTST, true, PCDI>(16, 16, 9), row<BTST, true, PCIX>(18, 18, 11),
    row<BCHG, true, DN>(12, 12, 4), row<BCHG, true, AI>(16, 16, 8), row<BCHG, true, PI>(16, 16, 8),
    row<BCHG, true, PI7>(16, 16, 8), row<BCHG, true, PD>(18, 18, 9), row<BCHG, true, PD7>(18, 18, 9),
    row<BCHG, true, DI>(20, 20, 9), row<BCHG, true, IX>(22, 22, 11), row<BCHG, true, AW>(20, 20, 8),
    row<BCHG, true, AL>(24, 24, 8),
    row<BCLR, true, DN>(14, 14, 4), row<BCLR, true, AI>(16, 16, 8), row<BCLR, true, PI>(16, 16, 8),
    row<BCLR, true, PI7>(16, 16, 8), row<BCLR, true, PD>(18, 18, 9), row<BCLR, true, PD7>(18, 18, 9),
    row<BCLR, true, DI>(20, 20, 9), row<BCLR, true, IX>(22, 22, 11), row<BCLR, true, AW>(20, 20, 8),
    row<BCLR, true, AL>(24, 24, 8),
    row<BSET, true, DN>(12, 12, 4), row<BSET, true, AI>(16, 16, 8), row<BSET, true, PI>(16, 16, 8),
    row<BSET, true, PI7>(16, 16, 8), row<BSET, true, PD>(18, 18, 9), row<BSET, true, PD7>(18, 18, 9),
    row<BSET, true, DI>(20, 20, 9), row<BSET, true, IX>(22, 22, 11), row<BSET, true, AW>(20, 20, 8),
    row<BSET, true, AL>(24, 24, 8),
};
// 43 dynamic rows and 42 static ones make the 85: BTST has 13 and 12, each other operation 10 and
// 10.
static_assert(std::size(rows) == 61 + 24);

}  // namespace

const M68xRowList m68x_rows_bit = m68x_rows(rows);
