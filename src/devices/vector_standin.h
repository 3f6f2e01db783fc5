// Stand-in for the vector display until it exists: the two values behind
// the setup menu's vector sliders, kept here and used by nothing else.
#pragma once

// Flicker 0-100 (0 at start).
float vector_flicker_get();
void vector_flicker_set(float flicker);
// Intensity 0.5-3.0 (1.5 at start).
float vector_intensity_get();
void vector_intensity_set(float intensity);
