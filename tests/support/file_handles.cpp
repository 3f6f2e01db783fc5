/*
 * Makes file handles by hand and saves process-wide settings, the directory variables and the file
 * size limit, so that a test can change them and put them back.
 */
#include "support/file_handles.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zolt_test {

FakeFileHandle* memory_handle(const std::vector<uint8_t>& bytes) {
  auto* h = static_cast<FakeFileHandle*>(std::calloc(1, sizeof(FakeFileHandle)));
  h->kind = FAKEFILE_RAM;
  h->length = static_cast<uint32_t>(bytes.size());
  // The extra byte keeps the request above zero for empty input, where malloc(0) might return
  // null.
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

// The indexes follow the order of the constructor's list; a directory added to one must be added
// to the other.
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

FileSizeLimit::FileSizeLimit(long bytes) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  old_limit_[0] = old.rlim_cur;
  old_limit_[1] = old.rlim_max;
  // By default SIGXFSZ ends the process, so it is ignored before the limit drops.
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit now = old;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
  // again.
  now.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &now);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit old{};
  old.rlim_cur = static_cast<rlim_t>(old_limit_[0]);
  old.rlim_max = static_cast<rlim_t>(old_limit_[1]);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler_);
}

}  // namespace zolt_test
