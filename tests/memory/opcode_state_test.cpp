// The op-code words a CPU takes back when it is switched in again: its saved
// derivation and its switch context must follow every change to the maps,
// banks, overrides and tables made while the CPU was switched out.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/m68000/m68kregs.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "memory_internal.h"
#include "neogeo_style.h"
#include "state.h"
#include "support/fixtures.h"
#include "support/ram_machine.h"

using namespace memtest;

namespace {

// ---- the memory system alone, on the fixture's stand-in CPUs ---------------

TEST_F(NeoGeoStyle, ASwitchedOutCpuTakesItsPageFromTheBankItsMapsNowName) {
  ASSERT_EQ(start(), 1);
  uint8_t* first = rom68k;
  memory_set_bank_base(4, first);
  push(0);
  memory_set_opbase_d16be_a24(0x200040);
  uint16_t w;
  std::memcpy(&w, first + 0x40, 2);
  EXPECT_EQ(cpu_readop16(0x200040), w);
  pop();

  // The Z80 runs and moves the 68000's bank meanwhile.
  push(1);
  memory_set_opbase_d8_a16(0x0000);
  memory_set_bank_base(4, bank4_alt);
  pop();

  push(0);
  EXPECT_EQ(opcode_entry, OPCODE_ENTRY_REDERIVE);
  EXPECT_EQ(opcode_base, reinterpret_cast<uintptr_t>(rom68k));  // the switch gives the region base
  memory_set_opbase_d16be_a24(0x200040);
  std::memcpy(&w, bank4_alt + 0x40, 2);
  EXPECT_EQ(cpu_readop16(0x200040), w);
  uintptr_t derived = opcode_base;
  pop();

  // Back again with nothing changed: the same words as the derivation gave.
  push(1);
  pop();
  push(0);
  memory_set_opbase_d16be_a24(0x200040);
  EXPECT_EQ(opcode_base, derived);
  EXPECT_EQ(cpu_readop16(0x200040), w);
  // Another page of the same bank keeps the base; a RAM page takes its own.
  memory_set_opbase_d16be_a24(0x000400);
  std::memcpy(&w, rom68k + 0x400, 2);
  EXPECT_EQ(cpu_readop16(0x400), w);
  EXPECT_EQ(cpu_readop16(0x200040), 0xffff);
}

int32_t override_calls;
int32_t count_override(int32_t pc) {
  override_calls++;
  return pc;
}

// Two calls into the 68000 between slices: the second switch has nothing to
// copy when nothing was written in between, and gives the switch's words
// again after anything that moved the op-code words in between.
TEST_F(NeoGeoStyle, ASecondSwitchInGivesTheSwitchWordsAgainAfterAnyChange) {
  struct Case {
    const char* name;
    opbase_handler override_before;  // in place before the first switch
    void (*between)();
  };
  const Case cases[] = {
      {"nothing", nullptr, [] {}},
      {"a derivation in RAM", nullptr, [] { memory_set_opbase_d16be_a24(0x000400); }},
      {"a derivation in the bank", nullptr, [] { memory_set_opbase_d16be_a24(0x200040); }},
      {"the op-code bank moved", nullptr,
       [] {
         memory_set_opbase_d16be_a24(0x200040);
         memory_set_bank_base(4, bank4_alt);
       }},
      {"an override set", nullptr, [] { memory_set_opbase_override(0, count_override); }},
      {"an override that sets the bases", own_bases, [] { memory_set_opbase_d16be_a24(0x000400); }},
  };
  ASSERT_EQ(start(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory_set_bank_base(4, rom68k);
    memory_set_opbase_override(0, c.override_before);
    push(1);  // the Z80's context first, as after its slice
    pop();
    push(0);
    const MemoryActiveContext first = memory_active;
    EXPECT_EQ(first.words.entry, OPCODE_ENTRY_REDERIVE);
    EXPECT_EQ(first.opcode.base, reinterpret_cast<uintptr_t>(rom68k));
    c.between();
    pop();
    push(0);
    EXPECT_EQ(opcode_entry, OPCODE_ENTRY_REDERIVE);
    EXPECT_EQ(opcode_base, first.opcode.base);
    EXPECT_EQ(opcode_arg_base, first.opcode.arg_base);
    EXPECT_EQ(opcode_lo, first.opcode.lo);
    EXPECT_EQ(opcode_hi, first.opcode.hi);
    EXPECT_EQ(opcode_pc_lo, first.opcode.pc_lo);
    EXPECT_EQ(cur_opbase_override, memory_internal::cpudata[0].opbase);
    EXPECT_EQ(memory_internal::active_cpu, 0);
    pop();
    memory_set_opbase_override(0, nullptr);
  }
}

// Each change made alone while the 68000 is switched out, then a switch in.
TEST_F(NeoGeoStyle, OverridesRegionsAndTablesSetWhileSwitchedOutReachTheNextSwitch) {
  ASSERT_EQ(start(), 1);
  push(0);
  memory_set_opbase_d16be_a24(0x000400);
  pop();

  // Enough small handler ranges to grow the 68000's read table (it moves).
  push(1);
  for (uint32_t i = 0; i < 12; i++) install_mem_read16_handler(0, 0xe00000 + i * 0x1000, 0xe00001 + i * 0x1000, word_r);
  pop();
  push(0);
  EXPECT_EQ(cur_memory_read_table, cpu(0).mem.read.table);
  EXPECT_EQ(memory_readword_d16be_a24(0xe0b000), 0xabcd);
  pop();

  // A new op-code region is the next switch's region base.
  push(1);
  memory_set_cpu_base(0, rom68k + 0x1000, 0x1000);
  pop();
  push(0);
  EXPECT_EQ(opcode_base, reinterpret_cast<uintptr_t>(rom68k + 0x1000));
  EXPECT_EQ(opcode_hi, reinterpret_cast<uintptr_t>(rom68k + 0x2000));
  pop();

  push(1);
  memory_set_opbase_override(0, count_override);
  pop();
  override_calls = 0;
  push(0);
  EXPECT_EQ(cur_opbase_override, count_override);
  memory_set_opbase_d16be_a24(0x000400);
  EXPECT_EQ(override_calls, 1);
  memory_set_opbase_override(0, nullptr);
  pop();

}

// ---- the real 68000, switched out while another CPU moves its bank ----------

using namespace zolt_test;

const MemoryReadRange banked_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, 0x00ffff, MRA_RAM},
    {0x200000, 0x200fff, MRA_BANK(1)},
    MEMORY_END,
};
const MemoryWriteRange banked_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, 0x00ffff, MWA_RAM},
    MEMORY_END,
};

std::vector<uint8_t> bank_a, bank_b;
int32_t banked_override_calls;
int32_t banked_override(int32_t pc) {
  banked_override_calls++;
  return pc;
}
// CPU 1's port: its first write moves CPU 0's bank, its second installs an
// op-code override for CPU 0, both while CPU 0 is switched out.
int port_writes;
void port_w(uint32_t, uint16_t, uint32_t) {
  if (++port_writes == 1) memory_set_bank_base(1, bank_b.data());
  else if (port_writes == 3) memory_set_opbase_override(0, banked_override);
}
const MemoryReadRange pair_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, 0x00ffff, MRA_RAM},
    MEMORY_END,
};
const MemoryWriteRange pair_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x008000, 0x008003, port_w},
    {0x000000, 0x00ffff, MWA_RAM},
    MEMORY_END,
};

TEST(SavedOpcodeState, TheCpuRunsFromTheBankAnotherCpuMovedWhileItWasSwitchedOut) {
  std::vector<uint8_t> bin = read_file(fixture_path("m68k_banked.bin"));
  ASSERT_GE(bin.size(), 0x3000u);
  std::vector<uint8_t> ram0 = host_words(std::vector<uint8_t>(bin.begin(), bin.begin() + 0x1000), 0x10000);
  bank_a = host_words(std::vector<uint8_t>(bin.begin() + 0x1000, bin.begin() + 0x2000), 0x1000);
  bank_b = host_words(std::vector<uint8_t>(bin.begin() + 0x2000, bin.begin() + 0x3000), 0x1000);
  std::vector<uint8_t> pair = read_file(fixture_path("m68k_pair0.bin"));
  ASSERT_FALSE(pair.empty());
  std::vector<uint8_t> ram1 = host_words(pair, 0x10000);

  MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000, 12000000, banked_read, banked_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.cpu[1] = {CPU_M68000, 12000000, pair_read, pair_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  MachineInPlace in_place(&machine, "tests/memory", "banked");
  in_place.region(0, {ram0.data(), 0x10000, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE});
  in_place.region(1, {ram1.data(), 0x10000, REGION_CPU2, ROMREGION_16BIT | ROMREGION_BE});

  ASSERT_TRUE(start_cpus_and_memory());
  memory_set_bank_base(1, bank_a.data());
  port_writes = 0;
  banked_override_calls = 0;
  cpunum_reset(0, nullptr, nullptr);
  cpunum_reset(1, nullptr, nullptr);

  // Bank copy A stamps 0x1111.
  for (int slice = 0; slice < 3; slice++) cpunum_execute(0, 200);
  EXPECT_EQ(host_word(ram0, 0x4000), 0x1111);
  ram0[0x4000] = ram0[0x4001] = 0;

  // CPU 1 runs until its first long write moves CPU 0's bank to copy B.
  while (port_writes < 1) cpunum_execute(1, 50);
  for (int slice = 0; slice < 3; slice++) cpunum_execute(0, 200);
  EXPECT_EQ(host_word(ram0, 0x4000), 0x2222);
  EXPECT_EQ(cpunum_get_reg(0, M68K_PC) & 0xfff000, 0x200000u);

  // Its next long write installs CPU 0's override: CPU 0's next slice asks it.
  while (port_writes < 3) cpunum_execute(1, 50);
  cpunum_execute(0, 200);
  EXPECT_GE(banked_override_calls, 1);
  EXPECT_EQ(host_word(ram0, 0x4000), 0x2222);

  memory_teardown();
  cpuintrf_exit_cpu(1);
  cpuintrf_exit_cpu(0);
  state_save_clear_all();
}

// Slices of changing lengths end with the PC now in RAM, now in the bank:
// each switch in must give the words of the block the PC is in, not those
// of the block of the last switch.
TEST(SavedOpcodeState, EachSliceStartsFromTheBlockItsPcIsIn) {
  std::vector<uint8_t> bin = read_file(fixture_path("m68k_hop.bin"));
  ASSERT_GE(bin.size(), 0x2000u);
  std::vector<uint8_t> ram = host_words(std::vector<uint8_t>(bin.begin(), bin.begin() + 0x1000), 0x10000);
  std::vector<uint8_t> bank = host_words(std::vector<uint8_t>(bin.begin() + 0x1000, bin.begin() + 0x2000), 0x1000);

  MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000, 12000000, banked_read, banked_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  MachineInPlace in_place(&machine, "tests/memory", "hop");
  in_place.region(0, {ram.data(), 0x10000, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE});

  ASSERT_TRUE(start_cpus_and_memory());
  memory_set_bank_base(1, bank.data());
  cpunum_reset(0, nullptr, nullptr);

  int in_bank = 0;
  for (int slice = 0; slice < 200; slice++) {
    cpunum_execute(0, 5 + (slice % 13) * 3);
    uint32_t pc = cpunum_get_reg(0, M68K_PC);
    ASSERT_TRUE(pc - 0x400 < 0x10 || pc - 0x200000 < 0x10) << "slice " << slice << " PC " << pc;
    if (pc >= 0x200000) in_bank++;
  }
  EXPECT_GT(in_bank, 20);
  EXPECT_LT(in_bank, 180);
  int ram_count = host_word(ram, 0x4000), bank_count = host_word(ram, 0x4002);
  EXPECT_GT(bank_count, 50);
  EXPECT_TRUE(ram_count == bank_count || ram_count == bank_count + 1) << ram_count << " " << bank_count;

  memory_teardown();
  cpuintrf_exit_cpu(0);
  state_save_clear_all();
}

}  // namespace
