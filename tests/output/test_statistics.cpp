// Statistics: windows and cards, the accumulators over scripted samples, the
// smoothness of the cell sizes, the layout of the statistics file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STATS_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "flow/flow.h"
#include "grid/face_interp.h"
#include "h5_read.h"
#include "numerics/der_settings.h"
#include "output/output.h"
#include "output/statistics.h"
#include "output/xmdf_output.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"

using namespace STATS_DATA;
namespace h5 = qel::test::h5;
using qel::test::DiagFileScope;
using qel::test::read_file;

namespace {

// The flow state on the current grid, wet, at rest, 2 m deep; gradient
// operators built.
void flow_state() {
  FLOW_DEFAULTS();
  ALLOCATE_FLOW_ARRAYS();
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::h.fill(2.0f);
  FLOW_DATA::dt = FLOW_DATA::dt0 = 600.0f;
  INTERP_WEIGHTS_INIT();
  DER_DEFAULTS();
  DER_INIT();
}

class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::reset_other_modules();
    STEER_DATA::run_mode = 2;
    qel::test::grid_cart_all_active();
    flow_state();
    qel::test::fresh_output(diag.dir().dir());
    STATISTICS_DEFAULTS();
  }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    qel::test::reset_other_modules();
    STEER_DATA::run_mode = 3;
    STATISTICS_DEFAULTS();
  }
  void cards(const std::string& text) {
    qel::test::run_cards(diag, text + "END_PARAMETERS\n");
    qel::ConsoleCapture console;
    PREPARE_STATISTICS();
  }
  void clock(float seconds) {
    FLOW_DATA::timesec = seconds;
    FLOW_DATA::timehrs = seconds / 3600.0f;
  }
  DiagFileScope diag;
};

struct Window {
  bool on;
  float tstart, tend, tinterval;
};
void expect_window(const stat_window_rec& w, const Window& e, const std::string& what) {
  EXPECT_EQ(w.on, e.on) << what;
  if (!e.on) return;
  EXPECT_FLOAT_EQ(w.tstart, e.tstart) << what;
  EXPECT_FLOAT_EQ(w.tend, e.tend) << what;
  EXPECT_FLOAT_EQ(w.tinterval, e.tinterval) << what;
}

}  // namespace

TEST_F(Statistics, WindowsFromTheCards) {
  struct Case {
    std::string cards;
    std::function<void()> modules;
    Window flow, sed, sal, wave;
  };
  const Window off{false, 0, 0, 0};
  const std::vector<Case> cases = {
      {"", [] {}, off, off, off, off},
      // The global window alone switches on every kind whose model runs.
      {"GLOBAL_STATISTICS 0 24 1\n",
       [] {
         STEER_DATA::run_mode = 3;
         SED_DATA::sed_on = true;
         SAL_DATA::calc_salinity = true;
       },
       {true, 0, 86400, 3600},
       {true, 0, 86400, 3600},
       {true, 0, 86400, 3600},
       {true, 0, 86400, 3600}},
      {"GLOBAL_STATISTICS 0 24 1\nFLOW_STATISTICS 12 48 2\n", [] { SED_DATA::sed_on = true; },
       {true, 43200, 172800, 7200}, {true, 0, 86400, 3600}, off, off},
      // A card with the start alone keeps -1 h for the end and the interval: the
      // kind takes the global window, start included.
      {"GLOBAL_STATISTICS 1 5 1\nSED_STATISTICS 12\n", [] { SED_DATA::sed_on = true; }, {true, 3600, 18000, 3600},
       {true, 3600, 18000, 3600}, off, off},
      // An interval of 0 is one input step, for the waves too.
      {"HYDRO_STATISTICS 0 24 0\nWAVE_STATISTICS 0 24 0\n", [] { STEER_DATA::run_mode = 4; },
       {true, 0, 86400, 600}, off, off, {true, 0, 86400, 600}},
      // A global interval below the step is one step.
      {"GLOBAL_STATISTICS 0, 1, 0.01\n", [] {}, {true, 0, 3600, 600}, off, off, off},
      // Kinds whose model does not run are off.
      {"WAVE_STATISTICS 0 24 1\nSEDIMENT_STATISTICS 0 24 1\nSALT_STATISTICS 0 24 1\n", [] {}, off, off, off, off},
  };
  for (const Case& c : cases) {
    STATISTICS_DEFAULTS();
    qel::test::reset_other_modules();
    STEER_DATA::run_mode = 2;
    c.modules();
    cards(c.cards);
    expect_window(stat_flow, c.flow, c.cards + " flow");
    expect_window(stat_sed, c.sed, c.cards + " sediment");
    expect_window(stat_sal, c.sal, c.cards + " salinity");
    expect_window(stat_wave, c.wave, c.cards + " wave");
  }
}

TEST_F(Statistics, SummaryAndFileNames) {
  cards("GLOBAL_STATISTICS 0 24 0.5\nSIMULATION_LABEL Bay\n");
  EXPECT_EQ(stat_file, diag.dir().file("bay_stat.h5"));
  qel::ConsoleCapture console;
  REPORT_STATISTICS();
  const std::string expected =
      "\nFlow Statistics:                ON\n"
      "  Starting at:                   0.00 hrs\n"
      "  Ending at:                    24.00 hrs\n"
      "  Interval:                      0.50 hrs\n";
  EXPECT_EQ(console.text(), expected);
  EXPECT_EQ(diag.text(), expected);
  // A window end too wide for its field widens it: never asterisks.
  STATISTICS_DEFAULTS();
  cards("GLOBAL_STATISTICS 0 48000 1000\n");
  qel::ConsoleCapture wide;
  REPORT_STATISTICS();
  EXPECT_NE(wide.text().find("\n  Ending at:                   48000.00 hrs\n"
                             "  Interval:                   1000.00 hrs\n"),
            std::string::npos)
      << wide.text();
  OUTPUT_DEFAULT();
  OUTPUT_DATA::sim_label = "";
  PREPARE_STATISTICS();
  EXPECT_EQ(stat_path, "/");
}

// A cold start replaces an earlier statistics file only when it writes
// statistics itself, and only once it does (a run that ends without writing
// them removes it); a continued run keeps it.
TEST_F(Statistics, EarlierStatisticsFile) {
  const std::string file = diag.dir().file("bay_stat.h5");
  diag.dir().write("bay_stat.h5", "earlier");
  cards("");
  qel::finish_fresh_xmdf_files();
  EXPECT_TRUE(std::filesystem::exists(file));
  HOTSTART_DATA::cold_start = false;
  cards("FLOW_STATISTICS 0 1 1\n");
  qel::finish_fresh_xmdf_files();
  EXPECT_TRUE(std::filesystem::exists(file));
  HOTSTART_DATA::cold_start = true;
  cards("FLOW_STATISTICS 0 1 1\n");
  EXPECT_EQ(read_file(file), "earlier");
  qel::finish_fresh_xmdf_files();
  EXPECT_FALSE(std::filesystem::exists(file));
}

// Samples at 0, 1 and 2 h of a window of 2 h with steps of 600 s; each
// accumulator against its rule over a scripted sequence of fields.
TEST_F(Statistics, FlowAccumulatorsOverScriptedSamples) {
  cards("FLOW_STATISTICS 0 2 1\n");
  using namespace FLOW_DATA;
  // Cell 1 wet in the first two samples only; its levels -0.5, -0.2 (dry: -999).
  // Cell 2 never wet.
  struct Sample {
    float u1, v1, eta1;
    int wet1;
    float res;
  };
  const Sample samples[] = {{0.4f, -0.1f, -0.5f, 1, 0.2f}, {-0.6f, 0.05f, -0.2f, 1, 0.1f}, {0.1f, 0.3f, -999.0f, 0, 0.4f}};
  int k = 0;
  for (float t = 0.0f; t <= 7200.0f; t += 600.0f) {
    clock(t);
    if (std::fmod(t, 3600.0f) == 0.0f) {
      const Sample& s = samples[k++];
      u(1) = s.u1;
      v(1) = s.v1;
      uv(1) = std::sqrt(s.u1 * s.u1 + s.v1 * s.v1);
      eta(1) = s.eta1;
      iwet(1) = s.wet1;
      iwet(2) = 0;
      eta(2) = -999.0f;
      resu.fill(s.res);
      dpx(1) = 9.81f * s.res;
    }
    qel::ConsoleCapture console;
    FLOW_STAT();
  }
  EXPECT_FALSE(stat_flow.on) << "written and off";
  EXPECT_EQ(stat_flow.nsamples, 3);
  EXPECT_FLOAT_EQ(stat_flow.tend, 2.0f) << "the window in hours";
  EXPECT_FLOAT_EQ(cur_max_x(1), -0.6f);
  EXPECT_FLOAT_EQ(cur_max_y(1), 0.3f) << "the components of largest magnitude, from different samples";
  EXPECT_FLOAT_EQ(cur_max_mag(1), std::sqrt(0.6f * 0.6f + 0.05f * 0.05f));
  EXPECT_FLOAT_EQ(water_level_max(1), -0.2f) << "the highest wet level, below 0";
  EXPECT_EQ(water_level_max(2), -999.0f) << "never wet";
  EXPECT_FLOAT_EQ(cur_res_x(1), (0.4f - 0.6f + 0.1f) / 3.0f);
  EXPECT_FLOAT_EQ(cur_res_y(1), (-0.1f + 0.05f + 0.3f) / 3.0f);
  EXPECT_FLOAT_EQ(cur_res_mag(1), std::hypot(cur_res_x(1), cur_res_y(1)));
  EXPECT_FLOAT_EQ(hydroperiod(1), 2.0f / 3.0f);
  EXPECT_EQ(hydroperiod(2), 0.0f);
  EXPECT_FLOAT_EQ(hydroperiod(3), 1.0f);
  EXPECT_FLOAT_EQ(velx_res_avg(1), (0.2f + 0.1f + 0.4f) / 3.0f);
  EXPECT_FLOAT_EQ(velx_res_max(1), 0.4f);
  EXPECT_FLOAT_EQ(water_level_grad_max(1), 0.4f);
  // Froude: u / sqrt(9.81 h), signed, wet samples only (0.4 m/s in 2 m).
  EXPECT_FLOAT_EQ(froude_max_x(1), 0.4f / std::sqrt(9.81f * 2.0f));
  EXPECT_EQ(froude_max_x(2), 0.0f) << "a cell never wet";
  // Courant over the 30 m wide cell 3 with 600 s steps, at rest: 600 sqrt(19.62) / 30.
  EXPECT_FLOAT_EQ(courant_max_x(3), 600.0f * std::sqrt(9.81f * 2.0f) / 30.0f);
}

TEST_F(Statistics, SamplingTimesAndWindowEnds) {
  struct Case {
    float start, end, interval;  // hours
    std::vector<float> samples;  // hours of the samples taken over 0..3 h in 600 s steps
    bool written;
  };
  const Case cases[] = {
      {0.0f, 2.0f, 1.0f, {0, 1, 2}, true},
      // Sampling times count from time 0, not from the window start.
      {0.5f, 2.0f, 1.0f, {1, 2}, true},
      // An end off the sampling times closes the window at the first step
      // at or after it, which takes a last sample.
      {0.0f, 2.5f, 1.0f, {0, 1, 2, 2.5}, true},
      // An end beyond the run is never met.
      {0.0f, 3.5f, 1.0f, {0, 1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    STATISTICS_DEFAULTS();
    cards("FLOW_STATISTICS " + std::to_string(c.start) + " " + std::to_string(c.end) + " " +
          std::to_string(c.interval) + "\n");
    std::vector<float> taken;
    for (float t = 0.0f; t <= 10800.0f; t += 600.0f) {
      clock(t);
      const int before = stat_flow.nsamples;
      if (stat_flow.on) {
        qel::ConsoleCapture console;
        FLOW_STAT();
      }
      if (stat_flow.nsamples > before) taken.push_back(t / 3600.0f);
    }
    EXPECT_EQ(taken, c.samples) << c.start << " " << c.end;
    EXPECT_EQ(!stat_flow.on, c.written) << c.start << " " << c.end;
  }
  // A window still open at the end of the run is reported.
  qel::ConsoleCapture console;
  FINISH_STATISTICS();
  EXPECT_NE(diag.text().find("WARNING: Flow statistics were not written: the run ended before the end of the window\n"
                             "  Run end:    3.0000 hrs, window end:    3.5000 hrs\n"
                             "  Window:    0.0000 to    3.5000 hrs, every    1.0000 hrs\n"),
            std::string::npos)
      << diag.text();
}

// The layout of the statistics file: every dataset two steps, at the window
// start and end in hours; 28 flow datasets on a Cartesian grid.
TEST_F(Statistics, FlowDatasetsInTheFile) {
  qel::test::grid_cart_inactive_cell();
  RELEASE_FLOW_ARRAYS();
  flow_state();
  cards("FLOW_STATISTICS 1 2 1\n");
  for (float t : {3600.0f, 7200.0f}) {
    clock(t);
    qel::ConsoleCapture console;
    FLOW_STAT();
  }
  const std::string file = diag.dir().file("bay_stat.h5");
  const auto names = h5::children(file, "/Simulation");
  EXPECT_EQ(names.size(), 28u);
  for (const std::string& name : names) {
    EXPECT_EQ(h5::values<double>(file, "/Simulation/" + name + "/Times"), (std::vector<double>{1.0, 2.0})) << name;
    const auto values = h5::values<float>(file, "/Simulation/" + name + "/Values");
    const size_t ncomp = values.size() / 12;
    // -999 at the inactive input cell 2, and only there (every cell is wet).
    for (size_t k = 0; k < values.size(); ++k) {
      const size_t point = (k % (values.size() / 2)) / ncomp;
      EXPECT_EQ(values[k] == -999.0f, point == 1) << name << " value " << k;
    }
  }
  EXPECT_EQ(h5::attr_string(file, "/Simulation/Cur_Grad_Max_Mag", "DatasetUnits"), "1/s");
  EXPECT_EQ(h5::attr_string(file, "/Simulation/Current_Max", "Grouptype"), "DATASET VECTOR");
  // Grid measures in both steps; the others zero first.
  const auto courant = h5::values<float>(file, "/Simulation/Grid_Qual_Courant_X/Values");
  EXPECT_GT(courant[0], 0.0f);
  EXPECT_EQ(courant[0], courant[6]);
  EXPECT_EQ(h5::values<float>(file, "/Simulation/Hydroperiod/Values")[0], 0.0f);
  EXPECT_EQ(h5::values<float>(file, "/Simulation/Hydroperiod/Values")[6], 1.0f);

  // A continued run's second window adds steps 3 and 4.
  STATISTICS_DEFAULTS();
  HOTSTART_DATA::cold_start = false;
  cards("FLOW_STATISTICS 3 4 1\n");
  for (float t : {10800.0f, 14400.0f}) {
    clock(t);
    qel::ConsoleCapture console;
    FLOW_STAT();
  }
  EXPECT_EQ(h5::values<double>(file, "/Simulation/Hydroperiod/Times"), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(Statistics, NineteenFlowDatasetsOnAMesh) {
  RELEASE_FLOW_ARRAYS();
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  flow_state();
  cards("FLOW_STATISTICS 0 0 1\n");
  clock(0.0f);
  qel::ConsoleCapture console;
  FLOW_STAT();
  const auto names = h5::children(diag.dir().file("bay_stat.h5"), "/Simulation");
  EXPECT_EQ(names.size(), 19u);
  for (const std::string& name : names) {
    EXPECT_EQ(name.find("Grid_Qual"), std::string::npos) << name;
    EXPECT_EQ(name.find("Courant"), std::string::npos) << name;
    EXPECT_EQ(name.find("Froude"), std::string::npos) << name;
  }
}

// The statistics agree with the series the same output passes write: the
// maximum level, the current maxima, the residual current and the
// hydroperiod recomputed from the written "Water_Elevation",
// "Current_Magnitude" and "Current_Velocity" (a null level is dry, a null
// velocity is zero) over fields that vary and cells that wet and dry.
TEST_F(Statistics, AgreeWithTheWrittenSeries) {
  using namespace FLOW_DATA;
  cards("TIME_LIST_1 1 0 2 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nFLOW_STATISTICS 0 2 0.5\n");
  {
    qel::ConsoleCapture console;
    OUTPUT_FILES_INIT();
  }
  const int n = GRID_DATA::ncells;
  int k = 0;
  for (float t = 0.0f; t <= 7200.0f; t += 600.0f) {
    clock(t);
    if (std::fmod(t, 1800.0f) == 0.0f) {
      for (int i = 1; i <= n; ++i) {
        const bool wet = (i + k) % 3 != 0 || i == 1;
        iwet(i) = wet ? 1 : 0;
        const float fi = static_cast<float>(i), fk = static_cast<float>(k);
        // Levels below 0 in some samples; a dry cell holds the null level and no current.
        eta(i) = wet ? 0.3f * std::sin(fi + 1.7f * fk) - 0.2f : -999.0f;
        u(i) = wet ? 0.5f * std::cos(1.3f * fi + 0.7f * fk) : 0.0f;
        v(i) = wet ? -0.4f * std::sin(0.9f * fi - 1.1f * fk) : 0.0f;
        uv(i) = std::sqrt(u(i) * u(i) + v(i) * v(i));
      }
      ++k;
    }
    qel::ConsoleCapture console;
    OUTPUT_STEP();
    if (stat_flow.on) FLOW_STAT();
  }
  ASSERT_EQ(k, 5);
  ASSERT_FALSE(stat_flow.on);

  const auto series = [&](const std::string& file, const std::string& name) {
    return h5::values<float>(diag.dir().file(file), "/Simulation/" + name + "/Values");
  };
  const auto level = series("bay_sol.h5", "Water_Elevation");
  const auto speed = series("bay_sol.h5", "Current_Magnitude");
  const auto velocity = series("bay_sol.h5", "Current_Velocity");
  const auto stat = [&](const std::string& name) {
    const auto values = series("bay_stat.h5", name);
    return std::vector<float>(values.begin() + static_cast<long>(values.size() / 2), values.end());
  };
  const auto level_max = stat("Water_Level_Max"), speed_max = stat("Current_Max_Mag");
  const auto current_max = stat("Current_Max"), residual = stat("Current_Residual");
  const auto hydroperiod_stat = stat("Hydroperiod");
  const size_t points = static_cast<size_t>(GRID_DATA::ncellsfull);
  ASSERT_EQ(level.size(), 5 * points);
  const auto or_zero = [](float value) { return value == -999.0f ? 0.0f : value; };
  int dry_samples = 0, below_zero = 0;
  for (size_t p = 0; p < points; ++p) {
    float top = -999.0f, fastest = 0.0f, ux = 0.0f, uy = 0.0f, sum_x = 0.0f, sum_y = 0.0f, wet = 0.0f;
    for (size_t s = 0; s < 5; ++s) {
      const float z = level[s * points + p];
      if (z != -999.0f) {
        top = top == -999.0f ? z : std::max(top, z);
        wet += 1.0f;
      } else {
        ++dry_samples;
      }
      fastest = std::max(fastest, or_zero(speed[s * points + p]));
      const float vx = or_zero(velocity[(s * points + p) * 2]), vy = or_zero(velocity[(s * points + p) * 2 + 1]);
      if (std::fabs(vx) > std::fabs(ux)) ux = vx;
      if (std::fabs(vy) > std::fabs(uy)) uy = vy;
      sum_x += vx;
      sum_y += vy;
    }
    if (top < 0.0f && top != -999.0f) ++below_zero;
    EXPECT_FLOAT_EQ(level_max[p], top) << "point " << p;
    EXPECT_FLOAT_EQ(speed_max[p], fastest) << "point " << p;
    EXPECT_FLOAT_EQ(current_max[2 * p], ux) << "point " << p;
    EXPECT_FLOAT_EQ(current_max[2 * p + 1], uy) << "point " << p;
    EXPECT_NEAR(residual[2 * p], sum_x / 5.0f, 1e-6f) << "point " << p;
    EXPECT_NEAR(residual[2 * p + 1], sum_y / 5.0f, 1e-6f) << "point " << p;
    EXPECT_FLOAT_EQ(hydroperiod_stat[p], wet / 5.0f) << "point " << p;
  }
  EXPECT_GT(dry_samples, 0) << "cells wet and dry";
  EXPECT_GT(below_zero, 0) << "a highest level below 0";
}

// ---- Smoothness -----------------------------------------------------------------------------

namespace {

// The plain measure over every pair, as the statistics define it.
std::vector<float> plain_smoothness() {
  using GRID_DATA::areap;
  const int n = GRID_DATA::ncells;
  auto dist = [](int a, int b) {
    const float dx = GRID_DATA::x(a) - GRID_DATA::x(b), dy = GRID_DATA::y(a) - GRID_DATA::y(b);
    return std::sqrt(dx * dx + dy * dy);
  };
  std::vector<float> s(static_cast<size_t>(n) + 1, 0.0f);
  for (int i = 1; i <= n; ++i) {
    int imax = i, imin = i;
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      const int m = GRID_DATA::cell2cell(k, i);
      if (areap(m) > areap(imax)) {
        imax = m;
      } else if (areap(imin) > areap(m)) {
        imin = m;
      }
    }
    float si = 0.0f;
    if (imax != imin) si = (areap(imax) - areap(imin)) / std::sqrt(areap(imin)) / dist(imax, imin);
    for (int j = 1; j <= n; ++j) {
      if (j != i)
        si = std::max(si, std::fabs(areap(i) - areap(j)) / std::sqrt(std::min(areap(i), areap(j))) / dist(i, j));
    }
    s[static_cast<size_t>(i)] = si;
  }
  return s;
}

std::vector<float> smoothness() {
  qel::Array1<float> s(GRID_DATA::ncellsd);
  s.fill(0.0f);
  GRID_QUALITY_SMOOTHNESS(s);
  std::vector<float> out(static_cast<size_t>(GRID_DATA::ncells) + 1, 0.0f);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) out[static_cast<size_t>(i)] = s(i);
  return out;
}

}  // namespace

// Areas 100, 100 and 400 in a row (widths 10, 10, 40; centres 5, 15, 40).
TEST(Smoothness, ThreeCellsByHand) {
  qel::test::grid_cart(3, 1, {10, 20, 60}, {10}, {1, 1, 1}, {1, 1, 1});
  ASSERT_FLOAT_EQ(GRID_DATA::areap(3), 400.0f);
  // The ghosts beside a cell have its size.
  for (int i = 1; i <= 3; ++i) {
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      const int m = GRID_DATA::cell2cell(k, i);
      if (m > 3) {
        ASSERT_EQ(GRID_DATA::areap(m), GRID_DATA::areap(i));
      }
    }
  }
  const auto s = smoothness();
  // Cell 1: its neighbours are alike; against cell 3, 300 / 10 / 35.
  EXPECT_EQ(s[1], 300.0f / 10.0f / 35.0f);
  // Cells 2 and 3: the jump between them, 300 / 10 / 25.
  EXPECT_EQ(s[2], 300.0f / 10.0f / 25.0f);
  EXPECT_EQ(s[3], 300.0f / 10.0f / 25.0f);
}

TEST(Smoothness, EqualCellsAreSmooth) {
  qel::test::grid_cart_uniform(20, 10, 5.0f);
  for (float v : smoothness()) EXPECT_EQ(v, 0.0f);
}

// On a grid whose cell sizes vary strongly the search gives the plain
// double loop's result bit for bit, on one thread and on four.
TEST(Smoothness, SearchEqualsEveryPair) {
  std::vector<float> ci, cj;
  float edge = 0.0f;
  for (int i = 0; i < 40; ++i) ci.push_back(edge += 1.0f + 0.37f * static_cast<float>((i * 7) % 11) * (i % 5));
  edge = 0.0f;
  for (int j = 0; j < 30; ++j) cj.push_back(edge += std::pow(1.25f, static_cast<float>(j % 9)));
  qel::test::grid_cart(40, 30, ci, cj, std::vector<int>(1200, 1), std::vector<float>(1200, 1.0f));
  const auto plain = plain_smoothness();
  for (int threads : {1, 4}) {
    qel::set_thread_count(threads);
    const auto searched = smoothness();
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      ASSERT_EQ(searched[static_cast<size_t>(i)], plain[static_cast<size_t>(i)]) << "cell " << i << ", " << threads;
  }
  qel::set_thread_count(1);
}

// ---- Sediment, salinity and waves ------------------------------------------------------

TEST_F(Statistics, SedimentTransportOverTheWindow) {
  SED_DATA::sed_on = true;
  const int nd = GRID_DATA::ncellsd;
  for (auto* a : {&SED_DATA::qtx, &SED_DATA::qty, &SED_DATA::sed_resmax}) {
    a->allocate(nd);
    a->fill(0.0f);
  }
  cards("SEDIMENT_STATISTICS 0 10 1\n");
  // Cell 1: a constant 0.02 kg/m/s in x. Cell 2: a transport that changes sign.
  for (int k = 0; k <= 10; ++k) {
    clock(3600.0f * k);
    SED_DATA::qtx(1) = 0.02f;
    SED_DATA::qtx(2) = k % 2 == 0 ? 0.03f : -0.04f;
    SED_DATA::sed_resmax(1) = 0.1f * k;
    qel::ConsoleCapture console;
    SED_STAT();
  }
  EXPECT_FALSE(stat_sed.on);
  EXPECT_EQ(stat_sed.nsamples, 11);
  // 11 samples scaled by 1 h / 10 h.
  EXPECT_NEAR(sed_net_x(1), 0.022f, 1e-7f);
  EXPECT_NEAR(sed_gross_mag(1), 0.022f, 1e-7f);
  EXPECT_FLOAT_EQ(sed_max_x(1), 0.02f);
  EXPECT_FLOAT_EQ(sed_max_x(2), -0.04f) << "the signed value of largest magnitude";
  EXPECT_NEAR(sed_net_x(2), (6 * 0.03f - 5 * 0.04f) * 0.1f, 1e-7f);
  EXPECT_NEAR(sed_gross_mag(2), (6 * 0.03f + 5 * 0.04f) * 0.1f, 1e-7f);
  EXPECT_FLOAT_EQ(conc_res(1), 0.5f);
  const std::string file = diag.dir().file("bay_stat.h5");
  EXPECT_EQ(h5::children(file, "/Simulation"),
            (std::vector<std::string>{"Conc_Norm_Res", "Ones", "Sed_Transp_Gross_Mag", "Sed_Transp_Max",
                                      "Sed_Transp_Max_Mag", "Sed_Transp_Net", "Sed_Transp_Net_Mag"}));
  for (float v : h5::values<float>(file, "/Simulation/Ones/Values")) EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(h5::values<double>(file, "/Simulation/Ones/Times"), (std::vector<double>{0.0, 10.0}));
}

TEST_F(Statistics, SedimentWindowOfNoLengthTakesItsSample) {
  SED_DATA::sed_on = true;
  for (auto* a : {&SED_DATA::qtx, &SED_DATA::qty, &SED_DATA::sed_resmax}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.5f);
  }
  cards("SED_STATISTICS 1 1 1\n");
  clock(3600.0f);
  qel::ConsoleCapture console;
  SED_STAT();
  EXPECT_FALSE(stat_sed.on);
  EXPECT_FLOAT_EQ(sed_net_x(1), 0.5f);
}

// Every kind's end is met by one rule: at the first step at or after it,
// allowing a thousandth of a step for the clock's rounding.
TEST_F(Statistics, EndsShareOneRule) {
  SED_DATA::sed_on = true;
  SAL_DATA::calc_salinity = true;
  for (auto* a : {&SED_DATA::qtx, &SED_DATA::qty, &SED_DATA::sed_resmax, &SAL_DATA::sal, &SAL_DATA::sal_normres}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(1.0f);
  }
  // A window of 1 s sampled every 0.5 s, steps of 0.5 s; the call comes 5e-5 s after its end.
  const float hours = 1.0f / 3600.0f;
  const std::string window = " 0 " + std::to_string(hours) + " " + std::to_string(hours / 2) + "\n";
  cards("FLOW_STATISTICS" + window + "SED_STATISTICS" + window + "SALINITY_STATISTICS" + window);
  stat_flow.tend = stat_sed.tend = stat_sal.tend = 1.0f;  // exactly 1 s
  stat_flow.tinterval = stat_sed.tinterval = stat_sal.tinterval = 0.5f;
  FLOW_DATA::dt = 0.5f;
  clock(1.00005f);
  qel::ConsoleCapture console;
  FLOW_STAT();
  SED_STAT();
  SAL_STAT();
  EXPECT_FALSE(stat_flow.on);
  EXPECT_FALSE(stat_sed.on);
  EXPECT_FALSE(stat_sal.on);
}

TEST_F(Statistics, SalinityMeans) {
  SAL_DATA::calc_salinity = true;
  for (auto* a : {&SAL_DATA::sal, &SAL_DATA::sal_normres}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.0f);
  }
  cards("SALINITY_STATISTICS 0 1 0.5\n");
  clock(0.0f);
  for (float s : {30.0f, 31.0f, 35.0f}) {
    SAL_DATA::sal.fill(s);
    qel::ConsoleCapture console;
    SAL_STAT();
    clock(FLOW_DATA::timesec + 1800.0f);
  }
  EXPECT_FALSE(stat_sal.on);
  EXPECT_FLOAT_EQ(sal_avg(4), 32.0f);
  EXPECT_EQ(h5::attr_string(diag.dir().file("bay_stat.h5"), "/Simulation/Salinity_Avg", "DatasetUnits"), "none");
}

TEST_F(Statistics, WaveMaxima) {
  STEER_DATA::run_mode = 3;
  using namespace WAVE_FIELD_DATA;
  for (auto* a : {&Whgt, &Wdiss, &Wlen}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.0f);
  }
  cards("WAVE_STATISTICS 0 1 1\n");
  Whgt.fill(1.0f);
  Wlen.fill(40.0f);
  Wdiss.fill(0.3f);
  FLOW_DATA::h.fill(4.0f);
  FLOW_DATA::iwet(5) = 0;
  clock(0.0f);
  WAVE_STAT();
  Whgt.fill(0.5f);
  clock(3600.0f);
  qel::ConsoleCapture console;
  WAVE_STAT();
  EXPECT_FALSE(stat_wave.on);
  EXPECT_FLOAT_EQ(whgt_max(1), 1.0f);
  EXPECT_FLOAT_EQ(ursell_max(1), 25.0f) << "40^2 x 1 / 4^3";
  EXPECT_EQ(ursell_max(5), 0.0f) << "a dry cell";
  EXPECT_FLOAT_EQ(wbrk_max(1), 0.3f);
  EXPECT_EQ(h5::children(diag.dir().file("bay_stat.h5"), "/Simulation"),
            (std::vector<std::string>{"Ursell_Max", "Wave_Breaking_Max", "Wave_Height_Max"}));
  EXPECT_NE(console.text().find("Writing Wave Statistics at:    1.00 hrs\n"), std::string::npos);
}
