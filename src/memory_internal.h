// Records shared by the files of the memory system.
#pragma once

#include <cstdint>

#include "driver.h"
#include "memory.h"

// One direction of a MemoryTableSet: the table block (level-1 table followed
// by the subtables) and its handler table.
struct MemoryTablePart {
  uint8_t* table = nullptr;
  int subtables_in_use = 0;
  int subtables_allocated = 0;
  HandlerTable* handlers = nullptr;
};

struct MemoryTableSet {
  int cpu = 0;
  int space = MEMSPACE_MEM;
  int address_bits = 0;
  int data_width = 0;  // 8, 16 or 32
  int effective_bits = 0;
  int s = 0, l1 = 0, l2 = 0;
  uint32_t address_mask = 0;
  MemoryTablePart read, write;
};

// The op-code words that a full op-code base derivation left: the result of
// the next derivation for the same read index, op-code distance and map
// generation, so that a CPU coming back to its page takes them back without
// the derivation's search for the host block.
struct SavedOpcodeState {
  uint64_t generation = 0;  // 0: nothing saved
  uint32_t entry = 0;
  MemoryOpcodeWords words{};
};

struct MemoryCpuRecord {
  uint8_t* region_base = nullptr;  // op-code source
  uint8_t* ram_base = nullptr;     // data and argument source
  uint32_t region_length = 0;      // bytes behind ram_base
  uint32_t opcode_length = 0;      // bytes behind region_base
  opbase_handler opbase = nullptr;
  MemoryTableSet mem, port;
  // The page pointers of a d16be_a24 CPU (PAGE16_A24_COUNT each), else none.
  uint8_t** page_read = nullptr;
  uint8_t** page_write = nullptr;
  uint32_t opcode_data_start = 0, opcode_data_end = 0;
  SavedOpcodeState saved_opcode;
  // The active context that a switch to the CPU sets (its tables, masks and
  // override, the region bases and their blocks), made again when the map
  // generation has moved on.
  MemoryActiveContext switch_context{};
  uint64_t switch_generation = 0;
  // The op-code base function whose derivation memory_switch_context_at
  // may take the short way for (one of the family with this CPU's table
  // geometry), else null.
  void (*run_opbase)(uint32_t pc) = nullptr;
  // The whole active context that memory_switch_context_at last gave the
  // CPU for a PC of read index run_context.words.entry (the switch image
  // with the saved op-code words of that index), good while the map
  // generation stays run_generation; 0: none.
  MemoryActiveContext run_context{};
  uint64_t run_generation = 0;
  int run_shift = 0;  // the shift of a CPU address to its level-1 read-table slot
};

struct BankInfo {
  uint8_t used = 0;
  uint8_t cpu = 0;  // 0xff: named by a map
  uint32_t base = 0;  // CPU address that a sparse bank backs
  uint32_t read_offset = 0, write_offset = 0;
  uint32_t read_length = 0, write_length = 0;  // bytes of the range last installed
};

struct ExtMemoryBlock {
  uint32_t start = 0, end = 0;
  uint8_t region = 0;
  uint8_t* data = nullptr;
};

enum { MAX_EXT_MEMORY_BLOCKS = 64, MAX_BANKS = 24, MAX_SUBTABLES = 64 };

namespace memory_internal {

extern MemoryCpuRecord cpudata[MAX_CPU];
extern BankInfo bankdata[MAX_BANKS + 1];
extern ExtMemoryBlock ext_memory[MAX_EXT_MEMORY_BLOCKS + 1];
extern int total_cpus;
// CPU whose context the active words hold, -1 none.
inline int& active_cpu = memory_active.words.cpu;

// Counts the changes to anything an op-code base derivation reads besides
// the read table's index (bank bases, handler offsets, block bounds, op-code
// regions, overrides); a saved op-code state of another count is stale.
extern uint64_t map_generation;
inline void map_changed() { map_generation++; }

// The CPU whose switch image (MemoryCpuRecord::switch_context) the active
// context still is, word for word, since memory_switch_context copied it,
// while the op-code entry stays the image's OPCODE_ENTRY_REDERIVE: every
// op-code base derivation and every run context sets a table index there,
// and whatever else writes the active context sets -1. A switch to that
// CPU then has nothing to copy.
extern int switch_image_cpu;
inline void active_context_changed() { switch_image_cpu = -1; }
inline bool active_is_switch_image(int cpu) {
  return switch_image_cpu == cpu && memory_active.words.entry == OPCODE_ENTRY_REDERIVE;
}

// The active CPU's RAM block, for the built-in handlers.
inline uint8_t*& active_ram = memory_active.words.ram;
inline uint32_t& active_ram_length = memory_active.words.ram_length;
inline int& active_address_bits = memory_active.words.address_bits;

// The CPU's type number without flags, and its slot.
int cpu_type_of(int cpu);
const CpuSlot* cpu_slot(int cpu);

// Recomputes every page pointer of every CPU (after a table fill or a
// handler install), or those of the pages that a bank serves (after the
// bank's base changed).
void build_pages();
void update_bank_pages(int bank);

// Recomputes the op-code fetch bounds after opcode_base or opcode_arg_base
// changed; index is the read-table index the bases came from.
void update_opcode_bounds(int index);

// A member of the op-code base family: its bus width and address bits, and
// the level-1 and subtable bits of its lookup.
struct OpbaseMember {
  int bus, bits, l1, l2;
  void (*fn)(uint32_t pc);
};
// The family's member that fn is; null when fn is none of them.
const OpbaseMember* opbase_member(void (*fn)(uint32_t pc));

// The built-in handler tables' static entries.
void init_static_handlers();

// Host address that a bank's base pointer falls into: [lo, hi) of the
// containing region or block; false when none contains it.
bool find_host_block(const uint8_t* p, uintptr_t& lo, uintptr_t& hi);

// A map entry that carries the map's kind (a marker), and the end entry.
inline bool is_marker(uint32_t start, uint32_t second) {
  return start == MEMPORT_MARKER && second != 0 && second != 0xffffffff;
}
inline bool is_end(uint32_t start, uint32_t second) { return start == MEMPORT_MARKER && second == 0; }

// Entries before the end entry, markers included.
template <typename Entry>
int map_length(const Entry* map) {
  int n = 0;
  if (map)
    while (!is_end(map[n].start, map[n].end)) n++;
  return n;
}

}  // namespace memory_internal

// The switch of a CPU about to run from pc (for the CPU interface): the same
// as memory_switch_context followed by set_op_base(pc), the CPU's op-code
// base function (the same one at every call for the CPU). When the CPU comes
// back to a PC of the read index of its last such switch with nothing
// changed, the result is that switch's again (the region and table words,
// and the saved op-code words of the index), kept for a PC in a page that
// the level-1 read table names whole. (Only a switch through run_opbase
// keeps it, so a current one needs no second look at the function.)
void memory_switch_context_run(int cpu, void (*set_op_base)(uint32_t pc), uint32_t pc);

// memory_switch_context, with the switch to a CPU whose image is current
// inline: the image copied into the active context unless it is there
// already (as a second call into the CPU between two slices finds it).
[[gnu::always_inline]] inline void memory_switch_context_inline(int cpu) {
  using namespace memory_internal;
  if (static_cast<unsigned>(cpu) < static_cast<unsigned>(total_cpus)) [[likely]] {
    const MemoryCpuRecord& r = cpudata[cpu];
    if (r.switch_generation == map_generation) [[likely]] {
      if (!active_is_switch_image(cpu)) {
        memory_active = r.switch_context;
        switch_image_cpu = cpu;
      }
      bank_base[STATIC_RAM] = r.ram_base;
      return;
    }
  }
  memory_switch_context(cpu);
}
[[gnu::always_inline]] inline void memory_switch_context_at(int cpu, void (*set_op_base)(uint32_t pc), uint32_t pc) {
  using namespace memory_internal;
  if (static_cast<unsigned>(cpu) < static_cast<unsigned>(total_cpus)) [[likely]] {
    const MemoryCpuRecord& r = cpudata[cpu];
    if (r.run_generation == map_generation) [[likely]] {
      // The index set_op_base would look up (the tables are the map's; a
      // PC in a page of a subtable takes the full way).
      uint32_t e = r.mem.read.table[(pc & r.mem.address_mask) >> r.run_shift];
      if (e == r.run_context.words.entry) [[likely]] {
        memory_active = r.run_context;
        bank_base[STATIC_RAM] = r.ram_base;
        return;
      }
    }
  }
  memory_switch_context_run(cpu, set_op_base, pc);
}

// The state registry's entry points that the registration calls; tests may
// point them elsewhere to see what is registered.
struct MemoryStateRegistrar {
  void (*add_u8)(const char* module, int instance, const char* name, uint8_t* data, unsigned count);
  void (*add_u16)(const char* module, int instance, const char* name, uint16_t* data, unsigned count);
  void (*add_u32)(const char* module, int instance, const char* name, uint32_t* data, unsigned count);
  // An entry whose memory is wherever *base points when it is saved or
  // loaded, count elements of width bits.
  void (*add_through)(const char* module, int instance, const char* name, uint8_t* const* base, int width,
                      unsigned count);
};
extern MemoryStateRegistrar memory_state_registrar;

void memory_register_state();
void memory_state_add_range(uint32_t start, uint32_t end, uint32_t flags);
void memory_state_register_range(int cpu, uint32_t start, uint32_t end);
