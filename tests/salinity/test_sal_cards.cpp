// The salinity cards, the salinity boundary blocks (read, warned, and
// replaced at set-up) and the settings summary, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "salinity/salinity.h"
#include "support/card_fixtures.h"
#include "support/run_helpers.h"

using namespace SAL_DATA;

namespace {

// Each test works on the global settings of SAL_DATA, FLOW_DATA, OUTPUT_DATA, RUN_DATA and
// GRID_DATA, so the fixture puts them into a known state before and after it. Cards go in through
// read(), and the tests then look at the globals and at the text of the diagnostic file.
class SalCards : public ::testing::Test {
 protected:
  void SetUp() override {
    RUN_DATA::flow_path = diag.dir().dir();
    RUN_DATA::params_file = diag.dir().file("bay_mp.h5");
    GRID_DATA::grid_file = diag.dir().file("bay_grid.h5");
    // Both .h5 files are empty: the card tests check the names and paths that are kept, not data
    // read from them.
    diag.dir().write("bay_grid.h5", "");
    diag.dir().write("sal.h5", "");
    reset();
  }
  void TearDown() override {
    // One test opens the card unit itself and leaves it open after its block, so it is closed here
    // for the next test.
    qel::card_unit().close();
    RUN_DATA::flow_path.clear();
    RUN_DATA::params_file.clear();
    GRID_DATA::grid_file.clear();
    reset();
  }
  // Also called between the rows of a table, where SetUp does not run. Without it the file names,
  // the boundary entries and the list number of one row would still stand in the next.
  static void reset() {
    SAL_DEFAULT();
    sal_ic_file.clear();
    sal_ic_path.clear();
    sal_scat_file.clear();
    sal_bnd.deallocate();
    sal_cellstrings.deallocate();
    FLOW_DATA::water_sal = 35.0f;
    OUTPUT_DATA::out_group(OUTPUT_DATA::grp_salt).list_no = 0;
  }
  // An empty diagnostic file.
  void clear_diag() {
    // The unit is closed before its file is replaced, so that a later search finds only messages
    // written after this call.
    RUN_DATA::diag_unit.close();
    diag.dir().write("QEL_DIAG.txt", "");
  }
  // Returns the words SAL_CARD did not take, in file order; an empty result means that it took
  // every card.
  static std::vector<std::string> read(const std::string& text) {
    return qel::test::read_cards_through(text, SAL_CARD);
  }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

TEST_F(SalCards, EveryKeywordAndSynonymSetsItsSetting) {
  // The state expected after the cards of `text`. Each row gives all the settings, so it also
  // shows that a card leaves the others at their defaults.
  struct Case {
    const char* text;
    bool calc;
    int kind;
    float ic, water;
    int maxiter;
    float schmidt;
    const char* scat;
    int list;
  };
  // WATER_SALINITY sets the initial value too, so order matters: 25 then 30 leaves 30 for both,
  // while water 30 followed by SALINITY_IC 25 leaves 25 and 30. In the last row SALINITY_IC
  // returns the kind to 1 but the scatter file's name stays.
  const Case cases[] = {
      {"CALC_SALINITY ON\n", true, 1, 35.0f, 35.0f, 30, 1.0f, "", 0},
      {"CALC_SALINITY ON\nCALC_SALINITY OFF\n", false, 1, 35.0f, 35.0f, 30, 1.0f, "", 0},
      {"WATER_SALINITY 30\n", false, 1, 30.0f, 30.0f, 30, 1.0f, "", 0},
      {"SALINITY_IC 25\nWATER_SALINITY 30\n", false, 1, 30.0f, 30.0f, 30, 1.0f, "", 0},
      {"WATER_SALINITY 30\nSALINITY_IC 25\n", false, 1, 25.0f, 30.0f, 30, 1.0f, "", 0},
      {"SALINITY_IC_CONSTANT 3.5 %\n", false, 1, 35.0f, 35.0f, 30, 1.0f, "", 0},  // 1 % = 10 ppt
      {"SALINITY_IC_CONSTANT 12 g/kg\n", false, 1, 12.0f, 35.0f, 30, 1.0f, "", 0},
      {"WATER_SALINITY 0.02 kg/kg\n", false, 1, 20.0f, 20.0f, 30, 1.0f, "", 0},
      {"SALINITY_MAX_ITERATIONS 12\n", false, 1, 35.0f, 35.0f, 12, 1.0f, "", 0},
      {"SALINITY_MAX_ITER 7\nSALINITY_MAX_ITER 9\n", false, 1, 35.0f, 35.0f, 9, 1.0f, "", 0},
      {"SALINITY_SCHMIDT_NUMBER 0.5\n", false, 1, 35.0f, 35.0f, 30, 0.5f, "", 0},
      {"SALT_OUT_TIMES_LIST 3\n", false, 1, 35.0f, 35.0f, 30, 1.0f, "", 3},
      {"SALINITY_IC_ASCII pts.txt\n", false, 3, 35.0f, 35.0f, 30, 1.0f, "pts.txt", 0},
      {"SALINITY_IC_SCATTERSET data/pts.txt\n", false, 3, 35.0f, 35.0f, 30, 1.0f, "data/pts.txt", 0},
      {"SALINITY_IC_ASCII pts.txt\nSALINITY_IC 20\n", false, 1, 20.0f, 35.0f, 30, 1.0f, "pts.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset();
    EXPECT_TRUE(read(c.text).empty());
    EXPECT_EQ(calc_salinity, c.calc);
    EXPECT_EQ(sal_ic_kind, c.kind);
    EXPECT_FLOAT_EQ(sal_ic_value, c.ic);
    EXPECT_FLOAT_EQ(FLOW_DATA::water_sal, c.water);
    // Both names must agree after every row, though reset() assigns only water_sal.
    EXPECT_FLOAT_EQ(FLOW_DATA::sal_water, c.water);
    EXPECT_EQ(sal_maxiter, c.maxiter);
    EXPECT_FLOAT_EQ(sal_schmidt, c.schmidt);
    // The scatter name stays as written on the card, unlike the dataset card's file, which is
    // expected with its directory in front.
    EXPECT_EQ(sal_scat_file, c.scat);
    EXPECT_EQ(OUTPUT_DATA::out_group(OUTPUT_DATA::grp_salt).list_no, c.list);
    EXPECT_FLOAT_EQ(sal_tol, 1.0e-5f);
  }
}

TEST_F(SalCards, DatasetCardKeepsItsKindWhenTheWaterSalinityFollows) {
  EXPECT_TRUE(read("SALINITY_IC_DATASET sal.h5 Grid/Datasets/Salinity\nWATER_SALINITY 30\n").empty());
  // WATER_SALINITY changes the constant to 30 but not the kind, so the dataset remains the source.
  EXPECT_EQ(sal_ic_kind, 2);
  EXPECT_EQ(sal_ic_file, diag.dir().file("sal.h5"));
  EXPECT_EQ(sal_ic_path, "Grid/Datasets/Salinity");
  EXPECT_FLOAT_EQ(sal_ic_value, 30.0f);
  // A path alone is a dataset of the grid file.
  EXPECT_TRUE(read("SALINITY_IC_DATASET Grid/Datasets/S0\n").empty());
  EXPECT_EQ(sal_ic_file, GRID_DATA::grid_file);
  EXPECT_EQ(sal_ic_path, "Grid/Datasets/S0");
}

TEST_F(SalCards, BlockWordsOutsideTheBlockAndOtherWordsAreNotTaken) {
  // Words are matched by case, so the lower-case card is handed back and the switch stays off.
  EXPECT_EQ(read("SALINITY_CURVE a.h5 b\nSALINITY_CONSTANT 3\nSALINITY_BOUNDARY_END\ncalc_salinity ON\n"),
            (std::vector<std::string>{"SALINITY_CURVE", "SALINITY_CONSTANT", "SALINITY_BOUNDARY_END", "calc_salinity"}));
  EXPECT_FALSE(calc_salinity);
  // The general word list must know these words, even those SAL_CARD hands back when they stand
  // outside a block.
  for (const char* w : {"SALINITY_CURVE", "SALINITY_BOUNDARY_END", "SALT_BOUNDARY_END", "SALINITY_IC_SCATTERSET",
                        "SAL_END", "SALINITY_CELLSTRING"})
    EXPECT_TRUE(qel::is_card_word(w)) << w;
}

TEST_F(SalCards, BoundaryBlocksAndCellStringsAreReadWarnedAndKept) {
  const std::string text =
      "SALINITY_CELLSTRING run.h5 Boundary/Strings/Mouth\n"
      "SALINITY_BOUNDARY_BEGIN\n"
      "! a comment\n# another\n\n"
      "  SALINITY_CONSTANT 12.5\n"
      "  SALINITY_CURVE curve.h5 Sal/Mouth\n"
      "  SALINITY_FACTOR 2\n"
      "  SALINITY_CONSTANT 13.5\n! 1\n! 2\n! 3\n! 4\n! 5\n! 6\n"
      "SALT_BOUNDARY_END\n"
      "SALINITY_BOUNDARY_BEGIN\n"
      "SALINITY_BOUNDARY_END\n"
      "SALINITY_CELLSTRING run.h5 Boundary/Strings/River\n"
      "CALC_SALINITY ON\n";
  diag.dir().write("curve.h5", "");
  EXPECT_TRUE(read(text).empty());
  EXPECT_TRUE(calc_salinity);  // the card after an end card more than ten lines on
  // Cell strings and blocks share one numbering: Mouth is 1, the two blocks 2 and 3, River 4. Each
  // array reaches only to the last entry of its own sort, hence 4 cell strings but 3 boundaries.
  EXPECT_EQ(nsal_bnd, 4);
  ASSERT_EQ(sal_cellstrings.size(), 4);
  EXPECT_EQ(sal_cellstrings(1), "Boundary/Strings/Mouth");
  EXPECT_EQ(sal_cellstrings(4), "Boundary/Strings/River");
  ASSERT_EQ(sal_bnd.size(), 3);
  // The later constant replaces 12.5, and is still read after the unknown SALINITY_FACTOR; the
  // curve's file and path are kept beside it.
  EXPECT_FLOAT_EQ(sal_bnd(2).val, 13.5f);
  EXPECT_EQ(sal_bnd(2).file, diag.dir().file("curve.h5"));
  EXPECT_EQ(sal_bnd(2).path, "Sal/Mouth");
  EXPECT_EQ(sal_bnd(3).val, 0.0f);  // comment lines and the end card only
  EXPECT_TRUE(sal_bnd(3).file.empty());
  const std::string d = diag.text();
  EXPECT_NE(d.find("WARNING: Card SALINITY_CELLSTRING is read and not used\n  Boundary salinity comes from "
                   "\"Sal_Times\" and \"Salinity\" of each open boundary's cell-string group\n"),
            std::string::npos);
  EXPECT_NE(d.find("WARNING: Block SALINITY_BOUNDARY_BEGIN is read and not used"), std::string::npos);
  EXPECT_NE(d.find("WARNING: Invalid Card: SALINITY_FACTOR\n  Found in block: SALINITY_BOUNDARY_BEGIN\n"
                   "  Line 8 of the card file, in the SALINITY_BOUNDARY_BEGIN block of line 2\n"),
            std::string::npos);
}

TEST_F(SalCards, BlockCutShortByTheEndOfTheFileOrOfTheParameters) {
  // What was read before the file ended is kept, with a warning and no stop.
  EXPECT_TRUE(read("CALC_SALINITY ON\nSALINITY_BOUNDARY_BEGIN\nSALINITY_CONSTANT 4\n").empty());
  EXPECT_EQ(nsal_bnd, 1);
  EXPECT_FLOAT_EQ(sal_bnd(1).val, 4.0f);
  EXPECT_NE(diag.text().find("WARNING: Block ended without its end card: SALINITY_BOUNDARY_BEGIN\n"
                             "  Block opened on line 2 of the card file\n"),
            std::string::npos);
  // END_PARAMETERS is left for the card loop.
  reset();
  EXPECT_EQ(read("SALINITY_BOUNDARY_BEGIN\nSALINITY_CONSTANT 4\nEND_PARAMETERS\nCALC_SALINITY ON\n"),
            std::vector<std::string>{"END_PARAMETERS"});
}

TEST_F(SalCards, UnreadableValuesEndTheRun) {
  // Each row pairs the cards with the word the message must name, in the spelling used on the
  // card. In the first row the value is missing and the next line's card must not be taken for it.
  const char* cases[][2] = {
      {"SALINITY_MAX_ITERATIONS\nCALC_SALINITY ON\n", "SALINITY_MAX_ITERATIONS"},
      {"SALINITY_MAX_ITER many\n", "SALINITY_MAX_ITER"},
      {"SALINITY_SCHMIDT_NUMBER NaN\n", "SALINITY_SCHMIDT_NUMBER"},
      {"WATER_SALINITY\n", "WATER_SALINITY"},
      {"SALINITY_CELLSTRING run.h5\n", "SALINITY_CELLSTRING"},
      {"SALINITY_BOUNDARY_BEGIN\nSALINITY_CONSTANT high\nSALINITY_BOUNDARY_END\n", "SALINITY_CONSTANT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    // Emptied for each row, so that a message from an earlier row cannot satisfy the search.
    clear_diag();
    EXPECT_EQ(qel::test::run_expecting_stop([&] { read(c[0]); }), 1);
    EXPECT_NE(diag.text().find("Could not read value of card:\n" + std::string(c[1]) + "\n"), std::string::npos)
        << diag.text();
  }
}

TEST_F(SalCards, GeneralBlockTakesACurveOrAConstant) {
  qel::text::LineFile& unit = qel::card_unit();
  diag.dir().write("c.h5", "");
  // The text starts inside the block, as if its opening card had already been read.
  unit.open_text("SALINITY_CONSTANT 7.5\n! c\nSALINITY_CURVE c.h5 Mouth\nSALT_END\nNEXT\n", "bay.qelcards");
  // The starting values differ from the expected ones, so a result that SAL_BLOCK failed to set
  // would show.
  int kind = 0;
  std::string file, path;
  float value = 0.0f;
  SAL_BLOCK(kind, file, path, value);
  EXPECT_EQ(kind, 2);
  EXPECT_FLOAT_EQ(value, 7.5f);
  EXPECT_EQ(file, diag.dir().file("c.h5"));
  EXPECT_EQ(path, "Mouth");
  // The end card is consumed with the block, leaving the card loop at the word after it.
  EXPECT_EQ(qel::test::next_card_word(), "NEXT");
}

TEST_F(SalCards, SummaryByteForByte) {
  const std::string iters = "  Salinity Max Iterations:       30\n";
  struct Case {
    const char* cards;
    std::string text;
  };
  // With transport off only the first line is printed, whatever else is set. The salinity is
  // right-aligned: 13 blanks before 35.000, 14 before 1.250. Iterations of 30 and 100 end in the
  // same column, while 1000 again has seven blanks before it and ends two columns further right.
  const Case cases[] = {
      {"", "\nSalinity Transport:             OFF\n"},
      {"SALINITY_IC 25\n", "\nSalinity Transport:             OFF\n"},
      {"CALC_SALINITY ON\n",
       "\nSalinity Transport:             ON\n  Initial Salinity:" + std::string(13, ' ') + "35.000\n" + iters},
      {"CALC_SALINITY ON\nSALINITY_IC 1.25\nSALINITY_MAX_ITER 100\n",
       "\nSalinity Transport:             ON\n  Initial Salinity:" + std::string(14, ' ') +
           "1.250\n  Salinity Max Iterations:      100\n"},
      {"CALC_SALINITY ON\nSALINITY_MAX_ITER 1000\nSALINITY_IC_DATASET sal.h5 G/S\n",
       "\nSalinity Transport:             ON\n  Initial Condition File:       " + diag.dir().file("sal.h5") +
           "\n  Initial Condition Dataset:    G/S\n  Salinity Max Iterations:       1000\n"},
      {"CALC_SALINITY ON\nSALINITY_IC_ASCII pts.txt\n",
       "\nSalinity Transport:             ON\n  Initial Condition Scatter:    pts.txt\n" + iters},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    reset();
    read(c.cards);
    // Cleared after the cards are read, so that the comparison sees only what SAL_PRINT writes.
    clear_diag();
    // A capture of its own for each row, opened just before the call; the screen and the
    // diagnostic file must receive the same text.
    qel::ConsoleCapture screen;
    SAL_PRINT();
    EXPECT_EQ(screen.text(), c.text);
    EXPECT_EQ(diag.text(), c.text);
  }
}

}  // namespace
