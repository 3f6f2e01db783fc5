// The digital (DVG) and analog (AVG) vector generators: a game's CPU writes
// a display list into vector RAM and then "go"; the generator walks the list
// at once into the vector display's point list and stays busy for an
// emulated time set by the work the list did. Game types 1-8 pick the
// generator and its board's variant.
#pragma once

#include <cstdint>

// The most instructions one list run takes: a list that loops on itself
// ends there.
inline constexpr int AVGDVG_MAX_INSTRUCTIONS = 65536;

// Set by the driver before the video start.
extern uint8_t* vectorram;
extern uint32_t vectorram_size;

// List starts; the frame-rate display reads and clears it.
extern int vector_start_count;

struct AvgDvgState {
  int type;
  int flip_word;
  int busy;
  int total_length;
  // The two 8 KB banks and the bytes behind each (a bank may be short).
  const uint8_t* bank[2];
  uint32_t bank_bytes[2];
  int x_min, y_min, x_max, y_max;
  int x_center, y_center;  // 16.16
  uint8_t colour[16];      // bit 0 blue, bit 1 green, bit 2 red
};

extern AvgDvgState avgdvg;

int avgdvg_setup(int type);  // 0 ok, 1 failed
int avgdvg_start_type1();
int avgdvg_start_type2();
int avgdvg_start_type3();
int avgdvg_start_type4();
int avgdvg_start_type5();
int avgdvg_start_type6();
int avgdvg_start_type7();
int avgdvg_start_type8();
void dvg_stop();
void avg_stop();

void avgdvg_start_list_w(uint32_t offset, uint8_t data);
void avgdvg_start_list16_w(uint32_t offset, uint16_t data, uint32_t mask);
void avgdvg_reset_w(uint32_t offset, uint8_t data);
void avgdvg_reset16_w(uint32_t offset, uint16_t data, uint32_t mask);
uint8_t avgdvg_done_r(uint32_t offset);
void avgdvg_clr_busy(int param);

// The list word at a word address, in the type's byte order; false (and a
// log line) past the memory behind the banks.
bool avgdvg_list_word(int at, uint16_t* word);

void dvg_generate();
void avg_generate();

void avgdvg_init_palette(int palette_type);
void avgdvg_init_palette_type1();
void avgdvg_init_palette_type2();
void avgdvg_init_palette_type3();
void avgdvg_init_palette_type4();
void avgdvg_init_palette_type5();
void avgdvg_init_palette_type6();

void avgdvg_colorram_w(uint32_t offset, uint8_t data);
void avgdvg_colorram_logged_w(uint32_t offset, uint8_t data);
void avgdvg_colorram16_w(uint32_t offset, uint16_t data, uint32_t mask);

// Loads a backdrop picture for the palette set-ups: the artwork's loader
// unless a test puts a recorder here.
using BackdropLoader = void (*)(const char* name, int first_pen);
extern BackdropLoader avgdvg_backdrop_loader;
