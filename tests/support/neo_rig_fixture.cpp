// NeoRig's fixture reader, apart from the board itself so that the fuzz
// targets (built without GoogleTest) can run the board.
#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/neo_rig.h"

namespace zolt_test {

std::vector<uint8_t> NeoRig::fixture(const std::string& name) {
  std::vector<uint8_t> bytes = read_file(fixture_path(name + ".bin"));
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

}  // namespace zolt_test
