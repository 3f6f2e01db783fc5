/*
 * Exercises the zip reader through its public calls, from archives that load to archives and
 * members that must be refused. Most tests describe an archive with ZipBuilder, write it into a
 * temporary directory, then read it back by path and compare bytes, return values, console text
 * and log text. Damaged archives are good ones with a few bytes overwritten or with header fields
 * that disagree with the data. The archive cache and the log text are global, so the fixture
 * resets both around each test, and tests that compare the log exactly clear it again first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "log.h"
#include "support/zipbuilder.h"
#include "unzip.h"

using zolt_test::pattern;
using zolt_test::TempDir;
using zolt_test::ZipBuilder;

namespace {

// Grows with each log call until cleared. A test that compares the whole text, or looks for a line
// an earlier step may also have logged, must clear it first.
std::string g_log;
void capture(const char* text) { g_log += text; }

// Checks on cache slot numbers hold only if the cache starts empty, so it is cleared before each
// test as well as after it.
class Unzip : public ::testing::Test {
 protected:
  void SetUp() override {
    zip_cache_clear();
    g_log.clear();
    log_set_sink(capture);
  }
  // The cache is emptied while the directory still exists: dir is a member and is destroyed only
  // after TearDown has run.
  void TearDown() override {
    zip_cache_clear();
    log_set_sink(nullptr);
  }

  // Loads a member; returns its bytes, or nullopt-like empty + ok=false.
  bool load(const std::string& zip, const char* name, std::vector<uint8_t>& out) {
    unsigned char* buf = nullptr;
    unsigned int len = 0;
    // On failure the vector is left as it was, so after a false return it still holds what an
    // earlier load put there.
    if (load_zipped_file(zip.c_str(), name, &buf, &len) != 0) return false;
    out.assign(buf, buf + len);
    // The loader hands over a malloc'd buffer that the caller must free; the bytes have been
    // copied by now.
    free(buf);
    return true;
  }

  // Loads a member that must fail; returns what went to the console.
  std::string load_fails(const std::string& zip, const char* name) {
    std::vector<uint8_t> out;
    // Only one stderr capture may be active at a time, so a caller must end its own capture before
    // calling this.
    testing::internal::CaptureStderr();
    bool ok = load(zip, name, out);
    std::string console = testing::internal::GetCapturedStderr();
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_FALSE(ok) << name;
    return console;
  }

  TempDir dir;
};

// Stores the value low byte first, as zip headers do: 0x7fffff00 becomes 00 ff ff 7f. Nothing
// checks the range, so at + 3 must lie inside the vector.
void poke32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Only the low 16 bits are stored: 200 becomes c8 00.
void poke16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Offset of the end record of an archive without a comment.
size_t ecd_of(const std::vector<uint8_t>& b) { return b.size() - 22; }

// The console gets one of these general sentences, while the exact reason goes to the log alone.
// Tests therefore check the two texts separately.
const std::string kCorrupt = "The zipfile seems to be corrupt, please check it";
const std::string kUnsupported = "The format of this zipfile is not supported, please recompress it";

}  // namespace

TEST_F(Unzip, FindsStoredDeflatedAndSubdirMembersInAnyCase) {
  auto a = pattern(3000, 1), b = pattern(70000, 2), c = pattern(100, 3);
  ZipBuilder zip;
  zip.member("stored.bin", a);
  zip.member("Deflated.BIN", b, true);
  zip.member("sub/dir/NAME.bin", c, true);
  std::string path = dir / "set.zip";
  ASSERT_TRUE(zip.write(path));

  struct Case {
    const char* name;
    // Points at the vectors above rather than copying them; they outlive the table.
    const std::vector<uint8_t>* want;
  } cases[] = {{"stored.bin", &a}, {"STORED.BIN", &a}, {"deflated.bin", &b}, {"DEFLATED.bin", &b},
               {"name.bin", &c},   {"NAME.BIN", &c}};
  for (const Case& k : cases) {
    std::vector<uint8_t> got;
    ASSERT_TRUE(load(path, k.name, got)) << k.name;
    EXPECT_EQ(got, *k.want) << k.name;
  }
  std::vector<uint8_t> got;
  EXPECT_FALSE(load(path, "dir/NAME.bin", got));  // only the part after the last "/" counts
  EXPECT_FALSE(load(path, "missing.bin", got));
  // The archive stays cached with its file closed between loads.
  ASSERT_NE(zip_cache_slot(0), nullptr);
  EXPECT_EQ(zip_cache_slot(0)->fp, nullptr);
}

TEST_F(Unzip, InflatesAcrossManyInputPieces) {
  // Noise does not compress: far more than one 16 KB piece of input.
  std::vector<uint8_t> big(300000);
  uint32_t x = 1;
  // Each step wraps modulo 2^32 and the cast keeps bits 23 to 30 of the state. The first state is
  // 1103527590, which gives the byte 131. High bits are used because the low bits of such a
  // generator repeat after short periods.
  for (auto& v : big) v = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 23);
  ZipBuilder zip;
  zip.member("big.bin", big, true);
  ASSERT_TRUE(zip.write(dir / "big.zip"));
  std::vector<uint8_t> got;
  ASSERT_TRUE(load(dir / "big.zip", "big.bin", got));
  EXPECT_EQ(got, big);
}

TEST_F(Unzip, FindsMemberByCrcUnderAnotherName) {
  auto a = pattern(512, 7);
  ZipBuilder zip;
  // member() returns the entry so that its header fields can be overridden before the archive is
  // written. The recorded CRC of 0 gives the lookup of "00000000" below an entry it could wrongly
  // match.
  zip.member("zero.bin", pattern(64, 9)).crc = 0;
  zip.member("renamed.rom", a, true);
  std::string path = dir / "crc.zip";
  ASSERT_TRUE(zip.write(path));
  char hex[16];
  // Padded to eight digits, so a CRC with leading zeros still has the full length of the CRC form.
  snprintf(hex, sizeof hex, "%08x", ZipBuilder::crc_of(a));
  std::vector<uint8_t> got;
  ASSERT_TRUE(load(path, hex, got));
  EXPECT_EQ(got, a);
  // Upper-case hex is not the CRC form, and a CRC of 0 never matches.
  std::string upper(hex);
  for (char& ch : upper) ch = static_cast<char>(toupper(ch));
  // A CRC made of decimal digits only reads the same in upper case, and the lookup would rightly
  // succeed.
  if (upper != hex) {
    EXPECT_FALSE(load(path, upper.c_str(), got));
  }
  EXPECT_FALSE(load(path, "00000000", got));
}

TEST_F(Unzip, MemberChecksumByNameThenByCrc) {
  auto a = pattern(1234, 4);
  ZipBuilder zip;
  zip.member("x/Prog.bin", a, true);
  std::string path = dir / "sum.zip";
  ASSERT_TRUE(zip.write(path));
  unsigned len = 0, crc = 0;
  // The name is found although the member lies in a subdirectory and differs in case. Length and
  // CRC are both filled in.
  ASSERT_EQ(zip_member_checksum(path.c_str(), "PROG.BIN", &len, &crc), 0);
  EXPECT_EQ(len, 1234u);
  EXPECT_EQ(crc, ZipBuilder::crc_of(a));
  // Cleared so that the check for 1234 proves the second call wrote it. The crc argument works
  // both ways: when no name matches, its incoming value selects the member.
  len = 0;
  crc = ZipBuilder::crc_of(a);
  ASSERT_EQ(zip_member_checksum(path.c_str(), "other.bin", &len, &crc), 0);
  EXPECT_EQ(len, 1234u);
  crc = 0;
  EXPECT_EQ(zip_member_checksum(path.c_str(), "other.bin", &len, &crc), -1);
  crc = 0x12345678;
  EXPECT_EQ(zip_member_checksum(path.c_str(), "other.bin", &len, &crc), -1);
}

// A comment length that runs past the file is cut at the file's end; the
// archive opens and its members load.
TEST_F(Unzip, CommentRunningPastTheFileIsCut) {
  auto a = pattern(100);
  ZipBuilder zip;
  zip.member("a.bin", a);
  zip.comment("note");
  std::vector<uint8_t> b = zip.build();
  // Start of the end record: 22 fixed bytes and the 4 of "note" lie between it and the end of the
  // file.
  const size_t e = b.size() - 22 - 4;
  // Offset 20 of the end record holds the comment length. It now claims 40 bytes where 4 remain.
  poke16(b, e + 20, 40);
  std::string path = dir.file("long-comment.zip", b);
  testing::internal::CaptureStderr();
  ZipFile* z = zip_open(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->zipfile_comment_length, 4);
  EXPECT_EQ(0, memcmp(z->zipfile_comment, "note", 4));
  zip_close(z);
  std::vector<uint8_t> out;
  ASSERT_TRUE(load(path, "a.bin", out));
  EXPECT_EQ(out, a);
}

TEST_F(Unzip, LongCommentFoundAfterRetries) {
  auto a = pattern(100);
  ZipBuilder zip;
  zip.member("a.bin", a);
  zip.comment(std::string(3000, 'c'));
  std::string path = dir / "comment.zip";
  ASSERT_TRUE(zip.write(path));
  ZipFile* z = zip_open(path.c_str());
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->zipfile_comment_length, 3000);
  // 22 fixed bytes plus the 3000 of the comment.
  EXPECT_EQ(z->ecd_length, 3022);
  EXPECT_EQ(0, memcmp(z->zipfile_comment, std::string(3000, 'c').data(), 3000));
  zip_close(z);
  // The end record starts 3022 bytes before the end of the file, so a window of 2048 bytes still
  // misses it and one of 4096 reaches it.
  EXPECT_NE(g_log.find("Retry reading of zip ecd for 2048 bytes\n"), std::string::npos);
  EXPECT_NE(g_log.find("Retry reading of zip ecd for 4096 bytes\n"), std::string::npos);

  // Without any end record the search ends once the window covers the file.
  g_log.clear();
  std::string junk = dir.file("junk.zip", pattern(5000, 1));
  testing::internal::CaptureStderr();
  EXPECT_EQ(zip_open(junk.c_str()), nullptr);
  std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(console, "Error in zipfile " + junk + "\n" + kCorrupt + "\n");
  // The file has 5000 bytes, so 8192 is the first doubled window to cover all of it.
  EXPECT_NE(g_log.find("Retry reading of zip ecd for 8192 bytes\n"), std::string::npos);
  EXPECT_NE(g_log.find("Error in zipfile " + junk + ": Reading ECD (end of central directory)\n"), std::string::npos);
}

TEST_F(Unzip, RefusesDamagedArchives) {
  ZipBuilder one;
  one.member("longer_name.bin", pattern(10));
  // Kept unchanged; each case below damages its own copy.
  const std::vector<uint8_t> good = one.build();
  const size_t e = ecd_of(good);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string reason;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"zero entries", ZipBuilder().build(), "Cannot span disks", kUnsupported});
  {
    auto b = good;
    poke16(b, e + 6, 1);  // directory on another disk
    cases.push_back({"multi-disk", b, "Cannot span disks", kUnsupported});
  }
  {
    auto b = good;
    poke32(b, e + 12, 0x7fffff00);  // directory larger than the file
    cases.push_back({"directory size", b, "Reading central directory", kCorrupt});
  }
  cases.push_back({"empty file", {}, "Empty file", kCorrupt});
  for (const Case& c : cases) {
    std::string path = dir.file(std::string("bad-") + c.what + ".zip", c.bytes);
    g_log.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(zip_open(path.c_str()), nullptr) << c.what;
    std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console, "Error in zipfile " + path + "\n" + c.message + "\n") << c.what;
    // An exact comparison: one line with the reason and nothing else, so these archives must fail
    // without a logged retry.
    EXPECT_EQ(g_log, "Error in zipfile " + path + ": " + c.reason + "\n") << c.what;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(zip_open((dir / "nothing.zip").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Your filesystem seems to be corrupt"), std::string::npos);
}

TEST_F(Unzip, DirectoryEntriesMustLieWithinTheDirectory) {
  ZipBuilder one;
  one.member("longer_name.bin", pattern(10));
  const std::vector<uint8_t> good = one.build();
  const size_t e = ecd_of(good);
  // The directory's offset is stored at byte 16 of the end record. Its two low bytes are enough
  // for an archive this small.
  const uint32_t cd_offset = good[e + 16] | (good[e + 17] << 8);
  // (a) the name runs past the directory, (b) a second entry's fixed part does.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    auto b = good;
    // Offset 28 of a directory entry is the name length. It claims 200 bytes for a name of 15,
    // which passes the end of the directory.
    poke16(b, cd_offset + 28, 200);
    cases.push_back({"name", b});
  }
  {
    // Claim 20 bytes more directory than there are entries; the bytes that
    // follow (the end record) are too short for a fixed part.
    auto b = good;
    uint32_t size = b[e + 12] | (b[e + 13] << 8);
    // The directory grows by 10 bytes. That stays within the 22 bytes of the end record, so the
    // archive still opens, but it is less than the 46 bytes of an entry's fixed part.
    poke32(b, e + 12, size + 10);
    cases.push_back({"fixed part", b});
  }
  for (const Case& c : cases) {
    std::string path = dir.file(std::string("dir-") + c.what + ".zip", c.bytes);
    g_log.clear();
    testing::internal::CaptureStderr();
    ZipFile* z = zip_open(path.c_str());
    // Opening succeeds in both cases; the damage shows only when the entries are walked.
    ASSERT_NE(z, nullptr) << c.what;
    // Here the first entry is whole and must be returned; the error comes with the second read.
    if (std::string(c.what) == "fixed part") {
      EXPECT_NE(zip_read_next_entry(z), nullptr);
    }
    EXPECT_EQ(zip_read_next_entry(z), nullptr) << c.what;
    std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console, "Error in zipfile " + path + "\n" + kCorrupt + "\n") << c.what;
    EXPECT_EQ(g_log, "Error in zipfile " + path + ": Invalid filename length in directory\n") << c.what;
    zip_close(z);
  }
}

TEST_F(Unzip, RefusesBadMembers) {
  auto data = pattern(40000, 5);
  // The valid raw stream of the data, from which the cases below make one that is too long and one
  // that is cut.
  auto stream = ZipBuilder::deflate_raw(data);
  ZipBuilder zip;
  // Stream fills less than its stated size.
  zip.member("short.bin", data, true).uncompressed_size = data.size() + 100;
  // Stream ends before its compressed data are used up (by more than a piece).
  {
    auto& m = zip.member("trailing.bin", data, true);
    m.raw_payload_set = true;
    m.raw_payload = stream;
    // The 20000 extra bytes exceed one 16 KB input piece, so some of the leftover has not even
    // been read when the stream ends.
    m.raw_payload.resize(stream.size() + 20000, 0xaa);
  }
  // The stream is cut: its compressed size is too small.
  {
    auto& m = zip.member("cut.bin", data, true);
    m.raw_payload_set = true;
    m.raw_payload.assign(stream.begin(), stream.begin() + stream.size() / 2);
  }
  // Corrupt deflate data.
  {
    auto& m = zip.member("garbage.bin", data, true);
    m.raw_payload_set = true;
    // The first three bits are all ones: a final block of the reserved type 3, which inflate
    // reports as a data error, -3.
    m.raw_payload.assign(300, 0xff);
  }
  zip.member("stored.bin", pattern(100)).uncompressed_size = 99;
  zip.member("method.bin", pattern(100)).method = 12;
  zip.member("version.bin", data, true).version_needed = 45;
  zip.member("system.bin", data, true).system_needed = 3;
  // A deflated size no deflate stream can reach.
  zip.member("huge.bin", pattern(100), true).uncompressed_size = 0xfffffff0u;
  // Data that are not what the directory's CRC-32 describes.
  zip.member("crc_deflated.bin", data, true).crc = ZipBuilder::crc_of(data) ^ 1;
  // Flipping the top bit here and the lowest bit in the entry above shows that both ends of the
  // CRC are compared.
  zip.member("crc_stored.bin", pattern(100)).crc = ZipBuilder::crc_of(pattern(100)) ^ 0x80000000u;
  zip.member("ok.bin", data, true);
  std::string path = dir / "members.zip";
  ASSERT_TRUE(zip.write(path));

  struct Case {
    const char* name;
    // Searched for as a part of the log. For "trailing.bin" the count at the end is left out,
    // while "short.bin" expects 0, as its input is used up.
    std::string log;
    std::string message;
  } cases[] = {
      {"short.bin", "zip size mismatch. 0\n", kCorrupt},
      {"trailing.bin", "zip size mismatch. ", kCorrupt},
      {"cut.bin", "inflate error: compressed size too small\n", kCorrupt},
      {"garbage.bin", "inflate error: -3\n", kCorrupt},
      {"stored.bin", "Wrong uncompressed size in store compression\n", kCorrupt},
      {"method.bin", "Compression method unsupported\n", kUnsupported},
      {"version.bin", "Version too new\n", kUnsupported},
      {"system.bin", "OS not supported\n", kUnsupported},
      {"huge.bin", "Invalid compressed size in directory\n", kCorrupt},
      {"crc_deflated.bin", "CRC-32 of the data does not match the directory\n", kCorrupt},
      {"crc_stored.bin", "CRC-32 of the data does not match the directory\n", kCorrupt},
  };
  for (const Case& c : cases) {
    g_log.clear();
    std::string console = load_fails(path, c.name);
    EXPECT_EQ(console, "Error in zipfile " + path + "\n" + c.message + "\n") << c.name;
    EXPECT_NE(g_log.find(c.log), std::string::npos) << c.name << ": " << g_log;
    // A failed read drops the archive from the cache.
    EXPECT_EQ(zip_cache_slot(0), nullptr) << c.name;
  }
  // One bad member must not spoil its archive: the good one loads after eleven failures, from a
  // freshly opened archive.
  std::vector<uint8_t> got;
  ASSERT_TRUE(load(path, "ok.bin", got));
  EXPECT_EQ(got, data);
}

TEST_F(Unzip, CacheKeepsFiveArchivesMostRecentFirst) {
  std::vector<std::string> paths;
  for (int i = 0; i < 6; i++) {
    ZipBuilder zip;
    zip.member("m.bin", pattern(10, i));
    paths.push_back(dir / ("a" + std::to_string(i) + ".zip"));
    ASSERT_TRUE(zip.write(paths.back()));
  }
  // Leaves the slots as a4, a3, a2, a1, a0, the latest opened in front.
  for (int i = 0; i < 5; i++) ASSERT_NE(zip_cache_open(paths[i].c_str()), nullptr);
  // Using a0 again moves it to the front; a1 is now the least recently used.
  ZipFile* a0 = zip_cache_open(paths[0].c_str());
  EXPECT_EQ(zip_cache_slot(0), a0);
  // The order is now a0, a4, a3, a2, a1, so a1 is next to go.
  EXPECT_STREQ(zip_cache_slot(4)->zip, paths[1].c_str());
  // A sixth archive pushes out a1 only. The a0 pointer stays usable below because a0 keeps a slot.
  ZipFile* a5 = zip_cache_open(paths[5].c_str());
  ASSERT_NE(a5, nullptr);
  const char* want[] = {"a5", "a0", "a4", "a3", "a2"};
  for (int i = 0; i < 5; i++) {
    ASSERT_NE(zip_cache_slot(i), nullptr);
    EXPECT_EQ(std::string(zip_cache_slot(i)->zip), dir / (std::string(want[i]) + ".zip")) << i;
  }
  // A hit restarts the walk.
  ASSERT_NE(zip_read_next_entry(a0), nullptr);
  // The archive has a single member, so the second read reports the end of the walk.
  EXPECT_EQ(zip_read_next_entry(a0), nullptr);
  EXPECT_EQ(zip_cache_open(paths[0].c_str()), a0);
  EXPECT_NE(zip_read_next_entry(a0), nullptr);
}

TEST_F(Unzip, ArchiveNameMatchesInAnyCase) {
  ZipBuilder zip;
  zip.member("a.bin", pattern(20));
  dir.mkdir("ROMS");
  ASSERT_TRUE(zip.write(dir / "ROMS/NAM1975.ZIP"));
  std::vector<uint8_t> got;
  // Both the directory and the file name differ in case from what is on disk.
  EXPECT_TRUE(load(dir / "roms/nam1975.zip", "a.bin", got));
  EXPECT_EQ(got, pattern(20));
}

TEST_F(Unzip, EmptyMemberLoads) {
  ZipBuilder zip;
  zip.member("empty.bin", {}, true);
  zip.member("empty2.bin", {});
  ASSERT_TRUE(zip.write(dir / "e.zip"));
  // Starts with a byte in it so that an empty result proves the load replaced the contents; it is
  // refilled before the second load for the same reason.
  std::vector<uint8_t> got{1};
  EXPECT_TRUE(load(dir / "e.zip", "empty.bin", got));
  EXPECT_TRUE(got.empty());
  got = {1};
  EXPECT_TRUE(load(dir / "e.zip", "empty2.bin", got));
  EXPECT_TRUE(got.empty());
}

// Found by the fuzzer: entries of unsupported methods with a stated size of
// 2 GB once took a buffer of that size before they were refused.
TEST_F(Unzip, FuzzRegressionUnsupportedHugeMember) {
  static const unsigned char input[] = {
      0x50, 0x4b, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0x00, 0xc8, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0xc8, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0x01, 0x00, 0x00, 0x92, 0x00, 0x00, 0x00, 0x02,
      0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0xc8, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x61, 0x2e, 0x62, 0x69, 0x6e, 0x50, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x80, 0x00, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0xc8, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc8, 0x01, 0x00, 0x62, 0x69, 0x6e, 0x50, 0x4b, 0x05, 0x06, 0x00,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0x00, 0x2d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
      0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0xc8};
  std::string path = dir.file("fuzz.zip", std::vector<uint8_t>(input, input + sizeof input));
  ZipFile* z = zip_open(path.c_str());
  ASSERT_NE(z, nullptr);
  std::vector<std::string> names;
  // One capture spans the walk and all the loads. Its text is dropped at the end, as only the log
  // is checked here.
  testing::internal::CaptureStderr();
  while (ZipEntry* e = zip_read_next_entry(z)) names.push_back(e->name);
  zip_close(z);
  // Without a name the loop below would pass without testing anything.
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    std::vector<uint8_t> got;
    EXPECT_FALSE(load(path, n.c_str(), got)) << n;
  }
  testing::internal::GetCapturedStderr();
  // One such line is enough; the other members may be refused for other reasons.
  EXPECT_NE(g_log.find("Compression method unsupported"), std::string::npos) << g_log;
}
