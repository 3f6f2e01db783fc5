#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input.h"
#include "msdos/input_script.h"

namespace {

long fake_clock = 0;
long fake_clock_source() { return fake_clock; }

class InputCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    input_script_release_all();
    ASSERT_EQ(code_init(), 0);
    fake_clock = 1000;
    input_set_record_clock(fake_clock_source);
  }
  void TearDown() override {
    input_set_record_clock(nullptr);
    input_script_release_all();
    code_close();
  }
  static void down(InputCode c) { input_script_set_code(static_cast<int>(c), true); }
  static void up(InputCode c) { input_script_set_code(static_cast<int>(c), false); }
  static std::string text(const InputSeq& s, unsigned size = 256) {
    char buf[256];
    seq_to_text(&s, buf, size);
    return buf;
  }
  static InputSeq make(std::vector<InputCode> codes) {
    InputSeq s;
    seq_clear(&s);
    for (size_t i = 0; i < codes.size(); i++) s[i] = codes[i];
    return s;
  }
};

}  // namespace

TEST_F(InputCodes, SequencesCombineNotAndOr) {
  const InputSeq a_or_b = make({KEYCODE_A, CODE_OR, KEYCODE_B});
  const InputSeq not_a_b = make({CODE_NOT, KEYCODE_A, KEYCODE_B});
  const InputSeq joy_or_key = make({KEYCODE_UP, CODE_OR, JOYCODE_1_UP});
  const InputSeq empty = make({});
  struct Case {
    bool a, b, joy;
    bool a_or_b, not_a_b, joy_or_key;
  } cases[] = {
      {false, false, false, false, false, false},
      {true, false, false, true, false, false},
      {false, true, false, true, true, false},
      {true, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    input_script_release_all();
    if (c.a) down(KEYCODE_A);
    if (c.b) down(KEYCODE_B);
    if (c.joy) down(JOYCODE_1_UP);
    EXPECT_EQ(seq_is_active(&a_or_b), c.a_or_b) << c.a << c.b;
    EXPECT_EQ(seq_is_active(&not_a_b), c.not_a_b) << c.a << c.b;
    EXPECT_EQ(seq_is_active(&joy_or_key), c.joy_or_key) << c.joy;
    EXPECT_FALSE(seq_is_active(&empty));
  }
  // A sequence of only "not" and "or" has no code to be active on.
  const InputSeq only_not = make({CODE_NOT});
  EXPECT_FALSE(seq_is_active(&only_not));
}

TEST_F(InputCodes, PressedOnceConsumesUntilRelease) {
  const InputSeq a = make({KEYCODE_A});
  down(KEYCODE_A);
  EXPECT_TRUE(seq_is_active(&a));
  EXPECT_TRUE(code_pressed_once(KEYCODE_A));
  EXPECT_FALSE(code_pressed_once(KEYCODE_A));
  EXPECT_FALSE(seq_is_active(&a));  // consumed while held
  EXPECT_TRUE(code_is_down(KEYCODE_A));
  up(KEYCODE_A);
  EXPECT_FALSE(seq_is_active(&a));  // releases the memory
  down(KEYCODE_A);
  EXPECT_TRUE(seq_is_active(&a));
  EXPECT_TRUE(code_pressed_once(KEYCODE_A));
  // The progress line's Ctrl+C test reads raw states.
  down(KEYCODE_LCONTROL);
  down(KEYCODE_C);
  EXPECT_TRUE(code_is_down(KEYCODE_LCONTROL) && code_is_down(KEYCODE_C));
}

TEST_F(InputCodes, PressedRepeatWaitsThreeUnitsThenOne) {
  down(KEYCODE_DOWN);
  std::vector<int> got;
  for (int poll = 0; poll < 9; poll++) got.push_back(code_pressed_repeat(KEYCODE_DOWN, 1));
  // First press, first repeat after the 4th further poll, then every 2nd.
  EXPECT_EQ(got, (std::vector<int>{1, 0, 0, 0, 1, 0, 1, 0, 1}));
  up(KEYCODE_DOWN);
  EXPECT_FALSE(code_pressed_repeat(KEYCODE_DOWN, 1));
  down(KEYCODE_DOWN);
  EXPECT_TRUE(code_pressed_repeat(KEYCODE_DOWN, 1));
}

TEST_F(InputCodes, DynamicCodesAndSavedForms) {
  EXPECT_EQ(code_count(), CODE_STANDARD_COUNT);
  code_update_dynamic();
  InputCode lwin = code_lookup_os(SCRIPT_KEY_LWIN, CODE_TYPE_KEYBOARD);
  InputCode b7 = code_lookup_os(SCRIPT_JOY1_BUTTON7, CODE_TYPE_JOYSTICK);
  ASSERT_GE(lwin, CODE_STANDARD_COUNT);
  ASSERT_GE(b7, CODE_STANDARD_COUNT);
  int count = code_count();
  code_update_dynamic();
  EXPECT_EQ(code_count(), count);  // added once only

  EXPECT_EQ(code_lookup_os(1, CODE_TYPE_KEYBOARD), KEYCODE_A);
  EXPECT_EQ(code_lookup_os(9999, CODE_TYPE_KEYBOARD), CODE_NONE);
  EXPECT_STREQ(code_get_name(lwin), "LWIN");
  EXPECT_STREQ(code_get_name(b7), "J1 B7");

  struct Case {
    InputCode code;
    uint32_t saved;
  } cases[] = {{KEYCODE_A, 0x10000000},      {JOYCODE_4_BUTTON6, 0x10000090},
               {lwin, 0x20000000 | SCRIPT_KEY_LWIN}, {b7, 0x30000000 | SCRIPT_JOY1_BUTTON7},
               {CODE_NONE, 0x10008000},      {CODE_DEFAULT, 0x10008002}};
  for (const Case& c : cases) {
    EXPECT_EQ(code_to_saved(c.code), c.saved) << c.code;
    EXPECT_EQ(code_from_saved(c.saved), c.code) << c.code;
  }
  // A dynamic key read back that the table does not hold yet is added.
  InputCode k71 = code_from_saved(0x20000071);
  EXPECT_EQ(k71, static_cast<InputCode>(count));
  EXPECT_EQ(code_to_saved(k71), 0x20000071u);
  EXPECT_EQ(code_from_saved(0x20000071), k71);
  EXPECT_EQ(code_from_saved(0x40000000), CODE_NONE);
  EXPECT_EQ(code_from_saved(0x00000005), CODE_NONE);

  // Dynamic codes answer the platform state of their OS code.
  input_script_set_key(SCRIPT_KEY_LWIN, true);
  EXPECT_TRUE(code_is_down(lwin));
  input_script_set_joy(SCRIPT_JOY1_BUTTON7, true);
  EXPECT_TRUE(code_is_down(b7));
  EXPECT_FALSE(code_is_down(KEYCODE_A));
  EXPECT_FALSE(code_is_down(0x7fff));
}

TEST_F(InputCodes, NamesAndText) {
  EXPECT_STREQ(code_to_text(KEYCODE_A), "A");
  EXPECT_STREQ(code_to_text(JOYCODE_1_LEFT), "J1 Stick X -");
  EXPECT_STREQ(code_to_text(KEYCODE_SPARE1), "n/a");  // no key of the list maps here
  EXPECT_STREQ(code_to_text(CODE_NONE), "None");
  EXPECT_STREQ(code_to_text(CODE_NOT), "not");
  EXPECT_STREQ(code_to_text(CODE_OR), "or");
  EXPECT_STREQ(code_to_text(CODE_DEFAULT), "n/a");

  const InputSeq seq = make({KEYCODE_A, CODE_OR, CODE_NOT, KEYCODE_ENTER});
  EXPECT_EQ(text(seq), "A or not ENTER");
  EXPECT_EQ(text(seq, 9), "A or not");  // "ENTER" does not fit and is left out
  EXPECT_EQ(text(seq, 6), "A or");
  const InputSeq empty = make({});
  EXPECT_EQ(text(empty, 5), "None");
  EXPECT_EQ(text(empty, 4), "");
  const InputSeq long_first = make({KEYCODE_ENTER, KEYCODE_A});
  EXPECT_EQ(text(long_first, 3), "A");
}

TEST_F(InputCodes, FirstPressedAndHexDigits) {
  EXPECT_EQ(code_first_pressed(), CODE_NONE);
  input_script_set_key(SCRIPT_KEY_MENU, true);
  InputCode menu = code_first_pressed();
  EXPECT_GE(menu, CODE_STANDARD_COUNT);
  EXPECT_STREQ(code_get_name(menu), "MENU");
  EXPECT_EQ(code_first_pressed(), CODE_NONE);  // already reported
  input_script_set_key(SCRIPT_KEY_MENU, false);

  struct Case {
    InputCode key;
    int digit;
  } cases[] = {{KEYCODE_C, 12}, {KEYCODE_F, 15}, {KEYCODE_7, 7}, {KEYCODE_0, 0}, {KEYCODE_G, -1}, {KEYCODE_7_PAD, -1}};
  for (const Case& c : cases) {
    down(c.key);
    EXPECT_EQ(code_poll_hex_digit(), c.digit) << c.key;
    EXPECT_EQ(code_poll_hex_digit(), -1);
    up(c.key);
  }
}

TEST_F(InputCodes, UiKeyPressedOnce) {
  down(KEYCODE_ESC);
  EXPECT_TRUE(input_ui_key_pressed(71));
  EXPECT_FALSE(input_ui_key_pressed(71));
  up(KEYCODE_ESC);
  EXPECT_FALSE(input_ui_key_pressed(71));
  down(KEYCODE_ESC);
  EXPECT_TRUE(input_ui_key_pressed(71));
  std::vector<int> got;
  for (int i = 0; i < 5; i++) got.push_back(input_ui_key_pressed_repeat(71, 1));
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 1, 0}));  // continues from the press above
}

namespace {

// Runs the recorder over a script of steps: the keys to hold at each step
// and the clock advance before it. Returns the final result. A first poll
// with nothing held clears the memories that the start set.
struct Step {
  std::vector<InputCode> held;
  long advance;
};

int record(InputSeq& seq, int first, const std::vector<Step>& steps) {
  seq_record_start();
  input_script_release_all();
  int r = seq_record_step(&seq, first);
  for (const Step& s : steps) {
    input_script_release_all();
    for (InputCode c : s.held) input_script_set_code(static_cast<int>(c), true);
    fake_clock += s.advance;
    r = seq_record_step(&seq, first);
    if (r != -1) break;
  }
  input_script_release_all();
  return r;
}

}  // namespace

TEST_F(InputCodes, RecorderRules) {
  InputSeq seq;
  const std::string none = "None";

  // A code, then a pause of more than 60 ticks ends the recording.
  seq_clear(&seq);
  EXPECT_EQ(record(seq, 1, {{{KEYCODE_A}, 0}, {{}, 30}, {{}, 30}, {{}, 1}}), 0);
  EXPECT_EQ(text(seq), "A");

  // The same control twice records "not" before it.
  seq_clear(&seq);
  EXPECT_EQ(record(seq, 1, {{{KEYCODE_B}, 0}, {{KEYCODE_A}, 1}, {{}, 1}, {{KEYCODE_A}, 1}, {{}, 61}}), 0);
  EXPECT_EQ(text(seq), "B not A");

  // Alone, "not A" has no code that makes it active: the check empties it.
  seq_clear(&seq);
  EXPECT_EQ(record(seq, 1, {{{KEYCODE_A}, 0}, {{}, 1}, {{KEYCODE_A}, 1}, {{}, 61}}), 0);
  EXPECT_EQ(text(seq), none);

  // Without "first" the recording is appended after an "or".
  seq = make({KEYCODE_UP});
  EXPECT_EQ(record(seq, 0, {{{JOYCODE_1_UP}, 0}, {{}, 61}}), 0);
  EXPECT_EQ(text(seq), "UP or J1 Stick Y -");

  // Twelve codes and a recording of four do not fit with the "or".
  std::vector<InputCode> twelve(12, KEYCODE_Z);
  seq = make(twelve);
  EXPECT_EQ(record(seq, 0, {{{KEYCODE_1}, 0}, {{KEYCODE_2}, 1}, {{KEYCODE_3}, 1}, {{KEYCODE_4}, 1}, {{}, 61}}), 0);
  EXPECT_EQ(text(seq), "1 2 3 4");

  // Sixteen codes end the recording at once.
  seq_clear(&seq);
  std::vector<Step> many;
  for (int i = 0; i < 16; i++) many.push_back({{static_cast<InputCode>(KEYCODE_A + i)}, 1});
  many.push_back({{}, 0});
  EXPECT_EQ(record(seq, 1, many), 0);
  EXPECT_EQ(seq_length(&seq), 16);

  // Controls held when recording starts do not count.
  seq_clear(&seq);
  input_script_set_code(KEYCODE_Q, true);
  seq_record_start();
  EXPECT_EQ(seq_record_step(&seq, 1), -1);
  fake_clock += 100;
  EXPECT_EQ(seq_record_step(&seq, 1), -1);  // nothing recorded: no end
  input_script_release_all();

  // "UI Cancel" cancels and leaves the sequence alone.
  seq = make({KEYCODE_X});
  EXPECT_EQ(record(seq, 1, {{{KEYCODE_A}, 0}, {{KEYCODE_ESC}, 1}}), 1);
  EXPECT_EQ(text(seq), "X");
}

TEST_F(InputCodes, SequenceHelpers) {
  InputSeq a, b;
  seq_set_three(&a, KEYCODE_A, CODE_OR, KEYCODE_B);
  seq_assign(&b, &a);
  EXPECT_EQ(seq_compare(&a, &b), 0);
  seq_set_two(&b, KEYCODE_A, CODE_OR);
  EXPECT_EQ(seq_compare(&a, &b), -1);
  seq_set_one(&b, KEYCODE_A);
  EXPECT_EQ(b[1], CODE_NONE);
  EXPECT_EQ(seq_length(&a), 3);
}
