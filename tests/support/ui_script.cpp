#include "support/ui_script.h"

#include "driver.h"

#include "msdos/input_script.h"
#include "ui/usrintrf.h"

namespace zolt_test {

namespace {

constexpr int KEY_ESC_CODE = 59, KEY_O_CODE = 15, KEY_K_CODE = 11, KEY_SPACE_CODE = 75;

int quit_after = 0;
void (*user_hook)(int frame) = nullptr;
Answer disclaimer_answer = Answer::none, warnings_answer = Answer::none;
UiStartupScreen last_screen = UI_SCREEN_NONE;
int step = 0;

void frame_hook(int frame) {
  if (user_hook) user_hook(frame);
  if (quit_after > 0 && frame >= quit_after) input_script_set_key(KEY_ESC_CODE, true);
}

// One step of the answer per presented frame of a start-up screen.
void poll_hook(int) {
  const UiStartupScreen screen = ui_startup_screen();
  if (screen != last_screen) step = 0;
  last_screen = screen;
  switch (screen) {
    case UI_SCREEN_DISCLAIMER:
    case UI_SCREEN_WARNINGS: {
      const Answer a = screen == UI_SCREEN_DISCLAIMER ? disclaimer_answer : warnings_answer;
      if (a == Answer::cancel) {
        input_script_set_key(KEY_ESC_CODE, true);
      } else {
        // O down, O up, K down, K up
        input_script_set_key(KEY_O_CODE, step == 0);
        input_script_set_key(KEY_K_CODE, step == 2);
      }
      break;
    }
    case UI_SCREEN_KEYS_UP:
    case UI_SCREEN_NONE:
      input_script_set_key(KEY_O_CODE, false);
      input_script_set_key(KEY_K_CODE, false);
      input_script_set_key(KEY_SPACE_CODE, false);
      break;
    case UI_SCREEN_GAME_INFO:
      input_script_set_key(KEY_SPACE_CODE, step == 0);
      break;
  }
  step++;
}

}  // namespace

void ui_script_reset() {
  quit_after = 0;
  user_hook = nullptr;
  disclaimer_answer = warnings_answer = Answer::none;
  last_screen = UI_SCREEN_NONE;
  step = 0;
  ui_frame_hook = frame_hook;
  ui_startup_counts = UiStartupCounts{};
  // The frame count starts again. No game runs now, and the record may
  // still point at a definition another test has freed: the menu and slider
  // lists are built for nothing here (the run builds them for its game).
  const MachineState saved = *Machine;
  Machine->game = nullptr;
  Machine->machine = nullptr;
  Machine->input_ports = nullptr;
  Machine->sample_rate = 0;
  ui_init();
  *Machine = saved;
  input_script_release_all();
  input_script_set_keyboard(false);
  input_script_set_poll_hook(poll_hook);
}

void ui_script_quit_after(int frames) {
  quit_after = frames;
  ui_frame_hook = frame_hook;
}

void ui_script_set_frame_hook(void (*hook)(int frame)) {
  user_hook = hook;
  ui_frame_hook = frame_hook;
}

void ui_script_answer_startup(Answer disclaimer, Answer warnings) {
  disclaimer_answer = disclaimer;
  warnings_answer = warnings;
  input_script_set_keyboard(disclaimer != Answer::none || warnings != Answer::none);
  input_script_set_poll_hook(poll_hook);
}

}  // namespace zolt_test
