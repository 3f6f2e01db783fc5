/*
 * Tests the save-state registry: entries registered under a module, instance and name are written
 * to a file behind a header and read back into the same variables. The StateSave fixture points
 * Machine at a fake game and gives save() and load(), which run the begin or open, tag, entries,
 * end sequence on temporary or in-memory handles. StateSlots adds a private state directory and
 * goes through named position files instead. The registry, Machine, the log sink and stadir are
 * global, so the fixtures set them up before each test and put them back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/log_capture.h"
#include "ui/ui.h"

namespace {

using zolt_test::memory_handle;
using zolt_test::temp_handle;

// The log sink is a plain function pointer and cannot carry state, so captured text collects here;
// SetUp empties it for each test.
std::string log_text;
void capture(const char* text) { log_text += text; }

GameDefinition state_game = {"tests/core/state_test.cpp", nullptr, "stategame", "State test", "2026", "zolt",
                             nullptr, nullptr, nullptr, nullptr, 0};

// Rewinds before reading, because a handle that was just written stands at its end. The handle
// stays open and the caller closes it.
std::vector<uint8_t> contents(FakeFileHandle* h) {
  std::vector<uint8_t> out(static_cast<size_t>(osd_flength(h)));
  osd_fseek(h, 0, SEEK_SET);
  osd_fread(h, out.data(), static_cast<int>(out.size()));
  return out;
}

struct Values {
  int8_t s8[2];
  uint8_t u8[3];
  int16_t s16[2];
  uint16_t u16[1];
  int32_t s32[2];
  uint32_t u32[1];
  int native;
  double dbl[2];
};

// Both branches register the same eight entries, one exactly backwards, so any difference in file
// or signature can only come from the order. The registry keeps pointers into v, which must
// therefore outlive every save and load.
void register_values(Values& v, bool reversed) {
  if (reversed) {
    state_save_add_double("core", 1, "dbl", v.dbl, 2);
    state_save_add_int("core", 1, "native", &v.native);
    state_save_add_u32("core", 1, "u32", v.u32, 1);
    state_save_add_s32("core", 1, "s32", v.s32, 2);
    state_save_add_u16("core", 0, "u16", v.u16, 1);
    state_save_add_s16("core", 0, "s16", v.s16, 2);
    state_save_add_u8("alpha", 3, "u8", v.u8, 3);
    state_save_add_s8("alpha", 3, "s8", v.s8, 2);
  } else {
    state_save_add_s8("alpha", 3, "s8", v.s8, 2);
    state_save_add_u8("alpha", 3, "u8", v.u8, 3);
    state_save_add_s16("core", 0, "s16", v.s16, 2);
    state_save_add_u16("core", 0, "u16", v.u16, 1);
    state_save_add_s32("core", 1, "s32", v.s32, 2);
    state_save_add_u32("core", 1, "u32", v.u32, 1);
    state_save_add_int("core", 1, "native", &v.native);
    state_save_add_double("core", 1, "dbl", v.dbl, 2);
  }
}

// Negative values and values with unequal bytes show up lost signs and wrong byte order:
// 0x01020304 reads differently when reversed, which 0 or -1 would not.
Values sample_values() {
  Values v{};
  v.s8[0] = -2, v.s8[1] = 0x12;
  v.u8[0] = 0xfe, v.u8[1] = 0x01, v.u8[2] = 0x80;
  v.s16[0] = -300, v.s16[1] = 0x1234;
  v.u16[0] = 0xbeef;
  v.s32[0] = -70000, v.s32[1] = 0x01020304;
  v.u32[0] = 0xcafef00d;
  v.native = -123456;
  v.dbl[0] = 1.5, v.dbl[1] = -1e100;
  return v;
}

// The byte string the signature is the CRC-32 of, built by hand for the
// registry of register_values.
std::vector<uint8_t> signature_bytes() {
  // Each module gives its name with the terminating zero, then 25 instance numbers of one byte
  // each, used or not. Entries follow directly after the number of their instance, sorted by name.
  std::vector<uint8_t> b;
  auto text = [&](const char* s) { b.insert(b.end(), s, s + std::strlen(s) + 1); };
  // An entry is its name with the zero, a type byte and the count as four bytes, lowest first. For
  // "s8" with count 2 that is 's', '8', 0, 0, 2, 0, 0, 0.
  auto entry = [&](const char* name, uint8_t type, uint32_t count) {
    text(name);
    b.push_back(type);
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(count >> (8 * i)));
  };
  text("alpha");
  for (int i = 0; i < 25; i++) {
    b.push_back(static_cast<uint8_t>(i));
    if (i == 3) {
      entry("s8", 0, 2);
      entry("u8", 1, 3);
    }
  }
  text("core");
  for (int i = 0; i < 25; i++) {
    b.push_back(static_cast<uint8_t>(i));
    if (i == 0) {
      entry("s16", 2, 2);
      entry("u16", 3, 1);
    }
    if (i == 1) {
      // Sorted by name: dbl, native, s32, u32, although register_values adds s32 first in one
      // order and dbl, native, u32, s32 in the other.
      entry("dbl", 7, 2);
      entry("native", 6, 1);
      entry("s32", 4, 2);
      entry("u32", 5, 1);
    }
  }
  return b;
}

class StateSave : public ::testing::Test {
 protected:
  // The registry is emptied first so that nothing left over enters the layout. A nonzero sample
  // rate means sound is on, which keeps the sound bit in the header's flag byte clear.
  void SetUp() override {
    state_save_clear_all();
    saved_game = Machine->game;
    saved_rate = Machine->sample_rate;
    Machine->game = &state_game;
    Machine->sample_rate = 44100;
    ui_clear_message();
    log_text.clear();
    log_set_sink(capture);
  }
  void TearDown() override {
    log_set_sink(nullptr);
    // Entries point at locals of the test body that are gone by now, so they must not stay
    // registered for the next test.
    state_save_clear_all();
    Machine->game = saved_game;
    Machine->sample_rate = saved_rate;
  }
  // Saves every tag 0 entry into a new temporary file.
  FakeFileHandle* save() {
    // The handle passes to the caller, who reads it with contents() and closes it.
    FakeFileHandle* h = temp_handle();
    state_save_save_begin(h);
    state_save_use_tag(0);
    state_save_save_entries();
    EXPECT_EQ(state_save_save_end(), 0);
    return h;
  }
  // Returns what state_save_load_open said: 0 when the file was accepted, nonzero when refused.
  // After a refusal no entries are loaded and state_save_load_end is not called, but the handle is
  // closed either way.
  int load(const std::vector<uint8_t>& bytes) {
    FakeFileHandle* h = memory_handle(bytes);
    int refused = state_save_load_open(h);
    if (!refused) {
      state_save_use_tag(0);
      state_save_load_entries();
      state_save_load_end();
    }
    osd_fclose(h);
    return refused;
  }
  const GameDefinition* saved_game = nullptr;
  int saved_rate = 0;
};

TEST_F(StateSave, RegistrationOrderDoesNotChangeLayoutOrSignature) {
  Values a = sample_values();
  register_values(a, false);
  uint32_t first = state_save_signature();
  FakeFileHandle* h1 = save();
  std::vector<uint8_t> file1 = contents(h1);
  osd_fclose(h1);

  state_save_clear_all();
  register_values(a, true);
  EXPECT_EQ(state_save_signature(), first);
  FakeFileHandle* h2 = save();
  EXPECT_EQ(contents(h2), file1);
  osd_fclose(h2);

  std::vector<uint8_t> bytes = signature_bytes();
  EXPECT_EQ(first, static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))));

  // Header and layout: alpha/3 first, then core/0, then core/1 by entry name.
  ASSERT_EQ(file1.size(), 67u);
  EXPECT_EQ(std::string(file1.begin(), file1.begin() + 8), "ZOLTSAVE");
  EXPECT_EQ(file1[8], 1);
  EXPECT_EQ(file1[9], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file1[10])), "stategame");
  EXPECT_EQ(file1[19], 0);
  // The top byte is cast before the shift, since a byte of 0x80 or more shifted by 24 does not fit
  // a signed int.
  EXPECT_EQ(file1[20] | file1[21] << 8 | file1[22] << 16 | static_cast<uint32_t>(file1[23]) << 24, first);
  EXPECT_EQ(file1[24], 0xfe);  // s8[0]
  EXPECT_EQ(file1[26], 0xfe);  // u8[0]
  EXPECT_EQ(file1[29], 0xd4);  // s16[0] = -300 little-endian
  EXPECT_EQ(file1[30], 0xfe);
  double d;
  std::memcpy(&d, &file1[35], 8);  // core/1 "dbl" comes first in its instance
  EXPECT_EQ(d, 1.5);
}

TEST_F(StateSave, AllEightTypesRoundTripAndSwapWhenTheFileAsks) {
  Values v = sample_values();
  register_values(v, false);
  FakeFileHandle* h = save();
  std::vector<uint8_t> file = contents(h);
  osd_fclose(h);

  const Values expected = sample_values();
  // The registered pointers still lead to v, so clearing it proves that the values compared below
  // came out of the file.
  std::memset(&v, 0, sizeof v);
  ASSERT_EQ(load(file), 0);
  EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0);
  EXPECT_STREQ(ui_last_message(), "");

  // The same values in the opposite byte order, with the swap flag; the
  // native int is stored little-endian whatever the flag says.
  std::vector<uint8_t> swapped = file;
  swapped[9] |= 0x02;
  // Reverses the bytes of each of count values of the given size, starting at offset at.
  // reverse(29, 2, 2) swaps bytes 29 and 30, then 31 and 32. The 8-bit values at 24 to 28 have no
  // byte order and are left alone.
  auto reverse = [&](size_t at, size_t size, size_t count) {
    for (size_t i = 0; i < count; i++) std::reverse(swapped.begin() + at + i * size, swapped.begin() + at + (i + 1) * size);
  };
  reverse(29, 2, 2);  // s16
  reverse(33, 2, 1);  // u16
  reverse(35, 8, 2);  // dbl
  reverse(55, 4, 2);  // s32 (after native at 51)
  reverse(63, 4, 1);  // u32
  std::memset(&v, 0, sizeof v);
  ASSERT_EQ(load(swapped), 0);
  EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0);
}

TEST_F(StateSave, RefusedFilesLeaveTheMachineUnchanged) {
  Values v = sample_values();
  register_values(v, false);
  FakeFileHandle* h = save();
  const std::vector<uint8_t> good = contents(h);
  osd_fclose(h);
  const uint32_t signature = state_save_signature();

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  // Each copy of the good file is spoiled in one way only, so the message shows which check
  // refused it.
  std::vector<uint8_t> magic = good, version = good, other = good, shorter = good, header_only = good;
  magic[3] = 'X';
  version[8] = 2;
  // Byte 20 is the lowest of the signature, so flipping its bit 0 gives the signature ^ 1 that the
  // message below must show.
  other[20] ^= 0x01;
  shorter.resize(good.size() - 1);
  // 20 bytes end just before the signature, so the header itself is incomplete.
  header_only.resize(20);
  char incompatible[80];
  std::snprintf(incompatible, sizeof incompatible, "Error: Incompatible save file (signature %08x, expected %08x)",
                signature ^ 1, signature);
  const Case cases[] = {
      {"magic", magic, "Error: This is not a zolt save file"},
      {"empty", {}, "Error: This is not a zolt save file"},
      {"version", version, "Error: Wrong version in save file (2, 1 expected)"},
      {"signature", other, incompatible},
      {"short", shorter, "Error: Save file is truncated (66 bytes, 67 expected)"},
      {"header", header_only, "Error: Save file is truncated (20 bytes, 67 expected)"},
  };
  for (const Case& c : cases) {
    Values before = sample_values();
    // 99 differs from the -123456 stored in the file, so a load that wrote native before refusing
    // would be noticed. Assigning to v keeps its address, and with it the registration.
    before.native = 99;
    v = before;
    ui_clear_message();
    EXPECT_EQ(load(c.bytes), 1) << c.name;
    EXPECT_EQ(ui_last_message(), c.message) << c.name;
    EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0) << c.name;
  }
}

TEST_F(StateSave, SoundMismatchLoadsWithAWarning) {
  int x = 5;
  state_save_add_int("m", 0, "x", &x);
  Machine->sample_rate = 0;
  FakeFileHandle* h = save();
  std::vector<uint8_t> file = contents(h);
  osd_fclose(h);
  // With a sample rate of 0 the save sets bit 0 of the flag byte.
  EXPECT_EQ(file[9], 0x01);
  Machine->sample_rate = 22050;
  x = 0;
  EXPECT_EQ(load(file), 0);
  EXPECT_EQ(x, 5);
  // The popup keeps what fits its 80-byte buffer.
  EXPECT_EQ(std::string(ui_last_message()),
            std::string("Warning: Game was saved with sound off, but sound is on.  Result may be interesting.").substr(0, 79));
  // Clearing the bit makes the same file claim it was saved with sound on, for the opposite
  // warning.
  file[9] = 0;
  Machine->sample_rate = 0;
  EXPECT_EQ(load(file), 0);
  EXPECT_EQ(std::string(ui_last_message()),
            std::string("Warning: Game was saved with sound on, but sound is off.  Result may be interesting.").substr(0, 79));
}

std::vector<std::string> calls;
void pre_a() { calls.push_back("pre_a"); }
void pre_b() { calls.push_back("pre_b"); }
void post_a() { calls.push_back("post_a"); }

TEST_F(StateSave, FunctionsAndEntriesRunByTag) {
  calls.clear();
  int sys = 1, cpu = 2;
  state_save_use_tag(0);
  state_save_add_presave(pre_a);
  state_save_add_presave(pre_b);
  state_save_add_int("sys", 0, "v", &sys);
  state_save_use_tag(1);
  state_save_add_presave(pre_a);  // the same function under another tag is fine
  state_save_add_postload(post_a);
  state_save_add_int("cpu", 0, "v", &cpu);
  state_save_add_int("cpu", 0, "v", &cpu);
  // A repeated entry is logged and the run goes on, unlike a repeated function, which ends the
  // program.
  EXPECT_EQ(log_text, "Duplicate save state registration entry (cpu, 0, v)\n");

  FakeFileHandle* h = temp_handle();
  state_save_save_begin(h);
  state_save_use_tag(0);
  state_save_save_entries();
  EXPECT_EQ(calls, (std::vector<std::string>{"pre_b", "pre_a"}));  // newest first
  state_save_use_tag(1);
  state_save_save_entries();
  EXPECT_EQ(state_save_save_end(), 0);
  std::vector<uint8_t> file = contents(h);
  osd_fclose(h);
  // The 24 header bytes plus two 4-byte ints; the duplicate cpu entry takes no room.
  ASSERT_EQ(file.size(), 32u);

  calls.clear();
  sys = cpu = 0;
  FakeFileHandle* in = memory_handle(file);
  ASSERT_EQ(state_save_load_open(in), 0);
  // Tags are loaded in the opposite order to the save. That works because an entry's place in the
  // file follows from its sorted name, not from when its tag was handled.
  state_save_use_tag(1);
  state_save_load_entries();
  EXPECT_EQ(cpu, 2);
  EXPECT_EQ(sys, 0);  // only the entries of the step's tag
  EXPECT_EQ(calls, std::vector<std::string>{"post_a"});
  state_save_use_tag(0);
  state_save_load_entries();
  EXPECT_EQ(sys, 1);
  state_save_load_end();
  osd_fclose(in);
}

TEST_F(StateSave, DuplicateFunctionUnderOneTagExits) {
  state_save_use_tag(2);
  state_save_add_postload(post_a);
  // The call ends the process, so googletest runs it in a child and checks the exit code there.
  EXPECT_EXIT(state_save_add_postload(post_a), testing::ExitedWithCode(1), "");
}

// Save positions: a letter or digit only, written through a temporary file
// that replaces the old save only when the save went through.
class StateSlots : public StateSave {
 protected:
  void SetUp() override {
    StateSave::SetUp();
    // The process id keeps test programs running at the same time out of each other's directory;
    // leftovers under the same id are removed first.
    dir = std::filesystem::temp_directory_path() / ("zolt_state_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dir_text = dir.string();
    saved_dir = stadir;
    // stadir only points at the characters of dir_text, so that string is a member and must not
    // change while stadir is in use.
    stadir = dir_text.c_str();
  }
  void TearDown() override {
    stadir = saved_dir;
    std::filesystem::remove_all(dir);
    StateSave::TearDown();
  }
  // Returns -1 when the position cannot be opened, otherwise the result of state_save_close_slot,
  // where 0 means the save is in place.
  int save_slot(int slot) {
    FakeFileHandle* h = state_save_open_slot("stategame", slot, 1);
    if (!h) return -1;
    state_save_save_begin(h);
    state_save_use_tag(0);
    state_save_save_entries();
    state_save_save_end();
    return state_save_close_slot(h);
  }
  std::filesystem::path dir;
  std::string dir_text;
  const char* saved_dir = nullptr;
};

TEST_F(StateSlots, SaveAndLoadThroughThePositionFile) {
  int x = 0x11223344;
  state_save_add_int("m", 0, "x", &x);
  ASSERT_EQ(save_slot('3'), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "stategame-3.sta"));
  EXPECT_FALSE(std::filesystem::exists(dir / "stategame-3.sta.tmp"));
  x = 0;
  // The last argument chooses the direction: 0 opens the position for reading, 1 for writing.
  FakeFileHandle* in = state_save_open_slot("stategame", '3', 0);
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(state_save_load_open(in), 0);
  state_save_use_tag(0);
  state_save_load_entries();
  state_save_load_end();
  EXPECT_EQ(state_save_close_slot(in), 0);
  EXPECT_EQ(x, 0x11223344);
}

// The state directory is made for the first save; a save that still cannot
// be created is told on the console and in the log, not only in the game.
TEST_F(StateSlots, FirstSaveMakesTheDirectoryOrSaysWhyNot) {
  int x = 5;
  state_save_add_int("m", 0, "x", &x);
  // Two levels are missing here, "new" and "sta", so making only the last directory would not be
  // enough.
  std::string nested = (dir / "new" / "sta").string();
  stadir = nested.c_str();
  ASSERT_EQ(save_slot('1'), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "new" / "sta" / "stategame-1.sta"));

  // A regular file as a parent directory makes creation fail even for root, whom permission bits
  // would not stop. The unnamed stream closes at the end of the statement.
  std::ofstream(dir / "blocked") << "a file in the way";
  std::string blocked = (dir / "blocked" / "sta").string();
  stadir = blocked.c_str();
  zolt_test::LogCapture log;
  ui_clear_message();
  testing::internal::CaptureStderr();
  EXPECT_EQ(state_save_open_slot("stategame", '1', 1), nullptr);
  const std::string told = "Error: Unable to create the save file " + blocked + "/stategame-1.sta\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), told);
  log.stop();
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), told), log.lines.end());
  EXPECT_STREQ(ui_last_message(), "Error: Unable to write the save file");
  // nested and blocked are locals, so stadir must leave them before they are destroyed.
  stadir = dir_text.c_str();
}

TEST_F(StateSlots, OnlyLettersAndDigitsNamePositions) {
  int x = 1;
  state_save_add_int("m", 0, "x", &x);
  // These cover path characters, the zero byte, a letter only in Latin-1 (0xe9), and values that
  // do not fit an unsigned char (-1 and 300).
  for (int slot : std::vector<int>{'/', '.', 0, '~', ' ', '\\', 0xe9, -1, 300}) {
    EXPECT_EQ(state_save_slot_valid(slot), 0) << slot;
    EXPECT_EQ(state_save_open_slot("stategame", slot, 1), nullptr) << slot;
    EXPECT_EQ(state_save_open_slot("stategame", slot, 0), nullptr) << slot;
  }
  for (int slot : {'a', 'Z', '0', '9'}) EXPECT_EQ(state_save_slot_valid(slot), 1) << slot;
  EXPECT_EQ(state_save_open_slot("../stategame", 'a', 1), nullptr);
  // Refused opens must not leave a temporary file behind either.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(StateSlots, AFailedSaveKeepsTheOldOneAndSaysSo) {
  int x = 7;
  state_save_add_int("m", 0, "x", &x);
  ASSERT_EQ(save_slot('a'), 0);
  std::ifstream old_in(dir / "stategame-a.sta", std::ios::binary);
  std::string old_bytes((std::istreambuf_iterator<char>(old_in)), std::istreambuf_iterator<char>());

  // A device that refuses the bytes: the old save stays, the player is told.
  x = 8;
  FakeFileHandle* h = state_save_open_slot("stategame", 'a', 1);
  ASSERT_NE(h, nullptr);
  // On Linux /dev/full opens normally but fails writes with a disk-full error. Buffered output may
  // meet that error only when it is flushed, so the verdict is taken from state_save_close_slot.
  FILE* full = std::fopen("/dev/full", "wb");
  if (full) {
    // The handle's own file is closed before the swap, as nothing would refer to it afterwards.
    std::fclose(h->file);
    h->file = full;
    state_save_save_begin(h);
    state_save_use_tag(0);
    state_save_save_entries();
    state_save_save_end();
    ui_clear_message();
    EXPECT_EQ(state_save_close_slot(h), 1);
    EXPECT_STREQ(ui_last_message(), "Error: Unable to write the save file");
    std::ifstream again(dir / "stategame-a.sta", std::ios::binary);
    std::string again_bytes((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(again_bytes, old_bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "stategame-a.sta.tmp"));
  } else {
    // Without /dev/full the failure cannot be provoked; the handle is just closed.
    state_save_close_slot(h);
  }
}

}  // namespace
