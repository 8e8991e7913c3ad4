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

// While it lives, the programs started run their loops on the team of threads
// whatever the grid's size (the diagnostic setting QEL_TEAM_MIN_CELLS, 0 by
// default): a test comparing thread counts on a small grid then compares the
// parallel loops, not two serial runs.
//
// Idle threads of those programs wait passively (OMP_WAIT_POLICY=passive,
// unless the caller chose a wait policy): a whole team on every loop of a
// small grid spins away the cores its working threads need on a busy host.
// The policy changes no arithmetic, only how an idle thread waits.
//
// It also checks that each team ran: a run of `qel` under the setting whose
// card file asks for threads (NUM_THREADS) must report them in its
// hydrodynamic summary, beside the setting's own line, or the test fails (an
// ignored thread card would otherwise compare one thread with itself).
class TeamOnEveryGrid {
 public:
  explicit TeamOnEveryGrid(int cells = 0);
  ~TeamOnEveryGrid();
  TeamOnEveryGrid(const TeamOnEveryGrid&) = delete;
  TeamOnEveryGrid& operator=(const TeamOnEveryGrid&) = delete;

 private:
  bool set_wait_policy_ = false;
};

// While it lives, this process and the programs it starts meanwhile (a child
// inherits it) may hold at most `bytes` of address space: a test of storage
// beyond the machine then does not depend on the host refusing it.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(unsigned long long bytes);
  ~AddressSpaceLimit();
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

 private:
  unsigned long long old_cur_ = 0, old_max_ = 0;
};

}  // namespace qel::test
