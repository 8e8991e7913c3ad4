// main.cpp - the program's entry: qel [run file [run file [interval [methods]]]].
#include <string>
#include <vector>

#include "base/platform.h"
#include "run/run_files.h"

int main(int argc, char** argv) {
  qel::settle_thread_wait(argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  return MAIN__(args);
}
