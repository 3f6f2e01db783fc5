// The opcode tables of the 68020-class core: the pattern table assembled
// from the families' row lists in group order, and the builder that turns it
// into the dispatch table and the three base-cycle tables.
#include <algorithm>
#include <bit>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"

namespace {

// Every family of handlers, in the order in which its rows enter a group.
const M68xRowList* const families[] = {
    &m68x_rows_exceptions,
    &m68x_rows_shift,
    &m68x_rows_flow,
    &m68x_rows_move_b,
    &m68x_rows_move_w,
    &m68x_rows_move_l,
    &m68x_rows_move_other,
    &m68x_rows_control,
    &m68x_rows_add,
    &m68x_rows_sub,
    &m68x_rows_cmp,
    &m68x_rows_logic[0], &m68x_rows_logic[1], &m68x_rows_logic[2], &m68x_rows_logic[3], &m68x_rows_logic[4],
    &m68x_rows_logic[5], &m68x_rows_logic[6], &m68x_rows_logic[7], &m68x_rows_logic[8], &m68x_rows_logic[9],
    &m68x_rows_bit,
    &m68x_rows_muldiv,
    &m68x_rows_bcd,
    &m68x_rows_chk,
    &m68x_rows_sys,
    &m68x_rows_extra,
    &m68x_rows_movem,
    &m68x_rows_moves,
    &m68x_rows_bitfield,
};

// The rank of a row's group: the general masks first, then the groups
// whose rows each write a fixed pattern of opcode words.
int group_of(uint32_t mask) {
  switch (mask) {
    case 0xff00: return 1;
    case 0xf1f8: return 2;
    case 0xfff0: return 3;
    case 0xf1ff: return 4;
    case 0xfff8: return 5;
    case 0xffff: return 6;
    default: return 0;
  }
}

// Inside the general group the wider patterns come first, so that a
// narrower one overrides what it refines.
bool comes_before(const HandlerPattern& a, const HandlerPattern& b) {
  int ga = group_of(a.mask), gb = group_of(b.mask);
  if (ga != gb) return ga < gb;
  return ga == 0 && std::popcount(a.mask & 0xffff) < std::popcount(b.mask & 0xffff);
}

void write_entry(const HandlerPattern& row, uint32_t op, M68xHandler* dispatch, uint8_t (*cycles)[65536],
                 M68xThreaded* threaded) {
  dispatch[op] = row.handler;
  if (threaded) threaded[op] = row.threaded ? row.threaded : m68x_thread_generic;
  for (int m = 0; m < 3; ++m) cycles[m][op] = row.cycles[m];
}

}  // namespace

size_t m68x_assemble_patterns(const M68xRowList* const* lists, size_t list_count, HandlerPattern* out,
                              size_t out_size) {
  std::vector<HandlerPattern> rows;
  for (size_t i = 0; i < list_count; ++i) rows.insert(rows.end(), lists[i]->rows, lists[i]->rows + lists[i]->count);
  std::stable_sort(rows.begin(), rows.end(), comes_before);
  size_t n = std::min(rows.size(), out_size ? out_size - 1 : 0);
  std::copy_n(rows.begin(), n, out);
  if (out_size) out[n] = HandlerPattern{};
  return n;
}

const HandlerPattern* m68x_handler_pattern_table() {
  static const std::vector<HandlerPattern> table = [] {
    size_t total = 1;
    for (const M68xRowList* f : families) total += f->count;
    std::vector<HandlerPattern> t(total);
    m68x_assemble_patterns(families, std::size(families), t.data(), t.size());
    return t;
  }();
  return table.data();
}

void m68x_build_tables(const HandlerPattern* table, M68xHandler* dispatch, uint8_t (*cycles)[65536],
                       M68xThreaded* threaded) {
  for (uint32_t op = 0; op < 0x10000; ++op) {
    dispatch[op] = m68x_op_illegal;
    if (threaded) threaded[op] = &m68x_threaded<m68x_op_illegal>;
    for (int m = 0; m < 3; ++m) cycles[m][op] = 0;
  }
  for (const HandlerPattern* row = table; row->handler || row->mask || row->match; ++row) {
    const uint32_t mask = row->mask & 0xffff, match = row->match & mask;
    if (group_of(mask) == 0) {
      // The general rows test every word.
      for (uint32_t op = 0; op < 0x10000; ++op)
        if ((op & mask) == match) write_entry(*row, op, dispatch, cycles, threaded);
      continue;
    }
    // The other groups write their words directly: every setting of the
    // bits that the mask leaves free.
    const uint32_t free_bits = ~mask & 0xffff;
    uint32_t s = 0;
    do {
      const uint32_t op = match | s;
      write_entry(*row, op, dispatch, cycles, threaded);
      if (mask == 0xf1f8 && (op & 0xf020) == 0xe000) {
        // A shift or rotate of a data register by an immediate count: on the
        // 68000 and 68010 the count's cost lies in the table.
        uint32_t count = (op >> 9) & 7;
        if (count == 0) count = 8;
        for (int m = 0; m < 2; ++m) cycles[m][op] = uint8_t(row->cycles[m] + 2 * count);
      }
      s = (s - free_bits) & free_bits;
    } while (s != 0);
  }
}

void build_dispatch_tables() {
  m68x_build_tables(m68x_handler_pattern_table(), m68x_dispatch_table, m68x_cycle_tables, m68x_thread_table);
}
