// The Neo-Geo game definitions: the system set and the games that exist
// but are not in the game list.
#pragma once

#include "driver.h"

// "neogeo", the parent of every game; not a game itself.
extern const GameDefinition driver_neogeo;
// The games that are defined but not listed, ended by a null pointer.
extern const GameDefinition* const neo_unlisted_games[];
