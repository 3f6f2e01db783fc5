#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fileio.h"
#include "support/file_handles.h"
#include "support/log_capture.h"
#include "ui/ui_strings.h"

namespace {

// Reads a language file with these contents.
void load_language(const std::string& text) {
  FakeFileHandle* file = zolt_test::temp_handle();
  ASSERT_EQ(osd_fwrite(file, text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
  osd_fseek(file, 0, SEEK_SET);
  EXPECT_EQ(uisting_init(file), 0);
  osd_fclose(file);
}

class UiStrings : public ::testing::Test {
 protected:
  void TearDown() override {
    uistring_free();
    uisting_init(nullptr);
  }
};

TEST_F(UiStrings, WithoutALanguageFileEveryIndexGivesTheEnglishText) {
  EXPECT_EQ(uisting_init(nullptr), 0);
  for (int i = 0; i < UI_STRING_COUNT; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(uistring_get(i), uistring_default(i));
    EXPECT_NE(uistring_get(i)[0], 0);
  }
  EXPECT_STREQ(uistring_get(0), "ZOLT");
  EXPECT_STREQ(uistring_get(2), "IF YOU ARE NOT LEGALLY ENTITLED TO PLAY \"%s\" ON THIS EMULATOR, PRESS ESC.");
  EXPECT_STREQ(uistring_get(48), "Type OK to continue");
  EXPECT_STREQ(uistring_get(131), "One match found - added to list");
  // The glyph strings: arrows beside a value, at a list's ends, pointers.
  const char glyphs[] = {0x11, 0x10, 0x18, 0x19, 0x1a, 0x1b};
  for (int i = 0; i < 6; i++) EXPECT_EQ(std::string(uistring_get(32 + i)), std::string(1, glyphs[i]));
  EXPECT_STREQ(uistring_get(-1), "");
  EXPECT_STREQ(uistring_get(UI_STRING_COUNT), "");
  const UiLanguageInfo& info = uistring_language_info();
  EXPECT_EQ(info.version, 0);
  EXPECT_STREQ(info.language, "");
}

TEST_F(UiStrings, PairsTranslateAndALaterPairForTheSameStringWins) {
  load_language(
      "; a comment\n"
      "\n"
      "[LangInfo]\n"
      "Version=3\n"
      "Language=Deutsch\n"
      "Author=Jemand\r\n"
      "Font=none\n"
      "Other=ignored\n"
      "Return to Game\n"  // not in the strings section: no pair
      "zurueck\n"
      "[Strings]\n"
      "Return to Game\n"
      "Zurueck zum Spiel\n"
      "Not a UI string\n"
      "Gamma\n"  // the line after an unknown one is an ordinary line
      "Gammawert\n"
      "Reset Game\n"
      "Neustart\n"
      "Reset Game\r\n"
      "Spiel neu starten\r\n"
      "reset game\n"  // compared exactly
      "nichts\n");
  EXPECT_STREQ(uistring_get(58), "Zurueck zum Spiel");
  EXPECT_STREQ(uistring_get(57), "Spiel neu starten");
  EXPECT_STREQ(uistring_get(26), "Gammawert");
  EXPECT_STREQ(uistring_get(0), "ZOLT");
  const UiLanguageInfo& info = uistring_language_info();
  EXPECT_EQ(info.version, 3);
  EXPECT_STREQ(info.language, "Deutsch");
  EXPECT_STREQ(info.author, "Jemand");
  EXPECT_STREQ(info.font, "none");
  // A new start forgets the translations.
  uisting_init(nullptr);
  EXPECT_STREQ(uistring_get(57), "Reset Game");
  EXPECT_STREQ(uistring_language_info().author, "");
}

TEST_F(UiStrings, ALineLongerThan255CharactersIsSplitByTheReader) {
  const std::string translation(300, 'x');
  load_language("[Strings]\nCheat\n" + translation + "\nCode\n" + std::string(255, 'y') + "Wert\n");
  EXPECT_EQ(std::string(uistring_get(59)), std::string(255, 'x'));
  // The rest of the long line was read as a line of its own; the next pair
  // is then found as usual, and its long second line cut to 255 too.
  EXPECT_EQ(std::string(uistring_get(97)), std::string(255, 'y'));
}

TEST_F(UiStrings, ATranslationOfTheDisclaimerFormatNeedsTheSameConversions) {
  const char* english = uistring_default(UI_STRING_COPYRIGHT2);
  struct Case {
    const char* translation;
    bool accepted;
  } cases[] = {
      {"SPIELE \"%s\" NUR MIT 100%% RECHT, SONST ESC.", true},
      {"SPIELE %s %n", false},
      {"%s UND %s", false},
      {"KEIN NAME", false},
      {"%d", false},
      {"%5s", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.translation);
    zolt_test::LogCapture log;
    load_language(std::string("[Strings]\n") + english + "\n" + c.translation + "\n");
    if (c.accepted) {
      EXPECT_STREQ(uistring_get(UI_STRING_COPYRIGHT2), c.translation);
      EXPECT_TRUE(log.lines.empty());
    } else {
      EXPECT_STREQ(uistring_get(UI_STRING_COPYRIGHT2), english);
      EXPECT_EQ(log.lines.size(), 1u);
    }
  }
  // Strings that are printed as arguments take any text.
  load_language("[Strings]\nGame Information\n%n%s%d\n");
  EXPECT_STREQ(uistring_get(55), "%n%s%d");
}

}  // namespace
