// Logic: AND, ANDI, OR, ORI, EOR, EORI, NOT, and the immediate forms to the
// CCR and to the SR. Results set N and Z, clear V and C and keep X; an
// immediate comes before the destination's extension words.
#include <array>
#include <utility>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

enum Op { AND, OR, EOR };
// The forms of each operation: <ea>,Dn, Dn,<ea>, the immediate, and NOT.
enum Fam { TO_DN, TO_EA, IMMED, NOT };

// Works on full 32-bit values; op_logic masks the result to the operand size afterwards.
template <int OP> inline uint32_t apply(uint32_t a, uint32_t b) {
  if constexpr (OP == AND) return a & b;
  else if constexpr (OP == OR) return a | b;
  else return a ^ b;
}

// Leaves out An, immediates and PC-relative operands, none of which can be written as a
// destination.
constexpr bool alterable(int ea) { return ea == DN || (is_memory(ea) && !is_pcrel(ea)); }
// An has no byte form. PI7 and PD7 are separate forms only at byte size, where A7 steps by 2 to
// stay even; at word and long size the plain PI and PD forms cover A7 as well.
constexpr bool size_ok(int sz, int ea) { return sz == 1 ? ea != AN : ea != PI7 && ea != PD7; }
// Both the row count and the row builder use this test, so the two stay in step. EOR has no
// <ea>,Dn form, and Dn,Dm is accepted as a destination form for EOR alone: for AND and OR those
// opcode words belong to other instructions such as ABCD and SBCD.
constexpr bool form_ok(int fam, int op, int sz, int ea) {
  if (!size_ok(sz, ea)) return false;
  switch (fam) {
    case TO_DN: return op != EOR && ea != AN;
    case TO_EA: return alterable(ea) && (ea != DN || op == EOR);
    default: return alterable(ea);  // IMMED, NOT
  }
}

template <int FAM, int OP, int SZ, int EA> void op_logic() {
  if constexpr (form_ok(FAM, OP, SZ, EA)) {
    if constexpr (FAM == TO_DN) {
      const uint32_t r = apply<OP>(read_ea<SZ, EA>(reg_y()), S.regs[reg_x()]) & size_mask<SZ>();
      set_dreg<SZ>(reg_x(), r);
      set_logic<SZ>(r);
    } else {
      // NOT has no second operand, so s stays 0 and is not used.
      uint32_t s = 0;
      if constexpr (FAM == TO_EA) s = S.regs[reg_x()];
      else if constexpr (FAM == IMMED) s = fetch_imm<SZ>();
      if constexpr (EA == DN) {
        const uint32_t d = S.regs[reg_y()];
        // The mask drops the high bits that ~d sets: NOT.B of 0x0f gives 0xfffffff0, cut to 0xf0.
        // set_dreg then replaces just the sized part of Dn.
        const uint32_t r = (FAM == NOT ? ~d : apply<OP>(s, d)) & size_mask<SZ>();
        set_dreg<SZ>(reg_y(), r);
        set_logic<SZ>(r);
      } else {
        // The address is formed once and used for both the read and the write, since a second call
        // would step a postincrement or predecrement register again. It must also follow
        // fetch_imm, or the immediate would be taken as an extension word.
        const uint32_t a = ea_address<SZ, EA>(reg_y());
        const uint32_t d = read<SZ>(a);
        const uint32_t r = (FAM == NOT ? ~d : apply<OP>(s, d)) & size_mask<SZ>();
        set_logic<SZ>(r);
        write<SZ>(a, r);
      }
    }
  }
}

// The immediate to the CCR: not privileged, no interrupt check.
template <int OP> void op_ccr() { m68x_set_ccr(apply<OP>(m68x_get_sr() & 0xff, m68x_fetch_ext())); }
// The immediate to the SR: privileged (the violation before the immediate
// is fetched), the stack switch of the new mode, then a pending interrupt
// above the new mask is taken.
template <int OP> void op_sr() {
  if (!supervisor_or_trap()) return;
  const uint32_t imm = m68x_fetch_ext();
  // Example: ANDI #0xf8ff with SR at 0x2700 gives 0x2000, which stays in supervisor mode and drops
  // the interrupt mask from 7 to 0.
  m68x_set_sr(apply<OP>(m68x_get_sr(), imm));
  take_pending_interrupt();
}

// Base cycles (68000, 68010, 020 models) by form.
struct Cyc {
  uint8_t c[3];
};
// Long operands cost more on the first two models, while the 020 figure changes with size only for
// an immediate.
constexpr Cyc src_cycles(int ea, bool l) {  // <ea>,Dn
  switch (ea) {
    case DN: case AN: return l ? Cyc{6, 6, 2} : Cyc{4, 4, 2};
    case AI: case PI: case PI7: return l ? Cyc{14, 14, 6} : Cyc{8, 8, 6};
    case PD: case PD7: return l ? Cyc{16, 16, 7} : Cyc{10, 10, 7};
    case DI: case PCDI: return l ? Cyc{18, 18, 7} : Cyc{12, 12, 7};
    case IX: case PCIX: return l ? Cyc{20, 20, 9} : Cyc{14, 14, 9};
    case AW: return l ? Cyc{18, 18, 6} : Cyc{12, 12, 6};
    case AL: return l ? Cyc{22, 22, 6} : Cyc{16, 16, 6};
    default: return l ? Cyc{16, 14, 6} : Cyc{10, 8, 4};  // IMM
  }
}
constexpr Cyc mem_cycles(int ea, bool l) {  // Dn,<ea> and NOT to memory
  switch (ea) {
    case AI: case PI: case PI7: return l ? Cyc{20, 20, 8} : Cyc{12, 12, 8};
    case PD: case PD7: return l ? Cyc{22, 22, 9} : Cyc{14, 14, 9};
    case DI: return l ? Cyc{24, 24, 9} : Cyc{16, 16, 9};
    case IX: return l ? Cyc{26, 26, 11} : Cyc{18, 18, 11};
    case AW: return l ? Cyc{24, 24, 8} : Cyc{16, 16, 8};
    default: return l ? Cyc{28, 28, 8} : Cyc{20, 20, 8};  // AL
  }
}
// The operation matters only for a long immediate to Dn, where AND takes 14 cycles on the 68000
// and OR and EOR take 16.
constexpr Cyc imm_cycles(int op, int ea, bool l) {
  switch (ea) {
    case DN: return l ? (op == AND ? Cyc{14, 14, 2} : Cyc{16, 14, 2}) : Cyc{8, 8, 2};
    case AI: case PI: case PI7: return l ? Cyc{28, 28, 8} : Cyc{16, 16, 8};
    case PD: case PD7: return l ? Cyc{30, 30, 9} : Cyc{18, 18, 9};
    case DI: return l ? Cyc{32, 32, 9} : Cyc{20, 20, 9};
    case IX: return l ? Cyc{34, 34, 11} : Cyc{22, 22, 11};
    case AW: return l ? Cyc{32, 32, 8} : Cyc{20, 20, 8};
    default: return l ? Cyc{36, 36, 8} : Cyc{24, 24, 8};  // AL
  }
}
// NOT on Dn shares the register source timing (4, or 6 for long); EOR.L Dn,Dm has its own, 8 on
// the 68000.
constexpr Cyc cycles(int fam, int op, int sz, int ea) {
  const bool l = sz == 4;
  if (fam == TO_DN) return src_cycles(ea, l);
  if (fam == IMMED) return imm_cycles(op, ea, l);
  if (ea == DN) return op == EOR && fam == TO_EA ? (l ? Cyc{8, 6, 2} : Cyc{4, 4, 2}) : src_cycles(DN, l);
  return mem_cycles(ea, l);
}

// The size goes in bits 6-7 and, for the register forms, bit 8 gives the direction: AND.L Dn,<ea>
// is 0xc000 | 0x100 | 0x80 = 0xc180.
constexpr uint32_t base_of(int fam, int op, int sz) {
  const uint32_t s = sz == 1 ? 0x00 : sz == 2 ? 0x40 : 0x80;
  if (fam == NOT) return 0x4600 | s;
  if (fam == IMMED) return (op == AND ? 0x0200 : op == OR ? 0x0000 : 0x0a00) | s;
  const uint32_t line = op == AND ? 0xc000 : op == OR ? 0x8000 : 0xb000;
  return line | (fam == TO_EA ? 0x100 : 0) | s;
}

template <int FAM, int OP, int SZ, int EA> constexpr HandlerPattern logic_row() {
  if constexpr (form_ok(FAM, OP, SZ, EA)) {
    const Cyc c = cycles(FAM, OP, SZ, EA);
    // Bits 9-11 are part of the opcode for the immediates and NOT. In the other forms they hold
    // the Dn number and are left out of the mask, so one row matches all eight registers.
    const uint32_t fixed = FAM == IMMED || FAM == NOT ? 0xffc0 : 0xf1c0;
    return m68x_row(op_logic<FAM, OP, SZ, EA>, fixed | ea_field_mask(EA), base_of(FAM, OP, SZ) | ea_field(EA), c.c[0],
                    c.c[1], c.c[2]);
  } else {
    // make_logic_rows names this template even for rejected forms, so it has to compile for them;
    // the empty row is not stored.
    return HandlerPattern{};
  }
}

template <int FAM, int OP> constexpr size_t logic_count() {
  size_t n = 0;
  for (int sz : {1, 2, 4})
    for (int ea = 0; ea < EA_FORMS; ++ea) n += form_ok(FAM, OP, sz, ea);
  return n;
}
// Index i runs through all forms at byte size, then word, then long: EA_FORMS + 3 is form 3 at
// word size.
constexpr int size_of(size_t i) { return i / EA_FORMS == 0 ? 1 : i / EA_FORMS == 1 ? 2 : 4; }

template <int FAM, int OP, size_t... I> constexpr auto make_logic_rows(std::index_sequence<I...>) {
  std::array<HandlerPattern, logic_count<FAM, OP>()> out{};
  size_t n = 0;
  ((form_ok(FAM, OP, size_of(I), int(I % EA_FORMS)) ? void(out[n++] = logic_row<FAM, OP, size_of(I), int(I % EA_FORMS)>())
                                                     : void()),
   ...);
  return out;
}

constexpr auto kIdx = std::make_index_sequence<3 * EA_FORMS>{};
constexpr auto and_dn = make_logic_rows<TO_DN, AND>(kIdx);
constexpr auto and_ea = make_logic_rows<TO_EA, AND>(kIdx);
constexpr auto andi = make_logic_rows<IMMED, AND>(kIdx);
constexpr auto or_dn = make_logic_rows<TO_DN, OR>(kIdx);
constexpr auto or_ea = make_logic_rows<TO_EA, OR>(kIdx);
constexpr auto ori = make_logic_rows<IMMED, OR>(kIdx);
// OR only fills the template parameter here; the NOT paths ignore the operation.
constexpr auto not_rows = make_logic_rows<NOT, OR>(kIdx);
constexpr auto eor_ea = make_logic_rows<TO_EA, EOR>(kIdx);
constexpr auto eori = make_logic_rows<IMMED, EOR>(kIdx);
// 35 source forms (13 byte, 11 word, 11 long), 23 memory destinations (9, 7, 7) and 26 immediates
// (10, 8, 8).
static_assert(and_dn.size() + and_ea.size() + andi.size() == 84);
static_assert(or_dn.size() + or_ea.size() + ori.size() + not_rows.size() == 110);
static_assert(eor_ea.size() + eori.size() == 52);

// These words are the immediate opcodes with 0x3c in the EA field, at byte size for the CCR and
// word size for the SR. alterable() rejects that field, so the generated rows do not overlap them.
constexpr HandlerPattern sr_rows[] = {
    m68x_row(op_ccr<AND>, 0xffff, 0x023c, 20, 16, 12), m68x_row(op_sr<AND>, 0xffff, 0x027c, 20, 16, 12),
    m68x_row(op_ccr<OR>, 0xffff, 0x003c, 20, 16, 12),  m68x_row(op_sr<OR>, 0xffff, 0x007c, 20, 16, 12),
    m68x_row(op_ccr<EOR>, 0xffff, 0x0a3c, 20, 16, 12), m68x_row(op_sr<EOR>, 0xffff, 0x0a7c, 20, 16, 12),
};

// Passes on a pointer into the array, so the argument must have static storage, as the tables
// above do.
template <size_t N> constexpr M68xRowList list(const std::array<HandlerPattern, N>& a) { return {a.data(), N}; }

}  // namespace

// The bound is explicit: leaving out a list still compiles and ends the array with an empty entry.
const M68xRowList m68x_rows_logic[10] = {list(and_dn), list(and_ea), list(andi),   list(or_dn),
                                         list(or_ea),  list(ori),    list(not_rows), list(eor_ea),
                                         list(eori),   m68x_rows(sr_rows)};
