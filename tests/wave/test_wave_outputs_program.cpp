// The outputs of wave conditions solved on the plane beach: runs of the qel
// program ("qel case.sim" in a working directory of its own) reading back
// the text and XMDF files, and in-process runs checking the forcing and the
// set-up of the surf zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/wave_cases.h"
#include "wave/wave_fixture.h"
#include "wave/wave_model.h"
#include "wave/input/sim_file.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::BeachCase;
using qel::test::read_file;
using qel::test::read_wave_dataset;
using qel::test::TempDir;

namespace {

// The selected-cell spectra file under its default name.
const std::string& spectra_file() { return qel::wave::default_sim_file(7); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Runs the beach case through the program; the run must end with status 0.
std::string run_case(const TempDir& dir, const BeachCase& beach) {
  qel::test::write_beach_case(dir.dir(), beach);
  const auto result = qel::test::run_program(qel::test::qel_program(), {"case.sim"}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  return result.output;
}

// The options line of the beach: the 25 words with the given changes (two
// passes need a propagation mode other than 1).
std::string options(int ibk, int irs, int kout, int ixmdf, int iview = 0) {
  return std::string(iview > 0 ? "0" : "1") + " 0 " + std::to_string(ibk) + " " + std::to_string(irs) + " " + std::to_string(kout) +
         " 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 0 " + std::to_string(ixmdf) + " 1 " + std::to_string(iview) +
         " 0\n";
}

// Lines of one field block of the 81 x 5 beach: 5 rows of 81 values, 16 a line.
constexpr int rows_per_block = 5 * 6;

bool has_no_number_missing(const std::string& text) {
  for (const char* bad : {"nan", "NaN", "inf", "Inf", "*"})
    if (text.find(bad) != std::string::npos) return false;
  return true;
}

}  // namespace

TEST(WaveOutputsProgram, TextOutputsHoldOneBlockPerCondition) {
  TempDir dir;
  BeachCase beach = qel::test::quick_beach();
  beach.records = 2;
  beach.options = options(1, 2, 2, 0) + "40 3\n80 2\n";
  run_case(dir, beach);

  // "wavfld": the grid header, then per condition the date line and the
  // height, period and direction blocks.
  const auto wav = lines_of(read_file(dir.file("wavfld")));
  ASSERT_EQ(wav.size(), 1u + 2u * (1 + 3 * rows_per_block));
  EXPECT_EQ(wav[1], "       1");
  EXPECT_EQ(wav[1 + 1 + 3 * rows_per_block], "       2");
  EXPECT_EQ(wav[2].size(), 16u * 7u);   // (16F7.3)
  EXPECT_EQ(wav[7].size(), 7u);         // the 81st value of the row
  EXPECT_NEAR(std::stod(wav[2].substr(0, 7)), 1.0, 0.05);  // the offshore height
  EXPECT_EQ(wav[2 + rows_per_block].size(), 16u * 5u);      // periods (16F5.1)
  EXPECT_EQ(wav[2 + 2 * rows_per_block].size(), 16u * 6u);  // directions (16F6.1)

  // Breaking flags, forcing and set-up: one block per condition after the header.
  const auto brk = lines_of(read_file(dir.file("break")));
  ASSERT_EQ(brk.size(), 1u + 2u * (1 + rows_per_block));
  EXPECT_EQ(brk[1], "       1");
  EXPECT_EQ(brk[2].size(), 16u * 5u);  // (16I5)
  const auto rads = lines_of(read_file(dir.file("radstress")));
  ASSERT_EQ(rads.size(), 1u + 2u * (1 + 5));  // free-form rows
  const auto setup = lines_of(read_file(dir.file("setup.wav")));
  ASSERT_EQ(setup.size(), 1u + 2u * (1 + 3 * rows_per_block));
  EXPECT_EQ(setup[1], "      0     1");  // the split form of a short key

  // Selected cells: one line each per condition; spectra with 35 bins in three lines a row.
  const auto sel = lines_of(read_file(dir.file("selhts.out")));
  ASSERT_EQ(sel.size(), 4u);
  EXPECT_EQ(sel[0].substr(0, 23), "            1   40    3");
  EXPECT_EQ(sel[3].substr(0, 23), "            2   80    2");
  const std::string spectra = read_file(dir.file(spectra_file()));
  const std::string header = "            1   40    3    0";
  ASSERT_NE(spectra.find(header), std::string::npos);
  const auto spectra_lines = lines_of(spectra.substr(spectra.find(header)));
  EXPECT_EQ(spectra_lines.size(), 4u * (1 + 35 * 3));
  EXPECT_EQ(spectra_lines[1 + 35 * 3].substr(0, 28), "            1   80    2    0");
  for (const char* f : {"wavfld", "break", "radstress", "setup.wav", "selhts.out", spectra_file().c_str()})
    EXPECT_TRUE(has_no_number_missing(read_file(dir.file(f)))) << f;
}

TEST(WaveOutputsProgram, XmdfFileHoldsOneStepPerRecordAndIsReplacedByTheNextRun) {
  TempDir dir;
  BeachCase beach = qel::test::quick_beach();
  beach.records = 3;
  beach.options = options(2, 1, 0, 1);
  for (int run = 0; run < 2; ++run) {
    const std::string out = run_case(dir, beach);
    for (const char* name : {"Wave", "RadStress", "Height", "Period", "Direction", "Breaking_Dissipation"}) {
      const auto d = read_wave_dataset(dir.file("spectra_out.h5"), name);
      ASSERT_TRUE(d.found) << name << out;
      EXPECT_EQ(d.times, (std::vector<double>{1, 2, 3})) << name << " run " << run;
      for (const auto& step : d.steps)
        for (float v : step) ASSERT_TRUE(std::isfinite(v)) << name;
    }
  }
  for (const char* name : {"Depth", "Water_Level", "Currents"})
    EXPECT_FALSE(read_wave_dataset(dir.file("spectra_out.h5"), name).found) << name;
  // The same condition three times: the same heights, 81 x 5 of them, offshore about 1 m.
  const auto h = read_wave_dataset(dir.file("spectra_out.h5"), "Height");
  ASSERT_EQ(h.steps.size(), 3u);
  ASSERT_EQ(h.steps[0].size(), 81u * 5u);
  EXPECT_EQ(h.steps[0], h.steps[2]);
  EXPECT_NEAR(h.steps[0][0], 1.0f, 0.05f);
  // The XMDF file replaces the text field files.
  EXPECT_FALSE(std::filesystem::exists(dir.file("wavfld")));
}

// A sea symmetric about x keeps its mean direction along x to round-off,
// a little to one side or the other. A direction a hair below 0 became 360
// in the map frame, so the same sea wrote 0 in some cells and runs and 360 in
// others (every cell of the flat shelf at rest), and then 359.99997 in the
// map file (the shelf of 50 m cells) and -0.0 in the text field file. Every
// direction written lies in [0, 360), these within a hundredth of a degree
// of x on the side of 0; no text row writes -0.0.
TEST(WaveOutputsProgram, SymmetricSeaAlongXWritesNoDirectionOf360) {
  struct Case {
    std::string what;
    BeachCase beach;
  };
  BeachCase beach = qel::test::quick_beach();
  beach.options = options(2, 1, 0, 1);
  BeachCase shelf = beach;
  shelf.ni = 101;
  shelf.depth_offshore = shelf.depth_shore = 50.0f;
  shelf.tp = 8.0f;
  shelf.spreading = 20.0f;
  shelf.options = "1 0 0 0 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 1 0 0\n";  // no diffraction
  BeachCase shelf_adi = shelf;
  shelf_adi.options = "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 1 1 1 0 0\n";  // diffraction, ADI
  BeachCase wide = shelf;  // 10 km by 1 km in cells of 50 m, diffraction on
  wide.ni = 200;
  wide.nj = 21;
  wide.dx = 50.0f;
  wide.nfreq = 25;
  wide.fmax = 0.5f;
  wide.options = "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 1 0 0\n";
  for (const auto& c : std::vector<Case>{{"beach", beach},
                                         {"shelf at rest", shelf},
                                         {"shelf, ADI", shelf_adi},
                                         {"shelf of 50 m cells", wide}}) {
    TempDir dir(c.what.substr(0, 5) + std::to_string(c.what.size()));
    run_case(dir, c.beach);
    // The same run writing the text field file: no -0.0 in its rows.
    BeachCase text = c.beach;
    text.options.replace(text.options.size() - 8, 1, "0");  // ixmdf 0
    TempDir text_dir(c.what.substr(0, 5) + std::to_string(c.what.size()) + "t");
    run_case(text_dir, text);
    const std::string wavfld = read_file(text_dir.file("wavfld"));
    EXPECT_FALSE(wavfld.empty()) << c.what;
    EXPECT_EQ(wavfld.find("-0.0"), std::string::npos) << c.what;
    const auto d = read_wave_dataset(dir.file("spectra_out.h5"), "Direction");
    ASSERT_EQ(d.steps.size(), 1u) << c.what;
    ASSERT_EQ(d.steps[0].size(), static_cast<std::size_t>(c.beach.ni * c.beach.nj)) << c.what;
    for (std::size_t k = 0; k < d.steps[0].size(); ++k) {
      const float v = d.steps[0][k];
      ASSERT_GE(v, 0.0f) << c.what << " cell " << k;
      ASSERT_LT(v, 360.0f) << c.what << " cell " << k;
      ASSERT_TRUE(v == 0.0f || v < 359.99f) << c.what << " cell " << k << ": " << v;
      EXPECT_LT(v, 0.01f) << c.what << " cell " << k;
    }
  }
}

TEST(WaveOutputsProgram, BeachThatRunsDryWritesNoMissingNumber) {
  for (int ixmdf : {0, 1}) {
    TempDir dir;
    BeachCase beach = qel::test::quick_beach();
    beach.depth_shore = -1.0f;  // dry from about column 72 on
    beach.options = options(2, 2, 2, ixmdf) + "40 3\n78 3\n";
    run_case(dir, beach);
    if (ixmdf == 0) {
      for (const char* f : {"wavfld", "break", "radstress", "setup.wav", "selhts.out", spectra_file().c_str()}) {
        const std::string text = read_file(dir.file(f));
        EXPECT_FALSE(text.empty()) << f;
        EXPECT_TRUE(has_no_number_missing(text)) << f;
      }
    } else {
      for (const char* name : {"Wave", "RadStress", "Height", "Period", "Direction", "Breaking_Dissipation"}) {
        const auto d = read_wave_dataset(dir.file("spectra_out.h5"), name);
        ASSERT_EQ(d.steps.size(), 1u) << name;
        for (float v : d.steps[0]) ASSERT_TRUE(std::isfinite(v)) << name;
      }
    }
  }
}

TEST(WaveOutputsProgram, TwoPassConditionWritesOneBlockAndExchangesTheSetup) {
  TempDir dir;
  BeachCase beach = qel::test::quick_beach();
  beach.records = 2;
  beach.options = options(1, 2, 0, 0, 1);
  const std::string out = run_case(dir, beach);
  EXPECT_EQ(lines_of(read_file(dir.file("wavfld"))).size(), 1u + 2u * (1 + 3 * rows_per_block));
  EXPECT_EQ(lines_of(read_file(dir.file("break"))).size(), 1u + 2u * (1 + rows_per_block));
  EXPECT_EQ(lines_of(read_file(dir.file("radstress"))).size(), 1u + 2u * (1 + 5));
  // The exchange file of the last condition: its key and three blocks of a
  // record per column (5 values each, on one line).
  const auto xch = lines_of(read_file(dir.file("setup.dat")));
  ASSERT_EQ(xch.size(), 1u + 3u * 81u) << out;
  EXPECT_EQ(std::stod(xch[0]), 2.0);
}

namespace {

std::string run_in_process(const qel::test::WaveScope& scope, const BeachCase& beach) {
  qel::test::write_beach_case(scope.dir().dir(), beach);
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  return console.text();
}

}  // namespace

TEST(WaveOutputsProgram, SurfZoneForcingAndSetupOfTheBeach) {
  qel::test::WaveScope scope;
  BeachCase beach = qel::test::quick_beach();
  beach.options = options(1, 2, 0, 0);
  run_in_process(scope, beach);
  ASSERT_EQ(W::imod, 0);
  float fmax = 0.0f;
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 81; ++i) fmax = std::max(fmax, std::fabs(W::rsfx(i, j)));
  ASSERT_GT(fmax, 0.0f);
  int breaking = 0, first_break = 0;
  for (int j = 1; j <= 5; ++j)
    for (int i = 2; i <= 80; ++i) {
      // No alongshore forcing on a beach uniform alongshore.
      EXPECT_LE(std::fabs(W::rsfy(i, j)), 1e-4f * fmax) << i << " " << j;
      if (W::ibrk(i, j) == 1 && W::ibrk(i - 1, j) == 1 && W::ibrk(i + 1, j) == 1) {
        ++breaking;
        EXPECT_GT(W::rsfx(i, j), 0.0f) << i << " " << j;  // shoreward in the surf zone
      }
      if (j == 3 && first_break == 0 && W::ibrk(i, j) == 1) first_break = i;
    }
  EXPECT_GT(breaking, 10);
  ASSERT_GT(first_break, 10);
  // The level written for output: a set-down before the breakers, rising
  // towards the shore inside the surf zone.
  EXPECT_LT(W::weta(first_break - 2, 3), 0.0f);
  EXPECT_GT(W::weta(80, 3), W::weta(first_break + 2, 3));
  EXPECT_GT(W::weta(80, 3), 0.0f);
}
