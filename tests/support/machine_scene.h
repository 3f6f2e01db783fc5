// A scratch environment for whole runs of the test driver: the start-up
// scene (temporary working directory, no display), the driver's game list
// and CPU type in place, the stand-ins cleared, the sound output on the
// audio library's timed null output under the fake clock (TimedAudio), the
// ROM set written and the NVRAM, CFG and HI directories made.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/test_games.h"

namespace zolt_test {

// What stays on the console of text written to it: a line ended by a
// carriage return (the ROM loader's progress) is written over.
std::string console_text(const std::string& written);

class MachineScene : public ::testing::Test {
 protected:
  MachineScene();
  ~MachineScene() override;

  // Clears the stand-ins' logs and scripts and the driver's log and script;
  // the PC display models are reset and the presenter shows on its memory
  // sink.
  void reset_logs();
  // Runs the program's main with these arguments (after "zolt"), standard
  // input at its end; what stays on the console goes to *out when given
  // (standard output, then standard error).
  int run_main(std::initializer_list<std::string> args, std::string* out = nullptr);
  int run_main(std::vector<std::string> args, std::string* out = nullptr);
  // Gives the game saved input settings by one run that quits at once.
  void write_settings(const std::string& game);

  StartupScene scene;

 private:
  const GameDefinition* const* old_list_;
};

}  // namespace zolt_test
