// A level boundary rising over a dry shore, run by the qel program on the
// three kinds of grid: the water comes in, and what the shore holds is what
// the boundary brought.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "support/mesh_fixtures.h"

using namespace qel::test;

namespace {

// 12 x 3 cells of 100 m, the bed rising eastward from 0.425 m below the
// datum at the west column to 1.225 m above it at the east one (by 0.15 m per
// cell), dry at the start under a level of 1 m below the datum; the west
// column on a level boundary rising from -1 m to +0.6 m in the first hour,
// then holding. Everything shifted by `datum`.
constexpr int ni = 12, nj = 3;
double bed_at(double datum, double x) { return datum - 0.5 + 0.0015 * x; }

enum class Kind { cartesian, telescoping, mesh };

struct ShoreRun {
  ProgramResult result;
  std::vector<std::vector<float>> levels;  // per output, every 0.5 h
  double change = 0.0;                     // water held at the end less at the start (restart block)
  double storage = 0.0, brought = 0.0;     // the balance's cumulative storage and net inflow
};

ShoreRun run_shore(Kind kind, double datum, const std::string& scheme, int dt) {
  TempDir dir;
  Basin b{ni, nj, 100.0f, 100.0f,
          [=](int i, int) { return static_cast<float>(-bed_at(datum, 100.0 * (i - 0.5))); },
          [=](int, int) { return datum - 1.0; }};
  dir.write("west.bid", "1\n3\n1\n13\n25\n");
  std::ostringstream curve;
  curve.precision(12);
  curve << "XYS 1 3\n0 " << datum - 1.0 << "\n1 " << datum + 0.6 << "\n100 " << datum + 0.6 << "\n";
  dir.write("west.xys", curve.str());
  const std::string cards = "HYDRO_TIMESTEP " + std::to_string(dt) + "\nMANNINGS_N_CONSTANT 0.025\nTEMPORAL_SCHEME " + scheme +
                            "\nDURATION_RUN 2\nWATER_BALANCE ON\nTIME_LIST_1 1 0 2 0.5\nWSE_OUT_TIMES_LIST 1\n"
                            "HOT_START_TIME 2\nBOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n"
                            "    WSE_CURVE west.xys\n    TIME_INTERP_ORDER 1\n  WSE_END\nBOUNDARY_END\n";
  ShoreRun run;
  if (kind == Kind::cartesian) {
    run.result = run_basin(dir, b, cards);
  } else {
    // The level of the start: per cell on the telescoping grid, per node on the mesh.
    Basin nodes = b;
    if (kind == Kind::mesh) nodes = Basin{ni + 1, nj + 1, 100.0f, 100.0f, b.depth, b.level};
    dir.write("ic.dat", ascii_level(nodes));
    std::string all = "QEL_VERSION 1.0\n";
    if (kind == Kind::telescoping) {
      std::ostringstream tel;
      tel.precision(12);
      tel << "Shore\n0.0 0.0 0.0 " << ni * nj << "\n";
      for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i) {
          const int id = i + ni * (j - 1);
          tel << id << ' ' << 100 * i - 50 << ".0 " << 100 * j - 50 << ".0 100.0 100.0 " << (j < nj ? id + ni : 0)
              << " 0 " << (i < ni ? id + 1 : 0) << " 0 " << (j > 1 ? id - ni : 0) << " 0 " << (i > 1 ? id - 1 : 0)
              << " 0 " << b.depth(i, j) << "\n";
        }
      dir.write("run.tel", tel.str());
    } else {
      dir.write("mesh.2dm", mesh_quad_text(ni, nj, 100.0, [=](double x) { return -bed_at(datum, x); }));
      all += "GRID_FILE mesh.2dm\n";
    }
    dir.write("run.qelcards", all + cards + "INITIAL_CONDITION_FILE ic.dat\nEND_PARAMETERS\n");
    run.result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  }
  if (run.result.exit_status != 0) return run;
  run.levels = levels(dir);
  const std::string hot = dir.file("Hot_Start.h5");
  run.change = held_water(b, hot) + (scheme == "THREE-LEVEL" ? three_level_share(b, hot) : 0.0) - starting_water(b);
  const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
  if (balance.cumulative.size() == 5) {
    run.storage = balance.cumulative[0];
    run.brought = -balance.cumulative[1];
  }
  return run;
}

const char* kind_name(Kind kind) {
  return kind == Kind::cartesian ? "Cartesian" : kind == Kind::telescoping ? "telescoping" : "mesh";
}

// Checks one run: it ends, the boundary column is wet at 1 h, and, when
// `water` is set, the shore holds what the balance says the boundary
// brought.
void check_shore(Kind kind, double datum, const char* scheme, bool water, int dt = 30) {
  SCOPED_TRACE(std::string(kind_name(kind)) + ", datum " + std::to_string(datum) + ", " + scheme + ", dt " +
               std::to_string(dt));
  const ShoreRun run = run_shore(kind, datum, scheme, dt);
  const auto& out = run.result.output;
  ASSERT_EQ(run.result.exit_status, 0) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
  ASSERT_EQ(run.levels.size(), 5u);
  // At 1 h the boundary stands 1 m above the west column's beds (the mesh
  // writes its nodes: those of the west side).
  const std::vector<int> west = kind == Kind::mesh ? std::vector<int>{1, 14, 27, 40} : std::vector<int>{1, 13, 25};
  for (const int at : west) EXPECT_TRUE(written_wet(run.levels[2][static_cast<size_t>(at - 1)])) << at;
  EXPECT_GT(run.brought, 1.0e5);
  // The balance prints four digits.
  EXPECT_NEAR(run.storage, run.brought, 6e-4 * run.brought);
  if (water) {
    EXPECT_NEAR(run.change, run.brought, 6e-4 * run.brought);
  }
}

}  // namespace

// On a Cartesian or telescoping grid a dry boundary cell beside dry land
// took its land's level, never the boundary's; it wet from its film and was
// dried again at once as a strip one cell wide. The boundary stood a metre
// above the boundary cells' beds at 1 h with the whole shore still dry; the
// water came in only when the land's level had crept up (dt 60 s, three
// levels: 403 of 110,000 m^3 in 2 h), at 100 m below the datum the run
// stopped "Model is divergent", and under three levels the shore held
// 3,649 m^3 more than the boundary brought. A dry boundary cell beside no
// wet active cell now starts from the boundary's level when it wets, on
// every kind of grid, under both schemes, at the datum and far below it.
TEST(DryShoreProgram, LevelBoundaryWetsADryShoreAndKeepsItsWater) {
  for (const Kind kind : {Kind::cartesian, Kind::telescoping, Kind::mesh})
    for (const double datum : {0.0, -100.0})
      for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
        check_shore(kind, datum, scheme, datum == 0.0 || std::string(scheme) == "TWO-LEVEL");
}

// Under three levels the shore ended holding more than the balance booked
// as brought in, where its steps were reduced (two levels kept it within the
// balance's four digits in every case): at dt 30 s, 100 m below the datum,
// the Cartesian and telescoping shores held 110,930.8 m^3 against 110,600
// booked (+3.0e-3); at dt 60 s the Cartesian shore 100 m below held
// 110,611.9 against 109,900 (+6.5e-3), the mesh 110,568.2 against 110,400
// at either datum (+1.5e-3). A reduced step took two levels from the plain
// old level and dropped the three-level share of every wet cell, tcoef3
// times its last change, which the balance did not book the same way. The
// water held counts each cell wet at both of the last levels with that
// share (none after a step taken on two levels).
TEST(DryShoreProgram, ThreeLevelsKeepTheWaterOfAShoreThatWetsAndDries) {
  check_shore(Kind::cartesian, -100.0, "THREE-LEVEL", true);
  check_shore(Kind::telescoping, -100.0, "THREE-LEVEL", true);
  check_shore(Kind::cartesian, -100.0, "THREE-LEVEL", true, 60);
  for (const double datum : {0.0, -100.0}) check_shore(Kind::mesh, datum, "THREE-LEVEL", true, 60);
}
