// Stand-in for the YM2610's ADPCM-A and Delta-T units until they exist: the
// register values are kept, the resets put the units in their stopped
// state, and nothing plays.
#include "audio/adpcm.h"
#include "audio/ym2610.h"

void adpcma_init_tables() {}

void adpcma_write_reg(Ym2610Chip& chip, int reg, int value) {
  if (reg >= 0 && reg < 0x30) chip.adpcmreg[reg] = static_cast<uint16_t>(value & 0xff);
}

void deltat_write_reg(DeltaT& unit, int reg, int value) {
  if (reg >= 0 && reg < 16) unit.reg[reg] = static_cast<uint8_t>(value);
}

void deltat_reset(DeltaT& unit, int pan) {
  unit.now_addr = unit.now_step = unit.step = unit.start = unit.end = 0;
  unit.volume = unit.acc = unit.adpcml = unit.volume_w_step = unit.next_leveling = 0;
  unit.adpcmd = 127;
  unit.portstate = 0;
  unit.pan = static_cast<uint8_t>(pan);
}

void deltat_post_load(DeltaT& unit, const uint8_t* regs) {
  unit.volume = 0;
  for (int r = 1; r < 16; r++) deltat_write_reg(unit, r, regs[r]);
  unit.reg[0] = regs[0];
}

void adpcm_reset(Ym2610Chip& chip) {
  for (int c = 0; c < 6; c++) {
    AdpcmAChannel& a = chip.adpcm[c];
    a = AdpcmAChannel{};
    a.pan = ADPCM_PAN_CENTER;
    a.flag_mask = static_cast<uint8_t>(1 << c);
  }
  chip.adpcm_tl = 0x3f;
  chip.adpcm_arrived = 0;
  DeltaT& d = chip.deltat;
  d.freqbase = chip.opn.st.freqbase;
  d.portshift = 8;
  d.output_range = 0x800000;
  deltat_reset(d, ADPCM_PAN_CENTER);
}
