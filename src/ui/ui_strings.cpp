// UI strings and the reader of language files.
#include "ui/ui_strings.h"

#include <cstdlib>
#include <cstring>

#include "fileio.h"
#include "log.h"

namespace {

// The position in this table is the string's number, so entries must stay in step with the enum in
// the header. The English texts are also the keys that read_language_file looks up: rewording one
// here stops existing language files from matching it.
const char* const default_text[UI_STRING_COUNT] = {
    "ZOLT",  // 0
    "Usage of emulators in conjunction with ROMs you don't own is forbidden by copyright law.",  // 1
    "IF YOU ARE NOT LEGALLY ENTITLED TO PLAY \"%s\" ON THIS EMULATOR, PRESS ESC.",  // 2
    "Otherwise, type OK to continue",  // 3
    "Return to Main Menu",  // 4
    "Return to Prior Menu",  // 5
    "Press Any Key",  // 6
    "On",  // 7
    "Off",  // 8
    "NA",  // 9
    "OK",  // 10
    "INVALID",  // 11
    "(none)",  // 12
    "CPU",  // 13
    "Address",  // 14
    "Value",  // 15
    "Sound",  // 16
    "sound",  // 17
    "stereo",  // 18
    "Vector Game",  // 19
    "Screen Resolution",  // 20
    "Text",  // 21
    "Volume",  // 22
    "Relative",  // 23
    "ALL CHANNELS",  // 24
    "Brightness",  // 25
    "Gamma",  // 26
    "Vector Flicker",  // 27
    "Vector Intensity",  // 28
    "Overclock",  // 29
    "ALL CPUS",  // 30
    "History not available",  // 31
    "\x11",  // 32
    "\x10",  // 33
    "\x18",  // 34
    "\x19",  // 35
    "\x1a",  // 36
    "\x1b",  // 37
    "There are known problems with this game:",  // 38
    "The colors aren't 100% accurate.",  // 39
    "The colors are completely wrong.",  // 40
    "The video emulation isn't 100% accurate.",  // 41
    "The sound emulation isn't 100% accurate.",  // 42
    "The game lacks sound.",  // 43
    "Screen flipping in cocktail mode is not supported.",  // 44
    "THIS GAME DOESN'T WORK PROPERLY",  // 45
    "The game has protection which isn't fully emulated.",  // 46
    "There are working clones of this game. They are:",  // 47
    "Type OK to continue",  // 48
    "Input (general)",  // 49
    "Dip Switches",  // 50
    "Analog Controls",  // 51
    "Calibrate Joysticks",  // 52
    "Bookkeeping Info",  // 53
    "Input (this game)",  // 54
    "Game Information",  // 55
    "Game History",  // 56
    "Reset Game",  // 57
    "Return to Game",  // 58
    "Cheat",  // 59
    "Memory Card",  // 60
    "Key/Joy Speed",  // 61
    "Reverse",  // 62
    "Sensitivity",  // 63
    "Tickets dispensed",  // 64
    "Coin",  // 65
    "(locked)",  // 66
    "Load Memory Card",  // 67
    "Eject Memory Card",  // 68
    "Create Memory Card",  // 69
    "Call Memory Card Manager (RESET)",  // 70
    "Failed To Load Memory Card!",  // 71
    "Load OK!",  // 72
    "Memory Card Ejected!",  // 73
    "Memory Card Created OK!",  // 74
    "Failed To Create Memory Card!",  // 75
    "(It already exists ?)",  // 76
    "DAMN!! Internal Error!",  // 77
    "Enable/Disable a Cheat",  // 78
    "Add/Edit a Cheat",  // 79
    "Start a New Cheat Search",  // 80
    "Continue Search",  // 81
    "View Last Results",  // 82
    "Restore Previous Results",  // 83
    "Configure Watchpoints",  // 84
    "General Help",  // 85
    "Options",  // 86
    "Reload Database",  // 87
    "Watchpoint",  // 88
    "Disabled",  // 89
    "Cheats",  // 90
    "Watchpoints",  // 91
    "More Info",  // 92
    "More Info for",  // 93
    "Name",  // 94
    "Description",  // 95
    "Activation Key",  // 96
    "Code",  // 97
    "Max",  // 98
    "Set",  // 99
    "Cheat conflict found: disabling",  // 100
    "Help not available yet",  // 101
    "Number of bytes",  // 102
    "Display Type",  // 103
    "Label Type",  // 104
    "Label",  // 105
    "X Position",  // 106
    "Y Position",  // 107
    "Watch",  // 108
    "Hex",  // 109
    "Decimal",  // 110
    "Binary",  // 111
    "Lives (or another value)",  // 112
    "Timers (+/- some value)",  // 113
    "Energy (greater or less)",  // 114
    "Status (bits or flags)",  // 115
    "Slow But Sure (changed or not)",  // 116
    "Default Search Speed",  // 117
    "Fast",  // 118
    "Medium",  // 119
    "Slow",  // 120
    "Very Slow",  // 121
    "All Memory",  // 122
    "Select Memory Areas",  // 123
    "Matches found",  // 124
    "Search not initialized",  // 125
    "No previous values saved",  // 126
    "Previous values already restored",  // 127
    "Restoration successful",  // 128
    "Select a value",  // 129
    "All values saved",  // 130
    "One match found - added to list",  // 131
};

// Each entry is null (use the English text) or a heap copy owned by this table, made in
// set_translation and released in uistring_free.
char* translation[UI_STRING_COUNT];
UiLanguageInfo language_info;

enum { LINE_SIZE = 256 };  // lines of at most 255 characters

// Removes the line end (a carriage return before it too: language files
// are DOS text files).
void chop_line_end(char* line) {
  size_t n = strlen(line);
  // The newline has to go first, since the carriage return is the last character only after that:
  // "abc\r\n" becomes "abc\r", then "abc".
  if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
  if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
}

// The conversions of a printf format in order, each as its text ("%s",
// "%5d" ...), "%%" left out.
bool next_conversion(const char*& p, const char** start, size_t* length) {
  // The caller's pointer moves past the conversion found, so the next call continues from there.
  // When none is left it becomes null, and the function must not be called with it again.
  while ((p = strchr(p, '%')) != nullptr) {
    if (p[1] == '%') {
      p += 2;
      continue;
    }
    const char* s = p++;
    while (*p && strchr("-+ #0123456789.*hlLqjzt'", *p)) p++;
    // Steps over the conversion letter. A text ending in a bare "%" has none, and p then stays on
    // the terminator instead of running past it.
    if (*p) p++;
    *start = s;
    *length = static_cast<size_t>(p - s);
    return true;
  }
  return false;
}

// A translation of a string that the UI uses as a format must have the same
// conversions as the English text, else it could read arguments that are
// not there (or write through "%n").
bool same_conversions(const char* english, const char* translated) {
  // Walks both texts in step and compares the conversions as text, so number, order and spelling
  // must agree. "%1$s" against "%s" is refused too, because its first conversion is read as "%1$".
  const char* a = english;
  const char* b = translated;
  for (;;) {
    const char *sa, *sb;
    size_t la, lb;
    bool more_a = next_conversion(a, &sa, &la);
    bool more_b = next_conversion(b, &sb, &lb);
    // One text has run out before the other. Returning here also keeps the null pointer left by
    // the finished scan from being scanned again.
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (la != lb || memcmp(sa, sb, la) != 0) return false;
  }
}

// Any further string that gets passed to printf as a format has to be added here, or its
// translations go unchecked.
bool is_format(int index) { return index == UI_STRING_COPYRIGHT2; }

void set_translation(int index, const char* text) {
  if (is_format(index) && !same_conversions(default_text[index], text)) {
    log_printf("language file: translation of UI string %d refused (its conversions differ from \"%s\")\n", index,
               default_text[index]);
    return;
  }
  // The copy is made before the old text is freed, so a failed allocation keeps the earlier
  // translation. When a file translates a string twice, the later one stays.
  char* copy = strdup(text);
  if (!copy) return;
  free(translation[index]);
  translation[index] = copy;
}

void copy_value(char* out, const char* value) {
  // The target must hold LINE_SIZE bytes, as section and the text fields of UiLanguageInfo do.
  // strncpy writes no terminator when the value fills the space, hence the explicit one.
  strncpy(out, value, LINE_SIZE - 1);
  out[LINE_SIZE - 1] = 0;
  chop_line_end(out);
}

void read_language_file(FakeFileHandle* file) {
  char line[LINE_SIZE];
  char section[LINE_SIZE] = "";
  // Reads to the end of the file without closing it. Lines before the first section header, or in
  // a section of another name, have no effect.
  while (osd_fgets(line, sizeof line, file)) {
    if (line[0] == '\n' || line[0] == ';') continue;
    if (line[0] == '[') {
      // For "[Strings]\r\n" this copies "Strings]", and the cut at the bracket leaves "Strings".
      copy_value(section, line + 1);
      if (char* end = strchr(section, ']')) *end = 0;
      continue;
    }
    if (strcmp(section, "LangInfo") == 0) {
      char* eq = strchr(line, '=');
      if (!eq) continue;
      *eq = 0;
      const char* value = eq + 1;
      // Keys must match exactly, with no blanks trimmed: "Version =3" is ignored. A value that is
      // not a number gives version 0.
      if (strcmp(line, "Version") == 0) {
        language_info.version = atoi(value);
      } else if (strcmp(line, "Language") == 0) {
        copy_value(language_info.language, value);
      } else if (strcmp(line, "Author") == 0) {
        copy_value(language_info.author, value);
      } else if (strcmp(line, "Font") == 0) {
        copy_value(language_info.font, value);
      }
    } else if (strcmp(section, "Strings") == 0) {
      chop_line_end(line);
      for (int i = 0; i < UI_STRING_COUNT; i++) {
        // The match is exact and case-sensitive, which keeps "Sound" (16) and "sound" (17) apart.
        // A line that matches nothing is dropped and the line after it is looked up in turn.
        if (strcmp(line, default_text[i]) != 0) continue;
        // The translation is the very next line, read here directly, so it may begin with ';' or
        // '[' without being taken for a comment or a section. If the file ends here, the string
        // keeps its present text.
        if (osd_fgets(line, sizeof line, file)) {
          chop_line_end(line);
          set_translation(i, line);
        }
        // The buffer now holds the translation, not the key, so the search must not go on
        // comparing it.
        break;
      }
    }
  }
}

}  // namespace

const char* uistring_default(int index) {
  return index >= 0 && index < UI_STRING_COUNT ? default_text[index] : "";
}

const char* uistring_get(int index) {
  if (index < 0 || index >= UI_STRING_COUNT) return "";
  // A translated text stays valid only until the translations are dropped or that string is set
  // again, so callers should not keep the pointer across uisting_init.
  return translation[index] ? translation[index] : default_text[index];
}

int uisting_init(FakeFileHandle* language_file) {
  // Clearing first means strings absent from the new file return to English instead of keeping the
  // previous language.
  uistring_free();
  language_info = UiLanguageInfo{};
  if (language_file) read_language_file(language_file);
  return 0;
}

void uistring_free() {
  // The loop variable is a reference so that the table entry itself becomes null. That makes
  // repeated calls harmless and lets uistring_get fall back to English.
  for (char*& t : translation) {
    free(t);
    t = nullptr;
  }
}

const UiLanguageInfo& uistring_language_info() { return language_info; }
