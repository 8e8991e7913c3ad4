// Starting values of the grid module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "grid/grid_defaults.h"

using namespace GRID_DATA;

TEST(GridDefaults, CountsTablesAndProjection) {
  ncells = 7;
  nmaxfaces = 6;
  grid_angle = 30.0f;
  grid_proj.hunits = 1;
  grid_proj.hzone = 17;
  grid_file = "run_grid.h5";
  bathy_path = "Grid/Datasets/Depth";
  lat_dataset_path = "Lat";
  GRID_DEFAULTS();
  EXPECT_EQ(ncells, 0);
  EXPECT_EQ(nmaxfaces, 4);
  EXPECT_EQ(nmaxfdir, 2);
  EXPECT_EQ(nncellmax, 4);
  EXPECT_EQ(igridtype, 0);
  EXPECT_EQ(grid_angle, 0.0f);
  EXPECT_TRUE(lat_dataset_path.empty());
  // Names set before the defaults (from the card-file name) and by cards are kept.
  EXPECT_EQ(grid_file, "run_grid.h5");
  EXPECT_EQ(bathy_path, "Grid/Datasets/Depth");
  // Local projection in metres; the zone keeps its value.
  EXPECT_EQ(grid_proj.hdatum, 2);
  EXPECT_EQ(grid_proj.hsystem, 22);
  EXPECT_EQ(grid_proj.hunits, 2);
  EXPECT_EQ(grid_proj.vdatum, 9);
  EXPECT_EQ(grid_proj.vunits, 2);
  EXPECT_EQ(grid_proj.voffset, 0.0f);
  EXPECT_EQ(grid_proj.hzone, 17);

  const int opp[4] = {3, 4, 1, 2};
  const float sign[4] = {1, 1, -1, -1};
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(opp_dir(d), opp[d - 1]);
    EXPECT_EQ(face_opp(d), opp[d - 1]);
    EXPECT_EQ(dir_sign(d), sign[d - 1]);
  }

  // Name tables and the codes that index them.
  EXPECT_EQ(hdatum_names.lbound(), 0);
  EXPECT_EQ(hdatum_names(grid_proj.hdatum), "LOCAL");
  EXPECT_EQ(proj_names.ubound(), 22);
  EXPECT_EQ(proj_names(grid_proj.hsystem), "LOCAL");
  EXPECT_EQ(proj_names(15), "GENERAL_VERTICAL_NEAR-SIDE_PERSPECTIVE");
  EXPECT_EQ(hunit_names(grid_proj.hunits), "METERS");
  EXPECT_EQ(hunit_names.ubound(), 6);
  EXPECT_EQ(vdatum_names(grid_proj.vdatum), "LOCAL");
  EXPECT_EQ(vdatum_names(7), "NAVD88");
  EXPECT_EQ(vunit_names.lbound(), 1);
  EXPECT_EQ(vunit_names(grid_proj.vunits), "METERS");
  EXPECT_EQ(vunit_names(3), "US_FEE");
  EXPECT_EQ(vunit_names(4), "INTL_F");
  grid_file.clear();
  bathy_path.clear();
}
