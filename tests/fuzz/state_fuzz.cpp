// libFuzzer target for the state file loader, against the whole Neo-Geo
// board with sound: the real 68000 and Z80 on the driver's maps, running the
// test cartridge's system ROM, cartridge program and sound program, with
// its fix and sprite tiles, shrink table, ADPCM-A and Delta-T samples, the
// YM2610, the streams, the mixer and the driver's drawing into a screen
// bitmap (everything of a game but the front end), and one entry of every
// type besides. The first input byte chooses the file:
//   bit 0 clear: the rest of the input is the file;
//   bit 0 set:   a good save of the machine, its flags byte taken from input
//                byte 1, patched from the offset in bytes 2-5 (modulo the
//                file's size) with the rest of the input; with bit 1 set the
//                file ends right after the patch.
// Every input starts from the same machine (the cartridge run for 30 frames,
// its notes and samples playing, and saved). A refused file must leave every
// registered value as it was; a file cut short must be refused; an accepted
// file is loaded step by step as the scheduler does, and the machine then
// runs on it for a few frames through the scheduler, each frame drawn and
// its sound rendered at its end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audio/sndintrf.h"
#include "byteorder.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "osdepend.h"
#include "platform/presenter.h"
#include "platform/vesa.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/neo_rig.h"
#include "timer.h"
#include "video/gfx.h"
#include "video/palette.h"
#include "video/pixel.h"

namespace {

constexpr int kStartFrames = 30;  // the note, the ADPCM-A and the Delta-T sample have started
constexpr int kFramesAfterLoad = 3;

// One entry of every type, with a post-load function.
struct Values {
  int8_t s8[3];
  uint8_t u8[5];
  int16_t s16[2];
  uint16_t u16[3];
  int32_t s32[2];
  uint32_t u32[2];
  int native;
  double dbl[2];
} values;
int postloads = 0;
void count_postload() { postloads++; }

std::vector<uint8_t> baseline;
zolt_test::NeoRig* rig = nullptr;

void quiet(const char*) {}

std::vector<uint8_t> read_rom(const std::string& path) {
  std::ifstream f(std::string(ZOLT_CART_DIR) + "/dir/" + path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::fprintf(stderr, "state_fuzz: %s missing (build the cart target)\n", path.c_str());
    std::abort();
  }
  return bytes;
}

// A 16-bit ROM file holds each word low byte first: the big-endian image.
std::vector<uint8_t> big_endian(std::vector<uint8_t> bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// A region of its own (in place of what the board put in that slot),
// filled with the bytes given.
void put_region(int slot, int number, const std::vector<uint8_t>& bytes, uint32_t flags) {
  MemoryRegion& r = Machine->regions[slot];
  std::free(r.base);
  auto* base = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!base) std::abort();
  std::memcpy(base, bytes.data(), bytes.size());
  r = MemoryRegion{base, static_cast<uint32_t>(bytes.size()), number, flags};
}

// The fix region: the game's tiles at 0, the board's at 0x20000.
std::vector<uint8_t> fix_region() {
  std::vector<uint8_t> fix(0x40000, 0);
  const std::vector<uint8_t> game = read_rom("nam1975/nam_s1.rom"), board = read_rom("neogeo/ng-sfix.rom");
  std::copy(game.begin(), game.end(), fix.begin());
  std::copy(board.begin(), board.end(), fix.begin() + 0x20000);
  return fix;
}

// The sprite region: each pair of ROMs byte by byte, even then odd, in
// blocks of 1 MB.
std::vector<uint8_t> sprite_region() {
  std::vector<uint8_t> sprites(0x300000, 0);
  for (int pair = 0; pair < 3; pair++) {
    const std::vector<uint8_t> even = read_rom("nam1975/nam_c" + std::to_string(2 * pair + 1) + ".rom");
    const std::vector<uint8_t> odd = read_rom("nam1975/nam_c" + std::to_string(2 * pair + 2) + ".rom");
    for (size_t i = 0; i < even.size() && i < odd.size() && i < 0x80000; i++) {
      sprites[0x100000 * pair + 2 * i] = even[i];
      sprites[0x100000 * pair + 2 * i + 1] = odd[i];
    }
  }
  return sprites;
}

// What a program's video start-up does before the driver's: the palette,
// the decoded graphics, the display (on no sink) and the screen bitmap.
void open_video() {
  const MachineDefinition* drv = Machine->machine;
  // As a run picks it: 15 bits for a direct-colour machine, else 16-bit pens.
  const int depth = (drv->video_attributes & VIDEO_RGB_DIRECT) ? 15 : 16;
  Machine->color_depth = depth;
  select_pixel_functions();
  pcmodel::presenter_setup(pcmodel::Sink::none);
  pcmodel::reset_display_models();
  if (palette_create() != 0 || gfx_decode_sets(drv->gfx_decode) != 0) std::abort();
  const ClipRect& area = drv->default_visible_area;
  if (osd_open_display(area.max_x - area.min_x + 1, area.max_y - area.min_y + 1, depth, static_cast<int>(drv->fps),
                       static_cast<int>(drv->video_attributes), 0) != 0)
    std::abort();
  Machine->screen_bitmap = osd_alloc_bitmap(drv->screen_width, drv->screen_height, depth);
  if (!Machine->screen_bitmap) std::abort();
  visible_area_set(area.min_x, area.max_x, area.min_y, area.max_y);
  if (palette_init_colors() != 0) std::abort();
}

// The steps of the scheduler's save or load: the system, then each CPU as
// the active one.
template <typename Step>
void steps(Step step) {
  state_save_use_tag(0);
  step();
  for (int cpu = 0; cpu < cpu_gettotalcpu(); cpu++) {
    cpuintrf_push_context(cpu);
    activecpu_reset_banking();
    state_save_use_tag(cpu + 1);
    step();
    cpuintrf_pop_context();
  }
  state_save_use_tag(0);
}

// Every registered value, as a save writes it.
std::vector<uint8_t> snapshot() {
  FakeFileHandle* h = zolt_test::temp_handle();
  state_save_save_begin(h);
  steps(state_save_save_entries);
  if (state_save_save_end() != 0) std::abort();
  std::vector<uint8_t> out(static_cast<size_t>(osd_flength(h)));
  osd_fseek(h, 0, SEEK_SET);
  if (osd_fread(h, out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size())) std::abort();
  osd_fclose(h);
  return out;
}

// 0 when the file was accepted and loaded.
int load(const std::vector<uint8_t>& file) {
  FakeFileHandle* h = zolt_test::memory_handle(file);
  int refused = state_save_load_open(h);
  if (!refused) {
    steps(state_save_load_entries);
    state_save_load_end();
  }
  osd_fclose(h);
  return refused;
}

// The frame update of a game: the frame drawn, the sound rendered and
// handed to the mixer, and the frame counted.
int frames_done = 0;
int frame_update() {
  Machine->machine->video_update(Machine->screen_bitmap, 0);
  sound_frame_update();
  frames_done++;
  return 0;
}

// The scheduler's loop (without the reset it starts with) for a number of
// frames.
void run_frames(int frames) {
  frames_done = 0;
  while (frames_done < frames) {
    int cpu = 0, cycles = 0;
    if (timer_next_slice(&cpu, &cycles)) timer_advance_cpu(cpu, cpunum_execute(cpu, cycles));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log_set_sink(quiet);
  zolt_test::NeoRig::Options o;
  o.program = big_endian(read_rom("nam1975/nam_p1.rom"));
  o.bios = big_endian(read_rom("neogeo/neo-geo.rom"));
  o.audio = read_rom("nam1975/nam_m1.rom");
  o.sound = true;
  o.name = "statefuzz";
  const std::vector<uint8_t> adpcma = read_rom("nam1975/nam_v11.rom");
  const std::vector<uint8_t> deltat = read_rom("nam1975/nam_v21.rom");
  o.before_init = [&] {
    put_region(3, REGION_SOUND1, adpcma, ROMREGION_SOUNDONLY);
    put_region(4, REGION_SOUND2, deltat, ROMREGION_SOUNDONLY);
    put_region(5, REGION_GFX1, fix_region(), 0);
    put_region(6, REGION_GFX2, sprite_region(), 0);
    put_region(7, REGION_GFX3, read_rom("neogeo/ng-lo.rom"), 0);
  };
  o.before_video = open_video;
  // The board lives as long as the process: what it started stays reachable
  // from the running machine to the end.
  rig = new zolt_test::NeoRig(o);
  if (!rig->ok()) std::abort();

  state_save_use_tag(0);
  state_save_add_s8("fuzz", 0, "s8", values.s8, 3);
  state_save_add_u8("fuzz", 0, "u8", values.u8, 5);
  state_save_add_s16("fuzz", 1, "s16", values.s16, 2);
  state_save_add_u16("fuzz", 1, "u16", values.u16, 3);
  state_save_add_s32("fuzz", 2, "s32", values.s32, 2);
  state_save_add_u32("fuzz", 2, "u32", values.u32, 2);
  state_save_add_int("fuzz", 24, "native", &values.native);
  state_save_add_double("fuzz", 24, "dbl", values.dbl, 2);
  state_save_add_postload(count_postload);

  // The cartridge runs until its note and samples play, so that the first
  // save holds running state; from then on the frames go through
  // frame_update.
  rig->run(kStartFrames);
  cpuexec_calls.frame_update = frame_update;
  values = {{-1, 2, -3}, {1, 2, 3, 4, 5}, {-300, 300}, {1, 0x8000, 0xffff}, {-70000, 70000}, {7, 0xdeadbeef},
            -12345, {1.5, -2.25}};
  baseline = snapshot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same machine for every input.
  if (load(baseline) != 0) std::abort();
  const std::vector<uint8_t> before = snapshot();

  std::vector<uint8_t> file;
  bool cut = false;
  if (size >= 6 && (data[0] & 1)) {
    file = baseline;
    file[9] = data[1];
    size_t at = get_le32(data + 2) % file.size();
    size_t n = size - 6;
    if (n > file.size() - at) n = file.size() - at;
    std::memcpy(file.data() + at, data + 6, n);
    if ((data[0] & 2) && at + n < file.size()) {
      file.resize(at + n);
      cut = true;
    }
  } else {
    file.assign(data, data + size);
    cut = size < baseline.size();
  }

  int before_postloads = postloads;
  int refused = load(file);
  if (refused) {
    if (postloads != before_postloads) std::abort();
    if (snapshot() != before) std::abort();
    return 0;
  }
  if (cut) std::abort();
  if (postloads != before_postloads + 1) std::abort();
  run_frames(kFramesAfterLoad);
  return 0;
}
