// Collects what the core logs, one entry a call, while it lives.
#pragma once

#include <string>
#include <vector>

#include "log.h"

namespace zolt_test {

class LogCapture {
 public:
  LogCapture() {
    target_ = &lines;
    log_set_sink(sink);
  }
  ~LogCapture() { stop(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Puts the default sink back; what was caught stays in lines.
  void stop() { log_set_sink(nullptr); }

  std::vector<std::string> lines;

 private:
  static void sink(const char* text) { target_->push_back(text); }
  static inline std::vector<std::string>* target_ = nullptr;
};

}  // namespace zolt_test
