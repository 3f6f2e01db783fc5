// The Neo-Geo board: what the driver's files share. The machine definitions,
// the init functions the game definitions point to, the input ports the
// board reads, the 68000 and Z80 handlers, and the state of the control
// registers, the video registers, the calendar chip and the memory card.
#pragma once

#include <cstdint>
#include <ctime>

#include "driver.h"
#include "memory.h"

struct Bitmap;
struct ClipRect;
struct FakeFileHandle;
struct GfxDecodeEntry;
struct InputPortTiny;
struct Ym2610Interface;

// --- Machine definitions ----------------------------------------------------

// Once-per-frame drawing with the vblank interrupt (palettised screen).
extern const MachineDefinition neo_machine_vblank;
// The raster interrupt, drawing in bands (direct RGB).
extern const MachineDefinition neo_machine_raster;
// The raster interrupt with a band drawn after every read of the display
// control register (direct RGB).
extern const MachineDefinition neo_machine_raster_polled;

// The init of every game definition: runs once after the ROMs are loaded.
void neo_driver_init();
// The machine definitions' init: runs at every reset.
void neo_machine_init();
// Frees the work RAM, the card buffer and the banks' padding (the video stop
// calls it); every pointer is cleared.
void neo_driver_free();

// The board's YM2610 set-up; its Delta-T region is chosen by neo_driver_init.
extern Ym2610Interface neo_ym2610_setup;

// --- Input ports --------------------------------------------------------------

// The two port lists, defined with the game definitions.
extern const InputPortTiny neo_ports_standard[];
extern const InputPortTiny neo_ports_trackball[];

// The ports the board reads.
enum : int {
  NEO_PORT_P1 = 0,         // player 1 controls (trackball X on the trackball set)
  NEO_PORT_P2 = 1,         // player 2 controls
  NEO_PORT_START = 2,      // start and select buttons
  NEO_PORT_DIPS = 3,       // DIP switches
  NEO_PORT_COINS = 4,      // coins and service; bits 6 and 7 come from the calendar
  NEO_PORT_TERRITORY = 5,  // territory DIP (mask 3)
  NEO_PORT_TEST = 6,       // test switch port
  NEO_PORT_P1_ALT = 7,     // read in place of port 0 with the controller-select bit on a revision-B BIOS
};
// Territory values of port 5.
enum : int { NEO_TERRITORY_JAPAN = 0, NEO_TERRITORY_USA = 1, NEO_TERRITORY_EUROPE = 2 };

// --- Regions ----------------------------------------------------------------

enum : int {
  NEO_REGION_PROGRAM = REGION_CPU1,   // 68000 program ROM
  NEO_REGION_AUDIO = REGION_CPU2,     // Z80 program ROM
  NEO_REGION_FIX = REGION_GFX1,       // game fix at 0, board fix at 0x20000
  NEO_REGION_SPRITES = REGION_GFX2,   // sprite graphics
  NEO_REGION_SHRINK = REGION_GFX3,    // 64 KB line-shrink table
  NEO_REGION_ADPCMA = REGION_SOUND1,  // ADPCM-A samples
  NEO_REGION_DELTAT = REGION_SOUND2,  // Delta-T samples (absent in many games)
  NEO_REGION_BIOS = REGION_USER1,     // 128 KB BIOS, 16-bit big-endian
};

// --- Board state ------------------------------------------------------------

// The 64 KB 68000 work RAM (bank 1), from neo_driver_init to neo_vh_stop.
extern uint16_t* neo_ram;
// 0 for a revision-A BIOS, 1 for a revision-B one; set by neo_driver_init.
extern int neo_bios_revision;

// Control and interrupt state; program lifetime, not changed by a reset.
struct NeoIrqState {
  uint32_t display_control;  // low byte of the last write to 0x3c0006
  uint32_t animation_speed;  // its high byte
  uint32_t irq2pos;
  int32_t irq2start;  // raster line of the next IRQ2 (1000: never)
  int32_t current_rasterline;
  int32_t current_scanline;
  int32_t vblank_pending;
  int32_t raster_pending;
  int32_t in_raster;     // set in the slot in which IRQ2 fired
  int32_t control_read;  // set by every read of the display control register
  int32_t raster_mode;   // 0 off, 1 on, 2 on with line marks
  int32_t vblank_frame_counter;  // auto-animation frame counters of the two generators
  int32_t raster_frame_counter;
  int32_t animation_counter;
  int32_t command_pending;
  int32_t z80_reply;
  int32_t controller_select;
};
extern NeoIrqState neo_irq;
// The values at program start.
extern const NeoIrqState neo_irq_power_on;

// Display control bits.
enum : uint32_t {
  NEO_CTRL_STOP_ANIMATION = 0x08,
  NEO_CTRL_IRQ2_ENABLE = 0x10,
  NEO_CTRL_IRQ2_RELOAD_ON_WRITE = 0x20,
  NEO_CTRL_IRQ2_RELOAD_AT_FRAME = 0x40,
  NEO_CTRL_IRQ2_REPEAT = 0x80,
};

// The selected program bank and Z80 windows as offsets into their regions.
struct NeoBankState {
  uint32_t program_offset;     // into region 0x81, shown at 0x200000
  uint32_t z80_window[4];      // windows f000 (2 KB), e000 (4 KB), c000 (8 KB), 8000 (16 KB)
};
extern NeoBankState neo_banks;

// --- 68000 handlers (offsets in words; masks with 1s for bits not written) ---

void neo_program_bank_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
uint16_t neo_control_16_r(uint32_t offset, uint32_t mem_mask);
void neo_control_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_irq2pos_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_irq_acknowledge_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_sound_command_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
uint16_t neo_coins_sound_16_r(uint32_t offset, uint32_t mem_mask);
uint16_t neo_player1_dips_16_r(uint32_t offset, uint32_t mem_mask);
uint16_t neo_player2_16_r(uint32_t offset, uint32_t mem_mask);
uint16_t neo_start_select_16_r(uint32_t offset, uint32_t mem_mask);
uint16_t neo_test_switch_16_r(uint32_t offset, uint32_t mem_mask);
void neo_controller_select_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);

// --- Z80 ports and the sound chip's interrupt --------------------------------

uint8_t neo_sound_port_r(uint32_t offset);
void neo_sound_port_w(uint32_t offset, uint8_t data);
void neo_ym2610_irq(int state);

// --- Interrupt generators -----------------------------------------------------

int neo_vblank_interrupt();
int neo_raster_interrupt();
int neo_raster_interrupt_polled();
// Sets the 68000's interrupt level from the pending flags.
void neo_update_interrupts();

// --- Video registers --------------------------------------------------------

struct NeoVideoState {
  uint16_t* vram;           // 0x10000 words
  uint16_t* palette_bank[2];  // 4096 words each
  uint16_t* palette;        // the current bank
  int32_t palette_bank_flag;  // 0: bank 0
  uint32_t vram_address;
  uint32_t vram_modulo;
  int32_t palette_dirty;
  int32_t fix_bank;         // 0: the game's fix tiles, 1: the board's
  int32_t last_drawn_line;
  int32_t sprite_elements;
  int32_t sprite_bank1, sprite_bank2, sprite_bank3;
};
extern NeoVideoState neo_video;

extern const GfxDecodeEntry neo_gfx_decode[];
int neo_vh_start();
void neo_vh_stop();
void neo_vh_update(Bitmap* bitmap, int full_refresh);
void neo_vh_update_raster(Bitmap* bitmap, int full_refresh);
// Draws the bands from the end of the last one down to `line`.
void neo_partial_refresh(Bitmap* bitmap, int line);
// The background, the sprites and the fix layer inside the clip (in game
// coordinates), after converting the whole palette when a bank switch left
// it dirty.
void neo_draw_screen(Bitmap* bitmap, const ClipRect* clip);
// 1 (the default): on unrotated 16-bit screens the sprites and the fix
// layer go through 16- and 8-pixel row paths when the host has byte
// shuffles; 0: the per-pixel paths that every other screen takes.
extern int neo_draw_row_paths;
// Sets colour `color` from a palette word.
void neo_palette_set_color(int color, uint16_t word);

void neo_vram_address_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
uint16_t neo_vram_data_16_r(uint32_t offset, uint32_t mem_mask);
void neo_vram_data_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
uint16_t neo_vram_modulo_16_r(uint32_t offset, uint32_t mem_mask);
void neo_vram_modulo_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
uint16_t neo_palette_16_r(uint32_t offset, uint32_t mem_mask);
void neo_palette_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_palette_bank0_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_palette_bank1_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_fix_select_board_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_fix_select_game_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);

// --- Calendar chip ------------------------------------------------------------

struct CalendarState {
  uint32_t seconds, minutes, hours, day;  // BCD
  uint32_t month;                         // 1-12
  uint32_t year;                          // BCD 00-99
  uint32_t weekday;                       // 0-6, Sunday 0
  uint32_t frame_counter;                 // 0-59
  uint32_t test_bit;
  uint32_t data_bit;
  uint32_t shift_position;
};
extern CalendarState neo_calendar;

void neo_calendar_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void calendar_control_w(uint32_t offset, uint32_t data);
uint32_t calendar_test_bit_r();
uint32_t calendar_data_bit_r();
void calendar_frame_tick();
void calendar_next_day();
void calendar_next_month();
// Sets the clock from the host's local time, or from what
// calendar_host_time gives when it is set (tests use it for a fixed time).
void calendar_set_from_host();
extern void (*calendar_host_time)(std::tm* out);
void calendar_register_state();

// --- Memory card, backup SRAM and NVRAM ---------------------------------------

enum : int { NEO_MEMCARD_SIZE = 2048, NEO_SRAM_SIZE = 0x10000, NEO_NVRAM_FILE_SIZE = 0x2000 };

// Menu result codes of the card operations.
enum : int {
  MEMCARD_RESULT_NONE = 0,
  MEMCARD_RESULT_LOAD_FAILED = 1,
  MEMCARD_RESULT_LOADED = 2,
  MEMCARD_RESULT_EJECTED = 3,
  MEMCARD_RESULT_CREATED = 4,
  MEMCARD_RESULT_CREATE_FAILED = 5,
};

struct MemcardState {
  int32_t menu_result;  // shown and cleared by the card menu
  int32_t menu_number;  // 0-999, the card menu's number
  int32_t inserted;
  int32_t number;       // inserted card, -1 none
  int32_t manager_request;  // read and cleared by neo_machine_init
  uint8_t* buffer;      // NEO_MEMCARD_SIZE bytes
};
extern MemcardState neo_memcard;

// The backup SRAM (host-order 16-bit words), given by the memory system
// through the write map's base pointer.
extern uint8_t* neo_sram;
extern int neo_sram_locked;

uint16_t neo_memcard_16_r(uint32_t offset, uint32_t mem_mask);
void neo_memcard_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
int neo_memcard_file_load(int number);
void neo_memcard_file_save();
void neo_memcard_eject();
int neo_memcard_file_create(int number);
// The card menu's operations on neo_memcard.menu_number: they set the
// result code as the menu shows it.
void neo_memcard_menu_load();
void neo_memcard_menu_eject();
void neo_memcard_menu_create();
// Asks for the card manager at the next start and resets the machine.
void neo_memcard_menu_manager();

void neo_sram_lock_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_sram_unlock_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
uint16_t neo_sram_16_r(uint32_t offset, uint32_t mem_mask);
void neo_sram_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void neo_nvram_load_save(FakeFileHandle* file, int write);

// Takes the card buffer (zeroed); 0, or 1 when memory runs out.
int neo_memcard_alloc();
void neo_memcard_free();
