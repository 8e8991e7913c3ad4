// main.cpp - the program's entry: qel [run file [run file [interval [methods]]]].
//
// An exception that reaches the entry ends the run through the fatal path
// (its message, the diagnostic file closed, exit status 1) instead of an
// abort: a request for more memory than the machine has is told as such,
// with what was being read or built when it is known.
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/platform.h"
#include "run/run_files.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    return MAIN__(args);
  } catch (const std::bad_alloc&) {
    qel::out_of_memory_stop();
  } catch (const std::length_error&) {
    // A container asked for more elements than it can hold: a size beyond memory.
    qel::out_of_memory_stop();
  } catch (const std::exception& e) {
    const std::string& what = qel::current_activity();
    DIAG_ERROR("Run failed: " + std::string(e.what()), what.empty() ? OptText{} : OptText{"  While " + what});
  }
}
