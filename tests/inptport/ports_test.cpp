/*
 * Checks how a game's port list is expanded and how held keys turn into port values. The update
 * tests load a list through the rig, set keys and locks, run a vblank update and then read the
 * ports, with state such as toggles and impulses carried from one update to the next. The
 * expansion tests call ports_expand directly and own the returned list, which they hand to
 * ports_free. A list that breaks the limits gives a null pointer and a log line.
 */
#include <string>
#include <vector>

#include "tests/support/inptport_rig.h"

namespace {

// Every bit belongs to one entry, so a wrong value points straight to the kind of control that
// failed.
INPUT_PORTS_START(fixture)
  PORT_START  // port 0
  PORT_BIT(0x01, 0x01, IPT_BUTTON1)  // active low
  PORT_BIT(0x02, 0x00, IPT_BUTTON2)
  PORT_BIT_IMPULSE(0x04, 0x00, IPT_BUTTON3, 3)
  PORT_BIT(0x08, 0x00, IPT_BUTTON4 | IPF_TOGGLE)
  PORT_BIT(0x10, 0x00, IPT_COIN1)
  PORT_BIT(0x20, 0x00, IPT_SERVICE1 | IPF_RESETCPU)
  PORT_START  // port 1: player 1 four-way, player 2 eight-way
  PORT_BIT(0x01, 0x00, IPT_JOYSTICK_UP | IPF_4WAY)
  PORT_BIT(0x02, 0x00, IPT_JOYSTICK_DOWN | IPF_4WAY)
  PORT_BIT(0x04, 0x00, IPT_JOYSTICK_LEFT | IPF_4WAY)
  PORT_BIT(0x08, 0x00, IPT_JOYSTICK_RIGHT | IPF_4WAY)
  PORT_BIT(0x10, 0x00, IPT_JOYSTICK_UP | IPF_PLAYER2)
  PORT_BIT(0x20, 0x00, IPT_JOYSTICK_DOWN | IPF_PLAYER2)
  PORT_BIT(0x40, 0x00, IPT_JOYSTICK_LEFT | IPF_PLAYER2)
  PORT_BIT(0x80, 0x00, IPT_JOYSTICK_RIGHT | IPF_PLAYER2)
INPUT_PORTS_END

class Ports : public InputPortRig {};

}  // namespace

// The rows form one continuous run without reloading, so their order matters: the toggle, the
// impulse counter, the reset and the four-way stick all depend on the rows before. Inserting or
// moving a row can change the values expected later.
TEST_F(Ports, UpdateFixtureTable) {
  load(input_ports_fixture);
  struct Step {
    const char* what;
    std::vector<InputCode> keys;
    bool coin_locked;
    // Bit 0x01 of port 0 is set in every row but the second, as button 1 is active low. An impulse
    // therefore reads 0x01 + 0x04 = 0x05.
    uint16_t port0, port1;
    // Running total since the load, not the resets of this row alone.
    int resets;
  } steps[] = {
      {"nothing held", {}, false, 0x01, 0x00, 0},
      {"active-low button held reads 0", {KEYCODE_LCONTROL}, false, 0x00, 0x00, 0},
      {"active-high button", {KEYCODE_LALT}, false, 0x03, 0x00, 0},
      {"impulse 1", {KEYCODE_SPACE}, false, 0x05, 0x00, 0},
      {"impulse 2 (held)", {KEYCODE_SPACE}, false, 0x05, 0x00, 0},
      {"impulse 3 (held)", {KEYCODE_SPACE}, false, 0x05, 0x00, 0},
      {"impulse over though held", {KEYCODE_SPACE}, false, 0x01, 0x00, 0},
      {"impulse released", {}, false, 0x01, 0x00, 0},
      {"toggle on", {KEYCODE_LSHIFT}, false, 0x09, 0x00, 0},
      {"toggle held", {KEYCODE_LSHIFT}, false, 0x09, 0x00, 0},
      {"toggle released stays", {}, false, 0x09, 0x00, 0},
      {"toggle off", {KEYCODE_LSHIFT}, false, 0x01, 0x00, 0},
      {"coin", {KEYCODE_5}, false, 0x11, 0x00, 0},
      {"coin locked out", {KEYCODE_5}, true, 0x01, 0x00, 0},
      {"reset pressed", {KEYCODE_9}, false, 0x21, 0x00, 1},
      {"reset held: no second pulse", {KEYCODE_9}, false, 0x21, 0x00, 1},
      {"up", {KEYCODE_UP}, false, 0x01, 0x01, 1},
      {"up held, right pressed: keeps up", {KEYCODE_UP, KEYCODE_RIGHT}, false, 0x01, 0x01, 1},
      {"right alone", {KEYCODE_RIGHT}, false, 0x01, 0x08, 1},
      {"released", {}, false, 0x01, 0x00, 1},
      {"up and right at once: right", {KEYCODE_UP, KEYCODE_RIGHT}, false, 0x01, 0x08, 1},
      {"four-way up and down: neither", {KEYCODE_UP, KEYCODE_DOWN}, false, 0x01, 0x00, 1},
      {"eight-way up and down: neither", {KEYCODE_R, KEYCODE_F}, false, 0x01, 0x00, 1},
      {"eight-way diagonal", {KEYCODE_R, KEYCODE_G}, false, 0x01, 0x90, 1},
  };
  for (const Step& s : steps) {
    hold(s.keys);
    // The lock must be set before the update, which is where the coin bit is worked out.
    coin_lockedout[0] = s.coin_locked;
    input_ports_vblank_update();
    EXPECT_EQ(input_port_read(0), s.port0) << s.what;
    EXPECT_EQ(input_port_read(1), s.port1) << s.what;
    EXPECT_EQ(resets, s.resets) << s.what;
  }
}

TEST_F(Ports, HandlersVblankBitAndMissingPortStart) {
  static INPUT_PORTS_START(wide)
    PORT_START
    PORT_DIPNAME(0xff7f, 0x1234, "Word")
    PORT_BIT(0x0080, 0x0080, IPT_VBLANK)
  INPUT_PORTS_END
  load(input_ports_wide);
  // During the vblank the bit reads as the inverse of its default.
  EXPECT_EQ(input_value_0_word_r(0, 0), 0x1234);
  // The byte handler gives the low half of 0x1234.
  EXPECT_EQ(input_value_0_r(0), 0x34);
  input_ports_frame_update();
  // The vblank is over, so bit 0x80 returns to its default: 0x1234 + 0x80 = 0x12b4.
  EXPECT_EQ(input_value_0_word_r(0, 0), 0x12b4);
  // The list has no port 1, and a missing port reads 0.
  EXPECT_EQ(input_value_1_word_r(0, 0), 0);
  EXPECT_EQ(count_log("Warning: you are using IPT_VBLANK with vblank_duration = 0. You need to increase "
                      "vblank_duration for IPT_VBLANK to work.\n"),
            0);
  // The log was clean while the duration was not zero; the next vblank update must add the warning
  // once.
  machine_def_.vblank_duration = 0;
  input_ports_vblank_update();
  EXPECT_EQ(count_log("Warning: you are using IPT_VBLANK with vblank_duration = 0. You need to increase "
                      "vblank_duration for IPT_VBLANK to work.\n"),
            1);

  static INPUT_PORTS_START(headless)
    PORT_BIT(0x01, 0x01, IPT_BUTTON1)
  INPUT_PORTS_END
  load(input_ports_headless);
  // The entry has no port to belong to, so port 0 keeps the value 0 although the button's default
  // is 1.
  EXPECT_EQ(input_port_read(0), 0);
  EXPECT_GE(count_log("Error in InputPort definition: expecting PORT_START\n"), 1);
}

// The tiny list carries key and joystick codes in extra entries behind the one they belong to.
// Expansion folds them into that entry's sequence; only an analog control keeps an extension of
// its own, for its second direction.
TEST_F(Ports, ExpansionTakesCodesFromExtensions) {
  static INPUT_PORTS_START(codes)
    PORT_START
    PORT_BITX(0x01, 0, IPT_BUTTON1, "both", KEYCODE_A, JOYCODE_1_BUTTON1)
    PORT_BITX(0x02, 0, IPT_BUTTON2, "key", KEYCODE_B, IP_JOY_NONE)
    PORT_BITX(0x04, 0, IPT_BUTTON3, "joy", IP_KEY_NONE, JOYCODE_1_BUTTON3)
    PORT_BITX(0x08, 0, IPT_BUTTON4, "special", IP_KEY_PREVIOUS, JOYCODE_1_BUTTON4)
    PORT_BIT(0x10, 0, IPT_BUTTON5)
    PORT_DIPNAME(0x20, 0x20, "Dip")
    PORT_DIPSETTING(0x20, "Off")
    PORT_ANALOGX(0xff00, 0x8000, IPT_DIAL, 25, 10, 0, 0, KEYCODE_Z, KEYCODE_X, IP_JOY_NONE, JOYCODE_1_RIGHT)
  INPUT_PORTS_END
  InputPort* list = ports_expand(input_ports_codes);
  ASSERT_NE(list, nullptr);
  auto seq = [](std::vector<InputCode> codes) {
    InputSeq s;
    seq_clear(&s);
    for (size_t i = 0; i < codes.size(); i++) s[static_cast<int>(i)] = codes[i];
    return s;
  };
  // A key and a joystick code are joined by CODE_OR, and a missing one is left out. For entry 4
  // the previous marker wins and its joystick code is dropped. A plain bit gets the default
  // marker, while the DIP entries have no controls.
  const InputSeq expected[] = {
      seq({CODE_NONE}),
      seq({KEYCODE_A, CODE_OR, JOYCODE_1_BUTTON1}),
      seq({KEYCODE_B}),
      seq({JOYCODE_1_BUTTON3}),
      seq({CODE_PREVIOUS}),
      seq({CODE_DEFAULT}),
      seq({}),
      seq({}),
      seq({KEYCODE_Z}),
      seq({KEYCODE_X, CODE_OR, JOYCODE_1_RIGHT}),
  };
  // One port start, five bits, the DIP name and its setting, and two entries for the dial.
  ASSERT_EQ(ports_count(list), 10);
  for (int i = 0; i < 10; i++) EXPECT_EQ(seq_compare(&list[i].seq, &expected[i]), 0) << "entry " << i;
  EXPECT_EQ(list[9].type & IPT_TYPE_MASK, IPT_EXTENSION);
  EXPECT_EQ(list[9].mask, 0);  // the analog's minimum and maximum stay
  EXPECT_STREQ(port_display_name(&list[1]), "both");
  // Entry 5 has no name of its own, so the name comes from the default table.
  EXPECT_STREQ(port_display_name(&list[5]), "P1 Button 5");

  // The previous marker repeats the entry before; the default marker gives
  // the table's sequence, for an extension the row after its type's row.
  EXPECT_EQ(port_effective_seq(&list[4]), &list[3].seq);
  // Both checks compare addresses: the result points at the existing sequence, so it is valid only
  // as long as its owner.
  EXPECT_EQ(port_effective_seq(&list[5]), port_type_default_seq(IPT_BUTTON5));
  list[9].seq = seq({CODE_DEFAULT});
  const InputSeq dial_increment = seq({KEYCODE_RIGHT, CODE_OR, JOYCODE_1_RIGHT});
  EXPECT_EQ(seq_compare(port_effective_seq(&list[9]), &dial_increment), 0);
  // A cheat entry has no controls while options.cheat is off; its own sequence is kept and works
  // again once the option is set.
  list[1].type |= IPF_CHEAT;
  EXPECT_EQ((*port_effective_seq(&list[1]))[0], CODE_NONE);
  options.cheat = 1;
  EXPECT_EQ((*port_effective_seq(&list[1]))[0], KEYCODE_A);
  ports_free(list);

  // The player flag is part of the lookup, so player 2 gets a row of its own.
  const InputSeq p2_up = seq({KEYCODE_R, CODE_OR, JOYCODE_2_UP});
  EXPECT_EQ(seq_compare(port_type_default_seq(IPT_JOYSTICK_UP | IPF_PLAYER2), &p2_up), 0);
  // The count leaves out the end row, which makes it the index of that row.
  EXPECT_EQ(inputport_defaults[inputport_defaults_count()].type, IPT_END);
}

TEST_F(Ports, ListsBeyondTheLimitsAreRefused) {
  std::vector<InputPortTiny> ports;
  // One port start too many, 21 in all, to be refused.
  for (int i = 0; i < MAX_INPUT_PORTS + 1; i++) ports.push_back({0, 0, IPT_PORT, nullptr});
  ports.push_back({0, 0, IPT_END, nullptr});
  EXPECT_EQ(ports_expand(ports.data()), nullptr);
  // All the remaining entries are port starts too, so the list still begins correctly, now with
  // exactly 20 ports.
  ports.erase(ports.begin());
  InputPort* ok = ports_expand(ports.data());
  EXPECT_NE(ok, nullptr);
  ports_free(ok);

  std::vector<InputPortTiny> entries = {{0, 0, IPT_PORT, nullptr}};
  while (entries.size() < MAX_INPUT_ENTRIES) entries.push_back({1, 0, IPT_UNKNOWN, nullptr});
  // MAX_INPUT_ENTRIES entries are in the list before the end marker, one more than the 1023
  // allowed.
  entries.push_back({0, 0, IPT_END, nullptr});
  EXPECT_EQ(ports_expand(entries.data()), nullptr);
  // Removes the second entry, not the first, because the list must still begin with its port
  // start.
  entries.erase(entries.begin() + 1);
  ok = ports_expand(entries.data());
  EXPECT_NE(ok, nullptr);
  ports_free(ok);
  // One line for each refused list; the two lists exactly at the limit log nothing.
  EXPECT_EQ(count_log("Input port list refused: more than 1023 entries or 20 ports\n"), 2);
}
