/*
 * Turns the monotonic clock into ticks counted from the first call.
 */
#include "platform/clock.h"

#include <time.h>

namespace {
int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

int64_t dos_clock() {
  static const int64_t start = now_ns();
  const int64_t elapsed = now_ns() - start;
  // Seconds and remainder are scaled apart so that no product nears overflow: 1.5 s gives 91 + 45
  // = 136.
  return elapsed / 1000000000 * DOS_CLOCKS_PER_SEC + elapsed % 1000000000 * DOS_CLOCKS_PER_SEC / 1000000000;
}
