// Services shared by the core, the graphics core, the sound system and the
// driver: memory regions, bitmaps, the visible area and flip screen,
// snapshots, coin counters, WAV samples and the disclaimer.
#include "common.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "byteorder.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "options.h"
#include "osdepend.h"
#include "video/png.h"

#include "video/tilemap.h"
#include "zolt.h"

// ---------------------------------------------------------------------------
// Memory regions.

namespace {

// Slot numbers are answered by index even when the slot is empty, so callers can get a slot with a
// null base and a length of 0. Other numbers are searched for in the slots' number fields, and
// null comes back when none matches or no machine is set.
MemoryRegion* find_region(int num) {
  if (!Machine) return nullptr;
  if (num >= 0 && num < MAX_MEMORY_REGIONS) return &Machine->regions[num];
  // A region freed at start-up for disposal keeps its slot, number and
  // length: it is still found, after any slot that holds memory.
  for (MemoryRegion& r : Machine->regions)
    if (r.base && r.number == num) return &r;
  for (MemoryRegion& r : Machine->regions)
    if (r.number == num && r.length) return &r;
  return nullptr;
}

}  // namespace

uint8_t* memory_region_base(int num) {
  MemoryRegion* r = find_region(num);
  return r ? r->base : nullptr;
}

uint32_t memory_region_size(int num) {
  MemoryRegion* r = find_region(num);
  return r ? r->length : 0;
}

// A low number names its slot directly and replaces what it holds; another number takes the first
// slot without memory, or fails when none is left. The new block's contents are not initialised.
int memory_region_alloc(int num, uint32_t length, uint32_t flags) {
  if (!Machine) return 1;
  MemoryRegion* slot = nullptr;
  if (num >= 0 && num < MAX_MEMORY_REGIONS) {
    slot = &Machine->regions[num];
  } else {
    for (MemoryRegion& r : Machine->regions) {
      if (!r.base) {
        slot = &r;
        break;
      }
    }
    if (!slot) return 1;
  }
  // One byte is requested for a length of 0, because a null base would mark the slot as empty and
  // let the next search hand it out again.
  auto* base = static_cast<uint8_t*>(std::malloc(length ? length : 1));
  if (!base) return 1;
  // The old block goes only after the new one exists, so a failed allocation leaves the slot as it
  // was.
  std::free(slot->base);
  slot->base = base;
  slot->length = length;
  if (num >= MAX_MEMORY_REGIONS || num < 0) {
    slot->number = num;
    slot->flags = flags;
  }
  return 0;
}

// The whole slot is reset, not just its base: a number and length left behind would still match
// the second pass of find_region.
void memory_region_free(int num) {
  MemoryRegion* r = find_region(num);
  if (!r) return;
  std::free(r->base);
  *r = MemoryRegion{};
}

// ---------------------------------------------------------------------------
// Bitmaps.

namespace {

constexpr int BITMAP_MARGIN = 16;

int pixel_bytes(int depth) { return depth == 8 ? 1 : depth == 32 ? 4 : 2; }

}  // namespace

// Pixels and row pointers share one zero-filled block. For 320 by 224 at depth 16 a row has 320 +
// 32 = 352 pixels, or 704 bytes, and there are 224 + 32 = 256 rows. Null is returned for an
// unknown depth, a negative size or failed memory.
Bitmap* osd_alloc_bitmap(int width, int height, int depth) {
  if (depth < 0) {
    depth = -depth;
  } else if (Machine && (Machine->orientation & ORIENTATION_SWAP_XY)) {
    int t = width;
    width = height;
    height = t;
  }
  if (depth != 8 && depth != 15 && depth != 16 && depth != 32) {
    log_printf("osd_alloc_bitmap() unknown depth %d\n", depth);
    return nullptr;
  }
  if (width < 0 || height < 0) return nullptr;
  const size_t bpp = static_cast<size_t>(pixel_bytes(depth));
  const size_t rowpixels = ((static_cast<size_t>(width) + 7) & ~static_cast<size_t>(7)) + 2 * BITMAP_MARGIN;
  const size_t rows = static_cast<size_t>(height) + 2 * BITMAP_MARGIN;
  const size_t table_bytes = (sizeof(void*) * rows + 15) & ~static_cast<size_t>(15);
  auto* bitmap = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  if (!bitmap) return nullptr;
  auto* block = static_cast<uint8_t*>(std::calloc(1, table_bytes + rowpixels * bpp * rows));
  if (!block) {
    std::free(bitmap);
    return nullptr;
  }
  auto** table = reinterpret_cast<void**>(block);
  uint8_t* pixels = block + table_bytes;
  for (size_t r = 0; r < rows; r++) table[r] = pixels + r * rowpixels * bpp + BITMAP_MARGIN * bpp;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->depth = depth;
  // Moving the table's start by the margin makes line[-16] the first stored row, so drawing
  // slightly above the bitmap still finds valid pointers.
  bitmap->line = table + BITMAP_MARGIN;
  bitmap->base = bitmap->line[0];
  bitmap->rowpixels = static_cast<int32_t>(rowpixels);
  bitmap->rowbytes = static_cast<int32_t>(rowpixels * bpp);
  bitmap->storage = block;
  return bitmap;
}

Bitmap* bitmap_create_screen_depth(int width, int height) {
  int depth = Machine && Machine->screen_bitmap ? Machine->screen_bitmap->depth : Machine ? Machine->color_depth : 16;
  return osd_alloc_bitmap(width, height, depth);
}

void bitmap_destroy(Bitmap* bitmap) {
  if (!bitmap) return;
  std::free(bitmap->storage);
  std::free(bitmap);
}

// ---------------------------------------------------------------------------
// Visible area and flip screen.

int flip_screen_x = 0;
int flip_screen_y = 0;

// Stores the area in the game's coordinates, then derives the same area in screen-bitmap
// coordinates for the display. The axes are exchanged before the flips, since the flips mirror
// along the bitmap's axes. With ROT90, x 0 to 319 and y 8 to 231 become x 8 to 231 and y 0 to 319;
// on a bitmap 256 wide, x then mirrors to 24 to 247.
void visible_area_set(int min_x, int max_x, int min_y, int max_y) {
  if (!Machine) return;
  Machine->visible_area = {min_x, max_x, min_y, max_y};
  ClipRect abs = Machine->visible_area;
  const Bitmap* screen = Machine->screen_bitmap;
  if (Machine->machine && (Machine->machine->video_attributes & VIDEO_TYPE_VECTOR)) {
    abs = {0, screen ? screen->width - 1 : max_x, 0, screen ? screen->height - 1 : max_y};
  } else {
    if (Machine->orientation & ORIENTATION_SWAP_XY) {
      abs = {abs.min_y, abs.max_y, abs.min_x, abs.max_x};
    }
    if ((Machine->orientation & ORIENTATION_FLIP_X) && screen) mirror_range(abs.min_x, abs.max_x, screen->width);
    if ((Machine->orientation & ORIENTATION_FLIP_Y) && screen) mirror_range(abs.min_y, abs.max_y, screen->height);
  }
  osd_set_display_area(abs.min_x, abs.max_x, abs.min_y, abs.max_y);
  Machine->absolute_visible_area = abs;
}

namespace {

// Starts again from the definition's default area, not the current one, so repeated flips do not
// add up. With a screen 256 wide, a default of 0 to 239 becomes 16 to 255 when X is flipped.
void apply_flip() {
  request_full_refresh();
  tm_set_flip(nullptr, (flip_screen_x ? 1 : 0) | (flip_screen_y ? 2 : 0));
  if (!Machine || !Machine->machine) return;
  const MachineDefinition* m = Machine->machine;
  ClipRect area = m->default_visible_area;
  if (flip_screen_x) mirror_range(area.min_x, area.max_x, m->screen_width);
  if (flip_screen_y) mirror_range(area.min_y, area.max_y, m->screen_height);
  visible_area_set(area.min_x, area.max_x, area.min_y, area.max_y);
}

}  // namespace

// A nonzero value becomes all bits set, so 1 and 2 count as the same state. An unchanged state
// returns early and saves the full refresh and the recomputed area.
void screen_flip_x_set(int on) {
  int state = on ? ~0 : 0;
  if (state == flip_screen_x) return;
  flip_screen_x = state;
  apply_flip();
}

void screen_flip_y_set(int on) {
  int state = on ? ~0 : 0;
  if (state == flip_screen_y) return;
  flip_screen_y = state;
  apply_flip();
}

void screen_flip_set(int on) {
  screen_flip_x_set(on);
  screen_flip_y_set(on);
}

// ---------------------------------------------------------------------------
// Snapshots.

uint32_t snapshot_counter = 0;

// The first try is the game name cut to 8 characters; while the file exists, 4 characters and the
// counter are used. For abcdefgh the names run abcdefgh, abcd0000, abcd0001. The counter keeps its
// value between calls, so later snapshots go on from there.
void save_snapshot(Bitmap* bitmap) {
  if (!Machine || !Machine->game || !Machine->game->name) return;
  const char* game = Machine->game->name;
  char name[32];
  std::snprintf(name, sizeof name, "%.8s", game);
  while (osd_faccess(name, FILETYPE_SCREENSHOT)) {
    std::snprintf(name, sizeof name, "%.4s%04u", game, static_cast<unsigned>(snapshot_counter));
    snapshot_counter++;
  }
  FakeFileHandle* file = osd_fopen(game, name, FILETYPE_SCREENSHOT, 1);
  if (!file) return;
  write_snapshot_image(file, bitmap);
  osd_fclose(file);
}

void write_snapshot_image(FakeFileHandle* file, Bitmap* bitmap) {
  if (!bitmap || !Machine) return;
  const MachineDefinition* m = Machine->machine;
  const uint32_t attributes = m ? m->video_attributes : 0;
  if (attributes & VIDEO_TYPE_VECTOR) {
    png_write_bitmap_file(file, bitmap);
    return;
  }
  const ClipRect& vis = Machine->visible_area;
  int sx = (attributes & VIDEO_PIXEL_ASPECT_RATIO_2_1) ? 2 : 1;
  int sy = (attributes & VIDEO_PIXEL_ASPECT_RATIO_1_2) ? 2 : 1;
  Bitmap* copy = osd_alloc_bitmap((vis.max_x - vis.min_x + 1) * sx, (vis.max_y - vis.min_y + 1) * sy, bitmap->depth);
  if (!copy) return;
  // osd_alloc_bitmap has already exchanged the copy's width and height for this orientation, so
  // the scales must follow to match the copy's own axes. Exchanged before the allocation, they
  // would multiply the wrong sides.
  if (Machine->orientation & ORIENTATION_SWAP_XY) {
    int t = sx;
    sx = sy;
    sy = t;
  }
  const ClipRect& abs = Machine->absolute_visible_area;
  bool known = true;
  for (int y = 0; y < copy->height && known; y++) {
    const int src_y = abs.min_y + y / sy;
    for (int x = 0; x < copy->width; x++) {
      const int src_x = abs.min_x + x / sx;
      switch (bitmap->depth) {
        case 8:
          static_cast<uint8_t*>(copy->line[y])[x] = static_cast<const uint8_t*>(bitmap->line[src_y])[src_x];
          break;
        case 15:
        case 16:
          static_cast<uint16_t*>(copy->line[y])[x] = static_cast<const uint16_t*>(bitmap->line[src_y])[src_x];
          break;
        case 32:
          static_cast<uint32_t*>(copy->line[y])[x] = static_cast<const uint32_t*>(bitmap->line[src_y])[src_x];
          break;
        default:
          log_printf("Unknown color depth\n");
          known = false;
          break;
      }
      if (!known) break;
    }
  }
  png_write_bitmap_file(file, copy);
  bitmap_destroy(copy);
}

// ---------------------------------------------------------------------------
// Coin counters and lockouts.

uint32_t coin_count[COIN_COUNTERS];
uint32_t dispensed_tickets;
uint32_t coin_last_state[COIN_COUNTERS];
int coin_lockedout[COIN_COUNTERS];

// Counts the change from zero to nonzero, so a line held on over many calls adds one coin: states
// 1, 1, 0, 1 add 2. Counters out of range are ignored.
void coin_counter_set(int counter, int state) {
  if (counter < 0 || counter >= COIN_COUNTERS) return;
  if (state && !coin_last_state[counter]) coin_count[counter]++;
  coin_last_state[counter] = static_cast<uint32_t>(state);
}

void coin_lockout_set(int counter, int state) {
  if (counter < 0 || counter >= COIN_COUNTERS) return;
  coin_lockedout[counter] = state;
}

void coin_lockout_set_all(int state) {
  for (int& lock : coin_lockedout) lock = state;
}

// ---------------------------------------------------------------------------
// WAV samples.

namespace {

bool skip(FakeFileHandle* file, uint32_t& pos, uint32_t length) {
  if (length == 0) return true;
  if (osd_fseek(file, static_cast<int>(length), SEEK_CUR) != 0) return false;
  pos += length;
  return true;
}

// The RIFF body's walk: pos is the file position, offset the position inside
// the RIFF body of riff_length bytes.
struct RiffWalk {
  FakeFileHandle* file;
  uint32_t file_length, riff_length;
  uint32_t pos, offset;

  // Skips to the chunk named tag, checking that every chunk's body lies
  // inside the file; the position is then at its body of length bytes.
  bool find(const char* tag, uint32_t& length) {
    for (;;) {
      if (offset >= riff_length) return false;
      uint8_t head[8];
      if (osd_fread(file, head, 8) != 8) return false;
      pos += 8;
      length = get_le32(head + 4);
      // Comparing against the bytes left, not adding length to pos, keeps a huge length from
      // wrapping round; the first test keeps the subtraction itself from going below zero.
      if (pos > file_length || length > file_length - pos) return false;
      offset += 8 + length;
      if (std::memcmp(head, tag, 4) == 0) return true;
      if (!skip(file, pos, length)) return false;
    }
  }
};

}  // namespace

// Accepts uncompressed mono sound of 8 or 16 bits. The fmt chunk has to come before the data
// chunk, as the search only moves forward. On failure null is returned and the file stays open for
// the caller to close.
Sample* wav_sample_read(FakeFileHandle* file) {
  if (!file) return nullptr;
  const int flen = osd_flength(file);
  if (flen < 12) return nullptr;
  const uint32_t file_length = static_cast<uint32_t>(flen);
  uint8_t head[12];
  if (osd_fread(file, head, 12) != 12) return nullptr;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return nullptr;
  // Twelve bytes have been read, but the RIFF length counts from the WAVE tag on, so offset starts
  // at 4.
  RiffWalk riff{file, file_length, get_le32(head + 4), 12, 4};

  uint32_t length = 0;
  if (!riff.find("fmt ", length) || length < 16) return nullptr;
  uint8_t fmt[16];
  if (osd_fread(file, fmt, 16) != 16) return nullptr;
  riff.pos += 16;
  if (get_le16(fmt) != 1 || get_le16(fmt + 2) != 1) return nullptr;
  const uint32_t rate = get_le32(fmt + 4);
  const uint16_t bits = get_le16(fmt + 14);
  if (bits != 8 && bits != 16) return nullptr;
  if (!skip(file, riff.pos, length - 16)) return nullptr;
  if (!riff.find("data", length)) return nullptr;

  // Header and sound bytes share one allocation, so a single free releases both, as
  // free_sample_set relies on.
  auto* sample = static_cast<Sample*>(std::malloc(sizeof(Sample) + length + 1));
  if (!sample) return nullptr;
  sample->length = static_cast<int32_t>(length);
  sample->smpfreq = static_cast<int32_t>(rate);
  sample->resolution = bits;
  sample->data = reinterpret_cast<int8_t*>(sample + 1);
  if (osd_fread(file, sample->data, static_cast<int>(length)) != static_cast<int>(length)) {
    std::free(sample);
    return nullptr;
  }
  // 8-bit WAV sound is unsigned with its middle at 128; subtracting 128 makes it signed, so 0, 128
  // and 255 become -128, 0 and 127.
  if (bits == 8) {
    auto* p = reinterpret_cast<uint8_t*>(sample->data);
    for (uint32_t i = 0; i < length; i++) p[i] = static_cast<uint8_t>(p[i] - 128);
  }
  return sample;
}

// A list position stays the sample's index: an empty name, a missing file or an unreadable one
// leaves a null entry, which users of the set must expect.
SampleSet* load_sample_set(const char** names, const char* gamename) {
  if (!options.use_samples || !names || !names[0]) return nullptr;
  const char* shared = nullptr;
  const char** list = names;
  // A first entry starting with an asterisk names a second set to search when a file is not found
  // under the game's own name; it is not a sample itself and takes no index.
  if (names[0][0] == '*') {
    shared = names[0] + 1;
    list = names + 1;
  }
  int total = 0;
  while (list[total]) total++;
  if (total == 0) return nullptr;

  auto* set = static_cast<SampleSet*>(std::calloc(1, sizeof(SampleSet)));
  if (!set) return nullptr;
  set->sample = static_cast<Sample**>(std::calloc(static_cast<size_t>(total), sizeof(Sample*)));
  if (!set->sample) {
    std::free(set);
    return nullptr;
  }
  set->total = total;
  for (int i = 0; i < total; i++) {
    if (!list[i][0]) continue;
    FakeFileHandle* f = osd_fopen(gamename, list[i], FILETYPE_SAMPLE, 0);
    if (!f && shared) f = osd_fopen(shared, list[i], FILETYPE_SAMPLE, 0);
    if (!f) continue;
    set->sample[i] = wav_sample_read(f);
    osd_fclose(f);
  }
  return set;
}

void free_sample_set(SampleSet* set) {
  if (!set) return;
  for (int i = 0; i < set->total; i++) std::free(set->sample[i]);
  std::free(set->sample);
  std::free(set);
}

// ---------------------------------------------------------------------------
// Disclaimer and ROM-loading trace.

// ---------------------------------------------------------------------------
// The runtime's random generator.

namespace {
uint32_t rand_state = 1;
}

// A linear congruential step modulo 2^32, giving 15 bits from the upper half of the state. From
// state 1 the state becomes 1103527590 and the result 16838.
int runtime_rand() {
  rand_state = rand_state * 1103515245u + 12345u;
  return static_cast<int>((rand_state >> 16) & 0x7fff);
}

void runtime_srand(uint32_t seed) { rand_state = seed; }

void print_disclaimer() {
  std::printf(
      "ZOLT is an emulator: it reproduces, more or less faithfully, the behaviour of\n"
      "several arcade machines. But hardware is useless without software, so an image\n"
      "of the ROMs which run on that hardware is required. Such ROMs, like any other\n"
      "commercial software, are protected by copyright law and may be used only by\n"
      "the owner of the original machine. ZOLT does not come with any ROM image.\n"
      "Distributing ROM images together with ZOLT is against the law: if you find\n"
      "anybody doing so, please report it to the authors of ZOLT, who do not want\n"
      "their work to be associated with any such distribution.\n"
      "\n");
}

void rom_load_trace(const char*, ...) {}
