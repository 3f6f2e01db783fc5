// What the graphics tests' stand-ins record.
#pragma once

#include "common.h"

namespace zolt_test {

struct DirtyLog {
  bool standin = false;  // set once the stand-in dirty marker ran
  int calls = 0;
  ClipRect last{};
};
extern DirtyLog dirty_log;

}  // namespace zolt_test
