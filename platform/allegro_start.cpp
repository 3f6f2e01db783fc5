#include "platform/allegro_start.h"

#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/presenter.h"

namespace {
bool running = false;
bool headless = false;
}  // namespace

int platform_allegro_start() {
  if (running) return 0;
  headless = false;
  if (allegro_init() != 0) {
    headless = true;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
  }
  running = true;
  return 0;
}

void platform_allegro_stop() {
  if (!running) return;
  pcmodel::presenter_release_window();
  allegro_exit();
  running = false;
  headless = false;
}

void platform_set_config_file(const char* name) { set_config_file(name); }

bool platform_allegro_headless() { return running && headless; }
bool platform_allegro_running() { return running; }

void platform_clear_text_screen() {
  if (!isatty(STDOUT_FILENO)) return;
  std::fputs("\033[2J\033[H", stdout);
  std::fflush(stdout);
}
