// Observation-cell files: headers, records, increments, bad cells, the
// velocity-profile line and continued runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "Q3D_DATA.h"
#include "SED_DATA.h"
#include "base/text_format.h"
#include "flow/flow.h"
#include "output/obs_cells.h"
#include "output/output.h"
#include "output/text_output.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"

using namespace OUTPUT_DATA;
using qel::test::DiagFileScope;
using qel::test::read_file;
using qel::test::run_expecting_stop;

namespace {

class ObsCells : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::reset_other_modules();
    qel::test::grid_cart_uniform(20, 15, 10.0f);  // 300 cells
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    FLOW_DATA::dt = FLOW_DATA::dt0 = 600.0f;
    qel::test::fresh_output(diag.dir().dir());
  }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    qel::test::reset_other_modules();
    Q3D_DATA::q3d_on = false;
    Q3D_DATA::nvgrid = 0;
  }
  void set_up(const std::string& cards) {
    qel::test::run_cards(diag, cards + "END_PARAMETERS\n");
    OUTPUT_FILES_INIT();
    OBS_CELL_FILES();
    // A continued run takes up the earlier files once its restart state is read.
    OBS_CELL_CONTINUE_FILES();
    // The headers of a cold start, written here as at the end of a run
    // without records.
    qel::finish_fresh_text_files();
  }
  void pass_at(float seconds) {
    FLOW_DATA::timesec = seconds;
    FLOW_DATA::timehrs = seconds / 3600.0f;
    WRITE_OBS_CELLS();
  }
  std::string file(const std::string& name) const { return diag.dir().file(name); }
  DiagFileScope diag;
};

std::string cells_text(int from, int to) {
  std::string t;
  for (int c = from; c <= to; ++c) t += qel::text::fmt_i(c, 10);
  return t;
}

}  // namespace

// 255 cell numbers to a header line; a record holds every cell on one line.
TEST_F(ObsCells, HeaderOf300CellsAndRecords) {
  std::string cards = "TIME_SERIES_OBS_CELLS_BEGIN\n";
  for (int c = 1; c <= 300; ++c) cards += std::to_string(c) + "\n";
  set_up(cards + "ELEV_OBS_CELLS_END\n");
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::eta(i) = 0.01f * i;
  pass_at(0.0f);
  const std::string text = read_file(file("bay_eta.txt"));
  const std::string header = "% time(hrs)" + cells_text(1, 255) + "\n% time(hrs)" + cells_text(256, 300) + "\n";
  ASSERT_EQ(text.substr(0, header.size()), header);
  std::string record = "     0.0000";
  for (int c = 1; c <= 300; ++c) record += " " + qel::text::fmt_es(0.01f * c, 11, 4, 2);
  EXPECT_EQ(text.substr(header.size()), record + "\n");
  EXPECT_EQ(record.substr(0, 35), "     0.0000  1.0000E-02  2.0000E-02");
  for (const char* name : {"bay_u.txt", "bay_v.txt", "bay_velpro.txt"})
    EXPECT_TRUE(std::filesystem::exists(file(name))) << name;
}

TEST_F(ObsCells, RecordsAtTheIncrement) {
  set_up("TIME_SERIES_INCREMENT 1800\nFLOW_OBS_CELLS_BEGIN\n7\n3\nFLOW_OBS_CELLS_END\n");
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    FLOW_DATA::u(i) = 1.0f;
    FLOW_DATA::v(i) = -2.0f;
    FLOW_DATA::h(i) = 0.5f * i;
  }
  EXPECT_FLOAT_EQ(obs_group(2).increment, 600.0f) << "an unset increment is one step";
  EXPECT_EQ(obs_group(1).increment, -1.0f) << "a group that is off";
  for (float t = 0.0f; t <= 1800.0f; t += 600.0f) pass_at(t);
  // Qx = u h and Qy = v h at cells 7 and 3, in list order.
  EXPECT_EQ(read_file(file("bay_Qx.txt")),
            "% time(hrs)         7         3\n"
            "     0.0000  3.5000E+00  1.5000E+00\n"
            "     0.1667  3.5000E+00  1.5000E+00\n"
            "     0.3333  3.5000E+00  1.5000E+00\n"
            "     0.5000  3.5000E+00  1.5000E+00\n");
  EXPECT_NE(read_file(file("bay_Qy.txt")).find("     0.5000 -7.0000E+00 -3.0000E+00\n"), std::string::npos);
}

TEST_F(ObsCells, IncrementOfHalfAnHourWithTenMinuteSteps) {
  set_up("TIME_SERIES_INCREMENT 1800\nELEV_OBS_CELLS_BEGIN\n1\nELEV_OBS_CELLS_END\n");
  for (float t = 0.0f; t <= 3600.0f; t += 600.0f) pass_at(t);
  const std::string text = read_file(file("bay_u.txt"));
  EXPECT_EQ(text,
            "% time(hrs)         1\n     0.0000  0.0000E+00\n     0.5000  0.0000E+00\n     1.0000  0.0000E+00\n");
}

// The bed file has one line per size class and output time.
TEST_F(ObsCells, BedRecordsOfThreeClasses) {
  SED_DATA::nsed = 3;
  SED_DATA::pbk.allocate(GRID_DATA::ncellsd, 3, 1);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) SED_DATA::pbk(i, k, 1) = 0.1f * k;
  set_up("BED_OBS_CELLS_BEGIN\n4\n5\nBED_OBS_CELLS_END\n");
  pass_at(0.0f);
  EXPECT_EQ(read_file(file("bay_bed.txt")),
            "% time(hrs)         4         5\n"
            "     0.0000  1.0000E-01  1.0000E-01\n"
            "     0.0000  2.0000E-01  2.0000E-01\n"
            "     0.0000  3.0000E-01  3.0000E-01\n");
  SED_DATA::pbk.deallocate();
}

// Without sediment transport the transport group has only its profile file
// (and salinity's with salinity on); neither is ever written a record.
TEST_F(ObsCells, TransportGroupWithoutSediment) {
  SAL_DATA::calc_salinity = true;
  SAL_DATA::sal.allocate(GRID_DATA::ncellsd);
  SAL_DATA::sal.fill(30.0f);
  set_up("Q_TRANS_OBS_CELLS_BEGIN\n2\nQ_TRANS_OBS_CELLS_END\n");
  pass_at(0.0f);
  for (const char* name : {"bay_Csus.txt", "bay_qtx.txt", "bay_qty.txt"})
    EXPECT_FALSE(std::filesystem::exists(file(name))) << name;
  EXPECT_EQ(read_file(file("bay_Csuspro.txt")), "% time(hrs)         2\n");
  EXPECT_EQ(read_file(file("bay_sal.txt")), "% time(hrs)         2\n     0.0000  3.0000E+01\n");
}

// A cell that names no active cell ends the run before any file is touched.
TEST_F(ObsCells, InactiveCellIsFatal) {
  qel::test::grid_cart_inactive_cell();
  RELEASE_FLOW_ARRAYS();
  ALLOCATE_FLOW_ARRAYS();
  diag.dir().write("bay_u.txt", "earlier\n");
  diag.dir().write("bay_wse.h5", "earlier\n");
  for (const char* cell : {"2", "7", "-1"}) {
    qel::test::fresh_output(diag.dir().dir());
    RUN_DATA::input_version = 3.8f;
    qel::test::run_cards(diag, std::string("TIME_LIST_1 1 0 1 1\nWSE_OUT_TIMES_LIST 1\nELEV_OBS_CELLS_BEGIN\n1\n") +
                                   cell + "\nELEV_OBS_CELLS_END\nEND_PARAMETERS\n");
    EXPECT_EQ(run_expecting_stop([] { OUTPUT_FILES_INIT(); }), 1) << cell;
    EXPECT_NE(diag.text().find("ERROR: Observation cell is not an active cell\n  Group: Time_Series\n  Cell: " +
                               std::string(cell) + "\n"),
              std::string::npos)
        << diag.text();
  }
  EXPECT_EQ(read_file(file("bay_u.txt")), "earlier\n");
  EXPECT_EQ(read_file(file("bay_wse.h5")), "earlier\n");
}

// A continued run adds a header to each file and skips its start time in a
// file the earlier run left; a file it starts gets the start record.
TEST_F(ObsCells, ContinuedRun) {
  diag.dir().write("bay_u.txt", "% time(hrs)         1\n     1.0000  0.0000E+00\n");
  HOTSTART_DATA::cold_start = false;
  HOTSTART_DATA::hot_start_time = 1.0f;
  set_up("ELEV_OBS_CELLS_BEGIN\n1\nELEV_OBS_CELLS_END\n");
  pass_at(3600.0f);
  pass_at(4200.0f);
  EXPECT_EQ(read_file(file("bay_u.txt")),
            "% time(hrs)         1\n     1.0000  0.0000E+00\n% time(hrs)         1\n     1.1667  0.0000E+00\n");
  EXPECT_EQ(read_file(file("bay_v.txt")), "% time(hrs)         1\n     1.0000  0.0000E+00\n     1.1667  0.0000E+00\n");
}

// In the quasi-3D mode one profile line per cell of the first group: time,
// profile kind, depth and currents, twelve parameters, the profile pairs. The
// cell is dry, so the profile is zero and no parameter is set.
TEST_F(ObsCells, VelocityProfileLine) {
  using namespace Q3D_DATA;
  q3d_on = true;
  nvgrid = 2;
  sig_prof.allocate(2);
  u_prof.allocate(2);
  v_prof.allocate(2);
  u_prof.fill(0.5f);
  v_prof.fill(-0.125f);
  set_up("ELEV_OBS_CELLS_BEGIN\n3\nELEV_OBS_CELLS_END\n");
  FLOW_DATA::iwet(3) = 0;
  FLOW_DATA::h(3) = 2.0f;
  FLOW_DATA::u(3) = 1.0f;
  FLOW_DATA::v(3) = -1.0f;
  pass_at(5400.0f);
  std::string expected = "     1.500   0";  // a blank, the time in 9 characters, the kind in 3
  for (float v : {2.0f, 1.0f, -1.0f, 0.0f, 0.0f}) expected += " " + qel::text::fmt_es(v, 11, 4, 2);
  for (int k = 0; k < 12 + 2 * 2; ++k) expected += "  0.0000E+00";
  EXPECT_EQ(read_file(file("bay_velpro.txt")), "% time(hrs)         3\n" + expected + "\n");
  sig_prof.deallocate();
  u_prof.deallocate();
  v_prof.deallocate();
}

// The record writer of one variable (no caller in a run).
TEST_F(ObsCells, ScalarRecordOfOneVariable) {
  set_up("FLOW_OBS_CELLS_BEGIN\n2\nFLOW_OBS_CELLS_END\n");
  qel::Array1<float> values(GRID_DATA::ncellsd);
  values.fill(4.0f);
  FLOW_DATA::timehrs = 0.25f;
  WRITE_OBS_SCALAR(2, 2, values);
  EXPECT_EQ(read_file(file("bay_Qy.txt")), "% time(hrs)         2\n     0.2500  4.0000E+00\n");
}
