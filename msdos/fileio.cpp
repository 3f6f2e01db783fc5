// File access by kind: directories, name forms, zip archives and the
// in-memory forms of ROM images and archive members.
#include "fileio.h"

#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "byteorder.h"
#include "input.h"
#include "log.h"
#include "options.h"
#include "osdepend.h"
#include "platform/casefold_path.h"
#include "platform/replace_file.h"
#include "strformat.h"
#include "unzip.h"

// These are plain pointers that may be repointed. Each open reads them anew and keeps no copy, so
// a new string must outlive its use here.
const char* nvdir = "NVRAM";
const char* hidir = "HI";
const char* cfgdir = "CFG";
const char* inpdir = "INP";
const char* stadir = "STA";
const char* memcarddir = "MEMCARD";
const char* artworkdir = "ARTWORK";
const char* screenshotdir = "SNAP";
const char* cheatdir = ".";
// When set and not empty, this replaces the game's name in ROM, sample and checksum look-ups; the
// other kinds go on using the game's name.
const char* alternate_name = nullptr;

namespace {

// Must stay even: osd_fwrite_swap swaps each full chunk by itself, and an odd size would split a
// byte pair between two chunks.
enum : int { SCATTER_STAGING = 4096 };

// Search lists: entries are copies of the ";"-separated fields.
std::vector<std::string> rompathv;
std::vector<std::string> samplepathv;

// Status cache, most recently used first, with an index by path so that a
// look-up does not walk the list.
struct StatEntry {
  // Meaningful only when result is 0; a failed look-up is kept too, with this zeroed.
  struct stat status;
  int result;
  std::string path;
};
// The index holds iterators into this list, so an entry has to enter and leave both together.
std::list<StatEntry> stat_cache;
std::unordered_map<std::string, std::list<StatEntry>::iterator> stat_index;
size_t stat_cache_size = 0;  // 0 until the first split of the search lists

// The walk of osd_faccess for a null name.
std::string faccess_name;
// There is one walk for all callers: a call with a name restarts it, and faccess_next is the list
// index at which a null name goes on.
int faccess_kind = 0;
int faccess_next = 0;

// Empty fields are dropped, so "a;;b" gives "a" and "b"; a null text leaves the list empty.
void split_path(const char* text, std::vector<std::string>& out) {
  out.clear();
  if (!text) return;
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, ';');
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (n > 0) out.emplace_back(p, n);
    p += n;
    if (*p == ';') p++;
  }
}

// Answers from the status cache, so a directory made after its first look-up can still count as
// missing until the entry drops out.
bool is_directory(const std::string& path) {
  struct stat st;
  return cached_stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Goes past the status cache, so an archive that appears during the run is seen.
bool is_regular_uncached(const std::string& path) {
  struct stat st;
  return casefold_stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens a plain file, resolving letter case; a directory never opens.
FILE* open_plain(const std::string& path, const char* mode) {
  FILE* f = casefold_fopen(path.c_str(), mode);
  if (!f) return nullptr;
  struct stat st;
  // On some systems a directory opens for reading without an error, so the open file itself is
  // asked what it is.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(f);
    return nullptr;
  }
  return f;
}

FakeFileHandle* new_handle(int kind) {
  // The zeroed memory matters: a new handle has no file, data, paths, error or CRC, and osd_fclose
  // frees the pointers without asking which kind set them.
  auto* h = static_cast<FakeFileHandle*>(calloc(1, sizeof(FakeFileHandle)));
  if (!h) {
    log_printf("osd_fopen: failed to malloc FakeFileHandle!\n");
    return nullptr;
  }
  h->kind = kind;
  return h;
}

// Only the first letter counts, so "wb" and "a" are write modes, while a mode such as "r+" would
// be treated as reading.
bool is_write_mode(const char* mode) { return mode[0] == 'w' || mode[0] == 'a'; }

// The directory part of a path ("" when it has none).
std::string parent_of(const std::string& path) {
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Opens a file for writing; a missing directory is made first when allowed.
FILE* open_for_writing(const std::string& path, const char* mode, bool make_directory) {
  FILE* f = open_plain(path, mode);
  // Only a missing path is worth a second try; after any other error a new directory would not
  // help, and errno still tells the caller why.
  if (f || !make_directory || errno != ENOENT) return f;
  std::string dir = parent_of(path);
  if (dir.empty() || casefold_make_directories(dir.c_str()) != 0) {
    // Logging may change errno, and save_handle reports it later, so the reason is put back after
    // the message.
    const int reason = errno;
    log_printf("could not create the directory %s\n", dir.c_str());
    errno = reason;
    return nullptr;
  }
  return open_plain(path, mode);
}

// Uses malloc because osd_fclose releases the copy with free; returns null when memory runs out.
char* copy_text(const std::string& text) {
  auto* out = static_cast<char*>(malloc(text.size() + 1));
  if (out) memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// The handle owns the open file from here on; if no handle can be made, the file is closed at
// once. make_directory matters only for write modes.
FakeFileHandle* plain_handle(const std::string& path, const char* mode, bool make_directory = true) {
  FILE* f = is_write_mode(mode) ? open_for_writing(path, mode, make_directory) : open_plain(path, mode);
  if (!f) return nullptr;
  FakeFileHandle* h = new_handle(FAKEFILE_PLAIN);
  if (!h) {
    fclose(f);
    return nullptr;
  }
  h->file = f;
  return h;
}

// A file written whole: the writes go to "<path>.tmp", renamed over the file
// by osd_fclose, so that a run cut short while writing keeps the old file.
FakeFileHandle* replacing_handle(const std::string& path, bool make_directory) {
  std::string final_path;
  // The name is resolved before the temporary name is derived from it, so both the writing and the
  // later rename work from the same spelling.
  casefold_resolve(path.c_str(), final_path, true);
  struct stat st;
  // A target that does not exist yet is fine, but a directory or device must not be replaced by a
  // rename, so it is refused before a temporary file is made.
  if (casefold_stat(final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  const std::string temp = replace_file_temp(final_path);
  FakeFileHandle* h = plain_handle(temp, "wb", make_directory);
  if (!h) return nullptr;
  h->temp_path = copy_text(temp);
  h->final_path = copy_text(final_path);
  // osd_fclose commits only when both names are present. With one missing it would merely close
  // the file and leave the temporary one behind, so everything is undone here instead.
  if (!h->temp_path || !h->final_path) {
    fclose(h->file);
    remove(temp.c_str());
    free(h->temp_path);
    free(h->final_path);
    free(h);
    errno = ENOMEM;
    return nullptr;
  }
  return h;
}

void report_failed_save(const std::string& path, int reason) {
  // The report holds a path, so it is passed as an argument: a percent sign in it must not be read
  // as a format.
  log_printf("%s", replace_file_report(path.c_str(), reason).c_str());
}

// A file that the run saves (NVRAM, high scores, input settings, a memory
// card, a snapshot), written whole; one that cannot be opened is told.
FakeFileHandle* save_handle(const std::string& path, bool make_directory = true) {
  // Cleared so that a failure which sets no errno is not reported with the reason of some earlier
  // call.
  errno = 0;
  FakeFileHandle* h = replacing_handle(path, make_directory);
  if (!h) report_failed_save(path, errno);
  return h;
}

// Takes over data, which must come from malloc: it is freed here when no handle can be made,
// otherwise by osd_fclose. The caller must not free it in either case.
FakeFileHandle* memory_handle(int kind, unsigned char* data, unsigned length, unsigned crc) {
  FakeFileHandle* h = new_handle(kind);
  if (!h) {
    free(data);
    return nullptr;
  }
  h->data = data;
  h->length = length;
  h->crc = crc;
  return h;
}

FakeFileHandle* whole_file_handle(const std::string& path) {
  unsigned char* data = nullptr;
  unsigned length = 0, crc = 0;
  if (read_file_and_crc(path.c_str(), &data, &length, &crc) != 0) return nullptr;
  return memory_handle(FAKEFILE_RAM, data, length, crc);
}

// A member of an archive that exists as a file; with_crc keeps its CRC (the
// archive's, which the data were checked against).
FakeFileHandle* zip_member_handle(const std::string& zip, const char* member, bool with_crc) {
  unsigned char* data = nullptr;
  unsigned length = 0, crc = 0;
  if (load_zipped_file(zip.c_str(), member, &data, &length, &crc) != 0) return nullptr;
  // Without with_crc the handle's CRC is 0, which is then what osd_fcrc32 returns.
  return memory_handle(FAKEFILE_ZIP, data, length, with_crc ? crc : 0);
}

// The places of a set's file, per search-list entry in turn: the set's
// directory, its archive (or a directory named like it), and the directory
// named "<set>.zif". at_file(path) is asked for a plain file, at_member(zip)
// for the member of an archive, each until one answers true.
template <typename AtFile, typename AtMember>
bool search_set(const std::vector<std::string>& paths, const char* set, const char* file, AtFile at_file,
                AtMember at_member) {
  // One entry's three places are all tried before the next entry, so with "a;b" the file in
  // "a/set.zif" wins over "b/set/file". A callback that fails, for instance on an unreadable file,
  // only moves the search on.
  for (const std::string& e : paths) {
    std::string dir = string_printf("%s/%s", e.c_str(), set);
    if (is_directory(dir) && at_file(string_printf("%s/%s", dir.c_str(), file))) return true;
    std::string zip = string_printf("%s/%s.zip", e.c_str(), set);
    struct stat st;
    if (cached_stat(zip.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) {
        if (at_member(zip)) return true;
      } else if (S_ISDIR(st.st_mode) && at_file(string_printf("%s/%s", zip.c_str(), file))) {
        return true;
      }  // anything else counts as missing
    }
    std::string zif = string_printf("%s/%s.zif", e.c_str(), set);
    if (is_directory(zif) && at_file(string_printf("%s/%s", zif.c_str(), file))) return true;
  }
  return false;
}

// Kinds 1 and 2: a sample file opens as it is, a ROM image is read whole.
FakeFileHandle* open_rom_or_sample(const std::vector<std::string>& paths, const char* set, const char* file,
                                   bool sample) {
  // The callbacks leave their handle here and answer true once it is set, which ends the search;
  // it stays null when no place has the file.
  FakeFileHandle* h = nullptr;
  search_set(
      paths, set, file,
      [&](const std::string& path) {
        // The sample is read from disk as needed and has no CRC, while the ROM image is held in
        // memory together with the CRC of its bytes.
        h = sample ? plain_handle(path, "rb") : whole_file_handle(path);
        return h != nullptr;
      },
      [&](const std::string& zip) {
        h = zip_member_handle(zip, file, true);
        return h != nullptr;
      });
  return h;
}

// Kinds 3 to 8: "%s/%s<ext>", "%s.zip/%s<ext>", "%s.zif/%s<ext>". A file
// written when none of the three directories exists creates the first; with
// replace set it is saved whole (save_handle).
FakeFileHandle* open_three_forms(const char* dir, const std::string& name, const char* ext, const char* mode,
                                 bool replace = false) {
  const char* forms[] = {"%s/%s%s", "%s.zip/%s%s", "%s.zif/%s%s"};
  const bool write = is_write_mode(mode);
  for (const char* f : forms) {
    std::string path = string_printf(f, dir, name.c_str(), ext);
    // No directory is made in this round, so an existing "HI.zif" is used before a new "HI" would
    // be created. Failures here are silent, as a later form may still work.
    FakeFileHandle* h = write && replace ? replacing_handle(path, false) : plain_handle(path, mode, false);
    if (h) return h;
  }
  if (!write) return nullptr;
  // None of the forms opened, so the first is tried again, now allowed to make its directory; with
  // replace set, this is the attempt whose failure is logged.
  std::string path = string_printf(forms[0], dir, name.c_str(), ext);
  return replace ? save_handle(path) : plain_handle(path, mode, true);
}

// The state file of one save position: "<game>-<position>", the position
// written as itself when it is a letter or digit, else as two hex digits,
// so that every position has its own file inside the state directory.
std::string state_file_name(const char* game, const char* position) {
  std::string out = game;
  out += '-';
  // Only the first character counts, and a null or empty position means '0'. For game "abc",
  // position "a" gives "abc-a" and "/" gives "abc-2f". The unsigned type keeps bytes above 127 in
  // the range isalnum accepts.
  unsigned char c = position && *position ? static_cast<unsigned char>(*position) : '0';
  if (isalnum(c)) {
    out += static_cast<char>(c);
  } else {
    out += string_printf("%02x", c);
  }
  return out;
}

// Any kind other than samples gets the ROM list.
const std::vector<std::string>& list_for(int kind) { return kind == FILETYPE_SAMPLE ? samplepathv : rompathv; }

// Swaps the bytes of every pair; an odd last byte stays.
void swap_byte_pairs(uint8_t* p, int length) {
  // The halving rounds down: 5 bytes are two pairs, and the fifth byte is left as it is.
  if (length > 0) reverse_element_bytes(p, 2, static_cast<uint32_t>(length) / 2);
}

// Memory forms and unknown kinds share the results of the memory column.
bool is_memory(const FakeFileHandle* h) { return h->kind != FAKEFILE_PLAIN; }

}  // namespace

// Replaces both lists on every call, so pointers handed out by rom_search_entry and
// sample_search_entry are invalid afterwards. The cache is set up only while its size is 0; a
// later call keeps its size and entries unless stat_cache_clear came between.
void decompose_rom_sample_path(const char* rompath, const char* samplepath) {
  split_path(rompath, rompathv);
  split_path(samplepath, samplepathv);
  if (stat_cache_size == 0) {
    // Two ROM entries give room for 6 * 3 = 18 paths; the added 1 keeps the size above 0 for an
    // empty list, since 0 means no caching.
    stat_cache_size = 6 * (rompathv.size() + 1);
    stat_cache.clear();
    stat_index.clear();
    stat_index.reserve(stat_cache_size);
  }
}

int rom_search_count() { return static_cast<int>(rompathv.size()); }
// The returned text belongs to the list and lasts until the next split; an index out of range
// gives null.
const char* rom_search_entry(int i) {
  return i >= 0 && i < rom_search_count() ? rompathv[static_cast<size_t>(i)].c_str() : nullptr;
}
int sample_search_count() { return static_cast<int>(samplepathv.size()); }
const char* sample_search_entry(int i) {
  return i >= 0 && i < sample_search_count() ? samplepathv[static_cast<size_t>(i)].c_str() : nullptr;
}

// Also switches caching off: cached_stat asks the file system directly until
// decompose_rom_sample_path sizes the cache again.
void stat_cache_clear() {
  stat_cache.clear();
  stat_index.clear();
  stat_cache_size = 0;
}

// Returns what casefold_stat returned for the path, now or at its first look-up. Failures are
// cached as well, which spares repeated searches for absent sets; on a cached failure status is
// not written.
int cached_stat(const char* path, struct stat* status) {
  if (stat_cache_size == 0) return casefold_stat(path, status);
  auto hit = stat_index.find(path);
  if (hit != stat_index.end()) {
    // Splicing moves the list node without copying it, so the iterator in the index stays valid
    // and needs no update.
    stat_cache.splice(stat_cache.begin(), stat_cache, hit->second);  // now the most recent
    const StatEntry& e = stat_cache.front();
    if (e.result == 0) *status = e.status;
    return e.result;
  }
  StatEntry e;
  memset(&e.status, 0, sizeof e.status);
  e.result = casefold_stat(path, &e.status);
  e.path = path;
  if (stat_cache.size() >= stat_cache_size) {
    // The index entry goes first because its key is read from the list node that pop_back
    // destroys.
    stat_index.erase(stat_cache.back().path);
    stat_cache.pop_back();
  }
  stat_cache.push_front(std::move(e));
  // The path is taken from the stored entry, as e was moved from and its own path can no longer be
  // relied on.
  stat_index[stat_cache.front().path] = stat_cache.begin();
  if (stat_cache.front().result == 0) *status = stat_cache.front().status;
  return stat_cache.front().result;
}

// Returns 0, or -1 with the outputs untouched. With data non-null the caller receives a malloc
// buffer to free; with data null the file is still read whole, but only its length and CRC are
// given.
int read_file_and_crc(const char* path, unsigned char** data, unsigned int* length, unsigned int* crc) {
  FILE* f = open_plain(path, "rb");
  if (!f) return -1;
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  // The size limit keeps every length within a positive int, the type in which osd_flength and the
  // read calls return it.
  if (size < 0 || size > 0x7fffffffL || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return -1;
  }
  // An empty file still gets one byte, since malloc(0) may return null and would look like a lack
  // of memory. Its length and CRC are then both 0.
  auto* buf = static_cast<unsigned char*>(malloc(size ? static_cast<size_t>(size) : 1));
  if (!buf) {
    fclose(f);
    return -1;
  }
  if (fread(buf, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
    free(buf);
    fclose(f);
    return -1;
  }
  fclose(f);
  *length = static_cast<unsigned>(size);
  *crc = static_cast<unsigned>(crc32(0, buf, static_cast<uInt>(size)));
  if (data) {
    *data = buf;
  } else {
    free(buf);
  }
  return 0;
}

// For ROMs and samples the answer is the 1-based number of the search entry that has the set, or
// 0. A null name continues the last walk behind its hit, so a caller can go through all entries
// that have it; for screenshots the answer is 1 or 0.
int osd_faccess(const char* name, int filetype) {
  if (filetype == FILETYPE_ROM || filetype == FILETYPE_SAMPLE) {
    int start = 0;
    if (name) {
      faccess_name = name;
      faccess_kind = filetype;
    } else {
      // A walk begun for one kind cannot go on in the other kind's list, where its index would
      // mean a different entry.
      if (faccess_kind != filetype) return 0;
      start = faccess_next;
    }
    const std::vector<std::string>& paths = list_for(filetype);
    for (int i = start; i < static_cast<int>(paths.size()); i++) {
      const char* e = paths[static_cast<size_t>(i)].c_str();
      const char* forms[] = {"%s/%s", "%s/%s.zip", "%s/%s.zif"};
      for (const char* f : forms) {
        struct stat st;
        if (cached_stat(string_printf(f, e, faccess_name.c_str()).c_str(), &st) == 0) {
          // i + 1 serves twice: as the 1-based answer and as the 0-based index of the next entry.
          // A hit in entry 0 returns 1, and the walk goes on at entry 1.
          faccess_next = i + 1;
          return i + 1;
        }
      }
    }
    // Puts the walk at the end, so that further calls with a null name go on answering 0.
    faccess_next = static_cast<int>(paths.size());
    return 0;
  }
  if (filetype == FILETYPE_SCREENSHOT && name) {
    // Tests by opening rather than through the status cache, so a snapshot saved earlier in this
    // run is found.
    FILE* f = open_plain(string_printf("%s/%s.png", screenshotdir, name), "rb");
    if (!f) return 0;
    fclose(f);
    return 1;
  }
  return 0;
}

// Refuses directions a kind does not support, then finds the file by the rules of its kind. Null
// names count as empty, and the result is null on failure. A handle must be given back through
// osd_fclose, which for saved kinds is also what puts the new file in place.
FakeFileHandle* osd_fopen(const char* gamename, const char* filename, int filetype, int write) {
  const char* game = gamename ? gamename : "";
  const char* file = filename ? filename : "";
  const char* mode = write ? "wb" : "rb";
  switch (filetype) {
    case FILETYPE_ROM:
    case FILETYPE_SAMPLE:
    case FILETYPE_HIGHSCORE_DB:
    case FILETYPE_ARTWORK:
    case FILETYPE_HISTORY:
    case FILETYPE_LANGUAGE:
      if (write) {
        log_printf("osd_fopen: type %02x write not supported\n", filetype);
        return nullptr;
      }
      break;
    case FILETYPE_SCREENSHOT:
      if (!write) {
        log_printf("osd_fopen: type %02x read not supported\n", filetype);
        return nullptr;
      }
      break;
    default:
      break;
  }
  switch (filetype) {
    case FILETYPE_ROM:
    case FILETYPE_SAMPLE: {
      const char* set = alternate_name && *alternate_name ? alternate_name : game;
      return open_rom_or_sample(list_for(filetype), set, file, filetype == FILETYPE_SAMPLE);
    }
    case FILETYPE_NVRAM:
      return open_three_forms(nvdir, game, ".nv", mode, true);
    case FILETYPE_HIGHSCORE:
      // Where high scores are not allowed, reading is refused as well as writing.
      if (!highscores_allowed()) return nullptr;
      return open_three_forms(hidir, game, ".hi", mode, true);
    case FILETYPE_HIGHSCORE_DB:
    case FILETYPE_HISTORY:
      return plain_handle(file, "rb");
    case FILETYPE_CONFIG:
      return open_three_forms(cfgdir, game, ".cfg", mode, true);
    case FILETYPE_INPUTLOG: {
      // Reading: the member "<name>.inp" of "<dir>/<name>.zip" wins over any
      // plain form found first.
      FakeFileHandle* h = open_three_forms(inpdir, game, ".inp", mode);
      if (write) return h;
      std::string zip = string_printf("%s/%s.zip", inpdir, game);
      // Asked of the file system directly, since a recording's archive may have been added after
      // an earlier look-up.
      if (!is_regular_uncached(zip)) return h;
      FakeFileHandle* member = zip_member_handle(zip, string_printf("%s.inp", game).c_str(), false);
      if (!member) return h;
      // The plain file is closed only once the member is loaded, so an archive without a usable
      // member falls back to it.
      if (h) osd_fclose(h);
      return member;
    }
    case FILETYPE_STATE:
      // Opened without replace: the state is written straight to its own name, not through a
      // temporary file.
      return open_three_forms(stadir, state_file_name(game, file), ".sta", mode);
    case FILETYPE_ARTWORK: {
      if (FakeFileHandle* h = plain_handle(string_printf("%s/%s", artworkdir, file), "rb")) return h;
      if (FakeFileHandle* h = plain_handle(string_printf("%s.zip/%s.png", artworkdir, file), "rb")) return h;
      if (FakeFileHandle* h = plain_handle(string_printf("%s.zif/%s.png", artworkdir, file), "rb")) return h;
      std::string named = string_printf("%s/%s", artworkdir, file);
      size_t slash = named.rfind('/');
      size_t dot = named.rfind('.');
      // Only a dot behind the last slash starts an extension, so "ARTWORK/abc.png" becomes
      // "ARTWORK/abc.zip", while a dot in a directory name is left alone.
      if (dot != std::string::npos && dot > slash) named.erase(dot);
      named += ".zip";
      if (is_regular_uncached(named)) {
        if (FakeFileHandle* h = zip_member_handle(named, file, false)) return h;
      }
      std::string zip = string_printf("%s/%s.zip", artworkdir, game);
      // The game's own archive comes last, after the loose files and the archive named after the
      // artwork file.
      if (is_regular_uncached(zip)) return zip_member_handle(zip, file, false);
      return nullptr;
    }
    case FILETYPE_MEMCARD: {
      std::string path = string_printf("%s/%s", memcarddir, file);
      return write ? save_handle(path) : plain_handle(path, mode);
    }
    case FILETYPE_SCREENSHOT:
      // Only writing gets this far, as the first switch turned reading away.
      return save_handle(string_printf("%s/%s.png", screenshotdir, file));
    case FILETYPE_CHEAT:
      // Writing appends, so the entries already in the file are kept.
      return plain_handle(string_printf("%s/%s", cheatdir, file), write ? "a" : "r");
    case FILETYPE_LANGUAGE: {
      std::string path = string_printf("%s.lng", file);
      FakeFileHandle* h = plain_handle(path, "r");
      log_printf("fopen %s = %08x\n", path.c_str(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(h)));
      return h;
    }
    default:
      log_printf("osd_fopen(): unknown filetype %02x\n", filetype);
      return nullptr;
  }
}

// Searches in the same order as a ROM open, alternate_name included, so the checksum belongs to
// the file osd_fopen would find first. A plain file is read whole to compute it; for an archive
// zip_member_checksum supplies it. Returns 0, or -1 when no place has the file.
int osd_fchecksum(const char* gamename, const char* filename, unsigned int* length, unsigned int* sum) {
  const char* set = alternate_name && *alternate_name ? alternate_name : (gamename ? gamename : "");
  const char* file = filename ? filename : "";
  bool found = search_set(
      rompathv, set, file,
      [&](const std::string& path) { return read_file_and_crc(path.c_str(), nullptr, length, sum) == 0; },
      [&](const std::string& zip) { return zip_member_checksum(zip.c_str(), file, length, sum) == 0; });
  return found ? 0 : -1;
}

int osd_fread(FakeFileHandle* h, void* buffer, int length) {
  if (!h || length <= 0) return 0;
  if (h->kind == FAKEFILE_PLAIN) return h->file ? static_cast<int>(fread(buffer, 1, static_cast<size_t>(length), h->file)) : 0;
  // The position is checked before the subtraction below, which would wrap for a position past the
  // end. The comparison of kinds relies on the readable in-memory kinds being numbered no higher
  // than FAKEFILE_ZIP.
  if (h->kind > FAKEFILE_ZIP || !h->data || h->offset >= h->length) return 0;
  uint32_t n = h->length - h->offset;
  // Cut to what is left: at offset 8 of 10 bytes, a request for 4 returns 2.
  if (n > static_cast<uint32_t>(length)) n = static_cast<uint32_t>(length);
  memcpy(buffer, h->data + h->offset, n);
  h->offset += n;
  return static_cast<int>(n);
}

namespace {

// Keeps the reason of a handle's first failed write for its close.
int note_write(FakeFileHandle* h, size_t written, size_t wanted) {
  // Later failures do not replace the first one. The callers clear errno before writing, so a 0
  // here means that no reason was given, and EIO stands in for it.
  if (written != wanted && !h->error) h->error = errno ? errno : EIO;
  return static_cast<int>(written);
}

}  // namespace

int osd_fwrite(FakeFileHandle* h, const void* buffer, int length) {
  if (!h || length <= 0 || h->kind != FAKEFILE_PLAIN || !h->file) return 0;
  errno = 0;
  return note_write(h, fwrite(buffer, 1, static_cast<size_t>(length), h->file), static_cast<size_t>(length));
}

// Pairs are counted from the start of the buffer, not of the file, so a caller reading in pieces
// must use even lengths to keep the pairs together.
int osd_fread_swap(FakeFileHandle* h, void* buffer, int length) {
  int r = osd_fread(h, buffer, length);
  if (!h || h->kind > FAKEFILE_ZIP) return r;
  // Only the pairs that were read: a short read leaves the rest of the
  // buffer alone.
  swap_byte_pairs(static_cast<uint8_t*>(buffer), r);
  return r;
}

int osd_fwrite_swap(FakeFileHandle* h, const void* buffer, int length) {
  if (!h || length <= 0 || h->kind != FAKEFILE_PLAIN || !h->file) return 0;
  // Swapped through a staging buffer: the caller's buffer is never touched.
  const auto* src = static_cast<const uint8_t*>(buffer);
  uint8_t stage[SCATTER_STAGING];
  int total = 0;
  for (int done = 0; done < length;) {
    // 5000 bytes go out as 4096 and 904; only the last chunk can be odd, and its final byte is
    // written unswapped.
    int n = length - done < SCATTER_STAGING ? length - done : SCATTER_STAGING;
    memcpy(stage, src + done, static_cast<size_t>(n));
    swap_byte_pairs(stage, n);
    errno = 0;
    int w = note_write(h, fwrite(stage, 1, static_cast<size_t>(n), h->file), static_cast<size_t>(n));
    total += w;
    // After a short write the rest is not tried; total still includes the bytes that did get out.
    if (w != n) break;
    done += n;
  }
  return total;
}

// Byte i of the file lands at buffer[i * increment]; with an increment of 2 every other byte is
// filled and those between are left alone. length counts bytes read, so the buffer must span
// (length - 1) * increment + 1 bytes.
int osd_fread_scatter(FakeFileHandle* h, void* buffer, int length, int increment) {
  if (!h || length <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  if (h->kind == FAKEFILE_PLAIN) {
    if (!h->file) return 0;
    uint8_t stage[SCATTER_STAGING];
    int total = 0;
    while (total < length) {
      int want = length - total < SCATTER_STAGING ? length - total : SCATTER_STAGING;
      int got = static_cast<int>(fread(stage, 1, static_cast<size_t>(want), h->file));
      // Nothing read means the end or an error; a shorter piece than wanted just leads to another
      // round.
      if (got == 0) break;
      // Widened before the multiplication, so that a large index times the increment is not
      // computed in int.
      for (int i = 0; i < got; i++) out[static_cast<ptrdiff_t>(total + i) * increment] = stage[i];
      total += got;
    }
    return total;
  }
  if (h->kind > FAKEFILE_ZIP || !h->data || h->offset >= h->length) return 0;
  uint32_t n = h->length - h->offset;
  if (n > static_cast<uint32_t>(length)) n = static_cast<uint32_t>(length);
  for (uint32_t i = 0; i < n; i++) out[static_cast<ptrdiff_t>(i) * increment] = h->data[h->offset + i];
  h->offset += n;
  return static_cast<int>(n);
}

// For in-memory kinds the position is only stored, without a check against the length, and 0 is
// returned; a position past the end makes the next read return 0 bytes.
int osd_fseek(FakeFileHandle* h, int offset, int whence) {
  if (!h) return 0;
  if (h->kind == FAKEFILE_PLAIN) return h->file ? fseek(h->file, offset, whence) : 0;
  if (h->kind > FAKEFILE_ZIP) return 0;
  switch (whence) {
    case SEEK_SET: h->offset = static_cast<uint32_t>(offset); break;
    // A negative offset works through unsigned wrap-around: 10 plus -4 taken as 0xfffffffc gives
    // 6.
    case SEEK_CUR: h->offset += static_cast<uint32_t>(offset); break;
    case SEEK_END: h->offset = h->length + static_cast<uint32_t>(offset); break;
    default: break;
  }
  return 0;
}

// Ends the handle's life whatever the outcome. A failed commit is only logged, as there is no
// return value.
void osd_fclose(FakeFileHandle* h) {
  if (!h) return;
  if (h->kind == FAKEFILE_PLAIN) {
    // Only handles from replacing_handle have both names. The first write error goes along with
    // the file, so that the commit knows whether the data are complete.
    if (h->temp_path && h->final_path) {
      int reason = replace_file_commit(h->file, h->temp_path, h->final_path, h->error);
      if (reason) report_failed_save(h->final_path, reason);
    } else if (h->file) {
      fclose(h->file);
    }
  } else {
    free(h->data);
  }
  // Null for all handles but the replacing ones, and free accepts null.
  free(h->temp_path);
  free(h->final_path);
  free(h);
}

int osd_flength(FakeFileHandle* h) {
  if (!h) return 0;
  if (h->kind != FAKEFILE_PLAIN) return static_cast<int>(h->length);
  if (!h->file) return 0;
  // The length is found by seeking to the end, so the position is remembered and restored for the
  // caller's next read or write.
  long pos = ftell(h->file);
  fseek(h->file, 0, SEEK_END);
  long end = ftell(h->file);
  fseek(h->file, pos, SEEK_SET);
  return static_cast<int>(end);
}

// Gives 0 for files read straight from disk, whose CRC is never computed.
unsigned int osd_fcrc32(FakeFileHandle* h) { return h ? h->crc : 0; }

// The character and line calls work on plain files only; other kinds look like a file at its end,
// so a loop reading text from them stops at once.
int osd_fgetc(FakeFileHandle* h) {
  if (!h || is_memory(h) || !h->file) return -1;
  return fgetc(h->file);
}

int osd_ungetc(int c, FakeFileHandle* h) {
  if (!h || is_memory(h) || !h->file) return -1;
  return ungetc(c, h->file);
}

char* osd_fgets(char* s, int n, FakeFileHandle* h) {
  if (!h || is_memory(h) || !h->file) return nullptr;
  return fgets(s, n, h->file);
}

// For a plain file this turns true only after a read has met the end, not when the last byte has
// been read.
int osd_feof(FakeFileHandle* h) {
  if (!h || is_memory(h) || !h->file) return 1;
  return feof(h->file);
}

int osd_ftell(FakeFileHandle* h) {
  if (!h || is_memory(h) || !h->file) return -1;
  return static_cast<int>(ftell(h->file));
}

// Non-zero asks the caller to stop loading: left Control with C is held, or an exit was requested.
int osd_show_rom_load_progress(const char* name, int, int) {
  if (name) {
    printf("loading %-12s\r", name);
  } else {
    // The 20 blanks cover "loading " (8) and the padded name (12); a longer name leaves its tail
    // on the line.
    printf("                    \r");
  }
  // The line ends in a carriage return, not a newline, so without the flush it could stay in the
  // buffer unseen.
  fflush(stdout);
  return (code_is_down(KEYCODE_LCONTROL) && code_is_down(KEYCODE_C)) || osd_exit_requested();
}
