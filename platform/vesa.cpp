/*
 * Keeps one Card with the mode in force, its framebuffer and the modes on offer, and moves it
 * between text, 320x200 VGA and VESA modes. set_gfx_mode() checks the request, lays out memory,
 * then informs the other models and, last, the presenter. dpmi_int() works on the same Card: a new
 * scan-line length lays the framebuffer out again, a display start moves within it. Drawing code
 * reaches pixels through Screen::write_bank, which leads to this framebuffer or, for the VGA
 * driver, to the VGA model's memory.
 */
#include "platform/vesa.h"

#include <cstdio>
#include <cstring>

#include "platform/dosmem.h"
#include "platform/mach64.h"
#include "platform/presenter.h"
#include "platform/retrace.h"
#include "platform/vga.h"

namespace {

// Bytes added to the host pitch of a line. They count neither against video_memory nor in the
// scan-line lengths that INT 10h reports.
constexpr int SLACK = 16;

std::vector<pcmodel::CardMode> default_caps() {
  std::vector<pcmodel::CardMode> caps;
  const int drivers[] = {dos::GFX_DRIVER_VBE3, dos::GFX_DRIVER_VB2L, dos::GFX_DRIVER_VB2B, dos::GFX_DRIVER_VBE1};
  const int sizes[][2] = {{320, 240}, {400, 300}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}};
  for (int d : drivers)
    for (const auto& s : sizes)
      for (int depth : {8, 15, 16, 32}) caps.push_back({d, s[0], s[1], depth});
  return caps;
}

// dos::screen points at the screen member here, so what layout() changes in it is seen through
// that pointer at once. start_x and start_y go back to 0 whenever the mode or the scan-line length
// is set.
struct Card {
  int depth = 8;
  int driver = dos::GFX_DRIVER_TEXT;
  dos::Screen screen{};
  std::vector<uint8_t> framebuffer;
  int pitch = 0;  // host bytes a line
  int start_x = 0, start_y = 0;
  size_t video_memory = 8u << 20;
  std::vector<pcmodel::CardMode> caps = default_caps();
};

Card& card() {
  static Card c;
  return c;
}

std::vector<pcmodel::CardMode>& caps() { return card().caps; }

uint8_t* vesa_line(dos::Screen*, int line) {
  Card& c = card();
  if (line < 0 || line >= c.screen.virtual_h) line = 0;
  return c.framebuffer.data() + size_t(line) * size_t(c.pitch);
}

uint8_t* vga_line(dos::Screen*, int line) {
  if (line < 0 || line >= 200) line = 0;
  return pcmodel::vga().memory.data() + size_t(line) * 320;
}

int bytes_for(int depth) { return depth == 8 ? 1 : depth == 32 ? 4 : 2; }

bool is_vesa(int driver) {
  return driver == dos::GFX_DRIVER_VBE3 || driver == dos::GFX_DRIVER_VB2L || driver == dos::GFX_DRIVER_VB2B ||
         driver == dos::GFX_DRIVER_VBE1;
}

void fail(const char* text) { std::snprintf(dos::allegro_error, sizeof dos::allegro_error, "%s", text); }

// Lays out a framebuffer of v_w pixels a line; false when it does not fit.
bool layout(int v_w, int v_h) {
  // The size is checked before anything changes, so a refusal leaves the old framebuffer and
  // virtual size in place. Success zeroes the pixels and may move the buffer, so line addresses
  // obtained earlier must be fetched again. 640 pixels at one byte give a pitch of 656.
  Card& c = card();
  int bpp = c.screen.bytes_per_pixel;
  if (v_w <= 0 || v_h <= 0 || size_t(v_w) * size_t(bpp) * size_t(v_h) > c.video_memory) return false;
  c.pitch = v_w * bpp + SLACK;
  c.framebuffer.assign(size_t(c.pitch) * size_t(v_h), 0);
  c.screen.virtual_w = v_w;
  c.screen.virtual_h = v_h;
  return true;
}

// Leaves depth, caps and video_memory alone, so a later set_gfx_mode() still finds the caller's
// choices.
void text_mode() {
  Card& c = card();
  c.driver = dos::GFX_DRIVER_TEXT;
  dos::screen = nullptr;
  c.framebuffer.clear();
  c.framebuffer.shrink_to_fit();
  c.start_x = c.start_y = 0;
  pcmodel::mach64().vesa_mode(0, 0, 0, 0);
  pcmodel::retrace_follow_vga();
  pcmodel::presenter_mode_changed();
}

}  // namespace

namespace dos {

Screen* screen = nullptr;
char allegro_error[256] = "";

const char* gfx_driver_name() {
  switch (card().driver) {
    case GFX_DRIVER_VGA: return "Standard VGA";
    case GFX_DRIVER_VBE1: return "VESA 1.x";
    case GFX_DRIVER_VB2B: return "VESA 2.0 (banked)";
    case GFX_DRIVER_VB2L: return "VESA 2.0 (linear)";
    case GFX_DRIVER_VBE3: return "VESA 3.0";
    default: return "";
  }
}

int gfx_driver_id() { return card().driver; }

void set_color_depth(int depth) { card().depth = depth; }
int get_color_depth() { return card().depth; }

// Each refusal returns with the former mode still in force. The depth comes from the last
// set_color_depth(), which by itself does not alter the current mode.
int set_gfx_mode(int driver, int w, int h, int v_w, int v_h) {
  Card& c = card();
  allegro_error[0] = 0;
  if (driver == GFX_DRIVER_TEXT) {
    text_mode();
    return 0;
  }
  if (driver == GFX_DRIVER_VGA) {
    if (w != 320 || h != 200 || v_w > 320 || v_h > 200) {
      fail("The VGA driver offers 320x200 only");
      return -1;
    }
    if (c.depth != 8) {
      fail("The VGA driver offers 8-bit colour only");
      return -1;
    }
    // This also blacks out the DAC and clears the VGA memory, so a palette has to be written after
    // the mode is set.
    pcmodel::vga().set_mode13h();
    c.framebuffer.clear();
    c.driver = driver;
    c.screen = Screen{320, 200, 320, 200, 8, 1, true, vga_line};
    c.start_x = c.start_y = 0;
    screen = &c.screen;
    pcmodel::mach64().vesa_mode(0, 0, 0, 0);
    pcmodel::retrace_follow_vga();
    pcmodel::presenter_mode_changed();
    return 0;
  }
  if (!is_vesa(driver)) {
    fail("No such graphics driver");
    return -1;
  }
  bool offered = false;
  for (const pcmodel::CardMode& m : caps())
    if (m.driver == driver && m.w == w && m.h == h && m.depth == c.depth) offered = true;
  if (!offered) {
    fail("Resolution not supported");
    return -1;
  }
  // layout() reads bytes_per_pixel from c.screen and fills in the virtual size, so the new Screen
  // has to be in place before the call. The copy restores the old one when memory does not
  // suffice.
  Screen saved = c.screen;
  c.screen = Screen{w, h, 0, 0, c.depth, bytes_for(c.depth),
                    driver == GFX_DRIVER_VBE3 || driver == GFX_DRIVER_VB2L, vesa_line};
  // A virtual size below the mode's own, 0 included, is raised to it.
  if (!layout(v_w > w ? v_w : w, v_h > h ? v_h : h)) {
    c.screen = saved;
    fail("Not enough video memory");
    return -1;
  }
  c.driver = driver;
  c.start_x = c.start_y = 0;
  screen = &c.screen;
  // A VGA-compatible card leaves its CRT controller showing the mode's
  // character clocks.
  pcmodel::vga().crtc[1] = uint8_t(w / 8 - 1);
  // A Mach64 shows VESA modes through its own CRT controller.
  pcmodel::mach64().vesa_mode(w, h, c.depth, c.screen.virtual_w);
  pcmodel::retrace_use_refresh(h);
  pcmodel::presenter_mode_changed();
  return 0;
}

// The index wraps at 256 and components keep their low 6 bits, the form in which the DAC stores
// them.
void set_color(int index, const RGB* p) {
  pcmodel::VgaDevice& v = pcmodel::vga();
  index &= 0xFF;
  v.dac[index][0] = p->r & 63;
  v.dac[index][1] = p->g & 63;
  v.dac[index][2] = p->b & 63;
}

// Components wrap at 256 and lose their low bits in the packed depths: (255, 128, 0) becomes
// 0x7E00 at depth 15 and 0xFC00 at depth 16.
int makecol(int r, int g, int b) {
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  switch (card().depth) {
    case 15: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case 16: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case 24:
    case 32: return r << 16 | g << 8 | b;
    default: break;
  }
  const pcmodel::VgaDevice& v = pcmodel::vga();
  // The search goes by squared distance in 8-bit components, at most 3 * 255 * 255 = 195075, so
  // the first entry beats the starting value. On a tie the lowest index wins. The answer holds for
  // the DAC as it stands now and goes stale when the palette changes.
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < 256; i++) {
    int dr = int(pcmodel::dac_to_8bit(v.dac[i][0])) - r, dg = int(pcmodel::dac_to_8bit(v.dac[i][1])) - g,
        db = int(pcmodel::dac_to_8bit(v.dac[i][2])) - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

int dpmi_int(int vector, RealModeRegs* regs) {
  if (vector != 0x10) return 0;
  Card& c = card();
  const bool vesa = is_vesa(c.driver);
  if (regs->ax == 0x4F06) {
    if (!vesa) {
      regs->ax = 0x014F;
      return 0;
    }
    int bpp = c.screen.bytes_per_pixel;
    int bl = regs->bx & 0xFF;
    // The longest line that still leaves room for all virtual lines: 8 MB over 480 lines at one
    // byte a pixel gives 17476. The VESA check above ensures there is a laid-out mode to divide
    // by.
    int max_pixels = int(c.video_memory / size_t(c.screen.virtual_h) / size_t(bpp));
    if (bl == 0 || bl == 2) {
      // A length in bytes is rounded down to whole pixels: 2562 bytes at 32 bits become 640.
      int pixels = bl == 0 ? regs->cx : regs->cx / bpp;
      if (pixels < c.screen.w || pixels > max_pixels || !layout(pixels, c.screen.virtual_h)) {
        regs->ax = 0x024F;
        return 0;
      }
      // The picture was cleared and its line length changed, so the old start may no longer fit.
      c.start_x = c.start_y = 0;
      pcmodel::mach64().vesa_pitch(c.screen.virtual_w);
    } else if (bl == 3) {
      regs->ax = 0x004F;
      regs->bx = uint16_t(max_pixels * bpp);
      regs->cx = uint16_t(max_pixels);
      regs->dx = uint16_t(c.video_memory / size_t(max_pixels * bpp));
      return 0;
    } else if (bl != 1) {
      regs->ax = 0x014F;
      return 0;
    }
    // Both set calls and the plain get end here, so a set answers with the length actually in
    // force.
    regs->ax = 0x004F;
    regs->bx = uint16_t(c.screen.virtual_w * bpp);
    regs->cx = uint16_t(c.screen.virtual_w);
    regs->dx = uint16_t(c.screen.virtual_h);
    return 0;
  }
  if (regs->ax == 0x4F07) {
    if (!vesa) {
      regs->ax = 0x014F;
      return 0;
    }
    int bl = regs->bx & 0xFF;
    if (bl == 0x00 || bl == 0x80) {
      int x = regs->cx, y = regs->dx;
      // The whole visible window must lie inside the framebuffer: a 640-pixel mode on 1024-pixel
      // lines takes an x up to 384.
      if (x + c.screen.w > c.screen.virtual_w || y + c.screen.h > c.screen.virtual_h) {
        regs->ax = 0x024F;
        return 0;
      }
      // Setting the start it already has succeeds without notifying the presenter.
      bool moved = x != c.start_x || y != c.start_y;
      c.start_x = x;
      c.start_y = y;
      regs->ax = 0x004F;
      if (moved) pcmodel::presenter_start_changed();
    } else if (bl == 0x01) {
      regs->ax = 0x004F;
      regs->bx = 0;
      regs->cx = uint16_t(c.start_x);
      regs->dx = uint16_t(c.start_y);
    } else {
      regs->ax = 0x014F;
    }
    return 0;
  }
  if (regs->ax == 0xA012) pcmodel::mach64().bios_call(regs);
  return 0;
}

}  // namespace dos

namespace pcmodel {

// The list is handed out for editing and is consulted when a mode is set, so erasing an entry
// leaves the current mode running.
std::vector<CardMode>& card_caps() { return caps(); }
void reset_card_caps() { caps() = default_caps(); }
// Takes effect at the next layout or scan-line query; a framebuffer already laid out stays.
void set_video_memory(size_t bytes) { card().video_memory = bytes; }

int display_start_x() { return card().start_x; }
int display_start_y() { return card().start_y; }
int framebuffer_pitch() { return card().pitch; }
const uint8_t* framebuffer_line(int line) { return vesa_line(nullptr, line); }

void reset_display_models() {
  // text_mode() keeps the depth, the caps and the memory size, so they are put back separately
  // below.
  text_mode();
  reset_card_caps();
  card().depth = 8;
  card().video_memory = 8u << 20;
  dos::allegro_error[0] = 0;
  vga().reset();
  mach64().remove();
  clear_conventional_memory();
  set_vesa_refresh(60);
  retrace_follow_vga();
}

}  // namespace pcmodel
