// The info listing ("-listinfo"): a text database of every game of the game
// list, read by other tools. Each record is a keyword and "(", one entry a
// line indented by a tab, and ")" followed by a blank line.
#pragma once

#include <cstdio>

struct GameDefinition;

// Every game of the null-terminated list, then the system set "neogeo" as a
// resource record.
void info_print_all(FILE* out, const GameDefinition* const* games);
// A quoted string: the C escapes \a \b \f \n \r \t \v, \" and \\, and
// "\x%02x" for any other character below 32 or above 126; a null string
// gives "".
void info_print_string(FILE* out, const char* text);
void info_print_game(FILE* out, const GameDefinition* game);
void info_print_resource(FILE* out, const GameDefinition* game);
void info_print_roms(FILE* out, const GameDefinition* game);
void info_print_chips(FILE* out, const GameDefinition* game);
void info_print_video(FILE* out, const GameDefinition* game);
void info_print_sound(FILE* out, const GameDefinition* game);
void info_print_input(FILE* out, const GameDefinition* game);
void info_print_dipswitches(FILE* out, const GameDefinition* game);
void info_print_driver(FILE* out, const GameDefinition* game);
