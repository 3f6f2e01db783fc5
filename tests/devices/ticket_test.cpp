// The ticket dispenser on the real timers: the status pulses once an
// interval while the motor runs, each pulse a ticket with LED 2 lit, and
// stopping the motor removes its timer.
#include "devices/ticket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common.h"
#include "support/device_machine.h"
#include "support/log_capture.h"
#include "zolt.h"

using namespace zolt_test;

namespace {

class Ticket : public DeviceMachine {
 protected:
  void SetUp() override {
    DeviceMachine::SetUp();
    run_state.leds = 0;
  }
  static bool led2() { return (run_state.leds >> 2) & 1; }
};

TEST_F(Ticket, StatusPulsesOnceAnIntervalWhileTheMotorRuns) {
  LogCapture log;
  ticket_dispenser_init(100, 1, 1);
  EXPECT_EQ(ticket_dispenser_r(0), 0x00);
  ticket_dispenser_w(0, 0x00);  // motor off: nothing starts
  run_for(0.5);
  EXPECT_EQ(ticket_dispenser_r(0), 0x00);

  ticket_dispenser_w(0, 0x80);
  run_for(0.099);
  EXPECT_EQ(ticket_dispenser_r(0), 0x00);
  EXPECT_EQ(dispensed_tickets, 0u);
  run_for(0.002);
  EXPECT_EQ(ticket_dispenser_r(0), 0x80);
  EXPECT_EQ(dispensed_tickets, 1u);
  EXPECT_TRUE(led2());
  ticket_dispenser_w(0, 0x80);  // already running: no second timer
  run_for(0.1);
  EXPECT_EQ(ticket_dispenser_r(0), 0x00);
  EXPECT_FALSE(led2());
  EXPECT_EQ(dispensed_tickets, 1u);
  run_for(0.1);
  EXPECT_EQ(ticket_dispenser_r(0), 0x80);
  EXPECT_EQ(dispensed_tickets, 2u);

  ticket_dispenser_w(0, 0x00);  // motor off while dispensing
  EXPECT_FALSE(led2());
  run_for(1.0);
  EXPECT_EQ(dispensed_tickets, 2u);
  EXPECT_EQ(ticket_dispenser_r(0), 0x80);
  EXPECT_TRUE(log.lines.empty());  // no timer was touched after it went
}

TEST_F(Ticket, ActiveLowMotorAndStatus) {
  ticket_dispenser_init(20, 0, 0);
  EXPECT_EQ(ticket_dispenser_r(0), 0x80);
  ticket_dispenser_w(0, 0x80);  // off
  ticket_dispenser_w(0, 0x7f);  // on
  run_for(0.021);
  EXPECT_EQ(ticket_dispenser_r(0), 0x00);
  EXPECT_EQ(dispensed_tickets, 1u);
  EXPECT_TRUE(led2());
  ticket_dispenser_w(0, 0x80);
  EXPECT_FALSE(led2());
}

}  // namespace
