// xmdf_readers.h - readers of one XMDF dataset or one named number array.
//
// The six dataset readers read a scalar or vector dataset stored on the input
// grid (GRID_DATA::ncellsfull values, or value pairs for a vector, per time
// step) and deliver it on the active cells 1..ncells of the flow grid: through
// full2act on Cartesian and telescoping grids, through the node-to-cell mean
// on a 2dm mesh (GRID_DATA::ncellpoly > 0). They keep no state: each call
// opens the file, reads and closes it again on every path.
//
// Failure rules differ by member:
//   - a file that cannot be opened ends the run ("Could not open file: ");
//   - a missing dataset ends the run, except in the last-step readers, which
//     warn, return status -2 and leave every other out-argument unchanged
//     (their callers then try other names or fall back to defaults);
//   - unreadable values end the run;
//   - an unreadable time or reference time gives -999.0 and a warning, and the
//     values are still delivered.
// After a normal return `status` holds the status of closing the file (0).
#pragma once

#include <string>
#include <string_view>

#include "io/xmdf.h"
#include "qel_array.h"

// One named single-precision array (property `name` of the group at `group`).
// `values` is allocated with `count` entries (none when count < 1). Any
// failure to open or read ends the run with a message naming the file, the
// group and the property.
void READ_XMDF_TIME_SERIES(std::string_view file, std::string_view group, std::string_view name, int& count,
                           qel::Array1<float>& values);

// Time step 1 of a scalar dataset onto values(1..ncells).
void READ_XMDF_SCALAR(std::string_view file, std::string_view path, qel::Array1<float>& values, int& status);
// The same for a dataset that holds `none` where it gives no value: on a mesh
// each element takes the mean of its nodes that give one, `none` where none
// does (NODE2CELL_SCAL); on a grid the cells take their own values.
void READ_XMDF_SCALAR(std::string_view file, std::string_view path, qel::Array1<float>& values, int& status,
                      float none);

// Time step k (from 1) and its time (single precision, as stored).
void READ_XMDF_SCALAR_STEP(std::string_view file, std::string_view path, int k, float& time,
                           qel::Array1<float>& values, int& status);

// The last time step, its time, the number of steps and the reference time.
// Status -2 (after a warning) when the file has no dataset at `path`.
void READ_XMDF_SCALAR_LAST(std::string_view file, std::string_view path, int& nsteps, qel::Array1<float>& values,
                           double& reftime, float& time, int& status);

// The vector twins: first component into u, second into v.
void READ_XMDF_VECTOR(std::string_view file, std::string_view path, qel::Array1<float>& u, qel::Array1<float>& v,
                      int& status);
void READ_XMDF_VECTOR_STEP(std::string_view file, std::string_view path, int k, float& time, qel::Array1<float>& u,
                           qel::Array1<float>& v, int& status);
void READ_XMDF_VECTOR_LAST(std::string_view file, std::string_view path, int& nsteps, qel::Array1<float>& u,
                           qel::Array1<float>& v, double& reftime, float& time, int& status);

namespace qel {

// Whether the file holds a dataset group at `path`, said to no one: a reader
// that tries several names for one field asks this first, and says the
// names it tried (warn_xmdf_dataset_missing) only when none is there. A
// file that cannot be opened ends the run, as in the readers.
bool xmdf_dataset_present(std::string_view file, std::string_view path);
// The warning of a last-step reader that finds no dataset at `path`.
void warn_xmdf_dataset_missing(std::string_view file, std::string_view path);

// The first of `count` times (from 1) that is not a finite number, inf or
// NaN, which an XMDF file can hold as well as any time; 0 when every one
// is finite. A dataset's or a series' times are where the model reads its
// values in time: such a time would stand as a time the model reaches.
int first_time_not_finite(const double* times, int count);
int first_time_not_finite(const float* times, int count);
// The stop for that time: "Time of an XMDF dataset is not a finite number",
// naming the file, the dataset (or the group of a series) and its times
// ("Times", or the series' own name of them) with the step and the value.
[[noreturn]] void report_time_not_finite(std::string_view file, std::string_view dataset, int step, double time,
                                         std::string_view times_name = "Times");
// Both: every one of the times finite, else the stop.
template <class T>
void check_xmdf_times(std::string_view file, std::string_view dataset, const T* times, int count,
                      std::string_view times_name = "Times") {
  if (const int step = first_time_not_finite(times, count); step > 0)
    report_time_not_finite(file, dataset, step, static_cast<double>(times[step - 1]), times_name);
}

// The first of `count` times (from 2) that is not later than the one before
// it; 0 when they increase strictly. Series and parent records are read
// forward in time, and interpolated between their times: a time that goes
// back or stands still would be passed over, or divide by zero.
template <class T>
int first_time_not_increasing(const T* times, int count) {
  for (int k = 2; k <= count; ++k)
    if (!(times[k - 1] > times[k - 2])) return k;
  return 0;
}

// The line that says what of a damaged size the file cannot hold: the bytes
// its extent and type claim, or the chunks its extent needs
// (xmdf::stored_shape), beside the message naming the file and object;
// empty when the object fits its file.
std::string size_line(const xmdf::StoredShape& shape);
// The same for the first of a dataset group's times and values (the two a
// dataset reader reads) that the file cannot hold.
std::string series_size_line(hid_t group);

}  // namespace qel
