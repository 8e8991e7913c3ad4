// Two basins joined by a structure, one filled higher, run by the program's
// own start-up and time loop in process (a level set on the started state):
// a culvert, a through-flow weir, and a tide gate open on a regular
// schedule. The flow each structure reports against its formula evaluated
// from the levels on its two sides, the volume each basin gives and takes,
// levels approaching without overshoot, and the same run on one and on four
// threads.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/flow_parallel.h"
#include "run/flow_init.h"
#include "structures/structures.h"
#include "support/flow_run_helpers.h"
#include "struct_basin_fixture.h"
#include "support/run_helpers.h"
#include "support/basin_fixture.h"
#include "support/xmdf_fixture.h"

using qel::test::TempDir;
using namespace qel::test::structures;

namespace {

// Volume and mean level of the cells west (or east) of column 6.
struct basin {
  double volume = 0.0, level = 0.0;
};

basin measure(bool west) {
  basin b;
  double area = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (west ? column(i) > 5 : column(i) < 7) continue;
    const double eta = FLOW_DATA::p(i) * FLOW_DATA::gravinv;
    b.volume += static_cast<double>(GRID_DATA::areap(i)) * (eta - GRID_DATA::zb(i));
    b.level += static_cast<double>(GRID_DATA::areap(i)) * eta;
    area += GRID_DATA::areap(i);
  }
  b.level /= area;
  return b;
}

// The active cell across the face of direction d of cell c.
int across(int c, int d) {
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
    if (GRID_DATA::idirface(k, c) == d) return GRID_DATA::cell2cell(k, c);
  return 0;
}

// One step as the run left it: the basins, the flow the structure reports
// (the culvert's, else the weir's, else the gate's, m^3/s), the gate's
// state, the levels of the two cells the structure joins (culvert ends 1
// and 2; the west and east neighbours of a gate or weir cell), and every
// cell's level.
struct step_record {
  double west_volume = 0, east_volume = 0, west_level = 0, east_level = 0, flow = 0;
  bool open = true;
  float from = 0, to = 0;
  std::vector<float> levels;
};

struct case_run {
  std::vector<step_record> steps;
  std::string diag;    // the diagnostic file
  std::string series;  // the weir or gate series file, when there is one
};

// The case of `open_cells` and `cards` from the program's start-up on
// `threads` threads, the west basin at `west` m, to the end of the run.
case_run run_case(const std::vector<int>& open_cells, const std::string& cards, float west, int threads,
                  const std::string& series_file) {
  TempDir dir;
  write_basins(dir, open_cells, cards);
  const int saved = omp_get_max_threads();
  qel::test::set_flow_run_files(dir.dir(), "run");
  omp_set_num_threads(threads);
  FLOW_INIT();
  omp_set_num_threads(threads);  // the start-up sets the card's count
  // The west basin at `west` m, the east basin at 0 m, at rest.
  qel::test::set_initial_level([west](float x, float) { return column_at(x) < 6 ? west : 0.0f; });
  using namespace FLOW_DATA;
  using namespace STRUCT_DATA;
  int from = 0, to = 0;
  if (ncv > 0) {
    from = cv_cell(1, 1);
    to = cv_cell(1, 2);
  } else {
    const int c = nwr > 0 ? wr_cell(1) : tg_cell(1);
    from = across(c, 4);
    to = across(c, 2);
  }
  case_run run;
  auto record = [&](double flow) {
    const basin w = measure(true), e = measure(false);
    step_record s{w.volume, e.volume, w.level, e.level, flow, ntg == 0 || tg_open(1) == 1,
                  p(from) * gravinv, p(to) * gravinv, {}};
    for (int i = 1; i <= GRID_DATA::ncells; ++i) s.levels.push_back(p(i) * gravinv);
    run.steps.push_back(s);
  };
  record(0.0);
  qel::test::time_loop([&] { record(ncv > 0 ? cv_q(1) : nwr > 0 ? wr_q(1) : tg_q(1)); });
  omp_set_num_threads(saved);
  RUN_DATA::diag_unit.close();
  STRUCT_DEFAULT();  // closes the series files
  run.diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
  if (!series_file.empty()) run.series = qel::test::read_file(dir.file(series_file));
  return run;
}

class StructBasins : public qel::test::BasinRunTest {
 protected:
  // The case on one thread and on four, which must leave the same levels
  // at every step; the one-thread run.
  case_run run_on_one_and_four(const std::vector<int>& open_cells, const std::string& cards, float west,
                               const std::string& series_file = "") {
    case_run one = run_case(open_cells, cards, west, 1, series_file);
    const case_run four = run_case(open_cells, cards, west, 4, series_file);
    EXPECT_EQ(one.series, four.series);
    EXPECT_EQ(four.steps.size(), one.steps.size());
    for (size_t n = 1; n < std::min(one.steps.size(), four.steps.size()); ++n)
      for (size_t i = 0; i < one.steps[n].levels.size(); ++i)
        EXPECT_NEAR(one.steps[n].levels[i], four.steps[n].levels[i], 1e-6f) << "step " << n << " cell " << i + 1;
    return one;
  }
  // The water each basin gave and took equals the structure flow over the
  // steps, the total is kept, and the levels approach without crossing.
  static void expect_exchange(const std::vector<step_record>& steps) {
    const double total0 = steps[0].west_volume + steps[0].east_volume;
    double passed = 0.0, gap = steps[0].west_level - steps[0].east_level;
    for (size_t n = 1; n < steps.size(); ++n) {
      SCOPED_TRACE("step " + std::to_string(n));
      const step_record& s = steps[n];
      EXPECT_NEAR((s.west_volume + s.east_volume) / total0, 1.0, 1e-6);
      passed += s.flow * dt;
      const double lost = steps[0].west_volume - s.west_volume;
      const double gained = s.east_volume - steps[0].east_volume;
      EXPECT_NEAR(lost, gained, 1e-6 * total0);
      EXPECT_NEAR(lost, passed, 0.01 * std::fabs(passed) + 1e-3);
      const double now = s.west_level - s.east_level;
      EXPECT_GE(now, 0.0);
      EXPECT_LE(now, gap + 1e-6);  // single-precision levels
      gap = now;
    }
  }
  // The series records, one a step: the time in hours and the flow.
  static void expect_series(const case_run& run) {
    std::istringstream in(run.series);
    double t = 0, q = 0;
    size_t n = 0;
    while (in >> t >> q) {
      ++n;
      ASSERT_LT(n, run.steps.size());
      EXPECT_NEAR(t, n * dt / 3600.0, 1e-6);
      EXPECT_NEAR(q, run.steps[n].flow, 1e-5 * std::fabs(q) + 1e-6);
    }
    EXPECT_EQ(n, run.steps.size() - 1);
  }
  static constexpr double dt = 20.0;
  qel::ConsoleCapture console;
};

// The discharge of a box culvert from its two end levels, written out from
// the hydraulics: a submerged outlet, a full barrel with a free outlet, or a
// part-full barrel (critical or friction-limited flow).
double box_culvert_flow(double up, double dn, double invert, double width, double height, double length,
                        double k_entry, double k_exit, double darcy, double manning) {
  const double area = width * height, radius = area / (2.0 * (width + height));
  if (dn > invert + height)
    return area * std::sqrt(2 * 9.81 / (k_entry + k_exit + darcy * length / (4 * radius))) * std::sqrt(up - dn);
  if (up > invert + 1.5 * height)
    return area * std::sqrt(2 * 9.81 / (k_entry + 1 + darcy * length / (4 * radius))) *
           std::sqrt(up - invert - height);
  const double y = std::max(2.0 / 3.0 * (up - invert), dn - invert);
  const double a = y * width, r = a / (2 * y + width);
  const double critical = a * std::sqrt(9.81 * a / width);
  const double friction =
      a * std::sqrt(2 * 9.81 / (k_entry + k_exit + 2 * 9.81 * manning * manning * length / std::pow(r, 4.0 / 3.0))) *
      std::sqrt(up - dn);
  return dn <= invert || critical < friction ? critical : friction;
}

}  // namespace

TEST_F(StructBasins, CulvertCarriesTheLevelDifferenceAcross) {
  // A box culvert 1 m x 1 m, 100 m long, inverts at -1.8 m, from the west
  // basin's middle cell (3, 2) to the east basin's (9, 2): input cells 14
  // and 20. The west basin starts 0.2 m higher.
  const case_run run =
      run_on_one_and_four({}, "DURATION_RUN 0.3\n"
                              "CULVERT 1 14 20 2 0 1.0 1.0 -1.8 -1.8 100 0.5 1.0 0.5 1.0 0.04 0.02 0 180\n",
                          0.2f);
  const std::vector<step_record>& steps = run.steps;
  ASSERT_EQ(steps.size(), 55u);
  expect_exchange(steps);
  // Each step's flow against the formula at the levels of its two ends as
  // the step left them, and the culvert line of the step in the diagnostic
  // file.
  std::istringstream lines(run.diag);
  std::string line;
  size_t n = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("   Culvert    1 Flow", 0) != 0) continue;
    ASSERT_LT(++n, steps.size());
    SCOPED_TRACE("step " + std::to_string(n));
    const double q = box_culvert_flow(steps[n].from, steps[n].to, -1.8, 1.0, 1.0, 100.0, 0.5, 1.0, 0.04, 0.02);
    EXPECT_NEAR(steps[n].flow, q, 0.01 * q);
    EXPECT_NEAR(std::stod(line.substr(20, 12)), steps[n].flow, 1e-5);
  }
  EXPECT_EQ(n, steps.size() - 1);
  EXPECT_GT(steps[1].flow, 0.5);
}

TEST_F(StructBasins, WeirPassesTheWestBasinsWaterOverItsCrest) {
  // A through-flow weir in cell (6, 2), input cell 17, facing east, crest at
  // -0.1 m, distribution 0.25, coefficients 0.6: the only opening between
  // the basins.
  const case_run run = run_on_one_and_four({17}, "DURATION_RUN 0.3\nWEIR 1 1 17 0.25 2 1 0.6 0.6 -0.1 1\n", 0.2f,
                                           "run_weirs_method1.txt");
  const std::vector<step_record>& steps = run.steps;
  ASSERT_EQ(steps.size(), 55u);
  expect_exchange(steps);
  expect_series(run);
  // The drowned overflow over the crest, per metre times the 20 m face.
  for (size_t n = 1; n < steps.size(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n));
    const double head = steps[n].from + 0.1, drop = steps[n].from - steps[n].to;
    const double q = (1.0 - std::exp(-8.5 * drop / head)) * 0.6 * std::sqrt(9.81) * 0.25 * std::pow(head, 1.5) * 20.0;
    EXPECT_NEAR(steps[n].flow, q, 0.01 * q);
  }
  EXPECT_GT(steps[1].flow, 0.5);
}

TEST_F(StructBasins, GateOnARegularSchedulePassesWaterOnlyWhileOpen) {
  // A through-flow gate in cell (6, 2) facing east, open 0.05 m high above
  // its bottom at -0.5 m, coefficients 0.6, open for 0.035 h at the start of
  // every 0.105 h (no step falls on the edge of an opening).
  const case_run run = run_on_one_and_four({17},
                                           "DURATION_RUN 0.3\n"
                                           "TIDE_GATE 1 1 17 1.0 2 0.6 0.6 0.05 -0.5 1\n"
                                           "TIDE_GATE_OPERATION_SCHEDULE 1 3 0 0.105 0.035\n",
                                           0.2f, "run_tide_gates_method1.txt");
  const std::vector<step_record>& steps = run.steps;
  ASSERT_EQ(steps.size(), 55u);
  expect_exchange(steps);
  expect_series(run);
  const double total0 = steps[0].west_volume + steps[0].east_volume;
  int open = 0, closed = 0;
  for (size_t n = 1; n < steps.size(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n));
    const double hours = n * dt / 3600.0;
    const double phase = hours / 0.105 - std::floor(hours / 0.105);
    EXPECT_EQ(steps[n].open, phase * 0.105 <= 0.035);
    if (steps[n].open) {
      ++open;
      const double q = 0.6 * std::sqrt(2 * 9.81) * 0.05 * std::sqrt(steps[n].from - steps[n].to) * 20.0;
      EXPECT_NEAR(steps[n].flow, q, 0.01 * q);
    } else {
      ++closed;
      EXPECT_EQ(steps[n].flow, 0.0);
      EXPECT_NEAR(steps[n].west_volume, steps[n - 1].west_volume, 1e-6 * total0);
    }
  }
  EXPECT_GT(open, 10);
  EXPECT_GT(closed, 10);
}

TEST_F(StructBasins, OpenGateBetweenEqualLevelsKeepsTheBasinsAtRest) {
  // At equal levels the gate's coefficients in the side levels are huge
  // (half the discharge coefficient over 1e-15): the solves stay finite and
  // the water at rest.
  const case_run run = run_on_one_and_four({17},
                                           "DURATION_RUN 0.02\n"
                                           "TIDE_GATE 1 1 17 1.0 2 0.6 0.6 0.05 -0.5 1\n"
                                           "TIDE_GATE_OPERATION_SCHEDULE 4 0\n",
                                           0.0f, "run_tide_gates_method1.txt");
  ASSERT_EQ(run.steps.size(), 5u);
  for (size_t n = 1; n < run.steps.size(); ++n) {
    EXPECT_TRUE(run.steps[n].open);
    EXPECT_EQ(run.steps[n].flow, 0.0);
    for (float level : run.steps[n].levels) EXPECT_NEAR(level, 0.0f, 1e-6f) << "step " << n;
  }
  expect_series(run);
}
