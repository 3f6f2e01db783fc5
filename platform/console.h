// The text console the program was started from. Without a keyboard that
// the input layer reads, a prompt takes its key from the terminal instead.
#pragma once

// Waits for one key typed at the terminal on standard input (the terminal
// is put in character mode for the wait and set back after it). Returns 0
// when a key came, 1 when the wait was broken off (a signal, the terminal
// went away, or give_up, when given, answered true: it is asked before the
// wait and every 50 ms during it), -1 at once when standard input is no
// terminal.
int console_wait_key(bool (*give_up)() = nullptr);
// The same wait, answering the key's byte; -1 at once when standard input
// is no terminal, -2 when the wait was broken off.
int console_read_key(bool (*give_up)() = nullptr);

// Sleeps for a number of milliseconds (a wait that polls sleeps between
// its polls).
void console_sleep_ms(int ms);

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is
// closed, so that the first file or connection the program opens cannot
// take its number (the X connection on descriptor 1 would get the
// program's text). Called first thing at start.
void console_open_missing_streams();
