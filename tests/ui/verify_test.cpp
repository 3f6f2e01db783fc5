// ROM verification: the audit of sets built in the test, as zip archives
// and directories, and the verdicts and exit codes of the front end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "strformat.h"
#include "support/frontend_games.h"
#include "ui/audit.h"
#include "ui/frontend.h"

using namespace zolt_test;

namespace {

// The files of a set with one file's contents replaced (or removed, when
// data is empty).
std::vector<RomFile> with(std::vector<RomFile> files, const std::string& name, std::vector<uint8_t> data) {
  for (size_t i = 0; i < files.size(); i++) {
    if (files[i].name != name) continue;
    if (data.empty())
      files.erase(files.begin() + static_cast<long>(i));
    else
      files[i].data = std::move(data);
    break;
  }
  return files;
}

const GameDefinition* game(int n) { return front_game_list[n]; }

// A good set is reported only when asked for; "-verifysets" never prints
// the audit's detail lines.
TEST(Verify, GoodSetReportedOnlyByVsetAndVerifysets) {
  FrontScene scene;
  scene.zip_set("broken", rom_files(game(FG_BROKEN)));
  FrontOutcome r = run_front({"-verifyroms", "broken"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "1 romsets found, 1 were OK.\n");
  EXPECT_EQ(r.err, "");  // no progress where standard error is no terminal
  for (const char* command : {"-vset", "-verifysets"}) {
    r = run_front({command, "broken"});
    EXPECT_EQ(r.rc, 0) << command;
    EXPECT_EQ(r.out, "romset broken is good\n1 romsets found, 1 were OK.\n") << command;
  }
}

TEST(Verify, DetailLinesOfABadSetAndTheExitCode) {
  FrontScene scene;
  scene.dir_set("broken", with(rom_files(game(FG_BROKEN)), "broken_p1.rom", rom_bytes(0x1000, 7)));
  const std::string detail = string_printf("broken  : broken_p1.rom    4096 bytes bb609ec5 INCORRECT CHECKSUM: %08x\n",
                                           rom_crc(0x1000, 7));
  FrontOutcome r = run_front({"-verifyroms", "broken"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, detail + "romset broken is bad\n1 romsets found, 0 were OK.\n");
  r = run_front({"-vset", "broken"});
  EXPECT_EQ(r.out, detail + "romset broken is bad\n1 romsets found, 0 were OK.\n");
  r = run_front({"-verifysets", "broken"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, "romset broken is bad\n1 romsets found, 0 were OK.\n");
}

// A wrong length is reported whatever the CRC: here the archive's directory
// gives the right CRC with the wrong length, and a directory set holds a
// short file.
TEST(Verify, WrongLengthWhateverTheCrc) {
  FrontScene scene;
  ZipBuilder zip;
  zip.member("broken_p1.rom", rom_bytes(0x1000, 50)).uncompressed_size = 0x800;
  zip.write(scene.dir() / "broken.zip");
  FrontOutcome r = run_front({"-verifyroms", "broken"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out,
            "broken  : broken_p1.rom    4096 bytes bb609ec5 INCORRECT LENGTH:     2048\n"
            "romset broken is bad\n1 romsets found, 0 were OK.\n");

  FrontScene other;
  other.dir_set("broken", {{"broken_p1.rom", rom_bytes(0x1001, 50)}});
  r = run_front({"-verifyroms", "broken"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out,
            "broken  : broken_p1.rom    4096 bytes bb609ec5 INCORRECT LENGTH:     4097\n"
            "romset broken is bad\n1 romsets found, 0 were OK.\n");

  // Lengths of 2 GB and more print as the sizes they are.
  for (uint32_t size : {0x80000000u, 0xfffffff0u}) {
    FrontScene huge;
    ZipBuilder big;
    big.member("broken_p1.rom", rom_bytes(0x1000, 50)).uncompressed_size = size;
    big.write(huge.dir() / "broken.zip");
    r = run_front({"-verifyroms", "broken"});
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, string_printf("broken  : broken_p1.rom    4096 bytes bb609ec5 INCORRECT LENGTH: %u\n", size) +
                         "romset broken is bad\n1 romsets found, 0 were OK.\n");
  }
}

// alpha_n1.rom has no good dump known: found, it gives "NO GOOD DUMP KNOWN";
// missing, "NOT FOUND - NO GOOD DUMP KNOWN"; either way the set is the best
// available and counts as good. alpha_p1.rom is one file of two pieces.
TEST(Verify, NoGoodDumpKnownIsBestAvailable) {
  FrontScene scene;
  scene.dir_set("alpha", rom_files(game(FG_ALPHA)));
  FrontOutcome r = run_front({"-verifyroms", "alpha"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            "alpha   : alpha_n1.rom     512 bytes NO GOOD DUMP KNOWN\n"
            "romset alpha is best available\n1 romsets found, 1 were OK.\n");

  FrontScene other;
  other.zip_set("alpha", with(rom_files(game(FG_ALPHA)), "alpha_n1.rom", {}));
  r = run_front({"-verifyroms", "alpha"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            "alpha   : alpha_n1.rom     512 bytes NOT FOUND - NO GOOD DUMP KNOWN\n"
            "romset alpha is best available\n1 romsets found, 1 were OK.\n");
}

// A clone without a set of its own is audited from its parent's archive,
// where a file of the clone's name but the parent's contents shows up:
// alpha_s1.rom is the complement of the clone's CRC (a redump), and
// alpha_v1.rom the parent's other file. alphaj_m1.rom is found by its CRC
// as the parent's alpha_m1.rom.
TEST(Verify, CloneAuditedFromItsParentsArchive) {
  FrontScene scene;
  std::vector<RomFile> files = rom_files(game(FG_ALPHA));
  files.push_back({"alphaj_p1.rom", rom_bytes(0x1000, 20)});
  scene.zip_set("alpha", files);
  FrontOutcome r = run_front({"-vset", "alphaj"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out,
            "alphaj  : alpha_s1.rom    2048 bytes ROM NEEDS REDUMP\n"
            "alphaj  : alpha_v1.rom    4096 bytes dbaf7b1f INCORRECT CHECKSUM: dfa29528\n"
            "romset alphaj [alpha] is bad\n1 romsets found, 0 were OK.\n");

  std::vector<RomAuditEntry> table;
  ASSERT_EQ(audit_check_set(FG_ALPHAJ, table), 5);
  std::vector<uint32_t> status;
  for (const RomAuditEntry& e : table) status.push_back(e.status);
  EXPECT_EQ(status, (std::vector<uint32_t>{AUD_ROM_GOOD, AUD_ROM_GOOD, AUD_ROM_NEED_REDUMP, AUD_BAD_CHECKSUM,
                                           AUD_ROM_GOOD}));
  EXPECT_EQ(table[4].found_length, 0x400u);
}

// A clone whose own files are all missing counts as not found, though its
// parent's set is complete.
TEST(Verify, CloneWithAllItsOwnRomsMissingIsNotFound) {
  FrontScene scene;
  scene.zip_set("fast", rom_files(game(FG_FAST)));
  EXPECT_EQ(audit_report_set(FG_FASTB, silent_printf), AUDIT_CLONE_NOT_FOUND);
  EXPECT_EQ(audit_own_roms_missing(FG_FASTB), 1);
  EXPECT_EQ(audit_own_roms_missing(FG_FAST), 0);
  FrontOutcome r = run_front({"-verifyroms", "fastb"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "romset \"   fastb\" not found!\n");
  // With both sets, "fast*" verifies the two in list order, with progress.
  scene.zip_set("fastb", rom_files(game(FG_FASTB)));
  EXPECT_EQ(audit_own_roms_missing(FG_FASTB), 0);
  r = run_front({"-vset", "fast*"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "romset fast is good\nromset fastb [fast] is good\n2 romsets found, 2 were OK.\n");
  EXPECT_EQ(r.err, "");
}

TEST(Verify, UnsupportedAndMissingSets) {
  FrontScene scene;
  FrontOutcome r = run_front({"-verifyroms", "nosuch"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "romset \"  nosuch\" not supported!\n");
  r = run_front({"-verifyroms", "broken"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "romset \"  broken\" not found!\n");
  // No game of this system has samples: no sample set is ever found.
  r = run_front({"-verifysamples", "broken"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "sampleset \"  broken\" not supported!\n");
  EXPECT_EQ(audit_check_samples(FG_BROKEN), 0);
  EXPECT_EQ(audit_report_samples(FG_BROKEN, silent_printf), 0);
}

// A game whose ROM list this build does not know is never reported good,
// even beside a set of its name.
TEST(Verify, UnknownRomListIsNeverGood) {
  FrontScene scene;
  scene.zip_set("unknown", {{"any.rom", rom_bytes(0x100, 1)}});
  std::vector<RomAuditEntry> table;
  EXPECT_EQ(audit_check_set(FG_UNKNOWN, table), 0);
  EXPECT_EQ(audit_report_set(FG_UNKNOWN, silent_printf), AUDIT_NOT_FOUND);
  FrontOutcome r = run_front({"-vset", "unknown"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "unknown: the ROM list of this game is not known to this build\n"
            "romset \" unknown\" not found!\n");
}

// Every one of 150 ROMs is audited: the table is sized by the game's.
TEST(Verify, EveryRomOfALargeTable) {
  FrontScene scene;
  std::vector<RomFile> files = rom_files(game(FG_BIG));
  files = with(files, "big149.rom", {});
  files = with(files, "big120.rom", rom_bytes(0x100, 1));
  scene.zip_set("big", files);
  std::vector<RomAuditEntry> table;
  ASSERT_EQ(audit_check_set(FG_BIG, table), 150);
  EXPECT_EQ(table[149].name, "big149.rom");
  FrontOutcome r = run_front({"-verifyroms", "big"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, string_printf("big     : big120.rom       256 bytes %08x INCORRECT CHECKSUM: %08x\n"
                                 "big     : big149.rom       256 bytes %08x NOT FOUND\n"
                                 "romset big is bad\n1 romsets found, 0 were OK.\n",
                                 rom_crc(0x100, 220), rom_crc(0x100, 1), rom_crc(0x100, 249)));
}

// Runs frontend_command with standard output and error both on a new
// terminal; answers what the terminal received.
std::string run_front_on_terminal(std::vector<std::string> args) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) return "no terminal";
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);  // bytes as written, "\n" not made "\r\n"
  tcsetattr(slave, TCSANOW, &raw);
  std::fflush(stdout);
  std::fflush(stderr);
  int old_out = dup(1), old_err = dup(2);
  dup2(slave, 1);
  dup2(slave, 2);
  args.insert(args.begin(), "zolt");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  frontend_command(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(old_out, 1);
  dup2(old_err, 2);
  close(old_out);
  close(old_err);
  close(slave);
  std::string text;
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(master);
  return text;
}

// On a terminal the progress is shown after each set and blanked before
// the next line, which never runs into it.
TEST(Verify, ProgressOnATerminalIsBlankedBeforeTheNextLine) {
  FrontScene scene;
  scene.zip_set("fast", rom_files(game(FG_FAST)));
  scene.zip_set("fastb", rom_files(game(FG_FASTB)));
  EXPECT_EQ(run_front_on_terminal({"-vset", "fast*"}),
            "romset fast is good\n50%\r    \rromset fastb [fast] is good\n100%\r    \r"
            "2 romsets found, 2 were OK.\n");
  EXPECT_EQ(run_front_on_terminal({"-verifyroms", "nosuch*"}), "romset \" nosuch*\" not supported!\n");
}

TEST(Verify, CrcInSet) {
  EXPECT_EQ(audit_crc_in_set(game(FG_ALPHA), rom_crc(0x400, 12)), 1);
  EXPECT_EQ(audit_crc_in_set(game(FG_ALPHA), rom_crc(0x1000, 20)), 0);
  EXPECT_EQ(audit_crc_in_set(game(FG_UNKNOWN), 0), 0);
}

}  // namespace
