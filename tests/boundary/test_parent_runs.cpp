// The files of a parent run: its card file (angle, directory rule, the
// telescoping flag, start dates, solution files and paths, the projection
// rules), its telescoping and Cartesian grids, and the windows of its
// solution records (moves at the pivot, ADCIRC times, the format and
// missing-dataset stops).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/platform.h"
#include "base/time_lib.h"
#include "boundary/parent_runs.h"
#include "grid/grid_defaults.h"
#include "parent_fixture.h"
#include "support/run_helpers.h"

using qel::test::run_expecting_stop;

namespace {

proj_rec local() { return proj_rec{2, 22, 0, 2, 9, 2, 0.0f}; }
proj_rec utm18() { return proj_rec{1, 1, 18, 2, 9, 2, 0.0f}; }

class ParentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    GRID_DEFAULTS();
    GRID_DATA::grid_proj = local();
  }

  // The values READ_PARENT_CARD_FILE gives for a card file of `cards`.
  struct Read {
    double start = -999.0;
    std::string grid, celltypes, wse_file, wse_path, vel_file, vel_path;
    proj_rec proj = local();
    float ox = 0, oy = 0, angle = 0;
    bool telescoping = false;
  };
  Read read(const std::string& cards, bool velocity = true, bool given = false, proj_rec proj = local()) {
    dir().write("p.qelcards", cards);
    Read r;
    r.proj = proj;
    READ_PARENT_CARD_FILE(dir().file("p.qelcards"), r.start, r.grid, r.proj, given, r.celltypes, r.ox, r.oy, r.angle,
                          r.telescoping, r.wse_file, r.wse_path, velocity ? &r.vel_file : nullptr,
                          velocity ? &r.vel_path : nullptr);
    return r;
  }
  std::string stop_text(const std::function<void()>& body) {
    EXPECT_EQ(run_expecting_stop(body), 1);
    return console.text();
  }
  const qel::test::TempDir& dir() const { return diag.dir(); }

  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(ParentFiles, CardFileValues) {
  dir().write("p_sol.h5", "");
  // No angle card: 0; an angle card of 0: 360. Origin in metres from feet.
  EXPECT_EQ(read("").angle, 0.0f);
  const Read a = read("GRID_ANGLE 0\nGRID_ORIGIN_X 1000 ft\nGRID_ORIGIN_Y 20\n");
  EXPECT_EQ(a.angle, 360.0f);
  EXPECT_NEAR(a.ox, 304.8f, 1e-3f);
  EXPECT_EQ(a.oy, 20.0f);
  // A file named without a directory lies beside the card file; the
  // telescoping flag stays when a later GRID_FILE replaces the name.
  const Read g = read("TELESCOPING t.tel\nGRID_FILE g.h5\n");
  EXPECT_EQ(g.grid, dir().file("g.h5"));
  EXPECT_TRUE(g.telescoping);
  EXPECT_EQ(read("GRID_FILE /elsewhere/g.h5\n").grid, "/elsewhere/g.h5");
  // Day 123 of 2008 (a leap year) is 2 May; 95032 is 1 February 1995.
  EXPECT_DOUBLE_EQ(read("STARTING_JDATE 08123\nSTARTING_JDATE_HOUR 6\n").start, time_cal2jul(2008, 5, 2, 6, 0, 0));
  EXPECT_DOUBLE_EQ(read("STARTING_JDATE 95032\nSTARTING_JDATE_HOUR 0\n").start, time_cal2jul(1995, 2, 1, 0, 0, 0));
  EXPECT_DOUBLE_EQ(read("STARTING_DATE_TIME 2011-07-21 06:30:00\n").start, time_cal2jul(2011, 7, 21, 6, 30, 0));
  EXPECT_EQ(read("").start, -999.0);
  // Dataset paths under the label.
  const Read l = read("");
  EXPECT_EQ(l.wse_path, "Simulation/Water_Elevation");
  EXPECT_EQ(l.vel_path, "Simulation/Current_Velocity");
  const Read l7 = read("SIMULATION_LABEL Run7\nWSE_OUT_FILE w.h5\n");
  EXPECT_EQ(l7.wse_path, "Run7/Water_Elevation");
  EXPECT_EQ(l7.vel_path, "Run7/Current_Velocity");
  EXPECT_EQ(l7.wse_file, dir().file("w.h5"));
}

// Default solution files: "_wse.h5" before "_sol.h5"; neither stops, naming
// the last one tried. The velocity file is looked up only when asked.
TEST_F(ParentFiles, DefaultSolutionFiles) {
  const std::string text = stop_text([&] { read(""); });
  EXPECT_NE(text.find("ERROR: Could not find parent wse solution file:\n" + dir().file("p_sol.h5")), std::string::npos)
      << text;
  dir().write("p_sol.h5", "");
  EXPECT_EQ(read("").wse_file, dir().file("p_sol.h5"));
  dir().write("p_wse.h5", "");
  const Read r = read("");
  EXPECT_EQ(r.wse_file, dir().file("p_wse.h5"));
  EXPECT_EQ(r.vel_file, dir().file("p_sol.h5"));
  EXPECT_EQ(read("", false).vel_file, "");
}

TEST_F(ParentFiles, BadCardFilesStop) {
  dir().write("p_sol.h5", "");
  const struct {
    std::string cards;
    std::string line;
  } cases[] = {
      {"STARTING_JDATE_HOUR 6\n", "  STARTING_JDATE_HOUR comes before any start date"},
      {"STARTING_JDATE 8123\n", "  STARTING_JDATE needs yyddd: 8123"},
      {"STARTING_JDATE 09366\n", "  STARTING_JDATE day of the year outside the year: 09366"},
      {"STARTING_JDATE 08000\n", "  STARTING_JDATE day of the year outside the year: 08000"},
      // Hour 24 would roll the parent's start into the next day.
      {"STARTING_JDATE 08123\nSTARTING_JDATE_HOUR 24\n", "  STARTING_JDATE_HOUR outside 0 to 23: 24"},
      {"STARTING_JDATE 08123\nSTARTING_JDATE_HOUR -1\n", "  STARTING_JDATE_HOUR outside 0 to 23: -1"},
      {"STARTING_DATE_TIME 2008-02-30 00:00:00\n", "Invalid date of card:\nSTARTING_DATE_TIME"},
  };
  for (const auto& c : cases) {
    const std::string text = stop_text([&] { read(c.cards); });
    const std::string expected = c.line.rfind("  ", 0) == 0
                                     ? "ERROR: Problem reading parent control file:\n" + dir().file("p.qelcards") + "\n" + c.line
                                     : "ERROR: " + c.line;
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
  const std::string text = stop_text([&] {
    Read r;
    READ_PARENT_CARD_FILE(dir().file("none.qelcards"), r.start, r.grid, r.proj, false, r.celltypes, r.ox, r.oy,
                          r.angle, r.telescoping, r.wse_file, r.wse_path, nullptr, nullptr);
  });
  EXPECT_NE(text.find("ERROR: Could not find parent control file:\n" + dir().file("none.qelcards")), std::string::npos);
}

// Child and parent projections: both local, or both not local.
TEST_F(ParentFiles, ProjectionRules) {
  dir().write("p_sol.h5", "");
  auto parent = [](int datum, int system) {
    return "HORIZONTAL_PROJECTION_BEGIN\nHORIZONTAL_DATUM " + std::string(datum == 1 ? "NAD83" : "LOCAL") +
           "\nCOORDINATE_SYSTEM " + (system == 0 ? "GEOGRAPHIC" : system == 1 ? "UTM" : "LOCAL") +
           "\nHORIZONTAL_PROJECTION_END\n";
  };
  const std::string not_local = "ERROR: If the child QEL-Flow simulation does not have a local projection\n"
                                "  then the parent QEL-Flow simulation must also have a non-local projection.\n";
  const std::string local_needed = "ERROR: If the child QEL-Flow simulation has a local projection\n"
                                   "  then the Parent QEL-Flow Simulatation must also have a local projection\n"
                                   "  either in the parent or child QEL-Flow card files.\n";
  const struct {
    proj_rec child;
    std::string parent;
    std::string error;  // empty: accepted
  } cases[] = {
      {proj_rec{1, 0, 0, 4, 9, 2, 0.0f}, parent(1, 22), not_local},
      {proj_rec{1, 0, 0, 4, 9, 2, 0.0f}, parent(1, 0), ""},
      {proj_rec{2, 0, 0, 2, 9, 2, 0.0f}, parent(2, 22), ""},
      {proj_rec{2, 0, 0, 2, 9, 2, 0.0f}, parent(2, 0), local_needed},
      {local(), "", ""},
  };
  for (const auto& c : cases) {
    GRID_DATA::grid_proj = c.child;
    if (c.error.empty()) {
      read(c.parent);
    } else {
      const std::string text = stop_text([&] { read(c.parent); });
      EXPECT_NE(text.find(c.error), std::string::npos) << c.parent << text;
    }
  }
  // The parent block's projection must agree with the parent card file's.
  GRID_DATA::grid_proj = utm18();
  EXPECT_EQ(read(qel::test::utm_block, true, true, utm18()).proj.hzone, 18);
  const std::string text = stop_text([&] { read(parent(1, 0), true, true, utm18()); });
  EXPECT_NE(text.find("ERROR: Parent grid projection differs from the one declared for it\n"), std::string::npos)
      << text;
}

namespace {

struct GridArrays {
  int nactive = 0, n = 0;
  qel::Array1<float> x, y, dx, dy;
  qel::Array2<int> nbr, dir;
  qel::Array1<int> nface, active;
  parent_grid ref() { return {nactive, n, x, y, dx, dy, nbr, dir, nface, active}; }
};

}  // namespace

// A Cartesian parent of 3 x 2 cells: neighbours by position, none across the
// sides; cell types above 0 are active.
TEST_F(ParentFiles, CartesianParentGrid) {
  qel::test::GridFixture g;
  g.cell_types = {1, 2, 0, 1, 1, -1};
  qel::test::write_grid_file(dir().file("g.h5"), g);
  GridArrays a;
  READ_PARENT_GRID_CART(dir().file("g.h5"), "MyGrid/PROPERTIES/CellTypes", a.ref());
  EXPECT_EQ(a.n, 6);
  EXPECT_EQ(a.nactive, 4);
  EXPECT_EQ(a.active(2), 1);
  EXPECT_EQ(a.active(6), 0);
  const int expected[2][4] = {{6, 0, 0, 2}, {0, 5, 1, 0}};  // cells 3 and 4: N E S W
  for (int m = 1; m <= 4; ++m) {
    EXPECT_EQ(a.nbr(3, m), expected[0][m - 1]) << m;
    EXPECT_EQ(a.nbr(4, m), expected[1][m - 1]) << m;
    EXPECT_EQ(a.dir(3, m), m);
  }
  EXPECT_EQ(a.dx(3), 10.0f);
  EXPECT_EQ(a.x(3), 25.0f);
  EXPECT_EQ(a.y(4), 15.0f);
  const std::string text = stop_text([&] { READ_PARENT_GRID_CART(dir().file("g.h5"), "Other/CellTypes", a.ref()); });
  EXPECT_NE(text.find("ERROR: Could not read parent grid:\n  File: " + dir().file("g.h5") +
                      "\n  Group: Other/\n  Array: CellTypes\n"),
            std::string::npos)
      << text;
}

TEST_F(ParentFiles, TelescopingParentGrid) {
  auto line = [](int id, const std::string& nb, const std::string& depth) {
    return std::to_string(id) + " 50.0 50.0 100.0 100.0 " + nb + " " + depth + "\n";
  };
  // Cell 1 inactive by a depth within 1e-4 of -999; cell 2 active at -998.9;
  // cell 3 with two north neighbours.
  const std::string head = "grid\n0 0 0 3\n";
  dir().write("t.tel", head + line(1, "0 0 2 0 0 0 0 0", "-999.00005") + line(2, "3 1 0 0 0 0 1 0", "-998.9") +
                           line(3, "0 0 0 0 2 0 0 0", "4.0"));
  GridArrays a;
  READ_PARENT_GRID(dir().file("t.tel"), a.ref());
  EXPECT_EQ(a.active(1), 0);
  EXPECT_EQ(a.active(2), 1);
  EXPECT_EQ(a.nactive, 2);
  EXPECT_EQ(a.nface(2), 3);
  EXPECT_EQ(a.nbr(2, 2), 1);
  EXPECT_EQ(a.dir(2, 2), 1);  // N2
  EXPECT_EQ(a.dir(2, 3), 4);  // W1
  const struct {
    std::string text;
    std::string line;
  } bad[] = {
      {head + line(1, "2 3 2 3 2 3 2 0", "1") + line(2, "0 0 0 0 0 0 0 0", "1") + line(3, "0 0 0 0 0 0 0 0", "1"),
       "  Cell 1 has more than 6 neighbours"},
      {head + line(1, "4 0 0 0 0 0 0 0", "1") + line(2, "0 0 0 0 0 0 0 0", "1") + line(3, "0 0 0 0 0 0 0 0", "1"),
       "  Neighbour 4 of cell 1 is not a cell of the grid"},
      {"grid\n0 0 0 5\n" + line(1, "0 0 0 0 0 0 0 0", "1"), "  Cells: 5, lines left for them: 1"},
  };
  for (const auto& b : bad) {
    dir().write("t.tel", b.text);
    const std::string text = stop_text([&] { READ_PARENT_GRID(dir().file("t.tel"), a.ref()); });
    EXPECT_NE(text.find("ERROR: Problem reading parent grid:\n" + dir().file("t.tel") + "\n" + b.line),
              std::string::npos)
        << text;
  }
}

// ---- Windows of parent records ------------------------------------------------

namespace {

class ParentWindows : public ParentFiles {
 protected:
  // A parent of 2 points with hourly XMDF records (level = 10 h + point).
  parent_sim_rec parent(int order, int nrecords = 10) {
    std::vector<double> hours;
    std::vector<std::vector<float>> levels;
    for (int k = 0; k < nrecords; ++k) {
      hours.push_back(k);
      levels.push_back({10.0f * k + 1.0f, 10.0f * k + 2.0f});
    }
    // A fresh file: the writer appends to a dataset already there, and a
    // second list of times after the first goes back.
    std::filesystem::remove(dir().file("s.h5"));
    qel::test::write_dataset(dir().file("s.h5"), qel::test::scalar_dataset("Simulation/Water_Elevation", hours, levels));
    parent_sim_rec p;
    p.wse_file = dir().file("s.h5");
    p.wse_path = "Simulation/Water_Elevation";
    p.npts_parent = 2;
    p.wse_interp_order = order;
    p.time_scale = 1.0f;
    p.start_hrs = 0.0f;
    p.wse_times.allocate(order + 1);
    p.wse_sol.allocate(2, order + 1);
    return p;
  }
  // A parent of 2 points read from the ADCIRC file `file` (times in
  // seconds), order 1, its start `start_hrs` after this run's.
  static parent_sim_rec adcirc(const std::string& file, float start_hrs) {
    parent_sim_rec p;
    p.wse_file = file;
    p.npts_parent = 2;
    p.wse_interp_order = 1;
    p.time_scale = 1.0f / 3600.0f;
    p.start_hrs = start_hrs;
    p.wse_times.allocate(2);
    p.wse_sol.allocate(2, 2);
    return p;
  }
  // The parent's window filled at `first` h, then the stop of the read at
  // `then` h.
  std::string read_then_stop(parent_sim_rec& p, float first, float then) {
    FLOW_DATA::timehrs = first;
    READ_PARENT_WSE(p);
    FLOW_DATA::timehrs = then;
    return stop_text([&] { READ_PARENT_WSE(p); });
  }
  static std::vector<float> times(const parent_sim_rec& p) {
    std::vector<float> t;
    for (int k = 1; k <= p.wse_times.ubound(); ++k) t.push_back(p.wse_times(k));
    return t;
  }
};

}  // namespace

// The window moves while the time has reached its slot max(n, 2).
TEST_F(ParentWindows, MovesAtThePivot) {
  const struct {
    int order;
    float t;
    std::vector<float> held;
  } cases[] = {
      {1, 0.0f, {0, 1}}, {1, 1.0f, {1, 2}}, {2, 1.5f, {1, 2, 3}}, {2, 0.99f, {0, 1, 2}}, {3, 2.5f, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    parent_sim_rec p = parent(c.order);
    FLOW_DATA::timehrs = c.t;
    READ_PARENT_WSE(p);
    EXPECT_EQ(times(p), c.held) << c.order << " " << c.t;
    EXPECT_EQ(p.wse_sol(2, 1), 10.0f * c.held[0] + 2.0f);
  }
  FLOW_DATA::timehrs = 0.0f;
}

// ADCIRC records in seconds, scaled and offset; an unknown extension stops
// the run.
TEST_F(ParentWindows, AdcircTimesAndStops) {
  dir().write("p.63", "head\nhead\n7200 1\n1 0.5\n2 0.6\n10800 1\n1 0.7\n2 0.8\n");
  parent_sim_rec p = adcirc(dir().file("p.63"), -1.0f);
  FLOW_DATA::timehrs = 0.5f;
  READ_PARENT_WSE(p);
  EXPECT_NEAR(p.wse_times(1), 1.0f, 1e-6f);
  EXPECT_NEAR(p.wse_times(2), 2.0f, 1e-6f);
  EXPECT_EQ(p.wse_sol(2, 2), 0.8f);

  parent_sim_rec upper = parent(1);
  upper.wse_file = dir().file("s.H5");
  std::string text = stop_text([&] { READ_PARENT_WSE(upper); });
  EXPECT_NE(text.find("ERROR: Format not understood for file:\n" + dir().file("s.H5")), std::string::npos) << text;

  // Read in sequence, a file that ends within the first window stops naming
  // the records it holds and the order.
  parent_sim_rec short_file = p;
  short_file.wse_nread = 0;
  short_file.wse_file = dir().file("short.63");
  short_file.wse_interp_order = 2;
  short_file.wse_times.allocate(3);
  short_file.wse_sol.allocate(2, 3);
  dir().write("short.63", "head\nhead\n3600 1\n1 0.5\n2 0.6\n7200 1\n1 0.7\n2 0.8\n\n");
  text = stop_text([&] { READ_PARENT_WSE(short_file); });
  EXPECT_NE(text.find("ERROR: Parent run ends within its first window of records\n  Parent solution file: " +
                      dir().file("short.63") + "\n  Records found: 2\n  Interpolation order 2 needs 3 records\n"),
            std::string::npos)
      << text;

  FLOW_DATA::timehrs = 0.0f;
}

// Records read forward in time must come later than the one before: an XMDF
// time list with a pair swapped or a time repeated stops when it is read,
// an ADCIRC file at the record that goes back; each names the file, the
// path of an XMDF dataset and the step, with the times as the file holds them.
TEST_F(ParentWindows, TimesThatDoNotIncreaseStop) {
  const struct {
    std::vector<double> hours;
    std::string step;
  } cases[] = {
      {{1, 0, 2, 3}, "  Step 2 (time 0) is not later than step 1 (time 1)\n"},
      {{0, 1, 1, 2}, "  Step 3 (time 1) is not later than step 2 (time 1)\n"},
      {{0, 1, 2, 1.5}, "  Step 4 (time 1.5) is not later than step 3 (time 2)\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir().file("s.h5"));
    qel::test::write_dataset(dir().file("s.h5"), qel::test::scalar_dataset("Simulation/Water_Elevation", c.hours,
                                                                           std::vector<std::vector<float>>(4, {0, 0})));
    std::vector<double> list;
    const std::string text =
        stop_text([&] { PARENT_TIME_LIST(dir().file("s.h5"), "Simulation/Water_Elevation", list); });
    EXPECT_NE(text.find("ERROR: Parent solution times must increase\n  Parent solution file: " + dir().file("s.h5") +
                        "\n  Path: Simulation/Water_Elevation\n" + c.step),
              std::string::npos)
        << text;
  }
  dir().write("back.63", "head\nhead\n0 1\n1 0.5\n2 0.6\n3600 1\n1 0.7\n2 0.8\n7200 1\n1 0.7\n2 0.8\n"
                         "3600 1\n1 0.7\n2 0.8\n");
  parent_sim_rec p = adcirc(dir().file("back.63"), 0.0f);
  FLOW_DATA::duration = 4.0f;
  const std::string text = read_then_stop(p, 0.5f, 2.0f);
  EXPECT_NE(text.find("ERROR: Parent solution times must increase\n  Parent solution file: " + dir().file("back.63") +
                      "\n  Step 4 (time 3600) is not later than step 3 (time 7200)\n"),
            std::string::npos)
      << text;
  FLOW_DATA::timehrs = 0.0f;
  FLOW_DATA::duration = 0.0f;
}

// At the parent's last record the window stays put while the time has not
// passed it, for every order and for ADCIRC files read in sequence; a time
// beyond it stops the run naming the parent's records and the run's end.
TEST_F(ParentWindows, WindowHoldsAtTheLastRecordAndStopsPastIt) {
  FLOW_DATA::duration = 12.0f;
  for (int order : {1, 2, 3}) {
    SCOPED_TRACE(order);
    std::filesystem::remove(dir().file("s.h5"));
    parent_sim_rec ten = parent(order, 10);
    FLOW_DATA::timehrs = 8.5f;
    READ_PARENT_WSE(ten);
    FLOW_DATA::timehrs = 9.0f;
    READ_PARENT_WSE(ten);
    EXPECT_EQ(times(ten).back(), 9.0f);
    EXPECT_EQ(ten.wse_nread, 10);
    EXPECT_EQ(ten.wse_time_list.size(), 10u);
    FLOW_DATA::timehrs = 9.5f;
    const std::string text = stop_text([&] { READ_PARENT_WSE(ten); });
    EXPECT_NE(text.find("ERROR: Parent run ends before this run\n  Parent solution file: " + dir().file("s.h5") +
                        "\n  Path: Simulation/Water_Elevation\n  Last parent record: 9.0000 hrs after this run's start\n"
                        "  This run ends:      12.0000 hrs\n"),
              std::string::npos)
        << text;
    // A last record at the run's end serves the whole run: the final step,
    // which may end past it, holds the window.
    FLOW_DATA::duration = 9.0f;
    FLOW_DATA::timehrs = 9.1f;
    EXPECT_EQ(qel::test::run_expecting_stop([&] { READ_PARENT_WSE(ten); }), -1);
    EXPECT_EQ(times(ten).back(), 9.0f);
    FLOW_DATA::duration = 12.0f;
  }
  dir().write("p.63", "head\nhead\n7200 1\n1 0.5\n2 0.6\n10800 1\n1 0.7\n2 0.8\n\n");
  parent_sim_rec p = adcirc(dir().file("p.63"), -1.0f);
  const std::string text = read_then_stop(p, 2.0f, 2.5f);
  EXPECT_NEAR(p.wse_times(2), 2.0f, 1e-6f);
  EXPECT_NE(text.find("ERROR: Parent run ends before this run\n  Parent solution file: " + dir().file("p.63") +
                      "\n  Last parent record: 2.0000 hrs after this run's start\n"),
            std::string::npos)
      << text;
  FLOW_DATA::timehrs = 0.0f;
  FLOW_DATA::duration = 0.0f;
}
