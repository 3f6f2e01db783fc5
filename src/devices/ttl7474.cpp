// The 7474: clear and preset win over the clock; a rising clock edge takes
// the D input.
#include "devices/ttl7474.h"

#include "log.h"

// Each update stores the new input levels, works out both outputs and calls the device's callback
// if either one changed. ttl7474_config comes first: it sets the starting levels and the callback
// that ttl7474_set_inputs relies on.
Ttl7474State ttl7474_devices[MAX_TTL7474];

void ttl7474_config(int device, const Ttl7474Interface* intf) {
  if (device < 0 || device >= MAX_TTL7474) return;
  Ttl7474State& d = ttl7474_devices[device];
  d.clear = 0;
  d.preset = 0;
  d.clock = 1;
  d.data = 1;
  // Because -1 equals neither level, the first determined output counts as a change and is
  // reported even if it is 0.
  d.output = -1;
  d.inverted_output = -1;
  d.output_changed = intf ? intf->output_changed : nullptr;
  if (!d.output_changed) log_printf("7474 %d: configured without an output callback, changes go unreported\n", device);
}

void ttl7474_set_inputs(int device, int clear, int preset, int clock, int data) {
  Ttl7474State& d = ttl7474_devices[device];
  if (clear != -1) d.clear = clear;
  if (preset != -1) d.preset = preset;
  if (data != -1) d.data = data;

  int output = d.output, inverted = d.inverted_output;
  if (d.clear && d.preset) {
    output = inverted = 1;
  } else if (d.clear) {
    output = 0;
    inverted = 1;
  } else if (d.preset) {
    output = 1;
    inverted = 0;
  } else if (clock != -1 && d.clock == 0 && clock != 0) {
    output = d.data;
    inverted = d.data ? 0 : 1;
  }
  // Stored after the edge test, which needs the old level, and also while clear or preset holds,
  // so a rise under them is not seen again later.
  if (clock != -1) d.clock = clock;

  if (output != d.output || inverted != d.inverted_output) {
    d.output = output;
    d.inverted_output = inverted;
    if (d.output_changed) d.output_changed();
  }
}

int ttl7474_output_r(int device) { return ttl7474_devices[device].output; }
int ttl7474_output_comp_r(int device) { return ttl7474_devices[device].inverted_output; }
