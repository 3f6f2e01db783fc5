/*
 * Takes single keys from the terminal, sleeps, and fills closed standard descriptors;
 * console_wait_key only reduces the answer of console_read_key to a status.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

int console_wait_key(bool (*give_up)()) {
  const int key = console_read_key(give_up);
  return key >= 0 ? 0 : key == -1 ? -1 : 1;
}

int console_read_key(bool (*give_up)()) {
  if (!isatty(STDIN_FILENO)) return -1;
  termios saved;
  bool restore = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (restore) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // Ctrl+C still signals
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  // A signal that came just before the wait began would not break it off:
  // with a give-up test the wait looks at it between short polls.
  int result = -2;
  for (;;) {
    if (give_up && give_up()) break;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, give_up ? 50 : -1);
    // With a give-up test, a timeout or a signal leads back to that test; without one, a signal
    // ends the wait and -2 is returned.
    if (ready == 0 || (ready < 0 && errno == EINTR && give_up)) continue;
    if (ready < 0) break;
    char c = 0;
    // The cast keeps a byte such as 0xFF at 255; a negative char could be mistaken for -1 or -2.
    if (read(STDIN_FILENO, &c, 1) == 1) result = static_cast<unsigned char>(c);
    break;
  }
  if (restore) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return result;
}

void console_sleep_ms(int ms) {
  timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep leaves the unslept time in t, so an interrupted sleep resumes instead of starting
  // over.
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void console_open_missing_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open may hand back the very number being filled; closing it then would undo the repair.
    if (null < 0 || null == fd) continue;
    dup2(null, fd);
    close(null);
  }
}
