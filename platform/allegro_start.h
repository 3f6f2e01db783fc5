// Start and stop of the Allegro library. On a machine without a display
// the library's normal start fails; the program then runs on Allegro's
// system-less driver, which still offers the configuration-file functions,
// so zolt.cfg, the front-end commands and headless runs work without X.
#pragma once

// 0 on success (with or without a display), non-zero when even the
// system-less start failed.
int platform_allegro_start();
// Shuts Allegro down (writes a changed configuration file back); safe to
// call when it is not running.
void platform_allegro_stop();
// Names the configuration file that Allegro's configuration functions
// read and write. A UTF-8 byte-order mark at its start is dropped; a name
// that is no regular file, or a file that is no UTF-8 text (bytes the
// library's reader would loop on, NUL bytes, a UTF-16 byte-order mark; a
// line on standard error says so), is not opened (the configuration is
// then empty and stays in memory). What the library changes is written
// back (when writable) by platform_allegro_stop, when the next file is
// named, or at exit: only when the text differs from the file's, and whole
// (through "<name>.tmp"), a failure told in one line on standard error.
void platform_set_config_file(const char* name, bool writable = true);
// Where that line goes too (the log); none by default.
void platform_set_save_failure_log(void (*log_line)(const char* line));

// True while Allegro runs without a display (system-less driver).
bool platform_allegro_headless();
// True while Allegro runs (with or without a display).
bool platform_allegro_running();

// Clears the text console and puts the cursor at the top left corner
// (only when the standard output is a terminal).
void platform_clear_text_screen();
