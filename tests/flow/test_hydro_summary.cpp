// The hydrodynamics section of the run summary, and the fatal paths of the
// hydrodynamic set-up, through the qel program on small grid fixtures
// (Cartesian XMDF grid, telescoping grid, 2dm mesh). Expected lines are
// written from the line list of the summary, their numbers formatted here
// with the C library from values computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "base/platform.h"
#include "flow/flow.h"
#include "flow/hydro_summary.h"
#include "solver/solve.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/mesh_fixtures.h"
#include "support/xmdf_fixture.h"
#include "flow/water_formulas.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;
using qel::test::coriolis;
using qel::test::dyn_viscosity;
using qel::test::eos80;

namespace {

// Fortran Fw.d and 1PEw.d of a value, by the C library.
std::string f(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}
std::string e(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*E", w, d, v);
  return buf;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// The head of the section and the water properties of the defaults
// (15 deg C, 35 ppt, density and viscosity from them).
std::vector<std::string> head_with_default_water() {
  const double rho = eos80(15.0, 35.0);
  return {
      "",
      "Hydrodynamics",
      "  Water Properties:",
      "    Temperature:                15.00 deg C",
      "    Salinity:                   35.00 ppt",
      "      Note: Used for constant viscosity and density if not specified",
      "    Density:                  " + f(rho, 9, 2) + " kg/m^3",
      "    Kinematic Viscosity:      " + e(dyn_viscosity(15.0, 35.0) / rho, 11, 3) + " m^2/s",
  };
}

const std::string note_line = "         Note: Same time step for sediment, morphology change and salinity";

// The residual and limit lines of the default convergence settings.
std::vector<std::string> default_residual_lines() {
  return {"    Pressure Max Residual:      1.00E-03", "    Pressure Target Residual:   1.00E-04",
          "    Pressure Min Residual:      1.00E-08", "    Velocity Max Residual:      1.00E-02",
          "    Velocity Target Residual:   1.00E-03", "    Velocity Min Residual:      1.00E-07"};
}

// The turbulence lines of the default SUBGRID model, up to the solution scheme.
std::vector<std::string> subgrid_lines() {
  return {"  Turbulence Model:             SUBGRID", "    Coefficients",
          "    Constant:                   1.000E-06", "    Current Bottom Shear:       0.067",
          "    Current Horizontal Shear:   0.200", "  Numerical Methods",
          "    Solution Scheme:            IMPLICIT"};
}

// The default scheme with GMRES and its counts on a small grid, the default
// relaxations, residuals and limits.
std::vector<std::string> gmres_lines() {
  std::vector<std::string> lines = {
      "    Advection Scheme:           EXPONENTIAL", "    Matrix Solver:              GMRES",
      "    Maximum Solver Iterations:   20",         "    Pressure Iterations:         20",
      "    Velocity Iterations:          5",         "    Pressure Relaxation:         1.000",
      "    Velocity Relaxation:         0.800"};
  for (const auto& l : default_residual_lines()) lines.push_back(l);
  lines.push_back("    Water Level Max:             20.000 m");
  lines.push_back("    Velocity Max:                10.000 m/s");
  return lines;
}

// The two thread lines: the run-time's maximum and the threads used.
std::vector<std::string> thread_lines(int used) {
  char max_line[64], used_line[64];
  std::snprintf(max_line, sizeof max_line, "    Maximum Number of Threads:  %3d", qel::parallel_max_threads());
  std::snprintf(used_line, sizeof used_line, "    Number of Threads used:     %3d", used);
  return {max_line, used_line};
}

void append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

// Runs qel on dir/run.qelcards; the section must stand whole on the console
// and in the diagnostic file.
void expect_section(const TempDir& dir, const std::vector<std::string>& section) {
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string text = joined(section);
  EXPECT_NE(result.output.find(text), std::string::npos) << "expected:\n" << text << "\noutput:\n" << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(text), std::string::npos);
}

// A 3 x 2 Cartesian XMDF grid with its three grid cards.
std::string cartesian_grid(const TempDir& dir) {
  qel::test::write_grid_file(dir.file("run_grid.h5"), qel::test::GridFixture{});
  return "GRID_FILE run_grid.h5\n"
         "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
         "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n";
}

}  // namespace

TEST(HydroSummaryProgram, DefaultsOnACartesianGrid) {
  TempDir dir;
  dir.write("run.qelcards", cartesian_grid(dir) +
                                "STARTING_DATE_TIME 2011-07-21 08:30:00\n"
                                "HYDRO_TIMESTEP 60\n"
                                "DURATION_RUN 1\n"
                                "AVERAGE_LATITUDE 30\n");
  std::vector<std::string> s = head_with_default_water();
  append(s, {
      "  Timing",
      "    Simulation Start Time:      2011-07-21 08:30:00 UTC",
      "    Hydrodynamic time step:       60.000 sec",
      note_line,
      "    Simulation Duration:          1.000 hours",
      // A ramp shorter than one step is one step: 60 s.
      "    Ramp Duration:          " + f(60.0 / 3600.0, 10, 3) + " hours",
      "  Wetting and Drying",
      "    Drying Depth:               0.050 m",
      // A basin without an open boundary or structure lets its water pond
      // from the set-up on.
      "    Water Ponding:              ON",
      "    Narrow Channels:            OFF",
      "  Coriolis Approximation:       F-PLANE",
      "    Average Latitude:           30.000 deg",
      "    Constant Value:           " + e(coriolis(30.0), 11, 3) + " 1/s",
  });
  append(s, subgrid_lines());
  append(s, {"    Temporal Scheme:            TWO-LEVEL"});
  append(s, gmres_lines());
  append(s, {
                // Every cell simple: no skewness correction, plain Green-Gauss gradients.
                "    Skewness Correction:        OFF",
                "    Slope Limiter:              NONE",
                "    Spatial Derivative Scheme:  CBGG",
            });
  append(s, thread_lines(1));
  expect_section(dir, s);
}

TEST(HydroSummaryProgram, GivenWaterPropertiesOnATelescopingGrid) {
  TempDir dir;
  // The 2:1 transition of the grid fixtures: cells 1..4 are joint cells.
  dir.write("run.tel",
            "transition\n"
            "0 0 0 6\n"
            "1 10 10 20 20 4 5 2 3 0 0 0 0 2.0\n"
            "2 25 15 10 10 0 0 6 0 3 0 1 0 1.0\n"
            "3 25 5 10 10 2 0 0 0 0 0 1 0 1.0\n"
            "4 5 25 10 10 0 0 5 0 1 0 0 0 3.0\n"
            "5 15 25 10 10 0 0 0 0 1 0 4 0 -999\n"
            "6 35 15 10 10 0 0 0 0 0 0 2 0 4.0\n");
  dir.write("run.qelcards",
            "TELESCOPING run.tel\n"
            "STARTING_JDATE 85032\n"
            "HYDRO_TIMESTEP 0.5\n"
            "DURATION_RUN 0.001\n"
            "WATER_DENSITY 1020\n"
            "WATER_TEMPERATURE 20\n"
            "WATER_VISCOSITY_KINEMATIC 1.0e-6\n"
            "MATRIX_SOLVER ICCG\n"
            "NUM_THREADS 2\n");
  const int max_threads = qel::parallel_max_threads();
  std::vector<std::string> s = {
      "",
      "Hydrodynamics",
      "  Water Properties:",
      "    Temperature:                20.00 deg C",
      // Density and viscosity given: no salinity line.
      "    Density:                    1020.00 kg/m^3",
      "    Kinematic Viscosity:        1.000E-06 m^2/s",
      "  Timing",
      "    Simulation Start Time:      1985-02-01 00:00:00 UTC",
      "    Hydrodynamic time step:        0.500 sec",
      note_line,
      "    Simulation Duration:          0.001 hours",
      "    Ramp Duration:          " + f(0.5 / 3600.0, 10, 3) + " hours",
      "  Wetting and Drying",
      "    Drying Depth:               0.050 m",
      // A basin without an open boundary or structure lets its water pond
      // from the set-up on.
      "    Water Ponding:              ON",
      "    Narrow Channels:            OFF",
      "  Coriolis Approximation:       F-PLANE",
      "    Average Latitude:            0.000 deg",
      "    Constant Value:             0.000E+00 1/s",
  };
  append(s, subgrid_lines());
  append(s, {"", " WARNING: Extremely small time step for implicit scheme", "    Temporal Scheme:            TWO-LEVEL"});
  // ICCG does not suit joint cells: GMRES with its counts.
  append(s, gmres_lines());
  append(s, {
                // Joint cells keep the skewness correction and the reconstructed gradients.
                "    Skewness Correction:        ON",
                "    Slope Limiter:              NONE",
                "    Spatial Derivative Scheme:  CBGGCR",
            });
  append(s, thread_lines(std::min(2, max_threads)));
  expect_section(dir, s);
}

TEST(HydroSummaryProgram, ThreeLevelBetaPlaneAndSorOnAMesh) {
  TempDir dir;
  dir.write("mesh.2dm", qel::test::mesh_tri_quad_text());
  dir.write("run.qelcards",
            "GRID_FILE mesh.2dm\n"
            "HYDRO_TIMESTEP 2 min\n"
            "DURATION_RUN 0.1\n"
            "DURATION_RAMP 2 hrs\n"
            "TEMPORAL_SCHEME THREE-LEVEL\n"
            "MATRIX_SOLVER GAUSS-SEIDEL-SOR\n"
            "HYDRO_MAX_ITERATIONS 1000\n"
            "CORIOLIS_APPROXIMATION BETA-PLANE\n"
            "AVERAGE_LATITUDE -33.5\n"
            "DRYING_DEPTH 0.1\n"
            "DRYING_DEPTH_ONE_CELL 0.4\n"
            "TWO_CELL_DRYING_DEPTH 0.2\n"
            "WATER_PONDING ON\n"
            "TURBULENCE_MODEL PARABOLIC\n"
            "WSE_MAX 5\n"
            "VELOCITY_MAX 4\n"
            "SLOPE_LIMITER MINMOD\n");
  std::vector<std::string> s = head_with_default_water();
  append(s, {
      "  Timing",
      "    Simulation Start Time:         0-00-00 00:00:00 UTC",
      "    Hydrodynamic time step:      120.000 sec",
      note_line,
      "    Simulation Duration:          0.100 hours",
      "    Ramp Duration:               2.000 hours",
      "  Wetting and Drying",
      "    Drying Depth:               0.100 m",
      "    Water Ponding:              ON",
      // A mesh always treats narrow channels, with the depths given.
      "    Narrow Channels:            ON",
      "    One-cell Drying Depth:    0.400 m",
      "    Two-cell Drying Depth:    0.200 m",
      "  Coriolis Approximation:       BETA-PLANE",
      "    Average Latitude:          -33.500 deg",
      "    Central Value:            " + e(coriolis(-33.5), 12, 3) + " 1/s",
      "  Turbulence Model:             PARABOLIC",
      "    Coefficients",
      "    Constant:                   1.000E-06",
      "    Current Bottom Shear:       0.067",
      "  Numerical Methods",
      "    Solution Scheme:            IMPLICIT",
      "    Temporal Scheme:            THREE-LEVEL",
      "    Implicit Weighting Factor:  1.000",
      "    Advection Scheme:           EXPONENTIAL",
      "    Matrix Solver:              GAUSS-SEIDEL-SOR",
      "    SOR Constant:               1.800",
      // 1000 does not fit three characters: the field widens.
      "    Maximum Solver Iterations:   1000",
      "    Pressure Iterations:         80",
      "    Velocity Iterations:         20",
      "    Pressure Relaxation:         1.000",
      "    Velocity Relaxation:         0.800",
  });
  append(s, default_residual_lines());
  append(s, {
                "    Water Level Max:              5.000 m",
                "    Velocity Max:                 4.000 m/s",
                "    Skewness Correction:        ON",
                "    Slope Limiter:              MINMOD",
                "    Spatial Derivative Scheme:  CBGGCR",
            });
  append(s, thread_lines(1));
  expect_section(dir, s);
}

TEST(HydroSummaryProgram, FatalSetUpEndsWithStatusOne) {
  struct Case {
    std::string cards;
    std::string lines;
  };
  const Case cases[] = {
      {"HYDRO_TIMESTEP 1e-7\n", "\nERROR: Invalid time step:   1.0000000E-07\n"},
      // No time step at all: the flow preparation refuses the run.
      {"DURATION_RUN 1\n", "\nERROR: Invalid time step:   0.0000000E+00\n"},
      {"HYDRO_TIMESTEP 60\nSOLUTION_SCHEME EXPLICIT\n",
       "\nERROR: Solution scheme not available: EXPLICIT\n  Card: SOLUTION_SCHEME\n"
       "  Only the IMPLICIT scheme is provided\n"},
      {"HYDRO_TIMESTEP 60\nEDDY_VISCOSITY_CONSTANT\nDURATION_RUN 1\n",
       "\nERROR: Could not read value of card:\nEDDY_VISCOSITY_CONSTANT\n  Line 5 of the card file\n  Value: none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    TempDir dir;
    dir.write("run.qelcards", cartesian_grid(dir) + c.cards);
    // The console input is closed: the wait after the message returns at once.
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.lines + "   Press any key to continue.\n"), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.lines), std::string::npos);
  }
}

// The lines of the explicit and semi-implicit codes, which no card can
// select, set directly.
TEST(HydroSummary, ExplicitAndSemiImplicitLines) {
  FLOW_DEFAULTS();
  SOLVER_DEFAULTS();
  STEER_DATA::run_mode = 2;
  DER_LIB::ilimiter = 3;
  DER_LIB::der_method = 8;
  FLOW_DATA::dt = 1.0f;
  FLOW_DATA::expl_order = 2;
  FLOW_DATA::riemann = 3;
  for (int code : {1, 2}) {
    SCOPED_TRACE(code);
    FLOW_DATA::sol_scheme = code;
    const std::vector<std::string> lines = qel::hydro_summary_lines();
    const std::vector<std::string> tail = {
        "  Numerical Methods",
        code == 1 ? "   Solution Scheme:             EXPLICIT" : "   Solution Scheme:             SEMI_IMPLICIT",
        "    Order Accuracy:              2",
        "    Riemann Solver:             HLLC",
        "    Spatial Derivative Scheme:  CBFD",
        "    Slope Limiter:              VAN_ALBADA",
    };
    auto at = std::find(lines.begin(), lines.end(), "  Numerical Methods");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(tail.size())), tail);
    EXPECT_EQ(lines.end() - at, static_cast<long>(tail.size()) + 2);
  }
  FLOW_DEFAULTS();
  DER_LIB::ilimiter = 0;
  DER_LIB::der_method = 2;
  STEER_DATA::run_mode = 3;
}

// The line of the threads the cell loops may use: one on a grid below the
// team threshold, one to the thread count on a larger grid (each step on
// the team its timing chooses); none on one thread, nor where the
// diagnostic setting holds every loop on the whole team.
TEST(HydroSummary, CellLoopsLineTellsTheThreadsTheLoopsMayUse) {
  struct Case {
    int cells, threads, setting;
    std::string line;  // empty: no line
  };
  const Case cases[] = {
      {20000, 4, -1, "    Number of Threads used by Cell Loops:   1 (grids of up to 32768 cells)"},
      {40000, 4, -1, "    Number of Threads used by Cell Loops:   1 to 4 (the fastest, timed step by step)"},
      {40000, 1, -1, ""},
      {40000, 4, 0, ""},
  };
  FLOW_DEFAULTS();
  SOLVER_DEFAULTS();
  const int saved_cells = GRID_DATA::ncells, saved_setting = qel::team_min_override;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cells) + " cells, " + std::to_string(c.threads) + " threads");
    GRID_DATA::ncells = c.cells;
    FLOW_DATA::nthreads = c.threads;
    qel::team_min_override = c.setting;
    const std::vector<std::string> lines = qel::hydro_summary_lines();
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("Cell Loops") != std::string::npos; });
    if (c.line.empty()) {
      EXPECT_EQ(at, lines.end());
    } else {
      ASSERT_NE(at, lines.end());
      EXPECT_EQ(*at, c.line);
    }
  }
  GRID_DATA::ncells = saved_cells;
  qel::team_min_override = saved_setting;
  FLOW_DEFAULTS();
}

// Coupled waves add the wave mass flux and the wave coefficients.
TEST(HydroSummary, WaveLinesWhenWavesAreCoupled) {
  FLOW_DEFAULTS();
  SOLVER_DEFAULTS();
  FLOW_DATA::dt = 60.0f;
  FLOW_DATA::niter(1) = 20;
  FLOW_DATA::niter(2) = 5;
  struct Case {
    int run_mode;
    bool wave_flux, roller;
    std::vector<std::string> expected;  // the lines between Narrow Channels and Coriolis
  };
  const Case cases[] = {
      {2, true, true, {}},
      {3, false, true, {"  Wave Mass Flux:               OFF"}},
      {4, true, false, {"  Wave Mass Flux:               ON", "    Roller Mass Flux:           OFF"}},
      {3, true, true, {"  Wave Mass Flux:               ON", "    Roller Mass Flux:           ON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run_mode);
    STEER_DATA::run_mode = c.run_mode;
    FLOW_DATA::wave_flux_on = c.wave_flux;
    FLOW_DATA::roller_flux_on = c.roller;
    const std::vector<std::string> lines = qel::hydro_summary_lines();
    auto from = std::find(lines.begin(), lines.end(), "    Narrow Channels:            OFF");
    auto to = std::find(lines.begin(), lines.end(), "  Coriolis Approximation:       F-PLANE");
    ASSERT_TRUE(from != lines.end() && to != lines.end());
    EXPECT_EQ(std::vector<std::string>(from + 1, to), c.expected);
    auto shear = std::find(lines.begin(), lines.end(), "    Current Horizontal Shear:   0.200");
    ASSERT_NE(shear, lines.end());
    const std::vector<std::string> waves = {"    Wave Bottom Shear:          0.500", "    Wave Breaking:              0.100"};
    if (c.run_mode >= 3) {
      EXPECT_EQ(std::vector<std::string>(shear + 1, shear + 3), waves);
    } else {
      EXPECT_EQ(*(shear + 1), "  Numerical Methods");
    }
  }
  STEER_DATA::run_mode = 3;
  FLOW_DEFAULTS();
}
