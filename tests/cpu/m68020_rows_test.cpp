// A walk over the rows of the data-movement, control, arithmetic, compare,
// logic and bit families: one opcode of each row runs on each model with
// registers that raise no exception, and costs the row's cycles for the
// model (or the illegal-instruction exception where the model lacks the
// form).
#include <gtest/gtest.h>

#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

const M68xRowList* const kFamilies[] = {
    &m68x_rows_move_b,   &m68x_rows_move_w,   &m68x_rows_move_l,   &m68x_rows_move_other, &m68x_rows_control,
    &m68x_rows_add,      &m68x_rows_sub,      &m68x_rows_cmp,      &m68x_rows_logic[0],   &m68x_rows_logic[1],
    &m68x_rows_logic[2], &m68x_rows_logic[3], &m68x_rows_logic[4], &m68x_rows_logic[5],   &m68x_rows_logic[6],
    &m68x_rows_logic[7], &m68x_rows_logic[8], &m68x_rows_logic[9], &m68x_rows_bit,
};

// The 020-class forms that the 68EC020 refuses although its column (shared
// with the 68020) holds cycles: those the 68000 and 68010 lack too, RTM
// apart.
bool refused(const HandlerPattern& row, int model) {
  const int col = column(model);
  if (row.cycles[col] == 0) return true;
  return model == M68K_MODEL_68EC020 && row.cycles[0] == 0 && row.cycles[1] == 0 && row.match != 0x06c0;
}

TEST(M68020Rows, EveryRowChargesItsCyclesOnEveryModel) {
  for (int model : kModels) {
    for (const M68xRowList* f : kFamilies) {
      for (size_t i = 0; i < f->count; ++i) {
        const HandlerPattern& row = f->rows[i];
        const uint16_t op = uint16_t(row.match);
        M68020Machine m;
        M68020Program p;
        p.code(0x400, {op, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000});
        ASSERT_TRUE(m.load(p.bytes, model));
        if (m68x_dispatch_table[op] != row.handler) continue;  // a more specific row of another family
        for (int r = 0; r < 8; ++r) {
          m68x_state.regs[r] = 0;
          m68x_state.regs[8 + r] = 0x1000 + 0x100 * uint32_t(r);
        }
        m68x_state.regs[15] = 0x8000;
        const int want = refused(row, model) ? int(m68x_exception_cycles[column(model)][4])
                                             : int(row.cycles[column(model)]);
        EXPECT_EQ(m.step(), want) << "opcode 0x" << std::hex << op << " on model " << std::dec << model;
      }
    }
  }
}

}  // namespace
