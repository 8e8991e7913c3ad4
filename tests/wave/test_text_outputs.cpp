// Tests of the steps of the wave model's text outputs on small hand-made
// states: date fields, the input orientation of every field, the merge and
// fill of the output fields, the output spectra, the set-up with its pass
// exchange and the output point grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "wave/output/output_steps.h"
#include "wave/output/text_out.h"
#include "wave/wave_fixture.h"
#include "wave/wave_storage.h"
#include "wave/input/sim_file.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;
using namespace qel::wave;

namespace {

// The selected-cell spectra file under its default name.
const std::string& spectra_file() { return qel::wave::default_sim_file(7); }

// An input grid of ni x nj cells of 10 m, 5 m deep, laid out on the march
// grid of imod (ni and nj exchanged when imod is odd).
void grid(int ni, int nj, int imod) {
  W::ni = ni;
  W::nj = nj;
  qel::wave::allocate_grid_storage();
  for (int i = 0; i <= ni + 1; ++i) W::dxi(i) = 10.0f;
  for (int j = 0; j <= nj + 1; ++j) W::dyj(j) = 10.0f;
  W::imod = imod;
  W::ncol = imod % 2 ? nj : ni;
  W::nrow = imod % 2 ? ni : nj;
  qel::wave::shape_march_planes(W::ncol, W::nrow);
  qel::wave::shape_weta(W::ncol, W::nrow);
  for (int k = 0; k <= std::max(ni, nj) + 1; ++k) W::dxc(k) = W::dyr(k) = 10.0f;
  W::dep.fill(5.0f);
  W::ipass = 0;
  W::iview = 0;
  W::dmax = 5.0f;
  W::refl_b_on = W::block_on = 0;
  W::land_cells.clear();
  W::runup_cells.clear();
  W::mound_cells.clear();
  W::icur = W::iwet = W::irunup = W::kout = W::inest = W::isteer = W::ixmdf = 0;
  W::wdir = W::tide = W::hs_in = 0.0f;
  W::xorig = W::yorig = W::azimuth = 0.0f;
  W::rec_date_hi = W::rec_date_lo = 0;
}

// The march cell of input cell (ii, jj): the table of the four orientations.
std::pair<int, int> march_cell(int ii, int jj) {
  switch (W::imod) {
    case 0: return {ii, jj};
    case 1: return {jj, W::nrow + 1 - ii};
    case 2: return {W::ncol + 1 - ii, W::nrow + 1 - jj};
    default: return {W::ncol + 1 - jj, ii};
  }
}

std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

}  // namespace

TEST(WaveTextOutput, DateFieldsOfTheRecordKey) {
  WaveScope scope;
  struct Case {
    int hi, lo;
    std::string field, point, series, setup;
  };
  const std::vector<Case> cases = {
      // short form: hi = 0, whatever lo is
      {0, 123, "     123", "          123", "      123", "      0   123"},
      {0, 54321, "   54321", "        54321", "    54321", "       0     54321"},
      // long form: eight digits of hi, five of lo
      {19990710, 12345, "1999071012345", "1999071012345", "1999071012345", "19990710     12345"},
      // split form: the last digit of hi leads the six columns of lo
      {19990713, 900, "1999071300900", "1999071300900", "1999071300900", "1999071300900"},
      {19990710, 900, "1999071   900", "1999071   900", "1999071   900", "1999071   900"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(date_field(c.hi, c.lo), c.field) << c.hi << " " << c.lo;
    EXPECT_EQ(point_date_field(c.hi, c.lo), c.point) << c.hi << " " << c.lo;
    EXPECT_EQ(wave_series_date_line(c.hi, c.lo), c.series) << c.hi << " " << c.lo;
    EXPECT_EQ(setup_date_line(c.hi, c.lo), c.setup) << c.hi << " " << c.lo;
  }
  // A steered series with short keys writes its cycle index.
  W::isteer = 1;
  W::iidate = 17;
  EXPECT_EQ(numbers_of(wave_series_date_line(0, 5)), std::vector<double>{17});
  EXPECT_EQ(numbers_of(setup_date_line(0, 5)), std::vector<double>{17});
  EXPECT_EQ(setup_date_line(19990710, 12345), "19990710     12345");
}

TEST(WaveTextOutput, FieldsComeOutInTheInputOrientation) {
  for (int imod = 0; imod <= 3; ++imod) {
    WaveScope scope;
    grid(3, 2, imod);
    W::rec_date_lo = 7;
    W::irs = 1;
    // Every input cell has its own values, put at its march cell; the forcing
    // (1, 0) along the march axes at every cell, scaled by ii.
    for (int jj = 1; jj <= 2; ++jj)
      for (int ii = 1; ii <= 3; ++ii) {
        auto [i, j] = march_cell(ii, jj);
        W::hsig(i, j) = ii + 0.1f * jj;
        W::twave(i, j) = 10.0f + ii;
        W::dwave(i, j) = 10.0f * ii + jj;
        W::rsfx(i, j) = static_cast<float>(ii);
        W::rsfy(i, j) = 0.0f;
      }
    ASSERT_TRUE(W::wavfld_out.open("wavfld", qel::TextUnit::Mode::Write));
    ASSERT_TRUE(W::rads_out.open("radstress", qel::TextUnit::Mode::Write));
    write_field_files();
    write_forcing_file();
    W::wavfld_out.close();
    W::rads_out.close();
    std::string expected = "       7\n";
    for (int block = 0; block < 3; ++block)
      for (int jj = 2; jj >= 1; --jj) {
        for (int ii = 1; ii <= 3; ++ii) {
          if (block == 0) expected += fmt("%7.3f", ii + 0.1 * jj);
          if (block == 1) expected += fmt("%5.1f", 10.0 + ii);
          if (block == 2) expected += fmt("%6.1f", 10.0 * ii + jj);
        }
        expected += "\n";
      }
    EXPECT_EQ(scope.read("wavfld"), expected) << "imod " << imod;
    // The forcing turned back by imod quarter turns: (1, 0) of the march axes
    // is (1, 0), (0, 1), (-1, 0), (0, -1) in the input axes.
    const float gx[4] = {1, 0, -1, 0}, gy[4] = {0, 1, 0, -1};
    const auto lines = lines_of(scope.read("radstress"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "       7");
    for (int r = 1; r <= 2; ++r) {
      const auto v = numbers_of(lines[static_cast<std::size_t>(r)]);
      ASSERT_EQ(v.size(), 6u);
      for (int ii = 1; ii <= 3; ++ii) {
        EXPECT_NEAR(v[2 * ii - 2], ii * gx[imod], 1e-6) << imod;
        EXPECT_NEAR(v[2 * ii - 1], ii * gy[imod], 1e-6) << imod;
      }
    }
  }
}

TEST(WaveTextOutput, WaveSeriesFilesAndSetupFileBlocks) {
  // iwet selects the series files; the set-up file turns the direction where
  // the level lies below still water; a shallow grid prints periods with three
  // decimals in the wave field file only.
  struct Case {
    int iwet;
    bool total, swell_sea;
  };
  for (const auto& c : std::vector<Case>{{0, false, false}, {-1, false, true}, {-2, true, false}, {-3, true, true}}) {
    WaveScope scope;
    grid(2, 1, 0);
    W::iwet = c.iwet;
    W::irs = 2;
    W::kout = 0;
    W::dmax = 0.8f;
    W::rec_date_lo = 3;
    W::hsig.fill(0.5f);
    W::twave.fill(6.375f);
    W::dwave.fill(30.0f);
    W::hswell.fill(0.25f);
    W::hsea.fill(0.125f);
    W::weta(1, 1) = 0.1f;
    W::weta(2, 1) = -0.2f;
    W::surface.fill(0.375f);
    for (auto [u, n] : {std::pair{&W::wavfld_out, "wavfld"}, {&W::total_out, "total.wav"},
                        {&W::swell_out, "swell.wav"}, {&W::sea_out, "sea.wav"}, {&W::setup_out, "setup.wav"}})
      ASSERT_TRUE(u->open(n, qel::TextUnit::Mode::Write));
    write_field_files();
    for (auto* u : {&W::wavfld_out, &W::total_out, &W::swell_out, &W::sea_out, &W::setup_out}) u->close();
    EXPECT_EQ(scope.read("wavfld"), "       3\n  0.500  0.500\n  6.375  6.375\n  30.0  30.0\n");
    EXPECT_EQ(scope.read("total.wav"), c.total ? "        3\n  0.500  0.500\n  6.4  6.4\n  30.0  30.0\n" : "");
    EXPECT_EQ(scope.read("swell.wav").size() > 0, c.swell_sea) << c.iwet;
    EXPECT_EQ(scope.read("sea.wav").size() > 0, c.swell_sea) << c.iwet;
    if (c.swell_sea) {
      EXPECT_EQ(lines_of(scope.read("sea.wav"))[1], "  0.125  0.125");
    }
    EXPECT_EQ(scope.read("setup.wav"), "  0.100 -0.200\n   0.3750   0.3750\n   30. -150.\n");
  }
}

// A direction turned back from a turned grid can reach 360 degrees or more;
// the files write it less 360, and one that rounds to 360 at the digits they
// keep as 0, never 360; one a hair below 0 that rounds to 0 as 0, never -0.
// Directions below that are written as they are, the signed ones and the
// one-pass floor of -99.9 too. Each value goes to the
// wave field file and the selected-heights line (one decimal) and to the
// set-up file (no decimal; turned by 180 degrees where the level is below
// still water).
TEST(WaveTextOutput, NoDirectionIsWrittenAs360) {
  struct Case {
    float dwave, weta;
    std::string field, selected, setup;  // as the files write them
  };
  const std::vector<Case> cases = {
      {359.94f, 0.0f, " 359.9", "  359.9", "    0."},
      {359.4f, 0.0f, " 359.4", "  359.4", "  359."},
      {359.96f, 0.0f, "   0.0", "    0.0", "    0."},
      {360.0f, 0.0f, "   0.0", "    0.0", "    0."},
      {370.0f, 0.0f, "  10.0", "   10.0", "   10."},
      {-0.04f, 0.0f, "   0.0", "    0.0", "    0."},  // a hair below 0 is 0, not -0
      {-0.0f, 0.0f, "   0.0", "    0.0", "    0."},
      {-0.06f, 0.0f, "  -0.1", "   -0.1", "    0."},
      {-30.0f, 0.0f, " -30.0", "  -30.0", "  -30."},
      {-99.9f, 0.0f, " -99.9", "  -99.9", " -100."},
      {359.96f, -0.2f, "   0.0", "    0.0", "  180."},
  };
  for (const auto& c : cases) {
    WaveScope scope;
    grid(2, 1, 0);
    W::irs = 2;
    W::kout_i = {1};
    W::kout_j = {1};
    W::hsig.fill(0.5f);
    W::twave.fill(6.0f);
    W::dwave.fill(c.dwave);
    W::dswell.fill(c.dwave);
    W::dsea.fill(c.dwave);
    W::weta.fill(c.weta);
    for (auto [u, n] : {std::pair{&W::wavfld_out, "wavfld"}, {&W::setup_out, "setup.wav"}, {&W::selhts_out, "selhts.out"}})
      ASSERT_TRUE(u->open(n, qel::TextUnit::Mode::Write));
    W::kout = 0;  // the set-up file
    write_field_files();
    W::kout = -1;  // the selected heights of one cell
    write_selected_cells();
    for (auto* u : {&W::wavfld_out, &W::setup_out, &W::selhts_out}) u->close();
    const auto field = lines_of(scope.read("wavfld"));
    ASSERT_EQ(field.size(), 4u) << c.dwave;
    EXPECT_EQ(field[3], c.field + c.field) << c.dwave;
    const auto setup = lines_of(scope.read("setup.wav"));
    ASSERT_EQ(setup.size(), 3u) << c.dwave;
    EXPECT_EQ(setup[2], c.setup + c.setup) << c.dwave;
    // Direction, swell direction and wind-sea direction of the line.
    const std::string line = scope.read("selhts.out");
    for (std::size_t at : {13u + 10u + 7u + 6u, 13u + 10u + 7u + 6u + 7u + 8u + 6u, 13u + 10u + 7u + 6u + 2u * 21u})
      EXPECT_EQ(line.substr(at, 7), c.selected) << c.dwave << "\n" << line;
  }
}

TEST(WaveTextOutput, HeightMergeOfTheTwoTrainsAndTheTwoPasses) {
  WaveScope scope;
  grid(3, 2, 0);
  // One pass: the march height plus the second train.
  W::hwave.fill(1.0f);
  W::hwave1.fill(0.5f);
  W::dwave.fill(0.0f);
  W::dwave1.fill(90.0f);
  merge_heights();
  EXPECT_FLOAT_EQ(W::hsig(2, 1), 1.5f);
  EXPECT_FLOAT_EQ(W::dwave(2, 1), 0.0f);  // no backward reflection: direction kept
  // With the backward reflection: the direction of the height-weighted sum.
  W::refl_b_on = 1;
  W::hwave1.fill(1.0f);
  merge_heights();
  EXPECT_NEAR(W::dwave(2, 1), 45.0f, 1e-4f);
  W::refl_b_on = 0;

  // Second of two passes: pass 1 (turned by 180 degrees, directions in radians)
  // sits at the mirrored cell. 3-4-5 heights.
  W::iview = 1;
  W::ipass = 2;
  W::hwave.fill(3.0f);
  W::dwave.fill(0.0f);
  W::twave.fill(10.0f);
  W::hwave1.fill(0.0f);
  W::hwave1(3, 2) = 4.0f;  // mirrored cell of (1, 1)
  W::dwave1(3, 2) = -W::pi / 2;  // pass-1 frame: -90 degrees, +180 in this frame: 90
  W::twave1(3, 2) = 5.0f;
  W::hwave(2, 2) = 0.0f;   // no waves in either pass at (2, 2)
  W::twave(2, 2) = 7.0f;
  merge_heights();
  EXPECT_FLOAT_EQ(W::hsig(1, 1), 5.0f);
  EXPECT_NEAR(W::twave(1, 1), (9.0f * 10.0f + 16.0f * 5.0f) / 25.0f, 1e-5f);
  EXPECT_NEAR(W::dwave(1, 1), std::atan2(16.0f, 9.0f) / W::deg2rad, 1e-3f);
  EXPECT_FLOAT_EQ(W::hsig(3, 1), 3.0f);     // nothing from pass 1 here
  EXPECT_FLOAT_EQ(W::twave(3, 1), 10.0f);
  EXPECT_EQ(W::hsig(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(W::twave(2, 2), 7.0f);    // both heights 0: the period is kept
  // First of two passes: the march height alone.
  W::ipass = 1;
  merge_heights();
  EXPECT_FLOAT_EQ(W::hsig(1, 1), 3.0f);
}

TEST(WaveTextOutput, BlockedCellsOfTheFirstColumn) {
  WaveScope scope;
  grid(6, 12, 0);
  W::hsig.fill(1.0f);
  scope.write("block.dat", "3\n5 10\n1 10\n1 2\n");
  clear_blocked_cells();
  EXPECT_EQ(W::hsig(1, 10), 0.0f);
  EXPECT_EQ(W::hsig(1, 2), 0.0f);
  EXPECT_EQ(W::hsig(5, 10), 1.0f);
  EXPECT_EQ(W::hsig(1, 3), 1.0f);
}

TEST(WaveTextOutput, LaterallyUniformFill) {
  struct Case {
    const char* what;
    float wdir;
    int icur, stop_column;
    int filled;  // columns spread from the middle row
  };
  const std::vector<Case> cases = {
      {"plain case", 0.0f, 0, 0, 4},          // columns 1..ncol-1
      {"wind direction 0.001", 0.001f, 0, 0, 0},
      {"current input", 0.0f, 1, 0, 0},
      {"first column stopped", 0.0f, 0, 1, 0},
      {"third column stopped", 0.0f, 0, 3, 2},
  };
  for (const auto& c : cases) {
    WaveScope scope;
    grid(5, 5, 0);
    W::wdir = c.wdir;
    W::icur = c.icur;
    W::ibk = 1;
    W::irs = 1;
    W::colstop.fill(0);
    W::colvary.fill(0);
    if (c.stop_column > 0) W::colstop(c.stop_column) = 1;
    W::colvary(2) = 1;  // column 2 keeps its own forcing
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) {
        W::hsig(i, j) = (j == 2) ? 2.0f : 1.0f;  // the middle row m = trunc(5 / 2) = 2
        W::ibrk(i, j) = j == 2 ? 1 : 0;
        W::rsfx(i, j) = j == 2 ? 3.0f : 0.0f;
      }
    fill_uniform();
    for (int i = 1; i <= 5; ++i) {
      const bool filled = i <= c.filled;
      EXPECT_EQ(W::hsig(i, 5), filled ? 2.0f : 1.0f) << c.what << " column " << i;
      EXPECT_EQ(W::ibrk(i, 1), filled ? 1 : 0) << c.what << " column " << i;
      EXPECT_EQ(W::rsfx(i, 4), filled && i != 2 ? 3.0f : 0.0f) << c.what << " column " << i;
    }
  }
}

TEST(WaveTextOutput, DirectionsTurnedBackToTheInputGrid) {
  struct Case {
    int imod, iview, iwet;
    float dwave, dswell;
    float want_dwave, want_dswell;
  };
  const std::vector<Case> cases = {
      {2, 0, 0, 10.0f, 10.0f, 190.0f, 10.0f},
      {1, 0, -1, 10.0f, 20.0f, 100.0f, 110.0f},
      {3, 0, -3, -200.0f, 5.0f, 70.0f, 275.0f},
      {0, 0, 0, -120.0f, -150.0f, -99.9f, -99.9f},   // the lower limit of one pass
      {0, 1, 0, -120.0f, -150.0f, -120.0f, -150.0f}, // none after two passes
      {1, 0, 0, -150.0f, -150.0f, -60.0f, -99.9f},
  };
  for (const auto& c : cases) {
    WaveScope scope;
    grid(2, 2, c.imod);
    W::iview = c.iview;
    W::iwet = c.iwet;
    W::dwave.fill(c.dwave);
    W::dswell.fill(c.dswell);
    W::dsea.fill(c.dswell);
    turn_directions_back();
    EXPECT_FLOAT_EQ(W::dwave(1, 2), c.want_dwave) << c.imod << " " << c.iview;
    EXPECT_FLOAT_EQ(W::dswell(1, 2), c.want_dswell) << c.imod << " " << c.iview;
    EXPECT_FLOAT_EQ(W::dsea(2, 1), c.want_dswell) << c.imod << " " << c.iview;
  }
}

namespace {

// Saved spectrum of one point on 3 march frequencies and `bins` bins: S(m, d) = 10 m + d.
void saved_spectrum(int bins, int ndir, const std::vector<float>& fin) {
  W::nfreq = 3;
  W::ith2 = bins;
  W::ndir = ndir;
  W::nfreq_in = static_cast<int>(fin.size());
  W::freq.allocate(1, 3);
  W::freq(1) = 0.1f;
  W::freq(2) = 0.2f;
  W::freq(3) = 0.3f;
  W::freq_in.allocate(1, W::nfreq_in);
  for (int k = 1; k <= W::nfreq_in; ++k) W::freq_in(k) = fin[static_cast<std::size_t>(k - 1)];
  W::spo.allocate(1, 1, 1, 3, 1, std::max(bins, ndir));
  W::spo.fill(0.0f);
  for (int m = 1; m <= 3; ++m)
    for (int d = 1; d <= bins; ++d) W::spo(1, m, d) = 10.0f * m + d;
}

}  // namespace

TEST(WaveTextOutput, OutputSpectrumOnTheFrequenciesAndBinsOfTheFile) {
  WaveScope scope;
  // Frequencies of the file: below the march's first, equal to it, between two,
  // above the last (a taper to 0 at the file's last frequency), the last.
  saved_spectrum(5, 5, {0.099f, 0.1f, 0.15f, 0.35f, 0.5f});
  W::iwindow = 0;
  auto S = [](int m, int d) { return 10.0f * m + d; };
  std::vector<float> row;
  for (int d = 1; d <= 5; ++d) {
    output_spectrum_row(1, 1, row);
    EXPECT_EQ(row[d - 1], 0.0f);
    output_spectrum_row(1, 2, row);
    EXPECT_FLOAT_EQ(row[d - 1], S(1, d));
    output_spectrum_row(1, 3, row);
    EXPECT_NEAR(row[d - 1], 0.5f * S(1, d) + 0.5f * S(2, d), 1e-3f);
    output_spectrum_row(1, 4, row);
    EXPECT_NEAR(row[d - 1], 0.75f * S(3, d), 1e-3f);
    output_spectrum_row(1, 5, row);
    EXPECT_NEAR(row[d - 1], 0.0f, 1e-5f);
  }
  // Regrouped bins: 3 march bins spread back over 5 file bins (r = 2, s = 1.5).
  saved_spectrum(3, 5, {0.1f});
  W::iwindow = 2;
  output_spectrum_row(1, 1, row);
  const std::vector<float> want = {1.5f * S(1, 1), 1.5f * (0.5f * S(1, 1) + 0.5f * S(1, 2)), 1.5f * S(1, 2),
                                   1.5f * (0.5f * S(1, 2) + 0.5f * S(1, 3)), 1.5f * S(1, 3)};
  ASSERT_EQ(row.size(), 5u);
  for (int d = 0; d < 5; ++d) EXPECT_NEAR(row[d], want[d], 1e-3f) << d + 1;
}

TEST(WaveTextOutput, NestRecordsGoToTheNestFilesOrToThePassTwoFile) {
  WaveScope scope;
  grid(3, 2, 0);
  saved_spectrum(35, 35, {0.1f, 0.2f, 0.3f});
  W::inest = 1;
  W::nest_i = {2};
  W::nest_j = {1};
  W::kout = 0;
  W::xorig = 100.0f;
  W::yorig = 200.0f;
  W::azimuth = 90.0f;
  W::sin_az = 1.0f;
  W::cos_az = 0.0f;
  W::twave.fill(8.0f);
  W::hwave.fill(1.25f);
  W::wspd = 5.0f;
  W::wdir = 0.5f * W::pi;
  W::iprp_w = 0;
  W::tide = 0.5f;
  W::rec_date_lo = 4;
  W::nst_on = 1;
  ASSERT_TRUE(W::nest_out.open("nest.out", qel::TextUnit::Mode::Write));
  ASSERT_TRUE(W::nst_out.open("nst.dat", qel::TextUnit::Mode::Write));
  ASSERT_TRUE(W::wavspc_out.open("wav.spc", qel::TextUnit::Mode::Write));
  W::ipass = 0;
  write_nest_spectra();
  W::ipass = 2;
  write_nest_spectra();
  for (auto* u : {&W::nest_out, &W::nst_out, &W::wavspc_out}) u->close();
  // 1 + nfreq_in * ceil(35 / 17) lines per record; cell centre (15, 5) turned by 90 degrees.
  for (const char* f : {"nest.out", "nst.dat", "wav.spc"}) {
    const auto lines = lines_of(scope.read(f));
    ASSERT_EQ(lines.size(), 10u) << f;
    EXPECT_EQ(lines[0], "            4    5.00   90.00  0.1250    0.50          95.00         215.00   1.250") << f;
    EXPECT_EQ(numbers_of(lines[3]).size(), 1u);  // 17 + 17 + 1 values a row
    EXPECT_NEAR(numbers_of(lines[1])[0], 11.0, 1e-3);
  }
}

TEST(WaveTextOutput, SurfacePlaneAndLevel) {
  struct Case {
    const char* what;
    int irs, irunup, i, j;
    float eta, h, dep, tide;
    float want_level, want_dep, want_surface;
  };
  const std::vector<Case> cases = {
      {"irs 1: tide + level + half height", 1, 0, 2, 2, 0.1f, 0.4f, 3.0f, 0.5f, 0.1f, 3.0f, 0.8f},
      {"irs 1 and irunup 2: no tide", 1, 2, 2, 2, 0.1f, 0.4f, 3.0f, 0.5f, 0.1f, 3.0f, 0.3f},
      {"dry cell of the first column reached by the waves", 2, 0, 1, 2, 0.0f, 0.4f, 0.1f, 0.0f, 0.2f, 0.2f, 0.4f},
      {"run-up rule on an inner cell", 2, 0, 2, 2, 0.3f, 0.2f, 3.0f, 0.0f, 0.3f, 3.0f, 0.75f},
      {"tide on the level and the surface", 2, 0, 2, 2, 0.3f, 0.2f, 3.0f, 0.5f, 0.8f, 3.0f, 1.25f},
      {"irunup 2: neither takes the tide", 2, 2, 2, 2, 0.3f, 0.2f, 3.0f, 0.5f, 0.3f, 3.0f, 0.75f},
      {"no waves on an inner cell", 2, 0, 2, 2, 0.3f, 0.0f, 3.0f, 0.0f, 0.3f, 3.0f, 0.0f},
  };
  for (const auto& c : cases) {
    WaveScope scope;
    grid(3, 3, 0);
    W::sim_files[2] = "depth.dat";
    scope.write("depth.dat", "3 3 10\n1 1 1\n1 1 1\n1 1 1\n");
    W::irs = c.irs;
    W::irunup = c.irunup;
    W::kout = -1;
    W::hs_in = 2.0f;
    W::tide = c.tide;
    W::weta.fill(0.0f);
    W::hsig.fill(0.0f);
    W::icode.fill(1);
    W::weta(c.i, c.j) = c.eta;
    W::hsig(c.i, c.j) = c.h;
    W::dep(c.i, c.j) = c.dep;
    surface_and_setup();
    EXPECT_NEAR(W::weta(c.i, c.j), c.want_level, 1e-6f) << c.what;
    EXPECT_NEAR(W::dep(c.i, c.j), c.want_dep, 1e-6f) << c.what;
    EXPECT_NEAR(W::surface(c.i, c.j), c.want_surface, 1e-6f) << c.what;
  }
}

TEST(WaveTextOutput, CellAboveTheWaterKeepsTheLevelOfItsDepth) {
  WaveScope scope;
  grid(3, 3, 0);
  W::sim_files[2] = "depth.dat";
  scope.write("depth.dat", "3 3 10\n1 1 1\n1 -0.5 1\n1 1 1\n");  // (2, 2) stands 0.5 m above still water
  W::irs = 2;
  W::kout = -1;
  W::tide = 0.1f;
  W::weta.fill(0.0f);
  W::hsig.fill(0.0f);
  W::weta(2, 2) = 0.2f;
  W::hsig(2, 2) = 0.1f;
  W::dep(2, 2) = 0.05f;
  surface_and_setup();
  // eta = dep - tide - d0 = 0.05 - 0.1 + 0.5; then the tide is added.
  EXPECT_NEAR(W::weta(2, 2), 0.45f + 0.1f, 1e-6f);
  // The crest was fixed before: 2.5 * 0.2 (run-up), plus the tide.
  EXPECT_NEAR(W::surface(2, 2), 0.5f + 0.1f, 1e-6f);
}

TEST(WaveTextOutput, SetupExchangeBetweenTheTwoPasses) {
  WaveScope scope;
  // Two columns (no run-up rule), three rows; no waves: the surface is the level.
  grid(2, 3, 0);
  W::sim_files[2] = "depth.dat";
  scope.write("depth.dat", "2 3 10\n5 5\n5 5\n5 5\n");
  W::irs = 2;
  W::kout = 0;
  W::ixmdf = 0;
  W::iview = 1;
  ASSERT_TRUE(W::setup_out.open("setup.wav", qel::TextUnit::Mode::Write));
  auto level1 = [](int i, int j) { return 0.1f * i + 0.01f * j + 0.001f; };
  W::ipass = 1;
  W::rec_date_hi = 19990710;
  W::rec_date_lo = 12345;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i) W::weta(i, j) = level1(i, j);
  W::ibrk.fill(0);
  W::ibrk(1, 1) = 1;
  surface_and_setup();
  ASSERT_TRUE(scope.exists("setup.dat"));
  // Pass 2 on the grid turned by 180 degrees.
  W::ipass = 2;
  W::imod = 2;
  W::rec_date_hi = W::rec_date_lo = 0;
  W::weta.fill(0.15f);
  W::ibrk.fill(0);
  W::surface.fill(0.0f);
  surface_and_setup();
  W::setup_out.close();
  EXPECT_EQ(W::rec_date_hi, 19990710);  // the full key came back
  EXPECT_EQ(W::rec_date_lo, 12345);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i) {
      const float other = level1(3 - i, 4 - j);
      EXPECT_NEAR(W::weta(i, j), std::max(0.15f, other), 1e-6f) << i << " " << j;
      EXPECT_NEAR(W::surface(i, j), std::max(0.15f, other), 1e-6f) << i << " " << j;
      EXPECT_EQ(W::ibrk(i, j), (i == 2 && j == 3) ? 1 : 0) << i << " " << j;
    }
  // Only the second pass writes the date line of "setup.wav", before it reads
  // the key back.
  EXPECT_EQ(scope.read("setup.wav"), "      0     0\n");
}

TEST(WaveTextOutput, OutputPointGridInterpolation) {
  WaveScope scope;
  grid(4, 4, 0);
  W::xorig = 1000.0f;
  W::yorig = 2000.0f;
  W::azimuth = 30.0f;
  W::hsig.fill(1.0f);
  W::twave.fill(8.0f);
  W::dwave.fill(0.0f);
  find_cell_centres();
  EXPECT_FLOAT_EQ(W::xc_march(4), 35.0f);
  // A point at grid position (20, 17) on the map.
  const float a = 30.0f * W::deg2rad;
  auto map = [&](float x, float y, float& X, float& Y) {
    X = 1000.0f + x * std::cos(a) - y * std::sin(a);
    Y = 2000.0f + x * std::sin(a) + y * std::cos(a);
  };
  float X, Y, h, t, d;
  map(20.0f, 17.0f, X, Y);
  interpolate_point(X, Y, h, t, d);
  EXPECT_NEAR(h, 1.0f, 1e-5f);
  EXPECT_NEAR(t, 8.0f, 1e-5f);
  EXPECT_NEAR(d, 30.0f, 1e-3f);  // direction 0 of the grid is 30 on the map
  // Area weights: a height linear in x is interpolated exactly.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) W::hsig(i, j) = 0.1f * i;
  map(22.0f, 12.0f, X, Y);
  interpolate_point(X, Y, h, t, d);
  EXPECT_NEAR(h, 0.1f * (22.0f / 10.0f + 0.5f), 1e-4f);
  // Outside the cell centres, and among four dry corners: no waves.
  map(-20.0f, 12.0f, X, Y);
  interpolate_point(X, Y, h, t, d);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(t, 1.0f);
  EXPECT_EQ(d, 0.0f);
  for (int i : {2, 3})
    for (int j : {1, 2}) {
      W::hsig(i, j) = 0.0f;
      W::twave(i, j) = 1.0f;
    }
  map(20.0f, 10.0f, X, Y);
  interpolate_point(X, Y, h, t, d);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(t, 1.0f);
}

TEST(WaveTextOutput, PointGridFileOnlyFromAValidDescriptionOutsidePassOne) {
  WaveScope scope;
  grid(4, 4, 0);
  W::hsig.fill(1.0f);
  W::twave.fill(8.0f);
  W::dwave.fill(0.0f);
  W::rec_date_lo = 2;
  find_cell_centres();
  scope.write("simgrid.dat", "5 5 0\n");
  write_point_grid();
  EXPECT_FALSE(scope.exists("wave.pts"));
  scope.write("simgrid.dat", "5 5 0\n2 3 10\n");
  W::ipass = 1;
  write_point_grid();
  EXPECT_FALSE(scope.exists("wave.pts"));
  W::ipass = 0;
  write_point_grid();
  write_point_grid();  // the file stays open: a second block follows
  W::pts_out.close();
  const auto lines = lines_of(scope.read("wave.pts"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "       2");
  EXPECT_EQ(lines[1], "      10.000      10.000   1.00    8.0    0.0");
  EXPECT_EQ(lines[3], "      10.000      30.000   1.00    8.0    0.0");  // b runs fastest
  EXPECT_EQ(lines[4], "      20.000      10.000   1.00    8.0    0.0");
  EXPECT_EQ(lines[7], "       2");
}

TEST(WaveTextOutput, FluxValueOfTheSelectedHeightsLine) {
  WaveScope scope;
  grid(20, 2, 0);
  // With a current: the mean of depth times speed over up to 15 cells up-wave.
  W::icur = 1;
  W::dep.fill(2.0f);
  W::ucur.fill(3.0f);
  W::vcur.fill(4.0f);
  W::dep(1, 1) = 0.005f;  // not counted
  EXPECT_NEAR(selected_flux(3, 1), (2 * 10.0f) / 2.0f, 1e-5f);
  W::dep(20, 1) = 6.0f;   // the window of column 20 holds columns 6 to 20
  EXPECT_NEAR(selected_flux(20, 1), (14 * 10.0f + 30.0f) / 15.0f, 1e-4f);
  // A cell between 0.001 and 0.01 m whose window counts no cell: 0.
  W::dep(2, 1) = 0.005f;
  EXPECT_EQ(selected_flux(2, 1), 0.0f);
  // Without a current only run-up and mound cells have a flux.
  W::icur = 0;
  W::hsig.fill(0.5f);
  W::twave.fill(6.0f);
  W::ibrk.fill(0);
  W::ibrk(5, 2) = 1;
  EXPECT_EQ(selected_flux(5, 2), 0.0f);
  W::runup_cells.push_back({5, 2, 1.0f});
  const float term = std::pow(9.806f, 0.55f) * std::pow(0.5f, 1.45f) * std::pow(6.0f, 0.1f);
  EXPECT_NEAR(selected_flux(5, 2), (4 * 0.18f * term + 2.2f * term) / 5.0f, 1e-5f);
}

TEST(WaveTextOutput, SelectedCellsAreReadAtTheirMarchCells) {
  WaveScope scope;
  grid(3, 2, 1);
  saved_spectrum(5, 5, {0.1f});
  W::kout = -1;  // heights only
  W::kout_i = {3};
  W::kout_j = {1};
  W::rec_date_lo = 9;
  W::hsig.fill(0.0f);
  W::hsig(1, 1) = 2.5f;  // march cell (j, nrow + 1 - i) of input (3, 1)
  ASSERT_TRUE(W::selhts_out.open("selhts.out", qel::TextUnit::Mode::Write));
  ASSERT_TRUE(W::spectra_out.open(spectra_file(), qel::TextUnit::Mode::Write));
  write_selected_cells();
  W::kout = 1;
  write_selected_cells();
  W::selhts_out.close();
  W::spectra_out.close();
  const auto sel = lines_of(scope.read("selhts.out"));
  ASSERT_EQ(sel.size(), 2u);
  EXPECT_EQ(sel[0].substr(0, 30), "            9    3    1  2.500");
  EXPECT_EQ(sel[0].size(), 13u + 10u + 7 + 6 + 7 + 2 * 21 + 6 + 7 + 7);
  const auto spectra = lines_of(scope.read(spectra_file()));
  ASSERT_EQ(spectra.size(), 2u);  // the negative count wrote none
  EXPECT_EQ(spectra[0], "            9    3    1   90   2.500");
}
