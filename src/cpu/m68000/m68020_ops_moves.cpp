// MOVES on the 68010 and later: a privileged move between a register and
// memory. The function codes in SFC and DFC are not signalled: every access
// reaches the ordinary data space, as MOVE's do.
#include <cstdint>
#include <iterator>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

// Control word: register 15-12 (D0-D7, A0-A7), bit 11 register to memory.
// The (An)+ and -(An) update is made before the register is read or
// written.
template <int SZ, int EA> void op_moves() {
  if (!is_010_up()) return refuse();
  if (!supervisor_or_trap()) return;
  const uint32_t w = m68x_fetch_ext();
  const uint32_t ea = ea_address<SZ, EA>(reg_y());
  const uint32_t rn = w >> 12;
  if (w & 0x800) {
    write<SZ>(ea, S.regs[rn]);
    if (SZ == 4 && is_020_class()) m68x_icount -= 2;
    return;
  }
  const uint32_t v = read<SZ>(ea);
  if (rn >= 8 || SZ == 4) S.regs[rn] = sext<SZ>(v);
  else set_dreg<SZ>(rn, v);
  if (is_020_class()) m68x_icount -= 2;
}

template <int SZ, int EA> constexpr HandlerPattern row(uint8_t c010, uint8_t c020) {
  constexpr uint32_t size_code = SZ == 1 ? 0 : SZ == 2 ? 1 : 2;
  return m68x_row(op_moves<SZ, EA>, 0xffc0 | ea_field_mask(EA), 0x0e00 | size_code << 6 | ea_field(EA), 0, c010,
                  c020);
}

constexpr HandlerPattern moves_rows[] = {
    row<1, AI>(18, 9),  row<1, PI>(18, 9),  row<1, PI7>(18, 9), row<1, PD>(20, 10), row<1, PD7>(20, 10),
    row<1, DI>(26, 10), row<1, IX>(30, 12), row<1, AW>(26, 9),  row<1, AL>(30, 9),
    row<2, AI>(18, 9),  row<2, PI>(18, 9),  row<2, PD>(20, 10), row<2, DI>(26, 10), row<2, IX>(30, 12),
    row<2, AW>(26, 9),  row<2, AL>(30, 9),
    row<4, AI>(22, 9),  row<4, PI>(22, 9),  row<4, PD>(28, 10), row<4, DI>(32, 10), row<4, IX>(36, 12),
    row<4, AW>(32, 9),  row<4, AL>(36, 9),
};
static_assert(std::size(moves_rows) == 23);

}  // namespace

const M68xRowList m68x_rows_moves = m68x_rows(moves_rows);
