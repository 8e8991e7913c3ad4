// The card value readers: each is called just after the main card loop has
// read the card's line, steps back and reads the line again.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "base/card_values.h"
#include "base/text_list.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;
using qel::text::LineFile;

namespace {

// A card file held in memory, positioned just after its first line (as the
// main loop leaves it when it hands the card to a routine).
LineFile card_file(const std::string& text) {
  LineFile f;
  f.open_text(text, "test.qelcards");
  std::string line;
  f.read(line);
  return f;
}

TEST(CardValues, ValueWithUnit) {
  DiagFileScope diag;
  ConsoleCapture console;
  struct Case {
    const char* line;
    float expected;
    int status;
  } cases[] = {
      {"STEERING_INTERVAL 3", 10800.0f, -1},              // no unit: the default (hrs)
      {"STEERING_INTERVAL 30 min", 1800.0f, 0},           // a unit word
      {"STEERING_INTERVAL 2 ! every two hours", 7200.0f, 0},  // a comment is not a unit
      {"STEERING_INTERVAL, 1.5, hrs", 5400.0f, 0},
      {"STEERING_INTERVAL 1 #x", 3600.0f, 0},
      {"STEERING_INTERVAL 1 / hrs", 3600.0f, 0},  // a slash ends the list: the default unit
  };
  for (const auto& c : cases) {
    LineFile f = card_file(std::string(c.line) + "\nNEXT_CARD 1\n");
    float value = -1.0f;
    int status = 99;
    READ_VALUE_WITH_UNIT(f, "hrs", "sec", value, status);
    EXPECT_FLOAT_EQ(value, c.expected) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(f.line_number(), 1) << c.line;  // the next line is untouched
  }
}

TEST(CardValues, UnitWordWithASlash) {
  DiagFileScope diag;
  ConsoleCapture console;
  LineFile f = card_file("WIND_SPEED 10 ft/s\n");
  float value = 0.0f;
  int status = -5;
  READ_VALUE_WITH_UNIT(f, "m/s", "m/s", value, status);
  EXPECT_FLOAT_EQ(value, 3.048f);
  EXPECT_EQ(status, 0);
  // A unit name longer than 10 characters is taken whole.
  LineFile g = card_file("WIND_SPEED 250 centimeters/second\n");
  READ_VALUE_WITH_UNIT(g, "m/s", "m/s", value, status);
  EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST(CardValues, UnreadableOrMissingNumberIsFatal) {
  // Not a number, no number, an empty value between commas, a slash before
  // the number.
  // Each stop names the card's line and its value as written.
  for (const auto& [line, value] : {std::pair<std::string, std::string>{"RAMP_DURATION abc days", "abc days"},
                                    {"RAMP_DURATION", "none"},
                                    {"RAMP_DURATION,, days", ", days"},
                                    {"RAMP_DURATION / 2 days", "/ 2 days"}}) {
    DiagFileScope diag;
    ConsoleCapture console;
    LineFile f = card_file(line + "\n2.0\n");
    float read = 1.0f;
    int status = 0;
    EXPECT_EQ(run_expecting_stop([&] { READ_VALUE_WITH_UNIT(f, "days", "hrs", read, status); }), 1) << line;
    EXPECT_EQ(diag.text(), "\nERROR: Could not read value of card:\nRAMP_DURATION\n  Line 1 of " + f.name() +
                               "\n  Value: " + value + "\n")
        << line;
    EXPECT_EQ(read, 1.0f) << line;
  }
}

TEST(CardValues, OnOffSwitch) {
  DiagFileScope diag;
  ConsoleCapture console;
  struct Case {
    const char* value;
    bool start;
    bool expected;
    int status;
  } cases[] = {
      {"on", false, true, 0},   {"On", false, true, 0},  {"ONE", false, true, 0},
      {"OFFSET", true, false, 0}, {"'off'", true, false, 0}, {"OF", true, true, -2},
      {"YES", false, false, -2},
  };
  for (const auto& c : cases) {
    LineFile f = card_file(std::string("WETTING_DRYING ") + c.value + "\n");
    bool flag = c.start;
    int status = 99;
    READ_ON_OFF_CARD(f, flag, status);
    EXPECT_EQ(flag, c.expected) << c.value;
    EXPECT_EQ(status, c.status) << c.value;
  }
  EXPECT_EQ(diag.text(),
            "\nWARNING: Invalid value for card:\nWETTING_DRYING\n  Value must be either ON or OFF\n\n"
            "\nWARNING: Invalid value for card:\nWETTING_DRYING\n  Value must be either ON or OFF\n\n");
}

TEST(CardValues, OnOffAtEndOfFileWarnsOnce) {
  DiagFileScope diag;
  ConsoleCapture console;
  LineFile f = card_file("WETTING_DRYING\n");
  bool flag = true;
  int status = 0;
  READ_ON_OFF_CARD(f, flag, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(flag);
  EXPECT_EQ(diag.text(), "\nWARNING: Could not read QEL-Flow Control file card:\nWETTING_DRYING\n\n");
}

TEST(CardValues, OnOffValueOnTheNextLineIsReadFromIt) {
  DiagFileScope diag;
  ConsoleCapture console;
  LineFile f = card_file("WETTING_DRYING\n  OFF\nNEXT 1\n");
  bool flag = true;
  int status = 1;
  READ_ON_OFF_CARD(f, flag, status);
  EXPECT_FALSE(flag);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.line_number(), 2);  // the continuation line is used up
}

TEST(CardValues, DatasetReferences) {
  DiagFileScope diag;
  ConsoleCapture console;
  const auto& dir = diag.dir();
  dir.write("grid.h5", "");
  dir.write("wind.xys", "");
  const std::string flow_path = dir.dir();
  struct Case {
    std::string line;
    std::string file;
    std::string path;
  } cases[] = {
      // Without an extension: a path inside the default file, which need not exist.
      {"BATHYMETRY_DATASET \"Datasets/Depth\"", "missing_mp.h5", "Datasets/Depth"},
      // Unquoted paths keep their slashes.
      {"BATHYMETRY_DATASET Datasets/Depth", "missing_mp.h5", "Datasets/Depth"},
      {"BATHYMETRY_DATASET grid.h5 Datasets/Depth ! comment", flow_path + "grid.h5", "Datasets/Depth"},
      // A file beside the card file, found through the directory.
      {"BATHYMETRY_DATASET grid.h5 \"Datasets/Depth\"", flow_path + "grid.h5", "Datasets/Depth"},
      {"BATHYMETRY_DATASET " + flow_path + "grid.h5, 'A B'", flow_path + "grid.h5", "A B"},
      // Another extension: the path is left as it was.
      {"WIND_CURVE wind.xys", flow_path + "wind.xys", "old"},
  };
  for (const auto& c : cases) {
    LineFile f = card_file(c.line + "\nNEXT 1\n");
    std::string file = "x", path = "old";
    READ_DATASET_CARD(f, "missing_mp.h5", flow_path, file, path);
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(path, c.path) << c.line;
    EXPECT_EQ(f.line_number(), 1) << c.line;
  }
}

TEST(CardValues, DatasetFailuresAreFatal) {
  struct Case {
    std::string text;
    std::string diag;
  } cases[] = {
      // An ".h5" card without its path does not take the next card's line.
      {"BATHYMETRY_DATASET grid.h5\nNEXT_CARD \"x\"\n",
       "\nERROR: Could not read dataset card:\nBATHYMETRY_DATASET\n  Line 1 of %\n  Value: grid.h5\n"},
      {"BATHYMETRY_DATASET\n", "\nERROR: Could not read dataset card:\nBATHYMETRY_DATASET\n  Line 1 of %\n  Value: none\n"},
      {"WIND_CURVE none.xys\n", "\nERROR: Could not find file:\n@none.xys\n"},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    ConsoleCapture console;
    diag.dir().write("grid.h5", "");
    LineFile f = card_file(c.text);
    std::string file, path;
    EXPECT_EQ(run_expecting_stop([&] { READ_DATASET_CARD(f, "mp.h5", diag.dir().dir(), file, path); }), 1);
    std::string expected = c.diag;
    const auto at = expected.find('@');
    if (at != std::string::npos) expected.replace(at, 1, diag.dir().dir());
    const auto name = expected.find('%');
    if (name != std::string::npos) expected.replace(name, 1, f.name());
    EXPECT_EQ(diag.text(), expected) << c.text;
  }
}

TEST(CardValues, Dates) {
  DiagFileScope diag;
  ConsoleCapture console;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  LineFile f = card_file("START_DATE 2011-07-21 08:30:05\n");
  READ_DATE_CARD(f, y, mo, d, h, mi, s);
  EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{2011, 7, 21, 8, 30, 5}));
  LineFile g = card_file("START_DATE   1999-12-31  8:05:00 ! comment\n");
  READ_DATE_CARD(g, y, mo, d, h, mi, s);
  EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{1999, 12, 31, 8, 5, 0}));
  // A one-digit hour after one blank: the day's last digit is no part of it.
  LineFile one_blank = card_file("START_DATE 1999-12-31 8:05:00\n");
  READ_DATE_CARD(one_blank, y, mo, d, h, mi, s);
  EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{1999, 12, 31, 8, 5, 0}));

  struct Bad {
    const char* line;
    const char* shown;
  } bad[] = {
      {"START_DATE 2011-7-21 08:30:00", "START_DATE 2011-7-21 08:30:00"},  // one-digit month
      {"START_DATE 20110721 08:30:00", "START_DATE 20110721 08:30:00"},    // no dash
      {"START_DATE 2011-07-21", "START_DATE 2011-07-21"},                  // no time
      {"START_DATE 2011-07-21 08:3x:00", "08:3x:00"},                      // time shown from its start
      // Digits run on into a field: none may be dropped for a date taken
      // silently (2011-07-14 from the first).
      {"START_DATE 2011-072147483647 00:00:00", "START_DATE 2011-072147483647 00:00:00"},
      {"START_DATE 2011-07-2147483647 00:00:00", "START_DATE 2011-07-2147483647 00:00:00"},
      {"START_DATE 12011-07-21 00:00:00", "START_DATE 12011-07-21 00:00:00"},
      {"START_DATE 2011-07-21 08:301:00", "08:301:00"},
      {"START_DATE 2011-07-21 08:30:001", "08:30:001"},
      {"START_DATE 2011-07-21 108:30:00", "08:30:00"},
      // Text before the year, between the day and the hour, or a time
      // before the date.
      {"START_DATE 2011-07-21T08:30:00", "START_DATE 2011-07-21T08:30:00"},
      {"START_DATE x2011-07-21 08:30:00", "START_DATE x2011-07-21 08:30:00"},
      {"START_DATE 2011-07-21 at 08:30:00", "START_DATE 2011-07-21 at 08:30:00"},
      {"START_DATE 08:30:00 2011-07-21", "START_DATE 08:30:00 2011-07-21"},
  };
  // Every date stop names the card, its line and the whole value, and the
  // form a date takes.
  const std::string form = "  A date and time are written yyyy-mm-dd hh:mm:ss, as 2011-07-21 08:30:00\n";
  for (const auto& c : bad) {
    DiagFileScope diag2;
    LineFile b = card_file(std::string(c.line) + "\n");
    EXPECT_EQ(run_expecting_stop([&] { READ_DATE_CARD(b, y, mo, d, h, mi, s); }), 1) << c.line;
    const std::string value = std::string(c.line).substr(std::string("START_DATE ").size());
    EXPECT_EQ(diag2.text(), std::string("\nERROR: Could not read date:\n") + c.shown +
                                "\n  Card START_DATE on line 1 of test.qelcards\n  Value: " + value + "\n" + form)
        << c.line;
  }
  // A time zone or offset after the seconds is not read: the date stops,
  // naming what follows the seconds.
  for (const char* value : {"2012-02-29 00:00:00Z", "2012-02-29 00:00:00 UTC", "2012-02-29 00:00:00+01:00",
                            "2012-02-29 00:00:00 -0500"}) {
    DiagFileScope diag2;
    LineFile b = card_file(std::string("START_DATE ") + value + "\n");
    EXPECT_EQ(run_expecting_stop([&] { READ_DATE_CARD(b, y, mo, d, h, mi, s); }), 1) << value;
    EXPECT_EQ(diag2.text(), std::string("\nERROR: Could not read date:\n") + (value + 11) +
                                "\n  Card START_DATE on line 1 of test.qelcards\n  Value: " + value + "\n" + form +
                                "  Nothing follows the seconds: a date carries no time zone or offset (a run keeps "
                                "one clock)\n")
        << value;
  }
  // Blanks or a comma between date and time, and a comment after it, are read.
  for (const char* line : {"START_DATE 2012-02-29,06:00:00", "START_DATE 2012-02-29 06:00:00   # start",
                           "START_DATE,2012-02-29\t06:00:00!", "START_DATE 2012-02-29 06:00:00,"}) {
    LineFile b = card_file(std::string(line) + "\n");
    READ_DATE_CARD(b, y, mo, d, h, mi, s);
    EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{2012, 2, 29, 6, 0, 0})) << line;
  }
  // Read, a date that names no moment of the calendar stops likewise.
  for (const char* value : {"2011-02-29 12:00:00", "2011-13-01 00:00:00", "2012-02-29 24:00:00", "2011-07-21 08:60:00",
                            "0000-07-21 00:00:00"}) {
    DiagFileScope diag2;
    LineFile b = card_file(std::string("START_DATE ") + value + "\n");
    EXPECT_EQ(run_expecting_stop([&] { READ_DATE_CARD(b, y, mo, d, h, mi, s); }), 1) << value;
    EXPECT_EQ(diag2.text(), std::string("\nERROR: Invalid date of card:\nSTART_DATE\n  Value: ") + value +
                                "\n  Line 1 of test.qelcards\n" + form)
        << value;
  }
  LineFile leap = card_file("START_DATE 2012-02-29 23:59:59\n");
  READ_DATE_CARD(leap, y, mo, d, h, mi, s);
  EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{2012, 2, 29, 23, 59, 59}));
}

TEST(CardValues, BoundaryIdFiles) {
  DiagFileScope diag;
  ConsoleCapture console;
  const auto& dir = diag.dir();
  dir.write("bay.BID", "");
  dir.write("bay_grid.h5", "");
  dir.write("bay.txt", "");
  struct Case {
    std::string line;
    std::string file;
    int id;
  } cases[] = {
      {"BOUNDARY_CELLSTRING bay.BID 3", dir.dir() + "bay.BID", 3},
      {"BOUNDARY_CELLSTRING bay_grid.h5 \"Boundaries/Cellstring #4\"", dir.dir() + "bay_grid.h5", 4},
      {"BOUNDARY_CELLSTRING " + dir.dir() + "bay_grid.h5 \"Boundaries/String (12)\"", dir.dir() + "bay_grid.h5", 12},
      {"BOUNDARY_CELLSTRING bay_grid.h5 \"Boundaries/Plain\"", dir.dir() + "bay_grid.h5", 1},
  };
  for (const auto& c : cases) {
    LineFile& unit = qel::card_unit();
    unit = card_file(c.line + "\n");
    std::string file, text;
    int id = 0;
    READ_BOUNDARY_ID_FILE(dir.dir(), file, text, id);
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(id, c.id) << c.line;
  }
  qel::card_unit() = card_file("BOUNDARY_CELLSTRING bay.txt 3\n");
  std::string file, text;
  int id = 0;
  EXPECT_EQ(run_expecting_stop([&] { READ_BOUNDARY_ID_FILE(dir.dir(), file, text, id); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Unsupported Boundary ID File type:\n" + dir.dir() +
                             "bay.txt\n  File must be *.h5, *.2dm, or *.bid\n"),
            std::string::npos);
  qel::card_unit().close();
}

TEST(CardValues, BoundaryIdFileMissing) {
  DiagFileScope diag;
  ConsoleCapture console;
  qel::card_unit() = card_file("BOUNDARY_CELLSTRING sub/none.bid 3\n");
  std::string file, text;
  int id = 0;
  EXPECT_EQ(run_expecting_stop([&] { READ_BOUNDARY_ID_FILE(diag.dir().dir(), file, text, id); }), 1);
  EXPECT_EQ(diag.text(), "\nERROR: Could not find Boundary ID file:\nsub/none.bid\n");
  qel::card_unit().close();
}

TEST(CardValues, ParseStringId) {
  struct Case {
    const char* text;
    int id;
  } cases[] = {{"Cellstring #4", 4}, {"a#2/b #7", 7}, {"String (12)", 12}, {"x (3) / plain", 1}, {"", 1}, {"()", 1}};
  for (const auto& c : cases) {
    int id = 0;
    PARSE_STRING_ID(c.text, id);
    EXPECT_EQ(id, c.id) << c.text;
  }
}

// ---- Card words and plain values ---------------------------------------------

TEST(CardValues, CardLinesAreToldByTheirFirstWord) {
  qel::register_card_words({"TEST_CARD_ALPHA", "TEST_BLOCK_BEGIN"});
  struct Case {
    const char* record;
    bool card;
  } cases[] = {
      {"TEST_CARD_ALPHA 3", true},   {"  TEST_CARD_ALPHA,3", true}, {"TEST_BLOCK_BEGIN", true},
      {"END_PARAMETERS", true},      {"test_card_alpha 3", false},  {"TEST_CARD_ALPHABET 3", false},
      {" 12.5", false},              {"", false},                   {"Datasets/Depth", false},
  };
  for (const auto& c : cases) EXPECT_EQ(qel::is_card_line(c.record), c.card) << c.record;
}

TEST(CardValues, PlainValuesOnTheCardLine) {
  DiagFileScope diag;
  ConsoleCapture console;
  qel::card_unit() = card_file("TEST_INT 42 ! comment\nTEST_CARD_ALPHA 1\n");
  int i = 0;
  qel::read_card_value("TEST_INT", i);
  EXPECT_EQ(i, 42);
  qel::card_unit() = card_file("TEST_REAL, 2.5e-3\n");
  double d = 0;
  qel::read_card_value("TEST_REAL", d);
  EXPECT_DOUBLE_EQ(d, 2.5e-3);
  qel::card_unit() = card_file("TEST_PATH data/grid.h5 extra\n");
  std::string path;
  qel::read_card_path("TEST_PATH", path);
  EXPECT_EQ(path, "data/grid.h5");
  qel::card_unit() = card_file("TEST_WORD GMRES\n");
  std::string word;
  qel::read_card_value("TEST_WORD", word);
  EXPECT_EQ(word, "GMRES");
  // A list card may take its value from the next line when that is no card.
  qel::card_unit() = card_file("TEST_INT\n  7\nTEST_CARD_ALPHA 1\n");
  qel::read_card_value("TEST_INT", i, true);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(qel::card_unit().line_number(), 2);
  qel::card_unit().close();
}

TEST(CardValues, MissingPlainValueIsFatalAndNeverTakesTheNextCard) {
  qel::register_card_words({"TEST_CARD_ALPHA"});
  // Each stop names the card's line and its value as written.
  struct Case {
    const char* text;
    bool may_continue;
    const char* value;
  } cases[] = {
      {"TEST_REAL\nTEST_CARD_ALPHA 30\n", true, "none"},  // the next line is a card
      {"TEST_REAL\nEND_PARAMETERS\n", true, "none"},      // or the end of the list
      {"TEST_REAL\n 30\n", false, "none"},                // an own-line value never continues
      {"TEST_REAL , ,\n", false, ","},                     // an empty value between commas
      {"TEST_REAL abc\n", false, "abc"},                   // not a number
      {"TEST_REAL NaN\n", false, "NaN"},                   // not a number either
      {"TEST_REAL 1e39\n", false, "1e39"},                 // beyond a float
      {"TEST_REAL\n", true, "none"},                       // the file ends
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    ConsoleCapture console;
    qel::card_unit() = card_file(c.text);
    float value = 1.0f;
    EXPECT_EQ(run_expecting_stop([&] { qel::read_card_value("TEST_REAL", value, c.may_continue); }), 1) << c.text;
    EXPECT_EQ(diag.text(), std::string("\nERROR: Could not read value of card:\nTEST_REAL\n  Line 1 of the card file\n"
                                       "  Value: ") + c.value + "\n")
        << c.text;
    EXPECT_EQ(value, 1.0f) << c.text;
  }
  qel::card_unit().close();
}

TEST(CardValues, ListReadersStopAtTheNextCard) {
  // The readers that read their line as a list go on to the following lines
  // for a missing value, but never into a card: the card lacks its value.
  qel::register_card_words({"GRID_ANGLE_TEST"});
  DiagFileScope diag;
  ConsoleCapture console;
  auto expect_missing = [&](const char* text, const std::function<void()>& read) {
    qel::card_unit() = card_file(text);
    EXPECT_EQ(run_expecting_stop(read), 1) << text;
    EXPECT_NE(diag.text().find("ERROR: Could not read value of card:\n"), std::string::npos) << text;
  };
  bool on = false;
  int status = 0;
  expect_missing("USE_THING\nGRID_ANGLE_TEST 30\n", [&] { READ_ON_OFF_CARD(qel::card_unit(), on, status); });
  std::string file, path;
  expect_missing("DEPTH_DATASET\nGRID_ANGLE_TEST 30\n",
                 [&] { READ_DATASET_CARD(qel::card_unit(), "mp.h5", diag.dir().dir(), file, path); });
  std::string id_text;
  int id = 0;
  expect_missing("BOUNDARY_CELLSTRING bay.bid\nGRID_ANGLE_TEST 30\n",
                 [&] { READ_BOUNDARY_ID_FILE(diag.dir().dir(), file, id_text, id); });
  qel::card_unit().close();
}

}  // namespace
