// The Z80 under the scheduler: it runs its slices as the sound CPU and takes
// its vblank interrupt, and it is held still while sound is off.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/z80/z80.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "support/fixtures.h"

using namespace zolt_test;

namespace {

int frames_seen, quit_after;
int frame_update() { return ++frames_seen >= quit_after; }
void nothing() {}
void nothing_named(const char*) {}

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

  static MemoryReadRange rmap[] = {
      MEMORY_READ_START(MEMPORT_WIDTH_8),
      {0x0000, 0xffff, MRA_RAM},
      MEMORY_END};
  static MemoryWriteRange wmap[] = {
      MEMORY_WRITE_START(MEMPORT_WIDTH_8),
      {0x0000, 0xffff, MWA_RAM},
      MEMORY_END};
  MachineDefinition machine{};
  machine.cpu[0] = {CPU_Z80 | CPU_AUDIO_CPU, 6000000, rmap, wmap, nullptr, nullptr, interrupt, 1, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  machine.screen_width = 320;
  machine.screen_height = 256;
  machine.default_visible_area = {0, 319, 0, 255};
  GameDefinition game{};
  game.source_file = "tests/z80";
  game.name = "z80sched";
  game.machine = &machine;

  const MachineDefinition* saved_machine = Machine->machine;
  const GameDefinition* saved_game = Machine->game;
  int saved_rate = Machine->sample_rate;
  Machine->machine = &machine;
  Machine->game = &game;
  Machine->sample_rate = sample_rate;
  Machine->regions[0] = {ram.data(), 0x10000, REGION_CPU1, 0};
  cpuexec_calls = {frame_update, nothing, nothing_named, nothing, nothing, nothing, nothing, nothing};
  frames_seen = 0;
  quit_after = frames;

  SchedRun out{};
  EXPECT_EQ(cpu_setup_all(), 0);
  EXPECT_EQ(memory_init(), 1);
  cpu_main_loop();
  out.loops = static_cast<uint16_t>(ram[0x6000] | (ram[0x6001] << 8));
  out.vblanks = ram[0x6002];
  out.pc = z80_get_reg(REG_PC);  // the only Z80: the live record is its own
  memory_teardown();
  cpu_teardown_all();

  cpuexec_restore_calls();
  Machine->regions[0] = MemoryRegion{};
  Machine->machine = saved_machine;
  Machine->game = saved_game;
  Machine->sample_rate = saved_rate;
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
