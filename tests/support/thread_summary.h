// The thread count a run's summary reports: the line "Number of Threads
// used:" of the diagnostic file. A thread card that was ignored, or a team
// that never formed, shows there. Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qel::test {

// Whether the summary `diag` says the run used `threads` threads.
inline ::testing::AssertionResult summary_reports_threads(const std::string& diag, int threads) {
  char line[64];
  std::snprintf(line, sizeof line, "    Number of Threads used:     %3d\n", threads);
  if (diag.find(line) != std::string::npos) return ::testing::AssertionSuccess();
  const size_t at = diag.find("Number of Threads used:");
  return ::testing::AssertionFailure() << "the summary does not report " << threads << " threads: "
                                       << (at == std::string::npos ? std::string("no thread line")
                                                                   : diag.substr(at, diag.find('\n', at) - at));
}

}  // namespace qel::test
