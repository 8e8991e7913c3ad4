// The grid cards and the horizontal and vertical projection blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "grid/grid_cards.h"
#include "grid/grid_defaults.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "base/text_list.h"
#include "support/card_fixtures.h"
#include "support/run_helpers.h"

using namespace GRID_DATA;
using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;
using qel::text::LineFile;

namespace {

// Offers the first card of `text` to GRID_CARDS as the card loop does.
bool offer_first_card(const std::string& text) { return qel::test::offer_first_card(text, GRID_CARDS); }
using qel::test::next_card_word;

// A fresh grid module with the run-file names a card file "bay.qelcards" in
// /runs/bay/ gives.
void fresh_module() {
  GRID_DEFAULTS();
  RUN_DATA::flow_path = "/runs/bay/";
  RUN_DATA::params_file = "/runs/bay/bay_mp.h5";
  grid_file = "/runs/bay/bay_grid.h5";
  tel_file = "/runs/bay/bay.tel";
  bathy_path.clear();
  celltypes_path.clear();
  lat_dataset_file.clear();
  lon_dataset_file.clear();
}

class GridCardsTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_module(); }
  void TearDown() override {
    qel::card_unit().close();
    RUN_DATA::flow_path.clear();
    RUN_DATA::params_file.clear();
    grid_file.clear();
    tel_file.clear();
    GRID_DEFAULTS();
  }
  DiagFileScope diag;
  ConsoleCapture console;
};

TEST_F(GridCardsTest, EveryCardAndSynonym) {
  struct Case {
    std::string line;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"GRID_MODIFICATION_NUMBER 7", [] { EXPECT_EQ(grid_mod_number, 7); }},
      {"GRID_FILE inlet_grid.h5",
       [] {
         // No directory part: the card file's directory is put in front.
         EXPECT_EQ(grid_file, "/runs/bay/inlet_grid.h5");
         EXPECT_EQ(igridtype, 0);
       }},
      {"GRID_FILE mesh.2DM",
       [] {
         EXPECT_EQ(grid_file, "/runs/bay/mesh.2DM");
         EXPECT_EQ(igridtype, 2);
       }},
      // Only three characters of the extension are compared.
      {"GRID_FILE mesh.2dmx", [] { EXPECT_EQ(igridtype, 2); }},
      {"GRID_FILE mesh.2d", [] { EXPECT_EQ(igridtype, 0); }},
      {"GRID_FILE mesh",
       [] {
         EXPECT_EQ(grid_file, "/runs/bay/mesh");
         EXPECT_EQ(igridtype, 0);
       }},
      // A directory part, even a relative one, keeps the name as written.
      {"GRID_FILE grids/inlet.2dm",
       [] {
         EXPECT_EQ(grid_file, "grids/inlet.2dm");
         EXPECT_EQ(igridtype, 2);
       }},
      {"GRID_FILE 'C:\\runs\\inlet_grid.h5'", [] { EXPECT_EQ(grid_file, "C:\\runs\\inlet_grid.h5"); }},
      {"TELESCOPING inlet.tel", [] { EXPECT_EQ(tel_file, "/runs/bay/inlet.tel"); }},
      {"TELESCOPING_FILE ../tel/inlet.tel", [] { EXPECT_EQ(tel_file, "../tel/inlet.tel"); }},
      {"BATHYMETRY_DATASET other.h5 Inlet/Datasets/Depth",
       [] {
         EXPECT_EQ(bathy_path, "Inlet/Datasets/Depth");
         EXPECT_EQ(grid_file, "/runs/bay/bay_grid.h5");  // the file name is not used
       }},
      {"GRID_CELL_TYPES Inlet/PROPERTIES/CellTypes",
       [] { EXPECT_EQ(celltypes_path, "Inlet/PROPERTIES/CellTypes"); }},
      {"GRID_ANGLE 30", [] { EXPECT_FLOAT_EQ(grid_angle, 330.0f); }},
      {"GRID_ANGLE -15.5 deg", [] { EXPECT_FLOAT_EQ(grid_angle, 375.5f); }},
      {"GRID_ORIGIN_X 412345.5", [] { EXPECT_FLOAT_EQ(xorigin, 412345.5f); }},
      {"GRID_ORIGIN_Y 3.5 km", [] { EXPECT_FLOAT_EQ(yorigin, 3500.0f); }},
      {"GRID_ORIGIN_Y 100 ft", [] { EXPECT_FLOAT_EQ(yorigin, 30.48f); }},
      {"CELL_LATITUDES Inlet/Datasets/Lat",
       [] {
         EXPECT_EQ(lat_dataset_file, "/runs/bay/bay_mp.h5");
         EXPECT_EQ(lat_dataset_path, "Inlet/Datasets/Lat");
       }},
      {"CELL_LONGITUDES Inlet/Datasets/Lon",
       [] {
         EXPECT_EQ(lon_dataset_file, "/runs/bay/bay_mp.h5");
         EXPECT_EQ(lon_dataset_path, "Inlet/Datasets/Lon");
       }},
      {"AVERAGE_LATITUDE 35.25", [] { EXPECT_FLOAT_EQ(avg_lat, 35.25f); }},
      {"LATITUDE_AVERAGE 12 ! comment", [] { EXPECT_FLOAT_EQ(avg_lat, 12.0f); }},
      {"AVERAGE_LONGITUDE -76.5 anything at all", [] { EXPECT_FLOAT_EQ(avg_lat, 0.0f); }},
  };
  for (const auto& c : cases) {
    fresh_module();
    EXPECT_TRUE(offer_first_card(c.line + "\nNEXT_CARD 1\n")) << c.line;
    c.check();
    // The card used its own line only: the loop goes on with the next one.
    EXPECT_EQ(next_card_word(), "NEXT_CARD") << c.line;
  }
}

TEST_F(GridCardsTest, OtherWordsAreNotGridCards) {
  // Exact comparison: letter case matters, and no keyword matches on a prefix.
  for (const char* line : {"grid_file x.h5", "GRID_FILES x.h5", "GRID", "GRID_ANGLE_X 3", "TELESCOPE a.tel",
                           "HORIZONTAL_PROJECTION_END", "MANNINGS_N 0.02"}) {
    EXPECT_FALSE(offer_first_card(std::string(line) + "\nNEXT_CARD\n")) << line;
    // Nothing is read for a card that is not taken.
    EXPECT_EQ(next_card_word(), "NEXT_CARD") << line;
  }
  EXPECT_EQ(grid_file, "/runs/bay/bay_grid.h5");
  EXPECT_EQ(tel_file, "/runs/bay/bay.tel");
}

TEST_F(GridCardsTest, TrailingBlanksOfTheCardWordDoNotMatter) {
  LineFile& unit = qel::card_unit();
  unit.open_text("GRID_ANGLE 90\n", "bay.qelcards");
  std::string line;
  unit.read(line);
  bool found = false;
  GRID_CARDS("GRID_ANGLE                           ", found);  // the 37-character card word
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(grid_angle, 270.0f);
}

TEST_F(GridCardsTest, ValueOnTheFollowingLine) {
  // A card read as a list takes a value missing from its line from the next
  // line, which is then used up.
  EXPECT_TRUE(offer_first_card("GRID_MODIFICATION_NUMBER\n 12\nNEXT_CARD\n"));
  EXPECT_EQ(grid_mod_number, 12);
  EXPECT_EQ(next_card_word(), "NEXT_CARD");
}

TEST_F(GridCardsTest, CardWithoutItsValueNeverTakesTheNextCard) {
  // The value of each card is missing and the next line is another card:
  // the card is fatal, and the next card is not taken for its value.
  const char* cards[] = {"BATHYMETRY_DATASET grid.h5", "CELL_LATITUDES", "TELESCOPING", "GRID_FILE",
                         "GRID_CELL_TYPES", "GRID_MODIFICATION_NUMBER", "CELL_LONGITUDES"};
  const char* next_cards[] = {"GRID_ANGLE 30", "END_PARAMETERS", "HORIZONTAL_PROJECTION_BEGIN"};
  for (const char* card : cards) {
    for (const char* next : next_cards) {
      DiagFileScope scope;
      ConsoleCapture capture;
      const std::string text = std::string(card) + "\n" + next + "\n";
      EXPECT_EQ(run_expecting_stop([&] { offer_first_card(text); }), 1) << text;
      std::string word(card);
      const size_t blank = word.find(' ');
      const std::string value = blank == std::string::npos ? "none" : word.substr(blank + 1);
      word = word.substr(0, blank);
      EXPECT_EQ(scope.text(), "\nERROR: Could not read value of card:\n" + word + "\n  Line 1 of the card file\n" +
                                  "  Value: " + value + "\n")
          << text;
    }
  }
}

TEST_F(GridCardsTest, ProjectionValueNeverTakesTheNextLine) {
  DiagFileScope scope;
  ConsoleCapture capture;
  EXPECT_EQ(run_expecting_stop([&] {
              offer_first_card("HORIZONTAL_PROJECTION_BEGIN\nZONE\nHORIZONTAL_PROJECTION_END\nGRID_ANGLE 30\n");
            }),
            1);
  EXPECT_EQ(scope.text(), "\nERROR: Could not read value of card:\nZONE\n  Line 2 of the card file\n  Value: none\n");
}

TEST_F(GridCardsTest, UnreadableValueIsFatalNamingTheCard) {
  // A number that the unit conversion takes beyond the single-precision range
  // is as unreadable as one that overflows on the card.
  const char* lines[] = {"GRID_MODIFICATION_NUMBER abc", "GRID_MODIFICATION_NUMBER 2.5", "GRID_ANGLE north",
                         "GRID_ORIGIN_X", "GRID_FILE", "GRID_ORIGIN_X 1e38 km", "GRID_ANGLE 1e38 rad"};
  for (const char* line : lines) {
    DiagFileScope scope;
    ConsoleCapture capture;
    EXPECT_EQ(run_expecting_stop([&] { offer_first_card(line); }), 1) << line;
    std::string word(line);
    word = word.substr(0, word.find(' '));
    // The number cards go through the shared value reader, which may put the
    // card word on a line of its own; either way the message names the card.
    const std::string text = scope.text();
    const std::size_t at = text.find("ERROR: Could not read value of card:");
    EXPECT_NE(at, std::string::npos) << line << "\n" << text;
    if (at != std::string::npos) {
      EXPECT_NE(text.find(word + "\n", at + 36), std::string::npos) << line << "\n" << text;
    }
  }
}

// A latitude outside -90..90 degrees is refused where it becomes the grid's.
TEST_F(GridCardsTest, AverageLatitudeOutsideItsRangeIsFatal) {
  struct Case {
    const char* line;
    const char* value;
  };
  const Case bad[] = {{"AVERAGE_LATITUDE 1000 deg", "1000.000"}, {"LATITUDE_AVERAGE -90.5", "-90.50000"},
                      {"AVERAGE_LATITUDE 2 rad", "114.59156"}};
  for (const Case& c : bad) {
    DiagFileScope scope;
    ConsoleCapture capture;
    avg_lat = 7.0f;
    EXPECT_EQ(run_expecting_stop([&] { offer_first_card(c.line); }), 1) << c.line;
    std::string word(c.line);
    word = word.substr(0, word.find(' '));
    EXPECT_EQ(scope.text(), "\nERROR: Value of card out of range:\n" + word + "\n  Line 1 of the card file\n  Value: " +
                                c.value + "\n  Range: -90.00000 to 90.00000\n")
        << c.line;
    EXPECT_EQ(avg_lat, 7.0f);
  }
  for (const char* line : {"AVERAGE_LATITUDE 90", "AVERAGE_LATITUDE -90 deg", "AVERAGE_LATITUDE 1.5 rad"}) {
    EXPECT_TRUE(offer_first_card(line));
    EXPECT_LE(std::abs(avg_lat), 90.0f) << line;
  }
}

TEST_F(GridCardsTest, HorizontalBlockFillsTheGridProjection) {
  EXPECT_TRUE(offer_first_card(
      "HORIZONTAL_PROJECTION_BEGIN\n"
      "  ! a comment line\n"
      "  DATUM NAD83\n"
      "  COORDINATE_SYSTEM STATE_PLANE\n"
      "  ZONE 3104\n"
      "  UNITS FEET\n"
      "  SPHEROID CLARKE_1866\n"
      "HORIZONTAL_PROJECTION_END\n"
      "NEXT_CARD\n"));
  EXPECT_EQ(grid_proj.hdatum, 1);
  EXPECT_EQ(grid_proj.hsystem, 2);
  EXPECT_EQ(grid_proj.hzone, 3104);
  EXPECT_EQ(grid_proj.hunits, 1);
  // The vertical items are never touched.
  EXPECT_EQ(grid_proj.vdatum, 9);
  EXPECT_EQ(grid_proj.vunits, 2);
  EXPECT_EQ(next_card_word(), "NEXT_CARD");

  // The short begin and end cards.
  fresh_module();
  EXPECT_TRUE(offer_first_card("HORIZ_PROJ_BEGIN\nSYSTEM UTM\nZONE 17\nHORIZ_PROJ_END\nNEXT_CARD\n"));
  EXPECT_EQ(grid_proj.hsystem, 1);
  EXPECT_EQ(grid_proj.hzone, 17);
  EXPECT_EQ(next_card_word(), "NEXT_CARD");
}

TEST_F(GridCardsTest, HorizontalBlockWordsAndPrefixRules) {
  struct Case {
    const char* line;
    proj_rec expected;  // starting from hdatum 0, hsystem 0, hzone 5, hunits 2
  } cases[] = {
      {"COORDINATE_DATUM NAD83", {1, 0, 5, 2}},
      {"HORIZONTAL_DATUM LOCAL", {2, 0, 5, 2}},
      {"DATUM NAD83_CONUS", {1, 0, 5, 2}},  // five characters compared
      {"DATUM NAD8", {0, 0, 5, 2}},         // no entry: unchanged, no message
      {"DATUM nad83", {0, 0, 5, 2}},        // letter case matters
      {"COORDINATE_SYSTEM UTM", {0, 1, 5, 2}},
      {"COORD_SYSTEM STATE_PLANE", {0, 2, 5, 2}},
      {"SYSTEM LOCAL", {0, 22, 5, 2}},
      {"HORIZONTAL_COORDINATE_SYSTEM GENERAL_VERTICAL_NEAR-SIDE_PERSPECTIVE", {0, 15, 5, 2}},
      {"SYSTEM LAMBERT_CONFORMAL_CONIC", {0, 4, 5, 2}},
      {"SYSTEM UTM_NORTH", {0, 0, 5, 2}},  // the whole 40 characters are compared
      {"COORDINATE_ZONE 3104", {0, 0, 3104, 2}},
      {"ZONE 18", {0, 0, 18, 2}},
      {"COORDINATE_UNITS DEGREES", {0, 0, 5, 4}},
      {"HORIZONTAL_UNITS RADIANS", {0, 0, 5, 0}},
      {"UNITS SECONDS", {0, 0, 5, 3}},
      {"UNITS US_FEET", {0, 0, 5, 2}},    // not a horizontal unit here
      {"UNITS INTL_FEET", {0, 0, 5, 2}},
      {"UNITS METERS_X", {0, 0, 5, 2}},   // 15 characters compared against METERS
      {"UNITS 'FEET'", {0, 0, 5, 1}},     // a quoted value
  };
  for (const auto& c : cases) {
    LineFile unit;
    unit.open_text(std::string(c.line) + "\nHORIZONTAL_PROJECTION_END\nAFTER\n");
    proj_rec p{0, 0, 5, 2, 3, 1, 2.5f};
    HPROJ_BLOCK(unit, p);
    EXPECT_EQ(p.hdatum, c.expected.hdatum) << c.line;
    EXPECT_EQ(p.hsystem, c.expected.hsystem) << c.line;
    EXPECT_EQ(p.hzone, c.expected.hzone) << c.line;
    EXPECT_EQ(p.hunits, c.expected.hunits) << c.line;
    EXPECT_EQ(p.vdatum, 3) << c.line;
    EXPECT_EQ(p.vunits, 1) << c.line;
    EXPECT_EQ(p.voffset, 2.5f) << c.line;
    std::string next;
    unit.read(next);
    EXPECT_EQ(next, "AFTER") << c.line;
  }
}

// A word no projection block takes is said once per word of the card file,
// with its line and the block's; a parent run's card file, read for nesting
// through another unit, is that run's to report.
TEST_F(GridCardsTest, UnknownWordsOfTheCardFileBlocksAreSaid) {
  EXPECT_TRUE(qel::test::read_cards_through("GRID_ANGLE 30\nHORIZONTAL_PROJECTION_BEGIN\n  DATUM NAD83\n"
                                            "  SPHEROID CLARKE_1866\n  SPHEROID GRS80\nHORIZONTAL_PROJECTION_END\n"
                                            "VERT_PROJ_BEGIN\n  OFSET 1.5\nVERT_PROJ_END\n",
                                            GRID_CARDS)
                  .empty());
  EXPECT_EQ(grid_proj.hdatum, 1);
  const std::string text = diag.text();
  EXPECT_NE(text.find("\nWARNING: Card SPHEROID not found\n"
                      "  Line 4 of the card file, in the HORIZONTAL_PROJECTION_BEGIN block of line 2\n\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Card SPHEROID"), text.rfind("Card SPHEROID")) << text;
  EXPECT_NE(text.find("\nWARNING: Card OFSET not found\n"
                      "  Line 8 of the card file, in the VERT_PROJ_BEGIN block of line 7\n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(console.text().find("WARNING: Card OFSET not found\n"), std::string::npos);

  fresh_module();
  std::filesystem::remove(RUN_DATA::diag_file);
  LineFile parent_cards;
  parent_cards.open_text("HORIZONTAL_PROJECTION_BEGIN\nSPHEROID CLARKE_1866\nHORIZONTAL_PROJECTION_END\n");
  std::string begin;
  parent_cards.read(begin);
  proj_rec p{};
  HPROJ_BLOCK(parent_cards, p);
  EXPECT_EQ(diag.text(), "");
}

TEST_F(GridCardsTest, BlockWithoutEndCardStopsAfterTenLines) {
  // Twelve lines without an end card: the block takes ten (the comment
  // counts), and the card loop gets the last two as ordinary cards.
  std::string text = "HORIZONTAL_PROJECTION_BEGIN\n# datum next\nDATUM NAD27\n";
  for (int i = 3; i <= 9; ++i) text += "IGNORED_" + std::to_string(i) + "\n";
  text += "ZONE 11\nZONE 12\nGRID_ANGLE 30\n";
  EXPECT_TRUE(offer_first_card(text));
  EXPECT_EQ(grid_proj.hdatum, 0);
  EXPECT_EQ(grid_proj.hzone, 11);  // line 10
  EXPECT_EQ(next_card_word(), "ZONE");
  EXPECT_EQ(next_card_word(), "GRID_ANGLE");

  // The end of the file ends a block too.
  fresh_module();
  EXPECT_TRUE(offer_first_card("VERTICAL_PROJECTION_BEGIN\nOFFSET 0.5\n"));
  EXPECT_EQ(grid_proj.voffset, 0.5f);
}

TEST_F(GridCardsTest, VerticalBlockWordsAndPrefixRules) {
  struct Case {
    const char* line;
    int vdatum, vunits;
    float voffset;
  } cases[] = {
      {"DATUM NAVD88", 7, 1, 0.0f},
      {"VERTICAL_DATUM MLLW", 3, 1, 0.0f},
      {"DATUM NGVD29_ADJ", 8, 1, 0.0f},  // six characters compared
      {"DATUM SWL", 0, 1, 0.0f},
      {"UNITS METERS", 0, 2, 0.0f},
      {"VERTICAL_UNITS FEET", 0, 1, 0.0f},
      {"UNITS US_FEET", 0, 3, 0.0f},     // accepted here, unlike a horizontal block
      {"UNITS INTL_FEET", 0, 4, 0.0f},
      {"OFFSET 1.5", 0, 1, 1.5f},
      {"VERTICAL_OFFSET -0.25", 0, 1, -0.25f},
  };
  for (const auto& c : cases) {
    LineFile unit;
    unit.open_text(std::string(c.line) + "\nVERT_PROJ_END\nAFTER\n");
    proj_rec p{1, 1, 17, 2, 0, 1, 0.0f};
    VPROJ_BLOCK(unit, p);
    EXPECT_EQ(p.vdatum, c.vdatum) << c.line;
    EXPECT_EQ(p.vunits, c.vunits) << c.line;
    EXPECT_EQ(p.voffset, c.voffset) << c.line;
    // The horizontal items are never touched.
    EXPECT_EQ(p.hdatum, 1) << c.line;
    EXPECT_EQ(p.hsystem, 1) << c.line;
    EXPECT_EQ(p.hzone, 17) << c.line;
    EXPECT_EQ(p.hunits, 2) << c.line;
    std::string next;
    unit.read(next);
    EXPECT_EQ(next, "AFTER") << c.line;
  }

  EXPECT_TRUE(offer_first_card(
      "VERTICAL_PROJECTION_BEGIN\nDATUM MSL\nUNITS US_FEET\nOFFSET 0.3\nVERTICAL_PROJECTION_END\nNEXT_CARD\n"));
  EXPECT_EQ(grid_proj.vdatum, 1);
  EXPECT_EQ(grid_proj.vunits, 3);
  EXPECT_EQ(grid_proj.voffset, 0.3f);
  EXPECT_EQ(grid_proj.hsystem, 22);
  EXPECT_EQ(next_card_word(), "NEXT_CARD");
}

TEST_F(GridCardsTest, BlockFaults) {
  struct Case {
    const char* text;
    const char* expected;  // the lines of the fatal message in the diagnostic file
  } cases[] = {
      {"HORIZONTAL_PROJECTION_BEGIN\nDATUM NAD83\nHORIZ_PROJ_BEGIN\n",
       "ERROR: Found a horizontal projection block within another\n  horizontal projection block\n"},
      {"HORIZ_PROJ_BEGIN\nHORIZONTAL_PROJECTION_BEGIN\n",
       "ERROR: Found a horizontal projection block within another\n  horizontal projection block\n"},
      {"VERTICAL_PROJECTION_BEGIN\nVERT_PROJ_BEGIN\n",
       "ERROR: Found a vertical projection block within another\n  vertical projection block\n"},
      {"VERTICAL_PROJECTION_BEGIN\nDATUM GEOID12\n", "ERROR: Invalid Input Vertical Coordinate Datum:\nGEOID12\n"},
      {"VERTICAL_PROJECTION_BEGIN\nDATUM msl\n", "ERROR: Invalid Input Vertical Coordinate Datum:\nmsl\n"},
      {"VERTICAL_PROJECTION_BEGIN\nUNITS YARDS\n", "ERROR: Invalid Input Vertical Coordinate Units:\nYARDS\n"},
      {"HORIZONTAL_PROJECTION_BEGIN\nZONE seventeen\n", "ERROR: Could not read value of card:\nZONE\n"},
      {"VERTICAL_PROJECTION_BEGIN\nOFFSET high\n", "ERROR: Could not read value of card:\nOFFSET\n"},
  };
  for (const auto& c : cases) {
    DiagFileScope scope;
    ConsoleCapture capture;
    fresh_module();
    EXPECT_EQ(run_expecting_stop([&] { offer_first_card(c.text); }), 1) << c.text;
    EXPECT_NE(scope.text().find(c.expected), std::string::npos) << c.text << "\n" << scope.text();
  }
}

TEST(GridModule, FaceOppIsTheOppositeDirectionTable) {
  GRID_DEFAULTS();
  // One table under two names: a change through one is seen through the other.
  EXPECT_EQ(&face_opp, &opp_dir);
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(opp_dir(face_opp(d)), d);
}

}  // namespace
