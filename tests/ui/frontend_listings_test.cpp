// The front end's listings over a game list with ROM tables, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strformat.h"
#include "support/frontend_games.h"
#include "ui/frontend.h"

using namespace zolt_test;

namespace {

// Lines of big000.rom to big149.rom in a given form.
std::string big_lines(const char* format_with_crc_and_name) {
  // The format must take the CRC first and the name second, in that order. Each file has 0x100
  // bytes, which agrees with the 38400 that the ROM size listing expects for the 150 of them.
  std::string s;
  for (int i = 0; i < 150; i++)
    string_appendf(s, format_with_crc_and_name, rom_crc(0x100, 100 + i), string_printf("big%03d.rom", i).c_str());
  return s;
}

// One command line and the exact text it must print. The label becomes part of the test's name.
struct Golden {
  const char* label;
  std::vector<std::string> args;
  std::string out;
};

// Eight names to a row, each padded to a column of ten. The total counts clones too.
const std::string kList =
    "\nZOLT currently supports the following games:\n\n"
    "alpha     alphaj    vert      fast      fastb     broken    big       vecgame \n"
    "unknown   \n\n"
    "Total ROM sets supported:    9\n";

const std::string kFullHeader = "Name:     Description:\n";

// Eight CPU columns and five sound columns, shown in full even though the games here use at most
// two CPUs and one kind of sound chip.
const std::string kDetailsHeader =
    " romname driver     cpu 1    cpu 2    cpu 3    cpu 4    cpu 5    cpu 6    cpu 7    cpu 8    sound 1     "
    "sound 2     sound 3     sound 4     sound 5     name\n"
    "-------- ---------- -------- -------- -------- -------- -------- -------- -------- -------- ----------- "
    "----------- ----------- ----------- ----------- --------------------------\n";
// Blank columns are printed as well, so the widths count: six CPU slots of nine characters, and
// below, four sound slots of twelve.
const std::string kNoCpus = "                                                      ";  // six empty CPU slots
const std::string kNoSounds = "                                                ";      // four empty sound slots

// The caller passes audio and sound already padded to 9 and 12 characters. A game without them
// needs blanks of that width, or the description would move to the left.
std::string details_line(const char* name, const char* audio, const char* sound, const char* description) {
  return string_printf("%-8s neogeo.c   68000    %s%s%s%s%s\n", name, audio, kNoCpus.c_str(), sound,
                       kNoSounds.c_str(), description);
}

const std::string kFrame = "+----------------------------------+-------+-------+-------+-------+----------+\n";

// Builds the whole report around the given table rows. Only the note on variants depends on
// clones; the footnote at the end appears even when no row refers to it.
std::string gamelist(bool clones, const std::string& rows) {
  std::string s = "This is the complete list of games supported by ZOLT 0.1.\n";
  // Printed only when clones are left out, to tell the reader where to find them.
  if (!clones)
    s += "Variants of the same game are not included, you can use the -listclones command\n"
         "to get a list of the alternate versions of a given game.\n";
  s += "\n"
       "The list is made automatically from the game definitions and is not 100%\n"
       "accurate; the Screen Flip column in particular may be wrong. Please report\n"
       "any mistakes you find.\n"
       "\n"
       "What the columns mean:\n"
       "\n"
       "Working\n"
       "=======\n"
       "  NO: the emulation is still in progress and the game does not run\n"
       "  correctly; this can be anything from small faults to a blank screen.\n"
       "\n"
       "Correct Colors\n"
       "==============\n"
       "    YES: the colours are right.\n"
       "  CLOSE: the colours are nearly right.\n"
       "     NO: the colours are completely wrong.\n"
       "\n"
       "Sound\n"
       "=====\n"
       "  PARTIAL: some sounds are missing or not right.\n"
       "\n"
       "Screen Flip\n"
       "===========\n"
       "  Many games can turn the picture upside down for the second player of a\n"
       "  cocktail cabinet. This is often not emulated.\n"
       "\n"
       "Internal Name\n"
       "=============\n"
       "  The name to give on the command line to run the game. The game's ROM set\n"
       "  goes into the ROM path as a zip file or a directory of that name.\n"
       "\n" +
       kFrame +
       "|                                  |       |Correct|       |Screen | Internal |\n"
       "| Game Name                        |Working|Colors | Sound | Flip  |   Name   |\n" +
       kFrame + rows + kFrame +
       "\n(1) There are variants of the game (usually bootlegs) that work correctly\n";
  return s;
}

// Called to generate the parameters, before any test body runs. It therefore has no FrontScene to
// rely on and must work from constants and rom_crc() alone.
std::vector<Golden> goldens() {
  // The expected CRC lines for the games ahead of "big". The ROM named a%s%n must come out letter
  // for letter: if the listing ever used a name as a format string, this line would break. A ROM
  // listed with CRC 00000000 still gets its line.
  const std::string alpha_crc = "9eee6962 alpha_p1.rom The Alpha Mission (World)\n"
                                "7d8ff7d3 sfix.rom     The Alpha Mission (World)\n"
                                "6af82a12 alpha_s1.rom The Alpha Mission (World)\n"
                                "dfa29528 alpha_v1.rom The Alpha Mission (World)\n"
                                "b1c36d34 alpha_m1.rom The Alpha Mission (World)\n"
                                "00000000 alpha_n1.rom The Alpha Mission (World)\n"
                                "6545779b alphaj_p1.rom The Alpha Mission (Japan)\n"
                                "7d8ff7d3 sfix.rom     The Alpha Mission (Japan)\n"
                                "9507d5ed alpha_s1.rom The Alpha Mission (Japan)\n"
                                "dbaf7b1f alpha_v1.rom The Alpha Mission (Japan)\n"
                                "b1c36d34 alphaj_m1.rom The Alpha Mission (Japan)\n"
                                "da934f04 vert_p1.rom  Vertical Shooter\n"
                                "af722b65 a%s%n        Vertical Shooter\n"
                                "ad11c528 fast_p1.rom  Fast Racer\n"
                                "6dd92b17 fastb_p1.rom Fast Racer (bootleg)\n"
                                "419c77ec fastb_k1.rom Fast Racer (bootleg)\n"
                                "bb609ec5 broken_p1.rom Broken Test\n";
  // In the order of the game list. fastb differs by its two sound chips, and vecgame has neither a
  // sound CPU nor a chip, so blanks hold its columns. The descriptions keep their leading "The"
  // here, unlike in the game list.
  const std::string all_details =
      details_line("alpha", "[Z80   ] ", "1xYM2610    ", "The Alpha Mission (World)") +
      details_line("alphaj", "[Z80   ] ", "1xYM2610    ", "The Alpha Mission (Japan)") +
      details_line("vert", "[Z80   ] ", "1xYM2610    ", "Vertical Shooter") +
      details_line("fast", "[Z80   ] ", "1xYM2610    ", "Fast Racer") +
      details_line("fastb", "[Z80   ] ", "2xYM2610    ", "Fast Racer (bootleg)") +
      details_line("broken", "[Z80   ] ", "1xYM2610    ", "Broken Test") +
      details_line("big", "[Z80   ] ", "1xYM2610    ", "Big Set") +
      details_line("vecgame", "         ", "            ", "Vector Test") +
      details_line("unknown", "[Z80   ] ", "1xYM2610    ", "Unknown Set");
  // The article moves behind the title but stays in front of the bracket: "The Alpha Mission
  // (World)" becomes "Alpha Mission, The (World)".
  const std::string rows_alpha = "| Alpha Mission, The (World)       |  Yes  |  Yes  |  Yes  |  Yes  | alpha    |\n";
  const std::string rows_alphaj = "| Alpha Mission, The (Japan)       |  Yes  |  Yes  |  Yes  |  Yes  | alphaj   |\n";
  // fast does not work but its clone fastb does, so it gets "No(1)", which refers to the footnote.
  // The two rows also cover the lesser grades of colour and sound.
  const std::string rows_fast = "| Fast Racer                       | No(1) | Close |Partial|  Yes  | fast     |\n"
                                "| Fast Racer (bootleg)             |  Yes  |   No  |   No  |   No  | fastb    |\n";
  // No variant of this game works, so the column has a plain "No" without the footnote mark.
  const std::string rows_broken = "| Broken Test                      |   No  |  Yes  |  Yes  |  Yes  | broken   |\n";
  // Patterns match the short name, except with -listgames, where they match the description as it
  // is stored: "The*" finds the game printed as "Alpha Mission, The". Sorting by description uses
  // the stored form too, so the alpha games come between Fast Racer and Unknown Set. If two sort
  // options are given, the last one decides. Leaving out clones also drops the bracket from the
  // title. The CPU table counts parents by year and main CPU: 1993 has one although fastb is from
  // that year, and "199?" falls in no row.
  return {
      {"List", {"-list"}, kList},
      {"ListWithoutClones",
       {"-list", "-noclones"},
       "\nZOLT currently supports the following games:\n\n"
       "alpha     vert      fast      broken    big       vecgame   unknown   \n\n"
       "Total ROM sets displayed:    7 - Total ROM sets supported:    9\n"},
      {"ListSortedByDescription",
       {"-sortname", "-list"},
       "\nZOLT currently supports the following games:\n\n"
       "big       broken    fast      fastb     alphaj    alpha     unknown   vecgame \n"
       "vert      \n\n"
       "Total ROM sets supported:    9\n"},
      {"ListSortedByNameTheLaterWins",
       {"-list", "-sortname", "-sortdriver"},
       "\nZOLT currently supports the following games:\n\n"
       "alpha     alphaj    big       broken    fast      fastb     unknown   vecgame \n"
       "vert      \n\n"
       "Total ROM sets supported:    9\n"},
      {"ListFullOfAPattern",
       {"-listfull", "a*"},
       kFullHeader + "alpha     \"Alpha Mission, The (World)\"\nalphaj    \"Alpha Mission, The (Japan)\"\n"},
      {"ListFullWithoutClones",
       {"-listfull", "-noclones", "f*"},
       kFullHeader + "fast      \"Fast Racer\"\n"},
      {"ListFullSortedByName",
       {"-listfull", "-sortdriver", "fast*"},
       kFullHeader + "fast      \"Fast Racer\"\nfastb     \"Fast Racer (bootleg)\"\n"},
      {"ListDetails", {"-listdetails"}, kDetailsHeader + all_details},
      {"ListDetailsWithoutClones",
       {"-listdetails", "-noclones", "fast*"},
       kDetailsHeader + details_line("fast", "[Z80   ] ", "1xYM2610    ", "Fast Racer")},
      {"GameListOfAPattern", {"-gamelist", "alpha*"}, gamelist(true, rows_alpha + rows_alphaj)},
      {"GameListWithoutClones",
       {"-gamelist", "-noclones", "alpha*"},
       gamelist(false, "| Alpha Mission, The               |  Yes  |  Yes  |  Yes  |  Yes  | alpha    |\n")},
      {"GameListWorkingColumns", {"-gamelist", "-sortdriver", "f*"}, gamelist(true, rows_fast)},
      {"GameListNotWorkingFamily",
       {"-gamelist", "b*"},
       gamelist(true, rows_broken +
                          "| Big Set                          |  Yes  |  Yes  |  Yes  |  Yes  | big      |\n")},
      {"ListGamesByDescription",
       {"-listgames", "Fast*"},
       "1993 SNK                                  Fast Racer\n"
       "1993 bootleg                              Fast Racer (bootleg)\n"},
      {"ListGamesWithoutClones",
       {"-listgames", "-noclones", "The*"},
       "1991 SNK                                  Alpha Mission, The\n"},
      {"ListGamesOfEveryGame",
       {"-listgames", "-sortname"},
       "1995 SNK                                  Big Set\n"
       "1994 SNK                                  Broken Test\n"
       "1993 SNK                                  Fast Racer\n"
       "1993 bootleg                              Fast Racer (bootleg)\n"
       "1991 SNK                                  Alpha Mission, The (Japan)\n"
       "1991 SNK                                  Alpha Mission, The (World)\n"
       "1990 SNK                                  Unknown Set\n"
       "1982 SNK                                  Vector Test\n"
       "199? Caf\xe9 Soft                            Vertical Shooter\n"},
      {"ListClones", {"-listclones"}, "Name:    Clone of:\nalphaj   alpha   \nfastb    fast    \n"},
      {"ListClonesOfAParentsName", {"-listclones", "fast"}, "Name:    Clone of:\nfastb    fast    \n"},
      {"ListSamDir", {"-listsamdir"}, "Name:     Samples dir:\n"},
      {"ListCrc", {"-listcrc"}, alpha_crc + big_lines("%08x %-12s Big Set\n") + "d6123090 vec_p1.rom   Vector Test\n"},
      {"ListDupCrc", {"-listdupcrc"}, "b1c36d34 alpha_m1.rom alpha    <-> alphaj_m1.rom alphaj  \n"},
      // alpha_v1.rom has another CRC in the clone; sfix.rom merges, and so
      // does alpha_s1.rom with the complement; alpha_m1.rom is renamed.
      {"ListWrongMerge",
       {"-listwrongmerge"},
       "alpha_v1.rom dfa29528 alpha    <-> dbaf7b1f alphaj  \n"
       "b1c36d34 alpha_m1.rom alpha    <-> alphaj_m1.rom alphaj  \n"},
      {"ListRomSize",
       {"-listromsize"},
       "alpha   \t1991 \t13824\n"  // alpha_p1.rom counts its load and its continuation
       "vert    \t199? \t4352\n"
       "fast    \t1993 \t4096\n"
       "broken  \t1994 \t4096\n"
       "big     \t1995 \t38400\n"
       "vecgame \t1982 \t4096\n"
       "unknown \t1990 \t0\n"},
      {"ListCpu",
       {"-listcpu"},
       "\tZ80\t68000\t68020\n"
       "1980\t0\t0\t0\n1981\t0\t0\t0\n1982\t0\t1\t0\n1983\t0\t0\t0\n1984\t0\t0\t0\n1985\t0\t0\t0\n"
       "1986\t0\t0\t0\n1987\t0\t0\t0\n1988\t0\t0\t0\n1989\t0\t0\t0\n1990\t0\t1\t0\n1991\t0\t1\t0\n"
       "1992\t0\t0\t0\n1993\t0\t1\t0\n1994\t0\t1\t0\n1995\t0\t1\t0\n"},
      {"WrongOrientation", {"-wrongorientation"}, "vert 224x288\n"},
      {"WrongFps", {"-wrongfps"}, "fast 320x250 59.185001Hz\n"},
      {"SourceFile", {"-sourcefile", "v*"}, "vert     src/drivers/neogeo.c\nvecgame  src/drivers/neogeo.c\n"},
  };
}

// Each Golden becomes a test of its own, so one changed listing does not hide the others.
class FrontListing : public testing::TestWithParam<Golden> {};

TEST_P(FrontListing, PrintsItsGoldenText) {
  // Must exist before run_front(): it supplies the game list that the command prints from.
  FrontScene scene;
  const Golden& g = GetParam();
  const FrontOutcome r = run_front(g.args);
  EXPECT_EQ(r.rc, 0);
  // Compared whole, so padding, blanks at line ends and the order of games all count. A deliberate
  // change to a listing needs its golden text changed as well.
  EXPECT_EQ(r.out, g.out);
  // A listing that succeeds must leave the error stream empty, so a stray warning fails the test
  // too.
  EXPECT_EQ(r.err, "");
}

// The labels serve as test names, so they must be unique and hold only letters, digits and
// underscores; googletest refuses others.
INSTANTIATE_TEST_SUITE_P(Goldens, FrontListing, testing::ValuesIn(goldens()),
                         [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.label); });

// The lookups of "-listroms" and "-listsamples".
TEST(FrontLookup, RomsAndSamplesOfOneGame) {
  FrontScene scene;
  // Upper case on purpose: the game is found without regard to case, and the answer prints its own
  // spelling.
  FrontOutcome r = run_front({"-listroms", "FASTB"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            "This is the list of the ROMs required for driver \"fastb\".\n"
            "Name              Size       Checksum\n"
            "fastb_p1.rom     4096 bytes  6dd92b17\n"
            "fastb_k1.rom      256 bytes  419c77ec\n");
  // Three outcomes are kept apart: a game with a ROM table prints it with code 0, an unlisted name
  // gives "not supported", and a listed game without a table gives a message of its own. Both
  // failures return 1 and print nothing but the error.
  r = run_front({"-listroms", "nosuch"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Game \"nosuch\" not supported!\n");
  r = run_front({"-listroms", "unknown"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "unknown: the ROM list of this game is not known to this build\n");
  // Having no samples is not an error: the code is 0 and both streams stay empty. Only an unlisted
  // name fails.
  r = run_front({"-listsamples", "alpha"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out + r.err, "");
  r = run_front({"-listsamples", "nosuch"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Game \"nosuch\" not supported!\n");
  // Without a game name neither is a command, and the program goes on.
  EXPECT_EQ(run_front({"-listroms"}).rc, FRONTEND_GO_ON);
  // "-noclones" is an option and must not be taken for the name of a game, so this counts as a
  // command without one.
  EXPECT_EQ(run_front({"-listsamples", "-noclones"}).rc, FRONTEND_GO_ON);
}

// The real game list: nam1975 has no samples.
TEST(FrontLookup, SamplesOfARealGame) {
  // No FrontScene here, so the lookup goes through the program's own game list.
  FrontOutcome r = run_front({"-listsamples", "nam1975"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out + r.err, "");
}

// The two sorters must disagree on this pair: by description "The Alpha Mission" follows "Big
// Set", while by name "alpha" precedes "big". A mix-up of the two would show at once.
TEST(FrontLookup, SortersCompareDescriptionsAndNames) {
  FrontScene scene;
  const GameDefinition* a = front_game_list[FG_ALPHA];
  const GameDefinition* v = front_game_list[FG_BIG];
  // The sorters take pointers to list elements, which are pointers themselves, hence the address
  // of a and v.
  EXPECT_GT(compare_by_description(&a, &v), 0);  // "The Alpha ..." after "Big Set"
  EXPECT_LT(compare_by_name(&a, &v), 0);
  // Equal entries must give 0; a sort needs a consistent order to work.
  EXPECT_EQ(compare_by_name(&a, &a), 0);
}

}  // namespace
