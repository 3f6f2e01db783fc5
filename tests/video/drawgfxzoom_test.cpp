// Zoomed elements on bitmaps of 8, 16 and 32 bits: every depth against a
// per-pixel model of the zoom walk and of its depth's pixel rules, and the
// three depths against each other where their rules agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"
#include "support/bitmap_helper.h"
#include "support/element_set.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;

namespace {

constexpr int kColours = 4;

using Elements = zolt_test::ElementSet;

// Three elements of 7 x 6 as drawn, one pen a byte (pens 0-47) or packed
// (pens 0-15), pens by position.
void shape(Elements& el) {
  el.set.granularity = el.packed() ? 16 : 48;
  el.set.total_colors = kColours;
  for (int e = 0; e < el.set.total; e++)
    for (int y = 0; y < el.set.height; y++)
      for (int x = 0; x < el.set.width; x++) {
        const unsigned p = static_cast<unsigned>(x * 5 + y * 11 + e * 7 + (x * y) % 3);
        el.put(e, x, y, p % static_cast<unsigned>(el.set.granularity));
      }
}

// The pen of colour index i at each depth: distinct at each depth (depth 8
// by its low byte), with high bits that the 8-bit store cuts off and, at 32
// bits, bits 24-31 that a blend clears.
uint32_t pen_of(int depth, int i) {
  switch (depth) {
    case 8: return 0x1200u + static_cast<uint32_t>(i);
    case 16: return 0x100u + static_cast<uint32_t>(i) * 3;
    default: return static_cast<uint32_t>(i) << 16 | ((static_cast<uint32_t>(i) * 37) & 0xff) << 8 | 0x5a |
                    static_cast<uint32_t>(i % 3) << 24;
  }
}

uint32_t cut(int depth, uint32_t v) { return depth == 8 ? v & 0xff : depth == 16 ? v & 0xffff : v; }

// The alpha blend of each depth: 5-bit channels at 16, 8-bit ones at 32,
// both a plain sum of the two scaled colours.
uint32_t blend(int depth, uint32_t s, uint32_t d) {
  const uint8_t* a = alpha_source_row;
  const uint8_t* b = alpha_dest_row;
  if (depth == 16)
    return cut(16, (a[s & 31] | a[(s >> 5) & 31] << 5 | a[(s >> 10) & 31] << 10) +
                       (b[d & 31] | b[(d >> 5) & 31] << 5 | b[(d >> 10) & 31] << 10));
  return (a[s & 0xff] | uint32_t{a[(s >> 8) & 0xff]} << 8 | uint32_t{a[(s >> 16) & 0xff]} << 16) +
         (b[d & 0xff] | uint32_t{b[(d >> 8) & 0xff]} << 8 | uint32_t{b[(d >> 16) & 0xff]} << 16);
}

uint32_t read(Bitmap* bm, int x, int y) {
  switch (bm->depth) {
    case 8: return zolt_test::pixel<uint8_t>(bm, x, y);
    case 32: return zolt_test::pixel<uint32_t>(bm, x, y);
    default: return zolt_test::pixel<uint16_t>(bm, x, y);
  }
}
void write(Bitmap* bm, int x, int y, uint32_t v) {
  switch (bm->depth) {
    case 8: zolt_test::pixel<uint8_t>(bm, x, y) = static_cast<uint8_t>(v); break;
    case 32: zolt_test::pixel<uint32_t>(bm, x, y) = v; break;
    default: zolt_test::pixel<uint16_t>(bm, x, y) = static_cast<uint16_t>(v); break;
  }
}

// One zoomed draw, in game coordinates.
struct Draw {
  int code, color, flipx, flipy, sx, sy;
  ClipRect clip;
  int mode;
  uint32_t trans;
  int scalex, scaley;
  bool pri;
  uint32_t mask;
};

// What the model reads besides the draw and the shared tables: the
// destination depth and the set with its colour table.
struct World {
  int depth;
  const Elements* el;
  const uint32_t* pal;  // the set's colour table
};

bool refused(uint32_t mask, uint8_t q) { return (mask >> (q & 31)) & 1; }

// Shadow of a destination value: at depth 16 by its 16 bits, at 8 and 32 by
// the whole value, which stays as it is beyond the table.
uint32_t shadow(int depth, uint32_t v) {
  const uint16_t* s = palette_shadow_lookup;
  if (!s) return v;
  if (depth != 16 && v >= PALETTE_SHADOW_ENTRIES) return v;
  return cut(depth, s[cut(depth == 16 ? 16 : 32, v)]);
}
// The table applied twice, to the whole 16-bit pen of the first look-up.
uint32_t shadow_twice(int depth, uint32_t v) {
  const uint16_t* s = palette_shadow_lookup;
  if (!s || (depth != 16 && v >= PALETTE_SHADOW_ENTRIES)) return v;
  return cut(depth, s[s[cut(depth == 16 ? 16 : 32, v)]]);
}

// One pixel of pen p drawn over d (and its priority byte q).
void model_pixel(const World& w, const Draw& dr, int mode, uint32_t trans, uint32_t alpha_pen, unsigned p,
                 uint32_t* d, uint8_t* q) {
  const int depth = w.depth;
  const bool wide = depth != 16;
  const bool raw = pen_mode_is_raw(mode);
  const uint32_t* pal = w.pal + (raw ? 0 : dr.color * w.el->set.granularity);
  switch (mode) {
    case 4: if ((trans >> (p & 31)) & 1) return; break;
    case 6: if (pal[p] == trans) return; break;
    default: if (p == trans) return; break;
  }
  if (mode == 7 || mode == 8) {
    const uint8_t action = pen_draw_mode_table[p];
    if (action == DRAWMODE_SHADOW) {
      const uint8_t mark = shadow_mark_disabled ? 0 : 0x80;
      if (!dr.pri) {
        *d = shadow(depth, *d);
        return;
      }
      const bool no = refused(dr.mask, *q);
      if (no && !wide) return;  // depth 16 leaves a refused shadow pixel's byte alone
      if (!no) *d = (*q & 0x80) ? shadow_twice(depth, *d) : shadow(depth, *d);
      *q = static_cast<uint8_t>((*q & 0x7f) | mark);
      return;
    }
    // Depth 16 draws any other entry; 8 and 32 draw only entry 1.
    if (action == DRAWMODE_NONE || (wide && action != DRAWMODE_SOURCE)) return;
  }
  uint32_t whole = raw ? dr.color + p : pal[p];  // before it is cut to the depth
  uint32_t v;
  if (mode == 10) {
    whole = *d | (dr.color + p);
    v = cut(depth, whole);
  } else if (mode == 12 || (mode == 11 && p == alpha_pen)) {
    v = whole = blend(depth, pal[p], *d);
  } else {
    v = cut(depth, whole);
  }
  if (!dr.pri) {
    *d = v;
    return;
  }
  if (!refused(dr.mask, *q)) *d = (*q & 0x80) ? shadow(depth, wide ? whole : v) : v;
  *q = static_cast<uint8_t>((*q & 0x7f) | 31);
}

// The zoomed draw in bitmap coordinates, step by step.
void model(const World& w, const Draw& in, Bitmap* dest, Bitmap* pri) {
  Draw dr = in;
  const GfxSet& g = w.el->set;
  // The mode's value; without alpha the alpha modes draw as mode 2.
  int mode = dr.mode;
  uint32_t trans = dr.trans, alpha_pen = 0x100;
  if ((mode == 11 || mode == 12) && !alpha_enabled) {
    mode = 2;
    trans &= 0xff;
  } else if (mode == 11) {
    alpha_pen = (trans >> 8) & 0xff;
    trans &= 0xff;
  } else if (mode == 6) {
    trans = Machine->pens[trans];
  }
  if (!pen_mode_is_raw(mode)) dr.color %= kColours;
  dr.mask |= 0x80000000u;  // pdrawgfxzoom never draws over a byte already claimed
  // Orientation: swap (the scales too), then the flips by the drawn size.
  ClipRect c = dr.clip;
  const int o = Machine->orientation;
  if (o & ORIENTATION_SWAP_XY) {
    std::swap(dr.sx, dr.sy);
    std::swap(dr.flipx, dr.flipy);
    std::swap(c.min_x, c.min_y);
    std::swap(c.max_x, c.max_y);
    std::swap(dr.scalex, dr.scaley);
  }
  const int dw = (dr.scalex * g.width + 0x8000) >> 16, dh = (dr.scaley * g.height + 0x8000) >> 16;
  if (o & ORIENTATION_FLIP_X) {
    dr.sx = dest->width - dw - dr.sx;
    c = {dest->width - 1 - c.max_x, dest->width - 1 - c.min_x, c.min_y, c.max_y};
    dr.flipx = !dr.flipx;
  }
  if (o & ORIENTATION_FLIP_Y) {
    dr.sy = dest->height - dh - dr.sy;
    c = {c.min_x, c.max_x, dest->height - 1 - c.max_y, dest->height - 1 - c.min_y};
    dr.flipy = !dr.flipy;
  }
  if (dw <= 0 || dh <= 0) return;
  if (w.depth == 8 && (mode == 11 || mode == 12)) return;  // no alpha at depth 8
  const int stepx = (g.width << 16) / dw, stepy = (g.height << 16) / dh;
  for (int j = 0; j < dh; j++)
    for (int i = 0; i < dw; i++) {
      const int x = dr.sx + i, y = dr.sy + j;
      if (x < std::max(c.min_x, 0) || x > std::min(c.max_x, dest->width - 1)) continue;
      if (y < std::max(c.min_y, 0) || y > std::min(c.max_y, dest->height - 1)) continue;
      const int col = (dr.flipx ? (dw - 1 - i) * stepx : i * stepx) >> 16;
      const int row = (dr.flipy ? (dh - 1 - j) * stepy : j * stepy) >> 16;
      const unsigned p = w.el->pen(dr.code, col, row);
      uint32_t d = read(dest, x, y);
      model_pixel(w, dr, mode, trans, alpha_pen, p, &d, dr.pri ? &zolt_test::pixel<uint8_t>(pri, x, y) : nullptr);
      write(dest, x, y, d);
    }
}

void draw(const Draw& d, Bitmap* dest, const Elements& el) {
  if (d.pri)
    pdrawgfxzoom(dest, &el.set, static_cast<uint32_t>(d.code), static_cast<uint32_t>(d.color), d.flipx, d.flipy, d.sx,
                 d.sy, &d.clip, d.mode, d.trans, d.scalex, d.scaley, d.mask);
  else
    drawgfxzoom(dest, &el.set, static_cast<uint32_t>(d.code), static_cast<uint32_t>(d.color), d.flipx, d.flipy, d.sx,
                d.sy, &d.clip, d.mode, d.trans, d.scalex, d.scaley);
}

bool same_storage(const Bitmap* a, const Bitmap* b) {
  return std::memcmp(zolt_test::bitmap_storage_begin(a), zolt_test::bitmap_storage_begin(b),
                     zolt_test::bitmap_storage_bytes(a)) == 0;
}

struct ModeCase {
  int mode;
  uint32_t trans;
};

// Mode 6's value: colour 1's pen 5 (the draws use colour 1 in remap modes).
uint32_t key_value(int granularity) { return static_cast<uint32_t>(granularity + 5); }

class ZoomTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  MachineDefinition md{};
  Bitmap* saved_pri = priority_layer;
  int saved_alpha = alpha_enabled;
  int saved_mark = shadow_mark_disabled;
  uint16_t* saved_shadow = palette_shadow_lookup;
  uint8_t* saved_rows[2] = {alpha_source_row, alpha_dest_row};
  uint8_t saved_table[256];
  std::vector<uint16_t> shadows = std::vector<uint16_t>(PALETTE_SHADOW_ENTRIES);
  std::vector<uint32_t> pal;  // the pens of the depth being drawn, also Machine->pens

  void SetUp() override {
    std::memcpy(saved_table, pen_draw_mode_table, sizeof saved_table);
    Machine->machine = &md;
    Machine->orientation = 0;
    alpha_tables_init();
    for (uint32_t v = 0; v < PALETTE_SHADOW_ENTRIES; v++) shadows[v] = static_cast<uint16_t>(v * 5 + 0x123);
    // Pens 0-47 skip, draw, shadow and (entry 3) neither, by turns.
    for (int p = 0; p < 256; p++) pen_draw_mode_table[p] = static_cast<uint8_t>(p % 4);
  }
  void TearDown() override {
    *Machine = saved;
    priority_layer = saved_pri;
    alpha_enabled = saved_alpha;
    shadow_mark_disabled = saved_mark;
    palette_shadow_lookup = saved_shadow;
    alpha_source_row = saved_rows[0];
    alpha_dest_row = saved_rows[1];
    std::memcpy(pen_draw_mode_table, saved_table, sizeof saved_table);
  }
  void use_depth(int depth) {
    pal.resize(256);
    for (int i = 0; i < 256; i++) pal[static_cast<size_t>(i)] = pen_of(depth, i);
    Machine->pens = pal.data();
  }
  Bitmap* screen(int gw, int gh, int depth) {
    const bool swap = Machine->orientation & ORIENTATION_SWAP_XY;
    return make_bitmap(swap ? gh : gw, swap ? gw : gh, depth);
  }
};

// The four draws of a case: straddling the clip's left and top edges (and
// the bitmap's), inside, straddling its right and bottom edges, and one
// that overlaps the last two, so that priority draws meet bytes an earlier
// draw has claimed. The flips differ from draw to draw.
std::vector<Draw> case_draws(const ModeCase& m, int granularity, int scalex, int scaley, int flips, bool pri,
                             int raw_base = 0x1e0) {
  const ClipRect clip{2, 36, 1, 25};
  const bool raw = pen_mode_is_raw(m.mode);
  const uint32_t t = m.mode == 6 ? key_value(granularity) : m.trans;
  const int color = raw ? raw_base : 1 + kColours;  // a remap colour wraps to 1
  std::vector<Draw> out;
  const int pos[][2] = {{-5, -3}, {12, 6}, {27, 17}, {18, 11}};
  for (int k = 0; k < 4; k++)
    out.push_back({k % 3, color, (flips ^ k) & 1, ((flips ^ k) >> 1) & 1, pos[k][0], pos[k][1], clip, m.mode, t,
                   scalex, scaley, pri, 0x00f0f00fu});
  return out;
}

// Priority bytes: every level, bits 5 and 6 here and there, and shadow
// marks on about one byte in five.
uint8_t pri_pattern(int x, int y) {
  return static_cast<uint8_t>((x * 7 + y * 3) % 32 | ((x + y) % 3 == 0 ? 0x40 : 0) | ((x * y) % 5 == 1 ? 0x80 : 0));
}

const ModeCase kModes[] = {{2, 0},  {3, 5},  {4, 0x80000021}, {6, 0},      {7, 9},
                          {8, 4},  {10, 3}, {11, 0x0507},    {11, 0x0303}, {12, 2}};
// Scales in x and y alike and apart, with one that is no simple fraction.
const int kScales[][2] = {{0x8000, 0x8000},  {0xc000, 0xc000},  {0x18000, 0x18000}, {0x20000, 0x20000},
                          {0x18000, 0x8000}, {0xc000, 0x20000}, {0x13579, 0xe4c3}};
const int kOrientations[] = {0, ROT90, ORIENTATION_FLIP_Y};

std::string case_name(int mode, uint32_t trans, int storage, const int* scale, int o, int flips, int pri) {
  return "mode " + std::to_string(mode) + " trans " + std::to_string(trans) + (storage & 1 ? " packed" : "") +
         (storage & 2 ? " swapped" : "") + " scale " + std::to_string(scale[0]) + "x" + std::to_string(scale[1]) +
         " orientation " + std::to_string(o) + " flips " + std::to_string(flips) + (pri ? " pri" : "");
}

TEST_F(ZoomTest, EveryDepthMatchesTheModel) {
  for (int depth : {8, 16, 32}) {
    use_depth(depth);
    for (const ModeCase& m : kModes)
      for (int alpha = 0; alpha < ((m.mode == 11 || m.mode == 12) ? 2 : 1); alpha++) {
        alpha_enabled = alpha;  // without it modes 11 and 12 draw as mode 2
        // Alpha rows that let both colours show.
        alpha_source_row = alpha_tables[alpha ? 160 : 256];
        alpha_dest_row = alpha_tables[alpha ? 96 : 0];
        for (int storage = 0; storage < 4; storage++) {
          Elements el(7, 6, storage & 1, storage & 2, 3);
          shape(el);
          el.set.colortable = pal.data();
          const World w{depth, &el, pal.data()};
          for (const auto& s : kScales)
            for (int o : kOrientations)
              for (int flips = 0; flips < 4; flips++)
                for (int pri = 0; pri < 2; pri++) {
                  SCOPED_TRACE("depth " + std::to_string(depth) + (alpha ? " alpha " : " ") +
                               case_name(m.mode, m.trans, storage, s, o, flips, pri));
                  Machine->orientation = o;
                  // Shadows on a palettised screen; none on half the priority-free draws.
                  palette_shadow_lookup = (pri || flips < 2) ? shadows.data() : nullptr;
                  shadow_mark_disabled = pri && flips == 3;  // a shadow pixel then clears the mark
                  Bitmap* bm = screen(40, 28, depth);
                  Bitmap* ref = screen(40, 28, depth);
                  Bitmap* pb = screen(40, 28, 8);
                  Bitmap* pref = screen(40, 28, 8);
                  priority_layer = pb;
                  for (int y = 0; y < bm->height; y++)
                    for (int x = 0; x < bm->width; x++) {
                      const uint32_t bg = pen_of(depth, (x * 3 + y * 5) % 192) ^ (depth == 32 ? 0xff000000u : 0u);
                      write(bm, x, y, bg);
                      write(ref, x, y, bg);
                      zolt_test::pixel<uint8_t>(pb, x, y) = zolt_test::pixel<uint8_t>(pref, x, y) = pri_pattern(x, y);
                    }
                  Bitmap* blank = screen(40, 28, depth);
                  std::memcpy(zolt_test::bitmap_storage_begin(blank), zolt_test::bitmap_storage_begin(bm),
                              zolt_test::bitmap_storage_bytes(bm));
                  for (const Draw& d : case_draws(m, el.set.granularity, s[0], s[1], flips, pri)) {
                    draw(d, bm, el);
                    model(w, d, ref, pref);
                  }
                  EXPECT_TRUE(same_storage(bm, ref));
                  EXPECT_TRUE(same_storage(pb, pref));
                  if (!same_storage(bm, ref)) {
                    for (int y = 0; y < bm->height; y++)
                      for (int x = 0; x < bm->width; x++)
                        if (read(bm, x, y) != read(ref, x, y)) {
                          ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex
                                        << read(bm, x, y) << " model " << read(ref, x, y);
                          y = bm->height;
                          break;
                        }
                  }
                  // Every draw shows, except the alpha modes at depth 8, which draw nothing.
                  const bool shows = !(depth == 8 && alpha);
                  EXPECT_EQ(!same_storage(bm, blank), shows);
                  free_bitmap(blank);
                  free_bitmap(pref);
                  free_bitmap(pb);
                  free_bitmap(ref);
                  free_bitmap(bm);
                  if (HasFailure()) return;
                }
        }
      }
  }
}

// Where the rules of the depths agree (no shadows, no alpha, pen-table
// entries 0 and 1, raw values below 256), the three depths draw the same
// picture in colours and leave the same priority bytes.
TEST_F(ZoomTest, EightAndThirtyTwoBitPicturesEqualTheSixteenBitOneInColours) {
  palette_shadow_lookup = nullptr;
  alpha_enabled = 0;
  for (int p = 0; p < 256; p++) pen_draw_mode_table[p] = static_cast<uint8_t>(p % 3 == 1 ? 0 : 1);
  // The colour of each stored value: [raw][depth / 16]; raw values are colours themselves.
  std::map<uint32_t, int> colours_of[2][3];
  for (int depth : {8, 16, 32})
    for (int i = 0; i < 256; i++) {
      colours_of[0][depth / 16][cut(depth, pen_of(depth, i))] = i;
      colours_of[1][depth / 16][static_cast<uint32_t>(i)] = i;
    }
  for (const ModeCase& m : kModes)
    for (int storage = 0; storage < 4; storage++) {
      Elements el(7, 6, storage & 1, storage & 2, 3);
      shape(el);
      const bool raw = pen_mode_is_raw(m.mode);
      for (const auto& s : kScales)
        for (int o : kOrientations)
          for (int flips = 0; flips < 4; flips++)
            for (int pri = 0; pri < 2; pri++) {
              SCOPED_TRACE(case_name(m.mode, m.trans, storage, s, o, flips, pri));
              Machine->orientation = o;
              std::vector<int> colours16;
              std::vector<uint8_t> pri16;
              for (int depth : {16, 8, 32}) {
                use_depth(depth);
                el.set.colortable = pal.data();
                const std::map<uint32_t, int>& colour_of = colours_of[raw][depth / 16];
                Bitmap* bm = screen(40, 28, depth);
                Bitmap* pb = screen(40, 28, 8);
                priority_layer = pb;
                for (int y = 0; y < bm->height; y++)
                  for (int x = 0; x < bm->width; x++) {
                    const int bg = (x * 3 + y * 5) % 64 + 0x80;
                    write(bm, x, y, raw ? static_cast<uint32_t>(bg) : pen_of(depth, bg));
                    zolt_test::pixel<uint8_t>(pb, x, y) = pri_pattern(x, y);
                  }
                for (const Draw& d : case_draws(m, el.set.granularity, s[0], s[1], flips, pri, 0x40)) draw(d, bm, el);
                std::vector<int> colours;
                std::vector<uint8_t> pris;
                for (int y = 0; y < bm->height; y++)
                  for (int x = 0; x < bm->width; x++) {
                    const auto it = colour_of.find(read(bm, x, y));
                    colours.push_back(it == colour_of.end() ? -1 : it->second);
                    pris.push_back(zolt_test::pixel<uint8_t>(pb, x, y));
                  }
                if (depth == 16) {
                  colours16 = colours;
                  pri16 = pris;
                  EXPECT_EQ(std::count(colours.begin(), colours.end(), -1), 0);
                } else {
                  EXPECT_EQ(colours, colours16) << "depth " << depth;
                  EXPECT_EQ(pris, pri16) << "depth " << depth;
                }
                free_bitmap(pb);
                free_bitmap(bm);
              }
              if (HasFailure()) return;
            }
    }
}

// Mode 11 names its blended pen in the value's second byte; a pen beyond the
// set's colours is none of the element's, and its colour is never read
// (the colour table here ends with the last colour drawn).
TEST_F(ZoomTest, ABlendedPenBeyondTheSetReadsNoColour) {
  alpha_enabled = 1;
  const ClipRect clip{0, 15, 0, 15};
  // Zoomed, on a packed set; then at 1:1 through the plain element movers
  // (which refuse mode 11 on packed sets), with the pen beyond the 48 pens
  // of a byte set.
  for (const bool zoomed : {true, false}) {
    SCOPED_TRACE(zoomed ? "zoomed" : "1:1");
    Elements el(7, 6, zoomed, false, 3);
    shape(el);
    std::vector<uint32_t> table(static_cast<size_t>(kColours) * el.set.granularity);
    for (size_t i = 0; i < table.size(); i++) table[i] = pen_of(32, static_cast<int>(i));
    el.set.colortable = table.data();
    Bitmap* bm = make_bitmap(16, 16, 32);
    Bitmap* ref = make_bitmap(16, 16, 32);
    if (zoomed) {
      drawgfxzoom(bm, &el.set, 1, kColours - 1, 0, 0, 1, 2, &clip, PEN_MODE_ALPHA_ONE_PEN, 0xf003, 0x18000, 0x20000);
      drawgfxzoom(ref, &el.set, 1, kColours - 1, 0, 0, 1, 2, &clip, PEN_MODE_TRANSPARENT_PEN, 3, 0x18000, 0x20000);
    } else {
      drawgfx(bm, &el.set, 1, kColours - 1, 0, 0, 1, 2, &clip, PEN_MODE_ALPHA_ONE_PEN, 0xf003);
      drawgfx(ref, &el.set, 1, kColours - 1, 0, 0, 1, 2, &clip, PEN_MODE_TRANSPARENT_PEN, 3);
    }
    EXPECT_TRUE(same_storage(bm, ref));
    EXPECT_NE(read(bm, 2, 3), 0u);
    free_bitmap(ref);
    free_bitmap(bm);
  }
}

}  // namespace
