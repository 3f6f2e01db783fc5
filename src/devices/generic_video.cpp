// The generic video helpers.
#include "devices/generic_video.h"

#include <cstdlib>
#include <cstring>

#include "common.h"
#include "driver.h"
#include "log.h"
#include "state.h"
#include "video/drawgfx.h"
#include "zolt.h"

uint8_t* videoram;
uint8_t* colorram;
int videoram_size;
uint8_t* dirtybuffer;
Bitmap* tmpbitmap;
uint16_t* spriteram16;
uint32_t* spriteram32;

namespace {

Bitmap* create_work_bitmap() {
  return bitmap_create_screen_depth(Machine->machine->screen_width, Machine->machine->screen_height);
}

void copy_into(uint8_t* buffer, int size, const void* source, int length) {
  // Copies no more than the smaller of the two sizes. Missing buffers and empty lengths are
  // skipped, so a game without sprite RAM can trigger a copy.
  if (!buffer || !source || length <= 0) return;
  std::memcpy(buffer, source, static_cast<size_t>(length < size ? length : size));
}

}  // namespace

int generic_vh_start() {
  // Cleared before anything can fail, so no pointer from an earlier game is left behind.
  dirtybuffer = nullptr;
  tmpbitmap = nullptr;
  if (videoram_size == 0) {
    log_printf("Error: generic_vh_start() called but videoram_size not initialized\n");
    return 1;
  }
  dirtybuffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(videoram_size)));
  if (!dirtybuffer) return 1;
  // Every cell starts dirty, so the first update draws them all.
  std::memset(dirtybuffer, 1, static_cast<size_t>(videoram_size));
  tmpbitmap = create_work_bitmap();
  if (!tmpbitmap) {
    // The two allocations stand or fall together: without the bitmap the dirty buffer is released
    // too.
    std::free(dirtybuffer);
    dirtybuffer = nullptr;
    return 1;
  }
  state_save_add_postload(generic_vh_post_load);
  return 0;
}

void generic_vh_stop() {
  std::free(dirtybuffer);
  bitmap_destroy(tmpbitmap);
  dirtybuffer = nullptr;
  tmpbitmap = nullptr;
}

void generic_vh_post_load() {
  // After a state load the work bitmap may no longer match video RAM, so every cell is marked for
  // redrawing.
  if (dirtybuffer) std::memset(dirtybuffer, 1, static_cast<size_t>(videoram_size));
}

int generic_bitmapped_vh_start() {
  tmpbitmap = create_work_bitmap();
  return tmpbitmap ? 0 : 1;
}

void generic_bitmapped_vh_stop() {
  bitmap_destroy(tmpbitmap);
  tmpbitmap = nullptr;
}

void generic_bitmapped_vh_update(Bitmap* bitmap, int full_refresh) {
  // Only a full refresh copies the work bitmap, clipped to the visible area; otherwise the target
  // is left alone.
  if (full_refresh) copybitmap(bitmap, tmpbitmap, 0, 0, 0, 0, &Machine->visible_area, PEN_MODE_OPAQUE, 0);
}

uint8_t videoram_r(uint32_t offset) { return videoram[offset]; }

void videoram_w(uint32_t offset, uint8_t data) {
  // Unchanged bytes do not mark their cell, which spares a redraw. The dirty buffer comes from
  // generic_vh_start, which must have succeeded before the first changing write.
  if (videoram[offset] != data) {
    dirtybuffer[offset] = 1;
    videoram[offset] = data;
  }
}

uint8_t colorram_r(uint32_t offset) { return colorram[offset]; }

void colorram_w(uint32_t offset, uint8_t data) {
  if (colorram[offset] != data) {
    // Colour and video RAM share one dirty buffer with a flag per offset, so either change redraws
    // the cell. Colour offsets must therefore stay below videoram_size.
    dirtybuffer[offset] = 1;
    colorram[offset] = data;
  }
}

uint8_t spriteram_r(uint32_t offset) { return spriteram[offset]; }
void spriteram_w(uint32_t offset, uint8_t data) { spriteram[offset] = data; }
uint8_t spriteram_2_r(uint32_t offset) { return spriteram_2[offset]; }
void spriteram_2_w(uint32_t offset, uint8_t data) { spriteram_2[offset] = data; }

uint16_t spriteram16_r(uint32_t offset, uint32_t) { return spriteram16[offset]; }

void spriteram16_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  // Mask bits that are set keep the old contents: 0xabcd written with 0x1234 under mask 0xff00
  // becomes 0xab34.
  spriteram16[offset] = static_cast<uint16_t>((spriteram16[offset] & mem_mask) | (data & ~mem_mask));
}

// The write is only a trigger; its offset and data are ignored. The whole sprite RAM is copied, so
// later writes to it do not disturb the buffered copy.
void buffer_spriteram_w(uint32_t, uint8_t) {
  copy_into(buffered_spriteram, spriteram_size, spriteram, spriteram_size);
}
void buffer_spriteram16_w(uint32_t, uint16_t, uint32_t) {
  // The size is in bytes for the 16- and 32-bit forms as well, since copy_into works on bytes.
  copy_into(buffered_spriteram, spriteram_size, spriteram16, spriteram_size);
}
void buffer_spriteram32_w(uint32_t, uint32_t, uint32_t) {
  copy_into(buffered_spriteram, spriteram_size, spriteram32, spriteram_size);
}
void buffer_spriteram_2_w(uint32_t, uint8_t) {
  copy_into(buffered_spriteram_2, spriteram_2_size, spriteram_2, spriteram_2_size);
}
// The second bank has one byte pointer for all bus widths, so its three triggers make the same
// copy.
void buffer_spriteram16_2_w(uint32_t, uint16_t, uint32_t) {
  copy_into(buffered_spriteram_2, spriteram_2_size, spriteram_2, spriteram_2_size);
}
void buffer_spriteram32_2_w(uint32_t, uint32_t, uint32_t) {
  copy_into(buffered_spriteram_2, spriteram_2_size, spriteram_2, spriteram_2_size);
}

// Buffers sprites from a place the caller chooses; a length beyond the buffer is cut, and a
// shorter one leaves the tail as it was.
void buffer_spriteram(const uint8_t* source, int length) {
  copy_into(buffered_spriteram, spriteram_size, source, length);
}
void buffer_spriteram_2(const uint8_t* source, int length) {
  copy_into(buffered_spriteram_2, spriteram_2_size, source, length);
}
