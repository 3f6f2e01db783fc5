// Many fixtures point the running machine at a machine or game definition of
// their own, which is gone once the test ends; a later test that copies or
// reads those pointers would reach freed memory. Whatever a test ran with,
// the machine and game it found are back before the next test starts.
#include <gtest/gtest.h>

#include "driver.h"

namespace {

class MachinePointers : public ::testing::EmptyTestEventListener {
  const MachineDefinition* machine_ = nullptr;
  const GameDefinition* game_ = nullptr;

  void OnTestStart(const ::testing::TestInfo&) override {
    machine_ = Machine->machine;
    game_ = Machine->game;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    Machine->machine = machine_;
    Machine->game = game_;
  }
};

[[maybe_unused]] const bool listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new MachinePointers);
  return true;
}();

}  // namespace
