#include <vector>

#include "tests/support/inptport_rig.h"

namespace {

INPUT_PORTS_START(analog)
  PORT_START  // 0: player 1's mouse X; clamped 0x10-0xf0; half a step per unit
  PORT_ANALOG(0xff, 0x80, IPT_PADDLE, 50, 4, 0x10, 0xf0)
  PORT_START  // 1: player 1's mouse Y; minimum 0xf0 below the maximum counts as -16
  PORT_ANALOG(0xff, 0x00, IPT_PADDLE_V, 30, 10, 0xf0, 0x10)
  PORT_START  // 2: player 2's analog stick, exponent 100 / 50 = 2
  PORT_ANALOG(0xff, 0x80, IPT_AD_STICK_X | IPF_PLAYER2, 50, 4, 0x00, 0xff)
  PORT_START  // 3: player 3's pedal (right Control), auto release
  PORT_ANALOG(0xff, 0x00, IPT_PEDAL | IPF_PLAYER3, 100, 8, 0x00, 0xff)
  PORT_START  // 4: player 4's mouse X on a dial: not clamped, wraps in its bits
  PORT_ANALOG(0xff, 0x00, IPT_DIAL | IPF_PLAYER4, 100, 2, 0x00, 0x00)
INPUT_PORTS_END

class Analog : public InputPortRig {};

}  // namespace

// Positions are kept in units of 1/sensitivity of a port step; every value
// below is worked out by hand from the rules of the update and the read.
TEST_F(Analog, ClampAndRoundingTable) {
  load(input_ports_analog);
  struct Step {
    const char* what;
    int mouse1_x, mouse1_y, joy2_x, mouse4_x;
    std::vector<InputCode> keys;
    int fraction_num, fraction_den;
    uint16_t port[5];
  } steps[] = {
      // port 0: 256 + 3 = 259 -> 129.5 rounds to 130; port 1: -5 -> -1.5 rounds to -2
      {"halves away from zero", 3, -5, 0, 0, {}, 1, 1, {0x82, 0xfe, 0x80, 0x00, 0x00}},
      // port 0: 259 -> 264, read at half the step: 259 + 2 = 261 -> 130.5 -> 131;
      // port 1: -5 - 60 = -65 -> -19.5 -> -20 is below -16: position round(-53.3) = -53,
      //         read -5 - 24 = -29 -> -8.7 -> -9
      {"read between updates", 5, -60, 0, 0, {}, 1, 2, {0x83, 0xf7, 0x80, 0x00, 0x00}},
      // port 0: 264 + 4 (cursor right) = 268 -> 134; port 1: -53 -> -15.9 -> -16
      {"key delta", 0, 0, 0, 0, {KEYCODE_RIGHT}, 1, 1, {0x86, 0xf0, 0x80, 0x00, 0x00}},
      // port 0: 568 -> 284 above 240: position 480; port 1: 147 -> 44.1 above 16: 53 -> 15.9 -> 16
      {"clamped at the maximum", 300, 200, 0, 0, {}, 1, 1, {0xf0, 0x10, 0x80, 0x00, 0x00}},
      // port 2: (128 + 127 x (64 / 128)^2) x 2 = 319.5 -> 319 -> 159.5 -> 160;
      // port 3: the pedal's decrement control moves it up by 8
      {"stick half way, pedal down", 0, 0, 64, 0, {KEYCODE_RCONTROL}, 1, 1, {0xf0, 0x10, 0xa0, 0x08, 0x00}},
      // port 2: full left reaches the minimum 0; port 4: -3 wraps
      {"stick full left", 0, 0, -128, -3, {KEYCODE_RCONTROL}, 1, 1, {0xf0, 0x10, 0x00, 0x10, 0xfd}},
      // port 2: back to the centre (the position changed); port 3: released, auto release -8
      {"stick centred, pedal released", 0, 0, 0, -3, {}, 1, 1, {0xf0, 0x10, 0x80, 0x08, 0xfa}},
      // port 3: clamped at 0 again; port 4: -6 + 10
      {"pedal back at rest", 0, 0, 0, 10, {}, 1, 1, {0xf0, 0x10, 0x80, 0x00, 0x04}},
      // port 3: the auto-release key adds nothing while the pedal is down
      {"pedal down with Y held", 0, 0, 0, 0, {KEYCODE_RCONTROL, KEYCODE_Y}, 1, 1, {0xf0, 0x10, 0x80, 0x08, 0x04}},
      // port 3: Y alone with nothing moving is the auto release
      {"Y alone", 0, 0, 0, 0, {KEYCODE_Y}, 1, 1, {0xf0, 0x10, 0x80, 0x00, 0x04}},
  };
  for (const Step& s : steps) {
    hold(s.keys);
    input_script_set_trackball(0, s.mouse1_x, s.mouse1_y);
    input_script_set_analog(1, s.joy2_x, 0);
    input_script_set_trackball(3, s.mouse4_x, 0);
    input_ports_vblank_update();
    input_ports_frame_update();
    fraction_num = s.fraction_num;
    fraction_den = s.fraction_den;
    for (int p = 0; p < 5; p++) EXPECT_EQ(input_port_read(p), s.port[p]) << s.what << ", port " << p;
  }
}

TEST_F(Analog, CentreReverseAndSixteenBitStick) {
  static INPUT_PORTS_START(centred)
    PORT_START  // 0: returns to the middle one unit per frame
    PORT_ANALOG(0xff, 0x80, IPT_PADDLE | IPF_CENTER, 100, 10, 0x00, 0xff)
    PORT_START  // 1: jumps back to its default at once
    PORT_ANALOG(0xff, 0x40, IPT_DIAL | IPF_CENTER, 100, 10, 0x00, 0x00)
    PORT_START  // 2: reversed, 16 bits: the stick divides by 32768
    PORT_ANALOG(0xffff, 0x8000, IPT_AD_STICK_Y | IPF_REVERSE | IPF_PLAYER2, 100, 10, 0x0000, 0xffff)
  INPUT_PORTS_END
  load(input_ports_centred);
  struct Step {
    std::vector<InputCode> keys;
    int mouse1_x, joy2_y, mouse2_y;
    uint16_t port[3];
  } steps[] = {
      {{KEYCODE_RIGHT}, 5, 0, 0, {0x80 + 10 + 5, 0x40 + 10 + 5, 0x8000}},
      {{}, 0, 0, 0, {0x80 + 14, 0x40, 0x8000}},
      {{}, 0, 0, 0, {0x80 + 13, 0x40, 0x8000}},
      // reversed: 16384 down reads as 16384 up: 0x8000 - 0x8000 x 16384 / 32768
      {{}, 0, 16384, 0, {0x80 + 12, 0x40, 0x4000}},
      // a stick held off the centre sets the position; the mouse is not counted
      {{}, 0, 16384, -3, {0x80 + 11, 0x40, 0x4000}},
      // back to the centre: the position changed, so it is taken once more
      {{}, 0, 0, 0, {0x80 + 10, 0x40, 0x8000}},
      // centred and still: the mouse moves it, reversed
      {{}, 0, 0, -3, {0x80 + 9, 0x40, 0x8003}},
  };
  for (const auto& s : steps) {
    hold(s.keys);
    input_script_set_trackball(0, s.mouse1_x, 0);
    input_script_set_trackball(1, 0, s.mouse2_y);
    input_script_set_analog(1, 0, s.joy2_y);
    input_ports_vblank_update();
    input_ports_frame_update();
    for (int p = 0; p < 3; p++) EXPECT_EQ(input_port_read(p), s.port[p]) << "port " << p;
  }
}
