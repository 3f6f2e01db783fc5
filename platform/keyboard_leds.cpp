/*
 * Logs every LED request, even with no keyboard driver to pass it to.
 */
#include "platform/keyboard_leds.h"

#include <allegro.h>

#include "platform/allegro_start.h"

namespace pcmodel {

std::vector<int>& leds_log() {
  static std::vector<int> log;
  return log;
}

}  // namespace pcmodel

namespace dos {

void set_leds(int leds) {
  pcmodel::leds_log().push_back(leds);
  // The leading :: picks Allegro's function; without it this function would call itself.
  if (platform_allegro_running() && keyboard_driver) ::set_leds(leds);
}

}  // namespace dos
