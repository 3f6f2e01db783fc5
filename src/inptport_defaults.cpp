// The default key table: the controls that every port type stands for
// until the user assigns others.
#include <cstring>
#include <initializer_list>

#include "inptport.h"

namespace {

// Builds a full-width sequence at compile time from just the codes a row names. S({KEYCODE_UP, OR,
// JOYCODE_1_UP}) fills slots 0 to 2 with those codes and slots 3 to SEQ_MAX - 1 with CODE_NONE.
// S({}) gives CODE_NONE in every slot, and seq_is_active answers 0 for it because it finds no code
// to count.
constexpr InputSeq S(std::initializer_list<InputCode> codes) {
  // Before C++20 a constexpr function may not declare an uninitialised variable, hence the braces.
  // The zeros do not last: the two loops below write every slot.
  InputSeq s{};
  int i = 0;
  // In the constexpr table a row with more than SEQ_MAX codes would write past the array and so
  // fail to compile. OR and NOT take a slot each: the Show FPS row uses five.
  for (InputCode c : codes) s.code[i++] = c;
  // Carries on from the i left by the first loop. seq_length and seq_is_active stop at the first
  // CODE_NONE, and seq_compare looks at all slots, so other values in the tail would make equal
  // sequences differ.
  for (; i < SEQ_MAX; i++) s.code[i] = CODE_NONE;
  return s;
}
// seq_is_active reads a sequence as groups split by OR: all conditions within a group have to
// hold, and one group that holds is enough. {KEYCODE_LEFT, OR, JOYCODE_1_LEFT} answers to either
// input, while {KEYCODE_F7, KEYCODE_LSHIFT} needs both held at once.
constexpr InputCode OR = CODE_OR;
// Inverts just the code that follows it. This keeps the two F11 rows apart: F11 alone meets Show
// FPS, F11 with left shift meets Show Profiler but fails the second NOT of Show FPS, and F11 with
// left control alone meets neither.
constexpr InputCode NOT = CODE_NOT;

// Player flags are or-ed onto a type; a joystick, button or analog row without one is player 1's.
// Lookup compares the whole value, so IPT_BUTTON1 and IPT_BUTTON1 | P2 are separate rows with
// their own sequences.
constexpr uint32_t P2 = IPF_PLAYER2, P3 = IPF_PLAYER3, P4 = IPF_PLAYER4;

// Both rows of an analog control: its own type (decrement controls), then
// type + IPT_EXTENSION (increment controls).
#define ANALOG_ROWS(type, name, dec1, inc1, dec2, inc2, dec3, inc3, dec4, inc4)                  \
  {(type), name, dec1}, {(type) + IPT_EXTENSION, name, inc1},                                    \
  {(type) | P2, name " 2", dec2}, {((type) + IPT_EXTENSION) | P2, name " 2", inc2},              \
  {(type) | P3, name " 3", dec3}, {((type) + IPT_EXTENSION) | P3, name " 3", inc3},              \
  {(type) | P4, name " 4", dec4}, {((type) + IPT_EXTENSION) | P4, name " 4", inc4}
// Eight rows for a left/right control, two for each of four players, where left decrements and
// right increments. The name has to be a string literal, because ANALOG_ROWS joins it to the
// player number by literal concatenation: "Paddle" becomes "Paddle 2" for player 2. The
// parentheses of S(...) keep the commas of a sequence within one macro argument; bare braces would
// split it.
#define HORIZONTAL(type, name)                                                                   \
  ANALOG_ROWS(type, name, S({KEYCODE_LEFT, OR, JOYCODE_1_LEFT}), S({KEYCODE_RIGHT, OR, JOYCODE_1_RIGHT}), \
              S({KEYCODE_D, OR, JOYCODE_2_LEFT}), S({KEYCODE_G, OR, JOYCODE_2_RIGHT}),             \
              S({KEYCODE_J, OR, JOYCODE_3_LEFT}), S({KEYCODE_L, OR, JOYCODE_3_RIGHT}),             \
              S({JOYCODE_4_LEFT}), S({JOYCODE_4_RIGHT}))
// The up/down counterpart: up decrements and down increments. The keys repeat those of the same
// player's joystick rows, so for IPT_DIAL_V player 2 has R and F, as in P2 Up and P2 Down. A
// change to one set does not carry over to the other.
#define VERTICAL(type, name)                                                                     \
  ANALOG_ROWS(type, name, S({KEYCODE_UP, OR, JOYCODE_1_UP}), S({KEYCODE_DOWN, OR, JOYCODE_1_DOWN}),   \
              S({KEYCODE_R, OR, JOYCODE_2_UP}), S({KEYCODE_F, OR, JOYCODE_2_DOWN}),                \
              S({KEYCODE_I, OR, JOYCODE_3_UP}), S({KEYCODE_K, OR, JOYCODE_3_DOWN}),                \
              S({JOYCODE_4_UP}), S({JOYCODE_4_DOWN}))

// One list expanded into two arrays, so the constant table and the editable one start out
// identical. Lookup takes the first row whose type matches, which hides a second row of the same
// type. IPT_END has to stay last, since it stops that walk. Keys need not be unique: KEYCODE_D
// serves Delete Cheat, P1 Left/Down and P2 Left, among others, and nothing here ranks them. Rows
// with S({}) have a name but no control until one is assigned. A new row also means raising
// INPUTPORT_DEFAULT_ROWS to match.
#define DEFAULT_ROWS                                                                             \
  {IPT_UI_CONFIGURE, "Config Menu", S({KEYCODE_TAB})},                                           \
  {IPT_UI_ON_SCREEN_DISPLAY, "On Screen Display", S({KEYCODE_TILDE})},                           \
  {IPT_UI_PAUSE, "Pause", S({KEYCODE_P})},                                                       \
  {IPT_UI_RESET_MACHINE, "Reset Game", S({KEYCODE_F3})},                                         \
  {IPT_UI_SHOW_GFX, "Show Gfx", S({KEYCODE_F4})},                                                \
  {IPT_UI_FRAMESKIP_DEC, "Frameskip Dec", S({KEYCODE_F8})},                                      \
  {IPT_UI_FRAMESKIP_INC, "Frameskip Inc", S({KEYCODE_F9})},                                      \
  {IPT_UI_THROTTLE, "Throttle", S({KEYCODE_F10})},                                               \
  {IPT_UI_SHOW_FPS, "Show FPS", S({KEYCODE_F11, NOT, KEYCODE_LCONTROL, NOT, KEYCODE_LSHIFT})},   \
  {IPT_UI_SHOW_PROFILER, "Show Profiler", S({KEYCODE_F11, KEYCODE_LSHIFT})},                     \
  {IPT_UI_SNAPSHOT, "Save Snapshot", S({KEYCODE_F12})},                                          \
  {IPT_UI_TOGGLE_CHEAT, "Toggle Cheat", S({KEYCODE_F6})},                                        \
  {IPT_UI_UP, "UI Up", S({KEYCODE_UP, OR, JOYCODE_1_UP})},                                       \
  {IPT_UI_DOWN, "UI Down", S({KEYCODE_DOWN, OR, JOYCODE_1_DOWN})},                               \
  {IPT_UI_LEFT, "UI Left", S({KEYCODE_LEFT, OR, JOYCODE_1_LEFT})},                               \
  {IPT_UI_RIGHT, "UI Right", S({KEYCODE_RIGHT, OR, JOYCODE_1_RIGHT})},                           \
  {IPT_UI_SELECT, "UI Select", S({KEYCODE_ENTER, OR, JOYCODE_1_BUTTON1})},                       \
  {IPT_UI_CANCEL, "UI Cancel", S({KEYCODE_ESC})},                                                \
  {IPT_UI_PAN_UP, "Pan Up", S({KEYCODE_PGUP, NOT, KEYCODE_LSHIFT})},                             \
  {IPT_UI_PAN_DOWN, "Pan Down", S({KEYCODE_PGDN, NOT, KEYCODE_LSHIFT})},                         \
  {IPT_UI_PAN_LEFT, "Pan Left", S({KEYCODE_PGUP, KEYCODE_LSHIFT})},                              \
  {IPT_UI_PAN_RIGHT, "Pan Right", S({KEYCODE_PGDN, KEYCODE_LSHIFT})},                            \
  {IPT_UI_TOGGLE_DEBUG, "Toggle Debugger", S({KEYCODE_F5})},                                     \
  {IPT_UI_SAVE_STATE, "Save State", S({KEYCODE_F7, KEYCODE_LSHIFT})},                            \
  {IPT_UI_LOAD_STATE, "Load State", S({KEYCODE_F7, NOT, KEYCODE_LSHIFT})},                       \
  {IPT_UI_ADD_CHEAT, "Add Cheat", S({KEYCODE_A})},                                               \
  {IPT_UI_DELETE_CHEAT, "Delete Cheat", S({KEYCODE_D})},                                         \
  {IPT_UI_SAVE_CHEAT, "Save Cheat", S({KEYCODE_S})},                                             \
  {IPT_UI_WATCH_VALUE, "Watch Value", S({KEYCODE_W})},                                           \
  {IPT_START1, "1 Player Start", S({KEYCODE_1})},                                                \
  {IPT_START2, "2 Players Start", S({KEYCODE_2})},                                               \
  {IPT_START3, "3 Players Start", S({KEYCODE_3})},                                               \
  {IPT_START4, "4 Players Start", S({KEYCODE_4})},                                               \
  {IPT_COIN1, "Coin 1", S({KEYCODE_5})},                                                         \
  {IPT_COIN2, "Coin 2", S({KEYCODE_6})},                                                         \
  {IPT_COIN3, "Coin 3", S({KEYCODE_7})},                                                         \
  {IPT_COIN4, "Coin 4", S({KEYCODE_8})},                                                         \
  {IPT_SERVICE1, "Service 1", S({KEYCODE_9})},                                                   \
  {IPT_SERVICE2, "Service 2", S({KEYCODE_0})},                                                   \
  {IPT_SERVICE3, "Service 3", S({KEYCODE_MINUS})},                                               \
  {IPT_SERVICE4, "Service 4", S({KEYCODE_EQUALS})},                                              \
  {IPT_TILT, "Tilt", S({KEYCODE_T})},                                                            \
  {IPT_JOYSTICK_UP, "P1 Up", S({KEYCODE_UP, OR, JOYCODE_1_UP})},                                 \
  {IPT_JOYSTICK_DOWN, "P1 Down", S({KEYCODE_DOWN, OR, JOYCODE_1_DOWN})},                         \
  {IPT_JOYSTICK_LEFT, "P1 Left", S({KEYCODE_LEFT, OR, JOYCODE_1_LEFT})},                         \
  {IPT_JOYSTICK_RIGHT, "P1 Right", S({KEYCODE_RIGHT, OR, JOYCODE_1_RIGHT})},                     \
  {IPT_BUTTON1, "P1 Button 1", S({KEYCODE_LCONTROL, OR, JOYCODE_1_BUTTON1})},                    \
  {IPT_BUTTON2, "P1 Button 2", S({KEYCODE_LALT, OR, JOYCODE_1_BUTTON2})},                        \
  {IPT_BUTTON3, "P1 Button 3", S({KEYCODE_SPACE, OR, JOYCODE_1_BUTTON3})},                       \
  {IPT_BUTTON4, "P1 Button 4", S({KEYCODE_LSHIFT, OR, JOYCODE_1_BUTTON4})},                      \
  {IPT_BUTTON5, "P1 Button 5", S({KEYCODE_Z, OR, JOYCODE_1_BUTTON5})},                           \
  {IPT_BUTTON6, "P1 Button 6", S({KEYCODE_X, OR, JOYCODE_1_BUTTON6})},                           \
  {IPT_BUTTON7, "P1 Button 7", S({KEYCODE_C})},                                                  \
  {IPT_BUTTON8, "P1 Button 8", S({KEYCODE_V})},                                                  \
  {IPT_BUTTON9, "P1 Button 9", S({KEYCODE_B})},                                                  \
  {IPT_BUTTON10, "P1 Button 10", S({KEYCODE_N})},                                                \
  {IPT_JOYSTICKRIGHT_UP, "P1 Right/Up", S({KEYCODE_I, OR, JOYCODE_1_BUTTON2})},                  \
  {IPT_JOYSTICKRIGHT_DOWN, "P1 Right/Down", S({KEYCODE_K, OR, JOYCODE_1_BUTTON3})},              \
  {IPT_JOYSTICKRIGHT_LEFT, "P1 Right/Left", S({KEYCODE_J, OR, JOYCODE_1_BUTTON1})},              \
  {IPT_JOYSTICKRIGHT_RIGHT, "P1 Right/Right", S({KEYCODE_L, OR, JOYCODE_1_BUTTON4})},            \
  {IPT_JOYSTICKLEFT_UP, "P1 Left/Up", S({KEYCODE_E, OR, JOYCODE_1_UP})},                         \
  {IPT_JOYSTICKLEFT_DOWN, "P1 Left/Down", S({KEYCODE_D, OR, JOYCODE_1_DOWN})},                   \
  {IPT_JOYSTICKLEFT_LEFT, "P1 Left/Left", S({KEYCODE_S, OR, JOYCODE_1_LEFT})},                   \
  {IPT_JOYSTICKLEFT_RIGHT, "P1 Left/Right", S({KEYCODE_F, OR, JOYCODE_1_RIGHT})},                \
  {IPT_JOYSTICK_UP | P2, "P2 Up", S({KEYCODE_R, OR, JOYCODE_2_UP})},                             \
  {IPT_JOYSTICK_DOWN | P2, "P2 Down", S({KEYCODE_F, OR, JOYCODE_2_DOWN})},                       \
  {IPT_JOYSTICK_LEFT | P2, "P2 Left", S({KEYCODE_D, OR, JOYCODE_2_LEFT})},                       \
  {IPT_JOYSTICK_RIGHT | P2, "P2 Right", S({KEYCODE_G, OR, JOYCODE_2_RIGHT})},                    \
  {IPT_BUTTON1 | P2, "P2 Button 1", S({KEYCODE_A, OR, JOYCODE_2_BUTTON1})},                      \
  {IPT_BUTTON2 | P2, "P2 Button 2", S({KEYCODE_S, OR, JOYCODE_2_BUTTON2})},                      \
  {IPT_BUTTON3 | P2, "P2 Button 3", S({KEYCODE_Q, OR, JOYCODE_2_BUTTON3})},                      \
  {IPT_BUTTON4 | P2, "P2 Button 4", S({KEYCODE_W, OR, JOYCODE_2_BUTTON4})},                      \
  {IPT_BUTTON5 | P2, "P2 Button 5", S({JOYCODE_2_BUTTON5})},                                     \
  {IPT_BUTTON6 | P2, "P2 Button 6", S({JOYCODE_2_BUTTON6})},                                     \
  {IPT_BUTTON7 | P2, "P2 Button 7", S({})},                                                      \
  {IPT_BUTTON8 | P2, "P2 Button 8", S({})},                                                      \
  {IPT_BUTTON9 | P2, "P2 Button 9", S({})},                                                      \
  {IPT_BUTTON10 | P2, "P2 Button 10", S({})},                                                    \
  {IPT_JOYSTICKRIGHT_UP | P2, "P2 Right/Up", S({})},                                             \
  {IPT_JOYSTICKRIGHT_DOWN | P2, "P2 Right/Down", S({})},                                         \
  {IPT_JOYSTICKRIGHT_LEFT | P2, "P2 Right/Left", S({})},                                         \
  {IPT_JOYSTICKRIGHT_RIGHT | P2, "P2 Right/Right", S({})},                                       \
  {IPT_JOYSTICKLEFT_UP | P2, "P2 Left/Up", S({})},                                               \
  {IPT_JOYSTICKLEFT_DOWN | P2, "P2 Left/Down", S({})},                                           \
  {IPT_JOYSTICKLEFT_LEFT | P2, "P2 Left/Left", S({})},                                           \
  {IPT_JOYSTICKLEFT_RIGHT | P2, "P2 Left/Right", S({})},                                         \
  {IPT_JOYSTICK_UP | P3, "P3 Up", S({KEYCODE_I, OR, JOYCODE_3_UP})},                             \
  {IPT_JOYSTICK_DOWN | P3, "P3 Down", S({KEYCODE_K, OR, JOYCODE_3_DOWN})},                       \
  {IPT_JOYSTICK_LEFT | P3, "P3 Left", S({KEYCODE_J, OR, JOYCODE_3_LEFT})},                       \
  {IPT_JOYSTICK_RIGHT | P3, "P3 Right", S({KEYCODE_L, OR, JOYCODE_3_RIGHT})},                    \
  {IPT_BUTTON1 | P3, "P3 Button 1", S({KEYCODE_RCONTROL, OR, JOYCODE_3_BUTTON1})},               \
  {IPT_BUTTON2 | P3, "P3 Button 2", S({KEYCODE_RSHIFT, OR, JOYCODE_3_BUTTON2})},                 \
  {IPT_BUTTON3 | P3, "P3 Button 3", S({KEYCODE_ENTER, OR, JOYCODE_3_BUTTON3})},                  \
  {IPT_BUTTON4 | P3, "P3 Button 4", S({JOYCODE_3_BUTTON4})},                                     \
  {IPT_JOYSTICK_UP | P4, "P4 Up", S({JOYCODE_4_UP})},                                            \
  {IPT_JOYSTICK_DOWN | P4, "P4 Down", S({JOYCODE_4_DOWN})},                                      \
  {IPT_JOYSTICK_LEFT | P4, "P4 Left", S({JOYCODE_4_LEFT})},                                      \
  {IPT_JOYSTICK_RIGHT | P4, "P4 Right", S({JOYCODE_4_RIGHT})},                                   \
  {IPT_BUTTON1 | P4, "P4 Button 1", S({JOYCODE_4_BUTTON1})},                                     \
  {IPT_BUTTON2 | P4, "P4 Button 2", S({JOYCODE_4_BUTTON2})},                                     \
  {IPT_BUTTON3 | P4, "P4 Button 3", S({JOYCODE_4_BUTTON3})},                                     \
  {IPT_BUTTON4 | P4, "P4 Button 4", S({JOYCODE_4_BUTTON4})},                                     \
  {IPT_PEDAL, "Pedal 1", S({KEYCODE_LCONTROL, OR, JOYCODE_1_BUTTON1})},                          \
  {IPT_PEDAL_RELEASE, "P1 Auto Release <Y/N>", S({KEYCODE_Y})},                                  \
  {IPT_PEDAL | P2, "Pedal 2", S({KEYCODE_A, OR, JOYCODE_2_BUTTON1})},                            \
  {IPT_PEDAL_RELEASE | P2, "P2 Auto Release <Y/N>", S({KEYCODE_Y})},                             \
  {IPT_PEDAL | P3, "Pedal 3", S({KEYCODE_RCONTROL, OR, JOYCODE_3_BUTTON1})},                     \
  {IPT_PEDAL_RELEASE | P3, "P3 Auto Release <Y/N>", S({KEYCODE_Y})},                             \
  {IPT_PEDAL | P4, "Pedal 4", S({JOYCODE_4_BUTTON1})},                                           \
  {IPT_PEDAL_RELEASE | P4, "P4 Auto Release <Y/N>", S({KEYCODE_Y})},                             \
  HORIZONTAL(IPT_PADDLE, "Paddle"), VERTICAL(IPT_PADDLE_V, "Paddle V"),                          \
  HORIZONTAL(IPT_DIAL, "Dial"), VERTICAL(IPT_DIAL_V, "Dial V"),                                  \
  HORIZONTAL(IPT_TRACKBALL_X, "Track X"), VERTICAL(IPT_TRACKBALL_Y, "Track Y"),                  \
  HORIZONTAL(IPT_AD_STICK_X, "AD Stick X"), VERTICAL(IPT_AD_STICK_Y, "AD Stick Y"),              \
  {IPT_UNKNOWN, "UNKNOWN", S({})},                                                               \
  {IPT_END, nullptr, S({})}

// The copy that inputport_defaults_reset restores from. Being constexpr, it cannot be changed at
// run time, and it makes the compiler evaluate every S(...) in the rows.
constexpr InputPortDefault builtin_defaults[] = {DEFAULT_ROWS};
// The extra one is the IPT_END row. Without this check a row count set too high would leave
// zero-filled rows after IPT_END in the array below. With it, IPT_END sits exactly at index
// INPUTPORT_DEFAULT_ROWS.
static_assert(sizeof builtin_defaults / sizeof builtin_defaults[0] == INPUTPORT_DEFAULT_ROWS + 1);

}  // namespace

const char ip_name_default[] = "(default)";

// The live table, which callers can edit through the pointers port_type_default_seq gives out. Its
// initialisers are constants, so it is filled before any run-time initialisation and can be read
// without a prior call to inputport_defaults_reset.
InputPortDefault inputport_defaults[INPUTPORT_DEFAULT_ROWS + 1] = {DEFAULT_ROWS};

// Leaves out the IPT_END row: a loop from 0 to count - 1 ends on IPT_UNKNOWN, and index count is
// the terminator.
int inputport_defaults_count() { return INPUTPORT_DEFAULT_ROWS; }

// Undoes edits to every row at once, types and names as well as sequences. The byte copy fits
// because the static_assert ties both arrays to the same length. Rows stay at their addresses, so
// an InputSeq pointer taken earlier remains valid but now shows the default sequence.
void inputport_defaults_reset() { memcpy(inputport_defaults, builtin_defaults, sizeof builtin_defaults); }

// Finds the sequence for a type, player flag included, by a walk from the first row. The pointer
// leads into the live table, so a write through it changes what later lookups see. The result is
// never null.
InputSeq* port_type_default_seq(int type) {
  // The walk has no count to stop it and relies on the IPT_END row alone, so edits to the live
  // table must leave that row's type as it is.
  int i = 0;
  while (inputport_defaults[i].type != IPT_END && inputport_defaults[i].type != static_cast<uint32_t>(type)) i++;
  // For a type without a row, i stands on IPT_END and its sequence is returned. That one is empty
  // by default, so it reads as inactive. All unlisted types share it, so an assignment through the
  // pointer would affect each of them.
  return &inputport_defaults[i].seq;
}
