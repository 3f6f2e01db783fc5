// Pictures kept as text beside the tests: a drawn picture's text compared
// with its golden file; ZOLT_UPDATE_GOLDEN=1 writes the file anew instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zolt_test {

// Compares got with DIR/NAME.txt, DIR relative to the source tree.
inline void expect_golden_text(const std::string& dir, const std::string& name, const std::string& got) {
  const std::string path = std::string(ZOLT_SOURCE_DIR) + "/" + dir + "/" + name + ".txt";
  if (std::getenv("ZOLT_UPDATE_GOLDEN")) {
    std::ofstream(path) << got;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no golden picture " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_TRUE(expected.str() == got) << name << ": the picture differs from its golden text; drawn:\n" << got;
}

}  // namespace zolt_test
