// time_series.h - TIME_SERIES text files: series of values at a list of
// points, one record per time (the nested boundaries write the levels and
// velocities they take from their parent run in this form).
#pragma once

#include <string_view>

#include "qel_array.h"

// Creates (or rewrites) the file with its two header lines: the series and
// point names, n + 1 columns (the time and n values), a second integer and
// the start date (a day number of the model's calendar).
void WRITE_TIME_SERIES_HEADER(std::string_view file, std::string_view series, std::string_view point, int n,
                              int second, double start_date);
// Appends one record: the time and n values. A file that does not exist ends
// the run.
void APPEND_TIME_SERIES(std::string_view file, int n, float time, const qel::Array1<float>& values);
// A whole table in free layout into an existing file: mode 0 the header
// alone, 1 the header and the records, 2 or more the records appended.
void WRITE_TIME_SERIES_FILE(std::string_view file, std::string_view first_text, int mode,
                            std::string_view second_text, int m, int r, double start_date,
                            const qel::Array1<float>& times, const qel::Array2<float>& values);
