// Writes a picture as an 8-bit RGB PNG file (for tests and developers to
// look at what the presenter showed).
#pragma once

#include <string>

#include "platform/image.h"

namespace pcmodel {

// true when the whole file was written.
bool write_png(const std::string& path, const Image& image);

}  // namespace pcmodel
