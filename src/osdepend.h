// Operations of the platform layer (display, sound, input, time base) that
// the core, the graphics core, the sound system, the user interface and the
// driver call.
#pragma once

#include <cstdint>

struct Bitmap;

// One row of the platform's key or joystick list; ends at a null name.
struct OsdCodeEntry {
  const char* name;
  int code;           // OS code
  int standardcode;   // standard input code, or CODE_OTHER (0x8001)
};
using KeyboardInfo = OsdCodeEntry;
using JoystickInfo = OsdCodeEntry;

// Start and stop of the platform for a game run: sound, then input.
// osd_startup gives 0, or 1 when the sound did not start (input is then not
// started); osd_shutdown stops sound, then input.
int osd_startup();
void osd_shutdown();

int osd_audio_open();
void osd_audio_close();
int osd_input_open();
void osd_input_close();
int osd_audio_library_init();

// The sound stream of a running game: the start gives the first frame's
// sample count (0 with sound off), each update takes one frame of 16-bit
// samples (left and right interleaved in stereo) and gives the next frame's
// count.
int osd_audio_stream_start(int stereo);
int osd_audio_stream_update(int16_t* buffer);
void osd_audio_stream_stop();
// Master volume as an attenuation in dB (-32..0), and mute (0) or sound (1).
void osd_master_volume_set(int attenuation);
int osd_master_volume_get();
void osd_audio_enable(int enable);
void osd_ticker_init();

int osd_open_display(int width, int height, int depth, int fps, int attributes, int orientation);
void osd_close_display();
void osd_set_display_area(int min_x, int max_x, int min_y, int max_y);
void osd_mark_dirty_area(int x1, int y1, int x2, int y2);
// The dirty grid itself (one byte per 16x16 block, 256 blocks a row), for
// drawing code that marks cells directly; none while no display is open.
uint8_t* osd_dirty_grid(int* cells);
// The display's pens: `count` colours of 3 bytes each. A direct-colour display
// fills `component_masks` (red, green, blue: the pen value of a full gun).
// Debugger colours and pens may be none. 0, or 1 when it cannot.
int osd_setup_palette(int count, const uint8_t* rgb, uint32_t* component_masks, const uint8_t* debug_palette,
                      uint32_t* debug_pens);
// Changes the colour one pen shows (palettised displays only).
void osd_modify_pen(int pen, uint8_t r, uint8_t g, uint8_t b);
int osd_frame_is_skipped();
// Joystick calibration for the setup menu: needed, begin, the text of the
// next step (none when done), the step, and the end that saves the data.
int osd_joy_calibration_needed();
void osd_joy_calibration_begin();
const char* osd_joy_calibration_next_text();
void osd_joy_calibration_step();
void osd_joy_calibration_end();

// Gamma (0.5-2.0), brightness (percent) and the dimming of a paused game:
// every pen is shown again at the next drawn frame.
void osd_gamma_set(float gamma);
float osd_gamma_get();
void osd_brightness_set(int percent);
int osd_brightness_get();
void osd_set_pause_dimming(int paused);
// Saves the bitmap as the next PNG snapshot.
void osd_take_snapshot(Bitmap* bitmap);
// Shows the debugger's bitmap (non-zero) or the game's.
void osd_set_debugger_focus(int focus);
void osd_update_frame(Bitmap* game_bitmap, Bitmap* debug_bitmap, int leds_status);

const KeyboardInfo* osd_key_list();
const JoystickInfo* osd_joy_list();
int osd_key_pressed(int keycode);
int osd_joy_code_pressed(int joycode);
void osd_apply_hotrod_remap(void* default_keys);
void osd_analog_joy_read(int player, int* analog_x, int* analog_y);
void osd_trackball_read(int player, int* delta_x, int* delta_y);

// The next character typed (0 when none); a non-zero flush empties the
// buffer first.
int osd_read_key_char(int flush);
// Whether the input layer reads a keyboard (0: no key can ever come from it).
int osd_keyboard_present();
// The terminal the program was started from: whether standard input is one,
// and a wait for one key typed at it (0 a key came, 1 the wait was broken
// off, -1 no terminal).
int osd_console_has_terminal();
// Whether standard error is a terminal (where a progress line may be
// redrawn in place).
int osd_stderr_is_terminal();
int osd_console_wait_key();
// Sleeps a number of milliseconds (between the polls of a wait).
void osd_sleep_ms(int ms);
// 1 once the user asked the program to end (Ctrl+C or a termination
// request): the run ends as by the quit key, writing what it keeps.
int osd_exit_requested();
// 1 once the window's close button was pressed since the last call.
int osd_window_close_requested();
