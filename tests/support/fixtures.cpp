/*
 * Reads a file's bytes unchanged in binary mode; a file that cannot be opened looks like an empty
 * one.
 */
#include "support/fixtures.h"

#include <fstream>
#include <iterator>

namespace zolt_test {

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zolt_test
