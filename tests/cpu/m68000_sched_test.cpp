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

using namespace zolt_test;

namespace {

int frames_seen, quit_after;
int frame_update() { return ++frames_seen >= quit_after; }
void nothing() {}
void nothing_named(const char*) {}

struct SchedRun {
  uint32_t loops;
  uint16_t vblanks;
  uint16_t sr;
};

SchedRun run_frames(int frames) {
  // 64 KB of RAM holding the program, as host words.
  std::vector<uint8_t> ram(0x10000, 0);
  std::vector<uint8_t> bin = read_file(fixture_path("m68k_sched.bin"));
  EXPECT_FALSE(bin.empty());
  for (size_t i = 0; i < bin.size() && i < ram.size(); ++i) ram[i ^ 1] = bin[i];

  static const MemoryReadRange rmap[] = {
      MEMORY_READ_START(MEMPORT_WIDTH_16),
      {0x000000, 0x00ffff, MRA_RAM},
      MEMORY_END};
  static const MemoryWriteRange wmap[] = {
      MEMORY_WRITE_START(MEMPORT_WIDTH_16),
      {0x000000, 0x00ffff, MWA_RAM},
      MEMORY_END};
  MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000, 12000000, rmap, wmap, nullptr, nullptr, m68_irq1, 1, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  machine.screen_width = 320;
  machine.screen_height = 224;
  machine.default_visible_area = {0, 319, 0, 223};
  GameDefinition game{};
  game.source_file = "tests/m68000";
  game.name = "m68ksched";
  game.machine = &machine;

  const MachineDefinition* saved_machine = Machine->machine;
  const GameDefinition* saved_game = Machine->game;
  Machine->machine = &machine;
  Machine->game = &game;
  Machine->regions[0] = {ram.data(), 0x10000, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE};
  cpuexec_calls = {frame_update, nothing, nothing_named, nothing, nothing, nothing, nothing, nothing};
  frames_seen = 0;
  quit_after = frames;

  SchedRun out{};
  EXPECT_EQ(cpu_setup_all(), 0);
  EXPECT_EQ(memory_init(), 1);
  cpu_main_loop();
  auto word = [&](uint32_t a) { return uint16_t(ram[a ^ 1] << 8 | ram[(a + 1) ^ 1]); };
  out.loops = uint32_t(word(0x8000)) << 16 | word(0x8002);
  out.vblanks = word(0x8004);
  out.sr = uint16_t(m68000_context.sr_high << 8);
  memory_teardown();
  cpu_teardown_all();

  cpuexec_restore_calls();
  Machine->regions[0] = MemoryRegion{};
  Machine->machine = saved_machine;
  Machine->game = saved_game;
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
