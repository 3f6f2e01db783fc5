// The Neo-Geo game definitions: the system set "neogeo" and the 146 games
// built on it, the game list, the ROM tables and the two input-port sets.
// Data only; the machine, its init and its handlers are the driver's other
// files.
#include "drivers/neogeo_games.h"

#include "drivers/neogeo.h"
#include "inptport.h"
#include "romload.h"

// --- Input ports ----------------------------------------------------------------

// Ports 2-6, the same on both sets: start and select buttons, the DIP
// switches, coins and service, the territory and the test switch port.
#define NEO_PORTS_SYSTEM                                                            \
  PORT_START /* 2: start and select */                                              \
  PORT_BIT(0x01, IP_ACTIVE_LOW, IPT_START1)                                         \
  PORT_BITX(0x02, IP_ACTIVE_LOW, IPT_UNKNOWN, "SELECT 1", KEYCODE_6, IP_JOY_NONE)   \
  PORT_BIT(0x04, IP_ACTIVE_LOW, IPT_START2)                                         \
  PORT_BITX(0x08, IP_ACTIVE_LOW, IPT_UNKNOWN, "SELECT 2", KEYCODE_7, IP_JOY_NONE)   \
  PORT_BIT(0x30, IP_ACTIVE_LOW, IPT_UNKNOWN)                                        \
  PORT_BIT(0x40, IP_ACTIVE_LOW, IPT_UNKNOWN)                                        \
  PORT_BIT(0x80, IP_ACTIVE_LOW, IPT_UNKNOWN)                                        \
                                                                                    \
  PORT_START /* 3: DIP switches (active low) */                                     \
  PORT_DIPNAME(0x01, 0x01, "Test Switch")                                           \
  PORT_DIPSETTING(0x01, "Off")                                                      \
  PORT_DIPSETTING(0x00, "On")                                                       \
  PORT_DIPNAME(0x02, 0x02, "Coin Chutes?")                                          \
  PORT_DIPSETTING(0x00, "1?")                                                       \
  PORT_DIPSETTING(0x02, "2?")                                                       \
  PORT_DIPNAME(0x04, 0x04, "Autofire (in some games)")                              \
  PORT_DIPSETTING(0x04, "Off")                                                      \
  PORT_DIPSETTING(0x00, "On")                                                       \
  PORT_DIPNAME(0x38, 0x38, "COMM Setting")                                          \
  PORT_DIPSETTING(0x38, "Off")                                                      \
  PORT_DIPSETTING(0x30, "1")                                                        \
  PORT_DIPSETTING(0x20, "2")                                                        \
  PORT_DIPSETTING(0x10, "3")                                                        \
  PORT_DIPSETTING(0x00, "4")                                                        \
  PORT_DIPNAME(0x40, 0x40, "Free Play")                                             \
  PORT_DIPSETTING(0x40, "Off")                                                      \
  PORT_DIPSETTING(0x00, "On")                                                       \
  PORT_DIPNAME(0x80, 0x80, "Freeze")                                                \
  PORT_DIPSETTING(0x80, "Off")                                                      \
  PORT_DIPSETTING(0x00, "On")                                                       \
                                                                                    \
  PORT_START /* 4: coins and service; bits 6 and 7 come from the calendar */        \
  PORT_BIT(0x01, IP_ACTIVE_LOW, IPT_COIN1)                                          \
  PORT_BIT(0x02, IP_ACTIVE_LOW, IPT_COIN2)                                          \
  PORT_BIT(0x04, IP_ACTIVE_LOW, IPT_SERVICE1)                                       \
  PORT_BIT(0x20, IP_ACTIVE_LOW, IPT_UNKNOWN)                                        \
                                                                                    \
  PORT_START /* 5: territory */                                                     \
  PORT_DIPNAME(0x03, 0x02, "Territory")                                             \
  PORT_DIPSETTING(0x00, "Japan")                                                    \
  PORT_DIPSETTING(0x01, "USA")                                                      \
  PORT_DIPSETTING(0x02, "Europe")                                                   \
                                                                                    \
  PORT_START /* 6: test switch port */                                              \
  PORT_BIT(0x3f, IP_ACTIVE_HIGH, IPT_UNKNOWN)                                       \
  PORT_BIT(0x40, IP_ACTIVE_LOW, IPT_UNKNOWN)                                        \
  PORT_BITX(0x80, IP_ACTIVE_LOW, IPT_UNKNOWN, "Test Switch", KEYCODE_F2, IP_JOY_NONE)

// Holds the eight entries of one joystick port and no PORT_START, so a port set must open the port
// itself before using it. The player flag is ORed into each input type, which is how one list
// serves both players, and its parentheses keep a compound argument intact. The masks 0x01 to 0x80
// cover the whole byte without overlap. All of them are active low, so an idle port reads 0xff,
// and holding up with button 1 clears 0x01 and 0x10 and gives 0xee.
#define NEO_PORTS_JOYSTICK(player)                                  \
  PORT_BIT(0x01, IP_ACTIVE_LOW, IPT_JOYSTICK_UP | (player))         \
  PORT_BIT(0x02, IP_ACTIVE_LOW, IPT_JOYSTICK_DOWN | (player))       \
  PORT_BIT(0x04, IP_ACTIVE_LOW, IPT_JOYSTICK_LEFT | (player))       \
  PORT_BIT(0x08, IP_ACTIVE_LOW, IPT_JOYSTICK_RIGHT | (player))      \
  PORT_BIT(0x10, IP_ACTIVE_LOW, IPT_BUTTON1 | (player))             \
  PORT_BIT(0x20, IP_ACTIVE_LOW, IPT_BUTTON2 | (player))             \
  PORT_BIT(0x40, IP_ACTIVE_LOW, IPT_BUTTON3 | (player))             \
  PORT_BIT(0x80, IP_ACTIVE_LOW, IPT_BUTTON4 | (player))

// A port's number is its position among the PORT_START entries: two are opened here, and
// NEO_PORTS_SYSTEM continues with 2 to 6. An extra PORT_START ahead of the shared block would
// renumber everything behind it. With the default DIP settings port 3 reads 0xff and port 5 reads
// 0x02, Europe. Choosing COMM setting "2" replaces the 0x38 field with 0x20, so port 3 becomes
// 0xe7. The entries show no commas because the macros bring their own, and the IPT_END row closes
// the set.
const InputPortTiny neo_ports_standard[] = {
    PORT_START /* 0: player 1 */
    NEO_PORTS_JOYSTICK(IPF_PLAYER1)
    PORT_START /* 1: player 2 */
    NEO_PORTS_JOYSTICK(IPF_PLAYER2)
    NEO_PORTS_SYSTEM
    {0, 0, IPT_END, nullptr},
};

// The trackball's sensitivity and key step (per frame).
enum : int { NEO_TRACKBALL_SENSITIVITY = 100, NEO_TRACKBALL_DELTA = 15 };

// Exactly two ports come before NEO_PORTS_SYSTEM, as in the standard set, so start, coins, DIP
// switches and the test switch keep the numbers 2 to 6. That is why the Y axis is appended at the
// end as port 7 and not placed beside X. Port 1 is shared by both players, with bits 4 and 5 for
// player 1 and bits 6 and 7 for player 2; its low four bits have no function. X and Y must keep
// the same sensitivity and key step, or the ball would move unevenly.
const InputPortTiny neo_ports_trackball[] = {
    PORT_START /* 0: trackball X */
    PORT_ANALOG(0xff, 0x7f, IPT_TRACKBALL_X | IPF_REVERSE, NEO_TRACKBALL_SENSITIVITY, NEO_TRACKBALL_DELTA, 0, 0)
    PORT_START /* 1: buttons */
    PORT_BIT(0x0f, IP_ACTIVE_LOW, IPT_UNKNOWN)
    PORT_BIT(0x10, IP_ACTIVE_LOW, IPT_BUTTON1 | IPF_PLAYER1)
    PORT_BIT(0x20, IP_ACTIVE_LOW, IPT_BUTTON2 | IPF_PLAYER1)
    PORT_BIT(0x40, IP_ACTIVE_LOW, IPT_BUTTON1 | IPF_PLAYER2)
    PORT_BIT(0x80, IP_ACTIVE_LOW, IPT_BUTTON2 | IPF_PLAYER2)
    NEO_PORTS_SYSTEM
    PORT_START /* 7: trackball Y, read in place of port 0 with the controller-select bit */
    PORT_ANALOG(0xff, 0x7f, IPT_TRACKBALL_Y | IPF_REVERSE, NEO_TRACKBALL_SENSITIVITY, NEO_TRACKBALL_DELTA, 0, 0)
    {0, 0, IPT_END, nullptr},
};

// --- ROM tables -------------------------------------------------------------------

namespace {

// Marks a region as 16 bits wide and big-endian, the byte order of the 68000 main processor. In
// the tables below it goes on the BIOS and program regions, which are the ones filled with
// ROM_LOAD16_WORD_SWAP. The audio, shrink, fix, sample and sprite regions do not take it.
constexpr uint32_t BE16 = ROMREGION_16BIT | ROMREGION_BE;

// The board's own files, shared by every set.
constexpr RomModule NEO_BIOS_ROM = ROM_LOAD16_WORD_SWAP("neo-geo.rom", 0x00000, 0x20000, 0x9036d879);
// The file fills the first half of a 0x40000 audio region. A game's own sound program also starts
// at offset 0, so its entry has to come after this one. In rom_nam1975 the later nam_m1.rom takes
// 0x00000 to 0x0ffff, which leaves only 0x10000 to 0x1ffff of the board's file in place. With the
// two entries swapped, the board's file would cover the game's program.
constexpr RomModule NEO_SOUND_ROM = ROM_LOAD("ng-sm1.rom", 0x00000, 0x20000, 0x97cf998b);
// One file of 0x10000 bytes at offset 0 fills the shrink region exactly, so a game table that
// opens this region needs nothing else in it.
constexpr RomModule NEO_SHRINK_ROM = ROM_LOAD("ng-lo.rom", 0x00000, 0x10000, 0xe09e253c);
// Loads at 0x20000 because the lower half of the fix region belongs to the cartridge: nam_s1.rom,
// for example, goes to offset 0. The file ends at 0x20000 + 0x20000 = 0x40000, so a fix region
// that includes this entry must be at least 0x40000 bytes long, even when the game's own tiles
// need far less.
constexpr RomModule NEO_FIX_ROM = ROM_LOAD("ng-sfix.rom", 0x20000, 0x20000, 0x354029fc);

// ROM_REGION opens a region, the entries after it load into that region at offsets counted from
// its start, and ROM_END closes the table. Moving a load past the next ROM_REGION therefore sends
// it to other memory. The system set has no program, sprite or sample regions because it has no
// cartridge. Game tables add these: in rom_nam1975, nam_c1.rom at 0x000000 and nam_c2.rom at
// 0x000001 are byte loads that fill alternate bytes, so two files of 0x80000 bytes make up the
// first 0x100000 bytes of sprites.
const RomModule rom_neogeo[] = {
    ROM_REGION(0x20000, NEO_REGION_BIOS, BE16),
    NEO_BIOS_ROM,
    ROM_REGION(0x40000, NEO_REGION_AUDIO),
    NEO_SOUND_ROM,
    ROM_REGION(0x10000, NEO_REGION_SHRINK),
    NEO_SHRINK_ROM,
    ROM_REGION(0x40000, NEO_REGION_FIX),
    NEO_FIX_ROM,
    ROM_END,
};

// No good dump of these files is known to this build: every CRC is 0, so a
// set with them loads with a warning per file.
const RomModule rom_nam1975[] = {
    ROM_REGION(0x100000, NEO_REGION_PROGRAM, BE16),
    ROM_LOAD16_WORD_SWAP("nam_p1.rom", 0x000000, 0x080000, 0),
    ROM_REGION(0x40000, NEO_REGION_FIX),
    ROM_LOAD("nam_s1.rom", 0x000000, 0x10000, 0),
    NEO_FIX_ROM,
    ROM_REGION(0x20000, NEO_REGION_BIOS, BE16),
    NEO_BIOS_ROM,
    ROM_REGION(0x40000, NEO_REGION_AUDIO),
    NEO_SOUND_ROM,
    ROM_LOAD("nam_m1.rom", 0x00000, 0x10000, 0),
    ROM_REGION(0x10000, NEO_REGION_SHRINK),
    NEO_SHRINK_ROM,
    ROM_REGION(0x080000, NEO_REGION_ADPCMA, ROMREGION_SOUNDONLY),
    ROM_LOAD("nam_v11.rom", 0x000000, 0x080000, 0),
    ROM_REGION(0x180000, NEO_REGION_DELTAT, ROMREGION_SOUNDONLY),
    ROM_LOAD("nam_v21.rom", 0x000000, 0x080000, 0),
    ROM_LOAD("nam_v22.rom", 0x080000, 0x080000, 0),
    ROM_LOAD("nam_v23.rom", 0x100000, 0x080000, 0),
    ROM_REGION(0x300000, NEO_REGION_SPRITES),
    ROM_LOAD16_BYTE("nam_c1.rom", 0x000000, 0x080000, 0),
    ROM_LOAD16_BYTE("nam_c2.rom", 0x000001, 0x080000, 0),
    ROM_LOAD16_BYTE("nam_c3.rom", 0x100000, 0x080000, 0),
    ROM_LOAD16_BYTE("nam_c4.rom", 0x100001, 0x080000, 0),
    ROM_LOAD16_BYTE("nam_c5.rom", 0x200000, 0x080000, 0),
    ROM_LOAD16_BYTE("nam_c6.rom", 0x200001, 0x080000, 0),
    ROM_END,
};

// This one label is the first field of the system set and of every game. It is a fixed string and
// not taken from __FILE__, and the path it holds differs from this file's own, so moving or
// renaming this file does not change what the definitions report.
constexpr const char* NEO_SOURCE = "src/drivers/neogeo.c";

}  // namespace

// --- Game definitions -------------------------------------------------------------

// The system set: not a game; every game descends from it.
const GameDefinition driver_neogeo = {
    NEO_SOURCE, &root_game_definition, "neogeo", "Neo-Geo", "1990", "SNK",
    &neo_machine_vblank, neo_ports_standard, neo_driver_init, rom_neogeo, NOT_A_DRIVER,
};

// One game: short name, parent, machine definition (neo_machine_...), port
// set (neo_ports_...), ROM table (none: its ROM list is not known to this
// build), flags, description, year, maker. Titles, years and makers are the
// published ones; the comment keeps the cartridge's catalogue number (NGH)
// and what the sources add. Another release of a game whose difference is
// not known carries the title with "(set N)".
#define NEO_GAME(name, parent, machine, ports, roms, flags, description, year, maker)              \
  const GameDefinition driver_##name = {NEO_SOURCE, &driver_##parent, #name, description, year, maker, \
                                        &neo_machine_##machine, neo_ports_##ports, neo_driver_init, roms, flags}

// The macro's arguments come in a different order from the structure's fields. This use becomes
// driver_nam1975 with the label, &driver_neogeo, "nam1975", the title, year and maker, then
// &neo_machine_vblank, neo_ports_standard, neo_driver_init, rom_nam1975 and 0. The macro body has
// no closing semicolon, so each use supplies one. The line comment may stand between two arguments
// because comments are removed before macros expand, but the comma must come before it.
NEO_GAME(nam1975,  neogeo,   vblank, standard, rom_nam1975, 0,      // NGH 001
         "NAM-1975", "1990", "SNK");
// From here to the last definition the ROM argument is nullptr. Only the system set and nam1975
// carry a table, so code that walks a game's ROM list has to test the pointer before it reads the
// first entry.
NEO_GAME(bstars,   neogeo,   vblank, standard, nullptr, 0,          // NGH 002
         "Baseball Stars Professional", "1990", "SNK");
// The year is stored as text, not as a number. That lets pbobbl2n hold "199?" and diggerma "200?",
// so code that sorts or filters by year must accept a character that is not a digit.
NEO_GAME(tpgolf,   neogeo,   vblank, standard, nullptr, 0,          // NGH 003
         "Top Player's Golf", "1990", "SNK");
NEO_GAME(mahretsu, neogeo,   vblank, standard, nullptr, 0,          // NGH 004
         "Mahjong Kyoretsuden (Nishi Nihon Hen)", "1990", "SNK");
NEO_GAME(ridhero,  neogeo,   vblank, standard, nullptr, 0,          // NGH 006
         "Riding Hero", "1990", "SNK");
// Another release names the main set as its parent, so the chain runs from ridheroh to ridhero,
// then to neogeo and on to root_game_definition. The parent is defined first because its address
// is taken here. Both sets have the same catalogue number, which exists only in the comment and
// never reaches the structure. The short name is what tells them apart, and using one twice would
// define the same object twice and fail to compile.
NEO_GAME(ridheroh, ridhero,  vblank, standard, nullptr, 0,          // NGH 006
         "Riding Hero (set 2)", "1990", "SNK");
// Where a game was sold under two titles, both go into the one description string with " / "
// between them. There is no separate field for the second title, so a search by title has to look
// at the whole string.
NEO_GAME(alpham2,  neogeo,   vblank, standard, nullptr, 0,          // NGH 007
         "Alpha Mission II / ASO II - Last Guardian", "1991", "SNK");
// Short names in this table are at most eight characters long, which is why many of them are
// clipped. The name is also pasted into the object's name, so renaming a game means changing its
// definition, its entry in the game list and any clone that names it as parent.
NEO_GAME(cyberlip, neogeo,   vblank, standard, nullptr, 0,          // NGH 010
         "Cyber-Lip", "1990", "SNK");
NEO_GAME(superspy, neogeo,   vblank, standard, nullptr, 0,          // NGH 011
         "The Super Spy", "1990", "SNK");
NEO_GAME(mutnat,   neogeo,   vblank, standard, nullptr, 0,          // NGH 014
         "Mutation Nation", "1992", "SNK");
NEO_GAME(kotm,     neogeo,   vblank, standard, nullptr, 0,          // NGH 016
         "King of the Monsters", "1991", "SNK");
NEO_GAME(sengoku,  neogeo,   vblank, standard, nullptr, 0,          // NGH 017
         "Sengoku / Sengoku Denshou", "1991", "SNK");
// Machine, ports, ROM table and flags are written out again for a clone. The macro takes nothing
// from the parent but its address, so a change to sengoku does not carry over to this set.
NEO_GAME(sengokh,  sengoku,  vblank, standard, nullptr, 0,          // NGH 017
         "Sengoku (set 2)", "1991", "SNK");
// Remarks about the maker after the catalogue number are for the reader only. The program sees
// just the last string argument, so a correction has to be made there and not in the comment.
NEO_GAME(burningf, neogeo,   vblank, standard, nullptr, 0,          // NGH 018; maker: J lists Alpha Denshi
         "Burning Fight", "1991", "SNK");
NEO_GAME(burningh, burningf, vblank, standard, nullptr, 0,          // NGH 018
         "Burning Fight (set 2)", "1991", "SNK");
NEO_GAME(lbowling, neogeo,   vblank, standard, nullptr, 0,          // NGH 019
         "League Bowling", "1990", "SNK");
NEO_GAME(gpilots,  neogeo,   vblank, standard, nullptr, 0,          // NGH 020
         "Ghost Pilots", "1991", "SNK");
NEO_GAME(joyjoy,   neogeo,   vblank, standard, nullptr, 0,          // NGH 021
         "Puzzled / Joy Joy Kid", "1990", "SNK");
NEO_GAME(quizdais, neogeo,   vblank, standard, nullptr, 0,          // NGH 023
         "Quiz Daisousa Sen - The Last Count Down", "1991", "SNK");
NEO_GAME(lresort,  neogeo,   vblank, standard, nullptr, 0,          // NGH 024
         "Last Resort", "1992", "SNK");
NEO_GAME(eightman, neogeo,   vblank, standard, nullptr, 0,          // NGH 025; maker: developer Pallas
         "Eight Man", "1991", "SNK");
NEO_GAME(legendos, neogeo,   vblank, standard, nullptr, 0,          // NGH 029
         "Legend of Success Joe / Ashita no Joe Densetsu", "1991", "Wave");
// 2020bb could not be a C++ identifier on its own because it starts with a digit. It works here
// because the macro only pastes it behind driver_, giving driver_2020bb, or turns it into the
// string "2020bb". The same holds for 3countb. A macro change that used the bare name as an
// identifier would break these entries.
NEO_GAME(2020bb,   neogeo,   vblank, standard, nullptr, 0,          // NGH 030; maker: developer Pallas
         "Super Baseball 2020 / 2020 Super Baseball", "1991", "SNK");
NEO_GAME(2020bbh,  2020bb,   vblank, standard, nullptr, 0,          // NGH 030; maker: developer Pallas
         "Super Baseball 2020 (set 2)", "1991", "SNK");
NEO_GAME(socbrawl, neogeo,   vblank, standard, nullptr, 0,          // NGH 031
         "Soccer Brawl", "1992", "SNK");
NEO_GAME(fatfury1, neogeo,   vblank, standard, nullptr, 0,          // NGH 033
         "Fatal Fury / Garou Densetsu - Shukumei no Tatakai", "1991", "SNK");
// Catalogue numbers are not a strict sort key: 032 stands after 033 here, and the game list
// repeats this order. Code that needs games ordered by number cannot rely on their position.
NEO_GAME(roboarmy, neogeo,   vblank, standard, nullptr, 0,          // NGH 032
         "Robo Army", "1991", "SNK");
NEO_GAME(fbfrenzy, neogeo,   vblank, standard, nullptr, 0,          // NGH 034
         "Football Frenzy", "1992", "SNK");
// A sequel is a game of its own and hangs directly from neogeo, even where the title continues an
// earlier one. A game as parent is used for another release, as sengokh does with sengoku.
NEO_GAME(kotm2,    neogeo,   vblank, standard, nullptr, 0,          // NGH 039
         "King of the Monsters 2 - The Next Thing", "1992", "SNK");
NEO_GAME(sengoku2, neogeo,   vblank, standard, nullptr, 0,          // NGH 040
         "Sengoku 2 / Sengoku Denshou 2", "1993", "SNK");
NEO_GAME(bstars2,  neogeo,   vblank, standard, nullptr, 0,          // NGH 041
         "Baseball Stars 2", "1992", "SNK");
NEO_GAME(quizdai2, neogeo,   vblank, standard, nullptr, 0,          // NGH 042
         "Quiz Meitantei Neo & Geo - Quiz Daisousa Sen part 2", "1992", "SNK");
NEO_GAME(3countb,  neogeo,   vblank, standard, nullptr, 0,          // NGH 043
         "3 Count Bout / Fire Suplex", "1993", "SNK");
NEO_GAME(aof,      neogeo,   vblank, standard, nullptr, 0,          // NGH 044
         "Art of Fighting / Ryuuko no Ken", "1992", "SNK");
NEO_GAME(samsho,   neogeo,   vblank, standard, nullptr, 0,          // NGH 045
         "Samurai Shodown / Samurai Spirits", "1993", "SNK");
NEO_GAME(tophuntr, neogeo,   vblank, standard, nullptr, 0,          // NGH 046
         "Top Hunter - Roddy & Cathy", "1994", "SNK");
NEO_GAME(fatfury2, neogeo,   vblank, standard, nullptr, 0,          // NGH 047
         "Fatal Fury 2 / Garou Densetsu 2", "1992", "SNK");
NEO_GAME(ssideki,  neogeo,   vblank, standard, nullptr, 0,          // NGH 052
         "Super Sidekicks / Tokuten Ou", "1992", "SNK");
NEO_GAME(kof94,    neogeo,   vblank, standard, nullptr, 0,          // NGH 055
         "The King of Fighters '94", "1994", "SNK");
NEO_GAME(aof2,     neogeo,   vblank, standard, nullptr, 0,          // NGH 056
         "Art of Fighting 2 / Ryuuko no Ken 2", "1994", "SNK");
NEO_GAME(fatfursp, neogeo,   vblank, standard, nullptr, 0,          // NGH 058
         "Fatal Fury Special / Garou Densetsu Special", "1993", "SNK");
NEO_GAME(savagere, neogeo,   vblank, standard, nullptr, 0,          // NGH 059
         "Savage Reign / Fu'un Mokushiroku", "1995", "SNK");
NEO_GAME(ssideki2, neogeo,   vblank, standard, nullptr, 0,          // NGH 061
         "Super Sidekicks 2 / Tokuten Ou 2", "1994", "SNK");
NEO_GAME(samsho2,  neogeo,   vblank, standard, nullptr, 0,          // NGH 063
         "Samurai Shodown II / Shin Samurai Spirits", "1994", "SNK");
NEO_GAME(fatfury3, neogeo,   vblank, standard, nullptr, 0,          // NGH 069
         "Fatal Fury 3 / Garou Densetsu 3", "1995", "SNK");
NEO_GAME(ssideki3, neogeo,   vblank, standard, nullptr, 0,          // NGH 081
         "Super Sidekicks 3 / Tokuten Ou 3", "1995", "SNK");
NEO_GAME(kof95,    neogeo,   vblank, standard, nullptr, 0,          // NGH 084
         "The King of Fighters '95", "1995", "SNK");
NEO_GAME(samsho3,  neogeo,   vblank, standard, nullptr, 0,          // NGH 087
         "Samurai Shodown III / Samurai Spirits - Zankurou Musouken", "1995", "SNK");
NEO_GAME(rbff1,    neogeo,   vblank, standard, nullptr, 0,          // NGH 095
         "Real Bout Fatal Fury / Real Bout Garou Densetsu", "1995", "SNK");
NEO_GAME(aof3,     neogeo,   vblank, standard, nullptr, 0,          // NGH 096
         "Art of Fighting 3 / Ryuuko no Ken Gaiden", "1996", "SNK");
NEO_GAME(kof96,    neogeo,   vblank, standard, nullptr, 0,          // NGH 214
         "The King of Fighters '96", "1996", "SNK");
NEO_GAME(ssideki4, neogeo,   vblank, standard, nullptr, 0,          // NGH 215
         "The Ultimate 11 / Tokuten Ou - Honoo no Libero", "1996", "SNK");
NEO_GAME(kizuna,   neogeo,   vblank, standard, nullptr, 0,          // NGH 216
         "Kizuna Encounter / Fu'un Super Tag Battle", "1996", "SNK");
NEO_GAME(samsho4,  neogeo,   vblank, standard, nullptr, 0,          // NGH 222
         "Samurai Shodown IV / Samurai Spirits - Amakusa Kourin", "1996", "SNK");
NEO_GAME(rbffspec, neogeo,   vblank, standard, nullptr, 0,          // NGH 223
         "Real Bout Fatal Fury Special", "1997", "SNK");
NEO_GAME(kof97,    neogeo,   vblank, standard, nullptr, 0,          // NGH 232
         "The King of Fighters '97", "1997", "SNK");
NEO_GAME(lastblad, neogeo,   vblank, standard, nullptr, 0,          // NGH 234
         "The Last Blade / Bakumatsu Roman - Gekka no Kenshi", "1997", "SNK");
// The one game that uses the trackball set: the word trackball is pasted into neo_ports_trackball.
// Ports 0 and 1 therefore mean something else here than in every other game, and port 7 exists for
// this game alone. Code that reads port 7 must not run with the standard set, whose last port is
// 6.
NEO_GAME(irrmaze,  neogeo,   vblank, trackball, nullptr, 0,         // NGH 236; maker: published by SNK
         "The Irritating Maze / Ultra Denryu Iraira Bou", "1997", "Saurus");
NEO_GAME(rbff2,    neogeo,   vblank, standard, nullptr, 0,          // NGH 240
         "Real Bout Fatal Fury 2 - The Newcomers", "1998", "SNK");
NEO_GAME(mslug2,   neogeo,   vblank, standard, nullptr, 0,          // NGH 241
         "Metal Slug 2", "1998", "SNK");
NEO_GAME(kof98,    neogeo,   vblank, standard, nullptr, 0,          // NGH 242
         "The King of Fighters '98 - Dream Match Never Ends", "1998", "SNK");
NEO_GAME(lastbld2, neogeo,   vblank, standard, nullptr, 0,          // NGH 243
         "The Last Blade 2 / Bakumatsu Roman Dai Ni Maku", "1998", "SNK");
NEO_GAME(neocup98, neogeo,   vblank, standard, nullptr, 0,          // NGH 244
         "Neo-Geo Cup '98 - The Road to the Victory", "1998", "SNK");
NEO_GAME(mslugx,   neogeo,   vblank, standard, nullptr, 0,          // NGH 250
         "Metal Slug X", "1999", "SNK");
NEO_GAME(kof99,    neogeo,   vblank, standard, nullptr, 0,          // NGH 251
         "The King of Fighters '99 - Millennium Battle", "1999", "SNK");
// Both further sets of kof99 point straight at kof99 and not at each other, so they are siblings,
// and each is two steps away from neogeo.
NEO_GAME(kof99n,   kof99,    vblank, standard, nullptr, 0,          // NGH 251
         "The King of Fighters '99 (set 2)", "1999", "SNK");
NEO_GAME(kof99p,   kof99,    vblank, standard, nullptr, 0,          // NGH 251
         "The King of Fighters '99 (set 3)", "1999", "SNK");
// GAME_NOT_WORKING does not keep a game out of the list: garou and garouo carry the flag and still
// appear in game_list. Whether a game can be chosen by name depends on which of the two arrays at
// the end holds it, and the flag is a separate matter.
NEO_GAME(garou,    neogeo,   vblank, standard, nullptr, GAME_NOT_WORKING, // NGH 253
         "Garou - Mark of the Wolves", "1999", "SNK");
NEO_GAME(garouo,   garou,    vblank, standard, nullptr, GAME_NOT_WORKING, // NGH 253
         "Garou - Mark of the Wolves (set 2)", "1999", "SNK");
// The flag belongs to one set and does not pass from parent to clone. This set has 0 although its
// parent garou is marked as not working, so the flags of a family have to be checked set by set.
NEO_GAME(garoup,   garou,    vblank, standard, nullptr, 0,          // NGH 253
         "Garou - Mark of the Wolves (set 3)", "1999", "SNK");
// This game and the next three are flagged and are also absent from game_list; their addresses
// stand in neo_unlisted_games. Clearing the flag alone would not make any of them selectable.
NEO_GAME(s1945p,   neogeo,   vblank, standard, nullptr, GAME_NOT_WORKING, // NGH 254
         "Strikers 1945 Plus", "1999", "Psikyo");
NEO_GAME(mslug3,   neogeo,   vblank, standard, nullptr, GAME_NOT_WORKING, // NGH 256
         "Metal Slug 3", "2000", "SNK");
NEO_GAME(kof2000,  neogeo,   vblank, standard, nullptr, GAME_NOT_WORKING, // NGH 257
         "The King of Fighters 2000", "2000", "SNK");
NEO_GAME(sengoku3, neogeo,   vblank, standard, nullptr, GAME_NOT_WORKING, // NGH 261; maker: A: Noise Factory
         "Sengoku 3 / Sengoku Densho 2001", "2001", "SNK Playmore");
// The catalogue numbers start again from a low value here, because the definitions stand in groups
// and not in one rising sequence. A new game can go anywhere after its parent; the order a user
// sees comes from game_list, which has to be edited separately.
NEO_GAME(maglord,  neogeo,   vblank, standard, nullptr, 0,          // NGH 005; maker: ADK
         "Magician Lord", "1990", "Alpha Denshi");
NEO_GAME(maglordh, maglord,  vblank, standard, nullptr, 0,          // NGH 005; maker: ADK
         "Magician Lord (set 2)", "1990", "Alpha Denshi");
NEO_GAME(ncombat,  neogeo,   vblank, standard, nullptr, 0,          // NGH 009; maker: ADK
         "Ninja Combat", "1990", "Alpha Denshi");
NEO_GAME(bjourney, neogeo,   vblank, standard, nullptr, 0,          // NGH 022 (ALH-001); maker: ADK
         "Blue's Journey / Raguy", "1991", "Alpha Denshi");
NEO_GAME(crsword,  neogeo,   vblank, standard, nullptr, 0,          // NGH 037 (ALH-002); maker: ADK
         "Crossed Swords", "1991", "Alpha Denshi");
NEO_GAME(trally,   neogeo,   vblank, standard, nullptr, 0,          // NGH 038 (ALH-003); maker: ADK
         "Thrash Rally", "1991", "Alpha Denshi");
NEO_GAME(ncommand, neogeo,   vblank, standard, nullptr, 0,          // NGH 050 (ALH-004); maker: ADK
         "Ninja Commando", "1992", "Alpha Denshi");
NEO_GAME(wh1,      neogeo,   vblank, standard, nullptr, 0,          // NGH 053 (ALH-005); maker: ADK
         "World Heroes", "1992", "Alpha Denshi");
NEO_GAME(wh2,      neogeo,   vblank, standard, nullptr, 0,          // NGH 057 (ALH-006)
         "World Heroes 2", "1993", "ADK");
NEO_GAME(wh2j,     neogeo,   vblank, standard, nullptr, 0,          // NGH 064 (ADH-007)
         "World Heroes 2 Jet", "1994", "ADK / SNK");
NEO_GAME(aodk,     neogeo,   vblank, standard, nullptr, 0,          // NGH 074 (ADH-008)
         "Aggressors of Dark Kombat / Tsuukai GANGAN Koushinkyoku", "1994", "ADK");
NEO_GAME(whp,      neogeo,   vblank, standard, nullptr, 0,          // NGH 090 (ADH-009)
         "World Heroes Perfect", "1995", "ADK / SNK");
// The only game on another machine definition: raster_polled is pasted into
// &neo_machine_raster_polled, while all the others use vblank. Both words compile in this
// position, so a line copied from a neighbour would switch the machine without any error.
NEO_GAME(mosyougi, neogeo,   raster_polled, standard, nullptr, 0,   // NGH 203 (ADH-010)
         "Shougi no Tatsujin - Master of Syougi", "1995", "ADK / SNK");
NEO_GAME(overtop,  neogeo,   vblank, standard, nullptr, 0,          // NGH 212 (ADH-011)
         "Over Top", "1996", "ADK");
NEO_GAME(ninjamas, neogeo,   vblank, standard, nullptr, 0,          // NGH 217 (ADH-012)
         "Ninja Master's - Haoh Ninpo Cho", "1996", "ADK / SNK");
NEO_GAME(twinspri, neogeo,   vblank, standard, nullptr, 0,          // NGH 224 (ADH-013)
         "Twinkle Star Sprites", "1996", "ADK");
NEO_GAME(janshin,  neogeo,   vblank, standard, nullptr, 0,          // NGH 048
         "Janshin Densetsu - Quest of Jongmaster", "1994", "Aicom");
NEO_GAME(pulstar,  neogeo,   vblank, standard, nullptr, 0,          // NGH 089
         "Pulstar", "1995", "Aicom");
NEO_GAME(spinmast, neogeo,   vblank, standard, nullptr, 0,          // NGH 062
         "Spin Master / Miracle Adventure", "1993", "Data East");
NEO_GAME(wjammers, neogeo,   vblank, standard, nullptr, 0,          // NGH 065
         "Windjammers / Flying Power Disc", "1994", "Data East");
NEO_GAME(karnovr,  neogeo,   vblank, standard, nullptr, 0,          // NGH 066
         "Karnov's Revenge / Fighter's History Dynamite", "1994", "Data East");
NEO_GAME(strhoop,  neogeo,   vblank, standard, nullptr, 0,          // NGH 079
         "Street Hoop / Dunk Dream", "1994", "Data East");
NEO_GAME(magdrop2, neogeo,   vblank, standard, nullptr, 0,          // NGH 221
         "Magical Drop II", "1996", "Data East");
NEO_GAME(magdrop3, neogeo,   vblank, standard, nullptr, 0,          // NGH 233
         "Magical Drop III", "1997", "Data East");
// Defined with flags 0 and yet kept out of game_list, so the unlisted games cannot be found by
// looking for GAME_NOT_WORKING. Membership in neo_unlisted_games is the only mark this one has.
NEO_GAME(nitd,     neogeo,   vblank, standard, nullptr, 0,          // NGH 260; maker: dev. AM Factory
         "Nightmare in the Dark", "2000", "Eleven / Gavaking");
NEO_GAME(gururin,  neogeo,   vblank, standard, nullptr, 0,          // NGH 067
         "Gururin", "1994", "Face");
NEO_GAME(miexchng, neogeo,   vblank, standard, nullptr, 0,          // NGH 231
         "Money Idol Exchanger", "1997", "Face");
NEO_GAME(panicbom, neogeo,   vblank, standard, nullptr, 0,          // NGH 073
         "Bomberman: Panic Bomber", "1995", "Eighting");
NEO_GAME(kabukikl, neogeo,   vblank, standard, nullptr, 0,          // NGH 092
         "Far East of Eden - Kabuki Klash / Tengai Makyou Shinden", "1995", "Hudson Soft");
NEO_GAME(neobombe, neogeo,   vblank, standard, nullptr, 0,          // NGH 093
         "Neo Bomberman", "1997", "Hudson Soft");
NEO_GAME(minasan,  neogeo,   vblank, standard, nullptr, 0,          // NGH 027 (MOH-001)
         "Minasan no Okagesamadesu! Dai Sugoroku Taikai", "1991", "Monolith");
NEO_GAME(bakatono, neogeo,   vblank, standard, nullptr, 0,          // NGH 036 (MOH-002)
         "Bakatonosama Mahjong Manyuki", "1991", "Monolith");
NEO_GAME(turfmast, neogeo,   vblank, standard, nullptr, 0,          // NGH 200
         "Neo Turf Masters / Big Tournament Golf", "1996", "Nazca");
NEO_GAME(mslug,    neogeo,   vblank, standard, nullptr, 0,          // NGH 201
         "Metal Slug - Super Vehicle-001", "1996", "Nazca");
NEO_GAME(zedblade, neogeo,   vblank, standard, nullptr, 0,          // NGH 076
         "Zed Blade / Operation Ragnarok", "1994", "NMK");
NEO_GAME(viewpoin, neogeo,   vblank, standard, nullptr, 0,          // NGH 051
         "Viewpoint", "1992", "Sammy");
NEO_GAME(quizkof,  neogeo,   vblank, standard, nullptr, 0,          // NGH 080
         "Quiz King of Fighters", "1995", "Saurus");
NEO_GAME(stakwin,  neogeo,   vblank, standard, nullptr, 0,          // NGH 088
         "Stakes Winner", "1995", "Saurus");
NEO_GAME(ragnagrd, neogeo,   vblank, standard, nullptr, 0,          // NGH 218
         "Ragnagard / Shin-Oh-Ken", "1996", "Saurus");
NEO_GAME(pgoal,    neogeo,   vblank, standard, nullptr, 0,          // NGH 219
         "Pleasure Goal / Futsal - 5 on 5 Mini Soccer", "1996", "Saurus");
NEO_GAME(stakwin2, neogeo,   vblank, standard, nullptr, 0,          // NGH 227
         "Stakes Winner 2", "1996", "Saurus");
NEO_GAME(shocktro, neogeo,   vblank, standard, nullptr, 0,          // NGH 238
         "Shock Troopers", "1997", "Saurus");
// A second set of shocktro with the same catalogue number, hence a clone. The shocktr2 entry after
// it has its own number and is a separate game under neogeo.
NEO_GAME(shocktrj, shocktro, vblank, standard, nullptr, 0,          // NGH 238
         "Shock Troopers (set 2)", "1997", "Saurus");
NEO_GAME(shocktr2, neogeo,   vblank, standard, nullptr, 0,          // NGH 246
         "Shock Troopers - 2nd Squad", "1998", "Saurus");
NEO_GAME(galaxyfg, neogeo,   vblank, standard, nullptr, 0,          // NGH 078 (SUH-078)
         "Galaxy Fight - Universal Warriors", "1995", "Sunsoft");
NEO_GAME(wakuwak7, neogeo,   vblank, standard, nullptr, 0,          // NGH 225 (SUH-225)
         "Waku Waku 7", "1996", "Sunsoft");
// The words in parentheses are part of the stored title, so they appear wherever the description
// is shown. The parent is still neogeo: the definition has no link to releases of the game on
// other hardware.
NEO_GAME(pbobblen, neogeo,   vblank, standard, nullptr, 0,          // NGH 083
         "Puzzle Bobble / Bust-A-Move (Neo-Geo version)", "1994", "Taito");
// NGH 248; year: unknown (1999?); maker: W lists SNK among publishers
NEO_GAME(pbobbl2n, neogeo,   vblank, standard, nullptr, 0,
         "Puzzle Bobble 2 / Bust-A-Move Again (Neo-Geo version)", "199?", "Taito");
NEO_GAME(marukodq, neogeo,   vblank, standard, nullptr, 0,          // NGH 206
         "Chibi Maruko-chan - Maruko Deluxe Quiz", "1995", "Takara");
NEO_GAME(doubledr, neogeo,   vblank, standard, nullptr, 0,          // NGH 082
         "Double Dragon (Neo-Geo)", "1995", "Technos Japan");
NEO_GAME(gowcaizr, neogeo,   vblank, standard, nullptr, 0,          // NGH 094
         "Voltage Fighter Gowcaizer / Choujin Gakuen Gowcaizer", "1995", "Technos Japan");
NEO_GAME(sdodgeb,  neogeo,   vblank, standard, nullptr, 0,          // NGH 208
         "Super Dodge Ball / Kunio no Nekketsu Toukyuu Densetsu", "1996", "Technos Japan");
NEO_GAME(tws96,    neogeo,   vblank, standard, nullptr, 0,          // NGH 086
         "Tecmo World Soccer '96", "1996", "Tecmo");
NEO_GAME(blazstar, neogeo,   vblank, standard, nullptr, 0,          // NGH 239
         "Blazing Star", "1998", "Yumekobo");
NEO_GAME(preisle2, neogeo,   vblank, standard, nullptr, 0,          // NGH 255
         "Prehistoric Isle 2", "1999", "Yumekobo");
NEO_GAME(fightfev, neogeo,   vblank, standard, nullptr, 0,          // NGH 060
         "Fight Fever", "1994", "Viccom");
NEO_GAME(pspikes2, neogeo,   vblank, standard, nullptr, 0,          // NGH 068
         "Power Spikes II", "1994", "Video System");
NEO_GAME(sonicwi2, neogeo,   vblank, standard, nullptr, 0,          // NGH 075
         "Aero Fighters 2 / Sonic Wings 2", "1994", "Video System");
NEO_GAME(sonicwi3, neogeo,   vblank, standard, nullptr, 0,          // NGH 097
         "Aero Fighters 3 / Sonic Wings 3", "1995", "Video System");
NEO_GAME(popbounc, neogeo,   vblank, standard, nullptr, 0,          // NGH 237
         "Pop 'n Bounce / Gapporin", "1997", "Video System");
NEO_GAME(androdun, neogeo,   vblank, standard, nullptr, 0,          // NGH 049
         "Andro Dunos", "1992", "Visco");
NEO_GAME(puzzledp, neogeo,   vblank, standard, nullptr, 0,          // NGH 202; maker: Taito licence
         "Puzzle De Pon!", "1995", "Visco");
NEO_GAME(neomrdo,  neogeo,   vblank, standard, nullptr, 0,          // NGH 207
         "Neo Mr. Do!", "1997", "Visco");
NEO_GAME(goalx3,   neogeo,   vblank, standard, nullptr, 0,          // NGH 209
         "Goal! Goal! Goal!", "1995", "Visco");
NEO_GAME(neodrift, neogeo,   vblank, standard, nullptr, 0,          // NGH 213
         "Neo Drift Out - New Technology", "1996", "Visco");
NEO_GAME(breakers, neogeo,   vblank, standard, nullptr, 0,          // NGH 230
         "Breakers", "1996", "Visco");
// A clone with its own catalogue number, 235 against 202 for its parent puzzledp. Equal numbers
// are thus no test for a family; the parent pointer is. The breakrev entry that follows takes the
// other course and stands directly under neogeo, although it is related to breakers by title.
NEO_GAME(puzzldpr, puzzledp, vblank, standard, nullptr, 0,          // NGH 235; maker: Taito licence
         "Puzzle De Pon! R!", "1997", "Visco");
NEO_GAME(breakrev, neogeo,   vblank, standard, nullptr, 0,          // NGH 245
         "Breakers Revenge", "1998", "Visco");
NEO_GAME(flipshot, neogeo,   vblank, standard, nullptr, 0,          // NGH 247
         "Flip Shot / Battle Flip Shot", "1998", "Visco");
NEO_GAME(ctomaday, neogeo,   vblank, standard, nullptr, 0,          // NGH 249
         "Captain Tomaday", "1999", "Visco");
// A definition on its own only creates an object. To be found, a game also needs its address in
// one of the two arrays below, placed before the closing nullptr. Nothing checks this when the
// program is built, so a forgotten entry shows up only as a game that cannot be selected.
NEO_GAME(ganryu,   neogeo,   vblank, standard, nullptr, 0,          // NGH 252
         "Ganryu / Musashi Ganryuki", "1999", "Visco");
// NGH none found; year: 2000? (board dated 1994); maker: unlicensed
NEO_GAME(diggerma, neogeo,   vblank, standard, nullptr, 0,
         "Digger Man (unreleased prototype)", "200?", "Kyle Hodgetts");

#undef NEO_GAME

// The games that can be run by name, in the order the front end lists them.
// "neogeo" is reached only as a parent; five defined games are not listed.
const GameDefinition* const game_list[] = {
    &driver_nam1975, &driver_bstars, &driver_tpgolf, &driver_mahretsu, &driver_ridhero, &driver_ridheroh,
    &driver_alpham2, &driver_cyberlip, &driver_superspy, &driver_mutnat, &driver_kotm, &driver_sengoku,
    &driver_sengokh, &driver_burningf, &driver_burningh, &driver_lbowling, &driver_gpilots, &driver_joyjoy,
    &driver_quizdais, &driver_lresort, &driver_eightman, &driver_legendos, &driver_2020bb, &driver_2020bbh,
    &driver_socbrawl, &driver_fatfury1, &driver_roboarmy, &driver_fbfrenzy, &driver_kotm2, &driver_sengoku2,
    &driver_bstars2, &driver_quizdai2, &driver_3countb, &driver_aof, &driver_samsho, &driver_tophuntr,
    &driver_fatfury2, &driver_ssideki, &driver_kof94, &driver_aof2, &driver_fatfursp, &driver_savagere,
    &driver_ssideki2, &driver_samsho2, &driver_fatfury3, &driver_ssideki3, &driver_kof95, &driver_samsho3,
    &driver_rbff1, &driver_aof3, &driver_kof96, &driver_ssideki4, &driver_kizuna, &driver_samsho4, &driver_rbffspec,
    &driver_kof97, &driver_lastblad, &driver_irrmaze, &driver_rbff2, &driver_mslug2, &driver_kof98, &driver_lastbld2,
    &driver_neocup98, &driver_mslugx, &driver_kof99, &driver_kof99n, &driver_kof99p, &driver_garou, &driver_garouo,
    &driver_garoup, &driver_maglord, &driver_maglordh, &driver_ncombat, &driver_bjourney, &driver_crsword,
    &driver_trally, &driver_ncommand, &driver_wh1, &driver_wh2, &driver_wh2j, &driver_aodk, &driver_whp,
    &driver_mosyougi, &driver_overtop, &driver_ninjamas, &driver_twinspri, &driver_janshin, &driver_pulstar,
    &driver_spinmast, &driver_wjammers, &driver_karnovr, &driver_strhoop, &driver_magdrop2, &driver_magdrop3,
    &driver_gururin, &driver_miexchng, &driver_panicbom, &driver_kabukikl, &driver_neobombe, &driver_minasan,
    &driver_bakatono, &driver_turfmast, &driver_mslug, &driver_zedblade, &driver_viewpoin, &driver_quizkof,
    &driver_stakwin, &driver_ragnagrd, &driver_pgoal, &driver_stakwin2, &driver_shocktro, &driver_shocktrj,
    &driver_shocktr2, &driver_galaxyfg, &driver_wakuwak7, &driver_pbobblen, &driver_pbobbl2n, &driver_marukodq,
    &driver_doubledr, &driver_gowcaizr, &driver_sdodgeb, &driver_tws96, &driver_blazstar, &driver_preisle2,
    &driver_fightfev, &driver_pspikes2, &driver_sonicwi2, &driver_sonicwi3, &driver_popbounc, &driver_androdun,
    &driver_puzzledp, &driver_neomrdo, &driver_goalx3, &driver_neodrift, &driver_breakers, &driver_puzzldpr,
    &driver_breakrev, &driver_flipshot, &driver_ctomaday, &driver_ganryu, &driver_diggerma,
    nullptr,
};

// Together with game_list this accounts for every game: 141 entries there and 5 here make the 146
// definitions, with none in both. To make one of these selectable, move its address across so that
// it is not held twice. The array has no stored length, so a loop over it must stop at nullptr,
// and without that last entry it would read past the end. As a const object it is private to this
// file unless an included header declares it extern.
const GameDefinition* const neo_unlisted_games[] = {
    &driver_s1945p, &driver_mslug3, &driver_kof2000, &driver_sengoku3, &driver_nitd, nullptr,
};
