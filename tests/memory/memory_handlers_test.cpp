// The built-in handlers: log lines of unmapped and ROM accesses, unmapped
// RAM of small CPUs bounded by the region, RAM/ROM writes, bank handlers.
#include <gtest/gtest.h>

#include "neogeo_style.h"

using namespace memtest;

namespace {

TEST_F(NeoGeoStyle, UnmappedAndRomAccessesAreLogged) {
  ASSERT_EQ(start(), 1);
  push(0);
  test_pc[CPU_M68000] = 0x1234;
  EXPECT_EQ(memory_readword_d16be_a24(0x400000), 0);
  EXPECT_EQ(memory_readbyte_d16be_a24(0x400001), 0);
  memory_writeword_d16be_a24(0x400002, 0x1234);
  memory_writebyte_d16be_a24(0x400004, 0x99);
  memory_writebyte_d16be_a24(0x001001, 0x55);  // ROM
  pop();
  push(1);
  test_pc[CPU_Z80] = 0x0038;
  EXPECT_EQ(port_readbyte_d8_a16(0x01), 0);
  port_writebyte_d8_a16(0x22, 0x7e);
  memory_writebyte_d8_a16(0x0100, 0x11);  // Z80 ROM
  const std::vector<std::string> expected = {
      "cpu #0 (PC=00001234): unmapped memory word read from 00400000 & FFFF\n",
      "cpu #0 (PC=00001234): unmapped memory word read from 00400000 & 00FF\n",
      "cpu #0 (PC=00001234): unmapped memory word write to 00400002 = 1234 & FFFF\n",
      "cpu #0 (PC=00001234): unmapped memory word write to 00400004 = 9900 & FF00\n",
      "cpu #0 (PC=00001234): word write to 00001000 = 0055 & 00FF\n",
      "cpu #1 (PC=00000038): unmapped port byte read from 00000001\n",
      "cpu #1 (PC=00000038): unmapped port byte write to 00000022 = 7E\n",
      "cpu #1 (PC=00000038): byte write to ROM 00000100 = 11\n",
  };
  EXPECT_EQ(log_lines, expected);
  EXPECT_EQ(romz80[0x100], uint8_t(0x100 * 7 + 1));
}

// A small CPU treats unmapped addresses as its region's RAM, and past the
// region's end reads 0 and drops writes.
TEST_F(MemoryMachine, SmallCpuUnmappedIsRegionRamUpToItsEnd) {
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0x3fff, MRA_ROM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, r, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* region = add_region(REGION_CPU1, 0x8000);
  ASSERT_EQ(start(), 1);
  push(0);
  memory_writebyte_d8_a16(0x5000, 0x66);
  EXPECT_EQ(region[0x5000], 0x66);
  EXPECT_EQ(memory_readbyte_d8_a16(0x5000), 0x66);
  memory_writebyte_d8_a16(0x9000, 0x77);  // past the 32 KB region
  EXPECT_EQ(memory_readbyte_d8_a16(0x9000), 0);
  EXPECT_EQ(log_lines.size(), 4u);
  EXPECT_EQ(log_lines[2], "cpu #0 (PC=00000000): unmapped memory byte write to 00009000 = 77\n");
}

TEST_F(MemoryMachine, SmallWordCpuUnmappedMergesLanes) {
  cpuintrf[CPU_M68000] =
      make_cpu<CPU_M68000>(16, memory_readbyte_d16be_a16, nullptr, memory_set_opbase_d16be_a16, 16);
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_16), {0x0000, 0x00ff, MRA_ROM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_M68000, 1, r, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* region = add_region(REGION_CPU1, 0x1000);
  ASSERT_EQ(start(), 1);
  push(0);
  memory_writeword_d16be_a16(0x0200, 0x1234);
  memory_writebyte_d16be_a16(0x0201, 0xab);
  EXPECT_EQ(memory_readword_d16be_a16(0x0200), 0x12ab);
  EXPECT_EQ(region[0x200], 0xab);
  EXPECT_EQ(memory_readbyte_d16be_a16(0x0200), 0x12);
  memory_writeword_d16be_a16(0x0ffe, 0x5555);
  EXPECT_EQ(memory_readword_d16be_a16(0x0ffe), 0x5555);
  memory_writeword_d16be_a16(0x1000, 0x5555);  // past the region
  EXPECT_EQ(memory_readword_d16be_a16(0x1000), 0);
}

// RAM/ROM writes reach the data and the op-code memory.
TEST_F(MemoryMachine, RamRomWritesBothCopies) {
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0x7fff, MRA_ROM}, MEMORY_END};
  const MemoryWriteRange w[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_8), {0x0000, 0x7fff, MWA_RAMROM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, r, w, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* data = add_region(REGION_CPU1, 0x10000);
  std::vector<uint8_t> opcodes(0x10000);
  ASSERT_EQ(start(), 1);
  memory_set_cpu_base(0, opcodes.data());
  push(0);
  memory_writebyte_d8_a16(0x1234, 0x5a);
  EXPECT_EQ(data[0x1234], 0x5a);
  EXPECT_EQ(opcodes[0x1234], 0x5a);
  memory_set_opbase_d8_a16(0x1234);
  EXPECT_EQ(cpu_readop(0x1234), 0x5a);
  EXPECT_EQ(cpu_readop_arg(0x1234), 0x5a);
}

// Op-code memory shorter than the region: fetches stop at its own end, on
// the context switch and after the op-code base is derived again.
TEST_F(MemoryMachine, ReplacedOpcodeBaseKeepsItsOwnLength) {
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0xffff, MRA_ROM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, r, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  add_region(REGION_CPU1, 0x10000, true);
  uint8_t* decrypted = add_region(REGION_USER1, 0x4000, true);
  ASSERT_EQ(start(), 1);
  static uint8_t own[0x100];
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 0) {
      memory_set_cpu_base(0, decrypted);
    } else {
      memory_set_cpu_base(0, own, sizeof own);  // memory of the driver's own, with its length
    }
    const uint32_t length = pass == 0 ? 0x4000 : 0x100;
    const uint8_t* base = pass == 0 ? decrypted : own;
    push(0);
    for (int derive = 0; derive < 2; derive++) {
      if (derive) memory_set_opbase_d8_a16(0x0000);
      EXPECT_EQ(cpu_readop(length - 1), base[length - 1]);
      EXPECT_EQ(cpu_readop(length), 0xff);
      EXPECT_EQ(cpu_readop(0xfffe), 0xff);
      EXPECT_EQ(cpu_readop16(length - 1), 0xffff);
    }
    pop();
  }
}

// A handler of the running CPU that reads another CPU's memory pushes and
// pops that CPU's context; the running CPU's next fetch still follows its PC
// (here inside a bank).
uint8_t fetched_before, fetched_after;
int slice_with_other_cpu(int cycles) {
  fetched_before = cpu_readop(0x8000);
  cpunum_read_byte(1, 0x0000);
  fetched_after = cpu_readop(0x8000);
  return cycles;
}

TEST_F(MemoryMachine, PopBackIntoASliceFollowsThePc) {
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0x7fff, MRA_ROM},
                               {0x8000, 0xbfff, MRA_BANK(1)}, MEMORY_END};
  const MemoryReadRange r68[] = {MEMORY_READ_START(MEMPORT_WIDTH_16), {0x0000, 0xffff, MRA_ROM}, MEMORY_END};
  cpuintrf[CPU_Z80].execute = slice_with_other_cpu;
  machine.cpu[0] = CpuSlot{CPU_Z80, 4000000, r, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  machine.cpu[1] = CpuSlot{CPU_M68000, 12000000, r68, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* region = add_region(REGION_CPU1, 0x10000);
  add_region(REGION_CPU2, 0x10000);
  ASSERT_EQ(start(), 1);
  static uint8_t banked[0x4000];
  banked[0] = 0x3c;
  region[0x8000] = 0xc3;
  memory_set_bank_base(1, banked);
  test_pc[CPU_Z80] = 0x8000;
  EXPECT_EQ(cpunum_execute(0, 100), 100);
  EXPECT_EQ(fetched_before, 0x3c);
  EXPECT_EQ(fetched_after, 0x3c);
}

// Repointing a bank's 8-bit handler.
uint8_t bank_fn(uint32_t offset) { return static_cast<uint8_t>(offset); }

TEST_F(NeoGeoStyle, BankHandlersCanBeRepointed) {
  ASSERT_EQ(start(), 1);
  push(1);
  memory_set_bank_read_handler(5, 0x10, bank_fn);  // bank 5 serves 0xf000-0xf7ff
  EXPECT_EQ(memory_readbyte_d8_a16(0xf003), 0x13);
  memory_set_bank_read_handler(5, 0x100, MRA_RAM);
  EXPECT_EQ(memory_readbyte_d8_a16(0xf003), romz80[0xf103]);
  memory_set_bank_read_handler(5, 0, MRA_BANK(8));  // bank 8 starts at 0x8000
  memory_set_bank_base(8, romz80 + 0x10000);
  EXPECT_EQ(memory_readbyte_d8_a16(0xf003), romz80[0x10000 + 0x7003]);
  memory_set_bank_write_handler(5, 0, MWA_ROM);
  test_pc[CPU_Z80] = 0x10;
  memory_writebyte_d8_a16(0xf001, 0x42);
  EXPECT_EQ(log_lines.back(), "cpu #1 (PC=00000010): byte write to ROM 0000F001 = 42\n");
}

}  // namespace
