/*
 * Reads and writes whole files as raw bytes; a file that cannot be opened reads as an empty
 * vector, and a write replaces the old contents.
 */
#include "tests/support/inptport_rig.h"

#include <fstream>
#include <iterator>

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
