// series_records.h - the records of the point-series text files (observation
// cells, save points): one line per output time, the model time in hours and
// the values at the file's cells.
#pragma once

#include <string>

#include "qel_array.h"

namespace qel {

// Whether a series with a record every `increment` seconds is due at the
// model time: at the first step at or after each multiple of the increment
// (counted from time 0), once per step, allowing for the clock's rounding.
// A record is stamped with the time of its step.
bool series_due(float increment);

// A series file of an earlier run that this run appends to: the time (h, as
// the file gives it) of its last record is kept, and no record up to it is
// written again (each series of a pass the earlier run left unfinished takes
// the times it lacks). Returns that time, -inf when the file holds no
// record. A file whose records take `lines_per_record` lines each (a line
// per size class) holds a time only when all its lines are there: a record
// the earlier run left short is cut back and written again.
double continue_series_file(const std::string& file, int lines_per_record = 1);

// Appends one record to `file`: " hhhhh.hhhh" (F10.4) and the value of x at
// each of the first n `cells` (ES11.4E2), or of x and y in pairs with y; a
// record the file holds already is not written again.
void append_series_record(const std::string& file, const Array1<int>& cells, int n, const Array1<float>& x,
                          const Array1<float>* y = nullptr);

}  // namespace qel
