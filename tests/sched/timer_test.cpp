#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "cpuintrf.h"
#include "support/log_capture.h"
#include "support/testcpu.h"
#include "timer.h"

using namespace zolt_test;

namespace {

std::vector<int> fired;
void record(int param) { fired.push_back(param); }

// Two CPUs (a 12 MHz 16-bit test CPU and a 6 MHz 8-bit one) with the timer
// system started, driven slice by slice as the main loop does.
class TimerTest : public ::testing::Test {
 protected:
  MachineDefinition machine = make_test_machine();

  void SetUp() override {
    install_test_cpus();
    machine.cpu[0] = {CPU_M68000, 12000000, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
    machine.cpu[1] = {CPU_Z80, 6000000, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
    use_test_machine(&machine);
    cpuintrf_init();
    ASSERT_EQ(cpuintrf_init_cpu(0, CPU_M68000), 0);
    ASSERT_EQ(cpuintrf_init_cpu(1, CPU_Z80), 0);
    timer_system_init();
    fired.clear();
  }
  void TearDown() override {
    for (int cpu = 0; cpu < cpu_gettotalcpu(); cpu++) cpuintrf_exit_cpu(cpu);
    restore_test_cpus();
  }
  void release_cpus() {
    for (int cpu = 0; cpu < cpu_gettotalcpu(); cpu++) timer_suspend_cpu(cpu, 0, SUSPEND_ANY_REASON);
  }
  // One turn of the main loop; false when no CPU ran.
  bool step() {
    int cpu, cycles;
    if (!timer_next_slice(&cpu, &cycles)) return false;
    timer_advance_cpu(cpu, cpunum_execute(cpu, cycles));
    return true;
  }
};

TEST_F(TimerTest, PoolHolds256Timers) {
  std::vector<Timer*> all;
  for (int i = 0; i < MAX_TIMERS; i++) {
    Timer* t = timer_start_oneshot(1.0 + i, i, record);
    ASSERT_NE(t, nullptr) << i;
    all.push_back(t);
  }
  LogCapture log;
  EXPECT_EQ(timer_start_oneshot(0.5, 0, record), nullptr);
  EXPECT_EQ(timer_start_periodic(0.5, 0, record), nullptr);
  log.stop();
  EXPECT_EQ(log.lines, std::vector<std::string>(2, "timer_start(): all 256 timers are in use, the request is dropped\n"));
  timer_release(all[10]);
  Timer* again = timer_start_periodic(0.5, 7, record);
  EXPECT_EQ(again, all[10]);
}

// A one-shot that has fired is back in the pool: releasing or restarting it
// through a stale pointer does nothing (logged), and both lists stay whole.
TEST_F(TimerTest, ReleaseOrRestartOfAFiredOneShotDoesNothing) {
  Timer* shot = timer_start_oneshot(1e-3, 1, record);
  timer_start_periodic(5e-3, 2, record);
  int cpu, cycles;
  for (int i = 0; i < 10 && fired.empty(); i++) timer_next_slice(&cpu, &cycles);
  ASSERT_EQ(fired, std::vector<int>{1});
  LogCapture log;
  timer_release(shot);
  timer_restart(shot, 1e-3);
  timer_release(shot);
  log.stop();
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], "timer_release(): the timer has fired or was released already\n");
  EXPECT_EQ(log.lines[1], "timer_restart(): the timer has fired or was released already\n");
  // The periodic timer goes on firing alone, and the pool holds every other
  // timer exactly once.
  for (int i = 0; i < 40 && fired.size() < 4; i++) timer_next_slice(&cpu, &cycles);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 2, 2}));
  std::set<Timer*> started;
  while (Timer* t = timer_start_oneshot(1.0, 3, nullptr)) {
    ASSERT_TRUE(started.insert(t).second);
    ASSERT_LE(started.size(), static_cast<size_t>(MAX_TIMERS));
  }
  EXPECT_EQ(started.size(), static_cast<size_t>(MAX_TIMERS - 1));
}

Timer* self_releasing;
void release_own_timer(int param) {
  fired.push_back(param);
  timer_release(self_releasing);
}

TEST_F(TimerTest, CallbackMayReleaseItsOwnTimer) {
  for (double period : {1e-3, 0.0}) {
    SCOPED_TRACE(period);
    timer_system_init();
    fired.clear();
    timer_start_periodic(5e-3, 2, record);
    self_releasing = period != 0.0 ? timer_start_periodic(period, 1, release_own_timer)
                                   : timer_start_oneshot(1e-3, 1, release_own_timer);
    // The CPUs are held in reset: each call fires the timers next due.
    int cpu, cycles;
    for (int i = 0; i < 10 && fired.size() < 2; i++) timer_next_slice(&cpu, &cycles);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    // Every other timer of the pool is free exactly once.
    std::set<Timer*> started;
    while (Timer* t = timer_start_oneshot(1.0, 3, nullptr)) {
      ASSERT_TRUE(started.insert(t).second);
      ASSERT_LE(started.size(), static_cast<size_t>(MAX_TIMERS));
    }
    EXPECT_EQ(started.size(), static_cast<size_t>(MAX_TIMERS - 1));
  }
}

TEST_F(TimerTest, SameExpiryFiresInInsertionOrderAndEarlierFirst) {
  // Every CPU is still held in reset, so each call of timer_next_slice fires
  // the timers due at the earliest expiry.
  const double t = 1e-3;
  timer_start_oneshot(t, 1, record);
  timer_start_oneshot(t, 2, record);
  timer_start_oneshot(t - 2e-9, 3, record);    // earlier by more than 1 ns: goes first
  timer_start_oneshot(t + 0.5e-9, 4, record);  // within 1 ns: behind the others
  timer_start_oneshot(t - 0.3e-9, 5, record);  // within 1 ns: behind the others too
  timer_start_oneshot(TIME_NEVER, 99, nullptr);
  int cpu, cycles;
  std::vector<std::vector<int>> batches;
  for (size_t total = 0; total < 5 && batches.size() < 5;) {
    fired.clear();
    EXPECT_EQ(timer_next_slice(&cpu, &cycles), 0);
    batches.push_back(fired);
    total += fired.size();
  }
  ASSERT_GE(batches.size(), 3u);
  EXPECT_EQ(batches[0], std::vector<int>{3});
  EXPECT_EQ(batches[1], (std::vector<int>{1, 2}));
  // 4 and 5 keep their insertion order although 5 expires before 4.
  std::vector<int> rest;
  for (size_t i = 2; i < batches.size(); i++) rest.insert(rest.end(), batches[i].begin(), batches[i].end());
  EXPECT_EQ(rest, (std::vector<int>{4, 5}));
}

// The firing order against the list's rule written out plainly (a timer
// goes before the first one, from the head, that expires more than 1 ns
// after it; a periodic timer that fired is put back by the same rule), on
// many periodic timers of one period (each moving on past all the others)
// and on expiries within and just beyond a nanosecond of each other.
TEST_F(TimerTest, FiringOrderFollowsTheListRuleWithManyTimers) {
  struct Entry {
    double expire, period;
    int param;
  };
  std::vector<Entry> model;
  auto model_insert = [&](Entry e) {
    size_t i = 0;
    while (i < model.size() && !(model[i].expire - e.expire > TIME_IN_NSEC(1))) i++;
    model.insert(model.begin() + std::ptrdiff_t(i), e);
  };
  std::vector<int> want;
  auto model_fire = [&] {
    if (model.empty()) return;
    const double t = model.front().expire;
    while (!model.empty() && model.front().expire <= t) {
      Entry e = model.front();
      model.erase(model.begin());
      want.push_back(e.param);
      if (e.period != 0.0) {
        e.expire += e.period;
        model_insert(e);
      }
    }
  };
  std::mt19937 next(12345);
  const double nudges[] = {0, 0.3e-9, -0.3e-9, 0.7e-9, -0.9e-9, 1.5e-9, -2e-9};
  int param = 0;
  for (int round = 0; round < 40; round++) {
    // Starts at the present (the last expiry fired), then a few firings.
    const double now = timer_current_time();
    const int starts = round < 2 ? 60 : int(next() % 4);
    for (int i = 0; i < starts; i++, param++) {
      const double delay = 1e-4 * (1 + next() % 8) + nudges[next() % 7];
      const bool periodic = round < 2 || next() % 2;
      const double period = round < 2 ? 1e-3 : delay;
      if (periodic) {
        // A one-shot that starts the periodic timer would shift the
        // model's times; the periodic timer starts at once instead.
        timer_start_periodic(period, param, record);
        model_insert({now + period, period, param});
      } else {
        timer_start_oneshot(delay, param, record);
        model_insert({now + delay, 0.0, param});
      }
    }
    for (int i = 0; i < 25; i++) {
      int cpu, cycles;
      EXPECT_EQ(timer_next_slice(&cpu, &cycles), 0);
      model_fire();
    }
    ASSERT_EQ(fired, want) << "round " << round;
  }
  EXPECT_GT(fired.size(), 900u);
}

TEST_F(TimerTest, BudgetEndsAtTheNextTimerAndCpusTakeTurns) {
  release_cpus();
  timer_start_periodic(1.0 / 60, 0, record);
  int cpu, cycles;
  ASSERT_EQ(timer_next_slice(&cpu, &cycles), 1);
  EXPECT_EQ(cpu, 0);
  EXPECT_EQ(cycles, 200000);
  timer_advance_cpu(cpu, cpunum_execute(cpu, cycles));
  ASSERT_EQ(timer_next_slice(&cpu, &cycles), 1);
  EXPECT_EQ(cpu, 1);
  EXPECT_EQ(cycles, 100000);
  timer_advance_cpu(cpu, cpunum_execute(cpu, cycles));
  EXPECT_TRUE(fired.empty());
  // Both have caught up: the timer fires, and CPU 0 runs the next period.
  ASSERT_EQ(timer_next_slice(&cpu, &cycles), 1);
  EXPECT_EQ(fired, std::vector<int>{0});
  EXPECT_EQ(cpu, 0);
  EXPECT_EQ(cycles, 200000);
}

struct CutProbe {
  int slices0, slices1;
  int64_t cycles1;
  double local1;
  int lost1;
  int count;
} probe;

void probe_callback(int) {
  probe.slices0 = test_cpu_live(2).slices;
  probe.slices1 = test_cpu_live(1).slices;
  probe.cycles1 = test_cpu_live(1).cycles;
  probe.local1 = timer_cpu_timing(1)->local_time;
  probe.lost1 = timer_cpu_timing(1)->lost;
  probe.count++;
}

void start_zero_timer_once(int, int) {
  if (test_cpu_live(1).cycles == 100) timer_start_oneshot(TIME_NOW, 0, probe_callback);
}

TEST_F(TimerTest, ZeroDelayTimerInsideASliceCutsItAndFiresFirst) {
  release_cpus();
  timer_start_periodic(1.0 / 60, 0, record);
  test_cpu_script[1] = {100, start_zero_timer_once};
  probe = {};
  while (probe.count == 0 && step()) {
  }
  ASSERT_EQ(probe.count, 1);
  // CPU 0 ran its one slice, CPU 1 stopped after the 100 cycles in which the
  // timer was started, and nothing ran between the cut and the callback.
  EXPECT_EQ(probe.slices0, 1);
  EXPECT_EQ(probe.slices1, 1);
  EXPECT_EQ(probe.cycles1, 100);
  // CPU 1's local time is the 100 cycles it ran, not its whole budget.
  EXPECT_NEAR(probe.local1, 100 / 6e6, 1e-15);
  EXPECT_EQ(probe.lost1, 0);
  // Afterwards CPU 1 runs on to the periodic timer.
  while (fired.empty() && step()) {
  }
  EXPECT_NEAR(static_cast<double>(test_cpu_live(1).cycles), 100000, 1);
}

std::vector<double> tick_times;
void record_time(int) { tick_times.push_back(timer_current_time()); }

TEST_F(TimerTest, OneSecondWrapKeepsTheCurrentTime) {
  release_cpus();
  tick_times.clear();
  Timer* tick = timer_start_periodic(0.1, 0, record_time);
  Timer* marker = timer_start_oneshot(TIME_NEVER, 0, nullptr);
  for (int i = 0; i < 100 && tick_times.size() < 15; i++) ASSERT_TRUE(step());
  EXPECT_EQ(timer_seconds_offset(), 1.0);
  EXPECT_LT(timer_cpu_timing(0)->local_time, 1.0);
  EXPECT_LT(timer_cpu_timing(1)->local_time, 1.0);
  // Each tick sees the absolute time of its expiry, before and after the
  // wrap; the periodic timer's next expiry and the marker's elapsed time
  // carry on across it.
  ASSERT_EQ(tick_times.size(), 15u);
  for (size_t k = 0; k < tick_times.size(); k++) EXPECT_NEAR(tick_times[k], 0.1 * static_cast<double>(k + 1), 1e-9) << k;
  EXPECT_NEAR(timer_expire_time(tick), 1.6, 1e-9);
  EXPECT_NEAR(timer_time_elapsed(marker), timer_current_time(), 1e-9);
  EXPECT_NEAR(timer_time_left(tick), timer_expire_time(tick) - timer_current_time(), 1e-9);
}

struct SuspendCase {
  bool yield;
};

class TimerSuspendTest : public TimerTest, public ::testing::WithParamInterface<SuspendCase> {};

void wait_at_start(int type, int) {
  // CPU 1 waits for trigger 5 after its first 1000 cycles.
  if (type == 1 && test_cpu_live(1).cycles == 1000) {
    const bool yield = test_cpu_script[0].step != 0;
    if (yield)
      timer_yield_cpu_until_trigger(1, 5);
    else
      timer_spin_cpu_until_trigger(1, 5);
  }
}

TEST_P(TimerSuspendTest, SpinResumesNowYieldKeepsItsTime) {
  release_cpus();
  timer_start_periodic(1.0 / 60, 0, record);
  test_cpu_script[0].step = GetParam().yield ? 1 : 0;  // tells the hook which wait to use
  test_cpu_script[1] = {1000, wait_at_start};
  while (fired.empty() && step()) {
  }
  // The wait ended CPU 1's slice after 1000 cycles and left it suspended.
  EXPECT_EQ(test_cpu_live(1).cycles, 1000);
  EXPECT_EQ(timer_is_cpu_suspended(1, SUSPEND_REASON_TRIGGER), GetParam().yield ? 0 : 1);
  EXPECT_EQ(timer_is_cpu_held(1, SUSPEND_REASON_TRIGGER), GetParam().yield ? 1 : 0);
  // A spinning CPU wakes at the present; a yielding one at its old time,
  // from which it catches up.
  double now = timer_current_time();
  EXPECT_GT(now, 1.0 / 60);
  timer_fire_trigger(5);
  EXPECT_EQ(timer_cpu_timing(1)->suspend, 0);
  EXPECT_NEAR(timer_cpu_timing(1)->local_time, GetParam().yield ? 1000 / 6e6 : now, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Waits, TimerSuspendTest,
                         ::testing::Values(SuspendCase{false}, SuspendCase{true}),
                         [](const ::testing::TestParamInfo<SuspendCase>& info) {
                           return std::string(info.param.yield ? "Yield" : "Spin");
                         });

TEST_F(TimerTest, OverclockScalesTheBudget) {
  release_cpus();
  cpu_overclock_set(0, 1.5);
  EXPECT_EQ(cpu_overclock_get(0), 1.5);
  timer_start_periodic(1.0 / 60, 0, record);
  int cpu, cycles;
  ASSERT_EQ(timer_next_slice(&cpu, &cycles), 1);
  EXPECT_EQ(cpu, 0);
  EXPECT_EQ(cycles, 300000);
}


TEST_F(TimerTest, RestartedTimerIsNotRescheduledByItsPeriod) {
  static Timer* self;
  self = timer_start_periodic(0.01, 0, [](int) {
    fired.push_back(0);
    if (fired.size() == 1) timer_restart(self, 0.05);
  });
  timer_start_oneshot(1.0, 0, nullptr);
  int cpu, cycles;
  timer_next_slice(&cpu, &cycles);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_NEAR(timer_expire_time(self), 0.06, 1e-12);
  EXPECT_NEAR(timer_start_time(self), 0.01, 1e-12);
  timer_next_slice(&cpu, &cycles);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_NEAR(timer_expire_time(self), 0.07, 1e-12);
}

}  // namespace
