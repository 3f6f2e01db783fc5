// The handlers that turn whole opcode ranges into exceptions: ILLEGAL (and
// every word that no row covers), line A and line F.
#include "cpu/m68000/m68020_ops.h"

using m68x::S;

void m68x_op_illegal() { m68x_raise_exception(4, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE); }

namespace {

// Line A and line F stack the address of their own opcode word, so that a
// routine returning to it runs the same opcode again.
void m68x_op_line_a() {
  S.pc -= 2;
  m68x_raise_exception(10, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE);
}
void m68x_op_line_f() {
  S.pc -= 2;
  m68x_raise_exception(11, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE);
}

constexpr HandlerPattern rows[] = {
    m68x_row(m68x_op_line_a, 0xf000, 0xa000, 4, 4, 4),
    m68x_row(m68x_op_line_f, 0xf000, 0xf000, 4, 4, 4),
    m68x_row(m68x_op_illegal, 0xffff, 0x4afc, 4, 4, 4),
};

}  // namespace

const M68xRowList m68x_rows_exceptions = m68x_rows(rows);
