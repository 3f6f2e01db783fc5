#include "hiscore.h"

#include <cstdlib>
#include <cstring>

#include "cpuintrf.h"
#include "fileio.h"
#include "log.h"
#include "options.h"
#include "ui/cheat.h"
#include "zolt.h"

namespace {

constexpr const char* DATABASE_NAME = "hiscore.dat";
constexpr int LINE_LENGTH = 48;
constexpr uint32_t CHUNK = 256;

HiscoreEntry* entries = nullptr;
int entry_count = 0;
int entry_capacity = 0;
int loaded = 0;
char game_name[64];

void free_list() {
  std::free(entries);
  entries = nullptr;
  entry_count = entry_capacity = 0;
}

bool append(const HiscoreEntry& e) {
  if (entry_count == entry_capacity) {
    int capacity = entry_capacity ? entry_capacity * 2 : 8;
    auto* grown = static_cast<HiscoreEntry*>(std::realloc(entries, sizeof(HiscoreEntry) * capacity));
    if (!grown) return false;
    entries = grown;
    entry_capacity = capacity;
  }
  entries[entry_count++] = e;
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one field: hexadecimal digits up to the first other character,
// which is skipped; at the end of the line the pointer stays there.
uint32_t read_field(const char*& p) {
  uint32_t value = 0;
  int digit;
  while ((digit = hex_value(*p)) >= 0) {
    value = value * 16 + static_cast<uint32_t>(digit);
    p++;
  }
  if (*p) p++;
  return value;
}

bool is_entry_line(const char* line) {
  for (const char* p = std::strchr(line, ':'); p; p = std::strchr(p + 1, ':'))
    if (hex_value(p[1]) >= 0) return true;
  return false;
}

bool is_name_line(const char* line, const char* name) {
  size_t n = std::strlen(name);
  return std::strncmp(line, name, n) == 0 && line[n] == ':';
}

uint8_t read_byte(const HiscoreEntry& e, uint32_t offset) { return cpunum_read_byte(e.cpu, e.address + offset); }
void write_byte(const HiscoreEntry& e, uint32_t offset, uint8_t value) {
  cpunum_write_byte(e.cpu, e.address + offset, value);
}

}  // namespace

int hiscore_entry_count() { return entry_count; }
const HiscoreEntry* hiscore_entry(int index) {
  return index >= 0 && index < entry_count ? &entries[index] : nullptr;
}
int hiscore_table_loaded() { return loaded; }

// The input-log files are opened by the program's entry before the run and
// closed after it, so they are the run's own.
int highscores_allowed() { return !options.record && !options.playback && !cheat_used; }

void hiscore_read_description(const char* name) {
  free_list();
  if (!name) name = "";
  std::strncpy(game_name, name, sizeof game_name - 1);
  game_name[sizeof game_name - 1] = 0;

  FakeFileHandle* db = osd_fopen(nullptr, DATABASE_NAME, FILETYPE_HIGHSCORE_DB, 0);
  if (!db) return;
  char line[LINE_LENGTH + 1];
  bool found = false;
  bool entry_seen = false;
  while (osd_fgets(line, sizeof line, db)) {
    if (!found) {
      found = *game_name && is_name_line(line, game_name);
      continue;
    }
    if (!is_entry_line(line)) {
      if (entry_seen) break;  // the end of the game's block
      continue;               // another name line sharing the block
    }
    entry_seen = true;
    const char* p = line;
    HiscoreEntry e{};
    e.cpu = static_cast<int32_t>(read_field(p));
    e.address = read_field(p);
    e.length = read_field(p);
    e.start_byte = static_cast<int32_t>(read_field(p));
    e.end_byte = static_cast<int32_t>(read_field(p));
    if (e.length == 0) continue;  // nothing to keep, and no last byte to check
    if (!append(e)) {
      free_list();
      break;
    }
  }
  osd_fclose(db);
}

namespace {

// A table lives in its CPU's memory: an entry of a CPU the game lacks, or
// one that takes that CPU's entries past the size of its address space, is
// damage (it would make every save walk gigabytes) and is dropped.
void drop_damaged_entries() {
  uint64_t cpu_bytes[MAX_CPU] = {};
  int kept = 0;
  for (int i = 0; i < entry_count; i++) {
    const HiscoreEntry& e = entries[i];
    if (e.cpu < 0 || e.cpu >= cpu_gettotalcpu() || e.cpu >= MAX_CPU) {
      log_printf("hiscore.dat: entry for missing cpu %d ignored\n", e.cpu);
      continue;
    }
    uint64_t space = uint64_t(cpunum_address_mask(e.cpu)) + 1;
    if (e.length > space - cpu_bytes[e.cpu]) {
      log_printf("hiscore.dat: entry of %u bytes at %08x is larger than cpu %d's memory, ignored\n", e.length,
                 e.address, e.cpu);
      continue;
    }
    cpu_bytes[e.cpu] += e.length;
    entries[kept++] = e;
  }
  entry_count = kept;
}

}  // namespace

void hiscore_arm() {
  drop_damaged_entries();
  loaded = 0;
  for (int i = 0; i < entry_count; i++) {
    const HiscoreEntry& e = entries[i];
    write_byte(e, 0, static_cast<uint8_t>(~e.start_byte));
    write_byte(e, e.length - 1, static_cast<uint8_t>(~e.end_byte));
  }
}

void hiscore_check() {
  if (entry_count == 0 || loaded) return;
  for (int i = 0; i < entry_count; i++) {
    const HiscoreEntry& e = entries[i];
    if (read_byte(e, 0) != e.start_byte || read_byte(e, e.length - 1) != e.end_byte) return;
  }
  hiscore_load_file();
}

void hiscore_load_file() {
  FakeFileHandle* f = osd_fopen(game_name, nullptr, FILETYPE_HIGHSCORE, 0);
  loaded = 1;
  if (!f) return;
  uint8_t buffer[CHUNK];
  // A short file puts back only the bytes it holds.
  bool more = true;
  for (int i = 0; i < entry_count && more; i++) {
    const HiscoreEntry& e = entries[i];
    for (uint32_t done = 0; done < e.length && more;) {
      uint32_t want = e.length - done < CHUNK ? e.length - done : CHUNK;
      int got = osd_fread(f, buffer, static_cast<int>(want));
      if (got <= 0) {
        more = false;
        break;
      }
      for (int b = 0; b < got; b++) write_byte(e, done + static_cast<uint32_t>(b), buffer[b]);
      done += static_cast<uint32_t>(got);
      if (static_cast<uint32_t>(got) < want) more = false;
    }
  }
  osd_fclose(f);
}

void hiscore_save() {
  if (loaded) {
    if (FakeFileHandle* f = osd_fopen(game_name, nullptr, FILETYPE_HIGHSCORE, 1)) {
      uint8_t buffer[CHUNK];
      for (int i = 0; i < entry_count; i++) {
        const HiscoreEntry& e = entries[i];
        for (uint32_t done = 0; done < e.length;) {
          uint32_t n = e.length - done < CHUNK ? e.length - done : CHUNK;
          for (uint32_t b = 0; b < n; b++) buffer[b] = read_byte(e, done + b);
          osd_fwrite(f, buffer, static_cast<int>(n));
          done += n;
        }
      }
      osd_fclose(f);
    }
  }
  free_list();
}
