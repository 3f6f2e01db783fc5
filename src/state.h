// The state-save registry and the state file.
#pragma once

#include <cstdint>

struct FakeFileHandle;

void state_save_use_tag(int tag);
void state_save_add_u8(const char* module, int instance, const char* name, uint8_t* data, unsigned count);
void state_save_add_s8(const char* module, int instance, const char* name, int8_t* data, unsigned count);
void state_save_add_u16(const char* module, int instance, const char* name, uint16_t* data, unsigned count);
void state_save_add_s16(const char* module, int instance, const char* name, int16_t* data, unsigned count);
void state_save_add_u32(const char* module, int instance, const char* name, uint32_t* data, unsigned count);
void state_save_add_s32(const char* module, int instance, const char* name, int32_t* data, unsigned count);
void state_save_add_double(const char* module, int instance, const char* name, double* data, unsigned count);
void state_save_add_int(const char* module, int instance, const char* name, int* data);
// An entry of count elements of width 8, 16 or 32 bits (saved as u8, u16 or
// u32) held wherever *base points at the time of each save and load.
void state_save_add_through(const char* module, int instance, const char* name, uint8_t* const* base, int width,
                            unsigned count);
void state_save_add_presave(void (*func)());
void state_save_add_postload(void (*func)());

void state_save_save_begin(FakeFileHandle* file);
void state_save_save_entries();
// Writes the header and the values; 0 when the whole file was written, 1
// otherwise (the player is told).
int state_save_save_end();
int state_save_load_open(FakeFileHandle* file);  // 0 go on, 1 refused
void state_save_load_entries();
void state_save_load_end();
uint32_t state_save_signature();
void state_save_clear_all();
void state_save_nothing();

// Save positions. A position names a file only when it is a letter or a
// digit (1), and the file stays inside the state directory. Opening for
// writing creates a temporary file beside the position's file; closing it
// through state_save_close_slot renames it over the old save only when the
// save ended well, else removes it and keeps the old save. Reading opens the
// position's file through the file layer. Either handle is closed with
// state_save_close_slot (0 on success).
int state_save_slot_valid(int slot);
FakeFileHandle* state_save_open_slot(const char* game, int slot, int write);
int state_save_close_slot(FakeFileHandle* file);
