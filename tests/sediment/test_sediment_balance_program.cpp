// The sediment balance a modeller reads, and the concentration written,
// through the qel program on small closed basins: fresh rain, a basin
// sloshing under three levels, a still basin with a suspended load at the
// start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "sediment/inlet_case.h"
#include "support/jittered_mesh.h"

using namespace qel::test;

namespace {

// Runs `b` (its level flat at `level` unless it has its own) with sediment on, a concentration
// of `conc` kg/m^3 everywhere at the start, and `cards`; the diagnostic file.
std::string run_sediment(const TempDir& dir, Basin b, float level, float conc, const std::string& cards) {
  std::vector<float> eta, c;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) {
      eta.push_back(b.level ? static_cast<float>(b.level(i, j)) : level);
      c.push_back(conc);
    }
  b.level = nullptr;
  write_dataset(dir.file("ic.h5"), scalar_dataset("Datasets/Water_Elevation", {0.0}, {eta}));
  write_dataset(dir.file("ic.h5"), scalar_dataset("Datasets/Concentration", {0.0}, {c}));
  const auto result = run_basin(dir, b,
                                "INITIAL_CONDITION_FILE ic.h5\nMANNINGS_N_CONSTANT 0.025\nDURATION_RAMP 0\n"
                                "CALC_SEDIMENT_TRANSPORT ON\nGLOBAL_SEDIMENT_BALANCE ON\n" + cards);
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  return read_file(dir.file("QEL_DIAG.txt"));
}

// The numbers of every line of the diagnostic file that starts with `label`
// and goes on with numbers.
std::vector<std::vector<double>> rows_of(const std::string& diag, const std::string& label) {
  std::vector<std::vector<double>> rows;
  for (size_t at = diag.find("\n" + label); at != std::string::npos; at = diag.find("\n" + label, at + 1)) {
    auto row = numbers_on(diag, at, label.substr(1));
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

std::vector<double> percents(const std::string& diag, const char* which) {
  std::vector<double> out;
  for (const auto& row : rows_of(diag, std::string(" ") + which + " Sediment Percent Mass Error:"))
    out.push_back(row.empty() ? 1e30 : row[0]);
  return out;
}

// A closed basin of 10 x 4 cells of 500 m, 5 m deep.
Basin still_basin() { return Basin{10, 4, 500.0f, 500.0f, [](int, int) { return 5.0f; }}; }

}  // namespace

// Rain is clear and evaporation leaves the sediment behind: the storage is
// the load the water holds, which rain does not change. Rain kept the
// concentration and the balance booked the load it seemed to bring as
// sediment made (+37.7 m^3 of grains, 100 %); the percent divides by at
// least a hundredth of the load held.
TEST(SedimentBalanceProgram, RainAndEvaporationBringNoSediment) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
    for (const char* weather : {"RAIN_VALUE 0.01 m/hr\n", "EVAPORATION_VALUE 0.01 m/hr\n"}) {
      SCOPED_TRACE(std::string(scheme) + " " + weather);
      TempDir dir;
      const std::string diag =
          run_sediment(dir, still_basin(), 0.0f, 0.5f,
                       std::string(weather) + "TEMPORAL_SCHEME " + scheme +
                           "\nHYDRO_TIMESTEP 60\nDURATION_RUN 2\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                           "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n");
      const auto cumulative = percents(diag, "Cumulative");
      ASSERT_EQ(cumulative.size(), 120u);
      double worst = 0.0;
      for (const double c : cumulative) worst = std::max(worst, std::fabs(c));
      // The sweeps stop at their tolerance: each step leaves a little of the
      // change of concentration the rain makes, always of one sign here
      // (up to 5e-6 of the load over 2 h, 0.05 % of the hundredth).
      EXPECT_LT(worst, 0.1);
    }
}

// Under three levels the cumulative line booked the load now less the load
// at the start while the Current lines booked the time term's storage: in a
// sloshing basin the cumulative balance swung by 9 m^3 (8.7 %) while the
// Current lines summed to 3.5e-5 m^3. Its storage is the sum of the Current
// lines, its percent small once the sand moves; no concentration is written
// below 0 (the transport's undershoots of some 1e-8 kg/m^3 stay in the state).
TEST(SedimentBalanceProgram, ThreeLevelCumulativeLineIsTheSumOfTheCurrentLines) {
  TempDir dir;
  const Basin slosh{20, 4, 500.0f, 500.0f, [](int, int) { return 2.0f; }};
  // The level 0.3 cos(pi x / 10 km) at rest.
  Basin b = slosh;
  b.level = [](int i, int) { return 0.3 * std::cos(pi * (i - 0.5) / 20.0); };
  const auto result = run_basin(dir, b,
                                "MANNINGS_N_CONSTANT 0.025\nDURATION_RAMP 0\nCALC_SEDIMENT_TRANSPORT ON\n"
                                "GLOBAL_SEDIMENT_BALANCE ON\nTEMPORAL_SCHEME THREE-LEVEL\nHYDRO_TIMESTEP 60\n"
                                "DURATION_RUN 3\nSEDIMENT_GRAIN_SIZE 0.2 mm\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n"
                                "TIME_LIST_1 1 0 3 0.25\nWSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\n");
  ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const auto current = rows_of(diag, " Current    ");
  const auto cumulative = rows_of(diag, " Cumulative ");
  const auto percent = percents(diag, "Cumulative");
  ASSERT_EQ(cumulative.size(), 180u);
  ASSERT_EQ(current.size(), 180u);
  double sum = 0.0, rounding = 0.0, moved = 0.0;
  for (size_t n = 0; n < cumulative.size(); ++n) {
    ASSERT_EQ(current[n].size(), 5u);
    ASSERT_EQ(cumulative[n].size(), 5u);
    sum += current[n][0];
    // Four digits are printed of each line.
    rounding += 5e-4 * std::fabs(current[n][0]);
    moved = std::max(moved, std::fabs(cumulative[n][2]) + std::fabs(cumulative[n][3]));
    ASSERT_NEAR(cumulative[n][0], sum, 5e-4 * std::fabs(sum) + rounding + 1e-12) << "step " << n + 1;
    if (moved > 1.0) {
      ASSERT_LT(std::fabs(percent[n]), 0.01) << "step " << n + 1;
    }
  }
  EXPECT_GT(moved, 1.0);
  for (const auto& step : dataset_steps(dir, "Concentration"))
    for (const float c : step) ASSERT_GE(c, 0.0f);
}

// A still basin with 0.5 kg/m^3 in suspension at the start: the output at
// the start wrote 0 in every cell, and the balance, with no exchange to
// divide by, printed its round-off (1e-2 m^3 of some 3,100 m^3 held) as
// -100 %. The written concentration is the total-load concentration, the
// depth-mean concentration times the total-load factor the flow gives: the
// start state read (at the factor of the card, 0.3 by default) is written
// at the factor of the still water, as every later output writes it, and
// not as read (0.5 at 0 h, 0.794 from the first step on). The percent
// divides by at least a hundredth of the load held, and the load keeps to
// its last digits as the factor moves from the set-up's to the water's
// (the single-precision time term lost 1.6e-7 of it, -1.6e-3 %, in the two
// steps it moved). Under van Rijn's formula, whose factor in still water is
// 0.1, the load moved by a digit of its concentration in each of the four
// steps after, until the single-precision roundings of the old load and of
// the correction 1/bt - 1 met: -3.03e-3 % (3.6e-7 of the load, two levels).
TEST(SedimentBalanceProgram, StillBasinWritesItsStartAsLaterOutputsAndPrintsNoError) {
  for (const char* cards : {"", "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n", "TEMPORAL_SCHEME THREE-LEVEL\n",
                            "TRANSPORT_FORMULA VAN_RIJN\n", "TRANSPORT_FORMULA VAN_RIJN\nTEMPORAL_SCHEME THREE-LEVEL\n"}) {
    SCOPED_TRACE(cards);
    TempDir dir;
    const std::string diag = run_sediment(dir, still_basin(), 0.0f, 0.5f,
                                          std::string(cards) +
                                              "HYDRO_TIMESTEP 60\nDURATION_RUN 2\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                                              "TIME_LIST_1 1 0 2 0.5\nSED_OUT_TIMES_LIST 1\n");
    const auto written = dataset_steps(dir, "Concentration");
    ASSERT_EQ(written.size(), 5u);
    ASSERT_EQ(written[0].size(), written[1].size());
    for (size_t n = 0; n < written[0].size(); ++n) {
      ASSERT_GT(written[0][n], 0.0f) << "cell " << n + 1;
      ASSERT_NEAR(written[0][n], written[1][n], 1e-6f * written[1][n]) << "cell " << n + 1;
    }
    const auto cumulative = percents(diag, "Cumulative");
    ASSERT_EQ(cumulative.size(), 120u);
    for (size_t n = 0; n < cumulative.size(); ++n)
      ASSERT_LT(std::fabs(cumulative[n]), 1e-3) << "step " << n + 1 << ": " << cumulative[n] << " %";
  }
}

// Under three levels a cell that dries holds its share of the water the
// time term conserves, and of the load (it held the plain old depth's
// load); the balance books the share it gives up, so that every step of a
// wetting beach closes within 1e-6 of the load held (a drying step showed
// 1.7e-4 m^3 of 10 m^3 with the share held and not booked).
TEST(SedimentBalanceProgram, ThreeLevelDryingStepsCloseTheirCurrentLines) {
  // 16 x 6 cells of 40 m, the bed from 2 m below the datum to 0.5 m above
  // it, the level from 0.3 m above to 0.3 m below, at the bed where dry.
  const auto x = [](int i) { return 40.0 * (i - 0.5); };
  Basin b{16, 6, 40.0f, 40.0f, [=](int i, int) { return static_cast<float>(2.0 - 2.5 * x(i) / 640.0); }};
  b.level = [=](int i, int) { return std::max(0.3 - 0.6 * x(i) / 640.0, -2.0 + 2.5 * x(i) / 640.0); };
  TempDir dir;
  const std::string diag = run_sediment(dir, b, 0.0f, 0.2f,
                                        "TEMPORAL_SCHEME THREE-LEVEL\nHYDRO_TIMESTEP 10\nDURATION_RUN 0.5\n"
                                        "TRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\n"
                                        "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n");
  double water = 0.0;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) water += b.area() * std::max(b.level(i, j) + b.depth(i, j), 0.05);
  const double load = water * 0.2 / 2650.0;  // m^3 of grains
  const auto current = rows_of(diag, " Current    ");
  ASSERT_EQ(current.size(), 180u);
  for (size_t n = 0; n < current.size(); ++n) {
    ASSERT_EQ(current[n].size(), 5u);
    EXPECT_LT(std::fabs(current[n][4]), 1e-6 * load) << "step " << n + 1;
  }
}

namespace {

// A sloshing channel whose shallow east end starts dry: 40 x 2 cells of
// 50 m, 2 m deep, the six east columns 0.1 m deep, the level tilted from
// +0.3 m in the west to -0.3 m in the east; the east cells hold the film
// and its suspended load, which 0.5 m/h of evaporation takes to nothing
// (the film of 0.05 m in 6 min) before the slosh wets them again.
Basin drying_channel() {
  return Basin{40, 2, 50.0f, 50.0f, [](int i, int) { return i <= 34 ? 2.0f : 0.1f; },
               [](int i, int) { return 0.3 * std::cos(pi * (i - 0.5) / 40.0); }};
}

// The area of each cell of a basin, in the grid's order.
std::vector<double> cell_areas(const Basin& b) { return std::vector<double>(static_cast<size_t>(b.cells()), b.area()); }

// The sediment the restart block of `hot_file` says a grid of cells of
// `area` holds, kg: in the water, a wet cell's depth over its present bed
// times C / bt, a dry cell's held load; in the bed, its rise since the start
// (with the remainder below its last digit) times the grains of a cubic
// metre of bed, 0.6 x 2650 kg.
// With `bed`, the bed's part apart.
double sediment_held(const std::vector<double>& area, const std::string& hot_file, bool three_level,
                     double* bed = nullptr) {
  const auto iwet = h5::values<int>(hot_file, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot_file, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot_file, "/Restart/Flow/prem");
  const auto zb = h5::values<float>(hot_file, "/Restart/Sediment/zb");
  const auto zb0 = h5::values<float>(hot_file, "/Restart/Sediment/zb0");
  const auto zbr = h5::values<float>(hot_file, "/Restart/Sediment/zbr");
  const auto ctk = h5::values<float>(hot_file, "/Restart/Sediment/Ctk");
  const auto btk = h5::values<float>(hot_file, "/Restart/Sediment/btk");
  const auto held = h5::values<float>(hot_file, "/Restart/Sediment/ctk_held");
  const auto hdry = h5::values<float>(hot_file, "/Restart/Flow/hdry");
  // Under three levels a wet cell also carries the share of its load the
  // time term conserves, tcoef3 (h C - h_old C_old - E), E the load its
  // water took from the bed in the step.
  const auto iwet1 = h5::values<int>(hot_file, "/Restart/Flow/iwet1");
  const auto p1 = h5::values<float>(hot_file, "/Restart/Flow/p1");
  const auto prem1 = h5::values<float>(hot_file, "/Restart/Flow/prem1");
  const auto ctk1 = h5::values<float>(hot_file, "/Restart/Sediment/Ctk1");
  const auto btk1 = h5::values<float>(hot_file, "/Restart/Sediment/btk1");
  // After a step taken on two levels (the count of steps since the step
  // last changed is 1) the time term carries none.
  three_level = three_level && h5::values<int>(hot_file, "/Restart/Clock/ndtsteps").at(0) != 1;
  const double share = three_level ? h5::values<float>(hot_file, "/Restart/Clock/tcoef3").at(0) : 0.0;
  const auto exchanged = three_level ? h5::values<float>(hot_file, "/Restart/Sediment/ctk_exchanged")
                                     : std::vector<float>(area.size(), 0.0f);
  double load = 0.0;
  if (bed != nullptr) *bed = 0.0;
  for (size_t c = 0; c < area.size(); ++c) {
    const double depth = (double(p[c]) + prem[c]) * level_per_pressure - zb[c];
    load += area[c] * (iwet[c] == 1 ? depth * (depth > 0.0 ? double(ctk[c]) / btk[c] : double(ctk[c])) : double(held[c]));
    if (iwet[c] == 1) {
      // A cell that wet in the step started from its held depth.
      const double old_depth =
          iwet1[c] == 1 ? (double(p1[c]) + prem1[c]) * level_per_pressure - zb[c] : double(hdry[c]);
      load += area[c] * share *
              (depth * (depth > 0.0 ? double(ctk[c]) / btk[c] : double(ctk[c])) - old_depth * (old_depth > 0.0 ? double(ctk1[c]) / btk1[c] : double(ctk1[c])) - double(exchanged[c]));
    }
    const double rise = (double(zb[c]) - zb0[c]) + (c < zbr.size() ? zbr[c] : 0.0f);
    load += area[c] * rise * 0.6 * 2650.0;
    if (bed != nullptr) *bed += area[c] * rise * 0.6 * 2650.0;
  }
  return load;
}

}  // namespace

// A dry cell whose held water evaporates to nothing keeps its held load, and
// when it wets that load (not a concentration over no water) joins its
// water: the load held over an empty cell was taken as a concentration of
// 0 and lost (125 kg of 175,000). The closed channel keeps its sediment, in
// the water and in the bed.
TEST(SedimentBalanceProgram, LoadHeldOverAnEvaporatedCellJoinsItsWaterWhenItWets) {
  for (const char* scheme : {"TWO-LEVEL"}) {
    SCOPED_TRACE(scheme);
    TempDir dir;
    const Basin b = drying_channel();
    const std::string diag =
        run_sediment(dir, b, 0.0f, 0.5f,
                     std::string("TEMPORAL_SCHEME ") + scheme +
                         "\nHYDRO_TIMESTEP 10\nDURATION_RUN 0.25\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                         "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nEVAPORATION_VALUE 0.5 m/hr\nHOT_START_TIME 0.25\n");
    // At the start a cell holds its depth of water at 0.5 kg/m^3, a dry one
    // the water its level gives it (none where the level lies below its
    // bed), not the film.
    double start = 0.0;
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) {
        const double depth = b.level(i, j) + b.depth(i, j);
        start += b.area() * 0.5 * std::max(depth, 0.0);
      }
    const double end = sediment_held(cell_areas(b), dir.file("Hot_Start.h5"), std::string(scheme) == "THREE-LEVEL");
    EXPECT_NEAR(end, start, 1e-6 * start);
  }
}

namespace {

// A closed channel 2 km long and 100 m wide, its bed flat 3 m below the
// datum, its level 0.3 m up in the west and down in the east so that it
// sloshes: 40 x 2 cells of 50 m on the Cartesian grid, or a 2dm mesh on the
// same nodes whose squares alternate with pairs of triangles.
struct SloshChannel {
  bool mesh = false;
  float datum = 0.0f;
  std::string mesh_text;
  std::vector<float> input;     // the level the initial condition gives, per cell (grid) or node (mesh)
  std::vector<double> area;     // per cell in the grid's order, m^2
  std::vector<float> level;     // per cell: the level it starts at, as the model forms it from the input
  float depth() const { return 3.0f - datum; }  // below the datum 0
};

SloshChannel slosh_channel(bool mesh, float datum) {
  SloshChannel ch;
  ch.mesh = mesh;
  ch.datum = datum;
  const auto level_at = [&](double x) { return static_cast<float>(double(datum) + 0.3 * std::cos(pi * x / 2000.0)); };
  if (!mesh) {
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 40; ++i) {
        ch.input.push_back(level_at(50.0 * (i + 0.5)));
        ch.area.push_back(2500.0);
      }
    ch.level = ch.input;
    return ch;
  }
  // A cell's level is the mean of its corners'.
  const auto node = [](int i, int j) { return 1 + i + 41 * j; };
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 40; ++i) ch.input.push_back(level_at(50.0 * i));
  std::ostringstream s;
  s << "MESH2D\n";
  const auto element = [&](std::vector<int> corners, double area) {
    s << (corners.size() == 4 ? "E4Q " : "E3T ") << ch.area.size() + 1;
    float sum = 0.0f;
    for (const int n : corners) {
      s << ' ' << n;
      sum += ch.input[static_cast<size_t>(n - 1)];
    }
    s << " 1\n";
    ch.area.push_back(area);
    ch.level.push_back(sum / static_cast<float>(corners.size()));
  };
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 40; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if ((i + j) % 2 == 0) {
        element({a, b, c, d}, 2500.0);
      } else {
        element({a, b, c}, 1250.0);
        element({a, c, d}, 1250.0);
      }
    }
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 40; ++i) s << "ND " << node(i, j) << ' ' << 50 * i << ' ' << 50 * j << ' ' << ch.depth() << "\n";
  ch.mesh_text = s.str();
  return ch;
}

// Runs the channel for `hours` with `cards`, from 0.5 kg/m^3 of sediment
// (read at the set-up's total-load factor, 0.3), or from the hot-start file
// `start` of an earlier run; the diagnostic file.
std::string run_slosh(const TempDir& dir, const SloshChannel& ch, const std::string& hours, const std::string& cards,
                      const std::string& start = "") {
  if (start.empty()) {
    write_dataset(dir.file("ic.h5"), scalar_dataset("Datasets/Water_Elevation", {0.0}, {ch.input}));
    write_dataset(dir.file("ic.h5"),
                  scalar_dataset("Datasets/Concentration", {0.0}, {std::vector<float>(ch.input.size(), 0.5f)}));
  } else {
    std::filesystem::copy_file(start, dir.file("ic.h5"));
  }
  const std::string all = "INITIAL_CONDITION_FILE ic.h5\nMANNINGS_N_CONSTANT 0.025\nDURATION_RAMP 0\n"
                          "CALC_SEDIMENT_TRANSPORT ON\nGLOBAL_SEDIMENT_BALANCE ON\nHYDRO_TIMESTEP 30\n"
                          "DURATION_RUN " + hours + "\n" + cards;
  ProgramResult result;
  if (ch.mesh) {
    dir.write("mesh.2dm", ch.mesh_text);
    dir.write("run.qelcards", "GRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + all + "END_PARAMETERS\n");
    result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  } else {
    result = run_basin(dir, Basin{40, 2, 50.0f, 50.0f, [&](int, int) { return ch.depth(); }}, all);
  }
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  return read_file(dir.file("QEL_DIAG.txt"));
}

// The sediment the channel holds at the start, kg, counted as the restart
// block counts it: the model's level 9.81 x the level read, in single
// precision, over the bed, times 0.5 / 0.3.
double slosh_start(const SloshChannel& ch) {
  double load = 0.0;
  for (size_t c = 0; c < ch.area.size(); ++c)
    load += ch.area[c] * (double(9.81f * ch.level[c]) * level_per_pressure + ch.depth()) * 0.5 / double(0.3f);
  return load;
}

}  // namespace

// A closed channel keeps its sediment, in the water and in the bed, in every
// combination. Under three levels the exchange with the bed was extrapolated
// into the next step with the load's change while the bed took it once:
// half of what settled in the first step (one level) was lost, 6.6 % of the
// sediment in 3 h with the sand and 9.0 % with silt of 0.02 mm, and so again
// after every step taken on one level. With its step changing, each step
// taken on two levels started from the plain old load and dropped the share
// the three-level time term carried.
TEST(SedimentBalanceProgram, SloshingChannelKeepsItsSedimentUnderEitherScheme) {
  // A residual target the iterations reach only now and then: the step is
  // halved and doubled back again and again.
  const char* changing_step = "HYDRO_MAX_ITERATIONS 6\nPRESSURE_TARGET_RESIDUAL 0.0000005\n";
  struct Case {
    const char* grain;
    float datum;
    const char* weather;
  };
  for (const bool mesh : {false, true})
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
      for (const Case c : {Case{"0.2", 0.0f, ""}, Case{"0.2", -100.0f, "RAIN_VALUE 0.01 m/hr\n"},
                           Case{"0.02", 0.0f, "RAIN_VALUE 0.01 m/hr\n"}, Case{"0.02", -100.0f, ""},
                           Case{"0.02", 0.0f, changing_step}}) {
        SCOPED_TRACE(std::string(mesh ? "mesh " : "grid ") + scheme + " " + c.grain + " mm at " +
                     std::to_string(c.datum) + " " + c.weather);
        TempDir dir;
        const SloshChannel ch = slosh_channel(mesh, c.datum);
        run_slosh(dir, ch, "2",
                  std::string("TEMPORAL_SCHEME ") + scheme + "\nSEDIMENT_GRAIN_SIZE " + c.grain + " mm\nHOT_START_TIME 2\n" +
                      c.weather);
        const double start = slosh_start(ch);
        // The mesh whose step changes falls to 1.875 s and stays there (3,810
        // steps): the single-precision bed change of so many steps sums to
        // some 1e-6 of the sediment under two levels (8.7e-7; 1.02e-6 since
        // the load's time term is formed in double). Under three levels it
        // made 1.6e-5; it keeps it to 2e-6 (the rest not traced).
        const bool changing = mesh && c.weather == changing_step;
        const double bar = !changing ? 1e-6 : std::string(scheme) == "THREE-LEVEL" ? 3e-6 : 1.5e-6;
        EXPECT_NEAR(sediment_held(ch.area, dir.file("Hot_Start.h5"), std::string(scheme) == "THREE-LEVEL"), start,
                    bar * start);
      }
}

// The three-level channel under rain, 100 m down, writes the same on one
// and four threads with the loops on the team, and a run continued from the
// hot-start file of a quarter of an hour ends as the whole run does.
TEST(SedimentBalanceProgram, ThreeLevelChannelIsAlikeOnOneAndFourThreadsAndContinuesFromItsHotStart) {
  const qel::test::TeamOnEveryGrid team;
  const std::string cards =
      "TEMPORAL_SCHEME THREE-LEVEL\nSEDIMENT_GRAIN_SIZE 0.2 mm\nRAIN_VALUE 0.01 m/hr\n"
      "TIME_LIST_1 1 0 0.5 0.125\nWSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n";
  const auto written = [](const TempDir& dir) {
    std::map<std::string, std::vector<std::vector<float>>> data;
    for (const char* name : {"Water_Elevation", "Concentration", "Morphology_Change"})
      data[name] = dataset_steps(dir, name);
    return data;
  };
  for (const bool mesh : {false, true}) {
    SCOPED_TRACE(mesh ? "mesh" : "grid");
    const SloshChannel ch = slosh_channel(mesh, -100.0f);
    TempDir one("one"), four("four"), second("second");
    run_slosh(one, ch, "0.5", "NUM_THREADS 1\nHOT_START_TIME 0.25\n" + cards);
    const std::string diag = run_slosh(four, ch, "0.5", "NUM_THREADS 4\n" + cards);
    EXPECT_NE(diag.find("    Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells\n"), std::string::npos);
    const auto whole = written(one);
    ASSERT_EQ(whole.at("Concentration").size(), 5u);
    EXPECT_EQ(written(four), whole);
    run_slosh(second, ch, "0.5", "NUM_THREADS 1\n" + cards, one.file("Hot_Start.h5"));
    for (const auto& [name, steps] : written(second)) {
      ASSERT_FALSE(steps.empty()) << name;
      EXPECT_EQ(steps.back(), whole.at(name).back()) << name;
    }
  }
}

namespace {

// The storm basin's sediment books at the end of a run: its sediment kept
// to 1e-5 of what eroded, counted from the restart block (the water's load,
// held loads and the three-level share, and the bed), the water's part the
// balance's storage (four digits printed), and the run's percent below
// 1e-3 %. Returns what eroded, m^3 of grains.
double expect_storm_books_close(const TempDir& dir, bool three_level) {
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const auto cumulative = rows_of(diag, " Cumulative ");
  if (cumulative.empty() || cumulative.back().size() != 5u) {
    ADD_FAILURE() << "no cumulative balance line";
    return 0.0;
  }
  const double eroded = -cumulative.back()[2];
  double bed = 0.0;
  const double held =
      sediment_held(std::vector<double>(192, 1.0e4), dir.file("Hot_Start.h5"), three_level, &bed) / 2650.0;
  EXPECT_NEAR(held, 0.0, 1e-5 * eroded);
  EXPECT_NEAR(held - bed / 2650.0, cumulative.back()[0], 5e-4 * std::fabs(cumulative.back()[0]) + 1e-5 * eroded);
  const auto percent = percents(diag, "Cumulative");
  if (percent.empty())
    ADD_FAILURE() << "no percent line";
  else
    EXPECT_LT(std::fabs(percent.back()), 1e-3);
  return eroded;
}

}  // namespace

// The storm basin (flow/basin_program.h) with van Rijn's load of 0.15 mm
// sand, from clear water: the shore erodes, and cells drained below their
// beds dry and wet again. Under two levels the class solve of a step where
// a wet cell's water fell below its bed stalled at a residual of 0.2: its
// load came out below nothing, was raised to nothing, and the bed change
// booked the exchange of a load the water never held (1.43 m^3 lost of 80
// eroded, -0.90 %, with no warning). Under three levels the cells that
// dried over a deficit held no load (3.20 m^3 lost, -2.0 %). Every row keeps
// its sediment to 1e-5 of what eroded, counted from the restart block (the
// water's load, held loads and the three-level share, and the bed), the
// water's part is the balance's storage, and the balance prints below
// 1e-3 %.
TEST(SedimentBalanceProgram, StormShoreKeepsItsSediment) {
  struct Row {
    const char* scheme;
    StormBasin basin;
    const char* dt;
    bool rain;
  };
  const Row rows[] = {{"TWO-LEVEL", {}, "200", false},
                      {"THREE-LEVEL", {}, "200", false},
                      {"TWO-LEVEL", {-100.0, false}, "60", true},
                      {"TWO-LEVEL", {0.0, true}, "200", false}};
  for (const Row& row : rows) {
    const std::string scheme = row.scheme;
    SCOPED_TRACE(scheme + ", " + row.basin.name() + ", dt " + row.dt + (row.rain ? ", rain" : ""));
    TempDir dir;
    const auto result = run_storm(dir, row.basin,
                                  "HYDRO_TIMESTEP " + std::string(row.dt) + "\nTEMPORAL_SCHEME " + scheme +
                                      "\nDURATION_RUN 4\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\n"
                                      "SEDIMENT_GRAIN_SIZE 0.15 mm\nGLOBAL_SEDIMENT_BALANCE ON\nHOT_START_TIME 4\n" +
                                      (row.rain ? "RAIN_VALUE 0.036\n" : ""));
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_GT(expect_storm_books_close(dir, scheme == "THREE-LEVEL"), 10.0);
  }
}

// The storm shore under rain at short steps. A shore cell drained below its
// bed while wet held a negative depth in its load's time term, which then
// drew its concentration away from the faces' instead of towards them: at
// steps of 10 and 20 s the class solve diverged (residuals of 1e2 to 1e3),
// and the bed change closed on what those loads took moved single cells by
// 0.1 to 1.5 m within minutes (the step of 200 s moves none by more than
// 2 mm), with the cumulative erosion growing tenfold as the step shrank.
// Each row (on the grid under both schemes, on the mesh 100 m down) keeps
// every cell's bed change below a centimetre, erodes less than twice what
// the step of 200 s erodes, keeps its sediment to 1e-5 of what eroded
// (restart block, the three-level share of a cell that has just wetted
// included) and prints below 1e-3 %. 2.25 h: the jumps showed by 2.1 h.
TEST(SedimentBalanceProgram, StormShoreUnderRainKeepsItsBedAtShortSteps) {
  struct Row {
    const char* scheme;
    StormBasin basin;
    const char* dt;  // each basin and scheme first at 200 s
  };
  const Row rows[] = {{"TWO-LEVEL", {}, "200"},           {"TWO-LEVEL", {}, "20"},
                      {"TWO-LEVEL", {}, "10"},            {"THREE-LEVEL", {}, "200"},
                      {"THREE-LEVEL", {}, "20"},          {"THREE-LEVEL", {}, "10"},
                      {"TWO-LEVEL", {-100.0, true}, "200"}, {"TWO-LEVEL", {-100.0, true}, "20"}};
  double eroded_at_200 = 0.0;
  for (const Row& row : rows) {
    const std::string scheme = row.scheme;
    SCOPED_TRACE(scheme + ", " + row.basin.name() + ", dt " + row.dt);
    TempDir dir;
    const auto result = run_storm(dir, row.basin,
                                  "HYDRO_TIMESTEP " + std::string(row.dt) + "\nTEMPORAL_SCHEME " + scheme +
                                      "\nDURATION_RUN 2.25\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\n"
                                      "SEDIMENT_GRAIN_SIZE 0.15 mm\nGLOBAL_SEDIMENT_BALANCE ON\nRAIN_VALUE 0.036\n"
                                      "HOT_START_TIME 2.25\nTIME_LIST_1 1 0 2.25 0.25\nMORPH_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto morph = dataset_steps(dir, "Morphology_Change");
    ASSERT_EQ(morph.size(), 10u);
    float moved = 0.0f;
    for (const auto& step : morph)
      for (const float dz : step) moved = std::max(moved, std::fabs(dz));
    EXPECT_LT(moved, 0.01f);
    const double eroded = expect_storm_books_close(dir, scheme == "THREE-LEVEL");
    if (std::string(row.dt) == "200") {
      eroded_at_200 = eroded;
      EXPECT_GT(eroded, 10.0);
    } else {
      EXPECT_LT(eroded, 2.0 * eroded_at_200);
    }
  }
}

// Grains so heavy (100,000 kg/m^3) that almost nothing is held or moves: a
// closed basin of 16 x 6 cells of 40 m, its bed 1.0 m above the datum in the
// west falling 0.1 m a column, its level 2.375 m falling 0.05 m a column,
// sloshing for three minutes. The whole exchange is some 1e-12 m^3 of
// grains, and the books close to the load the class solves leave
// undecided at their tolerance; the percents divided by a hundredth (and a
// millionth) of a load of 1e-11 m^3 and printed 92 % and 100 %. They now
// divide by at least that undecided load: below 0.01 %. At the density of
// quartz the percent still divides by what moved.
TEST(SedimentBalanceProgram, HeavyGrainsThatHardlyMovePrintNoError) {
  Basin b{16, 6, 40.0f, 40.0f, [](int i, int) { return 0.1f * static_cast<float>(i - 1) - 1.0f; },
          [](int i, int) { return 2.375 - 0.05 * (i - 1); }};
  for (const char* density : {"100000", "2650"}) {
    SCOPED_TRACE(density);
    TempDir dir;
    const std::string diag = run_sediment(dir, b, 0.0f, 0.0f,
                                          std::string("HYDRO_TIMESTEP 10\nDURATION_RUN 0.05\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                                                      "SEDIMENT_DENSITY ") + density + "\n");
    const auto current = percents(diag, "Current");
    const auto cumulative = percents(diag, "Cumulative");
    ASSERT_EQ(current.size(), 18u);
    ASSERT_EQ(cumulative.size(), 18u);
    if (std::string(density) == "100000") {
      for (size_t n = 0; n < current.size(); ++n) {
        EXPECT_LT(std::fabs(current[n]), 0.01) << "step " << n + 1;
        EXPECT_LT(std::fabs(cumulative[n]), 0.01) << "step " << n + 1;
      }
      continue;
    }
    // The percent of the books as printed (four digits each): the balance
    // over the sum of the magnitudes of storage, efflux, erosion and
    // deposition.
    const auto line = rows_of(diag, " Cumulative ").back();
    ASSERT_EQ(line.size(), 5u);
    const double scale = std::fabs(line[0]) + std::fabs(line[1]) - line[2] + line[3];
    EXPECT_GT(scale, 1.0);
    EXPECT_NEAR(cumulative.back(), 100.0 * line[4] / scale, 1e-3 * std::fabs(cumulative.back()));
    EXPECT_LT(std::fabs(cumulative.back()), 1e-5);
  }
}

// A closed basin of 20 x 4 cells of 500 m, its bed flat at the datum, its
// level 2.0 + 0.3 cos(pi x / 10 km) at rest: a seiche under two levels with
// 0.2 mm sand, from clear water. Counted from the written fields every half
// hour (the depth the level less the moved bed times the concentration,
// and the bed change times the grains of a cubic metre of bed), the
// sediment keeps within 5e-7 of what the bed moved, on one thread and on
// four with the loops on the team, which write the same.
TEST(SedimentBalanceProgram, ClosedSeicheBasinKeepsItsSedimentOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;
  Basin b{20, 4, 500.0f, 500.0f, [](int, int) { return 0.0f; },
          [](int i, int) { return 2.0 + 0.3 * std::cos(pi * 500.0 * (i - 0.5) / 10000.0); }};
  std::map<std::string, std::vector<std::vector<float>>> written[2];
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TempDir dir(std::to_string(threads));
    const auto result = run_basin(dir, b,
                                  "MANNINGS_N_CONSTANT 0.025\nDURATION_RAMP 0\nCALC_SEDIMENT_TRANSPORT ON\n"
                                  "SEDIMENT_GRAIN_SIZE 0.2\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1.0\nHYDRO_TIMESTEP 60\n"
                                  "DURATION_RUN 3\nTIME_LIST_1 1 0 3 0.5\nWSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\n"
                                  "MORPH_OUT_TIMES_LIST 1\nNUM_THREADS " + std::to_string(threads) + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("    Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells\n"),
              std::string::npos);
    auto& data = written[threads == 1 ? 0 : 1];
    for (const char* name : {"Water_Elevation", "Concentration", "Morphology_Change"}) data[name] = dataset_steps(dir, name);
  }
  EXPECT_EQ(written[1], written[0]);
  const auto& level = written[0].at("Water_Elevation");
  const auto& conc = written[0].at("Concentration");
  const auto& morph = written[0].at("Morphology_Change");
  ASSERT_EQ(level.size(), 7u);
  const auto count = [&](size_t t) {
    double v = 0.0;
    for (size_t c = 0; c < level[t].size(); ++c)
      v += b.area() * ((double(level[t][c]) - morph[t][c]) * conc[t][c] / 2650.0 + 0.6 * double(morph[t][c]));
    return v;
  };
  const double start = count(0);
  for (size_t t = 1; t < level.size(); ++t) {
    double moved = 0.0;
    for (const float dz : morph[t]) moved += b.area() * 0.6 * std::fabs(double(dz));
    EXPECT_GT(moved, 10.0) << "output " << t;
    EXPECT_NEAR(count(t), start, 5e-7 * moved) << "output " << t;
  }
}

// The storm shore under three levels with salt from points and sediment:
// one and four threads with the loops on the team write the same datasets
// and the same restart block, and a run continued from the hot-start file
// of 2 h, as the wind turns and the shore dries, ends as the whole run does.
TEST(SedimentBalanceProgram, StormShoreIsAlikeOnOneAndFourThreadsAndContinuesFromItsHotStart) {
  const qel::test::TeamOnEveryGrid team;
  const StormBasin basin{};
  const std::string cards =
      "HYDRO_TIMESTEP 200\nTEMPORAL_SCHEME THREE-LEVEL\nDURATION_RUN 3\nCALC_SALINITY ON\nCALC_SEDIMENT_TRANSPORT ON\n"
      "TRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\nGLOBAL_SEDIMENT_BALANCE ON\nTIME_LIST_1 1 0 3 0.5\n"
      "WSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n";
  const std::string from_points = "SALINITY_IC_ASCII points.txt\nHOT_START_TIME 2\n";
  TempDir one("one"), four("four"), second("second");
  for (const auto& [dir, threads] : {std::pair<const TempDir*, const char*>{&one, "1"}, {&four, "4"}}) {
    const auto result = run_storm(*dir, basin, cards + from_points + "NUM_THREADS " + threads + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  }
  EXPECT_NE(read_file(four.file("QEL_DIAG.txt")).find("    Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells\n"),
            std::string::npos);
  expect_same_values(solution_values(one), solution_values(four));
  const auto restart = restart_fields(one.file("Hot_Start.h5"), {"Flow", "Salinity", "Sediment"});
  EXPECT_FALSE(restart.empty());
  EXPECT_EQ(restart_fields(four.file("Hot_Start.h5"), {"Flow", "Salinity", "Sediment"}), restart);
  const auto continued = run_storm(second, basin, cards + "NUM_THREADS 1\n", one.file("Hot_Start.h5"));
  ASSERT_EQ(continued.exit_status, 0) << continued.output.substr(continued.output.size() > 2000 ? continued.output.size() - 2000 : 0);
  expect_same_last_outputs(one, second, {"Water_Elevation", "Salinity", "Concentration", "Morphology_Change"});
}

namespace {

// An inlet across a refinement joint: a telescoping grid of 6 x 3 cells of
// 200 m joined 1:2 to 18 x 6 cells of 100 m on the east, its bed 2 m deep
// with a trench 7 m deep (200 < y < 400 m, 300 < x < 2,700 m) across the
// joint, all `datum` lower. The west column holds the tide and brings water
// of 30 ppt, the east column a river of 100 m^3/s of fresh water; the
// inlet starts at 25 ppt. run.tel, strings.h5 and run.qelcards.
template <class Dir>
void write_joint_inlet(const Dir& dir, double datum, const std::string& cards) {
  const auto depth = [&](double x, double y) { return (y > 200.0 && y < 400.0 && x > 300.0 && x < 2700.0 ? 7.0 : 2.0) - datum; };
  const auto coarse = [](int i, int j) { return i + 6 * (j - 1); };
  const auto fine = [](int i, int j) { return 18 + i + 18 * (j - 1); };
  std::ostringstream tel;
  tel << "Inlet across a joint\n0.0 0.0 0.0 126\n";
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 6; ++i) {
      const int n = j < 3 ? coarse(i, j + 1) : 0, s = j > 1 ? coarse(i, j - 1) : 0, w = i > 1 ? coarse(i - 1, j) : 0;
      const int e1 = i < 6 ? coarse(i + 1, j) : fine(1, 2 * j), e2 = i < 6 ? 0 : fine(1, 2 * j - 1);
      const double x = 200.0 * i - 100.0, y = 200.0 * j - 100.0;
      tel << coarse(i, j) << ' ' << x << ' ' << y << " 200 200 " << n << " 0 " << e1 << ' ' << e2 << ' ' << s
          << " 0 " << w << " 0 " << depth(x, y) << "\n";
    }
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 18; ++i) {
      const int n = j < 6 ? fine(i, j + 1) : 0, s = j > 1 ? fine(i, j - 1) : 0, e = i < 18 ? fine(i + 1, j) : 0;
      const int w = i > 1 ? fine(i - 1, j) : coarse(6, (j + 1) / 2);
      const double x = 1150.0 + 100.0 * i, y = 100.0 * j - 50.0;
      tel << fine(i, j) << ' ' << x << ' ' << y << " 100 100 " << n << " 0 " << e << " 0 " << s << " 0 " << w
          << " 0 " << depth(x, y) << "\n";
    }
  dir.write("run.tel", tel.str());
  std::vector<int> river;
  for (int j = 1; j <= 6; ++j) river.push_back(fine(18, j));
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"Sea", {coarse(1, 1), coarse(1, 2), coarse(1, 3)}, {},
                      {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}},
                     {"River", river, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  std::ostringstream level;
  level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND 126\nNC 126\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int c = 1; c <= 126; ++c) level << datum << "\n";
  dir.write("ic.dat", level.str() + "ENDDS\n");
  dir.write("run.qelcards", inlet_cards(dir, "GRID_FILE run.tel\n", "strings.h5 Sea", datum) +
                                "INITIAL_CONDITION_FILE ic.dat\n" +
                                "CALC_SALINITY ON\nSALINITY_IC 25\nSED_TRAN_FORMULATION NET\nUSE_AVALANCHING ON\n"
                                "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 River\n  FLUX_BEGIN\n    FLUX_VALUE 100.0\n"
                                "  FLUX_END\nBOUNDARY_END\n" + cards + "END_PARAMETERS\n");
}

// A tidal flat on a jittered mesh, 12 x 4 km: 60 x 30 columns graded 4:1
// from coarse in the west to fine in the east, every inner node moved by up
// to a quarter of the local spacing (pattern `seed`), squares in the west
// 40 %, triangles to the east with a tenth of the diagonals flipped (3,120
// elements); the bed 3 m deep at the west side rising to 0.5 m in the
// east, all `datum` lower, the level starting at the datum. A wind rising
// from 5 to 22 m/s in the first hour from 270 degrees turning to 240; rain
// of 10 mm/h; salinity 30 ppt; van Rijn's load of 0.12 mm sand at a
// morphological factor of 10; a ramp of 1 h; the water and sediment books.
// Unless `closed`, the west elements hold an M2 tide of 0.8 m bringing 30
// ppt. mesh.2dm, ic.dat, the curves, strings.h5 and run.qelcards (then
// `cards`).
constexpr unsigned jittered_seed = 1;

JitteredMesh tidal_flat_mesh(double datum) {
  return jittered_mesh(60, 30, 12000.0, 4000.0, 0.4, 0.1, jittered_seed,
                       [=](double x) { return 3.0 - 2.5 * x / 12000.0 - datum; });
}

template <class Dir>
void write_tidal_flat(const Dir& dir, double datum, bool closed, const std::string& cards) {
  const JitteredMesh m = tidal_flat_mesh(datum);
  dir.write("mesh.2dm", m.text);
  std::ostringstream level;
  const int nodes = 61 * 31;
  level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << nodes << "\nNC " << nodes
        << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int c = 1; c <= nodes; ++c) level << datum << "\n";
  dir.write("ic.dat", level.str() + "ENDDS\n");
  dir.write("speed.xys", "XYS 1 3\n0 5\n1 22\n100 22\n");
  dir.write("direction.xys", "XYS 2 3\n0 270\n1 240\n100 240\n");
  std::string all =
      "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 1 hrs\n"
      "MANNINGS_N_CONSTANT 0.025\nINITIAL_CONDITION_FILE ic.dat\nWIND_SPEED_CURVE speed.xys\n"
      "WIND_DIRECTION_CURVE direction.xys\nRAIN_VALUE 0.01 m/hr\nCALC_SALINITY ON\nSALINITY_IC_CONSTANT 30\n"
      "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.12 mm\n"
      "MORPH_ACCEL_FACTOR 10\nGLOBAL_SEDIMENT_BALANCE ON\nWATER_BALANCE ON\n" + cards;
  if (!closed) {
    write_xmdf_groups(dir.file("strings.h5"),
                      {{"West", m.west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}}});
    std::ostringstream offset;
    offset << "    WSE_OFFSET " << datum << "\n";
    all += "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n" +
           (datum != 0.0 ? offset.str() : std::string()) +
           "  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.8 0.0\n  TIDAL_CONSTITUENTS_END\n"
           "BOUNDARY_END\n";
  }
  dir.write("run.qelcards", all + "END_PARAMETERS\n");
}

}  // namespace

// Tidal inlets under a veering storm wind and a passing low, on a mesh of
// bands of squares and triangles and across a refinement joint (with salt
// between a fresh river and the sea), where the skewness correction moves
// face values by the class gradient. Unlimited, that reconstruction passed
// the loads around a cell, the two-level solve gave loads below nothing
// beside the channel's front, and they were raised to nothing: sediment
// made, 0.89 % of what moved on the mesh in 12.5 h, 0.04 % across the
// joint, with no warning. The gradient is now limited on those cells and a
// load below nothing is kept (written as 0). At 600 s the flow's last
// iteration left the continuity of the mesh's skewed cells open, which the
// class rows (continuity taken out of their time term) booked as sediment:
// -3.4e-4 % under two levels, -1.5e-4 % under three; those rows now hold
// their content at the stored depths. Each row keeps its sediment within
// 1e-4 % and its water within 1e-5 % (600 s: 1e-4 %); the bed the joint's run writes
// holds what its books say the bed took over the solid share, and its salt
// stays within its inputs. The joint 100 m down starts at its datum. The
// tidal flat of a jittered mesh under rain and salt, both schemes at 300
// and 600 s, at the datum and 100 m below it, keeps its sediment within
// 1e-5 %: the class solves settled with their rows open by what their
// tolerance leaves undecided, of one sign step after step under three
// levels at 600 s, and the bed took the exchange the rows booked, not what
// the loads took (2.6e-4 % made, and 3.7e-5 to 6.2e-5 % in the other
// rows); its bed is now closed on what the loads took. Its runs on one
// thread and on four keep the same restart block.
TEST(SedimentBalanceProgram, InletsWhereTheSkewnessCorrectionActsMakeNoSediment) {
  struct Row {
    const char* name;
    bool mesh;  // else the joint
    InletCells cells;
    double datum;
    const char* cards;
    double water = 1e-5;  // percent
    bool flat = false;    // the tidal flat on a jittered mesh
    bool threads = false;  // also on four threads on the team, to the same restart block
    double sediment = 1e-4;  // percent
    double eroded = 0.1;     // m^3: the least the run must move
  };
  const char* storm = "DURATION_RUN 12.5\n";
  const char* sand = "SED_TRAN_FORMULATION EXNER\nMORPH_ACCEL_FACTOR 10\n";
  // At 600 s the flow's iteration ends at its cap in every step on the
  // mesh of bands, its water kept to 6.4e-5 %. The bands' inlet erodes
  // 0.015 to 0.025 m^3: its south-eastern corner, a triangle between two
  // walls, ran at 0.48 m/s while the level's face values left its gradient
  // unformed along its one wet face, and took nearly all of the 0.13 m^3
  // these rows once eroded.
  const Row rows[] = {
      {"bands, two levels", true, InletCells::bands, 0.0, "HYDRO_TIMESTEP 300\n", 1e-5, false, false, 1e-4, 5e-3},
      {"bands, three levels", true, InletCells::bands, 0.0, "HYDRO_TIMESTEP 300\nTEMPORAL_SCHEME THREE-LEVEL\n", 1e-5,
       false, false, 1e-4, 5e-3},
      {"bands, two levels, 600 s", true, InletCells::bands, 0.0, "HYDRO_TIMESTEP 600\n", 1e-4, false, false, 1e-4, 5e-3},
      {"bands, three levels, 600 s", true, InletCells::bands, 0.0, "HYDRO_TIMESTEP 600\nTEMPORAL_SCHEME THREE-LEVEL\n",
       1e-5, false, false, 1e-4, 5e-3},
      // The triangles' inlet erodes 0.046 m^3 since the open side's level
      // takes the wind's set-up along its faces, as on the bands (while the
      // set-up along the side was lost on triangles it eroded over 0.1).
      {"triangles, two levels", true, InletCells::triangles, 0.0, "HYDRO_TIMESTEP 300\n", 1e-5, false, false, 1e-4,
       0.02},
      {"joint, two levels", false, InletCells::bands, 0.0, "HYDRO_TIMESTEP 300\n"},
      {"joint, two levels, 100 m down", false, InletCells::bands, -100.0, "HYDRO_TIMESTEP 300\n"},
      // The flow's water on the jittered flat: 1.3e-5 % at 300 s. Its books
      // end within 2.2e-5 % at these steps, and a bed changed by a millionth
      // of what it exchanges moves them by some 1e-5 % (closing the bed on
      // the loads moved the three-level row at 600 s from 7.8e-7 to
      // -1.2e-5 %, the two-level one from 2.2e-5 to 1.4e-5 %): 3e-5 at the
      // rows added. Its sediment closes to 3e-6 %: 1e-5 at these rows.
      {"jittered flat, three levels, 300 s", true, InletCells::triangles, 0.0,
       "HYDRO_TIMESTEP 300\nTEMPORAL_SCHEME THREE-LEVEL\n", 2e-5, true, false, 1e-5},
      // Two levels at 600 s: 1.2e-5 to 1.4e-5 % at either datum, as the
      // face values of the level fall (the bar of its twin at the datum).
      {"jittered flat, two levels, 600 s, 100 m down", true, InletCells::triangles, -100.0, "HYDRO_TIMESTEP 600\n",
       3e-5, true, false, 1e-5},
      {"jittered flat, three levels, 600 s", true, InletCells::triangles, 0.0,
       "HYDRO_TIMESTEP 600\nTEMPORAL_SCHEME THREE-LEVEL\n", 3e-5, true, true, 1e-5},
      {"jittered flat, three levels, 600 s, 100 m down", true, InletCells::triangles, -100.0,
       "HYDRO_TIMESTEP 600\nTEMPORAL_SCHEME THREE-LEVEL\n", 3e-5, true, false, 1e-5},
      {"jittered flat, three levels, 300 s, 100 m down", true, InletCells::triangles, -100.0,
       "HYDRO_TIMESTEP 300\nTEMPORAL_SCHEME THREE-LEVEL\n", 3e-5, true, false, 1e-5},
      {"jittered flat, two levels, 600 s", true, InletCells::triangles, 0.0, "HYDRO_TIMESTEP 600\n", 3e-5, true,
       false, 1e-5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (row.flat) {
      write_tidal_flat(dir, row.datum, false,
                       std::string("DURATION_RUN 6\n") + (row.threads ? "HOT_START_TIME 6\nNUM_THREADS 1\n" : "") + row.cards);
    } else if (row.mesh) {
      write_inlet(dir, row.cells, storm + std::string(sand) + row.cards);
    } else {
      write_joint_inlet(dir, row.datum, storm + std::string(row.cards));
    }
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(diag.find("WARNING: The sediment iteration"), std::string::npos);
    const auto line = rows_of(diag, " Cumulative ");
    ASSERT_FALSE(line.empty());
    EXPECT_GT(-line.back()[2], row.eroded) << "m^3 eroded";
    const auto percent = percents(diag, "Cumulative");
    ASSERT_FALSE(percent.empty());
    EXPECT_LT(std::fabs(percent.back()), row.sediment);
    const BalanceReport water = last_balance(diag);
    EXPECT_LT(std::fabs(water.percent), row.water);
    if (row.threads) {
      const TeamOnEveryGrid team;
      TempDir four("four");
      write_tidal_flat(four, row.datum, false,
                       std::string("DURATION_RUN 6\nHOT_START_TIME 6\nNUM_THREADS 4\n") + row.cards);
      const auto on_four = run_program(qel_program(), {four.file("run.qelcards")}, "", four.dir());
      ASSERT_EQ(on_four.exit_status, 0) << on_four.output.substr(on_four.output.size() > 2000 ? on_four.output.size() - 2000 : 0);
      const auto one = restart_fields(dir.file("Hot_Start.h5"), {"Flow", "Sediment", "Salinity"});
      EXPECT_FALSE(one.empty());
      EXPECT_EQ(one, restart_fields(four.file("Hot_Start.h5"), {"Flow", "Sediment", "Salinity"}));
    }
    if (row.mesh) continue;
    // The written bed change of every cell (200 m coarse, 100 m fine) over
    // the solid share 0.6 is what the books say eroded and settled.
    const auto morph = dataset_steps(dir, "Morphology_Change");
    ASSERT_EQ(morph.size(), 26u);
    ASSERT_EQ(morph.back().size(), 126u);
    double bed = 0.0;
    for (size_t c = 0; c < 126; ++c) bed += (c < 18 ? 40000.0 : 10000.0) * morph.back()[c];
    const double booked = (line.back()[2] + line.back()[3]) / 0.6;
    EXPECT_NEAR(bed, booked, 1e-3 * (std::fabs(line.back()[2]) + line.back()[3]) / 0.6);
    float low = 1e9f, high = -1e9f;
    for (const std::string& text : lines_of(result.output)) {
      float mean = 0.0f, largest = 0.0f, smallest = 0.0f;
      int at_max = 0, at_min = 0;
      if (std::sscanf(text.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &mean, &at_max, &largest, &at_min,
                      &smallest) != 5)
        continue;
      low = std::min(low, smallest);
      high = std::max(high, largest);
    }
    EXPECT_LT(low, 1.0f) << "the river reached the inlet";
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 30.0f);
  }
}

namespace {

// An estuary 3 km long and 600 m wide on the mesh of bands (30 x 6 squares
// of 100 m, bands of five columns alternately squares and squares cut in
// two): a channel 150 < y < 450 m from 6 m deep at the sea to 2 m at the
// river, banks from 1.5 m deep to 0.6 m above the datum, which dry as the
// tide falls. The sea (the west column) brings M2 1.0 m and K1 0.25 m at 30
// ppt, the river (the channel's east triangles) 30 m^3/s at 0 ppt, the
// water starting at 15 ppt; rain 10 mm/h and evaporation 3 mm/h; a wind
// from the west veering 30 degrees an hour at up to 15 m/s and a low of 15
// hPa drifting east (a field of 9 x 6 nodes); van Rijn's sand of 0.12 mm
// at a morphological factor of 10; two levels at 300 s. mesh.2dm,
// strings.h5, field.txt and run.qelcards for `hours`.
void write_banks_estuary(const TempDir& dir, int hours) {
  const auto depth = [](double x, double y) { return y > 150.0 && y < 450.0 ? 6.0 - 4.0 * x / 3000.0 : 1.5 - 2.1 * x / 3000.0; };
  std::vector<int> west, east;
  dir.write("mesh.2dm", bands_mesh(InletCells::bands, depth, west, &east, [](double y) { return y > 150.0 && y < 450.0; }));
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 1000.0f}}, {"Salinity", {30.0f, 30.0f}}}},
                     {"East", east, {}, {{"Sal_Times", {0.0f, 1000.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  constexpr double pi = 3.14159265358979;
  std::ostringstream field;
  field.precision(9);
  for (int k = 0; k < hours + 3; ++k) {
    const double from = (270.0 - 30.0 * k) * pi / 180.0;
    const double speed = 15.0 * std::min(1.0, k / 2.0 + 0.2) * (0.6 + 0.4 * std::pow(std::sin(k / 5.0), 2));
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 9; ++col) {
        const double dx = -500.0 + 500.0 * col - 300.0 * (k % 24), dy = 1300.0 - 400.0 * row - 400.0;
        field << -speed * std::sin(from) << ' ' << -speed * std::cos(from) << ' '
              << 101300.0 - 1500.0 * std::exp(-(dx * dx + dy * dy) / 4e6) << "\n";
      }
  }
  dir.write("field.txt", field.str());
  const std::string h = std::to_string(hours);
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\nMANNINGS_N_CONSTANT 0.025\n"
            "AVERAGE_LATITUDE 30.5\nWATER_BALANCE ON\nTEMPORAL_SCHEME TWO-LEVEL\nHYDRO_TIMESTEP 300 sec\n"
            "DURATION_RUN " + h + " hrs\nDURATION_RAMP 1 hrs\nCALC_SALINITY ON\nSALINITY_IC 15\n"
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
            "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
            "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 East\n  FLUX_BEGIN\n    FLUX_VALUE 30.0 m^3/s\n  FLUX_END\nBOUNDARY_END\n"
            "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 6 9 1300 -500 400 500\n"
            "WIND_PRESSURE_TIME_INCREMENT 1 hrs\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\n"
            "SED_TRAN_FORMULATION NET\nSEDIMENT_GRAIN_SIZE 0.12 mm\nMORPH_ACCEL_FACTOR 10\nRAIN_VALUE 0.01 m/hr\n"
            "EVAPORATION_VALUE 0.003 m/hr\nGLOBAL_SEDIMENT_BALANCE ON\nEND_PARAMETERS\n");
}

}  // namespace

// The estuary's banks flood with each high water and the flood front stirs
// the sand up on them (first at 25 h, with the level's face values of the
// mesh as they are now). A bank cell that wets in a step, from its held
// water, took the load the front brought while the flow left its
// continuity open (by 0.1 m^3 in the three-day run, at nearly 1 kg/m^3),
// and its row booked that water's load as sediment lost; and in the squares
// between the bands of triangles, whose rows ended at their tolerance, the
// bed took the exchange the rows booked, not what the loads took, while the
// triangles beside them passed loads a little below nothing (raised to
// nothing in the squares): sediment made, step after step, as the banks'
// load settled. The run's books ended 5.9e-3 % out at 30 h (4.8e-3 % over
// three days; before the level's face values changed, 4.9e-3 % at 16 h and
// -2.3e-2 % over three days, nearly all of it from one cell wetting at 51
// h). Now the cell that wets holds its content at its new level, and every
// bed of a mesh whose faces the skewness correction moves takes what its
// load took: within 1e-4 % at 30 h (6e-7 %, 3.4e-4 m^3 eroded; without
// these books 6.7e-3 %), its water within 1e-5 % and its salt within its
// inputs. (The erosion it needs was 5e-4 m^3 until the wall triangles
// beside the banks' steps kept their own gradients, and the front stirred
// 9e-4 m^3 by 30 h rather than 3.4e-4.)
TEST(SedimentBalanceProgram, EstuaryBanksFloodingOnTheMeshOfBandsKeepTheirSediment) {
  TempDir dir;
  write_banks_estuary(dir, 30);
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const auto line = rows_of(diag, " Cumulative ");
  ASSERT_FALSE(line.empty());
  EXPECT_GT(-line.back()[2], 2.5e-4) << "m^3 eroded";
  const auto percent = percents(diag, "Cumulative");
  ASSERT_FALSE(percent.empty());
  EXPECT_LT(std::fabs(percent.back()), 1e-4);
  EXPECT_LT(std::fabs(last_balance(diag).percent), 1e-5);
  float low = 1e9f, high = -1e9f;
  for (const std::string& text : lines_of(result.output)) {
    float mean = 0.0f, largest = 0.0f, smallest = 0.0f;
    int at_max = 0, at_min = 0;
    if (std::sscanf(text.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &mean, &at_max, &largest, &at_min,
                    &smallest) == 5) {
      low = std::min(low, smallest);
      high = std::max(high, largest);
    }
  }
  EXPECT_GE(low, 0.0f);
  EXPECT_LT(low, 1.0f) << "the river's water";
  EXPECT_LE(high, 30.0f);
}

// The balance forms its erosion and deposition from each cell's bed change,
// so the books would close with a wrong bed change too: here the restart
// blocks count it. The tidal flat on the jittered mesh closed, under the
// wind and the rain, salt and a morphological factor of 10, 6 h: from the
// first step to the end the load of the water (at the stored depths, with
// the held loads and the three-level share) changes by minus the bed's
// change over the factor, to 1e-7 of the bed that moved (the sum of the
// cells' net changes between the two blocks over the factor, less than
// what the steps moved; 4e-9 to 4e-8 reached), under both schemes, at 300
// and 600 s, at the datum and 100 m below it; one thread and four on the
// team keep the same restart block. The cells' areas are those of the
// nodes in single precision, as the program holds them (over the file's
// digits the count closed to 1.4e-6 only). Where the bed took the exchange
// the class rows booked, not what the loads took, the count closed to
// 3.6e-8 to 6.8e-7 (here 1.1e-7 to 1.6e-6). Under two levels at 600 s the
// bed moves 22 kg of grains between the blocks: the flat's south-eastern
// corner, a triangle between two walls, ran at 0.38 m/s while the level's
// face values left its gradient unformed along its one wet face, and moved
// nearly all of the 229 kg counted there before. At 100 m below the datum
// the count's round-off (3e-6 kg) is then as large as that fault's share,
// so the two-level row there runs at 300 s, and the 600 s row at the datum.
// That row's bed now moves 12 kg, and its count is held to that round-off
// (9.6e-7 kg with every trillionth of a step's water closed, 1.6e-6 kg with
// the closing solves stopping at a ten-billionth; the other rows' counts
// moved by as much, 1e-5 kg in 400 kg).
TEST(SedimentBalanceProgram, ClosedJitteredFlatsLoadFollowsItsBedChange) {
  const qel::test::TeamOnEveryGrid team;
  struct Row {
    const char* scheme;
    int dt;
    double datum;
    bool threads;  // also on four threads
    double least = 100.0;  // kg of grains the bed must move
  };
  const Row rows[] = {{"TWO-LEVEL", 300, 0.0, true},
                      {"THREE-LEVEL", 600, -100.0, false},
                      {"THREE-LEVEL", 300, 0.0, false},
                      {"TWO-LEVEL", 300, -100.0, false},
                      {"TWO-LEVEL", 600, 0.0, false, 10.0}};
  const double factor = 10.0, grains = 0.6 * 2650.0;  // kg in a cubic metre of bed
  const double count_round_off = 3e-6;                  // kg
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.scheme) + ", dt " + std::to_string(row.dt) + ", datum " + std::to_string(row.datum));
    const bool three_level = std::string(row.scheme) == "THREE-LEVEL";
    const std::vector<double> area = tidal_flat_mesh(row.datum).area;
    const std::string cards = "HYDRO_TIMESTEP " + std::to_string(row.dt) + "\nTEMPORAL_SCHEME " + row.scheme + "\n";
    struct Held {
      double load = 0.0, bed = 0.0;  // kg; the bed's rise since the start times its grains
      std::vector<double> rise;      // of each cell, m
    };
    Held held[2];
    std::map<std::string, std::vector<double>> restart[2];
    int n = 0;
    for (const double hours : {row.dt / 3600.0, 6.0}) {
      for (const int threads : {1, 4}) {
        if (threads == 4 && (!row.threads || n == 0)) continue;
        TempDir dir(std::to_string(n) + "_" + std::to_string(threads));
        std::ostringstream end;
        end.precision(17);
        end << "DURATION_RUN " << hours << "\nHOT_START_TIME " << hours << "\nNUM_THREADS " << threads << "\n";
        write_tidal_flat(dir, row.datum, true, cards + end.str());
        const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
        ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
        const std::string hot = dir.file("Hot_Start.h5");
        if (n == 1) restart[threads == 1 ? 0 : 1] = restart_fields(hot, {"Flow", "Sediment", "Salinity"});
        if (threads == 4) continue;
        Held& h = held[n];
        h.load = sediment_held(area, hot, three_level, &h.bed);
        h.load -= h.bed;
        const auto zb = h5::values<float>(hot, "/Restart/Sediment/zb");
        const auto zb0 = h5::values<float>(hot, "/Restart/Sediment/zb0");
        const auto zbr = h5::values<float>(hot, "/Restart/Sediment/zbr");
        for (size_t c = 0; c < area.size(); ++c) h.rise.push_back((double(zb[c]) - zb0[c]) + zbr[c]);
      }
      ++n;
    }
    double moved = 0.0;
    for (size_t c = 0; c < area.size(); ++c)
      moved += area[c] * std::fabs(held[1].rise[c] - held[0].rise[c]) * grains / factor;
    EXPECT_GT(moved, row.least) << "kg of grains moved";
    const double gap = (held[1].load - held[0].load) + (held[1].bed - held[0].bed) / factor;
    EXPECT_NEAR(gap, 0.0, std::max(1e-7 * moved, count_round_off)) << moved << " kg moved";
    if (row.threads) {
      EXPECT_FALSE(restart[0].empty());
      EXPECT_EQ(restart[0], restart[1]);
    }
  }
}

// The inlet on the mesh of bands, two levels, continued from its hot start
// at 6.25 h (the low gone by, the wind from the south-east): the last
// outputs are those of the whole run, to the last bit.
TEST(SedimentBalanceProgram, InletUnderTheStormContinuesFromItsHotStart) {
  const std::string cards = "HYDRO_TIMESTEP 300\nDURATION_RUN 12.5\nSED_TRAN_FORMULATION EXNER\nMORPH_ACCEL_FACTOR 10\n"
                            "WSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
  TempDir whole("whole"), second("second");
  write_inlet(whole, InletCells::bands, cards + "HOT_START_TIME 6.25\n");
  const auto first = run_program(qel_program(), {whole.file("run.qelcards")}, "", whole.dir());
  ASSERT_EQ(first.exit_status, 0) << first.output.substr(first.output.size() > 2000 ? first.output.size() - 2000 : 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("start.h5"));
  write_inlet(second, InletCells::bands, cards + "INITIAL_CONDITION_FILE start.h5\n");
  const auto continued = run_program(qel_program(), {second.file("run.qelcards")}, "", second.dir());
  ASSERT_EQ(continued.exit_status, 0) << continued.output.substr(continued.output.size() > 2000 ? continued.output.size() - 2000 : 0);
  expect_same_last_outputs(whole, second,
                           {"Water_Elevation", "Current_Velocity", "Concentration", "Morphology_Change"});
}
