// Friction settings: the cards, the set-up of the per-cell roughness (from a
// constant or a dataset, ghost cells included), the settings summary and its
// fatal paths, and the evaluation of every cell.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "base/text_list.h"
#include "flow/flow_fixture.h"
#include "flow/friction.h"
#include "flow/friction_models.h"
#include "support/card_fixtures.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

using namespace FRIC_DATA;
using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// Offers the first card of `text` to FRIC_CARD as the card loop does.
bool offer_card(const std::string& text) { return qel::test::offer_first_card(text, FRIC_CARD); }
using qel::test::next_card_word;

// Friction settings, grid arrays and run mode are module globals that survive from one test to the
// next, so the fixture resets them on both sides of a test. A new setting that a test alters has
// to be restored here too, or the outcome starts to depend on the order of the tests.
class FrictionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the friction settings back to their defaults, so that the rows and tests below can read
    // a value such as stress_model 1 or wave coefficient 0.65 without setting it.
    FRIC_DEFAULT();
    RUN_DATA::flow_path = "/runs/bay/";
    // Dataset cards that give a path and no file fall back on this name; the dataset checks in
    // EveryCardAndSynonym compare fric_file with it.
    GRID_DATA::grid_file = "/runs/bay/bay_grid.h5";
    // Mode 2 evaluates friction from the current alone. The tests that need the wave-current
    // models switch to mode 3 or 4 themselves.
    STEER_DATA::run_mode = 2;
    FLOW_DATA::sol_scheme = 0;
  }
  void TearDown() override {
    qel::card_unit().close();
    RUN_DATA::flow_path.clear();
    GRID_DATA::grid_file.clear();
    STEER_DATA::run_mode = 3;
    FRIC_DEFAULT();
  }
  // Holds the diagnostic text that the warning and error tests compare, and also supplies the
  // directory in which the dataset tests write their HDF5 files.
  DiagFileScope diag;
  ConsoleCapture console;
};

// The summary lines as written, without the console's line ends.
std::string summary_of(const std::string& cards, const std::function<void()>& setup = {}) {
  // Starts from the defaults, so a table of card sets can call this repeatedly without one row's
  // cards leaking into the next.
  FRIC_DEFAULT();
  // Hands over one line at a time, as offer_card deals only with the first card of its text. The
  // newline found here also fixes where the next line starts, so the card text must end with one.
  // Empty text skips the loop and leaves the defaults.
  for (size_t start = 0; start < cards.size();) {
    const size_t end = cards.find('\n', start);
    offer_card(cards.substr(start, end - start) + "\n");
    start = end + 1;
  }
  // Runs after the cards and before the set-up, so a caller can still alter settings that
  // FRIC_INIT is going to read.
  if (setup) setup();
  RUN_DATA::diag_unit.close();
  // Capturing starts only after the cards were offered. Warnings about the cards stay out of the
  // returned text, but those raised by FRIC_INIT are in it.
  ConsoleCapture screen;
  // Has to come before the print: with no roughness card it is this step that puts in the
  // Manning's n of 0.025 which the summary then shows.
  FRIC_INIT();
  FRIC_PRINT();
  return screen.text();
}

}  // namespace

// Each row is offered with a second card behind it. The row's check reads the settings, and the
// next word must then be NEXT_CARD, which proves that the card consumed its own line and nothing
// more.
TEST_F(FrictionTest, EveryCardAndSynonym) {
  struct Case {
    std::string line;
    std::function<void()> check;
  };
  // Builds the check for a constant card. Kind 1 is a drag coefficient, 2 Manning's n, 3 a
  // roughness height and 4 linear friction. The inner lambda copies its arguments because it
  // outlives this call.
  auto constant = [](int kind, float value) {
    return [kind, value] {
      EXPECT_EQ(fric_input, kind);
      EXPECT_TRUE(fric_const);
      EXPECT_FLOAT_EQ(fric_value, value);
    };
  };
  // Builds the check for a dataset card, which must clear the constant flag and split its argument
  // into file and path.
  auto dataset = [](int kind) {
    return [kind] {
      EXPECT_EQ(fric_input, kind);
      EXPECT_FALSE(fric_const);
      EXPECT_EQ(fric_file, "/runs/bay/bay_grid.h5") << "a path alone lies in the grid file";
      EXPECT_EQ(fric_path, "Bay/Datasets/Rough");
    };
  };
  // Lengths are stored in metres whatever unit the card names: 30 mm becomes 0.03, 2 cm becomes
  // 0.02 and 0.1 ft becomes 0.03048. The synonyms, odd spellings included, are accepted input, so
  // dropping one breaks cards that use it.
  const std::vector<Case> cases = {
      {"USE_WALL_FRICTION_TERMS OFF", [] { EXPECT_FALSE(use_wall_fric); }},
      {"USE_WALL_FRICTION off", [] { EXPECT_FALSE(use_wall_fric); }},
      {"WALL_FRICTION_FACTOR 2.5", [] { EXPECT_EQ(wall_fric_factor, 2.5f); }},
      {"MANNINGS_N_DATASET Bay/Datasets/Rough", dataset(2)},
      {"MANNING_N_DATASET Bay/Datasets/Rough", dataset(2)},
      {"MANNINGS_DATASET Bay/Datasets/Rough", dataset(2)},
      {"MANNNING_DATASET Bay/Datasets/Rough", dataset(2)},
      {"MANNINGS_N_CONSTANT 0.03", constant(2, 0.03f)},
      {"MANNINGS_N_VALUE 0.02", constant(2, 0.02f)},
      {"BOTTOM_FRICTION_COEF_DATASET Bay/Datasets/Rough", dataset(1)},
      {"BOTTOM_FRICTION_DATASET Bay/Datasets/Rough", dataset(1)},
      {"FRICTION_COEFFICIENT_DATASET Bay/Datasets/Rough", dataset(1)},
      {"BOTTOM_FRICTION_COEF_CONSTANT 0.003", constant(1, 0.003f)},
      {"BOTTOM_FRICTION_CONSTANT 0.003", constant(1, 0.003f)},
      {"FRICTION_COEFFICIENT_CONSTANT 0.003", constant(1, 0.003f)},
      {"BOTTOM_FRICTION_COEF_VALUE 0.003", constant(1, 0.003f)},
      {"BOTTOM_FRICTION_VALUE 0.003", constant(1, 0.003f)},
      {"FRICTION_COEFFICIENT_VALUE 0.003", constant(1, 0.003f)},
      {"LINEAR_BOTTOM_FRICTION_COEF_CONSTANT 0.001", constant(4, 0.001f)},
      {"LINEAR_FRICTION_COEF_CONSTANT 0.002", constant(4, 0.002f)},
      {"ROUGHNESS_HEIGHT_DATASET Bay/Datasets/Rough", dataset(3)},
      {"ROUGHNESS_DATASET Bay/Datasets/Rough", dataset(3)},
      {"ROUGHNESS_HEIGHT_CONSTANT 0.03", constant(3, 0.03f)},
      {"ROUGHNESS_CONSTANT 30 mm", constant(3, 0.03f)},
      {"ROUGHNESS_HEIGHT_VALUE 0.1 ft", constant(3, 0.03048f)},
      {"ROUGHNESS_VALUE 2 cm", constant(3, 0.02f)},
      {"BED_FRICTION_COEF 3", [] {
         // This card picks the kind by number and nothing else. It neither supplies a value nor
         // says whether the roughness is constant, so fric_const keeps its default of false.
         EXPECT_EQ(fric_input, 3);
         EXPECT_FALSE(fric_const) << "the constant flag is not touched";
       }},
      {"BOTTOM_FRICTION_INPUT MANNING_COEF", [] { EXPECT_EQ(fric_input, 2); }},
      {"BOTTOM_FRICTION_INPUT DRAG_COEF", [] { EXPECT_EQ(fric_input, 1); }},
      {"BOTTOM_FRICTION_INPUT ROUGHNESS_HEIGHT", [] { EXPECT_EQ(fric_input, 3); }},
      {"FLOW_BBL_STREAMING ON", [] { EXPECT_TRUE(bbl_streaming); }},
      {"WAVE_BOTTOM_FRICTION_COEFFICIENT 0.5", [] { EXPECT_EQ(wave_fric_coef, 0.5f); }},
      {"WAVE_BOTTOM_FRICTION_COEF 0.4", [] { EXPECT_EQ(wave_fric_coef, 0.4f); }},
      {"WAVE-CURRENT_MEAN_STRESS DSK88", [] { EXPECT_EQ(stress_model, 6); }},
      {"WAVE_CURRENT_MEAN_STRESS HT91", [] { EXPECT_EQ(stress_model, 4); }},
      {"WAVE_CURRENT_MEAN_STRESS GM79", [] { EXPECT_EQ(stress_model, 7); }},
      {"BED_SLOPE_FRICTION_FACTOR ON", [] { EXPECT_TRUE(bedslope_fric); }},
      {"BEDSLOPE_FRICTION_FACTOR ON", [] { EXPECT_TRUE(bedslope_fric); }},
  };
  for (const auto& c : cases) {
    // The checks read globals, so without this reset a row could pass on a value left by the row
    // before.
    FRIC_DEFAULT();
    EXPECT_TRUE(offer_card(c.line + "\nNEXT_CARD 1\n")) << c.line;
    c.check();
    EXPECT_EQ(next_card_word(), "NEXT_CARD") << c.line;
  }
  // The beginning of a known name is not enough. The false result tells the caller that the card
  // was not handled here.
  EXPECT_FALSE(offer_card("MANNINGS_N 0.03\n")) << "not a friction card";
}

TEST_F(FrictionTest, ValuesThatNameNothingWarnAndChangeNothing) {
  struct Case {
    std::string line, value;
  };
  // The numbers 0 and 5 lie just outside the kinds 1 to 4. The lower-case rows show that these
  // names are matched by case, unlike the ON and OFF switches, where "off" is accepted.
  const std::vector<Case> cases = {
      {"BED_FRICTION_COEF 5", "5"},
      {"BED_FRICTION_COEF 0", "0"},
      {"BOTTOM_FRICTION_INPUT manning_coef", "manning_coef"},
      {"BOTTOM_FRICTION_INPUT QUAD", "QUAD"},
      // Only the seven model names are searched.
      {"WAVE_CURRENT_MEAN_STRESS DRAG_COEF", "DRAG_COEF"},
      {"WAVE_CURRENT_MEAN_STRESS gm79", "gm79"},
  };
  for (const auto& c : cases) {
    FRIC_DEFAULT();
    // Gives the kind a known value before the bad card, so that the check below can tell "left
    // unchanged" from "set to something else".
    fric_input = 2;
    // The whole diagnostic text is compared further down, so warnings of earlier rows must be gone
    // first.
    std::remove(RUN_DATA::diag_file.c_str());
    // A card with a bad value still counts as handled: the name was recognised, only its value was
    // refused.
    EXPECT_TRUE(offer_card(c.line + "\n")) << c.line;
    EXPECT_EQ(fric_input, 2) << c.line;
    EXPECT_EQ(stress_model, 1) << c.line;
    const std::string word = c.line.substr(0, c.line.find(' '));
    EXPECT_EQ(diag.text(), "\nWARNING: Invalid value for card: " + word + "\n  Value: " + c.value +
                               "\n  The setting is left unchanged\n\n")
        << c.line;
  }
}

// The kind and the constant flag follow the last card, while the path of the earlier dataset is
// left in place. A filled fric_path therefore does not mean that a dataset is in use; fric_const
// decides that.
TEST_F(FrictionTest, LaterRoughnessCardsOverrideEarlierOnes) {
  offer_card("ROUGHNESS_DATASET Bay/Datasets/Ks\n");
  offer_card("MANNINGS_N_CONSTANT 0.02\n");
  EXPECT_EQ(fric_input, 2);
  EXPECT_TRUE(fric_const);
  EXPECT_EQ(fric_path, "Bay/Datasets/Ks") << "the dataset names of the earlier card stay";
}

TEST_F(FrictionTest, ConstantsFillEveryCellAndGhost) {
  qel::test::grid_cart_all_active();
  const int ncellsd = GRID_DATA::ncellsd;
  struct Case {
    std::string card;
    qel::Array1<float>* array;
    float expected;
    int kind;
  };
  // A roughness height is stored as z0 = height / 30, so 0.03 gives 0.001, and a height of 0 stays
  // 0. The linear row does not follow that rule: its 0.01 leaves 1.0e-5 in z0, not 0.01 / 30.
  const std::vector<Case> cases = {
      {"BOTTOM_FRICTION_CONSTANT 0.004", &cfrict, 0.004f, 1},
      {"MANNINGS_N_CONSTANT 0.02", &mann, 0.02f, 2},
      {"ROUGHNESS_HEIGHT_CONSTANT 0.03", &z0, 0.001f, 3},
      {"ROUGHNESS_HEIGHT_CONSTANT 0", &z0, 0.0f, 3},  // no floor for constants
      {"LINEAR_FRICTION_COEF_CONSTANT 0.01", &z0, 1.0e-5f, 4},
  };
  for (const auto& c : cases) {
    FRIC_DEFAULT();
    offer_card(c.card + "\n");
    FRIC_INIT();
    EXPECT_EQ(fric_input, c.kind) << c.card;
    // Runs to ncellsd, not ncells, so the ghost cells behind the active ones are checked as well.
    for (int i = 1; i <= ncellsd; ++i) EXPECT_FLOAT_EQ((*c.array)(i), c.expected) << c.card << " cell " << i;
    // The work arrays must cover the ghosts too and start at zero, as a cell that has not been
    // evaluated yet is read as having no stress.
    for (auto* a : {&uelwc, &taub, &ustar, &fric_sink}) {
      ASSERT_EQ(a->size(), ncellsd);
      EXPECT_EQ((*a)(1), 0.0f);
    }
    // One is the neutral value of a multiplying factor; the index is the last ghost cell.
    EXPECT_EQ(bslope_fac(ncellsd), 1.0f);
  }
  // The explicit schemes keep their sink in the other array.
  FLOW_DATA::sol_scheme = 1;
  // The loop above allocated this array under the implicit scheme. It has to be released first, or
  // the check that the explicit set-up leaves it alone would find the old allocation.
  fric_sink.deallocate();
  FRIC_INIT();
  EXPECT_FALSE(fric_sink.allocated());
  EXPECT_EQ(fric_sink_exp.size(), ncellsd);
}

// The fallback is made by FRIC_INIT, not by the defaults: it selects kind 2, sets the constant
// flag and the value 0.025, fills the cells and writes the warning.
TEST_F(FrictionTest, NoRoughnessCardGivesManningsNAndAWarning) {
  qel::test::grid_cart_all_active();
  FRIC_INIT();
  EXPECT_EQ(fric_input, 2);
  EXPECT_TRUE(fric_const);
  EXPECT_EQ(fric_value, 0.025f);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) EXPECT_EQ(mann(i), 0.025f);
  EXPECT_EQ(diag.text(),
            "\nWARNING: Invalid bottom friction specification\n  Using a constant Manning's N equal to 0.025\n\n");
}

TEST_F(FrictionTest, RoughnessHeightDatasetIsFlooredAndDividedAndGhostsCopyTheirCell) {
  // 3 x 2 grid, cell (2, 1) inactive: input cells 1, 3..6 are active cells 1..5.
  qel::test::GridFixture grid;
  // The zero marks the second input cell as inactive. Its dataset value of 9.0 must be skipped; a
  // reader that ignored the gap would give active cell 2 a z0 of 0.3.
  grid.cell_types = {1, 0, 1, 1, 1, 1};
  const std::string file = diag.dir().file("rough.h5");
  qel::test::write_grid_file(file, grid);
  qel::test::write_dataset(file, qel::test::scalar_dataset("MyGrid/Datasets/Ks", {0.0},
                                                           {{0.3f, 9.0f, 0.0f, 0.06f, 0.03f, 0.003f}}));
  qel::test::grid_cart_inactive_cell();
  offer_card("ROUGHNESS_HEIGHT_DATASET " + file + " MyGrid/Datasets/Ks\n");
  FRIC_INIT();
  // Active cells read 0.3, 0.0, 0.06, 0.03 and 0.003, each divided by 30. The zero is first raised
  // to 1.0e-5, so its z0 is 1.0e-5 / 30; the floor applies to the height, before the division.
  const float expected[] = {0.01f, 1.0e-5f / 30.0f, 0.002f, 0.001f, 0.0001f};
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(z0(i), expected[i - 1]) << "cell " << i;
  // Every ghost takes the values of its (only) active neighbour.
  for (int g = GRID_DATA::ncells + 1; g <= GRID_DATA::ncellsd; ++g) {
    // Zero means that no active neighbour has been found yet. The search ends at the first
    // neighbour numbered 1 to ncells, which leaves out other ghosts.
    int owner = 0;
    for (int k = 1; k <= 4 && owner == 0; ++k) {
      const int j = GRID_DATA::cell2cell(k, g);
      if (j >= 1 && j <= GRID_DATA::ncells) owner = j;
    }
    // Stops the test before z0 is indexed with owner 0, as cells are numbered from 1.
    ASSERT_GT(owner, 0);
    EXPECT_EQ(z0(g), z0(owner)) << "ghost " << g;
  }
}

TEST_F(FrictionTest, DatasetOfDragCoefficientsAndTheDatasetError) {
  qel::test::GridFixture grid;
  const std::string file = diag.dir().file("cd.h5");
  qel::test::write_grid_file(file, grid);
  qel::test::write_dataset(file, qel::test::scalar_dataset("MyGrid/Datasets/Cd", {0.0},
                                                           {{0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f}}));
  qel::test::grid_cart_all_active();
  offer_card("BOTTOM_FRICTION_DATASET " + file + " MyGrid/Datasets/Cd\n");
  FRIC_INIT();
  for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(cfrict(i), 0.001f * static_cast<float>(i));

  std::remove(RUN_DATA::diag_file.c_str());
  // Both names are passed with trailing blanks, and the expected message shows them trimmed. The
  // routine must end the run with status 1.
  EXPECT_EQ(run_expecting_stop([] { FRIC_DATASET_ERROR("/runs/x.h5  ", "Bay/Datasets/Rough  "); }), 1);
  EXPECT_EQ(diag.text(),
            "\nERROR: Could not find roughness dataset\n        File: /runs/x.h5\n        Path: Bay/Datasets/Rough\n"
            "  Check input files and restart\n");
}

TEST_F(FrictionTest, SummaryLines) {
  qel::test::grid_cart_all_active();
  struct Case {
    std::string name, cards;
    int run_mode;
    std::string expected;
  };
  const std::string walls = "    Wall Friction:              ON\n    Wall Friction Factor:        1.000\n";
  // The wall factor is printed only with wall friction on, the wave-current lines only in modes 3
  // and 4, and the wave coefficient only for QUAD. Roughness heights appear in millimetres: 0.1 ft
  // is 30.480 mm. The model name fills 32 columns, hence 28 blanks after four letters. In the last
  // row kind 2 has neither constant nor dataset and kind 5 is refused, so the set-up falls back on
  // 0.025.
  const std::vector<Case> cases = {
      {"no roughness card", "", 2,
       "  Bottom and Wall Friction\n    Constant Mannings N:        0.025 \n" + walls +
           "    Bed-slope Friction Factor:  OFF\n"},
      {"roughness height in feet", "ROUGHNESS_HEIGHT_CONSTANT 0.1 ft\nUSE_WALL_FRICTION OFF\n", 2,
       "  Bottom and Wall Friction\n    Constant Roughness Height: 30.480 mm\n"
       "    Wall Friction:              OFF\n    Bed-slope Friction Factor:  OFF\n"},
      {"drag coefficient, coupled, QUAD, streaming",
       "BOTTOM_FRICTION_CONSTANT 0.004\nBED_SLOPE_FRICTION_FACTOR ON\nFLOW_BBL_STREAMING ON\n", 3,
       "  Bottom and Wall Friction\n    Constant Friction Coeff     0.004 \n" + walls +
           "    Bed-slope Friction Factor:  ON\n    Wave-Current Mean Bottom Shear Stress Model: QUAD" +
           std::string(28, ' ') + "\n      Wave Bottom Friction Coefficient:         0.650\n" +
           "    Bottom boundary layer streaming: ON\n"},
      {"linear friction, coupled, HT91",
       "LINEAR_FRICTION_COEF_CONSTANT 0.002\nWAVE_CURRENT_MEAN_STRESS HT91\nWALL_FRICTION_FACTOR 2\n", 4,
       "  Bottom and Wall Friction\n    Constant Linear Friction Coeff:  0.002 \n"
       "    Wall Friction:              ON\n    Wall Friction Factor:        2.000\n"
       "    Bed-slope Friction Factor:  OFF\n    Wave-Current Mean Bottom Shear Stress Model: HT91" +
           std::string(28, ' ') + "\n"},
      {"unknown input kind", "BED_FRICTION_COEF 2\nBED_FRICTION_COEF 5\n", 2,
       "  Bottom and Wall Friction\n    Constant Mannings N:        0.025 \n" + walls +
           "    Bed-slope Friction Factor:  OFF\n"},
  };
  for (const auto& c : cases) {
    STEER_DATA::run_mode = c.run_mode;
    std::string text = summary_of(c.cards);
    // The console also shows the warnings of the set-up; keep the summary.
    text = text.substr(text.find("  Bottom and Wall Friction"));
    EXPECT_EQ(text, c.expected) << c.name;
    const std::string file = diag.text();
    // The diagnostic file still holds the output of earlier rows, so only its tail is compared
    // with the summary.
    EXPECT_EQ(file.substr(file.size() - c.expected.size()), c.expected) << c.name << ": diagnostic file";
  }
}

TEST_F(FrictionTest, SummaryOfADataset) {
  qel::test::grid_cart_all_active();
  qel::test::GridFixture grid;
  const std::string file = diag.dir().file("n_values.h5");
  qel::test::write_grid_file(file, grid);
  // The set-up really reads this dataset before the summary is printed, so it needs one value for
  // each of the six cells. The summary then shows the file name without its directory.
  qel::test::write_dataset(file, qel::test::scalar_dataset("MyGrid/Datasets/N", {0.0}, {std::vector<float>(6, 0.02f)}));
  const std::string text = summary_of("MANNINGS_N_DATASET " + file + " MyGrid/Datasets/N\n");
  EXPECT_EQ(text, "  Bottom and Wall Friction\n"
                  "    Mannings N File:            n_values.h5\n"
                  "    Mannings N Path:            MyGrid/Datasets/N\n"
                  "    Wall Friction:              ON\n"
                  "    Wall Friction Factor:        1.000\n"
                  "    Bed-slope Friction Factor:  OFF\n");
}

TEST_F(FrictionTest, LinearFrictionFromADatasetStops) {
  qel::test::grid_cart_all_active();
  const int status = run_expecting_stop([] {
    // The second card changes the kind to 4 but leaves the constant flag false, which is how
    // linear friction ends up with a dataset. The stop comes while the summary is printed, so its
    // heading is already in the file ahead of the error.
    summary_of("MANNINGS_N_DATASET Bay/Datasets/N\nBED_FRICTION_COEF 4\n", [] {
      // The dataset is never read for linear friction: no file is needed.
    });
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(diag.text().find("  Bottom and Wall Friction\n\nERROR: Linear bottom friction must be spatially constant\n"),
            std::string::npos)
      << diag.text();
}

// ---- Evaluation ----

namespace {

// A 3 x 1 row of cells with depths 2, 20 and 0.5 m (the water level at 0).
void evaluation_grid() {
  qel::test::grid_cart(3, 1, {10.0f, 20.0f, 30.0f}, {10.0f}, {1, 1, 1}, {2.0f, 20.0f, 0.5f});
  qel::test::flow_on_grid();
  // With the water level at 0 the depth is minus the bed elevation: a bed at -2 m gives h = 2.
  // Ghosts are filled as well.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::h(i) = -GRID_DATA::zb(i);
}

void allocate_calm_sea() {
  using namespace WAVE_FIELD_DATA;
  for (auto* a : {&Whgt, &Worb, &Worbrep, &Wdiss, &Wang}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.0f);
  }
  // Period and length are set to 1 while heights and orbital velocities are 0, so the sea is calm
  // without a zero period or length.
  for (auto* a : {&Wper, &Wlen}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(1.0f);
  }
}

}  // namespace

// Whichever measure the card gives, the other two are derived. For n = 0.025 at 2 m, cd = 9.81 n²
// / h^0.3333 = 0.00613 / 1.26 = 0.00487. At 20 m the power uses 10 m, giving 0.00285, but z0 still
// uses the full 20 m. For cd = 0.0025, z0 = 2 / exp(0.4 / 0.05 + 1) = 2 / e^9 = 2.468e-4; a height
// of 0.0074045882 is 30 times that and leads back to the same cd.
TEST_F(FrictionTest, EvaluationConvertsTheGivenMeasure) {
  evaluation_grid();
  // Components 0.3 and 0.4 give a speed of exactly 0.5 m/s, used by the stress checks after the
  // loop.
  FLOW_DATA::u(1) = 0.3f;
  FLOW_DATA::v(1) = 0.4f;
  struct Case {
    std::string card;
    int cell;
    double cd, n, z0;
  };
  // Cell 1 is 2 m deep, cell 2 20 m (Manning's depth capped at 10 m).
  const std::vector<Case> cases = {
      {"MANNINGS_N_CONSTANT 0.025", 1, 0.0048664888, 0.025, 2.0 / std::exp(0.4 / std::sqrt(0.0048664888) + 1.0)},
      {"MANNINGS_N_CONSTANT 0.025", 2, 0.0028460926, 0.025, 20.0 / std::exp(0.4 / std::sqrt(0.0028460926) + 1.0)},
      {"BOTTOM_FRICTION_CONSTANT 0.0025", 1, 0.0025, std::sqrt(0.0025 * std::pow(2.0, 0.3333) / 9.81),
       2.4681960817e-4},
      {"ROUGHNESS_HEIGHT_CONSTANT 0.0074045882", 1, 0.0025, std::sqrt(0.0025 * std::pow(2.0, 0.3333) / 9.81),
       2.4681960817e-4},
  };
  for (const auto& c : cases) {
    FRIC_DEFAULT();
    offer_card(c.card + "\n");
    FRIC_INIT();
    FRIC_EVAL();
    EXPECT_NEAR(cfrict(c.cell), c.cd, 3e-5 * c.cd) << c.card << " cell " << c.cell;
    EXPECT_NEAR(mann(c.cell), c.n, 3e-5 * c.n) << c.card << " cell " << c.cell;
    EXPECT_NEAR(z0(c.cell), c.z0, 1e-4 * c.z0) << c.card << " cell " << c.cell;
  }
  // The current-only stress of cell 1 (|u| = 0.5 m/s).
  EXPECT_FLOAT_EQ(FLOW_DATA::uv(1), 0.5f);
  EXPECT_FLOAT_EQ(uelwc(1), 0.5f);
  // The globals still hold the last row, with cd 0.0025, so the stress is 1025 * 0.0025 * 0.5² =
  // 0.64.
  EXPECT_NEAR(taub(1), 1025.0 * cfrict(1) * 0.25, 1e-5);
  EXPECT_NEAR(ustar(1), std::sqrt(taub(1) / 1025.0), 1e-6);
  // Ghost cells are not evaluated.
  EXPECT_EQ(taub(GRID_DATA::ncells + 1), 0.0f);
}

TEST_F(FrictionTest, LinearFrictionSinkEqualsCoefficientTimesDepthFromTheFirstEvaluation) {
  evaluation_grid();
  offer_card("LINEAR_FRICTION_COEF_CONSTANT 0.002\n");
  FRIC_INIT();
  // Set after FRIC_INIT, which leaves uelwc at 0. The first evaluation must therefore take the
  // speed from the current flow, not from the stored value, before it divides by it.
  FLOW_DATA::u(1) = 0.6f;  // a cell moving at the first evaluation
  FRIC_EVAL();
  // cfrict uelwc = 0.002 h, and the stress rho 0.002 h |u|.
  EXPECT_NEAR(cfrict(1) * uelwc(1), 0.002f * 2.0f, 1e-7);
  EXPECT_NEAR(taub(1), 1025.0 * 0.002 * 2.0 * 0.6, 1e-4);
  EXPECT_NEAR(mann(1), std::sqrt(cfrict(1) * std::pow(2.0, 0.3333) / 9.81), 1e-6);
  // A cell at rest has no friction to carry: the drag is left uncapped.
  EXPECT_EQ(uelwc(2), 0.0f);
  EXPECT_EQ(taub(2), 0.0f);
  // At zero speed the divisor is 1.0e-15, so the drag becomes 0.002 * 20 / 1.0e-15 = 4e13. It does
  // no harm to the stress because the speed it multiplies is 0. The wide tolerance suits single
  // precision at this size.
  EXPECT_NEAR(cfrict(2), 0.002f * 20.0f * 1.0e15f, 1e9);
}

TEST_F(FrictionTest, WithoutWavesEveryModelTakesTheCurrentStress) {
  evaluation_grid();
  FLOW_DATA::u(1) = 0.5f;
  FLOW_DATA::us(1) = 0.3f;  // not subtracted without waves
  for (int model = 1; model <= 7; ++model) {
    FRIC_DEFAULT();
    offer_card("BOTTOM_FRICTION_CONSTANT 0.003\n");
    // Set directly, and after FRIC_DEFAULT, which would put the model back to 1.
    stress_model = model;
    FRIC_INIT();
    FRIC_EVAL();
    // The full 0.5 m/s counts; taking off us would give 0.2. The run mode is still 2, so the
    // chosen model makes no difference.
    EXPECT_FLOAT_EQ(uelwc(1), 0.5f) << model;
    EXPECT_NEAR(taub(1), 1025.0 * 0.003 * 0.25, 1e-5) << model;
  }
}

TEST_F(FrictionTest, CoupledRunsTakeTheChosenModel) {
  evaluation_grid();
  // The wave arrays must exist before a coupled evaluation reads them. Cells not given waves below
  // stay calm, which the check on cell 3 relies on.
  allocate_calm_sea();
  STEER_DATA::run_mode = 3;
  // Distinct wave fields, so that a model fed the wrong one shows.
  FLOW_DATA::u(1) = 0.4f;
  FLOW_DATA::v(1) = 0.1f;
  FLOW_DATA::us(1) = 0.05f;
  FLOW_DATA::vs(1) = -0.02f;
  WAVE_FIELD_DATA::Worb(1) = 0.7f;
  WAVE_FIELD_DATA::Worbrep(1) = 0.6f;
  WAVE_FIELD_DATA::Wper(1) = 7.0f;
  WAVE_FIELD_DATA::waveangle(1) = 0.5f;

  // QUAD with the orbital velocity Worb: Ur = |(0.35, 0.12)|.
  offer_card("BOTTOM_FRICTION_CONSTANT 0.003\n");
  FRIC_INIT();
  FRIC_EVAL();
  // In coupled runs us and vs are taken off first: 0.4 - 0.05 = 0.35 and 0.1 + 0.02 = 0.12, so the
  // speed is 0.37.
  const double ur = std::sqrt(0.35 * 0.35 + 0.12 * 0.12);
  EXPECT_NEAR(FLOW_DATA::uv(1), ur, 1e-6);
  // The wave part is the default coefficient 0.65 times Worb² = 0.49, so the result is sqrt(0.3185
  // + 0.1369) = 0.675. Using Worbrep = 0.6 by mistake would give 0.609.
  EXPECT_NEAR(uelwc(1), std::sqrt(0.65 * 0.49 + ur * ur), 1e-6);
  EXPECT_NEAR(taub(1), 1025.0 * 0.003 * ur * uelwc(1), 1e-5);

  // The fitted models with the representative orbital velocity, the period,
  // the wave angle and (HT91) the depth; each checked against the model's
  // own routine, whose values the formula tests fix.
  for (int model = 2; model <= 7; ++model) {
    FRIC_DEFAULT();
    offer_card("BOTTOM_FRICTION_CONSTANT 0.003\n");
    stress_model = model;
    FRIC_INIT();
    FRIC_EVAL();
    float uv = 0.0f, ue = 0.0f, tb = 0.0f;
    // The drag and z0 are read back after the evaluation, so the direct call gets the same numbers
    // as the one inside FRIC_EVAL and the results can be compared exactly.
    const float cd = cfrict(1), zr = z0(1), rho = 1025.0f;
    // The argument lists differ on purpose: model 2 takes no wave angle, and model 4 takes the
    // depth of 2 m in place of the drag coefficient. Models 2 and 3 also need the viscosity.
    switch (model) {
      case 2: FRIC_STRESS_DATA2(rho, FLOW_DATA::visc_kin, cd, zr, 0.4f, 0.1f, 0.05f, -0.02f, 0.6f, 7.0f, uv, ue, tb); break;
      case 3: FRIC_STRESS_DATA13(rho, FLOW_DATA::visc_kin, cd, zr, 0.4f, 0.1f, 0.05f, -0.02f, 0.6f, 7.0f, 0.5f, uv, ue, tb); break;
      case 4: FRIC_STRESS_HT91(rho, 2.0f, zr, 0.4f, 0.1f, 0.05f, -0.02f, 0.6f, 7.0f, 0.5f, uv, ue, tb); break;
      case 5: FRIC_STRESS_F84(rho, cd, zr, 0.4f, 0.1f, 0.05f, -0.02f, 0.6f, 7.0f, 0.5f, uv, ue, tb); break;
      case 6: FRIC_STRESS_DSK88(rho, cd, zr, 0.4f, 0.1f, 0.05f, -0.02f, 0.6f, 7.0f, 0.5f, uv, ue, tb); break;
      default: FRIC_STRESS_GM79(rho, cd, zr, 0.4f, 0.1f, 0.05f, -0.02f, 0.6f, 7.0f, 0.5f, uv, ue, tb); break;
    }
    EXPECT_EQ(uelwc(1), ue) << model;
    EXPECT_EQ(taub(1), tb) << model;
    EXPECT_GT(ue, static_cast<float>(ur)) << model << ": the waves enhance the stress";
    // The small term under the root is part of the expected value, so the friction velocity stays
    // above zero even where the stress is zero.
    EXPECT_FLOAT_EQ(ustar(1), std::sqrt(tb / rho + 1.0e-15f)) << model;
    // A calm cell: no waves, the current's own stress.
    EXPECT_FLOAT_EQ(uelwc(3), 0.0f) << model;
  }
}

TEST_F(FrictionTest, BedSlopeFactorOnlyWhileTheBedMoves) {
  evaluation_grid();
  FRIC_DEFAULT();
  offer_card("BED_SLOPE_FRICTION_FACTOR ON\n");
  FRIC_INIT();
  // The slopes give sqrt(1 + 0.3² + 0.4²) = sqrt(1.25), about 1.118. They are set after FRIC_INIT,
  // and the first evaluation shows that they have no effect while morph_on is false.
  GRID_DATA::dzbx(1) = 0.3f;
  GRID_DATA::dzby(1) = 0.4f;
  SED_DATA::morph_on = false;
  FRIC_EVAL();
  EXPECT_EQ(bslope_fac(1), 1.0f);
  SED_DATA::morph_on = true;
  FRIC_EVAL();
  EXPECT_FLOAT_EQ(bslope_fac(1), std::sqrt(1.25f));
  // Switching the bed off only ends the updates. The factor keeps its last value and does not
  // return to 1, so a change that resets it would alter the friction of a bed that has stopped.
  SED_DATA::morph_on = false;
  FRIC_EVAL();
  EXPECT_FLOAT_EQ(bslope_fac(1), std::sqrt(1.25f)) << "kept when the bed stops";
}
