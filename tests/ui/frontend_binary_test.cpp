// The front-end commands through the zolt binary, without a display: what
// they print and the exit codes a script sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_games.h"
#include "support/zipbuilder.h"

using namespace zolt_test;

namespace {

// A directory set whose one entry claims, in its archive's directory, the
// CRC and length of the board's fix ROM.
void fake_fix_rom(const TempDir& dir, const std::string& rel) {
  ZipBuilder zip;
  ZipBuilder::Member& m = zip.member("fix.rom", std::vector<uint8_t>(16, 0));
  m.crc = 0x354029fc;
  m.uncompressed_size = 0x20000;
  dir.mkdir(rel.substr(0, rel.rfind('/')));
  zip.write(dir / rel);
}

TEST(FrontBinary, VerifyEverySetOfADirectory) {
  TempDir dir;
  std::string out, err;
  // Nothing on disk: no set is found.
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg -verifyroms '*'", out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("kof98: the ROM list of this game is not known to this build\n"), std::string::npos);
  EXPECT_NE(err.find("romset \"       *\" not found!\n"), std::string::npos) << err;
  // The test cartridge's sets: their files are not the real chips', so the
  // set is bad.
  const std::string sets = std::string(ZOLT_CART_DIR) + "/zip";
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg -verifyroms '*' -rompath '" + sets + "'", out, err), 2);
  EXPECT_NE(out.find("nam1975 : ng-sfix.rom   131072 bytes 354029fc INCORRECT CHECKSUM: "), std::string::npos)
      << out;
  EXPECT_NE(out.find("nam1975 : nam_p1.rom    524288 bytes NO GOOD DUMP KNOWN\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.find("romset ")), "romset nam1975 is bad\n1 romsets found, 0 were OK.\n");
}

TEST(FrontBinary, IsKnownAndRomIdent) {
  TempDir dir;
  fake_fix_rom(dir, "sets/fix.zip");
  std::string out, err;
  const std::string sets = dir / "sets";
  EXPECT_EQ(run_zolt(dir.path(), "-isknown '" + sets + "'", out, err), 0);
  EXPECT_EQ(out, "KNOWN     " + sets + "\n") << err;
  dir.file("sets/pad.bin", std::vector<uint8_t>(4096, 1));
  EXPECT_EQ(run_zolt(dir.path(), "-isknown '" + sets + "'", out, err), 0);
  EXPECT_EQ(out, "PARTKNOWN " + sets + "\n");
  EXPECT_EQ(run_zolt(dir.path(), "-romident '" + sets + "'", out, err), 0);
  EXPECT_EQ(out,
            "fix.rom      = ng-sfix.rom   NAM-1975\n"
            "pad.bin      NO MATCH\n");
  EXPECT_EQ(err, "");
}

// A file of 1 GB is read in pieces: the process stays small.
TEST(FrontBinary, HugeFileIdentifiedInLittleMemory) {
  TempDir dir;
  const std::string path = dir / "huge.bin";
  {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 1LL << 30), 0);  // sparse
    close(fd);
  }
  const std::string out_path = dir / "out.txt";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int fd = open(out_path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    unsetenv("DISPLAY");
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execl(ZOLT_BINARY, ZOLT_BINARY, "-ignorecfg", "-romident", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_text_file(out_path), "huge.bin     NO MATCH\n");
#if !defined(__SANITIZE_ADDRESS__)
  // (Under the address sanitizer its shadow memory and quarantine, not the
  // reader, decide the process's size.)
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak resident size in KB";
#endif
}

}  // namespace
