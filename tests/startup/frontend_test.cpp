#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "log.h"
#include "msdos/msdos.h"
#include "support/test_games.h"
#include "ui/frontend.h"

using namespace zolt_test;

namespace {

int front(Args args, std::string& out) {
  testing::internal::CaptureStdout();
  int rc = frontend_command(args.argc(), args.argv());
  out = testing::internal::GetCapturedStdout();
  return rc;
}

}  // namespace

TEST(FrontEnd, ListingsOfTheGameList) {
  StartupScene scene;
  std::string out;
  EXPECT_EQ(front(Args{"-listfull", "the*"}, out), 0);
  EXPECT_EQ(out,
            "Name:     Description:\n"
            "thegame   \"Game Of Tests, The (Japan)\"\n"
            "thegamec  \"Game Of Tests, The (clone)\"\n");
  EXPECT_EQ(front(Args{"-listfull", "-noclones", "rid*"}, out), 0);
  EXPECT_EQ(out, "Name:     Description:\nridhero   \"Riding Hero\"\n");
  EXPECT_EQ(front(Args{"-noclones", "-LIST"}, out), 0);
  EXPECT_EQ(out,
            "\nZOLT currently supports the following games:\n\n"
            "nam1975   ridhero   vecgame   thegame   \n\n"
            "Total ROM sets displayed:    4 - Total ROM sets supported:    7\n");
  EXPECT_EQ(front(Args{"-listclones"}, out), 0);
  EXPECT_EQ(out, "Name:    Clone of:\nridheroh ridhero \nridherob ridhero \nthegamec thegame \n");
  // A game name alone, or with a command that needs none, goes on to run it.
  EXPECT_EQ(front(Args{"nam1975", "-sr", "22050"}, out), 1234);
  EXPECT_EQ(out, "");
  // A command that needs a game name and has none is not a command: the
  // program goes on (and then finds no game to run).
  EXPECT_EQ(front(Args{"-listroms"}, out), 1234);
  EXPECT_EQ(out, "");
  EXPECT_EQ(front(Args{"nam1975", "-h"}, out), 0);
  EXPECT_NE(out.find("Usage:"), std::string::npos);
}

TEST(FrontEnd, WildcardCompare) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"", "nam1975", true},         {"nam*", "nam1975", true},      {"NAM1975", "nam1975", true},
      {"nam19?5", "nam1975", true},  {"nam", "nam1975", false},      {"ridhero", "ridheroh", false},
      {"ridheroh1", "ridheroh2", true},  // both cut to 8 characters
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_name_compare(c.pattern, c.name) == 0, c.match) << c.pattern;
}

TEST(SignalHandler, FlushesTheLogThenEndsBySignal) {
  TempDir dir;
  std::string path = dir / "error.log";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    log_enable(true, path.c_str());
    log_printf("before the signal %d\n", 42);  // still in the stream buffer
    std::signal(SIGTERM, fatal_signal_handler);
    std::raise(SIGTERM);
    _exit(3);  // not reached: the handler re-raises with the default action
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(read_text_file(path), "before the signal 42\n");
}

TEST(FrontEnd, GamePatternComesFromTheNameAfterTheDirectory) {
  StartupScene scene;
  std::string out;
  EXPECT_EQ(front(Args{"./roms/nam1975.zip"}, out), 1234);  // not the help text
  EXPECT_EQ(front(Args{"-sourcefile", "/srv/roms/RIDHERO.ZIP"}, out), 0);
  EXPECT_EQ(out, "ridhero  src/drivers/neogeo.c\n");
  EXPECT_EQ(front(Args{"-sourcefile", "c:\\roms\\ridheroh1.zip"}, out), 0);  // cut to 8
  EXPECT_EQ(out, "ridheroh src/drivers/neogeo.c\n");
  EXPECT_EQ(front(Args{".hidden"}, out), 0);  // empty pattern: help
  EXPECT_NE(out.find("Usage:"), std::string::npos);
}
