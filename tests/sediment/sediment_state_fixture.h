// A sediment state set by hand on a small Cartesian grid: the flow, friction
// and wave fields of every cell (ghosts included) and the sediment arrays of
// a few size classes, as the set-up and the flow step would leave them, for
// the routines of the sediment step to run on.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "grid/face_interp.h"
#include "sediment_card_fixture.h"
#include "sediment_constants.h"
#include "support/grid_fixtures.h"

namespace qel::test {

class SedimentStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_sediment_module();
    STEER_DATA::run_mode = 2;
    BND_DATA::n_open_bnd = 0;
    FLOW_DATA::tscheme = 1;
  }
  void TearDown() override {
    fresh_sediment_module();
    STEER_DATA::run_mode = 3;
    BND_DATA::n_open_bnd = 0;
    BND_DATA::open_bnd.deallocate();
    for (qel::Array1<float>* a : wave_fields()) a->deallocate();
  }

  // A uniform ni x nj grid of square cells of side `size` m, every cell
  // (ghosts too) wet at depth 1 m at both levels (level 0 over a bed at
  // -1 m), at rest, with a bed stress of 0.
  void grid(int ni, int nj, float size = 10.0f) {
    grid_cart_uniform(ni, nj, size);
    fields();
  }

  // The same fields on the grid GRID_DATA holds (a telescoping grid, a mesh).
  void fields() {
    FACE_WEIGHTS();
    const int ncd = GRID_DATA::ncellsd;
    FLOW_DATA::iwet.allocate(ncd);
    FLOW_DATA::iwet.fill(1);
    FLOW_DATA::iwet1.allocate(ncd);
    FLOW_DATA::iwet1.fill(1);
    for (qel::Array1<float>* a : {&FLOW_DATA::h, &FLOW_DATA::h1, &FLOW_DATA::h2, &FLOW_DATA::uv, &FLOW_DATA::u,
                                  &FLOW_DATA::v, &FLOW_DATA::vis, &FLOW_DATA::eta, &FLOW_DATA::su, &FLOW_DATA::sp,
                                  &FLOW_DATA::p, &FLOW_DATA::p1, &FLOW_DATA::p2, &FLOW_DATA::prem, &FLOW_DATA::prem1,
                                  &FLOW_DATA::prem2, &FLOW_DATA::hdry, &FLOW_DATA::hdry1, &FLOW_DATA::hrain,
                                  &FLOW_DATA::hrain1})
      a->allocate(ncd);  // the rain of the step and of the one before: none
    FLOW_DATA::h.fill(1.0f);
    FLOW_DATA::h1.fill(1.0f);
    FLOW_DATA::h2.fill(1.0f);
    for (qel::Array1<float>* a : {&FLOW_DATA::uv, &FLOW_DATA::u, &FLOW_DATA::v, &FLOW_DATA::vis, &FLOW_DATA::eta,
                                  &FLOW_DATA::su, &FLOW_DATA::sp, &FLOW_DATA::p, &FLOW_DATA::p1, &FLOW_DATA::p2,
                                  &FLOW_DATA::prem, &FLOW_DATA::prem1, &FLOW_DATA::prem2})
      a->fill(0.0f);
    FLOW_DATA::hdry.fill(0.05f);
    FLOW_DATA::hdry1.fill(0.05f);
    FLOW_DATA::acoef.allocate(GRID_DATA::nmaxfaces, ncd);
    FLOW_DATA::acoef.fill(0.0f);
    for (qel::Array1<float>* a : {&FRIC_DATA::taub, &FRIC_DATA::ustar, &FRIC_DATA::cfrict, &FRIC_DATA::uelwc,
                                  &FRIC_DATA::mann, &FRIC_DATA::z0})
      a->allocate(ncd);
    FRIC_DATA::taub.fill(0.0f);
    FRIC_DATA::ustar.fill(std::sqrt(1.0e-15f));
    FRIC_DATA::cfrict.fill(0.0025f);
    FRIC_DATA::uelwc.fill(0.0f);
    FRIC_DATA::mann.fill(0.02f);
    FRIC_DATA::z0.fill(0.001f);
    for (qel::Array1<float>* a : wave_fields()) {
      a->allocate(ncd);
      a->fill(0.0f);
    }
    WAVE_FIELD_DATA::wunitx.fill(1.0f);
  }

  // Size classes of the given diameters (m) with Soulsby settling and
  // threshold, each per-cell sediment array of the grid allocated and
  // zeroed, the bed fractions equal, btk = 1, varsigma = 1.
  void classes(std::initializer_list<float> diameters) {
    using namespace SED_DATA;
    nsed = static_cast<int>(diameters.size());
    nlay = 1;
    single_size = nsed == 1;
    const int ncd = GRID_DATA::ncellsd;
    for (qel::Array1<float>* a : {&diam, &wsfall, &dstar, &taucr, &shields_cr}) a->allocate(nsed);
    int k = 1;
    for (float d : diameters) {
      diam(k) = d;
      dstar(k) = float(d * std::cbrt(kGred) / std::pow(kViscKin, 2.0 / 3.0));
      wsfall(k) = 0.01f * static_cast<float>(k);
      taucr(k) = 0.2f * static_cast<float>(k);
      ++k;
    }
    for (qel::Array1<float>* a :
         {&d50, &d90, &zb0, &zb1, &Ct, &Ctstar, &rs, &qtx, &qty, &dzb, &alphat, &hardzb, &sed_res, &sed_resmax})
      a->allocate(ncd);
    for (qel::Array1<float>* a : {&d50, &d90, &zb0, &zb1, &Ct, &Ctstar, &rs, &qtx, &qty, &dzb, &sed_res, &sed_resmax})
      a->fill(0.0f);
    alphat.fill(1.0f);
    hardzb.fill(-999.0f);
    d50.fill(diam(1));
    d90.fill(2.5f * diam(1));
    for (qel::Array2<float>* a : {&Ctk, &Ctk1, &ctk2, &btk, &btk1, &btk2, &bsk, &pbk1, &dzbk, &Sb, &varsigma,
                                  &CtstarP, &Ctkstar, &rsk, &sed_prof_ref, &sed_mix, &dCtkx, &dCtky, &qbk, &qwsk,
                                  &qwsk_lund, &sed_inflow_coef, &ctk_held, &ctk_exchanged})
      a->allocate(ncd, nsed);
    sed_inflow_given.allocate(ncd);
    sed_inflow_given.fill(0);
    ctk_held.fill(0.0f);
    ctk_exchanged.fill(0.0f);
    for (qel::Array2<float>* a : {&Ctk, &Ctk1, &ctk2, &dzbk, &Sb, &CtstarP, &Ctkstar, &rsk, &sed_prof_ref, &sed_mix,
                                  &dCtkx, &dCtky, &qbk, &qwsk, &qwsk_lund})
      a->fill(0.0f);
    for (qel::Array2<float>* a : {&btk, &btk1, &btk2, &bsk, &varsigma}) a->fill(1.0f);
    pbk.allocate(ncd, nsed, 1);
    pbk.fill(1.0f / static_cast<float>(nsed));
    pbk1.fill(1.0f / static_cast<float>(nsed));
    for (int i = 1; i <= ncd; ++i) zb0(i) = zb1(i) = GRID_DATA::zb(i);
    zbr.allocate(ncd);
  }

  // The cell of column i, row j of the Cartesian grid.
  static int cell(int i, int j) { return GRID_DATA::full2act(i + (j - 1) * GRID_DATA::ni); }

  // The face of cell c in direction dir (1 north, 2 east, 3 south, 4 west).
  static int face(int c, int dir) {
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
      if (GRID_DATA::idirface(k, c) == dir) return k;
    return 0;
  }

  // Open-boundary strings, each a list of (cell, face) pairs; replaces any held.
  static void open_strings(std::initializer_list<std::vector<std::pair<int, int>>> strings) {
    BND_DATA::n_open_bnd = static_cast<int>(strings.size());
    BND_DATA::open_bnd.allocate(BND_DATA::n_open_bnd);
    int n = 1;
    for (const auto& pairs : strings) {
      open_bnd_rec& s = BND_DATA::open_bnd(n++);
      s.nbcells = static_cast<int>(pairs.size());
      s.cells.allocate(s.nbcells);
      s.faces.allocate(s.nbcells);
      for (int j = 1; j <= s.nbcells; ++j) {
        s.cells(j) = pairs[j - 1].first;
        s.faces(j) = pairs[j - 1].second;
      }
    }
  }
  // The cells of column 1 with their west faces, rows 1..nj.
  static std::vector<std::pair<int, int>> west_side(int nj) {
    std::vector<std::pair<int, int>> pairs;
    for (int j = 1; j <= nj; ++j) pairs.push_back({cell(1, j), face(cell(1, j), 4)});
    return pairs;
  }

  static std::vector<qel::Array1<float>*> wave_fields() {
    using namespace WAVE_FIELD_DATA;
    return {&Whgt, &Whgt2, &Wper, &Wlen, &Worb, &Worbrep, &Wang, &wunitx, &wunity, &Wdiss};
  }

  SedimentConstantsScope constants;
};

}  // namespace qel::test
