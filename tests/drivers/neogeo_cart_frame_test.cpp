// The test cartridge's picture: nam1975 run by the program's main, headless,
// to its sixtieth frame, the screen compared pixel by pixel with the image
// kept beside this test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "drivers/neogeo.h"
#include "support/display_rig.h"
#include "msdos/msdos.h"
#include "support/audio_scene.h"
#include "support/cart.h"
#include "support/cart_run.h"
#include "support/file_handles.h"
#include "support/machine_scene.h"
#include "support/png_image.h"
#include "support/test_games.h"
#include "support/ui_script.h"
#include "ui/usrintrf.h"
#include "video/palette.h"

namespace {

using namespace zolt_test;

constexpr int kFrame = 60;
RgbImage shown;
std::string snapshot_path;

// The visible area as the game's colours (the screen holds colour numbers).
void take_frame(int frame) {
  const Bitmap* bm = Machine->screen_bitmap;
  if (frame != kFrame || !bm || bm->depth != 16) return;
  // The same frame as a snapshot file, for the PNG checker below.
  if (FakeFileHandle* h = zolt_test::temp_handle()) {
    write_snapshot_image(h, Machine->screen_bitmap);
    std::FILE* out = std::fopen(snapshot_path.c_str(), "wb");
    std::rewind(h->file);
    char buffer[4096];
    for (size_t n; out && (n = std::fread(buffer, 1, sizeof buffer, h->file)) > 0;) std::fwrite(buffer, 1, n, out);
    if (out) std::fclose(out);
    osd_fclose(h);
  }
  const ClipRect& v = Machine->visible_area;
  shown.width = v.max_x - v.min_x + 1;
  shown.height = v.max_y - v.min_y + 1;
  shown.rgb.clear();
  for (int y = v.min_y; y <= v.max_y; y++)
    for (int x = v.min_x; x <= v.max_x; x++) {
      uint8_t r, g, b;
      palette_color_get(static_cast<const uint16_t*>(bm->line[y])[x], &r, &g, &b);
      shown.rgb.insert(shown.rgb.end(), {r, g, b});
    }
}

TEST(NeoCartFrame, TheSixtiethFrameMatchesItsImage) {
  StartupScene scene;
  const GameDefinition* const* old_list = driver_list;
  driver_list = game_list;
  for (const char* d : {"NVRAM", "CFG", "HI", "INP", "MEMCARD"}) scene.dir().mkdir(d);
  zolt_test::display_run_reset();
  TimedAudio::use(10000);  // the sound output on the fake clock
  sound_restore_chip_table();
  zolt_test::ui_script_reset();
  shown = RgbImage{};
  snapshot_path = ::testing::TempDir() + "neogeo_cart_snapshot.png";
  std::remove(snapshot_path.c_str());
  neo_irq = neo_irq_power_on;  // program-lifetime state, as a fresh program has it
  zolt_test::ui_script_quit_after(kFrame);
  zolt_test::ui_script_set_frame_hook(take_frame);

  int rc = 0;
  std::string out;
  ASSERT_NO_FATAL_FAILURE(zolt_test::run_cart_main(old_list, &rc, &out));
  ASSERT_EQ(rc, 0) << out;
  ASSERT_EQ(shown.width, 304);
  ASSERT_EQ(shown.height, 224);

  const std::string golden = std::string(ZOLT_SOURCE_DIR) + "/tests/drivers/neogeo_cart_frame60.png";
  RgbImage want;
  const bool loaded = png_load_rgb(golden, &want);
  const bool same = loaded && want == shown;
  if (!same) {
    const std::string actual = ::testing::TempDir() + "neogeo_cart_frame60.actual.png";
    png_save_rgb(actual, shown);
    int first = -1;
    for (size_t i = 0; loaded && i < want.rgb.size() && first < 0; i++)
      if (want.rgb[i] != shown.rgb[i]) first = static_cast<int>(i / 3);
    ADD_FAILURE() << (loaded ? "the frame differs from " : "no image at ") << golden
                  << (first >= 0 ? " first at x " + std::to_string(first % 304) + ", y " + std::to_string(first / 304)
                                 : std::string())
                  << "; this run's frame is in " << actual;
  }
  // The snapshot of that frame (RGB: the machine has 4096 colours) passes
  // Debian's PNG checker.
  const std::string check = "pngcheck -q " + snapshot_path + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << check;
  std::remove(snapshot_path.c_str());
}

}  // namespace
