// Wind and pressure through the qel program: a closed basin under a steady
// wind along its length settles to the set-up slope at which the surface
// gradient balances the wind stress, whether the wind comes from a curve,
// in the Lagrangian frame, or from a station; a pressure curve raises the
// level of a water-level boundary by the inverse barometer; runs on one and
// four threads write the same solution.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

namespace h5 = qel::test::h5;

// A closed basin of ni x nj cells of dx x dy m, `depth` m deep, and its card
// file run.qelcards with the grid cards and `cards`.
void write_basin(const TempDir& dir, int ni, int nj, float dx, float dy, float depth, const std::string& cards) {
  qel::test::write_grid_file(dir.file("run_grid.h5"),
                             qel::test::uniform_grid(ni, nj, dx, dy, [depth](int, int) { return depth; }));
  dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n" +
                                cards + "END_PARAMETERS\n");
}

// A steady wind of 10 m/s from the west (blowing towards +x) as an XYS
// speed file and an XYS direction file.
void write_wind_files(const TempDir& dir) {
  dir.write("speed.xys", "XYS 1 2\n0.0 10.0\n1000.0 10.0\n");
  dir.write("direction.xys", "XYS 2 2\n0.0 270.0\n1000.0 270.0\n");
}

// The drag law computed here: (0.4 / (14.56 - 2 ln W))^2 below 30 m/s.
double drag(double w) { return std::pow(0.4 / (14.56 - 2.0 * std::log(w)), 2.0); }

// Least-squares slope of the level against x over every cell of the last
// output step. Cells are numbered row by row from the south-west.
double fitted_slope(const std::string& solution, int ni, int nj, float dx) {
  const std::vector<float> all = h5::values<float>(solution, "/Simulation/Water_Elevation/Values");
  const std::vector<hsize_t> dims = h5::dims(solution, "/Simulation/Water_Elevation/Values");
  const size_t n = static_cast<size_t>(dims[1]);
  const float* last = all.data() + (dims[0] - 1) * n;
  double sx = 0, se = 0, sxx = 0, sxe = 0;
  const int m = ni * nj;
  for (int c = 0; c < m; ++c) {
    const double x = dx * ((c % ni) + 0.5);
    sx += x;
    se += last[c];
    sxx += x * x;
    sxe += x * last[c];
  }
  return (m * sxe - sx * se) / (m * sxx - sx * sx);
}

// 20 km x 2 km, 5 m deep: 40 x 4 cells of 500 m. The wind ramps up over
// six hours (about four seiche periods, so the seiche stays small) and the
// level is read at 30 h.
constexpr int ni = 40, nj = 4;
constexpr float dx = 500.0f, depth = 5.0f;

std::string basin_cards(const std::string& wind) {
  return "HYDRO_TIMESTEP 600\nDURATION_RUN 30\nDURATION_RAMP 0.25\nMANNINGS_N_CONSTANT 0.025\n"
         "WATER_DENSITY 1025\nTIME_LIST_1 1 29 30 1\nWSE_OUT_TIMES_LIST 1\nWIND_OUT_TIMES_LIST 1\n"
         "WIND_STRESS_OUTPUT ON\n" +
         wind;
}

}  // namespace

TEST(MetBasin, WindSetUpSlopeOfCurveLagrangianFrameAndStation) {
  // tau / rho = 0.0012 Cd(W) W^2 balances g h d(eta)/dx.
  const double expected = 0.0012 * drag(10.0) * 100.0 / (9.81 * depth);
  const std::string curve = "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n";
  const std::string station =
      "MET_STATION_BEGIN\n  NAME West\n  WIND_SPEED_CURVE speed.xys\n  WIND_DIRECTION_CURVE direction.xys\n"
      "  COORDINATES 10000 1000\nMET_STATION_END\n";
  for (const std::string& wind : {curve, curve + "WIND_REFERENCE_FRAME LAGRANGIAN\n", station,
                                  station + "WIND_REFERENCE_FRAME LAGRANGIAN\n"}) {
    SCOPED_TRACE(wind);
    TempDir dir;
    write_wind_files(dir);
    write_basin(dir, ni, nj, dx, 500.0f, depth, basin_cards(wind));
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find("not found"), std::string::npos) << result.output;
    const double slope = fitted_slope(dir.file("run_sol.h5"), ni, nj, dx);
    EXPECT_NEAR(slope / expected, 1.0, 0.03) << slope << " " << expected;
    if (wind == station) {
      // The stress written in N/m^2: rho_water 0.0012 Cd(W) W^2 along x.
      const std::vector<float> stress = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Wind_Stress/Values");
      ASSERT_EQ(stress.size(), 2u * 2u * ni * nj);
      const double tau = 1025.0 * 0.0012 * drag(10.0) * 100.0;
      for (size_t c = stress.size() / 2; c < stress.size(); c += 2) {
        EXPECT_NEAR(stress[c], tau, 1e-5 * tau) << c;
        EXPECT_NEAR(stress[c + 1], 0.0, 1e-5 * tau) << c;
      }
    }
  }
}

TEST(MetBasin, PressureCurveRaisesABoundaryLevelByTheInverseBarometer) {
  // The bundled bay with a constant level of 0 m at its mouth and a pressure
  // 100 hPa below ambient: the bay fills to 10000 / (9.81 rho) m.
  TempDir dir;
  for (const char* name : {"bay.tel", "bay.bid"})
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + name, dir.file(name));
  dir.write("low.xys", "XYS 1 2\n0.0 91325.0\n100.0 91325.0\n");
  dir.write("bay.qelcards",
            "HYDRO_TIMESTEP 600\nDURATION_RUN 6\nDURATION_RAMP 0.04166667\nMANNINGS_N_CONSTANT 0.025\n"
            "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\nBOUNDARY_END\n"
            "PRESSURE_CURVE low.xys\nTIME_LIST_1 1 6 6 1\nWSE_OUT_TIMES_LIST 1\n"
            "END_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("Atm Pressure Forcing:           ON\n  Pressure Curve:               " +
                               dir.file("low.xys") + "\n  Ambient Atm Pressure:         101325.00 Pa\n"),
            std::string::npos)
      << result.output;
  const double rise = 10000.0 / (9.81 * 1025.0);
  const std::string sol = dir.file("bay_sol.h5");
  const std::vector<float> eta = h5::values<float>(sol, "/Simulation/Water_Elevation/Values");
  ASSERT_FALSE(eta.empty());
  // Every wet cell of the bay (its 24 land cells are written as dry, -999).
  ASSERT_EQ(eta.size(), 320u);
  int wet = 0;
  for (size_t c = 0; c < eta.size(); ++c) {
    if (eta[c] == -999.0f) continue;
    ++wet;
    EXPECT_NEAR(eta[c], rise, 0.005 * rise) << c;
  }
  EXPECT_EQ(wet, 296);
}

TEST(MetBasin, StationWindRunsAlikeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // 2250 cells, enough for the cell loops to run in parallel; two stations
  // mixed by their weights, the Eulerian and the Lagrangian frame.
  for (const char* frame : {"EULERIAN", "LAGRANGIAN"}) {
    SCOPED_TRACE(frame);
    std::vector<float> eta[2], vel[2], stress[2];
    std::string diag[2];
    int n = 0;
    for (const char* threads : {"1", "4"}) {
      TempDir dir;
      write_wind_files(dir);
      dir.write("north.xys", "XYS 3 2\n0.0 330.0\n1000.0 30.0\n");
      write_basin(dir, 150, 15, 20000.0f / 150.0f, 2000.0f / 15.0f, depth,
                  std::string("HYDRO_TIMESTEP 600\nDURATION_RUN 0.3333334\nDURATION_RAMP 0.01\nMANNINGS_N_CONSTANT 0.025\n"
                              "TIME_LIST_1 1 0 1 0.1666667\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
                              "WIND_OUT_TIMES_LIST 1\nWIND_STRESS_OUTPUT ON\nWIND_REFERENCE_FRAME ") +
                      frame +
                      "\nMET_STATION_BEGIN\n  NAME West\n  WIND_SPEED_CURVE speed.xys\n"
                      "  WIND_DIRECTION_CURVE direction.xys\n  COORDINATES 1000 1000\nMET_STATION_END\n"
                      "MET_STATION_BEGIN\n  NAME North\n  WIND_SPEED_CURVE speed.xys\n"
                      "  WIND_DIRECTION_CURVE north.xys\n  COORDINATES 15000 1500\n  POWER_PARAMETER 2\n"
                      "MET_STATION_END\nNUM_THREADS " +
                      threads + "\n");
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const std::string sol = dir.file("run_sol.h5");
      eta[n] = h5::values<float>(sol, "/Simulation/Water_Elevation/Values");
      vel[n] = h5::values<float>(sol, "/Simulation/Current_Velocity/Values");
      stress[n] = h5::values<float>(sol, "/Simulation/Wind_Stress/Values");
      diag[n++] = qel::test::without_clock_lines(read_file(dir.file("QEL_DIAG.txt")));
    }
    EXPECT_EQ(eta[0], eta[1]);
    EXPECT_EQ(vel[0], vel[1]);
    EXPECT_EQ(stress[0], stress[1]);
    EXPECT_EQ(diag[0], diag[1]);
  }
}

TEST(MetBasin, WindRunHotStartedMidRunEndsAsTheContinuousRun) {
  // The wind curve in the Eulerian frame, a station in the Lagrangian frame;
  // the hot start is written at 1 h, inside the ramp.
  const std::string curve = "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n";
  const std::string station =
      "WIND_REFERENCE_FRAME LAGRANGIAN\nMET_STATION_BEGIN\n  NAME West\n  WIND_SPEED_CURVE speed.xys\n"
      "  WIND_DIRECTION_CURVE direction.xys\n  COORDINATES 10000 1000\nMET_STATION_END\n";
  for (const std::string& wind : {curve, station}) {
    SCOPED_TRACE(wind);
    const std::string cards = "HYDRO_TIMESTEP 600\nDURATION_RUN 3\nDURATION_RAMP 0.25\nMANNINGS_N_CONSTANT 0.025\n"
                              "TIME_LIST_1 1 0 3 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" +
                              wind;
    const TempDir whole("whole"), second("second");
    write_wind_files(whole);
    write_basin(whole, ni, nj, dx, 500.0f, depth, cards + "HOT_START_TIME 1\n");
    const auto first = run_program(qel_program(), {whole.file("run.qelcards")}, "", whole.dir());
    ASSERT_EQ(first.exit_status, 0) << first.output;
    write_wind_files(second);
    write_basin(second, ni, nj, dx, 500.0f, depth, cards + "INITIAL_CONDITION_FILE restart.h5\n");
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
    const auto continued = run_program(qel_program(), {second.file("run.qelcards")}, "", second.dir());
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    EXPECT_EQ(h5::values<double>(second.file("run_sol.h5"), "/Simulation/Water_Elevation/Times"),
              (std::vector<double>{1.0, 2.0, 3.0}))
        << continued.output;
    // The wind has tilted the surface by then.
    const std::vector<float> eta = h5::values<float>(whole.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
    EXPECT_GT(std::fabs(eta.back() - eta[eta.size() - ni]), 1e-3f);
    for (const char* name : {"Water_Elevation", "Current_Velocity"}) {
      const std::string path = std::string("/Simulation/") + name + "/Values";
      const std::vector<float> a = h5::values<float>(whole.file("run_sol.h5"), path);
      const std::vector<float> b = h5::values<float>(second.file("run_sol.h5"), path);
      ASSERT_FALSE(b.empty());
      // The last step of both runs.
      const size_t n = b.size() / h5::dims(second.file("run_sol.h5"), path)[0];
      EXPECT_EQ(std::vector<float>(a.end() - n, a.end()), std::vector<float>(b.end() - n, b.end())) << name;
    }
  }
}
