// Bit fields on the 68020-class core: register and memory fields on the
// 68020, the illegal-instruction exception on the other models.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "support/m68020_machine.h"

using zolt_test::M68020Machine;

namespace {

constexpr uint32_t X = 0x10, N = 8, Z = 4, V = 2, C = 1;
constexpr uint32_t kRefused = 0x1800;

class M68020BitField : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m.load_fixture("m68020_bitfield", M68K_MODEL_68020)); }
  int run_at(uint32_t pc) {
    m68x_set_ccr(X | V | C);
    m68x::jump(pc);
    return m.step();
  }
  uint32_t ccr() const { return m.sr() & 0x1f; }
  M68020Machine m;
};

TEST_F(M68020BitField, RegisterFieldsExtractInsertAndSearch) {
  auto& r = m68x_state.regs;
  r[0] = 0x87654321;
  EXPECT_EQ(run_at(0x400), 8);  // bfextu d0{4:32}: width 0 means 32
  EXPECT_EQ(m.d(1), std::rotl(0x87654321u, 4));
  EXPECT_EQ(ccr(), X);  // V and C cleared, X kept

  r[0] = 0x04000000;  // bit 31 - 5 set
  EXPECT_EQ(run_at(0x480), 8);
  EXPECT_EQ(m.d(1), 0xffffffffu);  // bfexts of a set 1-bit field
  EXPECT_EQ(ccr(), X | N);

  r[4] = 0x11223344;
  EXPECT_EQ(run_at(0x600), 10);  // bfins d4,d4{8:8}: its own old low byte
  EXPECT_EQ(m.d(4), 0x11443344u);

  r[5] = 0xf00fffff;
  EXPECT_EQ(run_at(0x700), 18);  // bfffo of a zero field: offset + width
  EXPECT_EQ(m.d(6), 12u);
  EXPECT_EQ(ccr(), X | Z);
}

TEST_F(M68020BitField, NegativeMemoryOffsetsMoveDown) {
  m68x_state.regs[8] = 0x2001;
  m68x_state.regs[2] = uint32_t(-1);
  m.set_lng(0x2000, 0x01ffffff);
  m.set_byte(0x2004, 0xff);
  EXPECT_EQ(run_at(0x680), 24);  // bfclr (a0){-1:1}: the LSB of ea - 1
  EXPECT_EQ(m.lng(0x2000), 0x00ffffffu);
  EXPECT_EQ(ccr(), X | N);  // the bit was set

  m.set_byte(0x2000, 0x00);
  m.set_lng(0x2001, 0x20000000);
  EXPECT_EQ(run_at(0x500), 32);  // bfffo (a0){-1:8},d3
  EXPECT_EQ(m.d(3), 2u);         // three zeros from offset -1, then the set bit
  m.set_byte(0x2001, 0);
  EXPECT_EQ(run_at(0x500), 32);
  EXPECT_EQ(m.d(3), 7u);  // all zero: offset + width
}

TEST_F(M68020BitField, TheFifthByteOnlyWhenTheFieldReachesIt) {
  m68x_state.regs[8] = 0x3000;
  m.set_lng(0x3000, 0);
  m.set_byte(0x3004, 0);
  EXPECT_EQ(run_at(0x580), 24);  // bfset (a0){1:32}
  EXPECT_EQ(m.lng(0x3000), 0x7fffffffu);
  EXPECT_EQ(m.byte(0x3004), 0x80u);  // only its top bit
  EXPECT_EQ(ccr(), X | Z);

  m.set_lng(0x3000, 0);
  m.set_byte(0x3004, 0x05);
  EXPECT_EQ(run_at(0x780), 24);  // bfset (a0){4:32}
  EXPECT_EQ(m.lng(0x3000), 0x0fffffffu);
  EXPECT_EQ(m.byte(0x3004), 0xf5u);  // top 4 bits set, low 4 kept
}

TEST_F(M68020BitField, PcRelativeFieldsReadThroughTheDataPath) {
  EXPECT_EQ(run_at(0x800), 18);
  EXPECT_EQ(ccr(), X | Z);
  EXPECT_EQ(m.pc(), 0x806u);
}

TEST(M68020BitFieldModels, EveryModelButThe68020RefusesBeforeTheExtensionWord) {
  for (int model : {M68K_MODEL_68000, M68K_MODEL_68010, M68K_MODEL_68EC020}) {
    M68020Machine m;
    ASSERT_TRUE(m.load_fixture("m68020_bitfield", model));
    m68x::jump(0x580);
    const int cycles = m.step();
    EXPECT_EQ(cycles, model == M68K_MODEL_68000 ? 34 : model == M68K_MODEL_68010 ? 38 : 20);
    EXPECT_EQ(m.pc(), kRefused);
    EXPECT_EQ(m.lng(m.a(7) + 2), 0x582u);
  }
}

}  // namespace
