// The CTC and the PIO on a real Z80's daisy chain under the scheduler: the
// program of z80_daisy.z80 takes a CTC counter channel fired by trigger
// writes and a PIO strobe with their own vectors, nested or held back as the
// chain's order gives, and each RETI ends its own device's service.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cpu/z80/z80.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "devices/z80ctc.h"
#include "devices/z80daisy.h"
#include "devices/z80pio.h"
#include "driver.h"
#include "memory.h"
#include "state.h"
#include "support/fixtures.h"
#include "support/ram_machine.h"
#include "timer.h"

using namespace zolt_test;

namespace {

// Chain positions: the CTC first, the PIO after it.
void ctc_interrupt(int state) { z80daisy_report(0, 0, state); }
void pio_interrupt(int state) { z80daisy_report(0, 1, state); }

const Z80DaisyDevice daisy[] = {
    {z80ctc_reset, z80ctc_interrupt_entry, z80ctc_reti, 0},
    {z80pio_reset, z80pio_interrupt_entry, z80pio_reti, 0},
    {nullptr, nullptr, nullptr, -1},
};

const PortRange port_read[] = {
    PORT_READ_START(MEMPORT_WIDTH_8),
    {0x00, 0x03, MemHandler(z80ctc_0_r)},
    {0x10, 0x13, MemHandler(z80pio_0_r)},
    MEMORY_END};
const PortRange port_write[] = {
    PORT_WRITE_START(MEMPORT_WIDTH_8),
    {0x00, 0x03, MemHandler(z80ctc_0_w)},
    {0x10, 0x13, MemHandler(z80pio_0_w)},
    MEMORY_END};

void tick(int) {}

class Daisy : public ::testing::Test {
 protected:
  std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000, 0);
  MachineDefinition machine{};
  std::unique_ptr<MachineInPlace> in_place;

  void SetUp() override {
    std::vector<uint8_t> bin = read_file(fixture_path("z80_daisy.bin"));
    ASSERT_FALSE(bin.empty());
    std::copy(bin.begin(), bin.end(), ram.begin());
    machine.cpu[0] = {CPU_Z80, 4000000, ram64k_read8, ram64k_write8, port_read, port_write, nullptr, 0,
                      nullptr, 0, 0};
    machine.fps = 60;
    machine.cpu_slices_per_frame = 1;
    in_place = std::make_unique<MachineInPlace>(&machine, "tests/devices", "daisy");
    in_place->region(0, {ram.data(), 0x10000, REGION_CPU1, 0});
    state_save_clear_all();  // each test registers its CPU afresh
    ASSERT_EQ(cpu_setup_all(), 0);
    ASSERT_EQ(memory_init(), 1);

    Z80CtcInterface ctc{};
    ctc.num = 1;
    ctc.clock[0] = 4000000;
    ctc.interrupt_callback[0] = ctc_interrupt;
    z80ctc_init(&ctc);
    Z80PioInterface pio{};
    pio.num = 1;
    pio.interrupt_callback[0] = pio_interrupt;
    z80pio_init(&pio);

    cpu_set_irq_ack_callback(0, nullptr);
    cpunum_reset(0, const_cast<Z80DaisyDevice*>(daisy), cpu_irq_ack_callback_0);
    timer_suspend_cpu(0, 0, SUSPEND_ANY_REASON);
    timer_start_periodic(TIME_IN_USEC(20), 0, tick);  // keeps the slices short
  }
  void TearDown() override {
    memory_teardown();
    cpu_teardown_all();
    in_place.reset();
  }

  // Runs slices until the condition holds (at most 20 ms of emulated time).
  bool run_until(const std::function<bool()>& done) {
    const double end = timer_current_time() + 0.02;
    while (!done()) {
      if (timer_current_time() > end) return false;
      int cpu, cycles;
      if (timer_next_slice(&cpu, &cycles)) timer_advance_cpu(cpu, cpunum_execute(cpu, cycles));
    }
    return true;
  }
  void run_for(double seconds) {
    const double end = timer_current_time() + seconds;
    run_until([&] { return timer_current_time() >= end; });
  }
  std::string log() {
    std::string s;
    for (uint16_t a = 0x6010; a < (ram[0x6000] | ram[0x6001] << 8); a++) s += static_cast<char>(ram[a]);
    return s;
  }
  bool log_is(const std::string& s) {
    return run_until([&] { return log() == s; });
  }
  uint32_t chain_state(int device) { return cpunum_get_reg(0, Z80_DC0 + device); }
  void fire_ctc() {  // two rising edges on channel 1's trigger
    for (int level : {1, 0, 1, 0}) z80ctc_0_trg1_w(0, static_cast<uint8_t>(level));
  }
  void strobe_pio() {
    z80pio_strobe_a_w(0, 0);
    z80pio_strobe_a_w(0, 1);
  }
};

TEST_F(Daisy, PioAfterTheCtcInterruptsItsServiceAndEachRetiEndsItsOwn) {
  run_for(1e-3);  // the set-up, then HALT
  EXPECT_EQ(cpunum_get_reg(0, Z80_HALT), 1u);
  EXPECT_EQ(z80ctc_chips[0].vector, 0x10);

  fire_ctc();
  ASSERT_TRUE(log_is("C"));
  EXPECT_EQ(z80ctc_chips[0].interrupt_state[1], 2);
  EXPECT_EQ(chain_state(0), 2u);

  strobe_pio();  // nests inside the CTC's service
  ASSERT_TRUE(log_is("CP"));
  EXPECT_EQ(z80pio_chip.interrupt_state[0], 2);
  run_for(100e-6);
  EXPECT_EQ(chain_state(1), 2u);

  ram[0x6101] = 1;
  ASSERT_TRUE(log_is("CPp"));
  run_for(100e-6);
  EXPECT_EQ(z80pio_chip.interrupt_state[0], 0);
  EXPECT_EQ(z80ctc_chips[0].interrupt_state[1], 2);  // the PIO's RETI left the CTC in service
  EXPECT_EQ(chain_state(1), 0u);
  EXPECT_EQ(chain_state(0), 2u);

  ram[0x6100] = 1;
  ASSERT_TRUE(log_is("CPpc"));
  run_for(100e-6);
  EXPECT_EQ(z80ctc_chips[0].interrupt_state[1], 0);
  EXPECT_EQ(chain_state(0), 0u);
  EXPECT_EQ(cpunum_get_reg(0, Z80_HALT), 1u);
  EXPECT_EQ(cpunum_get_reg(0, Z80_SP), 0x8000u);
}

TEST_F(Daisy, CtcBeforeThePioWaitsForThePiosReti) {
  run_for(1e-3);
  strobe_pio();
  ASSERT_TRUE(log_is("P"));
  fire_ctc();  // requested, held back by the PIO in service
  run_for(500e-6);
  EXPECT_EQ(log(), "P");
  EXPECT_EQ(z80ctc_chips[0].interrupt_state[1], 1);
  EXPECT_EQ(chain_state(0), 1u);

  ram[0x6101] = 1;  // the PIO's RETI lets the CTC in
  ASSERT_TRUE(log_is("PpC"));
  EXPECT_EQ(z80pio_chip.interrupt_state[0], 0);
  ram[0x6100] = 1;
  ASSERT_TRUE(log_is("PpCc"));
  run_for(100e-6);
  EXPECT_EQ(chain_state(0), 0u);
  EXPECT_EQ(chain_state(1), 0u);
  EXPECT_EQ(cpunum_get_reg(0, Z80_SP), 0x8000u);
}

}  // namespace
