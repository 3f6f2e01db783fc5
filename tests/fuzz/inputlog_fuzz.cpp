// libFuzzer target for the input log reader: every input is a playback
// file, its 32-byte header read as the program's entry does, then played
// back for some frames of a game with plain, reset-flagged, vblank and
// analog ports while a record file is written beside it. Checked: a header
// names the game it chooses exactly (or none), a file without a header is
// read from its first byte; each vblank takes the 20 values that follow in
// the file and each analog read one more, until the file runs out, after
// which nothing more is read; a recorded reset bit resets the first CPU once
// per press; and the record file repeats what was played back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byteorder.h"
#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "inptport.h"
#include "log.h"
#include "msdos/input_script.h"
#include "msdos/msdos.h"
#include "options.h"
#include "support/test_games.h"
#include "support/zipbuilder.h"

namespace {

INPUT_PORTS_START(fuzz)
  PORT_START
  PORT_BIT(0x01, 0x01, IPT_BUTTON1)
  PORT_BIT(0x02, 0x00, IPT_BUTTON2 | IPF_TOGGLE)
  PORT_BIT_IMPULSE(0x04, 0x00, IPT_COIN1, 2)
  PORT_START
  PORT_BIT(0x01, 0x00, IPT_SERVICE1 | IPF_RESETCPU)
  PORT_BIT(0x80, 0x80, IPT_VBLANK)
  PORT_START
  PORT_ANALOG(0xff, 0x80, IPT_PADDLE, 40, 6, 0x08, 0xf8)
INPUT_PORTS_END

constexpr int ANALOG_PORT = 2;
constexpr int FRAMES = 12;

MachineDefinition machine_def{};
GameDefinition game{};
zolt_test::TempDir* scratch;
std::string inp, play_path, record_path;
int resets = 0;

void quiet(const char*) {}
int whole(int value) { return value; }
void count_reset(int cpu, int) {
  if (cpu == 0) resets++;
}

bool alnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log_set_sink(quiet);
  scratch = new zolt_test::TempDir;
  std::atexit([] { delete scratch; });
  inp = scratch->mkdir("inp");
  inpdir = inp.c_str();
  play_path = inp + "/play.inp";
  record_path = inp + "/record.inp";
  driver_list = zolt_test::test_game_list;
  options = GameOptions{};
  input_script_release_all();
  machine_def.fps = 60;
  machine_def.vblank_duration = 2500;
  game.name = "fuzzgame";
  game.machine = &machine_def;
  Machine->game = &game;
  Machine->machine = &machine_def;
  inptport_calls.frame_fraction_scale = whole;
  inptport_calls.request_reset_line = count_reset;
  if (code_init() != 0) std::abort();
  Machine->input_ports = ports_expand(input_ports_fuzz);
  Machine->input_ports_default = ports_expand(input_ports_fuzz);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* out = std::fopen(play_path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  options.playback = osd_fopen("play", nullptr, FILETYPE_INPUTLOG, 0);
  if (!options.playback) std::abort();
  int chosen = playback_header_game(options.playback);
  size_t at = 0;  // where the body starts
  if (size > 0 && alnum(data[0])) {
    at = size < 32 ? size : 32;
    std::string header(reinterpret_cast<const char*>(data), at);
    header = header.substr(0, strnlen(header.c_str(), at));
    if (chosen >= 0 && header != driver_list[chosen]->name) std::abort();
    if (chosen < 0)
      for (int i = 0; driver_list[i]; i++)
        if (header == driver_list[i]->name) std::abort();
  } else if (chosen != -1) {
    std::abort();
  }

  options.record = osd_fopen("record", nullptr, FILETYPE_INPUTLOG, 1);
  if (!options.record) std::abort();
  input_ports_reset_state();
  input_ports_set_analog_init();
  resets = 0;
  int expected_resets = 0;
  bool reset_down = false;
  size_t start = at;
  bool ended = false;
  auto next = [&](uint16_t& v) {
    if (ended || size - at < 2) return false;
    v = get_be16(data + at);
    at += 2;
    return true;
  };

  for (int frame = 0; frame < FRAMES; frame++) {
    input_ports_vblank_update();
    if (!ended && size - at >= 2 * MAX_INPUT_PORTS) {
      uint16_t values[MAX_INPUT_PORTS];
      for (uint16_t& v : values) next(v);
      for (int p = 0; p < MAX_INPUT_PORTS; p++)
        if (p != ANALOG_PORT && input_port_read(p) != values[p]) std::abort();
      bool down = values[1] & 0x01;
      if (down && !reset_down) expected_resets++;
      reset_down = down;
    } else {
      ended = true;
    }
    for (int read = 0; read <= frame % 3; read++) {
      uint16_t v = input_port_read(ANALOG_PORT);
      uint16_t want;
      if (next(want)) {
        if (v != want) std::abort();
      } else {
        ended = true;
      }
    }
    input_ports_frame_update();
  }
  if (resets != expected_resets) std::abort();

  osd_fclose(options.playback);
  osd_fclose(options.record);
  options.playback = options.record = nullptr;
  // What was played back was recorded as it was read.
  std::vector<uint8_t> recorded = read_file(record_path);
  size_t played = at - start;
  if (recorded.size() < played || std::memcmp(recorded.data(), data + start, played) != 0) std::abort();
  return 0;
}
