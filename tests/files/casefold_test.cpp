/*
 * Checks look-ups that ignore letter case against a real directory tree. A table drives the
 * resolver first; the stat and fopen wrappers then work on the same tree. Their order matters,
 * since new.bin is created under one spelling and reopened under another.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/casefold_path.h"
#include "support/zipbuilder.h"

using zolt_test::TempDir;

TEST(CasefoldPath, ResolvesEachComponentIgnoringCase) {
  TempDir dir;
  dir.file("Roms/NAM1975.ZIP", "zip");
  const std::string base = dir.path();
  struct Case {
    std::string in;
    bool missing_ok;
    bool ok;
    std::string out;
  } cases[] = {
      {base + "/Roms/NAM1975.ZIP", false, true, base + "/Roms/NAM1975.ZIP"},  // exact
      {base + "/roms/nam1975.zip", false, true, base + "/Roms/NAM1975.ZIP"},
      {base + "/ROMS//Nam1975.Zip", false, true, base + "/Roms/NAM1975.ZIP"},
      {base + "/roms/other.zip", false, false, base + "/roms/other.zip"},
      {base + "/roms/other.zip", true, true, base + "/Roms/other.zip"},   // a file to create
      {base + "/nodir/other.zip", true, false, base + "/nodir/other.zip"},  // only the leaf may be missing
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(casefold_resolve(c.in.c_str(), out, c.missing_ok), c.ok) << c.in;
    // The output is set on failure too: it is the path as given, not the half that did resolve.
    EXPECT_EQ(out, c.out) << c.in;
  }

  struct stat st;
  EXPECT_EQ(casefold_stat((base + "/ROMS/nam1975.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  EXPECT_NE(casefold_stat((base + "/ROMS/none").c_str(), &st), 0);

  FILE* f = casefold_fopen((base + "/ROMS/new.bin").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // Plain stat uses the exact spelling, which shows that the file went into the existing Roms.
  EXPECT_EQ(stat((base + "/Roms/new.bin").c_str(), &st), 0);
  f = casefold_fopen((base + "/roms/NEW.BIN").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(casefold_fopen((base + "/roms/absent.bin").c_str(), "rb"), nullptr);
}
