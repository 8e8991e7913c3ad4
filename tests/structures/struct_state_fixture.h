// A small Cartesian flow state for the structure terms of the flow step:
// an ni x nj grid of 10 m cells (faces k = 1 north, 2 east, 3 south, 4 west
// on every cell), the flow arrays sized and zeroed, every active cell wet at
// level 0 over a bed at -2 m, and a fresh structure module. Cells are
// numbered c = i + ni (j - 1). Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_input.h"
#include "structures/structures.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

class StructStateTest : public ::testing::Test {
 protected:
  void make_state(int ni, int nj) {
    STRUCT_DEFAULT();
    grid_cart_uniform(ni, nj, 10.0f);
    this->ni = ni;
    using namespace FLOW_DATA;
    const int nd = GRID_DATA::ncellsd;
    for (auto* a : {&p, &p1, &p2, &h, &h1, &h2, &u, &v, &u1, &v1, &u2, &v2, &uv, &su, &sv, &sp, &spu, &spv, &su0,
                    &sv0, &spuv0, &pp, &dpx, &dpy, &prem, &prem1, &prem2, &hdry})
      a->allocate(nd);
    iwet.allocate(nd);
    iwet1.allocate(nd);
    for (auto* a : {&acoef, &visk, &flux}) a->allocate(GRID_DATA::nmaxfaces, nd);
    // As STRUCT_INIT sizes it for a run with structures.
    STRUCT_DATA::sp_struct.allocate(nd);
    STRUCT_DATA::sp_struct.fill(0.0f);
    for (int c = 1; c <= nd; ++c) {
      GRID_DATA::zb(c) = -2.0f;
      h(c) = h1(c) = h2(c) = 2.0f;
      iwet(c) = iwet1(c) = c <= GRID_DATA::ncells ? 1 : 0;
    }
  }
  void TearDown() override { STRUCT_DEFAULT(); }

  int cell(int i, int j) const { return i + ni * (j - 1); }
  static int east(int c) { return GRID_DATA::cell2cell(2, c); }
  static int west(int c) { return GRID_DATA::cell2cell(4, c); }
  static int north(int c) { return GRID_DATA::cell2cell(1, c); }
  static int south(int c) { return GRID_DATA::cell2cell(3, c); }
  // Water level of a cell (m).
  static void set_level(int c, float eta) { FLOW_DATA::p(c) = 9.81f * eta; }

  // One tide gate (or weir) on the given cells, orientation `orient`, one
  // flow coefficient pair, open height and bottom, method; always open.
  static void one_gate(std::initializer_list<int> cells, int orient, float coef_fw, float coef_bk, float hopen,
                       float zbot, int method) {
    using namespace STRUCT_DATA;
    ntg = 1;
    structin::size_gates(1);
    structin::size_schedule(1);
    tg_ptr(1) = static_cast<int>(cells.size());
    structin::size_gate_cells(tg_ptr(1));
    int j = 0;
    for (int c : cells) tg_cell(++j) = c;
    tg_dist.fill(1.0f);
    tg_open.fill(1);
    tg_orient(1) = orient;
    structin::side_directions({}, "tide gate", 1, tg_orient, tg_dirfw, tg_dirbk);
    tg_coef(1, 1) = coef_fw;
    tg_coef(1, 2) = coef_bk;
    tg_hopen(1) = hopen;
    tg_zbot(1) = zbot;
    tg_meth(1) = method;
    tg_optype(1) = 4;
    structin::size_passed_flows();
  }
  static void one_weir(std::initializer_list<int> cells, int orient, float coef_fw, float coef_bk, int method) {
    using namespace STRUCT_DATA;
    nwr = 1;
    structin::size_weirs(1);
    wr_ptr(1) = static_cast<int>(cells.size());
    structin::size_weir_cells(wr_ptr(1));
    int j = 0;
    for (int c : cells) wr_cell(++j) = c;
    wr_dist.fill(1.0f);
    wr_orient(1) = orient;
    structin::side_directions({}, "weir", 1, wr_orient, wr_dirfw, wr_dirbk);
    wr_coef(1, 1) = coef_fw;
    wr_coef(1, 2) = coef_bk;
    wr_meth(1) = method;
    structin::size_passed_flows();
  }
  // The flow per unit width the last continuity solve passed through every
  // face of cell j of the gate (or weir) towards its two sides, all alike.
  static void passes(qel::Array2<float>& qpass, int c, int j, int fw, int bk, float q) {
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
      const int d = GRID_DATA::idirface(k, c);
      qpass(k, j) = d == fw || d == bk ? q : 0.0f;
    }
  }
  static void gate_passes(int j, float q) {
    using namespace STRUCT_DATA;
    passes(tg_qpass, tg_cell(j), j, tg_dirfw(1), tg_dirbk(1), q);
  }
  static void weir_passes(int j, float q) {
    using namespace STRUCT_DATA;
    passes(wr_qpass, wr_cell(j), j, wr_dirfw(1), wr_dirbk(1), q);
  }
  // One culvert from cell e1 to cell e2 with the block defaults.
  static void one_culvert(int e1, int e2) {
    using namespace STRUCT_DATA;
    ncv = 1;
    structin::size_culverts(1);
    cv_cell(1, 1) = e1;
    cv_cell(1, 2) = e2;
  }
  // One rubble-mound entry on the given cells.
  static void one_rubble_mound(std::initializer_list<int> cells, float porosity) {
    using namespace STRUCT_DATA;
    nrm = 1;
    structin::size_rubble_mounds(1);
    rm_ptr(1) = static_cast<int>(cells.size());
    rm_cell.allocate(rm_ptr(1));
    int j = 0;
    for (int c : cells) rm_cell(++j) = c;
    rm_poros(1) = porosity;
  }

  int ni = 0;
  DiagFileScope diag;
  ConsoleCapture console;
};

}  // namespace qel::test
