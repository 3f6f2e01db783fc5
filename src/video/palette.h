// The palette: the colours a game asks for, the pens the drawing calls write
// for them, the game's colour table and its remapped form, and the shadow and
// highlight copies of every colour.
#pragma once

#include <cstdint>

// Builds the colour lists and tables for Machine->machine at
// Machine->color_depth and registers them with the state registry. 0 on
// success, 1 on failure (everything built so far is freed).
int palette_create();
// Default colours, the driver's palette init, the display's pens and the
// remapped colour table. 0 on success, 1 when the display refuses the palette.
int palette_init_colors();
// Frees every table and clears the pointers; safe on a partly built palette.
void palette_destroy();

// Colour number and three 8-bit guns: the only way a running game changes a
// colour. Driver colours also set their shadow and highlight copies.
void palette_set_color(int color, uint8_t r, uint8_t g, uint8_t b);
// The colour the game last set (0, 0, 0 for a colour outside the palette).
void palette_color_get(int color, uint8_t* r, uint8_t* g, uint8_t* b);

// Run after a state load, one per colour mode.
void palette_post_load_palettized();
void palette_post_load_direct15();
void palette_post_load_direct32();

// The display's red, green and blue masks of the direct-colour modes (all 0
// until a direct-colour display sets them up; the display fills them).
uint32_t* palette_component_masks();

// The per-colour brightness factors (one per driver colour, 1.0 at start),
// saved with the state; none before palette_create.
double* palette_brightness();
