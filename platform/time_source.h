// The PC's clocks: the runtime's uclock() (1193180 ticks a second, the
// timer chip's input clock) and the processor's time-stamp counter. Both are
// read from one time source, real or fake:
// - real: CLOCK_MONOTONIC behind uclock, the host processor's counter
//   behind rdtsc;
// - fake (tests): a nanosecond count that only moves when told to (an
//   advance, or a fixed step on every read so that busy waits end), with a
//   counter of a chosen rate.
// The retrace model and its vsync() read and sleep on the same source.
#pragma once

#include <cstdint>
#include <vector>

namespace dos {

constexpr uint64_t UCLOCKS_PER_SEC = 1193180;

// Ticks of 1/1193180 s since the time source was chosen.
uint64_t uclock();
// The processor's time-stamp counter (see cpu.h for whether there is one).
uint64_t rdtsc();

}  // namespace dos

namespace pcmodel {

// Nanoseconds on the time source (0 when it was chosen). A read counts as
// a read for the fake step.
uint64_t now_ns();
// Waits until now_ns() >= t: the real source sleeps, the fake one jumps.
void sleep_until_ns(uint64_t t);
// What the waits on a clock leave to their final poll: a sleep can end this
// much late, and what is left is read on the clock in a loop. A frame's
// wait keeps the poll short (it is paid every frame, and a late wake-up
// delays only that frame); a wait that ends a measurement (a counter's
// rate, a device's rate) is paid once and polls longer, so that a late
// wake-up does not lengthen what it measures.
constexpr uint64_t SLEEP_MARGIN_NS = 100000;
constexpr uint64_t MEASURE_MARGIN_NS = 5000000;
// Sleeps for `ns` less the margin, or not at all when that leaves nothing;
// the caller then polls its own clock up to the deadline.
void sleep_short_of_ns(uint64_t ns, uint64_t margin_ns = SLEEP_MARGIN_NS);

void use_real_time();
// A fake source at 0 ns whose counter runs at tsc_hz.
void use_fake_time(uint64_t tsc_hz = 1000000000);
bool fake_time_active();
void fake_time_advance(uint64_t ns);
// Every read of the fake source (now_ns, uclock, rdtsc) advances it by ns
// after reading.
void fake_time_step_per_read(uint64_t ns);
// The counter values that rdtsc() answered on the fake source, in order.
const std::vector<uint64_t>& fake_tsc_reads();

}  // namespace pcmodel
