// Stand-in for the platform's keyboard and joystick state until the real
// input layer exists. The key list uses the keyboard scan codes of the
// input library (A = 1 ... Z = 26, 0 = 27 ... 9 = 36, Esc = 59, Enter = 67,
// left Control = 117 ...); joystick controls use (stick + 1) * 256 + item,
// items 0-3 left, right, up, down and 4-9 buttons 1-6, 10-11 buttons 7-8.
// Tests script which controls are down through the hooks below.
#pragma once

// Presses (down = true) or releases a key by its OS code.
void osd_standin_set_key(int oscode, bool down);
// Presses or releases a joystick or mouse control by its OS code.
void osd_standin_set_joy(int oscode, bool down);
// Releases every key and joystick control, centres the analog sticks and
// clears the mouse movement.
void osd_standin_release_all();
// The analog stick position (0 the centre) and the mouse movement that
// each further read returns for a player (0-3).
void osd_standin_set_analog(int player, int x, int y);
void osd_standin_set_mouse(int player, int dx, int dy);
// The OS code of the key (kind 1) or joystick control (kind 2) listed for a
// standard input code, or -1 when the list has none.
int osd_standin_oscode(int standard_code, int kind = 1);
// Presses or releases the control listed for a standard input code
// (codes 0-104 keys, 105-144 joysticks).
void osd_standin_set_code(int standard_code, bool down);

// Whether the stand-in counts as a keyboard (osd_keyboard_present): off
// until a test scripts keys for a prompt; nothing real is ever read.
void osd_standin_set_keyboard(bool present);

// A few OS codes of keys that have no standard input code.
enum : int {
  STANDIN_KEY_LWIN = 121,
  STANDIN_KEY_RWIN = 122,
  STANDIN_KEY_MENU = 123,
  STANDIN_JOY1_BUTTON7 = 256 + 10,
  STANDIN_MOUSE_BUTTON1 = 5 * 256 + 4,
};
