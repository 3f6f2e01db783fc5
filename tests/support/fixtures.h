// Access to fixture programs assembled at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zolt_test {

inline std::string fixture_path(const std::string& name) { return std::string(ZOLT_FIXTURE_DIR) + "/" + name; }

// Reads a whole file (an assembled fixture); empty when it is missing.
std::vector<uint8_t> read_file(const std::string& path);

}  // namespace zolt_test
