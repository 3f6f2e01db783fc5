// Whole runs of the test driver, from the program's main to its exit: the
// set-up order, frames, NVRAM and settings kept between runs, the start-up
// screens and one console line per failed stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "driver.h"
#include "common.h"
#include "log.h"
#include "msdos/audio.h"
#include "support/display_rig.h"
#include "msdos/video.h"
#include "msdos/msdos.h"
#include "osdepend.h"
#include "platform/presenter.h"
#include "platform/vesa.h"
#include "support/audio_scene.h"
#include "support/display_lock.h"
#include "support/machine_scene.h"
#include "support/test_driver.h"
#include "support/ui_script.h"
#include "ui/usrintrf.h"
#include "unzip.h"
#include "zolt.h"

using namespace zolt_test;

namespace {

// The tests start the emulator through run_main with a command line, let a scripted user interface
// end it, and then compare console text, files on disk and counters with what the run should have
// left. A frame hook looks at state that exists only while the game runs, and passes it out
// through static variables. The counters and scripts are shared by the whole process, so a test
// that runs the program repeatedly calls reset_logs between runs and sets the script again before
// the next one. Two table tests at the end call the depth and orientation choices directly, with
// no run at all.
class Lifecycle : public MachineScene {};

// What follows a failed VESA search on the console.
constexpr const char* NO_VESA_CAUSES =
    "Possible causes:\n"
    "1) Your video card does not support VESA modes at all. Almost all\n"
    "   video cards support VESA modes natively these days, so you probably\n"
    "   have an older card; a VESA driver may help.\n"
    "2) Your video card needs a VESA driver (a TSR) to be loaded first.\n"
    "3) Your VESA implementation does not offer this mode in this depth:\n"
    "   try another \"-vesamode\", a smaller size or \"-depth 8\".\n";

TEST_F(Lifecycle, RunsToTheQuitAndKeepsNvramAndSettings) {
  zolt_test::ui_script_quit_after(120);
  std::string out;
  EXPECT_EQ(run_main({"testdrv"}, &out), 0);
  // More than 20 frames were drawn: the close tells their average rate.
  EXPECT_EQ(out.rfind("Average FPS: ", 0), 0u) << out;
  // The prefix check alone would let further lines through; a single newline proves that the
  // average rate is the only thing printed.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_EQ(ui_frame_count(), 120);
  EXPECT_EQ(frame_state.updates, 119);  // the quitting frame is not shown
  EXPECT_EQ(testdrv_log.eofs, 119);
  EXPECT_EQ(testdrv_log.game_inits, 1);
  EXPECT_EQ(testdrv_log.machine_inits, 1);
  EXPECT_EQ(ui_startup_counts.disclaimers, 1);  // no settings yet
  EXPECT_EQ(testdrv_log.nvram_loads, 1);
  EXPECT_EQ(testdrv_log.nvram_loads_from_file, 0);
  EXPECT_EQ(testdrv_log.nvram_saves, 1);
  // The display was a VESA mode, shown on the memory sink, and is back in
  // text mode.
  EXPECT_EQ(pcmodel::presented_frames(), 119);
  // The memory sink still holds the last picture after the run, so its size can be read although
  // the display is already closed.
  EXPECT_EQ(pcmodel::memory_sink_image().width, 640);
  EXPECT_EQ(pcmodel::memory_sink_image().height, 480);
  EXPECT_EQ(dos::screen, nullptr);
  EXPECT_EQ(video.display_opened, 0);
  EXPECT_EQ(stream_data_created(), 1);  // the stream started and stopped once
  EXPECT_EQ(stream_data_destroyed(), 1);
  // The region's memory is still there when the driver's init runs; it is given up later, before
  // the first frame.
  EXPECT_FALSE(testdrv_log.user_region_at_init == 0);
  std::string nv = scene.read("NVRAM/testdrv.nv");
  // This has to be an ASSERT: a missing file reads as an empty string, and the next check indexes
  // the first byte.
  ASSERT_EQ(nv.size(), TD_NVRAM_SIZE);
  EXPECT_EQ(static_cast<uint8_t>(nv[0]), 1);  // one run reached the CPU
  EXPECT_FALSE(scene.read("CFG/testdrv.cfg").empty());

  // The second run finds both: no disclaimer, NVRAM loaded from the file.
  reset_logs();
  // Ten frames stay below the more than 20 needed for the average rate line, so this run is
  // expected to print nothing.
  zolt_test::ui_script_quit_after(10);
  EXPECT_EQ(run_main({"testdrv"}, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ui_startup_counts.disclaimers, 0);
  EXPECT_EQ(testdrv_log.nvram_loads_from_file, 1);
  nv = scene.read("NVRAM/testdrv.nv");
  ASSERT_EQ(nv.size(), TD_NVRAM_SIZE);
  // The first byte counts runs. A 2 needs both halves of the round trip: the 1 saved by the first
  // run was loaded, then raised and saved again. A fresh start would give 1.
  EXPECT_EQ(static_cast<uint8_t>(nv[0]), 2);
}

// Ctrl+C (SIGINT) or a termination request (SIGTERM) during a run ends it
// as the quit key does: the NVRAM, the settings and the input log with its
// header are on disk afterwards.
TEST_F(Lifecycle, InterruptOrTerminateEndsTheRunAndKeepsItsFiles) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    // The files of the previous signal must go first. Otherwise the SIGTERM pass would find those
    // written in the SIGINT pass, and the checks below would hold even if nothing had been saved.
    std::filesystem::remove_all(scene.dir() / "NVRAM");
    std::filesystem::remove_all(scene.dir() / "CFG");
    std::filesystem::remove_all(scene.dir() / "INP");
    reset_logs();
    // The hook captures nothing, so what it shares with the test is static. Statics keep their
    // values from one pass of the loop to the next, which is why both are assigned again below and
    // not just initialized.
    static int raised_at;
    static int sig;
    sig = signal_number;
    raised_at = 0;
    zolt_test::ui_script_set_frame_hook([](int frame) {
      if (frame == 5) {
        raised_at = frame;
        // raise returns only after the handler has run, so the request is already noted when the
        // hook returns to frame 5.
        std::raise(sig);
      }
    });
    // A backstop: if the signal were ignored, the run would still end at frame 1000 and fail the
    // frame count, where otherwise it would never return.
    zolt_test::ui_script_quit_after(1000);
    std::string out;
    EXPECT_EQ(run_main({"testdrv", "-record", "rec"}, &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(raised_at, 5);
    EXPECT_EQ(ui_frame_count(), 5);  // the frame it came in is the last
    EXPECT_EQ(testdrv_log.nvram_saves, 1);
    EXPECT_EQ(scene.read("NVRAM/testdrv.nv").size(), TD_NVRAM_SIZE);
    EXPECT_FALSE(scene.read("CFG/testdrv.cfg").empty());
    std::string rec = scene.read("INP/rec.inp");
    ASSERT_GE(rec.size(), 32u);
    // The header opens with the game's name padded with zero bytes to 32: 7 letters and 25 zeros.
    // The size check above keeps a short file from being compared.
    EXPECT_EQ(rec.substr(0, 32), "testdrv" + std::string(25, '\0'));
  }
}

// A set with a wrong CRC, run with no keyboard and no terminal (standard
// input at its end): the warning is shown and the game runs on at once.
TEST_F(Lifecycle, WarningsWithNoKeyboardOrTerminalRunOnWithoutWaiting) {
  ZipBuilder zip;
  zip.member("td_prog.bin", testdrv_rom("td_prog.bin"));
  zip.member("td_gfx.bin", testdrv_rom("td_gfx.bin"), true);
  std::vector<uint8_t> user = testdrv_rom("td_user.bin");
  // Inverting one byte keeps the length as it was, so the member differs from the expected ROM by
  // its contents, and thus its CRC, and not by its size.
  user[0] ^= 0xff;
  zip.member("td_user.bin", user, true);
  ASSERT_TRUE(zip.write(scene.dir() / "ROMS/testdrv.zip"));
  // The archive was replaced on disk, so anything remembered of an earlier one with the same path
  // has to be dropped before the run opens it.
  zip_cache_clear();
  zolt_test::ui_script_quit_after(3);
  std::string out;
  EXPECT_EQ(run_main({"testdrv"}, &out), 0);
  EXPECT_NE(out.find("WRONG CRC"), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: the game might not run correctly.\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Press any key"), std::string::npos) << out;
  // Reaching the scripted third frame shows that the run went past the warning; a wait for a key
  // would have hung here.
  EXPECT_EQ(ui_frame_count(), 3);
}

// Follows one picture from the gfx ROM through the driver's drawing to the bitmap handed to the
// display. The pixels are copied inside the hook because the bitmap is freed when the run ends;
// afterwards only its address is compared.
TEST_F(Lifecycle, FramePresentsTheScreenBitmapDrawnByTheDriver) {
  zolt_test::ui_script_quit_after(3);
  static std::vector<int> drawn;
  static Bitmap* shown;
  drawn.clear();
  shown = nullptr;
  zolt_test::ui_script_set_frame_hook([](int frame) {
    if (frame != 2) return;
    Bitmap* b = Machine->screen_bitmap;
    shown = b;
    // The visible area starts at column 8 and row 16 of the bitmap, so this reads its first 8 x 8
    // pixels. The cast fits the 16-bit depth checked below; at another depth the index would land
    // on the wrong pixels.
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) drawn.push_back(reinterpret_cast<uint16_t*>(b->line[16 + y])[8 + x]);
  });
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(frame_state.updates, 2);
  EXPECT_EQ(frame_state.last_bitmap, shown);
  // The driver draws the third frame too, but the quit comes before it is shown: three draws
  // against two updates.
  EXPECT_EQ(testdrv_log.video_updates, 3);
  // Element 1 of the one-plane set (bytes 8-15 of the gfx ROM, one row a
  // byte, leftmost pixel in bit 7) at the visible area's top left.
  std::vector<uint8_t> gfx = testdrv_rom("td_gfx.bin");
  // Each ROM byte is spread into eight pens from the left. A byte of 0xA0, for example, gives 1,
  // 0, 1 and then five zeros, since x = 0 takes bit 7.
  std::vector<int> expected;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) expected.push_back((gfx[8 + y] >> (7 - x)) & 1);
  EXPECT_EQ(drawn, expected);
  // The 304x224 game at 16 bits and 60 frames a second, its visible area
  // from 8, 16 shown 2 x 2 on 640x480.
  EXPECT_EQ(video.depth, 16);
  EXPECT_EQ(video.fps, 60);
  EXPECT_EQ(video.gfx_width, 640);
  EXPECT_EQ(video.gfx_height, 480);
  // Doubling gives 608 x 448, which fits 640x480; a factor of 3 would already need 912 columns.
  EXPECT_EQ(video.xmultiply, 2);
  EXPECT_EQ(video.ymultiply, 2);
  EXPECT_EQ(video.gfx_display_columns, 304);
  EXPECT_EQ(video.gfx_display_lines, 224);
  EXPECT_EQ(video.game_visible_area.min_x, 8);
  // The last visible line is inclusive: 16 + 224 - 1 = 239.
  EXPECT_EQ(video.game_visible_area.max_y, 239);
}

// Under X the game's display opens in the window at 640x480 and closes
// when the run ends; headless the same run shows on the memory sink.
TEST_F(Lifecycle, TheDisplayOpensInTheWindowUnderXElseOnTheMemorySink) {
  const std::string display = scene.x_display();
  // Declared outside the block below so that the lock is held for the whole test, through the run
  // and the checks after it.
  std::unique_ptr<DisplayLock> lock;
  bool window = false;
  if (!display.empty()) {
    setenv("DISPLAY", display.c_str(), 1);
    lock = std::make_unique<DisplayLock>(display);
    window = pcmodel::presenter_setup(pcmodel::Sink::window);
    // An X display may be named and still refuse a window. The run then uses the memory sink, and
    // the flag selects the expectations that belong to it.
    if (!window) pcmodel::presenter_setup(pcmodel::Sink::memory);
  }
  static bool open_in_run;
  static int run_w, run_h;
  open_in_run = false;
  run_w = run_h = 0;
  zolt_test::ui_script_set_frame_hook([](int frame) {
    if (frame != 3) return;
    // The window's state and size are taken during frame 3, because the window is closed by the
    // time run_main returns.
    open_in_run = pcmodel::window_is_open();
    run_w = pcmodel::window_width();
    run_h = pcmodel::window_height();
  });
  zolt_test::ui_script_quit_after(4);
  std::string out;
  EXPECT_EQ(run_main({"testdrv"}, &out), 0);
  EXPECT_EQ(out, "");
  if (window) {
    EXPECT_TRUE(open_in_run);
    EXPECT_EQ(run_w, 640);
    EXPECT_EQ(run_h, 480);
    EXPECT_FALSE(pcmodel::window_is_open());
  } else {
    EXPECT_EQ(pcmodel::presented_frames(), 3);
    EXPECT_EQ(pcmodel::memory_sink_image().width, 640);
    EXPECT_EQ(pcmodel::memory_sink_image().height, 480);
  }
  EXPECT_EQ(dos::screen, nullptr);
  // The sink and the environment variable belong to the process and outlive this test, so both are
  // put back for those that follow.
  pcmodel::presenter_setup(pcmodel::Sink::none);
  unsetenv("DISPLAY");
}

TEST_F(Lifecycle, SkippedFramesAreNeitherDrawnNorBlittedButHaveTheirSound) {
  // Level 11 draws the first frame of every twelve.
  zolt_test::ui_script_quit_after(14);
  EXPECT_EQ(run_main({"testdrv", "-frameskip", "11"}), 0);
  // With one frame drawn in twelve, frames 1 and 13 are drawn out of 14.
  EXPECT_EQ(testdrv_log.video_updates, 2);
  // An update is counted for skipped frames as well, 13 without the quitting one, while blits
  // count only the two that were drawn. The sound total below follows the updates: 44100 samples a
  // second at 60 frames a second are 735 a frame.
  EXPECT_EQ(frame_state.updates, 13);
  EXPECT_EQ(frame_state.blits, 2);
  EXPECT_EQ(pcmodel::presented_frames(), 2);
  // Every frame's sound reached the device.
  EXPECT_EQ(stream_samples_committed(), 13 * 735);
}

// The cases cancel at either start-up screen, with and without settings on disk. The second row
// shows the order: the disclaimer is accepted first, and only then can the warnings be cancelled.
TEST_F(Lifecycle, CancelledStartupScreenEndsTheRunWithoutSavingAnything) {
  struct Case {
    const char* name;
    bool settings_exist;
    bool cancel_disclaimer;
    bool cancel_warnings;
    const char* game;
    int disclaimers;
    int warnings_shown;
  } cases[] = {
      {"disclaimer", false, true, false, "testdrv", 1, 0},
      {"warnings, no settings", false, false, true, "testdrvw", 1, 1},
      {"warnings with settings", true, false, true, "testdrvw", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_logs();
    // Existing settings suppress the disclaimer, so files left by an earlier case would change
    // which screens appear.
    std::remove((scene.dir() / "CFG/testdrv.cfg").c_str());
    std::remove((scene.dir() / "CFG/testdrvw.cfg").c_str());
    if (c.settings_exist) {
      write_settings(c.game);
      // No NVRAM file may exist before the run; otherwise the check below could not tell an old
      // file from one this run saved.
      std::remove((scene.dir() / "NVRAM/" + c.game + ".nv").c_str());
    }
    zolt_test::ui_script_answer_startup(c.cancel_disclaimer ? zolt_test::Answer::cancel : zolt_test::Answer::accept,
                                        c.cancel_warnings ? zolt_test::Answer::cancel : zolt_test::Answer::accept);
    std::string out;
    EXPECT_EQ(run_main({c.game}, &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ui_startup_counts.disclaimers, c.disclaimers);
    EXPECT_EQ(ui_startup_counts.warnings, c.warnings_shown);
    EXPECT_EQ(testdrv_log.slices, 0);
    EXPECT_EQ(testdrv_log.nvram_loads + testdrv_log.nvram_saves, 0);
    EXPECT_EQ(scene.read("NVRAM/" + std::string(c.game) + ".nv"), "");
    // This works in both directions: without earlier settings none may be created by the cancelled
    // run, and settings that were there must still be there.
    EXPECT_EQ(scene.read("CFG/" + std::string(c.game) + ".cfg").empty(), !c.settings_exist);
    // The sound stream had already been started when the screens came up, so a cancel has to pass
    // through the normal shutdown.
    EXPECT_EQ(stream_data_destroyed(), 1);
    EXPECT_EQ(dos::screen, nullptr);  // the display was closed
  }
}

// Settings on disk silence the disclaimer but not the warnings. The one NVRAM save shows that the
// game went on to a complete run afterwards.
TEST_F(Lifecycle, WarningsAreShownToAGameWithSettingsAndNoDisclaimer) {
  write_settings("testdrvw");
  zolt_test::ui_script_quit_after(2);
  EXPECT_EQ(run_main({"testdrvw"}), 0);
  EXPECT_EQ(ui_startup_counts.disclaimers, 0);
  EXPECT_EQ(ui_startup_counts.warnings, 1);
  EXPECT_EQ(testdrv_log.nvram_saves, 1);
}

TEST_F(Lifecycle, DisposedRegionKeepsItsLengthButNotItsMemory) {
  zolt_test::ui_script_quit_after(2);
  static bool checked;
  checked = false;
  static int slots, disposed;
  static uint32_t size_by_number;
  static uint8_t* base_by_number;
  slots = disposed = 0;
  size_by_number = 0;
  // Primed with a non-null value, so the nullptr expected at the end can only come from the lookup
  // made in the hook.
  base_by_number = reinterpret_cast<uint8_t*>(1);
  zolt_test::ui_script_set_frame_hook([](int frame) {
    if (frame != 1) return;
    for (const MemoryRegion& r : Machine->regions) {
      if (r.number != REGION_USER1) continue;
      slots++;
      // The comparison adds 1 only for a slot that has lost its memory but kept its full length.
      // Together with the slot count it shows that there is exactly one such entry for the region.
      disposed += r.base == nullptr && r.length == TD_USER_SIZE;
    }
    // A region that was not disposed of still has its memory, which also proves that the hook got
    // this far.
    checked = memory_region_base(REGION_CPU1) != nullptr;
    size_by_number = memory_region_size(REGION_USER1);
    base_by_number = memory_region_base(REGION_USER1);
  });
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(slots, 1);
  EXPECT_EQ(disposed, 1);
  EXPECT_EQ(size_by_number, TD_USER_SIZE);  // found by its number without memory
  EXPECT_EQ(base_by_number, nullptr);
  EXPECT_EQ(testdrv_log.user_region_at_init, 1);
}

TEST_F(Lifecycle, BufferedSpriteRamLivesWhileTheVideoIsOpen) {
  static uint8_t* block;
  static int size, aliases_agree;
  block = nullptr;
  size = aliases_agree = 0;
  zolt_test::ui_script_set_frame_hook([](int) {
    block = buffered_spriteram;
    size = spriteram_size;
    // The three pointers are views of one block at different widths, so they must all hold the
    // same address.
    aliases_agree = reinterpret_cast<uint8_t*>(buffered_spriteram16) == block &&
                    reinterpret_cast<uint8_t*>(buffered_spriteram32) == block;
  });
  zolt_test::ui_script_quit_after(2);
  static std::vector<std::string> lines;
  lines.clear();
  log_set_sink([](const char* text) { lines.push_back(text); });
  EXPECT_EQ(run_main({"testdrvs"}), 0);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(size, 0x100);
  EXPECT_EQ(aliases_agree, 1);
  EXPECT_EQ(buffered_spriteram, nullptr);  // freed with the video
  EXPECT_EQ(buffered_spriteram16, nullptr);
  const std::string no_buffer = "vh_open():  Video buffers spriteram but spriteram_size is 0\n";
  EXPECT_EQ(std::find(lines.begin(), lines.end(), no_buffer), lines.end());

  reset_logs();
  // The first run left a non-null address in the variable, so finding nullptr after the second
  // proves that the hook ran and saw no buffer.
  zolt_test::ui_script_set_frame_hook([](int) { block = buffered_spriteram; });
  zolt_test::ui_script_quit_after(2);
  EXPECT_EQ(run_main({"testdrvn"}), 0);
  // The collected lines are not cleared between the two runs. The message was shown to be absent
  // after the first, so its presence now belongs to the second.
  log_set_sink(nullptr);
  EXPECT_EQ(block, nullptr);
  EXPECT_NE(std::find(lines.begin(), lines.end(), no_buffer), lines.end());
}

// One console line per failed run, whatever stage failed, and everything
// started is stopped again.
TEST_F(Lifecycle, EachFailedStagePrintsExactlyItsOwnLine) {
  // The rows follow the order of start-up, from the platform to the sound, so a later row has more
  // to undo. The arranging functions break a single stage by changing global state or the ROM
  // files.
  struct Case {
    const char* name;
    void (*arrange)(const TempDir& dir);
    const char* game;
    std::string console;
  } cases[] = {
      {"platform", [](const TempDir&) { zolt_platform_startup = [] { return 1; }; }, "testdrv",
       "Unable to initialize system\n"},
      {"missing rom", [](const TempDir& dir) { testdrv_write_roms(dir, "td_gfx.bin"); }, "testdrv",
       testdrv_missing_report("td_gfx.bin")},
      {"cpu", [](const TempDir&) { testdrv_script.context_size = 0; }, "testdrv",
       "Unable to initialize machine emulation\n"},
      {"display", [](const TempDir&) { pcmodel::card_caps().clear(); }, "testdrv",
       "\nNo 16-bit 1024x768 VESA mode available.\n" + std::string(NO_VESA_CAUSES)},
      {"gfx", [](const TempDir&) {}, "testdrvg", "Out of memory decoding gfx\n"},
      {"driver video", [](const TempDir&) { testdrv_script.video_start_result = 1; }, "testdrv",
       "Unable to start video emulation\n"},
      {"sound", [](const TempDir&) { sndintf[SOUND_AY8910].sound_num = 7; }, "testdrv",
       "Unable to start audio emulation\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_logs();
    // The full ROM set is written before the case is arranged, because the missing-ROM case writes
    // it again without one member; the other order would repair the fault.
    testdrv_write_roms(scene.dir());
    c.arrange(scene.dir());
    zolt_test::ui_script_quit_after(2);
    std::string out;
    EXPECT_EQ(run_main({c.game}, &out), 1);
    EXPECT_EQ(out, c.console);
    // The platform case replaced this hook with one that fails; left in place, it would stop all
    // later cases at the first stage.
    zolt_platform_startup = osd_startup;
    EXPECT_EQ(video.display_opened, 0);
    EXPECT_EQ(dos::screen, nullptr);
    // A driver video that started is stopped again.
    const bool video_started = testdrv_log.video_starts > 0 && testdrv_script.video_start_result == 0;
    // A start that fails is not paired with a stop. The driver video case therefore expects 0
    // although the start was called, while the sound case, which fails after a good start, expects
    // 1.
    EXPECT_EQ(testdrv_log.video_stops, video_started ? 1 : 0);
    EXPECT_EQ(audio_stream.started, 0);
    EXPECT_EQ(testdrv_log.slices, 0);
    EXPECT_EQ(Machine->input_ports, nullptr);
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++) EXPECT_EQ(Machine->regions[i].base, nullptr);
    EXPECT_EQ(Machine->screen_bitmap, nullptr);
  }
}

// A file that cannot be written at exit is told on the console, naming the
// file and the reason, and logged; the run still ends with its own result.
TEST_F(Lifecycle, UnwritableNvramOrSettingsAreLogged) {
  struct Case {
    const char* dir;
    const char* logged;
    int nvram_saves;
    const char* told;
  } cases[] = {
      {"NVRAM", "could not write testdrv.nv; battery-backed memory is not saved\n", 0,
       "Could not save NVRAM/testdrv.nv: Not a directory\n"},
      {"CFG", "could not write testdrv.cfg; the input settings are not saved\n", 1,
       "Could not save CFG/default.cfg: Not a directory\nCould not save CFG/testdrv.cfg: Not a directory\n"},
  };
  static std::vector<std::string> lines;
  log_set_sink([](const char* text) { lines.push_back(text); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    reset_logs();
    lines.clear();
    std::string path = scene.dir() / c.dir;
    std::filesystem::remove_all(path);
    // With a regular file in place of the directory, opening a path below it fails with "Not a
    // directory". Unlike removed write permission, this also holds for a process run as root.
    scene.dir().file(c.dir, std::string("a file, not a directory"));
    zolt_test::ui_script_quit_after(2);
    std::string out;
    EXPECT_EQ(run_main({"testdrv"}, &out), 0);
    EXPECT_EQ(out, c.told);
    // Cuts the expected console text after its first newline and looks for that line in the log.
    // For the settings case this is the default.cfg line; the game's own file is covered by the
    // second search below.
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(c.told).substr(0, std::string(c.told).find('\n') + 1)),
              lines.end());
    // The driver's load is called once in both cases, even when there is no NVRAM file to open.
    EXPECT_EQ(testdrv_log.nvram_loads, 1);
    EXPECT_EQ(testdrv_log.nvram_saves, c.nvram_saves);  // never handed a file that did not open
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.logged), lines.end());
    std::filesystem::remove(path);
    scene.dir().mkdir(c.dir);
  }
  log_set_sink(nullptr);
}

// Without direct RGB the depth is 16 whatever was asked. With it, the result is 15 unless 32 is
// requested, or no depth is requested and the game needs 6 bits per gun; an explicit 15 wins over
// that need.
TEST(Orientation, DepthTable) {
  struct Case {
    uint32_t attributes;
    int option;
    int depth;
  } cases[] = {
      {0, 0, 16},
      {0, 15, 16},
      {0, 32, 16},
      {VIDEO_RGB_DIRECT, 0, 15},
      {VIDEO_RGB_DIRECT, 16, 15},
      {VIDEO_RGB_DIRECT, 32, 32},
      {VIDEO_RGB_DIRECT, 8, 15},
      {VIDEO_RGB_DIRECT | VIDEO_NEEDS_6BITS_PER_GUN, 0, 32},
      {VIDEO_RGB_DIRECT | VIDEO_NEEDS_6BITS_PER_GUN, 15, 15},
      {VIDEO_NEEDS_6BITS_PER_GUN, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attributes " << c.attributes << " option " << c.option);
    EXPECT_EQ(choose_color_depth(c.attributes, c.option), c.depth);
  }
}

// In the results, 1 flips x, 2 flips y and 4 swaps the axes. Turning right exchanges the two flips
// and then toggles 5: a game flipped in x goes from 1 to 2, and 2 ^ 5 = 7. The user interface
// value is built from the options alone, so it is 5 there. Norotate drops the game's own
// orientation before the options are applied.
TEST(Orientation, RotationAndFlipOptions) {
  struct Case {
    uint32_t flags;
    int norotate, ror, rol, flipx, flipy;
    int orientation, ui;
  } cases[] = {
      {ROT0, 0, 0, 0, 0, 0, ROT0, 0},
      {ROT90, 0, 0, 0, 0, 0, ROT90, 0},
      {ROT0, 0, 1, 0, 0, 0, 5, 5},
      {ROT0, 0, 0, 1, 0, 0, 6, 6},
      {ORIENTATION_FLIP_X, 0, 1, 0, 0, 0, 7, 5},
      {ORIENTATION_FLIP_Y, 0, 1, 0, 0, 0, 4, 5},
      {ROT90, 0, 1, 0, 0, 0, ROT180, 5},
      {ROT90, 0, 0, 1, 0, 0, ROT0, 6},
      {ROT270, 0, 1, 0, 0, 0, ROT0, 5},
      {ROT90, 1, 0, 0, 0, 0, ROT0, 0},
      {ROT90, 1, 1, 0, 0, 0, 5, 5},
      {ROT0, 0, 1, 1, 0, 0, ROT0, 0},
      {ROT0, 0, 0, 0, 1, 0, 1, 1},
      {ROT0, 0, 0, 0, 0, 1, 2, 2},
      {ROT180, 0, 0, 0, 1, 1, ROT0, 3},
      {ROT0, 0, 1, 0, 1, 0, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " norotate " << c.norotate << " ror " << c.ror
                                    << " rol " << c.rol << " flipx " << c.flipx << " flipy " << c.flipy);
    // No expected value is negative, so an output that the function failed to write would show up
    // as a mismatch.
    int o = -1, ui = -1;
    choose_orientation(c.flags, c.norotate, c.ror, c.rol, c.flipx, c.flipy, &o, &ui);
    EXPECT_EQ(o, c.orientation);
    EXPECT_EQ(ui, c.ui);
  }
}

}  // namespace
