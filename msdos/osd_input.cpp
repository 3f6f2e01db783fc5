// Keyboard, joystick and mouse input through Allegro, the second mouse
// through the mouse driver's two-mouse functions, and the scripted source
// that tests put in their place.
#include "msdos/osd_input.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver.h"
#include "inptport.h"
#include "input.h"
#include "log.h"
#include "msdos/config.h"
#include "msdos/input_script.h"
#include "osdepend.h"
#include "platform/allegro_start.h"
#include "platform/presenter.h"

namespace {

// Marks a list row that has no standard input code, such as the Windows keys.
constexpr int NONE = CODE_OTHER;

// Each row holds the display name, the Allegro scan code and the standard code. The row with a
// null name ends the list, and loops over it stop there.
const OsdCodeEntry key_list[] = {
    {"A", KEY_A, KEYCODE_A}, {"B", KEY_B, KEYCODE_B}, {"C", KEY_C, KEYCODE_C}, {"D", KEY_D, KEYCODE_D},
    {"E", KEY_E, KEYCODE_E}, {"F", KEY_F, KEYCODE_F}, {"G", KEY_G, KEYCODE_G}, {"H", KEY_H, KEYCODE_H},
    {"I", KEY_I, KEYCODE_I}, {"J", KEY_J, KEYCODE_J}, {"K", KEY_K, KEYCODE_K}, {"L", KEY_L, KEYCODE_L},
    {"M", KEY_M, KEYCODE_M}, {"N", KEY_N, KEYCODE_N}, {"O", KEY_O, KEYCODE_O}, {"P", KEY_P, KEYCODE_P},
    {"Q", KEY_Q, KEYCODE_Q}, {"R", KEY_R, KEYCODE_R}, {"S", KEY_S, KEYCODE_S}, {"T", KEY_T, KEYCODE_T},
    {"U", KEY_U, KEYCODE_U}, {"V", KEY_V, KEYCODE_V}, {"W", KEY_W, KEYCODE_W}, {"X", KEY_X, KEYCODE_X},
    {"Y", KEY_Y, KEYCODE_Y}, {"Z", KEY_Z, KEYCODE_Z},
    {"0", KEY_0, KEYCODE_0}, {"1", KEY_1, KEYCODE_1}, {"2", KEY_2, KEYCODE_2}, {"3", KEY_3, KEYCODE_3},
    {"4", KEY_4, KEYCODE_4}, {"5", KEY_5, KEYCODE_5}, {"6", KEY_6, KEYCODE_6}, {"7", KEY_7, KEYCODE_7},
    {"8", KEY_8, KEYCODE_8}, {"9", KEY_9, KEYCODE_9},
    {"0 PAD", KEY_0_PAD, KEYCODE_0_PAD}, {"1 PAD", KEY_1_PAD, KEYCODE_1_PAD}, {"2 PAD", KEY_2_PAD, KEYCODE_2_PAD},
    {"3 PAD", KEY_3_PAD, KEYCODE_3_PAD}, {"4 PAD", KEY_4_PAD, KEYCODE_4_PAD}, {"5 PAD", KEY_5_PAD, KEYCODE_5_PAD},
    {"6 PAD", KEY_6_PAD, KEYCODE_6_PAD}, {"7 PAD", KEY_7_PAD, KEYCODE_7_PAD}, {"8 PAD", KEY_8_PAD, KEYCODE_8_PAD},
    {"9 PAD", KEY_9_PAD, KEYCODE_9_PAD},
    {"F1", KEY_F1, KEYCODE_F1}, {"F2", KEY_F2, KEYCODE_F2}, {"F3", KEY_F3, KEYCODE_F3}, {"F4", KEY_F4, KEYCODE_F4},
    {"F5", KEY_F5, KEYCODE_F5}, {"F6", KEY_F6, KEYCODE_F6}, {"F7", KEY_F7, KEYCODE_F7}, {"F8", KEY_F8, KEYCODE_F8},
    {"F9", KEY_F9, KEYCODE_F9}, {"F10", KEY_F10, KEYCODE_F10}, {"F11", KEY_F11, KEYCODE_F11},
    {"F12", KEY_F12, KEYCODE_F12},
    {"ESC", KEY_ESC, KEYCODE_ESC}, {"~", KEY_TILDE, KEYCODE_TILDE}, {"-", KEY_MINUS, KEYCODE_MINUS},
    {"=", KEY_EQUALS, KEYCODE_EQUALS}, {"BKSPACE", KEY_BACKSPACE, KEYCODE_BACKSPACE}, {"TAB", KEY_TAB, KEYCODE_TAB},
    {"[", KEY_OPENBRACE, KEYCODE_OPENBRACE}, {"]", KEY_CLOSEBRACE, KEYCODE_CLOSEBRACE},
    {"ENTER", KEY_ENTER, KEYCODE_ENTER}, {";", KEY_COLON, KEYCODE_COLON}, {":", KEY_QUOTE, KEYCODE_QUOTE},
    {"\\", KEY_BACKSLASH, KEYCODE_BACKSLASH}, {"<", KEY_BACKSLASH2, KEYCODE_BACKSLASH2},
    {",", KEY_COMMA, KEYCODE_COMMA}, {".", KEY_STOP, KEYCODE_STOP}, {"/", KEY_SLASH, KEYCODE_SLASH},
    {"SPACE", KEY_SPACE, KEYCODE_SPACE}, {"INS", KEY_INSERT, KEYCODE_INSERT}, {"DEL", KEY_DEL, KEYCODE_DEL},
    {"HOME", KEY_HOME, KEYCODE_HOME}, {"END", KEY_END, KEYCODE_END}, {"PGUP", KEY_PGUP, KEYCODE_PGUP},
    {"PGDN", KEY_PGDN, KEYCODE_PGDN}, {"LEFT", KEY_LEFT, KEYCODE_LEFT}, {"RIGHT", KEY_RIGHT, KEYCODE_RIGHT},
    {"UP", KEY_UP, KEYCODE_UP}, {"DOWN", KEY_DOWN, KEYCODE_DOWN}, {"/ PAD", KEY_SLASH_PAD, KEYCODE_SLASH_PAD},
    {"* PAD", KEY_ASTERISK, KEYCODE_ASTERISK}, {"- PAD", KEY_MINUS_PAD, KEYCODE_MINUS_PAD},
    {"+ PAD", KEY_PLUS_PAD, KEYCODE_PLUS_PAD}, {". PAD", KEY_DEL_PAD, KEYCODE_DEL_PAD},
    {"ENTER PAD", KEY_ENTER_PAD, KEYCODE_ENTER_PAD}, {"PRTSCR", KEY_PRTSCR, KEYCODE_PRTSCR},
    {"PAUSE", KEY_PAUSE, KEYCODE_PAUSE},
    {"LSHIFT", KEY_LSHIFT, KEYCODE_LSHIFT}, {"RSHIFT", KEY_RSHIFT, KEYCODE_RSHIFT},
    {"LCTRL", KEY_LCONTROL, KEYCODE_LCONTROL}, {"RCTRL", KEY_RCONTROL, KEYCODE_RCONTROL},
    {"ALT", KEY_ALT, KEYCODE_LALT}, {"ALTGR", KEY_ALTGR, KEYCODE_RALT}, {"LWIN", KEY_LWIN, NONE},
    {"RWIN", KEY_RWIN, NONE}, {"MENU", KEY_MENU, NONE}, {"SCRLOCK", KEY_SCRLOCK, KEYCODE_SCRLOCK},
    {"NUMLOCK", KEY_NUMLOCK, KEYCODE_NUMLOCK}, {"CAPSLOCK", KEY_CAPSLOCK, KEYCODE_CAPSLOCK},
    {nullptr, 0, 0},
};
static_assert(sizeof key_list / sizeof key_list[0] == 106, "105 keys and the end row");

// Joystick n (1-4): stick 1 axis 1 minus/plus, axis 2 minus/plus, buttons
// 1-6 -> the standard codes left, right, up, down, buttons 1-6.
struct StandardPair {
  uint32_t os_code;
  uint32_t standard;
};
constexpr int STANDARD_PAIRS = 40;
struct StandardMap {
  StandardPair pair[STANDARD_PAIRS];
};
// Gives each joystick a block of ten consecutive standard codes, so it relies on the JOYCODE
// constants being laid out that way. Button 3 of joystick 2 gets base + 6 with base =
// JOYCODE_1_LEFT + 10, that is JOYCODE_1_LEFT + 16.
constexpr StandardMap make_standard_map() {
  StandardMap m{};
  for (int n = 1; n <= 4; n++) {
    const uint32_t base = JOYCODE_1_LEFT + 10 * uint32_t(n - 1);
    StandardPair* p = &m.pair[(n - 1) * 10];
    p[0] = {joy_axis_code(n, 1, 1, 1), base + 0};
    p[1] = {joy_axis_code(n, 1, 1, 2), base + 1};
    p[2] = {joy_axis_code(n, 1, 2, 1), base + 2};
    p[3] = {joy_axis_code(n, 1, 2, 2), base + 3};
    // Button 1 lands in p[4], right after the four directions in p[0] to p[3].
    for (int b = 1; b <= 6; b++) p[3 + b] = {joy_button_code(n, b), base + 3 + uint32_t(b)};
  }
  return m;
}
constexpr StandardMap joy_standard_map = make_standard_map();

// The extra row leaves room for the end row when the list is full. The names point into joy_names,
// so a rebuild changes the text behind pointers handed out earlier.
OsdCodeEntry joy_list[JOY_LIST_CAPACITY + 1];
char joy_names[JOY_LIST_CAPACITY][JOY_NAME_SIZE];

// The scripted source.
struct Script {
  // Indexed by scan code like Allegro's own key array, so key_state can return either one.
  char key[KEY_MAX];
  int num_joysticks;
  JOYSTICK_INFO joy[MAX_JOYSTICKS];
  int mouse_b;
  // Motion adds up here until a read takes it and sets it back to zero.
  int mickey_x, mickey_y;
  bool second_present;
  int second_b, second_x, second_y;
  std::string typed;
  bool keyboard;
  // Marks players whose trackball values were scripted. Those values are returned on every read
  // and not used up.
  bool trackball_set[4];
  int trackball[4][2];
};
Script script;
// Switches the readers in this file from Allegro to the script. Nothing here sets it back to
// false.
bool scripted = false;
void (*poll_hook)(int poll) = nullptr;
int hook_polls = 0;
// JOYSTICK_INFO keeps only pointers to its names, so the text needs storage that lasts as long as
// the script.
char stick_names[MAX_JOYSTICK_STICKS][16];
char axis_names[MAX_JOYSTICK_AXIS][4];
char button_names[MAX_JOYSTICK_BUTTONS][8];

// Layer state.
bool keyboard_installed = false;
bool joystick_installed = false;
bool mouse1 = false, mouse2 = false;
// The debounced key states: 0 is up, anything else is down, and -1 marks a press that ended before
// it had settled.
int steady[KEY_MAX];
// The raw key states at the last input_frame_poll, used to detect changes.
char previous[KEY_MAX];
int pause_memory = 0, pause_count = 0;
// The call count's lowest bit tells which half of a pair of reads is due; the rest values hold the
// motion kept for the second half.
int mouse1_calls = 0, mouse1_rest_x = 0, mouse1_rest_y = 0;
int mouse2_calls = 0, mouse2_x = 0, mouse2_y = 0, mouse2_buttons = 0;
int calibration_cursor = 0;
// Atomic because the window's close callback may run outside the main flow while
// osd_window_close_requested reads the flag.
std::atomic<bool> close_requested{false};

void close_button_pressed() { close_requested = true; }
END_OF_FUNCTION(close_button_pressed)

bool allegro_has_devices() { return platform_allegro_running() && !platform_allegro_headless(); }

// The volatile type fits Allegro's key array, which changes while the program reads it.
const volatile char* key_state() { return scripted ? script.key : key; }
int joystick_count() { return scripted ? script.num_joysticks : joystick_installed ? num_joysticks : 0; }
// Does no range check; callers compare the index with joystick_count first.
const JOYSTICK_INFO* joystick(int i) { return scripted ? &script.joy[i] : &joy[i]; }

// The mouse driver's functions for the second mouse: 0x64 the presence
// check, 0x67 the buttons (BX), 0x6F the motion since the last call (CX,
// DX). Only a script supplies a second mouse here.
void int33(int function, int* ax, int* bx, int* cx, int* dx) {
  *ax = function;
  *bx = *cx = *dx = 0;
  // With no second mouse, ax comes back still holding the function number. open_mice takes that as
  // no answer.
  if (!scripted || !script.second_present) return;
  switch (function) {
    case 0x64: *ax = 2; break;
    case 0x67: *bx = script.second_b; break;
    case 0x6F:
      *cx = script.second_x;
      *dx = script.second_y;
      // Each motion read starts a new count, as the real mouse_mickeys does, so no movement is
      // reported twice.
      script.second_x = script.second_y = 0;
      break;
    default: break;
  }
}

void mouse_mickeys(int* x, int* y) {
  if (scripted) {
    *x = script.mickey_x;
    *y = script.mickey_y;
    script.mickey_x = script.mickey_y = 0;
  } else {
    get_mouse_mickeys(x, y);
  }
}

int mouse1_buttons() { return scripted ? script.mouse_b : mouse1 ? mouse_b : 0; }

// Rebuilds joy_list from the devices present: first the six mouse buttons, then each joystick's
// axis directions and buttons. A second pass fills in the standard codes where joy_standard_map
// has one; other controls keep NONE. It must run again whenever the number or shape of the
// joysticks changes.
void joy_build_code_list() {
  int rows = 0;
  bool full_logged = false;
  auto add = [&](uint32_t code, auto&&... args) {
    // Controls beyond the capacity are dropped and logged once only, not once per control.
    if (rows >= JOY_LIST_CAPACITY) {
      if (!full_logged) log_printf("joystick list full: controls after the first %d are left out\n", rows);
      full_logged = true;
      return;
    }
    // Long driver names are cut to JOY_NAME_SIZE, including the end byte.
    snprintf(joy_names[rows], JOY_NAME_SIZE, args...);
    joy_list[rows] = {joy_names[rows], int(code), NONE};
    rows++;
  };
  for (int m = 1; m <= 2; m++)
    for (int b = 1; b <= 3; b++) add(mouse_button_code(m, b), "MOUSE%d B%d", m, b);
  const int count = std::min(joystick_count(), MAX_JOYSTICKS);
  for (int j = 0; j < count; j++) {
    const JOYSTICK_INFO* info = joystick(j);
    for (int s = 0; s < std::min(info->num_sticks, MAX_JOYSTICK_STICKS); s++) {
      const JOYSTICK_STICK_INFO& stick = info->stick[s];
      for (int a = 0; a < std::min(stick.num_axis, MAX_JOYSTICK_AXIS); a++) {
        const char* sname = stick.name ? stick.name : "";
        const char* aname = stick.axis[a].name ? stick.axis[a].name : "";
        add(joy_axis_code(j + 1, s + 1, a + 1, 1), "J%d %s %s -", j + 1, sname, aname);
        add(joy_axis_code(j + 1, s + 1, a + 1, 2), "J%d %s %s +", j + 1, sname, aname);
      }
    }
    for (int b = 0; b < std::min(info->num_buttons, MAX_JOYSTICK_BUTTONS); b++)
      add(joy_button_code(j + 1, b + 1), "J%d %s", j + 1, info->button[b].name ? info->button[b].name : "");
  }
  joy_list[rows] = {nullptr, 0, 0};
  for (int i = 0; i < rows; i++)
    for (const StandardPair& p : joy_standard_map.pair)
      if (uint32_t(joy_list[i].code) == p.os_code) joy_list[i].standardcode = int(p.standard);
  // Announces the new list once its rows and standard codes are complete.
  code_lists_changed();
}

void reset_poll_state() {
  memset(steady, 0, sizeof steady);
  memset(previous, 0, sizeof previous);
  pause_memory = pause_count = 0;
  mouse1_calls = mouse1_rest_x = mouse1_rest_y = 0;
  mouse2_calls = mouse2_x = mouse2_y = mouse2_buttons = 0;
}

void open_joystick() {
  joystick_installed = false;
  if (dos_settings.joystick == 0 || !platform_allegro_running()) return;
  // Loading saved calibration data also sets up the joystick driver, so install_joystick is needed
  // only when loading fails.
  bool loaded = load_joystick_data(nullptr) == 0;
  if (!loaded) log_printf("No calibration data found\n");
  if (loaded) {
    joystick_installed = true;
  } else if (install_joystick(JOY_TYPE_AUTODETECT) == 0) {
    joystick_installed = true;
  } else {
    printf("Joystick not found.\n");
    // Turning the setting off makes the calibration and analog functions treat the joystick as
    // absent.
    dos_settings.joystick = 0;
  }
  if (joystick_installed && joystick_driver) {
    log_printf("Installed %s %s\n", joystick_driver->name, joystick_driver->desc);
  } else {
    log_printf("Joystick not found\n");
  }
}

void open_mice() {
  mouse1 = mouse2 = false;
  if (!dos_settings.mouse) return;
  // install_mouse returns the number of buttons, or a negative value on failure, so 0 still counts
  // as installed.
  mouse1 = scripted || (allegro_has_devices() && install_mouse() >= 0);
  int ax, bx, cx, dx;
  int33(0x64, &ax, &bx, &cx, &dx);
  // The second mouse is there only if the presence check changed ax to something other than zero.
  mouse2 = ax != 0x64 && ax != 0;
  // With no mouse at all, osd_trackball_read can stop at its settings check.
  if (!mouse1 && !mouse2) dos_settings.mouse = 0;
}

// Sets mouse and button only when it returns true; callers must not read them otherwise.
bool is_mouse_code(uint32_t code, int* mouse, int* button) {
  for (int m = 1; m <= 2; m++)
    for (int b = 1; b <= 3; b++)
      if (code == mouse_button_code(m, b)) {
        *mouse = m;
        *button = b;
        return true;
      }
  return false;
}

void default_script_joysticks() {
  // The first stick is plain "Stick", the next ones "Stick 2", "Stick 3" and so on.
  for (int s = 0; s < MAX_JOYSTICK_STICKS; s++) snprintf(stick_names[s], sizeof stick_names[s], s ? "Stick %d" : "Stick", s + 1);
  static const char* const axes[MAX_JOYSTICK_AXIS] = {"X", "Y", "Z"};
  for (int a = 0; a < MAX_JOYSTICK_AXIS; a++) snprintf(axis_names[a], sizeof axis_names[a], "%s", axes[a]);
  for (int b = 0; b < MAX_JOYSTICK_BUTTONS; b++) snprintf(button_names[b], sizeof button_names[b], "B%d", b + 1);
}

void ensure_scripted() {
  if (scripted) return;
  // Set before the call below, so that input_script_set_joysticks does not repeat the set-up of
  // the names.
  scripted = true;
  default_script_joysticks();
  // The default is four joysticks, each with one two-axis stick and eight buttons.
  input_script_set_joysticks(4, 1, 2, 8);
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and stop.

int osd_input_open() {
  reset_poll_state();
  keyboard_installed = false;
  if (!scripted && allegro_has_devices()) {
    keyboard_installed = install_keyboard() == 0;
    LOCK_FUNCTION(close_button_pressed);
    set_close_button_callback(close_button_pressed);
  }
  // Drops a close request left from before this start.
  close_requested = false;
  if (!scripted) open_joystick();
  joy_build_code_list();
  open_mice();
  return 0;
}

// Removes only the keyboard, and only if osd_input_open installed it, so a repeated call does
// nothing.
void osd_input_close() {
  if (keyboard_installed) remove_keyboard();
  keyboard_installed = false;
}

const OsdCodeEntry* osd_key_list() { return key_list; }

const OsdCodeEntry* osd_joy_list() {
  // The mouse rows always come first, so an empty first name means that the list was never built.
  if (!joy_list[0].name) joy_build_code_list();
  return joy_list;
}

int osd_keyboard_present() {
  if (scripted) return script.keyboard ? 1 : 0;
  // Keys reach Allegro through the window only: once the display is open.
  const bool window = pcmodel::window_is_open() || pcmodel::presenter_sink() == pcmodel::Sink::window;
  return keyboard_installed && window ? 1 : 0;
}

// Reads and clears the flag in one step: each request is reported once, and one arriving in
// between is not lost.
int osd_window_close_requested() { return close_requested.exchange(false) ? 1 : 0; }

// ---------------------------------------------------------------------------
// States.

int osd_key_pressed(int keycode) {
  if (keycode < 0 || keycode >= KEY_MAX) return 0;
  const volatile char* k = key_state();
  // Until there is a screen bitmap, steady is copied from the raw state on each call, so prompts
  // need no input_frame_poll.
  if (!Machine || !Machine->screen_bitmap)
    for (int i = 0; i < KEY_MAX; i++) steady[i] = k[i];
  if (keycode == KEY_PAUSE) {
    // The key only ever reports a change; each reads as pressed for 11 calls.
    const int now = steady[KEY_PAUSE] ? 1 : 0;
    if (now == pause_memory) return 0;
    // The eleventh call records the new state but still returns 1; the twelfth finds now equal to
    // pause_memory and returns 0.
    if (++pause_count >= 11) {
      pause_memory = now;
      pause_count = 0;
    }
    return 1;
  }
  return dos_settings.steadykey ? steady[keycode] != 0 : k[keycode] != 0;
}

// Debounces the keyboard: steady takes over the raw states only at a poll where no key has changed
// since the previous one. Keys pressed a poll apart therefore show up together, and a change of
// one key holds back the update of all.
void input_frame_poll() {
  const volatile char* k = key_state();
  bool changed = false;
  for (int i = 0; i < KEY_MAX; i++) {
    if (k[i] == previous[i]) continue;
    changed = true;
    // A key down at poll 1 and up at poll 2 never reached steady, so poll 2 sets -1. It reads as
    // pressed until a poll without changes, at the earliest poll 3, puts it back to 0.
    if (!k[i] && steady[i] == 0) steady[i] = -1;  // a press within the frame is not lost
  }
  if (!changed)
    for (int i = 0; i < KEY_MAX; i++) steady[i] = k[i];
  for (int i = 0; i < KEY_MAX; i++) previous[i] = k[i];
  // Allegro refreshes its joystick state only when polled.
  if (joystick_installed && !scripted) poll_joystick();
  // The hook runs last, so keys it sets enter the debouncing at the next poll. The first call
  // passes 1.
  if (scripted && poll_hook) poll_hook(++hook_polls);
}

int osd_joy_code_pressed(int joycode) {
  const uint32_t code = uint32_t(joycode);
  int mouse, button;
  // Mouse buttons are matched as whole codes before the value is split into joystick fields.
  if (is_mouse_code(code, &mouse, &button)) {
    int bits = 0;
    if (mouse == 1) {
      bits = mouse1_buttons();
    } else if (mouse2) {
      int ax, cx, dx;
      int33(0x67, &ax, &bits, &cx, &dx);
    }
    // Button 1 is bit 0, so bits = 4 means that only button 3 is down.
    return (bits >> (button - 1)) & 1;
  }
  // The code packs the joystick in bits 0-2, the stick in 3-7, the axis or button in 8-13 and the
  // direction in 14-15, all but the direction counted from 1. 16906 is 16384 + 512 + 8 + 2:
  // joystick 2, stick 1, axis 2, direction 1 (minus).
  const int j = int(code & 7), stick = int((code >> 3) & 0x1f), n = int((code >> 8) & 0x3f),
            dir = int((code >> 14) & 3);
  if (j == 0 || j > joystick_count() || n == 0) return 0;
  const JOYSTICK_INFO* info = joystick(j - 1);
  // Stick 0 stands for the buttons, with n as the button number.
  if (stick == 0) return n <= info->num_buttons && n <= MAX_JOYSTICK_BUTTONS ? info->button[n - 1].b != 0 : 0;
  if (stick > info->num_sticks || stick > MAX_JOYSTICK_STICKS) return 0;
  const JOYSTICK_STICK_INFO& s = info->stick[stick - 1];
  if (n > s.num_axis || n > MAX_JOYSTICK_AXIS) return 0;
  if (dir == 1) return s.axis[n - 1].d1 != 0;
  if (dir == 2) return s.axis[n - 1].d2 != 0;
  return 0;
}

// Players 0 and 1 read the first and second mouse; anyone else gets zero. The motion is fetched on
// every other call and spread over two, so the calls for a player must come in pairs to stay in
// step.
void osd_trackball_read(int player, int* delta_x, int* delta_y) {
  *delta_x = *delta_y = 0;
  // Scripted values come before the settings check, so they work with the mouse turned off.
  if (scripted && player >= 0 && player < 4 && script.trackball_set[player]) {
    *delta_x = script.trackball[player][0];
    *delta_y = script.trackball[player][1];
    return;
  }
  if (!dos_settings.mouse) return;
  if (player == 0 && mouse1) {
    if ((mouse1_calls++ & 1) == 0) {
      int mx, my;
      mouse_mickeys(&mx, &my);
      *delta_x = mx / 2;
      *delta_y = my / 2;
      // The remainder, not a second half, is kept, so odd counts lose nothing: 5 gives 2 now and 3
      // on the next call, -5 gives -2 and then -3.
      mouse1_rest_x = mx - mx / 2;
      mouse1_rest_y = my - my / 2;
    } else {
      *delta_x = mouse1_rest_x;
      *delta_y = mouse1_rest_y;
      mouse1_rest_x = mouse1_rest_y = 0;
    }
  } else if (player == 1 && mouse2) {
    int ax, bx, cx, dx;
    int33(0x67, &ax, &bx, &cx, &dx);
    mouse2_buttons = bx;
    if ((mouse2_calls++ & 1) == 0) {
      int33(0x6F, &ax, &bx, &cx, &dx);
      // The driver's counts are signed 16-bit values, so they are narrowed before halving. Both
      // calls of a pair return this same half: a motion of 6 gives 3 and 3.
      mouse2_x = int16_t(cx) >> 1;
      mouse2_y = int16_t(dx) >> 1;
    }
    *delta_x = mouse2_x;
    *delta_y = mouse2_y;
  }
}

// Reports the first two axes of the player's first stick; a missing joystick, stick or axis reads
// as the centre, 0.
void osd_analog_joy_read(int player, int* analog_x, int* analog_y) {
  *analog_x = *analog_y = 0;
  if (player < 0 || player >= joystick_count() || (!scripted && !dos_settings.joystick)) return;
  const JOYSTICK_INFO* info = joystick(player);
  if (info->num_sticks < 1) return;
  if (info->stick[0].num_axis > 0) *analog_x = info->stick[0].axis[0].pos;
  if (info->stick[0].num_axis > 1) *analog_y = info->stick[0].axis[1].pos;
}

// Returns the next typed character or 0, without waiting. A flush empties the queue first, so with
// a script it always gives 0.
int osd_read_key_char(int flush) {
  if (scripted) {
    if (flush) script.typed.clear();
    if (script.typed.empty()) return 0;
    const int c = static_cast<unsigned char>(script.typed[0]);
    script.typed.erase(0, 1);
    return c;
  }
  if (!keyboard_installed) return 0;
  if (flush) clear_keybuf();
  // ureadkey would wait for a key, so keypressed is asked first.
  return keypressed() ? ureadkey(nullptr) : 0;
}

// ---------------------------------------------------------------------------
// Calibration.

int osd_joy_calibration_needed() { return dos_settings.joystick != 0 ? 1 : 0; }

// Starts calibration over: the driver is removed and detected again, without loading the saved
// data. The caller then alternates next_text and step until next_text returns null, and calls end
// to save.
void osd_joy_calibration_begin() {
  calibration_cursor = 0;
  if (scripted || !platform_allegro_running()) return;
  remove_joystick();
  joystick_installed = install_joystick(JOY_TYPE_AUTODETECT) == 0;
}

const char* osd_joy_calibration_next_text() {
  if (scripted) return nullptr;
  // The cursor stays on a joystick for as long as Allegro flags it for calibration, so one with
  // several steps is returned several times.
  for (; calibration_cursor < joystick_count(); calibration_cursor++)
    if (joy[calibration_cursor].flags & JOYFLAG_CALIBRATE) return calibrate_joystick_name(calibration_cursor);
  return nullptr;
}

void osd_joy_calibration_step() {
  // Acts on the joystick that osd_joy_calibration_next_text stopped at, so that call has to come
  // first.
  if (!scripted && calibration_cursor < joystick_count()) calibrate_joystick(calibration_cursor);
}

void osd_joy_calibration_end() {
  if (!scripted && joystick_installed) save_joystick_data(nullptr);
}

// ---------------------------------------------------------------------------
// Hotrod layouts.

namespace {

// The type includes the player bits, so the same button for players 1 and 2 takes separate rows.
struct Remap {
  uint32_t type;
  InputCode code;
};

constexpr Remap hotrod_remap[] = {
    {IPT_UI_SELECT, KEYCODE_LCONTROL}, {IPT_START1, KEYCODE_1}, {IPT_START2, KEYCODE_2},
    {IPT_COIN1, KEYCODE_3}, {IPT_COIN2, KEYCODE_4},
    {IPT_JOYSTICKRIGHT_UP, KEYCODE_R}, {IPT_JOYSTICKRIGHT_DOWN, KEYCODE_F},
    {IPT_JOYSTICKRIGHT_LEFT, KEYCODE_D}, {IPT_JOYSTICKRIGHT_RIGHT, KEYCODE_G},
    {IPT_JOYSTICKLEFT_UP, KEYCODE_8_PAD}, {IPT_JOYSTICKLEFT_DOWN, KEYCODE_2_PAD},
    {IPT_JOYSTICKLEFT_LEFT, KEYCODE_4_PAD}, {IPT_JOYSTICKLEFT_RIGHT, KEYCODE_6_PAD},
    {IPT_BUTTON1, KEYCODE_LCONTROL}, {IPT_BUTTON2, KEYCODE_LALT}, {IPT_BUTTON3, KEYCODE_SPACE},
    {IPT_BUTTON4, KEYCODE_LSHIFT}, {IPT_BUTTON5, KEYCODE_Z}, {IPT_BUTTON6, KEYCODE_X},
    {IPT_BUTTON1 | IPF_PLAYER2, KEYCODE_A}, {IPT_BUTTON2 | IPF_PLAYER2, KEYCODE_S},
    {IPT_BUTTON3 | IPF_PLAYER2, KEYCODE_Q}, {IPT_BUTTON4 | IPF_PLAYER2, KEYCODE_W},
    {IPT_BUTTON5 | IPF_PLAYER2, KEYCODE_E}, {IPT_BUTTON6 | IPF_PLAYER2, KEYCODE_OPENBRACE},
};

// The Neo-Geo's four buttons in the hotrod's two rows.
constexpr Remap hotrod_neogeo_remap[] = {
    {IPT_BUTTON1, KEYCODE_C}, {IPT_BUTTON2, KEYCODE_LSHIFT}, {IPT_BUTTON3, KEYCODE_Z}, {IPT_BUTTON4, KEYCODE_X},
    {IPT_BUTTON5, CODE_NONE}, {IPT_BUTTON6, CODE_NONE}, {IPT_BUTTON7, CODE_NONE}, {IPT_BUTTON8, CODE_NONE},
    {IPT_BUTTON1 | IPF_PLAYER2, KEYCODE_CLOSEBRACE}, {IPT_BUTTON2 | IPF_PLAYER2, KEYCODE_W},
    {IPT_BUTTON3 | IPF_PLAYER2, KEYCODE_E}, {IPT_BUTTON4 | IPF_PLAYER2, KEYCODE_OPENBRACE},
    {IPT_BUTTON5 | IPF_PLAYER2, CODE_NONE}, {IPT_BUTTON6 | IPF_PLAYER2, CODE_NONE},
    {IPT_BUTTON7 | IPF_PLAYER2, CODE_NONE}, {IPT_BUTTON8 | IPF_PLAYER2, CODE_NONE},
};

// Looks at the parent and the grandparent, so a clone of a Neo-Geo game is found as well as the
// game itself.
bool is_neogeo_child(const GameDefinition* game) {
  if (!game) return false;
  const GameDefinition* parent = game->parent;
  if (parent && parent->name && strcmp(parent->name, "neogeo") == 0) return true;
  const GameDefinition* grand = parent ? parent->parent : nullptr;
  return grand && grand->name && strcmp(grand->name, "neogeo") == 0;
}

}  // namespace

// Edits the default key list in place, up to its IPT_END entry. Mode 0 leaves it alone, any other
// mode applies the general layout, and mode 2 adds the Neo-Geo table for games of that system.
void osd_apply_hotrod_remap(void* default_keys) {
  const int mode = dos_settings.hotrod_remap;
  if (mode == 0 || !default_keys) return;
  auto* list = static_cast<InputPortDefault*>(default_keys);
  const bool neogeo = mode == 2 && Machine && is_neogeo_child(Machine->game);
  for (InputPortDefault* e = list; e->type != IPT_END; e++) {
    // Replaces the cursor keys inside every sequence, including entries that neither table names.
    for (InputCode& c : e->seq.code) {
      if (c == KEYCODE_UP) {
        c = KEYCODE_8_PAD;
      } else if (c == KEYCODE_DOWN) {
        c = KEYCODE_2_PAD;
      } else if (c == KEYCODE_LEFT) {
        c = KEYCODE_4_PAD;
      } else if (c == KEYCODE_RIGHT) {
        c = KEYCODE_6_PAD;
      }
    }
    for (const Remap& r : hotrod_remap)
      if (e->type == r.type) seq_set_one(&e->seq, r.code);
    // Applied after the general table so that its rows win: player 1's button 1 first becomes left
    // Control and then C.
    if (neogeo)
      for (const Remap& r : hotrod_neogeo_remap)
        if (e->type == r.type) seq_set_one(&e->seq, r.code);
  }
}

// ---------------------------------------------------------------------------
// The script.

void input_script_enable() { ensure_scripted(); }

// A code outside the key array is ignored, including the -1 that input_script_oscode returns for
// an unlisted control.
void input_script_set_key(int oscode, bool down) {
  ensure_scripted();
  if (oscode >= 0 && oscode < KEY_MAX) script.key[oscode] = down ? 1 : 0;
}

void input_script_set_joy(int oscode, bool down) {
  ensure_scripted();
  const uint32_t code = uint32_t(oscode);
  int mouse, button;
  if (is_mouse_code(code, &mouse, &button)) {
    int& bits = mouse == 1 ? script.mouse_b : script.second_b;
    // Changes one button's bit and leaves the others as they were.
    bits = down ? bits | 1 << (button - 1) : bits & ~(1 << (button - 1));
    return;
  }
  const int j = int(code & 7), stick = int((code >> 3) & 0x1f), n = int((code >> 8) & 0x3f),
            dir = int((code >> 14) & 3);
  if (j == 0 || j > script.num_joysticks || n == 0) return;
  JOYSTICK_INFO& info = script.joy[j - 1];
  if (stick == 0) {
    if (n <= info.num_buttons) info.button[n - 1].b = down;
    return;
  }
  if (stick > info.num_sticks || n > info.stick[stick - 1].num_axis) return;
  JOYSTICK_AXIS_INFO& axis = info.stick[stick - 1].axis[n - 1];
  if (dir == 1) axis.d1 = down;
  if (dir == 2) axis.d2 = down;
  // Keeps the analog position in line with the direction flags. Minus wins if both are down, and
  // releasing both centres the axis.
  axis.pos = axis.d1 ? -128 : axis.d2 ? 127 : 0;
}

// Returns the first row with that standard code. Any kind other than 2 searches the keys.
int input_script_oscode(int standard_code, int kind) {
  for (const OsdCodeEntry* e = kind == 2 ? osd_joy_list() : key_list; e->name; e++)
    if (e->standardcode == standard_code) return e->code;
  return -1;
}

void input_script_set_code(int standard_code, bool down) {
  ensure_scripted();
  // Relies on the keyboard's standard codes all lying below JOYCODE_1_LEFT.
  if (standard_code >= int(JOYCODE_1_LEFT)) {
    input_script_set_joy(input_script_oscode(standard_code, 2), down);
  } else {
    input_script_set_key(input_script_oscode(standard_code, 1), down);
  }
}

// Clears what is pressed, moved or typed, but keeps the set-up: the joystick shapes, the second
// mouse, the keyboard flag and the poll hook stay.
void input_script_release_all() {
  ensure_scripted();
  memset(script.key, 0, sizeof script.key);
  for (JOYSTICK_INFO& j : script.joy) {
    for (JOYSTICK_BUTTON_INFO& b : j.button) b.b = 0;
    for (JOYSTICK_STICK_INFO& s : j.stick)
      for (JOYSTICK_AXIS_INFO& a : s.axis) a.pos = a.d1 = a.d2 = 0;
  }
  script.mouse_b = script.mickey_x = script.mickey_y = 0;
  script.second_b = script.second_x = script.second_y = 0;
  script.typed.clear();
  memset(script.trackball_set, 0, sizeof script.trackball_set);
  memset(script.trackball, 0, sizeof script.trackball);
}

// Gives all joystick slots the same shape, with out-of-range numbers clamped, while num_joysticks
// decides how many are seen. Each slot is reset, so controls held down are released.
void input_script_set_joysticks(int count, int sticks, int axes, int buttons) {
  // Does not go through ensure_scripted, which would first build the default joysticks by calling
  // this function.
  if (!scripted) {
    scripted = true;
    default_script_joysticks();
  }
  script.num_joysticks = std::clamp(count, 0, MAX_JOYSTICKS);
  for (JOYSTICK_INFO& j : script.joy) {
    j = JOYSTICK_INFO{};
    j.num_sticks = std::clamp(sticks, 0, MAX_JOYSTICK_STICKS);
    j.num_buttons = std::clamp(buttons, 0, MAX_JOYSTICK_BUTTONS);
    for (int s = 0; s < j.num_sticks; s++) {
      j.stick[s].num_axis = std::clamp(axes, 0, MAX_JOYSTICK_AXIS);
      j.stick[s].name = stick_names[s];
      for (int a = 0; a < j.stick[s].num_axis; a++) j.stick[s].axis[a].name = axis_names[a];
    }
    for (int b = 0; b < j.num_buttons; b++) j.button[b].name = button_names[b];
  }
  // The list still describes the old controls until it is rebuilt.
  joy_build_code_list();
}

// Sets only the position of the first stick, not its direction flags, so osd_joy_code_pressed does
// not see it. A later input_script_set_joy on the same axis overwrites the position.
void input_script_set_analog(int joystick_index, int x, int y) {
  ensure_scripted();
  if (joystick_index < 0 || joystick_index >= MAX_JOYSTICKS) return;
  JOYSTICK_STICK_INFO& s = script.joy[joystick_index].stick[0];
  s.axis[0].pos = x;
  s.axis[1].pos = y;
}

// Adds to motion that has not been read yet; mouse numbers other than 1 and 2 are ignored.
void input_script_move_mouse(int mouse, int dx, int dy) {
  ensure_scripted();
  if (mouse == 1) {
    script.mickey_x += dx;
    script.mickey_y += dy;
  } else if (mouse == 2) {
    script.second_x += dx;
    script.second_y += dy;
  }
}

void input_script_set_trackball(int player, int dx, int dy) {
  ensure_scripted();
  if (player < 0 || player >= 4) return;
  // Set even for a motion of 0, 0, which then hides the mouse for this player until
  // input_script_release_all.
  script.trackball_set[player] = true;
  script.trackball[player][0] = dx;
  script.trackball[player][1] = dy;
}

// osd_input_open looks for the second mouse only once, so this must be called before it for player
// 1 to get that mouse.
void input_script_set_second_mouse(bool present) {
  ensure_scripted();
  script.second_present = present;
}

void input_script_type(const char* text) {
  ensure_scripted();
  // Appended to what is still unread, so several calls queue up in order.
  script.typed += text;
}

// Restarts the poll count, so the new hook gets 1 first; a null hook turns the calls off.
void input_script_set_poll_hook(void (*hook)(int poll)) {
  ensure_scripted();
  poll_hook = hook;
  hook_polls = 0;
}

void input_script_set_keyboard(bool present) {
  ensure_scripted();
  script.keyboard = present;
}
