// Conventional memory: the first megabyte of the PC's address space, with
// 0xA0000-0xAFFFF routed into the VGA's planes (vga.h). The runtime's
// copies into it are bounded: the part of a copy past the first megabyte is
// dropped (and reads as 0xFF).
//
// Selectors are not modelled: the VESA screen is a record whose line
// function answers host pointers (vesa.h); only the VGA blitters and the
// mode set write here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

constexpr uint32_t CONVENTIONAL_MEMORY_SIZE = 0x100000;
constexpr uint32_t VGA_WINDOW = 0xA0000;
constexpr uint32_t VGA_WINDOW_SIZE = 0x10000;

// Program memory -> conventional memory at a linear address, and back.
void dosmemput(const void* source, size_t count, uint32_t linear);
void dosmemget(uint32_t linear, size_t count, void* destination);
// The same for a count of 32-bit words.
inline void dosmemputl(const void* source, size_t words, uint32_t linear) { dosmemput(source, words * 4, linear); }
// 32-bit stores and loads (little-endian, as the processor makes them).
void farpokel(uint32_t linear, uint32_t value);
uint32_t farpeekl(uint32_t linear);

}  // namespace dos

namespace pcmodel {

// Clears conventional memory (the VGA's planes are the VGA's own).
void clear_conventional_memory();

}  // namespace pcmodel
