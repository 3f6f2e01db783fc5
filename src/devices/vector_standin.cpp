/*
 * Holds two slider values and clamps each new one to its range, so a flicker of 120 reads back as
 * 100.
 */
#include "devices/vector_standin.h"

namespace {
float flicker = 0;
float intensity = 1.5f;
}  // namespace

float vector_flicker_get() { return flicker; }
void vector_flicker_set(float value) { flicker = value < 0 ? 0 : value > 100 ? 100 : value; }
float vector_intensity_get() { return intensity; }
void vector_intensity_set(float value) { intensity = value < 0.5f ? 0.5f : value > 3.0f ? 3.0f : value; }
