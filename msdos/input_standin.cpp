// Keyboard and joystick lists and states of the platform, as a scripted
// stand-in: nothing is read from real hardware.
#include "msdos/input_standin.h"

#include <cstring>

#include "osdepend.h"

namespace {

// MAX_OSJOY leaves room for groups 1 to 5 of 256 codes; the mouse buttons, in the fifth, start at
// 1280. A key added with an OS code of 128 or more would need a larger MAX_OSKEY.
enum : int { CODE_OTHER_MARK = 0x8001, MAX_OSKEY = 128, MAX_OSJOY = 6 * 256, MAX_PLAYERS = 4 };

// Each row is name, OS code and standard code. Rows marked CODE_OTHER_MARK share that value, so a
// look-up by standard code cannot tell them apart and they are set by OS code. The null name ends
// the list for every walk over it.
const KeyboardInfo key_list[] = {
    {"A", 1, 0},        {"B", 2, 1},         {"C", 3, 2},          {"D", 4, 3},        {"E", 5, 4},
    {"F", 6, 5},        {"G", 7, 6},         {"H", 8, 7},          {"I", 9, 8},        {"J", 10, 9},
    {"K", 11, 10},      {"L", 12, 11},       {"M", 13, 12},        {"N", 14, 13},      {"O", 15, 14},
    {"P", 16, 15},      {"Q", 17, 16},       {"R", 18, 17},        {"S", 19, 18},      {"T", 20, 19},
    {"U", 21, 20},      {"V", 22, 21},       {"W", 23, 22},        {"X", 24, 23},      {"Y", 25, 24},
    {"Z", 26, 25},      {"0", 27, 26},       {"1", 28, 27},        {"2", 29, 28},      {"3", 30, 29},
    {"4", 31, 30},      {"5", 32, 31},       {"6", 33, 32},        {"7", 34, 33},      {"8", 35, 34},
    {"9", 36, 35},      {"0 PAD", 37, 36},   {"1 PAD", 38, 37},    {"2 PAD", 39, 38},  {"3 PAD", 40, 39},
    {"4 PAD", 41, 40},  {"5 PAD", 42, 41},   {"6 PAD", 43, 42},    {"7 PAD", 44, 43},  {"8 PAD", 45, 44},
    {"9 PAD", 46, 45},  {"F1", 47, 46},      {"F2", 48, 47},       {"F3", 49, 48},     {"F4", 50, 49},
    {"F5", 51, 50},     {"F6", 52, 51},      {"F7", 53, 52},       {"F8", 54, 53},     {"F9", 55, 54},
    {"F10", 56, 55},    {"F11", 57, 56},     {"F12", 58, 57},      {"ESC", 59, 58},    {"~", 60, 59},
    {"-", 61, 60},      {"=", 62, 61},       {"BKSPACE", 63, 62},  {"TAB", 64, 63},    {"[", 65, 64},
    {"]", 66, 65},      {"ENTER", 67, 66},   {";", 68, 67},        {":", 69, 68},      {"\\", 70, 69},
    {"<", 71, 70},      {",", 72, 71},       {".", 73, 72},        {"/", 74, 73},      {"SPACE", 75, 74},
    {"INS", 76, 75},    {"DEL", 77, 76},     {"HOME", 78, 77},     {"END", 79, 78},    {"PGUP", 80, 79},
    {"PGDN", 81, 80},   {"LEFT", 82, 81},    {"RIGHT", 83, 82},    {"UP", 84, 83},     {"DOWN", 85, 84},
    {"/ PAD", 86, 85},  {"* PAD", 87, 86},   {"- PAD", 88, 87},    {"+ PAD", 89, 88},  {". PAD", 90, 89},
    {"ENTER PAD", 91, 90}, {"PRTSCR", 92, 91}, {"PAUSE", 93, 92},  {"LSHIFT", 115, 93}, {"RSHIFT", 116, 94},
    {"LCTRL", 117, 95}, {"RCTRL", 118, 96},  {"ALT", 119, 97},     {"ALTGR", 120, 98}, {"SCRLOCK", 124, 99},
    {"NUMLOCK", 125, 100}, {"CAPSLOCK", 126, 101},
    {"LWIN", STANDIN_KEY_LWIN, CODE_OTHER_MARK}, {"RWIN", STANDIN_KEY_RWIN, CODE_OTHER_MARK},
    {"MENU", STANDIN_KEY_MENU, CODE_OTHER_MARK},
    {nullptr, 0, 0},
};

// The added 1 starts joystick codes at 256, above all key codes: joy(0, 4) is 260 and joy(4, 5) is
// 1285. item must stay below 256, or it would run into the next group.
constexpr int joy(int stick, int item) { return (stick + 1) * 256 + item; }

// Items 0 to 3 are the directions, the buttons follow. Standard codes run ten to a joystick from
// 105, so the third one's first button is 105 + 20 + 4 = 129. Group 4, behind the four joysticks,
// holds the mouse buttons.
const JoystickInfo joy_list[] = {
    {"J1 Left", joy(0, 0), 105},  {"J1 Right", joy(0, 1), 106}, {"J1 Up", joy(0, 2), 107},
    {"J1 Down", joy(0, 3), 108},  {"J1 B1", joy(0, 4), 109},    {"J1 B2", joy(0, 5), 110},
    {"J1 B3", joy(0, 6), 111},    {"J1 B4", joy(0, 7), 112},    {"J1 B5", joy(0, 8), 113},
    {"J1 B6", joy(0, 9), 114},    {"J2 Left", joy(1, 0), 115},  {"J2 Right", joy(1, 1), 116},
    {"J2 Up", joy(1, 2), 117},    {"J2 Down", joy(1, 3), 118},  {"J2 B1", joy(1, 4), 119},
    {"J2 B2", joy(1, 5), 120},    {"J2 B3", joy(1, 6), 121},    {"J2 B4", joy(1, 7), 122},
    {"J2 B5", joy(1, 8), 123},    {"J2 B6", joy(1, 9), 124},    {"J3 Left", joy(2, 0), 125},
    {"J3 Right", joy(2, 1), 126}, {"J3 Up", joy(2, 2), 127},    {"J3 Down", joy(2, 3), 128},
    {"J3 B1", joy(2, 4), 129},    {"J3 B2", joy(2, 5), 130},    {"J3 B3", joy(2, 6), 131},
    {"J3 B4", joy(2, 7), 132},    {"J3 B5", joy(2, 8), 133},    {"J3 B6", joy(2, 9), 134},
    {"J4 Left", joy(3, 0), 135},  {"J4 Right", joy(3, 1), 136}, {"J4 Up", joy(3, 2), 137},
    {"J4 Down", joy(3, 3), 138},  {"J4 B1", joy(3, 4), 139},    {"J4 B2", joy(3, 5), 140},
    {"J4 B3", joy(3, 6), 141},    {"J4 B4", joy(3, 7), 142},    {"J4 B5", joy(3, 8), 143},
    {"J4 B6", joy(3, 9), 144},    {"J1 B7", STANDIN_JOY1_BUTTON7, CODE_OTHER_MARK},
    {"J1 B8", joy(0, 11), CODE_OTHER_MARK},
    {"Mouse B1", STANDIN_MOUSE_BUTTON1, CODE_OTHER_MARK}, {"Mouse B2", joy(4, 5), CODE_OTHER_MARK},
    {nullptr, 0, 0},
};

// The setters below write these states and the osd_ calls read them; a value holds until it is set
// again or osd_standin_release_all clears it.
bool key_down[MAX_OSKEY];
bool joy_down[MAX_OSJOY];
int analog[MAX_PLAYERS][2];
int mouse[MAX_PLAYERS][2];

bool keyboard_present = false;

}  // namespace

const KeyboardInfo* osd_key_list() { return key_list; }
int osd_keyboard_present() { return keyboard_present ? 1 : 0; }
void osd_standin_set_keyboard(bool present) { keyboard_present = present; }
const JoystickInfo* osd_joy_list() { return joy_list; }

// A code outside the table reads as not pressed.
int osd_key_pressed(int keycode) { return keycode >= 0 && keycode < MAX_OSKEY && key_down[keycode]; }
int osd_joy_code_pressed(int joycode) { return joycode >= 0 && joycode < MAX_OSJOY && joy_down[joycode]; }

// A player outside 0 to 3 reads as a centred stick; both outputs are written in every case.
void osd_analog_joy_read(int player, int* analog_x, int* analog_y) {
  bool ok = player >= 0 && player < MAX_PLAYERS;
  *analog_x = ok ? analog[player][0] : 0;
  *analog_y = ok ? analog[player][1] : 0;
}

// Reading does not use the motion up: the same deltas are reported on each call until
// osd_standin_set_mouse changes them.
void osd_trackball_read(int player, int* delta_x, int* delta_y) {
  bool ok = player >= 0 && player < MAX_PLAYERS;
  *delta_x = ok ? mouse[player][0] : 0;
  *delta_y = ok ? mouse[player][1] : 0;
}

void osd_standin_set_analog(int player, int x, int y) {
  if (player >= 0 && player < MAX_PLAYERS) {
    analog[player][0] = x;
    analog[player][1] = y;
  }
}

void osd_standin_set_mouse(int player, int dx, int dy) {
  if (player >= 0 && player < MAX_PLAYERS) {
    mouse[player][0] = dx;
    mouse[player][1] = dy;
  }
}

// The scripted platform has no alternative key layouts: the default key
// table stays as it is.
void osd_apply_hotrod_remap(void*) {}

// Codes out of range are ignored, among them the -1 that osd_standin_oscode gives for an unlisted
// control.
void osd_standin_set_key(int oscode, bool down) {
  if (oscode >= 0 && oscode < MAX_OSKEY) key_down[oscode] = down;
}

void osd_standin_set_joy(int oscode, bool down) {
  if (oscode >= 0 && oscode < MAX_OSJOY) joy_down[oscode] = down;
}

// Leaves keyboard_present as it was, so a test that changed it has to set it back itself.
void osd_standin_release_all() {
  memset(key_down, 0, sizeof key_down);
  memset(joy_down, 0, sizeof joy_down);
  memset(analog, 0, sizeof analog);
  memset(mouse, 0, sizeof mouse);
}

// Kind 2 searches the joystick list, any other value the keys. The first matching row wins, and -1
// means that none is listed.
int osd_standin_oscode(int standard_code, int kind) {
  for (const KeyboardInfo* k = kind == 2 ? joy_list : key_list; k->name; k++)
    if (k->standardcode == standard_code) return k->code;
  return -1;
}

void osd_standin_set_code(int standard_code, bool down) {
  // 105 is the first joystick code, and the last key code listed is 101. So 109 becomes joy(0, 4)
  // = 260 and is set as a joystick control, while 102 to 104 match no key and change nothing.
  if (standard_code >= 105) {
    osd_standin_set_joy(osd_standin_oscode(standard_code, 2), down);
  } else {
    osd_standin_set_key(osd_standin_oscode(standard_code, 1), down);
  }
}
