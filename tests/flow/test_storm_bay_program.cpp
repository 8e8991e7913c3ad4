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
#include "support/storm_bay.h"

using qel::test::bay_channel;
using qel::test::bay_depth;
using qel::test::qel_program;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {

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
    if (cx > 2950.0 && std::fabs(cy - bay_channel(3000.0)) < 110.0) b.east.push_back(e);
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
  dir.write("field.txt", qel::test::bay_storm_field());
  dir.write("run.qelcards",
            common_cards(scheme, dt) + tide +
                "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  FLUX_BEGIN\n    FLUX_VALUE 15.0 m^3/s\n  FLUX_END\n"
                "BOUNDARY_END\n" + qel::test::bay_storm_cards + extra + "END_PARAMETERS\n");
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
