// The op-code-base family and the table of memory accessor widths; the data
// accessors themselves are inline in memory.h.
#include "cpuintrf.h"
#include "log.h"
#include "memory.h"
#include "memory_internal.h"

namespace memory_detail {

namespace {

// The saved words are what a derivation for index e would give now when
// they were derived under this map generation for the same index and the
// same distance between op-code and argument memory.
inline bool saved_opcode_fits(const SavedOpcodeState& s, uint32_t e) {
  return s.generation == memory_internal::map_generation && s.entry == e &&
         opcode_base - opcode_arg_base == s.words.base - s.words.arg_base;
}

}  // namespace

// The full derivation for index e of the new PC.
template <int Bus, int Bits>
[[gnu::noinline]] void derive_opbase(uint32_t e) {
  using G = Geometry<Bus, Bits>;
  opcode_entry = e;
  const HandlerTable& h = memory_handler_tables[MEMSPACE_MEM][MEMDIR_READ][G::width_index];
  uintptr_t base;
  if (e >= STATIC_RAM && e <= STATIC_RAMROM) {
    base = reinterpret_cast<uintptr_t>(bank_base[STATIC_RAM]) - h.offset[e];
  } else if (e >= STATIC_BANK1 && e <= STATIC_BANKMAX) {
    base = reinterpret_cast<uintptr_t>(bank_base[e]) - h.offset[e];
  } else {
    log_printf("cpu #%d (PC=%08X): warning - op-code execute on mapped I/O\n", cpu_getactivecpu(),
               activecpu_get_reg(REG_PC));
    return;
  }
  opcode_base = opcode_base - opcode_arg_base + base;
  opcode_arg_base = base;
  memory_internal::update_opcode_bounds(static_cast<int>(e));
  int cpu = memory_internal::active_cpu;
  if (cpu >= 0) memory_internal::cpudata[cpu].saved_opcode = {memory_internal::map_generation, e, memory_active.opcode};
}

// An override first; then the saved words when they fit, else the full
// derivation.
template <int Bus, int Bits>
void set_opbase(uint32_t pc) {
  if (cur_opbase_override) [[unlikely]] {
    int32_t result = cur_opbase_override(static_cast<int32_t>(pc));
    memory_internal::active_context_changed();  // (the override may call anything)
    if (result == -1) {  // the override set the bases itself
      memory_opcode_window();
      return;
    }
    pc = static_cast<uint32_t>(result);
  }
  uint32_t e = lookup<Bus, Bits>(cur_memory_read_table, masked<MEMSPACE_MEM, Bits>(pc));
  int cpu = memory_internal::active_cpu;
  if (cpu >= 0) [[likely]] {
    const SavedOpcodeState& saved = memory_internal::cpudata[cpu].saved_opcode;
    if (saved_opcode_fits(saved, e)) [[likely]] {
      opcode_entry = e;
      memory_active.opcode = saved.words;
      return;
    }
  }
  derive_opbase<Bus, Bits>(e);
}

}  // namespace memory_detail

// The family's members: tag, bus width and address bits.
#define ZOLT_OPBASE_FAMILY(X) \
  X(8, 8, 16)                 \
  X(8, 8, 20)                 \
  X(8, 8, 21)                 \
  X(8, 8, 24)                 \
  X(16be, 16, 16)             \
  X(16be, 16, 24)             \
  X(16be, 16, 32)             \
  X(16le, 16, 16)             \
  X(16le, 16, 17)             \
  X(16le, 16, 24)             \
  X(16le, 16, 29)             \
  X(16le, 16, 32)             \
  X(32be, 32, 24)             \
  X(32be, 32, 29)             \
  X(32be, 32, 32)             \
  X(32le, 32, 26)             \
  X(32le, 32, 29)             \
  X(32le, 32, 32)             \
  X(32be, 32, 18)

#define ZOLT_OPBASE(tag, bus, bits) \
  void memory_set_opbase_d##tag##_a##bits(uint32_t pc) { memory_detail::set_opbase<bus, bits>(pc); }
ZOLT_OPBASE_FAMILY(ZOLT_OPBASE)
#undef ZOLT_OPBASE

const memory_internal::OpbaseMember* memory_internal::opbase_member(void (*fn)(uint32_t pc)) {
#define ZOLT_MEMBER(tag, b, n) \
  {b, n, memory_detail::Geometry<b, n>::l1, memory_detail::Geometry<b, n>::l2, memory_set_opbase_d##tag##_a##n},
  static const OpbaseMember members[] = {ZOLT_OPBASE_FAMILY(ZOLT_MEMBER)};
#undef ZOLT_MEMBER
  for (const OpbaseMember& m : members)
    if (m.fn == fn) return &m;
  return nullptr;
}

const ReadmemToBits readmem_to_bits[19] = {
    {16, memory_readbyte_d8_a16},     {20, memory_readbyte_d8_a20},     {21, memory_readbyte_d8_a21},
    {24, memory_readbyte_d8_a24},     {16, memory_readbyte_d16be_a16},  {24, memory_readbyte_d16be_a24},
    {32, memory_readbyte_d16be_a32},  {16, memory_readbyte_d16le_a16},  {17, memory_readbyte_d16le_a17},
    {24, memory_readbyte_d16le_a24},  {29, memory_readbyte_d16le_a29},  {32, memory_readbyte_d16le_a32},
    {24, memory_readbyte_d32be_a24},  {29, memory_readbyte_d32be_a29},  {32, memory_readbyte_d32be_a32},
    {26, memory_readbyte_d32le_a26},  {29, memory_readbyte_d32le_a29},  {32, memory_readbyte_d32le_a32},
    {18, memory_readbyte_d32be_a18},
};
