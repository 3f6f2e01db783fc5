// System control: MOVE from SR and CCR, MOVE to SR and the memory forms of
// MOVE to CCR that the data-movement family leaves, MOVE USP and MOVEC.
//
// Privileged forms test S before any extension word, so a privilege
// violation stacks the address past the opcode word. MOVE to SR switches
// A7 between the stacks and then takes a pending interrupt that the new
// mask lets through.
#include <cstdint>
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// ---- SR and CCR --------------------------------------------------------------------

// A word into the low word of Dn, or to memory without reading it first.
template <int EA> inline void write_word_ea(uint32_t v) {
  if constexpr (EA == DN) set_dreg<2>(reg_y(), v);
  else write<2>(ea_address<2, EA>(reg_y()), v);
}

// MOVE SR,<ea>: every mode on the 68000, supervisor only on the others.
template <int EA> void op_move_from_sr() {
  if (is_010_up() && !supervisor_or_trap()) return;
  write_word_ea<EA>(m68x_get_sr());
}
// MOVE CCR,<ea>: the 68010 and later, unprivileged.
template <int EA> void op_move_from_ccr() {
  if (!is_010_up()) return refuse();
  write_word_ea<EA>(m68x_get_sr() & 0x1f);
}
// MOVE <ea>,CCR: bits 0-4 of the word.
template <int EA> void op_move_to_ccr() { m68x_set_ccr(read_ea<2, EA>(reg_y())); }
// MOVE <ea>,SR: supervisor only; (An)+ steps before A7 is saved.
template <int EA> void op_move_to_sr() {
  if (!supervisor_or_trap()) return;
  m68x_set_sr(read_ea<2, EA>(reg_y()));
  take_pending_interrupt();
}

// Word-operand address time: 68000/68010, then the 020 models.
constexpr int t_000(int ea) {
  switch (ea) {
    case DN: return 0;
    case AI: case PI: case IMM: return 4;
    case PD: return 6;
    case DI: case AW: case PCDI: return 8;
    case IX: case PCIX: return 10;
    default: return 12;  // AL
  }
}
constexpr int u_020(int ea) {
  switch (ea) {
    case DN: return 0;
    case AI: case PI: case AW: case AL: return 4;
    case PD: case DI: case PCDI: return 5;
    case IX: case PCIX: return 7;
    default: return 2;  // IMM
  }
}
constexpr uint32_t fmask(int ea) { return 0xffc0 | ea_field_mask(ea); }

template <int EA> constexpr HandlerPattern from_sr_row() {
  if constexpr (EA == DN) return m68x_row(op_move_from_sr<DN>, 0xfff8, 0x40c0, 6, 4, 8);
  else return m68x_row(op_move_from_sr<EA>, fmask(EA), 0x40c0 | ea_field(EA), uint8_t(8 + t_000(EA)),
                       uint8_t(8 + t_000(EA)), uint8_t(8 + u_020(EA)));
}
template <int EA> constexpr HandlerPattern from_ccr_row() {
  if constexpr (EA == DN) return m68x_row(op_move_from_ccr<DN>, 0xfff8, 0x42c0, 0, 4, 4);
  else return m68x_row(op_move_from_ccr<EA>, fmask(EA), 0x42c0 | ea_field(EA), 0, uint8_t(8 + t_000(EA)),
                       uint8_t(4 + u_020(EA)));
}
template <int EA> constexpr HandlerPattern to_ccr_row() {
  return m68x_row(op_move_to_ccr<EA>, fmask(EA), 0x44c0 | ea_field(EA), uint8_t(12 + t_000(EA)),
                  uint8_t(12 + t_000(EA)), uint8_t(4 + u_020(EA)));
}
template <int EA> constexpr HandlerPattern to_sr_row() {
  return m68x_row(op_move_to_sr<EA>, fmask(EA), 0x46c0 | ea_field(EA), uint8_t(12 + t_000(EA)),
                  uint8_t(12 + t_000(EA)), uint8_t(8 + u_020(EA)));
}

// ---- MOVE USP and MOVEC ----------------------------------------------------------------

void op_move_to_usp() {
  if (!supervisor_or_trap()) return;
  S.sp_slots[0] = S.regs[8 + reg_y()];
}
void op_move_from_usp() {
  if (!supervisor_or_trap()) return;
  S.regs[8 + reg_y()] = S.sp_slots[0];
}

// The model test first, then the privilege test, both before the extension
// word; a code the model lacks after it.
void op_movec_to_reg() {
  if (!is_010_up()) return refuse();
  if (!supervisor_or_trap()) return;
  const uint32_t e = m68x_fetch_ext();
  uint32_t& rn = S.regs[e >> 12];
  const bool m = S.flag_m != 0;
  switch (e & 0xfff) {
    case 0x000: rn = S.sfc; return;
    case 0x001: rn = S.dfc; return;
    case 0x002: if (is_68020()) rn = S.cacr; return;  // without a CACR: Rn kept, nothing raised
    case 0x800: rn = S.sp_slots[0]; return;
    case 0x801: rn = S.vbr; return;
    case 0x802: if (!is_68020()) break; rn = S.caar; return;
    case 0x803: if (!is_68020()) break; rn = m ? S.regs[15] : S.sp_slots[6]; return;
    case 0x804: if (!is_68020()) break; rn = m ? S.sp_slots[4] : S.regs[15]; return;
    default: break;
  }
  m68x_raise_exception(4, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE);
}
void op_movec_from_reg() {
  if (!is_010_up()) return refuse();
  if (!supervisor_or_trap()) return;
  const uint32_t e = m68x_fetch_ext();
  const uint32_t rn = S.regs[e >> 12];
  const bool m = S.flag_m != 0;
  switch (e & 0xfff) {
    case 0x000: S.sfc = rn & 7; return;
    case 0x001: S.dfc = rn & 7; return;
    case 0x002: if (!is_68020()) break; S.cacr = rn; return;
    case 0x800: S.sp_slots[0] = rn; return;
    case 0x801: S.vbr = rn; return;
    case 0x802: if (!is_68020()) break; S.caar = rn; return;
    case 0x803: if (!is_68020()) break; (m ? S.regs[15] : S.sp_slots[6]) = rn; return;
    case 0x804: if (!is_68020()) break; (m ? S.sp_slots[4] : S.regs[15]) = rn; return;
    default: break;
  }
  m68x_raise_exception(4, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE);
}

constexpr HandlerPattern sys_rows[] = {
    from_sr_row<DN>(), from_sr_row<AI>(), from_sr_row<PI>(), from_sr_row<PD>(),
    from_sr_row<DI>(), from_sr_row<IX>(), from_sr_row<AW>(), from_sr_row<AL>(),
    from_ccr_row<DN>(), from_ccr_row<AI>(), from_ccr_row<PI>(), from_ccr_row<PD>(),
    from_ccr_row<DI>(), from_ccr_row<IX>(), from_ccr_row<AW>(), from_ccr_row<AL>(),
    to_ccr_row<DI>(), to_ccr_row<IX>(), to_ccr_row<AW>(), to_ccr_row<AL>(),
    to_ccr_row<PCDI>(), to_ccr_row<PCIX>(), to_ccr_row<IMM>(),
    to_sr_row<DN>(), to_sr_row<AI>(), to_sr_row<PI>(), to_sr_row<PD>(),
    to_sr_row<DI>(), to_sr_row<IX>(), to_sr_row<AW>(), to_sr_row<AL>(),
    to_sr_row<PCDI>(), to_sr_row<PCIX>(), to_sr_row<IMM>(),
    m68x_row(op_move_to_usp, 0xfff8, 0x4e60, 4, 6, 2),
    m68x_row(op_move_from_usp, 0xfff8, 0x4e68, 4, 6, 2),
    m68x_row(op_movec_to_reg, 0xffff, 0x4e7a, 0, 12, 6),
    m68x_row(op_movec_from_reg, 0xffff, 0x4e7b, 0, 10, 12),
};
static_assert(std::size(sys_rows) == 38);

}  // namespace

const M68xRowList m68x_rows_sys = m68x_rows(sys_rows);
