// How a device of a Z80's interrupt daisy chain tells the Z80 its state: the
// core reads (position in the chain << 8) | state through its acknowledge
// callback each time the maskable line is asserted. Every report asserts the
// line, a state of 0 too, so that a device leaving service is seen.
#pragma once

// Queues the report for the Z80 that is CPU `cpu` of the machine; it reaches
// the core between time slices (at once, the slice being cut short).
void z80daisy_report(int cpu, int position, int state);
