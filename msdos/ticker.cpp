#include "msdos/ticker.h"

#include "log.h"
#include "osdepend.h"
#include "platform/cpu.h"
#include "platform/time_source.h"

Ticker ticker = {0, dos::UCLOCKS_PER_SEC};

namespace {

void sleep_short_of(uint64_t ticks, uint64_t rate, uint64_t margin_ns) {
  if (rate == 0) return;
  pcmodel::sleep_short_of_ns(static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * 1000000000u / rate),
                             margin_ns);
}

// Waits until uclock() has moved `ticks` past `from`; answers the reading
// that ended the wait.
uint64_t wait_uclock(uint64_t from, uint64_t ticks) {
  uint64_t now = dos::uclock();
  if (now - from < ticks) sleep_short_of(ticks - (now - from), dos::UCLOCKS_PER_SEC, pcmodel::MEASURE_MARGIN_NS);
  do {
    now = dos::uclock();
  } while (now - from < ticks);
  return now;
}

// Counts the time-stamp counter over a quarter second of uclock().
uint64_t measure_counter() {
  uint64_t first_end = wait_uclock(dos::uclock(), 119318);  // 0.1 s
  uint64_t a = dos::rdtsc();
  wait_uclock(first_end, 298295);  // 0.25 s more
  uint64_t b = dos::rdtsc();
  return 4 * (b - a);
}

}  // namespace

void osd_ticker_init() {
  // The host's counter keeps one rate for the whole process: a second start
  // (tests run the program's main many times) keeps the first calibration
  // instead of waiting 0.35 s again. The fake clock is measured every time.
  static uint64_t host_rate = 0;
  if (dos::cpu_has_cpuid() && (dos::cpuid_edx(1) & dos::CPUID1_EDX_TSC)) {
    ticker.use_rdtsc = 1;
    if (pcmodel::fake_time_active()) {
      ticker.ticks_per_second = measure_counter();
    } else {
      if (!host_rate) host_rate = measure_counter();
      ticker.ticks_per_second = host_rate;
    }
    log_printf("using RDTSC for timing, CPU speed = %d.%06d MHz\n", int(ticker.ticks_per_second / 1000000),
               int(ticker.ticks_per_second % 1000000));
  } else {
    ticker.use_rdtsc = 0;
    ticker.ticks_per_second = dos::UCLOCKS_PER_SEC;
    log_printf("using uclock() for timing\n");
  }
}

uint64_t ticker_read() { return ticker.use_rdtsc ? dos::rdtsc() : dos::uclock(); }

void ticker_sleep_short_of(uint64_t ticks, uint64_t margin_ns) {
  sleep_short_of(ticks, ticker.ticks_per_second, margin_ns);
}

uint64_t ticker_wait_until(uint64_t target) {
  uint64_t now = ticker_read();
  if (now >= target) return now;
  ticker_sleep_short_of(target - now);
  while (now < target) now = ticker_read();
  return now;
}
