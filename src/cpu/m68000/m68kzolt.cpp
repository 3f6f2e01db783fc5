// The "68020" CPU type: the CPU-interface entry of the 68020-class core, its
// interface register numbers and information texts, and the memory
// interfaces for 32-bit big-endian buses with 32-bit and 24-bit addresses.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "log.h"
#include "memory.h"

namespace {

// Odd and unaligned accesses are split: a word at an odd address as two
// bytes, a long at an odd address as byte, word, byte, any other unaligned
// long as two words.
template <int Bits> struct Bus;
// Both specialisations use the same member names, so the templates below pick the handlers for an
// address width at compile time. The word members are called here with even addresses only and the
// long members with multiples of four; the split routines keep to that as well.
template <> struct Bus<32> {
  static uint8_t rb(uint32_t a) { return memory_readbyte_d32be_a32(a); }
  static uint16_t rw(uint32_t a) { return memory_readword_d32be_a32(a); }
  static uint32_t rd(uint32_t a) { return memory_readdword_d32be_a32(a); }
  static void wb(uint32_t a, uint8_t v) { memory_writebyte_d32be_a32(a, v); }
  static void ww(uint32_t a, uint16_t v) { memory_writeword_d32be_a32(a, v); }
  static void wd(uint32_t a, uint32_t v) { memory_writedword_d32be_a32(a, v); }
  static void change_pc(uint32_t pc) { memory_change_pc_d32be_a32(pc); }
};
template <> struct Bus<24> {
  static uint8_t rb(uint32_t a) { return memory_readbyte_d32be_a24(a); }
  static uint16_t rw(uint32_t a) { return memory_readword_d32be_a24(a); }
  static uint32_t rd(uint32_t a) { return memory_readdword_d32be_a24(a); }
  static void wb(uint32_t a, uint8_t v) { memory_writebyte_d32be_a24(a, v); }
  static void ww(uint32_t a, uint16_t v) { memory_writeword_d32be_a24(a, v); }
  static void wd(uint32_t a, uint32_t v) { memory_writedword_d32be_a24(a, v); }
  static void change_pc(uint32_t pc) { memory_change_pc_d32be_a24(pc); }
};

// The split forms stay out of line, so that the aligned accesses take no
// register saves. Each part's address is ANDed with the model's mask, so
// that an access across the top of a 24-bit model's space wraps as the
// chip's does.
inline uint32_t part(uint32_t a, uint32_t k) { return (a + k) & m68x_state.addr_mask; }
// The first byte goes to a as given and only the later part is masked. With a mask of 0xffffff, a
// word at 0xffffff takes its high byte from there and its low byte from address 0.
template <int Bits> [[gnu::noinline]] uint16_t read16_split(uint32_t a) {
  using B = Bus<Bits>;
  return uint16_t(B::rb(a) << 8 | B::rb(part(a, 1)));
}
template <int Bits> [[gnu::noinline]] uint32_t read32_split(uint32_t a) {
  using B = Bus<Bits>;
  // A long at 0x1001 is the byte at 0x1001 in bits 31-24, the word at 0x1002 in bits 23-8 and the
  // byte at 0x1004 in bits 7-0. The cast to uint32_t comes before the shift by 24, which would
  // otherwise move a promoted int into its sign bit.
  if (a & 1) return uint32_t(B::rb(a)) << 24 | uint32_t(B::rw(part(a, 1))) << 8 | B::rb(part(a, 3));
  // Here a is even but not a multiple of four: a long at 0x1002 is the words at 0x1002 and 0x1004.
  return uint32_t(B::rw(a)) << 16 | B::rw(part(a, 2));
}
template <int Bits> [[gnu::noinline]] void write16_split(uint32_t a, uint16_t v) {
  using B = Bus<Bits>;
  // Separate statements fix the order of the writes, high byte first, which handlers with side
  // effects can observe.
  B::wb(a, uint8_t(v >> 8));
  B::wb(part(a, 1), uint8_t(v));
}
template <int Bits> [[gnu::noinline]] void write32_split(uint32_t a, uint32_t v) {
  using B = Bus<Bits>;
  if (a & 1) {
    // Writing 0x11223344 to 0x1001 sends 0x11 to 0x1001, 0x2233 to 0x1002 and 0x44 to 0x1004; the
    // casts drop the bits above each part.
    B::wb(a, uint8_t(v >> 24));
    B::ww(part(a, 1), uint16_t(v >> 8));
    B::wb(part(a, 3), uint8_t(v));
  } else {
    B::ww(a, uint16_t(v >> 16));
    B::ww(part(a, 2), uint16_t(v));
  }
}

// The 68020 allows data at any address, so an odd one raises no exception here and is merely taken
// in parts.
template <int Bits> uint16_t read16(uint32_t a) {
  if (a & 1) [[unlikely]]
    return read16_split<Bits>(a);
  return Bus<Bits>::rw(a);
}
template <int Bits> uint32_t read32(uint32_t a) {
  // A long needs both low address bits clear, since the long handler serves one whole 32-bit bus
  // unit. An address such as 0x1002, fine for a word, is split here.
  if (a & 3) [[unlikely]]
    return read32_split<Bits>(a);
  return Bus<Bits>::rd(a);
}
template <int Bits> void write16(uint32_t a, uint16_t v) {
  if (a & 1) [[unlikely]]
    return write16_split<Bits>(a, v);
  Bus<Bits>::ww(a, v);
}
template <int Bits> void write32(uint32_t a, uint32_t v) {
  if (a & 3) [[unlikely]]
    return write32_split<Bits>(a, v);
  Bus<Bits>::wd(a, v);
}

}  // namespace

// These plain functions fix the bus width and give the memory interfaces below ordinary addresses
// to store.
uint16_t m68020_read16(uint32_t address) { return read16<32>(address); }
uint32_t m68020_read32(uint32_t address) { return read32<32>(address); }
void m68020_write16(uint32_t address, uint16_t data) { write16<32>(address, data); }
void m68020_write32(uint32_t address, uint32_t data) { write32<32>(address, data); }
void m68020_change_pc(uint32_t pc) { Bus<32>::change_pc(pc); }
uint16_t m68ec020_read16(uint32_t address) { return read16<24>(address); }
uint32_t m68ec020_read32(uint32_t address) { return read32<24>(address); }
void m68ec020_write16(uint32_t address, uint16_t data) { write16<24>(address, data); }
void m68ec020_write32(uint32_t address, uint32_t data) { write32<24>(address, data); }
void m68ec020_change_pc(uint32_t pc) { Bus<24>::change_pc(pc); }

// The entries are positional and must follow the field order of M68kMemoryInterface. The XOR of 2
// swaps the words of each long, so the op-code at 0x1000 is fetched as the host word at 0x1002.
// Byte accesses go straight to the memory system because a byte is never unaligned. The five null
// entries are the ones only the 68000 core uses.
constexpr M68kMemoryInterface m68020_memory_interface = {
    2,
    memory_readbyte_d32be_a32,
    m68020_read16,
    m68020_read32,
    memory_writebyte_d32be_a32,
    m68020_write16,
    m68020_write32,
    m68020_change_pc,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

constexpr M68kMemoryInterface m68ec020_memory_interface = {
    2,
    memory_readbyte_d32be_a24,
    m68ec020_read16,
    m68ec020_read32,
    memory_writebyte_d32be_a24,
    m68ec020_write16,
    m68ec020_write32,
    m68ec020_change_pc,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The live interface; the 68020's until the entry installs it again.
constinit M68kMemoryInterface m68x_memory = m68020_memory_interface;

// ---- CPU-interface functions --------------------------------------------------

void m68020_init() {
  m68x_init();
  m68x_set_cpu_type(M68K_MODEL_68020);
  // The record is copied into the one live interface that the core works through, so a later
  // install replaces it for whichever CPU runs next.
  m68x_memory = m68020_memory_interface;
  m68x_state_register("m68020");
}

void m68020_reset(void*) { m68x_reset(); }

void m68020_exit() {}

int m68020_execute(int cycles) { return m68x_execute(cycles); }

uint32_t m68020_get_context(void* dst) { return m68x_get_context(dst); }

void m68020_set_context(void* src) {
  // The byte reader differs between the two interfaces, so comparing that one pointer tells
  // whether the 68020's is live and saves the copy when it is. It is put in place before the
  // context is loaded, so that any access from then on uses the 32-bit bus.
  if (m68x_memory.read8 != memory_readbyte_d32be_a32) m68x_memory = m68020_memory_interface;
  m68x_set_context(src);
}

namespace {

// The core register of an interface register number, -1 for none; settable
// tells whether the interface may write it.
int core_register(int regnum, bool* settable) {
  *settable = true;
  switch (regnum) {
    // Both the core's own numbers and the general REG_ numbers lead to the same register.
    case M68K_PC: case REG_PC: return M68X_REG_PC;
    case M68K_SP: case REG_SP: return M68X_REG_SP;
    case M68K_ISP: return M68X_REG_ISP;
    case M68K_USP: return M68X_REG_USP;
    case M68K_MSP: return M68X_REG_MSP;
    case M68K_SR: return M68X_REG_SR;
    case M68K_VBR: return M68X_REG_VBR;
    case M68K_SFC: return M68X_REG_SFC;
    case M68K_DFC: return M68X_REG_DFC;
    case M68K_CACR: return M68X_REG_CACR;
    case M68K_CAAR: return M68X_REG_CAAR;
    case M68K_PREF_ADDR: *settable = false; return M68X_REG_PREF_ADDR;
    case M68K_PREF_DATA: *settable = false; return M68X_REG_PREF_DATA;
    case REG_PREVIOUSPC: *settable = false; return M68X_REG_PPC;
    default:
      // This relies on D0-D7 and A0-A7 being consecutive in both numberings: M68K_A3 is 11 past
      // M68K_D0 and gives M68X_REG_D0 + 11.
      if (regnum >= M68K_D0 && regnum <= M68K_A7) return M68X_REG_D0 + (regnum - M68K_D0);
      *settable = false;
      return -1;
  }
}

// The address of stack-contents register n (-4 and below): the long at A7
// for -4, A7 + 4 for -5 and so on; false above 0xfffffc.
bool stack_address(int regnum, uint32_t* address) {
  // The sum is made in 64 bits so that it cannot wrap: A7 at 0xfffffffc plus 4 gives 0x100000000,
  // which the limit rejects, where 32 bits would give address 0. Callers first check that regnum
  // is at most REG_SP_CONTENTS; a larger one would yield an address below A7.
  uint64_t a = uint64_t(m68x_state.regs[15]) + 4 * uint64_t(int64_t(REG_SP_CONTENTS) - regnum);
  if (a > 0xfffffc) return false;
  *address = uint32_t(a);
  return true;
}

}  // namespace

uint32_t m68020_get_reg(int regnum) {
  bool settable;
  int core = core_register(regnum, &settable);
  if (core >= 0) return m68x_get_reg(nullptr, core);
  uint32_t address;
  // The read goes through the live interface, so a stack pointer that is not a multiple of four
  // works too. Unknown numbers and addresses past the limit fall through to 0, which a caller
  // cannot tell from a stored zero.
  if (regnum <= REG_SP_CONTENTS && stack_address(regnum, &address)) return m68x_memory.read32(address);
  return 0;
}

void m68020_set_reg(int regnum, uint32_t value) {
  bool settable;
  int core = core_register(regnum, &settable);
  if (core >= 0) {
    // A read-only number is dropped silently, and the return keeps it from being tried as a stack
    // address.
    if (settable) m68x_set_reg(core, value);
    return;
  }
  uint32_t address;
  if (regnum <= REG_SP_CONTENTS && stack_address(regnum, &address)) m68x_memory.write32(address, value);
}

void m68020_set_irq_line(int irqline, int state) {
  // Clearing is tested first, so it passes level 0 whatever the line number, even one that would
  // otherwise be logged. The core is handed a single level, not a set of lines.
  if (state == CLEAR_LINE) {
    m68x_set_irq(0);
  } else if (irqline == 127) {
    m68x_set_irq(7);  // the non-maskable line
  } else if (irqline >= 0 && irqline <= 7) {
    m68x_set_irq(irqline);
  } else {
    // A level above 7 would spill into the SR beside the mask.
    log_printf("m68020: interrupt line %d does not exist, ignored\n", irqline);
  }
}

void m68020_set_irq_callback(IrqCallback callback) { m68x_set_irq_ack_callback(callback); }

// ---- information texts -----------------------------------------------------------

const uint8_t m68x_reg_layout[] = {
    M68K_PC, M68K_MSP, 0xff, M68K_SR, M68K_ISP, 0xff, M68K_SFC, M68K_USP, 0xff, M68K_DFC, M68K_VBR, 0xff,
    M68K_D0, M68K_A0, 0xff, M68K_D1, M68K_A1, 0xff, M68K_D2, M68K_A2, 0xff, M68K_D3, M68K_A3, 0xff,
    M68K_D4, M68K_A4, 0xff, M68K_D5, M68K_A5, 0xff, M68K_D6, M68K_A6, 0xff, M68K_D7, M68K_A7, 0,
};
const uint8_t m68x_win_layout[] = {
    48, 0, 32, 13, 0, 0, 47, 13, 0, 14, 47, 8, 48, 14, 32, 8, 0, 23, 80, 1,
};

namespace {

// The buffers are used in rotation, one per call, so a returned text stays valid until 32 further
// calls and a caller can hold several at once. Queries answered with a constant use up a turn as
// well.
char info_buffers[32][48];
int info_index = 0;

}  // namespace

const char* m68020_info(void* context, int query) {
  const M68kState* c = static_cast<const M68kState*>(context);
  info_index = (info_index + 1) % 32;
  char* buf = info_buffers[info_index];
  // A query that nothing below handles returns this empty string.
  buf[0] = 0;
  auto reg = [&](const char* format, int core) {
    std::snprintf(buf, sizeof info_buffers[0], format, unsigned(m68x_get_reg(c, core)));
    return buf;
  };
  switch (query) {
    case M68K_PC: return reg("PC :%08X", M68X_REG_PC);
    case M68K_SP: return reg("SP :%08X", M68X_REG_SP);
    case M68K_ISP: return reg("ISP:%08X", M68X_REG_ISP);
    case M68K_USP: return reg("USP:%08X", M68X_REG_USP);
    case M68K_MSP: return reg("MSP:%08X", M68X_REG_MSP);
    case M68K_SR: return reg("SR :%04X", M68X_REG_SR);
    case M68K_VBR: return reg("VBR:%08X", M68X_REG_VBR);
    case M68K_SFC: return reg("SFC:%X", M68X_REG_SFC);
    case M68K_DFC: return reg("DFC:%X", M68X_REG_DFC);
    // CCR labels the cache control register here, not the condition codes.
    case M68K_CACR: return reg("CCR:%08X", M68X_REG_CACR);
    case M68K_CAAR: return reg("CAR:%08X", M68X_REG_CAAR);
    case M68K_PREF_ADDR: return reg("PAR:%08X", M68X_REG_PREF_ADDR);
    case M68K_PREF_DATA: return reg("PDA:%08X", M68X_REG_PREF_DATA);
    case CPU_INFO_FLAGS: {
      static const char names[] = "TtSM?III???XNZVC";
      uint32_t sr = m68x_get_reg(c, M68X_REG_SR);
      char f[16];
      // Character i stands for bit 15 - i, so an SR of 0x2700 gives "..S..III........". A set bit
      // without a name shows as a question mark.
      for (int i = 0; i < 16; ++i) f[i] = (sr & (0x8000u >> i)) ? names[i] : '.';
      // f has no terminating zero, so it is printed character by character and snprintf adds the
      // end.
      std::snprintf(buf, sizeof info_buffers[0], "%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c", f[0], f[1], f[2], f[3], f[4],
                    f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15]);
      return buf;
    }
    case CPU_INFO_NAME: return "68020";
    case CPU_INFO_FAMILY: return "Motorola 68K";
    case CPU_INFO_VERSION: return "3.2";
    case CPU_INFO_FILE: return "src/cpu/m68000/m68kzolt.cpp";
    case CPU_INFO_CREDITS: return "68020-class core of the ZOLT team.";
    // These are register numbers, not text: 0xff separates the rows and 0 ends the list, which
    // works because the numbering starts at 1.
    case CPU_INFO_REG_LAYOUT: return reinterpret_cast<const char*>(m68x_reg_layout);
    // This table has zero bytes inside it, so string functions would stop short.
    case CPU_INFO_WIN_LAYOUT: return reinterpret_cast<const char*>(m68x_win_layout);
    default:
      if (query >= M68K_D0 && query <= M68K_D7) {
        std::snprintf(buf, sizeof info_buffers[0], "D%d :%08X", query - M68K_D0,
                      unsigned(m68x_get_reg(c, M68X_REG_D0 + query - M68K_D0)));
      } else if (query >= M68K_A0 && query <= M68K_A7) {
        std::snprintf(buf, sizeof info_buffers[0], "A%d :%08X", query - M68K_A0,
                      unsigned(m68x_get_reg(c, M68X_REG_A0 + query - M68K_A0)));
      }
      return buf;
  }
}

uint32_t m68020_dasm(char* buffer, uint32_t pc) {
  // The op-code base must cover pc before the word is fetched, or the fetch would use the base of
  // the previous address.
  m68x_memory.change_pc(pc);
  std::snprintf(buffer, 8, "$%04X", unsigned(m68x::opcode_word(pc)));
  // No mnemonics are decoded: each call shows one word, such as $4E71, and advances two bytes, so
  // extension words appear as entries of their own.
  return 2;
}

// The entries are positional. The null after execute is the slot the Z80's entry fills with its
// burn function, and the two after the context functions are its cycle-table access; this core
// offers neither.
const CpuInterface m68020_cpu_interface = {
    CPU_M68020,
    m68020_init,
    m68020_reset,
    m68020_exit,
    m68020_execute,
    nullptr,
    m68020_get_context,
    m68020_set_context,
    nullptr,
    nullptr,
    m68020_get_reg,
    m68020_set_reg,
    m68020_set_irq_line,
    m68020_set_irq_callback,
    m68020_info,
    m68020_dasm,
    8,      // irq lines
    -1,     // default vector: autovector
    &m68x_icount,
    1.0,    // overclock
    -1,     // default irq line
    32,     // data bus
    memory_readbyte_d32be_a32,
    memory_writebyte_d32be_a32,
    nullptr,
    nullptr,
    0,      // pc offset
    memory_set_opbase_d32be_a32,
    0,      // address shift
    32,     // address bits
    CPU_IS_BE,
    4,      // alignment
    10,     // longest instruction
};
