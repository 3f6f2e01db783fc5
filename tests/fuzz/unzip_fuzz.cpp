// libFuzzer target for the zip reader: every input is written to a scratch
// file and read as an archive: directory walk, member loads by name and by
// CRC, and member checksums.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/zipbuilder.h"
#include "unzip.h"

namespace {
zolt_test::TempDir* dir;
std::string scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dir = new zolt_test::TempDir;
  scratch = *dir / "fuzz.zip";
  std::atexit([] { delete dir; });
  // The reader reports damaged archives on the console; keep it quiet.
  if (!freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(scratch.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  zip_cache_clear();
  std::vector<std::string> names;
  std::vector<uint32_t> crcs;
  if (ZipFile* zip = zip_open(scratch.c_str())) {
    while (ZipEntry* ent = zip_read_next_entry(zip)) {
      if (names.size() >= 32) break;
      std::string name = ent->name;
      size_t slash = name.rfind('/');
      names.push_back(slash == std::string::npos ? name : name.substr(slash + 1));
      crcs.push_back(ent->crc32);
    }
    zip_close(zip);
  }
  for (size_t i = 0; i < names.size(); i++) {
    unsigned char* buf = nullptr;
    unsigned int length = 0;
    if (load_zipped_file(scratch.c_str(), names[i].c_str(), &buf, &length) == 0) free(buf);
    char hex[16];
    snprintf(hex, sizeof hex, "%08x", crcs[i]);
    if (load_zipped_file(scratch.c_str(), hex, &buf, &length) == 0) free(buf);
    unsigned int sum = crcs[i];
    zip_member_checksum(scratch.c_str(), "no-such-member", &length, &sum);
  }
  zip_cache_clear();
  return 0;
}
