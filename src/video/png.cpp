// PNG files. The reader takes every chunk in turn, checks its CRC, joins the
// IDAT pieces, inflates them and undoes the row filters; the writer turns a
// bitmap into a paletted image (16-bit screens of at most 256 colours) or an
// RGB one, deflates it unfiltered and writes the chunks with the queued text.
#include "video/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "byteorder.h"
#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "strformat.h"
#include "video/palette.h"
#include "zolt.h"

namespace {

const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// A chunk's length field holds at most 2^31 - 1.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

// vector::resize without exceptions: false (and "Out of memory") when the
// memory cannot be had.
bool grow(std::vector<uint8_t>& v, uint64_t size) {
  try {
    // assign drops the old contents and sets each byte to 0. Callers lean on that: whatever they
    // leave unwritten, such as the end of a short row, reads as 0.
    v.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    log_printf("Out of memory\n");
    return false;
  } catch (const std::length_error&) {
    log_printf("Out of memory\n");
    return false;
  }
  return true;
}

// An undefined colour type gives 0. In png_load that makes the bits per pixel and then the row
// length 0, and the size test refuses the picture.
int samples_per_pixel(int color_type) {
  switch (color_type) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

// Bytes the file still holds after the read position, or -1 when unknown.
int64_t bytes_left(FakeFileHandle* file) {
  // Handles of other kinds carry their own offset and length; an offset past the end counts as
  // nothing left, not as a negative number.
  if (file->kind != FAKEFILE_PLAIN) return file->offset <= file->length ? file->length - file->offset : 0;
  const int pos = osd_ftell(file);
  const int length = osd_flength(file);
  if (pos < 0 || length < pos) return -1;
  return length - pos;
}

// A short read is logged but not reported to the caller: the buffer starts as zeros, so the bytes
// that are missing count as 0.
uint32_t read_be32_field(FakeFileHandle* file) {
  uint8_t b[4] = {};
  if (osd_fread(file, b, 4) != 4) log_printf("Unexpected EOF in PNG\n");
  return get_be32(b);
}

// One Chunk is reused for a whole file. The fifth byte of type stays 0, so the type works with
// strcmp and %s. For a chunk of length 0 the vector is empty, so data.data() must not be read
// then.
struct Chunk {
  uint32_t length = 0;
  char type[5] = {};
  std::vector<uint8_t> data;  // length + 1 bytes, the extra one 0
};

// Reads one chunk with its CRC test; false on any failure (logged).
bool read_chunk(FakeFileHandle* file, Chunk* c) {
  c->length = read_be32_field(file);
  std::memset(c->type, 0, sizeof c->type);
  if (osd_fread(file, c->type, 4) != 4) log_printf("Unexpected EOF in PNG file\n");
  // Without this a chunk of length 0 would still show the bytes of the chunk before it.
  c->data.clear();
  if (c->length != 0) {
    if (c->length > kMaxChunkLength) {
      log_printf("Out of memory\n");
      return false;
    }
    // The length comes from the file, so it is held against the bytes that remain before memory is
    // taken. A tiny file claiming a chunk of 2 GB fails here. When the remainder is unknown (-1),
    // the short read below catches it instead.
    const int64_t left = bytes_left(file);
    if (left >= 0 && c->length > left) {
      log_printf("Unexpected EOF in PNG file\n");
      return false;
    }
    if (!grow(c->data, uint64_t{c->length} + 1)) return false;
    if (osd_fread(file, c->data.data(), static_cast<int>(c->length)) != static_cast<int>(c->length)) {
      log_printf("Unexpected EOF in PNG file\n");
      return false;
    }
  }
  // This is also what ends the loops of the callers on a file without IEND. At the end of the file
  // the length, type and stored CRC all stay 0, while the CRC of four zero bytes is not 0, so the
  // comparison fails.
  const uint32_t stored = read_be32_field(file);
  // The CRC covers the type and the data but not the length field. The second call carries on from
  // the value of the first.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c->type), 4);
  if (c->length) crc = crc32(crc, c->data.data(), c->length);
  if (stored != static_cast<uint32_t>(crc)) {
    log_printf("CRC check failed while reading PNG chunk %s\n", c->type);
    log_printf("Found: %08X  Expected: %08X\n", static_cast<unsigned>(crc), static_cast<unsigned>(stored));
    return false;
  }
  return true;
}

// Takes the eight bytes from the current position, so the handle must stand at the start of the
// PNG. On success it is left at the length field of the first chunk.
bool read_signature(FakeFileHandle* file) {
  uint8_t sig[8];
  if (osd_fread(file, sig, 8) != 8) {
    log_printf("Unable to read PNG signature (EOF)\n");
    return false;
  }
  if (std::memcmp(sig, kSignature, 8) != 0) {
    std::string found, expected;
    for (int i = 0; i < 8; i++) {
      string_appendf(found, "%02X", sig[i]);
      string_appendf(expected, "%02X", kSignature[i]);
    }
    log_printf("PNG signature mismatch found: %s expected: %s\n", found.c_str(), expected.c_str());
    return false;
  }
  return true;
}

// Length of the keyword of a tEXt chunk (up to its zero byte, within the data).
uint32_t keyword_length(const Chunk& c) {
  if (c.length == 0) return 0;
  // The search stops at the chunk's end. Without a zero byte the whole chunk is the keyword, and
  // text_of then gives an empty string.
  const void* zero = std::memchr(c.data.data(), 0, c.length);
  return zero ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - c.data.data()) : c.length;
}

// The text after the keyword; the chunk's extra zero byte ends it.
const char* text_of(const Chunk& c, uint32_t keylen) {
  // When the zero byte is the last of the data, this points at the extra zero: with length 7 and
  // keylen 6 it is data[7], an empty text.
  return keylen < c.length ? reinterpret_cast<const char*>(c.data.data() + keylen + 1) : "";
}

// True means the caller must skip the chunk. It guards the reads at fixed offsets in png_load,
// which would otherwise run past the data.
bool short_chunk(const Chunk& c, uint32_t need) {
  if (c.length >= need) return false;
  log_printf("Ignoring short chunk %s\n", c.type);
  return true;
}

// Four integers separated by blanks or commas, and nothing else.
bool parse_screen_text(const char* text, int32_t out[4]) {
  const char* p = text;
  for (int i = 0; i < 4; i++) {
    while (*p == ' ' || *p == ',' || *p == '\t') p++;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // end == p means no number was left, as when the text has only three. The range test matters
    // where long is wider than 32 bits. By now out may be partly filled, so a caller may use it
    // only after true.
    if (end == p || v < INT32_MIN || v > INT32_MAX) return false;
    out[i] = static_cast<int32_t>(v);
    p = end;
  }
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
  // Anything left over spoils the text: "0, 0, 320, 240" is taken, "0 0 320 240 x" is not.
  return *p == 0;
}

struct PngText {
  std::vector<uint8_t> data;  // keyword, one zero byte, the text
  PngText* next;
};

// Head of a list that owns its nodes and is shared by all writers. png_add_text puts entries in
// front and png_write_chunks takes them from the front, so they reach the file in the reverse of
// the order they were added.
PngText* text_queue = nullptr;

void free_text_queue() {
  while (text_queue) {
    PngText* next = text_queue->next;
    delete text_queue;
    text_queue = next;
  }
}

// Writes the length and type, the data, then the CRC. The type needs at least four characters;
// data may be null when length is 0, as for IEND.
bool write_chunk(FakeFileHandle* file, const char* type, const uint8_t* data, uint32_t length) {
  uint8_t head[8];
  put_be32(head, length);
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (length) crc = crc32(crc, data, length);
  uint8_t tail[4];
  put_be32(tail, static_cast<uint32_t>(crc));
  int written = osd_fwrite(file, head, 8);
  if (length) written += osd_fwrite(file, data, static_cast<int>(length));
  written += osd_fwrite(file, tail, 4);
  // The 12 bytes beside the data are the length, the type and the CRC, four each. The three counts
  // are added up, so a single test covers the three writes.
  if (written != static_cast<int>(12 + length)) {
    log_printf("Chunk write failed\n");
    return false;
  }
  return true;
}

// (pixel & mask) / (mask / max), widened to 8 bits for 5-bit guns.
uint8_t gun(uint32_t pixel, uint32_t mask, uint32_t max) {
  // For a mask of adjacent bits as wide as max, the quotient is the mask's lowest bit: 0x7C00 / 31
  // is 0x400. Dividing by it moves the component down to bit 0.
  const uint32_t step = mask / max;
  // A mask smaller than max, 0 included, would make the next line divide by zero.
  if (step == 0) return 0;
  const uint32_t c = (pixel & mask) / step;
  // The top three of the five bits are repeated at the bottom, so that the full range is reached:
  // 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
  return static_cast<uint8_t>(max == 31 ? (c << 3 | c >> 2) : c);
}

}  // namespace

// Works in two stages: the loop only gathers fields and joins IDAT data until IEND, then the sizes
// are worked out, the data is inflated and png_undo_filters builds the rows. The rows stay packed
// at the file's bit depth; png_expand_to_8bit is a separate step. The structure is reset first,
// even for a null file, and after a failure it may be partly filled.
int png_load(FakeFileHandle* file, PngInfo* p) {
  *p = PngInfo{};
  if (!file) return 0;
  if (!read_signature(file)) return 0;
  bool have_ihdr = false;
  Chunk c;
  for (;;) {
    if (!read_chunk(file, &c)) return 0;
    log_printf("Reading PNG chunk %s\n", c.type);
    const uint8_t* d = c.data.data();
    if (!std::strcmp(c.type, "IHDR")) {
      // Two 4-byte sizes and five single bytes make 13. The exact test is what allows the fixed
      // offsets below.
      if (c.length != 13) {
        log_printf("Bad IHDR length %u\n", static_cast<unsigned>(c.length));
        return 0;
      }
      p->width = get_be32(d);
      p->height = get_be32(d + 4);
      p->bit_depth = d[8];
      p->color_type = d[9];
      p->compression_method = d[10];
      p->filter_method = d[11];
      p->interlace_method = d[12];
      have_ihdr = true;
      log_printf("PNG IHDR information:\n");
      log_printf("Width: %i, Height: %i\n", static_cast<int>(p->width), static_cast<int>(p->height));
      log_printf("Bit depth %i, color type: %i\n", p->bit_depth, p->color_type);
      log_printf("Compression method: %i, filter: %i, interlace: %i\n", p->compression_method, p->filter_method,
                 p->interlace_method);
    } else if (!std::strcmp(c.type, "PLTE")) {
      // A trailing piece of an entry is dropped: 10 bytes give 3 entries. The storage still gets
      // 256 entries, so an index past num_palette reads black instead of running off the vector.
      p->num_palette = std::min<uint32_t>(c.length / 3, 256);
      p->palette.assign(256 * 3, 0);
      if (p->num_palette) std::memcpy(p->palette.data(), d, p->num_palette * 3);
      // A tRNS read before the palette keeps no more entries than it has.
      p->num_trans = std::min(p->num_trans, p->num_palette);
      log_printf("%i palette entries\n", static_cast<int>(p->num_palette));
    } else if (!std::strcmp(c.type, "tRNS")) {
      uint32_t count = std::min<uint32_t>(c.length, 256);
      // In a paletted picture the alpha bytes belong to palette entries, so there can be no more
      // of them than entries.
      if (p->color_type == 3) count = std::min(count, p->num_palette);
      p->num_trans = count;
      // Entries without an alpha byte of their own are opaque.
      p->trans.assign(256, 0xFF);
      if (count) std::memcpy(p->trans.data(), d, count);
      log_printf("%i transparent palette entries\n", static_cast<int>(p->num_trans));
    } else if (!std::strcmp(c.type, "IDAT")) {
      try {
        // The end is counted from c.length and not taken from the vector, whose extra zero byte
        // would otherwise land in the middle of the joined zlib stream.
        p->zimage.insert(p->zimage.end(), c.data.begin(), c.data.begin() + c.length);
      } catch (const std::bad_alloc&) {
        log_printf("Out of memory\n");
        return 0;
      }
    } else if (!std::strcmp(c.type, "gAMA")) {
      if (short_chunk(c, 4)) continue;
      // gAMA holds the gamma times 100000, so 45455 is read as 0.45455.
      p->source_gamma = get_be32(d) / 100000.0;
      log_printf("Source gamma: %f\n", p->source_gamma);
    } else if (!std::strcmp(c.type, "tEXt")) {
      const uint32_t keylen = keyword_length(c);
      const std::string keyword = keylen ? std::string(reinterpret_cast<const char*>(d), keylen) : std::string();
      log_printf("Keyword: %s\n", keyword.c_str());
      log_printf("Text: %s\n", text_of(c, keylen));
    } else if (!std::strcmp(c.type, "tIME")) {
      if (short_chunk(c, 7)) continue;
      log_printf("Image last-modification time: %i/%i/%i (%i:%i:%i) GMT\n", get_be16(d), d[2], d[3], d[4], d[5],
                 d[6]);
    } else if (!std::strcmp(c.type, "pHYs")) {
      if (short_chunk(c, 9)) continue;
      p->xres = get_be32(d);
      p->yres = get_be32(d + 4);
      p->resolution_unit = d[8];
      log_printf("Pixel per unit, X axis: %i\n", static_cast<int>(p->xres));
      log_printf("Pixel per unit, Y axis: %i\n", static_cast<int>(p->yres));
      log_printf(p->resolution_unit ? "Unit is meter\n" : "Unit is unknown\n");
    } else if (!std::strcmp(c.type, "IEND")) {
      break;
    } else if (c.type[0] & 0x20) {
      // Bit 0x20 of the first letter means lower case, which marks a chunk a reader may skip. An
      // unknown critical chunk gets a sharper message below, but does not stop the load either.
      log_printf("Ignoring ancillary chunk %s\n", c.type);
    } else {
      log_printf("Ignoring critical chunk %s!\n", c.type);
    }
  }
  c.data = {};

  // Example: depth 4 with a palette and width 5 gives 4 bits per pixel, (20 + 7) / 8 = 3 bytes per
  // row, and 4 inflated bytes per row with the filter byte.
  const uint64_t bits = uint64_t{p->bit_depth} * samples_per_pixel(p->color_type);
  // The filters look back by whole bytes, so pixels smaller than a byte count as 1. RGB at depth
  // 16 gives 48 / 8 = 6.
  p->bpp = static_cast<uint8_t>(std::max<uint64_t>(1, bits / 8));
  const uint64_t rowbytes = (uint64_t{p->width} * bits + 7) / 8;
  // Should this product wrap for absurd sizes, the picture is still refused: width times height, a
  // product of two 32-bit values, cannot wrap in 64 bits and is then over the limit as well. That
  // second test also bounds the buffer of png_expand_to_8bit, where one packed byte can become
  // eight.
  const uint64_t inflated = uint64_t{p->height} * (rowbytes + 1);
  // A picture of no pixels, or more than any artwork needs, is refused
  // before anything is allocated for it.
  if (!have_ihdr || p->width == 0 || p->height == 0 || rowbytes == 0 || inflated > PNG_MAX_INFLATED ||
      uint64_t{p->width} * p->height > PNG_MAX_INFLATED) {
    log_printf("Out of memory\n");
    return 0;
  }
  p->rowbytes = static_cast<uint32_t>(rowbytes);
  if (!grow(p->fimage, inflated)) return 0;
  // On entry this is the room in the buffer, on return the bytes produced. A stream with more data
  // than the header implies fails. One that ends properly but early passes, and the rows it lacks
  // stay 0, which means filter type 0 and zero pixels.
  uLongf out_length = static_cast<uLongf>(inflated);
  if (uncompress(p->fimage.data(), &out_length, p->zimage.data(), static_cast<uLong>(p->zimage.size())) != Z_OK) {
    log_printf("Error while inflating image\n");
    return 0;
  }
  p->zimage = {};
  return png_undo_filters(p);
}

// Leaves *p as it is except for width, height and screen, and inflates nothing. The walk must
// still reach IEND with each CRC right, so a file cut off after its "Screen" text gives 0. If
// several such texts are valid, the last one counts.
int png_read_screen_location(FakeFileHandle* file, PngInfo* p) {
  if (!file) return 0;
  if (!read_signature(file)) return 0;
  bool found = false;
  Chunk c;
  for (;;) {
    if (!read_chunk(file, &c)) return 0;
    if (!std::strcmp(c.type, "IEND")) break;
    if (!std::strcmp(c.type, "IHDR") && c.length == 13) {
      p->width = get_be32(c.data.data());
      p->height = get_be32(c.data.data() + 4);
    } else if (!std::strcmp(c.type, "tEXt")) {
      const uint32_t keylen = keyword_length(c);
      if (keylen == 6 && c.length > 6 && !std::memcmp(c.data.data(), "Screen", 6)) {
        // Parsed into a local array, so a malformed text cannot damage the integers of an earlier
        // valid one.
        int32_t loc[4];
        if (parse_screen_text(text_of(c, keylen), loc)) {
          std::memcpy(p->screen, loc, sizeof loc);
          found = true;
        }
      }
    }
  }
  return found ? 1 : 0;
}

// Turns fimage, with rowbytes + 1 bytes per row, into image with rowbytes per row. It needs
// height, rowbytes and bpp set and fimage at full size. Predictions use bytes already rebuilt in
// out, so rows must go from top to bottom and bytes from left to right. fimage is emptied on
// success and on failure.
int png_undo_filters(PngInfo* p) {
  const uint64_t rb = p->rowbytes;
  if (!grow(p->image, uint64_t{p->height} * rb)) {
    p->fimage = {};
    return 0;
  }
  const unsigned bpp = p->bpp;
  for (uint32_t y = 0; y < p->height; y++) {
    const uint8_t* in = p->fimage.data() + y * (rb + 1);
    const uint8_t filter = *in++;
    uint8_t* out = p->image.data() + y * rb;
    // The first row has none above it; the filters take 0 for those bytes, as they do for the
    // pixel left of the first one.
    const uint8_t* up = y ? out - rb : nullptr;
    switch (filter) {
      case 0: std::memcpy(out, in, rb); break;
      case 1:
        // Sums wrap at 256, as the filters require: 200 + 100 is stored as 44.
        for (uint64_t x = 0; x < rb; x++) out[x] = static_cast<uint8_t>(in[x] + (x >= bpp ? out[x - bpp] : 0));
        break;
      case 2:
        for (uint64_t x = 0; x < rb; x++) out[x] = static_cast<uint8_t>(in[x] + (up ? up[x] : 0));
        break;
      case 3:
        for (uint64_t x = 0; x < rb; x++) {
          // The neighbours are held as int, so their sum keeps its ninth bit: (255 + 254) / 2 is
          // 254.
          const int a = x >= bpp ? out[x - bpp] : 0, b = up ? up[x] : 0;
          out[x] = static_cast<uint8_t>(in[x] + (a + b) / 2);
        }
        break;
      case 4:
        for (uint64_t x = 0; x < rb; x++) {
          const int a = x >= bpp ? out[x - bpp] : 0, b = up ? up[x] : 0, c = (x >= bpp && up) ? up[x - bpp] : 0;
          const int pp = a + b - c, pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
          // Picks the neighbour nearest to a + b - c, and ties go to a, then b, then c. With a 10,
          // b 20 and c 15 the estimate is 15, the distances are 5, 5 and 0, and c is taken.
          // Another tie order would decode some pictures wrongly.
          const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          out[x] = static_cast<uint8_t>(in[x] + pred);
        }
        break;
      default:
        log_printf("Unknown filter type %i\n", filter);
        // A row of unknown type is copied as it stands, and the load goes on.
        std::memcpy(out, in, rb);
        break;
    }
  }
  p->fimage = {};
  return 1;
}

// Unpacks images of one sample per pixel to one byte per pixel, with rows of width bytes. Values
// are not scaled, so depth 1 gives 0 and 1. bit_depth and rowbytes keep describing the packed
// form; a second call would therefore take the unpacked bytes for packed ones.
int png_expand_to_8bit(PngInfo* p) {
  if (p->bit_depth >= 8) return 1;
  const unsigned depth = p->bit_depth;
  // Pixels of other widths would straddle bytes; no PNG holds them.
  if (depth != 1 && depth != 2 && depth != 4) {
    log_printf("Unsupported bit depth %i\n", p->bit_depth);
    return 0;
  }
  std::vector<uint8_t> out;
  if (!grow(out, uint64_t{p->width} * p->height)) return 0;
  const unsigned mask = (1u << depth) - 1;
  for (uint32_t y = 0; y < p->height; y++) {
    const uint8_t* in = p->image.data() + uint64_t{y} * p->rowbytes;
    uint8_t* o = out.data() + uint64_t{y} * p->width;
    for (uint32_t x = 0; x < p->width; x++) {
      const uint64_t bit = uint64_t{x} * depth;
      // Stops at the end of the stored row; the pixels after it stay 0.
      if (bit / 8 >= p->rowbytes) break;
      // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 starts at bit 10: byte 1,
      // shifted right by 8 - 2 - 2 = 4.
      o[x] = static_cast<uint8_t>((in[bit / 8] >> (8 - depth - bit % 8)) & mask);
    }
  }
  p->image.swap(out);
  return 1;
}

// Counts the pens in use, moves their palette entries together and renumbers the pixels to match.
// The image must already hold one byte per pixel. If only pens 0, 5 and 9 of a full palette are
// used, they become 0, 1 and 2.
void png_drop_unused_pens(PngInfo* p) {
  const uint64_t pixels = std::min<uint64_t>(uint64_t{p->width} * p->height, p->image.size());
  uint32_t used[256] = {};
  for (uint64_t i = 0; i < pixels; i++) used[p->image[i]]++;
  if (p->palette.size() < 256 * 3) p->palette.resize(256 * 3, 0);
  if (p->trans.size() < 256) p->trans.resize(256, 0xFF);
  uint8_t remap[256];
  uint32_t kept = 0, kept_trans = 0;
  const uint32_t count = std::min<uint32_t>(p->num_palette, 256);
  for (uint32_t i = 0; i < count; i++) {
    if (!used[i]) continue;
    // kept is at most i, so an entry only moves down, onto a place that has already been dealt
    // with.
    std::memmove(&p->palette[kept * 3], &p->palette[i * 3], 3);
    if (i < p->num_trans) {
      p->trans[kept] = p->trans[i];
      kept_trans = kept + 1;
    }
    // Unused pens get no value here; no pixel holds them, so the entry is not read.
    remap[i] = static_cast<uint8_t>(kept++);
  }
  // Pixels beyond the palette point at the first unused entry, which reads
  // black and opaque like every entry past the kept ones.
  for (uint32_t i = count; i < 256; i++) remap[i] = static_cast<uint8_t>(std::min<uint32_t>(kept, 255));
  std::fill(p->palette.begin() + kept * 3, p->palette.end(), 0);
  // Starts at kept_trans and not at kept: the entries between the two had no alpha byte before the
  // move and must not inherit one left there.
  std::fill(p->trans.begin() + kept_trans, p->trans.end(), 0xFF);
  for (uint64_t i = 0; i < pixels; i++) p->image[i] = remap[p->image[i]];
  if (count - kept) log_printf("%i unused pen(s) deleted\n", static_cast<int>(count - kept));
  p->num_palette = kept;
  p->num_trans = std::min(p->num_trans, kept_trans);
}

// Packs in place, the reverse of png_expand_to_8bit. For the depths below 8 that PNG uses, a
// packed row is no longer than an unpacked one, so writing does not overtake pixels still to be
// read. Images of depth 8 or more are left alone, rowbytes included.
int png_pack_pixels(PngInfo* p) {
  if (p->bit_depth >= 8) return 1;
  // A depth of 0 would divide by zero on the next line.
  const unsigned depth = p->bit_depth ? p->bit_depth : 1;
  const unsigned per_byte = 8 / depth;
  const uint64_t rb = (uint64_t{p->width} * depth + 7) / 8;
  for (uint32_t y = 0; y < p->height; y++) {
    const uint8_t* in = p->image.data() + uint64_t{y} * p->width;
    uint8_t* out = p->image.data() + uint64_t{y} * rb;
    for (uint64_t j = 0; j < rb; j++) {
      // The byte is put together here before it is stored, because out[j] can lie on a pixel that
      // the inner loop still reads.
      unsigned byte = 0;
      for (unsigned k = 0; k < per_byte; k++) {
        const uint64_t x = j * per_byte + k;
        // At depth 2 the pixels 1, 2, 3, 0 give 64 + 32 + 12 = 0x6C. Positions past the row's end
        // leave their bits 0.
        if (x < p->width) byte |= (in[x] & ((1u << depth) - 1)) << (8 - depth * (k + 1));
      }
      out[j] = static_cast<uint8_t>(byte);
    }
  }
  p->rowbytes = static_cast<uint32_t>(rb);
  p->image.resize(rb * p->height);
  return 1;
}

// Text is optional in a picture, so when memory runs out the entry is dropped without a word. The
// text is stored without a final zero, since the chunk's length ends it.
void png_add_text(const char* keyword, const char* text) {
  PngText* t = new (std::nothrow) PngText{};
  if (!t) return;
  const size_t k = std::strlen(keyword), n = std::strlen(text);
  try {
    t->data.resize(k + 1 + n);
  } catch (const std::bad_alloc&) {
    delete t;
    return;
  }
  std::memcpy(t->data.data(), keyword, k);
  t->data[k] = 0;
  std::memcpy(t->data.data() + k + 1, text, n);
  t->next = text_queue;
  text_queue = t;
}

// Texts queued earlier by other callers go into this file too. The two added here stand in front
// of them, "System" first, and the queue is empty on return whatever the result.
int png_write_bitmap_file(FakeFileHandle* file, Bitmap* bitmap) {
  png_add_text("Software", string_printf("ZOLT %s", build_version).c_str());
  if (Machine && Machine->game)
    png_add_text("System", string_printf("%s %s", Machine->game->manufacturer ? Machine->game->manufacturer : "",
                                         Machine->game->description ? Machine->game->description : "")
                               .c_str());
  int result = 0;
  if (!file || osd_fwrite(file, kSignature, 8) != 8)
    log_printf("PNG sig write failed\n");
  else
    result = png_build_image(file, bitmap);
  // What a failed write left queued must not reach the next snapshot.
  free_text_queue();
  return result;
}

// Builds the rows in memory, puts a filter byte before each, deflates them and hands over to
// png_write_chunks. The signature must already be in the file.
int png_build_image(FakeFileHandle* file, Bitmap* bitmap) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return 0;
  PngInfo p;
  p.width = static_cast<uint32_t>(bitmap->width);
  p.height = static_cast<uint32_t>(bitmap->height);
  const int depth = bitmap->depth;
  // Without a machine the count is made too large for the paletted form, so the RGB branch is
  // taken.
  const int total_colors = (Machine && Machine->machine) ? Machine->machine->total_colors : 1 << 30;
  const uint32_t* masks = palette_component_masks();
  if (depth == 16 && total_colors <= 256) {
    p.color_type = 3;
    // All 256 entries are declared even if fewer colours exist, so that png_drop_unused_pens
    // remaps each possible byte.
    p.num_palette = 256;
    p.palette.assign(256 * 3, 0);
    for (int i = 0; i < total_colors; i++) palette_color_get(i, &p.palette[i * 3], &p.palette[i * 3 + 1], &p.palette[i * 3 + 2]);
    if (!grow(p.image, uint64_t{p.width} * p.height)) return 0;
    for (uint32_t y = 0; y < p.height; y++) {
      const uint16_t* row = static_cast<const uint16_t*>(bitmap->line[y]);
      for (uint32_t x = 0; x < p.width; x++) p.image[uint64_t{y} * p.width + x] = static_cast<uint8_t>(row[x]);
    }
    png_drop_unused_pens(&p);
    p.palette.resize(p.num_palette * 3);
    p.trans.clear();
    p.num_trans = 0;
    // The smallest depth that can number the kept pens: 2 pens take 1 bit, 3 take 2, 5 take 4 and
    // 17 take 8. This works only after the unused pens are gone.
    p.bit_depth = p.num_palette > 16 ? 8 : p.num_palette > 4 ? 4 : p.num_palette > 2 ? 2 : 1;
    // Needed here because png_pack_pixels returns at depth 8 without setting it.
    p.rowbytes = (p.bit_depth * p.width + 7) / 8;
    png_pack_pixels(&p);
  } else {
    p.color_type = 2;
    p.bit_depth = 8;
    p.rowbytes = 3 * p.width;
    // Stays unset for depth 16, whose pixels are pen numbers looked up with palette_color_get. For
    // 15 and 32 a component mask of 0 is replaced by the usual layout.
    uint32_t m[3];
    if (depth == 15) {
      const uint32_t d15[3] = {0x7C00, 0x03E0, 0x001F};
      for (int i = 0; i < 3; i++) m[i] = masks[i] ? masks[i] : d15[i];
    } else if (depth == 32) {
      const uint32_t d32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
      for (int i = 0; i < 3; i++) m[i] = masks[i] ? masks[i] : d32[i];
    } else if (depth != 16) {
      log_printf("Unknown color depth\n");
      return 0;
    }
    if (!grow(p.image, uint64_t{p.rowbytes} * p.height)) return 0;
    for (uint32_t y = 0; y < p.height; y++) {
      uint8_t* out = p.image.data() + uint64_t{y} * p.rowbytes;
      for (uint32_t x = 0; x < p.width; x++, out += 3) {
        if (depth == 32) {
          const uint32_t v = static_cast<const uint32_t*>(bitmap->line[y])[x];
          for (int i = 0; i < 3; i++) out[i] = gun(v, m[i], 255);
        } else if (depth == 15) {
          const uint32_t v = static_cast<const uint16_t*>(bitmap->line[y])[x];
          for (int i = 0; i < 3; i++) out[i] = gun(v, m[i], 31);
        } else {
          palette_color_get(static_cast<const uint16_t*>(bitmap->line[y])[x], &out[0], &out[1], &out[2]);
        }
      }
    }
  }

  const uint64_t raw_length = uint64_t{p.rowbytes + 1} * p.height;
  if (!grow(p.fimage, raw_length)) return 0;
  for (uint32_t y = 0; y < p.height; y++) {
    uint8_t* row = p.fimage.data() + uint64_t{y} * (p.rowbytes + 1);
    row[0] = 0;  // no filtering
    std::memcpy(row + 1, p.image.data() + uint64_t{y} * p.rowbytes, p.rowbytes);
  }
  // compress takes this as the room it has and replaces it with the length used.
  uLongf packed_length =
      std::max<uLongf>(static_cast<uLongf>(raw_length * 1.1 + 12), compressBound(static_cast<uLong>(raw_length)));
  if (!grow(p.zimage, packed_length)) return 0;
  if (compress(p.zimage.data(), &packed_length, p.fimage.data(), static_cast<uLong>(raw_length)) != Z_OK) {
    log_printf("Error while deflating image\n");
    return 0;
  }
  // Cut to the real length, because png_write_chunks writes the whole vector as IDAT.
  p.zimage.resize(packed_length);
  return png_write_chunks(file, &p);
}

// The order is fixed by the format: IHDR first, PLTE before IDAT, IEND last. The three method
// bytes are 0 unless the caller set them. An RGB image has num_palette 0 and so gets no PLTE.
int png_write_chunks(FakeFileHandle* file, PngInfo* p) {
  log_printf("Type(%d) Color Depth(%d)\n", p->color_type, p->bit_depth);
  uint8_t ihdr[13];
  put_be32(ihdr, p->width);
  put_be32(ihdr + 4, p->height);
  ihdr[8] = p->bit_depth;
  ihdr[9] = p->color_type;
  ihdr[10] = p->compression_method;
  ihdr[11] = p->filter_method;
  ihdr[12] = p->interlace_method;
  if (!write_chunk(file, "IHDR", ihdr, 13)) return 0;
  if (p->num_palette && !write_chunk(file, "PLTE", p->palette.data(), p->num_palette * 3)) return 0;
  if (!write_chunk(file, "IDAT", p->zimage.data(), static_cast<uint32_t>(p->zimage.size()))) return 0;
  while (text_queue) {
    PngText* t = text_queue;
    const bool ok = write_chunk(file, "tEXt", t->data.data(), static_cast<uint32_t>(t->data.size()));
    // The node is unlinked and freed even if its write failed; png_write_bitmap_file frees those
    // still queued.
    text_queue = t->next;
    delete t;
    if (!ok) return 0;
  }
  return write_chunk(file, "IEND", nullptr, 0) ? 1 : 0;
}
