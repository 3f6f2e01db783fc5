// Registration of CPU memory with the state registry: the ranges that the
// maps read or write as RAM, and the memory behind every bank a map names.
#include <cstdio>
#include <cstdlib>

#include "log.h"
#include "memory.h"
#include "memory_internal.h"
#include "state.h"

using namespace memory_internal;

MemoryStateRegistrar memory_state_registrar = {state_save_add_u8, state_save_add_u16, state_save_add_u32,
                                               state_save_add_through};

namespace {

// Flags: bits 0-7 the read kind, bits 8-15 the write kind; 0 not given,
// 1 accessed as RAM, 2 accessed otherwise.
struct RamRangeNode {
  RamRangeNode* next;
  uint32_t start, end;
  uint32_t flags;
};

RamRangeNode* range_list = nullptr;

struct BankUse {
  int cpu = -1;
  uint32_t size = 0;
  bool written = false;  // a write map names it: its memory may be moved
};
BankUse bank_use[MAX_BANKS + 1];

void free_list() {
  while (range_list) {
    RamRangeNode* next = range_list->next;
    delete range_list;
    range_list = next;
  }
}

RamRangeNode* new_node(RamRangeNode* next, uint32_t start, uint32_t end, uint32_t flags) {
  return new RamRangeNode{next, start, end, flags};
}

uint32_t read_kind(const MemHandler& h) {
  return h.is_static() && (h.code == STATIC_RAM || h.code == STATIC_RAMROM) ? 1 : 2;
}
uint32_t write_kind(const MemHandler& h, bool has_base) {
  if (h.is_static()) return h.code == STATIC_RAM || h.code == STATIC_RAMROM ? 1 : 2;
  return has_base ? 1 : 2;
}

// A handler code that names nothing is a fault in the program's own maps.
void check_code(const MemHandler& h) {
  if (h.is_static() ? (h.code == STATIC_INVALID || (h.code >= 29 && h.code <= 31)) : h.any == nullptr) {
    std::fprintf(stderr, "memory map entry with handler code %u\n", h.code);
    std::abort();
  }
}

void note_bank(const MemHandler& h, int cpu, uint32_t start, uint32_t end, bool write) {
  if (!h.is_static() || h.code < STATIC_BANK1 || h.code > STATIC_BANKMAX) return;
  BankUse& b = bank_use[h.code];
  b.cpu = cpu;
  if (write) b.written = true;
  uint32_t size = end - start + 1;
  if (size > b.size) b.size = size;
}

// Registers bytes of memory as elements of the bus width.
void register_block(const char* module, int instance, const char* name, int width, uint8_t* data, uint64_t bytes) {
  switch (width) {
    case 8: memory_state_registrar.add_u8(module, instance, name, data, static_cast<unsigned>(bytes)); break;
    case 16:
      memory_state_registrar.add_u16(module, instance, name, reinterpret_cast<uint16_t*>(data),
                                     static_cast<unsigned>(bytes / 2));
      break;
    case 32:
      memory_state_registrar.add_u32(module, instance, name, reinterpret_cast<uint32_t*>(data),
                                     static_cast<unsigned>(bytes / 4));
      break;
    default: break;
  }
}

// The last address of [start, end] whose host memory follows start's in one
// block (the CPU's region or one backing block); false when start has none.
bool host_piece_end(int cpu, uint32_t start, uint32_t end, uint32_t& piece_end) {
  uint64_t last = end;
  bool in_block = false;
  for (int i = 0; i < MAX_EXT_MEMORY_BLOCKS && ext_memory[i].data; i++) {
    const ExtMemoryBlock& b = ext_memory[i];
    if (b.region != REGION_CPU1 + cpu) continue;
    if (b.start <= start && start <= b.end) {
      in_block = true;
      if (b.end < last) last = b.end;
    } else if (b.start > start && uint64_t(b.start) - 1 < last) {
      last = uint64_t(b.start) - 1;  // a backing block takes over here
    }
  }
  if (!in_block) {
    const MemoryCpuRecord& r = cpudata[cpu];
    if (!r.ram_base || start >= r.region_length) return false;
    if (uint64_t(r.region_length) - 1 < last) last = uint64_t(r.region_length) - 1;
  }
  piece_end = static_cast<uint32_t>(last);
  return true;
}

}  // namespace

void memory_state_add_range(uint32_t start, uint32_t end, uint32_t flags) {
  if (start > end) return;
  // Split the node that holds start there, and the node that holds end behind it.
  for (RamRangeNode* n = range_list; n; n = n->next) {
    if (n->start < start && start <= n->end) {
      n->next = new_node(n->next, start, n->end, n->flags);
      n->end = start - 1;
    }
    if (n->start <= end && end < n->end) {
      n->next = new_node(n->next, end + 1, n->end, n->flags);
      n->end = end;
    }
  }
  // Fill the gaps inside the range and set the kinds.
  RamRangeNode** link = &range_list;
  uint64_t at = start;
  while (at <= end) {
    RamRangeNode* n = *link;
    if (n && n->end < at) {
      link = &n->next;
      continue;
    }
    if (!n || n->start > at) {
      uint64_t gap_end = n && uint64_t(n->start) - 1 < end ? uint64_t(n->start) - 1 : end;
      n = *link = new_node(n, static_cast<uint32_t>(at), static_cast<uint32_t>(gap_end), 0);
    }
    if (flags & 0x00ff) n->flags = (n->flags & ~0x00ffu) | (flags & 0x00ff);
    if (flags & 0xff00) n->flags = (n->flags & ~0xff00u) | (flags & 0xff00);
    at = uint64_t(n->end) + 1;
    link = &n->next;
  }
}

void memory_state_register_range(int cpu, uint32_t start, uint32_t end) {
  char name[32];
  std::snprintf(name, sizeof name, "%08x-%08x", start, end);
  register_block("memory", cpu, name, cpudata[cpu].mem.data_width, memory_find_base(cpu, start),
                 uint64_t(end) - start + 1);
}

void memory_register_state() {
  for (auto& b : bank_use) b = BankUse{};
  for (int cpu = 0; cpu < total_cpus; cpu++) {
    const CpuSlot* slot = cpu_slot(cpu);
    const MemoryCpuRecord& r = cpudata[cpu];
    if (r.mem.address_bits <= 20 && r.ram_base) {
      uint64_t size = uint64_t(1) << r.mem.address_bits;
      if (r.region_length < size) size = r.region_length;
      if (size) memory_state_add_range(0, static_cast<uint32_t>(size - 1), 0x101);
    }
    const MemoryReadRange* rmap = slot->memory_read;
    for (int i = map_length(rmap) - 1; i >= 0; i--) {
      const MemoryReadRange& e = rmap[i];
      if (is_marker(e.start, e.end)) continue;
      check_code(e.handler);
      memory_state_add_range(e.start, e.end, read_kind(e.handler));
      note_bank(e.handler, cpu, e.start, e.end, false);
    }
    const MemoryWriteRange* wmap = slot->memory_write;
    for (int i = map_length(wmap) - 1; i >= 0; i--) {
      const MemoryWriteRange& e = wmap[i];
      if (is_marker(e.start, e.end)) continue;
      check_code(e.handler);
      memory_state_add_range(e.start, e.end, write_kind(e.handler, e.base != nullptr) << 8);
      note_bank(e.handler, cpu, e.start, e.end, true);
    }
    // Register each run of adjacent RAM nodes as one entry.
    for (RamRangeNode* n = range_list; n;) {
      auto is_ram = [](const RamRangeNode* x) { return (x->flags & 0xff) == 1 || (x->flags >> 8) == 1; };
      if (!is_ram(n)) {
        n = n->next;
        continue;
      }
      uint32_t run_start = n->start, run_end = n->end;
      n = n->next;
      while (n && is_ram(n) && uint64_t(run_end) + 1 == n->start) {
        run_end = n->end;
        n = n->next;
      }
      // The run is cut wherever its host memory stops being one block:
      // the region and a backing block are separate allocations.
      for (uint64_t at = run_start; at <= run_end;) {
        uint32_t piece_end = 0;
        if (!host_piece_end(cpu, static_cast<uint32_t>(at), run_end, piece_end)) {
          log_printf("memory: cpu #%d %08x-%08x has no memory behind it and is not saved\n", cpu,
                     static_cast<unsigned>(at), run_end);
          break;
        }
        memory_state_register_range(cpu, static_cast<uint32_t>(at), piece_end);
        at = uint64_t(piece_end) + 1;
      }
    }
    free_list();
  }
  for (int b = 1; b <= MAX_BANKS; b++) {
    const BankUse& u = bank_use[b];
    if (!u.size || u.cpu < 0) continue;
    int width = cpudata[u.cpu].mem.data_width;
    if (u.written) {
      // A driver may point a RAM bank at memory of its own after the maps
      // were installed: save and load wherever the bank points then.
      unsigned count = static_cast<unsigned>(u.size / static_cast<uint32_t>(width / 8));
      memory_state_registrar.add_through("bank", b, "ram", &bank_base[b], width, count);
    } else {
      register_block("bank", b, "ram", width, bank_base[b], u.size);
    }
  }
}
