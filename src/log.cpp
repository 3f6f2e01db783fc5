/*
 * Prints formatted lines to the log file, to the test sink or to both, and returns before any
 * formatting when neither is set.
 */
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "strformat.h"

namespace {
FILE* log_file = nullptr;
LogSink log_sink = nullptr;
}  // namespace

void log_printf(const char* format, ...) {
  if (!log_file && !log_sink) return;
  va_list ap;
  va_start(ap, format);
  if (log_sink) {
    std::string text;
    va_list copy;
    // vfprintf below consumes ap, so the sink formats from its own copy of the argument list.
    va_copy(copy, ap);
    int n = string_vappendf(text, format, copy);
    va_end(copy);
    if (n >= 0) log_sink(text.c_str());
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
