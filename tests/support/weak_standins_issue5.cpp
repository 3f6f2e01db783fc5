// Weak stand-ins for the CPU interface and the state registry that the
// memory tests need until those parts exist; a real definition replaces each.
#include <cstring>

#include "cpuintrf.h"
#include "memory.h"
#include "state.h"

namespace {

const CpuInterface& builtin(int type) {
  static CpuInterface dummy = [] {
    CpuInterface c{};
    c.type_id = CPU_DUMMY;
    c.databus_width = 8;
    c.memory_read = memory_readbyte_d8_a16;
    c.memory_write = memory_writebyte_d8_a16;
    c.set_op_base = memory_set_opbase_d8_a16;
    c.address_bits = 16;
    return c;
  }();
  switch (type) {
    case CPU_Z80: return z80_cpu_interface;
    case CPU_M68000: return m68000_cpu_interface;
    case CPU_M68020: return m68020_cpu_interface;
    default: return dummy;
  }
}

struct StandinCpu {
  CpuInterface intf{};
  void* context = nullptr;
};
StandinCpu standin_cpus[MAX_CPU];
int standin_active = -1;
int standin_count = 0;
int standin_stack[8];
int standin_depth = 0;

void standin_switch(int cpu) {
  if (cpu == standin_active || cpu < 0) return;
  standin_active = cpu;
  memory_switch_context(cpu);
}

}  // namespace

__attribute__((weak)) CpuInterface cpuintrf[CPU_COUNT] = {builtin(0), builtin(1), builtin(2), builtin(3)};

__attribute__((weak)) void cpuintrf_restore_table() {
  for (int i = 0; i < CPU_COUNT; i++) cpuintrf[i] = builtin(i);
}

__attribute__((weak)) int cpuintrf_init() {
  for (auto& c : standin_cpus) c = StandinCpu{};
  standin_active = -1;
  standin_count = 0;
  standin_depth = 0;
  return 0;
}

__attribute__((weak)) int cpuintrf_init_cpu(int cpu, int type) {
  StandinCpu& c = standin_cpus[cpu];
  c.intf = cpuintrf[type & 0xff];
  uint32_t size = c.intf.get_context ? c.intf.get_context(nullptr) : 0;
  if (!size) return 1;
  c.context = ::operator new(size);
  std::memset(c.context, 0, size);
  standin_active = cpu;
  if (c.intf.init) c.intf.init();
  standin_active = -1;
  standin_count = cpu + 1;
  return 0;
}

__attribute__((weak)) void cpuintrf_exit_cpu(int cpu) {
  StandinCpu& c = standin_cpus[cpu];
  if (c.intf.exit) c.intf.exit();
  ::operator delete(c.context);
  c.context = nullptr;
}

__attribute__((weak)) void cpuintrf_push_context(int cpu) {
  standin_stack[standin_depth++] = standin_active;
  standin_switch(cpu);
  standin_active = cpu;
}

__attribute__((weak)) void cpuintrf_pop_context() {
  int cpu = standin_stack[--standin_depth];
  standin_switch(cpu);
  standin_active = cpu;
}

__attribute__((weak)) int cpu_getactivecpu() { return standin_active; }
__attribute__((weak)) int cpu_gettotalcpu() { return standin_count; }

__attribute__((weak)) uint32_t activecpu_get_reg(int regnum) {
  if (standin_active < 0) return 0;
  return standin_cpus[standin_active].intf.get_reg(regnum);
}

__attribute__((weak)) uint32_t activecpu_get_pc_byte() { return activecpu_get_reg(REG_PC); }

__attribute__((weak)) void activecpu_set_op_base(uint32_t address) {
  if (standin_active >= 0) standin_cpus[standin_active].intf.set_op_base(address);
}

__attribute__((weak)) uint32_t activecpu_address_bits() {
  return standin_active >= 0 ? standin_cpus[standin_active].intf.address_bits : 0;
}

__attribute__((weak)) void state_save_add_u8(const char*, int, const char*, uint8_t*, unsigned) {}
__attribute__((weak)) void state_save_add_u16(const char*, int, const char*, uint16_t*, unsigned) {}
__attribute__((weak)) void state_save_add_u32(const char*, int, const char*, uint32_t*, unsigned) {}
