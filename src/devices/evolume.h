// Four electronic volume controls of four channels each: a 6-bit
// attenuation and a control byte per channel give a gain of 0 to -32 dB in
// half-dB steps, or off.
#pragma once

enum : int { EVOL_CHIPS = 4, EVOL_CHANNELS = 4, EVOL_GAIN_STEPS = 66 };

struct EvolInterface {
  // Called for each channel whose gain changed, with the gain in percent.
  void (*gain_changed)(int channel, int percent);
};

// Attaches the interface and resets the chip; chips above 3 are ignored.
void evol_config(int chip, const EvolInterface* intf);
// Level 0 sets every attenuation to 63 and the control bytes to 4-7.
void evol_set_enable(int chip, int level);
// With `select` set, bits 0-1 choose the channel and bits 0-4 are its
// control byte; otherwise bits 0-5 are the chosen channel's attenuation.
// Ignored while the chip is disabled.
void evol_write(int chip, int data, int select);
// The gain of a channel: -0.5 dB a step from 0 to -32 dB, or off (-256 dB,
// 0 %).
double evol_gain_db(int chip, int channel);
int evol_gain_percent(int chip, int channel);
