#include "msdos/msdos.h"

#include <cstdio>

int zolt_main(int, char**) {
  std::printf("zolt\n");
  return 0;
}
