// A small salinity state for the tests of the boundary, set-up and step
// routines: a uniform Cartesian grid (faces 1 north, 2 east, 3 south,
// 4 west; cells c = i + ni (j - 1)), the flow state of a closed domain at
// rest, 1 m deep, kept as the previous level too (active cells wet, ghosts
// dry), the salinity arrays, no structures and no flow boundaries. Not part
// of the model.
#pragma once

#include <gtest/gtest.h>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "STRUCT_DATA.h"
#include "base/platform.h"
#include "salinity/salinity.h"
#include "structures/structures.h"
#include "support/flow_step_fixture.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

// Every flow-boundary count to 0.
inline void no_flow_boundaries() {
  using namespace BND_DATA;
  n_flux_bnd = n_tide_bnd = n_wse_bnd = n_mwse_bnd = n_mwsevel_bnd = n_cs_bnd = 0;
  n_nest_wse_bnd = n_nest_wsevel_bnd = n_tdb_wse_bnd = n_tdb_wsevel_bnd = 0;
}

class SalStateTest : public ::testing::Test {
 protected:
  void make_state(int ni, int nj, float size = 10.0f) {
    this->ni = ni;
    STRUCT_DEFAULT();
    no_flow_boundaries();
    grid_cart_uniform(ni, nj, size);
    closed_domain(0.0f);
    keep_as_previous();
    make_state_arrays();
  }
  // The salinity module on the flow state now in place.
  static void make_state_arrays() {
    SAL_DEFAULT();
    using namespace SAL_DATA;
    const int nd = GRID_DATA::ncellsd;
    for (auto* a : {&sal, &sal_old, &sal_rem, &sal_old_rem, &dsalx, &dsaly, &sal_stor1, &sal_stor2, &sal_held, &rsal}) {
      a->allocate(nd);
      a->fill(0.0f);
    }
    sal_old2.deallocate();
    sal_old2_rem.deallocate();
    nsal_bnd = 0;
    sal_bnd.deallocate();
    nsal_scat = 0;
    SAL_DEFICIT_ROWS_INIT();
  }
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    no_flow_boundaries();
    BND_DATA::n_open_bnd = 0;
    SAL_DEFAULT();
    SAL_DATA::nsal_scat = 0;
    SAL_DATA::sal_ic_file.clear();
    SAL_DATA::sal_scat_file.clear();
    STRUCT_DEFAULT();
  }
  int cell(int i, int j) const { return i + ni * (j - 1); }
  static int across(int c, int k) { return GRID_DATA::cell2cell(k, c); }

  int ni = 0;
  DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace qel::test
