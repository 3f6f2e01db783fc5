/*
 * Saves a file by writing a temporary beside it and renaming that over the old one, with the first
 * errno met carried through every step to the caller.
 */
#include "platform/replace_file.h"

#include <cerrno>
#include <cstring>

std::string replace_file_temp(const std::string& path) { return path + ".tmp"; }

int replace_file_commit(FILE* f, const char* temp, const char* final_path, int earlier_error) {
  int error = earlier_error;
  if (!f) {
    // A null stream counts as a failure, so the rename is skipped.
    if (!error) error = EBADF;
  } else {
    if (!error && std::fflush(f) != 0) error = errno ? errno : EIO;
    if (!error && std::ferror(f)) error = EIO;
    // Closes even after an earlier error, so that the stream is released, but keeps the first
    // reason.
    if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
  }
  if (!error && std::rename(temp, final_path) != 0) error = errno ? errno : EIO;
  if (error) std::remove(temp);
  return error;
}

int replace_file_write(const char* path, const void* data, size_t size) {
  const std::string temp = replace_file_temp(path);
  errno = 0;
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return errno ? errno : EIO;
  int error = 0;
  if (size > 0 && std::fwrite(data, 1, size, f) != size) error = errno ? errno : EIO;
  return replace_file_commit(f, temp.c_str(), path, error);
}

std::string replace_file_report(const char* path, int error) {
  std::string line = std::string("Could not save ") + path + ": " + std::strerror(error ? error : EIO) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return line;
}
