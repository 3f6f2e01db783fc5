// Weak stand-ins that let the memory benchmark link while the CPU interface
// and the state registry are not in the tree; each block drops out once the
// real source file exists. Included by bench/memory.cpp only.
#pragma once

#include "cpuintrf.h"
#include "state.h"

#if !__has_include("cpuintrf.cpp")
__attribute__((weak)) CpuInterface cpuintrf[CPU_COUNT] = {{0}, {1}, {2}, {3}};
__attribute__((weak)) int cpu_getactivecpu() { return -1; }
__attribute__((weak)) uint32_t activecpu_get_reg(int) { return 0; }
__attribute__((weak)) uint32_t activecpu_get_pc_byte() { return 0; }
__attribute__((weak)) void activecpu_set_op_base(uint32_t) {}
#endif

#if !__has_include("state.cpp")
__attribute__((weak)) void state_save_add_u8(const char*, int, const char*, uint8_t*, unsigned) {}
__attribute__((weak)) void state_save_add_u16(const char*, int, const char*, uint16_t*, unsigned) {}
__attribute__((weak)) void state_save_add_u32(const char*, int, const char*, uint32_t*, unsigned) {}
#endif
