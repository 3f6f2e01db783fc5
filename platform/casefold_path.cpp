#include "platform/casefold_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Finds an entry of dir whose name equals name ignoring case; the smallest
// such name wins so that the result does not depend on directory order.
bool find_folded(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool hit = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
    if (!hit || strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
    hit = true;
  }
  closedir(d);
  return hit;
}

// The open(2) flags of a stdio mode; false for a mode it does not know.
bool open_flags(const char* mode, int& flags) {
  bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; return true;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; return true;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; return true;
    default: return false;
  }
}

// Opens a regular file only: a FIFO, a device or a directory is refused as
// if it were missing (opening a FIFO would block the program). The open
// itself does not wait, and the check is made on what was opened.
FILE* open_regular(const char* path, const char* mode) {
  int flags = 0;
  if (!open_flags(mode, flags)) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = ENOENT;
    return nullptr;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  FILE* f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

}  // namespace

bool casefold_resolve(const char* path, std::string& out, bool missing_leaf_ok) {
  out = path ? path : "";
  if (!path || !*path) return false;
  if (exists(out)) return true;

  const std::string input(path);
  std::string result = input[0] == '/' ? "/" : "";
  size_t pos = 0;
  while (pos < input.size()) {
    size_t slash = input.find('/', pos);
    if (slash == std::string::npos) slash = input.size();
    std::string comp = input.substr(pos, slash - pos);
    pos = slash + 1;
    if (comp.empty()) continue;  // leading, doubled or trailing slash
    bool is_leaf = input.find_first_not_of('/', slash) == std::string::npos;
    std::string candidate = join(result, comp);
    if (comp == "." || comp == ".." || exists(candidate)) {
      result = candidate;
      continue;
    }
    std::string found;
    if (find_folded(result, comp, found)) {
      result = join(result, found);
      continue;
    }
    if (is_leaf && missing_leaf_ok) {
      result = candidate;
      break;
    }
    return false;
  }
  out = result;
  return true;
}

int casefold_stat(const char* path, struct stat* st) {
  int r = stat(path, st);
  if (r == 0 || errno != ENOENT) return r;
  std::string resolved;
  if (!casefold_resolve(path, resolved) || resolved == path) {
    errno = ENOENT;
    return -1;
  }
  return stat(resolved.c_str(), st);
}

FILE* casefold_fopen(const char* path, const char* mode) {
  // A name that exists as written but is no regular file is refused here,
  // not looked up again under another case.
  struct stat st;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = ENOENT;
    return nullptr;
  }
  FILE* f = open_regular(path, mode);
  if (f || errno != ENOENT) return f;
  bool creating = mode[0] == 'w' || mode[0] == 'a';
  std::string resolved;
  if (!casefold_resolve(path, resolved, creating) || resolved == path) {
    errno = ENOENT;
    return nullptr;
  }
  return open_regular(resolved.c_str(), mode);
}

int casefold_make_directories(const char* path) {
  if (!path || !*path) return -1;
  std::string resolved;
  casefold_resolve(path, resolved);  // the parts that exist keep their case
  std::string so_far = resolved[0] == '/' ? "/" : "";
  size_t pos = 0;
  while (pos < resolved.size()) {
    size_t slash = resolved.find('/', pos);
    if (slash == std::string::npos) slash = resolved.size();
    std::string comp = resolved.substr(pos, slash - pos);
    pos = slash + 1;
    if (comp.empty()) continue;
    so_far = join(so_far, comp);
    std::string found;
    struct stat st;
    if (stat(so_far.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return -1;
      continue;
    }
    size_t cut = so_far.rfind('/');
    std::string parent = cut == std::string::npos ? "" : so_far.substr(0, cut == 0 ? 1 : cut);
    if (find_folded(parent, comp, found)) {
      so_far = join(parent, found);
      if (stat(so_far.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
      continue;
    }
    if (mkdir(so_far.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  }
  return 0;
}
