#include "ui/ui_standin.h"

#include "common.h"
#include "driver.h"
#include "input.h"
#include "video/gfx.h"

UiStandinLog ui_standin;
int cheat_used;

namespace {

struct Script {
  int quit_after = 0;
  bool cancel_disclaimer = false;
  bool cancel_warnings = false;
  bool fail_strings = false;
  bool fail_font = false;
  void (*frame_hook)(int frame) = nullptr;
};
Script script;

// A blank font: 256 characters of 8x8 pixels, one plane.
GfxSet* blank_font() {
  static const uint8_t zeros[256 * 8] = {};
  GfxDecodeLayout layout{};
  layout.width = 8;
  layout.height = 8;
  layout.total = 256;
  layout.planes = 1;
  for (int i = 0; i < 8; i++) {
    layout.x_offset[i] = static_cast<uint32_t>(i);
    layout.y_offset[i] = static_cast<uint32_t>(i * 8);
  }
  layout.char_increment = 64;
  return gfxset_create(zeros, sizeof zeros, &layout);
}

}  // namespace

void ui_standin_reset() {
  ui_standin = UiStandinLog{};
  script = Script{};
  cheat_used = 0;
}

void ui_standin_quit_after(int frames) { script.quit_after = frames; }
void ui_standin_cancel_disclaimer(bool cancel) { script.cancel_disclaimer = cancel; }
void ui_standin_cancel_warnings(bool cancel) { script.cancel_warnings = cancel; }
void ui_standin_fail_strings(bool fail) { script.fail_strings = fail; }
void ui_standin_fail_font(bool fail) { script.fail_font = fail; }
void ui_standin_set_frame_hook(void (*hook)(int frame)) { script.frame_hook = hook; }

int uisting_init(FakeFileHandle*) {
  if (script.fail_strings) return 1;
  ui_standin.string_inits++;
  return 0;
}

void uistring_free() { ui_standin.string_frees++; }

GfxSet* ui_build_font() { return script.fail_font ? nullptr : blank_font(); }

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
  if (script.frame_hook) script.frame_hook(frame);
  if (script.quit_after > 0 && frame >= script.quit_after) return 1;
  return code_pressed_once(KEYCODE_ESC) ? 1 : 0;
}

void cheat_init() {
  ui_standin.cheat_inits++;
  cheat_used = 0;
}

void cheat_exit() { ui_standin.cheat_exits++; }
