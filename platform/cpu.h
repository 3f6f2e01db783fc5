// The processor's identification: whether CPUID exists and what function 1
// reports (EDX bit 4 the time-stamp counter, bit 23 MMX). Allegro 4.4
// reports no processor features on x86-64, so the layer asks here. Tests
// can make the model report other features than the host's.
#pragma once

#include <cstdint>

namespace dos {

constexpr uint32_t CPUID1_EDX_TSC = 1u << 4;
constexpr uint32_t CPUID1_EDX_MMX = 1u << 23;

// True when the processor has the CPUID instruction.
bool cpu_has_cpuid();
// EDX of CPUID function `function` (0 when CPUID is absent or the function
// is beyond the highest one).
uint32_t cpuid_edx(uint32_t function);
// MMX, for the blitters' choice.
bool cpu_has_mmx();

}  // namespace dos

namespace pcmodel {

// Reports these features in place of the host's.
void set_cpu_features(bool cpuid, bool tsc, bool mmx);
// Reports the host's features again.
void use_host_cpu_features();

}  // namespace pcmodel
