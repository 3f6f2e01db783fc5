// A ticket dispenser: a motor the game switches through one bit, and a
// status bit that pulses once per ticket while the motor runs.
#pragma once

#include <cstdint>

// The count of tickets dispensed is the core's `dispensed_tickets`
// (common.h), kept with the input settings.

// The interval between status changes in milliseconds; whether the motor
// runs with bit 7 set and whether the status reads 0x80 for a ticket.
void ticket_dispenser_init(int msec, int motor_active_high, int status_active_high);
uint8_t ticket_dispenser_r(uint32_t offset);
void ticket_dispenser_w(uint32_t offset, uint8_t data);
// The timer callback of a running motor.
void ticket_dispenser_toggle(int param);
