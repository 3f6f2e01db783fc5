// The game runner: machine set-up, run and teardown, the video open and
// close, and the frame update the scheduler calls once per frame.
#pragma once

#include <cstdint>
#include <string>

struct Bitmap;

// Runs the game (an index into driver_list): 0 on success or a cancelled
// start-up screen, 1 on failure. The program entry calls it.
int play_game(int game);

// The build string the start-up banner and PNG snapshots show.
extern const char build_version[];

// Stages of a run; each returns 0 on success and 1 on failure.
int machine_setup();
int machine_run();
void machine_teardown();
int vh_open();
void vh_close();

// Once per emulated frame: 1 when the user interface asks to quit, else 0.
int frame_update();
void render_frame();
void present_frame();
void request_full_refresh();
void set_led_bit(int led, int on);

// Screen depth of a game by its video attributes and the depth option: 16
// for a palettised game; 15, or 32 with attribute 0x0008, for a direct-RGB
// one, where the option 15 or 32 overrides.
int choose_color_depth(uint32_t video_attributes, int option_depth);
// The orientation and the user interface's orientation from the game's
// flags and the norotate, ror, rol, flipx and flipy options.
void choose_orientation(uint32_t game_flags, int norotate, int ror, int rol, int flipx, int flipy,
                        int* orientation, int* ui_orientation);

// The platform start of a run (osd_startup); tests may point it elsewhere.
extern int (*zolt_platform_startup)();

// State of the run in progress.
struct RunState {
  // The bitmap the user interface draws on and the platform shows.
  Bitmap* output_bitmap;
  int full_refresh;
  uint32_t leds;
  // 1 when the game had saved input settings at set-up.
  int settings_loaded;
  // A run ended by a request to exit (a signal): the CPUs' state as the
  // run left them, in the words of cpu_dump_states, kept past the teardown.
  std::string final_cpu_states;
};
extern RunState run_state;

// The failure flag of the run: raised by a stage that printed its own
// console line (the ROM report, the gfx decoding) or by the runner after
// printing a stage's line, so that a failed run shows exactly one.
extern int run_failure_flag;

// Sprite RAM of the driver (sizes filled by the memory system from the
// write maps) and its buffered copies (video attribute 0x0100).
extern uint8_t* spriteram;
extern uint8_t* spriteram_2;
extern int spriteram_size;
extern int spriteram_2_size;
extern uint8_t* buffered_spriteram;
extern uint16_t* buffered_spriteram16;
extern uint32_t* buffered_spriteram32;
extern uint8_t* buffered_spriteram_2;
extern uint16_t* buffered_spriteram16_2;
extern uint32_t* buffered_spriteram32_2;
