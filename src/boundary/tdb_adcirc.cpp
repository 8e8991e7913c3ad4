// tdb_adcirc.cpp - the ADCIRC-format tidal databases: a triangle grid of the
// database's region and a constituent file with, at every grid node, the
// amplitude and phase of each constituent for the level and for the two
// velocity components.
//
// Only the part of the grid around the boundary is used: the subgrid of the
// elements near the boundary points. The constituent file (hundreds of
// megabytes for a regional database) is read line by line, passing over the
// nodes outside the subgrid after their node number, and reading stops at the
// last subgrid node.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "RUN_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "boundary/tidal_database.h"
#include "grid/interp_mesh.h"
#include "io/adcirc_files.h"

using qel::text::free_field;
using qel::text::free_line;
using qel::text::ListCursor;
using qel::text::ListStatus;

namespace {

constexpr float deg2rad = 0.017453292f;
constexpr float rad2deg = 57.295776f;
// rad/s to deg/h: 180/pi * 3600.
constexpr float radps_to_degph = 206264.8f;

// The constituent file, one record (line) at a time.
class ConstituentFile {
 public:
  explicit ConstituentFile(std::string name) : name_(std::move(name)) {
    if (!qel::file_exists(name_)) DIAG_ERROR("Could not find tidal database file: ", name_);
    in_.open(name_, std::ios::binary);
    if (!in_) DIAG_ERROR("Could not find tidal database file: ", name_);
  }

  // The next record; a file that ends here is shorter than its counts.
  const std::string& next(const char* what) {
    if (!std::getline(in_, record_)) shape_error("  The file ends before " + std::string(what));
    if (!record_.empty() && record_.back() == '\r') record_.pop_back();
    ++line_;
    return record_;
  }

  // Reads the items from the next record alone.
  template <class... T>
  void read(const char* what, T&... items) {
    ListCursor c(next(what));
    if (!qel::text::read_ok(c.read_all(items...))) shape_error("  Could not read " + std::string(what));
  }

  // Reads 2 n reals (n pairs of amplitude and phase) after `skip` leading
  // items of the next record into pairs[0 .. 2n).
  void read_pairs(const char* what, int skip, int n, std::vector<float>& pairs) {
    ListCursor c(next(what));
    int dummy = 0;
    bool ok = true;
    for (int s = 0; s < skip && ok; ++s) ok = qel::text::read_ok(c.read(dummy));
    for (int v = 0; v < 2 * n && ok; ++v) ok = qel::text::read_ok(c.read(pairs[static_cast<size_t>(v)]));
    if (!ok) shape_error("  Could not read " + std::string(what));
  }

  [[noreturn]] void shape_error(const std::string& what) const {
    DIAG_ERROR("Problem reading tidal database file:", name_, what, "  Line: " + std::to_string(line_));
  }

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::ifstream in_;
  std::string record_;
  int line_ = 0;
};

[[noreturn]] void missing_node(const ConstituentFile& file, int node) {
  DIAG_ERROR("Problem reading tidal database file:", file.name(),
             "  Node " + std::to_string(node) + " of the database grid is missing from the file");
}

// Position in the file's list of the constituent named `name`, 0 when absent.
int file_position(const std::vector<std::string>& names, const std::string& name) {
  for (size_t c = 0; c < names.size(); ++c)
    if (names[c] == name) return static_cast<int>(c) + 1;
  return 0;
}

// A name as the file holds it: 6 characters at most, trailing blanks off.
std::string constituent_name(std::string name) {
  if (name.size() > 6) name.resize(6);
  return std::string(qel::trim_right(name));
}

// A + i P: the complex sum of weighted phasors into amplitude and phase (deg).
void phasor_to_amp_phase(float c, float s, float& amp, float& phase) {
  amp = std::sqrt(c * c + s * s);
  if (amp == 0.0f) {
    phase = 0.0f;
    return;
  }
  // The quotient can pass 1 by a rounding when one node carries all weight.
  phase = std::acos(std::clamp(c / amp, -1.0f, 1.0f)) * rad2deg;
  if (s < 0.0f) phase = 360.0f - phase;
}

void interpolate_pair(int npts, const qel::Array2<int>& icoef, const qel::Array2<float>& wcoef, int ncon,
                      const qel::Array2<float>& node_amp, const qel::Array2<float>& node_pha, qel::Array2<float>& amp,
                      qel::Array2<float>& pha) {
  for (int i = 1; i <= npts; ++i)
    for (int c = 1; c <= ncon; ++c) {
      float cs = 0.0f, sn = 0.0f;
      for (int m = 1; m <= icoef(0, i); ++m) {
        const int s = icoef(m, i);
        const float w = wcoef(m, i);
        const float a = node_amp(s, c);
        const float phi = node_pha(s, c) * deg2rad;
        cs += w * a * std::cos(phi);
        sn += w * a * std::sin(phi);
      }
      phasor_to_amp_phase(cs, sn, amp(i, c), pha(i, c));
    }
}

}  // namespace

void INTERP_TIDAL_CONSTITUENTS(int npts, const qel::Array2<int>& icoef, const qel::Array2<float>& wcoef, int /*nn_s*/,
                               int ncon, const qel::Array2<float>& nodeamp, const qel::Array2<float>& nodepha,
                               qel::Array2<float>& amp, qel::Array2<float>& pha, const tdb_velocity_arrays* node_vel,
                               const tdb_velocity_arrays* vel) {
  interpolate_pair(npts, icoef, wcoef, ncon, nodeamp, nodepha, amp, pha);
  if (node_vel == nullptr || vel == nullptr || npts < 1) return;
  interpolate_pair(npts, icoef, wcoef, ncon, *node_vel->u_amp, *node_vel->u_phase, *vel->u_amp, *vel->u_phase);
  interpolate_pair(npts, icoef, wcoef, ncon, *node_vel->v_amp, *node_vel->v_phase, *vel->v_amp, *vel->v_phase);
}

void READ_TIDAL_DATABASE_FILE(std::string_view tdbfile, int nn_s, const qel::Array1<int>& nodemap, int nreq,
                              const qel::Array1<std::string>& reqname, int& ncon, qel::Array1<std::string>& conname,
                              qel::Array1<float>& conspeed, qel::Array2<float>& nodeamp, qel::Array2<float>& nodepha,
                              const tdb_velocity_arrays* node_vel) {
  ConstituentFile file{std::string(qel::trim_right(tdbfile))};

  int n_file = 0;
  file.read("the number of constituents", n_file);
  if (n_file > tdb_max_constituents)
    DIAG_ERROR("Maximum number of constituents exceeded in", "Tidal Database File: " + file.name());
  if (n_file < 1) file.shape_error("  Number of constituents: " + std::to_string(n_file));

  // Constituent lines: angular frequency (rad/s), two values not used, name.
  std::vector<std::string> file_names(static_cast<size_t>(n_file));
  std::vector<float> file_speeds(static_cast<size_t>(n_file));
  for (int c = 0; c < n_file; ++c) {
    float frequency = 0.0f, unused1 = 0.0f, unused2 = 0.0f;
    std::string name;
    file.read("a constituent line", frequency, unused1, unused2, name);
    file_names[static_cast<size_t>(c)] = constituent_name(name);
    file_speeds[static_cast<size_t>(c)] = frequency * radps_to_degph;
  }
  int n_entries = 0;
  file.read("the number of nodes", n_entries);
  if (n_entries < 0) file.shape_error("  Number of nodes: " + std::to_string(n_entries));

  // Selection: every constituent in file order, or the requested names in
  // their order (a name the file lacks is left out).
  std::vector<int> selected;
  if (ncon == 0) {
    for (int c = 1; c <= n_file; ++c) selected.push_back(c);
  } else {
    for (int r = 1; r <= nreq; ++r) {
      const std::string want = constituent_name(reqname(r));
      const int c = file_position(file_names, want);
      if (c == 0) {
        DIAG_WARNING("Constituent " + qel::text::fmt_a(want + std::string(6, ' '), 6) + " missing", "  Skipping constinutent");
        continue;
      }
      selected.push_back(c);
    }
  }
  ncon = static_cast<int>(selected.size());
  conname.allocate(ncon);
  conspeed.allocate(ncon);
  for (int c = 1; c <= ncon; ++c) {
    conname(c) = file_names[static_cast<size_t>(selected[static_cast<size_t>(c - 1)] - 1)];
    conspeed(c) = file_speeds[static_cast<size_t>(selected[static_cast<size_t>(c - 1)] - 1)];
  }
  nodeamp.allocate(nn_s, ncon);
  nodepha.allocate(nn_s, ncon);
  nodeamp.fill(0.0f);
  nodepha.fill(0.0f);
  if (node_vel != nullptr)
    for (qel::Array2<float>* a : {node_vel->u_amp, node_vel->u_phase, node_vel->v_amp, node_vel->v_phase}) {
      a->allocate(nn_s, ncon);
      a->fill(0.0f);
    }

  // Node entries of three lines (level, u, v), in ascending node order. Each
  // wanted node is met once, in turn; reading stops at the last one.
  std::vector<float> level(2 * static_cast<size_t>(n_file)), u(level.size()), v(level.size());
  const int quarter = n_entries / 4;
  int k = 1, previous = 0;
  for (int i = 1; i <= n_entries; ++i) {
    const std::string& line_a = file.next("every node entry is read");
    int node = 0;
    {
      ListCursor c(line_a);
      if (!qel::text::read_ok(c.read(node))) file.shape_error("  Could not read the node number");
    }
    if (node <= previous) file.shape_error("  Node entries out of order: node " + std::to_string(node) + " after node " +
                                 std::to_string(previous));
    previous = node;
    if (quarter >= 1 && i % quarter == 0)
      qel::console_write_line("    Percent Read: " +
                              qel::text::fmt_f(100.0f * static_cast<float>(i) / static_cast<float>(n_entries), 5, 1));
    if (k <= nn_s && node > nodemap(k)) missing_node(file, nodemap(k));
    if (k <= nn_s && node == nodemap(k)) {
      {
        ListCursor c(line_a);
        bool ok = qel::text::read_ok(c.read(node));
        for (size_t m = 0; m < level.size() && ok; ++m) ok = qel::text::read_ok(c.read(level[m]));
        if (!ok) file.shape_error("  Could not read the level constituents of node " + free_field(node));
      }
      file.read_pairs("the u constituents", 0, n_file, u);
      file.read_pairs("the v constituents", 0, n_file, v);
      for (int c = 1; c <= ncon; ++c) {
        const size_t a = 2 * static_cast<size_t>(selected[static_cast<size_t>(c - 1)] - 1);
        nodeamp(k, c) = level[a];
        nodepha(k, c) = level[a + 1];
        if (node_vel != nullptr) {
          (*node_vel->u_amp)(k, c) = u[a];
          (*node_vel->u_phase)(k, c) = u[a + 1];
          (*node_vel->v_amp)(k, c) = v[a];
          (*node_vel->v_phase)(k, c) = v[a + 1];
        }
      }
      if (k == nn_s) return;
      ++k;
    } else {
      file.next("every node entry is read");
      file.next("every node entry is read");
    }
  }
  if (k <= nn_s) missing_node(file, nodemap(k));
}

void READ_ADCIRC_TIDAL_DATABASE(std::string_view dbname, std::string_view dbpath, int npts,
                                const qel::Array1<float>& xpts, const qel::Array1<float>& ypts, int nreq,
                                const qel::Array1<std::string>& reqname, int& ncon, qel::Array1<std::string>& conname,
                                qel::Array1<float>& conspeed, qel::Array2<float>& amp, qel::Array2<float>& pha,
                                const tdb_velocity_arrays* vel, const tdb_boundary_ref& ref) {
  // 1. The two files: the path, then the database's own file names.
  std::string stem;
  if (dbname.substr(0, 6) == "ZEMBRA") stem = "zembra";
  else if (dbname.substr(0, 9) == "KORVALINE") stem = "korvaline";
  const std::string path(qel::trim_right(dbpath));
  std::string grid_file, tdb_file;
  if (!stem.empty()) {
    // Both files first: a copy missing either learns both names at once.
    const std::string name(qel::trim_right(dbname.substr(0, stem.size())));
    const std::vector<std::string> files =
        tdb_required_files(name, path, {stem + ".grd", stem + ".tdb"}, ref,
                           name + " is two files: " + stem + ".grd (its triangle grid) and " + stem +
                               ".tdb (its constituents at the grid's nodes)",
                           {"Could not find ADCIRC grid file: ", "Could not find tidal database file: "});
    grid_file = files[0];
    tdb_file = files[1];
  }

  // 2. The database grid.
  qel::console_write_line(" Reading Tidal Database Grid ...");
  int ne = 0, nn = 0;
  qel::Array1<float> x, y, depth;
  qel::Array2<int> elem;
  READ_ADCIRC_GRID(grid_file, ne, nn, x, y, depth, elem);
  qel::console_write_line(free_line({"   Elements: ", ne, " Nodes: ", nn}));

  // 3. The box of the points, no margin.
  float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX;
  for (int i = 1; i <= npts; ++i) {
    xmin = std::min(xmin, xpts(i));
    xmax = std::max(xmax, xpts(i));
    ymin = std::min(ymin, ypts(i));
    ymax = std::max(ymax, ypts(i));
  }

  // 4. The subgrid: elements with a node in the box, and elements whose own
  // box meets it (a short boundary inside one large element has no node in
  // its box).
  qel::console_write_line(" Extracting Subgrid ...");
  int ne_s = 0, nn_s = 0;
  qel::Array1<float> xs, ys, ds;
  qel::Array2<int> elem_s;
  qel::Array1<int> nodemap;
  EXTRACT_SUBGRID(ne, nn, x, y, depth, elem, xmin, xmax, ymin, ymax, ne_s, nn_s, xs, ys, ds, elem_s, nodemap, true);
  qel::console_write_line(free_line({"   Elements: ", ne_s, " Nodes: ", nn_s}));
  x.deallocate();
  y.deallocate();
  depth.deallocate();
  elem.deallocate();
  if (npts > 0 && nn_s == 0)
    DIAG_ERROR("Boundary lies outside the tidal database grid", "  Boundary: " + ref.label,
               "  Grid file: " + grid_file,
               "  Points from x = " + free_field(xmin) + " to " + free_field(xmax) + ", y = " + free_field(ymin) +
                   " to " + free_field(ymax));

  // 5. The subgrid for inspection.
  if (FLOW_DATA::debug_mode)
    WRITE_ADCIRC_GRID(std::string(qel::trim_right(RUN_DATA::flow_path)) + "subgrid.grd", "Subgrid", ne_s, nn_s, xs,
                      ys, ds, elem_s);
  ds.deallocate();

  // 7. The constituents of the subgrid nodes.
  qel::console_write_line(" Reading Tidal Database: " + tdb_file);
  qel::Array2<float> nodeamp, nodepha, nodeuamp, nodeupha, nodevamp, nodevpha;
  const tdb_velocity_arrays node_vel{&nodeuamp, &nodeupha, &nodevamp, &nodevpha};
  READ_TIDAL_DATABASE_FILE(tdb_file, nn_s, nodemap, nreq, reqname, ncon, conname, conspeed, nodeamp, nodepha,
                           vel != nullptr ? &node_vel : nullptr);

  // 8. The element of each point and its linear weights. A point in no
  // element (beyond the database's coast or open edge) takes its nearest
  // node, whole.
  qel::Array2<int> icoef;
  qel::Array2<float> wcoef;
  icoef.allocate(0, 3, 1, npts);
  wcoef.allocate(3, npts);
  qel::console_write_line(" Calculating Interpolation Coefficients ...");
  TRI2PTS_COEF(ne_s, nn_s, xs, ys, elem_s, npts, xpts, ypts, 1.0e20f, icoef, wcoef);
  int n_nearest = 0;
  for (int i = 1; i <= npts; ++i)
    if (icoef(0, i) == 0) {
      icoef(0, i) = 1;
      wcoef(1, i) = 1.0f;
      ++n_nearest;
    }
  if (n_nearest > 0)
    DIAG_WARNING("Boundary cells outside the tidal database grid", "  Boundary: " + ref.label,
                 "  Cells: " + std::to_string(n_nearest), "  They take the values of the nearest database node");

  // 9. Amplitude and phase at the points.
  amp.allocate(npts, ncon);
  pha.allocate(npts, ncon);
  if (vel != nullptr)
    for (qel::Array2<float>* a : {vel->u_amp, vel->u_phase, vel->v_amp, vel->v_phase}) a->allocate(npts, ncon);
  qel::console_write_line(" Interpolating Tidal Constituents ...");
  INTERP_TIDAL_CONSTITUENTS(npts, icoef, wcoef, nn_s, ncon, nodeamp, nodepha, amp, pha,
                            vel != nullptr ? &node_vel : nullptr, vel);
}
