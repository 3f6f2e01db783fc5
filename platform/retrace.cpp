/*
 * Works out the beam's position from elapsed time alone: one static Beam holds a timing and the
 * moment its frame 0 began, and the position is the dots passed since then modulo the dots of a
 * frame. Readers of the timing go through current(), which decodes the VGA again when its timing
 * generation has moved on. Each new timing restarts the anchor, so retrace numbers count from
 * there.
 */
#include "platform/retrace.h"

#include "platform/time_source.h"
#include "platform/vga.h"

namespace pcmodel {

namespace {

struct Beam {
  bool follow_vga = true;
  uint32_t vga_generation = ~0u;
  BeamTiming timing{};
  uint64_t anchor_ns = 0;  // start of frame 0
  double refresh = 60;
};

Beam& beam() {
  static Beam b;
  return b;
}

BeamTiming from_vga() {
  VgaMode m = vga().decode();
  BeamTiming t{};
  t.dot_hz = m.dot_clock_hz;
  t.dots_per_line = uint32_t(m.horizontal_total * m.dots_per_char);
  t.display_dots = uint32_t(m.char_clocks * m.dots_per_char);
  t.lines = uint32_t(m.vertical_total);
  t.display_lines = uint32_t(m.display_lines);
  t.retrace_start = uint32_t(m.vretrace_start);
  t.retrace_lines = uint32_t(m.vretrace_lines);
  return t;
}

void set_timing(const BeamTiming& t) {
  Beam& b = beam();
  b.timing = t;
  // Zeros become 1 because all three values serve as divisors later.
  if (b.timing.dots_per_line == 0) b.timing.dots_per_line = 1;
  if (b.timing.lines == 0) b.timing.lines = 1;
  if (b.timing.dot_hz == 0) b.timing.dot_hz = 1;
  b.anchor_ns = now_ns();
}

// Brings the timing up to date with the VGA's registers.
const BeamTiming& current() {
  Beam& b = beam();
  if (b.follow_vga && b.vga_generation != vga().timing_generation) {
    b.vga_generation = vga().timing_generation;
    set_timing(from_vga());
  }
  return b.timing;
}

uint64_t frame_dots(const BeamTiming& t) { return uint64_t(t.dots_per_line) * t.lines; }

// Rounded up, so that the beam has reached the dot at the time answered.
uint64_t dots_to_ns(unsigned __int128 dots, uint64_t dot_hz) {
  return uint64_t((dots * 1000000000u + dot_hz - 1) / dot_hz);
}

}  // namespace

void retrace_follow_vga() {
  beam().follow_vga = true;
  // Forgets the generation last seen, so that the next current() decodes the registers and
  // restarts the anchor.
  beam().vga_generation = ~0u;
}

void retrace_use_refresh(int height) {
  Beam& b = beam();
  b.follow_vga = false;
  // A frame of 1000-dot lines with 45 lines of blanking, the retrace 10
  // lines after the picture; the dot rate makes exactly `refresh` frames a
  // second.
  BeamTiming t{};
  t.dots_per_line = 1000;
  t.display_dots = 800;
  t.display_lines = uint32_t(height > 0 ? height : 1);
  t.lines = t.display_lines + 45;
  t.retrace_start = t.display_lines + 10;
  t.retrace_lines = 2;
  // For 480 lines at 60 Hz: 525 lines make 525000 dots a frame, so 31500000 dots a second; the 0.5
  // rounds to the nearest.
  t.dot_hz = uint64_t((b.refresh > 0 ? b.refresh : 60) * double(frame_dots(t)) + 0.5);
  set_timing(t);
}

void set_vesa_refresh(double hz) {
  Beam& b = beam();
  b.refresh = hz;
  // Rebuilds the timing for the same height, which restarts frame 0; while the VGA is followed the
  // rate is only stored.
  if (!b.follow_vga) retrace_use_refresh(int(b.timing.display_lines));
}

double vesa_refresh() { return beam().refresh; }

BeamTiming retrace_timing() { return current(); }

double retrace_frame_rate() {
  const BeamTiming& t = current();
  return double(t.dot_hz) / double(frame_dots(t));
}

uint64_t retrace_start_ns(uint64_t k) {
  const BeamTiming& t = current();
  unsigned __int128 dots = (unsigned __int128)k * frame_dots(t) + uint64_t(t.retrace_start) * t.dots_per_line;
  return beam().anchor_ns + dots_to_ns(dots, t.dot_hz);
}

uint8_t retrace_status_bits() {
  const BeamTiming& t = current();
  uint64_t now = now_ns();
  uint64_t since = now >= beam().anchor_ns ? now - beam().anchor_ns : 0;
  // The product needs 128 bits: at 31500000 dots a second 64 bits overflow after about ten
  // minutes.
  uint64_t dot = uint64_t((unsigned __int128)since * t.dot_hz / 1000000000u) % frame_dots(t);
  uint32_t line = uint32_t(dot / t.dots_per_line);
  uint32_t x = uint32_t(dot % t.dots_per_line);
  uint8_t bits = 0;
  if (line >= t.display_lines || x >= t.display_dots) bits |= 0x01;
  if (line >= t.retrace_start && line < t.retrace_start + t.retrace_lines) bits |= 0x08;
  return bits;
}

}  // namespace pcmodel

namespace dos {

void vsync() {
  using namespace pcmodel;
  const BeamTiming& t = current();
  uint64_t now = now_ns();
  uint64_t anchor = beam().anchor_ns;
  uint64_t since = now >= anchor ? now - anchor : 0;
  uint64_t fd = frame_dots(t);
  uint64_t dot = uint64_t((unsigned __int128)since * t.dot_hz / 1000000000u);
  uint64_t retrace_dot = uint64_t(t.retrace_start) * t.dots_per_line;
  // A first estimate: dots are rounded down and times up, so the loops below settle k on the first
  // retrace strictly later than now.
  uint64_t k = dot >= retrace_dot ? (dot - retrace_dot) / fd : 0;
  while (k > 0 && retrace_start_ns(k - 1) > now) k--;
  while (retrace_start_ns(k) <= now) k++;
  uint64_t target = retrace_start_ns(k);
  if (fake_time_active()) {
    sleep_until_ns(target);
    return;
  }
  // The last 0.3 ms are spun, since a sleep may overrun its target.
  constexpr uint64_t SPIN_NS = 300000;
  if (target > now + SPIN_NS) sleep_until_ns(target - SPIN_NS);
  while (now_ns() < target) {
  }
}

}  // namespace dos
