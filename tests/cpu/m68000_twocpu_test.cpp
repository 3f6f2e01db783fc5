// Two 68000s on one machine: the CPU interface swaps their contexts through
// the core's one live record, and each goes on where it stopped, with its
// own registers, mode, stacks and memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"
#include "support/fixtures.h"
#include "support/ram_machine.h"

using namespace zolt_test;

namespace {

std::vector<uint8_t> load(const char* name) {
  std::vector<uint8_t> bin = read_file(fixture_path(name));
  EXPECT_FALSE(bin.empty()) << name;
  return host_words(bin, 0x10000);
}

}  // namespace

TEST(M68000TwoCpus, ContextsSwapAndEachGoesOn) {
  std::vector<uint8_t> ram0 = load("m68k_pair0.bin"), ram1 = load("m68k_pair1.bin");
  MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000, 12000000, ram64k_read16, ram64k_write16, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.cpu[1] = {CPU_M68000, 8000000, ram64k_read16, ram64k_write16, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  MachineInPlace in_place(&machine, "tests/m68000", "m68kpair");
  in_place.region(0, {ram0.data(), 0x10000, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE});
  in_place.region(1, {ram1.data(), 0x10000, REGION_CPU2, ROMREGION_16BIT | ROMREGION_BE});

  ASSERT_TRUE(start_cpus_and_memory());
  cpunum_reset(0, nullptr, nullptr);
  cpunum_reset(1, nullptr, nullptr);

  int ran0 = 0, ran1 = 0;
  for (int slice = 0; slice < 20; slice++) {
    ran0 += cpunum_execute(0, 1000);
    ran1 += cpunum_execute(1, 700);
  }
  // CPU 0: the k-th ADDQ ends 28 + 38 (k - 1) cycles in.
  uint32_t passes0 = host_long(ram0, 0x8000);
  EXPECT_EQ(passes0, uint32_t(ran0 + 10) / 38);
  EXPECT_EQ(cpunum_get_reg(0, M68K_A7), 0x1000u);
  EXPECT_EQ(cpunum_get_reg(0, M68K_D3), 0u);
  // CPU 1: the n-th store ends 44 + 20 + 30 (n - 1) cycles in.
  uint32_t stores1 = uint32_t(ran1 - 44 + 10) / 30;
  EXPECT_EQ(host_word(ram1, 0x8000), uint16_t(0x10000 - stores1));
  uint32_t d3 = cpunum_get_reg(1, M68K_D3) & 0xffff;
  EXPECT_TRUE(d3 == host_word(ram1, 0x8000) || d3 == uint16_t(host_word(ram1, 0x8000) - 1)) << d3;
  EXPECT_EQ(cpunum_get_reg(1, M68K_A7), 0x4000u);  // the user stack
  EXPECT_EQ(cpunum_get_reg(1, M68K_ISP), 0x2000u);
  EXPECT_EQ(host_word(ram1, 0x8002), 0);  // CPU 0's counter never landed in CPU 1's memory

  std::string dump = cpunum_dump_state(1);
  EXPECT_EQ(dump.rfind("CPU #1 [68000]\n", 0), 0u) << dump;
  EXPECT_NE(dump.find("USP:00004000"), std::string::npos) << dump;

  memory_teardown();
  cpuintrf_exit_cpu(1);
  cpuintrf_exit_cpu(0);
  state_save_clear_all();
}
