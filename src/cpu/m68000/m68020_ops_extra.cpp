// The 68020's extras outside the bit fields: CAS and CAS2 (the 68020
// alone), CALLM (a PC skip on the 020 models) and the coprocessor classes
// (a one-word no-op on the 68020, line F elsewhere).
//
// CAS and CAS2 read and write through two ordinary accesses: the core
// signals no locked bus cycle.
#include <cstdint>
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// ---- CAS and CAS2 ------------------------------------------------------------------

// The flags of CMP: d - c at the size.
template <int SZ> inline bool cmp_flags(uint32_t d, uint32_t c) {
  constexpr uint32_t m = size_mask<SZ>();
  d &= m, c &= m;
  const uint64_t r64 = uint64_t(d) - c;
  const uint32_t r = uint32_t(r64) & m;
  constexpr int top = SZ * 8 - 8;  // shift that brings the sign to bit 7
  S.flag_n = r >> top;
  S.flag_notz = r;
  S.flag_v = ((d ^ c) & (d ^ r)) >> top;
  S.flag_c = uint32_t((r64 >> (SZ * 8)) & 1) << 8;
  return r == 0;
}

template <int SZ, int EA> void op_cas() {
  if (!is_68020()) return refuse();
  const uint32_t e = m68x_fetch_ext();
  const uint32_t ea = ea_address<SZ, EA>(reg_y());
  const uint32_t d = read<SZ>(ea);
  const uint32_t dc = e & 7, du = (e >> 6) & 7;
  if (cmp_flags<SZ>(d, S.regs[dc])) {
    m68x_icount -= 3;
    write<SZ>(ea, S.regs[du]);
  } else {
    set_dreg<SZ>(dc, d);
  }
}

// A word loaded into Dc: sign-extended when the address register bit (15)
// of its extension word is set.
template <int SZ> inline void cas2_load(uint32_t e, uint32_t d) {
  if constexpr (SZ == 2) {
    if (e & 0x8000) S.regs[e & 7] = sext16(d);
    else set_dreg<2>(e & 7, d);
  } else {
    S.regs[e & 7] = d;
  }
}

template <int SZ> void op_cas2() {
  if (!is_68020()) return refuse();
  const uint32_t ee = m68x_fetch_ext32();
  const uint32_t e1 = ee >> 16, e2 = ee & 0xffff;
  const uint32_t a1 = S.regs[e1 >> 12], a2 = S.regs[e2 >> 12];
  const uint32_t d1 = read<SZ>(a1), d2 = read<SZ>(a2);
  if (cmp_flags<SZ>(d1, S.regs[e1 & 7]) && cmp_flags<SZ>(d2, S.regs[e2 & 7])) {
    m68x_icount -= 3;
    write<SZ>(a1, S.regs[(e1 >> 6) & 7]);
    write<SZ>(a2, S.regs[(e2 >> 6) & 7]);
    return;
  }
  cas2_load<SZ>(e1, d1);
  cas2_load<SZ>(e2, d2);
}

template <int SZ, int EA> constexpr HandlerPattern cas_row() {
  constexpr int extra = EA == PD || EA == PD7 || EA == DI ? 1 : EA == IX ? 3 : 0;
  constexpr uint32_t size_code = SZ == 1 ? 1 : SZ == 2 ? 2 : 3;
  return m68x_row(op_cas<SZ, EA>, 0xffc0 | ea_field_mask(EA), 0x0800 | size_code << 9 | 0x00c0 | ea_field(EA), 0, 0,
                  uint8_t(16 + extra));
}

// ---- CALLM ------------------------------------------------------------------------------

// The argument-count word and the mode's words are stepped over; the
// indexed forms decode the word after the opcode as their index word.
template <int EA> void op_callm() {
  if (!is_020_class()) return refuse();
  if constexpr (EA == IX) {
    calc_indexed_ea(S.regs[8 + reg_y()]);
    S.pc += 2;
  } else if constexpr (EA == PCIX) {
    calc_indexed_ea(S.pc);
    S.pc += 2;
  } else {
    S.pc += EA == AI ? 2 : EA == AL ? 6 : 4;
  }
}

// ---- coprocessor classes ---------------------------------------------------------------

// The 68020: nothing (its extension words run next as opcodes). The others:
// line F, stacking the opcode's own address.
void op_cpu_coproc() {
  if (is_68020()) return;
  S.pc -= 2;
  m68x_raise_exception(11, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE);
}

constexpr HandlerPattern extra_rows[] = {
    cas_row<1, AI>(), cas_row<1, PI>(), cas_row<1, PI7>(), cas_row<1, PD>(), cas_row<1, PD7>(),
    cas_row<1, DI>(), cas_row<1, IX>(), cas_row<1, AW>(),  cas_row<1, AL>(),
    cas_row<2, AI>(), cas_row<2, PI>(), cas_row<2, PD>(),  cas_row<2, DI>(), cas_row<2, IX>(),
    cas_row<2, AW>(), cas_row<2, AL>(),
    m68x_row(op_cas2<2>, 0xffff, 0x0cfc, 0, 0, 12),
    cas_row<4, AI>(), cas_row<4, PI>(), cas_row<4, PD>(),  cas_row<4, DI>(), cas_row<4, IX>(),
    cas_row<4, AW>(), cas_row<4, AL>(),
    m68x_row(op_cas2<4>, 0xffff, 0x0efc, 0, 0, 12),
    m68x_row(op_callm<AI>, 0xfff8, 0x06d0, 0, 0, 64),
    m68x_row(op_callm<DI>, 0xfff8, 0x06e8, 0, 0, 65),
    m68x_row(op_callm<IX>, 0xfff8, 0x06f0, 0, 0, 67),
    m68x_row(op_callm<AW>, 0xffff, 0x06f8, 0, 0, 64),
    m68x_row(op_callm<AL>, 0xffff, 0x06f9, 0, 0, 64),
    m68x_row(op_callm<PCDI>, 0xffff, 0x06fa, 0, 0, 65),
    m68x_row(op_callm<PCIX>, 0xffff, 0x06fb, 0, 0, 67),
    m68x_row(op_cpu_coproc, 0xf1c0, 0xf000, 0, 0, 4),  // cpGEN
    m68x_row(op_cpu_coproc, 0xf1c0, 0xf040, 0, 0, 4),  // cpScc
    m68x_row(op_cpu_coproc, 0xf1f8, 0xf048, 0, 0, 4),  // cpDBcc
    m68x_row(op_cpu_coproc, 0xf1f8, 0xf078, 0, 0, 4),  // cpTRAPcc
    m68x_row(op_cpu_coproc, 0xf180, 0xf080, 0, 0, 4),  // cpBcc
};
static_assert(std::size(extra_rows) == 37);

}  // namespace

const M68xRowList m68x_rows_extra = m68x_rows(extra_rows);
