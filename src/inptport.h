// Input ports: the 16-bit values that the game's CPUs read for joysticks,
// buttons, coins, DIP switches and analog controls; the two input
// configuration files that keep the user's assignments; input logs.
#pragma once

#include <cstdint>

#include "input.h"

// Port types (bits 0-7 of an entry's type word), flags and fields.
enum : uint32_t {
  IPT_END = 1,
  IPT_PORT = 2,
  IPT_JOYSTICK_UP = 3, IPT_JOYSTICK_DOWN, IPT_JOYSTICK_LEFT, IPT_JOYSTICK_RIGHT,
  IPT_JOYSTICKRIGHT_UP = 7, IPT_JOYSTICKRIGHT_DOWN, IPT_JOYSTICKRIGHT_LEFT, IPT_JOYSTICKRIGHT_RIGHT,
  IPT_JOYSTICKLEFT_UP = 11, IPT_JOYSTICKLEFT_DOWN, IPT_JOYSTICKLEFT_LEFT, IPT_JOYSTICKLEFT_RIGHT,
  IPT_BUTTON1 = 15, IPT_BUTTON2, IPT_BUTTON3, IPT_BUTTON4, IPT_BUTTON5, IPT_BUTTON6, IPT_BUTTON7,
  IPT_BUTTON8, IPT_BUTTON9, IPT_BUTTON10,
  IPT_ANALOG_START = 25,
  IPT_PADDLE = 26, IPT_PADDLE_V, IPT_DIAL, IPT_DIAL_V, IPT_TRACKBALL_X, IPT_TRACKBALL_Y, IPT_AD_STICK_X,
  IPT_AD_STICK_Y, IPT_PEDAL,
  IPT_ANALOG_END = 35,
  IPT_START1 = 36, IPT_START2, IPT_START3, IPT_START4,
  IPT_COIN1 = 40, IPT_COIN2, IPT_COIN3, IPT_COIN4,
  IPT_SERVICE1 = 44, IPT_SERVICE2, IPT_SERVICE3, IPT_SERVICE4,
  IPT_TILT = 49,
  IPT_DIPSWITCH_NAME = 50,
  IPT_DIPSWITCH_SETTING = 51,
  IPT_VBLANK = 52,
  IPT_UNKNOWN = 53,
  IPT_EXTENSION = 54,
  IPT_UI_CONFIGURE = 55, IPT_UI_ON_SCREEN_DISPLAY, IPT_UI_PAUSE, IPT_UI_RESET_MACHINE, IPT_UI_SHOW_GFX,
  IPT_UI_FRAMESKIP_DEC, IPT_UI_FRAMESKIP_INC, IPT_UI_THROTTLE, IPT_UI_SHOW_FPS, IPT_UI_SNAPSHOT,
  IPT_UI_TOGGLE_CHEAT, IPT_UI_UP, IPT_UI_DOWN, IPT_UI_LEFT, IPT_UI_RIGHT, IPT_UI_SELECT, IPT_UI_CANCEL,
  IPT_UI_PAN_UP, IPT_UI_PAN_DOWN, IPT_UI_PAN_LEFT, IPT_UI_PAN_RIGHT, IPT_UI_SHOW_PROFILER,
  IPT_UI_RESERVED, IPT_UI_TOGGLE_DEBUG, IPT_UI_SAVE_STATE, IPT_UI_LOAD_STATE, IPT_UI_ADD_CHEAT,
  IPT_UI_DELETE_CHEAT, IPT_UI_SAVE_CHEAT, IPT_UI_WATCH_VALUE,  // 84
  IPT_PEDAL_RELEASE = IPT_PEDAL + IPT_EXTENSION,  // 88: the pedal's auto-release row

  // Flags and fields of the type word.
  IPT_TYPE_MASK = 0x000000ff,
  IPF_PLAYERMASK = 0x00030000,
  IPF_PLAYER1 = 0x00000000,
  IPF_PLAYER2 = 0x00010000,
  IPF_PLAYER3 = 0x00020000,
  IPF_PLAYER4 = 0x00030000,
  IPF_4WAY = 0x00080000,
  IPF_IMPULSE = 0x00100000,
  IPF_TOGGLE = 0x00200000,
  IPF_REVERSE = 0x00400000,
  IPF_CENTER = 0x00800000,
  IPF_RESETCPU = 0x02000000,
  IPF_CHEAT = 0x40000000,
  IPF_UNUSED = 0x80000000,  // an entry without a type: never has a sequence
};

enum : int {
  MAX_INPUT_PORTS = 20,
  MAX_INPUT_ENTRIES = 1024,  // entries of one expanded list, the end entry included
};

// A name that stands for the default table's name of the entry's type.
extern const char ip_name_default[];
#define IP_NAME_DEFAULT (ip_name_default)

// Compact form: the game's list, ended by an entry of type IPT_END.
struct InputPortTiny {
  uint16_t mask;
  uint16_t default_value;
  uint32_t type;
  const char* name;
};

// Expanded run-time form.
struct InputPort {
  uint16_t mask;
  uint16_t default_value;
  uint32_t type;
  const char* name;
  InputSeq seq;
};

// One row of the default key table.
struct InputPortDefault {
  uint32_t type;
  const char* name;
  InputSeq seq;
};

// Fields of the type word.
constexpr uint32_t ip_base_type(uint32_t type) { return type & IPT_TYPE_MASK; }
constexpr int ip_player(uint32_t type) { return static_cast<int>((type & IPF_PLAYERMASK) >> 16); }
constexpr int ip_impulse(uint32_t type) { return static_cast<int>((type >> 8) & 0xff); }
constexpr int ip_sensitivity(uint32_t type) { return static_cast<int>((type >> 8) & 0xff); }
constexpr int ip_delta(uint32_t type) { return static_cast<int>((type >> 16) & 0xff); }
constexpr bool ip_is_analog(uint32_t type) {
  return ip_base_type(type) > IPT_ANALOG_START && ip_base_type(type) < IPT_ANALOG_END;
}

// Table helpers for the drivers' port lists.
#define IP_KEY_DEFAULT CODE_DEFAULT
#define IP_KEY_NONE CODE_NONE
#define IP_KEY_PREVIOUS CODE_PREVIOUS
#define IP_JOY_DEFAULT CODE_DEFAULT
#define IP_JOY_NONE CODE_NONE
#define IP_JOY_PREVIOUS CODE_PREVIOUS

// Default values of a bit that reads 1 (active low) or 0 (active high)
// while its control is up.
#define IP_ACTIVE_HIGH 0x0000
#define IP_ACTIVE_LOW 0xffff

#define INPUT_PORTS_START(name) const InputPortTiny input_ports_##name[] = {
#define INPUT_PORTS_END {0, 0, IPT_END, nullptr}};
#define PORT_START {0, 0, IPT_PORT, nullptr},
#define PORT_BIT(mask, def, type) {(mask), (def), (type), IP_NAME_DEFAULT},
#define PORT_BIT_IMPULSE(mask, def, type, duration) \
  {(mask), (def), (type) | IPF_IMPULSE | ((uint32_t)((duration) & 0xff) << 8), IP_NAME_DEFAULT},
// A bit with its own name and controls (key and joystick codes).
#define PORT_BITX(mask, def, type, name, key, joy) \
  {(mask), (def), (type), (name)}, {(uint16_t)(key), (uint16_t)(joy), IPT_EXTENSION, nullptr},
#define PORT_CODE(key, joy) {(uint16_t)(key), (uint16_t)(joy), IPT_EXTENSION, nullptr},
#define PORT_DIPNAME(mask, def, name) {(mask), (def), IPT_DIPSWITCH_NAME, (name)},
#define PORT_DIPSETTING(def, name) {0, (def), IPT_DIPSWITCH_SETTING, (name)},
#define PORT_SERVICE(mask, def) \
  PORT_BITX(mask, (mask) & (def), IPT_DIPSWITCH_NAME | IPF_TOGGLE, "Service Mode", KEYCODE_F2, IP_JOY_NONE)
// An analog control and its extension: minimum, maximum, sensitivity in
// percent, delta per frame for keys.
#define PORT_ANALOG(mask, def, type, sensitivity, delta, min, max)                 \
  {(mask), (def), (type), IP_NAME_DEFAULT},                                         \
      {(uint16_t)(min), (uint16_t)(max),                                            \
       IPT_EXTENSION | ((uint32_t)((sensitivity) & 0xff) << 8) | ((uint32_t)((delta) & 0xff) << 16), \
       IP_NAME_DEFAULT},
#define PORT_ANALOGX(mask, def, type, sensitivity, delta, min, max, keydec, keyinc, joydec, joyinc) \
  PORT_ANALOG(mask, def, type, sensitivity, delta, min, max) PORT_CODE(keydec, joydec) PORT_CODE(keyinc, joyinc)

// The default key table: 175 rows and an end row; `inputport_defaults` is
// the working table, changed by the defaults file and the user interface.
enum : int { INPUTPORT_DEFAULT_ROWS = 175 };
extern InputPortDefault inputport_defaults[INPUTPORT_DEFAULT_ROWS + 1];
int inputport_defaults_count();  // rows without the end row
// Puts the working table back to the built-in defaults.
void inputport_defaults_reset();

// Expanded lists.
InputPort* ports_expand(const InputPortTiny* src);
void ports_free(InputPort* list);
// Entries of an expanded list without the end entry.
int ports_count(const InputPort* list);

const InputSeq* port_effective_seq(const InputPort* in);
const char* port_display_name(const InputPort* in);
// InputSeq* port_type_default_seq(int type) is declared in input.h.

// Port values.
uint16_t input_port_read(int port);
void input_ports_vblank_update();
void input_ports_frame_update();
void update_analog_port(int port);
void input_port_read_update(int port);

// Configuration files.
void input_defaults_load();
void input_defaults_save();
int input_port_load_settings();
void input_port_save_settings();

// Port read handlers for memory maps: the low 8 bits, and all 16 bits.
#define ZOLT_INPUT_HANDLERS(n)                    \
  uint8_t input_value_##n##_r(uint32_t offset);   \
  uint16_t input_value_##n##_word_r(uint32_t offset, uint32_t mem_mask);
ZOLT_INPUT_HANDLERS(0) ZOLT_INPUT_HANDLERS(1) ZOLT_INPUT_HANDLERS(2) ZOLT_INPUT_HANDLERS(3)
ZOLT_INPUT_HANDLERS(4) ZOLT_INPUT_HANDLERS(5) ZOLT_INPUT_HANDLERS(6) ZOLT_INPUT_HANDLERS(7)
ZOLT_INPUT_HANDLERS(8) ZOLT_INPUT_HANDLERS(9) ZOLT_INPUT_HANDLERS(10) ZOLT_INPUT_HANDLERS(11)
ZOLT_INPUT_HANDLERS(12) ZOLT_INPUT_HANDLERS(13) ZOLT_INPUT_HANDLERS(14) ZOLT_INPUT_HANDLERS(15)
ZOLT_INPUT_HANDLERS(16) ZOLT_INPUT_HANDLERS(17) ZOLT_INPUT_HANDLERS(18) ZOLT_INPUT_HANDLERS(19)
#undef ZOLT_INPUT_HANDLERS

// Outside calls of the port update: the elapsed part of the frame scaled
// onto a value, and the reset line of a CPU. They start pointing at the
// scheduler's functions; tests may point them at their own and put them
// back with inptport_restore_calls().
struct InputPortCalls {
  int (*frame_fraction_scale)(int value);
  void (*request_reset_line)(int cpu, int state);
};
extern InputPortCalls inptport_calls;
void inptport_restore_calls();
// Forgets the run-time state (impulse counters, pressed flags, joystick
// times, analog positions, the playback end); the settings load calls it.
void input_ports_reset_state();
// Asks every analog port to take its default position at the next update.
void input_ports_set_analog_init();
