// The Neo-Geo video on its own, for the renderer's tests and benchmark: the
// fix, sprite and shrink regions built in memory, the palette and the gfx
// sets made as the video open makes them, a screen bitmap, the driver's
// video started; helpers that put tiles, sprites and fix tiles in place and
// read the drawn picture back as text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"

namespace zolt_test {

class NeoVideoScene {
 public:
  // `sprite_tiles` 16 x 16 tiles in region 0x8a; the shrink table follows
  // the standard form (line k of zy shows source line k * 256 / (zy + 1)
  // while k <= zy, else 0xff).
  explicit NeoVideoScene(uint32_t sprite_tiles = 64);
  ~NeoVideoScene();
  NeoVideoScene(const NeoVideoScene&) = delete;
  NeoVideoScene& operator=(const NeoVideoScene&) = delete;

  // Tiles, before start(): pens 0-15 of sprite tile pixels (k across, l
  // down), of fix tiles of bank 0 (the game's) or 1 (the board's). Art rows
  // hold hex digits with '.' for pen 0.
  void sprite_pixel(uint32_t tile, int k, int l, int pen);
  void sprite_art(uint32_t tile, const std::vector<std::string>& rows);
  void sprite_solid(uint32_t tile, int pen);
  void fix_art(int bank, uint32_t tile, const std::vector<std::string>& rows);
  // Every sprite tile but tile 0 and fix tiles 1-63 of the game's bank with
  // pseudo-random pens, about a quarter of them 0.
  void random_tiles(uint32_t seed);

  // Palette, gfx sets, bitmap and the video start, with the machine's
  // orientation and screen depth; colours 0x10-0x3f get the palette words
  // 0x10-0x3f and colour 4095 the word 0x0555. False on a failure.
  bool start(const MachineDefinition* machine, int depth = 16, int orientation = 0);

  // Video RAM, after start(). Tiles are {tile number word, attribute word}.
  using Tiles = std::initializer_list<std::pair<uint16_t, uint16_t>>;
  void sprite(int i, int x, int top, int height, int zx, int zy, Tiles tiles);
  // Chained to the previous sprite (position, height and zy from it).
  void chained(int i, int zx, Tiles tiles);
  void sprite_words(int i, uint16_t s2, uint16_t s3, uint16_t s4);
  void fix_tile(int column, int row, uint16_t tile, int color);
  void set_color(int color, uint16_t word);
  // All 384 sprites and the whole fix map from a seed: every shrink, chains,
  // flips, auto-animation and tile-bank bits, x positions that wrap.
  void random_scene(uint32_t seed);

  // The drawn picture as text, in game coordinates: '.' colour 4095, hex
  // digits colour 0x10 + pen, 'g'-'u' colour 0x20 + pen (pen 1 = 'g'), 'A'-'O'
  // colour 0x30 + pen; '?' any other pixel.
  std::string picture(int x0, int y0, int width, int height) const;
  char legend(uint32_t pixel) const;

  Bitmap* bitmap() const { return bitmap_; }
  std::vector<uint8_t>& sprite_rom() { return sprites_; }
  std::vector<uint8_t>& shrink_rom() { return shrink_; }
  std::vector<uint8_t>& fix_rom() { return fix_; }

 private:
  MachineState saved_{};
  std::vector<uint8_t> fix_, sprites_, shrink_;
  Bitmap* bitmap_ = nullptr;
  bool palette_ = false, gfx_ = false, video_ = false;
};

}  // namespace zolt_test
