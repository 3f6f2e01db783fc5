#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <string>
#include <time.h>
#include <vector>

#include "msdos/ticker.h"
#include "osdepend.h"
#include "platform/pc_models.h"
#include "platform/ports.h"
#include "platform/retrace.h"
#include "support/log_capture.h"

using namespace zolt_test;

namespace {

class TimeBase : public PcModels {};

double monotonic_s() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Processor time of this thread (user and system).
double thread_cpu_s() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

TEST_F(TimeBase, CounterRateIsFourTimesTheCountOverAQuarterSecond) {
  pcmodel::use_fake_time(733333333);
  pcmodel::fake_time_step_per_read(1000);
  pcmodel::set_cpu_features(true, true, false);
  LogCapture log;
  osd_ticker_init();
  const std::vector<uint64_t>& reads = pcmodel::fake_tsc_reads();
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(ticker.use_rdtsc, 1);
  EXPECT_EQ(ticker.ticks_per_second, 4 * (reads[1] - reads[0]));
  EXPECT_NEAR(double(ticker.ticks_per_second), 733333333.0, 733333333.0 * 1e-4);
  // The counter is read once the first wait of 0.1 s has ended.
  EXPECT_NEAR(double(reads[0]) / 733333333.0, 0.1, 1e-4);
  char line[80];
  std::snprintf(line, sizeof line, "using RDTSC for timing, CPU speed = %d.%06d MHz\n",
                int(ticker.ticks_per_second / 1000000), int(ticker.ticks_per_second % 1000000));
  EXPECT_EQ(log.lines, std::vector<std::string>{line});

  uint64_t before = ticker_read();
  pcmodel::fake_time_advance(1000000);
  EXPECT_NEAR(double(ticker_read() - before), 733333.0 + 733.0, 2.0);  // 1 ms and one read step
}

TEST_F(TimeBase, WithoutTheCounterUclockIsTheTimeBase) {
  for (bool cpuid : {false, true}) {
    pcmodel::use_fake_time();
    pcmodel::set_cpu_features(cpuid, false, true);
    LogCapture log;
    osd_ticker_init();
    EXPECT_EQ(ticker.use_rdtsc, 0);
    EXPECT_EQ(ticker.ticks_per_second, 1193180u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"using uclock() for timing\n"});
    EXPECT_TRUE(pcmodel::fake_tsc_reads().empty());
    pcmodel::fake_time_advance(500000000);
    EXPECT_EQ(ticker_read(), 596590u);  // half a second of uclock
  }
}

TEST_F(TimeBase, RealCounterAgreesWithTheMonotonicClock) {
  pcmodel::use_real_time();
  pcmodel::use_host_cpu_features();
  if (!(dos::cpuid_edx(1) & dos::CPUID1_EDX_TSC)) GTEST_SKIP() << "no time-stamp counter";
  osd_ticker_init();
  ASSERT_EQ(ticker.use_rdtsc, 1);
  double t0 = monotonic_s();
  uint64_t c0 = ticker_read();
  struct timespec pause = {0, 200000000};
  nanosleep(&pause, nullptr);
  uint64_t c1 = ticker_read();
  double t1 = monotonic_s();
  double measured = double(c1 - c0) / double(ticker.ticks_per_second);
  EXPECT_NEAR(measured, t1 - t0, 0.05 * (t1 - t0));
}

// Twelve frame periods waited one after another as the throttle waits:
// each ends at its deadline or just after it, and the waits sleep (a busy
// wait would take the whole 200 ms of processor time).
TEST_F(TimeBase, WaitsOnTheRealCounterSleepAndEndAtTheirDeadlines) {
  pcmodel::use_real_time();
  pcmodel::use_host_cpu_features();
  osd_ticker_init();
  const uint64_t period = ticker.ticks_per_second / 60;
  const double cpu0 = thread_cpu_s();
  const uint64_t base = ticker_read();
  double latest = 0;
  for (uint64_t k = 1; k <= 12; k++) {
    const uint64_t target = base + k * period;
    const uint64_t now = ticker_wait_until(target);
    ASSERT_GE(now, target);
    latest = std::max(latest, double(now - target) / double(ticker.ticks_per_second));
  }
  const double cpu = thread_cpu_s() - cpu0;
  EXPECT_LT(latest, 0.010);  // (a busy machine may wake the thread a few ms late)
  EXPECT_LT(cpu, 0.05);      // of 200 ms waited
}

TEST_F(TimeBase, SixtyRetracesTakeOneSecondOnTheFakeClock) {
  dos::set_color_depth(16);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VBE3, 640, 480, 0, 0), 0);
  EXPECT_EQ(pcmodel::vesa_refresh(), 60);
  pcmodel::fake_time_step_per_read(777);
  dos::vsync();
  uint64_t start = pcmodel::now_ns() - 777;
  for (int i = 0; i < 60; i++) dos::vsync();
  EXPECT_EQ(pcmodel::now_ns() - 777 - start, 1000000000u);

  // Another refresh rate, and the VGA's own timing: one frame per vsync.
  pcmodel::set_vesa_refresh(75);
  EXPECT_DOUBLE_EQ(pcmodel::retrace_frame_rate(), 75.0);
  dos::set_color_depth(8);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  pcmodel::fake_time_step_per_read(0);
  dos::vsync();
  uint64_t a = pcmodel::now_ns();
  dos::vsync();
  // Mode 13h: 800 dots x 449 lines at 25.175 MHz, about 70.09 Hz.
  EXPECT_NEAR(double(pcmodel::now_ns() - a), 800.0 * 449 / 25.175e6 * 1e9, 1.0);
}

TEST_F(TimeBase, StatusBitThreeIsSetOnlyInsideTheVerticalRetrace) {
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  pcmodel::BeamTiming t = pcmodel::retrace_timing();
  const double line_ns = double(t.dots_per_line) / double(t.dot_hz) * 1e9;
  // Walk a frame and a half in steps of a tenth of a line.
  int retrace_reads = 0, blank_reads = 0;
  const uint64_t step = uint64_t(line_ns / 10);
  pcmodel::fake_time_step_per_read(0);
  const uint64_t frame_start = pcmodel::now_ns();
  for (uint64_t ns = 0; ns < uint64_t(1.5 * t.lines * line_ns); ns += step) {
    pcmodel::sleep_until_ns(frame_start + ns);
    uint8_t s = dos::inportb(0x3DA);
    double line = std::fmod(double(ns) / line_ns, double(t.lines));
    bool in_retrace = line >= t.retrace_start && line < t.retrace_start + t.retrace_lines;
    // Keep away from the edges, where rounding may fall either way.
    double edge = std::min(std::fabs(line - t.retrace_start), std::fabs(line - (t.retrace_start + t.retrace_lines)));
    if (edge > 0.2) {
      EXPECT_EQ((s & 0x08) != 0, in_retrace) << "line " << line;
      if (in_retrace) {
        EXPECT_TRUE(s & 0x01);
      }
    }
    retrace_reads += (s & 0x08) != 0;
    blank_reads += (s & 0x01) != 0;
  }
  EXPECT_GT(retrace_reads, 0);
  EXPECT_GT(blank_reads, retrace_reads);
  // vsync() ends at the start of a retrace.
  dos::vsync();
  EXPECT_TRUE(dos::inportb(0x3DA) & 0x08);
}

TEST_F(TimeBase, SixtyRetracesTakeAboutOneSecondOnTheRealClock) {
  pcmodel::use_real_time();
  dos::set_color_depth(32);
  ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VB2L, 640, 480, 0, 0), 0);
  dos::vsync();
  double t0 = monotonic_s();
  for (int i = 0; i < 60; i++) dos::vsync();
  EXPECT_NEAR(monotonic_s() - t0, 1.0, 0.1);
}
