// sediment_balance_text.h - reading the sediment balance back from a
// diagnostic file, for the tests that run the program.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

// The numbers after `label` on every line that starts with it.
inline std::vector<std::vector<double>> labelled_lines(const std::string& text, const std::string& label) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(label, 0) != 0) continue;
    std::istringstream values(line.substr(label.size()));
    std::vector<double> row;
    for (double v; values >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The lines of the last sediment balance of a diagnostic file.
inline std::string last_sediment_balance(const std::string& diag) {
  const size_t at = diag.rfind(" Sediment Balance Volumes, cu m\n");
  if (at == std::string::npos) return {};
  const size_t end = diag.find(" Cumulative Sediment Percent Mass Error:", at);
  return diag.substr(at, diag.find('\n', end) - at);
}

}  // namespace qel::test
