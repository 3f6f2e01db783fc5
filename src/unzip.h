// Zip archive reader: single-disk archives, stored and deflated members,
// with a cache of the last five archives opened.
#pragma once

#include <cstdint>
#include <cstdio>

// One central-directory entry, as parsed last.
struct ZipEntry {
  uint32_t signature;
  uint8_t version;
  uint8_t os;
  uint8_t version_needed;
  uint8_t os_needed;
  uint16_t flag;
  uint16_t compression_method;
  uint16_t last_mod_file_time;
  uint16_t last_mod_file_date;
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint16_t filename_length;
  uint16_t extra_field_length;
  uint16_t file_comment_length;
  uint16_t disk_number_start;
  uint16_t internal_file_attrib;
  uint32_t external_file_attrib;
  uint32_t offset_lcl_hdr_frm_frst_disk;
  char* name;  // owned, NUL-terminated; replaced at each parse
};

// One open archive.
struct ZipFile {
  char* zip;               // the archive's path as opened (owned)
  FILE* fp;                // open while in use, null between uses
  int32_t length;          // file length in bytes
  uint8_t* ecd;            // copy of the end record up to the end of the file
  int32_t ecd_length;
  uint8_t* cd;             // the whole central directory
  uint32_t cd_pos;         // offset of the next entry to parse; 0 restarts
  ZipEntry ent;            // the entry parsed last
  uint32_t end_of_cent_dir_sig;
  uint16_t number_of_this_disk;
  uint16_t number_of_disk_start_cent_dir;
  uint16_t total_entries_cent_dir_this_disk;
  uint16_t total_entries_cent_dir;
  uint32_t size_of_cent_dir;
  uint32_t offset_to_start_of_cent_dir;
  uint16_t zipfile_comment_length;
  const uint8_t* zipfile_comment;  // points into ecd, not terminated
};

enum : int { ZIP_CACHE_SLOTS = 5 };

ZipFile* zip_open(const char* path);
void zip_close(ZipFile* zip);
int zip_find_ecd(ZipFile* zip);
ZipEntry* zip_read_next_entry(ZipFile* zip);
void zip_suspend(ZipFile* zip);
void zip_rewind(ZipFile* zip);
int zip_seek_to_data(ZipFile* zip, ZipEntry* ent);
int zip_inflate_data(FILE* file, uint32_t compressed_size, uint8_t* buffer, uint32_t uncompressed_size);
int zip_read_entry(ZipFile* zip, ZipEntry* ent, uint8_t* buffer);
int zip_read_raw(ZipFile* zip, ZipEntry* ent, uint8_t* buffer);
// An error in an archive: two lines on the console and one in the log. An
// archive that does not open at all is told on the console once until the
// reported archives are forgotten (at each ROM load, and with the cache).
void zip_error(const char* reason, const char* message, const char* path);
void zip_forget_reported_errors();

ZipFile* zip_cache_open(const char* path);
void zip_cache_close(ZipFile* zip);
void zip_cache_clear();
// Test hook: the archive in cache slot i (0 = most recently used), or null.
ZipFile* zip_cache_slot(int i);

// Loads one member (by short name ignoring case, or by "%08x" of its CRC)
// into a new malloc'ed buffer that the caller frees. 0 or -1; data that do
// not match the directory's CRC-32 are refused. *crc (when not null) gets
// that CRC.
int load_zipped_file(const char* zipfile, const char* filename, unsigned char** buf, unsigned int* length,
                     unsigned int* crc = nullptr);
// Length and CRC-32 of a member found by name, else by the CRC in *sum. 0 or -1.
int zip_member_checksum(const char* zipfile, const char* filename, unsigned int* length, unsigned int* sum);
