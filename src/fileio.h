// File access by kind: every file the program reads or writes (apart from
// zolt.cfg and the log) is opened through these calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

enum FileKind : int {
  FILETYPE_RAW = 0,
  FILETYPE_ROM = 1,
  FILETYPE_SAMPLE = 2,
  FILETYPE_NVRAM = 3,
  FILETYPE_HIGHSCORE = 4,
  FILETYPE_HIGHSCORE_DB = 5,
  FILETYPE_CONFIG = 6,
  FILETYPE_INPUTLOG = 7,
  FILETYPE_STATE = 8,
  FILETYPE_ARTWORK = 9,
  FILETYPE_MEMCARD = 10,
  FILETYPE_SCREENSHOT = 11,
  FILETYPE_HISTORY = 12,
  FILETYPE_CHEAT = 13,
  FILETYPE_LANGUAGE = 14,
  FILETYPE_end,
};

enum : int { FAKEFILE_PLAIN = 0, FAKEFILE_RAM = 1, FAKEFILE_ZIP = 2 };

struct FakeFileHandle {
  FILE* file;        // the open plain file (kind 0), else null
  uint8_t* data;     // whole contents of the memory forms, owned by the handle
  uint32_t offset;   // read position within data
  uint32_t length;   // size of data
  int kind;          // FAKEFILE_PLAIN, FAKEFILE_RAM or FAKEFILE_ZIP
  uint32_t crc;      // CRC-32 of data where computed at open, else 0
  // A file written whole (NVRAM, high scores, input settings, memory cards,
  // snapshots) goes to temp_path first; closing renames it over final_path
  // when every write went through, else removes it, keeps the old file and
  // tells the failure on standard error and in the log. Both malloc'ed.
  char* temp_path;
  char* final_path;
  int error;  // the reason (errno) of the first write that failed, else 0
};

// Directory texts of the file layer, set by the option reader; they start
// with the defaults of the [directory] section ("NVRAM", "HI", "CFG", "INP",
// "STA", "MEMCARD", "ARTWORK", "SNAP", cheats ".").
extern const char* nvdir;
extern const char* hidir;
extern const char* cfgdir;
extern const char* inpdir;
extern const char* stadir;
extern const char* memcarddir;
extern const char* artworkdir;
extern const char* screenshotdir;
extern const char* cheatdir;
// Set-name override ("-romdir"): used in place of the game name for kinds 1,
// 2 when it is set and not empty.
extern const char* alternate_name;

// Rebuilds the ROM and sample search lists from ";"-separated texts; the
// first call also creates the status cache.
void decompose_rom_sample_path(const char* rompath, const char* samplepath);
// Entries of the search lists (for listings and tests).
int rom_search_count();
const char* rom_search_entry(int i);
int sample_search_count();
const char* sample_search_entry(int i);

// stat() through the status cache: 0 when the path exists (status copied out).
int cached_stat(const char* path, struct stat* status);
// Forgets the cache; the next split of the search lists creates it again.
void stat_cache_clear();
// Reads a whole plain file: length, CRC-32 and (when data is not null) a new
// malloc'ed copy of its bytes. 0 or -1.
int read_file_and_crc(const char* path, unsigned char** data, unsigned int* length, unsigned int* crc);

// Existence test by kind; with a null name, kinds 1 and 2 continue the walk
// of the last name from the entry after the one last returned.
int osd_faccess(const char* name, int filetype);
FakeFileHandle* osd_fopen(const char* gamename, const char* filename, int filetype, int write);
int osd_fread(FakeFileHandle* file, void* buffer, int length);
int osd_fwrite(FakeFileHandle* file, const void* buffer, int length);
int osd_fread_swap(FakeFileHandle* file, void* buffer, int length);
int osd_fwrite_swap(FakeFileHandle* file, const void* buffer, int length);
int osd_fread_scatter(FakeFileHandle* file, void* buffer, int length, int increment);
int osd_fseek(FakeFileHandle* file, int offset, int whence);
void osd_fclose(FakeFileHandle* file);
int osd_fchecksum(const char* gamename, const char* filename, unsigned int* length, unsigned int* sum);
int osd_flength(FakeFileHandle* file);
unsigned int osd_fcrc32(FakeFileHandle* file);
// Older names of osd_flength and osd_fcrc32.
inline int osd_fsize(FakeFileHandle* file) { return osd_flength(file); }
inline unsigned int osd_fcrc(FakeFileHandle* file) { return osd_fcrc32(file); }
int osd_fgetc(FakeFileHandle* file);
int osd_ungetc(int c, FakeFileHandle* file);
char* osd_fgets(char* s, int n, FakeFileHandle* file);
int osd_feof(FakeFileHandle* file);
int osd_ftell(FakeFileHandle* file);

// The one-line ROM loading progress display; 1 when Ctrl+C is held.
int osd_show_rom_load_progress(const char* name, int current, int total);

// High-score files open only while this answers 1 (no input log recorded or
// played back, no cheat used).
int highscores_allowed();
