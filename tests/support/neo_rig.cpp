/*
 * Builds a Neo-Geo machine in the global Machine, starts its parts in order, and runs the
 * scheduler with callbacks of its own. The constructor returns at the first part that fails,
 * leaving ok() false, and the flags set so far tell the destructor what to stop. run() passes the
 * frame limit and the hook to rig_frame_update() through file-level variables, so runs cannot be
 * nested.
 */
#include "support/neo_rig.h"

#include <cstdlib>
#include <cstring>

#include "audio/sndintrf.h"
#include "common.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "drivers/neogeo.h"
#include "memory.h"
#include "romload.h"
#include "state.h"
#include "support/ram_machine.h"

namespace zolt_test {

// clang-format off
const InputPortTiny neo_rig_ports[] = {
    PORT_START PORT_DIPNAME(0xff, 0xff, "port 0")
    PORT_START PORT_DIPNAME(0xff, 0xff, "port 1")
    PORT_START PORT_DIPNAME(0xff, 0xff, "port 2")
    PORT_START PORT_DIPNAME(0xff, 0xff, "port 3")
    PORT_START PORT_DIPNAME(0xff, 0xff, "port 4")
    PORT_START PORT_DIPNAME(0xff, 0x00, "port 5")
    PORT_START PORT_DIPNAME(0xff, 0xff, "port 6")
    PORT_START PORT_DIPNAME(0xff, 0xff, "port 7")
    {0, 0, IPT_END, nullptr},
};
// clang-format on

namespace {

// The memory system backs the map's RAM ranges only for a game with ROMs.
const RomModule rig_roms[] = {ROM_END};

int frames_to_run = 0;
int frames_done = 0;
bool rig_sound = false;
const std::function<void(int)>* frame_hook = nullptr;

// A nonzero result ends the run: with 3 frames the updates return 0, 0 and 1. The count is checked
// after the increment, so a limit of 0 still runs one frame.
int rig_frame_update() {
  if (rig_sound) sound_frame_update();
  ++frames_done;
  if (frame_hook && *frame_hook) (*frame_hook)(frames_done);
  return frames_done >= frames_to_run;
}
void nothing() {}
void nothing_named(const char*) {}

// 12:34:56 on Tuesday 28 February 2023.
void fixed_time(std::tm* t) {
  *t = std::tm{};
  t->tm_sec = 56;
  t->tm_min = 34;
  t->tm_hour = 12;
  t->tm_mday = 28;
  // tm_mon counts from 0 and tm_year from 1900, so 1 is February and 123 is 2023.
  t->tm_mon = 1;
  t->tm_year = 123;
  t->tm_wday = 2;
}

}  // namespace

void NeoRig::add_region(int slot, int number, uint32_t size, uint32_t flags, const std::vector<uint8_t>& image,
                        bool swap) {
  // Allocated with calloc because the destructor releases every region with free. An image shorter
  // than the region leaves zeros behind it, and a longer one is cut off.
  auto* base = static_cast<uint8_t*>(std::calloc(size, 1));
  // With swap, the bytes 12 34 go to indexes 1 and 0, so a little-endian host reads the word
  // 0x1234.
  for (size_t i = 0; i < image.size() && i < size; i++) base[swap ? i ^ 1 : i] = image[i];
  Machine->regions[slot] = MemoryRegion{base, size, number, flags};
  slots_.push_back(slot);
}

NeoRig::NeoRig(const Options& o) {
  // Copied before anything changes, as the destructor writes the whole state back.
  saved_ = *Machine;
  for (MemoryRegion& r : Machine->regions) r = MemoryRegion{};
  game_.source_file = "tests/support/neo_rig.cpp";
  game_.name = o.name;
  game_.description = "Neo-Geo test board";
  game_.machine = o.machine ? o.machine : &neo_machine_vblank;
  game_.input_ports = neo_rig_ports;
  game_.init = neo_driver_init;
  game_.rom_table = rig_roms;
  Machine->game = &game_;
  Machine->machine = game_.machine;
  Machine->sample_rate = o.sample_rate;
  Machine->screen_bitmap = nullptr;
  Machine->input_ports = ports_expand(neo_rig_ports);
  Machine->input_ports_default = ports_expand(neo_rig_ports);

  add_region(0, REGION_CPU1, o.program_size, ROMREGION_16BIT | ROMREGION_BE, o.program, true);
  add_region(1, REGION_CPU2, o.audio_size, 0, o.audio, false);
  add_region(2, REGION_USER1, 0x20000, ROMREGION_16BIT | ROMREGION_BE, o.bios, true);
  add_region(3, REGION_SOUND1, 0x1000, ROMREGION_SOUNDONLY, {}, false);
  if (o.before_init) o.before_init();

  neo_irq = neo_irq_power_on;
  neo_memcard_free();
  neo_memcard = MemcardState{0, 0, 0, -1, 0, nullptr};
  neo_sram_locked = 0;
  calendar_host_time = fixed_time;
  state_save_clear_all();

  if (cpu_setup_all() != 0) return;
  cpus_ = true;
  if (!memory_init()) return;
  memory_ = true;
  neo_driver_init();
  if (o.before_video) o.before_video();
  if (Machine->machine->video_start() != 0) return;
  video_ = true;
  if (o.sound) {
    audio_ = std::make_unique<TimedAudioOpen>();
    // Set before the start is tried, so that sound_system_stop() also runs after a failed start.
    sound_ = true;
    if (sound_system_start() != 0) return;
  }
  input_ports_vblank_update();
  ok_ = true;
}

// Stops the parts in reverse order of starting. The ports and regions are freed before Machine is
// restored, since the restore overwrites the pointers to them.
NeoRig::~NeoRig() {
  if (sound_) sound_system_stop();
  audio_.reset();
  if (video_) Machine->machine->video_stop();
  neo_driver_free();
  if (memory_) memory_teardown();
  if (cpus_) cpu_teardown_all();
  state_save_clear_all();
  cpuexec_restore_calls();
  calendar_host_time = nullptr;
  ports_free(Machine->input_ports);
  ports_free(Machine->input_ports_default);
  for (MemoryRegion& r : Machine->regions) std::free(r.base);
  *Machine = saved_;
}

// Ports are counted from 0 by their IPT_PORT entries, so port 5 is the sixth. The new default
// lasts until it is set again, and a number without a port changes nothing.
void NeoRig::set_port(int port, uint8_t value) {
  int n = -1;
  for (InputPort* in = Machine->input_ports; in->type != IPT_END; in++) {
    if (in->type == IPT_PORT) n++;
    else if (n == port && ip_base_type(in->type) == IPT_DIPSWITCH_NAME) in->default_value = value;
  }
  input_ports_vblank_update();
}

void NeoRig::run(int frames, const std::function<void(int)>& hook) {
  cpuexec_calls = {rig_frame_update, sound_ ? sound_system_reset : nothing,
                   nothing_named,    nothing,
                   nothing,          nothing,
                   input_ports_vblank_update, nothing};
  frames_done = 0;
  frames_to_run = frames;
  // Points at the caller's function object, which is valid during this call, so the pointer is
  // cleared before returning.
  frame_hook = &hook;
  rig_sound = sound_;
  cpu_main_loop();
  rig_sound = false;
  frame_hook = nullptr;
}

// RAM is held in host words, so no byte swap is needed: 0x100010 is index 8. Gives 0 while there
// is no RAM.
uint16_t NeoRig::ram_word(uint32_t address) const { return neo_ram ? neo_ram[(address - 0x100000) / 2] : 0; }
uint16_t NeoRig::sram_word(uint32_t address) const {
  return neo_sram ? reinterpret_cast<const uint16_t*>(neo_sram)[(address - 0xd00000) / 2] : 0;
}
uint8_t NeoRig::z80_byte(uint16_t address) const { return memory_region_base(REGION_CPU2)[address]; }

}  // namespace zolt_test
