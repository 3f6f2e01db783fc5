/*
 * Hands the command line to zolt_main, whose result becomes the exit status.
 */
#include "msdos/msdos.h"

int main(int argc, char** argv) { return zolt_main(argc, argv); }
