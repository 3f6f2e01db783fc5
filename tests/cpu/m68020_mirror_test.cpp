// The 68020-class core's address mask on each model: the 68000, 68010 and
// 68EC020 have 24 address lines, so every address the core forms above
// 0xffffff reaches the bus as its mirror below; the 68020 keeps all 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;
using zolt_test::M68020Program;

using zolt_test::kModels;
using zolt_test::model_name;

namespace {

class M68020Mirror : public testing::TestWithParam<int> {
 protected:
  bool bus24() const { return GetParam() != M68K_MODEL_68020; }
  uint32_t mask() const { return bus24() ? 0x00ffffffu : 0xffffffffu; }
  // Loads the words at 0x400 (the reset PC) on the model.
  void load(std::initializer_list<uint16_t> code) {
    M68020Program p;
    p.code(0x400, code);
    ASSERT_TRUE(m.load(p.bytes, GetParam()));
  }
  M68020Machine m;
};
INSTANTIATE_TEST_SUITE_P(All, M68020Mirror, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<int>& info) { return "M" + model_name(info.param); });

// MOVE.B, MOVE.W and MOVE.L into D0 from 0xffff8630, formed by each
// addressing form as a sum past 0xffffff: a 24-bit model reads 0xff8630
// (the handler range at the top of its space), the 68020 reads 0xffff8630
// (the one at the top of the 32-bit space).
TEST_P(M68020Mirror, OperandAddressesAboveTheBusWidthReadTheMirror) {
  constexpr uint32_t kTarget = 0xffff8630;
  struct Form {
    const char* name;
    uint16_t ea;                 // the EA field of the source
    std::vector<uint16_t> ext;   // its extension words
    uint32_t a0, d1;
  };
  const Form forms[] = {
      {"(d8,PC,D1.L)", 0x3b, {0x1810}, 0, kTarget - 0x402 - 0x10},
      {"(d16,PC)", 0x3a, {uint16_t(kTarget - 0x402)}, 0, 0},
      {"(d8,A0,D1.L)", 0x30, {0x1810}, 0xffff0000, 0x8620},
      {"(xxx).L", 0x39, {uint16_t(kTarget >> 16), uint16_t(kTarget)}, 0, 0},
  };
  struct Size {
    uint16_t move;
    int bytes;
    uint32_t d0;  // D0 after the read of 0x11223344's lanes
  };
  const Size sizes[] = {{0x1000, 1, 0xa5a5a511}, {0x3000, 2, 0xa5a51122}, {0x2000, 4, 0x11223344}};
  load({0x4e71});
  for (const Form& f : forms)
    for (const Size& z : sizes) {
      SCOPED_TRACE(testing::Message() << f.name << " size " << z.bytes);
      M68020Machine::io_log.clear();
      M68020Machine::io_read_value = 0x11223344;
      m68x_state.regs[0] = 0xa5a5a5a5;
      m68x_state.regs[1] = f.d1;
      m68x_state.regs[8] = f.a0;
      m.set_word(0x400, uint16_t(z.move | f.ea));
      for (size_t i = 0; i < f.ext.size(); ++i) m.set_word(0x402 + 2 * uint32_t(i), f.ext[i]);
      m68x_state.prefetch_addr = 1;  // the words were changed under the prefetch
      m68x::jump(0x400);
      m.step();
      EXPECT_EQ(m.pc(), 0x402u + 2 * uint32_t(f.ext.size()));
      EXPECT_EQ(m.d(0), z.d0);
      ASSERT_EQ(M68020Machine::io_log.size(), 1u);
      const M68020Machine::Access& r = M68020Machine::io_log[0];
      EXPECT_FALSE(r.write);
      EXPECT_EQ(r.base, bus24() ? M68020Machine::kTop24Base : M68020Machine::kTop32Base);
      EXPECT_EQ(r.address(), kTarget & mask());
      EXPECT_EQ(r.width(), z.bytes);
    }
}

// Running from 0x01000400, the mirror of the program: the prefetch, the
// PC-relative reads, the stack, a vector through a VBR above the bus width
// and an unaligned long across the top of the space all land in RAM below
// 0x1000000.
TEST_P(M68020Mirror, ProgramStackAndVectorsAboveTheBusWidthUseTheMirror) {
  if (!bus24()) GTEST_SKIP() << "the 68020 has nothing above 0xffffff to run from";
  load({0x303a, 0x0100,      // move.w (0x502,pc),d0
        0x223b, 0x180a,      // move.l (0x410,pc,d1.l),d1
        0x2f00,              // move.l d0,-(a7)
        0x4e40});            // trap #0
  m.set_word(0x502, 0xbeef);
  m.set_lng(0x420, 0xcafef00d);
  m68x_state.regs[1] = 0x10;
  m68x_state.regs[15] = 0x01010000;
  if (GetParam() != M68K_MODEL_68000) m68x_state.vbr = 0x81000000;
  m68x::jump(0x01000400);
  m.step();
  EXPECT_EQ(m.d(0) & 0xffff, 0xbeefu);
  m.step();
  EXPECT_EQ(m.d(1), 0xcafef00du);
  m.step();
  EXPECT_EQ(m.lng(0xfffc), 0x0000beefu);
  EXPECT_EQ(m.a(7), 0x0100fffcu);  // the register keeps its 32 bits
  m.step();
  EXPECT_EQ(m.pc(), M68020Program::handler(32));  // the vector at 0x80
  EXPECT_EQ(m.lng((m.a(7) + 2) & 0xffffff), 0x0100040cu);  // the return address unmasked
  EXPECT_TRUE(M68020Machine::io_log.empty());
  // A long at 0xfffffe: its second word is at 0.
  M68020Machine::io_log.clear();
  m.set_word(0x000000, 0x5678);
  m.set_word(0x600, 0x2039);  // move.l (0xfffffe).l,d0
  m.set_lng(0x602, 0x00fffffe);
  M68020Machine::io_read_value = 0x00001234;
  m68x_state.prefetch_addr = 1;
  m68x::jump(0x600);
  m.step();
  EXPECT_EQ(m.d(0), 0x12345678u);
  ASSERT_EQ(M68020Machine::io_log.size(), 1u);
  EXPECT_EQ(M68020Machine::io_log[0].address(), 0xfffffeu);
}

}  // namespace
