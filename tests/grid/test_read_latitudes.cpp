// Per-cell latitudes read from the model-parameters file.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "grid/grid_defaults.h"
#include "grid/read_latitudes.h"
#include "support/grid_fixtures.h"
#include "io/xmdf.h"
#include "base/platform.h"
#include "support/run_helpers.h"

using namespace GRID_DATA;
using qel::ConsoleCapture;
using qel::test::TempDir;

namespace {

// An XMDF file with the float property "Lats" in the group `group` ("/": the root).
void write_lats_file(const std::string& file, const std::string& group, const std::vector<float>& lats) {
  hid_t file_id = -1, group_id = -1;
  ASSERT_GE(xmdf::create_file(file, true, file_id), 0);
  if (group == "/")
    group_id = file_id;
  else
    ASSERT_GE(xmdf::create_group(file_id, group, group_id), 0);
  ASSERT_GE(xmdf::write_property_float(group_id, "Lats", static_cast<int>(lats.size()), lats.data()), 0);
  xmdf::close_file(file_id);
}

class ReadLatitudesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3 x 2 grid with input cell 2 inactive: active cells 1..5 are input
    // cells 1, 3, 4, 5, 6; ghosts 6..17.
    qel::test::grid_cart_inactive_cell(false);
    cell_lat.allocate(ncellsd);
    cell_lat.fill(-7.0f);
    RUN_DATA::params_file = dir.file("bay_mp.h5");
    lat_dataset_path = "Bay/Latitudes/Values";
  }
  void TearDown() override {
    RUN_DATA::params_file.clear();
    GRID_DEFAULTS();
  }
  TempDir dir;
  ConsoleCapture console;
};

TEST_F(ReadLatitudesTest, ActiveCellsTakeTheirInputCellsLatitude) {
  write_lats_file(RUN_DATA::params_file, "Bay/Latitudes", {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f});
  // The card's file name is not used: the latitudes always come from the
  // model-parameters file.
  lat_dataset_file = dir.file("elsewhere.h5");
  READ_LATITUDES();
  // Input cell 1 takes the value stored for cell 2; cell 2 is inactive.
  EXPECT_EQ(cell_lat(1), 20.0f);
  EXPECT_EQ(cell_lat(2), 30.0f);  // input 3
  EXPECT_EQ(cell_lat(3), 40.0f);  // input 4
  EXPECT_EQ(cell_lat(4), 50.0f);  // input 5
  EXPECT_EQ(cell_lat(5), 60.0f);  // input 6
  for (int i = ncells + 1; i <= ncellsd; ++i) EXPECT_EQ(cell_lat(i), -7.0f) << "ghost " << i;
  EXPECT_EQ(console.text(), "");
  lat_dataset_file.clear();
}

TEST_F(ReadLatitudesTest, DatasetAtTheTopOfTheFileReadsFromTheRootGroup) {
  // The path is cut after its last "/": "/Values" leaves the root group.
  write_lats_file(RUN_DATA::params_file, "/", {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f});
  lat_dataset_path = "/Values";
  READ_LATITUDES();
  EXPECT_EQ(console.text(), "");
  EXPECT_EQ(cell_lat(1), 20.0f);
  EXPECT_EQ(cell_lat(5), 60.0f);
}

// A 2dm mesh has no map from input cells to active cells: the latitudes
// cannot be placed, and nothing is read through a map that is not there.
TEST_F(ReadLatitudesTest, GridWithoutInputMapTakesZeroLatitudes) {
  write_lats_file(RUN_DATA::params_file, "Bay/Latitudes", {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f});
  for (bool shorter : {false, true}) {
    ConsoleCapture capture;
    if (shorter)
      full2act.allocate(ncellsfull - 1);
    else
      full2act.deallocate();
    cell_lat.fill(-7.0f);
    READ_LATITUDES();
    for (int i = 1; i <= ncellsd; ++i) EXPECT_EQ(cell_lat(i), 0.0f) << shorter << ", cell " << i;
    EXPECT_EQ(capture.text(), " Error reading all Latitudes - setting latitude to zero.\n");
  }
}

// A latitude that is not one (out of -90..90, not a number) at an active cell
// ends the run naming the file, the dataset and the input cell.
TEST_F(ReadLatitudesTest, InvalidLatitudeAtAnActiveCellIsFatal) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> lats;
    std::string cell;
  } cases[] = {{{10, 20, 30, 40, 95, 60}, "  Cell:            5\n  Value:    95.00000\n"},
               {{10, 20, 30, nan, 50, 60}, "  Cell:            4\n  Value:             NaN\n"},
               {{10, 20, 30, 40, 50, -90.01f}, "  Cell:            6\n  Value:   -90.01000\n"}};
  // Input cell 1 takes cell 2's value: the value stored for it is not used.
  write_lats_file(RUN_DATA::params_file, "Bay/Latitudes", {500, 20, 30, 40, 50, 60});
  READ_LATITUDES();
  EXPECT_EQ(cell_lat(1), 20.0f);
  for (const auto& c : cases) {
    qel::test::DiagFileScope diag;  // (its directory is the fixture's, made afresh)
    ConsoleCapture capture;
    write_lats_file(RUN_DATA::params_file, "Bay/Latitudes", c.lats);
    EXPECT_EQ(qel::test::run_expecting_stop([] { READ_LATITUDES(); }), 1);
    EXPECT_EQ(diag.text(), "\nERROR: Invalid latitude in dataset\n  File: " + RUN_DATA::params_file +
                               "\n  Dataset: Bay/Latitudes/Values\n" + c.cell)
        << c.cell;
  }
}

TEST_F(ReadLatitudesTest, FailureSetsEveryLatitudeToZero) {
  struct Case {
    const char* what;
    std::string group;             // where the file holds "Lats" (empty: no file)
    std::vector<float> lats;
    std::string path;              // the card's dataset path
  } cases[] = {
      {"no file", "", {}, "Bay/Latitudes/Values"},
      {"no such group", "Bay/Latitudes", std::vector<float>(6, 1.0f), "Bay/Other/Values"},
      {"too few values", "Bay/Latitudes", std::vector<float>(5, 1.0f), "Bay/Latitudes/Values"},
      {"too many values", "Bay/Latitudes", std::vector<float>(7, 1.0f), "Bay/Latitudes/Values"},
      {"path without a group", "Bay/Latitudes", std::vector<float>(6, 1.0f), "Values"},
  };
  for (const auto& c : cases) {
    ConsoleCapture capture;
    if (!c.group.empty()) write_lats_file(RUN_DATA::params_file, c.group, c.lats);
    lat_dataset_path = c.path;
    cell_lat.fill(-7.0f);
    READ_LATITUDES();
    for (int i = 1; i <= ncellsd; ++i) EXPECT_EQ(cell_lat(i), 0.0f) << c.what << ", cell " << i;
    EXPECT_EQ(capture.text(), " Error reading all Latitudes - setting latitude to zero.\n") << c.what;
  }
}

}  // namespace
