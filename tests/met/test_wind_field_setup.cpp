// Set-up of the field files: the field grid (from a fixed-column header, from
// the cards, from a coordinate file, converted between projections), the
// fatal set-up messages, and the coefficient cache (written, reused, rebuilt
// whenever it does not fit this run's grids).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "base/platform.h"
#include "met/met.h"
#include "met/wind_field.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "wind_field_fixture.h"

using qel::test::ow_header_line;
using qel::test::OwHeaderText;
using qel::test::read_file;
using qel::test::run_expecting_stop;

namespace {

// A 4 x 3 grid of 10 m cells (centres 5..35 by 5..25 m, ghosts one cell
// outside) and a fresh meteorological module with the run files in a
// temporary directory.
class FieldSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(4, 3, 10.0f);
    MET_DEFAULT();
    RUN_DATA::flow_path = diag.dir().dir();
    qel::test::set_run_start(2005, 9, 1);
  }
  void TearDown() override {
    MET_DATA::wind_file_unit.close();
    MET_DATA::pres_file_unit.close();
    MET_DEFAULT();
    GRID_DATA::grid_proj = proj_rec{};
    RUN_DATA::flow_path.clear();
    FLOW_DATA::debug_mode = false;
    FLOW_DATA::startjdate = 0.0;
  }
  std::string file(const std::string& name) const { return diag.dir().file(name); }
  void write(const std::string& name, const std::string& text) const { diag.dir().write(name, text); }

  // A single-file field (kind 6) on a regular grid of ny x nx nodes from
  // (xmin, ymax) with spacing d, and an empty single file.
  void regular_field(int ny, int nx, float xmin, float ymax, float d) {
    using namespace MET_DATA;
    windpres_field_on = pres_field_on = true;
    windpres_field_type = 6;
    wind_grid_ny = ny;
    wind_grid_nx = nx;
    wind_grid_xmin = xmin;
    wind_grid_ymax = ymax;
    wind_grid_dx = wind_grid_dy = d;
    wind_file = "field.txt";
    std::string snapshot;  // one whole snapshot of the grid
    for (int n = 0; n < ny * nx; ++n) snapshot += "1 2 101000\n";
    write("field.txt", snapshot);
  }
  // The coefficients as WINDPRES_FIELD_INIT builds them.
  void coefficients() {
    using namespace MET_DATA;
    wind_cell_idx.allocate(2, GRID_DATA::ncellsd);
    wind_cell_wgt.allocate(2, 2, GRID_DATA::ncellsd);
    wind_intp_file = file("Intpcoef_wndfl.bin");
    WIND_GRID_READ();
    WIND_FLOW_COEFFICIENTS();
  }
  int count(const std::string& text) const { return qel::test::occurrences(console.text(), text); }

  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(FieldSetupTest, GridFromTheFirstFixedColumnHeader) {
  using namespace MET_DATA;
  OwHeaderText h;
  h.ny = 105;
  h.nx = 105;
  h.dx = "0.25";
  h.dy = "0.25";
  h.ysouth = "10.0";
  h.xwest = "-100.0";
  write("wind.win", "Oceanweather WIN/PRE Format\n" + ow_header_line(h) + "\n");
  windpres_field_on = true;
  windpres_field_type = 0;
  wind_file = file("wind.win");
  GRID_DATA::grid_proj = proj_rec{1, 0, 0, 4, 9, 2, 0.0f};  // a geographic flow grid
  WIND_GRID_READ();
  EXPECT_EQ(wind_grid_ny, 105);
  EXPECT_EQ(wind_grid_nx, 105);
  EXPECT_FLOAT_EQ(wind_grid_dx, 0.25f);
  EXPECT_FLOAT_EQ(wind_grid_xmin, -100.0f);
  EXPECT_FLOAT_EQ(wind_grid_ymax, 36.0f);
  EXPECT_EQ(met_proj.hdatum, 1);
  EXPECT_EQ(met_proj.hsystem, 0);
  EXPECT_EQ(met_proj.hunits, 4);
  // Row 1 north, column 1 west.
  EXPECT_FLOAT_EQ(wind_grid_x(1, 1), -100.0f);
  EXPECT_FLOAT_EQ(wind_grid_y(1, 1), 36.0f);
  EXPECT_FLOAT_EQ(wind_grid_x(105, 105), -74.0f);
  EXPECT_FLOAT_EQ(wind_grid_y(105, 105), 10.0f);
}

TEST_F(FieldSetupTest, RegularGridFromTheCardsAndTheDebugNodeFile) {
  using namespace MET_DATA;
  regular_field(3, 4, 100.0f, 900.0f, 50.0f);
  FLOW_DATA::debug_mode = true;
  WIND_GRID_READ();
  EXPECT_FLOAT_EQ(wind_grid_x(2, 3), 200.0f);
  EXPECT_FLOAT_EQ(wind_grid_y(2, 3), 850.0f);
  EXPECT_FLOAT_EQ(wind_grid_y(3, 1), 800.0f);
  // One line per node, rows outer: x, y, 0.
  std::istringstream in(read_file(file("wind_grid.xyz")));
  std::vector<std::vector<double>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::vector<double> v;
    for (double d; s >> d;) v.push_back(d);
    lines.push_back(v);
  }
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], (std::vector<double>{150.0, 900.0, 0.0}));
  EXPECT_EQ(lines[4], (std::vector<double>{100.0, 850.0, 0.0}));
}

TEST_F(FieldSetupTest, CoordinateFileNodesAndItsErrors) {
  using namespace MET_DATA;
  regular_field(2, 2, 0.0f, 0.0f, 1.0f);
  windpres_xy_on = true;
  windpres_xy_file = "nodes.xy";  // beside the card file
  write("nodes.xy", "1 2 extra\n\n3, 4\n5 6\n7 8\n\n");
  WIND_GRID_READ();
  EXPECT_FLOAT_EQ(wind_grid_x(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(wind_grid_y(1, 2), 4.0f);
  EXPECT_FLOAT_EQ(wind_grid_x(2, 1), 5.0f);
  EXPECT_FLOAT_EQ(wind_grid_y(2, 2), 8.0f);

  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"1 2\n3 4\n5 6\n",
       "ERROR: Wind location/coordinate file does not hold one line per field-grid node: " + file("nodes.xy") +
           "\n  Node lines: 3, nodes: 2 rows x 2 columns\n"},
      {"1 2\n3 4\n5 6\n7 8\n9 10\n",
       "ERROR: Wind location/coordinate file does not hold one line per field-grid node: " + file("nodes.xy") +
           "\n  Node lines: 5, nodes: 2 rows x 2 columns\n"},
      {"1 2\n3\n5 6\n7 8\n",
       "ERROR: Invalid line in wind location/coordinate file: " + file("nodes.xy") + "\n  Line 2: 3\n"},
  };
  for (const Case& c : cases) {
    write("nodes.xy", c.text);
    EXPECT_EQ(run_expecting_stop([] { WIND_GRID_READ(); }), 1);
    EXPECT_NE(diag.text().find(c.message), std::string::npos) << diag.text();
  }
  windpres_xy_file = "missing.xy";
  EXPECT_EQ(run_expecting_stop([] { WIND_GRID_READ(); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Could not find wind location/coordinate file: " + file("missing.xy")),
            std::string::npos);
}

TEST_F(FieldSetupTest, GeographicFieldNodesAreConvertedToTheGridsUtmZone) {
  using namespace MET_DATA;
  // Nodes on the central meridian of UTM zone 17 (81 W): the equator is at
  // easting 500000 m, northing 0; one degree north is 0.9996 times the
  // GRS80 meridian arc of 110574.27 m.
  regular_field(2, 2, -81.0f, 1.0f, 1.0f);
  met_proj = proj_rec{1, 0, 0, 4, 9, 2, 0.0f};
  GRID_DATA::grid_proj = proj_rec{1, 1, 17, 2, 9, 2, 0.0f};
  WIND_GRID_READ();
  EXPECT_NEAR(wind_grid_x(2, 1), 500000.0f, 0.05f);
  EXPECT_NEAR(wind_grid_y(2, 1), 0.0f, 0.05f);
  EXPECT_NEAR(wind_grid_x(1, 1), 500000.0f, 0.05f);
  EXPECT_NEAR(wind_grid_y(1, 1), 0.9996f * 110574.27f, 1.0f);
  EXPECT_GT(wind_grid_x(1, 2), 600000.0f);  // one degree east of the meridian
}

TEST_F(FieldSetupTest, FatalSetUpMessages) {
  using namespace MET_DATA;
  struct Case {
    std::function<void()> arrange;
    std::string lines;
  };
  const std::string field = file("field.txt");
  const Case cases[] = {
      {[] { windpres_field_on = false; }, "ERROR: Cannot have variable pressure field without variable wind field\n"},
      {[] { wind_file = "storm.txt"; }, "ERROR: Could not find wind/pressure file: " + file("storm.txt") + "\n"},
      {[] { wind_grid_ny = 0; }, "ERROR: Must specify wind grid size\n"},
      {[] { met_proj = proj_rec{1, 0, 0, 4, 9, 2, 0.0f}; },
       "ERROR: Cannot convert between different Horizontal Projections\n  Wind field file: " + field + "\n"},
      {[this] { write("field.txt", "1 2 3\n4 5 6\n7 8 9\n"); },  // 3 node lines, 2 nodes a snapshot
       "ERROR: Meteorologic Single File does not hold whole snapshots of the wind grid: " + field +
           "\n  Node lines: 3, nodes per snapshot: 1 rows x 2 columns\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    MET_DEFAULT();
    regular_field(1, 2, -10.0f, 40.0f, 50.0f);
    c.arrange();
    EXPECT_EQ(run_expecting_stop([] { WINDPRES_FIELD_INIT(); }), 1);
    EXPECT_NE(diag.text().find(c.lines), std::string::npos) << diag.text();
  }
}

namespace {

// The header of a 2 x 2 field grid of half degrees in the fixed-column form.
OwHeaderText half_degree_header() {
  OwHeaderText h;
  h.ny = 2;
  h.nx = 2;
  h.dx = h.dy = "0.5";
  return h;
}

// Wind and pressure read from the fixed-column files "w.win" and "p.pre" on
// a geographic flow grid.
void fixed_column_files() {
  using namespace MET_DATA;
  windpres_field_on = pres_field_on = true;
  windpres_field_type = 0;
  wind_file = "w.win";
  pres_file = "p.pre";
  GRID_DATA::grid_proj = proj_rec{1, 0, 0, 4, 9, 2, 0.0f};
}

}  // namespace

TEST_F(FieldSetupTest, PressureFileOnAnotherGridStopsTheRun) {
  OwHeaderText h = half_degree_header();
  write("w.win", "header\n" + ow_header_line(h) + "\n");
  h.xwest = "-99.5";
  write("p.pre", "header\n" + ow_header_line(h) + "\n");
  fixed_column_files();
  EXPECT_EQ(run_expecting_stop([] { WINDPRES_FIELD_INIT(); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Oceanweather Pressure File: snapshot grid differs from the wind grid\n  File: " +
                             file("p.pre") + "\n"),
            std::string::npos)
      << diag.text();
}

// A fixed-column wind or pressure file that ends within its first snapshot
// would leave the run on the zero snapshot before it: the run stops at set-up,
// before the coefficients are formed and saved.
TEST_F(FieldSetupTest, FixedColumnFileWithoutAWholeSnapshotStopsTheRun) {
  const OwHeaderText h = half_degree_header();
  const std::string whole = "header\n" + ow_header_line(h) + "\n1 2 3 4\n5 6 7 8\n";
  const std::string cut = "header\n" + ow_header_line(h) + "\n1 2 3\n";
  for (const bool pressure_cut : {false, true}) {
    SCOPED_TRACE(pressure_cut ? "pressure file cut" : "wind file cut");
    MET_DEFAULT();
    write("w.win", pressure_cut ? whole : cut);
    write("p.pre", pressure_cut ? cut : "header\n" + ow_header_line(h) + "\n1010 1010 1010 1010\n");
    fixed_column_files();
    MET_DATA::wind_intp_file = file("Intpcoef_wndfl.bin");
    EXPECT_EQ(run_expecting_stop([] { WINDPRES_FIELD_INIT(); }), 1);
    EXPECT_NE(diag.text().find("ERROR: Wind field file holds no whole snapshot\n  File: " +
                               file(pressure_cut ? "p.pre" : "w.win") + "\n"),
              std::string::npos)
        << diag.text();
    EXPECT_FALSE(std::filesystem::exists(file("Intpcoef_wndfl.bin")));
  }
}

// ---- The coefficient cache --------------------------------------------------------------

namespace {

struct Coefficients {
  std::vector<int> idx;
  std::vector<float> wgt;
  bool operator==(const Coefficients&) const = default;
};

Coefficients current() {
  const int n = GRID_DATA::ncellsd;
  const int* idx = MET_DATA::wind_cell_idx.data();
  const float* wgt = MET_DATA::wind_cell_wgt.data();
  return {std::vector<int>(idx, idx + 2 * n), std::vector<float>(wgt, wgt + 4 * n)};
}

}  // namespace

TEST_F(FieldSetupTest, CacheIsWrittenThenReusedByAnIdenticalStart) {
  // Field grid of 8 x 7 nodes, 10 m apart, from (-20, 50): it covers the
  // cells and their ghosts.
  regular_field(8, 7, -20.0f, 50.0f, 10.0f);
  coefficients();
  EXPECT_EQ(count(" Calculating wind-to-flow interpolation coefficients"), 1);
  EXPECT_EQ(count(" Saving wind-to-flow interpolation coefficients"), 1);
  ASSERT_TRUE(qel::file_exists(file("Intpcoef_wndfl.bin")));
  const Coefficients built = current();
  // Nodes at x = -20 + 10 (j - 1), y = 50 - 10 (i - 1): cell 1 (centre 5, 5)
  // lies midway between the nodes of rows 5, 6 (y 10, 0) and columns 3, 4
  // (x 0, 10), a quarter of the weight on each.
  EXPECT_EQ(MET_DATA::wind_cell_idx(1, 1), 5);
  EXPECT_EQ(MET_DATA::wind_cell_idx(2, 1), 3);
  for (int b = 1; b <= 2; ++b)
    for (int a = 1; a <= 2; ++a) EXPECT_NEAR(MET_DATA::wind_cell_wgt(a, b, 1), 0.25f, 1e-6f);

  MET_DATA::wind_cell_idx.fill(0);
  coefficients();
  EXPECT_EQ(count(" Reading wind-to-flow interpolation coefficients"), 1);
  EXPECT_EQ(count(" Calculating wind-to-flow interpolation coefficients"), 1);
  EXPECT_EQ(current(), built);
}

TEST_F(FieldSetupTest, CacheIsRebuiltWheneverItDoesNotFit) {
  const std::string cache = file("Intpcoef_wndfl.bin");
  struct Case {
    const char* what;
    std::function<void(std::string& bytes)> spoil;  // on the cache file's bytes
    std::function<void()> change;                   // on the run
  };
  auto set_word = [](std::string& bytes, size_t at, int value) { std::memcpy(&bytes[at], &value, 4); };
  const Case cases[] = {
      {"version 3", [&](std::string& b) { set_word(b, 4, 3); }, [] {}},
      {"truncated body", [](std::string& b) { b.resize(b.size() / 2); }, [] {}},
      {"trailing record missing", [](std::string& b) { b.resize(b.size() - 16); }, [] {}},
      // Record 3 (cell 1's indices) starts after 12 + 24 bytes: a row beyond the grid.
      {"index beyond the field grid", [&](std::string& b) { set_word(b, 36 + 4, 99); }, [] {}},
      {"field grid moved at the same size", [](std::string&) {}, [] { MET_DATA::wind_grid_xmin = -25.0f; }},
      {"flow grid changed at the same counts", [](std::string&) {},
       [] {
         for (int i = 1; i <= GRID_DATA::ncellsd; ++i) GRID_DATA::xglob(i) += 3.0f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::grid_cart_uniform(4, 3, 10.0f);
    regular_field(8, 7, -20.0f, 50.0f, 10.0f);
    qel::delete_file(cache);
    coefficients();
    std::string bytes = read_file(cache);
    c.spoil(bytes);
    write("Intpcoef_wndfl.bin", bytes);
    c.change();
    // What the changed run computes without a cache.
    const std::string saved = read_file(cache);
    qel::delete_file(cache);
    coefficients();
    const Coefficients fresh = current();
    write("Intpcoef_wndfl.bin", saved);

    const int calculated = count(" Calculating wind-to-flow interpolation coefficients");
    MET_DATA::wind_cell_idx.fill(0);
    coefficients();
    EXPECT_EQ(count(" Calculating wind-to-flow interpolation coefficients"), calculated + 1);
    EXPECT_EQ(current(), fresh);
    // The rebuilt cache is read by the next start.
    const int reading = count(" Reading wind-to-flow interpolation coefficients");
    coefficients();
    EXPECT_EQ(count(" Reading wind-to-flow interpolation coefficients"), reading + 1);
    EXPECT_EQ(count(" Calculating wind-to-flow interpolation coefficients"), calculated + 1);
  }
}
