// Input codes (keys, joystick directions and buttons, mouse buttons) and
// sequences of codes combined with "not" and "or".
#pragma once

#include <cstdint>

using InputCode = uint32_t;

enum : uint32_t {
  KEYCODE_A = 0, KEYCODE_B, KEYCODE_C, KEYCODE_D, KEYCODE_E, KEYCODE_F, KEYCODE_G, KEYCODE_H, KEYCODE_I,
  KEYCODE_J, KEYCODE_K, KEYCODE_L, KEYCODE_M, KEYCODE_N, KEYCODE_O, KEYCODE_P, KEYCODE_Q, KEYCODE_R,
  KEYCODE_S, KEYCODE_T, KEYCODE_U, KEYCODE_V, KEYCODE_W, KEYCODE_X, KEYCODE_Y, KEYCODE_Z,
  KEYCODE_0 = 26, KEYCODE_1, KEYCODE_2, KEYCODE_3, KEYCODE_4, KEYCODE_5, KEYCODE_6, KEYCODE_7, KEYCODE_8,
  KEYCODE_9,
  KEYCODE_0_PAD = 36, KEYCODE_1_PAD, KEYCODE_2_PAD, KEYCODE_3_PAD, KEYCODE_4_PAD, KEYCODE_5_PAD,
  KEYCODE_6_PAD, KEYCODE_7_PAD, KEYCODE_8_PAD, KEYCODE_9_PAD,
  KEYCODE_F1 = 46, KEYCODE_F2, KEYCODE_F3, KEYCODE_F4, KEYCODE_F5, KEYCODE_F6, KEYCODE_F7, KEYCODE_F8,
  KEYCODE_F9, KEYCODE_F10, KEYCODE_F11, KEYCODE_F12,
  KEYCODE_ESC = 58, KEYCODE_TILDE, KEYCODE_MINUS, KEYCODE_EQUALS, KEYCODE_BACKSPACE, KEYCODE_TAB,
  KEYCODE_OPENBRACE, KEYCODE_CLOSEBRACE, KEYCODE_ENTER, KEYCODE_COLON, KEYCODE_QUOTE, KEYCODE_BACKSLASH,
  KEYCODE_BACKSLASH2, KEYCODE_COMMA, KEYCODE_STOP, KEYCODE_SLASH, KEYCODE_SPACE, KEYCODE_INSERT, KEYCODE_DEL,
  KEYCODE_HOME, KEYCODE_END, KEYCODE_PGUP, KEYCODE_PGDN, KEYCODE_LEFT, KEYCODE_RIGHT, KEYCODE_UP,
  KEYCODE_DOWN, KEYCODE_SLASH_PAD, KEYCODE_ASTERISK, KEYCODE_MINUS_PAD, KEYCODE_PLUS_PAD, KEYCODE_DEL_PAD,
  KEYCODE_ENTER_PAD, KEYCODE_PRTSCR, KEYCODE_PAUSE, KEYCODE_LSHIFT, KEYCODE_RSHIFT, KEYCODE_LCONTROL,
  KEYCODE_RCONTROL, KEYCODE_LALT, KEYCODE_RALT, KEYCODE_SCRLOCK, KEYCODE_NUMLOCK, KEYCODE_CAPSLOCK,
  KEYCODE_SPARE1, KEYCODE_SPARE2, KEYCODE_SPARE3,  // 102-104: no key of the DOS list maps here
  JOYCODE_1_LEFT = 105, JOYCODE_1_RIGHT, JOYCODE_1_UP, JOYCODE_1_DOWN, JOYCODE_1_BUTTON1, JOYCODE_1_BUTTON2,
  JOYCODE_1_BUTTON3, JOYCODE_1_BUTTON4, JOYCODE_1_BUTTON5, JOYCODE_1_BUTTON6,
  JOYCODE_2_LEFT = 115, JOYCODE_2_RIGHT, JOYCODE_2_UP, JOYCODE_2_DOWN, JOYCODE_2_BUTTON1, JOYCODE_2_BUTTON2,
  JOYCODE_2_BUTTON3, JOYCODE_2_BUTTON4, JOYCODE_2_BUTTON5, JOYCODE_2_BUTTON6,
  JOYCODE_3_LEFT = 125, JOYCODE_3_RIGHT, JOYCODE_3_UP, JOYCODE_3_DOWN, JOYCODE_3_BUTTON1, JOYCODE_3_BUTTON2,
  JOYCODE_3_BUTTON3, JOYCODE_3_BUTTON4, JOYCODE_3_BUTTON5, JOYCODE_3_BUTTON6,
  JOYCODE_4_LEFT = 135, JOYCODE_4_RIGHT, JOYCODE_4_UP, JOYCODE_4_DOWN, JOYCODE_4_BUTTON1, JOYCODE_4_BUTTON2,
  JOYCODE_4_BUTTON3, JOYCODE_4_BUTTON4, JOYCODE_4_BUTTON5, JOYCODE_4_BUTTON6,
  CODE_STANDARD_COUNT = 145,  // dynamic codes follow

  CODE_NONE = 0x8000,      // no code; also ends a sequence
  CODE_OTHER = 0x8001,     // platform list mark: no standard code
  CODE_DEFAULT = 0x8002,   // a port's sequence that stands for its type's default
  CODE_PREVIOUS = 0x8003,  // the same sequence as the port entry before
  CODE_NOT = 0x8004,
  CODE_OR = 0x8005,
};

enum : int { CODE_TYPE_KEYBOARD = 1, CODE_TYPE_JOYSTICK = 2 };

enum : int { SEQ_MAX = 16 };
// Up to 16 codes; the sequence ends at the first CODE_NONE and the unused
// places hold CODE_NONE.
struct InputSeq {
  InputCode code[SEQ_MAX];
  InputCode& operator[](int i) { return code[i]; }
  const InputCode& operator[](int i) const { return code[i]; }
};

struct InputCodeEntry {
  int memory;  // pressed-once memory, 0 or 1
  int oscode;  // OS code of a dynamic code
  int type;    // CODE_TYPE_KEYBOARD or CODE_TYPE_JOYSTICK
};

// The code table.
int code_init();
void code_close();
// Number of codes in the table (standard and dynamic).
int code_count();

InputCode code_lookup_os(int oscode, int type);
int code_query_state(InputCode code);
const char* code_get_name(InputCode code);
const char* code_to_text(InputCode code);
void code_update_dynamic();
// The platform rebuilt its key or joystick list: the codes' entries are
// looked up again.
void code_lists_changed();
InputCode code_from_keyboard_os_code(int oscode);
InputCode code_from_joystick_os_code(int oscode);
InputCode code_from_saved(uint32_t value);
uint32_t code_to_saved(InputCode code);

int code_is_down(InputCode code);
int code_pressed_once(InputCode code);
int code_pressed_repeat(InputCode code, int speed);
InputCode code_first_pressed();
int code_poll_hex_digit();

// Sequences.
void seq_clear(InputSeq* seq);
void seq_set_one(InputSeq* seq, InputCode a);
void seq_set_two(InputSeq* seq, InputCode a, InputCode b);
void seq_set_three(InputSeq* seq, InputCode a, InputCode b, InputCode c);
void seq_assign(InputSeq* dest, const InputSeq* src);
int seq_compare(const InputSeq* a, const InputSeq* b);
int seq_length(const InputSeq* seq);
int seq_is_active(const InputSeq* seq);
void seq_to_text(const InputSeq* seq, char* buffer, unsigned size);

// The recorder: start, then step once per frame until it answers 0 (done)
// or 1 (cancelled); -1 while recording.
void seq_record_start();
int seq_record_step(InputSeq* seq, int first);

// User-interface keys by port type, tested through the type's default sequence.
int input_ui_key_pressed(int type);
int input_ui_key_pressed_repeat(int type, int speed);

// The default sequence of a port type; owned by the input-port table.
InputSeq* port_type_default_seq(int type);

// The recorder's clock: ticks of the DOS clock (91 a second). Tests may
// replace the time source; null restores the real one.
long input_record_clock();
void input_set_record_clock(long (*source)());
