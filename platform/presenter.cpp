#include "platform/presenter.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <vector>

#include "platform/allegro_start.h"
#include "platform/png_dump.h"
#include "platform/vesa.h"
#include "platform/vga.h"

namespace pcmodel {

namespace {

struct Presenter {
  Sink sink = Sink::none;
  bool chosen = false;
  std::string png_path;
  Image image;
  int frames = 0;
  // The window.
  bool window_open = false;
  int window_w = 0, window_h = 0;
  BITMAP* picture = nullptr;  // 32-bit memory bitmap of the picture's size
  int picture_w = 0, picture_h = 0;  // of the picture it holds (0: none yet)
};

Presenter& state() {
  static Presenter p;
  return p;
}

// Expands 5- and 6-bit components to 8 bits by repeating their top bits.
inline uint32_t expand5(uint32_t c) { return c << 3 | c >> 2; }
inline uint32_t expand6(uint32_t c) { return c << 2 | c >> 4; }

template <bool is565>
void convert_16(const uint16_t* src, uint32_t* dst, int n) {
  int x = 0;
  const __m128i m31 = _mm_set1_epi16(31), mg = _mm_set1_epi16(is565 ? 63 : 31);
  for (; x + 8 <= n; x += 8) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    __m128i r = is565 ? _mm_srli_epi16(p, 11) : _mm_and_si128(_mm_srli_epi16(p, 10), m31);
    __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), mg);
    __m128i b = _mm_and_si128(p, m31);
    r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    g = is565 ? _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4))
              : _mm_or_si128(_mm_slli_epi16(g, 3), _mm_srli_epi16(g, 2));
    b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_unpacklo_epi16(gb, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), _mm_unpackhi_epi16(gb, r));
  }
  for (; x < n; x++) {
    uint32_t p = src[x];
    uint32_t r = is565 ? p >> 11 : (p >> 10) & 31;
    uint32_t g = is565 ? expand6((p >> 5) & 63) : expand5((p >> 5) & 31);
    dst[x] = expand5(r) << 16 | g << 8 | expand5(p & 31);
  }
}

// A VESA mode shows as many pixels a line as the CRT controller's
// character clocks say (a 15.75 kHz driver widens them), within the scan
// line.
int shown_width(const dos::Screen& s) {
  const int crtc_width = (vga().crtc[0x01] + 1) * 8;
  return crtc_width > s.w && crtc_width <= s.virtual_w - display_start_x() ? crtc_width : s.w;
}

void capture_vesa(const dos::Screen& s, Image& out) {
  const int width = shown_width(s);
  out.resize(width, s.h);
  const int sx = display_start_x(), sy = display_start_y();
  uint32_t lut[256];
  if (s.depth == 8) {
    const VgaDevice& v = vga();
    for (int i = 0; i < 256; i++)
      lut[i] = dac_to_8bit(v.dac[i][0]) << 16 | dac_to_8bit(v.dac[i][1]) << 8 | dac_to_8bit(v.dac[i][2]);
  }
  for (int y = 0; y < s.h; y++) {
    const uint8_t* line = framebuffer_line(sy + y) + size_t(sx) * size_t(s.bytes_per_pixel);
    uint32_t* dst = &out.pixels[size_t(y) * size_t(width)];
    switch (s.depth) {
      case 8:
        for (int x = 0; x < width; x++) dst[x] = lut[line[x]];
        break;
      case 15:
        convert_16<false>(reinterpret_cast<const uint16_t*>(line), dst, width);
        break;
      case 16:
        convert_16<true>(reinterpret_cast<const uint16_t*>(line), dst, width);
        break;
      default:
        std::memcpy(dst, line, size_t(width) * 4);
        for (int x = 0; x < width; x++) dst[x] &= 0xFFFFFF;
        break;
    }
  }
}

void close_window() {
  Presenter& p = state();
  if (p.picture) destroy_bitmap(p.picture);
  p.picture = nullptr;
  p.picture_w = p.picture_h = 0;
  if (p.window_open) ::set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  p.window_open = false;
  p.window_w = p.window_h = 0;
}

bool x_display_set() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// Opens (or resizes) the window for the picture; false when it cannot.
bool window_for(const Image& image) {
  Presenter& p = state();
  int scale = image.width < 640 ? 2 : 1;
  int w = image.width * scale, h = image.height * scale;
  if (p.window_open && p.window_w == w && p.window_h == h) return true;
  close_window();
  if (!platform_allegro_running() || platform_allegro_headless() || !x_display_set()) return false;
  ::set_color_depth(desktop_color_depth());
  if (::set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0) return false;
  set_window_title("zolt");
  p.picture = create_bitmap_ex(32, image.width, image.height);
  if (!p.picture) {
    ::set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return false;
  }
  p.window_open = true;
  p.window_w = w;
  p.window_h = h;
  return true;
}

// Only the lines that changed since the last picture go to the window (a
// paused game shows the same picture every frame); the window keeps what
// it was given.
void show_in_window(const Image& image) {
  if (image.width <= 0 || image.height <= 0 || !window_for(image)) return;
  Presenter& p = state();
  // A new window's picture holds nothing shown yet.
  const bool reopened = p.picture_w != image.width || p.picture_h != image.height;
  const bool native = _rgb_r_shift_32 == 16 && _rgb_g_shift_32 == 8 && _rgb_b_shift_32 == 0;
  const size_t row_bytes = size_t(image.width) * 4;
  std::vector<uint32_t> row(native ? 0 : size_t(image.width));
  int first = -1, last = -1;
  for (int y = 0; y < image.height; y++) {
    const uint32_t* src = &image.pixels[size_t(y) * size_t(image.width)];
    uint32_t* dst = reinterpret_cast<uint32_t*>(p.picture->line[y]);
    const uint32_t* want = src;
    if (!native) {
      for (int x = 0; x < image.width; x++)
        row[size_t(x)] = uint32_t(makecol32(src[x] >> 16 & 0xFF, src[x] >> 8 & 0xFF, src[x] & 0xFF));
      want = row.data();
    }
    if (!reopened && std::memcmp(dst, want, row_bytes) == 0) continue;
    std::memcpy(dst, want, row_bytes);
    if (first < 0) first = y;
    last = y;
  }
  p.picture_w = image.width;
  p.picture_h = image.height;
  if (first < 0) return;
  const int lines = last - first + 1;
  if (p.window_w == image.width) {
    blit(p.picture, ::screen, 0, first, 0, first, image.width, lines);
  } else {
    const int scale = p.window_w / image.width;
    stretch_blit(p.picture, ::screen, 0, first, image.width, lines, 0, first * scale, p.window_w, lines * scale);
  }
}

}  // namespace

bool presenter_setup(Sink sink, const std::string& png_path) {
  Presenter& p = state();
  if (p.sink == Sink::window && sink != Sink::window) close_window();
  p.chosen = true;
  p.png_path = png_path;
  p.frames = 0;
  p.image = Image{};
  if (sink == Sink::window) {
    if (!x_display_set() || platform_allegro_start() != 0 || platform_allegro_headless()) {
      p.sink = Sink::none;
      return false;
    }
  }
  p.sink = sink;
  return true;
}

Sink presenter_sink() { return state().sink; }

int presenter_open() {
  Presenter& p = state();
  if (p.chosen) return 0;
  if (!presenter_setup(Sink::window)) {
    p.chosen = false;
    std::fprintf(stderr, "No X display to open the game's window on (DISPLAY is not set or cannot be reached)\n");
    return 1;
  }
  return 0;
}

bool capture_surface(Image& out) {
  const dos::Screen* s = dos::screen;
  if (!s) return false;
  if (dos::gfx_driver_id() == dos::GFX_DRIVER_VGA)
    vga().render(out);
  else
    capture_vesa(*s, out);
  return true;
}

void present() {
  Presenter& p = state();
  if (p.sink == Sink::none) return;
  if (!capture_surface(p.image)) return;
  p.frames++;
  switch (p.sink) {
    case Sink::window:
      show_in_window(p.image);
      break;
    case Sink::png:
      write_png(p.png_path, p.image);
      break;
    default:
      break;
  }
}

void presenter_start_changed() { present(); }

void presenter_release_window() { close_window(); }

void presenter_mode_changed() {
  if (!dos::screen) close_window();
}

const Image& memory_sink_image() { return state().image; }
int presented_frames() { return state().frames; }
bool window_is_open() { return state().window_open; }
int window_width() { return state().window_w; }
int window_height() { return state().window_h; }

}  // namespace pcmodel
