// Runs a program as a child process (no shell): arguments as given, the
// standard input fed from a text (then closed), the output captured.
#pragma once

#include <string>
#include <vector>

namespace qel::test {

struct ProgramResult {
  int exit_status = -1;  // -1 when the child did not exit normally
  std::string output;    // standard output and standard error together
};

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = {}, const std::string& directory = {});

// The qel executable of this build.
std::string qel_program();

}  // namespace qel::test
