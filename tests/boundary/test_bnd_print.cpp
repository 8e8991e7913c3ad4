// The boundary summary on hand-filled records: every table of every kind,
// the field edits (asterisks, E format), the direction folding, the output
// names, the parent start date and the projection lines; the console and
// the diagnostic file receive the same text.
#include <gtest/gtest.h>

#include <string>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "base/time_lib.h"
#include "boundary/bnd_add.h"
#include "boundary/boundary.h"
#include "grid/grid_defaults.h"
#include "support/run_helpers.h"

using namespace BND_DATA;

namespace {

// Fixture for tests that fill boundary records by hand and compare the whole summary, character by
// character. The records live in global state, so defaults are restored on both sides of each
// test. No boundary reader runs here: a count such as `ntimes` or `nbcells` is whatever the test
// stored, and the files named in the records are not created by the tests.
class BoundarySummary : public ::testing::Test {
 protected:
  // The boundary and grid data are global. A record added by one test would otherwise still be
  // there in the next, shifting its numbers and adding blocks to its expected text.
  void SetUp() override {
    GRID_DEFAULTS();
    BND_DEFAULT();
  }
  void TearDown() override {
    BND_DEFAULT();
    GRID_DEFAULTS();
  }
  // The summary as BND_PRINT writes it; the diagnostic file must hold the same.
  std::string printed() {
    // The console capture keeps growing during a test, so the text before the call is cut off and
    // a second call in the same test returns its own summary alone.
    const std::string before = console.text();
    BND_PRINT();
    const std::string text = console.text().substr(before.size());
    EXPECT_EQ(diag.text(), text);
    // Removed so that the next call in the same test compares its console text with a diagnostic
    // file started afresh; TitleAndDamping prints three times and relies on it.
    std::filesystem::remove(RUN_DATA::diag_file);
    return text;
  }
  // A template because each boundary kind has its own record type; all that is needed are the
  // three members set here. It stores the cell count without filling any list of cells, which is
  // enough for printing.
  template <class Rec>
  static void string_of(Rec& r, const std::string& file, const std::string& path, int nbcells) {
    r.bid_file = file;
    r.bid_path = path;
    r.nbcells = nbcells;
  }
  // Members are destroyed in reverse order, so the console capture ends before the diagnostic file
  // scope does.
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(BoundarySummary, TitleAndDamping) {
  EXPECT_EQ(printed(), "  Boundaries\n");
  bnd_damping = 0.000001f;
  EXPECT_EQ(printed(), "  Boundaries\n");
  bnd_damping = 0.5f;
  EXPECT_EQ(printed(), "  Boundaries\n    Open WSE Boundary Velocity Damping:  0.500E+00\n");
}

// Three flux records cover a constant in metric units, a data file, and a constant in ft^3/s. The
// constant is stored for the whole string in m^3/s but printed per cell in the input units, and
// the direction is printed as 90 minus the stored angle, folded into one turn. The grid angle is
// zero so that it adds nothing to the directions.
TEST_F(BoundarySummary, FluxBoundaries) {
  GRID_DATA::grid_angle = 0.0f;
  BND_ADD_FLUX();
  // Each record is filled completely before the next one is added, and its reference is not used
  // afterwards. Keep that order when extending these tests: it leaves them independent of whether
  // adding a record moves the earlier ones.
  flux_bnd_rec& a = flux_bnd(1);
  string_of(a, "/runs/bay/west.bid", "3", 10);
  a.flux_type = 1;
  a.qconst = 150.0f;  // m^3/s for the string: 15 per cell
  a.angle = 180.0f;   // 90 - 180 = -90: 270 in the card's frame
  BND_ADD_FLUX();
  flux_bnd_rec& b = flux_bnd(2);
  // Seven digits do not fit the six-character count field, so the expected text holds six
  // asterisks in place of the number.
  string_of(b, "/runs/bay/cells.h5", "Strings/River", 1000000);
  // With a data file set, the block shows file, path and number of points where the other two
  // records show a flux value.
  b.flux_file = "/runs/bay/cells.h5";
  b.flux_path = "Strings/River";
  b.ntimes = 24;
  b.units = 3;
  b.angle = -360.0f;  // 450 folds to 90
  b.conv_coef = 1.0f;
  BND_ADD_FLUX();
  flux_bnd_rec& c = flux_bnd(3);
  string_of(c, "f.bid", "1", 4);
  c.flux_type = 1;
  c.units = 3;
  // Stored as 0.283 m^3/s for the string; dividing by 4 cells and by 0.028316848 gives back 2.5,
  // printed as 0.250E+01. Dropping either division in the printer would show up here.
  c.qconst = 4.0f * 0.028316848f * 2.5f;  // 2.5 ft^3/s per cell on 4 cells
  c.angle = -1000.0f;  // 1090 folds to 10 (three turns)
  EXPECT_EQ(printed(),
            "  Boundaries\n"
            "    Flux Boundary:               1\n"
            "      Cellstring File:          /runs/bay/west.bid\n"
            "      Cellstring Path:          3\n"
            "      Boundary Cells:               10\n"
            "      Flux Value:                0.150E+02\n"
            "      Flux Input Units:          m^3/s/cell\n"
            "      Inflow Direction:          270.000 deg\n"
            "      Conveyance Coefficient:      0.667\n"
            "    Flux Boundary:               2\n"
            "      Cellstring File:          /runs/bay/cells.h5\n"
            "      Cellstring Path:          Strings/River\n"
            "      Boundary Cells:           ******\n"
            "      Flux Data File:           /runs/bay/cells.h5\n"
            "      Flux Data Path:           Strings/River\n"
            "      Flux Data Points:             24\n"
            "      Flux Input Units:          ft^3/s/cell\n"
            "      Inflow Direction:           90.000 deg\n"
            "      Conveyance Coefficient:      1.000\n"
            "    Flux Boundary:               3\n"
            "      Cellstring File:          f.bid\n"
            "      Cellstring Path:          1\n"
            "      Boundary Cells:                4\n"
            "      Flux Value:                0.250E+01\n"
            "      Flux Input Units:          ft^3/s/cell\n"
            "      Inflow Direction:           10.000 deg\n"
            "      Conveyance Coefficient:      0.667\n");
}

// Tidal and harmonic boundaries share one record list, so their numbers run on together: tidal 1,
// harmonic 2, tidal 3. Speeds, phases and equilibrium arguments are stored in radians and printed
// in degrees. The third record has no constituents and still prints its count of 0 and the table
// heading, with no rows.
TEST_F(BoundarySummary, TidalAndHarmonicBoundaries) {
  GRID_DATA::grid_angle = 30.0f;
  BND_ADD_TIDAL();
  tide_bnd_rec& t = tide_bnd(1);
  string_of(t, "s.bid", "2", 12);
  t.offset = -0.25f;
  // Printed without being turned by the grid angle: a rotation by 30 degrees would show 0.87E-04
  // and 0.50E-04 in place of 0.10E-03 and 0.00E+00. The other two records leave their gradients
  // alone and get no gradient line.
  t.dwsedx = 1.0e-4f;
  t.angle = 0.5235988f;  // 30 degrees in the grid frame
  // This record is the one with a direction marked as given, and the one whose block has an
  // Incident Direction line.
  t.angle_is_given = true;
  t.angle_given = 30.0f;  // printed as given
  t.nconst = 2;
  // The arrays must be allocated before they are filled and are indexed from 1. The names have
  // another element type, so they cannot join this loop and are allocated separately.
  for (auto* a : {&t.amplitude, &t.speed, &t.phase, &t.nodal_f, &t.eq_arg}) a->allocate(2);
  t.cname.allocate(2);
  t.cname(1) = "M2";
  t.cname(2) = "LDA2";
  t.speed(1) = 0.5f;  // rad/h: 28.64789 deg/h
  t.speed(2) = 0.25f;
  t.amplitude(1) = 0.25f;
  // 1234.500 takes eight characters and the field has seven, so seven asterisks are printed; the
  // columns after it keep their places.
  t.amplitude(2) = 1234.5f;  // too wide for F7.3
  t.phase(1) = 1.0f;
  // Negative phases are printed as they are, not folded into 0 to 360: -0.5 rad becomes -28.65.
  t.phase(2) = -0.5f;
  t.nodal_f(1) = 1.022f;
  t.nodal_f(2) = 0.5f;
  t.eq_arg(1) = 1.0f;
  t.eq_arg(2) = 0.0f;
  BND_ADD_TIDAL();
  tide_bnd_rec& h = tide_bnd(2);
  string_of(h, "s.bid", "3", 2);
  // This flag turns the block into a harmonic one: another title, "Number of Harmonics", and a
  // table without names, nodal factors or equilibrium arguments. That is why the loop below
  // allocates three arrays where the tidal record needed five and the names.
  h.nodal = false;
  h.nconst = 1;
  for (auto* a : {&h.amplitude, &h.speed, &h.phase}) a->allocate(1);
  h.speed(1) = 0.50587f;
  h.amplitude(1) = 0.5f;
  h.phase(1) = 0.5235988f;
  BND_ADD_TIDAL();
  string_of(tide_bnd(3), "s.bid", "4", 3);
  EXPECT_EQ(printed(),
            "  Boundaries\n"
            "    Tidal Boundary:             1\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          2\n"
            "      Boundary Cells:             12\n"
            "      Water Level Offset:      -0.250 m\n"
            "      Water Level Gradients:    0.10E-03  0.00E+00\n"
            "      Incident Direction:        30.000 deg\n"
            "      Number of Constituents:        2\n"
            "      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.\n"
            "                [deg/hr]      [m]     [deg]       [-]        [deg]\n"
            "       1  M2     28.64789    0.250     57.30     1.022       57.30\n"
            "       2  LDA2   14.32394  *******    -28.65     0.500        0.00\n"
            "    Harmonic Boundary:          2\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          3\n"
            "      Boundary Cells:              2\n"
            "      Water Level Offset:       0.000 m\n"
            "      Number of Harmonics:        1\n"
            "      ID    Speed     Amplitude  Phase\n"
            "           [deg/hr]      [m]     [deg]\n"
            "       1   28.98421    0.500     30.00\n"
            "    Tidal Boundary:             3\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          4\n"
            "      Boundary Cells:              3\n"
            "      Water Level Offset:       0.000 m\n"
            "      Number of Constituents:        0\n"
            "      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.\n"
            "                [deg/hr]      [m]     [deg]       [-]        [deg]\n");
}

// Single water levels, multiple water levels, multiple water levels with velocities, and a
// cross-shore string in one summary. Numbering restarts for each kind, so the two single
// boundaries are 1 and 2 while the other three kinds are each number 1.
TEST_F(BoundarySummary, WaterLevelBoundaries) {
  GRID_DATA::grid_angle = 90.0f;
  BND_ADD_WSE();
  wse_bnd_rec& a = wse_bnd(1);
  string_of(a, "s.bid", "1", 5);
  a.wse_const = 1.25f;
  a.offset = 0.1f;
  // The north component is left alone and prints as 0.00E+00, so the pair shown is the east and
  // north one; printing the grid-frame pair would give 0.00E+00 and -0.10E-03 instead.
  a.dwse_east = 1.0e-4f;  // printed as given, along east and north
  a.dwsedy = -1.0e-4f;    // the grid frame on a grid turned by 90 degrees
  BND_ADD_WSE();
  wse_bnd_rec& b = wse_bnd(2);
  string_of(b, "s.bid", "2", 2);
  // A file name replaces the Water Level Value line by the data file, the number of points and the
  // interpolation order. No path is set on this record, and its block has no path line.
  b.wse_file = "tide.h5";
  b.ntimes = 100;
  b.interp_order = 2;
  // Printed under another label, as "WSE Forcing Correction: OFF"; the first record leaves the
  // flag alone and shows ON.
  b.wind_corr = false;
  BND_ADD_MULTI_WSE();
  mwse_bnd_rec& m = mwse_bnd(1);
  string_of(m, "c.h5", "Strings/A", 5);
  m.wse_file = "c.h5";
  m.wse_path = "Strings/A";
  m.ntimes = 10;
  // Four different numbers, 2, 5, 1 and 4, so that a mix-up of temporal with spatial smoothing, or
  // of iterations with width, changes the expected text.
  m.tsmooth_iter = 2;
  m.tsmooth_width = 5;
  m.ssmooth_iter = 1;
  m.ssmooth_width = 4;
  BND_ADD_MULTI_WSEVEL();
  mwsevel_bnd_rec& v = mwsevel_bnd(1);
  string_of(v, "c.h5", "Strings/B", 5);
  v.wse_file = "c.h5";
  v.vel_file = "v.tsd";
  v.vel_path = "";
  // The water level and velocity series have separate lengths; 10 and 11 differ so that each data
  // block is seen to print its own. This kind labels them "Time Steps" where the one before says
  // "Data Points".
  v.ntimes = 10;
  v.vel_ntimes = 11;
  // Smoothing lines are printed even when they are zero: the velocity block shows 3 iterations
  // with a width of 0, and the water level block shows zeros throughout.
  v.vel_tsmooth_iter = 3;
  // A cross-shore record is given nothing but its string, and its block consists of the title and
  // the three string lines.
  BND_ADD_CROSS_SHORE();
  string_of(cs_bnd(1), "s.bid", "9", 7);
  EXPECT_EQ(printed(),
            "  Boundaries\n"
            "    Single Water Level Boundary:  1\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          1\n"
            "      Boundary Cells:                5\n"
            "      Water Level Value:        1.250 m\n"
            "      Water Level Offset:       0.100 m\n"
            "      Water Level Gradients:     0.10E-03  0.00E+00\n"
            "      WSE Forcing Correction:   ON\n"
            "    Single Water Level Boundary:  2\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          2\n"
            "      Boundary Cells:                2\n"
            "      Water Level Data File:    tide.h5\n"
            "      Water Level Data Points:    100\n"
            "      Temporal Interp Order:     2\n"
            "      Water Level Offset:       0.000 m\n"
            "      WSE Forcing Correction:   OFF\n"
            "    Multiple Water Level Boundary:  1\n"
            "      Cellstring File:          c.h5\n"
            "      Cellstring Path:          Strings/A\n"
            "      Boundary Cells:                5\n"
            "      WSE Data:\n"
            "        File:                   c.h5\n"
            "        Path:                   Strings/A\n"
            "        Data Points:                10\n"
            "        Temporal Smothing:\n"
            "          Iterations:               2\n"
            "          Width:                    5\n"
            "        Spatial Smothing:\n"
            "          Iterations:               1\n"
            "          Width:                    4\n"
            "    Multiple Water Level and Velocity Boundary:  1\n"
            "      Cellstring File:          c.h5\n"
            "      Cellstring Path:          Strings/B\n"
            "      Boundary Cells:                5\n"
            "      WSE Data:\n"
            "        File:                   c.h5\n"
            "        Time Steps:               10\n"
            "        Temporal Smothing:\n"
            "          Iterations:            0\n"
            "          Width:                 0\n"
            "        Spatial Smothing:\n"
            "          Iterations:            0\n"
            "          Width:                 0\n"
            "      Velocity Data:\n"
            "        File:                   v.tsd\n"
            "        Time Steps:               11\n"
            "        Temporal Smothing:\n"
            "          Iterations:            3\n"
            "          Width:                 0\n"
            "        Spatial Smothing:\n"
            "          Iterations:            0\n"
            "          Width:                 0\n"
            "    Cross-shore Boundary:        1\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          9\n"
            "      Boundary Cells:                7\n");
}

// Two nested boundaries refer to one parent simulation by its number, and each block repeats the
// parent's files, start date and projection in full. The block without velocities leaves out the
// parent's velocity file.
TEST_F(BoundarySummary, NestedBoundaries) {
  BND_ADD_PARENT();
  parent_sim_rec& p = parent_sim(1);
  p.ctl_file = "/p/parent.qelcards";
  p.grid_file = "/p/parent_grid.h5";
  p.wse_file = "/p/parent_sol.h5";
  // The same file serves both quantities, but a path is set for the velocity alone, so "Path:"
  // follows the velocity input and not the water level input.
  p.vel_file = "/p/parent_sol.h5";
  p.vel_path = "Datasets/Current";
  // Stored as a day number with the time of day as a fraction; the printer has to turn it back
  // into 2009-03-01 06:00:00 exactly to the second.
  p.start_day = time_cal2jul(2009, 3, 1, 6, 0, 0);
  p.proj.hsystem = 1;  // UTM, NAD83, zone 17, metres
  p.proj.hdatum = 1;
  p.proj.hzone = 17;
  p.proj.hunits = 2;
  BND_ADD_NEST_WSE();
  nest_wse_bnd_rec& a = nest_wse_bnd(1);
  string_of(a, "s.bid", "1", 3);
  a.parent = 1;
  a.wse_out = true;
  // The output name is split after its last slash: "nest_wse.tsd" goes on the File line and
  // "results/" on the Path line.
  a.wse_out_file = "results/nest_wse.tsd";
  BND_ADD_NEST_WSEVEL();
  nest_wsevel_bnd_rec& b = nest_wsevel_bnd(1);
  string_of(b, "s.bid", "2", 3);
  b.parent = 1;
  b.vel_out = true;
  // A name with neither directory nor extension: the File line shows "nestout." with a closing
  // dot, and there is no Path line. The water level output of this record is left off and prints
  // OFF without a file.
  b.vel_out_file = "nestout";
  EXPECT_EQ(printed(),
            "  Boundaries\n"
            "    Nested Water Level Boundary:  1\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          1\n"
            "      Boundary Cells:                3\n"
            "      Parent Simulation:        1\n"
            "        Control File:           /p/parent.qelcards\n"
            "        Grid File:              /p/parent_grid.h5\n"
            "        WSE Input: \n"
            "          File:                 /p/parent_sol.h5\n"
            "        WSE Output:             ON\n"
            "          File:                 nest_wse.tsd\n"
            "          Path:                 results/\n"
            "        Start Date and Time:    2009-03-01 06:00:00 UTC\n"
            "        Horizontal Projection\n"
            "          Coordinate System:    UTM\n"
            "          Datum:                NAD83\n"
            "          Zone:                   17\n"
            "          Units:                METERS\n"
            "    Nested Water Level and Velocity Boundary:  1\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          2\n"
            "      Boundary Cells:                3\n"
            "      Parent Simulation:        1\n"
            "        Control File:           /p/parent.qelcards\n"
            "        Grid File:              /p/parent_grid.h5\n"
            "        WSE Iput: \n"
            "          File:                 /p/parent_sol.h5\n"
            "        Vel Input: \n"
            "          File:                 /p/parent_sol.h5\n"
            "          Path:                 Datasets/Current\n"
            "        WSE Output:             OFF\n"
            "        Velocity Output:        ON\n"
            "          File:                 nestout.\n"
            "        Start Date and Time:    2009-03-01 06:00:00 UTC\n"
            "        Horizontal Projection\n"
            "          Coordinate System:    UTM\n"
            "          Datum:                NAD83\n"
            "          Zone:                   17\n"
            "          Units:                METERS\n");
}

// Tidal database boundaries print, per constituent, the minimum, maximum and mean over the
// string's cells. One record has two cells with known values, the other has none, and the
// projections cover the cases in which datum or zone lines are left out.
TEST_F(BoundarySummary, TidalDatabaseBoundaries) {
  BND_ADD_TDB_WSE();
  tdb_wse_bnd_rec& a = tdb_wse_bnd(1);
  string_of(a, "s.bid", "1", 2);
  a.ndb = 1;
  a.db_cname.allocate(1);
  a.db_cname(1) = "M2";
  a.speed.allocate(1);
  a.speed(1) = 0.5f;
  a.nodal_f.allocate(1);
  a.nodal_f(1) = 1.0f;
  a.eq_arg.allocate(1);
  a.eq_arg(1) = 1.0f;
  // Rows are boundary cells and columns are constituents, so this is two cells by one constituent.
  a.db_amp.allocate(2, 1);
  a.db_phase.allocate(2, 1);
  // Two cells of amplitude 1 a quarter turn apart: mean phasor 0.707 at 45 degrees.
  a.db_amp(1, 1) = 1.0f;
  a.db_amp(2, 1) = 1.0f;
  a.db_phase(1, 1) = 0.0f;
  // A quarter turn in radians, so the phase columns read 0.0 and 90.0. The mean is taken over the
  // vectors (1, 0) and (0, 1), giving (0.5, 0.5), hence 0.707 and 45.0; averaging the amplitudes
  // alone would print 1.000.
  a.db_phase(2, 1) = 1.5707964f;
  a.proj.hsystem = 22;  // local: no datum, no zone
  // A zone is stored on purpose although a local system does not print one: the block must go from
  // the coordinate system straight to the units.
  a.proj.hzone = 5;
  a.proj.hunits = 1;
  BND_ADD_TDB_WSEVEL();
  tdb_wsevel_bnd_rec& b = tdb_wsevel_bnd(1);
  // With no cells there is nothing to take a minimum, maximum or mean of, and the expected row
  // shows asterisks in those columns instead of numbers.
  string_of(b, "s.bid", "2", 0);
  b.ndb = 1;
  b.db_cname.allocate(1);
  b.db_cname(1) = "K1";
  for (auto* x : {&b.speed, &b.nodal_f, &b.eq_arg}) x->allocate(1);
  b.speed(1) = 0.25f;
  b.nodal_f(1) = 0.9f;
  b.eq_arg(1) = 0.0f;
  // Three pairs of amplitude and phase, for water level, U and V, each with zero cells and one
  // constituent. Each pair feeds a table of its own.
  for (auto* x : {&b.db_amp, &b.db_phase, &b.db_u_amp, &b.db_u_phase, &b.db_v_amp, &b.db_v_phase}) x->allocate(0, 1);
  b.wind_corr = false;
  // No output file name is set, so the summary shows ON for the velocity output with no File line
  // under it.
  b.vel_out = true;
  b.proj.hsystem = 0;  // geographic, zone 0: no zone line
  b.proj.hdatum = 1;
  b.proj.hunits = 4;
  // One row serves all three tables because speed, nodal factor and equilibrium argument are
  // shared by the constituent. Each run of 18 asterisks is three six-character fields: minimum,
  // maximum and mean.
  const std::string empty_row = "       1  K1     14.32394 ****************** ******************  0.900    0.00\n";
  EXPECT_EQ(printed(),
            "  Boundaries\n"
            "    Tidal Database Water Level Boundary:  1\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          1\n"
            "      Boundary Cells:                2\n"
            "      Number of Constituents:    1\n"
            "      Summary of Water Level Constitients:\n"
            "                             Amplitude            Phase         Nodal     Eq.\n"
            "                  Speed         [m]               [deg]         Factor   Arg.\n"
            "      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]\n"
            "       1  M2     28.64789  1.000 1.000 0.707    0.0  90.0  45.0  1.000   57.30\n"
            "      WSE Forcing Correction:   ON\n"
            "        WSE Output:             OFF\n"
            "      Tidal Database Horizontal Projection\n"
            "        Coordinate System:      LOCAL\n"
            "        Units:                  FEET\n"
            "    Tidal Database Water Level and Velocity Boundary:  1\n"
            "      Cellstring File:          s.bid\n"
            "      Cellstring Path:          2\n"
            "      Boundary Cells:                0\n"
            "      Number of Constituents:    1\n"
            "      Summary of Water Level Constitients:\n"
            "                             Amplitude            Phase         Nodal     Eq.\n"
            "                  Speed         [m]               [deg]         Factor   Arg.\n"
            "      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]\n" +
                empty_row +
                "      Summary of U-Velocity Constitients:\n"
                "                             Amplitude            Phase         Nodal     Eq.\n"
                "                  Speed        [m/s]              [deg]         Factor   Arg.\n"
                "      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]\n" +
                empty_row +
                "      Summary of V-Velocity Constitients:\n"
                "                             Amplitude            Phase         Nodal     Eq.\n"
                "                  Speed        [m/s]              [deg]         Factor   Arg.\n"
                "      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]\n" +
                empty_row +
                "      WSE Forcing Correction:   OFF\n"
                "        WSE Output:               OFF\n"
                "        Velocity Output:          ON\n"
                "      Tidal Database Horizontal Projection\n"
                "        Coordinate System:      GEOGRAPHIC\n"
                "        Datum:                  NAD83\n"
                "        Units:                  DEGREES\n");
}
