// main.cpp - the program's entry: qel [run file [run file [interval [methods]]]].
#include <string>
#include <vector>

#include "run/run_files.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return MAIN__(args);
}
