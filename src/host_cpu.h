// What the host processor offers beyond the baseline the build targets,
// asked once. The loops that use more carry it as a target attribute and
// are only taken where the answer is yes.
#pragma once

namespace host_cpu {

#if defined(__x86_64__) || defined(__i386__)
// (The processor data is set up first: a static initialiser may ask before
// the runtime's own set-up has run.)
inline bool avx2() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return yes;
}
inline bool bmi() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("bmi") != 0);
  return yes;
}
inline bool ssse3() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3") != 0);
  return yes;
}
#else
inline bool avx2() { return false; }
inline bool bmi() { return false; }
inline bool ssse3() { return false; }
#endif

}  // namespace host_cpu
