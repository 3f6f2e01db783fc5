// File names on the DOS file system ignored letter case; users' sets arrive
// as "NAM1975.ZIP" as often as "nam1975.zip". These helpers look a path up
// exactly first and, when that misses, resolve it one component at a time
// ignoring case.
#pragma once

#include <cstdio>
#include <string>
#include <sys/stat.h>

// Resolves path against the file system: each component that does not exist
// as written is replaced by an entry of its directory whose name matches it
// ignoring case. When missing_leaf_ok is set, a last component that matches
// nothing is kept as written (for files about to be created). Returns false
// when the path cannot be resolved; out then holds the path unchanged.
bool casefold_resolve(const char* path, std::string& out, bool missing_leaf_ok = false);

// stat() and fopen() that fall back to the case-insensitive look-up. The
// open takes regular files only: anything else (a FIFO, a device, a
// directory) fails as a missing file does, without waiting.
int casefold_stat(const char* path, struct stat* st);
FILE* casefold_fopen(const char* path, const char* mode);

// Creates a directory and those above it that are missing; a component that
// exists under another letter case is used as it is. 0 on success.
int casefold_make_directories(const char* path);
