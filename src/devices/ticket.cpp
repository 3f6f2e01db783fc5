// The ticket dispenser. While the motor runs a one-shot timer flips the
// status every interval; each flip to the dispensed level is one ticket and
// lights LED output 2.
#include "devices/ticket.h"

#include "common.h"
#include "timer.h"
#include "zolt.h"

namespace {

constexpr int ACTIVE_BIT = 0x80;

int interval_ms;
int motor_on;
int ticket_dispensed;
int ticket_not_dispensed;
int status;
int dispensing;
Timer* timer;

}  // namespace

void ticket_dispenser_init(int msec, int motor_active_high, int status_active_high) {
  interval_ms = msec;
  motor_on = motor_active_high ? ACTIVE_BIT : 0;
  ticket_dispensed = status_active_high ? ACTIVE_BIT : 0;
  ticket_not_dispensed = ticket_dispensed ^ ACTIVE_BIT;
  status = ticket_not_dispensed;
  dispensing = 0;
  timer = nullptr;
  dispensed_tickets = 0;
}

uint8_t ticket_dispenser_r(uint32_t) { return static_cast<uint8_t>(status); }

void ticket_dispenser_w(uint32_t, uint8_t data) {
  if ((data & ACTIVE_BIT) == motor_on) {
    if (!dispensing) {
      timer = timer_start_oneshot(TIME_IN_MSEC(interval_ms), 0, ticket_dispenser_toggle);
      dispensing = 1;
      status = ticket_not_dispensed;
    }
  } else if (dispensing) {
    timer_release(timer);
    timer = nullptr;
    set_led_bit(2, 0);
    dispensing = 0;
  }
}

void ticket_dispenser_toggle(int) {
  if (dispensing) {
    status ^= ACTIVE_BIT;
    timer_restart(timer, TIME_IN_MSEC(interval_ms));
  } else {
    timer = nullptr;  // the one-shot goes back to the pool
  }
  if (status == ticket_dispensed) {
    set_led_bit(2, 1);
    dispensed_tickets++;
  } else {
    set_led_bit(2, 0);
  }
}
