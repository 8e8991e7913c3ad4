// sal_print.cpp - the salinity settings summary.
#include <string>
#include <vector>

#include "SAL_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "salinity/salinity.h"

// Builds the salinity part of the settings summary as a list of lines from the present values in
// SAL_DATA, which it leaves unchanged, and passes the list to qel::write_summary in one call.
void SAL_PRINT() {
  using namespace SAL_DATA;
  using qel::trim_right;
  std::vector<std::string> lines{""};
  if (!calc_salinity) {
    lines.emplace_back("Salinity Transport:             OFF");
    qel::write_summary(lines);
    return;
  }
  lines.emplace_back("Salinity Transport:             ON");
  // The kinds are told apart as in SAL_INIT: 1 is a constant, 2 a dataset, and every other value
  // falls to the scatter file, so a new kind needs a branch in both.
  if (sal_ic_kind == 1) {
    lines.push_back("  Initial Salinity:     " + std::string(" ") + qel::text::fmt_f(sal_ic_value, 13, 3));
  } else if (sal_ic_kind == 2) {
    lines.push_back("  Initial Condition File:      " + std::string(" ") + std::string(trim_right(sal_ic_file)));
    lines.push_back("  Initial Condition Dataset:   " + std::string(" ") + std::string(trim_right(sal_ic_path)));
  } else {
    lines.push_back("  Initial Condition Scatter:   " + std::string(" ") + std::string(trim_right(sal_scat_file)));
  }
  // A transport step makes at most this many sweeps; the smoothing of a scatter field may make
  // three times as many, so 30 here allows it 90.
  lines.push_back("  Salinity Max Iterations:     " + std::string(" ") + qel::text::wide::fmt_i(sal_maxiter, 3));
  qel::write_summary(lines);
}
