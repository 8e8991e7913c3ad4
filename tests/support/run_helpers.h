// Helpers shared by the tests: temporary directories, a diagnostic file per
// test, and running a piece of code that is expected to stop the run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "base/platform.h"

namespace qel::test {

// A fresh directory under the build tree, removed at the end of the test.
class TempDir {
 public:
  // A test's directories of their own are told apart by a suffix.
  explicit TempDir(const std::string& suffix = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "qel_test";
    if (!suffix.empty()) name += "_" + suffix;
    for (auto& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("qel_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string dir() const { return path_.string() + "/"; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
  }

 private:
  std::filesystem::path path_;
};

// A directory of its own below a test's temporary directory (a run of a
// test that makes several).
class RunDir {
 public:
  RunDir(const TempDir& root, const std::string& name) : path_(root.path() / name) {
    std::filesystem::create_directories(path_);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string dir() const { return path_.string() + "/"; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Points the diagnostic file into a temporary directory for one test.
class DiagFileScope {
 public:
  DiagFileScope() {
    RUN_DATA::diag_unit.close();
    RUN_DATA::diag_file = dir_.file("QEL_DIAG.txt");
  }
  ~DiagFileScope() {
    RUN_DATA::diag_unit.close();
    RUN_DATA::diag_file.clear();
  }
  std::string text() const { return read_file(RUN_DATA::diag_file); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

// The numbers of the last line of `text` that starts with `label` followed
// by numbers (empty when there is none).
inline std::vector<double> last_line_values(const std::string& text, const std::string& label) {
  std::vector<double> last;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(label, 0) != 0) continue;
    std::istringstream in(line.substr(label.size()));
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    if (!values.empty()) last = values;
  }
  return last;
}

// A diagnostic file without the lines that carry clock readings or the
// number of threads in use, for comparing runs.
inline std::string without_clock_lines(const std::string& text) {
  std::istringstream in(text);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.rfind("    20", 0) == 0 || line.find("Clock time") != std::string::npos ||
        line.find("CPU time") != std::string::npos || line.find("Computational Speed") != std::string::npos ||
        line.find("Elapsed Clock Time") != std::string::npos || line.find("Remaining Clock Time") != std::string::npos ||
        line.find("Number of Threads used") != std::string::npos)
      continue;
    kept += line + "\n";
  }
  return kept;
}

// The names of the files in a directory (not below it), sorted: what a run
// left beside its inputs.
inline std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body`, which must stop the run; returns the exit status it asked for,
// or -1 when it returned normally.
inline int run_expecting_stop(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunStopped& stop) {
    return stop.status;
  }
  return -1;
}

// The run files of a flow-only run of the card file `stem`.qelcards in
// `directory` (ending with its separator), named as the start of a run
// names them, for a start-up in process.
inline void set_flow_run_files(const std::string& directory, const std::string& stem) {
  RUN_DATA::flow_path = directory;
  RUN_DATA::flow_name = stem;
  RUN_DATA::card_file = directory + stem + ".qelcards";
  RUN_DATA::params_file = directory + stem + "_mp.h5";
  RUN_DATA::diag_file = directory + "QEL_DIAG.txt";
  GRID_DATA::grid_file = directory + stem + "_grid.h5";
  GRID_DATA::tel_file = directory + stem + ".tel";
  STEER_DATA::run_mode = 2;
  STEER_DATA::wave_on = false;
}

}  // namespace qel::test
