// The 68020-class core with its model set to 68000 against the 68000 core:
// the fixture programs that both can run end alike, and so do seeded random
// streams of 68000 instructions started from one state on both.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "cpu/m68000/m68020.h"
#include "cpu/m68000/m68020_ops.h"
#include "cpuintrf.h"
#include "strformat.h"
#include "support/fixtures.h"
#include "support/m68020_machine.h"
#include "support/m68k_machine.h"
#include "support/m68k_pair.h"

using zolt_test::M68020Machine;
using zolt_test::M68kMachine;
using zolt_test::M68kPair;
using zolt_test::PairCpuState;

namespace {

// ---- the words each core runs ----------------------------------------------------------

// The machine's layout for the streams: vectors at 0, each vector's own
// handler address (never run), the code, data and stacks above.
constexpr uint32_t kCode = 0x1000;
constexpr uint32_t handler(int vector) { return 0x0c00 + 4 * uint32_t(vector); }

void put_vectors(M68kPair& pair, int core) {
  for (int v = 0; v < 256; ++v) {
    pair.set_word(core, 4 * uint32_t(v), 0);
    pair.set_word(core, 4 * uint32_t(v) + 2, uint16_t(handler(v)));
  }
}

// Which core runs each word on the 68000 model (bit 0 the 68000 core, bit 1
// this core): a word is refused where one step of it from the code address,
// its extension words 0, ends at the illegal-instruction vector.
enum : uint8_t { kRuns68000 = 1, kRuns68020 = 2, kRunsBoth = 3 };
const std::array<uint8_t, 0x10000>& word_kinds() {
  static const std::array<uint8_t, 0x10000> kinds = [] {
    std::array<uint8_t, 0x10000> k{};
    M68kPair pair;
    if (!pair.start()) return k;
    PairCpuState s;
    for (uint32_t& a : s.a) a = 0x8000;
    s.ssp = s.a[7] = 0x9000;
    s.usp = 0xa000;
    s.sr = 0x2700;
    s.pc = kCode;
    for (int core = 0; core < 2; ++core)
      for (uint32_t w = 0; w < 0x10000; ++w) {
        put_vectors(pair, core);
        pair.set_word(core, kCode, uint16_t(w));
        for (uint32_t i = 2; i < 12; i += 2) pair.set_word(core, kCode + i, 0);
        pair.set_state(core, s);
        pair.step(core);
        if (pair.state(core).pc != handler(4)) k[w] |= uint8_t(1 << core);
      }
    return k;
  }();
  return kinds;
}

// The words that the 68000 core runs and this core refuses on the 68000
// model, each family with its reason (this core refuses none that the 68000
// core refuses, and runs every other word as the same instruction or
// refuses it alike).
const char* why_68000_core_only(uint32_t w) {
  uint32_t dst_mode = (w >> 6) & 7, dst_reg = (w >> 9) & 7;
  if ((w & 0xf038) == 0x1008 && dst_mode != 1 && (dst_mode != 7 || dst_reg <= 1))
    return "MOVE.B An,<ea>: the 68000 core moves the low byte of An";
  if ((w & 0xfff8) == 0x49c0) return "0x49C0-0x49C7: the 68000 core runs EXT.L, EXTB.L is the 68020's";
  if ((w & 0xfff8) == 0x4a48 || (w & 0xfff8) == 0x4a88) return "TST.W An, TST.L An: the 68020's forms";
  if ((w & 0xf0f8) == 0x5008) return "ADDQ.B, SUBQ.B to An: the 68000 core runs them as the long forms";
  if ((w & 0xf100) == 0x7100) return "MOVEQ with bit 8 set: the 68000 core ignores the bit";
  if ((w & 0xf1f8) == 0xb008) return "CMP.B An,Dn: the 68000 core compares the low byte of An";
  return nullptr;
}

TEST(M68020CrossWords, TheCoresDifferOnlyInTheListedWords) {
  const auto& k = word_kinds();
  int both = 0, listed = 0, faults = 0;
  for (uint32_t w = 0; w < 0x10000; ++w) {
    both += k[w] == kRunsBoth;
    bool only = k[w] == kRuns68000;
    listed += only;
    if (k[w] == kRuns68020 || only != (why_68000_core_only(w) != nullptr)) {
      if (++faults <= 16)
        ADD_FAILURE() << string_printf("word %04x: the 68000 core %s, this core %s", w, k[w] & 1 ? "runs it" : "refuses it",
                                       k[w] & 2 ? "runs it" : "refuses it");
    }
  }
  EXPECT_EQ(faults, 0);
  EXPECT_EQ(listed, 2664);
  EXPECT_GT(both, 40000);
}

// The extension words that follow opcode w on the 68000 (for the 68000's
// own instructions; a word that starts no instruction gets a guess).
int ea_words(uint32_t mode, uint32_t reg, int size) {
  if (mode == 5 || mode == 6) return 1;
  if (mode != 7) return 0;
  switch (reg) {
    case 0: case 2: case 3: return 1;
    case 1: return 2;
    case 4: return size == 4 ? 2 : 1;
    default: return 0;
  }
}
int extension_words(uint32_t w) {
  uint32_t mode = (w >> 3) & 7, reg = w & 7, sz = (w >> 6) & 3;
  int size = sz == 0 ? 1 : sz == 1 ? 2 : 4;
  switch (w >> 12) {
    case 0x0:
      if (w & 0x100) return mode == 1 ? 1 : ea_words(mode, reg, 1);  // MOVEP, dynamic bit operations
      if ((w & 0xff00) == 0x0800) return 1 + ea_words(mode, reg, 1);  // static bit operations
      if ((w & 0x3f) == 0x3c) return 1;                              // to CCR and SR
      return (size == 4 ? 2 : 1) + ea_words(mode, reg, size);        // the immediates
    case 0x1: case 0x2: case 0x3: {
      int s = (w >> 12) == 1 ? 1 : (w >> 12) == 3 ? 2 : 4;
      return ea_words(mode, reg, s) + ea_words((w >> 6) & 7, (w >> 9) & 7, s);
    }
    case 0x4:
      if ((w & 0xfb80) == 0x4880 && mode >= 2) return 1 + ea_words(mode, reg, 2);  // MOVEM
      if (w == 0x4e72 || (w & 0xfff8) == 0x4e50) return 1;                       // STOP, LINK
      if ((w & 0xf1c0) == 0x41c0 || (w & 0xf1c0) == 0x4180 || sz == 3) return ea_words(mode, reg, 2);
      return ea_words(mode, reg, size);
    case 0x5:
      if ((w & 0xf0f8) == 0x50c8) return 1;  // DBcc
      return ea_words(mode, reg, sz == 3 ? 1 : size);
    case 0x6: return (w & 0xff) == 0 ? 1 : 0;
    case 0x8: case 0x9: case 0xb: case 0xc: case 0xd: {
      uint32_t opmode = (w >> 6) & 7;
      if ((w & 0x130) == 0x100 && mode <= 1 && opmode >= 4 && opmode <= 6) return 0;  // ADDX, ABCD, CMPM, EXG...
      if (opmode == 3) size = 2;
      if (opmode == 7) size = ((w >> 12) == 0x8 || (w >> 12) == 0xc) ? 2 : 4;
      return ea_words(mode, reg, size);
    }
    case 0xe: return sz == 3 ? ea_words(mode, reg, 2) : 0;
    default: return 0;
  }
}

// The condition codes that the two cores set differently by design after
// the instruction op (sr_a and sr_b the SRs after it): N and V of ABCD, SBCD
// and NBCD; Z, V and C of CHK; N, Z and C after a DIVU or DIVS overflow.
enum : uint16_t { kC = 1, kV = 2, kZ = 4, kN = 8 };
uint16_t flags_pinned_apart(uint32_t op, uint16_t sr_a, uint16_t sr_b) {
  if ((op & 0xf1f0) == 0xc100 || (op & 0xf1f0) == 0x8100 || (op & 0xffc0) == 0x4800) return kN | kV;
  if ((op & 0xf1c0) == 0x4180) return kZ | kV | kC;
  if ((op & 0xf0c0) == 0x80c0 && ((sr_a | sr_b) & kV)) return kN | kZ | kC;
  return 0;
}
PairCpuState without_flags(PairCpuState s, uint16_t flags) {
  s.sr &= uint16_t(~flags);
  return s;
}

// ---- fixture programs --------------------------------------------------------------

// An interrupt line asserted before a given step of the run.
struct IrqEvent {
  int before_step;
  int line;
};

struct FixtureCase {
  const char* name;
  std::vector<IrqEvent> irqs;
  int vector = -1;      // the acknowledge answer (-1 autovector)
  int max_steps = 20000;  // the run ends here at the latest
};

// The fixture programs run on both cores. Each runs until an instruction
// leaves the PC where it was (a branch or jump to itself, a stopped core)
// once its interrupts are raised, or until its step limit.
//
// Not run:
// - m68k_double_fault: rests on the address error of an odd branch target.
// - m68k_fetch_end: runs off the end of op-code memory, where what a fetch
//   gives is each core's own.
// - m68k_iface, m68k_ppc, m68k_userirq: rest on the 16-bit handler range
//   (its hooks read the previous PC, raise an interrupt, or stand in for the
//   68000 core's memory interface).
// - m68k_pair0, m68k_pair1, m68k_sched, m68k_slice_end: rest on cycle counts
//   (passes counted in a budget, slices ended by the counter).
// - smoke68k: holds no reset vectors, only proves that the assembler runs.
// - neo_*: programs for the Neo-Geo's own hardware.
// - m68020_bcd, m68020_bitfield, m68020_bounds, m68020_extras, m68020_flow,
//   m68020_movem, m68020_muldiv, m68020_system: pieces that their tests
//   enter one at a time with registers set for each, not programs.
// - m68020_frames: rests on the frames of ILLEGAL and of a word that no
//   instruction has, whose stacked address the cores set differently.
// Cut short: m68020_move runs up to its EXTB.L, which the 68020 alone has
// (the 68000 core runs 0x49C0-0x49C7 as EXT.L); m68020_arith up to its
// ABCD, whose N the two cores set differently; m68020_logic up to its
// ILLEGAL, whose vector is 0.
// Every program runs with NOPs in place of the words that the 68000 core
// alone runs (m68k_matrix: MOVE.B An, CMP.B An, ADDQ.B to An, TST An,
// 0x49C0) and of the words that end at the illegal-instruction or the
// privilege-violation vector (m68k_matrix: ILLEGAL, MOVE to SR in user
// mode; m68020_jump: RTD), for which this core stacks the address after the
// opcode word and the 68000 core the opcode's own address.
const FixtureCase kFixtures[] = {
    {"m68k_dbf", {}},
    {"m68k_divzero", {}},
    {"m68k_glue", {}},
    {"m68k_matrix", {}},
    {"m68k_stack", {}},
    {"m68k_stop_ccr", {}},
    {"m68k_topbyte", {}},
    {"m68k_irqmask", {{1, 2}, {3, 1}}},
    {"m68k_level7", {{0, 7}}},
    {"m68k_stop", {{1, 1}}},
    {"m68k_stop_x", {{2, 1}}},
    {"m68k_vector64", {{0, 3}}, 64},
    {"m68020_arith", {}, -1, 21},
    {"m68020_jump", {}},
    {"m68020_logic", {}, -1, 16},
    {"m68020_move", {}, -1, 21},
};

void PrintTo(const FixtureCase& f, std::ostream* os) { *os << f.name; }

int ack_vector = -1;
int ack_68000(int) { return ack_vector; }
int ack_68020(int) {
  m68x_state.irq_level = 0;  // taken: no longer pending, as the built-in answer does
  return ack_vector;
}

struct Outcome {
  PairCpuState regs;
  std::vector<uint8_t> ram;  // big-endian
  std::vector<PairCpuState> trace;  // after each step
  std::vector<uint32_t> one_core_words;  // addresses of 68000-core-only words run
  std::vector<uint16_t> ops;             // the opcode word of each step
};

// Runs a fixture on one core: `step` one instruction, `live` its registers,
// `irq` its interrupt input.
template <class Step, class Live, class Irq>
std::vector<PairCpuState> run_fixture(const FixtureCase& f, Step step, Live live, Irq irq) {
  std::vector<PairCpuState> trace;
  size_t next = 0;
  while (int(trace.size()) < f.max_steps) {
    int steps = int(trace.size());
    while (next < f.irqs.size() && f.irqs[next].before_step == steps) irq(f.irqs[next++].line);
    PairCpuState before = live();
    if (next == f.irqs.size() && before.stopped) break;
    step();
    trace.push_back(live());
    if (next == f.irqs.size() && trace.back().pc == before.pc) break;
  }
  return trace;
}

Outcome run_on_68000(const FixtureCase& f, const std::vector<uint8_t>& image) {
  Outcome o;
  M68kMachine m;
  EXPECT_TRUE(m.load(image)) << f.name;
  ack_vector = f.vector;
  m68000_set_irq_callback(ack_68000);
  // The targets of the illegal-instruction and privilege-violation
  // vectors: this core stacks the address after the opcode word for both,
  // the 68000 core the opcode's own address.
  uint32_t refused_at[2] = {m.lng(4 * 4), m.lng(4 * 8)};
  auto step = [&] {
    uint32_t pc = m.pc();
    if (word_kinds()[m.word(pc)] == kRuns68000) o.one_core_words.push_back(pc);
    o.ops.push_back(m.word(pc));
    m.step();
    uint32_t line = o.ops.back() >> 12;  // (line A and line F stack the opcode's address on both)
    if ((m.pc() == refused_at[0] || m.pc() == refused_at[1]) && line != 0xa && line != 0xf)
      o.one_core_words.push_back(pc);
  };
  o.trace = run_fixture(
      f, step, zolt_test::m68000_live_state,
      [](int line) { m68000_set_irq_line(line, ASSERT_LINE); });
  o.regs = zolt_test::m68000_live_state();
  for (uint32_t a = 0; a < M68kMachine::kRamSize; ++a) o.ram.push_back(m.byte(a));
  return o;
}

Outcome run_on_68020(const FixtureCase& f, const std::vector<uint8_t>& image) {
  Outcome o;
  M68020Machine m;
  EXPECT_TRUE(m.load(image, M68K_MODEL_68000)) << f.name;
  // This core keeps the condition codes over a reset (a fresh record reads
  // SR 0x2704), the 68000 core clears them (0x2700): both start from 0.
  m68x_set_ccr(0);
  ack_vector = f.vector;
  m68020_set_irq_callback(f.vector >= 0 ? ack_68020 : nullptr);
  o.trace = run_fixture(
      f, [&] { m.step(); }, zolt_test::m68020_live_state,
      [](int line) { m68020_set_irq_line(line, ASSERT_LINE); });
  o.regs = zolt_test::m68020_live_state();
  for (uint32_t a = 0; a < M68020Machine::kRamSize; ++a) o.ram.push_back(m.byte(a));
  return o;
}

class M68020CrossFixture : public testing::TestWithParam<FixtureCase> {};
INSTANTIATE_TEST_SUITE_P(All, M68020CrossFixture, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

TEST_P(M68020CrossFixture, EndsInTheSameRegistersAndMemoryOnBothCores) {
  const FixtureCase& f = GetParam();
  word_kinds();  // (its own machine, before these)
  std::vector<uint8_t> image = zolt_test::read_file(zolt_test::fixture_path(std::string(f.name) + ".bin"));
  ASSERT_FALSE(image.empty()) << f.name;
  // Words that the 68000 core runs and this core refuses, and those that
  // both refuse (stacking different addresses), become NOPs, until the
  // program reaches none.
  Outcome a;
  for (int pass = 0; pass < 16; ++pass) {
    a = run_on_68000(f, image);
    if (a.one_core_words.empty()) break;
    for (uint32_t at : a.one_core_words) {
      uint32_t words = 1 + extension_words(uint32_t(image.at(at) << 8 | image.at(at + 1)));
      for (uint32_t i = 0; i < 2 * words; i += 2) image.at(at + i) = 0x4e, image.at(at + i + 1) = 0x71;
    }
  }
  ASSERT_TRUE(a.one_core_words.empty());
  Outcome b = run_on_68020(f, image);
  EXPECT_TRUE(f.max_steps < 20000 || a.trace.size() < 20000u) << "no end found";
  for (size_t i = 0; i < a.trace.size() && i < b.trace.size(); ++i) {
    uint16_t apart = flags_pinned_apart(a.ops[i], a.trace[i].sr, b.trace[i].sr);
    if (without_flags(a.trace[i], apart) != without_flags(b.trace[i], apart)) {
      ADD_FAILURE() << "first difference after step " << i + 1 << "\n68000 core:\n"
                    << describe(a.trace[i]) << "\n68020 core:\n" << describe(b.trace[i]) << "\nbefore it:\n"
                    << (i ? describe(a.trace[i - 1]) : std::string("(the start)"));
      break;
    }
  }
  EXPECT_EQ(a.trace.size(), b.trace.size());
  EXPECT_EQ(a.regs, b.regs) << "68000 core:\n" << describe(a.regs) << "\n68020 core:\n" << describe(b.regs);
  ASSERT_EQ(a.ram.size(), b.ram.size());
  int shown = 0;
  for (size_t i = 0; i < a.ram.size() && shown < 8; ++i)
    if (a.ram[i] != b.ram[i]) {
      ADD_FAILURE() << "byte " << std::hex << i << ": 68000 core " << int(a.ram[i]) << ", 68020 core "
                    << int(b.ram[i]);
      ++shown;
    }
}

// ---- random streams ------------------------------------------------------------------

// One family a row of this core's pattern table, with the words it owns that
// both cores run as the same instruction.
struct Family {
  const HandlerPattern* row;
  std::vector<uint16_t> words;
};
// BRA.B and BSR.B with the displacement byte 0xff: always a jump to an odd
// address, where a stream is cut before it is compared.
bool always_odd_jump(uint32_t w) { return w == 0x60ff || w == 0x61ff; }

struct Families {
  std::vector<Family> list;
  std::vector<int> of_word = std::vector<int>(0x10000, -1);  // the family that owns each word
};
const Families& families() {
  static const Families f = [] {
    const auto& kinds = word_kinds();  // (which also builds the tables)
    Families out;
    for (const HandlerPattern* r = m68x_handler_pattern_table(); r->handler; ++r) {
      Family fam{r, {}};
      for (uint32_t w = 0; w < 0x10000; ++w)
        if ((w & r->mask) == r->match && m68x_dispatch_table[w] == r->handler && kinds[w] == kRunsBoth &&
            !always_odd_jump(w))
          fam.words.push_back(uint16_t(w));
      if (fam.words.empty()) continue;
      for (uint16_t w : fam.words) out.of_word[w] = int(out.list.size());
      out.list.push_back(std::move(fam));
    }
    return out;
  }();
  return f;
}

// A stream: its words at kCode, the registers it starts from and the RAM
// image around it, all from one seed.
struct Stream {
  uint32_t seed;
  std::vector<uint16_t> code;
  PairCpuState start;
  std::vector<uint8_t> image;
  bool in_code(uint32_t pc) const { return pc >= kCode && pc < kCode + 2 * code.size(); }
};

uint32_t data_value(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0: return 0;
    case 1: return rng() % 17;
    case 2: return 0x80000000u;
    case 3: return 0xffffffffu;
    case 4: return 0x7fffffffu;
    case 5: return uint32_t(int32_t(int16_t(rng())));
    case 6: return rng() & 0xff;
    default: return rng();
  }
}
// Mostly even addresses in the data area, now and then any even value, and
// seldom an odd one.
uint32_t address_value(std::mt19937& rng) {
  if (rng() % 32 == 0) return rng() | 1;
  if (rng() % 8 == 0) return rng() & ~1u;
  return 0x2000 + (rng() % 0xb000 & ~1u);
}

Stream make_stream(uint32_t seed) {
  std::mt19937 rng(seed);
  const Families& fams = families();
  Stream st;
  st.seed = seed;
  int n = 1 + int(rng() % 8);
  for (int i = 0; i < n; ++i) {
    const Family& f = fams.list[rng() % fams.list.size()];
    uint16_t w = f.words[rng() % f.words.size()];
    st.code.push_back(w);
    for (int e = extension_words(w); e > 0; --e) {
      uint16_t v = uint16_t(rng());
      if (rng() % 5) v &= 0xfffe;  // mostly even displacements and addresses
      st.code.push_back(v);
    }
  }
  for (uint32_t& d : st.start.d) d = data_value(rng);
  for (int i = 0; i < 7; ++i) st.start.a[i] = address_value(rng);
  st.start.ssp = 0xe000 + 2 * (rng() % 0x800);
  st.start.usp = 0xd000 + 2 * (rng() % 0x800);
  st.start.sr = uint16_t((rng() % 5 ? 0x2000 : 0) | (rng() % 8) << 8 | (rng() % 32));
  st.start.a[7] = st.start.sr & 0x2000 ? st.start.ssp : st.start.usp;
  st.start.pc = kCode;
  st.image.resize(M68kPair::kRamSize);
  for (uint32_t a = 0; a < M68kPair::kRamSize; a += 4) {
    uint32_t v = rng();
    std::memcpy(&st.image[a], &v, 4);
  }
  for (uint32_t v = 0; v < 256; ++v) {
    uint32_t target = handler(int(v));
    st.image[4 * v] = st.image[4 * v + 1] = 0;
    st.image[4 * v + 2] = uint8_t(target >> 8);
    st.image[4 * v + 3] = uint8_t(target);
  }
  for (size_t i = 0; i < st.code.size(); ++i) {
    st.image[kCode + 2 * i] = uint8_t(st.code[i] >> 8);
    st.image[kCode + 2 * i + 1] = uint8_t(st.code[i]);
  }
  return st;
}

std::string show(const Stream& st) {
  std::string out = string_printf("seed %u, words at %04x:", st.seed, kCode);
  for (uint16_t w : st.code) string_appendf(out, " %04x", w);
  return out + "\nfrom:\n" + describe(st.start);
}

struct StepRecord {
  PairCpuState regs;
  zolt_test::PairAccessNotes notes;
  uint16_t op;
};

// A stream on one core, up to `limit` instructions. It ends before a word
// that one of the cores refuses, where the PC leaves the stream (a branch or
// an exception) or the core stops, and after an instruction that sets T1 or
// writes into the stream or the vectors.
std::vector<StepRecord> run_stream(M68kPair& pair, int core, const Stream& st, size_t limit) {
  pair.load(core, st.image);
  pair.watch(kCode, kCode + 2 * uint32_t(st.code.size()));
  pair.set_state(core, st.start);
  std::vector<StepRecord> out;
  PairCpuState s = st.start;
  while (out.size() < limit && st.in_code(s.pc) && !s.stopped) {
    uint16_t op = pair.word(core, s.pc);
    if (word_kinds()[op] != kRunsBoth) break;
    pair.clear_notes(core);
    pair.step(core);
    s = pair.state(core);
    out.push_back({s, pair.notes(core), op});
    const zolt_test::PairAccessNotes& n = out.back().notes;
    if (n.odd || n.watched || n.vectors || (s.sr & 0x8000) || (core == 0 && s.pc == handler(3))) break;
  }
  return out;
}

// The first bytes in which two RAM images differ.
std::string ram_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < a.size() && shown < 8; ++i)
    if (a[i] != b[i]) string_appendf(out, "%s%04zx: %02x / %02x", shown++ ? ", " : "", i, a[i], b[i]);
  return out;
}

// Runs one stream on both cores and compares them after every instruction
// and the RAM at the end; "" when they agree, else what differs. `reached`
// counts the families of the instructions compared.
std::string cross_check(M68kPair& pair, const Stream& st, std::vector<int>& reached, int& compared) {
  constexpr size_t kLimit = 48;
  std::vector<StepRecord> a = run_stream(pair, 0, st, kLimit), b = run_stream(pair, 1, st, kLimit);
  size_t end = 0;
  uint16_t apart = 0;
  bool cut = false;
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    // Masked: an odd word or long address (the 68000 core takes an address
    // error on a jump, or moves the aligned word), the stream is cut before.
    if (a[k].notes.odd || b[k].notes.odd || a[k].regs.pc == handler(3)) {
      cut = true;
      break;
    }
    apart = flags_pinned_apart(a[k].op, a[k].regs.sr, b[k].regs.sr);
    if (without_flags(a[k].regs, apart) != without_flags(b[k].regs, apart))
      return string_printf("after instruction %zu (%04x):\n68000 core:\n", k + 1, a[k].op) + describe(a[k].regs) +
             "\n68020 core:\n" + describe(b[k].regs) + "\nbefore it:\n" + (k ? describe(a[k - 1].regs) : "(the start)");
    end = k + 1;
    ++reached[size_t(families().of_word[a[k].op])];
    if ((a[k].regs.sr ^ b[k].regs.sr) & apart) {
      cut = true;
      break;
    }
    if (a[k].notes.watched || b[k].notes.watched || a[k].notes.vectors || b[k].notes.vectors) {
      cut = true;
      break;
    }
  }
  if (!cut && a.size() != b.size())
    return string_printf("the 68000 core ran %zu instructions, the 68020 core %zu", a.size(), b.size());
  compared += int(end);
  if (end < a.size() || end < b.size()) {
    a = run_stream(pair, 0, st, end);
    b = run_stream(pair, 1, st, end);
  }
  std::vector<uint8_t> ra = pair.ram(0), rb = pair.ram(1);
  if (end > 0) {
    const PairCpuState& last = a[end - 1].regs;
    uint32_t sp = last.ssp & (M68kPair::kRamSize - 1);
    // Masked: the privilege violation stacks the address after the opcode
    // word on this core, the opcode's own address on the 68000 core.
    if (last.pc == handler(8) && sp + 6 <= ra.size()) {
      uint32_t pa = uint32_t(ra[sp + 2] << 24 | ra[sp + 3] << 16 | ra[sp + 4] << 8 | ra[sp + 5]);
      uint32_t pb = uint32_t(rb[sp + 2] << 24 | rb[sp + 3] << 16 | rb[sp + 4] << 8 | rb[sp + 5]);
      if (pb == pa + 2) std::memcpy(&rb[sp + 2], &ra[sp + 2], 4);
    }
    // Masked: the condition codes in the SR that CHK stacks.
    if (last.pc == handler(6) && apart && sp + 2 <= ra.size()) {
      if ((ra[sp + 1] ^ rb[sp + 1]) & ~apart) return "CHK stacked another SR";
      rb[sp + 1] = ra[sp + 1];
    }
  }
  if (ra != rb) return "RAM (68000 core / 68020 core): " + ram_difference(ra, rb);
  return "";
}

// Streams of 68000 instructions from every family, with random extension
// words, registers and memory, on both cores from one state. Masked by
// design (the two cores' own rules, not faults):
// - cycles, and the order and width of bus accesses (only RAM is compared);
// - odd word, long, stack and jump addresses: the 68000 core takes an
//   address error on a jump and moves the aligned word on a data access,
//   this core has neither; the stream is cut before such an instruction;
// - T1 set: the stream ends after the instruction that sets it;
// - writes into the stream's own words or the vectors: the prefetch models
//   differ, the stream ends after the writing instruction;
// - the flags the two cores pin differently (N and V of ABCD, SBCD and
//   NBCD; Z, V and C of CHK, also in the SR it stacks; N, Z and C after a
//   DIVU or DIVS overflow): compared without them, the stream ending there
//   when they differ;
// - the words one core runs and the other refuses (listed above, among them
//   0x7100-0x71FF) are never run, nor the words both refuse;
// - the address that a privilege violation stacks (this core the address
//   after the opcode word, the 68000 core the opcode's own).
TEST(M68020CrossStreams, RandomStreamsEndAlikeOnBothCores) {
  const Families& fams = families();
  ASSERT_GT(fams.list.size(), 1000u);
  M68kPair pair;
  ASSERT_TRUE(pair.start());
  std::vector<int> reached(fams.list.size(), 0);
  int compared = 0, failures = 0;
  constexpr uint32_t kStreams = 6000;
  for (uint32_t seed = 1; seed <= kStreams && failures < 5; ++seed) {
    Stream st = make_stream(seed);
    std::string diff = cross_check(pair, st, reached, compared);
    if (!diff.empty()) {
      ++failures;
      ADD_FAILURE() << show(st) << "\n" << diff;
    }
  }
  EXPECT_GT(compared, int(kStreams));
  std::string missing;
  int unreached = 0;
  for (size_t f = 0; f < fams.list.size(); ++f)
    if (!reached[f] && ++unreached <= 20)
      string_appendf(missing, " %04x/%04x", fams.list[f].row->match, fams.list[f].row->mask);
  EXPECT_EQ(unreached, 0) << "families never compared (match/mask):" << missing;
}

}  // namespace
