// Runs of the qel program where water meets dry land, falls on it, or stands
// far from the datum: the wet/dry map a modeller sees, the water counted
// from the restart block (a wet cell's level with its remainder over its
// bed, a dry cell the depth it keeps), and what the water balance and the
// volume residual report of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

namespace {

// One minute of the dam break, an output every 10 s and a hot-start file
// at the end.
const std::string dam_break_minute = dam_break_cards +
                                     "HYDRO_TIMESTEP 0.5\nDURATION_RUN 0.0166667\n"
                                     "TIME_LIST_1 1 0 0.0166667 0.00277778\nWSE_OUT_TIMES_LIST 1\n"
                                     "HOT_START_TIME 0.0166667\n";

// The last column of the middle row whose level stands at least `above` m
// over the datum `datum`.
int last_column_above(const Basin& b, const std::vector<float>& level, double datum, double above) {
  int last = 0;
  for (int i = 1; i <= b.ni; ++i) {
    const float eta = level[b.at(i, 2)];
    if (written_wet(eta) && eta - datum >= above - 1e-6) last = i;
  }
  return last;
}

// The dam break onto land that falls away: the flat bed and its 1 m of water
// for x < 500 m, then a bed falling `fall` m per cell, dry, its level a
// metre below the bed; everything shifted by `datum`.
Basin dam_break_onto_slope(float fall, double datum = 0.0) {
  const auto zb = [=](int i) { return i <= 50 ? 0.0f : -fall * static_cast<float>(i - 50); };
  return Basin{100, 3, 10.0f, 10.0f, [=](int i, int) { return static_cast<float>(-datum) - zb(i); },
               [=](int i, int) { return datum + (i <= 50 ? 1.0 : zb(i) - 1.0); }};
}


std::vector<std::vector<bool>> wet_maps(const std::vector<std::vector<float>>& out) {
  std::vector<std::vector<bool>> maps;
  for (const auto& level : out) {
    std::vector<bool> map;
    for (const float eta : level) map.push_back(written_wet(eta));
    maps.push_back(map);
  }
  return maps;
}

}  // namespace

// The dam break onto dry land, its bed and levels shifted by a datum, solved
// with the solvers that had trouble and the three-level scheme. The map of
// wet cells must not depend on the datum: off some datums every dry cell was
// written wet (its film decided by rounding), from the first second to the
// end. No cell beyond Ritter's front tip is wet; the water is kept; BiCGStab,
// which stopped at the first step (its first residual lay only in rows its
// first iteration satisfied), runs and puts the 0.1 m contour within a cell
// of GMRES's.
TEST(WettingProgram, DamBreakMapIsTheSameAtEveryDatumAndWithEverySolver) {
  struct Case {
    double datum;
    const char* solver;
    const char* scheme;
  };
  const Case cases[] = {{0.0, "GMRES", "TWO-LEVEL"},     {-1.0, "GMRES", "TWO-LEVEL"},
                        {0.3, "GMRES", "TWO-LEVEL"},     {-10.0, "GMRES", "TWO-LEVEL"},
                        {-100.0, "GMRES", "TWO-LEVEL"},  {0.0, "BICGSTAB", "TWO-LEVEL"},
                        {-1.0, "BICGSTAB", "TWO-LEVEL"}, {0.0, "GMRES", "THREE-LEVEL"}};
  std::vector<std::vector<bool>> reference;
  int reference_contour = 0;
  const double c0 = std::sqrt(9.81);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.datum) + " " + c.solver + " " + c.scheme);
    const Basin b = dam_break(c.datum);
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  dam_break_minute + "MATRIX_SOLVER " + c.solver + "\nTEMPORAL_SCHEME " + c.scheme +
                                      "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto out = levels(dir);
    const auto hours = output_hours(dir);
    ASSERT_EQ(out.size(), 7u);
    // The water, counted from the restart block.
    const double start = starting_water(b), end = held_water(b, dir.file("Hot_Start.h5"));
    EXPECT_NEAR(end / start, 1.0, 1e-5);
    // Nothing wet beyond the front tip.
    for (size_t k = 1; k < out.size(); ++k) {
      const double tip = 500.0 + 2.0 * c0 * 3600.0 * hours[k];
      for (int i = 1; i <= b.ni; ++i) {
        if (10.0 * (i - 1) <= tip) continue;
        for (int j = 1; j <= b.nj; ++j)
          EXPECT_FALSE(written_wet(out[k][b.at(i, j)])) << "t " << 3600.0 * hours[k] << " i " << i;
      }
    }
    const int contour = last_column_above(b, out[4], c.datum, 0.1);  // 40 s
    if (reference.empty()) {
      reference = wet_maps(out);
      reference_contour = contour;
      // The front moved and left dry land ahead of it.
      EXPECT_GT(std::count(reference.back().begin(), reference.back().end(), true), 150);
      EXPECT_LT(std::count(reference.back().begin(), reference.back().end(), true), 250);
      continue;
    }
    if (std::string(c.solver) == "GMRES" && std::string(c.scheme) == "TWO-LEVEL") {
      EXPECT_EQ(wet_maps(out), reference);
    } else {
      EXPECT_NEAR(contour, reference_contour, 1);
    }
  }
}

// The sea rises over a crest into a polder for 2 h and holds. At 2.5 h every
// polder cell that holds water (more than the drying depth and 1e-4 m, in
// the restart block) is written wet, whatever the step and solver: the
// polder was written dry at 10 and 3 s and with BiCGStab while it held up to
// a metre: the crest cell beside it drained in one step and dried, the
// polder was then cut off and removed as a pond, every other step. The
// water is kept: wetting and drying make none. With ponding on, water
// crosses the crest (it did not at 3 s). 2.5 h of the 4 h case: the polder
// was flooded, and written dry, from 2 h. The landward crest column, over
// which the water falls into the polder, holds water and is written wet.
TEST(WettingProgram, OvertoppedPolderIsWrittenWetAtAnyStepAndSolver) {
  struct Case {
    const char* dt;
    const char* solver;
    bool ponding;
  };
  const Basin b = overtopping(3, 0.0);
  const double polder_area = 28 * 3 * b.area();
  for (const Case c : {Case{"30", "GMRES", false}, Case{"10", "GMRES", false}, Case{"3", "GMRES", false},
                       Case{"30", "BICGSTAB", false}, Case{"30", "GMRES", true}}) {
    SCOPED_TRACE(std::string(c.dt) + " s " + c.solver + (c.ponding ? " ponding" : ""));
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP ") + c.dt +
                                      "\nDURATION_RUN 2.5\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\nTIME_LIST_1 1 0 2.5 0.5\n"
                                      "WSE_OUT_TIMES_LIST 1\nHOT_START_TIME 2.5\nMATRIX_SOLVER " + c.solver + "\n" +
                                      (c.ponding ? "WATER_PONDING ON\n" : "") + overtopping_boundary(dir, b, 0.0));
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 6u);
    const auto held = held_state(b, dir.file("Hot_Start.h5"));
    double polder = 0.0;
    int holding = 0;
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 33; i <= b.ni; ++i) {
        const double depth = held.depth[b.at(i, j)];
        polder += b.area() * depth;
        if (depth > 0.05 + 1e-4) {
          ++holding;
          EXPECT_TRUE(written_wet(out.back()[b.at(i, j)])) << i << " " << j << " holds " << depth;
        }
      }
    // The sea stands 0.2 m over the crest; the landward crest column passes
    // it on into the polder and holds water while it does (it was written
    // dry, its level some 0.3 m below its bed: the face into the polder took
    // the polder's depth and drained it).
    for (int j = 1; j <= b.nj; ++j) {
      EXPECT_NEAR(out.back()[b.at(31, j)] - 0.5, 0.2, 0.05) << j;
      EXPECT_TRUE(written_wet(out.back()[b.at(32, j)])) << j;
      EXPECT_GT(held.depth[b.at(32, j)], 0.05 + 1e-4) << j;
    }
    // Water crossed the crest: the polder holds well over its film (it held
    // the film alone, 10,500 m^3, with ponding on at 3 s).
    EXPECT_GT(polder, 1.5 * 0.05 * polder_area) << polder;
    EXPECT_GT(holding, 0);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    EXPECT_NEAR(balance.cumulative[0], held_water(b, dir.file("Hot_Start.h5")) - starting_water(b),
                1e-3 * balance.cumulative[0]);
    EXPECT_NEAR(balance.cumulative[4], 0.0, 1e-3 * balance.cumulative[0]);
  }
}

// Rain on a basin far below the datum and on a beach whose shore wets and
// dries, and evaporation on the beach that dries its dry land: the water held changes by the rain that
// fell (to a thousandth of it) and the balance books that change. The rain
// was lost below the last digit of a level near -100 m, and on dry land,
// where a cell that wetted started from the depth it held before the rain.
TEST(WettingProgram, RainAndEvaporationAreStoredWhereTheyFall) {
  struct Case {
    const char* name;
    Basin basin;
    std::string cards;
    double rate;  // m/hr, rain less evaporation
    double hours;
  };
  const Case cases[] = {
      {"basin at -100 m, 1 mm/h", datum_basin(-100.0),
       "HYDRO_TIMESTEP 10\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.025\nRAIN_VALUE 0.001 m/hr\n", 0.001, 0.5},
      {"beach, 36 mm/h", beach(), "HYDRO_TIMESTEP 30\nDURATION_RUN 1\nMANNINGS_N_CONSTANT 0.02\nRAIN_VALUE 0.036 m/hr\n",
       0.036, 1.0},
      {"beach, evaporation 36 mm/h", beach(),
       "HYDRO_TIMESTEP 30\nDURATION_RUN 2\nMANNINGS_N_CONSTANT 0.02\nEVAPORATION_VALUE 0.036 m/hr\n", -0.036, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Basin& b = c.basin;
    TempDir dir;
    const std::string hours = std::to_string(c.hours);
    const auto result = run_basin(dir, b,
                                  c.cards + "WATER_BALANCE ON\nTIME_LIST_1 1 0 " + hours + " " + hours +
                                      "\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME " + hours + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const double fell = c.rate * b.area() * b.cells() * c.hours;
    const double change = held_water(b, dir.file("Hot_Start.h5")) - starting_water(b);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    const double storage = balance.cumulative[0], precipitation = balance.cumulative[3];
    EXPECT_NEAR(storage, change, 1e-3 * std::fabs(fell));
    if (c.rate > 0.0) {
      EXPECT_NEAR(change, fell, 1e-3 * fell);
      EXPECT_NEAR(precipitation, fell, 1e-3 * fell);
    } else {
      // Evaporation takes from the dry beach only the water it holds.
      EXPECT_LT(change, 0.0);
      EXPECT_GT(change, fell);
      EXPECT_NEAR(balance.cumulative[4], 0.0, 1e-3 * std::fabs(fell));
    }
  }
}

// The closed basin with a tilted level at the datum and 100 m below it: the
// volume residual written for each cell and the outer iterations per step
// must not grow with the distance from the datum (the residual was a hundred
// times larger there, and the iterations stalled at their maximum with the
// momentum's face pressures rounded near 981 m^2/s^2). The levels are those
// of the basin at the datum, to the last digit a level near -100 m keeps.
// (Faces across the steps of its bed take the face-momentum form where the
// seiche leaves a step of more than an eighth of the depth: the run at the
// datum converges in 10.42 iterations per step instead of 10.84, the one
// 100 m below it in 12.94 instead of 12.99, so the ratio went from 1.198 to
// 1.242; the far run is held to about the 13.0 it took before as well. The
// step's last correction is solved on only while it leaves more than
// round-off: the far run takes 13.09 iterations a step, 16 more in its 180
// steps than when every trillionth was closed, a ratio of 1.251.)
TEST(WettingProgram, BasinFarBelowTheDatumConvergesAndReportsAsAtTheDatum) {
  struct Run {
    double iterations = 0.0, residual = 0.0;
    std::vector<std::vector<float>> levels;
  };
  Run runs[2];
  for (const int deep : {0, 1}) {
    const double datum = deep ? -100.0 : 0.0;
    SCOPED_TRACE(datum);
    const Basin b = datum_basin(datum);
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  "HYDRO_TIMESTEP 10\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.025\n"
                                  "TIME_LIST_1 1 0 0.5 0.05\nWSE_OUT_TIMES_LIST 1\nVOL_RES_OUTPUT ON\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto counts = outer_iterations(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(counts.size(), 180u);
    for (const int n : counts) runs[deep].iterations += n / 180.0;
    for (const auto& step : dataset_steps(dir, "Vol_Per_Err"))
      for (const float r : step) runs[deep].residual = std::max(runs[deep].residual, std::fabs(double(r)));
    runs[deep].levels = levels(dir);
    for (auto& step : runs[deep].levels)
      for (float& eta : step) eta = static_cast<float>(eta - datum);
  }
  EXPECT_LE(runs[1].iterations, 1.26 * runs[0].iterations) << runs[0].iterations << " " << runs[1].iterations;
  EXPECT_LE(runs[1].iterations, 13.2) << runs[1].iterations;
  EXPECT_GT(runs[0].residual, 0.0);
  EXPECT_LE(runs[1].residual, 2.0 * runs[0].residual) << runs[0].residual << " " << runs[1].residual;
  ASSERT_EQ(runs[1].levels.size(), runs[0].levels.size());
  for (size_t t = 0; t < runs[0].levels.size(); ++t)
    for (size_t k = 0; k < runs[0].levels[t].size(); ++k)
      ASSERT_NEAR(runs[1].levels[t][k], runs[0].levels[t][k], 1e-5) << t << " " << k;
}

// The cumulative error of a closed basin whose shore wets and dries: the
// beach gains 66 m^3 of 1.49e6 and printed 100 %, its storage change over
// its own largest value. Over the water the run moved (at least a hundredth
// of the water held) it is well below 1 %.
TEST(WettingProgram, ClosedBeachPrintsItsCumulativeErrorOverTheWaterHeld) {
  TempDir dir;
  const auto result = run_basin(dir, beach(),
                                "HYDRO_TIMESTEP 10\nDURATION_RUN 2\nMANNINGS_N_CONSTANT 0.02\nWATER_BALANCE ON\n"
                                "TIME_LIST_1 1 0 2 1\nWSE_OUT_TIMES_LIST 1\n");
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const auto cumulative = percent_errors(diag, "Cumulative");
  ASSERT_EQ(cumulative.size(), 720u);
  for (size_t n = 0; n < cumulative.size(); ++n) ASSERT_LT(std::fabs(cumulative[n]), 1.0) << n;
}

// The dam break (its first 20 s) and the three-level beach (its first hour,
// in which cells wet and dry) give the same datasets, bit for bit, on one
// thread and on four, their loops run on the team.
TEST(WettingProgram, WettingRunsGiveTheSameDatasetsOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  struct Case {
    const char* name;
    Basin basin;
    std::string cards;
  };
  const Case cases[] = {
      {"dam break", dam_break(),
       dam_break_cards + "HYDRO_TIMESTEP 0.5\nDURATION_RUN 0.00555556\nTIME_LIST_1 1 0 0.00555556 0.00277778\n"
                         "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"},
      {"dam break down a slope", dam_break_onto_slope(0.2f),
       dam_break_cards + "HYDRO_TIMESTEP 0.5\nDURATION_RUN 0.00555556\nTIME_LIST_1 1 0 0.00555556 0.00277778\n"
                         "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nTEMPORAL_SCHEME THREE-LEVEL\n"},
      {"three-level beach", beach(),
       "HYDRO_TIMESTEP 30\nDURATION_RUN 1\nMANNINGS_N_CONSTANT 0.02\nTEMPORAL_SCHEME THREE-LEVEL\n"
       "TIME_LIST_1 1 0 1 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> values[2];
    for (const int threads : {1, 4}) {
      TempDir dir(std::to_string(threads));
      const auto result = run_basin(dir, c.basin, c.cards + "NUM_THREADS " + std::to_string(threads) + "\n");
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      EXPECT_NE(diag.find("QEL_TEAM_MIN_CELLS"), std::string::npos);
      values[threads == 1 ? 0 : 1] = solution_values(dir);
    }
    expect_same_values(values[0], values[1]);
  }
}

// Water runs from the dam onto dry land that falls away, gently or by half
// a metre per cell. The run stopped "Model is divergent" at its second step
// from a fall of 0.05 m per cell: every dry cell beyond the dam carried the
// level the correction spread into it, passed the wetting test on it (up to
// 10 m over its bed) and started from it. Each run goes its minute with
// both schemes and solvers, keeps its water, and its front runs on down the
// slope.
TEST(WettingProgram, DamBreakRunsDownLandThatFallsAway) {
  struct Case {
    float fall;
    const char* solver;
    const char* scheme;
    double datum;
  };
  std::vector<Case> cases;
  for (const float fall : {0.01f, 0.05f, 0.2f, 0.5f})
    for (const char* solver : {"GMRES", "BICGSTAB"})
      for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) cases.push_back({fall, solver, scheme, 0.0});
  // 100 m down, the map of the datum.
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) cases.push_back({0.2f, "GMRES", scheme, -100.0});
  cases.push_back({0.5f, "BICGSTAB", "TWO-LEVEL", -100.0});
  std::map<std::string, std::vector<std::vector<bool>>> maps;
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.fall) + " " + c.solver + " " + c.scheme;
    SCOPED_TRACE(name + " at " + std::to_string(c.datum));
    const Basin b = dam_break_onto_slope(c.fall, c.datum);
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  dam_break_minute + "MATRIX_SOLVER " + c.solver + "\nTEMPORAL_SCHEME " + c.scheme +
                                      "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const double start = starting_water(b), end = held_water(b, dir.file("Hot_Start.h5"));
    EXPECT_NEAR(end / start, 1.0, 1e-6);
    // The last wet column of the middle row moves on down the slope.
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 7u);
    int front = 50;
    if (c.datum == 0.0) {
      maps[name] = wet_maps(out);
    } else {
      // The same map but at the tip, where a sheet arrives a step earlier or
      // later with the round-off of levels 100 m down: one column at most.
      const auto map = wet_maps(out);
      ASSERT_EQ(map.size(), maps[name].size());
      for (size_t k = 0; k < map.size(); ++k) {
        std::vector<int> columns;
        for (int i = 1; i <= b.ni; ++i)
          for (int j = 1; j <= b.nj; ++j)
            if (map[k][b.at(i, j)] != maps[name][k][b.at(i, j)] && std::find(columns.begin(), columns.end(), i) == columns.end())
              columns.push_back(i);
        EXPECT_LE(columns.size(), 1u) << "output " << k;
      }
    }
    for (size_t k = 1; k < out.size(); ++k) {
      const int last = last_column_above(b, out[k], c.datum, -1.0e30);
      EXPECT_GE(last, front) << "output " << k;
      front = last;
    }
    EXPECT_GT(front, 60);
  }
}

// The sea rises over the crest into the dry polder at any step, solver and
// scheme. The runs stopped "Model is divergent" at 1 and 0.5 s (the
// velocity residual jumping from 2e-4 to 5 as the crest and the whole
// polder wetted in one step from the level carried over them, a metre above
// the water the polder held), and with ponding on before any water
// crossed. Each runs past the first overtopping (the 1 s steps to
// 1.65 h, the others 4 h), and the domain gains only what the boundary let
// in.
TEST(WettingProgram, OvertoppingRunsAtEveryStep) {
  struct Case {
    const char* dt;
    const char* extra;
    const char* hours;
  };
  const Case cases[] = {{"1", "", "1.65"},
                        {"3", "", "4"},
                        {"10", "", "4"},
                        {"30", "", "4"},
                        {"1", "MATRIX_SOLVER BICGSTAB\n", "1.65"},
                        {"1", "TEMPORAL_SCHEME THREE-LEVEL\n", "1.65"},
                        {"1", "WATER_PONDING ON\n", "1.65"}};
  const Basin b = overtopping(3, 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dt) + " s " + c.extra);
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP ") + c.dt + "\nDURATION_RUN " + c.hours +
                                      "\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\nTIME_LIST_1 1 0 " + c.hours + " " +
                                      c.hours + "\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME " + c.hours + "\n" + c.extra +
                                      overtopping_boundary(dir, b, 0.0));
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    const double storage = balance.cumulative[0];
    EXPECT_NEAR(storage, held_water(b, dir.file("Hot_Start.h5")) - starting_water(b), 1e-3 * storage);
    EXPECT_NEAR(balance.cumulative[4], 0.0, 1e-5 * storage);
  }
}

// The sea rises slowly over the crest: 0.7 m over 60 h at 30 s steps, over
// 20 h at 10 s. The 60 h run stopped "Model is divergent" at 47 h after
// some 185 step reductions (the 20 h one reduced its step 88 times from
// 15.7 h): as the sea stood a fraction of a millimetre about the drying
// depth over the crest, the seaward face's depth jumped between the water
// on the crest and the mean level's 1.8 m from one outer iteration to the
// next, and the iterations circled however short the step. A crest cell
// the fall face overdrew also made water each time it dried (it was given
// back its deficit). Each run now goes its whole time with hardly a step
// reduction and the domain gains only what the boundary let in.
TEST(WettingProgram, SlowRiseOverTheCrestRunsWithoutStepReductions) {
  struct Case {
    const char* dt;
    double hours;
  };
  const Basin b = overtopping(3, 0.0);
  for (const Case c : {Case{"30", 60.0}, Case{"10", 20.0}}) {
    SCOPED_TRACE(std::string(c.dt) + " s over " + std::to_string(c.hours) + " h");
    TempDir dir;
    const std::string hours = std::to_string(c.hours);
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP ") + c.dt + "\nDURATION_RUN " + hours +
                                      "\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\nTIME_LIST_1 1 0 " + hours + " " +
                                      hours + "\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME " + hours + "\n" +
                                      overtopping_boundary(dir, b, 0.0, c.hours));
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_LE(halvings(result.output), 3);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    const double storage = balance.cumulative[0];
    EXPECT_GT(storage, 1.0e5);
    // The storage as printed (four digits), and the balance to 1e-5.
    EXPECT_NEAR(storage, held_water(b, dir.file("Hot_Start.h5")) - starting_water(b), 1e-3 * storage);
    EXPECT_NEAR(balance.cumulative[4], 0.0, 1e-5 * storage);
  }
}

// A storm on a closed basin whose shore wets and dries: 24 x 8 cells of
// 100 m, 5 m deep in the west rising to a flat shore 0.1 m deep, four land
// columns up to 0.3 m, 25 m/s of wind reversing every half hour, salt from
// points. Under three levels the basin made 3,047 m^3 in one step and
// 12,400 m^3 in 4 h: shore cells kept wet below their beds dried with a
// share of the stored sum below nothing and were given nothing instead.
// Both schemes run the 4 h and make no water. Under 36 mm/h of rain the
// shore cells that dried holding a deficit (drained below their beds) take
// the rain into it: the rain books no evaporation, and the water held grows
// by what fell (a held depth raised to nothing made water and booked it as
// evaporation not taken).
// The salt those cells hold follows their water, deficit included: held
// at no less than nothing, it was salt made as the cell wetted again (under
// three levels 9.3e-4 of the salt in 4 h at the datum and 1.5e-3 at 100 m
// below it, 2.5e-4 at steps of 60 s; under two levels with rain 1.1e-5).
// The salt is counted from the restart block against the salt after the
// first step, when nothing has dried yet.
TEST(WettingProgram, StormOnAWettingShoreKeepsItsWater) {
  struct Row {
    const char* scheme;
    bool rain;
    StormBasin basin;
    const char* dt;
  };
  const Row rows[] = {{"TWO-LEVEL", false, {}, "200"},
                      {"TWO-LEVEL", true, {}, "200"},
                      {"THREE-LEVEL", false, {}, "200"},
                      {"THREE-LEVEL", true, {}, "200"},
                      {"THREE-LEVEL", false, {-100.0, false}, "200"},
                      {"TWO-LEVEL", true, {-100.0, true}, "60"},
                      {"THREE-LEVEL", true, {0.0, true}, "60"}};
  for (const Row& row : rows) {
    const std::string scheme = row.scheme;
    SCOPED_TRACE(scheme + (row.rain ? ", rain, " : ", ") + row.basin.name() + ", dt " + row.dt);
    const std::string cards = "HYDRO_TIMESTEP " + std::string(row.dt) + "\nTEMPORAL_SCHEME " + scheme +
                              "\nCALC_SALINITY ON\nSALINITY_IC_ASCII points.txt\nWATER_BALANCE ON\n" +
                              (row.rain ? "RAIN_VALUE 0.036\n" : "");
    TempDir dir, first("first");
    const auto result = run_storm(dir, row.basin,
                                  cards + "DURATION_RUN 4\nTIME_LIST_1 1 0 4 4\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME 4\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const Basin b = row.basin.basin();
    const bool three_level = scheme == "THREE-LEVEL";
    // The balance's made water (under three levels the restart block holds
    // each dry cell's share of the stored sum, not a depth) and, under two
    // levels, the water the restart block holds.
    const double start = starting_water(b);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    EXPECT_NEAR(balance.cumulative[4], 0.0, 1e-5 * start);
    EXPECT_EQ(balance.cumulative[2], 0.0) << "no evaporation";
    const double fell = balance.cumulative[3];
    EXPECT_EQ(fell > 0.0, row.rain);
    if (!three_level) {
      // What fell as printed (four digits).
      EXPECT_NEAR(held_water(b, dir.file("Hot_Start.h5")) - fell, start, 1e-6 * start + 5e-4 * fell);
    }
    std::ostringstream one_step;
    one_step.precision(17);
    one_step << std::stod(row.dt) / 3600.0;
    const auto started = run_storm(first, row.basin, cards + "DURATION_RUN " + one_step.str() + "\nHOT_START_TIME " + one_step.str() + "\n");
    ASSERT_EQ(started.exit_status, 0);
    const double salt = held_salt(b, first.file("Hot_Start.h5"), false);
    EXPECT_NEAR(held_salt(b, dir.file("Hot_Start.h5"), three_level), salt, 1e-6 * salt);
  }
}

// The sea over the crest at steps from 10 s down to 0.5 s. The water on the
// seaward crest cell stood above the last sea cell that fed it, by up to
// 9 cm, and the more so the shorter the step: the face between them, over a
// 3.5 m step, carried the mean level's depth times the mean of a slow deep
// velocity and a fast shallow one, several times the water that crossed,
// and the crest's level rose until its pressure held the excess back. The
// polder's inflow at 4 h (the restart block less what it started with)
// went 63,700 / 89,600 / 101,500 / 87,600 m^3 at 0.5 / 1 / 3 / 10 s: the
// face where the water leaves the crest, drawn by the whole metre of the
// fall, passed what the step's friction and length allowed, not what the
// crest delivers over its edge. Now the crest cell stands no higher than
// the sea, and the inflow converges as the step falls, between a rough
// crest passing critical flow at its landward edge (about 63,000 m^3) and
// a frictionless weir (about 184,000 m^3): 67,100 / 67,600 / 68,300 /
// 69,800 m^3 since the polder starts holding no film and its cells that
// the flood reaches wet at the drying depth.
TEST(WettingProgram, OvertoppingInflowConvergesAsTheStepFalls) {
  const Basin b = overtopping(3, 0.0);
  // What the polder holds at the start: the water its level gives it (none
  // where the level lies below its bed; it was counted as the film).
  double start = 0.0;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 33; i <= b.ni; ++i) start += b.area() * std::max(b.level(i, j) + b.depth(i, j), 0.0);
  std::vector<double> inflow;
  for (const char* dt : {"0.5", "1", "3", "10"}) {
    SCOPED_TRACE(std::string(dt) + " s");
    TempDir dir(dt);
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP ") + dt +
                                      "\nDURATION_RUN 4\nMANNINGS_N_CONSTANT 0.025\nTIME_LIST_1 1 0 4 1\n"
                                      "WSE_OUT_TIMES_LIST 1\nHOT_START_TIME 4\n" +
                                      overtopping_boundary(dir, b, 0.0));
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 5u);
    const float sea = out[3][b.at(30, 2)], crest = out[3][b.at(31, 2)];
    EXPECT_LE(crest, sea + 1e-3f) << "at 3 h";
    const auto held = held_state(b, dir.file("Hot_Start.h5"));
    double polder = 0.0;
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 33; i <= b.ni; ++i) polder += b.area() * held.depth[b.at(i, j)];
    inflow.push_back(polder - start);
    EXPECT_GT(inflow.back(), 63000.0);
    EXPECT_LT(inflow.back(), 184000.0);
  }
  ASSERT_EQ(inflow.size(), 4u);
  EXPECT_LT(std::abs(inflow[0] - inflow[1]), std::abs(inflow[1] - inflow[2]));
  EXPECT_LT(std::abs(inflow[1] - inflow[2]), std::abs(inflow[2] - inflow[3]));
  EXPECT_NEAR(inflow[0], inflow[1], 0.02 * inflow[1]);
}

// A channel one cell wide, however deep, dries end by end through the
// narrow-cell tests (a cell with one wet neighbour dries whatever its depth)
// unless one-cell-wide channels are allowed: 40 x 1 and 1 x 40 cells of
// 250 m, 10 m deep, were written dry everywhere with exit 0 and no message.
// The run goes on as before, and warns once, naming the first cell deeper
// than the one-cell drying depth that the sweeps dried and the card that
// keeps such channels wet; a channel whose first five cells are 0.2 m deep
// names its sixth. A channel two cells wide stays wet and says nothing.
TEST(WettingProgram, DeepChannelOneCellWideIsDriedWithAWarning) {
  struct Case {
    const char* name;
    int ni, nj;
    int shallow;  // cells 0.2 m deep at the channel's start
    const char* first;  // the cell named, or nullptr: no warning
  };
  const Case cases[] = {{"40 x 1", 40, 1, 0, "1"},
                        {"1 x 40", 1, 40, 0, "1"},
                        {"40 x 1, five shallow cells first", 40, 1, 5, "6"},
                        {"40 x 2", 40, 2, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int shallow = c.shallow;
    const Basin b{c.ni, c.nj, 250.0f, 250.0f,
                  [=](int i, int j) { return std::max(i, j) <= shallow ? 0.2f : 10.0f; }};
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  "HYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nMANNINGS_N_CONSTANT 0.025\n"
                                  "TIME_LIST_1 1 0 0.05 0.05\nWSE_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const std::string warning = "WARNING: Water deeper than the one-cell drying depth was dried as too narrow to flow\n";
    size_t count = 0;
    for (size_t at = diag.find(warning); at != std::string::npos; at = diag.find(warning, at + 1)) ++count;
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 2u);
    if (c.first == nullptr) {
      EXPECT_EQ(count, 0u);
      for (const float eta : out.back()) EXPECT_TRUE(written_wet(eta));
      continue;
    }
    EXPECT_EQ(count, 1u) << diag;
    const size_t at = diag.find(warning);
    ASSERT_NE(at, std::string::npos);
    const std::string rest = diag.substr(at + warning.size());
    EXPECT_EQ(rest.rfind(std::string("  First cell: ") + c.first + " (", 0), 0u) << rest;
    EXPECT_NE(rest.find("ONE_CELL_WIDE_CHANNELS"), std::string::npos) << rest;
    // As before: the channel is written dry.
    for (const float eta : out.back()) EXPECT_FALSE(written_wet(eta));
  }
}
