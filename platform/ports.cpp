/*
 * Sends each port access to the device whose range holds the port, through one table that
 * attaching and detaching edit. The VGA's range is in it from the first use.
 */
#include "platform/ports.h"

#include <vector>

#include "platform/vga.h"

namespace {

struct Range {
  uint16_t first, last;
  pcmodel::PortDevice* device;
};

std::vector<Range>& ranges() {
  static std::vector<Range> r = {{0x3C0, 0x3DF, &pcmodel::vga()}};
  return r;
}

pcmodel::PortDevice* device_at(uint16_t port) {
  auto& r = ranges();
  // Newest first; detaching a device uncovers the older range beneath it.
  for (auto it = r.rbegin(); it != r.rend(); ++it)
    if (port >= it->first && port <= it->last) return it->device;
  return nullptr;
}

}  // namespace

namespace pcmodel {

uint32_t PortDevice::in32(uint16_t port) {
  uint32_t v = 0;
  // The cast wraps the port: from 0xFFFE the bytes come from 0xFFFE, 0xFFFF, 0 and 1.
  for (int i = 0; i < 4; i++) v |= uint32_t(in8(uint16_t(port + i))) << (8 * i);
  return v;
}

void PortDevice::out32(uint16_t port, uint32_t value) {
  for (int i = 0; i < 4; i++) out8(uint16_t(port + i), uint8_t(value >> (8 * i)));
}

void attach_ports(uint16_t first, uint16_t last, PortDevice* device) { ranges().push_back({first, last, device}); }

void detach_ports(PortDevice* device) {
  auto& r = ranges();
  std::erase_if(r, [device](const Range& x) { return x.device == device; });
}

}  // namespace pcmodel

namespace dos {

void outportb(uint16_t port, uint8_t value) {
  if (pcmodel::PortDevice* d = device_at(port)) d->out8(port, value);
}

void outportw(uint16_t port, uint16_t value) {
  // Each half looks up its own device, so a word across a range's end can reach two; a 32-bit
  // access goes to the first port's device.
  outportb(port, uint8_t(value));
  outportb(uint16_t(port + 1), uint8_t(value >> 8));
}

void outportl(uint16_t port, uint32_t value) {
  if (pcmodel::PortDevice* d = device_at(port)) d->out32(port, value);
}

uint8_t inportb(uint16_t port) {
  pcmodel::PortDevice* d = device_at(port);
  return d ? d->in8(port) : 0xFF;
}

uint32_t inportl(uint16_t port) {
  pcmodel::PortDevice* d = device_at(port);
  return d ? d->in32(port) : 0xFFFFFFFFu;
}

}  // namespace dos
