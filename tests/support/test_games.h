// A small game list of its own for the start-up tests: a system definition,
// parents, working and not-working clones, a vector game, and a scratch
// environment (temporary working directory, no display, Allegro started).
#pragma once

#include <string>
#include <vector>

#include "driver.h"
#include "support/file_handles.h"
#include "support/zipbuilder.h"

namespace zolt_test {

// Indices into test_game_list.
enum : int {
  TG_NAM1975 = 0,   // "NAM-1975"
  TG_RIDHERO,       // "Riding Hero (set 1)"
  TG_RIDHEROH,      // clone of ridhero, working
  TG_RIDHEROB,      // clone of ridhero, not working
  TG_VECGAME,       // vector game
  TG_THEGAME,       // "The Game Of Tests (Japan)"
  TG_THEGAMEC,      // clone of thegame, working
  TG_COUNT
};
extern const GameDefinition* const test_game_list[];
extern const GameDefinition test_system_definition;

// Arguments kept alive for a call taking (argc, argv); argv[0] is "zolt".
class Args {
 public:
  Args(std::initializer_list<std::string> args);
  int argc() const { return static_cast<int>(ptrs_.size()) - 1; }
  char** argv() { return ptrs_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> ptrs_;
};

// Works in a fresh temporary directory with DISPLAY unset, the test game
// list in place and Allegro started; everything is put back afterwards.
class StartupScene {
 public:
  StartupScene();
  ~StartupScene();
  const TempDir& dir() const { return dir_; }
  // Contents of a file of the scratch directory ("" when missing).
  std::string read(const std::string& rel) const;
  // The X display the scene took away ("" when there was none).
  std::string x_display() const { return had_display_ ? old_display_ : std::string(); }

 private:
  TempDir dir_;
  std::string old_cwd_;
  std::string old_display_;
  bool had_display_;
  const GameDefinition* const* old_list_;
  SavedDirectories old_dirs_;
  const char* old_alternate_;
};

// Contents of a file ("" when missing).
std::string read_text_file(const std::string& path);

// Runs the zolt binary in dir with DISPLAY unset; returns the exit code and
// puts standard output and error into output.
int run_zolt(const std::string& dir, const std::string& args, std::string& output);
// The same with standard output and standard error kept apart.
int run_zolt(const std::string& dir, const std::string& args, std::string& out, std::string& err);

}  // namespace zolt_test
