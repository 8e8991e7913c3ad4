// sal_boundaries.cpp - the salinity boundaries: one per open flow boundary,
// with its salinity series read from the boundary's cell-string group, the
// series value at the model time, and the boundary, wet/dry and structure
// terms of the salinity equation.
//
// The series "Salinity" is an absolute salinity (ppt): water flowing in
// through a boundary face carries the series value at the current time.
#include <algorithm>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "io/xmdf.h"
#include "salinity/salinity.h"
#include "structures/structures.h"
#include "io/xmdf_readers.h"

using namespace SAL_DATA;

namespace {

std::string file_line(std::string_view file) { return "  File: " + std::string(qel::trim_right(file)); }
std::string path_line(std::string_view path) { return "  Path: " + std::string(qel::trim_right(path)); }
std::string kind_line(std::string_view kind) { return "  Boundary: " + std::string(kind); }
// A value in a message: its free-format field without the padding.
std::string value_text(float v) {
  std::string field = qel::text::free_field(v);
  field.erase(0, field.find_first_not_of(' '));
  return std::string(qel::trim_right(field));
}

[[noreturn]] void no_series(std::string_view file, std::string_view path, std::string_view kind) {
  DIAG_ERROR("Salinity must be specified at multi-wse boundary conditions", file_line(file), path_line(path),
             kind_line(kind));
}

// A string of a text or mesh file has no group to hold a salinity series:
// the message names the string (by its group path in an XMDF file) and the
// card that made it.
[[noreturn]] void no_series_in(const bnd_string_rec& r, std::string_view kind) {
  std::string ext = FILE_EXTENSION(qel::trim_right(r.bid_file));
  TO_LOWER(ext);
  const std::string what = ext.rfind("h5", 0) == 0 ? "  Path: "
                           : r.string_type == 2   ? "  Node string: "
                                                  : "  Cell string: ";
  DIAG_ERROR("Salinity must be specified at multi-wse boundary conditions", file_line(r.bid_file),
             what + std::string(qel::trim_right(r.bid_path)), kind_line(kind),
             "  Boundary defined on line " + std::to_string(r.card_line) + " of the card file",
             "  The salinity series is read from the string's group of an XMDF boundary file");
}

// The string of a boundary record must be an XMDF cell-string group: its
// group holds the salinity series.
bool xmdf_cell_string(const bnd_string_rec& r) {
  std::string ext = FILE_EXTENSION(qel::trim_right(r.bid_file));
  TO_LOWER(ext);
  return r.string_type == 1 && ext.rfind("h5", 0) == 0;
}

template <class Rec>
void read_kind(const qel::Array1<Rec>& list, int n, std::string_view kind, int& count) {
  for (int b = 1; b <= n; ++b) {
    const Rec& r = list(b);
    if (!xmdf_cell_string(r)) no_series_in(r, kind);
    SAL_BND_READ_H5(r.bid_file, r.bid_path, r.nbcells, r.cells, r.faces, count, kind);
  }
}

}  // namespace

void SAL_BND_INIT() {
  using namespace BND_DATA;
  nsal_bnd = n_flux_bnd + n_tide_bnd + n_wse_bnd + n_mwse_bnd + n_mwsevel_bnd + n_cs_bnd + n_nest_wse_bnd +
             n_nest_wsevel_bnd + n_tdb_wse_bnd + n_tdb_wsevel_bnd;
  sal_bnd.deallocate();
  sal_bnd.allocate(nsal_bnd);
  for (int b = 1; b <= nsal_bnd; ++b) {
    sal_bnd(b) = sal_bnd_rec{};
    sal_bnd(b).itime = 1;
  }
  int count = 0;
  read_kind(flux_bnd, n_flux_bnd, "flux", count);
  read_kind(tide_bnd, n_tide_bnd, "tidal", count);
  read_kind(wse_bnd, n_wse_bnd, "water level", count);
  read_kind(mwse_bnd, n_mwse_bnd, "multiple water level", count);
  read_kind(mwsevel_bnd, n_mwsevel_bnd, "multiple water level and velocity", count);
  read_kind(cs_bnd, n_cs_bnd, "cross-shore", count);
  read_kind(nest_wse_bnd, n_nest_wse_bnd, "nested water level", count);
  read_kind(nest_wsevel_bnd, n_nest_wsevel_bnd, "nested water level and velocity", count);
  read_kind(tdb_wse_bnd, n_tdb_wse_bnd, "tidal database water level", count);
  read_kind(tdb_wsevel_bnd, n_tdb_wsevel_bnd, "tidal database water level and velocity", count);
}

void SAL_BND_READ_H5(std::string_view file_in, std::string_view path_in, int ncells, const qel::Array1<int>& cells,
                     const qel::Array1<int>& faces, int& count, std::string_view kind) {
  const std::string file(qel::trim_right(file_in)), path(qel::trim_right(path_in));
  hid_t fid = -1, gid = -1;
  if (xmdf::open_file(file, true, fid) < 0) no_series(file, path, kind);
  xmdf::Id file_id(fid);
  if (xmdf::open_group(fid, path, gid) < 0) no_series(file, path, kind);
  xmdf::Id group_id(gid);
  int n = 0;
  if (xmdf::property_length(gid, "Sal_Times", n) < 0) no_series(file, path, kind);
  if (n < 1) DIAG_ERROR("Salinity boundary series holds no times", file_line(file), path_line(path), kind_line(kind));
  int nv = 0;
  if (xmdf::property_length(gid, "Salinity", nv) < 0)
    DIAG_ERROR("Salinity boundary series has no \"Salinity\"", file_line(file), path_line(path), kind_line(kind));
  if (nv != n)
    DIAG_ERROR("Salinity boundary series lengths differ", file_line(file), path_line(path), kind_line(kind),
               "  Sal_Times: " + std::to_string(n) + ", Salinity: " + std::to_string(nv));
  sal_bnd_rec& rec = sal_bnd(count + 1);
  rec.ntimes = n;
  rec.times.allocate(n);
  rec.vals.allocate(n);
  if (xmdf::read_property_float(gid, "Sal_Times", n, rec.times.data()) < 0 ||
      xmdf::read_property_float(gid, "Salinity", n, rec.vals.data()) < 0)
    DIAG_ERROR("Could not read salinity boundary series", file_line(file), path_line(path), kind_line(kind));
  qel::check_xmdf_times(file, path, rec.times.data(), n, "Sal_Times");
  for (int t = 2; t <= n; ++t)
    if (!(rec.times(t) > rec.times(t - 1)))
      DIAG_ERROR("Salinity boundary series times must increase", file_line(file), path_line(path), kind_line(kind),
                 "  Time " + std::to_string(t) + " is not later than time " + std::to_string(t - 1));
  // A boundary salinity is held to the range of every other salinity input:
  // a NaN or Inf imposed on the boundary would only surface as a failed
  // transport solve that names no input.
  for (int t = 1; t <= n; ++t)
    if (!(rec.vals(t) >= 0.0f && rec.vals(t) <= sal_max_value))
      DIAG_ERROR("Salinity boundary series value out of range", file_line(file), path_line(path), kind_line(kind),
                 "  Time " + std::to_string(t) + ": " + value_text(rec.vals(t)),
                 "  Range: 0 to " + std::to_string(static_cast<int>(sal_max_value)) + " ppt");
  count = count + 1;
  rec.ncells = ncells;
  rec.cells.allocate(std::max(ncells, 0));
  rec.faces.allocate(std::max(ncells, 0));
  rec.coef.allocate(std::max(ncells, 0));
  rec.coef.fill(0.0f);
  for (int j = 1; j <= ncells; ++j) {
    rec.cells(j) = cells(j);
    rec.faces(j) = faces(j);
  }
}

// Linear in time between the series points around the model time; the first
// value before the first point, the last after the last. The interval in use
// moves back when the clock does (a step repeated with a smaller step).
void SAL_BND_EVAL() {
  const float t = FLOW_DATA::timehrs;
  for (int b = 1; b <= nsal_bnd; ++b) {
    sal_bnd_rec& r = sal_bnd(b);
    const int n = r.ntimes;
    if (n <= 0) continue;
    if (n == 1) {
      r.itime = 1;
      r.val = r.vals(1);
      continue;
    }
    int j = std::clamp(r.itime, 1, n - 1);
    while (j > 1 && t + 1.0e-20f < r.times(j)) --j;
    while (j + 1 < n && t + 1.0e-20f >= r.times(j + 1)) ++j;
    r.itime = j;
    if (t <= r.times(1)) {
      r.val = r.vals(1);
    } else if (t >= r.times(n)) {
      r.val = r.vals(n);
    } else {
      const float w = (t - r.times(j)) / (r.times(j + 1) - r.times(j));
      r.val = (1.0f - w) * r.vals(j) + w * r.vals(j + 1);
    }
  }
}

void BOUND_SAL() {
  using namespace GRID_DATA;
  using FLOW_DATA::acoef;
  using FLOW_DATA::iwet;
  using FLOW_DATA::sp;
  const int n = ncells;
  // Faces to dry cells drop out of a wet cell's equation; a dry cell takes
  // the mean of its wet neighbours, or with none the dsxy-weighted mean of
  // its active neighbours, and has no storage term.
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) == 1) {
      for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = static_cast<float>(iwet(cell2cell(k, i))) * acoef(k, i);
      continue;
    }
    sal_stor1(i) = 0.0f;
    sal_stor2(i) = 0.0f;
    sp(i) = 0.0f;
    bool wet_neighbour = false;
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb <= n && iwet(nb) == 1) wet_neighbour = true;
    }
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb > n) {
        acoef(k, i) = 0.0f;
      } else {
        acoef(k, i) = wet_neighbour ? static_cast<float>(iwet(nb)) : dsxy(k, i);
      }
    }
  }
  // Open faces: inflow brings the boundary salinity (its coefficient kept
  // for the sweeps' right side, BOUND_SAL_INFLOW); outflow leaves with the
  // cell's own (zero gradient). The face then closes.
  for (int b = 1; b <= nsal_bnd; ++b) {
    sal_bnd_rec& r = sal_bnd(b);
    for (int j = 1; j <= r.ncells; ++j) {
      const int i = r.cells(j), k = r.faces(j);
      if (i < 1) continue;
      const int g = cell2cell(k, i);
      if (FLOW_DATA::flux(k, i) < 0.0f) {
        sal(g) = r.val;
        sal_rem(g) = 0.0f;
        r.coef(j) = acoef(k, i);
        sp(i) = sp(i) - acoef(k, i);
      } else {
        sal(g) = sal(i);
        sal_rem(g) = sal_rem(i);
        r.coef(j) = 0.0f;
      }
      acoef(k, i) = 0.0f;
    }
  }
  STRUCT_SAL();
}

void BOUND_SAL_INFLOW(qel::Array1<float>& su) {
  for (int b = 1; b <= nsal_bnd; ++b) {
    const sal_bnd_rec& r = sal_bnd(b);
    for (int j = 1; j <= r.ncells; ++j) {
      const int i = r.cells(j);
      if (i < 1 || r.coef(j) == 0.0f) continue;
      su(i) += r.coef(j) * ((sal(GRID_DATA::cell2cell(r.faces(j), i)) - sal(i)) - sal_rem(i));
    }
  }
}
