// The program from its command line to its exit with the player at the
// keyboard: the test cartridge in a window under Xvfb, keys typed into the
// window with xdotool. Skips without an X display or without xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/binary_run.h"
#include "support/cart.h"
#include "support/display_lock.h"
#include "support/test_games.h"
#include "support/zipbuilder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

TEST(KeyboardWindow, ThePlayerAnswersTheScreensPlaysAndQuitsWithEscape) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  zolt_test::DisplayLock lock(display);

  // A fresh directory holding only the two sets.
  zolt_test::TempDir dir;
  dir.mkdir("ROMS");
  for (const char* set : {"neogeo.zip", "nam1975.zip"})
    std::filesystem::copy_file(zolt_test::cart_zip_dir() + "/" + set, dir / ("ROMS/" + std::string(set)));

  // zolt nam1975, standard input closed, the console into a file.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, 0);
  const std::string console = dir / "console.txt";
  posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  char arg0[] = "zolt", arg1[] = "nam1975";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
#if defined(__SANITIZE_ADDRESS__)
  // The X, GL and sound libraries the window loads keep memory to the end;
  // those are not the program's leaks, and would fail its exit code.
  setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
#endif
  const int spawned = posix_spawn(&pid, ZOLT_BINARY, &actions, nullptr, argv, environ);
  std::filesystem::current_path(old_cwd);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);

  const std::string window = zolt_test::find_zolt_window(display, 10);
  if (window.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    FAIL() << "no window; console:\n" << zolt_test::read_text_file(console);
  }
  // The disclaimer: O then K. The window opens before the screen is up,
  // so the pair is typed again a few times: a K before the O counts for
  // nothing, and a pair after the answer ends the game information.
  for (int i = 0; i < 8; i++) {
    zolt_test::press_key(display, window, "o");
    zolt_test::press_key(display, window, "k");
  }
  zolt_test::press_key(display, window, "space");  // the game information
  std::this_thread::sleep_for(2s);
  zolt_test::press_key(display, window, "Escape");

  int status = 0;
  if (!zolt_test::wait_for_exit(pid, 10, &status)) {
    zolt_test::kill_run(pid);
    FAIL() << "the run did not end; console:\n" << zolt_test::read_text_file(console);
  }
  const std::string out = zolt_test::read_text_file(console);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  const size_t at = out.find("Average FPS: ");
  ASSERT_NE(at, std::string::npos) << out;
  const double fps = std::atof(out.c_str() + at + 13);
  EXPECT_NEAR(fps, 60.0, 3.0) << out;
  // The game ran: its settings were written.
  EXPECT_TRUE(std::filesystem::exists(dir / "CFG/nam1975.cfg")) << out;
}

}  // namespace
