// System control on the 68020-class core: SR and CCR moves with the stack
// switch and the interrupt check, MOVE USP and MOVEC on each model.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

int cyc(int col, int c0, int c1, int c2) { return col == 0 ? c0 : col == 1 ? c1 : c2; }

constexpr uint32_t kRefused = 0x1800, kPrivilege = 0x1802, kLevel3 = 0x1804, kFormatError = 0x1806,
                   kReturned = 0x1808;

class M68020System : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_TRUE(m.load_fixture("m68020_system", GetParam())); }
  int model() const { return GetParam(); }
  int col() const { return column(GetParam()); }
  void at(uint32_t pc, uint32_t sr) {
    m68x_set_sr(sr);
    m68x::jump(pc);
  }
  M68020Machine m;
};
INSTANTIATE_TEST_SUITE_P(All, M68020System, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020System, MoveFromSrInUserModeWorksOnlyOnThe68000) {
  m68x_state.regs[0] = 0x12345678;
  at(0x400, 0x0015);  // user mode, X, Z, C
  const int cycles = m.step();
  if (model() == M68K_MODEL_68000) {
    EXPECT_EQ(cycles, 6);
    EXPECT_EQ(m.d(0), 0x12340015u);  // the low word only
    EXPECT_EQ(m.pc(), 0x402u);
    return;
  }
  EXPECT_EQ(m.pc(), kPrivilege);
  EXPECT_EQ(m.d(0), 0x12345678u);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x402u);  // past the opcode word
  EXPECT_EQ(m.word(m.a(7)), 0x0015u);
}

TEST_P(M68020System, MoveCcrToARegisterNeedsThe68010) {
  m68x_state.regs[2] = 0xffffffff;
  at(0xc00, 0x271f);
  const int cycles = m.step();
  if (model() == M68K_MODEL_68000) {
    EXPECT_EQ(cycles, 34);
    EXPECT_EQ(m.pc(), kRefused);
    EXPECT_EQ(m.d(2), 0xffffffffu);
    return;
  }
  EXPECT_EQ(cycles, 4);
  EXPECT_EQ(m.d(2), 0xffff001fu);  // bits 5-15 zero
}

TEST_P(M68020System, MoveToSrKeepsTheBitsTheModelHas) {
  m68x_state.sp_slots[6] = 0x7000;
  m68x_state.regs[15] = 0x9000;
  at(0x800, 0x2700);
  EXPECT_EQ(m.step(), cyc(col(), 16, 16, 10));
  if (col() < 2) {
    EXPECT_EQ(m.sr(), 0xa71fu);  // T0 and M stay clear
    EXPECT_EQ(m.a(7), 0x9000u);
  } else {
    EXPECT_EQ(m.sr(), 0xf71fu);
    EXPECT_EQ(m.a(7), 0x7000u);  // from the MSP slot
    EXPECT_EQ(m68x_state.sp_slots[4], 0x9000u);
  }
}

TEST_P(M68020System, MoveFromTheStackToSrSavesTheIncrementedA7) {
  m68x_state.regs[15] = 0x8000;
  m.set_word(0x8000, 0x0004);  // user mode, Z
  m68x_state.sp_slots[0] = 0x4000;
  at(0x900, 0x2700);
  EXPECT_EQ(m.step(), cyc(col(), 16, 16, 12));
  EXPECT_EQ(m68x_state.sp_slots[4], 0x8002u);
  EXPECT_EQ(m.a(7), 0x4000u);
  EXPECT_EQ(m.sr(), 0x0004u);
}

TEST_P(M68020System, UserStackAndAPendingInterruptAfterMoveToSr) {
  m68x_state.regs[8] = 0x5000;
  m68x_state.regs[15] = 0x9000;
  at(0xa00, 0x2700);
  EXPECT_EQ(m.step(), cyc(col(), 4, 6, 2)) << "move.l a0,usp";
  EXPECT_EQ(m68x_state.sp_slots[0], 0x5000u);
  m68x_set_irq(3);
  EXPECT_EQ(m.pc(), 0xa02u);  // masked
  m.step();                   // move.w #0,sr: user mode, mask 0, the interrupt taken at once
  EXPECT_EQ(m.pc(), kLevel3);
  EXPECT_EQ(m68x_state.sp_slots[0], 0x5000u);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0xa06u);  // the interrupt frame holds the next instruction
  EXPECT_EQ(m.word(m.a(7)), 0x0000u);    // and the SR MOVE wrote
  m68x_set_irq(0);
}

TEST_P(M68020System, MoveUspInUserModeIsAPrivilegeViolation) {
  m68x_state.regs[8] = 0x5000;
  m68x_state.sp_slots[0] = 0x100;
  at(0xa00, 0x0000);
  m.step();
  EXPECT_EQ(m.pc(), kPrivilege);
  EXPECT_EQ(m68x_state.sp_slots[0], 0x100u);
}

TEST_P(M68020System, MovecToMspThenMoveToSrMakesItA7) {
  m68x_state.regs[3] = 0x6000;
  m68x_state.regs[15] = 0x9000;
  at(0x500, 0x2700);
  const int cycles = m.step();
  if (model() != M68K_MODEL_68020) {
    EXPECT_EQ(m.pc(), kRefused);
    EXPECT_EQ(cycles, cyc(col(), 34, 38, 20));
    // the 68000 has no MOVEC at all; the others lack the MSP and take
    // vector 4 past the extension word
    EXPECT_EQ(m.lng(m.a(7) + 2), col() == 0 ? 0x502u : 0x504u);
    return;
  }
  EXPECT_EQ(cycles, 12);
  EXPECT_EQ(m.a(7), 0x9000u);  // M clear: the slot only
  EXPECT_EQ(m68x_state.sp_slots[6], 0x6000u);
  EXPECT_EQ(m.step(), 10);
  EXPECT_EQ(m.a(7), 0x6000u);
  EXPECT_EQ(m68x_state.sp_slots[4], 0x9000u);
}

TEST_P(M68020System, MovecOfARegisterTheModelLacksTakesVectorFourOnce) {
  m68x_state.regs[2] = 0x1234;
  m68x_state.caar = 0x5555;
  at(0x600, 0x2700);
  const int cycles = m.step();
  if (model() == M68K_MODEL_68020) {
    EXPECT_EQ(cycles, 6);
    EXPECT_EQ(m.d(2), 0x5555u);
    return;
  }
  EXPECT_EQ(cycles, cyc(col(), 34, 38, 20));
  EXPECT_EQ(m.pc(), kRefused);
  EXPECT_EQ(m.d(2), 0x1234u);
  EXPECT_EQ(m.a(7), 0x10000u - cyc(col(), 6, 8, 8));  // one frame
}

TEST_P(M68020System, MovecOfAnUnknownCodeTakesVectorFourPastTheExtensionWord) {
  at(0x700, 0x2700);
  m.step();
  EXPECT_EQ(m.pc(), kRefused);
  EXPECT_EQ(m.lng(m.a(7) + 2), model() == M68K_MODEL_68000 ? 0x702u : 0x704u);
}

TEST_P(M68020System, MovecInUserModeDoesNotFetchItsExtensionWord) {
  at(0x600, 0x0000);
  m.step();
  EXPECT_EQ(m.pc(), model() == M68K_MODEL_68000 ? kRefused : kPrivilege);  // the model test first
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x602u);
}

TEST_P(M68020System, MovecSfcKeepsThreeBits) {
  m68x_state.regs[0] = 0xffffffff;
  at(0xb00, 0x2700);
  if (model() == M68K_MODEL_68000) {
    EXPECT_EQ(m.step(), 34);
    EXPECT_EQ(m.pc(), kRefused);
    return;
  }
  EXPECT_EQ(m.step(), cyc(col(), 0, 10, 12));
  EXPECT_EQ(m.step(), cyc(col(), 0, 12, 6));
  EXPECT_EQ(m.d(1), 7u);
}

// ---- RTE, STOP and RESET --------------------------------------------------------------

// A frame at a: SR, PC, then the format word (none on the 68000) and more.
void frame(M68020Machine& m, uint32_t a, uint16_t sr, uint32_t pc, int format_word = -1) {
  m.set_word(a, sr);
  m.set_lng(a + 2, pc);
  if (format_word >= 0) m.set_word(a + 6, uint16_t(format_word));
}

TEST_P(M68020System, RteReturnsThroughTheModelsFrame) {
  m68x_state.regs[15] = 0x8000;
  frame(m, 0x8000, 0x0015, kReturned, 0x0000);
  at(0xd00, 0x2700);
  EXPECT_EQ(m.step(), cyc(col(), 20, 24, 20));
  EXPECT_EQ(m.pc(), kReturned);
  EXPECT_EQ(m.sr(), 0x0015u);
  EXPECT_EQ(m68x_state.sp_slots[4], col() == 0 ? 0x8006u : 0x8008u);  // the 68000 reads no format word
}

TEST_P(M68020System, RteOfAnUnknownFormatIsAFormatError) {
  if (model() == M68K_MODEL_68000) return;  // the 68000 never looks at a format
  m68x_state.regs[15] = 0x8000;
  frame(m, 0x8000, 0x0015, kReturned, col() == 1 ? 0x2000 : 0x9000);  // format 2 exists on the 020 models alone
  at(0xd00, 0x2704);
  EXPECT_EQ(m.step(), 4);
  EXPECT_EQ(m.pc(), kFormatError);
  EXPECT_EQ(m.a(7), 0x8000u - 8);  // nothing popped: a format-0 frame below
  EXPECT_EQ(m.word(0x7ff8), 0x2704u);
  EXPECT_EQ(m.lng(0x7ffa), 0xd02u);
  EXPECT_EQ(m.word(0x7ffe), 0x0038u);
}

TEST_P(M68020System, RteOnThe020ModelsTakesFormatTwoAndThrowawayFrames) {
  if (col() < 2) return;
  m68x_state.regs[15] = 0x8000;
  frame(m, 0x8000, 0x2000, kReturned, 0x2014);
  at(0xd00, 0x2700);
  m.step();
  EXPECT_EQ(m.pc(), kReturned);
  EXPECT_EQ(m.a(7), 0x800cu);

  // A throwaway frame on the ISP whose SR selects the MSP (mask 0), then a
  // format-0 frame there whose SR masks level 3: the pending interrupt is
  // examined once, after the second frame, so it stays pending.
  m68x_state.regs[15] = 0x8000;
  m68x_state.sp_slots[6] = 0x9000;
  frame(m, 0x8000, 0x3000, 0xdeadbeef, 0x1000);
  frame(m, 0x9000, 0x3300, kReturned, 0x0000);
  at(0xd00, 0x2700);
  m68x_set_irq(3);
  EXPECT_EQ(m.step(), 20);
  EXPECT_EQ(m.pc(), kReturned);
  EXPECT_EQ(m.a(7), 0x9008u);
  EXPECT_EQ(m68x_state.sp_slots[4], 0x8008u);
  EXPECT_EQ(m.sr(), 0x3300u);
  m68x_set_irq(0);
}

TEST_P(M68020System, RteInUserModeIsAPrivilegeViolation) {
  m68x_state.sp_slots[0] = 0x8000;  // the user stack, A7 once in user mode
  at(0xd00, 0x0000);
  m.step();
  EXPECT_EQ(m.pc(), kPrivilege);
  EXPECT_EQ(m68x_state.sp_slots[0], 0x8000u);  // nothing popped
}

TEST_P(M68020System, StopTakesAPendingInterruptAtOnceOrWaits) {
  m68x_set_irq(3);
  at(0xe00, 0x2700);
  m.step();  // stop #0x2000
  EXPECT_EQ(m.pc(), kLevel3);
  EXPECT_EQ(m68x_state.stop_state & 1, 0u);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0xe04u);  // past the immediate word
  m68x_set_irq(0);

  at(0xe80, 0x2000);
  m.step();  // stop #0x2700
  EXPECT_EQ(m68x_state.stop_state & 1, 1u);
  EXPECT_EQ(m.sr(), 0x2700u);
  EXPECT_EQ(m.run(1000), 1000);
  EXPECT_EQ(m.pc(), 0xe84u);
}

TEST_P(M68020System, StopInUserModeStacksTheImmediatesAddress) {
  at(0xe80, 0x0000);
  m.step();
  EXPECT_EQ(m.pc(), kPrivilege);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0xe82u);
  EXPECT_EQ(m68x_state.stop_state & 1, 0u);
}

int resets = 0;
int count_reset() { return ++resets; }

TEST_P(M68020System, ResetRunsTheCallbackAndChargesItsConstant) {
  m68x_set_reset_callback(count_reset);
  resets = 0;
  at(0xf00, 0x2700);
  EXPECT_EQ(m.step(), cyc(col(), 132, 130, 518));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(m.pc(), 0xf02u);
  at(0xf00, 0x0000);
  m.step();
  EXPECT_EQ(m.pc(), kPrivilege);
  EXPECT_EQ(resets, 1);
  m68x_set_reset_callback(nullptr);
}

}  // namespace
