// Closed basins with sediment, run in process from the program's own
// start-up (card file and grid written by the test) through its time loop,
// set in motion by a tilted water level as an initial condition would set
// it. One size: the sediment mass (bed plus suspension) is kept, every step
// writes one iteration header and summary, the results are the same on one
// and four threads. Three classes in five layers: no negative
// concentration, fractions within 0..1 adding up to 1 in every layer, each
// class's mass kept without avalanching and the total with it, no face
// steeper than the angle of repose after a step, one and four threads alike.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "flow/flow_parallel.h"
#include "run/flow_init.h"
#include "sediment/sediment.h"
#include "solver/kernels.h"
#include "support/flow_run_helpers.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

using namespace SED_DATA;
using qel::test::TempDir;

namespace {

constexpr int ni = 12, nj = 5;
float cell_size = 50.0f;  // m

// The basin's grid of cells of `size` m (depths by input cell) and its card
// file; the time step of 10 s resolves the basin's seiche.
void write_basin(const TempDir& dir, float size, const std::vector<float>& depths, const std::string& cards) {
  cell_size = size;
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= ni; ++i) grid.coords_i.push_back(cell_size * i);
  for (int j = 1; j <= nj; ++j) grid.coords_j.push_back(cell_size * j);
  grid.cell_types = std::vector<int>(ni * nj, 1);
  grid.depth = depths;
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  dir.write("run.qelcards", "QEL_VERSION 1.0\nHYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.2 hrs\nDURATION_RAMP 0\n"
                            "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nMANNINGS_N_CONSTANT 0.02\n"
                            "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA WU\n" +
                                cards + "END_PARAMETERS\n");
}

// A bed deepening from 0.6 m in the west to 1.4 m in the east.
std::vector<float> sloping_bed() {
  std::vector<float> d;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) d.push_back(0.6f + 0.8f * (i - 1) / (ni - 1));
  return d;
}

// The suspended mass of class k, kg: A h Ctk / btk over the wet cells.
double suspended(int k) {
  double m = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (FLOW_DATA::iwet(i) != 0) m += double(GRID_DATA::areap(i)) * FLOW_DATA::h(i) * Ctk(i, k) / btk(i, k);
  return m;
}

// The bed mass a bed change of dz m over cell i stands for, kg.
double bed_mass(int i, double dz) { return dz * GRID_DATA::areap(i) * (1.0 - porosity) * rhosed; }

struct BasinRun {
  std::vector<double> bed;        // per class: sum over steps and cells of the bed mass change, kg
  std::vector<double> exchanged;  // per class: sum of its absolute value
  std::vector<double> stored0, stored;  // per class: suspended mass at the start and the end
  double bed_total = 0.0, exchanged_total = 0.0;
  std::vector<float> zb, conc;  // the final bed and concentrations, for comparing runs
  std::string diag;
  int steps = 0;
};

// Runs the basin of `dir` on `threads` threads from a level tilted by
// +-`tilt` m, calling `after_step` after each sediment step.
BasinRun run_basin(const TempDir& dir, int threads, float tilt, const std::function<void()>& after_step = [] {}) {
  qel::test::set_flow_run_files(dir.dir(), "run");
  FLOW_INIT();
  omp_set_num_threads(threads);  // the start-up sets the card's count
  const float length = ni * cell_size;
  qel::test::set_initial_level([&](float x, float) { return tilt * (1.0f - 2.0f * x / length); });
  BasinRun run;
  run.bed.assign(static_cast<size_t>(nsed), 0.0);
  run.exchanged.assign(static_cast<size_t>(nsed), 0.0);
  for (int k = 1; k <= nsed; ++k) run.stored0.push_back(suspended(k));
  using namespace FLOW_DATA;
  while (tstop > timesec) {
    ADVANCE_TIME_STEP();
    FLOW_IMP();
    EXPECT_NE(flow_status, 0);
    SED_IMP();
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      const double total = bed_mass(i, dzb(i));
      run.bed_total += total;
      run.exchanged_total += std::fabs(total);
      for (int k = 1; k <= nsed; ++k) {
        const double m = nsed == 1 ? total : bed_mass(i, dzbk(i, k));
        run.bed[static_cast<size_t>(k - 1)] += m;
        run.exchanged[static_cast<size_t>(k - 1)] += std::fabs(m);
      }
    }
    after_step();
    FLOW_UPDATE();
    ++run.steps;
  }
  for (int k = 1; k <= nsed; ++k) run.stored.push_back(suspended(k));
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    run.zb.push_back(GRID_DATA::zb(i));
    for (int k = 1; k <= nsed; ++k) run.conc.push_back(Ctk(i, k));
  }
  RUN_DATA::diag_unit.close();
  run.diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
  return run;
}

// The mass balance of class k (0-based; -1 the total): the bed change plus
// the change of suspended mass, relative to the suspended mass plus the
// mass exchanged with the bed.
double imbalance(const BasinRun& r, int k) {
  double bed = r.bed_total, exch = r.exchanged_total, s0 = 0.0, s1 = 0.0;
  for (size_t c = 0; c < r.stored.size(); ++c) {
    if (k >= 0 && static_cast<int>(c) != k) continue;
    s0 += r.stored0[c];
    s1 += r.stored[c];
  }
  if (k >= 0) {
    bed = r.bed[static_cast<size_t>(k)];
    exch = r.exchanged[static_cast<size_t>(k)];
  }
  return std::fabs(bed + s1 - s0) / (std::max(s0, s1) + exch);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SedimentBasin : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::flow::parallel_min = 0;
    qel::solver::parallel_min = 0;
  }
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    qel::flow::parallel_min = flow_min;
    qel::solver::parallel_min = solver_min;
    omp_set_num_threads(threads);
    STEER_DATA::run_mode = 3;
  }
  qel::ConsoleCapture console;
  int flow_min = qel::flow::parallel_min, solver_min = qel::solver::parallel_min;
  int threads = omp_get_max_threads();
};

}  // namespace

TEST_F(SedimentBasin, SingleSizeKeepsItsMassAndRunsAlikeOnOneAndFourThreads) {
  BasinRun runs[2];
  int n = 0;
  for (int threads : {1, 4}) {
    TempDir dir;
    write_basin(dir, 50.0f, sloping_bed(), "SEDIMENT_GRAIN_SIZE 0.2\n");
    runs[n++] = run_basin(dir, threads, 0.3f);
  }
  const BasinRun& r = runs[0];
  ASSERT_EQ(r.steps, 72);
  EXPECT_EQ(count(r.diag, " Sediment: iter      Ctk_res\n"), 72u);
  EXPECT_GT(r.exchanged_total, 0.0) << "the sand moves";
  EXPECT_LT(imbalance(r, -1), 1e-6) << "bed " << r.bed_total << " kg, suspended " << r.stored0[0] << " -> "
                                     << r.stored[0] << " kg, exchanged " << r.exchanged_total << " kg";
  EXPECT_EQ(runs[0].zb, runs[1].zb);
  EXPECT_EQ(runs[0].conc, runs[1].conc);
  EXPECT_EQ(qel::test::without_clock_lines(runs[0].diag), qel::test::without_clock_lines(runs[1].diag));
}

namespace {

// The largest bed slope across a face between two active cells, as a
// tangent.
float steepest_face() {
  using namespace GRID_DATA;
  float s = 0.0f;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb < 1 || nb > ncells) continue;
      s = std::max(s, std::fabs(zb(nb) - zb(i)) / dcc(k, i));
    }
  return s;
}

// Every concentration non-negative; every fraction within 0..1 and every
// layer adding up to 1.
void expect_sound_bed(int step) {
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    for (int k = 1; k <= nsed; ++k) ASSERT_GE(Ctk(i, k), 0.0f) << "step " << step << " cell " << i;
    for (int l = 1; l <= nlay; ++l) {
      double sum = 0.0;
      for (int k = 1; k <= nsed; ++k) {
        ASSERT_GE(pbk(i, k, l), 0.0f) << "step " << step << " cell " << i << " layer " << l;
        ASSERT_LE(pbk(i, k, l), 1.0f) << "step " << step << " cell " << i << " layer " << l;
        sum += pbk(i, k, l);
      }
      ASSERT_NEAR(sum, 1.0, 1e-5) << "step " << step << " cell " << i << " layer " << l;
    }
  }
}

const std::string three_classes =
    "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 5\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n";

}  // namespace

TEST_F(SedimentBasin, ThreeClassesKeepEachClassAndASoundBed) {
  TempDir dir;
  write_basin(dir, 50.0f, sloping_bed(), three_classes + "USE_AVALANCHING OFF\n");
  int step = 0;
  const BasinRun r = run_basin(dir, 1, 0.3f, [&] { expect_sound_bed(++step); });
  ASSERT_EQ(r.steps, 72);
  EXPECT_EQ(count(r.diag, " Sediment: iter      Ctk_res       errpbk\n"), 72u);
  EXPECT_GT(r.exchanged_total, 0.0);
  // Each class balances to about 1e-6 of what it exchanges: the bed change
  // of a class and its fractions are single precision.
  EXPECT_LT(imbalance(r, -1), 1e-6);
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(imbalance(r, k), 5e-6) << "class " << k + 1 << ": bed " << r.bed[static_cast<size_t>(k)]
                                     << " kg, suspended " << r.stored0[static_cast<size_t>(k)] << " -> "
                                     << r.stored[static_cast<size_t>(k)] << " kg";
}

TEST_F(SedimentBasin, AvalanchingKeepsTheSlopesAndTheTotalAlikeOnOneAndFourThreads) {
  // A pit 2 m deeper than the bed around it: its faces slope at 0.5 (about
  // 27 degrees) with the default angle of repose of 32 degrees; a repose
  // angle of 20 degrees makes the sweeps work at every step the bed moves.
  std::vector<float> depths = sloping_bed();
  depths[static_cast<size_t>(5 + ni * 2)] += 2.0f;
  BasinRun runs[2];
  int n = 0;
  const float repose = std::tan(20.0f * 3.14159265f / 180.0f);
  for (int threads : {1, 4}) {
    TempDir dir;
    write_basin(dir, 4.0f, depths, three_classes + "USE_AVALANCHING ON\nREPOSE_ANGLE 20\n");
    int step = 0;
    runs[n++] = run_basin(dir, threads, 0.15f, [&] {
      ++step;
      expect_sound_bed(step);
      ASSERT_LE(steepest_face(), repose + 1e-4f) << "step " << step;
    });
  }
  EXPECT_LT(imbalance(runs[0], -1), 1e-6);
  EXPECT_EQ(runs[0].zb, runs[1].zb);
  EXPECT_EQ(runs[0].conc, runs[1].conc);
  EXPECT_EQ(qel::test::without_clock_lines(runs[0].diag), qel::test::without_clock_lines(runs[1].diag));
}
