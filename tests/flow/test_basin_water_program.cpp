// Basins run by the qel program and checked against what the physics
// requires: a lake at rest stays at rest, a standing wave keeps the period and
// damping of its scheme, the water held is kept (at any datum, as fronts wet
// dry land) and the water balance reports it so; runs that wet and dry give
// the same datasets on one thread and on four.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

// A closed basin, bed rising from 5 m to 1 m below a level at rest, solved
// with each of the eight solvers: nothing drives any flow, the level stays
// exactly 0 through every step.
TEST(BasinWaterProgram, LakeAtRestStaysExactlyAtRestWithEverySolver) {
  const Basin b{10, 3, 100.0f, 100.0f, [](int i, int) { return 5.0f - 4.0f * static_cast<float>(i - 1) / 9.0f; }};
  for (const char* solver :
       {"GAUSS-SEIDEL", "GAUSS-SEIDEL-SOR", "BICGSTAB", "GMRES", "HYBRID", "SIP", "ICCG", "ICCGSTAB"}) {
    SCOPED_TRACE(solver);
    TempDir dir(solver);
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP 60\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.025\n"
                                              "TIME_LIST_1 1 0 0.5 0.05\nWSE_OUT_TIMES_LIST 1\nMATRIX_SOLVER ") +
                                      solver + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(diag.find("Time Step Reduced"), std::string::npos);
    EXPECT_NE(diag.find("\nntime=      30,"), std::string::npos) << diag;
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 11u);
    for (const auto& step : out)
      for (float level : step) ASSERT_EQ(level, 0.0f);
  }
}

// The first mode of a closed basin 20 km long and 10 m deep, without
// friction: a linear standing wave of period 2L/sqrt(gh). The time scheme
// alone damps it: backward Euler (two levels) by its known factor per
// period, at a period slightly lengthened, the three-level scheme hardly.
// Fitted from the level's projection on cos(pi x / L) at every output.
TEST(BasinWaterProgram, SeicheKeepsThePeriodAndDampingOfItsScheme) {
  constexpr double length = 20000.0, out_step = 72.0;
  const Basin b{80, 4, 250.0f, 250.0f, [](int, int) { return 10.0f; },
                [](int i, int) { return 0.1 * std::cos(pi * (i - 0.5) / 80.0); }};
  struct Fit {
    double decay_per_period, period, amplitude_6h;
  };
  auto fit = [&](const std::vector<std::vector<float>>& out) {
    // The projection a(t) on the mode.
    std::vector<double> a;
    for (const auto& level : out) {
      double num = 0.0, den = 0.0;
      for (int j = 1; j <= b.nj; ++j)
        for (int i = 1; i <= b.ni; ++i) {
          const double c = std::cos(pi * (b.dx * (i - 0.5)) / length);
          num += c * level[static_cast<size_t>(i - 1 + b.ni * (j - 1))];
          den += c * c;
        }
      a.push_back(num / den);
    }
    // a(t) = exp(-g t)(C cos wt + S sin wt) sampled every step d obeys
    // a(n+1) = 2 r cos(wd) a(n) - r^2 a(n-1), r = exp(-g d): the two
    // coefficients by least squares give g and w.
    double s11 = 0, s12 = 0, s22 = 0, b1 = 0, b2 = 0;
    for (size_t n = 1; n + 1 < a.size(); ++n) {
      s11 += a[n] * a[n];
      s12 += a[n] * a[n - 1];
      s22 += a[n - 1] * a[n - 1];
      b1 += a[n + 1] * a[n];
      b2 += a[n + 1] * a[n - 1];
    }
    const double det = s11 * s22 - s12 * s12;
    const double c1 = (b1 * s22 - b2 * s12) / det, c2 = (s11 * b2 - s12 * b1) / det;
    const double r = std::sqrt(-c2), theta = std::acos(c1 / (2.0 * r));
    const double gamma = -std::log(r) / out_step, omega = theta / out_step, period = 2.0 * pi / omega;
    return Fit{std::exp(-gamma * period), period, std::exp(-gamma * 6.0 * 3600.0)};
  };
  const std::string cards = "HYDRO_TIMESTEP 36\nDURATION_RUN 6\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                            "USE_WALL_FRICTION OFF\nTIME_LIST_1 1 0 6 0.02\nWSE_OUT_TIMES_LIST 1\n";
  // The pressure solver must not change the result: each Krylov solver
  // converges to the same levels, within a small part of a micrometre.
  std::vector<std::vector<float>> gmres;
  for (const char* solver : {"GMRES", "BICGSTAB"}) {
    SCOPED_TRACE(std::string("two levels, ") + solver);
    TempDir dir(solver);
    const auto result = run_basin(dir, b, cards + "WATER_BALANCE ON\nMATRIX_SOLVER " + solver + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 301u);
    if (gmres.empty()) gmres = out;
    double apart = 0.0;
    for (size_t t = 0; t < out.size(); ++t)
      for (size_t k = 0; k < out[t].size(); ++k) apart = std::max(apart, std::fabs(double(out[t][k]) - gmres[t][k]));
    EXPECT_LT(apart, 1e-6);
    const Fit f = fit(out);
    EXPECT_NEAR(f.decay_per_period, 0.838, 0.002);
    EXPECT_NEAR(f.period, 4042.8, 0.0005 * 4042.8);
    // The balance of the closed basin: round-off against its 2e8 m^3.
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    for (const char* which : {"Current", "Cumulative"}) {
      const auto errors = percent_errors(diag, which);
      EXPECT_EQ(errors.size(), 600u) << which;
      for (size_t n = 0; n < errors.size(); ++n) ASSERT_LT(std::fabs(errors[n]), 1.0) << which << " step " << n + 1;
    }
  }
  {
    SCOPED_TRACE("three levels");
    TempDir dir("three");
    const auto result = run_basin(dir, b, cards + "TEMPORAL_SCHEME THREE-LEVEL\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_GE(fit(levels(dir)).amplitude_6h, 0.98);
  }
}

// A closed basin with a tilted level, no wetting: the water it holds is kept
// from output to output, whether its datum lies at 0 or 100 m below, where a
// level held in single precision has far fewer digits for the step's change.
TEST(BasinWaterProgram, ClosedBasinKeepsItsWaterAtAnyDatum) {
  for (const double datum : {0.0, -100.0}) {
    SCOPED_TRACE(datum);
    const Basin b{10, 3, 100.0f, 100.0f,
                  [=](int i, int) { return static_cast<float>(-datum) + 3.0f + 0.2f * static_cast<float>(i); },
                  [=](int i, int) { return datum + 0.1 * std::cos(pi * (i - 0.5) / 10.0); }};
    TempDir dir(datum == 0.0 ? "zero" : "deep");
    const auto result = run_basin(dir, b,
                                  "HYDRO_TIMESTEP 30\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.025\n"
                                  "TIME_LIST_1 1 0 0.5 0.05\nWSE_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 11u);
    const double start = water(b, out.front());
    for (size_t t = 1; t < out.size(); ++t) EXPECT_NEAR(water(b, out[t]) / start, 1.0, 1e-6) << t;
  }
}

// A dam break on a dry flat bed without friction: 1 m of water west of the
// dam at x = 500 m, none east. Wetting must not create water (a dry cell,
// its level below its bed, holds none), and the wave runs out as the Ritter solution
// says: h = (2 c0 - (x - 500)/t)^2 / 9g behind a front at 500 + 2 c0 t.
TEST(BasinWaterProgram, DamBreakKeepsItsWaterAndFollowsRitter) {
  const Basin b{100, 3, 10.0f, 10.0f, [](int, int) { return 0.0f; },
                [](int i, int) { return i <= 50 ? 1.0 : -1.0; }};
  TempDir dir;
  const auto result = run_basin(dir, b,
                                "HYDRO_TIMESTEP 0.5\nDURATION_RUN 0.0166667\nBOTTOM_FRICTION_COEF_CONSTANT 0\n"
                                "USE_WALL_FRICTION OFF\nWATER_PONDING ON\n"
                                "TIME_LIST_1 1 0 0.0166667 0.00277778\nWSE_OUT_TIMES_LIST 1\n"
                                "HOT_START_TIME 0.0166667\n");
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const auto out = levels(dir);
  const auto hours = output_hours(dir);
  ASSERT_EQ(out.size(), 7u);
  ASSERT_EQ(hours.size(), 7u);
  const double film = 0.0, start = 15000.0;
  EXPECT_NEAR(water_with_film(b, out.front(), film), start, 1e-6 * start);
  const double c0 = std::sqrt(9.81);
  for (size_t k = 1; k < out.size(); ++k) {
    const double t = 3600.0 * hours[k];
    SCOPED_TRACE(t);
    // The levels written count the water of the cells written wet. The
    // cells at the tip still filling to the drying depth from their wet
    // neighbours are written dry and hold up to that depth (before such a
    // cell wetted at the drying depth it waited for half a drying depth
    // more, and the written water read the whole to 1e-5).
    int filling = 0;
    for (int i = 1; i <= b.ni; ++i)
      for (int j = 1; j <= b.nj; ++j)
        if (!written_wet(out[k][b.at(i, j)]) && 10.0 * (i - 0.5) <= 500.0 + 2.0 * c0 * t) ++filling;
    const double unwritten = start - water_with_film(b, out[k], film);
    EXPECT_GE(unwritten, -1e-5 * start);
    EXPECT_LE(unwritten, 1e-5 * start + 0.0501 * b.area() * filling) << filling;
    // Nothing beyond the front tip but the film (to round-off: a cell just
    // wet holds the drying depth).
    const double tip = 500.0 + 2.0 * c0 * t;
    for (int i = 1; i <= b.ni; ++i) {
      const double x = 10.0 * (i - 0.5);
      if (x <= tip) continue;
      for (int j = 1; j <= b.nj; ++j) {
        const float eta = out[k][static_cast<size_t>(i - 1 + b.ni * (j - 1))];
        EXPECT_TRUE(eta < -998.0f || eta <= 0.05f + 1e-4f) << i << " " << j << " " << eta;
      }
    }
    // The 0.1 m contour of the middle row: Ritter puts it (2 c0 - sqrt(0.9 g)) t
    // beyond the dam.
    if (std::fabs(t - 40.0) < 1.0 || std::fabs(t - 60.0) < 1.0) {
      int last = 0;
      for (int i = 1; i <= b.ni; ++i) {
        const float eta = out[k][static_cast<size_t>(i - 1 + b.ni)];
        if (eta > -998.0f && eta >= 0.1f) last = i;
      }
      const double ritter = (2.0 * c0 - std::sqrt(0.9 * 9.81)) * t;
      EXPECT_NEAR(10.0 * (last - 0.5) - 500.0, ritter, 0.2 * ritter);
    }
  }
  // All of it, the filling cells' included, as the restart block holds it.
  EXPECT_NEAR(held_water(b, dir.file("Hot_Start.h5")) / start, 1.0, 1e-6);
}

// A closed basin with a sloping beach, started from a tilted level: the
// shoreline moves up and down the beach. The water it holds, counted from the
// restart block (a wet cell's level with its remainder over its bed, a dry
// cell the depth it keeps), changes by less than a thousandth, and by what
// the water balance reports, under either time scheme and at any step. The
// three-level scheme lost 803 m^3 at 30 s and 4,061 m^3 at 10 s, booking a
// gain, when a cell just wetted took its carried level as its older level.
TEST(BasinWaterProgram, BeachKeepsItsWaterAsItsShoreWetsAndDries) {
  struct Case {
    const char* scheme;
    const char* dt;
    const char* hours;
  };
  const Basin b = beach();
  for (const Case c : {Case{"TWO-LEVEL", "30", "6"}, Case{"THREE-LEVEL", "30", "6"}, Case{"THREE-LEVEL", "10", "2"}}) {
    SCOPED_TRACE(std::string(c.scheme) + " dt " + c.dt);
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP ") + c.dt + "\nDURATION_RUN " + c.hours +
                                      "\nMANNINGS_N_CONSTANT 0.02\nWATER_BALANCE ON\nTEMPORAL_SCHEME " + c.scheme +
                                      "\nTIME_LIST_1 1 0 " + c.hours + " 1\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME " +
                                      c.hours + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    // The shore moved: cells wetted and dried.
    const auto out = levels(dir);
    auto wet = [](const std::vector<float>& eta) { return std::count_if(eta.begin(), eta.end(), written_wet); };
    bool moved = false;
    for (const auto& level : out) moved = moved || wet(level) != wet(out.front());
    EXPECT_TRUE(moved);
    const double start = starting_water(b), end = held_water(b, dir.file("Hot_Start.h5"));
    EXPECT_LT(std::fabs(end / start - 1.0), 1e-3) << start << " " << end;
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    EXPECT_NEAR(balance.cumulative[0], end - start, 1e-5 * start);
  }
}

// The sea rises over the crest for 2 h and fills the polder in 4 h. Wetting
// brings no water of its own: the domain gains nothing beyond what the west
// string let in (221,000 m^3 when a wetted cell took the level carried into
// it as its old level, 97,500 m^3 while a crest cell that drained below its
// bed was given back a depth of 0 as it dried). The balance reports the
// storage the restart block shows and its cumulative error as that gain.
TEST(BasinWaterProgram, OvertoppedPolderHoldsWhatTheBoundaryLetIn) {
  const Basin b = overtopping(3, 0.0);
  TempDir dir;
  const auto result = run_basin(dir, b,
                                "HYDRO_TIMESTEP 30\nDURATION_RUN 4\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n"
                                "TIME_LIST_1 1 0 4 0.5\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME 4\n" +
                                    overtopping_boundary(dir, b, 0.0));
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const auto out = levels(dir);
  ASSERT_EQ(out.size(), 9u);
  // The polder is flooded at the end.
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 33; i <= b.ni; ++i) ASSERT_GT(out.back()[static_cast<size_t>(i - 1 + b.ni * (j - 1))], -998.0f);
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  // The last report's cumulative storage, efflux, evaporation, precipitation
  // and balance: its first cumulative line counts the efflux through the
  // open boundaries, the second through every face.
  const std::string error_label = "Cumulative Water Percent Mass Error:";
  const size_t error_at = diag.rfind("\n " + error_label);
  ASSERT_NE(error_at, std::string::npos);
  const size_t faces_at = diag.rfind("\n Cumulative ", error_at - 1);
  const auto cumulative = numbers_on(diag, diag.rfind("\n Cumulative ", faces_at - 1), "Cumulative");
  ASSERT_EQ(cumulative.size(), 5u);
  const double storage = cumulative[0], efflux = cumulative[1], gain = cumulative[4];
  const auto percent_line = numbers_on(diag, error_at, error_label);
  ASSERT_EQ(percent_line.size(), 1u);
  const double percent = percent_line[0];
  const double start = starting_water(b), end = held_water(b, dir.file("Hot_Start.h5"));
  // The string let water in, and that is all the domain gained.
  EXPECT_GT(-efflux, 0.0);
  EXPECT_LT(std::fabs(gain), 1e-5 * storage);
  EXPECT_NEAR(gain, storage + efflux, 1e-3 * storage);
  EXPECT_NEAR(storage, end - start, 3e-4 * storage);  // the printed figure has four digits
  EXPECT_NEAR(percent, 100.0 * gain / storage, 1e-5);
}

// A dam break and an overtopped crest on grids above the size at which the
// cell loops run on a team of threads: one thread or four, the same
// datasets bit for bit while cells wet and dry. The diagnostic setting holds
// the steps on all four threads (the run would otherwise choose its team by
// timing, and on a busy machine that can be one thread).
TEST(BasinWaterProgram, WettingGivesTheSameDatasetsOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;
  struct Case {
    const char* name;
    Basin basin;
    std::string cards;
    double from;  // the overtopping sea's start level; NaN: no boundary
  };
  const Case cases[] = {
      {"dam break",
       Basin{400, 100, 10.0f, 10.0f, [](int, int) { return 0.0f; }, [](int i, int) { return i <= 200 ? 1.0 : -1.0; }},
       "HYDRO_TIMESTEP 0.5\nDURATION_RUN 0.00277778\nBOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\n"
       "WATER_PONDING ON\nTIME_LIST_1 1 0 0.00277778 0.00138889\n",
       std::nan("")},
      {"overtopping", overtopping(600, 0.6),
       "HYDRO_TIMESTEP 30\nDURATION_RUN 0.125\nMANNINGS_N_CONSTANT 0.025\nTIME_LIST_1 1 0 0.125 0.0625\n", 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.basin.ni * c.basin.nj, 32768);
    std::vector<std::vector<float>> values[2];
    for (const int threads : {1, 4}) {
      TempDir dir(std::to_string(threads));
      std::string cards = c.cards + "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nNUM_THREADS " +
                          std::to_string(threads) + "\n";
      if (!std::isnan(c.from)) cards += overtopping_boundary(dir, c.basin, c.from);
      const auto result = run_basin(dir, c.basin, cards);
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const std::string file = dir.file("run_sol.h5");
      for (const std::string& name : h5::children(file, "/Simulation"))
        values[threads == 1 ? 0 : 1].push_back(h5::values<float>(file, "/Simulation/" + name + "/Values"));
      // Cells wet during the run: the fronts moved.
      const auto level = levels(dir);
      auto wet = [](const std::vector<float>& eta) { return std::count_if(eta.begin(), eta.end(), [](float e) { return e > -998.0f; }); };
      EXPECT_GT(wet(level.back()), wet(level.front()) + 100) << threads;
    }
    ASSERT_GE(values[0].size(), 2u);
    ASSERT_EQ(values[1].size(), values[0].size());
    for (size_t k = 0; k < values[0].size(); ++k) {
      ASSERT_EQ(values[0][k].size(), values[1][k].size());
      EXPECT_EQ(std::memcmp(values[0][k].data(), values[1][k].data(), values[0][k].size() * sizeof(float)), 0) << k;
    }
  }
}
