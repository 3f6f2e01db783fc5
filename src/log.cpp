#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
FILE* log_file = nullptr;
LogSink log_sink = nullptr;
}  // namespace

void log_printf(const char* format, ...) {
  if (!log_file && !log_sink) return;
  va_list ap;
  va_start(ap, format);
  if (log_sink) {
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
      log_sink(small);
    } else if (n >= 0) {
      std::string big(static_cast<size_t>(n) + 1, '\0');
      va_list again;
      va_copy(again, ap);
      vsnprintf(big.data(), big.size(), format, again);
      va_end(again);
      log_sink(big.c_str());
    }
  }
  if (log_file) vfprintf(log_file, format, ap);
  va_end(ap);
}

void log_enable(bool on, const char* path) {
  if (log_file) {
    fclose(log_file);
    log_file = nullptr;
  }
  if (on) log_file = fopen(path, "a");
}

bool log_is_enabled() { return log_file != nullptr; }

void log_flush() {
  if (log_file) fflush(log_file);
}

void log_set_sink(LogSink sink) { log_sink = sink; }
