// The per-frame UI handler and the start-up screens.
#include "ui/usrintrf.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "audio/sndintrf.h"
#include "common.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "inptport.h"
#include "input.h"
#include "log.h"
#include "osdepend.h"
#include "options.h"
#include "strformat.h"
#include "ui/cheat.h"
#include "ui/profiler.h"
#include "ui/ui.h"
#include "ui/ui_setup.h"
#include "ui/ui_strings.h"
#include "ui/ui_text.h"
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "zolt.h"

// Runs the user interface around a game: first the screens to be answered before play, then one
// call of ui_frame_update per frame for keys, menus, sliders, pause and popups. The start-up
// functions build their text first, then loop on drawing and presenting until a key or a quit
// request ends them. The frame handler keeps its state between calls in the file's static
// variables, which ui_init sets back before a game's first frame. Both halves report to the caller
// in the same way: 0 goes on, 1 ends the game.
void (*ui_frame_hook)(int frame) = nullptr;
UiStartupCounts ui_startup_counts;

namespace {

// 0 while the setup menu is closed, -1 in the frame that opens it, afterwards whatever
// ui_setup_menu last returned.
int setup_state = 0;
// 0 while the sliders are hidden, -1 when just opened, otherwise the shown slider's index plus
// one, so that slider 0 is not mistaken for hidden.
int osd_state = 0;
// Survives closing the sliders, so reopening them returns to the slider used last.
int last_slider = 0;
// Set when a pause is left with a shift key held; the next frame then enters the pause without a
// key press.
int single_step = 0;
int frames_since_init = 0;
UiStartupScreen startup_screen = UI_SCREEN_NONE;

// The screen shown while it lives.
struct ShownScreen {
  // Sets the global for the object's scope, so each early return clears it too. Scopes must not
  // nest: the destructor writes UI_SCREEN_NONE, not the previous value.
  explicit ShownScreen(UiStartupScreen s) { startup_screen = s; }
  ~ShownScreen() { startup_screen = UI_SCREEN_NONE; }
  ShownScreen(const ShownScreen&) = delete;
  ShownScreen& operator=(const ShownScreen&) = delete;
};

bool quit_requested() { return osd_exit_requested() || osd_window_close_requested(); }

std::string format(const char* fmt, ...) ZOLT_PRINTF(1, 2);
// Text longer than 511 characters is cut off by vsnprintf, which still ends it with a null.
std::string format(const char* fmt, ...) {
  char buffer[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buffer, sizeof buffer, fmt, ap);
  va_end(ap);
  return buffer;
}

// Both formats must take two ints, the whole part and the zero-padded remainder. 3579545 gives 3
// and 579545, thus "3.579545 MHz"; 400000 stays below the limit and gives "400.000 kHz".
std::string clock_text(int clock, const char* mhz, const char* khz) {
  if (clock >= 1000000) return format(mhz, clock / 1000000, clock % 1000000);
  return format(khz, clock / 1000, clock % 1000);
}

void clear_bitmap(Bitmap* bitmap) {
  const GfxSet* font = Machine->ui_font;
  // Pen 0 stands in when there is no font or it has no colour table, since building the font can
  // fail.
  bitmap_fill(bitmap, font && font->colortable ? font->colortable[0] : 0, nullptr);
}

// The O-then-K answer of a start-up screen: 0 accepted, 1 cancelled.
int wait_for_ok(Bitmap* bitmap, const std::string& text) {
  bool armed = false;
  for (;;) {
    ui_message_window(bitmap, text.c_str());
    present_frame();
    if (quit_requested()) return 1;
    if (input_ui_key_pressed(IPT_UI_CANCEL)) return 1;
    // The single | calls both functions on every pass, even when the first already answers; ||
    // would skip the second.
    const bool o = code_pressed_once(KEYCODE_O) | (input_ui_key_pressed(IPT_UI_LEFT) != 0);
    const bool k = code_pressed_once(KEYCODE_K) | (input_ui_key_pressed(IPT_UI_RIGHT) != 0);
    // K is tested before O arms it, so both arriving in one pass do not accept: K has to come in a
    // later pass. Other keys in between do not disarm.
    if (armed && k) return 0;
    if (o) armed = true;
  }
}

bool any_code_down() {
  // Polls whether codes are held, not newly pressed, over the standard codes only.
  for (InputCode c = 0; c < CODE_STANDARD_COUNT; c++)
    if (code_is_down(c)) return true;
  return false;
}

// Save State / Load State: the position prompt.
void state_prompt(Bitmap* bitmap, bool load) {
  osd_audio_enable(0);
  osd_set_pause_dimming(1);
  // 0 means nothing chosen; it cannot clash with a choice, as those are character codes of letters
  // or digits.
  int position = 0;
  for (;;) {
    ui_show_message_line(bitmap, load ? "Select position to load from" : "Select position to save to");
    present_frame();
    // Leaves by break, not return, so that the dimming and sound are restored below and the cancel
    // message appears.
    if (quit_requested() || input_ui_key_pressed(IPT_UI_CANCEL)) break;
    const InputCode code = code_first_pressed();
    if (code == CODE_NONE) continue;
    if (code >= KEYCODE_A && code <= KEYCODE_Z) {
      // The offset from the first key of the range is added to the character: two codes after
      // KEYCODE_A gives 'c'. Keypad digits yield the same positions as the main row.
      position = 'a' + int(code - KEYCODE_A);
    } else if (code >= KEYCODE_0 && code <= KEYCODE_9) {
      position = '0' + int(code - KEYCODE_0);
    } else if (code >= KEYCODE_0_PAD && code <= KEYCODE_9_PAD) {
      position = '0' + int(code - KEYCODE_0_PAD);
    } else {
      continue;
    }
    break;
  }
  osd_set_pause_dimming(0);
  osd_audio_enable(1);
  if (position == 0) {
    ui_show_message(load ? "Load cancelled" : "Save cancelled");
  } else {
    ui_show_message(load ? "Load from position %c" : "Save to position %c", position);
    // Only places a request, 1 to save and 2 to load, with the position's character code.
    cpu_request_state(load ? 2 : 1, position);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts.

std::string ui_disclaimer_text(const GameDefinition* game) {
  // The translation of string 2 has been checked to hold one "%s" only.
  char line[512];
  snprintf(line, sizeof line, uistring_get(UI_STRING_COPYRIGHT2), game && game->description ? game->description : "");
  return std::string(uistring_get(UI_STRING_COPYRIGHT1)) + "\n\n" + line + "\n\n" + uistring_get(UI_STRING_COPYRIGHT3);
}

std::string ui_warnings_text(const GameDefinition* game) {
  // The empty result tells ui_show_warnings to leave out the warning screen.
  if (!game || !(game->flags & GAME_WARNING_MASK)) return "";
  std::string text = std::string(uistring_get(UI_STRING_KNOWN_PROBLEMS)) + "\n\n";
  const struct {
    uint32_t flag;
    int string;
  } lines[] = {
      {GAME_IMPERFECT_COLORS, UI_STRING_IMPERFECT_COLORS},     {GAME_WRONG_COLORS, UI_STRING_WRONG_COLORS},
      {GAME_IMPERFECT_GRAPHICS, UI_STRING_IMPERFECT_GRAPHICS}, {GAME_IMPERFECT_SOUND, UI_STRING_IMPERFECT_SOUND},
      {GAME_NO_SOUND, UI_STRING_NO_SOUND},                     {GAME_NO_COCKTAIL, UI_STRING_NO_COCKTAIL},
  };
  for (const auto& l : lines)
    if (game->flags & l.flag) text += std::string(uistring_get(l.string)) + "\n";
  if (game->flags & (GAME_NOT_WORKING | GAME_UNEMULATED_PROTECTION)) {
    // Assigns instead of appending: for a game that does not work, the heading and the lines
    // gathered so far are dropped.
    if (game->flags & GAME_NOT_WORKING) text = std::string(uistring_get(UI_STRING_NOT_WORKING)) + "\n";
    if (game->flags & GAME_UNEMULATED_PROTECTION) text += std::string(uistring_get(UI_STRING_PROTECTION)) + "\n";
    // The family is looked up from its main set. A parent flagged NOT_A_DRIVER does not count as
    // one, so the game itself is then the main set.
    const GameDefinition* main_set =
        game->parent && !(game->parent->flags & NOT_A_DRIVER) ? game->parent : game;
    bool first = true;
    for (const GameDefinition* const* g = driver_list; g && *g; g++) {
      if (*g != main_set && (*g)->parent != main_set) continue;
      // The game being described carries one of these flags itself, so it is never listed as its
      // own alternative.
      if ((*g)->flags & (GAME_NOT_WORKING | GAME_UNEMULATED_PROTECTION)) continue;
      // The heading waits for the first match, so no empty list appears when no set of the family
      // works.
      if (first) text += std::string("\n") + uistring_get(UI_STRING_WORKING_CLONES) + "\n\n";
      first = false;
      text += std::string((*g)->name) + "\n";
    }
  }
  text += std::string("\n\n") + uistring_get(UI_STRING_TYPE_OK);
  return text;
}

std::string ui_game_info_text(bool startup) {
  const GameDefinition* game = Machine->game;
  const MachineDefinition* drv = Machine->machine;
  std::string text;
  if (!game || !drv) return text;
  text = format("%s\n%s %s\n\n%s:\n", game->description, game->year, game->manufacturer,
                uistring_get(UI_STRING_CPU));
  for (int i = 0; i < MAX_CPU; i++) {
    const CpuSlot& cpu = drv->cpu[i];
    // The type is stored together with flag bits, which are masked off before comparing. The first
    // dummy ends the list, so later slots are not looked at.
    if ((cpu.cpu_type & ~CPU_FLAGS_MASK) == CPU_DUMMY) break;
    // The name is inserted ahead of the finished clock text, giving the name, a space, then the
    // clock.
    text += clock_text(cpu.clock, "%d.%06d MHz", "%d.%03d kHz").insert(0, std::string(cputype_name(cpu.cpu_type & ~CPU_FLAGS_MASK)) + " ");
    if (cpu.cpu_type & CPU_AUDIO_CPU) text += format(" (%s)", uistring_get(UI_STRING_SOUND_LOWER));
    text += "\n";
  }
  text += format("\n%s", uistring_get(UI_STRING_SOUND));
  if (drv->sound_attributes & SOUND_SUPPORTS_STEREO) text += format(" (%s)", uistring_get(UI_STRING_STEREO));
  text += ":\n";
  for (int i = 0; i < MAX_SOUND; i++) {
    const SoundSlot& slot = drv->sound[i];
    if (slot.sound_type == SOUND_DUMMY) break;
    const int count = sound_chip_count(&slot);
    if (count) text += format("%dx", count);
    text += sound_chip_name(&slot);
    const int clock = sound_chip_clock(&slot);
    if (clock) text += clock_text(clock, " %d.%06d MHz", " %d.%03d kHz");
    text += "\n";
  }
  if (drv->video_attributes & VIDEO_TYPE_VECTOR) {
    text += format("%s\n", uistring_get(UI_STRING_VECTOR_GAME));
  } else {
    const ClipRect& a = Machine->visible_area;
    text += format("\n%s:\n", uistring_get(UI_STRING_SCREEN_RESOLUTION));
    // The area's limits are inclusive, hence the +1: 0 to 223 is 224 lines.
    text += format("%d x %d (%s) %f Hz\n", a.max_x - a.min_x + 1, a.max_y - a.min_y + 1,
                   (Machine->orientation & ORIENTATION_SWAP_XY) ? "V" : "H", drv->fps);
  }
  if (startup) {
    text += format("\n\t%s %s\n\t%s", uistring_get(UI_STRING_NAME), build_version, uistring_get(UI_STRING_ANY_KEY));
  }
  return text;
}

// ---------------------------------------------------------------------------
// Start-up screens.

UiStartupScreen ui_startup_screen() { return startup_screen; }

// Returns 0 to go on and 1 when cancelled or quitting. The count rises even when no keyboard is
// present and nothing is shown.
int ui_show_disclaimer(Bitmap* bitmap) {
  ui_startup_counts.disclaimers++;
  if (!osd_keyboard_present()) {
    log_printf("no keyboard to answer the start-up screen on: not waiting\n");
    return 0;
  }
  ShownScreen shown(UI_SCREEN_DISCLAIMER);
  clear_bitmap(bitmap);
  if (wait_for_ok(bitmap, ui_disclaimer_text(Machine->game)) != 0) return 1;
  clear_bitmap(bitmap);
  present_frame();
  return 0;
}

int ui_show_warnings(Bitmap* bitmap) {
  const std::string warnings = ui_warnings_text(Machine->game);
  if (!warnings.empty()) {
    ui_startup_counts.warnings++;
    if (!osd_keyboard_present()) {
      log_printf("no keyboard to answer the start-up screen on: not waiting\n");
      return 0;
    }
    ShownScreen shown(UI_SCREEN_WARNINGS);
    clear_bitmap(bitmap);
    if (wait_for_ok(bitmap, warnings) != 0) return 1;
  }
  if (!osd_keyboard_present()) return 0;
  // Until no key is down, then the game information until a key comes.
  {
    // The inner scope ends this state before the next screen starts. Waiting here keeps a key
    // still held from the warning screen from running into the information screen.
    ShownScreen shown(UI_SCREEN_KEYS_UP);
    while (any_code_down()) {
      present_frame();
      if (quit_requested()) return 1;
    }
  }
  ui_startup_counts.game_infos++;
  ShownScreen shown(UI_SCREEN_GAME_INFO);
  const std::string info = ui_game_info_text(true);
  clear_bitmap(bitmap);
  for (;;) {
    ui_box_draw(bitmap, 0, 0, Machine->ui_width, Machine->ui_height);
    ui_message_window(bitmap, info.c_str());
    present_frame();
    if (quit_requested()) return 1;
    if (code_first_pressed() != CODE_NONE) break;
  }
  // Cleared by hand because the destructor runs only on return, after the closing frames below
  // have been presented.
  startup_screen = UI_SCREEN_NONE;
  clear_bitmap(bitmap);
  for (int i = 0; i < 4; i++) present_frame();
  return 0;
}

// ---------------------------------------------------------------------------
// The per-frame handler.

namespace {

// Steps 3 and 4 of a frame; true when the game is to end.
bool setup_and_sliders(Bitmap* bitmap) {
  if (setup_state == 0) {
    if (input_ui_key_pressed(IPT_UI_CANCEL) || osd_window_close_requested()) return true;
    if (input_ui_key_pressed(IPT_UI_CONFIGURE)) {
      // Any non-zero value opens the menu, and it is run further down in this same call. The
      // sliders are closed, as the two are not shown together.
      setup_state = -1;
      osd_state = 0;
      request_full_refresh();
    }
  }
  if (setup_state != 0) setup_state = ui_setup_menu(bitmap, setup_state);

  if (!options.debugger_enabled && input_ui_key_pressed(IPT_UI_ON_SCREEN_DISPLAY)) {
    if (osd_state == 0) {
      osd_state = -1;
      setup_state = 0;
    } else {
      osd_state = 0;
    }
    request_full_refresh();
  }
  const int count = ui_slider_count();
  if (osd_state != 0 && count > 0) {
    // Undoes the plus one: state 3 is slider 2. The -1 of a fresh opening picks the remembered
    // slider instead.
    int current = osd_state > 0 ? osd_state - 1 : last_slider;
    // The remembered index may lie past the end if there are now fewer sliders.
    if (current >= count) current = 0;
    if (input_ui_key_pressed_repeat(IPT_UI_DOWN, 8)) current = (current + 1) % count;
    // Adding count first keeps the remainder from going negative: with 5 sliders, up from 0 gives
    // (0 + 5 - 1) % 5 = 4.
    if (input_ui_key_pressed_repeat(IPT_UI_UP, 8)) current = (current + count - 1) % count;
    int step = 0;
    if (input_ui_key_pressed_repeat(IPT_UI_RIGHT, 8)) step = 1;
    if (input_ui_key_pressed_repeat(IPT_UI_LEFT, 8)) step = -1;
    ui_slider_run(bitmap, current, step);
    last_slider = current;
    osd_state = current + 1;
  }
  return false;
}

}  // namespace

// The start-up counts and the frame hook are left alone, so they carry over from one call to the
// next.
void ui_init() {
  snapshot_counter = 0;
  setup_state = 0;
  osd_state = 0;
  single_step = 0;
  frames_since_init = 0;
  last_slider = 0;
  ui_orientation_reset();
  ui_setup_menu_build();
  ui_sliders_build();
}

int ui_setup_active() { return setup_state; }
int ui_osd_active() { return osd_state; }
int ui_frame_count() { return frames_since_init; }

int ui_frame_update(Bitmap* bitmap) {
  // Counted before the hook runs, so the first frame is number 1 and the hook comes ahead of every
  // key test.
  const int frame = ++frames_since_init;
  if (ui_frame_hook) ui_frame_hook(frame);

  // 1. Snapshot.
  if (input_ui_key_pressed(IPT_UI_SNAPSHOT)) osd_take_snapshot(bitmap);

  // 2. The cheats.
  if (options.cheat) cheat_frame_update(bitmap);

  // 3-4. The setup menu (with none open, "UI Cancel" ends the game; so does
  // the window's close button) and the on-screen sliders.
  if (setup_and_sliders(bitmap)) return 1;

  // 5. Reset.
  if (input_ui_key_pressed(IPT_UI_RESET_MACHINE)) cpu_request_reset();

  // 6. State save and load.
  const bool save = input_ui_key_pressed(IPT_UI_SAVE_STATE) != 0;
  // When both keys arrive in the same frame, loading wins, because only this flag is passed on.
  const bool load = input_ui_key_pressed(IPT_UI_LOAD_STATE) != 0;
  if (save || load) state_prompt(bitmap, load);

  // 7. Pause and single step.
  if (single_step || input_ui_key_pressed(IPT_UI_PAUSE)) {
    osd_audio_enable(0);
    osd_set_pause_dimming(1);
    // The game stands still because this function does not return while the loop runs. The body
    // comes before the key test, so each pause, including one entered by single stepping, presents
    // at least one frame.
    do {
      if (!osd_frame_is_skipped()) render_frame();
      if (input_ui_key_pressed(IPT_UI_SNAPSHOT)) osd_take_snapshot(bitmap);
      if (setup_and_sliders(bitmap)) return 1;
      if (osd_exit_requested()) return 1;
      // Only the watches are drawn here; cheat_frame_update is not called while paused.
      if (options.cheat) cheat_display_watches(bitmap);
      if (ui_message_draw(bitmap)) request_full_refresh();
      present_frame();
    } while (!input_ui_key_pressed(IPT_UI_PAUSE));
    if (code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT)) {
      // Sound stays off and the picture dimmed during the stepped frame, as only the other branch
      // restores them.
      single_step = 1;  // one frame runs, then the pause again
    } else {
      single_step = 0;
      osd_set_pause_dimming(0);
      osd_audio_enable(1);
    }
  }

  // 8. The popup message.
  if (ui_message_draw(bitmap)) request_full_refresh();

  // 9. The profiler.
  if (input_ui_key_pressed(IPT_UI_SHOW_PROFILER)) {
    if (profiler_is_on()) {
      profiler_off();
      request_full_refresh();
    } else {
      profiler_on();
    }
  }
  if (profiler_is_on()) profiler_draw(bitmap);

  // 10. The graphics viewer, with the sound muted.
  if (input_ui_key_pressed(IPT_UI_SHOW_GFX)) {
    osd_audio_enable(0);
    ui_show_gfx(bitmap);
    osd_audio_enable(1);
  }
  return 0;
}
