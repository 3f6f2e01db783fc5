// How a run of the binary ends when it is not quit from its menu: Ctrl+C
// and SIGTERM, the X display going away under it, standard output closed,
// and the prompts on the terminal (the audio device question, the ROM
// report's key) answered badly or broken off. The window runs are on an X
// server of the test's own; the terminal runs need none.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "support/binary_run.h"
#include "support/cart.h"
#include "support/test_games.h"
#include "support/zipbuilder.h"

namespace {

using namespace zolt_test;

bool tools_for_windows() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// A directory for one run of the test cartridge: the two sets and the
// folders the run writes into.
void prepare_run_directory(const TempDir& dir) {
  dir.mkdir("ROMS");
  for (const char* set : {"neogeo.zip", "nam1975.zip"})
    std::filesystem::copy_file(cart_zip_dir() + "/" + set, dir / ("ROMS/" + std::string(set)));
  for (const char* d : {"CFG", "NVRAM", "MEMCARD"}) dir.mkdir(d);
}

std::string console_of(const TempDir& dir) {
  return "stdout:\n" + read_text_file(dir / "stdout.txt") + "\nstderr:\n" + read_text_file(dir / "stderr.txt");
}

// The files a run saves on its way out.
void expect_saved(const TempDir& dir, const std::string& console) {
  EXPECT_TRUE(std::filesystem::exists(dir / "zolt.cfg")) << console;
  EXPECT_TRUE(std::filesystem::exists(dir / "CFG/nam1975.cfg")) << console;
  EXPECT_TRUE(std::filesystem::exists(dir / "NVRAM/nam1975.nv")) << console;
  EXPECT_TRUE(std::filesystem::exists(dir / "MEMCARD/MEMCARD.000")) << console;
}

const std::vector<std::string> kCartRun = {"nam1975", "-rompath", "ROMS", "-soundcard", "0"};

// Starts the cartridge in dir on x's display and answers its start screens,
// so that the game runs.
testing::AssertionResult start_in_game(const PrivateXServer& x, const TempDir& dir, pid_t* pid,
                                       std::string* window) {
  prepare_run_directory(dir);
  *pid = spawn_zolt(dir.path(), kCartRun, x.display());
  if (*pid <= 0) return testing::AssertionFailure() << "the binary did not start";
  *window = find_zolt_window(x.display(), 10);
  if (window->empty()) {
    kill_run(*pid);
    return testing::AssertionFailure() << "no window\n" << console_of(dir);
  }
  answer_start_screens(x.display(), *window);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return testing::AssertionSuccess();
}

// Waits for the run's end and its wait status; a run still going after
// seconds is killed and fails the check.
testing::AssertionResult ended(pid_t pid, double seconds, int* status, const TempDir& dir) {
  if (wait_for_exit(pid, seconds, status)) return testing::AssertionSuccess();
  kill_run(pid);
  return testing::AssertionFailure() << "the run did not end\n" << console_of(dir);
}

// Ctrl+C or a termination request in the game: the files saved, then (for
// Ctrl+C) the registers of both CPUs on standard output, and 128 + the
// signal as status.
struct ExitSignal {
  const char* name;
  int signal_number;
  int status;
  const char* line;
  bool registers;
};

void PrintTo(const ExitSignal& s, std::ostream* os) { *os << s.name; }

class ExitPathsSignal : public testing::TestWithParam<ExitSignal> {};

TEST_P(ExitPathsSignal, TheRunEndsWithTheFilesSavedTheRegistersShownAndItsStatus) {
  if (!tools_for_windows()) GTEST_SKIP() << "no xdotool";
  PrivateXServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb";
  const ExitSignal& c = GetParam();
  TempDir dir;
  pid_t pid = -1;
  std::string window;
  ASSERT_TRUE(start_in_game(x, dir, &pid, &window));
  kill(pid, c.signal_number);
  int status = 0;
  ASSERT_TRUE(ended(pid, 10, &status, dir));
  const std::string out = read_text_file(dir / "stdout.txt"), err = read_text_file(dir / "stderr.txt");
  const std::string console = console_of(dir);
  ASSERT_TRUE(WIFEXITED(status)) << console;
  EXPECT_EQ(WEXITSTATUS(status), c.status) << console;
  EXPECT_NE(err.find(c.line), std::string::npos) << console;
  // The registers come last, after the run's own lines.
  const size_t m68k = out.find("CPU #0 [68000]\nPC:"), z80 = out.find("CPU #1 [Z80]\nPC:");
  if (!c.registers) {
    EXPECT_EQ(m68k, std::string::npos) << console;
    EXPECT_EQ(z80, std::string::npos) << console;
    EXPECT_NE(out.find("Average FPS"), std::string::npos) << console;
    expect_saved(dir, console);
    return;
  }
  ASSERT_NE(m68k, std::string::npos) << console;
  ASSERT_NE(z80, std::string::npos) << console;
  EXPECT_LT(out.find("Average FPS"), m68k) << console;
  EXPECT_NE(out.find("SR:", m68k), std::string::npos) << console;
  EXPECT_NE(out.find("IM:", z80), std::string::npos) << console;
  expect_saved(dir, console);
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathsSignal,
                         testing::Values(ExitSignal{"SIGINT", SIGINT, 130, "Interrupted by SIGINT: the run ended\n", true},
                                         ExitSignal{"SIGTERM", SIGTERM, 143,
                                                    "Interrupted by SIGTERM: the run ended\n", false}),
                         [](const testing::TestParamInfo<ExitSignal>& info) { return std::string(info.param.name); });

// The display taken away under a running game: the window destroyed from
// outside, the program's connection killed, the X server killed. The run
// ends through its normal exit within a few seconds, saves its files and
// says so in one line; it fails (status 1), not crashes nor hangs.
struct DisplayLoss {
  const char* name;
  const char* line;  // the start of the line printed
};

void PrintTo(const DisplayLoss& loss, std::ostream* os) { *os << loss.name; }

class ExitPathsDisplayLoss : public testing::TestWithParam<DisplayLoss> {};

TEST_P(ExitPathsDisplayLoss, TheRunEndsThroughItsNormalExitWithTheFilesSaved) {
  if (!tools_for_windows()) GTEST_SKIP() << "no xdotool";
  PrivateXServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb";
  TempDir dir;
  pid_t pid = -1;
  std::string window;
  ASSERT_TRUE(start_in_game(x, dir, &pid, &window));
  const std::string how = GetParam().name;
  if (how == "windowclose" || how == "windowkill")
    xdotool(x.display(), how + " " + window);
  else
    x.kill_now();

  int status = 0;
  ASSERT_TRUE(ended(pid, 10, &status, dir));
  const std::string err = read_text_file(dir / "stderr.txt"), console = console_of(dir);
  ASSERT_TRUE(WIFEXITED(status)) << console;
  EXPECT_EQ(WEXITSTATUS(status), 1) << console;
  EXPECT_EQ(count_of(err, GetParam().line), 1) << console;
  EXPECT_NE(err.find(": the run ended\n"), std::string::npos) << console;
  expect_saved(dir, console);
}

INSTANTIATE_TEST_SUITE_P(
    ExitPaths, ExitPathsDisplayLoss,
    testing::Values(DisplayLoss{"windowclose", "The game's window went away (X error Bad"},
                    DisplayLoss{"windowkill", "Lost the connection to the X display"},
                    DisplayLoss{"serverkilled", "Lost the connection to the X display"}),
    [](const testing::TestParamInfo<DisplayLoss>& info) { return std::string(info.param.name); });

// Started with descriptor 1 closed, the X connection must not take it:
// the run's text would go into the X socket and the run hang for good.
TEST(ExitPaths, AClosedStandardOutputDoesNotHangTheRun) {
  PrivateXServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb";
  TempDir dir;
  prepare_run_directory(dir);
  const pid_t pid = spawn_zolt(dir.path(), kCartRun, x.display(), true);
  ASSERT_GT(pid, 0);
  // The ROMs load, the window opens and the first screen waits for a key.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(ended(pid, 5, &status, dir));
  ASSERT_TRUE(WIFEXITED(status)) << console_of(dir);
  EXPECT_EQ(WEXITSTATUS(status), 143) << console_of(dir);
}

// The prompts on the terminal. The audio device question asks again until
// a listed number comes (Enter, a letter, a number not listed); Escape
// takes the silent device; Ctrl+C at the question or at the ROM report's
// key says the run was interrupted, nothing else, and ends with 130.
TEST(ExitPaths, TheTerminalPromptsAskAgainOnBadKeysAndSayWhenInterrupted) {
  TempDir dir;
  prepare_run_directory(dir);
  const std::string question = "Select the audio device:";
  const std::string again = "Type the number of a device listed above";
  const std::string rom_key = "Press any key to continue";
  {
    SCOPED_TRACE("bad keys, then 0, then Ctrl+C at the ROM report");
    TerminalRun run(dir.path(), {"nam1975", "-rompath", "ROMS"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(question, 10)) << run.output();
    for (int i = 0; i < 3; i++) {
      run.type(i == 0 ? "\r" : i == 1 ? "x" : "7");
      ASSERT_TRUE(run.wait_for(again, 10, i + 1)) << run.output();
    }
    run.type("0");
    ASSERT_TRUE(run.wait_for(rom_key, 20)) << run.output();
    EXPECT_EQ(count_of(run.output(), again), 3);
    run.type("\x03");
    const int status = run.finish(10);
    ASSERT_TRUE(WIFEXITED(status)) << run.output();
    EXPECT_EQ(WEXITSTATUS(status), 130) << run.output();
    EXPECT_NE(run.output().find("Interrupted by SIGINT: the run ended"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("Unable to initialize"), std::string::npos) << run.output();
  }
  {
    SCOPED_TRACE("Escape takes the silent device");
    TerminalRun run(dir.path(), {"nam1975", "-rompath", "ROMS"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(question, 10)) << run.output();
    run.type("\x1b");
    ASSERT_TRUE(run.wait_for(rom_key, 20)) << run.output();
    EXPECT_EQ(count_of(run.output(), again), 0);
    run.type("\x03");
    EXPECT_NE(run.finish(10), -1) << run.output();
  }
  {
    SCOPED_TRACE("Ctrl+C at the question");
    TerminalRun run(dir.path(), {"nam1975", "-rompath", "ROMS"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(question, 10)) << run.output();
    run.type("\x03");
    const int status = run.finish(10);
    ASSERT_TRUE(WIFEXITED(status)) << run.output();
    EXPECT_EQ(WEXITSTATUS(status), 130) << run.output();
    EXPECT_NE(run.output().find("Interrupted by SIGINT: the run ended"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("audio initialization failed"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("Unable to initialize"), std::string::npos) << run.output();
  }
}

TEST(ExitPaths, ADeviceNumberThatIsNotListedIsNamed) {
  TempDir dir;
  prepare_run_directory(dir);
  std::string out, err;
  EXPECT_EQ(run_zolt(dir.path(), "nam1975 -rompath ROMS -soundcard 77", out, err), 1);
  EXPECT_EQ(err, "-soundcard 77: no audio device 77\n");
  EXPECT_EQ(out.find("audio initialization failed"), std::string::npos) << out;
}

}  // namespace
