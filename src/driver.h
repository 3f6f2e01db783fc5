// Constant records that describe games and hardware, and the running-machine
// record built from them.
#pragma once

#include <cstdint>
#include "common.h"

struct GameDefinition;
struct MachineDefinition;
struct GfxDecodeEntry;
struct GfxSet;
struct InputPort;
struct InputPortTiny;
struct RomModule;
struct MemoryReadRange;
struct MemoryWriteRange;
struct PortRange;
struct FakeFileHandle;

// Game flags.
enum : uint32_t {
  GAME_NOT_WORKING = 0x0008,
  GAME_UNEMULATED_PROTECTION = 0x0010,
  GAME_WRONG_COLORS = 0x0020,
  GAME_IMPERFECT_COLORS = 0x0040,
  GAME_IMPERFECT_GRAPHICS = 0x0080,
  GAME_NO_COCKTAIL = 0x0100,
  GAME_NO_SOUND = 0x0200,
  GAME_IMPERFECT_SOUND = 0x0400,
  GAME_WARNING_MASK = 0x07f8,
  NOT_A_DRIVER = 0x4000,
};

// Video attributes.
enum : uint32_t {
  VIDEO_TYPE_VECTOR = 0x0001,
  VIDEO_SUPPORTS_DIRTY = 0x0002,
  VIDEO_NEEDS_6BITS_PER_GUN = 0x0008,
  VIDEO_UPDATE_AFTER_VBLANK = 0x0010,
  VIDEO_PIXEL_ASPECT_RATIO_1_2 = 0x0020,
  VIDEO_PIXEL_ASPECT_RATIO_2_1 = 0x0040,
  VIDEO_BUFFERS_SPRITERAM = 0x0100,
  VIDEO_RGB_DIRECT = 0x0200,
  VIDEO_HAS_SHADOWS = 0x0400,
  VIDEO_HAS_HIGHLIGHTS = 0x0800,
};

// Sound attributes.
enum : uint32_t { SOUND_SUPPORTS_STEREO = 0x0001 };

// CPU type numbers and the flags carried in bits 8-15 of a CpuSlot's type.
enum : int {
  CPU_DUMMY = 0,
  CPU_Z80 = 1,
  CPU_M68000 = 2,
  CPU_M68020 = 3,
  CPU_COUNT = 4,
  CPU_FLAGS_MASK = 0xff00,
  CPU_16BIT_PORT = 0x4000,
  CPU_AUDIO_CPU = 0x8000,
};

// Sound-chip type numbers.
enum : int {
  SOUND_DUMMY = 0,
  SOUND_AY8910 = 1,
  SOUND_YM2610 = 2,
  SOUND_YM2610B = 3,
  SOUND_COUNT = 4,
};

enum { MAX_CPU = 8, MAX_SOUND = 5, MAX_MEMORY_REGIONS = 32, MAX_GFX_ELEMENTS = 32 };

struct CpuSlot {
  int32_t cpu_type;  // type in bits 0-7, flags in bits 8-15
  int32_t clock;     // Hz
  const MemoryReadRange* memory_read;
  const MemoryWriteRange* memory_write;
  const PortRange* port_read;
  const PortRange* port_write;
  int (*vblank_interrupt)();
  int32_t vblank_interrupts_per_frame;
  int (*timed_interrupt)();
  int32_t timed_interrupt_rate;  // per second, or a period in ns above 49999
  const void* reset_param;  // handed to the CPU's reset (a Z80's daisy chain)
};

struct SoundSlot {
  int32_t sound_type;
  const void* sound_interface;
};

struct MachineDefinition {
  CpuSlot cpu[MAX_CPU];
  float fps;
  int32_t vblank_duration;  // microseconds
  int32_t cpu_slices_per_frame;
  void (*init)();
  int32_t screen_width, screen_height;
  ClipRect default_visible_area;
  const GfxDecodeEntry* gfx_decode;
  int32_t total_colors;
  int32_t color_table_len;
  // Fills the game colours (3 bytes a colour) and the colour table from the
  // colour PROMs (region 0x91, or none).
  void (*palette_init)(uint8_t* palette, uint16_t* colortable, const uint8_t* color_prom);
  uint32_t video_attributes;
  void (*eof)();
  int (*video_start)();
  void (*video_stop)();
  void (*video_update)(Bitmap* bitmap, int full_refresh);
  uint32_t sound_attributes;
  SoundSlot sound[MAX_SOUND];
  void (*nvram_handler)(FakeFileHandle* file, int write);
};

struct GameDefinition {
  const char* source_file;
  const GameDefinition* parent;
  const char* name;
  const char* description;
  const char* year;
  const char* manufacturer;
  const MachineDefinition* machine;
  const InputPortTiny* input_ports;
  void (*init)();
  const RomModule* rom_table;
  uint32_t flags;
};

struct MachineState {
  MemoryRegion regions[MAX_MEMORY_REGIONS];
  GfxSet* gfx[MAX_GFX_ELEMENTS];
  Bitmap* screen_bitmap;
  ClipRect visible_area;
  uint32_t* pens;
  uint16_t* game_colortable;
  uint32_t* remapped_colortable;
  const GameDefinition* game;
  const MachineDefinition* machine;
  int32_t color_depth;
  int32_t sample_rate;
  SampleSet* samples;
  InputPort* input_ports;
  InputPort* input_ports_default;
  int32_t orientation;
  GfxSet* ui_font;
  int32_t ui_font_width, ui_font_height;
  int32_t ui_x, ui_y, ui_width, ui_height;
  int32_t ui_orientation;
  ClipRect absolute_visible_area;
  Bitmap* debug_bitmap;
  uint32_t* debug_pens;
  uint32_t* debug_colortable;  // 256 x {background, foreground} pens
  GfxSet* debug_font;
};

extern MachineState* Machine;

// The game list: the games that can be run by name, ended by a null pointer.
// `driver_list` points at the active list; tests may point it at their own.
extern const GameDefinition* const* driver_list;
extern const GameDefinition* const game_list[];
extern const GameDefinition root_game_definition;
