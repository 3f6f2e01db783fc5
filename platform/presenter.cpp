#include "platform/presenter.h"

#include <allegro.h>
#include <xalleg.h>

#include <atomic>
#include <chrono>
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
  // Pacing of an unthrottled run: the window is drawn at most once a
  // refresh of the display.
  bool unthrottled = false;
  std::chrono::steady_clock::time_point last_shown{};
  int picture_w = 0, picture_h = 0;  // of the picture it holds (0: none yet)
  std::vector<uint32_t> row;         // a converted line on its way to the picture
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

// Converts the shown VESA picture (width x s.h) into the 32-bit lines that
// line_of(y) answers.
template <class LineOf>
void convert_vesa(const dos::Screen& s, int width, LineOf&& line_of) {
  const int sx = display_start_x(), sy = display_start_y();
  uint32_t lut[256];
  if (s.depth == 8) {
    const VgaDevice& v = vga();
    for (int i = 0; i < 256; i++)
      lut[i] = dac_to_8bit(v.dac[i][0]) << 16 | dac_to_8bit(v.dac[i][1]) << 8 | dac_to_8bit(v.dac[i][2]);
  }
  for (int y = 0; y < s.h; y++) {
    const uint8_t* line = framebuffer_line(sy + y) + size_t(sx) * size_t(s.bytes_per_pixel);
    uint32_t* dst = line_of(y);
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

// The loss of the X display. Xlib's own handlers end the process from
// whichever thread met the error (the library's input thread among them),
// in the middle of its work; ours only note what happened, and the run then
// ends through its normal exit, which no longer draws to the window.
// Written from the handlers, read by the run: the line that says what
// went wrong, kept by the first handler that claims it, and the flag raised
// once the line is filled.
std::atomic<bool> display_claimed{false};
std::atomic<bool> display_gone{false};
char display_gone_text[256];

void note_display_gone(const char* what) {
  if (display_claimed.exchange(true)) return;
  std::snprintf(display_gone_text, sizeof display_gone_text, "%s", what);
  display_gone.store(true);
}

// A protocol error: after the window was destroyed from outside, every
// drawing request fails with one. Xlib's handler would end the program at
// any error; this one ends the run. The first is kept as the reason.
int x_error(Display* display, XErrorEvent* event) {
  char name[128] = "";
  XGetErrorText(display, event->error_code, name, sizeof name);
  const bool window = event->error_code == BadWindow || event->error_code == BadDrawable;
  char what[200];
  std::snprintf(what, sizeof what, "%s (X error %s, request %d)",
                window ? "The game's window went away" : "The X display refused a request", name,
                static_cast<int>(event->request_code));
  note_display_gone(what);
  return 0;
}

// The connection was lost (the client killed, the server gone): Xlib calls
// this, then the exit handler below; from then on its calls on the display
// return at once.
int x_io_error(Display*) {
  note_display_gone("Lost the connection to the X display");
  return 0;
}

// Before it calls this, Xlib takes the display's user lock for the thread
// that met the error and keeps it (it expects the process to end); given
// back here, so that the other thread's calls on the display return
// instead of waiting for it for ever.
void x_io_error_exit(Display* display, void*) {
  note_display_gone("Lost the connection to the X display");
  XUnlockDisplay(display);
}

}  // namespace

void presenter_watch_display() {
  static bool installed = false;
  if (!installed) {
    XSetErrorHandler(x_error);
    XSetIOErrorHandler(x_io_error);
    installed = true;
  }
  if (_xwin.display) XSetIOErrorExitHandler(_xwin.display, x_io_error_exit, nullptr);
}

namespace {

void capture_vesa(const dos::Screen& s, Image& out) {
  const int width = shown_width(s);
  out.resize(width, s.h);
  convert_vesa(s, width, [&](int y) { return &out.pixels[size_t(y) * size_t(width)]; });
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

// Opens (or resizes) the window for a picture of width x height; false
// when it cannot.
bool window_for(int width, int height) {
  Presenter& p = state();
  int scale = width < 640 ? 2 : 1;
  int w = width * scale, h = height * scale;
  if (p.window_open && p.window_w == w && p.window_h == h) return true;
  close_window();
  if (!platform_allegro_running() || platform_allegro_headless() || !x_display_set()) return false;
  ::set_color_depth(desktop_color_depth());
  if (display_gone.load()) return false;
  if (::set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0) return false;
  presenter_watch_display();
  set_window_title("zolt");
  p.picture = create_bitmap_ex(32, width, height);
  if (!p.picture) {
    ::set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return false;
  }
  p.window_open = true;
  p.window_w = w;
  p.window_h = h;
  return true;
}

// Allegro's 32-bit pixels are 0x00RRGGBB, the pictures' own layout.
bool native_layout() { return _rgb_r_shift_32 == 16 && _rgb_g_shift_32 == 8 && _rgb_b_shift_32 == 0; }

// Only the lines that changed since the last picture go to the window (a
// paused game shows the same picture every frame); the window keeps what
// it was given. Each line is stored into the window's picture when it
// differs from what the picture holds (or the picture is new), and the band
// of changed lines is drawn at the end.
class ChangedLines {
 public:
  ChangedLines(int width, int height) : width_(width), row_bytes_(size_t(width) * 4) {
    Presenter& p = state();
    fresh_ = p.picture_w != width || p.picture_h != height;
    p.picture_w = width;
    p.picture_h = height;
  }
  void store(int y, const uint32_t* line) {
    uint32_t* dst = reinterpret_cast<uint32_t*>(state().picture->line[y]);
    if (!fresh_ && std::memcmp(dst, line, row_bytes_) == 0) return;
    std::memcpy(dst, line, row_bytes_);
    if (first_ < 0) first_ = y;
    last_ = y;
  }
  void draw() const {
    if (first_ < 0) return;
    Presenter& p = state();
    const int lines = last_ - first_ + 1;
    if (p.window_w == width_) {
      blit(p.picture, ::screen, 0, first_, 0, first_, width_, lines);
    } else {
      const int scale = p.window_w / width_;
      stretch_blit(p.picture, ::screen, 0, first_, width_, lines, 0, first_ * scale, p.window_w, lines * scale);
    }
  }

 private:
  int width_;
  size_t row_bytes_;
  bool fresh_ = false;
  int first_ = -1, last_ = -1;
};

void show_in_window(const Image& image) {
  if (display_gone.load()) return;
  if (image.width <= 0 || image.height <= 0 || !window_for(image.width, image.height)) return;
  Presenter& p = state();
  const bool native = native_layout();
  ChangedLines changed(image.width, image.height);
  if (!native) p.row.resize(size_t(image.width));
  for (int y = 0; y < image.height; y++) {
    const uint32_t* src = &image.pixels[size_t(y) * size_t(image.width)];
    if (!native) {
      for (int x = 0; x < image.width; x++)
        p.row[size_t(x)] = uint32_t(makecol32(src[x] >> 16 & 0xFF, src[x] >> 8 & 0xFF, src[x] & 0xFF));
      src = p.row.data();
    }
    changed.store(y, src);
  }
  changed.draw();
}

// The display's refresh period (60 Hz when the system does not say).
std::chrono::steady_clock::duration refresh_period() {
  const int rate = get_refresh_rate();
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / (rate > 0 ? rate : 60)));
}

// The window's present: a VESA picture converted a line at a time straight
// into the window's picture (one conversion), else through the captured
// picture. Unthrottled, a present within a refresh of the last one drawn is
// skipped: no display would show it.
void present_to_window() {
  Presenter& p = state();
  const dos::Screen* s = dos::screen;
  if (!s || display_gone.load()) return;
  const auto now = std::chrono::steady_clock::now();
  if (p.unthrottled && p.window_open && now - p.last_shown < refresh_period()) return;
  if (dos::gfx_driver_id() == dos::GFX_DRIVER_VGA || !native_layout()) {
    if (!capture_surface(p.image)) return;
    p.frames++;
    show_in_window(p.image);
  } else {
    const int width = shown_width(*s);
    p.frames++;
    if (width <= 0 || s->h <= 0 || !window_for(width, s->h)) return;
    ChangedLines changed(width, s->h);
    p.row.resize(size_t(width));
    // Each line is converted into the row, then stored when the next one
    // is asked for (and the last after the conversion).
    int pending = -1;
    convert_vesa(*s, width, [&](int y) {
      if (pending >= 0) changed.store(pending, p.row.data());
      pending = y;
      return p.row.data();
    });
    if (pending >= 0) changed.store(pending, p.row.data());
    changed.draw();
  }
  p.last_shown = now;
}

}  // namespace

bool presenter_setup(Sink sink, const std::string& png_path) {
  Presenter& p = state();
  if (p.sink == Sink::window && sink != Sink::window) close_window();
  p.chosen = true;
  p.png_path = png_path;
  p.frames = 0;
  p.image = Image{};
  p.unthrottled = false;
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
  if (p.sink == Sink::window) {
    present_to_window();
    return;
  }
  if (!capture_surface(p.image)) return;
  p.frames++;
  switch (p.sink) {
    case Sink::png:
      write_png(p.png_path, p.image);
      break;
    default:
      break;
  }
}

void presenter_start_changed() { present(); }

void presenter_set_unthrottled(bool unthrottled) { state().unthrottled = unthrottled; }

void presenter_release_window() { close_window(); }

void presenter_display_closed() {
  display_gone.store(false);
  display_claimed.store(false);
}

void presenter_mode_changed() {
  if (!dos::screen) close_window();
}

const Image& memory_sink_image() { return state().image; }
int presented_frames() { return state().frames; }
bool window_is_open() { return state().window_open; }
int window_width() { return state().window_w; }
int window_height() { return state().window_h; }

const char* display_lost() { return display_gone.load() ? display_gone_text : nullptr; }

}  // namespace pcmodel
