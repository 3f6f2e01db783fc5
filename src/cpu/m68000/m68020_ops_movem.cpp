// MOVEM and MOVEP on every model.
//
// MOVEM charges n << exponent on top of the table's base cycles, n being
// the registers moved (the word exponent 2 everywhere; the long exponent 3
// on the 68000 and 68010, 2 on the 020 models). No flag changes.
#include <bit>
#include <cstdint>
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

template <int SZ> inline void charge_registers(uint32_t mask) {
  m68x_icount -= std::popcount(mask) << (SZ == 2 ? S.movem_w_shift : S.movem_l_shift);
}

// Registers to memory: D0 lowest, A7 highest in memory. The predecrement
// form walks its reversed mask downwards and sets An last, so An in the
// list is written with its value from before the instruction.
template <int SZ, int EA> void op_movem_to_mem() {
  const uint32_t mask = m68x_fetch_ext();
  if constexpr (EA == PD) {
    uint32_t a = S.regs[8 + reg_y()];
    for (int i = 0; i < 16; ++i)
      if (mask & (1u << i)) {
        a -= SZ;
        write<SZ>(a, S.regs[15 - i]);
      }
    S.regs[8 + reg_y()] = a;
  } else {
    uint32_t a = EA == AI ? S.regs[8 + reg_y()] : ea_address<SZ, EA>(reg_y());
    for (int i = 0; i < 16; ++i)
      if (mask & (1u << i)) {
        write<SZ>(a, S.regs[i]);
        a += SZ;
      }
  }
  charge_registers<SZ>(mask);
}

// Memory to registers: words sign-extended into data registers too; the
// (An)+ end address replaces whatever the list loaded into An.
template <int SZ, int EA> void op_movem_to_reg() {
  const uint32_t mask = m68x_fetch_ext();
  uint32_t a = EA == AI || EA == PI ? S.regs[8 + reg_y()] : ea_address<SZ, EA>(reg_y());
  for (int i = 0; i < 16; ++i)
    if (mask & (1u << i)) {
      uint32_t v;
      if constexpr (is_pcrel(EA)) v = m68x_read_pcrel<SZ * 8>(a);
      else v = read<SZ>(a);
      S.regs[i] = sext<SZ>(v);
      a += SZ;
    }
  if constexpr (EA == PI) S.regs[8 + reg_y()] = a;
  charge_registers<SZ>(mask);
}

// MOVEP: every second byte from Ay + d16, most significant first.
template <int SZ> void op_movep_to_reg() {
  const uint32_t ea = S.regs[8 + reg_y()] + sext16(m68x_fetch_ext());
  uint32_t v = 0;
  for (int i = 0; i < SZ; ++i) v = v << 8 | read<1>(ea + 2 * uint32_t(i));
  set_dreg<SZ>(reg_x(), v);
}
template <int SZ> void op_movep_to_mem() {
  const uint32_t ea = S.regs[8 + reg_y()] + sext16(m68x_fetch_ext());
  const uint32_t v = S.regs[reg_x()];
  for (int i = 0; i < SZ; ++i) write<1>(ea + 2 * uint32_t(i), v >> (8 * (SZ - 1 - i)));
}

template <int SZ, int EA> constexpr HandlerPattern to_mem(uint8_t c0, uint8_t c1, uint8_t c2) {
  return m68x_row(op_movem_to_mem<SZ, EA>, 0xffc0 | ea_field_mask(EA), (SZ == 4 ? 0x48c0u : 0x4880u) | ea_field(EA),
                  c0, c1, c2);
}
template <int SZ, int EA> constexpr HandlerPattern to_reg(uint8_t c0, uint8_t c1, uint8_t c2) {
  return m68x_row(op_movem_to_reg<SZ, EA>, 0xffc0 | ea_field_mask(EA), (SZ == 4 ? 0x4cc0u : 0x4c80u) | ea_field(EA),
                  c0, c1, c2);
}

constexpr HandlerPattern movem_rows[] = {
    to_mem<2, PD>(8, 8, 4),    to_mem<2, AI>(12, 12, 8),  to_mem<2, DI>(16, 16, 9),
    to_mem<2, IX>(18, 18, 11), to_mem<2, AW>(16, 16, 8),  to_mem<2, AL>(20, 20, 8),
    to_mem<4, PD>(8, 8, 4),    to_mem<4, AI>(16, 16, 8),  to_mem<4, DI>(20, 20, 9),
    to_mem<4, IX>(22, 22, 11), to_mem<4, AW>(20, 20, 8),  to_mem<4, AL>(24, 24, 8),
    to_reg<2, PI>(12, 12, 8),  to_reg<2, AI>(16, 16, 12), to_reg<2, DI>(20, 20, 13),
    to_reg<2, IX>(22, 22, 15), to_reg<2, AW>(20, 20, 12), to_reg<2, AL>(24, 24, 12),
    to_reg<2, PCDI>(16, 16, 9), to_reg<2, PCIX>(18, 18, 11),
    to_reg<4, PI>(12, 12, 8),  to_reg<4, AI>(20, 20, 12), to_reg<4, DI>(24, 24, 13),
    to_reg<4, IX>(26, 26, 15), to_reg<4, AW>(24, 24, 12), to_reg<4, AL>(28, 28, 12),
    to_reg<4, PCDI>(20, 20, 9), to_reg<4, PCIX>(22, 22, 11),
    m68x_row(op_movep_to_reg<2>, 0xf1f8, 0x0108, 16, 16, 12),
    m68x_row(op_movep_to_reg<4>, 0xf1f8, 0x0148, 24, 24, 18),
    m68x_row(op_movep_to_mem<2>, 0xf1f8, 0x0188, 16, 16, 11),
    m68x_row(op_movep_to_mem<4>, 0xf1f8, 0x01c8, 24, 24, 17),
};
static_assert(std::size(movem_rows) == 32);

}  // namespace

const M68xRowList m68x_rows_movem = m68x_rows(movem_rows);
