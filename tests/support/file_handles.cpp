#include "support/file_handles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zolt_test {

FakeFileHandle* memory_handle(const std::vector<uint8_t>& bytes) {
  auto* h = static_cast<FakeFileHandle*>(std::calloc(1, sizeof(FakeFileHandle)));
  h->kind = FAKEFILE_RAM;
  h->length = static_cast<uint32_t>(bytes.size());
  h->data = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
  if (!bytes.empty()) std::memcpy(h->data, bytes.data(), bytes.size());
  return h;
}

FakeFileHandle* temp_handle() {
  auto* h = static_cast<FakeFileHandle*>(std::calloc(1, sizeof(FakeFileHandle)));
  h->kind = FAKEFILE_PLAIN;
  h->file = std::tmpfile();
  return h;
}

SavedDirectories::SavedDirectories()
    : dirs_{nvdir, hidir, cfgdir, inpdir, stadir, memcarddir, artworkdir, screenshotdir, cheatdir} {}

void SavedDirectories::restore() const {
  nvdir = dirs_[0];
  hidir = dirs_[1];
  cfgdir = dirs_[2];
  inpdir = dirs_[3];
  stadir = dirs_[4];
  memcarddir = dirs_[5];
  artworkdir = dirs_[6];
  screenshotdir = dirs_[7];
  cheatdir = dirs_[8];
}

}  // namespace zolt_test
