// The test cartridge run by the program's main on the real Neo-Geo machine:
// both CPUs, the scheduler and the board, headless, to a given frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "driver.h"
#include "drivers/neogeo.h"
#include "input.h"
#include "support/display_rig.h"
#include "msdos/msdos.h"
#include "platform/presenter.h"
#include "platform/vesa.h"
#include "support/audio_scene.h"
#include "support/cart.h"
#include "support/machine_scene.h"
#include "support/test_games.h"
#include "support/zipbuilder.h"
#include "support/ui_script.h"
#include "ui/usrintrf.h"

namespace {

using namespace zolt_test;

// What the cartridge left at the frame the run stopped at.
struct CartState {
  bool taken = false;
  std::vector<uint16_t> ram;  // the work RAM as 68000 words
  uint16_t fix_title = 0;     // fix map word of the title's first letter
  uint16_t sprite1_x = 0;     // sprite 1's x word
  int z80_reply = -1;
  uint16_t at(uint32_t address) const { return ram[(address - CART_WORK_RAM) / 2]; }
  uint32_t at_long(uint32_t address) const { return uint32_t{at(address)} << 16 | at(address + 2); }
  // CRC-32 of the work RAM as the 68000 sees it (most significant byte first).
  uint32_t checksum() const {
    std::vector<uint8_t> bytes;
    for (uint16_t w : ram) bytes.insert(bytes.end(), {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
    return ZipBuilder::crc_of(bytes);
  }
};

CartState taken;
int stop_frame = 0;

void frame_hook(int frame) {
  if (frame != stop_frame || !neo_ram || !neo_video.vram) return;
  taken.taken = true;
  taken.ram.assign(neo_ram, neo_ram + CART_WORK_RAM_SIZE / 2);
  taken.fix_title = neo_video.vram[0x7000 + 4 * 32 + 4];
  taken.sprite1_x = neo_video.vram[0x8401];
  taken.z80_reply = neo_irq.z80_reply;
}

class NeoCartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    old_list_ = driver_list;
    driver_list = game_list;
    for (const char* d : {"NVRAM", "CFG", "HI", "INP", "MEMCARD"}) scene_.dir().mkdir(d);
    zolt_test::display_run_reset();
    pcmodel::presenter_setup(pcmodel::Sink::memory);  // headless: the display shows in memory
    pcmodel::reset_display_models();
    TimedAudio::use(10000);  // the sound output on the fake clock
    sound_restore_chip_table();
    zolt_test::ui_script_reset();
    taken = CartState{};
  }
  void TearDown() override {
    zolt_test::display_run_reset();
    pcmodel::presenter_setup(pcmodel::Sink::none);
    pcmodel::reset_display_models();
    pcmodel::seal_reset();
    pcmodel::use_real_time();
    sound_restore_chip_table();
    zolt_test::ui_script_reset();
    driver_list = old_list_;
  }
  // Runs main to frame `frames` without a keyboard or a terminal, so the
  // ROM loader's warnings ask for no key; *out gets what stays on the
  // console, standard output then standard error.
  int run(int frames, std::vector<std::string> args, std::string* out) {
    stop_frame = frames;
    zolt_test::ui_script_quit_after(frames);
    zolt_test::ui_script_set_frame_hook(frame_hook);
    args.insert(args.begin(), "zolt");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!std::freopen("/dev/null", "r", stdin)) return -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = zolt_main(static_cast<int>(args.size()), argv.data());
    *out = console_text(testing::internal::GetCapturedStdout());
    *out += console_text(testing::internal::GetCapturedStderr());
    return rc;
  }

  StartupScene scene_;
  const GameDefinition* const* old_list_ = nullptr;
};

TEST_F(NeoCartRun, RunsToItsSixtiethFrame) {
  std::string out;
  ASSERT_EQ(run(60, {"nam1975", "-rompath", cart_zip_dir()}, &out), 0) << out;
  EXPECT_NE(out.find("nam_c6.rom   NO GOOD DUMP KNOWN\nWARNING: the game might not run correctly.\n"),
            std::string::npos)
      << out;
  ASSERT_TRUE(taken.taken);
  const CartState& s = taken;

  EXPECT_EQ(s.at_long(CART_RAM_MAGIC), static_cast<uint32_t>(CART_MAGIC));  // started, no exception taken
  EXPECT_EQ(s.at(CART_RAM_CART_OK), 1);
  const uint16_t frames = s.at(CART_RAM_FRAMES);
  EXPECT_EQ(frames, 59);  // the frame's own vblank is taken after the frame is shown
  EXPECT_EQ(s.at(CART_RAM_GAME_CALLS), frames);
  EXPECT_EQ(s.at(CART_RAM_RASTERS), 0);  // the vblank machine never raises the raster interrupt

  // The board as the system ROM read it: territory "Europe" with bit 15 at
  // reset, the controls and DIP switches at their defaults.
  EXPECT_EQ(s.at(CART_RAM_TERRITORY), 0x8002);
  EXPECT_EQ(s.at(CART_RAM_P1), 0xffff);
  EXPECT_EQ(s.at(CART_RAM_P2), 0xff00);
  EXPECT_EQ(s.at(CART_RAM_START), 0xff00);
  EXPECT_EQ(s.at(CART_RAM_COINS), 0x27);
  EXPECT_EQ(s.at(CART_RAM_TEST), 0x00c0);

  // A command every eight frames, each answered by the Z80 with command | 0x80.
  EXPECT_EQ(s.at(CART_RAM_COMMANDS), frames / 8);
  EXPECT_EQ(s.at(CART_RAM_ANSWERS), frames / 8 - 1);
  EXPECT_EQ(s.at(CART_RAM_COMMAND), 1 + (frames / 8 - 1) % 3);
  EXPECT_EQ(s.at(CART_RAM_REPLY), 0x80 | (1 + (frames / 8 - 2) % 3));
  EXPECT_EQ(s.z80_reply, 0x80 | s.at(CART_RAM_COMMAND));

  // Video RAM: 1337 words at start-up, 7 a frame, 2 more every eighth
  // frame, one per call of the cartridge's routine.
  EXPECT_EQ(s.at_long(CART_RAM_VRAM_WRITES), 1337u + 7u * frames + 2u * (frames / 8) + s.at(CART_RAM_GAME_CALLS));
  EXPECT_EQ(s.fix_title, 'Z');
  EXPECT_EQ(s.sprite1_x, (48 + (frames & 0x7f)) << 7);

  // The whole work RAM, stack included: later changes of the machine that
  // keep the cartridge's behaviour keep this value.
  EXPECT_EQ(s.checksum(), 0xdd6f1e2bu) << std::hex << s.checksum();
}

TEST_F(NeoCartRun, UnknownRomListEndsAtOnce) {
  std::string out;
  EXPECT_EQ(run(1, {"kof98"}, &out), 1);
  EXPECT_EQ(out, "kof98: the ROM list of this game is not known to this build\n");
  EXPECT_FALSE(taken.taken);
}

}  // namespace
