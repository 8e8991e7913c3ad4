// READ_GRID_PROJECTION: the projection of a grid taken from the coordinate
// group of its XMDF file.
#include <gtest/gtest.h>

#include <string>

#include "GRID_DATA.h"
#include "io/grid_projection.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

namespace {

using qel::test::GridFixture;
using qel::test::TempDir;

// Only the projection and datum names vary. The text gives metres as its unit in each case, so a
// test that expects feet shows that the units come from the fixture's unit codes and not from
// here.
std::string wkt_of(const std::string& projection, const std::string& datum) {
  return "PROJCS[\"" + projection + "\",GEOGCS[\"GCS_North_American_1983\",DATUM[\"" + datum +
         "\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0]],UNIT[\"Meter\",1.0]]";
}

// Writes the grid, points GRID_DATA at it with a known starting projection,
// and reads its projection.
void read_from(const TempDir& dir, const GridFixture& grid) {
  const std::string file = dir.file("grid.h5");
  qel::test::write_grid_file(file, grid);
  GRID_DATA::grid_file = file;
  GRID_DATA::celltypes_path = grid.name + "/PROPERTIES/CellTypes";
  // The six whole numbers all differ, in the order hdatum, hsystem, hzone, hunits, vdatum, vunits,
  // so a check can tell a field the reader left alone from one it wrote: hzone still 7 means that
  // no zone was set.
  GRID_DATA::grid_proj = proj_rec{5, 6, 7, 8, 3, 4, 1.5f};
  // Neither text may survive the read: even a grid without coordinates gets new ones.
  GRID_DATA::hproj_text = "old";
  GRID_DATA::vproj_text = "old";
  READ_GRID_PROJECTION();
}

}  // namespace

TEST(ReadGridProjection, UtmGridWithRecognisedDatum) {
  TempDir dir;
  GridFixture grid;
  grid.wkt = wkt_of("UTM_Zone_17_North", "D_NORTH_AMERICAN_1983");
  grid.horizontal_units = 2;
  grid.vertical_units = 2;
  grid.vertical_datum = 2;
  read_from(dir, grid);
  const proj_rec& p = GRID_DATA::grid_proj;
  EXPECT_EQ(p.hdatum, 1);
  EXPECT_EQ(p.hsystem, 1);
  // The zone is the number inside UTM_Zone_17_North.
  EXPECT_EQ(p.hzone, 17);
  EXPECT_EQ(p.hunits, 2);
  EXPECT_EQ(p.vdatum, 7);
  EXPECT_EQ(p.vunits, 2);
  // The offset is the starting 1.5, which the read does not touch.
  EXPECT_EQ(p.voffset, 1.5f);
  EXPECT_EQ(GRID_DATA::hproj_text, "\"NAD83, UTM, 17, m\"");
  EXPECT_EQ(GRID_DATA::vproj_text, "\"NAVD88, m\"");
}

TEST(ReadGridProjection, StatePlaneGridLooksTheZoneUp) {
  TempDir dir;
  GridFixture grid;
  grid.wkt = wkt_of("NAD83_Florida_East_Zone", "NAD83");
  grid.horizontal_units = 0;
  grid.vertical_units = 0;
  grid.vertical_datum = 1;
  read_from(dir, grid);
  const proj_rec& p = GRID_DATA::grid_proj;
  EXPECT_EQ(p.hdatum, 1);
  EXPECT_EQ(p.hsystem, 2);
  // The part after the NAD83_ prefix, Florida_East_Zone, is what gets looked up, and it gives 901.
  EXPECT_EQ(p.hzone, 901);
  EXPECT_EQ(p.hunits, 1);
  EXPECT_EQ(p.vdatum, 8);
  EXPECT_EQ(p.vunits, 1);
  EXPECT_EQ(GRID_DATA::hproj_text, "\"NAD83, State Plane, Florida_East_Zone, US ft\"");
  EXPECT_EQ(GRID_DATA::vproj_text, "\"NGVD29, US ft\"");
}

TEST(ReadGridProjection, UnrecognisedNamesAndCodesLeaveTheRecord) {
  TempDir dir;
  GridFixture grid;
  // Mixed-case datum: not recognised; an unknown State Plane zone; codes
  // outside the known ones.
  grid.wkt = wkt_of("NAD27_Atlantis_Zone", "D_North_American_1983");
  grid.horizontal_units = 5;
  grid.vertical_units = 7;
  grid.vertical_datum = 9;
  read_from(dir, grid);
  const proj_rec& p = GRID_DATA::grid_proj;
  EXPECT_EQ(p.hdatum, 5);
  // The system becomes State Plane although the zone lookup fails; only hzone keeps its starting
  // 7.
  EXPECT_EQ(p.hsystem, 2);
  EXPECT_EQ(p.hzone, 7);
  // Unknown unit codes are not treated alike: horizontal code 5 replaces the starting 8 with 2,
  // metres, while vertical code 7 leaves vunits at 4.
  EXPECT_EQ(p.hunits, 2);
  EXPECT_EQ(p.vdatum, 3);
  EXPECT_EQ(p.vunits, 4);
  // Names that are not recognised still appear in the text as the file spells them, whereas
  // unknown vertical codes leave both parts empty around the comma.
  EXPECT_EQ(GRID_DATA::hproj_text, "\"D_North_American_1983, State Plane, Atlantis_Zone, m\"");
  EXPECT_EQ(GRID_DATA::vproj_text, "\", \"");
}

TEST(ReadGridProjection, InternationalFeetAndNad27) {
  TempDir dir;
  GridFixture grid;
  grid.wkt = wkt_of("UTM_Zone_5_North", "D_NORTH_AMERICAN_1927");
  grid.horizontal_units = 1;
  grid.vertical_units = 1;
  grid.vertical_datum = 0;
  read_from(dir, grid);
  const proj_rec& p = GRID_DATA::grid_proj;
  EXPECT_EQ(p.hdatum, 0);
  EXPECT_EQ(p.hzone, 5);
  // Code 1 ends as the same hunits 1 as code 0 in the State Plane test, so only the text keeps
  // international and US feet apart.
  EXPECT_EQ(p.hunits, 1);
  EXPECT_EQ(p.vdatum, 9);
  EXPECT_EQ(GRID_DATA::hproj_text, "\"NAD27, UTM, 5, Intl ft\"");
  EXPECT_EQ(GRID_DATA::vproj_text, "\"Local, Intl ft\"");
}

TEST(ReadGridProjection, WithoutCoordinateGroupTheGridIsLocal) {
  TempDir dir;
  GridFixture grid;
  grid.with_coordinates = false;
  read_from(dir, grid);
  const proj_rec& p = GRID_DATA::grid_proj;
  // Only the texts turn to Local and metres; the record keeps its starting numbers, even hunits 8.
  EXPECT_EQ(p.hdatum, 5);
  EXPECT_EQ(p.hsystem, 6);
  EXPECT_EQ(p.hunits, 8);
  EXPECT_EQ(GRID_DATA::hproj_text, "\"Local, m\"");
  EXPECT_EQ(GRID_DATA::vproj_text, "\"Local, m\"");
}

TEST(ReadGridProjection, MissingFileIsTakenAsLocal) {
  TempDir dir;
  // The file is never written, so read_from cannot be used here; the read has to return normally
  // instead of stopping the run.
  GRID_DATA::grid_file = dir.file("absent.h5");
  GRID_DATA::celltypes_path = "MyGrid/PROPERTIES/CellTypes";
  GRID_DATA::grid_proj = proj_rec{5, 6, 7, 8, 3, 4, 1.5f};
  READ_GRID_PROJECTION();
  EXPECT_EQ(GRID_DATA::grid_proj.hsystem, 6);
  EXPECT_EQ(GRID_DATA::hproj_text, "\"Local, m\"");
}
