// The user interface's popup message: how any part of the system tells the
// player something while a game runs.
#pragma once

#include "log.h"

// Formats a message printf-style (cut to 79 characters) and shows it for
// two seconds of frames.
void ui_show_message(const char* format, ...) ZOLT_PRINTF(1, 2);
// The same for a number of seconds.
void ui_show_message_timed(int seconds, const char* format, ...) ZOLT_PRINTF(2, 3);
// The text of the message shown last (empty when none); for tests.
const char* ui_last_message();
// Forgets the message (text and time left).
void ui_clear_message();

// The part of the screen bitmap the user sees, in game coordinates
// (inclusive): stored in the machine's UI area in UI coordinates.
void ui_set_area(int min_x, int min_y, int max_x, int max_y);
