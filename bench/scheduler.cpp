// Scheduler overhead, on the real cores: a 12 MHz 68000 idling in STOP and
// a 4 MHz Z80 idling in HALT, 262 slices and 262 vblank slots a frame (the
// 68000 takes a vblank call in every slot, the Z80 one a frame, both through
// calls that raise nothing), each slice paying the context switch and the
// op-code base set-up of a real machine, and the timers of a driver beside
// the scheduler's own: two periodic chip timers and six markers that are
// started to never expire and restarted every frame.
//   scheduler: emulated frames per second, as a multiple of 60
// And the cost of one timer event among many periodic timers: with the
// CPUs held in reset, K periodic timers of 1 kHz (phases spread over the
// period) fire in turn, each moving on past the others.
//   scheduler-timers-K: nanoseconds per event (host instructions when
//   counted), for K = 4 and 128
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"
#include "support/ram_machine.h"
#include "timer.h"

namespace {

constexpr int kRuns = 5;
constexpr int kFrames = 60 * 20;
constexpr int kCountedFrames = 60;

int chip_ticks;
void chip_timer(int) { chip_ticks++; }

Timer* markers[6];
// The frame update of the counting calls, with a driver's markers
// restarted as a driver restarts them every frame.
void restart_markers(int) {
  for (Timer* m : markers) timer_restart(m, TIME_NEVER);
}

int timer_events;
void timer_event(int) { timer_events++; }
void start_spread_timer(int) { timer_start_periodic(1.0 / 1000, 0, timer_event); }

// K periodic timers fire `events` times in all; answers the seconds taken.
double run_timers(int k, int events, bool counted) {
  state_save_clear_all();
  if (cpu_setup_all() != 0) return -1.0;
  for (int i = 0; i < k; i++) timer_start_oneshot(1.0 / 1000 * i / k, 0, start_spread_timer);
  auto fire = [](int n) {
    const int until = timer_events + n;
    int cpu, cycles;
    while (timer_events < until) timer_next_slice(&cpu, &cycles);
  };
  fire(2 * k);  // every timer started and fired once
  timer_events = 0;
  auto start = std::chrono::steady_clock::now();
  if (counted)
    zolt_bench::measured([&] { fire(events); });
  else
    fire(events);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpu_teardown_all();
  return seconds;
}

}  // namespace

int main() {
  // 68000: stop #$2000; bra.s *-4. Z80: halt; jr $-1.
  std::vector<uint8_t> image(0x10000, 0);
  const uint8_t vectors[] = {0x00, 0x00, 0xff, 0xf0, 0x00, 0x00, 0x04, 0x00};
  std::memcpy(image.data(), vectors, sizeof vectors);
  const uint8_t stop[] = {0x4e, 0x72, 0x20, 0x00, 0x60, 0xfa};
  std::memcpy(image.data() + 0x400, stop, sizeof stop);
  std::vector<uint8_t> ram68k = zolt_test::host_words(image, 0x10000);
  std::vector<uint8_t> ramz80(0x10000, 0);
  ramz80[0] = 0x76;
  ramz80[1] = 0x18;
  ramz80[2] = 0xfd;

  static MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000,           12000000, zolt_test::ram64k_read16, zolt_test::ram64k_write16, nullptr,
                    nullptr,              ignore_interrupt, 262, nullptr, 0, 0};
  machine.cpu[1] = {CPU_Z80 | CPU_AUDIO_CPU, 4000000, zolt_test::ram64k_read8, zolt_test::ram64k_write8, nullptr,
                    nullptr,                 ignore_interrupt, 1, nullptr, 0, 0};
  machine.fps = 60.0f;
  machine.cpu_slices_per_frame = 262;
  machine.screen_width = 320;
  machine.screen_height = 256;
  machine.default_visible_area = {8, 311, 16, 239};
  zolt_test::MachineInPlace in_place(&machine, "bench/scheduler", "bench");
  in_place.region(0, {ram68k.data(), 0x10000, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE});
  in_place.region(1, {ramz80.data(), 0x10000, REGION_CPU2, 0});
  Machine->sample_rate = 44100;

  auto run = [&](int frames, bool counted) {
    state_save_clear_all();
    zolt_test::use_frame_counting_calls(frames);
    if (cpu_setup_all() != 0 || memory_init() != 1) {
      std::fprintf(stderr, "scheduler: set-up failed\n");
      return -1.0;
    }
    // The driver's timers: a chip's two timers (about 1 kHz and 60 Hz) and
    // its markers, restarted by a frame-rate timer.
    timer_start_periodic(1.0 / 1000, 0, chip_timer);
    timer_start_periodic(1.0 / 59.1, 0, chip_timer);
    for (Timer*& m : markers) m = timer_start_oneshot(TIME_NEVER, 0, nullptr);
    timer_start_periodic(1.0 / 60, 0, restart_markers);
    auto start = std::chrono::steady_clock::now();
    if (counted)
      zolt_bench::measured([] { cpu_main_loop(); });
    else
      cpu_main_loop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    memory_teardown();
    cpu_teardown_all();
    return seconds;
  };

  if (zolt_bench::counting()) {
    run(kCountedFrames, true);
    zolt_bench::count("scheduler", zolt_test::frames_seen, "frame");
    for (int k : {4, 128}) {
      run_timers(k, 20000, true);
      char name[32];
      std::snprintf(name, sizeof name, "scheduler-timers-%d", k);
      zolt_bench::count(name, timer_events, "event");
    }
  } else {
    double best = 0;
    for (int r = 0; r < kRuns; r++) {
      double seconds = run(kFrames, false);
      if (seconds <= 0) return 1;
      double fps = zolt_test::frames_seen / seconds;
      if (fps > best) best = fps;
    }
    std::printf("scheduler: %.0f x-realtime\n", best / 60.0);
    for (int k : {4, 128}) {
      double best_ns = 1e30;
      for (int r = 0; r < kRuns; r++) {
        const double seconds = run_timers(k, 2000000, false);
        if (seconds < 0) return 1;
        if (seconds * 1e9 / timer_events < best_ns) best_ns = seconds * 1e9 / timer_events;
      }
      std::printf("scheduler-timers-%d: %.1f ns/event\n", k, best_ns);
    }
  }
  cpuexec_restore_calls();
  state_save_clear_all();
  return 0;
}
