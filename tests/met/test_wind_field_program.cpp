// Wind and pressure field files through the qel program: fields linear in
// space and time come out exact in the wind and pressure outputs (a single
// file on a turned grid, fixed-column files in geographic coordinates on a
// UTM grid, a fleet file), a uniform wind sets up the water surface of a
// closed basin with the slope of its stress, the same outputs on one and on
// four threads, and each wrong file ends the run with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_format.h"
#include "flow/basin_program.h"
#include "met/wind_drag.h"
#include "output/h5_read.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"
#include "wind_field_fixture.h"

namespace h5 = qel::test::h5;
using qel::test::ow_header_line;
using qel::test::OwHeaderText;
using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {

// A closed basin of ni x nj cells of `size` m, `depth` m deep, the input
// cells `land` inactive, and its card file run.qelcards: grid cards, outputs
// of the wind, pressure and water level and current every half hour, and
// `cards`.
template <class Dir>
void write_basin(const Dir& dir, int ni, int nj, float depth, const std::string& cards, float size = 100.0f,
                 const std::vector<int>& land = {}, const std::vector<float>& depths = {}) {
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= ni; ++i) grid.coords_i.push_back(size * i);
  for (int j = 1; j <= nj; ++j) grid.coords_j.push_back(size * j);
  grid.cell_types = std::vector<int>(static_cast<size_t>(ni * nj), 1);
  for (int c : land) grid.cell_types[static_cast<size_t>(c - 1)] = 0;
  grid.depth = depths.empty() ? std::vector<float>(static_cast<size_t>(ni * nj), depth) : depths;
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
                            "TIME_LIST_1 1 0 100 0.5\nWIND_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
                            "ATM_PRES_OUTPUT ON\n" +
                                cards + "END_PARAMETERS\n");
}

// The same basin as the text of a 2dm mesh of ni x nj squares of `size` m,
// `depth` m deep (or `node_depth` of the node column from 0), each square a
// quad (corners 4) or cut into two triangles along its south-west /
// north-east diagonal (corners 3; the squares `crossed` along the other), the
// squares `land` (numbered as the cells of the grid) left out; `centroids`
// takes the centroid of each element in the order of the mesh.
std::string mesh_basin_text(int ni, int nj, float depth, int corners, float size, const std::vector<int>& land,
                            std::vector<std::pair<double, double>>& centroids,
                            const std::function<float(int)>& node_depth = nullptr,
                            const std::vector<int>& crossed = {}) {
  std::ostringstream mesh;
  mesh.precision(12);
  mesh << "MESH2D\n";
  auto node = [&](int i, int j) { return 1 + i + j * (ni + 1); };
  centroids.clear();
  int e = 0;
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i) {
      if (std::find(land.begin(), land.end(), 1 + i + ni * j) != land.end()) continue;
      const double x = size * i, y = size * j;
      if (corners == 4) {
        mesh << "E4Q " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' '
             << node(i, j + 1) << " 1\n";
        centroids.emplace_back(x + 0.5 * size, y + 0.5 * size);
      } else if (std::find(crossed.begin(), crossed.end(), 1 + i + ni * j) != crossed.end()) {
        mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i, j + 1) << " 1\n";
        mesh << "E3T " << ++e << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << " 1\n";
        centroids.emplace_back(x + size / 3.0, y + size / 3.0);
        centroids.emplace_back(x + 2.0 * size / 3.0, y + 2.0 * size / 3.0);
      } else {
        mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << " 1\n";
        mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << " 1\n";
        centroids.emplace_back(x + 2.0 * size / 3.0, y + size / 3.0);
        centroids.emplace_back(x + size / 3.0, y + 2.0 * size / 3.0);
      }
    }
  for (int j = 0; j <= nj; ++j)
    for (int i = 0; i <= ni; ++i)
      mesh << "ND " << node(i, j) << ' ' << size * i << ' ' << size * j << ' ' << (node_depth ? node_depth(i) : depth)
           << "\n";
  return mesh.str();
}

// Writes the mesh `text` and its card file, as write_basin's.
template <class Dir>
void write_mesh_basin(const Dir& dir, const std::string& text, const std::string& cards) {
  dir.write("mesh.2dm", text);
  dir.write("run.qelcards", "GRID_FILE mesh.2dm\n"
                            "TIME_LIST_1 1 0 100 0.5\nWIND_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
                            "ATM_PRES_OUTPUT ON\n" +
                                cards + "END_PARAMETERS\n");
}

template <class Dir>
qel::test::ProgramResult run(const Dir& dir) {
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// Output values of a dataset of the solution file: value(step, cell, component).
struct Output {
  std::vector<double> times;
  std::vector<float> values;
  int ncells = 0, ncomp = 1;
  Output(const std::string& file, const std::string& name) {
    const std::string path = "/Simulation/" + name;
    times = h5::values<double>(file, path + "/Times");
    values = h5::values<float>(file, path + "/Values");
    const std::vector<hsize_t> d = h5::dims(file, path + "/Values");
    ncells = static_cast<int>(d.at(1));
    ncomp = d.size() > 2 ? static_cast<int>(d[2]) : 1;
  }
  float at(size_t step, int cell, int comp = 0) const {
    return values.at((step * static_cast<size_t>(ncells) + static_cast<size_t>(cell - 1)) * ncomp + comp);
  }
};

// Centre of input cell c of an ni-column grid in the grid's own frame.
float local_x(int c, int ni) { return 100.0f * static_cast<float>((c - 1) % ni) + 50.0f; }
float local_y(int c, int ni) { return 100.0f * static_cast<float>((c - 1) / ni) + 50.0f; }

}  // namespace

TEST(WindFieldProgram, LinearSingleFileFieldIsExactOnATurnedGridOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // The grid turned 30 degrees about (1000, 2000); the field grid, 12 x 12
  // nodes 100 m apart from (600, 2900), covers it in world coordinates.
  // Hourly snapshots, linear in x and y, and in time between snapshots.
  auto U = [](int k, float x, float y) { return (1.0f + 0.5f * k) * (2.0f + 0.004f * (x - 1000.0f) - 0.002f * (y - 2000.0f)); };
  auto V = [](int k, float x, float y) { return (1.0f - 0.25f * k) * (-3.0f + 0.001f * (x - 1000.0f) + 0.003f * (y - 2000.0f)); };
  auto P = [](int k, float x, float y) { return 101000.0f + 20.0f * k + 0.1f * (x - 1000.0f) + 0.2f * (y - 2000.0f); };
  std::ostringstream field;
  field.precision(9);
  for (int k = 0; k <= 3; ++k)
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j) {
        const float x = 600.0f + 100.0f * static_cast<float>(j - 1), y = 2900.0f - 100.0f * static_cast<float>(i - 1);
        field << U(k, x, y) << ' ' << V(k, x, y) << ' ' << P(k, x, y) << '\n';
      }
  const float a = 30.0f * 3.14159265f / 180.0f;
  std::vector<float> outputs[2];
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    dir.write("field.txt", field.str());
    write_basin(dir, 6, 4, 5.0f,
                "NUM_THREADS " + std::to_string(threads) +
                    "\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 2 hrs\nRAMP_DURATION 0.5 hrs\n"
                    "GRID_ANGLE 330\nGRID_ORIGIN_X 1000\nGRID_ORIGIN_Y 2000\n"
                    "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 12 12 2900 600 100 100\n"
                    "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n");
    const auto result = run(dir);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const Output wind(dir.file("run_sol.h5"), "Wind_Velocity");
    const Output pres(dir.file("run_sol.h5"), "Atm_Pressure");
    ASSERT_EQ(wind.times, (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}));
    for (size_t s = 1; s < wind.times.size(); ++s) {  // after the ramp
      const float t = static_cast<float>(wind.times[s]);
      const int k = std::min(static_cast<int>(t), 2);
      const float w = t - static_cast<float>(k);
      for (int c = 1; c <= 24; ++c) {
        const float xl = local_x(c, 6), yl = local_y(c, 6);
        const float x = 1000.0f + xl * std::cos(a) - yl * std::sin(a);
        const float y = 2000.0f + xl * std::sin(a) + yl * std::cos(a);
        const float u = (1 - w) * U(k, x, y) + w * U(k + 1, x, y);
        const float v = (1 - w) * V(k, x, y) + w * V(k + 1, x, y);
        EXPECT_NEAR(wind.at(s, c, 0), u * std::cos(a) + v * std::sin(a), 3e-5f) << t << " cell " << c;
        EXPECT_NEAR(wind.at(s, c, 1), -u * std::sin(a) + v * std::cos(a), 3e-5f) << t << " cell " << c;
        EXPECT_NEAR(pres.at(s, c), (1 - w) * P(k, x, y) + w * P(k + 1, x, y), 0.02f) << t << " cell " << c;
      }
    }
    outputs[threads == 1 ? 0 : 1] = wind.values;
    outputs[threads == 1 ? 0 : 1].insert(outputs[threads == 1 ? 0 : 1].end(), pres.values.begin(), pres.values.end());
    const Output wse(dir.file("run_sol.h5"), "Water_Elevation");
    outputs[threads == 1 ? 0 : 1].insert(outputs[threads == 1 ? 0 : 1].end(), wse.values.begin(), wse.values.end());
  }
  ASSERT_EQ(outputs[0].size(), outputs[1].size());
  EXPECT_EQ(std::memcmp(outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof(float)), 0);
}

TEST(WindFieldProgram, FixedColumnFilesInGeographicCoordinatesOnAUtmGrid) {
  // A 6 x 4 grid in UTM zone 17 near 81 W, 27 N; the fixed-column files
  // cover it with 5 x 5 nodes a quarter degree apart. Uniform in space, the
  // hourly snapshots change linearly: u = 2 + t, v = -1 + 0.5 t m/s and
  // 1010 + 2 t millibar.
  TempDir dir;
  std::string wind = "Oceanweather WIN/PRE Format\n", pres = wind;
  for (int k = 0; k <= 3; ++k) {
    OwHeaderText h;
    h.ny = h.nx = 5;
    h.dx = h.dy = "0.2500";
    h.ysouth = "26.500";
    h.xwest = "-81.50";
    h.date = "201003010" + std::to_string(k) + "00";
    wind += ow_header_line(h) + "\n" + qel::test::value_lines(std::vector<float>(25, 2.0f + k)) +
            qel::test::value_lines(std::vector<float>(25, -1.0f + 0.5f * k));
    pres += ow_header_line(h) + "\n" + qel::test::value_lines(std::vector<float>(25, 1010.0f + 2.0f * k));
  }
  dir.write("storm.win", wind);
  dir.write("storm.pre", pres);
  write_basin(dir, 6, 4, 5.0f,
              "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 2 hrs\nRAMP_DURATION 0.5 hrs\n"
              "STARTING_DATE_TIME 2010-03-01 00:00:00\n"
              "HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM UTM\n  COORDINATE_ZONE 17\n"
              "  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\nAVERAGE_LATITUDE 27\n"
              "GRID_ORIGIN_X 500000\nGRID_ORIGIN_Y 2986000\n"
              "OCEANWEATHER_WIND_FILE storm.win\nOCEANWEATHER_PRES_FILE storm.pre\n");
  const auto result = run(dir);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.find("No wind grid cell found"), std::string::npos) << result.output;
  const Output w(dir.file("run_sol.h5"), "Wind_Velocity");
  const Output p(dir.file("run_sol.h5"), "Atm_Pressure");
  for (size_t s = 1; s < w.times.size(); ++s) {
    const float t = static_cast<float>(w.times[s]);
    for (int c = 1; c <= 24; ++c) {
      EXPECT_NEAR(w.at(s, c, 0), 2.0f + t, 2e-6f * 4) << t << " cell " << c;
      EXPECT_NEAR(w.at(s, c, 1), -1.0f + 0.5f * t, 2e-6f * 4) << t << " cell " << c;
      EXPECT_NEAR(p.at(s, c), 100.0f * (1010.0f + 2.0f * t), 0.05f) << t << " cell " << c;
    }
  }
}

TEST(WindFieldProgram, FleetFileUniformAndLinearInTime) {
  // Four nodes around the basin, hourly from the start; the wind from the
  // west (270 degrees) at 4 + 2 t m/s blows along +x.
  TempDir dir;
  std::string fleet;
  for (int k = 0; k <= 3; ++k) {
    fleet += "201003010" + std::to_string(k) + "\n";
    for (int n = 0; n < 4; ++n) fleet += std::to_string(4 + 2 * k) + "\n";
    for (int n = 0; n < 4; ++n) fleet += "270\n";
  }
  dir.write("fleet.txt", fleet);
  write_basin(dir, 6, 4, 5.0f,
              "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 2 hrs\nRAMP_DURATION 0.5 hrs\n"
              "STARTING_DATE_TIME 2010-03-01 00:00:00\n"
              "WIND_FLEET_FILE fleet.txt\nWIND_GRID_PARAMETERS 2 2 1000 -500 1500 1500\n"
              "WIND_TIME_INCREMENT 1 hrs\n");
  const auto result = run(dir);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const Output w(dir.file("run_sol.h5"), "Wind_Velocity");
  ASSERT_EQ(w.times.size(), 5u);
  for (size_t s = 1; s < w.times.size(); ++s) {
    const float t = static_cast<float>(w.times[s]);
    for (int c = 1; c <= 24; ++c) {
      EXPECT_NEAR(w.at(s, c, 0), 4.0f + 2.0f * t, 1e-5f) << t << " cell " << c;
      EXPECT_NEAR(w.at(s, c, 1), 0.0f, 1e-5f) << t << " cell " << c;
    }
  }
}

TEST(WindFieldProgram, UniformWindSetsUpTheSlopeOfItsStressOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // A closed basin 2 km long, 5 m deep; 15 m/s from the west, ramped over 3 h
  // so that hardly any seiche is excited. At rest the surface slope balances
  // the stress: d(eta)/dx = tau / (g h), tau = rhoa/rhow Cd(W) W^2.
  const std::string field = "15 0 101325\n15 0 101325\n15 0 101325\n15 0 101325\n";
  std::vector<float> wse[2];
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    dir.write("field.txt", field);
    write_basin(dir, 20, 3, 5.0f,
                "NUM_THREADS " + std::to_string(threads) +
                    "\nHYDRO_TIMESTEP 120 sec\nDURATION_RUN 4 hrs\nRAMP_DURATION 3 hrs\n"
                    "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 2 2 1000 -1000 2000 4000\n"
                    "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n");
    const auto result = run(dir);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const Output eta(dir.file("run_sol.h5"), "Water_Elevation");
    const size_t last = eta.times.size() - 1;
    ASSERT_DOUBLE_EQ(eta.times[last], 4.0);
    // Least-squares slope along the middle row (cells 21..40), x = 50..1950 m.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 1; i <= 20; ++i) {
      const double x = 100.0 * i - 50.0, y = eta.at(last, 20 + i);
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    const double slope = (20 * sxy - sx * sy) / (20 * sxx - sx * sx);
    const double tau = 0.0012 * WIND_DRAG_CD(15.0f) * 15.0 * 15.0;
    EXPECT_NEAR(slope, tau / (9.81 * 5.0), 0.02 * tau / (9.81 * 5.0));
    wse[threads == 1 ? 0 : 1] = eta.values;
  }
  ASSERT_EQ(wse[0].size(), wse[1].size());
  EXPECT_EQ(std::memcmp(wse[0].data(), wse[1].data(), wse[0].size() * sizeof(float)), 0);

  // A closed mesh of 60 x 3 squares of 500 m, 10 m deep, under 20 m/s from
  // the west, started at its set-up, tau / (g h) (x - 15 km), the wind whole,
  // 12 h: the basin stands still at its set-up, as triangles (the squares cut
  // south-west / north-east, so that a triangle in the south-eastern and the
  // north-western corner has two wall faces, or those two squares cut the
  // other way) and as quads, on the equator and at 30.5 N, at 0 and 100 m
  // below the datum. Every element below 2e-3 m/s, every face below 5 m^3/s
  // (the quads keep 5e-4 m/s and 2.3 m^3/s from the start's departure from
  // the discrete balance), the slope of the levels between 10 and 20 km
  // tau / (g h) to 0.1 %. The Gauss gradient of a corner triangle is formed
  // by one face: carried to its wall faces with its own gradient, the part
  // along that face was never formed, and the corner triangles ran at 0.38
  // m/s with loops of up to 283 m^3/s through the faces of the basin's ends;
  // with no triangle of two walls, the face between the corner triangle and
  // its neighbour, the line of their centres along the level's contours,
  // was clamped to the cells' level, 0.24 m/s and 259 m^3/s.
  const double cd = WIND_DRAG_CD(20.0f), tau = 0.0012 * cd * 20.0 * 20.0, slope = tau / (9.81 * 10.0);
  struct MeshCase {
    const char* name;
    int corners;
    bool crossed;  // the corner squares with two walls' triangles cut the other way
    const char* latitude;
    const char* scheme;
    int step;      // s
    double datum;  // m
    bool four_threads;
  };
  const MeshCase mesh_cases[] = {
      {"triangles at 30.5 N", 3, false, "30.5", "TWO-LEVEL", 300, 0.0, true},
      {"triangles cut the other way in two corners at 30.5 N", 3, true, "30.5", "TWO-LEVEL", 300, 0.0, false},
      {"quads at 30.5 N", 4, false, "30.5", "TWO-LEVEL", 300, 0.0, false},
      {"triangles at -100 m, three levels", 3, false, "0", "THREE-LEVEL", 300, -100.0, false},
      {"triangles cut the other way in two corners at -100 m at 600 s", 3, true, "0", "TWO-LEVEL", 600, -100.0, false},
      {"quads at -100 m at 30 s, three levels", 4, false, "0", "THREE-LEVEL", 30, -100.0, false},
      {"triangles at 30.5 N at 30 s, three levels", 3, false, "30.5", "THREE-LEVEL", 30, 0.0, false},
      {"triangles cut the other way in two corners at 30.5 N at 600 s, three levels", 3, true, "30.5", "THREE-LEVEL",
       600, 0.0, false},
  };
  for (const MeshCase& c : mesh_cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<double, double>> centroids;
    const std::vector<int> crossed = c.crossed ? std::vector<int>{60, 121} : std::vector<int>{};
    const std::string mesh =
        mesh_basin_text(60, 3, static_cast<float>(10.0 - c.datum), c.corners, 500.0f, {}, centroids, nullptr, crossed);
    const int n = static_cast<int>(centroids.size());
    std::ostringstream level;
    level.precision(9);
    level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND 244\nNC 244\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
    for (int k = 0; k < 244; ++k) level << c.datum + slope * (500.0 * (k % 61) - 15000.0) << "\n";
    level << "ENDDS\n";
    std::vector<float> stored[2];
    for (const int threads : {1, 4}) {
      if (threads == 4 && !c.four_threads) break;
      SCOPED_TRACE(threads);
      TempDir dir;
      dir.write("speed.xys", "XYS 1 2\n0 20\n200 20\n");
      dir.write("direction.xys", "XYS 2 2\n0 270\n200 270\n");
      dir.write("ic.dat", level.str());
      write_mesh_basin(dir, mesh,
                       "NUM_THREADS " + std::to_string(threads) + "\nWIND_SPEED_CURVE speed.xys\n"
                           "WIND_DIRECTION_CURVE direction.xys\nINITIAL_CONDITION_FILE ic.dat\n"
                           "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE " + std::string(c.latitude) +
                           "\nTEMPORAL_SCHEME " + c.scheme + "\nHYDRO_TIMESTEP " + std::to_string(c.step) +
                           " sec\nDURATION_RUN 12 hrs\nHOT_START_TIME 12\nWATER_BALANCE ON\n");
      const auto result = run(dir);
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      EXPECT_NE(diag.find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"), std::string::npos);
      EXPECT_LT(std::fabs(qel::test::last_balance(diag).percent), 1e-5);
      const std::string hot = dir.file("Hot_Start.h5");
      const auto u = h5::values<float>(hot, "/Restart/Flow/u"), v = h5::values<float>(hot, "/Restart/Flow/v");
      const auto p = h5::values<float>(hot, "/Restart/Flow/p"), prem = h5::values<float>(hot, "/Restart/Flow/prem");
      const auto flux = h5::values<float>(hot, "/Restart/Flow/flux");
      ASSERT_GE(p.size(), static_cast<size_t>(n));
      float fastest = 0.0f, largest = 0.0f;
      for (int i = 0; i < n; ++i) fastest = std::max(fastest, std::hypot(u[i], v[i]));
      for (const float q : flux) largest = std::max(largest, std::fabs(q));
      EXPECT_LT(fastest, 2e-3f);
      EXPECT_LT(largest, 5.0f);
      // Least-squares slope of the elements' levels between 10 and 20 km.
      double sx = 0, sy = 0, sxx = 0, sxy = 0, m = 0;
      for (int i = 0; i < n; ++i) {
        const double x = centroids[i].first;
        if (x < 10000.0 || x > 20000.0) continue;
        const double y = (double(p[i]) + prem[i]) / 9.81;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        m += 1;
      }
      EXPECT_NEAR((m * sxy - sx * sy) / (m * sxx - sx * sx) / slope, 1.0, 0.001);
      std::vector<float>& kept = stored[threads == 1 ? 0 : 1];
      for (const std::vector<float>* part : {&u, &v, &p, &prem, &flux}) kept.insert(kept.end(), part->begin(), part->end());
    }
    if (!c.four_threads) continue;
    ASSERT_EQ(stored[0].size(), stored[1].size());
    EXPECT_EQ(std::memcmp(stored[0].data(), stored[1].data(), stored[0].size() * sizeof(float)), 0);
  }
}

// Closed basins of 500 m cells, 5 m deep, under a uniform atmospheric
// pressure gradient (no wind) or a uniform wind stress (no pressure
// gradient), run for 12 h, ramped over three hours from rest at 0 m or
// started at the rest level with the forcing whole. At rest the surface
// slope balances the forcing.
//
// Under a pressure field the water stands at -P/(rho g) plus a constant in
// every cell, walls and islands included: the pressure's force is formed by
// the operator of the water level's, with its wall and dry-cell faces, and
// the face fluxes see both, so that level is a rest state of the discrete
// equations on any coastline. A basin of 20 x 4 cells under 0.1 Pa/m
// eastward stands 0.1 * 500 / (rho g) lower in each column than in the one
// west of it, to 0.1 % at every column; a basin of 20 x 8 cells around an
// island of columns 8 to 12 and rows 3 to 5, under 0.1 Pa/m eastward or
// 0.07 + 0.07 Pa/m north-eastward, stands within 1e-5 m of that level; and
// started there, each is still to 1.5e-6 m/s at 12 h, on the equator and at
// 30.5 N, under either scheme. (The gradient was formed by another operator
// at the walls and smoothed: the step across each wall cell's inner face was
// 1.0558 times the balance, a current of 1.3e-3 m/s stood in a corner at
// 30.5 N, and around the island 3.6e-3 m/s went round under the eastward
// gradient and 9.3e-3 m/s and growing under the north-eastward one.) A
// ramped run keeps what its start left: at 30.5 N the water columns the
// set-down stretched and squeezed keep their spin, 1.5e-4 m/s in the long
// basin at 12 h whatever the step (from 60 to 600 s), and around the island
// a circulation of 7e-5 m/s stays after any seiche there (one released
// from a tilted level with no forcing keeps 3.7e-4 m/s); their currents
// fall between 6 and 12 h.
//
// Under a uniform stress the wall cell's own water-level gradient takes the
// wall face at the cell's level: between two water cells the step is the
// balance to 0.5 %, but across the face between a wall cell and its
// neighbour it is 1.0558 times the balance, and started there the water is
// still to 1e-5 m/s, at 30.5 N as well (where a current of 5.4e-4 m/s stood
// in a corner: the wall cell's velocity, which its faces do not carry,
// turned by the Coriolis force). One and four threads store the same levels
// and currents.
//
// On a 2dm mesh the same basin, 20 x 8 squares of 500 m cut into two
// triangles each along the south-west / north-east diagonal, or kept as
// quads, with and without the island, under 0.07 + 0.07 Pa/m and started at
// -P/(rho g) at its nodes, stands within 1e-5 m of that level at 12 h (48 h
// for the quads), on the equator and at 40 N, at steps of 30 to 600 s, under
// either scheme, and is still to 1.5e-6 m/s. The face values of its
// elements are carried to their offset points with the cell gradient, which
// each pass takes from the one before: the driving pressure, the whole
// level and the atmosphere's, takes its passes with the level's and is
// summed from its own faces, so that at rest its gradient is 0 to its own
// round-off from the first step. A triangle's own velocity, which no face
// velocity bounds, takes up whatever that leaves: 2.7e-6 to 7.3e-6 m/s after
// 12 h while the driving pressure was rounded at its value at rest
// (-0.32 m^2/s^2 under 1010 hPa, a last digit of 3e-8) and the field's
// pressures near 1e5 Pa (0.0078 Pa); kept less the wet cells' middle, and
// the pressures less the ambient, 1e-8 to 2.1e-7 m/s. At -100 m, where p's
// last digit is 6e-5 m^2/s^2, the level's remainders summed apart met the
// walls at half a wall cell's own and drove the triangles to 2.7e-3 m/s;
// summed with the level, the basin keeps the seiche its start sets off, the
// levels at the nodes read to a float at -100 m, near 9e-7 m/s at 12 and
// 24 h alike. (With the atmosphere's gradient iterated apart the corner
// triangles kept 1.4e-4 to 2.8e-4 m/s and the quads 1.8e-5 m/s at 48 h;
// passed with the level's but summed from its own faces, 2.2e-5 m/s.)
//
// Over depth steps, where the faces take the face-momentum form and the
// cells' gradients the level its series puts at the face: the mesh over a
// shelf (its elements 5, 4, 2.25, 1 and 0.5 m deep), as quads and as
// triangles, under the field and a tenth of it, at 0 and -100 m; the grid's
// shore to dry land, its island high land; a single step from 10 to 4 m.
// Started at -P/(rho g), each stands within 1e-5 m of it, still to 1.5e-6
// m/s (the triangles at -100 m keep 1.1e-6 m/s from their start, the levels
// read at the nodes as floats 100 m below the datum), and the shore's level
// steps across its columns 14 to 17 are the field's to 0.1 %; ramped in
// over an hour, the shore's eddies fall from 12 h on. (The level's series level beside the atmosphere's interpolated
// face: the quads 6.7e-2 m/s in an odd-even mode along the rows, the
// triangles 0.10 m/s, the shore 6.5e-4 m/s and growing, its steps 1.8 %
// off the field's, the single step 3.4e-6 m/s; ramped in, the shore's
// eddies grew to 1.4e-3 m/s at 36 h.) A uniform stress keeps the form's
// gain over the steps: the shelf quads below 1e-2 m/s (with the interpolated
// level, an odd-even mode of 8e-2 m/s), the shore's set-up steps across
// columns 14 to 16 the balance to 1 %. Each closed basin keeps its water to
// the round-off of the balance's sums.
TEST(WindFieldProgram, UniformForcingSetsAClosedBasinAtRestWallsIncludedOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  const double rho_g = 1025.97 * 9.81;
  std::vector<int> island;
  for (int j = 3; j <= 5; ++j)
    for (int i = 8; i <= 12; ++i) island.push_back(i + 20 * (j - 1));
  // The bed: 5 m deep; a shelf (a mesh whose node columns stand 5 m deep to
  // 7 km, 3 m at 7.5 km, 1.5 m at 8 km and 0.5 m beyond, so that its
  // elements step 5 -> 4 -> 2.25 -> 1 -> 0.5 m, all wet); a shore (columns
  // 15 to 17 of the grid 3, 1.5 and 0.5 m deep, land 1 m above the datum from
  // column 18, the island land 2 m above it); a single step, 10 m deep in
  // the western half and 4 m in the eastern.
  enum class Bed { flat, shelf, shore, step };
  struct Case {
    const char* name;
    int nj;              // 4, or 8 around the island
    bool pressure;       // else a stress
    double gx, gy;       // Pa/m, or the stress, m^2/s^2
    const char* latitude;
    const char* scheme;
    bool at_rest;        // started at the rest level, the forcing whole, else ramped from rest at 0 m
    bool four_threads;
    float speed;         // the largest speed left at the end, m/s
    bool falling;        // and it is below 0.8 times that half way (or at falls_from)
    int corners = 0;     // a mesh of triangles (3) or quads (4), else the grid
    int step = 300;      // s
    int hours = 12;
    bool island = true;  // on 8 rows (on the shore, its high land)
    double datum = 0.0;  // the rest level at 101000 Pa, m
    Bed bed = Bed::flat;
    int ramp = 3;        // hours, of a run ramped from rest
    int falls_from = 0;  // the hour its largest speed falls from (0: half way)
  };
  const Case cases[] = {
      {"pressure", 4, true, 0.1, 0.0, "0", "TWO-LEVEL", false, true, 1.5e-6f, false},
      {"pressure at 30.5 N", 4, true, 0.1, 0.0, "30.5", "TWO-LEVEL", false, false, 3e-4f, true},
      {"pressure at 30.5 N from rest", 4, true, 0.1, 0.0, "30.5", "TWO-LEVEL", true, true, 1.5e-6f, false},
      {"pressure at 30.5 N from rest, three levels", 4, true, 0.1, 0.0, "30.5", "THREE-LEVEL", true, false, 1.5e-6f,
       false},
      {"pressure around an island", 8, true, 0.1, 0.0, "0", "TWO-LEVEL", false, false, 3e-4f, true},
      {"pressure around an island from rest", 8, true, 0.1, 0.0, "0", "TWO-LEVEL", true, false, 1.5e-6f, false},
      {"pressure around an island at 30.5 N from rest", 8, true, 0.1, 0.0, "30.5", "TWO-LEVEL", true, false, 1.5e-6f,
       false},
      {"pressure north-east around an island at 30.5 N", 8, true, 0.07, 0.07, "30.5", "TWO-LEVEL", false, true, 3e-4f,
       true},
      {"pressure north-east around an island from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, false, 1.5e-6f,
       false},
      {"pressure north-east around an island at 30.5 N from rest", 8, true, 0.07, 0.07, "30.5", "TWO-LEVEL", true, true,
       1.5e-6f, false},
      {"pressure north-east around an island at 30.5 N from rest, three levels", 8, true, 0.07, 0.07, "30.5",
       "THREE-LEVEL", true, false, 1.5e-6f, false},
      {"wind stress", 4, false, 2e-4, 0.0, "0", "TWO-LEVEL", false, true, 1e-5f, false},
      {"wind stress at 30.5 N", 4, false, 2e-4, 0.0, "30.5", "TWO-LEVEL", false, false, 1e-4f, true},
      {"wind stress at 30.5 N from rest", 4, false, 2e-4, 0.0, "30.5", "TWO-LEVEL", true, true, 1e-5f, false},
      {"triangles from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, true, 1.5e-6f, false, 3, 300, 12, false},
      {"triangles at 40 N from rest, three levels", 8, true, 0.07, 0.07, "40", "THREE-LEVEL", true, false, 1.5e-6f,
       false, 3, 300, 12, false},
      {"triangles at 40 N from rest at 30 s", 8, true, 0.07, 0.07, "40", "TWO-LEVEL", true, false, 1.5e-6f, false, 3,
       30, 12, false},
      {"triangles from rest at 600 s, three levels", 8, true, 0.07, 0.07, "0", "THREE-LEVEL", true, false, 1.5e-6f,
       false, 3, 600, 12, false},
      {"triangles around an island from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, false, 1.5e-6f, false, 3},
      {"triangles around an island at 40 N from rest", 8, true, 0.07, 0.07, "40", "TWO-LEVEL", true, true, 1.5e-6f,
       false, 3},
      {"triangles around an island at 40 N from rest at 30 s, three levels", 8, true, 0.07, 0.07, "40", "THREE-LEVEL",
       true, false, 1.5e-6f, false, 3, 30},
      {"triangles around an island from rest at 600 s", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, false, 1.5e-6f,
       false, 3, 600},
      {"triangles at -100 m from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, true, 1.5e-6f, false, 3, 300, 12,
       false, -100.0},
      {"quads around an island from rest for 48 h", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, true, 1.5e-6f, false, 4,
       300, 48},
      {"quads around an island at 40 N from rest for 48 h, three levels", 8, true, 0.07, 0.07, "40", "THREE-LEVEL", true,
       false, 1.5e-6f, false, 4, 300, 48},
      // Over depth steps.
      {"shelf quads from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, true, 1.5e-6f, false, 4, 300, 12, false,
       0.0, Bed::shelf},
      {"shelf triangles from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, false, 1.5e-6f, false, 3, 300, 12,
       false, 0.0, Bed::shelf},
      {"shelf quads at 40 N under a tenth of the field from rest at 600 s, three levels", 8, true, 0.007, 0.007, "40",
       "THREE-LEVEL", true, false, 1.5e-6f, false, 4, 600, 12, false, 0.0, Bed::shelf},
      {"shelf triangles at 40 N under a tenth of the field from rest at 30 s", 8, true, 0.007, 0.007, "40",
       "TWO-LEVEL", true, false, 1.5e-6f, false, 3, 30, 12, false, 0.0, Bed::shelf},
      {"shelf triangles at 40 N from rest at 600 s, three levels", 8, true, 0.07, 0.07, "40", "THREE-LEVEL", true,
       false, 1.5e-6f, false, 3, 600, 12, false, 0.0, Bed::shelf},
      {"shelf quads at 40 N at -100 m under a tenth of the field from rest, three levels", 8, true, 0.007, 0.007, "40",
       "THREE-LEVEL", true, false, 1.5e-6f, false, 4, 300, 12, false, -100.0, Bed::shelf},
      {"shelf triangles at -100 m from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, false, 1.5e-6f, false, 3, 300,
       12, false, -100.0, Bed::shelf},
      {"shelf triangles at 40 N at -100 m under a tenth of the field from rest, three levels", 8, true, 0.007, 0.007,
       "40", "THREE-LEVEL", true, false, 1.5e-6f, false, 3, 300, 12, false, -100.0, Bed::shelf},
      {"shore from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, true, 1.5e-6f, false, 0, 300, 12, true, 0.0,
       Bed::shore},
      {"shore at 40 N from rest at 600 s, three levels", 8, true, 0.07, 0.07, "40", "THREE-LEVEL", true, false, 1.5e-6f,
       false, 0, 600, 12, true, 0.0, Bed::shore},
      {"shore from rest at 30 s", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, false, 1.5e-6f, false, 0, 30, 12, true,
       0.0, Bed::shore},
      {"shore at 40 N at -100 m from rest", 8, true, 0.07, 0.07, "40", "TWO-LEVEL", true, false, 1.5e-6f, false, 0, 300,
       12, true, -100.0, Bed::shore},
      {"shore ramped in over an hour", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", false, false, 3e-4f, true, 0, 300, 36,
       true, 0.0, Bed::shore, 1, 12},
      {"shore ramped in over an hour at 40 N, three levels", 8, true, 0.07, 0.07, "40", "THREE-LEVEL", false, false,
       3e-4f, true, 0, 300, 36, true, 0.0, Bed::shore, 1, 12},
      {"a step from rest", 8, true, 0.07, 0.07, "0", "TWO-LEVEL", true, false, 1.5e-6f, false, 0, 300, 12, false, 0.0,
       Bed::step},
      {"a step from rest at 600 s, three levels", 8, true, 0.07, 0.07, "0", "THREE-LEVEL", true, false, 1.5e-6f, false,
       0, 600, 12, false, 0.0, Bed::step},
      {"wind stress over the shelf quads", 8, false, 2e-4, 0.0, "0", "TWO-LEVEL", false, false, 1e-2f, false, 4, 300, 12,
       false, 0.0, Bed::shelf, 1},
      {"wind stress onto the shore", 8, false, 2e-4, 0.0, "0", "TWO-LEVEL", false, false, 1e-2f, false, 0, 300, 24,
       true, 0.0, Bed::shore, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool shore = c.bed == Bed::shore;
    // A grid's island is left out, but on the shore, where it is high land.
    const std::vector<int> land = c.nj == 8 && c.island && !shore ? island : std::vector<int>{};
    // A mesh leaves its land out: each element is a water cell at its centroid.
    std::vector<std::pair<double, double>> centroids;
    const auto shelf_node = [&](int column) -> float {
      return static_cast<float>((column <= 14 ? 5.0 : column == 15 ? 3.0 : column == 16 ? 1.5 : 0.5) - c.datum);
    };
    const float bed = static_cast<float>(5.0 - c.datum);  // the depth below 0 m a mesh's nodes hold
    const std::string mesh =
        c.corners > 0 ? mesh_basin_text(20, c.nj, bed, c.corners, 500.0f, land, centroids,
                                        c.bed == Bed::shelf ? std::function<float(int)>(shelf_node) : nullptr)
                      : "";
    const int ncells = c.corners > 0 ? static_cast<int>(centroids.size()) : 20 * c.nj;
    // The depth below the datum of grid cell `cell` (land less than 0).
    auto cell_depth = [&](int cell) {
      const int col = (cell - 1) % 20 + 1, row = (cell - 1) / 20 + 1;
      double depth = 5.0;
      if (shore) {
        depth = col == 15 ? 3.0 : col == 16 ? 1.5 : col == 17 ? 0.5 : col >= 18 ? -1.0 : 5.0;
        if (c.island && col >= 8 && col <= 12 && row >= 3 && row <= 5) depth = -2.0;
      } else if (c.bed == Bed::step) {
        depth = col <= 10 ? 10.0 : 4.0;
      }
      return depth;
    };
    std::vector<float> depths;
    for (int cell = 1; cell <= 20 * c.nj; ++cell) depths.push_back(static_cast<float>(cell_depth(cell) - c.datum));
    auto inactive = [&](int cell) {
      return c.corners == 0 && (std::find(land.begin(), land.end(), cell) != land.end() || cell_depth(cell) < 0.0);
    };
    auto centre_x = [&](int cell) {
      return c.corners > 0 ? centroids.at(cell - 1).first : 500.0 * ((cell - 1) % 20) + 250.0;
    };
    auto centre_y = [&](int cell) {
      return c.corners > 0 ? centroids.at(cell - 1).second : 500.0 * ((cell - 1) / 20) + 250.0;
    };
    // The pressure, 101000 + gx (x - 5000) + gy (y - 2000) Pa, and the level
    // at rest under the pressure or the stress (at the stress's balance).
    auto pressure_at = [&](double x, double y) { return 101000.0 + c.gx * (x - 5000.0) + c.gy * (y - 2000.0); };
    auto rest_at = [&](int cell) {
      return c.datum + (c.pressure ? -(pressure_at(centre_x(cell), centre_y(cell)) - 101000.0) / rho_g
                                   : c.gx / (9.81 * 5.0) * (centre_x(cell) - 5000.0));
    };
    // The 2 x 2 field nodes at x = -1000 and 11000 m, in two rows from the
    // top of the grid param card down.
    const double top = c.nj == 4 ? 3000.0 : 5000.0, apart = c.nj == 4 ? 4000.0 : 6000.0;
    std::ostringstream node_lines;
    node_lines.precision(10);
    for (const double y : {top, top - apart})
      for (const double x : {-1000.0, 11000.0}) {
        if (c.pressure) {
          node_lines << "0 0 " << pressure_at(x, y) << "\n";
        } else {
          node_lines << c.gx << " 0 101325\n";
        }
      }
    std::string field;
    for (int k = 0; k <= c.hours; ++k) field += node_lines.str();
    const std::string grid_param = std::to_string(static_cast<int>(top)) + " -1000 " +
                                   std::to_string(static_cast<int>(apart)) + " 12000\n";
    std::string cards = c.pressure ? "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 2 2 " + grid_param +
                                         "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n"
                                   : "STRESS_PRESSURE_SINGLE_FILE field.txt\nSTRESS_PRESSURE_GRID_PARAMETERS 2 2 " +
                                         grid_param + "STRESS_PRESSURE_TIME_INCREMENT 1 hrs\n";
    cards += "HYDRO_TIMESTEP " + std::to_string(c.step) + " sec\nDURATION_RUN " + std::to_string(c.hours) +
             " hrs\nAVERAGE_LATITUDE " + std::string(c.latitude) + "\nTEMPORAL_SCHEME " + c.scheme +
             "\nHOT_START_TIME " + std::to_string(c.hours) + "\nWATER_BALANCE ON\n";
    std::ostringstream rest_level;
    if (c.at_rest) {
      // On a mesh the level at the nodes, -P/(rho g) there; land at its bed.
      const int nvalues = c.corners > 0 ? 21 * (c.nj + 1) : 20 * c.nj;
      rest_level.precision(9);
      rest_level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << nvalues << "\nNC " << nvalues
                 << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
      for (int k = 1; k <= nvalues; ++k) {
        const double x = 500.0 * ((k - 1) % 21), y = 500.0 * ((k - 1) / 21);
        rest_level << (c.corners > 0 ? c.datum - (pressure_at(x, y) - 101000.0) / rho_g
                                     : std::max(rest_at(k), c.datum - cell_depth(k)))
                   << "\n";
      }
      rest_level << "ENDDS\n";
      cards += "INITIAL_CONDITION_FILE ic.dat\n";
    } else {
      cards += "RAMP_DURATION " + std::to_string(c.ramp) + " hrs\n";
    }
    std::vector<float> stored[2];
    for (const int threads : {1, 4}) {
      if (threads == 4 && !c.four_threads) break;
      SCOPED_TRACE(threads);
      TempDir dir;
      dir.write("field.txt", field);
      if (c.at_rest) dir.write("ic.dat", rest_level.str());
      const std::string all = "NUM_THREADS " + std::to_string(threads) + "\n" + cards;
      if (c.corners > 0) {
        write_mesh_basin(dir, mesh, all);
      } else {
        write_basin(dir, 20, c.nj, 5.0f, all, 500.0f, land, depths);
      }
      const auto result = run(dir);
      ASSERT_EQ(result.exit_status, 0) << result.output;
      // The small basin's loops ran on the team.
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      EXPECT_NE(diag.find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"), std::string::npos);
      // The closed basin keeps its water, to the round-off of the balance's
      // sums (up to 1.1e-6 % on the grid).
      const qel::test::BalanceReport balance = qel::test::last_balance(diag);
      EXPECT_LT(std::fabs(balance.percent), 1e-5);
      const Output eta(dir.file("run_sol.h5"), "Water_Elevation");
      const Output vel(dir.file("run_sol.h5"), "Current_Velocity");
      const size_t last = eta.times.size() - 1;
      ASSERT_DOUBLE_EQ(eta.times[last], c.hours);
      ASSERT_DOUBLE_EQ(eta.times[last / 2], 0.5 * c.hours);
      ASSERT_EQ(eta.ncells, c.corners > 0 ? 21 * (c.nj + 1) : ncells);
      // The cells' own levels and currents at the end are those of the
      // restart block (a mesh writes its solution at the nodes), the levels
      // with their remainders, as the grid's output does not keep them 100 m
      // below the datum. A grid with cells left out keeps its output levels.
      std::vector<float> hot_u, hot_v, hot_p, hot_prem;
      const bool hot_levels = c.corners > 0 || land.empty();
      if (hot_levels) {
        const std::string hot = dir.file("Hot_Start.h5");
        hot_u = h5::values<float>(hot, "/Restart/Flow/u");
        hot_v = h5::values<float>(hot, "/Restart/Flow/v");
        hot_p = h5::values<float>(hot, "/Restart/Flow/p");
        hot_prem = h5::values<float>(hot, "/Restart/Flow/prem");
        ASSERT_GE(hot_p.size(), static_cast<size_t>(ncells));
      }
      auto level_at = [&](int cell) {
        return hot_levels ? (double(hot_p.at(cell - 1)) + hot_prem.at(cell - 1)) / 9.81 : eta.at(last, cell);
      };
      if (c.nj == 4) {
        // Each column's step to the next against the balance: gx * 500 /
        // (rho g) under the pressure, to 0.1 % at every column; gx * 500 /
        // (g h) under the stress, to 0.5 % and 1.0558 times that across the
        // wall cells' inner faces.
        for (int row = 0; row < c.nj; ++row)
          for (int col = 1; col < 20; ++col) {
            const int cell = 20 * row + col;
            const bool wall = col == 1 || col == 19;
            const double depth = 5.0 + 0.5 * (eta.at(last, cell) + eta.at(last, cell + 1));
            const double step = c.pressure ? c.gx * 500.0 / rho_g : -c.gx * 500.0 / (9.81 * depth);
            const double expected = !c.pressure && wall ? 1.0558 : 1.0;
            const double tolerance = c.pressure || wall ? 0.001 : 0.005;
            EXPECT_NEAR((eta.at(last, cell) - eta.at(last, cell + 1)) / step, expected, tolerance)
                << "row " << row + 1 << " col " << col;
          }
      }
      if (shore) {
        // The steps across the shore's columns 14 to 17: the field's,
        // gx * 500 / (rho g), to 0.1 %, under the pressure; under the
        // stress, those across columns 14 to 16 the balance to 1 %: the
        // stress over g times the half cells' lengths over their depths.
        for (int row = 0; row < c.nj; ++row)
          for (int col = 14; col < (c.pressure ? 17 : 16); ++col) {
            const int cell = 20 * row + col;
            const double rise = level_at(cell + 1) - level_at(cell);
            if (c.pressure) {
              EXPECT_NEAR(-rise / (c.gx * 500.0 / rho_g), 1.0, 0.001) << "row " << row + 1 << " col " << col;
            } else {
              auto depth = [&](int k) { return level_at(k) - c.datum + cell_depth(k); };
              const double balance = c.gx / 9.81 * 250.0 * (1.0 / depth(cell) + 1.0 / depth(cell + 1));
              EXPECT_NEAR(rise / balance, 1.0, 0.01) << "row " << row + 1 << " col " << col;
            }
          }
      }
      if (c.pressure) {
        // The level plus P/(rho g) is one constant within 1e-5 m.
        double low = 1e30, high = -1e30;
        for (int cell = 1; cell <= ncells; ++cell) {
          if (inactive(cell)) continue;
          const double level = level_at(cell) + (pressure_at(centre_x(cell), centre_y(cell)) - 101000.0) / rho_g;
          low = std::min(low, level);
          high = std::max(high, level);
        }
        EXPECT_LT(high - low, 2e-5);
      }
      auto largest_speed = [&](size_t step) {
        float largest = 0.0f;
        for (int cell = 1; cell <= ncells; ++cell) {
          if (inactive(cell)) continue;
          largest = std::max(largest, c.corners > 0 ? std::hypot(hot_u.at(cell - 1), hot_v.at(cell - 1))
                                                    : std::hypot(vel.at(step, cell, 0), vel.at(step, cell, 1)));
        }
        return largest;
      };
      EXPECT_LT(largest_speed(last), c.speed);
      if (c.falling) {
        const size_t from = c.falls_from > 0 ? static_cast<size_t>(2 * c.falls_from) : last / 2;
        EXPECT_LT(largest_speed(last), 0.8f * largest_speed(from));
      }
      std::vector<float>& kept = stored[threads == 1 ? 0 : 1];
      kept = eta.values;
      const std::vector<float>* parts[] = {&vel.values, &hot_u, &hot_v, &hot_p, &hot_prem};
      for (const std::vector<float>* v : parts) kept.insert(kept.end(), v->begin(), v->end());
    }
    if (!c.four_threads) continue;
    ASSERT_EQ(stored[0].size(), stored[1].size());
    EXPECT_EQ(std::memcmp(stored[0].data(), stored[1].data(), stored[0].size() * sizeof(float)), 0);
  }
}

// A telescoping grid of 6 x 4 cells of 100 m with a level string along its
// east side, under a field whose nodes span x from `west` to 600 m: the
// cells outside the field grid are said, each once, by their numbers; the
// ghost cells half a cell beyond its sides (the walls' and the string's),
// which the user never numbered, are not, whatever the field covers.
// Before, each of the 20 was said as a cell of numbers 25 to 44.
TEST(WindFieldProgram, CellsOutsideTheFieldGridAreSaidGhostCellsNot) {
  const struct {
    const char* what;
    int west;                        // m
    std::vector<int> cells;          // the cells said, in the west column
  } rows[] = {{"the field over every cell", 0, {}}, {"the field short of the west column", 100, {1, 7, 13, 19}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    dir.write("run.tel", qel::test::tel_grid_text(6, 4));
    dir.write("run.bid", "1\n4\n6 12 18 24\n");
    const int nx = (600 - row.west) / 100 + 1;
    std::ostringstream field;
    for (int k = 0; k <= 2; ++k)
      for (int n = 0; n < 5 * nx; ++n) field << "3 -1 101300\n";
    dir.write("field.txt", field.str());
    dir.write("run.qelcards", "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\nWIND_PRESSURE_SINGLE_FILE field.txt\n"
                              "WIND_PRESSURE_GRID_PARAM 5 " + std::to_string(nx) + " 400 " + std::to_string(row.west) +
                              " 100 100\nWIND_PRESSURE_TIME_INCREMENT 1 hrs\n"
                              "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\n"
                              "BOUNDARY_END\nEND_PARAMETERS\n");
    const auto result = run(dir);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    std::string said;
    for (int cell : row.cells)
      said += "\nWARNING: No wind grid cell found for:\n" +
              qel::text::free_line({"  Cell=", cell, ", x=", 50.0f, "m, y=", 50.0f + 100.0f * ((cell - 1) / 6), "m"}) +
              "\n  Using nearest neighbor\n\n";
    std::string found;
    for (size_t at = result.output.find("\nWARNING: No wind grid cell found for:\n"); at != std::string::npos;
         at = result.output.find("\nWARNING: No wind grid cell found for:\n", at + 1))
      found += result.output.substr(at, result.output.find("\n\n", at) + 2 - at);
    EXPECT_EQ(found, said) << result.output;
  }
}

TEST(WindFieldProgram, WrongFieldFilesEndTheRun) {
  OwHeaderText h;
  h.ny = h.nx = 2;
  h.dx = h.dy = "0.5";
  h.ysouth = "26.500";
  h.xwest = "-81.50";
  const std::string one = ow_header_line(h) + "\n1 1 1 1\n1 1 1 1\n";
  OwHeaderText wider = h;
  wider.nx = 3;
  wider.date = "201003010100";
  const std::string utm = "HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM UTM\n"
                          "  COORDINATE_ZONE 17\n  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\n"
                          "GRID_ORIGIN_X 500000\nGRID_ORIGIN_Y 2986000\nAVERAGE_LATITUDE 27\n"
                          "STARTING_DATE_TIME 2010-03-01 00:00:00\n";
  const std::string single = "WIND_PRESSURE_SINGLE_FILE f.txt\nWIND_PRESSURE_GRID_PARAM 2 2 1000 -500 1500 1500\n"
                             "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n";
  struct Case {
    std::string file_text, cards, lines;
    std::string absent = {};  // a line the run must not come to write
  };
  const Case cases[] = {
      {"header\n" + one + ow_header_line(wider) + "\n", utm + "OCEANWEATHER_WIND_FILE f.txt\n",
       "ERROR: Oceanweather Wind File: snapshot grid differs from the wind grid\n"},
      {"header\n" + one, "OCEANWEATHER_WIND_FILE f.txt\n",  // geographic field, local grid
       "ERROR: Cannot convert between different Horizontal Projections\n  Wind field file: "},
      {"1 2 101000\n1 2 101000\n1 2 101000\n", single,
       "ERROR: Meteorologic Single File does not hold whole snapshots of the wind grid: "},
      {"1 2 101000\n1 2 101000\n1 2 101000\n1 2\n", single, "ERROR: Invalid format for Meteorologic Single File\n"},
      {"2010030102\n1\n1\n1\n1\n0\n0\n0\n0\n2010030101\n1\n1\n1\n1\n0\n0\n0\n0\n",
       "STARTING_DATE_TIME 2010-03-01 00:00:00\nWIND_FLEET_FILE f.txt\nWIND_GRID_PARAMETERS 2 2 1000 -500 1500 1500\n",
       "ERROR: Snapshot times do not increase in wind file: "},
      {"2010-03-01\n", "WIND_FLEET_FILE f.txt\nWIND_GRID_PARAMETERS 2 2 1000 -500 1500 1500\n",
       "ERROR: Invalid format for Meteorologic Fleet File\n"},
      {"1 2 101000\n1 2 101000\n1 2 101000\n1 2 101000\n", single + "WIND_PRESSURE_XY_FILE nodes.xy\n",
       "ERROR: Wind location/coordinate file does not hold one line per field-grid node: "},
      // A grid of 50 million nodes that a one-line file cannot fill stops
      // before the grid is built (its coefficients took minutes).
      {"1 2 101000\n",
       "WIND_PRESSURE_SINGLE_FILE f.txt\nWIND_PRESSURE_GRID_PARAM 7071 7071 1000 -500 1500 1500\n"
       "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n",
       "ERROR: Meteorologic Single File does not hold whole snapshots of the wind grid: @f.txt\n"
       "  Node lines: 1, nodes per snapshot: 7071 rows x 7071 columns\n",
       "Calculating wind-to-flow interpolation coefficients"},
      {"", "WIND_FLEET_FILE f.txt\nWIND_GRID_PARAMETERS 0 2 1000 -500 1500 1500\n",
       "ERROR: Must specify wind grid size\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    TempDir dir;
    dir.write("f.txt", c.file_text);
    dir.write("nodes.xy", "0 0\n1 1\n2 2\n");
    write_basin(dir, 6, 4, 5.0f, "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 3 hrs\n" + c.cards);
    const auto result = run(dir);
    std::string lines = c.lines;
    if (const auto at = lines.find('@'); at != std::string::npos) lines.replace(at, 1, dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(lines), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
    if (!c.absent.empty()) {
      EXPECT_EQ(result.output.find(c.absent), std::string::npos) << result.output;
      EXPECT_FALSE(std::filesystem::exists(dir.file("Intpcoef_wndfl.bin")));
    }
  }
}

TEST(WindFieldProgram, HotStartMidRunEndsAsTheContinuousRun) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // A single file of wind and pressure changing in space and time; the run
  // writes a hot start between two snapshots (1.25 h) or at a snapshot and
  // output time (1 h), and a second run continues from it in a directory of
  // its own, writing its first output at its start where that is an output
  // time.
  std::ostringstream field;
  field.precision(9);
  for (int k = 0; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        field << 3.0f + k * (i + 0.5f * j) << ' ' << -2.0f + k * (j - i) << ' ' << 101000.0f + 40.0f * k * i - 30.0f * j
              << '\n';
  const std::string cards = "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 2 hrs\nRAMP_DURATION 0.5 hrs\n"
                            "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 3 3 800 -200 500 500\n"
                            "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n";
  struct Case {
    int threads;
    std::string hot_time;
    std::vector<double> times;
  };
  for (const Case& c : {Case{1, "1.25", {1.5, 2.0}}, Case{4, "1.25", {1.5, 2.0}}, Case{1, "1", {1.0, 1.5, 2.0}}}) {
    SCOPED_TRACE(c.hot_time);
    const int threads = c.threads;
    TempDir root;
    const RunDir whole(root, "whole"), second(root, "second");
    whole.write("field.txt", field.str());
    second.write("field.txt", field.str());
    const std::string common = cards + "NUM_THREADS " + std::to_string(threads) + "\n";
    write_basin(whole, 6, 4, 5.0f, common + "HOT_START_TIME " + c.hot_time + "\n");
    const auto first = run(whole);
    ASSERT_EQ(first.exit_status, 0) << first.output;
    write_basin(second, 6, 4, 5.0f, common + "INITIAL_CONDITION_FILE restart.h5\n");
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
    const auto continued = run(second);
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    for (const char* name : {"Water_Elevation", "Current_Velocity", "Wind_Velocity", "Atm_Pressure"}) {
      const Output a(whole.file("run_sol.h5"), name), b(second.file("run_sol.h5"), name);
      ASSERT_EQ(b.times, c.times) << name;
      // The continued run's outputs are the last ones of the whole run.
      const size_t n = b.values.size();
      ASSERT_GE(a.values.size(), n);
      EXPECT_EQ(std::vector<float>(a.values.end() - static_cast<std::ptrdiff_t>(n), a.values.end()), b.values) << name;
    }
  }
}
