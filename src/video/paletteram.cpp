// Palette-RAM readers, the word-pair writer and the colour setting shared by
// the writers.
#include "video/paletteram.h"

#include "driver.h"
#include "ui/ui.h"
#include "video/palette.h"

// Holds the palette RAM pointers, plain read handlers and the last step of the writers, which
// store the data, decode the colour and hand it to palette_set_color through set_color. The driver
// must set a pointer before its handlers run, as they index it directly.
uint8_t* palette_ram = nullptr;
uint8_t* palette_ram_2 = nullptr;
uint16_t* palette_ram16 = nullptr;
uint16_t* palette_ram16_2 = nullptr;
uint32_t* palette_ram32 = nullptr;

uint8_t palette_ram_r(uint32_t offset) { return palette_ram[offset]; }
uint8_t palette_ram_2_r(uint32_t offset) { return palette_ram_2[offset]; }
uint16_t palette_ram16_word_r(uint32_t offset, uint32_t) { return palette_ram16[offset]; }
uint16_t palette_ram16_2_word_r(uint32_t offset, uint32_t) { return palette_ram16_2[offset]; }
uint32_t palette_ram32_dword_r(uint32_t offset, uint32_t) { return palette_ram32[offset]; }

namespace paletteram_detail {

void set_color(int color, Rgb c, bool needs_6bits) {
  palette_set_color(color, c.r, c.g, c.b);
  if (needs_6bits && (Machine->machine->video_attributes & VIDEO_NEEDS_6BITS_PER_GUN) == 0)
    ui_show_message("driver should use VIDEO_NEEDS_6BITS_PER_GUN flag");
}

// Set bits in mem_mask keep the old data. Either word of a pair refreshes the whole colour:
// offsets 4 and 5 both set colour 2, and words 0x0012 and 0x3456 give (0x12, 0x34, 0x56).
void word_pair_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  palette_ram16[offset] = combine(palette_ram16[offset], data, mem_mask);
  const uint32_t even = offset & ~1u;
  const uint16_t rg = palette_ram16[even];
  const uint16_t gb = palette_ram16[even + 1];
  set_color(static_cast<int>(offset >> 1),
            {static_cast<uint8_t>(rg & 0xFF), static_cast<uint8_t>(gb >> 8), static_cast<uint8_t>(gb & 0xFF)}, true);
}

}  // namespace paletteram_detail
