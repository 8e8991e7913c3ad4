// storm_sand.h - the storm bay with sand, for the program tests and the sweep
// of its sediment books (bench/storm_sand_books.sh): the closed storm lagoon
// and the gale over the open bay, on every grid kind. Not part of the model.
#pragma once

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/grid_fixtures.h"
#include "support/storm_bay.h"
#include "support/xmdf_fixture.h"

namespace qel::test {

// One run of the storm bay with sand.
// `kind` "lagoon": the bay (30 x 8 cells of 100 m, storm_bay.h) closed, 30
//   ppt, rain 10 and evaporation 3 mm/h, a storm of 30 m/s veering over it
//   with a low of 25 hPa crossing from x = -3 km with a cyclonic wind about
//   it, 40 N; van Rijn's sand, 0.08 mm at MF 10, 0.12 mm at MF 1.
// `kind` "gale": the bay open to the tide on the west (M2 1 m, K1 0.25 m at
//   120 degrees), 15 m^3/s of river into the channel at the east, the storm
//   field at 32 m/s with a low of 15 hPa, the equator; Exner's sand of 0.1 mm.
// `grid`: "swne", "alternate", "jittered", "quads", "mixed" (bay_mesh's
//   cuts), "telescoping" (200 m cells over the shelf joined to 100 m ones)
//   or "cartesian" (30 x 8 cells of 100 m). Two or three levels at `dt` s for
//   `hours`, the beds and the start's level `datum` m lower; the water and
//   sediment balances in the diagnostic file, the restart block at the end.
struct StormSand {
  std::string kind = "gale";
  std::string grid = "alternate";
  int morph_factor = 10;
  bool three_level = false;
  int dt = 600;
  double datum = 0.0;
  std::string hours = "24";
  int threads = 0;  // NUM_THREADS when above 0
};

// The level `datum` at `n` points (the nodes of a mesh, the cells of a grid).
inline std::string storm_sand_level(int n, double datum) {
  std::ostringstream level;
  level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << n << "\nNC " << n << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int c = 0; c < n; ++c) level << datum << "\n";
  return level.str() + "ENDDS\n";
}

// The bay on a telescoping grid: 4 x 4 cells of 200 m over the shelf (x 0
// to 800 m) joined 1:2 to 22 x 8 cells of 100 m (to 3 km); centres and
// sizes, the coarse cells first, row by row.
inline std::vector<TelCell> storm_sand_telescoping_cells() {
  std::vector<TelCell> cells;
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) cells.push_back({200.0 * i - 100.0, 200.0 * j - 100.0, 200.0});
  for (int j = 1; j <= 8; ++j)
    for (int i = 1; i <= 22; ++i) cells.push_back({750.0 + 100.0 * i, 100.0 * j - 50.0, 100.0});
  return cells;
}

// Its telescoping file (the depth at each centre, `datum` m lower), and the
// cells of the sea's string (the west column) and of the river's (the east
// column in the channel).
inline std::string storm_sand_telescoping(double datum, std::vector<int>& west, std::vector<int>& east) {
  const std::vector<TelCell> cells = storm_sand_telescoping_cells();
  for (size_t k = 0; k < cells.size(); ++k) {
    const TelCell& c = cells[k];
    if (c.x - c.size / 2 < 1e-6) west.push_back(static_cast<int>(k) + 1);
    if (c.x + c.size / 2 > 3000.0 - 1e-6 && std::fabs(c.y - bay_channel(3000.0)) < 110.0)
      east.push_back(static_cast<int>(k) + 1);
  }
  return tel_grid_of_cells("Storm bay", cells, [datum](const TelCell& c) {
    return double(static_cast<float>(bay_depth(c.x, c.y) - datum));
  });
}

// Writes the run's files into `dir` (a TempDir, or anything with write(name,
// text) and file(name)); run.qelcards is its card file.
template <class Dir>
void write_storm_sand(const Dir& dir, const StormSand& c) {
  constexpr int nx = 30, ny = 8;
  constexpr double size = 100.0;
  const bool lagoon = c.kind == "lagoon";
  if (!lagoon && c.kind != "gale") throw std::invalid_argument("storm sand: unknown kind " + c.kind);
  const double datum = c.datum;
  std::string cards = "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n";
  std::vector<int> west, east;
  int points = (nx + 1) * (ny + 1);  // of the level at the start: a mesh's nodes, a grid's cells
  if (c.grid == "telescoping") {
    dir.write("run.tel", storm_sand_telescoping(datum, west, east));
    points = static_cast<int>(storm_sand_telescoping_cells().size());
    cards += "TELESCOPING run.tel\n";
  } else if (c.grid == "cartesian") {
    points = nx * ny;
    for (int j = 1; j <= ny; ++j) {
      west.push_back(1 + nx * (j - 1));
      if (std::fabs(size * j - 50.0 - bay_channel(size * nx)) < 110.0) east.push_back(nx * j);
    }
    write_grid_file(dir.file("run_grid.h5"), uniform_grid(nx, ny, 100.0f, 100.0f, [datum](int i, int j) {
                      return static_cast<float>(bay_depth(100.0 * i - 50.0, 100.0 * j - 50.0) - datum);
                    }));
    cards += "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n";
  } else {
    const Cut cut = c.grid == "swne"        ? Cut::sw_ne
                    : c.grid == "alternate" ? Cut::alternate
                    : c.grid == "jittered"  ? Cut::jittered
                    : c.grid == "quads"     ? Cut::quads
                    : c.grid == "mixed"     ? Cut::mixed
                                            : throw std::invalid_argument("storm sand: unknown grid " + c.grid);
    const Bay b = bay_mesh(cut, datum);
    dir.write("mesh.2dm", b.mesh);
    cards += "GRID_FILE mesh.2dm\n";
    west = b.west;
    east = b.east;
  }
  if (datum != 0.0) {
    dir.write("ic.dat", storm_sand_level(points, datum));
    cards += "INITIAL_CONDITION_FILE ic.dat\n";
  }
  cards += "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE " + std::string(lagoon ? "40" : "0") +
           "\nWATER_BALANCE ON\nTEMPORAL_SCHEME " + (c.three_level ? "THREE-LEVEL" : "TWO-LEVEL") +
           "\nHYDRO_TIMESTEP " + std::to_string(c.dt) + " sec\nDURATION_RUN " + c.hours +
           " hrs\nDURATION_RAMP 1 hrs\nTIME_LIST_1 1 0 " + c.hours + " 1\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME " +
           c.hours + "\nWIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 6 9 1300 -500 400 500\n"
           "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n";
  const int field_hours = static_cast<int>(std::ceil(std::stod(c.hours))) + 2;
  if (lagoon) {
    dir.write("field.txt", bay_storm_field(field_hours, 30.0, 2500.0, -3000.0, 0.3));
    cards += "RAIN_VALUE 0.010 m/hr\nEVAPORATION_VALUE 0.003 m/hr\nCALC_SALINITY ON\nSALINITY_IC 30\n"
             "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nSED_TRAN_FORMULATION NET\n"
             "SEDIMENT_GRAIN_SIZE " + std::string(c.morph_factor == 1 ? "0.12" : "0.08") + " mm\n";
  } else {
    dir.write("field.txt", bay_storm_field(field_hours, 32.0));
    dir.write("run.bid", cell_strings_file({west, east}));
    std::ostringstream offset;
    offset << "    WSE_OFFSET " << datum << "\n";
    cards += "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n" +
             (datum != 0.0 ? offset.str() : std::string()) +
             "  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
             "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
             "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  FLUX_BEGIN\n    FLUX_VALUE 15.0 m^3/s\n  FLUX_END\n"
             "BOUNDARY_END\nCALC_SEDIMENT_TRANSPORT ON\nSED_TRAN_FORMULATION EXNER\nSEDIMENT_GRAIN_SIZE 0.1 mm\n";
  }
  cards += "MORPH_ACCEL_FACTOR " + std::to_string(c.morph_factor) + "\nGLOBAL_SEDIMENT_BALANCE ON\n";
  if (c.threads > 0) cards += "NUM_THREADS " + std::to_string(c.threads) + "\n";
  dir.write("run.qelcards", cards + "END_PARAMETERS\n");
}

}  // namespace qel::test
