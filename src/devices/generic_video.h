// The generic video helpers a driver of a tile board builds on: video and
// colour RAM with a dirty buffer, a screen-sized work bitmap, the sprite RAM
// accessors and the copies into the buffered sprite RAM.
#pragma once

#include <cstdint>

struct Bitmap;

// Set or read by the driver. The sprite RAM pointers and sizes themselves
// are the run's (zolt.h); the 16- and 32-bit views are set by the driver.
extern uint8_t* videoram;
extern uint8_t* colorram;
extern int videoram_size;
extern uint8_t* dirtybuffer;  // one byte per video RAM byte, non-zero when changed
extern Bitmap* tmpbitmap;     // the work bitmap
extern uint16_t* spriteram16;
extern uint32_t* spriteram32;

// 0 on success, 1 on failure. The dirty buffer starts all marked, and a
// state load marks it all again.
int generic_vh_start();
void generic_vh_stop();
void generic_vh_post_load();
// The work bitmap alone; a full refresh copies it over the visible area.
int generic_bitmapped_vh_start();
void generic_bitmapped_vh_stop();
void generic_bitmapped_vh_update(Bitmap* bitmap, int full_refresh);

uint8_t videoram_r(uint32_t offset);
void videoram_w(uint32_t offset, uint8_t data);
uint8_t colorram_r(uint32_t offset);
void colorram_w(uint32_t offset, uint8_t data);
uint8_t spriteram_r(uint32_t offset);
void spriteram_w(uint32_t offset, uint8_t data);
uint8_t spriteram_2_r(uint32_t offset);
void spriteram_2_w(uint32_t offset, uint8_t data);
uint16_t spriteram16_r(uint32_t offset, uint32_t mem_mask);
void spriteram16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);

// Copies the sprite RAM (the 8-, 16- or 32-bit view, spriteram_size bytes;
// the _2 members the second set, spriteram_2, spriteram_2_size bytes) into
// its buffer. Without a buffer they do
// nothing.
void buffer_spriteram_w(uint32_t offset, uint8_t data);
void buffer_spriteram16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void buffer_spriteram32_w(uint32_t offset, uint32_t data, uint32_t mem_mask);
void buffer_spriteram_2_w(uint32_t offset, uint8_t data);
void buffer_spriteram16_2_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void buffer_spriteram32_2_w(uint32_t offset, uint32_t data, uint32_t mem_mask);
// A given block; at most the buffer's size is copied.
void buffer_spriteram(const uint8_t* source, int length);
void buffer_spriteram_2(const uint8_t* source, int length);
