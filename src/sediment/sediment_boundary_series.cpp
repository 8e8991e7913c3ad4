// sediment_boundary_series.cpp - the sediment inflow series of boundary and
// source cell strings, read once at set-up into SED_DATA::sed_bnd.
//
// A series is a group of an XMDF file holding "Sed_Times" (hours on the model
// clock) and either "Sediment" (the total rate of all classes, kg/s) or
// "Sediment_1" .. "Sediment_<nsed>" (the rate of each class). Series come
// from three places, in this order: the explicit sediment flux strings, the
// cellstring groups of the flux, tidal, water-level and multiple water-level
// boundaries, and the sediment sources.
#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "boundary/bnd_strings.h"
#include "grid/cell_maps.h"
#include "io/xmdf.h"
#include "sediment/sediment.h"
#include "io/xmdf_readers.h"

using namespace SED_DATA;

namespace {

// Where a series is read, for the messages of bad input.
struct SeriesPlace {
  std::string file, group;
  const char* invalid;  // the message of a bad series of this place
};

[[noreturn]] void bad_series(const SeriesPlace& at, const std::string& detail) {
  DIAG_ERROR(at.invalid, "  File: " + at.file, "  Group: " + at.group, detail);
}

// The length of a rate property, which must be that of the times.
void check_length(const SeriesPlace& at, hid_t gid, const std::string& name, int ntimes) {
  int n = -1;
  xmdf::property_length(gid, name, n);
  if (n != ntimes)
    bad_series(at, "  Property " + name + " has " + std::to_string(n) + " values, Sed_Times " +
                       std::to_string(ntimes));
}

// A rate of a boundary series enters as it is given: a finite number of
// kg/s, 0 or more. A source may take sediment away, but not an infinite or
// undefined amount.
void check_rates(const SeriesPlace& at, const std::string& name, const std::vector<float>& column, bool source) {
  for (size_t n = 0; n < column.size(); ++n) {
    const float v = column[n];
    if (std::isfinite(v) && (source || v >= 0.0f)) continue;
    std::string value = qel::text::free_field(v);
    value.erase(0, value.find_first_not_of(' '));
    bad_series(at, "  Property " + name + " at position " + std::to_string(n + 1) + " is not a finite rate" +
                       (source ? "" : " of 0 or more") + ": " + std::string(qel::trim_right(value)));
  }
}

// Reads the series of an open group into r (kind 1 or 2 for a boundary, 3 or
// 4 for a source). False when the group carries no series.
bool read_series(const SeriesPlace& at, hid_t gid, bool source, sed_bnd_rec& r) {
  int ntimes = -1;
  if (xmdf::property_length(gid, "Sed_Times", ntimes) < 0 || ntimes < 0) return false;
  r.ntimes = ntimes;
  r.itime = 1;
  r.times.allocate(ntimes);
  r.values.allocate(ntimes, nsed);
  r.values.fill(0.0f);
  if (ntimes < 1 || xmdf::read_property_float(gid, "Sed_Times", ntimes, &r.times(1)) != 0)
    bad_series(at, "  Sed_Times could not be read");
  qel::check_xmdf_times(at.file, at.group, &r.times(1), ntimes, "Sed_Times");
  // The series position only moves forward, so the times must increase.
  for (int n = 2; n <= ntimes; ++n)
    if (!(r.times(n) > r.times(n - 1)))
      bad_series(at, "  Sed_Times do not increase at position " + std::to_string(n));

  int total_length = -1;
  std::vector<float> column(static_cast<size_t>(ntimes));
  if (xmdf::property_length(gid, "Sediment", total_length) == 0 && total_length >= 0) {
    check_length(at, gid, "Sediment", ntimes);
    if (xmdf::read_property_float(gid, "Sediment", ntimes, column.data()) == 0) {
      check_rates(at, "Sediment", column, source);
      for (int n = 1; n <= ntimes; ++n) r.values(n, 1) = column[static_cast<size_t>(n - 1)];
      r.kind = source ? 3 : 1;
      return true;
    }
  }
  r.kind = source ? 4 : 2;
  for (int k = 1; k <= nsed; ++k) {
    const std::string name = "Sediment_" + std::to_string(k);
    int n = -1;
    if (xmdf::property_length(gid, name, n) < 0) bad_series(at, "  Property " + name + " is missing");
    check_length(at, gid, name, ntimes);
    if (xmdf::read_property_float(gid, name, ntimes, column.data()) < 0)
      bad_series(at, "  Property " + name + " could not be read");
    check_rates(at, name, column, source);
    for (int m = 1; m <= ntimes; ++m) r.values(m, k) = column[static_cast<size_t>(m - 1)];
  }
  return true;
}

// Opens the file and the group of a series place; false when either cannot
// be opened (the file guard then tells which).
bool open_series_group(const SeriesPlace& at, xmdf::Id& fid, xmdf::Id& gid) {
  hid_t f = H5I_INVALID_HID, g = H5I_INVALID_HID;
  if (xmdf::open_file(at.file, true, f) < 0) return false;
  fid = xmdf::Id(f);
  if (xmdf::open_group(f, at.group, g) < 0) return false;
  gid = xmdf::Id(g);
  return true;
}

// The file of the explicit strings or sources: the model-parameters file
// when blank, beside the card file when given without a directory.
std::string resolved_file(const std::string& given) {
  std::string name(qel::trim_right(given));
  if (name.empty()) name = std::string(qel::trim_right(RUN_DATA::params_file));
  std::string directory, base, extension;
  SPLIT_PATH(name, directory, base, extension);
  if (qel::trim_right(directory).empty()) name = std::string(qel::trim_right(RUN_DATA::flow_path)) + name;
  return name;
}

// True when face k of active cell i lies on an open boundary string.
bool on_open_boundary(int i, int k) {
  using namespace BND_DATA;
  for (int s = 1; s <= n_open_bnd; ++s)
    for (int m = 1; m <= open_bnd(s).nbcells; ++m)
      if (open_bnd(s).cells(m) == i && open_bnd(s).faces(m) == k) return true;
  return false;
}

// The cells of an explicit flux string, resolved to active cells and their
// open faces as the flow boundaries' cell strings are; sediment can enter
// only through a face of an open boundary.
void explicit_string_cells(const SeriesPlace& at, sed_bnd_rec& r) {
  int id = 0;
  READ_BOUNDARY_STRINGS(at.file, at.group, 1, id, r.ncells, r.cells, r.faces);
  for (int j = 1; j <= r.ncells; ++j)
    if (!on_open_boundary(r.cells(j), r.faces(j)))
      bad_series(at, "  Cell " + std::to_string(GRID_INPUT_CELL(r.cells(j))) +
                         " has no face on an open boundary");
}

// The cells of a source, stored as read.
void source_cells(const SeriesPlace& at, hid_t gid, sed_bnd_rec& r) {
  int n = 0;
  r.ncells = n;
  xmdf::property_length(gid, "Cells", n);
  r.cells.allocate(n);
  r.faces.allocate(n);
  r.faces.fill(0);
  if (n > 0 && xmdf::read_property_int(gid, "Cells", n, &r.cells(1)) != 0)
    bad_series(at, "  Cells could not be read");
  r.ncells = n;
}

[[noreturn]] void missing_file(bool source, const std::string& file) {
  DIAG_ERROR((source ? "Could not find sediment source file: " : "Could not find sediment boundary flux file: ") +
             file);
}

// Reads the groups of an explicit-string or source file, appending their
// series to `records`.
void read_cellstring_file(const std::string& given, const std::vector<std::string>& groups, bool source,
                          std::vector<sed_bnd_rec>& records) {
  const std::string file = resolved_file(given);
  if (!qel::file_exists(file))
    missing_file(source, file);
  const char* invalid =
      source ? "Invalid input format for sediment source" : "Invalid input format for sediment boundary condition";
  for (const std::string& name : groups) {
    const SeriesPlace at{file, std::string(qel::trim_right(name)), invalid};
    xmdf::Id fid, gid;
    if (!open_series_group(at, fid, gid)) {
      if (!fid.valid())
        missing_file(source, file);
      continue;
    }
    sed_bnd_rec r;
    if (!read_series(at, gid.get(), source, r)) continue;
    int ncells = -1;
    if (xmdf::property_length(gid.get(), "Cells", ncells) != 0 || ncells < 0)
      bad_series(at, "  The group has no Cells");
    if (source) source_cells(at, gid.get(), r);
    gid.reset();
    fid.reset();
    if (!source) explicit_string_cells(at, r);
    records.push_back(std::move(r));
  }
}

// The series of a flow boundary's cellstring group, with the boundary's
// cells and faces. A file that is not XMDF (a ".bid" file) yields none.
template <class Rec>
void read_flow_boundaries(int n, const qel::Array1<Rec>& bnd, std::vector<sed_bnd_rec>& records) {
  for (int b = 1; b <= n; ++b) {
    const Rec& fb = bnd(b);
    const SeriesPlace at{std::string(qel::trim_right(fb.bid_file)), std::string(qel::trim_right(fb.bid_path)),
                         "Invalid input format for sediment boundary condition"};
    xmdf::Id fid, gid;
    sed_bnd_rec r;
    if (!open_series_group(at, fid, gid) || !read_series(at, gid.get(), false, r)) continue;
    r.ncells = fb.nbcells;
    r.cells = fb.cells;
    r.faces = fb.faces;
    records.push_back(std::move(r));
  }
}

}  // namespace

void READ_SEDIMENT_BOUNDARY_DATA() {
  std::vector<sed_bnd_rec> records;
  if (n_flux_cs > 0) read_cellstring_file(flux_cs_file, flux_cs_names, false, records);
  read_flow_boundaries(BND_DATA::n_flux_bnd, BND_DATA::flux_bnd, records);
  read_flow_boundaries(BND_DATA::n_tide_bnd, BND_DATA::tide_bnd, records);
  read_flow_boundaries(BND_DATA::n_wse_bnd, BND_DATA::wse_bnd, records);
  read_flow_boundaries(BND_DATA::n_mwse_bnd, BND_DATA::mwse_bnd, records);
  n_flux_cs = static_cast<int>(records.size());

  // Sources are read and kept after the boundary records; no step applies
  // them, and the run says so.
  if (n_source_cs > 0) {
    std::vector<sed_bnd_rec> sources;
    read_cellstring_file(source_cs_file, source_cs_names, true, sources);
    for (const std::string& name : source_cs_names)
      DIAG_WARNING("Sediment source cell string is not applied: " + std::string(qel::trim_right(name)),
                   "  Its sediment series is read but no sediment enters there");
    n_source_cs = static_cast<int>(sources.size());
    for (sed_bnd_rec& s : sources) records.push_back(std::move(s));
  }

  n_sed_cs = n_flux_cs + n_source_cs;
  sed_bnd.allocate(n_sed_cs);
  for (int b = 1; b <= n_sed_cs; ++b) sed_bnd(b) = std::move(records[static_cast<size_t>(b - 1)]);
  sed_bnd_rate.allocate(n_sed_cs, nsed);
  sed_bnd_rate.fill(0.0f);
}
