// The cases of examples/, written from docs/cards-and-files.md and
// docs/wave-inputs.md alone, run as a modeller runs them: without a warning,
// their water kept to the round-off of the balance, the salt between its
// inputs, the sand's books closed and the wave datasets written. The tests
// shorten the harbour and the coupled bay (the examples run a tidal day).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

namespace h5 = qel::test::h5;

// The example's files copied into `dir`; its card file with `from` replaced
// by `to` (when given).
void copy_example(const qel::test::TempDir& dir, const std::string& example, const std::vector<std::string>& files,
                  const std::string& cards, const std::string& from = {}, const std::string& to = {}) {
  const std::string source = std::string(QEL_SOURCE_DIR) + "/examples/" + example + "/";
  for (const std::string& name : files) std::filesystem::copy_file(source + name, dir.file(name));
  std::string text = read_file(source + cards);
  if (!from.empty()) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::ofstream(dir.file(cards)) << text;
}

// The last figure of a balance line of the diagnostic file ("Cumulative
// Water Percent Mass Error:"), in percent.
double last_figure(const std::string& diag, const std::string& label) {
  const size_t at = diag.rfind(label);
  if (at == std::string::npos) return NAN;
  return std::strtod(diag.c_str() + at + label.size(), nullptr);
}

// The values of every step of a dataset, null values left out.
std::vector<float> written(const std::string& file, const std::string& dataset) {
  std::vector<float> v = h5::values<float>(file, dataset + "/Values");
  v.erase(std::remove(v.begin(), v.end(), -999.0f), v.end());
  return v;
}

}  // namespace

// A harbour basin on a telescoping grid: the sea's tides at 32 ppt on the
// west column and a fresh river of 15 m^3/s at the east end, both cell
// strings of an XMDF file written with h5py, a south-west wind from curve
// files, salt from 30 ppt. Its 25 h as the example runs them: within the
// run the cumulative error wanders past 1e-6 % and back (-1.0e-6 % at 6 h,
// 1.3e-8 % at 25 h; the build before -5.5e-7 % and 4.7e-8 %).
TEST(Examples, HarbourKeepsItsWaterAndItsSaltBetweenTheSeaAndTheRiver) {
  qel::test::TempDir dir;
  copy_example(dir, "harbour", {"harbour.tel", "harbour_strings.h5", "wspd.xys", "wdir.xys"}, "harbour.qelcards");
  const auto result = run_program(qel_program(), {dir.file("harbour.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.find("WARNING"), std::string::npos) << result.output;
  const double water = last_figure(read_file(dir.file("QEL_DIAG.txt")), "Cumulative Water Percent Mass Error:");
  EXPECT_LE(std::fabs(water), 1e-6) << "percent";

  const auto salt = written(dir.file("harbour_sol.h5"), "/Simulation/Salinity");
  ASSERT_FALSE(salt.empty());
  const auto [low, high] = std::minmax_element(salt.begin(), salt.end());
  EXPECT_GE(*low, 0.0f);
  EXPECT_LE(*high, 32.0f);
  EXPECT_GT(*high, 31.5f) << "the sea brings its 32 ppt";
  EXPECT_LT(*low, 20.0f) << "the river freshens the east end";
}

// A lagoon on a mesh of 400 triangles, its mouth a node string of the mesh
// file, a bed of one sand class carried by the Van Rijn capacity, a day and
// an hour as the example runs it: water 4.4e-8 % and sand 3.9e-7 % since
// the step's last correction is closed to a ten-billionth of the water held
// (1.1e-6 % and 1.3e-6 % while it was solved only to the solver's own
// target).
TEST(Examples, LagoonMovesItsSandAndClosesItsBooks) {
  qel::test::TempDir dir;
  copy_example(dir, "lagoon", {"lagoon.2dm"}, "lagoon.qelcards");
  const auto result = run_program(qel_program(), {dir.file("lagoon.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.find("WARNING"), std::string::npos) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_LE(std::fabs(last_figure(diag, "Cumulative Water Percent Mass Error:")), 1e-6) << "percent";
  EXPECT_LE(std::fabs(last_figure(diag, "Cumulative Sediment Percent Mass Error:")), 1e-6) << "percent";
  const auto change = written(dir.file("lagoon_sol.h5"), "/Simulation/Morphology_Change");
  ASSERT_FALSE(change.empty());
  EXPECT_GT(*std::max_element(change.begin(), change.end()), 1e-6f) << "the sand moves at the mouth";
}

// The bundled bay coupled to a wave grid of 64 x 20 cells of 50 m under a
// JONSWAP sea of Hs 1 m and a wind of 8 m/s, steered every hour from the
// command line, for three hours. The spectrum file's height is the one the
// wave page's formula gives; the flow writes the wave datasets and the wave
// model its own file, named after the simulation file's last key line.
TEST(Examples, BayCoupledToTheWaveGridWritesTheWaveDatasets) {
  qel::test::TempDir dir;
  copy_example(dir, "bay", {"bay.tel", "bay.bid", "waves.sim", "waves.opt", "waves.dep", "waves.eng"},
               "bay.qelcards", "DURATION_RUN 24.84 hrs", "DURATION_RUN 3 hrs\nWATER_BALANCE ON");
  const auto result =
      run_program(qel_program(), {dir.file("bay.qelcards"), dir.file("waves.sim"), "1"}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.find("WARNING"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(" Original 4*sqrt(E) :  0.99997"), std::string::npos) << result.output;
  EXPECT_LE(std::fabs(last_figure(read_file(dir.file("QEL_DIAG.txt")), "Cumulative Water Percent Mass Error:")),
            1e-6)
      << "percent";

  const std::string sol = dir.file("bay_sol.h5");
  EXPECT_EQ(h5::values<double>(sol, "/Simulation/Wave_Height/Times").size(), 7u) << "every half hour to 3 h";
  const auto height = written(sol, "/Simulation/Wave_Height");
  ASSERT_FALSE(height.empty());
  EXPECT_GT(*std::max_element(height.begin(), height.end()), 0.9f);
  EXPECT_LE(*std::max_element(height.begin(), height.end()), 1.2f);
  EXPECT_TRUE(h5::exists(sol, "/Simulation/Wave_Period/Values"));

  const std::string own = dir.file("waves_out.h5");
  ASSERT_TRUE(std::filesystem::exists(own));
  EXPECT_GE(h5::values<double>(own, "/Dataset/Height/Times").size(), 4u) << "a wave run every hour";
}
