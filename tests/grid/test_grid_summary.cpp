// The grid section of the run summary, as written to the console and the
// diagnostic file.
#include <gtest/gtest.h>

#include <string>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "grid/grid_defaults.h"
#include "grid/grid_summary.h"
#include "support/grid_fixtures.h"
#include "base/platform.h"
#include "support/run_helpers.h"

using namespace GRID_DATA;
using qel::ConsoleCapture;
using qel::test::DiagFileScope;

namespace {

class GridSummaryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    grid_file.clear();
    tel_file.clear();
    bathy_path.clear();
    GRID_DEFAULTS();
  }
  // Writes the summary; checks that the console and the diagnostic file got
  // the same text and returns it.
  std::string summary() {
    DiagFileScope diag;
    ConsoleCapture console;
    GRID_SUMMARY();
    EXPECT_FALSE(RUN_DATA::diag_unit.is_open());  // closed again after the summary
    EXPECT_EQ(diag.text(), console.text());
    return console.text();
  }
};

TEST_F(GridSummaryTest, CartesianGridOnUtm) {
  qel::test::grid_cart_all_active(false);  // 6 active cells, 10 ghosts
  grid_file = "/runs/bay/bay_grid.h5";
  bathy_path = "Bay/Datasets/Depth";
  grid_angle = 330.0f;  // card value 30
  xorigin = 412345.5f;
  yorigin = -3800000.0f;
  avg_lat = 35.25f;
  grid_proj.hdatum = 1;
  grid_proj.hsystem = 1;
  grid_proj.hzone = 17;
  grid_proj.hunits = 2;
  EXPECT_EQ(summary(),
            "\n"
            "Grid \n"
            "  Grid File:                    bay_grid.h5\n"
            "  Depth Dataset:                Bay/Datasets/Depth\n"
            "  Orientation:                  330.000 deg\n"
            "  x-Origin:                       412345.500 m\n"
            "  y-Origin:                     -3800000.000 m\n"
            "  Average Latitude:             35.25 deg\n"
            "  Total cells:                      16\n"
            "  Active cells:                      6\n"
            "  Telescoping:                  OFF\n"
            "  Horizontal Projection\n"
            "    Coordinate System:          UTM\n"
            "    Datum:                      NAD83\n"
            "    Zone:                         17\n"
            "    Units:                      METERS   \n");
}

TEST_F(GridSummaryTest, TelescopingGridOnLocalProjection) {
  qel::test::grid_tel_transition();  // 5 active cells, 12 ghosts, 1 simple, 4 joint
  igridtype = 1;
  grid_file = "C:\\runs\\bay_grid.h5";
  tel_file = "C:\\runs\\bay.tel";
  bathy_path.clear();
  // The grid was read from the telescoping file, and the summary names it. A
  // local system has no datum and zone lines.
  EXPECT_EQ(summary(),
            "\n"
            "Grid \n"
            "  Grid File:                    bay.tel\n"
            "  Depth Dataset:                \n"
            "  Orientation:                    0.000 deg\n"
            "  x-Origin:                            0.000 m\n"
            "  y-Origin:                            0.000 m\n"
            "  Average Latitude:              0.00 deg\n"
            "  Total cells:                      17\n"
            "  Active cells:                      5\n"
            "  Telescoping:                  ON\n"
            "  Regular cells:                    1\n"
            "  Joint cells:                      4\n"
            "  Horizontal Projection\n"
            "    Coordinate System:          LOCAL\n"
            "    Units:                      METERS   \n");
}

TEST_F(GridSummaryTest, MeshLeavesOutOrientationAndOrigin) {
  GRID_DEFAULTS();
  igridtype = 2;
  grid_file = "mesh.2dm";
  ncells = 120;
  ncellsd = 150;
  xorigin = 1.0e10f;  // not printed for a mesh
  avg_lat = -123.456f;  // too wide for its field
  grid_proj.hdatum = 0;
  grid_proj.hsystem = 0;
  grid_proj.hzone = 0;
  grid_proj.hunits = 4;
  EXPECT_EQ(summary(),
            "\n"
            "Grid \n"
            "  Grid File:                    mesh.2dm\n"
            "  Average Latitude:             -123.46 deg\n"
            "  Total cells:                     150\n"
            "  Active cells:                    120\n"
            "  Telescoping:                  OFF\n"
            "  Horizontal Projection\n"
            "    Coordinate System:          GEOGRAPHIC\n"
            "    Datum:                      NAD27\n"
            "    Zone:                          0\n"
            "    Units:                      DEGREES  \n");
}

}  // namespace
