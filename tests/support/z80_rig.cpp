/*
 * Builds a machine with one Z80 out of a rig's own members and installs it as the running machine.
 * The handlers are plain functions with no user pointer, so they find their rig through the static
 * current. start() fills the maps and the machine before any init call, and the destructor undoes
 * the init calls in reverse order before it puts the former machine and game back.
 */
#include "support/z80_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cpuintrf.h"
#include "state.h"
#include "support/fixtures.h"

namespace zolt_test {

Z80Rig* Z80Rig::current = nullptr;

namespace {
uint8_t rig_port_read(uint32_t offset) {
  Z80Rig* r = Z80Rig::current;
  r->port_reads.push_back(offset);
  // The log keeps the offset as passed; masking the index keeps it inside the 0x10000 entries.
  return r->port_value[offset & 0xffff];
}
void rig_port_write(uint32_t offset, uint8_t data) { Z80Rig::current->port_writes.emplace_back(offset, data); }
uint8_t rig_io_read(uint32_t) {
  Z80Rig::current->io_reads++;
  return 0x00;
}
void rig_io_write(uint32_t, uint8_t) { Z80Rig::current->io_writes++; }
int rig_ack(int) {
  Z80Rig::current->acks++;
  return Z80Rig::current->irq_vector;
}
}  // namespace

Z80Rig::Z80Rig() { start(Options{}); }
Z80Rig::Z80Rig(const Options& options) { start(options); }

void Z80Rig::start(const Options& o) {
  EXPECT_EQ(current, nullptr) << "one Z80 rig at a time: the CPU stays active while a rig lives";
  current = this;
  memory.assign(o.region_length, 0);
  port_value.assign(0x10000, 0xff);

  uint32_t top = o.region_length - 1;
  read_map_[0] = MEMORY_READ_START(MEMPORT_WIDTH_8);
  write_map_[0] = MEMORY_WRITE_START(MEMPORT_WIDTH_8);
  // n counts the filled entries: start marker, bank, RAM, I/O and end marker make 5 at most, the
  // size of both arrays.
  int n = 1;
  if (o.bank1_at_8000) {
    read_map_[n] = {0x8000, 0xbfff, MRA_BANK(1)};
    write_map_[n] = {0x8000, 0xbfff, MWA_BANK(1)};
    n++;
  }
  read_map_[n] = {0x0000, top, MRA_RAM};
  write_map_[n] = {0x0000, top, MWA_RAM};
  n++;
  // A region of 0x8000 bytes gives top 0x7fff, so I/O covers 0x8000-0xffff; a full 0x10000 region
  // leaves nothing above it.
  if (o.io_above_region && top < 0xffff) {
    read_map_[n] = {top + 1, 0xffff, MemHandler(rig_io_read)};
    write_map_[n] = {top + 1, 0xffff, MemHandler(rig_io_write)};
    n++;
  }
  read_map_[n] = MEMORY_END;
  write_map_[n] = MEMORY_END;
  port_read_map_[0] = PORT_READ_START(MEMPORT_WIDTH_8);
  port_read_map_[1] = {0x0000, 0xffff, MemHandler(rig_port_read)};
  port_read_map_[2] = MEMORY_END;
  port_write_map_[0] = PORT_WRITE_START(MEMPORT_WIDTH_8);
  port_write_map_[1] = {0x0000, 0xffff, MemHandler(rig_port_write)};
  port_write_map_[2] = MEMORY_END;

  CpuSlot& slot = machine_.cpu[0];
  slot.cpu_type = CPU_Z80 | CPU_16BIT_PORT;
  slot.clock = 6000000;
  slot.memory_read = read_map_;
  slot.memory_write = write_map_;
  slot.port_read = port_read_map_;
  slot.port_write = port_write_map_;
  machine_.fps = 60;
  machine_.cpu_slices_per_frame = 1;
  game_.source_file = "tests/z80";
  game_.name = "z80rig";
  game_.description = "Z80 test rig";
  game_.machine = &machine_;

  saved_machine_ = Machine->machine;
  saved_game_ = Machine->game;
  Machine->machine = &machine_;
  Machine->game = &game_;
  // The region points into the vector's storage, so memory must keep its size while the rig lives.
  Machine->regions[0] = {memory.data(), o.region_length, REGION_CPU1, 0};

  state_save_clear_all();
  cpuintrf_init();
  cpuintrf_init_cpu(0, CPU_Z80);
  memory_init();
  if (o.bank1_at_8000) {
    bank.assign(0x4000, 0);
    memory_set_bank_base(1, bank.data());
  }
  cpuintrf_push_context(0);
  z80_reset(const_cast<Z80DaisyDevice*>(o.daisy));
  z80_set_irq_callback(rig_ack);
}

Z80Rig::~Z80Rig() {
  cpuintrf_pop_context();
  memory_teardown();
  cpuintrf_exit_cpu(0);
  Machine->regions[0] = MemoryRegion{};
  Machine->machine = saved_machine_;
  Machine->game = saved_game_;
  state_save_clear_all();
  current = nullptr;
}

void Z80Rig::load(const std::vector<uint8_t>& bytes, uint16_t at) {
  // Addresses wrap at 64 KB: three bytes loaded at 0xffff land at 0xffff, 0x0000 and 0x0001. With
  // a shorter region the caller has to keep the bytes inside it.
  for (size_t i = 0; i < bytes.size(); i++) memory[(at + i) & 0xffff] = bytes[i];
}

bool Z80Rig::load_fixture(const std::string& name) {
  std::vector<uint8_t> bin = read_file(fixture_path(name + ".bin"));
  if (bin.empty()) return false;
  load(bin, 0);
  return true;
}

Z80State Z80Rig::state() {
  Z80State s;
  z80_get_context(&s);
  return s;
}

}  // namespace zolt_test
