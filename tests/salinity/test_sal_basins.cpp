// Salt in moving water, from the program's own start-up through its time
// loop in process (levels and salinity set on the started state): a closed
// basin sloshing with a salinity front, and two basins joined by an open
// tide gate, a weir or a culvert, one at 35 ppt and 0.2 m higher, the other
// at 5 ppt. The salt in the water, the sum of areap h sal taken in double,
// is kept; no cell leaves the range of the initial salinity; a uniform
// salinity stays uniform through every structure; one and four threads give
// the same salinity.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "STEER_DATA.h"
#include "STRUCT_DATA.h"
#include "base/platform.h"
#include "flow/flow_parallel.h"
#include "run/flow_init.h"
#include "salinity/salinity.h"
#include "structures/structures.h"
#include "support/flow_run_helpers.h"
#include "support/run_helpers.h"
#include "support/basin_fixture.h"

using qel::test::TempDir;

namespace {

constexpr int ni = qel::test::basin_ni, nj = qel::test::basin_nj;
constexpr float cell_size = qel::test::basin_cell;

bool west(float x) { return x < 6.5f * cell_size; }

double salt() {
  double s = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    s += static_cast<double>(GRID_DATA::areap(i)) * FLOW_DATA::h(i) * SAL_DATA::sal(i);
  return s;
}

struct SaltRun {
  std::vector<double> totals;  // the salt at the start and after every step
  float lowest = 1e9f, highest = -1e9f;
  std::vector<float> final_sal;  // by input cell (index f - 1); land cells -1
  double flow = 0.0;  // the water the west basin lost, m^3
};

// The case on `threads` threads: the west basin at 0.2 m and `west_sal`,
// the east at 0 m and `east_sal`, at rest.
SaltRun run_case(const std::vector<int>& open_cells, bool all_water, const std::string& cards, float west_sal,
                 float east_sal, int threads, double hours = 0.3) {
  TempDir dir;
  qel::test::write_basins(dir, open_cells, "DURATION_RUN " + std::to_string(hours) + "\nCALC_SALINITY ON\n" + cards,
                          all_water);
  qel::test::set_flow_run_files(dir.dir(), "run");
  omp_set_num_threads(threads);
  FLOW_INIT();
  omp_set_num_threads(threads);
  qel::test::set_initial_level([](float x, float) { return west(x) && x < 5.5f * cell_size ? 0.2f : 0.0f; });
  using namespace SAL_DATA;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    sal(i) = sal_old(i) = west(GRID_DATA::x(i)) ? west_sal : east_sal;
    if (sal_old2.allocated()) sal_old2(i) = sal(i);
  }
  auto west_volume = [] {
    double v = 0.0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      if (GRID_DATA::x(i) < 5.5f * cell_size) v += static_cast<double>(GRID_DATA::areap(i)) * FLOW_DATA::h(i);
    return v;
  };
  SaltRun run;
  const double v0 = west_volume();
  run.totals.push_back(salt());
  qel::test::time_loop([&] {
    SAL_IMP();
    run.totals.push_back(salt());
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      run.lowest = std::min(run.lowest, sal(i));
      run.highest = std::max(run.highest, sal(i));
    }
  });
  run.flow = v0 - west_volume();
  for (int f = 1; f <= ni * nj; ++f) {
    const int i = GRID_DATA::full2act(f);
    run.final_sal.push_back(i > 0 ? sal(i) : -1.0f);
  }
  RUN_DATA::diag_unit.close();
  STRUCT_DEFAULT();
  return run;
}

class SalBasins : public qel::test::BasinRunTest {
 protected:
  void TearDown() override {
    BasinRunTest::TearDown();
    qel::set_thread_count(1);
    SAL_DEFAULT();
  }
  qel::ConsoleCapture console;
};

// The largest relative change of the salt over the run, from the salt
// after step `from`.
double drift(const SaltRun& run, size_t from = 0) {
  double worst = 0.0;
  for (size_t n = from; n < run.totals.size(); ++n) worst = std::max(worst, std::fabs(run.totals[n] / run.totals[from] - 1.0));
  return worst;
}

TEST_F(SalBasins, ClosedBasinKeepsItsSaltWhileTheFrontSloshes) {
  const SaltRun run = run_case({}, true, "", 35.0f, 5.0f, 4);
  ASSERT_EQ(run.totals.size(), 55u);
  EXPECT_LT(drift(run), 1e-6) << "relative drift of the salt";
  EXPECT_GE(run.lowest, 5.0f - 1e-4f);
  EXPECT_LE(run.highest, 35.0f + 1e-4f);
  EXPECT_GT(run.flow, 1.0);  // the water did move east
  // The front moved: the cell east of the front freshened less than 35 and
  // salted above 5.
  const float east_of_front = run.final_sal[6 + ni - 1];  // input (7, 2)
  EXPECT_GT(east_of_front, 5.0f + 0.1f);
}

TEST_F(SalBasins, SaltPassesEachStructureAndIsKept) {
  for (const qel::test::BasinStructure& c : qel::test::basin_structures) {
    SCOPED_TRACE(c.name);
    const SaltRun one = run_case(c.open_cells, false, c.cards, 35.0f, 5.0f, 1, 0.15);
    const SaltRun four = run_case(c.open_cells, false, c.cards, 35.0f, 5.0f, 4, 0.15);
    EXPECT_EQ(one.final_sal, four.final_sal);
    EXPECT_GT(one.flow, 1.0);
    // From the end of the first step: at the first step the flow settles the
    // level of the gate or weir cell, which the set level does not match.
    // What remains is the flow's own small exchange with that cell, which
    // takes no part in the transport (below 1e-6 a step).
    EXPECT_LT(drift(one, 1), 5e-5) << "relative drift of the salt";
    EXPECT_GE(one.lowest, 5.0f - 1e-4f);
    EXPECT_LE(one.highest, 35.0f + 1e-4f);
    // Salt reached the east basin: its cell beside the structure is saltier than 5.
    EXPECT_GT(one.final_sal[7 + ni - 1], 5.0f + 0.01f);
  }
}

TEST_F(SalBasins, UniformSalinityStaysUniformThroughEachStructure) {
  for (const qel::test::BasinStructure& c : qel::test::basin_structures) {
    SCOPED_TRACE(c.name);
    const SaltRun run = run_case(c.open_cells, false, c.cards, 30.0f, 30.0f, 4, 0.1);
    EXPECT_GT(run.flow, 1.0);
    for (float s : run.final_sal)
      if (s >= 0.0f) {
        EXPECT_NEAR(s, 30.0f, 1e-4f);
      }
    EXPECT_NEAR(run.lowest, 30.0f, 1e-4f);
    EXPECT_NEAR(run.highest, 30.0f, 1e-4f);
  }
}

}  // namespace
