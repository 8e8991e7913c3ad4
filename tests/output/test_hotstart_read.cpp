// Reading an initial-condition file and starting from it: the names tried and
// their fallbacks with their warning lines, ASCII files with status flags, the
// bed and sediment of a file, and the start-up that follows (clock, wet and
// dry, ghost cells, boundary starts, equilibrium concentrations).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STATS_DATA.h"
#include "STEER_DATA.h"
#include "base/text_format.h"
#include "flow/flow.h"
#include "output/hotstart.h"
#include "io/xmdf.h"
#include "output/restart.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

using namespace HOTSTART_DATA;
using qel::test::DiagFileScope;
using qel::test::scalar_dataset;
using qel::test::vector_dataset;

namespace {

// Six values, one per cell of the 3 x 2 grid (input order).
std::vector<float> six(float first, float step) {
  std::vector<float> v;
  for (int k = 0; k < 6; ++k) v.push_back(first + step * static_cast<float>(k));
  return v;
}
std::vector<float> pairs(float u, float v) {
  std::vector<float> out;
  for (int k = 0; k < 6; ++k) {
    out.push_back(u + static_cast<float>(k));
    out.push_back(v);
  }
  return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The texts follow each other in `console`, in this order.
void expect_in_order(const std::string& console, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t found = console.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n---\n" << console;
    at = found + text.size();
  }
}

class HotRead : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::reset_other_modules();
    qel::test::fresh_output(diag.dir().dir());
    HOT_DEFAULT();
    qel::test::grid_cart_all_active();
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    FLOW_DATA::iwet.fill(1);
    OUTPUT_DATA::out_group(1).file = diag.dir().file("bay_sol.h5");
    cold_start = false;
    ic_file = diag.dir().file("ic.h5");
  }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    qel::test::reset_other_modules();
    HOT_DEFAULT();
  }
  // Reads the file; the console of the read.
  std::string read() {
    qel::ConsoleCapture console;
    HOT_READ();
    return console.text();
  }
  DiagFileScope diag;
};

}  // namespace

TEST_F(HotRead, XmdfNamesAndFallbacks) {
  const std::string level_warning =
      "WARNING: Unable to find initial water level/pressure\n    Use one of the following paths and names:\n"
      "      \"Datasets\\Water_Level\"\n      \"Datasets\\Water_Elevation\"\n"
      "      \"Datasets\\Water_Surface_Elevation\"\n    Setting water level to zero\n";
  const std::string velocity_warning =
      "WARNING: Unable to find current velocities\n    Use one of the following paths and names:\n"
      "      \"Datasets\\Current_Velocity\"\n      \"Datasets\\u\"\n      \"Datasets\\v\"\n"
      "   Setting current velocities to zero\n";
  struct Case {
    std::vector<qel::test::DatasetFixture> datasets;
    std::vector<std::string> lines;      // in the console, in this order
    std::vector<std::string> absent;     // not in the console
    float eta1, p1, u1, v1, state_time;  // cell 1 after the read
  };
  const Case cases[] = {
      // A hot-start file: level and currents without any warning; the
      // stored pressure is not read.
      {{scalar_dataset("Datasets/Water_Pressure", {2.0}, {six(100.0f, 0.0f)}, 2461000.5),
        scalar_dataset("Datasets/Water_Elevation", {2.0}, {six(0.5f, 0.1f)}, 2461000.5),
        vector_dataset("Datasets/Current_Velocity", {2.0}, {pairs(0.25f, -0.5f)}, 2461000.5)},
       {"\n*** Reading Hot Start File ***\n", "Read water level:\nDatasets/Water_Elevation\n",
        "Read current velocity: Datasets/Current_Velocity\n"},
       {"WARNING", "Found multiple"},
       0.5f, 9.81f * 0.5f, 0.25f, -0.5f, 2.0f},
      // "eta" after three missing names; the current from "u" and "v"; the
      // last of two steps, announced for the level only.
      {{scalar_dataset("Datasets/eta", {1.0, 3.0}, {six(9.0f, 0.0f), six(-0.2f, 0.1f)}),
        scalar_dataset("Datasets/u", {1.0, 3.0}, {six(9.0f, 0.0f), six(0.75f, 0.0f)}),
        scalar_dataset("Datasets/v", {3.0}, {six(-0.125f, 0.0f)})},
       {"Could not open dataset from", "Read water level:\nDatasets/eta\n", "Found multiple time steps in: ",
        "  Using last time step\n", "Read current velocity: Datasets/v\n"},
       {"Unable to find"},
       -0.2f, 9.81f * -0.2f, 0.75f, -0.125f, 3.0f},
      // Pressure only: the level from it; no current: zero, with the warning.
      {{scalar_dataset("Datasets/Water_Pressure", {4.0}, {six(9.81f, 0.0f)})},
       {"Read water pressure: Datasets/Water_Pressure\n   Water level calculated from water pressure\n",
        velocity_warning},
       {"Read water level"},
       0.101936795f * 9.81f, 9.81f, 0.0f, 0.0f, 4.0f},
      // Currents only: the level warning and zero; the clock from the current.
      {{vector_dataset("Datasets/Current_Velocity", {5.0}, {pairs(1.0f, 2.0f)})},
       {level_warning, "Read current velocity: Datasets/Current_Velocity\n"},
       {},
       0.0f, 0.0f, 1.0f, 2.0f, 5.0f},
  };
  for (const Case& c : cases) {
    qel::test::write_empty_file(ic_file);
    for (const auto& d : c.datasets) qel::test::write_dataset(ic_file, d);
    FLOW_DATA::eta.fill(7.0f);
    FLOW_DATA::u.fill(7.0f);
    const std::string console = read();
    expect_in_order(console, c.lines);
    for (const std::string& part : c.absent) EXPECT_FALSE(contains(console, part)) << part << "\n" << console;
    EXPECT_FLOAT_EQ(FLOW_DATA::eta(1), c.eta1);
    EXPECT_FLOAT_EQ(FLOW_DATA::p(1), c.p1);
    EXPECT_FLOAT_EQ(FLOW_DATA::u(1), c.u1);
    EXPECT_FLOAT_EQ(FLOW_DATA::v(1), c.v1);
    EXPECT_TRUE(ic_state_time_read);
    EXPECT_FLOAT_EQ(ic_state_time, c.state_time);
    EXPECT_FALSE(restart_read);
  }
  // Every cell takes its own value (the last case: input cell 6 has u = 1 + 5).
  EXPECT_FLOAT_EQ(FLOW_DATA::u(6), 6.0f);
}

// A level, pressure or current that is not a finite number stops the read,
// naming the file, the dataset and the cell (input cells 1..6 of the grid).
TEST_F(HotRead, ValuesThatAreNotNumbersStopTheRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> level = six(0.5f, 0.0f), velocity = pairs(0.0f, 0.0f);
  level[3] = nan;
  velocity[9] = -inf;  // v of cell 5
  std::vector<float> pressure = six(9.81f, 0.0f);
  pressure[5] = inf;
  const struct {
    std::vector<qel::test::DatasetFixture> datasets;
    std::string lines;
  } cases[] = {
      {{scalar_dataset("Datasets/Water_Elevation", {0.0}, {level})},
       "  Dataset: Datasets/Water_Elevation\n  Cell: 4\n"},
      {{scalar_dataset("Datasets/Water_Pressure", {0.0}, {pressure})},
       "  Dataset: Datasets/Water_Pressure\n  Cell: 6\n"},
      {{scalar_dataset("Datasets/Water_Elevation", {0.0}, {six(0.5f, 0.0f)}),
        vector_dataset("Datasets/Current_Velocity", {0.0}, {velocity})},
       "  Dataset: Datasets/Current_Velocity\n  Cell: 5\n"},
  };
  for (const auto& c : cases) {
    qel::test::write_empty_file(ic_file);
    for (const auto& d : c.datasets) qel::test::write_dataset(ic_file, d);
    EXPECT_EQ(qel::test::run_expecting_stop([&] { read(); }), 1);
    const std::string head = "\nERROR: Initial condition value is not a number\n  File: " + ic_file + "\n";
    EXPECT_TRUE(contains(diag.text(), head + c.lines)) << diag.text();
  }
}

TEST_F(HotRead, LastOutputTimeFromTheSolutionFile) {
  qel::test::write_empty_file(ic_file);
  qel::test::write_dataset(ic_file, scalar_dataset("Datasets/Water_Elevation", {0.0}, {six(0.0f, 0.0f)}));
  EXPECT_TRUE(contains(read(), " Solution file is missing\n  Will create new solution file\n"));
  EXPECT_FLOAT_EQ(last_out_time, -1.0f);

  const std::string solution = OUTPUT_DATA::out_group(1).file;
  qel::test::write_dataset(solution,
                           vector_dataset("Simulation/Current_Velocity", {0.0, 12.0}, {pairs(0, 0), pairs(0, 0)}));
  read();
  EXPECT_FLOAT_EQ(last_out_time, 12.0f) << "the current when there is no level";
  qel::test::write_dataset(solution,
                           scalar_dataset("Simulation/Water_Elevation", {0.0, 12.0, 24.0},
                                          {six(0, 0), six(0, 0), six(0, 0)}));
  read();
  EXPECT_FLOAT_EQ(last_out_time, 24.0f);
}

TEST_F(HotRead, AsciiFileWithStatusFlags) {
  // Cell 2 dry by its flag: its velocity is dropped.
  const std::string file = diag.dir().file("ic.dat");
  diag.dir().write("ic.dat",
                   "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND 6\nNC 6\nNAME \"eta\"\nTS 0 0.0\n9 9 9 9 9 9\nENDDS\n"
                   "BEGSCL\nND 6\nNC 6\nNAME \"WSE\"\nTIMEUNITS minutes\nTS 1 90.0\n1 0 1 1 1 1\n"
                   "0.1 0.2 0.3 0.4 0.5 0.6\nENDDS\n"
                   "BEGVEC\nND 6\nNC 6\nNAME \"Water_Velocity\"\nTS 0 0.0\n1 2 1 2 1 2 1 2 1 2 1 2\nENDDS\n");
  ic_file = file;
  read();
  using namespace FLOW_DATA;
  EXPECT_FLOAT_EQ(eta(1), 0.1f) << "\"eta\" is not a level name of ASCII files";
  EXPECT_FLOAT_EQ(p(3), 9.81f * 0.3f);
  EXPECT_EQ(iwet(2), 0);
  EXPECT_EQ(iwet(3), 1);
  EXPECT_FLOAT_EQ(u(1), 1.0f);
  EXPECT_FLOAT_EQ(v(1), 2.0f);
  EXPECT_FLOAT_EQ(u(2), 0.0f);
  EXPECT_FLOAT_EQ(v(2), 0.0f);
  EXPECT_FLOAT_EQ(ic_state_time, 1.5f) << "90 minutes";
  EXPECT_FLOAT_EQ(last_out_time, -1.0f);

  // The extension "H5" in upper case goes to the ASCII reader.
  diag.dir().write("IC.H5", "BEGSCL\nND 6\nNC 6\nNAME \"wse\"\nTS 0 0.0\n1 1 1 1 1 1\nENDDS\n");
  ic_file = diag.dir().file("IC.H5");
  const std::string console = read();
  EXPECT_FALSE(contains(console, "Reading Hot Start File"));
  EXPECT_FLOAT_EQ(eta(4), 1.0f);
}

// ---- The bed and sediment ----

namespace {

class HotReadBed : public HotRead {
 protected:
  void SetUp() override {
    HotRead::SetUp();
    using namespace SED_DATA;
    sed_on = true;
    const int nd = GRID_DATA::ncellsd;
    zb1.allocate(nd);
    zb0.allocate(nd);
    zbr.allocate(nd);
    zbr.fill(0.7);
    d50.allocate(nd);
    d90.allocate(nd);
    bed_layer.allocate(2);
    bed_layer(1).sigma = 1.5f;
    mixlay_thick = 0.1f;
    lay_thick_max = 0.5f;
    GRID_DATA::zb.fill(-1.0f);
  }
  void TearDown() override {
    SED_DATA::sed_on = false;
    HotRead::TearDown();
  }
  // nsed classes of 0.2 and 0.4 mm (bounds 0.1, 0.3, 0.5 mm) in nlay layers.
  void classes(int nsed, int nlay) {
    using namespace SED_DATA;
    const int nd = GRID_DATA::ncellsd;
    SED_DATA::nsed = nsed;
    SED_DATA::nlay = nlay;
    Ctk.allocate(nd, nsed);
    Ctk1.allocate(nd, nsed);
    Ctkstar.allocate(nd, nsed);
    pbk.allocate(nd, nsed, nlay);
    pbk1.allocate(nd, nsed);
    db.allocate(nd, nlay);
    db1.allocate(nd, nlay);
    diam.allocate(nsed);
    diamlim.allocate(nsed + 1);
    logdiamlim.allocate(nsed + 1);
    for (int n = 1; n <= nsed; ++n) diam(n) = 0.0002f * static_cast<float>(n);
    for (int n = 1; n <= nsed + 1; ++n) diamlim(n) = 0.0001f + 0.0002f * static_cast<float>(n - 1);
    pbk.fill(-1.0f);
    db.fill(-1.0f);
    Ctk.fill(-1.0f);
  }
  void file(const std::vector<qel::test::DatasetFixture>& datasets) {
    qel::test::write_empty_file(ic_file);
    qel::test::write_dataset(ic_file, scalar_dataset("Datasets/Water_Elevation", {0.0}, {six(0.0f, 0.0f)}));
    for (const auto& d : datasets) qel::test::write_dataset(ic_file, d);
  }
};

qel::test::DatasetFixture field(const std::string& name, float value) {
  return scalar_dataset("Datasets/" + name, {0.0}, {six(value, 0.0f)});
}

}  // namespace

TEST_F(HotReadBed, OneClassTakesDepthAndConcentrationOnly) {
  classes(1, 2);
  file({field("Depth", 3.2f), field("Concentration", 0.04f), field("Thickness_(1)", 9.0f)});
  const std::string console = read();
  EXPECT_TRUE(contains(console, "Read initial water depths: Datasets/Depth\n"));
  EXPECT_TRUE(contains(console, "Read sediment concentrations: Datasets/Concentration\n"));
  EXPECT_FLOAT_EQ(GRID_DATA::zb(1), -3.2f);
  EXPECT_FLOAT_EQ(SED_DATA::zb1(6), -3.2f);
  EXPECT_FLOAT_EQ(SED_DATA::zb0(6), -3.2f) << "the initial bed is the bed read";
  EXPECT_EQ(SED_DATA::zbr(6), 0.0) << "no bed change yet";
  EXPECT_FLOAT_EQ(SED_DATA::Ctk(2, 1), 0.04f);
  EXPECT_FLOAT_EQ(SED_DATA::db(1, 1), -1.0f) << "thickness ignored with one class";
  EXPECT_FLOAT_EQ(GRID_DATA::zb(GRID_DATA::ncells + 1), -1.0f) << "a ghost cell keeps its bed";

  // No depth, no concentration: the grid's bed, and equilibrium to come.
  file({});
  const std::string missing = read();
  EXPECT_TRUE(contains(missing, "WARNING: Unable to find depths\n   Using grid depths as depths\n"));
  EXPECT_TRUE(contains(missing, "WARNING: Unable to find initial sediment concentrations\n"
                                "   Setting initial sediment concentrations to equilibrium concentration\n"));
  EXPECT_TRUE(ic_conc_missing);
}

TEST_F(HotReadBed, TotalConcentrationSplitByTheMixingLayer) {
  classes(2, 2);
  file({field("Thickness(1)", 0.1f), field("Thickness (2)", 0.4f), field("Fraction_1(1)", 0.25f),
        field("Fraction_2(1)", 0.75f), field("Fraction_1(2)", 0.5f), field("Fraction_2(2)", 0.5f),
        field("Concentration", 2.0f)});
  const std::string console = read();
  using namespace SED_DATA;
  EXPECT_TRUE(contains(console, "Read bed layer thickness: Datasets/Thickness(1)\n"));
  EXPECT_TRUE(contains(console, "Read bed layer thickness: Datasets/Thickness (2)\n"));
  EXPECT_TRUE(contains(console, " Read sediment concentration: Datasets/Concentration\n"));
  EXPECT_FALSE(contains(console, "Problem reading"));
  EXPECT_FLOAT_EQ(Ctk(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(Ctk(1, 2), 1.5f);
  EXPECT_FLOAT_EQ(Ctkstar(3, 2), 1.5f);
  EXPECT_FLOAT_EQ(Ctk1(3, 2), 1.5f);
  EXPECT_FLOAT_EQ(db1(4, 2), 0.4f);
  EXPECT_FLOAT_EQ(pbk1(5, 2), 0.75f);
  EXPECT_FLOAT_EQ(pbk(5, 1, 2), 0.5f);
  // The median of 0.25 at 0.2 mm and 0.75 at 0.4 mm lies in class 2.
  EXPECT_GT(d50(1), 0.0003f);
  EXPECT_LT(d50(1), 0.0005f);
  EXPECT_FLOAT_EQ(logdiamlim(1), std::log(0.0001f));
  EXPECT_FALSE(ic_conc_missing);
}

TEST_F(HotReadBed, FallbacksOfThicknessCompositionAndConcentration) {
  struct Case {
    std::vector<qel::test::DatasetFixture> datasets;
    std::vector<std::string> lines;
    bool composition_from_d50;  // layer 1 from D50 and sigma, copied to layer 2
  };
  const std::string d50_lines =
      "Read D50 dataset\n   Calculating bed composition based on D50 dataset and standard deviation\n";
  const Case cases[] = {
      // No D35: the D50 method.
      {{field("D50", 0.3f)},
       {"WARNING: Unable to find initial bed layer thickness\n"
        "  Setting thickness of layers to maximum thickness except for mixing layer thickness\n",
        "WARNING: Problem reading bed composition\n  Setting the bed composition to the default values\n",
        "WARNING: Unable to find initial D35 dataset\n", d50_lines,
        "WARNING: Unable to find initial sediment concentrations\n"
        "   Setting initial sediment concentrations to equilibrium concentration\n"},
       true},
      // D35 without D90: the D50 method too, not the set-up's d90 taken as mm.
      {{field("Fraction_1(1)", 0.5f), field("D35", 0.2f), field("D50", 0.3f)},
       {"WARNING: Unable to find initial D90 dataset\n", d50_lines},
       true},
      // D35, D90 and D50: their method.
      {{field("D35", 0.2f), field("D90", 0.45f), field("D50", 0.3f)},
       {"Read D90 dataset: Datasets/D90\n", "  Read initial D35, D50 and D90 datasets\n"
                                            "    Calculating bed composition based on D35, D50, and D90 datasets\n"},
       false},
  };
  for (const Case& c : cases) {
    classes(2, 2);
    file(c.datasets);
    ic_conc_missing = false;
    const std::string console = read();
    expect_in_order(console, c.lines);
    using namespace SED_DATA;
    EXPECT_FLOAT_EQ(db(1, 1), 0.1f);
    EXPECT_FLOAT_EQ(db(1, 2), 0.4f) << "maximum less the mixing layer";
    EXPECT_TRUE(ic_conc_missing);
    const float sum = pbk(1, 1, 1) + pbk(1, 2, 1);
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(pbk(1, 1, 2), pbk(1, 1, 1)) << "layer 2 takes layer 1";
    EXPECT_FLOAT_EQ(diam(2), 0.0004f) << "diameters back in metres";
    if (c.composition_from_d50) {
      // The lognormal density at 0.2 and 0.4 mm about 0.3 mm, sigma 1.5, times the class widths (0.2 mm each).
      const auto density = [](float d) {
        const double s = std::log(1.5);
        const double z = (std::log(d) - std::log(0.3)) / s;
        return std::exp(-0.5 * z * z) / (d * s);
      };
      const double f1 = density(0.2f), f2 = density(0.4f);
      EXPECT_NEAR(pbk(1, 1, 1), f1 / (f1 + f2), 1e-4);
    }
  }
}

// Of the three names of a layer's thickness, and of the total concentration
// before the class concentrations, the earlier ones are trials: a name the
// file lacks says nothing where a later one is found (the hot-start writer's
// layout prints no warning). Where none is found, every name tried is said
// as the reader says a missing dataset, in the order tried, and then the
// step's own warning.
TEST_F(HotReadBed, NamesTriedAreSaidOnlyWhereNoneIsFound) {
  const auto missing = [&](const std::string& name) {
    return "\nWARNING: Could not open dataset from\n" + qel::text::free_line({"  File: ", ic_file}) + "\n" +
           qel::text::free_line({"  Path: ", "Datasets/" + name}) + "\n\n";
  };
  // Datasets with their reference time, as the hot-start writer leaves them.
  const auto field = [](const std::string& name, float value) {
    return scalar_dataset("Datasets/" + name, {0.0}, {six(value, 0.0f)}, 2461000.5);
  };
  const std::vector<qel::test::DatasetFixture> fractions = {field("Fraction_1(1)", 0.25f), field("Fraction_2(1)", 0.75f),
                                                            field("Fraction_1(2)", 0.5f), field("Fraction_2(2)", 0.5f)};
  struct Case {
    const char* what;
    std::vector<qel::test::DatasetFixture> datasets;  // beside the fractions
    std::string said;                                  // every reader's and step's warning, whole
  };
  const Case cases[] = {
      {"the hot-start writer's names",
       {field("Thickness_(1)", 0.1f), field("Thickness_(2)", 0.4f), field("Concentration_1", 1.0f),
        field("Concentration_2", 2.0f)},
       ""},
      {"no thickness of layer 2, no concentration of class 2",
       {field("Thickness_(1)", 0.1f), field("Concentration_1", 1.0f)},
       missing("Thickness(2)") + missing("Thickness (2)") + missing("Thickness_(2)") +
           "\nWARNING: Unable to find initial bed layer thickness\n"
           "  Setting thickness of layers to maximum thickness except for mixing layer thickness\n\n" +
           missing("Concentration") + missing("Concentration_2") +
           "\nWARNING: Unable to find initial sediment concentrations\n"
           "   Setting initial sediment concentrations to equilibrium concentration\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    classes(2, 2);
    std::vector<qel::test::DatasetFixture> datasets = fractions;
    datasets.insert(datasets.end(), c.datasets.begin(), c.datasets.end());
    datasets.push_back(field("Depth", 3.0f));
    datasets.push_back(vector_dataset("Datasets/Current_Velocity", {0.0}, {pairs(0.0f, 0.0f)}, 2461000.5));
    file(datasets);
    const std::string console = read();
    // Every warning of the read but that of the level's reference time (the
    // fixture's level has none), in order: the text from each "WARNING" to
    // the blank line that ends it.
    std::string said;
    for (size_t at = console.find("\nWARNING: "); at != std::string::npos; at = console.find("\nWARNING: ", at + 1)) {
      const std::string warning = console.substr(at, console.find("\n\n", at) + 2 - at);
      if (warning.find("Path: Datasets/Water_Elevation") == std::string::npos) said += warning;
    }
    EXPECT_EQ(said, c.said) << console;
  }
}

// ---- The start from the state read ----

namespace {

class HotInit : public HotRead {
 protected:
  void SetUp() override {
    HotRead::SetUp();
    using namespace FLOW_DATA;
    GRID_DATA::zb.fill(-2.0f);
    // The 3 x 2 grid is all narrow strips: they stay wet.
    narrow_on = true;
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      p(i) = 9.81f * 0.5f;
      h(i) = 2.5f;
      u(i) = 0.3f;
      v(i) = 0.4f;
    }
    STATS_DATA::stat_flow = {};
  }
  std::string init() {
    qel::ConsoleCapture console;
    HOT_INIT();
    return console.text();
  }
};

}  // namespace

TEST_F(HotInit, ClockFromCardStateOrSolutionFile) {
  struct Case {
    float ic_time, state_time, last_out;
    bool state_read;
    float start;
  };
  const Case cases[] = {
      {-999.0f, 12.0f, 24.0f, true, 12.0f},   // the state's own time, not the solution file's end
      {0.0f, 12.0f, 24.0f, true, 0.0f},       // a card time of 0 is a start time
      {-999.0f, 0.0f, 24.0f, false, 24.0f},   // no time with the state: the solution file's end
      {-999.0f, 0.0f, -1.0f, false, 0.0f},    // neither
  };
  for (const Case& c : cases) {
    ic_time = c.ic_time;
    ic_state_time = c.state_time;
    ic_state_time_read = c.state_read;
    last_out_time = c.last_out;
    const std::string console = init();
    EXPECT_FLOAT_EQ(FLOW_DATA::timehrs, c.start);
    EXPECT_FLOAT_EQ(FLOW_DATA::timesec, c.start * 3600.0f);
    EXPECT_FLOAT_EQ(FLOW_DATA::time_start_sec, c.start * 3600.0f);
    EXPECT_FLOAT_EQ(hot_start_time, c.start);
    const std::string lines = "   Hot Start Time:   " + qel::text::fmt_f(c.start, 10, 3) + " hours\n" +
                              "   Last Output Time: " + qel::text::fmt_f(c.last_out, 10, 3) + " hours\n";
    EXPECT_TRUE(contains(console, lines)) << console;
    EXPECT_TRUE(contains(console, " *** Hot Start Initialization Complete ***\n"));
  }
}

TEST_F(HotInit, WetDryPreviousLevelAndPonding) {
  using namespace FLOW_DATA;
  // Cell 1 dry (level below its bed), the rest wet.
  p(1) = 9.81f * -2.5f;
  ponding_on = true;
  init();
  EXPECT_EQ(iwet(1), 0);
  EXPECT_EQ(iwet(2), 1);
  EXPECT_FLOAT_EQ(eta(1), -999.0f);
  EXPECT_FLOAT_EQ(eta(2), 9.81f * 0.5f * gravinv);
  EXPECT_EQ(iwet1(1), 0);
  EXPECT_FLOAT_EQ(uv(3), 0.5f);
  EXPECT_FLOAT_EQ(p1(3), p(3));

  // Without ponding, water with no way to an open boundary dries: in this
  // closed basin every cell, so ponding goes on and the second pass keeps
  // the water.
  ponding_on = false;
  init();
  EXPECT_TRUE(ponding_on);
  EXPECT_EQ(iwet(1), 0);
  EXPECT_EQ(iwet(2), 1);
  EXPECT_FLOAT_EQ(eta(2), 9.81f * 0.5f * gravinv);
  ponding_on = false;
}

TEST_F(HotInit, GhostCellsAndBoundaryStarts) {
  using namespace BND_DATA;
  // The west column (cells 1 and 4 of the input) is an open boundary with
  // a water-level record; cell 1 is dry in the state read.
  const int west = 4;
  n_open_bnd = 1;
  open_bnd.allocate(1);
  open_bnd(1).nbcells = 2;
  open_bnd(1).cells.allocate(2);
  open_bnd(1).faces.allocate(2);
  n_wse_bnd = 1;
  wse_bnd.allocate(1);
  wse_bnd(1).nbcells = 2;
  wse_bnd(1).cells.allocate(2);
  wse_bnd(1).wse0.allocate(2);
  n_mwsevel_bnd = 1;
  mwsevel_bnd.allocate(1);
  mwsevel_bnd(1).nbcells = 1;
  mwsevel_bnd(1).cells.allocate(1);
  mwsevel_bnd(1).cells(1) = 2;
  mwsevel_bnd(1).wse0.allocate(1);
  mwsevel_bnd(1).ubnd0.allocate(1);
  mwsevel_bnd(1).vbnd0.allocate(1);
  const int cells[] = {GRID_DATA::full2act(1), GRID_DATA::full2act(4)};
  int ghosts[2] = {0, 0};
  for (int j = 1; j <= 2; ++j) {
    const int c = cells[j - 1];
    open_bnd(1).cells(j) = c;
    wse_bnd(1).cells(j) = c;
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
      if (GRID_DATA::idirface(k, c) == west) {
        open_bnd(1).faces(j) = k;
        ghosts[j - 1] = GRID_DATA::cell2cell(k, c);
      }
    ASSERT_GT(ghosts[j - 1], GRID_DATA::ncells);
  }
  using namespace FLOW_DATA;
  p(cells[0]) = 9.81f * -2.01f;  // 0.01 m below the bed: dry
  GRID_DATA::zb(ghosts[1]) = -7.0f;
  ponding_on = true;
  init();
  EXPECT_EQ(iwet(cells[0]), 0);
  // The dry cell starts its forcing from its own level, not from -999.
  EXPECT_FLOAT_EQ(wse_bnd(1).wse0(1), 9.81f * -2.01f * gravinv);
  EXPECT_FLOAT_EQ(wse_bnd(1).wse0(2), 9.81f * 0.5f * gravinv);
  EXPECT_FLOAT_EQ(mwsevel_bnd(1).wse0(1), 9.81f * 0.5f * gravinv);
  EXPECT_FLOAT_EQ(mwsevel_bnd(1).ubnd0(1), 0.3f);
  EXPECT_FLOAT_EQ(mwsevel_bnd(1).vbnd0(1), 0.4f);
  // Ghosts take their cell's state; both get its depth, at least mindep.
  EXPECT_FLOAT_EQ(GRID_DATA::zb(ghosts[1]), -2.0f);
  EXPECT_FLOAT_EQ(h(ghosts[1]), 9.81f * 0.5f * gravinv + 2.0f);
  EXPECT_FLOAT_EQ(h(cells[1]), h(ghosts[1]));
  EXPECT_FLOAT_EQ(h(ghosts[0]), mindep);
  EXPECT_FLOAT_EQ(h(cells[0]), mindep);
  EXPECT_FLOAT_EQ(p(ghosts[0]), p(cells[0]));
  EXPECT_FLOAT_EQ(eta(ghosts[0]), -999.0f);
  n_open_bnd = n_wse_bnd = n_mwsevel_bnd = 0;
}

TEST_F(HotInit, EquilibriumConcentrationsWhenTheFileHadNone) {
  using namespace SED_DATA;
  const int nd = GRID_DATA::ncellsd;
  sed_on = true;
  nsed = 2;
  nlay = 1;
  // No hiding or capacity form: the capacities stand as set, weighted by
  // the mixing layer's fractions.
  hidexp_form = 0;
  cap_form = 0;
  pbk.allocate(nd, 2, 1);
  CtstarP.allocate(nd, 2);
  Ctkstar.allocate(nd, 2);
  Ctk.allocate(nd, 2);
  Ctk1.allocate(nd, 2);
  for (int i = 1; i <= nd; ++i) {
    pbk(i, 1, 1) = 0.25f;
    pbk(i, 2, 1) = 0.75f;
    CtstarP(i, 1) = 4.0f;
    CtstarP(i, 2) = 2.0f;
  }
  Ctk.fill(9.0f);
  ic_conc_missing = false;
  init();
  EXPECT_FLOAT_EQ(Ctk(1, 1), 9.0f) << "concentrations read stay";
  ic_conc_missing = true;
  init();
  EXPECT_FLOAT_EQ(Ctk(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(Ctk(3, 2), 1.5f);
  EXPECT_FLOAT_EQ(Ctk1(3, 2), 1.5f);
  EXPECT_FLOAT_EQ(Ctkstar(3, 2), 1.5f);
  sed_on = false;
  hidexp_form = -1;
  cap_form = 1;
}

// A statistics window open at the start time continues only from a restart
// group; a file without one is reported and the window starts afresh. A
// window that opens later is not touched.
TEST_F(HotInit, StatisticsWindowsOpenAtTheStart) {
  qel::test::write_empty_file(ic_file);
  using STATS_DATA::stat_flow;
  struct Case {
    float tstart_hours;
    bool warned;
  };
  for (const Case& c : {Case{0.0f, true}, Case{30.0f, false}}) {
    stat_flow = {};
    stat_flow.on = true;
    stat_flow.tstart = c.tstart_hours * 3600.0f;
    stat_flow.tend = 48.0f * 3600.0f;
    stat_flow.tinterval = 3600.0f;
    stat_flow.nsamples = 7;
    ic_time = 24.0f;
    const std::string console = init();
    EXPECT_EQ(contains(console, "WARNING: Flow statistics of the earlier run are not in the initial condition file\n"
                                "  File: " + ic_file + "\n  The statistics cover the time after the restart only\n"),
              c.warned)
        << console;
    EXPECT_EQ(stat_flow.nsamples, 7) << "nothing read";
  }
  stat_flow = {};
}

namespace {

// A file whose restart group holds, for each kind named, a window from
// `tstart` to `tend` hours sampled every half hour with `samples` samples.
void write_windows(const std::string& file, const std::vector<std::string>& kinds, float tstart, float tend,
                   int samples) {
  hid_t f = H5I_INVALID_HID;
  ASSERT_GE(xmdf::create_file(file, true, f), 0);
  const hid_t restart = H5Gcreate2(f, "Restart", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  const hid_t g = H5Gcreate2(restart, "Statistics", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  for (const std::string& kind : kinds) {
    qel::restart::put(g, kind + "_nsamples", samples);
    qel::restart::put(g, kind + "_tstart", tstart * 3600.0f);
    qel::restart::put(g, kind + "_tend", tend * 3600.0f);
    qel::restart::put(g, kind + "_tinterval", 1800.0f);
  }
  H5Gclose(g);
  H5Gclose(restart);
  H5Fclose(f);
}

const std::vector<std::string> every_kind = {"Flow", "Sediment", "Salinity", "Wave"};

}  // namespace

// A run started at 6 h from a file carrying windows of 0 to 12 h that it
// does not continue (no card of its own) says so once, naming each window
// as its card, for every kind whose model it runs: flow, sediment,
// salinity and waves alike; a kind whose model is off is not named, and a
// window that ended by the start is not either.
TEST_F(HotInit, WindowsTheRunDoesNotContinueAreSaidOnce) {
  const std::string said = "WARNING: The hot start file carries statistics windows this run does not continue\n"
                           "  File: " + ic_file + "\n";
  const std::string repeat =
      "  Their samples are dropped; repeat each window's card (start, end and interval in hours) to write it whole\n";
  struct Case {
    std::string what;
    bool models_on;
    float tend;
    std::string windows;  // the lines naming them; none when not said
  };
  const Case cases[] = {
      {"every model on", true, 12.0f,
       "  Flow: FLOW_STATISTICS 0 12 0.5\n  Sediment: SED_STATISTICS 0 12 0.5\n"
       "  Salinity: SALINITY_STATISTICS 0 12 0.5\n  Wave: WAVE_STATISTICS 0 12 0.5\n"},
      {"the flow alone", false, 12.0f, "  Flow: FLOW_STATISTICS 0 12 0.5\n"},
      {"windows ending at the start", true, 6.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_windows(ic_file, every_kind, 0.0f, c.tend, 12);
    SED_DATA::sed_on = SAL_DATA::calc_salinity = c.models_on;
    STEER_DATA::run_mode = c.models_on ? 3 : 2;
    ic_time = 6.0f;
    const std::string console = init();
    if (c.windows.empty()) {
      EXPECT_FALSE(contains(console, "statistics windows")) << console;
    } else {
      EXPECT_TRUE(contains(console, said + c.windows + repeat)) << console;
      EXPECT_EQ(console.find("statistics windows"), console.rfind("statistics windows")) << "once";
    }
  }
  SED_DATA::sed_on = SAL_DATA::calc_salinity = false;
  STEER_DATA::run_mode = 3;
}

// The sample count of each kind's window in a restart group: at most one a
// multiple of the interval from the window's start to the last one before
// the file's time (the file's own step is sampled after it is written),
// and never more than the window holds. A window from 0 to 12 h every 0.5 h
// written at 6 h took 12 (0 to 5.5 h); one starting at 0.3 h took 12 too
// (the step that reaches 0.3 h samples the multiple at 0 h before it, when
// it passed it); an unknown time leaves the window's 25.
TEST(StatisticsRestart, SampleCountsAreBoundByTheFilesTime) {
  const qel::test::TempDir dir;
  const std::string file = dir.file("windows.h5");
  struct Case {
    float tstart;
    double file_seconds;
    int most;
    std::string why_of_more;
  };
  const Case cases[] = {
      {0.0f, 21600.0, 12, "  Samples: 13; by the file's time, 6 hrs, its window holds 0 to 12 samples"},
      {0.3f, 21600.0, 12, "  Samples: 13; by the file's time, 6 hrs, its window holds 0 to 12 samples"},
      {0.0f, 21600.5, 13, "  Samples: 14; by the file's time, 6.0001 hrs, its window holds 0 to 13 samples"},
      {0.0f, -1.0, 25, "  Samples: 26; its window holds 0 to 25 samples"},
  };
  for (const std::string& kind : every_kind)
    for (const Case& c : cases) {
      SCOPED_TRACE(kind + ", start " + std::to_string(c.tstart) + " h, written at " + std::to_string(c.file_seconds));
      for (const int samples : {c.most, c.most + 1}) {
        write_windows(file, {kind}, c.tstart, 12.0f, samples);
        const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        const hid_t g = H5Gopen2(f, "Restart/Statistics", H5P_DEFAULT);
        std::string why;
        const std::string field = qel::restart::statistics_count_misfit(g, c.file_seconds, why);
        H5Gclose(g);
        H5Fclose(f);
        if (samples == c.most) {
          EXPECT_EQ(field, "") << why;
        } else {
          EXPECT_EQ(field, kind + "_nsamples");
          EXPECT_EQ(why, c.why_of_more);
        }
      }
    }
}
