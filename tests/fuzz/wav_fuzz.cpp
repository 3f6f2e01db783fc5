// libFuzzer target for the WAV reader: every input is read as a sample
// file twice, from a plain file and from a memory handle (the form a sample
// takes out of a zip archive). Both must give the same answer, and a sample
// that is accepted must be the bytes of a "data" chunk of the file, of a
// resolution of 8 or 16 bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "fileio.h"
#include "support/file_handles.h"
#include "support/zipbuilder.h"

namespace {

zolt_test::TempDir* scratch;
std::string path;

// The sample's data as the file holds it (8-bit samples unsigned).
std::vector<uint8_t> file_form(const Sample* s) {
  std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(s->data),
                           reinterpret_cast<const uint8_t*>(s->data) + s->length);
  if (s->resolution == 8)
    for (uint8_t& b : out) b = static_cast<uint8_t>(b + 128);
  return out;
}

// True when some "data" chunk of the file holds exactly these bytes.
bool is_data_chunk(const uint8_t* file, size_t size, const std::vector<uint8_t>& bytes) {
  for (size_t at = 12; at + 8 <= size; at++) {
    if (std::memcmp(file + at, "data", 4) != 0) continue;
    uint32_t length = uint32_t(file[at + 4]) | uint32_t(file[at + 5]) << 8 | uint32_t(file[at + 6]) << 16 |
                      uint32_t(file[at + 7]) << 24;
    if (length != bytes.size() || size - (at + 8) < length) continue;
    if (length == 0 || std::memcmp(file + at + 8, bytes.data(), length) == 0) return true;
  }
  return false;
}

void check(const Sample* s, const uint8_t* data, size_t size) {
  if (!s) return;
  if (s->resolution != 8 && s->resolution != 16) std::abort();
  // The header, "fmt " with its 16 bytes and the data chunk's head.
  if (s->length < 0 || static_cast<size_t>(s->length) + 12 + 24 + 8 > size) std::abort();
  if (!is_data_chunk(data, size, file_form(s))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch = new zolt_test::TempDir;
  path = *scratch / "sample.wav";
  std::atexit([] { delete scratch; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  auto* plain = static_cast<FakeFileHandle*>(std::calloc(1, sizeof(FakeFileHandle)));
  plain->kind = FAKEFILE_PLAIN;
  plain->file = std::fopen(path.c_str(), "rb");
  Sample* from_file = wav_sample_read(plain);
  osd_fclose(plain);

  FakeFileHandle* memory = zolt_test::memory_handle(std::vector<uint8_t>(data, data + size));
  Sample* from_memory = wav_sample_read(memory);
  osd_fclose(memory);

  check(from_file, data, size);
  check(from_memory, data, size);
  if (!from_file != !from_memory) std::abort();
  if (from_file && (from_file->length != from_memory->length || from_file->smpfreq != from_memory->smpfreq ||
                    from_file->resolution != from_memory->resolution ||
                    std::memcmp(from_file->data, from_memory->data, static_cast<size_t>(from_file->length)) != 0))
    std::abort();
  std::free(from_file);
  std::free(from_memory);
  return 0;
}
