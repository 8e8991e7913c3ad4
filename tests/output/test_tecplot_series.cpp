// Tecplot snapshot and history files, and TIME_SERIES files: golden text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "flow/flow.h"
#include "output/tecplot.h"
#include "output/time_series.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"

using qel::test::DiagFileScope;
using qel::test::read_file;
using qel::test::run_expecting_stop;

namespace {

// The 3 x 2 grid with every field the Tecplot zones read.
class Tecplot : public ::testing::Test {
 protected:
  // The module data is global and outlives a test, so it is reset before anything is set. The grid
  // must be built before `nd` is read, because the arrays allocated below take their size from it.
  void SetUp() override {
    qel::test::reset_other_modules();
    STEER_DATA::run_mode = 2;
    qel::test::grid_cart_all_active();
    const int nd = GRID_DATA::ncellsd;
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    // ALLOCATE_FLOW_ARRAYS serves the flow module; these thirteen fields belong to other modules
    // and are sized and zeroed here, so a zone that includes them holds known values.
    for (auto* a : {&FRIC_DATA::taub, &SED_DATA::Ct, &SAL_DATA::sal, &MET_DATA::tauwindx, &MET_DATA::tauwindy,
                    &MET_DATA::pressatm, &WAVE_FIELD_DATA::wavestrx, &WAVE_FIELD_DATA::wavestry,
                    &WAVE_FIELD_DATA::Whgt, &WAVE_FIELD_DATA::Wper, &WAVE_FIELD_DATA::Worb, &WAVE_FIELD_DATA::Wang,
                    &WAVE_FIELD_DATA::Wdiss}) {
      a->allocate(nd);
      a->fill(0.0f);
    }
    qel::test::fresh_output(diag.dir().dir());
    OUTPUT_DATA::tecplot_file = diag.dir().file("bay_tecplot.dat");
    OUTPUT_DATA::tecplot_his_file = diag.dir().file("bay_tecplot.his");
  }
  // The history unit stays open between steps, so it is closed here, while `diag` and its
  // directory still exist. The run mode is set after the reset so that it ends at 3 whatever a
  // test chose.
  void TearDown() override {
    OUTPUT_DATA::tecplot_his_unit.close();
    RELEASE_FLOW_ARRAYS();
    qel::test::reset_other_modules();
    STEER_DATA::run_mode = 3;
  }
  // One Tecplot pass at step `n`, with 600 s to a step: step 12 is 7200 s, or 2 hours. Filling `u`
  // with the step number lets a test tell which step wrote a file, e.g. 22.0 after step 22.
  void step(int n) {
    FLOW_DATA::ntime = n;
    FLOW_DATA::timesec = 600.0f * n;
    FLOW_DATA::u.fill(static_cast<float>(n));  // the step shows in the zones
    TECPLOT_STEP();
  }
  // As a member it is built before SetUp, which takes the output paths from it, and destroyed
  // after TearDown.
  DiagFileScope diag;
};

const char* const header_11 =
    " title= \"QEL2D Results\"\n"
    " variables = \"x\",\"y\",\"u\",\"v\",\n"
    " \"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\",\"iwet\"\n";

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(Tecplot, SnapshotOfElevenVariables) {
  // Cells are numbered from 1, so `iwet` runs 1, 0, 1, ..., a pattern the integer check below can
  // find.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    FLOW_DATA::p(i) = 9.81f;
    FLOW_DATA::iwet(i) = i % 2;
  }
  WRITE_TECPLOT_FIRST();
  const std::string text = read_file(OUTPUT_DATA::tecplot_file);
  const std::string zone = std::string(header_11) + " zone f=block,\n i =          16\n";
  // Fatal on mismatch, since the checks below cut the text at the length of `zone` and would
  // otherwise look at the wrong place.
  ASSERT_EQ(text.substr(0, zone.size()), zone);
  // 11 blocks of 16 values, 8 to a line: 22 lines.
  EXPECT_EQ(count(text.substr(zone.size()), "\n"), 22u);
  // The x block begins with the centres of cells 1 and 2; iwet is written as integers.
  const std::string blocks = text.substr(zone.size());
  // 31 characters are the leading blank and two fields of 15.
  EXPECT_EQ(blocks.substr(0, 31), " " + qel::text::free_field(5.0f) + qel::text::free_field(20.0f));
  EXPECT_NE(text.find(" " + qel::text::free_field(1) + qel::text::free_field(0) + qel::text::free_field(1)),
            std::string::npos);
  // zs: the level from the pressure, 1 m.
  EXPECT_NE(text.find(qel::text::free_field(9.81f * FLOW_DATA::gravinv)), std::string::npos);
}

// The eleven basic variables plus sediment (1), salinity (1), waves (7), wind stress (2) and air
// pressure (1) make 23. Run mode 3 replaces the fixture's 2, and step 0 of a cold start writes
// both the snapshot and the history.
TEST_F(Tecplot, HeaderOfTwentyThreeVariables) {
  SED_DATA::sed_on = true;
  SAL_DATA::calc_salinity = true;
  STEER_DATA::run_mode = 3;
  MET_DATA::wind_curve_on = true;
  MET_DATA::pres_field_on = true;
  HOTSTART_DATA::cold_start = true;
  step(0);
  const std::string extra =
      " ,\"sed\"\n"
      " ,\"sal\"\n"
      " %WAVE%\n"
      " ,\"tauwindx\",\"tauwindy\"\n"
      " ,\"pressatm\"\n";
  // The two files word the wave titles differently: the history has two blanks before "waveh" and
  // says "wavangle" where the snapshot says "waveangle". The text is compared exactly, so each
  // file needs its own wave part.
  auto with_wave = [&](const std::string& wave) {
    std::string h = std::string(header_11) + extra;
    h.replace(h.find("%WAVE%"), 6, wave);
    return h;
  };
  const std::string snapshot = read_file(OUTPUT_DATA::tecplot_file);
  EXPECT_EQ(snapshot.substr(0, snapshot.find(" zone")),
            with_wave(",\"wavestrx\",\"wavestry\", \"waveh\",\"wavet\",\"waveob\",\"waveangle\",\"wavediss\""));
  const std::string history = read_file(OUTPUT_DATA::tecplot_his_file);
  EXPECT_EQ(history.substr(0, history.find(" zone")),
            with_wave(",\"wavestrx\",\"wavestry\",  \"waveh\",\"wavet\",\"waveob\",\"wavangle\",\"wavediss\""));
  // 23 blocks of 16 values.
  EXPECT_EQ(count(snapshot.substr(snapshot.find(" i =")), "\n"), 1u + 23u * 2u);
}

// 25 steps: snapshots at the even steps, history zones at 0, 12 and 24, each
// with the header.
TEST_F(Tecplot, ScheduleOfTwentyFiveSteps) {
  for (int n = 0; n <= 24; ++n) {
    step(n);
    if (n == 23) {
      // An odd step leaves the snapshot of step 22.
      EXPECT_NE(read_file(OUTPUT_DATA::tecplot_file).find(qel::text::free_field(22.0f)), std::string::npos);
    }
  }
  // The unit is still open, so zones held in its buffer must reach the file before it is read.
  OUTPUT_DATA::tecplot_his_unit.flush();
  const std::string history = read_file(OUTPUT_DATA::tecplot_his_file);
  EXPECT_EQ(count(history, " title= \"QEL2D Results\"\n"), 3u);
  EXPECT_EQ(count(history, "\",    f=block,\n"), 3u);
  // Steps 0, 12 and 24 at 600 s each are 0, 7200 and 14400 s, which the zone titles give in hours.
  for (float hours : {0.0f, 2.0f, 4.0f})
    EXPECT_NE(history.find(" zone t=\"" + qel::text::free_field(hours) + "\",    f=block,\n i =          16\n"),
              std::string::npos)
        << hours;
  const std::string snapshot = read_file(OUTPUT_DATA::tecplot_file);
  // A single title shows that each snapshot replaces the one before, whereas the history gathers
  // its zones.
  EXPECT_EQ(count(snapshot, " title="), 1u);
  EXPECT_NE(snapshot.find(qel::text::free_field(24.0f)), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(OUTPUT_DATA::tecplot_file + ".tmp"));
}

// The history is opened by the run's first Tecplot pass: anew on a cold
// start, continued by a run that continues an earlier one.
TEST_F(Tecplot, HistoryOpenedByTheFirstPass) {
  diag.dir().write("bay_tecplot.his", "earlier zones\n");
  HOTSTART_DATA::cold_start = false;
  // Step 13 opens the file but is not a multiple of 12, so it adds no zone; the one title counted
  // below comes from step 24.
  step(13);  // the first pass of a continued run need not be step 0
  step(24);
  OUTPUT_DATA::tecplot_his_unit.close();
  const std::string history = read_file(OUTPUT_DATA::tecplot_his_file);
  EXPECT_EQ(history.substr(0, 14), "earlier zones\n");
  EXPECT_EQ(count(history, " title="), 1u);

  OUTPUT_DATA::tecplot_his_unit.close();
  // With the unit closed, step 0 opens the history again, this time as a cold start, and the
  // earlier text is dropped.
  HOTSTART_DATA::cold_start = true;
  step(0);
  OUTPUT_DATA::tecplot_his_unit.close();
  EXPECT_EQ(read_file(OUTPUT_DATA::tecplot_his_file).find("earlier"), std::string::npos);
}

// ---- TIME_SERIES files -------------------------------------------------------------------

TEST(TimeSeries, HeaderAndRecords) {
  DiagFileScope diag;
  const std::string file = diag.dir().file("nest_wse.ts");
  // 12 values are passed but the header shows 13: a record holds its time and then the 12 values.
  WRITE_TIME_SERIES_HEADER(file, "Boundary WSE", "Unassigned", 12, 0, time_cal2jul(2010, 1, 5, 7, 30, 0));
  qel::Array1<float> values(12);
  values.fill(-999.0f);
  values(1) = 1.25f;
  APPEND_TIME_SERIES(file, 12, 3600.0f, values);
  // With a count of 0 the record is just the time and a blank, whatever `values` holds.
  APPEND_TIME_SERIES(file, 0, 7200.0f, values);
  // The time takes 13 characters and a blank, then each value takes 11 with 4 decimals and no
  // separator, so the first value ends at character 25.
  std::string record = "     3600.000 " + qel::text::fmt_f(1.25, 11, 4);
  for (int k = 2; k <= 12; ++k) record += "  -999.0000";
  EXPECT_EQ(read_file(file),
            "TIME_SERIES\n"
            "\"Boundary WSE\"  \"Unassigned\"      13       0  \"01/05/2010 07:30:00\"\n" +
                record + "\n     7200.000 \n");
  EXPECT_EQ(record.substr(0, 25), "     3600.000      1.2500");
}

TEST(TimeSeries, AppendingToAMissingFileIsFatal) {
  DiagFileScope diag;
  qel::Array1<float> values(1);
  // Appending does not create the file: it stops with status 1, and the message is the whole
  // diagnostic text.
  EXPECT_EQ(run_expecting_stop([&] { APPEND_TIME_SERIES(diag.dir().file("none.ts"), 1, 0.0f, values); }), 1);
  EXPECT_EQ(diag.text(), "\nERROR: Could not find output file:\n" + diag.dir().file("none.ts") + "\n");
}

// The free-layout table writer (no caller in a run).
TEST(TimeSeries, WholeTableByMode) {
  DiagFileScope diag;
  const std::string file = diag.dir().file("table.ts");
  qel::Array1<float> times(2);
  times(1) = 0.5f;
  times(2) = 1.0f;
  // The first index is the value within a row and the second the time, so the rows are 0.5, 3 and
  // 1, 4.
  qel::Array2<float> values(1, 2);
  values(1, 1) = 3.0f;
  values(1, 2) = 4.0f;
  const double date = time_cal2jul(2010, 1, 5, 7, 30, 0);
  // Mode 1 needs a file that already exists, hence the stop here and the "old" file written next.
  EXPECT_EQ(run_expecting_stop([&] { WRITE_TIME_SERIES_FILE(file, "a", 1, "b", 1, 2, date, times, values); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Could not open file:\n" + file + "\n  File does not exist\n"),
            std::string::npos);
  diag.dir().write("table.ts", "old\n");
  // The date here is padded with blanks, not with zeros as in the header of
  // WRITE_TIME_SERIES_HEADER.
  const std::string header = qel::text::free_line({"a", "b", 1, 2, " 1/ 5/2010  7:30: 0"});
  const std::string rows = qel::text::free_line({0.5f, 3.0f}) + "\n" + qel::text::free_line({1.0f, 4.0f}) + "\n";
  // Mode 0 replaces the contents with the header alone, mode 1 replaces them with header and rows,
  // and mode 2 appends rows without a header. The calls run in that order on one file, so the rows
  // stand twice at the end.
  WRITE_TIME_SERIES_FILE(file, "a", 0, "b", 1, 2, date, times, values);
  EXPECT_EQ(read_file(file), header + "\n");
  WRITE_TIME_SERIES_FILE(file, "a", 1, "b", 1, 2, date, times, values);
  EXPECT_EQ(read_file(file), header + "\n" + rows);
  WRITE_TIME_SERIES_FILE(file, "a", 2, "b", 1, 2, date, times, values);
  EXPECT_EQ(read_file(file), header + "\n" + rows + rows);
}
