// The options of the game about to run, resolved from zolt.cfg and the
// command line.
#pragma once

#include <cstdint>

struct FakeFileHandle;

struct GameOptions {
  FakeFileHandle* record;         // input log being recorded, or none
  FakeFileHandle* playback;       // input log being played back, or none
  FakeFileHandle* language_file;  // UI string translations, or none
  int debugger_enabled;           // never set by an option
  int cheat;
  int gui_host;                   // never set by an option
  int sample_rate;                // Hz; 0 = sound off
  int use_samples;
  int use_emulated_ym3812;
  int use_filter;
  int color_depth;                // 0 (auto), 8, 15, 16 or 32
  int vector_width, vector_height;
  int debug_width, debug_height;
  int norotate, ror, rol, flipx, flipy;
  int beam;                       // 16.16 fixed point, 0x10000-0x100000
  float vector_flicker;           // 0-100
  int translucency, antialias;
  int use_artwork;
  char startup_state;             // state to load at start; no option sets it
};

extern GameOptions options;

// Name of the configuration file; with ignorecfg set it is neither read nor
// written ("-ignorecfg").
constexpr const char* CONFIG_FILE_NAME = "zolt.cfg";
extern int ignorecfg;

// Settings read by the user interface, the cheat engine and the data-file
// reader: the cheat file list (names separated by ";") and the history and
// information data files.
extern const char* cheatfile;
extern const char* history_filename;
extern const char* zoltinfo_filename;

// Keeps the command line for the option helpers (no game chosen yet).
void options_set_arguments(int argc, char** argv);
// Resolves every option for the game about to run.
void parse_options(int argc, char** argv, int game, const char* romdir_override);
// A yes/no/auto option: 1, 0, -1, or the number the file holds.
int get_bool_option(const char* section, const char* key, const char* alias, int def);
// Resolves "rompath", "samplepath" and "-romdir" and hands them to the file layer.
void set_rom_sample_paths(int argc, char** argv, int game, const char* romdir_override);
// Resolves the input-log directory ("inp"); no game section takes part.
void set_input_log_dir();
