// The keyboard LEDs: Allegro's set_leds as the layer calls it. The model
// records each call and passes it on to Allegro while Allegro's keyboard is
// installed; -1 gives the keyboard its own state back.
#pragma once

#include <vector>

namespace dos {

// Bits 0x100 Scroll Lock, 0x200 Num Lock, 0x400 Caps Lock; -1 the
// keyboard's own state.
void set_leds(int leds);

}  // namespace dos

namespace pcmodel {

// The values set_leds was called with, in order.
std::vector<int>& leds_log();

}  // namespace pcmodel
