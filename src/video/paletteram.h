// Palette-RAM handlers: memory-map handlers for drivers whose palette RAM
// holds one packed colour per byte, byte pair or word. A write stores the data
// and sets the colour it encodes; a read gives the stored data back.
#pragma once

#include <cstdint>

#include "memory.h"

// The driver points these at its palette RAM. palette_ram_2 holds the high
// bytes of the split formats; the 16- and 32-bit RAMs are in host word order.
extern uint8_t* palette_ram;
extern uint8_t* palette_ram_2;
extern uint16_t* palette_ram16;
extern uint16_t* palette_ram16_2;
extern uint32_t* palette_ram32;

uint8_t palette_ram_r(uint32_t offset);
uint8_t palette_ram_2_r(uint32_t offset);
uint16_t palette_ram16_word_r(uint32_t offset, uint32_t mem_mask);
uint16_t palette_ram16_2_word_r(uint32_t offset, uint32_t mem_mask);
uint32_t palette_ram32_dword_r(uint32_t offset, uint32_t mem_mask);

namespace paletteram_detail {

struct Rgb {
  uint8_t r, g, b;
};
using Decoder = Rgb (*)(uint32_t data);

constexpr uint8_t gun3(uint32_t v) {
  return static_cast<uint8_t>(0x21 * (v & 1) + 0x47 * ((v >> 1) & 1) + 0x97 * ((v >> 2) & 1));
}
// A 2-bit gun on the two upper weights of the 3-bit one.
constexpr uint8_t gun2(uint32_t v) { return static_cast<uint8_t>(0x47 * (v & 1) + 0x97 * ((v >> 1) & 1)); }
constexpr uint8_t gun4(uint32_t v) { return static_cast<uint8_t>((v & 0x0F) * 0x11); }
constexpr uint8_t gun5(uint32_t v) { return static_cast<uint8_t>(((v & 0x1F) << 3) | ((v & 0x1F) >> 2)); }
// Guns of the intensity formats: factor 0, then 3 to 17, times the raw gun.
constexpr uint8_t gun_intensity(uint32_t v, uint32_t i) {
  return static_cast<uint8_t>((v & 0x0F) * ((i & 0x0F) == 0 ? 0 : (i & 0x0F) + 2));
}
// A packed 4-bit or 5-bit format given by the shifts of its three guns.
template <int R, int G, int B>
constexpr Rgb rgb4(uint32_t d) {
  return {gun4(d >> R), gun4(d >> G), gun4(d >> B)};
}
template <int R, int G, int B>
constexpr Rgb rgb5(uint32_t d) {
  return {gun5(d >> R), gun5(d >> G), gun5(d >> B)};
}

constexpr Rgb BBGGGRRR(uint32_t d) { return {gun3(d), gun3(d >> 3), gun2(d >> 6)}; }
constexpr Rgb RRRGGGBB(uint32_t d) { return {gun3(d >> 5), gun3(d >> 2), gun2(d)}; }
constexpr Rgb BBBGGGRR(uint32_t d) { return {static_cast<uint8_t>((d & 3) * 85), gun3(d >> 2), gun3(d >> 5)}; }
constexpr uint8_t gun_iibbggrr(uint32_t g, uint32_t i) {
  return static_cast<uint8_t>((g & 3) == 0 ? 0 : (((g & 3) << 2) | (i & 3)) * 0x11);
}
constexpr Rgb IIBBGGRR(uint32_t d) {
  return {gun_iibbggrr(d, d >> 6), gun_iibbggrr(d >> 2, d >> 6), gun_iibbggrr(d >> 4, d >> 6)};
}
constexpr Rgb BBGGRRII(uint32_t d) {
  return {gun4(d), gun4(((d >> 2) & 0x0C) | (d & 3)), gun4(((d >> 4) & 0x0C) | (d & 3))};
}
constexpr Rgb IIIIRRRRGGGGBBBB(uint32_t d) {
  return {gun_intensity(d >> 8, d >> 12), gun_intensity(d >> 4, d >> 12), gun_intensity(d, d >> 12)};
}
constexpr Rgb RRRRGGGGBBBBIIII(uint32_t d) {
  return {gun_intensity(d >> 12, d), gun_intensity(d >> 8, d), gun_intensity(d >> 4, d)};
}
constexpr Rgb RRRRGGGGBBBBRGBx(uint32_t d) {
  return {gun5(((d >> 11) & 0x1E) | ((d >> 3) & 1)), gun5(((d >> 7) & 0x1E) | ((d >> 2) & 1)),
          gun5(((d >> 3) & 0x1E) | ((d >> 1) & 1))};
}

// Sets the colour and, for the formats that need 6-bit guns, reminds the
// driver when its video attributes do not ask for them.
void set_color(int color, Rgb c, bool needs_6bits);

template <Decoder D, bool Needs6 = false>
void byte_w(uint32_t offset, uint8_t data) {
  palette_ram[offset] = data;
  set_color(static_cast<int>(offset), D(data), Needs6);
}
// Byte pairs: colour offset >> 1; in _le the even byte is the low byte.
template <Decoder D>
void le_w(uint32_t offset, uint8_t data) {
  palette_ram[offset] = data;
  const uint32_t even = offset & ~1u;
  set_color(static_cast<int>(offset >> 1), D(palette_ram[even] | (palette_ram[even + 1] << 8)), false);
}
template <Decoder D>
void be_w(uint32_t offset, uint8_t data) {
  palette_ram[offset] = data;
  const uint32_t even = offset & ~1u;
  set_color(static_cast<int>(offset >> 1), D((palette_ram[even] << 8) | palette_ram[even + 1]), false);
}
// Split formats: the low byte in palette_ram, the high one in palette_ram_2.
template <Decoder D>
void split_lo_w(uint32_t offset, uint8_t data) {
  palette_ram[offset] = data;
  set_color(static_cast<int>(offset), D(palette_ram[offset] | (palette_ram_2[offset] << 8)), false);
}
template <Decoder D>
void split_hi_w(uint32_t offset, uint8_t data) {
  palette_ram_2[offset] = data;
  set_color(static_cast<int>(offset), D(palette_ram[offset] | (palette_ram_2[offset] << 8)), false);
}
inline uint16_t combine(uint16_t old, uint16_t data, uint32_t mem_mask) {
  return static_cast<uint16_t>((old & mem_mask) | (data & ~mem_mask));
}
template <Decoder D, bool Needs6 = false>
void word_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  palette_ram16[offset] = combine(palette_ram16[offset], data, mem_mask);
  set_color(static_cast<int>(offset), D(palette_ram16[offset]), Needs6);
}
// Word pairs: xxxxxxxxRRRRRRRR then GGGGGGGGBBBBBBBB, colour offset >> 1.
void word_pair_w(uint32_t offset, uint16_t data, uint32_t mem_mask);

}  // namespace paletteram_detail

// One writer per format and kind, named palette_ram_<layout>_<kind>_w.
#define ZOLT_PALETTE_RAM_W(name, kind, ...) inline constexpr auto name = &paletteram_detail::kind<__VA_ARGS__>
namespace palram_fmt = paletteram_detail;

ZOLT_PALETTE_RAM_W(palette_ram_BBGGGRRR_w, byte_w, palram_fmt::BBGGGRRR);
ZOLT_PALETTE_RAM_W(palette_ram_RRRGGGBB_w, byte_w, palram_fmt::RRRGGGBB);
ZOLT_PALETTE_RAM_W(palette_ram_BBBGGGRR_w, byte_w, palram_fmt::BBBGGGRR);
ZOLT_PALETTE_RAM_W(palette_ram_IIBBGGRR_w, byte_w, palram_fmt::IIBBGGRR);
ZOLT_PALETTE_RAM_W(palette_ram_BBGGRRII_w, byte_w, palram_fmt::BBGGRRII);

ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBGGGGRRRR_le_w, le_w, palram_fmt::rgb4<0, 4, 8>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBGGGGRRRR_be_w, be_w, palram_fmt::rgb4<0, 4, 8>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBGGGGRRRR_split_lo_w, split_lo_w, palram_fmt::rgb4<0, 4, 8>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBGGGGRRRR_split_hi_w, split_hi_w, palram_fmt::rgb4<0, 4, 8>);
ZOLT_PALETTE_RAM_W(palette_ram16_xxxxBBBBGGGGRRRR_word_w, word_w, palram_fmt::rgb4<0, 4, 8>);

ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBRRRRGGGG_le_w, le_w, palram_fmt::rgb4<4, 0, 8>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBRRRRGGGG_be_w, be_w, palram_fmt::rgb4<4, 0, 8>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBRRRRGGGG_split_lo_w, split_lo_w, palram_fmt::rgb4<4, 0, 8>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxBBBBRRRRGGGG_split_hi_w, split_hi_w, palram_fmt::rgb4<4, 0, 8>);

ZOLT_PALETTE_RAM_W(palette_ram_xxxxRRRRBBBBGGGG_split_lo_w, split_lo_w, palram_fmt::rgb4<8, 0, 4>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxRRRRBBBBGGGG_split_hi_w, split_hi_w, palram_fmt::rgb4<8, 0, 4>);

ZOLT_PALETTE_RAM_W(palette_ram_xxxxRRRRGGGGBBBB_le_w, le_w, palram_fmt::rgb4<8, 4, 0>);
ZOLT_PALETTE_RAM_W(palette_ram_xxxxRRRRGGGGBBBB_be_w, be_w, palram_fmt::rgb4<8, 4, 0>);
ZOLT_PALETTE_RAM_W(palette_ram16_xxxxRRRRGGGGBBBB_word_w, word_w, palram_fmt::rgb4<8, 4, 0>);

// A byte pair read as BBBBxxxxRRRRGGGG, and the split pair and word read as
// RRRRGGGGBBBBxxxx.
ZOLT_PALETTE_RAM_W(palette_ram_BBBBxxxxRRRRGGGG_le_w, le_w, palram_fmt::rgb4<4, 0, 12>);
ZOLT_PALETTE_RAM_W(palette_ram_RRRRGGGGBBBBxxxx_split_lo_w, split_lo_w, palram_fmt::rgb4<12, 8, 4>);
ZOLT_PALETTE_RAM_W(palette_ram_RRRRGGGGBBBBxxxx_split_hi_w, split_hi_w, palram_fmt::rgb4<12, 8, 4>);
ZOLT_PALETTE_RAM_W(palette_ram16_RRRRGGGGBBBBxxxx_word_w, word_w, palram_fmt::rgb4<12, 8, 4>);

// A byte pair read as RRRRxxxxBBBBGGGG, and the split pair and word read as
// BBBBGGGGRRRRxxxx.
ZOLT_PALETTE_RAM_W(palette_ram_RRRRxxxxBBBBGGGG_le_w, le_w, palram_fmt::rgb4<12, 0, 4>);
ZOLT_PALETTE_RAM_W(palette_ram_BBBBGGGGRRRRxxxx_split_lo_w, split_lo_w, palram_fmt::rgb4<4, 8, 12>);
ZOLT_PALETTE_RAM_W(palette_ram_BBBBGGGGRRRRxxxx_split_hi_w, split_hi_w, palram_fmt::rgb4<4, 8, 12>);
ZOLT_PALETTE_RAM_W(palette_ram16_BBBBGGGGRRRRxxxx_word_w, word_w, palram_fmt::rgb4<4, 8, 12>);

ZOLT_PALETTE_RAM_W(palette_ram_xBBBBBGGGGGRRRRR_le_w, le_w, palram_fmt::rgb5<0, 5, 10>);
ZOLT_PALETTE_RAM_W(palette_ram_xBBBBBGGGGGRRRRR_be_w, be_w, palram_fmt::rgb5<0, 5, 10>);
ZOLT_PALETTE_RAM_W(palette_ram16_xBBBBBGGGGGRRRRR_word_w, word_w, palram_fmt::rgb5<0, 5, 10>);

ZOLT_PALETTE_RAM_W(palette_ram_xRRRRRGGGGGBBBBB_le_w, le_w, palram_fmt::rgb5<10, 5, 0>);
ZOLT_PALETTE_RAM_W(palette_ram16_xRRRRRGGGGGBBBBB_word_w, word_w, palram_fmt::rgb5<10, 5, 0>);

ZOLT_PALETTE_RAM_W(palette_ram16_xGGGGGRRRRRBBBBB_word_w, word_w, palram_fmt::rgb5<5, 10, 0>);

ZOLT_PALETTE_RAM_W(palette_ram_RRRRRGGGGGBBBBBx_le_w, le_w, palram_fmt::rgb5<11, 6, 1>);
ZOLT_PALETTE_RAM_W(palette_ram16_RRRRRGGGGGBBBBBx_word_w, word_w, palram_fmt::rgb5<11, 6, 1>);

ZOLT_PALETTE_RAM_W(palette_ram16_IIIIRRRRGGGGBBBB_word_w, word_w, palram_fmt::IIIIRRRRGGGGBBBB, true);
ZOLT_PALETTE_RAM_W(palette_ram16_RRRRGGGGBBBBIIII_word_w, word_w, palram_fmt::RRRRGGGGBBBBIIII, true);
ZOLT_PALETTE_RAM_W(palette_ram16_RRRRGGGGBBBBRGBx_word_w, word_w, palram_fmt::RRRRGGGGBBBBRGBx);

inline constexpr write16_handler palette_ram16_xrgb_word_pair_w = &paletteram_detail::word_pair_w;

#undef ZOLT_PALETTE_RAM_W
