// The terminal the program was started from: the wait for one key that a
// prompt uses when no keyboard is read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "osdepend.h"
#include "platform/console.h"

namespace {

// Standard input replaced for the test, put back afterwards.
class StandardInput {
 public:
  explicit StandardInput(int fd) : saved_(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
  ~StandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(Console, NoTerminalMeansNoWait) {
  int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  StandardInput in(null);
  close(null);
  EXPECT_EQ(osd_console_has_terminal(), 0);
  EXPECT_EQ(console_wait_key(), -1);
}

TEST(Console, OneKeyFromTheTerminalWithoutEnter) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  {
    StandardInput in(slave);
    EXPECT_EQ(osd_console_has_terminal(), 1);
    ASSERT_EQ(write(master, "k", 1), 1);  // one key, no end of line
    EXPECT_EQ(console_wait_key(), 0);
    termios after;
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u);  // the line mode is back
    EXPECT_NE(after.c_lflag & ECHO, 0u);
  }
  close(slave);
  close(master);
}

}  // namespace
