// File handles made by hand for code that reads or writes through the
// fileio layer (state files, NVRAM, palettes); osd_fclose frees them.
#pragma once

#include <cstdint>
#include <vector>

#include "fileio.h"

namespace zolt_test {

// A read-only memory handle over a copy of bytes.
FakeFileHandle* memory_handle(const std::vector<uint8_t>& bytes);

// A plain handle on a fresh temporary file.
FakeFileHandle* temp_handle();

}  // namespace zolt_test
