// The one-line structure cards: card text in, arrays out, with the values
// derived where they are read (side directions, culvert radius and angles,
// Forchheimer coefficients once the viscosity is known); and every bad input
// ends the run naming the card, its line and the structure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_fixture.h"

using namespace STRUCT_DATA;
using qel::test::elements;
using qel::test::expect_cards_stop_with;
using qel::test::read_struct_cards;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class StructCards : public qel::test::StructCardTest {};

}  // namespace

TEST_F(StructCards, TideGateCardReadsRunningTotalsCellsAndGateValues) {
  // The two literals join into one card line. It holds the gate count, the running totals 3 5,
  // five cells, five distribution values, and then six values per gate: orientation, forward and
  // back coefficient, open height, bottom elevation and method. Whatever follows the last needed
  // value is ignored.
  const auto left = read_struct_cards(
      "TIDE_GATE 2 3 5 101 102 103 210 211 1.0 0.9 0.8 0.7 0.6"
      "  1 0.6 0.5 1.5 -2.0 1  3 0.7 0.4 2.5 -3.0 2  extra items are ignored\n");
  EXPECT_TRUE(left.empty());
  ASSERT_EQ(ntg, 2);
  // The card gives running totals, where the block gives counts: 3 5 here means the same as
  // NUM_CELL_TIDE_GATE 3 2. The leading 0 is added by the reader.
  EXPECT_EQ(elements(tg_ptr), (std::vector<int>{0, 3, 5}));  // gate 1: cells 1..3, gate 2: cells 4..5
  EXPECT_EQ(elements(tg_cell), (std::vector<int>{101, 102, 103, 210, 211}));
  EXPECT_EQ(elements(tg_dist), (std::vector<float>{1.0f, 0.9f, 0.8f, 0.7f, 0.6f}));
  EXPECT_EQ(elements(tg_orient), (std::vector<int>{1, 3}));
  EXPECT_EQ(elements(tg_dirfw), (std::vector<int>{1, 3}));
  EXPECT_EQ(elements(tg_dirbk), (std::vector<int>{3, 1}));
  EXPECT_EQ(tg_coef(1, 1), 0.6f);
  EXPECT_EQ(tg_coef(1, 2), 0.5f);
  EXPECT_EQ(tg_coef(2, 1), 0.7f);
  EXPECT_EQ(tg_coef(2, 2), 0.4f);
  EXPECT_EQ(elements(tg_hopen), (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(elements(tg_zbot), (std::vector<float>{-2.0f, -3.0f}));
  EXPECT_EQ(elements(tg_meth), (std::vector<int>{1, 2}));
  // Per-cell step arrays sized to the cells and cleared.
  EXPECT_EQ(elements(tg_dq1), std::vector<float>(5, 0.0f));
  EXPECT_EQ(elements(tg_dq2), std::vector<float>(5, 0.0f));
  EXPECT_EQ(tg_open.size(), 5);
  EXPECT_EQ(tg_qcell.size(), 5);
  // Sized by the two gates, unlike the per-cell arrays above.
  EXPECT_EQ(tg_q.size(), 2);
  EXPECT_EQ(tg_place.card, "TIDE_GATE");
  EXPECT_EQ(tg_place.line, 1);
}

TEST_F(StructCards, SideDirectionsAreTheOrientationAndItsOpposite) {
  // Orientation d gives forward d and back (1, 2, 3, 4) -> (3, 4, 1, 2).
  read_struct_cards("TIDE_GATE 4 1 2 3 4 1 2 3 4 1 1 1 1 "
                    "1 .6 .6 1 0 1 2 .6 .6 1 0 1 3 .6 .6 1 0 1 4 .6 .6 1 0 2\n");
  EXPECT_EQ(elements(tg_dirfw), (std::vector<int>{1, 2, 3, 4}));
  // The opposite of 3 and 4 wraps round to 1 and 2, so adding 2 to the orientation would not be
  // enough.
  EXPECT_EQ(elements(tg_dirbk), (std::vector<int>{3, 4, 1, 2}));
}

TEST_F(StructCards, ScheduleCardWithRegularAndDesignatedGates) {
  // The schedule card gives three types, three running totals 3 7 7, and then the seven values
  // those totals promise. It relies on the gate count from the card before it, which is why the
  // gates must come first.
  read_struct_cards(
      "TIDE_GATE 3 1 2 3 11 12 13 1 1 1 2 .6 .6 1 0 1 2 .6 .6 1 0 1 2 .6 .6 1 0 2\n"
      "TIDE_GATE_OPERATION_SCHEDULE 1 2 4 3 7 7 0.0 12.0 2.0 5.0 1.0 30.0 0.5\n");
  EXPECT_EQ(elements(tg_optype), (std::vector<int>{1, 2, 4}));
  // The last two totals are equal because gate 3 is always open, type 4, and owns no schedule
  // values.
  EXPECT_EQ(elements(tg_schptr), (std::vector<int>{0, 3, 7, 7}));
  EXPECT_EQ(elements(tg_sched), (std::vector<float>{0.0f, 12.0f, 2.0f, 5.0f, 1.0f, 30.0f, 0.5f}));
  EXPECT_EQ(sched_place.line, 2);
}

TEST_F(StructCards, ScheduleOfNoGatesReadsOnlyItsWord) {
  // With no gates there is nothing to read after the word, so the bare card is complete. TIDE_GATE
  // 0 is still needed before it, since a schedule without a preceding gate description ends the
  // run.
  read_struct_cards("TIDE_GATE 0\nTIDE_GATE_OPERATION_SCHEDULE\n");
  EXPECT_EQ(ntg, 0);
  EXPECT_FALSE(tg_ptr.allocated());
  EXPECT_EQ(tg_optype.size(), 0);
  // The leading 0 remains even without gates: the array has one entry more than the gate count.
  EXPECT_EQ(elements(tg_schptr), std::vector<int>{0});
  EXPECT_EQ(tg_sched.size(), 0);
}

TEST_F(StructCards, WeirCard) {
  // After the count come the totals 1 3, three cells and three distribution values. Then follow
  // six values per weir: orientation, type, forward and back coefficient, crest elevation and
  // method, so weir 1 reads 2 7 0.6 0.55 -0.5 1.
  read_struct_cards("WEIR 2 1 3 20 30 31 1.0 0.5 0.5 2 7 0.6 0.55 -0.5 1 4 8 0.65 0.6 0.25 2\n");
  ASSERT_EQ(nwr, 2);
  EXPECT_EQ(elements(wr_ptr), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(elements(wr_cell), (std::vector<int>{20, 30, 31}));
  EXPECT_EQ(elements(wr_dist), (std::vector<float>{1.0f, 0.5f, 0.5f}));
  EXPECT_EQ(elements(wr_orient), (std::vector<int>{2, 4}));
  EXPECT_EQ(elements(wr_dirfw), (std::vector<int>{2, 4}));
  EXPECT_EQ(elements(wr_dirbk), (std::vector<int>{4, 2}));
  EXPECT_EQ(elements(wr_type), (std::vector<int>{7, 8}));
  EXPECT_EQ(wr_coef(1, 1), 0.6f);
  EXPECT_EQ(wr_coef(1, 2), 0.55f);
  EXPECT_EQ(wr_coef(2, 1), 0.65f);
  EXPECT_EQ(wr_coef(2, 2), 0.6f);
  EXPECT_EQ(elements(wr_zcrest), (std::vector<float>{-0.5f, 0.25f}));
  EXPECT_EQ(elements(wr_meth), (std::vector<int>{1, 2}));
  EXPECT_EQ(elements(wr_dq1), std::vector<float>(3, 0.0f));
  // Per-cell flow, with three entries for the two weirs.
  EXPECT_EQ(wr_qcell.size(), 3);
}

TEST_F(StructCards, CulvertCardDerivesRadiusAndAnglesInRadians) {
  // Seventeen values per culvert and no running totals, as a culvert has exactly two cells. The
  // order is cells, type, flap gate, width, height, two inverts, length, four losses, Darcy,
  // Manning and two angles.
  read_struct_cards(
      "CULVERT 2"
      "  5 9 2 0 1.2 1.0 -1.0 -1.5 40.0 0.5 1.0 0.4 0.9 0.03 0.025 90 180"
      "  7 8 1 1 0.8 0.8 -2.0 -2.5 10.0 0.2 0.3 0.4 0.5 0.05 0.015 0 45\n");
  ASSERT_EQ(ncv, 2);
  EXPECT_EQ(cv_cell(1, 1), 5);
  EXPECT_EQ(cv_cell(1, 2), 9);
  EXPECT_EQ(cv_cell(2, 1), 7);
  EXPECT_EQ(cv_cell(2, 2), 8);
  EXPECT_EQ(elements(cv_type), (std::vector<int>{2, 1}));
  EXPECT_EQ(elements(cv_flap), (std::vector<int>{0, 1}));
  EXPECT_EQ(elements(cv_width), (std::vector<float>{1.2f, 0.8f}));
  // The card has no radius; it is half the width, 1.2 giving 0.6 and 0.8 giving 0.4, for the box
  // culvert as well as the circular one.
  EXPECT_EQ(elements(cv_rad), (std::vector<float>{0.6f, 0.4f}));
  EXPECT_EQ(elements(cv_height), (std::vector<float>{1.0f, 0.8f}));
  EXPECT_EQ(elements(cv_zinv1), (std::vector<float>{-1.0f, -2.0f}));
  EXPECT_EQ(elements(cv_zinv2), (std::vector<float>{-1.5f, -2.5f}));
  EXPECT_EQ(elements(cv_len), (std::vector<float>{40.0f, 10.0f}));
  // The card lists the losses end by end: entry and exit at end 1, then entry and exit at end 2.
  // Culvert 1's 0.5 1.0 0.4 0.9 would land in the wrong arrays if read as two entries and two
  // exits, which is the order of the block's cards.
  EXPECT_EQ(elements(cv_kent1), (std::vector<float>{0.5f, 0.2f}));
  EXPECT_EQ(elements(cv_kexit1), (std::vector<float>{1.0f, 0.3f}));
  EXPECT_EQ(elements(cv_kent2), (std::vector<float>{0.4f, 0.4f}));
  EXPECT_EQ(elements(cv_kexit2), (std::vector<float>{0.9f, 0.5f}));
  EXPECT_EQ(elements(cv_darcy), (std::vector<float>{0.03f, 0.05f}));
  EXPECT_EQ(elements(cv_mann), (std::vector<float>{0.025f, 0.015f}));
  // Degrees times pi / 180 in single precision: 90 and 180 degrees are the
  // floats nearest pi/2 and pi.
  EXPECT_EQ(cv_angle1(1), 1.5707964f);
  EXPECT_EQ(cv_angle2(1), 3.1415927f);
  EXPECT_EQ(cv_angle1(2), 0.0f);
  EXPECT_FLOAT_EQ(cv_angle2(2), static_cast<float>(M_PI / 4.0));
  EXPECT_EQ(elements(cv_q), std::vector<float>(2, 0.0f));
  EXPECT_EQ(elements(cv_dq1), std::vector<float>(2, 0.0f));
  EXPECT_EQ(elements(cv_dq2), std::vector<float>(2, 0.0f));
}

TEST_F(StructCards, RubbleMoundCardAndForchheimerCoefficientsOfEachMethod) {
  // Four mounds, one per Forchheimer method. The totals 2 3 4 5 give mound 1 the cells 40 and 41
  // and the others one cell each; then come diameter, porosity and method for each mound.
  read_struct_cards("RUBBLE_MOUND 4 2 3 4 5  40 41 50 60 70  0.5 0.4 1  0.5 0.4 2  0.5 0.45 3  0.3 0.35 4\n");
  ASSERT_EQ(nrm, 4);
  EXPECT_EQ(elements(rm_ptr), (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_EQ(elements(rm_cell), (std::vector<int>{40, 41, 50, 60, 70}));
  EXPECT_EQ(elements(rm_diam), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.3f}));
  EXPECT_EQ(elements(rm_poros), (std::vector<float>{0.4f, 0.4f, 0.45f, 0.35f}));
  // The method is kept as a float, though the reader accepts whole numbers from 1 to 4 and refuses
  // 2.5.
  EXPECT_EQ(elements(rm_meth), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(rm_dsets, 0);
  // The one-line card carries no base depth, so this array is not allocated.
  EXPECT_FALSE(rm_dbase.allocated());

  // The coefficients follow the viscosity the flow set-up fixes.
  const float saved = FLOW_DATA::visc_kin;
  // The viscosity is a global shared with the flow code. It must be set before STRUCT_FORCHHEIMER
  // runs, and it is put back straight after so that other tests see the old value.
  FLOW_DATA::visc_kin = 1.0e-6f;
  STRUCT_FORCHHEIMER();
  FLOW_DATA::visc_kin = saved;
  const double nu = 1.0e-6;
  struct Expected {
    double a, b;
  };
  // The formulas are written out in double precision with each mound's own numbers: in the second
  // row 0.6 is 1 minus the porosity 0.4, and 0.25 is the diameter 0.5 squared. Viscosity enters
  // the first coefficient of methods 2 to 4, but not method 1 or any second coefficient.
  const Expected expected[] = {
      {0.00333 * std::pow(0.5, -1.5) * std::pow(0.4, 0.06), 0.194 * std::pow(0.5, -1.265) * std::pow(0.4, -1.14)},
      {255.0 * nu * 0.6 / (9.81 * std::pow(0.4, 3.7) * 0.25), 2.0 * 0.6 / (9.81 * std::pow(0.4, 3) * 0.5)},
      {360.0 * nu / (9.81 * 0.25), 1.0642201 / 0.5},
      {nu * 0.35 / 0.3, 0.35 * 0.35 / std::sqrt(0.3)},
  };
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(m);
    // The tolerance is relative, because the values range from about 1e-6 to nearly 4 and one
    // absolute limit would not suit both ends. It leaves room for single-precision rounding. The
    // model arrays count from 1, the table from 0.
    EXPECT_NEAR(rm_forcha(m), expected[m - 1].a, 2e-6 * expected[m - 1].a);
    EXPECT_NEAR(rm_forchb(m), expected[m - 1].b, 2e-6 * expected[m - 1].b);
  }
  // 1.0642201 / 0.5 is 2.12844, within 0.005 of 2.13. The porosity 0.45 of this mound does not
  // appear in the formula.
  EXPECT_NEAR(rm_forchb(3), 2.13, 0.005);  // whatever the porosity
}

TEST_F(StructCards, CountZeroIsRecognisedAndAllocatesNothing) {
  const auto left = read_struct_cards("TIDE_GATE 0\nWEIR 0\nCULVERT 0\nRUBBLE_MOUND 0\n");
  // A zero count still makes the card a recognised one, so no word is left over. It also counts as
  // the description of its kind: a later WEIR card after WEIR 0 ends the run.
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(ntg + nwr + ncv + nrm, 0);
  EXPECT_FALSE(tg_ptr.allocated());
  EXPECT_FALSE(wr_ptr.allocated());
  EXPECT_FALSE(cv_cell.allocated());
  EXPECT_FALSE(rm_ptr.allocated());
}

TEST_F(StructCards, OtherWordsAreLeftForTheNextCardRoutine) {
  const auto left = read_struct_cards("TIDE_GATES 1\nCULVERTS 1\nweir 1\nMANNINGS_N 0.02\n");
  // Card words match as a whole and in upper case, so neither the plural forms nor weir are taken.
  // The list holds the words without their values, in file order.
  EXPECT_EQ(left, (std::vector<std::string>{"TIDE_GATES", "CULVERTS", "weir", "MANNINGS_N"}));
  EXPECT_EQ(ntg + nwr + ncv + nrm, 0);
}

TEST_F(StructCards, AStructureWithoutCellsHasEqualRunningTotals) {
  // The totals 0 2 leave weir 1 without cells, and both cells belong to weir 2. Totals may repeat
  // but not fall; 3 followed by 2 ends the run.
  read_struct_cards("WEIR 2 0 2 31 32 1 1 1 1 .6 .6 0 1 1 1 .6 .6 0 2\n");
  EXPECT_EQ(elements(wr_ptr), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(elements(wr_cell), (std::vector<int>{31, 32}));
}

// Every bad one-line card ends the run: the card is named with its line, and
// the structure with its number.
TEST(StructCardErrors, BadOneLineCardsStopTheRun) {
  // One gate of one cell: cell 5, distribution 1, orientation 1, coefficients,
  // open height 1, bottom 0, method 1.
  const std::string gate1 = "TIDE_GATE 1 1 5 1.0 1 .6 .6 1 0 1";
  // The card text, and the message lines expected when the run stops.
  struct Case {
    std::string cards;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"TIDE_GATE 1 2 5 6 1 1\n1 .6 .6 1 0 1\n",
       {"Could not read value of card: TIDE_GATE", "  Line 1 of the card file"}},
      {"TIDE_GATE 1 1 5 x 1 .6 .6 1 0 1\n", {"Could not read value of card: TIDE_GATE"}},
      {"TIDE_GATE 1 1 5 1 1.5 .6 .6 1 0 1\n", {"Could not read value of card: TIDE_GATE"}},
      {"TIDE_GATE -1\n",
       {"Invalid number of tide gates: -1", "  Card: TIDE_GATE", "  Line 1 of the card file",
        "  A count must not be negative"}},
      {"WEIR 2 3 2 1 2 3 1 1 1\n",
       {"Invalid running total of weir cells 2: 2", "  Card: WEIR", "  Line 1 of the card file"}},
      {"RUBBLE_MOUND 1 -1\n", {"Invalid running total of rubble mound cells 1: -1"}},
      {"TIDE_GATE 2000000000\n",
       {"Too many tide gates: 2000000000", "  Card: TIDE_GATE", "  Line 1 of the card file",
        "  The card file cannot hold the values of that many"}},
      {"RUBBLE_MOUND 1 2000000000\n", {"Too many rubble mound cells: 2000000000", "  Card: RUBBLE_MOUND"}},
      {"TIDE_GATE 1 1 5 1 5 .6 .6 1 0 1\n",
       {"Invalid orientation of tide gate 1: 5", "  Card: TIDE_GATE", "  Line 1 of the card file",
        "  Orientation is 1 (north), 2 (east), 3 (south) or 4 (west)"}},
      {"TIDE_GATE 1 1 5 1 1 .6 .6 1 0 3\n", {"Invalid method of tide gate 1: 3"}},
      {"TIDE_GATE 1 1 5 1 1 .6 .6 0 0 1\n", {"Invalid open height of tide gate 1: 0"}},
      {"WEIR 1 1 5 1 0 1 .6 .6 0 1\n", {"Invalid orientation of weir 1: 0"}},
      // Negative coefficients and factors; 0 passes nothing and stays allowed.
      {"TIDE_GATE 2 1 3 5 6 7 1 1 -1 1 .6 .6 1 0 1 1 .6 .6 1 0 1\n",
       {"Invalid distribution coefficient of tide gate 2: -1", "  Card: TIDE_GATE", "  Line 1 of the card file",
        "  The distribution coefficient must not be negative"}},
      {"TIDE_GATE 1 1 5 1 1 -.6 .6 1 0 1\n", {"Invalid forward flow coefficient of tide gate 1: -0.6"}},
      {"TIDE_GATE 1 1 5 1 1 .6 -.6 1 0 1\n", {"Invalid back flow coefficient of tide gate 1: -0.6"}},
      {"WEIR 1 1 5 -1 1 1 .6 .6 0 1\n", {"Invalid distribution coefficient of weir 1: -1", "  Card: WEIR"}},
      {"WEIR 1 1 5 1 1 1 .6 -.6 0 1\n", {"Invalid back flow coefficient of weir 1: -0.6"}},
      {"CULVERT 1 1 2 2 0 1 1 0 0 10 -.5 .5 .5 .5 .04 .02 0 0\n", {"Invalid entry loss at end 1 of culvert 1: -0.5"}},
      {"CULVERT 1 1 2 2 0 1 1 0 0 10 .5 -.5 .5 .5 .04 .02 0 0\n", {"Invalid exit loss at end 1 of culvert 1: -0.5"}},
      {"CULVERT 1 1 2 2 0 1 1 0 0 10 .5 .5 -.5 .5 .04 .02 0 0\n", {"Invalid entry loss at end 2 of culvert 1: -0.5"}},
      {"CULVERT 1 1 2 2 0 1 1 0 0 10 .5 .5 .5 -.5 .04 .02 0 0\n", {"Invalid exit loss at end 2 of culvert 1: -0.5"}},
      {"CULVERT 1 1 2 2 0 1 1 0 0 10 .5 .5 .5 .5 .04 -.02 0 0\n", {"Invalid Manning coefficient of culvert 1: -0.02"}},
      {"WEIR 1 1 5 1 1 1 .6 .6 0 0\n", {"Invalid method of weir 1: 0"}},
      {"CULVERT 1 1 2 3 0 1 1 0 0 10 .5 .5 .5 .5 .04 .02 0 0\n",
       {"Unknown type of culvert 1: 3", "  Card: CULVERT", "  Line 1 of the card file",
        "  Culvert type is 1 (circular) or 2 (box)"}},
      {"CULVERT 1 1 2 1 2 1 1 0 0 10 .5 .5 .5 .5 .04 .02 0 0\n", {"Invalid flap gate setting of culvert 1: 2"}},
      {"CULVERT 1 1 2 1 0 0 1 0 0 10 .5 .5 .5 .5 .04 .02 0 0\n", {"Invalid width of culvert 1: 0"}},
      {"CULVERT 1 1 2 1 0 1 -1 0 0 10 .5 .5 .5 .5 .04 .02 0 0\n", {"Invalid height of culvert 1: -1"}},
      {"CULVERT 1 1 2 2 0 1 1 0 0 0 .5 .5 .5 .5 .04 .02 0 0\n", {"Invalid length of culvert 1: 0"}},
      {"CULVERT 1 1 2 2 0 1 1 0 0 10 .5 .5 .5 .5 .04 .02 0\n", {"Could not read value of card: CULVERT"}},
      {"RUBBLE_MOUND 1 1 5 0.5 0.0 1\n",
       {"Invalid porosity of rubble mound 1: 0", "  Card: RUBBLE_MOUND", "  Line 1 of the card file",
        "  Porosity is a fraction larger than 0 and at most 1"}},
      {"RUBBLE_MOUND 1 1 5 0.5 1.5 1\n", {"Invalid porosity of rubble mound 1: 1.5"}},
      {"RUBBLE_MOUND 1 1 5 0.0 0.4 1\n", {"Invalid rock diameter of rubble mound 1: 0"}},
      {"RUBBLE_MOUND 1 1 5 0.5 0.4 5\n",
       {"Invalid Forchheimer method of rubble mound 1: 5", "  Card: RUBBLE_MOUND"}},
      {"RUBBLE_MOUND 1 1 5 0.5 0.4 2.5\n", {"Invalid Forchheimer method of rubble mound 1: 2.5"}},
      {gate1 + "\nTIDE_GATE_OPERATION_SCHEDULE 5 0\n",
       {"Unknown operation type of tide gate 1: 5", "  Card: TIDE_GATE_OPERATION_SCHEDULE",
        "  Line 2 of the card file",
        "  Operation type is 1 (regular), 2 (designated times), 3 (ebb) or 4 (open)"}},
      {gate1 + "\nTIDE_GATE_OPERATION_SCHEDULE 1 3 0 0 2\n",
       {"Invalid period of tide gate 1: 0", "  Card: TIDE_GATE_OPERATION_SCHEDULE",
        "  Line 2 of the card file", "  The period of a regular schedule must be larger than 0"}},
      {gate1 + "\nTIDE_GATE_OPERATION_SCHEDULE 1 2 0 12\n",
       {"Invalid schedule of tide gate 1: 2 values",
        "  Card: TIDE_GATE_OPERATION_SCHEDULE"}},
      {"TIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       {"Tide gate schedule given before the tide gates", "  Card: TIDE_GATE_OPERATION_SCHEDULE",
        "  Line 1 of the card file", "  Give the TIDE_GATE card or block first"}},
      {"WEIR 0\n! a comment\nWEIR 1 1 5 1 1 1 .6 .6 0 1\n",
       {"Structures of one kind described twice: WEIR", "  First: WEIR on line 1 of the card file",
        "  Again: WEIR on line 3 of the card file", "  Describe all structures of a kind on one card or in one block"}},
      {"CULVERT_BEGIN\nCULVERT_END\nCULVERT 0\n",
       {"Structures of one kind described twice: CULVERT", "  First: CULVERT_BEGIN on line 1 of the card file",
        "  Again: CULVERT on line 3 of the card file"}},
      {gate1 + "\nTIDE_GATE_OPERATION_SCHEDULE 4 0\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       {"Structures of one kind described twice: TIDE_GATE_OPERATION_SCHEDULE"}},
  };
  // Each case has to stop at its own bad value, so the rest of its card must stay valid; otherwise
  // an earlier check would end the run with another message.
  for (const Case& c : cases) expect_cards_stop_with(c.cards, c.lines);
}
