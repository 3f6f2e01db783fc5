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
// read and write. When it may be written, a UTF-8 byte-order mark at its
// start is dropped first; a name that is no regular file, or a file holding
// byte sequences that no UTF-8 text has (the library's reader would loop on
// them; a line on standard error says so), is not opened (the configuration
// is then empty and stays in memory).
void platform_set_config_file(const char* name, bool writable = true);

// True while Allegro runs without a display (system-less driver).
bool platform_allegro_headless();
// True while Allegro runs (with or without a display).
bool platform_allegro_running();

// Clears the text console and puts the cursor at the top left corner
// (only when the standard output is a terminal).
void platform_clear_text_screen();
