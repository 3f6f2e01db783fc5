// The 68020-class core's execute loop, interrupt inputs and exception
// sequences on each model, on the test machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "memory.h"
#include "support/log_capture.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;
using zolt_test::PatchedOpcode;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

constexpr uint32_t kStack = M68020Program::kStack;

// One entry per cycle-table column, indexed by column(model). The values are written out here so
// that a changed exception table fails a test instead of being compared with itself.
constexpr int kIllegalCost[3] = {34, 38, 20};
constexpr int kLineCost[3] = {4, 4, 20};

uint32_t reg_usp() { return m68x_get_reg(nullptr, M68X_REG_USP); }

// A test instruction that branches to itself.
void op_self() { m68x_state.pc = m68x_state.prev_pc; }

// Each TEST_P below runs once for every entry of kModels, so its expectations have to branch on
// GetParam() wherever the models differ.
class M68020Models : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(All, M68020Models, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// ---- the execute loop -------------------------------------------------------------

TEST(M68020Execute, AStoppedCoreSpendsTheWholeBudget) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  // The leftover irq_cycles and icount are planted so the test can show that neither leaks into
  // the result: run(100) returns exactly 100, not 130, and both counters end at zero.
  m68x_state.stop_state = 1;
  m68x_state.irq_cycles = 30;
  m68x_icount = 55;
  EXPECT_EQ(m.run(100), 100);
  EXPECT_EQ(m68x_icount, 0);
  EXPECT_EQ(m68x_state.irq_cycles, 0u);
  EXPECT_EQ(m.pc(), M68020Program::kStart);
  m68x_state.stop_state = 2;  // halted likewise
  EXPECT_EQ(m.run(7), 7);
}

TEST(M68020Execute, ZeroCyclesRunsOneInstructionWithPendingInterruptCycles) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  EXPECT_EQ(m.step(), 20);  // ILLEGAL at the start
  EXPECT_EQ(m.pc(), M68020Program::handler(4));
  EXPECT_EQ(m68x_state.prev_pc, M68020Program::handler(4));  // PC at the slice end

  // Supervisor mode with mask 0, so level 2 passes the mask. The core takes the interrupt inside
  // the line call itself, which is why the PC is checked before another step.
  m68x_set_reg(M68X_REG_SR, 0x2000);
  m68020_set_irq_line(2, ASSERT_LINE);  // taken at once, charged at the next slice
  EXPECT_EQ(m68x_state.irq_cycles, 30u);
  EXPECT_EQ(m.pc(), M68020Program::handler(26));
  // The instruction at the handler costs 20, and the 30 queued at interrupt entry is added to this
  // slice once and then cleared.
  EXPECT_EQ(m.step(), 20 + 30);
  EXPECT_EQ(m68x_state.irq_cycles, 0u);
}

TEST(M68020Execute, ALongSliceRunsToItsEnd) {
  M68020Machine m;
  M68020Program p;
  p.word(M68020Program::kStart, 0x4afb);
  ASSERT_TRUE(m.load(p.bytes));
  // 0x4AFB has no handler of its own, which makes it free for test instructions. The three numbers
  // are its cycle costs, one per table column.
  PatchedOpcode self(0x4afb, op_self, 10, 10, 10);
  // At 10 cycles each, 2,000,000 instructions use up the budget exactly, so the counter stops at 0
  // with no overrun.
  EXPECT_EQ(m.run(20'000'000), 20'000'000);
  EXPECT_EQ(m68x_icount, 0);
  EXPECT_EQ(m.pc(), M68020Program::kStart);
  EXPECT_EQ(m.a(7), kStack);
  // After two instructions 5 of the 25 cycles remain, so a third one starts and takes the counter
  // to -5. The return value is the 30 actually spent, not the 25 asked for.
  EXPECT_EQ(m.run(25), 30);  // the counter runs past 0 by what the last instruction cost
  EXPECT_EQ(m68x_icount, -5);
}

// An instruction that the 68020 alone has: the others refuse it.
void op_020_only() {
  // The refusal has to come before the extension word is fetched, because the exception stacks the
  // current PC. Fetching first would stack kStart + 4 instead of kStart + 2.
  if (!m68x::is_68020()) {
    m68x::refuse();
    return;
  }
  m68x_fetch_ext();
}

TEST_P(M68020Models, AHandlerRefusingItsModelCostsTheExceptionCycles) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.code(M68020Program::kStart, {0x4afb, 0x1234});
  ASSERT_TRUE(m.load(p.bytes, model));
  // Only the third column has a cost. A model that uses that column but is not a 68020 is first
  // charged 30, and the refusal must take that back so that the step reports the exception's 20
  // alone.
  PatchedOpcode op(0x4afb, op_020_only, 0, 0, 30);
  const int cycles = m.step();
  if (model == M68K_MODEL_68020) {
    EXPECT_EQ(cycles, 30);
    EXPECT_EQ(m.pc(), M68020Program::kStart + 4);
  } else {
    EXPECT_EQ(cycles, m68x_exception_cycles[column(model)][4]);  // 34, 38, 20: the 68020 value refunded
    EXPECT_EQ(m.pc(), M68020Program::handler(4));
    EXPECT_EQ(m.lng(m.a(7) + 2), M68020Program::kStart + 2);  // before any extension word
  }
}

// ---- exceptions of the handlers ------------------------------------------------------

TEST_P(M68020Models, IllegalAndAnUncoveredWordLeaveTheirFramesAndCosts) {
  const int model = GetParam();
  M68020Machine m;
  ASSERT_TRUE(m.load_fixture("m68020_frames", model));
  const int cost = m68x_exception_cycles[column(model)][4];
  EXPECT_EQ(cost, kIllegalCost[column(model)]);
  // The 68000 stacks only SR (2 bytes) and PC (4 bytes). Later models add a format and vector word
  // on top, making 8; for vector 4 in format 0 that word is 4 * 4 = 0x0010.
  const uint32_t frame = model == M68K_MODEL_68000 ? 6 : 8;

  EXPECT_EQ(m.step(), cost);  // ILLEGAL at 0x400
  EXPECT_EQ(m.pc(), 0x500u);
  EXPECT_EQ(m.a(7), kStack - frame);
  EXPECT_EQ(m.word(kStack - frame), 0x2704u);
  EXPECT_EQ(m.lng(kStack - frame + 2), 0x402u);
  if (frame == 8) {
    EXPECT_EQ(m.word(kStack - 2), 0x0010u);
  }

  EXPECT_EQ(m.step(), cost);  // 0x4AFB at 0x500, no row of its own
  EXPECT_EQ(m.pc(), 0x500u);
  // The second frame lies directly below the first, since the handler at 0x500 never returns. The
  // PC stays at 0x500 because vector 4 points back to the word that raised it.
  EXPECT_EQ(m.a(7), kStack - 2 * frame);
  EXPECT_EQ(m.lng(kStack - 2 * frame + 2), 0x502u);
  if (frame == 8) {
    EXPECT_EQ(m.word(kStack - frame - 2), 0x0010u);
  }
  EXPECT_EQ(m68x_dispatch_table[0x4afb], m68x_op_illegal);
  // Both words cost the same in the steps above although their table entries are 0 and 4: the
  // exception's cycles replace the 4 of ILLEGAL and are not added to it.
  EXPECT_EQ(m68x_cycle_tables[column(model)][0x4afb], 0);
  EXPECT_EQ(m68x_cycle_tables[column(model)][0x4afc], 4);
}

TEST_P(M68020Models, RaisedExceptionsBuildTheirFramesAndCharges) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.word(M68020Program::kStart, 0x4afb);
  ASSERT_TRUE(m.load(p.bytes, model));
  struct Kind {
    uint32_t vector;
    M68xFrame frame;
    M68xCharge charge;
  };
  // The kinds cover both charge modes and both frame shapes. With the patched cost of 12, vector 8
  // on the 68010 costs 38 (replaced), while vector 5 there costs 12 + 44 = 56 (added).
  const Kind kinds[] = {
      {8, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE},
      {5, M68X_FRAME_ADDRESS, M68X_CHARGE_ADD},
      {47, M68X_FRAME_PLAIN, M68X_CHARGE_ADD},
  };
  // Static so that the lambda below can use it without a capture; a lambda with captures does not
  // convert to a plain function pointer.
  static const Kind* current = nullptr;
  PatchedOpcode op(0x4afb, [] {
    m68x_fetch_ext();  // an extension word: the stacked PC is past it
    m68x_raise_exception(current->vector, current->frame, current->charge);
  }, 12, 12, 12);
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.vector);
    current = &k;
    m68x_set_reg(M68X_REG_PC, M68020Program::kStart);
    m68x_set_reg(M68X_REG_SR, 0x0015);  // user mode, X Z C
    // In user mode regs[15] is the user stack pointer, and the supervisor one waits in its slot
    // until the exception switches to it. Both are set after the SR write, because changing mode
    // swaps them, and on each pass, because the previous exception moved the supervisor stack.
    m68x_state.sp_slots[4] = kStack;
    m68x_state.regs[15] = 0x8000;  // the USP
    const int exc = m68x_exception_cycles[column(model)][k.vector];
    EXPECT_EQ(m.step(), k.charge == M68X_CHARGE_REPLACE ? exc : 12 + exc);
    EXPECT_EQ(m.pc(), M68020Program::handler(int(k.vector)));
    EXPECT_EQ(m.sr() & 0xff1f, 0x2015u);  // supervisor, trace off, flags kept
    EXPECT_EQ(reg_usp(), 0x8000u);
    // Format 2 adds the address of the faulting instruction to the 8-byte frame, giving 12 bytes.
    // Its word for vector 5 is 0x2000 | 20 = 0x2014, and the extra long holds kStart while the
    // stacked PC is already kStart + 4.
    const bool format2 = k.frame == M68X_FRAME_ADDRESS && model >= M68K_MODEL_68EC020;
    const uint32_t size = model == M68K_MODEL_68000 ? 6 : format2 ? 12 : 8;
    const uint32_t sp = kStack - size;
    EXPECT_EQ(m.a(7), sp);
    EXPECT_EQ(m.word(sp), 0x0015u);
    EXPECT_EQ(m.lng(sp + 2), M68020Program::kStart + 4);
    if (size >= 8) {
      EXPECT_EQ(m.word(sp + 6), (format2 ? 0x2000 : 0) | k.vector * 4);
    }
    if (format2) {
      EXPECT_EQ(m.lng(sp + 8), M68020Program::kStart);
    }
  }
}

TEST(M68020Exceptions, VectorsReadThroughTheAddressMask) {
  M68020Machine m;
  M68020Program p;
  p.lng(0x1010, 0x3000);  // vector 4 of a VBR at 0x1000
  ASSERT_TRUE(m.load(p.bytes, M68K_MODEL_68010));
  // The vector address comes to 0x7F001010. The 68010 has 24 address bits, so the top byte drops
  // off and the read lands on the long placed at 0x1010.
  m68x_state.vbr = 0x7f001000;
  m.step();
  EXPECT_EQ(m.pc(), 0x3000u);
}

TEST(M68020Exceptions, ExceptionCycleTables) {
  struct Case {
    int vector;
    uint8_t c[3];
  };
  // The rows include both ends of the autovectors (24 and 31) and of the TRAP vectors (32 and 47),
  // plus 48 just past them, so a range filled one entry short or long shows up.
  const Case cases[] = {{0, {4, 4, 4}},    {2, {50, 126, 50}}, {3, {50, 126, 50}}, {4, {34, 38, 20}},
                        {5, {38, 44, 38}}, {6, {40, 44, 40}},  {7, {34, 34, 20}},  {8, {34, 38, 34}},
                        {9, {34, 38, 25}}, {10, {4, 4, 20}},   {11, {4, 4, 20}},   {14, {4, 4, 4}},
                        {15, {44, 44, 30}}, {23, {4, 4, 4}},   {24, {44, 46, 30}}, {31, {44, 46, 30}},
                        {32, {34, 38, 20}}, {47, {34, 38, 20}}, {48, {4, 4, 4}},   {255, {4, 4, 4}}};
  for (const Case& c : cases)
    for (int m = 0; m < 3; ++m) EXPECT_EQ(m68x_exception_cycles[m][c.vector], c.c[m]) << c.vector << "/" << m;
}

TEST_P(M68020Models, LineAAndLineFStackTheirOwnAddress) {
  const int model = GetParam();
  M68020Machine m;
  M68020Program p;
  p.code(M68020Program::kStart, {0xa000, 0xaffF, 0xf100, 0xffff});
  ASSERT_TRUE(m.load(p.bytes, model));
  const uint16_t ops[] = {0xa000, 0xafff, 0xf100, 0xffff};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(ops[i]);
    const uint32_t at = M68020Program::kStart + 2 * uint32_t(i);
    const int vector = ops[i] < 0xf000 ? 10 : 11;
    m68x_set_reg(M68X_REG_PC, at);
    // Resetting A7 on each pass puts every frame at the same address, so the format word can be
    // read at kStack - 2 each time.
    m68x_state.regs[15] = kStack;
    EXPECT_EQ(m.step(), kLineCost[column(model)]);
    EXPECT_EQ(m.pc(), M68020Program::handler(vector));
    // The stacked PC is the address of the line A or F word itself, unlike the ILLEGAL frames
    // above, which hold the address after the opcode. A handler needs it to read the word it is to
    // emulate.
    EXPECT_EQ(m.lng(m.a(7) + 2), at);
    EXPECT_EQ(m.a(7), kStack - (model == M68K_MODEL_68000 ? 6 : 8));
    if (model != M68K_MODEL_68000) {
      EXPECT_EQ(m.word(kStack - 2), uint32_t(vector * 4));
    }
  }
}

TEST(M68020Execute, APcPastItsRegionFetchesAllOnes) {
  M68020Machine m;
  M68020Program p;
  ASSERT_TRUE(m.load(p.bytes));
  zolt_test::LogCapture log;
  // The first address past RAM. The fetch supplies all ones there, so the core decodes 0xFFFF and
  // goes through vector 11.
  m68x_set_reg(M68X_REG_PC, M68020Machine::kRamSize);
  EXPECT_EQ(m.step(), 20);  // 0xFFFF: line F
  EXPECT_EQ(m68x_state.ir, 0xffffu);
  EXPECT_EQ(m68x_state.prefetch_data, 0xffffffffu);
  EXPECT_EQ(m.pc(), M68020Program::handler(11));
  EXPECT_EQ(m.lng(m.a(7) + 2), M68020Machine::kRamSize);

  // The last dword of the region still reads from it.
  m.set_lng(M68020Machine::kRamSize - 4, 0xa000a000);
  // The upper limit is tested from the inside: this is the second word of the last long. Both
  // halves hold 0xA000, so reading 0xFFFF here would mean the region ended too early.
  m68x_set_reg(M68X_REG_PC, M68020Machine::kRamSize - 2);
  m.step();
  EXPECT_EQ(m68x_state.ir, 0xa000u);
  // Far away in unmapped space as well.
  m68x_set_reg(M68X_REG_PC, 0xfffffffe);
  m.step();
  EXPECT_EQ(m68x_state.ir, 0xffffu);
}

// ---- interrupts -------------------------------------------------------------------------

int acks = 0;
// What counting_ack returns: -1 asks for the autovector, -2 for the spurious interrupt vector 24,
// and 0 to 255 name a vector directly. AcknowledgeAnswers walks through these and through values
// that are refused.
int ack_answer = -1;
int counting_ack(int) {
  ++acks;
  return ack_answer;  // the level stays set
}

TEST(M68020Interrupts, APendingLevelIsTakenWhenTheMaskDrops) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  m68x_set_reg(M68X_REG_SR, 0x2300);
  m68020_set_irq_line(3, ASSERT_LINE);
  EXPECT_EQ(m.pc(), M68020Program::kStart);  // 3 is not above 3
  // The level is kept shifted left by 8, in the position of the SR mask bits, so it compares
  // directly with irq_mask.
  EXPECT_EQ(m68x_state.irq_level, 0x300u);
  // Writing SR checks for pending interrupts again at once, with no step in between. The frame
  // holds this 0x2200, the SR from before entry raised the mask to 3.
  m68x_set_reg(M68X_REG_SR, 0x2200);
  EXPECT_EQ(m.pc(), M68020Program::handler(27));  // autovector 27
  EXPECT_EQ(m68x_state.irq_mask, 0x300u);
  EXPECT_EQ(m68x_state.irq_level, 0u);  // the default acknowledge clears it
  EXPECT_EQ(m68x_state.irq_cycles, 30u);
  EXPECT_EQ(m.word(kStack - 8), 0x2200u);
  EXPECT_EQ(m.lng(kStack - 6), M68020Program::kStart);
  EXPECT_EQ(m.word(kStack - 2), 27u * 4);
}

TEST(M68020Interrupts, Line127IsLevel7AndTakenThroughMask7) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  ASSERT_EQ(m68x_state.irq_mask, 0x700u);
  m68020_set_irq_line(127, ASSERT_LINE);
  EXPECT_EQ(m.pc(), M68020Program::handler(31));
  // Under the default acknowledge every 7 is a new edge.
  m68020_set_irq_line(127, ASSERT_LINE);
  EXPECT_EQ(m.a(7), kStack - 16);
  // Clearing any line clears the level.
  m68020_set_irq_line(5, ASSERT_LINE);
  m68020_set_irq_line(2, CLEAR_LINE);
  EXPECT_EQ(m68x_state.irq_level, 0u);
}

TEST(M68020Interrupts, Level7IsAnEdgeWhenTheLevelStaysSet) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  acks = 0;
  ack_answer = -1;
  m68020_set_irq_callback(counting_ack);
  m68020_set_irq_line(7, ASSERT_LINE);
  // The level is already 7, so this is no new edge and no second acknowledge follows. It takes the
  // clear below to arm level 7 again.
  m68020_set_irq_line(7, ASSERT_LINE);
  EXPECT_EQ(acks, 1);
  m68020_set_irq_line(0, CLEAR_LINE);
  m68020_set_irq_line(7, ASSERT_LINE);
  EXPECT_EQ(acks, 2);
  // A level that stays set below 7 is taken again once the mask lets it.
  m68020_set_irq_line(4, ASSERT_LINE);
  EXPECT_EQ(acks, 2);
  m68x_set_reg(M68X_REG_SR, 0x2300);
  EXPECT_EQ(acks, 3);
  EXPECT_EQ(m68x_state.irq_mask, 0x400u);
  m68020_set_irq_callback(nullptr);  // the default again
  // Level 4 is still set, and mask 4 alone held it back. Dropping the mask takes it once more, now
  // through the default acknowledge, so acks stays at 3 and the level is cleared.
  m68x_set_reg(M68X_REG_SR, 0x2000);
  EXPECT_EQ(acks, 3);
  EXPECT_EQ(m68x_state.irq_level, 0u);
}

TEST(M68020Interrupts, AcknowledgeAnswers) {
  struct Case {
    int answer;
    uint32_t vector;  // 0: not taken
  };
  // Zero in the second field means not taken, so the real vector 0 is written as 256 and cut back
  // to 0 with & 0xff below. The answers 300 and -3 are acknowledged but lead to no frame, no mask
  // change and no charge.
  const Case cases[] = {{-1, 26}, {-2, 24}, {64, 64}, {0, 0 + 256}, {255, 255}, {300, 0}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    M68020Machine m;
    ASSERT_TRUE(m.load(M68020Program().bytes, M68K_MODEL_68010));
    acks = 0;
    ack_answer = c.answer;
    m68020_set_irq_callback(counting_ack);
    m68x_set_reg(M68X_REG_SR, 0x2000);
    m68x_state.stop_state = 1;
    m68020_set_irq_line(2, ASSERT_LINE);
    EXPECT_EQ(acks, 1);
    EXPECT_EQ(m68x_state.stop_state, 0u);  // a STOP ends either way
    if (c.vector == 0) {
      EXPECT_EQ(m.pc(), M68020Program::kStart);
      EXPECT_EQ(m.a(7), kStack);
      EXPECT_EQ(m68x_state.irq_mask, 0u);
      EXPECT_EQ(m68x_state.irq_cycles, 0u);
    } else {
      const uint32_t vector = c.vector & 0xff;
      // Vector 0's long is the reset stack pointer.
      EXPECT_EQ(m.pc(), vector == 0 ? kStack : M68020Program::handler(int(vector)));
      EXPECT_EQ(m.word(kStack - 2), vector * 4);
      EXPECT_EQ(m68x_state.irq_cycles, m68x_exception_cycles[1][vector]);
    }
  }
}

TEST(M68020Interrupts, AZeroVectorGoesThroughVector15) {
  for (int model : kModels) {
    SCOPED_TRACE(model_name(model));
    M68020Machine m;
    M68020Program p;
    p.lng(27 * 4, 0);
    p.lng(15 * 4, 0x3000);
    ASSERT_TRUE(m.load(p.bytes, model));
    m68x_set_reg(M68X_REG_SR, 0x2000);
    m68020_set_irq_line(3, ASSERT_LINE);
    EXPECT_EQ(m.pc(), 0x3000u);
    // Only the handler address comes from vector 15. The cycles and the stacked vector word still
    // belong to 27, the interrupt that was acknowledged.
    EXPECT_EQ(m68x_state.irq_cycles, m68x_exception_cycles[column(model)][27]);  // not vector 15's
    if (model != M68K_MODEL_68000) {
      EXPECT_EQ(m.word(kStack - 2), 27u * 4);
    }
  }
}

TEST(M68020Interrupts, AHaltedCoreTakesNothingButLeavesStop) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  m68x_set_reg(M68X_REG_SR, 0x2000);
  m68x_state.stop_state = 3;
  // The stop state is a set of bits, 1 for stopped and 2 for halted. The interrupt clears the
  // first, taking 3 to 2, but the halt keeps it from being acknowledged, so the level remains.
  m68020_set_irq_line(3, ASSERT_LINE);
  EXPECT_EQ(m68x_state.stop_state, 2u);
  EXPECT_EQ(m.pc(), M68020Program::kStart);
  EXPECT_EQ(m68x_state.irq_level, 0x300u);  // still pending
}

TEST_P(M68020Models, InterruptFramesAndTheMasterStack) {
  const int model = GetParam();
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes, model));
  m68x_set_reg(M68X_REG_MSP, 0x8000);
  m68x_set_reg(M68X_REG_SR, 0x3000);  // M exists on the 020 models only
  const bool master = model >= M68K_MODEL_68EC020;
  const uint32_t sp = master ? 0x8000 : kStack;
  ASSERT_EQ(m.a(7), sp);
  // Read back instead of reusing 0x3000, because models without the M bit do not keep it and the
  // frame holds the SR as the core reports it.
  const uint32_t sr = m.sr();
  m68020_set_irq_line(2, ASSERT_LINE);
  EXPECT_EQ(m.pc(), M68020Program::handler(26));
  EXPECT_EQ(m.sr() & 0x2700, 0x2200u);
  const uint32_t frame = model == M68K_MODEL_68000 ? 6 : 8;
  EXPECT_EQ(m.word(sp - frame), sr);
  EXPECT_EQ(m.lng(sp - frame + 2), M68020Program::kStart);
  if (frame == 8) {
    EXPECT_EQ(m.word(sp - 2), 0x0068u);
  }
  if (model == M68K_MODEL_68020) {
    // A second, format-1 frame on the interrupt stack, and M cleared.
    EXPECT_EQ(m68x_state.flag_m, 0u);
    EXPECT_EQ(m.a(7), kStack - 8);
    // 26 * 4 = 0x68 with format 1 in the top four bits. The first frame stays on the master stack,
    // which is why MSP ends 8 bytes lower.
    EXPECT_EQ(m.word(kStack - 2), 0x1068u);
    EXPECT_EQ(m.lng(kStack - 6), M68020Program::kStart);
    EXPECT_EQ(m.word(kStack - 8), sr | 0x2000);
    EXPECT_EQ(m68x_get_reg(nullptr, M68X_REG_MSP), 0x8000u - 8);
  } else {
    EXPECT_EQ(m.a(7), sp - frame);
    EXPECT_EQ(m68x_state.flag_m, master ? 2u : 0u);
    if (master) {
      EXPECT_EQ(m.lng(kStack - 4), 0u);  // nothing on the ISP
    }
  }
}

TEST(M68020Interrupts, ALineThatDoesNotExistIsIgnored) {
  M68020Machine m;
  ASSERT_TRUE(m.load(M68020Program().bytes));
  m68x_set_reg(M68X_REG_SR, 0x2000);
  zolt_test::LogCapture log;
  // The values sit around the accepted ones, 0 to 7 and 127. With mask 0 an accepted level would
  // be taken at once and move the PC, and each refused call must log exactly one line.
  for (int line : {8, 9, 126, 128, -1}) m68020_set_irq_line(line, ASSERT_LINE);
  EXPECT_EQ(m68x_state.irq_level, 0u);
  EXPECT_EQ(m.sr() & 0xff00, 0x2000u);
  EXPECT_EQ(m.pc(), M68020Program::kStart);
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0], "m68020: interrupt line 8 does not exist, ignored\n");
}

}  // namespace
