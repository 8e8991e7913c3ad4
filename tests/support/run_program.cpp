#include "support/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qel::test {

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          const std::string& directory) {
  ProgramResult result;
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(out_pipe[1], STDERR_FILENO);
    close(in_pipe[1]);
    close(out_pipe[0]);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  // Feed the input and close it, so that a read past it sees the end.
  if (!input.empty()) {
    const ssize_t written = write(in_pipe[1], input.data(), input.size());
    (void)written;
  }
  close(in_pipe[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

std::string qel_program() { return std::string(QEL_BINARY_DIR) + "/qel"; }

TeamOnEveryGrid::TeamOnEveryGrid(int cells) { setenv("QEL_TEAM_MIN_CELLS", std::to_string(cells).c_str(), 1); }

TeamOnEveryGrid::~TeamOnEveryGrid() { unsetenv("QEL_TEAM_MIN_CELLS"); }

AddressSpaceLimit::AddressSpaceLimit(unsigned long long bytes) {
  rlimit old{};
  getrlimit(RLIMIT_AS, &old);
  old_cur_ = old.rlim_cur;
  old_max_ = old.rlim_max;
  rlimit lowered = old;
  lowered.rlim_cur = old.rlim_max == RLIM_INFINITY ? bytes : std::min<rlim_t>(bytes, old.rlim_max);
  setrlimit(RLIMIT_AS, &lowered);
}

AddressSpaceLimit::~AddressSpaceLimit() {
  const rlimit old{static_cast<rlim_t>(old_cur_), static_cast<rlim_t>(old_max_)};
  setrlimit(RLIMIT_AS, &old);
}

}  // namespace qel::test
