// The salinity boundaries: the list built from the flow boundaries of every
// kind in kind order with their series from XMDF cell-string groups, the
// series at the model time, and the boundary and wet/dry terms of the
// salinity equation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "sal_state_fixture.h"

using namespace SAL_DATA;

namespace {

class SalBoundaries : public qel::test::SalStateTest {};

// One record of a flow-boundary kind on cell `c` (face 2, east), its string
// the group `group` of `file`.
template <class Rec>
void one_record(qel::Array1<Rec>& list, int& n, const std::string& file, const std::string& group, int c) {
  const int m = n + 1;
  list.resize_keep(m);
  Rec& r = list(m);
  r = Rec{};
  r.string_type = 1;
  r.bid_file = file;
  r.bid_path = group;
  r.nbcells = 1;
  r.cells.allocate(1);
  r.faces.allocate(1);
  r.cells(1) = c;
  r.faces(1) = 2;
  n = m;
}

TEST_F(SalBoundaries, ListFollowsTheKindsInOrder) {
  make_state(4, 3);
  using namespace BND_DATA;
  const std::string file = diag.dir().file("strings.h5");
  // Group Gk holds the constant series k; the records are made out of kind
  // order, two of them of the tidal kind.
  std::vector<qel::test::XmdfGroupFixture> groups;
  for (int k = 1; k <= 11; ++k)
    groups.push_back({"G" + std::to_string(k), {}, {}, {{"Sal_Times", {0.0f}}, {"Salinity", {float(k)}}}});
  qel::test::write_xmdf_groups(file, groups);
  one_record(tdb_wsevel_bnd, n_tdb_wsevel_bnd, file, "G11", 11);
  one_record(tdb_wse_bnd, n_tdb_wse_bnd, file, "G10", 10);
  one_record(nest_wsevel_bnd, n_nest_wsevel_bnd, file, "G9", 9);
  one_record(nest_wse_bnd, n_nest_wse_bnd, file, "G8", 8);
  one_record(cs_bnd, n_cs_bnd, file, "G7", 7);
  one_record(mwsevel_bnd, n_mwsevel_bnd, file, "G6", 6);
  one_record(mwse_bnd, n_mwse_bnd, file, "G5", 5);
  one_record(wse_bnd, n_wse_bnd, file, "G4", 4);
  one_record(tide_bnd, n_tide_bnd, file, "G2", 2);
  one_record(tide_bnd, n_tide_bnd, file, "G3", 3);
  one_record(flux_bnd, n_flux_bnd, file, "G1", 1);
  // Records left by the cards do not survive.
  SAL_ADD_BND();
  sal_bnd(1).val = 99.0f;
  SAL_BND_INIT();
  ASSERT_EQ(nsal_bnd, 11);
  for (int b = 1; b <= 11; ++b) {
    SCOPED_TRACE(b);
    const sal_bnd_rec& r = sal_bnd(b);
    EXPECT_EQ(r.ntimes, 1);
    EXPECT_EQ(r.itime, 1);
    EXPECT_EQ(r.val, 0.0f);
    EXPECT_EQ(r.vals(1), float(b));
    EXPECT_EQ(r.ncells, 1);
    EXPECT_EQ(r.cells(1), b);
    EXPECT_EQ(r.faces(1), 2);
  }
}

TEST_F(SalBoundaries, SeriesHeldAtItsEndsAndFollowedBackwards) {
  make_state(2, 2);
  nsal_bnd = 3;
  sal_bnd.allocate(3);
  sal_bnd(1).ntimes = 3;
  sal_bnd(1).itime = 1;
  sal_bnd(1).times.allocate(3);
  sal_bnd(1).vals.allocate(3);
  const float times[] = {1.0f, 2.0f, 4.0f}, vals[] = {10.0f, 20.0f, 40.0f};
  for (int t = 1; t <= 3; ++t) {
    sal_bnd(1).times(t) = times[t - 1];
    sal_bnd(1).vals(t) = vals[t - 1];
  }
  sal_bnd(2).ntimes = 1;
  sal_bnd(2).itime = 1;
  sal_bnd(2).times.allocate(1);
  sal_bnd(2).vals.allocate(1);
  sal_bnd(2).times(1) = 2.0f;
  sal_bnd(2).vals(1) = 8.0f;
  sal_bnd(3).val = 5.5f;  // no series
  struct Step {
    float t, val;
    int itime;
  };
  const Step steps[] = {{0.0f, 10.0f, 1}, {1.0f, 10.0f, 1}, {1.5f, 15.0f, 1}, {2.0f, 20.0f, 2}, {3.0f, 30.0f, 2},
                        {4.0f, 40.0f, 2}, {5.0f, 40.0f, 2}, {1.25f, 12.5f, 1}, {3.5f, 35.0f, 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    FLOW_DATA::timehrs = s.t;
    SAL_BND_EVAL();
    EXPECT_FLOAT_EQ(sal_bnd(1).val, s.val);
    EXPECT_EQ(sal_bnd(1).itime, s.itime);
    EXPECT_EQ(sal_bnd(2).val, 8.0f);
    EXPECT_EQ(sal_bnd(3).val, 5.5f);
  }
}

// A 3 x 3 grid: faces of every cell by hand-set coefficients, an open east
// side on cells 3 (inflow) and 6 (outflow) at 7 ppt, and dry cells 1, 2, 4.
TEST_F(SalBoundaries, BoundaryFacesAndDryCells) {
  make_state(3, 3);
  using namespace GRID_DATA;
  using FLOW_DATA::acoef;
  using FLOW_DATA::iwet;
  using FLOW_DATA::sp;
  auto coef = [](int k, int i) { return 1.0f + static_cast<float>(k) + 10.0f * static_cast<float>(i); };
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= 4; ++k) acoef(k, i) = coef(k, i);
    sal(i) = static_cast<float>(i);
    sal_stor1(i) = 5.0f;
    sp(i) = -5.0f;
  }
  for (int c : {1, 2, 4}) iwet(c) = 0;
  const int g3 = across(3, 2), g6 = across(6, 2);
  iwet(g3) = iwet(g6) = 1;  // open sides are wet
  FLOW_DATA::flux.fill(0.0f);
  FLOW_DATA::flux(2, 3) = -1.0f;
  FLOW_DATA::flux(2, 6) = 1.0f;
  nsal_bnd = 1;
  sal_bnd.allocate(1);
  sal_bnd_rec& r = sal_bnd(1);
  r.ncells = 2;
  r.cells.allocate(2);
  r.faces.allocate(2);
  r.cells(1) = 3;
  r.cells(2) = 6;
  r.faces(1) = r.faces(2) = 2;
  r.coef.allocate(2);
  r.ntimes = 2;
  r.val = 7.0f;
  BOUND_SAL();
  // Cell 1: dry, no wet active neighbour (2 east, 4 north): the dsxy weights
  // of its active neighbours, nothing to the ghosts.
  EXPECT_EQ(acoef(1, 1), dsxy(1, 1));
  EXPECT_EQ(acoef(2, 1), dsxy(2, 1));
  EXPECT_EQ(acoef(3, 1), 0.0f);
  EXPECT_EQ(acoef(4, 1), 0.0f);
  EXPECT_EQ(sal_stor1(1), 0.0f);  // no storage term
  EXPECT_EQ(sp(1), 0.0f);
  // Cell 2: dry beside wet 3 (east) and 5 (north): their mean.
  EXPECT_EQ(acoef(1, 2), 1.0f);
  EXPECT_EQ(acoef(2, 2), 1.0f);
  EXPECT_EQ(acoef(3, 2), 0.0f);
  EXPECT_EQ(acoef(4, 2), 0.0f);
  // Cell 3: wet; west neighbour 2 dry and south ghost dry drop out; the
  // inflow face brings 7 ppt, its coefficient on the diagonal and kept for
  // the sweeps' right side, and the face closes.
  EXPECT_EQ(acoef(4, 3), 0.0f);
  EXPECT_EQ(acoef(3, 3), 0.0f);
  EXPECT_EQ(acoef(1, 3), coef(1, 3));
  EXPECT_EQ(acoef(2, 3), 0.0f);
  EXPECT_EQ(sal(g3), 7.0f);
  EXPECT_EQ(r.coef(1), coef(2, 3));
  EXPECT_FLOAT_EQ(sp(3), -5.0f - coef(2, 3));
  EXPECT_EQ(sal_stor1(3), 5.0f);
  // Cell 6: outflow copies the cell's salinity to the ghost; the series is not used.
  EXPECT_EQ(sal(g6), 6.0f);
  EXPECT_EQ(acoef(2, 6), 0.0f);
  EXPECT_EQ(r.coef(2), 0.0f);
  EXPECT_EQ(sp(6), -5.0f);
  // A sweep's right side: the inflow face draws cell 3 towards 7 ppt, the
  // outflow face adds nothing.
  FLOW_DATA::su.fill(0.0f);
  BOUND_SAL_INFLOW(FLOW_DATA::su);
  EXPECT_FLOAT_EQ(FLOW_DATA::su(3), coef(2, 3) * (7.0f - 3.0f));
  EXPECT_EQ(FLOW_DATA::su(6), 0.0f);
  // Cell 5: wet; its faces to dry 2 (south) and 4 (west) drop out.
  EXPECT_EQ(acoef(4, 5), 0.0f);
  EXPECT_EQ(acoef(2, 5), coef(2, 5));
  EXPECT_EQ(acoef(1, 5), coef(1, 5));
  EXPECT_EQ(acoef(3, 5), 0.0f);
}

TEST_F(SalBoundaries, BoundaryStringMustBeAnXmdfCellString) {
  make_state(3, 3);
  using namespace BND_DATA;
  const std::string file = diag.dir().file("strings.h5");
  qel::test::write_xmdf_groups(file, {{"G1", {}, {}, {{"Sal_Times", {0.0f}}, {"Salinity", {1.0f}}}}});
  one_record(wse_bnd, n_wse_bnd, file, "G1", 3);
  wse_bnd(1).string_type = 2;  // a node string of a mesh
  EXPECT_EQ(qel::test::run_expecting_stop([] { SAL_BND_INIT(); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Salinity must be specified at multi-wse boundary conditions\n  File: " + file +
                             "\n  Path: G1\n  Boundary: water level\n"),
            std::string::npos)
      << diag.text();
}

}  // namespace
