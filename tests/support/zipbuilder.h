// Builds zip archives at run time for tests: stored and deflated members,
// an archive comment, and hooks to damage an archive on purpose.
//
//   zolt_test::ZipBuilder zip;
//   zip.member("rom1.bin", bytes);             // stored
//   zip.member("sub/rom2.bin", bytes, true);   // deflated
//   zip.write(path);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zolt_test {

class ZipBuilder {
 public:
  struct Member {
    std::string name;
    std::vector<uint8_t> data;     // uncompressed contents
    bool deflate = false;
    // Overrides applied to the central directory entry (and local header)
    // when set; used to build damaged archives.
    int64_t crc = -1;
    int64_t compressed_size = -1;
    int64_t uncompressed_size = -1;
    int method = -1;
    int version_needed = 20;
    int system_needed = 0;
    // When set, these bytes are written as the member's data in place of
    // the real (stored or deflated) payload.
    bool raw_payload_set = false;
    std::vector<uint8_t> raw_payload;
  };

  // Adds a member and returns it, so a test can tweak it before write().
  Member& member(const std::string& name, const std::vector<uint8_t>& data, bool deflate = false);
  void comment(const std::string& text) { comment_ = text; }

  // The whole archive as bytes, or written to a file (false on failure).
  std::vector<uint8_t> build() const;
  bool write(const std::string& path) const;

  // Raw deflate (no zlib header) of data at the given level.
  static std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data, int level = 6);
  // A deflate stream with zlib's window_bits: -15 raw, 15 with the zlib
  // header and trailer.
  static std::vector<uint8_t> deflate_stream(const std::vector<uint8_t>& data, int level, int window_bits);
  static uint32_t crc_of(const std::vector<uint8_t>& data);

 private:
  std::vector<Member> members_;
  std::string comment_;
};

// A test's own scratch directory (created fresh, removed at destruction).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  // Creates the directories of rel (and rel itself) below the scratch dir.
  std::string mkdir(const std::string& rel) const;
  // Writes bytes (or text) to rel, creating directories on the way.
  std::string file(const std::string& rel, const std::vector<uint8_t>& data) const;
  std::string file(const std::string& rel, const std::string& text) const;

 private:
  std::string path_;
};

// Bytes 0, 1, 2, ... of the given length, offset by a seed (easy to check).
std::vector<uint8_t> pattern(size_t length, unsigned seed = 0);

}  // namespace zolt_test
