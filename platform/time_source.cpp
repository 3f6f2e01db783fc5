/*
 * Keeps one process-wide Source that is either real, CLOCK_MONOTONIC less a starting point, or
 * fake, a count moved by its callers. uclock() and the fake side of rdtsc() both scale now_ns(),
 * so a fake step moves them alike, while the real rdtsc() reads the host's counter directly.
 * Choosing a source starts its nanoseconds at 0 again, so deadlines worked out earlier no longer
 * apply.
 */
#include "platform/time_source.h"

#include <cerrno>
#include <time.h>
#include <x86intrin.h>

namespace {

struct Source {
  bool fake = false;
  uint64_t real_start = 0;  // CLOCK_MONOTONIC ns when chosen
  uint64_t fake_now = 0;
  uint64_t fake_step = 0;
  uint64_t tsc_hz = 1000000000;
  std::vector<uint64_t> tsc_reads;
};

uint64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

Source& source() {
  static Source s = [] {
    Source init;
    init.real_start = monotonic_ns();
    return init;
  }();
  return s;
}

// The product is formed in 128 bits because at 1193180 ticks a second it would pass 64 bits after
// about 4.3 hours. 1000000 ns gives 1193 ticks, rounded down.
uint64_t scale(uint64_t ns, uint64_t rate) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * rate / 1000000000u);
}

}  // namespace

namespace pcmodel {

uint64_t now_ns() {
  Source& s = source();
  if (!s.fake) return monotonic_ns() - s.real_start;
  uint64_t t = s.fake_now;
  s.fake_now += s.fake_step;
  return t;
}

void sleep_until_ns(uint64_t t) {
  Source& s = source();
  if (s.fake) {
    if (s.fake_now < t) s.fake_now = t;
    return;
  }
  // The target is absolute, so a sleep that a signal interrupts resumes towards the same moment
  // instead of starting its length over.
  uint64_t target = s.real_start + t;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(target / 1000000000u);
  ts.tv_nsec = static_cast<long>(target % 1000000000u);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void sleep_short_of_ns(uint64_t ns, uint64_t margin_ns) {
  // The test comes first because the unsigned subtraction would wrap for an ns below the margin.
  if (ns > margin_ns) sleep_until_ns(now_ns() + (ns - margin_ns));
}

void use_real_time() {
  Source& s = source();
  s.fake = false;
  s.real_start = monotonic_ns();
}

void use_fake_time(uint64_t tsc_hz) {
  Source& s = source();
  s.fake = true;
  s.fake_now = 0;
  s.fake_step = 0;
  s.tsc_hz = tsc_hz;
  s.tsc_reads.clear();
}

bool fake_time_active() { return source().fake; }
void fake_time_advance(uint64_t ns) { source().fake_now += ns; }
void fake_time_step_per_read(uint64_t ns) { source().fake_step = ns; }
const std::vector<uint64_t>& fake_tsc_reads() { return source().tsc_reads; }

}  // namespace pcmodel

namespace dos {

uint64_t uclock() { return scale(pcmodel::now_ns(), UCLOCKS_PER_SEC); }

uint64_t rdtsc() {
  Source& s = source();
  if (!s.fake) return __rdtsc();
  uint64_t v = scale(pcmodel::now_ns(), s.tsc_hz);
  s.tsc_reads.push_back(v);
  return v;
}

}  // namespace dos
