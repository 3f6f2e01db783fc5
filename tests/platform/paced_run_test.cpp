// The program's pacing as a player meets it: the test cartridge in a window
// under Xvfb, throttled to 60 frames a second, playing and paused. The waits
// sleep, so the run takes a small share of a processor core; the frame rate
// stays the game's; a sound device that never makes the writer wait (a file
// over a null output) is fed at its rate. Skips without an X display or
// without xdotool and xwd.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/cart.h"
#include "support/display_lock.h"
#include "support/test_games.h"
#include "support/zipbuilder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The test cartridge run in a fresh directory (also its HOME, so that the
// sound library reads the .asoundrc given), standard input closed, the
// console into a file, the log on. Its settings file exists, so the
// disclaimer is not shown.
class WindowRun {
 public:
  WindowRun(const std::string& asoundrc, const std::vector<std::string>& args) {
    dir_.mkdir("ROMS");
    for (const char* set : {"neogeo.zip", "nam1975.zip"})
      std::filesystem::copy_file(zolt_test::cart_zip_dir() + "/" + set, dir_ / ("ROMS/" + std::string(set)));
    dir_.file("CFG/nam1975.cfg", std::string());
    dir_.file(".asoundrc", asoundrc);

    std::vector<std::string> env_text;
    for (char** e = environ; *e; e++)
      if (std::strncmp(*e, "HOME=", 5) != 0) env_text.emplace_back(*e);
    env_text.push_back("HOME=" + dir_.path());
#if defined(__SANITIZE_ADDRESS__)
    env_text.emplace_back("LSAN_OPTIONS=detect_leaks=0");  // the X and sound libraries keep memory to the end
#endif
    std::vector<char*> env;
    for (std::string& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> argv_text = {"zolt", "nam1975", "-log"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argv_text) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 0);
    posix_spawn_file_actions_addopen(&actions, 1, console_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    spawned_ = posix_spawn(&pid_, ZOLT_BINARY, &actions, nullptr, argv.data(), env.data()) == 0;
    std::filesystem::current_path(old_cwd);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~WindowRun() {
    if (!ended_ && spawned_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The window, then the game past its information screen: a key until
  // the picture moves.
  bool start_game() {
    if (!spawned_) return false;
    for (int i = 0; i < 100 && window_.empty(); i++) {
      window_ = shell_output("xdotool search --name '^zolt$' 2>/dev/null | head -1");
      while (!window_.empty() && (window_.back() == '\n' || window_.back() == '\r')) window_.pop_back();
      if (window_.empty()) std::this_thread::sleep_for(100ms);
    }
    if (window_.empty()) return false;
    for (int i = 0; i < 40; i++) {
      press("space");
      const std::string a = shot();
      std::this_thread::sleep_for(200ms);
      if (!a.empty() && shot() != a) return true;
    }
    return false;
  }

  // Holds a key for a moment, as a player does.
  void press(const char* key) {
    std::system(("xdotool keydown --window " + window_ + " " + key + " >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(150ms);
    std::system(("xdotool keyup --window " + window_ + " " + key + " >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(150ms);
  }

  std::string shot() { return shell_output("xwd -silent -id " + window_ + " 2>/dev/null"); }

  // P, until two pictures 300 ms apart are the same: a key event can be lost
  // on a busy X server (and one that came late is undone by the next press,
  // which the pictures show as well).
  bool pause() {
    for (int attempt = 0; attempt < 4; attempt++) {
      press("p");
      std::this_thread::sleep_for(300ms);
      const std::string a = shot();
      std::this_thread::sleep_for(300ms);
      if (shot() == a) return true;
    }
    return false;
  }

  // The share of one core the run took over `wall` (user and system time).
  double cpu_share_over(std::chrono::milliseconds wall) {
    const double a = cpu_seconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(wall);
    const double b = cpu_seconds();
    return (b - a) / std::chrono::duration<double>(Clock::now() - t0).count();
  }

  // Escape, then the exit: false when the run did not end. A key event can
  // be lost on a busy X server, so Escape is held again while the run goes
  // on (a second one reaches a run that is already ending, to no effect).
  bool quit() {
    for (int attempt = 0; attempt < 5; attempt++) {
      press("Escape");
      for (int i = 0; i < 20; i++) {
        if (wait4(pid_, &status_, WNOHANG, &usage_) == pid_) {
          ended_ = true;
          return true;
        }
        std::this_thread::sleep_for(100ms);
      }
    }
    return false;
  }

  double average_fps() const {
    const std::string out = console();
    const size_t at = out.find("Average FPS: ");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 13);
  }
  std::string console() const { return zolt_test::read_text_file(console_path()); }
  std::string log() const { return zolt_test::read_text_file(dir_ / "error.log"); }
  int status() const { return status_; }
  const rusage& usage() const { return usage_; }

 private:
  std::string console_path() const { return dir_ / "console.txt"; }

  double cpu_seconds() const {
    const std::string stat = zolt_test::read_text_file("/proc/" + std::to_string(pid_) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields after the name: state is the 3rd, utime the 14th, stime the 15th.
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
      return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  }

  zolt_test::TempDir dir_;
  pid_t pid_ = 0;
  bool spawned_ = false, ended_ = false;
  std::string window_;
  int status_ = 0;
  rusage usage_{};
};

// A run in its game. The X server resets when its last client leaves, and
// a client that comes during the reset is refused: such a start is tried
// again. Null when the game did not start (the last try's console in
// `console`).
std::unique_ptr<WindowRun> game_run(const std::string& asoundrc, const std::vector<std::string>& args,
                                    std::string& console) {
  for (int attempt = 0; attempt < 3; attempt++) {
    auto run = std::make_unique<WindowRun>(asoundrc, args);
    if (run->start_game()) return run;
    console = run->console();
    if (console.find("No X display") == std::string::npos) break;
    std::this_thread::sleep_for(500ms);
  }
  return nullptr;
}

// The sanitizer's checks make the work of a frame (not the waits) about
// twice as dear, and unoptimised code (-O0) dearer still.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kWorkCost = 2.5;
#elif !defined(__OPTIMIZE__)
constexpr double kWorkCost = 4.0;
#else
constexpr double kWorkCost = 1.0;
#endif

bool have_tools() {
  const char* display = std::getenv("DISPLAY");
  return display && *display && std::system("command -v xdotool >/dev/null 2>&1 && command -v xwd >/dev/null 2>&1") == 0;
}

TEST(PacedRun, SixtyFramesASecondTakeASmallShareOfACorePlayingAndPaused) {
  if (!have_tools()) GTEST_SKIP() << "no X display, xdotool or xwd";
  zolt_test::DisplayLock lock(std::getenv("DISPLAY"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* device_line;
  };
  // The default ALSA device names a card that is not there: device 1 is
  // the timed null output.
  const char* no_card = "pcm.!default { type hw card \"zolt_no_such_card\" }\n";
  const Case cases[] = {
      {"sound on the timed null output", {}, "Using Null output (timed) at 16-bit stereo 44100 Hz\n"},
      {"no sound", {"-soundcard", "0"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string console;
    const std::unique_ptr<WindowRun> started = game_run(no_card, c.args, console);
    ASSERT_TRUE(started) << console;
    WindowRun& run = *started;
    const double playing = run.cpu_share_over(5000ms);
    ASSERT_TRUE(run.pause()) << "the pause did not hold the picture";
    const std::string before = run.shot();
    const double paused = run.cpu_share_over(3000ms);
    EXPECT_EQ(run.shot(), before) << "the pause did not hold the picture";
    ASSERT_TRUE(run.quit()) << run.console();
    const std::string out = run.console();
    ASSERT_TRUE(WIFEXITED(run.status())) << out;
    EXPECT_EQ(WEXITSTATUS(run.status()), 0) << out;
    EXPECT_LE(playing, 0.15 * kWorkCost);
    EXPECT_LE(paused, 0.05 * kWorkCost);
    // Paced by the sound's position, a run makes up the frames of a late
    // start or of a stall on a busy machine: a few frames over a run of
    // about nine seconds.
    EXPECT_NEAR(run.average_fps(), 60.0, c.device_line ? 0.5 : 0.2) << out;
    if (c.device_line) {
      EXPECT_NE(run.log().find(c.device_line), std::string::npos) << run.log();
    }
    const double total = double(run.usage().ru_utime.tv_sec + run.usage().ru_stime.tv_sec) +
                         double(run.usage().ru_utime.tv_usec + run.usage().ru_stime.tv_usec) / 1e6;
    std::printf("[ %s ] playing %.1f %% of a core, paused %.1f %%, %.2f s of processor time in all, %.3f fps\n",
                c.name, 100 * playing, 100 * paused, total, run.average_fps());
  }
}

// The default ALSA device is a file written over a null output: nothing
// ever makes the writer wait, so the library plays at the pace it mixes.
TEST(PacedRun, ADeviceThatNeverBlocksIsFedAtItsRateAndTheRunKeepsSixtyFrames) {
  if (!have_tools()) GTEST_SKIP() << "no X display, xdotool or xwd";
  zolt_test::DisplayLock lock(std::getenv("DISPLAY"));
  zolt_test::TempDir place;
  const std::string raw = place / "out.raw";
  const std::string asoundrc = "pcm.!default {\n  type file\n  slave.pcm \"zolt_null\"\n  file \"" + raw +
                               "\"\n  format \"raw\"\n}\npcm.zolt_null {\n  type null\n}\n";
  std::string console;
  const std::unique_ptr<WindowRun> started = game_run(asoundrc, {}, console);
  ASSERT_TRUE(started) << console;
  WindowRun& run = *started;
  struct stat a {}, b {};
  stat(raw.c_str(), &a);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(4000ms);
  stat(raw.c_str(), &b);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  ASSERT_TRUE(run.quit()) << run.console();
  // (The log is complete once the run has ended.)
  if (run.log().find("Using Allegro ALSA") == std::string::npos) GTEST_SKIP() << "no ALSA output:\n" << run.log();
  const std::string out = run.console();
  // (The library mixes on a 10 ms service thread: a busy machine delays some
  // of its steps, and with them a frame now and then; an unpaced run went
  // at 65-68.)
  EXPECT_NEAR(run.average_fps(), 60.0, 2.0) << out << run.log();
  // 16-bit stereo frames a second reaching the file: what the ring is
  // given at 60 frames of 735 samples.
  const double rate = double(b.st_size - a.st_size) / 4.0 / seconds;
  EXPECT_NEAR(rate, 44100.0, 44100.0 * 0.05) << run.log();
  std::printf("[ file over a null output ] %.3f fps, %.0f frames a second reach the file, paced by the %s\n",
              run.average_fps(), rate, run.log().find("paced by the clock") == std::string::npos ? "position" : "clock");
}

}  // namespace
