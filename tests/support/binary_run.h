// The zolt binary run from outside, as a user runs it: spawned in a
// directory of its own with its console in files or on a pseudo-terminal,
// its window driven with xdotool on an X server of the test's own, and its
// end awaited with a bound.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zolt_test {

// An X server (Xvfb) for one test: no other test's window is on it, and
// the test may kill it under a run. display() is "" when it did not start.
class PrivateXServer {
 public:
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& display() const { return display_; }
  // Ends the server now (SIGKILL) and waits for it.
  void kill_now();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Starts the binary with args in dir on display (DISPLAY unset when ""),
// standard input from /dev/null, standard output into dir/stdout.txt
// (closed instead when close_stdout) and standard error into
// dir/stderr.txt. The process's id, or -1.
pid_t spawn_zolt(const std::string& dir, const std::vector<std::string>& args, const std::string& display,
                 bool close_stdout = false);

// Waits up to seconds for pid to end: true with its wait status; false
// when it still runs.
bool wait_for_exit(pid_t pid, double seconds, int* status);
// Ends a run that did not end by itself (SIGKILL) and reaps it.
void kill_run(pid_t pid);

// The id of the window titled "zolt" on display, "" when none came within
// seconds.
std::string find_zolt_window(const std::string& display, double seconds);
// Runs an xdotool command on display (its output is dropped).
void xdotool(const std::string& display, const std::string& arguments);
// Holds a key down in the window for a moment, as a player does (a press
// and release within one frame would not be seen), then pauses.
void press_key(const std::string& display, const std::string& window, const char* key);
// Answers the screens before the game: the disclaimer (O, then K) and the
// game information (any key). The window opens before the first screen is
// up, so the keys are typed a few times; in the game they do nothing.
void answer_start_screens(const std::string& display, const std::string& window);

// The binary on a pseudo-terminal (its controlling terminal, so that a
// typed Ctrl+C sends SIGINT), in dir with DISPLAY unset.
class TerminalRun {
 public:
  TerminalRun(const std::string& dir, const std::vector<std::string>& args);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;
  bool started() const { return pid_ > 0; }
  // Reads what the program writes until the text has come count times in
  // all (false after seconds, or when the program ended first).
  bool wait_for(const std::string& text, double seconds, int count = 1);
  // Types bytes at the terminal.
  void type(const std::string& keys);
  // Waits up to seconds for the end, reading the rest of the output: the
  // wait status, or -1 when it still ran (it is then killed).
  int finish(double seconds);
  // All the program wrote so far.
  const std::string& output() const { return output_; }

 private:
  // Reads what is there within seconds; false once the program's side
  // closed.
  bool read_some(double seconds);
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

// How many times text occurs in s.
int count_of(const std::string& s, const std::string& text);

}  // namespace zolt_test
