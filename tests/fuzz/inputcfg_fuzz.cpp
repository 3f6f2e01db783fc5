// libFuzzer target for the input configuration readers: "default.cfg" and
// the game's own .cfg file, loaded as the machine set-up does. The first
// input byte chooses the files:
//   bit 0 clear: input bytes 1-2 (big-endian) give the length of
//                default.cfg, which follows; the game's file is the rest.
//   bit 0 set:   good files are written from the input (the user's keys for
//                a few default rows, the game's controls, coin counters,
//                tickets and mixer levels), then cut at the lengths in bytes
//                1-2 and 3-4 (modulo the sizes plus one); with bit 1 set,
//                input bytes 5-7 also overwrite one byte of the game's file.
// Before each load the counters and tickets hold markers and no mixer levels
// are loaded. The promise checked: a game file that is refused (another
// magic or count, other defaults, cut short before its tickets) applies
// nothing; a good one applies its controls and counters, its tickets and
// mixer levels as far as they are there. A default.cfg cut inside a record applies nothing; a whole
// one gives the user's keys back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "byteorder.h"
#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "inptport.h"
#include "log.h"
#include "msdos/input_script.h"
#include "options.h"
#include "support/zipbuilder.h"

namespace {

INPUT_PORTS_START(fuzz)
  PORT_START
  PORT_BIT(0x01, 0x01, IPT_BUTTON1)
  PORT_BIT(0x02, 0x00, IPT_BUTTON2 | IPF_TOGGLE)
  PORT_BIT_IMPULSE(0x04, 0x00, IPT_COIN1, 2)
  PORT_BIT(0x10, 0x00, IPT_JOYSTICK_UP | IPF_4WAY)
  PORT_BIT(0x20, 0x00, IPT_JOYSTICK_DOWN | IPF_4WAY)
  PORT_BITX(0x40, 0x40, IPT_BUTTON3 | IPF_PLAYER2, "Special", KEYCODE_Q, JOYCODE_2_BUTTON3)
  PORT_START
  PORT_BIT(0x01, 0x00, IPT_SERVICE1 | IPF_RESETCPU)
  PORT_BIT(0x80, 0x80, IPT_VBLANK)
  PORT_DIPNAME(0x06, 0x02, "Lives")
  PORT_DIPSETTING(0x02, "3")
  PORT_DIPSETTING(0x04, "5")
  PORT_START
  PORT_ANALOG(0xff, 0x80, IPT_PADDLE, 40, 6, 0x08, 0xf8)
  PORT_START
  PORT_ANALOGX(0xff, 0x00, IPT_PEDAL, 50, 10, 0x00, 0xff, KEYCODE_N, KEYCODE_M, JOYCODE_1_BUTTON1, CODE_NONE)
INPUT_PORTS_END

// Codes for the sequences written from the input (none of them "not", so
// with no control down no sequence is active and no toggle flips).
const InputCode codes[] = {KEYCODE_A, KEYCODE_Z,       KEYCODE_LCONTROL, JOYCODE_1_BUTTON1, JOYCODE_2_UP,
                           CODE_OR,   CODE_DEFAULT, KEYCODE_F1};

constexpr uint32_t MARK_COIN = 0x5a5a0000;
constexpr uint32_t MARK_TICKETS = 0x77777777;
constexpr uint8_t MARK_LEVEL = MIXER_LEVEL_NOT_SET;  // the levels loaded: none

MachineDefinition machine_def{};
GameDefinition game{};
zolt_test::TempDir* scratch;
std::string cfg, default_path, game_path;
std::vector<int> unique_rows;  // default rows whose type no other row has

void quiet(const char*) {}

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return out;
}

InputSeq seq_from(Reader& r) {
  InputSeq s;
  seq_clear(&s);
  int n = r.byte() % 6;
  for (int i = 0; i < n; i++) s[i] = codes[r.byte() % (sizeof codes / sizeof codes[0])];
  return s;
}

// A fresh machine: both lists expanded, the built-in defaults, no files.
void fresh() {
  ports_free(Machine->input_ports);
  ports_free(Machine->input_ports_default);
  Machine->input_ports = ports_expand(input_ports_fuzz);
  Machine->input_ports_default = ports_expand(input_ports_fuzz);
  inputport_defaults_reset();
  input_ports_reset_state();
  code_close();
  if (code_init() != 0) std::abort();
}

void set_markers() {
  for (int i = 0; i < COIN_COUNTERS; i++) {
    coin_count[i] = MARK_COIN + static_cast<uint32_t>(i);
    coin_last_state[i] = 1;
    coin_lockedout[i] = 0;
  }
  dispensed_tickets = MARK_TICKETS;
  mixer_clear_loaded_levels();
}

// What a load may change: the working list, the counters, tickets, levels.
struct Settings {
  std::vector<uint32_t> types;
  std::vector<uint16_t> masks, defaults;
  std::vector<InputSeq> seqs;
  uint32_t coins[COIN_COUNTERS];
  uint32_t last[COIN_COUNTERS];
  uint32_t tickets;
  uint8_t levels[2 * MIXER_MAX_CHANNELS];

  static Settings now() {
    Settings s;
    for (const InputPort* in = Machine->input_ports; in->type != IPT_END; in++) {
      s.types.push_back(in->type);
      s.masks.push_back(in->mask);
      s.defaults.push_back(in->default_value);
      s.seqs.push_back(in->seq);
    }
    for (int i = 0; i < COIN_COUNTERS; i++) s.coins[i] = coin_count[i], s.last[i] = coin_last_state[i];
    s.tickets = dispensed_tickets;
    for (int i = 0; i < 2 * MIXER_MAX_CHANNELS; i++) s.levels[i] = mixer_loaded_level(i);
    return s;
  }
  bool same_ports(const Settings& o) const {
    if (types != o.types || masks != o.masks || defaults != o.defaults) return false;
    for (size_t i = 0; i < seqs.size(); i++)
      if (seq_compare(&seqs[i], &o.seqs[i]) != 0) return false;
    return true;
  }
};

std::vector<InputSeq> default_table() {
  std::vector<InputSeq> out;
  for (int i = 0; inputport_defaults[i].type != IPT_END; i++) out.push_back(inputport_defaults[i].seq);
  return out;
}
bool same_table(const std::vector<InputSeq>& a, const std::vector<InputSeq>& b) {
  for (size_t i = 0; i < a.size(); i++)
    if (seq_compare(&a[i], &b[i]) != 0) return false;
  return true;
}

// Offsets at which a record of the written default.cfg ends (counted form).
std::vector<size_t> record_ends(const std::vector<uint8_t>& f) {
  std::vector<size_t> ends = {8};
  size_t at = 8;
  while (at + 4 <= f.size()) {
    at += 4;
    for (int s = 0; s < 2; s++) at += 2 + 4 * size_t(get_be16(&f[at]));
    ends.push_back(at);
  }
  return ends;
}

void raw(const uint8_t* data, size_t size) {
  if (size < 3) return;
  size_t n = get_be16(data + 1);
  const uint8_t* d = data + 3;
  size_t rest = size - 3;
  if (n > rest) n = rest;
  write_file(default_path, std::vector<uint8_t>(d, d + n));
  write_file(game_path, std::vector<uint8_t>(d + n, d + rest));

  fresh();
  Settings start = Settings::now();
  std::vector<InputSeq> table = default_table();
  set_markers();
  input_port_load_settings();
  Settings got = Settings::now();
  const uint8_t* g = d + n;
  size_t gn = rest - n;
  bool magic_ok = gn >= 8 && std::memcmp(g, "ZOLTCFG", 7) == 0 && g[7] >= 5 && g[7] <= 8;
  bool count_ok = gn >= 12 && get_be32(g + 8) == start.types.size();
  if (!magic_ok || !count_ok) {
    if (!got.same_ports(start) || got.tickets != MARK_TICKETS) std::abort();
    for (int i = 0; i < COIN_COUNTERS; i++)
      if (got.coins[i] != MARK_COIN + uint32_t(i)) std::abort();
    for (uint8_t l : got.levels)
      if (l != MARK_LEVEL) std::abort();
  }
  bool defaults_magic = n >= 8 && std::memcmp(d, "ZOLTDEF", 7) == 0 && d[7] >= 4 && d[7] <= 7;
  if (!defaults_magic && !same_table(default_table(), table)) std::abort();
}

void structured(const uint8_t* data, size_t size) {
  if (size < 8) return;
  Reader r{data + 8, size - 8};
  std::remove(default_path.c_str());
  std::remove(game_path.c_str());
  fresh();
  input_port_load_settings();  // no files: takes the defaults copy
  Settings start = Settings::now();

  // The user's keys for a few rows and the game's controls.
  int rows = r.byte() % 4;
  for (int i = 0; i < rows; i++) {
    int row = unique_rows[r.byte() % unique_rows.size()];
    inputport_defaults[row].seq = seq_from(r);
  }
  std::vector<InputSeq> user_table = default_table();
  for (InputPort* in = Machine->input_ports; in->type != IPT_END; in++)
    if (r.byte() & 1) in->seq = seq_from(r);
  for (int i = 0; i < COIN_COUNTERS; i++) coin_count[i] = r.byte() * 0x01010101u;
  dispensed_tickets = r.byte() * 0x00010001u;
  for (int i = 0; i < MIXER_MAX_CHANNELS; i++) mixer_set_level(i, r.byte());
  Settings saved = Settings::now();
  for (int i = 0; i < MIXER_MAX_CHANNELS; i++) {  // the block the save writes
    saved.levels[i] = static_cast<uint8_t>(mixer_get_default_level(i));
    saved.levels[MIXER_MAX_CHANNELS + i] = static_cast<uint8_t>(mixer_get_level(i));
  }
  input_port_save_settings();
  std::vector<uint8_t> def = read_file(default_path), gam = read_file(game_path);

  size_t def_cut = get_be16(data + 1) % (def.size() + 1);
  size_t game_cut = get_be16(data + 3) % (gam.size() + 1);
  bool corrupt = data[0] & 2;
  if (corrupt) gam[get_be16(data + 5) % gam.size()] = data[7];
  write_file(default_path, std::vector<uint8_t>(def.begin(), def.begin() + def_cut));
  write_file(game_path, std::vector<uint8_t>(gam.begin(), gam.begin() + game_cut));

  fresh();
  std::vector<InputSeq> builtin = default_table();
  set_markers();
  input_port_load_settings();
  Settings got = Settings::now();

  std::vector<size_t> ends = record_ends(def);
  bool at_end = false;
  for (size_t e : ends) at_end |= e == def_cut;
  if (def_cut == def.size()) {
    if (!same_table(default_table(), user_table)) std::abort();
  } else if (!at_end && !same_table(default_table(), builtin)) {
    std::abort();
  }

  if (corrupt) return;
  size_t required = gam.size() - 4 - 2 * MIXER_MAX_CHANNELS;
  if (game_cut < required) {
    if (!got.same_ports(start) || got.tickets != MARK_TICKETS) std::abort();
    for (int i = 0; i < COIN_COUNTERS; i++)
      if (got.coins[i] != MARK_COIN + uint32_t(i) || got.last[i] != 1) std::abort();
    for (uint8_t l : got.levels)
      if (l != MARK_LEVEL) std::abort();
    return;
  }
  if (!got.same_ports(saved)) std::abort();
  for (int i = 0; i < COIN_COUNTERS; i++)
    if (got.coins[i] != saved.coins[i] || got.last[i] != 0) std::abort();
  if (game_cut < required + 4) {
    if (got.tickets != MARK_TICKETS) std::abort();
    for (uint8_t l : got.levels)
      if (l != MARK_LEVEL) std::abort();
    return;
  }
  if (got.tickets != saved.tickets) std::abort();
  size_t levels_there = game_cut - required - 4;
  for (size_t i = 0; i < 2 * MIXER_MAX_CHANNELS; i++)
    if (got.levels[i] != (i < levels_there ? saved.levels[i] : uint8_t(MIXER_LEVEL_NOT_SET))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log_set_sink(quiet);
  scratch = new zolt_test::TempDir;
  std::atexit([] { delete scratch; });
  cfg = scratch->mkdir("cfg");
  cfgdir = cfg.c_str();
  default_path = cfg + "/default.cfg";
  game_path = cfg + "/fuzzgame.cfg";
  options.record = options.playback = nullptr;
  options.cheat = 0;
  input_script_release_all();
  machine_def.fps = 60;
  machine_def.vblank_duration = 2500;
  game.name = "fuzzgame";
  game.machine = &machine_def;
  Machine->game = &game;
  Machine->machine = &machine_def;
  if (code_init() != 0 || mixer_start() != 0) std::abort();
  for (int i = 0; inputport_defaults[i].type != IPT_END; i++) {
    int same = 0;
    for (int j = 0; inputport_defaults[j].type != IPT_END; j++) same += inputport_defaults[j].type == inputport_defaults[i].type;
    if (same == 1) unique_rows.push_back(i);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    structured(data, size);
  else
    raw(data, size);
  return 0;
}
