// The Z80 under the scheduler: it runs its slices as the sound CPU and takes
// its vblank interrupt, and it is held still while sound is off.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/z80/z80.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"
#include "support/fixtures.h"
#include "support/ram_machine.h"

using namespace zolt_test;

namespace {

struct SchedRun {
  uint16_t loops;
  uint8_t vblanks;
  uint32_t pc;
};

SchedRun run_frames(int frames, int sample_rate) {
  std::vector<uint8_t> ram(0x10000, 0);
  std::vector<uint8_t> bin = read_file(fixture_path("z80_sched.bin"));
  EXPECT_FALSE(bin.empty());
  std::copy(bin.begin(), bin.end(), ram.begin());

  MachineDefinition machine{};
  machine.cpu[0] = {CPU_Z80 | CPU_AUDIO_CPU, 6000000, ram64k_read8, ram64k_write8, nullptr, nullptr, interrupt, 1,
                    nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  machine.screen_width = 320;
  machine.screen_height = 256;
  machine.default_visible_area = {0, 319, 0, 255};
  MachineInPlace in_place(&machine, "tests/z80", "z80sched");
  Machine->sample_rate = sample_rate;
  in_place.region(0, {ram.data(), 0x10000, REGION_CPU1, 0});
  use_frame_counting_calls(frames);

  SchedRun out{};
  state_save_clear_all();  // each run registers its CPU afresh
  EXPECT_EQ(cpu_setup_all(), 0);
  EXPECT_EQ(memory_init(), 1);
  cpu_main_loop();
  out.loops = static_cast<uint16_t>(ram[0x6000] | (ram[0x6001] << 8));
  out.vblanks = ram[0x6002];
  out.pc = z80_get_reg(REG_PC);  // the only Z80: the live record is its own
  memory_teardown();
  cpu_teardown_all();
  state_save_clear_all();

  cpuexec_restore_calls();
  return out;
}

}  // namespace

TEST(Z80Scheduler, RunsAsTheSoundCpuAndTakesItsVblankInterrupt) {
  SchedRun r = run_frames(3, 44100);
  // 100,000 T-states a frame (the loop may end a frame after the last
  // update); a pass of the loop costs 34.
  EXPECT_GT(r.loops, 3 * 100000 / 34 - 200);
  EXPECT_LE(r.loops, 4 * 100000 / 34 + 1);
  EXPECT_GE(r.vblanks, 2);
  EXPECT_LE(r.vblanks, 3);
}

TEST(Z80Scheduler, HeldStillWhileSoundIsOff) {
  SchedRun r = run_frames(3, 0);
  EXPECT_EQ(r.loops, 0);
  EXPECT_EQ(r.vblanks, 0);
  EXPECT_EQ(r.pc, 0u);
}
