// Open boundaries in flow runs: bays on a telescoping grid open to the east
// (depth 2 m at the head, 0.25 m deeper a column), driven by a water level,
// by tidal constituents or by a flux into a closed basin. Through the qel
// program the runs end normally with the boundary summary in the diagnostic
// file; in process, from the program's own start-up through its time loop,
// the boundary cells follow the ramped level, a short bay follows a long
// tide everywhere, the basin gains exactly the volume the flux boundary
// brings, and runs on one and four threads agree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "base/platform.h"
#include "output/h5_read.h"
#include "bnd_file_fixture.h"
#include "flow/flow.h"
#include "flow/flow_parallel.h"
#include "run/flow_init.h"
#include "run/flow_run.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using namespace BND_DATA;
using qel::test::read_file;
using qel::test::TempDir;

namespace {

constexpr int ni = 8, nj = 4;

// The east column of the bay: its open side.
std::vector<int> mouth() {
  std::vector<int> cells;
  for (int j = 1; j <= nj; ++j) cells.push_back(ni * j);
  return cells;
}

// The bay's grid, its boundary ID file and run.qelcards with `boundary`
// (the block of the mouth, string 1) and `cards`.
void write_bay(const TempDir& dir, const std::string& boundary, const std::string& cards) {
  dir.write("run.tel", qel::test::tel_grid_text(ni, nj));
  dir.write("run.bid", qel::test::bid_text({mouth()}));
  dir.write("run.qelcards", "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
                            "AVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\n" +
                                cards + "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n" + boundary +
                                "BOUNDARY_END\nEND_PARAMETERS\n");
}

const std::string level_block = "  WSE_BEGIN\n    WSE_CONSTANT 0.2\n  WSE_END\n";
const std::string tidal_block =
    "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
    "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.3 40.0\n    CONSTITUENT K1 0.1 200.0\n"
    "  TIDAL_CONSTITUENTS_END\n";

double volume() {
  double v = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) v += static_cast<double>(GRID_DATA::areap(i)) * FLOW_DATA::h(i);
  return v;
}

float level(int i) { return FLOW_DATA::p(i) / 9.81f; }

// The program's start-up and time loop in process on the bay of `dir`, with
// `after_start` called after the start-up and `after_step` after every flow
// step.
void run_bay(const TempDir& dir, const std::function<void()>& after_step,
             const std::function<void()>& after_start = [] {}) {
  qel::test::set_flow_run_files(dir.dir(), "run");
  FLOW_INIT();
  after_start();
  using namespace FLOW_DATA;
  while (tstop > timesec) {
    ADVANCE_TIME_STEP();
    FLOW_IMP();
    ASSERT_NE(flow_status, 0) << "failed step at " << timehrs << " h";
    after_step();
    FLOW_UPDATE();
  }
}

class BayRun : public ::testing::Test {
 protected:
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    qel::flow::parallel_min = saved_min;
    qel::set_thread_count(1);
    STEER_DATA::run_mode = 3;
  }
  qel::ConsoleCapture console;
  int saved_min = qel::flow::parallel_min;
};

}  // namespace

TEST(BayProgram, LevelAndTidalBaysRunToTheirEnd) {
  const struct {
    std::string boundary;
    std::string summary;
  } cases[] = {
      {level_block, "    Single Water Level Boundary:  1\n"},
      {tidal_block, "    Tidal Boundary:             1\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_bay(dir, c.boundary, "DURATION_RUN 2 hrs\nDURATION_RAMP 0.5 hrs\n");
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find(c.summary), std::string::npos) << diag;
    EXPECT_NE(diag.find("      Boundary Cells:"), std::string::npos);
    EXPECT_EQ(diag.find("ERROR"), std::string::npos) << diag;
  }
}

// The tidal and the flux bay through the program on one thread and on four:
// the same solution, bit for bit.
TEST(BayProgram, OneAndFourThreadsWriteTheSameSolution) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  namespace h5 = qel::test::h5;
  const std::string flux_block = "  FLUX_BEGIN\n    FLUX_CONSTANT 5.0\n    FLUX_UNITS m^3/s\n  FLUX_END\n";
  for (const std::string& boundary : {tidal_block, flux_block}) {
    std::vector<float> values[2];
    for (int n : {0, 1}) {
      TempDir dir;
      write_bay(dir, boundary,
                "DURATION_RUN 1 hrs\nDURATION_RAMP 0.5 hrs\nTIME_LIST_1 1 0 1 0.25\nWSE_OUT_TIMES_LIST 1\n"
                "VEL_OUT_TIMES_LIST 1\nNUM_THREADS " + std::to_string(n == 0 ? 1 : 4) + "\n");
      const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
        const auto v = h5::values<float>(dir.file("run_sol.h5"), path);
        values[n].insert(values[n].end(), v.begin(), v.end());
      }
    }
    ASSERT_FALSE(values[0].empty());
    EXPECT_EQ(values[0], values[1]);
  }
}

// A constant level ramped in: the forcing at every step is the ramp times
// the level, and the mouth cells stand within a centimetre of it.
TEST_F(BayRun, MouthFollowsTheRampedLevel) {
  TempDir dir;
  write_bay(dir, level_block, "DURATION_RUN 3 hrs\nDURATION_RAMP 1 hrs\n");
  int steps = 0;
  run_bay(dir, [&] {
    ++steps;
    const float r = 0.5f - 0.5f * std::cos(3.1415927f * std::min(FLOW_DATA::timehrs, 1.0f));
    const wse_bnd_rec& b = wse_bnd(1);
    for (int k = 1; k <= b.nbcells; ++k) {
      ASSERT_NEAR(b.wse(k), 0.2f * r, 1e-6f) << FLOW_DATA::timehrs;
      EXPECT_NEAR(level(b.cells(k)), 0.2f * r, 0.01f) << "t " << FLOW_DATA::timehrs << " cell " << b.cells(k);
    }
  });
  EXPECT_EQ(steps, 36);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_NEAR(level(i), 0.2f, 0.002f) << i;
}

// An 800 m bay, 2 to 3.75 m deep, under a semi-diurnal and a diurnal tide:
// every cell follows the forcing within a centimetre at every step.
TEST_F(BayRun, ShortBayFollowsTheTide) {
  TempDir dir;
  write_bay(dir, tidal_block, "DURATION_RUN 6 hrs\nDURATION_RAMP 1 hrs\n");
  float range_lo = 1.0f, range_hi = -1.0f;
  run_bay(dir, [&] {
    const tide_bnd_rec& b = tide_bnd(1);
    const float forced = b.wse(1);
    range_lo = std::min(range_lo, forced);
    range_hi = std::max(range_hi, forced);
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      ASSERT_NEAR(level(i), forced, 0.01f) << "t " << FLOW_DATA::timehrs << " cell " << i;
  });
  EXPECT_GT(range_hi - range_lo, 0.3f);  // the tide really moved the bay
}

// A flux boundary of 5 m^3/s into the closed bay: the volume grows by the
// time integral of the ramped flow, and once the ramp is over by Q t.
TEST_F(BayRun, FluxBoundaryFillsTheBasin) {
  TempDir dir;
  write_bay(dir, "  FLUX_BEGIN\n    FLUX_CONSTANT 5.0\n    FLUX_UNITS m^3/s\n  FLUX_END\n", "DURATION_RUN 2 hrs\nDURATION_RAMP 0.5 hrs\n");
  double v_start = 0.0, v_ramped = 0.0, brought = 0.0;
  run_bay(
      dir, [&] {
        brought += static_cast<double>(flux_bnd(1).qcur) * FLOW_DATA::dt;
        if (FLOW_DATA::timehrs == 0.5f) v_ramped = volume();
      },
      [&] { v_start = volume(); });
  const double v_end = volume();
  EXPECT_GT(brought, 0.0);
  EXPECT_NEAR(v_end - v_start, brought, 1e-5 * brought);
  EXPECT_NEAR(v_end - v_ramped, 5.0 * 1.5 * 3600.0, 1e-5 * 5.0 * 1.5 * 3600.0);
}

// The tidal bay on one thread and on four (loops threaded at any size):
// the same levels, bit for bit.
TEST_F(BayRun, OneAndFourThreadsAgree) {
  std::vector<float> levels[2];
  int n = 0;
  for (int threads : {1, 4}) {
    TempDir dir;
    write_bay(dir, tidal_block, "DURATION_RUN 0.5 hrs\nDURATION_RAMP 0.25 hrs\nNUM_THREADS " +
                                    std::to_string(threads) + "\n");
    qel::flow::parallel_min = 0;
    run_bay(dir, [] {});
    for (int i = 1; i <= GRID_DATA::ncells; ++i) levels[n].push_back(level(i));
    ++n;
  }
  ASSERT_EQ(levels[0].size(), levels[1].size());
  for (size_t i = 0; i < levels[0].size(); ++i) EXPECT_EQ(levels[0][i], levels[1][i]) << i;
}
