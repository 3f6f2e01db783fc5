// Weak stand-ins for the parts of the CPU interface and the state registry
// that the memory tests call and no other stand-in provides. Each block drops
// out once the real source file exists, and is weak besides.
#include "cpuintrf.h"
#include "driver.h"
#include "state.h"

#define ZOLT_WEAK __attribute__((weak))

#if !__has_include("cpuintrf.cpp")
namespace {
const CpuInterface* active_interface() {
  int cpu = cpu_getactivecpu();
  if (cpu < 0 || !Machine->machine) return nullptr;
  return &cpuintrf[Machine->machine->cpu[cpu].cpu_type & 0xff];
}
}  // namespace

ZOLT_WEAK uint32_t activecpu_get_reg(int regnum) {
  const CpuInterface* c = active_interface();
  return c && c->get_reg ? c->get_reg(regnum) : 0;
}
ZOLT_WEAK uint32_t activecpu_get_pc_byte() { return activecpu_get_reg(REG_PC); }
ZOLT_WEAK void activecpu_set_op_base(uint32_t address) {
  const CpuInterface* c = active_interface();
  if (c && c->set_op_base) c->set_op_base(address);
}
ZOLT_WEAK uint32_t activecpu_address_bits() {
  const CpuInterface* c = active_interface();
  return c ? c->address_bits : 0;
}
#endif

#if !__has_include("state.cpp")
ZOLT_WEAK void state_save_add_u16(const char*, int, const char*, uint16_t*, unsigned) {}
ZOLT_WEAK void state_save_add_u32(const char*, int, const char*, uint32_t*, unsigned) {}
#endif
