// Shared by the benchmark programs: the reduced workloads of the instruction
// counts that scripts/bench --instructions takes under callgrind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <type_traits>

// Callgrind counts only while this function runs (--toggle-collect) and
// writes one dump as it returns (--dump-after); the script pairs the k-th
// dump with the program's k-th "count:" line.
extern "C" [[gnu::noinline]] inline void zolt_bench_measured(void (*body)(void*), void* arg) {
  body(arg);
  asm volatile("");
}

namespace zolt_bench {

// Set by scripts/bench --instructions: every figure then runs a reduced
// workload once, inside measured(), and reports its size with count().
inline bool counting() {
  static const bool on = std::getenv("ZOLT_BENCH_COUNT") != nullptr;
  return on;
}

template <class F>
void measured(F&& body) {
  using Body = std::remove_reference_t<F>;
  zolt_bench_measured([](void* p) { (*static_cast<Body*>(p))(); }, &body);
}

// One counted figure: `units` of `unit` were done by the last measured().
inline void count(const char* name, double units, const char* unit) {
  std::printf("count: %s %.0f %s\n", name, units, unit);
}

// A CPU's figure. `frames(cycles)` runs at least that many emulated cycles
// in slices of `slice` and returns how many ran. Counted: two slices of
// warm-up, then ten measured. Timed: the best of five runs of 1.2 billion
// cycles by the process's CPU time, so that other load on the machine does
// not count against the core, printed as "NAME_mhz" and as "NAME" in
// x-realtime against the chip's clock.
template <class Frames>
void cpu_figure(const char* name, int64_t slice, double clock_mhz, Frames&& frames) {
  if (counting()) {
    int64_t done = 0;
    frames(2 * slice);  // warm-up
    measured([&] { done = frames(10 * slice); });
    count(name, double(done), "cycle");
    return;
  }
  constexpr int64_t kCycles = 1200000000;
  double best = 1e30;
  for (int r = 0; r < 5; ++r) {
    std::clock_t t0 = std::clock();
    int64_t done = frames(kCycles);
    double s = double(std::clock() - t0) / CLOCKS_PER_SEC;
    if (s > 0 && double(kCycles) / done * s < best) best = s * double(kCycles) / done;
  }
  double mhz = double(kCycles) / best / 1e6;
  std::printf("%s_mhz: %.1f MHz\n", name, mhz);
  std::printf("%s: %.1f x-realtime\n", name, mhz / clock_mhz);
}

}  // namespace zolt_bench
