// The scheduler: CPU set-up and reset, the main loop with its frame timers,
// interrupt delivery between slices, the watchdog, state requests, and the
// waits and time queries that drivers use.
#pragma once

#include <cstdint>

#include "cpuintrf.h"
#include "timer.h"

// Interrupt codes returned by interrupt functions.
enum : int {
  INTERRUPT_NONE = 126,
  INTERRUPT_NMI = 127,
};

// Scheduler triggers.
enum : int {
  TRIGGER_TIMESLICE = -1000,
  TRIGGER_INT = -2000,  // + cpu: that CPU took an interrupt
  TRIGGER_YIELDTIME = -3000,
  TRIGGER_SUSPENDTIME = -4000,
};

// State requests.
enum : int { STATE_REQUEST_NONE = 0, STATE_REQUEST_SAVE = 1, STATE_REQUEST_LOAD = 2 };

// One irq-line change carried in a zero-delay timer's parameter:
// bits 0-3 CPU, 4-7 state, 8-14 line (127 the non-maskable line), 15 a
// vector follows, 16-31 the vector (read back with its sign).
using IrqLineRequest = int;
enum : int { IRQ_LINE_NMI = 127 };

constexpr IrqLineRequest irq_line_request(int cpu, int state, int line) {
  return (cpu & 0xf) | ((state & 0xf) << 4) | ((line & 0x7f) << 8);
}
constexpr IrqLineRequest irq_line_request(int cpu, int state, int line, int vector) {
  return static_cast<int>(static_cast<uint32_t>(irq_line_request(cpu, state, line)) | 0x8000u |
                          (static_cast<uint32_t>(vector) << 16));
}
constexpr int irq_request_cpu(IrqLineRequest r) { return r & 0xf; }
constexpr int irq_request_state(IrqLineRequest r) { return (r >> 4) & 0xf; }
constexpr int irq_request_line(IrqLineRequest r) { return (r >> 8) & 0x7f; }
constexpr bool irq_request_has_vector(IrqLineRequest r) { return (r >> 15) & 1; }
constexpr int irq_request_vector(IrqLineRequest r) { return r >> 16; }

// Machine life.
int cpu_setup_all();
void cpu_main_loop();
void cpu_teardown_all();

// Requests.
void cpu_request_reset();
void cpu_request_state(int kind, int slot);
void cpu_cancel_state_request();

// Interrupt functions for CpuSlots.
int interrupt();
int nmi_interrupt();
int ignore_interrupt();
int m68_irq1();
int m68_irq2();
int m68_irq3();
int m68_irq4();
int m68_irq5();
int m68_irq6();
int m68_irq7();

// Line control.
void cpu_set_irq_line(int cpu, int line, int state);
void cpu_set_irq_line_with_vector(int cpu, int line, int state, int vector);
void cpu_raise_irq_code(int cpu, int code);
void cpu_set_interrupt_enable(int cpu, int enable);
void interrupt_enable_w(uint32_t offset, uint8_t data);
void interrupt_vector_w(uint32_t offset, uint8_t data);
void cpu_set_irq_vector(int cpu, int line, int vector);
void cpu_set_irq_ack_callback(int cpu, int (*callback)(int line));
void cpu_request_reset_line(int cpu, int state);
void cpu_request_halt_line(int cpu, int state);
int cpu_is_running(int cpu);

// Acknowledge callbacks handed to the cores at reset, one per CPU.
int cpu_irq_ack_callback_0(int line);
int cpu_irq_ack_callback_1(int line);
int cpu_irq_ack_callback_2(int line);
int cpu_irq_ack_callback_3(int line);
int cpu_irq_ack_callback_4(int line);
int cpu_irq_ack_callback_5(int line);
int cpu_irq_ack_callback_6(int line);
int cpu_irq_ack_callback_7(int line);

// The recorded state (0 clear, 1 assert, 2 hold, 3 pulse) and vector of an
// irq line 0-7 as last delivered; 0 outside the machine.
int cpu_irq_line_state(int cpu, int line);
int cpu_irq_line_vector(int cpu, int line);

// Watchdog handlers for memory maps.
void watchdog_kick_w(uint32_t offset, uint8_t data);
uint8_t watchdog_kick_r(uint32_t offset);
void watchdog_kick16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
uint16_t watchdog_reset16_r(uint32_t offset, uint32_t mem_mask);
void watchdog_kick32_w(uint32_t offset, uint32_t data, uint32_t mem_mask);
uint32_t watchdog_reset32_r(uint32_t offset, uint32_t mem_mask);
int cpu_watchdog_counter();

// Waiting, for the active CPU.
void cpu_spinuntil_trigger(int trigger);
void cpu_yielduntil_trigger(int trigger);
void cpu_spinuntil_int();
void cpu_yielduntil_int();
void cpu_spin_to_slice_end();
void cpu_yield_to_slice_end();
void cpu_spin_for_time(double seconds);
void cpu_yield_for_time(double seconds);
void cpu_trigger_after(double seconds, int trigger);
void cpu_trigger_callback(int trigger);
void cpu_signal_interrupt_trigger(int cpu);

// Queries.
int cycles_currently_ran();
int cycles_left_to_run();
int64_t cpu_gettotalcycles();
int cpu_geticount();
inline int cpu_getiloops();
int cpu_current_scanline();
int cpu_horizontal_position();
double cpu_scanline_period();
double cpu_time_until_scanline(int scanline);
int cpu_frame_fraction_scale(int value);
int cpu_vblank_active();
int cpu_frame_number();
// The vblank slots per frame of the running machine.
int cpu_vblank_multiplier();

// The calls the scheduler makes into the rest of the system, once per reset
// or frame. They start pointing at the real functions; tests may point them
// at their own and put them back with cpuexec_restore_calls().
struct CpuExecCalls {
  int (*frame_update)();
  void (*sound_system_reset)();
  void (*hiscore_read_description)(const char* name);
  void (*hiscore_arm)();
  void (*hiscore_check)();
  void (*hiscore_save)();
  void (*input_ports_vblank_update)();
  void (*input_ports_frame_update)();
};
extern CpuExecCalls cpuexec_calls;
void cpuexec_restore_calls();

// The interrupt loops left in the frame of each CPU, for cpu_getiloops.
namespace cpuexec_detail {
extern int iloops[MAX_CPU];
[[gnu::cold]] int iloops_without_cpu();
}  // namespace cpuexec_detail

inline int cpu_getiloops() {
  int cpu = cpu_getactivecpu();
  if (cpu < 0) [[unlikely]] return cpuexec_detail::iloops_without_cpu();
  return cpuexec_detail::iloops[cpu];
}
