/*
 * Copies between program memory and a one-megabyte array, sending whatever falls in the VGA window
 * to the VGA model instead. walk cuts a range into pieces lying wholly inside or outside the
 * window, and the put and get functions supply the action for each piece. The 32-bit accessors use
 * the same copies, so they may straddle a border too.
 */
#include "platform/dosmem.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "byteorder.h"
#include "platform/vga.h"

namespace {

std::vector<uint8_t>& memory() {
  static std::vector<uint8_t> m(dos::CONVENTIONAL_MEMORY_SIZE, 0);
  return m;
}

// Calls part(linear, offset into the copy, length, in_window) for the
// pieces of [linear, linear + count) below 1 MB, split at the VGA window.
template <typename Part>
size_t walk(uint32_t linear, size_t count, Part part) {
  using dos::VGA_WINDOW;
  using dos::VGA_WINDOW_SIZE;
  size_t done = 0;
  while (done < count && linear < dos::CONVENTIONAL_MEMORY_SIZE) {
    // The piece ends at the next border: 0x20 bytes at 0x9FFF0 become 0x10 bytes of memory, then
    // 0x10 bytes at window offset 0.
    uint32_t end = linear < VGA_WINDOW                   ? VGA_WINDOW
                   : linear < VGA_WINDOW + VGA_WINDOW_SIZE ? VGA_WINDOW + VGA_WINDOW_SIZE
                                                           : dos::CONVENTIONAL_MEMORY_SIZE;
    size_t n = std::min<size_t>(count - done, end - linear);
    part(linear, done, n, linear >= VGA_WINDOW && linear < VGA_WINDOW + VGA_WINDOW_SIZE);
    linear += uint32_t(n);
    done += n;
  }
  // Less than count when the range runs past 1 MB; dosmemget relies on this to know where its fill
  // starts.
  return done;
}

}  // namespace

namespace dos {

void dosmemput(const void* source, size_t count, uint32_t linear) {
  const uint8_t* src = static_cast<const uint8_t*>(source);
  walk(linear, count, [&](uint32_t at, size_t off, size_t n, bool window) {
    if (window)
      pcmodel::vga().window_write(at - VGA_WINDOW, src + off, uint32_t(n));
    else
      std::memcpy(&memory()[at], src + off, n);
  });
}

void dosmemget(uint32_t linear, size_t count, void* destination) {
  uint8_t* dst = static_cast<uint8_t*>(destination);
  size_t done = walk(linear, count, [&](uint32_t at, size_t off, size_t n, bool window) {
    if (window)
      pcmodel::vga().window_read(at - VGA_WINDOW, dst + off, uint32_t(n));
    else
      std::memcpy(dst + off, &memory()[at], n);
  });
  // farpeekl(0xFFFFE) reads two real bytes, and its upper half becomes 0xFFFF.
  std::memset(dst + done, 0xFF, count - done);
}

void farpokel(uint32_t linear, uint32_t value) {
  uint8_t b[4];
  put_le32(b, value);
  dosmemput(b, 4, linear);
}

uint32_t farpeekl(uint32_t linear) {
  uint8_t b[4];
  dosmemget(linear, 4, b);
  return get_le32(b);
}

}  // namespace dos

namespace pcmodel {

void clear_conventional_memory() { std::fill(memory().begin(), memory().end(), 0); }

}  // namespace pcmodel
