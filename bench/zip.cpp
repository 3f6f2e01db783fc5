// Inflating a multi-megabyte deflated zip member through the zip reader,
// next to zlib's own uncompress() of the same deflate stream in the same run.
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/zipbuilder.h"
#include "unzip.h"

namespace {

// Data that compresses about as well as ROM images: runs, repeats and noise.
std::vector<uint8_t> make_data(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 0x2545f491;
  for (size_t i = 0; i < n; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    switch ((i >> 9) & 3) {
      case 0: v[i] = static_cast<uint8_t>(i >> 3); break;
      case 1: v[i] = static_cast<uint8_t>(x & 0x0f); break;
      case 2: v[i] = i >= 4096 ? v[i - 4096] : 0; break;
      default: v[i] = static_cast<uint8_t>(x >> 24); break;
    }
  }
  return v;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
  const size_t size = 16u << 20;
  const int rounds = 7;
  std::vector<uint8_t> data = make_data(size);
  std::vector<uint8_t> raw = zolt_test::ZipBuilder::deflate_raw(data, 9);
  std::vector<uint8_t> wrapped = zolt_test::ZipBuilder::deflate_stream(data, 9, 15);

  // One deflated member in a zip archive, deflated as zlib's own stream is.
  std::string path = "/tmp/zolt-bench-zip-" + std::to_string(getpid()) + ".zip";
  zolt_test::ZipBuilder zip;
  auto& member = zip.member("big.bin", data, true);
  member.raw_payload = raw;
  member.raw_payload_set = true;
  if (!zip.write(path)) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }

  // Both sides inflate into a freshly taken buffer of the member's size.
  double best_ours = 1e9, best_zlib = 1e9;
  for (int r = 0; r < rounds; r++) {
    auto t = std::chrono::steady_clock::now();
    unsigned char* buf = nullptr;
    unsigned int length = 0;
    if (load_zipped_file(path.c_str(), "big.bin", &buf, &length) != 0 || length != size ||
        memcmp(buf, data.data(), size) != 0) {
      fprintf(stderr, "zip reader failed\n");
      return 1;
    }
    best_ours = std::min(best_ours, seconds_since(t));
    free(buf);

    t = std::chrono::steady_clock::now();
    auto* out = static_cast<unsigned char*>(malloc(size));
    uLongf out_len = size;
    if (uncompress(out, &out_len, wrapped.data(), wrapped.size()) != Z_OK || out_len != size) {
      fprintf(stderr, "uncompress failed\n");
      return 1;
    }
    best_zlib = std::min(best_zlib, seconds_since(t));
    free(out);
  }
  zip_cache_clear();
  remove(path.c_str());

  double mb = static_cast<double>(size) / (1 << 20);
  double ours = mb / best_ours, theirs = mb / best_zlib;
  printf("zip-inflate: %.3f ratio-to-zlib\n", ours / theirs);
  printf("zip-inflate-reader: %.1f MB/s\n", ours);
  printf("zip-inflate-zlib-uncompress: %.1f MB/s\n", theirs);
  return 0;
}
