// libFuzzer target for the option reader: the input is a zolt.cfg text up
// to its first zero byte, then a command line with one argument per line.
// The game is chosen from the command line as the program's entry does (the
// exact name, else the fuzzy match over the start-up game list), the
// input-log directory is resolved and every option read. Checked: the
// fuzzy match always chooses a game; every value lands inside its range;
// with "-ignorecfg" zolt.cfg stays byte for byte as it was.
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "msdos/config.h"
#include "msdos/msdos.h"
#include "options.h"
#include "platform/allegro_start.h"
#include "support/test_games.h"

namespace {

zolt_test::StartupScene* scene;

void quiet(const char*) {}

std::string read_file(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

bool in_range(int v, int low, int high) { return v >= low && v <= high; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log_set_sink(quiet);
  scene = new zolt_test::StartupScene;
  std::atexit([] { delete scene; });
  // The fuzzy match announces itself on the console; keep it quiet.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  std::string cfg(reinterpret_cast<const char*>(data), split ? static_cast<size_t>(split - data) : size);
  std::vector<std::string> args = {"zolt"};
  if (split) {
    std::string line;
    for (const uint8_t* p = split + 1; p < data + size; p++) {
      if (*p == '\n') {
        args.push_back(line);
        line.clear();
      } else if (*p) {
        line += static_cast<char>(*p);
      }
    }
    if (!line.empty()) args.push_back(line);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());

  // The file held so far is written back on leaving it; then the new one.
  platform_set_config_file("previous.cfg");
  std::string path = scene->dir() / CONFIG_FILE_NAME;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(cfg.data(), 1, cfg.size(), f);
    std::fclose(f);
  }
  ignorecfg = 0;
  for (int i = 1; i < argc; i++)
    if (strcasecmp(argv[i], "-ignorecfg") == 0) ignorecfg = 1;
  platform_set_config_file(CONFIG_FILE_NAME, !ignorecfg);

  options_set_arguments(argc, argv.data());
  set_input_log_dir();
  std::string romdir;
  int game = 0;
  const char* argument = nullptr;
  for (int i = 1; i < argc && !argument; i++)
    if (argv[i][0] != '-') argument = argv[i];
  if (argument) {
    std::string name = split_game_argument(argument, romdir);
    game = find_game_exact(name.c_str());
    if (game < 0) game = find_game_fuzzy(name.c_str());
    if (game < 0) std::abort();
  }
  parse_options(argc, argv.data(), game, romdir.c_str());

  const DosSettings& d = dos_settings;
  if (!in_range(options.beam, 0x10000, 0x100000)) std::abort();
  if (!(options.vector_flicker >= 0.0f && options.vector_flicker <= 100.0f)) std::abort();
  if (!(d.gamma >= 0.5f && d.gamma <= 2.0f)) std::abort();
  if (!in_range(options.sample_rate, 5000, 50000)) std::abort();
  if (!in_range(d.volume, -32, 0)) std::abort();
  int depth = options.color_depth;
  if (depth != 0 && depth != 8 && depth != 15 && depth != 16 && depth != 32) std::abort();
  if (!in_range(d.monitor, 0, 3) || !in_range(d.hotrod_remap, 0, 2)) std::abort();
  bool vesa = false;
  for (uint32_t id : {driver_id('V', 'B', 'E', '1'), driver_id('V', 'B', '2', 'B'), driver_id('V', 'B', '2', 'L'),
                      driver_id('V', 'B', 'E', '3')})
    vesa |= d.vesa_driver == id;
  bool joystick = false;
  for (int i = 0; i < joystick_name_count; i++) joystick |= d.joystick == joystick_names[i].id;
  if (!vesa || !joystick) std::abort();
  for (const char* dir : {hidir, stadir, cheatdir, memcarddir, nvdir, artworkdir, cfgdir, screenshotdir, inpdir})
    if (!dir) std::abort();
  if (!cheatfile || !history_filename || !zoltinfo_filename) std::abort();
  if (options.language_file) {
    osd_fclose(options.language_file);
    options.language_file = nullptr;
  }

  if (ignorecfg) {
    platform_set_config_file("previous.cfg");
    if (read_file(path) != cfg) std::abort();
  }
  return 0;
}
