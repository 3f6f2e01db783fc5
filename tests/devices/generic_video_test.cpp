// The generic video helpers: the start's failure and buffers, the dirty
// marks of video and colour RAM (and after a state load), the bitmapped
// update, the masked sprite RAM write and the buffered sprite RAM copies.
#include "devices/generic_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "driver.h"
#include "state.h"
#include "support/log_capture.h"
#include "support/state_file.h"
#include "support/testcpu.h"
#include "zolt.h"

using namespace zolt_test;

namespace {

// Runs the helpers on globals that the fixture points at its own small buffers: 64 bytes each of
// video and colour RAM, and a test machine with a 320 by 256 screen at depth 16. The start
// functions allocate the dirty buffer and the temporary bitmap, the write handlers mark or copy,
// and the stop functions free. SetUp() saves the machine and the sprite RAM pointers and sizes
// before changing them, and TearDown() puts them back, as other tests in the program share them.
// Tests may therefore repoint these globals at local arrays without restoring them.
class GenericVideo : public ::testing::Test {
 protected:
  MachineDefinition machine = make_test_machine();
  std::vector<uint8_t> video = std::vector<uint8_t>(64), colour = std::vector<uint8_t>(64);

  void SetUp() override {
    saved_ = *Machine;
    // The order matters: TearDown() restores these four pointers by index.
    saved_sprites_ = {spriteram, spriteram_2, buffered_spriteram, buffered_spriteram_2};
    saved_sizes_ = {spriteram_size, spriteram_2_size};
    use_test_machine(&machine);
    Machine->screen_bitmap = nullptr;
    Machine->color_depth = 16;
    Machine->orientation = 0;
    Machine->visible_area = machine.default_visible_area;
    state_save_clear_all();
    videoram = video.data();
    colorram = colour.data();
    videoram_size = 64;
  }
  void TearDown() override {
    // Runs after tests that never started the video or have already stopped it, so stopping must
    // also work with nothing allocated.
    generic_vh_stop();
    state_save_clear_all();
    // These point into the fixture's vectors, which are destroyed soon after, so they must not
    // stay set.
    videoram = colorram = nullptr;
    videoram_size = 0;
    spriteram16 = nullptr;
    spriteram32 = nullptr;
    spriteram = saved_sprites_[0];
    spriteram_2 = saved_sprites_[1];
    buffered_spriteram = saved_sprites_[2];
    buffered_spriteram_2 = saved_sprites_[3];
    spriteram_size = saved_sizes_[0];
    spriteram_2_size = saved_sizes_[1];
    *Machine = saved_;
  }
  // Takes any non-zero mark as dirty and covers videoram_size bytes, so it needs a started video
  // with the size still set.
  static bool all_dirty() { return std::all_of(dirtybuffer, dirtybuffer + videoram_size, [](uint8_t b) { return b; }); }

 private:
  MachineState saved_;
  std::vector<uint8_t*> saved_sprites_;
  std::vector<int> saved_sizes_;
};

TEST_F(GenericVideo, StartWithoutAVideoRamSizeFails) {
  videoram_size = 0;
  LogCapture log;
  EXPECT_EQ(generic_vh_start(), 1);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"Error: generic_vh_start() called but videoram_size not initialized\n"});
  // A failed start must leave nothing allocated behind.
  EXPECT_EQ(dirtybuffer, nullptr);
  EXPECT_EQ(tmpbitmap, nullptr);
}

TEST_F(GenericVideo, StartMarksEverythingAndStopFreesIt) {
  ASSERT_EQ(generic_vh_start(), 0);
  ASSERT_NE(dirtybuffer, nullptr);
  ASSERT_NE(tmpbitmap, nullptr);
  EXPECT_EQ(tmpbitmap->width, 320);
  EXPECT_EQ(tmpbitmap->height, 256);
  EXPECT_EQ(tmpbitmap->depth, 16);
  EXPECT_TRUE(all_dirty());
  generic_vh_stop();
  EXPECT_EQ(dirtybuffer, nullptr);
  EXPECT_EQ(tmpbitmap, nullptr);
}

TEST_F(GenericVideo, OnlyAChangedValueMarksItsByte) {
  ASSERT_EQ(generic_vh_start(), 0);
  // The start marks everything, so the marks are cleared first; otherwise a missing or an unwanted
  // mark could not be seen.
  std::fill(dirtybuffer, dirtybuffer + videoram_size, 0);
  // Stored directly, without the handlers, so that the writes below carry the value already there
  // and mark nothing.
  video[3] = 0x42;
  colour[9] = 0x17;
  videoram_w(3, 0x42);
  colorram_w(9, 0x17);
  EXPECT_EQ(dirtybuffer[3], 0);
  EXPECT_EQ(dirtybuffer[9], 0);
  videoram_w(3, 0x43);
  colorram_w(9, 0x18);
  EXPECT_EQ(dirtybuffer[3], 1);
  EXPECT_EQ(dirtybuffer[9], 1);
  EXPECT_EQ(videoram_r(3), 0x43);
  EXPECT_EQ(colorram_r(9), 0x18);
  // Video and colour RAM share one dirty buffer, indexed by offset. Exactly two marks show that no
  // neighbouring byte was touched.
  EXPECT_EQ(std::count(dirtybuffer, dirtybuffer + videoram_size, 1), 2);
}

TEST_F(GenericVideo, AStateLoadMarksTheWholeBuffer) {
  ASSERT_EQ(generic_vh_start(), 0);
  state_save_add_u8("videoram", 0, "data", videoram, 64);
  const std::vector<uint8_t> state = save_state_bytes();
  // Cleared after the save, so that the marks found below can only come from the load.
  std::fill(dirtybuffer, dirtybuffer + videoram_size, 0);
  load_state_bytes(state);
  EXPECT_TRUE(all_dirty());
}

TEST_F(GenericVideo, BitmappedUpdateCopiesTheVisibleAreaOnAFullRefresh) {
  ASSERT_EQ(generic_bitmapped_vh_start(), 0);
  Bitmap* screen = bitmap_create_screen_depth(320, 256);
  ASSERT_NE(screen, nullptr);
  for (int y = 0; y < 256; y++) {
    auto* src = static_cast<uint16_t*>(tmpbitmap->line[y]);
    auto* dst = static_cast<uint16_t*>(screen->line[y]);
    for (int x = 0; x < 320; x++) {
      // The largest value is 319 * 3 + 255 * 7 = 2742, so no copied pixel can be mistaken for the
      // 0xffff background.
      src[x] = static_cast<uint16_t>(x * 3 + y * 7);
      dst[x] = 0xffff;
    }
  }
  generic_bitmapped_vh_update(screen, 0);
  // Without a full refresh the screen keeps its background, even at a point well inside the
  // visible area.
  EXPECT_EQ(static_cast<uint16_t*>(screen->line[100])[100], 0xffff);
  generic_bitmapped_vh_update(screen, 1);
  int wrong = 0;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 320; x++) {
      // The visible area includes both its ends. Pixel (8, 16) is the first one copied, with the
      // value 24 + 112 = 136, while (7, 16) stays 0xffff.
      const bool inside = x >= 8 && x <= 311 && y >= 16 && y <= 239;
      const uint16_t want = inside ? static_cast<uint16_t>(x * 3 + y * 7) : 0xffff;
      wrong += static_cast<uint16_t*>(screen->line[y])[x] != want;
    }
  EXPECT_EQ(wrong, 0);
  bitmap_destroy(screen);
  generic_bitmapped_vh_stop();
  EXPECT_EQ(tmpbitmap, nullptr);
}

TEST_F(GenericVideo, SpriteRamWordKeepsTheMaskedBits) {
  uint16_t words[4] = {0x1234, 0x1234, 0x1234, 0x1234};
  spriteram16 = words;
  spriteram16_w(0, 0xabcd, 0x0000);  // whole word
  // Set bits in the mask protect the old word: 0x1234 & 0x00ff leaves 0x34, and 0xabcd supplies
  // 0xab.
  spriteram16_w(1, 0xabcd, 0x00ff);  // high byte only
  spriteram16_w(2, 0xabcd, 0xff00);  // low byte only
  spriteram16_w(3, 0xabcd, 0xffff);  // nothing
  EXPECT_EQ(words[0], 0xabcd);
  EXPECT_EQ(words[1], 0xab34);
  EXPECT_EQ(words[2], 0x12cd);
  EXPECT_EQ(words[3], 0x1234);
  EXPECT_EQ(spriteram16_r(1, 0), 0xab34);

  std::vector<uint8_t> bytes(4);
  spriteram = bytes.data();
  spriteram_w(2, 0x99);
  EXPECT_EQ(spriteram_r(2), 0x99);
  // Points one byte into the same block, so offset 0 here is bytes[1], apart from the 0x99 at
  // bytes[2].
  spriteram_2 = bytes.data() + 1;
  spriteram_2_w(0, 0x55);
  EXPECT_EQ(spriteram_2_r(0), 0x55);
}

TEST_F(GenericVideo, BufferCopiesStopAtTheBufferSize) {
  spriteram_size = 16;
  spriteram_2_size = 8;
  // Exactly sized, so that a longer copy shows under the address sanitizer.
  auto* buffer = static_cast<uint8_t*>(std::malloc(16));
  auto* buffer_2 = static_cast<uint8_t*>(std::malloc(8));
  buffered_spriteram = buffer;
  buffered_spriteram_2 = buffer_2;
  std::vector<uint8_t> source(64), sprites(16), sprites_2(8);
  for (int i = 0; i < 64; i++) source[i] = static_cast<uint8_t>(0x80 + i);
  for (int i = 0; i < 16; i++) sprites[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 8; i++) sprites_2[i] = static_cast<uint8_t>(0x40 + i);

  // The block offers 64 bytes but spriteram_size is 16, so the copy ends there; the second buffer
  // ends at 8.
  buffer_spriteram(source.data(), 64);
  EXPECT_TRUE(std::equal(buffer, buffer + 16, source.begin()));
  buffer_spriteram_2(source.data() + 1, 64);
  EXPECT_TRUE(std::equal(buffer_2, buffer_2 + 8, source.begin() + 1));
  buffer_spriteram(sprites.data(), 4);  // a shorter block: only its bytes
  EXPECT_TRUE(std::equal(buffer, buffer + 4, sprites.begin()));
  // Byte 4 still holds 0x80 + 4 from the first copy, as the short block ended before it.
  EXPECT_EQ(buffer[4], 0x84);

  spriteram = sprites.data();
  spriteram_2 = sprites_2.data();
  buffer_spriteram_w(0, 0);
  EXPECT_TRUE(std::equal(buffer, buffer + 16, sprites.begin()));
  buffer_spriteram_2_w(0, 0);
  EXPECT_TRUE(std::equal(buffer_2, buffer_2 + 8, sprites_2.begin()));

  uint16_t words[8];
  for (int i = 0; i < 8; i++) words[i] = static_cast<uint16_t>(0x1111 * i);
  spriteram16 = words;
  // The size counts bytes, not elements: 16 bytes are 8 words here and 4 longs below. They are
  // copied in memory order, which is why memcmp is enough.
  buffer_spriteram16_w(0, 0, 0);
  EXPECT_EQ(std::memcmp(buffer, words, 16), 0);
  uint32_t longs[4] = {0x01020304, 0x05060708, 0x090a0b0c, 0x0d0e0f10};
  spriteram32 = longs;
  buffer_spriteram32_w(0, 0, 0);
  EXPECT_EQ(std::memcmp(buffer, longs, 16), 0);

  // The buffers are still owned by this test through its local pointers, which are used to free
  // them.
  buffered_spriteram = buffered_spriteram_2 = nullptr;  // no buffers: nothing happens
  buffer_spriteram_w(0, 0);
  buffer_spriteram(source.data(), 64);
  std::free(buffer);
  std::free(buffer_2);
}

}  // namespace
