// A scripted source of keys, joysticks and mice behind the input layer's
// calls, for tests: once enabled, the layer reads the script's state where
// it would read Allegro's. Key OS codes are Allegro 4.4's key numbers; the
// scripted joysticks (four of one stick "Stick" with axes "X" and "Y" and
// eight buttons "B1"-"B8" until changed) use the layer's joystick codes.
#pragma once

#include <cstdint>

#include "msdos/osd_input.h"

// Makes the layer read the script (every call below does it too).
void input_script_enable();
// Presses (down = true) or releases a key by its OS code.
void input_script_set_key(int oscode, bool down);
// Presses or releases a joystick or mouse control by its OS code (an axis
// direction moves the axis to its end).
void input_script_set_joy(int oscode, bool down);
// Presses or releases the control listed for a standard input code.
void input_script_set_code(int standard_code, bool down);
// Releases every key, button and axis, and clears the mice.
void input_script_release_all();
// The joysticks: how many, each with the same sticks, axes per stick and
// buttons; the joystick list is built anew.
void input_script_set_joysticks(int count, int sticks, int axes, int buttons);
// Stick 1's axis positions of a joystick (0-7), -128..127.
void input_script_set_analog(int joystick, int x, int y);
// Motion of mouse 1 or 2 since the last read (it adds up until read), and
// the second mouse's presence.
void input_script_move_mouse(int mouse, int dx, int dy);
void input_script_set_second_mouse(bool present);
// For tests of the core's analog ports: the motion that every further
// trackball read of a player (0-3) reports as it is, in place of the mice.
void input_script_set_trackball(int player, int dx, int dy);
// Characters waiting to be read (osd_read_key_char).
void input_script_type(const char* text);
// Whether the script counts as a keyboard the user can answer a prompt on.
void input_script_set_keyboard(bool present);
// Called at the end of every frame's input poll with the number of polls
// since the hook was set (1 = the first); none to stop.
void input_script_set_poll_hook(void (*hook)(int poll));
// The OS code listed for a standard code (kind 1 keys, 2 joysticks), or -1.
int input_script_oscode(int standard_code, int kind = 1);

// OS codes of a few controls without a standard code.
enum : int {
  SCRIPT_KEY_LWIN = 121,
  SCRIPT_KEY_RWIN = 122,
  SCRIPT_KEY_MENU = 123,
  SCRIPT_JOY1_BUTTON7 = int(joy_button_code(1, 7)),
  SCRIPT_MOUSE1_BUTTON1 = int(mouse_button_code(1, 1)),
};
