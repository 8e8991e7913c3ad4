// The meteorological cards and their blocks: every card and synonym, units
// and clamps, the blocks read to their end cards, station records, and the
// last card winning.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "met_card_fixture.h"

using namespace MET_DATA;
using qel::test::MetCardTest;
using qel::test::offer_first_card;
using qel::test::run_expecting_stop;

namespace {

// One card line without its line break, and the check to run on the MET_DATA globals once the card
// has been read.
struct CardCase {
  std::string text;
  std::function<void()> check;
};

// The defaults are restored before each case, so a check cannot pass on a value left by the case
// before it. The card must also be reported as taken; the trace names the card text when a check
// inside the lambda fails.
void expect_cases(const std::vector<CardCase>& cases) {
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.text);
    MET_DEFAULT();
    EXPECT_TRUE(offer_first_card(c.text + "\n", MET_CARDS));
    c.check();
  }
}

}  // namespace

// The two drag cards write the same variable on different scales: the coefficient is stored as
// given, while the scale factor is multiplied by 0.4, so 1.5 becomes 0.6. A height with a unit is
// converted to metres, so 10 ft becomes 3.048.
TEST_F(MetCardTest, WindCardsAndTheirSynonyms) {
  expect_cases({
      {"WIND_OUT_TIMES_LIST 3", [] { EXPECT_EQ(OUTPUT_DATA::out_group(OUTPUT_DATA::grp_met).list_no, 3); }},
      {"WIND_REFERENCE_FRAME LAGRANGIAN", [] { EXPECT_TRUE(wind_lagrangian); }},
      {"WIND_RELATIVE_VELOCITY LAGR", [] { EXPECT_TRUE(wind_lagrangian); }},
      // Only the three upper-case letters L, A, G select the Lagrangian frame.
      {"WIND_REFERENCE_FRAME lagrangian", [] { EXPECT_FALSE(wind_lagrangian); }},
      {"WIND_REFERENCE_FRAME EULERIAN", [] { EXPECT_FALSE(wind_lagrangian); }},
      {"WIND_DRAG_COEFFICIENT 0.5", [] { EXPECT_FLOAT_EQ(wind_drag_k, 0.5f); }},
      {"WIND_DRAG_SCALE_FACTOR 1.5", [] { EXPECT_FLOAT_EQ(wind_drag_k, 0.6f); }},
      {"WIND_FACTOR 1.2", [] { EXPECT_FLOAT_EQ(wind_factor, 1.2f); }},
      {"WIND_VELOCITY_FACTOR 0.8", [] { EXPECT_FLOAT_EQ(wind_factor, 0.8f); }},
      {"ANEMOMETER_HEIGHT 12.5", [] { EXPECT_FLOAT_EQ(anemometer_height, 12.5f); }},
      {"ANEMOMETER_HEIGHT 10 ft", [] { EXPECT_NEAR(anemometer_height, 3.048f, 1e-5f); }},
      {"WIND_SPEED_CURVE speed.xys",
       [] {
         // The speed and direction cards share two strings. With plain files the speed file goes
         // into wind_file and the direction file into wind_path, and each card leaves the other
         // string alone, so the pair can come in either order.
         EXPECT_EQ(wind_file, "speed.xys");
         EXPECT_EQ(wind_path, "");
         EXPECT_TRUE(wind_curve_on);
       }},
      {"WIND_DIRECTION_CURVE dir.xys",
       [] {
         EXPECT_EQ(wind_file, "");
         EXPECT_EQ(wind_path, "dir.xys");
         EXPECT_TRUE(wind_curve_on);
       }},
      // An h5 file names the file and the group on one line.
      {"WIND_SPEED_CURVE wind.h5 Wind/Curve",
       [] {
         // For an h5 file the meaning of the strings changes: wind_file is the file and wind_path
         // the group in it. Either card then fills both strings, as the next case shows for the
         // direction card.
         EXPECT_EQ(wind_file, "wind.h5");
         EXPECT_EQ(wind_path, "Wind/Curve");
       }},
      {"WIND_DIRECTION_CURVE wind.h5 Wind/Curve",
       [] {
         EXPECT_EQ(wind_file, "wind.h5");
         EXPECT_EQ(wind_path, "Wind/Curve");
       }},
  });
}

TEST_F(MetCardTest, PressureCardsConvertMillibarToPascal) {
  std::vector<CardCase> cases;
  for (const char* card : {"AMBIENT_ATM_PRESSURE", "AMBIENT_ATMOSPHERIC_PRESSURE", "ATMOSPHERIC_PRESSURE",
                           "AMB_ATM_PRESSURE", "AMB_ATM_PRES"}) {
    // A number without a unit is in millibar and is multiplied by 100, so 1010 becomes 101000 Pa.
    cases.push_back({std::string(card) + " 1010", [] { EXPECT_FLOAT_EQ(patm_amb, 101000.0f); }});
    // With Pa written out, the number must be kept without that factor.
    cases.push_back({std::string(card) + " 100500 Pa", [] { EXPECT_FLOAT_EQ(patm_amb, 100500.0f); }});
  }
  // The common spelling of the card's own unit, and the standard atmosphere.
  cases.push_back({"AMBIENT_ATM_PRESSURE 1013 mbar", [] { EXPECT_FLOAT_EQ(patm_amb, 101300.0f); }});
  cases.push_back({"AMBIENT_ATM_PRESSURE 1 atm", [] { EXPECT_FLOAT_EQ(patm_amb, 101325.0f); }});
  expect_cases(cases);
}

TEST_F(MetCardTest, FieldFileCardsSetTheFieldKind) {
  std::vector<CardCase> cases = {
      {"OCEANWEATHER_WIND_FILE gulf.win",
       [] {
         // The field cards set three things that belong together: the file name, the switches for
         // wind and pressure, and the number of the field kind. A card that missed one would leave
         // a mixture of two kinds.
         EXPECT_EQ(wind_file, "gulf.win");
         EXPECT_TRUE(windpres_field_on);
         EXPECT_FALSE(pres_field_on);
         EXPECT_EQ(windpres_field_type, 0);
       }},
      {"OCEANWEATHER_XY_FILE gulf.xy",
       [] {
         // The coordinates file has its own switch. Naming it does not turn the wind field on, so
         // it needs a field card beside it.
         EXPECT_EQ(windpres_xy_file, "gulf.xy");
         EXPECT_TRUE(windpres_xy_on);
         EXPECT_FALSE(windpres_field_on);
       }},
      {"WIND_FLEET_FILE fleet.dat",
       [] {
         EXPECT_EQ(wind_file, "fleet.dat");
         EXPECT_TRUE(windpres_field_on);
         // This kind carries wind alone, so the pressure switch must be off.
         EXPECT_FALSE(pres_field_on);
         EXPECT_EQ(windpres_field_type, 3);
       }},
      {"STRESS_PRESSURE_SINGLE_FILE stress.dat",
       [] {
         // One file holds both fields here. Its name goes into wind_file, and pres_file is not
         // involved.
         EXPECT_EQ(wind_file, "stress.dat");
         EXPECT_TRUE(windpres_field_on && pres_field_on);
         EXPECT_EQ(windpres_field_type, 7);
       }},
      {"WIND_GRID_PARAMETERS 10, 20, 45.5, -80.25, 0.25, 0.5",
       [] {
         // The order on the card is ny before nx, then ymax, xmin, dy and dx. The six numbers all
         // differ, so two swapped values would be noticed. Commas separate them here, blanks in
         // the synonyms further down.
         EXPECT_EQ(wind_grid_ny, 10);
         EXPECT_EQ(wind_grid_nx, 20);
         EXPECT_FLOAT_EQ(wind_grid_ymax, 45.5f);
         EXPECT_FLOAT_EQ(wind_grid_xmin, -80.25f);
         EXPECT_FLOAT_EQ(wind_grid_dy, 0.25f);
         EXPECT_FLOAT_EQ(wind_grid_dx, 0.5f);
       }},
      // Seconds by default, kept in hours.
      {"WIND_PRESSURE_TIME_INCREMENT 3600", [] { EXPECT_FLOAT_EQ(windpres_time_inc, 1.0f); }},
      {"WIND_TIME_INCREMENT 30 min", [] { EXPECT_FLOAT_EQ(windpres_time_inc, 0.5f); }},
      {"STRESS_PRESSURE_TIME_INCREMENT 3 hrs", [] { EXPECT_FLOAT_EQ(windpres_time_inc, 3.0f); }},
  };
  for (const char* card : {"OCEANWEATHER_PRES_FILE", "OCEANWEATHER_PRESSURE_FILE"})
    cases.push_back({std::string(card) + " gulf.pre", [] {
                       // The pressure card has its own file name but the same kind 0 as the wind
                       // card above, so the two can be given together for one field.
                       EXPECT_EQ(pres_file, "gulf.pre");
                       EXPECT_TRUE(pres_field_on);
                       EXPECT_EQ(windpres_field_type, 0);
                     }});
  // These synonyms stand for a single file with wind and pressure, so one card turns both switches
  // on and sets kind 6.
  for (const char* card : {"WIND_PRESSURE_SINGLE_FILE", "WIND_PRESSURE_FLEET_FILE", "WIND_AND_PRESSURE_FILE"})
    cases.push_back({std::string(card) + " both.dat", [] {
                       EXPECT_EQ(wind_file, "both.dat");
                       EXPECT_TRUE(windpres_field_on && pres_field_on);
                       EXPECT_EQ(windpres_field_type, 6);
                     }});
  for (const char* card : {"WIND_PRESSURE_XY_FILE", "WIND_PRES_XY_FILE", "WIND_PRESSURE_COORDINATES_FILE"})
    cases.push_back({std::string(card) + " grid.xy", [] {
                       EXPECT_EQ(windpres_xy_file, "grid.xy");
                       EXPECT_TRUE(windpres_xy_on);
                     }});
  for (const char* card : {"WIND_PRESSURE_GRID_PARAM", "STRESS_PRESSURE_GRID_PARAMETERS"})
    cases.push_back({std::string(card) + " 3 4 1 2 5 6", [] {
                       // The first and the last number are enough to see that a synonym reads the
                       // six values in the same order as the main card.
                       EXPECT_EQ(wind_grid_ny, 3);
                       EXPECT_FLOAT_EQ(wind_grid_dx, 6.0f);
                     }});
  expect_cases(cases);
}

TEST_F(MetCardTest, RainAndEvaporationCards) {
  std::vector<CardCase> cases;
  for (const char* card : {"RAIN_VALUE", "RAIN", "RAIN_CONSTANT", "PRECIPITATION_CONSTANT", "PRECIPITATION_VALUE"})
    cases.push_back({std::string(card) + " 0.001", [] {
                       // A rate without a unit is taken in metres per hour and stored as it is.
                       // Rain, evaporation and their curves share the one switch rainevap_on, and
                       // a rain card leaves the evaporation rate at zero.
                       EXPECT_FLOAT_EQ(rain_rate, 0.001f);
                       EXPECT_FLOAT_EQ(evap_rate, 0.0f);
                       EXPECT_TRUE(rainevap_on);
                     }});
  // Rain is commonly given in millimetres per hour.
  cases.push_back({"RAIN_VALUE 10 mm/hr", [] { EXPECT_NEAR(rain_rate, 0.01f, 1e-8f); }});
  // Millimetres are divided by 1000, so 2 mm/h is stored as 0.002. The hour may be written h or
  // hr.
  cases.push_back({"EVAPORATION_VALUE 2 mm/h", [] { EXPECT_NEAR(evap_rate, 0.002f, 1e-9f); }});
  for (const char* card : {"EVAPORATION_VALUE", "EVAPORATION", "EVAPORATION_CONSTANT"})
    cases.push_back({std::string(card) + " 0.002 m/hr", [] {
                       EXPECT_NEAR(evap_rate, 0.002f, 1e-8f);
                       EXPECT_TRUE(rainevap_on);
                     }});
  // A curve card alone switches rain on with both rates left at zero.
  for (const char* card : {"RAIN_EVAP_INPUT_CURVE", "PRECIP_EVAP_INPUT_CURVE", "RAIN_EVAP_CURVE", "PRECIP_EVAP_CURVE"})
    cases.push_back({std::string(card) + " re.dat", [] {
                       EXPECT_EQ(rainevap_file, "re.dat");
                       EXPECT_TRUE(rainevap_on);
                       EXPECT_EQ(rain_rate, 0.0f);
                     }});
  for (const char* card : {"RAIN_INPUT_CURVE", "PRECIPITATION_INPUT_CURVE", "RAIN_CURVE", "PRECIPITATION_CURVE"})
    cases.push_back({std::string(card) + " r.dat", [] {
                       // Rain and evaporation in separate files have their own names; the name of
                       // the combined file must stay empty so the two forms are not mixed.
                       EXPECT_EQ(rain_file, "r.dat");
                       EXPECT_EQ(rainevap_file, "");
                       EXPECT_TRUE(rainevap_on);
                     }});
  for (const char* card : {"EVAP_INPUT_CURVE", "EVAPORATION_INPUT_CURVE", "EVAP_CURVE", "EVAPORATION_CURVE"})
    cases.push_back({std::string(card) + " e.dat", [] {
                       EXPECT_EQ(evap_file, "e.dat");
                       EXPECT_TRUE(rainevap_on);
                     }});
  expect_cases(cases);
}

TEST_F(MetCardTest, DatasetCardsLookInTheCardFileDirectory) {
  const qel::test::TempDir& dir = diag.dir();
  // The directory of the fixture is a made-up one, so this test points flow_path at a real
  // directory in which the files can be found.
  RUN_DATA::flow_path = dir.dir();
  dir.write("wind.xys", "x\n");
  dir.write("pres.xys", "x\n");
  EXPECT_TRUE(offer_first_card("WIND_INPUT_CURVE wind.xys\n", MET_CARDS));
  // The name is stored with its directory, unlike that of WIND_SPEED_CURVE, which the table above
  // expects exactly as written.
  EXPECT_EQ(wind_file, dir.file("wind.xys"));
  EXPECT_TRUE(wind_curve_on);
  for (const char* card : {"ATM_PRESSURE_INPUT_CURVE", "ATM_PRESSURE_CURVE", "PRESSURE_INPUT_CURVE", "PRESSURE_CURVE"}) {
    // This resets the meteorological values but must leave RUN_DATA::flow_path alone, or the files
    // would no longer be found in the second round.
    MET_DEFAULT();
    EXPECT_TRUE(offer_first_card(std::string(card) + " pres.xys\n", MET_CARDS)) << card;
    EXPECT_EQ(pres_file, dir.file("pres.xys"));
    EXPECT_TRUE(pres_curve_on);
  }
}

TEST_F(MetCardTest, LastCardWins) {
  // Both cards write wind_drag_k: the first gives 1.5 * 0.4 = 0.6 and the second replaces it with
  // 0.5.
  EXPECT_TRUE(read_met_cards("WIND_DRAG_SCALE_FACTOR 1.5\nWIND_DRAG_COEFFICIENT 0.5\n").empty());
  EXPECT_FLOAT_EQ(wind_drag_k, 0.5f);
  MET_DEFAULT();
  // The fleet file takes the pressure field off again.
  EXPECT_TRUE(read_met_cards("OCEANWEATHER_PRES_FILE gulf.pre\nWIND_FLEET_FILE fleet.dat\n").empty());
  EXPECT_FALSE(pres_field_on);
  // The kind moves from 0 to 3 together with the pressure switch, so nothing of the first card's
  // kind is left.
  EXPECT_EQ(windpres_field_type, 3);
}

TEST_F(MetCardTest, OtherWordsAreNotTaken) {
  // WIND_SPEEDS shows that a card is matched as a whole word and not by its beginning. FILE is a
  // keyword of the wind and pressure block and has no meaning outside it. The values behind the
  // words do not come back as words of their own.
  EXPECT_EQ(read_met_cards("WIND_SPEEDS 3\nFILE a.dat\nGRID_ANGLE 30\n"),
            (std::vector<std::string>{"WIND_SPEEDS", "FILE", "GRID_ANGLE"}));
  EXPECT_FALSE(wind_curve_on || windpres_field_on || metsta_on || rainevap_on);
}

TEST_F(MetCardTest, WindPressureBlockIsReadToItsEndCard) {
  // The list returned must be empty. If the block stopped early, its remaining keywords, or those
  // of the projection block nested in it, would come back as words that were not taken.
  const std::vector<std::string> left = read_met_cards(
      "WIND_PRESSURE_BEGIN\n"
      "  FILE storm.dat\n"
      "  ! a comment line\n"
      "  GRID_PARAM 10 20 45.5 -80.25 0.25 0.5\n"
      "  TIME_INCREMENT 1800\n"
      "  XY_FILE storm.xy\n"
      "  UNDEFINED_VELOCITY -999\n"
      "  DEFAULT_VELOCITY 1.5\n"
      "  PRESSURE_UNDEFINED -99\n"
      "  PRESSURE_DEFAULT 101000\n"
      "  HORIZ_PROJ_BEGIN\n"
      "    ZONE 17\n"
      "  HORIZ_PROJ_END\n"
      "WIND_PRESSURE_END\n"
      "RAIN 0.5\n");
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(windpres_field_on && pres_field_on);
  // The block ends in the same state as the single-file cards: kind 6 with both switches on.
  EXPECT_EQ(windpres_field_type, 6);
  EXPECT_EQ(wind_file, "storm.dat");
  EXPECT_EQ(wind_grid_nx, 20);
  EXPECT_FLOAT_EQ(wind_grid_xmin, -80.25f);
  // 1800 is in seconds, as on the card outside the block, and 1800 / 3600 gives 0.5 hours.
  EXPECT_FLOAT_EQ(windpres_time_inc, 0.5f);
  EXPECT_EQ(windpres_xy_file, "storm.xy");
  EXPECT_TRUE(windpres_xy_on);
  EXPECT_FLOAT_EQ(wind_undef, -999.0f);
  EXPECT_FLOAT_EQ(wind_default, 1.5f);
  EXPECT_FLOAT_EQ(pres_undef, -99.0f);
  // The default pressure is stored as written, without the factor 100 of the ambient pressure
  // card, so it is entered in pascal.
  EXPECT_FLOAT_EQ(pres_default, 101000.0f);
  // The nested projection block fills met_proj, and reading it must hand control back to the outer
  // block so that the outer end card is still recognised.
  EXPECT_EQ(met_proj.hzone, 17);
  // The card after the block is read by the card loop.
  EXPECT_FLOAT_EQ(rain_rate, 0.5f);

  // The other begin and end words and the long keywords.
  MET_DEFAULT();
  EXPECT_TRUE(read_met_cards("WIND_PRESSURE_SINGLE_BEGIN\nWIND_PRESSURE_FILE s.dat\nGRID_PARAMETERS 1 2 3 4 5 6\n"
                             "COORDINATES_FILE s.xy\nVELOCITY_UNDEFINED -5\nVELOCITY_DEFAULT 2\n"
                             "UNDEFINED_PRESSURE -6\nDEFAULT_PRESSURE 99000\nWIND_PRESSURE_SINGLE_END\n")
                  .empty());
  EXPECT_EQ(wind_file, "s.dat");
  // The first of the six numbers goes to ny here too, so the long keyword reads them in the same
  // order.
  EXPECT_EQ(wind_grid_ny, 1);
  EXPECT_EQ(windpres_xy_file, "s.xy");
  EXPECT_FLOAT_EQ(wind_undef, -5.0f);
  EXPECT_FLOAT_EQ(wind_default, 2.0f);
  EXPECT_FLOAT_EQ(pres_undef, -6.0f);
  EXPECT_FLOAT_EQ(pres_default, 99000.0f);
}

TEST_F(MetCardTest, OceanweatherBlock) {
  // Without WIND_FILE the block sets the kind but not the wind field.
  EXPECT_TRUE(read_met_cards("WIND_FLEET_FILE f.dat\nOCEANWEATHER_BEGIN\nPRES_FILE g.pre\nOCEANWEATHER_END\n").empty());
  EXPECT_EQ(windpres_field_type, 0);
  // WIND_FLEET_FILE had switched the pressure off; PRES_FILE in the block switches it on again.
  EXPECT_TRUE(pres_field_on);
  EXPECT_EQ(pres_file, "g.pre");
  // The name from the fleet card stays, since the block gave no wind file to replace it.
  EXPECT_EQ(wind_file, "f.dat");
  MET_DEFAULT();
  // PRESSURE_FILE and PRESS_FILE are synonyms for one value, so the later b.pre replaces a.pre.
  EXPECT_TRUE(read_met_cards("OCEANWEATHER_BEGIN\n  WIND_FILE g.win\n  PRESSURE_FILE a.pre\n  PRESS_FILE b.pre\n"
                             "OCEANWEATHER_END\n")
                  .empty());
  EXPECT_TRUE(windpres_field_on && pres_field_on);
  EXPECT_EQ(wind_file, "g.win");
  EXPECT_EQ(pres_file, "b.pre");
  MET_DEFAULT();
  // The begin and end cards alone must not turn a field on; the switches come from the file
  // keywords between them.
  EXPECT_TRUE(read_met_cards("OCEANWEATHER_BEGIN\nOCEANWEATHER_END\n").empty());
  EXPECT_FALSE(windpres_field_on || pres_field_on);
}

TEST_F(MetCardTest, WindCurveBlock) {
  // The keywords in this block follow the rules of the cards outside it: a drag scale factor of 2
  // gives 2 * 0.4 = 0.8, and a pressure of 1000 millibar gives 100000 Pa.
  EXPECT_TRUE(read_met_cards("WIND_CURVE_BEGIN\n  STATION_NAME KMOB\n  WIND_RELATIVE_VELOCITY LAGRANGIAN\n"
                             "  WIND_DRAG_SCALE_FACTOR 2\n  WIND_FACTOR 1.1\n  ANEMOMETER_HEIGHT 5\n"
                             "  ATMOSPHERIC_PRESSURE 1000\nWIND_CURVE_END\n")
                  .empty());
  EXPECT_TRUE(wind_curve_on);
  // The station name and its directory are kept in the same two strings the curve cards use for
  // their file and path.
  EXPECT_EQ(wind_file, "KMOB");
  // Station files are looked for in the card-file directory by default.
  EXPECT_EQ(wind_path, "/runs/bay/");
  EXPECT_TRUE(wind_lagrangian);
  EXPECT_FLOAT_EQ(wind_drag_k, 0.8f);
  EXPECT_FLOAT_EQ(wind_factor, 1.1f);
  EXPECT_FLOAT_EQ(anemometer_height, 5.0f);
  EXPECT_FLOAT_EQ(patm_amb, 100000.0f);
  MET_DEFAULT();
  EXPECT_TRUE(read_met_cards("WIND_CURVE_BEGIN\nSTATION_NAME KMOB\nSTATION_PATH /data/met/\n"
                             "WIND_DRAG_COEFFICIENT 0.3\nAMBIENT_ATM_PRESSURE 101000 Pa\nWIND_CURVE_END\n")
                  .empty());
  // A STATION_PATH in the block takes the place of the default directory.
  EXPECT_EQ(wind_path, "/data/met/");
  EXPECT_FLOAT_EQ(wind_drag_k, 0.3f);
  EXPECT_FLOAT_EQ(patm_amb, 101000.0f);
}

TEST_F(MetCardTest, WindFileOfTheCurveBlockWithoutFileIsTheFileItself) {
  const qel::test::TempDir& dir = diag.dir();
  RUN_DATA::flow_path = dir.dir();
  dir.write("wind.xys", "x\n");
  // A name without extension is a path inside the parameters file.
  RUN_DATA::params_file.clear();
  EXPECT_TRUE(read_met_cards("WIND_CURVE_BEGIN\nWIND_FILE Wind/Curve\nWIND_CURVE_END\n").empty());
  EXPECT_EQ(wind_file, "Wind/Curve");
  // The station path gets its default even when the block names a file instead of a station.
  EXPECT_EQ(wind_path, RUN_DATA::flow_path);
  MET_DEFAULT();
  EXPECT_TRUE(read_met_cards("WIND_CURVE_BEGIN\nWIND_FILE wind.xys\nSTATION_PATH stations\nWIND_CURVE_END\n").empty());
  // This name has an extension and the file exists in the card-file directory, so it is stored
  // with that directory. STATION_PATH is kept as written and is not joined to the file name.
  EXPECT_EQ(wind_file, dir.file("wind.xys"));
  EXPECT_EQ(wind_path, "stations");
}

TEST_F(MetCardTest, StationBlocksGrowTheStationRecords) {
  // Two blocks under different begin words. The first fills most of a record, the second leaves
  // much of it out, so one read checks both the values given and the defaults.
  const std::vector<std::string> left = read_met_cards(
      "MET_STATION_BEGIN\n"
      "  NAME KMOB\n"
      "  MET_FILE kmob.h5\n"
      "  PATH Wind/KMOB\n"
      "  LATITUDE_LONGITUDE 30.5 -88.2\n"
      "  WIND_FACTOR 1.1\n"
      "  ANEMOMETER_HEIGHT 8\n"
      "  TIME_SMOOTH_ITER 2\n"
      "  TIME_SMOOTH_WIDTH 4\n"
      "  POWER_PARAMETER 0.5\n"
      "MET_STATION_END\n"
      "MET_STA_BEGIN\n"
      "  STATION_NAME Buoy\n"
      "  COORDINATES 12.5 7.25\n"
      "  SMOOTHING_WIDTH 3\n"
      "  POWER_PARAMETER 7\n"
      "MET_STA_END\n");
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(metsta_on);
  ASSERT_EQ(nmetsta, 2);
  // The count and the length of the array have to grow together, because the checks below index
  // the array up to nmetsta. ASSERT stops the test here rather than reading a record that does not
  // exist.
  ASSERT_EQ(met_station.size(), 2);
  // Stations are numbered from 1 in the order of their blocks. The references are taken after the
  // whole text has been read, since the array grows with the blocks.
  const met_station_rec& a = met_station(1);
  EXPECT_EQ(a.name, "KMOB");
  EXPECT_EQ(a.file, "kmob.h5");
  EXPECT_EQ(a.path, "Wind/KMOB");
  // Longitudes are entered in degrees west.
  EXPECT_FLOAT_EQ(a.lat, 30.5f);
  // The sign is turned on input: -88.2 on the card is stored as 88.2.
  EXPECT_FLOAT_EQ(a.lon, 88.2f);
  EXPECT_FLOAT_EQ(a.wind_factor, 1.1f);
  EXPECT_FLOAT_EQ(a.anemometer_height, 8.0f);
  EXPECT_EQ(a.smooth_iter, 2);
  // An even width is raised to the next odd one, 4 to 5, which gives the smoothing window a middle
  // value. The second station's 3 is odd already and stays.
  EXPECT_EQ(a.smooth_width, 5);
  // The power is held between 1 and 5: 0.5 is raised to 1 here, and the second station's 7 is
  // lowered to 5.
  EXPECT_FLOAT_EQ(a.power, 1.0f);
  // -999 marks a position that was not given. This station has latitude and longitude but no x and
  // y; the second station is the other way round.
  EXPECT_FLOAT_EQ(a.xsta, -999.0f);
  const met_station_rec& b = met_station(2);
  EXPECT_EQ(b.name, "Buoy");
  EXPECT_EQ(b.file, "");
  EXPECT_FLOAT_EQ(b.xsta, 12.5f);
  EXPECT_FLOAT_EQ(b.ysta, 7.25f);
  EXPECT_FLOAT_EQ(b.lat, -999.0f);
  EXPECT_EQ(b.smooth_width, 3);
  EXPECT_FLOAT_EQ(b.power, 5.0f);
  // From here on the values were not on the second station's cards, so these are the defaults of a
  // new record and not values carried over from the first station.
  EXPECT_FLOAT_EQ(b.wind_factor, 1.0f);
  EXPECT_EQ(b.smooth_iter, 0);
  EXPECT_EQ(b.hint, 1);
  // A geographic station puts the meteorological coordinates in degrees.
  EXPECT_EQ(met_proj.hsystem, 0);
  // The second station gives plain coordinates after the geographic one, and the setting made by
  // the first must survive that.
  EXPECT_EQ(met_proj.hunits, 4);
}

TEST_F(MetCardTest, StationPositionAndFileCards) {
  // The lines are placed inside a station block, and the check receives the record that the block
  // produced.
  struct Case {
    std::string lines;
    std::function<void(const met_station_rec&)> check;
  };
  // The longitudes show where the sign turns: 75 is stored as -75, while 180 and 200 are stored
  // unchanged, so the limit of 180 itself is not turned.
  const std::vector<Case> cases = {
      {"LONGITUDE 200.0", [](const met_station_rec& s) { EXPECT_FLOAT_EQ(s.lon, 200.0f); }},
      {"LONGITUDE 75.0", [](const met_station_rec& s) { EXPECT_FLOAT_EQ(s.lon, -75.0f); }},
      {"LONGITUDE 180.0", [](const met_station_rec& s) { EXPECT_FLOAT_EQ(s.lon, 180.0f); }},
      {"LATITUDE 29.75", [](const met_station_rec& s) { EXPECT_FLOAT_EQ(s.lat, 29.75f); }},
      {"METEOROLOGICAL_FILE a.tsd", [](const met_station_rec& s) { EXPECT_EQ(s.file, "a.tsd"); }},
      {"FILE a.tsd", [](const met_station_rec& s) { EXPECT_EQ(s.file, "a.tsd"); }},
      {"WIND_DATASET a.tsd", [](const met_station_rec& s) { EXPECT_EQ(s.file, "a.tsd"); }},
      {"WIND_DATA a.tsd", [](const met_station_rec& s) { EXPECT_EQ(s.file, "a.tsd"); }},
      {"WIND_PATH /data/", [](const met_station_rec& s) { EXPECT_EQ(s.path, "/data/"); }},
      {"WIND_INPUT_CURVE w.h5 Met/A",
       [](const met_station_rec& s) {
         EXPECT_EQ(s.file, "w.h5");
         EXPECT_EQ(s.path, "Met/A");
       }},
      {"WIND_CURVE w.h5 Met/B", [](const met_station_rec& s) { EXPECT_EQ(s.path, "Met/B"); }},
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys",
       [](const met_station_rec& s) {
         // The two curve cards share file and path in the same way as they share wind_file and
         // wind_path outside a block.
         EXPECT_EQ(s.file, "s.xys");
         EXPECT_EQ(s.path, "d.xys");
       }},
      {"WIND_DIRECTION_CURVE w.h5 Met/C",
       [](const met_station_rec& s) {
         // With an h5 file the direction card alone is enough to fill both the file and the group.
         EXPECT_EQ(s.file, "w.h5");
         EXPECT_EQ(s.path, "Met/C");
       }},
      {"WIND_VELOCITY_FACTOR 0.9", [](const met_station_rec& s) { EXPECT_FLOAT_EQ(s.wind_factor, 0.9f); }},
      {"SMOOTHING_ITERATIONS 4", [](const met_station_rec& s) { EXPECT_EQ(s.smooth_iter, 4); }},
      {"POWER_PARAMETER 2.5", [](const met_station_rec& s) { EXPECT_FLOAT_EQ(s.power, 2.5f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    MET_DEFAULT();
    // This is the third spelling of the begin and end words, so the table also covers it for each
    // keyword.
    EXPECT_TRUE(read_met_cards("METEOROLOGICAL_STATION_BEGIN\n" + c.lines + "\nMETEOROLOGICAL_STATION_END\n").empty());
    // One station is expected because MET_DEFAULT drops those of the case before. The check below
    // indexes station 1, so the test must not go on without it.
    ASSERT_EQ(nmetsta, 1);
    c.check(met_station(1));
  }
  // COORDINATES leaves the projection as it was.
  MET_DEFAULT();
  // A copy by value, so the comparison after the read is with the old settings and not with the
  // changed ones.
  const proj_rec before = met_proj;
  EXPECT_TRUE(read_met_cards("MET_STATION_BEGIN\nCOORDINATES 1 2\nMET_STATION_END\n").empty());
  EXPECT_EQ(met_proj.hsystem, before.hsystem);
  EXPECT_EQ(met_proj.hunits, before.hunits);
}

// An unknown word is said once per word of the card file, with its line and
// the block's begin card as written.
TEST_F(MetCardTest, UnknownWordInABlockIsWarnedAndSkipped) {
  EXPECT_TRUE(read_met_cards("MET_STATION_BEGIN\nNAME A\nPOWER 2\nCOORDINATES 1 2\nMET_STATION_END\n"
                             "MET_STA_BEGIN\nPOWER 3\nSPEED 4\nMET_STA_END\n")
                  .empty());
  // The coordinates follow the unknown word, so this shows that its value was skipped with it and
  // that reading went on at the next line.
  EXPECT_FLOAT_EQ(met_station(1).xsta, 1.0f);
  for (const std::string warning :
       {"\nWARNING: Card POWER not found in block MET_STATION_BEGIN\n"
        "  Line 3 of the card file, in the MET_STATION_BEGIN block of line 1\n\n",
        "\nWARNING: Card SPEED not found in block MET_STATION_BEGIN\n"
        "  Line 8 of the card file, in the MET_STA_BEGIN block of line 6\n\n"}) {
    // The warning is looked for in both outputs. Its first line names the block by its main word,
    // MET_STATION_BEGIN, even where the card file wrote MET_STA_BEGIN.
    EXPECT_NE(diag.text().find(warning), std::string::npos) << diag.text();
    EXPECT_NE(console.text().find(warning), std::string::npos) << console.text();
  }
  const std::string text = diag.text();
  // The first and the last occurrence are at the same place, so the word was reported once. The
  // loop above has already shown that it was reported at all.
  EXPECT_EQ(text.find("Card POWER"), text.rfind("Card POWER")) << text;
}

TEST_F(MetCardTest, CardFileEndingInsideABlockEndsItWithAWarning) {
  // The text stops before an end card. What was read up to there must be kept, and the run goes on
  // with a warning instead of a stop.
  EXPECT_TRUE(read_met_cards("RAIN 0.1\nMET_STATION_BEGIN\nNAME A\nCOORDINATES 1 2\n").empty());
  EXPECT_EQ(met_station(1).name, "A");
  EXPECT_FLOAT_EQ(met_station(1).ysta, 2.0f);
  EXPECT_NE(diag.text().find("WARNING: Missing card: MET_STATION_END\n"), std::string::npos) << diag.text();
  EXPECT_NE(diag.text().find("MET_STATION_BEGIN opened on line"), std::string::npos);
  // The line number is looked for apart from the words before it, so the test does not depend on
  // how many blanks pad the number.
  EXPECT_NE(diag.text().find(" 2 of the card file"), std::string::npos) << diag.text();
}

TEST_F(MetCardTest, UnreadableValuesEndTheRun) {
  // Each text is paired with the card the message must name. For a bad value inside a block that
  // is the inner keyword, COORDINATES, and not the begin card. An h5 curve file without its group
  // counts as unreadable too, as do three grid numbers where six are needed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"WIND_DRAG_COEFFICIENT abc\n", "WIND_DRAG_COEFFICIENT"},
      // A value is never taken from the next line when that line is a card.
      {"ANEMOMETER_HEIGHT\nRAIN 0.1\n", "ANEMOMETER_HEIGHT"},
      {"WIND_OUT_TIMES_LIST\nWIND_FACTOR 2\n", "WIND_OUT_TIMES_LIST"},
      {"WIND_GRID_PARAMETERS 1 2 3\n", "WIND_GRID_PARAMETERS"},
      {"MET_STATION_BEGIN\nCOORDINATES 1\nMET_STATION_END\n", "COORDINATES"},
      {"WIND_SPEED_CURVE wind.h5\n", "WIND_SPEED_CURVE"},
      {"OCEANWEATHER_WIND_FILE\n", "OCEANWEATHER_WIND_FILE"},
  };
  for (const auto& [text, card] : cases) {
    SCOPED_TRACE(text);
    MET_DEFAULT();
    // The read has to end in a stop with code 1; a return with a default value in place of the
    // missing one would fail here.
    EXPECT_EQ(run_expecting_stop([&] { read_met_cards(text); }), 1);
    // The diagnostic file is shared by all cases and keeps the earlier messages. The search still
    // works because no two cases name the same card; a new case for a card already listed would
    // find the old message.
    EXPECT_NE(diag.text().find("ERROR: Could not read value of card:\n" + card + "\n"), std::string::npos)
        << diag.text();
  }
}
