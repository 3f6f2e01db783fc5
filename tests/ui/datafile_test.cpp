// History and information data files: small files written here, read for a
// game list of our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "fileio.h"
#include "options.h"
#include "support/zipbuilder.h"
#include "ui/datafile.h"

namespace {

// Points the global game list and both file names at data of its own. The member initialisers save
// the old values before SetUp() replaces them, and TearDown() puts them back.
class DataFileTest : public ::testing::Test {
 protected:
  zolt_test::TempDir dir;
  const GameDefinition* const* saved_list = driver_list;
  const char* saved_history = history_filename;
  const char* saved_info = zoltinfo_filename;
  // Built from dir, so dir must stay declared above these two. The globals point into the strings,
  // which must not change during a test.
  std::string history_path = dir / "History.Dat", info_path = dir / "zoltinfo.dat";
  GameDefinition alpha{}, beta{}, clone{}, other{};
  std::vector<const GameDefinition*> list;

  void SetUp() override {
    alpha.name = "alpha";
    beta.name = "beta";
    clone.name = "betac";
    clone.parent = &beta;
    other.name = "other";
    // The null ends the list, as the readers of driver_list expect.
    list = {&alpha, &beta, &clone, &other, nullptr};
    driver_list = list.data();
    history_filename = history_path.c_str();
    zoltinfo_filename = info_path.c_str();
    // Indexes are kept between calls. One built for another list or file would give wrong offsets
    // here.
    datafile_forget_indexes();
  }
  void TearDown() override {
    driver_list = saved_list;
    history_filename = saved_history;
    zoltinfo_filename = saved_info;
    datafile_forget_indexes();
  }
  std::string text_of(const GameDefinition* g, int length = 8192, int* result = nullptr) {
    // Filled with '#' so that a missing terminator or a buffer left untouched shows up in the text
    // instead of passing as empty.
    std::vector<char> buffer(length, '#');
    const int r = datafile_load_game_text(g, buffer.data(), length);
    if (result) *result = r;
    return buffer.data();
  }
};

const char kHistory[] =
    "# a comment line\n"
    "\n"
    "$info=alpha,beta,\n"
    "$bio\n"
    "\n"
    "Line one of\n"
    "paragraph one.\n"
    "\n"
    "Second one , with a comma.\n"
    "\n"
    "$end\n"
    "\n"
    "$info = other\n"
    "$bio\n"
    "\n"
    "Other text.\n"
    "\n"
    "$end\n";
// Lines of a paragraph are joined by a blank, an empty line becomes one line end, the blank before
// a comma goes, and each word is followed by one.
const char kAlphaText[] = "\nLine one of paragraph one. \nSecond one, with a comma. \n";

// One $info line serves both alpha and beta. The clone has no entry and gets its parent's text; a
// game with neither gets an empty string and result 1.
TEST_F(DataFileTest, OneEntryForTwoGamesAndAParentForTheClone) {
  dir.file("History.Dat", std::string(kHistory));
  int result = -1;
  EXPECT_EQ(text_of(&alpha, 8192, &result), kAlphaText);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text_of(&beta), kAlphaText);
  EXPECT_EQ(text_of(&clone), kAlphaText);
  EXPECT_EQ(text_of(&other), "\nOther text. \n");
  GameDefinition unknown{};
  unknown.name = "unknown";
  EXPECT_EQ(text_of(&unknown, 8192, &result), "");
  EXPECT_EQ(result, 1);
}

// The option's upper-case default and the file's own case meet through the
// case-insensitive file lookup.
TEST_F(DataFileTest, FileNamesMeetWithoutCase) {
  dir.file("History.Dat", std::string(kHistory));
  const std::string upper = dir / "HISTORY.DAT";
  history_filename = upper.c_str();
  EXPECT_EQ(text_of(&alpha), kAlphaText);
}

TEST_F(DataFileTest, LineEndsOfEveryFormReadAlike) {
  for (const char* end : {"\r\n", "\r"}) {
    std::string text;
    for (const char* c = kHistory; *c; c++) text += *c == '\n' ? std::string(end) : std::string(1, *c);
    dir.file("History.Dat", text);
    // The new line ends move each entry in the file, so offsets from the pass before would be
    // wrong.
    datafile_forget_indexes();
    EXPECT_EQ(text_of(&alpha), kAlphaText) << (end[1] ? "CR LF" : "CR");
    EXPECT_EQ(text_of(&other), "\nOther text. \n") << (end[1] ? "CR LF" : "CR");
  }
}

// History comes first and the notes follow in the same buffer. Either one alone is enough for
// result 0.
TEST_F(DataFileTest, HistoryAndInformationShareTheBuffer) {
  dir.file("History.Dat", std::string(kHistory));
  dir.file("zoltinfo.dat", std::string("$info=beta\n$zolt\n\nNotes for beta.\n\n$end\n"));
  EXPECT_EQ(text_of(&alpha), kAlphaText);
  EXPECT_EQ(text_of(&beta), std::string(kAlphaText) + "\nNotes for beta. \n");
  EXPECT_EQ(text_of(&clone), std::string(kAlphaText) + "\nNotes for beta. \n");
  // Each text stops before a word that would fill the buffer.
  EXPECT_EQ(text_of(&alpha, 20), "\nLine one of ");
  std::remove(history_path.c_str());
  datafile_forget_indexes();
  int result = -1;
  EXPECT_EQ(text_of(&beta, 8192, &result), "\nNotes for beta. \n");
  EXPECT_EQ(result, 0);
  // The tag of the other file finds nothing.
  EXPECT_EQ(text_of(&other, 8192, &result), "");
  EXPECT_EQ(result, 1);
}

// 3000 names in one entry, one more than fit: g2998 is the last one indexed, and g2999 gets no
// text although the file names it.
TEST_F(DataFileTest, TheIndexStopsAt2999Names) {
  std::vector<GameDefinition> games(3000);
  // Sized once and never grown, because the games keep c_str() pointers into these strings.
  std::vector<std::string> names(3000);
  std::vector<const GameDefinition*> many;
  std::string file = "$info=";
  for (int i = 0; i < 3000; i++) {
    names[i] = "g" + std::to_string(i);
    games[i].name = names[i].c_str();
    many.push_back(&games[i]);
    file += names[i] + (i < 2999 ? "," : "\n$bio\n\nShared.\n\n$end\n");
  }
  many.push_back(nullptr);
  driver_list = many.data();
  dir.file("History.Dat", file);
  FakeFileHandle* f = osd_fopen(nullptr, history_path.c_str(), FILETYPE_HISTORY, 0);
  ASSERT_NE(f, nullptr);
  std::vector<DataFileIndexEntry> index;
  EXPECT_EQ(datafile_build_index(f, &index), 2999);
  osd_fclose(f);
  EXPECT_EQ(text_of(&games[2998]), "\nShared. \n");
  EXPECT_EQ(text_of(&games[2999]), "");
}

// An overlong word keeps its first DATAFILE_TOKEN_SIZE - 1 characters, leaving room for the
// terminator. The rest is skipped, not returned as further words: "tail" comes next.
TEST_F(DataFileTest, AMegabyteWithoutABlankIsCutToOneToken) {
  dir.file("History.Dat", "$info=alpha\n$bio\n\n" + std::string(1 << 20, 'x') + " tail\n\n$end\n");
  EXPECT_EQ(text_of(&alpha), "\n" + std::string(DATAFILE_TOKEN_SIZE - 1, 'x') + " tail \n");
}

// Offsets count bytes from the start of the file. The two line ends at 13 to 16 make one token of
// type 3 with no text, and the control character at 21 parts "word" from "z".
TEST_F(DataFileTest, Tokens) {
  dir.file("tokens", std::string("  $info=a, b\t\r\n\r\nword\x01z"));
  FakeFileHandle* f = osd_fopen(nullptr, (dir / "tokens").c_str(), FILETYPE_HISTORY, 0);
  ASSERT_NE(f, nullptr);
  struct Want {
    int type;
    const char* text;
    uint32_t offset;
  };
  const Want want[] = {{2, "$info", 2}, {1, "=", 7}, {2, "a", 8}, {0, ",", 9}, {2, "b", 11},
                       {3, "", 13},     {2, "word", 17}, {2, "z", 22}, {-1, "", 23}};
  for (const Want& w : want) {
    char text[DATAFILE_TOKEN_SIZE];
    // A value that no token has, so an offset that was never set fails the check.
    uint32_t offset = 99;
    EXPECT_EQ(datafile_get_token(f, text, &offset), w.type) << w.text;
    EXPECT_STREQ(text, w.text);
    EXPECT_EQ(offset, w.offset) << w.text;
  }
  osd_fclose(f);
}

}  // namespace
