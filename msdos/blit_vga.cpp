// The VGA blitters: mode 13h through conventional memory at 0xA0000, and
// the unchained modes plane by plane under the sequencer's map mask, with
// their page flip on the CRTC's start address.
#include <algorithm>
#include <cstring>

#include "common.h"
#include "msdos/blit.h"
#include "msdos/config.h"
#include "msdos/vgaregs.h"
#include "msdos/video.h"
#include "platform/dosmem.h"
#include "platform/ports.h"
#include "platform/retrace.h"

UnchainedPages unchained_pages = {-1, 32768, 2, 0, 0, 0};

namespace {

struct Source {
  const uint8_t* first;  // row skiplines, column skipcolumns
  ptrdiff_t pitch;
};

Source source_of(const Bitmap* bitmap) {
  Source s;
  const auto* row0 = static_cast<const uint8_t*>(bitmap->line[0]);
  s.pitch = bitmap->height > 1 ? static_cast<const uint8_t*>(bitmap->line[1]) - row0 : bitmap->rowbytes;
  s.first = static_cast<const uint8_t*>(bitmap->line[dos_settings.skiplines]) + dos_settings.skipcolumns;
  return s;
}

// The grid walk of the dirty blitters: each run of dirty blocks of a band
// of 16 source rows, cut at the copied width.
template <class F>
void for_each_run(F&& run) {
  const int columns = video.gfx_display_columns, lines = video.gfx_display_lines;
  for (int band = 0; band < lines; band += 16) {
    for (int x = 0; x < columns;) {
      if (!dirty_block(band / 16, x / 16)) {
        x += 16;
        continue;
      }
      int n = 16;
      while (x + n < columns && dirty_block(band / 16, (x + n) / 16)) n += 16;
      const int w = x + n > columns ? columns - x : n;
      run(band, x, w);
      x += w;
    }
  }
}

void select_plane(int plane) { dos::outportw(0x3C4, uint16_t((1 << plane) << 8 | 0x02)); }

void poke_byte(uint32_t linear, uint8_t value) { dos::dosmemput(&value, 1, linear); }

void poke_word(uint32_t linear, uint16_t value) {
  uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  dos::dosmemput(b, 2, linear);
}

// The first unchained blit after a mode set caches the rows and steps.
void start_unchained(const Source& src) {
  UnchainedPages& u = unchained_pages;
  if (u.page >= 0) return;
  u.page = 1;
  u.rows = video.gfx_display_lines >> video.half;
  u.source_step = src.pitch << video.half;
  u.line_step = video.gfx_width / 4;
}

// Page p's first byte of the shown area.
uint32_t unchained_base(int page) {
  return dos::VGA_WINDOW + uint32_t(page) * uint32_t(unchained_pages.page_size) + uint32_t(video.gfx_xoffset / 4) +
         uint32_t(video.gfx_yoffset >> video.half) * uint32_t(video.gfx_width / 4);
}

// Shows the page just drawn and moves on to the next one; the start
// address changes while the display is blanked.
void unchained_flip() {
  UnchainedPages& u = unchained_pages;
  const uint32_t start = uint32_t(u.page) * uint32_t(u.page_size);
  if (++u.page >= u.page_count) u.page = 0;
  dos::disable();
  while (!(dos::inportb(0x3DA) & 1)) {
  }
  dos::outportw(0x3D4, uint16_t((start >> 8 & 0xFF) << 8 | 0x0C));
  dos::outportw(0x3D4, uint16_t((start & 0xFF) << 8 | 0x0D));
  dos::enable();
}

// One dirty run of one plane into a page: 32-bit words of four plane
// bytes when every plane row is a whole number of words, else 16-bit words
// of two and a last byte.
void unchained_run(const Source& src, int page, int plane, int band, int x, int w) {
  const UnchainedPages& u = unchained_pages;
  const int step = 1 << video.half;
  const int last = std::min(band + 16, video.gfx_display_lines);
  const bool words = (video.gfx_display_columns / 4) % 4 == 0;
  for (int r = band; r < last; r += step) {
    const uint8_t* s = src.first + r * src.pitch + x + plane;
    uint32_t d = unchained_base(page) + uint32_t((r >> video.half) * u.line_step) + uint32_t(x / 4);
    if (words) {
      for (int i = 0; i < w / 16; i++, s += 16, d += 4)
        dos::farpokel(d, uint32_t(s[0]) | uint32_t(s[4]) << 8 | uint32_t(s[8]) << 16 | uint32_t(s[12]) << 24);
    } else {
      for (int i = 0; i < w / 8; i++, s += 8, d += 2) poke_word(d, uint16_t(s[0] | s[4] << 8));
      if ((w / 4) & 1) poke_byte(d, s[0]);
    }
  }
}

}  // namespace

void blitscreen_dirty0_vga(Bitmap* bitmap) {
  const Source src = source_of(bitmap);
  const uint8_t* s = src.first;
  uint32_t d = dos::VGA_WINDOW + uint32_t(video.gfx_yoffset * video.gfx_width + video.gfx_xoffset);
  for (int r = 0; r < video.gfx_display_lines; r++, s += src.pitch, d += uint32_t(video.gfx_width))
    dos::dosmemputl(s, size_t(video.gfx_display_columns / 4), d);
}

void blitscreen_dirty1_vga(Bitmap* bitmap) {
  const Source src = source_of(bitmap);
  const uint32_t base = dos::VGA_WINDOW + uint32_t(video.gfx_yoffset * video.gfx_width + video.gfx_xoffset);
  for_each_run([&](int band, int x, int w) {
    const int last = std::min(band + 16, video.gfx_display_lines);
    for (int r = band; r < last; r++)
      dos::dosmemputl(src.first + r * src.pitch + x, size_t(w / 4), base + uint32_t(r * video.gfx_width + x));
  });
}

void blitscreen_dirty0_unchained_vga(Bitmap* bitmap) {
  const Source src = source_of(bitmap);
  start_unchained(src);
  const UnchainedPages& u = unchained_pages;
  const int plane_bytes = video.gfx_display_columns / 4;
  for (int plane = 0; plane < 4; plane++) {
    select_plane(plane);
    const uint8_t* row = src.first + plane;
    uint32_t line = unchained_base(u.page);
    for (int r = 0; r < u.rows; r++, row += u.source_step, line += uint32_t(u.line_step)) {
      const uint8_t* s = row;
      uint32_t d = line;
      for (int i = 0; i < video.gfx_display_columns / 16; i++, s += 16, d += 4)
        dos::farpokel(d, uint32_t(s[0]) | uint32_t(s[4]) << 8 | uint32_t(s[8]) << 16 | uint32_t(s[12]) << 24);
      for (int j = 0; j < plane_bytes % 4; j++, s += 4, d++) poke_byte(d, s[0]);
    }
  }
  unchained_flip();
}

void blitscreen_dirty1_unchained_vga(Bitmap* bitmap) {
  const Source src = source_of(bitmap);
  start_unchained(src);
  UnchainedPages& u = unchained_pages;
  auto pass = [&](int first_page, int second_page) {
    for (int plane = 0; plane < 4; plane++) {
      select_plane(plane);
      for_each_run([&](int band, int x, int w) {
        unchained_run(src, first_page, plane, band, x, w);
        if (second_page >= 0 && second_page != first_page) unchained_run(src, second_page, plane, band, x, w);
      });
    }
  };
  // The drawn page and the next one, the flip, then the page before the
  // new one (and, with three pages, the one after it): every page carries
  // the change.
  pass(u.page, (u.page + 1) % u.page_count);
  unchained_flip();
  pass((u.page + u.page_count - 1) % u.page_count, u.page_count > 2 ? (u.page + 1) % u.page_count : -1);
}

void unchained_reset_page() { unchained_pages.page = -1; }

void unchained_convert_registers(VgaRegEntry* registers) {
  registers[15].value = 0x00;  // CRTC 0x14: byte addressing
  registers[18].value = 0xE3;  // CRTC 0x17: byte mode
  registers[20].value = 0x06;  // sequencer 0x04: chain-4 off
  video.unchained = 1;
}
