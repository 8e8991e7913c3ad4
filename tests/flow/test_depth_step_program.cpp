// Water over a step in the bed, run by the qel program: a long wave meeting
// a shelf edge is reflected and transmitted as the jump conditions of the
// long-wave equations say (continuous level and discharge: Lamb's
// coefficients), a closed basin with a step keeps its water, and one and
// four threads give the same fields.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"

using namespace qel::test;

namespace {

constexpr float cell = 50.0f;   // m
constexpr float deep = 10.0f;   // m, the channel west of the step
constexpr double g = 9.81;

// A channel of `west` columns `deep` m deep and `east` columns `h2` m deep,
// 3 rows of 50 m cells; a ramp spreads the step over 3 columns of the east
// part, in equal falls; `reversed` mirrors it (shallow in the west).
Basin step_channel(int west, int east, float h2, bool ramp, bool reversed = false) {
  const int ni = west + east;
  return Basin{ni, 3, cell, cell, [=](int i, int) {
                 const int c = reversed ? ni + 1 - i : i;
                 if (c <= west) return deep;
                 const int k = c - west;  // 1, 2, ... into the east part
                 if (ramp && k <= 3) return deep - (deep - h2) * static_cast<float>(k) / 4.0f;
                 return h2;
               }};
}

std::string scheme_card(int levels) {
  return levels == 3 ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "TEMPORAL_SCHEME TWO-LEVEL\n";
}

const std::string frictionless = "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\n";

// The amplitude of the 900 s harmonic of a gauge's record within a window
// (least squares with a mean).
double amplitude(const std::vector<double>& t, const std::vector<double>& y) {
  const double w = 2.0 * pi / 900.0;
  double m[3][4] = {};
  for (size_t n = 0; n < t.size(); ++n) {
    const double f[3] = {std::cos(w * t[n]), std::sin(w * t[n]), 1.0};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += f[r] * f[c];
      m[r][3] += f[r] * y[n];
    }
  }
  for (int p = 0; p < 3; ++p)
    for (int r = p + 1; r < 3; ++r) {
      const double q = m[r][p] / m[p][p];
      for (int c = p; c < 4; ++c) m[r][c] -= q * m[p][c];
    }
  double x[3];
  for (int r = 2; r >= 0; --r) {
    double s = m[r][3];
    for (int c = r + 1; c < 3; ++c) s -= m[r][c] * x[c];
    x[r] = s / m[r][r];
  }
  return std::hypot(x[0], x[1]);
}

// The amplitudes at gauges a distance x from the face, carried to it: the
// line of their logarithms at x = 0.
double carried_to_face(const std::vector<double>& x, const std::vector<double>& a) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(x.size());
  for (size_t k = 0; k < x.size(); ++k) {
    const double y = std::log(a[k]);
    sx += x[k];
    sy += y;
    sxx += x[k] * x[k];
    sxy += x[k] * y;
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return std::exp((sy - slope * sx) / n);
}

}  // namespace

// A long wave (900 s, 2 cm, from a level boundary at the west end of a
// frictionless channel 10 m deep) meets a step down to h2 at x = 12.5 km:
// the reflection (the run less the same run over a flat bed, west of the
// step) and the transmission (east of it), fitted at gauges 5 to 14 cells
// from the step before any wave returns from either end and carried to
// the step, are Lamb's, R = (c1 - c2)/(c1 + c2) and T = 2 c1/(c1 + c2),
// within 5 % and 2 %, and the energy flux R^2 + T^2 c2/c1 is kept within
// 2 %, at Courant numbers 0.4, 1 and 5 on the deep side (steps of 2, 5 and
// 25 s). The momentum interpolation's velocity form passed (h1 + h2)^2 /
// (4 h1 h2) times the discharge across the step and reflected the wave
// too strongly, worse as the step fell (h2 = 6 m: R 0.161 against 0.127 at
// 2 s under three levels; h2 = 4 m: 0.305 there, 0.248 at 5 s under two
// levels, against 0.225). The same step spread over a 3-cell ramp is held
// to the same bounds.
TEST(DepthStepProgram, LongWaveOverAStepIsReflectedAndTransmittedAsTheJumpConditionsSay) {
  struct Row {
    float h2;
    bool ramp;
    int levels;
    double dt;
  };
  const Row rows[] = {
      {6.0f, false, 3, 2.0}, {4.0f, false, 2, 5.0},  {4.0f, true, 2, 5.0},
      {2.0f, false, 2, 5.0}, {6.0f, false, 3, 25.0}, {2.0f, false, 3, 25.0},
  };
  constexpr int west = 250, east = 300;
  const double hours = 3700.0 / 3600.0;
  const auto cards = [&](const Row& r) {
    return frictionless + scheme_card(r.levels) + "HYDRO_TIMESTEP " + std::to_string(r.dt) +
           " sec\nDURATION_RUN " + std::to_string(hours) + " hrs\nDURATION_RAMP 0.25 hrs\n"
           "BOUNDARY_BEGIN\n CELLSTRING run.bid 1\n WSE_BEGIN\n  WSE_CONSTITUENTS HARMONIC\n WSE_END\n"
           " HARMONIC_BEGIN\n  HARMONIC 1440 0.02 0.0\n HARMONIC_END\nBOUNDARY_END\n"
           "TIME_LIST_1 1 0 " + std::to_string(hours) + " 0.0138888889\nWSE_OUT_TIMES_LIST 1\n";
  };
  TempDir root;
  // The middle row's record of each column, the times in seconds.
  struct Record {
    std::vector<double> t;
    std::vector<std::vector<float>> eta;
  };
  const auto run = [&](const std::string& name, const Basin& b, const std::string& c) {
    RunDir dir(root, name);
    dir.write("run.bid", bid_text({{1, b.ni + 1, 2 * b.ni + 1}}));
    const auto result = run_basin(dir, b, c);
    EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    Record r;
    if (result.exit_status != 0) return r;
    for (const double hour : output_hours(dir)) r.t.push_back(hour * 3600.0);
    r.eta = levels(dir);
    return r;
  };
  const double t0 = 2450.0, t1 = 3600.0;  // the incident wave whole, nothing back from either end
  std::map<std::pair<int, double>, Record> flats;  // the flat runs, by scheme and step
  for (const Row& row : rows) {
    const std::string name = std::to_string(static_cast<int>(row.h2)) + (row.ramp ? "ramp" : "step") + "_" +
                             std::to_string(row.levels) + "_" + std::to_string(static_cast<int>(row.dt));
    SCOPED_TRACE(name);
    const Basin b = step_channel(west, east, row.h2, row.ramp);
    const auto key = std::make_pair(row.levels, row.dt);
    if (!flats.count(key)) flats[key] = run(name + "_flat", step_channel(west, east, deep, false), cards(row));
    const Record& flat = flats[key];
    const Record step = run(name, b, cards(row));
    if (flat.t.empty() || step.t.empty() || flat.t.size() != step.t.size()) {
      ADD_FAILURE() << "the runs wrote no matching records";
      continue;
    }
    // Distances from the step (the ramp's middle) of the centre of column i.
    const double face = west * cell + (row.ramp ? 1.5 * cell : 0.0);
    const auto x = [&](int i) { return (i - 0.5) * cell - face; };
    std::vector<int> wg, eg;
    for (int m = 5; m <= 14; ++m) {
      wg.push_back(west + 1 - m);
      eg.push_back(west + (row.ramp ? 3 : 0) + m);
    }
    const auto record = [&](const Record& r, int i, const Record* less) {
      std::vector<double> t, y;
      for (size_t n = 0; n < r.t.size(); ++n) {
        if (r.t[n] < t0 || r.t[n] > t1) continue;
        t.push_back(r.t[n]);
        const size_t c = b.at(i, 2);
        y.push_back(r.eta[n][c] - (less ? less->eta[n][c] : 0.0f));
      }
      return amplitude(t, y);
    };
    std::vector<double> xi, ai, xw, aw, xe, ae;
    for (int i : wg) {
      xi.push_back(x(i));
      ai.push_back(record(flat, i, nullptr));
      xw.push_back(x(i));
      aw.push_back(record(step, i, &flat));
    }
    for (int i : eg) {
      xi.push_back(x(i));
      ai.push_back(record(flat, i, nullptr));
      xe.push_back(x(i));
      ae.push_back(record(step, i, nullptr));
    }
    const double incident = carried_to_face(xi, ai);
    const double R = carried_to_face(xw, aw) / incident, T = carried_to_face(xe, ae) / incident;
    const double c1 = std::sqrt(g * deep), c2 = std::sqrt(g * row.h2);
    const double lamb_R = (c1 - c2) / (c1 + c2), lamb_T = 2.0 * c1 / (c1 + c2);
    EXPECT_NEAR(R / lamb_R, 1.0, 0.05) << "R " << R << " against " << lamb_R;
    EXPECT_NEAR(T / lamb_T, 1.0, 0.02) << "T " << T << " against " << lamb_T;
    EXPECT_NEAR(R * R + T * T * c2 / c1, 1.0, 0.02) << "energy flux";
  }
}

// A closed basin with a step (80 x 3 cells of 50 m, 10 m deep in the west
// half, 3 m in the east) and a seiche (0.2 m cos(pi x / L)) keeps its water
// to round-off under either scheme: the face form of the step passes to the
// cells beside it what it takes from the other.
TEST(DepthStepProgram, ClosedBasinWithAStepKeepsItsWater) {
  for (int scheme : {2, 3}) {
    SCOPED_TRACE(scheme);
    TempDir dir(std::to_string(scheme));
    Basin b = step_channel(40, 40, 3.0f, false);
    b.level = [](int i, int) { return 0.2 * std::cos(pi * (i - 0.5) / 80.0); };
    const auto result = run_basin(dir, b,
                                  scheme_card(scheme) +
                                      "HYDRO_TIMESTEP 20 sec\nDURATION_RUN 2 hrs\nHOT_START_TIME 2\n"
                                      "TIME_LIST_1 1 0 2 1\nWSE_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto out = levels(dir);
    ASSERT_EQ(out.size(), 3u);
    double swing = 0.0;  // the seiche still moves
    for (int i = 1; i <= b.ni; ++i) swing = std::max(swing, std::fabs(double(out[2][b.at(i, 2)]) - out[0][b.at(i, 2)]));
    EXPECT_GT(swing, 0.01);
    const double start = starting_water(b);
    const double end = held_water(b, dir.file("Hot_Start.h5")) + three_level_share(b, dir.file("Hot_Start.h5"));
    EXPECT_NEAR(end / start - 1.0, 0.0, 1e-9) << end - start << " m^3";
  }
}

// One and four threads (the loops of this small grid on the team) write the
// same fields for the ramp channel onto the shelf.
TEST(DepthStepProgram, StepChannelIsTheSameOnOneAndFourThreads) {
  const TeamOnEveryGrid team;
  TempDir root;
  std::vector<std::vector<float>> fields[2];
  for (int run = 0; run < 2; ++run) {
    const std::string threads = run == 0 ? "1" : "4";
    RunDir dir(root, threads);
    const Basin b = step_channel(100, 100, 2.0f, true);
    dir.write("run.bid", bid_text({{1, 201, 401}, {200, 400, 600}}));
    const auto result = run_basin(
        dir, b,
        "NUM_THREADS " + threads + "\nHYDRO_TIMESTEP 20 sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 0.5 hrs\n"
        "BOUNDARY_BEGIN\n CELLSTRING run.bid 1\n FLUX_BEGIN\n  FLUX_VALUE 150\n FLUX_END\nBOUNDARY_END\n"
        "BOUNDARY_BEGIN\n CELLSTRING run.bid 2\n WSE_BEGIN\n  WSE_CONSTANT 0.0\n WSE_END\nBOUNDARY_END\n"
        "TIME_LIST_1 1 0 1 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"),
              std::string::npos);
    fields[run] = solution_values(dir);
  }
  expect_same_values(fields[0], fields[1]);
}
