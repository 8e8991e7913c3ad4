// series_records.h - the records of the point-series text files (observation
// cells, save points): one line per output time, the model time in hours and
// the values at the file's cells.
#pragma once

#include <string>

#include "qel_array.h"

namespace qel {

// A record is due within this many seconds after a multiple of the file's
// interval.
inline constexpr float series_due_window = 0.5f;

// Appends one record to `file`: " hhhhh.hhhh" (F10.4) and the value of x at
// each of the first n `cells` (ES11.4E2), or of x and y in pairs with y.
void append_series_record(const std::string& file, const Array1<int>& cells, int n, const Array1<float>& x,
                          const Array1<float>* y = nullptr);

}  // namespace qel
