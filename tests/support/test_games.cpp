/*
 * Builds a small family of game definitions and the surroundings in which start-up code can run
 * against it. Clones, parents and the system entry are linked by address alone. A StartupScene
 * takes over process-wide state (working directory, DISPLAY, driver_list, directories) when built
 * and puts it back when destroyed, while options is reset to defaults at both ends, so two scenes
 * must not overlap. run_zolt starts the binary as a child process and collects its output through
 * scratch files.
 */
#include "support/test_games.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "fileio.h"
#include "options.h"
#include "platform/allegro_start.h"

namespace zolt_test {

namespace {
MachineDefinition make_machine(uint32_t video_attributes) {
  MachineDefinition m{};
  m.fps = 60;
  m.screen_width = 320;
  m.screen_height = 256;
  // The bounds are inclusive: 311 - 8 + 1 = 304 columns and 239 - 16 + 1 = 224 rows.
  m.default_visible_area = {8, 311, 16, 239};
  m.total_colors = 4096;
  m.video_attributes = video_attributes;
  return m;
}
const MachineDefinition raster_machine = make_machine(0);
const MachineDefinition vector_machine = make_machine(VIDEO_TYPE_VECTOR);

constexpr const char* SRC = "src/drivers/neogeo.c";

const GameDefinition nam1975 = {SRC, &test_system_definition, "nam1975", "NAM-1975", "1990", "SNK",
                                &raster_machine, nullptr, nullptr, nullptr, 0};
const GameDefinition ridhero = {SRC, &test_system_definition, "ridhero", "Riding Hero (set 1)", "1990", "SNK",
                                &raster_machine, nullptr, nullptr, nullptr, 0};
const GameDefinition ridheroh = {SRC, &ridhero, "ridheroh", "Riding Hero (set 2)", "1990", "SNK",
                                 &raster_machine, nullptr, nullptr, nullptr, 0};
const GameDefinition ridherob = {SRC, &ridhero, "ridherob", "Riding Hero (bootleg)", "1990", "bootleg",
                                 &raster_machine, nullptr, nullptr, nullptr, GAME_NOT_WORKING};
const GameDefinition vecgame = {SRC, &test_system_definition, "vecgame", "Vector Test", "1991", "SNK",
                                &vector_machine, nullptr, nullptr, nullptr, 0};
const GameDefinition thegame = {SRC, &test_system_definition, "thegame", "The Game Of Tests (Japan)", "1992",
                                "SNK", &raster_machine, nullptr, nullptr, nullptr, 0};
const GameDefinition thegamec = {SRC, &thegame, "thegamec", "The Game Of Tests (clone)", "1992", "SNK",
                                 &raster_machine, nullptr, nullptr, nullptr, 0};
}  // namespace

// Parent of the parent games; it stays out of test_game_list, so walking the list never yields it.
const GameDefinition test_system_definition = {SRC, &root_game_definition, "neogeo", "Neo-Geo", "1990", "SNK",
                                               &raster_machine, nullptr, nullptr, nullptr, NOT_A_DRIVER};

// The order must match the TG_ indices, and the closing null ends the list.
const GameDefinition* const test_game_list[] = {&nam1975, &ridhero, &ridheroh, &ridherob,
                                                &vecgame, &thegame, &thegamec, nullptr};

Args::Args(std::initializer_list<std::string> args) : text_{"zolt"} {
  text_.insert(text_.end(), args.begin(), args.end());
  // Pointers are taken only once text_ is complete, because growing the vector would move the
  // strings. Two arguments give three strings and, with the closing null, four pointers, so argc()
  // is 3.
  for (std::string& s : text_) ptrs_.push_back(s.data());
  ptrs_.push_back(nullptr);
}

StartupScene::StartupScene() {
  char cwd[4096];
  old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
  const char* display = std::getenv("DISPLAY");
  had_display_ = display != nullptr;
  // Copied before unsetenv, which may invalidate the pointer getenv returned.
  if (display) old_display_ = display;
  unsetenv("DISPLAY");
  if (chdir(dir_.path().c_str()) != 0) std::abort();
  old_list_ = driver_list;
  driver_list = test_game_list;
  old_dirs_ = SavedDirectories();
  old_alternate_ = alternate_name;
  options = GameOptions{};
  ignorecfg = 0;
  // Comes last, so that Allegro starts without a display and inside the scratch directory.
  platform_allegro_start();
}

StartupScene::~StartupScene() {
  platform_allegro_stop();
  // Handles left open by the code under test are closed before options is overwritten, which would
  // lose them.
  if (options.language_file) osd_fclose(options.language_file);
  if (options.playback) osd_fclose(options.playback);
  if (options.record) osd_fclose(options.record);
  options = GameOptions{};
  ignorecfg = 0;
  driver_list = old_list_;
  old_dirs_.restore();
  alternate_name = old_alternate_;
  if (had_display_) setenv("DISPLAY", old_display_.c_str(), 1);
  // Members are destroyed after this body, so the process has left the scratch directory before
  // dir_ goes.
  if (chdir(old_cwd_.c_str()) != 0) std::abort();
}

// Reads in binary mode so that bytes arrive unchanged; a file that cannot be opened leaves the
// stream empty.
std::string read_text_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string StartupScene::read(const std::string& rel) const { return read_text_file(dir_ / rel); }

int run_zolt(const std::string& dir, const std::string& args, std::string& output) {
  std::string out = dir + "/.zolt-output";
  // args is pasted unquoted, so the shell splits it into words. Input from /dev/null gives end of
  // file at once instead of waiting for a key.
  std::string command = "cd '" + dir + "' && env -u DISPLAY '" + ZOLT_BINARY + "' " + args + " > '" + out +
                        "' 2>&1 < /dev/null";
  int status = std::system(command.c_str());
  output = read_text_file(out);
  std::remove(out.c_str());
  // system() returns a wait status, not the exit code; -1 stands for a shell that did not exit
  // normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_zolt(const std::string& dir, const std::string& args, std::string& out, std::string& err) {
  std::string out_path = dir + "/.zolt-stdout", err_path = dir + "/.zolt-stderr";
  std::string command = "cd '" + dir + "' && env -u DISPLAY '" + ZOLT_BINARY + "' " + args + " > '" + out_path +
                        "' 2> '" + err_path + "' < /dev/null";
  int status = std::system(command.c_str());
  out = read_text_file(out_path);
  err = read_text_file(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zolt_test
