/*
 * Runs a program image on the 68020 core and the memory system, with RAM and three handler ranges
 * that log each access. load() converts the image, points the global Machine at its own record and
 * starts the parts in order; the destructor undoes this. The log, read value and hook are static
 * because the handlers are plain functions, so all instances share them.
 */
#include "support/m68020_machine.h"

#include "common.h"
#include "cpuintrf.h"
#include "memory.h"
#include "state.h"
#include "support/fixtures.h"

namespace zolt_test {

std::vector<M68020Machine::Access> M68020Machine::io_log;
uint32_t M68020Machine::io_read_value = 0;
void (*M68020Machine::io_write_hook)(const M68020Machine::Access&) = nullptr;

namespace {

// A handler gets only an offset within its range, so each range has its own instance that carries
// the base address into the log.
template <uint32_t Base> uint32_t io_r(uint32_t offset, uint32_t mem_mask) {
  M68020Machine::io_log.push_back({false, offset, mem_mask, 0, Base});
  return M68020Machine::io_read_value;
}
template <uint32_t Base> void io_w(uint32_t offset, uint32_t data, uint32_t mem_mask) {
  M68020Machine::io_log.push_back({true, offset, mem_mask, data, Base});
  // The access is logged first, and the hook gets a reference into io_log that is good only until
  // the log grows or is cleared.
  if (M68020Machine::io_write_hook) M68020Machine::io_write_hook(M68020Machine::io_log.back());
}

constexpr uint32_t kIo = M68020Machine::kIoBase, kTop24 = M68020Machine::kTop24Base,
                   kTop32 = M68020Machine::kTop32Base;

const MemoryReadRange readmap[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_32),
    {0x000000, M68020Machine::kRamSize - 1, MRA_RAM},
    {kIo, kIo + 0xffff, MemHandler(io_r<kIo>)},
    {kTop24, kTop24 + 0xffff, MemHandler(io_r<kTop24>)},
    {kTop32, kTop32 + 0xffff, MemHandler(io_r<kTop32>)},
    MEMORY_END,
};
const MemoryWriteRange writemap[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_32),
    {0x000000, M68020Machine::kRamSize - 1, MWA_RAM},
    {kIo, kIo + 0xffff, MemHandler(io_w<kIo>)},
    {kTop24, kTop24 + 0xffff, MemHandler(io_w<kTop24>)},
    {kTop32, kTop32 + 0xffff, MemHandler(io_w<kTop32>)},
    MEMORY_END,
};

const GameDefinition m68020_game = {"tests/support/m68020_machine.cpp", nullptr, "m68020test", "68020 test", "2026",
                                    "zolt", nullptr, nullptr, nullptr, nullptr, NOT_A_DRIVER};

}  // namespace

std::vector<uint8_t> host_dwords(const std::vector<uint8_t>& image, size_t size) {
  std::vector<uint8_t> ram(size, 0);
  // Reverses the bytes within each dword: 12 34 56 78 is stored as 78 56 34 12, which a
  // little-endian host reads as 0x12345678. size must be a multiple of 4 to keep i ^ 3 in range.
  for (size_t i = 0; i < image.size() && i < ram.size(); ++i) ram[i ^ 3] = image[i];
  return ram;
}

int M68020Machine::Access::width() const {
  int zero_bytes = 0;
  for (int b = 0; b < 4; ++b) zero_bytes += ((mem_mask >> (8 * b)) & 0xff) == 0;
  return zero_bytes;
}

uint32_t M68020Machine::Access::address() const {
  // Big-endian lanes: the byte at offset 0 of the dword is bits 24-31.
  int first = 0;
  while (first < 3 && ((mem_mask >> (24 - 8 * first)) & 0xff) != 0) ++first;
  // With offset 1 and mask 0xffff0000, the first two lanes are untouched, so the result is base +
  // 4 + 2.
  return base + offset * 4 + uint32_t(first);
}

M68020Machine::M68020Machine() {
  io_log.clear();
  io_read_value = 0;
  io_write_hook = nullptr;
}

M68020Machine::~M68020Machine() {
  io_write_hook = nullptr;
  if (started_) {
    cpuintrf_pop_context();
    cpuintrf_exit_cpu(0);
    memory_teardown();
    state_save_clear_all();
  }
  // load() may fail after it has replaced Machine, so a saved pointer is enough to restore it;
  // started_ covers the case where the old pointer was null.
  if (saved_machine_ || started_) Machine = saved_machine_;
}

bool M68020Machine::load_fixture(const std::string& name, int model) {
  std::vector<uint8_t> image = read_file(fixture_path(name + ".bin"));
  if (image.empty()) return false;
  return load(image, model);
}

bool M68020Machine::load(const std::vector<uint8_t>& image, int model) {
  if (image.size() > kRamSize || started_) return false;
  // The region set up below points into ram_, which must not be resized while the machine runs.
  ram_ = host_dwords(image, kRamSize);

  def_ = MachineDefinition{};
  def_.cpu[0].cpu_type = CPU_M68020;
  def_.cpu[0].clock = 16000000;
  def_.cpu[0].memory_read = readmap;
  def_.cpu[0].memory_write = writemap;
  state_ = MachineState{};
  state_.machine = &def_;
  state_.game = &m68020_game;
  state_.regions[0] = MemoryRegion{ram_.data(), kRamSize, REGION_CPU1, ROMREGION_32BIT | ROMREGION_BE};
  saved_machine_ = Machine;
  Machine = &state_;
  // The scheduler's order: CPU interface, the CPU, the memory system; then
  // the CPU is made active (which switches the memory context) and reset.
  state_save_clear_all();
  // A machine that is switched on: the live record starts all zero.
  m68x_state = M68kState{};
  if (cpuintrf_init() != 0 || cpuintrf_init_cpu(0, CPU_M68020) != 0) return false;
  if (!memory_init()) {
    cpuintrf_exit_cpu(0);
    return false;
  }
  started_ = true;
  cpuintrf_push_context(0);
  // The model is chosen once the CPU is active and before the reset, so the reset already runs as
  // that model.
  set_model(model);
  m68020_reset(nullptr);
  io_log.clear();
  return true;
}

}  // namespace zolt_test
