/*
 * Models a VGA as register arrays, a DAC and four planes interleaved in one block of memory.
 * out8() and in8() carry port accesses to the registers, window_write() and window_read() reach
 * the memory in the way those registers select, and decode() derives sizes and rates from them
 * afresh on each call, which render() uses to draw the picture. Index registers, the attribute
 * port's index/data toggle and the DAC component counters persist between accesses, so the order
 * of port accesses decides what each one touches.
 */
#include "platform/vga.h"

#include <algorithm>
#include <cstring>

#include "platform/presenter.h"
#include "platform/retrace.h"

namespace pcmodel {

namespace {

// The log grows to twice this size and then loses its older half in one go, so the costly erase
// happens once in 65536 writes and at least the last 65536 stay available.
constexpr size_t LOG_KEEP = 65536;

// The BIOS's mode 13h.
constexpr uint8_t mode13h_seq[5] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
constexpr uint8_t mode13h_crtc[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
constexpr uint8_t mode13h_gc[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
constexpr uint8_t mode13h_attr_tail[5] = {0x41, 0x00, 0x0F, 0x00, 0x00};  // 0x10-0x14
constexpr uint8_t mode13h_misc = 0x63;

int bit(uint8_t v, int n) { return (v >> n) & 1; }

}  // namespace

VgaDevice::VgaDevice() { reset(); }

void VgaDevice::reset() {
  set_mode13h();
  log.clear();
  status_reads = 0;
}

// Besides the registers this blacks out the DAC, clears all planes and moves timing_generation on.
// The write log and the status read count survive; reset() clears those.
void VgaDevice::set_mode13h() {
  misc = mode13h_misc;
  std::memcpy(seq, mode13h_seq, sizeof seq);
  std::memcpy(crtc, mode13h_crtc, sizeof crtc);
  std::memcpy(gc, mode13h_gc, sizeof gc);
  for (int i = 0; i < 16; i++) attr[i] = uint8_t(i);
  std::memcpy(attr + 16, mode13h_attr_tail, sizeof mode13h_attr_tail);
  std::memset(dac, 0, sizeof dac);
  dac_mask = 0xFF;
  attr_data_next = false;
  attr_index = 0x20;
  seq_index = crtc_index = gc_index = 0;
  dac_write_index = dac_read_index = 0;
  dac_write_component = dac_read_component = 0;
  memory.assign(4 * PLANE_SIZE, 0);
  shown_start = 0;
  timing_generation++;
}

void VgaDevice::log_write(uint16_t port, int index, uint8_t value) {
  if (log.size() >= 2 * LOG_KEEP) log.erase(log.begin(), log.begin() + LOG_KEEP);
  log.push_back({port, index, value});
}

uint8_t VgaDevice::in8(uint16_t port) {
  switch (port) {
    case 0x3C0:
      return attr_index;
    case 0x3C1:
      // Of the index, the low five bits select the register; bit 5 is kept but selects nothing
      // here.
      return (attr_index & 0x1F) < 21 ? attr[attr_index & 0x1F] : 0xFF;
    case 0x3C4:
      return seq_index;
    case 0x3C5:
      return seq_index < 5 ? seq[seq_index] : 0xFF;
    case 0x3C6:
      return dac_mask;
    case 0x3C7:
      return dac_read_index;
    case 0x3C8:
      return dac_write_index;
    case 0x3C9: {
      uint8_t v = dac[dac_read_index][dac_read_component];
      // Three reads give red, green and blue, then the index moves to the next entry.
      if (++dac_read_component == 3) {
        dac_read_component = 0;
        dac_read_index++;
      }
      return v;
    }
    case 0x3CC:
      return misc;
    case 0x3CE:
      return gc_index;
    case 0x3CF:
      return gc_index < 9 ? gc[gc_index] : 0xFF;
    case 0x3D4:
      return crtc_index;
    case 0x3D5:
      return crtc_index < 25 ? crtc[crtc_index] : 0xFF;
    case 0x3DA:
      status_reads++;
      // The next write to 0x3C0 is then taken as an index, whatever came before. Code that writes
      // attribute registers relies on this read to get into step.
      attr_data_next = false;
      return retrace_status_bits();
    default:
      return 0xFF;
  }
}

void VgaDevice::out8(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C0:
      if (!attr_data_next) {
        attr_index = value & 0x3F;
        log_write(port, -1, value);
      } else {
        int i = attr_index & 0x1F;
        if (i < 21) attr[i] = value;
        log_write(port, i, value);
      }
      attr_data_next = !attr_data_next;
      return;
    case 0x3C2:
      misc = value;
      // The clock select feeds the dot clock in decode(), as do sequencer register 1 and the CRTC
      // timings, so writes stored there move the generation as well.
      timing_generation++;
      break;
    case 0x3C4:
      seq_index = value;
      break;
    case 0x3C5:
      if (seq_index < 5) seq[seq_index] = value;
      if (seq_index == 1) timing_generation++;
      log_write(port, seq_index, value);
      return;
    case 0x3C6:
      dac_mask = value;
      break;
    case 0x3C7:
      dac_read_index = value;
      dac_read_component = 0;
      break;
    case 0x3C8:
      dac_write_index = value;
      dac_write_component = 0;
      break;
    case 0x3C9:
      // The DAC keeps 6 bits, while the log keeps the byte as written.
      dac[dac_write_index][dac_write_component] = value & 63;
      log_write(port, dac_write_index, value);
      if (++dac_write_component == 3) {
        dac_write_component = 0;
        dac_write_index++;
      }
      return;
    case 0x3CE:
      gc_index = value;
      break;
    case 0x3CF:
      if (gc_index < 9) gc[gc_index] = value;
      log_write(port, gc_index, value);
      return;
    case 0x3D4:
      crtc_index = value;
      break;
    case 0x3D5: {
      int i = crtc_index;
      // Logging comes before the range and protection checks, so the log also holds writes that
      // change nothing.
      log_write(port, i, value);
      if (i >= 25) return;
      // CRTC 0x11 bit 7 protects 0x00-0x07; of 0x07 only the line
      // compare's bit 8 (bit 4) stays writable.
      if ((crtc[0x11] & 0x80) && i <= 7) {
        // Mode 13h loads 0x8E into register 0x11, so protection is on after a mode set, and bit 7
        // there must be cleared before registers 0-7 accept new timings. Bit 4 plays no part in
        // decode(), so the generation stays as it is.
        if (i == 7) crtc[7] = uint8_t((crtc[7] & ~0x10) | (value & 0x10));
        return;
      }
      crtc[i] = value;
      timing_generation++;
      // A flip writes the start's high byte, then its low byte.
      if (i == 0x0D) {
        // Writing the high byte alone announces nothing. 0x40 to 0x0C and then 0x00 to 0x0D gives
        // start 0x4000 with a single notification.
        uint32_t start = uint32_t(crtc[0x0C]) << 8 | crtc[0x0D];
        if (start != shown_start) {
          shown_start = start;
          presenter_start_changed();
        }
      }
      return;
    }
    default:
      break;
  }
  log_write(port, -1, value);
}

void VgaDevice::window_write(uint32_t offset, const uint8_t* data, uint32_t count) {
  // Clips the range to the window; an offset at or past its end leaves a count of 0.
  count = std::min(count, PLANE_SIZE - std::min(offset, PLANE_SIZE));
  uint8_t mask = seq[2] & 0x0F;
  if (seq[4] & 0x08) {  // chain-4
    if (mask == 0x0F) {
      std::memcpy(&memory[offset], data, count);
      return;
    }
    // In chain-4 the low two address bits choose the plane, so a partial mask lets through only
    // the bytes of enabled planes.
    for (uint32_t i = 0; i < count; i++)
      if (mask & (1 << ((offset + i) & 3))) memory[offset + i] = data[i];
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    // Each planar offset covers four neighbouring bytes, one per plane. Plane 1 at offset 1 is
    // memory[5], the same byte that chain-4 reaches at offset 5.
    uint8_t* cell = &memory[size_t(offset + i) * 4];
    for (int p = 0; p < 4; p++)
      if (mask & (1 << p)) cell[p] = data[i];
  }
}

void VgaDevice::window_read(uint32_t offset, uint8_t* data, uint32_t count) const {
  uint32_t n = std::min(count, PLANE_SIZE - std::min(offset, PLANE_SIZE));
  if (seq[4] & 0x08) {
    std::memcpy(data, &memory[offset], n);
  } else {
    // Writes can reach several planes at once, but a read returns the one plane that graphics
    // register 4 selects.
    int plane = gc[4] & 3;
    for (uint32_t i = 0; i < n; i++) data[i] = memory[size_t(offset + i) * 4 + plane];
  }
  std::memset(data + n, 0xFF, count - n);
}

// For mode 13h this gives 80 character clocks of 8 dots, halved to 320 pixels, and 400 display
// lines shown twice each, so 200 rows. 25175000 / (100 * 8) is 31468.75 lines a second, and over
// 449 lines about 70.09 frames.
VgaMode VgaDevice::decode() const {
  VgaMode m{};
  const uint8_t ov = crtc[0x07];
  m.colour256 = (gc[5] & 0x40) != 0;
  m.chained = (seq[4] & 0x08) != 0;
  m.dots_per_char = (seq[1] & 0x01) ? 8 : 9;
  m.char_clocks = crtc[0x01] + 1;
  m.width = m.char_clocks * m.dots_per_char / (m.colour256 ? 2 : 1);
  m.horizontal_total = crtc[0x00] + 5;
  m.hblank_start = crtc[0x02];
  m.hretrace_start = crtc[0x04];
  m.hretrace_end = crtc[0x05] & 0x1F;

  // Bits 8 and 9 of the vertical values sit in the overflow register: 0x8F with overflow bit 1 set
  // is 399, the last displayed line.
  int display_end = crtc[0x12] | bit(ov, 1) << 8 | bit(ov, 6) << 9;
  m.display_lines = display_end + 1;
  m.vertical_total = (crtc[0x06] | bit(ov, 0) << 8 | bit(ov, 5) << 9) + 2;
  m.vretrace_start = crtc[0x10] | bit(ov, 2) << 8 | bit(ov, 7) << 9;
  m.vretrace_end = crtc[0x11] & 0x0F;
  // The end register holds just the low four bits of the line where retrace stops, so the length
  // is a difference modulo 16: start 412 and end 14 give 2 lines. Equal low bits mean a full 16.
  m.vretrace_lines = (m.vretrace_end - m.vretrace_start) & 0x0F;
  if (m.vretrace_lines == 0) m.vretrace_lines = 16;
  m.vblank_start = crtc[0x15] | bit(ov, 3) << 8 | bit(crtc[0x09], 5) << 9;
  m.line_repeat = ((crtc[0x09] & 0x1F) + 1) * ((crtc[0x09] & 0x80) ? 2 : 1);
  m.height = m.display_lines / m.line_repeat;

  // Clock select 0 is 25.175 MHz and 1 is 28.322 MHz; the model answers
  // the external selects 2 and 3 like 0 and 1.
  uint32_t clock = (misc & 0x04) ? 28322000 : 25175000;
  m.dot_clock_hz = (seq[1] & 0x08) ? clock / 2 : clock;
  m.line_rate_hz = double(m.dot_clock_hz) / (double(m.horizontal_total) * m.dots_per_char);
  m.frame_rate_hz = m.line_rate_hz / m.vertical_total;
  // Window offsets from one line to the next: 40 gives 320 bytes chained and 80 unchained.
  m.pitch = crtc[0x13] * (m.chained ? 8 : 2);
  m.start_address = uint32_t(crtc[0x0C]) << 8 | crtc[0x0D];
  return m;
}

void VgaDevice::render(Image& out) const {
  VgaMode m = decode();
  out.resize(m.width, m.height);
  uint32_t lut[256];
  for (int i = 0; i < 256; i++) lut[i] = dac_to_8bit(dac[i][0]) << 16 | dac_to_8bit(dac[i][1]) << 8 | dac_to_8bit(dac[i][2]);
  // Both layouts step the memory address counter by CRTC 0x13 x 2 plane
  // bytes a line and show four pixels (one per plane) per plane byte.
  uint32_t counters_per_line = crtc[0x13] * 2u;
  for (int y = 0; y < m.height; y++) {
    // With 80 addresses a line and start 0, the pixel at x 5, y 1 comes from plane 1 at address
    // 81.
    uint32_t row = m.start_address + uint32_t(y) * counters_per_line;
    uint32_t* dst = &out.pixels[size_t(y) * size_t(m.width)];
    for (int x = 0; x < m.width; x++)
      dst[x] = lut[plane_byte(x & 3, row + uint32_t(x >> 2)) & dac_mask];
  }
}

VgaDevice& vga() {
  static VgaDevice device;
  return device;
}

}  // namespace pcmodel
