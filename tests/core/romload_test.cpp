/*
 * Runs ROM load tables against small files and zip archives written to a temporary directory, then
 * checks the bytes in the memory regions, the console text and the result. The fixture points the
 * global Machine at a child set with a parent set, and load() runs a table while it captures what
 * is printed. Machine, the options, the zip cache and the key state are global, so TearDown puts
 * them back or clears them. A test that loads again after a success frees the regions first. The
 * last test walks and lists a table without loading it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "input.h"
#include "msdos/input_script.h"
#include "options.h"
#include "romload.h"
#include "support/zipbuilder.h"
#include "unzip.h"

namespace {

using zolt_test::TempDir;
using zolt_test::ZipBuilder;

std::vector<uint8_t> bytes_of(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int v : list) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The console text without the progress lines (each ends in a carriage return).
std::string without_progress(const std::string& out) {
  std::string result;
  size_t start = 0;
  while (start < out.size()) {
    size_t cr = out.find('\r', start);
    size_t nl = out.find('\n', start);
    // A carriage return that comes before the next newline ends a progress line, so the text up to
    // it is dropped: "10%\rdone\n" leaves "done\n".
    if (cr != std::string::npos && (nl == std::string::npos || cr < nl)) {
      start = cr + 1;
      continue;
    }
    // A last line without a newline is kept up to the end of the text.
    size_t end = nl == std::string::npos ? out.size() : nl + 1;
    result += out.substr(start, end - start);
    start = end;
  }
  return result;
}

class RomLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = *Machine;
    // The saved copy still holds the old region pointers. Clearing them here means that the
    // freeing loop in TearDown touches just the regions made by the test.
    for (MemoryRegion& r : Machine->regions) r = MemoryRegion{};
    machine_ = MachineDefinition{};
    parent_ = GameDefinition{};
    parent_.name = "parentset";
    game_ = GameDefinition{};
    game_.name = "childset";
    game_.parent = &parent_;
    game_.machine = &machine_;
    Machine->game = &game_;
    Machine->machine = &machine_;
    // With a rate of 0 the loader would skip regions marked as sound-only.
    Machine->sample_rate = 44100;
    roms_ = dir_.mkdir("roms");
    decompose_rom_sample_path(roms_.c_str(), "");
    // Archive data kept from an earlier test must not answer for this directory.
    zip_cache_clear();
    run_failure_flag = 0;
    saved_gui_ = options.gui_host;
    options.gui_host = 0;
    // Missing files are filled from this generator, so a fixed seed makes a run repeatable.
    runtime_srand(1);
  }
  void TearDown() override {
    // The regions must go before Machine is restored, or the pointers to them would be lost.
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
    *Machine = saved_;
    zip_cache_clear();
    decompose_rom_sample_path("", "");
    options.gui_host = saved_gui_;
    run_failure_flag = 0;
    input_script_release_all();
    code_close();
  }
  // Loads the table; returns the result and keeps the console text.
  int load(const RomModule* table) {
    // Both captures must be collected before load() can be called again, since a stream cannot be
    // captured twice at once. The texts are joined with the report first, whatever order they were
    // printed in.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = rom_load_table(table);
    std::string errors = testing::internal::GetCapturedStderr();  // the report
    console_ = errors + without_progress(testing::internal::GetCapturedStdout());  // then the prompt
    return result;
  }
  std::vector<uint8_t> region(int number) {
    // A region that does not exist gives an empty vector. The bytes are copied, so the result
    // stays valid after the region is freed.
    uint8_t* base = memory_region_base(number);
    return base ? std::vector<uint8_t>(base, base + memory_region_size(number)) : std::vector<uint8_t>{};
  }
  std::string file(const std::string& rel, const std::vector<uint8_t>& data) { return dir_.file("roms/" + rel, data); }

  TempDir dir_;
  std::string roms_;
  std::string console_;
  MachineState saved_{};
  MachineDefinition machine_{};
  GameDefinition parent_{}, game_{};
  int saved_gui_ = 0;
};

uint32_t crc(const std::vector<uint8_t>& d) { return ZipBuilder::crc_of(d); }

TEST_F(RomLoad, InterleaveTableByteByByte) {
  const auto a = bytes_of({0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5});
  const auto b = bytes_of({0xb0, 0xb1, 0xb2, 0xb3});
  const auto n = bytes_of({0x1f, 0x2e, 0x3d});
  const auto c = bytes_of({0xc0, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7});
  const auto r = bytes_of({0xd0, 0xd1, 0xd2});
  file("childset/a.bin", a);
  file("childset/b.bin", b);
  file("childset/n.bin", n);
  file("childset/c.bin", c);
  file("childset/r.bin", r);
  // One region for each group of load forms. The erase values show which bytes a load left alone;
  // a region without one starts as 0.
  static const RomModule table[] = {
      ROM_REGION(16, REGION_USER1, ROMREGION_ERASEVAL(0x55)),
      ROMX_LOAD("a.bin", 0, 6, 0, ROM_GROUPWORD | ROM_SKIP(2)),  // pairs at 0-1, 4-5, 8-9
      ROM_REGION(8, REGION_USER2),
      ROMX_LOAD("b.bin", 0, 4, 0, ROM_GROUPWORD | ROM_REVERSE),  // pairs swapped
      ROMX_LOAD("n.bin", 4, 3, 0, ROM_GROUPBYTE | ROM_REVERSE),  // a group of 1 reads straight
      ROM_REGION(4, REGION_USER3, ROMREGION_ERASEVAL(0xa7)),
      ROMX_LOAD("n.bin", 0, 3, 0, ROM_NIBBLE | ROM_BITSHIFT(4)),  // low nibble into the high one
      ROM_REGION(16, REGION_USER4),
      ROMX_LOAD("c.bin", 0, 2, 0, ROM_SKIP(1)),  // bytes at 0, 2
      ROM_CONTINUE(4, 6),                        // inherits skip 1: bytes at 4, 6, ..., 14
      ROM_REGION(8, REGION_USER5),
      ROM_LOAD("r.bin", 0, 3, 0),
      ROM_RELOAD(4, 3),  // from the start of the file again
      ROM_END,
  };
  ASSERT_EQ(load(table), 0) << console_;
  EXPECT_EQ(region(REGION_USER1),
            bytes_of({0xa0, 0xa1, 0x55, 0x55, 0xa2, 0xa3, 0x55, 0x55, 0xa4, 0xa5, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}));
  EXPECT_EQ(region(REGION_USER2), bytes_of({0xb1, 0xb0, 0xb3, 0xb2, 0x1f, 0x2e, 0x3d, 0}));
  // The low nibbles f, e and d of n.bin go into the high halves, while the low half keeps the 7 of
  // the erase value 0xa7. No fourth byte is loaded, so 0xa7 stays whole.
  EXPECT_EQ(region(REGION_USER3), bytes_of({0xf7, 0xe7, 0xd7, 0xa7}));
  // The first two bytes land on 0 and 2; the continuation goes on with the third byte of the file
  // at address 4, again at every second address.
  EXPECT_EQ(region(REGION_USER4),
            bytes_of({0xc0, 0, 0xc1, 0, 0xc2, 0, 0xc3, 0, 0xc4, 0, 0xc5, 0, 0xc6, 0, 0xc7, 0}));
  EXPECT_EQ(region(REGION_USER5), bytes_of({0xd0, 0xd1, 0xd2, 0, 0xd0, 0xd1, 0xd2, 0}));
  // CRC 0 with a file present: a warning each, no prompt (the key table is empty here).
  EXPECT_NE(console_.find("a.bin        NO GOOD DUMP KNOWN\n"), std::string::npos) << console_;
}

TEST_F(RomLoad, FindsFilesInZipsParentsAndByCrc) {
  const auto stored = zolt_test::pattern(0x120, 1);
  const auto deflated = zolt_test::pattern(0x1300, 2);
  const auto in_parent = zolt_test::pattern(64, 3);
  const auto by_crc = zolt_test::pattern(32, 4);
  ZipBuilder zip;
  zip.member("stored.bin", stored);
  zip.member("deflated.bin", deflated, true);
  zip.write(roms_ + "/childset.zip");
  ZipBuilder pzip;
  pzip.member("parent.bin", in_parent, true);
  // This member is filed under its CRC as eight hex digits. The table asks for renamed.bin, a name
  // found in neither archive, so the lookup by CRC has to find it, and in the parent set.
  char crc_name[16];
  std::snprintf(crc_name, sizeof crc_name, "%08x", crc(by_crc));
  pzip.member(crc_name, by_crc);
  pzip.write(roms_ + "/parentset.zip");

  const RomModule table[] = {
      ROM_REGION(0x2000, REGION_GFX1),
      ROM_LOAD("stored.bin", 0, 0x120, crc(stored)),
      ROM_LOAD("deflated.bin", 0x200, 0x1300, crc(deflated)),
      ROM_REGION(0x100, REGION_SOUND1),
      ROM_LOAD("parent.bin", 0, 64, crc(in_parent)),
      ROM_LOAD("renamed.bin", 0x40, 32, crc(by_crc)),
      ROM_END,
  };
  ASSERT_EQ(load(table), 0) << console_;
  EXPECT_EQ(console_, "");  // a clean load reports nothing and asks nothing
  // Two ways of packing are covered: stored.bin lies in the archive as it is, while deflated.bin
  // has to be unpacked.
  auto gfx = region(REGION_GFX1);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), gfx.begin()));
  EXPECT_TRUE(std::equal(deflated.begin(), deflated.end(), gfx.begin() + 0x200));
  EXPECT_EQ(gfx[0x120], 0);  // erased to 0 where nothing was loaded
  auto snd = region(REGION_SOUND1);
  EXPECT_TRUE(std::equal(in_parent.begin(), in_parent.end(), snd.begin()));
  EXPECT_TRUE(std::equal(by_crc.begin(), by_crc.end(), snd.begin() + 0x40));
}

TEST_F(RomLoad, BigEndianCpuRegionsHoldHostWords) {
  // Regions for CPU1 and CPU2 take their width and byte order from these types, ahead of the flags
  // in the table.
  machine_.cpu[0].cpu_type = CPU_M68000;
  machine_.cpu[1].cpu_type = CPU_Z80 | CPU_AUDIO_CPU;
  file("childset/prog.bin", bytes_of({0x12, 0x34, 0x56, 0x78}));
  file("childset/z80.bin", bytes_of({0x12, 0x34}));
  file("childset/be32.bin", bytes_of({1, 2, 3, 4, 5, 6, 7, 8}));
  const RomModule table[] = {
      ROM_REGION(4, REGION_CPU1),  // width and order from the CPU type
      ROM_LOAD("prog.bin", 0, 4, 0),
      ROM_REGION(2, REGION_CPU2, ROMREGION_16BIT | ROMREGION_BE),  // the Z80's type wins
      ROM_LOAD("z80.bin", 0, 2, 0),
      ROM_REGION(8, REGION_USER1, ROMREGION_32BIT | ROMREGION_BE | ROMREGION_INVERT),
      ROM_LOAD("be32.bin", 0, 8, 0),
      ROM_END,
  };
  load(table);
  uint16_t words[2];
  // Read as host words, the file bytes 12 34 must give the number 0x1234, so a little-endian host
  // needs them swapped in memory.
  std::memcpy(words, memory_region_base(REGION_CPU1), 4);
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[1], 0x5678);
  EXPECT_EQ(region(REGION_CPU2), bytes_of({0x12, 0x34}));
  // Inversion turns 1, 2, 3, 4 into fe, fd, fc, fb; as a 32-bit word on a little-endian host these
  // lie in reverse order, fb first.
  EXPECT_EQ(region(REGION_USER1), bytes_of({0xfb, 0xfc, 0xfd, 0xfe, 0xf7, 0xf8, 0xf9, 0xfa}));
}

// Every line type of the report, once each.
TEST_F(RomLoad, ReportLinesAndAnErrorFreesEveryRegion) {
  const auto good = zolt_test::pattern(16, 7);
  file("childset/short.bin", zolt_test::pattern(8, 1));
  file("childset/nodump.bin", good);
  file("childset/redump.bin", good);
  file("childset/badcrc.bin", good);
  // short.bin has the CRC of its real content, so its length alone is wrong. redump.bin has the
  // complement of the real CRC, which is how a table marks a bad dump, so its line differs from
  // that of badcrc.bin, where the CRC is simply another one.
  const RomModule table[] = {
      ROM_REGION(0x100, REGION_USER1),
      ROM_LOAD_OPTIONAL("opt.bin", 0x00, 16, 0x1111),
      ROM_LOAD("gone.bin", 0x10, 16, 0x2222),
      ROM_LOAD("gonenodump", 0x20, 16, 0),
      ROM_LOAD("short.bin", 0x30, 16, crc(zolt_test::pattern(8, 1))),
      ROM_LOAD("nodump.bin", 0x40, 16, 0),
      ROM_LOAD("redump.bin", 0x50, 16, ~crc(good)),
      ROM_LOAD("badcrc.bin", 0x60, 16, 0x12345678),
      ROM_END,
  };
  EXPECT_EQ(load(table), 1);
  char wrong[128];
  // Names are padded to 12 columns and followed by a blank, hence the three blanks after the ten
  // letters of badcrc.bin.
  std::snprintf(wrong, sizeof wrong, "badcrc.bin   WRONG CRC (expected: 12345678 found: %08x)\n", crc(good));
  EXPECT_EQ(console_, std::string("OPTIONAL opt.bin      NOT FOUND\n"
                                  "gone.bin     NOT FOUND\n"
                                  "gonenodump   NOT FOUND (NO GOOD DUMP KNOWN)\n"
                                  "short.bin    WRONG LENGTH (expected: 00000010 found: 00000008)\n"
                                  "nodump.bin   NO GOOD DUMP KNOWN\n"
                                  "redump.bin   ROM NEEDS REDUMP\n") +
                          wrong + "ERROR: required files are missing, the game cannot be run.\n");
  EXPECT_EQ(run_failure_flag, 1);
  // A failed load leaves no region behind, so nothing has to be freed before the next one.
  for (const MemoryRegion& r : Machine->regions) EXPECT_EQ(r.base, nullptr);
}

TEST_F(RomLoad, WarningsAskForAKeyUnlessAFrontEndHostsUs) {
  // Without this the key table is empty and the loader would not stop to ask for a key.
  ASSERT_EQ(code_init(), 0);
  const RomModule table[] = {
      ROM_REGION(0x10, REGION_USER1),
      ROM_LOAD_OPTIONAL("opt.bin", 0, 16, 0x1111),
      ROM_END,
  };
  input_script_set_keyboard(true);
  input_script_set_code(KEYCODE_SPACE, true);  // the player's answer
  EXPECT_EQ(load(table), 0);
  EXPECT_EQ(console_, "OPTIONAL opt.bin      NOT FOUND\nWARNING: the game might not run correctly.\nPress any key to continue\n");
  EXPECT_NE(memory_region_base(REGION_USER1), nullptr);

  // Left Control and C held at the prompt end the run.
  for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
  // The space key is still held from the first load and would count as an answer to the prompt.
  input_script_release_all();
  input_script_set_code(KEYCODE_LCONTROL, true);
  input_script_set_code(KEYCODE_C, true);
  EXPECT_EQ(load(table), 1);
  input_script_release_all();

  for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
  // No key is held now, yet the load returns: with a front end the warning is still printed, but
  // the prompt and the wait are left out.
  options.gui_host = 1;
  EXPECT_EQ(load(table), 0);
  EXPECT_EQ(console_, "OPTIONAL opt.bin      NOT FOUND\nWARNING: the game might not run correctly.\n");
  input_script_set_keyboard(false);
}

// No keyboard and no terminal (standard input is a file): no key can come,
// so the report is shown and the load goes on without waiting.
TEST_F(RomLoad, WarningsWithoutKeyboardOrTerminalDoNotWait) {
  ASSERT_EQ(code_init(), 0);
  // Standard input stays redirected after this test. With end of file at once and no terminal,
  // waiting for a key could never end.
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  const RomModule table[] = {
      ROM_REGION(0x10, REGION_USER1),
      ROM_LOAD("nodump.bin", 0, 16, 0),
      ROM_END,
  };
  file("childset/nodump.bin", zolt_test::pattern(16, 2));
  EXPECT_EQ(load(table), 0);
  EXPECT_EQ(console_, "nodump.bin   NO GOOD DUMP KNOWN\nWARNING: the game might not run correctly.\n");
  EXPECT_NE(memory_region_base(REGION_USER1), nullptr);
}

// A damaged archive is tried for every file of the set (and again by CRC),
// but the console tells it once per load.
TEST_F(RomLoad, DamagedArchiveIsReportedOncePerLoad) {
  dir_.file("roms/childset.zip", zolt_test::pattern(300, 9));
  const RomModule table[] = {
      ROM_REGION(0x30, REGION_USER1),
      ROM_LOAD("a.bin", 0x00, 16, 0x1111),
      ROM_LOAD("b.bin", 0x10, 16, 0x2222),
      ROM_LOAD("c.bin", 0x20, 16, 0x3333),
      ROM_END,
  };
  const std::string told = "Error in zipfile " + roms_ + "/childset.zip\nThe zipfile seems to be corrupt, please check it\n";
  // The second pass expects the archive message again, so the note that it was already told must
  // not outlast one load.
  for (int pass = 0; pass < 2; pass++) {
    EXPECT_EQ(load(table), 1);
    EXPECT_EQ(console_, told + "a.bin        NOT FOUND\nb.bin        NOT FOUND\nc.bin        NOT FOUND\n"
                                 "ERROR: required files are missing, the game cannot be run.\n");
  }
}

// The report grows with the set: every line of a large broken set reaches
// the console, long names in full.
TEST_F(RomLoad, ReportOfALargeBrokenSetKeepsEveryLine) {
  std::vector<std::string> names;
  // The names are complete before the table takes their c_str() pointers, because a vector that
  // grows moves its strings and could leave such pointers dangling.
  for (int i = 0; i < 400; i++) names.push_back("missing-file-with-a-long-name-" + std::to_string(i) + ".bin");
  // 400 entries of 16 bytes fill the region exactly: the last one starts at 6384 and ends at 6400,
  // so no entry is refused for its place.
  std::vector<RomModule> table{ROM_REGION(400 * 16, REGION_USER1)};
  for (int i = 0; i < 400; i++)
    table.push_back(ROM_LOAD(names[i].c_str(), static_cast<uint32_t>(i) * 16, 16, 0x1000u + static_cast<uint32_t>(i)));
  table.push_back(ROM_END);
  EXPECT_EQ(load(table.data()), 1);
  std::string expected;
  for (const std::string& n : names) expected += n + " NOT FOUND\n";
  expected += "ERROR: required files are missing, the game cannot be run.\n";
  EXPECT_EQ(console_, expected);
  // The report has about 19,000 characters, more than four blocks of 4096, so a fixed buffer of
  // that size could not hold it.
  EXPECT_GT(console_.size(), 4096u * 4);
}

// Left Control and C held while the files load: the rest count as not found.
TEST_F(RomLoad, ControlCDuringLoadingEndsTheRun) {
  ASSERT_EQ(code_init(), 0);
  const auto data = bytes_of({1, 2, 3, 4});
  file("childset/x.bin", data);
  const RomModule table[] = {
      ROM_REGION(4, REGION_USER1),
      ROM_LOAD("x.bin", 0, 4, crc(data)),
      ROM_END,
  };
  // The keys are held before the load starts, so x.bin counts as missing although it is there.
  input_script_set_code(KEYCODE_LCONTROL, true);
  input_script_set_code(KEYCODE_C, true);
  EXPECT_EQ(load(table), 1);
  EXPECT_EQ(console_, "x.bin        NOT FOUND\nERROR: required files are missing, the game cannot be run.\n");
  input_script_release_all();
  // The same table now loads in full, which shows that the file was fine and that the break leaves
  // nothing behind for a later load.
  EXPECT_EQ(load(table), 0);
  EXPECT_EQ(region(REGION_USER1), data);
}

TEST_F(RomLoad, MissingBytesComeFromTheSeededGenerator) {
  // The CRC of 0 marks both files as having no good dump, so their absence is a warning and the
  // region stays to be looked at; a required file with a real CRC would fail the load and free it.
  // gone2.bin writes 16 bytes at 0x20, 0x22 and so on up to 0x3e.
  const RomModule table[] = {
      ROM_REGION(0x40, REGION_USER1),
      ROM_LOAD("gone.bin", 0, 0x20, 0),
      ROMX_LOAD("gone2.bin", 0x20, 0x10, 0, ROM_SKIP(1)),
      ROM_END,
  };
  // The missing files cause a warning, and this keeps the prompt away.
  options.gui_host = 1;
  runtime_srand(42);
  load(table);
  auto first = region(REGION_USER1);
  // The copy in first survives this, and the next load starts with a new region, so equal bytes
  // come from the equal seed and not from leftovers.
  memory_region_free(REGION_USER1);
  runtime_srand(42);
  load(table);
  EXPECT_EQ(region(REGION_USER1), first);
  runtime_srand(43);
  memory_region_free(REGION_USER1);
  load(table);
  EXPECT_NE(region(REGION_USER1), first);
  EXPECT_EQ(first[0x21], 0);  // skipped bytes stay erased
}

TEST_F(RomLoad, FillCopySoundOnlyAndLargeRegions) {
  file("childset/src.bin", bytes_of({1, 2, 3, 4}));
  file("childset/snd.bin", bytes_of({9}));
  const RomModule table[] = {
      ROM_REGION(8, REGION_USER1),
      ROM_LOAD("src.bin", 0, 4, crc(bytes_of({1, 2, 3, 4}))),
      ROM_FILL(4, 2, 0xee),
      ROM_REGION(6, REGION_USER2, ROMREGION_ERASEVAL(0x11)),
      ROM_COPY(REGION_USER1, 1, 2, 3),
      ROM_REGION(1, REGION_SOUND1, ROMREGION_SOUNDONLY),
      ROM_LOAD("snd.bin", 0, 1, 0x3456),
      ROM_REGION(0x400010, REGION_GFX1),  // too large to be cleared
      ROM_END,
  };
  // Rate 0 means no sound, so the region marked sound-only is not even allocated.
  Machine->sample_rate = 0;
  ASSERT_EQ(load(table), 0) << console_;
  EXPECT_EQ(console_, "");  // the sound-only file is neither opened nor reported
  // The fill covers 4 and 5; addresses 6 and 7 keep the erased 0.
  EXPECT_EQ(region(REGION_USER1), bytes_of({1, 2, 3, 4, 0xee, 0xee, 0, 0}));
  // Three bytes from offset 1 of the first region, 2, 3 and 4, go to offset 2; the rest keeps the
  // erase value 0x11.
  EXPECT_EQ(region(REGION_USER2), bytes_of({0x11, 0x11, 2, 3, 4, 0x11}));
  EXPECT_EQ(memory_region_base(REGION_SOUND1), nullptr);
  // Just the size is compared, because the content of a region that was not cleared is undefined.
  EXPECT_EQ(memory_region_size(REGION_GFX1), 0x400010u);
}

TEST_F(RomLoad, TableErrorsFailTheLoad) {
  file("childset/x.bin", bytes_of({1, 2, 3, 4}));
  struct Case {
    std::vector<RomModule> table;
    const char* message;
  };
  // Each table has one mistake. The limits are reached by small sums: the fill ends at 2 + 4 = 6
  // in 4 bytes, the copy reads up to 3 + 2 = 5 of 4, and the continued part ends at 6 + 4 = 10 of
  // 8.
  const Case cases[] = {
      {{ROM_LOAD("x.bin", 0, 4, 0), ROM_END}, "Error: missing ROM_REGION header\n"},
      {{ROM_REGION(4, 0x9a), ROM_CONTINUE(0, 4), ROM_END},
       "Error in RomModule definition: ROM_CONTINUE not preceded by ROM_LOAD\n"},
      {{ROM_REGION(4, 0x9a), ROM_RELOAD(0, 4), ROM_END},
       "Error in RomModule definition: ROM_RELOAD not preceded by ROM_LOAD\n"},
      {{ROM_REGION(4, 0x9a), ROM_FILL(2, 4, 0), ROM_END},
       "Error in RomModule definition: FILL out of memory region space\n"},
      {{ROM_REGION(4, 0x9a), ROM_FILL(0, 0, 0), ROM_END},
       "Error in RomModule definition: FILL has an invalid length\n"},
      {{ROM_REGION(4, 0x9a), ROM_COPY(0x9b, 0, 2, 4), ROM_END},
       "Error in RomModule definition: COPY out of target memory region space\n"},
      {{ROM_REGION(4, 0x9a), ROM_COPY(0x9b, 0, 0, 0), ROM_END},
       "Error in RomModule definition: COPY has an invalid length\n"},
      {{ROM_REGION(4, 0x9a), ROM_COPY(0x9b, 0, 0, 2), ROM_END},
       "Error in RomModule definition: COPY from an invalid region\n"},
      {{ROM_REGION(4, 0x9a), ROM_LOAD("x.bin", 0, 4, 0), ROM_REGION(4, 0x9b), ROM_COPY(0x9a, 3, 0, 2), ROM_END},
       "Error in RomModule definition: COPY out of source memory region space\n"},
      {{ROM_REGION(4, 0x9a), ROMX_LOAD("x.bin", 0, 3, 0, ROM_GROUPWORD), ROM_END},
       "Error in RomModule definition: x.bin length not an even multiple of group size\n"},
      {{ROM_REGION(4, 0x9a), ROM_LOAD("x.bin", 1, 4, 0), ROM_END},
       "Error in RomModule definition: x.bin out of memory region space\n"},
      {{ROM_REGION(6, 0x9a), ROMX_LOAD("x.bin", 0, 4, 0, ROM_SKIP(1)), ROM_END},  // spans 7 bytes
       "Error in RomModule definition: x.bin out of memory region space\n"},
      {{ROM_REGION(4, 0x9a), ROM_LOAD("x.bin", 0, 0, 0), ROM_END},
       "Error in RomModule definition: x.bin has an invalid length\n"},
      {{ROM_REGION(8, 0x9a), ROM_LOAD("x.bin", 0, 4, 0), ROM_CONTINUE(6, 4), ROM_END},
       "Error in RomModule definition: x.bin out of memory region space\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(load(c.table.data()), 1) << c.message;
    // The message is the whole output: a table error ends the load at once, with no report and no
    // line about missing files after it.
    EXPECT_EQ(console_, c.message);
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
  }
}

TEST_F(RomLoad, RomListAndWalkers) {
  static const RomModule table[] = {
      ROM_REGION(0x20000, REGION_CPU1),
      ROM_LOAD16_WORD_SWAP("p1.bin", 0, 0x10000, 0xdeadbeef),
      ROM_CONTINUE(0x10000, 0x8000),
      ROM_FILL(0x18000, 0x100, 0),
      ROM_REGION(0x100, REGION_GFX1),
      ROM_REGION(0x100, REGION_USER1),
      ROM_LOAD("u1.bin", 0, 0x80, 0),
      ROM_LOAD("u2.bin", 0x80, 0x80, 0x01020304),
      ROM_END,
  };
  // The files are p1.bin, u1.bin and u2.bin; continuations and fills do not count.
  EXPECT_EQ(rom_count_files(table), 3);
  GameDefinition g{};
  g.rom_table = table;
  const RomModule* r = rom_region_first(&g);
  ASSERT_EQ(r, &table[0]);
  EXPECT_EQ(rom_file_first(r), &table[1]);
  EXPECT_EQ(rom_chunk_next(rom_chunk_first(&table[1])), &table[2]);
  // The fill in the next entry ends the chunks of p1.bin.
  EXPECT_EQ(rom_chunk_next(&table[2]), nullptr);
  // The walk over files stays inside its region: the next file belongs to a later one, so the
  // answer is null.
  EXPECT_EQ(rom_file_next(&table[1]), nullptr);
  r = rom_region_next(r);
  EXPECT_EQ(r, &table[4]);
  // A region without files is valid and gives null here, while the walk over regions goes on past
  // it.
  EXPECT_EQ(rom_file_first(r), nullptr);
  r = rom_region_next(r);
  EXPECT_EQ(rom_file_next(rom_file_first(r)), &table[7]);
  EXPECT_EQ(rom_region_next(r), nullptr);
  // The length is that of the load entry itself; the list below adds the continuation, 0x10000 +
  // 0x8000 = 98304 bytes.
  EXPECT_EQ(rom_file_length(&table[1]), 0x10000u);
  EXPECT_EQ(rom_encode_length(0x123), ROM_LENGTH_ZERO);  // no such form

  testing::internal::CaptureStdout();
  print_rom_list(table, "mygame");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "This is the list of the ROMs required for driver \"mygame\".\n"
            "Name              Size       Checksum\n"
            "p1.bin          98304 bytes  deadbeef\n"
            "u1.bin            128 bytes  NO GOOD DUMP KNOWN\n"
            "u2.bin            128 bytes  01020304\n");
}

}  // namespace
