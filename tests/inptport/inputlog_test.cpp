#include <cstdint>
#include <set>
#include <vector>

#include "tests/support/inptport_rig.h"

namespace {

INPUT_PORTS_START(logged)
  PORT_START
  PORT_BIT(0x01, 0x01, IPT_BUTTON1)
  PORT_BIT(0x02, 0x00, IPT_BUTTON2 | IPF_TOGGLE)
  PORT_BIT_IMPULSE(0x04, 0x00, IPT_COIN1, 2)
  PORT_BIT(0x10, 0x00, IPT_JOYSTICK_UP | IPF_4WAY)
  PORT_BIT(0x20, 0x00, IPT_JOYSTICK_DOWN | IPF_4WAY)
  PORT_BIT(0x40, 0x00, IPT_JOYSTICK_LEFT | IPF_4WAY)
  PORT_BIT(0x80, 0x00, IPT_JOYSTICK_RIGHT | IPF_4WAY)
  PORT_START
  PORT_BIT(0x01, 0x00, IPT_SERVICE1 | IPF_RESETCPU)
  PORT_BIT(0x80, 0x80, IPT_VBLANK)
  PORT_DIPNAME(0x06, 0x02, "Lives")
  PORT_DIPSETTING(0x02, "3")
  PORT_START
  PORT_ANALOG(0xff, 0x80, IPT_PADDLE, 40, 6, 0x08, 0xf8)
INPUT_PORTS_END

const InputCode script_keys[] = {KEYCODE_LCONTROL, KEYCODE_LALT, KEYCODE_5, KEYCODE_UP, KEYCODE_DOWN,
                                 KEYCODE_LEFT,     KEYCODE_RIGHT, KEYCODE_9};

class InputLog : public InputPortRig {
 protected:
  // Runs frames of the scripted play (or, when live is false, with every
  // control left alone) and returns every value the game would have read,
  // in order: the three ports at the start of each vblank, the analog port
  // at one to three points of the frame, the first port after the vblank.
  std::vector<uint16_t> run(int frames, bool live) {
    std::vector<uint16_t> reads;
    uint32_t rng = 12345;
    for (int f = 0; f < frames; f++) {
      rng = rng * 1103515245u + 12345u;
      std::vector<InputCode> keys;
      for (int k = 0; k < 8; k++)
        if ((rng >> (8 + k)) & 1 && (rng >> (20 + k)) & 1) keys.push_back(script_keys[k]);
      hold(live ? keys : std::vector<InputCode>{});
      input_script_set_trackball(0, live ? static_cast<int>((rng >> 24) % 17) - 8 : 0, 0);
      fraction_num = fraction_den = 1;
      input_ports_vblank_update();
      for (int p = 0; p < 3; p++) reads.push_back(input_port_read(p));
      input_ports_frame_update();
      for (int i = 0; i <= f % 3; i++) {
        fraction_num = i + 1;
        fraction_den = 3;
        reads.push_back(input_port_read(2));
      }
      reads.push_back(input_port_read(0));
    }
    return reads;
  }

  FakeFileHandle* open_log(int write) { return osd_fopen("played", nullptr, FILETYPE_INPUTLOG, write); }
};

}  // namespace

TEST_F(InputLog, SixHundredFramesPlayBackInTheSameOrder) {
  options.record = open_log(1);
  ASSERT_NE(options.record, nullptr);
  load(input_ports_logged);
  const std::vector<uint16_t> recorded = run(600, true);
  const int recorded_resets = resets;
  osd_fclose(options.record);
  options.record = nullptr;

  // The script does move everything: every control of the first port,
  // the reset entry and the analog port change.
  uint16_t ever_set = 0, ever_clear = 0xffff;
  std::set<uint16_t> analog_values;
  size_t at = 0;
  for (int f = 0; f < 600; f++) {
    ever_set |= recorded[at];
    ever_clear &= recorded[at];
    for (int i = 0; i <= f % 3; i++) analog_values.insert(recorded[at + 3 + static_cast<size_t>(i)]);
    at += 3 + static_cast<size_t>(f % 3) + 1 + 1;
  }
  ASSERT_EQ(at, recorded.size());
  EXPECT_EQ(ever_set & ~ever_clear & 0xff, 0xf7);
  EXPECT_GT(recorded_resets, 5);
  EXPECT_GT(analog_values.size(), 20u);

  // The log holds 20 ports per update (the settings load runs one) and
  // each analog read between them.
  const int analog_reads = 200 * (1 + 2 + 3) + 600;
  EXPECT_EQ(read_bytes(inp_ + "/played.inp").size(), static_cast<size_t>(2 * (20 * 601 + analog_reads)));

  resets = 0;
  options.playback = open_log(0);
  ASSERT_NE(options.playback, nullptr);
  load(input_ports_logged);
  const std::vector<uint16_t> played = run(600, false);
  EXPECT_EQ(played, recorded);
  EXPECT_EQ(resets, recorded_resets);
  EXPECT_EQ(count_log("End of playback file reached: playback stopped\n"), 0);
  osd_fclose(options.playback);
  options.playback = nullptr;
}

// Playback that runs out of data says so once, stops, and from then on the
// ports take the computed values: no partial frame is fed into them.
TEST_F(InputLog, EndOfPlaybackKeepsTheComputedValues) {
  static INPUT_PORTS_START(one)
    PORT_START
    PORT_BIT(0x01, 0x00, IPT_BUTTON1)
    PORT_BIT(0x02, 0x00, IPT_BUTTON2)
  INPUT_PORTS_END
  options.record = open_log(1);
  hold({KEYCODE_LCONTROL});
  load(input_ports_one);
  for (int f = 0; f < 3; f++) input_ports_vblank_update();
  osd_fclose(options.record);
  options.record = nullptr;
  std::vector<uint8_t> bytes = read_bytes(inp_ + "/played.inp");
  ASSERT_EQ(bytes.size(), 4u * 40);
  bytes.pop_back();  // the last update loses its final byte
  write_bytes(inp_ + "/played.inp", bytes);

  options.playback = open_log(0);
  hold({KEYCODE_LALT});
  load(input_ports_one);  // update 1
  std::vector<uint16_t> values;
  for (int f = 0; f < 5; f++) {
    input_ports_vblank_update();
    values.push_back(input_port_read(0));
  }
  EXPECT_EQ(values, (std::vector<uint16_t>{0x01, 0x01, 0x02, 0x02, 0x02}));
  EXPECT_EQ(count_log("End of playback file reached: playback stopped\n"), 1);
  osd_fclose(options.playback);
  options.playback = nullptr;
}
