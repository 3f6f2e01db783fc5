// The board's calendar chip: date and time in BCD, read one bit at a time
// through a serial command interface, set from the host clock at every reset
// and advanced by emulated frames (60 make a second).
#include <ctime>

#include "drivers/neogeo.h"
#include "state.h"

CalendarState neo_calendar;
void (*calendar_host_time)(std::tm* out) = nullptr;

namespace {

uint32_t to_bcd(int v) { return static_cast<uint32_t>((v / 10) << 4 | (v % 10)); }
uint32_t from_bcd(uint32_t v) { return (v >> 4) * 10 + (v & 0xf); }

// Adds 1 to a BCD field: past a low digit of 9 the field becomes the next ten.
void bcd_advance(uint32_t& field) {
  field++;
  if ((field & 0xf) > 9) field = ((field >> 4) + 1) * 16;
}

// The day value at which each month rolls over, by month 1-12.
uint32_t rollover_day(uint32_t month, uint32_t year) {
  switch (month) {
    case 2: return from_bcd(year) % 4 == 0 ? 0x30 : 0x29;
    case 4: case 6: case 9: case 11: return 0x31;
    default: return 0x32;
  }
}

}  // namespace

void calendar_set_from_host() {
  std::tm t{};
  if (calendar_host_time) {
    calendar_host_time(&t);
  } else {
    std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) t = *local;
  }
  neo_calendar.seconds = to_bcd(t.tm_sec % 60);
  neo_calendar.minutes = to_bcd(t.tm_min);
  neo_calendar.hours = to_bcd(t.tm_hour);
  neo_calendar.day = to_bcd(t.tm_mday);
  neo_calendar.month = static_cast<uint32_t>(t.tm_mon + 1);
  neo_calendar.year = to_bcd(t.tm_year % 100);
  neo_calendar.weekday = static_cast<uint32_t>(t.tm_wday);
}

void neo_calendar_16_w(uint32_t offset, uint16_t data, uint32_t) { calendar_control_w(offset, data); }

void calendar_control_w(uint32_t, uint32_t data) {
  switch (data & 0xff) {
    case 0: {
      uint32_t p = neo_calendar.shift_position;
      if (p >= 48) return;
      const CalendarState& c = neo_calendar;
      uint32_t field, first;
      if (p < 8) field = c.seconds, first = 0;
      else if (p < 16) field = c.minutes, first = 8;
      else if (p < 24) field = c.hours, first = 16;
      else if (p < 32) field = c.day, first = 24;
      else if (p < 36) field = c.weekday, first = 32;
      else if (p < 40) field = c.month, first = 36;
      else field = c.year, first = 40;
      neo_calendar.data_bit = (field >> (p - first)) & 1;
      return;
    }
    case 2: neo_calendar.shift_position++; return;
    case 4: neo_calendar.shift_position = 0; return;
    default: return;
  }
}

uint32_t calendar_test_bit_r() { return neo_calendar.test_bit; }
uint32_t calendar_data_bit_r() { return neo_calendar.data_bit; }

void calendar_frame_tick() {
  CalendarState& c = neo_calendar;
  c.test_bit ^= 1;
  if (++c.frame_counter < 60) return;
  c.frame_counter = 0;
  bcd_advance(c.seconds);
  if (c.seconds <= 0x59) return;
  c.seconds = 0;
  bcd_advance(c.minutes);
  if (c.minutes <= 0x59) return;
  c.minutes = 0;
  bcd_advance(c.hours);
  if (c.hours <= 0x23) return;
  c.hours = 0;
  calendar_next_day();
}

void calendar_next_day() {
  CalendarState& c = neo_calendar;
  bcd_advance(c.day);
  c.weekday = c.weekday >= 6 ? 0 : c.weekday + 1;
  if (c.month < 1 || c.month > 12) return;
  if (c.day >= rollover_day(c.month, c.year)) {
    c.day = 1;
    calendar_next_month();
  }
}

void calendar_next_month() {
  CalendarState& c = neo_calendar;
  if (++c.month > 12) {
    c.month = 1;
    bcd_advance(c.year);
    if (c.year == 0xa0) c.year = 0;
  }
}

namespace {

// A state file's test and data outputs as the single bits they are (each
// lands on one bit of the coin port).
void calendar_post_load() {
  neo_calendar.test_bit &= 1;
  neo_calendar.data_bit &= 1;
}

}  // namespace

void calendar_register_state() {
  uint32_t* fields[] = {&neo_calendar.seconds, &neo_calendar.minutes, &neo_calendar.hours,
                        &neo_calendar.day, &neo_calendar.month, &neo_calendar.year,
                        &neo_calendar.weekday, &neo_calendar.frame_counter, &neo_calendar.test_bit,
                        &neo_calendar.data_bit, &neo_calendar.shift_position};
  const char* names[] = {"seconds", "minutes", "hours", "day", "month", "year", "weekday",
                         "frame counter", "test bit", "data bit", "shift position"};
  for (int i = 0; i < 11; i++) state_save_add_u32("neogeo calendar", 0, names[i], fields[i], 1);
  state_save_add_postload(calendar_post_load);
}
