// Registration of RAM ranges and banks with the state registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fileio.h"
#include "neogeo_style.h"
#include "state.h"
#include "support/zipbuilder.h"

using namespace memtest;

namespace {

TEST_F(NeoGeoStyle, RegistersRamRangesAndNamedBanks) {
  ASSERT_EQ(start(), 1);
  const std::vector<std::string> expected = {
      "memory/0/006a0000-006a1fff/4096",  // RAM behind a sparse bank
      "memory/0/00d00000-00d0ffff/32768", // a handler range with a base pointer
      "memory/1/0000f800-0000ffff/2048",
      "*bank/1/ram/32768",  // written: saved wherever the bank points
      "bank/3/ram/65536",
      "bank/4/ram/524288",
      "bank/5/ram/2048",
      "bank/6/ram/4096",
      "bank/7/ram/8192",
      "bank/8/ram/16384",
  };
  EXPECT_EQ(registrations, expected);
}

// Overlaps, adjacency and the bank size on one small 8-bit machine.
void fn_w(uint32_t, uint8_t) {}
uint8_t fn_r(uint32_t) { return 0; }

const MemoryReadRange state_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_8),
    {0x0000, 0x0fff, MRA_ROM},      // read as ROM ...
    {0x2000, 0x20ff, MRA_BANK(2)},  // bank 2 named twice, the larger size wins
    {0x3000, 0x33ff, MRA_BANK(2)},
    {0x4000, 0x4fff, fn_r},
    MEMORY_END,
};
const MemoryWriteRange state_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8),
    {0x0000, 0x0fff, MWA_RAM},  // ... written as RAM: saved
    {0x1000, 0x17ff, MWA_RAM},  // adjacent RAM entries: one entry
    {0x1800, 0x1fff, MWA_RAM},
    {0x2000, 0xffff, fn_w},     // everything else a handler
    MEMORY_END,
};

TEST_F(MemoryMachine, OverlapsAdjacencyAndBankSizes) {
  // 24 address bits: no whole-region entry, so only the maps count.
  cpuintrf[CPU_Z80] = make_cpu<CPU_Z80>(8, memory_readbyte_d8_a24, memory_writebyte_d8_a24, memory_set_opbase_d8_a24, 24);
  machine.cpu[0] = CpuSlot{CPU_Z80, 1, state_read, state_write, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* region = add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  const std::vector<std::string> expected = {"memory/0/00000000-00001fff/8192", "bank/2/ram/1024"};
  EXPECT_EQ(registrations, expected);
  EXPECT_EQ(bank_base[2], region + 0x2000);
}

TEST_F(MemoryMachine, SmallCpuSavesItsWholeRegion) {
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0x7fff, MRA_ROM}, MEMORY_END};
  const MemoryWriteRange w[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_8), {0x0000, 0x7fff, MWA_ROM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 1, r, w, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* region = add_region(REGION_CPU1, 0x20000);
  ASSERT_EQ(start(), 1);
  // The open addresses behind the ROM are RAM of the unmapped handlers.
  const std::vector<std::string> expected = {"memory/0/00008000-0000ffff/32768"};
  EXPECT_EQ(registrations, expected);
  EXPECT_EQ(last_registered_data, region + 0x8000);
}

// Adjacent RAM ranges in different host blocks: the region and a backing
// block for a range with a base pointer that starts inside the region and
// ends past it. Each piece is registered at its own memory.
void based_w(uint32_t, uint8_t) {}
uint8_t* based_base;

TEST_F(MemoryMachine, RunsAreCutWhereTheHostMemoryChanges) {
  cpuintrf[CPU_Z80] = make_cpu<CPU_Z80>(8, memory_readbyte_d8_a24, memory_writebyte_d8_a24, memory_set_opbase_d8_a24, 24);
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0x0fff, MRA_RAM}, MEMORY_END};
  const MemoryWriteRange w[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_8),
                                {0x0000, 0x0fff, MWA_RAM},
                                {0x1000, 0x2fff, based_w, &based_base},
                                MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 1, r, w, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* region = add_region(REGION_CPU1, 0x2000);
  ASSERT_EQ(start(), 1);
  // The based range lives in a backing block of its own, outside the region.
  ASSERT_TRUE(based_base < region || based_base >= region + 0x2000);
  const std::vector<std::string> expected = {"memory/0/00000000-00000fff/4096", "memory/0/00001000-00002fff/8192"};
  EXPECT_EQ(registrations, expected);
  EXPECT_EQ(last_registered_data, based_base);
}

// A driver that points a written bank at its own memory after start-up: a
// saved state holds that memory, and loading it restores it there.
TEST_F(NeoGeoStyle, WrittenBankIsSavedAndLoadedWhereItPointsNow) {
  memory_state_registrar = saved_registrar;  // the real registry
  state_save_clear_all();
  ASSERT_EQ(start(), 1);
  static uint8_t work_ram[0x10000];
  for (size_t i = 0; i < sizeof work_ram; i++) work_ram[i] = static_cast<uint8_t>(i ^ 0x5a);
  memory_set_bank_base(1, work_ram);

  zolt_test::TempDir dir;
  std::string path = dir / "s.sta";
  FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  FakeFileHandle h{};
  h.kind = FAKEFILE_PLAIN;
  h.file = f;
  state_save_save_begin(&h);
  state_save_save_entries();
  ASSERT_EQ(state_save_save_end(), 0);
  std::memset(work_ram, 0, sizeof work_ram);
  std::rewind(f);
  ASSERT_EQ(state_save_load_open(&h), 0);
  state_save_load_entries();
  state_save_load_end();
  std::fclose(f);
  for (size_t i = 0; i < sizeof work_ram; i++) ASSERT_EQ(work_ram[i], static_cast<uint8_t>(i ^ 0x5a)) << i;
  state_save_clear_all();
}

}  // namespace
