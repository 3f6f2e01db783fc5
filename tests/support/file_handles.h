// Helpers for code that works through the fileio layer: file handles made
// by hand (state files, NVRAM, palettes; osd_fclose frees them) and a saved
// copy of the directory variables.
#pragma once

#include <cstdint>
#include <vector>

#include "fileio.h"

namespace zolt_test {

// A read-only memory handle over a copy of bytes.
FakeFileHandle* memory_handle(const std::vector<uint8_t>& bytes);

// A plain handle on a fresh temporary file.
FakeFileHandle* temp_handle();

// While it lives, a file of this process cannot grow past the given size:
// a write beyond it fails as on a full disk (EFBIG, the signal ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long old_limit_[2];
  void (*old_handler_)(int);
};

// The directory variables (nvdir, hidir, cfgdir, inpdir, stadir, memcarddir,
// artworkdir, screenshotdir, cheatdir) as they were when it was made;
// restore() puts them back.
class SavedDirectories {
 public:
  SavedDirectories();
  void restore() const;

 private:
  const char* dirs_[9];
};

}  // namespace zolt_test
