// Save-point files: the index, the data-file headers, the records, the cell
// of each point, and what a cold and a continued run do with earlier files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "base/text_format.h"
#include "flow/flow.h"
#include "output/output.h"
#include "output/save_points.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"

using namespace OUTPUT_DATA;
using qel::test::DiagFileScope;
using qel::test::read_file;

namespace {

// Three cells in a row, 10 m wide, centres (5, 5), (15, 5), (25, 5); two
// points of the hydrodynamic group, the second given the wrong cell.
class SavePoints : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::reset_other_modules();
    qel::test::grid_cart(3, 1, {10, 20, 30}, {10}, {1, 1, 1}, {1, 1, 1});
    GRID_DATA::hproj_text = "\"NAD83, UTM, ZONE   17, METERS\"";
    GRID_DATA::vproj_text = "\"NAVD88, METERS\"";
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    FLOW_DATA::dt = 600.0f;
    const int start[6] = {2010, 1, 5, 7, 30, 15};
    std::copy(start, start + 6, FLOW_DATA::start_date);
    RUN_DATA::ver_number = 1.0f;
    RUN_DATA::ver_revision = 1;
    qel::test::fresh_output(diag.dir().dir());
    qel::test::run_cards(diag,
                         "SAVE_POINT_LABEL \"North bay\"\n"
                         "SAVE_POINT A 2 14 6 HYDRO SAL\n"
                         "SAVE_POINT B 1 26 5 HYDRO\n"
                         "END_PARAMETERS\n");
  }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    std::fill(FLOW_DATA::start_date, FLOW_DATA::start_date + 6, 0);
    GRID_DATA::hproj_text.clear();
    GRID_DATA::vproj_text.clear();
  }
  std::string files() {
    qel::ConsoleCapture capture;
    SAVE_POINT_FILES();
    // A continued run takes up the earlier files once its restart state is read.
    SAVE_POINT_CONTINUE_FILES();
    // The index and headers of a cold start, written here as at the end of
    // a run without records.
    qel::finish_fresh_text_files();
    return capture.text();
  }
  std::string file(const std::string& name) const { return diag.dir().file(name); }
  DiagFileScope diag;
};

}  // namespace

TEST_F(SavePoints, IndexAndHeaders) {
  const std::string console = files();
  // The second point lies in cell 3: the screen says so.
  EXPECT_EQ(console,
            " WARNING: Specifie cell ID for Save Point may be incorrect\n"
            "  Specified Cell ID:            1\n"
            "  Calculated Cell ID:            3\n");
  EXPECT_EQ(diag.text(), "");
  EXPECT_EQ(save_point_group(1).cells(1), 2);
  EXPECT_EQ(save_point_group(1).cells(2), 3);
  // Salinity is off: its group writes nothing.
  EXPECT_FALSE(save_point_group(3).on);

  auto padded = [](const std::string& name) { return name + std::string(200 - name.size(), ' '); };
  EXPECT_EQ(read_file(file("bay.spx")), "QEL_FLOW_SAVE_PTS_FILENAMES\nSAVE_POINT_LABEL    \"North bay\"\n" +
                                             padded(file("bay_eta.sp")) + "\n" + padded(file("bay_uv.sp")) + "\n" +
                                             padded(file("bay_flux.sp")) + "\n" + padded(file("bay_totdep.sp")) + "\n");

  const qel::DateTime now = qel::local_date_time();
  const std::string header = read_file(file("bay_uv.sp"));
  const std::string created = header.substr(header.find("CREATION_DATE       ") + 20, 16);
  EXPECT_EQ(created.substr(0, 5), qel::text::fmt_i(now.year, 4) + "-") << created;
  EXPECT_EQ(header,
            "SAVE_POINT_OUTPUT   uv\n"
            "REFERENCE_TIME      2010-01-05 07:30:00 UTC\n"
            "SAVE_POINT_LABEL    \"North bay\"\n"
            "CREATION_DATE       " + created + "\n"
            "QEL_VERSION         1.00.01\n"
            "HORIZ_PROJECTION    \"NAD83, UTM, ZONE   17, METERS\"\n"
            "VERT_DATUM          \"NAVD88, METERS\"\n"
            "TIME_UNITS          hrs\n"
            "OUTPUT_UNITS        m/sec     \n"
            "NUMBER_POINTS       2\n"
            " \n"
            "NAME_BEGIN\n"
            "  \"A\"\n"
            "  \"B\"\n"
            "NAME_END\n"
            " \n"
            "XY_BEGIN\n"
            "       14.0000       6.0000\n"
            "       26.0000       5.0000\n"
            "XY_END\n"
            " \n"
            "VECTOR_TS_BEGIN    !Global space\n");
  EXPECT_NE(read_file(file("bay_eta.sp")).find("OUTPUT_UNITS        m         \n"), std::string::npos);
  EXPECT_EQ(read_file(file("bay_eta.sp")).substr(read_file(file("bay_eta.sp")).size() - 16), "SCALAR_TS_BEGIN\n");
}

TEST_F(SavePoints, RecordsInWorldAxesAtTheirInterval) {
  GRID_DATA::grid_angle = 30.0f;
  files();
  using namespace FLOW_DATA;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    eta(i) = 0.5f * i;
    u(i) = 1.0f;
    v(i) = 0.0f;
    us(i) = 0.25f;
    vs(i) = 0.0f;
    h(i) = 2.0f;
  }
  // The interval was never set: one step (600 s); steps of 300 s then
  // write at every other step.
  FLOW_DATA::dt = 300.0f;
  for (float t : {0.0f, 300.0f, 600.0f}) {
    timesec = t;
    timehrs = t / 3600.0f;
    WRITE_SAVE_POINTS();
  }
  EXPECT_EQ(read_file(file("bay_eta.sp")).substr(read_file(file("bay_eta.sp")).find("SCALAR_TS_BEGIN\n") + 16),
            "     0.0000  1.0000E+00  1.5000E+00\n"
            "     0.1667  1.0000E+00  1.5000E+00\n");
  // The current (u - us, v - vs) = (0.75, 0) turned by 30 degrees; the flux
  // is the depth times that.
  const float theta = 30.0f * 0.017453292f;
  const float x = std::cos(theta) * 0.75f, y = std::sin(theta) * 0.75f;
  const std::string uv = read_file(file("bay_uv.sp"));
  const std::string pair = " " + qel::text::fmt_es(x, 11, 4, 2) + " " + qel::text::fmt_es(y, 11, 4, 2);
  EXPECT_NE(uv.find("!Global space\n     0.0000" + pair + pair + "\n"), std::string::npos) << uv;
  const std::string flux = " " + qel::text::fmt_es(2.0f * x, 11, 4, 2) + " " + qel::text::fmt_es(2.0f * y, 11, 4, 2);
  EXPECT_NE(read_file(file("bay_flux.sp")).find("!Global space\n     0.0000" + flux + flux + "\n"), std::string::npos);
}

// A cold start replaces the files of the groups it writes and leaves the
// others; a continued run keeps the earlier files and writes only the
// records after the last one each holds, and writes its index as a cold
// start does, listing this run's files.
TEST_F(SavePoints, EarlierFiles) {
  diag.dir().write("bay_eta.sp", "earlier\n");
  diag.dir().write("bay_salt.sp", "earlier salinity\n");
  files();
  EXPECT_EQ(read_file(file("bay_eta.sp")).substr(0, 17), "SAVE_POINT_OUTPUT");
  EXPECT_EQ(read_file(file("bay_salt.sp")), "earlier salinity\n");

  // A continued run at 2 h; the earlier run wrote 2 h.
  diag.dir().write("bay_eta.sp", "earlier\n     2.0000  0.0000E+00\n");
  diag.dir().write("bay.spx", "earlier index\n");
  std::filesystem::remove(file("bay_uv.sp"));
  qel::test::fresh_output(diag.dir().dir());
  qel::test::run_cards(diag, "SAVE_POINT A 2 14 6 HYDRO\nEND_PARAMETERS\n");
  HOTSTART_DATA::cold_start = false;
  HOTSTART_DATA::hot_start_time = 2.0f;
  files();
  const std::string index = read_file(file("bay.spx"));
  const std::string head = "QEL_FLOW_SAVE_PTS_FILENAMES\nSAVE_POINT_LABEL    \"\"\n";
  EXPECT_EQ(index.substr(0, head.size()), head) << index;
  for (const char* name : {"bay_eta.sp", "bay_uv.sp", "bay_flux.sp", "bay_totdep.sp"})
    EXPECT_NE(index.find(file(name)), std::string::npos) << name << "\n" << index;
  const std::string earlier = "earlier\n     2.0000  0.0000E+00\n";
  EXPECT_EQ(read_file(file("bay_eta.sp")), earlier);
  EXPECT_EQ(read_file(file("bay_uv.sp")).substr(0, 17), "SAVE_POINT_OUTPUT") << "a missing file is started";
  FLOW_DATA::timesec = 7200.0f;
  FLOW_DATA::timehrs = 2.0f;
  WRITE_SAVE_POINTS();
  EXPECT_EQ(read_file(file("bay_eta.sp")), earlier);
  EXPECT_NE(read_file(file("bay_uv.sp")).find("!Global space\n     2.0000"), std::string::npos) << "the new file";
  FLOW_DATA::timesec = 7800.0f;
  FLOW_DATA::timehrs = 7800.0f / 3600.0f;
  WRITE_SAVE_POINTS();
  EXPECT_EQ(read_file(file("bay_eta.sp")), earlier + "     2.1667  0.0000E+00\n");
}

TEST_F(SavePoints, GroupsOfModelsThatDoNotRun) {
  qel::test::fresh_output(diag.dir().dir());
  qel::test::run_cards(diag, "SAVE_POINT A 2 14 6 SED SAL WAVES\nEND_PARAMETERS\n");
  files();
  for (int g = 2; g <= 4; ++g) EXPECT_FALSE(save_point_group(g).on) << g;
  EXPECT_EQ(read_file(file("bay.spx")), "QEL_FLOW_SAVE_PTS_FILENAMES\nSAVE_POINT_LABEL    \"\"\n");
  EXPECT_FALSE(std::filesystem::exists(file("bay_susp_conc.sp")));
}
