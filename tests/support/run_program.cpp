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

#include <fstream>
#include <sstream>

#include "support/thread_summary.h"

namespace qel::test {

namespace {

int team_settings = 0;  // TeamOnEveryGrid objects alive (nested ones share the setting)

// The threads the card file among `args` asks for (NUM_THREADS or
// OPENMP_THREADS), 0 when none of them names such a card.
int threads_asked(const std::vector<std::string>& args, const std::string& directory) {
  for (const std::string& arg : args) {
    const std::string path = arg.empty() || arg[0] == '/' || directory.empty() ? arg : directory + "/" + arg;
    std::ifstream in(path);
    std::string line;
    while (in && std::getline(in, line)) {
      std::istringstream words(line);
      std::string card;
      int n = 0;
      if (words >> card && (card == "NUM_THREADS" || card == "OPENMP_THREADS") && words >> n) return n;
    }
  }
  return 0;
}

// A run under the team setting that asked for threads reports them (as many
// as the run-time has, at most) beside the setting's line.
void check_team_ran(const std::vector<std::string>& args, const std::string& directory, const std::string& output) {
  const int asked = threads_asked(args, directory);
  const std::string most_line = "Maximum Number of Threads:";
  const auto most_at = output.find(most_line);
  if (asked <= 0 || most_at == std::string::npos) return;  // no thread card, or no summary (a stop before it)
  const int most = std::atoi(output.c_str() + most_at + most_line.size());
  EXPECT_TRUE(summary_reports_threads(output, std::min(asked, most))) << "a run under the team setting";
  EXPECT_NE(output.find("Team Threshold (QEL_TEAM_MIN_CELLS):"), std::string::npos)
      << "a run under the team setting does not name it";
}

}  // namespace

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
  if (team_settings > 0 && program == qel_program()) check_team_ran(args, directory, result.output);
  return result;
}

std::string qel_program() { return std::string(QEL_BINARY_DIR) + "/qel"; }

TeamOnEveryGrid::TeamOnEveryGrid(int cells) {
  setenv("QEL_TEAM_MIN_CELLS", std::to_string(cells).c_str(), 1);
  if (std::getenv("OMP_WAIT_POLICY") == nullptr) {
    setenv("OMP_WAIT_POLICY", "passive", 1);
    set_wait_policy_ = true;
  }
  ++team_settings;
}

TeamOnEveryGrid::~TeamOnEveryGrid() {
  if (set_wait_policy_) unsetenv("OMP_WAIT_POLICY");
  if (--team_settings == 0) unsetenv("QEL_TEAM_MIN_CELLS");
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
