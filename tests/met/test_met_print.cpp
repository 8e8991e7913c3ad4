// The summary of the meteorological settings: each branch line for line, the
// same on the console and in the diagnostic file, and the fatal missing
// pressure file. Expected texts are written out by hand from the labels and
// field widths (F8.3, F9.3, F10.2, F12.3, I8).
#include <string>

#include "met_card_fixture.h"

using namespace MET_DATA;
using qel::test::MetCardTest;
using qel::test::run_expecting_stop;

namespace {

// Adds one helper to the card fixture: cards in, summary text out. Each test then compares that
// text whole, so a changed label, width or blank line fails it.
class MetPrintTest : public MetCardTest {
 protected:
  // Reads `cards`, writes the summary; expects the same text on the console
  // and in the diagnostic file, and returns it.
  std::string summary(const std::string& cards) {
    // A reading problem is recorded as a failure but does not end the helper, so the summary is
    // still written and returned for the caller's comparison.
    EXPECT_TRUE(read_met_cards(cards).empty());
    // Both captures keep growing during a test. Their text before the call is remembered and its
    // length cut off afterwards, so a test can call this several times and get only the newest
    // summary.
    const std::string console_before = console.text();
    const std::string diag_before = diag.text();
    MET_PRINT();
    const std::string on_console = console.text().substr(console_before.size());
    const std::string in_diag = diag.text().substr(diag_before.size());
    EXPECT_EQ(on_console, in_diag);
    return in_diag;
  }
};

}  // namespace

// With no cards at all the wind block still reports itself as OFF, while the pressure and
// precipitation blocks leave no line.
TEST_F(MetPrintTest, NoForcingIsOneLine) {
  EXPECT_EQ(summary(""), "\nWind Forcing:                   OFF\n");
}

TEST_F(MetPrintTest, XysWindCurve) {
  // These cards are read outside summary() so that the series length can be set between reading
  // and writing.
  EXPECT_TRUE(read_met_cards("WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE dir.xys\nWIND_DRAG_SCALE_FACTOR 1.5\n"
                             "WIND_REFERENCE_FRAME LAGRANGIAN\n")
                  .empty());
  // The length of the series the set-up read; here set by hand.
  nwind_curve = 49;
  // Reading an empty card text must keep the settings made above; the expected lines depend on
  // that.
  EXPECT_EQ(summary(""),
            "\n"
            "Wind Forcing:                   ON\n"
            "  Wind Speed:                   speed.xys\n"
            "  Wind Direction:               dir.xys\n"
            "    Length of Wind Data:             49\n"
            "  Anemometer Height:            10.000 m\n"
            "  Drag Coefficient Factor:      1.500\n"
            "  Reference frame:              LAGRANGIAN\n");
}

TEST_F(MetPrintTest, StationCurveAndH5CurveAndField) {
  // A curve from station files names the station and its directory.
  EXPECT_EQ(summary("WIND_CURVE_BEGIN\nSTATION_NAME KMOB\nANEMOMETER_HEIGHT 12.25\nWIND_CURVE_END\n"),
            "\n"
            "Wind Forcing:                   ON\n"
            "  Met Station Name:             KMOB\n"
            "  Met Station Path:             /runs/bay/\n"
            "    Length of Wind Data:              0\n"
            "  Anemometer Height:            12.250 m\n"
            "  Drag Coefficient Factor:      1.000\n"
            "  Reference frame:              EULERIAN\n");
  // Settings pile up from one reading to the next, so the defaults are restored before another
  // kind of wind input is tried. Otherwise the station curve from above would still be set.
  MET_DEFAULT();
  EXPECT_EQ(summary("WIND_SPEED_CURVE wind.h5 Met/Wind\n"),
            "\n"
            "Wind Forcing:                   ON\n"
            "  Wind Curve:                   Met/Wind\n"
            "    Length of Wind Data:              0\n"
            "  Anemometer Height:            10.000 m\n"
            "  Drag Coefficient Factor:      1.000\n"
            "  Reference frame:              EULERIAN\n");
  // A field of kind 6 writes no pressure lines.
  MET_DEFAULT();
  EXPECT_EQ(summary("WIND_PRESSURE_SINGLE_FILE storm.dat\n"),
            "\n"
            "Wind Forcing:                   ON\n"
            "  Wind Field:                   storm.dat\n"
            "  Anemometer Height:            10.000 m\n"
            "  Drag Coefficient Factor:      1.000\n"
            "  Reference frame:              EULERIAN\n");
}

TEST_F(MetPrintTest, Stations) {
  // Buoy gives only a name and coordinates and so shows the defaults, 10 m and factors of 1. KMOB
  // overrides each of them and has an input curve, which is what adds the File and Path lines.
  const std::string text = summary(
      "MET_STATION_BEGIN\nNAME Buoy\nCOORDINATES 12.5 7.25\nMET_STATION_END\n"
      "MET_STATION_BEGIN\nNAME KMOB\nWIND_FACTOR 1.25\nANEMOMETER_HEIGHT 8\nPOWER_PARAMETER 2\n"
      "WIND_INPUT_CURVE kmob.h5 Met/KMOB\nCOORDINATES -1234.5 98765.125\nMET_STATION_END\n");
  // Coordinates are right-aligned in F12.3: 12.500 gets six leading blanks and -1234.500 three, so
  // the decimal points of both stations line up.
  EXPECT_EQ(text,
            "\n"
            "Wind Forcing:                   ON\n"
            "  Reference frame:              EULERIAN\n"
            "  Number of Met Stations:           2\n"
            "  Met Station:                  Buoy\n"
            "    Anemometer Height:          10.000 m\n"
            "    Wind Scaling Factor:        1.000\n"
            "    Coordinates:                   12.500       7.250 m\n"
            "    Power Parameter:            1.000\n"
            "    Time Series Length:             0\n"
            "  Met Station:                  KMOB\n"
            "    Anemometer Height:           8.000 m\n"
            "    Wind Scaling Factor:        1.250\n"
            "    Coordinates:                -1234.500   98765.125 m\n"
            "    Power Parameter:            2.000\n"
            "    Time Series Length:             0\n"
            "    File:                       kmob.h5\n"
            "    Path:                       Met/KMOB\n");
}

TEST_F(MetPrintTest, StationsWithACurveWriteTheFrameTwice) {
  // A wind curve and a station are active together, and the block of each writes its own frame
  // line.
  const std::string text = summary("WIND_SPEED_CURVE s.xys\nMET_STATION_BEGIN\nNAME A\nMET_STATION_END\n");
  const std::string frame = "  Reference frame:              EULERIAN\n";
  const size_t first = text.find(frame);
  // This has to end the test on failure: npos plus the length below would wrap round to a small
  // offset, and the second search could then find a first occurrence.
  ASSERT_NE(first, std::string::npos);
  // The search resumes behind the first match, so the same line cannot count twice. A third
  // occurrence would go unnoticed.
  EXPECT_NE(text.find(frame, first + frame.size()), std::string::npos) << text;
}

TEST_F(MetPrintTest, PressureCurveAndRain) {
  const qel::test::TempDir& dir = diag.dir();
  // The card holds a bare file name; the expected text shows it joined to this directory.
  RUN_DATA::flow_path = dir.dir();
  dir.write("pres.xys", "x\n");
  // A rain curve switches the block on without being named in it, and the constant rates appear at
  // their default of zero.
  EXPECT_EQ(summary("PRESSURE_CURVE pres.xys\nRAIN_CURVE r.dat\n"),
            "\n"
            "Wind Forcing:                   OFF\n"
            "\n"
            "Atm Pressure Forcing:           ON\n"
            "  Pressure Curve:               " + dir.file("pres.xys") + "\n"
            "  Ambient Atm Pressure:         101325.00 Pa\n"
            "\n"
            "Precipitation/Evaporation:      ON\n"
            "  Precipitation:                0.00 m/hr\n"
            "  Evaporation:                  0.00 m/hr\n");
  MET_DEFAULT();
  // The combined curve takes precedence: both constant rates are set here, yet the file line
  // replaces them.
  EXPECT_EQ(summary("RAIN 0.25\nEVAPORATION 0.125\nRAIN_EVAP_CURVE re.dat\n"),
            "\n"
            "Wind Forcing:                   OFF\n"
            "\n"
            "Precipitation/Evaporation:      ON\n"
            "  File:                       re.dat\n");
  MET_DEFAULT();
  // Two decimals hide small rates: 0.004 is written as 0.00 although evaporation is set.
  EXPECT_EQ(summary("RAIN 0.25\nEVAPORATION 0.004\n"),
            "\n"
            "Wind Forcing:                   OFF\n"
            "\n"
            "Precipitation/Evaporation:      ON\n"
            "  Precipitation:                0.25 m/hr\n"
            "  Evaporation:                  0.00 m/hr\n");
}

TEST_F(MetPrintTest, OceanweatherPressureFile) {
  const qel::test::TempDir& dir = diag.dir();
  dir.write("gulf.pre", "x\n");
  // The ambient pressure card is scaled by 100 to pascals, 1013.5 becoming 101350.00. Only the
  // pressure file is created beforehand; the wind file is merely named.
  EXPECT_EQ(summary("OCEANWEATHER_WIND_FILE gulf.win\nOCEANWEATHER_PRES_FILE " + dir.file("gulf.pre") +
                    "\nAMB_ATM_PRES 1013.5\n"),
            "\n"
            "Wind Forcing:                   ON\n"
            "  Wind Field:                   gulf.win\n"
            "  Anemometer Height:            10.000 m\n"
            "  Drag Coefficient Factor:      1.000\n"
            "  Reference frame:              EULERIAN\n"
            "\n"
            "Atm Pressure Forcing:           ON\n"
            "  Pressure Field:               " + dir.file("gulf.pre") + "\n"
            "  Ambient Atm Pressure:         101350.00 Pa\n");
}

TEST_F(MetPrintTest, MissingOceanweatherPressureFileIsFatal) {
  // Reading accepts the name of a file that does not exist; the absence only comes to light when
  // the summary is written.
  EXPECT_TRUE(read_met_cards("OCEANWEATHER_BEGIN\nPRES_FILE " + diag.dir().file("none.pre") + "\nOCEANWEATHER_END\n")
                  .empty());
  // The call is handed over as a lambda so that the stop happens inside the helper and the checks
  // below still run.
  EXPECT_EQ(run_expecting_stop([] { MET_PRINT(); }), 1);
  const std::string message = "ERROR: Could not find pressure file: " + diag.dir().file("none.pre") + "\n";
  EXPECT_NE(diag.text().find(message), std::string::npos) << diag.text();
  EXPECT_NE(console.text().find(message), std::string::npos);
  // The file is looked for before the first summary line goes out, so a fatal stop leaves no
  // partial summary behind.
  EXPECT_EQ(diag.text().find("Wind Forcing"), std::string::npos);
}
