// Weak stand-ins linked into every benchmark, for the parts of the CPU
// interface and the state registry that the memory system calls while those
// parts are not in the tree. Each block drops out once the real source file
// exists, and is weak besides, so any real or benchmark-own definition wins.
#include "cpuintrf.h"
#include "memory.h"
#include "state.h"

#define ZOLT_WEAK __attribute__((weak))

// Only the benchmarks build this (the test program has stand-ins of its own).
#if defined(ZOLT_BENCH)

#if !__has_include("cpuintrf.cpp")
namespace {
// The memory words of each type's entry (what the memory system reads).
CpuInterface bench_entry(uint32_t type, uint32_t width, uint8_t (*read)(uint32_t), void (*write)(uint32_t, uint8_t),
                         void (*opbase)(uint32_t), uint32_t bits) {
  CpuInterface c{};
  c.type_id = type;
  c.databus_width = width;
  c.memory_read = read;
  c.memory_write = write;
  c.set_op_base = opbase;
  c.address_bits = bits;
  c.endianess = width > 8;
  return c;
}
}  // namespace
ZOLT_WEAK CpuInterface cpuintrf[CPU_COUNT] = {
    bench_entry(0, 8, memory_readbyte_d8_a16, memory_writebyte_d8_a16, memory_set_opbase_d8_a16, 16),
    bench_entry(1, 8, memory_readbyte_d8_a16, memory_writebyte_d8_a16, memory_set_opbase_d8_a16, 16),
    bench_entry(2, 16, memory_readbyte_d16be_a24, memory_writebyte_d16be_a24, memory_set_opbase_d16be_a24, 24),
    bench_entry(3, 32, memory_readbyte_d32be_a32, memory_writebyte_d32be_a32, memory_set_opbase_d32be_a32, 32),
};
ZOLT_WEAK int cpu_getactivecpu() { return -1; }
ZOLT_WEAK uint32_t activecpu_get_reg(int) { return 0; }
ZOLT_WEAK uint32_t activecpu_get_pc_byte() { return 0; }
ZOLT_WEAK void activecpu_set_op_base(uint32_t) {}
#endif

#if !__has_include("state.cpp")
ZOLT_WEAK void state_save_add_u8(const char*, int, const char*, uint8_t*, unsigned) {}
ZOLT_WEAK void state_save_add_u16(const char*, int, const char*, uint16_t*, unsigned) {}
ZOLT_WEAK void state_save_add_u32(const char*, int, const char*, uint32_t*, unsigned) {}
#endif

#endif  // ZOLT_BENCH
