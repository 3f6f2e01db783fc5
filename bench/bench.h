// Shared by the benchmark programs: the reduced workloads of the instruction
// counts that scripts/bench --instructions takes under callgrind.
#pragma once

#include <cstdio>
#include <cstdlib>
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

}  // namespace zolt_bench
