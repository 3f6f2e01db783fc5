/*
 * Keeps a fixed 1024-byte array and hands out its address and size.
 */
#include "devices/eeprom_standin.h"

namespace {
uint8_t eeprom_data[EEPROM_STANDIN_SIZE];
}

uint8_t* eeprom_memory_pointer(int* length) {
  if (length) *length = EEPROM_STANDIN_SIZE;
  return eeprom_data;
}
