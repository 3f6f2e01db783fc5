// printf-style formatting into a std::string of whatever length it needs.
#pragma once

#include <cstdarg>
#include <string>

#include "log.h"  // ZOLT_PRINTF

// Appends the formatted text to out; returns its length, or a negative
// number (and appends nothing) when the format cannot be expanded.
int string_vappendf(std::string& out, const char* format, va_list ap);
void string_appendf(std::string& out, const char* format, ...) ZOLT_PRINTF(2, 3);
std::string string_printf(const char* format, ...) ZOLT_PRINTF(1, 2);
