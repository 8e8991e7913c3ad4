// curve_files.h - readers of the two small text files that carry one curve or
// one time series: the XYS curve (a count and that many x, y pairs) and the
// TSD time series (a header with a name, a column and a row count and a
// reference date, then rows of a time and one or more values).
//
// The boundary input takes flow-rate and water-level series from them, the
// meteorological forcing its station, wind and pressure curves; the caller
// picks the reader by the file's extension and gives the numbers their units
// and time origin. Each call opens the file, reads it whole and closes it; no
// state survives a call. The arrays are allocated here and belong to the
// caller afterwards. Every failure ends the run through DIAG_ERROR.
#pragma once

#include <string>
#include <string_view>

#include "qel_array.h"

// An XYS curve. Line 1: a word (not checked), an identifier (not used) and the
// number of points n; then n pairs x y in any layout over the lines (values
// separated by blanks, commas or line ends). x and y get n entries; when n is
// below 1 they are left unallocated.
void READ_XYS_FILE(std::string_view file, int& n, qel::Array1<float>& x, qel::Array1<float>& y);

// A TSD time series. An optional first line whose first item begins with
// "TIME_SERIES" (letter case counts), then the header: word, name, the number
// of columns of a row including the time (at least 2), the number of rows
// (below 1: every non-blank line after the header is a row) and the reference
// date as a quoted "MM/DD/YYYY hh:mm:ss" text. Each row starts on a new line
// with the time and ncol - 1 values; it may run on over further lines, and
// numbers beyond its values on its last line are ignored.
//
// Out: the header's word and name, nval = ncol - 1, nrow, the reference date
// as a fractional day number (day 0 = 30 December 1899), times(nrow) and
// values(nrow, nval) (row index first).
void READ_TSD_FILE(std::string_view file, std::string& word, std::string& name, int& nval, int& nrow,
                   double& reftime, qel::Array1<float>& times, qel::Array2<float>& values);
