// ROM identification over a temporary tree: loose files, zip archives read
// through their directories, subdirectories and dot files passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/frontend_games.h"
#include "ui/frontend.h"

using namespace zolt_test;

namespace {

// A tree of every kind of entry, under dir/loose.
void make_tree(const FrontScene& scene) {
  const TempDir& d = scene.dir();
  d.file("loose/junk.bin", rom_bytes(3000, 5));       // not a power of two
  d.file("loose/pad.bin", rom_bytes(4096, 6));        // a power of two that matches nothing
  d.file("loose/s1.bin", rom_bytes(0x800, 13));       // alpha's, and the complement of alphaj's
  d.file("loose/sfix.bin", rom_bytes(0x800, 2));      // in both alpha and alphaj
  d.file("loose/empty.bin", std::vector<uint8_t>{});  // skipped
  d.file("loose/sub/vert.bin", rom_bytes(0x1000, 30));
  d.file("loose/.hidden", rom_bytes(0x1000, 30));
  // The member's data are damaged, but the directory's CRC and length are
  // those of alpha_p1.rom: identified all the same, without inflating.
  ZipBuilder zip;
  ZipBuilder::Member& m = zip.member("inner/p1.rom", rom_bytes(0x1000, 10));
  m.raw_payload_set = true;
  m.raw_payload = std::vector<uint8_t>(0x1000, 0xee);
  zip.member("zero.rom", {});
  zip.write(d / "loose/set.ZIP");
}

TEST(RomIdent, EveryKindOfEntryOfADirectory) {
  FrontScene scene;
  make_tree(scene);
  const std::string path = scene.dir() / "loose";
  FrontOutcome r = run_front({"-romident", path});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            "junk.bin     NOT A ROM\n"
            "pad.bin      NO MATCH\n"
            "s1.bin       = alpha_s1.rom  The Alpha Mission (World)\n"
            "             = (BAD) alpha_s1.rom  The Alpha Mission (Japan)\n"
            "p1.rom       = alpha_p1.rom  The Alpha Mission (World)\n"
            "sfix.bin     = sfix.rom      The Alpha Mission (World)\n"
            "             = sfix.rom      The Alpha Mission (Japan)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(romident_state(), 3);
  // A file named directly, and a directory met below the top is passed over.
  r = run_front({"-romident", scene.dir() / "loose/sub/vert.bin"});
  EXPECT_EQ(r.out, "vert.bin     = vert_p1.rom   Vertical Shooter\n");
  romident_reset(false);
  testing::internal::CaptureStdout();
  romident_path((scene.dir() / "loose/sub").c_str(), false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(romident_state(), 0);
}

TEST(RomIdent, MissingPathTellsTheSystemsReason) {
  FrontScene scene;
  const std::string path = scene.dir() / "nothere";
  FrontOutcome r = run_front({"-romident", path});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, path + ": No such file or directory\n");
  r = run_front({"-isknown", path});
  EXPECT_EQ(r.out, "ERROR     " + path + "\n");
}

// "-isknown" prints only its verdict: nothing seen, all known, none known,
// some known.
TEST(RomIdent, IsKnownPrintsOnlyTheVerdict) {
  FrontScene scene;
  const TempDir& d = scene.dir();
  d.file("error/junk.bin", rom_bytes(3000, 5));
  d.file("known/sfix.bin", rom_bytes(0x800, 2));
  d.file("unknown/pad.bin", rom_bytes(4096, 6));
  d.file("part/sfix.bin", rom_bytes(0x800, 2));
  d.file("part/pad.bin", rom_bytes(4096, 6));
  const struct {
    const char* dir;
    const char* verdict;
  } cases[] = {{"error", "ERROR    "}, {"known", "KNOWN    "}, {"unknown", "UNKNOWN  "}, {"part", "PARTKNOWN"}};
  for (const auto& c : cases) {
    const std::string path = d / c.dir;
    FrontOutcome r = run_front({"-isknown", path});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, std::string(c.verdict) + " " + path + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(RomIdent, MatchLinesAndStates) {
  FrontScene scene;
  romident_reset(false);
  testing::internal::CaptureStdout();
  romident_match("c:\\roms\\fastb_k1.bin", rom_crc(0x100, 42), 0x100);
  romident_match("x/odd.bin", 0x12345678, 1);  // one byte: a power of two
  romident_match("short", 0x12345678, 0x1000000001ull);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "fastb_k1.bin = fastb_k1.rom  Fast Racer (bootleg)\n"
            "odd.bin      NO MATCH\n"
            "short        NOT A ROM\n");
  EXPECT_EQ(romident_state(), 3);
  romident_reset(true);
  testing::internal::CaptureStdout();
  romident_match("quiet.bin", rom_crc(0x100, 42), 0x100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(romident_state(), 1);
}

}  // namespace
