// An ATI Mach64 graphics controller beside the VGA: its block of 32-bit
// registers on the port bus, either as block I/O (register i at base + 4 i)
// or as sparse I/O (register s at 0x2EC + 0x400 s), the clock synthesiser
// (PLL) reached through CLOCK_CNTL, the display FIFO (DSP) registers, and
// the video BIOS's part: the clock table in the ROM at 0xC0000 and
// INT 10h AX 0xA012 (the I/O base).
//
// The machine has none until a test installs one: the scratch register then
// reads as all ones, as on a card without the chip.
//
// The BIOS clock table: the word at 0xC0048 is the offset (from 0xC0000) of
// the BIOS's own table, whose word at +16 is the offset of the frequency
// table: byte +0 clock type, words +2 minimum and +4 maximum frequency,
// +8 reference frequency, +10 reference divider, +12 memory clock
// (frequencies in 10 kHz).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ports.h"
#include "platform/vesa.h"

namespace pcmodel {

// Block register indices.
enum Mach64Register : int {
  MACH64_CRTC_H_TOTAL_DISP = 0x00,     // total chars - 1 (bits 0-8), displayed chars - 1 (16-23)
  MACH64_CRTC_H_SYNC_STRT_WID = 0x01,  // sync start chars (0-7, bit 8 at 12), width chars (16-20)
  MACH64_CRTC_V_TOTAL_DISP = 0x02,     // total lines - 1 (0-10), displayed lines - 1 (16-26)
  MACH64_CRTC_V_SYNC_STRT_WID = 0x03,  // sync start line (0-10), width lines (16-20)
  MACH64_CRTC_OFF_PITCH = 0x05,        // start in 8 bytes (0-19), pitch in 8 pixels (22-31)
  MACH64_CRTC_GEN_CNTL = 0x07,         // bit 0 double scan, 1 interlace, 8-10 pixel width, 24 extended display
  MACH64_DSP_CONFIG = 0x08,            // clocks a quadword (0-13), loop latency (16-19), precision (20-22)
  MACH64_DSP_ON_OFF = 0x09,            // off (0-10), on (16-26)
  MACH64_SCRATCH_REG0 = 0x20,
  MACH64_SCRATCH_REG1 = 0x21,
  MACH64_CLOCK_CNTL = 0x24,     // clock select (0-1), strobe (6); PLL write enable (9), address (10-15), data (16-23)
  MACH64_MEM_CNTL = 0x2C,       // memory size (0-2)
  MACH64_CONFIG_CHIP_ID = 0x38, // chip id (0-15), revision (24-31); read-only
  MACH64_CONFIG_STAT0 = 0x39,   // memory type (0-2); read-only
};
constexpr int MACH64_REGISTERS = 64;
constexpr uint16_t MACH64_SPARSE_BASE = 0x2EC;
// The sparse index of a block register, -1 for one sparse I/O cannot reach.
int mach64_sparse_index(int reg);

// The BIOS clock table's places (see above).
constexpr uint32_t MACH64_BIOS = 0xC0000;
constexpr uint32_t MACH64_BIOS_ROM_TABLE_POINTER = 0x48;
constexpr uint32_t MACH64_ROM_TABLE_FREQ_POINTER = 16;
enum Mach64FreqTable : uint32_t {
  MACH64_FREQ_CLOCK_TYPE = 0,
  MACH64_FREQ_MIN = 2,
  MACH64_FREQ_MAX = 4,
  MACH64_FREQ_REF_FREQ = 8,
  MACH64_FREQ_REF_DIV = 10,
  MACH64_FREQ_MEM_CLOCK = 12,
};

// PLL registers.
enum Mach64PllRegister : int {
  MACH64_PLL_REF_DIV = 2,
  MACH64_VCLK_POST_DIV = 6,   // two bits a clock: 1, 2, 4, 8
  MACH64_VCLK0_FB_DIV = 7,    // ... VCLK3 at 10
  MACH64_PLL_EXT_CNTL = 11,   // bit 4 + clock: the post divider codes mean 3, 5, 6, 12
};
constexpr int MACH64_PLL_REGISTERS = 64;

struct Mach64Config {
  bool block_io = true;
  uint16_t block_base = 0xE800;
  uint16_t chip_id = 22100;  // "VT"
  uint8_t chip_revision = 1;
  uint8_t clock_type = 4;    // internal
  uint16_t min_freq = 1000, max_freq = 23000;
  uint16_t ref_freq = 1432, ref_div = 33;
  uint16_t mem_clock = 6000;
  uint8_t mem_size = 2;      // MEM_CNTL code: 2 MB
  uint8_t mem_type = 1;
};

// What the CRTC registers make of the picture. Counts have the registers'
// "+ 1" applied.
struct Mach64Timing {
  int h_total, h_display, h_sync_start, h_sync_width;  // character clocks of 8 pixels
  int v_total, v_display, v_sync_start, v_sync_width;  // lines (of the frame when interlaced)
  bool interlace, double_scan;
  int pitch;                 // pixels from one line to the next
  int depth;                 // 8, 15, 16 or 32 (0 for another pixel width)
  double pixel_clock_hz;     // the selected VCLK through the PLL
  double line_rate_hz;
  double field_rate_hz;      // fields a second when interlaced, else frames
};

struct Mach64Write {
  int reg;          // block index
  uint32_t value;   // the register after the write
  bool operator==(const Mach64Write&) const = default;
};

class Mach64Device : public PortDevice {
 public:
  // Puts the chip on the port bus and its BIOS into conventional memory.
  void install(const Mach64Config& config);
  // Takes it off the bus again (the default state).
  void remove();
  bool present() const { return present_; }
  const Mach64Config& config() const { return config_; }

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  uint32_t in32(uint16_t port) override;
  void out32(uint16_t port, uint32_t value) override;

  // INT 10h AX 0xA012: AH 0, CX the I/O base, DX 1 for block I/O (0
  // sparse). Does nothing without the chip.
  void bios_call(dos::RealModeRegs* regs) const;
  // A VESA mode set by the BIOS: the extended CRTC showing w x h at the
  // depth with a line of virtual_w pixels; w 0 for text mode.
  void vesa_mode(int w, int h, int depth, int virtual_w);
  // A new scan-line length (INT 10h 0x4F06).
  void vesa_pitch(int virtual_w);

  Mach64Timing decode() const;
  double vclk_hz(int clock) const;

  // Test-facing view.
  uint32_t regs[MACH64_REGISTERS] = {};
  uint8_t pll[MACH64_PLL_REGISTERS] = {};
  std::vector<Mach64Write> log;                   // register writes
  std::vector<std::pair<int, uint8_t>> pll_log;   // PLL writes (address, value)

 private:
  // The block register and byte at a port, or -1.
  int locate(uint16_t port, int* byte) const;
  void written(int reg);
  bool present_ = false;
  Mach64Config config_{};
};

// The machine's one Mach64 (absent by default).
Mach64Device& mach64();

}  // namespace pcmodel
