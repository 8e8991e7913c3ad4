// Nested boundaries: the update of hand-built windows (time interpolation,
// moves, the spatial rule, gaps, held levels, velocity warnings, output), and
// whole nestings through the boundary cards, the initialisation and the
// forcing of each step: weight cases, and a parent field linear in space and
// time reproduced exactly at the boundary cells for both parent kinds and
// orders 1 to 3, currents keeping their compass direction; and the
// stand-alone set-up forms of points in either parent kind.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/time_lib.h"
#include "bnd_card_fixture.h"
#include "bnd_step_fixture.h"
#include "boundary/parent_runs.h"
#include "parent_fixture.h"

using namespace BND_DATA;
using qel::test::south;

namespace {

constexpr float deg2rad = 0.017453292f;

// A parent of np points with order-n windows, and a nested boundary on the
// first np cells of the south row whose cell i takes parent point i alone.
class NestedUpdate : public qel::test::BoundaryStep {
 protected:
  void SetUp() override {
    BoundaryStep::SetUp();
    still_water(5, 2, 100.0f, 4.0f);
  }
  parent_sim_rec parent(int np, int n, const std::vector<float>& times, const std::vector<std::vector<float>>& sol) {
    parent_sim_rec p;
    p.parent_type = 1;
    p.npts_parent = np;
    p.wse_interp_order = p.vel_interp_order = n;
    p.wse_times = values(times);
    p.vel_times = values(times);
    p.wse_sol.allocate(np, n + 1);
    p.u_sol.allocate(np, n + 1);
    p.v_sol.allocate(np, n + 1);
    for (int k = 1; k <= n + 1; ++k)
      for (int i = 1; i <= np; ++i) p.wse_sol(i, k) = sol[static_cast<size_t>(k - 1)][static_cast<size_t>(i - 1)];
    p.u_sol.fill(0.0f);
    p.v_sol.fill(0.0f);
    return p;
  }
  nest_wsevel_bnd_rec nested(int nb, int n) {
    nest_wsevel_bnd_rec r;
    std::vector<int> cells;
    for (int i = 1; i <= nb; ++i) cells.push_back(i);
    set_string(r, cells, south);
    r.interp_order = r.vel_interp_order = n;
    r.ncoef = 4;
    r.icoef.allocate(0, 4, 1, nb);
    r.wcoef.allocate(4, nb);
    r.icoef.fill(0);
    r.wcoef.fill(0.0f);
    for (int i = 1; i <= nb; ++i) {
      r.icoef(0, i) = 1;
      r.icoef(1, i) = i;
      r.wcoef(1, i) = 1.0f;
    }
    r.times = zeros(n + 1);
    r.vel_times = zeros(n + 1);
    for (auto* a : {&r.wse, &r.wse0, &r.wse_held, &r.out_row, &r.ubnd, &r.vbnd, &r.ubnd0, &r.vbnd0}) *a = zeros(nb);
    r.vel_row = zeros(2 * nb);
    r.wse_win.allocate(nb, n + 1);
    r.u_win.allocate(nb, n + 1);
    r.v_win.allocate(nb, n + 1);
    r.gap.allocate(nb);
    return r;
  }
  static void at(float t) { FLOW_DATA::timehrs = t; }
};

}  // namespace

// Order 1 between levels at 0 and 1 h; the boundary window moves only when
// the time is strictly past its pivot.
TEST_F(NestedUpdate, LinearInTimeAndStrictMoves) {
  parent_sim_rec p = parent(3, 1, {0.0f, 1.0f}, {{1, 2, 3}, {11, 12, 13}});
  nest_wsevel_bnd_rec r = nested(3, 1);
  at(0.25f);
  UPDATE_NESTED_WSE(p, r);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(r.wse(i), 0.75f * i + 0.25f * (10.0f + i), 1e-5f) << i;
  // The parent moves on to records at 1 and 2 h; at 1 h exactly the boundary stays.
  p = parent(3, 1, {1.0f, 2.0f}, {{11, 12, 13}, {21, 22, 23}});
  at(1.0f);
  UPDATE_NESTED_WSE(p, r);
  EXPECT_EQ(r.times(1), 0.0f);
  EXPECT_NEAR(r.wse(2), 12.0f, 1e-5f);
  at(1.5f);
  UPDATE_NESTED_WSE(p, r);
  EXPECT_EQ(r.times(1), 1.0f);
  EXPECT_EQ(r.times(2), 2.0f);
  EXPECT_NEAR(r.wse(1), 16.0f, 1e-5f);
}

// Order 2 over levels at 0, 1, 2 h: quadratic weights; a level t^2 is exact.
TEST_F(NestedUpdate, QuadraticInTime) {
  parent_sim_rec p = parent(1, 2, {0.0f, 1.0f, 2.0f}, {{0}, {1}, {4}});
  nest_wsevel_bnd_rec r = nested(1, 2);
  at(0.5f);
  UPDATE_NESTED_WSE(p, r);
  EXPECT_NEAR(r.wse(1), 0.25f, 1e-6f);
  EXPECT_EQ(r.times(3), 2.0f);
}

// The spatial rule leaves out parent values of -999 (none) and renormalises,
// and keeps a level far below the datum (a parent 100 m below it); wet
// cells without a level take it along the string.
TEST_F(NestedUpdate, SpatialRuleAndGaps) {
  qel::Array2<int> ic;
  ic.allocate(0, 2, 1, 3);
  qel::Array2<float> wc(2, 3);
  ic.fill(0);
  wc.fill(0.0f);
  ic(0, 1) = 2, ic(1, 1) = 1, ic(2, 1) = 2;
  wc(1, 1) = 0.25f, wc(2, 1) = 0.75f;
  ic(0, 2) = 1, ic(1, 2) = 1, wc(1, 2) = 1.0f;
  ic(0, 3) = 2, ic(1, 3) = 3, ic(2, 3) = 4;
  wc(1, 3) = 0.25f, wc(2, 3) = 0.75f;
  const float parent_values[] = {-999.0f, 3.0f, -100.5f, -99.5f};
  float out[3];
  NEST_SPATIAL_AVERAGE(3, 2, ic, wc, -999.0f, parent_values, out);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], -999.0f);
  EXPECT_EQ(out[2], -99.75f);

  qel::Array1<float> v = values({1.0f, -999.0f, -999.0f, 2.0f, -999.0f});
  qel::Array1<int> gap(5);
  for (int i = 1; i <= 5; ++i) gap(i) = v(i) == -999.0f ? 1 : 0;
  NEST_FILL_GAPS(5, gap, v);
  const float expected[] = {1.0f, 4.0f / 3.0f, 5.0f / 3.0f, 2.0f, 2.0f};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(v(i), expected[i - 1], 1e-6f) << i;
}

// A parent that gives no level anywhere: with every cell wet each is warned
// about and holds its level (its start level at the first step, then the
// level last imposed); a dry cell holds its level without a warning and
// serves its wet neighbours. No -999 is imposed.
TEST_F(NestedUpdate, CellsWithoutALevelHoldTheirs) {
  const std::vector<float> none = {-999, -999, -999};
  parent_sim_rec p = parent(3, 1, {0.0f, 1.0f}, {none, none});
  nest_wsevel_bnd_rec r = nested(3, 1);
  r.wse0 = values({0.3f, 0.4f, 0.5f});
  at(0.5f);
  UPDATE_NESTED_WSE(p, r);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(r.wse(i), r.wse0(i)) << i;
    EXPECT_NE(console.text().find("WARNING: Could not fill-in gap\n  Boundary String Cell: " + std::to_string(i) +
                                  "\n"),
              std::string::npos);
  }
  r.wse(1) = 0.35f;  // the level imposed at that step
  UPDATE_NESTED_WSE(p, r);
  EXPECT_EQ(r.wse(1), 0.35f);

  nest_wsevel_bnd_rec d = nested(3, 1);
  d.wse0 = values({0.3f, 0.4f, 0.5f});
  FLOW_DATA::iwet(2) = 0;
  const size_t start = console.text().size();
  UPDATE_NESTED_WSE(p, d);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(d.wse(i), 0.4f) << i;
  EXPECT_EQ(console.text().find("WARNING", start), std::string::npos);
}

// Velocities above 3 m/s are reported twice per step; before the first
// level the first report says so. Cells without points get 0; an ADCIRC
// parent's east/north components are turned into the grid's axes.
TEST_F(NestedUpdate, Velocities) {
  parent_sim_rec p = parent(2, 1, {1.0f, 2.0f}, {{0, 0}, {0, 0}});
  p.u_sol(1, 1) = 3.5f;
  p.u_sol(1, 2) = 3.5f;
  nest_wsevel_bnd_rec r = nested(2, 1);
  r.icoef(0, 2) = 0;
  at(1.5f);
  UPDATE_NESTED_VELOCITY(p, r);
  EXPECT_NEAR(r.ubnd(1), 3.5f, 1e-6f);
  EXPECT_EQ(r.ubnd(2), 0.0f);
  const std::string found = "WARNING: Large forcing velocities found\n   Cell: 1\n";
  std::string text = console.text();
  EXPECT_NE(text.find(found), std::string::npos) << text;
  EXPECT_NE(text.find(found, text.find(found) + 1), std::string::npos);
  const size_t start = text.size();
  at(0.5f);
  nest_wsevel_bnd_rec early = nested(2, 1);
  UPDATE_NESTED_VELOCITY(p, early);
  text = console.text().substr(start);
  EXPECT_EQ(text.find("WARNING: Large forcing velocities\n   Cell: 1\n"), 1u) << text;
  EXPECT_NE(text.find(found), std::string::npos);

  GRID_DATA::grid_angle = 90.0f;
  p.parent_type = 2;
  p.u_sol.fill(1.0f);
  nest_wsevel_bnd_rec turned = nested(1, 1);
  UPDATE_NESTED_VELOCITY(p, turned);
  EXPECT_NEAR(turned.ubnd(1), 0.0f, 1e-6f);
  EXPECT_NEAR(turned.vbnd(1), -1.0f, 1e-6f);
}

// The time-series output: created once at the filling, then one record per
// new level, times in seconds, velocities u and v of each cell in turn.
TEST_F(NestedUpdate, TimeSeriesOutput) {
  parent_sim_rec p = parent(2, 1, {0.0f, 1.0f}, {{1, 2}, {3, 4}});
  p.v_sol.fill(0.5f);
  nest_wsevel_bnd_rec r = nested(2, 1);
  r.wse_out = r.vel_out = true;
  r.wse_out_file = diag.dir().file("w.tsd");
  r.vel_out_file = diag.dir().file("v.tsd");
  at(0.5f);
  UPDATE_NESTED_WSE(p, r);
  UPDATE_NESTED_VELOCITY(p, r);
  p = parent(2, 1, {1.0f, 2.0f}, {{3, 4}, {5, 6}});
  p.v_sol.fill(0.5f);
  at(1.5f);
  UPDATE_NESTED_WSE(p, r);
  UPDATE_NESTED_VELOCITY(p, r);
  const auto records = qel::test::time_series_rows;
  EXPECT_EQ(records(r.wse_out_file), (std::vector<std::vector<float>>{{0, 1, 2}, {3600, 3, 4}, {7200, 5, 6}}));
  EXPECT_EQ(records(r.vel_out_file),
            (std::vector<std::vector<float>>{{0, 0, 0.5f, 0, 0.5f}, {3600, 0, 0.5f, 0, 0.5f}, {7200, 0, 0.5f, 0, 0.5f}}));
}

// ---- Whole nestings through the cards ------------------------------------------

namespace {

// L(x, y, t) = 0.5 + 0.001 x - 0.002 y + 0.1 t; a uniform current 0.3 east,
// 0.4 north.
float level(float x, float y, double t) { return 0.5f + 0.001f * x - 0.002f * y + 0.1f * static_cast<float>(t); }
std::pair<float, float> current(float, float, double) { return {0.3f, 0.4f}; }

class Nesting : public qel::test::BoundaryCardTest {
 protected:
  void SetUp() override {
    BoundaryCardTest::SetUp();
    FLOW_DATA::startjdate = time_cal2jul(2010, 1, 1, 0, 0, 0);
    STEER_DATA::run_mode = 2;
  }
  // The child: 4 x 3 cells of 100 m in UTM zone 18 turned by `turn` degrees
  // (stored angle) about the origin; string 1 the south row.
  void child(float turn) {
    qel::test::grid_cart_uniform(4, 3, 100.0f);
    GRID_DATA::grid_proj = proj_rec{1, 1, 18, 2, 9, 2, 0.0f};
    GRID_DATA::grid_angle = turn;
    const float a = turn * deg2rad;
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      GRID_DATA::xglob(i) = GRID_DATA::x(i) * std::cos(a) - GRID_DATA::y(i) * std::sin(a);
      GRID_DATA::yglob(i) = GRID_DATA::x(i) * std::sin(a) + GRID_DATA::y(i) * std::cos(a);
    }
    FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
    FLOW_DATA::iwet.fill(1);
    diag.dir().write("s.bid", qel::test::bid_text({{1, 2, 3, 4}}));
  }
  static std::string nest_block(const std::string& parent_cards, int order,
                                const std::string& projection = qel::test::utm_block) {
    return block("WSE_BEGIN\nWSE_NEST\nWSE_END\nVEL_BEGIN\nVEL_NEST\nORDER " + std::to_string(order) +
                     "\nVEL_END\nPARENT_BEGIN\n" + parent_cards + "ORDER " + std::to_string(order) + "\n" +
                     projection + "PARENT_END",
                 "CELLSTRING s.bid 1");
  }
  void evaluate(float t) {
    FLOW_DATA::timehrs = t;
    FLOW_DATA::ramp = 1.0f;
    BND_EVAL();
  }
  void expect_exact(float t, float turn) {
    evaluate(t);
    const nest_wsevel_bnd_rec& r = nest_wsevel_bnd(1);
    const float a = turn * deg2rad;
    for (int k = 1; k <= r.nbcells; ++k) {
      EXPECT_NEAR(r.wse(k), level(r.xb(k), r.yb(k), t), 2e-5f) << "t " << t << " cell " << k;
      EXPECT_NEAR(r.ubnd(k), 0.3f * std::cos(a) + 0.4f * std::sin(a), 1e-5f) << t;
      EXPECT_NEAR(r.vbnd(k), -0.3f * std::sin(a) + 0.4f * std::cos(a), 1e-5f) << t;
    }
  }
};

}  // namespace

// A parent of this model turned by 10 degrees (card) from an origin south-
// west of the child, the child turned by 20: levels and currents exact at
// every step for orders 1 to 3; the windows have order + 1 slots.
TEST_F(Nesting, ParentOfThisModelIsReproduced) {
  qel::test::ParentRun p;
  p.origin_x = -300.0f;
  p.origin_y = -200.0f;
  p.card_angle = 10.0f;
  p.level = level;
  p.current = current;
  qel::test::write_parent_run(diag.dir(), p);
  for (int order = 1; order <= 3; ++order) {
    BND_DEFAULT();
    child(20.0f);
    read_cards(nest_block("CONTROL_FILE parent.qelcards\n", order));
    BND_INIT();
    const parent_sim_rec& par = parent_sim(1);
    EXPECT_EQ(par.parent_type, 1);
    EXPECT_EQ(par.wse_times.ubound(), order + 1);
    EXPECT_EQ(par.wse_sol.size(), static_cast<size_t>(48 * (order + 1)));
    EXPECT_FALSE(par.nbr.allocated());  // the topology is released
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(nest_wsevel_bnd(1).icoef(0, k), 4) << k;
    for (float t : {0.0f, 0.3f, 1.7f, 2.5f, 4.25f}) expect_exact(t, 20.0f);
  }
}

// An ADCIRC parent (times in seconds, east/north currents) on a lattice of
// triangles: the same exactness; a child point on a node takes weight 1.
TEST_F(Nesting, AdcircParentIsReproduced) {
  qel::test::AdcircRun a;
  a.x0 = -400.0f;
  a.y0 = -300.0f;
  a.level = level;
  a.current = current;
  qel::test::write_adcirc_run(diag.dir(), a);
  const std::string parent = "GRID_FILE adc.grd\nWSE_FILE adc.63\nVEL_FILE adc.64\n"
                             "STARTING_DATE_TIME 2010-01-01 00:00:00\n";
  for (int order = 1; order <= 3; ++order) {
    BND_DEFAULT();
    child(0.0f);
    read_cards(nest_block(parent, order));
    BND_INIT();
    EXPECT_EQ(parent_sim(1).parent_type, 2);
    EXPECT_EQ(nest_wsevel_bnd(1).ncoef, 3);
    EXPECT_EQ(nest_wsevel_bnd(1).icoef(0, 1), 3);
    for (float t : {0.0f, 0.3f, 1.7f, 2.5f}) expect_exact(t, 0.0f);
  }
}

// Weight cases of a parent of this model: on a centre (1), in a rectangle of
// centres (4), and outside the grid (0, nearest point, tapered weight).
TEST_F(Nesting, WeightCases) {
  qel::test::ParentRun p;
  p.ni = 3;
  p.nj = 3;
  p.origin_x = 0.0f;
  p.origin_y = 0.0f;
  qel::test::write_parent_run(diag.dir(), p);
  child(0.0f);
  // South row centres (50, 50), (150, 50), (250, 50), (350, 50): the first
  // three on parent centres, the last 100 m east of the parent's last column.
  read_cards(nest_block("CONTROL_FILE parent.qelcards\n", 1));
  BND_INIT();
  const nest_wsevel_bnd_rec& r = nest_wsevel_bnd(1);
  EXPECT_EQ(r.icoef(0, 1), 1);
  EXPECT_EQ(r.wcoef(1, 1), 1.0f);
  EXPECT_EQ(r.icoef(0, 4), 0);
  EXPECT_EQ(r.icoef(1, 4), 3);
  EXPECT_NEAR(r.wcoef(1, 4), 0.5f + 0.5f * std::cos(3.14159265f * 100.0f / 1.0e6f), 1e-6f);
  // A point between centres: the rectangle of four.
  GRID_DATA::xglob(2) = 100.0f;
  GRID_DATA::yglob(2) = 100.0f;
  BND_DEFAULT();
  read_cards(nest_block("CONTROL_FILE parent.qelcards\n", 1));
  BND_INIT();
  EXPECT_EQ(nest_wsevel_bnd(1).icoef(0, 2), 4);
  float sum = 0.0f;
  for (int m = 1; m <= 4; ++m) sum += nest_wsevel_bnd(1).wcoef(m, 2);
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

// Parents that cannot force the boundary stop the run, naming the file.
TEST_F(Nesting, BadParentsStop) {
  qel::test::AdcircRun a;
  qel::test::write_adcirc_run(diag.dir(), a);
  const std::string geographic =
      "HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM GEOGRAPHIC\n"
      "  HORIZONTAL_UNITS DEGREES\nHORIZONTAL_PROJECTION_END\n";
  const struct {
    std::function<void(qel::test::ParentRun&)> change;  // the parent run of this model
    std::string parent_cards;
    std::string projection;  // of the PARENT block
    std::string lines;
  } cases[] = {
      // The whole boundary outside the parent grid.
      {[](qel::test::ParentRun& p) { p.origin_x = 1.0e5f; }, "CONTROL_FILE parent.qelcards\n", qel::test::utm_block,
       "ERROR: No cell of a nested boundary lies inside its parent grid\n"},
      // No start in the block nor in the parent's card file.
      {[](qel::test::ParentRun& p) { p.start.clear(); }, "CONTROL_FILE parent.qelcards\n", qel::test::utm_block,
       "ERROR: Parent simulation has no start date\n  Parent control file: " + file("parent.qelcards") + "\n"},
      // Declared geographic, but its cells lie hundreds of units from the origin.
      {[&](qel::test::ParentRun& p) { p.extra_cards = geographic; }, "CONTROL_FILE parent.qelcards\n", "",
       "ERROR: Parent grid coordinates do not fit its declared projection\n  Parent grid file: " +
           file("parent_grid.h5") + "\n"},
      // An ADCIRC parent without a start.
      {[](qel::test::ParentRun&) {}, "GRID_FILE adc.grd\nWSE_FILE adc.63\nVEL_FILE adc.64\n", qel::test::utm_block,
       "ERROR: ADCIRC parent simulation has no start\n"},
  };
  for (const auto& c : cases) {
    qel::test::ParentRun p;
    p.ni = 3;
    p.nj = 3;
    c.change(p);
    qel::test::write_parent_run(diag.dir(), p);
    BND_DEFAULT();
    child(0.0f);
    std::filesystem::remove(RUN_DATA::diag_file);
    EXPECT_EQ(qel::test::run_expecting_stop([&] {
                read_cards(nest_block(c.parent_cards, 1, c.projection));
                BND_INIT();
              }),
              1)
        << c.lines;
    EXPECT_NE(diag.text().find(c.lines), std::string::npos) << diag.text();
  }
}

// The stand-alone set-up of points in a parent of this model: the parent's
// card file gives its start and solution, its grid file its points (3 x 3),
// and each point its weights: one on a centre, four summing to 1 between.
TEST_F(Nesting, StandAloneSetUpInAParentOfThisModel) {
  qel::test::ParentRun p;
  p.ni = 3;
  p.nj = 3;
  qel::test::write_parent_run(diag.dir(), p);
  child(0.0f);
  qel::Array1<float> x(2), y(2);
  x(1) = 50.0f, y(1) = 50.0f, x(2) = 100.0f, y(2) = 100.0f;
  double start = -999.0;
  std::string grid = file("parent_grid.h5"), wse, wse_path, vel, vel_path;
  int npts = 0, ncoef = 0;
  proj_rec proj;
  qel::Array2<int> icoef;
  qel::Array2<float> wcoef;
  std::filesystem::remove(RUN_DATA::diag_file);
  ASSERT_EQ(qel::test::run_expecting_stop([&] {
              NEST_SETUP_GRID(file("parent.qelcards"), start, grid, npts, proj, 2, x, y, ncoef, icoef, wcoef, wse,
                              wse_path, &vel, &vel_path, nullptr);
            }),
            -1)
      << diag.text();
  EXPECT_EQ(start, time_cal2jul(2010, 1, 1, 0, 0, 0));
  EXPECT_EQ(npts, 9);
  EXPECT_EQ(ncoef, 4);
  EXPECT_EQ(wse_path, "Simulation/Water_Elevation");
  EXPECT_EQ(vel_path, "Simulation/Current_Velocity");
  EXPECT_EQ(icoef(0, 1), 1);
  EXPECT_EQ(wcoef(1, 1), 1.0f);
  EXPECT_EQ(icoef(0, 2), 4);
  float sum = 0.0f;
  for (int m = 1; m <= 4; ++m) sum += wcoef(m, 2);
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

// The stand-alone set-up in an ADCIRC parent: three weights of the element
// around a point, summing to 1; a text solution has no path, an XMDF one
// without a path gets the export's default with a warning, and a missing
// solution stops the run naming it.
TEST_F(Nesting, StandAloneSetUpInAnAdcircParent) {
  qel::test::AdcircRun a;
  qel::test::write_adcirc_run(diag.dir(), a);
  diag.dir().write("adc_sol.h5", "");
  child(0.0f);
  qel::Array1<float> x(1), y(1);
  x(1) = 150.0f, y(1) = 130.0f;
  const proj_rec utm{1, 1, 18, 2, 9, 2, 0.0f};
  const struct {
    std::string file, path;  // as given
    std::string kept_path;   // after the set-up
    const char* warning;     // "" none
  } cases[] = {
      {file("adc.63"), "ignored", "", ""},
      {file("adc_sol.h5"), "", "Datasets/Water Surface Elevation (63)",
       "WARNING: Path not specified for water surface elevation in XMDF file\n"
       "  Setting path to default: Datasets/Water Surface Elevation (63)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    int npts = 0, ncoef = 0;
    proj_rec proj = utm;
    qel::Array2<int> icoef;
    qel::Array2<float> wcoef;
    std::string wse = c.file, wse_path = c.path;
    const size_t from = console.text().size();
    NEST_SETUP_ADCIRC(file("adc.grd"), npts, proj, 1, x, y, ncoef, icoef, wcoef, wse, wse_path, nullptr, nullptr,
                      nullptr);
    EXPECT_EQ(npts, 63);
    EXPECT_EQ(ncoef, 3);
    EXPECT_EQ(icoef(0, 1), 3);
    EXPECT_NEAR(wcoef(1, 1) + wcoef(2, 1) + wcoef(3, 1), 1.0f, 1e-6f);
    EXPECT_EQ(wse_path, c.kept_path);
    const std::string text = console.text().substr(from);
    if (*c.warning == '\0') {
      EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(c.warning), std::string::npos) << text;
    }
  }
  int npts = 0, ncoef = 0;
  proj_rec proj = utm;
  qel::Array2<int> icoef;
  qel::Array2<float> wcoef;
  std::string wse = file("none.63"), wse_path;
  std::filesystem::remove(RUN_DATA::diag_file);
  EXPECT_EQ(qel::test::run_expecting_stop([&] {
              NEST_SETUP_ADCIRC(file("adc.grd"), npts, proj, 1, x, y, ncoef, icoef, wcoef, wse, wse_path, nullptr,
                                nullptr, nullptr);
            }),
            1);
  EXPECT_NE(diag.text().find("ERROR: Could not find parent water level solution file:\n" + file("none.63")),
            std::string::npos)
      << diag.text();
}
