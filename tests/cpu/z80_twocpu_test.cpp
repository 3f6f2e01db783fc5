// Two Z80s on one machine: the CPU interface swaps their contexts through
// the core's one live record, and each goes on where it stopped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpu/z80/z80.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"
#include "support/ram_machine.h"

using namespace zolt_test;

TEST(Z80TwoCpus, ContextsSwapAndEachGoesOn) {
  std::vector<uint8_t> ram0(0x10000, 0), ram1(0x10000, 0);
  // CPU 0: LD HL,0; loop: INC HL; LD (0x6000),HL; JR loop   (34 T a pass)
  const uint8_t p0[] = {0x21, 0x00, 0x00, 0x23, 0x22, 0x00, 0x60, 0x18, 0xfa};
  // CPU 1: LD DE,0x8000; loop: DEC DE; LD A,E; LD (0x6000),A; JR loop   (6+4+13+12 = 35 T a pass)
  const uint8_t p1[] = {0x11, 0x00, 0x80, 0x1b, 0x7b, 0x32, 0x00, 0x60, 0x18, 0xf9};
  std::memcpy(ram0.data(), p0, sizeof p0);
  std::memcpy(ram1.data(), p1, sizeof p1);

  MachineDefinition machine{};
  machine.cpu[0] = {CPU_Z80, 6000000, ram64k_read8, ram64k_write8, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.cpu[1] = {CPU_Z80, 4000000, ram64k_read8, ram64k_write8, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  MachineInPlace in_place(&machine, "tests/z80", "z80pair");
  in_place.region(0, {ram0.data(), 0x10000, REGION_CPU1, 0});
  in_place.region(1, {ram1.data(), 0x10000, REGION_CPU2, 0});

  state_save_clear_all();
  ASSERT_EQ(cpuintrf_init(), 0);
  // Each CPU's state under its own tag, as the scheduler's set-up does.
  state_save_use_tag(1);
  ASSERT_EQ(cpuintrf_init_cpu(0, CPU_Z80), 0);
  state_save_use_tag(2);
  ASSERT_EQ(cpuintrf_init_cpu(1, CPU_Z80), 0);
  state_save_use_tag(0);
  ASSERT_EQ(memory_init(), 1);
  cpunum_reset(0, nullptr, nullptr);
  cpunum_reset(1, nullptr, nullptr);

  int ran0 = 0, ran1 = 0;
  for (int slice = 0; slice < 20; slice++) {
    ran0 += cpunum_execute(0, 1000);
    ran1 += cpunum_execute(1, 700);
  }
  // Each CPU ran its own program in its own memory, with its own registers.
  unsigned passes0 = ram0[0x6000] | (ram0[0x6001] << 8);
  EXPECT_EQ(cpunum_get_reg(0, Z80_HL), passes0);
  EXPECT_EQ(passes0, static_cast<unsigned>((ran0 + 2) / 34));  // a pass counts 22 T in
  EXPECT_EQ(cpunum_get_reg(0, Z80_DE), 0u);
  unsigned de1 = cpunum_get_reg(1, Z80_DE);
  EXPECT_EQ(0x8000u - de1, static_cast<unsigned>((ran1 + 19) / 35));  // DEC DE ends 6 T in
  EXPECT_TRUE(ram1[0x6000] == (de1 & 0xff) || ram1[0x6000] == ((de1 + 1) & 0xff));
  EXPECT_EQ(cpunum_get_reg(1, Z80_HL), 0u);
  EXPECT_EQ(ram0[0x6002] | ram1[0x6001], 0);

  std::string dump = cpunum_dump_state(1);
  EXPECT_EQ(dump.rfind("CPU #1 [Z80]\nPC:", 0), 0u) << dump;
  EXPECT_NE(dump.find("IFF2:0"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("DC0"), std::string::npos) << dump;
  EXPECT_STREQ(cputype_name(CPU_Z80 | CPU_AUDIO_CPU), "Z80");
  EXPECT_STREQ(cputype_core_file(CPU_Z80), "src/cpu/z80/z80");

  memory_teardown();
  cpuintrf_exit_cpu(1);
  cpuintrf_exit_cpu(0);
  state_save_clear_all();
}
