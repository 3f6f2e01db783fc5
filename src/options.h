// The options of the game about to run, resolved from zolt.cfg and the
// command line.
#pragma once

#include <cstdint>

struct FakeFileHandle;

struct GameOptions {
  FakeFileHandle* record;
  FakeFileHandle* playback;
  FakeFileHandle* language_file;
  int debugger_enabled;
  int cheat;
  int gui_host;
  int sample_rate;
  int use_samples;
  int use_emulated_ym3812;
  int use_filter;
  int color_depth;
  int vector_width, vector_height;
  int debug_width, debug_height;
  int norotate, ror, rol, flipx, flipy;
  int beam;
  float vector_flicker;
  int translucency, antialias;
  int use_artwork;
  char startup_state;
};

extern GameOptions options;
