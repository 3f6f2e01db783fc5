/*
 * Charges host time to the category on top of a stack and keeps the sums in a ring of frames. A
 * switch charges the time since the last mark before it pushes or pops, so nested work is not
 * counted in its parent. The report sums the whole ring, and drawing it then moves to the next
 * slot, so profiler_draw has to run once per frame.
 */
#include "ui/profiler.h"

#include <chrono>
#include <cstdio>

#include "driver.h"
#include "log.h"
#include "ui/ui_text.h"

namespace {

const char* const labels[PROFILER_TOTAL] = {
    "CPU 1  ", "CPU 2  ", "CPU 3  ", "CPU 4  ", "CPU 5  ", "CPU 6  ", "CPU 7  ", "CPU 8  ", "Mem rd ", "Mem wr ",
    "Video  ", "drawgfx", "copybmp", "tmdraw ", "tmdrroz", "tmupdat", "Blit   ", "Sound  ", "Mixer  ", "Callbck",
    "Hiscore", "Input  ", "Extra  ", "User1  ", "User2  ", "User3  ", "User4  ", "Profilr", "Idle   "};

struct Frame {
  uint64_t total[PROFILER_TOTAL];
  int cpu_switches;
};

struct Mark {
  int category;
  uint64_t start;
};

Frame history[PROFILER_HISTORY];
int current;
Mark stack[PROFILER_STACK];
int depth;
int on;
uint64_t (*clock_source)();

uint64_t host_clock() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The unit of the clock does not matter, as the report divides one sum by another.
uint64_t now() { return clock_source ? clock_source() : host_clock(); }

// The time since the top entry started goes to its category; the new top
// starts now.
void charge_top(uint64_t t) {
  if (depth > 0) {
    Mark& top = stack[depth - 1];
    history[current].total[top.category] += t - top.start;
  }
}

}  // namespace

void profiler_on() { on = 1; }
void profiler_off() { on = 0; }
int profiler_is_on() { return on; }
int profiler_depth() { return depth; }
void profiler_set_clock(uint64_t (*clock)()) { clock_source = clock; }

void profiler_switch(int category) {
  if (!on) {
    // Marks left open are dropped here, so a later profiler_on does not charge the time spent
    // switched off.
    depth = 0;
    return;
  }
  const uint64_t t = now();
  if (category != PROFILER_END) {
    if (category < 0 || category >= PROFILER_TOTAL) return;
    if (depth >= PROFILER_STACK) {
      log_printf("Profiler error: FILO buffer overflow\n");
      return;
    }
    charge_top(t);
    stack[depth++] = {category, t};
    if (category < 8) history[current].cpu_switches++;
  } else {
    if (depth <= 0) {
      log_printf("Profiler error: FILO buffer underflow\n");
      return;
    }
    charge_top(t);
    depth--;
    if (depth > 0) {
      // The parent's earlier time was charged at the push, so its mark restarts. CPU 1 at 100,
      // Video at 130, END at 150 and END at 180 give CPU 1 30 + 30 = 60 and Video 20.
      stack[depth - 1].start = t;
      if (stack[depth - 1].category < 8) history[current].cpu_switches++;
    }
  }
}

int profiler_lines(char lines[][32], int max) {
  uint64_t sums[PROFILER_TOTAL] = {};
  uint64_t all = 0, computed = 0, cpu_all = 0;
  int switches = 0;
  for (const Frame& f : history) {
    for (int c = 0; c < PROFILER_TOTAL; c++) sums[c] += f.total[c];
    switches += f.cpu_switches;
  }
  for (int c = 0; c < PROFILER_TOTAL; c++) {
    all += sums[c];
    if (c != PROFILER_PROFILER && c != PROFILER_IDLE) computed += sums[c];
    if (c < 8) cpu_all += sums[c];
  }
  int n = 0;
  if (all == 0 || computed == 0) return 0;
  for (int c = 0; c < PROFILER_TOTAL && n < max; c++) {
    if (!sums[c]) continue;
    // The sum is above 0 here, so for a CPU line cpu_all is too and can divide.
    const int share = static_cast<int>(sums[c] * 100 / all);
    // The CPU lines also give the share among the CPUs.
    if (c < 8)
      std::snprintf(lines[n++], 32, "%s%3d%%%3d%%", labels[c], share, static_cast<int>(sums[c] * 100 / cpu_all));
    else
      std::snprintf(lines[n++], 32, "%s%3d%%", labels[c], share);
  }
  if (n < max) std::snprintf(lines[n++], 32, "CPU switches%4d", switches / PROFILER_HISTORY);
  return n;
}

void profiler_draw(Bitmap* bitmap) {
  char lines[PROFILER_TOTAL + 1][32];
  const int n = profiler_lines(lines, PROFILER_TOTAL + 1);
  const int height = Machine->ui_font_height > 0 ? Machine->ui_font_height : 8;
  if (bitmap)
    for (int i = 0; i < n; i++) ui_draw_text(bitmap, lines[i], 0, i * height);
  // The ring advances even without a bitmap. The slot entered holds the oldest frame and is
  // cleared before new time is added.
  current = (current + 1) % PROFILER_HISTORY;
  history[current] = Frame{};
}
