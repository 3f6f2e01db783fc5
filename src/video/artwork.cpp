// Artwork: loading PNG pictures as backdrops and overlays, building overlays
// from coloured shapes, and composing either over the game's picture.
#include "video/artwork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "options.h"
#include "video/palette.h"
#include "video/png.h"

// Null while no such artwork is loaded, which is what artwork_in_use and artwork_compose test.
// artwork_free_all releases both.
Artwork* artwork_backdrop = nullptr;
Artwork* artwork_overlay = nullptr;

namespace {

// Shared by backdrop and overlay: whichever is loaded first allocates it at its own size, and
// artwork_free_all destroys it.
Bitmap* output_bitmap = nullptr;

// Depths 15 and 16 both use 16-bit cells and fall to the default case. Neither this nor set()
// checks bounds, so callers clip first.
uint32_t get(const Bitmap* b, int x, int y) {
  switch (b->depth) {
    case 8: return static_cast<const uint8_t*>(b->line[y])[x];
    case 32: return static_cast<const uint32_t*>(b->line[y])[x];
    default: return static_cast<const uint16_t*>(b->line[y])[x];
  }
}
void set(Bitmap* b, int x, int y, uint32_t v) {
  switch (b->depth) {
    case 8: static_cast<uint8_t*>(b->line[y])[x] = static_cast<uint8_t>(v); break;
    case 32: static_cast<uint32_t*>(b->line[y])[x] = v; break;
    default: static_cast<uint16_t*>(b->line[y])[x] = static_cast<uint16_t>(v); break;
  }
}
void fill(Bitmap* b, uint32_t v) {
  for (int y = 0; y < b->height; y++)
    for (int x = 0; x < b->width; x++) set(b, x, y, v);
}
// A pixel given in the game's coordinates: swap X/Y, then the flips.
void set_game(Bitmap* b, int x, int y, uint32_t v) {
  // The flips use the bitmap's own width and height, so they must follow the swap. With swap and
  // flip X on a bitmap 224 wide, game pixel (10, 20) becomes (20, 10) and then (203, 10). Pixels
  // that land outside are dropped.
  const int o = Machine->orientation;
  if (o & ORIENTATION_SWAP_XY) std::swap(x, y);
  if (o & ORIENTATION_FLIP_X) x = b->width - 1 - x;
  if (o & ORIENTATION_FLIP_Y) y = b->height - 1 - y;
  if (x >= 0 && y >= 0 && x < b->width && y < b->height) set(b, x, y, v);
}

int screen_depth() { return Machine->color_depth; }

// Guns must already be 0-31, since nothing is masked: a larger value would spill into its
// neighbour. Red is in bits 10-14, so (31, 0, 31) gives 0x7C1F.
uint32_t rgb15(int r, int g, int b) { return static_cast<uint32_t>((r << 10) | (g << 5) | b); }
// The shift is 10 for red, 5 for green and 0 for blue.
int gun15(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 31); }

std::string png_file_name(const char* name) {
  std::string file = name;
  if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".png") != 0) file += ".png";
  return file;
}

// The caller closes the returned handle with osd_fclose; null means the picture could not be
// opened.
FakeFileHandle* open_picture(const char* name) {
  const std::string file = png_file_name(name);
  FakeFileHandle* f = osd_fopen(Machine->game ? Machine->game->name : nullptr, file.c_str(), FILETYPE_ARTWORK, 0);
  if (!f) log_printf("Unable to open PNG %s\n", name);
  return f;
}

// Nearest-pixel stretch of a whole picture over a whole bitmap, in 16.16.
void stretch(Bitmap* dest, const Bitmap* src) {
  // The step is rounded down, so the last source index stays inside the picture: from 320 to 640
  // pixels the step is 32768, and x = 639 reads source pixel 319. 64-bit products keep large sizes
  // from overflowing.
  const int64_t incx = static_cast<int64_t>(src->width) * 65536 / dest->width;
  const int64_t incy = static_cast<int64_t>(src->height) * 65536 / dest->height;
  for (int y = 0; y < dest->height; y++) {
    const int sy = static_cast<int>((y * incy) >> 16);
    for (int x = 0; x < dest->width; x++) set(dest, x, y, get(src, static_cast<int>((x * incx) >> 16), sy));
  }
}

// Depth 16: the 32768 colours of the artwork's pens, and the base as pens.
void make_pens_and_base(Artwork* a, uint32_t first_pen) {
  // At depth 16 a bitmap cell holds a pen number, so colour c is drawn as pen first_pen + c.
  // Repeating the top bits spreads 5-bit guns over the full 8-bit range: 31 becomes 255 and 16
  // becomes 132. The image itself keeps plain colours, which artwork_build_overlay_table reads
  // later.
  if (screen_depth() == 16) {
    a->first_pen = first_pen;
    for (int r = 0; r < 32; r++)
      for (int g = 0; g < 32; g++)
        for (int b = 0; b < 32; b++)
          palette_set_color(static_cast<int>(first_pen + rgb15(r, g, b)), static_cast<uint8_t>((r << 3) | (r >> 2)),
                            static_cast<uint8_t>((g << 3) | (g >> 2)), static_cast<uint8_t>((b << 3) | (b >> 2)));
    for (int y = 0; y < a->image->height; y++)
      for (int x = 0; x < a->image->width; x++) set(a->base, x, y, get(a->image, x, y) + first_pen);
  } else {
    // At other depths cells hold colours directly, and an offset of 0 lets the shared code add
    // first_pen regardless.
    a->first_pen = 0;
    for (int y = 0; y < a->image->height; y++)
      for (int x = 0; x < a->image->width; x++) set(a->base, x, y, get(a->image, x, y));
  }
}

// Takes a hue in degrees and saturation and value from 0 to 1. Hue 120 at full saturation and
// value falls in sector 2 with f = 0, giving pure green, 0x3E0.
uint32_t hsv_to_rgb15(double h, double s, double v) {
  double r = v, g = v, b = v;
  if (s > 0) {
    const double sector = h / 60.0;
    // The remainder brings a hue of 360 back to sector 0.
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const double f = sector - std::floor(sector);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
  }
  return rgb15(static_cast<int>(r * 31), static_cast<int>(g * 31), static_cast<int>(b * 31));
}

void rgb15_to_hsv(uint32_t c, double* h, double* s, double* v) {
  const double r = gun15(c, 10) / 31.0, g = gun15(c, 5) / 31.0, b = gun15(c, 0) / 31.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  *v = mx;
  *s = mx == mn ? 0 : (mx - mn) / mx;
  // Greys have no hue, and leaving here avoids dividing by a zero difference below. Black also
  // ends here, with saturation 0.
  if (mx == mn) {
    *h = 0;
    return;
  }
  const double d = mx - mn;
  if (mx == r) *h = 60 * (g - b) / d;
  else if (mx == g) *h = 60 * (2 + (b - r) / d);
  else *h = 60 * (4 + (r - g) / d);
  // Red-dominant colours with more blue than green come out negative: (31, 0, 31) gives -60,
  // stored as 300.
  if (*h < 0) *h += 360;
}

// The luminance 0-255 of 8-bit guns, or 0-31 of 5-bit ones.
int luminance(int r, int g, int b) { return (222 * r + 707 * g + 71 * b) / 1000; }

// Luminances by pixel value, unset at the start of every draw.
struct LuminanceCache {
  // -1 marks an unset entry, which reset() gets by filling every byte with 0xFF. Real luminances
  // are 0 to 255, so the sign alone tells them apart.
  int16_t value[65536];
  // The latest pixel value found black, which lets the draw loops skip runs of background without
  // a table lookup. The start value is beyond any 16-bit pixel and so matches none.
  uint32_t last_black = 0xFFFFFFFF;
  void reset() {
    std::memset(value, 0xFF, sizeof(value));
    last_black = 0xFFFFFFFF;
  }
  // depth 15: the pixel's 5-bit guns; depth 16: the pen's 8-bit RGB.
  int of(uint32_t pixel, int depth) {
    int16_t& l = value[pixel & 0xFFFF];
    if (l < 0) {
      if (depth == 15) {
        l = static_cast<int16_t>(luminance(gun15(pixel, 10), gun15(pixel, 5), gun15(pixel, 0)));
      } else {
        uint8_t r, g, b;
        palette_color_get(static_cast<int>(pixel), &r, &g, &b);
        l = static_cast<int16_t>(luminance(r, g, b));
      }
    }
    if (l == 0) last_black = pixel;
    return l;
  }
};
// Over 128 KB, so it lives on the heap; the first draw that needs it creates it and
// artwork_free_all deletes it.
LuminanceCache* cache = nullptr;

LuminanceCache& fresh_cache() {
  if (!cache) cache = new LuminanceCache;
  // A pen's colour may have changed since the last draw, so old luminances cannot be reused.
  cache->reset();
  return *cache;
}

// Mixes colours as stacked filters do, by adding what each one takes away from white. Yellow (31,
// 31, 0) with cyan (0, 31, 31) takes away 31, 0 and 31, leaving green. White takes nothing away
// and leaves the old colour unchanged.
void merge_pixel(Artwork* a, int x, int y, uint32_t colour, uint32_t alpha) {
  const uint32_t old = get(a->image, x, y);
  int v[3];
  int largest = 0;
  for (int i = 0; i < 3; i++) {
    v[i] = 62 - gun15(old, 10 - 5 * i) - gun15(colour, 10 - 5 * i);
    largest = std::max(largest, v[i]);
  }
  // When more than all the light would be removed, the three amounts are scaled so that the
  // largest is 31, which keeps their ratio. Pure red over pure red gives 0, 62, 62, scaled to 0,
  // 31, 31, and stays red.
  if (largest > 31)
    for (int& g : v) g = g * 31 / largest;
  set(a->image, x, y, rgb15(31 - v[0], 31 - v[1], 31 - v[2]));
  set(a->alpha, x, y, std::min<uint32_t>(255, get(a->alpha, x, y) + alpha));
}

// On failure this releases every artwork, including the one passed in. A caller that goes on using
// its pointer must first check that the global is still set.
void allocate_output(const Artwork* a) {
  if (output_bitmap) return;
  output_bitmap = osd_alloc_bitmap(a->base->width, a->base->height, -screen_depth());
  if (!output_bitmap) {
    artwork_free_all();
    log_printf("Not enough memory for artwork!\n");
  }
}

}  // namespace

// Returns 1 with bitmaps the caller must destroy, or 0 with both pointers null. *alpha also stays
// null on success when the picture has no transparency.
int artwork_load_png(const char* name, Bitmap** image, Bitmap** alpha, PngInfo* p) {
  *image = nullptr;
  *alpha = nullptr;
  FakeFileHandle* f = open_picture(name);
  if (!f) return 0;
  const int loaded = png_load(f, p);
  osd_fclose(f);
  if (!loaded) return 0;
  if (p->bit_depth > 8) {
    log_printf("Unsupported bit depth %i (8 bit max.)\n", p->bit_depth);
    return 0;
  }
  if (p->interlace_method != 0) {
    log_printf("Interlace unsupported\n");
    return 0;
  }
  // The accepted types are RGB (2), palette (3) and RGB with alpha (6); grey pictures are refused.
  if (p->color_type != 2 && p->color_type != 3 && p->color_type != 6) {
    log_printf("Unsupported color type %i \n", p->color_type);
    return 0;
  }
  const bool indexed = p->color_type == 3;
  if (indexed) {
    // Unpacks indexed pixels to one byte each, which the step of 1 below relies on.
    png_expand_to_8bit(p);
    png_drop_unused_pens(p);
  }
  const int w = static_cast<int>(p->width), h = static_cast<int>(p->height);
  *image = bitmap_create_screen_depth(w, h);
  const bool has_alpha = p->color_type == 6 || (indexed && p->num_trans > 0);
  if (has_alpha) *alpha = osd_alloc_bitmap(w, h, 8);
  if (!*image || (has_alpha && !*alpha)) {
    // Reached when either allocation fails, so the one that succeeded is given back as well.
    bitmap_destroy(*image);
    bitmap_destroy(*alpha);
    *image = *alpha = nullptr;
    log_printf("Unable to allocate memory for artwork\n");
    return 0;
  }
  const bool depth32 = screen_depth() == 32;
  const int step = indexed ? 1 : p->color_type == 6 ? 4 : 3;
  for (int y = 0; y < h; y++) {
    const uint8_t* row = p->image.data() + static_cast<size_t>(y) * p->rowbytes;
    for (int x = 0; x < w; x++) {
      const uint8_t* px = row + static_cast<size_t>(x) * step;
      uint8_t r, g, b;
      uint32_t a = 255;
      if (indexed) {
        const uint32_t index = px[0];
        const size_t at = 3u * index;
        // An index beyond the palette is drawn black instead of reading past its end.
        r = at + 2 < p->palette.size() ? p->palette[at] : 0;
        g = at + 2 < p->palette.size() ? p->palette[at + 1] : 0;
        b = at + 2 < p->palette.size() ? p->palette[at + 2] : 0;
        // A PNG transparency table may be shorter than the palette; indices without an entry keep
        // the opaque 255.
        if (index < p->num_trans && index < p->trans.size()) a = p->trans[index];
      } else {
        r = px[0], g = px[1], b = px[2];
        if (step == 4) a = px[3];
      }
      // Depth 32 packs 8 bits per gun, the others drop the low three bits: a red of 200 becomes 25
      // in bits 10-14.
      const uint32_t colour = depth32 ? (uint32_t{r} << 16 | uint32_t{g} << 8 | b)
                                      : ((r & 0xF8u) << 7) | ((g & 0xF8u) << 2) | (b >> 3);
      // Picture pixels are placed like game pixels, so the artwork turns and flips with the
      // screen.
      set_game(*image, x, y, colour);
      if (*alpha) set_game(*alpha, x, y, a);
    }
  }
  return 1;
}

void artwork_create(int width, int height, Artwork** out) {
  // Zeroed memory lets artwork_release handle a partly built artwork, and every failure leaves
  // *out null. The base and bright bitmaps are not filled here; the loaders do that.
  Artwork* a = static_cast<Artwork*>(std::calloc(1, sizeof(Artwork)));
  *out = a;
  if (!a) {
    log_printf("Not enough memory for artwork!\n");
    return;
  }
  const int depth = screen_depth();
  a->base = osd_alloc_bitmap(width, height, -depth);
  a->bright = osd_alloc_bitmap(width, height, -depth);
  a->alpha = osd_alloc_bitmap(width, height, -8);
  a->image = osd_alloc_bitmap(width, height, -depth);
  if (!a->base || !a->bright || !a->alpha || !a->image) {
    log_printf("Not enough memory for artwork!\n");
    artwork_release(out);
    return;
  }
  fill(a->alpha, 0);
  fill(a->image, 0);
  // One 32-bit entry per pixel, laid out row by row; artwork_build_overlay_table describes an
  // overlay's pixels in it.
  a->blend_table = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * height, sizeof(uint32_t)));
  if (!a->blend_table) {
    log_printf("Not enough memory.\n");
    artwork_release(out);
  }
}

// Takes the address of the owner's pointer in order to null it, so a second call does nothing.
void artwork_release(Artwork** out) {
  Artwork* a = *out;
  if (!a) return;
  bitmap_destroy(a->base);
  bitmap_destroy(a->bright);
  bitmap_destroy(a->alpha);
  bitmap_destroy(a->image);
  std::free(a->blend_table);
  std::free(a);
  *out = nullptr;
}

void artwork_load_file(const char* name, uint32_t first_pen, int width, int height, Artwork** out) {
  // With artwork switched off, or when the picture fails to load, *out is left untouched.
  if (!options.use_artwork) return;
  Bitmap* picture = nullptr;
  Bitmap* picture_alpha = nullptr;
  PngInfo info;
  if (!artwork_load_png(name, &picture, &picture_alpha, &info)) return;
  artwork_create(width, height, out);
  if (*out) {
    stretch((*out)->image, picture);
    // Without picture alpha, the zeros from artwork_create remain.
    if (picture_alpha) stretch((*out)->alpha, picture_alpha);
    make_pens_and_base(*out, first_pen);
  }
  bitmap_destroy(picture);
  bitmap_destroy(picture_alpha);
}

void artwork_open(Artwork** out, const char* name, uint32_t first_pen) {
  Bitmap* screen = Machine->screen_bitmap;
  artwork_load_file(name, first_pen, screen->width, screen->height, out);
}

void artwork_open_sized(Artwork** out, const char* name, uint32_t first_pen, int width, int height) {
  artwork_load_file(name, first_pen, width, height, out);
}

void artwork_load_backdrop(const char* name, int first_pen) {
  artwork_open(&artwork_backdrop, name, static_cast<uint32_t>(first_pen));
  // Comes last because a failed allocation frees the backdrop again.
  if (artwork_backdrop) allocate_output(artwork_backdrop);
}

void artwork_load_overlay(const char* name, int first_pen) {
  artwork_open(&artwork_overlay, name, static_cast<uint32_t>(first_pen));
  if (!artwork_overlay) return;
  // Needs the image, alpha and first_pen that artwork_open has just set, and replaces the plain
  // base made there.
  artwork_build_overlay_table(artwork_overlay);
  allocate_output(artwork_overlay);
}

int artwork_in_use() { return artwork_backdrop || artwork_overlay; }
Bitmap* artwork_output_bitmap() { return output_bitmap; }

void artwork_compose(Bitmap* output, Bitmap* game) {
  if (artwork_backdrop) artwork_draw_backdrop(output, game);
  if (artwork_overlay) artwork_draw_overlay(output, game);
}

void artwork_free_all() {
  if (artwork_backdrop || artwork_overlay) {
    bitmap_destroy(output_bitmap);
    // Nulled so that the next artwork loaded allocates an output of its own size.
    output_bitmap = nullptr;
  }
  artwork_release(&artwork_backdrop);
  artwork_release(&artwork_overlay);
  delete cache;
  cache = nullptr;
}

// Prepares each pixel for artwork_draw_overlay. The base bitmap gets the colour dimmed by alpha,
// as seen where the game is dark, and the bright bitmap the same hue and saturation at full value.
void artwork_build_overlay_table(Artwork* a) {
  const int w = a->image->width, h = a->image->height;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t c = get(a->image, x, y) & 0x7FFF;
      const uint32_t alpha = get(a->alpha, x, y);
      const uint32_t m = static_cast<uint32_t>(std::max({gun15(c, 10), gun15(c, 5), gun15(c, 0)}));
      // Packs the largest gun m in bits 24 and up, the level over a dark game pixel in bits 16-23,
      // and the colour below. For colour (31, 16, 0) with alpha 128, m is 31 and the dark level 31
      // * 16 / 31 = 16, so the entry is 0x1F107E00.
      a->blend_table[static_cast<size_t>(y) * w + x] = m << 24 | (m * (alpha / 8) / 31) << 16 | c;
      double hue, sat, val;
      rgb15_to_hsv(c, &hue, &sat, &val);
      set(a->base, x, y, a->first_pen + hsv_to_rgb15(hue, sat, val * alpha / 255));
      set(a->bright, x, y, a->first_pen + hsv_to_rgb15(hue, sat, 1));
    }
}

// Lays the backdrop down first and then adds the game's light to it gun by gun, capped at full
// brightness: guns of 20 and 15 give 31. Black game pixels leave the backdrop as it is.
void artwork_draw_backdrop(Bitmap* output, Bitmap* game) {
  const Artwork* a = artwork_backdrop;
  const int depth = screen_depth();
  for (int y = 0; y < output->height && y < a->base->height; y++)
    for (int x = 0; x < output->width && x < a->base->width; x++) set(output, x, y, get(a->base, x, y));
  const int w = std::min(game->width, output->width), h = std::min(game->height, output->height);
  if (depth == 15) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint32_t g = get(game, x, y);
        if (g == 0) continue;
        const uint32_t b = get(output, x, y);
        set(output, x, y,
            rgb15(std::min(31, gun15(g, 10) + gun15(b, 10)), std::min(31, gun15(g, 5) + gun15(b, 5)),
                  std::min(31, gun15(g, 0) + gun15(b, 0))));
      }
  } else if (depth == 16) {
    LuminanceCache& lum = fresh_cache();
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint32_t g = get(game, x, y);
        // The cheap comparison comes first. Black means a luminance that rounds down to 0, so a
        // blue of 14 alone counts too: 71 * 14 / 1000 is 0.
        if (g == lum.last_black || lum.of(g, 16) == 0) continue;
        uint8_t r8, g8, b8;
        palette_color_get(static_cast<int>(g), &r8, &g8, &b8);
        // The output holds artwork pens here; taking first_pen off gives the 15-bit colour back,
        // and it is added again after the sum.
        const uint32_t b = get(output, x, y) - a->first_pen;
        set(output, x, y,
            a->first_pen + rgb15(std::min(31, r8 / 8 + gun15(b, 10)), std::min(31, g8 / 8 + gun15(b, 5)),
                                 std::min(31, b8 / 8 + gun15(b, 0))));
      }
  } else if (depth == 32) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint32_t g = get(game, x, y);
        if (g == 0) continue;
        const uint32_t b = get(output, x, y);
        uint32_t v = 0;
        // Each 8-bit channel is capped separately, so no carry reaches the next one.
        for (int s = 0; s <= 16; s += 8) v |= std::min<uint32_t>(255, ((g >> s) & 0xFF) + ((b >> s) & 0xFF)) << s;
        set(output, x, y, v);
      }
  }
}

void artwork_draw_overlay(Bitmap* output, Bitmap* game) {
  const Artwork* a = artwork_overlay;
  const int depth = screen_depth();
  // The blend table and the luminance cache work on 15-bit colours and 16-bit pixels; at other
  // depths the output is left untouched.
  if (depth != 15 && depth != 16) {
    log_printf("Color depth of %d not supported with overlays\n", depth);
    return;
  }
  const int w = std::min({game->width, output->width, a->base->width});
  const int h = std::min({game->height, output->height, a->base->height});
  // With first_pen at 2, only pens 0 and 1 lie below the artwork's, so a game pixel is simply on
  // or off and picks the bright or the base bitmap without blending.
  if (depth == 16 && a->first_pen == 2) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) set(output, x, y, get(game, x, y) ? get(a->bright, x, y) : get(a->base, x, y));
    return;
  }
  // The dimmed overlay goes down first; dark game pixels are skipped below and keep it.
  for (int y = 0; y < output->height && y < a->base->height; y++)
    for (int x = 0; x < output->width && x < a->base->width; x++) set(output, x, y, get(a->base, x, y));
  LuminanceCache& lum = fresh_cache();
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t g = get(game, x, y);
      if (g == lum.last_black) continue;
      int l = lum.of(g, depth);
      // Depth 16 luminances come from 8-bit guns; the shift brings them to the 0-31 that the blend
      // expects.
      if (depth == 16) l >>= 3;
      if (l <= 0) continue;
      const uint32_t entry = a->blend_table[static_cast<size_t>(y) * a->base->width + x];
      const int m = static_cast<int>(entry >> 24);
      const int d = static_cast<int>((entry >> 16) & 0xFF);
      const uint32_t c = entry & 0x7FFF;
      // Moves from the dark level d up to 31 as the game pixel brightens: d = 16 and l = 20 give
      // 16 + 15 * 20 / 31 = 25. Scaling by level / m then keeps the hue, so (31, 16, 0) becomes
      // (25, 12, 0).
      const int level = d + (31 - d) * l / 31;
      // A black overlay colour has m = 0 and nothing to scale, so it gives a grey of that level
      // and avoids the division.
      const uint32_t out = m == 0 ? rgb15(level, level, level)
                                  : rgb15(gun15(c, 10) * level / m, gun15(c, 5) * level / m, gun15(c, 0) * level / m);
      set(output, x, y, (depth == 16 ? a->first_pen : 0) + out);
    }
}

// Returns a square bitmap of side 2 * radius that the caller destroys, or null for a radius below
// 1 or no memory. Its cells are 16 bits at any screen depth, so it can hold alpha values as well
// as colours.
Bitmap* artwork_make_circle(int radius, uint32_t colour, uint32_t background) {
  if (radius <= 0) return nullptr;
  Bitmap* b = osd_alloc_bitmap(2 * radius, 2 * radius, -16);
  if (!b) return nullptr;
  fill(b, background);
  auto span = [&](int y, int x0, int x1) {
    if (y < 0 || y >= b->height) return;
    for (int x = std::max(0, x0); x <= std::min(b->width - 1, x1); x++) set(b, x, y, colour);
  };
  // Steps x and y along one eighth of the circle, with err telling when y must shrink. The four
  // spans mirror each step to the other parts, filling whole rows. Radius 1 fills all of its 2 by
  // 2 square.
  int x = 0, y = radius, err = 1 - radius;
  while (x <= y) {
    span(radius + y - 1, radius - x, radius + x - 1);
    span(radius - y, radius - x, radius + x - 1);
    span(radius + x - 1, radius - y, radius + y - 1);
    span(radius - x, radius - y, radius + y - 1);
    if (err < 0) {
      err += 2 * x + 3;
    } else {
      err += 2 * (x - y) + 5;
      y--;
    }
    x++;
  }
  return b;
}

// x0 and y0 give the piece's top left corner in the image, and parts outside the image are
// skipped. Without an alpha bitmap the image's alpha stays as it is.
void artwork_merge_overlay_piece(Artwork* a, Bitmap* colour, Bitmap* alpha, int x0, int y0) {
  for (int y = 0; y < colour->height; y++)
    for (int x = 0; x < colour->width; x++) {
      const int tx = x0 + x, ty = y0 + y;
      if (tx < 0 || ty < 0 || tx >= a->image->width || ty >= a->image->height) continue;
      merge_pixel(a, tx, ty, get(colour, x, y), alpha ? get(alpha, x, y) : 0);
    }
}

void artwork_overlay_from_table(const ArtworkPiece* pieces, uint32_t first_pen) {
  Bitmap* screen = Machine->screen_bitmap;
  artwork_create(screen->width, screen->height, &artwork_overlay);
  Artwork* a = artwork_overlay;
  if (!a) return;
  // Starts from clear white with alpha 0, on which the first piece merged shows in its own colour.
  fill(a->image, 0x7FFF);
  fill(a->alpha, 0);
  allocate_output(a);
  // allocate_output may have freed the overlay, which would leave a dangling, so the global is
  // tested again.
  if (!artwork_overlay) return;
  // A negative x ends the table. Pieces apply in order, and where two blended ones overlap their
  // alphas add up: 24 and 24 give 48.
  for (const ArtworkPiece* p = pieces; p->x >= 0; p++) {
    const uint32_t colour = rgb15(p->r >> 3, p->g >> 3, p->b >> 3);
    const uint32_t alpha = p->alpha == ARTWORK_ALPHA_DEFAULT ? 24 : static_cast<uint32_t>(p->alpha);
    // A y2 of 0 or more makes a rectangle whose corners are both included. A negative y2 makes a
    // circle centred on x, y with its radius in x2.
    if (p->y2 >= 0) {
      for (int y = p->y; y <= p->y2; y++)
        for (int x = p->x; x <= p->x2; x++)
          if (x >= 0 && y >= 0 && x < a->image->width && y < a->image->height) merge_pixel(a, x, y, colour, alpha);
      continue;
    }
    const int radius = p->x2;
    const bool opaque = p->y2 == ARTWORK_CIRCLE_OPAQUE;
    // The area around the disc must not show. An opaque disc marks it with 0xFFFF, which no 15-bit
    // colour equals; a blended one uses white with alpha 0, which merging leaves without effect.
    Bitmap* disc = artwork_make_circle(radius, colour, opaque ? 0xFFFF : 0x7FFF);
    Bitmap* disc_alpha = artwork_make_circle(radius, alpha, opaque ? 0xFFFF : 0);
    if (disc && disc_alpha) {
      if (opaque) {
        for (int y = 0; y < disc->height; y++)
          for (int x = 0; x < disc->width; x++) {
            const int tx = p->x - radius + x, ty = p->y - radius + y;
            if (tx < 0 || ty < 0 || tx >= a->image->width || ty >= a->image->height) continue;
            if (get(disc, x, y) != 0xFFFF) set(a->image, tx, ty, get(disc, x, y));
            if (get(disc_alpha, x, y) != 0xFFFF) set(a->alpha, tx, ty, get(disc_alpha, x, y));
          }
      } else {
        artwork_merge_overlay_piece(a, disc, disc_alpha, p->x - radius, p->y - radius);
      }
    }
    bitmap_destroy(disc);
    bitmap_destroy(disc_alpha);
  }
  // Must precede the table, which adds the first_pen set here to its base and bright pixels.
  make_pens_and_base(a, first_pen);
  artwork_build_overlay_table(a);
}

int artwork_read_screen_location(const char* name, PngInfo* location) {
  FakeFileHandle* f = open_picture(name);
  if (!f) return 0;
  const int found = png_read_screen_location(f, location);
  osd_fclose(f);
  return found;
}

// The first piece must be a rectangle covering the whole screen the table was drawn for, as its x2
// + 1 and y2 + 1 are taken as the old size.
void artwork_scale_overlay_rect(ArtworkPiece* pieces, int width, int height) {
  if (pieces[0].x < 0) return;
  if (Machine->orientation & ORIENTATION_SWAP_XY) std::swap(width, height);
  // Both factors are computed before the loop, because the loop rewrites the first piece too. With
  // an old x2 of 255 and a new width of 512 the factor is 2.0, so x = 16 becomes 32.
  const int64_t sx = (static_cast<int64_t>(width) << 16) / (pieces[0].x2 + 1);
  const int64_t sy = (static_cast<int64_t>(height) << 16) / (pieces[0].y2 + 1);
  for (ArtworkPiece* p = pieces; p->x >= 0; p++) {
    p->x = static_cast<int>((p->x * sx) >> 16);
    // For a circle x2 is the radius, so it grows with the horizontal factor.
    p->x2 = static_cast<int>((p->x2 * sx) >> 16);
    p->y = static_cast<int>((p->y * sy) >> 16);
    // A negative y2 is a circle's kind rather than a coordinate and must survive unscaled.
    if (p->y2 >= 0) p->y2 = static_cast<int>((p->y2 * sy) >> 16);
  }
}
