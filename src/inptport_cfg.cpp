// The input configuration files: "default.cfg" with the user's default
// keys, and the game's own file with its port settings, coin counters and
// mixer levels. Integers are stored big-endian, byte by byte.
//
// A file is read whole before anything of it is used: a file that is
// damaged or cut short part way changes nothing.
#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "byteorder.h"
#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "inptport.h"
#include "log.h"
#include "osdepend.h"

namespace {

constexpr char DEFAULTS_MAGIC[] = "ZOLTDEF";
constexpr char GAME_MAGIC[] = "ZOLTCFG";
enum : int { DEFAULTS_VERSION = 7, GAME_VERSION = 8, COUNTED = 0 };

InputPortDefault defaults_backup[INPUTPORT_DEFAULT_ROWS + 1];

struct Reader {
  FakeFileHandle* f;
  bool ok = true;

  bool bytes(void* out, int n) {
    if (ok && osd_fread(f, out, n) != n) ok = false;
    return ok;
  }
  uint16_t u16() {
    uint8_t b[2] = {};
    bytes(b, 2);
    return get_be16(b);
  }
  uint32_t u32() {
    uint8_t b[4] = {};
    bytes(b, 4);
    return get_be32(b);
  }
};

struct Writer {
  FakeFileHandle* f;
  void bytes(const void* p, int n) { osd_fwrite(f, p, n); }
  void u16(uint16_t v) {
    uint8_t b[2];
    put_be16(b, v);
    bytes(b, 2);
  }
  void u32(uint32_t v) {
    uint8_t b[4];
    put_be32(b, v);
    bytes(b, 4);
  }
};

// A code of the old fixed-length forms. False when a platform code needs a
// new dynamic code and the table cannot grow.
bool old_code(uint16_t v, bool joystick, InputCode* out) {
  if (v == 0 || v == 0xfffe) {
    *out = CODE_NONE;
  } else if (!joystick && v >= 0xff01 && v <= 0xff01 + 101) {
    *out = v - 0xff01u;
  } else if (joystick && v >= 0xff01 && v <= 0xff28) {
    *out = JOYCODE_1_LEFT + (v - 0xff01u);
  } else if (v == (joystick ? 0xff29 : 0xff67)) {
    *out = CODE_OTHER;
  } else if (v == (joystick ? 0xff2a : 0xff68)) {
    *out = CODE_NONE;
  } else if (v == 0xffff) {
    *out = CODE_DEFAULT;
  } else if (v == 0xfffd) {
    *out = CODE_PREVIOUS;
  } else if (v == 0xfffc) {
    *out = CODE_NOT;
  } else if (v == 0xfffb) {
    *out = CODE_OR;
  } else {
    *out = joystick ? code_from_joystick_os_code(v) : code_from_keyboard_os_code(v);
    if (*out == CODE_NONE) return false;
  }
  return true;
}

bool standard_or_not(InputCode c) { return c < CODE_STANDARD_COUNT || c == CODE_NOT; }

// Joins one part (keys or joystick) of an old sequence into seq.
void join_part(InputSeq* seq, const InputCode* part, int n) {
  if (part[0] == CODE_NONE) return;
  int len = seq_length(seq);
  int pos;
  if (len == 0 || (len == 1 && (*seq)[0] == CODE_DEFAULT && standard_or_not(part[0]))) {
    seq_clear(seq);
    pos = 0;
  } else if (standard_or_not(part[0]) && standard_or_not((*seq)[0]) && len + 2 <= SEQ_MAX) {
    (*seq)[len] = CODE_OR;
    pos = len + 1;
  } else {
    return;
  }
  for (int i = 0; i < n && part[i] != CODE_NONE && pos < SEQ_MAX; i++) (*seq)[pos++] = part[i];
}

// Reads a sequence in the file's form: counted, or N key codes and N
// joystick codes. A counted sequence longer than 16 codes keeps the first
// 16; the rest is read and dropped.
bool read_seq(Reader& r, InputSeq* seq, int form) {
  seq_clear(seq);
  if (form == COUNTED) {
    unsigned count = r.u16();
    for (unsigned j = 0; j < count && r.ok; j++) {
      uint32_t saved = r.u32();
      if (r.ok && j < SEQ_MAX) (*seq)[static_cast<int>(j)] = code_from_saved(saved);
    }
    return r.ok;
  }
  uint16_t raw[2][8];
  for (int part = 0; part < 2; part++)
    for (int i = 0; i < form; i++) raw[part][i] = r.u16();
  if (!r.ok) return false;
  for (int part = 0; part < 2; part++) {
    InputCode codes[8];
    for (int i = 0; i < form; i++)
      if (!old_code(raw[part][i], part == 1, &codes[i])) return r.ok = false;
    join_part(seq, codes, form);
  }
  return true;
}

void write_seq(Writer& w, const InputSeq* seq) {
  int n = seq_length(seq);
  w.u16(static_cast<uint16_t>(n));
  for (int i = 0; i < n; i++) w.u32(code_to_saved((*seq)[i]));
}

struct PortEntry {
  uint32_t type;
  uint16_t mask, default_value;
  InputSeq seq;
};

bool read_entry(Reader& r, PortEntry* e, int form) {
  e->type = r.u32();
  e->mask = r.u16();
  e->default_value = r.u16();
  return read_seq(r, &e->seq, form) && r.ok;
}

void write_entry(Writer& w, const InputPort* in) {
  w.u32(in->type);
  w.u16(in->mask);
  w.u16(in->default_value);
  write_seq(w, &in->seq);
}

// The sequence form that a magic selects, or -1.
int form_of(const char magic[8], const char* word, int first_version) {
  if (memcmp(magic, word, 7) != 0) return -1;
  static const int forms[] = {1, 2, 8, COUNTED};
  int v = static_cast<uint8_t>(magic[7]) - first_version;
  return v >= 0 && v < 4 ? forms[v] : -1;
}

struct DefaultsRecord {
  uint32_t type;
  InputSeq stored_default, user;
};

void load_defaults_file(FakeFileHandle* f) {
  Reader r{f};
  char magic[8];
  if (!r.bytes(magic, 8)) return;
  int form = form_of(magic, DEFAULTS_MAGIC, 4);
  if (form < 0) return;
  std::vector<DefaultsRecord> records;
  for (;;) {
    uint8_t b[4];
    int n = osd_fread(f, b, 4);
    if (n == 0) break;  // the records end with the file
    DefaultsRecord rec;
    rec.type = get_be32(b);
    if (n != 4 || !read_seq(r, &rec.stored_default, form) || !read_seq(r, &rec.user, form)) {
      log_printf("default.cfg is damaged: ignored\n");
      return;
    }
    records.push_back(rec);
  }
  for (const DefaultsRecord& rec : records)
    for (InputPortDefault* row = inputport_defaults; row->type != IPT_END; row++)
      if (row->type == rec.type && seq_compare(&row->seq, &rec.stored_default) == 0) seq_assign(&row->seq, &rec.user);
}

void load_game_file(FakeFileHandle* f) {
  InputPort* defaults = Machine->input_ports_default;
  InputPort* working = Machine->input_ports;
  Reader r{f};
  char magic[8];
  if (!r.bytes(magic, 8)) return;
  int form = form_of(magic, GAME_MAGIC, 5);
  if (form < 0) return;
  uint32_t count = r.u32();
  if (!r.ok || count != static_cast<uint32_t>(ports_count(defaults)) || count != static_cast<uint32_t>(ports_count(working)))
    return;
  PortEntry e;
  for (uint32_t i = 0; i < count; i++) {
    if (!read_entry(r, &e, form)) return;
    const InputPort& d = defaults[i];
    if (e.type != d.type || e.mask != d.mask || e.default_value != d.default_value || seq_compare(&e.seq, &d.seq) != 0)
      return;
  }
  std::vector<PortEntry> entries(count);
  for (uint32_t i = 0; i < count; i++)
    if (!read_entry(r, &entries[i], form)) {
      log_printf("%s.cfg is damaged: ignored\n", Machine->game->name);
      return;
    }
  uint32_t counters[COIN_COUNTERS];
  for (uint32_t& c : counters) c = r.u32();
  if (!r.ok) {
    log_printf("%s.cfg is damaged: ignored\n", Machine->game->name);
    return;
  }

  // The whole file is good: take it.
  for (uint32_t i = 0; i < count; i++) {
    working[i].type = entries[i].type;
    working[i].mask = entries[i].mask;
    working[i].default_value = entries[i].default_value;
    seq_assign(&working[i].seq, &entries[i].seq);
  }
  memset(coin_count, 0, sizeof coin_count);
  memset(coin_last_state, 0, sizeof coin_last_state);
  memset(coin_lockedout, 0, sizeof coin_lockedout);
  memcpy(coin_count, counters, sizeof counters);
  uint32_t tickets = r.u32();
  if (r.ok) {
    dispensed_tickets = tickets;
    mixer_load_levels(f);
  }
}

}  // namespace

void input_defaults_load() {
  inputport_defaults_reset();
  osd_apply_hotrod_remap(inputport_defaults);
  memcpy(defaults_backup, inputport_defaults, sizeof defaults_backup);
  if (FakeFileHandle* f = osd_fopen("default", nullptr, FILETYPE_CONFIG, 0)) {
    load_defaults_file(f);
    osd_fclose(f);
  }
}

void input_defaults_save() {
  if (FakeFileHandle* f = osd_fopen("default", nullptr, FILETYPE_CONFIG, 1)) {
    Writer w{f};
    w.bytes(DEFAULTS_MAGIC, 7);
    uint8_t version = DEFAULTS_VERSION;
    w.bytes(&version, 1);
    for (int i = 0; inputport_defaults[i].type != IPT_END; i++) {
      w.u32(inputport_defaults[i].type);
      write_seq(w, &defaults_backup[i].seq);
      write_seq(w, &inputport_defaults[i].seq);
    }
    osd_fclose(f);
  } else {
    log_printf("could not write default.cfg; the default controls are not saved\n");
  }
  memcpy(inputport_defaults, defaults_backup, sizeof defaults_backup);
}

int input_port_load_settings() {
  input_ports_reset_state();
  input_defaults_load();
  int found = 0;
  if (Machine->game && Machine->game->name) {
    if (FakeFileHandle* f = osd_fopen(Machine->game->name, nullptr, FILETYPE_CONFIG, 0)) {
      found = 1;
      load_game_file(f);
      osd_fclose(f);
    }
  }
  input_ports_set_analog_init();
  input_ports_vblank_update();
  return found;
}

void input_port_save_settings() {
  input_defaults_save();
  // A game without input ports still has its file (with a count of 0): it
  // keeps the coin counters and mixer levels, and tells the next run that
  // the game has been run before.
  if (!Machine->game) return;
  FakeFileHandle* f = osd_fopen(Machine->game->name, nullptr, FILETYPE_CONFIG, 1);
  if (!f) {
    log_printf("could not write %s.cfg; the input settings are not saved\n", Machine->game->name);
    return;
  }
  Writer w{f};
  w.bytes(GAME_MAGIC, 7);
  uint8_t version = GAME_VERSION;
  w.bytes(&version, 1);
  int n = ports_count(Machine->input_ports_default);
  w.u32(static_cast<uint32_t>(n));
  for (int i = 0; i < n; i++) write_entry(w, &Machine->input_ports_default[i]);
  for (int i = 0; i < n; i++) write_entry(w, &Machine->input_ports[i]);
  for (uint32_t c : coin_count) w.u32(c);
  w.u32(dispensed_tickets);
  mixer_save_levels(f);
  osd_fclose(f);
}
