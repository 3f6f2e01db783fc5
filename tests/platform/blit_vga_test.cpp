// The VGA blitters on the VGA model: mode 13h full and dirty against the
// picture the model renders, the unchained modes plane by plane (a plane
// row 3 bytes past a whole number of words, half height), the dirty path's
// change on every page, and the flip's start address.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common.h"
#include "msdos/blit.h"
#include "msdos/config.h"
#include "msdos/vgaregs.h"
#include "msdos/video.h"
#include "platform/dosmem.h"
#include "platform/pc_models.h"
#include "platform/ports.h"
#include "platform/retrace.h"
#include "platform/time_source.h"
#include "platform/vesa.h"
#include "platform/vga.h"

using namespace zolt_test;

namespace {

class BlitVga : public PcModels {
 protected:
  void SetUp() override {
    PcModels::SetUp();
    pcmodel::fake_time_step_per_read(100);  // waits on the status register end
    video_reset();
    saved_pages_ = unchained_pages;
    ASSERT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
    // A DAC of 256 different colours.
    for (int i = 0; i < 256; i++) {
      dos::RGB c{uint8_t(i & 63), uint8_t((i >> 6) * 20), uint8_t(7), 0};
      dos::set_color(i, &c);
    }
    video.gfx_width = 320;
    video.gfx_height = 200;
    video.dirty_grid.assign(DIRTY_GRID_MIN_SIZE, 0);
    std::mt19937 rng(3);
    bitmap_ = osd_alloc_bitmap(320, 240, -8);
    for (int y = 0; y < bitmap_->height; y++)
      for (int x = 0; x < bitmap_->width; x++) static_cast<uint8_t*>(bitmap_->line[y])[x] = uint8_t(rng());
    // Every plane byte a guard value.
    for (uint8_t& b : pcmodel::vga().memory) b = 0xEE;
  }
  void TearDown() override {
    bitmap_destroy(bitmap_);
    unchained_pages = saved_pages_;
    dos::set_gfx_mode(dos::GFX_DRIVER_TEXT, 0, 0, 0, 0);
    video_reset();
    PcModels::TearDown();
  }

  void area(int xoffset, int yoffset, int columns, int lines, int skipcolumns, int skiplines) {
    video.gfx_xoffset = xoffset;
    video.gfx_yoffset = yoffset;
    video.gfx_display_columns = columns;
    video.gfx_display_lines = lines;
    dos_settings.skipcolumns = skipcolumns;
    dos_settings.skiplines = skiplines;
  }
  uint8_t source(int r, int c) const {
    return static_cast<const uint8_t*>(bitmap_->line[dos_settings.skiplines + r])[dos_settings.skipcolumns + c];
  }
  uint32_t colour(uint8_t pen) const {
    const uint8_t* d = pcmodel::vga().dac[pen];
    return pcmodel::dac_to_8bit(d[0]) << 16 | pcmodel::dac_to_8bit(d[1]) << 8 | pcmodel::dac_to_8bit(d[2]);
  }
  // Mode 13h to an unchained mode of the same timing: 80 bytes a plane line.
  static void unchain() {
    dos::outportw(0x3C4, 0x0604);
    dos::outportw(0x3D4, 0x0014);
    dos::outportw(0x3D4, 0xE317);
  }
  // Plane bytes of a page that hold the source pixels copied (rows r of a
  // block set), and that every other byte of the area is the guard.
  ::testing::AssertionResult page_holds(int page, bool dirty_only) const {
    const int line = video.gfx_width / 4;
    const int step = 1 << video.half;
    for (int r = 0; r < video.gfx_display_lines; r += step)
      for (int c = 0; c < video.gfx_display_columns; c++) {
        const bool copied = !dirty_only || video.dirty_grid[size_t(r / 16) * DIRTY_GRID_COLUMNS + size_t(c / 16)];
        const int x = video.gfx_xoffset + c;
        const uint32_t offset = uint32_t(page * unchained_pages.page_size +
                                         ((video.gfx_yoffset + r) >> video.half) * line + x / 4);
        const uint8_t got = pcmodel::vga().plane_byte(x & 3, offset);
        const uint8_t want = copied ? source(r, c) : 0xEE;
        if (got != want)
          return ::testing::AssertionFailure() << "page " << page << " row " << r << " column " << c << ": want "
                                               << int(want) << ", got " << int(got);
      }
    return ::testing::AssertionSuccess();
  }

  Bitmap* bitmap_ = nullptr;

 private:
  UnchainedPages saved_pages_{};
};

TEST_F(BlitVga, Mode13hFullAndDirtyEqualTheBitmapInTheRenderedPicture) {
  area(16, 12, 288, 170, 5, 7);
  for (int dirty = 0; dirty < 2; dirty++) {
    SCOPED_TRACE(dirty ? "dirty" : "full");
    for (uint8_t& b : pcmodel::vga().memory) b = 0xEE;
    std::mt19937 rng(11);
    for (uint8_t& b : video.dirty_grid) b = dirty ? rng() % 3 == 0 : 0;
    (dirty ? blitscreen_dirty1_vga : blitscreen_dirty0_vga)(bitmap_);
    pcmodel::Image got;
    pcmodel::vga().render(got);
    ASSERT_EQ(got.width, 320);
    ASSERT_EQ(got.height, 200);
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++) {
        const int r = y - video.gfx_yoffset, c = x - video.gfx_xoffset;
        const bool inside = r >= 0 && r < video.gfx_display_lines && c >= 0 && c < video.gfx_display_columns;
        const bool copied = inside && (!dirty || video.dirty_grid[size_t(r / 16) * DIRTY_GRID_COLUMNS + size_t(c / 16)]);
        ASSERT_EQ(got.at(x, y), colour(copied ? source(r, c) : 0xEE)) << "x " << x << " y " << y;
      }
  }
}

TEST_F(BlitVga, UnchainedFullFrameWritesEveryPlaneByteAndShowsThePage) {
  unchain();
  unchained_reset_page();
  struct Case {
    const char* name;
    int columns;
    int half;
  } cases[] = {{"plane row of whole words", 256, 0},
               {"plane row 3 bytes past a word", 60, 0},
               {"half height", 60, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t& b : pcmodel::vga().memory) b = 0xEE;
    video.half = c.half;
    area(32, 20, c.columns, 150, 3, 9);
    unchained_reset_page();
    const int reads = pcmodel::vga().status_reads;
    const size_t log_at = pcmodel::vga().log.size();
    blitscreen_dirty0_unchained_vga(bitmap_);
    EXPECT_TRUE(page_holds(1, false));
    EXPECT_EQ(unchained_pages.page, 0);  // the next frame goes to the other page
    // The flip read the input status and then moved the start address to
    // page 1.
    EXPECT_GT(pcmodel::vga().status_reads, reads);
    const std::vector<pcmodel::PortWrite>& log = pcmodel::vga().log;
    ASSERT_GE(log.size(), log_at + 4);
    EXPECT_EQ(log[log.size() - 3], (pcmodel::PortWrite{0x3D5, 0x0C, 0x80}));
    EXPECT_EQ(log[log.size() - 1], (pcmodel::PortWrite{0x3D5, 0x0D, 0x00}));
    pcmodel::Image got;
    pcmodel::vga().render(got);
    EXPECT_EQ(got.at(32, 20 >> c.half), colour(source(0, 0)));
    EXPECT_EQ(got.at(32 + c.columns - 1, (20 >> c.half) + 1), colour(source(1 << c.half, c.columns - 1)));
  }
  // The second frame (with the rows and steps the first one cached) goes
  // to page 0 and shows it.
  for (uint8_t& b : pcmodel::vga().memory) b = 0xEE;
  blitscreen_dirty0_unchained_vga(bitmap_);
  EXPECT_TRUE(page_holds(0, false));
  EXPECT_EQ(pcmodel::vga().crtc[0x0C], 0);
  EXPECT_EQ(pcmodel::vga().crtc[0x0D], 0);
}

TEST_F(BlitVga, UnchainedDirtyRunsReachEveryPage) {
  unchain();
  struct Case {
    const char* name;
    int columns;
    int pages, page_size;
  } cases[] = {{"32-bit words, two pages", 256, 2, 32768},
               {"16-bit words, two pages", 60, 2, 32768},
               {"32-bit words, three pages", 256, 3, 16000},
               {"16-bit words, three pages", 60, 3, 16000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t& b : pcmodel::vga().memory) b = 0xEE;
    unchained_pages.page_count = c.pages;
    unchained_pages.page_size = c.page_size;
    unchained_reset_page();
    area(16, 8, c.columns, 140, 2, 4);
    std::mt19937 rng(17);
    for (uint8_t& b : video.dirty_grid) b = rng() % 3 == 0;
    blitscreen_dirty1_unchained_vga(bitmap_);
    for (int page = 0; page < c.pages; page++) EXPECT_TRUE(page_holds(page, true)) << "page " << page;
    EXPECT_EQ(unchained_pages.page, 2 % c.pages);
  }
}

TEST(UnchainedRegisters, ConvertTurnsATweakedModePlanar) {
  std::vector<VgaRegEntry> regs(VGA_MODE_REGISTER_COUNT, VgaRegEntry{0x3D4, 0, 0x55});
  regs[15] = {0x3D4, 0x14, 0x40};
  regs[18] = {0x3D4, 0x17, 0xA3};
  regs[20] = {0x3C4, 0x04, 0x0E};
  const int saved = video.unchained;
  video.unchained = 0;
  unchained_convert_registers(regs.data());
  EXPECT_EQ(regs[15].value, 0x00);
  EXPECT_EQ(regs[18].value, 0xE3);
  EXPECT_EQ(regs[20].value, 0x06);
  EXPECT_EQ(regs[14].value, 0x55);
  EXPECT_EQ(video.unchained, 1);
  video.unchained = saved;
}

}  // namespace
