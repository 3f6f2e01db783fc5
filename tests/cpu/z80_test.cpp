// The Z80 core as a whole: assembled programs, interrupts in every mode, the
// daisy chain, the idle-loop speed-ups and the CPU-interface operations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio.h"
#include "log.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/z80_rig.h"

using namespace zolt_test;

TEST(Z80Core, ResetState) {
  Z80Rig rig;
  Z80State s = rig.state();
  EXPECT_EQ(s.AF.d, 0x0040u);
  EXPECT_EQ(s.IX.d, 0xffffu);
  EXPECT_EQ(s.IY.d, 0xffffu);
  EXPECT_EQ(s.PC.d, 0u);
  EXPECT_EQ(s.SP.d, 0u);
  EXPECT_EQ(s.request_irq, -1);
  EXPECT_EQ(s.service_irq, -1);
  EXPECT_EQ(s.IFF1 | s.IFF2 | s.IM | s.I | s.R | s.HALT, 0);
  EXPECT_EQ(z80_get_context(nullptr), sizeof(Z80State));
}

TEST(Z80Programs, DjnzLoopCosts132) {
  {
    Z80Rig rig;
    ASSERT_TRUE(rig.load_fixture("z80_djnz"));
    EXPECT_EQ(rig.run(7 + 9 * 13), 7 + 9 * 13);
    EXPECT_EQ(rig.reg(Z80_BC) >> 8, 1u);
    EXPECT_EQ(rig.reg(Z80_PC), 2u);
    EXPECT_EQ(rig.run(8), 8);  // the last pass falls through
    EXPECT_EQ(rig.reg(Z80_PC), 4u);
    EXPECT_EQ(rig.reg(Z80_BC) >> 8, 0u);
  }
  Z80Rig again;
  ASSERT_TRUE(again.load_fixture("z80_djnz"));
  EXPECT_EQ(again.run(132), 132);
  EXPECT_EQ(again.reg(Z80_PC), 4u);
  EXPECT_EQ(again.reg(Z80_R), 11u);
}

TEST(Z80Programs, LdirFromBcZeroRuns65536Times) {
  Z80Rig rig;
  ASSERT_TRUE(rig.load_fixture("z80_ldir64k"));
  const int setup = 30, passes = 65536;
  const int cost = setup + (passes - 1) * 21 + 16;
  EXPECT_EQ(rig.run(cost - 1), cost);  // the last pass overshoots by one
  EXPECT_EQ(rig.reg(Z80_PC), 11u);     // at the HALT
  EXPECT_EQ(rig.reg(Z80_BC), 0u);
  EXPECT_EQ(rig.reg(Z80_HL), 0x4000u);
  EXPECT_EQ(rig.reg(Z80_DE), 0x4000u);
  EXPECT_EQ(rig.reg(Z80_AF) & Z80_V, 0u);
  EXPECT_EQ(rig.reg(Z80_R), (3 + 2 * passes) & 0x7fu);
  std::vector<uint8_t> bin = read_file(fixture_path("z80_ldir64k.bin"));
  EXPECT_TRUE(std::equal(bin.begin(), bin.end(), rig.memory.begin()));
}

TEST(Z80Programs, RefreshRegisterBit7ComesFromTheLoadedValue) {
  Z80Rig rig;
  ASSERT_TRUE(rig.load_fixture("z80_refresh"));
  rig.run(200);
  EXPECT_EQ(rig.reg(Z80_HALT), 1u);
  EXPECT_EQ(rig.reg(Z80_BC) >> 8, 0x8cu);
  EXPECT_EQ(rig.reg(Z80_AF) >> 8, 0x0bu);
}

TEST(Z80Programs, RetnTakesThePendingInterruptInsideIt) {
  Z80Rig rig;
  ASSERT_TRUE(rig.load_fixture("z80_retn"));
  rig.run(100);  // set-up, then the idle loop
  EXPECT_EQ(rig.reg(Z80_PC), 6u);
  EXPECT_EQ(rig.reg(Z80_IFF1), 1u);
  z80_set_irq_line(Z80_NMI_LINE, ASSERT_LINE);
  EXPECT_EQ(rig.reg(Z80_PC), 0x66u);
  EXPECT_EQ(rig.reg(Z80_IFF1), 0u);
  EXPECT_EQ(rig.reg(Z80_IFF2), 1u);
  z80_set_irq_line(0, ASSERT_LINE);  // masked while the NMI is served
  EXPECT_EQ(rig.acks, 0);
  EXPECT_EQ(rig.run(0), 11);      // the NMI's cost comes off the next slice
  EXPECT_EQ(rig.run(1), 7);       // LD B,n
  EXPECT_EQ(rig.run(1), 8 + 13);  // RETN and the IM 1 acceptance inside it
  EXPECT_EQ(rig.acks, 1);
  EXPECT_EQ(rig.reg(Z80_PC), 0x38u);
  EXPECT_EQ(rig.reg(-4), 6u);  // the interrupt returns into the idle loop
  EXPECT_EQ(rig.reg(Z80_SP), 0x7ffeu);
  EXPECT_EQ(rig.reg(Z80_IFF1), 0u);
  rig.run(50);
  EXPECT_EQ(rig.reg(Z80_AF) >> 8, 0x38u);
  EXPECT_EQ(rig.reg(Z80_BC) >> 8, 0x66u);
}

TEST(Z80Programs, FetchOutsideOpcodeMemoryReadsFF) {
  Z80Rig::Options o;
  o.region_length = 0x8000;
  o.io_above_region = true;
  Z80Rig rig(o);
  rig.load({0x31, 0x00, 0x40, 0xc3, 0x00, 0x90});  // LD SP,0x4000; JP 0x9000
  rig.run(1);
  rig.run(1);
  EXPECT_EQ(rig.reg(Z80_PC), 0x9000u);
  EXPECT_EQ(rig.run(1), 11);  // 0xff: RST 38h
  EXPECT_EQ(rig.reg(Z80_PC), 0x38u);
  EXPECT_EQ(rig.reg(-4), 0x9001u);
  EXPECT_EQ(rig.io_reads, 0);  // op-codes never go through the handlers
}

// LD IX,0x1234 (four bytes) at and across the end of the op-code block: the
// bytes past a region's end read all ones, past 0xffff the fetch wraps to 0
// (also when the region goes on past 64 KB).
TEST(Z80Programs, InstructionsAcrossTheEndOfTheOpcodeBlock) {
  struct Case {
    uint32_t region;
    uint16_t at;
    uint16_t ix, pc;
  } const cases[] = {
      {0x10000, 0xfffb, 0x1234, 0xffff}, {0x10000, 0xfffc, 0x1234, 0x0000}, {0x10000, 0xfffd, 0x1234, 0x0001},
      {0x10000, 0xffff, 0x1234, 0x0003}, {0xc000, 0xbffc, 0x1234, 0xc000},  {0xc000, 0xbffd, 0xff34, 0xc001},
      {0xc000, 0xbffe, 0xffff, 0xc002},  {0x20000, 0xfffd, 0x1234, 0x0001},
  };
  for (const Case& c : cases) {
    Z80Rig::Options o;
    o.region_length = c.region;
    o.io_above_region = c.region < 0x10000;
    Z80Rig rig(o);
    const uint8_t code[] = {0xdd, 0x21, 0x34, 0x12};
    for (int i = 0; i < 4; i++) {
      uint32_t a = (c.at + i) & 0xffff;
      if (a < c.region) rig.mem(static_cast<uint16_t>(a)) = code[i];
    }
    rig.set(REG_PC, c.at);
    EXPECT_EQ(rig.run(1), 14) << std::hex << c.at;
    EXPECT_EQ(rig.reg(Z80_IX), c.ix) << std::hex << c.at;
    EXPECT_EQ(rig.reg(Z80_PC), c.pc) << std::hex << c.at;
    EXPECT_EQ(rig.reg(REG_PREVIOUSPC), c.at);
    EXPECT_EQ(rig.reg(Z80_R), 3u);  // the index forms' extra step
  }
}

// An op-code base override that sets a small block of its own as the code
// seen at 0xc000 keeps the index the base was derived from before: a jump
// from that block to RAM of that index below it keeps the block, and the
// bytes fetched there read all ones (RST 38h), in slices of any length.
namespace {
uint8_t override_block[0x40];
int32_t block_at_c000(int32_t) {
  opcode_base = opcode_arg_base = reinterpret_cast<uintptr_t>(override_block) - 0xc000;
  opcode_lo = opcode_arg_lo = reinterpret_cast<uintptr_t>(override_block);
  opcode_hi = opcode_arg_hi = opcode_lo + sizeof override_block;
  return -1;
}
}  // namespace

TEST(Z80Programs, JumpBelowAnOverriddenBlockFetchesAllOnes) {
  for (int slice : {21, 1000}) {
    Z80Rig::Options o;
    o.region_length = 0xc000;
    o.io_above_region = true;
    Z80Rig rig(o);
    const uint8_t code[] = {0x3c, 0xc3, 0x00, 0x01};  // INC A; JP 0x0100
    std::memcpy(override_block, code, sizeof code);
    rig.mem(0x0100) = 0x3c;  // what RAM holds there: not fetched
    rig.mem(0x0038) = 0x3c;
    rig.set(Z80_SP, 0x8000);
    memory_set_opbase_override(0, block_at_c000);
    rig.set(REG_PC, 0xc000);
    int ran = rig.run(slice);
    memory_set_opbase_override(0, nullptr);
    EXPECT_EQ(rig.reg(Z80_AF) >> 8, 1u) << slice;
    EXPECT_EQ(rig.word(0x7ffe), 0x0101u) << slice;
    if (slice == 21) {  // INC A, JP and one RST 38h
      EXPECT_EQ(ran, 4 + 10 + 11);
      EXPECT_EQ(rig.reg(Z80_PC), 0x0038u);
      EXPECT_EQ(rig.reg(Z80_SP), 0x7ffeu);
      EXPECT_EQ(rig.reg(REG_PREVIOUSPC), 0x0100u);
    } else {  // and RST 38h at 0x0038 for the rest
      EXPECT_EQ(rig.reg(Z80_PC), 0x0038u);
      EXPECT_EQ(rig.word(0x7ffc), 0x0039u) << slice;
      EXPECT_EQ(rig.reg(REG_PREVIOUSPC), 0x0038u);
    }
  }
}

TEST(Z80Interrupts, NmiMovesTheOpcodeBaseOutOfABank) {
  Z80Rig::Options o;
  o.bank1_at_8000 = true;
  Z80Rig rig(o);
  rig.bank[0x0000] = 0x3c;                        // INC A, fetched from the bank at 0x8000
  rig.load({0x3e, 0x66}, 0x0066);                 // LD A,0x66 in RAM
  rig.set(Z80_SP, 0x7000);
  rig.set(REG_PC, 0x8000);
  EXPECT_EQ(rig.run(1), 4);
  EXPECT_EQ(rig.reg(Z80_AF) >> 8, 1u);
  z80_set_irq_line(Z80_NMI_LINE, ASSERT_LINE);
  rig.run(0);
  EXPECT_EQ(rig.run(1), 7);
  EXPECT_EQ(rig.reg(Z80_AF) >> 8, 0x66u);
  EXPECT_EQ(rig.reg(Z80_PC), 0x68u);
}

TEST(Z80Interrupts, AcceptanceCostPerMode) {
  struct ModeCase {
    const char* name;
    int im;
    int vector;
    uint16_t pc;
    bool pushed;
    int cost;
  };
  const ModeCase cases[] = {
      {"IM 1", 1, 0xff, 0x0038, true, 13},
      {"IM 2", 2, 0x41, 0x2345, true, 17},
      {"IM 0 CALL", 0, 0xcd1234, 0x1234, true, 19},
      {"IM 0 JP", 0, 0xc31234, 0x1234, false, 12},
      {"IM 0 RST 10h", 0, 0xd7, 0x0010, true, 13},
      {"IM 0 default vector", 0, 0xff, 0x0038, true, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Z80Rig rig;
    rig.load({0x45, 0x23}, 0x3040);  // IM 2 table entry at (I << 8) | 0x40 ... 0x41
    rig.mem(0x3041) = 0x45;
    rig.mem(0x3042) = 0x23;
    rig.set(Z80_I, 0x30);
    rig.set(Z80_IM, c.im);
    rig.set(Z80_SP, 0x8000);
    rig.set(REG_PC, 0x0500);
    rig.set(Z80_IFF1, 1);
    rig.set(Z80_IFF2, 1);
    rig.irq_vector = c.vector;
    z80_set_irq_line(0, ASSERT_LINE);
    EXPECT_EQ(rig.acks, 1);
    EXPECT_EQ(rig.reg(Z80_PC), c.pc);
    EXPECT_EQ(rig.reg(Z80_IFF1), 0u);
    EXPECT_EQ(rig.reg(Z80_IFF2), 0u);
    EXPECT_EQ(rig.reg(REG_PREVIOUSPC), 0xffffu);
    if (c.pushed) {
      EXPECT_EQ(rig.reg(Z80_SP), 0x7ffeu);
      EXPECT_EQ(rig.reg(-4), 0x0500u);
    } else {
      EXPECT_EQ(rig.reg(Z80_SP), 0x8000u);
    }
    EXPECT_EQ(rig.state().extra_cycles, c.cost);
    // The cost comes off the next slice: a 4-cycle budget runs nothing.
    rig.mem(c.pc) = 0x00;
    EXPECT_EQ(rig.run(4), c.cost);
    EXPECT_EQ(rig.reg(Z80_PC), c.pc);
  }
}

TEST(Z80Interrupts, LineIsIgnoredWhileDisabledAndWaits) {
  Z80Rig rig;
  rig.load({0x00, 0xfb, 0x00, 0x00});  // NOP; EI; NOP; NOP
  rig.set(Z80_IM, 1);
  rig.set(Z80_SP, 0x8000);
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(rig.acks, 0);
  rig.run(1);
  EXPECT_EQ(rig.acks, 0);
  rig.run(1);  // EI and the NOP after it, then the attempt
  EXPECT_EQ(rig.acks, 1);
  EXPECT_EQ(rig.reg(Z80_PC), 0x38u);
  EXPECT_EQ(rig.reg(-4), 3u);
}

TEST(Z80Interrupts, EiChainGivesOneAttemptAfterTheNextInstruction) {
  Z80Rig rig;
  rig.load({0xfb, 0xfb, 0xfb, 0x00, 0x00});
  rig.set(Z80_IM, 1);
  rig.set(Z80_SP, 0x8000);
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(rig.acks, 0);
  EXPECT_EQ(rig.run(1), 16 + 13);  // three EIs, the NOP, and the acceptance
  EXPECT_EQ(rig.acks, 1);
  EXPECT_EQ(rig.reg(-4), 4u);
  EXPECT_EQ(rig.reg(Z80_R), 4u);
}

TEST(Z80Interrupts, EiHaltWithTheLineUp) {
  Z80Rig rig;
  rig.load({0xfb, 0x76, 0x00});
  rig.set(Z80_IM, 1);
  rig.set(Z80_SP, 0x8000);
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(rig.run(8), 8 + 13);  // HALT does not eat the slice here
  EXPECT_EQ(rig.reg(Z80_PC), 0x38u);
  EXPECT_EQ(rig.reg(-4), 2u);  // the byte after HALT
  EXPECT_EQ(rig.reg(Z80_HALT), 0u);
}

TEST(Z80Interrupts, HaltEatsTheSliceAndAnInterruptLeavesIt) {
  Z80Rig rig;
  rig.load({0x76, 0x00});
  rig.set(Z80_SP, 0x8000);
  rig.set(Z80_IM, 1);
  EXPECT_EQ(rig.run(1000), 1000);
  EXPECT_EQ(rig.reg(Z80_HALT), 1u);
  EXPECT_EQ(rig.reg(Z80_PC), 0u);
  EXPECT_EQ(rig.state().R, 1 + 249);  // the fetch, then (996 + 3) / 4
  rig.set(Z80_IFF1, 1);
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(rig.reg(Z80_HALT), 0u);
  EXPECT_EQ(rig.reg(-4), 1u);
}

TEST(Z80Interrupts, NmiOnEdges) {
  Z80Rig rig;
  rig.set(Z80_SP, 0x8000);
  rig.set(Z80_IFF1, 1);
  rig.set(Z80_IFF2, 1);
  rig.set(REG_PC, 0x1234);
  z80_set_irq_line(Z80_NMI_LINE, ASSERT_LINE);
  EXPECT_EQ(rig.reg(Z80_PC), 0x66u);
  EXPECT_EQ(rig.reg(Z80_IFF1), 0u);
  EXPECT_EQ(rig.reg(Z80_IFF2), 1u);
  EXPECT_EQ(rig.reg(-4), 0x1234u);
  EXPECT_EQ(rig.state().extra_cycles, 11);
  z80_set_irq_line(Z80_NMI_LINE, ASSERT_LINE);  // no edge
  EXPECT_EQ(rig.reg(Z80_SP), 0x7ffeu);
  z80_set_irq_line(Z80_NMI_LINE, CLEAR_LINE);
  EXPECT_EQ(rig.reg(Z80_NMI_STATE), 0u);
  z80_set_irq_line(Z80_NMI_LINE, ASSERT_LINE);
  EXPECT_EQ(rig.reg(Z80_SP), 0x7ffcu);
  EXPECT_EQ(rig.reg(-4), 0x66u);
  EXPECT_EQ(rig.state().extra_cycles, 22);
  EXPECT_EQ(rig.acks, 0);
}

TEST(Z80Interrupts, RetnWithIff2ClearLeavesInterruptsOff) {
  Z80Rig rig;
  rig.load({0xed, 0x45}, 0x0100);
  rig.load({0x00, 0x02}, 0x7000);
  rig.set(REG_PC, 0x0100);
  rig.set(Z80_SP, 0x7000);
  rig.set(Z80_IFF1, 1);
  rig.set(Z80_IFF2, 0);
  EXPECT_EQ(rig.run(1), 8);
  EXPECT_EQ(rig.reg(Z80_PC), 0x0200u);
  EXPECT_EQ(rig.reg(Z80_IFF1), 0u);
}

namespace {
struct Chain {
  int entries[4] = {};
  int retis[4] = {};
  int resets[4] = {};
  int answer = 0;  // what the acknowledge callback reports: (device << 8) | state
};
Chain chain;
void dev_reset(int p) { chain.resets[p]++; }
int dev_entry(int p) {
  chain.entries[p]++;
  return 0x10 + 2 * p;  // IM 2 vectors
}
void dev_reti(int p) { chain.retis[p]++; }
int chain_ack(int) { return chain.answer; }
const Z80DaisyDevice daisy[] = {
    {dev_reset, dev_entry, dev_reti, 0},
    {dev_reset, dev_entry, dev_reti, 1},
    {nullptr, nullptr, nullptr, -1},
};
}  // namespace

TEST(Z80Daisy, RequestsServiceAndReti) {
  chain = Chain{};
  Z80Rig::Options o;
  o.daisy = daisy;
  Z80Rig rig(o);
  EXPECT_EQ(rig.state().irq_max, 2);
  EXPECT_EQ(chain.resets[0], 1);
  EXPECT_EQ(chain.resets[1], 1);
  z80_set_irq_callback(chain_ack);
  rig.load({0x00, 0x30, 0x00, 0x40}, 0x2010);  // vectors of devices 0 and 1
  rig.load({0xed, 0x4d}, 0x4000);              // device 1's handler: RETI
  rig.set(Z80_I, 0x20);
  rig.set(Z80_IM, 2);
  rig.set(Z80_SP, 0x8000);
  rig.set(REG_PC, 0x0100);
  rig.set(Z80_IFF1, 1);
  rig.set(Z80_IFF2, 1);

  chain.answer = (1 << 8) | Z80_INT_REQ;  // device 1 requests
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(chain.entries[1], 1);
  EXPECT_EQ(rig.reg(Z80_PC), 0x4000u);
  EXPECT_EQ(rig.state().request_irq, -1);

  chain.answer = (1 << 8) | Z80_INT_IEO;  // now in service
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(rig.state().service_irq, 1);
  EXPECT_EQ(rig.reg(Z80_DC1), (unsigned)Z80_INT_IEO);

  chain.answer = (0 << 8) | Z80_INT_REQ;  // device 0 is masked by device 1 in service
  rig.set(Z80_IFF1, 1);
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(rig.state().request_irq, -1);
  EXPECT_EQ(chain.entries[0], 0);

  EXPECT_EQ(rig.run(0), 17);  // the IM 2 acceptance
  EXPECT_EQ(rig.run(1), 8);   // RETI tells device 1
  EXPECT_EQ(chain.retis[1], 1);
  EXPECT_EQ(rig.reg(Z80_PC), 0x0100u);
  EXPECT_EQ(rig.reg(Z80_IFF1), 1u);  // RETI leaves the flip-flops alone
}

TEST(Z80Daisy, DeviceBeyondTheChainIsIgnored) {
  chain = Chain{};
  LogCapture log;
  Z80Rig::Options o;
  o.daisy = daisy;
  Z80Rig rig(o);
  z80_set_irq_callback(chain_ack);
  rig.set(Z80_IFF1, 1);
  Z80State before = rig.state();
  for (int device : {2, 3, 4, 200, -1}) {
    chain.answer = device * 256 + Z80_INT_REQ;
    z80_set_irq_line(0, ASSERT_LINE);
  }
  Z80State after = rig.state();
  EXPECT_EQ(std::memcmp(before.int_state, after.int_state, 4), 0);
  EXPECT_EQ(after.request_irq, -1);
  EXPECT_EQ(after.PC.d, before.PC.d);
  EXPECT_EQ(chain.entries[0] + chain.entries[1], 0);
  EXPECT_EQ(log.lines.size(), 5u);
}

// A state file is outside input: daisy-chain numbers loaded from a damaged
// one never index past the chain's four device records.
TEST(Z80Daisy, DamagedChainNumbersFromAStateStayInsideTheChain) {
  chain = Chain{};
  LogCapture log;
  Z80Rig::Options o;
  o.daisy = daisy;
  Z80Rig rig(o);
  z80_set_irq_callback(chain_ack);
  rig.load({0xfb, 0x00, 0xed, 0x4d}, 0x0100);  // EI; NOP; RETI
  rig.set(REG_PC, 0x0100);
  rig.set(Z80_SP, 0x8000);
  rig.set(Z80_IM, 2);
  Z80State s = rig.state();
  s.irq_max = 200;
  s.request_irq = 100;
  s.service_irq = 90;
  s.irq_state = 1;  // so the EI tries to accept
  z80_set_context(&s);

  EXPECT_EQ(rig.run(1), 8);  // EI, NOP, and an attempt that finds no device
  EXPECT_EQ(rig.reg(Z80_PC), 0x0102u);
  EXPECT_EQ(rig.reg(Z80_SP), 0x8000u);
  EXPECT_EQ(rig.run(1), 8);  // RETI with no device in service to tell
  EXPECT_EQ(chain.retis[0] + chain.retis[1], 0);

  chain.answer = (6 << 8) | Z80_INT_REQ;  // within the count, beyond the records
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(log.lines.size(), 1u);
  chain.answer = (1 << 8) | Z80_INT_REQ;  // a real device still works
  rig.set(Z80_IFF1, 1);
  rig.set(Z80_SP, 0x8000);
  z80_set_irq_line(0, ASSERT_LINE);
  EXPECT_EQ(chain.entries[1], 1);
  EXPECT_EQ(rig.reg(Z80_SP), 0x7ffeu);
}

TEST(Z80Daisy, HaltStaysHaltedWhenNoDeviceRequests) {
  chain = Chain{};
  Z80Rig::Options o;
  o.daisy = daisy;
  Z80Rig rig(o);
  z80_set_irq_callback(chain_ack);
  rig.load({0xfb, 0x76});
  chain.answer = (0 << 8) | 0;
  z80_set_irq_line(0, ASSERT_LINE);
  rig.run(100);
  EXPECT_EQ(rig.reg(Z80_HALT), 1u);
  EXPECT_EQ(rig.reg(Z80_PC), 1u);
  EXPECT_EQ(rig.reg(REG_PREVIOUSPC), 1u);
}

TEST(Z80SpeedUps, JumpToItself) {
  {
    Z80Rig rig;
    rig.load({0x18, 0xfe});  // JR $
    EXPECT_EQ(rig.run(1012), 1020);
    EXPECT_EQ(rig.reg(Z80_R), 1u + 83 + 1);
    EXPECT_EQ(rig.reg(Z80_PC), 0u);
  }

  Z80Rig jp;
  jp.load({0xc3, 0x00, 0x00});  // JP $
  EXPECT_EQ(jp.run(1000), 1000);
  EXPECT_EQ(jp.reg(Z80_R), 1u + 99);
}

TEST(Z80SpeedUps, NopOrLdSpBeforeTheJump) {
  {
    Z80Rig rig;
    rig.load({0x00, 0x18, 0xfd});  // NOP; JR -3
    EXPECT_EQ(rig.run(1000), 1008);  // 61 passes skipped, then NOP and JR
    EXPECT_EQ(rig.state().R, 2 + 122 + 2);
  }
  Z80Rig ld;
  ld.load({0x31, 0x00, 0x80, 0x18, 0xfb});  // LD SP,0x8000; JR -5
  int ran = ld.run(10000);
  EXPECT_GE(ran, 10000);
  EXPECT_LT(ran, 10000 + 22);
  EXPECT_EQ(ld.reg(Z80_SP), 0x8000u);
}

TEST(Z80SpeedUps, DecLoopsChargeTwentyPerPass) {
  {
    Z80Rig rig;
    rig.load({0x0b, 0x78, 0xb1, 0x20, 0xfb, 0x76});  // DEC BC; LD A,B; OR C; JR NZ,-5; HALT
    rig.set(Z80_BC, 100);
    EXPECT_EQ(rig.run(6 + 99 * 20 + 15), 6 + 99 * 20 + 15);
    EXPECT_EQ(rig.reg(Z80_BC), 0u);
    EXPECT_EQ(rig.reg(Z80_PC), 5u);
  }
  {
    Z80Rig jp;
    jp.load({0x1b, 0x7b, 0xb2, 0xc2, 0x00, 0x00, 0x76});  // DEC DE; LD A,E; OR D; JP NZ,0; HALT
    jp.set(Z80_DE, 50);
    EXPECT_EQ(jp.run(6 + 49 * 18 + 18), 6 + 49 * 18 + 18);
    EXPECT_EQ(jp.reg(Z80_DE), 0u);
    EXPECT_EQ(jp.reg(Z80_PC), 6u);
  }

  Z80Rig part;  // a slice that ends inside the loop
  part.load({0x2b, 0x7c, 0xb5, 0x20, 0xfb, 0x76});
  part.set(Z80_HL, 1000);
  EXPECT_LT(part.run(206), 206 + 20);
  EXPECT_GT(part.reg(Z80_HL), 980u);
}

TEST(Z80SpeedUps, ZeroCycleEntryNeverDivides) {
  uint8_t table[256];
  {
    Z80Rig rig;
    std::copy(z80_cycles_main.begin(), z80_cycles_main.end(), table);
    table[0x00] = 0;
    table[0x18] = 0;
    z80_set_cycle_table(Z80_TABLE_op, table);
    rig.load({0xfb, 0x18, 0xfd});  // EI; JR -3: only EI costs anything now
    rig.set(Z80_IFF1, 1);
    EXPECT_EQ(rig.run(400), 400);
    EXPECT_EQ(rig.state().R, 199);  // every pass ran
    z80_set_cycle_table(Z80_TABLE_op, const_cast<uint8_t*>(z80_cycles_main.data()));
  }

  // A DEC loop whose pass costs nothing runs the pair down without a charge.
  Z80Rig dec;
  std::copy(z80_cycles_main.begin(), z80_cycles_main.end(), table);
  table[0x78] = table[0xb1] = table[0x20] = 0;
  uint8_t extra[256] = {};
  z80_set_cycle_table(Z80_TABLE_op, table);
  z80_set_cycle_table(Z80_TABLE_ex, extra);
  dec.load({0x0b, 0x78, 0xb1, 0x20, 0xfb, 0x76});  // DEC BC; LD A,B; OR C; JR NZ,-5; HALT
  dec.set(Z80_BC, 100);
  dec.run(20);
  EXPECT_EQ(dec.reg(Z80_BC), 0u);
  EXPECT_EQ(dec.reg(Z80_HALT), 1u);
  EXPECT_EQ(dec.reg(Z80_PC), 5u);
  EXPECT_EQ(dec.state().R, 1 + 4 + 3);  // the DEC, the fall-through, then the slice eaten
  z80_set_cycle_table(Z80_TABLE_op, const_cast<uint8_t*>(z80_cycles_main.data()));
  z80_set_cycle_table(Z80_TABLE_ex, const_cast<uint8_t*>(z80_cycles_extra.data()));
}

// A table changed in place counts from the next slice once it is set again.
TEST(Z80Interface, TableChangedInPlaceCountsWhenSetAgain) {
  uint8_t main_cycles[256], extra[256];
  std::copy(z80_cycles_main.begin(), z80_cycles_main.end(), main_cycles);
  std::copy(z80_cycles_extra.begin(), z80_cycles_extra.end(), extra);
  main_cycles[0x20] = extra[0x20] = 10;
  Z80Rig rig;
  z80_set_cycle_table(Z80_TABLE_op, main_cycles);
  z80_set_cycle_table(Z80_TABLE_ex, extra);
  rig.load({0x20, 0xfe});  // JR NZ,$ with Z clear: 20 T-states a pass
  rig.set(Z80_AF, 0);
  EXPECT_EQ(rig.run(40), 40);
  EXPECT_EQ(rig.state().R, 2);
  main_cycles[0x20] = 3;
  extra[0x20] = 2;
  z80_set_cycle_table(Z80_TABLE_op, main_cycles);
  z80_set_cycle_table(Z80_TABLE_ex, extra);
  EXPECT_EQ(rig.run(40), 40);
  EXPECT_EQ(rig.state().R, 2 + 8);  // 5 a pass now
  z80_set_cycle_table(Z80_TABLE_op, const_cast<uint8_t*>(z80_cycles_main.data()));
  z80_set_cycle_table(Z80_TABLE_ex, const_cast<uint8_t*>(z80_cycles_extra.data()));
}

TEST(Z80Interface, RegistersContextsAndTables) {
  Z80Rig rig;
  rig.set(Z80_SP, 0xfffc);
  rig.mem(0xfffc) = 0x34;
  rig.mem(0xfffd) = 0x12;
  rig.mem(0xfffe) = 0x78;
  rig.mem(0xffff) = 0x56;
  EXPECT_EQ(rig.reg(-4), 0x1234u);
  EXPECT_EQ(rig.reg(-5), 0x5678u);
  EXPECT_EQ(rig.reg(-6), 0u);  // beyond 0xfffe
  rig.set(-5, 0xabcd);
  EXPECT_EQ(rig.mem(0xfffe), 0xcd);
  rig.set(-6, 0x1111);  // ignored
  EXPECT_EQ(rig.mem(0x0000), 0x00);

  rig.set(Z80_R, 0x85);
  EXPECT_EQ(rig.reg(Z80_R), 0x85u);
  rig.load({0x00, 0x00, 0x00, 0x00});
  rig.run(16);
  EXPECT_EQ(rig.reg(Z80_R), 0x89u);  // low bits count, bit 7 stays
  rig.set(Z80_R, 0x7f);
  rig.set(REG_PC, 0);
  rig.run(4);
  EXPECT_EQ(rig.reg(Z80_R), 0x00u);
  EXPECT_EQ(rig.reg(0), 0u);
  EXPECT_EQ(rig.reg(25), 0u);

  std::vector<uint8_t> saved(z80_get_context(nullptr));
  z80_get_context(saved.data());
  rig.set(Z80_BC, 0x4444);
  z80_set_context(saved.data());
  EXPECT_EQ(rig.reg(Z80_BC), 0u);
  z80_set_context(nullptr);  // only brings the op-code base up to date

  EXPECT_EQ(z80_get_cycle_table(Z80_TABLE_op), z80_cycles_main.data());
  EXPECT_EQ(z80_get_cycle_table(Z80_TABLE_xycb), z80_cycles_xycb.data());
  EXPECT_EQ(z80_get_cycle_table(Z80_TABLE_ex), nullptr);
  EXPECT_EQ(z80_get_cycle_table(-1), nullptr);

  rig.set(Z80_IRQ_STATE, 1);  // through the line: interrupts are off
  EXPECT_EQ(rig.reg(Z80_IRQ_STATE), 1u);
}

TEST(Z80Interface, BurnCountsRefreshAndCycles) {
  Z80Rig rig;
  z80_icount = 100;
  z80_burn(10);
  EXPECT_EQ(z80_icount, 88);
  EXPECT_EQ(rig.reg(Z80_R), 3u);
  z80_burn(0);
  z80_burn(-5);
  EXPECT_EQ(z80_icount, 88);
}

TEST(Z80Interface, InfoTextsAndDisassembly) {
  Z80Rig rig;
  rig.set(Z80_AF, 0x12a9);
  rig.set(Z80_HL, 0xbeef);
  EXPECT_STREQ(z80_info(nullptr, CPU_INFO_FLAGS), "S.5.3..C");
  EXPECT_STREQ(z80_info(nullptr, Z80_HL), "HL:BEEF");
  EXPECT_STREQ(z80_info(nullptr, Z80_AF2), "AF'0000");
  EXPECT_STREQ(z80_info(nullptr, Z80_IM), "IM:0");
  EXPECT_STREQ(z80_info(nullptr, Z80_DC0), "");  // no daisy chain
  EXPECT_STREQ(z80_info(nullptr, CPU_INFO_NAME), "Z80");
  EXPECT_STREQ(z80_info(nullptr, CPU_INFO_FAMILY), "Zilog Z80");
  EXPECT_STREQ(z80_info(nullptr, CPU_INFO_VERSION), "3.3");
  EXPECT_STREQ(z80_info(nullptr, CPU_INFO_FILE), "src/cpu/z80/z80");
  EXPECT_STREQ(z80_info(nullptr, 0x99), "");
  const char* layout = z80_info(nullptr, CPU_INFO_REG_LAYOUT);
  const uint8_t expected[] = {1, 2, 3, 4, 5, 6, 255, 7, 8, 9, 10, 11, 12, 255, 13, 14, 15, 16, 17, 255,
                              19, 20, 21, 22, 23, 24, 0};
  EXPECT_EQ(std::memcmp(layout, expected, sizeof expected), 0);

  Z80State other{};
  other.PC.w.l = 0x4321;
  const char* a = z80_info(&other, Z80_PC);
  const char* b = z80_info(nullptr, Z80_PC);
  EXPECT_STREQ(a, "PC:4321");  // the ring keeps earlier texts
  EXPECT_STREQ(b, "PC:0000");

  rig.load({0x3e, 0x12});
  char text[16];
  EXPECT_EQ(z80_dasm(text, 0), 1u);
  EXPECT_STREQ(text, "$3E");

  EXPECT_EQ(z80_cpu_interface.type_id, 1u);
  EXPECT_EQ(z80_cpu_interface.icount, &z80_icount);
  EXPECT_EQ(z80_cpu_interface.irq_int, -1000);
  EXPECT_EQ(z80_cpu_interface.default_vector, 0xff);
  EXPECT_EQ(z80_cpu_interface.max_inst_len, 4u);
}

TEST(Z80State, SavedLoadedAndRunningOnIdentically) {
  Z80Rig rig;
  ASSERT_TRUE(rig.load_fixture("z80_mixed"));
  rig.run(12345);  // ends inside a pass of the loop
  rig.set(Z80_I, 0x5a);
  rig.set(Z80_IM, 2);
  rig.set(Z80_R, 0x93);
  Z80State saved = rig.state();
  std::vector<uint8_t> saved_memory = rig.memory;

  FakeFileHandle* file = temp_handle();
  ASSERT_NE(file->file, nullptr);
  state_save_save_begin(file);
  state_save_use_tag(0);
  state_save_save_entries();
  ASSERT_EQ(state_save_save_end(), 0);

  rig.run(54321);
  Z80State first = rig.state();
  std::vector<uint8_t> first_memory = rig.memory;
  ASSERT_NE(first.PC.d, saved.PC.d);

  osd_fseek(file, 0, SEEK_SET);
  ASSERT_EQ(state_save_load_open(file), 0);
  state_save_use_tag(0);
  state_save_load_entries();
  state_save_load_end();
  osd_fclose(file);
  Z80State loaded = rig.state();
  EXPECT_EQ(loaded.PC.d, saved.PC.d);
  EXPECT_EQ(loaded.AF.d, saved.AF.d);
  EXPECT_EQ(loaded.IX.d, saved.IX.d);
  EXPECT_EQ(loaded.R, saved.R);
  EXPECT_EQ(loaded.R2, saved.R2);
  EXPECT_EQ(loaded.I, 0x5a);
  EXPECT_EQ(loaded.IM, 2);
  EXPECT_TRUE(rig.memory == saved_memory);

  rig.run(54321);
  Z80State second = rig.state();
  EXPECT_EQ(std::memcmp(&first, &second, offsetof(Z80State, daisy)), 0);
  EXPECT_TRUE(rig.memory == first_memory);
}
