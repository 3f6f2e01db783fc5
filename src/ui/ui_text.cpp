// User-interface drawing and the popup message.
#include "ui/ui_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "osdepend.h"
#include "ui/ui.h"
#include "ui/ui_strings.h"
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "video/pixel.h"

namespace {

// ---------------------------------------------------------------------------
// The font: 8x8 glyphs, one bit a pixel, bit 7 the left column. The glyphs
// use the five left columns and the seven top rows; characters without a
// glyph are blank.

struct Glyph {
  // Index of the character in the 256-character font image. The order of the glyph list therefore
  // does not matter.
  uint8_t code;
  uint8_t rows[7];  // bit 4 the left column
};

constexpr Glyph glyphs[] = {
    {0x20, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // ' '
    {0x21, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},  // '!'
    {0x22, {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}},  // '"'
    {0x23, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},  // '#'
    {0x24, {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}},  // '$'
    {0x25, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},  // '%'
    {0x26, {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},  // '&'
    {0x27, {0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},  // "'"
    {0x28, {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},  // '('
    {0x29, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},  // ')'
    {0x2A, {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}},  // '*'
    {0x2B, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},  // '+'
    {0x2C, {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},  // ','
    {0x2D, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},  // '-'
    {0x2E, {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},  // '.'
    {0x2F, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},  // '/'
    {0x30, {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},  // '0'
    {0x31, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},  // '1'
    {0x32, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},  // '2'
    {0x33, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},  // '3'
    {0x34, {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},  // '4'
    {0x35, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},  // '5'
    {0x36, {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},  // '6'
    {0x37, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},  // '7'
    {0x38, {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},  // '8'
    {0x39, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},  // '9'
    {0x3A, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},  // ':'
    {0x3B, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}},  // ';'
    {0x3C, {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},  // '<'
    {0x3D, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},  // '='
    {0x3E, {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},  // '>'
    {0x3F, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},  // '?'
    {0x40, {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}},  // '@'
    {0x41, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},  // 'A'
    {0x42, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},  // 'B'
    {0x43, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},  // 'C'
    {0x44, {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},  // 'D'
    {0x45, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},  // 'E'
    {0x46, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},  // 'F'
    {0x47, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},  // 'G'
    {0x48, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},  // 'H'
    {0x49, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},  // 'I'
    {0x4A, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},  // 'J'
    {0x4B, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},  // 'K'
    {0x4C, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},  // 'L'
    {0x4D, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},  // 'M'
    {0x4E, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},  // 'N'
    {0x4F, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},  // 'O'
    {0x50, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},  // 'P'
    {0x51, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},  // 'Q'
    {0x52, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},  // 'R'
    {0x53, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},  // 'S'
    {0x54, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},  // 'T'
    {0x55, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},  // 'U'
    {0x56, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},  // 'V'
    {0x57, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},  // 'W'
    {0x58, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},  // 'X'
    {0x59, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},  // 'Y'
    {0x5A, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},  // 'Z'
    {0x5B, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}},  // '['
    {0x5C, {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}},  // '\\'
    {0x5D, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E}},  // ']'
    {0x5E, {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}},  // '^'
    {0x5F, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},  // '_'
    {0x60, {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00}},  // '`'
    {0x61, {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},  // 'a'
    {0x62, {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}},  // 'b'
    {0x63, {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}},  // 'c'
    {0x64, {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},  // 'd'
    {0x65, {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},  // 'e'
    {0x66, {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},  // 'f'
    {0x67, {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}},  // 'g'
    {0x68, {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},  // 'h'
    {0x69, {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}},  // 'i'
    {0x6A, {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}},  // 'j'
    {0x6B, {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}},  // 'k'
    {0x6C, {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},  // 'l'
    {0x6D, {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}},  // 'm'
    {0x6E, {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},  // 'n'
    {0x6F, {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},  // 'o'
    {0x70, {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}},  // 'p'
    {0x71, {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01}},  // 'q'
    {0x72, {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},  // 'r'
    {0x73, {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}},  // 's'
    {0x74, {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},  // 't'
    {0x75, {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}},  // 'u'
    {0x76, {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}},  // 'v'
    {0x77, {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A}},  // 'w'
    {0x78, {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},  // 'x'
    {0x79, {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E}},  // 'y'
    {0x7A, {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},  // 'z'
    {0x7B, {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02}},  // '{'
    {0x7C, {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},  // '|'
    {0x7D, {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08}},  // '}'
    {0x7E, {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00}},  // '~'
    {0x10, {0x10, 0x18, 0x1C, 0x1E, 0x1C, 0x18, 0x10}},  // right arrow
    {0x11, {0x01, 0x03, 0x07, 0x0F, 0x07, 0x03, 0x01}},  // left arrow
    {0x18, {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04}},  // up arrow
    {0x19, {0x04, 0x04, 0x04, 0x04, 0x15, 0x0E, 0x04}},  // down arrow
    {0x1A, {0x00, 0x04, 0x02, 0x1F, 0x02, 0x04, 0x00}},  // pointer before a line
    {0x1B, {0x00, 0x04, 0x08, 0x1F, 0x08, 0x04, 0x00}},  // pointer after a line
};

// One byte a row and eight rows a character, indexed by character code: character 0x41 starts at
// byte 0x41 * 8 = 520.
struct FontImage {
  uint8_t bytes[256 * 8];
};

// Spreads the glyph list over all 256 codes at compile time. The image starts zeroed, which makes
// characters without a glyph, and the eighth row of each one, blank. The shift by 3 moves a
// glyph's left column from bit 4 to bit 7, so a full row 0x1F becomes 0xF8.
constexpr FontImage make_font_image() {
  FontImage image{};
  for (const Glyph& g : glyphs)
    for (int r = 0; r < 7; r++) image.bytes[g.code * 8 + r] = static_cast<uint8_t>(g.rows[r] << 3);
  return image;
}

constexpr FontImage font_image = make_font_image();

// Normal (background, text) and inverted; the display fills in the pens.
uint32_t font_pens[4];

// Number of open brackets. Only the outermost push and its pop switch the orientation, so drawing
// functions can call each other freely.
int orientation_depth = 0;
int saved_orientation = 0;

// The popup message.
char message_text[80];
// Frames the popup still has to be drawn; 0 means none is showing, even though message_text keeps
// its text.
int message_frames = 0;

// RAII bracket of a drawing call.
struct UiOrientation {
  UiOrientation() { ui_orientation_push(); }
  ~UiOrientation() { ui_orientation_pop(); }
  // A copy would pop a second time for one push and restore the game's orientation too early.
  UiOrientation(const UiOrientation&) = delete;
  UiOrientation& operator=(const UiOrientation&) = delete;
};

// Never less than 1, because the layout code divides by the character size.
int char_width() { return Machine->ui_font_width > 0 ? Machine->ui_font_width : 1; }
int font_height() { return Machine->ui_font_height > 0 ? Machine->ui_font_height : 1; }

// The UI area in absolute UI coordinates, for clipping.
ClipRect ui_clip() {
  // The order is left, right, top, bottom, and the edges are inclusive, hence the - 1.
  return {Machine->ui_x, Machine->ui_x + Machine->ui_width - 1, Machine->ui_y, Machine->ui_y + Machine->ui_height - 1};
}

// Takes absolute coordinates, so callers add ui_x and ui_y. Colour 0 is the normal pen pair and 1
// the inverted one.
void draw_char(Bitmap* bitmap, unsigned char c, int color, int x, int y, const ClipRect& clip) {
  drawgfx(bitmap, Machine->ui_font, c, static_cast<uint32_t>(color), 0, 0, x, y, &clip, PEN_MODE_OPAQUE, 0);
}

// Fills a rectangle relative to the UI area, cut to the area.
void fill_rect(Bitmap* bitmap, int x, int y, int w, int h, uint32_t pen) {
  // The part left of the area is taken off the width as well: x = -3 with w = 10 becomes x = 0
  // with w = 7.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  w = std::min(w, Machine->ui_width - x);
  h = std::min(h, Machine->ui_height - y);
  // Nothing is left to fill when the rectangle lies outside the area or was empty from the start.
  if (w <= 0 || h <= 0) return;
  fill_box(bitmap, Machine->ui_x + x, Machine->ui_y + y, w, h, pen);
}

// Entry 0 is the background and entry 1 the text colour of the normal pair. Without a font or
// colour table the answer is pen 0.
uint32_t font_pen(int entry) {
  const GfxSet* font = Machine->ui_font;
  return font && font->colortable ? font->colortable[entry] : 0;
}

// Word wrapping: lines of at most `per_line` characters, broken at blanks
// and newlines; a word longer than a line is cut.
std::vector<std::string> wrap_text(const char* text, const char* end, int per_line) {
  // Works blank by blank and word by word. Blanks at the start or end of a line are dropped and a
  // run of them shrinks to one. With per_line 5, "ab  abcdefg" gives "ab", "abcde" and "fg".
  std::vector<std::string> lines;
  if (per_line < 1) per_line = 1;
  // A null end means the whole text. With an end given, a terminator found earlier still stops the
  // loop.
  if (!end) end = text + strlen(text);
  std::string line;
  bool open = false;  // a line has been started
  const char* p = text;
  while (p < end && *p) {
    if (*p == '\n') {
      // Pushed even when empty, so two newlines in a row keep the blank line between them.
      lines.push_back(line);
      line.clear();
      open = false;
      p++;
      continue;
    }
    if (*p == ' ') {
      p++;
      // Acts only on the last blank before a word. Blanks that lead a line, trail it or precede
      // another blank fall through and vanish.
      if (open && static_cast<int>(line.size()) < per_line && p < end && *p && *p != ' ' && *p != '\n') {
        // the blank stays only when the next word fits on this line
        const char* w = p;
        while (w < end && *w && *w != ' ' && *w != '\n') w++;
        // The 1 is the blank itself: with per_line 10, a line of 5 takes a word of 4 (5 + 1 + 4 =
        // 10), while a word of 5 starts a new line.
        if (static_cast<int>(line.size() + 1 + (w - p)) <= per_line) {
          line += ' ';
        } else {
          lines.push_back(line);
          line.clear();
        }
      }
      continue;
    }
    const char* w = p;
    while (w < end && *w && *w != ' ' && *w != '\n') w++;
    std::string word(p, w);
    p = w;
    open = true;
    // Each pass places the rest of the word, empties the current line or cuts per_line characters
    // off the word, so the loop ends because per_line is at least 1.
    for (;;) {
      int room = per_line - static_cast<int>(line.size());
      if (static_cast<int>(word.size()) <= room) {
        line += word;
        break;
      }
      // The word does not fit behind what is already there. The line is finished first, and the
      // word gets a fresh line before any cutting.
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
        continue;
      }
      line = word.substr(0, static_cast<size_t>(per_line));
      word.erase(0, static_cast<size_t>(per_line));
      lines.push_back(line);
      line.clear();
      if (word.empty()) break;
    }
  }
  // Adds the unfinished last line. Text ending in a newline has none, so "a\n" gives one line, not
  // two.
  if (open || !line.empty()) lines.push_back(line);
  return lines;
}

// The UiTextItem texts of a drawing, kept alive until it is drawn.
class ItemList {
 public:
  // Takes the text by value, so callers may pass temporaries or strings that change before the
  // drawing.
  void add(std::string text, int color, int x, int y) {
    texts_.push_back(std::move(text));
    places_.push_back({nullptr, color, x, y});
  }
  void draw(Bitmap* bitmap) {
    // The character pointers are filled in only now. Taken in add() they could dangle, because a
    // growing texts_ moves its strings.
    std::vector<UiTextItem> items = places_;
    for (size_t i = 0; i < items.size(); i++) items[i].text = texts_[i].c_str();
    // ui_draw_text_list stops at the item with a null text.
    items.push_back({nullptr, 0, 0, 0});
    ui_draw_text_list(bitmap, items.data());
  }

 private:
  std::vector<std::string> texts_;
  std::vector<UiTextItem> places_;
};

int text_width(const std::string& s) { return static_cast<int>(s.size()) * char_width(); }

}  // namespace

// ---------------------------------------------------------------------------
// Orientation.

void ui_orientation_push() {
  // The depth rises even without a Machine, which keeps pushes and pops balanced. The pixel
  // functions are selected after the orientation has changed, here and in the pop, so that they
  // follow the new value.
  if (orientation_depth++ == 0 && Machine) {
    saved_orientation = Machine->orientation;
    Machine->orientation = Machine->ui_orientation;
    select_pixel_functions();
  }
}

void ui_orientation_pop() {
  // A pop without a push is ignored. It would otherwise make the depth negative, and the next push
  // would no longer switch.
  if (orientation_depth <= 0) return;
  if (--orientation_depth == 0 && Machine) {
    Machine->orientation = saved_orientation;
    select_pixel_functions();
  }
}

// Clears only the count. Machine->orientation is left as it is, with no saved value put back.
void ui_orientation_reset() { orientation_depth = 0; }
int ui_orientation_depth() { return orientation_depth; }

// ---------------------------------------------------------------------------
// Font.

GfxSet* ui_build_font() {
  int width = 8, height = 8;
  bool double_x = false, double_y = false;
  const MachineDefinition* drv = Machine->machine;
  const uint32_t aspect = drv ? drv->video_attributes & (VIDEO_PIXEL_ASPECT_RATIO_1_2 | VIDEO_PIXEL_ASPECT_RATIO_2_1)
                              : 0;
  // For 1:2 pixels one direction is doubled. With swapped axes that is the height, otherwise the
  // width. This is read before the push below, so it tests the game's orientation, not the UI's.
  if (aspect == VIDEO_PIXEL_ASPECT_RATIO_1_2) {
    if (Machine->orientation & ORIENTATION_SWAP_XY) {
      double_y = true;
    } else {
      double_x = true;
    }
  } else if (Machine->ui_width >= 420 && Machine->ui_height >= 420) {
    double_x = double_y = true;
  }
  // Cells are 6 or 12 wide, not 8 or 16, because the glyphs use five columns and one blank column
  // separates characters. A 640x480 area gets 12x16 cells, a 320x240 area 6x8.
  width = double_x ? 12 : 6;
  height = double_y ? 16 : 8;

  GfxDecodeLayout layout{};
  layout.width = static_cast<uint16_t>(width);
  layout.height = static_cast<uint16_t>(height);
  layout.total = 256;
  layout.planes = 1;
  // Offsets count bits. Doubling reads each source column twice (0, 0, 1, 1 up to 5, 5) and each
  // row twice, so doubled row 3 starts at bit (3 / 2) * 8 = 8.
  for (int x = 0; x < width; x++) layout.x_offset[x] = static_cast<uint32_t>(double_x ? x / 2 : x);
  for (int y = 0; y < height; y++) layout.y_offset[y] = static_cast<uint32_t>((double_y ? y / 2 : y) * 8);
  // 64 bits is the 8 bytes each character has in FontImage; the two must change together.
  layout.char_increment = 64;
  // The characters are stored for drawing in the UI orientation.
  ui_orientation_push();
  GfxSet* font = gfxset_create(font_image.bytes, sizeof font_image.bytes, &layout);
  ui_orientation_pop();
  // On failure the machine's font size stays as it was.
  if (!font) return nullptr;
  memset(font_pens, 0, sizeof font_pens);
  // The colour table is static storage in this file, not heap memory, and two colours of two pens
  // use all four entries. Building another font clears the pens for both.
  font->colortable = font_pens;
  font->total_colors = 2;
  Machine->ui_font_width = width;
  Machine->ui_font_height = height;
  return font;
}

// ---------------------------------------------------------------------------
// Texts, boxes and bars.

void ui_draw_text(Bitmap* bitmap, const char* text, int x, int y) {
  // Draws on one line with neither wrapping nor newline handling; what passes the edge of the UI
  // area is clipped.
  if (!Machine->ui_font || !text) return;
  UiOrientation bracket;
  const ClipRect clip = ui_clip();
  int cx = x + Machine->ui_x;
  for (const char* p = text; *p; p++) {
    draw_char(bitmap, static_cast<unsigned char>(*p), 0, cx, y + Machine->ui_y, clip);
    cx += char_width();
  }
}

void ui_draw_text_list(Bitmap* bitmap, const UiTextItem* items) {
  if (!Machine->ui_font) return;
  UiOrientation bracket;
  // The whole UI area is marked, whatever the texts cover.
  osd_mark_dirty_area(Machine->ui_x, Machine->ui_y, Machine->ui_x + Machine->ui_width - 1,
                      Machine->ui_y + Machine->ui_height - 1);
  const ClipRect clip = ui_clip();
  const int cw = char_width();
  for (const UiTextItem* item = items; item->text; item++) {
    int x = item->x, y = item->y;
    for (const char* p = item->text; *p; p++) {
      if (*p == '\n') {
        // Continuation lines start at the item's own x, one pixel further down than the font
        // height.
        x = item->x;
        y += font_height() + 1;
        continue;
      }
      // At a blank the next word is measured, and if it would pass the right edge the blank turns
      // into a line break. In a 240 pixel area with 6 pixel characters and x = 210, four letters
      // fit (210 + 6 + 24 = 240) and five do not. Breaks happen at blanks only, so a word too long
      // for a line is clipped.
      if (*p == ' ' && x != item->x) {
        const char* w = p + 1;
        while (*w && *w != ' ' && *w != '\n') w++;
        const int word = static_cast<int>(w - p - 1) * cw;
        if (x + cw + word > Machine->ui_width) {
          x = item->x;
          y += font_height() + 1;
          continue;
        }
      }
      draw_char(bitmap, static_cast<unsigned char>(*p), item->color, x + Machine->ui_x, y + Machine->ui_y, clip);
      x += cw;
    }
  }
}

void ui_box_draw(Bitmap* bitmap, int x, int y, int width, int height) {
  UiOrientation bracket;
  // A negative corner moves to 0 with the size kept, unlike fill_rect, which cuts the hidden part
  // off. The size is then limited to what remains of the area.
  x = std::max(x, 0);
  y = std::max(y, 0);
  width = std::min(width, Machine->ui_width - x);
  height = std::min(height, Machine->ui_height - y);
  if (width <= 0 || height <= 0) return;
  const uint32_t frame = font_pen(1), inside = font_pen(0);
  fill_rect(bitmap, x, y, width, 1, frame);
  fill_rect(bitmap, x, y + height - 1, width, 1, frame);
  fill_rect(bitmap, x, y, 1, height, frame);
  fill_rect(bitmap, x + width - 1, y, 1, height, frame);
  // The frame is one pixel thick. In a box 1 or 2 pixels wide or high the inside comes out empty,
  // and fill_rect skips it.
  fill_rect(bitmap, x + 1, y + 1, width - 2, height - 2, inside);
}

void ui_draw_slider_bar(Bitmap* bitmap, int left, int top, int width, int height, int percent, int default_percent) {
  UiOrientation bracket;
  width = std::min(width, Machine->ui_width);
  height = std::min(height, Machine->ui_height);
  if (width <= 0 || height <= 0) return;
  const uint32_t pen = font_pen(1);
  // An eighth of the height is kept free above and below the bar for the two ticks marking the
  // default. Below 8 pixels r is 0 and the ticks disappear.
  const int r = height / 8;
  const int mark = left + default_percent * (width - 1) / 100;
  fill_rect(bitmap, mark, top, 1, r, pen);
  fill_rect(bitmap, mark, top + height - r, 1, r, pen);
  fill_rect(bitmap, left, top + r, width, 1, pen);
  fill_rect(bitmap, left, top + height - r - 1, width, 1, pen);
  // The + 1 keeps one column visible at 0 percent. With width 101, 50 percent fills 51 columns and
  // 100 percent all 101.
  fill_rect(bitmap, left, top + r, percent * (width - 1) / 100 + 1, height - 2 * r, pen);
}

void ui_multitext_size(int* width, int* height, const char* text, const char* end, int per_line) {
  // Must wrap with the same per_line as ui_draw_multitext, or the box will not fit the text. The
  // size includes half a character on each side and half a line above and below: three lines of 8
  // pixel type give 8 + 24 + 8 = 40. An empty text still gives two font heights.
  const std::vector<std::string> lines = wrap_text(text, end, per_line);
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  const int count = static_cast<int>(lines.size());
  const int fh = font_height();
  *width = (static_cast<int>(longest) + 1) * char_width();
  *height = fh + fh * (count > 0 ? count - 1 : 0) * 3 / 2 + fh;
}

void ui_draw_multitext(Bitmap* bitmap, const char* text, const char* end, int per_line, int x, int y, int color) {
  ItemList items;
  int row = 0;
  // Rows are one and a half font heights apart, the spacing ui_multitext_size counts with.
  for (const std::string& l : wrap_text(text, end, per_line)) items.add(l, color, x, y + row++ * font_height() * 3 / 2);
  items.draw(bitmap);
}

// ---------------------------------------------------------------------------
// Menus and windows.

void ui_draw_menu(Bitmap* bitmap, const char** items, const char** subitems, const char* highlights, int selected,
                  int arrows) {
  if (!Machine->ui_font || !items) return;
  UiOrientation bracket;
  const int cw = char_width(), fh = font_height();
  const int area_chars = Machine->ui_width / cw;
  int count = 0;
  while (items[count]) count++;

  // 1. Columns.
  int columns = 0;
  // The width comes from the longest row that fits. Beside item and sub-item, 5 characters are
  // needed: one and a half at each edge for pointer and arrow, one for the left arrow and one as a
  // gap. A plain item needs only the two edges, 3 in all.
  for (int i = 0; i < count; i++) {
    const char* sub = subitems ? subitems[i] : nullptr;
    int len = static_cast<int>(strlen(items[i])) + (sub ? static_cast<int>(strlen(sub)) + 5 : 3);
    // A row too wide for the area does not widen the box; its sub-item is replaced by "..." below.
    if (len <= area_chars) columns = std::max(columns, len);
  }
  if (columns == 0) columns = area_chars;

  // 2. Visible rows.
  int visible = Machine->ui_height / (fh * 3 / 2) - 1;
  // With more entries than rows, the window keeps the selection near its middle and stops at the
  // ends of the list. For 30 entries and 17 rows, selection 20 gives min(13, 12) = 12, and
  // selection 29 gives min(13, 21) = 13.
  int first = 0;
  if (count > visible) {
    first = std::min(count - visible, std::max(0, selected - visible / 2));
  } else {
    visible = count;
  }
  if (visible <= 0) return;

  // 3. The box.
  const int box_w = columns * cw;
  // Each row takes one and a half font heights, and half a height is added so the margin is equal
  // above and below: 17 rows of 8 pixel type take 52 * 4 = 208 pixels.
  const int box_h = (visible * 3 + 1) * fh / 2;
  const int left = (Machine->ui_width - box_w) / 2;
  const int top = (Machine->ui_height - box_h) / 2;
  ui_box_draw(bitmap, left, top, box_w, box_h);

  ItemList list;
  const char* cut_text = nullptr;
  int selected_y = 0;
  const int right_glyph_x = left + box_w - 3 * cw / 2;
  for (int k = 0; k < visible; k++) {
    const int i = first + k;
    const int y = top + (3 * k + 1) * fh / 2;
    // Remembered for step 7, which places the full text beside this row.
    if (i == selected) selected_y = y;
    // 5. Scroll arrows in place of the first and last rows.
    if (k == 0 && first > 0) {
      list.add(uistring_get(UI_STRING_UP_ARROW), 0, left + (box_w - cw) / 2, y);
      continue;
    }
    if (k == visible - 1 && first + visible < count) {
      list.add(uistring_get(UI_STRING_DOWN_ARROW), 0, left + (box_w - cw) / 2, y);
      continue;
    }
    // 4. The row.
    const std::string item = items[i];
    const char* sub = subitems ? subitems[i] : nullptr;
    if (sub) {
      list.add(item, 0, left + 3 * cw / 2, y);
      std::string shown = sub;
      // The same 5 characters as in the width calculation. The room can be negative when the item
      // alone is too long, and the sub-item is then cut as well.
      const int room = columns - static_cast<int>(item.size()) - 5;
      if (static_cast<int>(shown.size()) > room) {
        shown = "...";
        // The full text is kept for the selected row only, so moving the selection reveals the
        // others one at a time.
        if (i == selected) cut_text = sub;
      }
      // The sub-item is right-aligned. It ends half a character further left when a right arrow
      // must fit behind it.
      const int sub_end = (i == selected && (arrows & 2)) ? right_glyph_x : left + box_w - cw;
      const int sub_x = sub_end - text_width(shown);
      list.add(shown, highlights && highlights[i] ? 1 : 0, sub_x, y);
      if (i == selected && (arrows & 1)) list.add(uistring_get(UI_STRING_LEFT_ARROW), 0, sub_x - cw, y);
      if (i == selected && (arrows & 2)) list.add(uistring_get(UI_STRING_RIGHT_ARROW), 0, right_glyph_x, y);
    } else {
      list.add(item, 0, left + (box_w - text_width(item)) / 2, y);
    }
    // 6. Pointers of the selected row.
    if (i == selected) {
      list.add(uistring_get(UI_STRING_POINTER_LEFT), 0, left + cw / 2, y);
      // The closing pointer would share its place with the right arrow, and with the space of a
      // sub-item, so it is left to plain rows without arrows.
      if (!sub && !arrows) list.add(uistring_get(UI_STRING_POINTER_RIGHT), 0, right_glyph_x, y);
    }
  }
  // The rows are drawn before the window of step 7, which may lie over some of them.
  list.draw(bitmap);

  // 7. The full text of a cut sub-item.
  if (cut_text) {
    // Two characters less than the area, because ui_multitext_size adds one to the longest line
    // and the window must still fit.
    const int per_line = area_chars - 2;
    int w, h;
    ui_multitext_size(&w, &h, cut_text, cut_text + strlen(cut_text), per_line);
    const int x = Machine->ui_width - w;
    int y = selected_y + fh * 3 / 2;
    // Below the selected row if there is room, otherwise above it with half a line between them.
    if (y + h > Machine->ui_height) y = selected_y - h - fh / 2;
    ui_box_draw(bitmap, x, y, w, h);
    ui_draw_multitext(bitmap, cut_text, cut_text + strlen(cut_text), per_line, x + cw / 2, y + fh / 2, 0);
  }
}

void ui_message_window(Bitmap* bitmap, const char* text) {
  if (!Machine->ui_font || !text) return;
  UiOrientation bracket;
  const int cw = char_width(), fh = font_height();
  const int length = Machine->ui_width / cw - 1;
  // The largest number of lines whose box, (3n + 1) * fh / 2 high, still fits. For 224 pixels and
  // 8 pixel type this is 440 / 24 = 18, a box of 220. Further text is dropped.
  const int limit = (2 * Machine->ui_height - fh) / (3 * fh);
  if (length < 1 || limit < 1) return;

  // 1-2. Lines.
  std::vector<std::string> lines;
  const char* p = text;
  while (*p && static_cast<int>(lines.size()) < limit) {
    std::string line;
    while (*p && *p != '\n' && static_cast<int>(line.size()) < length) line += *p++;
    if (*p == '\n') {
      // A newline right after a full line is consumed with it, so it does not add an empty line.
      p++;
    } else if (*p == ' ') {
      p++;  // the line ends with a whole word
    } else if (*p && static_cast<int>(line.size()) >= length) {
      // the line is full: break it at its last blank
      const size_t blank = line.rfind(' ');
      // A blank in first position is no use as a break: it would leave an empty line. With no
      // usable blank the word is cut where the line ends.
      if (blank != std::string::npos && blank > 0) {
        // Steps back to the character after the blank. With length 9, "hello world" is read as
        // "hello wor"; the blank is at 5, so p goes back 9 - 5 - 1 = 3 to the 'w' and the line
        // becomes "hello".
        p -= line.size() - blank - 1;
        line.erase(blank);
      }
    }
    lines.push_back(line);
  }

  // 3. The box.
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  const int box_w = (static_cast<int>(longest) + 1) * cw;
  const int box_h = (static_cast<int>(lines.size()) * 3 + 1) * fh / 2;
  const int left = std::max(0, (Machine->ui_width - box_w) / 2);
  const int top = (Machine->ui_height - box_h) / 2;
  ui_box_draw(bitmap, left, top, box_w, box_h);

  // 4. The lines.
  ItemList list;
  for (size_t i = 0; i < lines.size(); i++) {
    const int y = top + (3 * static_cast<int>(i) + 1) * fh / 2;
    // A leading tab asks for a centred line. It is not drawn, but it did count towards the line's
    // length and the box width.
    if (!lines[i].empty() && lines[i][0] == '\t') {
      std::string l = lines[i].substr(1);
      list.add(l, 0, (Machine->ui_width - text_width(l)) / 2, y);
    } else {
      list.add(lines[i], 0, left + cw / 2, y);
    }
  }
  list.draw(bitmap);
}

void ui_show_message_line(Bitmap* bitmap, const char* text) {
  if (!Machine->ui_font || !text) return;
  UiOrientation bracket;
  const int cw = char_width(), fh = font_height();
  const int len = static_cast<int>(strlen(text));
  // Only the text itself has to fit. The box is two characters wider, and ui_box_draw trims it to
  // the area when necessary.
  if (len * cw > Machine->ui_width) {
    ui_message_window(bitmap, text);
    return;
  }
  const int box_w = (len + 2) * cw;
  ui_box_draw(bitmap, (Machine->ui_width - box_w) / 2, Machine->ui_height - 3 * fh, box_w, 2 * fh);
  ItemList list;
  // Half a line below the top of the box, which centres the text in its two-line height: for an
  // area of 224 and 8 pixel type the box starts at 200 and the text at 204.
  list.add(text, 0, (Machine->ui_width - len * cw) / 2, Machine->ui_height - 5 * fh / 2);
  list.draw(bitmap);
}

// ---------------------------------------------------------------------------
// The popup message.

namespace {

void start_message(double seconds, const char* format, va_list ap) {
  // Replaces a message still showing. Text beyond 79 characters is cut off.
  vsnprintf(message_text, sizeof message_text, format, ap);
  // The duration is turned into frames once, here: 2 seconds at 60 frames a second are 120 draws.
  // Without a machine definition 60 is assumed.
  const double fps = Machine && Machine->machine ? Machine->machine->fps : 60.0;
  message_frames = static_cast<int>(seconds * fps);
}

}  // namespace

void ui_show_message(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  start_message(2, format, ap);
  va_end(ap);
}

void ui_show_message_timed(int seconds, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  start_message(seconds, format, ap);
  va_end(ap);
}

const char* ui_last_message() { return message_text; }

void ui_clear_message() {
  message_text[0] = 0;
  message_frames = 0;
}

int ui_message_frames_left() { return message_frames; }

bool ui_message_draw(Bitmap* bitmap) {
  // Each call uses up one frame, so it should run once per displayed frame. The result is true
  // only on the call that draws the message for the last time, which tells the caller that it is
  // about to end; with 120 frames that is the 120th call.
  if (message_frames <= 0) return false;
  ui_show_message_line(bitmap, message_text);
  return --message_frames == 0;
}
