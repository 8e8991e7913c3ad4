// The sediment cards through the qel program: a card file that uses every
// sediment card and both blocks passes the card chain, and bad sediment input
// ends the run with its message and exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// A card file of a small bay (a telescoping grid of 6 x 4 cells) with the
// given sediment cards, written into `dir`; returns its name.
std::string example_with(const qel::test::TempDir& dir, const std::string& sediment_cards) {
  // The grid has 6 x 4 = 24 cells, and the datasets the later tests put in bed.h5 carry 24 values
  // to match. A change of size here has to be followed there, and in the expected message that
  // gives 24 as the cells of the grid.
  dir.write("bay.tel", qel::test::tel_grid_text(6, 4));
  dir.write("bay.qelcards", "QEL_VERSION 1.0\nHYDRO_TIMESTEP 60 sec\n" + sediment_cards + "END_PARAMETERS\n");
  // The result points into the directory of `dir`, so the TempDir has to stay alive until the
  // program has run and its files have been read.
  return dir.file("bay.qelcards");
}

const char* every_sediment_card = R"(CALC_SEDIMENT_TRANSPORT ON
SEDIMENT_FALL_VELOCITY 0.02 m/s
SED_TRAN_FORMULATION EXNER
SED_TRANS_FORMULATION EXNER
SED_TRAN_CALC_INTERVAL 1
MORPH_UPDATE_INTERVAL 1
NET_TRANSPORT_CAPACITY VAN_RIJN
TRANSPORT_FORMULA SOULSBY
MORPH_ACCEL_FACTOR 2
CALC_MORPH_DURING_RAMP OFF
MORPH_DURING_RAMP_CALC OFF
MORPH_START_TIME 0.1
BED_CHANGE_START_TIME 0.1
CALC_BED_COMPOSITION ON
BED_COMPOSITION_CALC ON
BED_COMPOSITION_START_TIME 0
BED_COMP_START_TIME 0
GLOBAL_SEDIMENT_BUDGET OFF
GLOBAL_SEDIMENT_BALANCE ON
SEDIMENT_MAX_ITERATIONS 10
SEDIMENT_MAX_ITER 10
SEDIMENT_CONCENTRATION_ITERATIONS 20
SEDIMENT_TRANSPORT_ITERATIONS 20
SEDIMENT_COUPLING ON
BED_LOAD_SCALE_FACTOR 1
SUSP_LOAD_SCALE_FACTOR 1
SEDIMENT_DENSITY 2650 kg/m^3
SEDIMENT_POROSITY 0.4
SEDIMENT_COREY_SHAPE_FACTOR 0.7
TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5
CONCENTRATION_PROFILE EXPONENTIAL
SCHMIDT_NUMBER 1
SEDIMENT_CONSTANT_MIX_COEFF 0.01
A_COEFFICIENT_WATANABE 0.5
HIDING_EXPOSURE_FORMULA WU
HIDING_EXPOSURE_FORMULATION WU
HIDING_EXPOSURE_COEFFICIENT 0.6
HIDING_EXPOSURE_COEFF 0.6
SEDIMENT_FALL_VELOCITY_FORMULA SOULSBY
SEDIMENT_FALL_VEL_FORM SOULSBY
FALL_VELOCITY_FORMULA SOULSBY
CONSTANT_GRAIN_SIZE 0.2
SEDIMENT_GRAIN_SIZE 0.2 mm
TRANSPORT_GRAIN_SIZE 0.2
SEDIMENT_FALL_VELOCITIES 1 0.02
SEDIMENT_SIZE_CLASS_NUMBER 1
MULTIPLE_GRAIN_SIZES 2 0.1 0.3
SEDIMENT_SIZE_CLASS_LIMITS 3 0.07 0.14 0.4
SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.3
SEDIMENT_SIZE_CLASS_BEGIN
  NAME very_fine
  DIAMETER 0.08
  FALL_VELOCITY SOULSBY
  CRITICAL_SHEAR_FORMULA SOULSBY
SEDIMENT_SIZE_CLASS_END
BED_LAYERS_MAX_NUMBER 5
BED_LAYER_MAX_NUMBER 5
BED_LAYERS_NUMBER 1
BED_LAYERS_CONSTANT_THICKNESS 0.1
BED_LAYER_CONSTANT_THICKNESS 0.1
BED_LAYERS_THICKNESS_CONSTANT 0.1
BED_LAYER_THICKNESS_CONSTANT 0.1
BED_LAYERS_THICKNESS 2 0.05 0.1
BED_LAYER_THICKNESSES 2 0.05 0.1
BED_LAYER_THICKNESS 2 0.05 0.1
BED_LAYER_THICKNESS_LIST 2 0.05 0.1
BED_LAYER_BEGIN
  LAYER 5
  THICKNESS 0.2
  FRACTIONS 3 1 1 1
BED_LAYER_END
BED_LAYER_THICKNESS_INPUT CONSTANT
BED_LAYER_THICKNESS_DATASET bed.h5 Bed/Thickness
MIXING_LAYER_FORMULATION AUTOMATIC
MIXING_LAYER_CONSTANT_THICKNESS 0.02
MIXING_LAYER_THICKNESS 0.02
MIXING_LAYER_THICKNESS_CONSTANT 0.02
BED_LAYERS_MIN_THICKNESS 0.01
BED_LAYER_MIN_THICKNESS 0.01
BED_LAYERS_MAX_THICKNESS 0.5
BED_LAYER_MAX_THICKNESS 0.5
CUSTOM_DATASET Bed/Custom_D90
D10_DATASET Bed/D10
D50_DATASET Bed/D50
BED_COMPOSITION_INPUT PERCENTILES
BED_FRACTIONAL_COMPOSITION_DATASET bed.h5 Bed/Fractions
SEDIMENT_STANDARD_DEVIATION 1.5
SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.3 0.5
ADAPTATION_METHOD_TOTAL CONSTANT_LENGTH
ADAPTATION_LENGTH_TOTAL 10
ADAPTATION_TIME_TOTAL 2
ADAPTATION_EROS_LENGTH_TOTAL 10
ADAPTATION_DEPO_LENGTH_TOTAL 5
ADAPTATION_DEPOS_LENGTH_TOTAL 5
ADAPTATION_LENGTH_DATASET bed.h5 Bed/Adapt
ADAPTATION_METHOD_SUSPENDED LIN
ADAPTATION_COEFF_SUSPENDED 2
ADAPTATION_COEFF_METHOD_SUSP 1
ADAPTATION_LENGTH_SUSPENDED 10
ADAPTATION_TIME_SUSPENDED 2
ADAPTATION_COEFFICIENT_SUSPENDED 0.5
ADAPTATION_EROS_LENGTH_SUSPENDED 10
ADAPTATION_DEPO_LENGTH_SUSPENDED 5
ADAPTATION_DEPOS_LENGTH_SUSPENDED 5
ADAPTATION_METHOD_BED CONSTANT_LENGTH
ADAPTATION_LENGTH_BED 10
ADAPTATION_TIME_BED 2
ADAPTATION_DEPTH_FACTOR_BED 10
ADAPTATION_EROS_LENGTH_BED 10
ADAPTATION_DEPO_LENGTH_BED 5
USE_AVALANCHING ON
REPOSE_ANGLE 32
AVALANCHE_CRITICAL_BEDSLOPE 32 deg
AVALANCHE_MAXIMUM_ITERATIONS 100
AVALANCHE_MAX_ITERATIONS 100
AVALANCHE_RELAX 0.1
AVALANCHE_RELAX_COEF 0.1
AVALANCHE_RELAX_COEFFICIENT 0.1
AVALANCHE_RELAXATION_COEFFICIENT 0.1
SLOPE_COEFFICIENT 0.1
BEDSLOPE_COEFFICIENT 0.1
BEDSLOPE_DIFFUSION_COEF 0.1
BEDSLOPE_DIFFUSION_COEFFICIENT 0.1
BEDSLOPE_TRANSPORT_FORMULATION DEY
BEDSLOPE_CAPACITY_FORMULATION BAILARD
BEDSLOPE_BEDLOAD_COEFFICIENT 1.6
BEDSLOPE_SUSPENDED_COEFFICIENT 0.02
HARDBOTTOM_DATASET NONE
SEDIMENT_INFLOW_BC CAPACITY
SEDIMENT_INFLOW_TRANSPORT_RATE 0
SEDIMENT_INFLOW_LOADING_FACTOR 1
WAVE_INDUCED_SED_TRANS OFF
WAVE-INDUCED_SED_TRANS OFF
ONSHORE_SED_TRANS_SCALE_FACTOR 1
OFFSHORE_SED_TRANS_SCALE_FACTOR 1
ROLLER_SED_TRANS_SCALE_FACTOR 1
UNDERTOW_SED_TRANS_SCALE_FACTOR 1
WAVE_ASYM_SED_TRANS_SCALE_FACTOR 1
CONSTANT_WAVE_HEIGHT 0.5
CONSTANT_WAVE_PERIOD 6
CONSTANT_WAVE_DIRECTION 0
)";

}  // namespace

// The text " not found" is taken as the mark of a card nobody recognised, and is searched for in
// the console output and in the diagnostic file. No exit status is checked: the cards name
// datasets in bed.h5, which this test does not write, so only the reading of the cards is at
// stake.
TEST(SedimentProgram, EverySedimentCardPassesTheCardChain) {
  qel::test::TempDir dir;
  const auto result = run_program(qel_program(), {example_with(dir, every_sediment_card)});
  EXPECT_EQ(result.output.find(" not found"), std::string::npos) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.find(" not found"), std::string::npos);
  // Being recognised is not the same as having an effect: this card is accepted, but the user must
  // be told that it changes nothing.
  EXPECT_NE(diag.find("WARNING: Card has no effect: SED_TRAN_CALC_INTERVAL"), std::string::npos);
  // The two searches for " not found" would also succeed on a run that died before it read a card.
  // This line of the later set-up shows that the whole card file was read.
  EXPECT_NE(result.output.find(" Initializing Modules\n"), std::string::npos) << "the run went past the cards";
}

// None of these cases switches sediment transport on, so the input has to be refused even in a run
// that would not use it. The message must reach both the console and the diagnostic file.
TEST(SedimentProgram, BadSedimentInputEndsTheRun) {
  // The expected text starts with a newline, so the word ERROR has to stand at the start of a line
  // and not in the middle of another message.
  struct Case { const char* cards; const char* lines; };
  const Case cases[] = {
      {"TRANSPORT_FORMULA NONSENSE\n", "\nERROR: Invalid value for card: TRANSPORT_FORMULA\n  Unknown transport formula: NONSENSE\n"},
      {"SEDIMENT_SIZE_CLASS_FRACTIONS 2 0 0\n", "\nERROR: Invalid size class fractions: SEDIMENT_SIZE_CLASS_FRACTIONS\n"},
      {"SEDIMENT_GRAIN_SIZE -0.2\n", "\nERROR: Invalid grain size: SEDIMENT_GRAIN_SIZE\n"},
      {"BED_LAYER_BEGIN\n  THICKNESS 0.1\n", "\nERROR: Missing card: BED_LAYER_END\n   Block opened on line           3 of the card file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    // A new directory for each case means that a diagnostic file left by the case before cannot
    // satisfy the search.
    qel::test::TempDir dir;
    const auto result = run_program(qel_program(), {example_with(dir, c.cards)});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.lines), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.lines), std::string::npos);
  }
}

// Unlike the test above, this one looks for the message in the diagnostic file alone, and adds two
// conditions: a limit on the memory of the run and an exact list of the files left behind.
TEST(SedimentProgram, ValuesNoRunCanUseStopBeforeAnyOutput) {
  // Each is refused where it is read (a card) or where the set-up first
  // needs it: exit status 1, the lines naming the card and the value, and
  // nothing written but the diagnostic file.
  struct Case { const char* cards; std::vector<const char*> lines; };
  // Sediment is on in each case, so that values refused only in the set-up, such as a density too
  // close to that of water, get as far as their check. A std::string is needed here, since it is
  // joined to the const char* of the case.
  const std::string on = "CALC_SEDIMENT_TRANSPORT ON\n";
  // Where a value is pinned, its layout counts too: -10 reads -10.00000, while 2147483648 reads
  // 2.1474836E+09. Where a number is not the point, the expected text stops before it, as after
  // "Bytes asked: ". In the block case the 0.3 mm class comes first in the cards but is reported
  // as size class 2, because sorting puts the 0.1 mm class ahead of it.
  const Case cases[] = {
      {"USE_AVALANCHING ON\nREPOSE_ANGLE -10\n", {"ERROR: Invalid value for card: REPOSE_ANGLE\n   Value:   -10.00000\n"}},
      {"SEDIMENT_POROSITY 1.5\n", {"ERROR: Invalid value for card: SEDIMENT_POROSITY\n   Value:    1.500000\n"}},
      {"SCHMIDT_NUMBER 0\n", {"ERROR: Invalid value for card: SCHMIDT_NUMBER\n"}},
      {"CONSTANT_WAVE_HEIGHT 0.5\nCONSTANT_WAVE_PERIOD 0\n", {"ERROR: Invalid value for card: CONSTANT_WAVE_PERIOD\n"}},
      {"BED_LOAD_SCALE_FACTOR -1\n", {"ERROR: Invalid value for card: BED_LOAD_SCALE_FACTOR\n"}},
      {"BED_LAYERS_MIN_THICKNESS -0.05\n", {"ERROR: Invalid value for card: BED_LAYERS_MIN_THICKNESS\n"}},
      {"SEDIMENT_INFLOW_LOADING_FACTOR -5\n", {"ERROR: Invalid value for card: SEDIMENT_INFLOW_LOADING_FACTOR\n"}},
      {"ADAPTATION_TIME_TOTAL 0\n", {"ERROR: Invalid value for card: ADAPTATION_TIME_TOTAL\n"}},
      {"SEDIMENT_GRAIN_SIZE 1500 mm\n", {"ERROR: Invalid grain size: SEDIMENT_GRAIN_SIZE\n"}},
      // The water's density is known only at the set-up.
      {"SEDIMENT_GRAIN_SIZE 0.2 mm\nSEDIMENT_DENSITY 1025\n",
       {"ERROR: Invalid value for card: SEDIMENT_DENSITY\n   Sediment density (kg/m^3):    1025.000\n"
        "   Water density (kg/m^3):       1025.973\n  The sediment must be denser than the water\n"}},
      {"SEDIMENT_GRAIN_SIZE 0.2 mm\nSEDIMENT_DENSITY 900\n", {"ERROR: Invalid value for card: SEDIMENT_DENSITY\n"}},
      // A settling velocity of 0, by each of the three ways of giving it (the
      // classes sorted from fine to coarse).
      {"SEDIMENT_GRAIN_SIZE 0.2 mm\nSEDIMENT_FALL_VELOCITY 0 m/s\n",
       {"ERROR: Problem specifying sediment fall velocity\n   Size class:            1  Fall velocity (m/s):   0.0000000E+00\n"}},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_FALL_VELOCITIES 2 0.01 0\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 1 1\n",
       {"ERROR: Problem specifying sediment fall velocity\n   Size class:            2 "}},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.3\n  FALL_VELOCITY 0 m/s\nSEDIMENT_SIZE_CLASS_END\n"
       "SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.1\nSEDIMENT_SIZE_CLASS_END\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 1 1\n",
       {"ERROR: Problem specifying sediment fall velocity\n   Size class:            2 "}},
      // A layer count beyond the memory, as the card file is read: refused
      // before its records are built, whatever the host would grant (the
      // runs have 4 GB of address space).
      {"BED_LAYERS_MAX_NUMBER 200000000\n",
       {"ERROR: Not enough memory for the count on card: BED_LAYERS_MAX_NUMBER\n   Count:              200000000\n"
        "  Bytes asked: "}},
      {"BED_LAYERS_MAX_NUMBER 10000000\n",
       {"ERROR: Not enough memory for the count on card: BED_LAYERS_MAX_NUMBER\n   Count:               10000000\n"
        "  Bytes asked: "}},
      {"BED_LAYERS_MAX_NUMBER -5\n", {"ERROR: Invalid value for card: BED_LAYERS_MAX_NUMBER\n   Value:   -5.000000\n"}},
      // A relaxation of the avalanche sweeps outside (0, 1]: the bed blew up
      // (0 or less) or a pit turned into a ring of holes (above 1).
      {"USE_AVALANCHING ON\nREPOSE_ANGLE 3\nAVALANCHE_RELAX -0.5\n",
       {"ERROR: Invalid value for card: AVALANCHE_RELAX\n   Value:  -0.5000000\n  Must lie in 0 < relaxation <= 1\n"}},
      {"USE_AVALANCHING ON\nAVALANCHE_RELAXATION_COEFFICIENT 3\n",
       {"ERROR: Invalid value for card: AVALANCHE_RELAXATION_COEFFICIENT\n   Value:    3.000000\n"}},
      {"A_COEFFICIENT_WATANABE -0.5\n",
       {"ERROR: Invalid value for card: A_COEFFICIENT_WATANABE\n   Value:  -0.5000000\n  Must not be negative\n"}},
      {"ADAPTATION_LENGTH_TOTAL 2147483648\n",
       {"ERROR: Invalid value for card: ADAPTATION_LENGTH_TOTAL\n   Value:   2.1474836E+09\n"
        "  An adaptation length must be finite and at most 1000000 m\n"}},
      {"SEDIMENT_DENSITY 1e30\n",
       {"ERROR: Invalid value for card: SEDIMENT_DENSITY\n   Value:   1.0000000E+30\n  Must be at most 100000 kg/m^3\n"}},
      // A rate's unit word that is no mass per length per time.
      {"SEDIMENT_INFLOW_TRANSPORT_RATE 10 furlongs\n",
       {"ERROR: Unknown unit on card: SEDIMENT_INFLOW_TRANSPORT_RATE\n  Unit: furlongs\n"}},
      {"SEDIMENT_INFLOW_TRANSPORT_RATE 10 kg/m^3\n",
       {"ERROR: Unknown unit on card: SEDIMENT_INFLOW_TRANSPORT_RATE\n  Unit: kg/m^3\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    qel::test::TempDir dir;
    // Declared outside the inner block so that the result outlives the memory limit, whose scope
    // should cover the run and not the checks after it.
    qel::test::ProgramResult result;
    {
      // 4ULL << 30 is 4294967296 bytes. The ULL suffix matters, because the same shift on a 32-bit
      // int would overflow.
      qel::test::AddressSpaceLimit limit(4ULL << 30);
      result = run_program(qel_program(), {example_with(dir, on + c.cards)});
    }
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    // A case may list several fragments; each must occur, but their order in the file is not
    // checked.
    for (const char* line : c.lines) EXPECT_NE(diag.find(line), std::string::npos) << diag;
    std::vector<std::string> files;
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    // The expected names stand in byte order, capitals before small letters, so QEL_DIAG.txt
    // precedes bay.qelcards. Any further file, such as an output file opened too early, makes the
    // lists differ and fails the case.
    EXPECT_EQ(files, (std::vector<std::string>{"QEL_DIAG.txt", "bay.qelcards", "bay.tel"}));
  }
}

namespace {

// A scalar dataset of the bay's 24 cells in bed.h5 beside the card file.
void bed_dataset(const qel::test::TempDir& dir, const std::string& path, const std::vector<float>& values) {
  // The dataset has a single time, 0.0, with one set of values. The length of `values` is not
  // checked here, which lets a test write a dataset that does not fit the grid. Tests call this
  // repeatedly on one bed.h5 and rely on the earlier datasets staying in it.
  qel::test::write_dataset(dir.file("bed.h5"), qel::test::scalar_dataset(path, {0.0}, {values}));
}

}  // namespace

TEST(SedimentProgram, RunsWithSedimentReachTheTimeLoop) {
  // Every step runs the sediment step: its iteration summary (with the
  // fraction change for several classes) and its step line are in the
  // diagnostic file.
  struct Case { const char* what; const char* cards; const char* header; };
  // The newline directly after Ctk_res keeps this text from matching the longer header below, so a
  // single-size run that printed the fraction column would fail.
  const char* one = " Sediment: iter      Ctk_res\n";
  const char* several = " Sediment: iter      Ctk_res       errpbk\n";
  // The numbers after the count in a fraction list are shares, not percentages: "3 1 1 1" gives
  // each of the three classes a third. In the percentile case D16, D50 and D84 are 0.12, 0.2 and
  // 0.35, inside the range of the class sizes 0.1 to 0.4.
  const Case cases[] = {
      {"single size", "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n", one},
      {"constant waves in a flow-only run",
       "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\nCONSTANT_WAVE_HEIGHT 0.5\nCONSTANT_WAVE_PERIOD 6\n", one},
      {"three classes in five layers by a fraction list",
       "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 5\n"
       "SEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n", several},
      {"three classes in five layers by percentile datasets",
       "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 5\n"
       "BED_LAYER_BEGIN\n  D16_DATASET bed.h5 Bed/D16\n  D50_DATASET bed.h5 Bed/D50\n  D84_DATASET bed.h5 Bed/D84\n"
       "BED_LAYER_END\n", several},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDir dir;
    // The three datasets are written for each case although only the percentile case names them;
    // the others have to run the same with an unused bed.h5 beside them.
    bed_dataset(dir, "Bed/D16", std::vector<float>(24, 0.12f));
    bed_dataset(dir, "Bed/D50", std::vector<float>(24, 0.2f));
    bed_dataset(dir, "Bed/D84", std::vector<float>(24, 0.35f));
    // With the fixed time step of 60 s, a run of 180 s makes three steps, short enough for a test
    // and still long enough to enter the time loop more than once.
    const auto result = run_program(qel_program(), {example_with(dir, std::string("DURATION_RUN 180 sec\n") + c.cards)});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    // Together with exit status 0 this shows that the run reached its regular end; the two
    // searches after it show that the sediment step really took part.
    EXPECT_NE(diag.find("  END OF SIMULATION "), std::string::npos) << diag;
    EXPECT_NE(diag.find(c.header), std::string::npos) << diag;
    EXPECT_NE(diag.find("   Ct("), std::string::npos) << diag;
  }
}

// These cards can be read one by one without complaint. The faults appear when the set-up puts
// them together or opens the datasets they name, so each case needs sediment switched on.
TEST(SedimentProgram, BadBedInputEndsTheSetUp) {
  struct Case { const char* what; const char* cards; const char* lines; };
  // Bed/Frac_ is only the start of a path, to which class and layer are added, as in
  // Bed/Frac_1(3). Bed/D55 is never written, so looking it up must fail. In the last case the
  // classes of 0.001 and 0.002 lie at least 50 times below the D10 of 0.1, so they cannot take up
  // the 0.8 of the distribution that the message asks for.
  const Case cases[] = {
      {"no grain size", "CALC_SEDIMENT_TRANSPORT ON\n", "\nERROR: No sediment grain size specified\n"},
      {"fractions that do not add up",
       "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYERS_MAX_NUMBER 5\n"
       "BED_FRACTIONAL_COMPOSITION_DATASET bed.h5 Bed/Frac_\n",
       "\nERROR: Invalid size class fractions in dataset\n"},
      {"thickness dataset of another grid",
       "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 1 1\n"
       "BED_LAYER_THICKNESS_DATASET bed.h5 Bed/Short\n",
       "   Values in the dataset:           6  Cells of the grid:          24\n"},
      {"missing percentile dataset",
       "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\nD50_DATASET bed.h5 Bed/D55\nSEDIMENT_STANDARD_DEVIATION 1.5\n",
       "ERROR: Could not find percentile dataset\n"},
      {"percentiles the classes do not cover",
       "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.001 0.002\nBED_LAYER_BEGIN\n  D10_DATASET bed.h5 Bed/D10\n"
       "  D50_DATASET bed.h5 Bed/D50\n  D90_DATASET bed.h5 Bed/D90\nBED_LAYER_END\n",
       "\nERROR: Sum of fractions is less than 0.8\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDir dir;
    // Five layers match the BED_LAYERS_MAX_NUMBER 5 of the fraction case. Each fraction is valid
    // by itself, but in each cell the two classes add up to 0.5 + 0.6 = 1.1, and it is this sum
    // that has to be refused.
    for (int l = 1; l <= 5; ++l) {
      bed_dataset(dir, "Bed/Frac_1(" + std::to_string(l) + ")", std::vector<float>(24, 0.5f));
      bed_dataset(dir, "Bed/Frac_2(" + std::to_string(l) + ")", std::vector<float>(24, 0.6f));
    }
    // Six values against the 24 cells of the grid, the two numbers the expected message sets side
    // by side.
    bed_dataset(dir, "Bed/Short", std::vector<float>(6, 0.1f));
    bed_dataset(dir, "Bed/D10", std::vector<float>(24, 0.1f));
    bed_dataset(dir, "Bed/D50", std::vector<float>(24, 0.2f));
    bed_dataset(dir, "Bed/D90", std::vector<float>(24, 0.4f));
    const auto result = run_program(qel_program(), {example_with(dir, c.cards)});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.lines), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.lines), std::string::npos);
  }
}

// Three runs of the whole program check the section for sediment off, for a single size and for
// several classes. The exact text of the section is the subject of test_sediment_report.cpp; here
// the numbers come from real cards.
TEST(SedimentProgram, SettingsSectionInTheDiagnosticFile) {
  {
    qel::test::TempDir dir;
    // No sediment card at all: the section must still appear, and OFF must be the default.
    const auto result = run_program(qel_program(), {example_with(dir, "")});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("\nSediment Transport:             OFF\n"), std::string::npos);
  }
  {
    qel::test::TempDir dir;
    const auto result = run_program(qel_program(), {example_with(dir, "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n")});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    // Soulsby settling of 0.2 mm quartz in sea water at the default viscosity.
    const double nu = 1.1812e-6, g = (2650.0 / 1025.0 - 1.0) * 9.81, d = 2e-4;
    // `g` already holds the submerged gravity, (2650 / 1025 - 1) * 9.81 = 15.55, so ds is the
    // dimensionless grain size d * (g / nu^2)^(1/3), here about 4.47.
    const double ds = d * std::cbrt(g) / std::pow(nu, 2.0 / 3.0);
    // 107.3296 is 10.36 squared, so the velocity goes to 0 with the grain size. With ds cubed at
    // about 89.2 the root is about 14.17 and ws about 0.0225 m/s.
    const double ws = nu / d * (std::sqrt(107.3296 + 1.049 * ds * ds * ds) - 10.36);
    char line[64];
    // The same width and decimals as the report's field; a plain conversion to text would lose the
    // leading blanks that the search below includes.
    std::snprintf(line, sizeof line, "%10.4f", ws);
    const std::string section = "\nSediment Transport:             ON\n  Transport Model:              NET\n"
                                "  Transport Capacity Formula:   LUND-VRAX\n  Timing\n";
    const size_t at = diag.find(section);
    // An assertion that stops the test, because `at` is the start of the searches and of the
    // substr below, and substr throws when its start lies past the end of the text.
    ASSERT_NE(at, std::string::npos) << diag;
    EXPECT_NE(diag.find("    Charactestic Diameter:      0.200   mm\n    Fall Velocity:          " + std::string(line) + " m/s\n", at),
              std::string::npos);
    const size_t end = diag.find("    Maximum transport iterations: 20\n", at);
    EXPECT_NE(end, std::string::npos);
    // The piece compared runs from the heading up to, but not including, the line on the maximum
    // iterations. It is cut from the diagnostic file, so the console is held to the full text
    // between the two and not just to the lines pinned above.
    EXPECT_EQ(result.output.find(diag.substr(at, end - at)) != std::string::npos, true) << "the console holds the same section";
  }
  {
    qel::test::TempDir dir;
    // The shares 2, 3 and 5 add up to 10, so the third class holds 5 / 10 = 50 percent, the last
    // number of the row checked below.
    const auto result = run_program(qel_program(), {example_with(dir, "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\n"
                                                                       "BED_LAYERS_MAX_NUMBER 5\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 2 3 5\n")});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("  Number of Bed Layers:          5\n   Bed Layer:  1\n"), std::string::npos) << diag;
    // The cards describe no layer by itself, so the deepest of the five is listed with no
    // thickness method of its own.
    EXPECT_NE(diag.find("   Bed Layer:  5\n    Layer Thickness Method:     NONE\n"), std::string::npos);
    char row[128];
    // The row of class 3. Its lower bound is the geometric mean of 0.2 and 0.4, sqrt(0.08) =
    // 0.283. The coarsest class has no neighbour above, so its upper bound mirrors the lower one
    // about the diameter: 0.4 * 0.4 / 0.283 = 0.566.
    std::snprintf(row, sizeof row, "   %5d  %8.3f  %8.3f  %8.3f       %8.2f\n", 3, std::sqrt(0.08), 0.4 * 0.4 / std::sqrt(0.08), 0.4, 50.0);
    EXPECT_NE(diag.find(row), std::string::npos) << row;
    EXPECT_NE(diag.find("    Maximum bed iterations:     10\n"), std::string::npos);
  }
}
