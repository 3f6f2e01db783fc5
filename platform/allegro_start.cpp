#include "platform/allegro_start.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/presenter.h"

namespace {
bool running = false;
bool headless = false;

// Removes a UTF-8 byte-order mark that an editor put before the first
// section, which the library's reader would take for part of the section's
// name. The file is replaced whole (a temporary file renamed over it).
void strip_byte_order_mark(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || text.compare(0, 3, "\xEF\xBB\xBF") != 0) return;
  std::string temp = std::string(name) + ".tmp";
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) return;
  bool ok = std::fwrite(text.data() + 3, 1, text.size() - 3, out) == text.size() - 3;
  if (std::fclose(out) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), name) != 0) std::remove(temp.c_str());
}

// The library reads the file as UTF-8 and takes a byte of 0xf8-0xff as the
// start of a 5- to 8-byte character; with continuation bytes after it, some
// values send its line reader into an endless loop. No UTF-8 text holds such
// a sequence, so a file that does is refused: the offset of the first one,
// or -1 when the file is safe to hand over (or cannot be read).
long unsafe_utf8_offset(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  long offset = 0;
  int previous = -1;
  for (int c; (c = std::fgetc(f)) != EOF; offset++) {
    if (previous >= 0xf8 && (c & 0xc0) == 0x80) {
      std::fclose(f);
      return offset - 1;
    }
    previous = c;
  }
  std::fclose(f);
  return -1;
}

}  // namespace

int platform_allegro_start() {
  if (running) return 0;
  headless = false;
  if (allegro_init() != 0) {
    headless = true;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
  } else {
    pcmodel::presenter_watch_display();
  }
  running = true;
  return 0;
}

void platform_allegro_stop() {
  if (!running) return;
  pcmodel::presenter_release_window();
  allegro_exit();
  pcmodel::presenter_display_closed();
  running = false;
  headless = false;
}

void platform_set_config_file(const char* name, bool writable) {
  struct stat st;
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    // A FIFO or a device would block the reader: no file, as if missing,
    // and nothing is written back.
    set_config_data("", 0);
    return;
  }
  long bad = unsafe_utf8_offset(name);
  if (bad >= 0) {
    // Read as if missing, and never written back: the user's file stays.
    std::fprintf(stderr, "%s: byte %ld is not UTF-8 text; the file is neither read nor written\n", name, bad);
    set_config_data("", 0);
    return;
  }
  if (writable) strip_byte_order_mark(name);
  set_config_file(name);
}

bool platform_allegro_headless() { return running && headless; }
bool platform_allegro_running() { return running; }

void platform_clear_text_screen() {
  if (!isatty(STDOUT_FILENO)) return;
  std::fputs("\033[2J\033[H", stdout);
  std::fflush(stdout);
}
