// The runtime's processor clock counted 91 ticks a second; code that
// measured time with it reads this monotonic clock in the same unit.
#pragma once

#include <cstdint>

constexpr int64_t DOS_CLOCKS_PER_SEC = 91;

// Ticks of 1/91 s since the first call (monotonic; 0 at the first call).
int64_t dos_clock();
