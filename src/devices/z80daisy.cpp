#include "devices/z80daisy.h"

#include "cpuexec.h"
#include "cpuintrf.h"

void z80daisy_report(int cpu, int position, int state) {
  // The line's vector is what the scheduler's acknowledge callback hands
  // the core; HOLD_LINE lets the acknowledgement drop the line again.
  cpu_set_irq_line_with_vector(cpu, 0, HOLD_LINE, (position << 8) | (state & 0xff));
}
