// What the scheduler calls in other parts of the system: the frame update,
// the sound reset, the high-score support and the input-port updates.
#pragma once

int frame_update();
void sound_system_reset();
void hiscore_read_description(const char* name);
void hiscore_arm();
void hiscore_check();
void hiscore_save();
void input_ports_vblank_update();
void input_ports_frame_update();
