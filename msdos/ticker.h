// The time base: a 64-bit tick counter and its rate, the processor's
// time-stamp counter when it has one, else uclock() at 1193180 ticks a
// second. osd_ticker_init (osdepend.h) chooses and calibrates it once at
// start; ticker_read answers the counter chosen.
#pragma once

#include <cstdint>

struct Ticker {
  int use_rdtsc;
  uint64_t ticks_per_second;
};

extern Ticker ticker;

uint64_t ticker_read();
