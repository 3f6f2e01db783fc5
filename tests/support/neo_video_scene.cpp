/*
 * Draws tile art into its own buffers, starts the Neo-Geo video on them, and turns the resulting
 * bitmap into text that a test can compare. Art belongs before start(), which hands the buffers
 * over as memory regions and decodes the graphics. Sprites, fix tiles and colours are then written
 * to video RAM and the palette, so they come after it. picture() depends on the colours that
 * start() sets, and the destructor stops whatever was started and restores Machine.
 */
#include "support/neo_video_scene.h"

#include <cstring>

#include "common.h"
#include "drivers/neogeo.h"
#include "support/display_rig.h"
#include "osdepend.h"
#include "state.h"
#include "support/bitmap_helper.h"
#include "video/gfx.h"
#include "video/palette.h"
#include "video/pixel.h"

namespace zolt_test {

namespace {

constexpr uint32_t kFixBytes = 0x40000;  // two sets of 4096 tiles of 32 bytes

// Advances the caller's seed in place. The low eight bits are dropped because in a generator
// modulo a power of two they repeat after short periods, which would show in the small remainders
// taken below.
uint32_t lcg(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// Characters other than 0-9 and a-f give pen 0, so '.' can stand for an empty pixel in the art.
int pen_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

NeoVideoScene::NeoVideoScene(uint32_t sprite_tiles)
    : fix_(kFixBytes), sprites_(static_cast<size_t>(sprite_tiles) * 128), shrink_(0x10000) {
  saved_ = *Machine;
  zolt_test::display_run_reset();  // the display opens on the PC models and shows nowhere
  // Row zy spreads its first zy + 1 entries evenly over 256 lines and fills the rest with 0xff.
  // For zy = 127, entry 1 is 2, entry 127 is 254 and entry 128 is 0xff; for zy = 255 each entry
  // equals its index.
  for (int zy = 0; zy < 256; zy++)
    for (int k = 0; k < 256; k++) shrink_[zy * 256 + k] = static_cast<uint8_t>(k <= zy ? k * 256 / (zy + 1) : 0xff);
}

NeoVideoScene::~NeoVideoScene() {
  if (video_) neo_vh_stop();
  if (gfx_)
    for (GfxSet*& g : Machine->gfx) {
      gfxset_free(g);
      g = nullptr;
    }
  if (palette_) palette_destroy();
  osd_close_display();
  free_bitmap(bitmap_);
  state_save_clear_all();
  *Machine = saved_;
  // Has to follow the restore, so that the choice is made for the old Machine settings again.
  select_pixel_functions();
}

// A tile takes 128 bytes, 8 to a row, with the even pixel in the low nibble. Pixel k = 5, l = 3 of
// tile 2 is the high nibble of byte 256 + 24 + 2 = 282.
void NeoVideoScene::sprite_pixel(uint32_t tile, int k, int l, int pen) {
  uint8_t& b = sprites_[tile * 128 + l * 8 + k / 2];
  b = (k & 1) ? static_cast<uint8_t>((b & 0x0f) | pen << 4) : static_cast<uint8_t>((b & 0xf0) | pen);
}

// Rows or characters beyond 16 are ignored, and pixels the art does not reach keep their old
// value.
void NeoVideoScene::sprite_art(uint32_t tile, const std::vector<std::string>& rows) {
  for (int l = 0; l < 16 && l < static_cast<int>(rows.size()); l++)
    for (int k = 0; k < 16 && k < static_cast<int>(rows[l].size()); k++) sprite_pixel(tile, k, l, pen_of(rows[l][k]));
}

void NeoVideoScene::sprite_solid(uint32_t tile, int pen) {
  for (int l = 0; l < 16; l++)
    for (int k = 0; k < 16; k++) sprite_pixel(tile, k, l, pen);
}

// Fix tiles are stored by column pairs: byte ((x / 2 + 2) & 3) * 8 + y
// holds pixels x & ~1 (low nibble) and x | 1 (high nibble) of row y.
void NeoVideoScene::fix_art(int bank, uint32_t tile, const std::vector<std::string>& rows) {
  uint8_t* t = fix_.data() + bank * 0x20000 + tile * 32;
  for (int y = 0; y < 8 && y < static_cast<int>(rows.size()); y++)
    for (int x = 0; x < 8 && x < static_cast<int>(rows[y].size()); x++) {
      // For x = 5, y = 3 the column pair is (2 + 2) & 3 = 0, so the pixel is the high nibble of
      // byte 3; x = 0 in the same row is in byte 19.
      uint8_t& b = t[((x / 2 + 2) & 3) * 8 + y];
      const int pen = pen_of(rows[y][x]);
      b = (x & 1) ? static_cast<uint8_t>((b & 0x0f) | pen << 4) : static_cast<uint8_t>((b & 0xf0) | pen);
    }
}

// Tile 0 is left as it was in both sets. About a quarter of the sprite pixels and a third of the
// fix pixels come out as pen 0.
void NeoVideoScene::random_tiles(uint32_t seed) {
  const uint32_t tiles = static_cast<uint32_t>(sprites_.size() / 128);
  for (uint32_t t = 1; t < tiles; t++)
    for (int l = 0; l < 16; l++)
      for (int k = 0; k < 16; k++) sprite_pixel(t, k, l, lcg(seed) % 4 == 0 ? 0 : 1 + static_cast<int>(lcg(seed) % 15));
  std::vector<std::string> rows(8, std::string(8, '.'));
  // Stops at 64 because random_scene() picks its fix tiles from 0 to 63.
  for (uint32_t t = 1; t < 64; t++) {
    for (std::string& r : rows)
      for (char& c : r) c = lcg(seed) % 3 == 0 ? '.' : "123456789abcdef"[lcg(seed) % 15];
    fix_art(0, t, rows);
  }
}

// Each flag is set right after its part has started, so the destructor can clean up after a return
// of false at any point.
bool NeoVideoScene::start(const MachineDefinition* machine, int depth, int orientation) {
  state_save_clear_all();
  for (MemoryRegion& r : Machine->regions) r = MemoryRegion{};
  Machine->regions[0] = MemoryRegion{fix_.data(), static_cast<uint32_t>(fix_.size()), NEO_REGION_FIX, 0};
  Machine->regions[1] = MemoryRegion{sprites_.data(), static_cast<uint32_t>(sprites_.size()), NEO_REGION_SPRITES, 0};
  Machine->regions[2] = MemoryRegion{shrink_.data(), static_cast<uint32_t>(shrink_.size()), NEO_REGION_SHRINK, 0};
  Machine->machine = machine;
  Machine->color_depth = depth;
  Machine->orientation = orientation;
  Machine->ui_font = nullptr;
  for (GfxSet*& g : Machine->gfx) g = nullptr;
  // Follows the new depth and orientation, before anything is drawn with them.
  select_pixel_functions();

  // With the axes swapped, the display is 224 by 304 and the bitmap's sides change places too.
  const bool swap = orientation & ORIENTATION_SWAP_XY;
  if (osd_open_display(swap ? 224 : 304, swap ? 304 : 224, depth, 60, static_cast<int>(machine->video_attributes),
                       orientation) != 0)
    return false;
  if (palette_create() != 0) return false;
  palette_ = true;
  if (gfx_decode_sets(machine->gfx_decode) != 0) return false;
  gfx_ = true;
  bitmap_ = make_bitmap(swap ? machine->screen_height : machine->screen_width,
                        swap ? machine->screen_width : machine->screen_height, depth);
  Machine->screen_bitmap = bitmap_;
  Machine->visible_area = machine->default_visible_area;
  if (palette_init_colors() != 0) return false;
  neo_irq = neo_irq_power_on;
  if (neo_vh_start() != 0) return false;
  video_ = true;
  // Gives the three palettes that legend() knows a different colour word for each pen, and entry
  // 4095 one of its own, so that a pixel can be traced back to its pen.
  for (int c = 0x10; c < 0x40; c++) set_color(c, static_cast<uint16_t>(c));
  set_color(4095, 0x0555);
  return true;
}

// The three tables lie 0x200 words apart, so i must stay below 0x200.
void NeoVideoScene::sprite_words(int i, uint16_t s2, uint16_t s3, uint16_t s4) {
  neo_video.vram[0x8000 + i] = s2;
  neo_video.vram[0x8200 + i] = s3;
  neo_video.vram[0x8400 + i] = s4;
}

// The vertical position is stored as 0x200 - top in nine bits above the height: top 16 with height
// 2 gives 0x1f0 << 7 | 2 = 0xf802. A negative x wraps, so -8 becomes 0x1f8.
void NeoVideoScene::sprite(int i, int x, int top, int height, int zx, int zy, Tiles tiles) {
  sprite_words(i, static_cast<uint16_t>(zx << 8 | zy), static_cast<uint16_t>(((0x200 - top) & 0x1ff) << 7 | height),
               static_cast<uint16_t>((x & 0x1ff) << 7));
  int t = 0;
  for (const auto& [number, attributes] : tiles) {
    // Each sprite has 64 words, or 32 pairs of number and attributes, so a longer list would run
    // into the next sprite. Pairs after the list's end keep their old words.
    neo_video.vram[i * 64 + 2 * t] = number;
    neo_video.vram[i * 64 + 2 * t + 1] = attributes;
    t++;
  }
}

void NeoVideoScene::chained(int i, int zx, Tiles tiles) {
  sprite(i, 0, 0, 0, zx, 0, tiles);
  // Replaces the position word that sprite() wrote with the chain bit alone, which attaches this
  // sprite to sprite i - 1. The zeros passed for place, height and vertical zoom are therefore
  // only fillers.
  neo_video.vram[0x8200 + i] = 0x40;
}

void NeoVideoScene::random_scene(uint32_t seed) {
  for (int i = 0; i < 384; i++) {
    const uint32_t r = lcg(seed);
    // Sprite 0 has no predecessor to attach to, so it is never chained.
    const bool chain = i > 0 && r % 4 == 0;
    // Heights run from 0 to 33 and so include one above the 32 tiles a sprite has.
    const int height = static_cast<int>(lcg(seed) % 34);
    sprite_words(i, static_cast<uint16_t>((lcg(seed) % 16) << 8 | lcg(seed) % 256),
                 static_cast<uint16_t>((lcg(seed) & 0x1ff) << 7 | (chain ? 0x40 : 0) | height),
                 static_cast<uint16_t>((lcg(seed) % 0x200) << 7));
    for (int w = 0; w < 64; w += 2) {
      neo_video.vram[i * 64 + w] = static_cast<uint16_t>(lcg(seed) % 0x10000);
      neo_video.vram[i * 64 + w + 1] = static_cast<uint16_t>(lcg(seed) % 0x10000);
    }
  }
  for (int column = 0; column < 40; column++)
    for (int row = 0; row < 32; row++) fix_tile(column, row, static_cast<uint16_t>(lcg(seed) % 64), lcg(seed) % 16);
  // Replaces the colours set by start() as well, after which the letters of legend() no longer
  // identify pens.
  for (int c = 0; c < 4096; c++) set_color(c, static_cast<uint16_t>(lcg(seed) & 0x7fff));
}

void NeoVideoScene::fix_tile(int column, int row, uint16_t tile, int color) {
  // Stored column by column, with the colour in the top four bits: column 2, row 3, tile 0x12 in
  // colour 5 puts 0x5012 at 0x7043.
  neo_video.vram[0x7000 + column * 32 + row] = static_cast<uint16_t>(color << 12 | (tile & 0xfff));
}

void NeoVideoScene::set_color(int color, uint16_t word) { neo_palette_16_w(static_cast<uint32_t>(color), word, 0); }

// Pens 1-15 of palette 1 show as 1-9 and a-f, those of palette 2 as g-u and those of palette 3 as
// A-O. The entry 4095 is tested first and shows as '.'; a pixel that matches none gives '?'.
char NeoVideoScene::legend(uint32_t pixel) const {
  if (pixel == Machine->pens[4095]) return '.';
  for (int p = 1; p < 16; p++) {
    if (pixel == Machine->pens[0x10 + p]) return "0123456789abcdef"[p];
    if (pixel == Machine->pens[0x20 + p]) return static_cast<char>('g' + p - 1);
    if (pixel == Machine->pens[0x30 + p]) return static_cast<char>('A' + p - 1);
  }
  return '?';
}

// Coordinates are those of the bitmap itself, and every row ends with a line feed, including the
// last.
std::string NeoVideoScene::picture(int x0, int y0, int width, int height) const {
  std::string out;
  for (int y = y0; y < y0 + height; y++) {
    for (int x = x0; x < x0 + width; x++) out += legend(get_pixel(bitmap_, x, y));
    out += '\n';
  }
  return out;
}

}  // namespace zolt_test
