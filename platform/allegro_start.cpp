#include "platform/allegro_start.h"

#include <allegro.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/presenter.h"
#include "platform/replace_file.h"

namespace {
bool running = false;
bool headless = false;

// The configuration file is handed to the library as a file in memory: the
// library reads it from there and writes its changes back there, and the
// text it wrote goes to the real file only when it differs from what that
// file holds, written whole (so a full disk or a run cut short keeps the
// old file, and a failed write is told).
struct HeldConfig {
  std::string name;     // the file on disk
  std::string on_disk;  // its bytes as last read or written
  bool writable = false;
  int fd = -1;  // the memory file the library reads and writes
};
HeldConfig held;
void (*save_failure_log)(const char* line) = nullptr;
bool commit_at_exit_registered = false;

bool read_whole_file(const char* name, std::string& text) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return !failed;
}

bool read_memory_file(int fd, std::string& text) {
  char buf[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

bool write_memory_file(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes what the library holds back to the file when it changed. The
// library does not tell a write of its text that failed (the memory file
// can be full too) but for the error number it sets (its errno is ours):
// a text it could not write whole is never taken.
void commit_config() {
  if (held.fd < 0) return;
  int reason = 0;
  if (running) {
    errno = 0;
    flush_config_file();
    if (errno != 0) reason = EIO;
  }
  std::string text;
  if (!held.writable || !read_memory_file(held.fd, text) || text == held.on_disk) return;
  if (reason == 0) reason = replace_file_write(held.name.c_str(), text.data(), text.size());
  if (reason != 0) {
    std::string line = replace_file_report(held.name.c_str(), reason);
    if (save_failure_log) save_failure_log(line.c_str());
  }
  held.on_disk = text;  // written, or told once
}

void release_config() {
  if (held.fd >= 0) close(held.fd);
  held = HeldConfig{};
}

void commit_config_at_exit() { commit_config(); }

// The library reads the file as UTF-8 and takes a byte of 0xf8-0xff as the
// start of a 5- to 8-byte character; with continuation bytes after it, some
// values send its line reader into an endless loop. No UTF-8 text holds such
// a sequence, nor a NUL byte (which UTF-16 text has, in every character of
// the Latin alphabet), nor begins with a UTF-16 byte-order mark: such a
// file is refused. The offset of the first such byte, or -1 when the text
// is safe to hand over.
long non_utf8_offset(const std::string& text) {
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) return 0;
  int previous = -1;
  for (size_t i = 0; i < text.size(); i++) {
    const int c = static_cast<unsigned char>(text[i]);
    if (c == 0) return static_cast<long>(i);
    if (previous >= 0xf8 && (c & 0xc0) == 0x80) return static_cast<long>(i) - 1;
    previous = c;
  }
  return -1;
}

}  // namespace

int platform_allegro_start() {
  if (running) return 0;
  headless = false;
  if (allegro_init() != 0) {
    headless = true;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
  }
  running = true;
  return 0;
}

void platform_allegro_stop() {
  if (!running) return;
  commit_config();
  pcmodel::presenter_release_window();
  allegro_exit();
  release_config();
  running = false;
  headless = false;
}

void platform_set_config_file(const char* name, bool writable) {
  commit_config();  // the file held so far is written back first
  // Its memory file is closed once the library has left it.
  struct CloseLater {
    int fd;
    ~CloseLater() {
      if (fd >= 0) close(fd);
    }
  } previous{held.fd};
  held = HeldConfig{};
  struct stat st;
  const bool exists = stat(name, &st) == 0;
  std::string text;
  if ((exists && !S_ISREG(st.st_mode)) || (exists && !read_whole_file(name, text))) {
    // A FIFO or a device would block the reader, and a file that cannot be
    // read would be lost: no file, as if missing, and nothing is written.
    set_config_data("", 0);
    return;
  }
  long bad = non_utf8_offset(text);
  if (bad >= 0) {
    // Read as if missing, and never written back: the user's file stays.
    std::fprintf(stderr, "%s: byte %ld is not UTF-8 text; the file is neither read nor written\n", name, bad);
    set_config_data("", 0);
    return;
  }
  // A UTF-8 byte-order mark that an editor put before the first section
  // would be taken for part of the section's name: it is dropped (and so
  // the file is written again without it).
  std::string given = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  int fd = memfd_create("config", MFD_CLOEXEC);
  if (fd < 0 || !write_memory_file(fd, given)) {
    // No memory file: the library holds the file itself, as it would.
    if (fd >= 0) close(fd);
    if (writable && given.size() != text.size()) replace_file_write(name, given.data(), given.size());
    set_config_file(name);
    return;
  }
  held.name = name;
  held.on_disk = text;
  held.writable = writable;
  held.fd = fd;
  set_config_file(("/proc/self/fd/" + std::to_string(fd)).c_str());
  if (!commit_at_exit_registered) {
    // Runs before the library's own exit handler (registered earlier).
    std::atexit(commit_config_at_exit);
    commit_at_exit_registered = true;
  }
}

void platform_set_save_failure_log(void (*log_line)(const char* line)) { save_failure_log = log_line; }

bool platform_allegro_headless() { return running && headless; }
bool platform_allegro_running() { return running; }

void platform_clear_text_screen() {
  if (!isatty(STDOUT_FILENO)) return;
  std::fputs("\033[2J\033[H", stdout);
  std::fflush(stdout);
}
