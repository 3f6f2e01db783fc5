// The memory system: per-CPU handler tables built from the memory and port
// maps, backing memory for ranges outside a CPU's region, the installers and
// the active CPU's memory context.
#include "memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "cpuintrf.h"
#include "driver.h"
#include "log.h"
#include "memory_internal.h"

// The active context.
namespace {
// Static storage leaves these entries null, and a null entry stands for a page without a direct
// pointer. CPUs with no page tables of their own are given this array, so the context's page
// arrays can be indexed without a null test.
uint8_t* no_pages[PAGE16_A24_COUNT];  // every page through the tables
}  // namespace
MemoryActiveContext memory_active = {
    {-1, 0, nullptr, 0, OPCODE_ENTRY_REDERIVE, nullptr, nullptr, nullptr, nullptr, no_pages, no_pages, nullptr, 0, 0},
    {}};
uint8_t* bank_base[STATIC_COUNT] = {};
// Indexed by space, direction and width, not by CPU: CPUs of equal width share function slots and
// range starts, so an install for one can change what another uses.
HandlerTable memory_handler_tables[2][2][3];

namespace memory_internal {

MemoryCpuRecord cpudata[MAX_CPU];
BankInfo bankdata[MAX_BANKS + 1];
ExtMemoryBlock ext_memory[MAX_EXT_MEMORY_BLOCKS + 1];
int total_cpus = 0;
uint64_t map_generation = 1;
int switch_image_cpu = -1;

const CpuSlot* cpu_slot(int cpu) {
  if (!Machine->machine || cpu < 0 || cpu >= MAX_CPU) return nullptr;
  return &Machine->machine->cpu[cpu];
}

int cpu_type_of(int cpu) {
  const CpuSlot* slot = cpu_slot(cpu);
  return slot ? (slot->cpu_type & ~CPU_FLAGS_MASK) & 0xff : CPU_DUMMY;
}

// Looks for the host block that holds p: first in the loaded regions, then in the backing blocks,
// then in the CPUs' op-code regions. lo and hi are written only on a match, hi being one past the
// last byte, so callers set them beforehand.
bool find_host_block(const uint8_t* p, uintptr_t& lo, uintptr_t& hi) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (!p) return false;
  auto inside = [&](const uint8_t* base, uint64_t length) {
    uintptr_t b = reinterpret_cast<uintptr_t>(base);
    if (!base || a < b || a - b >= length) return false;
    lo = b;
    hi = b + length;
    return true;
  };
  for (const MemoryRegion& r : Machine->regions)
    if (inside(r.base, r.length)) return true;
  for (int i = 0; i < MAX_EXT_MEMORY_BLOCKS && ext_memory[i].data; i++)
    if (inside(ext_memory[i].data, uint64_t(ext_memory[i].end) - ext_memory[i].start + 1)) return true;
  for (const MemoryCpuRecord& r : cpudata)
    if (inside(r.region_base, r.opcode_length)) return true;
  return false;
}

namespace {

// Where page n of a CPU's space lies for one direction, or none: only RAM
// and banks are served directly (as the accessors serve them), and only
// from an even range start, so that the aligned words stay the same.
uint8_t* page_pointer(const MemoryCpuRecord& r, int dir, uint32_t e, uint32_t n) {
  // An entry above STATIC_RAM, such as a subtable selector, has no single flat memory behind it,
  // so its page stays null and goes through the tables.
  if (e == STATIC_INVALID || e > STATIC_RAM) return nullptr;
  uint8_t* base = e == STATIC_RAM ? r.ram_base : bank_base[e];
  if (!base) return nullptr;
  // The offset is the address where the bank's range starts. With 2048-byte pages, page 0x21
  // starts at 0x10800; for a bank mapped from 0x10000 its pointer lies 0x800 bytes into the bank.
  uint32_t offset = memory_handler_tables[MEMSPACE_MEM][dir][MEMWIDTH_16].offset[e];
  if (offset & 1) return nullptr;
  return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(base) + (uintptr_t{n} << PAGE16_A24_SHIFT) - offset);
}

// A negative only_bank rebuilds the whole table. Otherwise just the pages whose level-1 entry is
// that bank are redone, which is enough when the bank's base has moved and the map has not
// changed.
void build_cpu_pages(const MemoryCpuRecord& r, int only_bank) {
  for (int dir : {MEMDIR_READ, MEMDIR_WRITE}) {
    const uint8_t* table = dir == MEMDIR_READ ? r.mem.read.table : r.mem.write.table;
    uint8_t** pages = dir == MEMDIR_READ ? r.page_read : r.page_write;
    for (uint32_t n = 0; n < PAGE16_A24_COUNT; n++)
      if (only_bank < 0 || table[n] == only_bank) pages[n] = page_pointer(r, dir, table[n], n);
  }
}

}  // namespace

void build_pages() {
  for (int cpu = 0; cpu < total_cpus; cpu++)
    if (cpudata[cpu].page_read) build_cpu_pages(cpudata[cpu], -1);
}

void update_bank_pages(int bank) {
  for (int cpu = 0; cpu < total_cpus; cpu++)
    if (cpudata[cpu].page_read) build_cpu_pages(cpudata[cpu], bank);
}

// Sets the host address limits for op-codes and arguments fetched from the given index. They are
// those of the whole block around its base, not of the mapped range. A base in no known block
// leaves them empty, except for a bank, whose read length is used instead.
void update_opcode_bounds(int bank_index) {
  uint32_t index = static_cast<uint32_t>(bank_index);
  uintptr_t lo = 0, hi = 0;
  const uint8_t* p = (index >= STATIC_RAM && index <= STATIC_RAMROM) ? bank_base[STATIC_RAM] : bank_base[index];
  if (!find_host_block(p, lo, hi) && p && index >= STATIC_BANK1 && index <= STATIC_BANKMAX) {
    lo = reinterpret_cast<uintptr_t>(p);
    hi = lo + bankdata[index].read_length;
  }
  active_context_changed();
  opcode_arg_lo = lo;
  opcode_arg_hi = hi;
  // Op-code memory that lies below the data gives a wrapped unsigned distance, and adding it to lo
  // and hi wraps back to the right address.
  uintptr_t dist = opcode_base - opcode_arg_base;
  if (dist == 0) {
    opcode_lo = lo;
    opcode_hi = hi;
    memory_opcode_window();
    return;
  }
  // Op-code memory set apart from the data: the same block shifted by the
  // distance, kept inside the CPU's op-code region.
  uintptr_t olo = lo + dist, ohi = hi + dist;
  uintptr_t rlo = 0, rhi = 0;
  if (active_cpu >= 0) {
    rlo = reinterpret_cast<uintptr_t>(cpudata[active_cpu].region_base);
    rhi = rlo + cpudata[active_cpu].opcode_length;
  }
  // Clips the shifted window to the region: 0x9000-0xd000 against a region of 0x9000-0xb000
  // becomes 0x9000-0xb000. Without an overlap, or without an active CPU, the window ends up empty.
  if (olo < rlo) olo = rlo;
  if (ohi > rhi) ohi = rhi;
  if (olo >= ohi) olo = ohi = 0;
  opcode_lo = olo;
  opcode_hi = ohi;
  memory_opcode_window();
}

}  // namespace memory_internal

using namespace memory_internal;

namespace {

int width_index(int width) { return width == 8 ? MEMWIDTH_8 : width == 16 ? MEMWIDTH_16 : MEMWIDTH_32; }

int width_code(int width) {
  switch (width) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 3;
    default: return 0;
  }
}

// Shifting a 32-bit value by 32 is undefined, hence the separate case. 16 bits give 0xffff.
uint32_t full_mask(int bits) { return bits >= 32 ? 0xffffffffu : (1u << bits) - 1; }

// The memory region of a CPU (0x81 + cpu).
const MemoryRegion* cpu_region(int cpu) {
  for (const MemoryRegion& r : Machine->regions)
    if (r.base && r.number == REGION_CPU1 + cpu) return &r;
  return nullptr;
}

// The words of a CPU's context that name its tables.
void table_words(MemoryContextWords& c, const MemoryCpuRecord& r) {
  c.memory_read_table = r.mem.read.table;
  c.memory_write_table = r.mem.write.table;
  c.port_read_table = r.port.read.table;
  c.port_write_table = r.port.write.table;
  c.page_read16 = r.page_read ? r.page_read : no_pages;
  c.page_write16 = r.page_write ? r.page_write : no_pages;
}

void repoint_active_context(int cpu) {
  // The active context holds copies of the table pointers. When a realloc moves a table of the
  // active CPU, the copies must be renewed before its next access, or it would read freed memory.
  if (cpu != active_cpu || cpu < 0) return;
  active_context_changed();
  table_words(memory_active.words, cpudata[cpu]);
}

// An address is cut into a level-1 index, a level-2 index and, on buses wider than 8 bits, s low
// bits that pick the byte within a bus word. A 16-bit space on an 8-bit bus gives l1 = 12 and l2 =
// 4, so a level-1 entry covers 16 bytes. With 24 bits on a 16-bit bus, 23 bits remain, split into
// 13 and 10, and an entry covers 2048 bytes.
bool alloc_table_set(MemoryTableSet& set, int cpu, int space, int bits, int width) {
  set.cpu = cpu;
  set.space = space;
  set.address_bits = bits;
  set.data_width = width;
  set.s = width == 8 ? 0 : width == 16 ? 1 : 2;
  set.effective_bits = bits - set.s;
  set.l1 = set.effective_bits < 20 ? 12 : (set.effective_bits + 4) / 2;
  // A space with fewer than 12 effective bits fits into level 1 alone; l2 is then 0 and an entry
  // covers one bus word.
  if (set.l1 > set.effective_bits) set.l1 = set.effective_bits;
  set.l2 = set.effective_bits - set.l1;
  set.address_mask = full_mask(bits);
  size_t size = size_t(1) << set.l1;
  set.read.table = static_cast<uint8_t*>(std::malloc(size));
  if (!set.read.table) {
    std::fprintf(stderr, "cpu #%d couldn't allocate read table\n", cpu);
    return false;
  }
  set.write.table = static_cast<uint8_t*>(std::malloc(size));
  if (!set.write.table) {
    std::fprintf(stderr, "cpu #%d couldn't allocate write table\n", cpu);
    return false;
  }
  std::memset(set.read.table, STATIC_UNMAP, size);
  std::memset(set.write.table, STATIC_UNMAP, size);
  set.read.handlers = &memory_handler_tables[space][MEMDIR_READ][width_index(width)];
  set.write.handlers = &memory_handler_tables[space][MEMDIR_WRITE][width_index(width)];
  return true;
}

void free_table_set(MemoryTableSet& set) {
  std::free(set.read.table);
  std::free(set.write.table);
  set = MemoryTableSet{};
}

bool init_cpu_tables() {
  for (auto& r : cpudata) r = MemoryCpuRecord{};
  // CPUs are counted up to the first slot without a CPU type; a slot after such a gap is ignored.
  total_cpus = 0;
  while (total_cpus < MAX_CPU && cpu_type_of(total_cpus) != CPU_DUMMY) total_cpus++;
  for (int cpu = 0; cpu < total_cpus; cpu++) {
    MemoryCpuRecord& r = cpudata[cpu];
    int type = cpu_type_of(cpu);
    if (const MemoryRegion* region = cpu_region(cpu)) {
      r.region_base = r.ram_base = region->base;
      r.region_length = r.opcode_length = region->length;
    }
    int width = static_cast<int>(cpuintrf[type].databus_width);
    if (!width_code(width)) {
      std::fprintf(stderr, "cpu #%d has invalid memory width!\n", cpu);
      return false;
    }
    if (!alloc_table_set(r.mem, cpu, MEMSPACE_MEM, memory_address_bits_of_type(type), width)) return false;
    // The type's op-code base function, when it is the family's member for
    // these tables.
    const OpbaseMember* m = opbase_member(cpuintrf[type].set_op_base);
    // Bus width, address bits and table split must all match this CPU's tables. Otherwise
    // run_opbase stays unset and memory_switch_context_run keeps no ready context for the CPU.
    if (m && m->bus == width && m->bits == r.mem.address_bits && m->l1 == r.mem.l1 && m->l2 == r.mem.l2)
      r.run_opbase = m->fn;
    // build_cpu_pages reads table[n] as the entry for page n, so a level-1 entry has to cover
    // exactly one page; the last condition checks that. For 24 bits on a 16-bit bus, l2 + s is 10
    // + 1 = 11, which makes 2048-byte pages.
    if (cpuintrf[type].memory_read == memory_readbyte_d16be_a24 && r.mem.address_bits == 24 &&
        r.mem.l2 + r.mem.s == PAGE16_A24_SHIFT) {
      r.page_read = static_cast<uint8_t**>(std::calloc(PAGE16_A24_COUNT, sizeof(uint8_t*)));
      r.page_write = static_cast<uint8_t**>(std::calloc(PAGE16_A24_COUNT, sizeof(uint8_t*)));
      if (!r.page_read || !r.page_write) {
        std::fprintf(stderr, "cpu #%d couldn't allocate its page table\n", cpu);
        return false;
      }
    }
    if (!alloc_table_set(r.port, cpu, MEMSPACE_PORT, memory_port_address_bits(), width)) return false;
    // The port tables stay 16 bits wide and just the mask is narrowed: port 0x1234 becomes 0x34. A
    // width marker in a port map, applied later by install_port_maps, replaces this mask.
    if (type == CPU_Z80 && !(cpu_slot(cpu)->cpu_type & CPU_16BIT_PORT)) r.port.address_mask = 0xff;
  }
  return true;
}

// Checks a map's marker. Returns false (after the message) when it names
// another space, direction or width.
template <typename Entry>
bool check_marker(const Entry* map, int cpu, bool memory, bool read, int width) {
  if (!map || !is_marker(map[0].start, map[0].end)) return true;
  // Messages by [memory][read].
  static const char* const wrong_space[2][2] = {
      {"cpu #%d has memory handlers in place of I/O write handlers!\n",
       "cpu #%d has memory handlers in place of I/O read handlers!\n"},
      {"cpu #%d has port handlers in place of memory write handlers!\n",
       "cpu #%d has port handlers in place of memory read handlers!\n"}};
  static const char* const wrong_direction[2][2] = {
      {"cpu #%d has port read handlers in place of port write handlers!\n",
       "cpu #%d has port write handlers in place of port read handlers!\n"},
      {"cpu #%d has memory read handlers in place of memory write handlers!\n",
       "cpu #%d has memory write handlers in place of memory read handlers!\n"}};
  uint32_t kind = map[0].end;
  if ((kind & MEMPORT_TYPE_MASK) != (memory ? MEMPORT_TYPE_MEM : MEMPORT_TYPE_IO)) {
    std::fprintf(stderr, wrong_space[memory][read], cpu);
    return false;
  }
  if ((kind & MEMPORT_DIRECTION_MASK) != (read ? MEMPORT_DIRECTION_READ : MEMPORT_DIRECTION_WRITE)) {
    std::fprintf(stderr, wrong_direction[memory][read], cpu);
    return false;
  }
  if (int(kind & MEMPORT_WIDTH_MASK) != width_code(width)) {
    std::fprintf(stderr, "cpu #%d uses wrong data width %s handlers! (width = %d, memory = %08x)\n", cpu,
                memory ? "memory" : "port", width, kind);
    return false;
  }
  return true;
}

template <typename Entry>
void mark_named_banks(const Entry* map) {
  // Reserves the banks that a map names itself. The owner 0xff keeps the sparse-memory search in
  // assign_handler from taking them for a CPU's own.
  for (int i = 0, n = map_length(map); i < n; i++) {
    if (is_marker(map[i].start, map[i].end)) continue;
    uint32_t code = map[i].handler.code;
    if (code >= STATIC_BANK1 && code <= STATIC_BANKMAX) {
      bankdata[code].used = 1;
      bankdata[code].cpu = 0xff;
    }
  }
}

bool verify_maps() {
  // The bank records start afresh here, and the banks named in the memory maps of all CPUs are
  // reserved before install_maps assigns the first sparse bank. Otherwise an early CPU could take
  // a bank that a later CPU's map names.
  for (auto& b : bankdata) b = BankInfo{};
  for (int cpu = 0; cpu < total_cpus; cpu++) {
    const CpuSlot* slot = cpu_slot(cpu);
    int width = cpudata[cpu].mem.data_width;
    if (!width_code(width)) {
      std::fprintf(stderr, "cpu #%d has invalid memory width!\n", cpu);
      return false;
    }
    if (!check_marker(slot->memory_read, cpu, true, true, width)) return false;
    if (!check_marker(slot->memory_write, cpu, true, false, width)) return false;
    mark_named_banks(slot->memory_read);
    mark_named_banks(slot->memory_write);
  }
  return true;
}

bool verify_port_maps() {
  for (int cpu = 0; cpu < total_cpus; cpu++) {
    const CpuSlot* slot = cpu_slot(cpu);
    int width = cpudata[cpu].port.data_width;
    if (!check_marker(slot->port_read, cpu, false, true, width)) return false;
    if (!check_marker(slot->port_write, cpu, false, false, width)) return false;
  }
  return true;
}

// Adds a zeroed block of backing memory; false after its message.
bool add_ext_block(int cpu, uint32_t start, uint32_t end) {
  int n = 0;
  while (n < MAX_EXT_MEMORY_BLOCKS && ext_memory[n].data) n++;
  if (n == MAX_EXT_MEMORY_BLOCKS) {
    std::fprintf(stderr, "cpu #%d: ran out of memory blocks for ranges outside its region!\n", cpu);
    return false;
  }
  // The end is inclusive. The range 0 to 0xffffffff has 0x100000000 bytes, which would be 0 in 32
  // bits; the next line refuses a size that size_t cannot hold.
  uint64_t size = uint64_t(end) - start + 1;
  uint8_t* data = size <= SIZE_MAX ? static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1)) : nullptr;
  if (!data) {
    std::fprintf(stderr, "malloc(%d) failed (lowest: %x - end: %x)\n", static_cast<int>(size), start, end);
    return false;
  }
  ext_memory[n] = {start, end, static_cast<uint8_t>(REGION_CPU1 + cpu), data};
  return true;
}

// A write entry that asks for a base pointer wants memory whatever its handler is. Static codes
// want it from the first bank up to RAM/ROM, function handlers just in spaces of more than 20
// bits.
bool qualifies(const MemHandler& h, bool has_base, int bits) {
  if (has_base) return true;
  if (h.is_static()) return h.code >= STATIC_BANK1 && h.code <= STATIC_RAMROM;
  return bits > 20;
}

// Gives backing memory to map ranges that reach past the CPU's region. Ranges that overlap or
// touch are merged, so read and write entries see the same bytes. With a region of 0x10000 bytes
// and ranges 0x20000-0x20fff, 0x21000-0x21fff and 0x40000-0x400ff, two blocks result:
// 0x20000-0x21fff and 0x40000-0x400ff.
bool allocate_extra_blocks() {
  for (int cpu = 0; cpu < total_cpus; cpu++) {
    const CpuSlot* slot = cpu_slot(cpu);
    const MemoryReadRange* rmap = slot->memory_read;
    const MemoryWriteRange* wmap = slot->memory_write;
    int rn = map_length(rmap), wn = map_length(wmap);
    int bits = cpudata[cpu].mem.address_bits;
    // Calls f(start, end) for every range of both maps that wants memory.
    auto each_backed = [&](auto f) {
      for (int i = 0; i < rn; i++)
        if (!is_marker(rmap[i].start, rmap[i].end) && qualifies(rmap[i].handler, false, bits))
          f(rmap[i].start, rmap[i].end);
      for (int i = 0; i < wn; i++)
        if (!is_marker(wmap[i].start, wmap[i].end) && qualifies(wmap[i].handler, wmap[i].base != nullptr, bits))
          f(wmap[i].start, wmap[i].end);
    };
    // The first address not yet dealt with. Being 64 bits wide it can pass 0xffffffff, so a block
    // that reaches the top of the space still ends the loop.
    uint64_t bound = cpudata[cpu].region_length;
    for (;;) {
      uint64_t lowest = UINT64_MAX;
      each_backed([&](uint32_t start, uint32_t end) {
        if (end >= bound && start < lowest) lowest = start;
      });
      if (lowest == UINT64_MAX) break;
      uint64_t end = lowest;
      // The maps may be in no address order: a range looked at early may touch the block only
      // after a later one has extended it, so the passes repeat until nothing grows.
      for (bool grew = true; grew;) {
        grew = false;
        each_backed([&](uint32_t s, uint32_t e) {
          if (s <= end + 1 && e > end) {
            end = e;
            grew = true;
          }
        });
      }
      if (!add_ext_block(cpu, static_cast<uint32_t>(lowest), static_cast<uint32_t>(end))) return false;
      bound = end + 1;
    }
  }
  return true;
}

const ExtMemoryBlock* block_containing(int cpu, uint32_t address) {
  for (int i = 0; i < MAX_EXT_MEMORY_BLOCKS && ext_memory[i].data; i++) {
    const ExtMemoryBlock& b = ext_memory[i];
    if (b.region == REGION_CPU1 + cpu && b.start <= address && address <= b.end) return &b;
  }
  return nullptr;
}

// A new subtable for level-1 entry l1index (or the one it selects); null
// after the message when none can be made.
uint8_t* ensure_subtable(MemoryTableSet& set, MemoryTablePart& part, uint32_t l1index) {
  // The subtables follow the level-1 table in the same allocation, l2size bytes apiece, and an
  // entry e from SUBTABLE_FIRST up selects subtable e - SUBTABLE_FIRST.
  size_t l1size = size_t(1) << set.l1, l2size = size_t(1) << set.l2;
  uint8_t e = part.table[l1index];
  if (e >= SUBTABLE_FIRST) return part.table + l1size + (e - SUBTABLE_FIRST) * l2size;
  // The 64th is the last a selector can name: it is still made, with the
  // warning; a 65th cannot be.
  if (part.subtables_in_use >= MAX_SUBTABLES - 1) std::fprintf(stderr, "error: ran out of memory subtables\n");
  if (part.subtables_in_use >= MAX_SUBTABLES) return nullptr;
  // Room grows by eight subtables at a time. The realloc may move the whole table, which voids
  // subtable pointers obtained earlier; fill_range therefore finishes with its first subtable
  // before it asks for the second.
  if (part.subtables_in_use == part.subtables_allocated) {
    int allocated = part.subtables_allocated + 8;
    auto* grown = static_cast<uint8_t*>(std::realloc(part.table, l1size + allocated * l2size));
    if (!grown) {
      std::fprintf(stderr, "error: ran out of memory allocating memory subtable\n");
      return nullptr;
    }
    part.table = grown;
    part.subtables_allocated = allocated;
    repoint_active_context(set.cpu);
  }
  int n = part.subtables_in_use++;
  uint8_t* sub = part.table + l1size + n * l2size;
  // The new subtable starts as copies of the entry it replaces, so addresses of the page outside
  // the range being filled keep their handler.
  std::memset(sub, e, l2size);
  part.table[l1index] = static_cast<uint8_t>(SUBTABLE_FIRST + n);
  return sub;
}

bool fill_range(MemoryTableSet& set, int dir, uint32_t start, uint32_t end, uint32_t index) {
  MemoryTablePart& part = dir == MEMDIR_READ ? set.read : set.write;
  uint32_t top = full_mask(set.address_bits);
  if (start > end || start > top) return true;
  if (end > top) end = top;
  // An index has one start per handler table: when a bank is mapped again at another address, the
  // new start also applies to the earlier mapping. The codes from STATIC_RAM to STATIC_RAMROM keep
  // their offset as it was.
  if (index < STATIC_RAM || index > STATIC_RAMROM) {
    part.handlers->offset[index] = start;
    if (index >= STATIC_BANK1 && index <= STATIC_BANKMAX) {
      BankInfo& b = bankdata[index];
      (dir == MEMDIR_READ ? b.read_offset : b.write_offset) = start;
      (dir == MEMDIR_READ ? b.read_length : b.write_length) = end - start + 1;
    }
  }
  // Just the partly covered pages at the two ends need subtables. In a 16-bit space on an 8-bit
  // bus, 0x1234-0x1256 gives a1 = 0x123, a2 = 4, b1 = 0x125 and b2 = 6. That fills entries 4 to 15
  // of the subtable for 0x123, entries 0 to 6 of the one for 0x125, and level-1 entry 0x124 as a
  // whole.
  uint32_t sub_mask = (1u << set.l2) - 1;
  uint32_t a1 = start >> (set.l2 + set.s), a2 = (start >> set.s) & sub_mask;
  uint32_t b1 = end >> (set.l2 + set.s), b2 = (end >> set.s) & sub_mask;
  uint8_t value = static_cast<uint8_t>(index);
  if (a2 != 0) {
    uint8_t* sub = ensure_subtable(set, part, a1);
    if (!sub) return false;
    uint32_t last = b1 == a1 ? b2 : sub_mask;
    std::memset(sub + a2, value, last - a2 + 1);
    if (b1 == a1) return true;
    a1++;
  }
  if (b2 != sub_mask) {
    uint8_t* sub = ensure_subtable(set, part, b1);
    if (!sub) return false;
    std::memset(sub, value, b2 + 1);
    // Returning here also keeps b1 from wrapping below 0 when the range lies in page 0.
    if (a1 == b1) return true;
    b1--;
  }
  // An entry that selected a subtable is overwritten too; that subtable stays counted in
  // subtables_in_use.
  if (a1 <= b1) std::memset(part.table + a1, value, b1 - a1 + 1);
  return true;
}

// Whether index can be answered: served directly or with a handler.
bool index_has_handler(const MemoryTableSet& set, int dir, uint32_t index) {
  if (index == STATIC_INVALID || index >= SUBTABLE_FIRST) return false;
  // On 16- and 32-bit buses the banks count as answered without a function, as RAM does at every
  // width. On an 8-bit bus a bank needs its function in the handler table.
  if (index == STATIC_RAM || (set.data_width != 8 && index <= STATIC_BANKMAX)) return true;
  const HandlerTable* h = dir == MEMDIR_READ ? set.read.handlers : set.write.handlers;
  return h->func[index] != nullptr;
}

// A dynamic index for a function; 0 after the message when no slot is left.
uint32_t dynamic_index(const MemoryTableSet& set, int dir, void (*fn)(), uint32_t start) {
  // A slot joins a function with one range start, so a function installed at two addresses takes
  // two slots, and a repeated install at the same start gets its old slot back. Slots fill from
  // DYNAMIC_FIRST up, so the search can stop at the first empty one.
  HandlerTable* h = dir == MEMDIR_READ ? set.read.handlers : set.write.handlers;
  for (uint32_t i = DYNAMIC_FIRST; i <= DYNAMIC_LAST; i++) {
    if (!h->func[i]) {
      h->func[i] = fn;
      h->offset[i] = start;
      return i;
    }
    if (h->func[i] == fn && h->offset[i] == start) return i;
  }
  std::fprintf(stderr, set.space == MEMSPACE_MEM ? "cpu #%d: ran out of dynamic memory handlers!\n"
                                        : "cpu #%d: ran out of dynamic port handlers!\n",
              set.cpu);
  return STATIC_INVALID;
}

bool refuse_unanswered(const MemoryTableSet& set, uint32_t start, uint32_t end) {
  std::fprintf(stderr, "cpu #%d: no handler for %08x-%08x!\n", set.cpu, start, end);
  return false;
}

// The dynamic index of a function handler; STATIC_INVALID after the message
// when there is no function or no slot.
uint32_t function_index(const MemoryTableSet& set, int dir, const MemHandler& handler, uint32_t start, uint32_t end) {
  if (!handler.any) {
    refuse_unanswered(set, start, end);
    return STATIC_INVALID;
  }
  return dynamic_index(set, dir, handler.any, start);
}

// RAM (and the writes of RAM/ROM) is served from the CPU's region: false
// after the message when the range runs past it.
bool ram_inside_region(int cpu, int dir, uint32_t index, uint32_t start, uint32_t end) {
  // Reads of ROM and RAM/ROM in a memory map arrive here as STATIC_RAM, changed by assign_handler.
  // The end is inclusive: with a region of 0x10000 bytes, 0xffff passes and 0x10000 does not.
  if (index != STATIC_RAM && !(dir == MEMDIR_WRITE && index == STATIC_RAMROM)) return true;
  if (end < cpudata[cpu].region_length) return true;
  std::fprintf(stderr, "cpu #%d: RAM range %08x-%08x runs past its memory region (%x bytes)!\n", cpu, start, end,
              cpudata[cpu].region_length);
  return false;
}

// Assigns and fills one memory map entry; false after a message.
bool assign_handler(int cpu, int dir, uint32_t start, uint32_t end, const MemHandler& handler) {
  if (start > end) return true;  // an empty range installs nothing
  MemoryCpuRecord& r = cpudata[cpu];
  MemoryTableSet& set = r.mem;
  uint32_t index;
  if (handler.is_static()) {
    index = handler.code;
    if (dir == MEMDIR_READ && (index == STATIC_ROM || index == STATIC_RAMROM)) index = STATIC_RAM;
    if (index == STATIC_RAM && set.address_bits > 20 && start >= r.region_length) {
      // Sparse memory: a bank backed by its block; the read and write range
      // of one sparse region share the bank.
      const ExtMemoryBlock* block = block_containing(cpu, start);
      // The block exists if allocate_extra_blocks has covered this range. Otherwise, as for a game
      // without a ROM table or a handler installed later, it is made here with exactly the range's
      // size.
      if (!block) {
        if (!add_ext_block(cpu, start, end)) return false;
        block = block_containing(cpu, start);
      }
      if (end > block->end) {
        std::fprintf(stderr, "cpu #%d: RAM range %08x-%08x runs past its memory block!\n", cpu, start, end);
        return false;
      }
      index = STATIC_INVALID;
      // The match is by exact start address: two ranges that begin at different places in one
      // block take two banks, whose bases point into the same memory.
      for (int b = 1; b <= MAX_BANKS; b++) {
        BankInfo& info = bankdata[b];
        if (!info.used || (info.cpu == cpu && info.base == start)) {
          info.used = 1;
          info.cpu = static_cast<uint8_t>(cpu);
          info.base = start;
          index = b;
          break;
        }
      }
      if (index == STATIC_INVALID) {
        std::fprintf(stderr, "cpu #%d: ran out of banks for sparse memory regions!\n", cpu);
        return false;
      }
    } else if (!ram_inside_region(cpu, dir, index, start, end)) {
      return false;
    }
  } else {
    index = function_index(set, dir, handler, start, end);
    if (index == STATIC_INVALID) return false;
  }
  // Tested before fill_range, so that a refused entry leaves the tables as they were.
  if (!index_has_handler(set, dir, index)) return refuse_unanswered(set, start, end);
  if (!fill_range(set, dir, start, end, index)) return false;
  // Points the bank at the memory behind its start address, be it a backing block or the CPU's
  // region. Installing a bank again therefore replaces a base chosen for it since.
  if (index >= STATIC_BANK1 && index <= STATIC_BANKMAX) bank_base[index] = memory_find_base(cpu, start);
  return true;
}

bool assign_port_handler(int cpu, int dir, uint32_t start, uint32_t end, const MemHandler& handler) {
  if (start > end) return true;
  MemoryTableSet& set = cpudata[cpu].port;
  uint32_t index;
  if (handler.is_static()) {
    index = handler.code;
    if (!ram_inside_region(cpu, dir, index, start, end)) return false;
  } else {
    index = function_index(set, dir, handler, start, end);
    if (index == STATIC_INVALID) return false;
  }
  if (!index_has_handler(set, dir, index)) return refuse_unanswered(set, start, end);
  return fill_range(set, dir, start, end, index);
}

template <typename Entry>
void apply_mask_markers(const Entry* map, MemoryTableSet& set) {
  // Entry 0 is the place of the marker that check_marker reads, so the scan starts at 1. The last
  // marker with a width wins, and as the write map is applied after the read map, its marker
  // decides for both directions.
  for (int i = 1, n = map_length(map); i < n; i++) {
    if (!is_marker(map[i].start, map[i].end) || !(map[i].end & MEMPORT_ABITS_MASK)) continue;
    uint32_t bits = map[i].end & MEMPORT_ABITS_VAL_MASK;
    if (bits == 0) continue;
    // With bits between 1 and 32 the shift below stays within 0 to 31. In a 24-bit space, 20 bits
    // give 0xffffffff >> 12 = 0xfffff.
    if (bits > 32) bits = 32;
    // The tables cover the space's own width; a wider mask would index past them.
    set.address_mask = (0xffffffffu >> (32 - bits)) & full_mask(set.address_bits);
  }
}

bool install_maps() {
  for (int cpu = 0; cpu < total_cpus; cpu++) {
    const CpuSlot* slot = cpu_slot(cpu);
    MemoryCpuRecord& r = cpudata[cpu];
    apply_mask_markers(slot->memory_read, r.mem);
    apply_mask_markers(slot->memory_write, r.mem);
    const MemoryReadRange* rmap = slot->memory_read;
    // A later fill overwrites an earlier one. Walking from last to first makes the entry nearer
    // the top of the map win where ranges overlap.
    for (int i = map_length(rmap) - 1; i >= 0; i--) {
      if (is_marker(rmap[i].start, rmap[i].end)) continue;
      if (!assign_handler(cpu, MEMDIR_READ, rmap[i].start, rmap[i].end, rmap[i].handler)) return false;
    }
    const MemoryWriteRange* wmap = slot->memory_write;
    for (int i = map_length(wmap) - 1; i >= 0; i--) {
      const MemoryWriteRange& w = wmap[i];
      if (is_marker(w.start, w.end)) continue;
      if (!assign_handler(cpu, MEMDIR_WRITE, w.start, w.end, w.handler)) return false;
      if (w.base) *w.base = memory_find_base(cpu, w.start);
      if (w.size) *w.size = static_cast<int>(w.end - w.start + 1);
    }
  }
  return true;
}

bool install_port_maps() {
  for (int cpu = 0; cpu < total_cpus; cpu++) {
    const CpuSlot* slot = cpu_slot(cpu);
    MemoryCpuRecord& r = cpudata[cpu];
    apply_mask_markers(slot->port_read, r.port);
    apply_mask_markers(slot->port_write, r.port);
    for (int i = map_length(slot->port_read) - 1; i >= 0; i--) {
      const PortRange& p = slot->port_read[i];
      if (is_marker(p.start, p.end)) continue;
      if (!assign_port_handler(cpu, MEMDIR_READ, p.start, p.end, p.handler)) return false;
    }
    for (int i = map_length(slot->port_write) - 1; i >= 0; i--) {
      const PortRange& p = slot->port_write[i];
      if (is_marker(p.start, p.end)) continue;
      if (!assign_port_handler(cpu, MEMDIR_WRITE, p.start, p.end, p.handler)) return false;
    }
  }
  return true;
}

bool valid_cpu(int cpu) { return cpu >= 0 && cpu < total_cpus; }

[[noreturn]] void wrong_width(const char* name, int width) {
  std::fprintf(stderr, "fatal: %s called on %d-bit cpu\n", name, width);
  std::fflush(stderr);
  std::exit(1);
}

// An unknown CPU is ignored with a null result, while a wrong width or a refused range ends the
// program once the reason has gone to stderr.
uint8_t* install_mem(const char* name, int width, int dir, int cpu, uint32_t start, uint32_t end, MemHandler h) {
  if (!valid_cpu(cpu)) return nullptr;
  if (cpudata[cpu].mem.data_width != width) wrong_width(name, cpudata[cpu].mem.data_width);
  if (!assign_handler(cpu, dir, start, end, h)) {
    std::fflush(stderr);
    std::exit(1);
  }
  build_pages();  // (range starts of shared indices may have moved for every CPU)
  // Contexts kept from before the install must not be used again, and the active one needs its
  // table pointers renewed.
  map_changed();
  repoint_active_context(cpu);
  return memory_find_base(cpu, start);
}

void install_port(const char* name, int width, int dir, int cpu, uint32_t start, uint32_t end, MemHandler h) {
  if (!valid_cpu(cpu)) return;
  if (cpudata[cpu].port.data_width != width) wrong_width(name, cpudata[cpu].port.data_width);
  if (!assign_port_handler(cpu, dir, start, end, h)) {
    std::fflush(stderr);
    std::exit(1);
  }
  // The direct pages cover the memory space alone, so a port install does not rebuild them.
  map_changed();
  repoint_active_context(cpu);
}

}  // namespace

// Answers 1, or 0 with everything torn down again. The order matters: verify_maps reserves the
// named banks and allocate_extra_blocks merges neighbouring ranges into common blocks before
// install_maps relies on both.
int memory_init() {
  memory_teardown();
  map_changed();
  init_static_handlers();
  bool ok = init_cpu_tables() && verify_maps() && verify_port_maps();
  if (ok && Machine->game && Machine->game->rom_table) ok = allocate_extra_blocks();
  ok = ok && install_maps() && install_port_maps();
  if (!ok) {
    memory_teardown();
    return 0;
  }
  // Page pointers come from the finished tables, range starts and bank bases, so this follows the
  // installs.
  build_pages();
  memory_register_state();
  return 1;
}

// Runs at the start of memory_init and again after a failed one, so it has to cope with empty and
// half-built state. That is why it walks the whole record array and not just total_cpus.
void memory_teardown() {
  for (auto& r : cpudata) {
    free_table_set(r.mem);
    free_table_set(r.port);
    std::free(r.page_read);
    std::free(r.page_write);
    r = MemoryCpuRecord{};
  }
  page_read16_a24 = page_write16_a24 = no_pages;
  for (auto& b : ext_memory) {
    std::free(b.data);
    b = ExtMemoryBlock{};
  }
  total_cpus = 0;
  active_cpu = -1;
  active_context_changed();
  map_changed();
  active_ram = nullptr;
  active_ram_length = 0;
  active_address_bits = 0;
  cur_memory_read_table = cur_memory_write_table = nullptr;
  cur_port_read_table = cur_port_write_table = nullptr;
  cur_opbase_override = nullptr;
  opcode_base = opcode_arg_base = 0;
  opcode_lo = opcode_hi = opcode_arg_lo = opcode_arg_hi = 0;
  memory_opcode_window();
  opcode_entry = OPCODE_ENTRY_REDERIVE;
  // These may point into the backing blocks freed above.
  for (auto& b : bank_base) b = nullptr;
}

namespace {

// The active context a switch to the CPU sets, made again after a change.
[[gnu::noinline]] void build_switch_context(int cpu) {
  MemoryCpuRecord& r = cpudata[cpu];
  MemoryOpcodeWords& w = r.switch_context.opcode;
  MemoryContextWords& c = r.switch_context.words;
  // Arguments come from ram_base and op-codes from region_base, which differ once
  // memory_set_cpu_base has moved the latter. A null base gets an empty window, its high end equal
  // to its low end.
  w.arg_base = reinterpret_cast<uintptr_t>(r.ram_base);
  w.base = reinterpret_cast<uintptr_t>(r.region_base);
  w.arg_lo = w.arg_base;
  w.arg_hi = r.ram_base ? w.arg_base + r.region_length : w.arg_base;
  w.lo = w.base;
  w.hi = r.region_base ? w.base + r.opcode_length : w.base;
  memory_opcode_window(w);
  table_words(c, r);
  c.opbase_override = r.opbase;
  c.address_mask = r.mem.address_mask;
  c.port_address_mask = r.port.address_mask;
  c.entry = OPCODE_ENTRY_REDERIVE;
  c.ram = r.ram_base;
  c.ram_length = r.region_length;
  c.address_bits = r.mem.address_bits;
  c.cpu = cpu;
  r.switch_generation = map_generation;
}

}  // namespace

void memory_switch_context(int cpu) {
  if (!valid_cpu(cpu)) return;
  if (cpudata[cpu].switch_generation != map_generation) {
    build_switch_context(cpu);
    active_context_changed();  // (the image changed: it is copied again)
  }
  memory_switch_context_inline(cpu);
}

void memory_switch_context_run(int cpu, void (*set_op_base)(uint32_t pc), uint32_t pc) {
  memory_switch_context(cpu);
  set_op_base(pc);
  active_context_changed();  // (whatever the function was)
  if (!valid_cpu(cpu)) return;
  // Kept for the next switch when the words came from the family's own
  // derivation, without an override, for a PC in a page of the level-1
  // table: then a PC in a page of the same index under the same generation
  // gives them again. (That derivation leaves the saved words of the index,
  // current, whenever it reaches a block; not for mapped I/O.)
  MemoryCpuRecord& r = cpudata[cpu];
  if (set_op_base != r.run_opbase || r.opbase) return;
  int shift = r.mem.l2 + r.mem.s;
  // The entry for the PC's page must be the very index in force. A page split by a subtable holds
  // a selector instead, and its index can differ from one address to the next, so nothing is kept
  // for it.
  if (r.mem.read.table[(pc & r.mem.address_mask) >> shift] != opcode_entry) return;
  const SavedOpcodeState& saved = r.saved_opcode;
  if (saved.generation == map_generation && saved.entry == opcode_entry) {
    r.run_context = memory_active;
    r.run_generation = map_generation;
    r.run_shift = shift;
  }
}

// The width in an installer's name must be that of the CPU's data bus; the name is passed on for
// the fatal message. The result is the host address behind start, or null for an unknown CPU.
uint8_t* install_mem_read_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  return install_mem("install_mem_read_handler", 8, MEMDIR_READ, cpu, start, end, h);
}
uint8_t* install_mem_read16_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  return install_mem("install_mem_read16_handler", 16, MEMDIR_READ, cpu, start, end, h);
}
uint8_t* install_mem_read32_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  return install_mem("install_mem_read32_handler", 32, MEMDIR_READ, cpu, start, end, h);
}
uint8_t* install_mem_write_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  return install_mem("install_mem_write_handler", 8, MEMDIR_WRITE, cpu, start, end, h);
}
uint8_t* install_mem_write16_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  return install_mem("install_mem_write16_handler", 16, MEMDIR_WRITE, cpu, start, end, h);
}
uint8_t* install_mem_write32_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  return install_mem("install_mem_write32_handler", 32, MEMDIR_WRITE, cpu, start, end, h);
}
// The port installers give no address back. A range that runs past 0xffff is cut there by
// fill_range.
void install_port_read_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  install_port("install_port_read_handler", 8, MEMDIR_READ, cpu, start, end, h);
}
void install_port_read16_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  install_port("install_port_read16_handler", 16, MEMDIR_READ, cpu, start, end, h);
}
void install_port_read32_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  install_port("install_port_read32_handler", 32, MEMDIR_READ, cpu, start, end, h);
}
void install_port_write_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  install_port("install_port_write_handler", 8, MEMDIR_WRITE, cpu, start, end, h);
}
void install_port_write16_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  install_port("install_port_write16_handler", 16, MEMDIR_WRITE, cpu, start, end, h);
}
void install_port_write32_handler(int cpu, uint32_t start, uint32_t end, MemHandler h) {
  install_port("install_port_write32_handler", 32, MEMDIR_WRITE, cpu, start, end, h);
}

// Turns a CPU address into a host address without comparing it with the region's length, so a
// non-null result does not prove that memory lies there.
uint8_t* memory_find_base(int cpu, uint32_t address) {
  if (cpu < 0 || cpu >= MAX_CPU) return nullptr;
  // Blocks come before the region, because a block can begin inside the region when a range
  // straddles the region's end.
  if (const ExtMemoryBlock* b = block_containing(cpu, address)) return b->data + (address - b->start);
  // Formed as an integer: the address may lie past the region.
  return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(cpudata[cpu].ram_base) + address);
}

// Moves the op-codes alone; data stays at ram_base. The length counts from base, and a null base
// gets length 0. Just the record is changed here, and the CPU's context is built from it at a
// later switch.
void memory_set_cpu_base(int cpu, uint8_t* base, uint32_t length) {
  if (cpu < 0 || cpu >= MAX_CPU) return;
  cpudata[cpu].region_base = base;
  cpudata[cpu].opcode_length = base ? length : 0;
  map_changed();
}

void memory_set_cpu_base(int cpu, uint8_t* base) {
  if (cpu < 0 || cpu >= MAX_CPU) return;
  // Fetches stay inside the block the new base lies in (a region or a
  // backing block), not the length of the CPU's own region.
  uintptr_t lo = 0, hi = 0;
  uint32_t length = cpudata[cpu].region_length;
  if (base && find_host_block(base, lo, hi)) {
    // Counts from the base to the end of the block: base 0x3000 in a block from 0x1000 to 0x9000
    // leaves 0x6000 bytes.
    length = static_cast<uint32_t>(hi - reinterpret_cast<uintptr_t>(base));
  } else if (base && base != cpudata[cpu].ram_base) {
    log_printf("memory_set_cpu_base(): cpu #%d op-code memory lies in no known block\n", cpu);
  }
  memory_set_cpu_base(cpu, base, length);
}

// Answers start even for a CPU number out of range, in which case nothing is stored.
uint32_t memory_set_opcode_data_range(int cpu, uint32_t start, uint32_t end) {
  if (cpu >= 0 && cpu < MAX_CPU) {
    cpudata[cpu].opcode_data_start = start;
    cpudata[cpu].opcode_data_end = end;
    map_changed();
  }
  return start;
}

// The width is found through the type's memory read function, which must have an entry in
// readmem_to_bits. A type without one ends the program, as its tables could not be sized.
int memory_address_bits_of_type(int cputype) {
  int type = cputype & 0xff;
  if (type >= 0 && type < CPU_COUNT)
    for (const ReadmemToBits& p : readmem_to_bits)
      if (p.handler == cpuintrf[type].memory_read) return p.bits;
  std::fprintf(stderr, "CPU #%d memory handlers don't have a table entry in readmem_to_bits!\n", type);
  std::fflush(stderr);
  std::exit(1);
}

// The port tables have this size for every CPU type; a narrower port space comes from the address
// mask, as init_cpu_tables does for the Z80.
int memory_port_address_bits() { return 16; }
