/*
 * Answers the user interface's calls from a test script and counts them in the ui_standin log.
 * Setters fill the script, which the screens and the frame handler read. ui_standin_reset clears
 * both, while ui_init restarts the frame count but keeps the script, so a scripted quit counts
 * from the latest ui_init.
 */
#include "ui/ui_standin.h"

#include "common.h"
#include "driver.h"
#include "input.h"

UiStandinLog ui_standin;

namespace {

struct Script {
  int quit_after = 0;
  bool cancel_disclaimer = false;
  bool cancel_warnings = false;
  void (*frame_hook)(int frame) = nullptr;
};
Script script;

}  // namespace

void ui_standin_reset() {
  ui_standin = UiStandinLog{};
  script = Script{};
  cheat_used = 0;
}

void ui_standin_quit_after(int frames) { script.quit_after = frames; }
void ui_standin_cancel_disclaimer(bool cancel) { script.cancel_disclaimer = cancel; }
void ui_standin_cancel_warnings(bool cancel) { script.cancel_warnings = cancel; }
void ui_standin_set_frame_hook(void (*hook)(int frame)) { script.frame_hook = hook; }

int ui_show_disclaimer(Bitmap*) {
  ui_standin.disclaimers++;
  return script.cancel_disclaimer ? 1 : 0;
}

int ui_show_warnings(Bitmap*) {
  ui_standin.warning_calls++;
  const GameDefinition* game = Machine->game;
  if (!game || !(game->flags & GAME_WARNING_MASK)) return 0;
  ui_standin.warnings_shown++;
  return script.cancel_warnings ? 1 : 0;
}

void ui_init() {
  snapshot_counter = 0;
  ui_standin.inits++;
  ui_standin.frames = 0;
}

int ui_frame_update(Bitmap* bitmap) {
  int frame = ++ui_standin.frames;
  ui_standin.last_bitmap = bitmap;
  // The hook runs before the quit test, so a quit it scripts for this frame takes effect at once.
  if (script.frame_hook) script.frame_hook(frame);
  if (script.quit_after > 0 && frame >= script.quit_after) return 1;
  return code_pressed_once(KEYCODE_ESC) ? 1 : 0;
}
