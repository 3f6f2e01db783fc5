/*
 * Runs the settings code against the two files it keeps: the per-game file (coin counts, port
 * entries, tickets, mixer levels) and the default control table. Bytes builds a file image by
 * hand, which a test either compares with what a save wrote or writes to disk for a load to read.
 * The tests share the rig's global state, so they clear coins or mixer levels before loading; a
 * value seen afterwards then comes from the file. A game file has two entry lists, the stored
 * defaults and the working entries, and the first must match the running game or the whole file is
 * ignored.
 */
#include <string>
#include <vector>

#include "tests/support/inptport_rig.h"

namespace {

// Expands to two entries, the port start and the button, so the expected file can be written out
// by hand.
INPUT_PORTS_START(two)
  PORT_START
  PORT_BIT(0x01, 0x01, IPT_BUTTON1)
INPUT_PORTS_END

INPUT_PORTS_START(game)
  PORT_START
  PORT_BIT(0x01, 0x01, IPT_BUTTON1)
  PORT_BIT(0x02, 0x02, IPT_BUTTON2 | IPF_PLAYER2)
  PORT_DIPNAME(0x0c, 0x04, "Lives")
  PORT_DIPSETTING(0x04, "3")
  PORT_DIPSETTING(0x08, "5")
  PORT_START
  PORT_ANALOG(0xff, 0x80, IPT_PADDLE, 50, 4, 0x10, 0xf0)
INPUT_PORTS_END

struct Bytes {
  std::vector<uint8_t> b;
  // Appends the characters without the terminating zero, as the file magic has none.
  Bytes& str(const char* s) {
    while (*s) b.push_back(static_cast<uint8_t>(*s++));
    return *this;
  }
  // Keeps only the low eight bits, which u16 relies on when it passes its value unmasked.
  Bytes& u8(unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  // Numbers are stored high byte first: u32(0x0a0b0c0d) appends 0a 0b 0c 0d.
  Bytes& u16(unsigned v) { return u8(v >> 8).u8(v); }
  Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xffff); }
  // A counted sequence of standard codes.
  Bytes& seq(std::vector<uint32_t> codes) {
    // The count takes two bytes, so an empty list is just two zero bytes.
    u16(static_cast<unsigned>(codes.size()));
    // Each code takes four bytes and carries the tag 0x10000000, which marks it as a standard
    // code.
    for (uint32_t c : codes) u32(0x10000000 | c);
    return *this;
  }
};

// Clears the sequence before filling it, because seq_compare would otherwise see leftovers behind
// the codes. The list must not be longer than SEQ_MAX.
InputSeq make_seq(std::vector<InputCode> codes) {
  InputSeq s;
  seq_clear(&s);
  for (size_t i = 0; i < codes.size(); i++) s[static_cast<int>(i)] = codes[i];
  return s;
}

class Cfg : public InputPortRig {
 protected:
  // Compares the working entries with the game's own list, leaving out the mask. It shows that a
  // refused file changed no entry.
  void expect_ports_at_defaults() {
    for (int i = 0; i < ports_count(Machine->input_ports_default); i++) {
      const InputPort& w = Machine->input_ports[i];
      const InputPort& d = Machine->input_ports_default[i];
      EXPECT_EQ(w.type, d.type) << i;
      EXPECT_EQ(w.default_value, d.default_value) << i;
      EXPECT_EQ(seq_compare(&w.seq, &d.seq), 0) << i;
    }
  }
};

}  // namespace

TEST_F(Cfg, TwoEntryListGivesTheExpectedBytes) {
  load(input_ports_two);
  coin_count[0] = 1;
  coin_count[1] = 0x0a0b0c0d;
  dispensed_tickets = 0x11223344;
  // The first list fills the default levels from channel 0, the second the current levels; the
  // file stores 16 of each, in that order.
  reserve_mixer_channels({0x40}, {0x50});
  input_port_save_settings();

  // Nothing was changed after loading, so the stored defaults and the working entries are the same
  // 10 + 14 = 24 bytes. The whole file is 12 + 24 + 24 + 16 + 4 + 32 = 112 bytes.
  Bytes entries;
  entries.u32(IPT_PORT).u16(0).u16(0).seq({});
  entries.u32(IPT_BUTTON1).u16(1).u16(1).seq({CODE_DEFAULT});
  Bytes want;
  want.str("ZOLTCFG").u8(8).u32(2);
  want.b.insert(want.b.end(), entries.b.begin(), entries.b.end());
  want.b.insert(want.b.end(), entries.b.begin(), entries.b.end());
  // Four coin counters, then the ticket count.
  want.u32(1).u32(0x0a0b0c0d).u32(0).u32(0).u32(0x11223344);
  want.u8(0x40);
  // Channels that were not reserved are written as 0xff.
  for (int i = 1; i < 16; i++) want.u8(0xff);
  want.u8(0x50);
  for (int i = 17; i < 32; i++) want.u8(0xff);
  EXPECT_EQ(read_bytes(cfg_path("testgame")), want.b);

  // default.cfg: magic, then per row its type and two counted sequences.
  std::vector<uint8_t> defaults = read_bytes(cfg_path("default"));
  ASSERT_GE(defaults.size(), 8u);
  EXPECT_EQ(std::string(defaults.begin(), defaults.begin() + 7), "ZOLTDEF");
  EXPECT_EQ(defaults[7], 7);
  Bytes first;  // "Config Menu": Tab, twice
  // This row takes 4 + 6 + 6 = 16 bytes: the type, then twice a count of 1 with one code.
  first.u32(IPT_UI_CONFIGURE).seq({KEYCODE_TAB}).seq({KEYCODE_TAB});
  EXPECT_EQ(std::vector<uint8_t>(defaults.begin() + 8, defaults.begin() + 8 + first.b.size()), first.b);
}

TEST_F(Cfg, GameWithoutPortsWritesACountOfZeroAndFindsItNextRun) {
  unload();
  // With no file there is nothing to load, which is reported as 0.
  EXPECT_EQ(input_port_load_settings(), 0);
  coin_count[2] = 7;
  input_port_save_settings();
  Bytes want;
  // An entry count of zero is followed directly by the counters: 12 + 16 + 4 = 32 bytes before the
  // mixer levels.
  want.str("ZOLTCFG").u8(8).u32(0).u32(0).u32(0).u32(7).u32(0).u32(dispensed_tickets);
  std::vector<uint8_t> got = read_bytes(cfg_path("testgame"));
  ASSERT_EQ(got.size(), want.b.size() + 32);  // then the mixer levels
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + static_cast<long>(want.b.size())), want.b);
  clear_coins();
  // A file with no entries still counts as found, and the 7 can only come from it since the
  // counters were just cleared.
  EXPECT_EQ(input_port_load_settings(), 1);
  EXPECT_EQ(coin_count[2], 7u);
}

TEST_F(Cfg, GameAndDefaultFilesRoundTripByteForByte) {
  EXPECT_EQ(load(input_ports_game), 0);  // no file yet
  InputPort* w = Machine->input_ports;
  w[1].seq = make_seq({KEYCODE_Q, CODE_OR, JOYCODE_2_BUTTON1});
  w[3].default_value = 0x08;  // the user picked 5 lives
  // Entry 8 is the extension that follows the paddle's entry 7; it holds the control for the
  // increasing direction.
  w[8].seq = make_seq({KEYCODE_M});
  coin_count[2] = 12;
  dispensed_tickets = 3;
  reserve_mixer_channels({0x33}, {0x44});
  *port_type_default_seq(IPT_BUTTON2) = make_seq({KEYCODE_W});
  input_port_save_settings();
  const std::vector<uint8_t> game_bytes = read_bytes(cfg_path("testgame"));
  const std::vector<uint8_t> default_bytes = read_bytes(cfg_path("default"));
  ASSERT_FALSE(game_bytes.empty());
  // Saving puts the default table back to what was loaded.
  EXPECT_EQ((*port_type_default_seq(IPT_BUTTON2))[0], KEYCODE_LALT);

  clear_coins();
  // This load also reads the default table back, which is why KEYCODE_W is expected for button 2
  // further down.
  EXPECT_EQ(load(input_ports_game), 1);
  w = Machine->input_ports;
  const InputSeq q_or = make_seq({KEYCODE_Q, CODE_OR, JOYCODE_2_BUTTON1});
  EXPECT_EQ(seq_compare(&w[1].seq, &q_or), 0);
  EXPECT_EQ(w[3].default_value, 0x08);
  EXPECT_EQ(w[8].seq[0], KEYCODE_M);
  EXPECT_EQ(coin_count[2], 12u);
  EXPECT_EQ(dispensed_tickets, 3u);
  EXPECT_EQ(mixer_loaded_level(0), 0x33);
  EXPECT_EQ(mixer_loaded_level(16), 0x44);
  EXPECT_EQ(mixer_loaded_level(1), 0xff);
  EXPECT_EQ((*port_type_default_seq(IPT_BUTTON2))[0], KEYCODE_W);
  EXPECT_EQ(input_port_read(0), 0x0b);  // both buttons up, the loaded DIP setting 0x08

  // Saving what was just loaded must reproduce both files, so repeated runs do not alter a user's
  // settings.
  input_port_save_settings();
  EXPECT_EQ(read_bytes(cfg_path("testgame")), game_bytes);
  EXPECT_EQ(read_bytes(cfg_path("default")), default_bytes);
}

// Versions 5 to 7 store 16-bit codes in two parts of fixed width, keyboard first and joystick
// second. In both parts a standard code is 0xff01 plus an offset, counted from zero for keys and
// from JOYCODE_1_LEFT for joysticks, so the part decides the meaning. When both parts yield
// controls, they are joined by CODE_OR.
TEST_F(Cfg, OldVersionsDecode) {
  load(input_ports_two);
  struct Case {
    int version;
    int width;                  // codes per part
    std::vector<unsigned> keys, joys;  // the working button's old codes
    InputSeq expected;
  } cases[] = {
      {5, 1, {0xff01 + KEYCODE_Q}, {0xff01 + (JOYCODE_2_BUTTON1 - JOYCODE_1_LEFT)},
       make_seq({KEYCODE_Q, CODE_OR, JOYCODE_2_BUTTON1})},
      {6, 2, {0xff01 + KEYCODE_F3, 0xff01 + KEYCODE_LSHIFT}, {0xff2a, 0},
       make_seq({KEYCODE_F3, KEYCODE_LSHIFT})},
      {7, 8, {0xfffc, 0xff01 + KEYCODE_LSHIFT, 0, 0, 0, 0, 0, 0}, {0xff01, 0, 0, 0, 0, 0, 0, 0},
       make_seq({CODE_NOT, KEYCODE_LSHIFT, CODE_OR, JOYCODE_1_LEFT})},
      {5, 1, {0}, {0xff01 + (JOYCODE_1_UP - JOYCODE_1_LEFT)}, make_seq({JOYCODE_1_UP})},
      // a platform key without a standard code, then a joystick control
      {6, 2, {SCRIPT_KEY_LWIN, 0}, {SCRIPT_JOY1_BUTTON7, 0},
       make_seq({code_from_keyboard_os_code(SCRIPT_KEY_LWIN)})},
      // a standard joystick code takes the place of a lone default marker
      {5, 1, {0xffff}, {0xff01 + (JOYCODE_1_BUTTON2 - JOYCODE_1_LEFT)}, make_seq({JOYCODE_1_BUTTON2})},
  };
  for (const Case& c : cases) {
    // Writes exactly c.width codes per part, so both vectors need at least that many elements; the
    // eight in none and def cover the widest case.
    auto old_seq = [&](Bytes& b, std::vector<unsigned> k, std::vector<unsigned> j) {
      for (int i = 0; i < c.width; i++) b.u16(k[static_cast<size_t>(i)]);
      for (int i = 0; i < c.width; i++) b.u16(j[static_cast<size_t>(i)]);
    };
    std::vector<unsigned> none(8, 0), def(8, 0);
    // 0xffff is the old form of the default marker. The stored defaults need it to match the
    // current list, or the file would be ignored.
    def[0] = 0xffff;
    Bytes f;
    f.str("ZOLTCFG").u8(static_cast<unsigned>(c.version)).u32(2);
    f.u32(IPT_PORT).u16(0).u16(0);
    old_seq(f, none, none);
    f.u32(IPT_BUTTON1).u16(1).u16(1);
    old_seq(f, def, def);
    f.u32(IPT_PORT).u16(0).u16(0);
    old_seq(f, none, none);
    // The working default is 0 while the game's is 1, so reading 0 after the load proves that this
    // entry was applied.
    f.u32(IPT_BUTTON1).u16(1).u16(0);
    old_seq(f, c.keys, c.joys);
    f.u32(7).u32(0).u32(0).u32(0);  // coin counters; no tickets, no mixer block
    write_bytes(cfg_path("testgame"), f.b);
    clear_coins();
    load(input_ports_two);
    EXPECT_EQ(Machine->input_ports[1].default_value, 0) << c.version;
    EXPECT_EQ(seq_compare(&Machine->input_ports[1].seq, &c.expected), 0) << c.version;
    EXPECT_EQ(coin_count[0], 7u) << c.version;
    // The file ends before the mixer block, so the level stays at the value that means nothing was
    // loaded.
    EXPECT_EQ(mixer_loaded_level(0), 0xff);
  }
}

TEST_F(Cfg, LongCountedSequenceKeepsSixteenAndReadsOn) {
  Bytes f;
  f.str("ZOLTCFG").u8(8).u32(2);
  f.u32(IPT_PORT).u16(0).u16(0).seq({});
  f.u32(IPT_BUTTON1).u16(1).u16(1).seq({CODE_DEFAULT});
  f.u32(IPT_PORT).u16(0).u16(0).seq({});
  std::vector<uint32_t> twenty;
  // Sixteen codes fit and the last four must be read and dropped. Left unread, their 16 bytes
  // would be taken for the four coin counters, and the ticket count would become 5 instead of 9.
  for (uint32_t i = 0; i < 20; i++) twenty.push_back(KEYCODE_A + i);
  f.u32(IPT_BUTTON1).u16(1).u16(1).seq(twenty);
  f.u32(5).u32(0).u32(0).u32(0).u32(9);
  write_bytes(cfg_path("testgame"), f.b);
  load(input_ports_two);
  const InputSeq& s = Machine->input_ports[1].seq;
  for (int i = 0; i < SEQ_MAX; i++) EXPECT_EQ(s[i], static_cast<InputCode>(KEYCODE_A + i));
  EXPECT_EQ(coin_count[0], 5u);
  EXPECT_EQ(dispensed_tickets, 9u);
}

TEST_F(Cfg, DamagedGameFileIsIgnoredAsAWhole) {
  load(input_ports_game);
  Machine->input_ports[1].seq = make_seq({KEYCODE_Q});
  Machine->input_ports[3].default_value = 0x08;
  coin_count[0] = 4;
  dispensed_tickets = 2;
  std::vector<int> defaults, levels;
  // Each of the 32 stored levels equals its own position in the block, so a level read from the
  // wrong place shows up.
  for (int i = 0; i < 16; i++) {
    defaults.push_back(i);
    levels.push_back(16 + i);
  }
  reserve_mixer_channels(defaults, levels);
  input_port_save_settings();
  const std::vector<uint8_t> good = read_bytes(cfg_path("testgame"));
  const size_t tail = 4 + 32;  // tickets and mixer block
  // Everything before this offset is required: a file cut earlier is refused, one cut later loses
  // only the tickets or mixer levels.
  const size_t coins_end = good.size() - tail;

  struct Case {
    const char* what;
    // How many bytes of the good file are kept.
    size_t length;
    bool applied;
    uint32_t tickets;
    int mixer_levels;  // levels read from the block
  } cases[] = {
      {"magic only", 8, false, 0, 0},
      {"inside the stored defaults", 30, false, 0, 0},
      {"inside the working entries", coins_end - 16 - 3, false, 0, 0},
      {"inside the coin counters", coins_end - 5, false, 0, 0},
      {"inside the ticket count", coins_end + 2, true, 0, 0},
      {"inside the mixer block", coins_end + 4 + 20, true, 2, 20},
      {"whole", good.size(), true, 2, 32},
  };
  for (const Case& c : cases) {
    write_bytes(cfg_path("testgame"), std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(c.length)));
    clear_coins();
    // The good file holds 4, so 99 left in place means that the refused file did not touch the
    // counters.
    coin_count[0] = 99;
    // Levels loaded by the previous case would otherwise still be there.
    mixer_clear_loaded_levels();
    load(input_ports_game);
    if (c.applied) {
      EXPECT_EQ(Machine->input_ports[1].seq[0], KEYCODE_Q) << c.what;
      EXPECT_EQ(Machine->input_ports[3].default_value, 0x08) << c.what;
      EXPECT_EQ(coin_count[0], 4u) << c.what;
    } else {
      expect_ports_at_defaults();
      EXPECT_EQ(coin_count[0], 99u) << c.what;
    }
    EXPECT_EQ(dispensed_tickets, c.tickets) << c.what;
    EXPECT_EQ(mixer_loaded_level(0), c.mixer_levels > 0 ? 0 : 0xff) << c.what;
    // Position 25 is the current level of channel 9; a block cut after 20 bytes does not reach it,
    // though it does hold position 0.
    EXPECT_EQ(mixer_loaded_level(25), c.mixer_levels == 32 ? 25 : 0xff) << c.what;
  }

  // Stored defaults that differ from the game's current list.
  std::vector<uint8_t> changed = good;
  // Offset 27: the 12-byte header, the port start's 8 bytes and its empty count of 2, the button's
  // 4-byte type, then the low byte of the mask. 0x01 becomes 0x11.
  changed[12 + 8 + 2 + 4 + 1] ^= 0x10;  // the button's stored mask
  write_bytes(cfg_path("testgame"), changed);
  load(input_ports_game);
  expect_ports_at_defaults();
  // Another entry count.
  changed = good;
  // The low byte of the entry count, which goes from 9 to 8.
  changed[11] ^= 1;
  write_bytes(cfg_path("testgame"), changed);
  load(input_ports_game);
  expect_ports_at_defaults();
}

// Each row stores the default that was in force when it was saved and the sequence chosen by the
// user. The choice is taken only if that stored default equals the present one.
TEST_F(Cfg, DefaultsRecordAppliesOnlyWhereTheDefaultStillMatches) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    InputCode button1, button2;
  };
  Bytes v7;
  v7.str("ZOLTDEF").u8(7);
  v7.u32(IPT_BUTTON1).seq({KEYCODE_LCONTROL, CODE_OR, JOYCODE_1_BUTTON1}).seq({KEYCODE_Q});
  v7.u32(IPT_BUTTON2).seq({KEYCODE_Z}).seq({KEYCODE_W});  // stored default no longer matches
  Bytes v4;
  v4.str("ZOLTDEF").u8(4);
  // Version 4 has one key and one joystick code for the default, then the same pair for the chosen
  // sequence.
  v4.u32(IPT_BUTTON1).u16(0xff01 + KEYCODE_LCONTROL).u16(0xff01 + (JOYCODE_1_BUTTON1 - JOYCODE_1_LEFT));
  v4.u16(0xff01 + KEYCODE_Q).u16(0);
  Bytes cut = v7;
  // Cuts into the last code of the second row; the complete first row must then be dropped as
  // well.
  cut.b.resize(cut.b.size() - 3);
  Bytes bad_magic = v7;
  bad_magic.b[7] = 3;
  const Case cases[] = {
      {"version 7", v7.b, KEYCODE_Q, KEYCODE_LALT},
      {"version 4", v4.b, KEYCODE_Q, KEYCODE_LALT},
      {"cut short: nothing taken", cut.b, KEYCODE_LCONTROL, KEYCODE_LALT},
      {"unknown version", bad_magic.b, KEYCODE_LCONTROL, KEYCODE_LALT},
  };
  for (const Case& c : cases) {
    write_bytes(cfg_path("default"), c.file);
    // The load has to start from the built-in table: the third case expects KEYCODE_LCONTROL right
    // after the second one left KEYCODE_Q.
    input_defaults_load();
    EXPECT_EQ((*port_type_default_seq(IPT_BUTTON1))[0], c.button1) << c.what;
    EXPECT_EQ((*port_type_default_seq(IPT_BUTTON2))[0], c.button2) << c.what;
  }
}

// A file may put the previous marker on the working list's first entry;
// there is nothing before it, so the entry has no controls.
TEST_F(Cfg, PreviousMarkerOnTheFirstEntryRepeatsNothing) {
  Bytes f;
  f.str("ZOLTCFG").u8(8).u32(2);
  f.u32(IPT_PORT).u16(0).u16(0).seq({});
  f.u32(IPT_BUTTON1).u16(1).u16(1).seq({CODE_DEFAULT});
  f.u32(IPT_PORT).u16(0).u16(0).seq({CODE_PREVIOUS});
  f.u32(IPT_BUTTON1).u16(1).u16(1).seq({CODE_PREVIOUS});
  f.u32(0).u32(0).u32(0).u32(0);
  write_bytes(cfg_path("testgame"), f.b);
  load(input_ports_two);
  // Loading keeps the marker as it is; port_effective_seq resolves it when the controls are
  // needed.
  ASSERT_EQ(Machine->input_ports[0].seq[0], CODE_PREVIOUS);
  EXPECT_EQ((*port_effective_seq(&Machine->input_ports[0]))[0], CODE_NONE);
  // The second entry repeats the first, which has no controls, so it has none either.
  EXPECT_EQ((*port_effective_seq(&Machine->input_ports[1]))[0], CODE_NONE);
  hold({KEYCODE_LCONTROL});
  input_ports_vblank_update();
  // The default key of button 1 is held, yet the active-low bit stays 1. Falling back to the
  // default controls would give 0x00.
  EXPECT_EQ(input_port_read(0), 0x01);
}
