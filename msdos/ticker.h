// The time base: a 64-bit tick counter and its rate, the processor's
// time-stamp counter when it has one, else uclock() at 1193180 ticks a
// second. osd_ticker_init (osdepend.h) chooses and calibrates it once at
// start; ticker_read answers the counter chosen.
#pragma once

#include <cstdint>

#include "platform/time_source.h"

struct Ticker {
  int use_rdtsc;
  uint64_t ticks_per_second;
};

extern Ticker ticker;

uint64_t ticker_read();

// The waits on the counter sleep through all but the last moment and poll
// the counter for that (time_source.h): they end at the deadline, or as
// soon after it as the system wakes the program, without burning the
// processor.
// Answers the first reading at or past `target` (at once when it is).
uint64_t ticker_wait_until(uint64_t target);
// Sleeps for about `ticks` of the counter, short of the final poll's margin.
void ticker_sleep_short_of(uint64_t ticks, uint64_t margin_ns = pcmodel::SLEEP_MARGIN_NS);
