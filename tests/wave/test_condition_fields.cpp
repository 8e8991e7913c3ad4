// Tests of the fields of a wave condition: the coupling's forcing, current
// records, friction and wind fields.
#include <gtest/gtest.h>

#include <cmath>

#include "HOTSTART_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/input/condition_fields.h"
#include "wave/loop/orientation.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::run_expecting_stop;
using qel::test::spectral_state;
using qel::test::WaveScope;

namespace {

// A current or wind record: its index and (u, v) in every cell of a 3 x 2 grid.
std::string vector_record(float index, float u, float v) {
  std::string text = std::to_string(index) + "\n";
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) text += " " + std::to_string(u) + " " + std::to_string(v);
    text += "\n";
  }
  return text;
}

void grid(const WaveScope& scope, int imod = 0) {
  spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 2.0f; }, {0.1f, 0.2f}, 5);
  W::imod = imod;
  qel::wave::build_march_grid();
}

}  // namespace

TEST(ConditionFields, CoupledRunTakesTheForcing) {
  WaveScope scope;
  grid(scope);
  STEER_DATA::run_mode = 3;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      W::wforce(i, j, 1) = 4.0f;
      W::wforce(i, j, 2) = i == 2 ? -999.0f : 0.5f;  // no flow data
      W::wforce(i, j, 3) = i == 3 ? -999.0f : 1.0f;
      W::wforce(i, j, 4) = 0.25f;
    }
  qel::wave::take_depth_and_level();
  EXPECT_FLOAT_EQ(W::depth(1, 1), 4.5f);
  EXPECT_FLOAT_EQ(W::depth(2, 1), 4.0f);
  EXPECT_FLOAT_EQ(W::weta(2, 1), 0.0f);
  // A missing current component is no current, also after a turn of the grid.
  W::imod = 2;
  qel::wave::turn_march_grid();
  qel::wave::take_current();
  EXPECT_FLOAT_EQ(W::ucur(3, 2), -1.0f);  // input cell (1, 1)
  EXPECT_FLOAT_EQ(W::vcur(3, 2), -0.25f);
  EXPECT_FLOAT_EQ(W::ucur(1, 1), 0.0f);   // input cell (3, 2)
}

// The currents the flow hands over are the wave model's input too: one no sea
// carries ends the run, naming the wave-grid cell and the value, and whether
// it came from the flow model or from the restart state of a hot start, on
// the console and in the diagnostic file, which no caller holds open here.
// 20 m/s is taken, and so is the mark of a cell without flow data.
TEST(ConditionFields, CoupledCurrentNoSeaCarriesStopsTheRun) {
  struct Case {
    std::string what;
    bool hot_start;
    float u, v;
    std::string message;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"from the flow", false, 1000.0f, 0.0f,
       "QEL-Wave input error: a current faster than any sea carries (above 20 m/s): 1000 m/s\n"
       "  Source: the flow model's currents on the wave grid\n  Wave condition: 3\n"
       "  Cell: column 2, row 1 (u 1000, v 0 m/s)\n"},
      {"across, from the flow", false, 0.0f, -20.5f,
       "(above 20 m/s): 20.5 m/s\n  Source: the flow model's currents on the wave grid\n  Wave condition: 3\n"
       "  Cell: column 2, row 1 (u 0, v -20.5 m/s)\n"},
      {"from the restart state", true, -50.0f, 0.0f,
       "(above 20 m/s): 50 m/s\n  File: r.h5\n  Dataset: Restart/Steering/wave_forcing\n"
       "  Cell: column 2, row 1 (u -50, v 0 m/s)\n"},
      {"20 m/s", false, 12.0f, 16.0f, ""},
      {"no flow data", false, -999.0f, -999.0f, ""},
  };
  const std::string ic_file = HOTSTART_DATA::ic_file;
  for (const auto& c : cases) {
    WaveScope scope;
    grid(scope);
    STEER_DATA::run_mode = 3;
    STEER_DATA::steer_count = c.hot_start ? 1 : 3;
    HOTSTART_DATA::cold_start = !c.hot_start;
    HOTSTART_DATA::ic_file = "r.h5";
    W::hot_conditions = c.hot_start ? 2 : 0;
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 3; ++i) {
        W::wforce(i, j, 3) = i == 2 && j == 1 ? c.u : 1.0f;
        W::wforce(i, j, 4) = i == 2 && j == 1 ? c.v : 0.0f;
      }
    qel::ConsoleCapture console;
    if (c.message.empty()) {
      qel::wave::take_current();
      EXPECT_FLOAT_EQ(W::ucur(2, 1), c.u < -900.0f ? 0.0f : c.u) << c.what;
      continue;
    }
    EXPECT_EQ(run_expecting_stop([] { qel::wave::take_current(); }), 1) << c.what;
    EXPECT_NE(console.text().find(c.message), std::string::npos) << c.what << "\n" << console.text();
    RUN_DATA::diag_unit.close();
    EXPECT_NE(scope.diag().find(c.message), std::string::npos) << c.what;
  }
  W::hot_conditions = 0;
  HOTSTART_DATA::ic_file = ic_file;
}

TEST(ConditionFields, CurrentRecordsFollowTheSpectraAndStartAgain) {
  WaveScope scope;
  grid(scope);
  W::icur = 1;
  W::sim_files[3] = "cur.in";
  scope.write("cur.in", "3 2\n" + vector_record(1.0f, 1.0f, 0.0f) + vector_record(2.0f, 2.0f, 0.0f));
  qel::ConsoleCapture console;
  for (float expected : {1.0f, 2.0f, 1.0f}) {
    ++W::itms;
    qel::wave::take_current();
    EXPECT_FLOAT_EQ(W::ucur(2, 2), expected) << W::itms;
  }
  EXPECT_NE(console.text().find(" Current Index =   2.00000000000000"), std::string::npos) << console.text();
}

TEST(ConditionFields, CurrentTurnsWithTheGrid) {
  WaveScope scope;
  grid(scope, 1);
  W::icur = 1;
  W::igrav = 1;
  W::itms = 1;
  W::sim_files[3] = "cur.in";
  scope.write("cur.in", "3 2\n" + vector_record(1.0f, 1.0f, 2.0f));
  qel::ConsoleCapture console;
  qel::wave::take_current();
  EXPECT_FLOAT_EQ(W::ucur(1, 1), 2.0f * 1.2f);   // (u, v) becomes (v, -u), times 1.2 with igrav
  EXPECT_FLOAT_EQ(W::vcur(1, 1), -1.0f * 1.2f);
  // Pass 2 keeps the field where it is, both signs changed.
  W::ipass = 2;
  qel::wave::take_current();
  EXPECT_FLOAT_EQ(W::ucur(1, 1), -2.4f);
}

TEST(ConditionFields, BadCurrentFilesStopTheRun) {
  WaveScope scope;
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {"4 2\n" + vector_record(1, 1, 0), " current field size does not match depth grid size\n  File: cur.in"},
      {"3 2\n1.0\n1 0 1 0 1 0\n1 0 1 0\n", "the file ends inside a current field"},
      {"3 2\n1.0\n1 0 1 0 1 0\n1 0 1 0 1 0 7\n", "a current field holds more values than the 3 x 2 cells"},
      {"3 2\n" + vector_record(1, 1, 0) + "next\n", "Current Input Index Error\n  File: cur.in\n  Line: 5"},
  };
  for (const auto& c : cases) {
    grid(scope);
    W::icur = 1;
    W::itms = 1;
    W::sim_files[3] = "cur.in";
    scope.write("cur.in", c.text);
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([] { qel::wave::take_current(); }), 1);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
}

TEST(ConditionFields, FrictionCoefficient) {
  WaveScope scope;
  grid(scope);
  W::ibf = 1;
  W::bf = 0.1f;
  W::hs_in = 1.0f;
  W::sim_files[14] = "none.fric";
  qel::ConsoleCapture console;
  qel::wave::take_friction();
  // 0.1 x 1 m > 0.05: the coefficient is taken as Manning's and converted.
  EXPECT_EQ(W::ibf, 3);
  EXPECT_FLOAT_EQ(W::fric_f(2, 2), 0.01f / std::pow(2.0f, 0.333333f));
  EXPECT_NE(console.text().find(" Use friction coef=  0.1000000"), std::string::npos);

  // A friction file of the grid, placed with the orientation.
  grid(scope, 2);
  W::ibf = 1;
  W::sim_files[14] = "f.fric";
  scope.write("f.fric", "3 2\n0.01 0.02 0.03\n0.04 0.05 0.0001\n");
  qel::wave::take_friction();
  EXPECT_FLOAT_EQ(W::fric_f(1, 1), 0.03f);   // march (1, 1) is input (3, 2), the top row of the file
  EXPECT_FLOAT_EQ(W::fric_f(3, 2), 0.04f);   // input (1, 1)
  EXPECT_FLOAT_EQ(W::fric_max, 0.05f);
  EXPECT_FLOAT_EQ(W::fric_f(3, 1), 0.01f);   // input (1, 2)
  EXPECT_FLOAT_EQ(W::fric_f(1, 2), 0.001f);  // the floor
}

TEST(ConditionFields, WindFieldSetsTheWindOfTheCondition) {
  WaveScope scope;
  grid(scope);
  W::wind_on = 1;
  W::wind_cycle = 1;
  scope.write("w.wind", "3 2\n" + vector_record(1, 1, 1) + vector_record(2, 0, 10) + vector_record(3, 6, 8));
  W::wind_file.open("w.wind");
  std::string first;
  W::wind_file.read(first);
  qel::ConsoleCapture console;
  qel::wave::take_wind();
  // One record skipped by the cycle; 10 m/s everywhere gives half of it.
  EXPECT_FLOAT_EQ(W::wndv(3, 2), 10.0f);
  EXPECT_FLOAT_EQ(W::wspd, 5.0f);
  EXPECT_NEAR(W::wdir, std::atan2(10.0, 0.0001) * 180.0 / M_PI, 1e-4);
  EXPECT_NE(console.text().find(" Wind Index =   1.00000000000000"), std::string::npos);
  // The last record, then the file starts again at its first.
  W::wind_cycle = 0;
  qel::wave::take_wind();
  EXPECT_FLOAT_EQ(W::wndu(1, 1), 6.0f);
  qel::wave::take_wind();
  EXPECT_FLOAT_EQ(W::wndu(1, 1), 1.0f);
}

TEST(ConditionFields, PureWindSeaClosesTheOffshoreSide) {
  WaveScope scope;
  grid(scope);
  W::wind_on = 1;
  W::hs_in = 0.0f;
  scope.write("w.wind", "3 2\n" + vector_record(1, 5, 0));
  W::wind_file.open("w.wind");
  std::string first;
  W::wind_file.read(first);
  qel::ConsoleCapture console;
  qel::wave::take_wind();
  EXPECT_FLOAT_EQ(W::dep(1, 1), -100.0f);
  EXPECT_FLOAT_EQ(W::dir_inc, W::wdir * W::deg2rad);
}
