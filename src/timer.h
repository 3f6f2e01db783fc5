// Simulated time: a pool of timers sorted by expiry, one local time per CPU,
// and the rules by which the CPUs take turns between the timers.
#pragma once

#include <cstdint>

// Times are seconds as doubles.
inline constexpr double TIME_NOW = 0.0;
inline constexpr double TIME_NEVER = 1.0e30;
inline constexpr double TIME_IN_HZ(double hz) { return 1.0 / hz; }
inline constexpr double TIME_IN_SEC(double s) { return s; }
inline constexpr double TIME_IN_MSEC(double ms) { return ms * (1.0 / 1000.0); }
inline constexpr double TIME_IN_USEC(double us) { return us * (1.0 / 1000000.0); }
inline constexpr double TIME_IN_NSEC(double ns) { return ns * (1.0 / 1000000000.0); }

enum { MAX_TIMERS = 256 };

// Reasons for which a CPU is suspended (bits of a set).
enum : int {
  SUSPEND_REASON_HALT = 0x0001,
  SUSPEND_REASON_RESET = 0x0002,
  SUSPEND_REASON_TRIGGER = 0x0008,
  SUSPEND_REASON_DISABLE = 0x0010,
  SUSPEND_ANY_REASON = ~0,
};

struct Timer {
  Timer* next;
  Timer* prev;
  void (*callback)(int param);
  int param;
  int enabled;
  int in_use;     // 0 once it is back in the pool (a one-shot that fired)
  double period;  // 0 for a one-shot timer
  double start;   // base-relative time of the (re)start
  double expire;  // base-relative time at which it fires
};

struct CpuTiming {
  int* icount;
  void (*burn)(int cycles);
  int cpu;
  int suspend;
  int trigger;
  int keep_time;
  int lost;
  double local_time;
  double cycles_per_second;
  double seconds_per_cycle;
  double overclock;
};

void timer_system_init();
// Set when a request found every timer of the pool in use (cleared by
// timer_system_init): the scheduler then stops the run as failed.
extern int timer_pool_ran_out;

Timer* timer_start_periodic(double period, int param, void (*callback)(int));
Timer* timer_start_oneshot(double delay, int param, void (*callback)(int));
// timer_start_oneshot(TIME_NOW, param, callback).
Timer* timer_start_now(int param, void (*callback)(int));
inline void timer_restart(Timer* timer, double delay);
void timer_release(Timer* timer);
int timer_set_enabled(Timer* timer, int enable);

double timer_time_elapsed(const Timer* timer);
double timer_time_left(const Timer* timer);
double timer_current_time();
double timer_start_time(const Timer* timer);
double timer_expire_time(const Timer* timer);

int timer_next_slice(int* cpu, int* cycles);
inline void timer_advance_cpu(int cpu, int cycles);

void timer_suspend_cpu(int cpu, int suspend, int reasons);
void timer_suspend_cpu_keep_time(int cpu, int suspend, int reasons);
int timer_is_cpu_held(int cpu, int mask);
void timer_spin_cpu_until_trigger(int cpu, int trigger);
void timer_yield_cpu_until_trigger(int cpu, int trigger);
void timer_fire_trigger(int trigger);

double cpu_overclock_get(int cpu);
void cpu_overclock_set(int cpu, double factor);

// The timing record of a CPU (null for a number outside the machine), and
// the seconds offset taken out of all times by the wrap; for the scheduler
// and for tests.
const CpuTiming* timer_cpu_timing(int cpu);
double timer_seconds_offset();

// The timing records of the machine's CPUs and the scheduler's present,
// for the inline functions below.
namespace timer_detail {
inline constexpr int kMaxCpus = 8;  // (MAX_CPU)
extern CpuTiming cpudata[kMaxCpus];
extern int totalcpu;
extern CpuTiming* activecpu;  // the CPU running a slice, or none
extern double base_time;      // the end of the running slice, else the present
extern Timer* callback_timer; // the timer being fired
[[gnu::noinline]] void restart(Timer* timer, double delay);
[[gnu::noinline]] void wrap_second(const CpuTiming* cpu);
}  // namespace timer_detail

inline void timer_restart(Timer* timer, double delay) {
  using namespace timer_detail;
  if (timer && timer->in_use && !activecpu && timer != callback_timer) [[likely]] {
    // Between slices, a marker that stays on the never list: only its
    // times change (what the full path does for it).
    double expire = base_time + delay;
    if (!timer->enabled || (timer->expire >= TIME_NEVER && expire >= TIME_NEVER)) {
      timer->start = base_time;
      timer->expire = expire;
      return;
    }
  }
  restart(timer, delay);
}

// The end of a slice of cpunum that ran cycles: its time moves on by them
// (less those a cut took away), and that time is the present.
inline void timer_advance_cpu(int cpunum, int cycles) {
  using namespace timer_detail;
  CpuTiming* cpu = &cpudata[cpunum];
  double local = cpu->local_time;
  if (!cpu->suspend) {
    local += (cycles - cpu->lost) * cpu->seconds_per_cycle;
    cpu->local_time = local;
    cpu->lost = 0;
  }
  if (local >= 1.0) [[unlikely]] {
    wrap_second(cpu);
    return;
  }
  base_time = local;
  activecpu = nullptr;
}

// Whether the CPU is suspended for one of the reasons in mask (and not only
// held with its time kept); 0 for a number outside the machine.
inline int timer_is_cpu_suspended(int cpunum, int mask) {
  if (static_cast<unsigned>(cpunum) >= static_cast<unsigned>(timer_detail::totalcpu)) return 0;
  const CpuTiming& cpu = timer_detail::cpudata[cpunum];
  return (cpu.suspend & mask) && !cpu.keep_time;
}
