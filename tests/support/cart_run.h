// A headless run of the test cartridge by the program's main.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "driver.h"
#include "msdos/msdos.h"
#include "platform/seal.h"
#include "platform/time_source.h"
#include "support/cart.h"
#include "support/display_rig.h"
#include "support/ui_script.h"

namespace zolt_test {

// Runs main on "zolt nam1975 -rompath <the cartridge's zips>" with nothing
// on stdin; *rc gets its code and *out standard output then standard error.
// Then puts back the display, the sound output, the sound chip table, the UI
// script and the game list old_list.
inline void run_cart_main(const GameDefinition* const* old_list, int* rc, std::string* out) {
  std::vector<std::string> args = {"zolt", "nam1975", "-rompath", cart_zip_dir()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ASSERT_TRUE(std::freopen("/dev/null", "r", stdin));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  *rc = zolt_main(static_cast<int>(args.size()), argv.data());
  *out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  display_run_reset();
  pcmodel::seal_reset();
  pcmodel::use_real_time();
  sound_restore_chip_table();
  ui_script_reset();
  driver_list = old_list;
}

}  // namespace zolt_test
