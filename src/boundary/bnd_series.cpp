// bnd_series.cpp - readers of the boundary time series.
#include "boundary/bnd_series.h"

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "grid/cell_maps.h"
#include "io/curve_files.h"
#include "io/xmdf.h"
#include "io/xmdf_readers.h"

namespace {

// The kind of file decides which reader runs and whether its times need shifting; other covers
// every extension not recognised.
enum class Format { xmdf, xys, tsd, other };

// Goes by the extension alone, in lower case and after trailing blanks are cut; the file is not
// opened. The rfind calls with position 0 test how the extension begins, so "H5" and "h5x" both
// count as XMDF.
Format format_of(std::string_view file) {
  std::string ext = FILE_EXTENSION(qel::trim_right(file));
  TO_LOWER(ext);
  if (ext.rfind("h5", 0) == 0) return Format::xmdf;
  if (ext.rfind("xys", 0) == 0) return Format::xys;
  if (ext.rfind("tsd", 0) == 0) return Format::tsd;
  return Format::other;
}

std::string file_line(std::string_view file) { return "  File: " + std::string(qel::trim_right(file)); }
std::string path_line(std::string_view path) { return "  Path: " + std::string(qel::trim_right(path)); }

// Stops the run, naming the file types the calling reader accepts: XYS is listed only where a
// single curve is enough. Being noreturn, it can end a switch case without a break.
[[noreturn]] void unsupported(std::string_view file, std::string_view path, bool curves_too) {
  DIAG_ERROR("Unsupported boundary time series file type", file_line(file), path_line(path),
             curves_too ? "  File must be *.h5, *.xys or *.tsd" : "  File must be *.h5 or *.tsd");
}

// A series is interpolated between its times: it needs one time at least,
// and times that increase strictly (two equal times would divide by zero).
void check_series(std::string_view file, std::string_view path, int nt, const qel::Array1<float>& times) {
  // An empty series is caught first, so the order test below has at least one time to look at.
  if (nt < 1) DIAG_ERROR("Boundary time series holds no times", file_line(file), path_line(path));
  // The index counts from 1 and names the later time of the first bad pair: times 0, 1, 1 give 3,
  // reported as time 3 not later than time 2.
  if (const int i = qel::first_time_not_increasing(times.data(), nt); i > 0)
    DIAG_ERROR("Boundary time series times must increase", file_line(file), path_line(path),
               "  Time " + std::to_string(i) + " is not later than time " + std::to_string(i - 1));
}

// A value that is not a finite number (an XMDF file can hold NaN or Inf)
// would be imposed on the boundary and ruin the solve. `values` holds count
// values with the time index running fastest, nt times per entry.
void check_values(std::string_view file, std::string_view path, int nt, const float* values, std::size_t count) {
  // The remainder recovers the time from the position in storage. With 3 times per entry, k = 4 is
  // the second value of the second entry: 4 % 3 + 1 gives time 2.
  for (std::size_t k = 0; k < count; ++k)
    if (!std::isfinite(values[k]))
      DIAG_ERROR("Boundary time series value is not a number", file_line(file), path_line(path),
                 "  Time " + std::to_string(k % static_cast<std::size_t>(nt) + 1));
}
// Takes a whole array of one, two or three dimensions as flat storage. The first index must be the
// time, or the time named in the message would be wrong. An nt of zero or less is skipped, since
// the form above divides by nt.
template <class A>
void check_values(std::string_view file, std::string_view path, int nt, const A& values) {
  if (nt > 0) check_values(file, path, nt, values.data(), static_cast<std::size_t>(values.size()));
}

// TSD times are seconds after the file's reference date: hours after the
// run's start. The day-number difference is taken in double, where a day
// number of today resolves far below a second.
void shift_tsd_times(int nt, qel::Array1<float>& times, double reftime) {
  // A reference date one day after the start gives an offset of 24, so a file time of 1800 seconds
  // becomes 24.5 hours. A reference half a day before the start gives -12, and early times come
  // out negative.
  const double offset_hrs = 24.0 * (reftime - FLOW_DATA::startjdate);
  for (int i = 1; i <= nt; ++i) times(i) = static_cast<float>(static_cast<double>(times(i)) / 3600.0 + offset_hrs);
}

// Reads a TSD table and puts its times on the run's clock, so callers never see the file's own
// seconds. nval is the number of value columns; the table is indexed by time first and column
// second. The word and name from the file are not used.
void read_tsd(std::string_view file, int& nval, int& nt, qel::Array1<float>& times, qel::Array2<float>& table) {
  std::string word, name;
  double reftime = 0.0;
  READ_TSD_FILE(qel::trim_right(file), word, name, nval, nt, reftime, times, table);
  shift_tsd_times(nt, times, reftime);
}

// One series of one value per time (flow or water level).
void read_single_series(std::string_view file, std::string_view path, std::string_view value_name, int& ntimes,
                        qel::Array1<float>& times, qel::Array1<float>& values) {
  switch (format_of(file)) {
    case Format::xmdf: {
      int nv = 0;
      READ_XMDF_TIME_SERIES(file, path, "Times", ntimes, times);
      if (ntimes > 0) qel::check_xmdf_times(file, path, times.data(), ntimes);
      READ_XMDF_TIME_SERIES(file, path, value_name, nv, values);
      // Times and values are separate datasets with lengths of their own. They must agree, because
      // later code pairs them by index.
      if (nv != ntimes)
        DIAG_ERROR("Boundary time series lengths differ", file_line(file), path_line(path),
                   "  Times: " + std::to_string(ntimes) + ", " + std::string(value_name) + ": " + std::to_string(nv));
      break;
    }
    // XYS times are used as they are read, without a shift by a reference date.
    case Format::xys: READ_XYS_FILE(qel::trim_right(file), ntimes, times, values); break;
    case Format::tsd: {
      int nval = 0;
      qel::Array2<float> table;
      read_tsd(file, nval, ntimes, times, table);
      // A negative count is taken as zero here, so the allocation is valid and check_series below
      // can stop with a proper message.
      values.allocate(std::max(ntimes, 0));
      for (int i = 1; i <= ntimes; ++i) values(i) = table(i, 1);  // the first value column
      break;
    }
    case Format::other: unsupported(file, path, true);
  }
  // These checks come after the switch so that all three formats pass them.
  check_series(file, path, ntimes, times);
  check_values(file, path, ntimes, values);
}

// An XMDF series group and the subgroups opened below it, all closed when it
// goes (also when the run stops).
struct SeriesGroup {
  // The strings are trimmed copies, kept for the messages of later reads. An identifier of -1
  // means not open, which is what the destructor tests.
  std::string file, path;
  hid_t fid = -1, gid = -1;
  std::vector<hid_t> subgroups;

  SeriesGroup(std::string_view file_in, std::string_view path_in)
      : file(qel::trim_right(file_in)), path(qel::trim_right(path_in)) {
    if (xmdf::open_file(file, true, fid) < 0)
      DIAG_ERROR("Could not open boundary time series file", file_line(file), path_line(path));
    if (xmdf::open_group(fid, path, gid) < 0) {
      // An object whose construction stops is never destroyed: close the file here.
      xmdf::close_file(fid);
      fid = -1;
      DIAG_ERROR("Could not open boundary time series group", file_line(file), path_line(path));
    }
  }
  // Closes from the inside out: subgroups, then the series group, then the file that holds them.
  ~SeriesGroup() {
    for (hid_t s : subgroups) xmdf::close_group(s);
    if (gid >= 0) xmdf::close_group(gid);
    if (fid >= 0) xmdf::close_file(fid);
  }
  // Copying is ruled out because two objects holding the same identifiers would close them twice.
  SeriesGroup(const SeriesGroup&) = delete;
  SeriesGroup& operator=(const SeriesGroup&) = delete;

  // Opens a group below the series group and records it for closing by the destructor; the caller
  // uses the returned identifier but must not close it.
  hid_t subgroup(std::string_view name) {
    hid_t sid = -1;
    if (xmdf::open_group(gid, name, sid) < 0)
      DIAG_ERROR("Could not open boundary time series group", file_line(file), path_line(path + "/" + std::string(name)));
    subgroups.push_back(sid);
    return sid;
  }

  // "Times" of the group.
  void read_times(int& nt, qel::Array1<float>& times) {
    if (xmdf::property_length(gid, "Times", nt) < 0) REPORT_MISSING_DATASET(file, path, "Times");
    // The array is sized even for a count of zero, so the caller gets a valid empty array and
    // check_series can report the empty series later.
    times.allocate(std::max(nt, 0));
    if (nt > 0 && xmdf::read_property_float(gid, "Times", nt, times.data()) < 0)
      REPORT_MISSING_DATASET(file, path, "Times");
    if (nt > 0) qel::check_xmdf_times(file, path, times.data(), nt);
  }

  // nt values of a property of `group` into out[0..nt-1]; false when the
  // property is missing or unreadable. A property of another length than the
  // times is fatal.
  bool read_values(hid_t group, const std::string& name, int nt, float* out) {
    int n = 0;
    if (xmdf::property_length(group, name, n) < 0) return false;
    // The length is compared before any value is read, since out has room for just nt values.
    if (n != nt)
      DIAG_ERROR("Boundary time series lengths differ", file_line(file), path_line(path),
                 "  Times: " + std::to_string(nt) + ", " + name + ": " + std::to_string(n));
    // With no times there is nothing to read, and that counts as success.
    return nt == 0 || xmdf::read_property_float(group, name, nt, out) >= 0;
  }
};

// The property name of entry j: a prefix and the input-grid number of its cell.
std::string entry_name(std::string_view prefix, const qel::Array1<int>& cells, int j) {
  // Files use the cell numbers of the input grid, which may differ from those of the run. If cell
  // cells(j) is number 152 there, the names are "WaterLevel_152" and "Velocity_152".
  return std::string(prefix) + std::to_string(GRID_INPUT_CELL(cells(j)));
}

// The velocity components of entry j: the means of the face values Left and
// Right (first) and Top and Bottom (second), over nt times.
void read_velocity_entry(SeriesGroup& g, hid_t left, hid_t right, hid_t top, hid_t bottom, const std::string& name,
                         int nt, float* first, float* second) {
  // Holds the second face of a pair, first Right and then Bottom, while the caller's array takes
  // the first face and then the mean.
  std::vector<float> other(static_cast<size_t>(nt));
  if (!g.read_values(left, name, nt, first)) REPORT_MISSING_DATASET(g.file, g.path, name);
  if (!g.read_values(right, name, nt, other.data())) DIAG_ERROR("Problem reading Multiple WSE-Vel BC");
  // The mean is formed in place: Left 0.4 and Right 0.6 leave 0.5 in first.
  for (int i = 0; i < nt; ++i) first[i] = (first[i] + other[static_cast<size_t>(i)]) * 0.5f;
  if (!g.read_values(top, name, nt, second)) DIAG_ERROR("Problem reading Multiple WSE-Vel BC");
  if (!g.read_values(bottom, name, nt, other.data())) DIAG_ERROR("Problem reading Multiple WSE-Vel BC");
  for (int i = 0; i < nt; ++i) second[i] = (second[i] + other[static_cast<size_t>(i)]) * 0.5f;
}

}  // namespace

// "Flow" names the value dataset of an XMDF file; for the curve formats it is not used and the
// path serves for messages.
void READ_FLUX_BND_SERIES(std::string_view file, std::string_view path, int& ntimes, qel::Array1<float>& times,
                          qel::Array1<float>& values) {
  read_single_series(file, path, "Flow", ntimes, times, values);
}

void READ_WSE_BND_SERIES(std::string_view file, std::string_view path, int& ntimes, qel::Array1<float>& times,
                         qel::Array1<float>& values) {
  read_single_series(file, path, "WaterLevel", ntimes, times, values);
}

void READ_MULTI_WSE_BND_SERIES(std::string_view file, std::string_view path, int nbcells,
                               const qel::Array1<int>& cells, int& ntimes, qel::Array1<float>& times,
                               qel::Array2<float>& values) {
  switch (format_of(file)) {
    // The XMDF reader makes its own checks of times and values, so this returns past the check at
    // the end.
    case Format::xmdf: READ_MULTI_WSE_XMDF(file, path, nbcells, cells, ntimes, times, values); return;
    case Format::tsd: {
      int nval = 0;
      read_tsd(file, nval, ntimes, times, values);
      // TSD columns carry no cell numbers here: column j belongs to cell j of the string by
      // position alone. The count is the one test that file and string match, so the order of the
      // columns must follow the string.
      if (nval != nbcells)
        DIAG_ERROR("Problem reading multiple wse data",
                   "  Number of time-series curves must be equal to the number of boundary cells", file_line(file));
      break;
    }
    // XYS files also end here, because this reader takes a table of curves.
    default: unsupported(file, path, false);
  }
  check_series(file, path, ntimes, times);
}

void READ_MULTI_WSEVEL_BND_SERIES(std::string_view file, std::string_view path, int nbcells,
                                  const qel::Array1<int>& cells, int& ntimes, qel::Array1<float>& times,
                                  qel::Array2<float>& u_values, qel::Array2<float>& v_values) {
  switch (format_of(file)) {
    case Format::xmdf:
      READ_MULTI_VEL_XMDF(file, path, nbcells, cells, ntimes, times, u_values, v_values);
      return;
    case Format::tsd: {
      int nval = 0;
      qel::Array2<float> table;
      // The table is read into a local array first, as its columns have to be dealt out to two
      // arrays.
      read_tsd(file, nval, ntimes, times, table);
      // Two columns per entry; a last odd column is left over.
      if (nval / 2 != nbcells)
        DIAG_ERROR("Problem reading multiple velocity data",
                   "  Number of time-series curves must be equal to the number of boundary cells", file_line(file));
      u_values.allocate(std::max(ntimes, 0), nbcells);
      v_values.allocate(std::max(ntimes, 0), nbcells);
      for (int j = 1; j <= nbcells; ++j)
        for (int i = 1; i <= ntimes; ++i) {
          // Columns come in pairs, first component then second: cell 3 takes columns 5 and 6.
          u_values(i, j) = table(i, 2 * j - 1);
          v_values(i, j) = table(i, 2 * j);
        }
      break;
    }
    default: unsupported(file, path, false);
  }
  check_series(file, path, ntimes, times);
}

void READ_MULTI_WSE_XMDF(std::string_view file, std::string_view path, int nbcells, const qel::Array1<int>& cells,
                         int& ntimes, qel::Array1<float>& times, qel::Array2<float>& values) {
  SeriesGroup g(file, path);
  g.read_times(ntimes, times);
  // The count is clipped at zero for the allocations and reads, while ntimes keeps the value from
  // the file for the checks at the end.
  const int nt = std::max(ntimes, 0);
  values.allocate(nt, nbcells);
  const hid_t wse = g.subgroup("WSE");
  for (int j = 1; j <= nbcells; ++j) {
    const std::string name = entry_name("WaterLevel_", cells, j);
    // Reads straight into the column of this cell, which works because the times of one cell lie
    // next to each other in storage. A missing cell stops the run.
    if (!g.read_values(wse, name, nt, values.column(j))) REPORT_MISSING_DATASET(g.file, g.path, name);
  }
  check_series(file, path, ntimes, times);
  check_values(file, path, ntimes, values);
}

void READ_MULTI_VEL_XMDF(std::string_view file, std::string_view path, int nbcells, const qel::Array1<int>& cells,
                         int& ntimes, qel::Array1<float>& times, qel::Array2<float>& u_values,
                         qel::Array2<float>& v_values) {
  SeriesGroup g(file, path);
  // Times come first: their count sizes both arrays and is the length every face series must have.
  g.read_times(ntimes, times);
  const int nt = std::max(ntimes, 0);
  u_values.allocate(nt, nbcells);
  v_values.allocate(nt, nbcells);
  // The Left and Right means go to u_values and the Top and Bottom means to v_values. All four
  // groups must exist, even for an empty string.
  const hid_t left = g.subgroup("Left"), right = g.subgroup("Right");
  const hid_t top = g.subgroup("Top"), bottom = g.subgroup("Bottom");
  for (int j = 1; j <= nbcells; ++j)
    read_velocity_entry(g, left, right, top, bottom, entry_name("Velocity_", cells, j), nt, u_values.column(j),
                        v_values.column(j));
  check_series(file, path, ntimes, times);
  check_values(file, path, ntimes, u_values);
  check_values(file, path, ntimes, v_values);
}

// Reads velocities and levels in one pass into a single array indexed by time, cell and quantity:
// 1 is the Left-Right mean, 2 the Top-Bottom mean and 3 the water level.
void READ_MULTI_WSEVEL_XMDF(std::string_view file, std::string_view path, int nbcells,
                            const qel::Array1<int>& cells, int& ntimes, qel::Array1<float>& times,
                            qel::Array3<float>& values) {
  SeriesGroup g(file, path);
  g.read_times(ntimes, times);
  const int nt = std::max(ntimes, 0);
  values.allocate(nt, nbcells, 3);
  values.fill(0.0f);
  const hid_t left = g.subgroup("Left"), right = g.subgroup("Right");
  const hid_t top = g.subgroup("Top"), bottom = g.subgroup("Bottom"), wse = g.subgroup("WSE");
  // These buffers are made once and reused for every cell; each is filled anew before it is copied
  // out.
  std::vector<float> first(static_cast<size_t>(nt)), second(static_cast<size_t>(nt)), level(static_cast<size_t>(nt));
  for (int j = 1; j <= nbcells; ++j) {
    read_velocity_entry(g, left, right, top, bottom, entry_name("Velocity_", cells, j), nt, first.data(),
                        second.data());
    std::fill(level.begin(), level.end(), 0.0f);
    // The result is not tested, so a cell without a level property keeps the zeros set just above
    // instead of the levels of the cell before it. A property of the wrong length still stops the
    // run inside read_values.
    g.read_values(wse, entry_name("WaterLevel_", cells, j), nt, level.data());
    for (int i = 1; i <= nt; ++i) {
      // The buffers count from 0 and the array from 1, hence the shift.
      values(i, j, 1) = first[static_cast<size_t>(i - 1)];
      values(i, j, 2) = second[static_cast<size_t>(i - 1)];
      values(i, j, 3) = level[static_cast<size_t>(i - 1)];
    }
  }
  check_series(file, path, ntimes, times);
  // One call covers all three quantities, since time is the fastest index across the whole array.
  check_values(file, path, ntimes, values);
}
