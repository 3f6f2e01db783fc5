// The vector display: the beam positions a vector generator lists once per
// picture, drawn as plain or antialiased lines into a direct-colour (15- or
// 32-bit) bitmap. Colours add with saturation; every pixel set is recorded
// and erased before the next picture, and the display's dirty grid is marked
// only where the picture changed.
#pragma once

#include <cstdint>

struct Bitmap;

// One entry of a point list. A clip entry (status 2) keeps its first corner
// in x, y and its second in first_pixel, end_pixel.
struct VectorPoint {
  int32_t x, y;         // beam target, fixed point with the coordinate shift
  int32_t colour;       // 0xRRGGBB
  int32_t intensity;    // 0-255, scaled and flickered
  int32_t first_pixel;  // [first_pixel, end_pixel) of the pixel record
  int32_t end_pixel;
  int32_t status;       // 0 unchanged, 1 changed, 2 clip
};

enum : int {
  VECTOR_STATUS_UNCHANGED = 0,
  VECTOR_STATUS_CHANGED = 1,
  VECTOR_STATUS_CLIP = 2,
};

inline constexpr int VECTOR_LIST_SIZE = 5000;
inline constexpr int VECTOR_PIXEL_RECORD_SIZE = 850000;
inline constexpr int VECTOR_COSINE_SIZE = 2049;

struct VectorDisplay {
  // Settings read from the game options at every start.
  int antialias;
  int translucency;  // kept for the vector generators
  int beam;          // 16.16, 0x10000 = one pixel
  int beam_is_one;
  float flicker;     // 0-100
  int flicker_level;  // trunc(flicker x 2.55)
  // Program-wide: they survive a stop.
  float intensity;
  float gamma;
  int orientation;  // the vector flips and swap (ORIENTATION_* bits)
  int coordinate_shift;

  // Point lists: the one being filled and the last drawn picture.
  VectorPoint* new_list;
  VectorPoint* old_list;
  int new_count, old_count;
  int runs;  // list resets since the last update

  uint32_t* pixels;  // (x << 16) | y of each pixel written
  int pixel_count;
  uint32_t* cosine;
  uint8_t gamma_table[256];
  uint8_t gamma_reverse[256];

  int beam_x, beam_y;  // 16.16 with antialias, whole pixels without

  // The update under way.
  Bitmap* bitmap;
  int width, height;
  int64_t x_scale, y_scale;
  int clip_min_x, clip_min_y, clip_max_x, clip_max_y;  // maximum exclusive
  void (*plot)(int x, int y, uint32_t colour, int mark);
};

extern VectorDisplay vector_display;

int vector_video_start();  // 0 ok, 1 failed
void vector_video_stop();
void vector_video_update(Bitmap* bitmap, int full_refresh);

void vector_list_reset();
void vector_list_add_point(int x, int y, int colour, int intensity);
void vector_list_add_clip(int x1, int y1, int x2, int y2);
void vector_set_clip(int x1, int y1, int x2, int y2);

void vector_set_flip_x(int flag);
void vector_set_flip_y(int flag);
void vector_set_swap_xy(int flag);
void vector_set_shift(int shift);

// The sliders' accessors: the values are stored as given.
void vector_intensity_set(float intensity);
float vector_intensity_get();
void vector_flicker_set(float flicker);
float vector_flicker_get();
void vector_gamma_set(float gamma);
float vector_get_gamma();

void vector_plot_pixel_15(int x, int y, uint32_t colour, int mark);
void vector_plot_pixel_32(int x, int y, uint32_t colour, int mark);
void vector_draw_line(int x, int y, int colour, int intensity, int mark);
