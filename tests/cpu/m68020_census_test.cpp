// A census of the 68020-class core's whole opcode table: the pattern table's
// rows by group, the words left to ILLEGAL, the rows every later row leaves
// at least one word to, the words the overlaps settle, and the rows the
// models lack.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::column;
using zolt_test::M68020Machine;
using zolt_test::M68020Program;

namespace {

// The groups in the order the builder takes them; the general group holds
// the masks that the builder tests against every word.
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

class M68020Census : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m.load(M68020Program().bytes));
    for (const HandlerPattern* r = m68x_handler_pattern_table(); r->handler || r->mask || r->match; ++r)
      rows.push_back(*r);
    // The row each word ends with: the last row in table order that matches
    // it (every row's words enumerated from its free bits), -1 for none.
    owner.assign(0x10000, -1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const uint32_t free_bits = ~rows[i].mask & 0xffff;
      uint32_t s = 0;
      do {
        owner[(rows[i].match & rows[i].mask) | s] = int(i);
        s = (s - free_bits) & free_bits;
      } while (s != 0);
    }
  }
  // The row that a word ends with, as mask and match.
  const HandlerPattern& row_at(uint16_t op) const { return rows.at(size_t(owner[op])); }

  M68020Machine m;
  std::vector<HandlerPattern> rows;
  std::vector<int> owner;
};

TEST_F(M68020Census, RowsStandInTheirGroupsInBuilderOrder) {
  EXPECT_EQ(rows.size(), 1962u);
  int count[7] = {};
  int last = 0;
  for (const HandlerPattern& r : rows) {
    const int g = group_of(r.mask);
    EXPECT_GE(g, last) << "row 0x" << std::hex << r.mask << "/0x" << r.match << " out of its group";
    last = g;
    ++count[g];
  }
  const int want[7] = {6, 16, 533, 2, 343, 592, 470};
  for (int g = 0; g < 7; ++g) EXPECT_EQ(count[g], want[g]) << "group " << g;
  // The general rows, wider patterns first.
  const uint32_t general[6][2] = {{0xf000, 0xa000}, {0xf000, 0xf000}, {0xf100, 0x7000},
                                  {0xf180, 0xf080}, {0xf1c0, 0xf000}, {0xf1c0, 0xf040}};
  for (int i = 0; i < 6 && i < int(rows.size()); ++i) {
    EXPECT_EQ(rows[size_t(i)].mask, general[i][0]) << "general row " << i;
    EXPECT_EQ(rows[size_t(i)].match, general[i][1]) << "general row " << i;
  }
}

TEST_F(M68020Census, WordsNoRowCoversRunIllegalAtNoCost) {
  int illegal = 0, uncovered = 0;
  for (uint32_t op = 0; op < 0x10000; ++op) {
    if (m68x_dispatch_table[op] != m68x_op_illegal) continue;
    ++illegal;
    if (owner[op] < 0) {
      ++uncovered;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(m68x_cycle_tables[c][op], 0) << std::hex << op;
    }
  }
  EXPECT_EQ(illegal, 9925);
  EXPECT_EQ(uncovered, 9924);
  EXPECT_EQ(m68x_dispatch_table[0x4afc], m68x_op_illegal);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m68x_cycle_tables[c][0x4afc], 4) << "column " << c;
}

// No row is wholly overridden by later ones, and each word a row keeps
// holds its handler and its cycles (on the 68000 and 68010 an immediate
// shift count adds 2 x count, 8 for a count field of 0).
TEST_F(M68020Census, EveryRowKeepsAWordWithItsHandlerAndCycles) {
  std::vector<int> kept(rows.size(), 0);
  for (uint32_t op = 0; op < 0x10000; ++op) {
    if (owner[op] < 0) continue;
    const HandlerPattern& r = rows[size_t(owner[op])];
    ++kept[size_t(owner[op])];
    ASSERT_EQ(m68x_dispatch_table[op], r.handler) << std::hex << op;
    const bool imm_shift = r.mask == 0xf1f8 && (op & 0xf020) == 0xe000;
    const uint32_t count = ((op >> 9) & 7) ? (op >> 9) & 7 : 8;
    for (int c = 0; c < 3; ++c) {
      const int want = r.cycles[c] + (imm_shift && c < 2 ? int(2 * count) : 0);
      ASSERT_EQ(m68x_cycle_tables[c][op], want) << std::hex << op << " column " << c;
    }
  }
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_GT(kept[i], 0) << "row 0x" << std::hex << rows[i].mask << "/0x" << rows[i].match << " keeps no word";
}

// Where rows overlap, the specific one holds the word; each runs as itself
// on the 68020 (LINK A7 stores A7 - 4, the pointer after the push).
TEST_F(M68020Census, OverlapsGoToTheSpecificRow) {
  struct Word {
    const char* what;
    uint32_t mask, match;
    uint16_t code[3];
    uint32_t pc;  // after one step on the 68020
    int cycles;
  };
  const Word words[] = {
      {"bra.w", 0xffff, 0x6000, {0x6000, 0x0100}, 0x502, 10},
      {"bra.l", 0xffff, 0x60ff, {0x60ff, 0x0001, 0x0000}, 0x10402, 10},
      {"link a7,#-8", 0xffff, 0x4e57, {0x4e57, 0xfff8}, 0x404, 5},
      {"cpgen", 0xf1c0, 0xf000, {0xf200, 0x4e71}, 0x402, 4},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.what);
    const uint16_t op = w.code[0];
    ASSERT_GE(owner[op], 0);
    EXPECT_EQ(row_at(op).mask, w.mask);
    EXPECT_EQ(row_at(op).match, w.match);
    M68020Machine run;
    M68020Program p;
    for (int i = 0; i < 3; ++i) p.word(0x400 + 2 * uint32_t(i), w.code[i]);
    ASSERT_TRUE(run.load(p.bytes, M68K_MODEL_68020));
    EXPECT_EQ(run.step(), w.cycles);
    EXPECT_EQ(run.pc(), w.pc);
    if (op == 0x4e57) {
      EXPECT_EQ(run.lng(M68020Program::kStack - 4), M68020Program::kStack - 4);
      EXPECT_EQ(run.a(7), M68020Program::kStack - 4 - 8);
    }
  }
}

TEST_F(M68020Census, ZeroColumnsMarkTheFormsAModelLacks) {
  int only_020 = 0, not_68000 = 0;
  std::vector<uint32_t> none;
  for (const HandlerPattern& r : rows) {
    const bool z0 = r.cycles[0] == 0, z1 = r.cycles[1] == 0, z2 = r.cycles[2] == 0;
    if (z0 && z1 && z2) none.push_back(r.mask << 16 | r.match);
    else if (z0 && z1) ++only_020;
    else if (z0) ++not_68000;
    else EXPECT_FALSE(z1 || z2) << "row 0x" << std::hex << r.mask << "/0x" << r.match;
  }
  EXPECT_EQ(only_020, 226);  // the 16 long branches are byte branches on the 68000 and 68010
  EXPECT_EQ(not_68000, 35);
  EXPECT_EQ(none, std::vector<uint32_t>{0xffff4e70u});  // RESET, which charges its own cycles
}

}  // namespace
