// Interrupts, exceptions, the mended faults, registers, information texts
// and state hooks of the 68000 core, on small hand-assembled programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "fileio.h"
#include "log.h"
#include "state.h"
#include "memory.h"
#include "support/file_handles.h"
#include "support/log_capture.h"
#include "support/m68k_machine.h"

using zolt_test::M68kMachine;
using zolt_test::memory_handle;
using zolt_test::temp_handle;

namespace {

constexpr uint16_t NOP = 0x4e71, RTE = 0x4e73, RTS = 0x4e75, HALT = 0x60fe;

// An image whose reset vectors give SSP 0x1000 and PC 0x400.
struct Program : zolt_test::M68kImage {
  Program() {
    lng(0, 0x1000);
    lng(4, 0x400);
  }
  void vector(int n, uint32_t target) { lng(4 * n, target); }
};

int vector_answer = -1;
int acknowledge(int) { return vector_answer; }

TEST(M68000Interrupts, MaskRulesAndTheWritesThatLowerIt) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_irqmask"));
  m68000_set_irq_callback(acknowledge);
  vector_answer = -1;
  m.step();
  m68000_set_irq_line(2, ASSERT_LINE);  // mask 7: stays pending
  EXPECT_EQ(m.pc(), 0x402u);
  EXPECT_EQ(m68000_context.level, 2u);
  EXPECT_EQ(m.step(), 12);  // MOVE #$2200,SR: level equal to the mask, not taken
  EXPECT_EQ(m.pc(), 0x406u);
  EXPECT_EQ(m.step(), 20 + 46);  // ANDI #$F8FF,SR: mask 0, taken at once
  EXPECT_EQ(m.pc(), 0x700u);
  EXPECT_EQ(m.sr(), 0x2200);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x40au);
  EXPECT_EQ(m.word(m.a(7)), 0x2000);
  m68000_set_irq_line(1, ASSERT_LINE);  // below the mask of level 2
  EXPECT_EQ(m.pc(), 0x700u);
  EXPECT_EQ(m.step(), 20 + 46);  // RTE back to mask 0 takes level 1
  EXPECT_EQ(m.pc(), 0x600u);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x40au);
  EXPECT_EQ(m68000_context.level, 0u);
}

TEST(M68000Interrupts, Level7IsTakenOnceWhateverTheMask) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_level7"));
  m68000_set_irq_callback(acknowledge);
  vector_answer = -1;
  m68x_icount = 77;
  m68000_set_irq_line(127, ASSERT_LINE);  // the non-maskable line is level 7
  EXPECT_EQ(m68x_icount, 77);
  EXPECT_EQ(m.pc(), 0x600u);
  EXPECT_EQ(m.sr(), 0x2700);
  EXPECT_EQ(m.step(), 20);  // RTE; level 7 is not pending any more
  EXPECT_EQ(m.pc(), 0x400u);
  EXPECT_EQ(m.step(), 4);
  EXPECT_EQ(m.pc(), 0x402u);
}

TEST(M68000Interrupts, VectorsAbove47FromTheCallbackCost46) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_vector64"));
  m68000_set_irq_callback(acknowledge);
  vector_answer = 64;
  m68000_set_irq_line(3, ASSERT_LINE);
  EXPECT_EQ(m.step(), 12 + 46);
  EXPECT_EQ(m.pc(), 0x600u);
  EXPECT_EQ(m.sr(), 0x2300);
  vector_answer = -1;
}

TEST(M68000Exceptions, OddTargetsTakeTheAddressError) {
  struct Case {
    const char* name;
    std::initializer_list<uint16_t> code;
    int cycles;       // of the faulting instruction, address error included
    uint32_t pushed;  // odd target - 2
  };
  const Case cases[] = {
      {"JMP (A0)", {0x41f9, 0x0000, 0x0501, 0x4ed0}, 16, 0x4ff},
      {"BRA.W", {0x6000, 0x0101}, 10, 0x501},
      {"BRA.B -1 (displacement byte 0xff)", {0x60ff}, 10, 0x3ff},
      {"BSR.B -1", {0x61ff}, 18, 0x3ff},
      {"TRAP to an odd vector", {0x4e40}, 38, 0x4ff},
      {"BSR.W", {0x6100, 0x0101}, 18, 0x501},
      {"JSR (A0)", {0x41f9, 0x0000, 0x0501, 0x4e90}, 24, 0x4ff},
      {"RTS", {0x4878, 0x0501, RTS}, 16, 0x4ff},  // after PEA $501.W
  };
  for (const Case& c : cases) {
    Program p;
    p.vector(3, 0x700);
    p.vector(32, 0x501);
    p.code(0x400, c.code);
    p.code(0x700, {HALT});
    M68kMachine m;
    ASSERT_TRUE(m.load(p.bytes));
    if (c.code.size() > 2) m.step();  // the LEA
    EXPECT_EQ(m.step(), c.cycles) << c.name;
    EXPECT_EQ(m.pc(), 0x700u) << c.name;
    EXPECT_EQ(m.lng(m.a(7) + 2), c.pushed) << c.name;
    // The same inside a longer slice: the slice goes on at the vector.
    M68kMachine again;
    ASSERT_TRUE(again.load(p.bytes));
    const int used = m68000_execute(200);
    EXPECT_GE(used, 200) << c.name;
    EXPECT_LE(used, 210) << c.name;  // the last BRA.S of the halt loop
    EXPECT_EQ(again.pc(), 0x700u) << c.name;
    EXPECT_EQ(again.lng(again.a(7) + 2), c.pushed) << c.name;
  }
}

TEST(M68000Exceptions, OddAddressErrorVectorHaltsUntilReset) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_double_fault"));
  zolt_test::LogCapture log;
  EXPECT_EQ(m68000_execute(1000), 10);  // the BRA; the slice ends at the fault
  EXPECT_EQ(m68000_context.halted, 1);
  uint32_t pc = m.pc();
  EXPECT_EQ(m68000_execute(500), 500);
  m68000_set_irq_line(7, ASSERT_LINE);
  EXPECT_EQ(m.pc(), pc);
  log.stop();
  int halted_lines = 0;
  for (const std::string& l : log.lines) halted_lines += l.find("halted") != std::string::npos;
  EXPECT_EQ(halted_lines, 1);
  m68000_reset(nullptr);
  EXPECT_EQ(m68000_context.halted, 0);
  EXPECT_EQ(m.pc(), 0x400u);
}

TEST(M68000Exceptions, FetchPastTheEndOfOpcodeMemoryReadsAllOnes) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_fetch_end"));
  m.set_word(M68kMachine::kRamSize - 2, NOP);
  m.step();
  EXPECT_EQ(m.pc(), M68kMachine::kRamSize - 2);
  m.step();
  EXPECT_EQ(m.pc(), M68kMachine::kRamSize);
  EXPECT_EQ(cpu_readop16(m.pc()), 0xffff);
  EXPECT_EQ(m.step(), 38);  // line F
  EXPECT_EQ(m.pc(), 0x600u);
  EXPECT_EQ(m.lng(m.a(7) + 2), M68kMachine::kRamSize);
}

TEST(M68000Exceptions, PrivilegedInstructionsInUserMode) {
  struct Case {
    std::initializer_list<uint16_t> code;
    int cycles;
  };
  const Case cases[] = {
      {{0x46fc, 0x2700}, 12 + 38}, {{0x027c, 0x2700}, 20 + 38}, {{0x4e72, 0x2000}, 4 + 38},
      {{RTE}, 20 + 38},            {{0x4e60}, 4 + 38},          {{0x4e70}, 132 + 38},
  };
  for (const Case& c : cases) {
    Program p;
    p.vector(8, 0x600);
    p.code(0x400, {0x46fc, 0x0000});
    p.code(0x404, c.code);
    p.code(0x600, {HALT});
    M68kMachine m;
    ASSERT_TRUE(m.load(p.bytes));
    m.step();
    EXPECT_EQ(m.step(), c.cycles) << std::hex << *c.code.begin();
    EXPECT_EQ(m.pc(), 0x600u);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x404u);
    EXPECT_EQ(m.word(m.a(7)), 0x0000);
  }
}

TEST(M68000Flow, ReturnAddressesCarryTheTopByteOfTheLastJump) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_topbyte"));
  m.step();
  EXPECT_EQ(m.pc(), 0x500u);
  EXPECT_EQ(m.step(), 34);
  EXPECT_EQ(m.lng(m.a(7)), 0x12000506u);
  m.step();
  EXPECT_EQ(m.pc(), 0x506u);
}

TEST(M68000Flow, StackBytesAndMovemOrder) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_stack"));
  for (int i = 0; i < 15; ++i) m68000_context.dar[i] = 0x11111111u * uint32_t(i) + 0x100000;
  m68000_context.dar[0] = 0xab;
  m.step();
  EXPECT_EQ(m.a(7), 0x1000u - 2);
  EXPECT_EQ(m.byte(0x1000 - 2), 0xab);
  uint32_t a6 = m.a(6);
  m.step();
  EXPECT_EQ(m.a(6), a6 - 1);
  EXPECT_EQ(m.step(), 8 + 15 * 8);
  uint32_t sp = m.a(7);
  EXPECT_EQ(sp, 0x1000u - 2 - 60);
  EXPECT_EQ(m.lng(sp), 0xabu);                     // D0 last, lowest
  EXPECT_EQ(m.lng(sp + 56), m68000_context.dar[14]);  // A6 first, highest
}

// The SR register number reaches the running SR: current after reset and
// after each instruction without a state save, and a write takes effect in
// the CPU (stack swap included).
TEST(M68000Glue, SrRegisterIsTheLiveSr) {
  Program p;
  p.code(0x400, {0x70ff, 0x40c1, HALT});  // MOVEQ #-1,D0; MOVE SR,D1
  M68kMachine m;
  ASSERT_TRUE(m.load(p.bytes));
  EXPECT_EQ(m68000_get_reg(M68K_SR), 0x2700u);
  EXPECT_STREQ(m68000_info(nullptr, M68K_SR), "SR:00002700");
  EXPECT_STREQ(m68000_info(nullptr, CPU_INFO_FLAGS), "..S..III........");
  m.step();
  EXPECT_EQ(m68000_get_reg(M68K_SR), 0x2708u);  // N from MOVEQ
  M68000Context copy;
  m68000_get_context(&copy);
  EXPECT_STREQ(m68000_info(&copy, CPU_INFO_FLAGS), "..S..III....N...");

  m68000_set_reg(M68K_USP, 0x800);
  m68000_set_reg(M68K_SR, 0x0015);  // user mode, mask 0, X Z C
  EXPECT_EQ(m.sr(), 0x0015);
  EXPECT_EQ(m.a(7), 0x800u);
  EXPECT_EQ(m68000_get_reg(M68K_ISP), 0x1000u);
  m.step();
  EXPECT_EQ(m.d(1) & 0xffff, 0x0015u);  // the instruction saw the SR written
  m68000_set_reg(M68K_SR, 0x2700);
  EXPECT_EQ(m.a(7), 0x1000u);
  EXPECT_EQ(m68000_get_reg(M68K_USP), 0x800u);
}

TEST(M68000Glue, RegistersAndInfoTexts) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_glue"));
  m68000_context.dar[3] = 0x12345678;
  EXPECT_EQ(m68000_get_reg(M68K_D3), 0x12345678u);
  EXPECT_EQ(m68000_get_reg(REG_PC), 0x400u);
  EXPECT_EQ(m68000_get_reg(REG_SP_CONTENTS), 0xdeadbeefu);
  EXPECT_EQ(m68000_get_reg(M68K_SP), 0u);
  EXPECT_EQ(m68000_get_reg(REG_SP_CONTENTS - 0x400000), 0u);  // beyond 0xfffffc
  m68000_set_reg(M68K_A2, 0x55);
  EXPECT_EQ(m.a(2), 0x55u);
  m68000_set_reg(M68K_SR, 0x2704);
  EXPECT_STREQ(m68000_info(nullptr, CPU_INFO_FLAGS), "..S..III.....Z..");
  EXPECT_STREQ(m68000_info(nullptr, M68K_PC), "PC:000400");
  EXPECT_STREQ(m68000_info(nullptr, M68K_D3), "D3:12345678");
  EXPECT_STREQ(m68000_info(nullptr, M68K_A2), "A2:00000055");
  EXPECT_STREQ(m68000_info(nullptr, 2), "");
  EXPECT_STREQ(m68000_info(nullptr, CPU_INFO_NAME), "68000");
  EXPECT_STREQ(m68000_info(nullptr, CPU_INFO_FILE), "src/cpu/m68000/asmintf");
  const uint8_t layout[] = {1,  3,  0xff, 6,  4,  0xff, 14, 22, 0xff, 15, 23, 0xff, 16, 24, 0xff, 17,
                            25, 0xff, 18, 26, 0xff, 19, 27, 0xff, 20, 28, 0xff, 21, 29, 0};
  EXPECT_EQ(std::memcmp(m68000_info(nullptr, CPU_INFO_REG_LAYOUT), layout, sizeof layout), 0);
  const uint8_t windows[] = {48, 0, 32, 13, 0, 0, 47, 13, 0, 14, 47, 8, 48, 14, 32, 8, 0, 23, 80, 1};
  EXPECT_EQ(std::memcmp(m68000_info(nullptr, CPU_INFO_WIN_LAYOUT), windows, sizeof windows), 0);
  char buf[16];
  EXPECT_EQ(m68000_dasm(buf, 0x400), 2u);
  EXPECT_STREQ(buf, "$60FE");
  EXPECT_EQ(m68000_get_context(nullptr), sizeof(M68000Context));
  EXPECT_EQ(m68000_cpu_interface.type_id, uint32_t(CPU_M68000));
  EXPECT_EQ(m68000_cpu_interface.default_vector, -1);
  EXPECT_EQ(m68000_cpu_interface.address_bits, 24u);
  EXPECT_EQ(m68000_cpu_interface.icount, &m68x_icount);
}

// The state hooks keep X, the flags and the stopped state; contexts round
// trip whole.
TEST(M68000Glue, StateHooksKeepXAndTheStoppedState) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_stop_ccr"));
  m.step();
  m.step();
  ASSERT_EQ(m68000_context.level, 0x80u);
  m68000_pre_save();
  M68000Context saved;
  m68000_get_context(&saved);
  EXPECT_EQ(saved.sr, 0x2015);
  // Disturb the live state, then load the saved values back.
  m68000_reset(nullptr);
  m68000_context.sr = saved.sr;
  m68000_context.level = saved.level;
  m68000_context.pc = saved.pc;
  m68000_post_load();
  EXPECT_EQ(m68000_context.x, 1u);
  EXPECT_EQ(m.sr(), 0x2015);
  EXPECT_EQ(m68000_execute(300), 300);  // still stopped
  m68000_set_context(&saved);
  EXPECT_EQ(m.sr(), 0x2015);
  EXPECT_EQ(m68000_context.level, 0x80u);
}

}  // namespace

namespace {

// A full round trip through the state registry: X and the stopped state
// survive, and the machine runs on exactly as one that was never saved.
uint32_t finish(M68kMachine& m) {
  m68000_set_irq_line(1, ASSERT_LINE);
  m68000_set_irq_line(1, CLEAR_LINE);
  m.run_to_halt(100);
  return m.d(0);
}

TEST(M68000State, SaveAndLoadKeepXAndTheStoppedState) {
  uint32_t expected;
  {
    M68kMachine m;
    ASSERT_TRUE(m.load_fixture("m68k_stop_x"));
    m.step();
    m.step();
    expected = finish(m);
    EXPECT_EQ(expected, 1u);  // 0 + 0 + X
  }
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_stop_x"));
  m.step();
  m.step();
  ASSERT_EQ(m68000_context.level, 0x80u);
  FakeFileHandle* out = temp_handle();
  state_save_save_begin(out);
  state_save_use_tag(0);
  state_save_save_entries();
  ASSERT_EQ(state_save_save_end(), 0);
  std::vector<uint8_t> file(static_cast<size_t>(osd_flength(out)));
  osd_fseek(out, 0, SEEK_SET);
  osd_fread(out, file.data(), static_cast<int>(file.size()));
  osd_fclose(out);

  m68000_reset(nullptr);  // X clear, running
  ASSERT_EQ(m68000_context.x, 0u);
  FakeFileHandle* in = memory_handle(file);
  ASSERT_EQ(state_save_load_open(in), 0);
  state_save_use_tag(0);
  state_save_load_entries();
  state_save_load_end();
  osd_fclose(in);
  EXPECT_EQ(m68000_context.x, 1u);
  EXPECT_EQ(m68000_context.level, 0x80u);
  EXPECT_EQ(m.sr(), 0x2010);
  EXPECT_EQ(m68000_execute(1000), 1000);  // still stopped
  EXPECT_EQ(finish(m), expected);
}

}  // namespace

namespace {

uint32_t fixture_table(const M68kMachine& m, std::vector<uint32_t>* addresses, uint32_t stride) {
  uint32_t begin = m.lng(0x3f0), end = m.lng(0x3f4);
  for (uint32_t a = begin; a < end; a += stride) addresses->push_back(a);
  return end > begin ? (end - begin) / stride : 0;
}

// Each case runs with a budget of exactly its own cycles: the instructions
// that end a slice on zero stop there, the others run the next NOP too.
TEST(M68000SliceEnd, SomeInstructionsEndTheSliceWhenTheCounterReachesZero) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_slice_end"));
  std::vector<uint32_t> rows;
  ASSERT_GT(fixture_table(m, &rows, 8), 0u);
  size_t seen = 0;
  for (int steps = 0; steps < 1000 && cpu_readop16(m.pc()) != HALT; ++steps) {
    const uint32_t pc = m.pc();
    bool is_case = false;
    for (uint32_t r : rows) {
      if (m.lng(r) != pc) continue;
      is_case = true;
      ++seen;
      const int budget = m.word(r + 4);
      const bool ends = m.word(r + 6) != 0;
      EXPECT_EQ(m68000_execute(budget), ends ? budget : budget + 4)
          << "opcode " << std::hex << cpu_readop16(pc) << " at " << pc;
    }
    if (!is_case) m.step();
  }
  EXPECT_EQ(seen, rows.size());
}

std::vector<uint16_t> io_space(0x8000);
std::vector<uint32_t> io_ppcs;
uint16_t io_read_word(uint32_t offset) {
  io_ppcs.push_back(m68000_get_reg(REG_PREVIOUSPC));
  return io_space[offset & 0x7fff];
}
void io_write_word(uint32_t offset, uint16_t data) {
  io_ppcs.push_back(m68000_get_reg(REG_PREVIOUSPC));
  io_space[offset & 0x7fff] = data;
}

// A memory handler asking for the previous PC sees the opcode address of
// the instruction that is accessing it, also when the instruction fetched
// an immediate, a bit number or a displacement before the access.
TEST(M68000Glue, PreviousPcIsTheOpcodeOfTheAccessingInstruction) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_ppc"));
  M68kMachine::io_read = io_read_word;
  M68kMachine::io_write = io_write_word;
  std::vector<uint32_t> rows;
  ASSERT_GT(fixture_table(m, &rows, 4), 0u);
  size_t seen = 0;
  for (int steps = 0; steps < 100 && cpu_readop16(m.pc()) != HALT; ++steps) {
    const uint32_t pc = m.pc();
    io_ppcs.clear();
    m.step();
    for (uint32_t r : rows) {
      if (m.lng(r) != pc) continue;
      ++seen;
      ASSERT_FALSE(io_ppcs.empty()) << std::hex << pc;
      for (uint32_t ppc : io_ppcs) EXPECT_EQ(ppc, pc) << "opcode " << std::hex << cpu_readop16(pc);
    }
  }
  EXPECT_EQ(cpu_readop16(m.pc()), HALT);
  EXPECT_EQ(seen, rows.size());
}

int resets_seen = 0;
void on_reset() {
  ++resets_seen;
  m68000_context.dar[7] = 0x5a5a;  // the callback may change the context
}
M68000ResetCallback reset_cell = on_reset;
int pcrel_reads = 0, word_writes = 0, other_writes = 0;
uint16_t counting_pcrel16(uint32_t a) {
  ++pcrel_reads;
  return memory_readword_d16be_a24(a);
}
uint8_t plain_read8(uint32_t a) { return memory_readbyte_d16be_a24(a); }
void counting_write16(uint32_t a, uint16_t d) {
  ++word_writes;
  memory_writeword_d16be_a24(a, d);
}
void other_write16(uint32_t a, uint16_t d) {
  ++other_writes;
  memory_writeword_d16be_a24(a, d);
}

// Reset keeps an interface built on the default accessors, takes the five
// replacement slots of its parameter, and the handlers use the slots in
// force; set_context installs the interface found in the context.
TEST(M68000Glue, MemoryInterfaceSlotsAndTheResetCallback) {
  M68kMachine m;
  ASSERT_TRUE(m.load_fixture("m68k_iface"));
  m68000_memory = m68000_default_memory;
  m68000_memory.write16 = counting_write16;
  using Any = void (*)();
  Any slots[5] = {reinterpret_cast<Any>(plain_read8), reinterpret_cast<Any>(counting_pcrel16),
                  reinterpret_cast<Any>(m68000_read_long), reinterpret_cast<Any>(memory_readword_d16be_a24),
                  reinterpret_cast<Any>(m68000_read_long)};
  pcrel_reads = word_writes = other_writes = resets_seen = 0;
  m68000_reset(slots);
  EXPECT_EQ(m68000_memory.write16, counting_write16);
  EXPECT_EQ(m68000_memory.read16_pcrel, counting_pcrel16);
  EXPECT_EQ(m68000_context.memory.read16_pcrel, counting_pcrel16);
  m68000_set_reset_callback(&reset_cell);
  EXPECT_EQ(m.step(), 132);  // RESET
  EXPECT_EQ(resets_seen, 1);
  EXPECT_EQ(m.d(7), 0x5a5au);
  EXPECT_EQ(m.step(), 12);  // MOVE.W (d16,PC),D0
  EXPECT_EQ(pcrel_reads, 1);
  EXPECT_EQ(m.d(0), 0x1234u);
  EXPECT_EQ(m.step(), 16);  // MOVE.W D0,abs.L
  EXPECT_EQ(word_writes, 1);
  EXPECT_EQ(m.word(0x100000), 0x1234);

  M68000Context c;
  m68000_get_context(&c);
  c.memory.write16 = other_write16;
  m68000_set_context(&c);
  EXPECT_EQ(m68000_memory.write16, other_write16);
  c.pc = 0x406;  // the MOVE.W D0,abs.L again
  m68000_set_context(&c);
  m.step();
  EXPECT_EQ(other_writes, 1);
  EXPECT_EQ(word_writes, 1);
  m68000_memory = m68000_default_memory;
}

// A driver's own change-PC slot sees every taken jump, the same page's too,
// with the new PC, inside a slice as well as at its end.
int pc_changes = 0;
uint32_t last_changed_pc = 0;
void counting_change_pc(uint32_t pc) {
  ++pc_changes;
  last_changed_pc = pc;
  m68000_change_pc(pc);
}
TEST(M68000Glue, AChangePcSlotOfItsOwnSeesEveryJump) {
  Program p;
  p.code(0x400, {0x6102, HALT, RTS});  // bsr.s 0x404; 0x402: bra.s *; 0x404: rts
  M68kMachine m;
  ASSERT_TRUE(m.load(p.bytes));
  m68000_memory.change_pc = counting_change_pc;
  M68000Context c;
  m68000_get_context(&c);
  c.memory.change_pc = counting_change_pc;
  m68000_set_context(&c);
  pc_changes = 0;
  m.step();  // BSR
  EXPECT_EQ(pc_changes, 1);
  EXPECT_EQ(last_changed_pc, 0x404u);
  m.step();  // RTS
  EXPECT_EQ(pc_changes, 2);
  EXPECT_EQ(last_changed_pc, 0x402u);
  const int used = m68000_execute(100);  // BRA.S * for 10 cycles each
  EXPECT_EQ(pc_changes, 2 + used / 10);
  EXPECT_EQ(last_changed_pc, 0x402u);
  EXPECT_EQ(m.pc(), 0x402u);
  m68000_memory = m68000_default_memory;
}

}  // namespace
