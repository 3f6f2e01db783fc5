// The option reader: every setting of the game about to run, from the common
// sections of zolt.cfg, the game's own section and the command line, in
// rising priority. The file itself is held by Allegro's configuration
// functions; a key that is missing is written back with its default.
#include "msdos/config.h"

#include <allegro.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "options.h"

// Until parse_options first runs these point at literals; afterwards they point into the strings
// of store. A later parse_options call assigns those strings again, so read the pointer afresh
// instead of holding an older copy.
const char* cheatfile = "CHEAT.DAT";
const char* history_filename = "HISTORY.DAT";
const char* zoltinfo_filename = "ZOLTINFO.DAT";

namespace {

// The command line and game of the current call, read by the helpers.
int saved_argc = 0;
// Borrowed, not copied: the argument array has to outlive every later option read, because
// set_input_log_dir and get_bool_option use it without being handed it again.
char** saved_argv = nullptr;
int saved_game = -1;

// Storage for the texts that other layers keep pointers to.
struct TextStore {
  // Each exported pointer has a slot of its own. Two settings sharing one would overwrite each
  // other's text.
  std::string cheatfile, history, zoltinfo;
  std::string hi, sta, cheat, memcard, nvram, artwork, cfg, snap, inp;
  std::string romdir_name;
} store;

// Null means that no game layer applies, and the readers then stop at the common section. The
// index is tested only for being negative, so callers must pass one that lies within driver_list.
const char* game_section() {
  if (saved_game < 0 || !driver_list) return nullptr;
  const GameDefinition* game = driver_list[saved_game];
  return game ? game->name : nullptr;
}

// Null on either side counts as no match, which is what lets options without an alias pass
// nullptr.
bool same_text(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

bool names_option(const char* arg, const char* key, const char* alias) {
  return arg[0] == '-' && (same_text(arg + 1, key) || same_text(arg + 1, alias));
}

// The value of the last "-key value" pair on the command line, or null.
// With options_follow set, the key is also a switch of its own ("-cheat",
// "-artwork"): an argument starting with "-" after it is the next option,
// never its value.
const char* command_line_value(const char* key, const char* alias, bool options_follow = false) {
  // Scanning on to the end makes the last pair win: "-fs 2 -fs 4" yields "4". A key that is the
  // final argument has no value and is passed over.
  const char* value = nullptr;
  for (int i = 1; i < saved_argc; i++) {
    if (!names_option(saved_argv[i], key, alias) || i + 1 >= saved_argc) continue;
    // Only keys that double as switches refuse a leading dash; for the others it is needed, as in
    // "-volume -12", which yields "-12".
    if (options_follow && saved_argv[i + 1][0] == '-') continue;
    // Stepping i over the value keeps that text from being matched as an option name itself.
    value = saved_argv[++i];
  }
  return value;
}

// Each layer's result becomes the fallback of the next: default, common section, game section,
// command line. With rompath "A" in the common section and "B" in the game's, the result is "B"
// unless -rompath is given. With ignorecfg the file is neither read nor written, but the command
// line still counts.
std::string get_text(const char* section, const char* key, const char* alias, const char* def,
                     bool options_follow = false) {
  std::string value = def;
  if (!ignorecfg) {
    // "#" is the probe for a missing key. The default is written back to the common section only,
    // so a game's section never gains keys by being read.
    if (std::strcmp(get_config_string(section, key, "#"), "#") == 0) set_config_string(section, key, def);
    value = get_config_string(section, key, def);
    if (const char* game = game_section()) {
      // get_config_string may hand back the fallback pointer itself, so the fallback comes from a
      // copy and not from the string being assigned.
      std::string common = value;
      value = get_config_string(game, key, common.c_str());
    }
  }
  if (const char* arg = command_line_value(key, alias, options_follow)) value = arg;
  return value;
}

// Base 10 even with leading zeros, so "010" is 10. Reading stops at the first character that does
// not fit, and text without a number gives 0.
int decimal(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

// Same layering as get_text, with -777 as the probe for a missing key. A default of -777 would
// therefore be no use to a caller.
int get_int(const char* section, const char* key, const char* alias, int def) {
  int value = def;
  if (!ignorecfg) {
    if (get_config_int(section, key, -777) == -777) set_config_int(section, key, def);
    value = get_config_int(section, key, def);
    if (const char* game = game_section()) value = get_config_int(game, key, value);
  }
  if (const char* arg = command_line_value(key, alias)) value = decimal(arg);
  return value;
}

float get_real(const char* section, const char* key, const char* alias, float def) {
  float value = def;
  if (!ignorecfg) {
    // The exact comparison works because 9999 is representable in a float and comes back unchanged
    // when the key is missing.
    if (get_config_float(section, key, 9999.0f) == 9999.0f) set_config_float(section, key, def);
    value = get_config_float(section, key, def);
    if (const char* game = game_section()) value = get_config_float(game, key, value);
  }
  if (const char* arg = command_line_value(key, alias)) value = std::strtof(arg, nullptr);
  return value;
}

// Numbers pass through unreduced, so "2" gives 2 and callers can see more than -1, 0 and 1. An
// unknown word gives 0, the same as "no".
int bool_text_value(const char* text) {
  if (same_text(text, "no")) return 0;
  if (same_text(text, "yes")) return 1;
  if (same_text(text, "auto")) return -1;
  return decimal(text);
}

// A match on the prefix proves that name has at least n characters, so name + n stays inside the
// string. "nostereo" with prefix "no" leaves "stereo" to compare with the key.
bool with_prefix(const char* name, const char* prefix, const char* key, const char* alias) {
  size_t n = std::strlen(prefix);
  return strncasecmp(name, prefix, n) == 0 && (same_text(name + n, key) || same_text(name + n, alias));
}

// Expects low <= high. Values inside the range come back unchanged, and both limits are themselves
// allowed.
template <typename T>
T clamp_to(T value, T low, T high) {
  return !(value >= low) ? low : value > high ? high : value;  // NaN gives low
}

// Keeps a text in storage of its own and returns the stored copy.
const char* keep(std::string& slot, const std::string& text) {
  // The assignment may move the characters, which ends the life of any pointer returned earlier
  // for the same slot. Since the text is copied, callers can pass a temporary.
  slot = text;
  return slot.c_str();
}

}  // namespace

// Rows are matched to tweaked_mode_names by index alone, so both tables must keep the same order:
// row 0, {95, 84}, supplies the defaults of "224x288_h" and "224x288_v".
const uint8_t tweaked_mode_defaults[TWEAKED_MODE_COUNT][2] = {
    {95, 84},  {103, 35}, {85, 67},  {108, 35}, {85, 96},  {95, 12},  {90, 140},
    {95, 12},  {95, 12},  {108, 12}, {108, 12}, {108, 35}, {93, 56},  {93, 9},
    {93, 9},   {93, 23},  {105, 9},  {105, 23}, {106, 9},  {106, 23}, {106, 9},
    {106, 9},  {106, 23}, {191, 9},  {191, 23}, {191, 9},  {191, 23}, {193, 9},
};

namespace {

// The reader's defaults, which the settings hold until it first runs.
DosSettings default_dos_settings() {
  // Everything starts at zero, so only the other defaults are listed. They repeat the defaults
  // given to the getters in parse_options; change both together, or the settings will differ
  // before and after the first read.
  DosSettings d{};
  d.scanlines = d.stretch = 1;
  d.vesa_driver = driver_id('V', 'B', 'E', '3');
  d.mmx = d.dirty = -1;
  d.vgafreq = -1;
  d.gamma = 1.0f;
  d.autoframeskip = 1;
  d.monitor = MONITOR_STANDARD;
  d.soundcard = -1;
  d.stereo = 1;
  d.sampleratedetect = 1;
  d.mouse = 1;
  std::memcpy(d.tweaked, tweaked_mode_defaults, sizeof d.tweaked);
  return d;
}

}  // namespace

// Filled during static initialization. The tweaked table it copies is constant data and is already
// in place by then.
DosSettings dos_settings = default_dos_settings();

namespace {

// Pairs the text of the vesamode option with the driver id stored in the settings.
struct VesaMode {
  const char* name;
  uint32_t id;
};
constexpr VesaMode vesa_modes[] = {
    {"vesa1", driver_id('V', 'B', 'E', '1')},
    {"vesa2b", driver_id('V', 'B', '2', 'B')},
    {"vesa2l", driver_id('V', 'B', '2', 'L')},
    {"vesa3", driver_id('V', 'B', 'E', '3')},
};

// The position is the MONITOR_* value: "pal" at index 2 is MONITOR_PAL. The lookup loop in
// parse_options runs to a literal 4, so a new name needs that bound raised too.
constexpr const char* monitor_names[] = {"standard", "ntsc", "pal", "arcade"};

// Splits the first ten characters of a "WIDTHxHEIGHT" text at "x" or "X".
void split_resolution(const std::string& text, int& width, int& height) {
  // For "640x480" the first piece ends at index 3 and gives 640, the separator is skipped, and the
  // rest gives 480. "1024x768x16" is cut to "1024x768x1", and the third number is ignored because
  // the loop stops after two.
  std::string head = text.substr(0, 10);
  int parts[2] = {0, 0};
  int found = 0;
  size_t i = 0;
  while (found < 2 && i < head.size()) {
    while (i < head.size() && (head[i] == 'x' || head[i] == 'X')) i++;
    // Reached when only separators were left, as in "640x", which yields a single number.
    if (i >= head.size()) break;
    size_t end = head.find_first_of("xX", i);
    if (end == std::string::npos) end = head.size();
    parts[found++] = decimal(head.substr(i, end - i).c_str());
    i = end;
  }
  // A number that was not found leaves the caller's variable alone: "640" sets the width and keeps
  // the height as it was.
  if (found >= 1) width = parts[0];
  if (found >= 2) height = parts[1];
}

void read_directory_keys() {
  hidir = keep(store.hi, get_text("directory", "hi", nullptr, "HI"));
  stadir = keep(store.sta, get_text("directory", "sta", nullptr, "STA"));
  // "cheat", like "artwork" below, is also an on/off switch read by get_bool_option. The final
  // true keeps "-cheat -nosamples" from making "-nosamples" the directory.
  cheatdir = keep(store.cheat, get_text("directory", "cheat", nullptr, ".", true));
  memcarddir = keep(store.memcard, get_text("directory", "memcard", nullptr, "MEMCARD"));
  nvdir = keep(store.nvram, get_text("directory", "nvram", nullptr, "NVRAM"));
  artworkdir = keep(store.artwork, get_text("directory", "artwork", nullptr, "ARTWORK", true));
  cfgdir = keep(store.cfg, get_text("directory", "cfg", nullptr, "CFG"));
  screenshotdir = keep(store.snap, get_text("directory", "snap", nullptr, "SNAP"));
}

// Two keys per mode, 56 in all, each written back with its default when missing. The cast keeps
// the low eight bits, so only 0 to 255 is stored as given.
void read_tweaked_keys() {
  for (int m = 0; m < TWEAKED_MODE_COUNT; m++) {
    std::string h = std::string(tweaked_mode_names[m]) + "_h";
    std::string v = std::string(tweaked_mode_names[m]) + "_v";
    dos_settings.tweaked[m][0] = static_cast<uint8_t>(get_int("tweaked", h.c_str(), nullptr, tweaked_mode_defaults[m][0]));
    dos_settings.tweaked[m][1] = static_cast<uint8_t>(get_int("tweaked", v.c_str(), nullptr, tweaked_mode_defaults[m][1]));
  }
}

// The global key that keeps Allegro's mouse from emulating a third button.
// With -ignorecfg it goes into Allegro's override layer so the file stays
// untouched.
void set_emulate_three() {
  if (ignorecfg) {
    static const char text[] = "emulate_three = no\n";
    // The length leaves out the terminating zero, which is not part of the configuration text.
    override_config_data(text, sizeof text - 1);
  } else {
    // A null section addresses the keys that stand before any section header.
    set_config_string(nullptr, "emulate_three", "no");
  }
}

}  // namespace

// These names form the keys in the user's file, so renaming one makes its saved values go unread.
// The order must match tweaked_mode_defaults.
const char* const tweaked_mode_names[TWEAKED_MODE_COUNT] = {
    "224x288",    "240x256",    "256x240",    "256x256",    "256x256_hor", "288x224",    "240x320",
    "320x240",    "336x240",    "384x224",    "384x240",    "384x256",     "224x288arc", "288x224arc",
    "256x240arc", "256x256arc", "320x240arc", "320x256arc", "352x240arc",  "352x256arc", "368x224arc",
    "368x240arc", "368x256arc", "512x224arc", "512x256arc", "512x448arc",  "512x512arc", "640x480arc",
};

// The packed ids all begin with an ASCII character, so they stay positive as int32_t and cannot
// collide with 0 for none or -1 for auto.
const JoystickName joystick_names[] = {
    {"none", 0},
    {"auto", -1},
    {"standard", int32_t(driver_id('S', 'T', 'D', ' '))},
    {"dual", int32_t(driver_id('2', 'P', 'A', 'D'))},
    {"4button", int32_t(driver_id('4', 'B', 'U', 'T'))},
    {"6button", int32_t(driver_id('6', 'B', 'U', 'T'))},
    {"8button", int32_t(driver_id('8', 'B', 'U', 'T'))},
    {"fspro", int32_t(driver_id('F', 'P', 'R', 'O'))},
    {"wingex", int32_t(driver_id('W', 'I', 'N', 'G'))},
    {"sidewinder", int32_t(driver_id('S', 'W', 'A', 'G'))},
    {"gamepadpro", int32_t(driver_id('G', 'P', 'R', 'O'))},
    {"grip", int32_t(driver_id('G', 'R', 'I', 'P'))},
    {"grip4", int32_t(driver_id('G', 'R', 'I', '4'))},
    {"sneslpt1", int32_t(driver_id('S', 'N', 'E', '1'))},
    {"sneslpt2", int32_t(driver_id('S', 'N', 'E', '2'))},
    {"sneslpt3", int32_t(driver_id('S', 'N', 'E', '3'))},
    {"psxlpt1", int32_t(driver_id('P', 'S', 'X', '1'))},
    {"psxlpt2", int32_t(driver_id('P', 'S', 'X', '2'))},
    {"psxlpt3", int32_t(driver_id('P', 'S', 'X', '3'))},
    {"n64lpt1", int32_t(driver_id('N', '6', '4', '1'))},
    {"n64lpt2", int32_t(driver_id('N', '6', '4', '2'))},
    {"n64lpt3", int32_t(driver_id('N', '6', '4', '3'))},
    {"wingwarrior", int32_t(driver_id('W', 'W', 'A', 'R'))},
    {"segaisa", int32_t(driver_id('S', 'E', 'G', 'I'))},
    {"segapci", int32_t(driver_id('S', 'E', 'G', 'P'))},
    {"db9lpt1", int32_t(driver_id('D', 'B', '9', '1'))},
    {"db9lpt2", int32_t(driver_id('D', 'B', '9', '2'))},
    {"db9lpt3", int32_t(driver_id('D', 'B', '9', '3'))},
    {"tgxlpt1", int32_t(driver_id('T', 'G', 'X', '1'))},
    {"tgxlpt2", int32_t(driver_id('T', 'G', 'X', '2'))},
    {"tgxlpt3", int32_t(driver_id('T', 'G', 'X', '3'))},
};
const int joystick_name_count = sizeof joystick_names / sizeof joystick_names[0];

// Lets single options be read before parse_options runs. With the game at -1, those reads see the
// common section and the command line only.
void options_set_arguments(int argc, char** argv) {
  saved_argc = argc;
  saved_argv = argv;
  saved_game = -1;
}

// Yields 1, 0 or -1 for yes, no and auto, or a plain number from the file. The default is turned
// into its word first, so that a missing key is written back as readable text.
int get_bool_option(const char* section, const char* key, const char* alias, int def) {
  int value = def;
  if (!ignorecfg) {
    const char* deftext = def > 0 ? "yes" : def == 0 ? "no" : "auto";
    if (std::strcmp(get_config_string(section, key, "#"), "#") == 0) set_config_string(section, key, deftext);
    std::string text = get_config_string(section, key, deftext);
    if (const char* game = game_section()) {
      std::string common = text;
      text = get_config_string(game, key, common.c_str());
    }
    value = bool_text_value(text.c_str());
  }
  // The scan does not stop at a match, so the last switch wins whatever its form: "-cheat
  // -nocheat" gives 0.
  for (int i = 1; i < saved_argc; i++) {
    const char* arg = saved_argv[i];
    if (arg[0] != '-') continue;
    const char* name = arg + 1;
    // The exact name is tried before the prefixes, which matters for keys that themselves begin
    // with "no": "-norotate" turns norotate on and "-nonorotate" turns it off.
    if (same_text(name, key) || same_text(name, alias))
      value = 1;
    else if (with_prefix(name, "no", key, alias))
      value = 0;
    else if (with_prefix(name, "auto", key, alias))
      value = -1;
  }
  return value;
}

// Stores the arguments and game itself, so it can be called without parse_options before it. A
// non-empty romdir_override replaces the rompath lookup entirely: the key is then neither read nor
// written back.
void set_rom_sample_paths(int argc, char** argv, int game, const char* romdir_override) {
  saved_argc = argc;
  saved_argv = argv;
  saved_game = game;
  std::string rompath = romdir_override && *romdir_override
                            ? std::string(romdir_override)
                            : get_text("directory", "rompath", nullptr, ".;ROMS");
  std::string samplepath = get_text("directory", "samplepath", nullptr, ".;SAMPLES");
  // Taken from the command line alone, never from the file. Without -romdir the name is reset to
  // null, so one from an earlier call does not linger.
  const char* name = command_line_value("romdir", nullptr);
  alternate_name = name ? keep(store.romdir_name, name) : nullptr;
  decompose_rom_sample_path(rompath.c_str(), samplepath.c_str());
}

// Dropping the game first keeps its section from redirecting the directory. The arguments are
// those of the last call that stored them, and the game stays unset until another call supplies
// one.
void set_input_log_dir() {
  saved_game = -1;
  inpdir = keep(store.inp, get_text("directory", "inp", nullptr, "INP"));
}

// Works in two stages: the getters collect values, then texts are converted and ranges applied.
// The three saved variables must be set before the first getter, since all of them read from
// there. It may be called again for another game; every setting is then read anew.
void parse_options(int argc, char** argv, int game, const char* romdir_override) {
  saved_argc = argc;
  saved_argv = argv;
  saved_game = game;
  DosSettings& d = dos_settings;

  set_emulate_three();

  d.scanlines = get_bool_option("config", "scanlines", nullptr, 1);
  d.stretch = get_bool_option("config", "stretch", nullptr, 1);
  options.use_artwork = get_bool_option("config", "artwork", nullptr, 1);
  options.use_samples = get_bool_option("config", "samples", nullptr, 1);
  d.vsync = get_bool_option("config", "vsync", nullptr, 0);
  d.waitvsync = get_bool_option("config", "waitvsync", nullptr, 0);
  d.triplebuffer = get_bool_option("config", "triplebuffer", nullptr, 0);
  d.tweak = get_bool_option("config", "tweak", nullptr, 0);
  std::string vesamode = get_text("config", "vesamode", nullptr, "vesa3");
  d.mmx = get_bool_option("config", "mmx", nullptr, -1);
  d.dirty = get_bool_option("config", "dirty", nullptr, -1);
  options.antialias = get_bool_option("config", "antialias", nullptr, 1);
  options.translucency = get_bool_option("config", "translucency", nullptr, 1);
  d.vgafreq = get_int("config", "vgafreq", nullptr, -1);
  d.alwayssynced = get_bool_option("config", "alwayssynced", nullptr, 0);
  std::string depth = get_text("config", "depth", nullptr, "auto");
  d.skiplines = get_int("config", "skiplines", nullptr, 0);
  d.skipcolumns = get_int("config", "skipcolumns", nullptr, 0);
  float beam = get_real("config", "beam", nullptr, 1.0f);
  float flicker = get_real("config", "flicker", nullptr, 0.0f);
  float gamma = get_real("config", "gamma", nullptr, 1.0f);
  std::string frameskip = get_text("config", "frameskip", "fs", "auto");
  options.norotate = get_bool_option("config", "norotate", nullptr, 0);
  options.ror = get_bool_option("config", "ror", nullptr, 0);
  options.rol = get_bool_option("config", "rol", nullptr, 0);
  options.flipx = get_bool_option("config", "flipx", nullptr, 0);
  options.flipy = get_bool_option("config", "flipy", nullptr, 0);
  d.soundcard = get_int("config", "soundcard", nullptr, -1);
  int ym3812opl = get_bool_option("config", "ym3812opl", nullptr, 0);
  options.sample_rate = get_int("config", "samplerate", "sr", 44100);
  d.stereo = get_bool_option("config", "stereo", nullptr, 1);
  d.volume = get_int("config", "volume", nullptr, 0);
  d.sampleratedetect = get_bool_option("config", "sampleratedetect", nullptr, 1);
  options.use_filter = get_bool_option("config", "resamplefilter", nullptr, 1);
  d.mouse = get_bool_option("config", "mouse", nullptr, 1);
  std::string joystick = get_text("config", "joystick", "joy", "none");
  d.steadykey = get_bool_option("config", "steadykey", nullptr, 0);
  int hotrod = get_bool_option("config", "hotrod", nullptr, 0);
  int hotrodse = get_bool_option("config", "hotrodse", nullptr, 0);
  options.cheat = get_bool_option("config", "cheat", nullptr, 0);
  cheatfile = keep(store.cheatfile, get_text("config", "cheatfile", "cf", "CHEAT.DAT"));
  history_filename = keep(store.history, get_text("config", "historyfile", nullptr, "HISTORY.DAT"));
  zoltinfo_filename = keep(store.zoltinfo, get_text("config", "zoltinfofile", nullptr, "ZOLTINFO.DAT"));
  std::string resolution = get_text("config", "resolution", nullptr, "auto");
  std::string vectorres = get_text("config", "vectorres", nullptr, "auto");

  read_directory_keys();

  std::string language = get_text("config", "language", nullptr, "english");
  // Closes the file of an earlier call before its handle is replaced, so repeated calls do not
  // pile up open files.
  if (options.language_file) osd_fclose(options.language_file);
  options.language_file = osd_fopen(nullptr, language.c_str(), FILETYPE_LANGUAGE, 0);
  log_printf("cheatfile = %s - cheatdir = %s\n", cheatfile, cheatdir);

  read_tweaked_keys();
  set_rom_sample_paths(argc, argv, game, romdir_override);

  std::string monitor = get_text("config", "monitor", nullptr, "standard");
  d.centerx = get_int("config", "centerx", nullptr, 0);
  d.centery = get_int("config", "centery", nullptr, 0);
  d.waitinterlace = get_bool_option("config", "waitinterlace", nullptr, 0);

  // Conversions and ranges.
  int n = decimal(depth.c_str());
  // Any other number, and "auto", which converts to 0, ends up as 0.
  options.color_depth = (n == 8 || n == 15 || n == 16 || n == 32) ? n : 0;
  double fixed_beam = static_cast<double>(beam) * 65536.0;
  // Beam width in 16.16 fixed point, held between 1.0 (0x10000) and 16.0 (0x100000): 2.5 becomes
  // 163840. The limits are tested on the double, so a huge value or NaN never reaches the cast to
  // int.
  options.beam = !(fixed_beam >= 0x10000) ? 0x10000 : fixed_beam > 0x100000 ? 0x100000 : static_cast<int>(fixed_beam);
  options.vector_flicker = clamp_to(flicker, 0.0f, 100.0f);
  d.gamma = clamp_to(gamma, 0.5f, 2.0f);
  // Any text but "auto" turns automatic skipping off, so "3" gives a fixed frameskip of 3 and a
  // word that is no number gives 0.
  if (same_text(frameskip.c_str(), "auto")) {
    d.frameskip = 0;
    d.autoframeskip = 1;
  } else {
    d.frameskip = decimal(frameskip.c_str());
    d.autoframeskip = 0;
  }
  // The option asks for the OPL chip and the setting for its emulation, hence the inversion. Any
  // non-zero value, including -1 from "auto", turns emulation off.
  options.use_emulated_ym3812 = !ym3812opl;
  options.sample_rate = clamp_to(options.sample_rate, 5000, 50000);
  // Attenuation only: 5 becomes 0 and -40 becomes -32.
  d.volume = clamp_to(d.volume, -32, 0);
  // hotrodse wins when both options are set.
  d.hotrod_remap = hotrodse ? 2 : hotrod ? 1 : 0;

  // Set ahead of the search, so that an unknown name still leaves a valid driver id.
  d.vesa_driver = driver_id('V', 'B', 'E', '3');
  bool vesa_known = false;
  for (const VesaMode& m : vesa_modes) {
    if (same_text(vesamode.c_str(), m.name)) {
      d.vesa_driver = m.id;
      vesa_known = true;
    }
  }
  if (!vesa_known) log_printf("%s is not a valid entry for vesamode\n", vesamode.c_str());

  // "-640x480" sets both sizes.
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    // The digit test keeps options such as "-vectorres" out even though other letters may contain
    // an "x". The cast is needed because isdigit is undefined for negative char values. A match
    // replaces both texts wherever it stands, so it overrides -resolution and -vectorres.
    if (arg[0] == '-' && std::isdigit(static_cast<unsigned char>(arg[1])) && std::strpbrk(arg, "xX")) {
      resolution = arg + 1;
      vectorres = arg + 1;
    }
  }
  // Zero means automatic, and it is also the starting point for split_resolution, which may fill
  // in only one of the two.
  d.gfx_width = d.gfx_height = 0;
  if (!same_text(resolution.c_str(), "auto")) {
    split_resolution(resolution, d.gfx_width, d.gfx_height);
    options.vector_width = d.gfx_width;
    options.vector_height = d.gfx_height;
  }
  const GameDefinition* def = game >= 0 && driver_list ? driver_list[game] : nullptr;
  // For vector games vectorres replaces the sizes taken from resolution; if it is "auto" those
  // stay. Other games do not use it, and without a game def is null and the step is skipped.
  if (def && def->machine && (def->machine->video_attributes & VIDEO_TYPE_VECTOR) &&
      !same_text(vectorres.c_str(), "auto")) {
    split_resolution(vectorres, d.gfx_width, d.gfx_height);
    options.vector_width = d.gfx_width;
    options.vector_height = d.gfx_height;
  }

  // An unrecognised name leaves 0, the same id as "none"; the log line after the loop tells the
  // two apart.
  d.joystick = 0;
  bool joystick_known = false;
  for (int i = 0; i < joystick_name_count; i++) {
    if (same_text(joystick.c_str(), joystick_names[i].name)) {
      d.joystick = joystick_names[i].id;
      joystick_known = true;
      log_printf("using joystick %s = %08x\n", joystick.c_str(), static_cast<unsigned>(d.joystick));
      break;
    }
  }
  if (!joystick_known) log_printf("%s is not a valid entry for a joystick\n", joystick.c_str());

  d.monitor = MONITOR_STANDARD;
  // An unknown name matches nothing and leaves the standard monitor set above, without a log
  // entry.
  for (int i = 0; i < 4; i++) {
    if (same_text(monitor.c_str(), monitor_names[i])) d.monitor = i;
  }
}
