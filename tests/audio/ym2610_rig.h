// A started YM2610 (the Neo-Geo's set-up: 8 MHz, 44,100 Hz) for the engine
// tests: register writes through the chip's ports, direct renders of its
// FM and ADPCM stream, and the reference tables worked out from the chip's
// rules, apart from the code under test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "audio/ym2610.h"
#include "state.h"
#include "support/sound_rig.h"

namespace zolt_test {

class Ym2610Rig : public SoundRig {
 protected:
  void start_chip(bool filter = false) { start_ym2610(true, filter); }
  // The chip on the Neo-Geo's interface, with irq as its interrupt handler,
  // on a mono or stereo stream.
  void start_ym2610(bool stereo, bool filter, void (*irq)(int state) = nullptr) {
    intf_ = Ym2610Interface{};
    intf_.ssg.num = 1;
    intf_.ssg.baseclock = 8000000;
    intf_.ssg.mixing_level[0] = 0x080f;
    intf_.ssg.irq_handler[0] = irq;
    intf_.delta_t_region[0] = 0x93;
    intf_.adpcm_a_region[0] = 0x92;
    intf_.fm_mixing_level[0] = 0x02640164;
    first_slot = {SOUND_YM2610, &intf_};
    state_save_clear_all();
    start(44100, stereo, filter);
  }
  void TearDown() override {
    SoundRig::TearDown();
    state_save_clear_all();
  }
  static void reg(int r, int v) {
    ym2610_chip_write(0, 0, r);
    ym2610_chip_write(0, 1, v);
  }
  static void reg_b(int r, int v) {
    ym2610_chip_write(0, 2, r);
    ym2610_chip_write(0, 3, v);
  }
  static Ym2610Chip& chip() { return ym2610_chips[0]; }
  // The chip's left and right output for the next `length` samples.
  struct Stereo {
    std::vector<int16_t> left, right;
  };
  static Stereo render(int length) {
    Stereo s;
    s.left.resize(static_cast<size_t>(length));
    s.right.resize(static_cast<size_t>(length));
    int16_t* bufs[2] = {s.left.data(), s.right.data()};
    ym2610_render(0, bufs, length);
    return s;
  }

  Ym2610Interface intf_{};
};

// The chip's frequency base at 8 MHz and 44,100 Hz: clock / rate / 144.
inline double ref_freqbase() { return 8000000.0 / 44100 / 144; }

}  // namespace zolt_test
