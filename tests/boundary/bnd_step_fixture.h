// Fixture of the boundary tests of the flow step: a uniform Cartesian grid
// with a hand-set flow state (still water of one depth, every face
// coefficient 1, no forcing), and boundary records whose strings are given
// as cells and the direction of their open faces. Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "STEER_DATA.h"
#include "bnd_file_fixture.h"
#include "boundary/bnd_add.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

class BoundaryStep : public ::testing::Test {
 protected:
  void SetUp() override {
    BND_DEFAULT();
    STEER_DATA::run_mode = 2;
    GRID_DATA::grid_angle = 0.0f;
    met_off();
  }
  void TearDown() override {
    BND_DEFAULT();
    met_off();
    FLOW_DATA::iter = 0;
    FLOW_DATA::timehrs = 0.0f;
    FLOW_DATA::ramp = 0.0f;
    FLOW_DATA::tyear0 = 0.0f;
    GRID_DATA::grid_angle = 0.0f;
  }

  static void met_off() {
    using namespace MET_DATA;
    wind_curve_on = windpres_field_on = pres_field_on = wind_lagrangian = false;
    tauwind_curve_x = tauwind_curve_y = 0.0f;
  }

  // An ni x nj grid of square cells of `size` m, still water `depth` m deep
  // (level 0), no current, face coefficients 1, eddy viscosity `visk` on
  // every face, Manning n 0.025 and drag coefficient 0.003.
  void still_water(int ni, int nj, float size, float depth, float visk = 0.0f) {
    grid_cart_uniform(ni, nj, size);
    still_state(depth, visk);
  }

  // The same state on the grid or mesh already read.
  static void still_state(float depth, float visk = 0.0f) {
    using namespace FLOW_DATA;
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    const int n = GRID_DATA::ncellsd;
    fcor.allocate(n);
    for (auto* a : {&p, &u, &v, &su, &sv, &sp, &spu, &spv, &pp, &vis, &us, &vs, &fcor, &dpx, &dpy, &dux, &dvx, &uv})
      a->fill(0.0f);
    h.fill(depth);
    iwet.fill(1);
    hk.fill(depth);
    flux.fill(0.0f);
    acoef.fill(1.0f);
    FLOW_DATA::visk.fill(visk);
    for (auto* a : {&FRIC_DATA::cfrict, &FRIC_DATA::z0, &FRIC_DATA::mann, &FRIC_DATA::fric_sink}) a->allocate(n);
    FRIC_DATA::cfrict.fill(0.003f);
    FRIC_DATA::z0.fill(0.001f);
    FRIC_DATA::mann.fill(0.025f);
    FRIC_DATA::fric_sink.fill(0.0f);
  }


 public:
  // The string of `cells` whose open faces point in direction dir.
  template <class Rec>
  static void set_string(Rec& r, const std::vector<int>& cells, int dir) {
    r.nbcells = static_cast<int>(cells.size());
    r.cells.allocate(r.nbcells);
    r.faces.allocate(r.nbcells);
    for (int k = 1; k <= r.nbcells; ++k) {
      r.cells(k) = cells[static_cast<size_t>(k - 1)];
      r.faces(k) = face_of(r.cells(k), dir);
    }
  }

  static qel::Array1<float> values(const std::vector<float>& v) {
    qel::Array1<float> a(static_cast<int>(v.size()));
    for (size_t k = 0; k < v.size(); ++k) a(static_cast<int>(k) + 1) = v[k];
    return a;
  }

  static qel::Array1<float> zeros(int n) {
    qel::Array1<float> a(n);
    a.fill(0.0f);
    return a;
  }

  // The ghost cell of position k of a record's string.
  template <class Rec>
  static int ghost(const Rec& r, int k) {
    return GRID_DATA::cell2cell(r.faces(k), r.cells(k));
  }


 protected:
  DiagFileScope diag;
  ConsoleCapture console;
};

}  // namespace qel::test
