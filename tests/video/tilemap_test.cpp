/*
 * Draws tilemaps into a 320 by 224 screen of 16 bits and compares pixels and priorities with
 * values worked out from the tile data. The tile callback receives just an offset, so the map
 * contents live in the global vram, which make fills before it creates a map. Tiles are fetched
 * when a map is drawn or its pixmap is requested, so vram has to keep a map's cells until then.
 * The tests read transparency_data to see which tiles await a refresh: 0x80 marks such a tile.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "common.h"
#include "driver.h"
#include "state.h"
#include "video/drawgfx.h"
#include "video/tilemap.h"

namespace {

// 8x8 tiles; tile code c: pattern below, colour from the video RAM.
enum Pattern { Solid, HalfClear, Clear, Ramp };
uint8_t tile_pens[4][64];
// SetUp fills this with its own indices, so a drawn pixel shows directly which colour and pen
// produced it.
uint32_t pens[1024];
struct Cell {
  uint8_t code, colour, priority;
};
std::vector<Cell> vram;

// A colour spans 16 pens, so colours 0 to 63 stay inside the 1024 entries.
void get_info(int offset) {
  const Cell& c = vram[static_cast<size_t>(offset)];
  tile_info.pen_data = tile_pens[c.code];
  tile_info.pal_data = &pens[16 * c.colour];
  tile_info.priority = c.priority;
}

// Uses the even offsets and leaves the odd ones without a tile. In a 4 x 4 map the last tile is at
// 2 * 15 = 30.
uint32_t sparse_mapper(uint32_t col, uint32_t row, uint32_t cols, uint32_t) { return 2 * (row * cols + col); }

class TilemapTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  MachineDefinition md{};
  Bitmap* screen = nullptr;

  void SetUp() override {
    state_save_clear_all();
    for (int i = 0; i < 64; i++) {
      tile_pens[Solid][i] = 1;
      tile_pens[HalfClear][i] = (i % 8) < 4 ? 0 : 2;
      tile_pens[Clear][i] = 0;
      // Values run from 1 to 15, so no pixel is pen 0. A period of 15 against a row of 8 makes
      // neighbouring rows differ, which exposes vertical shifts too.
      tile_pens[Ramp][i] = static_cast<uint8_t>(1 + i % 15);
    }
    for (uint32_t i = 0; i < 1024; i++) pens[i] = i;
    Machine->machine = &md;
    Machine->orientation = 0;
    Machine->color_depth = 16;
    Machine->game_colortable = nullptr;
    Machine->remapped_colortable = pens;
    Machine->visible_area = {0, 319, 0, 223};
    screen = osd_alloc_bitmap(320, 224, -16);
    Machine->screen_bitmap = screen;
    // Comes last because Machine and the screen bitmap have to be in place before the tilemap
    // system starts.
    ASSERT_EQ(tm_init(), 0);
  }
  void TearDown() override {
    // The tilemap system closes before its screen bitmap is destroyed and before Machine gets its
    // old contents back.
    tm_close();
    bitmap_destroy(screen);
    state_save_clear_all();
    *Machine = saved;
  }
  // Replaces the whole of vram, so an earlier map has to have fetched its tiles before the next
  // call.
  Tilemap* make(int type, int cols, int rows, std::function<Cell(int, int)> cell) {
    vram.assign(static_cast<size_t>(cols * rows), Cell{});
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++) vram[static_cast<size_t>(r * cols + c)] = cell(c, r);
    return tm_create(get_info, tm_scan_row_major, type, 8, 8, cols, rows);
  }
  // Paints the screen with a value the tests' tiles do not produce and clears the priorities, so
  // untouched pixels can be recognised.
  void fill(uint16_t v) {
    for (int y = 0; y < screen->height; y++)
      for (int x = 0; x < screen->width; x++) static_cast<uint16_t*>(screen->line[y])[x] = v;
    for (int y = 0; y < priority_layer->height; y++) std::memset(priority_layer->line[y], 0, priority_layer->width);
  }
  uint16_t at(int x, int y) const { return static_cast<uint16_t*>(screen->line[y])[x]; }
  uint8_t pri(int x, int y) const { return static_cast<uint8_t*>(priority_layer->line[y])[x]; }
  // The value a layer pixel gives: colour * 16 + pen.
  static uint16_t layer_pixel(int col_count, int x, int y) {
    // Reads the vram of the moment. With 40 columns, pixel (20, 9) lies in cell 1 * 40 + 2 = 42,
    // at pen 1 * 8 + 4 = 12 of its tile.
    const Cell& c = vram[static_cast<size_t>((y / 8) * col_count + x / 8)];
    return static_cast<uint16_t>(16 * c.colour + tile_pens[c.code][(y % 8) * 8 + x % 8]);
  }
};

TEST_F(TilemapTest, SparseMapperHolesAndDirtyOffsetsOutsideTheMap) {
  vram.assign(2 * 4 * 4, Cell{});
  Tilemap* t = tm_create(get_info, sparse_mapper, TILEMAP_OPAQUE, 8, 8, 4, 4);
  ASSERT_NE(t, nullptr);
  // One more than the highest offset in use, which is 30.
  EXPECT_EQ(t->max_memory_offset, 31u);
  for (uint32_t i = 0; i < t->max_memory_offset; i++)
    EXPECT_EQ(t->memory_offset_to_cached_index[i], (i & 1) ? -1 : static_cast<int32_t>(i / 2)) << i;
  // Brings every tile up to date, so a flag seen afterwards comes from the marking calls.
  tm_get_pixmap(t);
  // 1 is a hole, 31 is the first offset past the map and 1000 is far beyond it. None of them may
  // mark a tile.
  for (uint32_t offset : {1u, 31u, 1000u}) tm_mark_tile_dirty(t, offset);
  for (uint32_t i = 0; i < t->num_tiles; i++) EXPECT_EQ(t->transparency_data[i], 0);
  // Offset 6 belongs to tile 3, which is the one that becomes dirty.
  tm_mark_tile_dirty(t, 6);
  EXPECT_EQ(t->transparency_data[3], 0x80);
}

TEST_F(TilemapTest, TilesAreCopiedMaskedOrSkippedByTheirTransparency) {
  // Columns 0, 1, 2 of every row: solid, half clear, clear.
  Tilemap* t = make(TILEMAP_TRANSPARENT, 40, 28, [](int c, int) { return Cell{uint8_t(c % 3), 2, 0}; });
  ASSERT_NE(t, nullptr);
  tm_set_transparent_pen(t, 0);
  fill(0xEEEE);
  tm_draw(screen, t, 0, 3);
  EXPECT_EQ(t->transparency_data[0], 0);
  // A tile mixing drawn and clear pixels gets 0x10, for drawing through its mask. The wholly solid
  // and wholly clear tiles both show 0.
  EXPECT_EQ(t->transparency_data[1], 0x10);
  EXPECT_EQ(t->transparency_data[2], 0);
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 320; x++) {
      const int kind = (x / 8) % 3;
      const bool drawn = kind == 0 || (kind == 1 && x % 8 >= 4);
      ASSERT_EQ(at(x, y), drawn ? layer_pixel(40, x, y) : 0xEEEE) << x << "," << y;
      ASSERT_EQ(pri(x, y), drawn ? 3 : 0) << x << "," << y;
    }
  // Ignoring transparency draws every tile whole.
  tm_draw(screen, t, TILEMAP_IGNORE_TRANSPARENCY, 0);
  // x 20 lies in a clear tile, now drawn with pen 0 of colour 2: 2 * 16 + 0 = 32.
  EXPECT_EQ(at(20, 0), 32);
  // A draw without destination writes only the priorities.
  fill(0xEEEE);
  tm_draw(nullptr, t, 0, 5);
  EXPECT_EQ(at(0, 0), 0xEEEE);
  EXPECT_EQ(pri(0, 0), 5);
  // x 16 starts a clear tile, so its priority stays 0 even in a draw that writes nothing else.
  EXPECT_EQ(pri(16, 0), 0);
}

TEST_F(TilemapTest, ColumnScrollDisabledBandAndRowsWithColumns) {
  Tilemap* t = make(TILEMAP_OPAQUE, 40, 28, [](int c, int r) { return Cell{Ramp, uint8_t((c + r) % 8), 0}; });
  ASSERT_NE(t, nullptr);
  // Two bands of 160 pixels: the left one is shifted by 8 and wraps at the map height of 224, the
  // disabled right one keeps the fill value.
  tm_set_scroll_cols(t, 2);
  tm_set_scrolly(t, 0, 8);
  tm_set_scrolly(t, 1, TILE_LINE_DISABLED);
  fill(0xEEEE);
  tm_draw(screen, t, 0, 0);
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 320; x++)
      ASSERT_EQ(at(x, y), x < 160 ? layer_pixel(40, x, (y + 8) % 224) : 0xEEEE) << x << "," << y;
  // With more than one row band and more than one column band set together, the corners checked
  // here stay unpainted.
  tm_set_scroll_rows(t, 2);
  fill(0xEEEE);
  tm_draw(screen, t, 0, 0);
  EXPECT_EQ(at(0, 0), 0xEEEE);
  EXPECT_EQ(at(319, 223), 0xEEEE);
}

TEST_F(TilemapTest, FlipXLayerStartsFromTheFarEdgeAndUnchangedFlipRebuildsNothing) {
  Tilemap* t = make(TILEMAP_OPAQUE, 64, 28, [](int c, int) { return Cell{Ramp, uint8_t(c % 8), 0}; });
  ASSERT_NE(t, nullptr);
  tm_get_pixmap(t);
  tm_set_flip(t, 0);
  EXPECT_EQ(t->transparency_data[0], 0);
  tm_set_flip(t, TILEMAP_FLIPX);
  EXPECT_EQ(t->transparency_data[0], 0x80);
  // The map is 64 * 8 = 512 pixels wide, so its far edge meets the screen's right edge at 320 -
  // 512 = -192.
  EXPECT_EQ(t->cached_rowscroll[0], 320 - 512);
  // Logical column 0 is now the pixmap's last; the screen's right edge
  // shows it mirrored.
  EXPECT_EQ(t->memory_offset_to_cached_index[0], 63);
  fill(0xEEEE);
  tm_draw(screen, t, 0, 0);
  // Screen x shows pixmap column x + 192, which is logical column 511 - (x + 192) = 319 - x.
  for (int x = 0; x < 320; x++) ASSERT_EQ(at(x, 0), layer_pixel(64, 319 - x, 0) ) << x;
  tm_get_pixmap(t);
  // The flip is the one already set, so no tile goes dirty. The reload after it has to mark every
  // tile.
  tm_set_flip(nullptr, TILEMAP_FLIPX);
  EXPECT_EQ(t->transparency_data[5], 0);
  tm_post_load();
  for (uint32_t i = 0; i < t->num_tiles; i++) ASSERT_EQ(t->transparency_data[i], 0x80);
}

TEST_F(TilemapTest, OutOfRangeScrollCountsIndicesAndTileSizes) {
  EXPECT_EQ(tm_create(get_info, tm_scan_row_major, 0, 64, 8, 4, 4), nullptr);
  EXPECT_EQ(tm_create(get_info, tm_scan_row_major, 0, 8, 33, 4, 4), nullptr);
  Tilemap* t = make(TILEMAP_OPAQUE, 4, 4, [](int, int) { return Cell{Solid, 1, 0}; });
  ASSERT_NE(t, nullptr);
  // The map is 4 * 8 = 32 pixels high, so 40 scroll rows are cut to 32, one for each line.
  tm_set_scroll_rows(t, 40);
  EXPECT_EQ(t->logical_scroll_rows, 32);
  EXPECT_EQ(t->cached_scroll_rows, 32);
  tm_set_scrollx(t, 99, 5);
  tm_set_scrolly(t, 99, 5);
  tm_set_scrollx(t, -1, 5);
  tm_set_scrolldx(t, 3, 0);
  // The last row holds just the offset of 3. The value 5 sent to rows 99 and -1 has not reached
  // it.
  EXPECT_EQ(t->cached_rowscroll[31], 3);
}

TEST_F(TilemapTest, RotateZoomWrapsAround) {
  // Eight tiles of 8 pixels make a 64 pixel square, hence the mask of 63 in the expected
  // coordinates. Positions are 16.16 fixed point, so x 4 reads 60 + 4 = 64, which wraps to column
  // 0.
  Tilemap* t = make(TILEMAP_OPAQUE, 8, 8, [](int c, int r) { return Cell{Ramp, uint8_t((c + 2 * r) % 8), 0}; });
  ASSERT_NE(t, nullptr);
  fill(0xEEEE);
  // Start at x 60, step 1 in x and 2 in y per pixel.
  tm_draw_roz(screen, t, 60u << 16, 0, 1 << 16, 0, 0, 2 << 16, 1, 0, 0);
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 320; x++) ASSERT_EQ(at(x, y), layer_pixel(8, (60 + x) & 63, (2 * y) & 63)) << x << "," << y;
  fill(0xEEEE);
  // Without wrapping, x 3 reads the last column, 63, while x 4 and y 64 fall outside the map and
  // keep the fill value.
  tm_draw_roz(screen, t, 60u << 16, 0, 1 << 16, 0, 0, 1 << 16, 0, 0, 0);
  EXPECT_EQ(at(3, 0), layer_pixel(8, 63, 0));
  EXPECT_EQ(at(4, 0), 0xEEEE);
  EXPECT_EQ(at(0, 64), 0xEEEE);
}

TEST_F(TilemapTest, ScrolledTwoLayerSceneWithPriorities) {
  std::vector<Cell> back_ram, front_ram;
  Tilemap* back = make(TILEMAP_OPAQUE, 64, 32, [](int c, int r) { return Cell{Ramp, uint8_t((c * 3 + r) % 8), 0}; });
  back_ram = vram;
  ASSERT_NE(back, nullptr);
  // Fetches the back layer's tiles now, because the next make overwrites the vram they come from.
  tm_get_pixmap(back);
  Tilemap* front = make(TILEMAP_TRANSPARENT, 64, 32,
                        [](int c, int r) { return Cell{uint8_t((c + r) % 3), 9, uint8_t((c / 4) & 1)}; });
  front_ram = vram;
  ASSERT_NE(front, nullptr);
  tm_set_transparent_pen(front, 0);
  tm_set_scrollx(back, 0, 100);
  tm_set_scrolly(back, 0, -20);
  tm_set_scrollx(front, 0, -7);
  tm_set_scrolly(front, 0, 300);
  fill(0xEEEE);
  tm_draw(screen, back, 0, 0);
  // The same layer is drawn twice, once for each tile category, and each pass leaves its own
  // priority value. Categories alternate every four columns.
  tm_draw(screen, front, 0, 1);  // category 0
  tm_draw(screen, front, 1, 2);  // category 1
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 320; x++) {
      const int bx = (x + 100) & 511, by = (y - 20 + 256) & 255;
      // layer_pixel reads the shared vram, so each layer's saved cells are put back before its
      // pixel is computed.
      vram = back_ram;
      uint16_t expect = layer_pixel(64, bx, by);
      uint8_t expect_pri = 0;
      const int fx = (x - 7 + 512) & 511, fy = (y + 300) & 255;
      vram = front_ram;
      const Cell& c = vram[static_cast<size_t>((fy / 8) * 64 + fx / 8)];
      // Where the front pen is 0, the back layer's pixel and its priority of 0 must remain.
      if (tile_pens[c.code][(fy % 8) * 8 + fx % 8] != 0) {
        expect = layer_pixel(64, fx, fy);
        expect_pri = c.priority ? 2 : 1;
      }
      ASSERT_EQ(at(x, y), expect) << x << "," << y;
      ASSERT_EQ(pri(x, y), expect_pri) << x << "," << y;
    }
}

}  // namespace
