// Scheduler overhead: two CPUs that burn each slice at once, 262 slices and
// 262 vblank slots per frame; prints frames per second as a multiple of 60.
#include <chrono>
#include <cstdio>

#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "support/ram_machine.h"
#include "support/testcpu.h"

namespace {

// Five runs of 100 emulated seconds each; the best one counts, so that a
// busy machine disturbs the figure less.
constexpr int kRuns = 5;
constexpr int kFrames = 60 * 100;

}  // namespace

int main() {
  // Scripted types whose execute spends each budget in one step.
  zolt_test::install_test_cpus();

  MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000, 12000000, nullptr, nullptr, nullptr, nullptr, ignore_interrupt, 262, nullptr, 0, 0};
  machine.cpu[1] = {CPU_Z80 | CPU_AUDIO_CPU, 4000000, nullptr, nullptr, nullptr, nullptr, ignore_interrupt, 1,
                    nullptr, 0, 0};
  machine.fps = 60.0f;
  machine.cpu_slices_per_frame = 262;
  machine.screen_width = 320;
  machine.screen_height = 256;
  machine.default_visible_area = {8, 311, 16, 239};
  GameDefinition game{};
  game.name = "bench";
  game.machine = &machine;
  Machine->game = &game;
  Machine->machine = &machine;
  Machine->sample_rate = 44100;

  double best = 0;
  for (int run = 0; run < kRuns; run++) {
    zolt_test::use_frame_counting_calls(kFrames);
    if (cpu_setup_all() != 0) {
      std::fprintf(stderr, "scheduler: set-up failed\n");
      return 1;
    }
    auto start = std::chrono::steady_clock::now();
    cpu_main_loop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_teardown_all();
    double fps = zolt_test::frames_seen / seconds;
    if (fps > best) best = fps;
  }
  std::printf("scheduler: %.0f x-realtime\n", best / 60.0);
  return 0;
}
