/*
 * Formats messages into one static buffer; ui_last_message returns that buffer, so the next
 * message overwrites its text.
 */
#include "ui/ui.h"

#include <cstdarg>
#include <cstdio>

namespace {
char message_text[80];
}

void ui_show_message(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(message_text, sizeof message_text, format, ap);
  va_end(ap);
}

const char* ui_last_message() { return message_text; }
void ui_clear_message() { message_text[0] = 0; }
