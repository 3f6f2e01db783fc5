// Flow control and traps on the 68020-class core: the fixture's sections on
// each model (branch costs, the idle skip, DBF, Scc, the trap frames), and
// tables of the branch, DBcc, Scc and TRAPcc rules.
#include <gtest/gtest.h>

#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;

using zolt_test::column;
using zolt_test::kModels;
using zolt_test::model_name;

namespace {

constexpr uint32_t kX = 0x10, kN = 8, kZ = 4, kV = 2, kC = 1;

// Each test runs once per model, with the fixture loaded anew. Cycle counts have three columns
// (68000, 68010, 020 class). Column 2 holds both the 68EC020 and the 68020, so where those two
// differ a test must ask m68020() and not col().
class M68020Flow : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_TRUE(m.load_fixture("m68020_flow", GetParam())); }
  // Continue at a, supervisor stack empty, with the given CCR.
  void enter(uint32_t a, uint32_t ccr = 0) {
    m68x_state.pc = a;
    // The buffer is tagged with the address of an aligned dword, so an odd tag matches no fetch
    // and the next one reads memory. Without this, words that run_words() has just stored at 0x400
    // could be hidden by a dword buffered earlier.
    m68x_state.prefetch_addr = 1;
    m68x_state.regs[15] = 0x10000;
    m68x_set_ccr(ccr);
  }
  // Runs opcode words placed at the start address.
  int run_words(std::initializer_list<uint16_t> words, uint32_t ccr = 0) {
    // One step is made, so the result is the cost of the first instruction; the words after the
    // opcode are its extension words.
    uint32_t a = 0x400;
    for (uint16_t w : words) m.set_word(a, w), a += 2;
    enter(0x400, ccr);
    return m.step();
  }
  int col() const { return column(GetParam()); }
  // The value of the running model's column.
  int by(int c68000, int c68010, int c020) const { return col() == 0 ? c68000 : col() == 1 ? c68010 : c020; }
  bool m68020() const { return GetParam() == M68K_MODEL_68020; }
  M68020Machine m;
};
INSTANTIATE_TEST_SUITE_P(All, M68020Flow, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

TEST_P(M68020Flow, DbfCountsTheLowWordDownToItsEnd) {
  // The high half starts as junk so that MOVEQ has something to clear. DBF then takes the low word
  // from 0 to 0xffff without a borrow, leaving 0x0000ffff.
  m68x_state.regs[0] = 0xabcd0000;
  int cycles = 0;
  for (int i = 0; i < 12; ++i) cycles += m.step();
  EXPECT_EQ(cycles, by(158, 158, 68));
  EXPECT_EQ(m.d(0), 0x0000ffffu);  // MOVEQ wrote the whole register
  EXPECT_EQ(m.pc(), 0x406u);
}

TEST_P(M68020Flow, ABranchToItselfEndsTheSlice) {
  enter(0x1000);
  // A hundred rounds of a 10-cycle branch would end at exactly 1000. 1010 is the whole slice plus
  // one branch: the rest of the slice is given up and the branch is still charged.
  EXPECT_EQ(m.run(1000), 1010);
  EXPECT_EQ(m.pc(), 0x1000u);
}

TEST_P(M68020Flow, AWordBranchNotTakenCostsItsAdjustment) {
  enter(0x1010);
  // Not taken, the branch passes its extension word (0x1010 + 4). Taken, it counts from that word:
  // 0x1012 + 0x10 = 0x1022.
  EXPECT_EQ(m.step(), by(12, 10, 6));
  EXPECT_EQ(m.pc(), 0x1014u);
  enter(0x1010, kZ);
  EXPECT_EQ(m.step(), by(10, 10, 6));
  EXPECT_EQ(m.pc(), 0x1022u);
}

// 0x6fff: BLE.L on the 68020; on the 68000 and 68010 BLE.B with the
// displacement byte 0xff, to the opcode's address + 1 (an odd target, kept
// as it is) with the byte form's costs; the 68EC020 refuses it, as it does
// every 68020-only form.
TEST_P(M68020Flow, DisplacementByteFfIsTheLongFormOnThe020Models) {
  // LE is Z set or N different from V, so N alone satisfies it, while N and V together with Z
  // clear do not.
  enter(0x1020, kN);  // LE holds
  const int cycles = m.step();
  if (m68020()) {
    EXPECT_EQ(cycles, 6);
    EXPECT_EQ(m.pc(), 0x1100u);
  } else if (col() < 2) {
    EXPECT_EQ(cycles, 8);
    EXPECT_EQ(m.pc(), 0x1021u);
    EXPECT_EQ(m.a(7), 0x10000u);  // no exception
  } else {
    EXPECT_EQ(cycles, 20);
    // The handlers used here lie at 0x3000 plus the vector's offset: 0x3010 for illegal
    // instruction (vector 4), 0x301c for the trap vector 7, 0x3028 for line A (vector 10).
    EXPECT_EQ(m.pc(), 0x3010u);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x1022u);  // the opcode address + 2
  }
  enter(0x1020, kN | kV);  // LE fails
  const int not_taken = m.step();
  // The 68EC020 refuses the opcode whatever the condition, so it costs 20 again. The 68020 skips
  // the long displacement as well: 2 + 4 bytes, to 0x1026.
  EXPECT_EQ(not_taken, by(6, 4, m68020() ? 6 : 20));
  EXPECT_EQ(m.pc(), m68020() ? 0x1026u : col() < 2 ? 0x1022u : 0x3010u);
  // BRA and BSR alike.
  if (col() < 2) {
    // The byte 0xff is -1, counted from the opcode's address + 2: 0x402 - 1 = 0x401. BSR still
    // pushes 0x402, since the byte form has no extension word.
    EXPECT_EQ(run_words({0x60ff}), 10);
    EXPECT_EQ(m.pc(), 0x401u);
    EXPECT_EQ(run_words({0x61ff}), 18);
    EXPECT_EQ(m.pc(), 0x401u);
    EXPECT_EQ(m.a(7), 0xfffcu);
    EXPECT_EQ(m.lng(0xfffc), 0x402u);
  }
}

TEST_P(M68020Flow, SccToARegisterChargesATrueCondition) {
  m68x_state.regs[3] = 0x12345600;
  enter(0x1030);
  EXPECT_EQ(m.step(), by(6, 4, 4));
  EXPECT_EQ(m.d(3), 0x123456ffu);
  // D3 still ends in 0xff from the run before, so the 0x00 expected now proves that a false
  // condition writes the byte too.
  enter(0x1030, kC);
  EXPECT_EQ(m.step(), 4);
  EXPECT_EQ(m.d(3), 0x12345600u);
}

TEST_P(M68020Flow, TrapccSkipsItsOperandThenStacksAFormat2Frame) {
  enter(0x1040, kZ);
  const int cycles = m.step();
  if (m68020()) {
    EXPECT_EQ(cycles, 26);
    // The format 2 frame is 12 bytes: SR at 0, the return PC at 2, the format and vector offset at
    // 6, the instruction's own address at 8. In 0x201c the 2 is the format and 0x01c is vector 7
    // times 4.
    EXPECT_EQ(m.a(7), 0x10000u - 12);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x1044u);
    EXPECT_EQ(m.word(m.a(7) + 6), 0x201cu);
    EXPECT_EQ(m.lng(m.a(7) + 8), 0x1040u);
    EXPECT_EQ(m.pc(), 0x301cu);
    enter(0x1040);
    EXPECT_EQ(m.step(), 6);
    EXPECT_EQ(m.pc(), 0x1044u);
  } else {
    EXPECT_EQ(cycles, by(34, 38, 20));
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x1042u);
    // The 68000 stacks just SR and PC, 6 bytes, so there is no format word to test in column 0.
    if (col() > 0) {
      EXPECT_EQ(m.word(m.a(7) + 6), 0x0010u);
    }
  }
}

TEST_P(M68020Flow, TrapReadsItsVectorThroughTheVbr) {
  if (col() > 0) m68x_state.vbr = 0x1000;
  enter(0x1050);
  EXPECT_EQ(m.step(), by(38, 42, 24));
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x1052u);
  if (col() > 0) {
    EXPECT_EQ(m.a(7), 0x10000u - 8);
    // 0xbc is vector 47 times 4, TRAP #15. The frame keeps the offset without the VBR, while the
    // handler's address comes from 0x1000 + 0xbc.
    EXPECT_EQ(m.word(m.a(7) + 6), 0x00bcu);
    EXPECT_EQ(m.pc(), 0x4000u);
  } else {
    EXPECT_EQ(m.a(7), 0x10000u - 6);
  }
}

TEST_P(M68020Flow, TrapvTrapsOnOverflowWithTheInstructionAddress) {
  enter(0x1060);
  EXPECT_EQ(m.step(), 4);
  EXPECT_EQ(m.pc(), 0x1062u);
  enter(0x1060, kV);
  EXPECT_EQ(m.step(), by(38, 38, 24));
  EXPECT_EQ(m.pc(), 0x301cu);
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x1062u);
  if (col() == 1) {
    EXPECT_EQ(m.word(m.a(7) + 6), 0x001cu);
  }
  // Unlike TRAPcc, TRAPV exists on the 68EC020 too, so the whole column is tested for the format 2
  // frame.
  if (col() == 2) {
    EXPECT_EQ(m.word(m.a(7) + 6), 0x201cu);
    EXPECT_EQ(m.lng(m.a(7) + 8), 0x1060u);
  }
}

TEST_P(M68020Flow, LineAStacksItsOwnAddressAndBkptThePastOne) {
  enter(0x1070);
  EXPECT_EQ(m.step(), by(4, 4, 20));
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x1070u);
  EXPECT_EQ(m.pc(), 0x3028u);
  enter(0x1080);
  EXPECT_EQ(m.step(), by(34, 38, 20));
  EXPECT_EQ(m.lng(m.a(7) + 2), 0x1082u);
  EXPECT_EQ(m.pc(), 0x3010u);
}

TEST_P(M68020Flow, BsrPushesTheNextInstruction) {
  // The return address 0x1094 lies past the displacement word, but the target counts from that
  // word: 0x1092 + 0xfe = 0x1190.
  enter(0x1090);
  EXPECT_EQ(m.step(), by(18, 18, 7));
  EXPECT_EQ(m.a(7), 0xfffcu);
  EXPECT_EQ(m.lng(0xfffc), 0x1094u);
  EXPECT_EQ(m.pc(), 0x1190u);
}

TEST_P(M68020Flow, ShortBranchesAndTheirCosts) {
  struct Case {
    const char* what;
    std::initializer_list<uint16_t> code;
    uint32_t ccr;
    uint32_t pc;
    int cycles[3];
  };
  // Displacements count from 0x402, so 0x10 leads to 0x412 and a word displacement of 0 lands on
  // the extension word itself. DBcc ends at 0x404 when its condition is true or its count runs
  // out, and goes to 0x502 otherwise.
  const Case cases[] = {
      {"beq.b taken", {0x6710}, kZ, 0x412, {8, 8, 6}},
      {"beq.b not taken", {0x6710}, 0, 0x402, {6, 4, 4}},
      {"bra.b back", {0x6080}, 0, 0x402 - 128, {10, 10, 10}},
      {"bsr.b", {0x6104}, 0, 0x406, {18, 18, 7}},
      {"bra.w to the extension word", {0x6000, 0x0000}, 0, 0x402, {10, 10, 10}},
      {"bhi.w taken", {0x6200, 0x0100}, 0, 0x502, {10, 10, 6}},
      {"bhi.w not taken", {0x6200, 0x0100}, kC, 0x404, {12, 10, 6}},
      {"dbt", {0x50cb, 0x0100}, 0, 0x404, {12, 12, 6}},
      {"dbne true", {0x56cb, 0x0100}, 0, 0x404, {12, 12, 6}},
      {"dbne loops", {0x56cb, 0x0100}, kZ, 0x502, {10, 12, 6}},
      {"dbeq expires", {0x57cb, 0x0100}, 0, 0x404, {14, 18, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // DBEQ starts with a low word of 0, which becomes 0xffff and ends the loop. The other rows
    // have 5, so a false condition there still branches.
    m68x_state.regs[3] = c.code.begin()[0] == 0x57cb ? 0x55550000 : 0x55550005;
    EXPECT_EQ(run_words(c.code, c.ccr), c.cycles[col()]);
    EXPECT_EQ(m.pc(), c.pc);
    EXPECT_EQ(m.sr() & 0x1f, c.ccr) << "no flag changes";
  }
  // DBcc counts down the low word only.
  m68x_state.regs[3] = 0x55550000;
  run_words({0x56cb, 0x0100}, kZ);
  EXPECT_EQ(m.d(3), 0x5555ffffu);
  m68x_state.regs[3] = 0x55550005;
  run_words({0x56cb, 0x0100}, kZ);
  EXPECT_EQ(m.d(3), 0x55550004u);
}

TEST_P(M68020Flow, SccWritesOneByteToMemory) {
  struct Case {
    const char* what;
    std::initializer_list<uint16_t> code;
    uint32_t address, a7_after, a2_after;
    int cycles[3];
  };
  // A2 = 0x5000, A7 = 0x10000, Z set: SEQ writes 0xff, SNE 0x00.
  const Case cases[] = {
      {"seq (a2)", {0x57d2}, 0x5000, 0x10000, 0x5000, {12, 12, 10}},
      {"seq (a2)+", {0x57da}, 0x5000, 0x10000, 0x5001, {12, 12, 10}},
      {"seq (a7)+", {0x57df}, 0x10000, 0x10002, 0x5000, {12, 12, 10}},
      {"seq -(a2)", {0x57e2}, 0x4fff, 0x10000, 0x4fff, {14, 14, 11}},
      {"seq -(a7)", {0x57e7}, 0xfffe, 0xfffe, 0x5000, {14, 14, 11}},
      {"seq (-2,a2)", {0x57ea, 0xfffe}, 0x4ffe, 0x10000, 0x5000, {16, 16, 11}},
      {"seq (2,a2,d0.w)", {0x57f2, 0x0002}, 0x5003, 0x10000, 0x5000, {18, 18, 13}},
      {"seq (0x6000).w", {0x57f8, 0x6000}, 0x6000, 0x10000, 0x5000, {16, 16, 10}},
      {"seq (0x6002).l", {0x57f9, 0x0000, 0x6002}, 0x6002, 0x10000, 0x5000, {20, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // D0 is the index of the (2,a2,d0.w) row: 0x5000 + 2 + 1 = 0x5003.
    m68x_state.regs[0] = 1;
    m68x_state.regs[10] = 0x5000;
    // 0x12 is neither Scc result, so a byte left unwritten fails the test.
    m.set_byte(c.address, 0x12);
    EXPECT_EQ(run_words(c.code, kZ), c.cycles[col()]);
    EXPECT_EQ(m.byte(c.address), 0xffu);
    EXPECT_EQ(m.a(7), c.a7_after);
    EXPECT_EQ(m.a(2), c.a2_after);
    EXPECT_EQ(m.sr() & 0x1f, kZ);
  }
  m68x_state.regs[10] = 0x5000;
  run_words({0x56d2}, kZ);  // sne (a2)
  EXPECT_EQ(m.byte(0x5000), 0x00u);
}

TEST_P(M68020Flow, TrapccFormsOnThe68020AndRefusedElsewhere) {
  struct Case {
    const char* what;
    std::initializer_list<uint16_t> code;
    uint32_t ccr;
    bool traps;
    // The address after the operand words: the new PC when the condition fails, the stacked return
    // PC when it traps.
    uint32_t next;
    int cycles;  // on the 68020
  };
  const Case cases[] = {
      {"trapt", {0x50fc}, 0, true, 0x402, 24},
      {"trapf.l", {0x51fb, 1, 2}, 0, false, 0x406, 8},
      {"trapt.l", {0x50fb, 1, 2}, 0, true, 0x406, 28},
      {"traphi.w not taken", {0x52fa, 1}, kC, false, 0x404, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int cycles = run_words(c.code, c.ccr);
    if (!m68020()) {
      EXPECT_EQ(cycles, by(34, 38, 20));
      EXPECT_EQ(m.pc(), 0x3010u);
      // The refusal stacks the opcode's address + 2 in every row, even where operand words follow.
      EXPECT_EQ(m.lng(m.a(7) + 2), 0x402u);
      continue;
    }
    EXPECT_EQ(cycles, c.cycles);
    if (c.traps) {
      EXPECT_EQ(m.pc(), 0x301cu);
      EXPECT_EQ(m.lng(m.a(7) + 2), c.next);
      EXPECT_EQ(m.lng(m.a(7) + 8), 0x400u);
    } else {
      EXPECT_EQ(m.pc(), c.next);
    }
  }
}

}  // namespace
