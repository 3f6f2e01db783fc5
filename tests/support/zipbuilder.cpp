/*
 * Turns a list of members into zip bytes, and gives tests a scratch directory and repeatable data.
 * build() makes one pass over the members, writing each local header and payload to the output
 * while it collects the directory entries aside, then appends those and the end record. Sizes and
 * checksums are worked out only there, so overrides set after member() returns still count.
 */
#include "support/zipbuilder.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zolt_test {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

}  // namespace

ZipBuilder::Member& ZipBuilder::member(const std::string& name, const std::vector<uint8_t>& data, bool deflate) {
  Member m;
  m.name = name;
  m.data = data;
  m.deflate = deflate;
  members_.push_back(std::move(m));
  // The reference points into members_, so a later member() call may move the element and leave it
  // dangling; finish the tweaks first.
  return members_.back();
}

std::vector<uint8_t> ZipBuilder::deflate_raw(const std::vector<uint8_t>& data, int level) {
  return deflate_stream(data, level, -15);
}

std::vector<uint8_t> ZipBuilder::deflate_stream(const std::vector<uint8_t>& data, int level, int window_bits) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case for this input, so the single Z_FINISH call below has room
  // for the whole stream; total_out then trims the buffer.
  std::vector<uint8_t> out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

uint32_t ZipBuilder::crc_of(const std::vector<uint8_t>& data) {
  return crc32(0, data.data(), static_cast<uInt>(data.size()));
}

std::vector<uint8_t> ZipBuilder::build() const {
  std::vector<uint8_t> out;
  std::vector<uint8_t> central;
  for (const Member& m : members_) {
    // raw_payload wins over the deflate flag. The overrides below change only header fields, where
    // -1 means work the value out, so method 8 on a stored member leaves its bytes uncompressed.
    std::vector<uint8_t> payload = m.raw_payload_set ? m.raw_payload : (m.deflate ? deflate_raw(m.data) : m.data);
    uint32_t crc = m.crc >= 0 ? static_cast<uint32_t>(m.crc) : crc_of(m.data);
    uint32_t csize = m.compressed_size >= 0 ? static_cast<uint32_t>(m.compressed_size) : payload.size();
    uint32_t usize = m.uncompressed_size >= 0 ? static_cast<uint32_t>(m.uncompressed_size) : m.data.size();
    uint32_t method = m.method >= 0 ? static_cast<uint32_t>(m.method) : (m.deflate ? 8 : 0);
    // Where this member's local header starts. The fixed part takes 30 bytes, so after a first
    // member named "a" with 5 stored bytes the next offset is 36.
    uint32_t offset = out.size();
    // Local file header.
    put32(out, 0x04034b50);
    out.push_back(static_cast<uint8_t>(m.version_needed));
    out.push_back(static_cast<uint8_t>(m.system_needed));
    put16(out, 0);        // flags
    put16(out, method);
    put16(out, 0);        // time
    // Day 1, month 1 shifted left by 5, and year 0 for 1980; a fixed date keeps the archive
    // independent of the clock.
    put16(out, 0x21);     // date
    put32(out, crc);
    put32(out, csize);
    put32(out, usize);
    put16(out, m.name.size());
    put16(out, 0);        // extra
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), payload.begin(), payload.end());
    // Central directory entry.
    put32(central, 0x02014b50);
    central.push_back(20);
    central.push_back(0);
    central.push_back(static_cast<uint8_t>(m.version_needed));
    central.push_back(static_cast<uint8_t>(m.system_needed));
    put16(central, 0);
    put16(central, method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, csize);
    put32(central, usize);
    put16(central, m.name.size());
    put16(central, 0);    // extra
    put16(central, 0);    // comment
    put16(central, 0);    // disk start
    put16(central, 0);    // internal attributes
    put32(central, 0);    // external attributes
    put32(central, offset);
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  // Taken before the directory is appended. With no members it is 0 and so is the directory size,
  // which leaves a 22-byte end record plus the comment.
  uint32_t dir_offset = out.size();
  out.insert(out.end(), central.begin(), central.end());
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, members_.size());
  put16(out, members_.size());
  put32(out, central.size());
  put32(out, dir_offset);
  put16(out, comment_.size());
  out.insert(out.end(), comment_.begin(), comment_.end());
  return out;
}

bool ZipBuilder::write(const std::string& path) const {
  std::vector<uint8_t> bytes = build();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

TempDir::TempDir() {
  // Below $TMPDIR when it is set (the fuzz script gives each run its own).
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-test-XXXXXX";
  char* p = mkdtemp(tmpl.data());
  path_ = p ? p : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The fallback /tmp is not this object's own directory and must survive. Errors go to ec, so a
  // failed removal does not throw from the destructor.
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

std::string TempDir::mkdir(const std::string& rel) const {
  std::string p = *this / rel;
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

std::string TempDir::file(const std::string& rel, const std::vector<uint8_t>& data) const {
  std::string p = *this / rel;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return p;
}

std::string TempDir::file(const std::string& rel, const std::string& text) const {
  return file(rel, std::vector<uint8_t>(text.begin(), text.end()));
}

// The same length and seed give the same bytes. With seed 0, bytes 0-63 count from 0 to 63, 64-191
// are xorshift noise and 192-255 count on from 192, since a run uses the position and not the byte
// before it.
std::vector<uint8_t> pattern(size_t length, unsigned seed) {
  std::vector<uint8_t> v(length);
  uint32_t x = 0x12345678u ^ (seed * 0x9e3779b9u);
  for (size_t i = 0; i < length; i++) {
    // Mixed runs and noise so that deflate has something to do.
    if ((i / 64) % 3 == 0) {
      v[i] = static_cast<uint8_t>(i + seed);
    } else {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      v[i] = static_cast<uint8_t>(x >> 24);
    }
  }
  return v;
}

}  // namespace zolt_test
