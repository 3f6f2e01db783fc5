#include "platform/casefold_path.h"

#include <dirent.h>
#include <strings.h>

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
  FILE* f = fopen(path, mode);
  if (f || errno != ENOENT) return f;
  bool creating = mode[0] == 'w' || mode[0] == 'a';
  std::string resolved;
  if (!casefold_resolve(path, resolved, creating) || resolved == path) {
    errno = ENOENT;
    return nullptr;
  }
  return fopen(resolved.c_str(), mode);
}
