// The field evaluation on a basin started in process: time interpolation,
// exactness of linear fields through the coefficients and the grid's turn,
// the valid-range and undefined-value rules, the ramp, the stress of each
// kind and frame, and the snapshot bookkeeping of the single and fleet files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "base/platform.h"
#include "met/met.h"
#include "met/wind_drag.h"
#include "met/wind_field.h"
#include "run/flow_init.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"
#include "wind_field_fixture.h"

using qel::test::run_expecting_stop;

TEST(InterpMet2hr, WeightsOfTheTwoSnapshots) {
  struct Case {
    float t, t0, t1, r, expected;  // a0 = 4, a1 = 8 (b: 40, 80)
  };
  const Case cases[] = {
      {0.0f, 0.0f, 6.0f, 1.0f, 4.0f},    // t <= t0
      {-2.0f, 0.0f, 6.0f, 1.0f, 4.0f},   // before the earlier snapshot
      {1.5f, 0.0f, 6.0f, 1.0f, 5.0f},    // 0.75 and 0.25
      {9.0f, 0.0f, 6.0f, 1.0f, 8.0f},    // beyond the later snapshot
      {3.0f, 3.0f, 3.0f, 1.0f, 4.0f},    // equal times: the earlier
      {1.5f, 0.0f, 6.0f, 0.5f, 2.5f},    // the ramp scales both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    qel::Array1<float> a0(3), a1(3), b0(3), b1(3), out(3), out2(3);
    a0.fill(4.0f);
    a1.fill(8.0f);
    b0.fill(40.0f);
    b1.fill(80.0f);
    out(3) = out2(3) = -1.0f;
    INTERP_MET2HR(c.t, c.t0, c.t1, c.r, 3, 2, out, a0, a1, &out2, &b0, &b1);
    EXPECT_FLOAT_EQ(out(1), c.expected);
    EXPECT_FLOAT_EQ(out(2), c.expected);
    EXPECT_FLOAT_EQ(out2(2), 10.0f * c.expected);
    EXPECT_FLOAT_EQ(out(3), -1.0f);  // beyond n
    EXPECT_FLOAT_EQ(out2(3), -1.0f);
    INTERP_MET2HR(c.t, c.t0, c.t1, c.r, 3, 2, out, b0, b1);  // the scalar form
    EXPECT_FLOAT_EQ(out(1), 10.0f * c.expected);
  }
}

namespace {

// Values (a, b, c) of the node at (x, y) in snapshot k = 0, 1, ...
using NodeValues = std::function<std::vector<float>(int k, float x, float y)>;

// A 6 x 4 basin of 100 m cells, 5 m deep, started in process with the grid
// cards `grid_cards`; the field settings are then put in place as the cards
// and MET_INIT would, and WINDPRES_FIELD_INIT is called by each test.
class FieldEvalTest : public ::testing::Test {
 protected:
  void start(const std::string& grid_cards = "") {
    qel::test::GridFixture grid;
    grid.coords_i = {100, 200, 300, 400, 500, 600};
    grid.coords_j = {100, 200, 300, 400};
    grid.cell_types = std::vector<int>(24, 1);
    grid.depth = std::vector<float>(24, 5.0f);
    qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
    dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                              "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nHYDRO_TIMESTEP 600\nDURATION_RUN 2\n" +
                                  grid_cards + "END_PARAMETERS\n");
    qel::test::set_flow_run_files(dir.dir(), "run");
    FLOW_INIT();
    FLOW_DATA::timehrs = 0.0f;
    FLOW_DATA::ramp = 1.0f;
  }
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    MET_DATA::wind_file_unit.close();
    MET_DATA::pres_file_unit.close();
    MET_DEFAULT();
    STEER_DATA::run_mode = 3;
    FLOW_DATA::startjdate = 0.0;
  }

  // A single file of `kind` on a regular field grid of ny x nx nodes, d m
  // apart from (xmin, ymax) in world coordinates; snapshots of f(k, x, y)
  // giving (a, b, c) at node (x, y) of snapshot k = 0, 1, ...
  void single_file(int kind, int snapshots, float inc, const NodeValues& f, int ny = 7, int nx = 10,
                   float xmin = -150.0f, float ymax = 550.0f, float d = 100.0f) {
    using namespace MET_DATA;
    std::ostringstream s;
    s.precision(9);
    for (int k = 0; k < snapshots; ++k)
      for (int i = 1; i <= ny; ++i)
        for (int j = 1; j <= nx; ++j) {
          const std::vector<float> v = f(k, xmin + d * static_cast<float>(j - 1), ymax - d * static_cast<float>(i - 1));
          s << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
        }
    dir.write("field.txt", s.str());
    windpres_field_on = pres_field_on = true;
    windpres_field_type = kind;
    wind_file = "field.txt";
    wind_grid_ny = ny;
    wind_grid_nx = nx;
    wind_grid_xmin = xmin;
    wind_grid_ymax = ymax;
    wind_grid_dx = wind_grid_dy = d;
    windpres_time_inc = inc;
  }
  // A fleet file (kind 3) of `text` on four nodes around the basin, every
  // node with the same wind; snapshots 6 h apart; the run starts on
  // 1 March 2010.
  void fleet_file(const std::string& text) {
    using namespace MET_DATA;
    qel::test::set_run_start(2010, 3, 1);
    dir.write("fleet.txt", text);
    dir.write("fleet.xy", "-1000 1000\n2000 1000\n-1000 -600\n2000 -600\n");
    windpres_field_on = true;
    windpres_field_type = 3;
    wind_file = "fleet.txt";
    wind_grid_ny = wind_grid_nx = 2;
    windpres_xy_on = true;
    windpres_xy_file = "fleet.xy";
    windpres_time_inc = 6.0f;
  }
  // The arrays MET_INIT gives the field evaluation, then its set-up.
  void init() {
    using namespace MET_DATA;
    if (windpres_field_type == 7) wind_lagrangian = false;
    for (qel::Array1<float>* a : {&wind_u, &wind_v, &tauwindx, &tauwindy}) a->allocate(GRID_DATA::ncellsd);
    WINDPRES_FIELD_INIT();
  }
  void eval_at(float t, float ramp = 1.0f) {
    FLOW_DATA::timehrs = t;
    FLOW_DATA::ramp = ramp;
    WINDPRESFIELD_EVAL();
  }
  int count(const std::string& text) const { return qel::test::occurrences(console.text(), text); }

  qel::test::TempDir dir;
  qel::ConsoleCapture console;
};

// A node field uniform in space: u, v, p for every snapshot k.
NodeValues uniform(float u, float v, float p) {
  return [=](int, float, float) { return std::vector<float>{u, v, p}; };
}

}  // namespace

TEST_F(FieldEvalTest, LinearFieldsAreExactOnATurnedGridAndLinearInTime) {
  // The grid is turned 30 degrees (GRID_ANGLE 330 stores 30) about (1000,
  // 2000); the field grid covers it in world coordinates. Wind and pressure
  // are linear in x and y and, between hourly snapshots, in time.
  start("GRID_ANGLE 330\nGRID_ORIGIN_X 1000\nGRID_ORIGIN_Y 2000\n");
  const float a = 30.0f * 3.14159265f / 180.0f;
  auto U = [](int k, float x, float y) { return (1.0f + 0.5f * k) * (2.0f + 0.004f * (x - 1000.0f) - 0.002f * (y - 2000.0f)); };
  auto V = [](int k, float x, float y) { return (1.0f - 0.25f * k) * (-3.0f + 0.001f * (x - 1000.0f) + 0.003f * (y - 2000.0f)); };
  auto P = [](int k, float x, float y) { return 101000.0f + 20.0f * k + 0.1f * (x - 1000.0f) + 0.2f * (y - 2000.0f); };
  single_file(6, 3, 1.0f, [&](int k, float x, float y) { return std::vector<float>{U(k, x, y), V(k, x, y), P(k, x, y)}; },
              12, 12, 600.0f, 2900.0f, 100.0f);
  init();
  // Interior cells: every neighbour an active cell.
  auto interior = [](int i) {
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
      if (GRID_DATA::cell2cell(k, i) > GRID_DATA::ncells) return false;
    return true;
  };
  for (float t : {0.0f, 0.25f, 1.5f}) {
    SCOPED_TRACE(t);
    eval_at(t);
    const int k = static_cast<int>(t);
    const float w = t - static_cast<float>(k);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      const float x = GRID_DATA::xglob(i), y = GRID_DATA::yglob(i);
      const float uw = (1 - w) * U(k, x, y) + w * U(k + 1, x, y);
      const float vw = (1 - w) * V(k, x, y) + w * V(k + 1, x, y);
      // Components along the grid's axes: x' = (cos a, sin a), y' = (-sin a, cos a).
      EXPECT_NEAR(MET_DATA::wind_u(i), uw * std::cos(a) + vw * std::sin(a), 2e-5f) << i;
      EXPECT_NEAR(MET_DATA::wind_v(i), -uw * std::sin(a) + vw * std::cos(a), 2e-5f) << i;
      const float p = (1 - w) * P(k, x, y) + w * P(k + 1, x, y);
      EXPECT_NEAR(MET_DATA::pressatm(i), p, 0.02f) << i;
      // The gradient of 0.1, 0.2 Pa/m in the grid's axes.
      if (interior(i)) {
        EXPECT_NEAR(MET_DATA::dpatmx(i), 0.1f * std::cos(a) + 0.2f * std::sin(a), 2e-4f) << i;
        EXPECT_NEAR(MET_DATA::dpatmy(i), -0.1f * std::sin(a) + 0.2f * std::cos(a), 2e-4f) << i;
      }
      // The Eulerian stress of the drag law at the cell's wind.
      const float W = std::hypot(MET_DATA::wind_u(i), MET_DATA::wind_v(i));
      EXPECT_FLOAT_EQ(MET_DATA::tauwindx(i), 0.0012f * W * WIND_DRAG_CD(W) * MET_DATA::wind_u(i));
    }
  }
}

TEST_F(FieldEvalTest, ValidRangesUndefinedValuesAndTheFillValues) {
  // Every node alike; a node counts only when both wind components lie
  // strictly inside (-100, 100) away from the undefined value, and a
  // pressure strictly inside (85000, 110000) Pa.
  struct Case {
    float u, v, p;
    bool default_pressure_given;
    float wind_u, pressure;
  };
  const float amb = 101325.0f;
  const Case cases[] = {
      {5.0f, 6.0f, 99000.0f, false, 5.0f, 99000.0f},     // a storm's low is kept
      {100.0f, 6.0f, 110000.0f, false, 0.0f, amb},        // both exactly at the bound
      {5.0f, -9999.0005f, 84000.0f, false, 0.0f, amb},    // within 0.001 of undefined; below the range
      {5.0f, 6.0f, -9999.0f, true, 5.0f, 100500.0f},      // DEFAULT_PRESSURE 100500 given
      {-99.9f, 6.0f, 85000.5f, false, -99.9f, 85000.5f},  // just inside
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    MET_DEFAULT();
    single_file(6, 1, 1.0f, uniform(c.u, c.v, c.p));
    MET_DATA::pres_default_given = c.default_pressure_given;
    MET_DATA::pres_default = c.default_pressure_given ? 100500.0f : -9999.0f;
    init();
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      EXPECT_FLOAT_EQ(MET_DATA::wind_u(i), c.wind_u) << i;
      EXPECT_FLOAT_EQ(MET_DATA::pressatm(i), c.pressure) << i;
      EXPECT_FLOAT_EQ(MET_DATA::dpatmx(i), 0.0f) << i;
    }
  }
}

TEST_F(FieldEvalTest, RampHalvesTheWindAndBlendsThePressure) {
  start();
  single_file(6, 1, 1.0f, uniform(12.0f, -16.0f, 99000.0f));
  init();
  eval_at(0.0f, 1.0f);
  const float full_tau = std::hypot(MET_DATA::tauwindx(1), MET_DATA::tauwindy(1));
  eval_at(0.0f, 0.5f);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_FLOAT_EQ(MET_DATA::wind_u(i), 6.0f);
    EXPECT_FLOAT_EQ(MET_DATA::wind_v(i), -8.0f);
    EXPECT_LE(std::hypot(MET_DATA::tauwindx(i), MET_DATA::tauwindy(i)), 0.25f * full_tau * 1.000001f);
    EXPECT_FLOAT_EQ(MET_DATA::pressatm(i), 0.5f * 99000.0f + 0.5f * 101325.0f);
  }
}

TEST_F(FieldEvalTest, StressFileAndLagrangianFrame) {
  start();
  // Kind 7: the file's stress, scaled by the wind factor, is the stress.
  single_file(7, 1, 1.0f, uniform(0.002f, -0.001f, 101000.0f));
  MET_DATA::wind_factor = 2.0f;
  init();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_FLOAT_EQ(MET_DATA::tauwindx(i), 0.004f);
    EXPECT_FLOAT_EQ(MET_DATA::tauwindy(i), -0.002f);
  }
  // The Lagrangian frame: the wind is set, the stress is left to that frame.
  MET_DEFAULT();
  single_file(6, 1, 1.0f, uniform(3.0f, 4.0f, 101000.0f));
  MET_DATA::wind_lagrangian = true;
  init();
  MET_DATA::tauwindx.fill(-7.0f);
  eval_at(0.5f);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_FLOAT_EQ(MET_DATA::wind_u(i), 3.0f);
    EXPECT_FLOAT_EQ(MET_DATA::tauwindx(i), -7.0f);
  }
}

TEST_F(FieldEvalTest, SingleFileSnapshotsAndTheEndOfTheFile) {
  start();
  // Snapshot k holds u = 10 + k; hourly.
  single_file(6, 3, 1.0f, [](int k, float, float) { return std::vector<float>{10.0f + k, 0.0f, 101000.0f}; });
  MET_DATA::wind_factor = 2.0f;
  init();  // t = 0: the snapshots of 0 and 1 h
  EXPECT_FLOAT_EQ(MET_DATA::wind_time0, 0.0f);
  EXPECT_FLOAT_EQ(MET_DATA::wind_time1, 1.0f);
  EXPECT_FLOAT_EQ(MET_DATA::wind_u(1), 20.0f);
  eval_at(1.0f - 5e-6f);  // within 1e-5 h of the later snapshot: the next is read
  EXPECT_FLOAT_EQ(MET_DATA::wind_time0, 1.0f);
  EXPECT_FLOAT_EQ(MET_DATA::wind_time1, 2.0f);
  EXPECT_FLOAT_EQ(MET_DATA::wind_u(1), 22.0f);
  // After the end the last snapshot holds, scaled once; one warning.
  for (float t : {2.5f, 5.0f, 9.0f}) {
    eval_at(t);
    EXPECT_FLOAT_EQ(MET_DATA::wind_u(1), 24.0f) << t;
  }
  EXPECT_EQ(count("WARNING: End of Meteorologic Single File Reached"), 1);

  // A time increment of 0: every snapshot at 0, the whole file read at once.
  MET_DEFAULT();
  single_file(6, 3, 0.0f, [](int k, float, float) { return std::vector<float>{10.0f + k, 0.0f, 101000.0f}; });
  init();
  EXPECT_FLOAT_EQ(MET_DATA::wind_u(1), 12.0f);
  eval_at(1.0f);
  EXPECT_FLOAT_EQ(MET_DATA::wind_u(1), 12.0f);
  EXPECT_EQ(count("WARNING: End of Meteorologic Single File Reached"), 2);
}

TEST_F(FieldEvalTest, FleetFileStartingAfterTheRunStart) {
  // Snapshots at 03:00 and 09:00 with an increment of 6 h: from a zero field
  // at -6 h to the first until 3 h, then between the two.
  start();
  fleet_file("2010030103\n9\n9\n9\n9\n270\n270\n270\n270\n2010030109\n18\n18\n18\n18\n270\n270\n270\n270\n");
  init();
  using MET_DATA::wind_u;
  using MET_DATA::wind_v;
  // Every node carries the same wind, from the west (u = +W).
  struct Case {
    float t, u;
  };
  for (const Case c : {Case{0.0f, 6.0f}, Case{1.5f, 7.5f}, Case{3.0f, 9.0f}, Case{4.5f, 11.25f}, Case{12.0f, 18.0f}}) {
    eval_at(c.t);
    EXPECT_NEAR(wind_u(1), c.u, 1e-5f) << c.t;
    EXPECT_NEAR(wind_v(1), 0.0f, 1e-5f) << c.t;
  }
  EXPECT_EQ(count("WARNING: End of Meteorologic Fleet File Reached"), 1);
}

TEST_F(FieldEvalTest, SnapshotTimesThatDoNotIncreaseStopTheRun) {
  start();
  fleet_file("2010030106\n9\n9\n9\n9\n270\n270\n270\n270\n2010030103\n18\n18\n18\n18\n270\n270\n270\n270\n");
  init();
  EXPECT_EQ(run_expecting_stop([&] { eval_at(7.0f); }), 1);
  EXPECT_NE(qel::test::read_file(dir.file("QEL_DIAG.txt"))
                .find("ERROR: Snapshot times do not increase in wind file: " + dir.file("fleet.txt") +
                      "\n  Snapshot 2 at 3.000000 hrs after one at 6.000000 hrs\n"),
            std::string::npos);
}

TEST(DailyBinaryField, FullSizeDailyFileOnAGeographicGrid) {
  // The kind no card selects, set directly: the global grid of 719 x 1440
  // nodes, a quarter degree apart from 89.75 N and 0 E, in one daily file of
  // four u, v pairs. Pair k holds u = 1 + k + 0.1 lon, v = 2 + k - 0.05 lat,
  // linear in longitude and latitude, so the cells get them exactly.
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {  // cell centres 100..140 E, 25..55 N
    GRID_DATA::xglob(i) += 100.0f;
    GRID_DATA::yglob(i) += 30.0f;
  }
  GRID_DATA::grid_proj = proj_rec{1, 0, 0, 4, 9, 2, 0.0f};
  MET_DEFAULT();
  RUN_DATA::flow_path = diag.dir().dir();
  qel::test::set_run_start(2005, 9, 2);
  constexpr int ny = 719, nx = 1440;
  std::string bytes;
  for (int k = 0; k < 4; ++k) {
    std::vector<float> u, v;
    u.reserve(ny * nx);
    v.reserve(ny * nx);
    for (int r = 1; r <= ny; ++r)
      for (int c = 1; c <= nx; ++c) {
        u.push_back(1.0f + k + 0.1f * (0.25f * (c - 1)));
        v.push_back(2.0f + k - 0.05f * (89.75f - 0.25f * (r - 1)));
      }
    qel::test::put_be_record(bytes, u);
    qel::test::put_be_record(bytes, v);
  }
  diag.dir().write("bsw_20050902.bin", bytes);
  using namespace MET_DATA;
  windpres_field_on = true;
  windpres_field_type = 1;
  wind_file = diag.dir().file("bsw_YYYYMMDD.bin");
  for (qel::Array1<float>* a : {&wind_u, &wind_v, &tauwindx, &tauwindy}) a->allocate(GRID_DATA::ncellsd);
  FLOW_DATA::timehrs = 0.0f;
  FLOW_DATA::ramp = 1.0f;
  WINDPRES_FIELD_INIT();
  EXPECT_EQ(wind_grid_ny, ny);
  EXPECT_EQ(wind_grid_nx, nx);
  // The first pass reads the time -1 + 6 h (05:00: the 06:00 pair); at 5 h
  // that pair is the earlier snapshot, the 12:00 pair the later one.
  FLOW_DATA::timehrs = 5.0f;
  WINDPRESFIELD_EVAL();
  EXPECT_FLOAT_EQ(wind_time0, 5.0f);
  EXPECT_FLOAT_EQ(wind_time1, 11.0f);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_NEAR(wind_u(i), 2.0f + 0.1f * GRID_DATA::xglob(i), 2e-5f) << i;
    EXPECT_NEAR(wind_v(i), 3.0f - 0.05f * GRID_DATA::yglob(i), 2e-5f) << i;
  }
  EXPECT_EQ(console.text().find("No wind grid cell found"), std::string::npos);
  MET_DEFAULT();
  GRID_DATA::grid_proj = proj_rec{};
  RUN_DATA::flow_path.clear();
  FLOW_DATA::startjdate = 0.0;
}
