// Files written whole: the bytes go to "<file>.tmp", which is renamed over
// the file only when every write and the close went through, so that a
// full disk or a run cut short while writing keeps the old file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The temporary file that a replacement is written to.
std::string replace_file_temp(const std::string& path);

// Closes f (open on temp) and renames temp over final_path. Answers 0 when
// all went through, else the reason (an errno value: earlier_error when it
// is not 0, else that of the first step that failed); on failure the
// temporary file is removed and the old file stays as it was.
int replace_file_commit(FILE* f, const char* temp, const char* final_path, int earlier_error = 0);

// Writes size bytes as the new contents of path, through its temporary
// file: 0 or the reason, as above.
int replace_file_write(const char* path, const void* data, size_t size);

// Tells a failed save on standard error, in one line naming the file and
// the reason; answers that line (for the log).
std::string replace_file_report(const char* path, int error);
