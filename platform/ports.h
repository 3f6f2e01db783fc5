// The PC's I/O port bus. The layer reads and writes ports exactly as it
// would on the hardware; each port range is answered by a device model
// (the VGA at 0x3C0-0x3DF from the start). A port no device answers reads
// as all ones and ignores writes.
#pragma once

#include <cstdint>

namespace dos {

void outportb(uint16_t port, uint8_t value);
// A 16-bit write to an 8-bit device: the low byte to port, the high byte to
// port + 1 (the VGA's index/data pairs take an index and its value so).
void outportw(uint16_t port, uint16_t value);
void outportl(uint16_t port, uint32_t value);
uint8_t inportb(uint16_t port);
uint32_t inportl(uint16_t port);

}  // namespace dos

namespace pcmodel {

// A device on the bus. 32-bit accesses go to the device whole; the default
// splits them into bytes at port, port + 1, ... (low byte first).
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t in8(uint16_t port) = 0;
  virtual void out8(uint16_t port, uint8_t value) = 0;
  virtual uint32_t in32(uint16_t port);
  virtual void out32(uint16_t port, uint32_t value);
};

// Routes ports first..last to device (a later range wins over an earlier
// one where they overlap); detach removes every range of the device.
void attach_ports(uint16_t first, uint16_t last, PortDevice* device);
void detach_ports(PortDevice* device);

}  // namespace pcmodel
