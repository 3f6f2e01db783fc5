/*
 * Exercises the emulator's file layer on real files in a temporary directory: opens by file kind,
 * reads and writes through one handle type with several backing forms, and the caches for file
 * status and archives. The layer is steered by global state, such as the search lists, the
 * directory variables, the alternate set name and the record and playback handles. A test
 * therefore sets its directories before it opens anything, and the fixture resets state around it.
 * Log text and the standard streams are captured, because silence is checked as well as messages.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <list>
#include <string>
#include <vector>

#include "fileio.h"
#include "input.h"
#include "log.h"
#include "msdos/input_script.h"
#include "options.h"
#include "support/file_handles.h"
#include "support/test_games.h"
#include "support/zipbuilder.h"
#include "unzip.h"

using zolt_test::pattern;
using zolt_test::TempDir;
using zolt_test::ZipBuilder;

namespace {

// Text only piles up here through the log sink, so a test that compares it exactly has to clear it
// just before the calls in question.
std::string g_log;
void capture(const char* text) { g_log += text; }

// The characters alone, with no terminating null, so that the result compares equal to what
// slurp() returns.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be taken before a test points the directory variables at its own directories, as
    // TearDown puts back what is recorded here.
    saved_ = zolt_test::SavedDirectories();
    g_log.clear();
    log_set_sink(capture);
    alternate_name = nullptr;
    zip_cache_clear();
    // The cache remembers missing paths as well as found ones, so an answer left by an earlier
    // test could hide a file that this test creates.
    stat_cache_clear();
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the directory variables stop pointing
    // into kept_ while its strings still exist.
    saved_.restore();
    alternate_name = nullptr;
    // KindDirectoriesAndForms leaves the address of a local variable in playback. It would dangle
    // in the next test and make high-score opens fail there.
    options.record = options.playback = nullptr;
    log_set_sink(nullptr);
    zip_cache_clear();
  }
  // Reads a handle whole through osd_fread.
  static std::vector<uint8_t> slurp(FakeFileHandle* h) {
    // Reading starts at the handle's current position, so a handle that was already read from
    // gives only its rest. A count of zero or less ends the loop.
    std::vector<uint8_t> out;
    uint8_t buf[1000];
    int n;
    while ((n = osd_fread(h, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    return out;
  }
  // Keeps a directory text alive for the directory variables.
  const char* keep(const std::string& s) { return kept_.emplace_back(s).c_str(); }

  // The kinds of file that a run saves whole, each with its directory made:
  // the kind, the file name osd_fopen is given and the path it writes.
  struct SavedFile {
    int kind;
    // Null where the set name alone makes the file name, as in nvram/game.nv.
    const char* file;
    // Relative to dir, and right only for opens that pass "game" as the set.
    std::string path;
  };
  // Also points five directory variables at new directories, so it has to be called before the
  // opens that use its table.
  std::vector<SavedFile> saved_files() {
    nvdir = keep(dir.mkdir("nvram"));
    cfgdir = keep(dir.mkdir("cfg"));
    hidir = keep(dir.mkdir("hi"));
    memcarddir = keep(dir.mkdir("memcard"));
    screenshotdir = keep(dir.mkdir("snap"));
    return {{FILETYPE_NVRAM, nullptr, "nvram/game.nv"},
            {FILETYPE_CONFIG, nullptr, "cfg/game.cfg"},
            {FILETYPE_HIGHSCORE, nullptr, "hi/game.hi"},
            {FILETYPE_MEMCARD, "MEMCARD.000", "memcard/MEMCARD.000"},
            {FILETYPE_SCREENSHOT, "game0001", "snap/game0001.png"}};
  }

  TempDir dir;
  zolt_test::SavedDirectories saved_;
  // A list, because its elements stay put while more are added. A vector could move the strings,
  // and short ones hold their text inside the object, so pointers handed out earlier would dangle.
  std::list<std::string> kept_;
};

}  // namespace

TEST_F(FileIo, RomSearchOrder) {
  std::string e1 = dir.mkdir("roms1"), e2 = dir.mkdir("roms2");
  decompose_rom_sample_path((e1 + ";;" + e2).c_str(), "");
  ASSERT_EQ(rom_search_count(), 2);  // the empty field is skipped
  EXPECT_EQ(rom_search_entry(1), e2);

  // Each source gets its own contents, so a match tells which one was opened. The two versions of
  // a.bin are both 300 bytes long: only the contents can tell the directory from the archive.
  auto in_dir = pattern(300, 1), in_zip = pattern(300, 2), only_zip = pattern(200, 3), second = pattern(100, 4),
       zif = pattern(50, 5), zipdir = pattern(60, 6);
  dir.file("roms1/game/a.bin", in_dir);
  ZipBuilder z1;
  z1.member("a.bin", in_zip, true);
  z1.member("b.bin", only_zip, true);
  ASSERT_TRUE(z1.write(e1 + "/game.zip"));
  ZipBuilder z2;
  z2.member("c.bin", second);
  ASSERT_TRUE(z2.write(e2 + "/OTHER.ZIP"));  // letter case of DOS sets
  dir.file("roms2/third.zif/d.bin", zif);
  dir.file("roms1/fourth.zip/e.bin", zipdir);

  struct Case {
    const char* set;
    const char* file;
    const std::vector<uint8_t>* want;
    int kind;
  } cases[] = {
      {"game", "a.bin", &in_dir, FAKEFILE_RAM},   // directory beats zip in one entry
      {"game", "B.BIN", &only_zip, FAKEFILE_ZIP},  // else the archive of that entry
      {"other", "c.bin", &second, FAKEFILE_ZIP},   // found only in the second entry
      {"third", "d.bin", &zif, FAKEFILE_RAM},      // ".zif" directory
      {"fourth", "e.bin", &zipdir, FAKEFILE_RAM},  // directory named like the archive
  };
  for (const Case& c : cases) {
    FakeFileHandle* h = osd_fopen(c.set, c.file, FILETYPE_ROM, 0);
    ASSERT_NE(h, nullptr) << c.set << "/" << c.file;
    EXPECT_EQ(h->kind, c.kind) << c.file;
    // The checksum comes before the read on purpose: it has to cover the whole file and leave the
    // position at the start, or the slurp() after it would come up short.
    EXPECT_EQ(osd_fcrc32(h), ZipBuilder::crc_of(*c.want)) << c.file;
    EXPECT_EQ(slurp(h), *c.want) << c.file;
    osd_fclose(h);
  }
  // A missing file is silent.
  testing::internal::CaptureStdout();
  EXPECT_EQ(osd_fopen("game", "missing.bin", FILETYPE_ROM, 0), nullptr);
  EXPECT_EQ(osd_fopen("nothere", "a.bin", FILETYPE_ROM, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(osd_fopen("game", "a.bin", FILETYPE_ROM, 1), nullptr);  // ROMs never open for writing

  // Lengths and CRCs for audits follow the same forms.
  unsigned len = 0, crc = 0;
  ASSERT_EQ(osd_fchecksum("game", "a.bin", &len, &crc), 0);
  EXPECT_EQ(crc, ZipBuilder::crc_of(in_dir));
  crc = 0;
  ASSERT_EQ(osd_fchecksum("game", "b.bin", &len, &crc), 0);
  EXPECT_EQ(crc, ZipBuilder::crc_of(only_zip));
  EXPECT_EQ(len, 200u);
  // The checksum goes in as well as out. No archive has a renamed.bin, so the 100-byte member
  // c.bin is found by the value set here. The look-ups of b.bin and none.bin clear it first, so
  // that a value left from the call before cannot match in place of the name.
  crc = ZipBuilder::crc_of(second);
  ASSERT_EQ(osd_fchecksum("other", "renamed.bin", &len, &crc), 0);  // by CRC
  EXPECT_EQ(len, 100u);
  ASSERT_EQ(osd_fchecksum("third", "d.bin", &len, &crc), 0);
  EXPECT_EQ(len, 50u);
  crc = 0;
  EXPECT_EQ(osd_fchecksum("game", "none.bin", &len, &crc), -1);
}

TEST_F(FileIo, SamplesOpenAsPlainFilesOrMembers) {
  std::string e = dir.mkdir("samples");
  decompose_rom_sample_path("", e.c_str());
  dir.file("samples/game/s1.wav", "RIFF1");
  ZipBuilder z;
  z.member("s2.wav", bytes("RIFF2"));
  ASSERT_TRUE(z.write(e + "/game.zip"));
  FakeFileHandle* h = osd_fopen("game", "s1.wav", FILETYPE_SAMPLE, 0);
  ASSERT_NE(h, nullptr);
  // A ROM from a set directory comes in the memory form, as RomSearchOrder shows; a sample from
  // the same layout stays a plain file.
  EXPECT_EQ(h->kind, FAKEFILE_PLAIN);
  EXPECT_EQ(slurp(h), bytes("RIFF1"));
  osd_fclose(h);
  h = osd_fopen("game", "s2.wav", FILETYPE_SAMPLE, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, FAKEFILE_ZIP);
  EXPECT_EQ(h->crc, ZipBuilder::crc_of(bytes("RIFF2")));
  osd_fclose(h);
}

TEST_F(FileIo, RomdirOverridesSetNameForRomsAndSamplesOnly) {
  std::string e = dir.mkdir("roms");
  // One directory serves both lists, so the same two files cover ROMs and samples.
  decompose_rom_sample_path(e.c_str(), e.c_str());
  dir.file("roms/alt/a.bin", "alt");
  dir.file("roms/game/a.bin", "game");
  nvdir = keep(dir.mkdir("nv"));
  dir.file("nv/game.nv", "nv-game");
  alternate_name = "alt";
  FakeFileHandle* h = osd_fopen("game", "a.bin", FILETYPE_ROM, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(slurp(h), bytes("alt"));
  osd_fclose(h);
  h = osd_fopen("game", "a.bin", FILETYPE_SAMPLE, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(slurp(h), bytes("alt"));
  osd_fclose(h);
  // The override is still "alt" here. NVRAM has to go by the set name all the same, since only
  // game.nv exists.
  h = osd_fopen("game", nullptr, FILETYPE_NVRAM, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(slurp(h), bytes("nv-game"));
  osd_fclose(h);
  alternate_name = "";  // an empty override is no override
  h = osd_fopen("game", "a.bin", FILETYPE_ROM, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(slurp(h), bytes("game"));
  osd_fclose(h);
}

TEST_F(FileIo, MemoryFormOperations) {
  std::string e = dir.mkdir("roms");
  decompose_rom_sample_path(e.c_str(), "");
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  dir.file("roms/set/m.bin", data);
  FakeFileHandle* h = osd_fopen("set", "m.bin", FILETYPE_ROM, 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->kind, FAKEFILE_RAM);
  uint8_t buf[16] = {};
  EXPECT_EQ(osd_flength(h), 10);
  EXPECT_EQ(osd_fread(h, buf, 4), 4);
  // Four of the ten bytes are gone, so a request for 100 gives 6, and bytes 5 to 10 land in buf[0]
  // to buf[5].
  EXPECT_EQ(osd_fread(h, buf, 100), 6);  // clipped to what is left
  EXPECT_EQ(buf[5], 10);
  EXPECT_EQ(osd_fread(h, buf, 1), 0);  // at the end
  EXPECT_EQ(h->offset, 10u);
  // Seeks are never refused; reads past the end give nothing.
  struct Seek {
    // The rows run in order on one handle, each from the offset the row before left: 2, then 2 + 3
    // = 5, then 10 - 4 = 6. A whence of 9 is no known mode; the call still returns 0 and the
    // offset stays 6. The last row stores 20 unclipped, although the file has 10 bytes.
    int offset, whence;
    uint32_t want;
  } seeks[] = {{2, SEEK_SET, 2}, {3, SEEK_CUR, 5}, {-4, SEEK_END, 6}, {7, 9, 6}, {20, SEEK_SET, 20}};
  for (const Seek& s : seeks) {
    EXPECT_EQ(osd_fseek(h, s.offset, s.whence), 0);
    EXPECT_EQ(h->offset, s.want) << s.offset << "," << s.whence;
  }
  // The offset is 20 in a 10-byte file. An unsigned length minus offset would wrap to a huge count
  // here, so the reads have to check for this case, return 0 and leave the offset alone.
  EXPECT_EQ(osd_fread(h, buf, 4), 0);
  EXPECT_EQ(osd_fread_scatter(h, buf, 4, 2), 0);
  EXPECT_EQ(osd_fread_swap(h, buf, 0), 0);
  EXPECT_EQ(h->offset, 20u);

  osd_fseek(h, 0, SEEK_SET);
  memset(buf, 0, sizeof buf);
  // Bytes change places within each pair: 1 2, 3 4, 5 becomes 2 1, 4 3, 5. The last byte has no
  // partner and keeps its place, and buf[5] shows that nothing was written behind it.
  EXPECT_EQ(osd_fread_swap(h, buf, 5), 5);
  EXPECT_EQ((std::vector<uint8_t>(buf, buf + 6)), (std::vector<uint8_t>{2, 1, 4, 3, 5, 0}));
  memset(buf, 0, sizeof buf);
  // With a step of 3, byte n of the read goes to buf[3n], so the five bytes left land at 0, 3, 6,
  // 9 and 12. The count must be clipped to the file before anything is stored: 100 bytes at this
  // step would run far past the 16-byte buffer.
  EXPECT_EQ(osd_fread_scatter(h, buf, 100, 3), 5);  // bytes 6..10
  EXPECT_EQ(buf[0], 6);
  EXPECT_EQ(buf[3], 7);
  EXPECT_EQ(buf[12], 10);
  EXPECT_EQ(buf[1], 0);
  // A short swapped read swaps only the pairs it read; the odd last byte
  // and the bytes behind it stay as they were.
  osd_fseek(h, 7, SEEK_SET);
  // The fill marks bytes that the read must not touch. From offset 7 the file has 8, 9, 10 left,
  // which arrive as 9, 8, 10.
  memset(buf, 0xee, sizeof buf);
  EXPECT_EQ(osd_fread_swap(h, buf, 6), 3);
  EXPECT_EQ((std::vector<uint8_t>(buf, buf + 6)), (std::vector<uint8_t>{9, 8, 10, 0xee, 0xee, 0xee}));

  const uint8_t out[4] = {1, 2, 3, 4};
  // The memory form cannot be written: both calls return 0, and neither the caller's buffer nor
  // the checksum of the data changes.
  EXPECT_EQ(osd_fwrite(h, out, 4), 0);
  EXPECT_EQ(osd_fwrite_swap(h, out, 4), 0);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(osd_fcrc32(h), ZipBuilder::crc_of(data));
  EXPECT_EQ(osd_fgetc(h), -1);
  EXPECT_EQ(osd_ungetc('x', h), -1);
  EXPECT_EQ(osd_fgets(reinterpret_cast<char*>(buf), 8, h), nullptr);
  EXPECT_EQ(osd_feof(h), 1);
  // The position of a memory file is kept in h->offset, but osd_ftell does not report it and gives
  // -1.
  EXPECT_EQ(osd_ftell(h), -1);
  osd_fclose(h);
}

TEST_F(FileIo, PlainFileOperations) {
  memcarddir = keep(dir.mkdir("memcard"));
  const uint8_t out[6] = {1, 2, 3, 4, 5, 6};
  FakeFileHandle* w = osd_fopen(nullptr, "card.000", FILETYPE_MEMCARD, 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, FAKEFILE_PLAIN);
  EXPECT_EQ(osd_fwrite(w, out, 2), 2);
  // The file now holds 1 2 4 3 6 5: two bytes as given, then four swapped in pairs. The values
  // expected from the second handle follow from this order.
  EXPECT_EQ(osd_fwrite_swap(w, out + 2, 4), 4);
  EXPECT_EQ(out[2], 3);  // the caller's buffer is left as it was
  // Zero is the answer for a plain file, not the checksum of what was written.
  EXPECT_EQ(osd_fcrc32(w), 0u);
  osd_fclose(w);

  FakeFileHandle* h = osd_fopen(nullptr, "card.000", FILETYPE_MEMCARD, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(osd_flength(h), 6);
  EXPECT_EQ(osd_ftell(h), 0);  // the length leaves the position alone
  EXPECT_EQ(osd_fgetc(h), 1);
  // Puts back the byte just read, so that the swapped read starts at the first byte again: 1 2, 4
  // 3 comes out as 2 1, 3 4.
  EXPECT_EQ(osd_ungetc(1, h), 1);
  uint8_t buf[16] = {};
  EXPECT_EQ(osd_fread_swap(h, buf, 4), 4);
  EXPECT_EQ((std::vector<uint8_t>(buf, buf + 4)), (std::vector<uint8_t>{2, 1, 3, 4}));
  EXPECT_EQ(osd_fseek(h, 0, SEEK_SET), 0);
  memset(buf, 0, sizeof buf);
  // Six bytes exist, so a request for 10 gives 6. A step of 2 puts them at the even places 0 to
  // 10, and buf[1] shows that the gaps keep their zeros.
  EXPECT_EQ(osd_fread_scatter(h, buf, 10, 2), 6);
  EXPECT_EQ((std::vector<uint8_t>{buf[0], buf[2], buf[4], buf[6], buf[8], buf[10], buf[1]}),
            (std::vector<uint8_t>{1, 2, 4, 3, 6, 5, 0}));
  EXPECT_EQ(osd_fread(h, buf, 1), 0);
  EXPECT_NE(osd_feof(h), 0);
  osd_fclose(h);
}

TEST_F(FileIo, FaccessEnumeratesEntriesHoldingTheSet) {
  std::string e1 = dir.mkdir("a"), e2 = dir.mkdir("b"), e3 = dir.mkdir("c"), e4 = dir.mkdir("d");
  decompose_rom_sample_path((e1 + ";" + e2 + ";" + e3 + ";" + e4).c_str(), e2.c_str());
  dir.mkdir("a/set");
  dir.file("c/set.zif", "");  // any kind of entry counts
  dir.file("d/set.zip", "");
  // A name starts a search and gives the number, counted from 1, of the first entry that holds the
  // set. Null goes on behind the last hit. Entry 2 is empty, so the answers run 1, 3, 4 and then
  // 0, which repeats when asked again.
  EXPECT_EQ(osd_faccess("set", FILETYPE_ROM), 1);
  EXPECT_EQ(osd_faccess(nullptr, FILETYPE_ROM), 3);
  EXPECT_EQ(osd_faccess(nullptr, FILETYPE_ROM), 4);
  EXPECT_EQ(osd_faccess(nullptr, FILETYPE_ROM), 0);
  EXPECT_EQ(osd_faccess(nullptr, FILETYPE_ROM), 0);
  // The sample list has the empty directory b as its one entry, so the hits in the ROM list must
  // not show up here.
  EXPECT_EQ(osd_faccess("set", FILETYPE_SAMPLE), 0);
  EXPECT_EQ(osd_faccess("nothing", FILETYPE_ROM), 0);
  EXPECT_EQ(osd_faccess("set", FILETYPE_NVRAM), 0);

  screenshotdir = keep(dir.mkdir("snap"));
  // The same question is asked before and after the file is made. The first answer must not be
  // remembered, or the new snapshot would stay unseen.
  EXPECT_EQ(osd_faccess("shot", FILETYPE_SCREENSHOT), 0);
  dir.file("snap/shot.png", "png");
  EXPECT_EQ(osd_faccess("shot", FILETYPE_SCREENSHOT), 1);
}

TEST_F(FileIo, StatCacheRemembersMissingPaths) {
  decompose_rom_sample_path(dir.path().c_str(), "");
  std::string p = dir / "late.zip";
  struct stat st;
  EXPECT_NE(cached_stat(p.c_str(), &st), 0);
  dir.file("late.zip", "x");
  // The file exists by now, yet the remembered miss is still the answer. Code that creates a file
  // on a path already looked up sees it here only once the entry is dropped or the cache is
  // cleared.
  EXPECT_NE(cached_stat(p.c_str(), &st), 0);
  std::string q = dir.file("here.bin", "abc");
  ASSERT_EQ(cached_stat(q.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
}

TEST_F(FileIo, KindDirectoriesAndForms) {
  // Neither nvram nor cfg is made as a directory. Only nvram.zip and cfg.zif exist, so the opens
  // have to try the name with those endings.
  nvdir = keep(dir / "nvram");
  cfgdir = keep(dir / "cfg");
  stadir = keep(dir.mkdir("sta"));
  hidir = keep(dir.mkdir("hi"));
  dir.file("nvram.zip/game.nv", "zipdir");  // only the ".zip" directory form
  dir.file("cfg.zif/game.cfg", "zif");
  struct Case {
    int kind;
    std::string want;
  } cases[] = {{FILETYPE_NVRAM, "zipdir"}, {FILETYPE_CONFIG, "zif"}};
  for (const Case& c : cases) {
    FakeFileHandle* h = osd_fopen("game", nullptr, c.kind, 0);
    ASSERT_NE(h, nullptr) << c.kind;
    EXPECT_EQ(slurp(h), bytes(c.want));
    osd_fclose(h);
  }
  // States: one file per position, always inside the state directory.
  for (const char* pos : {"1", "2", "/"}) {
    // The position "/" must not act as a path separator, or the file would land outside the names
    // meant for states.
    FakeFileHandle* w = osd_fopen("game", pos, FILETYPE_STATE, 1);
    ASSERT_NE(w, nullptr) << pos;
    osd_fwrite(w, pos, 1);
    osd_fclose(w);
  }
  // Reading starts only after all three positions are written, so two positions that shared a file
  // would show up as wrong contents.
  for (const char* pos : {"1", "2", "/"}) {
    FakeFileHandle* r = osd_fopen("game", pos, FILETYPE_STATE, 0);
    ASSERT_NE(r, nullptr) << pos;
    EXPECT_EQ(slurp(r), bytes(pos));
    osd_fclose(r);
  }
  EXPECT_EQ(osd_fopen("game", "3", FILETYPE_STATE, 0), nullptr);

  // High scores: refused without a message while an input log is in use.
  dir.file("hi/game.hi", "scores");
  FakeFileHandle* h = osd_fopen("game", nullptr, FILETYPE_HIGHSCORE, 0);
  ASSERT_NE(h, nullptr);
  osd_fclose(h);
  int dummy;
  // Only a non-null pointer is needed. It points at an int, so the open must not look through it.
  options.record = reinterpret_cast<FakeFileHandle*>(&dummy);
  g_log.clear();
  testing::internal::CaptureStdout();
  // The file is there and opened a moment ago, so null can come only from the log in use. Reading
  // and writing are both refused.
  EXPECT_EQ(osd_fopen("game", nullptr, FILETYPE_HIGHSCORE, 0), nullptr);
  EXPECT_EQ(osd_fopen("game", nullptr, FILETYPE_HIGHSCORE, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(g_log, "");
  options.record = nullptr;
  options.playback = reinterpret_cast<FakeFileHandle*>(&dummy);
  EXPECT_EQ(osd_fopen("game", nullptr, FILETYPE_HIGHSCORE, 0), nullptr);
}

TEST_F(FileIo, InputLogFromItsArchive) {
  inpdir = keep(dir.mkdir("inp"));
  ZipBuilder z;
  z.member("play.inp", bytes("zipped-log"), true);
  ASSERT_TRUE(z.write(dir / "inp/play.zip"));
  FakeFileHandle* h = osd_fopen("play", nullptr, FILETYPE_INPUTLOG, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, FAKEFILE_ZIP);
  // For an input log the handle's checksum stays 0, unlike a sample opened from an archive, whose
  // handle carries that of the member.
  EXPECT_EQ(h->crc, 0u);
  EXPECT_EQ(slurp(h), bytes("zipped-log"));
  osd_fclose(h);
  // Writing never goes into the archive: it creates the plain file.
  FakeFileHandle* w = osd_fopen("play", nullptr, FILETYPE_INPUTLOG, 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, FAKEFILE_PLAIN);
  osd_fwrite(w, "plain", 5);
  osd_fclose(w);
  // Reading again: the archive member still wins over the plain file.
  h = osd_fopen("play", nullptr, FILETYPE_INPUTLOG, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, FAKEFILE_ZIP);
  EXPECT_EQ(slurp(h), bytes("zipped-log"));
  osd_fclose(h);
  // An archive without the member leaves the plain file in place.
  ZipBuilder other;
  other.member("else.inp", bytes("other"), true);
  ASSERT_TRUE(other.write(dir / "inp/play.zip"));
  // The archive was replaced under the same name. Without this the old member list could still be
  // in use, and play.inp be looked for where it no longer is.
  zip_cache_clear();
  h = osd_fopen("play", nullptr, FILETYPE_INPUTLOG, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, FAKEFILE_PLAIN);
  EXPECT_EQ(slurp(h), bytes("plain"));
  osd_fclose(h);
}

TEST_F(FileIo, RefusedDirectionsAreLogged) {
  struct Case {
    int kind;
    int write;
    // The type number is printed as two hex digits, so FILETYPE_HISTORY shows as 0c. Snapshots are
    // the reverse of the other kinds in the table: they can be written but not read back.
    const char* line;
  } cases[] = {
      {FILETYPE_ROM, 1, "osd_fopen: type 01 write not supported\n"},
      {FILETYPE_SAMPLE, 1, "osd_fopen: type 02 write not supported\n"},
      {FILETYPE_HIGHSCORE_DB, 1, "osd_fopen: type 05 write not supported\n"},
      {FILETYPE_ARTWORK, 1, "osd_fopen: type 09 write not supported\n"},
      {FILETYPE_HISTORY, 1, "osd_fopen: type 0c write not supported\n"},
      {FILETYPE_LANGUAGE, 1, "osd_fopen: type 0e write not supported\n"},
      {FILETYPE_SCREENSHOT, 0, "osd_fopen: type 0b read not supported\n"},
  };
  screenshotdir = keep(dir.mkdir("snap"));
  dir.file("snap/s1.png", "png");
  std::string db = dir.file("data.dat", "db");
  for (const Case& c : cases) {
    g_log.clear();
    const char* file = c.kind == FILETYPE_SCREENSHOT ? "s1" : db.c_str();  // both exist
    EXPECT_EQ(osd_fopen("game", file, c.kind, c.write), nullptr) << c.kind;
    EXPECT_EQ(g_log, c.line);
  }
  // The other direction opens without a message.
  g_log.clear();
  FakeFileHandle* h = osd_fopen("game", db.c_str(), FILETYPE_HISTORY, 0);
  ASSERT_NE(h, nullptr);
  osd_fclose(h);
  EXPECT_EQ(g_log, "");
}

TEST_F(FileIo, ArtworkForms) {
  artworkdir = keep(dir.mkdir("artwork"));
  dir.file("artwork/back.png", "plain");
  dir.file("artwork.zif/zif.png", "zif");
  ZipBuilder named;
  named.member("over.png", bytes("named-zip"));
  ASSERT_TRUE(named.write(dir / "artwork/over.zip"));
  ZipBuilder game;
  game.member("bezel.png", bytes("game-zip"));
  ASSERT_TRUE(game.write(dir / "artwork/game.zip"));
  struct Case {
    // Each row is found in a different place: the artwork directory, the directory with .zif
    // added, an archive named after the file (over.zip for over.png) and an archive named after
    // the set (game.zip). The name may lack its ending: "zif" finds zif.png.
    const char* file;
    std::string want;
    int kind;
  } cases[] = {{"back.png", "plain", FAKEFILE_PLAIN},
               {"zif", "zif", FAKEFILE_PLAIN},
               {"over.png", "named-zip", FAKEFILE_ZIP},
               {"bezel.png", "game-zip", FAKEFILE_ZIP}};
  for (const Case& c : cases) {
    FakeFileHandle* h = osd_fopen("game", c.file, FILETYPE_ARTWORK, 0);
    ASSERT_NE(h, nullptr) << c.file;
    EXPECT_EQ(h->kind, c.kind) << c.file;
    EXPECT_EQ(slurp(h), bytes(c.want)) << c.file;
    osd_fclose(h);
  }
  EXPECT_EQ(osd_fopen("game", "back.png", FILETYPE_ARTWORK, 1), nullptr);
}

TEST_F(FileIo, OtherKinds) {
  std::string db = dir.file("hiscore.dat", "db");
  // This kind takes the file argument as the whole path; no set name is needed.
  FakeFileHandle* h = osd_fopen(nullptr, db.c_str(), FILETYPE_HIGHSCORE_DB, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(slurp(h), bytes("db"));
  osd_fclose(h);
  EXPECT_EQ(osd_fopen(nullptr, db.c_str(), FILETYPE_HISTORY, 1), nullptr);

  screenshotdir = keep(dir.mkdir("snap"));
  EXPECT_EQ(osd_fopen(nullptr, "s1", FILETYPE_SCREENSHOT, 0), nullptr);
  h = osd_fopen(nullptr, "s1", FILETYPE_SCREENSHOT, 1);
  ASSERT_NE(h, nullptr);
  osd_fclose(h);
  // Nothing was written to the snapshot, but opening and closing it is enough to make the file
  // exist.
  EXPECT_EQ(osd_faccess("s1", FILETYPE_SCREENSHOT), 1);

  cheatdir = keep(dir.mkdir("cheat"));
  for (const char* line : {"one\n", "two\n"}) {
    // The file is opened for writing twice and both lines are read back afterwards, so a cheat
    // file is appended to and not started anew.
    FakeFileHandle* w = osd_fopen(nullptr, "CHEAT.DAT", FILETYPE_CHEAT, 1);
    ASSERT_NE(w, nullptr);
    osd_fwrite(w, line, 4);
    osd_fclose(w);
  }
  h = osd_fopen(nullptr, "cheat.dat", FILETYPE_CHEAT, 0);  // any letter case
  ASSERT_NE(h, nullptr);
  char line[16];
  ASSERT_NE(osd_fgets(line, sizeof line, h), nullptr);
  EXPECT_STREQ(line, "one\n");
  ASSERT_NE(osd_fgets(line, sizeof line, h), nullptr);
  EXPECT_STREQ(line, "two\n");
  osd_fclose(h);

  g_log.clear();
  std::string lng = dir / "nolang";
  EXPECT_EQ(osd_fopen(nullptr, lng.c_str(), FILETYPE_LANGUAGE, 0), nullptr);
  // The message gives the path with .lng added, and the null handle as eight zeros.
  EXPECT_EQ(g_log, "fopen " + lng + ".lng = 00000000\n");
  g_log.clear();
  EXPECT_EQ(osd_fopen("game", "x", 15, 0), nullptr);
  EXPECT_EQ(g_log, "osd_fopen(): unknown filetype 0f\n");
}

TEST_F(FileIo, ReadFileAndCrc) {
  auto data = pattern(5000, 3);
  std::string p = dir.file("r.bin", data);
  unsigned char* buf = nullptr;
  unsigned len = 0, crc = 0;
  ASSERT_EQ(read_file_and_crc(p.c_str(), &buf, &len, &crc), 0);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + len), data);
  EXPECT_EQ(crc, ZipBuilder::crc_of(data));
  // The buffer belongs to the caller, who releases it with free().
  free(buf);
  // A null buffer pointer asks for the length and checksum alone, which leaves nothing to free.
  EXPECT_EQ(read_file_and_crc(p.c_str(), nullptr, &len, &crc), 0);
  EXPECT_EQ(read_file_and_crc((dir / "none").c_str(), nullptr, &len, &crc), -1);
  EXPECT_EQ(read_file_and_crc(dir.path().c_str(), nullptr, &len, &crc), -1);  // a directory
  // An empty file is a success with length 0; a missing file or a directory gives -1.
  ASSERT_EQ(read_file_and_crc(dir.file("empty", "").c_str(), nullptr, &len, &crc), 0);
  EXPECT_EQ(len, 0u);
}

TEST_F(FileIo, RomLoadProgressLine) {
  // The progress call also looks at the keys, so the input codes are set up first and no key may
  // be held from before.
  ASSERT_EQ(code_init(), 0);
  input_script_release_all();
  testing::internal::CaptureStdout();
  EXPECT_EQ(osd_show_rom_load_progress("a.bin", 1, 9), 0);
  EXPECT_EQ(osd_show_rom_load_progress(nullptr, 0, 0), 0);
  // The line is 20 columns wide: "loading " takes 8 and the name is padded to 12. A null name
  // wipes it with 20 spaces. Both end in a carriage return, so the next text overwrites the same
  // line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading a.bin       \r" + std::string(20, ' ') + "\r");
  input_script_set_code(KEYCODE_LCONTROL, true);
  testing::internal::CaptureStdout();
  // Left Ctrl alone does not count; the call returns 1 once C is held as well.
  EXPECT_EQ(osd_show_rom_load_progress("b", 0, 0), 0);
  input_script_set_code(KEYCODE_C, true);
  EXPECT_EQ(osd_show_rom_load_progress("b", 0, 0), 1);
  testing::internal::GetCapturedStdout();
  input_script_release_all();
  code_close();
}

// Runs an open that must not wait on a FIFO; when it does wait, a writer is
// opened on the FIFO so that the test can go on (and fail).
template <typename F>
bool returns_without_waiting(F open, const std::string& fifo) {
  auto done = std::async(std::launch::async, open);
  // A prompt return is not enough: get() passes on whether the open gave null.
  if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return done.get();
  // Opening for both reading and writing does not itself wait on a Linux FIFO, and it supplies
  // whichever end the stuck open is waiting for.
  int fd = ::open(fifo.c_str(), O_RDWR);
  // The descriptor has to stay open until the stuck thread is through. The future's destructor
  // would wait for that thread too, so without this way out a failing test would hang.
  done.wait();
  if (fd >= 0) ::close(fd);
  return false;
}

TEST_F(FileIo, NonRegularFilesAreRefusedLikeMissingOnes) {
  std::string roms = dir.mkdir("roms");
  decompose_rom_sample_path(roms.c_str(), "");
  cfgdir = keep(dir.mkdir("cfg"));
  dir.mkdir("roms/game");
  const std::string rom_fifo = roms + "/game/a.bin", zip_fifo = roms + "/set.zip", cfg_fifo = dir / "cfg/game.cfg";
  for (const std::string& p : {rom_fifo, zip_fifo, cfg_fifo}) ASSERT_EQ(mkfifo(p.c_str(), 0600), 0) << p;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(returns_without_waiting([] { return osd_fopen("game", "a.bin", FILETYPE_ROM, 0) == nullptr; }, rom_fifo));
  EXPECT_TRUE(returns_without_waiting([] { return osd_fopen("set", "a.bin", FILETYPE_ROM, 0) == nullptr; }, zip_fifo));
  EXPECT_TRUE(returns_without_waiting([] { return osd_fopen("game", nullptr, FILETYPE_CONFIG, 0) == nullptr; }, cfg_fifo));
  // The one open for writing among these, and so the one that leaves a line on standard error.
  EXPECT_TRUE(returns_without_waiting([] { return osd_fopen("game", nullptr, FILETYPE_CONFIG, 1) == nullptr; }, cfg_fifo));
  EXPECT_EQ(osd_fopen(nullptr, "/dev/null", FILETYPE_HISTORY, 0), nullptr);  // a device
  EXPECT_EQ(osd_fopen(nullptr, dir.path().c_str(), FILETYPE_HISTORY, 0), nullptr);  // a directory
  // As silent as a missing file, but for the save that could not be made.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not save " + cfg_fifo + ": Invalid argument\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A run in a fresh directory: each kind's directory is made when its first
// file is written, nested ones too.
TEST_F(FileIo, DirectoriesAreMadeWhenTheFirstFileIsWritten) {
  // Neither these directories nor their parent "run" exists, so the first open has to make two
  // levels.
  nvdir = keep(dir / "run/nvram");
  cfgdir = keep(dir / "run/cfg");
  hidir = keep(dir / "run/hi");
  inpdir = keep(dir / "run/inp");
  memcarddir = keep(dir / "run/memcard");
  screenshotdir = keep(dir / "run/snap");
  stadir = keep(dir / "run/sta");
  struct Case {
    int kind;
    const char* file;
    std::string path;
  } cases[] = {
      {FILETYPE_NVRAM, nullptr, "run/nvram/game.nv"},     {FILETYPE_CONFIG, nullptr, "run/cfg/game.cfg"},
      {FILETYPE_HIGHSCORE, nullptr, "run/hi/game.hi"},    {FILETYPE_INPUTLOG, nullptr, "run/inp/game.inp"},
      {FILETYPE_MEMCARD, "card", "run/memcard/card"},     {FILETYPE_SCREENSHOT, "game0000", "run/snap/game0000.png"},
      {FILETYPE_STATE, "1", "run/sta/game-1.sta"},
  };
  for (const Case& c : cases) {
    FakeFileHandle* h = osd_fopen("game", c.file, c.kind, 1);
    ASSERT_NE(h, nullptr) << c.path;
    EXPECT_EQ(osd_fwrite(h, "x", 1), 1);
    osd_fclose(h);
    EXPECT_EQ(zolt_test::read_text_file(dir / c.path), "x") << c.path;
  }
  // A directory that cannot be made (a file is in the way) fails the open.
  nvdir = keep(dir.file("blocked", "") + "/nvram");
  EXPECT_EQ(osd_fopen("game", nullptr, FILETYPE_NVRAM, 1), nullptr);
}

// NVRAM, high scores, input settings, memory cards and snapshots are
// written whole: until the file is closed the old one stays as it was, and
// no temporary file is left.
TEST_F(FileIo, WholeFilesReplaceTheOldOneOnlyWhenClosed) {
  const std::vector<SavedFile> cases = saved_files();
  for (const SavedFile& c : cases) {
    dir.file(c.path, "old contents");
    FakeFileHandle* h = osd_fopen("game", c.file, c.kind, 1);
    ASSERT_NE(h, nullptr) << c.path;
    EXPECT_EQ(osd_fwrite(h, "new", 3), 3);
    EXPECT_EQ(zolt_test::read_text_file(dir / c.path), "old contents") << c.path;  // a crash here keeps it
    osd_fclose(h);
    EXPECT_EQ(zolt_test::read_text_file(dir / c.path), "new") << c.path;
    struct stat st;
    // The new data go to a file beside the target with .tmp added; after the close that name must
    // be gone.
    EXPECT_NE(stat((dir / c.path + ".tmp").c_str(), &st), 0) << c.path;
  }
  // A write that fails keeps the old file.
  FakeFileHandle* h = osd_fopen("game", nullptr, FILETYPE_NVRAM, 1);
  ASSERT_NE(h, nullptr);
  FILE* broken = std::fopen("/dev/null", "r");  // writes to it fail
  // The handle's own stream is closed before it is replaced, so it does not leak. osd_fclose then
  // closes the read-only one put in its place.
  std::fclose(h->file);
  h->file = broken;
  testing::internal::CaptureStderr();
  // The error has to count at the close as well: the spoiled file must not take the place of the
  // old one, which holds "new" from the loop above.
  EXPECT_EQ(osd_fwrite(h, "lost", 4), 0);
  osd_fclose(h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not save " + dir / "nvram/game.nv" + ": Bad file descriptor\n");
  EXPECT_EQ(zolt_test::read_text_file(dir / "nvram/game.nv"), "new");
}

// Every save that fails is told in one line on standard error, naming the
// file and the reason, and in the log, and the old file is kept: a write
// that fails as on a full disk (at the close, where the buffered data go
// out) and a directory that cannot be made (a file is in its way).
TEST_F(FileIo, FailedSavesAreToldAndKeepTheOldFile) {
  const std::vector<SavedFile> cases = saved_files();
  const std::vector<uint8_t> data = pattern(2048, 3);
  for (const SavedFile& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string path = dir / c.path;
    dir.file(c.path, "old contents");
    g_log.clear();
    testing::internal::CaptureStderr();
    {
      // The limit is meant for this block alone, so that the checks after it and the next case run
      // without it.
      zolt_test::FileSizeLimit full(1024);
      FakeFileHandle* h = osd_fopen("game", c.file, c.kind, 1);
      EXPECT_NE(h, nullptr);
      // The 2048 bytes fit in the stream's buffer, so the write looks complete, and only the flush
      // at the close meets the 1024-byte limit. A full count from osd_fwrite is therefore no proof
      // that the data were saved.
      EXPECT_EQ(osd_fwrite(h, data.data(), static_cast<int>(data.size())), 2048);  // still in the buffer
      osd_fclose(h);
    }
    const std::string line = "Could not save " + path + ": File too large\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    EXPECT_NE(g_log.find(line), std::string::npos) << g_log;
    EXPECT_EQ(zolt_test::read_text_file(path), "old contents");
    struct stat st;
    // lstat does not follow links, so even a dangling link under the temporary name would count as
    // left behind.
    EXPECT_NE(lstat((path + ".tmp").c_str(), &st), 0);
  }
  nvdir = keep(dir.file("blocked", "") + "/nvram");
  memcarddir = keep(dir / "blocked/memcard");
  for (int kind : {FILETYPE_NVRAM, FILETYPE_MEMCARD}) {
    testing::internal::CaptureStderr();
    // NVRAM takes its file name from the set, so the card name passed here must not show up in its
    // message.
    EXPECT_EQ(osd_fopen("game", "MEMCARD.000", kind, 1), nullptr);
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string name = kind == FILETYPE_NVRAM ? "/nvram/game.nv" : "/memcard/MEMCARD.000";
    EXPECT_EQ(told, "Could not save " + dir / "blocked" + name + ": Not a directory\n");
  }
}

// The status cache keeps the least recently used order for what it drops,
// and a look-up does not walk it: a long search list stays fast.
TEST_F(FileIo, StatCacheDropsTheLeastRecentlyUsedAndLooksUpFast) {
  decompose_rom_sample_path(dir.path().c_str(), "");  // one entry: room for 12
  struct stat st;
  std::vector<std::string> paths;
  for (int i = 0; i < 12; i++) paths.push_back(dir / ("p" + std::to_string(i)));
  // Twelve misses fill the cache exactly, with p0 as the oldest entry.
  for (const std::string& p : paths) EXPECT_NE(cached_stat(p.c_str(), &st), 0);
  // This look-up makes p1 the oldest. A cache that dropped entries in order of arrival would lose
  // p0 instead, and the last check on p0 would fail.
  EXPECT_NE(cached_stat(paths[0].c_str(), &st), 0);  // now the most recent
  // From here on all twelve files exist, so the result tells where an answer came from: 0 from the
  // disk, non-zero from a remembered miss. The base path and its slash are cut off because
  // dir.file takes a relative path.
  for (const std::string& p : paths) dir.file(p.substr(dir.path().size() + 1), "x");
  EXPECT_NE(cached_stat((dir / "p12").c_str(), &st), 0);  // drops p1
  // Putting p1 back drops the next oldest, p2, so p0 is still held for the check that follows.
  EXPECT_EQ(cached_stat(paths[1].c_str(), &st), 0);       // looked up again: found
  EXPECT_NE(cached_stat(paths[0].c_str(), &st), 0);       // still remembered as missing

  stat_cache_clear();
  std::string list;
  for (int i = 0; i < 2000; i++) list += (i ? ";" : "") + (dir / ("e" + std::to_string(i)));
  decompose_rom_sample_path(list.c_str(), "");
  unsigned len = 0, crc = 0;
  // Runs once untimed, so that the timed passes measure look-ups in the cache and not the first
  // visits to the disk.
  EXPECT_EQ(osd_fchecksum("set", "a.bin", &len, &crc), -1);  // fills the cache
  auto t0 = std::chrono::steady_clock::now();
  // Twenty passes over 2000 entries search 40,000 directories. If each look-up walked the cache,
  // that would be multiplied by the thousands of paths it holds and break the one-second bound.
  for (int pass = 0; pass < 20; pass++) EXPECT_EQ(osd_fchecksum("set", "a.bin", &len, &crc), -1);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 1.0);
}
