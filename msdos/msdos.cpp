/*
 * Runs one session from the command line to an exit code. zolt_main scans the arguments, starts
 * the platform, lets the front end answer its own commands, picks a game number, opens the input
 * logs and hands over to the game runner. After the platform start each return goes through
 * finish, which closes the handles kept in the global options. Signals share state with this path:
 * a first exit request only sets a flag that osd_exit_requested reports, while a fatal signal
 * flushes the logs, shuts the devices and raises itself again.
 */
#include "msdos/msdos.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "msdos/config.h"
#include "options.h"
#include "osdepend.h"
#include "platform/allegro_start.h"
#include "platform/casefold_path.h"
#include "platform/console.h"
#include "ui/frontend.h"
#include "zolt.h"

// Called through this pointer at the end of zolt_main, with a valid index into driver_list.
int (*zolt_game_runner)(int game) = play_game;

namespace {

constexpr int INPUT_LOG_HEADER_SIZE = 32;

const int fatal_signals[] = {SIGABRT, SIGFPE, SIGILL, SIGSEGV, SIGKILL, SIGQUIT};

// Ctrl+C and a termination request end the run as the quit key does, so
// that the NVRAM, the settings, the high scores and the input log are
// written; a second one while the first is pending ends the program at once.
const int exit_signals[] = {SIGINT, SIGTERM};
// Written by the signal handler and read by normal code, hence the volatile sig_atomic_t type.
volatile std::sig_atomic_t exit_request = 0;

// The first signal does nothing but set the flag, so the running game must poll osd_exit_requested
// to notice it.
void exit_request_handler(int signal_number) {
  if (exit_request) {
    fatal_signal_handler(signal_number);
    return;
  }
  exit_request = 1;
}

void install_exit_handlers(bool on) {
  for (int s : exit_signals) {
    struct sigaction action {};
    action.sa_handler = on ? exit_request_handler : SIG_DFL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a prompt waiting on the terminal returns
    sigaction(s, &action, nullptr);
  }
}

// Whether two input-log names give the same file: the same name (letter
// case does not count), or two names of one existing file.
bool same_input_log(const char* a, const char* b) {
  // Compared by name first, because two equal names must count as one log even when the file does
  // not exist yet.
  if (strcasecmp(a, b) == 0) return true;
  std::string pa = std::string(inpdir) + "/" + a + ".inp", pb = std::string(inpdir) + "/" + b + ".inp";
  struct stat sa, sb;
  // Equal device and inode numbers reveal links to one file under different names. If either file
  // is missing, the names count as different.
  return casefold_stat(pa.c_str(), &sa) == 0 && casefold_stat(pb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Puts what the input log holds so far on disk (safe in a signal handler:
// no allocation).
void flush_input_log() {
  if (options.record && options.record->kind == FAKEFILE_PLAIN && options.record->file)
    std::fflush(options.record->file);
}

bool ascii_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// A clone whose parent is flagged NOT_A_DRIVER does not count as one here.
bool is_working_clone(const GameDefinition* game) {
  return game->parent && !(game->parent->flags & NOT_A_DRIVER) && !(game->flags & GAME_NOT_WORKING);
}

// Clearing the pointer lets finish run from each early return, whichever handles were opened, and
// stops a second close.
void close_handle(FakeFileHandle*& handle) {
  if (handle) osd_fclose(handle);
  handle = nullptr;
}

// The end of a run: the log and the files of the run closed, Allegro
// stopped (which writes a changed configuration file back).
int finish(int code) {
  flush_input_log();
  install_exit_handlers(false);
  close_handle(options.playback);
  close_handle(options.record);
  close_handle(options.language_file);
  platform_allegro_stop();  // before the log closes: a failed write is logged
  log_enable(false);
  return code;
}

}  // namespace

// Walks the description once and moves on in the typed name only at a match. Each run of skipped
// description letters costs 1, and so does each typed letter left over. "pman" against "Pac-Man"
// skips "ac-" and scores 1; "pacx" skips "-Man" and has "x" left, which makes 2.
int fuzzy_compare(const char* typed, const char* description) {
  int gaps = 0;
  bool last_matched = true;
  if (!description) description = "";
  for (; *typed && *description; description++) {
    bool match = ascii_lower(static_cast<unsigned char>(*typed)) == ascii_lower(static_cast<unsigned char>(*description));
    if (match) typed++;
    if (!match && last_matched) gaps++;
    last_matched = match;
  }
  gaps += static_cast<int>(std::strlen(typed));
  return gaps;
}

int find_game_exact(const char* name) {
  for (int i = 0; driver_list[i]; i++) {
    if (strcasecmp(name, driver_list[i]->name) == 0) return i;
  }
  return -1;
}

int find_game_fuzzy(const char* name) {
  int best = 9999;
  int game = -1;
  for (int i = 0; driver_list[i]; i++) {
    int score = fuzzy_compare(name, driver_list[i]->description);
    // The lowest score wins. On a tie the earlier game stays, unless the later one is a working
    // clone, so the last such clone in the list is taken.
    if (score < best || (score == best && is_working_clone(driver_list[i]))) {
      best = score;
      game = i;
    }
  }
  return game;
}

// "roms.old/pacman.zip" gives romdir "roms.old" and the name "pacman". The dot is looked for only
// after the last separator, so dots in directory names survive.
std::string split_game_argument(const char* argument, std::string& romdir) {
  std::string text = argument;
  size_t cut = text.find_last_of("/\\");
  std::string name;
  if (cut == std::string::npos) {
    romdir.clear();
    name = text;
  } else {
    romdir = text.substr(0, cut);
    name = text.substr(cut + 1);
  }
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

int playback_header_game(FakeFileHandle* playback) {
  // Zero-filled so that a file shorter than the header leaves zero bytes, not stray ones, behind
  // what was read.
  unsigned char header[INPUT_LOG_HEADER_SIZE] = {};
  osd_fread(playback, header, INPUT_LOG_HEADER_SIZE);
  if (!ascii_alnum(header[0])) {
    osd_fseek(playback, 0, SEEK_SET);
    return -1;
  }
  // The header is at most 32 bytes, zero-padded; a full header has no end
  // byte, so it is never read past its size.
  size_t length = strnlen(reinterpret_cast<const char*>(header), INPUT_LOG_HEADER_SIZE);
  for (int i = 0; driver_list[i]; i++) {
    const char* name = driver_list[i]->name;
    // Length and bytes must both agree, so a name that is merely a prefix of another does not
    // match. Unlike find_game_exact, letter case counts.
    if (std::strlen(name) == length && std::memcmp(name, header, length) == 0) return i;
  }
  return -1;
}

void write_input_log_header(FakeFileHandle* record, const char* name) {
  char header[INPUT_LOG_HEADER_SIZE] = {};
  // A name of 32 or more characters fills the header with no zero byte at the end; the reader
  // bounds its length in the same way.
  std::memcpy(header, name, strnlen(name, INPUT_LOG_HEADER_SIZE));
  osd_fwrite(record, header, INPUT_LOG_HEADER_SIZE);
}

int osd_startup() {
  // Audio opens first; if it fails, the input devices are left untouched.
  if (osd_audio_open() != 0) return 1;
  osd_input_open();
  return 0;
}

void osd_shutdown() {
  osd_audio_close();
  osd_input_close();
}

int osd_exit_requested() { return exit_request ? 1 : 0; }
int osd_console_has_terminal() { return isatty(STDIN_FILENO) ? 1 : 0; }
int osd_stderr_is_terminal() { return isatty(STDERR_FILENO) ? 1 : 0; }
int osd_console_wait_key() { return console_wait_key(); }
void osd_sleep_ms(int ms) { console_sleep_ms(ms); }

// The logs are flushed before anything is shut down, so their contents are out even if a later
// step fails. SIGINT arrives here through exit_request_handler, on a second Ctrl+C. Restoring the
// default action before raising the signal again makes the process end with that signal as its
// status.
void fatal_signal_handler(int signal_number) {
  flush_input_log();
  log_flush();
  osd_shutdown();
  platform_allegro_stop();
  platform_clear_text_screen();
  if (signal_number == SIGINT) cpu_dump_states();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

int zolt_main(int argc, char** argv) {
  options = GameOptions{};
  ignorecfg = 0;
  int game = -1;
  const char* playback_name = nullptr;
  const char* record_name = nullptr;

  // This scan comes before the platform start, so the log is already open for start-up messages
  // and ignorecfg is known when the configuration file is chosen. If an option is repeated, the
  // last one counts.
  for (int i = 1; i < argc; i++) {
    if (strcasecmp(argv[i], "-ignorecfg") == 0) ignorecfg = 1;
    if (strcasecmp(argv[i], "-log") == 0) log_enable(true, "error.log");
    if (strcasecmp(argv[i], "-playback") == 0 && i + 1 < argc) playback_name = argv[++i];
  }
  for (int i = 1; i < argc; i++)
    if (strcasecmp(argv[i], "-record") == 0 && i + 1 < argc) record_name = argv[++i];

  platform_allegro_start();
  // Set after the platform start, so these handlers replace any that it installed for the same
  // signals.
  for (int s : fatal_signals) std::signal(s, fatal_signal_handler);
  // A request left from an earlier call in the same process would otherwise end this run at once.
  exit_request = 0;
  install_exit_handlers(true);

  platform_set_save_failure_log([](const char* line) { log_printf("%s", line); });
  platform_set_config_file(CONFIG_FILE_NAME, !ignorecfg);

  int res = frontend_command(argc, argv);
  // Any other result means the front end has dealt with the command, and it becomes the exit code.
  if (res != FRONTEND_GO_ON) return finish(res);

  if (osd_audio_library_init() != 0) {
    std::fprintf(stderr, "Unable to initialize SEAL\n");
    return finish(1);
  }
  osd_ticker_init();
  options_set_arguments(argc, argv);
  // Has to precede the log checks below, which build their paths from inpdir.
  set_input_log_dir();

  // Recording over the log being played back would cut it before it is read.
  if (playback_name && record_name && same_input_log(playback_name, record_name)) {
    log_printf("-record and -playback name the same input log %s\n", record_name);
    std::fprintf(stderr, "-record and -playback name the same input log %s: nothing is recorded or played back\n",
                 record_name);
    return finish(1);
  }

  if (playback_name) {
    options.playback = osd_fopen(playback_name, nullptr, FILETYPE_INPUTLOG, 0);
    // A log that cannot be opened does not stop the run; the game then comes from the command
    // line.
    if (!options.playback) {
      log_printf("Could not open the input log %s/%s.inp: nothing is played back\n", inpdir, playback_name);
      std::fprintf(stderr, "Could not open the input log %s/%s.inp: nothing is played back\n", inpdir, playback_name);
    }
    if (options.playback) {
      game = playback_header_game(options.playback);
      // A game named in the header takes precedence over the command line. Without one, game stays
      // -1 and the argument search below runs.
      if (game >= 0) {
        std::printf("Playing back previously recorded game %s (%s) [press return]\n", driver_list[game]->name,
                    driver_list[game]->description);
        // The prompt has to be out before getchar waits for the return key.
        std::fflush(stdout);
        std::getchar();
      }
    }
  }

  std::string romdir;
  if (game < 0) {
    const char* argument = nullptr;
    for (int i = 1; i < argc && !argument; i++) {
      if (argv[i][0] != '-') argument = argv[i];
    }
    if (argument) {
      std::string name = split_game_argument(argument, romdir);
      // An exact short name is tried before the fuzzy search, which compares with descriptions
      // instead.
      game = find_game_exact(name.c_str());
      if (game < 0) {
        game = find_game_fuzzy(name.c_str());
        if (game >= 0) std::printf("fuzzy name compare, running %s\n", driver_list[game]->name);
      }
    }
    if (game < 0) {
      std::fprintf(stderr, "Game \"%s\" not supported\n", argument ? argument : "");
      return finish(1);
    }
  }

  parse_options(argc, argv, game, romdir.c_str());

  // Both copies of the sample rate are zeroed, so the machine and the options agree that there is
  // no sound.
  if (dos_settings.soundcard == 0) {
    Machine->sample_rate = 0;
    options.sample_rate = 0;
  }

  for (int i = 1; i < argc; i++) {
    if (strcasecmp(argv[i], "-record") == 0 && i + 1 < argc) {
      // With several -record options each file is created in turn and the last one stays open.
      close_handle(options.record);
      options.record = osd_fopen(argv[i + 1], nullptr, FILETYPE_INPUTLOG, 1);
      if (!options.record) {
        log_printf("Could not create the input log %s/%s.inp\n", inpdir, argv[i + 1]);
        std::fprintf(stderr, "Could not create the input log %s/%s.inp\n", inpdir, argv[i + 1]);
      }
      i++;
    }
  }
  if (options.record) {
    write_input_log_header(options.record, driver_list[game]->name);
    flush_input_log();  // the header is on disk however the run ends
  }

  res = zolt_game_runner(game);
  return finish(res);
}
