// The 68000 under the scheduler: it runs its slices as the main CPU and
// takes the level-1 vblank interrupt through the acknowledge callback.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/m68000/m68000.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "support/fixtures.h"
#include "support/ram_machine.h"

using namespace zolt_test;

namespace {

struct SchedRun {
  uint32_t loops;
  uint16_t vblanks;
  uint16_t sr;
};

SchedRun run_frames(int frames) {
  // 64 KB of RAM holding the program, as host words.
  std::vector<uint8_t> bin = read_file(fixture_path("m68k_sched.bin"));
  EXPECT_FALSE(bin.empty());
  std::vector<uint8_t> ram = host_words(bin, 0x10000);

  MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000, 12000000, ram64k_read16, ram64k_write16, nullptr, nullptr, m68_irq1, 1, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  machine.screen_width = 320;
  machine.screen_height = 224;
  machine.default_visible_area = {0, 319, 0, 223};
  MachineInPlace in_place(&machine, "tests/m68000", "m68ksched");
  in_place.region(0, {ram.data(), 0x10000, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE});
  use_frame_counting_calls(frames);

  SchedRun out{};
  EXPECT_EQ(cpu_setup_all(), 0);
  EXPECT_EQ(memory_init(), 1);
  cpu_main_loop();
  out.loops = host_long(ram, 0x8000);
  out.vblanks = host_word(ram, 0x8004);
  out.sr = uint16_t(m68000_context.sr_high << 8);
  memory_teardown();
  cpu_teardown_all();

  cpuexec_restore_calls();
  return out;
}

}  // namespace

TEST(M68000Scheduler, RunsAsTheMainCpuAndTakesItsVblankInterrupt) {
  SchedRun r = run_frames(3);
  // 200,000 cycles a frame, 38 a pass, 46 + 20 + 20 for each interrupt.
  EXPECT_GT(r.loops, 3 * 200000u / 38 - 200);
  EXPECT_LE(r.loops, 4 * 200000u / 38 + 1);
  EXPECT_GE(r.vblanks, 2);
  EXPECT_LE(r.vblanks, 3);
  EXPECT_EQ(r.sr, 0x2000);  // back in the loop with mask 0 after each RTE
}
