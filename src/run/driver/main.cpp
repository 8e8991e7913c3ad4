// main.cpp - the program's entry.
#include "run/platform.h"

int main(int argc, char** argv) {
  qel::enable_ftz_daz();
  qel::parallel_start();
  qel::console_write_line(" QEL coastal process model");
  return 0;
}
