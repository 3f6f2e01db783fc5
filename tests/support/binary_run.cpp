/*
 * Starts the zolt binary as a child process, either with posix_spawn and its output in files or
 * with forkpty and its output on a pseudo-terminal, and gives the caller bounded waits on it. Both
 * ways build argv and the environment through the same helpers. Deadlines are steady-clock time
 * points made by after(), and the wait loops poll against them. A windowed run takes the display
 * of a PrivateXServer, and the window id found there goes on to press_key. A spawned child has to
 * be reaped by wait_for_exit or kill_run, or it stays behind as a zombie.
 */
#include "support/binary_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace zolt_test {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A deadline that has passed gives 0, not a negative number, because poll takes a negative timeout
// as no limit at all.
int milliseconds_left(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The environment with DISPLAY set to display (left out when "").
std::vector<std::string> environment_on(const std::string& display) {
  // The inherited DISPLAY is dropped even when a new one follows, so the child never finds two
  // entries of that name.
  std::vector<std::string> env;
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
#if defined(__SANITIZE_ADDRESS__)
  // The X, GL and sound libraries the window loads keep memory to the end;
  // those are not the program's leaks, and would fail its exit code.
  env.emplace_back("LSAN_OPTIONS=detect_leaks=0");
#endif
  return env;
}

// The pointers reach into the strings themselves, so texts must outlive the result and stay
// unchanged until the exec has used it. The closing null ends the array for exec.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (std::string& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

std::vector<std::string> command_line(const std::vector<std::string>& args) {
  std::vector<std::string> line = {"zolt"};
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

}  // namespace

PrivateXServer::PrivateXServer() {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    // pipe() sets no close-on-exec flag, so the write end keeps its number in the server and can
    // be passed as text.
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24",
           static_cast<char*>(nullptr));
    // Reached only when the exec failed; _exit skips the exit handlers and stdio buffers that fork
    // copied from the parent.
    _exit(127);
  }
  // With the parent's copy of the write end still open, a server that died early would give no end
  // of file, and the loop below would wait out its 10 seconds.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts clients.
  std::string number;
  const Clock::time_point end = after(10);
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, milliseconds_left(end)) <= 0) break;
    char c;
    // The server's "7\n" ends the loop with number "7" and display ":7"; end of file before any
    // digit leaves the display empty.
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

PrivateXServer::~PrivateXServer() { kill_now(); }

void PrivateXServer::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Forgetting the id makes a second call, such as the destructor's, do nothing instead of
  // signalling a reused id.
  pid_ = -1;
}

pid_t spawn_zolt(const std::string& dir, const std::vector<std::string>& args, const std::string& display,
                 bool close_stdout) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  if (close_stdout)
    posix_spawn_file_actions_addclose(&actions, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order they were added, so a relative dir is still resolved from the
  // parent's directory when the output files are opened.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<std::string> line = command_line(args), env = environment_on(display);
  std::vector<char*> argv = pointers(line), envp = pointers(env);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, ZOLT_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

bool wait_for_exit(pid_t pid, double seconds, int* status) {
  const Clock::time_point end = after(seconds);
  for (;;) {
    // Checked before the deadline, so 0 seconds still looks once. A true result has reaped the
    // child, and its id must not go to kill_run afterwards.
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void kill_run(pid_t pid) {
  // The -1 of a failed spawn has to stop here: kill(-1, ...) signals every process the caller may
  // signal.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void xdotool(const std::string& display, const std::string& arguments) {
  std::system(("DISPLAY='" + display + "' xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

std::string find_zolt_window(const std::string& display, double seconds) {
  const Clock::time_point end = after(seconds);
  for (;;) {
    std::string window = shell_output("DISPLAY='" + display + "' xdotool search --name '^zolt$' 2>/dev/null | head -1");
    while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();
    if (!window.empty() || Clock::now() >= end) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void press_key(const std::string& display, const std::string& window, const char* key) {
  xdotool(display, "keydown --window " + window + " " + key);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  xdotool(display, "keyup --window " + window + " " + key);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// Sends 4 rounds of 3 keys at 300 ms each, so a call takes at least 3.6 seconds.
void answer_start_screens(const std::string& display, const std::string& window) {
  for (int i = 0; i < 4; i++)
    for (const char* key : {"o", "k", "space"}) press_key(display, window, key);
}

TerminalRun::TerminalRun(const std::string& dir, const std::vector<std::string>& args) {
  // Built before the fork, so that the child has only chdir and execve left to do.
  std::vector<std::string> line = command_line(args), env = environment_on("");
  std::vector<char*> argv = pointers(line), envp = pointers(env);
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(ZOLT_BINARY, argv.data(), envp.data());
    _exit(127);
  }
}

TerminalRun::~TerminalRun() {
  if (pid_ > 0) kill_run(pid_);
  if (master_ >= 0) close(master_);
}

bool TerminalRun::read_some(double seconds) {
  pollfd p{master_, POLLIN, 0};
  // A timeout also returns true: it means nothing came, not that the terminal closed.
  if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return true;
  char buffer[1024];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // the program's side closed (EIO)
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

// Counts over all output since the start, so waiting for a second "ready" takes count 2 even when
// the first was read by an earlier call.
bool TerminalRun::wait_for(const std::string& text, double seconds, int count) {
  const Clock::time_point end = after(seconds);
  while (count_of(output_, text) < count) {
    if (Clock::now() >= end || !read_some(milliseconds_left(end) / 1000.0)) return count_of(output_, text) >= count;
  }
  return true;
}

void TerminalRun::type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
}

int TerminalRun::finish(double seconds) {
  const Clock::time_point end = after(seconds);
  bool open = true;
  int status = 0;
  bool ended = false;
  // The program's end and the terminal's closing are tracked apart, since output can still be
  // waiting in the terminal after the process has been reaped.
  while (Clock::now() < end) {
    if (open)
      open = read_some(0.05);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended && waitpid(pid_, &status, WNOHANG) == pid_) {
      ended = true;
      // The id is free for reuse once reaped, so the destructor must not kill it; started() is
      // false from here on.
      pid_ = -1;
    }
    if (ended && !open) break;  // what it wrote is read to the end
  }
  return ended ? status : -1;
}

// Matches do not overlap: "aa" occurs twice in "aaaa". The text must not be empty, or the search
// would not advance.
int count_of(const std::string& s, const std::string& text) {
  int n = 0;
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + text.size())) n++;
  return n;
}

}  // namespace zolt_test
