// Parent runs written by the nesting tests: a run of this model on a
// Cartesian grid (card file, XMDF grid, XMDF solution in the global-output
// layout) and an ADCIRC run on a lattice of triangles (grid, ".15" control
// file, ".63" levels and ".64" velocities), with fields given as functions
// of the world position and the time. Not part of the model.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"
#include "tdb_fixture.h"

namespace qel::test {

using level_field = std::function<float(float x, float y, double t)>;
using current_field = std::function<std::pair<float, float>(float x, float y, double t)>;

// The projection block both runs of a nesting test declare.
inline const std::string utm_block =
    "HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM UTM\n  COORDINATE_ZONE 18\n"
    "  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\n";

// A parent run of this model: ni x nj cells of `size` m from its origin,
// turned by the card angle (degrees, counter-clockwise), records at `hours`.
// The velocity field gives east and north components; the solution holds
// them along the parent's own axes, as the model writes them.
struct ParentRun {
  std::string name = "parent";
  int ni = 8, nj = 6;
  float size = 100.0f;
  float origin_x = 0.0f, origin_y = 0.0f, card_angle = 0.0f;
  std::string start = "2010-01-01 00:00:00";  // no start card when empty
  std::string label = "Simulation";
  std::vector<double> hours = {0, 1, 2, 3, 4, 5, 6};
  level_field level = [](float, float, double) { return 0.0f; };
  current_field current = [](float, float, double) { return std::make_pair(0.0f, 0.0f); };
  std::string extra_cards = utm_block;
  std::vector<int> cell_types;  // all ocean when empty

  // World centre of cell (i, j).
  std::pair<float, float> centre(int i, int j) const {
    const float a = (360.0f - card_angle) * 0.017453292f;
    const float xl = size * (static_cast<float>(i) - 0.5f), yl = size * (static_cast<float>(j) - 0.5f);
    return {origin_x + xl * std::cos(a) - yl * std::sin(a), origin_y + xl * std::sin(a) + yl * std::cos(a)};
  }
};

inline void write_parent_run(const TempDir& dir, const ParentRun& p) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "GRID_ORIGIN_X %.6f\nGRID_ORIGIN_Y %.6f\nGRID_ANGLE %.6f\n", p.origin_x, p.origin_y,
                p.card_angle);
  dir.write(p.name + ".qelcards", "QEL_VERSION 1.0\nSIMULATION_LABEL " + p.label +
                                      "\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n" + buf +
                                      (p.start.empty() ? "" : "STARTING_DATE_TIME " + p.start + "\n") + p.extra_cards + "END_PARAMETERS\n");
  GridFixture g;
  g.coords_i.clear();
  g.coords_j.clear();
  for (int i = 1; i <= p.ni; ++i) g.coords_i.push_back(p.size * static_cast<float>(i));
  for (int j = 1; j <= p.nj; ++j) g.coords_j.push_back(p.size * static_cast<float>(j));
  g.cell_types = p.cell_types.empty() ? std::vector<int>(static_cast<size_t>(p.ni * p.nj), 1) : p.cell_types;
  g.depth.assign(static_cast<size_t>(p.ni * p.nj), 5.0f);
  write_grid_file(dir.file(p.name + "_grid.h5"), g);

  const float a = (360.0f - p.card_angle) * 0.017453292f, ca = std::cos(a), sa = std::sin(a);
  std::vector<std::vector<float>> levels, currents;
  for (double t : p.hours) {
    std::vector<float> l, c;
    for (int j = 1; j <= p.nj; ++j)
      for (int i = 1; i <= p.ni; ++i) {
        const auto [x, y] = p.centre(i, j);
        l.push_back(p.level(x, y, t));
        const auto [ue, vn] = p.current(x, y, t);
        c.push_back(ue * ca + vn * sa);   // along the parent's x axis
        c.push_back(-ue * sa + vn * ca);  // along its y axis
      }
    levels.push_back(l);
    currents.push_back(c);
  }
  write_dataset(dir.file(p.name + "_sol.h5"), scalar_dataset(p.label + "/Water_Elevation", p.hours, levels));
  write_dataset(dir.file(p.name + "_sol.h5"), vector_dataset(p.label + "/Current_Velocity", p.hours, currents));
}

// An ADCIRC run on the lattice of nx x ny nodes `spacing` m apart from
// (x0, y0), records at `seconds`.
struct AdcircRun {
  std::string name = "adc";
  int nx = 9, ny = 7;
  float spacing = 100.0f, x0 = 0.0f, y0 = 0.0f;
  std::vector<double> seconds = {0, 3600, 7200, 10800, 14400, 18000, 21600};
  level_field level = [](float, float, double) { return 0.0f; };
  current_field current = [](float, float, double) { return std::make_pair(0.0f, 0.0f); };
};

inline void write_adcirc_run(const TempDir& dir, const AdcircRun& r) {
  AdcircDatabase d;
  for (int j = 0; j < r.ny; ++j)
    for (int i = 0; i < r.nx; ++i) d.nodes.push_back({r.x0 + r.spacing * i, r.y0 + r.spacing * j});
  for (int j = 0; j < r.ny - 1; ++j)
    for (int i = 0; i < r.nx - 1; ++i) {
      const int a = 1 + i + r.nx * j;
      d.elements.push_back({a, a + 1, a + 1 + r.nx});
      d.elements.push_back({a, a + 1 + r.nx, a + r.nx});
    }
  dir.write(r.name + ".grd", adcirc_grid_text(d));
  dir.write(r.name + ".15", "control file\n");
  std::string wl = "levels\nheader\n", vel = "velocities\nheader\n";
  for (double s : r.seconds) {
    wl += num(s) + " 1\n";
    vel += num(s) + " 1\n";
    for (size_t n = 0; n < d.nodes.size(); ++n) {
      const auto [x, y] = d.nodes[n];
      wl += std::to_string(n + 1) + " " + num(r.level(x, y, s / 3600.0)) + "\n";
      const auto [u, v] = r.current(x, y, s / 3600.0);
      vel += std::to_string(n + 1) + " " + num(u) + " " + num(v) + "\n";
    }
  }
  dir.write(r.name + ".63", wl);
  dir.write(r.name + ".64", vel);
}

}  // namespace qel::test
