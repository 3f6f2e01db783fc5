/*
 * Runs the emulated machine: resets it, then hands out time slices to its CPUs until a quit or
 * reset is asked for. cpu_setup_all must come first, as it counts the CPUs and registers the saved
 * state; cpu_main_loop then resets the machine, rebuilds the frame timers and executes slice after
 * slice. Periodic timers drive the vblank slots, the timed interrupts and the time-slice trigger,
 * while unfired marker timers serve only as clocks for the beam and cycle queries. Interrupt
 * requests travel packed in a timer parameter, change the target core from a timer callback, and
 * come back through irq_ack when the core takes them. Functions that act for the active CPU rely
 * on a pushed CPU context or on being called during a slice.
 */
#include "cpuexec.h"

#include <cstring>

#include "cpuexec_hooks.h"
#include "cpuintrf.h"
#include "driver.h"
#include "log.h"
#include "state.h"

namespace cpuexec_detail {
// Kept outside the unnamed namespace because the inline cpu_getiloops in the header reads it
// directly.
int iloops[MAX_CPU];
}  // namespace cpuexec_detail

namespace {

using cpuexec_detail::iloops;

// The cores' view of a line: clear and assert as the interface passes them.
constexpr int INTERNAL_CLEAR_LINE = 100;
constexpr int INTERNAL_ASSERT_LINE = 101;
constexpr int MAX_IRQ_LINES = 8;
// Suspend reasons that make a CPU deaf to interrupts and line changes.
constexpr int SUSPEND_DEAF = SUSPEND_REASON_HALT | SUSPEND_REASON_RESET | SUSPEND_REASON_DISABLE;

struct CpuExecState {
  // Cycles of finished slices only; cpu_gettotalcycles adds the part of the running slice.
  int64_t total_cycles;
  // Slots left until this CPU's next vblank interrupt, refilled from vblank_reload. A reload of -1
  // marks a CPU without vblank interrupts.
  int vblank_countdown;
  int vblank_reload;
  Timer* vblank_marker;
  int (*vblank_function)();  // the driver's vblank interrupt; null for none
  double vblank_period;
  Timer* timed_timer;
  double timed_period;
};

CpuExecState cpu_exec[MAX_CPU];

uint8_t irq_enable[MAX_CPU];
int32_t irq_vector[MAX_CPU];
uint8_t irq_line_state[MAX_CPU * MAX_IRQ_LINES];
int32_t irq_line_vector[MAX_CPU * MAX_IRQ_LINES];
int (*irq_ack_callback[MAX_CPU])(int line);

int vblank_multiplier;
int vblank_slots_left;
double vblank_slot_period;
Timer* vblank_timer;
Timer* refresh_marker;
double refresh_period;
double refresh_rate;
Timer* timeslice_timer;
double timeslice_period;
double scanline_period;
double scanline_rate;
int vblank_active;
int frame_number;
int quit_requested;
int reset_requested;
// Frames left before a forced reset; -1 means disarmed, and the countdown starts only with the
// first kick.
int32_t watchdog_counter = -1;
int state_request;
int state_slot;
// Length of the slice being executed. It is shared because the cycle queries subtract the core's
// remaining count from it in mid-slice.
int slice_cycles;

// Eight bits wide on purpose of range: the wrap at 256 keeps the spin triggers within -4000 to
// -3745 and the yield triggers within -3000 to -2745, so the two never meet.
uint8_t spin_time_counter;
uint8_t yield_time_counter;

const IrqCallback ack_callbacks[MAX_CPU] = {
    cpu_irq_ack_callback_0, cpu_irq_ack_callback_1, cpu_irq_ack_callback_2, cpu_irq_ack_callback_3,
    cpu_irq_ack_callback_4, cpu_irq_ack_callback_5, cpu_irq_ack_callback_6, cpu_irq_ack_callback_7,
};

constexpr CpuExecCalls default_calls = {
    frame_update,  sound_system_reset,        hiscore_read_description, hiscore_arm,
    hiscore_check, hiscore_save, input_ports_vblank_update, input_ports_frame_update,
};

inline const MachineDefinition* drv() { return Machine->machine; }
// The CPUs set up by cpu_setup_all (fixed until the teardown).
int cpu_total;
inline int total_cpus() { return cpu_total; }
inline bool valid_cpu(int cpu) { return cpu >= 0 && cpu < total_cpus(); }
inline bool cpu_deaf(int cpu) { return timer_is_cpu_suspended(cpu, SUSPEND_DEAF) != 0; }
inline void* reset_param_of(int cpu) {
  return const_cast<void*>(drv()->cpu[cpu].reset_param);
}

// Every change to a CPU's lines lands between slices, through a zero-delay
// timer.
void cpu_manualirqcallback(int param);
void queue_irq_request(IrqLineRequest request) { timer_start_now(request, cpu_manualirqcallback); }

void cpu_manualirqcallback(int param) {
  int cpu = irq_request_cpu(param);
  int state = irq_request_state(param);
  int line = irq_request_line(param);
  if (!valid_cpu(cpu)) return;

  cpuintrf_push_context(cpu);
  // The non-maskable line is number 127 and has no slot in the arrays. State and vector are
  // recorded before the core sees the line, because irq_ack reads both when the core acknowledges.
  if (line < MAX_IRQ_LINES) {
    irq_line_state[cpu * MAX_IRQ_LINES + line] = static_cast<uint8_t>(state);
    if (irq_request_has_vector(param)) irq_line_vector[cpu * MAX_IRQ_LINES + line] = irq_request_vector(param);
  }
  switch (state) {
    case CLEAR_LINE:
      activecpu_set_irq_line(line, INTERNAL_CLEAR_LINE);
      break;
    case ASSERT_LINE:
    // A core sees no difference between assert and hold; the difference lies in the recorded
    // state, which makes irq_ack drop a held line.
    case HOLD_LINE:
      activecpu_set_irq_line(line, INTERNAL_ASSERT_LINE);
      break;
    case PULSE_LINE:
      activecpu_set_irq_line(line, INTERNAL_ASSERT_LINE);
      activecpu_set_irq_line(line, INTERNAL_CLEAR_LINE);
      break;
    default:
      log_printf("cpu_manualirqcallback cpu #%d, line %d, unknown state %d\n", cpu, line, state);
      break;
  }
  cpuintrf_pop_context();

  // Wakes a CPU waiting in cpu_spinuntil_int or cpu_yielduntil_int. Clearing a line is no
  // interrupt and must not end such a wait.
  if (state != CLEAR_LINE) cpu_signal_interrupt_trigger(cpu);
}

// Returns the vector for a line the core has just accepted. A held line is released here, while an
// asserted one stays up until it is cleared by request.
int irq_ack(int cpu, int line) {
  if (line < 0 || line >= MAX_IRQ_LINES) {
    // Only lines 0-7 keep a state and a vector.
    return irq_ack_callback[cpu] ? irq_ack_callback[cpu](line) : cpunum_default_irq_vector(cpu);
  }
  int index = cpu * MAX_IRQ_LINES + line;
  int vector = irq_line_vector[index];
  if (irq_line_state[index] == HOLD_LINE) {
    // This acts on the active CPU, so the acknowledging CPU must be the active one.
    activecpu_set_irq_line(line, INTERNAL_CLEAR_LINE);
    irq_line_state[index] = CLEAR_LINE;
  }
  // The driver's callback has the last word over the recorded vector, and it runs after a held
  // line has been released.
  if (irq_ack_callback[cpu]) vector = irq_ack_callback[cpu](line);
  return vector;
}

void cpu_clear_all_irq_lines_callback(int cpu) {
  if (!valid_cpu(cpu)) return;
  cpuintrf_push_context(cpu);
  activecpu_set_irq_line(IRQ_LINE_NMI, INTERNAL_CLEAR_LINE);
  // The type field carries flag bits such as CPU_AUDIO_CPU besides the core number; they must be
  // masked off before it can index the core table.
  uint32_t lines = cpuintrf[drv()->cpu[cpu].cpu_type & ~CPU_FLAGS_MASK].num_irqs;
  for (uint32_t line = 0; line < lines; line++) activecpu_set_irq_line(static_cast<int>(line), INTERNAL_CLEAR_LINE);
  cpuintrf_pop_context();
}

void cpu_timeslice_callback(int) { timer_fire_trigger(TRIGGER_TIMESLICE); }

// A driver's interrupt function, called with its CPU active, and the
// interrupt it names raised (a function that raises nothing, as most
// return, costs no call there).
void call_interrupt(int cpu, int (*function)()) {
  // The context makes the CPU active for the duration, since functions such as interrupt and
  // m68_irq ask cpu_getactivecpu whom they serve.
  cpuintrf_push_context(cpu);
  int code = function();
  if (code != INTERRUPT_NONE) cpu_raise_irq_code(cpu, code);
  cpuintrf_pop_context();
}

void cpu_timed_interrupt_callback(int cpu) {
  int (*function)() = drv()->cpu[cpu].timed_interrupt;
  // (A call that raises nothing needs no context.)
  if (!function || function == ignore_interrupt || cpu_deaf(cpu)) return;
  call_interrupt(cpu, function);
}

// (Apart, so that the slot loop keeps few registers.)
[[gnu::noinline]] void call_vblank_interrupt(int cpu, int (*function)()) {
  if (!cpu_deaf(cpu)) call_interrupt(cpu, function);
}

// Sets the count an interrupt function sees through cpu_getiloops. With 4 interrupts per frame it
// starts at 3, and the four calls see 3, 2, 1 and 0. The suspend flags must be settled before this
// runs.
void frame_start_iloops() {
  for (int cpu = 0; cpu < total_cpus(); cpu++) {
    if (timer_is_cpu_suspended(cpu, SUSPEND_REASON_DISABLE))
      iloops[cpu] = -1;
    else
      iloops[cpu] = drv()->cpu[cpu].vblank_interrupts_per_frame - 1;
  }
}

void cpu_end_of_vblank_callback(int) {
  // A driver with this attribute draws at the end of vblank, others at its start in
  // cpu_vblank_callback, so a frame is updated once either way. The vblank flag is still set
  // during the update.
  if (drv()->video_attributes & VIDEO_UPDATE_AFTER_VBLANK) quit_requested = cpuexec_calls.frame_update();
  vblank_active = 0;
  cpuexec_calls.input_ports_frame_update();
  // Counts frames, not seconds. Neither -1 nor 0 is counted down, so an expired counter asks for
  // the reset once.
  if (watchdog_counter > 0) {
    if (--watchdog_counter == 0) {
      log_printf("reset caused by the watchdog\n");
      reset_requested = 1;
    }
  }
  frame_number++;
  // Restarts the beam clock, which puts scanline 0 at the end of vblank.
  timer_restart(refresh_marker, TIME_NEVER);
}

// Serves one vblank slot for all CPUs. With 1 and 4 interrupts per frame there are 4 slots, and
// the reloads are 4 and 1: the first CPU is called in the last slot, the second in each. A param
// of -1 keeps the counts moving but calls no interrupt function.
void cpu_vblank_callback(int param) {
  for (int cpu = 0; cpu < total_cpus(); cpu++) {
    CpuExecState& exec = cpu_exec[cpu];
    if (exec.vblank_reload != -1) {
      if (--exec.vblank_countdown == 0) {
        if (param != -1) {
          if (int (*function)() = exec.vblank_function) call_vblank_interrupt(cpu, function);
          // Lowered after the call, so that the function still sees the count for its own
          // interrupt.
          iloops[cpu]--;
        }
        exec.vblank_countdown = exec.vblank_reload;
        // cpu_geticount measures from this marker, so it restarts with each interrupt of this CPU.
        timer_restart(exec.vblank_marker, TIME_NEVER);
      }
    } else if (vblank_slots_left == 1) {
      // A CPU without vblank interrupts has its marker restarted once per frame, in the last slot,
      // to match its vblank_period of a whole frame.
      timer_restart(exec.vblank_marker, TIME_NEVER);
    }
  }

  // The last slot of the frame is where vblank begins. The loop counts are refilled only now,
  // after this slot's interrupt functions have used the old ones.
  if (--vblank_slots_left == 0) {
    if (!(drv()->video_attributes & VIDEO_UPDATE_AFTER_VBLANK)) quit_requested = cpuexec_calls.frame_update();
    timer_start_oneshot(drv()->vblank_duration * 1e-6, 0, cpu_end_of_vblank_callback);
    vblank_active = 1;
    cpuexec_calls.hiscore_check();
    cpuexec_calls.input_ports_vblank_update();
    frame_start_iloops();
    vblank_slots_left = vblank_multiplier;
  }
}

void cpu_first_vblank_callback(int param) {
  // The periodic timer covers the slots after this one, so the present slot is served by the
  // direct call below.
  vblank_timer = timer_start_periodic(vblank_slot_period, param, cpu_vblank_callback);
  cpu_vblank_callback(param);
}

// Runs at each machine reset and derives all timing from the frame rate. It also releases the
// timers of the previous reset, which is why the handles must be null or live on entry.
void cpu_setup_timers() {
  const MachineDefinition* m = drv();
  double fps = m->fps;
  int cpus = total_cpus();

  timer_release(timeslice_timer);
  timer_release(refresh_marker);
  timer_release(vblank_timer);
  timeslice_timer = refresh_marker = vblank_timer = nullptr;

  // At least one slice per frame, which also keeps the division below from dividing by zero. With
  // 100 slices at 60 frames per second the period is 1/6000 s.
  int slices = m->cpu_slices_per_frame > 0 ? m->cpu_slices_per_frame : 1;
  timeslice_period = 1.0 / (slices * fps);
  timeslice_timer = timer_start_periodic(timeslice_period, 0, cpu_timeslice_callback);

  refresh_period = 1.0 / fps;
  refresh_rate = fps;
  // Never fires and has no callback; only its start time and elapsed time are read.
  refresh_marker = timer_start_oneshot(TIME_NEVER, 0, nullptr);

  // With a vblank given, the visible lines share the rest of the frame: at 60 frames per second,
  // 2500 us of vblank and 240 lines, one line takes about 59 us. Without one, the full screen
  // height shares the whole frame.
  if (m->vblank_duration != 0)
    scanline_period = (refresh_period - m->vblank_duration * 1e-6) /
                      (m->default_visible_area.max_y - m->default_visible_area.min_y + 1);
  else
    scanline_period = refresh_period / m->screen_height;
  scanline_rate = 1.0 / scanline_period;

  // The vblank slots: the least common multiple of every CPU's interrupts
  // per frame, so that one timer serves them all.
  int largest = 1;
  for (int cpu = 0; cpu < cpus; cpu++)
    if (m->cpu[cpu].vblank_interrupts_per_frame > largest) largest = m->cpu[cpu].vblank_interrupts_per_frame;
  int multiplier = largest;
  // Steps through the multiples of the largest count until each count divides it. For 2 and 3 it
  // tries 3, then 6, and stops. CPUs with no interrupts are skipped, as a remainder by zero is
  // undefined.
  for (bool again = true; again;) {
    again = false;
    for (int cpu = 0; cpu < cpus; cpu++) {
      int f = m->cpu[cpu].vblank_interrupts_per_frame;
      if (f >= 1 && multiplier % f != 0) {
        multiplier += largest;
        again = true;
        break;
      }
    }
  }
  vblank_multiplier = multiplier;
  // Turns interrupts per frame into slots per interrupt: with 6 slots, a CPU with 2 interrupts is
  // called at every third slot.
  for (int cpu = 0; cpu < cpus; cpu++) {
    int f = m->cpu[cpu].vblank_interrupts_per_frame;
    cpu_exec[cpu].vblank_countdown = cpu_exec[cpu].vblank_reload = f >= 1 ? multiplier / f : -1;
  }

  vblank_slot_period = 1.0 / (multiplier * fps);
  vblank_slots_left = multiplier;

  for (int cpu = 0; cpu < cpus; cpu++) {
    CpuExecState& exec = cpu_exec[cpu];
    const CpuSlot& slot = m->cpu[cpu];
    timer_release(exec.vblank_marker);
    timer_release(exec.timed_timer);
    exec.vblank_marker = exec.timed_timer = nullptr;
    // A CPU without vblank interrupts counts as one per frame here, so its period stays finite and
    // cpu_geticount works for it too.
    int f = slot.vblank_interrupts_per_frame > 1 ? slot.vblank_interrupts_per_frame : 1;
    exec.vblank_period = 1.0 / (f * fps);
    exec.vblank_marker = timer_start_oneshot(TIME_NEVER, 0, nullptr);
    // Storing null for ignore_interrupt spares the slot loop a call that could raise nothing.
    exec.vblank_function = slot.vblank_interrupt != ignore_interrupt ? slot.vblank_interrupt : nullptr;
    if (slot.timed_interrupt_rate != 0) {
      int r = slot.timed_interrupt_rate;
      // The rate has two meanings: up to 49999 it is calls per second, above that a period in
      // nanoseconds. So 250 gives 4 ms, and 100000 gives 100 us.
      exec.timed_period = r > 49999 ? r * 1e-9 : 1.0 / r;
      exec.timed_timer = timer_start_periodic(exec.timed_period, cpu, cpu_timed_interrupt_callback);
    }
  }

  // The first vblank slot comes a vblank duration before the end of the
  // first slot period; a vblank longer than a slot is caught up at once.
  // From that slot on, a periodic timer serves the slots.
  double first = vblank_slot_period - m->vblank_duration * 1e-6;
  // For 6 slots at 60 frames per second a slot lasts about 2778 us. With 5000 us of vblank, first
  // starts at -2222 us; one slot is counted off without interrupts and the next comes at 556 us.
  // The last slot then falls 5000 us before the frame's end.
  while (first < 0) {
    cpu_vblank_callback(-1);
    first += vblank_slot_period;
  }
  vblank_timer = timer_start_oneshot(first, 0, cpu_first_vblank_callback);
}

// Brings the machine to its power-on state. The order matters: the defaults are set before the
// driver's init, so that init can override them, and the cores are reset after init.
void cpu_machine_reset() {
  log_printf("Machine reset\n");
  cpuexec_calls.hiscore_read_description(Machine->game ? Machine->game->name : "");
  cpuexec_calls.hiscore_arm();

  cpu_setup_timers();

  watchdog_counter = -1;
  cpuexec_calls.sound_system_reset();

  int cpus = total_cpus();
  for (int cpu = 0; cpu < cpus; cpu++) {
    // Without sound output the audio CPUs are disabled and take no time slices; the other CPUs
    // lose every suspend reason left from before the reset.
    if ((drv()->cpu[cpu].cpu_type & CPU_AUDIO_CPU) && Machine->sample_rate == 0)
      timer_suspend_cpu(cpu, 1, SUSPEND_REASON_DISABLE);
    else
      timer_suspend_cpu(cpu, 0, SUSPEND_ANY_REASON);
    irq_enable[cpu] = 1;
    irq_vector[cpu] = 0xff;
    // Cleared at each reset, so a driver has to install its callback again, for instance from
    // init.
    irq_ack_callback[cpu] = nullptr;
    cpu_exec[cpu].total_cycles = 0;
  }

  vblank_active = 0;
  if (drv()->init) drv()->init();

  for (int cpu = 0; cpu < cpus; cpu++) cpunum_reset(cpu, reset_param_of(cpu), ack_callbacks[cpu]);

  cpuexec_calls.hiscore_check();
  cpuexec_calls.input_ports_vblank_update();
  frame_start_iloops();

  frame_number = 0;
  state_save_nothing();
}

// Serves a save or load request between two slices. A save goes to a
// temporary file that replaces the slot's old save only when it was written
// whole (state_save_open_slot / state_save_close_slot).
void handle_state_request() {
  int kind = state_request;
  // Withdrawn before any work, so a slot that cannot be opened is tried once and not again at
  // every slice.
  state_request = STATE_REQUEST_NONE;
  const char* game = Machine->game ? Machine->game->name : "";
  int cpus = total_cpus();

  if (kind == STATE_REQUEST_SAVE) {
    FakeFileHandle* file = state_save_open_slot(game, state_slot, 1);
    if (!file) return;
    state_save_save_begin(file);
    // Tag 0 covers the entries registered in cpu_setup_all, and tag cpu + 1 those of each CPU.
    // Loading has to walk the tags in the same way.
    state_save_use_tag(0);
    state_save_save_entries();
    for (int cpu = 0; cpu < cpus; cpu++) {
      // The banking reset acts on the active CPU, so each CPU needs its own context here.
      cpuintrf_push_context(cpu);
      activecpu_reset_banking();
      state_save_use_tag(cpu + 1);
      state_save_save_entries();
      cpuintrf_pop_context();
    }
    state_save_save_end();
    state_save_close_slot(file);
  } else if (kind == STATE_REQUEST_LOAD) {
    FakeFileHandle* file = state_save_open_slot(game, state_slot, 0);
    if (!file) return;
    // When the file is not accepted no entry is loaded, but the handle must still be closed below.
    if (state_save_load_open(file) == 0) {
      state_save_use_tag(0);
      state_save_load_entries();
      for (int cpu = 0; cpu < cpus; cpu++) {
        cpuintrf_push_context(cpu);
        activecpu_reset_banking();
        state_save_use_tag(cpu + 1);
        state_save_load_entries();
        cpuintrf_pop_context();
      }
      state_save_load_end();
    }
    state_save_close_slot(file);
  }
  state_save_use_tag(0);
}

[[gnu::cold, gnu::noinline]] void log_no_active_cpu(const char* name) {
  log_printf("%s() called with no active cpu!\n", name);
}

// Returns the negative index as well as logging it, so callers must test it before indexing an
// array.
inline int active_cpu_or_log(const char* name) {
  int cpu = cpu_getactivecpu();
  if (cpu < 0) [[unlikely]] log_no_active_cpu(name);
  return cpu;
}

// The parameter holds the CPU in its low byte and the state above it: asserting reset on CPU 2
// arrives as 258.
void cpu_reset_line_callback(int param) {
  int cpu = param & 0xff;
  int state = param >> 8;
  if (!valid_cpu(cpu)) return;
  if (state == ASSERT_LINE) {
    timer_suspend_cpu(cpu, 1, SUSPEND_REASON_RESET);
    return;
  }
  // Releasing the line resets the core only if it was really held in reset, so a repeated clear
  // does not restart a running CPU. A pulse resets it in any case.
  if ((state == CLEAR_LINE && timer_is_cpu_suspended(cpu, SUSPEND_REASON_RESET)) || state == PULSE_LINE)
    cpunum_reset(cpu, reset_param_of(cpu), ack_callbacks[cpu]);
  timer_suspend_cpu(cpu, 0, SUSPEND_REASON_RESET);
}

// Halting only suspends the CPU; unlike the reset line it never resets the core, which goes on
// from where it stopped.
void cpu_halt_line_callback(int param) {
  int cpu = param & 0xff;
  int state = param >> 8;
  if (!valid_cpu(cpu)) return;
  if (state == ASSERT_LINE)
    timer_suspend_cpu(cpu, 1, SUSPEND_REASON_HALT);
  else if (state == CLEAR_LINE)
    timer_suspend_cpu(cpu, 0, SUSPEND_REASON_HALT);
}

// Queues the held line itself and returns INTERRUPT_NONE, so that call_interrupt does not raise a
// second interrupt.
int m68_irq(int level) {
  int cpu = active_cpu_or_log("m68_irq");
  if (cpu < 0) return INTERRUPT_NONE;
  if (irq_enable[cpu]) {
    // The request carries no vector, so the -1 stored here is what irq_ack returns unless a driver
    // callback replaces it.
    irq_line_vector[cpu * MAX_IRQ_LINES + level] = -1;
    if (!cpu_deaf(cpu)) queue_irq_request(irq_line_request(cpu, HOLD_LINE, level));
  }
  return INTERRUPT_NONE;
}

// A state file's IRQ line states as the four states a line takes, and a
// watchdog count that is disarmed (-1) or at most its full period.
void cpu_post_load() {
  for (uint8_t& state : irq_line_state)
    if (state > PULSE_LINE) state = CLEAR_LINE;
  if (watchdog_counter < -1 || watchdog_counter > static_cast<int32_t>(drv()->fps * 3.0)) watchdog_counter = -1;
}

void watchdog_kick() {
  if (watchdog_counter == -1) log_printf("watchdog armed\n");
  // Three seconds' worth of frames, for example 180 at 60 frames per second.
  watchdog_counter = static_cast<int32_t>(drv()->fps * 3.0);
}

}  // namespace

CpuExecCalls cpuexec_calls = default_calls;
void cpuexec_restore_calls() { cpuexec_calls = default_calls; }

// Returns 0 on success and 1 as soon as a core fails to start. Until the loop is through,
// cpu_total stays 0 and valid_cpu refuses every index.
int cpu_setup_all() {
  cpuintrf_init();
  std::memset(cpu_exec, 0, sizeof(cpu_exec));
  std::memset(iloops, 0, sizeof(iloops));
  cpu_total = 0;
  int count = 0;
  for (int cpu = 0; cpu < MAX_CPU; cpu++) {
    int type = drv()->cpu[cpu].cpu_type & ~CPU_FLAGS_MASK;
    // The first dummy entry ends the list, so CPUs must be listed without gaps.
    if (type == CPU_DUMMY) break;
    // Selected before the core starts, so that state registered during its set-up falls under the
    // tag handle_state_request uses for this CPU.
    state_save_use_tag(cpu + 1);
    if (cpuintrf_init_cpu(cpu, type)) {
      state_save_use_tag(0);
      return 1;
    }
    for (int line = 0; line < MAX_IRQ_LINES; line++) {
      irq_line_state[cpu * MAX_IRQ_LINES + line] = CLEAR_LINE;
      irq_line_vector[cpu * MAX_IRQ_LINES + line] = cpunum_default_irq_vector(cpu);
    }
    count = cpu + 1;
  }
  cpu_total = count;

  state_save_use_tag(0);
  state_save_add_u8("cpu", 0, "irq enable", irq_enable, count);
  state_save_add_s32("cpu", 0, "irq vector", irq_vector, count);
  state_save_add_u8("cpu", 0, "irqline state", irq_line_state, count * MAX_IRQ_LINES);
  state_save_add_s32("cpu", 0, "irqline vector", irq_line_vector, count * MAX_IRQ_LINES);
  state_save_add_s32("cpu", 0, "watchdog count", &watchdog_counter, 1);
  state_save_add_postload(cpu_post_load);

  timer_system_init();
  // Forgets the handles of an earlier machine, as the memset above does for the per-CPU ones, so
  // cpu_setup_timers does not release them after the timer system has been set up anew.
  vblank_timer = refresh_marker = timeslice_timer = nullptr;
  state_request = STATE_REQUEST_NONE;
  return 0;
}

// Each round of the outer loop is one machine reset, each round of the inner loop one slice.
// Requests are looked at between slices, so they never interrupt a core in mid-execution.
void cpu_main_loop() {
  quit_requested = 0;
  for (;;) {
    cpu_machine_reset();
    // A timer request that found the pool empty (also one of the reset's
    // own) ends the loop at its first check.
    reset_requested = timer_pool_ran_out;
    while (!quit_requested) {
      if (state_request != STATE_REQUEST_NONE) handle_state_request();
      int cpu;
      if (timer_next_slice(&cpu, &slice_cycles)) {
        int ran = cpunum_execute(cpu, slice_cycles);
        // Adds the cycles really run, as the core's return value can differ from the slice it was
        // given.
        cpu_exec[cpu].total_cycles += ran;
        timer_advance_cpu(cpu, ran);
      }
      if (quit_requested || reset_requested) break;
    }
    cpuexec_calls.hiscore_save();
    // An exhausted timer pool ends the run instead of resetting, because the flag would stop the
    // next round as well.
    if (quit_requested || timer_pool_ran_out) return;
  }
}

void cpu_teardown_all() {
  for (int cpu = 0; cpu < cpu_gettotalcpu(); cpu++) cpuintrf_exit_cpu(cpu);
  cpu_total = 0;
}

void cpu_request_reset() { reset_requested = 1; }

// Only one request is kept; a later one replaces it if it has not been served yet.
void cpu_request_state(int kind, int slot) {
  state_request = kind;
  state_slot = slot;
}

void cpu_cancel_state_request() { state_request = STATE_REQUEST_NONE; }

int interrupt() {
  int cpu = active_cpu_or_log("interrupt");
  if (cpu < 0 || !irq_enable[cpu]) return INTERRUPT_NONE;
  int value = activecpu_default_irq_line();
  // A default line of -1000 selects the value written through interrupt_vector_w; any other
  // default is returned as the code itself.
  return value == -1000 ? irq_vector[cpu] : value;
}

int nmi_interrupt() {
  int cpu = active_cpu_or_log("nmi_interrupt");
  if (cpu < 0) return INTERRUPT_NONE;
  // The non-maskable interrupt also obeys irq_enable here; it is queued directly and the return
  // value raises nothing more.
  if (irq_enable[cpu] && !cpu_deaf(cpu)) queue_irq_request(irq_line_request(cpu, PULSE_LINE, IRQ_LINE_NMI));
  return INTERRUPT_NONE;
}

int ignore_interrupt() { return INTERRUPT_NONE; }
int m68_irq1() { return m68_irq(1); }
int m68_irq2() { return m68_irq(2); }
int m68_irq3() { return m68_irq(3); }
int m68_irq4() { return m68_irq(4); }
int m68_irq5() { return m68_irq(5); }
int m68_irq6() { return m68_irq(6); }
int m68_irq7() { return m68_irq(7); }

void cpu_set_irq_line(int cpu, int line, int state) {
  // A request to a halted, reset or disabled CPU is dropped, not kept for when it runs again.
  if (!valid_cpu(cpu) || cpu_deaf(cpu)) return;
  queue_irq_request(irq_line_request(cpu, state, line));
}

void cpu_set_irq_line_with_vector(int cpu, int line, int state, int vector) {
  if (!valid_cpu(cpu) || cpu_deaf(cpu)) return;
  // The vector travels in 16 bits and is read back with its sign: -1 stays -1 and 0xff stays 255,
  // but 0x8000 would return as -32768.
  queue_irq_request(irq_line_request(cpu, state, line, vector));
}

void cpu_raise_irq_code(int cpu, int code) {
  if (code == INTERRUPT_NONE) return;
  if (!valid_cpu(cpu) || cpu_deaf(cpu)) return;
  if (code == INTERRUPT_NMI) {
    queue_irq_request(irq_line_request(cpu, PULSE_LINE, IRQ_LINE_NMI));
    return;
  }
  int vector = 0;
  // The core-specific code is translated to a line and a vector, and the line is held until the
  // core acknowledges it.
  int line = cpu_irq_code_to_line(cpu, code, &vector);
  queue_irq_request(irq_line_request(cpu, HOLD_LINE, line, vector));
}

void cpu_set_interrupt_enable(int cpu, int enable) {
  if (!valid_cpu(cpu)) return;
  irq_enable[cpu] = static_cast<uint8_t>(enable);
  // Disabling also takes down lines that are already raised, through a timer so that the change is
  // not made inside the calling CPU's instruction.
  if (enable == 0) timer_start_oneshot(TIME_NOW, cpu, cpu_clear_all_irq_lines_callback);
}

void interrupt_enable_w(uint32_t, uint8_t data) {
  int cpu = cpu_getactivecpu();
  if (cpu < 0) return;
  cpu_set_interrupt_enable(cpu, data);
}

void interrupt_vector_w(uint32_t, uint8_t data) {
  int cpu = cpu_getactivecpu();
  if (cpu < 0) return;
  // Writing the same vector again changes nothing and leaves raised lines alone; a new value
  // clears them.
  if (irq_vector[cpu] != data) {
    irq_vector[cpu] = data;
    timer_start_oneshot(TIME_NOW, cpu, cpu_clear_all_irq_lines_callback);
  }
}

void cpu_set_irq_vector(int cpu, int line, int vector) {
  // Takes effect at once, without a timer, and holds until a request with its own vector or
  // m68_irq overwrites it.
  if (valid_cpu(cpu) && line >= 0 && line < MAX_IRQ_LINES) irq_line_vector[cpu * MAX_IRQ_LINES + line] = vector;
}

void cpu_set_irq_ack_callback(int cpu, int (*callback)(int line)) {
  if (valid_cpu(cpu)) irq_ack_callback[cpu] = callback;
}

void cpu_request_reset_line(int cpu, int state) {
  timer_start_oneshot(TIME_NOW, state * 256 + (cpu & 0xff), cpu_reset_line_callback);
}

void cpu_request_halt_line(int cpu, int state) {
  timer_start_oneshot(TIME_NOW, state * 256 + (cpu & 0xff), cpu_halt_line_callback);
}

int cpu_is_running(int cpu) { return valid_cpu(cpu) && !cpu_deaf(cpu); }

// A core passes only the line when it acknowledges, so each CPU gets a function of its own that
// supplies the index.
int cpu_irq_ack_callback_0(int line) { return irq_ack(0, line); }
int cpu_irq_ack_callback_1(int line) { return irq_ack(1, line); }
int cpu_irq_ack_callback_2(int line) { return irq_ack(2, line); }
int cpu_irq_ack_callback_3(int line) { return irq_ack(3, line); }
int cpu_irq_ack_callback_4(int line) { return irq_ack(4, line); }
int cpu_irq_ack_callback_5(int line) { return irq_ack(5, line); }
int cpu_irq_ack_callback_6(int line) { return irq_ack(6, line); }
int cpu_irq_ack_callback_7(int line) { return irq_ack(7, line); }

int cpu_irq_line_state(int cpu, int line) {
  if (cpu < 0 || cpu >= MAX_CPU || line < 0 || line >= MAX_IRQ_LINES) return 0;
  return irq_line_state[cpu * MAX_IRQ_LINES + line];
}

int cpu_irq_line_vector(int cpu, int line) {
  if (cpu < 0 || cpu >= MAX_CPU || line < 0 || line >= MAX_IRQ_LINES) return 0;
  return irq_line_vector[cpu * MAX_IRQ_LINES + line];
}

void watchdog_kick_w(uint32_t, uint8_t) { watchdog_kick(); }
uint8_t watchdog_kick_r(uint32_t) {
  watchdog_kick();
  return 0xff;
}
void watchdog_kick16_w(uint32_t, uint16_t, uint32_t) { watchdog_kick(); }
uint16_t watchdog_reset16_r(uint32_t, uint32_t) {
  watchdog_kick();
  return 0xffff;
}
void watchdog_kick32_w(uint32_t, uint32_t, uint32_t) { watchdog_kick(); }
uint32_t watchdog_reset32_r(uint32_t, uint32_t) {
  watchdog_kick();
  return 0xffffffff;
}
int cpu_watchdog_counter() { return watchdog_counter; }

void cpu_spinuntil_trigger(int trigger) {
  int cpu = active_cpu_or_log("cpu_spinuntil_trigger");
  if (cpu >= 0) timer_spin_cpu_until_trigger(cpu, trigger);
}

void cpu_yielduntil_trigger(int trigger) {
  int cpu = active_cpu_or_log("cpu_yielduntil_trigger");
  if (cpu >= 0) timer_yield_cpu_until_trigger(cpu, trigger);
}

void cpu_spinuntil_int() {
  int cpu = active_cpu_or_log("cpu_spinuntil_int");
  // The trigger is particular to the CPU: CPU 2 waits for -1998, so an interrupt on another CPU
  // does not wake it.
  if (cpu >= 0) timer_spin_cpu_until_trigger(cpu, TRIGGER_INT + cpu);
}

void cpu_yielduntil_int() {
  int cpu = active_cpu_or_log("cpu_yielduntil_int");
  if (cpu >= 0) timer_yield_cpu_until_trigger(cpu, TRIGGER_INT + cpu);
}

void cpu_spin_to_slice_end() { cpu_spinuntil_trigger(TRIGGER_TIMESLICE); }
void cpu_yield_to_slice_end() { cpu_yielduntil_trigger(TRIGGER_TIMESLICE); }

void cpu_spin_for_time(double seconds) {
  // Each wait takes the next trigger number, so that overlapping waits of several CPUs end
  // separately. A number comes round again after 256 waits.
  int trigger = TRIGGER_SUSPENDTIME + spin_time_counter++;
  cpu_spinuntil_trigger(trigger);
  timer_start_oneshot(seconds, trigger, cpu_trigger_callback);
}

void cpu_yield_for_time(double seconds) {
  int trigger = TRIGGER_YIELDTIME + yield_time_counter++;
  cpu_yielduntil_trigger(trigger);
  timer_start_oneshot(seconds, trigger, cpu_trigger_callback);
}

void cpu_trigger_after(double seconds, int trigger) { timer_start_oneshot(seconds, trigger, cpu_trigger_callback); }
void cpu_trigger_callback(int trigger) { timer_fire_trigger(trigger); }
void cpu_signal_interrupt_trigger(int cpu) { timer_fire_trigger(TRIGGER_INT + cpu); }

int cycles_currently_ran() {
  if (active_cpu_or_log("cycles_currently_ran") < 0) return 0;
  // The core counts down: with a slice of 1000 cycles and 250 left, 750 have run.
  return slice_cycles - activecpu_get_icount();
}

int cycles_left_to_run() {
  if (active_cpu_or_log("cycles_left_to_run") < 0) return 0;
  return activecpu_get_icount();
}

int64_t cpu_gettotalcycles() {
  int cpu = active_cpu_or_log("cpu_gettotalcycles");
  if (cpu < 0) return 0;
  return cpu_exec[cpu].total_cycles + slice_cycles - activecpu_get_icount();
}

int cpu_geticount() {
  int cpu = active_cpu_or_log("cpu_geticount");
  if (cpu < 0) return 0;
  const CpuTiming* timing = timer_cpu_timing(cpu);
  // Cycles until this CPU's next vblank interrupt is due, or until the next frame mark if it has
  // none. At 4 MHz with a period of 16667 us and 10000 us elapsed, about 26667 remain. A marker
  // past its period gives 0.
  int result = static_cast<int>((cpu_exec[cpu].vblank_period - timer_time_elapsed(cpu_exec[cpu].vblank_marker)) *
                                timing->cycles_per_second);
  return result < 0 ? 0 : result;
}

int cpuexec_detail::iloops_without_cpu() {
  log_no_active_cpu("cpu_getiloops");
  return 0;
}

// Counts on through vblank, so the result can exceed the number of visible lines until the marker
// restarts.
int cpu_current_scanline() { return static_cast<int>(timer_time_elapsed(refresh_marker) * scanline_rate); }

int cpu_horizontal_position() {
  double elapsed = timer_time_elapsed(refresh_marker);
  int scanline = static_cast<int>(elapsed * scanline_rate);
  // Takes the fraction of the current line times the screen width: 2.25 lines into the frame, a
  // width of 320 gives 80.
  return static_cast<int>(scanline_rate * (elapsed - scanline * scanline_period) * drv()->screen_width);
}

double cpu_scanline_period() { return scanline_period; }

double cpu_time_until_scanline(int scanline) {
  double t = timer_start_time(refresh_marker) + scanline * scanline_period;
  // A line already reached in this frame is taken in the next one. The 1 ns test below catches
  // rounding, so a timer set again from its own scanline waits a full frame and does not fire at
  // once.
  if (t <= timer_current_time()) t += refresh_period;
  double result = t - timer_current_time();
  return result < TIME_IN_NSEC(1) ? refresh_period : result;
}

int cpu_frame_fraction_scale(int value) {
  // Scales value by the part of the frame that has passed: 256 gives 128 halfway through. The
  // result is limited to value, and for a negative value the limit works from below.
  int result = static_cast<int>(timer_time_elapsed(refresh_marker) * value * refresh_rate);
  if (value >= 0) return result < value ? result : value;
  return result > value ? result : value;
}

int cpu_vblank_active() { return vblank_active; }
int cpu_frame_number() { return frame_number; }
int cpu_vblank_multiplier() { return vblank_multiplier; }
