// The keyboard, joystick and mouse layer: the platform's lists of key and
// joystick codes, their states, trackballs and analog sticks, joystick
// calibration and the hotrod key layouts. Keys, joysticks and the first
// mouse come from Allegro; a script (msdos/input_script.h) can stand in for
// all of them.
#pragma once

#include <cstdint>

// Once per frame: the steady-key snapshot and the joystick poll.
void input_frame_poll();

// A typed character (ureadkey), 0 when none; the buffer is cleared first
// when flush is set.
int osd_read_key_char(int flush);

// Joystick calibration for the setup menu.
int osd_joy_calibration_needed();
void osd_joy_calibration_begin();
// The text of the next step, or none when calibration is done.
const char* osd_joy_calibration_next_text();
void osd_joy_calibration_step();
void osd_joy_calibration_end();


// Joystick code fields: joystick 1-8 (bits 0-2), stick 1-5 or 0 for a
// button (bits 3-7), axis or button number from 1 (bits 8-13), direction
// (bits 14-15: 1 minus, 2 plus).
constexpr uint32_t joy_axis_code(int joystick, int stick, int axis, int direction) {
  return uint32_t(joystick) | uint32_t(stick) << 3 | uint32_t(axis) << 8 | uint32_t(direction) << 14;
}
constexpr uint32_t joy_button_code(int joystick, int button) { return uint32_t(joystick) | uint32_t(button) << 8; }
// Mouse 1-2, button 1-3: 0x4101 ... 0x4601.
constexpr uint32_t mouse_button_code(int mouse, int button) {
  return 0x4001u + (uint32_t((mouse - 1) * 3 + button) << 8);
}

enum : int { JOY_LIST_CAPACITY = 256, JOY_NAME_SIZE = 40 };
