// Data movement: MOVE and MOVEA in every size and pair of operand forms,
// MOVE to CCR from the register forms, MOVEQ, EXG, EXT and EXTB.
//
// A MOVE handler is one template per size, source form and destination
// form; its rows and their base cycles are generated from the same forms,
// so every row costs 4 + S + D on the 68000 and 68010 (a long -(An)
// destination 10 on the 68010) and S + D on the 020 models.
#include <array>
#include <utility>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// ---- MOVE and MOVEA ------------------------------------------------------------

constexpr bool move_src_ok(int sz, int src) {
  if (sz == 1) return src != AN;
  return src != PI7 && src != PD7;
}
constexpr bool move_dst_ok(int sz, int dst) {
  if (dst == AN) return sz != 1;  // MOVEA
  if (dst == PCDI || dst == PCIX || dst == IMM) return false;
  if (sz == 1) return true;
  return dst != PI7 && dst != PD7;
}
constexpr bool move_ok(int sz, int src, int dst) { return move_src_ok(sz, src) && move_dst_ok(sz, dst); }

template <int SZ, int SRC, int DST> void op_move() {
  if constexpr (move_ok(SZ, SRC, DST)) {
    const uint32_t v = read_ea<SZ, SRC>(reg_y());
    if constexpr (DST == AN) {
      S.regs[8 + reg_x()] = sext<SZ>(v);  // MOVEA: no flag changes
      return;
    } else if constexpr (DST == DN) {
      set_dreg<SZ>(reg_x(), v);
    } else {
      write<SZ>(ea_address<SZ, DST>(reg_x()), v);
    }
    set_logic<SZ>(v);
  }
}

// Source and destination costs (68000/68010 byte-word, long; 020 models).
constexpr int src_cost_000(int ea, bool lng) {
  switch (ea) {
    case DN: case AN: return 0;
    case AI: case PI: case PI7: case IMM: return lng ? 8 : 4;
    case PD: case PD7: return lng ? 10 : 6;
    case DI: case AW: case PCDI: return lng ? 12 : 8;
    case IX: case PCIX: return lng ? 14 : 10;
    default: return lng ? 16 : 12;  // AL
  }
}
constexpr int dst_cost_000(int ea, bool lng, bool m68010) {
  switch (ea) {
    case DN: case AN: return 0;
    case AI: case PI: case PI7: return lng ? 8 : 4;
    case PD: case PD7: return lng ? (m68010 ? 10 : 8) : 4;
    case DI: case AW: return lng ? 12 : 8;
    case IX: return lng ? 14 : 10;
    default: return lng ? 16 : 12;  // AL
  }
}
constexpr int src_cost_020(int ea, bool lng) {
  switch (ea) {
    case DN: case AN: return 2;
    case AI: case PI: case PI7: case AW: case AL: return 6;
    case PD: case PD7: case DI: case PCDI: return 7;
    case IX: case PCIX: return 9;
    default: return lng ? 6 : 4;  // IMM
  }
}
constexpr int dst_cost_020(int ea) {
  switch (ea) {
    case DN: case AN: return 0;
    case AI: case PI: case PI7: case AW: return 2;
    case PD: case PD7: case DI: return 3;
    case IX: return 5;
    default: return 4;  // AL
  }
}

constexpr uint32_t move_size_code(int sz) { return sz == 1 ? 1 : sz == 2 ? 3 : 2; }

template <int SZ, int SRC, int DST> constexpr HandlerPattern move_row() {
  if constexpr (move_ok(SZ, SRC, DST)) {
    const bool lng = SZ == 4;
    return m68x_row(op_move<SZ, SRC, DST>, 0xf000 | ea_field_mask(SRC) | ea_dest_field_mask(DST),
                    move_size_code(SZ) << 12 | ea_dest_field(DST) | ea_field(SRC),
                    uint8_t(4 + src_cost_000(SRC, lng) + dst_cost_000(DST, lng, false)),
                    uint8_t(4 + src_cost_000(SRC, lng) + dst_cost_000(DST, lng, true)),
                    uint8_t(src_cost_020(SRC, lng) + dst_cost_020(DST)));
  } else {
    return HandlerPattern{};
  }
}

template <int SZ> constexpr size_t move_count() {
  size_t n = 0;
  for (int s = 0; s < EA_FORMS; ++s)
    for (int d = 0; d < EA_FORMS; ++d) n += move_ok(SZ, s, d);
  return n;
}

template <int SZ, size_t... I> constexpr auto make_move_rows(std::index_sequence<I...>) {
  std::array<HandlerPattern, move_count<SZ>()> out{};
  size_t n = 0;
  ((move_ok(SZ, int(I / EA_FORMS), int(I % EA_FORMS)) ? void(out[n++] = move_row<SZ, int(I / EA_FORMS), int(I % EA_FORMS)>())
                                                       : void()),
   ...);
  return out;
}

constexpr auto kIdx = std::make_index_sequence<EA_FORMS * EA_FORMS>{};
constexpr auto move_b_rows = make_move_rows<1>(kIdx);
constexpr auto move_w_rows = make_move_rows<2>(kIdx);
constexpr auto move_l_rows = make_move_rows<4>(kIdx);

// ---- the register forms -----------------------------------------------------------

// MOVE to CCR: the whole Dn, or a word from memory; bits 5-15 ignored.
template <int EA> void op_move_ccr() { m68x_set_ccr(read_ea<2, EA>(reg_y())); }

void op_moveq() {
  const uint32_t v = sext8(S.ir);
  S.regs[reg_x()] = v;
  set_logic<4>(v);
}
void op_exg_dd() { std::swap(S.regs[reg_x()], S.regs[reg_y()]); }
void op_exg_aa() { std::swap(S.regs[8 + reg_x()], S.regs[8 + reg_y()]); }
void op_exg_da() { std::swap(S.regs[reg_x()], S.regs[8 + reg_y()]); }
void op_ext_w() {
  const uint32_t v = sext8(S.regs[reg_y()]) & 0xffff;
  set_dreg<2>(reg_y(), v);
  set_logic<2>(v);
}
void op_ext_l() {
  const uint32_t v = sext16(S.regs[reg_y()]);
  S.regs[reg_y()] = v;
  set_logic<4>(v);
}
// EXTB.L: the 68020 alone; the others take the illegal-instruction exception.
void op_extb_l() {
  if (!is_68020()) return refuse();
  const uint32_t v = sext8(S.regs[reg_y()]);
  S.regs[reg_y()] = v;
  set_logic<4>(v);
}

constexpr HandlerPattern other_rows[] = {
    m68x_row(op_move_ccr<DN>, 0xfff8, 0x44c0, 12, 12, 4),
    m68x_row(op_move_ccr<AI>, 0xfff8, 0x44d0, 16, 16, 8),
    m68x_row(op_move_ccr<PI>, 0xfff8, 0x44d8, 16, 16, 8),
    m68x_row(op_move_ccr<PD>, 0xfff8, 0x44e0, 18, 18, 9),
    m68x_row(op_moveq, 0xf100, 0x7000, 4, 4, 2),
    m68x_row(op_exg_dd, 0xf1f8, 0xc140, 6, 6, 2),
    m68x_row(op_exg_aa, 0xf1f8, 0xc148, 6, 6, 2),
    m68x_row(op_exg_da, 0xf1f8, 0xc188, 6, 6, 2),
    m68x_row(op_ext_w, 0xfff8, 0x4880, 4, 4, 4),
    m68x_row(op_ext_l, 0xfff8, 0x48c0, 4, 4, 4),
    m68x_row(op_extb_l, 0xfff8, 0x49c0, 0, 0, 4),
};

static_assert(move_b_rows.size() == 130 && move_w_rows.size() == 108 && move_l_rows.size() == 108);

}  // namespace

const M68xRowList m68x_rows_move_b = {move_b_rows.data(), move_b_rows.size()};
const M68xRowList m68x_rows_move_w = {move_w_rows.data(), move_w_rows.size()};
const M68xRowList m68x_rows_move_l = {move_l_rows.data(), move_l_rows.size()};
const M68xRowList m68x_rows_move_other = m68x_rows(other_rows);
