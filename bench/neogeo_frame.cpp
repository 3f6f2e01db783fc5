// The whole program on the test cartridge: nam1975 run by the program's
// main, headless (no sink), throttle off, frameskip 0, sound on at 44100 Hz
// stereo through the timed null output, every frame drawn and blitted into
// the 640x480 VESA model. The cartridge shows one scene throughout; frames
// 60 to 660 are timed. Prints frames per second over the board's 60.
// Counted (scripts/bench --instructions): the host instructions of the same
// frames, per frame.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Counting needs callgrind, whose package brings this header; a build
// without it still times the run.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT do {} while (0)
#define CALLGRIND_DUMP_STATS do {} while (0)
#endif

#include "bench.h"
#include "msdos/audio.h"
#include "msdos/msdos.h"
#include "platform/presenter.h"
#include "platform/seal.h"
#include "support/ui_script.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFirst = 60, kLast = 660;
Clock::time_point first, last;

// Counted, callgrind collects from the first frame's start to the last's
// and writes that as the run's one dump (the one the script reads).
void hook(int frame) {
  if (frame == kFirst) {
    if (zolt_bench::counting()) CALLGRIND_TOGGLE_COLLECT;
    first = Clock::now();
  }
  if (frame == kLast) {
    last = Clock::now();
    if (zolt_bench::counting()) {
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS;
    }
  }
}

}  // namespace

int main() {
  char scratch[] = "/tmp/zolt-bench-XXXXXX";
  if (!mkdtemp(scratch) || chdir(scratch) != 0) {
    std::fprintf(stderr, "neogeo-frame: no scratch directory\n");
    return 1;
  }
  for (const char* d : {"NVRAM", "CFG", "HI", "INP", "MEMCARD"}) mkdir(d, 0700);
  unsetenv("DISPLAY");
  pcmodel::presenter_setup(pcmodel::Sink::none);
  pcmodel::seal_setup(pcmodel::AudioOutput::null);
  throttle = 0;
  zolt_test::ui_script_reset();
  zolt_test::ui_script_quit_after(kLast + 1);
  zolt_test::ui_script_set_frame_hook(hook);

  std::vector<std::string> args = {"zolt",        "nam1975",    "-rompath",   std::string(ZOLT_CART_DIR) + "/zip",
                                   "-frameskip",  "0",          "-samplerate", "44100",
                                   "-stereo",     "-nosampleratedetect"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The program's own console lines (ROM checks, the average rate) go
  // nowhere; stdin gives no key.
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(1), saved_err = dup(2);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  const int rc = zolt_main(int(args.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(null_fd);
  if (chdir("/") != 0) return 1;
  std::filesystem::remove_all(scratch);
  const double seconds = std::chrono::duration<double>(last - first).count();
  if (rc != 0 || seconds <= 0) {
    std::printf("neogeo-frame: the run failed (exit code %d)\n", rc);
    return 1;
  }
  if (zolt_bench::counting()) {
    zolt_bench::count("neogeo-frame", kLast - kFirst, "frame");
    return 0;
  }
  std::printf("neogeo-frame: %.0f x-realtime\n", (kLast - kFirst) / seconds / 60.0);
  return 0;
}
