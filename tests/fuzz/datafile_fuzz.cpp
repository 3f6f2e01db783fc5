// libFuzzer target for the history and information data files: every input
// is both files at once, indexed afresh for the start-up tests' game list,
// and every game's text is looked up into buffers of two sizes. Each text
// must end within its buffer, and a token must never pass its own size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "fileio.h"
#include "options.h"
#include "support/test_games.h"
#include "support/zipbuilder.h"
#include "ui/datafile.h"

namespace {

zolt_test::TempDir* scratch;
std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch = new zolt_test::TempDir;
  path = *scratch / "history.dat";
  std::atexit([] { delete scratch; });
  driver_list = zolt_test::test_game_list;
  history_filename = path.c_str();
  zoltinfo_filename = path.c_str();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  datafile_forget_indexes();

  for (int length : {8192, 17}) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\x7f');
    buffer[length] = 0;
    for (int i = 0; i < zolt_test::TG_COUNT; i++) {
      const GameDefinition* g = zolt_test::test_game_list[i];
      datafile_load_game_text(g, buffer.data(), length);
      if (std::memchr(buffer.data(), 0, static_cast<size_t>(length)) == nullptr) std::abort();
    }
  }

  FakeFileHandle* f = osd_fopen(nullptr, path.c_str(), FILETYPE_HISTORY, 0);
  if (!f) return 0;
  char text[DATAFILE_TOKEN_SIZE + 1];
  text[DATAFILE_TOKEN_SIZE] = '\x7f';
  uint32_t offset;
  for (int n = 0; n < 100000 && datafile_get_token(f, text, &offset) != DATAFILE_TOKEN_EOF; n++)
    if (text[DATAFILE_TOKEN_SIZE] != '\x7f' || std::strlen(text) >= DATAFILE_TOKEN_SIZE || offset > size) std::abort();
  osd_fclose(f);
  return 0;
}
