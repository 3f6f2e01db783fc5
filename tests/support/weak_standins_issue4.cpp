// Weak stand-ins for the 32-bit big-endian accessors of the memory system,
// used by the "68020" type's table entry, until the memory system is in the
// tree. The block drops out by itself once the real source file exists.
#include <cstdint>

#include "memory.h"

#if !__has_include("memory.cpp")
__attribute__((weak)) uint8_t memory_readbyte_d32be_a32(uint32_t) { return 0; }
__attribute__((weak)) uint16_t memory_readword_d32be_a32(uint32_t) { return 0; }
__attribute__((weak)) uint32_t memory_readdword_d32be_a32(uint32_t) { return 0; }
__attribute__((weak)) void memory_writebyte_d32be_a32(uint32_t, uint8_t) {}
__attribute__((weak)) void memory_writeword_d32be_a32(uint32_t, uint16_t) {}
__attribute__((weak)) void memory_writedword_d32be_a32(uint32_t, uint32_t) {}
__attribute__((weak)) void memory_set_opbase_d32be_a32(uint32_t) {}
#endif
