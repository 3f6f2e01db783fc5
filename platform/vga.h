// The VGA: miscellaneous output, sequencer, CRT controller, graphics and
// attribute controllers, the DAC and four planes of 64 KB, reached through
// the port bus (0x3C0-0x3DF) and the memory window at 0xA0000 (dosmem.h).
//
// Only the 256-colour side is modelled: memory is written in write mode 0
// under the sequencer's map mask, either chain-4 (CPU byte address a goes to
// plane a & 3) or planar; the picture is always read as 8-bit pixels through
// the DAC. The model powers on in the state of the BIOS's mode 13h (320x200
// in 256 colours), the state Allegro's VGA driver leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/image.h"
#include "platform/ports.h"

namespace pcmodel {

// One port write; index is the register the value landed in for the data
// ports (0x3C0 data, 0x3C5, 0x3CF, 0x3D5), -1 for index writes and ports
// without an index.
struct PortWrite {
  uint16_t port;
  int index;
  uint8_t value;
  bool operator==(const PortWrite&) const = default;
};

// What the registers make of the mode. Character clocks, dots and lines are
// counts (the registers' "+ 1" and "+ 2" already applied).
struct VgaMode {
  int width, height;       // displayed pixels and picture lines
  int char_clocks;         // displayed character clocks (CRTC 0x01 + 1)
  int dots_per_char;       // 8 or 9 (sequencer 0x01 bit 0)
  int horizontal_total;    // character clocks (CRTC 0x00 + 5)
  int hblank_start;        // CRTC 0x02
  int hretrace_start;      // CRTC 0x04
  int hretrace_end;        // CRTC 0x05 bits 0-4 (a 5-bit compare value)
  int display_lines;       // scan lines shown (10-bit display end + 1)
  int vertical_total;      // scan lines (10-bit total + 2)
  int vretrace_start;      // 10-bit line
  int vretrace_end;        // CRTC 0x11 bits 0-3 (a 4-bit compare value)
  int vretrace_lines;      // scan lines of the retrace (1-16)
  int vblank_start;        // 10-bit line (CRTC 0x15, 0x07 bit 3, 0x09 bit 5)
  int line_repeat;         // scan lines per picture line (max scan line + 1, doubled by double scan)
  bool colour256;          // graphics controller 0x05 bit 6
  bool chained;            // sequencer 0x04 bit 3 (chain-4)
  uint32_t dot_clock_hz;   // misc bits 2-3 (25.175 or 28.322 MHz), halved by sequencer 0x01 bit 3
  double line_rate_hz;
  double frame_rate_hz;
  int pitch;               // bytes from one picture line to the next as the CPU writes them
                           // (chained: all four planes; planar: one plane)
  uint32_t start_address;  // CRTC 0x0C-0x0D, in plane bytes
};

class VgaDevice : public PortDevice {
 public:
  static constexpr uint32_t PLANE_SIZE = 0x10000;

  VgaDevice();
  // Power-on state (mode 13h), memory cleared, log cleared.
  void reset();
  // The BIOS's mode 13h: registers, a black DAC and cleared memory.
  void set_mode13h();

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;

  // The CPU's side of the window at 0xA0000 (offset 0-0xFFFF).
  void window_write(uint32_t offset, const uint8_t* data, uint32_t count);
  void window_read(uint32_t offset, uint8_t* data, uint32_t count) const;

  VgaMode decode() const;
  // The page at the start address through the DAC, decode().width x height.
  void render(Image& out) const;

  // Test-facing view.
  uint8_t misc = 0;
  uint8_t seq[5] = {};
  uint8_t crtc[25] = {};
  uint8_t gc[9] = {};
  uint8_t attr[21] = {};
  uint8_t dac[256][3] = {};
  uint8_t dac_mask = 0xFF;
  bool attr_data_next = false;  // the attribute flip-flop: false = next 0x3C0 write is an index
  uint8_t attr_index = 0;       // with the palette-address-source bit 5
  uint8_t seq_index = 0, crtc_index = 0, gc_index = 0;
  int status_reads = 0;         // reads of 0x3DA
  std::vector<PortWrite> log;   // the last port writes (older ones drop off past 65536)
  // Plane p's byte at offset o is memory[o * 4 + p], so that a chain-4
  // address is an index as it stands.
  std::vector<uint8_t> memory;
  uint8_t plane_byte(int plane, uint32_t offset) const { return memory[(offset & 0xFFFF) * 4 + (plane & 3)]; }
  // Bumped by every write that can change the timing (misc, sequencer 1,
  // CRTC); the retrace clock re-reads decode() when it moves.
  uint32_t timing_generation = 0;

 private:
  void log_write(uint16_t port, int index, uint8_t value);
  uint32_t shown_start = 0;  // the start address when the low byte was last written
  uint8_t dac_write_index = 0, dac_read_index = 0;
  int dac_write_component = 0, dac_read_component = 0;
};

// The machine's one VGA.
VgaDevice& vga();

}  // namespace pcmodel
