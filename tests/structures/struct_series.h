// struct_series.h - what the structure program tests read of a run: each
// step's flow through the first weir, tide gate or culvert. Not part of the
// model.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/run_helpers.h"

namespace qel::test {

// The flow the structure passed at each step (m^3/s, positive east): the
// weir's or gate's series file (the time in hours and the flow), the
// culvert's lines of the diagnostic file (the flow alone).
inline std::vector<double> structure_flows(const RunDir& dir, const std::string& kind, const std::string& diag,
                                           std::vector<double>* hours = nullptr) {
  std::vector<double> q;
  if (kind == "culvert") {
    std::istringstream in(diag);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("   Culvert    1 Flow", 0) == 0) q.push_back(std::stod(line.substr(20, 12)));
    return q;
  }
  std::istringstream in(read_file(dir.file(kind == "weir" ? "run_weirs_method1.txt" : "run_tide_gates_method1.txt")));
  double t, f;
  while (in >> t >> f) {
    q.push_back(f);
    if (hours != nullptr) hours->push_back(t);
  }
  return q;
}

}  // namespace qel::test
