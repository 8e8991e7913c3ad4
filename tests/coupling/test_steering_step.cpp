// The steering step between wave times (time levels, ramp), the dataset step
// of run mode 4, the forced boundary level at a time and the wave fields at
// wetting and drying.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "ROLLER_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "coupling/steering.h"
#include "coupling/wave_fields.h"
#include "output/restart.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

namespace {

namespace W = WAVE_FIELD_DATA;
namespace F = FLOW_DATA;
namespace S = STEER_DATA;
namespace B = BND_DATA;

// ---- Forced level -----------------------------------------------------------

class ForcedLevel : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    B::n_tide_bnd = B::n_wse_bnd = B::n_mwse_bnd = B::n_nest_wse_bnd = B::n_flux_bnd = 0;
    B::n_mwsevel_bnd = B::n_nest_wsevel_bnd = B::n_tdb_wse_bnd = B::n_tdb_wsevel_bnd = 0;
    F::ramp = 1.0f;
  }
  // One tidal boundary of n cells: a single constituent 0.5 m, 0.5 rad/h,
  // phase 0, offset 0.1 m; initial levels 1, 2, ... along the string.
  static void tidal(int n) {
    B::n_tide_bnd = 1;
    B::tide_bnd.allocate(1);
    auto& b = B::tide_bnd(1);
    b.nbcells = n;
    b.nconst = 1;
    b.amplitude.allocate(1), b.speed.allocate(1), b.phase.allocate(1);
    b.amplitude(1) = 0.5f, b.speed(1) = 0.5f, b.phase(1) = 0.0f;
    b.offset = 0.1f;
    b.wse0.allocate(n);
    for (int k = 1; k <= n; ++k) b.wse0(k) = static_cast<float>(k);
  }
  // One single-water-level boundary of 4 cells, initial level -1 at every cell.
  static void wse(int ntimes, float constant) {
    B::n_wse_bnd = 1;
    B::wse_bnd.allocate(1);
    auto& b = B::wse_bnd(1);
    b.nbcells = 4;
    b.wse0.allocate(4);
    b.wse0.fill(-1.0f);
    b.ntimes = ntimes;
    b.wse_const = constant;
    b.offset = 0.05f;
    b.interp_order = 1;
    b.times.allocate(std::max(ntimes, 1));
    b.values.allocate(std::max(ntimes, 1));
    for (int k = 1; k <= ntimes; ++k) b.times(k) = static_cast<float>(k), b.values(k) = static_cast<float>(10 * k);
  }
};

TEST_F(ForcedLevel, Cases) {
  float level = -1.0f;
  FORCED_LEVEL_AT_TIME(7200.0f, level);
  EXPECT_EQ(level, 0.0f) << "no water-level boundary";

  B::n_flux_bnd = 1;  // flux boundaries do not count
  tidal(5);
  FORCED_LEVEL_AT_TIME(7200.0f, level);
  EXPECT_NEAR(level, 0.1f + 0.5f * std::cos(1.0f), 1e-6);

  F::ramp = 0.0f;  // the initial level at the middle cell (5 / 2 = 2), whatever the time
  FORCED_LEVEL_AT_TIME(99999.0f, level);
  EXPECT_EQ(level, 2.0f);
  F::ramp = 0.25f;
  FORCED_LEVEL_AT_TIME(7200.0f, level);
  EXPECT_NEAR(level, 0.25f * (0.1f + 0.5f * std::cos(1.0f)) + 0.75f * 2.0f, 1e-6);

  F::ramp = 0.0f;  // a string of one cell stands by that cell
  tidal(1);
  FORCED_LEVEL_AT_TIME(0.0f, level);
  EXPECT_EQ(level, 1.0f);

  F::ramp = 1.0f;  // tidal plus a constant level: the plain mean of the two
  tidal(5);
  wse(0, 0.3f);
  FORCED_LEVEL_AT_TIME(7200.0f, level);
  EXPECT_NEAR(level, 0.5f * ((0.1f + 0.5f * std::cos(1.0f)) + 0.35f), 1e-6);

  B::n_tide_bnd = 0;  // a series (10, 20, 30 at 1, 2, 3 h), linear, plus the offset
  wse(3, 0.0f);
  FORCED_LEVEL_AT_TIME(1.5f * 3600.0f, level);
  EXPECT_NEAR(level, 15.05f, 1e-4);
  FORCED_LEVEL_AT_TIME(0.0f, level);  // before the first time: the first value
  EXPECT_NEAR(level, 10.05f, 1e-5);
}

// ---- Flow-grid fixture ---------------------------------------------------------

class FlowWaveFields : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(2, 1, 10.0f);
    const int nd = GRID_DATA::ncellsd;
    for (auto* a : {&F::u, &F::v, &F::us, &F::vs, &F::h}) a->allocate(nd), a->fill(0.0f);
    F::iwet.allocate(nd);
    F::iwet.fill(1);
    F::h.fill(1.0f);
    F::rho_water = 1000.0f;
    F::mindep = 0.05f;
    F::wave_flux_on = false;
    F::roller_flux_on = false;
    ROLLER_DATA::calc_roller = false;
    SED_DATA::sed_on = false;
    ALLOCATE_FLOW_WAVE_FIELDS();
  }
  void TearDown() override {
    F::wave_flux_on = false;
    F::roller_flux_on = false;
    ROLLER_DATA::calc_roller = false;
    SED_DATA::sed_on = false;
    S::wave_time_interp = true;
    S::run_mode = 3;
    S::steer_count = 0;
    S::wave_time_old = S::wave_time = 0.0f;
  }
};

// Wave number of linear waves without current: omega^2 = g k tanh(k h).
double dispersion_k(double T, double h) {
  const double om = 2.0 * 3.14159265358979323846 / T;
  double k = om * om / 9.81;
  for (int it = 0; it < 200; ++it) k = om * om / (9.81 * std::tanh(k * h));
  return k;
}

TEST_F(FlowWaveFields, WetDryCapsZeroesAndMassFlux) {
  F::iwet(2) = 0;  // cell 2 dry
  for (int c = 1; c <= 2; ++c) {
    W::Whgt(c) = 2.0f;
    W::Wper(c) = 8.0f;
    W::wavestrx(c) = 5.0f;
    W::wavestry(c) = -5.0f;
    W::wunitx(c) = 0.6f;
    W::wunity(c) = 0.8f;
    W::Wroller(c) = 100.0f;
    W::wetmax(c) = 0.0f;
  }
  F::us.fill(9.0f);
  F::vs.fill(9.0f);
  WAVE_WETDRY();  // no mass flux, no sediment: us, vs and wetmax untouched
  EXPECT_NEAR(W::Whgt(1), 0.88f, 1e-6);
  EXPECT_EQ(W::Whgt(2), 0.0f);
  EXPECT_EQ(W::wavestrx(2), 0.0f);
  EXPECT_EQ(W::wavestry(2), 0.0f);
  EXPECT_EQ(W::wavestrx(1), 5.0f);
  EXPECT_EQ(W::Worb(2), 0.0f);
  EXPECT_EQ(W::Worbrep(2), 0.0f);
  EXPECT_GT(W::Worb(1), 0.0f);
  const double L = 2.0 * 3.14159265358979323846 / dispersion_k(8.0, 1.0);
  EXPECT_NEAR(W::Wlen(1), L, 1e-2 * L);  // the solver's tolerance
  EXPECT_NEAR(W::Wlen(2), L, 1e-2 * L);  // the dry cell still gets its wavelength
  EXPECT_EQ(F::us(1), 9.0f);
  EXPECT_EQ(W::wetmax(1), 0.0f);

  F::wave_flux_on = true;  // without the roller's mass flux
  WAVE_WETDRY();
  const double c = W::Wlen(1) / 8.0;
  const double q = 0.613125 * 0.88 * 0.88 / 1.0 / c;
  EXPECT_NEAR(F::us(1), 0.6 * q, 1e-5);
  EXPECT_NEAR(F::vs(1), 0.8 * q, 1e-5);
  EXPECT_EQ(F::us(2), 0.0f);
  EXPECT_EQ(W::Wroller(2), 100.0f);

  ROLLER_DATA::calc_roller = true;  // with it: the roller energy adds, dry cells lose it
  F::roller_flux_on = true;
  SED_DATA::sed_on = true;
  WAVE_WETDRY();
  const double qr = (0.613125 * 0.88 * 0.88 + 100.0 / 1000.0) / 1.0 / c;
  EXPECT_NEAR(F::us(1), 0.6 * qr, 1e-5);
  EXPECT_EQ(W::Wroller(2), 0.0f);
  EXPECT_EQ(W::wetmax(1), 1.0f);
  EXPECT_EQ(W::wetmax(2), 0.0f);
}

// Between the wave times: the weight of the new level, the ramp on active
// cells only, the period floor, a zero direction vector.
TEST_F(FlowWaveFields, TimeLevelsAndRamp) {
  const int nd = GRID_DATA::ncellsd;
  ASSERT_GT(nd, 2);
  for (int c = 1; c <= nd; ++c) {
    W::Whgt1(c) = 1.0f, W::Whgt2(c) = 4.0f;
    W::wavestrx1(c) = 0.0f, W::wavestrx2(c) = 3.0f;
    W::Wper1(c) = W::Wper2(c) = 0.3f;
    W::wunitx1(c) = W::wunitx2(c) = 0.0f;
    W::wunity1(c) = W::wunity2(c) = 0.0f;
  }
  S::wave_time_old = 0.0f;
  S::wave_time = 3600.0f;
  F::ramp = 0.25f;
  struct Case {
    float t;
    bool interp;
    float height, forcing;  // unramped
  };
  for (const Case& k : {Case{1200.0f, true, 2.0f, 1.0f}, Case{1200.0f, false, 1.0f, 0.0f},
                        Case{3600.0f, true, 4.0f, 3.0f}, Case{0.0f, true, 1.0f, 0.0f}}) {
    F::timesec = k.t;
    S::wave_time_interp = k.interp;
    WAVE_EVAL();
    EXPECT_NEAR(W::Whgt(1), 0.5f * k.height, 1e-5) << k.t;
    EXPECT_NEAR(W::wavestrx(2), 0.25f * k.forcing, 1e-5) << k.t;
    EXPECT_NEAR(W::Whgt(nd), k.height, 1e-5) << "ghost unscaled";
    EXPECT_EQ(W::Wper(1), 1.0f);
    EXPECT_EQ(W::Wper(nd), 0.3f);
    EXPECT_EQ(W::wunitx(1), 0.0f);
    EXPECT_EQ(W::Wang(1), 0.0f);
  }
  F::ramp = 1e-11f;
  F::timesec = 1200.0f;
  WAVE_EVAL();
  EXPECT_EQ(W::Whgt(1), 0.0f);
}

// Run mode 4: step n read when the flow time passes the stamp of step n - 1;
// the fields are the ramped interpolation with the direction turned to the
// grid; past the last step the reader stops the run.
// Wave datasets of three steps (stamps 0, 3600, 7200 s) in the grid file, the
// paths set, run mode 4, levels 1 and 2 as the start leaves them.
void mode4_datasets(const qel::test::TempDir& dir) {
  const std::string file = dir.file("g.h5");
  GRID_DATA::grid_file = file;
  const int n = GRID_DATA::ncells;
  const std::vector<double> times = {0.0, 3600.0, 7200.0};
  auto steps = [n](float a, float b, float c) {
    return std::vector<std::vector<float>>{std::vector<float>(n, a), std::vector<float>(n, b),
                                           std::vector<float>(n, c)};
  };
  qel::test::write_dataset(file, qel::test::scalar_dataset("G/Datasets/H", times, steps(1, 2, 3)));
  qel::test::write_dataset(file, qel::test::scalar_dataset("G/Datasets/T", times, steps(6, 7, 9)));
  qel::test::write_dataset(file, qel::test::scalar_dataset("G/Datasets/D", times, steps(0, 0, 120)));
  qel::test::write_dataset(file, qel::test::scalar_dataset("G/Datasets/Q", times, steps(0, 0, 50)));
  std::vector<std::vector<float>> vec(3, std::vector<float>(2 * n, 0.0f));
  for (int k = 0; k < n; ++k) vec[2][2 * k] = 0.4f, vec[2][2 * k + 1] = -0.2f;
  qel::test::write_dataset(file, qel::test::vector_dataset("G/Datasets/F", times, vec));
  S::wave_height_path = "G/Datasets/H";
  S::wave_period_path = "G/Datasets/T";
  S::wave_dir_path = "G/Datasets/D";
  S::wave_diss_path = "G/Datasets/Q";
  S::wave_rstress_path = "G/Datasets/F";
  S::run_mode = 4;
  GRID_DATA::grid_angle = 30.0f;
  // Levels 1 and 2 as the start leaves them: steps 1 and 2.
  S::steer_count = 2;
  S::wave_time_old = 0.0f;
  S::wave_time = 3600.0f;
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    W::Whgt1(c) = 1.0f, W::Whgt2(c) = 2.0f, W::Wper1(c) = 6.0f, W::Wper2(c) = 7.0f;
    W::wunitx1(c) = W::wunitx2(c) = 1.0f;
    W::wunity1(c) = W::wunity2(c) = 0.0f;
  }
}

TEST_F(FlowWaveFields, DatasetStepsOfRunMode4) {
  qel::test::TempDir dir;
  mode4_datasets(dir);
  F::ramp = 1.0f;
  F::timesec = 3600.0f;  // not past the stamp of step 2: nothing read
  WAVE_EVAL();
  EXPECT_EQ(S::steer_count, 2);
  EXPECT_EQ(W::Whgt(1), 2.0f);
  F::timesec = 4200.0f;  // past it: step 3, weight 1/6
  WAVE_EVAL();
  EXPECT_EQ(S::steer_count, 3);
  EXPECT_EQ(S::wave_time, 7200.0f);
  EXPECT_EQ(S::wave_time_old, 3600.0f);
  EXPECT_NEAR(W::Whgt(1), 2.0f + 1.0f / 6.0f, 1e-5);
  EXPECT_NEAR(W::Wper(1), 7.0f + 2.0f / 6.0f, 1e-5);
  EXPECT_NEAR(W::wavestrx(1), 0.4f / 6.0f, 1e-6);
  EXPECT_NEAR(W::Wdiss(1), 50.0f / 6.0f, 1e-4);
  // Direction 120 degrees on a grid turned 30: 90 degrees in its axes.
  EXPECT_NEAR(W::wunitx2(1), 0.0f, 1e-6);
  EXPECT_NEAR(W::wunity2(1), 1.0f, 1e-6);
  F::timesec = 7300.0f;  // past the last stamp: step 4 does not exist
  qel::test::DiagFileScope diag;
  testing::internal::CaptureStdout();
  const int status = qel::test::run_expecting_stop([] { WAVE_EVAL(); });
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << screen;
  EXPECT_EQ(S::steer_count, 4);
  GRID_DATA::grid_angle = 0.0f;
}

// One flow step's steering at time t (ramp over the first hour): WAVE_EVAL,
// then WAVE_WETDRY; the fields they set are appended to `fields`.
void steering_step(float t, std::vector<float>& fields) {
  F::timesec = t;
  F::ramp = std::min(1.0f, t / 3600.0f);
  WAVE_EVAL();
  WAVE_WETDRY();
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c)
    for (float v : {W::Whgt(c), W::Wper(c), W::wunitx(c), W::wunity(c), W::wavestrx(c), W::Wdiss(c), W::Wlen(c),
                    W::Worb(c), F::us(c), F::vs(c), W::wetmax(c)})
      fields.push_back(v);
}

// A sequence of steps (WAVE_EVAL, then WAVE_WETDRY) on 1 and 4 threads gives
// identical fields.
TEST_F(FlowWaveFields, Mode4SequenceIsTheSameOnOneAndFourThreads) {
  F::wave_flux_on = true;
  SED_DATA::sed_on = true;
  F::iwet(2) = 0;
  const int default_threads = omp_get_max_threads();
  std::vector<std::vector<float>> runs;
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    ALLOCATE_FLOW_WAVE_FIELDS();  // every run from the same start
    F::us.fill(0.0f);
    F::vs.fill(0.0f);
    qel::test::TempDir dir;
    mode4_datasets(dir);
    std::vector<float> fields;
    for (float t = 600.0f; t <= 7200.0f; t += 900.0f) steering_step(t, fields);
    runs.push_back(fields);
  }
  omp_set_num_threads(default_threads);
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (std::size_t k = 0; k < runs[0].size(); ++k) ASSERT_EQ(runs[0][k], runs[1][k]) << k;
  GRID_DATA::grid_angle = 0.0f;
}

}  // namespace

// A sequence of steps interrupted by writing the restart group and started
// again from it (the start reads the first dataset steps anew, then the
// restart state is set, as a hot-started run does) continues bit for bit.
TEST_F(FlowWaveFields, Mode4SequenceContinuesFromTheRestartState) {
  F::wave_flux_on = true;
  SED_DATA::sed_on = true;
  F::iwet(2) = 0;
  qel::test::TempDir dir;
  const auto step = steering_step;
  const std::vector<float> times = {600, 1500, 2400, 3300, 4200, 5100, 6000, 6900};
  std::vector<float> continuous, continued;
  mode4_datasets(dir);
  for (float t : times) step(t, continuous);

  ALLOCATE_FLOW_WAVE_FIELDS();
  F::us.fill(0.0f);
  F::vs.fill(0.0f);
  mode4_datasets(dir);
  for (std::size_t k = 0; k < 5; ++k) step(times[k], continued);  // step 3 read at 4200 s
  const std::string hot = dir.file("hot.h5");
  qel::test::write_empty_file(hot);
  ASSERT_TRUE(RESTART_WRITE(hot));

  // A new start at 4200 s: fields allocated afresh, the first two steps read.
  ALLOCATE_FLOW_WAVE_FIELDS();
  F::us.fill(0.0f);
  F::vs.fill(0.0f);
  S::steer_count = 7;  // whatever an earlier read left: the start counts from 0
  F::timesec = 4200.0f;
  F::rampdur = 1.0f;
  STEER_START();
  EXPECT_EQ(S::steer_count, 2);
  ASSERT_TRUE(RESTART_READ(hot));
  ASSERT_TRUE(RESTART_READ(hot));  // a second read gives the same state
  EXPECT_EQ(S::steer_count, 3);
  EXPECT_EQ(S::wave_time, 7200.0f);
  for (std::size_t k = 5; k < times.size(); ++k) step(times[k], continued);
  ASSERT_EQ(continued.size(), continuous.size());
  for (std::size_t k = 0; k < continuous.size(); ++k) ASSERT_EQ(continued[k], continuous[k]) << k;
  GRID_DATA::grid_angle = 0.0f;
}

