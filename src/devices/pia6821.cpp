// The 6821 PIA: registers, control lines, and the IRQ outputs shared by
// callback across the chips.
#include "devices/pia6821.h"

#include <cstring>

// Emulates the chips' registers and turns CPU accesses and outside line changes into handler calls
// and interrupt levels. pia_read and pia_write serve the CPU side, while the pia_set_input
// functions feed ports and control lines from outside. Edges set flags in the chip record, and
// pia_update_irq turns flags and enable bits into output levels. Reading a data port clears its
// flags again. The records are shared by all these functions, and a level is stored before its
// callback runs, because the shared line is worked out from the records.
Pia6821State pia_chips[MAX_PIA];

namespace {

// Bits of a control register as stored. Bits 6 and 7 are not kept here; they are added from the
// flags when the register is read.
enum : uint8_t {
  CTL_IRQ1_ENABLE = 0x01,
  CTL_C1_RISING = 0x02,
  CTL_OUTPUT_SELECT = 0x04,
  CTL_IRQ2_ENABLE = 0x08,  // with C2 an output: its level, or pulse (set) / handshake (clear)
  CTL_C2_RISING = 0x10,    // with C2 an output: manual level (set) / strobe modes (clear)
  CTL_C2_OUTPUT = 0x20,
};

// Swaps offsets 1 and 2, so port B data answers at 1 and control A at 2.
constexpr int alternate_order[4] = {0, 2, 1, 3};

// Stands in for a missing interface: its handlers are null, so an unconfigured chip still behaves
// as plain registers.
const Pia6821Interface none{};
const Pia6821Interface& intf_of(const Pia6821State& p) { return p.interface ? *p.interface : none; }

// The level for a shared IRQ callback: 1 while any configured chip asserts
// an output wired to it.
int shared_level(void (*callback)(int)) {
  for (const Pia6821State& p : pia_chips) {
    if (!p.interface) continue;
    if (p.interface->irq_a == callback && p.irq_a_level) return 1;
    if (p.interface->irq_b == callback && p.irq_b_level) return 1;
  }
  return 0;
}

void drive_c2(uint8_t& level, write8_handler write, int value, bool only_on_change) {
  // The handler runs before the new level is stored, so during the call the record still holds the
  // old one.
  if ((!only_on_change || level != value) && write) write(0, static_cast<uint8_t>(value));
  level = static_cast<uint8_t>(value);
}

// A strobe of C2: low (called only when it was high), then high again at
// once in pulse mode.
void strobe_c2(uint8_t control, uint8_t& level, write8_handler write) {
  // Strobes need C2 as an output with the manual bit clear; in manual mode the level changes only
  // through control writes.
  if ((control & (CTL_C2_OUTPUT | CTL_C2_RISING)) != CTL_C2_OUTPUT) return;
  drive_c2(level, write, 0, true);
  if (control & CTL_IRQ2_ENABLE) drive_c2(level, write, 1, false);
}

// Both levels must be 0 or 1, which is why the callers normalise first. With rising set, 0 to 1
// counts, while 1 to 0 and an unchanged level do not.
bool active_edge(uint8_t old_level, int level, bool rising) {
  return old_level != level && (rising ? level == 1 : level == 0);
}

}  // namespace

void pia_unconfig() { std::memset(pia_chips, 0, sizeof(pia_chips)); }

// Keeps the pointer rather than a copy, so the interface must outlive its use by the chip. The
// registers are left alone; pia_reset clears them.
void pia_config(int chip, int alternate_addressing, const Pia6821Interface* intf) {
  if (chip < 0 || chip >= MAX_PIA) return;
  pia_chips[chip].interface = intf;
  pia_chips[chip].alternate_addressing = static_cast<uint8_t>(alternate_addressing);
}

// Clears registers, flags and levels but keeps the wiring, saved around the assignment. No handler
// is called.
void pia_reset() {
  for (Pia6821State& p : pia_chips) {
    const Pia6821Interface* intf = p.interface;
    const uint8_t alternate = p.alternate_addressing;
    p = Pia6821State{};
    p.interface = intf;
    p.alternate_addressing = alternate;
  }
}

void pia_update_irq(Pia6821State* p) {
  const Pia6821Interface& intf = intf_of(*p);
  const uint8_t a = ((p->flag_a1 && (p->control_a & CTL_IRQ1_ENABLE)) || (p->flag_a2 && (p->control_a & CTL_IRQ2_ENABLE))) ? 1 : 0;
  if (a != p->irq_a_level) {
    // Must be stored before the callback, since shared_level reads it back. If this chip releases
    // a line that another chip still asserts, the callback gets 1.
    p->irq_a_level = a;
    if (intf.irq_a) intf.irq_a(shared_level(intf.irq_a));
  }
  const uint8_t b = ((p->flag_b1 && (p->control_b & CTL_IRQ1_ENABLE)) || (p->flag_b2 && (p->control_b & CTL_IRQ2_ENABLE))) ? 1 : 0;
  if (b != p->irq_b_level) {
    p->irq_b_level = b;
    if (intf.irq_b) intf.irq_b(shared_level(intf.irq_b));
  }
}

// The chip number must be 0 to MAX_PIA - 1, as the record is indexed directly. The offset wraps to
// four registers.
int pia_read(int chip, int offset) {
  Pia6821State& p = pia_chips[chip];
  const Pia6821Interface& intf = intf_of(p);
  offset &= 3;
  if (p.alternate_addressing & 1) offset = alternate_order[offset];
  int value = 0;
  switch (offset) {
    case 0:
      // Reading the direction register has no side effects: flags stay set and CA2 is not strobed.
      if (!(p.control_a & CTL_OUTPUT_SELECT)) return p.direction_a;
      // Without a handler, the value last given to pia_set_input_a is used.
      if (intf.read_port_a) p.input_a = intf.read_port_a(0);
      // Output bits read back the latch and input bits the pins: output 0xa5, direction 0xf0 and
      // input 0x3c give 0xac.
      value = (p.output_a & p.direction_a) | (p.input_a & ~p.direction_a);
      // Reading the data acknowledges both interrupts, so the IRQ output has to be worked out
      // again right after.
      p.flag_a1 = p.flag_a2 = 0;
      pia_update_irq(&p);
      strobe_c2(p.control_a, p.output_ca2, intf.write_ca2);
      break;
    case 1:
      // Polling goes through the set-input functions so that a fresh edge sets its flag, and may
      // raise the IRQ, before the status bits are built.
      if (intf.read_ca1) pia_set_input_ca1(chip, intf.read_ca1(0));
      if (intf.read_ca2) pia_set_input_ca2(chip, intf.read_ca2(0));
      value = p.control_a;
      if (p.flag_a1) value |= 0x80;
      if (p.flag_a2 && !(p.control_a & CTL_C2_OUTPUT)) value |= 0x40;
      break;
    case 2:
      if (!(p.control_b & CTL_OUTPUT_SELECT)) return p.direction_b;
      if (intf.read_port_b) p.input_b = intf.read_port_b(0);
      // Same mix as port A, but a read of port B does not strobe CB2; a write to it does.
      value = (p.output_b & p.direction_b) | (p.input_b & ~p.direction_b);
      p.flag_b1 = p.flag_b2 = 0;
      pia_update_irq(&p);
      break;
    default:
      if (intf.read_cb1) pia_set_input_cb1(chip, intf.read_cb1(0));
      if (intf.read_cb2) pia_set_input_cb2(chip, intf.read_cb2(0));
      value = p.control_b;
      if (p.flag_b1) value |= 0x80;
      if (p.flag_b2 && !(p.control_b & CTL_C2_OUTPUT)) value |= 0x40;
      break;
  }
  return value & 0xff;
}

namespace {

void write_ddr(uint8_t& direction, uint8_t output, write8_handler write, int data) {
  // An unchanged direction sends nothing, nor does one of 0, which leaves no output bits. Going
  // from 0 to 0x0f with 0xab latched sends 0x0b.
  if (data == direction) return;
  direction = static_cast<uint8_t>(data);
  if (write && data != 0) write(0, output & direction);
}

void write_control(uint8_t& control, uint8_t& c2_level, write8_handler write_c2, int data) {
  // The top two bits are read-only status and cannot be written.
  data &= 0x3f;
  // With C2 an output, bit 3 gives its level at once: 0x3c drives it high, 0x34 low. The handler
  // is called only on a change.
  if (data & CTL_C2_OUTPUT) drive_c2(c2_level, write_c2, (data & CTL_IRQ2_ENABLE) ? 1 : 0, true);
  control = static_cast<uint8_t>(data);
}

}  // namespace

void pia_write(int chip, int offset, int data) {
  Pia6821State& p = pia_chips[chip];
  const Pia6821Interface& intf = intf_of(p);
  offset &= 3;
  if (p.alternate_addressing & 1) offset = alternate_order[offset];
  data &= 0xff;
  switch (offset) {
    case 0:
      if (p.control_a & CTL_OUTPUT_SELECT) {
        // Latched even when no bit is an output; a later direction write then sends it.
        p.output_a = static_cast<uint8_t>(data);
        if (intf.write_port_a && p.direction_a) intf.write_port_a(0, p.output_a & p.direction_a);
      } else {
        write_ddr(p.direction_a, p.output_a, intf.write_port_a, data);
      }
      break;
    case 1:
      write_control(p.control_a, p.output_ca2, intf.write_ca2, data);
      // Setting an enable bit while its flag is pending raises the IRQ at once, and clearing it
      // releases the output.
      pia_update_irq(&p);
      break;
    case 2:
      if (p.control_b & CTL_OUTPUT_SELECT) {
        p.output_b = static_cast<uint8_t>(data);
        if (intf.write_port_b && p.direction_b) intf.write_port_b(0, p.output_b & p.direction_b);
        // The strobe follows the port write, so the receiver has the data before CB2 falls.
        strobe_c2(p.control_b, p.output_cb2, intf.write_cb2);
      } else {
        write_ddr(p.direction_b, p.output_b, intf.write_port_b, data);
      }
      break;
    default:
      write_control(p.control_b, p.output_cb2, intf.write_cb2, data);
      pia_update_irq(&p);
      break;
  }
}

void pia_set_input_a(int chip, int data) { pia_chips[chip].input_a = static_cast<uint8_t>(data); }
void pia_set_input_b(int chip, int data) { pia_chips[chip].input_b = static_cast<uint8_t>(data); }

void pia_set_input_ca1(int chip, int level) {
  Pia6821State& p = pia_chips[chip];
  level = level ? 1 : 0;
  if (active_edge(p.input_ca1, level, p.control_a & CTL_C1_RISING)) {
    p.flag_a1 = 1;
    pia_update_irq(&p);
    // Handshake: the active CA1 edge returns CA2 high.
    if ((p.control_a & (CTL_C2_OUTPUT | CTL_C2_RISING | CTL_IRQ2_ENABLE)) == CTL_C2_OUTPUT) {
      if (!p.output_ca2 && intf_of(p).write_ca2) intf_of(p).write_ca2(0, 1);
      p.output_ca2 = 1;
    }
  }
  // Stored last, because the edge test above needs the previous level.
  p.input_ca1 = static_cast<uint8_t>(level);
}

void pia_set_input_ca2(int chip, int level) {
  Pia6821State& p = pia_chips[chip];
  level = level ? 1 : 0;
  // As an output, CA2 raises no flag from outside, though the level is still recorded below.
  if (!(p.control_a & CTL_C2_OUTPUT) && active_edge(p.input_ca2, level, p.control_a & CTL_C2_RISING)) {
    p.flag_a2 = 1;
    pia_update_irq(&p);
  }
  p.input_ca2 = static_cast<uint8_t>(level);
}

void pia_set_input_cb1(int chip, int level) {
  Pia6821State& p = pia_chips[chip];
  level = level ? 1 : 0;
  // CB2 in handshake mode stays as it is: only a control write drives it
  // high again.
  if (active_edge(p.input_cb1, level, p.control_b & CTL_C1_RISING)) {
    p.flag_b1 = 1;
    pia_update_irq(&p);
  }
  p.input_cb1 = static_cast<uint8_t>(level);
}

void pia_set_input_cb2(int chip, int level) {
  Pia6821State& p = pia_chips[chip];
  level = level ? 1 : 0;
  // Same rule as CA2, judged by control B.
  if (!(p.control_b & CTL_C2_OUTPUT) && active_edge(p.input_cb2, level, p.control_b & CTL_C2_RISING)) {
    p.flag_b2 = 1;
    pia_update_irq(&p);
  }
  p.input_cb2 = static_cast<uint8_t>(level);
}
