// Water over a step in the bed, run by the qel program: a long wave meeting
// a shelf edge is reflected and transmitted as the jump conditions of the
// long-wave equations say (continuous level and discharge: Lamb's
// coefficients), a closed basin with a step keeps its water, and one and
// four threads give the same fields.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "output/h5_read.h"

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

namespace {

// A channel for a long wave (900 s, 2 cm, from a level boundary at its
// west end): `west` columns h1 m deep, then `east` columns h2 m deep, 3 rows
// of 50 m cells, frictionless; a ramp spreads the step over 3 columns of
// the east part, in equal falls or in equal ratios of the depths. The run
// lasts `hours` with levels every `every` hours, and the amplitudes are
// fitted from t0 to t1 s: the incident wave whole, nothing back from either
// end.
enum class Ramp { none, falls, ratios };
struct WaveChannel {
  int west, east;
  float h1, h2;
  Ramp ramp;
  double hours;
  const char* every;  // hours, as the card gives it
  double t0, t1;

  Basin basin() const {
    const WaveChannel c = *this;
    return Basin{west + east, 3, cell, cell, [c](int i, int) {
                   if (i <= c.west) return c.h1;
                   const int k = i - c.west;  // 1, 2, ... into the east part
                   if (c.ramp == Ramp::falls && k <= 3) return c.h1 - (c.h1 - c.h2) * static_cast<float>(k) / 4.0f;
                   if (c.ramp == Ramp::ratios && k <= 3)
                     return static_cast<float>(c.h1 * std::pow(double(c.h2) / c.h1, k / 4.0));
                   return c.h2;
                 }};
  }
  WaveChannel flat() const { return WaveChannel{west, east, h1, h1, Ramp::none, hours, every, t0, t1}; }
};

// Onto the shelf: 250 columns 10 m deep, then 300 h2 m deep.
WaveChannel onto_shelf(float h2, Ramp ramp) { return {250, 300, deep, h2, ramp, 3700.0 / 3600.0, "0.0138888889", 2450.0, 3600.0}; }

// Off the shelf: 250 columns 2 m deep, then 400 h2 m deep.
WaveChannel off_shelf(float h2, Ramp ramp) { return {250, 400, 2.0f, h2, ramp, 1.8, "0.005", 3800.0, 6480.0}; }

// The reflected and the transmitted wave over the incident one.
struct Waves {
  double R = 0.0, T = 0.0;
};

// The middle row's record of each column, the times in seconds.
struct Record {
  std::vector<double> t;
  std::vector<std::vector<float>> eta;
};

// Runs the channel under a scheme and step, and the same channel with a
// flat bed (once per scheme, step and channel length, kept in `flats`):
// the reflection is the run less the flat run, west of the step, the
// transmission the run east of it, fitted at gauges 5 to 14 cells from the
// step (the ramp's middle) and carried to it.
Waves wave_over_step(const TempDir& root, std::map<std::string, Record>& flats, const WaveChannel& c, int scheme,
                     double dt, const std::string& name) {
  const std::string cards =
      frictionless + scheme_card(scheme) + "HYDRO_TIMESTEP " + std::to_string(dt) + " sec\nDURATION_RUN " +
      std::to_string(c.hours) + " hrs\nDURATION_RAMP 0.25 hrs\n"
      "BOUNDARY_BEGIN\n CELLSTRING run.bid 1\n WSE_BEGIN\n  WSE_CONSTITUENTS HARMONIC\n WSE_END\n"
      " HARMONIC_BEGIN\n  HARMONIC 1440 0.02 0.0\n HARMONIC_END\nBOUNDARY_END\n"
      "TIME_LIST_1 1 0 " + std::to_string(c.hours) + " " + c.every + "\nWSE_OUT_TIMES_LIST 1\n";
  const auto run = [&](const std::string& dirname, const Basin& b) {
    RunDir dir(root, dirname);
    dir.write("run.bid", bid_text({{1, b.ni + 1, 2 * b.ni + 1}}));
    const auto result = run_basin(dir, b, cards);
    EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    Record r;
    if (result.exit_status != 0) return r;
    for (const double hour : output_hours(dir)) r.t.push_back(hour * 3600.0);
    r.eta = levels(dir);
    return r;
  };
  const Basin b = c.basin();
  const std::string key = std::to_string(scheme) + "_" + std::to_string(dt) + "_" + std::to_string(c.h1) + "_" +
                          std::to_string(c.west + c.east) + "_" + std::to_string(c.hours);
  if (!flats.count(key)) flats[key] = run(name + "_flat", c.flat().basin());
  const Record& flat = flats[key];
  const Record step = run(name, b);
  if (flat.t.empty() || step.t.empty() || flat.t.size() != step.t.size()) {
    ADD_FAILURE() << "the runs wrote no matching records";
    return {};
  }
  const bool ramp = c.ramp != Ramp::none;
  const double face = c.west * cell + (ramp ? 1.5 * cell : 0.0);
  const auto x = [&](int i) { return (i - 0.5) * cell - face; };
  std::vector<int> wg, eg;
  for (int m = 5; m <= 14; ++m) {
    wg.push_back(c.west + 1 - m);
    eg.push_back(c.west + (ramp ? 3 : 0) + m);
  }
  const auto record = [&](const Record& r, int i, const Record* less) {
    std::vector<double> t, y;
    for (size_t n = 0; n < r.t.size(); ++n) {
      if (r.t[n] < c.t0 || r.t[n] > c.t1) continue;
      t.push_back(r.t[n]);
      const size_t k = b.at(i, 2);
      y.push_back(r.eta[n][k] - (less ? less->eta[n][k] : 0.0f));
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
  return {carried_to_face(xw, aw) / incident, carried_to_face(xe, ae) / incident};
}

// Lamb's coefficients for a wave from depth h1 onto h2 (|R|: going off a
// shelf the reflection has the opposite sign) and the energy flux kept.
void expect_lamb(const Waves& w, float h1, float h2, double r_bar) {
  const double c1 = std::sqrt(g * h1), c2 = std::sqrt(g * h2);
  const double lamb_R = std::fabs(c1 - c2) / (c1 + c2), lamb_T = 2.0 * c1 / (c1 + c2);
  EXPECT_NEAR(w.R / lamb_R, 1.0, r_bar) << "R " << w.R << " against " << lamb_R;
  EXPECT_NEAR(w.T / lamb_T, 1.0, 0.02) << "T " << w.T << " against " << lamb_T;
  EXPECT_NEAR(w.R * w.R + w.T * w.T * c2 / c1, 1.0, 0.02) << "energy flux";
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
// to the same bounds. At a ratio of 1.25 (h2 = 8 m) three levels reflected
// 6 to 7.5 % too strongly while the face form's time term held one and a
// half times the wave's inertia.
TEST(DepthStepProgram, LongWaveOverAStepIsReflectedAndTransmittedAsTheJumpConditionsSay) {
  struct Row {
    float h2;
    bool ramp;
    int levels;
    double dt;
  };
  const Row rows[] = {
      {6.0f, false, 3, 2.0}, {4.0f, false, 2, 5.0},  {4.0f, true, 2, 5.0},
      {2.0f, false, 2, 5.0}, {6.0f, false, 3, 25.0}, {2.0f, false, 3, 25.0}, {8.0f, false, 3, 2.0},
      {8.0f, false, 3, 5.0},
  };
  TempDir root;
  std::map<std::string, Record> flats;
  for (const Row& row : rows) {
    const std::string name = std::to_string(static_cast<int>(row.h2)) + (row.ramp ? "ramp" : "step") + "_" +
                             std::to_string(row.levels) + "_" + std::to_string(static_cast<int>(row.dt));
    SCOPED_TRACE(name);
    const WaveChannel c = onto_shelf(row.h2, row.ramp ? Ramp::falls : Ramp::none);
    expect_lamb(wave_over_step(root, flats, c, row.levels, row.dt, name), c.h1, c.h2, 0.05);
  }
}

// The same wave going off a shelf 2 m deep (250 columns) into 10 or 5 m
// (400 columns), at an abrupt step and over a ramp of three columns in
// equal ratios of the depths (2.99, 4.47, 6.69 m onto 10 m), held to the
// same bounds at Courant numbers 0.4, 1 and 5 on the deep side (two levels
// at Courant 5 damp the wave on its way to the gauges: T 1.8 % short and
// the energy flux 3 % short over the ramp as over the step). The cells
// beside a step that takes the face-momentum form took the mean of the two
// levels at the face in their pressure gradients, where the form's series
// of conductances puts the level near the deep cell's (a sixth of the step
// from it at a ratio of 5): the shallow cell's gradient was too weak, and
// a wave coming from the shallow side was reflected 6 to 8 % too weakly
// (2 to 10 m: R 0.353 against 0.382 at Courant 0.4 under three levels, the
// energy flux 5 % short).
TEST(DepthStepProgram, LongWaveOffAShelfIsReflectedAndTransmittedAsTheJumpConditionsSay) {
  struct Row {
    float h2;
    Ramp ramp;
    int levels;
    double dt;
  };
  const Row rows[] = {
      {10.0f, Ramp::none, 3, 2.0},
      {5.0f, Ramp::none, 2, 5.0},
      {10.0f, Ramp::ratios, 2, 5.0},
      {10.0f, Ramp::none, 3, 25.0},
  };
  TempDir root;
  std::map<std::string, Record> flats;
  for (const Row& row : rows) {
    const std::string name = std::to_string(static_cast<int>(row.h2)) + (row.ramp == Ramp::none ? "step" : "ramp") +
                             "_" + std::to_string(row.levels) + "_" + std::to_string(static_cast<int>(row.dt));
    SCOPED_TRACE(name);
    const WaveChannel c = off_shelf(row.h2, row.ramp);
    expect_lamb(wave_over_step(root, flats, c, row.levels, row.dt, name), c.h1, c.h2, 0.05);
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

namespace {

// The period of the gravest seiche of a closed channel whose depth stands
// in steps of `dx` m (depths[0] at the west wall): the lowest root of
// (g h eta')' + w^2 eta = 0 with eta and h eta' continuous at each step and
// h eta' = 0 at both walls, carried across each step exactly.
double stairs_eigenperiod(const std::vector<double>& depths, double dx) {
  const auto flux_at_east_wall = [&](double w) {
    double eta = 1.0, q = 0.0;  // q = h eta'
    for (const double h : depths) {
      const double k = w / std::sqrt(g * h), c = std::cos(k * dx), s = std::sin(k * dx);
      const double e = eta * c + q / (h * k) * s;
      q = -h * k * eta * s + q * c;
      eta = e;
    }
    return q;
  };
  double w0 = 1e-4, q0 = flux_at_east_wall(w0);
  for (double w1 = w0 * 1.01;; w0 = w1, w1 *= 1.01) {
    const double q1 = flux_at_east_wall(w1);
    if ((q0 < 0.0) != (q1 < 0.0)) {
      for (int n = 0; n < 80; ++n) {
        const double wm = 0.5 * (w0 + w1), qm = flux_at_east_wall(wm);
        if ((qm < 0.0) == (q1 < 0.0)) w1 = wm;
        else w0 = wm;
      }
      return 2.0 * pi / (0.5 * (w0 + w1));
    }
    q0 = q1;
  }
}

// The period of a record from its zero crossings (linear between outputs):
// twice the mean time between the first and the last.
double crossing_period(const std::vector<double>& t, const std::vector<double>& y) {
  std::vector<double> crossings;
  for (size_t n = 1; n < t.size(); ++n)
    if ((y[n - 1] < 0.0) != (y[n] < 0.0)) crossings.push_back(t[n - 1] + (t[n] - t[n - 1]) * y[n - 1] / (y[n - 1] - y[n]));
  if (crossings.size() < 3) return 0.0;
  return 2.0 * (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

// A closed frictionless channel of `columns` columns of `dx` m, 3 rows,
// column i `depth(i)` m deep, its level 1 cm cos(pi x / L) at the centres.
Basin seiche_basin(int columns, float dx, const std::function<float(int)>& depth) {
  Basin b{columns, 3, dx, dx, [=](int i, int) { return depth(i); }};
  b.level = [=](int i, int) { return 0.01 * std::cos(pi * (i - 0.5) / columns); };
  return b;
}

// The seiche's period from the level difference of the end columns' middle
// cells.
template <class Dir>
double seiche_period(const Dir& dir, const Basin& b) {
  std::vector<double> t, y;
  for (const double hour : output_hours(dir)) t.push_back(hour * 3600.0);
  for (const auto& eta : levels(dir)) y.push_back(double(eta[b.at(1, 2)]) - eta[b.at(b.ni, 2)]);
  return crossing_period(t, y);
}

}  // namespace

// The terraced bed: 12 columns of 200 m, 2 x 1.3^k m deep (k = 0 ... 11),
// every face a step of 0.3 of the shallower depth.
float terrace(int i) { return static_cast<float>(2.0 * std::pow(1.3, i - 1)); }

// A seiche over the terraced bed rings at the eigenperiod of the stairs
// (600 s) under either scheme and at any step, as does one over a line of
// depths 1 to 20 m (20 columns of 100 m, the face-momentum form on the
// faces up to 8 m) and one over the terraces of a 2dm mesh of 200 m
// squares: within 2 % (3 % at 20 s, where a flat basin of 12 columns rings
// 3.7 % slow under either scheme), and the three-level period within 1 % of
// the two-level one. The form replaced the cells' old momentum in the
// face's time term with the face's old discharge in both of the three-level
// scheme's slots, so that the term read tcoef1 (q - q1) / dt, one and a
// half times the wave's inertia: the terraced basin rang at 737 to 745 s
// (+23 to +24 %) under three levels at steps of 1 to 20 s, the line at
// +7.6 %. The water is kept to round-off.
TEST(DepthStepProgram, SeicheOverATerracedBedRingsAtTheStairsEigenperiod) {
  struct Bed {
    const char* name;
    int columns;
    float dx;
    std::function<float(int)> depth;
  };
  const Bed beds[] = {
      {"terraces", 12, 200.0f, terrace},
      {"line", 20, 100.0f, [](int i) { return static_cast<float>(i); }},
  };
  struct Row {
    int bed;
    int levels;
    double dt;
  };
  std::vector<Row> rows;
  for (double dt : {1.0, 2.0, 10.0, 20.0})
    for (int scheme : {2, 3}) rows.push_back({0, scheme, dt});
  for (int scheme : {2, 3}) rows.push_back({1, scheme, 5.0});
  TempDir root;
  double two_level = 0.0;  // the period of the row before, on two levels
  for (const Row& row : rows) {
    const Bed& bed = beds[row.bed];
    const std::string name = std::string(bed.name) + "_" + std::to_string(row.levels) + "_" +
                             std::to_string(static_cast<int>(row.dt));
    SCOPED_TRACE(name);
    RunDir dir(root, name);
    const Basin b = seiche_basin(bed.columns, bed.dx, bed.depth);
    const auto result = run_basin(dir, b,
                                  frictionless + scheme_card(row.levels) + "HYDRO_TIMESTEP " + std::to_string(row.dt) +
                                      " sec\nDURATION_RUN 0.75 hrs\nHOT_START_TIME 0.75\n"
                                      "TIME_LIST_1 1 0 0.75 0.003\nWSE_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    std::vector<double> depths;
    for (int i = 1; i <= bed.columns; ++i) depths.push_back(bed.depth(i));
    const double reference = stairs_eigenperiod(depths, bed.dx), period = seiche_period(dir, b);
    EXPECT_NEAR(period / reference, 1.0, row.dt > 10.0 ? 0.03 : 0.02) << "period " << period << " s against " << reference;
    if (row.levels == 2) two_level = period;
    else EXPECT_NEAR(period / two_level, 1.0, 0.01) << "period " << period << " s, on two levels " << two_level;
    const double start = starting_water(b);
    const double end = held_water(b, dir.file("Hot_Start.h5")) + three_level_share(b, dir.file("Hot_Start.h5"));
    EXPECT_NEAR(end / start - 1.0, 0.0, 1e-10) << end - start << " m^3";
  }
  // The terraces on the mesh: its nodes on the column edges, 2 x 1.3^(k -
  // 1/2) m deep between columns k and k + 1 and the wall columns' depths at
  // the walls, each square the mean of its corners; the level at the nodes.
  const int columns = 12;
  const auto node_depth = [](int i) { return i == 0 ? 2.0 : i == columns ? 2.0 * std::pow(1.3, 11) : 2.0 * std::pow(1.3, i - 0.5); };
  std::vector<double> depths;
  for (int i = 1; i <= columns; ++i) depths.push_back(0.5 * (node_depth(i - 1) + node_depth(i)));
  const double reference = stairs_eigenperiod(depths, 200.0);
  for (int scheme : {2, 3}) {
    SCOPED_TRACE("mesh, " + std::to_string(scheme) + " levels");
    RunDir dir(root, "mesh_" + std::to_string(scheme));
    std::ostringstream mesh, level;
    mesh << "MESH2D\n";
    const auto node = [](int i, int j) { return 1 + i + j * (columns + 1); };
    for (int j = 0, e = 0; j < 3; ++j)
      for (int i = 0; i < columns; ++i)
        mesh << "E4Q " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' '
             << node(i, j + 1) << " 1\n";
    mesh.precision(12);
    level.precision(12);
    level << "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND " << 4 * (columns + 1) << "\nNC " << 3 * columns
          << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
    for (int j = 0; j <= 3; ++j)
      for (int i = 0; i <= columns; ++i) {
        mesh << "ND " << node(i, j) << ' ' << 200 * i << ' ' << 200 * j << ' ' << node_depth(i) << "\n";
        level << 0.01 * std::cos(pi * i / columns) << "\n";
      }
    dir.write("mesh.2dm", mesh.str());
    dir.write("ic.dat", level.str() + "ENDDS\n");
    dir.write("run.qelcards", "GRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + frictionless +
                                  scheme_card(scheme) +
                                  "HYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.75 hrs\nTIME_LIST_1 1 0 0.75 0.003\n"
                                  "WSE_OUT_TIMES_LIST 1\nWATER_BALANCE ON\nINITIAL_CONDITION_FILE ic.dat\nEND_PARAMETERS\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    std::vector<double> t, y;
    for (const double hour : output_hours(dir)) t.push_back(hour * 3600.0);
    for (const auto& eta : levels(dir)) y.push_back(double(eta[node(0, 1) - 1]) - eta[node(columns, 1) - 1]);
    const double period = crossing_period(t, y);
    EXPECT_NEAR(period / reference, 1.0, 0.02) << "period " << period << " s against " << reference;
    EXPECT_LT(std::fabs(last_balance(read_file(dir.file("QEL_DIAG.txt"))).percent), 1e-6);
  }
}

// A three-level run of the terraced basin continued from its hot-start
// file at 0.25 h ends as the whole run: the faces' older fluxes, which the
// steps faces read, are in the restart state.
TEST(DepthStepProgram, TerracedThreeLevelSeicheContinuesBitForBit) {
  TempDir root;
  const RunDir whole(root, "whole"), second(root, "second");
  Basin b = seiche_basin(12, 200.0f, terrace);
  const std::string cards = frictionless + scheme_card(3) + "HYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.5 hrs\n"
                            "TIME_LIST_1 1 0 0.5 0.25\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
  const auto first = run_basin(whole, b, cards + "HOT_START_TIME 0.25\n");
  ASSERT_EQ(first.exit_status, 0) << first.output.substr(first.output.size() > 2000 ? first.output.size() - 2000 : 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
  b.level = nullptr;
  const auto next = run_basin(second, b, cards + "INITIAL_CONDITION_FILE restart.h5\n");
  ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
  expect_same_last_outputs(whole, second, {"Water_Elevation", "Current_Velocity"});
}

// A three-level hot start written before the faces' older fluxes were kept
// holds none (nor, older still, the list of its block's fields): it is
// read, its continuation starts them from the old fluxes, as after a
// two-level step, and rings on as the whole run does.
TEST(DepthStepProgram, ThreeLevelHotStartWithoutOlderFaceFluxesContinuesTheSeiche) {
  TempDir root;
  const RunDir whole(root, "whole"), second(root, "second");
  Basin b = seiche_basin(12, 200.0f, terrace);
  const std::string cards = frictionless + scheme_card(3) + "HYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.5 hrs\n"
                            "TIME_LIST_1 1 0 0.5 0.25\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
  const auto first = run_basin(whole, b, cards + "HOT_START_TIME 0.25\n");
  ASSERT_EQ(first.exit_status, 0) << first.output.substr(first.output.size() > 2000 ? first.output.size() - 2000 : 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
  {
    h5::Handle f(H5Fopen(second.file("restart.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
    ASSERT_GE(H5Ldelete(f.get(), "/Restart/Flow/flux2", H5P_DEFAULT), 0);
    ASSERT_GE(H5Ldelete(f.get(), "/Restart/Flow/field_list", H5P_DEFAULT), 0);
  }
  b.level = nullptr;
  const auto next = run_basin(second, b, cards + "INITIAL_CONDITION_FILE restart.h5\n");
  ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
  const auto a = dataset_steps(whole, "Water_Elevation"), c = dataset_steps(second, "Water_Elevation");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(c.empty());
  ASSERT_EQ(a.back().size(), c.back().size());
  float largest = 0.0f;
  for (size_t n = 0; n < a.back().size(); ++n) largest = std::max(largest, std::fabs(a.back()[n] - c.back()[n]));
  EXPECT_EQ(largest, 0.0f);
}
