// A fixture for tests of the display layer on the PC models: the models of
// pc_models.h, the display record fresh, the display options at their
// defaults, a machine of its own, the log caught; the display is closed and
// everything given back afterwards.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "driver.h"
#include "msdos/config.h"
#include "msdos/ticker.h"
#include "msdos/video.h"
#include "osdepend.h"
#include "platform/pc_models.h"
#include "support/log_capture.h"

namespace zolt_test {

class DisplayLayer : public PcModels {
 protected:
  void SetUp() override {
    PcModels::SetUp();
    log_capture_ = std::make_unique<LogCapture>();
    saved_machine_ = *Machine;
    saved_ticker_ = ticker;
    video_reset();
    DosSettings& d = dos_settings;
    d.scanlines = d.stretch = 1;
    d.vsync = d.waitvsync = d.triplebuffer = d.tweak = 0;
    d.vesa_driver = driver_id('V', 'B', 'E', '3');
    d.mmx = d.dirty = -1;
    d.vgafreq = -1;
    d.alwayssynced = d.skiplines = d.skipcolumns = 0;
    d.gamma = 1.0f;
    d.frameskip = 0;
    d.gfx_width = d.gfx_height = 0;
    d.monitor = MONITOR_STANDARD;
    md_.screen_width = 320;
    md_.screen_height = 256;
    Machine->machine = &md_;
    Machine->ui_orientation = 0;
    Machine->sample_rate = 0;
    Machine->ui_font = nullptr;
  }
  void TearDown() override {
    osd_close_display();
    video_reset();
    log_capture_.reset();
    *Machine = saved_machine_;
    ticker = saved_ticker_;
    PcModels::TearDown();
  }

  bool logged(const std::string& line) const {
    const std::vector<std::string>& lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Lines logged that contain the text.
  int logged_containing(const std::string& text) const {
    const std::vector<std::string>& lines = log_lines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  // A Neo-Geo picture: 304x224 shown from (8, 16) of a 320x256 bitmap, at
  // 16 bits with 4096 colours. Answers the open's result.
  int open_neogeo(int attributes = 0, int colors = 4096) {
    int result = osd_open_display(304, 224, 16, 60, attributes, 0);
    if (result != 0) return result;
    if (osd_setup_palette(colors, nullptr, nullptr, nullptr, nullptr) != 0) return 2;
    osd_set_display_area(8, 311, 16, 239);
    return 0;
  }

  const std::vector<std::string>& log_lines() const { return log_capture_->lines; }
  void clear_log() { log_capture_->lines.clear(); }

  MachineDefinition md_{};

 private:
  std::unique_ptr<LogCapture> log_capture_;
  MachineState saved_machine_{};
  Ticker saved_ticker_{};
};

}  // namespace zolt_test
