// Multiply and divide: MULU.W/MULS.W and DIVU.W/DIVS.W on every model, and
// the long forms MULU.L/MULS.L and DIVU.L/DIVS.L on the 68020 alone.
//
// Every handler is one template per operation and source form; its row and
// base cycles come from the same form. The cycles never depend on the
// operands. A zero divisor adds the exception cycles of vector 5 to the
// row's base cycles.
#include <array>
#include <cstdint>
#include <utility>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// The source forms of the family, in table order.
constexpr int kForms[] = {DN, AI, PI, PD, DI, IX, AW, AL, PCDI, PCIX, IMM};
constexpr size_t kFormCount = std::size(kForms);

// Addressing-mode cost over the Dn form: 68000/68010, then the 020 models
// (word operations, long operations).
constexpr int inc_000(int ea) {
  switch (ea) {
    case DN: return 0;
    case AI: case PI: case IMM: return 4;
    case PD: return 6;
    case DI: case AW: case PCDI: return 8;
    case IX: case PCIX: return 10;
    default: return 12;  // AL
  }
}
constexpr int inc_020(int ea, bool lng) {
  switch (ea) {
    case DN: return 0;
    case AI: case PI: case AW: case AL: return 4;
    case PD: case DI: case PCDI: return 5;
    case IX: case PCIX: return 7;
    default: return lng ? 4 : 2;  // IMM
  }
}

// ---- word forms ----------------------------------------------------------------

template <int EA> void op_mulu_w() {
  const uint32_t s = read_ea<2, EA>(reg_y());
  const uint32_t p = s * (S.regs[reg_x()] & 0xffff);
  S.regs[reg_x()] = p;
  set_logic<4>(p);
}
template <int EA> void op_muls_w() {
  const uint32_t s = sext16(read_ea<2, EA>(reg_y()));
  const uint32_t p = uint32_t(int32_t(s) * int32_t(sext16(S.regs[reg_x()])));
  S.regs[reg_x()] = p;
  set_logic<4>(p);
}

// A zero divisor clears C (the division always does) and keeps the rest.
inline void zero_divide() {
  S.flag_c = 0;
  m68x_raise_exception(5, M68X_FRAME_ADDRESS, M68X_CHARGE_ADD);
}
// An overflow sets V and keeps N, Z, C and the registers.
inline void div_overflow() { S.flag_v = 0x80; }

template <int EA> void op_divu_w() {
  const uint32_t div = read_ea<2, EA>(reg_y());
  if (div == 0) return zero_divide();
  const uint32_t dn = S.regs[reg_x()];
  const uint32_t q = dn / div, r = dn % div;
  if (q > 0xffff) return div_overflow();
  S.regs[reg_x()] = r << 16 | q;
  set_logic<2>(q);
}
// A quotient outside -32768..32767 overflows, 0x80000000 / -1 included
// (its true quotient 2^31 does not fit either). The division is done in 64
// bits, so no operand pair can trap on the host.
template <int EA> void op_divs_w() {
  const int64_t div = int16_t(uint16_t(read_ea<2, EA>(reg_y())));
  if (div == 0) return zero_divide();
  const int64_t dn = int32_t(S.regs[reg_x()]);
  const int64_t q = dn / div, r = dn % div;
  if (q < -32768 || q > 32767) return div_overflow();
  S.regs[reg_x()] = (uint32_t(r) & 0xffff) << 16 | (uint32_t(q) & 0xffff);
  set_logic<2>(uint32_t(q));
}

// ---- long forms (the 68020 alone) --------------------------------------------------

// MULU.L/MULS.L: extension word (Dl 14-12, signed 11, 64-bit 10, Dh 2-0),
// then the source.
template <int EA> void op_mull() {
  if (!is_68020()) return refuse();
  const uint32_t e = m68x_fetch_ext();
  const uint32_t s = read_ea<4, EA>(reg_y());
  const uint32_t dl = (e >> 12) & 7, dh = e & 7;
  const uint32_t d = S.regs[dl];
  uint64_t p;
  if (e & 0x800) p = uint64_t(int64_t(int32_t(s)) * int64_t(int32_t(d)));
  else p = uint64_t(s) * d;
  const uint32_t hi = uint32_t(p >> 32), lo = uint32_t(p);
  S.flag_c = 0;
  if (e & 0x400) {
    S.regs[dh] = hi;
    S.regs[dl] = lo;
    S.flag_n = hi >> 24;
    S.flag_notz = hi | lo;
    S.flag_v = 0;
    return;
  }
  S.regs[dl] = lo;
  S.flag_n = lo >> 24;
  S.flag_notz = lo;
  const bool fits = (e & 0x800) ? hi == uint32_t(int32_t(lo) >> 31) : hi == 0;
  S.flag_v = fits ? 0 : 0x80;
}

// DIVU.L/DIVS.L: extension word (Dq 14-12, signed 11, 64-bit dividend
// Dr:Dq 10, Dr 2-0), then the divisor. The remainder is written before the
// quotient, so Dr = Dq ends with the quotient.
template <int EA> void op_divl() {
  if (!is_68020()) return refuse();
  const uint32_t e = m68x_fetch_ext();
  uint32_t d = read_ea<4, EA>(reg_y());
  if (d == 0) return zero_divide();
  const uint32_t dq = (e >> 12) & 7, dr = e & 7;
  const bool is_signed = (e & 0x800) != 0;
  uint32_t q, r;
  if (!(e & 0x400)) {
    const uint32_t n = S.regs[dq];
    if (!is_signed) {
      q = n / d;
      r = n % d;
    } else {
      // 0x80000000 / -1 overflows: its quotient 2^31 does not fit.
      if (n == 0x80000000u && d == 0xffffffffu) return div_overflow();
      const int64_t sn = int32_t(n), sd = int32_t(d);
      q = uint32_t(sn / sd);
      r = uint32_t(sn % sd);
    }
  } else {
    uint32_t h = S.regs[dr], l = S.regs[dq];
    bool neg_n = false, neg_d = false;
    if (is_signed) {
      if (h == 0 && l == 0x80000000u && d == 0xffffffffu) {
        q = 0x80000000u;  // -2^31, exact
        r = 0;
        goto store;
      }
      if (h & 0x80000000u) {
        neg_n = true;
        h = l ? ~h : 0u - h;
        l = 0u - l;
      }
      if (d & 0x80000000u) {
        neg_d = true;
        d = 0u - d;
      }
    }
    if (h >= d) return div_overflow();
    {
      // h < d, so the quotient fits in 32 bits.
      const uint64_t n = uint64_t(h) << 32 | l;
      q = uint32_t(n / d);
      r = uint32_t(n % d);
    }
    if (is_signed) {
      if (q & 0x80000000u) return div_overflow();
      if (neg_n) q = 0u - q, r = 0u - r;
      if (neg_d) q = 0u - q;
    }
  }
store:
  S.regs[dr] = r;
  S.regs[dq] = q;
  set_logic<4>(q);
}

// ---- rows ------------------------------------------------------------------------------

enum Op { MULU_W, MULS_W, DIVU_W, DIVS_W, MULL, DIVL };

template <int OP, int EA> constexpr M68xHandler handler_of() {
  if constexpr (OP == MULU_W) return op_mulu_w<EA>;
  else if constexpr (OP == MULS_W) return op_muls_w<EA>;
  else if constexpr (OP == DIVU_W) return op_divu_w<EA>;
  else if constexpr (OP == DIVS_W) return op_divs_w<EA>;
  else if constexpr (OP == MULL) return op_mull<EA>;
  else return op_divl<EA>;
}

template <int OP, int EA> constexpr HandlerPattern row() {
  constexpr bool lng = OP == MULL || OP == DIVL;
  constexpr uint32_t mask = (lng ? 0xffc0u : 0xf1c0u) | ea_field_mask(EA);
  constexpr uint32_t op = OP == MULU_W ? 0xc0c0 : OP == MULS_W ? 0xc1c0 : OP == DIVU_W ? 0x80c0
                          : OP == DIVS_W ? 0x81c0 : OP == MULL ? 0x4c00 : 0x4c40;
  // Dn form: 68000, 68010, 020 models.
  constexpr int base[6][3] = {{54, 30, 27}, {54, 32, 27}, {140, 108, 44}, {158, 122, 56}, {0, 0, 43}, {0, 0, 84}};
  const int i000 = lng ? 0 : inc_000(EA);
  return m68x_row(handler_of<OP, EA>(), mask, op | ea_field(EA), uint8_t(base[OP][0] + i000),
                  uint8_t(base[OP][1] + i000), uint8_t(base[OP][2] + inc_020(EA, lng)));
}

template <int OP, size_t... I> constexpr std::array<HandlerPattern, kFormCount> rows_of(std::index_sequence<I...>) {
  return {row<OP, kForms[I]>()...};
}
constexpr auto kIdx = std::make_index_sequence<kFormCount>{};

template <size_t... N> constexpr auto join(const std::array<HandlerPattern, N>&... parts) {
  std::array<HandlerPattern, (N + ...)> out{};
  size_t k = 0;
  ((void)[&] { for (const HandlerPattern& p : parts) out[k++] = p; }(), ...);
  return out;
}

constexpr auto muldiv_rows = join(rows_of<MULU_W>(kIdx), rows_of<MULS_W>(kIdx), rows_of<MULL>(kIdx),
                                  rows_of<DIVU_W>(kIdx), rows_of<DIVS_W>(kIdx), rows_of<DIVL>(kIdx));
static_assert(muldiv_rows.size() == 66);

}  // namespace

const M68xRowList m68x_rows_muldiv = {muldiv_rows.data(), muldiv_rows.size()};
