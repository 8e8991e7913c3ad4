// The tidal-database readers and the set-up of a tidal-database boundary, on
// synthetic databases written by each test: the LeProvost/FES grid files
// (default sets, file names, the complex interpolation, the longitude wrap,
// the FES2004 shift, exact fields, bad shapes, cells without data) and the
// ADCIRC-format databases (selection, the 38-constituent limit, the early end
// of reading, the subgrid, points outside the mesh), then the set-up (table
// lookup, speeds, smoothing, projections, refused names).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "base/text_format.h"
#include "boundary/tidal_database.h"
#include "boundary/tidal_table.h"
#include "support/run_helpers.h"
#include "tdb_fixture.h"

using qel::test::AdcircDatabase;
using qel::test::run_expecting_stop;
using qel::test::TideGridFile;

namespace {

constexpr float deg2rad = 0.017453292f;

qel::Array1<float> array(const std::vector<float>& v) {
  qel::Array1<float> a(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) a(static_cast<int>(k) + 1) = v[k];
  return a;
}

qel::Array1<std::string> names(const std::vector<std::string>& v) {
  qel::Array1<std::string> a(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) a(static_cast<int>(k) + 1) = v[k];
  return a;
}

std::vector<std::string> as_vector(const qel::Array1<std::string>& a) {
  std::vector<std::string> v;
  for (int k = 1; k <= a.ubound(); ++k) v.push_back(a(k));
  return v;
}

// Geographic NAD83 in degrees: the projection a database without one gets.
proj_rec geographic() { return proj_rec{1, 0, 0, 4, 9, 2, 0.0f}; }

class TidalDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    RUN_DATA::flow_path = diag.dir().dir();
    FLOW_DATA::start_date[0] = 0;
    FLOW_DATA::debug_mode = false;
    GRID_DATA::grid_proj = geographic();
    GRID_DATA::grid_angle = 0.0f;
  }
  void TearDown() override {
    RUN_DATA::flow_path.clear();
    FLOW_DATA::debug_mode = false;
    GRID_DATA::grid_proj = proj_rec{};
  }

  std::string dir() const { return diag.dir().dir(); }
  void write(const std::string& name, const std::string& text) const { diag.dir().write(name, text); }
  void write_grid(const std::string& name, const TideGridFile& g) const { write(name, qel::test::tide_grid_text(g)); }

  // LeProvost/FES values at the points (x, y) from the files under dir().
  struct Values {
    int ndb = 0;
    qel::Array1<std::string> names;
    qel::Array2<float> amp, phase;
  };
  Values select(const std::string& db, const std::vector<float>& x, const std::vector<float>& y,
                const std::vector<std::string>& list = {}) {
    Values v;
    SELECT_TIDAL_DATABASE(db, dir(), static_cast<int>(x.size()), array(x), array(y), static_cast<int>(list.size()),
                          names(list), v.ndb, v.names, v.amp, v.phase, {"test boundary", nullptr});
    return v;
  }

  // The text of the run's stop (console) when `body` must end it.
  std::string stop_text(const std::function<void()>& body) {
    EXPECT_EQ(run_expecting_stop(body), 1);
    return console.text();
  }

  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

// ---- LeProvost and FES --------------------------------------------------------

TEST_F(TidalDatabase, DefaultSetsAndFileNames) {
  const struct {
    std::string db;
    std::string suffix;
    std::vector<std::string> set;
  } cases[] = {
      {"LEPROVOST", ".legi", {"M2", "S2", "N2", "K1", "O1", "NU2", "MU2", "2N2", "Q1", "T2", "P1", "L2", "K2"}},
      {"FES952", ".fes95.2", {"M2", "S2", "N2", "K1", "O1", "2N2", "Q1", "K2"}},
      {"FES2004", "_fes2004.asc", {"M2", "S2", "N2", "K1", "M4", "O1", "2N2", "S1", "MM", "MF", "Q1", "P1", "K2"}},
  };
  for (const auto& c : cases) {
    TideGridFile g;
    g.lon0 = -10.0f;
    g.lat0 = 40.0f;
    g.nlat = 3;
    g.fes2004 = c.db == "FES2004";
    for (const auto& n : c.set) write_grid(n + c.suffix, g);
    const size_t start = console.text().size();
    const Values v = select(c.db, {0.5f}, {41.2f});
    EXPECT_EQ(as_vector(v.names), c.set) << c.db;
    // One line per file, in the order of the set, the path as given.
    std::string files;
    for (const auto& n : c.set) files += "  " + dir() + n + c.suffix + "\n";
    EXPECT_EQ(console.text().substr(start), "Reading in Tidal Database File(s): \n" + files) << c.db;
    EXPECT_NEAR(v.amp(1, v.ndb), 0.1f, 1e-6f);
  }
}

// A list reads exactly its files; names enter them by their first 3 characters.
TEST_F(TidalDatabase, ListChoosesTheFiles) {
  TideGridFile g;
  g.lat0 = 40.0f;
  write_grid("M2.legi", g);
  write_grid("LDA.legi", g);
  const Values v = select("LEPROVOST", {3.0f}, {40.5f}, {"M2", "LDA2"});
  EXPECT_EQ(v.ndb, 2);
  EXPECT_EQ(as_vector(v.names), (std::vector<std::string>{"M2", "LDA2"}));
  EXPECT_NE(console.text().find("  " + dir() + "LDA.legi\n"), std::string::npos);
  EXPECT_EQ(console.text().find("S2.legi"), std::string::npos);
}

// Phases of 350 and 10 degrees at two equally weighted corners give 0, not
// 180, and the amplitude of the mean phasor, A cos 10.
TEST_F(TidalDatabase, ComplexInterpolationKeepsPhasesAcrossZero) {
  TideGridFile g;
  g.lat0 = 40.0f;
  g.value = [](int i, int) { return std::make_pair(20.0f, i % 2 == 1 ? 350.0f : 10.0f); };
  write_grid("M2.legi", g);
  const Values v = select("LEPROVOST", {4.5f}, {40.3f}, {"M2"});
  EXPECT_NEAR(v.amp(1, 1), 0.2f * std::cos(10.0f * deg2rad), 1e-6f);
  const float p = v.phase(1, 1);
  EXPECT_TRUE(p < 1e-3f || p > 360.0f - 1e-3f) << p;
}

// On a grid of 360 degrees the interval after the last column ends at column
// 1: in a file of 30 distinct columns (12 degrees apart), and in a file of
// 31 whose last column repeats the first (not written). Western longitudes
// are brought into the grid's range by a whole turn.
TEST_F(TidalDatabase, GlobalGridWrapsAtTheLastColumn) {
  for (int nlon : {30, 31}) {
    TideGridFile g;
    g.dlon = 12.0f;
    g.nlon = nlon;
    g.lat0 = -10.0f;
    g.dlat = 10.0f;
    g.value = [](int i, int) { return std::make_pair(static_cast<float>(i == 31 ? 1 : i), 0.0f); };
    write_grid("M2.legi", g);
    // Halfway between column 30 (348 E) and column 1 (0 E = 360 E): 15.5 cm.
    const Values v = select("LEPROVOST", {354.0f, -6.0f, 6.0f}, {-5.0f, -5.0f, -5.0f}, {"M2"});
    EXPECT_NEAR(v.amp(1, 1), 0.155f, 1e-6f) << nlon;
    EXPECT_NEAR(v.amp(2, 1), 0.155f, 1e-6f) << nlon;
    EXPECT_NEAR(v.amp(3, 1), 0.015f, 1e-6f) << nlon;
  }
}

// FES2004 files hold longitudes 360 degrees east of where the grid is
// addressed, and two lines after each row that are not data.
TEST_F(TidalDatabase, Fes2004ShiftAndSkippedLines) {
  TideGridFile g;
  g.lon0 = -10.0f;
  g.lat0 = 40.0f;
  g.nlat = 3;
  g.fes2004 = true;
  g.value = [](int i, int j) { return std::make_pair(100.0f + i + 10.0f * j, 0.0f); };
  write_grid("M2_fes2004.asc", g);
  // 2 E is column 13, 41 N row 2.
  const Values v = select("FES2004", {2.0f}, {41.0f}, {"M2"});
  EXPECT_NEAR(v.amp(1, 1), 1.33f, 1e-5f);
}

// A uniform field is given exactly at every point; an amplitude linear in
// longitude and latitude with a constant phase is reproduced (bilinear
// interpolation is exact for it).
TEST_F(TidalDatabase, ExactFields) {
  TideGridFile g;
  g.lon0 = -80.0f;
  g.dlon = 0.5f;
  g.lat0 = 30.0f;
  g.dlat = 0.25f;
  g.nlon = 60;
  g.nlat = 20;
  auto lon = [&](int i) { return g.lon0 + g.dlon * static_cast<float>(i - 1); };
  auto lat = [&](int j) { return g.lat0 + g.dlat * static_cast<float>(j - 1); };
  g.value = [&](int, int) { return std::make_pair(37.5f, 123.0f); };
  write_grid("M2.legi", g);
  g.value = [&](int i, int j) { return std::make_pair(200.0f + 2.0f * lon(i) + 3.0f * lat(j), 40.0f); };
  write_grid("S2.legi", g);
  const std::vector<float> x = {-79.9f, -75.123f, -70.5f, -65.77f, -50.6f};
  const std::vector<float> y = {30.01f, 31.7f, 33.33f, 34.74f, 32.0f};
  const Values v = select("LEPROVOST", x, y, {"M2", "S2"});
  for (size_t k = 0; k < x.size(); ++k) {
    const int c = static_cast<int>(k) + 1;
    EXPECT_NEAR(v.amp(c, 1), 0.375f, 1e-6f) << k;
    EXPECT_NEAR(v.phase(c, 1), 123.0f, 1e-3f) << k;
    EXPECT_NEAR(v.amp(c, 2), (200.0f + 2.0f * x[k] + 3.0f * y[k]) / 100.0f, 2e-5f) << k;
    EXPECT_NEAR(v.phase(c, 2), 40.0f, 1e-3f) << k;
  }
}

// Grid points without data do not count; a point with none around it is
// marked missing.
TEST_F(TidalDatabase, MissingValuesAroundAPoint) {
  TideGridFile g;
  g.lat0 = 40.0f;
  g.nlat = 3;
  g.undef_amp = g.undef_pha = -99.0f;
  // Land (missing values) west of column 5 in row 1, and everywhere in rows
  // 2 and 3 west of column 3.
  g.value = [](int i, int j) {
    const bool land = (j == 1 && i < 5) || (j > 1 && i < 3);
    return land ? std::make_pair(-99.0f, -99.0f) : std::make_pair(30.0f, 20.0f);
  };
  write_grid("M2.legi", g);
  const Values v = select("LEPROVOST", {3.5f, 0.5f}, {40.5f, 41.5f}, {"M2"});
  EXPECT_NEAR(v.amp(1, 1), 0.3f, 1e-6f);  // three corners of four have data
  EXPECT_NEAR(v.phase(1, 1), 20.0f, 1e-3f);
  EXPECT_EQ(v.amp(2, 1), tdb_missing_amplitude);
}

// The inspection files hold the points with data of a window around the
// boundary, beside the card file.
TEST_F(TidalDatabase, InspectionFiles) {
  TideGridFile g;
  g.lat0 = 40.0f;
  g.nlat = 2;
  g.undef_amp = g.undef_pha = -99.0f;
  g.value = [](int i, int j) {
    return i == 2 && j == 1 ? std::make_pair(-99.0f, -99.0f) : std::make_pair(1.5f * i, 2.0f * j);
  };
  write_grid("M2.legi", g);
  select("LEPROVOST", {5.5f}, {40.5f}, {"M2"});
  const std::string amp = qel::test::read_file(dir() + "LEPROVOST_M2_Amp.xyz");
  const std::string pha = qel::test::read_file(dir() + "LEPROVOST_M2_Pha.xyz");
  // 30 columns x 2 rows, one point without data.
  EXPECT_EQ(std::count(amp.begin(), amp.end(), '\n'), 59);
  EXPECT_EQ(std::count(pha.begin(), pha.end(), '\n'), 59);
  EXPECT_EQ(amp.substr(0, amp.find('\n')), qel::text::list_line({0.0f, 40.0f, 1.5f}));
  EXPECT_EQ(pha.substr(pha.rfind('\n', pha.size() - 2) + 1), qel::text::list_line({29.0f, 41.0f, 4.0f}) + "\n");
}

TEST_F(TidalDatabase, FilesOfTheWrongShapeStop) {
  TideGridFile ok;
  ok.lat0 = 40.0f;
  const std::string good = qel::test::tide_grid_text(ok);
  auto with_header_line = [&](int n, const std::string& line) {
    std::string t = good;
    size_t start = 0;
    for (int k = 1; k < n; ++k) start = t.find('\n', start) + 1;
    return t.replace(start, t.find('\n', start) - start, line);
  };
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {with_header_line(4, "1 2"), "  Columns: 1, rows: 2"},
      {with_header_line(4, "30 0"), "  Columns: 30, rows: 0"},
      {with_header_line(4, "45 2"), "  Columns: 45 (rows are read in blocks of 30"},
      {with_header_line(4, "31 2"), "  Columns: 31 (rows are read"},  // 31 columns of 1 degree: not global
      {with_header_line(5, "999.0 998.0"), "FATAL ERROR: UNDEFa <> UNDEFp"},
      // A file cut short holds fewer values than its header asks for.
      {good.substr(0, good.rfind('\n', good.size() - 2) + 1),
       "  Columns: 30, rows: 2 ask for 120 amplitudes and phases\n  The file holds 117\n"},
      // Counts the file cannot hold stop before anything is sized by them
      // (four records of 30 values and one passed over: 124 values).
      {with_header_line(4, "1999999980 2000000000"),
       "  Columns: 1999999980, rows: 2000000000 ask for 7999999920000000000 amplitudes and phases\n"
       "  The file holds 124\n"},
      {with_header_line(4, "30000 100000"),
       "  Columns: 30000, rows: 100000 ask for 6000000000 amplitudes and phases\n  The file holds 124\n"},
      {with_header_line(4, "30 3"), "  Columns: 30, rows: 3 ask for 180 amplitudes and phases\n  The file holds 124\n"},
  };
  for (const auto& c : cases) {
    write("M2.legi", c.text);
    const std::string text = stop_text([&] { select("LEPROVOST", {3.0f}, {40.5f}, {"M2"}); });
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\n" << text;
    EXPECT_NE(text.find(dir() + "M2.legi"), std::string::npos) << text;
  }
  const std::string text = stop_text([&] { select("LEPROVOST", {3.0f}, {40.5f}, {"K1"}); });
  EXPECT_NE(text.find("ERROR: Could not find tidal database file:\n" + dir() + "K1.legi\n"), std::string::npos);
}

// A cell outside the grid stops before anything is written of the grid: a
// cell a world away (a latitude of 1e30, from an origin typed wrong) would
// place the inspection files' window beyond any grid index.
TEST_F(TidalDatabase, CellOutsideTheGridStops) {
  TideGridFile g;
  g.lat0 = 40.0f;
  write_grid("M2.legi", g);
  GRID_DATA::act2full.deallocate();
  qel::Array1<int> cells(2);
  cells(1) = 7;
  cells(2) = 8;
  for (const float far : {40.5f, 1.0e30f}) {
    SCOPED_TRACE(far);
    Values v;
    const std::string text = stop_text([&] {
      SELECT_TIDAL_DATABASE("LEPROVOST", dir(), 2, array({3.0f, far == 40.5f ? 31.0f : 3.0f}), array({40.5f, far}),
                            1, names({"M2"}), v.ndb, v.names, v.amp, v.phase,
                            {"Tidal Database Water Level Boundary 1", &cells});
    });
    EXPECT_NE(text.find("ERROR: Boundary cell outside the tidal database grid\n"
                        "  Boundary: Tidal Database Water Level Boundary 1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  Cell: 8 (position 2 of the string)\n  Longitude: "), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir() + "LEPROVOST_M2_Amp.xyz"));
  }
}

// ---- ADCIRC-format databases ----------------------------------------------------

class AdcircDatabaseTest : public TidalDatabase {
 protected:
  void write_db(const AdcircDatabase& d, const std::string& stem = "zembra") {
    write(stem + ".grd", qel::test::adcirc_grid_text(d));
    write(stem + ".tdb", qel::test::adcirc_tdb_text(d));
  }
  struct Read {
    int ncon = 0;
    qel::Array1<std::string> names;
    qel::Array1<float> speed;
    qel::Array2<float> amp, pha, uamp, upha, vamp, vpha;
  };
  Read read(const std::vector<float>& x, const std::vector<float>& y, const std::vector<std::string>& list = {},
            bool velocities = false, const std::string& db = "ZEMBRA") {
    Read r;
    r.ncon = static_cast<int>(list.size());
    const tdb_velocity_arrays vel{&r.uamp, &r.upha, &r.vamp, &r.vpha};
    READ_ADCIRC_TIDAL_DATABASE(db, dir(), static_cast<int>(x.size()), array(x), array(y),
                               static_cast<int>(list.size()), names(list), r.ncon, r.names, r.speed, r.amp, r.pha,
                               velocities ? &vel : nullptr, {"test boundary", nullptr});
    return r;
  }
};

// The requested names in their order; a name the file lacks (or spelled in
// another case) is left out with a warning. Values follow the names.
TEST_F(AdcircDatabaseTest, SelectionInRequestOrder) {
  AdcircDatabase d = qel::test::adcirc_lattice({"M2", "S2", "K1"});
  d.value = [](int node, int c, int comp) { return std::make_pair(node + 10.0f * c + 100.0f * comp, 0.0f); };
  write_db(d);
  const Read r = read({-76.0f}, {35.0f}, {"K1", "X9", "m2", "M2"}, true);
  EXPECT_EQ(r.ncon, 2);
  EXPECT_EQ(as_vector(r.names), (std::vector<std::string>{"K1", "M2"}));
  EXPECT_NEAR(r.speed(1), 15.0410686f, 1e-5f);
  EXPECT_NEAR(r.amp(1, 1), 31.0f, 1e-4f);   // node 1, K1
  EXPECT_NEAR(r.amp(1, 2), 11.0f, 1e-4f);   // node 1, M2
  EXPECT_NEAR(r.uamp(1, 1), 131.0f, 1e-3f);
  EXPECT_NEAR(r.vamp(1, 2), 211.0f, 1e-3f);
  const std::string text = console.text();
  EXPECT_NE(text.find("WARNING: Constituent X9     missing\n  Skipping constinutent\n"), std::string::npos) << text;
  EXPECT_NE(text.find("WARNING: Constituent m2     missing\n"), std::string::npos);
  // Without a list every constituent, in file order.
  EXPECT_EQ(as_vector(read({-76.0f}, {35.0f}).names), (std::vector<std::string>{"M2", "S2", "K1"}));
}

TEST_F(AdcircDatabaseTest, ThirtyEightConstituentsAtMost) {
  for (int n : {38, 39}) {
    std::vector<std::string> list;
    for (int c = 1; c <= n; ++c) list.push_back("C" + std::to_string(c));
    write_db(qel::test::adcirc_lattice(list));
    if (n == 38) {
      EXPECT_EQ(read({-75.5f}, {35.5f}).ncon, 38);
    } else {
      const std::string text = stop_text([&] { read({-75.5f}, {35.5f}); });
      EXPECT_NE(text.find("ERROR: Maximum number of constituents exceeded in\nTidal Database File: " + dir() +
                          "zembra.tdb\n"),
                std::string::npos)
          << text;
    }
  }
}

// The constituent file is read up to the last wanted node: entries after it
// may be anything. Progress lines come every quarter of the entries.
TEST_F(AdcircDatabaseTest, ReadingStopsAtTheLastSubgridNode) {
  auto file = [](int entries) {
    std::string t = "1\n0.000140518902 1.0 0.0 M2\n" + std::to_string(entries) + "\n";
    for (int n = 1; n <= entries; ++n)
      t += std::to_string(n) + " " + std::to_string(n) + ".0 10.0\n0 0\n0 0\n";
    return t;
  };
  struct Case {
    int entries;
    std::vector<int> nodes;
    std::string progress;
  };
  const Case cases[] = {
      {100, {3, 100}, "    Percent Read:  25.0\n    Percent Read:  50.0\n    Percent Read:  75.0\n"
                      "    Percent Read: 100.0\n"},
      {7, {7}, "    Percent Read:  14.3\n    Percent Read:  28.6\n    Percent Read:  42.9\n    Percent Read:  57.1\n"
               "    Percent Read:  71.4\n    Percent Read:  85.7\n    Percent Read: 100.0\n"},
      {3, {2, 3}, ""},
      // The tenth entry of 1000 is the last wanted: what follows is never read.
      {1000, {4, 10}, ""},
  };
  for (const auto& c : cases) {
    std::string text = file(c.entries);
    if (c.entries == 1000) text = text.substr(0, text.find("\n11 ") + 1) + "not a node entry\n";
    write("db.tdb", text);
    qel::Array1<int> map(static_cast<int>(c.nodes.size()));
    for (size_t k = 0; k < c.nodes.size(); ++k) map(static_cast<int>(k) + 1) = c.nodes[k];
    int ncon = 0;
    qel::Array1<std::string> cn;
    qel::Array1<float> speed;
    qel::Array2<float> amp, pha;
    const size_t start = console.text().size();
    READ_TIDAL_DATABASE_FILE(dir() + "db.tdb", map.ubound(), map, 0, names({}), ncon, cn, speed, amp, pha, nullptr);
    EXPECT_EQ(console.text().substr(start), c.progress) << c.entries;
    for (int k = 1; k <= map.ubound(); ++k) EXPECT_EQ(amp(k, 1), static_cast<float>(map(k))) << c.entries;
    EXPECT_NEAR(speed(1), 28.9841042f, 1e-4f);
  }
}

TEST_F(AdcircDatabaseTest, EntriesOutOfOrderOrMissingStop) {
  const std::string head = "1\n0.000140518902 1.0 0.0 M2\n3\n";
  const struct {
    std::string entries;
    std::string line;
  } cases[] = {
      {"2 1 0\n0 0\n0 0\n2 1 0\n0 0\n0 0\n3 1 0\n0 0\n0 0\n", "  Node entries out of order: node 2 after node 2"},
      {"1 1 0\n0 0\n0 0\n3 1 0\n0 0\n0 0\n4 1 0\n0 0\n0 0\n", "  Node 2 of the database grid is missing"},
      {"1 1 0\n0 0\n0 0\n2 1 0\n0 0\n0 0\n", "  The file ends before every node entry is read"},
  };
  for (const auto& c : cases) {
    write("db.tdb", head + c.entries);
    qel::Array1<int> map(2);
    map(1) = 2;
    map(2) = 3;
    int ncon = 0;
    qel::Array1<std::string> cn;
    qel::Array1<float> speed;
    qel::Array2<float> amp, pha;
    const std::string text = stop_text(
        [&] { READ_TIDAL_DATABASE_FILE(dir() + "db.tdb", 2, map, 0, names({}), ncon, cn, speed, amp, pha, nullptr); });
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\n" << text;
    EXPECT_NE(text.find(dir() + "db.tdb"), std::string::npos);
  }
}

// Two boundary points inside one large element: no node lies in their box,
// yet the element is kept and interpolated. In debug mode the subgrid is
// written beside the card file.
TEST_F(AdcircDatabaseTest, SubgridKeepsTheElementAroundAShortBoundary) {
  AdcircDatabase d = qel::test::adcirc_lattice({"M2"});
  // Amplitude linear in x and y: exact in every element.
  d.value = [&](int node, int, int) {
    const auto [x, y] = d.nodes[static_cast<size_t>(node - 1)];
    return std::make_pair(3.0f + 0.5f * (x + 76.0f) + 0.25f * (y - 35.0f), 60.0f);
  };
  write_db(d);
  FLOW_DATA::debug_mode = true;
  const Read r = read({-75.8f, -75.7f}, {35.1f, 35.15f});
  EXPECT_NEAR(r.amp(1, 1), 3.0f + 0.5f * 0.2f + 0.25f * 0.1f, 1e-5f);
  EXPECT_NEAR(r.amp(2, 1), 3.0f + 0.5f * 0.3f + 0.25f * 0.15f, 1e-5f);
  EXPECT_NEAR(r.pha(2, 1), 60.0f, 1e-3f);
  // Elements 1 (nodes 1 2 5) and 2 (1 5 4) meet the box: four nodes.
  const std::string sub = qel::test::read_file(dir() + "subgrid.grd");
  EXPECT_EQ(sub.substr(0, sub.find('\n', sub.find('\n') + 1) + 1), "Subgrid\n     2     4\n");
  const std::string text = console.text();
  EXPECT_NE(text.find(" Reading Tidal Database Grid ...\n    Elements:            8 Nodes:            9\n"
                      " Extracting Subgrid ...\n    Elements:            2 Nodes:            4\n"),
            std::string::npos)
      << text;
}

// Phases 350 and 10 at the two ends of an edge interpolate to 0 at its middle;
// a point beyond the mesh takes its nearest node, with a warning.
TEST_F(AdcircDatabaseTest, PhasesAcrossZeroAndPointsOutsideTheMesh) {
  AdcircDatabase d = qel::test::adcirc_lattice({"M2"});
  d.value = [](int node, int, int) { return std::make_pair(2.0f, node == 1 ? 350.0f : node == 2 ? 10.0f : 90.0f); };
  write_db(d);
  const Read r = read({-75.5f, -76.5f, -76.2f}, {35.0f, 35.0f, 34.9f});
  EXPECT_NEAR(r.amp(1, 1), 2.0f * std::cos(10.0f * deg2rad), 1e-5f);
  EXPECT_TRUE(r.pha(1, 1) < 1e-3f || r.pha(1, 1) > 360.0f - 1e-3f) << r.pha(1, 1);
  EXPECT_NEAR(r.amp(2, 1), 2.0f, 1e-6f);
  EXPECT_NEAR(r.pha(2, 1), 350.0f, 1e-3f);
  EXPECT_NEAR(r.pha(3, 1), 350.0f, 1e-3f);
  EXPECT_NE(console.text().find("WARNING: Boundary cells outside the tidal database grid\n"
                                "  Boundary: test boundary\n  Cells: 2\n"),
            std::string::npos)
      << console.text();
  // A boundary far from every element cannot be forced.
  const std::string text = stop_text([&] { read({10.0f}, {10.0f}); });
  EXPECT_NE(text.find("ERROR: Boundary lies outside the tidal database grid\n"), std::string::npos) << text;
}

TEST_F(AdcircDatabaseTest, KorvalineFilesAndAMissingGrid) {
  write_db(qel::test::adcirc_lattice({"M2"}), "korvaline");
  EXPECT_EQ(read({-75.5f}, {35.5f}, {}, false, "KORVALINE1").ncon, 1);
  const std::string text = stop_text([&] { read({-75.5f}, {35.5f}, {}, false, "ZEMBRA"); });
  EXPECT_NE(text.find("ERROR: Could not find ADCIRC grid file:\n" + dir() + "zembra.grd\n"), std::string::npos)
      << text;
}

// ---- The set-up of a boundary ----------------------------------------------------

namespace {

// The forcing arrays of one boundary.
struct Forcing {
  proj_rec proj;
  int ssmooth_iter = 0, ssmooth_width = 0;
  int ndb = 0;
  qel::Array1<std::string> db_cname;
  qel::Array1<float> speed, nodal_f, eq_arg;
  qel::Array2<float> amp, phase, uamp, upha, vamp, vpha;
  float grid_rad = 0.0f;
};

}  // namespace

class TidalDatabaseSetup : public AdcircDatabaseTest {
 protected:
  Forcing setup(const std::string& db, const std::vector<float>& x, const std::vector<float>& y,
                const std::vector<std::string>& list = {}, bool velocities = false, int iter = 0, int width = 0) {
    Forcing f;
    f.proj = not_given();
    f.ssmooth_iter = iter;
    f.ssmooth_width = width;
    const tdb_velocity_arrays vel{&f.uamp, &f.upha, &f.vamp, &f.vpha};
    TIDAL_DATABASE_FORCING(db, dir(), f.proj, static_cast<int>(x.size()), array(x), array(y), f.ssmooth_iter,
                           f.ssmooth_width, static_cast<int>(list.size()), names(list.empty() ? std::vector<std::string>{""} : list),
                           f.ndb, f.db_cname, f.speed, f.nodal_f, f.eq_arg, f.amp, f.phase, velocities ? &vel : nullptr,
                           velocities ? &f.grid_rad : nullptr, {"Tidal Database Water Level Boundary 1", nullptr});
    return f;
  }
  // A projection block not given: the local default of the records.
  static proj_rec not_given() { return proj_rec{2, 22, 0, 2, 9, 2, 0.0f}; }
};

// FES2004 without a list: 13 constituents with the table's speeds (rad/h),
// the start year's nodal factors and arguments (rad), phases in radians, and
// the database projection taken as geographic NAD83 degrees with a warning.
TEST_F(TidalDatabaseSetup, Fes2004DefaultSet) {
  FLOW_DATA::start_date[0] = 2008;
  TideGridFile g;
  g.lon0 = -10.0f;
  g.lat0 = 40.0f;
  g.fes2004 = true;
  g.value = [](int, int) { return std::make_pair(25.0f, 270.0f); };
  for (const char* n : {"M2", "S2", "N2", "K1", "M4", "O1", "2N2", "S1", "MM", "MF", "Q1", "P1", "K2"})
    write_grid(std::string(n) + "_fes2004.asc", g);
  const Forcing f = setup("FES2004", {1.0f, 2.0f}, {40.5f, 40.5f});
  ASSERT_EQ(f.ndb, 13);
  std::array<std::string, ntide_const> tn;
  std::array<float, ntide_const> ts, tf, ta;
  std::array<int, ntide_const> sp;
  TIDAL_CONSTITUENT_TABLE(2008, tn, ts, sp, tf, ta);
  EXPECT_FLOAT_EQ(f.speed(1), 28.9841042f * deg2rad);
  for (int i = 1; i <= f.ndb; ++i) {
    const size_t t = static_cast<size_t>(std::find(tn.begin(), tn.end(), f.db_cname(i)) - tn.begin());
    ASSERT_LT(t, tn.size()) << f.db_cname(i);
    EXPECT_FLOAT_EQ(f.speed(i), ts[t] * deg2rad) << f.db_cname(i);
    EXPECT_FLOAT_EQ(f.nodal_f(i), tf[t]) << f.db_cname(i);
    EXPECT_FLOAT_EQ(f.eq_arg(i), ta[t] * deg2rad) << f.db_cname(i);
    EXPECT_NEAR(f.amp(2, i), 0.25f, 1e-6f);
    EXPECT_NEAR(f.phase(2, i), 270.0f * deg2rad, 1e-5f);
  }
  EXPECT_NE(console.text().find("WARNING: Tidal Database Horizontal Projection not specified\n"
                                " Assuming Projection: Geographic, NAD83, degrees\n"),
            std::string::npos);
  EXPECT_EQ(f.proj.hdatum, 1);
  EXPECT_EQ(f.proj.hsystem, 0);
  EXPECT_EQ(f.proj.hunits, 4);
}

// "STEADY" keeps its speed without a warning; a name the table does not hold
// is warned about and forced with nodal factor 1 and argument 0; the list
// selects among the file's constituents.
TEST_F(TidalDatabaseSetup, SteadyAndUnknownConstituents) {
  FLOW_DATA::start_date[0] = 2010;
  AdcircDatabase d = qel::test::adcirc_lattice({"STEADY", "ZZ1", "M2"});
  d.speeds = {0.0, 12.5, 28.9841042};
  write_db(d);
  const Forcing f = setup("ZEMBRA", {-75.5f}, {35.5f}, {"STEADY", "ZZ1"});
  ASSERT_EQ(f.ndb, 2);
  EXPECT_EQ(f.nodal_f(1), 1.0f);
  EXPECT_EQ(f.eq_arg(1), 0.0f);
  EXPECT_EQ(f.speed(1), 0.0f);
  EXPECT_EQ(f.nodal_f(2), 1.0f);
  EXPECT_NEAR(f.speed(2), 12.5f * deg2rad, 1e-6f);
  const std::string text = console.text();
  EXPECT_NE(text.find("WARNING: Tidal constituent not found\n  Name: ZZ1\n  Speed:    12.50000\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  Setting nodal factor to 1.0\n  Setting equilibrium argument to 0.0\n"), std::string::npos);
  EXPECT_EQ(text.find("Name: STEADY"), std::string::npos);
}

TEST_F(TidalDatabaseSetup, SpeedDifferentFromTheTableStops) {
  AdcircDatabase d = qel::test::adcirc_lattice({"M2"});
  d.speeds = {28.99};
  write_db(d);
  const std::string text = stop_text([&] { setup("ZEMBRA", {-75.5f}, {35.5f}); });
  EXPECT_NE(text.find("ERROR: Invalid tidal constituent\n  speed found in tidal database\n  Name: M2\n  Speed:    28.99000\n"),
            std::string::npos)
      << text;
}

// Two passes of width 4 become width 5 (written back); a peak of 1 m at the
// middle of five cells becomes 0, 8/45, 13/75, 8/45, 0 (the window shrinks
// at the ends, the end cells keep their values); a uniform boundary keeps
// its values.
TEST_F(TidalDatabaseSetup, SmoothingAlongTheString) {
  TideGridFile g;
  g.lat0 = 40.0f;
  g.value = [](int i, int j) { return std::make_pair(j == 1 && i == 3 ? 100.0f : j == 1 ? 0.0f : 50.0f, 0.0f); };
  write_grid("M2.legi", g);
  const Forcing f = setup("LEPROVOST", {0, 1, 2, 3, 4}, {40, 40, 40, 40, 40}, {"M2"}, false, 2, 4);
  EXPECT_EQ(f.ssmooth_width, 5);
  const float expected[] = {0.0f, 8.0f / 45.0f, 13.0f / 75.0f, 8.0f / 45.0f, 0.0f};
  for (int c = 1; c <= 5; ++c) EXPECT_NEAR(f.amp(c, 1), expected[c - 1], 1e-6f) << c;
  const Forcing u = setup("LEPROVOST", {0, 1, 2, 3, 4}, {41, 41, 41, 41, 41}, {"M2"}, false, 2, 4);
  for (int c = 1; c <= 5; ++c) EXPECT_NEAR(u.amp(c, 1), 0.5f, 1e-6f) << c;
  // No iterations, or a width below 3: as read.
  const Forcing n = setup("LEPROVOST", {0, 1, 2, 3, 4}, {40, 40, 40, 40, 40}, {"M2"}, false, 0, 5);
  EXPECT_NEAR(n.amp(3, 1), 1.0f, 1e-6f);
}

// Cells with no data around them take the values of the nearest cell of the
// boundary with data, with one warning; a boundary without any stops.
TEST_F(TidalDatabaseSetup, CellsWithoutDataTakeTheNearestCell) {
  TideGridFile g;
  g.lat0 = 40.0f;
  g.nlat = 3;
  g.value = [](int i, int j) {
    if (j == 3 || i <= 10) return std::make_pair(999.0f, 999.0f);  // land
    return std::make_pair(static_cast<float>(i), 45.0f);
  };
  write_grid("M2.legi", g);
  // Cells 1 and 2 over land; 3 (nearer to 2) and 4 at sea.
  const Forcing f = setup("LEPROVOST", {2.0f, 9.0f, 12.0f, 20.0f}, {41.5f, 40.0f, 40.0f, 40.0f}, {"M2"});
  EXPECT_NEAR(f.amp(3, 1), 0.13f, 1e-6f);
  EXPECT_NEAR(f.amp(2, 1), 0.13f, 1e-6f);
  EXPECT_NEAR(f.amp(1, 1), 0.13f, 1e-6f);
  EXPECT_NEAR(f.phase(1, 1), 45.0f * deg2rad, 1e-5f);
  EXPECT_NE(console.text().find("WARNING: Tidal database has no data around some boundary cells\n"
                                "  Boundary: Tidal Database Water Level Boundary 1\n  Cells: 2\n"),
            std::string::npos)
      << console.text();
  const std::string text = stop_text([&] { setup("LEPROVOST", {2.0f, 3.0f}, {41.5f, 41.5f}, {"M2"}); });
  EXPECT_NE(text.find("ERROR: No tidal database values at any cell of the boundary\n"), std::string::npos) << text;
}

TEST_F(TidalDatabaseSetup, RefusedNamesAndConstituents) {
  for (const char* name : {"TPXO7", "FESX", "FES", "ZEMBRA/../", "LE\\PROVOST", "OTHER"}) {
    const std::string text = stop_text([&] { setup(name, {-75.5f}, {35.5f}, {"M2"}); });
    EXPECT_NE(text.find("ERROR: Invalid Tidal Database Name\n  Name: " + std::string(name) + "\n"), std::string::npos)
        << name << "\n"
        << text;
  }
  // A LeProvost constituent outside the table has no speed to force with.
  TideGridFile g;
  g.lat0 = 40.0f;
  write_grid("XX2.legi", g);
  const std::string text = stop_text([&] { setup("LEPROVOST", {3.0f}, {40.5f}, {"XX2"}); });
  EXPECT_NE(text.find("ERROR: Tidal constituent not found\n  Name: XX2\n"), std::string::npos) << text;
}

// A water-level-and-velocity boundary gets the velocity constituents in
// radians and the grid orientation.
TEST_F(TidalDatabaseSetup, VelocityConstituents) {
  GRID_DATA::grid_angle = 330.0f;
  AdcircDatabase d = qel::test::adcirc_lattice({"M2"});
  d.value = [](int, int, int comp) { return std::make_pair(comp == 0 ? 1.0f : comp == 1 ? 0.3f : 0.2f, 30.0f * comp); };
  write_db(d);
  const Forcing f = setup("ZEMBRA", {-75.5f}, {35.5f}, {}, true);
  EXPECT_NEAR(f.grid_rad, 330.0f * deg2rad, 1e-6f);
  EXPECT_NEAR(f.uamp(1, 1), 0.3f, 1e-6f);
  EXPECT_NEAR(f.upha(1, 1), 30.0f * deg2rad, 1e-5f);
  EXPECT_NEAR(f.vamp(1, 1), 0.2f, 1e-6f);
  EXPECT_NEAR(f.vpha(1, 1), 60.0f * deg2rad, 1e-5f);
}
