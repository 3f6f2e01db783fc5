/*
 * Checks the root game definition's fixed values, and that the two fixture programs built for the
 * tests are present and not empty.
 */
#include <gtest/gtest.h>

#include "driver.h"
#include "support/fixtures.h"

TEST(Records, RootDefinitionIsNotAGame) {
  EXPECT_STREQ(root_game_definition.source_file, "src/driver.c");
  EXPECT_STREQ(root_game_definition.name, "");
  EXPECT_EQ(root_game_definition.flags, NOT_A_DRIVER);
}

TEST(Fixtures, AssembledAtBuildTime) {
  EXPECT_FALSE(zolt_test::read_file(zolt_test::fixture_path("smoke68k.bin")).empty());
  EXPECT_FALSE(zolt_test::read_file(zolt_test::fixture_path("smokez80.bin")).empty());
}
