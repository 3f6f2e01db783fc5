// Shared records of the running machine: memory regions, bitmaps, clip
// rectangles and samples, and the small services that work on them.
#pragma once

#include <cstdint>
#include <cstddef>

// Orientation bits, used by game definitions, drawing calls and the display.
enum : int {
  ORIENTATION_FLIP_X = 0x0001,
  ORIENTATION_FLIP_Y = 0x0002,
  ORIENTATION_SWAP_XY = 0x0004,
  ORIENTATION_MASK = 0x0007,
  ROT0 = 0,
  ROT90 = ORIENTATION_SWAP_XY | ORIENTATION_FLIP_X,
  ROT180 = ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y,
  ROT270 = ORIENTATION_SWAP_XY | ORIENTATION_FLIP_Y,
};

// Region numbers above 31 name a region by kind.
enum : int {
  REGION_INVALID = 0x80,
  REGION_CPU1 = 0x81, REGION_CPU2, REGION_CPU3, REGION_CPU4,
  REGION_CPU5, REGION_CPU6, REGION_CPU7, REGION_CPU8,
  REGION_GFX1 = 0x89, REGION_GFX2, REGION_GFX3, REGION_GFX4,
  REGION_GFX5, REGION_GFX6, REGION_GFX7, REGION_GFX8,
  REGION_PROMS = 0x91,
  REGION_SOUND1 = 0x92, REGION_SOUND2, REGION_SOUND3, REGION_SOUND4,
  REGION_SOUND5, REGION_SOUND6, REGION_SOUND7, REGION_SOUND8,
  REGION_USER1 = 0x9a, REGION_USER2, REGION_USER3, REGION_USER4,
  REGION_USER5, REGION_USER6, REGION_USER7, REGION_USER8,
  REGION_MAX = 0xa2,
};

// Region flags (the ROM table's region flags).
enum : uint32_t {
  ROMREGION_WIDTHMASK = 0x00000003,
  ROMREGION_8BIT = 0x00000000,
  ROMREGION_16BIT = 0x00000001,
  ROMREGION_32BIT = 0x00000002,
  ROMREGION_64BIT = 0x00000003,
  ROMREGION_ENDIANMASK = 0x00000004,
  ROMREGION_LE = 0x00000000,
  ROMREGION_BE = 0x00000004,
  ROMREGION_INVERTMASK = 0x00000008,
  ROMREGION_INVERT = 0x00000008,
  ROMREGION_DISPOSEMASK = 0x00000010,
  ROMREGION_DISPOSE = 0x00000010,
  ROMREGION_SOUNDONLYMASK = 0x00000020,
  ROMREGION_SOUNDONLY = 0x00000020,
  ROMREGION_LOADUPPERMASK = 0x00000040,
  ROMREGION_ERASEMASK = 0x00000080,
  ROMREGION_ERASE = 0x00000080,
  ROMREGION_ERASEVALMASK = 0x0000ff00,
};

struct MemoryRegion {
  uint8_t* base = nullptr;  // none when the slot is empty
  uint32_t length = 0;      // bytes
  int32_t number = 0;       // region number (0-31 or a kind above 0x80)
  uint32_t flags = 0;
};

// Inclusive rectangle used as clip and visible area.
struct ClipRect {
  int32_t min_x, max_x, min_y, max_y;
};

// Mirrors the range [lo, hi] of an axis of size positions.
inline void mirror_range(int32_t& lo, int32_t& hi, int size) {
  const int32_t mirrored_lo = size - 1 - hi;
  hi = size - 1 - lo;
  lo = mirrored_lo;
}

// Pixel bitmap. Rows hold the width rounded up to a multiple of 8 plus 32
// pixels; row 0 starts 16 pixels into its storage and 16 margin rows lie
// above and below. `line` can be indexed from -16 to height + 15.
struct Bitmap {
  int32_t width;
  int32_t height;
  int32_t depth;        // 8, 15, 16 or 32
  void** line;          // row pointers, line[0] is row 0
  void* base;           // address of row 0
  int32_t rowpixels;    // row length in pixels
  int32_t rowbytes;     // row length in bytes
  // Storage owned by the bitmap (rows and row-pointer table in one block).
  void* storage;
};

struct Sample {
  int32_t length;      // bytes
  int32_t smpfreq;     // Hz
  int32_t resolution;  // 8 or 16
  int8_t* data;        // signed samples (16-bit as little-endian words)
};

struct SampleSet {
  int32_t total;
  Sample** sample;
};

struct FakeFileHandle;

// Memory regions of the running machine. Numbers 0-31 address the slots;
// larger numbers are found by the slots' number fields.
uint8_t* memory_region_base(int num);
uint32_t memory_region_size(int num);
int memory_region_alloc(int num, uint32_t length, uint32_t flags);  // 0 ok, 1 failed
void memory_region_free(int num);

// Bitmaps: a positive depth exchanges width and height when the machine's
// orientation swaps X and Y; a negative depth keeps the size as given.
Bitmap* osd_alloc_bitmap(int width, int height, int depth);
Bitmap* bitmap_create_screen_depth(int width, int height);
void bitmap_destroy(Bitmap* bitmap);

// The visible area and the flip-screen state (0 or all bits set).
void visible_area_set(int min_x, int max_x, int min_y, int max_y);
void screen_flip_x_set(int on);
void screen_flip_y_set(int on);
void screen_flip_set(int on);
extern int flip_screen_x;
extern int flip_screen_y;

// Snapshots: "<name>.png" in the snapshot directory.
void save_snapshot(Bitmap* bitmap);
void write_snapshot_image(FakeFileHandle* file, Bitmap* bitmap);
extern uint32_t snapshot_counter;  // reset by the user interface's start

// Coin counters and lockouts (counters 0-3), saved with the input settings.
enum { COIN_COUNTERS = 4 };
extern uint32_t coin_count[COIN_COUNTERS];
extern uint32_t dispensed_tickets;
extern uint32_t coin_last_state[COIN_COUNTERS];
extern int coin_lockedout[COIN_COUNTERS];
void coin_counter_set(int counter, int state);
void coin_lockout_set(int counter, int state);
void coin_lockout_set_all(int state);

// Samples and sample sets; a set's list of names ends with a null entry.
Sample* wav_sample_read(FakeFileHandle* file);
SampleSet* load_sample_set(const char** names, const char* gamename);
void free_sample_set(SampleSet* set);

// The runtime's random generator (values 0-32767): it fills the bytes of
// missing ROM files and overwrites disposed regions. Seedable, so that runs
// and tests repeat.
int runtime_rand();
void runtime_srand(uint32_t seed);

void print_disclaimer();
void rom_load_trace(const char* format, ...);
