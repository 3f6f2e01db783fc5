// The screen blitters of the four BlitterTables (video.h): what a slot's
// function is called, for the log and the tests.
#pragma once

#include <string>

#include "msdos/video.h"

// "blitscreen_dirty<d>_vesa_<x>x<y>[_scanlines]_<kind>", or
// "blitscreen_undefined" for an empty slot.
std::string blitter_name(const BlitterTable* table, int slot);
