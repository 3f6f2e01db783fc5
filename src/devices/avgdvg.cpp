// The DVG and AVG display-list interpreters, their busy timing, the colour
// table and the colour-RAM writers.
#include "devices/avgdvg.h"

#include <cstdlib>

#include "common.h"
#include "devices/vector.h"
#include "driver.h"
#include "log.h"
#include "timer.h"
#include "video/artwork.h"

uint8_t* vectorram = nullptr;
uint32_t vectorram_size = 0;
int vector_start_count = 0;
// The colour table starts as the same 0-7 ramp twice, the state avgdvg_init_palette also restores,
// so colours are defined before a palette set-up runs.
AvgDvgState avgdvg = {1, 0, 0, 0, {nullptr, nullptr}, {0, 0}, 0, 0, 0, 0, 0, 0,
                      {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}};
BackdropLoader avgdvg_backdrop_loader = artwork_load_backdrop;

namespace {

AvgDvgState& g = avgdvg;

constexpr uint32_t BANK_BYTES = 0x2000;
constexpr uint32_t TYPE6_BANK_OFFSET = 0x18000;

// The bytes of a buffer of `length` from `offset` on, at most one bank.
uint32_t bytes_from(uint32_t length, uint32_t offset) {
  // Testing this first keeps the unsigned subtraction below from wrapping. A 0x3000-byte buffer
  // from 0x2000 on yields 0x1000, a short bank.
  if (length <= offset) return 0;
  return length - offset < BANK_BYTES ? length - offset : BANK_BYTES;
}

// Type 6: bank 1 is one of four 8 KB pages of the first CPU's program.
void select_program_bank(int page) {
  // Page 2 gives 0x18000 + 2 * 0x2000 = 0x1c000.
  const uint32_t offset = TYPE6_BANK_OFFSET + static_cast<uint32_t>(page) * BANK_BYTES;
  uint8_t* base = memory_region_base(REGION_CPU1);
  g.bank_bytes[1] = base ? bytes_from(memory_region_size(REGION_CPU1), offset) : 0;
  // A null bank goes with a byte count of 0, so ListRun::read refuses the access before it touches
  // the pointer.
  g.bank[1] = g.bank_bytes[1] ? base + offset : nullptr;
}

uint32_t point_colour(int index) {
  // The entry's three bits each switch one full channel: 6 is red and green, 0xffff00. The mask
  // keeps any index inside the 16 entries.
  const int c = g.colour[index & 15];
  return (c & 4 ? 0xff0000u : 0) | (c & 2 ? 0x00ff00u : 0) | (c & 1 ? 0x0000ffu : 0);
}

// One list run: the program counter, the return stack and the guards.
struct ListRun {
  int pc = 0;
  int stack[8] = {};
  int sp = 0;
  int steps = 0;
  bool done = false;

  // The word at the program counter; false (and the list ends) past the
  // memory behind the banks or after too many instructions.
  bool fetch(uint16_t* word) {
    // Only words that come through fetch count. The second word of a two-word instruction goes
    // through read directly, so the limit is on instructions, not words.
    if (++steps > AVGDVG_MAX_INSTRUCTIONS) {
      log_printf("Vector list ran %d instructions without an end\n", AVGDVG_MAX_INSTRUCTIONS);
      return false;
    }
    return read(pc++, word);
  }
  static bool read(int at, uint16_t* word) {
    // Word addresses become byte addresses, and bit 13 up picks the bank: word 0x1000 is byte
    // 0x2000, the start of bank 1. A negative address turns into a huge unsigned one and fails the
    // bank test.
    const uint32_t a = static_cast<uint32_t>(at) * 2;
    const uint32_t bank = a >> 13, offset = a & 0x1fff;
    // Both bytes of the word must lie inside the bank, hence offset + 1.
    if (bank > 1 || offset + 1 >= g.bank_bytes[bank]) {
      log_printf("Vector list read past its memory at word %04x\n", static_cast<unsigned>(at));
      return false;
    }
    const uint8_t* p = g.bank[bank] + offset;
    *word = g.flip_word ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
    return true;
  }
  // The program counter already stands past the call instruction here, so it is the return
  // address. Seven calls can nest; the eighth still fits in slot 7 but ends the run, which keeps
  // sp within 0-7.
  void call(int target) {
    stack[sp] = pc;
    if (sp == 7) {
      log_printf("\n*** Vector generator stack overflow! ***\n");
      done = true;
      sp = 0;
    } else {
      sp++;
    }
    pc = target;
  }
  // Mirrors call: sp names the next free slot, so it is lowered before the address is taken. A
  // return with nothing on the stack ends the run.
  void ret() {
    if (sp == 0) {
      log_printf("\n*** Vector generator stack underflow! ***\n");
      done = true;
      sp = 7;
    } else {
      sp--;
    }
    pc = stack[sp];
  }
};

// Reads the low `bits` bits as two's complement and drops whatever lies above. With 13 bits,
// 0x1fff becomes 0x1fff - 0x2000 = -1 and 0x0fff stays 4095.
inline int signed_bits(int value, int bits) {
  const int sign = 1 << (bits - 1);
  value &= (sign << 1) - 1;
  return value & sign ? value - (sign << 1) : value;
}

// The busy time is the work in total_length times the cost of a unit. If the timer can't be had,
// nothing would call avgdvg_clr_busy later, so the flag is dropped at once.
void start_busy_timer(double per_unit) {
  if (!timer_start_oneshot(g.total_length * per_unit, 1, avgdvg_clr_busy)) g.busy = 0;
}

}  // namespace

int avgdvg_setup(int type) {
  if (vectorram_size == 0) {
    log_printf("Error: vectorram_size not initialized\n");
    return 1;
  }
  g.bank[0] = vectorram;
  g.bank_bytes[0] = bytes_from(vectorram_size, 0);
  g.bank_bytes[1] = bytes_from(vectorram_size, BANK_BYTES);
  g.bank[1] = g.bank_bytes[1] ? vectorram + BANK_BYTES : nullptr;
  // Type 6 reads bank 1 from program memory instead of the second half of vector RAM, and starts
  // on page 0 until a list selects another.
  if (type == 6) {
    if (!memory_region_base(REGION_CPU1)) {
      log_printf("Error: the vector generator's program bank needs the first CPU's region\n");
      return 1;
    }
    select_program_bank(0);
  }
  g.type = type;
  if (type < 1 || type > 8) {
    log_printf("Error: unknown Atari Vector Game Type\n");
    return 1;
  }
  // Only type 7 stores its list words high byte first.
  g.flip_word = type == 7;
  g.busy = 0;
  const ClipRect& va = Machine->visible_area;
  g.x_min = va.min_x;
  g.x_max = va.max_x;
  g.y_min = va.min_y;
  g.y_max = va.max_y;
  // The centre is halved in whole pixels and then shifted to 16.16: an area of 0 to 255 gives 127
  // << 16. vector_set_shift below is given the same 16 fraction bits.
  g.x_center = ((g.x_max + g.x_min) / 2) << 16;
  g.y_center = ((g.y_max + g.y_min) / 2) << 16;
  vector_set_shift(16);
  return vector_video_start() ? 1 : 0;
}

int avgdvg_start_type1() { return avgdvg_setup(1); }
int avgdvg_start_type2() { return avgdvg_setup(2); }
int avgdvg_start_type3() { return avgdvg_setup(3); }
int avgdvg_start_type4() { return avgdvg_setup(4); }
int avgdvg_start_type5() { return avgdvg_setup(5); }
int avgdvg_start_type6() { return avgdvg_setup(6); }
int avgdvg_start_type7() { return avgdvg_setup(7); }
int avgdvg_start_type8() { return avgdvg_setup(8); }

void dvg_stop() {
  g.busy = 0;
  vector_list_reset();
  vector_video_stop();
}

void avg_stop() { dvg_stop(); }

// A write while a list is still busy is dropped, and the value written plays no part. The list is
// walked to its end inside this call; only the busy flag lasts for emulated time.
void avgdvg_start_list_w(uint32_t, uint8_t) {
  if (g.busy) return;
  vector_start_count++;
  // The length starts at 1, so a result above 1 tells that an AVG list moved the beam by at least
  // a pixel.
  g.total_length = 1;
  g.busy = 1;
  if (g.type == 1) {
    dvg_generate();
    start_busy_timer(TIME_IN_NSEC(4500));
  } else {
    avg_generate();
    if (g.total_length > 1) {
      // A list with total_length 1001 stays busy for 1001 * 1500 ns, about 1.5 ms.
      start_busy_timer(TIME_IN_NSEC(1500));
    } else {
      // A list that did no measurable work is not counted as a start and leaves the generator
      // ready at once.
      vector_start_count--;
      g.busy = 0;
    }
  }
}

void avgdvg_start_list16_w(uint32_t offset, uint16_t, uint32_t) { avgdvg_start_list_w(offset, 0); }
void avgdvg_reset_w(uint32_t, uint8_t) { g.busy = 0; }
void avgdvg_reset16_w(uint32_t, uint16_t, uint32_t) { g.busy = 0; }
uint8_t avgdvg_done_r(uint32_t) { return g.busy ? 0 : 1; }
void avgdvg_clr_busy(int) { g.busy = 0; }

bool avgdvg_list_word(int at, uint16_t* word) { return ListRun::read(at, word); }

void dvg_generate() {
  vector_list_reset();
  ListRun run;
  int x = 0, y = 0, scale = 0;
  while (!run.done) {
    uint16_t w0, w1 = 0;
    if (!run.fetch(&w0)) break;
    const int opcode = w0 >> 12;
    // Opcodes 0-10 take two words, the rest one. A failed read ends the walk but keeps the points
    // already added.
    if (opcode <= 10 && !run.read(run.pc++, &w1)) break;
    int dx = 0, dy = 0, z = 0, s = 0;
    switch (opcode) {
      case 10:
        // An absolute position: y is turned over against y_max because the list counts upwards and
        // the screen downwards. The top four bits of the second word set the scale added to later
        // vectors. No point is added here; the next vector adds its offset to this position.
        y = signed_bits(w0, 12);
        x = signed_bits(w1, 12);
        scale = w1 >> 12;
        x = (x - g.x_min) << 16;
        y = (g.y_max - y) << 16;
        continue;
      case 11:
        run.done = true;
        continue;
      case 12:
        // A 12-bit word address reaches 0x1000 words, which is the whole of bank 0 and no more.
        run.call(w0 & 0xfff);
        continue;
      case 13:
        run.ret();
        continue;
      case 14:
        run.pc = w0 & 0xfff;
        continue;
      case 15:
        // A short vector has two magnitude bits per axis, moved up to bits 8-9 so that they share
        // the long vector's range: 0, 0x100, 0x200 or 0x300. Its own two scale bits add 2 to 5 to
        // the global scale.
        dx = (w0 & 3) << 8;
        if (w0 & 4) dx = -dx;
        dy = w0 & 0x300;
        if (w0 & 0x400) dy = -dy;
        z = (w0 >> 4) & 15;
        s = (2 + ((w0 >> 11) & 1) + 2 * ((w0 >> 3) & 1) + scale) & 15;
        break;
      default:  // 0-9: long vector
        // Components are sign and magnitude, not two's complement: 0x401 is -1. The opcode itself
        // serves as the vector's scale.
        dy = w0 & 0x3ff;
        if (w0 & 0x400) dy = -dy;
        dx = w1 & 0x3ff;
        if (w1 & 0x400) dx = -dx;
        z = w1 >> 12;
        s = (opcode + scale) & 15;
        break;
    }
    // Scale 9 shifts by 0 and draws full length, and each step down halves it: 512 at scale 0 is
    // 512 * 65536 >> 9, one pixel. Sums of 10 to 15 turn into -1, a shift by 10, which also keeps
    // the shift count from going negative.
    if (s >= 10) s = -1;
    dx = (dx * 65536) >> (9 - s);
    dy = (dy * 65536) >> (9 - s);
    x += dx;
    y -= dy;
    g.total_length += s;
    // Brightness 0 must stay 0 so that the move is invisible. Otherwise 5 becomes 0x5f, or 60 with
    // translucency.
    const int intensity = vector_display.translucency ? z * 12 : z ? (z << 4) | 15 : 0;
    // DVG lists carry no colour, so each point uses entry 1, which palette types 1 and 6 set for
    // this.
    vector_list_add_point(x, y, static_cast<int>(point_colour(1)), intensity);
  }
}

void avg_generate() {
  uint16_t first, second;
  // The first two words are looked at before the point list is reset. Leaving here keeps the
  // previous picture and a total_length of 1, which avgdvg_start_list_w takes as no work done.
  if (!ListRun::read(0, &first) || !ListRun::read(1, &second)) return;
  if (first == 0 && second == 0) {
    log_printf("VGO with zeroed vector memory\n");
    return;
  }
  if (g.type == 6 && first == 0xafe2) return;

  // The scale is 0 until a scale instruction arrives, so vectors before it have no length.
  // colour_state -1 means no colour instruction yet, and clip_toggle -1 makes the first clip
  // instruction select the full area.
  int x = g.x_center, y = g.y_center, scale = 0;
  int colour = 0, stat_z = 0, sparkle = 0, xflip = 0, colour_state = -1, clip_toggle = -1;
  vector_list_reset();
  ListRun run;
  const bool translucent = vector_display.translucency != 0;
  while (!run.done) {
    uint16_t w0, w1 = 0;
    if (!run.fetch(&w0)) break;
    int opcode = w0 >> 13;
    if (opcode == 0 && !run.read(run.pc++, &w1)) break;
    // Bit 12 splits opcode 3 in two: clear is colour and intensity, set is scale, handled as case
    // 8.
    if (opcode == 3 && (w0 & 0x1000)) opcode = 8;
    int dx = 0, dy = 0, z = 0;
    switch (opcode) {
      case 0:
        if (g.type == 8) {
          dy = signed_bits(w0, 12);
          dx = signed_bits(w1, 12);
        } else {
          dy = signed_bits(w0, 13);
          dx = signed_bits(w1, 13);
        }
        // The three brightness bits stay shifted up by one, so z is even, 0 to 14.
        z = (w1 >> 12) & 0xe;
        break;
      case 2:
        // Five-bit signed steps doubled, so -32 to 30 on each axis.
        dx = signed_bits(w0, 5) * 2;
        dy = signed_bits(w0 >> 8, 5) * 2;
        z = (w0 >> 4) & 0xe;
        break;
      case 3:
        if (g.type == 7) {
          colour = (w0 >> 8) & 7;
          stat_z = w0 & 0xff;
        } else {
          colour = w0 & 15;
          stat_z = (w0 >> 4) & 15;
          // Bit 11 works in opposite senses: type 5 sparkles when it is clear, type 6 when it is
          // set.
          if (g.type == 5) sparkle = !(w0 & 0x800);
          if (g.type == 6) {
            sparkle = (w0 & 0x800) != 0;
            xflip = (w0 & 0x400) != 0;
            // The page changes for the very next fetch from word 0x1000 on, and stays selected for
            // later lists.
            select_program_bank((w0 >> 8) & 3);
          }
          // Type 3 colour 0 limits drawing to y from 80 down and draws with entry 2; other colours
          // restore the full area. colour_state keeps the raw value, since colour itself is
          // replaced.
          if (g.type == 3) {
            colour_state = colour;
            if (colour == 0) {
              vector_list_add_clip(g.x_min << 16, 80 << 16, g.x_max << 16, g.y_max << 16);
              colour = 2;
            } else {
              vector_list_add_clip(g.x_min << 16, g.y_min << 16, g.x_max << 16, g.y_max << 16);
            }
          }
        }
        continue;
      case 8:
        // The low byte is an inverted linear scale and bits 8-10 halve the result once per step. A
        // low byte of 0 with no halving gives 0xff00, just under 1.0 in 16.16; one halving gives
        // 0x7f80, and 0xff gives 0.
        scale = ((~w0 & 0xff) << 16) >> (((w0 >> 8) & 7) + 8);
        if (g.type == 6 && (w0 & 0x800)) {
          log_printf("CLIP %d\n", w0 & 0x800);
          // Each clip instruction flips between the full area and the part from y 72 down.
          if (clip_toggle == 0) {
            clip_toggle = 1;
            vector_list_add_clip(g.x_min << 16, 72 << 16, g.x_max << 16, g.y_max << 16);
          } else {
            clip_toggle = 0;
            vector_list_add_clip(g.x_min << 16, g.y_min << 16, g.x_max << 16, g.y_max << 16);
          }
        }
        continue;
      case 4:
        x = g.x_center;
        y = g.y_center;
        // Intensity 0 moves the beam to the centre without drawing.
        vector_list_add_point(x, y, 0, 0);
        continue;
      case 5:
        // Address 0 means the end of the list, not a call to its start; the jump below follows the
        // same rule.
        if ((w0 & 0x1fff) == 0)
          run.done = true;
        else
          run.call(w0 & 0x1fff);
        continue;
      case 6:
        run.ret();
        continue;
      case 7:
        if ((w0 & 0x1fff) == 0)
          run.done = true;
        else
          run.pc = w0 & 0x1fff;
        continue;
      default:  // 1: halt
        run.done = true;
        continue;
    }

    // A long (0) or short (2) vector.
    int intensity;
    if (g.type == 7) {
      // Type 7 multiplies the vector's brightness by the 8-bit static one: 14 * 255 >> 3 is 446,
      // hence the cap at 255.
      intensity = translucent ? z * stat_z / 12 : (z * stat_z) >> 3;
      if (intensity > 255) intensity = 255;
    } else {
      // The value 2 is not a brightness of its own but asks for the static one from the last
      // colour instruction.
      if (z == 2) z = stat_z;
      intensity = translucent ? z * 12 : z ? (z << 4) | 0x1f : 0;
    }
    int mx = scale * dx;
    if (xflip) mx = -mx;
    const int my = scale * dy;
    x += mx;
    y -= my;
    const int ax = std::abs(mx), ay = std::abs(my);
    // The longer axis, in whole pixels, counts as the work of the vector, drawn or blank.
    g.total_length += (ax > ay ? ax : ay) >> 16;
    // The random colour is chosen anew for each vector and overwrites the list's colour.
    if (sparkle) colour = std::rand() & 7;
    if (opcode == 0 && g.type == 3 && colour_state != 0) colour = y <= 0x4fffff ? 4 : 2;
    vector_list_add_point(x, y, static_cast<int>(point_colour(colour)), intensity);
  }
}

void avgdvg_init_palette(int palette_type) {
  // Changes from an earlier set-up or from colour RAM are undone first; the cases below then alter
  // at most one entry.
  for (int i = 0; i < 16; i++) g.colour[i] = static_cast<uint8_t>(i & 7);
  switch (palette_type) {
    case 1:
      g.colour[1] = 7;
      break;
    case 2:
      g.colour[0] = 3;
      break;
    case 3:
      avgdvg_backdrop_loader("bzone.png", 256);
      break;
    case 6:
      avgdvg_backdrop_loader("astdelux.png", 256);
      g.colour[1] = 3;
      break;
    default:
      log_printf("Wrong palette type in avgdvg\n");
      break;
  }
}

void avgdvg_init_palette_type1() { avgdvg_init_palette(1); }
void avgdvg_init_palette_type2() { avgdvg_init_palette(2); }
void avgdvg_init_palette_type3() { avgdvg_init_palette(3); }
void avgdvg_init_palette_type4() { avgdvg_init_palette(4); }
void avgdvg_init_palette_type5() { avgdvg_init_palette(5); }
void avgdvg_init_palette_type6() { avgdvg_init_palette(6); }

namespace {

constexpr uint8_t COLORRAM_LOOKUP[16] = {7, 7, 3, 3, 6, 6, 2, 2, 5, 5, 1, 1, 4, 4, 0, 0};
constexpr uint8_t COLORRAM_LOGGED_LOOKUP[16] = {7, 6, 5, 4, 7, 6, 5, 4, 3, 2, 1, 0, 3, 2, 1, 0};
constexpr uint8_t COLORRAM16_LOOKUP[16] = {7, 0, 3, 1, 2, 5, 6, 4, 7, 0, 3, 1, 2, 5, 6, 4};

}  // namespace

// The offset wraps at 16 entries, and the table turns the low four data bits into the blue, green
// and red bits that point_colour reads.
void avgdvg_colorram_w(uint32_t offset, uint8_t data) { g.colour[offset & 15] = COLORRAM_LOOKUP[data & 15] & 15; }

void avgdvg_colorram_logged_w(uint32_t offset, uint8_t data) {
  log_printf("colorram: %02x: %02x\n", static_cast<unsigned>(offset), data);
  g.colour[offset & 15] = COLORRAM_LOGGED_LOOKUP[data & 15] & 15;
}

void avgdvg_colorram16_w(uint32_t offset, uint16_t data, uint32_t mask) {
  // Mask bits that are set mark bits not being written, so a write that leaves out part of the low
  // byte is ignored.
  if (mask & 0xff) return;
  g.colour[offset & 15] = COLORRAM16_LOOKUP[data & 15] & 15;
}
