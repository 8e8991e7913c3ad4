// series_records.cpp - the record line of the point-series text files.
#include "output/series_records.h"

#include "FLOW_DATA.h"
#include "base/text_format.h"
#include "output/text_output.h"

namespace qel {

void append_series_record(const std::string& file, const Array1<int>& cells, int n, const Array1<float>& x,
                          const Array1<float>* y) {
  using text::fmt_es;
  std::string line = " " + text::fmt_f(FLOW_DATA::timehrs, 10, 4);
  for (int k = 1; k <= n; ++k) {
    line += " " + fmt_es(x(cells(k)), 11, 4, 2);
    if (y) line += " " + fmt_es((*y)(cells(k)), 11, 4, 2);
  }
  TextOutput out(file, TextOutput::Mode::append);
  out.line(line);
  out.close();
}

}  // namespace qel
