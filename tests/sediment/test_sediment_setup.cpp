// The sediment set-up on a 3 x 2 Cartesian fixture grid (6 active cells, 16
// with ghosts): single size, size classes and their properties, the initial
// bed, percentiles, hard bottom and the resolved options.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "sediment/bed_composition.h"
#include "sediment/grain_formulas.h"
#include "sediment_card_fixture.h"
#include "support/grid_fixtures.h"
#include "support/xmdf_fixture.h"

using namespace SED_DATA;
using qel::test::read_sediment_cards;
using qel::test::run_expecting_stop;

namespace {

// Drives the sediment set-up from text cards and checks the module's global arrays against values
// worked out here in double precision. A test sets flow or grid state and writes its datasets
// first, then has the cards parsed and PREPARE_SEDIMENT run, because the preparation reads that
// state and those datasets. Results are read straight from SED_DATA, whose arrays count from 1 and
// run on to ncellsd where ghost cells are included. The set-ups meant to fail run inside
// run_expecting_stop, and the diagnostic text shows which error ended them. A few tests skip the
// cards' route to a result and call the percentile and lognormal routines directly.
constexpr double kRw = 1025.0, kRs = 2650.0, kNu = 1.1812e-6;

// Gives the tests a known water, grid and run mode on top of the card fixture. These are globals
// shared with other code, so a test that needs another value must change it after SetUp and before
// prepare().
class SedimentSetup : public qel::test::SedimentCardTest {
 protected:
  void SetUp() override {
    SedimentCardTest::SetUp();
    qel::test::grid_cart_all_active();
    FLOW_DATA::rho_water = float(kRw);
    FLOW_DATA::visc_kin = float(kNu);
    FLOW_DATA::tscheme = 1;
    FLOW_DATA::rampdur = 0.0f;
    // Mode 2 is the run with flow only. The constant-wave test relies on starting here, since it
    // expects the set-up to move the mode on to 5.
    STEER_DATA::run_mode = 2;
    GRID_DATA::grid_file = diag.dir().file("grid.h5");
  }
  void TearDown() override {
    // The run mode is global and outlives the test, so it goes back to 3 whatever a test or the
    // set-up made of it.
    STEER_DATA::run_mode = 3;
    SedimentCardTest::TearDown();
  }
  // A scalar dataset of the 6 cells (input order) in the fixture's grid file.
  void dataset(const std::string& path, const std::vector<float>& values) {
    // One time (0.0) with one row of values. Cards that give a path without a file name, such as
    // D50_DATASET Bed/D50, find it because it lies in the file that grid_file names.
    qel::test::write_dataset(GRID_DATA::grid_file, qel::test::scalar_dataset(path, {0.0}, {values}));
  }
  // Reads the cards, then runs the set-up on what they left in the module. The check on the reader
  // does not end the test, so the set-up runs even after a card was refused. Datasets named by the
  // cards must be written before this call.
  void prepare(const std::string& cards) {
    EXPECT_TRUE(read_sediment_cards(cards).empty());
    PREPARE_SEDIMENT();
  }
};

// Dimensionless grain diameter, d (g')^(1/3) / nu^(2/3), with g' the submerged gravity (s - 1) g.
// It is worked out in double, apart from the module's own single-precision value. For d = 2e-4 m,
// g' is 15.55 m/s^2 and the result is about 4.47.
double dstar_of(double d) {
  const double g = (kRs / kRw - 1.0) * 9.81;
  return d * std::cbrt(g) / std::pow(kNu, 2.0 / 3.0);
}

}  // namespace

TEST_F(SedimentSetup, SingleSizeBed) {
  // The card is in millimetres and the arrays are in metres, so 0.2 becomes 2e-4. With no other
  // percentile given, d90 comes out at 2.5 times d50.
  prepare("SEDIMENT_GRAIN_SIZE 0.2\n");
  const int ncd = GRID_DATA::ncellsd;
  EXPECT_TRUE(single_size);
  // The loop runs to ncellsd, so the ghost cells must carry the grain size too.
  for (int i = 1; i <= ncd; ++i) {
    EXPECT_FLOAT_EQ(d50(i), 2e-4f);
    EXPECT_FLOAT_EQ(d90(i), 5e-4f);
  }
  EXPECT_EQ(pbk.size(1), ncd);
  EXPECT_EQ(pbk.size(2), 1);
  EXPECT_EQ(pbk.size(3), 1);
  EXPECT_EQ(pbk(ncd, 1, 1), 1.0f);
  // These stay unallocated because one size needs no class limits or layer thicknesses and the
  // two-level scheme needs no older time level. Code that reads them has to ask first.
  EXPECT_FALSE(diamlim.allocated());
  EXPECT_FALSE(db.allocated());
  EXPECT_FALSE(logdiamlim.allocated());
  EXPECT_FALSE(ctk2.allocated());
  EXPECT_FALSE(btk2.allocated());
  EXPECT_FALSE(ltot.allocated());
  // Settling (Soulsby, clear water) and threshold (Soulsby) of the class.
  const double d = 2e-4, ds = dstar_of(d);
  // With a dimensionless diameter of 4.47 the root is about 14.17, which gives a fall velocity
  // near 0.0225 m/s.
  const double ws = kNu / d * (std::sqrt(107.3296 + 1.049 * ds * ds * ds) - 10.36);
  // For the same grain the two terms are about 0.0472 and 0.0047, so the threshold is near 0.0519.
  // The next check but one turns it into a stress of roughly 0.165 N/m^2.
  const double theta = 0.3 / (1 + 1.2 * ds) + 0.055 * (1 - std::exp(-0.02 * ds));
  EXPECT_NEAR(wsfall(1), ws, ws * 2e-4);
  EXPECT_NEAR(shields_cr(1), theta, theta * 1e-4);
  EXPECT_NEAR(taucr(1), theta * d * 9.81 * (kRs - kRw), 1e-4 * taucr(1));
  EXPECT_NEAR(gred, (kRs / kRw - 1) * 9.81, 1e-5);
  // Resolved options.
  EXPECT_EQ(hidexp_form, 3);
  EXPECT_FLOAT_EQ(hidexp_coef, 1.0f);  // LUND-VRAX
  EXPECT_EQ(bedslope_form, 0);
  // The angle of repose is held as its tangent, about 0.625 for 32 degrees, not as an angle.
  EXPECT_NEAR(repose_angle, std::tan(32.0 * M_PI / 180.0), 1e-6);
  EXPECT_EQ(varsigma(ncd, 1), 1.0f);
  EXPECT_EQ(class_label(1), "01");
  EXPECT_EQ(class_label(20), "20");
  // -999 marks a cell without a hard bottom; here no hard bottom was given.
  EXPECT_EQ(hardzb(ncd), -999.0f);
  EXPECT_EQ(btk(1, 1), 0.3f);
  EXPECT_EQ(bsk(1, 1), 0.3f);
  EXPECT_EQ(rsk(1, 1), 1.0f);
  EXPECT_EQ(alphat(ncd), 1.0f);
  EXPECT_EQ(zb1(3), GRID_DATA::zb(3));
  EXPECT_EQ(mix_coef, 0.0f);
  EXPECT_EQ(prof_table.size(1), 120);
}

TEST_F(SedimentSetup, ThreeLevelSchemeAndOptionArrays) {
  // The scheme has to be set before prepare(), which decides from it whether the older-level
  // arrays ctk2 and btk2 exist.
  FLOW_DATA::tscheme = 2;
  prepare("SEDIMENT_GRAIN_SIZE 0.3\nTRANSPORT_FORMULA WU\nADAPTATION_LENGTH_TOTAL -1\n"
          "SEDIMENT_CONSTANT_MIX_COEFF 0.05\nWAVE_INDUCED_SED_TRANS ON\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5\n"
          "CALC_MORPH_DURING_RAMP OFF\n");
  EXPECT_TRUE(ctk2.allocated());
  EXPECT_EQ(btk2(4, 1), 0.5f);
  // The exposure coefficient follows the transport formula: 0.6 with WU, against 1.0 in the
  // single-size test, which names no formula.
  EXPECT_FLOAT_EQ(hidexp_coef, 0.6f);
  EXPECT_EQ(lbed(1), 10.0f);
  EXPECT_EQ(lsus(1), 10.0f);
  EXPECT_EQ(ltot(1), -1.0f);  // the card's value; the step derives the length from lbed and lsus
  EXPECT_EQ(schmidt, 1.0e25f);
  EXPECT_EQ(mix_coef, 0.05f);
  EXPECT_FALSE(wave_sed_on);  // no waves in a flow-only run
  EXPECT_FALSE(qwsk.allocated());
  // Passes when either half is false: the table may exist as long as no concentration profile is
  // chosen.
  EXPECT_FALSE(prof_table.allocated() && conc_profile > 0);
}

TEST_F(SedimentSetup, SingleSizeFromAD50Dataset) {
  // Six different sizes, so that a value taken from the wrong cell or a single mean spread over
  // the grid would show.
  dataset("Bed/D50", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  prepare("D50_DATASET Bed/D50\n");
  EXPECT_TRUE(d50_var_on);
  EXPECT_TRUE(d50_size_on);
  EXPECT_FLOAT_EQ(d50(6), 6e-4f);
  EXPECT_FLOAT_EQ(d90(6), 1.5e-3f);
  EXPECT_NEAR(sed_class(1).diameter, 0.35f, 1e-6f);  // mean of the cells, mm
  EXPECT_EQ(hidexp_form, 2);                         // Parker for a varying D50
}

TEST_F(SedimentSetup, ConstantSizeIgnoresAD50DatasetQuietly) {
  dataset("Bed/D50", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  // Both cards are given on purpose: the constant size wins, the cells do not vary, and the
  // dataset is dropped without a warning.
  prepare("CONSTANT_GRAIN_SIZE 0.25\nD50_DATASET Bed/D50\n");
  EXPECT_FALSE(d50_var_on);
  EXPECT_FLOAT_EQ(d50(2), 2.5e-4f);
  EXPECT_EQ(diag.text().find("WARNING"), std::string::npos);
}

TEST_F(SedimentSetup, ThreeClassesFromAFractionList) {
  // The fractions 2, 3, 5 do not add up to one; the set-up divides them by their sum, 10.
  prepare("SEDIMENT_SIZE_CLASS_DIAMETERS 3 0.1 0.2 0.4\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 2 3 5\n"
          "BED_LAYER_MIN_THICKNESS 0.01\nBED_LAYER_MAX_THICKNESS 0.015\n");
  EXPECT_FALSE(single_size);
  ASSERT_EQ(nlay, 5);
  // The card asked for a maximum of 0.015 m, yet 0.02 m is what the set-up uses with a minimum of
  // 0.01 m.
  EXPECT_FLOAT_EQ(lay_thick_max, 0.02f);
  EXPECT_FLOAT_EQ(lay_thick_ref, 0.025f);
  // Inner bounds are the geometric means of neighbouring diameters, sqrt(0.1 x 0.2) = 0.141 and
  // sqrt(0.2 x 0.4) = 0.283 mm. The outer ones mirror them, d^2 / bound, giving 0.071 and 0.566
  // mm, so that a diameter is the geometric mean of its own two bounds.
  const double b[4] = {0.1 * 0.1 / std::sqrt(0.02), std::sqrt(0.02), std::sqrt(0.08), 0.4 * 0.4 / std::sqrt(0.08)};
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(diamlim(k), b[k - 1] / 1000.0, 1e-9) << k;
  EXPECT_FLOAT_EQ(diam(2), 2e-4f);
  EXPECT_NEAR(logdiamlim(2), std::log(std::sqrt(0.02) / 1000.0), 1e-5);
  const float want[3] = {0.2f, 0.3f, 0.5f};
  for (int l = 1; l <= 5; ++l) {
    EXPECT_EQ(bed_layer(l).comp_method, 4) << l;
    for (int k = 1; k <= 3; ++k) {
      EXPECT_FLOAT_EQ(pbk(GRID_DATA::ncellsd, k, l), want[k - 1]) << l << "," << k;
      EXPECT_FLOAT_EQ(bed_layer(l).fractions(k), want[k - 1]) << l;  // the copied list
    }
  }
  EXPECT_EQ(pbk1(2, 3), 0.5f);
  // d50: cumulative 0.2, 0.5 -> the 50th percentile is the top of class 2.
  EXPECT_NEAR(d50(1), std::sqrt(0.08) / 1000.0, 1e-8);
  // Layer 1 without a thickness takes the maximum; the others copy it.
  EXPECT_FLOAT_EQ(db(1, 1), 0.02f);
  EXPECT_FLOAT_EQ(db(GRID_DATA::ncellsd, 5), 0.02f);
  // perc_index gives a position counted from 1, while perc_on is a vector counted from 0, hence
  // the minus one.
  EXPECT_TRUE(perc_on[static_cast<size_t>(perc_index[90] - 1)]);
  EXPECT_TRUE(dzbk.allocated());
  EXPECT_EQ(pbkstar(1, 1), 0.0f);
}

TEST_F(SedimentSetup, ClassesByLimitsAndGivenThresholds) {
  prepare("SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER_LIMITS 0.125 0.25\n DIAMETER 0.177\n DIAMETER_LIMITS 0.125 0.25\n"
          " CRITICAL_SHEAR_STRESS 0.2\n FALL_VELOCITY WU\nSEDIMENT_SIZE_CLASS_END\n"
          "SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER 0.5\n SHIELDS_PARAMETER 0.04\n FALL_VELOCITY 0.05\nSEDIMENT_SIZE_CLASS_END\n"
          "SEDIMENT_SIZE_CLASS_FRACTIONS 2 1 1\nBED_LAYERS_THICKNESS 2 0.1 0.3\nBED_LAYER_THICKNESS_INPUT LAYER_THICKNESS\n");
  // The limits override the DIAMETER of 0.177 mm: their geometric mean is 0.17678 mm, and the
  // tolerance of 1e-9 m is tight enough to tell the two apart.
  EXPECT_NEAR(diam(1), std::sqrt(0.125 * 0.25) / 1000.0, 1e-9);
  EXPECT_NEAR(diamlim(1), 0.125e-3, 1e-10);
  EXPECT_NEAR(diamlim(2), 0.25e-3, 1e-10);
  const double d1 = std::sqrt(0.125 * 0.25) / 1000.0;
  // A class given by its critical stress gets its Shields number by inverting the relation: 0.2 /
  // (1.7678e-4 x 9.81 x 1625) is about 0.071. Class 2 goes the other way, from 0.04 to about 0.319
  // N/m^2.
  EXPECT_NEAR(shields_cr(1), 0.2 / (d1 * 9.81 * (kRs - kRw)), 1e-4 * shields_cr(1));
  EXPECT_FLOAT_EQ(taucr(1), 0.2f);
  EXPECT_NEAR(taucr(2), 0.5e-3 * 9.81 * (kRs - kRw) * 0.04, 1e-4 * taucr(2));
  EXPECT_EQ(wsfall(2), 0.05f);
  // Compares with the module's own function, so this shows that the class uses the WU formula, not
  // that the formula's numbers are right.
  EXPECT_FLOAT_EQ(wsfall(1), FALL_VELOCITY_WU(0.7f, diam(1), dstar(1)));
  // Thickness list 0.1, 0.3 taken by LAYER_THICKNESS: deeper layers copy the last.
  EXPECT_FLOAT_EQ(db(1, 1), 0.1f);
  EXPECT_FLOAT_EQ(db(1, 2), 0.3f);
  EXPECT_FLOAT_EQ(db(1, 5), 0.3f);
}

TEST_F(SedimentSetup, CompositionMethodFromThePercentileDatasets) {
  // The local d50 hides the module's array of the same name within this test.
  const std::vector<float> d16 = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, d50 = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f},
                           d84 = {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f};
  dataset("Bed/D16", d16);
  dataset("Bed/D50", d50);
  dataset("Bed/D84", d84);
  prepare("MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYER_BEGIN\n D16_DATASET Bed/D16\n D50_DATASET Bed/D50\n"
          " D84_DATASET Bed/D84\nBED_LAYER_END\n");
  EXPECT_EQ(bed_layer(1).comp_method, 2);
  int flagged = 0;
  // Counts over the whole table, so a percentile flagged beyond the three given ones would fail
  // the test too.
  for (bool f : perc_on) flagged += f ? 1 : 0;
  EXPECT_EQ(flagged, 3);
  // sigma_g = sqrt(0.4 / 0.1) = 2 about the middle class: symmetric fractions.
  EXPECT_NEAR(pbk(1, 1, 1), pbk(1, 3, 1), 1e-6);
  EXPECT_NEAR(pbk(1, 1, 1) + pbk(1, 2, 1) + pbk(1, 3, 1), 1.0, 1e-6);
  EXPECT_EQ(bed_layer(5).comp_method, 2);  // copied down
}

TEST_F(SedimentSetup, PercentilesWithTwoClassesAtTheGivenDiameters) {
  // Bounds exactly at D10, D50 and D90: 0 % (no interval), 50 % and 90 %
  // finer; the fractions 0.5 and 0.4 normalised to 5/9 and 4/9.
  dataset("Bed/D10", std::vector<float>(6, 0.1f));
  dataset("Bed/D50", std::vector<float>(6, 0.2f));
  dataset("Bed/D90", std::vector<float>(6, 0.4f));
  prepare("SEDIMENT_SIZE_CLASS_LIMITS 3 0.1 0.2 0.4\nBED_LAYER_BEGIN\n D10_DATASET Bed/D10\n D50_DATASET Bed/D50\n"
          " D90_DATASET Bed/D90\nBED_LAYER_END\n");
  // D10, D50 and D90 select method 6, where D16, D50 and D84 select method 2.
  EXPECT_EQ(bed_layer(1).comp_method, 6);
  EXPECT_NEAR(pbk(3, 1, 1), 5.0 / 9.0, 1e-6);
  EXPECT_NEAR(pbk(3, 2, 1), 4.0 / 9.0, 1e-6);
  EXPECT_EQ(nperc_given, 3);
}

TEST_F(SedimentSetup, PercentileFunction) {
  prepare("SEDIMENT_SIZE_CLASS_DIAMETERS 3 0.1 0.2 0.4\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 0 1 0\n");
  qel::Array1<float> d(GRID_DATA::ncellsd);
  // A value no percentile can take, so that cells the function leaves alone can be recognised at
  // the end.
  d.fill(-5.0f);
  SEDPERCENTILE(0, d);
  // The 0th and 100th percentiles are the outermost class limits, even though the first and last
  // classes are empty here.
  EXPECT_FLOAT_EQ(d(1), diamlim(1));
  SEDPERCENTILE(100, d);
  EXPECT_FLOAT_EQ(d(1), diamlim(4));
  SEDPERCENTILE(25, d);  // one class holds everything: w = 0.75
  // Interpolation is in the logarithm of the diameter. A quarter of the way through class 2, from
  // 0.1414 to 0.2828 mm, lies 0.1414 x 2^0.25 = 0.168 mm.
  EXPECT_NEAR(d(2), std::pow(double(diamlim(2)), 0.75) * std::pow(double(diamlim(3)), 0.25), 1e-9);
  EXPECT_EQ(d(GRID_DATA::ncellsd), -5.0f);  // ghost cells untouched
}

TEST_F(SedimentSetup, HardBottom) {
  // zb of the fixture is -1 .. -6; depths: none, above the bed (2 at zb -3? no: cell 2 zb -2),
  // 0.5 mm above the bed, below the bed.
  dataset("Bed/Hard", {-999.0f, 1.5f, 2.9995f, 5.0f, -999.0f, 7.0f});
  prepare("SEDIMENT_GRAIN_SIZE 0.2\nHARDBOTTOM_DATASET Bed/Hard\n");
  EXPECT_TRUE(hardbot_on);
  // Four of the six cells hold something other than -999. Depths are positive downwards, so an
  // accepted depth of 5 becomes an elevation of -5.
  EXPECT_EQ(nhard, 4);
  EXPECT_EQ(hardzb(1), -999.0f);
  EXPECT_FLOAT_EQ(hardzb(2), -2.0f);  // 1.5 m depth above a 2 m bed: moved to the bed, with a warning
  EXPECT_FLOAT_EQ(hardzb(3), -3.0f);  // 0.5 mm above: moved quietly
  EXPECT_FLOAT_EQ(hardzb(4), -5.0f);
  EXPECT_FLOAT_EQ(hardzb(6), -7.0f);
  // The list holds cell numbers and leaves out cells without a hard bottom, so its first entry is
  // cell 2.
  EXPECT_EQ(hard_cells(1), 2);
  const std::string text = diag.text();
  EXPECT_NE(text.find("WARNING: Specified hard bottom above bed elevation\n   Cell:            2\n"), std::string::npos);
  EXPECT_EQ(text.find("Cell:            3"), std::string::npos);

  // A second set-up in one test needs the module reset first; otherwise the hard bottom found
  // above could still be there.
  qel::test::fresh_sediment_module();
  dataset("Bed/None", std::vector<float>(6, -999.0f));
  prepare("SEDIMENT_GRAIN_SIZE 0.2\nHARDBOTTOM_DATASET Bed/None\n");
  // A dataset with no hard cell at all turns the option off again, although the card asked for it.
  EXPECT_FALSE(hardbot_on);
  EXPECT_EQ(nhard, 0);
}

TEST_F(SedimentSetup, FatalSetups) {
  // One set-up that must stop: its cards, the values for Bed/X (empty when no dataset is to be
  // written) and a piece of the expected message.
  struct Case { std::string cards; std::vector<float> values; const char* line; };
  const Case cases[] = {
      {"SEDIMENT_FALL_VELOCITY 0.01\nBED_LAYERS_MAX_NUMBER 1\n", {}, "ERROR: No sediment grain size specified"},
      {"CALC_SEDIMENT_TRANSPORT ON\n", {}, "ERROR: No sediment grain size specified"},
      {"SEDIMENT_SIZE_CLASS_NUMBER 3\nBED_COMPOSITION_INPUT D50_SIGMA\n", {}, "ERROR: Cannot determine sediment size class diameters"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_NUMBER 3\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n", {},
       "ERROR: Missing grain size for\n   Size class:            3"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\n", {}, "ERROR: Bed composition for first layer must be specified"},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER 0.2\n FALL_VELOCITY 0.02\n FALL_VELOCITY_FORMULA X\nSEDIMENT_SIZE_CLASS_END\n"
       "SEDIMENT_SIZE_CLASS_BEGIN\n DIAMETER 0.3\n CRITICAL_SHEAR_STRESS -1\nSEDIMENT_SIZE_CLASS_END\n"
       "SEDIMENT_SIZE_CLASS_FRACTIONS 2 1 1\n", {}, "ERROR: Problem specifying incipient motion"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYER_BEGIN\n D50_DATASET Bed/X\n D84_DATASET Bed/X\nBED_LAYER_END\n", {},
       "ERROR: Invalid number of input percentile diameter datasets for\n   Bed Layer:            1"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYER_BEGIN\n D50_DATASET Bed/X\nBED_LAYER_END\n", {},
       "ERROR: Could not determine bed layer composition mode for"},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYER_BEGIN\n D50_DATASET Bed/Missing\n SIGMA 1.5\nBED_LAYER_END\n", {},
       "ERROR: Could not find percentile dataset\n       File: "},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYER_BEGIN\n D50_DATASET Bed/X\n SIGMA 1.5\nBED_LAYER_END\n",
       {0.2f, 0.2f, 0.0f, 0.2f, 0.2f, 0.2f}, "ERROR: Invalid value in sediment dataset"},
      // Bounds far below every percentile diameter: the classes cover nothing.
      {"MULTIPLE_GRAIN_SIZES 2 0.001 0.002\nBED_LAYER_BEGIN\n D10_DATASET Bed/X\n D50_DATASET Bed/Y\n D90_DATASET Bed/Z\n"
       "BED_LAYER_END\n", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
       "ERROR: Sum of fractions is less than 0.8\n Cell i=           1, Bed Layer j=           1"},
      // Refused where it is read, naming the value.
      {"SEDIMENT_GRAIN_SIZE 0.2\nADAPTATION_TIME_TOTAL 0\n", {},
       "ERROR: Invalid value for card: ADAPTATION_TIME_TOTAL\n   Value:   0.0000000E+00\n"},
      {"SEDIMENT_GRAIN_SIZE 0.2\nADAPTATION_LENGTH_TOTAL -2\nADAPTATION_METHOD_SUSPENDED CONSTANT_ALPHA\n"
       "ADAPTATION_COEFFICIENT_SUSPENDED 0\n", {}, "ERROR: Invalid adaptation setting of card: ADAPTATION_COEFFICIENT_SUSPENDED"},
      {"SEDIMENT_GRAIN_SIZE 0.2\nADAPTATION_METHOD_TOTAL SPATIAL_LENGTH\nADAPTATION_LENGTH_DATASET " + GRID_DATA::grid_file +
           " Bed/X\n",
       {10.0f, 10.0f, 0.0f, 10.0f, 10.0f, 10.0f}, "ERROR: Invalid value in sediment dataset\n  File: "},
  };
  for (const auto& c : cases) {
    if (!c.line) continue;
    SCOPED_TRACE(c.cards);
    // A diagnostic file for this case alone, so that a message left by an earlier case cannot
    // satisfy the search.
    qel::test::DiagFileScope scope;
    qel::ConsoleCapture capture;
    // The case before stopped part-way through, so the module has to be reset before new cards are
    // read.
    qel::test::fresh_sediment_module();
    if (!c.values.empty()) {
      dataset("Bed/X", c.values);
      // Bed/Y and Bed/Z are 2 and 4 times Bed/X, which keeps the diameters rising with the
      // percentile. In the case with uniform values D10, D50 and D90 are 1, 2 and 4 mm, far above
      // the classes of 0.001 and 0.002 mm.
      std::vector<float> y(c.values), z(c.values);
      for (float& v : y) v *= 2.0f;
      for (float& v : z) v *= 4.0f;
      dataset("Bed/Y", y);
      dataset("Bed/Z", z);
    }
    EXPECT_EQ(run_expecting_stop([&] { prepare(c.cards); }), 1);
    EXPECT_NE(scope.text().find(c.line), std::string::npos) << scope.text();
  }
}

TEST_F(SedimentSetup, DatasetForAnotherGrid) {
  // Three values for a grid of six cells, written without the helper because the helper is meant
  // for full-size sets.
  qel::test::write_dataset(GRID_DATA::grid_file, qel::test::scalar_dataset("Bed/D50", {0.0}, {{0.2f, 0.2f, 0.2f}}));
  EXPECT_EQ(run_expecting_stop([&] { prepare("D50_DATASET Bed/D50\n"); }), 1);
  EXPECT_NE(diag.text().find("   Values in the dataset:           3  Cells of the grid:           6"), std::string::npos)
      << diag.text();
}

TEST_F(SedimentSetup, FractionDatasetsMustAddUpToOne) {
  for (int l = 1; l <= 5; ++l) {
    // The name is the card's prefix followed by the class number, with the layer number in
    // brackets: Bed/Frac_2(3) is class 2 in layer 3.
    dataset("Bed/Frac_1(" + std::to_string(l) + ")", std::vector<float>(6, 0.25f));
    // Only layer 3 is wrong, 0.25 + 0.5 = 0.75, so the message must name that layer and not just
    // the first one read.
    dataset("Bed/Frac_2(" + std::to_string(l) + ")", std::vector<float>(6, l == 3 ? 0.5f : 0.75f));
  }
  EXPECT_EQ(run_expecting_stop([&] {
              prepare("MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYERS_MAX_NUMBER 5\nBED_FRACTIONAL_COMPOSITION_DATASET " +
                      GRID_DATA::grid_file + " Bed/Frac_\n");
            }),
            1);
  EXPECT_NE(diag.text().find("ERROR: Invalid size class fractions in dataset"), std::string::npos);
  EXPECT_NE(diag.text().find("Bed layer:           3"), std::string::npos) << diag.text();
}

TEST_F(SedimentSetup, FractionDatasetsWithoutTheDeepestLayer) {
  for (int l = 1; l <= 4; ++l) {
    // The fractions differ from layer to layer, 0.1 to 0.4 for class 1, which shows that layer 5
    // took its values from layer 4 and not from another.
    dataset("Bed/Frac_1(" + std::to_string(l) + ")", std::vector<float>(6, 0.1f * l));
    dataset("Bed/Frac_2(" + std::to_string(l) + ")", std::vector<float>(6, 1.0f - 0.1f * l));
  }
  // The card marks the layers that exist: five of them.
  prepare("MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nBED_LAYERS_MAX_NUMBER 5\nBED_FRACTIONAL_COMPOSITION_DATASET " +
          GRID_DATA::grid_file + " Bed/Frac_\n");
  EXPECT_FLOAT_EQ(pbk(2, 1, 3), 0.3f);
  EXPECT_FLOAT_EQ(pbk(2, 1, 5), 0.4f);  // copied from layer 4
}

TEST_F(SedimentSetup, LognormalFractionsAreSymmetricAboutTheMedian) {
  const int n = 5;
  qel::Array1<float> diam5(n), lim(n + 1), d50v(GRID_DATA::ncellsd);
  // Diameters of 0.05, 0.1, 0.2, 0.4 and 0.8 mm, with the median at the middle class and the
  // limits half a doubling to either side.
  for (int k = 1; k <= n; ++k) diam5(k) = 0.2f * std::pow(2.0f, float(k - 3));
  for (int b = 1; b <= n + 1; ++b) lim(b) = 0.2f * std::pow(2.0f, float(b) - 3.5f);
  d50v.fill(0.2f);
  std::vector<float> out(static_cast<size_t>(GRID_DATA::ncellsd * n));
  FRACTIONS_FROM_D50_SIGMA(n, diam5, lim, d50v, 1.5f, out.data(), GRID_DATA::ncellsd);
  // Turns cell and class, both counted from 1, into a place in the flat buffer, where the cells of
  // one class lie together. With 16 cells, f(1, 2) is out[16].
  auto f = [&](int i, int k) { return out[static_cast<size_t>((i - 1) + GRID_DATA::ncellsd * (k - 1))]; };
  // The density is weighted by the class width, which doubles from class to
  // class: fraction k / fraction (6-k) = width k / width (6-k) x pdf ratio.
  double sum = 0;
  for (int k = 1; k <= n; ++k) sum += f(1, k);
  EXPECT_NEAR(sum, 1.0, 1e-6);
  for (int k = 1; k <= n; ++k) EXPECT_GT(f(1, k), 0.0f);
  const double s = std::log(1.5);
  // The lognormal density has x in its denominator, which cancels the growth of the class width
  // with the diameter; that is why the fractions come out symmetric.
  auto pdf = [&](double x) { return std::exp(-std::pow(std::log(x / 0.2) / s, 2) / 2) / (x * s * std::sqrt(2 * M_PI)); };
  for (int k = 1; k <= n; ++k) {
    double expected_num = pdf(diam5(k)) * (lim(k + 1) - lim(k));
    double total = 0;
    // The floor of 1e-20 does not act with these sizes: the smallest term, in the outer classes,
    // is about 2e-3.
    for (int j = 1; j <= n; ++j) total += std::max(pdf(diam5(j)) * (lim(j + 1) - lim(j)), 1e-20);
    EXPECT_NEAR(f(1, k), expected_num / total, 2e-6) << k;
  }
}

TEST_F(SedimentSetup, ClassBoundsFromALognormalDistribution) {
  // Every cell at 0.2 mm, sigma_g 1.5: the class diameters run from the 0.1 %
  // to the 98 % diameter of that one distribution, evenly in the logarithm.
  qel::Array1<float> d50v(GRID_DATA::ncellsd), bounds(6);
  d50v.fill(0.2f);
  CLASS_BOUNDS_FROM_LOGNORMAL(5, d50v, 1.5f, bounds);
  const double s = std::log(1.5), z001 = -3.090232, z98 = 2.053749;  // standard normal quantiles
  // Five diameters span four steps, here from about 0.057 to 0.46 mm. The bounds lie half a step
  // to either side of them, hence b - 1.5 below.
  const double lo = std::log(0.2) + z001 * s, hi = std::log(0.2) + z98 * s, step = (hi - lo) / 4;
  // To the accuracy of the closed-form inverse error function (about 0.01 in z).
  for (int b = 1; b <= 6; ++b) EXPECT_NEAR(std::log(bounds(b)), lo + (b - 1.5) * step, 1e-2) << b;
  // A 0.1 % diameter below 0.05 mm is raised to 0.05 mm.
  d50v.fill(0.06f);
  // With sigma_g 2 the 0.1 % diameter would be about 0.007 mm, so the lower limit acts. The first
  // class diameter is recovered as the geometric mean of its two bounds.
  CLASS_BOUNDS_FROM_LOGNORMAL(3, d50v, 2.0f, bounds);
  EXPECT_NEAR(std::sqrt(bounds(1) * bounds(2)), 0.05f, 1e-4f);
}

TEST_F(SedimentSetup, ConstantWavesInAFlowOnlyRun) {
  FLOW_DATA::h.allocate(GRID_DATA::ncellsd);
  // Depths of 0.5 to 3 m in the active cells and zero in the ghosts. They must be there before
  // prepare(), because the wave quantities are computed from them during the set-up.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::h(i) = i <= 6 ? 0.5f * i : 0.0f;
  prepare("SEDIMENT_GRAIN_SIZE 0.2\nCONSTANT_WAVE_HEIGHT 1.2\nCONSTANT_WAVE_PERIOD 8\nCONSTANT_WAVE_DIRECTION 30\n"
          "WAVE_INDUCED_SED_TRANS ON\n");
  using namespace WAVE_FIELD_DATA;
  EXPECT_EQ(STEER_DATA::run_mode, 5);
  EXPECT_TRUE(wave_sed_on);  // mode 5 is a run with waves for the sediment
  EXPECT_TRUE(qwsk.allocated());
  const double t = 8.0, dir = 30.0 * M_PI / 180.0;
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const double h = 0.5 * i;
    const double l0 = 9.81 * t * t / (2 * M_PI);
    // An explicit approximation to the wave length, with no iteration. The deep-water length for 8
    // s is about 99.9 m; at a depth of 3 m it shortens to about 42.6 m.
    const double len = l0 * std::pow(std::tanh(std::pow(2 * M_PI * h / l0, 0.75)), 0.66667);
    // The height is limited to 0.78 of the depth: cells 1 to 3 get 0.39, 0.78 and 1.17 m, and the
    // deeper ones keep the given 1.2 m.
    const double hgt = std::min(1.2, 0.78 * h);
    // The cap of 20 keeps sinh from overflowing in deep water; at these depths its argument stays
    // below 0.5.
    const double orb = M_PI * hgt / (t * std::sinh(std::min(2 * M_PI * h / len, 20.0)));
    const double tn = std::sqrt(h / 9.81);
    const double rep = 0.19 * (1 + std::tanh(1.34 - 7.76 * tn / t)) * hgt / tn;
    EXPECT_NEAR(Whgt(i), hgt, 1e-6);
    EXPECT_NEAR(Whgt2(i), hgt, 1e-6);
    EXPECT_EQ(Wper(i), 8.0f);
    EXPECT_NEAR(Wang(i), dir, 1e-6);
    EXPECT_NEAR(wunitx(i), std::cos(dir), 1e-6);
    EXPECT_NEAR(wunity(i), std::sin(dir), 1e-6);
    EXPECT_NEAR(Wlen(i), len, len * 1e-4);
    EXPECT_NEAR(Worb(i), orb, orb * 2e-4);
    EXPECT_NEAR(Worbrep(i), rep, rep * 2e-4);
    EXPECT_EQ(Wdiss(i), 0.0f);
    EXPECT_EQ(Wroller(i), 0.0f);
  }
  // A dry ghost cell has no waves, and no non-numbers.
  EXPECT_EQ(Worb(GRID_DATA::ncellsd), 0.0f);
  EXPECT_EQ(Worbrep(GRID_DATA::ncellsd), 0.0f);
  FLOW_DATA::h.deallocate();
}

TEST_F(SedimentSetup, ConstantWavesIgnoredInACoupledRun) {
  // Overrides the flow-only mode from SetUp. With mode 3 the waves come from the coupling, so the
  // card must change neither the mode nor pass unreported.
  STEER_DATA::run_mode = 3;
  prepare("SEDIMENT_GRAIN_SIZE 0.2\nCONSTANT_WAVE_HEIGHT 1.2\n");
  EXPECT_EQ(STEER_DATA::run_mode, 3);
  EXPECT_NE(diag.text().find("WARNING: Constant wave conditions ignored in a run with coupled waves\n"
                             "  Cards: CONSTANT_WAVE_HEIGHT, CONSTANT_WAVE_PERIOD, CONSTANT_WAVE_DIRECTION\n"),
            std::string::npos);
}
