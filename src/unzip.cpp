/*
 * Finds members of a zip archive by name or CRC and reads them into memory. zip_open locates the
 * end record at the back of the file and loads the whole central directory; zip_read_next_entry
 * walks that copy with the cursor cd_pos and parses each entry into the single ZipEntry inside the
 * ZipFile. load_zipped_file and zip_member_checksum get their archive from zip_cache_open, which
 * also rewinds the cursor, and finish with zip_suspend, which closes the file handle but keeps the
 * directory. zip_seek_to_data opens the handle again when data is wanted. An archive whose member
 * fails to load is dropped from the cache.
 */
#include "unzip.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

#include "byteorder.h"
#include "log.h"
#include "platform/casefold_path.h"

namespace {

const char* const ERROR_FILESYSTEM = "Your filesystem seems to be corrupt, please check it";
const char* const ERROR_CORRUPT = "The zipfile seems to be corrupt, please check it";
const char* const ERROR_UNSUPPORTED = "The format of this zipfile is not supported, please recompress it";

enum : uint32_t {
  ECD_MIN_LENGTH = 22,
  CD_FIXED_LENGTH = 46,
  LOCAL_HEADER_LENGTH = 30,
  INFLATE_INPUT_PIECE = 16384,
  // Deflate cannot expand beyond 1032 output bytes per input byte.
  DEFLATE_MAX_RATIO = 1032,
};

// Ordered by last use: slot 0 is the newest, and empty slots are null. The cache owns these
// archives, so a pointer from zip_cache_open dies when its archive is pushed out of the last slot
// or closed.
ZipFile* zip_cache[ZIP_CACHE_SLOTS];

// Archives whose error the console has shown since the last reset: a
// damaged set is tried once per file and per name, but told once.
std::set<std::string> reported_archives;

// The entry's name after the last "/".
const char* short_name(const char* name) {
  const char* slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

bool name_matches(const ZipEntry* ent, const char* filename) {
  return strcasecmp(short_name(ent->name), filename) == 0;
}

bool crc_matches(const ZipEntry* ent, const char* filename) {
  // A CRC of 0, which an empty member has, identifies nothing, so such entries are found by name
  // alone.
  if (ent->crc32 == 0) return false;
  char text[16];
  // The wanted name must be exactly eight lower-case hex digits: a CRC of 0x12AB is compared as
  // "000012ab".
  snprintf(text, sizeof text, "%08x", ent->crc32);
  return strcmp(text, filename) == 0;
}

}  // namespace

void zip_error(const char* reason, const char* message, const char* path) {
  std::fprintf(stderr, "Error in zipfile %s\n%s\n", path, message);
  log_printf("Error in zipfile %s: %s\n", path, reason);
}

// An archive that cannot be opened at all is tried again for every file of
// a set and every name: the console is told once.
static void zip_open_error(const char* reason, const char* message, const char* path) {
  // insert() reports true just for a path not yet in the set, so a repeat goes to the log alone.
  if (reported_archives.insert(path ? path : "").second) {
    zip_error(reason, message, path);
  } else {
    log_printf("Error in zipfile %s: %s\n", path, reason);
  }
}

void zip_forget_reported_errors() { reported_archives.clear(); }

// Searches from the end of the file backwards, because a comment of unknown length may follow the
// end record. The window starts at 1024 bytes and doubles until the record is found or the window
// covers the file: 5000 bytes are tried as 1024, 2048, 4096 and 5000. On success zip->ecd is a new
// buffer that zip_close frees.
int zip_find_ecd(ZipFile* zip) {
  int64_t window = 1024;
  for (;;) {
    if (window > zip->length) window = zip->length;
    if (fseek(zip->fp, zip->length - window, SEEK_SET) != 0) return -1;
    uint8_t* buf = static_cast<uint8_t*>(malloc(static_cast<size_t>(window) + 1));
    if (!buf) return -1;
    if (fread(buf, 1, static_cast<size_t>(window), zip->fp) != static_cast<size_t>(window)) {
      free(buf);
      return -1;
    }
    // Starts at the last place where a full 22-byte record still fits, so ecd_length is at least
    // 22 and the fixed fields can be read without further checks. A window below 22 bytes skips
    // the loop.
    for (int64_t n = window - static_cast<int64_t>(ECD_MIN_LENGTH); n >= 0; n--) {
      if (buf[n] == 0x50 && buf[n + 1] == 0x4b && buf[n + 2] == 0x05 && buf[n + 3] == 0x06) {
        zip->ecd_length = static_cast<int32_t>(window - n);
        zip->ecd = static_cast<uint8_t*>(malloc(static_cast<size_t>(zip->ecd_length)));
        if (!zip->ecd) {
          free(buf);
          return -1;
        }
        memcpy(zip->ecd, buf + n, static_cast<size_t>(zip->ecd_length));
        free(buf);
        return 0;
      }
    }
    free(buf);
    // The window already held the whole file, so a larger one would find nothing new.
    if (window >= zip->length) return -1;
    window *= 2;
    log_printf("Retry reading of zip ecd for %d bytes\n", static_cast<int>(window));
  }
}

// Accepts an archive at any stage of opening: zip_open takes it zeroed from calloc, so members not
// yet set are null here.
void zip_close(ZipFile* zip) {
  if (!zip) return;
  free(zip->ent.name);
  free(zip->cd);
  free(zip->ecd);
  free(zip->zip);
  if (zip->fp) fclose(zip->fp);
  free(zip);
}

ZipFile* zip_open(const char* path) {
  ZipFile* zip = static_cast<ZipFile*>(calloc(1, sizeof(ZipFile)));
  if (!zip) return nullptr;
  auto fail = [&](const char* reason, const char* message) -> ZipFile* {
    zip_open_error(reason, message, path);
    zip_close(zip);
    return nullptr;
  };

  zip->fp = casefold_fopen(path, "rb");
  if (!zip->fp) return fail("Opening for reading", ERROR_FILESYSTEM);
  if (fseek(zip->fp, 0, SEEK_END) != 0) return fail("Seeking to end", ERROR_FILESYSTEM);
  long length = ftell(zip->fp);
  // The length is kept in an int32_t, so anything larger is refused before the cast.
  if (length < 0 || length > INT32_MAX) return fail("Get file size", ERROR_FILESYSTEM);
  zip->length = static_cast<int32_t>(length);
  if (zip->length == 0) return fail("Empty file", ERROR_CORRUPT);

  if (zip_find_ecd(zip) != 0) return fail("Reading ECD (end of central directory)", ERROR_CORRUPT);
  const uint8_t* e = zip->ecd;
  zip->end_of_cent_dir_sig = get_le32(e);
  zip->number_of_this_disk = get_le16(e + 4);
  zip->number_of_disk_start_cent_dir = get_le16(e + 6);
  zip->total_entries_cent_dir_this_disk = get_le16(e + 8);
  zip->total_entries_cent_dir = get_le16(e + 10);
  zip->size_of_cent_dir = get_le32(e + 12);
  zip->offset_to_start_of_cent_dir = get_le32(e + 16);
  zip->zipfile_comment_length = get_le16(e + 20);
  // Points into ecd rather than to a copy, so it is valid just as long as ecd is.
  zip->zipfile_comment = e + ECD_MIN_LENGTH;
  // A comment said to run past the end of the file is cut at the file's end
  // (archives like that open elsewhere too).
  if (ECD_MIN_LENGTH + static_cast<uint32_t>(zip->zipfile_comment_length) > static_cast<uint32_t>(zip->ecd_length)) {
    log_printf("zip %s: comment length %u runs past the file, cut to %u\n", path, zip->zipfile_comment_length,
               static_cast<unsigned>(zip->ecd_length) - ECD_MIN_LENGTH);
    // With an ecd_length of 30 and a stated comment of 100 bytes, 8 remain.
    zip->zipfile_comment_length = static_cast<uint16_t>(static_cast<uint32_t>(zip->ecd_length) - ECD_MIN_LENGTH);
  }

  // An archive with no entries is refused here too, under the same message.
  if (zip->number_of_this_disk != zip->number_of_disk_start_cent_dir ||
      zip->total_entries_cent_dir_this_disk != zip->total_entries_cent_dir || zip->total_entries_cent_dir_this_disk == 0)
    return fail("Cannot span disks", ERROR_UNSUPPORTED);

  if (fseek(zip->fp, static_cast<long>(zip->offset_to_start_of_cent_dir), SEEK_SET) != 0)
    return fail("Seeking to central directory", ERROR_CORRUPT);
  // A directory that runs past the end of the file cannot be read.
  if (static_cast<uint64_t>(zip->offset_to_start_of_cent_dir) + zip->size_of_cent_dir >
      static_cast<uint64_t>(zip->length))
    return fail("Reading central directory", ERROR_CORRUPT);
  // malloc(0) may return null, which would look like a failed allocation, so at least one byte is
  // requested.
  zip->cd = static_cast<uint8_t*>(malloc(zip->size_of_cent_dir ? zip->size_of_cent_dir : 1));
  if (!zip->cd) {
    zip_close(zip);
    return nullptr;
  }
  if (fread(zip->cd, 1, zip->size_of_cent_dir, zip->fp) != zip->size_of_cent_dir)
    return fail("Reading central directory", ERROR_CORRUPT);

  zip->cd_pos = 0;
  zip->ent.name = nullptr;
  // This copy is both the key that zip_cache_open compares and the path that zip_seek_to_data
  // reopens.
  zip->zip = strdup(path);
  if (!zip->zip) {
    zip_close(zip);
    return nullptr;
  }
  return zip;
}

// Returns a pointer to zip->ent, which the next call overwrites along with its name, so a caller
// takes what it needs before going on. Null means the end of the directory, a damaged entry or no
// memory.
ZipEntry* zip_read_next_entry(ZipFile* zip) {
  if (zip->cd_pos >= zip->size_of_cent_dir) return nullptr;
  // The fixed part and the name must both lie within the directory.
  if (static_cast<uint64_t>(zip->cd_pos) + CD_FIXED_LENGTH > zip->size_of_cent_dir) {
    zip_error("Invalid filename length in directory", ERROR_CORRUPT, zip->zip);
    return nullptr;
  }
  const uint8_t* p = zip->cd + zip->cd_pos;
  ZipEntry& ent = zip->ent;
  ent.signature = get_le32(p);
  ent.version = p[4];
  ent.os = p[5];
  ent.version_needed = p[6];
  ent.os_needed = p[7];
  ent.flag = get_le16(p + 8);
  ent.compression_method = get_le16(p + 10);
  ent.last_mod_file_time = get_le16(p + 12);
  ent.last_mod_file_date = get_le16(p + 14);
  ent.crc32 = get_le32(p + 16);
  ent.compressed_size = get_le32(p + 20);
  ent.uncompressed_size = get_le32(p + 24);
  ent.filename_length = get_le16(p + 28);
  ent.extra_field_length = get_le16(p + 30);
  ent.file_comment_length = get_le16(p + 32);
  ent.disk_number_start = get_le16(p + 34);
  ent.internal_file_attrib = get_le16(p + 36);
  ent.external_file_attrib = get_le32(p + 38);
  ent.offset_lcl_hdr_frm_frst_disk = get_le32(p + 42);

  // The name length is known only now that the fixed part is parsed, hence a second bounds check
  // before the name is copied.
  if (static_cast<uint64_t>(zip->cd_pos) + CD_FIXED_LENGTH + ent.filename_length > zip->size_of_cent_dir) {
    zip_error("Invalid filename length in directory", ERROR_CORRUPT, zip->zip);
    return nullptr;
  }
  free(ent.name);
  ent.name = static_cast<char*>(malloc(ent.filename_length + 1u));
  if (!ent.name) return nullptr;
  memcpy(ent.name, p + CD_FIXED_LENGTH, ent.filename_length);
  ent.name[ent.filename_length] = 0;

  uint64_t next = static_cast<uint64_t>(zip->cd_pos) + CD_FIXED_LENGTH + ent.filename_length + ent.extra_field_length +
                  ent.file_comment_length;
  // An extra field or comment that runs past the directory moves the cursor to the end, so this
  // entry is still returned and the next call ends the walk.
  zip->cd_pos = next > zip->size_of_cent_dir ? zip->size_of_cent_dir : static_cast<uint32_t>(next);
  return &ent;
}

// Setting fp to null tells zip_seek_to_data to reopen the file and keeps zip_close from closing it
// twice.
void zip_suspend(ZipFile* zip) {
  if (zip->fp) {
    fclose(zip->fp);
    zip->fp = nullptr;
  }
}

void zip_rewind(ZipFile* zip) { zip->cd_pos = 0; }

// Leaves the file at the first byte of the entry's data, where zip_read_raw and zip_inflate_data
// start reading.
int zip_seek_to_data(ZipFile* zip, ZipEntry* ent) {
  if (!zip->fp) {
    zip->fp = casefold_fopen(zip->zip, "rb");
    if (!zip->fp) return -1;
  }
  if (fseek(zip->fp, static_cast<long>(ent->offset_lcl_hdr_frm_frst_disk), SEEK_SET) != 0) {
    zip_error("Seeking to header", ERROR_CORRUPT, zip->zip);
    return -1;
  }
  uint8_t header[LOCAL_HEADER_LENGTH];
  if (fread(header, 1, LOCAL_HEADER_LENGTH, zip->fp) != LOCAL_HEADER_LENGTH) {
    zip_error("Reading header", ERROR_CORRUPT, zip->zip);
    return -1;
  }
  // The name and extra lengths come from the local header, since its extra field may differ in
  // length from the directory's. With the header at 100, a name of 8 and an extra field of 4, the
  // data starts at 142.
  long data = static_cast<long>(ent->offset_lcl_hdr_frm_frst_disk) + LOCAL_HEADER_LENGTH + get_le16(header + 26) +
              get_le16(header + 28);
  if (fseek(zip->fp, data, SEEK_SET) != 0) {
    zip_error("Seeking to compressed data", ERROR_CORRUPT, zip->zip);
    return -1;
  }
  return 0;
}

int zip_inflate_data(FILE* file, uint32_t compressed_size, uint8_t* buffer, uint32_t uncompressed_size) {
  z_stream d_stream;
  memset(&d_stream, 0, sizeof d_stream);
  d_stream.next_out = buffer;
  d_stream.avail_out = uncompressed_size;
  // Negative window bits select raw deflate: zip members carry no zlib header or checksum.
  int err = inflateInit2(&d_stream, -MAX_WBITS);
  if (err != Z_OK) {
    log_printf("inflateInit error: %d\n", err);
    return -1;
  }
  // One byte beyond the piece size leaves room for the extra zero byte added to the last piece.
  uint8_t* in_buffer = static_cast<uint8_t*>(malloc(INFLATE_INPUT_PIECE + 1));
  if (!in_buffer) {
    inflateEnd(&d_stream);
    return -1;
  }
  uint32_t left = compressed_size;
  for (;;) {
    if (left == 0) {
      log_printf("inflate error: compressed size too small\n");
      break;
    }
    uint32_t piece = left < INFLATE_INPUT_PIECE ? left : INFLATE_INPUT_PIECE;
    // If the file ends early, got drops to 0 and inflate has no input to progress with; its error
    // then ends the loop.
    size_t got = fread(in_buffer, 1, piece, file);
    // The piece that takes the last compressed bytes gets one byte more;
    // older inflaters needed it to finish the stream.
    uint32_t given = static_cast<uint32_t>(got);
    if (got == left) {
      in_buffer[got] = 0;
      given++;
    }
    d_stream.next_in = in_buffer;
    d_stream.avail_in = given;
    err = inflate(&d_stream, Z_NO_FLUSH);
    if (err == Z_STREAM_END) {
      err = inflateEnd(&d_stream);
      if (err != Z_OK) {
        log_printf("inflateEnd error: %d\n", err);
        free(in_buffer);
        return -1;
      }
      free(in_buffer);
      // Success needs the exact output size and an end of stream within the last piece. For 40000
      // compressed bytes the pieces are 16384, 16384 and 7232, and left is 7232 at the third.
      if (d_stream.total_out == uncompressed_size && got == left) return 0;
      log_printf("zip size mismatch. %i\n", static_cast<int>(left - got));
      return -1;
    }
    if (err != Z_OK) {
      log_printf("inflate error: %d\n", err);
      break;
    }
    left -= static_cast<uint32_t>(got);
  }
  inflateEnd(&d_stream);
  free(in_buffer);
  return -1;
}

namespace {

// Why an entry cannot be read, before any of its data is: null when it can.
// The code is zip_read_entry's result for the refusal.
struct Refusal {
  const char* reason;
  const char* message;
  int code;
};
const Refusal* entry_refusal(const ZipFile* zip, const ZipEntry* ent) {
  // Static, so the returned pointer stays valid after the call.
  static const Refusal wrong_stored_size = {"Wrong uncompressed size in store compression", ERROR_CORRUPT, -3};
  static const Refusal too_new = {"Version too new", ERROR_UNSUPPORTED, -2};
  static const Refusal os = {"OS not supported", ERROR_UNSUPPORTED, -2};
  static const Refusal disks = {"Cannot span disks", ERROR_UNSUPPORTED, -2};
  static const Refusal method = {"Compression method unsupported", ERROR_UNSUPPORTED, -2};
  switch (ent->compression_method) {
    // zip_read_raw writes compressed_size bytes into a buffer sized by uncompressed_size, so for
    // stored data the two must agree.
    case 0: return ent->compressed_size != ent->uncompressed_size ? &wrong_stored_size : nullptr;
    case 8:
      if (ent->version_needed > 20) return &too_new;
      if (ent->os_needed != 0) return &os;
      if (ent->disk_number_start != zip->number_of_this_disk) return &disks;
      return nullptr;
    default: return &method;
  }
}

}  // namespace

// The buffer must hold uncompressed_size bytes. Returns 0, -1 when the data cannot be reached or
// read, -2 for an unsupported format and -3 for damaged data.
int zip_read_entry(ZipFile* zip, ZipEntry* ent, uint8_t* buffer) {
  if (const Refusal* r = entry_refusal(zip, ent)) {
    zip_error(r->reason, r->message, zip->zip);
    return r->code;
  }
  if (ent->compression_method == 0) {
    int err = zip_read_raw(zip, ent, buffer);
    if (err != 0) return err;
  } else {
    int err = zip_seek_to_data(zip, ent);
    if (err != 0) return err;
    if (zip_inflate_data(zip->fp, ent->compressed_size, buffer, ent->uncompressed_size) != 0) {
      zip_error("Inflating compressed data", ERROR_CORRUPT, zip->zip);
      return -3;
    }
  }
  // The data read must be the data the directory describes.
  if (static_cast<uint32_t>(crc32(0, buffer, ent->uncompressed_size)) != ent->crc32) {
    zip_error("CRC-32 of the data does not match the directory", ERROR_CORRUPT, zip->zip);
    return -3;
  }
  return 0;
}

// Delivers the bytes as they lie in the file, still compressed for a deflated entry, so the buffer
// must hold compressed_size bytes.
int zip_read_raw(ZipFile* zip, ZipEntry* ent, uint8_t* buffer) {
  int err = zip_seek_to_data(zip, ent);
  if (err != 0) return err;
  if (fread(buffer, 1, ent->compressed_size, zip->fp) != ent->compressed_size) {
    zip_error("Reading compressed data", ERROR_CORRUPT, zip->zip);
    return -1;
  }
  return 0;
}

// A hit moves the archive to slot 0, a miss pushes out the last slot. From A B C D E, asking for C
// gives C A B D E, and then F gives F C A B D with E closed. Paths must match exactly, case
// included.
ZipFile* zip_cache_open(const char* path) {
  for (int i = 0; i < ZIP_CACHE_SLOTS; i++) {
    ZipFile* zip = zip_cache[i];
    if (zip && strcmp(zip->zip, path) == 0) {
      zip_rewind(zip);
      for (int j = i; j > 0; j--) zip_cache[j] = zip_cache[j - 1];
      zip_cache[0] = zip;
      return zip;
    }
  }
  ZipFile* zip = zip_open(path);
  // The new archive is opened before anything is evicted, so a failed open leaves the cache as it
  // was.
  if (!zip) return nullptr;
  zip_close(zip_cache[ZIP_CACHE_SLOTS - 1]);
  for (int j = ZIP_CACHE_SLOTS - 1; j > 0; j--) zip_cache[j] = zip_cache[j - 1];
  zip_cache[0] = zip;
  return zip;
}

// The slot is emptied before the archive is freed, or the cache would keep a dangling pointer. An
// archive that is not in the cache is simply closed.
void zip_cache_close(ZipFile* zip) {
  for (int i = 0; i < ZIP_CACHE_SLOTS; i++) {
    if (zip_cache[i] == zip) {
      for (int j = i; j < ZIP_CACHE_SLOTS - 1; j++) zip_cache[j] = zip_cache[j + 1];
      zip_cache[ZIP_CACHE_SLOTS - 1] = nullptr;
      break;
    }
  }
  zip_close(zip);
}

void zip_cache_clear() {
  for (ZipFile*& slot : zip_cache) {
    zip_close(slot);
    slot = nullptr;
  }
  reported_archives.clear();
}

ZipFile* zip_cache_slot(int i) { return i >= 0 && i < ZIP_CACHE_SLOTS ? zip_cache[i] : nullptr; }

namespace {

// The entry's sizes must fit what the file can hold before a buffer of the
// uncompressed size is taken: stored data equal to their size inside the
// file, deflated data within deflate's largest expansion.
bool sizes_plausible(const ZipFile* zip, const ZipEntry* ent) {
  // The local header's name and extra field are left out, as their lengths are not known yet, so
  // this is the least the entry can occupy. The sum is 64-bit and cannot wrap.
  uint64_t end = static_cast<uint64_t>(ent->offset_lcl_hdr_frm_frst_disk) + LOCAL_HEADER_LENGTH + ent->compressed_size;
  if (end > static_cast<uint64_t>(zip->length)) return false;
  // Ten compressed bytes may claim at most 10 * 1032 + 64 = 10384 bytes.
  if (ent->compression_method == 8 &&
      ent->uncompressed_size > static_cast<uint64_t>(ent->compressed_size) * DEFLATE_MAX_RATIO + 64)
    return false;
  return true;
}

}  // namespace

int load_zipped_file(const char* zipfile, const char* filename, unsigned char** buf, unsigned int* length,
                     unsigned int* crc) {
  ZipFile* zip = zip_cache_open(zipfile);
  if (!zip) return -1;
  while (ZipEntry* ent = zip_read_next_entry(zip)) {
    // The first entry in directory order that matches either way wins; a name match further on is
    // not preferred over a CRC match.
    if (!name_matches(ent, filename) && !crc_matches(ent, filename)) continue;
    *length = ent->uncompressed_size;
    if (const Refusal* r = entry_refusal(zip, ent)) {
      // Refused before a buffer of the stated size is taken.
      zip_error(r->reason, r->message, zip->zip);
      // Dropping the archive makes the next request open it and read its directory again.
      zip_cache_close(zip);
      return -1;
    }
    if (!sizes_plausible(zip, ent)) {
      zip_error("Invalid compressed size in directory", ERROR_CORRUPT, zip->zip);
      zip_cache_close(zip);
      return -1;
    }
    uint8_t* data = static_cast<uint8_t*>(malloc(ent->uncompressed_size ? ent->uncompressed_size : 1));
    if (!data) {
      std::fprintf(stderr, "load_zipped_file(): Unable to allocate %d bytes of RAM\n",
                   static_cast<int>(ent->uncompressed_size));
      zip_cache_close(zip);
      return -1;
    }
    if (zip_read_entry(zip, ent, data) != 0) {
      free(data);
      zip_cache_close(zip);
      return -1;
    }
    *buf = data;
    // ent lies inside the cached archive, so its CRC is copied out while the archive is still
    // open.
    if (crc) *crc = ent->crc32;
    zip_suspend(zip);
    return 0;
  }
  // A missing member is no fault of the archive, which therefore stays cached for the next name.
  zip_suspend(zip);
  return -1;
}

// *sum is both input and output: the CRC to look for if the name is not found, and the member's
// CRC if it is. The whole directory is searched by name before any CRC is compared.
int zip_member_checksum(const char* zipfile, const char* filename, unsigned int* length, unsigned int* sum) {
  ZipFile* zip = zip_cache_open(zipfile);
  if (!zip) return -1;
  while (ZipEntry* ent = zip_read_next_entry(zip)) {
    if (name_matches(ent, filename)) {
      *length = ent->uncompressed_size;
      *sum = ent->crc32;
      zip_suspend(zip);
      return 0;
    }
  }
  zip_suspend(zip);
  // Asking the cache again rewinds the cursor for the second pass.
  zip = zip_cache_open(zipfile);
  if (!zip) return -1;
  // A *sum of 0 means that no checksum is known, so there is no second pass.
  if (*sum != 0) {
    while (ZipEntry* ent = zip_read_next_entry(zip)) {
      if (ent->crc32 == *sum) {
        *length = ent->uncompressed_size;
        zip_suspend(zip);
        return 0;
      }
    }
  }
  zip_suspend(zip);
  return -1;
}
