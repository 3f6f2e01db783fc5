// The ATI Mach64 15.75 kHz driver: the VESA 640x480 mode kept, its pixel
// clock brought down to 14 MHz through the chip's own clock synthesiser and
// its extended CRT controller set to arcade-monitor timings.
#include <cstdint>

#include "byteorder.h"
#include "log.h"
#include "msdos/config.h"
#include "msdos/svga15khz.h"
#include "platform/dosmem.h"
#include "platform/mach64.h"
#include "platform/ports.h"
#include "platform/vesa.h"

using namespace pcmodel;

namespace {

// Filled by ati_15khz_detect and read by the later mode set and reset, so detection has to run
// first: without it the clock limits are zero and the chip type is unknown.
struct AtiState {
  bool block_io = false;
  uint16_t io_base = 0;
  AtiClockInfo clocks{};
  int chip_id = 0, chip_revision = 0, chip_type = 0;
  bool dsp_saved = false;
  uint32_t saved_dsp_config = 0, saved_dsp_on_off = 0;
};
AtiState ati;

// CLOCK_CNTL's second byte: PLL address in bits 2-7, write enable bit 1.
constexpr uint8_t PLL_WR_EN = 0x02;
constexpr uint8_t CLOCK_STROBE = 0x40;
// The clock the 15.75 kHz mode runs on.
constexpr int VCLK = 3;
// In the units of the BIOS clock table (10 kHz), so it can be compared with min_freq and max_freq
// directly.
constexpr int TARGET_FREQUENCY = 1400;  // 14 MHz

// The display FIFO for the 14 MHz mode: memory clocks a quadword of pixels
// (8 pixels at 8 bits, 4 at 16), fixed point at precision 5.
constexpr uint32_t DSP_ON = 106, DSP_OFF = 206, DSP_PRECISION = 5;
// The 16-bit value is half the 8-bit one: a quadword then holds half as many pixels and is used up
// in half the time.
constexpr uint32_t DSP_XCLKS_8BIT = 0x880, DSP_XCLKS_16BIT = 0x440;

constexpr uint32_t GEN_DBL_SCAN = 0x01, GEN_INTERLACE = 0x02;
constexpr uint32_t SYNC_NEGATIVE = 1u << 21;

// With block I/O the registers are consecutive doublewords from the base; otherwise each one sits
// 0x400 ports from its neighbour. A base of zero falls back to the standard sparse one.
uint16_t reg_port(int reg) {
  if (ati.block_io) return uint16_t(ati.io_base + reg * 4);
  const uint16_t base = ati.io_base ? ati.io_base : MACH64_SPARSE_BASE;
  return uint16_t(base + mach64_sparse_index(reg) * 0x400);
}

uint32_t read_reg(int reg) { return dos::inportl(reg_port(reg)); }
void write_reg(int reg, uint32_t value) { dos::outportl(reg_port(reg), value); }

// The address goes out with the write enable bit, then the data, then the address again without
// the bit, so that a later access to the data byte cannot change the PLL register.
void pll_write(int address, uint8_t value) {
  const uint16_t port = reg_port(MACH64_CLOCK_CNTL);
  dos::outportb(uint16_t(port + 1), uint8_t(address << 2 | PLL_WR_EN));
  dos::outportb(uint16_t(port + 2), value);
  dos::outportb(uint16_t(port + 1), uint8_t(address << 2));
}

uint8_t pll_read(int address) {
  const uint16_t port = reg_port(MACH64_CLOCK_CNTL);
  dos::outportb(uint16_t(port + 1), uint8_t(address << 2));
  return dos::inportb(uint16_t(port + 2));
}

uint8_t bios_byte(uint32_t offset) {
  uint8_t b = 0;
  dos::dosmemget(MACH64_BIOS + offset, 1, &b);
  return b;
}

// The BIOS image is little-endian; the word is put together from bytes, so an odd offset works
// too.
int bios_word(uint32_t offset) {
  uint8_t b[2] = {};
  dos::dosmemget(MACH64_BIOS + offset, 2, b);
  return get_le16(b);
}

const char* clock_type_name(int type) {
  static const char* const names[] = {"ATI18818-1", "ICS2595", "STG1703", "CH8398",
                                      "internal", "AT&T20C408", "IBM-RGB514"};
  return type >= 0 && type < int(sizeof names / sizeof names[0]) ? names[type] : "unknown";
}

// Types 5 and 6 are the ones whose display FIFO the mode set may reprogram. An unlisted id gives
// 0, which skips that step but does not reject the card.
int chip_type_of(int id) {
  switch (id) {
    case 87: return 2;
    case 215: return 1;
    case 17236: return 3;
    case 17748: return 4;
    case 18242:
    case 18256:
    case 18260:
    case 18261:
    case 19522: return 6;
    case 22100:
    case 22101: return 5;
    default: return 0;
  }
}

int memory_kilobytes(int code) {
  static const int sizes[] = {512, 1024, 2048, 4096, 6144, 8192};
  return code >= 0 && code < 6 ? sizes[code] : 0;
}

// A sync start moved by the centring, kept inside the blanking.
int centred(int start, int shift, int display_end, int total, int width) {
  // The upper limit is applied first, so the display end wins if the two conflict. For the
  // horizontal sync (start 86, display end 79, total 110, width 8) a shift of 20 gives 106, cut to
  // 102; a shift of -10 gives 76, raised to 80.
  int s = start + shift;
  if (s > total - width) s = total - width;
  if (s <= display_end) s = display_end + 1;
  return s;
}

}  // namespace

// Works on q, the value N would have with a post divider of 1. A frequency outside the chip's
// range is clamped to it, not refused.
int ati_15khz_pll(int frequency, const AtiClockInfo& clocks, AtiPll* out) {
  // The PLL makes 2 x reference x N / (reference divider x post divider).
  const double scale = double(clocks.ref_div) / (2.0 * clocks.ref_freq);
  double q = frequency * scale;
  const double q_min = clocks.min_freq * scale, q_max = clocks.max_freq * scale;
  if (q > q_max) q = q_max;
  if (q < q_min) q = q_min;
  // Written as a negated comparison so that a NaN fails as well; a reference frequency of zero
  // makes q infinite or NaN and ends here.
  if (!(q <= 255.0)) {
    log_printf("15.75KHz: Q too big\n");
    return 0;
  }
  // Each threshold is 255 divided by the next row's divider (85 = 255 / 3), so the first row that
  // q exceeds has the largest divider that still keeps N within a byte. The -1 row ends the
  // search.
  struct Step {
    double above;
    int divider, post, external;
  };
  static constexpr Step steps[] = {{127.5, 1, 0, 0}, {85.0, 2, 1, 0},    {63.75, 3, 0, 1}, {42.5, 4, 2, 0},
                                   {31.875, 6, 2, 1}, {21.25, 8, 3, 0}, {-1.0, 12, 3, 1}};
  const Step* s = steps;
  while (!(q > s->above)) s++;
  out->divider = s->divider;
  out->post = s->post;
  out->external = s->external;
  // Rounded to nearest. With reference 1432, divider 33 and a minimum of at most 1400, 14 MHz
  // gives q = 16.13, the divider 12 row and N = 194, which is about 14.03 MHz.
  out->n = int(q * s->divider + 0.5);
  log_printf("15.75KHz: N %d, divider %d (post %d, external %d)\n", out->n, out->divider, out->post, out->external);
  return 1;
}

int ati_15khz_detect() {
  dos::RealModeRegs r{};
  r.ax = 0xA012;
  dos::dpmi_int(0x10, &r);
  // Both fields must be set before the first read_reg, because reg_port builds every port number
  // from them.
  ati.io_base = r.cx;
  ati.block_io = (r.dx & 1) != 0;

  const uint32_t scratch = read_reg(MACH64_SCRATCH_REG1);
  bool found = true;
  // The two patterns are complements, so each bit has to hold both a 0 and a 1. The old contents
  // go back whether or not the test passes.
  for (uint32_t pattern : {0x55555555u, 0xAAAAAAAAu}) {
    write_reg(MACH64_SCRATCH_REG1, pattern);
    if (read_reg(MACH64_SCRATCH_REG1) != pattern) found = false;
  }
  write_reg(MACH64_SCRATCH_REG1, scratch);
  if (!found) {
    log_printf("15.75KHz: Not Mach64 Chipset\n");
    return 0;
  }

  // Two steps lead to the clock table: a fixed word in the BIOS points to the ROM table, and a
  // word in that points to the frequencies. All offsets count from the start of the BIOS.
  const int rom_table = bios_word(MACH64_BIOS_ROM_TABLE_POINTER);
  const uint32_t freq = uint32_t(bios_word(uint32_t(rom_table) + MACH64_ROM_TABLE_FREQ_POINTER));
  AtiClockInfo& c = ati.clocks;
  c.clock_type = bios_byte(freq + MACH64_FREQ_CLOCK_TYPE);
  c.min_freq = bios_word(freq + MACH64_FREQ_MIN);
  c.max_freq = bios_word(freq + MACH64_FREQ_MAX);
  c.ref_freq = bios_word(freq + MACH64_FREQ_REF_FREQ);
  c.ref_div = bios_word(freq + MACH64_FREQ_REF_DIV);
  c.mem_clock = bios_word(freq + MACH64_FREQ_MEM_CLOCK);
  log_printf("15.75KHz: type of MACH64 clk: %s (%d)\n", clock_type_name(c.clock_type), c.clock_type);
  log_printf("15.75KHz: MACH64 ref Freq:%d\n", c.ref_freq);
  log_printf("15.75KHz: MACH64 ref Divider:%d\n", c.ref_div);
  log_printf("15.75KHz: MACH64 min Freq:%d\n", c.min_freq);
  log_printf("15.75KHz: MACH64 max Freq:%d\n", c.max_freq);
  log_printf("15.75KHz: MACH64 mem Clock:%d\n", c.mem_clock);

  const uint32_t id = read_reg(MACH64_CONFIG_CHIP_ID);
  ati.chip_id = int(id & 0xFFFF);
  ati.chip_revision = int(id >> 24);
  ati.chip_type = chip_type_of(ati.chip_id);
  log_printf("15.75KHz: Chip ID :%d\n", ati.chip_id);
  log_printf("15.75KHz: Chip Rev :%d\n", ati.chip_revision);
  log_printf("15.75KHz: Chip type :%d\n", ati.chip_type);
  log_printf("15.75KHz: Memory size :%dK\n", memory_kilobytes(int(read_reg(MACH64_MEM_CNTL) & 7)));
  log_printf("15.75KHz: Memory type :%d\n", int(read_reg(MACH64_CONFIG_STAT0) & 7));

  // Tested last so that the log describes a refused card too. The mode set programs the chip's
  // internal PLL, which the other clock types do not use.
  if (c.clock_type != 4) {
    log_printf("15.75KHz: Clock type not supported, only internal clocks implemented\n");
    return 0;
  }
  log_printf("15.75KHz: Found Mach64 based card with internal clock\n");
  return 1;
}

// The chip's own CRT controller shows the line as the VESA mode laid it out.
int ati_15khz_mode_width(int width) { return width; }

// The requested size is ignored: the geometry is read back from the CRT controller, so the VESA
// mode must already be set. Every check that can return 0 comes before the first register write,
// so a refused mode is left as it was.
int ati_15khz_set_mode(int doubling, int, int) {
  const uint32_t h_total_disp = read_reg(MACH64_CRTC_H_TOTAL_DISP);
  // The field holds the character count less one: 79 means 80 characters of 8 pixels, 640 in all.
  const int chars = int(h_total_disp >> 16) & 0xFF;
  if (chars != 79) {
    log_printf("15.75KHz: Unsupported SVGA 15.75KHz mode (%d chars)\n", chars);
    return 0;
  }
  const int lines = (int(read_reg(MACH64_CRTC_V_TOTAL_DISP) >> 16) & 0x7FF) + 1;
  if (lines != 480) {
    log_printf("15.75KHz: Unsupported SVGA 15.75KHz height (%d)\n", lines);
    return 0;
  }
  // Lines doubled in software need only every other line: 240 lines a
  // frame, not interlaced. Otherwise 480 lines in two interlaced fields.
  const bool interlace = !doubling;

  log_printf("15.75KHz: 640x480 mode Attempting to use 14MHz Clock\n");
  AtiPll pll{};
  if (!ati_15khz_pll(TARGET_FREQUENCY, ati.clocks, &pll)) return 0;

  if ((ati.chip_type == 5 || ati.chip_type == 6) && (ati.chip_revision & 0x07)) {
    const int depth = dos::screen ? dos::screen->depth : dos::get_color_depth();
    uint32_t xclks;
    if (depth == 8) {
      xclks = DSP_XCLKS_8BIT;
    } else if (depth == 15 || depth == 16) {
      xclks = DSP_XCLKS_16BIT;
    } else {
      log_printf("15.75KHz: Unsupported colour depth for ATI driver (%d)\n", depth);
      return 0;
    }
    const uint32_t config = read_reg(MACH64_DSP_CONFIG);
    // Saved only once until the reset, or a second mode set would save the 14 MHz values over the
    // card's own.
    if (!ati.dsp_saved) {
      ati.saved_dsp_config = config;
      ati.saved_dsp_on_off = read_reg(MACH64_DSP_ON_OFF);
      ati.dsp_saved = true;
    }
    write_reg(MACH64_DSP_ON_OFF, DSP_ON << 16 | DSP_OFF);
    // Bits 16-19 keep the value the card had; the rest is replaced.
    write_reg(MACH64_DSP_CONFIG, DSP_PRECISION << 20 | (config & 0x000F0000u) | xclks);
  }

  // The clock.
  pll_write(MACH64_VCLK0_FB_DIV + VCLK, uint8_t(pll.n));
  // Each of the four clocks has a two-bit post divider code here, clock 3 in bits 6-7. Reading
  // first keeps the other three clocks as they are; the next register has one external-divider bit
  // a clock, bit 7 for clock 3.
  pll_write(MACH64_VCLK_POST_DIV,
            uint8_t((pll_read(MACH64_VCLK_POST_DIV) & ~(3 << (2 * VCLK))) | pll.post << (2 * VCLK)));
  pll_write(MACH64_PLL_EXT_CNTL,
            uint8_t((pll_read(MACH64_PLL_EXT_CNTL) & ~(1 << (4 + VCLK))) | pll.external << (4 + VCLK)));
  const uint16_t clock_cntl = reg_port(MACH64_CLOCK_CNTL);
  // The switch to clock 3 comes after its dividers are written, so the new selection starts from
  // the finished setting.
  dos::outportb(clock_cntl, uint8_t((dos::inportb(clock_cntl) & ~3) | VCLK | CLOCK_STROBE));

  // Horizontal: 111 character clocks at 14 MHz, a 15.8 kHz line.
  const int h_total = 110, h_display = 79;
  const int h_sync = centred(86, dos_settings.centerx, h_display, h_total, 8);
  write_reg(MACH64_CRTC_H_TOTAL_DISP, uint32_t(h_display) << 16 | uint32_t(h_total));
  // The start's low eight bits and its ninth bit go to separate places in the register.
  write_reg(MACH64_CRTC_H_SYNC_STRT_WID,
            SYNC_NEGATIVE | 8u << 16 | uint32_t(h_sync >> 8 & 1) << 12 | uint32_t(h_sync & 0xFF));
  log_printf("15.75KHz: H total %d, H display %d, H sync offset %d\n", h_total, h_display, h_sync);

  // Vertical: 525 lines in two fields, or 262 at half the resolution.
  const int v_total = interlace ? 524 : 261, v_display = interlace ? 479 : 239;
  const int v_width = interlace ? 6 : 3;
  const int v_sync = centred(interlace ? 490 : 245, dos_settings.centery, v_display, v_total, v_width);
  write_reg(MACH64_CRTC_V_TOTAL_DISP, uint32_t(v_display) << 16 | uint32_t(v_total));
  write_reg(MACH64_CRTC_V_SYNC_STRT_WID, SYNC_NEGATIVE | uint32_t(v_width) << 16 | uint32_t(v_sync));
  log_printf("15.75KHz: V total %d, V display %d, V sync offset %d\n", v_total, v_display, v_sync);

  // Every other line of the framebuffer when the lines are doubled.
  const uint32_t off_pitch = read_reg(MACH64_CRTC_OFF_PITCH);
  // The pitch is the top ten bits. Doubling it, say from 80 to 160, makes the controller step over
  // every second line in memory; the start offset in the low 20 bits stays.
  const uint32_t pitch = (off_pitch >> 22) * (doubling ? 2 : 1);
  write_reg(MACH64_CRTC_OFF_PITCH, pitch << 22 | (off_pitch & 0xFFFFFu));

  // Double scan is cleared in both cases, since a 240-line frame must send each line once.
  uint32_t gen = read_reg(MACH64_CRTC_GEN_CNTL) & ~(GEN_DBL_SCAN | GEN_INTERLACE);
  if (interlace) gen |= GEN_INTERLACE;
  write_reg(MACH64_CRTC_GEN_CNTL, gen);
  // Passes the choice to the shared code, where svga15khz_wait_interlace looks at it and the vsync
  // settings may be turned off.
  svga15khz_set_interlace(interlace);
  return 1;
}

void ati_15khz_reset() {
  // Nothing to restore unless a mode set saved the FIFO registers. Clearing the flag afterwards
  // lets the next mode set save them afresh.
  if (!ati.dsp_saved) return;
  write_reg(MACH64_DSP_CONFIG, ati.saved_dsp_config);
  write_reg(MACH64_DSP_ON_OFF, ati.saved_dsp_on_off);
  ati.dsp_saved = false;
}
