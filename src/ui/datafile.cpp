// History and information data files. A game's entry is a line "$info=" with
// the short names that share it, a tag line ("$bio" or "$zolt") and the text
// up to the next "$" line after an empty line. Each file's index of names
// is built at its first use and kept for the rest of the run.
#include "ui/datafile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "driver.h"
#include "fileio.h"
#include "options.h"

namespace {

bool is_line_end(int c) { return c == '\n' || c == '\r'; }
bool ends_symbol(int c) { return c < '!' || c == ',' || c == '=' || c == 0x7F; }

int peek(FakeFileHandle* f) {
  const int c = osd_fgetc(f);
  if (c != EOF) osd_ungetc(c, f);
  return c;
}

// Reads a line end that began with c ("\n", "\r" or "\r\n").
void finish_line_end(FakeFileHandle* f, int c) {
  if (c == '\r' && peek(f) == '\n') osd_fgetc(f);
}

int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// The text begins with the tag, compared without case over the tag's length.
bool tag_is(const char* text, const char* tag) {
  for (; *tag; text++, tag++)
    if (lower(*text) != lower(*tag)) return false;
  return true;
}

bool same_name(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

const GameDefinition* game_named(const char* name) {
  if (!driver_list) return nullptr;
  for (const GameDefinition* const* g = driver_list; *g; g++)
    if ((*g)->name && same_name((*g)->name, name)) return *g;
  return nullptr;
}

struct DataFile {
  const char* default_name;
  const char* tag;
  bool indexed = false;
  std::vector<DataFileIndexEntry> index;
};

DataFile history_file{"history.dat", "$bio", false, {}};
DataFile info_file{"zoltinfo.dat", "$zolt", false, {}};

// Appends to buffer (holding used bytes) the text of the game or its nearest
// parent that has one; true when found.
bool load_from(DataFile& df, const char* name, const GameDefinition* game, char* buffer, int length) {
  FakeFileHandle* f = osd_fopen(nullptr, name && *name ? name : df.default_name, FILETYPE_HISTORY, 0);
  if (!f) return false;
  if (!df.indexed) {
    df.indexed = true;
    datafile_build_index(f, &df.index);
  }
  bool found = false;
  const int used = static_cast<int>(std::strlen(buffer));
  for (int depth = 0; game && depth < 16 && !found; game = game->parent, depth++)
    found = datafile_load_text(f, game, buffer + used, length - used, df.index, df.tag) == 0;
  osd_fclose(f);
  return found;
}

}  // namespace

int datafile_get_token(FakeFileHandle* f, char text[DATAFILE_TOKEN_SIZE], uint32_t* offset) {
  text[0] = 0;
  int c;
  for (;;) {
    const int at = osd_ftell(f);
    *offset = at < 0 ? 0 : static_cast<uint32_t>(at);
    c = osd_fgetc(f);
    if (c == EOF) return DATAFILE_TOKEN_EOF;
    if (is_line_end(c)) {
      finish_line_end(f, c);
      // A second line end directly after the first is an empty line; the
      // reader stands after the first.
      if (is_line_end(peek(f))) return DATAFILE_TOKEN_LINEEND;
      continue;
    }
    if (c == ',') {
      std::strcpy(text, ",");
      return DATAFILE_TOKEN_COMMA;
    }
    if (c == '=') {
      std::strcpy(text, "=");
      return DATAFILE_TOKEN_EQUALS;
    }
    if (!ends_symbol(c)) break;
    // Blanks, tabs and other control characters between tokens.
  }
  size_t n = 0;
  for (;;) {
    if (n < DATAFILE_TOKEN_SIZE - 1) text[n++] = static_cast<char>(c);  // a longer run is cut here
    c = osd_fgetc(f);
    if (c == EOF) break;
    if (ends_symbol(c)) {
      osd_ungetc(c, f);
      break;
    }
  }
  text[n] = 0;
  return DATAFILE_TOKEN_SYMBOL;
}

int datafile_build_index(FakeFileHandle* f, std::vector<DataFileIndexEntry>* index) {
  index->clear();
  if (!f || osd_fseek(f, 0, SEEK_SET) != 0) return 0;
  try {
    index->reserve(DATAFILE_MAX_ENTRIES + 1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  char text[DATAFILE_TOKEN_SIZE];
  uint32_t offset;
  int t = datafile_get_token(f, text, &offset);
  while (t != DATAFILE_TOKEN_EOF && static_cast<int>(index->size()) < DATAFILE_MAX_ENTRIES) {
    if (t != DATAFILE_TOKEN_SYMBOL || !tag_is(text, "$info")) {
      t = datafile_get_token(f, text, &offset);
      continue;
    }
    t = datafile_get_token(f, text, &offset);
    if (t != DATAFILE_TOKEN_EQUALS) continue;
    // Names separated by commas; any other token ends the list.
    for (;;) {
      t = datafile_get_token(f, text, &offset);
      if (t != DATAFILE_TOKEN_SYMBOL) break;
      if (const GameDefinition* g = game_named(text)) {
        index->push_back({offset, g});
        if (static_cast<int>(index->size()) >= DATAFILE_MAX_ENTRIES) break;
      }
      t = datafile_get_token(f, text, &offset);
      if (t != DATAFILE_TOKEN_COMMA) break;
    }
  }
  return static_cast<int>(index->size());
}

int datafile_load_text(FakeFileHandle* f, const GameDefinition* game, char* buffer, int length,
                       const std::vector<DataFileIndexEntry>& index, const char* tag) {
  if (!f || !buffer || length <= 0) return 1;
  const DataFileIndexEntry* entry = nullptr;
  for (const DataFileIndexEntry& e : index)
    if (e.game == game) {
      entry = &e;
      break;
    }
  if (!entry || osd_fseek(f, static_cast<int>(entry->offset), SEEK_SET) != 0) return 1;
  char text[DATAFILE_TOKEN_SIZE];
  uint32_t offset;
  for (;;) {
    const int t = datafile_get_token(f, text, &offset);
    if (t == DATAFILE_TOKEN_EOF) return 1;
    if (t != DATAFILE_TOKEN_SYMBOL) continue;
    if (tag_is(text, tag)) break;
    if (tag_is(text, "$info")) return 1;
  }
  size_t used = 0;
  buffer[0] = 0;
  bool after_line_end = false;
  for (;;) {
    const int t = datafile_get_token(f, text, &offset);
    if (t == DATAFILE_TOKEN_EOF) break;
    if (t == DATAFILE_TOKEN_SYMBOL && after_line_end && text[0] == '$') break;
    after_line_end = t == DATAFILE_TOKEN_LINEEND;
    if (t == DATAFILE_TOKEN_LINEEND) {
      if (used + 1 >= static_cast<size_t>(length)) break;
      buffer[used++] = '\n';
      buffer[used] = 0;
      continue;
    }
    if (t == DATAFILE_TOKEN_COMMA && used > 0 && buffer[used - 1] == ' ') used--;
    const size_t n = std::strlen(text);
    if (used + n + 1 >= static_cast<size_t>(length)) break;
    std::memcpy(buffer + used, text, n);
    used += n;
    buffer[used++] = ' ';
    buffer[used] = 0;
  }
  buffer[used] = 0;
  return 0;
}

int datafile_load_game_text(const GameDefinition* game, char* buffer, int length) {
  if (!buffer || length <= 0) return 1;
  buffer[0] = 0;
  const bool history = load_from(history_file, history_filename, game, buffer, length);
  const bool info = load_from(info_file, zoltinfo_filename, game, buffer, length);
  return history || info ? 0 : 1;
}

void datafile_forget_indexes() {
  for (DataFile* df : {&history_file, &info_file}) {
    df->indexed = false;
    df->index.clear();
  }
}
