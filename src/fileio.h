// File access by kind: every file the program reads or writes (apart from
// zolt.cfg and the log) is opened through these calls.
#pragma once

#include <cstdint>
#include <cstdio>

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
};

// Directory texts of the file layer, set by the option reader.
extern const char* nvdir;
extern const char* hidir;
extern const char* cfgdir;
extern const char* inpdir;
extern const char* stadir;
extern const char* memcarddir;
extern const char* artworkdir;
extern const char* screenshotdir;
extern const char* cheatdir;
// Set-name override ("-romdir"): used in place of the game name for kinds 1, 2.
extern const char* alternate_name;

void decompose_rom_sample_path(const char* rompath, const char* samplepath);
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
int osd_fsize(FakeFileHandle* file);
unsigned int osd_fcrc(FakeFileHandle* file);
int osd_flength(FakeFileHandle* file);
int osd_fgetc(FakeFileHandle* file);
int osd_ungetc(int c, FakeFileHandle* file);
char* osd_fgets(char* s, int n, FakeFileHandle* file);
int osd_feof(FakeFileHandle* file);
int osd_ftell(FakeFileHandle* file);
