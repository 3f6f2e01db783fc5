/*
 * Models a graphics card as 32-bit registers and a PLL reached through I/O ports. install sets the
 * power-on values, claims the ports and writes a small BIOS image to conventional memory. A port
 * access goes through locate, which finds the register and the byte within it, and accepted port
 * writes end in written, which logs them. vesa_mode and vesa_pitch store into the registers
 * directly, without logging. decode and vclk_hz turn the current registers and PLL back into
 * timings and frequencies.
 */
#include "platform/mach64.h"

#include <cstring>

#include "byteorder.h"
#include "platform/dosmem.h"

namespace pcmodel {

namespace {

struct SparseEntry {
  int reg, sparse;
};
// A register missing from this table has no port in sparse mode, since install and locate both
// scan it.
constexpr SparseEntry sparse_map[] = {
    {MACH64_CRTC_H_TOTAL_DISP, 0}, {MACH64_CRTC_H_SYNC_STRT_WID, 1}, {MACH64_CRTC_V_TOTAL_DISP, 2},
    {MACH64_CRTC_V_SYNC_STRT_WID, 3}, {0x04, 4}, {MACH64_CRTC_OFF_PITCH, 5}, {0x06, 6}, {MACH64_CRTC_GEN_CNTL, 7},
    {MACH64_SCRATCH_REG0, 16}, {MACH64_SCRATCH_REG1, 17}, {MACH64_CLOCK_CNTL, 18}, {0x28, 19},
    {MACH64_MEM_CNTL, 20}, {0x30, 23}, {0x31, 24}, {0x34, 25}, {0x37, 26}, {MACH64_CONFIG_CHIP_ID, 27},
    {MACH64_CONFIG_STAT0, 28}, {MACH64_DSP_CONFIG, 30}, {MACH64_DSP_ON_OFF, 31},
};

constexpr uint32_t CLOCK_STROBE = 0x40;
constexpr uint32_t PLL_WR_EN = 0x200;
constexpr uint32_t GEN_DBL_SCAN = 0x01, GEN_INTERLACE = 0x02, GEN_EXT_DISP = 0x01000000, GEN_CRTC_EN = 0x02000000;

// The PLL index is bits 10-15 of the clock register: 0x1200 selects entry 4.
int pll_address(uint32_t clock_cntl) { return int(clock_cntl >> 10) & 0x3F; }

bool read_only(int reg) { return reg == MACH64_CONFIG_CHIP_ID || reg == MACH64_CONFIG_STAT0; }

// decode holds the reverse of this mapping; a new depth has to be added in both places. An unknown
// depth gives code 0, which decode reads back as depth 0.
int pixel_width_code(int depth) {
  switch (depth) {
    case 8: return 2;
    case 15: return 3;
    case 16: return 4;
    case 32: return 6;
    default: return 0;
  }
}

}  // namespace

int mach64_sparse_index(int reg) {
  for (const SparseEntry& e : sparse_map)
    if (e.reg == reg) return e.sparse;
  return -1;
}

Mach64Device& mach64() {
  static Mach64Device m;
  return m;
}

void Mach64Device::install(const Mach64Config& config) {
  // Ports of an earlier install are detached before new ones are claimed.
  remove();
  config_ = config;
  present_ = true;
  std::memset(regs, 0, sizeof regs);
  std::memset(pll, 0, sizeof pll);
  log.clear();
  pll_log.clear();
  // Stored directly, because the port path refuses writes to the read-only registers and would log
  // the others.
  regs[MACH64_CONFIG_CHIP_ID] = config.chip_id | uint32_t(config.chip_revision) << 24;
  regs[MACH64_CONFIG_STAT0] = config.mem_type & 7u;
  regs[MACH64_MEM_CNTL] = config.mem_size & 7u;
  // The display FIFO as the BIOS leaves it.
  regs[MACH64_DSP_CONFIG] = 3u << 20 | 7u << 16 | 0x0A27;
  regs[MACH64_DSP_ON_OFF] = 0x46u << 16 | 0x1F8;
  pll[MACH64_PLL_REF_DIV] = uint8_t(config.ref_div);
  // 0xAA puts code 2 in each two-bit field; with the PLL's extension entry zeroed above, vclk_hz
  // looks that up as 4.
  pll[MACH64_VCLK_POST_DIV] = 0xAA;  // every clock divided by 4
  for (int i = 0; i < 4; i++) pll[MACH64_VCLK0_FB_DIV + i] = 0x9E;

  if (config.block_io) {
    attach_ports(config.block_base, uint16_t(config.block_base + MACH64_REGISTERS * 4 - 1), this);
  } else {
    for (const SparseEntry& e : sparse_map) {
      // Each sparse register owns four ports, 0x400 apart: sparse number 2 answers at base + 0x800
      // to base + 0x803.
      const uint16_t port = uint16_t(MACH64_SPARSE_BASE + e.sparse * 0x400);
      attach_ports(port, uint16_t(port + 3), this);
    }
  }

  // The video BIOS: its signature, the table of tables and the clock table.
  constexpr uint32_t rom_table = 0x100, freq_table = 0x200;
  uint8_t rom[0x220] = {};
  rom[0] = 0x55;
  rom[1] = 0xAA;
  rom[2] = 0x40;  // 32 KB
  // The clock table is found in two steps: a word in the header leads to 0x100, and a word there
  // leads to 0x200, both counted from the start of the ROM.
  put_le16(rom + MACH64_BIOS_ROM_TABLE_POINTER, rom_table);
  put_le16(rom + rom_table + MACH64_ROM_TABLE_FREQ_POINTER, freq_table);
  uint8_t* f = rom + freq_table;
  f[MACH64_FREQ_CLOCK_TYPE] = config.clock_type;
  put_le16(f + MACH64_FREQ_MIN, config.min_freq);
  put_le16(f + MACH64_FREQ_MAX, config.max_freq);
  put_le16(f + MACH64_FREQ_REF_FREQ, config.ref_freq);
  put_le16(f + MACH64_FREQ_REF_DIV, config.ref_div);
  put_le16(f + MACH64_FREQ_MEM_CLOCK, config.mem_clock);
  dos::dosmemput(rom, sizeof rom, MACH64_BIOS);
}

void Mach64Device::remove() {
  if (present_) detach_ports(this);
  present_ = false;
}

// Returns the register number and sets *byte to the port's place within it; on -1, *byte is not
// written. In block mode, offset 0x4A is register 0x12, byte 2.
int Mach64Device::locate(uint16_t port, int* byte) const {
  if (!present_) return -1;
  if (config_.block_io) {
    const int offset = port - config_.block_base;
    if (offset < 0 || offset >= MACH64_REGISTERS * 4) return -1;
    *byte = offset & 3;
    return offset >> 2;
  }
  for (const SparseEntry& e : sparse_map) {
    const int offset = port - (MACH64_SPARSE_BASE + e.sparse * 0x400);
    if (offset >= 0 && offset < 4) {
      *byte = offset;
      return e.reg;
    }
  }
  return -1;
}

uint8_t Mach64Device::in8(uint16_t port) {
  int byte = 0;
  const int reg = locate(port, &byte);
  if (reg < 0) return 0xFF;
  // Goes through the aligned dword read so that the PLL byte is merged in here too.
  return uint8_t(in32(uint16_t(port - byte)) >> (8 * byte));
}

uint32_t Mach64Device::in32(uint16_t port) {
  int byte = 0;
  const int reg = locate(port, &byte);
  if (reg < 0) return 0xFFFFFFFFu;
  uint32_t v = regs[reg];
  // Bits 16-23 are a view of the selected PLL entry, fetched at each read, whatever the register
  // itself holds there.
  if (reg == MACH64_CLOCK_CNTL) v = (v & 0xFF00FFFFu) | uint32_t(pll[pll_address(v)]) << 16;
  return v >> (8 * byte);
}

void Mach64Device::out8(uint16_t port, uint8_t value) {
  int byte = 0;
  const int reg = locate(port, &byte);
  if (reg < 0 || read_only(reg)) return;
  const uint32_t before = regs[reg];
  regs[reg] = (before & ~(0xFFu << (8 * byte))) | uint32_t(value) << (8 * byte);
  // The PLL takes its data byte while writes are enabled.
  if (reg == MACH64_CLOCK_CNTL && byte == 2 && (regs[reg] & PLL_WR_EN)) {
    // Address and write enable both sit in byte 1, so byte 1 has to be written before the data in
    // byte 2.
    pll[pll_address(regs[reg])] = value;
    pll_log.emplace_back(pll_address(regs[reg]), value);
  }
  written(reg);
}

void Mach64Device::out32(uint16_t port, uint32_t value) {
  int byte = 0;
  const int reg = locate(port, &byte);
  if (reg < 0) return;
  if (byte != 0) {  // a dword across registers goes a byte at a time
    PortDevice::out32(port, value);
    return;
  }
  if (read_only(reg)) return;
  regs[reg] = value;
  if (reg == MACH64_CLOCK_CNTL && (value & PLL_WR_EN)) {
    // A dword carries address, enable and data together: 0x009E1200 stores 0x9E in entry 4.
    pll[pll_address(value)] = uint8_t(value >> 16);
    pll_log.emplace_back(pll_address(value), uint8_t(value >> 16));
  }
  written(reg);
}

// Called after the store. It logs the whole register, so four byte writes leave four entries, and
// the strobe bit does not show in them.
void Mach64Device::written(int reg) {
  if (reg == MACH64_CLOCK_CNTL) regs[reg] &= ~CLOCK_STROBE;  // the strobe clears itself
  log.push_back({reg, regs[reg]});
}

void Mach64Device::bios_call(dos::RealModeRegs* r) const {
  // With no card installed, the caller's registers come back unchanged.
  if (!present_) return;
  r->ax = 0x0012;
  r->cx = config_.block_io ? config_.block_base : MACH64_SPARSE_BASE;
  r->dx = config_.block_io ? 1 : 0;
}

void Mach64Device::vesa_mode(int w, int h, int depth, int virtual_w) {
  if (!present_) return;
  if (w <= 0) {
    // Only the extended display bit goes; the timings of the last mode stay.
    regs[MACH64_CRTC_GEN_CNTL] &= ~GEN_EXT_DISP;
    return;
  }
  // Horizontal values count characters of 8 pixels. 640x480 gives 80 characters, a total of 100,
  // and 504 lines; the totals and display sizes are stored less one, as decode expects.
  const int chars = w / 8, h_total = chars * 5 / 4, v_total = h + h / 20;
  regs[MACH64_CRTC_H_TOTAL_DISP] = uint32_t(chars - 1) << 16 | uint32_t(h_total - 1);
  regs[MACH64_CRTC_H_SYNC_STRT_WID] = 12u << 16 | uint32_t(chars + 2);
  regs[MACH64_CRTC_V_TOTAL_DISP] = uint32_t(h - 1) << 16 | uint32_t(v_total - 1);
  regs[MACH64_CRTC_V_SYNC_STRT_WID] = 2u << 16 | uint32_t(h + 10);
  regs[MACH64_CRTC_GEN_CNTL] = GEN_CRTC_EN | GEN_EXT_DISP | uint32_t(pixel_width_code(depth)) << 8;
  vesa_pitch(virtual_w);
}

void Mach64Device::vesa_pitch(int virtual_w) {
  if (!present_) return;
  // The pitch is in units of 8 pixels, so 640 is stored as 80; the low 22 bits become 0.
  regs[MACH64_CRTC_OFF_PITCH] = uint32_t(virtual_w / 8) << 22;
}

double Mach64Device::vclk_hz(int clock) const {
  clock &= 3;
  static constexpr int post[2][4] = {{1, 2, 4, 8}, {3, 5, 6, 12}};
  const int code = (pll[MACH64_VCLK_POST_DIV] >> (2 * clock)) & 3;
  const int ext = (pll[MACH64_PLL_EXT_CNTL] >> (4 + clock)) & 1;
  const int ref_div = pll[MACH64_PLL_REF_DIV];
  if (ref_div == 0) return 0.0;
  // ref_freq counts units of 10 kHz. With ref_freq 1432, ref_div 33, feedback 158 and divisor 4,
  // the clock is about 34.28 MHz.
  return 2.0 * config_.ref_freq * 10000.0 * pll[MACH64_VCLK0_FB_DIV + clock] / (ref_div * post[ext][code]);
}

Mach64Timing Mach64Device::decode() const {
  Mach64Timing t{};
  const uint32_t ht = regs[MACH64_CRTC_H_TOTAL_DISP], hs = regs[MACH64_CRTC_H_SYNC_STRT_WID];
  const uint32_t vt = regs[MACH64_CRTC_V_TOTAL_DISP], vs = regs[MACH64_CRTC_V_SYNC_STRT_WID];
  const uint32_t gen = regs[MACH64_CRTC_GEN_CNTL];
  t.h_total = int(ht & 0x1FF) + 1;
  t.h_display = int((ht >> 16) & 0xFF) + 1;
  // The ninth bit of the start lies apart, at bit 12: 0x1010 decodes to 0x110.
  t.h_sync_start = int(hs & 0xFF) | int((hs >> 12) & 1) << 8;
  t.h_sync_width = int((hs >> 16) & 0x1F);
  t.v_total = int(vt & 0x7FF) + 1;
  t.v_display = int((vt >> 16) & 0x7FF) + 1;
  t.v_sync_start = int(vs & 0x7FF);
  t.v_sync_width = int((vs >> 16) & 0x1F);
  t.interlace = gen & GEN_INTERLACE;
  t.double_scan = gen & GEN_DBL_SCAN;
  t.pitch = int(regs[MACH64_CRTC_OFF_PITCH] >> 22) * 8;
  switch ((gen >> 8) & 7) {
    case 2: t.depth = 8; break;
    case 3: t.depth = 15; break;
    case 4: t.depth = 16; break;
    case 6: t.depth = 32; break;
    default: t.depth = 0; break;
  }
  t.pixel_clock_hz = vclk_hz(int(regs[MACH64_CLOCK_CNTL] & 3));
  // A total of 100 characters is 800 pixels, so 34.28 MHz gives about 42.85 kHz, and 504 lines
  // then give about 85 Hz. A clock of 0 makes both rates 0.
  t.line_rate_hz = t.pixel_clock_hz / (t.h_total * 8.0);
  // An interlaced field covers half the lines, and the division keeps the half line: 525 gives
  // 262.5.
  const double lines = t.interlace ? t.v_total / 2.0 : double(t.v_total);
  t.field_rate_hz = t.line_rate_hz / lines;
  return t;
}

}  // namespace pcmodel
