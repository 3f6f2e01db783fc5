/*
 * Answers feature queries from the host's CPUID or, once it is active, from a global override that
 * replaces the host's answers entirely.
 */
#include "platform/cpu.h"

#include <cpuid.h>

namespace {
struct Override {
  bool active = false;
  bool cpuid = false;
  uint32_t edx1 = 0;
} override_features;
}  // namespace

namespace dos {

bool cpu_has_cpuid() {
  if (override_features.active) return override_features.cpuid;
  return __get_cpuid_max(0, nullptr) != 0;  // always there on x86-64
}

uint32_t cpuid_edx(uint32_t function) {
  // The override holds bits for function 1 alone; other functions read 0.
  if (override_features.active) return override_features.cpuid && function == 1 ? override_features.edx1 : 0;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(function, &a, &b, &c, &d)) return 0;
  return d;
}

bool cpu_has_mmx() { return cpu_has_cpuid() && (cpuid_edx(1) & CPUID1_EDX_MMX) != 0; }

}  // namespace dos

namespace pcmodel {

// With cpuid false, the tsc and mmx bits are stored but not reported, because the queries test
// cpuid first.
void set_cpu_features(bool cpuid, bool tsc, bool mmx) {
  override_features.active = true;
  override_features.cpuid = cpuid;
  override_features.edx1 = (tsc ? dos::CPUID1_EDX_TSC : 0) | (mmx ? dos::CPUID1_EDX_MMX : 0);
}

void use_host_cpu_features() { override_features = Override{}; }

}  // namespace pcmodel
