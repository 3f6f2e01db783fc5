// Register access of the "68020" type on a 32-bit big-endian bus.
#include <gtest/gtest.h>

#include "cpu/m68000/m68020.h"
#include "memory/memory_fixture.h"

using namespace memtest;

namespace {

class M68020Registers : public MemoryMachine {};

// REG_SP_CONTENTS is the long on top of the stack, each lower number the
// long below it; reads and writes take the whole long.
TEST_F(M68020Registers, StackSlotsAreLongsFromTheTop) {
  cpuintrf[CPU_M68020] =
      make_cpu<CPU_M68020>(32, memory_readbyte_d32be_a32, nullptr, memory_set_opbase_d32be_a32, 32);
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_32), {0, 0xffff, MRA_RAM}, MEMORY_END};
  const MemoryWriteRange w[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_32), {0, 0xffff, MWA_RAM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_M68020, 1, r, w, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  push(0);
  memory_writedword_d32be_a32(0x800, 0x11223344);
  memory_writedword_d32be_a32(0x804, 0x55667788);
  m68020_set_reg(M68K_A7, 0x800);
  EXPECT_EQ(m68020_get_reg(REG_SP_CONTENTS), 0x11223344u);
  EXPECT_EQ(m68020_get_reg(REG_SP_CONTENTS - 1), 0x55667788u);

  m68020_set_reg(REG_SP_CONTENTS, 0xcafef00d);
  EXPECT_EQ(memory_readdword_d32be_a32(0x800), 0xcafef00du);
  m68020_set_reg(REG_SP_CONTENTS - 1, 0xdeadbeef);
  EXPECT_EQ(m68020_get_reg(REG_SP_CONTENTS - 1), 0xdeadbeefu);
  EXPECT_EQ(memory_readdword_d32be_a32(0x800), 0xcafef00du);
  EXPECT_EQ(memory_readdword_d32be_a32(0x808), 0u);
}

}  // namespace
