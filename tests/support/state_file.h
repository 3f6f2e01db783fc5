// A state file in memory: every entry saved into bytes, and bytes loaded
// back, as the save and load of a running game do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "fileio.h"
#include "state.h"
#include "support/file_handles.h"

namespace zolt_test {

inline std::vector<uint8_t> save_state_bytes() {
  FakeFileHandle* out = temp_handle();
  state_save_save_begin(out);
  state_save_use_tag(0);
  state_save_save_entries();
  EXPECT_EQ(state_save_save_end(), 0);
  std::vector<uint8_t> file(static_cast<size_t>(osd_flength(out)));
  osd_fseek(out, 0, SEEK_SET);
  osd_fread(out, file.data(), static_cast<int>(file.size()));
  osd_fclose(out);
  return file;
}

// The load runs the functions added for after a load, as a game's does.
inline void load_state_bytes(const std::vector<uint8_t>& file) {
  FakeFileHandle* in = memory_handle(file);
  ASSERT_EQ(state_save_load_open(in), 0);
  state_save_use_tag(0);
  state_save_load_entries();
  state_save_load_end();
  osd_fclose(in);
}

}  // namespace zolt_test
