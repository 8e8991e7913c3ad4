// The structure set-up on small grids: input-grid ids mapped to active
// cells, the bed raised, lowered and set in order at the structure cells,
// the rubble mound built from its datasets (or constants) with its
// Forchheimer coefficients; and the input that the set-up refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_fixture.h"
#include "support/grid_fixtures.h"
#include "support/xmdf_fixture.h"

using namespace STRUCT_DATA;
using qel::test::elements;
using qel::test::read_struct_cards;

namespace {

class StructInit : public qel::test::StructCardTest {
 protected:
  void TearDown() override {
    StructCardTest::TearDown();
    RUN_DATA::flow_path.clear();
  }
  // Runs `body`, which must stop the run after writing `lines` (after
  // "ERROR: ") to the console and the diagnostic file.
  void expect_stop(const std::function<void()>& body, const std::vector<std::string>& lines) {
    EXPECT_EQ(qel::test::run_expecting_stop(body), 1);
    std::string joined = "ERROR: ";
    for (const auto& l : lines) joined += l + "\n";
    EXPECT_NE(diag.text().find(joined), std::string::npos) << diag.text();
    EXPECT_NE(console.text().find(joined), std::string::npos) << console.text();
  }
  // The bed of the active cells.
  static std::vector<float> beds() {
    std::vector<float> z;
    for (int c = 1; c <= GRID_DATA::ncells; ++c) z.push_back(GRID_DATA::zb(c));
    return z;
  }
};

// A 4 x 3 Cartesian grid of 10 m cells, input cell 8 inactive (active 1..11
// = input 1..7, 9..12), beds -2, -1, -1, -3, -4, -1, -1, (5), -4, -4, -2, -2 m.
// Every gate and weir cell lies between active cells on its two sides.
void every_kind_grid() {
  qel::test::grid_cart(4, 3, {10.0f, 20.0f, 30.0f, 40.0f}, {10.0f, 20.0f, 30.0f},
                       {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},
                       {2.0f, 1.0f, 1.0f, 3.0f, 4.0f, 1.0f, 1.0f, 5.0f, 4.0f, 4.0f, 2.0f, 2.0f});
}

const char* every_kind =
    "TIDE_GATE 2 1 2  6 7  1 1  2 .6 .6 1 -0.5 1  1 .6 .6 1 -2.0 2\n"
    "TIDE_GATE_OPERATION_SCHEDULE 4 4 0 0\n"
    "WEIR 1 1 10 1 2 1 .6 .6 -3.5 1\n"
    "CULVERT 1 1 9 2 0 1 1 -2.5 -2.0 10 .5 .5 .5 .5 .04 .02 0 0\n"
    "RUBBLE_MOUND 1 1 1 0.5 0.4 3\n";

}  // namespace

TEST_F(StructInit, IdsMappedAndBedsRaisedLoweredInOrder) {
  every_kind_grid();
  read_struct_cards(every_kind);
  STRUCT_INIT();
  EXPECT_EQ(elements(tg_cell), (std::vector<int>{6, 7}));
  EXPECT_EQ(elements(wr_cell), (std::vector<int>{9}));  // input 10
  EXPECT_EQ(cv_cell(1, 1), 1);
  EXPECT_EQ(cv_cell(1, 2), 8);  // input 9
  EXPECT_EQ(elements(rm_cell), (std::vector<int>{1}));
  // Gate 1 raises cell 6 from -1 to its bottom -0.5; gate 2 (bottom -2)
  // leaves cell 7 at -1; the weir raises cell 9 from -4 to its crest -3.5; the
  // culvert lowers end 1 (cell 1) from -2 to its invert -2.5 and leaves end
  // 2 (cell 8, -4, below its invert -2); the card's rubble mound has no base
  // depth and leaves the bed.
  EXPECT_EQ(beds(), (std::vector<float>{-2.5f, -1.0f, -1.0f, -3.0f, -4.0f, -0.5f, -1.0f, -4.0f, -3.5f, -2.0f, -2.0f}));
}

TEST_F(StructInit, NoStructuresChangeNothing) {
  qel::test::grid_tel_transition();
  const std::vector<float> before = beds();
  STRUCT_INIT();
  EXPECT_EQ(beds(), before);
  EXPECT_FALSE(tg_cell.allocated());
  EXPECT_FALSE(rm_full.allocated());
}

TEST_F(StructInit, CellsWithoutAnActiveCellStopTheRunNamingTheStructure) {
  struct Case {
    std::string cards;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"WEIR 1 1 5 1 1 1 .6 .6 0 1\n",
       {"Problem mapping cell from full grid to active", "  Cell:            5",
        "  Check all cell references including cell strings and structures.", "  Structure: weir 1"}},
      {"TIDE_GATE 2 1 2 1 7 1 1 1 .6 .6 1 0 1 1 .6 .6 1 0 1\nTIDE_GATE_OPERATION_SCHEDULE 4 4 0 0\n",
       {"Problem mapping cell from full grid to active", "  Cell:            7",
        "  Cells of the input grid:            6",
        "  Check all cell references including cell strings and structures.", "  Structure: tide gate 2"}},
      {"CULVERT 1 1 0 2 0 1 1 0 0 10 .5 .5 .5 .5 .04 .02 0 0\n",
       {"Problem mapping cell from full grid to active", "  Cell:            0"}},
      {"CULVERT 2 1 2 2 0 1 1 0 0 10 .5 .5 .5 .5 .04 .02 0 0 3 5 2 0 1 1 0 0 10 .5 .5 .5 .5 .04 .02 0 0\n",
       {"Problem mapping cell from full grid to active", "  Cell:            5",
        "  Check all cell references including cell strings and structures.", "  Structure: culvert 2, end 2"}},
      {"RUBBLE_MOUND 2 1 2 1 5 0.5 0.4 1 0.5 0.4 1\n",
       {"Problem mapping cell from full grid to active", "  Cell:            5",
        "  Check all cell references including cell strings and structures.", "  Structure: rubble mound 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    STRUCT_DEFAULT();
    qel::test::grid_tel_transition();
    read_struct_cards(c.cards);
    expect_stop([] { STRUCT_INIT(); }, c.lines);
  }
}

TEST_F(StructInit, TideGatesNeedASchedule) {
  qel::test::grid_tel_transition();
  read_struct_cards("! gates\nTIDE_GATE 1 1 2 1 1 .6 .6 1 0 1\n");
  expect_stop([] { STRUCT_INIT(); },
              {"Tide gates without an operation schedule", "  Tide gates: TIDE_GATE on line 2 of the card file",
               "  Give TIDE_GATE_OPERATION_SCHEDULE or a SCHEDULE_BEGIN block in the tide gate block"});
}

TEST_F(StructInit, NoStructuresOnAMesh) {
  qel::test::grid_tel_transition();
  read_struct_cards("CULVERT 1 1 2 2 0 1 1 0 0 10 .5 .5 .5 .5 .04 .02 0 0\n");
  GRID_DATA::igridtype = 2;
  expect_stop([] { STRUCT_INIT(); },
              {"Structures are not available on a 2dm mesh", "  Card: CULVERT on line 1 of the card file",
               "  Structures need a Cartesian or telescoping grid, whose faces have directions"});
}

// The rubble mound of the block on the 3 x 2 Cartesian fixture with input
// cell 2 inactive (active 1..5 = input 1, 3, 4, 5, 6; beds -1, -3, -4, -5, -6).
class StructInitRubble : public StructInit {
 protected:
  void SetUp() override {
    StructInit::SetUp();
    qel::test::grid_cart_inactive_cell();
    dir = diag.dir().dir();
    file = dir + "rubble.h5";
    // Input cells 1, 4 and 6 are rubble mound; cell 2 is not active.
    write("Mound", {1.0f, 5.0f, 0.0f, 2.0f, -1.0f, 0.5f});
    write("Diameter", {0.4f, 9.0f, 9.0f, 0.6f, 9.0f, 0.8f});
    write("Base", {2.0f, 0.0f, 0.0f, 3.5f, 0.0f, 1.0f});
    write("Method", {4.0f, 0.0f, 0.0f, 2.5f, 0.0f, 0.0f});
    write("Porosity", {0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f});
  }
  void write(const std::string& name, const std::vector<float>& values) {
    qel::test::write_dataset(file, qel::test::scalar_dataset("Rubble/" + name, {0.0}, {values}));
  }
  std::string block(const std::string& lines) {
    return "WEIR 1 1 5 1 2 1 .6 .6 0 2\nRUBBLE_MOUND_BEGIN\n  RUBBLE_MOUND_DATASET rubble.h5 Rubble/Mound\n" + lines +
           "RUBBLE_MOUND_END\n";
  }
  std::string dir;  // the test's directory, beside its diagnostic file
  std::string file;
};

TEST_F(StructInitRubble, EntriesFromTheDatasetsAndConstants) {
  // Datasets named as written are found beside the card file.
  RUN_DATA::flow_path = dir;
  read_struct_cards(block("  ROCK_DIAMETER_DATASET rubble.h5 Rubble/Diameter\n"
                          "  STRUCTURE_POROSITY_CONSTANT 0.4\n"
                          "  STRUCTURE_BASE_DEPTH_DATASET rubble.h5 Rubble/Base\n"
                          "  FORCHHEIMER_COEFF_METHOD_DATASET rubble.h5 Rubble/Method\n"));
  STRUCT_INIT();
  ASSERT_EQ(nrm, 3);
  EXPECT_EQ(elements(rm_ptr), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(elements(rm_cell), (std::vector<int>{1, 3, 5}));  // input 1, 4, 6 mapped
  EXPECT_EQ(elements(rm_diam), (std::vector<float>{0.4f, 0.6f, 0.8f}));
  EXPECT_EQ(elements(rm_poros), (std::vector<float>{0.4f, 0.4f, 0.4f}));
  EXPECT_EQ(elements(rm_dbase), (std::vector<float>{2.0f, 3.5f, 1.0f}));
  EXPECT_EQ(elements(rm_meth), (std::vector<float>{4.0f, 2.5f, 0.0f}));
  EXPECT_EQ(rm_full.size(), GRID_DATA::ncellsfull);
  // The weir on input cell 5 raised its bed to its crest 0; the rubble
  // mound sets every one of its cells to minus its base depth.
  EXPECT_EQ(beds(), (std::vector<float>{-2.0f, -3.0f, -3.5f, 0.0f, -1.0f}));

  // Coefficients from the viscosity the flow set-up fixes: method 4 by its
  // own fit, 2.5 and 0 by the first.
  const float saved = FLOW_DATA::visc_kin;
  FLOW_DATA::visc_kin = 1.3e-6f;
  STRUCT_FORCHHEIMER();
  FLOW_DATA::visc_kin = saved;
  const double nu = 1.3e-6;
  EXPECT_NEAR(rm_forcha(1), nu * 0.4 / 0.4, 1e-12);
  EXPECT_NEAR(rm_forchb(1), 0.4 * 0.4 / std::sqrt(0.4), 2e-6);
  const double d[] = {0.4, 0.6, 0.8};
  for (int e = 2; e <= 3; ++e) {
    const double a = 0.00333 * std::pow(d[e - 1], -1.5) * std::pow(0.4, 0.06);
    const double b = 0.194 * std::pow(d[e - 1], -1.265) * std::pow(0.4, -1.14);
    EXPECT_NEAR(rm_forcha(e), a, 2e-6 * a);
    EXPECT_NEAR(rm_forchb(e), b, 2e-6 * b);
  }
}

TEST_F(StructInitRubble, ConstantsReplaceTheirDatasets) {
  // No dataset but the rubble mound's is named: every property is a constant.
  read_struct_cards(block("  ROCK_DIAMETER_CONSTANT 0.5\n  STRUCTURE_POROSITY_CONSTANT 0.45\n"
                          "  STRUCTURE_BASE_DEPTH_CONSTANT 2.5\n  FORCHHEIMER_COEFF_METHOD 3\n"));
  rm_file = file;
  STRUCT_INIT();
  ASSERT_EQ(nrm, 3);
  EXPECT_EQ(elements(rm_diam), std::vector<float>(3, 0.5f));
  EXPECT_EQ(elements(rm_poros), std::vector<float>(3, 0.45f));
  EXPECT_EQ(elements(rm_meth), std::vector<float>(3, 3.0f));
  EXPECT_EQ(beds(), (std::vector<float>{-2.5f, -3.0f, -2.5f, 0.0f, -2.5f}));
}

TEST_F(StructInitRubble, NoCellAboveZeroMeansNoRubbleMound) {
  // Positive only on the inactive cell.
  write("Zero", {0.0f, 1.0f, 0.0f, 0.0f, -2.0f, 0.0f});
  read_struct_cards(block(""));
  rm_file = file;
  rm_path = "Rubble/Zero";
  STRUCT_INIT();
  EXPECT_EQ(nrm, 0);
  EXPECT_TRUE(rm_full.allocated());
  EXPECT_FALSE(rm_ptr.allocated());
  EXPECT_FALSE(rm_cell.allocated());
}

TEST_F(StructInitRubble, BadDatasetInputStopsTheRun) {
  read_struct_cards(block("  ROCK_DIAMETER_CONSTANT 0.5\n  STRUCTURE_BASE_DEPTH_CONSTANT 1\n"
                          "  FORCHHEIMER_COEFF_METHOD 1\n"));
  rm_file = file;
  expect_stop([] { STRUCT_INIT(); },
              {"Missing card: STRUCTURE_POROSITY_DATASET", "  In the RUBBLE_MOUND_BEGIN block of line 2"});

  STRUCT_DEFAULT();
  qel::test::grid_cart_inactive_cell();
  read_struct_cards(block("  ROCK_DIAMETER_CONSTANT 0.5\n  STRUCTURE_BASE_DEPTH_CONSTANT 1\n"
                          "  FORCHHEIMER_COEFF_METHOD 1\n  STRUCTURE_POROSITY_DATASET rubble.h5 Rubble/Porosity\n"));
  rm_file = file;
  rm_poros_file = file;
  // A porosity of 0 at the rubble-mound cell of input 4.
  expect_stop([] { STRUCT_INIT(); },
              {"Invalid porosity of rubble mound cell 4: 0",
               "  Rubble mound given in the RUBBLE_MOUND_BEGIN block of line 2",
               "  Porosity is a fraction larger than 0 and at most 1"});
}
