// The 68020-class core's state record, models, register access, state
// saving and its CPU-interface entry "68020" (register numbers, texts,
// memory interfaces), on the test machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "fileio.h"
#include "memory.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/state_file.h"
#include "support/log_capture.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;

namespace {

uint32_t reg(int n) { return m68x_get_reg(nullptr, n); }

// ---- state and models ------------------------------------------------------------

TEST(M68020State, ResetOfAZeroRecordReadsSr2704AndTakesItsVectors) {
  M68020Machine m;
  M68020Program p;
  ASSERT_TRUE(m.load(p.bytes));
  // The load comes first so that the vectors are in memory. Zeroing the record then drops the
  // model too, so the type has to be set again before the reset.
  std::memset(&m68x_state, 0, sizeof m68x_state);
  m68x_init();
  m68x_set_cpu_type(M68K_MODEL_68020);
  // Nonzero markers: the reset has to leave these two fields alone.
  m68x_state.irq_level = 0x300;
  m68x_state.irq_cycles = 9;
  m68x_reset();
  EXPECT_EQ(m.sr(), 0x2704u);  // S, mask 7, and a not-Z of 0 reads as Z
  EXPECT_EQ(m.a(7), M68020Program::kStack);
  EXPECT_EQ(m.pc(), M68020Program::kStart);
  EXPECT_EQ(m68x_state.vbr, 0u);
  EXPECT_EQ(m68x_state.irq_level, 0x300u);  // kept
  EXPECT_EQ(m68x_state.irq_cycles, 9u);
  EXPECT_EQ(m68x_icount, 0);
  // A7 is the long at 0 and the PC the long at 4, so 4 is the last long read and the opcode at the
  // start address is not fetched yet.
  EXPECT_EQ(m68x_state.prefetch_addr, 4u);  // the vectors came through the prefetch
}

TEST(M68020State, ResetFromZeroMemoryLeavesA7AndPcZero) {
  M68020Machine m;
  ASSERT_TRUE(m.load(std::vector<uint8_t>(16, 0)));
  EXPECT_EQ(m.a(7), 0u);
  EXPECT_EQ(m.pc(), 0u);
  EXPECT_EQ(m.sr() & 0x2700, 0x2700u);
}

TEST(M68020State, ModelsSetTheirMasksTablesAndConstants) {
  struct Case {
    int model;
    // The record stores the model as a single bit, 1, 2, 4 or 8, while the CPU_TYPE register reads
    // back as the M68K_MODEL_ constant.
    uint32_t cpu_type, addr_mask, sr_mask;
    int table;
    // In the order of the local array k in the loop below; the two lists must change together.
    int32_t k[9];
  };
  // 0xf71f differs from 0xa71f by 0x5000, the T0 and M bits. The two 020 models share their table
  // and constants and differ in the address mask, 24 bits against 32.
  const Case cases[] = {
      {M68K_MODEL_68000, 1, 0x00ffffff, 0xa71f, 0, {-2, 2, -2, 2, 2, 2, 3, 1, 132}},
      {M68K_MODEL_68010, 2, 0x00ffffff, 0xa71f, 1, {-4, 0, 0, 6, 0, 2, 3, 1, 130}},
      {M68K_MODEL_68EC020, 4, 0x00ffffff, 0xf71f, 2, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
      {M68K_MODEL_68020, 8, 0xffffffff, 0xf71f, 2, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
  };
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  m68x_state.regs[3] = 0x1234;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    m68x_set_reg(M68X_REG_CPU_TYPE, uint32_t(c.model));
    const M68kState& s = m68x_state;
    EXPECT_EQ(s.cpu_type, c.cpu_type);
    EXPECT_EQ(s.addr_mask, c.addr_mask);
    EXPECT_EQ(s.sr_valid_mask, c.sr_mask);
    EXPECT_EQ(s.insn_cycles, m68x_cycle_tables[c.table]);
    EXPECT_EQ(s.exc_cycles, m68x_exception_cycles[c.table]);
    const int32_t k[9] = {s.bcc_b_not_taken_adj, s.bcc_w_not_taken_adj, s.dbcc_loop_adj,
                          s.dbcc_expired_adj,    s.scc_true_adj,        s.movem_w_shift,
                          s.movem_l_shift,       s.shift_cycle_shift,   s.reset_cycles};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(k[i], c.k[i]) << "constant " << i;
    EXPECT_EQ(reg(M68X_REG_CPU_TYPE), uint32_t(c.model));
    EXPECT_EQ(s.regs[3], 0x1234u);  // nothing else changes
  }
  m68x_set_cpu_type(5);  // no such model: nothing changes
  EXPECT_EQ(m68x_state.cpu_type, 8u);
  // A record with no model bit set reads as 0 rather than as some model.
  m68x_state.cpu_type = 0;
  EXPECT_EQ(reg(M68X_REG_CPU_TYPE), 0u);
}

TEST(M68020State, SrWritesKeepTheModelsBitsAndSwitchStacks) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes, M68K_MODEL_68000));
  // On the 68000 A7 never comes from the MSP, since M cannot be set. The value is stored all the
  // same, and A7 takes it below once the model is a 68020 and SR sets M.
  m68x_set_reg(M68X_REG_MSP, 0x6000);
  m68x_set_reg(M68X_REG_SR, 0xffff);
  EXPECT_EQ(m.sr(), 0xa71fu);  // T0 and M do not exist
  EXPECT_EQ(m.a(7), M68020Program::kStack);  // still the ISP

  m.set_model(M68K_MODEL_68020);
  m68x_set_reg(M68X_REG_SR, 0xffff);
  EXPECT_EQ(m.sr(), 0xf71fu);
  EXPECT_EQ(m.a(7), 0x6000u);  // the MSP
  EXPECT_EQ(reg(M68X_REG_ISP), M68020Program::kStack);
  EXPECT_EQ(reg(M68X_REG_MSP), 0x6000u);

  // S cleared: A7 goes to its slot and the USP comes in.
  m68x_set_reg(M68X_REG_SR, 0x3000);
  // The slots are 0 for USP, 4 for ISP and 6 for MSP. The active stack pointer lives in regs[15]
  // and a slot is loaded when its stack becomes active, so this has to be written before S is
  // cleared.
  m68x_state.sp_slots[0] = 0x4000;
  m68x_set_reg(M68X_REG_SR, 0x0000);
  EXPECT_EQ(m.a(7), 0x4000u);
  EXPECT_EQ(reg(M68X_REG_USP), 0x4000u);  // A7 in user mode
  EXPECT_EQ(reg(M68X_REG_MSP), 0x6000u);  // the saved slot
  EXPECT_EQ(reg(M68X_REG_ISP), M68020Program::kStack);
  // In user mode the ISP is inactive, so the write goes to its slot, and A7 gets it when SR sets S
  // with M clear.
  m68x_set_reg(M68X_REG_ISP, 0x7000);
  EXPECT_EQ(m68x_state.sp_slots[4], 0x7000u);
  m68x_set_reg(M68X_REG_SR, 0x2000);
  EXPECT_EQ(m.a(7), 0x7000u);
  EXPECT_EQ(reg(M68X_REG_USP), 0x4000u);

  // The CCR alone.
  m68x_set_ccr(0x1f);
  EXPECT_EQ(m.sr(), 0x201fu);
  m68x_set_ccr(0x00);
  EXPECT_EQ(m.sr(), 0x2000u);
}

TEST(M68020State, CoreRegistersFollowTheirRules) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  // Numbers 0 to 7 are D0 to D7 and 8 to 15 are A0 to A7, so SP reads 0x100 + 15 = 0x10f.
  for (int n = 0; n < 16; ++n) m68x_set_reg(n, 0x100u + uint32_t(n));
  for (int n = 0; n < 16; ++n) EXPECT_EQ(reg(n), 0x100u + uint32_t(n));
  EXPECT_EQ(reg(M68X_REG_SP), 0x10fu);
  m68x_set_reg(M68X_REG_IR, 0x12345);
  EXPECT_EQ(reg(M68X_REG_IR), 0x2345u);
  // Three bits are kept: 0xff gives 7 and 0x0d (binary 1101) gives 5.
  m68x_set_reg(M68X_REG_SFC, 0xff);
  m68x_set_reg(M68X_REG_DFC, 0x0d);
  EXPECT_EQ(reg(M68X_REG_SFC), 7u);
  EXPECT_EQ(reg(M68X_REG_DFC), 5u);
  // The prefetch pair can be read but not set: both writes below are dropped and the old values
  // stay.
  const uint32_t pa = reg(M68X_REG_PREF_ADDR), pd = reg(M68X_REG_PREF_DATA);
  m68x_set_reg(M68X_REG_PREF_ADDR, 0x9990);
  m68x_set_reg(M68X_REG_PREF_DATA, 0x9999);
  EXPECT_EQ(reg(M68X_REG_PREF_ADDR), pa);
  EXPECT_EQ(reg(M68X_REG_PREF_DATA), pd);
  m68x_set_reg(M68X_REG_VBR, 0x800);
  m68x_set_reg(M68X_REG_CACR, 0xcac0);
  m68x_set_reg(M68X_REG_CAAR, 0xcaa0);
  m68x_set_reg(M68X_REG_PPC, 0x7770);
  EXPECT_EQ(reg(M68X_REG_VBR), 0x800u);
  EXPECT_EQ(reg(M68X_REG_CACR), 0xcac0u);
  EXPECT_EQ(reg(M68X_REG_CAAR), 0xcaa0u);
  EXPECT_EQ(reg(M68X_REG_PPC), 0x7770u);
  EXPECT_EQ(reg(32), 0u);
  EXPECT_EQ(reg(-1), 0u);
  m68x_set_reg(M68X_REG_PC, 0x12345678);
  EXPECT_EQ(m.pc(), 0x12345678u);  // kept whole

  // A context copy reads the same way.
  M68kState copy = m68x_state;
  copy.regs[2] = 0xc0b1;
  // Z is stored inverted: a flag_notz of 0 means that Z is set. SR is put together from the flag
  // fields of the context passed in, not from those of the live record.
  copy.flag_notz = 0;
  EXPECT_EQ(m68x_get_reg(&copy, 2), 0xc0b1u);
  EXPECT_EQ(m68x_get_reg(&copy, M68X_REG_SR) & 4, 4u);
}

TEST(M68020State, ContextsCopyTheWholeRecord) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  M68kState before = m68x_state;
  // A null destination asks for the size alone; the record must stay as it was.
  EXPECT_EQ(m68x_get_context(nullptr), sizeof(M68kState));
  EXPECT_EQ(std::memcmp(&before, &m68x_state, sizeof before), 0);
  M68kState copy;
  EXPECT_EQ(m68x_get_context(&copy), sizeof(M68kState));
  EXPECT_EQ(std::memcmp(&copy, &m68x_state, sizeof copy), 0);
  copy.regs[0] = 0xdead;
  m68x_set_context(nullptr);
  EXPECT_EQ(m.d(0), before.regs[0]);
  m68x_set_context(&copy);
  EXPECT_EQ(m.d(0), 0xdeadu);
}

// ---- state saving -----------------------------------------------------------------

TEST(M68020SaveState, EveryRegisterAndTheStopWordComeBack) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  for (int n = 0; n < 16; ++n) m68x_state.regs[n] = 0x1000u * uint32_t(n + 1);
  // USP and MSP are inactive here, so both go to their slots. The SR write after them sets M,
  // which saves A7 (0x1000 * 16 = 0x10000) as the ISP and loads 0x3333, leaving three different
  // stack pointers to restore.
  m68x_set_reg(M68X_REG_USP, 0x1111);
  m68x_set_reg(M68X_REG_MSP, 0x3333);
  m68x_set_reg(M68X_REG_SR, 0x371b);  // S, M, mask 7, X N V C
  m68x_state.vbr = 0x400;
  m68x_state.sfc = 5;
  m68x_state.dfc = 6;
  m68x_state.cacr = 0xc;
  m68x_state.caar = 0xca;
  m68x_state.prev_pc = 0x3fe;
  m68x_state.irq_level = 0x300;
  m68x_state.irq_cycles = 30;
  m68x_state.stop_state = 3;
  const M68kState saved = m68x_state;
  const std::vector<uint8_t> file = zolt_test::save_state_bytes();

  m68x_reset();
  // The load starts from user mode, while the saved SR has S and M set. If the SR were restored
  // through the ordinary stack switch, the loaded A7 would be exchanged with a slot.
  m68x_set_reg(M68X_REG_SR, 0x0000);
  m68x_state.stop_state = 0;
  m68x_state.irq_level = 0;
  zolt_test::load_state_bytes(file);
  const M68kState& s = m68x_state;
  EXPECT_EQ(std::memcmp(s.regs, saved.regs, sizeof s.regs), 0);
  for (int slot : {0, 4, 6}) EXPECT_EQ(s.sp_slots[slot], saved.sp_slots[slot]) << slot;
  EXPECT_EQ(m.sr(), 0x371bu);
  EXPECT_EQ(m.a(7), saved.regs[15]);  // no stack pointer moved by the SR
  EXPECT_EQ(s.pc, saved.pc);
  EXPECT_EQ(s.prev_pc, 0x3feu);
  EXPECT_EQ(s.vbr, 0x400u);
  EXPECT_EQ(s.sfc, 5u);
  EXPECT_EQ(s.dfc, 6u);
  EXPECT_EQ(s.cacr, 0xcu);
  EXPECT_EQ(s.caar, 0xcau);
  EXPECT_EQ(s.irq_level, 0x300u);
  EXPECT_EQ(s.irq_cycles, 30u);
  EXPECT_EQ(s.stop_state, 3u);
  EXPECT_EQ(s.prefetch_addr, saved.prefetch_addr);
  EXPECT_EQ(s.prefetch_data, saved.prefetch_data);
}

TEST(M68020SaveState, ALoadedMachineRunsOnIdentically) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  m68x_set_reg(M68X_REG_SR, 0x2000);
  // One step first, so that the state saved is not that of a fresh reset.
  m.step();
  const std::vector<uint8_t> file = zolt_test::save_state_bytes();
  std::vector<uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(uint32_t(m.step()));
  const M68kState end = m68x_state;
  // The record holds no memory, so the long on top of the stack is compared on its own.
  const uint32_t frames = m.lng(end.regs[15]);

  zolt_test::load_state_bytes(file);
  std::vector<uint32_t> second;
  for (int i = 0; i < 5; ++i) second.push_back(uint32_t(m.step()));
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::memcmp(&m68x_state, &end, sizeof end), 0);
  EXPECT_EQ(m.lng(m68x_state.regs[15]), frames);
}

// ---- the CPU-interface entry -----------------------------------------------------

TEST(M68020Entry, TheTypeTableCarriesEntry3) {
  cpuintrf_restore_table();
  EXPECT_EQ(cpuintrf_init(), 0);  // the ID check would end the program
  const CpuInterface& e = cpuintrf[CPU_M68020];
  EXPECT_EQ(e.type_id, 3u);
  EXPECT_EQ(e.init, m68020_init);
  EXPECT_EQ(e.execute, m68020_execute);
  EXPECT_EQ(e.burn, nullptr);
  EXPECT_EQ(e.get_cycle_table, nullptr);
  EXPECT_EQ(e.num_irqs, 8u);
  EXPECT_EQ(e.default_vector, -1);
  EXPECT_EQ(e.icount, &m68x_icount);
  EXPECT_EQ(e.irq_int, -1);
  // Bus width, accessors, address bits, byte order and alignment describe one bus, big-endian with
  // 32 bits of data and of address, and have to be changed together.
  EXPECT_EQ(e.databus_width, 32u);
  EXPECT_EQ(e.memory_read, memory_readbyte_d32be_a32);
  EXPECT_EQ(e.set_op_base, memory_set_opbase_d32be_a32);
  EXPECT_EQ(e.address_bits, 32u);
  EXPECT_EQ(e.endianess, 1u);
  EXPECT_EQ(e.align_unit, 4u);
  EXPECT_EQ(e.max_inst_len, 10u);
}

TEST(M68020Entry, InterfaceRegistersMapToTheCore) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  struct Case {
    int iface, core;
    // False where a write through the interface is dropped. For the previous PC that is a rule of
    // m68020_set_reg, as the core itself accepts a write to M68X_REG_PPC; the prefetch pair is
    // refused by the core as well.
    bool settable;
  };
  const Case cases[] = {
      {M68K_PC, M68X_REG_PC, true},          {REG_PC, M68X_REG_PC, true},
      {M68K_SP, M68X_REG_SP, true},          {REG_SP, M68X_REG_SP, true},
      {M68K_ISP, M68X_REG_ISP, true},        {M68K_USP, M68X_REG_USP, true},
      {M68K_MSP, M68X_REG_MSP, true},        {M68K_VBR, M68X_REG_VBR, true},
      {M68K_CACR, M68X_REG_CACR, true},      {M68K_CAAR, M68X_REG_CAAR, true},
      {M68K_PREF_ADDR, M68X_REG_PREF_ADDR, false}, {M68K_PREF_DATA, M68X_REG_PREF_DATA, false},
      {REG_PREVIOUSPC, M68X_REG_PPC, false}, {M68K_D0, 0, true},
      {M68K_D7, 7, true},                    {M68K_A0, 8, true},
      {M68K_A6, 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iface);
    // Read afresh for each case, since several interface numbers share one core register and an
    // earlier case may have changed it.
    const uint32_t before = reg(c.core);
    EXPECT_EQ(m68020_get_reg(c.iface), before);
    m68020_set_reg(c.iface, 0x00abcd10);
    EXPECT_EQ(reg(c.core), c.settable ? 0x00abcd10u : before);
  }
  // SR and SFC drop the bits they do not have, so the value used in the loop would not read back
  // whole. SFC keeps 0x1f & 7 = 7.
  m68020_set_reg(M68K_SR, 0x2704);
  EXPECT_EQ(m68020_get_reg(M68K_SR), 0x2704u);
  m68020_set_reg(M68K_SFC, 0x1f);
  EXPECT_EQ(m68020_get_reg(M68K_SFC), 7u);
  EXPECT_EQ(m68020_get_reg(0), 0u);
  EXPECT_EQ(m68020_get_reg(30), 0u);
}

TEST(M68020Entry, StackContentsAreLongsFromTheTop) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  m.set_lng(0x800, 0x11223344);
  m.set_lng(0x804, 0x55667788);
  // REG_SP_CONTENTS - n is the long at A7 + 4 * n, so the numbers go down as the addresses go up:
  // n = 1 is 0x804.
  m68020_set_reg(M68K_A7, 0x800);
  EXPECT_EQ(m68020_get_reg(REG_SP_CONTENTS), 0x11223344u);
  EXPECT_EQ(m68020_get_reg(REG_SP_CONTENTS - 1), 0x55667788u);
  m68020_set_reg(REG_SP_CONTENTS - 1, 0xdeadbeef);
  EXPECT_EQ(m.lng(0x804), 0xdeadbeefu);
  EXPECT_EQ(m.lng(0x800), 0x11223344u);

  // Nothing above 0xfffffc, however the sum would wrap.
  m68020_set_reg(M68K_A7, 0xfffffc);
  EXPECT_EQ(m68020_get_reg(REG_SP_CONTENTS - 1), 0u);
  // 0xfffffff0 + 4 * 4 wraps to 0 in 32 bits. Address 0 holds the initial stack pointer, so a
  // wrapped write would show as a change from kStack.
  m68020_set_reg(M68K_A7, 0xfffffff0);
  m68020_set_reg(REG_SP_CONTENTS - 4, 0x12345678);
  EXPECT_EQ(m68020_get_reg(REG_SP_CONTENTS - 4), 0u);
  EXPECT_EQ(m.lng(0), M68020Program::kStack);
  m68020_set_reg(M68K_A7, 0);
  // The lowest int, written this way because 2147483648 does not fit a 32-bit int. It is the
  // largest distance below REG_SP_CONTENTS that a caller can ask for, and even with A7 at 0 it has
  // to read as 0.
  EXPECT_EQ(m68020_get_reg(-0x7fffffff - 1), 0u);
}

TEST(M68020Entry, InfoTextsAndLayouts) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  for (int n = 0; n < 8; ++n) {
    m68x_state.regs[n] = 0xd0000000u + uint32_t(n);
    m68x_state.regs[8 + n] = 0xa0000000u + uint32_t(n);
  }
  // With S set and M clear these two are inactive and go to their slots. A7, 0xa0000007, stays the
  // ISP, which is why SP, ISP and A7 below give the same number.
  m68x_set_reg(M68X_REG_MSP, 0x600);
  m68x_set_reg(M68X_REG_USP, 0x500);
  // 0x2715 is S, mask 7, X, Z and C, which prints as ..S..III...X.Z.C; a clear flag and a bit with
  // no meaning both give a dot.
  m68x_set_reg(M68X_REG_SR, 0x2715);
  m68x_state.pc = 0x1234;
  m68x_state.vbr = 0x800;
  m68x_state.sfc = 1;
  m68x_state.dfc = 5;
  m68x_state.cacr = 0xc;
  m68x_state.caar = 0xca;
  m68x_state.prefetch_addr = 0x1230;
  m68x_state.prefetch_data = 0x4e714afc;
  struct Case {
    int query;
    const char* text;
  };
  // Register labels take three characters, padded or shortened, so CACR prints as CCR and CAAR as
  // CAR. A query with no text gives an empty string, not null.
  const Case cases[] = {
      {M68K_PC, "PC :00001234"},   {M68K_SP, "SP :A0000007"},   {M68K_ISP, "ISP:A0000007"},
      {M68K_USP, "USP:00000500"},  {M68K_MSP, "MSP:00000600"},  {M68K_SR, "SR :2715"},
      {M68K_VBR, "VBR:00000800"},  {M68K_SFC, "SFC:1"},         {M68K_DFC, "DFC:5"},
      {M68K_CACR, "CCR:0000000C"}, {M68K_CAAR, "CAR:000000CA"}, {M68K_PREF_ADDR, "PAR:00001230"},
      {M68K_PREF_DATA, "PDA:4E714AFC"}, {M68K_D0, "D0 :D0000000"}, {M68K_D7, "D7 :D0000007"},
      {M68K_A0, "A0 :A0000000"},   {M68K_A7, "A7 :A0000007"},   {CPU_INFO_FLAGS, "..S..III...X.Z.C"},
      {CPU_INFO_NAME, "68020"},    {CPU_INFO_FAMILY, "Motorola 68K"}, {CPU_INFO_VERSION, "3.2"},
      {CPU_INFO_FILE, "src/cpu/m68000/m68kzolt.cpp"}, {0, ""}, {30, ""}, {-1, ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(m68020_info(nullptr, c.query), c.text) << c.query;
  EXPECT_STRNE(m68020_info(nullptr, CPU_INFO_CREDITS), "");

  m68x_set_reg(M68X_REG_SR, 0xf71f);
  EXPECT_STREQ(m68020_info(nullptr, CPU_INFO_FLAGS), "TtSM.III...XNZVC");
  M68kState copy = m68x_state;
  copy.regs[3] = 0x33;
  EXPECT_STREQ(m68020_info(&copy, M68K_D3), "D3 :00000033");

  const uint8_t reg_layout[] = {1, 5, 0xff, 6, 3, 0xff, 8, 4, 0xff, 9, 7, 0xff, 14, 22, 0xff, 15, 23, 0xff,
                                16, 24, 0xff, 17, 25, 0xff, 18, 26, 0xff, 19, 27, 0xff, 20, 28, 0xff, 21, 29, 0};
  const uint8_t win_layout[] = {48, 0, 32, 13, 0, 0, 47, 13, 0, 14, 47, 8, 48, 14, 32, 8, 0, 23, 80, 1};
  EXPECT_EQ(std::memcmp(m68020_info(nullptr, CPU_INFO_REG_LAYOUT), reg_layout, sizeof reg_layout), 0);
  EXPECT_EQ(std::memcmp(m68020_info(nullptr, CPU_INFO_WIN_LAYOUT), win_layout, sizeof win_layout), 0);
}

TEST(M68020Entry, ThirtyTwoTextsStayValidAtOnce) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  std::vector<const char*> texts;
  // Each call has to hand out a buffer of its own, and the texts are compared only after the last
  // call. With one shared buffer they would all read as the last value, 0000001F.
  for (int i = 0; i < 32; ++i) {
    m68x_state.regs[0] = uint32_t(i);
    texts.push_back(m68020_info(nullptr, M68K_D0));
  }
  std::set<const char*> distinct(texts.begin(), texts.end());
  EXPECT_EQ(distinct.size(), 32u);
  for (int i = 0; i < 32; ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "D0 :%08X", i);
    EXPECT_STREQ(texts[size_t(i)], expected);
  }
}

TEST(M68020Entry, DisassemblyIsTheOpcodeWord) {
  M68020Machine m;
  M68020Program p;
  p.word(0x402, 0x4e71);
  ASSERT_TRUE(m.load(p.bytes));
  char buffer[16];
  EXPECT_EQ(m68020_dasm(buffer, 0x402), 2u);
  EXPECT_STREQ(buffer, "$4E71");
  EXPECT_EQ(m68020_dasm(buffer, 0x400), 2u);
  EXPECT_STREQ(buffer, "$4AFC");
  EXPECT_EQ(m68020_dasm(buffer, 0x00f00000), 2u);  // nothing there: all ones
  EXPECT_STREQ(buffer, "$FFFF");
}

// Accesses of the handler range as (kind, byte address, width).
struct Seen {
  char kind;
  uint32_t address;
  int width;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen() {
  std::vector<Seen> out;
  for (const auto& a : M68020Machine::io_log) out.push_back({a.write ? 'w' : 'r', a.address(), a.width()});
  return out;
}
// GoogleTest finds this overload by the argument's type and uses it to print the accesses when a
// comparison fails.
void PrintTo(const Seen& s, std::ostream* os) { *os << s.kind << std::hex << s.address << "/" << s.width; }

TEST(M68020Entry, OddAndUnalignedAccessesAreSplit) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  // A compile-time constant, so the lambdas below can use it without a capture; only captureless
  // lambdas convert to the plain function pointer in Case.
  constexpr uint32_t B = M68020Machine::kIoBase + 0x100;
  M68020Machine::io_read_value = 0x11223344;
  struct Case {
    const char* name;
    void (*access)();
    std::vector<Seen> expected;
  };
  // Each piece is as wide as its alignment allows: a long at an odd address gives a byte, then a
  // word at the next even address, then the last byte. read32 at B + 3 is thus split at B + 3, B +
  // 4 and B + 6. A word at an odd address becomes two bytes even when both lie in one aligned
  // long, as at B + 1.
  const Case cases[] = {
      {"read16 even", [] { m68x_memory.read16(B + 2); }, {{'r', B + 2, 2}}},
      {"read16 odd", [] { m68x_memory.read16(B + 1); }, {{'r', B + 1, 1}, {'r', B + 2, 1}}},
      {"read32 aligned", [] { m68x_memory.read32(B); }, {{'r', B, 4}}},
      {"read32 4k+1", [] { m68x_memory.read32(B + 1); }, {{'r', B + 1, 1}, {'r', B + 2, 2}, {'r', B + 4, 1}}},
      {"read32 4k+2", [] { m68x_memory.read32(B + 2); }, {{'r', B + 2, 2}, {'r', B + 4, 2}}},
      {"read32 4k+3", [] { m68x_memory.read32(B + 3); }, {{'r', B + 3, 1}, {'r', B + 4, 2}, {'r', B + 6, 1}}},
      {"write16 odd", [] { m68x_memory.write16(B + 3, 0xabcd); }, {{'w', B + 3, 1}, {'w', B + 4, 1}}},
      {"write32 4k+1", [] { m68x_memory.write32(B + 1, 0x1234); }, {{'w', B + 1, 1}, {'w', B + 2, 2}, {'w', B + 4, 1}}},
      {"write32 4k+2", [] { m68x_memory.write32(B + 2, 0x1234); }, {{'w', B + 2, 2}, {'w', B + 4, 2}}},
  };
  for (const Case& c : cases) {
    // io_log is static and collects every access, so each case has to start with it empty.
    M68020Machine::io_log.clear();
    c.access();
    EXPECT_EQ(seen(), c.expected) << c.name;
  }

  // The values put together: the lanes of 0x11223344 at each address.
  EXPECT_EQ(m68x_memory.read16(B + 1), 0x2233u);
  // Each aligned long reads as 0x11223344. From B + 1 come 0x22, then 0x3344, then 0x11 out of the
  // next long.
  EXPECT_EQ(m68x_memory.read32(B + 1), 0x22334411u);
  EXPECT_EQ(m68x_memory.read32(B + 2), 0x33441122u);
  // And in RAM, a long at an odd address round trips.
  m68x_memory.write32(0x901, 0xa1b2c3d4);
  EXPECT_EQ(m.byte(0x901), 0xa1u);
  EXPECT_EQ(m.word(0x902), 0xb2c3u);
  EXPECT_EQ(m.byte(0x904), 0xd4u);
  EXPECT_EQ(m68x_memory.read32(0x901), 0xa1b2c3d4u);
  EXPECT_EQ(m68x_memory.read16(0x903), 0xc3d4u);
}

TEST(M68020Entry, SetContextReinstallsTheInterfaceAfterAnotherCpu) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  M68kState copy = m68x_state;
  m68x_memory = m68ec020_memory_interface;  // as another CPU of the family left it
  // m68x_memory is a global outside the record, so copying the registers alone would leave the
  // 68020 running through the 24-bit accessors.
  m68020_set_context(&copy);
  EXPECT_EQ(m68x_memory.read8, m68020_memory_interface.read8);
  EXPECT_EQ(m68x_memory.read32, m68020_read32);
  EXPECT_EQ(m68x_memory.change_pc, m68020_change_pc);
  EXPECT_EQ(m68x_memory.opcode_xor, 2u);
  EXPECT_EQ(m68x_memory.read8_pcrel, nullptr);
  // The 68EC020's constant: the 24-bit accessors.
  EXPECT_EQ(m68ec020_memory_interface.read8, memory_readbyte_d32be_a24);
  EXPECT_EQ(m68ec020_memory_interface.write8, memory_writebyte_d32be_a24);
  EXPECT_EQ(m68ec020_memory_interface.opcode_xor, 2u);
}

}  // namespace
