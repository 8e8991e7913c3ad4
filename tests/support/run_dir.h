// Test helper: a run directory of its own below a test's temporary
// directory, for tests that run a case twice side by side (a whole run and
// its continuation). Not part of the model.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_helpers.h"

namespace qel::test {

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

}  // namespace qel::test
