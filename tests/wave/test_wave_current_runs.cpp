// Waves on a current, run through the program: a swell of one frequency
// marching over a flat bed while a current along the march grows linearly
// from 0 at the offshore column. Wave action is kept, E (cg + U) / sigma
// constant along the march, with sigma = om - k U and k the root of the
// Doppler relation solved apart from the model; in deep water (where the
// march may jump over columns) as in shallow water, up to currents close to
// blocking.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/wave_cases.h"
#include "wave/doppler_root.h"
#include "wave/wave_fixture.h"

using qel::test::qel_program;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

// A flat bed of ni x nj cells of dx, depth(i, j); a swell of frequency fp
// between two calm neighbours fp -/+ df, of height hs, all its energy in the
// direction bin along the march (bin 18 of 35, 5 degrees a bin); a current
// along x growing linearly from 0 in column 1 to u_end in column ni.
// `akap` is the diffraction coefficient (0: no diffraction and no angular
// diffusion, so that the swell keeps its one direction); `threads` the
// option iproc.
struct CurrentCase {
  std::string what;
  std::function<float(int, int)> depth;
  float u_end = 0.0f;
  double tolerance = 0.005;  // of the height against wave action
  float dx = 10.0f;
  float fp = 0.25f, df = 0.01f, hs = 0.1f;
  int ni = 101, nj = 7;
  std::string akap = "0.0";
  int threads = 1;
};

// The current of column i as the model reads it from the file.
float current_of(const CurrentCase& c, int i) {
  return std::stof(std::to_string(c.u_end * static_cast<float>(i - 1) / static_cast<float>(c.ni - 1)));
}

void write_current_case(const TempDir& dir, const CurrentCase& c) {
  // Propagation along the march, a current field, the XMDF output.
  dir.write("case.sim", qel::test::sim_text({{"OPTS", "options.std"}, {"DEP", "depth.dat"},
                                             {"CURR", "current.dat"}, {"SPEC", "spectra.eng"}}));
  dir.write("options.std", "1 1 0 0 0 0 0 0 0 0 " + c.akap + " 0.0 0.5 0.3 0 0 0 0 0 0 0 1 " +
                               std::to_string(c.threads) + " 0 0\n");
  dir.write("depth.dat", qel::test::depth_text(c.ni, c.nj, c.dx, c.depth));
  std::string current = std::to_string(c.ni) + " " + std::to_string(c.nj) + "\n1\n";
  for (int j = 1; j <= c.nj; ++j) {
    for (int i = 1; i <= c.ni; ++i) current += " " + std::to_string(current_of(c, i)) + " 0";
    current += "\n";
  }
  dir.write("current.dat", current);
  const double density = std::pow(c.hs / 4.0, 2) / (5.0 * 3.14159265358979 / 180.0 * c.df);
  std::string spectrum = "3 35\n" + std::to_string(c.fp - c.df) + " " + std::to_string(c.fp) + " " +
                         std::to_string(c.fp + c.df) + "\n1 0 0 " + std::to_string(c.fp) + " 0\n";
  for (int f = 1; f <= 3; ++f) {
    for (int m = 1; m <= 35; ++m) spectrum += f == 2 && m == 18 ? " " + std::to_string(density) : " 0";
    spectrum += "\n";
  }
  dir.write("spectra.eng", spectrum);
}

// The action flux of a height at depth h on a current u along the waves,
// up to a constant factor.
double action_flux(double height, double om, double h, double u) {
  const double k = qel::test::doppler_root(om, h, u);
  return height * height * (qel::test::group_velocity_of(k, h) + u) / (om - k * u);
}

// The one step of each named field of the run's XMDF output.
void read_fields(const TempDir& dir, const std::vector<std::string>& names, std::vector<std::vector<float>>& fields) {
  for (const auto& name : names) {
    const auto d = qel::test::read_wave_dataset(dir.file("spectra_out.h5"), name);
    ASSERT_TRUE(d.found) << name;
    ASSERT_EQ(d.steps.size(), 1u) << name;
    fields.push_back(d.steps[0]);
  }
}

}  // namespace

// The heights of the middle row against wave action, column by column: the
// height of column i stands at its right corner line, where the current is
// the mean of columns i and i + 1 (that of column i in the last). Over deep
// water a march that jumped over the current's columns kept the heights of
// still water (at 26 m, 0.105 m where action gives 0.195 m); short of
// blocking a wave number that fell back to still water let the height fall
// where it must rise (1 m, T 12 s). With diffraction the swell spreads over
// the neighbouring directions, which a strong current turns and slows apart:
// one case with it, within a looser bound.
TEST(WaveCurrentRuns, WaveActionIsKeptUpToStrongCurrentsInDeepAndShallowWater) {
  auto flat = [](float d) { return [d](int, int) { return d; }; };
  std::vector<CurrentCase> cases = {
      // Deep water, where a march in still water jumps over columns of 25 m and more.
      {"26 m against the waves", flat(26.0f), -1.2f},
      {"24 m against the waves", flat(24.0f), -1.2f},
      {"26 m with a row of 24.9 m", [](int, int j) { return j == 2 ? 24.9f : 26.0f; }, -1.2f},
      {"50 m against the waves", flat(50.0f), -1.5f, 0.02},  // 0.37 m/s short of blocking at the end
      {"50 m along the waves", flat(50.0f), 1.5f, 0.02},
      // k h 70 at the end: a group velocity that kept growing with k h showed here.
      {"100 m against the waves", flat(100.0f), -1.5f, 0.01},
      // A current that grows by 0.003 m/s a column: the march jumps three
      // columns at a time over it, and the column at the end of a jump must
      // see the whole change of the current along it.
      {"50 m on a slow ramp", flat(50.0f), -0.3f},
      // At rest without diffraction the height stays put, deep (jumps of
      // 250 m) or not.
      {"50 m at rest", flat(50.0f), 0.0f, 0.001},
      {"10 m at rest, T 8 s", flat(10.0f), 0.0f, 0.001, 10.0f, 0.125f},
      // Shallow water up to 0.26 m/s short of blocking: T 12 s in 1 m.
      {"1 m against the waves", flat(1.0f), -1.8f, 0.02, 5.0f, 1.0f / 12.0f, 0.005f, 0.05f},
  };
  CurrentCase spreading = cases[0];
  spreading.what = "26 m with diffraction";
  spreading.akap = "1.0";
  spreading.tolerance = 0.01;
  cases.push_back(spreading);
  for (const auto& c : cases) {
    TempDir dir(std::to_string(&c - cases.data()));
    write_current_case(dir, c);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << c.what << "\n" << result.output;
    const auto height = qel::test::read_wave_dataset(dir.file("spectra_out.h5"), "Height");
    ASSERT_EQ(height.steps.size(), 1u) << c.what;
    ASSERT_EQ(height.steps[0].size(), static_cast<std::size_t>(c.ni * c.nj)) << c.what;
    const int j = 4;
    const double om = 2.0 * 3.14159265358979 * c.fp, h = c.depth(1, j);
    auto action = [&](int i) {
      const double u = i < c.ni ? 0.5 * (current_of(c, i) + current_of(c, i + 1)) : current_of(c, i);
      return action_flux(height.steps[0][static_cast<std::size_t>((j - 1) * c.ni + i - 1)], om, h, u);
    };
    const double first = action(1);
    for (int i = 2; i <= c.ni; ++i)
      EXPECT_NEAR(std::sqrt(action(i) / first), 1.0, c.tolerance) << c.what << ": column " << i;
  }
}

// The frequencies of a column are shared among the threads (the team runs on
// any grid here): on a current over deep water one thread and four write the
// same fields.
TEST(WaveCurrentRuns, OneAndFourThreadsWriteTheSameFields) {
  qel::test::TeamOnEveryGrid team;
  const std::vector<std::string> names = {"Height", "Period", "Direction", "Wave"};
  std::vector<std::vector<float>> fields[2];
  for (int n = 0; n < 2; ++n) {
    TempDir dir(std::to_string(n));
    CurrentCase c{"26 m against the waves", [](int, int) { return 26.0f; }, -1.2f};
    c.akap = "1.0";
    c.threads = n == 0 ? 1 : 4;
    write_current_case(dir, c);
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    ASSERT_NO_FATAL_FAILURE(read_fields(dir, names, fields[n]));
  }
  for (std::size_t k = 0; k < names.size(); ++k) EXPECT_TRUE(fields[0][k] == fields[1][k]) << names[k];
}

// A uniform current over deep water lets the march jump over columns as in
// still water: one thread and four, the frequencies of a column shared among
// the team, write the same fields. A plane bed from 40 m to 26 m, a JONSWAP
// sea of 25 frequencies with wind along x, a current of -0.5 m/s.
TEST(WaveCurrentRuns, OneAndFourThreadsWriteTheSameFieldsOnAUniformCurrent) {
  qel::test::TeamOnEveryGrid team;
  const std::vector<std::string> names = {"Height", "Period", "Direction"};
  std::vector<std::vector<float>> fields[2];
  for (int n = 0; n < 2; ++n) {
    TempDir dir("uniform" + std::to_string(n));
    qel::test::write_beach_case(dir.dir(), qel::test::deep_current_case(101, -0.5f, 0.0f, n == 0 ? 1 : 4));
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    ASSERT_NO_FATAL_FAILURE(read_fields(dir, names, fields[n]));
  }
  for (std::size_t k = 0; k < names.size(); ++k) EXPECT_TRUE(fields[0][k] == fields[1][k]) << names[k];
}
