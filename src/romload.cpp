// ROM loading: the walk of a game's RomModule table.
#include "romload.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "byteorder.h"
#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "input.h"
#include "log.h"
#include "options.h"
#include "osdepend.h"
#include "strformat.h"
#include "unzip.h"

const char rom_entry_kinds[ROMENTRYTYPE_COUNT] = {};

// Becomes 1 in rom_load_report when a required file is missing. Nothing in the loader sets it back
// to 0, and while it is set the key prompt is left out.
int run_failure_flag = 0;

namespace {

// Bounds the table of remembered headers in rom_load_table. A region with a number outside 0-161
// is still loaded, but region_post_process never runs on it.
constexpr int MAX_POSTPROCESS_REGION = 162;  // region numbers 0-161

// Without a Machine the sound counts as on, so sound-only regions are loaded then.
bool sound_off() { return Machine && Machine->sample_rate == 0; }

// Collects messages in errorbuf instead of printing them, so that rom_load_report can show them
// together after the progress display has ended.
void append(RomLoadState* state, const char* format, ...) ZOLT_PRINTF(2, 3);
void append(RomLoadState* state, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  string_vappendf(state->errorbuf, format, ap);
  va_end(ap);
}

// Stands in for the contents of a file that was not found.
void fill_random(uint8_t* p, uint32_t length) {
  for (uint32_t i = 0; i < length; i++) p[i] = static_cast<uint8_t>(runtime_rand());
}

// The length word of a chunk with the inherited fields applied.
uint32_t effective_word(uint32_t own, uint32_t last) {
  // A chunk without the inherit flag stands for itself. Otherwise the bits in ROM_INHERITEDFLAGS
  // come from `last`, and the remaining bits stay the chunk's own.
  if (!(own & ROM_INHERITFLAGSMASK)) return own;
  return (own & ~ROM_INHERITEDFLAGS) | (last & ROM_INHERITEDFLAGS);
}

// Reads one ROM_LOAD or ROM_RELOAD and the ROM_CONTINUEs that follow it;
// false on a table error. `last` carries the fields of the last chunk that
// did not inherit them.
bool read_chunks(RomLoadState* state, const RomModule* first, const char* file_name, uint32_t& last,
                 uint32_t* total_length) {
  uint32_t total = 0;
  for (const RomModule* chunk = first; chunk;) {
    uint32_t word = effective_word(chunk->length, last);
    // Only a chunk with its own fields becomes the new source, so several inheriting chunks in a
    // row all refer back to the same one.
    if (!(chunk->length & ROM_INHERITFLAGSMASK)) last = chunk->length;
    // The table is const, so the resolved word goes into a copy. Each chunk reads on from where
    // the previous one left the file.
    RomModule effective = *chunk;
    effective.length = word;
    // Only a negative result counts as a table error. A short read does not stop the walk;
    // rom_process_entries reports the file's wrong length afterwards.
    if (rom_read_data(state, &effective, file_name) < 0) return false;
    total += rom_decode_length(word);
    const RomModule* next = chunk + 1;
    chunk = rom_entry_kind(next) == ROMENTRYTYPE_CONTINUE ? next : nullptr;
  }
  // ROM_RELOAD passes null here, because it reads the same file again and must not add to the
  // length expected of it.
  if (total_length) *total_length = total;
  return true;
}

void close_file(RomLoadState* state) {
  // The pointer is cleared after closing because the Owner in rom_load_table closes whatever file
  // is still set when the load ends.
  if (state->file) osd_fclose(state->file);
  state->file = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Walkers.

const RomModule* rom_region_first(const GameDefinition* game) {
  if (!game || !game->rom_table) return nullptr;
  return romentry_is_region(game->rom_table) ? game->rom_table : nullptr;
}

// Expects a region header. The scan stops at the next header or at the end of the table, and the
// end gives null.
const RomModule* rom_region_next(const RomModule* header) {
  const RomModule* e = header + 1;
  while (!romentry_is_regionend(e)) e++;
  return romentry_is_end(e) ? nullptr : e;
}

const RomModule* rom_file_first(const RomModule* header) {
  for (const RomModule* e = header + 1; !romentry_is_regionend(e); e++)
    if (romentry_is_file(e)) return e;
  return nullptr;
}

// Accepts a chunk entry as well as a file entry, since the scan simply moves on to the next file.
// It does not cross into the next region.
const RomModule* rom_file_next(const RomModule* entry) {
  for (const RomModule* e = entry + 1; !romentry_is_regionend(e); e++)
    if (romentry_is_file(e)) return e;
  return nullptr;
}

const RomModule* rom_chunk_first(const RomModule* entry) { return romentry_is_file(entry) ? entry : nullptr; }

// A file's chunks are its own entry and the ROM_CONTINUEs directly behind it; an entry of another
// kind ends the series.
const RomModule* rom_chunk_next(const RomModule* chunk) {
  const RomModule* next = chunk + 1;
  return rom_entry_kind(next) == ROMENTRYTYPE_CONTINUE ? next : nullptr;
}

// Counts the files of every region, including sound-only regions that a load with sound off skips,
// so romsloaded may stay below this total.
int rom_count_files(const RomModule* table) {
  int count = 0;
  if (!table || !romentry_is_region(table)) return 0;
  for (const RomModule* region = table; region; region = rom_region_next(region))
    for (const RomModule* file = rom_file_first(region); file; file = rom_file_next(file)) count++;
  return count;
}

// ---------------------------------------------------------------------------
// The load.

int rom_open_file(RomLoadState* state, const RomModule* entry) {
  // Counted before the search, so the progress also advances for files that are missing.
  state->romsloaded++;
  // A non-zero answer ends the search before a name is tried, and the caller handles the file as
  // not found.
  if (osd_show_rom_load_progress(rom_file_name(entry), state->romsloaded, state->romstotal)) return 0;
  const GameDefinition* game = Machine ? Machine->game : nullptr;
  // Tries one file name in the game's own set, then in its parent, the parent's parent and so on.
  // The first hit wins, so a clone's own file takes precedence over the parent's. Games without a
  // name are passed over.
  auto try_name = [&](const char* name) -> bool {
    for (const GameDefinition* g = game; g; g = g->parent) {
      if (!g->name || !*g->name) continue;
      state->file = osd_fopen(g->name, name, FILETYPE_ROM, 0);
      if (state->file) return true;
    }
    return false;
  };
  if (try_name(rom_file_name(entry))) return 1;
  // The checksum serves as a second file name, but only after the real name has failed in the
  // whole parent chain. It is padded to eight digits: 0x1a2b is looked up as "00001a2b".
  char crc_name[16];
  std::snprintf(crc_name, sizeof crc_name, "%08x", rom_file_crc(entry));
  return try_name(crc_name) ? 1 : 0;
}

// Places one chunk in the current region, from the open file or, when there is none, from random
// bytes. Gives -1 for a table error. Other results are the number of bytes read, or 0 when a
// piecewise read falls short.
int rom_read_data(RomLoadState* state, const RomModule* entry, const char* file_name) {
  const uint32_t word = entry->length;
  const uint32_t length = rom_decode_length(word);
  // The group size is stored less one: a field value of 0 means single bytes, and 1 means groups
  // of two.
  const uint32_t group = ((word & ROM_GROUPMASK) >> 12) + 1;
  const uint32_t skip = (word & ROM_SKIPMASK) >> 16;
  const bool reverse = (word & ROM_REVERSEMASK) != 0;
  uint32_t width = (word & ROM_BITWIDTHMASK) >> 21;
  const uint32_t shift = (word & ROM_BITSHIFTMASK) >> 24;
  // A width of 0 stands for whole bytes.
  if (width == 0) width = 8;

  if (length % group != 0) {
    std::fprintf(stderr, "Error in RomModule definition: %s length not an even multiple of group size\n", file_name);
    return -1;
  }
  const uint64_t groups = length / group;
  // Must come before the span is computed, where groups - 1 would wrap around for an empty chunk.
  if (length == 0) {
    std::fprintf(stderr, "Error in RomModule definition: %s has an invalid length\n", file_name);
    return -1;
  }
  // The skip is not counted after the last group. With offset 1, length 0x8000, group 1 and skip
  // 1, the span is 1 + 0x8000 + 0x7fff = 0x10000, which just fits a region of 0x10000 bytes. The
  // sum is 64 bits wide so that it cannot wrap and pass the check.
  const uint64_t span = static_cast<uint64_t>(entry->offset) + groups * group + (groups - 1) * skip;
  if (span > state->regionlength) {
    std::fprintf(stderr, "Error in RomModule definition: %s out of memory region space\n", file_name);
    return -1;
  }

  // Selects the bits of a target byte that this chunk supplies: width 4 and shift 4 give 0xf0.
  const uint8_t mask = static_cast<uint8_t>(((1u << width) - 1) << shift);
  uint8_t* base = state->regionbase + entry->offset;

  // Whole bytes without gaps and in file order can go straight into the region. Reversing a group
  // of one byte changes nothing, so that case qualifies too.
  if (mask == 0xff && skip == 0 && (!reverse || group == 1)) {
    if (!state->file) {
      fill_random(base, length);
      return static_cast<int>(length);
    }
    return osd_fread(state->file, base, static_cast<int>(length));
  }

  // Rounded down to whole groups, so that no group is split between two buffer fills. A buffer of
  // 10 bytes, for example, would take 8 at a time with groups of 4.
  const uint32_t piece_max = group * (sizeof state->tempbuf / group);
  uint32_t left = length;
  while (left > 0) {
    const uint32_t piece = left < piece_max ? left : piece_max;
    if (state->file) {
      // A piece that comes up short is not stored, while the pieces before it stay in the region.
      if (osd_fread(state->file, state->tempbuf, static_cast<int>(piece)) != static_cast<int>(piece)) return 0;
    } else {
      fill_random(state->tempbuf, piece);
    }
    left -= piece;
    const uint8_t* src = state->tempbuf;
    // The skipped bytes keep their contents, which lets another chunk fill them, as with even and
    // odd halves. `base` carries on from one piece to the next.
    for (uint32_t done = 0; done < piece; done += group, src += group, base += group + skip) {
      for (uint32_t j = 0; j < group; j++) {
        // With a reversed group of 2, the first file byte goes to base + 1 and the second to base.
        uint8_t* d = reverse && group > 1 ? base + group - 1 - j : base + j;
        // A narrower chunk changes only its own bits. With mask 0xf0 and shift 4, a target of 0x05
        // and a file byte of 0x0a give 0xa5, so two 4-bit files can share a byte.
        if (mask == 0xff)
          *d = src[j];
        else
          *d = static_cast<uint8_t>((*d & ~mask) | ((src[j] << shift) & mask));
      }
    }
  }
  return static_cast<int>(length);
}

int rom_copy_data(RomLoadState* state, const RomModule* entry) {
  // A copy entry uses the fields its own way: the top 8 bits of the length word hold the source
  // region and `crc` holds the offset within it, so the length is masked before it is decoded.
  const uint32_t length = rom_decode_length(entry->length & ROM_LENGTHMASK);
  const int source_region = static_cast<int>(entry->length >> 24);
  const uint32_t source_offset = entry->crc;
  if (static_cast<uint64_t>(entry->offset) + length > state->regionlength) {
    std::fprintf(stderr, "Error in RomModule definition: COPY out of target memory region space\n");
    return 0;
  }
  if (length == 0) {
    std::fprintf(stderr, "Error in RomModule definition: COPY has an invalid length\n");
    return 0;
  }
  uint8_t* source = memory_region_base(source_region);
  if (!source) {
    std::fprintf(stderr, "Error in RomModule definition: COPY from an invalid region\n");
    return 0;
  }
  if (static_cast<uint64_t>(source_offset) + length > memory_region_size(source_region)) {
    std::fprintf(stderr, "Error in RomModule definition: COPY out of source memory region space\n");
    return 0;
  }
  // The source may be the region being filled, and the two ranges may then overlap, which memcpy
  // does not allow.
  std::memmove(state->regionbase + entry->offset, source + source_offset, length);
  return 1;
}

// Gives 0 only for an error in the table. Missing or differing files are counted in the state and
// still give 1, so that one run lists them all.
int rom_process_entries(RomLoadState* state, const RomModule* region_header) {
  for (const RomModule* e = region_header + 1; !romentry_is_regionend(e);) {
    switch (rom_entry_kind(e)) {
      // The load case below consumes the continues and reloads that belong to it, so one that
      // turns up here has no load directly before it.
      case ROMENTRYTYPE_CONTINUE:
        std::fprintf(stderr, "Error in RomModule definition: ROM_CONTINUE not preceded by ROM_LOAD\n");
        return 0;
      case ROMENTRYTYPE_RELOAD:
        std::fprintf(stderr, "Error in RomModule definition: ROM_RELOAD not preceded by ROM_LOAD\n");
        return 0;
      case ROMENTRYTYPE_FILL: {
        const uint32_t length = rom_decode_length(e->length & ROM_LENGTHMASK);
        if (static_cast<uint64_t>(e->offset) + length > state->regionlength) {
          std::fprintf(stderr, "Error in RomModule definition: FILL out of memory region space\n");
          return 0;
        }
        if (length == 0) {
          std::fprintf(stderr, "Error in RomModule definition: FILL has an invalid length\n");
          return 0;
        }
        // The fill value is the low byte of `crc`; a fill entry has no checksum.
        std::memset(state->regionbase + e->offset, static_cast<int>(e->crc & 0xff), length);
        e++;
        break;
      }
      case ROMENTRYTYPE_COPY:
        if (!rom_copy_data(state, e)) return 0;
        e++;
        break;
      default: {
        const RomModule* load = e;
        const char* name = rom_file_name(load);
        if (!rom_open_file(state, load)) {
          // Only a missing file that is not optional and has a known checksum is an error that
          // stops the game. The optional flag is tested first, so an optional file is a warning
          // whatever its checksum.
          if (rom_file_optional(load)) {
            append(state, "OPTIONAL %-12s NOT FOUND\n", name);
            state->warnings++;
          } else if (rom_file_crc(load) != 0) {
            append(state, "%-12s NOT FOUND\n", name);
            state->errors++;
          } else {
            append(state, "%-12s NOT FOUND (NO GOOD DUMP KNOWN)\n", name);
            state->warnings++;
          }
        }

        // Shared by the load and its reloads, so a reload that inherits takes the fields of the
        // last chunk that had its own.
        uint32_t last = 0;
        uint32_t expected = 0;
        // Also runs for a missing file: the chunks are still checked against the region and their
        // places filled with random bytes.
        if (!read_chunks(state, load, name, last, &expected)) {
          close_file(state);
          return 0;
        }
        // read_chunks does not report where it stopped, so the continues it has read are stepped
        // over here.
        e = load + 1;
        while (rom_entry_kind(e) == ROMENTRYTYPE_CONTINUE) e++;

        if (state->file) {
          const uint32_t found_length = static_cast<uint32_t>(osd_flength(state->file));
          if (found_length != expected) {
            append(state, "%-12s WRONG LENGTH (expected: %08x found: %08x)\n", name, expected, found_length);
            state->warnings++;
          }
          const uint32_t found_crc = osd_fcrc32(state->file);
          const uint32_t want_crc = rom_file_crc(load);
          // A mismatch is only a warning, and the data already read stays in the region. A wanted
          // checksum of 0 means no good dump is known and is tested first. A wanted value that is
          // the exact complement of the found one, such as 0000ffff against ffff0000, marks a file
          // that needs a new dump.
          if (found_crc != want_crc) {
            if (want_crc == 0)
              append(state, "%-12s NO GOOD DUMP KNOWN\n", name);
            else if (want_crc == ~found_crc)
              append(state, "%-12s ROM NEEDS REDUMP\n", name);
            else
              append(state, "%-12s WRONG CRC (expected: %08x found: %08x)\n", name, want_crc, found_crc);
            state->warnings++;
          }
          // A reload reads the file from its beginning, while the chunks above have moved the
          // position. The same rewind follows each reload.
          osd_fseek(state->file, 0, SEEK_SET);
        }

        while (rom_entry_kind(e) == ROMENTRYTYPE_RELOAD) {
          if (!read_chunks(state, e, name, last, nullptr)) {
            close_file(state);
            return 0;
          }
          if (state->file) osd_fseek(state->file, 0, SEEK_SET);
          e++;
          while (rom_entry_kind(e) == ROMENTRYTYPE_CONTINUE) e++;
        }
        close_file(state);
        break;
      }
    }
  }
  return 1;
}

void region_post_process(RomLoadState*, const RomModule* region_header) {
  const int number = rom_region_number(region_header);
  uint8_t* base = memory_region_base(number);
  const uint32_t length = memory_region_size(number);
  if (!base) return;
  const uint32_t flags = rom_region_flags(region_header);
  // The flags hold the width as a power of two: 0, 1 and 2 give 1, 2 and 4 bytes.
  uint32_t width = 1u << (flags & ROMREGION_WIDTHMASK);
  bool big_endian = (flags & ROMREGION_ENDIANMASK) != 0;
  // For a region of a real CPU, the bus width and byte order of that CPU replace those in the
  // region flags.
  if (number >= REGION_CPU1 && number <= REGION_CPU8 && Machine && Machine->machine) {
    const int type = Machine->machine->cpu[number - REGION_CPU1].cpu_type & ~CPU_FLAGS_MASK;
    if (type != CPU_DUMMY) {
      width = cputype_databus_width(type) / 8;
      big_endian = cputype_endianess(type) == CPU_IS_BE;
    }
  }
  if (flags & ROMREGION_INVERTMASK)
    for (uint32_t i = 0; i < length; i++) base[i] = static_cast<uint8_t>(~base[i]);
  // Brings big-endian elements into the order of a little-endian host: with width 2, the bytes 12
  // 34 become 34 12 and read as 0x1234. Single bytes have no order to change.
  if (width >= 2 && big_endian) reverse_element_bytes(base, width, length / width);
}

// Gives 0 when the game may start, and 1 when a required file is missing or the user breaks off at
// the prompt.
int rom_load_report(RomLoadState* state) {
  // The null name tells the progress display that no further file follows. Its answer no longer
  // matters here.
  osd_show_rom_load_progress(nullptr, state->romsloaded, state->romstotal);
  if (state->warnings || state->errors) {
    if (state->errors) {
      state->errorbuf += "ERROR: required files are missing, the game cannot be run.\n";
      run_failure_flag = 1;
    } else {
      state->errorbuf += "WARNING: the game might not run correctly.\n";
    }
    // Both streams may go to the same terminal, so each is flushed to keep the messages in order.
    std::fflush(stdout);
    std::fputs(state->errorbuf.c_str(), stderr);
    std::fflush(stderr);

    // The player answers through the input codes; before the code table
    // exists no key could, and the prompt is left out. Without a keyboard
    // the key comes from the terminal, and with neither nothing waits.
    if (!run_failure_flag && !options.gui_host && code_count() > 0) {
      if (osd_keyboard_present()) {
        std::printf("Press any key to continue\n");
        std::fflush(stdout);
        for (;;) {
          InputCode code = code_first_pressed();
          // Left Control alone does not continue, because it may be the start of Ctrl+C. The wait
          // goes on until another key arrives, and the test after the loop then sees whether both
          // are down.
          if (code != CODE_NONE && code != KEYCODE_LCONTROL) break;
          if (osd_exit_requested()) return 1;
          osd_sleep_ms(10);
        }
        if (code_is_down(KEYCODE_LCONTROL) && code_is_down(KEYCODE_C)) return 1;
      } else if (osd_console_has_terminal()) {
        std::printf("Press any key to continue\n");
        std::fflush(stdout);
        if (osd_console_wait_key() != 0 || osd_exit_requested()) return 1;
      }
    }
  }
  // Nothing will run without the required files, so all regions are released. With warnings alone
  // they stay for the game.
  if (state->errors) {
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
    return 1;
  }
  return 0;
}

int rom_load_table(const RomModule* table) {
  auto* state = new (std::nothrow) RomLoadState();
  if (!state) return 1;
  zip_forget_reported_errors();  // a damaged archive is told once per load
  // Closes the file and frees the state on every way out, including the early returns on table
  // errors.
  struct Owner {
    RomLoadState* s;
    ~Owner() {
      if (s->file) osd_fclose(s->file);
      delete s;
    }
  } owner{state};
  state->romstotal = rom_count_files(table);

  // Indexed by region number, so a number that occurs twice in the table is processed once, with
  // its last header. Inverting a region a second time would undo the first.
  const RomModule* remembered[MAX_POSTPROCESS_REGION] = {};
  const RomModule* region = table;
  while (region && !romentry_is_end(region)) {
    if (!romentry_is_region(region)) {
      std::fprintf(stderr, "Error: missing ROM_REGION header\n");
      return 1;
    }
    const uint32_t flags = rom_region_flags(region);
    const int number = rom_region_number(region);
    // A region left out here is not allocated either, and its files are neither opened nor
    // reported.
    if (!((flags & ROMREGION_SOUNDONLYMASK) && sound_off())) {
      const uint32_t length = rom_region_length(region);
      if (memory_region_alloc(number, length, flags) != 0) {
        std::fprintf(stderr, "Error: unable to allocate memory for region %d\n", number);
        return 1;
      }
      state->regionbase = memory_region_base(number);
      state->regionlength = memory_region_size(number);
      // Without the erase flag, a region of up to 0x400000 bytes is cleared to zero. A larger one
      // is not cleared here, so the parts no entry fills keep what the allocation left in them.
      if (flags & ROMREGION_ERASEMASK)
        std::memset(state->regionbase, static_cast<int>((flags & ROMREGION_ERASEVALMASK) >> 8), length);
      else if (length <= 0x400000)
        std::memset(state->regionbase, 0, length);
      // A table error ends the load at once, without the report and without the messages collected
      // so far.
      if (!rom_process_entries(state, region)) return 1;
      if (number >= 0 && number < MAX_POSTPROCESS_REGION) remembered[number] = region;
    }
    region = rom_region_next(region);
  }
  // Runs only after all regions are loaded, so that ROM_COPY takes bytes as the files hold them
  // and the target region is then converted by its own flags.
  for (int n = 0; n < MAX_POSTPROCESS_REGION; n++)
    if (remembered[n]) region_post_process(state, remembered[n]);
  return rom_load_report(state);
}

// A game with a null table goes through as an empty load, which is not a failure; rom_list_unknown
// tells whether a list was to be expected.
int readroms() {
  if (!Machine || !Machine->game) return 1;
  return rom_load_table(Machine->game->rom_table);
}

// True when the game has no table but a game further up its parent chain has one. If none in the
// chain has one, the answer is false.
bool rom_list_unknown(const GameDefinition* game) {
  if (!game || game->rom_table) return false;
  for (const GameDefinition* p = game->parent; p; p = p->parent)
    if (p->rom_table) return true;
  return false;
}

void print_rom_list_unknown(const GameDefinition* game) {
  std::fprintf(stderr, "%s: the ROM list of this game is not known to this build\n", game->name);
}

// The heading is printed even when the table is empty or null.
void print_rom_list(const RomModule* table, const char* gamename) {
  std::printf("This is the list of the ROMs required for driver \"%s\".\nName              Size       Checksum\n",
              gamename);
  if (!table || !romentry_is_region(table)) return;
  for (const RomModule* region = table; region; region = rom_region_next(region)) {
    for (const RomModule* file = rom_file_first(region); file; file = rom_file_next(file)) {
      uint32_t length = 0;
      // A file's size is the sum of its chunks: a load and a continue of 0x4000 bytes each are
      // listed as 32768.
      for (const RomModule* chunk = rom_chunk_first(file); chunk; chunk = rom_chunk_next(chunk))
        length += rom_file_length(chunk);
      if (rom_file_crc(file))
        std::printf("%-12s  %7d bytes  %08x\n", rom_file_name(file), static_cast<int>(length), rom_file_crc(file));
      else
        std::printf("%-12s  %7d bytes  NO GOOD DUMP KNOWN\n", rom_file_name(file), static_cast<int>(length));
    }
  }
}
