// Pseudo-random code run in slices of every length, with interrupts raised
// between slices and from inside instructions, and handlers that look at
// the CPU, take cycles from its count and switch the bank it runs from: the
// whole trace (each slice's length, count and registers, what every handler
// saw of the PC, the previous PC, the count and R, and the memory at the
// end) hashed and held against the hash the core gave when it was recorded.
// Any change of a result, a cycle count or the moment a handler runs in an
// instruction changes the hash.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cpu/z80/z80.h"
#include "memory.h"
#include "support/log_capture.h"
#include "support/z80_rig.h"

using namespace zolt_test;

namespace {

struct Run {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over bytes
  uint64_t seed = 0;
  std::vector<uint8_t>* banks = nullptr;  // two 16 KB banks for bank 1, or none

  void add(uint64_t v) {
    for (int i = 0; i < 8; i++) {
      hash ^= (v >> (8 * i)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
  uint32_t next() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(seed >> 33);
  }
};
Run* run_now = nullptr;

// What a handler sees of the CPU, and what it does to it one time in two.
// The main cycle table with every entry one T-state longer.
const std::array<uint8_t, 256> slow_main = [] {
  std::array<uint8_t, 256> t = z80_cycles_main;
  for (uint8_t& c : t) c++;
  return t;
}();

void look() {
  Run& r = *run_now;
  r.add(z80_get_reg(REG_PC));
  r.add(z80_get_reg(REG_PREVIOUSPC));
  r.add(static_cast<uint32_t>(z80_icount));
  r.add(z80_get_reg(Z80_R));
  r.add(z80_get_reg(Z80_SP));
  switch (r.next() % 12) {
    case 0: z80_icount -= static_cast<int>(r.next() % 40); break;
    case 1: z80_set_irq_line(0, ASSERT_LINE); break;
    case 2: z80_set_irq_line(0, CLEAR_LINE); break;
    case 3: z80_set_irq_line(Z80_NMI_LINE, ASSERT_LINE); break;
    case 4: z80_set_irq_line(Z80_NMI_LINE, CLEAR_LINE); break;
    case 5:
      if (r.banks) memory_set_bank_base(1, r.banks->data() + (r.next() & 1) * 0x4000);
      break;
    case 6:
      z80_set_cycle_table(Z80_TABLE_op, const_cast<uint8_t*>(
          z80_get_cycle_table(Z80_TABLE_op) == z80_cycles_main.data() ? slow_main.data() : z80_cycles_main.data()));
      break;
    default: break;
  }
}
// The handlers of ports (Tag 1) and memory (Tag 3): the access, then a look.
template <uint32_t Tag>
uint8_t traced_read(uint32_t offset) {
  run_now->add((Tag << 16) | offset);
  look();
  return static_cast<uint8_t>(run_now->next());
}
template <uint32_t Tag>
void traced_write(uint32_t offset, uint8_t data) {
  run_now->add(((Tag + 1) << 16) | offset | (uint32_t{data} << 24));
  look();
}

enum class Layout { ram, io_above, banked };

uint64_t trace(Layout layout, uint64_t seed) {
  Z80Rig::Options o;
  if (layout == Layout::io_above) {
    o.region_length = 0xc000;
    o.io_above_region = true;
  }
  o.bank1_at_8000 = layout == Layout::banked;
  Z80Rig rig(o);
  Run r;
  r.seed = seed;
  std::vector<uint8_t> banks(0x8000);
  // Random bytes, with port accesses made more common and most HALTs
  // taken out (one would wait for the next NMI).
  auto code = [&r](uint8_t& b) {
    uint32_t v = r.next();
    b = static_cast<uint8_t>(v);
    if ((v >> 8) % 24 == 0) b = (v >> 16) & 1 ? 0xdb : 0xd3;
    if (b == 0x76 && (v >> 8) % 8 != 0) b = 0x00;
  };
  for (uint8_t& b : rig.memory) code(b);
  for (uint8_t& b : banks) code(b);
  if (layout == Layout::banked) {
    r.banks = &banks;
    memory_set_bank_base(1, banks.data());
  }
  if (layout == Layout::io_above) {
    install_mem_read_handler(0, 0xc000, 0xffff, MemHandler(traced_read<3>));
    install_mem_write_handler(0, 0xc000, 0xffff, MemHandler(traced_write<3>));
  }
  install_port_read_handler(0, 0x0000, 0xffff, MemHandler(traced_read<1>));
  install_port_write_handler(0, 0x0000, 0xffff, MemHandler(traced_write<1>));
  run_now = &r;
  z80_set_reg(Z80_SP, r.next() & 0xffff);
  z80_set_reg(Z80_I, r.next() & 0xff);
  z80_set_reg(Z80_IM, r.next() % 3);
  z80_set_reg(REG_PC, r.next() & 0xffff);

  static const int vectors[] = {0xff, 0xcd0123, 0xc34567, 0x28, 0x00};
  for (int slice = 0; slice < 2000; slice++) {
    int ran = rig.run(static_cast<int>(r.next() % 300) + 1);
    r.add(static_cast<uint32_t>(ran));
    r.add(static_cast<uint32_t>(z80_icount));
    for (int n = Z80_PC; n <= Z80_DC3; n++) r.add(z80_get_reg(n));
    r.add(z80_get_reg(REG_PREVIOUSPC));
    switch (r.next() % 8) {
      case 0: z80_set_irq_line(0, ASSERT_LINE); break;
      case 1: z80_set_irq_line(0, CLEAR_LINE); break;
      case 2:
        z80_set_irq_line(Z80_NMI_LINE, ASSERT_LINE);
        z80_set_irq_line(Z80_NMI_LINE, CLEAR_LINE);
        break;
      case 3: rig.irq_vector = vectors[r.next() % 5]; break;
      case 4: z80_set_reg(Z80_IFF1, 1); break;
      default: break;
    }
  }
  z80_set_cycle_table(Z80_TABLE_op, const_cast<uint8_t*>(z80_cycles_main.data()));
  for (uint8_t b : rig.memory) r.add(b);
  for (uint8_t b : banks) r.add(b);
  run_now = nullptr;
  return r.hash;
}

}  // namespace

TEST(Z80Trace, RandomCodeWithHandlersAndInterruptsRunsAsRecorded) {
  LogCapture quiet;  // the undefined opcodes' lines
  struct Case {
    Layout layout;
    uint64_t seed;
    uint64_t hash;
  };
  const Case cases[] = {
      {Layout::ram, 1, 0xf4df412d3818cc9a},
      {Layout::ram, 2, 0xbe574b4bdac32ca8},
      {Layout::io_above, 3, 0xbe8318c961e553d8},
      {Layout::io_above, 4, 0x4a25dd8632e5f374},
      {Layout::banked, 5, 0xccbaf0c2d1aa124a},
      {Layout::banked, 6, 0xcf53674bea63e8ce},
  };
  for (const Case& c : cases) {
    uint64_t h = trace(c.layout, c.seed);
    EXPECT_EQ(h, c.hash) << "layout " << static_cast<int>(c.layout) << ", seed " << c.seed << ": 0x" << std::hex << h;
  }
}
