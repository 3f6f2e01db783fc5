// The user interface's texts: 132 strings addressed by number, English by
// default, translated by a language file (".lng").
#pragma once

struct FakeFileHandle;

enum : int {
  UI_STRING_NAME = 0,
  UI_STRING_COPYRIGHT1 = 1,
  UI_STRING_COPYRIGHT2 = 2,  // a format: the game's description
  UI_STRING_COPYRIGHT3 = 3,
  UI_STRING_RETURN_TO_MAIN = 4,
  UI_STRING_RETURN_TO_PRIOR = 5,
  UI_STRING_ANY_KEY = 6,
  UI_STRING_CPU = 13,
  UI_STRING_SOUND = 16,
  UI_STRING_SOUND_LOWER = 17,
  UI_STRING_STEREO = 18,
  UI_STRING_VECTOR_GAME = 19,
  UI_STRING_SCREEN_RESOLUTION = 20,
  UI_STRING_LEFT_ARROW = 32,
  UI_STRING_RIGHT_ARROW = 33,
  UI_STRING_UP_ARROW = 34,
  UI_STRING_DOWN_ARROW = 35,
  UI_STRING_POINTER_LEFT = 36,
  UI_STRING_POINTER_RIGHT = 37,
  UI_STRING_KNOWN_PROBLEMS = 38,
  UI_STRING_IMPERFECT_COLORS = 39,
  UI_STRING_WRONG_COLORS = 40,
  UI_STRING_IMPERFECT_GRAPHICS = 41,
  UI_STRING_IMPERFECT_SOUND = 42,
  UI_STRING_NO_SOUND = 43,
  UI_STRING_NO_COCKTAIL = 44,
  UI_STRING_NOT_WORKING = 45,
  UI_STRING_PROTECTION = 46,
  UI_STRING_WORKING_CLONES = 47,
  UI_STRING_TYPE_OK = 48,
  UI_STRING_COUNT = 132,
};

// The language information of the loaded file (empty texts and version 0
// without one). Stored only.
struct UiLanguageInfo {
  int version;
  char language[256];
  char author[256];
  char font[256];
};

// The translation of a string when one is loaded, else its English text;
// an empty text for a number out of range. The caller never frees it.
const char* uistring_get(int index);
// The English text of a string (empty out of range).
const char* uistring_default(int index);
// Drops every translation and the language information, then reads the
// language file when one is given. Always 0.
int uisting_init(FakeFileHandle* language_file);
void uistring_free();
const UiLanguageInfo& uistring_language_info();
