// The profiler display: how the host's time divides among the parts of the
// emulation, by category, over the last six frames.
#pragma once

#include <cstdint>

struct Bitmap;

enum ProfilerCategory : int {
  PROFILER_CPU1 = 0,  // ... PROFILER_CPU1 + 7
  PROFILER_MEMREAD = 8,
  PROFILER_MEMWRITE,
  PROFILER_VIDEO,
  PROFILER_DRAWGFX,
  PROFILER_COPYBITMAP,
  PROFILER_TILEMAP_DRAW,
  PROFILER_TILEMAP_DRAW_ROZ,
  PROFILER_TILEMAP_UPDATE,
  PROFILER_BLIT,
  PROFILER_SOUND,
  PROFILER_MIXER,
  PROFILER_TIMER_CALLBACK,
  PROFILER_HISCORE,
  PROFILER_INPUT,
  PROFILER_EXTRA,
  PROFILER_USER1,
  PROFILER_USER2,
  PROFILER_USER3,
  PROFILER_USER4,
  PROFILER_PROFILER,
  PROFILER_IDLE,
  PROFILER_TOTAL,  // 29
  PROFILER_END = -1,
};

enum : int { PROFILER_HISTORY = 6, PROFILER_STACK = 10 };

void profiler_on();
void profiler_off();
int profiler_is_on();
// Pushes a category, or pops back to the one below with PROFILER_END.
void profiler_switch(int category);
void profiler_draw(Bitmap* bitmap);

// The lines profiler_draw would draw, one text each, "" after the last (for
// the display and tests); the number of lines.
int profiler_lines(char lines[][32], int max);
// The stack depth (tests).
int profiler_depth();
// The clock the marks read; tests may set their own (null: the host's).
void profiler_set_clock(uint64_t (*clock)());
