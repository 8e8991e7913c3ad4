#include "support/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace qel::test {

namespace {

// The runs seen while a TeamOnEveryGrid lives (nested ones share them).
struct TeamRuns {
  int settings = 0;     // TeamOnEveryGrid objects alive
  int summaries = 0;    // runs that wrote the thread lines of the summary
  int on_a_team = 0;    // of those, runs on more than one thread under the setting
};
TeamRuns team_runs;

}  // namespace

TeamReport team_report(const std::string& output) {
  TeamReport report;
  const std::string used = "Number of Threads used:";
  const auto at = output.find(used);
  if (at != std::string::npos) report.threads_used = std::atoi(output.c_str() + at + used.size());
  report.team_setting = output.find("Team Threshold (QEL_TEAM_MIN_CELLS):") != std::string::npos;
  return report;
}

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
  if (team_runs.settings > 0 && program == qel_program()) {
    const TeamReport report = team_report(result.output);
    if (report.threads_used >= 0) {
      ++team_runs.summaries;
      if (report.threads_used > 1 && report.team_setting) ++team_runs.on_a_team;
    }
  }
  return result;
}

std::string qel_program() { return std::string(QEL_BINARY_DIR) + "/qel"; }

TeamOnEveryGrid::TeamOnEveryGrid(int cells) {
  setenv("QEL_TEAM_MIN_CELLS", std::to_string(cells).c_str(), 1);
  if (std::getenv("OMP_WAIT_POLICY") == nullptr) {
    setenv("OMP_WAIT_POLICY", "passive", 1);
    set_wait_policy_ = true;
  }
  if (team_runs.settings++ == 0) team_runs = TeamRuns{1, 0, 0};
}

TeamOnEveryGrid::~TeamOnEveryGrid() {
  if (set_wait_policy_) unsetenv("OMP_WAIT_POLICY");
  if (--team_runs.settings > 0) return;
  unsetenv("QEL_TEAM_MIN_CELLS");
  if (team_runs.summaries > 0 && team_runs.on_a_team == 0)
    ADD_FAILURE() << "no run of qel under the team setting used more than one thread (" << team_runs.summaries
                  << " runs wrote their summary)";
}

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
