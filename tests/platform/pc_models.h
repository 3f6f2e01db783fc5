// A fixture for tests of the PC models and the layer code that drives them:
// every model reset, the fake clock at 0 ns with a 1 GHz counter, no
// presenter sink; the real clock and the host's processor features come
// back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "msdos/config.h"
#include "platform/cpu.h"
#include "platform/presenter.h"
#include "platform/time_source.h"
#include "platform/vesa.h"

namespace zolt_test {

class PcModels : public ::testing::Test {
 protected:
  void SetUp() override {
    pcmodel::use_fake_time();
    pcmodel::reset_display_models();
    pcmodel::presenter_setup(pcmodel::Sink::none);
    saved_settings_ = dos_settings;
    set_up_ = true;
    dos_settings.centerx = dos_settings.centery = 0;
  }
  void TearDown() override {
    if (!set_up_) return;  // skipped before set-up
    pcmodel::presenter_setup(pcmodel::Sink::none);
    pcmodel::reset_display_models();
    pcmodel::use_real_time();
    pcmodel::use_host_cpu_features();
    dos_settings = saved_settings_;
  }

 private:
  DosSettings saved_settings_{};
  bool set_up_ = false;
};

}  // namespace zolt_test
