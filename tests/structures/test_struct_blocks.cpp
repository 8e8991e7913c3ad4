// The structure blocks: counts summed into running totals, value lists that
// go on to the following lines, the schedule positions, the culvert defaults
// and clamps, the rubble-mound dataset references; comment lines, unknown
// words and a card file that ends inside a block; and the order and
// completeness rules whose breach ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "STRUCT_DATA.h"
#include "structures/struct_fixture.h"

using namespace STRUCT_DATA;
using qel::test::elements;
using qel::test::expect_cards_stop_with;
using qel::test::read_struct_cards;

namespace {

// Fixture of the block tests. The console and diag texts come from the base fixture, and the
// helpers only search what has been written so far, so a test has to read its cards before it
// calls them.
class StructBlocks : public qel::test::StructCardTest {
 protected:
  // Warnings are written to the console and to the diagnostic file alike.
  void expect_warning(const std::string& lines) {
    // The argument may span several lines, as the warnings give the card on the first line and its
    // place on the second. The search is for one unbroken piece of text, so a matching card name
    // with a wrong line number or block fails.
    EXPECT_NE(console.text().find("WARNING: " + lines), std::string::npos) << console.text();
    EXPECT_NE(diag.text().find("WARNING: " + lines), std::string::npos) << diag.text();
  }
  // Searches for the bare word, without the colon, so a warning about any card fails the test. The
  // diagnostic file is not looked at here.
  void expect_no_warning() {
    EXPECT_EQ(console.text().find("WARNING"), std::string::npos) << console.text();
  }
};

const char* two_gates =
    "TIDE_GATE_BEGIN\n"
    "  NUMBER_TIDE_GATE 2\n"
    "  NUM_CELL_TIDE_GATE 3 2\n"
    "  CELLS 101 102 103\n"
    "        210 211\n"
    "  DISTRIBUTION_COEFFICIENT 1.0, 0.9, 0.8, 0.7, 0.6\n"
    "  ORIENTATION 2 3\n"
    "  FLOW_COEFFICIENT 0.6 0.5 0.7 0.4\n"
    "  OPEN_HEIGHT 1.5 2.5\n"
    "  BOTTOM_ELEVATION -2.0 -3.0\n"
    "  METH 1 2\n"
    "  SCHEDULE_BEGIN\n"
    "    OPERATION_TYPE REGULAR DESIGNATED\n"
    "    NUM_CONTROL_ELEMENT 3 4\n"
    "    REG_START_TIME 0.5\n"
    "    REG_OPEN_FREQUENCY 12.0\n"
    "    REG_OPEN_DURATION 2.0\n"
    "    DES_START_TIME 5.0 30.0\n"
    "    DES_OPEN_DURATION 1.0 0.5\n"
    "  SCHEDULE_END\n"
    "TIDE_GATE_END\n";

}  // namespace

TEST_F(StructBlocks, TideGateBlockSumsCountsAndReadsItsSchedule) {
  // The returned list holds the words that no structure card routine took. Empty means the whole
  // block, with its nested schedule, was consumed up to TIDE_GATE_END.
  EXPECT_TRUE(read_struct_cards(two_gates).empty());
  // An ASSERT, because the checks below index gate 2 and mean nothing if the count is wrong.
  ASSERT_EQ(ntg, 2);
  // NUM_CELL_TIDE_GATE gives counts, and the array keeps running totals behind a leading 0: counts
  // 3 and 2 become 0, 3, 5. It has one entry more than there are gates, so a gate's cells run from
  // just after its own entry up to the next one.
  EXPECT_EQ(elements(tg_ptr), (std::vector<int>{0, 3, 5}));  // gate 2 owns positions 4 and 5
  EXPECT_EQ(elements(tg_cell), (std::vector<int>{101, 102, 103, 210, 211}));
  // The card separates these values with commas, which are accepted like blanks.
  EXPECT_EQ(elements(tg_dist), (std::vector<float>{1.0f, 0.9f, 0.8f, 0.7f, 0.6f}));
  // FLOW_COEFFICIENT lists a forward and back pair per gate, so 0.6 0.5 0.7 0.4 fills row 1 with
  // 0.6 and 0.5 and row 2 with 0.7 and 0.4. A mix-up of rows and columns would show as 0.7 at (1,
  // 2).
  EXPECT_EQ(tg_coef(1, 1), 0.6f);
  EXPECT_EQ(tg_coef(1, 2), 0.5f);
  EXPECT_EQ(tg_coef(2, 1), 0.7f);
  EXPECT_EQ(tg_coef(2, 2), 0.4f);
  EXPECT_EQ(elements(tg_dirfw), (std::vector<int>{2, 3}));
  // The back direction is derived, not read: it is the side opposite the orientation, so 2 gives 4
  // and 3 gives 1.
  EXPECT_EQ(elements(tg_dirbk), (std::vector<int>{4, 1}));
  EXPECT_EQ(elements(tg_hopen), (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(elements(tg_zbot), (std::vector<float>{-2.0f, -3.0f}));
  EXPECT_EQ(elements(tg_meth), (std::vector<int>{1, 2}));
  // No card gives this array. It is sized by the five cells, not by the two gates, and starts at
  // zero.
  EXPECT_EQ(elements(tg_dq1), std::vector<float>(5, 0.0f));
  // Gate 1 regular at positions 1..3; gate 2 designated: starts at 4 and 6,
  // durations at 5 and 7.
  EXPECT_EQ(elements(tg_optype), (std::vector<int>{1, 2}));
  // NUM_CONTROL_ELEMENT 3 4 is summed in the same way as the cell counts, giving 0, 3, 7.
  EXPECT_EQ(elements(tg_schptr), (std::vector<int>{0, 3, 7}));
  // The designated gate's two lists are interleaved: start times 5.0 30.0 and durations 1.0 0.5
  // are stored as the pairs 5.0, 1.0 and 30.0, 0.5. The regular gate keeps start, frequency and
  // duration in that order.
  EXPECT_EQ(elements(tg_sched), (std::vector<float>{0.5f, 12.0f, 2.0f, 5.0f, 1.0f, 30.0f, 0.5f}));
  EXPECT_EQ(tg_place.card, "TIDE_GATE_BEGIN");
  EXPECT_EQ(tg_place.line, 1);
  // The schedule remembers a place of its own, apart from that of the gates, though it is nested
  // in their block.
  EXPECT_EQ(sched_place.line, 12);
  expect_no_warning();
}

TEST_F(StructBlocks, OperationTypeWordsByTheirFirstThreeLettersInAnyCase) {
  // The word goes into the card text as it stands, and the type is the number expected in
  // tg_optype. The entry ebb_tide shows that letters after the third are not compared; a word
  // shorter than three letters ends the run, as the RE case further down shows.
  struct Case {
    const char* word;
    int type;
  };
  const Case cases[] = {{"REGULAR", 1},    {"regular", 1}, {"Designated", 2}, {"EBB", 3},
                        {"ebb_tide", 3},   {"OPEN", 4},    {"open", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Clears the gates of the previous pass. A second description of the same kind of structure
    // ends the run, so the passes must not build on each other.
    STRUCT_DEFAULT();
    // This text starts with the count that completes the NUM_CONTROL_ELEMENT line. A regular gate
    // needs its three values and a period above 0, or the run ends at the end of the schedule; the
    // other types are given no values here.
    const std::string values = c.type == 1 ? "3\nREG_START_TIME 0\nREG_OPEN_FREQUENCY 6\nREG_OPEN_DURATION 1\n"
                                           : "0\n";
    read_struct_cards(std::string("TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 7\n"
                                  "ORIENTATION 1\nDISTRIBUTION_COEFFICIENT 1\nFLOW_COEFFICIENT 0.6 0.6\n"
                                  "BOTTOM_ELEVATION -1\nOPEN_HEIGHT 1\nMETH 1\nSCHEDULE_BEGIN\nOPERATION_TYPE ") +
                      c.word + "\nNUM_CONTROL_ELEMENT " + values + "SCHEDULE_END\nTIDE_GATE_END\n");
    EXPECT_EQ(tg_optype(1), c.type);
  }
}

TEST_F(StructBlocks, CommentLinesUnknownWordsAndBlankLinesInEveryBlock) {
  const auto left = read_struct_cards(
      "TIDE_GATE_BEGIN\n"
      "! gates of the inlet\n"
      "  NUMBER_TIDE_GATE 1\n"
      "\n"
      "  # counts\n"
      "  NUM_CELL_TIDE_GATE 1\n"
      "  CELLS 7\n"
      "  GATE_NAME inlet\n"
      "  ORIENTATION 1\n"
      "  OPEN_HEIGHT 1\n"
      "  METH 1\n"
      "  SCHEDULE_BEGIN\n"
      "    ! always open\n"
      "    OPERATION_TYPE OPEN\n"
      "    NUM_CONTROL_ELEMENT 0\n"
      "    EVERY_DAY\n"
      "  SCHEDULE_END\n"
      "  DISTRIBUTION_COEFFICIENT 1\n"
      "  FLOW_COEFFICIENT 0.6 0.6\n"
      "  BOTTOM_ELEVATION -1\n"
      "TIDE_GATE_END\n"
      "WEIR_BEGIN\n"
      "  # one weir\n"
      "  NUMBER_WEIRS 1\n"
      "  NUM_CELL_WEIRS 1\n"
      "  CELLS 9\n"
      "  ORIENTATION 4\n"
      "  CREST 0.5\n"
      "  METH 2\n"
      "  DISTRIBUTION_COEFFICIENT 1\n"
      "  FLOW_COEFFICIENT 0.6 0.6\n"
      "  CREST_ELEVATION 0.5\n"
      "WEIR_END\n"
      "CULVERT_BEGIN\n"
      "  ! one culvert\n"
      "  NUMBER_CULVERTS 1\n"
      "  CELLS 1 2\n"
      "  WIDTH 1\n"
      "  HEIGHT 1\n"
      "  LENGTH 10\n"
      "  SLOPE 0.01\n"
      "CULVERT_END\n"
      "RUBBLE_MOUND_BEGIN\n"
      "  # datasets\n"
      "  RUBBLE_MOUND_DATASET rm.h5 Rubble/Mound\n"
      "  ROCK_SIZE 0.5\n"
      "  CREST 0.5\n"
      "RUBBLE_MOUND_END\n");
  // Unknown words inside a block are reported there and are not handed back with the words left
  // for other card routines.
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(ntg, 1);
  EXPECT_EQ(nwr, 1);
  EXPECT_EQ(ncv, 1);
  EXPECT_EQ(rm_dsets, 1);
  expect_warning("Card GATE_NAME not found\n  Line 8 of the card file, in the TIDE_GATE_BEGIN block of line 1\n");
  expect_warning("Card EVERY_DAY not found\n  Line 16 of the card file, in the SCHEDULE_BEGIN block of line 12\n");
  // CREST is the beginning of the valid CREST_ELEVATION, yet it is not accepted in its place:
  // block words must match in full.
  expect_warning("Card CREST not found\n  Line 28 of the card file, in the WEIR_BEGIN block of line 22\n");
  expect_warning("Card SLOPE not found\n  Line 41 of the card file, in the CULVERT_BEGIN block of line 34\n");
  expect_warning("Card ROCK_SIZE not found\n  Line 46 of the card file, in the RUBBLE_MOUND_BEGIN block of line 43\n");
  // A word is said once, at its first line.
  const std::string said = console.text();
  EXPECT_EQ(said.find("Card CREST not found"), said.rfind("Card CREST not found")) << said;
  // No console wait: nothing asked for a key.
  EXPECT_EQ(console.text().find("Press any key"), std::string::npos);
}

TEST_F(StructBlocks, WeirBlock) {
  // The weirs have 1 and 2 cells, so per-cell lists hold three values and per-weir lists two.
  // FLOW_COEFFICIENT needs two values per weir and takes the second pair from the next line.
  read_struct_cards(
      "WEIR_BEGIN\n"
      "  NUMBER_WEIRS 2\n"
      "  NUM_CELL_WEIRS 1 2\n"
      "  CELLS 20 30 31\n"
      "  DISTRIBUTION_COEFFICIENT 1.0 0.5 0.5\n"
      "  ORIENTATION 2 4\n"
      "  TYPE 7 8\n"
      "  FLOW_COEFFICIENT 0.6 0.55\n"
      "                   0.65 0.6\n"
      "  CREST_ELEVATION -0.5 0.25\n"
      "  METH 1 2\n"
      "WEIR_END\n");
  ASSERT_EQ(nwr, 2);
  // Counts 1 and 2 become the totals 0, 1, 3, so weir 1 owns the first cell, 20, and weir 2 the
  // cells 30 and 31.
  EXPECT_EQ(elements(wr_ptr), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(elements(wr_cell), (std::vector<int>{20, 30, 31}));
  EXPECT_EQ(elements(wr_dist), (std::vector<float>{1.0f, 0.5f, 0.5f}));
  EXPECT_EQ(elements(wr_dirfw), (std::vector<int>{2, 4}));
  EXPECT_EQ(elements(wr_dirbk), (std::vector<int>{4, 2}));
  EXPECT_EQ(elements(wr_type), (std::vector<int>{7, 8}));
  EXPECT_EQ(wr_coef(1, 1), 0.6f);
  EXPECT_EQ(wr_coef(1, 2), 0.55f);
  // Weir 2's pair comes from the continuation line, which has no card word of its own.
  EXPECT_EQ(wr_coef(2, 1), 0.65f);
  EXPECT_EQ(wr_coef(2, 2), 0.6f);
  EXPECT_EQ(elements(wr_zcrest), (std::vector<float>{-0.5f, 0.25f}));
  EXPECT_EQ(elements(wr_meth), (std::vector<int>{1, 2}));
  // The step array follows the three cells, while wr_q below has one entry per weir.
  EXPECT_EQ(elements(wr_dq2), std::vector<float>(3, 0.0f));
  EXPECT_EQ(wr_q.size(), 2);
}

TEST_F(StructBlocks, CulvertBlockWordsClampsAndBarrelSize) {
  // Culverts have no card for a cell count: each one joins exactly two cells, so CELLS takes four
  // numbers for two culverts. Some values are out of range on purpose of the checks below, which
  // expect them raised to a lower limit instead of ending the run.
  read_struct_cards(
      "CULVERT_BEGIN\n"
      "  NUMBER_CULVERTS 2\n"
      "  CELLS 5 9 7 8\n"
      "  TYPE CIRCULAR BOX\n"
      "  FLAP_GATE ON OFF\n"
      "  RADIUS 0.5 0.25\n"
      "  WIDTH 2.0 0.5\n"
      "  HEIGHT 1.0 0.5\n"
      "  LENGTH 40 10\n"
      "  DARCY_FRICTION_FACTOR 0 0.05\n"
      "  MANNINGS_COEFFICIENT 0.0005 0.02\n"
      "  INVERT_ELEVATIONS -1.0 -1.5 -2.0 -2.5\n"
      "  ENTRY_HEAD_LOSSES -0.2 0.3 0.4 -1\n"
      "  EXIT_HEAD_LOSSES 1.0 0.9 -0.1 0.8\n"
      "  OUTFLOW_ANGLES 90 180\n"
      "                 0 360\n"
      "CULVERT_END\n");
  ASSERT_EQ(ncv, 2);
  // The list is read culvert by culvert: 5 9 are the two ends of culvert 1, and 7 8 those of
  // culvert 2.
  EXPECT_EQ(cv_cell(1, 1), 5);
  EXPECT_EQ(cv_cell(1, 2), 9);
  EXPECT_EQ(cv_cell(2, 1), 7);
  EXPECT_EQ(cv_cell(2, 2), 8);
  // The block's words become the numbers that the one-line CULVERT card uses, 1 for circular and 2
  // for box.
  EXPECT_EQ(elements(cv_type), (std::vector<int>{1, 2}));
  EXPECT_EQ(elements(cv_flap), (std::vector<int>{1, 0}));
  // The later WIDTH sets the radius too.
  EXPECT_EQ(elements(cv_width), (std::vector<float>{2.0f, 0.5f}));
  // WIDTH 2.0 replaces the radius 0.5 given before it by half the width, 1.0. Culvert 2 gets 0.25
  // from either card, so culvert 1 alone shows which card won.
  EXPECT_EQ(elements(cv_rad), (std::vector<float>{1.0f, 0.25f}));
  // Both friction values have a floor of 0.001: Darcy 0 and Manning 0.0005 are raised to it, while
  // 0.05 and 0.02 pass unchanged.
  EXPECT_EQ(elements(cv_darcy), (std::vector<float>{0.001f, 0.05f}));
  EXPECT_EQ(elements(cv_mann), (std::vector<float>{0.001f, 0.02f}));
  // Inverts come in pairs per culvert, so -1.0 -1.5 -2.0 -2.5 puts the first and third value at
  // end 1 and the second and fourth at end 2.
  EXPECT_EQ(elements(cv_zinv1), (std::vector<float>{-1.0f, -2.0f}));
  EXPECT_EQ(elements(cv_zinv2), (std::vector<float>{-1.5f, -2.5f}));
  // Negative losses become 0 in a block: -0.2 at end 1 of culvert 1 and -1 at end 2 of culvert 2.
  // The one-line CULVERT card ends the run on a negative loss instead.
  EXPECT_EQ(elements(cv_kent1), (std::vector<float>{0.0f, 0.4f}));
  EXPECT_EQ(elements(cv_kent2), (std::vector<float>{0.3f, 0.0f}));
  EXPECT_EQ(elements(cv_kexit1), (std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(elements(cv_kexit2), (std::vector<float>{0.9f, 0.8f}));
  // Angles are given in degrees and kept in radians, in pairs per culvert across the line break:
  // 90 180 for culvert 1, then 0 360 for culvert 2.
  EXPECT_EQ(cv_angle1(1), 1.5707964f);
  EXPECT_EQ(cv_angle2(1), 3.1415927f);
  EXPECT_EQ(cv_angle1(2), 0.0f);
  // This compares within a few units in the last place, where the checks above ask for the exact
  // float.
  EXPECT_FLOAT_EQ(cv_angle2(2), 6.2831853f);
}

TEST_F(StructBlocks, CulvertDefaultsAndARadiusGivenLast) {
  read_struct_cards(
      "CULVERT_BEGIN\n"
      "  NUMBER_CULVERTS 1\n"
      "  CELLS 1 2\n"
      "  WIDTH 2.0\n"
      "  RADIUS 0.5\n"
      "  HEIGHT 1\n"
      "  LENGTH 10\n"
      "CULVERT_END\n");
  // The order is the reverse of the test above: WIDTH 2.0 would give radius 1.0, but the later
  // RADIUS 0.5 sets the width to 1.0. Whichever card comes last decides both values.
  EXPECT_EQ(cv_width(1), 1.0f);
  EXPECT_EQ(cv_rad(1), 0.5f);
  EXPECT_EQ(cv_type(1), 2);  // box
  EXPECT_EQ(cv_flap(1), 0);
  // These defaults stand when the block has no friction cards. They lie above the floor of 0.001,
  // so the clamp does not touch them.
  EXPECT_EQ(cv_darcy(1), 0.04f);
  EXPECT_EQ(cv_mann(1), 0.02f);
  // All four losses, entry and exit at both ends, default to 0.5.
  for (float k : {cv_kent1(1), cv_kent2(1), cv_kexit1(1), cv_kexit2(1)}) EXPECT_EQ(k, 0.5f);
  EXPECT_EQ(cv_q(1), 0.0f);
  EXPECT_EQ(cv_dq1(1), 0.0f);
  EXPECT_EQ(cv_dq2(1), 0.0f);
}

TEST_F(StructBlocks, TheCardFileEndingInsideABlock) {
  // A culvert block ends quietly.
  read_struct_cards("CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 1 2\n  WIDTH 1\n  HEIGHT 1\n  LENGTH 10\n");
  // The culvert has its cells, size and length, so nothing is missing except the end word, and the
  // count stays as read.
  EXPECT_EQ(ncv, 1);
  expect_no_warning();
  // END_PARAMETERS ends the cards, and so the block, and is left to the card reader.
  STRUCT_DEFAULT();
  // The text is opened directly, without the helper that reads all cards, so that the test can
  // look at what the reader returns after the block has ended.
  qel::card_unit().open_text("RUBBLE_MOUND_BEGIN\n  ROCK_DIAMETER_CONSTANT 0.5\nEND_PARAMETERS\nWEIR 0\n");
  std::string record;
  // STRUCT_CARD is given the block's first word and continues with the following lines, so the
  // begin line has to be read off the unit beforehand.
  qel::card_unit().read(record);
  bool found = false;
  STRUCT_CARD("RUBBLE_MOUND_BEGIN", found);
  EXPECT_TRUE(found);
  // A value read before the early end is kept.
  EXPECT_EQ(rm_diam_const, 0.5f);
  ASSERT_TRUE(qel::card_unit().read(record));
  // The record comes back in full, so the block routine must not swallow it; otherwise the caller
  // would read on into WEIR 0, which lies behind the end of the cards.
  EXPECT_EQ(record, "END_PARAMETERS");
  expect_warning("Missing card: RUBBLE_MOUND_END\n  The card file ends inside the RUBBLE_MOUND_BEGIN block of line 1\n");
  // The other blocks end with a warning naming their begin line.
  STRUCT_DEFAULT();
  read_struct_cards("TIDE_GATE 0\nWEIR_BEGIN\n  NUMBER_WEIRS 0\n");
  expect_warning("Missing card: WEIR_END\n  The card file ends inside the WEIR_BEGIN block of line 2\n");
}

TEST_F(StructBlocks, RubbleMoundBlockStoresReferencesAndConstants) {
  bool found = false;
  qel::card_unit().open_text(
      "RUBBLE_MOUND_BEGIN\n"
      "  RUBBLE_MOUND_DATASET rubble.h5 Rubble/Datasets/Mound\n"
      "  ROCK_DIAMETER_DATASET rubble.h5 \"Rubble/Datasets/Rock diameter\"\n"
      "  ROCK_DIAMETER_CONSTANT 0.5\n"
      "  STRUCTURE_POROSITY_DATASET data/poros.h5 Rubble/Datasets/Porosity\n"
      "  STRUCTURE_POROSITY_CONSTANT 0.4\n"
      "  STRUCTURE_BASE_DEPTH_DATASET rubble.h5 Rubble/Datasets/Base\n"
      "  STRUCTURE_BASE_DEPTH_CONSTANT 3.0\n"
      "  FORCHHEIMER_COEFF_METHOD_DATASET rubble.h5 Rubble/Datasets/Method\n"
      "  FORCHHEIMER_COEFF_METHOD 2\n"
      "  UNKNOWN_WORD 1\n"
      "RUBBLE_MOUND_END\n"
      "CULVERT 0\n");
  std::string record;
  // Takes the begin line off the unit, leaving STRUCT_CARD to start at the first card inside the
  // block.
  qel::card_unit().read(record);
  STRUCT_CARD("RUBBLE_MOUND_BEGIN", found);
  // An unknown word inside is reported and the block stays taken.
  EXPECT_TRUE(found);
  // One RUBBLE_MOUND_DATASET card counts as one dataset; the cards for diameter, porosity, depth
  // and method do not add to the number.
  EXPECT_EQ(rm_dsets, 1);
  EXPECT_EQ(rm_file, "rubble.h5");
  EXPECT_EQ(rm_path, "Rubble/Datasets/Mound");
  // The quotes hold a path with a blank together as one value and are not stored.
  EXPECT_EQ(rm_diam_path, "Rubble/Datasets/Rock diameter");
  EXPECT_EQ(rm_poros_file, "data/poros.h5");
  EXPECT_EQ(rm_dbase_path, "Rubble/Datasets/Base");
  EXPECT_EQ(rm_meth_path, "Rubble/Datasets/Method");
  // A dataset and a constant for the same quantity may stand together; neither card erases the
  // other.
  EXPECT_EQ(rm_diam_const, 0.5f);
  EXPECT_EQ(rm_poros_const, 0.4f);
  EXPECT_EQ(rm_dbase_const, 3.0f);
  EXPECT_EQ(rm_meth_const, 2.0f);
  EXPECT_EQ(nrm, 0);  // entries are built from the datasets at the set-up
  expect_warning("Card UNKNOWN_WORD not found");
  // The reader stands after RUBBLE_MOUND_END.
  ASSERT_TRUE(qel::card_unit().read(record));
  // Getting this record shows that the block stopped exactly at its end word and did not read one
  // line too far.
  EXPECT_EQ(record, "CULVERT 0");
}

TEST_F(StructBlocks, TheFirstLineOfARubbleMoundBlockIsReadOnce) {
  read_struct_cards("RUBBLE_MOUND_BEGIN\nROCK_DIAMETER_CONSTANT 0.5\nRUBBLE_MOUND_END\n");
  // The card follows directly on the begin line, where a reader that advances once too often would
  // skip it and leave the constant unset.
  EXPECT_EQ(rm_diam_const, 0.5f);
  expect_no_warning();
}

TEST_F(StructBlocks, ValueListsGoOnToTheFollowingLines) {
  // Even a count may stand on the line after its card. A list ends when it has the number of
  // values it needs, not at a line end, so NUM_CELL_WEIRS gathers three values from three lines
  // and CELLS passes over a blank line.
  read_struct_cards(
      "WEIR_BEGIN\n"
      "  NUMBER_WEIRS\n"
      "  3\n"
      "  NUM_CELL_WEIRS 1\n"
      "    1\n"
      "    1\n"
      "  CELLS 10\n"
      "    11\n"
      "\n"
      "    12\n"
      "  ORIENTATION 1 2 3\n"
      "  METH 1 1 1\n"
      "  DISTRIBUTION_COEFFICIENT 1 1 1\n"
      "  FLOW_COEFFICIENT 0.6 0.6 0.6 0.6 0.6 0.6\n"
      "  CREST_ELEVATION 0 0 0\n"
      "WEIR_END\n");
  EXPECT_EQ(nwr, 3);
  EXPECT_EQ(elements(wr_cell), (std::vector<int>{10, 11, 12}));
}

// Bad block input ends the run naming the card, its line and its block.
TEST(StructBlockErrors, BadBlocksStopTheRun) {
  const std::string gate_head = "TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 7\n";
  const std::string gate = gate_head + "ORIENTATION 1\nOPEN_HEIGHT 1\nMETH 1\n";
  const std::string culvert = "CULVERT_BEGIN\nNUMBER_CULVERTS 1\nCELLS 1 2\n";
  // The card text, and the message lines expected when the run stops. A case may list just the
  // first lines of a message.
  struct Case {
    std::string cards;
    std::vector<std::string> lines;
  };
  // Many texts break off right after the bad card, because the run ends before a missing end word
  // could matter. Two counts of 2000000000 add up to 4000000000, above the 2147483647 of a 32-bit
  // int, so the first must be refused before it is summed. In the schedule without
  // REG_OPEN_FREQUENCY the period is still 0, and as no card gave it, the stop names
  // SCHEDULE_BEGIN.
  const std::vector<Case> cases = {
      {"TIDE_GATE_BEGIN\nCELLS 1 2\nTIDE_GATE_END\n",
       {"Card given before the card it needs: CELLS",
        "  Line 2 of the card file, in the TIDE_GATE_BEGIN block of line 1",
        "  NUM_CELL_TIDE_GATE must come first in the block"}},
      {"TIDE_GATE_BEGIN\nORIENTATION 1\n", {"Card given before the card it needs: ORIENTATION"}},
      {gate_head + "METH 1\nORIENTATION 1\nTIDE_GATE_END\n",
       {"Card given before the card it needs: METH",
        "  Line 5 of the card file, in the TIDE_GATE_BEGIN block of line 1",
        "  ORIENTATION must come first in the block"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nNUMBER_WEIRS 1\n",
       {"Card given twice in one block: NUMBER_WEIRS", "  Lines 2 and 3 of the card file",
        "  In the WEIR_BEGIN block of line 1"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS -2\n",
       {"Invalid number of weirs: -2", "  Card: NUMBER_WEIRS",
        "  Line 2 of the card file, in the WEIR_BEGIN block of line 1", "  A count must not be negative"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 2\nNUM_CELL_WEIRS 1 -1\n",
       {"Invalid count of weir cells 2: -1", "  Card: NUM_CELL_WEIRS"}},
      // Counts beyond any values the card file could give: they size arrays
      // before their values are read.
      {"WEIR_BEGIN\nNUMBER_WEIRS 2000000000\n",
       {"Too many weirs: 2000000000", "  Card: NUMBER_WEIRS",
        "  Line 2 of the card file, in the WEIR_BEGIN block of line 1",
        "  The card file cannot hold the values of that many"}},
      {"CULVERT_BEGIN\nNUMBER_CULVERTS 40\n", {"Too many culverts: 40", "  Card: NUMBER_CULVERTS"}},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 2000000000\n",
       {"Too many tide gate cells: 2000000000", "  Card: NUM_CELL_TIDE_GATE"}},
      // Two counts whose sum would overflow the running total.
      {"WEIR_BEGIN\nNUMBER_WEIRS 2\nNUM_CELL_WEIRS 2000000000 2000000000\n",
       {"Too many weir cells: 2000000000", "  Card: NUM_CELL_WEIRS"}},
      {gate + "SCHEDULE_BEGIN\nOPERATION_TYPE REG\nNUM_CONTROL_ELEMENT 2000000000\n",
       {"Too many schedule values of tide gate: 2000000000", "  Card: NUM_CONTROL_ELEMENT"}},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 2\nCELLS 7\nMETH 1\n",
       {"Could not read value of card: CELLS", "  Line 4 of the card file, in the TIDE_GATE_BEGIN block of line 1"}},
      {gate_head + "ORIENTATION 0\nOPEN_HEIGHT 1\nMETH 1\nTIDE_GATE_END\n",
       {"Invalid orientation of tide gate 1: 0", "  Card: ORIENTATION",
        "  Line 5 of the card file, in the TIDE_GATE_BEGIN block of line 1"}},
      {gate_head + "ORIENTATION 1\nMETH 0\n", {"Invalid method of tide gate 1: 0", "  Card: METH"}},
      {gate_head + "OPEN_HEIGHT -1\n", {"Invalid open height of tide gate 1: -1", "  Card: OPEN_HEIGHT"}},
      {gate_head + "FLOW_COEFFICIENT 0.6 -0.6\n",
       {"Invalid back flow coefficient of tide gate 1: -0.6", "  Card: FLOW_COEFFICIENT",
        "  Line 5 of the card file, in the TIDE_GATE_BEGIN block of line 1",
        "  The back flow coefficient must not be negative"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 2\nDISTRIBUTION_COEFFICIENT 1 -1\n",
       {"Invalid distribution coefficient of weir 1: -1", "  Card: DISTRIBUTION_COEFFICIENT"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nFLOW_COEFFICIENT -0.6 0.6\n",
       {"Invalid forward flow coefficient of weir 1: -0.6", "  Card: FLOW_COEFFICIENT"}},
      {gate_head + "ORIENTATION 1\nTIDE_GATE_END\n",
       {"Missing card: METH", "  In the TIDE_GATE_BEGIN block of line 1"}},
      {gate_head + "ORIENTATION 1\nMETH 1\nTIDE_GATE_END\n", {"Missing card: OPEN_HEIGHT"}},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nORIENTATION 1\nMETH 2\nTIDE_GATE_END\n",
       {"Missing card: NUM_CELL_TIDE_GATE"}},
      {"WEIR_BEGIN\nNUMBER_WEIRS 1\nNUM_CELL_WEIRS 1\nORIENTATION 1\nMETH 2\nWEIR_END\n",
       {"Missing card: CELLS", "  In the WEIR_BEGIN block of line 1"}},
      {gate + "SCHEDULE_BEGIN\nOPERATION_TYPE SOMETIMES\n",
       {"Unknown operation type of tide gate 1: SOMETIMES", "  Card: OPERATION_TYPE",
        "  Line 9 of the card file, in the SCHEDULE_BEGIN block of line 8",
        "  Operation type is REGULAR, DESIGNATED, EBB or OPEN"}},
      {gate + "SCHEDULE_BEGIN\nOPERATION_TYPE RE\n", {"Unknown operation type of tide gate 1: RE"}},
      {gate + "SCHEDULE_BEGIN\nNUM_CONTROL_ELEMENT 0\nSCHEDULE_END\n",
       {"Missing card: OPERATION_TYPE", "  In the SCHEDULE_BEGIN block of line 8"}},
      {gate + "SCHEDULE_BEGIN\nOPERATION_TYPE REG\nREG_START_TIME 0\n",
       {"Card given before the card it needs: REG_START_TIME", "  Line 10 of the card file, in the SCHEDULE_BEGIN block of line 8"}},
      {gate + "SCHEDULE_BEGIN\nOPERATION_TYPE REG\nNUM_CONTROL_ELEMENT 3\nREG_START_TIME 0\nREG_OPEN_FREQUENCY 6\n"
              "REG_OPEN_DURATION 1\nREG_START_TIME 12\n",
       {"Too many schedule values: 4", "  Card: REG_START_TIME", "  Line 14 of the card file, in the SCHEDULE_BEGIN block of line 8",
        "  NUM_CONTROL_ELEMENT gives 3 values in all"}},
      {gate + "SCHEDULE_BEGIN\nOPERATION_TYPE REG\nNUM_CONTROL_ELEMENT 3\nREG_START_TIME 0\nSCHEDULE_END\n",
       {"Invalid period of tide gate 1: 0", "  Card: SCHEDULE_BEGIN", "  Line 8 of the card file"}},
      {"TIDE_GATE_BEGIN\nSCHEDULE_BEGIN\n", {"Card given before the card it needs: SCHEDULE_BEGIN"}},
      {culvert + "TYPE circular\n",
       {"Unknown type of culvert 1: circular", "  Card: TYPE",
        "  Line 4 of the card file, in the CULVERT_BEGIN block of line 1", "  Culvert type is CIRCULAR or BOX"}},
      {culvert + "FLAP_GATE YES\n", {"Invalid flap gate setting of culvert 1: YES", "  Card: FLAP_GATE"}},
      {culvert + "RADIUS 0\n", {"Invalid radius of culvert 1: 0", "  Card: RADIUS"}},
      // The barrel's size is given by either card: the stop names both.
      {culvert + "HEIGHT 1\nLENGTH 1\nCULVERT_END\n",
       {"Missing card: WIDTH", "  In the CULVERT_BEGIN block of line 1",
        "  Or RADIUS: WIDTH is a box culvert's width or a circular one's diameter, RADIUS half of it"}},
      {culvert + "WIDTH 1\nLENGTH 1\nCULVERT_END\n", {"Missing card: HEIGHT"}},
      {culvert + "WIDTH 1\nHEIGHT 1\n", {"Missing card: LENGTH"}},
      {"CULVERT_BEGIN\nWIDTH 1\n", {"Card given before the card it needs: WIDTH"}},
      // A list cut short by a card on the next line is missing its values.
      {culvert + "TYPE BOX\nINVERT_ELEVATIONS -1\nOUTFLOW_ANGLES 0 0\n",
       {"Could not read value of card: INVERT_ELEVATIONS",
        "  Line 5 of the card file, in the CULVERT_BEGIN block of line 1"}},
      {"RUBBLE_MOUND_BEGIN\nSTRUCTURE_POROSITY_CONSTANT 1.2\n",
       {"Invalid porosity of rubble mound 1: 1.2", "  Card: STRUCTURE_POROSITY_CONSTANT"}},
      {"RUBBLE_MOUND_BEGIN\nRUBBLE_MOUND_DATASET rubble.h5\n", {"Could not read value of card: RUBBLE_MOUND_DATASET"}},
      {"RUBBLE_MOUND 0\nRUBBLE_MOUND_BEGIN\n",
       {"Structures of one kind described twice: RUBBLE_MOUND_BEGIN",
        "  First: RUBBLE_MOUND on line 1 of the card file", "  Again: RUBBLE_MOUND_BEGIN on line 2 of the card file"}},
      {gate + "SCHEDULE_BEGIN\nOPERATION_TYPE OPEN\nSCHEDULE_END\nDISTRIBUTION_COEFFICIENT 1\n"
              "FLOW_COEFFICIENT 0.6 0.6\nBOTTOM_ELEVATION -1\nTIDE_GATE_END\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       {"Structures of one kind described twice: TIDE_GATE_OPERATION_SCHEDULE",
        "  First: SCHEDULE_BEGIN on line 8 of the card file"}},
  };
  for (const Case& c : cases) expect_cards_stop_with(c.cards, c.lines);
}
