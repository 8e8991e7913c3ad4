// Salt carried in the water continuity stores, through the qel program, on
// closed basins counted from the written fields (the salt is area x (level
// - bed) x salinity over the water cells, summed in double):
// - a salt front sloshing in a basin 5 m deep, at datum 0 and with every bed
//   and level 100 m lower: the water the storage terms hold is the water
//   continuity stores, level and remainder, so the salt is kept;
// - a uniform salinity under a turning wind for ten days: the sweeps solve
//   for the change of the field from differences, so a uniform field stays
//   uniform to its last digit and its salt does not drift one way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

namespace h5 = qel::test::h5;
using qel::test::TempDir;

namespace {

// A closed basin of ni x nj square cells of `size` m over a flat bed at
// `bed` m, the level and salinity of each cell (input order) from ic.h5,
// with `cards`; the written times, levels and salinities.
struct Basin {
  int ni, nj;
  float size, bed;
};

struct Written {
  std::vector<double> times;
  std::vector<float> level, salinity;  // (time, input cell)
};

Written run_basin(const TempDir& dir, const Basin& b, const std::vector<float>& level,
                  const std::vector<float>& salinity, const std::string& cards) {
  const auto grid = qel::test::uniform_grid(b.ni, b.nj, b.size, b.size, [&](int, int) { return -b.bed; });
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  std::string ic;
  if (!level.empty()) {
    qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0}, {level}));
    auto sal_ic = qel::test::scalar_dataset("Datasets/Salinity", {0.0}, {salinity});
    sal_ic.units = "ppt";
    qel::test::write_dataset(dir.file("ic.h5"), sal_ic);
    ic = "INITIAL_CONDITION_FILE ic.h5\n";
  }
  dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nMANNINGS_N_CONSTANT 0.025\n"
                            "DURATION_RAMP 0\nCALC_SALINITY ON\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n" +
                                ic + cards + "END_PARAMETERS\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  const size_t tail = result.output.size() > 2000 ? result.output.size() - 2000 : 0;
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(tail);
  Written out;
  out.times = h5::values<double>(dir.file("run_sol.h5"), "/Simulation/Salinity/Times");
  out.level = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
  out.salinity = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Salinity/Values");
  return out;
}

// The salt in the basin at output t, ppt m^3.
double salt_at(const Written& w, const Basin& b, size_t t) {
  const size_t n = static_cast<size_t>(b.ni * b.nj);
  double s = 0.0;
  for (size_t f = 0; f < n; ++f) {
    const size_t k = t * n + f;
    s += double(b.size) * b.size * (double(w.level[k]) - b.bed) * w.salinity[k];
  }
  return s;
}

}  // namespace

TEST(SalStorageProgram, FrontBasinKeepsItsSaltAtEitherDatum) {
  // 40 x 4 cells of 250 m, 5 m deep, the level 0.25 cos(pi x / L) at rest,
  // 30 ppt west of the middle and 10 ppt east; dt 60 s, 3 h.
  for (const float datum : {0.0f, -100.0f}) {
    SCOPED_TRACE(datum);
    const Basin b{40, 4, 250.0f, datum - 5.0f};
    std::vector<float> level, salinity;
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) {
        const float x = b.size * (static_cast<float>(i) - 0.5f);
        level.push_back(datum + 0.25f * std::cos(3.14159265f * x / (b.size * b.ni)));
        salinity.push_back(i <= b.ni / 2 ? 30.0f : 10.0f);
      }
    TempDir dir(datum == 0.0f ? "datum0" : "datum100");
    const Written w = run_basin(dir, b, level, salinity,
                                "HYDRO_TIMESTEP 60\nDURATION_RUN 3.001\nTIME_LIST_1 1 0 3 3\n");
    ASSERT_EQ(w.times.size(), 2u);
    const double start = salt_at(w, b, 0), end = salt_at(w, b, 1);
    EXPECT_LT(std::fabs(end / start - 1.0), 1e-6) << "salt " << start << " -> " << end;
    // The front moved: a cell beside it took salt from across it.
    EXPECT_GT(w.salinity[4 * 40 + 20], 10.0f + 0.1f);
  }
}

TEST(SalStorageProgram, UniformSalinityStaysUniformUnderATurningWind) {
  // 40 x 4 cells of 500 m, 5 m deep, at 20 ppt, under a 12 m/s wind that
  // turns from west to east between 5 and 7 h, for ten days at dt 60 s.
  const Basin b{40, 4, 500.0f, -5.0f};
  TempDir dir;
  dir.write("speed.xys", "XYS 1 4\n0 12\n5 12\n7 12\n1000 12\n");
  dir.write("direction.xys", "XYS 2 4\n0 270\n5 270\n7 90\n1000 90\n");
  const Written w = run_basin(dir, b, {}, {},
                              "HYDRO_TIMESTEP 60\nDURATION_RUN 240.01\nSALINITY_IC 20\n"
                              "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n"
                              "TIME_LIST_1 1 0 240 12\n");
  ASSERT_EQ(w.times.size(), 21u);
  const double start = salt_at(w, b, 0);
  const size_t n = static_cast<size_t>(b.ni * b.nj);
  double lowest = 20.0, highest = 20.0;
  for (size_t t = 0; t < w.times.size(); ++t) {
    for (size_t f = 0; f < n; ++f) {
      lowest = std::min(lowest, double(w.salinity[t * n + f]));
      highest = std::max(highest, double(w.salinity[t * n + f]));
    }
    EXPECT_LT(std::fabs(salt_at(w, b, t) / start - 1.0), 1e-6) << "at " << w.times[t] << " h";
  }
  // Within one last digit of 20 ppt (1.9e-6).
  EXPECT_GE(lowest, 20.0 - 2e-6);
  EXPECT_LE(highest, 20.0 + 2e-6);
  // The wind moved the water.
  EXPECT_GT(w.level[n * 1], w.level[n * 1 + 39] + 0.01f);
}
