/*
 * Prepares a scratch environment, runs zolt_main in it with captured output, and puts the global
 * hooks and driver list back afterwards. reset_logs() sets the common starting state; the
 * constructor calls it, and write_settings() calls it again after its run, so a test's scripts
 * have to be set after write_settings().
 */
#include "support/machine_scene.h"

#include <cstdio>

#include "audio/sndintrf.h"
#include "driver.h"
#include "support/display_rig.h"
#include "msdos/msdos.h"
#include "osdepend.h"
#include "platform/presenter.h"
#include "platform/vesa.h"
#include "support/audio_scene.h"
#include "support/test_driver.h"
#include "support/ui_script.h"
#include "ui/usrintrf.h"
#include "zolt.h"

namespace zolt_test {

MachineScene::MachineScene() {
  old_list_ = driver_list;
  driver_list = testdrv_list;
  reset_logs();
  for (const char* d : {"NVRAM", "CFG", "HI", "INP"}) scene.dir().mkdir(d);
  testdrv_write_roms(scene.dir());
}

MachineScene::~MachineScene() {
  testdrv_restore();
  zolt_test::display_run_reset();
  pcmodel::presenter_setup(pcmodel::Sink::none);
  pcmodel::reset_display_models();
  pcmodel::seal_reset();
  pcmodel::use_real_time();
  sound_restore_chip_table();
  zolt_test::ui_script_reset();
  zolt_platform_startup = osd_startup;
  driver_list = old_list_;
}

void MachineScene::reset_logs() {
  testdrv_install();
  zolt_test::display_run_reset();
  // Headless runs show their display on the memory sink.
  pcmodel::presenter_setup(pcmodel::Sink::memory);
  pcmodel::reset_display_models();
  TimedAudio::use(10000);
  sound_restore_chip_table();
  zolt_test::ui_script_reset();
  zolt_platform_startup = osd_startup;
}

int MachineScene::run_main(std::initializer_list<std::string> args, std::string* out) {
  return run_main(std::vector<std::string>(args), out);
}

int MachineScene::run_main(std::vector<std::string> args, std::string* out) {
  args.insert(args.begin(), "zolt");
  // The pointers refer to the strings in args, which must not change from here on. The closing
  // null is not counted in argc.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Reads from standard input meet end of file at once. A failure returns -1 before any capture
  // has begun.
  if (!std::freopen("/dev/null", "r", stdin)) return -1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int rc = zolt_main(static_cast<int>(args.size()), argv.data());
  std::string errors = testing::internal::GetCapturedStderr();
  std::string text = testing::internal::GetCapturedStdout();
  if (out) *out = console_text(text) + errors;
  return rc;
}

// "10%\r20%\rdone\n" gives "done\n", because each carriage return moves start past itself. Text
// after the last line end is kept, and "abc\r\n" leaves just "\n".
std::string console_text(const std::string& written) {
  std::string kept;
  size_t start = 0;
  for (size_t i = 0; i < written.size(); i++) {
    if (written[i] == '\r') {
      start = i + 1;  // the line up to here is written over
    } else if (written[i] == '\n') {
      kept.append(written, start, i + 1 - start);
      start = i + 1;
    }
  }
  kept.append(written, start, std::string::npos);
  return kept;
}

void MachineScene::write_settings(const std::string& game) {
  zolt_test::ui_script_quit_after(1);
  std::string out;
  EXPECT_EQ(run_main({game}, &out), 0);
  EXPECT_EQ(out, "");
  reset_logs();
}

}  // namespace zolt_test
