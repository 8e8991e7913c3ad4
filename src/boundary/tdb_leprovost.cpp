// tdb_leprovost.cpp - the LeProvost and FES global tidal databases: one text
// grid file per constituent, amplitude (cm) and phase (deg) of the level at
// regularly spaced longitudes and latitudes, interpolated bilinearly to the
// boundary cells.
//
// A grid file: first and last longitude; first and last latitude; the two
// steps; nlon nlat; the missing values of amplitude and phase; then, row by
// row from the first latitude, blocks of 30 columns, each a record of 30
// amplitudes followed by a record of 30 phases (a record may run over several
// lines). FES2004 files address longitudes from lon0 - 360 and have two
// further lines after each row, not read.
//
// Rows are read in blocks of 30, so nlon must be 30 k or 30 k + 1; in the
// second form the last column is not in the file: it repeats the first, which
// only a grid spanning the whole globe can have.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "RUN_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "boundary/tidal_database.h"
#include "grid/cell_maps.h"

using qel::text::free_field;
using qel::text::free_line;

namespace {

constexpr float deg2rad = 0.017453292f;
constexpr float rad2deg = 57.29578f;
constexpr int block_columns = 30;

struct default_set {
  const char* prefix;
  std::initializer_list<const char*> names;
};

// The constituents of each database when the boundary lists none, tested in
// this order by the leading characters of the name.
const default_set default_sets[] = {
    {"FES95", {"M2", "S2", "N2", "K1", "O1", "2N2", "Q1", "K2"}},
    {"FES2004", {"M2", "S2", "N2", "K1", "M4", "O1", "2N2", "S1", "MM", "MF", "Q1", "P1", "K2"}},
    {"LEPROVOST", {"M2", "S2", "N2", "K1", "O1", "NU2", "MU2", "2N2", "Q1", "T2", "P1", "L2", "K2"}},
};

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// One constituent's grid in memory.
struct tide_grid {
  float lon0 = 0.0f, lon1 = 0.0f, lat0 = 0.0f, lat1 = 0.0f, dlon = 0.0f, dlat = 0.0f;
  int nlon = 0, nlat = 0;
  float undef_amp = 0.0f, undef_pha = 0.0f;
  bool global = false;       // the columns cover 360 degrees
  bool wraps = false;        // ... and column nlon + 1 would be column 1 (no repeated column)
  qel::Array2<float> amp;    // (nlon, nlat) cm
  qel::Array2<float> phase;  // (nlon, nlat) deg
};

bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

[[noreturn]] void shape_error(const qel::text::LineFile& in, const std::string& what) {
  DIAG_ERROR("Problem reading tidal database file:", in.name(), what, "  Line: " + std::to_string(in.line_number()));
}

template <class... T>
void read_record(qel::text::LineFile& in, const char* what, T&... items) {
  if (!qel::text::read_ok(qel::text::read_list(in, items...))) shape_error(in, std::string("  Could not read ") + what);
}

// One record of 30 values (it may run over several lines) into column
// i0 .. i0 + 29 of row j.
void read_block(qel::text::LineFile& in, const char* what, int i0, int j, qel::Array2<float>& a) {
  qel::text::ListCursor c(in);
  for (int i = i0; i < i0 + block_columns; ++i)
    if (!qel::text::read_ok(c.read(a(i, j)))) shape_error(in, std::string("  Could not read the ") + what);
}

// The header's counts size two grids before any value is read, so they are
// held against the file first: every row needs an amplitude and a phase
// block of 30 values per block of columns. Counts the file cannot hold stop
// here instead of sizing arrays beyond the memory; the values are counted on
// a copy, up to what the header asks for, so the file keeps its place.
// A value that is no number is left to the readers, which name its line.
void check_counts_fit(const qel::text::LineFile& in, int nlon, int nlat) {
  const long long need = 2LL * block_columns * (nlon / block_columns) * nlat;
  qel::text::LineFile rest = in;
  qel::text::ListCursor cursor(rest);
  long long found = 0;
  double value = 0.0;
  qel::text::ListStatus status = qel::text::ListStatus::ok;
  while (found < need && (status = cursor.read(value)) == qel::text::ListStatus::ok) ++found;
  if (found >= need || status != qel::text::ListStatus::end_of_file) return;
  DIAG_ERROR("Problem reading tidal database file:", in.name(),
             "  Columns: " + std::to_string(nlon) + ", rows: " + std::to_string(nlat) + " ask for " +
                 std::to_string(need) + " amplitudes and phases",
             "  The file holds " + std::to_string(found));
}

void read_grid(const std::string& file, bool fes2004, tide_grid& g) {
  qel::text::LineFile in;
  if (!in.open(file)) DIAG_ERROR("Could not find tidal database file: ", file);
  read_record(in, "the longitudes", g.lon0, g.lon1);
  read_record(in, "the latitudes", g.lat0, g.lat1);
  read_record(in, "the steps", g.dlon, g.dlat);
  read_record(in, "the counts", g.nlon, g.nlat);
  read_record(in, "the missing values", g.undef_amp, g.undef_pha);
  if (std::fabs(g.undef_amp - g.undef_pha) > 0.00001f) DIAG_ERROR("FATAL ERROR: UNDEFa <> UNDEFp", "  File: " + file);
  g.undef_pha = g.undef_amp;
  if (fes2004) {
    g.lon0 -= 360.0f;
    g.lon1 -= 360.0f;
  }

  // The shape the reading relies on.
  if (g.nlon < 2 || g.nlat < 1)
    shape_error(in, "  Columns: " + std::to_string(g.nlon) + ", rows: " + std::to_string(g.nlat) +
                        " (at least 2 columns and 1 row)");
  if (g.dlon == 0.0f || g.dlat == 0.0f) shape_error(in, "  A grid step is 0");
  const float step = std::fabs(g.dlon);
  g.wraps = near(static_cast<float>(g.nlon) * step, 360.0f, 0.01f * step);
  const bool repeats = near(static_cast<float>(g.nlon - 1) * step, 360.0f, 0.01f * step);
  g.global = g.wraps || repeats;
  const int rest = g.nlon % block_columns;
  if (rest != 0 && !(rest == 1 && repeats))
    shape_error(in, "  Columns: " + std::to_string(g.nlon) +
                        " (rows are read in blocks of 30: 30 k columns, or 30 k + 1 when the last repeats the first"
                        " on a grid of 360 degrees)");

  const int blocks = g.nlon / block_columns;
  check_counts_fit(in, g.nlon, g.nlat);
  g.amp.allocate(g.nlon, g.nlat);
  g.phase.allocate(g.nlon, g.nlat);
  for (int j = 1; j <= g.nlat; ++j) {
    for (int b = 0; b < blocks; ++b) {
      read_block(in, "amplitudes", b * block_columns + 1, j, g.amp);
      read_block(in, "phases", b * block_columns + 1, j, g.phase);
    }
    if (rest == 1) {
      g.amp(g.nlon, j) = g.amp(1, j);
      g.phase(g.nlon, j) = g.phase(1, j);
    }
    if (fes2004) {
      std::string skipped;
      for (int s = 0; s < 2; ++s)
        if (!in.read(skipped)) shape_error(in, "  The file ends before its last row");
    }
  }
}

// The two inspection files: every grid point with data in a window around the
// boundary, as longitude, latitude, value.
void write_inspection(const std::string& file, const tide_grid& g, const qel::Array2<float>& a, float undef, int i0,
                      int i1, int j0, int j1) {
  qel::TextUnit out;
  if (!out.open(file, qel::TextUnit::Mode::Write)) DIAG_ERROR("Could not create file: ", file);
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i)
      if (std::fabs(a(i, j) - undef) > 0.0001f)
        out.write_line(qel::text::list_line({g.lon0 + g.dlon * static_cast<float>(i - 1),
                                             g.lat0 + g.dlat * static_cast<float>(j - 1), a(i, j)}));
  out.close();
}

// The window of the inspection files: the boundary's grid intervals and 100
// more on each side, inside the grid.
void window(float vmin, float vmax, float v0, float dv, int n, int& lo, int& hi) {
  lo = static_cast<int>((vmin - v0) / dv + 1.0f) - 100;
  if (lo <= 0) lo = 1;
  hi = std::min(static_cast<int>((vmax - v0) / dv + 2.0f) + 100, n);
}

// A longitude on a global grid brought into its range by whole turns.
float into_range(const tide_grid& g, float lon) {
  if (!g.global) return lon;
  const float west = std::min(g.lon0, g.lon0 + g.dlon * static_cast<float>(g.nlon - 1));
  const float turns = std::floor((lon - west) / 360.0f);
  return lon - 360.0f * turns;
}

std::string cell_name(const tdb_boundary_ref& ref, int k) {
  if (ref.cells != nullptr && k <= ref.cells->ubound()) {
    return "  Cell: " + std::to_string(GRID_INPUT_CELL((*ref.cells)(k))) + " (position " + std::to_string(k) + " of the string)";
  }
  return "  Position in the string: " + std::to_string(k);
}

}  // namespace

std::string tdb_located_file(std::string_view name) {
  std::string file(qel::trim_right(name));
  if (qel::file_exists(file) || file.empty() || file.front() == '/' || file.front() == '\\') return file;
  const std::string beside = std::string(qel::trim_right(RUN_DATA::flow_path)) + file;
  return qel::file_exists(beside) ? beside : file;
}

namespace {

// "  PATH on line 14 of the card file, in the TIDAL_DATABASE_BEGIN block of
// line 12", or the card's absence ("  No TIDAL_DATABASE_PATH card in ...").
// Nothing when the block is not known.
OptText card_text(const bnd_card_place& card, std::string_view named, const bnd_card_place& block,
                  std::string& text) {
  if (block.line <= 0) return {};
  const std::string in_block = " block of line " + std::to_string(block.line);
  if (card.line > 0) {
    text = "  " + card.card + " on line " + std::to_string(card.line) + " of the card file, in the " + block.card +
           in_block;
  } else {
    text = "  No " + std::string(named) + " card in the " + block.card + in_block;
  }
  return text;
}

OptText boundary_text(const tdb_boundary_ref& ref, std::string& text) {
  if (ref.label.empty()) return {};
  text = "  Boundary: " + ref.label;
  return text;
}

bool absolute(std::string_view path) { return !path.empty() && (path.front() == '/' || path.front() == '\\'); }

}  // namespace

void tdb_invalid_name(std::string_view db_name, const tdb_boundary_ref& ref) {
  std::string card, boundary;
  DIAG_ERROR("Invalid Tidal Database Name", "  Name: " + std::string(qel::trim_right(db_name)),
             "  Known databases: LEPROVOST, FES952, FES2004, ZEMBRA, KORVALINE",
             card_text(ref.name_card, "TIDAL_DATABASE_NAME", ref.block, card), boundary_text(ref, boundary));
}

std::vector<std::string> tdb_required_files(std::string_view db_name, std::string_view db_path,
                                            const std::vector<std::string>& names, const tdb_boundary_ref& ref,
                                            std::string_view layout,
                                            const std::vector<std::string_view>& missing_lines) {
  const std::string path(qel::trim_right(db_path));
  std::vector<std::string> files;
  std::string missing;
  size_t first = names.size(), count = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    files.push_back(tdb_located_file(path + names[k]));
    if (qel::file_exists(files.back())) continue;
    if (first == names.size()) first = k;
    missing += (count++ == 0 ? "" : " ") + names[k];
  }
  if (count == 0) return files;

  // Where they were looked for: as the path names them, then (a relative
  // path) beside the card file.
  const std::string card_dir(qel::trim_right(RUN_DATA::flow_path));
  const bool beside = !absolute(path) && !card_dir.empty();
  const std::string shown = beside ? card_dir + path + names[first] : path + names[first];
  std::string looked;
  if (absolute(path)) looked = "  Looked for in " + path;
  else if (path.empty()) looked = "  Looked for in the working directory";
  else looked = "  Looked for in " + path + " from the working directory";
  if (beside) looked += ", then in " + card_dir + path + " beside the card file";

  const std::string name(qel::trim_right(db_name));
  std::string card, boundary;
  DIAG_ERROR(missing_lines[std::min(first, missing_lines.size() - 1)], shown,
             "  Files missing: " + std::to_string(count) + " of the " + std::to_string(names.size()) + " " + name +
                 " reads: " + missing,
             looked, card_text(ref.path_card, "TIDAL_DATABASE_PATH", ref.block, card), boundary_text(ref, boundary),
             "  " + std::string(layout));
}

void SELECT_TIDAL_DATABASE(std::string_view db_name, std::string_view db_path, int nbcells,
                           const qel::Array1<float>& x, const qel::Array1<float>& y, int nconst,
                           const qel::Array1<std::string>& cname, int& ndb, qel::Array1<std::string>& db_cname,
                           qel::Array2<float>& db_amp, qel::Array2<float>& db_phase, const tdb_boundary_ref& ref) {
  if (nconst != 0) {
    ndb = nconst;
    db_cname.allocate(ndb);
    for (int k = 1; k <= ndb; ++k) db_cname(k) = cname(k);
  } else {
    const default_set* set = nullptr;
    for (const default_set& s : default_sets)
      if (starts_with(db_name, s.prefix)) {
        set = &s;
        break;
      }
    if (set == nullptr) tdb_invalid_name(db_name, ref);
    ndb = static_cast<int>(set->names.size());
    db_cname.allocate(ndb);
    int k = 0;
    for (const char* name : set->names) db_cname(++k) = name;
  }
  db_amp.allocate(nbcells, ndb);
  db_phase.allocate(nbcells, ndb);
  READ_LEPROVOST_FES(db_path, db_name, nbcells, x, y, ndb, db_cname, db_amp, db_phase, ref);
}

void READ_LEPROVOST_FES(std::string_view db_path, std::string_view db_name, int nbcells, const qel::Array1<float>& x,
                        const qel::Array1<float>& y, int ndb, const qel::Array1<std::string>& db_cname,
                        qel::Array2<float>& db_amp, qel::Array2<float>& db_phase, const tdb_boundary_ref& ref) {
  const bool fes95 = starts_with(db_name, "FES95");
  const bool fes2004 = starts_with(db_name, "FES2004");
  const std::string suffix = fes95 ? ".fes95.2" : fes2004 ? "_fes2004.asc" : ".legi";
  const std::string path(qel::trim_right(db_path));
  const std::string name(qel::trim_right(db_name));

  // Every file first: a copy missing some learns their names at once.
  std::vector<std::string> names;
  for (int k = 1; k <= ndb; ++k) names.push_back(std::string(qel::trim_right(db_cname(k).substr(0, 3))) + suffix);
  const std::vector<std::string> files = tdb_required_files(
      name, path, names, ref,
      name + " holds one file per constituent: the path, the constituent's name (its first 3 letters), " + suffix);

  qel::console_write_line("Reading in Tidal Database File(s): ");
  tide_grid g;
  qel::Array1<float> lon(nbcells);
  for (int k = 1; k <= ndb; ++k) {
    const std::string short_name(qel::trim_right(db_cname(k).substr(0, 3)));
    const std::string& file = files[static_cast<size_t>(k - 1)];
    if (!qel::file_exists(file)) DIAG_ERROR("Could not find tidal database file: ", file);
    qel::console_write_line("  " + file);
    read_grid(file, fes2004, g);

    // The boundary in the grid's longitudes, every cell inside the grid
    // (before the box of the cells places the inspection window), and its
    // box.
    float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX;
    for (int c = 1; c <= nbcells; ++c) {
      lon(c) = into_range(g, x(c));
      const float fx = (lon(c) - g.lon0) / g.dlon;
      const float fy = (y(c) - g.lat0) / g.dlat;
      const bool inside = fx >= 0.0f && fy >= 0.0f && fy <= static_cast<float>(g.nlat - 1) && g.nlat >= 2 &&
                          (g.wraps ? fx < static_cast<float>(g.nlon) : fx <= static_cast<float>(g.nlon - 1));
      if (!inside)
        DIAG_ERROR("Boundary cell outside the tidal database grid", "  Boundary: " + ref.label, cell_name(ref, c),
                   "  Longitude: " + free_field(x(c)) + "  Latitude: " + free_field(y(c)), "  File: " + file);
      xmin = std::min(xmin, lon(c));
      xmax = std::max(xmax, lon(c));
      ymin = std::min(ymin, y(c));
      ymax = std::max(ymax, y(c));
    }

    if (nbcells > 0) {
      int i0, i1, j0, j1;
      window(xmin, xmax, g.lon0, g.dlon, g.nlon, i0, i1);
      window(ymin, ymax, g.lat0, g.dlat, g.nlat, j0, j1);
      const std::string stem = std::string(qel::trim_right(RUN_DATA::flow_path)) + name + "_" + short_name;
      write_inspection(stem + "_Amp.xyz", g, g.amp, g.undef_amp, i0, i1, j0, j1);
      write_inspection(stem + "_Pha.xyz", g, g.phase, g.undef_pha, i0, i1, j0, j1);
    }

    for (int c = 1; c <= nbcells; ++c) {
      // The grid interval of the cell: column i (and i2, its east neighbour,
      // column 1 after the last on a grid that wraps) and row j.
      const float fx = (lon(c) - g.lon0) / g.dlon;
      const float fy = (y(c) - g.lat0) / g.dlat;
      const int last_i = g.wraps ? g.nlon : g.nlon - 1;
      // A cell on the far edge of a grid that does not wrap lies in its last interval.
      const int i = std::min(static_cast<int>(fx + 1.0f), last_i);
      const int j = std::min(static_cast<int>(fy + 1.0f), g.nlat - 1);
      const int i2 = i == g.nlon ? 1 : i + 1;
      const float q = (lon(c) - (g.lon0 + g.dlon * static_cast<float>(i - 1))) / g.dlon;
      const float p = (y(c) - (g.lat0 + g.dlat * static_cast<float>(j - 1))) / g.dlat;

      const int ci[4] = {i, i2, i2, i};
      const int cj[4] = {j, j, j + 1, j + 1};
      float w[4] = {(1.0f - p) * (1.0f - q), q * (1.0f - p), p * q, p * (1.0f - q)};
      float sum = 0.0f;
      for (int m = 0; m < 4; ++m) {
        // A corner counts only when both its values are data.
        if (g.amp(ci[m], cj[m]) == g.undef_amp || g.phase(ci[m], cj[m]) == g.undef_amp) w[m] = 0.0f;
        sum += w[m];
      }
      // No data carries weight (land all around): the cell is marked missing
      // and takes the values of a neighbour of its boundary (set-up).
      if (sum <= 1.0e-10f) {
        db_amp(c, k) = tdb_missing_amplitude;
        db_phase(c, k) = 0.0f;
        continue;
      }
      float cs = 0.0f, sn = 0.0f;
      for (int m = 0; m < 4; ++m) {
        const float a = g.amp(ci[m], cj[m]);
        const float phi = g.phase(ci[m], cj[m]) * deg2rad;
        cs += w[m] / sum * a * std::cos(phi);
        sn += w[m] / sum * a * std::sin(phi);
      }
      const float r = std::sqrt(cs * cs + sn * sn);
      float phase = r > 1.0e-6f ? std::acos(std::clamp(cs / r, -1.0f, 1.0f)) * rad2deg : 0.0f;
      if (sn < 0.0f) phase = 360.0f - phase;
      db_amp(c, k) = r / 100.0f;
      db_phase(c, k) = phase;
    }
  }
}
