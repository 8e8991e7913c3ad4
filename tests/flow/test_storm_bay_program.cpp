// A storm over a bay through the qel program: a tide at its mouth, a river
// at its head and a veering wind over flats that dry at low water, on a
// mesh of bands of quads and split squares and on one of triangles. At low
// water shallow cells over the flats' edges stand beside the channel at
// nearly its level; the runs end, keep their water and take no step at the
// smallest step on their water alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {

constexpr double pi = 3.14159265358979323846;

// The centre of the bay's meandering channel at x.
double channel(double x) { return 400.0 + 120.0 * std::sin(2.0 * pi * (x - 900.0) / 1700.0); }

// The bed below the datum at (x, y) of a bay 3 km x 800 m open to the sea
// on the west: a shelf from 9 to 3 m over the first 900 m; a channel 220 m
// wide from 3 to 1.2 m; flats from 0.6 m deep at its edge (0.1 m by 2.8 km)
// to 0.7 m above the datum at irregular north and south shores; land 1.6 m
// above the datum beyond them and east of 2.8 km.
double bay_depth(double x, double y) {
  if (x < 900.0) return 9.0 - 6.0 * x / 900.0;
  const double off = std::fabs(y - channel(x));
  if (off < 110.0) return 3.0 - 1.8 * (x - 900.0) / 2100.0;
  if (x > 2800.0) return -1.6;
  const bool north = y > channel(x);
  double shore;
  if ((north && x < 800.0) || (!north && x < 1000.0)) {
    shore = north ? 1e9 : -1e9;
  } else if (north) {
    shore = 710.0 - 60.0 * std::sin(x / 210.0) - 45.0 * std::sin(x / 83.0 + 1.0) - 90.0 * (x - 800.0) / 2200.0;
  } else {
    shore = 70.0 + 55.0 * std::sin(x / 270.0 + 0.5) + 40.0 * std::sin(x / 120.0) + 0.03 * (x - 1000.0);
  }
  const double width = std::fabs(shore - channel(x)) - 110.0;
  if ((north ? y > shore : y < shore) || width <= 1e-6) return -1.6;
  const double edge = x < 2200.0 ? 0.6 : 0.6 - 0.5 * (x - 2200.0) / 600.0;
  double h = edge + (-0.7 - edge) * (off - 110.0) / width;
  if (x < 1000.0) {  // blended into the shelf's 3 m over 100 m
    const double w = (x - 900.0) / 100.0;
    h = (1.0 - w) * 3.0 + w * h;
  }
  return h;
}

struct Bay {
  std::string mesh;
  std::vector<int> west, east;  // the elements of the sea's and the river's strings
};

// The bay on 30 x 8 squares of 100 m: in bands of five columns of quads and
// five of squares cut south-west to north-east from the west (`mixed`), or
// all cut. The sea's string: the elements whose centroid lies within 60 m of
// the west edge; the river's: those within 50 m of the east edge in the
// channel.
Bay bay_mesh(bool mixed) {
  constexpr int nx = 30, ny = 8;
  constexpr double size = 100.0;
  Bay b;
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  int e = 0;
  auto element = [&](std::initializer_list<int> corners, double cx, double cy) {
    mesh << (corners.size() == 4 ? "E4Q " : "E3T ") << ++e;
    for (int c : corners) mesh << ' ' << c;
    mesh << " 1\n";
    if (cx < 60.0) b.west.push_back(e);
    if (cx > 2950.0 && std::fabs(cy - channel(3000.0)) < 110.0) b.east.push_back(e);
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = node(i, j), r = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      const double x = size * i, y = size * j;
      if (mixed && (i / 5) % 2 == 0) {
        element({a, r, c, d}, x + 0.5 * size, y + 0.5 * size);
      } else {
        element({a, r, c}, x + 2.0 * size / 3.0, y + size / 3.0);
        element({a, c, d}, x + size / 3.0, y + 2.0 * size / 3.0);
      }
    }
  char line[96];
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      std::snprintf(line, sizeof line, "ND %d %.1f %.1f %.4f\n", node(i, j), size * i, size * j,
                    bay_depth(size * i, size * j));
      mesh << line;
    }
  b.mesh = mesh.str();
  return b;
}

std::string string_file(const std::vector<std::vector<int>>& strings) {
  std::ostringstream text;
  text << strings.size() << '\n';
  for (const auto& s : strings) {
    text << s.size() << '\n';
    for (size_t k = 0; k < s.size(); ++k) text << (k ? " " : "") << s[k];
    text << '\n';
  }
  return text.str();
}

// Hourly wind and pressure on 9 x 6 nodes every 500 x 400 m from (-500,
// 1300): at hour k from 270 - 30k degrees, 25 min(1, k/2 + 0.2) (0.6 + 0.4
// sin^2(k/5)) m/s, and a low of 15 hPa passing from west to east.
std::string storm_field() {
  std::ostringstream text;
  char line[96];
  for (int k = 0; k < 15; ++k)
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 9; ++j) {
        const double x = -500.0 + 500.0 * j, y = 1300.0 - 400.0 * i;
        const double a = (270.0 - 30.0 * k) * pi / 180.0;
        const double s = 25.0 * std::min(1.0, k / 2.0 + 0.2) * (0.6 + 0.4 * std::pow(std::sin(k / 5.0), 2));
        const double dx = x - 300.0 * (k % 24), dy = y - 400.0;
        std::snprintf(line, sizeof line, "%.4f %.4f %.2f\n", -s * std::sin(a), -s * std::cos(a),
                      101300.0 - 1500.0 * std::exp(-(dx * dx + dy * dy) / 4e6));
        text << line;
      }
  return text.str();
}

const char* const tide =
    "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
    "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
    "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";

std::string common_cards(const char* scheme, int dt) {
  return "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\nMANNINGS_N_CONSTANT 0.025\n"
         "AVERAGE_LATITUDE 40\nWATER_BALANCE ON\nTEMPORAL_SCHEME " + std::string(scheme) + "\nHYDRO_TIMESTEP " +
         std::to_string(dt) + " sec\nDURATION_RUN 12.5 hrs\nDURATION_RAMP 1 hrs\n"
         "TIME_LIST_1 1 0 12.5 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
}

// The storm: the mixed mesh, the tide, 15 m^3/s of river into the channel
// at the east, the wind and pressure field.
template <class Dir>
void write_storm(const Dir& dir, const char* scheme, int dt, const std::string& extra = {}) {
  const Bay b = bay_mesh(true);
  dir.write("mesh.2dm", b.mesh);
  dir.write("run.bid", string_file({b.west, b.east}));
  dir.write("field.txt", storm_field());
  dir.write("run.qelcards",
            common_cards(scheme, dt) + tide +
                "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  FLUX_BEGIN\n    FLUX_VALUE 15.0 m^3/s\n  FLUX_END\n"
                "BOUNDARY_END\nWIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 6 9 1300 -500 400 500\n"
                "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n" + extra + "END_PARAMETERS\n");
}

// The gale: the mesh of triangles, the tide, no river, two met stations
// whose winds rise to 25 and 32.5 m/s and veer.
template <class Dir>
void write_gale(const Dir& dir, const char* scheme, int dt) {
  const Bay b = bay_mesh(false);
  dir.write("mesh.2dm", b.mesh);
  dir.write("run.bid", string_file({b.west}));
  dir.write("s0.xys", "XYS 1 4\n0 7.5\n2 25\n6 25\n100 12.5\n");
  dir.write("d0.xys", "XYS 2 4\n0 270\n2 250\n6 200\n100 180\n");
  dir.write("s1.xys", "XYS 3 3\n0 12.5\n4 32.5\n100 25\n");
  dir.write("d1.xys", "XYS 4 3\n0 300\n4 280\n100 260\n");
  std::string stations;
  for (int k = 0; k < 2; ++k)
    stations += "MET_STATION_BEGIN\n  NAME " + std::string(k ? "east" : "west") + "\n  WIND_SPEED_CURVE s" +
                std::to_string(k) + ".xys\n  WIND_DIRECTION_CURVE d" + std::to_string(k) + ".xys\n  COORDINATES " +
                (k ? "2800" : "200") + " 300\nMET_STATION_END\n";
  dir.write("run.qelcards", common_cards(scheme, dt) + tide + stations + "END_PARAMETERS\n");
}

template <class Dir>
qel::test::ProgramResult run(const Dir& dir) {
  return qel::test::run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The run ended, kept its water (to `water` percent) and took no step at
// the smallest step with its water unbalanced.
template <class Dir>
void expect_whole_run(const Dir& dir, const qel::test::ProgramResult& result, double water = 1e-5) {
  ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.find("Step kept"), std::string::npos);
  const auto balance = qel::test::last_balance(diag);
  EXPECT_LT(std::fabs(balance.percent), water) << balance.percent;
}

}  // namespace

// At low water, 9 h in, a triangle a few centimetres deep over the edge of
// the south flats stood beside the channel at nearly its level: the face
// between them took the channel's depth while the channel stood higher, the
// shallow cell's when it stood lower, and the levels passed each other by
// millimetres from one outer iteration to the next. The pressure norm then
// stood still from the tenth iteration at a share of the step, and the step
// halved from 300 to 2.3 s and the run ended as divergent. One and four
// threads on the team alike.
TEST(StormBayProgram, StormOverAMixedMeshRunsThroughLowWaterOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;
  TempDir root;
  std::vector<std::vector<float>> solutions[2];
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const RunDir dir(root, "threads" + std::to_string(threads));
    write_storm(dir, "TWO-LEVEL", 300, "NUM_THREADS " + std::to_string(threads) + "\n");
    const auto result = run(dir);
    expect_whole_run(dir, result);
    solutions[threads == 1 ? 0 : 1] = qel::test::solution_values(dir);
  }
  qel::test::expect_same_values(solutions[0], solutions[1]);
}

// The gale over triangles under both schemes ended alike, at 11.3 and 9.6 h.
// The storm over the mixed mesh runs at 600 s under either scheme too (its
// water within 2e-5 % under three levels: 1.53e-5 measured, the steps of
// 600 s over flats that dry under the storm's set-down).
struct Row {
  bool gale;
  const char* scheme;
  int dt;
  double water = 1e-5;  // percent
};

class StormBayRows : public ::testing::TestWithParam<Row> {};

TEST_P(StormBayRows, RunThroughLowWater) {
  const Row& r = GetParam();
  TempDir dir;
  if (r.gale) {
    write_gale(dir, r.scheme, r.dt);
  } else {
    write_storm(dir, r.scheme, r.dt);
  }
  expect_whole_run(dir, run(dir), r.water);
}

INSTANTIATE_TEST_SUITE_P(StormBayProgram, StormBayRows,
                         ::testing::Values(Row{true, "TWO-LEVEL", 300}, Row{true, "THREE-LEVEL", 600},
                                           Row{false, "THREE-LEVEL", 600, 2e-5}, Row{false, "TWO-LEVEL", 600}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.gale ? "Gale" : "Storm") +
                                  (info.param.scheme[1] == 'W' ? "TwoLevel" : "ThreeLevel") +
                                  std::to_string(info.param.dt);
                         });
