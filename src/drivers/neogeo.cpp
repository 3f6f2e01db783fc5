// The Neo-Geo board: machine definitions, memory and port maps, the driver
// and machine inits, program and Z80 window banking, the control registers,
// the two interrupt generators, the sound-command path and the input reads.
#include "drivers/neogeo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sndintrf.h"
#include "audio/ym2610.h"
#include "byteorder.h"
#include "common.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "inptport.h"
#include "input.h"
#include "log.h"
#include "osdepend.h"
#include "state.h"
#include "timer.h"
#include "ui/ui.h"
#include "video/gfx.h"

// Ties the emulated 68000 and Z80 to the rest of the driver through memory and port maps whose
// entries point at the handlers below. neo_driver_init runs first: it converts the sprites,
// allocates work RAM, maps the banks and patches the BIOS, and neo_machine_init then runs at each
// reset. During a frame an interrupt generator is called for every raster line, moves the line
// counters in neo_irq and raises pending flags, which update_interrupts turns into 68000 interrupt
// levels. Register handlers change the same neo_irq fields between those calls, so a write takes
// effect at the next raster slot. Sound commands go to the Z80 through a latch and an NMI, and its
// answer returns through z80_reply.
uint16_t* neo_ram = nullptr;
int neo_bios_revision = 0;
// Holds offsets, not pointers, so the selection can go into a state file and be mapped again by
// banks_post_load after a load.
NeoBankState neo_banks;

// The irq2start of 1000 lies above the last raster line, 262, so the equality test in
// raster_interrupt cannot match until a game sets a real line.
const NeoIrqState neo_irq_power_on = {
    0,     // display control
    4,     // auto-animation speed
    0,     // irq2pos
    1000,  // irq2start: never
    0, 0,  // raster line, scanline
    0, 0,  // pending flags
    0, 0,  // in-raster, control read
    1,     // raster mode
    0, 0, 0,
    0, 0, 0,
};
NeoIrqState neo_irq = neo_irq_power_on;

Ym2610Interface neo_ym2610_setup = {
    {1, 8000000, {0x080f}, {nullptr}, {nullptr}, {nullptr}, {nullptr}, {neo_ym2610_irq}},
    {REGION_SOUND2},
    {REGION_SOUND1},
    {0x02640164},
};

namespace {

constexpr uint32_t MB = 0x100000;
constexpr int SCANLINE_OFFSET = 22;
// The game whose raster lines sit 18 lines later than everyone else's.
constexpr int ZEDBLADE_SCANLINE_OFFSET = 4;
int scanline_offset = SCANLINE_OFFSET;

// Reads whichever CPU is active, so the value is the 68000's only when called from a 68000
// handler. Used for log lines.
uint32_t main_pc() { return activecpu_get_reg(REG_PREVIOUSPC); }

// --- Banking ----------------------------------------------------------------

// The last megabyte of a program region whose length is not a whole number
// of megabytes, padded with 0xff so that the bank never reads past the ROM.
std::vector<uint8_t> program_tail;
// What a Z80 window shows when the sound ROM is smaller than the window.
uint8_t open_bus[0x4000];

// Points bank 4 at the megabyte at offset of the program region.
void set_program_bank(uint32_t offset) {
  // The offset is recorded even when there is no program region, and the mapping is then left as
  // it was. Callers may pass an offset at or past the end; that gives a bank of nothing but 0xff.
  uint8_t* rom = memory_region_base(NEO_REGION_PROGRAM);
  uint32_t length = memory_region_size(NEO_REGION_PROGRAM);
  neo_banks.program_offset = offset;
  if (!rom) return;
  // The sum is taken in 64 bits because the offset can come from a state file: 0xfff00000 plus a
  // megabyte would wrap to 0 in 32 bits and pass the test.
  if (uint64_t(offset) + MB <= length) {
    memory_set_bank_base(4, rom + offset);
    return;
  }
  if (program_tail.empty()) program_tail.assign(MB, 0xff);
  // The buffer is reused between switches, so the bytes of an earlier bank have to be wiped before
  // a shorter tail is copied in.
  std::fill(program_tail.begin(), program_tail.end(), 0xff);
  // With a 0x180000-byte program and offset 0x100000, 0x80000 bytes are copied and the upper half
  // of the bank stays 0xff.
  if (offset < length) std::memcpy(program_tail.data(), rom + offset, length - offset);
  memory_set_bank_base(4, program_tail.data());
}

// One switchable Z80 window: its memory bank, its length in bytes and the ROM offset it shows
// after neo_driver_init. The size has to be a power of two, since neo_sound_port_r turns it into
// an address mask.
struct Window {
  int bank;
  uint32_t size;
  uint32_t default_offset;
};
// In the order of neo_banks.z80_window: ports 8, 9, 10, 11.
constexpr Window windows[4] = {{8, 0x0800, 0xf000}, {7, 0x1000, 0xe000}, {6, 0x2000, 0xc000}, {5, 0x4000, 0x8000}};

// Points a Z80 window's bank at an offset of the sound ROM; an offset beyond
// the ROM wraps within it, and a window that would reach past the end is
// moved back to end there.
void set_z80_window(int w, uint32_t offset) {
  const Window& win = windows[w];
  uint8_t* rom = memory_region_base(NEO_REGION_AUDIO);
  uint32_t length = memory_region_size(NEO_REGION_AUDIO);
  // This test also guards the arithmetic below: past it, length is not zero for the modulo and
  // length - win.size cannot go below zero.
  if (!rom || length < win.size) {
    neo_banks.z80_window[w] = offset;
    memory_set_bank_base(win.bank, open_bus);
    return;
  }
  // With a 0x20000-byte ROM, offset 0x24000 wraps to 0x4000.
  if (offset >= length) offset %= length;
  // With the same ROM and the 0x4000-byte window, offset 0x1f000 would end at 0x23000, so it is
  // pulled back to 0x1c000. The adjusted offset is the one stored.
  if (offset + win.size > length) offset = length - win.size;
  neo_banks.z80_window[w] = offset;
  memory_set_bank_base(win.bank, rom + offset);
}

// A state file's display control and animation speed as the bytes the
// register holds, the controller select bit, and a raster mode of 0-2.
void registers_post_load() {
  // These fields are 32 bits wide in the state but 8-bit registers on the board. An unmasked speed
  // with its top bit set would turn negative in the signed comparison of animate and step the
  // tiles on each frame.
  neo_irq.display_control &= 0xff;
  neo_irq.animation_speed &= 0xff;
  neo_irq.controller_select &= 1;
  if (neo_irq.raster_mode < 0 || neo_irq.raster_mode > 2) neo_irq.raster_mode = 0;
}

// Loading a state restores only the offsets, so the bank pointers must be rebuilt here. The
// offsets pass through the same limits as a live switch, which keeps a state with out-of-range
// values inside the ROM.
void banks_post_load() {
  set_program_bank(neo_banks.program_offset);
  for (int w = 0; w < 4; w++) set_z80_window(w, neo_banks.z80_window[w]);
}

// --- Driver init steps --------------------------------------------------------

// Bit j of a byte moved to bit 4j of a 32-bit value.
struct SpreadTable {
  // Filled at compile time. For example, v[0x81] is 0x10000001: bit 0 stays in nibble 0 and bit 7
  // goes to nibble 7.
  uint32_t v[256];
  constexpr SpreadTable() : v() {
    for (int b = 0; b < 256; b++)
      for (int j = 0; j < 8; j++)
        if (b & (1 << j)) v[b] |= 1u << (4 * j);
  }
};
constexpr SpreadTable spread;

// The eight pixels of one group of four plane bytes, pixel j in bits 4j-4j+3.
uint32_t pack_group(const uint8_t* g) {
  // Bytes 0, 2, 1 and 3 supply pixel bits 0, 1, 2 and 3 in that order; the middle two are swapped.
  // If g[0] and g[1] are both 0x01 and the others 0, pixel 0 is 1 + 4 = 5.
  return spread.v[g[0]] | spread.v[g[2]] << 1 | spread.v[g[1]] << 2 | spread.v[g[3]] << 3;
}

// Rewrites the sprite tiles (four bit planes) as packed pixels, 16 lines of
// 8 bytes, pixel 2k in the low nibble of byte k.
void relayout_sprites() {
  // Works in place and cannot be repeated on the same data, because a second pass would take
  // packed pixels for bit planes. It therefore belongs to the once-per-load init, not to a reset.
  uint8_t* gfx = memory_region_base(NEO_REGION_SPRITES);
  uint32_t tiles = memory_region_size(NEO_REGION_SPRITES) / 128;
  if (!gfx) return;
  uint8_t old[128];
  for (uint32_t t = 0; t < tiles; t++) {
    uint8_t* tile = gfx + size_t(t) * 128;
    // The output overwrites the tile while its planes are still needed, so the source is a copy.
    std::memcpy(old, tile, sizeof old);
    for (int l = 0; l < 16; l++) {
      // The second 64 bytes of the source hold the left eight pixels of each line and the first 64
      // bytes the right eight, hence the crossed offsets.
      put_le32(tile + 8 * l, pack_group(old + 64 + 4 * l));
      put_le32(tile + 8 * l + 4, pack_group(old + 4 * l));
    }
  }
}

// The BIOS as 68000 words in host order; grown to 128 KB of 0xff words when
// the set's copy is shorter, so that the patches and bank 3 stay inside it.
uint16_t* bios_words() {
  // Gives null when the region is missing or under 128 KB, so a caller that gets a pointer may
  // index any word up to byte offset 0x1fffe.
  uint8_t* bios = memory_region_base(NEO_REGION_BIOS);
  return bios && memory_region_size(NEO_REGION_BIOS) >= 0x20000 ? reinterpret_cast<uint16_t*>(bios) : nullptr;
}

// Returns false when no region slot is free or the allocation fails; neo_driver_init ends the
// program in both cases. The block can move, so pointers into the BIOS region must be taken after
// this call.
bool ensure_bios_size() {
  constexpr uint32_t size = 0x20000;
  MemoryRegion* slot = nullptr;
  for (MemoryRegion& r : Machine->regions)
    if (r.base && r.number == NEO_REGION_BIOS) slot = &r;
  if (slot && slot->length >= size) return true;
  // With no BIOS region at all, a free slot is claimed with a null base and length 0. The realloc
  // below then acts as a plain allocation and the fill covers all 128 KB.
  if (!slot) {
    for (MemoryRegion& r : Machine->regions)
      if (!r.base) {
        slot = &r;
        break;
      }
    if (!slot) return false;
    *slot = MemoryRegion{nullptr, 0, NEO_REGION_BIOS, ROMREGION_16BIT | ROMREGION_BE};
  }
  // On failure the old block is untouched and still belongs to the slot, which is why slot->base
  // is assigned only after the check.
  auto* grown = static_cast<uint8_t*>(std::realloc(slot->base, size));
  if (!grown) return false;
  std::memset(grown + slot->length, 0xff, size - slot->length);
  slot->base = grown;
  slot->length = size;
  return true;
}

void patch_bios(uint16_t* bios) {
  // Patches are given as byte offsets, as the 68000 counts them, while the array is indexed in
  // words: 0x11b00 becomes index 0x8d80.
  auto set = [bios](uint32_t byte_offset, uint16_t value) { bios[byte_offset / 2] = value; };
  // The revision is told from the word at 0x11b00 before any patch. The first branch overwrites
  // that very word, so a second run on the same image would take the other branch; this must see a
  // freshly loaded BIOS.
  if (bios[0x11b00 / 2] == 0x4eba) {
    neo_bios_revision = 0;
    set(0x11b00, 0x4e71);
    set(0x11b02, 0x4e71);
    set(0x11b16, 0x4ef9);
    set(0x11b18, 0x00c1);
    set(0x11b1a, 0x1b6a);
    for (uint32_t a : {0x11c14, 0x11c16, 0x11c1c, 0x11c1e, 0x11c62, 0x11c64}) set(a, 0x4e71);
  } else {
    neo_bios_revision = 1;
    set(0x10c2a, 0x4e71);
    set(0x10c2c, 0x4e71);
    set(0x10c40, 0x4ef9);
    set(0x10c42, 0x00c1);
    set(0x10c44, 0x0c94);
    for (uint32_t a : {0x10d3e, 0x10d40, 0x10d46, 0x10d48, 0x10d8c, 0x10d8e}) set(a, 0x4e71);
  }
}

[[noreturn]] void out_of_memory() {
  log_printf("Out of memory\n");
  std::printf("Out of memory\n");
  std::fflush(stdout);
  std::exit(1);
}

// Registers the scalar registers and the bank offsets by address, and two post-load steps that
// bring them back into range and remap the banks. A new field in neo_irq that should survive a
// save needs its own line here.
void register_state() {
  const char* m = "neogeo";
  auto s32 = [m](const char* name, int32_t* p) { state_save_add_s32(m, 0, name, p, 1); };
  state_save_add_u32(m, 0, "display control", &neo_irq.display_control, 1);
  state_save_add_u32(m, 0, "animation speed", &neo_irq.animation_speed, 1);
  state_save_add_u32(m, 0, "irq2pos", &neo_irq.irq2pos, 1);
  s32("irq2start", &neo_irq.irq2start);
  s32("current rasterline", &neo_irq.current_rasterline);
  s32("current scanline", &neo_irq.current_scanline);
  s32("vblank pending", &neo_irq.vblank_pending);
  s32("raster pending", &neo_irq.raster_pending);
  s32("in raster", &neo_irq.in_raster);
  s32("control read", &neo_irq.control_read);
  s32("raster mode", &neo_irq.raster_mode);
  s32("vblank frame counter", &neo_irq.vblank_frame_counter);
  s32("raster frame counter", &neo_irq.raster_frame_counter);
  s32("animation counter", &neo_irq.animation_counter);
  s32("command pending", &neo_irq.command_pending);
  s32("z80 reply", &neo_irq.z80_reply);
  s32("controller select", &neo_irq.controller_select);
  state_save_add_postload(registers_post_load);
  state_save_add_u32(m, 0, "program bank", &neo_banks.program_offset, 1);
  state_save_add_u32(m, 0, "z80 windows", neo_banks.z80_window, 4);
  state_save_add_postload(banks_post_load);
  calendar_register_state();
  state_save_add_s32(m, 0, "sram locked", &neo_sram_locked, 1);
}

// --- Interrupts -------------------------------------------------------------

void animate(int32_t& frame_counter) {
  // The stop bit freezes both counters where they are, so animation resumes in mid-step when it is
  // cleared.
  if (neo_irq.display_control & NEO_CTRL_STOP_ANIMATION) return;
  // Resetting to 0 and then adding 1 makes the steady period animation_speed + 1 frames: with
  // speed 4 the counter runs 1 to 5 and the step comes on every fifth call. Only the first step
  // after a zero counter takes one call more.
  if (frame_counter > static_cast<int32_t>(neo_irq.animation_speed)) {
    frame_counter = 0;
    neo_irq.animation_counter++;
  }
  frame_counter++;
}

// The 68000's line as the pending interrupts ask (the raster one first).
inline void update_interrupts() {
  // A vblank that is pending behind a raster interrupt is not lost: its flag stays set, and it is
  // asserted when the acknowledge handler clears the raster flag and comes through here again.
  if (neo_irq.raster_pending)
    cpu_set_irq_line(0, 2, ASSERT_LINE);
  else if (neo_irq.vblank_pending)
    cpu_set_irq_line(0, 1, ASSERT_LINE);
  else
    cpu_set_irq_line(0, 7, CLEAR_LINE);
}

// Does the work of one raster slot for both raster generators. With polled false a band is drawn
// when IRQ2 fires; with polled true it is drawn in the slot after the game read the display
// control register. Raster mode 0 turns both off and leaves one draw per frame.
int raster_interrupt(bool polled) {
  int r = 262 - cpu_getiloops();
  neo_irq.current_scanline = r - scanline_offset;
  neo_irq.current_rasterline = r;
  // Cleared at each slot and set again only if IRQ2 fires in it, so neo_control_16_r reports the
  // raster flag for a single line.
  neo_irq.in_raster = 0;
  bool redraw = false;
  if (polled && neo_irq.raster_mode != 0 && neo_irq.control_read) {
    neo_irq.control_read = 0;
    redraw = true;
  }
  if ((neo_irq.display_control & NEO_CTRL_IRQ2_ENABLE) && r == neo_irq.irq2start) {
    if (!polled && neo_irq.raster_mode != 0) redraw = true;
    // The distance to the next IRQ2 is irq2pos in units of 0x180, one raster line: 0x2ffd + 3 =
    // 0x3000 gives 32 lines. A distance of 0 names the current line, which has already been
    // tested, so nothing more fires until irq2start is set again.
    if (neo_irq.display_control & NEO_CTRL_IRQ2_REPEAT)
      neo_irq.irq2start = static_cast<int32_t>((neo_irq.irq2pos + 3) / 0x180) + r;
    neo_irq.raster_pending = 1;
    neo_irq.in_raster = 1;
  }
  if (r == 262) {
    // Set to 0, not left at 262, so that an irq2pos write made during vblank counts from the top
    // of the coming frame.
    neo_irq.current_rasterline = 0;
    if (code_pressed_once(KEYCODE_F1)) {
      neo_irq.raster_mode = (neo_irq.raster_mode + 1) % 3;
      ui_show_message("raster effects %sabled", neo_irq.raster_mode ? "en" : "dis");
    }
    // The reload replaces whatever line was left over from this frame. Without the reload bit,
    // IRQ2 stays quiet in the next frame unless a write to irq2pos sets a new line.
    neo_irq.irq2start = (neo_irq.display_control & NEO_CTRL_IRQ2_RELOAD_AT_FRAME)
                            ? static_cast<int32_t>((neo_irq.irq2pos + 3) / 0x180)
                            : 1000;
    calendar_frame_tick();
    animate(neo_irq.raster_frame_counter);
    redraw = true;
    neo_irq.vblank_pending = 1;
  }
  // Drawn before the interrupt is asserted, so the band down to this scanline shows the video
  // registers as they were before the game's handler changes them. A skipped frame leaves out the
  // drawing but not the interrupt.
  if (redraw && !osd_frame_is_skipped()) neo_partial_refresh(Machine->screen_bitmap, neo_irq.current_scanline);
  update_interrupts();
  // The levels were already set through cpu_set_irq_line, so the CPU core has nothing further to
  // raise.
  return INTERRUPT_NONE;
}

// --- Maps -------------------------------------------------------------------

const MemoryReadRange neo_68k_read_map[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MRA_ROM},
    {0x100000, 0x10ffff, MRA_BANK(1)},
    {0x200000, 0x2fffff, MRA_BANK(4)},
    {0x300000, 0x300001, neo_player1_dips_16_r},
    {0x300080, 0x300081, neo_test_switch_16_r},
    {0x320000, 0x320001, neo_coins_sound_16_r},
    {0x340000, 0x340001, neo_player2_16_r},
    {0x380000, 0x380001, neo_start_select_16_r},
    {0x3c0000, 0x3c0001, neo_vram_data_16_r},
    {0x3c0002, 0x3c0003, neo_vram_data_16_r},
    {0x3c0004, 0x3c0005, neo_vram_modulo_16_r},
    {0x3c0006, 0x3c0007, neo_control_16_r},
    {0x3c000a, 0x3c000b, neo_vram_data_16_r},
    {0x400000, 0x401fff, neo_palette_16_r},
    {0x6a0000, 0x6a1fff, MRA_RAM},
    {0x800000, 0x800fff, neo_memcard_16_r},
    {0xc00000, 0xc1ffff, MRA_BANK(3)},
    {0xd00000, 0xd0ffff, neo_sram_16_r},
    MEMORY_END,
};

// Writes at 0x2ffff0 select the bank, while reads of the same addresses show the bank's contents.
// The entry at 0x3c0008 spans two words, which neo_irq2pos_16_w tells apart by its offset of 0 or
// 1.
const MemoryWriteRange neo_68k_write_map[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MWA_ROM},
    {0x100000, 0x10ffff, MWA_BANK(1)},
    {0x2ffff0, 0x2fffff, neo_program_bank_16_w},
    {0x300000, 0x300001, watchdog_kick16_w},
    {0x320000, 0x320001, neo_sound_command_16_w},
    {0x380000, 0x380001, neo_controller_select_16_w},
    {0x380030, 0x380031, MWA_NOP},
    {0x380040, 0x380041, MWA_NOP},
    {0x380050, 0x380051, neo_calendar_16_w},
    {0x380060, 0x380063, MWA_NOP},
    {0x3800e0, 0x3800e3, MWA_NOP},
    {0x3a0000, 0x3a0001, MWA_NOP},
    {0x3a0010, 0x3a0011, MWA_NOP},
    {0x3a0002, 0x3a0003, MWA_NOP},
    {0x3a0012, 0x3a0013, MWA_NOP},
    {0x3a000a, 0x3a000b, neo_fix_select_board_16_w},
    {0x3a001a, 0x3a001b, neo_fix_select_game_16_w},
    {0x3a000c, 0x3a000d, neo_sram_lock_16_w},
    {0x3a001c, 0x3a001d, neo_sram_unlock_16_w},
    {0x3a000e, 0x3a000f, neo_palette_bank1_16_w},
    {0x3a001e, 0x3a001f, neo_palette_bank0_16_w},
    {0x3c0000, 0x3c0001, neo_vram_address_16_w},
    {0x3c0002, 0x3c0003, neo_vram_data_16_w},
    {0x3c0004, 0x3c0005, neo_vram_modulo_16_w},
    {0x3c0006, 0x3c0007, neo_control_16_w},
    {0x3c0008, 0x3c000b, neo_irq2pos_16_w},
    {0x3c000c, 0x3c000d, neo_irq_acknowledge_16_w},
    {0x400000, 0x401fff, neo_palette_16_w},
    {0x6a0000, 0x6a1fff, MWA_RAM},
    {0x800000, 0x800fff, neo_memcard_16_w},
    {0xd00000, 0xd0ffff, neo_sram_16_w, &neo_sram},
    MEMORY_END,
};

// Banks 5 to 8 and their lengths have to agree with the windows table, which set_z80_window uses
// to place each pointer.
const MemoryReadRange neo_z80_read_map[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_8),
    {0x0000, 0x7fff, MRA_ROM},
    {0x8000, 0xbfff, MRA_BANK(5)},
    {0xc000, 0xdfff, MRA_BANK(6)},
    {0xe000, 0xefff, MRA_BANK(7)},
    {0xf000, 0xf7ff, MRA_BANK(8)},
    {0xf800, 0xffff, MRA_RAM},
    MEMORY_END,
};

const MemoryWriteRange neo_z80_write_map[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8),
    {0x0000, 0xf7ff, MWA_ROM},
    {0xf800, 0xffff, MWA_RAM},
    MEMORY_END,
};

// One handler takes the full 16-bit port range because the high byte carries data: on ports 8 to
// 11 it chooses the ROM page. That also needs the CPU_16BIT_PORT flag in make_machine.
const PortRange neo_z80_port_read_map[] = {
    PORT_READ_START(MEMPORT_WIDTH_8),
    {0x0000, 0xffff, neo_sound_port_r},
    MEMORY_END,
};

const PortRange neo_z80_port_write_map[] = {
    PORT_WRITE_START(MEMPORT_WIDTH_8),
    {0x0000, 0xffff, neo_sound_port_w},
    MEMORY_END,
};

// Builds the parts common to the three machines; they differ in the interrupt generator, the video
// attributes and the update function alone.
constexpr MachineDefinition make_machine(int (*irq)(), uint32_t video_attributes,
                                         void (*update)(Bitmap*, int)) {
  MachineDefinition m{};
  // The 262 calls per frame are tied to the literal 262 in both generators. The vblank machine
  // needs them too, since its line counters advance once per call.
  m.cpu[0] = {CPU_M68000, 12000000, neo_68k_read_map, neo_68k_write_map, nullptr, nullptr, irq, 262, nullptr, 0, 0};
  m.cpu[1] = {CPU_Z80 | CPU_AUDIO_CPU | CPU_16BIT_PORT, 6000000, neo_z80_read_map, neo_z80_write_map,
              neo_z80_port_read_map, neo_z80_port_write_map, ignore_interrupt, 0, nullptr, 0, 0};
  m.fps = 60.0f;
  m.vblank_duration = 0;
  m.cpu_slices_per_frame = 1;
  m.init = neo_machine_init;
  m.screen_width = 320;
  m.screen_height = 256;
  m.default_visible_area = {8, 311, 16, 239};
  m.gfx_decode = neo_gfx_decode;
  m.total_colors = 4096;
  m.color_table_len = 0;
  m.palette_init = nullptr;
  m.video_attributes = video_attributes;
  m.eof = nullptr;
  m.video_start = neo_vh_start;
  m.video_stop = neo_vh_stop;
  m.video_update = update;
  m.sound_attributes = SOUND_SUPPORTS_STEREO;
  m.sound[0] = {SOUND_YM2610, &neo_ym2610_setup};
  m.nvram_handler = neo_nvram_load_save;
  return m;
}

}  // namespace

const MachineDefinition neo_machine_vblank = make_machine(neo_vblank_interrupt, 0, neo_vh_update);
const MachineDefinition neo_machine_raster = make_machine(neo_raster_interrupt, VIDEO_RGB_DIRECT, neo_vh_update_raster);
const MachineDefinition neo_machine_raster_polled =
    make_machine(neo_raster_interrupt_polled, VIDEO_RGB_DIRECT, neo_vh_update_raster);

// --- Inits --------------------------------------------------------------------

void neo_driver_init() {
  neo_driver_free();  // a run before this one may have ended without its video stop
  relayout_sprites();

  // Games without a Delta-T region play those samples from the ADPCM-A region.
  int delta_t = memory_region_base(NEO_REGION_DELTAT) ? NEO_REGION_DELTAT : NEO_REGION_ADPCMA;
  log_printf("using memory region %d for Delta T samples\n", delta_t);
  neo_ym2610_setup.delta_t_region[0] = delta_t;

  // 64 KB, matching 0x100000-0x10ffff in the 68000 maps. The contents are undefined until
  // neo_machine_init clears them.
  neo_ram = static_cast<uint16_t*>(std::malloc(0x10000));
  if (!neo_ram) out_of_memory();
  memory_set_bank_base(1, neo_ram);

  // Has to come before bank 3 is mapped and before bios_words, as growing the region may move it.
  if (!ensure_bios_size()) out_of_memory();
  memory_set_bank_base(3, memory_region_base(NEO_REGION_BIOS));

  // The first megabyte is already visible at address 0, so a larger program starts with its second
  // megabyte in the window; a smaller one shows its first again.
  set_program_bank(memory_region_size(NEO_REGION_PROGRAM) > MB ? MB : 0);
  for (int w = 0; w < 4; w++) set_z80_window(w, windows[w].default_offset);

  if (neo_memcard_alloc() != 0) out_of_memory();

  patch_bios(bios_words());

  scanline_offset = Machine->game && Machine->game->name && std::strcmp(Machine->game->name, "zedblade") == 0
                        ? ZEDBLADE_SCANLINE_OFFSET
                        : SCANLINE_OFFSET;
  register_state();
}

void neo_machine_init() {
  if (neo_ram) std::memset(neo_ram, 0, 0x10000);
  if (uint16_t* bios = bios_words()) {
    // The territory DIP goes into the low two bits of the BIOS word at 0x400 with bit 15 set:
    // setting 2 gives 0x8002. Being written here, a changed DIP takes effect at the next reset.
    bios[0x400 / 2] = static_cast<uint16_t>((input_port_read(NEO_PORT_TERRITORY) & 3) | 0x8000);
    // The request is used up by this reset. The other branch puts back the word the request
    // replaced, so the card manager does not come up again at the following reset.
    if (neo_memcard.manager_request == 1) {
      neo_memcard.manager_request = 0;
      bios[0x11b1a / 2] = 0x500a;
    } else {
      bios[0x11b1a / 2] = 0x1b6a;
    }
  }
  calendar_set_from_host();
}

// May be called repeatedly: freeing null does nothing, and an emptied program_tail is allocated
// anew by set_program_bank.
void neo_driver_free() {
  std::free(neo_ram);
  neo_ram = nullptr;
  neo_memcard_free();
  program_tail.clear();
  program_tail.shrink_to_fit();
}

// --- Program bank -------------------------------------------------------------

void neo_program_bank_16_w(uint32_t, uint16_t data, uint32_t) {
  if (memory_region_size(NEO_REGION_PROGRAM) <= MB) {
    log_printf("warning: bankswitch to %02x but no banks available\n", data);
    return;
  }
  // The low three bits count from the second megabyte: 0 gives 0x100000 and 7 gives 0x800000.
  uint32_t offset = ((data & 7u) + 1) << 20;
  // A bank past the end falls back to the second megabyte. In a 0x300000-byte program, value 2
  // asks for 0x300000 and gets 0x100000.
  if (offset >= memory_region_size(NEO_REGION_PROGRAM)) {
    log_printf("PC %06x: warning: bankswitch to empty bank %02x\n", main_pc(), data & 7u);
    offset = MB;
  }
  set_program_bank(offset);
}

// --- Control registers --------------------------------------------------------

uint16_t neo_control_16_r(uint32_t, uint32_t) {
  int line = neo_irq.current_scanline;
  int v = neo_irq.in_raster || line < 16 || line >= 240;
  uint16_t value = static_cast<uint16_t>(((line & 0xff) << 7) | (v << 15) | (neo_irq.animation_counter & 7));
  // Tells the polled generator to draw a band at its next slot, as a game reading the line is
  // likely to change the video registers there.
  neo_irq.control_read = 1;
  log_printf("PC %06x: neo_control_16_r (%04x)\n", main_pc(), value);
  return value;
}

void neo_control_16_w(uint32_t, uint16_t data, uint32_t) {
  log_printf("%06x: neo_control_16_w %04x\n", main_pc(), data);
  // For example, 0x0410 sets speed 4 and display control 0x10, the IRQ2 enable bit.
  neo_irq.animation_speed = data >> 8;
  neo_irq.display_control = data & 0xff;
}

void neo_irq2pos_16_w(uint32_t offset, uint16_t data, uint32_t) {
  log_printf("%06x: neo_irq2pos_16_w offset %d %04x\n", main_pc(), offset, data);
  if (offset == 0)
    neo_irq.irq2pos = (neo_irq.irq2pos & 0x0000ffff) | (uint32_t(data) << 16);
  else
    neo_irq.irq2pos = (neo_irq.irq2pos & 0xffff0000) | data;
  if (neo_irq.display_control & NEO_CTRL_IRQ2_RELOAD_ON_WRITE) {
    // Runs for each half of the position, so the line is final only after both words are written.
    // The rounding differs from the repeat and frame reloads: position 0x145 gives 1 line here but
    // 0 with their + 3.
    neo_irq.irq2start = static_cast<int32_t>((neo_irq.irq2pos + 0x3b) / 0x180) + neo_irq.current_rasterline;
    log_printf("irq2start = %d, current_rasterline = %d, current_scanline = %d\n", neo_irq.irq2start,
               neo_irq.current_rasterline, neo_irq.current_scanline);
  }
}

void neo_irq_acknowledge_16_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  // Mask bits are 1 where nothing is written, so a write that leaves out any of the low byte is
  // ignored; the acknowledge bits are there.
  if (mem_mask & 0xff) return;
  if (data & 4) neo_irq.vblank_pending = 0;
  if (data & 2) neo_irq.raster_pending = 0;
  // The line is worked out again at once, which either drops it or brings up the interrupt still
  // pending.
  neo_update_interrupts();
}

void neo_update_interrupts() { update_interrupts(); }

// --- Sound command path -------------------------------------------------------

void neo_sound_command_16_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  // Only a write that leaves the low byte alone is taken as a command; the command itself is in
  // the high byte.
  if (!(mem_mask & 0xff)) return;
  sound_latch_w(0, static_cast<uint8_t>(data >> 8));
  // Set before the NMI so that the 68000 sees the command as unanswered until the Z80 reads port
  // 0, which clears it.
  neo_irq.command_pending = 1;
  cpu_raise_irq_code(1, INTERRUPT_NMI);
  // Holds the 68000 back for 50 microseconds, giving the Z80 time to take the NMI before the game
  // looks for a reply.
  cpu_spin_for_time(TIME_IN_USEC(50));
}

uint16_t neo_coins_sound_16_r(uint32_t, uint32_t) {
  uint32_t c = input_port_read(NEO_PORT_COINS) ^ (calendar_test_bit_r() << 6) ^ (calendar_data_bit_r() << 7);
  // With sound off, the reply byte is a fixed 0x01 in place of z80_reply.
  if (Machine->sample_rate == 0) return static_cast<uint16_t>(c | 0x0100);
  uint32_t reply = static_cast<uint32_t>(neo_irq.z80_reply) & 0xff;
  // While a command is waiting, bit 15 is forced to 0: a reply of 0xc3 reads as 0x43, and as 0xc3
  // once the Z80 has fetched the command.
  if (neo_irq.command_pending) return static_cast<uint16_t>(((((c >> 8) | reply) & 0x7f) << 8) | (c & 0xff));
  return static_cast<uint16_t>(c | (reply << 8));
}

// --- Controls -----------------------------------------------------------------

uint16_t neo_player1_dips_16_r(uint32_t, uint32_t) {
  int port = neo_bios_revision == 1 && neo_irq.controller_select == 1 ? NEO_PORT_P1_ALT : NEO_PORT_P1;
  return static_cast<uint16_t>((input_port_read(port) << 8) | (input_port_read(NEO_PORT_DIPS) & 0xff));
}

uint16_t neo_player2_16_r(uint32_t, uint32_t) { return static_cast<uint16_t>(input_port_read(NEO_PORT_P2) << 8); }

uint16_t neo_start_select_16_r(uint32_t, uint32_t) {
  uint16_t value = static_cast<uint16_t>(input_port_read(NEO_PORT_START) << 8);
  // An inserted card pulls bits 12 to 14 low: 0xff00 reads as 0x8f00.
  return neo_memcard.inserted ? value & 0x8f00 : value;
}

uint16_t neo_test_switch_16_r(uint32_t, uint32_t) { return input_port_read(NEO_PORT_TEST); }

void neo_controller_select_16_w(uint32_t, uint16_t data, uint32_t) { neo_irq.controller_select = data & 1; }

// --- Z80 ports ------------------------------------------------------------------

uint8_t neo_sound_port_r(uint32_t offset) {
  uint32_t port = offset & 0xff;
  switch (port) {
    case 0x00:
      neo_irq.command_pending = 0;
      return sound_latch_r(0);
    case 0x04: return ym2610_status_a_0_r(0);
    case 0x05: return ym2610_data_a_0_r(0);
    case 0x06: return ym2610_status_b_0_r(0);
    case 0x08: case 0x09: case 0x0a: case 0x0b: {
      int w = static_cast<int>(port - 8);
      // The high byte h gives (h << 11) & 0x3f800, (h << 12) & 0x3f000,
      // (h << 13) & 0x3e000 or (h << 14) & 0x3c000.
      uint32_t mask = 0x3f800u & ~(windows[w].size - 1);
      // The shift grows with the window size, so the high byte counts whole windows. On port 8,
      // 0x1e gives 0x1e << 11 = 0xf000; on port 11, 2 gives 2 << 14 = 0x8000. The switch is a side
      // effect of the read, whose value is just 0.
      set_z80_window(w, ((offset & 0xff00) << (3 + w)) & mask);
      return 0;
    }
    default:
      log_printf("CPU #1 PC %04x: read unmapped port %02x\n", activecpu_get_reg(REG_PREVIOUSPC), port);
      return 0;
  }
}

void neo_sound_port_w(uint32_t offset, uint8_t data) {
  uint32_t port = offset & 0xff;
  switch (port) {
    case 0x04: ym2610_address_a_0_w(0, data); return;
    case 0x05: ym2610_data_a_0_w(0, data); return;
    case 0x06: ym2610_address_b_0_w(0, data); return;
    case 0x07: ym2610_data_b_0_w(0, data); return;
    case 0x08: return;
    // Kept until the next write; the 68000 picks it up in neo_coins_sound_16_r.
    case 0x0c: neo_irq.z80_reply = data; return;
    case 0x18: return;
    default:
      log_printf("CPU #1 PC %04x: write %02x to unmapped port %02x\n", activecpu_get_reg(REG_PREVIOUSPC), data,
                 port);
      return;
  }
}

void neo_ym2610_irq(int state) { cpu_set_irq_line(1, 0, state ? ASSERT_LINE : CLEAR_LINE); }

// --- Interrupt generators -------------------------------------------------------

int neo_vblank_interrupt() {
  neo_irq.current_rasterline = 262 - cpu_getiloops();
  neo_irq.current_scanline = neo_irq.current_rasterline - SCANLINE_OFFSET;
  if (neo_irq.current_rasterline == 262) {
    neo_irq.current_rasterline = 0;
    calendar_frame_tick();
    animate(neo_irq.vblank_frame_counter);
    if (neo_irq.display_control & NEO_CTRL_IRQ2_ENABLE) ui_show_message("IRQ2 enabled, need raster driver");
    neo_irq.vblank_pending = 1;
  }
  neo_update_interrupts();
  return INTERRUPT_NONE;
}

int neo_raster_interrupt() { return raster_interrupt(false); }
int neo_raster_interrupt_polled() { return raster_interrupt(true); }
