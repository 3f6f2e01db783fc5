// The "-listinfo" database: records of the real game list and of the test
// list, and the quoting of strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "driver.h"
#include "options.h"
#include "support/zipbuilder.h"
#include "ui/datafile.h"
#include "support/frontend_games.h"
#include "ui/frontend.h"
#include "ui/info.h"

using namespace zolt_test;

namespace {

// Runs the listing printers against a temporary FILE and compares the text they leave there with
// expected records, whole or in part. This helper does the redirection, record() applies it to one
// game, and real_game() picks entries of game_list by name, while the later tests take theirs from
// front_game_list. The printer has to leave the file position at the end of its output, because
// that position gives the length to read back. The history test also changes process-wide state,
// the history_filename pointer and the data file indexes, and resets both before its checks.
std::string capture(const std::function<void(FILE*)>& print) {
  FILE* f = std::tmpfile();
  print(f);
  // A fresh temporary file starts at position 0, so the position after printing is the number of
  // bytes written. It has to be read before the rewind.
  std::string text(static_cast<size_t>(std::ftell(f)), '\0');
  // A stream needs a repositioning call between writing and reading. This one also flushes what
  // the printer left buffered.
  std::rewind(f);
  size_t n = std::fread(text.data(), 1, text.size(), f);
  // After a short read the rest of the string would still be NUL bytes, so the text is cut to what
  // was really read.
  text.resize(n);
  std::fclose(f);
  return text;
}

// Keeps the output to the last byte, including the blank line after the closing parenthesis, so
// two records can be joined and compared with a stretch of the whole listing.
std::string record(const GameDefinition* game) {
  return capture([&](FILE* f) { info_print_game(f, game); });
}

// Linear search with an exact, case-sensitive match over a list that ends in a null pointer. The
// result points into game_list and is not to be freed; an unlisted name gives nullptr.
const GameDefinition* real_game(const char* name) {
  for (int i = 0; game_list[i]; i++)
    if (std::strcmp(game_list[i]->name, name) == 0) return game_list[i];
  return nullptr;
}

// The seven switch lines shared by the nam1975 and vert records. The text starts with a tab and
// ends with a newline, so it fits between the input and driver lines, and being a std::string it
// lets + join the literals around it.
const std::string kNeoDips =
    "\tdipswitch ( name \"Test Switch\" entry \"Off\" entry \"On\" default \"Off\" )\n"
    "\tdipswitch ( name \"Coin Chutes?\" entry \"1?\" entry \"2?\" default \"2?\" )\n"
    "\tdipswitch ( name \"Autofire (in some games)\" entry \"Off\" entry \"On\" default \"Off\" )\n"
    "\tdipswitch ( name \"COMM Setting\" entry \"Off\" entry \"1\" entry \"2\" entry \"3\" entry \"4\" default "
    "\"Off\" )\n"
    "\tdipswitch ( name \"Free Play\" entry \"Off\" entry \"On\" default \"Off\" )\n"
    "\tdipswitch ( name \"Freeze\" entry \"Off\" entry \"On\" default \"Off\" )\n"
    "\tdipswitch ( name \"Territory\" entry \"Japan\" entry \"USA\" entry \"Europe\" default \"Europe\" )\n";

TEST(InfoListing, RecordOfANeoGeoGame) {
  const GameDefinition* nam1975 = real_game("nam1975");
  // ASSERT ends the test here, before a null game could reach info_print_game.
  ASSERT_NE(nam1975, nullptr);
  // The record is compared in one piece, so the order of the lines counts too. Sizes are decimal
  // but offsets are hexadecimal: nam_v21.rom has 524288 bytes, which is 0x80000, so nam_v22.rom
  // follows at offs 80000. The gfx2 ROMs come in pairs one byte apart, and a pair fills 0x100000
  // bytes, so nam_c3.rom starts at 100000.
  EXPECT_EQ(record(nam1975),
            "game (\n"
            "\tname nam1975\n"
            "\tdescription \"NAM-1975\"\n"
            "\tyear 1990\n"
            "\tmanufacturer \"SNK\"\n"
            "\tromof neogeo\n"
            "\trom ( name nam_p1.rom size 524288 crc 00000000 region cpu1 flags 0x5 offs 0 )\n"
            "\trom ( name nam_s1.rom size 65536 crc 00000000 region gfx1 offs 0 )\n"
            "\trom ( name ng-sfix.rom merge ng-sfix.rom size 131072 crc 354029fc region gfx1 offs 20000 )\n"
            "\trom ( name neo-geo.rom merge neo-geo.rom size 131072 crc 9036d879 region user1 flags 0x5 offs 0 )\n"
            "\trom ( name ng-sm1.rom merge ng-sm1.rom size 131072 crc 97cf998b region cpu2 offs 0 )\n"
            "\trom ( name nam_m1.rom size 65536 crc 00000000 region cpu2 offs 0 )\n"
            "\trom ( name ng-lo.rom merge ng-lo.rom size 65536 crc e09e253c region gfx3 offs 0 )\n"
            "\trom ( name nam_v11.rom size 524288 crc 00000000 region sound1 flags soundonly offs 0 )\n"
            "\trom ( name nam_v21.rom size 524288 crc 00000000 region sound2 flags soundonly offs 0 )\n"
            "\trom ( name nam_v22.rom size 524288 crc 00000000 region sound2 flags soundonly offs 80000 )\n"
            "\trom ( name nam_v23.rom size 524288 crc 00000000 region sound2 flags soundonly offs 100000 )\n"
            "\trom ( name nam_c1.rom size 524288 crc 00000000 region gfx2 offs 0 )\n"
            "\trom ( name nam_c2.rom size 524288 crc 00000000 region gfx2 offs 1 )\n"
            "\trom ( name nam_c3.rom size 524288 crc 00000000 region gfx2 offs 100000 )\n"
            "\trom ( name nam_c4.rom size 524288 crc 00000000 region gfx2 offs 100001 )\n"
            "\trom ( name nam_c5.rom size 524288 crc 00000000 region gfx2 offs 200000 )\n"
            "\trom ( name nam_c6.rom size 524288 crc 00000000 region gfx2 offs 200001 )\n"
            "\tchip ( type cpu name 68000 clock 12000000 )\n"
            "\tchip ( type cpu flags audio name Z80 clock 6000000 )\n"
            "\tchip ( type audio name YM2610 clock 8000000 )\n"
            "\tvideo ( screen raster orientation horizontal x 304 y 224 aspectx 4 aspecty 3 freq 60.000000 )\n"
            "\tsound ( channels 2 )\n"
            "\tinput ( players 2 control joy8way buttons 4 coins 2 )\n" +
                kNeoDips +
                "\tdriver ( status good color good sound good palettesize 4096 blit plain )\n"
                ")\n\n");
  // A game whose ROM list is not known lists no ROMs, and so no romof.
  const std::string kof98 = record(real_game("kof98"));
  // The search text has no blank or parenthesis after it, so one find covers both "rom (" lines
  // and the "romof" line.
  EXPECT_EQ(kof98.find("\trom"), std::string::npos) << kof98;
  // Shows that the record still has its other parts; the check above would also pass on an empty
  // string.
  EXPECT_NE(kof98.find("\tchip ( type audio name YM2610 clock 8000000 )\n"), std::string::npos);
}

// The whole listing of the real list: every listed game, then the system
// set as a resource, last.
TEST(InfoListing, WholeListingEndsWithTheSystemResource) {
  const std::string all = capture([](FILE* f) { info_print_all(f, game_list); });
  size_t games = 0;
  // Each search resumes one character after the last hit, so a heading is counted once. "resource
  // (" does not contain the pattern, which keeps the system set out of the count.
  for (size_t p = all.find("game (\n"); p != std::string::npos; p = all.find("game (\n", p + 1)) games++;
  // The number follows game_list: adding or removing a listed game means changing it here.
  EXPECT_EQ(games, 141u);
  // rfind with position 0 can only match at the very start, giving 0 or npos, so this is a "starts
  // with" test that does not scan the whole listing.
  EXPECT_EQ(all.rfind("game (\n\tname nam1975\n", 0), 0u);
  // The same four system ROMs appear in the nam1975 record with a merge part. Here they stand on
  // their own, without merge and in another order.
  const std::string resource =
      "resource (\n"
      "\tname neogeo\n"
      "\tdescription \"Neo-Geo\"\n"
      "\tyear 1990\n"
      "\tmanufacturer \"SNK\"\n"
      "\trom ( name neo-geo.rom size 131072 crc 9036d879 region user1 flags 0x5 offs 0 )\n"
      "\trom ( name ng-sm1.rom size 131072 crc 97cf998b region cpu2 offs 0 )\n"
      "\trom ( name ng-lo.rom size 65536 crc e09e253c region gfx3 offs 0 )\n"
      "\trom ( name ng-sfix.rom size 131072 crc 354029fc region gfx1 offs 20000 )\n"
      ")\n\n";
  // Without this guard a shorter listing would make the subtraction below wrap around, and substr
  // would throw instead of reporting a failure.
  ASSERT_GE(all.size(), resource.size());
  EXPECT_EQ(all.substr(all.size() - resource.size()), resource);
  EXPECT_EQ(all.find("\thistory"), std::string::npos);  // no data files here
  // Games name the system set through romof only. nam1975, for instance, has "romof neogeo" and no
  // cloneof line.
  EXPECT_EQ(all.find("\tcloneof neogeo"), std::string::npos);
  // A clone of another game does get the line, directly after its maker.
  EXPECT_NE(all.find("\tname ridheroh\n\tdescription \"Riding Hero (set 2)\"\n\tyear 1990\n"
                     "\tmanufacturer \"SNK\"\n\tcloneof ridhero\n"),
            std::string::npos);
}

// A game with text in the history file gets a quoted history entry after
// its maker; a game without text gets none.
TEST(InfoListing, HistoryTextFromTheDataFile) {
  TempDir dir;
  const std::string path = dir / "history.dat";
  // The entry is keyed to nam1975 alone, which leaves ridhero as the game without text. The
  // quotation marks in the text are there to be escaped.
  dir.file("history.dat", std::string("$info=nam1975,\n$bio\n\nA \"war\" game.\n\n$end\n"));
  const char* saved = history_filename;
  // The global borrows the buffer of the local string, so path has to outlive every lookup made
  // before the pointer is put back.
  history_filename = path.c_str();
  // An index kept from an earlier lookup would describe the previous file, so it is dropped
  // whenever the file name changes, here and again after the restore.
  datafile_forget_indexes();
  const std::string nam = record(real_game("nam1975"));
  const std::string other = record(real_game("ridhero"));
  // Restored before the first check: a failing ASSERT returns from the test at once and would
  // otherwise leave the global pointing at a destroyed string.
  history_filename = saved;
  datafile_forget_indexes();
  // Searching for both lines as one text also proves that the history entry comes right after the
  // maker.
  const size_t at = nam.find("\tmanufacturer \"SNK\"\n\thistory \"");
  ASSERT_NE(at, std::string::npos) << nam;
  // The C++ literal stands for a backslash and a quotation mark on each side of the word war, as
  // they appear in the listing.
  EXPECT_NE(nam.find("A \\\"war\\\" game.", at), std::string::npos) << nam;
  EXPECT_EQ(other.find("\thistory"), std::string::npos);
}

// Each expected text includes the surrounding quotation marks. Bytes without a short escape become
// \x and two hex digits, so the single byte 0x7f comes out as four characters. The blank (0x20)
// and the tilde (0x7e), the two ends of printable ASCII, pass unchanged, and a null pointer prints
// like an empty string.
TEST(InfoListing, QuotedStrings) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"two\nlines", "\"two\\nlines\""},
      {"tab\there", "\"tab\\there\""},
      {"\a\b\f\r\v", "\"\\a\\b\\f\\r\\v\""},
      {"Caf\xe9", "\"Caf\\xe9\""},
      {"del\x7f", "\"del\\x7f\""},
      {"\x01\x1f~ ", "\"\\x01\\x1f~ \""},
      {"", "\"\""},
      {nullptr, "\"\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(capture([&](FILE* f) { info_print_string(f, c.text); }), c.quoted) << c.quoted;
}

// A vertical game with a year that is not all digits, a maker outside
// ASCII, a ROM whose name holds percent signs, a trackball (whose
// extension entries carry no player number) and a mono board.
TEST(InfoListing, RecordOfAVerticalTrackballGame) {
  // The year line is missing altogether, not printed empty. The name a%s%n has to come out
  // unchanged; used as a format string it would read arguments that were not passed.
  EXPECT_EQ(record(front_game_list[FG_VERT]),
            "game (\n"
            "\tname vert\n"
            "\tdescription \"Vertical Shooter\"\n"
            "\tmanufacturer \"Caf\\xe9 Soft\"\n"
            "\tromof neogeo\n"
            "\trom ( name vert_p1.rom size 4096 crc da934f04 region cpu1 flags 0x5 offs 0 )\n"
            "\trom ( name a%s%n size 256 crc af722b65 region proms offs 0 )\n"
            "\tchip ( type cpu name 68000 clock 12000000 )\n"
            "\tchip ( type cpu flags audio name Z80 clock 6000000 )\n"
            "\tchip ( type audio name YM2610 clock 8000000 )\n"
            "\tvideo ( screen raster orientation vertical x 288 y 224 aspectx 3 aspecty 4 freq 60.000000 )\n"
            "\tsound ( channels 1 )\n"
            "\tinput ( players 2 control trackball buttons 2 coins 2 )\n" +
                kNeoDips +
                "\tdriver ( status good color good sound good palettesize 4096 blit dirty )\n"
                ")\n\n");
}

TEST(InfoListing, ClonesMergesChipCountsAndVectors) {
  const std::string alphaj = record(front_game_list[FG_ALPHAJ]);
  // The parent appears in both cloneof and romof. merge gives the name in the parent set, which
  // may differ, as with alphaj_m1.rom and alpha_m1.rom, while alpha_s1.rom gets no merge part
  // although the parent has a ROM of that name. Its offs 800 is hexadecimal for 2048, the size of
  // sfix.rom loaded before it.
  EXPECT_NE(alphaj.find("\tmanufacturer \"SNK\"\n"
                        "\tcloneof alpha\n"
                        "\tromof alpha\n"
                        "\trom ( name alphaj_p1.rom size 4096 crc 6545779b region cpu1 flags 0x5 offs 0 )\n"
                        "\trom ( name sfix.rom merge sfix.rom size 2048 crc 7d8ff7d3 region gfx1 offs 0 )\n"
                        "\trom ( name alpha_s1.rom size 2048 crc 9507d5ed region gfx1 offs 800 )\n"
                        "\trom ( name alpha_v1.rom size 4096 crc dbaf7b1f region sound1 flags soundonly offs 0 )\n"
                        "\trom ( name alphaj_m1.rom merge alpha_m1.rom size 1024 crc b1c36d34 region cpu2 flags "
                        "dispose offs 0 )\n"),
            std::string::npos)
      << alphaj;
  // The load and its continuation make one ROM of 4096 bytes.
  EXPECT_NE(record(front_game_list[FG_ALPHA])
                .find("\trom ( name alpha_p1.rom size 4096 crc 9eee6962 region cpu1 flags 0x5 offs 0 )\n"),
            std::string::npos);
  const std::string fastb = record(front_game_list[FG_FASTB]);
  // A region and flags without a name are printed as hex numbers, and a board with two sound chips
  // gets one line for each. The frequency is 59.185 in single precision, which shows as 59.185001
  // at six decimals.
  EXPECT_NE(fastb.find("\trom ( name fastb_k1.rom size 256 crc 419c77ec region 0x50 flags 0x100 offs 0 )\n"
                       "\tchip ( type cpu name 68000 clock 12000000 )\n"
                       "\tchip ( type cpu flags audio name Z80 clock 6000000 )\n"
                       "\tchip ( type audio name YM2610 clock 4000000 )\n"
                       "\tchip ( type audio name YM2610 clock 4000000 )\n"
                       "\tvideo ( screen raster orientation horizontal x 320 y 250 aspectx 4 aspecty 3 freq "
                       "59.185001 )\n"),
            std::string::npos)
      << fastb;
  // The status cannot be worked out from the other two ratings: here it is good with both
  // preliminary, while FG_FAST below is preliminary with both only imperfect.
  EXPECT_NE(fastb.find("\tdriver ( status good color preliminary sound preliminary palettesize 4096 blit plain )\n"),
            std::string::npos);
  EXPECT_NE(record(front_game_list[FG_FAST])
                .find("\tdriver ( status preliminary color imperfect sound imperfect palettesize 4096 blit plain )\n"),
            std::string::npos);
  // A vector screen has no x and y sizes. With no sound chip and no players the sound and input
  // lines remain, showing 0, and the control, buttons and coins parts are left out.
  EXPECT_EQ(record(front_game_list[FG_VECGAME]),
            "game (\n"
            "\tname vecgame\n"
            "\tdescription \"Vector Test\"\n"
            "\tyear 1982\n"
            "\tmanufacturer \"SNK\"\n"
            "\tromof neogeo\n"
            "\trom ( name vec_p1.rom size 4096 crc d6123090 region cpu1 flags 0x5 offs 0 )\n"
            "\tchip ( type cpu name 68000 clock 12000000 )\n"
            "\tvideo ( screen vector orientation horizontal aspectx 4 aspecty 3 freq 40.000000 )\n"
            "\tsound ( channels 0 )\n"
            "\tinput ( players 0 )\n"
            "\tdriver ( status good color good sound good palettesize 4096 blit plain )\n"
            ")\n\n");
}

// "-listinfo" through the front end: the test list's records, the test
// system set last.
TEST(InfoListing, ListInfoCommand) {
  FrontScene scene;
  // The command prints to standard output and takes no FILE, so capture() cannot be used for it.
  testing::internal::CaptureStdout();
  Args a{"-listinfo", "alpha"};  // a pattern does not narrow it
  EXPECT_EQ(frontend_command(a.argc(), a.argv()), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The two records are joined first, so this checks that they open the output in list order with
  // nothing between them.
  EXPECT_EQ(out.rfind(record(front_game_list[FG_ALPHA]) + record(front_game_list[FG_ALPHAJ]), 0), 0u);
  EXPECT_NE(out.find(record(front_game_list[FG_UNKNOWN])), std::string::npos);
  // The expected tail comes from the printer itself, so the last check of this test pins its
  // heading to a literal text.
  const std::string resource = capture([](FILE* f) { info_print_resource(f, &front_system); });
  EXPECT_EQ(out.substr(out.size() - resource.size()), resource);
  EXPECT_EQ(resource.rfind("resource (\n\tname neogeo\n", 0), 0u);
}

}  // namespace
