// Stand-ins for what the input ports need of other parts of the system
// while those are not in the tree: the coin state of the common services
// and the platform's default-key remap. Weak, so real definitions win.
#include <cstdint>

#include "common.h"

#define ZOLT_WEAK __attribute__((weak))

#if !__has_include("common.cpp")
ZOLT_WEAK uint32_t coin_count[COIN_COUNTERS];
ZOLT_WEAK uint32_t lastcoin[COIN_COUNTERS];
ZOLT_WEAK uint32_t coinlockedout[COIN_COUNTERS];
ZOLT_WEAK uint32_t dispensed_tickets;
ZOLT_WEAK void coin_counter_set(int counter, int state) {
  if (counter < 0 || counter >= COIN_COUNTERS) return;
  if (state && !lastcoin[counter]) coin_count[counter]++;
  lastcoin[counter] = static_cast<uint32_t>(state);
}
ZOLT_WEAK void coin_lockout_set(int counter, int state) {
  if (counter >= 0 && counter < COIN_COUNTERS) coinlockedout[counter] = static_cast<uint32_t>(state);
}
ZOLT_WEAK void coin_lockout_set_all(int state) {
  for (uint32_t& l : coinlockedout) l = static_cast<uint32_t>(state);
}
#endif

ZOLT_WEAK void osd_apply_hotrod_remap(void*) {}
