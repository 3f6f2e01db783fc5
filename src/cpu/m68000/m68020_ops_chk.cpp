// Bounds: CHK.W on every model, CHK.L and CHK2/CMP2 on the 68020 alone.
//
// A trap is the CHK exception (vector 6) with the instruction's address in
// the frame, its cycles added to the row's. Every execution of a CHK.L
// writes a line to the log first, whatever the model.
#include <array>
#include <cstdint>
#include <utility>

#include "cpu/m68000/m68020_ops.h"
#include "cpuintrf.h"
#include "log.h"

using namespace m68x;

namespace {

inline void chk_trap(bool negative) {
  S.flag_n = negative ? 0x80 : 0;
  m68x_raise_exception(6, M68X_FRAME_ADDRESS, M68X_CHARGE_ADD);
}

// ---- CHK -----------------------------------------------------------------------------

// Dn (signed, of the size) against 0 and the bound; no flag is written
// unless it traps.
template <int SZ, int EA> void op_chk() {
  if constexpr (SZ == 4) {
    log_printf(EA == DN ? "%08x: Chk 32d\n" : "%08x: Chk 32\n", activecpu_get_reg(-2));
    if (!is_68020()) return refuse();
  }
  const int32_t bound = int32_t(sext<SZ>(read_ea<SZ, EA>(reg_y())));
  const int32_t v = int32_t(sext<SZ>(S.regs[reg_x()]));
  if (v < 0) return chk_trap(true);
  if (v > bound) return chk_trap(false);
}

constexpr int kChkForms[] = {DN, AI, PI, PD, DI, IX, AW, AL, PCDI, PCIX, IMM};

// Source cost over the register form: 68000/68010, then the 020 models.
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

template <int SZ, int EA> constexpr HandlerPattern chk_row() {
  constexpr bool lng = SZ == 4;
  return m68x_row(op_chk<SZ, EA>, 0xf1c0 | ea_field_mask(EA), (lng ? 0x4100u : 0x4180u) | ea_field(EA),
                  uint8_t(lng ? 0 : 10 + inc_000(EA)), uint8_t(lng ? 0 : 8 + inc_000(EA)),
                  uint8_t(8 + inc_020(EA, lng)));
}

// ---- CHK2 and CMP2 -------------------------------------------------------------------------

// Extension word: Rn in bits 15-12 (D0-D7, A0-A7), CHK2 with bit 11. The
// lower bound at the address, the upper after it. A data register's byte
// or word and its bounds compare signed; longs compare unsigned; an
// address register against byte or word bounds takes the bounds
// sign-extended to 32 bits and compares signed.
template <int SZ, int EA> void op_chk2_cmp2() {
  if (!is_68020()) return refuse();
  const uint32_t e = m68x_fetch_ext();
  const uint32_t rn = S.regs[e >> 12];
  const uint32_t ea = ea_address<SZ, EA>(reg_y());
  uint32_t lo, hi;
  if constexpr (is_pcrel(EA)) {
    lo = m68x_read_pcrel<SZ * 8>(ea);
    hi = m68x_read_pcrel<SZ * 8>(ea + SZ);
  } else {
    lo = read<SZ>(ea);
    hi = read<SZ>(ea + SZ);
  }
  bool below, above, eq_lo, eq_hi;
  if constexpr (SZ == 4) {
    below = rn < lo, eq_lo = rn == lo, above = rn > hi, eq_hi = rn == hi;
  } else {
    const int32_t r = int32_t((e & 0x8000) ? rn : sext<SZ>(rn));
    const int32_t l = int32_t(sext<SZ>(lo)), h = int32_t(sext<SZ>(hi));
    below = r < l, eq_lo = r == l, above = r > h, eq_hi = r == h;
  }
  bool c, z;
  if (below) c = true, z = eq_lo;
  else c = above, z = eq_hi;
  S.flag_c = c ? 0x100 : 0;
  S.flag_notz = z ? 0 : 1;
  if (c && (e & 0x800)) m68x_raise_exception(6, M68X_FRAME_ADDRESS, M68X_CHARGE_ADD);
}

constexpr int kChk2Forms[] = {AI, DI, IX, AW, AL, PCDI, PCIX};

template <int SZ, int EA> constexpr HandlerPattern chk2_row() {
  constexpr int extra = EA == DI || EA == PCDI || EA == PCIX ? 1 : EA == IX ? 3 : 0;
  constexpr uint32_t size_code = SZ == 1 ? 0 : SZ == 2 ? 1 : 2;
  return m68x_row(op_chk2_cmp2<SZ, EA>, 0xffc0 | ea_field_mask(EA), size_code << 9 | 0xc0 | ea_field(EA), 0, 0,
                  uint8_t(22 + extra));
}

template <size_t... I, size_t... J>
constexpr auto make_rows(std::index_sequence<I...>, std::index_sequence<J...>) {
  return std::array<HandlerPattern, 2 * sizeof...(I) + 3 * sizeof...(J)>{
      chk_row<2, kChkForms[I]>()...,  chk_row<4, kChkForms[I]>()...,  chk2_row<1, kChk2Forms[J]>()...,
      chk2_row<2, kChk2Forms[J]>()..., chk2_row<4, kChk2Forms[J]>()...};
}

constexpr auto chk_rows =
    make_rows(std::make_index_sequence<std::size(kChkForms)>{}, std::make_index_sequence<std::size(kChk2Forms)>{});
static_assert(chk_rows.size() == 43);

}  // namespace

const M68xRowList m68x_rows_chk = {chk_rows.data(), chk_rows.size()};
