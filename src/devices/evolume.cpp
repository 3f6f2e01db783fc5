// The electronic volume control.
#include "devices/evolume.h"

#include <array>
#include <cmath>

namespace {

struct EvolChip {
  // May be null; the gains are then tracked without being reported.
  const EvolInterface* intf;
  int gain[EVOL_CHANNELS];  // index into the tables
  int attenuation[EVOL_CHANNELS];
  int control[EVOL_CHANNELS];
  int selected;
  int enable;
};

EvolChip chips[EVOL_CHIPS];

// The last two table slots: 65 is silence, 64 is -32 dB, one step below what the 6-bit attenuation
// can reach.
constexpr int GAIN_OFF = 65;
constexpr int GAIN_MIN = 64;

struct GainTables {
  std::array<double, EVOL_GAIN_STEPS> db;
  std::array<int, EVOL_GAIN_STEPS> percent;
  GainTables() {
    for (int i = 0; i < GAIN_OFF; i++) {
      db[i] = -0.5 * i;
      // Decibels become an amplitude ratio, rounded down: step 12 is -6 dB, 50.1 %, stored as 50.
      percent[i] = static_cast<int>(100.0 * std::pow(10.0, db[i] / 20.0));
    }
    db[GAIN_OFF] = -256.0;
    percent[GAIN_OFF] = 0;
  }
};

const GainTables& tables() {
  static const GainTables t;
  return t;
}

int gain_index(int attenuation, int control) {
  // The order matters: a clear bit 2 silences the channel, then bit 4 beats bit 3, and only with
  // both clear does the attenuation count. It works in reverse: 63 gives step 0, full volume, and
  // 0 gives step 63, -31.5 dB.
  if (!(control & 0x04)) return GAIN_OFF;
  if (control & 0x10) return GAIN_MIN;
  if (control & 0x08) return 0;
  return attenuation ^ 63;
}

void update(EvolChip& c) {
  for (int ch = 0; ch < EVOL_CHANNELS; ch++) {
    const int index = gain_index(c.attenuation[ch], c.control[ch]);
    // Channels that keep their step are skipped, so rewriting the same value makes no call.
    if (index == c.gain[ch]) continue;
    c.gain[ch] = index;
    if (c.intf && c.intf->gain_changed) c.intf->gain_changed(ch, tables().percent[index]);
  }
}

bool valid(int chip) { return chip >= 0 && chip < EVOL_CHIPS; }

int index_of(int chip, int channel) {
  if (!valid(chip) || channel < 0 || channel >= EVOL_CHANNELS) return GAIN_OFF;
  return chips[chip].gain[channel];
}

}  // namespace

void evol_config(int chip, const EvolInterface* intf) {
  if (!valid(chip)) return;
  chips[chip].intf = intf;
  // Level 0 loads the default registers and level 1 then lets writes through.
  evol_set_enable(chip, 0);
  evol_set_enable(chip, 1);
}

void evol_set_enable(int chip, int level) {
  if (!valid(chip)) return;
  EvolChip& c = chips[chip];
  c.enable = level;
  if (level == 0) {
    for (int ch = 0; ch < EVOL_CHANNELS; ch++) {
      c.attenuation[ch] = 63;
      // Bit 2 is set in 4 to 7 and bits 3 and 4 are clear, so with attenuation 63 each channel is
      // at 0 dB.
      c.control[ch] = 4 + ch;
    }
  }
  update(c);
}

void evol_write(int chip, int data, int select) {
  if (!valid(chip)) return;
  EvolChip& c = chips[chip];
  if (!c.enable) return;
  if (select) {
    // One byte both names the channel and sets its control bits, and later attenuation writes go
    // to that channel.
    c.selected = data & 3;
    c.control[c.selected] = data & 0x1f;
  } else {
    c.attenuation[c.selected] = data & 0x3f;
  }
  update(c);
}

double evol_gain_db(int chip, int channel) { return tables().db[index_of(chip, channel)]; }

int evol_gain_percent(int chip, int channel) { return tables().percent[index_of(chip, channel)]; }
