/*
 * Drives the shared machine helpers, from memory regions, bitmaps and the visible area to coin
 * counters, WAV samples and snapshots, mostly through the global Machine. The fixture copies
 * Machine aside, gives it empty regions and a 320x256 test machine, and afterwards frees what the
 * test allocated before it copies the old state back. Log output is gathered in log_text through a
 * sink. WAV files are built byte by byte, so that false lengths and formats can be made at will.
 * Options and directories lie outside Machine, so the tests that change them reset them
 * themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "options.h"
#include "support/file_handles.h"
#include "support/zipbuilder.h"

namespace {

using zolt_test::memory_handle;
using zolt_test::TempDir;

std::string log_text;
void capture(const char* text) { log_text += text; }

// Saves and restores the parts of the running machine the tests touch.
class Common : public ::testing::Test {
 protected:
  void SetUp() override {
    // A shallow copy: the region pointers live on in saved_, so the loop below may blank the slots
    // without freeing them.
    saved_ = *Machine;
    for (MemoryRegion& r : Machine->regions) r = MemoryRegion{};
    machine_ = MachineDefinition{};
    machine_.screen_width = 320;
    machine_.screen_height = 256;
    machine_.default_visible_area = {8, 311, 16, 239};
    Machine->machine = &machine_;
    Machine->orientation = 0;
    Machine->screen_bitmap = nullptr;
    flip_screen_x = flip_screen_y = 0;
    log_text.clear();
    log_set_sink(capture);
  }
  void TearDown() override {
    log_set_sink(nullptr);
    // This must come before saved_ is copied back, or the loop would free the saved machine's
    // regions and leak the test's.
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
    bitmap_destroy(screen_);
    *Machine = saved_;
    flip_screen_x = flip_screen_y = 0;
  }
  // The negative depth makes osd_alloc_bitmap take w and h as they are, without swapping them for
  // a rotated orientation. An earlier screen is not freed here, so a test that wants a second one
  // destroys the first itself.
  void use_screen(int w, int h, int depth) {
    screen_ = osd_alloc_bitmap(w, h, -depth);
    Machine->screen_bitmap = screen_;
  }
  MachineState saved_{};
  MachineDefinition machine_{};
  Bitmap* screen_ = nullptr;
};

TEST_F(Common, RegionsBySlotAndByNumber) {
  ASSERT_EQ(memory_region_alloc(REGION_GFX1, 100, ROMREGION_DISPOSE), 0);
  ASSERT_EQ(memory_region_alloc(REGION_CPU1, 0x2000, ROMREGION_16BIT | ROMREGION_BE), 0);
  EXPECT_EQ(Machine->regions[0].number, REGION_GFX1);
  EXPECT_EQ(Machine->regions[1].number, REGION_CPU1);
  EXPECT_EQ(Machine->regions[1].flags, ROMREGION_16BIT | ROMREGION_BE);
  EXPECT_EQ(memory_region_base(REGION_CPU1), Machine->regions[1].base);
  EXPECT_EQ(memory_region_size(REGION_CPU1), 0x2000u);
  EXPECT_EQ(memory_region_base(1), Machine->regions[1].base);  // a slot number, whatever its region number
  EXPECT_EQ(memory_region_base(REGION_SOUND1), nullptr);
  EXPECT_EQ(memory_region_size(REGION_SOUND1), 0u);

  // The small number is used as the slot's index, where a REGION_ constant is looked up among the
  // slots. The 0xff shows that flags are dropped on this path.
  ASSERT_EQ(memory_region_alloc(5, 64, 0xff), 0);  // by slot: only the length is stored
  EXPECT_EQ(Machine->regions[5].length, 64u);
  EXPECT_EQ(Machine->regions[5].flags, 0u);

  memory_region_free(REGION_GFX1);
  EXPECT_EQ(Machine->regions[0].base, nullptr);
  EXPECT_EQ(Machine->regions[0].number, 0);
  EXPECT_EQ(Machine->regions[0].length, 0u);
  memory_region_free(REGION_USER8);  // unknown: nothing happens
  ASSERT_EQ(memory_region_alloc(REGION_USER1, 8, 0), 0);
  EXPECT_EQ(Machine->regions[0].number, REGION_USER1);  // the first free slot again

  // Fills the holes and skips slots in use. REGION_USER2 is accepted repeatedly, so the failure
  // below comes from a lack of slots, not from a duplicate number.
  for (int i = 0; i < MAX_MEMORY_REGIONS; i++) {
    if (!Machine->regions[i].base) {
      ASSERT_EQ(memory_region_alloc(REGION_USER2, 1, 0), 0);
    }
  }
  EXPECT_EQ(memory_region_alloc(REGION_USER3, 1, 0), 1);  // every slot taken
}

TEST_F(Common, BitmapGeometryAndOrientation) {
  struct Case {
    int w, h, depth, orientation;
    int want_w, want_h, want_depth, rowpixels, bpp;
  };
  // rowpixels is the width plus a margin of 16 pixels on either side, rounded up to a multiple of
  // 8: 300 + 32 = 332 becomes 336, 33 becomes 40. ROT90 swaps width and height for a positive
  // depth; a negative one prevents the swap and is stored without its sign.
  const Case cases[] = {
      {320, 256, 16, ROT90, 256, 320, 16, 288, 2},
      {320, 256, -16, ROT90, 320, 256, 16, 352, 2},
      {300, 10, 8, 0, 300, 10, 8, 336, 1},
      {300, 10, 32, 0, 300, 10, 32, 336, 4},
      {1, 1, 15, 0, 1, 1, 15, 40, 2},
  };
  for (const Case& c : cases) {
    Machine->orientation = c.orientation;
    Bitmap* b = osd_alloc_bitmap(c.w, c.h, c.depth);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, c.want_w);
    EXPECT_EQ(b->height, c.want_h);
    EXPECT_EQ(b->depth, c.want_depth);
    EXPECT_EQ(b->rowpixels, c.rowpixels);
    EXPECT_EQ(b->rowbytes, c.rowpixels * c.bpp);
    EXPECT_EQ(b->base, b->line[0]);
    // Rows follow each other, margins included, and every byte is clear.
    auto* first = static_cast<uint8_t*>(b->line[-16]) - 16 * c.bpp;
    // line[] can be indexed from -16 to height + 15, as 16 margin rows lie above and below the
    // picture. first is the left edge of the top margin row, 16 pixels before pixel 0 of
    // line[-16].
    for (int y = -16; y < b->height + 16; y++)
      EXPECT_EQ(static_cast<uint8_t*>(b->line[y]), first + (y + 16) * b->rowbytes + 16 * c.bpp);
    size_t total = static_cast<size_t>(b->rowbytes) * (b->height + 32);
    EXPECT_EQ(std::count(first, first + total, 0), static_cast<long>(total));
    bitmap_destroy(b);
  }
  EXPECT_EQ(osd_alloc_bitmap(10, 10, 24), nullptr);
  EXPECT_EQ(log_text, "osd_alloc_bitmap() unknown depth 24\n");
  bitmap_destroy(nullptr);
}

TEST_F(Common, VisibleAreaFollowsTheOrientation) {
  use_screen(320, 256, 16);
  struct Case {
    int orientation;
    ClipRect want;
  };
  // This area is centred in 320x256 (319 - 311 = 8, 255 - 239 = 16), so mirroring maps it onto
  // itself. The lopsided area below is the one that shows a flip.
  const Case cases[] = {
      {0, {8, 311, 16, 239}},
      {ORIENTATION_FLIP_X, {8, 311, 16, 239}},
      {ORIENTATION_FLIP_Y, {8, 311, 16, 239}},
      {ROT180, {8, 311, 16, 239}},
  };
  for (const Case& c : cases) {
    Machine->orientation = c.orientation;
    visible_area_set(8, 311, 16, 239);
    const ClipRect& a = Machine->absolute_visible_area;
    EXPECT_EQ(a.min_x, c.want.min_x);
    EXPECT_EQ(a.max_x, c.want.max_x);
    EXPECT_EQ(a.min_y, c.want.min_y);
    EXPECT_EQ(a.max_y, c.want.max_y);
  }
  Machine->orientation = ORIENTATION_FLIP_X;
  visible_area_set(0, 99, 10, 19);
  // 319 - 99 = 220 and 319 - 0 = 319. visible_area keeps the coordinates as given, while the
  // absolute area follows the flip.
  EXPECT_EQ(Machine->absolute_visible_area.min_x, 220);
  EXPECT_EQ(Machine->absolute_visible_area.max_x, 319);
  EXPECT_EQ(Machine->visible_area.min_x, 0);

  // use_screen overwrites the pointer, and TearDown frees just the last screen.
  bitmap_destroy(screen_);
  use_screen(256, 320, 16);  // the screen is stored rotated
  Machine->orientation = ROT90;
  visible_area_set(0, 99, 10, 19);  // swap: x 10-19, y 0-99; then flip X against 256
  EXPECT_EQ(Machine->absolute_visible_area.min_x, 236);
  EXPECT_EQ(Machine->absolute_visible_area.max_x, 245);
  EXPECT_EQ(Machine->absolute_visible_area.min_y, 0);
  EXPECT_EQ(Machine->absolute_visible_area.max_y, 99);

  // A vector machine ignores the area it is given and takes the whole 256x320 bitmap, even with
  // ROT90 still set.
  machine_.video_attributes = VIDEO_TYPE_VECTOR;
  visible_area_set(5, 6, 7, 8);
  EXPECT_EQ(Machine->absolute_visible_area.max_x, 255);
  EXPECT_EQ(Machine->absolute_visible_area.max_y, 319);
}

TEST_F(Common, FlipScreenMirrorsTheDefaultAreaOnce) {
  use_screen(320, 256, 16);
  machine_.default_visible_area = {8, 303, 16, 223};
  screen_flip_x_set(1);
  // The flag is a full mask, not the value passed in, so 1 and 5 mean the same state. The area
  // becomes 319 - 303 = 16 to 319 - 8 = 311.
  EXPECT_EQ(flip_screen_x, ~0);
  EXPECT_EQ(Machine->visible_area.min_x, 16);
  EXPECT_EQ(Machine->visible_area.max_x, 311);
  screen_flip_x_set(5);  // the same state: nothing changes
  EXPECT_EQ(Machine->visible_area.min_x, 16);
  // 255 - 223 = 32 and 255 - 16 = 239. X must keep its 16 and not be mirrored back to 8.
  screen_flip_y_set(1);
  EXPECT_EQ(Machine->visible_area.min_y, 32);
  EXPECT_EQ(Machine->visible_area.max_y, 239);
  EXPECT_EQ(Machine->visible_area.min_x, 16);
  screen_flip_set(0);
  EXPECT_EQ(Machine->visible_area.min_x, 8);
  EXPECT_EQ(Machine->visible_area.max_y, 223);
  EXPECT_EQ(flip_screen_y, 0);
}

TEST_F(Common, CoinCountersCountRisingEdges) {
  std::memset(coin_count, 0, sizeof coin_count);
  std::memset(coin_last_state, 0, sizeof coin_last_state);
  // Non-zero counts as on, so the rises are the first 1, the 2 and the last 1, which makes 3. The
  // repeated 1 adds nothing.
  for (int s : {1, 1, 0, 2, 0, 0, 1}) coin_counter_set(2, s);
  EXPECT_EQ(coin_count[2], 3u);
  coin_counter_set(4, 1);  // ignored
  coin_counter_set(-1, 1);
  coin_lockout_set(1, 1);
  EXPECT_EQ(coin_lockedout[1], 1);
  coin_lockout_set_all(0);
  EXPECT_EQ(coin_lockedout[1], 0);
}

// WAV files built in the test.
struct Wav {
  std::vector<uint8_t> b;
  void text(const char* t) { b.insert(b.end(), t, t + 4); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  // The 16 standard bytes are written whatever length says, and a greater length adds filler for
  // the reader to skip. Shorter or cut-off headers have to be put together by hand.
  void fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t length = 16) {
    text("fmt ");
    u32(length);
    u16(format);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    for (uint32_t i = 16; i < length; i++) b.push_back(0xee);
  }
  // A length of 0 or more is written in place of the real size, to make false headers. It is
  // 64-bit so that 0xfffffff0 stays positive and is not taken for the default.
  void chunk(const char* tag, const std::vector<uint8_t>& data, int64_t length = -1) {
    text(tag);
    u32(length < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(length));
    b.insert(b.end(), data.begin(), data.end());
  }
  // The RIFF length counts the four bytes of WAVE and the chunks, not the eight bytes before them.
  // The builder is left unchanged and can be used again.
  std::vector<uint8_t> file(int64_t riff_length = -1) const {
    Wav w;
    w.text("RIFF");
    w.u32(riff_length < 0 ? static_cast<uint32_t>(b.size() + 4) : static_cast<uint32_t>(riff_length));
    w.text("WAVE");
    w.b.insert(w.b.end(), b.begin(), b.end());
    return w.b;
  }
};

// The handle is closed before the sample is returned; the caller releases the sample with
// std::free.
Sample* read_wav(const std::vector<uint8_t>& bytes) {
  FakeFileHandle* h = memory_handle(bytes);
  Sample* s = wav_sample_read(h);
  osd_fclose(h);
  return s;
}

TEST_F(Common, WavReaderTakesMonoPcmAndChecksEveryLength) {
  Wav good;
  good.chunk("LIST", {1, 2, 3, 4});
  good.fmt(1, 1, 22050, 8, 18);
  good.chunk("junk", {9, 9});
  good.chunk("data", {0x80, 0x00, 0xff, 0x81});
  Sample* s = read_wav(good.file());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->length, 4);
  EXPECT_EQ(s->smpfreq, 22050);
  EXPECT_EQ(s->resolution, 8);
  // 8-bit WAV data is unsigned around 0x80 and is stored signed, so 0x80 is subtracted: 0x00
  // becomes -128, 0xff becomes 127.
  EXPECT_EQ(s->data[0], 0);
  EXPECT_EQ(s->data[1], -128);
  EXPECT_EQ(s->data[2], 127);
  EXPECT_EQ(s->data[3], 1);
  std::free(s);

  Wav word;
  word.fmt(1, 1, 44100, 16);
  word.chunk("data", {0x34, 0x12, 0xff, 0xff});
  s = read_wav(word.file());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->resolution, 16);
  int16_t v[2];
  std::memcpy(v, s->data, 4);
  EXPECT_EQ(v[0], 0x1234);
  EXPECT_EQ(v[1], -1);
  std::free(s);

  struct Bad {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Bad> bad;
  // Gives a case a fresh builder and a RIFF length that fits, so the refusal comes from the defect
  // that build puts in.
  auto with = [](auto build) {
    Wav w;
    build(w);
    return w.file();
  };
  bad.push_back({"stereo", with([](Wav& w) { w.fmt(1, 2, 22050, 8); w.chunk("data", {1, 2}); })});
  bad.push_back({"24-bit", with([](Wav& w) { w.fmt(1, 1, 22050, 24); w.chunk("data", {1, 2, 3}); })});
  bad.push_back({"not PCM", with([](Wav& w) { w.fmt(3, 1, 22050, 16); w.chunk("data", {1, 2}); })});
  // The chunk holds the 8 bytes it claims, so the data chunk after it is still in step and the fmt
  // length alone is at fault.
  bad.push_back({"short fmt", with([](Wav& w) {
                   w.text("fmt ");
                   w.u32(8);
                   w.u16(1), w.u16(1), w.u32(8000);
                   w.chunk("data", {1, 2, 3, 4, 5, 6, 7, 8});
                 })});
  bad.push_back({"fmt past end", with([](Wav& w) {
                   w.text("fmt ");
                   w.u32(4000);
                   w.u16(1), w.u16(1), w.u32(8000), w.u32(8000), w.u16(1), w.u16(8);
                 })});
  bad.push_back({"data past end", with([](Wav& w) { w.fmt(1, 1, 8000, 8); w.chunk("data", {1, 2, 3}, 0x7fffffff); })});
  bad.push_back({"short data", with([](Wav& w) { w.fmt(1, 1, 8000, 8); w.chunk("data", {1, 2, 3}, 4); })});
  // The chunk's data starts at offset 20. Added in 32 bits, 20 + 0xfffffff0 would wrap to 4, back
  // inside the file.
  bad.push_back({"skipped chunk past end", with([](Wav& w) { w.chunk("LIST", {1}, 0xfffffff0u); w.fmt(1, 1, 8000, 8); })});
  bad.push_back({"no data", with([](Wav& w) { w.fmt(1, 1, 8000, 8); })});
  bad.push_back({"no fmt", with([](Wav& w) { w.chunk("data", {1, 2}); })});
  // A length of 4 covers just WAVE, so the chunks lie outside the RIFF.
  bad.push_back({"riff ends first", good.file(4)});
  std::vector<uint8_t> not_wave = good.file();
  not_wave[8] = 'X';
  bad.push_back({"not WAVE", not_wave});
  bad.push_back({"empty", {}});
  bad.push_back({"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0}});
  for (const Bad& b : bad) EXPECT_EQ(read_wav(b.bytes), nullptr) << b.name;
}

TEST_F(Common, SampleSetsFromTheGameOrTheSharedDirectory) {
  TempDir dir;
  Wav mono;
  mono.fmt(1, 1, 11025, 8);
  mono.chunk("data", {0x90, 0x70});
  Wav stereo;
  stereo.fmt(1, 2, 11025, 8);
  stereo.chunk("data", {0x90, 0x70});
  dir.file("samples/mygame/hit.wav", mono.file());
  dir.file("samples/mygame/bad.wav", stereo.file());
  dir.file("samples/shared/boom.wav", mono.file());
  decompose_rom_sample_path("", (dir / "samples").c_str());
  int saved_use = options.use_samples;
  options.use_samples = 1;

  // The first name, marked with *, gives the shared directory and takes no slot, so hit.wav is
  // sample 0 and the total is 5.
  const char* names[] = {"*shared", "hit.wav", "bad.wav", "", "boom.wav", "gone.wav", nullptr};
  SampleSet* set = load_sample_set(names, "mygame");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->total, 5);
  ASSERT_NE(set->sample[0], nullptr);
  EXPECT_EQ(set->sample[0]->data[0], 0x10);
  EXPECT_EQ(set->sample[1], nullptr);  // stereo: refused, slot kept
  EXPECT_EQ(set->sample[2], nullptr);  // empty name
  ASSERT_NE(set->sample[3], nullptr);  // found in the shared directory
  EXPECT_EQ(set->sample[3]->smpfreq, 11025);
  EXPECT_EQ(set->sample[4], nullptr);  // missing
  free_sample_set(set);

  const char* only_shared[] = {"*shared", nullptr};
  EXPECT_EQ(load_sample_set(only_shared, "mygame"), nullptr);
  const char* none[] = {nullptr};
  EXPECT_EQ(load_sample_set(none, "mygame"), nullptr);
  EXPECT_EQ(load_sample_set(nullptr, "mygame"), nullptr);
  options.use_samples = 0;
  EXPECT_EQ(load_sample_set(names, "mygame"), nullptr);
  options.use_samples = saved_use;
  free_sample_set(nullptr);
  decompose_rom_sample_path("", "");
}

TEST_F(Common, SnapshotNamesSkipExistingFiles) {
  TempDir dir;
  std::string snaps = dir.mkdir("snap");
  // screenshotdir will point into snaps, so it has to be put back before that string is destroyed.
  const char* saved_dir = screenshotdir;
  screenshotdir = snaps.c_str();
  GameDefinition game{};
  game.name = "nam1975";
  Machine->game = &game;
  use_screen(320, 256, 16);
  visible_area_set(8, 311, 16, 239);
  static_cast<uint16_t*>(screen_->line[16])[8] = 0x1234;

  snapshot_counter = 0;
  dir.file("snap/nam10000.png", std::string("x"));
  // The first file takes the game's full name, later ones its first four characters and a
  // four-digit counter. 0000 exists and is passed over, so 0001 and 0002 are written and the
  // counter ends at 3.
  for (int i = 0; i < 3; i++) save_snapshot(screen_);
  screenshotdir = saved_dir;
  EXPECT_TRUE(std::filesystem::exists(snaps + "/nam1975.png"));
  EXPECT_TRUE(std::filesystem::exists(snaps + "/nam10001.png"));
  EXPECT_TRUE(std::filesystem::exists(snaps + "/nam10002.png"));
  EXPECT_EQ(std::filesystem::file_size(snaps + "/nam10000.png"), 1u);  // not overwritten
  EXPECT_GT(std::filesystem::file_size(snaps + "/nam1975.png"), 8u);
  EXPECT_EQ(snapshot_counter, 3u);
}

TEST_F(Common, DisclaimerIsEightShortLines) {
  testing::internal::CaptureStdout();
  print_disclaimer();
  std::string text = testing::internal::GetCapturedStdout();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  int lines = 0;
  size_t start = 0;
  // Counts lines up to the first empty one, where nl equals start. A blank line in the middle
  // would end the loop early and miss the count of 8.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos && nl != start; start = nl + 1) {
    EXPECT_LE(nl - start, 78u);
    lines++;
  }
  EXPECT_EQ(lines, 8);
}

}  // namespace
