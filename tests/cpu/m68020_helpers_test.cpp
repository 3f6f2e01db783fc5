// What the 68020-class core's handlers share: the indexed effective address,
// the prefetch, program-space reads, the condition tests, and the builder of
// the opcode tables, on the test machine and on row sets of the tests' own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "memory.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;

namespace {

// ---- calc_indexed_ea ----------------------------------------------------------------

struct IndexCase {
  const char* name;
  int model;
  std::vector<uint16_t> words;  // the index word and what follows it
  uint32_t expected;
  int cycles;
  uint32_t consumed;  // bytes of the instruction stream taken
};

class M68020Index : public testing::TestWithParam<IndexCase> {};

// A0 = 0x5000, D1 = 0x00010010 (word 0x0010), A1 = 0xfffffff0; longs at
// 0x5000 (0x00120000) and 0x5010, 0x5110, 0x5210 for the indirect forms.
TEST_P(M68020Index, AddressCyclesAndStream) {
  const IndexCase& c = GetParam();
  M68020Machine m;
  M68020Program p;
  uint32_t a = 0x1000;
  for (uint16_t w : c.words) p.word(a, w), a += 2;
  p.lng(0x5000, 0x00120000);
  p.lng(0x5010, 0x00123456);
  p.lng(0x5110, 0x00200000);
  p.lng(0x5210, 0x00300000);
  ASSERT_TRUE(m.load(p.bytes, c.model));
  m68x_state.regs[8] = 0x5000;
  m68x_state.regs[1] = 0x00010010;
  m68x_state.regs[9] = 0xfffffff0;
  m68x_state.pc = 0x1000;
  m68x_icount = 100;
  EXPECT_EQ(calc_indexed_ea(m68x_state.regs[8]), c.expected);
  EXPECT_EQ(100 - m68x_icount, c.cycles);
  EXPECT_EQ(m68x_state.pc - 0x1000, c.consumed);
}

const IndexCase index_cases[] = {
    // The brief format; on the 68000 and 68010 bits 8-10 are not read.
    {"brief_68010", M68K_MODEL_68010, {0x1020}, 0x5030, 0, 2},
    {"full_bit_ignored_68010", M68K_MODEL_68010, {0x1120}, 0x5030, 0, 2},
    {"full_bit_ignored_68000", M68K_MODEL_68000, {0x15e0, 0x8000}, 0x4ff0, 0, 2},
    {"long_index_negative_disp", M68K_MODEL_68000, {0x18fe}, 0x500e + 0x10000, 0, 2},
    {"address_register_index", M68K_MODEL_68000, {0x9810}, 0x5000, 0, 2},
    {"scale_unused_68ec020", M68K_MODEL_68EC020, {0x1420}, 0x5030, 0, 2},
    {"scale_x4_68020", M68K_MODEL_68020, {0x1420}, 0x5060, 0, 2},
    // The full format: suppressions and base displacements.
    {"suppressed_no_bd", M68K_MODEL_68020, {0x01d0}, 0, 0, 2},
    {"suppressed_word_bd", M68K_MODEL_68020, {0x01e0, 0x8000}, 0xffff8000, 2, 4},
    {"bit3_costs_nothing", M68K_MODEL_68020, {0x01e8, 0x8000}, 0xffff8000, 0, 4},
    {"long_bd_scaled", M68K_MODEL_68EC020, {0x1530, 0x0001, 0x0000}, 0x15040, 6, 6},
    {"base_suppressed_index_kept", M68K_MODEL_68020, {0x11a0, 0x0100}, 0x110, 2, 4},
    // Memory indirection: pre-indexed at B + BD + X, 5, 7 or 11 cycles.
    {"pre_indexed_null_bd", M68K_MODEL_68020, {0x1111}, 0x00123456, 5, 2},
    {"pre_indexed_word_bd", M68K_MODEL_68020, {0x1121, 0x0100}, 0x00200000, 7, 4},
    {"pre_indexed_long_bd", M68K_MODEL_68020, {0x1131, 0x0000, 0x0200}, 0x00300000, 11, 6},
    {"pre_indexed_long_od", M68K_MODEL_68020, {0x1113, 0x0001, 0x0002}, 0x00133458, 7, 6},
    // Post-indexed: the long at B + BD, then X and OD added.
    {"post_indexed_word_od", M68K_MODEL_68020, {0x1116, 0xfffc}, 0x0012000c, 7, 4},
    {"post_indexed_reserved_100", M68K_MODEL_68020, {0x1114}, 0x00120010, 0, 2},
    {"index_suppressed_post", M68K_MODEL_68020, {0x1155}, 0x00120000, 5, 2},
};
INSTANTIATE_TEST_SUITE_P(Forms, M68020Index, testing::ValuesIn(index_cases),
                         [](const testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// ---- the prefetch and program-space reads ----------------------------------------------

TEST(M68020Prefetch, ALongStraddlesTwoDwordsAndWritesAreNotSeen) {
  M68020Machine m;
  M68020Program p;
  p.code(0x1002, {0x1234, 0x5678, 0x9abc});
  ASSERT_TRUE(m.load(p.bytes));
  m68x_state.pc = 0x1002;
  EXPECT_EQ(m68x_fetch_ext32(), 0x12345678u);
  EXPECT_EQ(m68x_state.pc, 0x1006u);
  EXPECT_EQ(m68x_state.prefetch_addr, 0x1004u);
  EXPECT_EQ(m68x_state.prefetch_data, 0x56789abcu);
  m68x_memory.write16(0x1006, 0xbeef);  // the buffered dword changes in memory
  EXPECT_EQ(m.word(0x1006), 0xbeefu);
  EXPECT_EQ(m68x_fetch_ext(), 0x9abcu);
  // An aligned long is the buffer itself.
  m68x_state.pc = 0x1004;
  EXPECT_EQ(m68x_fetch_ext32(), 0x56789abcu);
  EXPECT_EQ(m68x_state.prefetch_addr, 0x1004u);
  // Once the aligned address moves on, memory is read again.
  m68x_state.pc = 0x1008;
  m68x_fetch_ext();
  m68x_state.pc = 0x1006;
  EXPECT_EQ(m68x_fetch_ext(), 0xbeefu);
}

TEST(M68020Prefetch, TheFetchAddressIsMaskedTheBufferAddressNot) {
  M68020Machine m;
  M68020Program p;
  p.code(0x1000, {0x4e71, 0x4e75});
  ASSERT_TRUE(m.load(p.bytes, M68K_MODEL_68EC020));
  m68x_state.pc = 0x7f001002;
  EXPECT_EQ(m68x_fetch_ext(), 0x4e75u);
  EXPECT_EQ(m68x_state.prefetch_addr, 0x7f001000u);
  EXPECT_EQ(m68x_state.pc, 0x7f001004u);
}

int reads8, reads16, reads32;
uint32_t last_read16;

TEST(M68020ProgramSpace, InsideTheOpcodeDataRangeNoBusAccess) {
  M68020Machine m;
  M68020Program p;
  p.code(0x1100, {0xabcd, 0x1234});
  ASSERT_TRUE(m.load(p.bytes, M68K_MODEL_68000));
  const M68kMemoryInterface saved = m68x_memory;
  reads8 = reads16 = reads32 = 0;
  m68x_memory.read8 = [](uint32_t a) {
    ++reads8;
    return m68020_memory_interface.read8(a);
  };
  m68x_memory.read16 = [](uint32_t a) {
    ++reads16;
    last_read16 = a;
    return m68020_memory_interface.read16(a);
  };
  m68x_memory.read32 = [](uint32_t a) {
    ++reads32;
    return m68020_memory_interface.read32(a);
  };
  // No range yet: every read goes through the interface.
  EXPECT_EQ(m68x_read_pcrel<16>(0x1100), 0xabcdu);
  EXPECT_EQ(reads16, 1);

  memory_set_opcode_data_range(0, 0x1000, 0x2000);
  EXPECT_EQ(m68x_read_pcrel<8>(0x1100), 0xabu);
  EXPECT_EQ(m68x_read_pcrel<8>(0x1101), 0xcdu);
  EXPECT_EQ(m68x_read_pcrel<16>(0x1102), 0x1234u);
  EXPECT_EQ(m68x_read_pcrel<32>(0x1100), 0xabcd1234u);
  EXPECT_EQ(reads8 + reads16 + reads32, 1);

  // Outside it, the address reaches the interface with the model's mask;
  // the range is tested on the masked address.
  EXPECT_EQ(m68x_read_pcrel<16>(0x2000), 0u);
  EXPECT_EQ(reads16, 2);
  m68x_read_pcrel<16>(0x01002000);
  EXPECT_EQ(last_read16, 0x2000u);
  EXPECT_EQ(m68x_read_pcrel<16>(0x01001100), 0xabcdu);
  EXPECT_EQ(reads16, 3);
  m68x_read_pcrel<8>(0x0fff);
  m68x_read_pcrel<32>(0x0ffc);
  EXPECT_EQ(reads8, 1);
  EXPECT_EQ(reads32, 1);
  memory_set_opcode_data_range(0, 0, 0);
  m68x_memory = saved;
}

// ---- operands ----------------------------------------------------------------------------

uint32_t changed_to;

TEST(M68020Operands, StepsMasksAndTheStream) {
  using namespace m68x;
  M68020Machine m;
  M68020Program p;
  p.code(0x1000, {0x8000, 0x0100, 0x1000, 0x0000, 0x12ab});
  p.lng(0x1002 + 0x100, 0xfeedface);
  ASSERT_TRUE(m.load(p.bytes, M68K_MODEL_68000));
  for (int n = 0; n < 8; ++n) m68x_state.regs[8 + n] = 0x3000 + 0x10 * uint32_t(n);
  read_ea<1, PI>(1);
  EXPECT_EQ(m.a(1), 0x3011u);
  read_ea<1, PI7>(7);
  EXPECT_EQ(m.a(7), 0x3072u);  // the stack pointer stays even
  read_ea<1, PD7>(7);
  read_ea<1, PD7>(7);
  EXPECT_EQ(m.a(7), 0x306eu);
  read_ea<2, PD>(2);
  EXPECT_EQ(m.a(2), 0x301eu);
  read_ea<4, PI>(3);
  EXPECT_EQ(m.a(3), 0x3034u);

  // abs.W sign-extends: 0x8000 is 0xffff8000, 0xff8000 on a 24-bit model.
  m68x_state.pc = 0x1000;
  EXPECT_EQ((ea_address<2, AW>(0)), 0xffff8000u);
  // (d16,PC) counts from the extension word: 0x1002 + 0x100.
  EXPECT_EQ((read_ea<4, PCDI>(0)), 0xfeedfaceu);
  EXPECT_EQ(m68x_state.pc, 0x1004u);
  // abs.L 0x10000000 on the 68000 reads 0x000000 (the reset stack pointer).
  EXPECT_EQ((read_ea<4, AL>(0)), M68020Program::kStack);
  // A byte immediate is the low byte of its word.
  EXPECT_EQ((read_ea<1, IMM>(0)), 0xabu);
  EXPECT_EQ(m68x_state.pc, 0x100au);
  m.set_model(M68K_MODEL_68020);
  m68x_state.pc = 0x1004;
  EXPECT_EQ((read_ea<4, AL>(0)), 0u);  // 0x10000000 is no RAM on the 68020

  m68x_state.regs[2] = 0x12345678;
  EXPECT_EQ((read_ea<1, DN>(2)), 0x78u);
  EXPECT_EQ((read_ea<2, AN>(0)), 0x3000u);
  set_dreg<1>(2, 0x1ff);
  EXPECT_EQ(m.d(2), 0x123456ffu);
  set_dreg<2>(2, 0xabcdef);
  EXPECT_EQ(m.d(2), 0x1234cdefu);

  // Flags of a result, stored as the handlers store them.
  set_nz<1>(0x180);
  EXPECT_EQ(m68x_state.flag_n, 0x180u);
  EXPECT_EQ(m68x_state.flag_notz, 0x80u);
  set_nz<2>(0x10000);
  EXPECT_EQ(m68x_state.flag_notz, 0u);
  EXPECT_EQ(m.sr() & 0xc, 4u);  // Z, not N
  set_logic<4>(0x80000000);
  EXPECT_EQ(m.sr() & 0xf, 8u);

  // A new PC is kept whole and reported masked.
  m.set_model(M68K_MODEL_68EC020);
  const M68kMemoryInterface saved = m68x_memory;
  m68x_memory.change_pc = [](uint32_t pc) { changed_to = pc; };
  jump(0xff001000);
  EXPECT_EQ(m.pc(), 0xff001000u);
  EXPECT_EQ(changed_to, 0x001000u);
  m68x_memory = saved;
}

TEST(M68020Operands, PrivilegeIsTestedFirst) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes, M68K_MODEL_68010));
  EXPECT_TRUE(m68x::supervisor_or_trap());
  m68x_set_reg(M68X_REG_SR, 0x0000);
  m68x_state.pc = 0x1002;
  m68x_state.ir = 0x4afc;
  m68x_icount = 0;
  EXPECT_FALSE(m68x::supervisor_or_trap());
  EXPECT_EQ(m68x_icount, 4 - 38);  // the loop's 4 base cycles then make 38
  EXPECT_EQ(m.pc(), M68020Program::handler(8));
  EXPECT_EQ(m.word(M68020Program::kStack - 2), 0x0020u);
  EXPECT_EQ(m.lng(M68020Program::kStack - 6), 0x1002u);
}

// ---- conditions --------------------------------------------------------------------------

TEST(M68020Conditions, TheSixteenTestsOnUnnormalisedWords) {
  struct Case {
    const char* name;
    uint32_t c, notz, n, v;
    uint16_t truths;  // bit k: condition k true
  };
  // Bits: T F HI LS CC CS NE EQ VC VS PL MI GE LT GT LE (bit 0 = T).
  auto bits = [](std::initializer_list<int> codes) {
    uint16_t b = 0;
    for (int k : codes) b |= uint16_t(1u << k);
    return b;
  };
  const Case cases[] = {
      {"not-Z 0x100 is Z clear", 0, 0x100, 0, 0, bits({0, 2, 4, 6, 8, 10, 12, 14})},
      {"C word 0xff is C clear", 0xff, 1, 0, 0, bits({0, 2, 4, 6, 8, 10, 12, 14})},
      {"C word 0x100 is C set", 0x100, 1, 0, 0, bits({0, 3, 5, 6, 8, 10, 12, 14})},
      {"N word 0x100 is N clear", 0, 1, 0x100, 0, bits({0, 2, 4, 6, 8, 10, 12, 14})},
      {"N low byte 0x80 is N set", 0, 1, 0x7f80, 0, bits({0, 2, 4, 6, 8, 11, 13, 15})},
      {"V word 0x180 is V set", 0, 1, 0, 0x180, bits({0, 2, 4, 6, 9, 10, 13, 15})},
      {"N and V both set", 0, 1, 0x80, 0x80, bits({0, 2, 4, 6, 9, 11, 12, 14})},
      {"N and V set, Z set", 0, 0, 0x80, 0x80, bits({0, 3, 4, 7, 9, 11, 12, 15})},
      {"C set and Z set", 0x1ff, 0, 0, 0, bits({0, 3, 5, 7, 8, 10, 12, 15})},
  };
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  for (const Case& c : cases) {
    m68x_state.flag_c = c.c;
    m68x_state.flag_notz = c.notz;
    m68x_state.flag_n = c.n;
    m68x_state.flag_v = c.v;
    m68x_state.flag_x = 0x100;  // read by no condition
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(m68x_test_cond(k), ((c.truths >> k) & 1) != 0) << c.name << " " << k;
  }
}

// ---- the opcode-table builder ----------------------------------------------------------------

void h_wide() {}
void h_narrow() {}
void h_first() {}
void h_second() {}
void h_single() {}
void h_register() {}
void h_shift() {}
void h_branch() {}

struct Tables {
  std::unique_ptr<M68xHandler[]> dispatch{new M68xHandler[65536]};
  std::unique_ptr<uint8_t[][65536]> cycles{new uint8_t[3][65536]};
};

Tables build(std::initializer_list<M68xRowList> lists) {
  std::vector<const M68xRowList*> ptrs;
  for (const M68xRowList& l : lists) ptrs.push_back(&l);
  size_t total = 1;
  for (const M68xRowList& l : lists) total += l.count;
  std::vector<HandlerPattern> table(total);
  EXPECT_EQ(m68x_assemble_patterns(ptrs.data(), ptrs.size(), table.data(), table.size()), total - 1);
  Tables t;
  m68x_build_tables(table.data(), t.dispatch.get(), t.cycles.get());
  return t;
}

TEST(M68020Builder, GroupOrderLaterRowsAndTheShiftRule) {
  // One family gives its rows out of group order; the builder still puts
  // every group in its place, and a later row of a group wins.
  static constexpr HandlerPattern family_a[] = {
      m68x_row(h_single, 0xffff, 0x5008, 1, 2, 3),     // one word of the register row below
      m68x_row(h_narrow, 0xf1c0, 0x5040, 7, 7, 7),     // refines the wide row
      m68x_row(h_wide, 0xf000, 0x5000, 4, 4, 4),
      m68x_row(h_register, 0xf1f8, 0x5008, 8, 8, 8),
      m68x_row(h_first, 0xfff8, 0x4e50, 16, 16, 16),
      m68x_row(h_shift, 0xf1f8, 0xe000, 6, 6, 6),      // ASR.B #count,Dy
      m68x_row(h_shift, 0xf1f8, 0xe080, 8, 8, 8),      // ASR.L #count,Dy
      m68x_row(h_shift, 0xf1f8, 0xe020, 6, 6, 6),      // ASR.B Dx,Dy: no rewrite
  };
  static constexpr HandlerPattern family_b[] = {
      m68x_row(h_second, 0xfff8, 0x4e50, 18, 18, 0),  // a later row for the same words
      m68x_row(h_branch, 0xff00, 0x6700, 10, 10, 10),
  };
  Tables t = build({m68x_rows(family_a), m68x_rows(family_b)});
  M68xHandler* d = t.dispatch.get();
  auto cyc = [&](uint32_t op) { return std::vector<int>{t.cycles[0][op], t.cycles[1][op], t.cycles[2][op]}; };

  EXPECT_EQ(d[0x5000], h_wide);
  EXPECT_EQ(d[0x5fff], h_wide);
  EXPECT_EQ(d[0x5040], h_narrow);
  EXPECT_EQ(d[0x5e7f], h_narrow);
  EXPECT_EQ(d[0x5e08], h_register);  // 0xf1f8 after the general rows
  EXPECT_EQ(d[0x5008], h_single);    // 0xffff after 0xf1f8
  EXPECT_EQ(cyc(0x5008), (std::vector<int>{1, 2, 3}));
  for (uint32_t op = 0x4e50; op < 0x4e58; ++op) EXPECT_EQ(d[op], h_second);
  EXPECT_EQ(cyc(0x4e57), (std::vector<int>{18, 18, 0}));
  for (uint32_t op = 0x6700; op < 0x6800; ++op) EXPECT_EQ(d[op], h_branch);

  // Immediate counts cost 2 per step on the 68000 and 68010 only; the count
  // field 0 means 8.
  EXPECT_EQ(cyc(0xe000), (std::vector<int>{22, 22, 6}));
  EXPECT_EQ(cyc(0xe200), (std::vector<int>{8, 8, 6}));
  EXPECT_EQ(cyc(0xe207), (std::vector<int>{8, 8, 6}));
  EXPECT_EQ(cyc(0xee00), (std::vector<int>{20, 20, 6}));
  EXPECT_EQ(cyc(0xe080), (std::vector<int>{24, 24, 8}));
  EXPECT_EQ(cyc(0xe280), (std::vector<int>{10, 10, 8}));
  EXPECT_EQ(cyc(0xe020), (std::vector<int>{6, 6, 6}));
  EXPECT_EQ(cyc(0xee27), (std::vector<int>{6, 6, 6}));

  // Everything else is ILLEGAL at 0 cycles.
  EXPECT_EQ(d[0x4afc], m68x_op_illegal);
  EXPECT_EQ(d[0xe040], m68x_op_illegal);
  EXPECT_EQ(cyc(0x4e58), (std::vector<int>{0, 0, 0}));
  int illegal = 0;
  for (uint32_t op = 0; op < 0x10000; ++op) illegal += d[op] == m68x_op_illegal;
  EXPECT_EQ(illegal, 65536 - 4096 - 8 - 256 - 3 * 64);
}

TEST(M68020Builder, TheCoreTableHoldsTheExceptionRows) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  const HandlerPattern* table = m68x_handler_pattern_table();
  size_t rows = 0;
  while (table[rows].handler) ++rows;
  EXPECT_GE(rows, 3u);
  EXPECT_EQ(table[rows].mask, 0u);
  EXPECT_EQ(table[rows].match, 0u);
  EXPECT_EQ(m68x_tables_built, 1);
  // Line A and line F cover their ranges where no other row lies.
  EXPECT_NE(m68x_dispatch_table[0xa000], m68x_op_illegal);
  EXPECT_EQ(m68x_dispatch_table[0xa000], m68x_dispatch_table[0xafff]);
  EXPECT_NE(m68x_dispatch_table[0xff00], m68x_op_illegal);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m68x_cycle_tables[c][0xa123], 4);
  EXPECT_EQ(m68x_dispatch_table[0x4afc], m68x_op_illegal);
  // A second init builds nothing again.
  M68xHandler saved = m68x_dispatch_table[0x4afc];
  m68x_dispatch_table[0x4afc] = nullptr;
  m68x_init();
  EXPECT_EQ(m68x_dispatch_table[0x4afc], nullptr);
  m68x_dispatch_table[0x4afc] = saved;
}

}  // namespace
