// wind_field_setup.cpp - set-up of the wind and pressure field files: the
// field grid, the coefficients that carry its nodes to the flow cells and
// their cache, the snapshot arrays and the open files.
//
// Cache file MET_DATA::wind_intp_file ("Intpcoef_wndfl.bin" in wind_path,
// by default beside the card file), framed records (io/record_file.h):
//   1  version 4
//   2  ncells, ncellsd, wind_grid_ny, wind_grid_nx
//   3, 5, ...  per cell i = 1..ncellsd: wind_cell_idx(1:2, i)
//   4, 6, ...  per cell: wind_cell_wgt(1,1,i), (2,1,i), (1,2,i), (2,2,i)
//   last       a 64-bit checksum (two words, low first) of the cell centres
//              used, the field-grid node coordinates and the two projections
// A cache is used only when every record fits: the version, the counts, every
// index within the field grid, and the checksum of this run's grids. Any other
// cache is deleted and the coefficients are computed and saved anew.
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "grid/cell_maps.h"
#include "grid/interp_wind.h"
#include "io/projection.h"
#include "io/record_file.h"
#include "met/wind_field.h"

using namespace MET_DATA;

namespace {

constexpr int kCacheVersion = 4;

// A file name without a directory part is taken from the card file's directory.
std::string beside_card_file(const std::string& name) {
  std::string dir, base, ext;
  SPLIT_PATH(name, dir, base, ext);
  if (dir.empty() && !RUN_DATA::flow_path.empty()) return RUN_DATA::flow_path + name;
  return name;
}

bool single_file_kind() { return windpres_field_type == 6 || windpres_field_type == 7; }

// FNV-1a over the bits of everything the coefficients depend on beyond the
// counts: a flow grid or a field grid changed at the same size, or another
// projection, gives another sum.
std::uint64_t coefficients_key() {
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&h](std::uint32_t w) {
    for (int b = 0; b < 4; ++b) {
      h ^= (w >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  auto add_float = [&add](float v) { add(std::bit_cast<std::uint32_t>(v)); };
  auto add_proj = [&add, &add_float](const proj_rec& p) {
    for (int v : {p.hdatum, p.hsystem, p.hzone, p.hunits, p.vdatum, p.vunits}) add(static_cast<std::uint32_t>(v));
    add_float(p.voffset);
  };
  // The cell centres the coefficients are built for.
  const grid_world_centres centre = GRID_WORLD_CENTRES();
  const qel::Array1<float>& cx = centre.x;
  const qel::Array1<float>& cy = centre.y;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    add_float(cx(i));
    add_float(cy(i));
  }
  for (int j = 1; j <= wind_grid_nx; ++j)
    for (int i = 1; i <= wind_grid_ny; ++i) {
      add_float(wind_grid_x(i, j));
      add_float(wind_grid_y(i, j));
    }
  add_proj(met_proj);
  add_proj(GRID_DATA::grid_proj);
  return h;
}

// The coefficients from the cache; false (the arrays then undefined) when
// the cache does not fit this run in every record.
bool read_cache(qel::RecordReader& r) {
  using GRID_DATA::ncellsd;
  for (int i = 1; i <= ncellsd; ++i) {
    if (!r.read(&wind_cell_idx(1, i), 2) || !r.read(&wind_cell_wgt(1, 1, i), 4)) return false;
    const int row = wind_cell_idx(1, i), col = wind_cell_idx(2, i);
    const bool none = row == 0 && col == 0;
    if (!none && (row < 1 || row > wind_grid_ny || col < 1 || col > wind_grid_nx)) return false;
    for (int b = 1; b <= 2; ++b)
      for (int a = 1; a <= 2; ++a)
        if (!std::isfinite(wind_cell_wgt(a, b, i))) return false;
  }
  const std::uint64_t key = coefficients_key();
  std::vector<std::uint32_t> words;
  return r.read_words(words, 2) && words.size() == 2 && words[0] == static_cast<std::uint32_t>(key) &&
         words[1] == static_cast<std::uint32_t>(key >> 32) && r.at_end();
}

// True when the header records fit this run.
bool cache_header_fits(qel::RecordReader& r) {
  int version = 0, counts[4] = {0, 0, 0, 0};
  return r.read(version) && version == kCacheVersion && r.read(counts, 4) && counts[0] == GRID_DATA::ncells &&
         counts[1] == GRID_DATA::ncellsd && counts[2] == wind_grid_ny && counts[3] == wind_grid_nx;
}

void save_cache() {
  DIAG_MESSAGE(" Saving wind-to-flow interpolation coefficients");
  qel::RecordWriter w;
  bool ok = w.open(wind_intp_file);
  if (ok) {
    const int counts[4] = {GRID_DATA::ncells, GRID_DATA::ncellsd, wind_grid_ny, wind_grid_nx};
    w.write(kCacheVersion);
    w.write(counts, 4);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      w.write(&wind_cell_idx(1, i), 2);
      w.write(&wind_cell_wgt(1, 1, i), 4);
    }
    const std::uint64_t key = coefficients_key();
    const std::uint32_t words[2] = {static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32)};
    w.write_words(words, 2);
    ok = w.commit();
  }
  // The run goes on with the coefficients computed; only their reuse is lost.
  if (!ok) DIAG_WARNING("Could not save wind-to-flow interpolation coefficients: " + wind_intp_file);
}

// Projection records differ as coordinates: datum, system, units, or the
// zone of a zoned system (UTM, State Plane).
bool same_coordinates(const proj_rec& a, const proj_rec& b) {
  const bool zoned = a.hsystem == 1 || a.hsystem == 2;
  return a.hdatum == b.hdatum && a.hsystem == b.hsystem && a.hunits == b.hunits && (!zoned || a.hzone == b.hzone);
}

bool is_local(const proj_rec& p) { return p.hdatum == 2 || p.hsystem == 22; }

// Field-grid nodes into the flow grid's projection. Pairs the conversion
// cannot make stop the run with its message and the field file named.
void convert_nodes() {
  const proj_rec& grid = GRID_DATA::grid_proj;
  if (same_coordinates(met_proj, grid)) return;
  const std::string file_line = "  Wind field file: " + wind_file;
  if (met_proj.hdatum != grid.hdatum)
    DIAG_ERROR("Cannot convert between different Horizontal Projections", file_line);
  if (is_local(met_proj)) DIAG_ERROR("Cannot convert from a local horizontal projection", file_line);
  if (is_local(grid)) DIAG_ERROR("Cannot convert to a local horizontal projection", file_line);
  CONVERT_PROJECTION(met_proj, grid, wind_grid_ny * wind_grid_nx, wind_grid_x.data(), wind_grid_y.data());
}

// Node coordinates of the coordinate file: one line per node, rows outer,
// columns inner, x and y its first two values.
void read_coordinate_file() {
  const std::string name = beside_card_file(windpres_xy_file);
  if (!qel::file_exists(name)) DIAG_ERROR("Could not find wind location/coordinate file: " + name);
  qel::text::LineFile f;
  if (!f.open(name)) DIAG_ERROR("Could not open file: " + name);
  const long long nodes = static_cast<long long>(wind_grid_ny) * wind_grid_nx;
  std::string record;
  long long lines = 0;
  while (next_filled_record(f, record)) {
    ++lines;
    if (lines > nodes) continue;  // counted for the message below
    const int i = static_cast<int>((lines - 1) / wind_grid_nx) + 1;
    const int j = static_cast<int>((lines - 1) % wind_grid_nx) + 1;
    float xv = 0.0f, yv = 0.0f;
    qel::text::ListCursor cursor(record);
    if (cursor.read(xv) != qel::text::ListStatus::ok || cursor.read(yv) != qel::text::ListStatus::ok)
      DIAG_ERROR("Invalid line in wind location/coordinate file: " + name,
                 "  Line " + std::to_string(f.line_number()) + ": " + record);
    wind_grid_x(i, j) = xv;
    wind_grid_y(i, j) = yv;
  }
  if (lines != nodes)
    DIAG_ERROR("Wind location/coordinate file does not hold one line per field-grid node: " + name,
               "  Node lines: " + std::to_string(lines) + ", nodes: " + std::to_string(wind_grid_ny) + " rows x " +
                   std::to_string(wind_grid_nx) + " columns");
}

void write_debug_nodes() {
  std::ofstream out(RUN_DATA::flow_path + "wind_grid.xyz");
  for (int i = 1; i <= wind_grid_ny; ++i)
    for (int j = 1; j <= wind_grid_nx; ++j)
      out << qel::text::list_line({wind_grid_x(i, j), wind_grid_y(i, j), 0.0f}) << '\n';
}

// A field file that ends before its first snapshot is whole would run the
// whole run on the zero snapshot placed before it: no forcing the file asks for.
[[noreturn]] void no_whole_snapshot(const std::string& file) {
  DIAG_ERROR("Wind field file holds no whole snapshot", "  File: " + file);
}

// Node lines of a single file must make whole snapshots of the grid. Checked
// before the field grid is built and its coefficients formed, which take
// minutes on a grid of millions of nodes that a short file could never fill.
// The whole snapshots of a single file: its node lines, which must make
// whole snapshots of the wind grid.
long long check_single_file() {
  qel::text::LineFile f;
  if (!f.open(wind_file)) DIAG_ERROR("Could not open file: " + wind_file);
  long long lines = 0;
  std::string record;
  while (next_filled_record(f, record)) ++lines;
  const long long nodes = static_cast<long long>(wind_grid_ny) * wind_grid_nx;
  if (lines == 0) no_whole_snapshot(wind_file);
  if (nodes > 0 && lines % nodes != 0)
    DIAG_ERROR("Meteorologic Single File does not hold whole snapshots of the wind grid: " + wind_file,
               "  Node lines: " + std::to_string(lines) + ", nodes per snapshot: " + std::to_string(wind_grid_ny) +
                   " rows x " + std::to_string(wind_grid_nx) + " columns");
  return nodes > 0 ? lines / nodes : 0;
}

// An Oceanweather file whose first snapshot header (its second line) cannot
// be read: the file, the line and what it holds (or that the file ends
// before it).
[[noreturn]] void invalid_first_snapshot(const std::string& label, const std::string& file,
                                         const qel::text::LineFile& f, const std::string& second) {
  const std::string line = !f.is_open()          ? "  The file cannot be read"
                           : f.record_count() < 2 ? "  Line 2: the file ends before its first snapshot header"
                                                  : "  Line 2: " + std::string(qel::trim_right(second));
  DIAG_ERROR("Invalid format for " + label, "  File: " + file, line,
             "  Line 1 is the file's header, line 2 the first snapshot's (its grid and date in fixed columns)");
}

// The pressure file's first snapshot must lie on the wind file's grid.
void check_pressure_grid() {
  qel::text::LineFile f;
  std::string first, second;
  ow_header h;
  if (!f.open(pres_file) || !f.read(first) || !f.read(second) || !parse_ow_header(second, h))
    invalid_first_snapshot("Oceanweather Pressure File", pres_file, f, second);
  const float ymax = static_cast<float>(h.ny - 1) * h.dy + h.ysouth;
  if (h.ny != wind_grid_ny || h.nx != wind_grid_nx || h.dx != wind_grid_dx || h.dy != wind_grid_dy ||
      h.xwest != wind_grid_xmin || ymax != wind_grid_ymax)
    DIAG_ERROR("Oceanweather Pressure File: snapshot grid differs from the wind grid", "  File: " + pres_file,
               "  Line 2: " + second);
}

void open_field_file(qel::text::LineFile& unit, const std::string& name, bool skip_first_line) {
  if (!unit.open(name)) DIAG_ERROR("Could not open file: " + name);
  std::string header;
  if (skip_first_line) unit.read(header);
}

// The first snapshot of a field file, checked before the field grid's
// coefficients are formed and saved, so that a file no run can use leaves no
// cache behind (and an earlier run's cache stays): a fixed-column file (and
// its pressure file) must hold a whole one, a value that is no number being
// read later as missing data, as at any snapshot; a fleet or single file's
// first snapshot is read by the run's own reader, which refuses a file that
// ends before it is whole or holds a line it cannot read.
// The first snapshot of a field file, as the evaluation will read it; of a
// single file (of `single_snapshots` whole snapshots) every snapshot the
// set-up reads before the first step: those up to the start of the run and
// the one after it. A file refused there stops the run before the
// coefficient cache is written.
void check_first_snapshot(long long single_snapshots) {
  const int kind = windpres_field_type;
  const int ny = wind_grid_ny, nx = wind_grid_nx;
  if (kind == 0) {
    if (pres_field_on) check_pressure_grid();
    qel::text::LineFile unit;
    open_field_file(unit, wind_file, true);
    if (!ow_snapshot_whole(unit, ny, nx, 2, "Wind")) no_whole_snapshot(wind_file);
    if (!pres_field_on) return;
    qel::text::LineFile pressure;
    open_field_file(pressure, pres_file, true);
    if (!ow_snapshot_whole(pressure, ny, nx, 1, "Pressure")) no_whole_snapshot(pres_file);
    return;
  }
  if (kind != 3 && !single_file_kind()) return;
  qel::Array2<float> a(ny, nx), b(ny, nx), c(ny, nx);
  float t = 0.0f;
  int status = 0;
  qel::text::LineFile unit;
  open_field_file(unit, wind_file, false);
  if (kind == 3) {
    READ_MET_FLEET(unit, ny, nx, t, a, b, status);
    if (status != 0) no_whole_snapshot(wind_file);
    return;
  }
  // The evaluation places a zero snapshot one interval before the first and
  // reads on while the later snapshot's time is not past the start (to 1e-5 h).
  t = -windpres_time_inc;
  const double start = static_cast<double>(FLOW_DATA::timehrs) + 1.0e-5;
  long long read = 0;
  do {
    READ_MET_SINGLE(unit, ny, nx, t, a, b, c, windpres_time_inc, status);
    if (status != 0) no_whole_snapshot(wind_file);
    ++read;
  } while (read < single_snapshots && static_cast<double>(t) < start);
}

}  // namespace

bool next_filled_record(qel::text::LineFile& unit, std::string& record) {
  while (unit.read(record))
    if (record.find_first_not_of(" \t") != std::string::npos) return true;
  return false;
}

void check_wind_grid_size(int ny, int nx, const std::string& source) {
  if (static_cast<long long>(ny) * static_cast<long long>(nx) <= max_wind_grid_nodes) return;
  DIAG_ERROR("Wind grid too large: " + std::to_string(ny) + " rows x " + std::to_string(nx) + " columns", source,
             "  A wind grid has at most " + std::to_string(max_wind_grid_nodes) + " nodes");
}

void WIND_GRID_READ() {
  const int kind = windpres_field_type;
  if (kind == 0) {
    qel::text::LineFile f;
    std::string first, second;
    ow_header h;
    if (!f.open(wind_file) || !f.read(first) || !f.read(second) || !parse_ow_header(second, h))
      invalid_first_snapshot("Oceanweather Wind File", wind_file, f, second);
    check_wind_grid_size(h.ny, h.nx, "  File: " + wind_file);
    wind_grid_ny = h.ny;
    wind_grid_nx = h.nx;
    wind_grid_dx = h.dx;
    wind_grid_dy = h.dy;
    wind_grid_xmin = h.xwest;
    wind_grid_ymax = static_cast<float>(h.ny - 1) * h.dy + h.ysouth;
    met_proj = proj_rec{1, 0, 0, 4, 9, 2, 0.0f};  // geographic, degrees, NAD83
  } else if (kind == 1) {
    // The global quarter-degree grid, rows from 89.75 N, columns from 0 E.
    wind_grid_ny = 719;
    wind_grid_nx = 1440;
    wind_grid_dx = wind_grid_dy = 0.25f;
    wind_grid_ymax = 89.75f;
    wind_grid_xmin = 0.0f;
    met_proj = proj_rec{1, 0, 0, 4, 9, 2, 0.0f};
  }
  if (wind_grid_ny <= 0 || wind_grid_nx <= 0) DIAG_ERROR("Must specify wind grid size");

  wind_grid_x.allocate(wind_grid_ny, wind_grid_nx);
  wind_grid_y.allocate(wind_grid_ny, wind_grid_nx);
  if (windpres_xy_on) {
    read_coordinate_file();
  } else {
    for (int j = 1; j <= wind_grid_nx; ++j)
      for (int i = 1; i <= wind_grid_ny; ++i) {
        wind_grid_x(i, j) = wind_grid_xmin + static_cast<float>(j - 1) * wind_grid_dx;
        wind_grid_y(i, j) = wind_grid_ymax - static_cast<float>(i - 1) * wind_grid_dy;
      }
  }
  convert_nodes();
  if (FLOW_DATA::debug_mode) write_debug_nodes();
}

void WIND_FLOW_COEFFICIENTS() {
  if (qel::file_exists(wind_intp_file)) {
    bool ok = false;
    {
      qel::RecordReader r;
      if (r.open(wind_intp_file) && cache_header_fits(r)) {
        DIAG_MESSAGE(" Reading wind-to-flow interpolation coefficients");
        ok = read_cache(r);
      }
    }
    if (ok) return;
    qel::delete_file(wind_intp_file);
  }
  DIAG_MESSAGE(" Calculating wind-to-flow interpolation coefficients");
  wind_cell_idx.fill(0);
  wind_cell_wgt.fill(0.0f);
  // Every cell, the ghost cells beyond the grid's sides included; only the
  // grid's own cells are warned of.
  WIND_GRID_LOOKUP(wind_grid_ny, wind_grid_nx, wind_grid_x, wind_grid_y, GRID_DATA::ncellsd, GRID_DATA::ncellsd,
                   GRID_WORLD_CENTRES().x, GRID_WORLD_CENTRES().y, wind_cell_idx, wind_cell_wgt, GRID_DATA::ncells);
  save_cache();
}

void WINDPRES_FIELD_INIT() {
  const int kind = windpres_field_type;
  if (pres_field_on && !windpres_field_on) DIAG_ERROR("Cannot have variable pressure field without variable wind field");
  if (wind_path.empty()) wind_path = RUN_DATA::flow_path;
  wind_intp_file = wind_path + "Intpcoef_wndfl.bin";

  if (kind == 0 || kind == 3 || single_file_kind()) {
    wind_file = beside_card_file(wind_file);
    if (!qel::file_exists(wind_file)) DIAG_ERROR("Could not find wind/pressure file: " + wind_file);
    if (kind == 0 && pres_field_on) {
      pres_file = beside_card_file(pres_file);
      if (!qel::file_exists(pres_file)) DIAG_ERROR("Could not find wind/pressure file: " + pres_file);
    }
  }
  const long long single_snapshots = single_file_kind() ? check_single_file() : 0;

  const int nd = GRID_DATA::ncellsd;
  wind_cell_idx.allocate(2, nd);
  wind_cell_wgt.allocate(2, 2, nd);
  WIND_GRID_READ();
  check_first_snapshot(single_snapshots);
  WIND_FLOW_COEFFICIENTS();

  const int ny = wind_grid_ny, nx = wind_grid_nx;
  if (windpres_field_on) {
    wind_grid_u.allocate(ny, nx);
    wind_grid_v.allocate(ny, nx);
    for (qel::Array1<float>* a : {&wind_u0, &wind_v0, &wind_u1, &wind_v1}) a->allocate(nd);
  }
  if (pres_field_on) {
    pres_grid.allocate(ny, nx);
    for (qel::Array1<float>* a : {&pressatm, &pres0, &pres1, &dpatmx, &dpatmy}) a->allocate(nd);
  }

  // The snapshot loop starts from nothing read.
  wind_time0 = wind_time1 = pres_time0 = pres_time1 = -1.0f;
  wind_file_ended = pres_file_ended = field_reads_started = false;
  wind_snapshots = pres_snapshots = 0;
  wind_file_unit.close();
  pres_file_unit.close();
  if (kind == 0) {
    open_field_file(wind_file_unit, wind_file, true);
    if (pres_field_on) {
      check_pressure_grid();
      open_field_file(pres_file_unit, pres_file, true);
    }
  } else if (kind == 3 || single_file_kind()) {
    open_field_file(wind_file_unit, wind_file, false);
  }

  WINDPRESFIELD_EVAL();
}
