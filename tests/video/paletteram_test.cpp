/*
 * Checks that a write to palette RAM becomes the right colour. The tests call write handlers,
 * which store the value in one of the fixture's RAM arrays and decode it, then read the colour
 * back with palette_color_get. The palette and the global palette RAM pointers must be set up
 * before a handler runs, and they are torn down after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver.h"
#include "state.h"
#include "ui/ui.h"
#include "video/palette.h"
#include "video/paletteram.h"

namespace {

struct Rgb {
  // Ints show as numbers in a failed check, where a stream would print uint8_t as a character.
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
Rgb color_of(int c) {
  uint8_t r, g, b;
  palette_color_get(c, &r, &g, &b);
  return {r, g, b};
}

class PaletteRamTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  MachineDefinition md{};
  uint8_t ram[64] = {};
  uint8_t ram2[64] = {};
  uint16_t ram16[32] = {};

  void SetUp() override {
    state_save_clear_all();
    ui_clear_message();
    Machine->machine = &md;
    Machine->color_depth = 16;
    md.total_colors = 64;
    md.video_attributes = VIDEO_NEEDS_6BITS_PER_GUN;
    // A fatal failure here makes GoogleTest skip the test body, so no handler runs without a
    // palette.
    ASSERT_EQ(palette_create(), 0);
    palette_ram = ram;
    palette_ram_2 = ram2;
    palette_ram16 = ram16;
  }
  void TearDown() override {
    palette_destroy();
    state_save_clear_all();
    ui_clear_message();
    // The arrays die with the fixture, so the globals must not go on pointing at them.
    palette_ram = palette_ram_2 = nullptr;
    palette_ram16 = nullptr;
    *Machine = saved;
  }
};

// One handler call and its expected colour. Either w8 or w16 is null, and the loop calls the
// other; mask reaches only w16.
struct Write {
  const char* name;
  write8_handler w8;
  write16_handler w16;
  uint32_t offset;
  uint32_t data;
  uint32_t mask;  // 16-bit bus: the bits the write keeps
  int color;
  Rgb expected;
};

// A 4-bit gun is expected times 17: 0x0F80 has blue 15, green 8, red 0, giving 255, 136, 0. A
// 5-bit gun v is expected as v << 3 | v >> 2, so 16 gives 132.
TEST_F(PaletteRamTest, EachFormatDecodesItsGuns) {
  // In the word formats the intensity scales the guns: 0xF101 has intensity 1, factor 3, so red is
  // 15 * 3 = 45. In the byte formats it supplies the low two bits: 0xC1 has red 1 and intensity 3,
  // giving 7 * 17 = 119. There a zero gun stays 0, but in BBGGRRII it does not: 0x92 gives red 2 *
  // 17 = 34.
  const Write cases[] = {
      {"xxxxBBBBGGGGRRRR word", nullptr, palette_ram16_xxxxBBBBGGGGRRRR_word_w, 5, 0x0F80, 0, 5, {0, 136, 255}},
      {"xBBBBBGGGGGRRRRR white", nullptr, palette_ram16_xBBBBBGGGGGRRRRR_word_w, 1, 0x7FFF, 0, 1, {255, 255, 255}},
      {"xBBBBBGGGGGRRRRR red 1", nullptr, palette_ram16_xBBBBBGGGGGRRRRR_word_w, 2, 0x0001, 0, 2, {8, 0, 0}},
      {"xRRRRRGGGGGBBBBB", nullptr, palette_ram16_xRRRRRGGGGGBBBBB_word_w, 3, 0x7C1F, 0, 3, {255, 0, 255}},
      {"xGGGGGRRRRRBBBBB", nullptr, palette_ram16_xGGGGGRRRRRBBBBB_word_w, 3, 0x7C00, 0, 3, {0, 255, 0}},
      {"RRRRRGGGGGBBBBBx", nullptr, palette_ram16_RRRRRGGGGGBBBBBx_word_w, 3, 0x8001, 0, 3, {132, 0, 0}},
      {"RRRRGGGGBBBBxxxx", nullptr, palette_ram16_RRRRGGGGBBBBxxxx_word_w, 4, 0x12F0, 0, 4, {17, 34, 255}},
      {"BBBBGGGGRRRRxxxx", nullptr, palette_ram16_BBBBGGGGRRRRxxxx_word_w, 4, 0x12F0, 0, 4, {255, 34, 17}},
      {"xxxxRRRRGGGGBBBB", nullptr, palette_ram16_xxxxRRRRGGGGBBBB_word_w, 4, 0xF123, 0, 4, {17, 34, 51}},
      {"IIIIRRRRGGGGBBBB factor 17", nullptr, palette_ram16_IIIIRRRRGGGGBBBB_word_w, 6, 0xFF81, 0, 6, {255, 136, 17}},
      {"IIIIRRRRGGGGBBBB factor 0", nullptr, palette_ram16_IIIIRRRRGGGGBBBB_word_w, 6, 0x0FFF, 0, 6, {0, 0, 0}},
      {"RRRRGGGGBBBBIIII factor 3", nullptr, palette_ram16_RRRRGGGGBBBBIIII_word_w, 7, 0xF101, 0, 7, {45, 3, 0}},
      {"RRRRGGGGBBBBRGBx", nullptr, palette_ram16_RRRRGGGGBBBBRGBx_word_w, 8, 0xF00A, 0, 8, {255, 0, 8}},
      // The mask keeps the bits it names (here the high byte, 0).
      {"word mask keeps bits", nullptr, palette_ram16_xxxxBBBBGGGGRRRR_word_w, 9, 0xFFFF, 0xFF00, 9, {255, 255, 0}},
      {"BBGGGRRR", palette_ram_BBGGGRRR_w, nullptr, 10, 0xC7, 0, 10, {255, 0, 222}},
      {"RRRGGGBB", palette_ram_RRRGGGBB_w, nullptr, 11, 0x21, 0, 11, {33, 0, 71}},
      {"BBBGGGRR", palette_ram_BBBGGGRR_w, nullptr, 12, 0xE2, 0, 12, {170, 0, 255}},
      {"IIBBGGRR zero gun stays 0", palette_ram_IIBBGGRR_w, nullptr, 13, 0xC1, 0, 13, {119, 0, 0}},
      {"BBGGRRII", palette_ram_BBGGRRII_w, nullptr, 14, 0x92, 0, 14, {34, 102, 170}},
  };
  for (const Write& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.w8) c.w8(c.offset, static_cast<uint8_t>(c.data));
    else c.w16(c.offset, static_cast<uint16_t>(c.data), c.mask);
    EXPECT_EQ(color_of(c.color), c.expected);
  }
  // The RAM holds the merged word, not the data as written: 0xFFFF with mask 0xFF00 over zero
  // leaves 0x00FF.
  EXPECT_EQ(palette_ram16_word_r(9, 0), 0x00FF);
  EXPECT_EQ(palette_ram_r(10), 0xC7);
}

// In a byte pair the colour is the offset divided by 2. The le and be writes both build 0x0321:
// blue 3, green 2, red 1.
TEST_F(PaletteRamTest, BytePairsAndSplitHalvesMakeOneColour) {
  // Offset 7 is the odd byte of colour 3.
  palette_ram_xxxxBBBBGGGGRRRR_le_w(6, 0x21);
  palette_ram_xxxxBBBBGGGGRRRR_le_w(7, 0x03);
  EXPECT_EQ(color_of(3), (Rgb{17, 34, 51}));
  palette_ram_xxxxBBBBGGGGRRRR_be_w(8, 0x03);
  palette_ram_xxxxBBBBGGGGRRRR_be_w(9, 0x21);
  EXPECT_EQ(color_of(4), (Rgb{17, 34, 51}));
  palette_ram_BBBBxxxxRRRRGGGG_le_w(10, 0x21);
  palette_ram_BBBBxxxxRRRRGGGG_le_w(11, 0x30);
  EXPECT_EQ(color_of(5), (Rgb{34, 17, 51}));
  // Split: low byte in the first RAM, high in the second, same offset.
  palette_ram_xxxxRRRRBBBBGGGG_split_lo_w(20, 0x21);
  EXPECT_EQ(color_of(20), (Rgb{0, 17, 34}));
  palette_ram_xxxxRRRRBBBBGGGG_split_hi_w(20, 0x03);
  EXPECT_EQ(color_of(20), (Rgb{51, 17, 34}));
  EXPECT_EQ(palette_ram_2_r(20), 0x03);
}

TEST_F(PaletteRamTest, SixBitFormatsAskForTheFlag) {
  palette_ram16_IIIIRRRRGGGGBBBB_word_w(0, 0xFFFF, 0);
  EXPECT_STREQ(ui_last_message(), "");
  // From here the flag is off: the 4-bit format must stay silent, while the word pair with its
  // 8-bit guns must leave the message.
  md.video_attributes = 0;
  palette_ram16_xxxxBBBBGGGGRRRR_word_w(1, 0x0FFF, 0);
  EXPECT_STREQ(ui_last_message(), "");
  // The word pair: red in the first word, green and blue in the second.
  palette_ram16_xrgb_word_pair_w(4, 0x0012, 0);
  palette_ram16_xrgb_word_pair_w(5, 0x3456, 0);
  EXPECT_EQ(color_of(2), (Rgb{0x12, 0x34, 0x56}));
  EXPECT_STREQ(ui_last_message(), "driver should use VIDEO_NEEDS_6BITS_PER_GUN flag");
}

}  // namespace
