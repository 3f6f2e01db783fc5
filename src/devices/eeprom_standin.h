// Stand-in for the serial EEPROM device until it exists: its 1024 bytes, as
// the cheat engine's EEPROM view reads and writes them.
#pragma once

#include <cstdint>

enum { EEPROM_STANDIN_SIZE = 1024 };

// The EEPROM's bytes; *length receives their count.
uint8_t* eeprom_memory_pointer(int* length);
