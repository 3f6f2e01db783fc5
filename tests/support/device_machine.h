// A machine for the device tests: one scripted CPU (a 4 MHz Z80 towards the
// scheduler) that only burns cycles, with the timer system started, run
// slice by slice as the main loop does. Events at given times run from
// one-shot timers, so that they see the time as a device callback would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "cpuintrf.h"
#include "support/testcpu.h"
#include "timer.h"

namespace zolt_test {

class DeviceMachine : public ::testing::Test {
 protected:
  static constexpr int kClock = 4000000;
  MachineDefinition machine = make_test_machine();

  void SetUp() override {
    install_test_cpus();
    machine.cpu[0] = {CPU_Z80, kClock, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
    use_test_machine(&machine);
    cpuintrf_init();
    ASSERT_EQ(cpuintrf_init_cpu(0, CPU_Z80), 0);
    timer_system_init();
    timer_suspend_cpu(0, 0, SUSPEND_ANY_REASON);
    events().clear();
  }
  void TearDown() override {
    cpuintrf_exit_cpu(0);
    restore_test_cpus();
  }

  // Runs the machine until the emulated time has passed `seconds` from now
  // (the CPU's slice that follows may run on beyond it).
  void run_for(double seconds) {
    bool done = false;
    at(seconds, [&] { done = true; });
    while (!done) {
      int cpu, cycles;
      if (timer_next_slice(&cpu, &cycles)) timer_advance_cpu(cpu, cpunum_execute(cpu, cycles));
    }
  }
  // Runs `what` when the emulated time is `seconds` from now.
  void at(double seconds, std::function<void()> what) {
    events().push_back(std::move(what));
    timer_start_oneshot(seconds, static_cast<int>(events().size() - 1), [](int i) { events()[i](); });
  }

 private:
  static std::vector<std::function<void()>>& events() {
    static std::vector<std::function<void()>> list;
    return list;
  }
};

}  // namespace zolt_test
