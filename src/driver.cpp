/*
 * Defines the running-machine record behind Machine, the root game definition, the build version
 * and the default driver_list.
 */
#include "driver.h"
#include "zolt.h"

namespace {
MachineState machine_state;
}

MachineState* Machine = &machine_state;

const GameDefinition root_game_definition = {
    "src/driver.c", nullptr, "", nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, NOT_A_DRIVER,
};

const GameDefinition* const* driver_list = game_list;

const char build_version[] = "0.1";
