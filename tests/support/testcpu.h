// Scripted CPU types for scheduler tests: type 1 behaves like a Z80 towards
// the scheduler (one irq line, vector 0xff, interrupt() returns the stored
// vector), type 2 like a 68000 (eight lines, autovectors). Their execute
// runs the budget in steps and calls an optional hook after every step.
#pragma once

#include <cstdint>
#include <vector>

#include "cpuintrf.h"
#include "driver.h"

namespace zolt_test {

struct TestCpuLive {
  int resets;
  void* reset_param;  // what the last reset was handed
  int slices;
  int64_t cycles;     // cycles executed (budget minus what was cut away)
  int lines[9];       // lines 0-7 and the non-maskable line (index 8)
  IrqCallback callback;
};

struct IrqEvent {
  int type;   // CPU type that saw it
  int line;   // 127 for the non-maskable line
  int state;  // 0 clear, 1 assert
};

// Per type (index 1 or 2): cycles per step (0 = the whole budget in one
// step) and a hook called after each step with the cycles left.
struct TestCpuScript {
  int step = 0;
  void (*after_step)(int type, int cycles_left) = nullptr;
};

extern TestCpuScript test_cpu_script[3];
extern std::vector<IrqEvent> test_irq_events;

// The live state of a type's core (the CPU of that type that is active or
// was active last).
TestCpuLive& test_cpu_live(int type);
int test_cpu_icount(int type);

// Puts the test types into slots 1 and 2 of the type table and clears the
// scripts; restore_test_cpus() puts the built-in entries back.
void install_test_cpus();
void restore_test_cpus();

// A machine definition with fps 60, no vblank, one slice per frame, a
// 320x256 screen with 304x224 visible, and no CPUs; tests fill the slots.
MachineDefinition make_test_machine();

// Points Machine at the definition, with a test game record; sample rate
// 44100 (sound on) unless told.
void use_test_machine(const MachineDefinition* machine, int sample_rate = 44100);

}  // namespace zolt_test
