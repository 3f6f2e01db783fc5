// Building the handler tables from the maps: indices, geometry, subtables,
// sparse banks, backing memory, map checks and the limits.
#include <gtest/gtest.h>
#include <unistd.h>

#include "neogeo_style.h"

using namespace memtest;

namespace {

TEST_F(NeoGeoStyle, TablesHoldTheMapsIndices) {
  ASSERT_EQ(start(), 1);
  // Geometry of the two buses.
  EXPECT_EQ(cpu(0).mem.l1, 13);
  EXPECT_EQ(cpu(0).mem.l2, 10);
  EXPECT_EQ(cpu(1).mem.l1, 12);
  EXPECT_EQ(cpu(1).mem.l2, 4);
  EXPECT_EQ(cpu(1).port.address_mask, 0xffu);  // no 16-bit port flag

  // ROM reads as RAM, writes as ROM.
  EXPECT_EQ(index_of(0, 0x001000), STATIC_RAM);
  EXPECT_EQ(index_of(0, 0x001000, true), STATIC_ROM);
  EXPECT_EQ(index_of(0, 0x100000), 1u);
  EXPECT_EQ(index_of(0, 0x2fffff), 4u);
  EXPECT_EQ(index_of(0, 0xc00000), 3u);
  // Sparse RAM gets the first bank no map names; both directions share it.
  EXPECT_EQ(index_of(0, 0x6a0000), 2u);
  EXPECT_EQ(index_of(0, 0x6a1fff, true), 2u);
  EXPECT_EQ(bank_base[2], memory_find_base(0, 0x6a0000));
  EXPECT_NE(bank_base[2], nullptr);
  // Unmapped everywhere else.
  EXPECT_EQ(index_of(0, 0x400000), STATIC_UNMAP);
  EXPECT_EQ(index_of(0, 0x300002), STATIC_UNMAP);

  // The word handler: one subtable for the 2 KB block at 0x300000 whose
  // other entries keep the block's old index.
  uint32_t sel = level1_of(0, 0x300000);
  EXPECT_GE(sel, SUBTABLE_FIRST);
  EXPECT_EQ(cpu(0).mem.read.subtables_in_use, 1);
  uint32_t dyn = index_of(0, 0x300000);
  EXPECT_GE(dyn, DYNAMIC_FIRST);
  EXPECT_LE(dyn, DYNAMIC_LAST);
  EXPECT_EQ(index_of(0, 0x300001), dyn);
  const HandlerTable& r16 = memory_handler_tables[MEMSPACE_MEM][MEMDIR_READ][MEMWIDTH_16];
  EXPECT_EQ(reinterpret_cast<read16_handler>(r16.func[dyn]), &word_r);
  EXPECT_EQ(r16.offset[dyn], 0x300000u);
  EXPECT_EQ(r16.offset[4], 0x200000u);

  // Base pointer and size of a write entry.
  EXPECT_EQ(sram_base, memory_find_base(0, 0xd00000));
  EXPECT_EQ(sram_size, 0x10000);

  // Z80: RAM, the banks and the 8-bit handler tables.
  EXPECT_EQ(index_of(1, 0xf800), STATIC_RAM);
  EXPECT_EQ(index_of(1, 0xf800, true), STATIC_RAM);
  EXPECT_EQ(index_of(1, 0x8000), 8u);
  EXPECT_EQ(index_of(1, 0xf7ff), 5u);
  EXPECT_EQ(index_of(1, 0x0000, true), STATIC_ROM);
  EXPECT_EQ(bank_base[5], romz80 + 0xf000);
  const HandlerTable& r8 = memory_handler_tables[MEMSPACE_MEM][MEMDIR_READ][MEMWIDTH_8];
  EXPECT_EQ(reinterpret_cast<read8_handler>(r8.func[5]), &bank5_read8);
  EXPECT_EQ(reinterpret_cast<read8_handler>(r8.func[STATIC_RAM]), &ram_read8);
  EXPECT_EQ(reinterpret_cast<read8_handler>(r8.func[STATIC_UNMAP]), &unmapped_mem_read8);
  EXPECT_EQ(r8.offset[5], 0xf000u);
  EXPECT_GE(index_of(1, 0x04, false, true), DYNAMIC_FIRST);
  EXPECT_EQ(index_of(1, 0x0a, true, true), STATIC_NOP);
  EXPECT_EQ(index_of(1, 0x01, false, true), STATIC_UNMAP);
}

// First entry wins, for the table and for a shared base pointer.
uint8_t first_r(uint32_t) { return 1; }
uint8_t second_r(uint32_t) { return 2; }
void first_w(uint32_t, uint8_t) {}
void second_w(uint32_t, uint8_t) {}
uint8_t* shared_base;
int shared_size;

const MemoryReadRange overlap_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_8),
    {0x1000, 0x10ff, first_r},
    {0x1000, 0x1fff, second_r},
    MEMORY_END,
};
const MemoryWriteRange overlap_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8),
    {0x1080, 0x10ff, first_w, &shared_base, &shared_size},
    {0x1000, 0x1fff, second_w, &shared_base, &shared_size},
    MEMORY_END,
};

TEST_F(MemoryMachine, FirstEntryWins) {
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, overlap_read, overlap_write, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* rom = add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  push(0);
  EXPECT_EQ(memory_readbyte_d8_a16(0x10ff), 1);
  EXPECT_EQ(memory_readbyte_d8_a16(0x1100), 2);
  EXPECT_EQ(shared_base, rom + 0x1080);
  EXPECT_EQ(shared_size, 0x80);
  const HandlerTable& w8 = memory_handler_tables[MEMSPACE_MEM][MEMDIR_WRITE][MEMWIDTH_8];
  EXPECT_EQ(reinterpret_cast<write8_handler>(w8.func[index_of(0, 0x1080, true)]), &first_w);
  EXPECT_EQ(reinterpret_cast<write8_handler>(w8.func[index_of(0, 0x107f, true)]), &second_w);
}

// Run-time installation: dynamic index reuse and the table growing while
// its CPU is active.
uint16_t probe_r(uint32_t offset, uint32_t) { return static_cast<uint16_t>(0x4000 + offset); }

TEST_F(NeoGeoStyle, RunTimeInstallReusesSlotsAndRepointsTheActiveTable) {
  ASSERT_EQ(start(), 1);
  push(0);
  install_mem_read16_handler(0, 0x400000, 0x40ffff, probe_r);
  uint32_t a = index_of(0, 0x400000);
  install_mem_read16_handler(0, 0x400000, 0x4000ff, probe_r);
  EXPECT_EQ(index_of(0, 0x400000), a);  // same function, same start
  install_mem_read16_handler(0, 0x410000, 0x41ffff, probe_r);
  EXPECT_NE(index_of(0, 0x410000), a);  // same function, other start

  // Enough unaligned ranges to grow the table block several times.
  for (uint32_t i = 0; i < 40; i++) install_mem_read16_handler(0, 0x500010 + i * 0x800, 0x500011 + i * 0x800, probe_r);
  EXPECT_EQ(cur_memory_read_table, cpu(0).mem.read.table);
  EXPECT_GE(cpu(0).mem.read.subtables_allocated, 40);
  // The accessors see the new handlers through the re-pointed table.
  EXPECT_EQ(memory_readword_d16be_a24(0x500010 + 39 * 0x800), 0x4000);
  EXPECT_EQ(memory_readword_d16be_a24(0x400002), 0x4001);

  // A range over whole level-1 blocks sets them directly, also where they
  // selected a subtable; no-op reads 0.
  install_mem_read16_handler(0, 0x300000, 0x3007ff, MRA_NOP);
  EXPECT_EQ(level1_of(0, 0x300000), STATIC_NOP);
  EXPECT_EQ(memory_readword_d16be_a24(0x300000), 0);
  EXPECT_EQ(memory_readbyte_d16be_a24(0x300001), 0);
  pop();
  push(1);
  install_mem_read_handler(1, 0x8000, 0x80ff, MRA_NOP);
  EXPECT_EQ(memory_readbyte_d8_a16(0x8010), 0);
}

TEST_F(NeoGeoStyle, InstallerOfTheWrongWidthIsFatal) {
  ASSERT_EQ(start(), 1);
  // The console message goes to standard output; the child sends it to stderr.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        install_mem_read_handler(0, 0x400000, 0x400001, MRA_NOP);
      },
      ::testing::ExitedWithCode(1), "fatal: install_mem_read_handler called on 16-bit cpu\n");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        install_port_write16_handler(1, 0x00, 0x01, MWA_NOP);
      },
      ::testing::ExitedWithCode(1), "fatal: install_port_write16_handler called on 8-bit cpu\n");
  // Running out of dynamic slots at run time cannot be answered either.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        for (uint32_t i = 0; i < 200; i++) install_mem_read16_handler(0, 0x400000 + 2 * i, 0x400001 + 2 * i, probe_r);
      },
      ::testing::ExitedWithCode(1), "cpu #0: ran out of dynamic memory handlers!\n");
}

// Map checks, each with its console message.
struct MarkerCase {
  const char* name;
  uint32_t read_kind, write_kind, port_read_kind, port_write_kind;
  const char* message;
};

class MapChecks : public MemoryMachine, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MapChecks, BadMarkerFailsTheStart) {
  const MarkerCase& c = GetParam();
  MemoryReadRange rmap[] = {{MEMPORT_MARKER, c.read_kind, MemHandler()}, MEMORY_END};
  MemoryWriteRange wmap[] = {{MEMPORT_MARKER, c.write_kind, MemHandler()}, MEMORY_END};
  PortRange prmap[] = {{MEMPORT_MARKER, c.port_read_kind, MemHandler()}, MEMORY_END};
  PortRange pwmap[] = {{MEMPORT_MARKER, c.port_write_kind, MemHandler()}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, rmap, wmap, prmap, pwmap, nullptr, 1, nullptr, 0, 0};
  add_region(REGION_CPU1, 0x10000);
  ::testing::internal::CaptureStderr();
  int ok = start();
  std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(out, c.message);
}

constexpr uint32_t MR8 = 0x50000001, MW8 = 0x90000001, PR8 = 0x60000001, PW8 = 0xa0000001;
INSTANTIATE_TEST_SUITE_P(
    Memory, MapChecks,
    ::testing::Values(
        MarkerCase{"ReadMapOfPorts", PR8, MW8, PR8, PW8, "cpu #0 has port handlers in place of memory read handlers!\n"},
        MarkerCase{"ReadMapOfWrites", MW8, MW8, PR8, PW8, "cpu #0 has memory write handlers in place of memory read handlers!\n"},
        MarkerCase{"ReadMapOfWrongWidth", 0x50000002, MW8, PR8, PW8,
                   "cpu #0 uses wrong data width memory handlers! (width = 8, memory = 50000002)\n"},
        MarkerCase{"WriteMapOfPorts", MR8, PW8, PR8, PW8, "cpu #0 has port handlers in place of memory write handlers!\n"},
        MarkerCase{"WriteMapOfReads", MR8, MR8, PR8, PW8, "cpu #0 has memory read handlers in place of memory write handlers!\n"},
        MarkerCase{"PortReadMapOfMemory", MR8, MW8, MR8, PW8, "cpu #0 has memory handlers in place of I/O read handlers!\n"},
        MarkerCase{"PortReadMapOfWrites", MR8, MW8, PW8, PW8, "cpu #0 has port write handlers in place of port read handlers!\n"},
        MarkerCase{"PortReadMapOfWrongWidth", MR8, MW8, 0x60000003, PW8,
                   "cpu #0 uses wrong data width port handlers! (width = 8, memory = 60000003)\n"},
        MarkerCase{"PortWriteMapOfMemory", MR8, MW8, PR8, MW8, "cpu #0 has memory handlers in place of I/O write handlers!\n"},
        MarkerCase{"PortWriteMapOfReads", MR8, MW8, PR8, PR8, "cpu #0 has port read handlers in place of port write handlers!\n"}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST_F(MemoryMachine, EmptyAndNullMapsInstallNothing) {
  const MemoryReadRange empty[] = {MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, empty, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  for (uint32_t a = 0; a < 0x10000; a += 0x10) ASSERT_EQ(index_of(0, a), STATIC_UNMAP);
  EXPECT_EQ(cpu(0).mem.read.subtables_in_use, 0);
  EXPECT_TRUE(registrations.size() == 1u);  // the region of a small CPU only
}

// Maps that begin without a start marker pass the checks; their first entry
// still counts, in the port tables and in the state registration.
TEST_F(MemoryMachine, MapsWithoutStartMarkerKeepTheirFirstEntry) {
  // 24 address bits: no whole-region entry, so only the maps are saved.
  cpuintrf[CPU_Z80] = make_cpu<CPU_Z80>(8, memory_readbyte_d8_a24, memory_writebyte_d8_a24, memory_set_opbase_d8_a24, 24);
  const MemoryReadRange r[] = {{0x1000, 0x1fff, MRA_RAM}, MEMORY_END};
  const MemoryWriteRange w[] = {{0x3000, 0x3fff, MWA_RAM}, MEMORY_END};
  const PortRange pr[] = {{0x04, 0x04, first_r}, MEMORY_END};
  const PortRange pw[] = {{0x05, 0x05, first_w}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 1, r, w, pr, pw, nullptr, 1, nullptr, 0, 0};
  add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  EXPECT_GE(index_of(0, 0x04, false, true), DYNAMIC_FIRST);
  EXPECT_GE(index_of(0, 0x05, true, true), DYNAMIC_FIRST);
  const std::vector<std::string> expected = {"memory/0/00001000-00001fff/4096", "memory/0/00003000-00003fff/4096"};
  EXPECT_EQ(registrations, expected);
}

// Mask markers and the 16-bit port flag.
const PortRange masked_ports[] = {
    PORT_READ_START(MEMPORT_WIDTH_8),
    MEMORY_ADDRESS_BITS(12),
    {0x0123, 0x0123, first_r},
    MEMORY_END,
};

TEST_F(MemoryMachine, MaskMarkerSetsThePortMask) {
  machine.cpu[0] = CpuSlot{CPU_Z80 | CPU_16BIT_PORT, 4000000, nullptr, nullptr, masked_ports, nullptr, nullptr, 1,
                           nullptr, 0, 0};
  add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(cpu(0).port.address_mask, 0xfffu);
  push(0);
  EXPECT_EQ(port_readbyte_d8_a16(0xf123), 1);
  EXPECT_EQ(port_address_mask, 0xfffu);
}

// The limits: each exhausted resource prints its message and fails the start.
uint16_t limit_r(uint32_t, uint32_t) { return 0; }

class Limits : public MemoryMachine {
 protected:
  std::vector<MemoryReadRange> rmap;
  std::string run() {
    rmap.insert(rmap.begin(), MEMORY_READ_START(MEMPORT_WIDTH_16));
    rmap.push_back(MEMORY_END);
    machine.cpu[0] = CpuSlot{CPU_M68000, 12000000, rmap.data(), nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
    add_region(REGION_CPU1, 0x100000);
    ::testing::internal::CaptureStderr();
    result = start();
    return ::testing::internal::GetCapturedStderr();
  }
  int result = -1;
};

TEST_F(Limits, SixtyFourSubtablesFitTheSixtyFifthFails) {
  // 64 ranges that each end inside their own level-1 block (in the region).
  for (uint32_t i = 0; i < 63; i++) rmap.push_back({i * 0x800, i * 0x800 + 0x10, MRA_ROM});
  EXPECT_EQ(run(), "");
  EXPECT_EQ(result, 1);
  memory_teardown();
  rmap.clear();
  // The 64th is made with the warning.
  for (uint32_t i = 0; i < 64; i++) rmap.push_back({i * 0x800, i * 0x800 + 0x10, MRA_ROM});
  EXPECT_EQ(run(), "error: ran out of memory subtables\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(cpu(0).mem.read.subtables_in_use, 64);
  EXPECT_EQ(level1_of(0, 0), 255u);  // the first entry is installed last
  memory_teardown();
  rmap.clear();
  for (uint32_t i = 0; i < 65; i++) rmap.push_back({i * 0x800, i * 0x800 + 0x10, MRA_ROM});
  EXPECT_EQ(run(), "error: ran out of memory subtables\nerror: ran out of memory subtables\n");
  EXPECT_EQ(result, 0);
}

TEST_F(Limits, BanksForSparseRamRunOut) {
  for (uint32_t i = 0; i < 25; i++) rmap.push_back({0x200000 + i * 0x10000, 0x20ffff + i * 0x10000, MRA_RAM});
  EXPECT_EQ(run(), "cpu #0: ran out of banks for sparse memory regions!\n");
  EXPECT_EQ(result, 0);
}

TEST_F(Limits, DynamicSlotsRunOut) {
  for (uint32_t i = 0; i < 161; i++) rmap.push_back({0x800 * i, 0x800 * i + 0x7ff, limit_r});
  EXPECT_EQ(run(), "cpu #0: ran out of dynamic memory handlers!\n");
  EXPECT_EQ(result, 0);
}

TEST_F(Limits, BackingBlocksRunOut) {
  for (uint32_t i = 0; i < 65; i++) rmap.push_back({0x200000 + i * 0x1000, 0x2000ff + i * 0x1000, limit_r});
  EXPECT_EQ(run(), "cpu #0: ran out of memory blocks for ranges outside its region!\n");
  EXPECT_EQ(result, 0);
}

TEST_F(Limits, RamRangeEndingPastTheRegionIsRefused) {
  rmap.push_back({0x0f0000, 0x10ffff, MRA_RAM});
  EXPECT_EQ(run(), "cpu #0: RAM range 000f0000-0010ffff runs past its memory region (100000 bytes)!\n");
  EXPECT_EQ(result, 0);
}

TEST_F(MemoryMachine, SmallCpuRamPastItsRegionIsRefused) {
  const MemoryWriteRange wmap[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_8), {0xc000, 0xc7ff, MWA_RAM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, nullptr, wmap, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  add_region(REGION_CPU1, 0x8000);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "cpu #0: RAM range 0000c000-0000c7ff runs past its memory region (8000 bytes)!\n");
}

}  // namespace
