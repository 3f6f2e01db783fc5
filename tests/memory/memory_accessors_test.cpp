// The accessors: direct RAM and bank access in host order, byte lanes and
// masks handed to handlers, the op-code base and the change-pc check.
#include <gtest/gtest.h>

#include "neogeo_style.h"

using namespace memtest;

namespace {

TEST_F(NeoGeoStyle, HandlerGetsLanesAndMasks) {
  ASSERT_EQ(start(), 1);
  push(0);
  EXPECT_EQ(memory_readbyte_d16be_a24(0x300000), 0xab);
  EXPECT_EQ(word_read_call.mask, 0x00ffu);
  EXPECT_EQ(word_read_call.offset, 0u);
  EXPECT_EQ(memory_readbyte_d16be_a24(0x300001), 0xcd);
  EXPECT_EQ(word_read_call.mask, 0xff00u);
  EXPECT_EQ(memory_readword_d16be_a24(0x300000), 0xabcd);
  EXPECT_EQ(word_read_call.mask, 0u);

  memory_writebyte_d16be_a24(0x300001, 0x12);
  EXPECT_EQ(word_write_call.data, 0x0012u);
  EXPECT_EQ(word_write_call.mask, 0xff00u);
  memory_writebyte_d16be_a24(0x300000, 0x12);
  EXPECT_EQ(word_write_call.data, 0x1200u);
  EXPECT_EQ(word_write_call.mask, 0x00ffu);
  memory_writeword_d16be_a24(0x300000, 0xbeef);
  EXPECT_EQ(word_write_call.data, 0xbeefu);
  EXPECT_EQ(word_write_call.mask, 0u);
  EXPECT_EQ(word_write_call.calls, 3);

  // Z80 ports: masked to 8 bits, handler offsets from the range start.
  pop();
  push(1);
  EXPECT_EQ(port_readbyte_d8_a16(0x1205), 0x5a);
  EXPECT_EQ(port_read_call.offset, 1u);
  port_writebyte_d8_a16(0x3307, 0x99);
  EXPECT_EQ(port_write_call.offset, 3u);
  EXPECT_EQ(port_write_call.data, 0x99u);
}

TEST_F(NeoGeoStyle, RamAndBanksAreHostOrderWords) {
  ASSERT_EQ(start(), 1);
  push(0);
  // ROM: words are host words, bytes are XOR 1.
  uint16_t w;
  std::memcpy(&w, rom68k + 0x1234, 2);
  EXPECT_EQ(memory_readword_d16be_a24(0x1234), w);
  EXPECT_EQ(memory_readbyte_d16be_a24(0x1234), rom68k[0x1235]);
  EXPECT_EQ(memory_readbyte_d16be_a24(0x1235), rom68k[0x1234]);

  // Sparse RAM behind bank 2.
  memory_writeword_d16be_a24(0x6a0010, 0x1234);
  uint8_t* ram = memory_find_base(0, 0x6a0000);
  EXPECT_EQ(ram[0x10], 0x34);
  EXPECT_EQ(ram[0x11], 0x12);
  EXPECT_EQ(memory_readbyte_d16be_a24(0x6a0010), 0x12);
  memory_writebyte_d16be_a24(0x6a0013, 0x77);
  EXPECT_EQ(ram[0x12], 0x77);

  // A bank read at bank_base + (a - range start), written directly too.
  memory_set_bank_base(4, bank4_alt);
  std::memcpy(&w, bank4_alt + 0x10, 2);
  EXPECT_EQ(memory_readword_d16be_a24(0x200010), w);
  memory_writeword_d16be_a24(0x100002, 0xcafe);
  std::memcpy(&w, bank_base[1] + 2, 2);
  EXPECT_EQ(w, 0xcafe);

  // ROM writes change nothing.
  uint8_t before = rom68k[0x1000];
  memory_writebyte_d16be_a24(0x1001, 0x55);
  EXPECT_EQ(rom68k[0x1000], before);

  // Z80: RAM directly, banks through their handlers.
  pop();
  push(1);
  memory_writebyte_d8_a16(0xf900, 0x42);
  EXPECT_EQ(romz80[0xf900], 0x42);
  EXPECT_EQ(memory_readbyte_d8_a16(0xf900), 0x42);
  memory_set_bank_base(5, romz80 + 0x18000);
  EXPECT_EQ(memory_readbyte_d8_a16(0xf003), romz80[0x18003]);
}

// The lane table on every bus kind: one CPU of type 2 given the family's
// accessors, a recording handler over 0x1000-0x100f.
struct Recorded {
  uint32_t offset, data, mask;
};
Recorded rec;
uint16_t rec_r16(uint32_t o, uint32_t m) {
  rec = {o, 0, m};
  return 0x1122;
}
void rec_w16(uint32_t o, uint16_t d, uint32_t m) { rec = {o, d, m}; }
uint32_t rec_r32(uint32_t o, uint32_t m) {
  rec = {o, 0, m};
  return 0x11223344;
}
void rec_w32(uint32_t o, uint32_t d, uint32_t m) { rec = {o, d, m}; }

struct LaneCase {
  const char* name;
  int bus;
  uint8_t (*readbyte)(uint32_t);
  uint16_t (*readword)(uint32_t);
  void (*writebyte)(uint32_t, uint8_t);
  void (*writeword)(uint32_t, uint16_t);
  void (*setop)(uint32_t);
  uint32_t bits;
  // byte at 0x1004 + k: expected value and mask; word at 0x1004 / 0x1006.
  uint8_t byte_value[4];
  uint32_t byte_mask[4];
  uint16_t word_value[2];
  uint32_t word_mask[2];
  uint32_t byte_write_data[4];  // data handed over for a byte write of 0xab
};

class Lanes : public MemoryMachine, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(Lanes, HandlerSeesTheTabledLanes) {
  const LaneCase& c = GetParam();
  cpuintrf[CPU_M68000] = make_cpu<CPU_M68000>(c.bus, c.readbyte, nullptr, c.setop, c.bits);
  MemoryReadRange r16[] = {MEMORY_READ_START(MEMPORT_WIDTH_16), {0x1000, 0x100f, rec_r16}, MEMORY_END};
  MemoryWriteRange w16[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_16), {0x1000, 0x100f, rec_w16}, MEMORY_END};
  MemoryReadRange r32[] = {MEMORY_READ_START(MEMPORT_WIDTH_32), {0x1000, 0x100f, rec_r32}, MEMORY_END};
  MemoryWriteRange w32[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_32), {0x1000, 0x100f, rec_w32}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_M68000, 1, c.bus == 16 ? r16 : r32, c.bus == 16 ? w16 : w32, nullptr, nullptr,
                           nullptr, 1, nullptr, 0, 0};
  add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  push(0);
  uint32_t unit = c.bus / 8;
  for (uint32_t k = 0; k < unit; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(c.readbyte(0x1004 + k), c.byte_value[k]);
    EXPECT_EQ(rec.mask, c.byte_mask[k]);
    EXPECT_EQ(rec.offset, 4 / unit);  // bus units from the range start
    c.writebyte(0x1004 + k, 0xab);
    EXPECT_EQ(rec.data, c.byte_write_data[k]);
    EXPECT_EQ(rec.mask, c.byte_mask[k]);
  }
  for (uint32_t k = 0; k < unit / 2; k++) {
    EXPECT_EQ(c.readword(0x1004 + 2 * k), c.word_value[k]);
    EXPECT_EQ(rec.mask, c.word_mask[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Memory, Lanes,
    ::testing::Values(
        LaneCase{"d16be", 16, memory_readbyte_d16be_a24, memory_readword_d16be_a24, memory_writebyte_d16be_a24,
                 memory_writeword_d16be_a24, memory_set_opbase_d16be_a24, 24, {0x11, 0x22}, {0x00ff, 0xff00},
                 {0x1122}, {0}, {0xab00, 0x00ab}},
        LaneCase{"d16le", 16, memory_readbyte_d16le_a24, memory_readword_d16le_a24, memory_writebyte_d16le_a24,
                 memory_writeword_d16le_a24, memory_set_opbase_d16le_a24, 24, {0x22, 0x11}, {0xff00, 0x00ff},
                 {0x1122}, {0}, {0x00ab, 0xab00}},
        LaneCase{"d32be",
                 32,
                 memory_readbyte_d32be_a32,
                 memory_readword_d32be_a32,
                 memory_writebyte_d32be_a32,
                 memory_writeword_d32be_a32,
                 memory_set_opbase_d32be_a32,
                 32,
                 {0x11, 0x22, 0x33, 0x44},
                 {0x00ffffff, 0xff00ffff, 0xffff00ff, 0xffffff00},
                 {0x1122, 0x3344},
                 {0x0000ffff, 0xffff0000},
                 {0xab000000, 0x00ab0000, 0x0000ab00, 0x000000ab}},
        LaneCase{"d32le",
                 32,
                 memory_readbyte_d32le_a32,
                 memory_readword_d32le_a32,
                 memory_writebyte_d32le_a32,
                 memory_writeword_d32le_a32,
                 memory_set_opbase_d32le_a32,
                 32,
                 {0x44, 0x33, 0x22, 0x11},
                 {0xffffff00, 0xffff00ff, 0xff00ffff, 0x00ffffff},
                 {0x3344, 0x1122},
                 {0xffff0000, 0x0000ffff},
                 {0x000000ab, 0x0000ab00, 0x00ab0000, 0xab000000}}),
    [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

// Direct access on a 32-bit big-endian bus: byte a ^ 3, word a ^ 2.
TEST_F(MemoryMachine, ThirtyTwoBitRamUsesHostDwords) {
  cpuintrf[CPU_M68020] =
      make_cpu<CPU_M68020>(32, memory_readbyte_d32be_a32, nullptr, memory_set_opbase_d32be_a32, 32);
  const MemoryReadRange r[] = {MEMORY_READ_START(MEMPORT_WIDTH_32), {0, 0xffff, MRA_RAM}, MEMORY_END};
  const MemoryWriteRange w[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_32), {0, 0xffff, MWA_RAM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_M68020, 1, r, w, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  uint8_t* ram = add_region(REGION_CPU1, 0x10000);
  ASSERT_EQ(start(), 1);
  push(0);
  memory_writedword_d32be_a32(0x100, 0x11223344);
  uint32_t host;
  std::memcpy(&host, ram + 0x100, 4);
  EXPECT_EQ(host, 0x11223344u);
  EXPECT_EQ(memory_readbyte_d32be_a32(0x100), 0x11);
  EXPECT_EQ(memory_readbyte_d32be_a32(0x103), 0x44);
  EXPECT_EQ(memory_readword_d32be_a32(0x100), 0x1122);
  EXPECT_EQ(memory_readword_d32be_a32(0x102), 0x3344);
  memory_writeword_d32be_a32(0x102, 0xbeef);
  EXPECT_EQ(memory_readdword_d32be_a32(0x100), 0x1122beefu);
  // No-op reads 0 on every bus width.
  install_mem_read32_handler(0, 0x200, 0x2ff, MRA_NOP);
  EXPECT_EQ(memory_readdword_d32be_a32(0x200), 0u);
  EXPECT_EQ(memory_readbyte_d32be_a32(0x201), 0u);
}

// Found by the state fuzzer: a loaded 68000 state with an odd stack pointer
// at the end of RAM took an exception, and its word push reached one byte
// past the RAM block. Unaligned words and dwords take their aligned unit, as
// on the handler path.
TEST_F(MemoryMachine, UnalignedWordsStayInsideTheirRamBlock) {
  cpuintrf[CPU_M68000] = make_cpu<CPU_M68000>(16, memory_readbyte_d16be_a24, nullptr, memory_set_opbase_d16be_a24, 24);
  const MemoryReadRange r16[] = {MEMORY_READ_START(MEMPORT_WIDTH_16), {0, 0xffff, MRA_RAM}, MEMORY_END};
  const MemoryWriteRange w16[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_16), {0, 0xffff, MWA_RAM}, MEMORY_END};
  machine.cpu[0] = CpuSlot{CPU_M68000, 1, r16, w16, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  cpuintrf[CPU_M68020] =
      make_cpu<CPU_M68020>(32, memory_readbyte_d32be_a32, nullptr, memory_set_opbase_d32be_a32, 32);
  const MemoryReadRange r32[] = {MEMORY_READ_START(MEMPORT_WIDTH_32), {0, 0xffff, MRA_RAM}, MEMORY_END};
  const MemoryWriteRange w32[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_32), {0, 0xffff, MWA_RAM}, MEMORY_END};
  machine.cpu[1] = CpuSlot{CPU_M68020, 1, r32, w32, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  // Each RAM block is followed by bytes of its region that no map names.
  uint8_t* ram16 = add_region(REGION_CPU1, 0x10010);
  uint8_t* ram32 = add_region(REGION_CPU2, 0x10010);
  std::memset(ram16 + 0x10000, 0xee, 0x10);
  std::memset(ram32 + 0x10000, 0xee, 0x10);
  ASSERT_EQ(start(), 1);

  push(0);
  memory_writeword_d16be_a24(0xffff, 0x1234);
  EXPECT_EQ(ram16[0x10000], 0xee);
  EXPECT_EQ(memory_readword_d16be_a24(0xfffe), 0x1234);
  EXPECT_EQ(memory_readword_d16be_a24(0xffff), 0x1234);
  pop();

  push(1);
  memory_writedword_d32be_a32(0xfffd, 0x11223344);
  memory_writeword_d32be_a32(0xffff, 0xbeef);
  for (int i = 0; i < 0x10; i++) EXPECT_EQ(ram32[0x10000 + i], 0xee) << i;
  EXPECT_EQ(memory_readdword_d32be_a32(0xfffc), 0x1122beefu);
  EXPECT_EQ(memory_readdword_d32be_a32(0xffff), 0x1122beefu);
  EXPECT_EQ(memory_readword_d32be_a32(0xfffd), 0x1122);
  pop();
}

// The op-code base follows the PC into RAM, banks and handler pages.
TEST_F(NeoGeoStyle, OpcodeBaseFollowsThePc) {
  ASSERT_EQ(start(), 1);
  push(0);
  EXPECT_EQ(opcode_entry, OPCODE_ENTRY_REDERIVE);
  memory_set_opbase_d16be_a24(0x000400);
  EXPECT_EQ(opcode_entry, STATIC_RAM);
  uint16_t w;
  std::memcpy(&w, rom68k + 0x400, 2);
  EXPECT_EQ(cpu_readop16(0x400), w);
  EXPECT_EQ(cpu_readop_arg16(0x400), w);
  EXPECT_EQ(cpu_readop16(0x100000), 0xffff);  // past the region: outside the block

  // Into bank 4 (banked memory at 0x200000).
  memory_set_bank_base(4, bank4_alt);
  memory_set_opbase_d16be_a24(0x200100);
  EXPECT_EQ(opcode_entry, 4u);
  std::memcpy(&w, bank4_alt + 0x100, 2);
  EXPECT_EQ(cpu_readop16(0x200100), w);

  // Into a handler page: a warning, the bases stay.
  uintptr_t base = opcode_base, arg = opcode_arg_base;
  test_pc[CPU_M68000] = 0x300000;
  memory_set_opbase_d16be_a24(0x300000);
  EXPECT_EQ(opcode_base, base);
  EXPECT_EQ(opcode_arg_base, arg);
  ASSERT_FALSE(log_lines.empty());
  EXPECT_EQ(log_lines.back(), "cpu #0 (PC=00300000): warning - op-code execute on mapped I/O\n");

  // A jump inside the current page calls nothing.
  memory_set_opbase_d16be_a24(0x000400);
  opcode_base = base;  // marks what a re-derive would overwrite
  memory_change_pc_d16be_a24(0x000500);
  EXPECT_EQ(opcode_base, base);
  memory_change_pc_d16be_a24(0x200000);
  EXPECT_EQ(opcode_entry, 4u);
}

// A bank switch in a write handler re-derives the base at once.
TEST_F(NeoGeoStyle, BankSwitchInAWriteHandlerMovesTheNextFetch) {
  ASSERT_EQ(start(), 1);
  uint8_t* bank4_first = rom68k;  // banked program starts as the region's first MB
  memory_set_bank_base(4, bank4_first);
  push(0);
  test_pc[CPU_M68000] = 0x200040;
  memory_set_opbase_d16be_a24(0x200040);
  uint16_t before, after;
  std::memcpy(&before, bank4_first + 0x42, 2);
  std::memcpy(&after, bank4_alt + 0x42, 2);
  ASSERT_NE(before, after);
  EXPECT_EQ(cpu_readop16(0x200042), before);
  memory_writeword_d16be_a24(0x3a0000, 1);  // the driver's bank-switch register
  EXPECT_EQ(cpu_readop16(0x200042), after);
  EXPECT_EQ(opcode_entry, 4u);

  // Moving another bank leaves the base alone.
  uintptr_t base = opcode_base;
  memory_set_bank_base(3, bank4_first);
  EXPECT_EQ(opcode_base, base);
}

// An override that sets the bases itself (own_bases), and one that moves
// the PC.
int32_t redirect(int32_t) { return 0x000800; }

TEST_F(NeoGeoStyle, OpbaseOverride) {
  ASSERT_EQ(start(), 1);
  push(0);
  EXPECT_EQ(memory_set_opbase_override(0, own_bases), nullptr);
  override_mem[0x10] = 0x34;
  override_mem[0x11] = 0x12;
  memory_set_opbase_d16be_a24(0x1010);
  EXPECT_EQ(cpu_readop16(0x1010), 0x1234);
  EXPECT_EQ(memory_set_opbase_override(0, redirect), own_bases);
  memory_set_opbase_d16be_a24(0x300000);  // redirected into ROM: no warning
  EXPECT_EQ(opcode_entry, STATIC_RAM);
  EXPECT_TRUE(log_lines.empty());
}

}  // namespace

namespace {

// The 68000's page pointers: RAM and banks are served through them and
// follow bank switches, a handler installed at run time takes its page
// back to the tables, handler, subtable and ROM-write pages have none, and
// another CPU's context has none at all.
TEST_F(NeoGeoStyle, PagePointersFollowBanksInstallsAndContexts) {
  ASSERT_EQ(start(), 1);
  memory_set_bank_base(4, rom68k);
  push(0);
  auto page = [](const uint8_t* const* pages, uint32_t a) { return pages[a >> PAGE16_A24_SHIFT]; };
  auto host_word = [](const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  };
  EXPECT_NE(page(page_read16_a24, 0x200040), nullptr);
  EXPECT_EQ(memory_readword_d16be_a24(0x200040), host_word(rom68k + 0x40));
  memory_set_bank_base(4, bank4_alt);
  EXPECT_EQ(memory_readword_d16be_a24(0x200040), host_word(bank4_alt + 0x40));
  EXPECT_EQ(memory_readword_d16be_a24(0x2fffff), host_word(bank4_alt + 0xffffe));  // the aligned word
  EXPECT_EQ(memory_readbyte_d16be_a24(0x200041), bank4_alt[0x40]);

  // RAM, written and read back through the pages, where the tables put it.
  memory_writeword_d16be_a24(0x6a0810, 0x1234);
  memory_writebyte_d16be_a24(0x6a0812, 0x56);
  EXPECT_EQ(host_word(memory_find_base(0, 0x6a0810)), 0x1234);
  EXPECT_EQ(memory_readword_d16be_a24(0x6a0812) >> 8, 0x56);

  // Pages without a direct block.
  EXPECT_EQ(page(page_read16_a24, 0x300000), nullptr);   // a handler in a subtable page
  EXPECT_EQ(page(page_write16_a24, 0x000000), nullptr);  // ROM writes
  EXPECT_NE(page(page_read16_a24, 0x000000), nullptr);

  // A handler installed over a RAM page takes that page only.
  install_mem_read16_handler(0, 0x6a0800, 0x6a0fff, word_r);
  EXPECT_EQ(page(page_read16_a24, 0x6a0800), nullptr);
  const int calls = word_read_call.calls;
  EXPECT_EQ(memory_readword_d16be_a24(0x6a0810), 0xabcd);
  EXPECT_EQ(word_read_call.calls, calls + 1);
  EXPECT_NE(page(page_read16_a24, 0x6a0000), nullptr);
  EXPECT_NE(page(page_write16_a24, 0x6a0810), nullptr);  // writes still go to RAM

  // The Z80's context has no pages; back on the 68000 they are there again.
  push(1);
  EXPECT_EQ(page(page_read16_a24, 0x200040), nullptr);
  EXPECT_EQ(page(page_write16_a24, 0x6a0000), nullptr);
  pop();
  EXPECT_NE(page(page_read16_a24, 0x200040), nullptr);
  EXPECT_EQ(memory_readword_d16be_a24(0x200040), host_word(bank4_alt + 0x40));
  pop();
}

}  // namespace
