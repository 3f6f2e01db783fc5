#include "platform/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

int console_wait_key() {
  const int key = console_read_key();
  return key >= 0 ? 0 : key == -1 ? -1 : 1;
}

int console_read_key() {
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
  char c = 0;
  ssize_t n = read(STDIN_FILENO, &c, 1);
  if (restore) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return n == 1 ? static_cast<unsigned char>(c) : -2;
}

void console_sleep_ms(int ms) {
  timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void console_open_missing_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0 || null == fd) continue;
    dup2(null, fd);
    close(null);
  }
}
