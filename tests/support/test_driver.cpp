/*
 * Provides a family of tiny games that run through the real start-up and frame code, with a CPU
 * that executes no instructions and callbacks that mostly count their calls. Tests steer them
 * through testdrv_script and read the outcome from testdrv_log. testdrv_install() clears both and
 * puts the scripted CPU in the Z80 slot, so it has to come before a test fills in its script. The
 * ROM table's checksums and the zip written to disk both take their contents from testdrv_rom(),
 * which keeps them in agreement.
 */
#include "support/test_driver.h"

#include <cstdio>
#include <cstring>

#include "common.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "fileio.h"
#include "inptport.h"
#include "memory.h"
#include "romload.h"
#include "unzip.h"
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "zolt.h"

namespace zolt_test {

TestDriverScript testdrv_script;
TestDriverLog testdrv_log;

namespace {

// --- The scripted CPU ------------------------------------------------------

struct TdContext {
  uint8_t bytes[16];
};
int td_icount;
// The register state that context switches copy in and out; td_execute leaves it alone, so a
// change in it comes from a switch or from testdrv_install().
TdContext td_live;

void td_init() {}
void td_reset(void*) { testdrv_log.cpu_resets++; }
void td_exit() {}
// Stands for one time slice: it marks RAM, runs the test's hook and reports all the cycles as
// used. The marks are made before the hook, so the hook sees them and may overwrite them.
int td_execute(int cycles) {
  uint8_t* ram = testdrv_ram();
  testdrv_log.slices++;
  int frame = cpu_frame_number();
  if (ram) {
    // Just the first slice since the log was cleared adds one, so an NVRAM byte loaded as 4 is
    // saved as 5 however many frames run.
    if (testdrv_log.slices == 1) ram[TD_NVRAM]++;
    // Keeps the low 8 bits of the frame number: frame 257 is stored as 1.
    ram[TD_NVRAM + 1] = static_cast<uint8_t>(frame);
  }
  if (testdrv_script.on_slice) testdrv_script.on_slice(frame);
  td_icount = 0;
  return cycles;
}
// A null dst asks for the size alone. The size comes from the script, so a test can present a CPU
// that reports no context.
uint32_t td_get_context(void* dst) {
  if (dst) std::memcpy(dst, &td_live, sizeof td_live);  // context_size is 0 or 16
  return testdrv_script.context_size;
}
void td_set_context(void* src) {
  if (src) std::memcpy(&td_live, src, sizeof td_live);
}
uint32_t td_get_reg(int) { return 0; }
void td_set_reg(int, uint32_t) {}
void td_set_irq_line(int, int) {}
void td_set_irq_callback(IrqCallback) {}
const char* td_info(void*, int query) {
  switch (query) {
    case CPU_INFO_NAME: return "TESTDRV";
    case CPU_INFO_FAMILY: return "test driver";
    case CPU_INFO_VERSION: return "1.0";
    case CPU_INFO_FILE: return "tests/support/test_driver";
    default: return "";
  }
}
uint32_t td_dasm(char* buffer, uint32_t) {
  std::strcpy(buffer, "nop");
  return 1;
}
// Carries the Z80's type number because it takes that entry of the CPU table; the machines below
// name CPU_Z80 and so get this one.
CpuInterface td_interface() {
  CpuInterface c{};
  c.type_id = CPU_Z80;
  c.init = td_init;
  c.reset = td_reset;
  c.exit = td_exit;
  c.execute = td_execute;
  c.get_context = td_get_context;
  c.set_context = td_set_context;
  c.get_reg = td_get_reg;
  c.set_reg = td_set_reg;
  c.set_irq_line = td_set_irq_line;
  c.set_irq_callback = td_set_irq_callback;
  c.cpu_info = td_info;
  c.cpu_dasm = td_dasm;
  c.num_irqs = 1;
  c.default_vector = 0xff;
  c.icount = &td_icount;
  c.overclock = 1.0;
  c.irq_int = -1000;
  c.databus_width = 8;
  // The accessors, the 8-bit data bus and the 16 address bits have to match each other and the
  // 8-bit memory maps below.
  c.memory_read = memory_readbyte_d8_a16;
  c.memory_write = memory_writebyte_d8_a16;
  c.set_op_base = memory_set_opbase_d8_a16;
  c.address_bits = 16;
  c.endianess = CPU_IS_LE;
  c.align_unit = 1;
  c.max_inst_len = 1;
  return c;
}

// --- Memory maps -----------------------------------------------------------

const MemoryReadRange td_read_map[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_8),
    {0x0000, 0x3fff, MRA_ROM},
    {0x8000, 0xffff, MRA_RAM},
    MEMORY_END,
};
const MemoryWriteRange td_write_map[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8),
    {0x0000, 0x3fff, MWA_ROM},
    {0x8000, 0xffff, MWA_RAM},
    MEMORY_END,
};
// The same with sprite RAM named in the map, for video that buffers it.
const MemoryWriteRange td_sprite_write_map[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8),
    {0x0000, 0x3fff, MWA_ROM},
    {0x8000, 0x8fff, MWA_RAM},
    {0x9000, 0x90ff, MWA_RAM, &spriteram, &spriteram_size},
    {0x9100, 0xffff, MWA_RAM},
    MEMORY_END,
};

// --- Graphics --------------------------------------------------------------

GfxDecodeLayout make_layout(uint16_t planes) {
  // Describes 8 x 8 tiles with one byte a row: pixel (3, 2) is at bit 2 * 8 + 3 = 19, and the next
  // tile starts 64 bits on. The plane offsets stay 0 from the initialiser.
  GfxDecodeLayout l{};
  l.width = 8;
  l.height = 8;
  l.total = gfx_frac(1, 1);
  l.planes = planes;
  for (int i = 0; i < 8; i++) {
    l.x_offset[i] = static_cast<uint32_t>(i);
    l.y_offset[i] = static_cast<uint32_t>(8 * i);
  }
  l.char_increment = 64;
  return l;
}
const GfxDecodeLayout td_layout = make_layout(1);
// One plane above MAX_GFX_PLANES, used by the machine of the bad gfx game.
const GfxDecodeLayout td_bad_layout = make_layout(MAX_GFX_PLANES + 1);

// The entry with region -1 ends the list.
const GfxDecodeEntry td_gfx[] = {{REGION_GFX1, 0, &td_layout, 0, 2}, {-1, 0, nullptr, 0, 0}};
const GfxDecodeEntry td_bad_gfx[] = {{REGION_GFX1, 0, &td_bad_layout, 0, 2}, {-1, 0, nullptr, 0, 0}};

// --- Driver callbacks ------------------------------------------------------

void td_machine_init() { testdrv_log.machine_inits++; }
void td_game_init() {
  testdrv_log.game_inits++;
  // The user region is marked for disposal, so this records whether it is still present when the
  // game's init runs.
  testdrv_log.user_region_at_init = memory_region_base(REGION_USER1) != nullptr;
}
int td_video_start() {
  testdrv_log.video_starts++;
  return testdrv_script.video_start_result;
}
void td_video_stop() { testdrv_log.video_stops++; }
// Draws element 1 of the set at the top left of the visible area.
void td_video_update(Bitmap* bitmap, int) {
  testdrv_log.video_updates++;
  const ClipRect& area = Machine->visible_area;
  // The tile goes to the area's corner, not to (0, 0), which lies outside the default visible area
  // starting at (8, 16).
  drawgfx(bitmap, Machine->gfx[0], 1, 0, 0, 0, area.min_x, area.min_y, &area, PEN_MODE_OPAQUE, 0);
}
void td_eof() { testdrv_log.eofs++; }
// Serves both directions: write saves the block, otherwise it is loaded. A load without a file
// clears the block, so a first run starts from zeros and its first slice makes the first byte 1.
void td_nvram(FakeFileHandle* file, int write) {
  uint8_t* block = testdrv_ram() + TD_NVRAM;
  if (write) {
    testdrv_log.nvram_saves++;
    osd_fwrite(file, block, TD_NVRAM_SIZE);
    return;
  }
  testdrv_log.nvram_loads++;
  if (file) {
    testdrv_log.nvram_loads_from_file++;
    osd_fread(file, block, TD_NVRAM_SIZE);
  } else {
    std::memset(block, 0, TD_NVRAM_SIZE);
  }
}

// Builds the machine that the variants share; they differ in the gfx list, the write map and the
// video attributes alone.
MachineDefinition make_machine(const GfxDecodeEntry* gfx, const MemoryWriteRange* write_map = td_write_map,
                               uint32_t video_attributes = 0) {
  MachineDefinition m{};
  m.cpu[0] = {CPU_Z80, 1000000, td_read_map, write_map, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  m.video_attributes = video_attributes;
  m.fps = 60.0f;
  m.vblank_duration = 0;
  m.cpu_slices_per_frame = 1;
  m.init = td_machine_init;
  m.screen_width = 320;
  m.screen_height = 256;
  // Both ends are included: 304 pixels across and 224 down.
  m.default_visible_area = {8, 311, 16, 239};
  m.gfx_decode = gfx;
  m.total_colors = 2;
  m.color_table_len = 0;
  m.eof = td_eof;
  m.video_start = td_video_start;
  m.video_stop = td_video_stop;
  m.video_update = td_video_update;
  m.nvram_handler = td_nvram;
  return m;
}
const MachineDefinition td_machine = make_machine(td_gfx);
const MachineDefinition td_bad_machine = make_machine(td_bad_gfx);
const MachineDefinition td_sprite_machine = make_machine(td_gfx, td_sprite_write_map, VIDEO_BUFFERS_SPRITERAM);
// Asks for buffered sprite RAM with a write map that names none, unlike td_sprite_machine.
const MachineDefinition td_nosprite_machine = make_machine(td_gfx, td_write_map, VIDEO_BUFFERS_SPRITERAM);

constexpr const char* SRC = "tests/support/test_driver.cpp";

// The set's ROM table: the program at 0 of the CPU's region, the gfx and a
// user region that is disposed after start-up. The checksums are those of
// the contents testdrv_rom gives.
RomModule td_roms[8];
// Filled by code during static initialisation because the checksums are computed from the
// contents. Each region entry must come before the file loaded into it, and ROM_END must stay
// last; seven of the eight entries are used.
const bool td_roms_built = [] {
  auto crc = [](const char* name) { return ZipBuilder::crc_of(testdrv_rom(name)); };
  int n = 0;
  td_roms[n++] = ROM_REGION(0x10000, REGION_CPU1);
  td_roms[n++] = ROM_LOAD("td_prog.bin", 0, TD_PROG_SIZE, crc("td_prog.bin"));
  td_roms[n++] = ROM_REGION(TD_GFX_SIZE, REGION_GFX1, ROMREGION_DISPOSE);
  td_roms[n++] = ROM_LOAD("td_gfx.bin", 0, TD_GFX_SIZE, crc("td_gfx.bin"));
  td_roms[n++] = ROM_REGION(TD_USER_SIZE, REGION_USER1, ROMREGION_DISPOSE);
  td_roms[n++] = ROM_LOAD("td_user.bin", 0, TD_USER_SIZE, crc("td_user.bin"));
  td_roms[n++] = ROM_END;
  return true;
}();

INPUT_PORTS_START(testdrv)
  PORT_START
  PORT_BIT(0x01, 0x01, IPT_COIN1)
  PORT_BIT(0x02, 0x02, IPT_START1)
  PORT_BIT(0x04, 0x04, IPT_BUTTON1)
INPUT_PORTS_END

const GameDefinition td_game = {SRC, &root_game_definition, "testdrv", "Test Driver", "2026", "zolt",
                                &td_machine, input_ports_testdrv, td_game_init, td_roms, 0};
// This and the games below have td_game as parent and share its ROM table, while
// testdrv_write_roms() makes a zip under the parent's name only.
const GameDefinition td_warn = {SRC, &td_game, "testdrvw", "Test Driver (warnings)", "2026", "zolt",
                                &td_machine, input_ports_testdrv, td_game_init, td_roms, GAME_IMPERFECT_SOUND};
const GameDefinition td_badgfx = {SRC, &td_game, "testdrvg", "Test Driver (bad gfx)", "2026", "zolt",
                                  &td_bad_machine, input_ports_testdrv, td_game_init, td_roms, 0};
const GameDefinition td_sprites = {SRC, &td_game, "testdrvs", "Test Driver (buffered sprites)", "2026", "zolt",
                                   &td_sprite_machine, input_ports_testdrv, td_game_init, td_roms, 0};
const GameDefinition td_nosprites = {SRC, &td_game, "testdrvn", "Test Driver (no sprite RAM)", "2026", "zolt",
                                     &td_nosprite_machine, input_ports_testdrv, td_game_init, td_roms, 0};

}  // namespace

// The null pointer ends the list.
const GameDefinition* const testdrv_list[] = {&td_game, &td_warn, &td_badgfx, &td_sprites, &td_nosprites, nullptr};

void testdrv_install() {
  testdrv_script = TestDriverScript{};
  testdrv_log = TestDriverLog{};
  std::memset(&td_live, 0, sizeof td_live);
  cpuintrf[CPU_Z80] = td_interface();
}

void testdrv_restore() { cpuintrf_restore_table(); }

// Addresses in the maps are offsets from this base. It can be null, which td_execute checks before
// writing.
uint8_t* testdrv_ram() { return memory_region_base(REGION_CPU1); }

// Each file has its own second argument to pattern(). An unknown name gives an empty vector.
std::vector<uint8_t> testdrv_rom(const std::string& name) {
  if (name == "td_prog.bin") return pattern(TD_PROG_SIZE, 1);
  if (name == "td_gfx.bin") return pattern(TD_GFX_SIZE, 2);
  if (name == "td_user.bin") return pattern(TD_USER_SIZE, 3);
  return {};
}

// Short names are padded to 12 characters, so td_gfx.bin is followed by three spaces. The buffer
// holds names of up to 52 characters with the rest of the line; snprintf would cut a longer one.
std::string testdrv_missing_report(const std::string& file) {
  char line[64];
  std::snprintf(line, sizeof line, "%-12s NOT FOUND\n", file.c_str());
  return std::string(line) + "ERROR: required files are missing, the game cannot be run.\n";
}

// Leaves out the file named by missing; a name that matches none of the three gives the complete
// set. The directory is made before the zip is written into it.
void testdrv_write_roms(const TempDir& dir, const std::string& missing) {
  ZipBuilder zip;
  if (missing != "td_prog.bin") zip.member("td_prog.bin", testdrv_rom("td_prog.bin"));
  if (missing != "td_gfx.bin") zip.member("td_gfx.bin", testdrv_rom("td_gfx.bin"), true);
  if (missing != "td_user.bin") zip.member("td_user.bin", testdrv_rom("td_user.bin"), true);
  dir.mkdir("ROMS");
  zip.write(dir / "ROMS/testdrv.zip");
  zip_cache_clear();  // the set may have been read before in this process
}

}  // namespace zolt_test
