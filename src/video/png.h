// PNG snapshots.
#pragma once

struct Bitmap;
struct FakeFileHandle;

// Writes the whole bitmap as a PNG image to a file open for writing;
// 1 written, 0 failed.
int png_write_bitmap_file(FakeFileHandle* file, Bitmap* bitmap);
