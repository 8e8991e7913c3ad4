// Flow runs of closed basins: through the qel program (a lake at rest with
// a dry shoreline), and in process from the program's own start-up with a
// level set on it afterwards (the moving basin that the program cannot start
// until initial-condition files exist), run by the program's time loop.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "flow/flow.h"
#include "flow/flow_parallel.h"
#include "flow/friction.h"
#include "run/flow_init.h"
#include "run/flow_run.h"
#include "support/flow_run_helpers.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::read_file;
using qel::test::set_initial_level;
using qel::test::time_loop;
using qel::test::without_clock_lines;
using qel::test::TempDir;

namespace {

// A Cartesian basin of ni x nj square cells of `size` m, depth[i-1] in
// column i (negative: land above the still water level), and its card file
// run.qelcards with the grid cards and `cards`.
void write_basin(const TempDir& dir, int ni, int nj, float size, const std::function<float(int, int)>& depth,
                 const std::string& cards) {
  qel::test::write_grid_file(dir.file("run_grid.h5"), qel::test::uniform_grid(ni, nj, size, size, depth));
  dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n" +
                                cards + "END_PARAMETERS\n");
}

// The program's start-up in process, for the card file of `dir`.
void start_up(const TempDir& dir) {
  RUN_DATA::flow_path = dir.dir();
  RUN_DATA::flow_name = "run";
  RUN_DATA::card_file = dir.file("run.qelcards");
  RUN_DATA::params_file = dir.file("run_mp.h5");
  RUN_DATA::diag_file = dir.file("QEL_DIAG.txt");
  GRID_DATA::grid_file = dir.file("run_grid.h5");
  GRID_DATA::tel_file = dir.file("run.tel");
  STEER_DATA::run_mode = 2;
  STEER_DATA::wave_on = false;
  FLOW_INIT();
}

double volume() {
  double v = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) v += static_cast<double>(GRID_DATA::areap(i)) * FLOW_DATA::h(i);
  return v;
}

class BasinRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    STEER_DATA::run_mode = 3;
    MET_DATA::rainevap_on = false;
    MET_DATA::rain_rate = 0.0f;
    qel::flow::parallel_min = saved_min;
    // The water-balance depths live outside the arrays the next start-up
    // allocates afresh.
    FLOW_DATA::water_balance_on = false;
    FLOW_DATA::hwb0.deallocate();
  }
  qel::ConsoleCapture console;
  int saved_min = qel::flow::parallel_min;
};

}  // namespace

TEST(BasinProgram, LakeAtRestWithADryShoreStaysAtRest) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // 6 x 3 cells of 50 m: columns 1..5 from 2 m down to 0.5 m deep, column 6
  // a beach 0.3 m above the water.
  std::string diag[2];
  int n = 0;
  for (const char* threads : {"1", "4"}) {
    TempDir dir;
    write_basin(dir, 6, 3, 50.0f, [](int i, int) { return i == 6 ? -0.3f : 2.0f - 0.375f * (i - 1); },
                std::string("HYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nMANNINGS_N_CONSTANT 0.025\nNUM_THREADS ") +
                    threads + "\n");
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find("Time Step Reduced"), std::string::npos);
    diag[n++] = read_file(dir.file("QEL_DIAG.txt"));
  }
  // Per step: an empty line, the step line, the last iteration line and the
  // statistics line, with the level at 0 and no current (a shoreline cell
  // never wets, so the report stays on the water).
  const std::regex step(
      "\nntime= +(\\d+),  dt=  60\\.000, time= [0-9.E+-]+\n +\\d+(   [ 0-9.E+-]{12}){3}\n"
      "  WSE\\( +\\d+\\)=  ( |-)0\\.0000, U\\( +\\d+\\)= ( |-)0\\.000, V\\( +\\d+\\)= ( |-)0\\.000\n");
  int steps = 0;
  for (auto it = std::sregex_iterator(diag[0].begin(), diag[0].end(), step); it != std::sregex_iterator(); ++it)
    EXPECT_EQ(std::stoi((*it)[1]), ++steps);
  EXPECT_EQ(steps, 3) << diag[0];
  // One thread or four: the same file.
  EXPECT_EQ(without_clock_lines(diag[0]), without_clock_lines(diag[1]));
}

TEST(BasinProgram, WaterBalanceIsTheSameOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // The lake with its dry shore, the balance reported after every step.
  std::string diag[2];
  int n = 0;
  for (const char* threads : {"1", "4"}) {
    TempDir dir;
    write_basin(dir, 6, 3, 50.0f, [](int i, int) { return i == 6 ? -0.3f : 2.0f - 0.375f * (i - 1); },
                std::string("HYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n"
                            "NUM_THREADS ") +
                    threads + "\n");
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    diag[n++] = read_file(dir.file("QEL_DIAG.txt"));
  }
  // Three steps, each closed by the eight lines after its statistics line.
  const std::regex report(
      "\n  WSE[^\n]*\n Water Balance Volumes, cu m\n"
      "              Storage, Net Efflux, Evaporation, Precipitation, Balance    \n"
      "( Current   [ 0-9.E+-]{61}\n){2}( Cumulative[ 0-9.E+-]{61}\n){2}"
      R"( Current Water Percent Mass Error:  [ -]\d\.\d{3}E[+-]\d{2})" "\n"
      R"( Cumulative Water Percent Mass Error:  [ -]\d\.\d{3}E[+-]\d{2})" "\n");
  const auto found = std::distance(std::sregex_iterator(diag[0].begin(), diag[0].end(), report), std::sregex_iterator());
  EXPECT_EQ(found, 3) << diag[0];
  EXPECT_EQ(without_clock_lines(diag[0]), without_clock_lines(diag[1]));
}

TEST_F(BasinRunTest, LakeAtRestKeepsItsShorelineInProcess) {
  TempDir dir;
  write_basin(dir, 6, 3, 50.0f, [](int i, int) { return i == 6 ? -0.3f : 2.0f - 0.375f * (i - 1); },
              "HYDRO_TIMESTEP 60\nDURATION_RUN 0.25\nMANNINGS_N_CONSTANT 0.025\n");
  start_up(dir);
  using namespace FLOW_DATA;
  const qel::Array1<int> wet0 = iwet;
  time_loop([] { EXPECT_EQ(flow_status, 2); });
  EXPECT_EQ(ntime, 15);
  EXPECT_EQ(ndtred, 0);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_EQ(iwet(i), wet0(i)) << i;
    EXPECT_NEAR(p(i) * gravinv, 0.0f, 1e-5f) << i;
    EXPECT_NEAR(u(i), 0.0f, 1e-5f) << i;
    EXPECT_NEAR(v(i), 0.0f, 1e-5f) << i;
  }
}

namespace {

// A 2 km x 300 m basin 10 m deep, 20 x 3 cells of 100 m, no bed friction,
// the first mode set as 0.1 cos(pi x / L); steps of 10 s.
void sloshing_basin(const TempDir& dir, int steps, const std::string& extra = "") {
  write_basin(dir, 20, 3, 100.0f, [](int, int) { return 10.0f; },
              "HYDRO_TIMESTEP 10\nDURATION_RUN " + std::to_string(steps * 10.0 / 3600.0 - 1e-6) +
                  "\nBOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\n" + extra);
}

float first_mode(float xx, float) { return 0.1f * std::cos(3.14159265f * xx / 2000.0f); }

}  // namespace

TEST_F(BasinRunTest, SloshingBasinKeepsItsVolumeAndSymmetry) {
  TempDir dir;
  sloshing_basin(dir, 40);
  start_up(dir);
  set_initial_level(first_mode);
  const double v0 = volume();
  using namespace FLOW_DATA;
  float max_v = 0.0f;
  time_loop([&] { max_v = std::max({max_v, std::fabs(v(1)), std::fabs(v(30))}); });
  EXPECT_EQ(ntime, 40);
  EXPECT_EQ(ndtred, 0);
  // Volume conserved.
  EXPECT_NEAR(volume() / v0, 1.0, 1e-6);
  // A basin uniform across: no cross current.
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_NEAR(v(i), 0.0f, 1e-5f) << i;
  // The level has moved (a quarter of the 4040 s period is beyond 400 s,
  // so it is still falling at the west end) and stays antisymmetric about
  // the middle, to within the nonlinear part of the motion (amplitude over
  // depth, 1 %, of the 0.1 m amplitude).
  using GRID_DATA::cell_i;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    for (int j = 1; j <= GRID_DATA::ncells; ++j) {
      if (cell_i(j) != 21 - cell_i(i) || GRID_DATA::cell_j(j) != GRID_DATA::cell_j(i)) continue;
      EXPECT_NEAR(p(i) * gravinv, -p(j) * gravinv, 1e-3f) << i << " " << j;
    }
  }
  EXPECT_LT(p(1) * gravinv, 0.099f);
  EXPECT_GT(p(1) * gravinv, 0.0f);
}

TEST_F(BasinRunTest, SloshingAgreesOnOneAndFourThreads) {
  for (bool telescoping : {false, true}) {
    SCOPED_TRACE(telescoping);
    std::vector<float> level[2];
    for (int run = 0; run < 2; ++run) {
      TempDir dir;
      if (telescoping) {
        // 40 x 40 m, 10 m deep: two 20 m cells on the west half, 10 m
        // cells on the east half; cells 1 to 6 are joint cells.
        dir.write("run.tel",
                  "refined east half\n0 0 0 10\n"
                  "1 10 10 20 20 2 0 4 3 0 0 0 0 10.0\n"
                  "2 10 30 20 20 0 0 6 5 1 0 0 0 10.0\n"
                  "3 25 5 10 10 4 0 7 0 0 0 1 0 10.0\n"
                  "4 25 15 10 10 5 0 8 0 3 0 1 0 10.0\n"
                  "5 25 25 10 10 6 0 9 0 4 0 2 0 10.0\n"
                  "6 25 35 10 10 0 0 10 0 5 0 2 0 10.0\n"
                  "7 35 5 10 10 8 0 0 0 0 0 3 0 10.0\n"
                  "8 35 15 10 10 9 0 0 0 7 0 4 0 10.0\n"
                  "9 35 25 10 10 10 0 0 0 8 0 5 0 10.0\n"
                  "10 35 35 10 10 0 0 0 0 9 0 6 0 10.0\n");
        dir.write("run.qelcards", "TELESCOPING run.tel\nHYDRO_TIMESTEP 1\nDURATION_RUN 0.0008\n"
                                  "BOTTOM_FRICTION_COEF_CONSTANT 0\n");
      } else {
        sloshing_basin(dir, 3);
      }
      qel::flow::parallel_min = 0;
      const int threads = run == 0 ? 1 : 4;
      const int saved = omp_get_max_threads();
      omp_set_num_threads(threads);
      start_up(dir);
      omp_set_num_threads(threads);  // the start-up sets the card's count
      set_initial_level(telescoping ? [](float xx, float) { return 0.05f * std::cos(3.14159265f * xx / 40.0f); }
                                    : first_mode);
      const double v0 = volume();
      time_loop();
      EXPECT_NEAR(volume() / v0, 1.0, 1e-6);
      for (int i = 1; i <= GRID_DATA::ncells; ++i) level[run].push_back(FLOW_DATA::p(i) * FLOW_DATA::gravinv);
      omp_set_num_threads(saved);
      RUN_DATA::diag_unit.close();
    }
    ASSERT_EQ(level[0].size(), level[1].size());
    for (size_t i = 0; i < level[0].size(); ++i) EXPECT_NEAR(level[0][i], level[1][i], 1e-6f) << i;
  }
}

TEST_F(BasinRunTest, RainRaisesAFlatBasinStepByStep) {
  TempDir dir;
  write_basin(dir, 4, 3, 100.0f, [](int, int) { return 5.0f; },
              "HYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nBOTTOM_FRICTION_COEF_CONSTANT 0.0025\n");
  start_up(dir);
  // 36 mm/hr: 0.6 mm per step of 60 s, at full ramp (no ramp given).
  MET_DATA::rainevap_on = true;
  MET_DATA::rain_rate = 0.036f;
  using namespace FLOW_DATA;
  float before = p(1) * gravinv;
  time_loop([&] {
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      EXPECT_NEAR(p(i) * gravinv - before, 0.0006f, 2e-6f) << ntime << " " << i;
      EXPECT_NEAR(u(i), 0.0f, 1e-6f);
      EXPECT_NEAR(v(i), 0.0f, 1e-6f);
    }
    before = p(1) * gravinv;
  });
  EXPECT_EQ(ntime, 6);
}

TEST_F(BasinRunTest, WaterBalanceOfTheSloshingBasin) {
  TempDir dir;
  sloshing_basin(dir, 6, "WATER_BALANCE ON\n");
  start_up(dir);
  set_initial_level(first_mode);
  const double basin = volume();
  const size_t mark = console.text().size();
  time_loop();
  const std::string written = console.text().substr(mark);
  // Eight lines a step; the two lines of the step's volumes differ only in
  // the outflow (open boundaries, or every face) and the balance.
  std::istringstream in(written);
  std::string line, first;
  int steps = 0;
  while (std::getline(in, line)) {
    if (line.rfind(" Current   ", 0) != 0) continue;
    if (first.empty()) {
      first = line;
      continue;
    }
    ++steps;
    std::istringstream a(first), b(line);
    std::string wa, wb;
    std::vector<std::string> fa, fb;
    while (a >> wa) fa.push_back(wa);
    while (b >> wb) fb.push_back(wb);
    ASSERT_EQ(fa.size(), 6u) << first;
    ASSERT_EQ(fb.size(), 6u) << line;
    EXPECT_EQ(fa[1], fb[1]);  // storage
    EXPECT_EQ(fa[3], fb[3]);  // evaporation
    EXPECT_EQ(fa[4], fb[4]);  // precipitation
    // No open boundary: nothing leaves; the storage change of the step is
    // round-off against the 6e6 m^3 of the basin.
    EXPECT_EQ(fa[2], "0.000E+00");
    EXPECT_LT(std::fabs(std::stod(fa[1])), 1e-7 * basin) << first;
    first.clear();
  }
  EXPECT_EQ(steps, 6);
  int reports = 0;
  for (size_t at = written.find(" Water Balance Volumes, cu m\n"); at != std::string::npos;
       at = written.find(" Water Balance Volumes, cu m\n", at + 1))
    ++reports;
  EXPECT_EQ(reports, 6);
}

TEST_F(BasinRunTest, SeicheStepsReachTheMinimumResiduals) {
  // A 20 km basin 10 m deep, 200 x 3 cells of 100 m, its first mode of
  // 0.1 m at steps of 50 s (80 a period), through the first 16 steps: the
  // outer iterations of every step bring the pressure correction's residual
  // below its minimum, not merely to a standstill above it, in about eight
  // iterations. The corrections leave remainders below the levels' last
  // digit (~1e-8 m here); fluxes that did not see them would hold the
  // residual at ~2e-8 and run each step to its maximum iterations.
  TempDir dir;
  constexpr int steps = 16;
  write_basin(dir, 200, 3, 100.0f, [](int, int) { return 10.0f; },
              "HYDRO_TIMESTEP 50\nDURATION_RUN " + std::to_string(steps * 50.0 / 3600.0 - 1e-6) +
                  "\nBOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\n");
  start_up(dir);
  set_initial_level([](float xx, float) { return 0.1f * std::cos(3.14159265f * xx / 20000.0f); });
  using namespace FLOW_DATA;
  int iterations = 0;
  time_loop([&] {
    iterations += iter;
    EXPECT_EQ(flow_status, 2) << ntime;
    EXPECT_LE(resnorm(1), pres_min_res) << ntime;
    EXPECT_LE(std::max(resnorm(2), resnorm(3)), vel_min_res) << ntime;
  });
  EXPECT_EQ(ntime, steps);
  EXPECT_LE(iterations, 9 * steps);
}

TEST_F(BasinRunTest, LevelStepSettlesToRestWithoutACirculation) {
  // 11 x 3 cells of 20 m, 2 m deep, Manning's n 0.02, steps of 20 s; the
  // west five columns start 0.2 m up. The slosh has no cross-basin part, so
  // the water must come to rest. The corrections leave remainders below the
  // levels' last digit: the momentum's pressure gradient must see them as
  // the face fluxes do, or the difference drives a closed circulation
  // (about 2e-5 m^3/s through a face after four hours) that the weak
  // quadratic friction of so slow a flow never stops, and that stirs the
  // salt of any front across the basin.
  TempDir dir;
  write_basin(dir, 11, 3, 20.0f, [](int, int) { return 2.0f; },
              "HYDRO_TIMESTEP 20\nDURATION_RUN 4.5\nMANNINGS_N_CONSTANT 0.02\n");
  start_up(dir);
  set_initial_level([](float xx, float) { return xx < 100.0f ? 0.2f : 0.0f; });
  using namespace FLOW_DATA;
  float late = 0.0f;  // the largest face flux of the last half hour
  time_loop([&] {
    if (timesec < 4.0f * 3600.0f) return;
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) late = std::max(late, std::fabs(flux(k, i)));
  });
  EXPECT_LT(late, 1e-7f) << "m^3/s";
}
