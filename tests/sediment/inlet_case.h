// Test helper: tidal inlets under a veering storm wind and a passing low,
// on meshes of squares and triangles, run by the qel program. Not part of
// the model.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"

namespace qel::test {

// The weather of the tidal inlets below, a field of 9 x 5 nodes 425 by
// 200 m apart over x -300 .. 3,100 m, y -100 .. 700 m, hourly for 13 h
// (weather.txt): a wind of 25 m/s from the west veering 30 degrees an
// hour, and a low 15 hPa deep (2 km across) passing from west to east
// along y = 300 m, over the inlets from 3 to 8 h. Its cards, those of the
// sediment, the books and the sea's tide on string `sea` of the grid
// cards `grid` (M2 1.0 m, K1 0.25 m at 120 degrees).
template <class Dir>
std::string inlet_cards(const Dir& dir, const std::string& grid, const std::string& sea, double datum) {
  constexpr double pi = 3.14159265358979;
  std::ostringstream field;
  field.precision(9);
  for (int h = 0; h <= 13; ++h) {
    const double from = (270.0 + 30.0 * h) * pi / 180.0, u = -25.0 * std::sin(from), v = -25.0 * std::cos(from);
    const double centre = -4000.0 + 1000.0 * h;
    for (int row = 1; row <= 5; ++row)
      for (int col = 1; col <= 9; ++col) {
        const double x = -300.0 + 425.0 * (col - 1) - centre, y = 700.0 - 200.0 * (row - 1) - 300.0;
        field << u << ' ' << v << ' ' << 101325.0 - 1500.0 * std::exp(-(x * x + y * y) / (2000.0 * 2000.0)) << "\n";
      }
  }
  dir.write("weather.txt", field.str());
  std::ostringstream offset;
  offset << "    WSE_OFFSET " << datum << "\n";
  return "QEL_VERSION 1.0\n" + grid +
         "STARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\n"
         "WIND_PRESSURE_SINGLE_FILE weather.txt\nWIND_PRESSURE_GRID_PARAM 5 9 700 -300 200 425\n"
         "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nAVERAGE_LATITUDE 35\n"
         "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.12 mm\n"
         "GLOBAL_SEDIMENT_BALANCE ON\nWATER_BALANCE ON\nTIME_LIST_1 1 0 12.5 0.5\nMORPH_OUT_TIMES_LIST 1\n"
         "BOUNDARY_BEGIN\n  CELLSTRING " + sea + "\n  WSE_BEGIN\n"
         "    WSE_CONSTITUENTS TIDAL\n" + (datum != 0.0 ? offset.str() : std::string()) +
         "  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.25 120.0\n"
         "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";
}

// The bed of the inlet at (x, y), m below the datum: 5 m at the west side
// rising to 3 m at 1.2 km, a bar 1.8 m deep to 1.8 km cut by a channel
// 3 m deep for 150 <= y <= 450 m, then 2.5 m.
inline double inlet_depth(double x, double y) {
  if (x <= 1200.0) return 5.0 - 2.0 * x / 1200.0;
  if (x <= 1800.0) return y >= 150.0 && y <= 450.0 ? 3.0 : 1.8;
  return 2.5;
}

enum class InletCells { bands, triangles };

// A mesh of 30 x 6 squares of 100 m: squares cut in two triangles
// (`triangles`), or bands of five columns alternately squares and squares
// cut in two (`bands`), its nodes `depth(x, y)` m below the datum. `west`
// gets the elements of the first column whose centroid lies within 60 m
// of the west side; `east` those of the last column within 60 m of the
// east side whose centroid y passes `east_y` (none without it).
template <class Depth>
std::string bands_mesh(InletCells kind, Depth depth, std::vector<int>& west, std::vector<int>* east = nullptr,
                       bool (*east_y)(double) = nullptr) {
  const int nx = 30, ny = 6;
  const auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  int e = 0;
  const auto element = [&](double cx, double cy) {
    ++e;
    if (cx < 60.0) west.push_back(e);
    if (east != nullptr && cx > 100.0 * nx - 60.0 && east_y(cy)) east->push_back(e);
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const bool square = kind == InletCells::bands && (i / 5) % 2 == 0;
      const double x = 100.0 * i, y = 100.0 * j;
      if (square) {
        element(x + 50.0, y + 50.0);
        mesh << "E4Q " << e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' '
             << node(i, j + 1) << " 1\n";
      } else {
        element(x + 200.0 / 3.0, y + 100.0 / 3.0);
        mesh << "E3T " << e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << " 1\n";
        element(x + 100.0 / 3.0, y + 200.0 / 3.0);
        mesh << "E3T " << e << ' ' << node(i, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << " 1\n";
      }
    }
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      mesh << "ND " << node(i, j) << ' ' << 100 * i << ' ' << 100 * j << ' ' << depth(100.0 * i, 100.0 * j) << "\n";
  return mesh.str();
}

// The inlet on the mesh of `kind`, its nodes at the inlet's depths. The
// west elements hold the tide, a string of run.bid, or with `salt_sea` of
// strings.h5 bringing 30 ppt. mesh.2dm, the string and run.qelcards (then
// `cards`).
template <class Dir>
void write_inlet(const Dir& dir, InletCells kind, const std::string& cards, bool salt_sea = false) {
  std::vector<int> west;
  dir.write("mesh.2dm", bands_mesh(kind, inlet_depth, west));
  std::string sea = "run.bid 1";
  if (salt_sea) {
    write_xmdf_groups(dir.file("strings.h5"),
                      {{"Sea", west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}}});
    sea = "strings.h5 Sea";
  } else {
    dir.write("run.bid", bid_text({west}));
  }
  dir.write("run.qelcards", inlet_cards(dir, "GRID_FILE mesh.2dm\n", sea, 0.0) + cards + "END_PARAMETERS\n");
}

}  // namespace qel::test
