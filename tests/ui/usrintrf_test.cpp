// The start-up screens and the per-frame UI handler in whole runs of the
// test driver, answered by scripted keys; the screens' texts as golden texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cpuexec.h"
#include "driver.h"
#include "msdos/video_update.h"
#include "msdos/input_script.h"
#include "support/machine_scene.h"
#include "support/test_driver.h"
#include "support/ui_script.h"
#include "ui/ui.h"
#include "ui/ui_text.h"
#include "ui/ui_strings.h"
#include "ui/usrintrf.h"
#include "zolt.h"

using namespace zolt_test;

namespace {

// Allegro's key numbers.
enum : int {
  K_A = 1, K_K = 11, K_O = 15, K_P = 16, K_5 = 32, K_5_PAD = 42, K_F1 = 47, K_F7 = 53, K_ESC = 59,
  K_SPACE = 75, K_LSHIFT = 115,
};

// Keys held from one poll (one presented frame) to the next: step i is
// held after the i-th poll since the script started; keys of earlier steps
// are let go.
struct PollScript {
  std::vector<std::vector<int>> steps;
  std::set<int> used;
  int start_frame = 0;  // 0: from the first poll; else from the first poll in that frame
  int polls = 0;
  std::vector<UiStartupScreen> screens;
};
PollScript poll_script;

void poll_step(int) {
  PollScript& s = poll_script;
  s.screens.push_back(ui_startup_screen());
  if (s.start_frame && ui_frame_count() < s.start_frame) return;
  const size_t i = size_t(s.polls++);
  if (i >= s.steps.size()) return;
  for (int k : s.used) input_script_set_key(k, false);
  for (int k : s.steps[i]) input_script_set_key(k, true);
}

void run_poll_script(std::vector<std::vector<int>> steps, int start_frame = 0) {
  poll_script = PollScript{};
  poll_script.steps = std::move(steps);
  poll_script.start_frame = start_frame;
  for (const auto& step : poll_script.steps) poll_script.used.insert(step.begin(), step.end());
  input_script_set_poll_hook(poll_step);
}

class UiScreens : public MachineScene {};

TEST_F(UiScreens, TheDisclaimerGoesOnAfterOThenK) {
  input_script_set_keyboard(true);
  // O, K; the game information's key; then the game to its second frame.
  run_poll_script({{K_O}, {}, {K_K}, {}, {K_SPACE}, {}});
  ui_script_quit_after(2);
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(ui_startup_counts.disclaimers, 1);
  EXPECT_EQ(ui_startup_counts.game_infos, 1);
  EXPECT_EQ(ui_frame_count(), 2);
  EXPECT_GT(testdrv_log.slices, 0);
  // Three frames of the disclaimer, its cleared screen, the game
  // information, its four closing frames, one game frame.
  EXPECT_EQ(frame_state.updates, 3 + 1 + 1 + 4 + 1);
}

TEST_F(UiScreens, KThenODoesNotAndUiCancelEndsTheRunBeforeTheGame) {
  input_script_set_keyboard(true);
  run_poll_script({{K_K}, {}, {K_O}, {}, {}, {}, {K_ESC}});
  EXPECT_EQ(run_main({"testdrv"}), 0);
  const std::vector<UiStartupScreen> waiting(7, UI_SCREEN_DISCLAIMER);
  EXPECT_EQ(poll_script.screens, waiting);  // still waiting for the K
  EXPECT_EQ(testdrv_log.slices, 0);
  EXPECT_EQ(ui_frame_count(), 0);  // the handler never ran
}

TEST(UiTexts, TheDisclaimerNamesTheGame) {
  uisting_init(nullptr);
  const GameDefinition game{nullptr, nullptr, "g", "Some Game", "", "", nullptr, nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(ui_disclaimer_text(&game),
            "Usage of emulators in conjunction with ROMs you don't own is forbidden by copyright law.\n\n"
            "IF YOU ARE NOT LEGALLY ENTITLED TO PLAY \"Some Game\" ON THIS EMULATOR, PRESS ESC.\n\n"
            "Otherwise, type OK to continue");
}

TEST(UiTexts, WarningsListTheirProblemsInOrderAndTheWorkingClones) {
  uisting_init(nullptr);
  auto def = [](const GameDefinition* parent, const char* name, uint32_t flags) {
    return GameDefinition{nullptr, parent, name, name, "", "", nullptr, nullptr, nullptr, nullptr, flags};
  };
  static const GameDefinition system = def(nullptr, "system", NOT_A_DRIVER);
  static const GameDefinition main_set = def(&system, "mainset", 0);
  static const GameDefinition broken = def(&main_set, "broken", GAME_NOT_WORKING | GAME_IMPERFECT_COLORS);
  static const GameDefinition clone = def(&main_set, "clone", GAME_IMPERFECT_SOUND);
  static const GameDefinition guarded = def(&main_set, "guarded", GAME_UNEMULATED_PROTECTION);
  static const GameDefinition other = def(&system, "other", 0);
  static const GameDefinition noisy = def(&system, "noisy", GAME_NO_SOUND | GAME_IMPERFECT_COLORS);
  static const GameDefinition* const list[] = {&main_set, &broken, &clone, &guarded, &other, &noisy, nullptr};
  const GameDefinition* const* old_list = driver_list;
  driver_list = list;
  EXPECT_EQ(ui_warnings_text(&main_set), "");
  EXPECT_EQ(ui_warnings_text(&noisy),
            "There are known problems with this game:\n\n"
            "The colors aren't 100% accurate.\n"
            "The game lacks sound.\n"
            "\n\nType OK to continue");
  EXPECT_EQ(ui_warnings_text(&broken),
            "THIS GAME DOESN'T WORK PROPERLY\n"
            "\nThere are working clones of this game. They are:\n\n"
            "mainset\n"
            "clone\n"
            "\n\nType OK to continue");
  EXPECT_EQ(ui_warnings_text(&guarded),
            "There are known problems with this game:\n\n"
            "The game has protection which isn't fully emulated.\n"
            "\nThere are working clones of this game. They are:\n\n"
            "mainset\n"
            "clone\n"
            "\n\nType OK to continue");
  driver_list = old_list;
}

TEST(UiTexts, TheGameInformationOfTheTestCartridge) {
  uisting_init(nullptr);
  MachineState saved = *Machine;
  const GameDefinition* nam1975 = nullptr;
  for (const GameDefinition* const* g = game_list; *g; g++)
    if (std::string((*g)->name) == "nam1975") nam1975 = *g;
  ASSERT_NE(nam1975, nullptr);
  Machine->game = nam1975;
  Machine->machine = nam1975->machine;
  Machine->visible_area = Machine->machine->default_visible_area;
  Machine->orientation = 0;
  EXPECT_EQ(ui_game_info_text(true), std::string("NAM-1975\n1990 SNK\n\nCPU:\n"
                                                 "68000 12.000000 MHz\n"
                                                 "Z80 6.000000 MHz (sound)\n"
                                                 "\nSound (stereo):\n"
                                                 "1xYM2610 8.000000 MHz\n"
                                                 "\nScreen Resolution:\n"
                                                 "304 x 224 (H) 60.000000 Hz\n"
                                                 "\n\tZOLT ") +
                                         build_version + "\n\tPress Any Key");
  *Machine = saved;
}

class UiHandler : public MachineScene {};

TEST_F(UiHandler, UiCancelQuitsAlsoWhilePaused) {
  static std::vector<int> paused_frame_numbers;
  paused_frame_numbers.clear();
  ui_script_set_frame_hook([](int frame) {
    if (frame == 3) input_script_set_key(K_P, true);
  });
  input_script_set_poll_hook([](int) {
    if (ui_frame_count() != 3) return;
    input_script_set_key(K_P, false);
    paused_frame_numbers.push_back(cpu_frame_number());
    if (paused_frame_numbers.size() == 5) input_script_set_key(K_ESC, true);
  });
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(ui_frame_count(), 3);
  ASSERT_EQ(paused_frame_numbers.size(), 5u);
  // Paused: the emulation stands still.
  EXPECT_EQ(paused_frame_numbers.front(), paused_frame_numbers.back());
}

TEST_F(UiHandler, ShiftOnLeavingThePauseRunsOneFrameAndPausesAgain) {
  // In the pause from frame 3: Shift+P at its fifth frame; in the pause of
  // frame 4, P alone at its third; the game goes on to frame 6.
  static std::vector<std::pair<int, int>> paused;  // (UI frame, emulated frame number)
  static int step;
  paused.clear();
  step = 0;
  ui_script_set_frame_hook([](int frame) {
    if (frame == 3) input_script_set_key(K_P, true);
  });
  input_script_set_poll_hook([](int) {
    if (ui_frame_count() < 3 || ui_frame_count() > 4 || step > 12) return;
    paused.emplace_back(ui_frame_count(), cpu_frame_number());
    step++;
    input_script_set_key(K_P, step == 5 || step == 9);
    input_script_set_key(K_LSHIFT, step == 5);
  });
  ui_script_quit_after(6);
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(ui_frame_count(), 6);
  // Frame 3: five frames of the pause and its own; frame 4 (no Pause key):
  // three frames of the pause and its own.
  ASSERT_EQ(paused.size(), 10u);
  for (int i = 0; i < 10; i++) EXPECT_EQ(paused[i].first, i < 6 ? 3 : 4) << i;
  for (int i = 0; i < 10; i++) EXPECT_EQ(paused[i].second, paused[0].second + (i < 6 ? 0 : 1)) << i;
}

TEST_F(UiHandler, TheStatePromptTakesLettersAndBothDigitRows) {
  scene.dir().mkdir("STA");
  struct Case {
    bool load;
    std::vector<std::vector<int>> keys;  // polls in the prompt
    std::string message;
    std::string file;  // written by a save
  } cases[] = {
      {false, {{K_F1}, {}, {K_5_PAD}, {}}, "Save to position 5", "STA/testdrv-5.sta"},
      {false, {{K_5}, {}}, "Save to position 5", "STA/testdrv-5.sta"},
      {false, {{K_A}, {}}, "Save to position a", "STA/testdrv-a.sta"},
      {false, {{K_F1}, {}, {K_ESC}, {}}, "Save cancelled", ""},
      {true, {{}, {K_F7, K_5_PAD}, {}}, "Load from position 5", ""},
      {true, {{K_ESC}, {}}, "Load cancelled", ""},
  };
  static bool load;
  static std::string shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    reset_logs();
    std::remove((scene.dir() / "STA/testdrv-5.sta").c_str());
    std::remove((scene.dir() / "STA/testdrv-a.sta").c_str());
    load = c.load;
    shown.clear();
    // F7 (with Shift to save) at frame 2; the prompt's keys from its first
    // frame on, F7 and Shift let go there.
    std::vector<std::vector<int>> steps = c.keys;
    steps.insert(steps.begin(), std::vector<int>{});
    run_poll_script(steps, 2);
    poll_script.used.insert({K_F7, K_LSHIFT});
    ui_script_quit_after(5);
    ui_script_set_frame_hook([](int frame) {
      if (frame == 2) {
        input_script_set_key(K_F7, true);
        if (!load) input_script_set_key(K_LSHIFT, true);
      }
      if (frame == 3) shown = ui_last_message();
    });
    EXPECT_EQ(run_main({"testdrv"}), 0);
    EXPECT_EQ(shown, c.message);
    if (!c.file.empty()) {
      EXPECT_NE(scene.read(c.file), "");
    } else if (!c.load) {
      EXPECT_EQ(scene.read("STA/testdrv-5.sta"), "");
    }
  }
}

TEST_F(UiHandler, ThePopupLastsTwoSecondsOfFramesAndEndsWithAFullRefresh) {
  static std::vector<std::pair<int, int>> after;  // (frames left, full refresh) at each frame's end
  after.clear();
  ui_script_set_frame_hook([](int frame) {
    if (frame == 2) ui_show_message("Hello %s", "player");
  });
  input_script_set_poll_hook([](int) {
    if (ui_frame_count() >= 2) after.emplace_back(ui_message_frames_left(), run_state.full_refresh);
  });
  ui_script_quit_after(130);
  EXPECT_EQ(run_main({"testdrv"}), 0);
  ASSERT_GE(after.size(), 121u);
  EXPECT_EQ(after[0].first, 119);  // shown in frame 2
  EXPECT_EQ(after[118].first, 1);
  EXPECT_EQ(after[118].second, 0);
  EXPECT_EQ(after[119].first, 0);  // frame 121: the 120th and last
  EXPECT_EQ(after[119].second, 1);
  EXPECT_EQ(std::string(ui_last_message()), "Hello player");
}

}  // namespace
