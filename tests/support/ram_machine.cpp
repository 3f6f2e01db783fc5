/*
 * Puts a small test machine into the global Machine record and starts its CPUs and memory without
 * the full program. MachineInPlace has to exist before start_cpus_and_memory(), which reads the
 * CPU list through Machine; its destructor undoes the change.
 */
#include "support/ram_machine.h"

#include "cpuexec.h"
#include "cpuintrf.h"
#include "state.h"

namespace zolt_test {

const MemoryReadRange ram64k_read8[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_8),
    {0x0000, 0xffff, MRA_RAM},
    MEMORY_END};
const MemoryWriteRange ram64k_write8[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8),
    {0x0000, 0xffff, MWA_RAM},
    MEMORY_END};
const MemoryReadRange ram64k_read16[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, 0x00ffff, MRA_RAM},
    MEMORY_END};
const MemoryWriteRange ram64k_write16[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, 0x00ffff, MWA_RAM},
    MEMORY_END};

std::vector<uint8_t> host_words(const std::vector<uint8_t>& image, size_t size) {
  std::vector<uint8_t> ram(size, 0);
  // Swaps the bytes of each pair: image bytes 12 34 land as 34 12, which a little-endian host
  // reads as the word 0x1234.
  for (size_t i = 0; i < image.size() && i < ram.size(); ++i) ram[i ^ 1] = image[i];
  return ram;
}

MachineInPlace::MachineInPlace(const MachineDefinition* machine, const char* source_file, const char* name)
    : saved_machine_(Machine->machine), saved_game_(Machine->game), saved_sample_rate_(Machine->sample_rate) {
  game_.source_file = source_file;
  game_.name = name;
  game_.machine = machine;
  Machine->machine = machine;
  Machine->game = &game_;
}

MachineInPlace::~MachineInPlace() {
  // The region records are emptied, not freed; their memory stays with the caller.
  for (int n : regions_) Machine->regions[n] = MemoryRegion{};
  Machine->machine = saved_machine_;
  Machine->game = saved_game_;
  Machine->sample_rate = saved_sample_rate_;
}

void MachineInPlace::region(int n, const MemoryRegion& r) {
  Machine->regions[n] = r;
  regions_.push_back(n);
}

int frames_seen;

namespace {
int quit_at;
// Counts before comparing, so with quit_at 3 the third call is the first to return nonzero.
int count_frame() { return ++frames_seen >= quit_at; }
void nothing() {}
void nothing_named(const char*) {}
}  // namespace

void use_frame_counting_calls(int quit_after) {
  cpuexec_calls = {count_frame, nothing, nothing_named, nothing, nothing, nothing, nothing, nothing};
  frames_seen = 0;
  quit_at = quit_after;
}

bool start_cpus_and_memory() {
  state_save_clear_all();
  if (cpuintrf_init() != 0) return false;
  for (int cpu = 0; cpu < MAX_CPU; cpu++) {
    const int type = Machine->machine->cpu[cpu].cpu_type & ~CPU_FLAGS_MASK;
    // The first dummy entry ends the CPU list; later slots are not looked at.
    if (type == CPU_DUMMY) break;
    state_save_use_tag(cpu + 1);
    const bool ok = cpuintrf_init_cpu(cpu, type) == 0;
    // Back to tag 0 before the result is tested, so a failed init does not leave the CPU's tag
    // selected.
    state_save_use_tag(0);
    if (!ok) return false;
  }
  return memory_init() == 1;
}

}  // namespace zolt_test
