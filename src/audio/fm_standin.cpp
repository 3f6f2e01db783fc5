// Stand-in for the YM2610's FM engine until it exists: the chip interface's
// calls are taken and the output is silent. The channel register values
// stay in the chip's register shadow, where the engine will find them.
#include <cstring>

#include "audio/fm.h"
#include "audio/ym2610.h"

void ym2610_init_tables() {}
void opn_init_tables(Ym2610Chip&) {}

void opn_reset_channels(Ym2610Chip& chip) {
  for (FmChannel& ch : chip.ch) {
    ch.fc = 0;
    for (FmSlot& s : ch.slot) {
      s.ssg = 0;
      s.state = 0;
      s.volume = 0x3ffffff;
    }
  }
}

void opn_write_lfo(Ym2610Chip&, int) {}
void opn_write_key(Ym2610Chip&, int) {}
void opn_csm_key(Ym2610Chip&) {}
void opn_write_reg(Ym2610Chip&, int, int) {}
void ym2610_forget_cached_chip() {}

namespace {
void silence(int16_t** buffers, int length) {
  std::memset(buffers[0], 0, sizeof(int16_t) * static_cast<size_t>(length));
  std::memset(buffers[1], 0, sizeof(int16_t) * static_cast<size_t>(length));
}
}  // namespace

void ym2610_render(int, int16_t** buffers, int length) { silence(buffers, length); }
void ym2610b_render(int, int16_t** buffers, int length) { silence(buffers, length); }
