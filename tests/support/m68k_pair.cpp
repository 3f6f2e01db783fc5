/*
 * Sets up a two-CPU machine, installs it as Machine and runs single instructions on either core.
 * set_state(), step() and state() all go through activate(), which switches the CPU context and
 * puts the Mirror accessors back into that core's memory interface. The accessors are static
 * functions, so they reach RAM, notes and watched range through file-level variables, and only one
 * started pair can exist at a time. load(), ram(), word() and set_word() touch the RAM directly
 * and leave no notes. start() has to succeed before the other calls, since it sizes the RAM and
 * brings up the cores.
 */
#include "support/m68k_pair.h"

#include "cpu/m68000/m68000.h"
#include "cpu/m68000/m68000_ops.h"
#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "cpuintrf.h"
#include "memory.h"
#include "state.h"
#include "strformat.h"

namespace zolt_test {

namespace {

// The two cores' RAM, notes and the watched range, for the accessors.
uint8_t* pair_ram[M68kPair::kCores];
PairAccessNotes pair_notes[M68kPair::kCores];
uint32_t watch_start = 0, watch_end = 0;

// Core 0 keeps its RAM in host words (byte a at a ^ 1), core 1 in host
// dwords (byte a at a ^ 3), as their buses hold big-endian memory.
template <int Core> struct Mirror {
  // With the XOR, byte 5 of the program lies at index 4 for core 0 and at index 6 for core 1, so a
  // little-endian host reads a whole word or dword with its value in place.
  static constexpr uint32_t kXor = Core == 0 ? 1 : 3;
  // Masking works because kRamSize is a power of two: 0x123456 lands on 0x3456.
  static uint32_t at(uint32_t a) { return a & (M68kPair::kRamSize - 1); }
  // Checks each byte after wrapping, so a write to 0x10000 counts as one to the vector table. The
  // wider writes all end in write8(), which is where this is called.
  static void wrote(uint32_t a, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) {
      uint32_t b = at(a + i);
      if (b < 0x400) pair_notes[Core].vectors = true;
      // The range is half open. With start and end both 0, as the constructor leaves them, no
      // address matches.
      if (b >= watch_start && b < watch_end) pair_notes[Core].watched = true;
    }
  }
  static uint8_t read8(uint32_t a) { return pair_ram[Core][at(a) ^ kXor]; }
  // An odd address is noted, but the two bytes from there on are still read. At 0xffff the second
  // byte wraps round to address 0.
  static uint16_t read16(uint32_t a) {
    if (a & 1) pair_notes[Core].odd = true;
    return uint16_t(read8(a) << 8 | read8(a + 1));
  }
  // The oddness is noted before bit 0 is cleared, as read16() only sees the even address. A read
  // at 0x101 returns the bytes 0x100-0x103.
  static uint32_t read32(uint32_t a) {
    if (a & 1) pair_notes[Core].odd = true;
    return uint32_t(read16(a & ~1u)) << 16 | read16((a & ~1u) + 2);
  }
  static void write8(uint32_t a, uint8_t v) {
    wrote(a, 1);
    pair_ram[Core][at(a) ^ kXor] = v;
  }
  static void write16(uint32_t a, uint16_t v) {
    if (a & 1) pair_notes[Core].odd = true;
    write8(a, uint8_t(v >> 8));
    write8(a + 1, uint8_t(v));
  }
  // Goes out as two words, high half first, from the address with bit 0 cleared; each byte passes
  // through wrote().
  static void write32(uint32_t a, uint32_t v) {
    if (a & 1) pair_notes[Core].odd = true;
    write16(a & ~1u, uint16_t(v >> 16));
    write16((a & ~1u) + 2, uint16_t(v));
  }
};

const MemoryReadRange read16_map[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, M68kPair::kRamSize - 1, MRA_RAM},
    MEMORY_END,
};
const MemoryWriteRange write16_map[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, M68kPair::kRamSize - 1, MWA_RAM},
    MEMORY_END,
};
const MemoryReadRange read32_map[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_32),
    {0x000000, M68kPair::kRamSize - 1, MRA_RAM},
    MEMORY_END,
};
const MemoryWriteRange write32_map[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_32),
    {0x000000, M68kPair::kRamSize - 1, MWA_RAM},
    MEMORY_END,
};

const GameDefinition pair_game = {"tests/support/m68k_pair.cpp", nullptr, "m68kpair", "68000 pair", "2026",
                                  "zolt", nullptr, nullptr, nullptr, nullptr, NOT_A_DRIVER};

// The data slots of a core's interface replaced by the mirror's; op-code
// fetches and change-PC stay with the memory system.
template <int Core> M68kMemoryInterface mirrored(M68kMemoryInterface m) {
  using M = Mirror<Core>;
  // PC-relative and spare slots are replaced too, so such reads see the same mirrored RAM and note
  // odd addresses.
  m.read8 = m.read8_pcrel = M::read8;
  m.read16 = m.read16_pcrel = m.read16_spare = M::read16;
  m.read32 = m.read32_pcrel = m.read32_spare = M::read32;
  m.write8 = M::write8;
  m.write16 = M::write16;
  m.write32 = M::write32;
  return m;
}

}  // namespace

std::string describe(const PairCpuState& s) {
  std::string out;
  for (int i = 0; i < 8; ++i) string_appendf(out, "D%d=%08x ", i, s.d[i]);
  out += "\n";
  for (int i = 0; i < 8; ++i) string_appendf(out, "A%d=%08x ", i, s.a[i]);
  string_appendf(out, "\nUSP=%08x SSP=%08x PC=%06x SR=%04x%s", s.usp, s.ssp, s.pc, s.sr, s.stopped ? " stopped" : "");
  return out;
}

M68kPair::M68kPair() {
  for (auto& n : pair_notes) n = PairAccessNotes{};
  watch_start = watch_end = 0;
}

// Undoes start() in reverse: the pushed context goes first, then the memory system, then the CPUs
// from 1 down to 0.
M68kPair::~M68kPair() {
  if (started_) {
    if (active_ >= 0) cpuintrf_pop_context();
    memory_teardown();
    cpuintrf_exit_cpu(1);
    cpuintrf_exit_cpu(0);
    state_save_clear_all();
  }
  // A start() that failed after swapping Machine leaves saved_machine_ set, so Machine is put back
  // in that case as well.
  if (saved_machine_ || started_) Machine = saved_machine_;
  for (auto& r : pair_ram) r = nullptr;
}

// Refuses a second start. Machine points into this object from the swap below on, even after a
// failure, until the destructor restores it.
bool M68kPair::start() {
  if (started_) return false;
  for (int c = 0; c < kCores; ++c) {
    ram_[c].assign(kRamSize, 0);
    pair_ram[c] = ram_[c].data();
  }
  def_ = MachineDefinition{};
  def_.cpu[0].cpu_type = CPU_M68000;
  def_.cpu[0].clock = 12000000;
  def_.cpu[0].memory_read = read16_map;
  def_.cpu[0].memory_write = write16_map;
  def_.cpu[1].cpu_type = CPU_M68020;
  def_.cpu[1].clock = 12000000;
  def_.cpu[1].memory_read = read32_map;
  def_.cpu[1].memory_write = write32_map;
  state_ = MachineState{};
  state_.machine = &def_;
  state_.game = &pair_game;
  state_.regions[0] = MemoryRegion{ram_[0].data(), kRamSize, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE};
  state_.regions[1] = MemoryRegion{ram_[1].data(), kRamSize, REGION_CPU2, ROMREGION_32BIT | ROMREGION_BE};
  saved_machine_ = Machine;
  Machine = &state_;
  state_save_clear_all();
  m68x_state = M68kState{};
  if (cpuintrf_init() != 0) return false;
  state_save_use_tag(1);
  // Each core is initialised under its own state tag. The results are ORed so that both calls run
  // and tag 0 is back before a failure returns.
  int fail = cpuintrf_init_cpu(0, CPU_M68000);
  state_save_use_tag(2);
  fail |= cpuintrf_init_cpu(1, CPU_M68020);
  state_save_use_tag(0);
  if (fail != 0) return false;
  // started_ is still false here, so the destructor would not shut the CPUs down; it has to happen
  // on this path.
  if (!memory_init()) {
    cpuintrf_exit_cpu(1);
    cpuintrf_exit_cpu(0);
    return false;
  }
  started_ = true;
  // The model is set on the live core, so core 1 must be active, and it is set before the reset.
  // Core 0 is left active at the end.
  activate(1);
  m68x_set_reg(M68X_REG_CPU_TYPE, M68K_MODEL_68000);
  m68020_reset(nullptr);
  activate(0);
  m68000_reset(nullptr);
  return true;
}

// Keeps at most one context pushed: the old one is popped before the new one goes on, and active_
// is -1 while there is none.
void M68kPair::activate(int core) {
  if (active_ != core) {
    if (active_ >= 0) cpuintrf_pop_context();
    cpuintrf_push_context(core);
    active_ = core;
  }
  // A context switch puts each core's own interface back.
  if (core == 0) {
    if (m68000_memory.read8 != Mirror<0>::read8) {
      m68000_memory = mirrored<0>(m68000_default_memory);
      // The context carries the interface as well, so both are set before the direct memory is
      // updated.
      m68000_context.memory = m68000_memory;
      m68k::update_direct_memory();
    }
  } else if (m68x_memory.read8 != Mirror<1>::read8) {
    m68x_memory = mirrored<1>(m68020_memory_interface);
  }
}

// Addresses past the end of the image are filled with zeros, which clears what an earlier, longer
// program left there. Image bytes past kRamSize are ignored.
void M68kPair::load(int core, const std::vector<uint8_t>& image) {
  uint32_t x = core == 0 ? 1 : 3;
  for (uint32_t a = 0; a < kRamSize; ++a) ram_[core][a ^ x] = a < image.size() ? image[a] : 0;
}

// The registers written here are the live globals, so the core has to be active first. s.a[7] has
// no effect: A7 is taken from ssp or usp by the S bit of s.sr.
void M68kPair::set_state(int core, const PairCpuState& s) {
  activate(core);
  clear_notes(core);
  bool super = s.sr & 0x2000;
  if (core == 0) {
    M68000Context& c = m68000_context;
    for (int i = 0; i < 8; ++i) c.dar[i] = s.d[i], c.dar[8 + i] = s.a[i];
    c.usp = s.usp;
    c.ssp = s.ssp;
    c.dar[15] = super ? s.ssp : s.usp;
    // Keeps the trace bit, the S bit and the three interrupt mask bits: 0x2700 gives 0x27, while
    // 0xff00 gives 0xa7.
    c.sr_high = (s.sr >> 8) & 0xa7;
    m68k::set_ccr(s.sr & 0x1f);
    c.level = 0;
    c.halted = 0;
    c.pc = s.pc;
    c.last_jump = s.pc;
    m68000_change_pc(s.pc);
  } else {
    M68kState& c = m68x_state;
    for (int i = 0; i < 8; ++i) c.regs[i] = s.d[i], c.regs[8 + i] = s.a[i];
    // The SR write starts from supervisor state with SSP in A7 and USP in its slot, whatever state
    // the core was in before. A7 is then set again from the S bit.
    c.flag_s = 4;
    c.flag_m = 0;
    c.sp_slots[0] = s.usp;
    c.regs[15] = s.ssp;
    m68x_set_sr(s.sr);
    c.regs[15] = super ? s.ssp : s.usp;
    c.stop_state = 0;
    c.irq_level = 0;
    c.irq_cycles = 0;
    c.vbr = 0;
    c.prefetch_addr = 1;  // no aligned address: the next fetch refills
    m68x::jump(s.pc);
  }
}

// The active stack pointer lives in dar[15], and the usp and ssp fields serve for the inactive
// one. With S set, ssp therefore comes from dar[15] and usp from its field.
PairCpuState m68000_live_state() {
  const M68000Context& c = m68000_context;
  PairCpuState s;
  for (int i = 0; i < 8; ++i) s.d[i] = c.dar[i], s.a[i] = c.dar[8 + i];
  s.sr = uint16_t(m68k::compose_sr());
  bool super = s.sr & 0x2000;
  s.usp = super ? c.usp : c.dar[15];
  s.ssp = super ? c.dar[15] : c.ssp;
  s.pc = c.pc & 0xffffff;
  s.stopped = (c.level & 0x80) != 0;
  return s;
}

PairCpuState m68020_live_state() {
  const M68kState& c = m68x_state;
  PairCpuState s;
  for (int i = 0; i < 8; ++i) s.d[i] = c.regs[i], s.a[i] = c.regs[8 + i];
  s.sr = uint16_t(m68x_get_reg(nullptr, M68X_REG_SR));
  s.usp = m68x_get_reg(nullptr, M68X_REG_USP);
  s.ssp = m68x_get_reg(nullptr, M68X_REG_ISP);
  s.pc = c.pc & 0xffffff;
  s.stopped = (c.stop_state & 1) != 0;
  return s;
}

PairCpuState M68kPair::state(int core) {
  activate(core);
  return core == 0 ? m68000_live_state() : m68020_live_state();
}

void M68kPair::step(int core) {
  activate(core);
  if (core == 0) m68000_execute(0);
  else m68020_execute(0);
}

std::vector<uint8_t> M68kPair::ram(int core) const {
  uint32_t x = core == 0 ? 1 : 3;
  std::vector<uint8_t> out(kRamSize);
  for (uint32_t a = 0; a < kRamSize; ++a) out[a] = ram_[core][a ^ x];
  return out;
}

uint16_t M68kPair::word(int core, uint32_t a) const {
  uint32_t x = core == 0 ? 1 : 3;
  // Clears bit 0 and wraps in one step: 0x12345 becomes 0x2344.
  a &= kRamSize - 2;
  return uint16_t(ram_[core][a ^ x] << 8 | ram_[core][(a + 1) ^ x]);
}

void M68kPair::set_word(int core, uint32_t a, uint16_t v) {
  uint32_t x = core == 0 ? 1 : 3;
  a &= kRamSize - 2;
  ram_[core][a ^ x] = uint8_t(v >> 8);
  ram_[core][(a + 1) ^ x] = uint8_t(v);
}

// Shared by both cores and compared with wrapped addresses, so the bounds must be offsets within
// the 64 KB.
void M68kPair::watch(uint32_t start, uint32_t end) {
  watch_start = start;
  watch_end = end;
}

PairAccessNotes& M68kPair::notes(int core) { return pair_notes[core]; }

}  // namespace zolt_test
