// The sediment section of the start-up summary: golden texts written from
// the line list of the report, with the values formatted in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "SOLVER_DATA.h"
#include "sediment/sediment_cards.h"
#include "sediment_card_fixture.h"
#include "solver/solve.h"
#include "support/grid_fixtures.h"

using namespace SED_DATA;

namespace {

// Fixed-point field of width w with d decimals; asterisks when too wide.
std::string f(double v, int w, int d) {
  // The width given to snprintf is only a minimum: f(30, 8, 2) is padded to "   30.00", but a
  // longer number spills over. The size check below turns that into asterisks, as f(1234.5, 6, 2)
  // needs seven characters and becomes six asterisks.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  std::string s(buf);
  return static_cast<int>(s.size()) > w ? std::string(static_cast<size_t>(w), '*') : s;
}

// The integer counterpart of f, with the same rule for a number that does not fit: i(20, 3) gives
// " 20" and i(5000, 3) gives three asterisks.
std::string i(int v, int w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*d", w, v);
  std::string s(buf);
  return static_cast<int>(s.size()) > w ? std::string(static_cast<size_t>(w), '*') : s;
}

// The report as written to the diagnostic file and the console.
struct Report {
  std::string diag, console;
};

// The report reads global module variables, so a test works by setting them and then calling
// report(). single_class() gives the smallest complete state and three_classes() builds on it.
// Tests that loop over cases reset the sediment module and call single_class() again in each pass,
// since a value set by one case would otherwise show up in the next.
class SedimentReport : public qel::test::SedimentCardTest {
 protected:
  void SetUp() override {
    SedimentCardTest::SetUp();
    qel::test::grid_cart_all_active();  // 6 active cells
    // The solver defaults come first and the chosen settings after them, so that the defaults
    // cannot overwrite the solver type set below.
    SOLVER_DEFAULTS();
    // This one step of 30 s is what head() expects both for the transport and for the morphologic
    // time step.
    FLOW_DATA::dt = 30.0f;
    FLOW_DATA::tscheme = 1;
    // The weight is printed only with the three-level scheme, so under the scheme 1 set here it
    // must not appear in the report; ThreeClassesWithFractionListsGolden switches to scheme 2 and
    // expects it.
    FLOW_DATA::impl_weight = 0.5f;
    FLOW_DATA::adv_scheme = 5;  // HLPA
    DER_LIB::der_method = 2;    // CBGGCR
    SOLVER_DATA::solver_type = 4;  // GMRES
  }

  Report report() {
    // Both captures have to be in place before the report is written. The returned Report is
    // filled before the two are destroyed, so reading their text in the return statement is in
    // time.
    qel::test::DiagFileScope scope;
    qel::ConsoleCapture capture;
    REPORT_SEDIMENT_SETTINGS();
    return {scope.text(), capture.text()};
  }

  // One class of 0.2 mm, set by hand as the set-up leaves it.
  void single_class() {
    sed_on = true;
    nsed = 1;
    nlay = 1;
    diam.allocate(1);
    // Sizes are stored in metres and reported in millimetres: 2e-4 is printed as 0.200. The arrays
    // are allocated before use and count from 1.
    diam(1) = 2e-4f;
    wsfall.allocate(1);
    wsfall(1) = 0.025f;
    csf.allocate(1);
    csf(1) = 0.7f;
    shields_cr.allocate(1);
    shields_cr(1) = 0.05f;
    taucr.allocate(1);
    taucr(1) = 0.16f;
    // The angle is held as its tangent, about 0.625 for 32 degrees; 0.017453292 turns degrees into
    // radians. The report has to convert back, and the avalanching case expects 32.00 deg.
    repose_angle = std::tan(32.0f * 0.017453292f);
    // Form 0 is printed as NONE, and hiding form 3 as WU with the coefficient 1.00. options_tail()
    // relies on these choices, so a change here has to be made there too.
    bedslope_form = 0;
    hidexp_form = 3;
    hidexp_coef = 1.0f;
  }

  // Three classes in two layers: layer 1 by a fraction list, layer 2 copied,
  // with fractions that vary over the cells for the statistics.
  void three_classes() {
    // The single-class state is laid down first for the settings that both share; the size, the
    // counts and the class arrays are then replaced.
    single_class();
    single_size = false;
    nsed = 3;
    nlay = 2;
    const float d[3] = {1e-4f, 2e-4f, 4e-4f};
    // single_class() left these arrays with one element, so they must be given three before the
    // loop below writes to elements 2 and 3.
    for (qel::Array1<float>* a : {&diam, &wsfall, &csf, &shields_cr, &taucr}) a->allocate(3);
    diamlim.allocate(4);
    // Each class gets different values, so that a report which mixed up rows or columns would not
    // match: the Shields parameters are 0.05, 0.06 and 0.07, the critical stresses 0.1, 0.2 and
    // 0.3. Only the shape factor is the same for all three.
    for (int k = 1; k <= 3; ++k) {
      diam(k) = d[k - 1];
      wsfall(k) = 0.01f * k;
      csf(k) = 0.7f;
      shields_cr(k) = 0.04f + 0.01f * k;
      taucr(k) = 0.1f * k;
    }
    // Three classes have four bounds. Inner bounds are geometric means of neighbouring sizes,
    // sqrt(0.1 * 0.2) = 0.1414 mm; the outer ones mirror them, 0.1 * 0.1 / 0.1414 = 0.0707 mm.
    const float b[4] = {0.0707107e-3f, 0.1414214e-3f, 0.2828427e-3f, 0.5656854e-3f};
    for (int k = 1; k <= 4; ++k) diamlim(k) = b[k - 1];
    // Called once nlay is 2 and before a bed_layer record is touched, so that there is a record
    // for each of the two layers.
    GROW_BED_LAYERS();
    for (int l = 1; l <= 2; ++l) {
      // Composition method 4 is reported as SIZE_CLASS_FRACTIONS and thickness method 1 as
      // CONSTANT. The thicknesses are 0.1 and 0.2 m, so the two layer blocks can be told apart.
      bed_layer(l).comp_method = 4;
      bed_layer(l).thick_method = 1;
      bed_layer(l).thick = 0.1f * l;
      bed_layer(l).fractions.allocate(3);
      bed_layer(l).fractions(1) = 0.2f;
      bed_layer(l).fractions(2) = 0.3f;
      bed_layer(l).fractions(3) = 0.5f;
    }
    // The indices are cell, class and layer. Each cell starts with the fractions of the list, 0.2,
    // 0.3 and 0.5; the test of the summary table later replaces those of layer 1 in its six active
    // cells.
    pbk.allocate(GRID_DATA::ncellsd, 3, 2);
    for (int c = 1; c <= GRID_DATA::ncellsd; ++c)
      for (int l = 1; l <= 2; ++l) {
        pbk(c, 1, l) = 0.2f;
        pbk(c, 2, l) = 0.3f;
        pbk(c, 3, l) = 0.5f;
      }
  }
};

// The lines every report of a sediment run begins with, down to porosity.
std::vector<std::string> head(const char* model, const char* cap, bool classes) {
  // The empty first string becomes the blank line that sets the section apart. Time steps are in
  // seconds, the starting times in hours.
  std::vector<std::string> l = {"", "Sediment Transport:             ON", std::string("  Transport Model:              ") + model,
                                std::string("  Transport Capacity Formula:   ") + cap, "  Timing",
                                "    Transport Time Step:       " + f(30, 8, 2) + " sec",
                                "    Morphologic Time Step:     " + f(30, 8, 2) + " sec",
                                "    Morphology Starting Time:  " + f(0, 8, 2) + " hrs"};
  // A single size has no composition that could change, so this starting time is expected only
  // with several classes.
  if (classes) l.push_back("    Composition Starting Time: " + f(0, 8, 2) + " hrs");
  l.insert(l.end(), {"  Sediment Properties", "    Density:                   " + f(2650, 8, 2) + " kg/m^3",
                     "    Porosity:                 " + f(0.4, 6, 2) + " "});
  return l;
}

// The part of the report from the adaptation coefficient to the concentration profile, as it reads
// with the values of the fixture. It is shared by both golden tests, which differ here only in the
// hiding block.
std::vector<std::string> options_tail(bool hiding, bool multi) {
  std::vector<std::string> l = {"  Total-load Adaptation Coefficient", "    Method:                     CONSTANT_LENGTH",
                                "    Adaptation length:         " + f(10, 6, 2) + " m",
                                "  Hardbottom:                   OFF", "  Avalanching:                  OFF",
                                "  Scaling factors ", "    Suspended Load:           " + f(1, 6, 2),
                                "    Bed Load:                 " + f(1, 6, 2), "    Morphologic:              " + f(1, 6, 2),
                                "  Bed slope effects", "    Diffusion coefficient:    " + f(0.1, 6, 2),
                                "    Transport Correction:       NONE"};
  // Hiding and exposure describe how grains of different size affect each other, so the
  // single-size golden text goes without the block even though single_class() sets a hiding form.
  if (hiding) l.insert(l.end(), {"  Hiding and Exposure", "    Formulation                 WU",
                                 "    Coefficient:              " + f(1, 6, 2)});
  l.insert(l.end(), {"  Schmidt Number:             " + f(1, 6, 2), "  Inflow Condition:             CAPACITY",
                     "  Inflow Loading Factor:      " + f(1, 6, 2),
                     "  Concentration profile:        EXPONENTIAL", "   Note: Used for Total Load Correction Factor"});
  (void)multi;
  return l;
}

// The last lines of the report. The flags must agree with the module state: `three_level` with
// FLOW_DATA::tscheme 2, and `multi` with a run of several classes, which alone has a limit on the
// bed iterations.
std::vector<std::string> closing(bool multi, bool three_level) {
  std::vector<std::string> l = {"  Global Sediment Balance Log:  OFF", "  Numerical Methods",
                                "    Matrix Solver:              GMRES"};
  if (three_level) {
    l.push_back("    Temporal Scheme:            THREE-LEVEL");
    l.push_back("    Implicit Weighting Factor:  " + f(0.5, 6, 2));
  } else {
    l.push_back("    Temporal Scheme:            TWO-LEVEL");
  }
  l.insert(l.end(), {"    Advection Scheme:           HLPA", "    Spatial Derivative Scheme:  CBGGCR",
                     "    Maximum transport iterations:" + i(20, 3)});
  if (multi) l.push_back("    Maximum bed iterations:    " + i(10, 3));
  return l;
}

std::string joined(const std::vector<std::vector<std::string>>& parts) {
  std::string s;
  for (const auto& p : parts)
    for (const auto& line : p) s += line + "\n";
  return s;
}

}  // namespace

TEST_F(SedimentReport, SedimentOff) {
  // Nothing is set beforehand: with the module as the fixture leaves it, the section must shrink
  // to its heading, with no setting listed under it.
  const Report r = report();
  EXPECT_EQ(r.diag, "\nSediment Transport:             OFF\n");
  EXPECT_EQ(r.console, r.diag);
}

// The full text is compared, so an added, lost or reordered line fails as well as a wrong number.
// The capacity formula is not set, which makes LUND-VRAX the expected default.
TEST_F(SedimentReport, SingleSizeGolden) {
  single_class();
  const_size_on = true;
  const std::string expected = joined(
      {head("NET", "LUND-VRAX", false),
       {"    Charactestic Diameter:   " + f(0.2, 8, 3) + "   mm", "    Fall Velocity:          " + f(0.025, 10, 4) + " m/s",
        "    Corey Shape Factor:     " + f(0.7, 10, 4), "    Shields Parameter:      " + f(0.05, 10, 4),
        "    Critical Shear Stress:  " + f(0.16, 10, 4) + " Pa", "    Constant Grain Size Specified"},
       options_tail(false, false),
       {"  Variable D50:                 OFF"},
       closing(false, false)});
  const Report r = report();
  EXPECT_EQ(r.diag, expected);
  EXPECT_EQ(r.console, expected);
}

// The branches for one size that the golden text does not reach, searched for as fragments so that
// the rest of the report may change freely.
TEST_F(SedimentReport, SingleSizeBranches) {
  // `want` holds text that must occur and `absent` text that must not; the second is what proves
  // that a branch was left out.
  struct Case { int cap; bool d50_size, trans, cnst, var; std::vector<std::string> want, absent; };
  // Formulas 2, 4 and 5 must not print the lines that belong to others, while formula 3 shows the
  // Shields parameter. In the last case both size flags are set, and the D50 dataset has to win
  // over the transport grain size. A constant size beside a D50 dataset brings the warning.
  const Case cases[] = {
      {2, false, true, false, false, {"    Transport Grain Size Specified"}, {"    Shields Parameter:", "    Critical Shear Stress:"}},
      {4, false, false, false, false, {}, {"    Shields Parameter:"}},
      {3, false, false, true, true, {"    Shields Parameter:", "    Constant Grain Size Specified\n    WARNING: D50 Dataset will be Ignored"}, {}},
      {5, true, true, false, true,
       {"    Grain Size Determined from D50 Dataset", "  Hiding and Exposure\n    Formulation                 PARKER",
        "  Variable D50:                 ON\n    D50 Dataset File:           bed.h5\n    D50 Dataset Path:           Bed/D50"},
       {"    Transport Grain Size Specified", "    Critical Shear Stress:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cap);
    // The reset comes before single_class(), which fills only part of the module; settings of the
    // case before, such as cap_form, would otherwise remain.
    qel::test::fresh_sediment_module();
    single_class();
    cap_form = c.cap;
    d50_size_on = c.d50_size;
    trans_size_on = c.trans;
    const_size_on = c.cnst;
    d50_var_on = c.var;
    // Only the cases with a D50 dataset need a layer record, since its file and path are kept in
    // layer 1. Entry 7 of perc, counted from 0, is the D50, although the layers themselves count
    // from 1.
    if (c.var) {
      hidexp_form = 2;
      GROW_BED_LAYERS();
      bed_layer(1).perc[7].file = "bed.h5";
      bed_layer(1).perc[7].path = "Bed/D50";
    }
    const std::string text = report().diag;
    for (const auto& w : c.want) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
    for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a;
  }
}

// What the open boundaries let in, beside the loading factor: the
// capacity, clear water, or a given rate with its value.
TEST_F(SedimentReport, InflowConditionLine) {
  struct Case { int type; float factor, rate; const char* line; };
  // Type 1 takes the capacity times the loading factor, so a factor of 0 is reported as clear
  // water. Type 2 prints the given rate in its shortest form, 0.01 and 0.00025, so that a small
  // rate is not rounded to 0.00 by a fixed field.
  const Case cases[] = {
      {1, 1.0f, 0.0f, "  Inflow Condition:             CAPACITY\n  Inflow Loading Factor:        1.00\n"},
      {1, 0.0f, 0.0f, "  Inflow Condition:             CLEAR_WATER\n  Inflow Loading Factor:        0.00\n"},
      {2, 1.0f, 0.01f, "  Inflow Condition:             INFLOW_RATE, 0.01 kg/m/s\n  Inflow Loading Factor:        1.00\n"},
      {2, 1.0f, 2.5e-4f, "  Inflow Condition:             INFLOW_RATE, 0.00025 kg/m/s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    qel::test::fresh_sediment_module();
    single_class();
    sed_inflow_type = c.type;
    sed_inflow_fac = c.factor;
    sed_inflow_rate = c.rate;
    const std::string text = report().diag;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
  }
}

TEST_F(SedimentReport, ThreeClassesWithFractionListsGolden) {
  three_classes();
  // Scheme 2 is the three-level one, which brings in the implicit weighting factor that the
  // single-size text lacks.
  FLOW_DATA::tscheme = 2;
  std::vector<std::string> layers = {
      "  Mixing Layer", "    Formulation:                AUTOMATIC", "  Minimum Layer Thickness:    " + f(0.01, 6, 2),
      "  Maximum Layer Thickness:    " + f(0.5, 6, 2), "  Number of Bed Layers:         " + i(2, 2)};
  // The expected numbers are in millimetres and percent, whereas the module holds metres and
  // fractions of 1, so the comparison also covers both conversions.
  const double b[4] = {0.0707107, 0.1414214, 0.2828427, 0.5656854}, dd[3] = {0.1, 0.2, 0.4}, fr[3] = {20, 30, 50};
  for (int l = 1; l <= 2; ++l) {
    layers.insert(layers.end(), {"   Bed Layer: " + i(l, 2), "    Layer Thickness Method:     CONSTANT",
                                 "    Layer Thickness:          " + f(0.1 * l, 6, 2) + " m",
                                 "    Composition Method:         SIZE_CLASS_FRACTIONS",
                                 "            Lower     Upper  Characteristic  Size Class",
                                 "    Class  bound,mm  bound,mm  diameter,mm   Fraction,% "});
    // Class k lies between bounds k - 1 and k of the zero-based b; class 2 reads 0.141, 0.283,
    // 0.200 and 30.00.
    for (int k = 1; k <= 3; ++k)
      layers.push_back("   " + i(k, 5) + "  " + f(b[k - 1], 8, 3) + "  " + f(b[k], 8, 3) + "  " + f(dd[k - 1], 8, 3) + "    " +
                       "   " + f(fr[k - 1], 8, 2));
  }
  std::vector<std::string> classes = {"    Size   Characteristic    Fall        Shields    Critical   Corey Shape",
                                      "    Class   Diameter,mm   Velocity,m/s  Parameter   Stress,Pa     Factor"};
  for (int k = 1; k <= 3; ++k)
    classes.push_back("   " + i(k, 3) + " " + "   " + f(dd[k - 1], 10, 4) + "   " + f(0.01 * k, 10, 4) + "   " +
                      f(0.04 + 0.01 * k, 10, 4) + "   " + f(0.1 * k, 10, 4) + "  " + f(0.7, 10, 3));
  // The order of the parts is the order of the report: the class table comes before the options,
  // and the layer blocks between the options and the numerical methods.
  const std::string expected =
      joined({head("NET", "LUND-VRAX", true), classes, options_tail(true, true), layers, closing(true, true)});
  const Report r = report();
  EXPECT_EQ(r.diag, expected);
  EXPECT_EQ(r.console, r.diag);
}

TEST_F(SedimentReport, LayerBlocksByMethodWithTheSummaryTable) {
  three_classes();
  // With this formula the class table has neither Shields parameters nor critical stresses, which
  // the last check of this test confirms by the shorter heading.
  cap_form = 4;  // no Shields columns
  // Layer 1 from percentiles varying over the cells, layer 2 by D50 and sigma.
  for (int c = 1; c <= 6; ++c) {
    // Class 1 grows from 0.1 in cell 1 to 0.6 in cell 6, with a mean of 0.35. Class 3 falls by the
    // same amount, so the fractions of each cell still add up to 1: in cell 6 they are 0.6, 0.2
    // and 0.2.
    pbk(c, 1, 1) = 0.1f * c;
    pbk(c, 2, 1) = 0.2f;
    pbk(c, 3, 1) = 0.8f - 0.1f * c;
  }
  // Method 6 lists the percentile datasets that are marked as given; here that is only entry 0,
  // the D5, printed with a blank as "D 5".
  bed_layer(1).comp_method = 6;
  bed_layer(1).perc[0].given = true;  // D5
  bed_layer(1).perc[0].file = "bed.h5";
  bed_layer(1).perc[0].path = "Bed/D05";
  bed_layer(1).thick_method = 3;
  bed_layer(1).thick_file = "thick.h5";
  bed_layer(1).thick_path = "Bed/Thick";
  // Method 1 describes the layer by one dataset and a spread. Its D50 entry is printed without
  // being marked as given, unlike the percentile of layer 1.
  bed_layer(2).comp_method = 1;
  bed_layer(2).sigma = 1.5f;
  bed_layer(2).perc[7].file = "bed.h5";
  bed_layer(2).perc[7].path = "Bed/D50";
  // The thickness of 0.2 m still comes from three_classes(); only the method under which it is
  // reported changes.
  bed_layer(2).thick_method = 2;
  const std::string text = report().diag;
  // Layers given by datasets differ from cell to cell, so they get this table of minimum, maximum
  // and mean in place of the single fraction column of a fraction list.
  const std::string summary_head = "    Layer grain size distribution summary (all cells)\n"
                                   "            Lower     Upper  Characteristic   Minimum    Maximum     Mean\n"
                                   "    Class  bound,mm  bound,mm  diameter,mm   fraction,% fraction,% fraction,%\n";
  // The text ends with the row of class 1, whose minimum, maximum and mean are 10, 60 and 35
  // percent from the fractions set above. The rows of the other classes are not pinned.
  const std::string layer1 = "   Bed Layer:  1\n    Layer Thickness Method:     LAYER_DATASET\n"
                             "    Layer Thickness Dataset File:   thick.h5\n    Layer Thickness Dataset Path:   Bed/Thick\n"
                             "    Composition Method:         PERCENTILES\n"
                             "    D 5 Dataset File:            bed.h5\n    D 5 Dataset Path:            Bed/D05\n" +
                             summary_head + "   " + i(1, 5) + "  " + f(0.0707107, 8, 3) + "  " + f(0.1414214, 8, 3) + "  " +
                             f(0.1, 8, 3) + "    " + "   " + f(10, 8, 2) + "   " + f(60, 8, 2) + "   " + f(35, 8, 2) + "\n";
  EXPECT_NE(text.find(layer1), std::string::npos) << text;
  const std::string layer2 = "   Bed Layer:  2\n    Layer Thickness Method:     LAYER_THICKNESS\n"
                             "    Layer Thickness:          " + f(0.2, 6, 2) + " m\n"
                             "    Composition Method:         D50_SIGMA\n"
                             "    D50 Dataset File:           bed.h5\n    D50 Dataset Path:           Bed/D50\n"
                             "    Geometric standard deviation:" + f(1.5, 6, 3) + " mm\n" + summary_head;
  EXPECT_NE(text.find(layer2), std::string::npos) << text;
  EXPECT_NE(text.find("    Size   Characteristic    Fall      Corey Shape\n"), std::string::npos);
}

TEST_F(SedimentReport, AdaptationHardBottomAvalanchingAndMixingBranches) {
  // `set` is a function and not a list of values because each case changes other module variables,
  // and must do so after the reset in the loop, not when the table is built.
  struct Case { std::function<void()> set; std::vector<std::string> want, absent; };
  // Total methods 5 and 6 draw on the bed-load and suspended-load lengths, so those two blocks
  // appear only with them. A constant mixing coefficient takes the place of the Schmidt number,
  // and a constant correction factor that of the concentration profile. The density 123456789 is a
  // float, whose steps are 8 apart at this size, so it is printed as 123456792.00.
  const Case cases[] = {
      {[] { adapt_tot_method = 3; adapt_len_file = "adapt.h5"; adapt_len_path = "Adapt/L"; },
       {"    Method:                     SPATIAL_LENGTH\n    Adaptation length file:     adapt.h5\n    Adaptation length path:     Adapt/L"},
       {"  Bed-load Adaptation Coefficient"}},
      {[] { adapt_tot_method = 2; }, {"    Adaptation time:           " + f(2, 6, 2) + " sec"}, {}},
      {[] { adapt_tot_method = 4; },
       {"    Erosion length:            " + f(10, 6, 2) + " m\n    Deposition length:         " + f(5, 6, 2) + " m"}, {}},
      {[] { adapt_tot_method = 5; adapt_bed_method = 5; adapt_sus_method = 3; },
       {"  Bed-load Adaptation Coefficient\n    Method:                     DEPTH_DEPENDANT\n"
        "    Depth dependant factor:    " + f(10, 6, 2),
        "  Suspended-load Adaptation Coefficient \n    Method:                     CONSTANT_ALPHA\n"
        "    Adaptation coefficient:    " + f(2, 6, 2)}, {}},
      {[] { adapt_tot_method = 6; adapt_bed_method = 1; adapt_sus_method = 2; },
       {"    Method:                     WGHT_AVG_BED_SUSP_LENGTH", "    Adaptation length:         " + f(10, 6, 2) + " m\n  Suspended",
        "    Adaptation time:           " + f(2, 6, 2) + " sec"}, {}},
      {[] { hardbot_on = true; hardbot_file = "bay_grid.h5"; hardbot_path = "Bed/Hard"; },
       {"  Hardbottom:                   ON\n    Hardbottom file:           bay_grid.h5\n    Hardbottom path:           Bed/Hard"}, {}},
      {[] { hardbot_on = true; hardbot_file = "hard.h5"; },
       {"    Hardbottom file:           hard.h5\n  Avalanching:"}, {"Hardbottom path"}},
      {[] { aval_on = true; },
       {"  Avalanching:                  ON\n    Repose angle:               " + f(32, 6, 2) + " deg\n"
        "    Relaxation coefficient:     " + f(0.1, 6, 2) + "\n    Maximum iterations:         200"}, {}},
      {[] { bedslope_form = 2; },
       {"    Transport Correction:       BAILARD\n    Bed-load coefficient:     " + f(1.6, 6, 2) +
        "\n    Susp-load coefficient:    " + f(0.02, 6, 2)}, {}},
      {[] { hidexp_form = 1; d50_var_on = true; }, {"    Formulation                 EGIAZAROFF\n  Schmidt"}, {"    Coefficient:"}},
      {[] { mix_const_on = true; mix_coef = 0.05f; conc_profile = 0; btk_const = 0.4f; },
       {"  Constant Mixing Coefficient:" + f(0.05, 6, 2), "  Constant Total Load Correction Factor: " + f(0.4, 6, 2)},
       {"Schmidt", "Concentration profile"}},
      {[] { conc_profile = 2; }, {"  Concentration profile:        ROUSE\n   Note: Used for Total Load Correction Factor"}, {}},
      {[] { sed_model = 3; }, {"  Transport Model:              EXNER"}, {"Schmidt", "Concentration profile"}},
      {[] { sed_balance_on = true; }, {"  Global Sediment Balance Log:  ON"}, {}},
      // Too wide for its field: a wider field, never asterisks.
      {[] { rhosed = 123456789.0f; aval_on = true; aval_maxiter = 5000; },
       {"    Density:                    123456792.00 kg/m^3", "    Maximum iterations:          5000"}, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A function cannot be printed, so a failing case is named by its position in the table,
    // counted from 0.
    SCOPED_TRACE(n++);
    qel::test::fresh_sediment_module();
    single_class();
    // The case acts last, on top of the common state; set any earlier, its values could be
    // overwritten by the reset or by single_class().
    c.set();
    const std::string text = report().diag;
    for (const auto& w : c.want) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
    for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a;
  }
}
