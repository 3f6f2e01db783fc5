// The Neo-Geo video hardware as the 68000 sees it: the video RAM behind its
// address, modulo and data ports, the two switchable palette banks and the
// fix-layer select; the video start and stop. The picture and the frame and
// band calls of the machine definitions are in neogeo_draw.cpp.
#include <cstdlib>
#include <cstring>

#include "drivers/neogeo.h"
#include "state.h"
#include "video/gfx.h"

NeoVideoState neo_video;

namespace {

constexpr uint32_t VRAM_WORDS = 0x10000;
constexpr uint32_t PALETTE_WORDS = 4096;

// 8 x 8 fix tiles of 32 bytes, four bits a pixel, two pixels of a row in a
// byte (the left one in the low nibble), stored by column pairs: bytes 0-7
// hold columns 4-5 of rows 0-7, bytes 8-15 columns 6-7, 16-23 columns 0-1
// and 24-31 columns 2-3.
GfxDecodeLayout make_fix_layout() {
  GfxDecodeLayout l{};
  l.width = 8;
  l.height = 8;
  l.total = 4096;
  l.planes = 4;
  for (int p = 0; p < 4; p++) l.plane_offset[p] = static_cast<uint32_t>(p);
  for (int x = 0; x < 8; x++)
    l.x_offset[x] = static_cast<uint32_t>(((x / 2 + 2) & 3) * 64 + ((x & 1) ? 0 : 4));
  for (int y = 0; y < 8; y++) l.y_offset[y] = static_cast<uint32_t>(y * 8);
  l.char_increment = 32 * 8;
  return l;
}
const GfxDecodeLayout neo_fix_layout = make_fix_layout();

// The sprite tiles as neo_driver_init leaves them: 16 x 16 packed pixels,
// 128 bytes a tile, over the whole region.
GfxDecodeLayout make_sprite_layout() {
  GfxDecodeLayout l{};
  l.width = 16;
  l.height = 16;
  l.total = gfx_frac(1, 1);
  l.planes = 4;
  l.plane_offset[0] = GFX_RAW;
  l.x_offset[0] = 0;
  l.y_offset[0] = 8 * 8;  // bits from one line to the next
  l.char_increment = 128 * 8;
  return l;
}
const GfxDecodeLayout neo_sprite_layout = make_sprite_layout();

uint16_t masked(uint16_t old, uint16_t data, uint32_t mem_mask) {
  return static_cast<uint16_t>((old & mem_mask) | (data & ~mem_mask));
}

void free_blocks() {
  std::free(neo_video.vram);
  neo_video.vram = nullptr;
  for (uint16_t*& bank : neo_video.palette_bank) {
    std::free(bank);
    bank = nullptr;
  }
  neo_video.palette = nullptr;
}

// The shown colours follow the words of the selected bank from the start:
// a word that is never written, or first written with the 0 it already
// holds, shows as what it holds and not as the palette's start-up colour.
void show_bank_colours() {
  for (uint32_t c = 0; c < PALETTE_WORDS; c++) neo_palette_set_color(static_cast<int>(c), neo_video.palette[c]);
  neo_video.palette_dirty = 0;
}

// A state file's bank flags as 0 or 1 and the VRAM address and modulo as
// the 16-bit registers they are.
void video_post_load() {
  neo_video.palette_bank_flag = neo_video.palette_bank_flag ? 1 : 0;
  neo_video.fix_bank = neo_video.fix_bank ? 1 : 0;
  neo_video.vram_address &= 0xffff;
  neo_video.vram_modulo &= 0xffff;
  neo_video.palette = neo_video.palette_bank[neo_video.palette_bank_flag];
  show_bank_colours();
}

void register_state() {
  const char* m = "neogeo video";
  state_save_add_u16(m, 0, "vram", neo_video.vram, VRAM_WORDS);
  state_save_add_u16(m, 0, "palette bank 0", neo_video.palette_bank[0], PALETTE_WORDS);
  state_save_add_u16(m, 0, "palette bank 1", neo_video.palette_bank[1], PALETTE_WORDS);
  state_save_add_s32(m, 0, "palette bank", &neo_video.palette_bank_flag, 1);
  state_save_add_u32(m, 0, "vram address", &neo_video.vram_address, 1);
  state_save_add_u32(m, 0, "vram modulo", &neo_video.vram_modulo, 1);
  state_save_add_s32(m, 0, "fix bank", &neo_video.fix_bank, 1);
  state_save_add_postload(video_post_load);
}

}  // namespace

const GfxDecodeEntry neo_gfx_decode[] = {
    {NEO_REGION_FIX, 0x00000, &neo_fix_layout, 0, 16},
    {NEO_REGION_FIX, 0x20000, &neo_fix_layout, 0, 16},
    {NEO_REGION_SPRITES, 0, &neo_sprite_layout, 0, 256},
    {-1, 0, nullptr, 0, 0},
};

int neo_vh_start() {
  const GfxSet* sprites = Machine->gfx[2];
  neo_video.sprite_elements = sprites ? sprites->total : 0;
  neo_video.sprite_bank1 = neo_video.sprite_elements > 0x10000;
  neo_video.sprite_bank2 = neo_video.sprite_elements > 0x20000;
  neo_video.sprite_bank3 = neo_video.sprite_elements > 0x40000;

  free_blocks();
  // Both banks start cleared, so that nothing reads or shows the heap's
  // old contents before the game's first writes.
  neo_video.palette_bank[0] = static_cast<uint16_t*>(std::calloc(PALETTE_WORDS, 2));
  neo_video.palette_bank[1] = static_cast<uint16_t*>(std::calloc(PALETTE_WORDS, 2));
  neo_video.vram = static_cast<uint16_t*>(std::calloc(VRAM_WORDS, 2));
  if (!neo_video.palette_bank[0] || !neo_video.palette_bank[1] || !neo_video.vram) {
    free_blocks();
    neo_driver_free();
    return 1;
  }
  neo_video.palette = neo_video.palette_bank[0];
  neo_video.palette_bank_flag = 0;
  neo_video.vram_modulo = 1;
  neo_video.vram_address = 0;
  neo_video.fix_bank = 0;
  neo_video.last_drawn_line = 0;
  show_bank_colours();
  register_state();
  return 0;
}

void neo_vh_stop() {
  free_blocks();
  neo_driver_free();
}

// --- Ports ------------------------------------------------------------------

void neo_vram_address_16_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  neo_video.vram_address = masked(static_cast<uint16_t>(neo_video.vram_address), data, mem_mask);
}

void neo_vram_modulo_16_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  neo_video.vram_modulo = masked(static_cast<uint16_t>(neo_video.vram_modulo), data, mem_mask);
}

uint16_t neo_vram_modulo_16_r(uint32_t, uint32_t) { return static_cast<uint16_t>(neo_video.vram_modulo); }

uint16_t neo_vram_data_16_r(uint32_t, uint32_t) {
  return neo_video.vram ? neo_video.vram[neo_video.vram_address & 0xffff] : 0xffff;
}

void neo_vram_data_16_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  uint32_t a = neo_video.vram_address & 0xffff;
  if (neo_video.vram) neo_video.vram[a] = masked(neo_video.vram[a], data, mem_mask);
  // The address steps by the modulo within its half of the video RAM.
  neo_video.vram_address = (a & 0x8000) | ((a + neo_video.vram_modulo) & 0x7fff);
}

uint16_t neo_palette_16_r(uint32_t offset, uint32_t) {
  return neo_video.palette ? neo_video.palette[offset % PALETTE_WORDS] : 0xffff;
}

void neo_palette_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  if (!neo_video.palette) return;
  const uint32_t color = offset % PALETTE_WORDS;
  uint16_t& w = neo_video.palette[color];
  const uint16_t old = w;
  w = masked(w, data, mem_mask);
  if (w != old) neo_palette_set_color(static_cast<int>(color), w);
}

namespace {
void select_palette_bank(int bank) {
  if (neo_video.palette_bank_flag == bank) return;
  neo_video.palette_bank_flag = bank;
  neo_video.palette = neo_video.palette_bank[bank];
  neo_video.palette_dirty = 1;
}
}  // namespace

void neo_palette_bank0_16_w(uint32_t, uint16_t, uint32_t) { select_palette_bank(0); }
void neo_palette_bank1_16_w(uint32_t, uint16_t, uint32_t) { select_palette_bank(1); }
void neo_fix_select_board_16_w(uint32_t, uint16_t, uint32_t) { neo_video.fix_bank = 1; }
void neo_fix_select_game_16_w(uint32_t, uint16_t, uint32_t) { neo_video.fix_bank = 0; }
