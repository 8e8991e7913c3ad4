// wave_sand_bay.h - the bay of storm_bay.h open to the tide on the west and
// coupled to waves from the sea, its sand moved by the waves too, for the
// program tests of the sediment books. Not part of the model.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "support/grid_fixtures.h"
#include "support/storm_bay.h"
#include "support/wave_cases.h"

namespace qel::test {

// One run of the bay with wave-driven sand.
// `grid`: "telescoping" (a telescoping file of the 30 x 8 cells of 100 m,
//   240 of them), or a mesh of the same squares, "quads" or cut into
//   "alternate" triangles (bay_mesh).
// The tide on the west string (M2 1 m, K1 0.25 m at 120 degrees), no river;
// the wave grid over the bay (30 x 8 cells of 100 m) steered every 0.25 h,
// a JONSWAP sea of Hs 1.5 m, Tp 8 s travelling east, breaking, radiation
// stress and the currents; LUND-VRAX sand of 0.2 mm (`classes` 2: 0.15 and
// 0.3 mm, half and half) with the wave-induced transport; two or three
// levels at `dt` s for `hours`; the water and sediment balances in the
// diagnostic file.
struct WaveSandBay {
  std::string grid = "telescoping";
  int classes = 1;
  bool three_level = false;
  int dt = 60;
  std::string hours = "6";
  int morph_factor = 1;
  int threads = 0;  // NUM_THREADS when above 0
};

// Writes the run's files into `dir` (a TempDir, or anything with write(name,
// text) and dir()); run.qelcards is its card file.
template <class Dir>
void write_wave_sand_bay(const Dir& dir, const WaveSandBay& c) {
  constexpr int nx = 30, ny = 8;
  std::string cards = "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n";
  std::vector<int> west;
  if (c.grid == "telescoping") {
    std::vector<TelCell> cells;
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        cells.push_back({100.0 * i - 50.0, 100.0 * j - 50.0, 100.0});
        if (i == 1) west.push_back(static_cast<int>(cells.size()));
      }
    dir.write("run.tel", tel_grid_of_cells("Wave bay", cells, [](const TelCell& t) { return bay_depth(t.x, t.y); }));
    cards += "TELESCOPING run.tel\n";
  } else {
    const Bay b = bay_mesh(c.grid == "quads" ? Cut::quads : Cut::alternate);
    dir.write("mesh.2dm", b.mesh);
    west = b.west;
    cards += "GRID_FILE mesh.2dm\n";
  }
  dir.write("run.bid", cell_strings_file({west}));

  const BeachCase waves{.ni = nx, .nj = ny, .dx = 100.0f, .hs = 1.5f, .tp = 8.0f, .spreading = 100.0f,
                        .ndir = 15, .nfreq = 15, .fmax = 0.5f,
                        .options = "1 1 1 1 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 1 0 0\n"};
  write_beach_case(dir.dir(), waves);
  std::string depth = std::to_string(nx) + " " + std::to_string(ny) + " 100.0\n";
  for (int j = ny; j >= 1; --j) {
    for (int i = 1; i <= nx; ++i) {
      char v[32];
      std::snprintf(v, sizeof v, "%s%.3f", i > 1 ? " " : "", bay_depth(100.0 * i - 50.0, 100.0 * j - 50.0));
      depth += v;
    }
    depth += "\n";
  }
  dir.write("depth.dat", depth);

  cards += "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 30\nWATER_BALANCE ON\nTEMPORAL_SCHEME " +
           std::string(c.three_level ? "THREE-LEVEL" : "TWO-LEVEL") + "\nHYDRO_TIMESTEP " + std::to_string(c.dt) +
           " sec\nDURATION_RUN " + c.hours + " hrs\nDURATION_RAMP 0.5 hrs\nTIME_LIST_1 1 0 " + c.hours +
           " 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
           "TRANS_OUT_TIMES_LIST 1\nWAVE_OUT_TIMES_LIST 1\n"
           "WAVE_SIM_FILE case.sim\nSTEERING_INTERVAL 0.25 hrs\n"
           "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
           "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
           "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
           "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA LUND-VRAX\n";
  cards += c.classes == 2 ? "SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.15 0.3\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n"
                          : "SEDIMENT_GRAIN_SIZE 0.2 mm\n";
  cards += "WAVE_INDUCED_SED_TRANS ON\nMORPH_ACCEL_FACTOR " + std::to_string(c.morph_factor) +
           "\nGLOBAL_SEDIMENT_BALANCE ON\n";
  if (c.threads > 0) cards += "NUM_THREADS " + std::to_string(c.threads) + "\n";
  dir.write("run.qelcards", cards + "END_PARAMETERS\n");
}

}  // namespace qel::test
