// The assembled transport equation of a size class on small grids: the time
// terms, the exchange with the bed, diffusion of the suspended share, the
// dry-cell rules and their copy at every thread count, the hard-bottom limit
// of the capacity, the fatal face coefficient and the open-boundary values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <omp.h>

#include "INTERP_LIB.h"
#include "base/platform.h"
#include "sediment/sediment_iteration.h"
#include "sediment_state_fixture.h"
#include "support/run_helpers.h"

using namespace SED_DATA;
using FLOW_DATA::acoef;
using FLOW_DATA::sp;
using FLOW_DATA::su;

namespace {

class Equations : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(3, 3, 10.0f);
    classes({0.2e-3f, 0.4e-3f});
    const int nf = GRID_DATA::nmaxfaces, ncd = GRID_DATA::ncellsd;
    for (qel::Array2<float>* a : {&FLOW_DATA::flux, &FLOW_DATA::hk, &FLOW_DATA::diffk}) {
      a->allocate(nf, ncd);
      a->fill(0.0f);
    }
    FLOW_DATA::dt = 20.0f;
    schmidt = 1.0f;
    mix_coef = 0.0f;
    rhosed = 2650.0f;
    porosity = 0.4f;
    morph_fac = 1.0f;
  }
  static float area(int i) { return GRID_DATA::areap(i); }
};

// Two levels: the time term keeps the old depth, -sp dt / A = h1 + (1 / btk
// - 1) h, and takes the water the faces leave unaccounted, here the fall h1 -
// h with no face carrying any, into its sink: -sp dt / A = h / btk, the new
// storage; the row's imbalance at the present C, su = (h1 C1 / btk1 - h C /
// btk) A / dt. Three levels with the weights of the new, previous and older
// level. The depths are those continuity stores (levels over the bed at -1
// m). No exchange (alphat 0), no faces.
TEST_F(Equations, TimeTerms) {
  alphat.fill(0.0f);
  const int c = cell(2, 2);
  auto level = [](double depth) { return static_cast<float>((depth - 1.0) / FLOW_DATA::gravinv); };
  Ctk(c, 2) = 2.0f;
  Ctk1(c, 2) = 3.0f;
  ctk2(c, 2) = 2.5f;
  FLOW_DATA::p(c) = level(1.2);
  FLOW_DATA::p1(c) = level(1.5);
  FLOW_DATA::p2(c) = level(1.7);
  btk(c, 2) = 0.5f;
  btk1(c, 2) = 0.8f;
  btk2(c, 2) = 0.9f;
  COEFFSOURCESINK_C(CONV_UPWIND, 2);
  const double a = area(c) / 20.0;
  EXPECT_NEAR(su(c), (1.5 * 3.0 / 0.8 - 1.2 * 2.0 / 0.5) * a, 1e-5 * std::fabs(su(c)));
  EXPECT_NEAR(-sp(c) / a, 1.2 / 0.5, 1e-5);

  // Plain storage with h = h1 and btk = 1; a uniform field has no imbalance.
  const int p = cell(1, 1);
  EXPECT_NEAR(sp(p), -1.0 * area(p) / 20.0, 1e-5);
  EXPECT_EQ(su(p), 0.0f);

  FLOW_DATA::tscheme = 2;
  FLOW_DATA::tcoef1 = 1.25f;
  FLOW_DATA::tcoef2 = 1.5f;
  FLOW_DATA::tcoef3 = 0.25f;
  COEFFSOURCESINK_C(CONV_UPWIND, 2);
  EXPECT_NEAR(su(c), (1.5 * 1.5 * 3.0 / 0.8 - 0.25 * 1.7 * 2.5 / 0.9 - 1.25 * 1.2 * 2.0 / 0.5) * a,
              1e-5 * std::fabs(su(c)));
  EXPECT_NEAR(sp(c), -1.25 * 1.2 / 0.5 * a, 1e-5 * std::fabs(sp(c)));
}

// The exchange alphat ws (C* - C) with C* = pbk CtstarP; the face
// coefficient of upwind convection with diffusion of the suspended share
// only, weighted between the two cells. The 1.5 m^3/s the face brings, which
// the cell does not store, leaves the sink.
TEST_F(Equations, ExchangeAndFaces) {
  const int c = cell(2, 2), e = cell(3, 2);
  const int fe = face(c, 2);
  alphat(c) = 0.5f;
  CtstarP(c, 1) = 4.0f;
  pbk(c, 1, 1) = 0.25f;
  rsk(c, 1) = 0.2f;
  rsk(e, 1) = 0.6f;
  FLOW_DATA::diffk(fe, c) = 0.3f;
  FLOW_DATA::hk(fe, c) = 2.0f;
  FLOW_DATA::flux(fe, c) = -1.5f;  // water enters c through its east face
  mix_coef = 0.1f;
  schmidt = 0.5f;
  COEFFSOURCESINK_C(CONV_UPWIND, 1);
  EXPECT_FLOAT_EQ(Ctkstar(c, 1), 1.0f);
  const double r = area(c) * 0.5 * wsfall(1);
  EXPECT_NEAR(su(c), 1.0 * r, 1e-6);  // Ctk1 = 0: the exchange alone
  EXPECT_NEAR(sp(c), -area(c) / 20.0 + 1.5 - r, 1e-4);
  const double w = INTERP_LIB::face_wt(fe, c);
  const double d = (0.3 / 0.5 + 0.1) * 2.0 * GRID_DATA::dsxy(fe, c) * ((1.0 - w) * 0.2 + w * 0.6);
  EXPECT_NEAR(acoef(fe, c), 1.5 + d, 1e-5);
  // A face with no suspended load on either side does not diffuse.
  const int fw = face(c, 4);
  EXPECT_EQ(acoef(fw, c), 0.0f);
}

// Dry cells: with wet neighbours the mean of them (coefficient 1 towards
// each wet active neighbour), with none the dsxy-weighted mean of the active
// neighbours, nothing towards ghosts, no source or sink; a wet cell's face to
// a dry cell is closed even with a flux, and the dry cell starts from the
// highest-numbered wet neighbour's value, at 1 and 4 threads.
TEST_F(Equations, DryCells) {
  const int saved = omp_get_max_threads();
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      Ctk(i, 1) = float(i);
      FLOW_DATA::iwet(i) = 1;
    }
    // Dry: (1,1) and its neighbours (2,1), (1,2) of which (2,1) borders wet cells.
    const int corner = cell(1, 1), side = cell(2, 1), up = cell(1, 2);
    FLOW_DATA::iwet(corner) = FLOW_DATA::iwet(side) = FLOW_DATA::iwet(up) = 0;
    const int wet = cell(2, 2);
    FLOW_DATA::flux(face(wet, 3), wet) = 2.0f;
    FLOW_DATA::hk.fill(1.0f);
    FLOW_DATA::diffk.fill(0.1f);
    rsk.fill(1.0f);
    COEFFSOURCESINK_C(CONV_UPWIND, 1);
    EXPECT_EQ(acoef(face(wet, 3), wet), 0.0f) << threads;
    for (int f = 1; f <= GRID_DATA::ncface(corner); ++f) {
      const int nb = GRID_DATA::cell2cell(f, corner);
      const float expected = nb <= GRID_DATA::ncells ? GRID_DATA::dsxy(f, corner) : 0.0f;
      EXPECT_EQ(acoef(f, corner), expected) << threads;
    }
    EXPECT_EQ(su(corner), 0.0f);
    EXPECT_EQ(sp(corner), 0.0f);
    for (int f = 1; f <= GRID_DATA::ncface(side); ++f) {
      const int nb = GRID_DATA::cell2cell(f, side);
      const bool wet_nb = nb <= GRID_DATA::ncells && FLOW_DATA::iwet(nb) == 1;
      EXPECT_EQ(acoef(f, side), wet_nb ? 1.0f : 0.0f) << threads;
    }
    // (2,1) borders (3,1) and (2,2): the higher cell number wins.
    EXPECT_EQ(Ctk(side, 1), float(std::max(cell(3, 1), cell(2, 2)))) << threads;
    EXPECT_EQ(Ctk(corner, 1), float(corner)) << "no wet neighbour: unchanged";
  }
  omp_set_num_threads(saved);
}

// Hard bottom: a bed on the hard bottom without a bed-slope term cannot
// erode, C* <= C / pbk; a bed above it may erode what lies above; a cell
// that exchanges nothing keeps its capacity.
TEST_F(Equations, HardBottomCapacity) {
  const int a = cell(1, 1), b = cell(2, 1), c = cell(3, 1);
  nhard = 3;
  hard_cells.allocate(3);
  hard_cells(1) = a;
  hard_cells(2) = b;
  hard_cells(3) = c;
  for (int i : {a, b, c}) {
    GRID_DATA::zb(i) = -1.0f;
    hardzb(i) = -1.0f;
    CtstarP(i, 1) = 5.0f;
    Ctk(i, 1) = 0.4f;
    pbk(i, 1, 1) = 0.5f;
  }
  GRID_DATA::zb(b) = -0.999f;  // 1 mm above the hard bottom
  alphat(c) = 0.0f;
  COEFFSOURCESINK_C(CONV_UPWIND, 1);
  EXPECT_NEAR(CtstarP(a, 1), 0.4 / 0.5, 1e-6);
  const double e = 2650.0 * 0.6 * 0.5 * 0.001 / (20.0 * wsfall(1) * 1.0);
  EXPECT_NEAR(CtstarP(b, 1), std::min(5.0, (e + 0.4) / 0.5), 2e-3);
  EXPECT_EQ(CtstarP(c, 1), 5.0f);
  nhard = 0;
}

// A face coefficient beyond 1e20 ends the run with its message; 1e20 passes.
TEST_F(Equations, UnusableFaceCoefficientStops) {
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  const int c = cell(2, 2);
  const int f = face(c, 1);
  FLOW_DATA::flux(f, c) = -1.0e20f;
  COEFFSOURCESINK_C(CONV_UPWIND, 1);
  EXPECT_EQ(acoef(f, c), 1.0e20f);
  FLOW_DATA::flux(f, c) = -2.0e20f;
  EXPECT_EQ(qel::test::run_expecting_stop([] { COEFFSOURCESINK_C(CONV_UPWIND, 1); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Problem calculating transport capacity"), std::string::npos);
}

// Within a step the assemblies of a class copy the time terms and face
// coefficients its first assembly formed: exponential weights with diffusion
// of each class's own suspended share, wet/dry closures, the dry cells' start
// values. What an
// iteration later in the step assembles, after the boundary closures, the
// bed-slope workspace and new fractions and concentrations, is to the last
// bit what a fresh assembly gives; and a new step with another flow and other
// dry cells forms them again.
TEST_F(Equations, KeptTermsAndFaceCoefficientsAreTheFreshOnes) {
  using namespace GRID_DATA;
  const int in = cell(1, 2), out = cell(3, 2);
  open_strings({{{in, face(in, 4)}}, {{out, face(out, 2)}}});
  mix_coef = 0.05f;
  schmidt = 0.7f;
  alphat.fill(0.3f);
  // A flow and suspended shares that differ on every face and per class.
  auto set_flow = [](float scale) {
    for (int i = 1; i <= ncells; ++i)
      for (int f = 1; f <= ncface(i); ++f) {
        FLOW_DATA::flux(f, i) = scale * std::sin(float(3 * i + f));
        FLOW_DATA::hk(f, i) = 1.0f + 0.1f * float(f);
        FLOW_DATA::diffk(f, i) = 0.02f * float(i + f);
      }
  };
  for (int i = 1; i <= ncellsd; ++i)
    for (int k = 1; k <= nsed; ++k) {
      rsk(i, k) = 0.1f + 0.07f * float((i * k) % 11);
      CtstarP(i, k) = 0.5f + 0.1f * float(i + k);
      Ctk(i, k) = Ctk1(i, k) = 0.2f * float(i) + float(k);
    }
  set_flow(0.8f);
  FLOW_DATA::iwet(cell(1, 1)) = 0;
  struct Assembled {
    std::vector<float> a, s;
  };
  // Class k assembled from the state as it is, which the assembly leaves as it found it.
  auto assemble = [](int k) {
    const qel::Array2<float> ctk = Ctk, cap = CtstarP;
    COEFFSOURCESINK_C(CONV_EXPONENTIAL, k);
    Assembled r;
    for (int i = 1; i <= ncells; ++i) {
      for (int f = 1; f <= ncface(i); ++f) r.a.push_back(acoef(f, i));
      r.s.insert(r.s.end(), {su(i), sp(i), Ctkstar(i, k)});
    }
    for (int i = 1; i <= ncellsd; ++i) r.s.push_back(Ctk(i, k));
    Ctk = ctk;
    CtstarP = cap;
    return r;
  };
  auto expect_same = [](const Assembled& kept, const Assembled& fresh, const char* what) {
    ASSERT_EQ(kept.a.size(), fresh.a.size());
    for (size_t m = 0; m < kept.a.size(); ++m) ASSERT_EQ(kept.a[m], fresh.a[m]) << what << " face entry " << m;
    for (size_t m = 0; m < kept.s.size(); ++m) ASSERT_EQ(kept.s[m], fresh.s[m]) << what << " cell entry " << m;
  };
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<Assembled> kept;
    {
      const SedStepShare shared;
      for (int k = 1; k <= nsed; ++k) {
        assemble(k);
        SED_BOUND(k);  // closes the boundary faces in acoef
      }
      acoef.fill(7.0f);  // the bed-slope terms' workspace
      for (int i = 1; i <= ncellsd; ++i)
        for (int k = 1; k <= nsed; ++k) {
          pbk(i, k, 1) = 0.3f + 0.2f * float(k) + 0.01f * float(i);
          Ctk(i, k) += 0.1f;
        }
      for (int k = 1; k <= nsed; ++k) kept.push_back(assemble(k));
    }
    for (int k = 1; k <= nsed; ++k) expect_same(kept[k - 1], assemble(k), k == 1 ? "class 1" : "class 2");
    // The next step: another flow, another dry cell, other old depths and
    // concentrations.
    set_flow(-1.3f);
    FLOW_DATA::h1.fill(1.2f);
    for (int i = 1; i <= ncellsd; ++i)
      for (int k = 1; k <= nsed; ++k) Ctk1(i, k) += 0.5f;
    FLOW_DATA::iwet(cell(1, 1)) = 1;
    FLOW_DATA::iwet(cell(3, 3)) = 0;
  }
}

// The face coefficients and sources as formed face by face (recorded, to the
// last bit) for every weighting: a flow whose two sides of most faces agree
// (fluxes of opposite sign, the same depth and diffusivity) and some faces
// where they do not, suspended shares that differ from cell to cell, a dry
// cell.
TEST_F(Equations, FormedCoefficientsKeepTheirBits) {
  using namespace GRID_DATA;
  grid(5, 4, 10.0f);
  classes({0.2e-3f, 0.4e-3f});
  for (qel::Array2<float>* a : {&FLOW_DATA::flux, &FLOW_DATA::hk, &FLOW_DATA::diffk}) {
    a->allocate(nmaxfaces, ncellsd);
    a->fill(0.0f);
  }
  mix_coef = 0.01f;
  schmidt = 0.7f;
  alphat.fill(0.3f);
  for (int i = 1; i <= ncellsd; ++i) {
    rsk(i, 2) = 0.05f + 0.09f * float(i % 10);
    CtstarP(i, 2) = 0.4f + 0.1f * float(i % 3);
  }
  for (int i = 1; i <= ncells; ++i)
    for (int f = 1; f <= ncface(i); ++f) {
      const int j = cell2cell(f, i);
      if (j < i && j <= ncells) continue;  // set from the lower cell
      const float q = 0.3f * std::sin(float(5 * i + 3 * f)) * float(1 + i % 4);
      const float depth = 1.0f + 0.05f * float((i + f) % 6), nu = 0.02f * float(1 + (i * f) % 7);
      FLOW_DATA::flux(f, i) = q;
      FLOW_DATA::hk(f, i) = depth;
      FLOW_DATA::diffk(f, i) = nu;
      if (j <= ncells) {
        const int b = face_back(f, i);
        FLOW_DATA::flux(b, j) = i % 5 == 0 ? -0.9f * q : -q;  // a few faces whose sides differ
        FLOW_DATA::hk(b, j) = depth;
        FLOW_DATA::diffk(b, j) = i % 7 == 0 ? 1.1f * nu : nu;
      }
    }
  FLOW_DATA::iwet(cell(2, 3)) = 0;
  std::uint64_t print = 1469598103934665603ull;
  auto mix = [&print](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    print = (print ^ b) * 1099511628211ull;
  };
  for (conv_fn w : {CONV_UPWIND, CONV_HYBRID, CONV_POWERLAW, CONV_EXPONENTIAL}) {
    COEFFSOURCESINK_C(w, 2);
    for (int i = 1; i <= ncells; ++i) {
      for (int f = 1; f <= ncface(i); ++f) mix(acoef(f, i));
      mix(su(i));
      mix(sp(i));
    }
  }
  EXPECT_EQ(print, 0xb8d1c2d6ba642689ull) << std::hex << print;
}

// Open boundaries: inflow takes pbk CtstarP of the ghost into the source and
// the ghost; outflow copies the cell's concentration and fraction out; both
// faces closed afterwards.
TEST_F(Equations, OpenBoundaryValues) {
  const int in = cell(1, 2), out = cell(3, 2);
  const int fin = face(in, 4), fout = face(out, 2);
  const int gin = GRID_DATA::cell2cell(fin, in), gout = GRID_DATA::cell2cell(fout, out);
  open_strings({{{in, fin}}, {{out, fout}}});
  FLOW_DATA::flux(fin, in) = -3.0f;
  FLOW_DATA::flux(fout, out) = 3.0f;
  CtstarP(gin, 1) = 8.0f;
  pbk(in, 1, 1) = 0.25f;
  Ctk(out, 1) = 1.5f;
  pbk(out, 1, 1) = 0.7f;
  COEFFSOURCESINK_C(CONV_UPWIND, 1);
  const float su_in = su(in), sp_in = sp(in), a_in = acoef(fin, in);
  EXPECT_EQ(a_in, 3.0f);
  SED_BOUND(1);
  EXPECT_EQ(Ctk(gin, 1), 2.0f);
  EXPECT_FLOAT_EQ(su(in), su_in + 2.0f * a_in);
  EXPECT_FLOAT_EQ(sp(in), sp_in - a_in);
  EXPECT_EQ(acoef(fin, in), 0.0f);
  EXPECT_EQ(Ctk(gout, 1), 1.5f);
  EXPECT_EQ(pbk(gout, 1, 1), 0.7f);
  EXPECT_EQ(acoef(fout, out), 0.0f);
  // Clear water at the inflow ghost: no source.
  CtstarP(gin, 1) = 0.0f;
  COEFFSOURCESINK_C(CONV_UPWIND, 1);
  const float su_clear = su(in);
  SED_BOUND(1);
  EXPECT_EQ(Ctk(gin, 1), 0.0f);
  EXPECT_EQ(su(in), su_clear);
}

}  // namespace
