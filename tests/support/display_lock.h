// ctest runs tests in parallel on one X server, and xwd finds the window by
// its title: one test with a window at a time per display.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zolt_test {

class DisplayLock {
 public:
  explicit DisplayLock(const std::string& display) {
    std::string name = display;
    for (char& c : name)
      if (c == '/' || c == ':') c = '_';
    fd_ = open((std::filesystem::temp_directory_path() / ("zolt-window" + name + ".lock")).c_str(),
               O_CREAT | O_RDWR, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~DisplayLock() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

}  // namespace zolt_test
