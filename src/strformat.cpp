/*
 * Formats in two passes: the first vsnprintf call only measures, then the string grows by that
 * length and the second call writes into it.
 */
#include "strformat.h"

#include <cstdio>

int string_vappendf(std::string& out, const char* format, va_list ap) {
  va_list again;
  // The measuring call uses up ap, so the writing call needs its own copy.
  va_copy(again, ap);
  const int need = std::vsnprintf(nullptr, 0, format, ap);
  if (need > 0) {
    const size_t used = out.size();
    out.resize(used + static_cast<size_t>(need));
    // The string keeps a terminator behind its last character.
    std::vsnprintf(out.data() + used, static_cast<size_t>(need) + 1, format, again);
  }
  va_end(again);
  return need;
}

void string_appendf(std::string& out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  string_vappendf(out, format, ap);
  va_end(ap);
}

std::string string_printf(const char* format, ...) {
  std::string out;
  va_list ap;
  va_start(ap, format);
  string_vappendf(out, format, ap);
  va_end(ap);
  return out;
}
