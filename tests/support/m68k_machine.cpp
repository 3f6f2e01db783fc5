/*
 * Runs a 68000 program image on the CPU core and the memory system, with RAM and one I/O range
 * that tests can hook. load() converts the image, replaces the global Machine and starts the
 * parts; step() and run_to_halt() then execute, and the destructor undoes the start. The I/O hooks
 * and write counter are static, so a new machine clears them for all.
 */
#include "support/m68k_machine.h"

#include "common.h"
#include "cpu/m68000/m68000_ops.h"
#include "cpuintrf.h"
#include "memory.h"
#include "state.h"
#include "support/fixtures.h"
#include "support/ram_machine.h"

namespace zolt_test {

uint16_t (*M68kMachine::io_read)(uint32_t) = nullptr;
void (*M68kMachine::io_write)(uint32_t, uint16_t) = nullptr;
int M68kMachine::io_writes = 0;

namespace {

// Without a hook, the range reads as 0.
uint16_t io_r(uint32_t offset, uint32_t) { return M68kMachine::io_read ? M68kMachine::io_read(offset) : 0; }
void io_w(uint32_t offset, uint16_t data, uint32_t) {
  // Counts each handler call, whether or not a hook is set.
  ++M68kMachine::io_writes;
  if (M68kMachine::io_write) M68kMachine::io_write(offset, data);
}

const MemoryReadRange readmap[] = {
    {MEMPORT_MARKER, MEMPORT_DIRECTION_READ | MEMPORT_TYPE_MEM | MEMPORT_WIDTH_16, MemHandler()},
    {0x000000, M68kMachine::kRamSize - 1, MRA_RAM},
    {M68kMachine::kIoBase, M68kMachine::kIoBase + 0xffff, MemHandler(io_r)},
    {MEMPORT_MARKER, 0, MemHandler()},
};
const MemoryWriteRange writemap[] = {
    {MEMPORT_MARKER, MEMPORT_DIRECTION_WRITE | MEMPORT_TYPE_MEM | MEMPORT_WIDTH_16, MemHandler()},
    {0x000000, M68kMachine::kRamSize - 1, MWA_RAM},
    {M68kMachine::kIoBase, M68kMachine::kIoBase + 0xffff, MemHandler(io_w)},
    {MEMPORT_MARKER, 0, MemHandler()},
};

}  // namespace

M68kMachine::M68kMachine() {
  io_read = nullptr;
  io_write = nullptr;
  io_writes = 0;
}

const GameDefinition m68k_game = {"tests/support/m68k_machine.cpp", nullptr, "m68ktest", "68000 test", "2026", "zolt",
                                  nullptr, nullptr, nullptr, nullptr, NOT_A_DRIVER};

M68kMachine::~M68kMachine() {
  if (started_) {
    cpuintrf_pop_context();
    cpuintrf_exit_cpu(0);
    memory_teardown();
    state_save_clear_all();
  }
  // Also restores Machine when load() failed after replacing it, in which case started_ is still
  // false.
  if (saved_machine_ || started_) Machine = saved_machine_;
}

bool M68kMachine::load_fixture(const std::string& name) {
  std::vector<uint8_t> image = read_file(fixture_path(name + ".bin"));
  if (image.empty()) return false;
  return load(image);
}

bool M68kMachine::load(const std::vector<uint8_t>& image) {
  if (image.size() > kRamSize) return false;
  ram_ = host_words(image, kRamSize);

  def_ = MachineDefinition{};
  def_.cpu[0].cpu_type = CPU_M68000;
  def_.cpu[0].clock = 12000000;
  def_.cpu[0].memory_read = readmap;
  def_.cpu[0].memory_write = writemap;
  state_ = MachineState{};
  state_.machine = &def_;
  state_.game = &m68k_game;
  state_.regions[0] = MemoryRegion{ram_.data(), kRamSize, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE};
  saved_machine_ = Machine;
  Machine = &state_;
  // The scheduler's order: CPU interface, the CPU, the memory system; then
  // the CPU is made active (which switches the memory context) and reset.
  state_save_clear_all();
  if (cpuintrf_init() != 0 || cpuintrf_init_cpu(0, CPU_M68000) != 0) return false;
  if (!memory_init()) {
    // started_ is not set yet, so the destructor would skip this step and the CPU has to be closed
    // here.
    cpuintrf_exit_cpu(0);
    return false;
  }
  started_ = true;
  cpuintrf_push_context(0);
  m68000_reset(nullptr);
  // Comes after the reset, since it uses the program counter that the reset has set.
  activecpu_set_op_base(m68000_context.pc);
  return true;
}

int M68kMachine::step() { return m68000_execute(0); }

int M68kMachine::run_to_halt(int max_steps) {
  int total = 0;
  for (int i = 0; i < max_steps; ++i) {
    // 0x60fe is a branch to itself, which programs use as their end. It is tested before each
    // step, so a program already there returns 0 cycles, while one that reaches it on the very
    // last permitted step still returns -1.
    if (cpu_readop16(pc()) == 0x60fe) return total;
    total += step();
  }
  return -1;
}

uint16_t M68kMachine::sr() const { return uint16_t(m68k::compose_sr()); }

}  // namespace zolt_test
