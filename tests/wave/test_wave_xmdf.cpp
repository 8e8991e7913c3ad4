// Tests of the wave model's XMDF output on small hand-made states: the
// datasets a condition writes, their values in the input grid's order and
// the map axes, the time of each step and the file's life over a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/output/output_steps.h"
#include "wave/output/xmdf_out.h"
#include "wave/wave_fixture.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::read_wave_dataset;
using qel::test::WaveScope;

namespace {

// A 3 x 2 input grid on the march grid of imod, written to "t_out.h5".
void grid(int imod, float azimuth = 0.0f) {
  W::ni = 3;
  W::nj = 2;
  qel::wave::allocate_grid_storage();
  W::imod = imod;
  W::ncol = imod % 2 ? 2 : 3;
  W::nrow = imod % 2 ? 3 : 2;
  qel::wave::shape_march_planes(W::ncol, W::nrow);
  W::azimuth = azimuth;
  W::sim_files[19] = "t_out.h5";
  W::itms = 1;
  W::irs = W::ibk = 0;
  W::rec_date_hi = 0;
  W::rec_date_lo = 1;
  W::hsig.fill(1.0f);
  W::twave.fill(8.0f);
  W::dwave.fill(0.0f);
}

std::string write_step() {
  qel::ConsoleCapture console;
  WAVE_XMDF_OUT();
  return console.text();
}

}  // namespace

TEST(WaveXmdf, LoneRunWritesTheWaveDatasetsOneStepPerCondition) {
  WaveScope scope;
  grid(0);
  std::string out;
  for (int rec = 1; rec <= 3; ++rec) {
    W::itms = rec;
    W::rec_date_lo = 10 * rec;
    W::hsig.fill(0.5f * rec);
    out += write_step();
  }
  EXPECT_EQ(out.find("BINARY FILE CREATED: t_out.h5"), out.rfind("BINARY FILE CREATED: t_out.h5"));
  EXPECT_NE(out.find("BINARY FILE CREATED: t_out.h5"), std::string::npos);
  for (const char* name : {"Wave", "Height", "Period", "Direction"}) {
    EXPECT_NE(out.find(std::string("CREATED DATASET - ") + name + "\n"), std::string::npos) << name;
    const auto d = read_wave_dataset("t_out.h5", name);
    ASSERT_TRUE(d.found) << name;
    EXPECT_EQ(d.times, (std::vector<double>{10, 20, 30})) << name;
    EXPECT_FALSE(d.has_reftime) << name;
    EXPECT_EQ(d.location_i, 0) << name;
    if (std::string(name) == "Wave") {
      EXPECT_EQ(d.location_j, 0);
    }
  }
  EXPECT_EQ(read_wave_dataset("t_out.h5", "Height").steps[2], std::vector<float>(6, 1.5f));
  // Wave: H (cos d, sin d) with d = 0.
  EXPECT_FLOAT_EQ(read_wave_dataset("t_out.h5", "Wave").steps[1][0], 1.0f);
  for (const char* name : {"RadStress", "Breaking_Dissipation", "Depth", "Water_Level", "Currents"})
    EXPECT_FALSE(read_wave_dataset("t_out.h5", name).found) << name;
  // A new run replaces the file at its first condition.
  W::itms = 1;
  W::rec_date_lo = 5;
  out = write_step();
  EXPECT_NE(out.find("BINARY FILE CREATED: t_out.h5"), std::string::npos);
  EXPECT_EQ(read_wave_dataset("t_out.h5", "Height").times, std::vector<double>{5});
}

TEST(WaveXmdf, ValuesInTheInputOrderAndTheMapAxes) {
  // Every input cell (I, J) has a height 10 I + J at its march cell; a forcing
  // of (1, 0) along the march axes; directions -30 and 355 in two cells.
  struct Case {
    int imod;
    float azimuth;
    float fx, fy;  // the forcing on the map
  };
  const std::vector<Case> cases = {
      {0, 0.0f, 1, 0}, {1, 0.0f, 0, 1}, {2, 0.0f, -1, 0}, {3, 0.0f, 0, -1}, {2, 90.0f, 0, -1}, {0, 90.0f, 0, 1},
  };
  for (const auto& c : cases) {
    WaveScope scope;
    grid(c.imod, c.azimuth);
    W::irs = 1;
    W::ibk = 1;
    for (int jj = 1; jj <= 2; ++jj)
      for (int ii = 1; ii <= 3; ++ii) {
        int i = 0, j = 0;
        switch (c.imod) {
          case 0: i = ii; j = jj; break;
          case 1: i = jj; j = 3 + 1 - ii; break;
          case 2: i = 3 + 1 - ii; j = 2 + 1 - jj; break;
          default: i = 2 + 1 - jj; j = ii; break;
        }
        W::hsig(i, j) = 10.0f * ii + jj;
        W::ibrk(i, j) = ii == 2 ? 1 : 0;
        W::rsfx(i, j) = 1.0f;
        W::rsfy(i, j) = 0.0f;
        W::dwave(i, j) = ii == 1 ? -30.0f - c.azimuth + 10.0f : 355.0f - c.azimuth + 10.0f;
      }
    W::azimuth = c.azimuth;
    write_step();
    const auto h = read_wave_dataset("t_out.h5", "Height");
    ASSERT_EQ(h.steps.size(), 1u);
    EXPECT_EQ(h.steps[0], (std::vector<float>{11, 21, 31, 12, 22, 32})) << c.imod;
    const auto b = read_wave_dataset("t_out.h5", "Breaking_Dissipation");
    ASSERT_EQ(b.steps.size(), 1u);
    EXPECT_EQ(b.steps[0], (std::vector<float>{0, 1, 0, 0, 1, 0})) << c.imod;
    const auto f = read_wave_dataset("t_out.h5", "RadStress");
    ASSERT_EQ(f.steps.size(), 1u);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(f.steps[0][2 * k], c.fx, 1e-6f) << c.imod << " " << c.azimuth;
      EXPECT_NEAR(f.steps[0][2 * k + 1], c.fy, 1e-6f) << c.imod << " " << c.azimuth;
    }
    // Direction on the map, the field plus the grid angle, in 0..360: the
    // field was set so that the sums are -20 and 365.
    const auto d = read_wave_dataset("t_out.h5", "Direction");
    ASSERT_EQ(d.steps.size(), 1u);
    EXPECT_NEAR(d.steps[0][0], 340.0f, 1e-3f) << c.imod;
    EXPECT_NEAR(d.steps[0][1], 5.0f, 1e-3f) << c.imod;
  }
}

TEST(WaveXmdf, TimeOfAStepInALoneRun) {
  WaveScope scope;
  struct Case {
    long long key;
    double time;
    bool dated;
  };
  // Indices: the key itself (in double precision above 2^24); dates of 10 or
  // 12 digits: hours since the first record's date.
  const std::vector<std::vector<Case>> runs = {
      {{7, 7, false}, {16777217, 16777217, false}, {99999999, 99999999, false}},
      {{1999071009, 0, true}, {1999071109, 24, true}, {1999080109, 24 * 22, true}},
      {{199907100930, 0, true}, {199907101045, 1.25, true}},
  };
  for (const auto& run : runs) {
    W::xmdf_first_day = 0.0;
    for (const auto& c : run) {
      W::rec_date_hi = static_cast<int>(c.key / 100000);
      W::rec_date_lo = static_cast<int>(c.key % 100000);
      bool dated = false;
      double julian = 0.0;
      EXPECT_NEAR(qel::wave::xmdf_step_time(dated, julian), c.time, 1e-6) << c.key;
      EXPECT_EQ(dated, c.dated) << c.key;
      if (c.dated) {
        EXPECT_GT(julian, 2451369.0) << c.key;  // 1999-07-10 00:00 is Julian day 2451369.5
      }
    }
  }
  // Any other key takes the condition counter, with one warning.
  W::rec_date_hi = 1234;
  W::rec_date_lo = 56789;  // 9 digits
  W::itms = 4;
  bool dated = true;
  double julian = 0.0;
  qel::ConsoleCapture console;
  EXPECT_EQ(qel::wave::xmdf_step_time(dated, julian), 4.0);
  EXPECT_FALSE(dated);
  W::rec_date_hi = 19990710;
  W::rec_date_lo = 100;  // 13 digits are no date
  W::itms = 5;
  EXPECT_EQ(qel::wave::xmdf_step_time(dated, julian), 5.0);
  const std::string text = console.text();
  EXPECT_NE(text.find("neither an index nor a date"), std::string::npos);
  EXPECT_EQ(text.find("neither an index nor a date"), text.rfind("neither an index nor a date"));
}

TEST(WaveXmdf, DatedRecordsCarryTheFirstDateAndBackwardTimesWarn) {
  WaveScope scope;
  grid(0);
  const long long keys[] = {1999071012, 1999071018, 1999071006};
  std::string out;
  for (int k = 0; k < 3; ++k) {
    W::itms = k + 1;
    W::rec_date_hi = static_cast<int>(keys[k] / 100000);
    W::rec_date_lo = static_cast<int>(keys[k] % 100000);
    out += write_step();
  }
  const auto d = read_wave_dataset("t_out.h5", "Height");
  EXPECT_EQ(d.times, (std::vector<double>{0, 6, -6}));
  ASSERT_TRUE(d.has_reftime);
  EXPECT_NEAR(d.reftime, 2451545.0 - 175.0, 1e-6);  // 1999-07-10 12:00, 175 days before 2000-01-01 12:00
  EXPECT_NE(out.find("does not increase"), std::string::npos);
  EXPECT_EQ(out.find("does not increase"), out.rfind("does not increase"));
}

TEST(WaveXmdf, CoupledRunAddsLevelCurrentAndDepth) {
  for (int bed : {0, 1}) {
    WaveScope scope;
    STEER_DATA::run_mode = 3;
    STEER_DATA::steer_interval = 1800.0f;
    STEER_DATA::bed_method = bed;
    FLOW_DATA::reftime = 2458000.5;
    grid(1, 90.0f);
    for (int jj = 1; jj <= 2; ++jj)
      for (int ii = 1; ii <= 3; ++ii) {
        W::wforce(ii, jj, 1) = 100.0f + 10 * ii + jj;
        W::wforce(ii, jj, 2) = 0.25f;
        W::wforce(ii, jj, 3) = 1.0f;
        W::wforce(ii, jj, 4) = 0.0f;
      }
    W::dep.fill(-7.0f);  // the march depth is not the dataset
    for (int step = 1; step <= 3; ++step) {
      STEER_DATA::steer_count = step;
      W::itms = step;
      write_step();
    }
    STEER_DATA::run_mode = 1;
    for (const char* name : {"Wave", "Height", "Water_Level", "Currents"}) {
      const auto d = read_wave_dataset("t_out.h5", name);
      ASSERT_TRUE(d.found) << name;
      EXPECT_EQ(d.times, (std::vector<double>{0.0, 0.5, 1.0})) << name;
      EXPECT_TRUE(d.has_reftime) << name;
      EXPECT_DOUBLE_EQ(d.reftime, 2458000.5) << name;
    }
    // The grid angle of 90 degrees turns a current along the first axis to (0, 1).
    const auto cur = read_wave_dataset("t_out.h5", "Currents");
    EXPECT_NEAR(cur.steps[2][0], 0.0f, 1e-6f);
    EXPECT_NEAR(cur.steps[2][1], 1.0f, 1e-6f);
    const auto depth = read_wave_dataset("t_out.h5", "Depth");
    EXPECT_EQ(depth.found, bed > 0);
    if (bed > 0) {
      EXPECT_EQ(depth.steps[0], (std::vector<float>{111, 121, 131, 112, 122, 132}));
    }
  }
}

TEST(WaveXmdf, OutputThatCannotBeCreatedStopsTheRun) {
  WaveScope scope;
  grid(0);
  // A directory in the way of the output file: never deleted, and no file can
  // be made there.
  std::filesystem::create_directory("t_out.h5");
  qel::ConsoleCapture console;
  EXPECT_THROW(WAVE_XMDF_OUT(), qel::RunStopped);
  EXPECT_NE(console.text().find("ERROR CREATING XMDF FILE t_out.h5"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("t_out.h5"));
}
