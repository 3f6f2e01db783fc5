// The log printer: writes to the log file only when logging is on ("-log").
#pragma once

#include <cstdio>

#if defined(__GNUC__)
#define ZOLT_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ZOLT_PRINTF(a, b)
#endif

void log_printf(const char* format, ...) ZOLT_PRINTF(1, 2);

// Opens (on, for appending) or closes (off) the log file; the default file
// is "error.log". Opening again closes the file open before.
void log_enable(bool on, const char* path = "error.log");
bool log_is_enabled();
void log_flush();

// Test hook: when set, every log line is also appended to this sink.
using LogSink = void (*)(const char* text);
void log_set_sink(LogSink sink);
