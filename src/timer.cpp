#include "timer.h"

#include <cstring>
#include <initializer_list>

#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "log.h"

static_assert(timer_detail::kMaxCpus == MAX_CPU);

namespace timer_detail {
CpuTiming cpudata[kMaxCpus];
int totalcpu;
CpuTiming* activecpu;
double base_time;
Timer* callback_timer;
}  // namespace timer_detail

namespace {

using timer_detail::activecpu;
using timer_detail::base_time;
using timer_detail::callback_timer;
using timer_detail::cpudata;
using timer_detail::totalcpu;

Timer timers[MAX_TIMERS];
Timer* timer_head;       // active list, sorted by expiry
Timer* timer_tail;       // its last timer
Timer* never_head;       // timers that never expire (or are disabled), unsorted
Timer* timer_free_head;  // free list (next only)

CpuTiming* final_cpu = cpudata;  // the record of the highest-numbered CPU (the first when none)
CpuTiming* lastcpu;    // the CPU picked last
uint32_t suspended_cpus;  // bit n: CPU n has a reason to be suspended

inline void note_suspend(const CpuTiming* cpu) {
  uint32_t bit = 1u << cpu->cpu;
  suspended_cpus = cpu->suspend ? suspended_cpus | bit : suspended_cpus & ~bit;
}

double seconds_offset;

int callback_timer_modified;  // its callback restarted or released it

// The present, base-relative: inside a slice the cycles not yet run (and
// those taken away by a cut) are counted back from the slice's end.
inline double get_relative_time() {
  if (activecpu) {
    int left = activecpu->lost + *activecpu->icount;
    if (left > 0) return base_time - left * activecpu->seconds_per_cycle;
  }
  return base_time;
}

// The sorted list's rule: a timer goes before the first timer, from the
// head, that expires more than a nanosecond after it (expiries within a
// nanosecond of each other keep their insertion order).
inline bool goes_before(const Timer* t, double expire) { return t->expire - expire > TIME_IN_NSEC(1); }

// The timer a new one expiring at `expire` goes before (null: the end):
// the rule's walk from the head, after a look at the head and at the tail
// for a timer bound
// for the far end (a periodic timer moving on past the others), which then
// costs no walk. The rule keeps any timer from being more than a
// nanosecond later than one after it, so when the new one does not go
// before the last timer and expires no later than it, it goes before no
// timer at all.
inline Timer* insertion_point(double expire) {
  Timer* t = timer_head;
  if (!t || goes_before(t, expire)) return t;
  if (timer_tail->expire <= expire) return nullptr;
  for (t = t->next; t; t = t->next)
    if (goes_before(t, expire)) return t;
  return nullptr;
}

[[gnu::always_inline]] inline void list_insert(Timer* timer) {
  double expire = timer->enabled ? timer->expire : TIME_NEVER;
  if (expire >= TIME_NEVER) {
    // Never fires: kept out of the sorted list, so that the list stays short
    // and restarting a marker at TIME_NEVER costs the same whatever the list.
    timer->prev = nullptr;
    timer->next = never_head;
    if (never_head) never_head->prev = timer;
    never_head = timer;
    return;
  }
  Timer* t = insertion_point(expire);
  if (t) {
    timer->prev = t->prev;
    timer->next = t;
    if (t->prev)
      t->prev->next = timer;
    else
      timer_head = timer;
    t->prev = timer;
    return;
  }
  Timer* lt = timer_tail;
  if (lt)
    lt->next = timer;
  else
    timer_head = timer;
  timer->prev = lt;
  timer->next = nullptr;
  timer_tail = timer;
}

[[gnu::noinline]] void timer_list_insert(Timer* timer) { list_insert(timer); }

void timer_list_remove(Timer* timer) {
  if (timer->prev)
    timer->prev->next = timer->next;
  else if (timer == timer_head)
    timer_head = timer->next;
  else if (timer == never_head)
    never_head = timer->next;
  if (timer->next)
    timer->next->prev = timer->prev;
  else if (timer == timer_tail)
    timer_tail = timer->prev;
  timer->next = timer->prev = nullptr;
}

// Whether a timer lives on the never list (what timer_list_insert decides).
inline bool never_fires(const Timer* timer) { return !timer->enabled || timer->expire >= TIME_NEVER; }

// Puts a periodic timer that has just fired back in order after its expiry
// moved on: the same place as timer_list_remove and timer_list_insert give,
// found from where it stands when it is the first of the sorted list (as a
// timer that has fired is).
void timer_list_requeue(Timer* timer) {
  if (timer != timer_head || never_fires(timer)) {
    timer_list_remove(timer);
    timer_list_insert(timer);
    return;
  }
  double expire = timer->expire;
  Timer* t = timer->next;
  if (!t || goes_before(t, expire)) return;  // still the first
  timer_head = t;
  t->prev = nullptr;
  Timer* lt = t;
  t = t->next;
  if (t && !goes_before(t, expire)) {
    // Past two timers or more: perhaps past every other (see
    // insertion_point).
    if (timer_tail->expire <= expire) {
      lt = timer_tail;
      t = nullptr;
    } else {
      for (lt = t, t = t->next; t; lt = t, t = t->next)
        if (goes_before(t, expire)) break;
    }
  }
  timer->prev = lt;
  timer->next = t;
  lt->next = timer;
  if (t)
    t->prev = timer;
  else
    timer_tail = timer;
}

// When the first timer of the sorted list fires; never when it is empty.
inline double next_expire() { return timer_head ? timer_head->expire : TIME_NEVER; }

void timer_free(Timer* timer) {
  timer->enabled = 0;
  timer->in_use = 0;
  timer->next = timer_free_head;
  timer->prev = nullptr;
  timer_free_head = timer;
}

// A one-shot timer that has fired back in the pool: when it is still the
// first of the sorted list (as it is unless its callback started a timer
// due before it), taken off the head without the general removal.
[[gnu::noinline]] void free_fired(Timer* timer) {
  if (timer != timer_head) [[unlikely]] {
    timer_list_remove(timer);
  } else {
    Timer* next = timer->next;
    timer_head = next;
    if (next)
      next->prev = nullptr;
    else
      timer_tail = nullptr;
  }
  timer_free(timer);  // (which sets both links)
}

// A timer that falls inside the running slice ends the slice at its time.
inline void cut_running_slice(const Timer* timer, double duration, double now) {
  if (!activecpu || !(timer->expire < base_time)) return;
  int cycles = duration == 0.0 ? 0 : static_cast<int>((timer->expire - now) * activecpu->cycles_per_second) + 1;
  int diff = *activecpu->icount - cycles;
  if (diff > 0) {
    activecpu->lost += diff;
    if (activecpu->burn)
      activecpu->burn(diff);
    else
      *activecpu->icount = cycles;
  }
}

[[gnu::always_inline]] inline Timer* timer_start(double duration, double period, int param, void (*callback)(int)) {
  double now = get_relative_time();
  Timer* timer = timer_free_head;
  if (!timer) {
    log_printf("timer_start(): all %d timers are in use, the request is dropped\n", MAX_TIMERS);
    timer_pool_ran_out = 1;
    cpu_request_reset();  // ends the scheduler's slice loop, which stops there
    return nullptr;
  }
  timer_free_head = timer->next;
  timer->in_use = 1;
  timer->callback = callback;
  timer->param = param;
  timer->enabled = 1;
  timer->period = period;
  timer->start = now;
  timer->expire = now + duration;
  list_insert(timer);
  cut_running_slice(timer, duration, now);
  return timer;
}

[[gnu::always_inline]] inline int pick_cpu(int* cpunum, int* cycles, double end) {
  CpuTiming* cpu = lastcpu;
  for (int visited = 0; visited < totalcpu; visited++) {
    cpu = cpu >= final_cpu ? cpudata : cpu + 1;
    if (cpu->suspend || !(cpu->local_time < end)) continue;
    lastcpu = cpu;
    int n = static_cast<int>((end - cpu->local_time) * cpu->cycles_per_second);
    *cycles = n;
    if (n > 0) {
      activecpu = cpu;
      base_time = cpu->local_time + n * cpu->seconds_per_cycle;
      *cpunum = cpu->cpu;
      return 1;
    }
    break;  // it lags by less than one cycle
  }
  // Nobody can run: the suspended CPUs move up to the timer.
  for (uint32_t m = suspended_cpus; m; m &= m - 1) {
    CpuTiming* held = &cpudata[__builtin_ctz(m)];
    if (!held->keep_time) {
      held->local_time = end;
      held->lost = 0;
    }
  }
  activecpu = nullptr;
  return 0;
}

inline bool valid_cpu(int cpu) { return cpu >= 0 && cpu < totalcpu; }

}  // namespace

int timer_pool_ran_out;

void timer_system_init() {
  timer_pool_ran_out = 0;
  base_time = 0.0;
  seconds_offset = 0.0;
  callback_timer = nullptr;
  callback_timer_modified = 0;

  std::memset(timers, 0, sizeof(timers));
  for (int i = 0; i < MAX_TIMERS - 1; i++) timers[i].next = &timers[i + 1];
  timer_free_head = &timers[0];
  timer_head = timer_tail = nullptr;
  never_head = nullptr;

  std::memset(cpudata, 0, sizeof(cpudata));
  suspended_cpus = 0;
  totalcpu = cpu_gettotalcpu();
  if (totalcpu > MAX_CPU) totalcpu = MAX_CPU;
  if (totalcpu < 0) totalcpu = 0;
  activecpu = nullptr;
  final_cpu = totalcpu > 0 ? &cpudata[totalcpu - 1] : cpudata;
  lastcpu = final_cpu;

  for (int i = 0; i < totalcpu; i++) {
    const CpuSlot& slot = Machine->machine->cpu[i];
    const CpuInterface& intf = cpuintrf[slot.cpu_type & ~CPU_FLAGS_MASK];
    CpuTiming* cpu = &cpudata[i];
    cpu->suspend = SUSPEND_REASON_RESET;
    cpu->cpu = i;
    note_suspend(cpu);
    cpu->overclock = intf.overclock;
    cpu->icount = intf.icount;
    cpu->burn = intf.burn;
    cpu->cycles_per_second = slot.clock * cpu->overclock;
    cpu->seconds_per_cycle = 1.0 / cpu->cycles_per_second;
  }
}

Timer* timer_start_periodic(double period, int param, void (*callback)(int)) {
  return timer_start(period, period, param, callback);
}

Timer* timer_start_oneshot(double delay, int param, void (*callback)(int)) {
  return timer_start(delay, 0.0, param, callback);
}

Timer* timer_start_now(int param, void (*callback)(int)) { return timer_start(TIME_NOW, 0.0, param, callback); }

// A timer back in the pool (a one-shot that has fired) is on the free list:
// touching the active list with it would join the two lists.
static bool timer_gone(const Timer* timer, const char* caller) {
  if (timer->in_use) return false;
  log_printf("%s(): the timer has fired or was released already\n", caller);
  return true;
}

namespace timer_detail {

void restart(Timer* timer, double delay) {
  if (!timer || timer_gone(timer, "timer_restart")) return;
  double now = get_relative_time();
  bool was_never = never_fires(timer);
  timer->start = now;
  timer->expire = now + delay;
  // (A marker that never fired and never will stays where it is: the order
  // of the never list means nothing.)
  if (!was_never || !never_fires(timer)) {
    timer_list_remove(timer);
    timer_list_insert(timer);
  }
  cut_running_slice(timer, delay, now);
  if (timer == callback_timer) callback_timer_modified = 1;
}

}  // namespace timer_detail

void timer_release(Timer* timer) {
  if (!timer || timer_gone(timer, "timer_release")) return;
  timer_list_remove(timer);
  timer_free(timer);
  // A callback that releases its own timer: the firing loop leaves it alone.
  if (timer == callback_timer) callback_timer_modified = 1;
}

int timer_set_enabled(Timer* timer, int enable) {
  if (!timer || timer_gone(timer, "timer_set_enabled")) return 0;
  int old = timer->enabled;
  timer->enabled = enable;
  timer_list_remove(timer);
  timer_list_insert(timer);
  return old;
}

double timer_time_elapsed(const Timer* timer) { return get_relative_time() - timer->start; }
double timer_time_left(const Timer* timer) { return timer->expire - get_relative_time(); }
double timer_current_time() { return seconds_offset + get_relative_time(); }
double timer_start_time(const Timer* timer) { return seconds_offset + timer->start; }
double timer_expire_time(const Timer* timer) { return seconds_offset + timer->expire; }

namespace {

// Nobody could run up to the first timer: the timers due fire, and the
// CPUs are picked again from the first.
[[gnu::noinline]] int fire_and_pick(int* cpu, int* cycles) {
  double t = next_expire();
  if (t < TIME_NEVER) {  // (never for a NaN)
    while (timer_head && timer_head->expire <= t) {
      Timer* timer = timer_head;
      base_time = timer->expire;
      callback_timer_modified = 0;
      callback_timer = timer;
      if (timer->callback) timer->callback(timer->param);
      callback_timer = nullptr;
      if (!callback_timer_modified) {
        if (timer->period != 0.0) {
          timer->start = timer->expire;
          timer->expire += timer->period;
          timer_list_requeue(timer);
        } else {
          free_fired(timer);
        }
      }
    }
  }

  lastcpu = final_cpu;
  return pick_cpu(cpu, cycles, next_expire());
}

}  // namespace

int timer_next_slice(int* cpu, int* cycles) {
  if (pick_cpu(cpu, cycles, next_expire())) return 1;
  return fire_and_pick(cpu, cycles);
}

namespace timer_detail {

// Every time moves back by a second, so that the doubles keep their
// precision (the offset counts the seconds taken out); the present is the
// CPU's time.
void wrap_second(const CpuTiming* cpu) {
  for (int i = 0; i < totalcpu; i++) cpudata[i].local_time -= 1.0;
  for (Timer* list : {timer_head, never_head})
    for (Timer* t = list; t; t = t->next) {
      t->start -= 1.0;
      t->expire -= 1.0;
    }
  seconds_offset += 1.0;
  base_time = cpu->local_time;
  activecpu = nullptr;
}

}  // namespace timer_detail


void timer_suspend_cpu(int cpunum, int suspend, int reasons) {
  if (!valid_cpu(cpunum)) return;
  CpuTiming* cpu = &cpudata[cpunum];
  int old = cpu->suspend;
  int old_keep = cpu->keep_time;
  if (suspend)
    cpu->suspend = old | reasons;
  else
    cpu->suspend = old & ~reasons;
  note_suspend(cpu);
  cpu->keep_time = 0;

  if (cpu == activecpu && !old && cpu->suspend) {
    // Suspended inside its own slice: its time is now, and the slice ends.
    double now = get_relative_time();
    base_time = cpu->local_time = now;
    cpu->lost = 0;
    if (cpu->burn)
      cpu->burn(*cpu->icount);
    else
      *cpu->icount = 0;
  }

  if (old && !cpu->suspend && !old_keep) {
    double now = get_relative_time();
    if (now > cpu->local_time) cpu->local_time = now;
    cpu->lost = 0;
  }
}

void timer_suspend_cpu_keep_time(int cpunum, int suspend, int reasons) {
  timer_suspend_cpu(cpunum, suspend, reasons);
  if (suspend && valid_cpu(cpunum)) cpudata[cpunum].keep_time = 1;
}

int timer_is_cpu_held(int cpunum, int mask) {
  if (!valid_cpu(cpunum)) return 0;
  const CpuTiming& cpu = cpudata[cpunum];
  return (cpu.suspend & mask) && cpu.keep_time;
}

void timer_spin_cpu_until_trigger(int cpunum, int trigger) {
  if (!valid_cpu(cpunum)) return;
  timer_suspend_cpu(cpunum, 1, SUSPEND_REASON_TRIGGER);
  cpudata[cpunum].trigger = trigger;
}

void timer_yield_cpu_until_trigger(int cpunum, int trigger) {
  if (!valid_cpu(cpunum)) return;
  timer_suspend_cpu(cpunum, 1, SUSPEND_REASON_TRIGGER);
  cpudata[cpunum].trigger = trigger;
  cpudata[cpunum].keep_time = 1;
}

namespace {

// The running slice ends at once.
[[gnu::noinline]] void end_slice_for_trigger() {
  int left = *activecpu->icount;
  if (left > 0) {
    activecpu->lost += left;
    if (activecpu->burn)
      activecpu->burn(left);
    else
      *activecpu->icount = 0;
  }
}

// The suspended CPUs waiting for the trigger wake.
[[gnu::noinline]] void wake_for_trigger(int trigger) {
  // (Each wake changes only its own CPU's bit.)
  for (uint32_t m = suspended_cpus; m; m &= m - 1) {
    int i = __builtin_ctz(m);
    CpuTiming* cpu = &cpudata[i];
    if (cpu->trigger == trigger) {
      timer_suspend_cpu(i, 0, SUSPEND_REASON_TRIGGER);
      cpu->trigger = 0;
    }
  }
}

}  // namespace

void timer_fire_trigger(int trigger) {
  if (activecpu) end_slice_for_trigger();
  if (suspended_cpus) wake_for_trigger(trigger);
}

double cpu_overclock_get(int cpunum) { return valid_cpu(cpunum) ? cpudata[cpunum].overclock : 0.0; }

void cpu_overclock_set(int cpunum, double factor) {
  if (!valid_cpu(cpunum)) return;
  CpuTiming* cpu = &cpudata[cpunum];
  cpu->overclock = factor;
  cpu->cycles_per_second = Machine->machine->cpu[cpunum].clock * factor;
  cpu->seconds_per_cycle = 1.0 / cpu->cycles_per_second;
}

const CpuTiming* timer_cpu_timing(int cpunum) { return valid_cpu(cpunum) ? &cpudata[cpunum] : nullptr; }
double timer_seconds_offset() { return seconds_offset; }
