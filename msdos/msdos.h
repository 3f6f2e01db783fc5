// Program entry of the platform layer.
#pragma once

int zolt_main(int argc, char** argv);
