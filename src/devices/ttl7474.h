// The 7474 D flip-flop with clear and preset: four devices. The machine sets
// the inputs as its emulation changes them and hears of every change of the
// outputs through its callback.
#pragma once

enum : int { MAX_TTL7474 = 4 };

struct Ttl7474Interface {
  void (*output_changed)();
};

struct Ttl7474State {
  void (*output_changed)();
  int clear;   // non-zero asserts it
  int preset;  // non-zero asserts it
  int clock;   // the last clock level
  int data;
  int output;           // Q: 0, 1, or -1 until first determined
  int inverted_output;  // /Q: likewise
};

// The device records, for tests.
extern Ttl7474State ttl7474_devices[MAX_TTL7474];

void ttl7474_config(int device, const Ttl7474Interface* intf);
// An argument of -1 leaves that input as it is.
void ttl7474_set_inputs(int device, int clear, int preset, int clock, int data);
int ttl7474_output_r(int device);
int ttl7474_output_comp_r(int device);
