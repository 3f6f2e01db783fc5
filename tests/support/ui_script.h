// Scripted answers of the user interface for whole runs: quitting at a
// frame, a hook at each frame, and the keys that answer the start-up
// screens (the scripted keyboard is then present).
#pragma once

namespace zolt_test {

enum class Answer { none, accept, cancel };

// Clears the hooks, the answers and the scripted keys.
void ui_script_reset();
// "UI Cancel" comes in at that frame of the game (0: never).
void ui_script_quit_after(int frames);
// Called at the start of each frame's UI handling with its number (1 = the
// first), before the quit of ui_script_quit_after.
void ui_script_set_frame_hook(void (*hook)(int frame));
// How the disclaimer and the warnings are answered (O then K, or Escape);
// the game information is then left with a space. With none (the default)
// no keyboard is present and the screens do not wait.
void ui_script_answer_startup(Answer disclaimer, Answer warnings);

}  // namespace zolt_test
