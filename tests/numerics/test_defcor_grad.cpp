// Deferred corrections from cell gradients on the three grid kinds: a uniform
// 10 x 10 Cartesian grid, the telescoping transition fixture (cells 1-4
// joint, cell 5 simple) and a 2dm mesh of squares and triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "numerics/conv_schemes.h"
#include "numerics/defcor.h"
#include "numerics/defcor_grad.h"
#include "numerics/der_fixture.h"
#include "numerics/flux_fixture.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using qel::Array1;
using qel::test::field;
using qel::test::filled;
using qel::test::set_flux;
using qel::test::Velocity;
using qel::test::east;
using qel::test::west;

namespace {

const Velocity swirl = [](float x, float y) { return std::pair{0.5f - 0.01f * (y - 20.0f), 0.3f + 0.01f * (x - 20.0f)}; };

enum class GridKind { cart, tel, mesh };
const GridKind all_kinds[] = {GridKind::cart, GridKind::tel, GridKind::mesh};
const char* kind_name(GridKind g) { return g == GridKind::cart ? "cart" : g == GridKind::tel ? "tel" : "mesh"; }

// Builds the grid of the kind, its weights and wet flags, and the fluxes.
// The TempDir holds the mesh file.
void setup(GridKind g, qel::test::TempDir& dir, const Velocity& q = swirl) {
  if (g == GridKind::cart) qel::test::grid_cart_uniform(10, 10, 10.0f);
  if (g == GridKind::tel) qel::test::grid_tel_transition();
  if (g == GridKind::mesh) qel::test::read_mesh(dir, qel::test::mesh_grid_text(4, 4, 10.0f));
  qel::test::der_build();
  set_flux(q);
}

// Every gradient form behind one signature (u into su, v into sv; the
// scalar forms take u and its gradient only).
struct Form {
  std::string name;
  bool two;
  std::function<void(const Array1<float>& u, const Array1<float>& v, const Array1<float>& ux,
                     const Array1<float>& uy, const Array1<float>& vx, const Array1<float>& vy, Array1<float>& su,
                     Array1<float>& sv)>
      run;
};

std::vector<Form> forms() {
  std::vector<Form> f;
  f.push_back({"HLPAGRAD", false, [](auto& u, auto&, auto& ux, auto& uy, auto&, auto&, auto& su, auto&) {
                 DEFCORHLPAGRAD(u, ux, uy, su);
               }});
  f.push_back({"PARAGRAD", false, [](auto&, auto&, auto& ux, auto& uy, auto&, auto&, auto& su, auto&) {
                 DEFCORPARAGRAD(ux, uy, su);
               }});
  f.push_back({"PARA", false, [](auto& u, auto&, auto&, auto&, auto&, auto&, auto& su, auto&) {
                 DEFCORPARA(u, su);
               }});
  f.push_back({"HLPAGRADVEC", true, [](auto& u, auto& v, auto& ux, auto& uy, auto& vx, auto& vy, auto& su,
                                       auto& sv) { DEFCORHLPAGRADVEC(u, v, ux, uy, vx, vy, su, sv); }});
  f.push_back({"PARAGRADVEC", true, [](auto&, auto&, auto& ux, auto& uy, auto& vx, auto& vy, auto& su, auto& sv) {
                 DEFCORPARAGRADVEC(ux, uy, vx, vy, su, sv);
               }});
  for (int code = 6; code <= 9; ++code) {
    const nvd_fn nvd = nvd_for_scheme(code);
    const std::string n = std::to_string(code);
    f.push_back({"GAMMAGRAD" + n, false, [nvd](auto& u, auto&, auto& ux, auto& uy, auto&, auto&, auto& su, auto&) {
                   DEFCORGAMMAGRAD(nvd, u, ux, uy, su);
                 }});
    f.push_back({"GAMMAGRADVEC" + n, true,
                 [nvd](auto& u, auto& v, auto& ux, auto& uy, auto& vx, auto& vy, auto& su, auto& sv) {
                   DEFCORGAMMAGRADVEC(nvd, u, v, ux, uy, vx, vy, su, sv);
                 }});
  }
  f.push_back({"GAMMAGRADVECOLD", true, [](auto& u, auto& v, auto& ux, auto& uy, auto& vx, auto& vy, auto& su,
                                           auto& sv) { DEFCORGAMMAGRADVECOLD(NVD_GAMMA, u, v, ux, uy, vx, vy, su, sv); }});
  return f;
}

float wavy(float x, float y) { return std::sin(0.09f * x) + 0.03f * x * std::cos(0.07f * y) + 0.002f * y * y; }
float wavy_x(float x, float y) { return 0.09f * std::cos(0.09f * x) + 0.03f * std::cos(0.07f * y); }
float wavy_y(float x, float y) { return -0.0021f * x * std::sin(0.07f * y) + 0.004f * y; }

// A smooth field with its exact gradient, and a second one (v) made from it.
struct Fields {
  Array1<float> u = field(wavy), ux = field(wavy_x), uy = field(wavy_y);
  Array1<float> v = field([](float x, float y) { return wavy(y, x); });
  Array1<float> vx = field([](float x, float y) { return wavy_y(y, x); });
  Array1<float> vy = field([](float x, float y) { return wavy_x(y, x); });
};

std::vector<float> active(const Array1<float>& a) {
  std::vector<float> r;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) r.push_back(a(i));
  return r;
}

}  // namespace

TEST(DefcorGrad, NeighbourFormsOnlyOnCartesianOrTelescopingGridsOfSimpleCells) {
  for (GridKind g : all_kinds) {
    qel::test::TempDir dir;
    setup(g, dir);
    EXPECT_EQ(defcor_neighbour_forms(), g == GridKind::cart) << kind_name(g);
  }
  // A mesh counting only rectangles still takes the gradient forms.
  GRID_DATA::ncellsimple = GRID_DATA::ncells;
  EXPECT_FALSE(defcor_neighbour_forms());
}

// A uniform field with zero gradients leaves the sources exactly as they were.
TEST(DefcorGrad, UniformFieldGetsNoCorrection) {
  for (GridKind g : all_kinds) {
    qel::test::TempDir dir;
    setup(g, dir);
    const auto phi = filled(2.0f), zero = filled(0.0f);
    for (const auto& f : forms()) {
      auto su = field([](float x, float y) { return x - 0.3f * y; });
      auto sv = field([](float x, float y) { return y + 0.7f * x; });
      const auto su0 = su, sv0 = sv;
      f.run(phi, phi, zero, zero, zero, zero, su, sv);
      EXPECT_EQ(active(su), active(su0)) << f.name << " " << kind_name(g);
      EXPECT_EQ(active(sv), active(sv0)) << f.name << " " << kind_name(g);
    }
  }
}

// On a grid of simple cells the skew-only forms change nothing, and with
// exact gradients of a linear field the gradient step reproduces the
// neighbour forms (nvC = 1/2) in both flow directions, the upstream
// extrapolation then using the neighbour's own normal distance.
TEST(DefcorGrad, CartesianGridMatchesNeighbourForms) {
  for (const Velocity* q : {&east, &west}) {
    qel::test::TempDir dir;
    setup(GridKind::cart, dir, *q);
    const auto phi = field([](float x, float) { return 0.25f * x; });
    const auto gx = filled(0.25f), gy = filled(0.0f);
    const auto wx = field(wavy_x), wy = field(wavy_y);

    auto s1 = filled(1.0f), s2 = filled(1.0f), s3 = filled(1.0f);
    DEFCORPARAGRAD(wx, wy, s1);
    DEFCORPARAGRADVEC(wx, wy, wy, wx, s2, s3);
    DEFCORPARA(field(wavy), s1);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      ASSERT_EQ(s1(i), 1.0f);
      ASSERT_EQ(s2(i), 1.0f);
      ASSERT_EQ(s3(i), 1.0f);
    }

    auto ref = filled(0.0f), got = filled(0.0f), got_v = filled(0.0f);
    DEFCORHLPA(phi, ref);
    DEFCORHLPAGRAD(phi, gx, gy, got);
    EXPECT_EQ(active(got), active(ref));
    float mag = 0.0f;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) mag += std::fabs(ref(i));
    EXPECT_EQ(mag, 20 * 12.5f);  // the first and last columns: +-12.5 each
    got.fill(0.0f);
    DEFCORHLPAGRADVEC(phi, phi, gx, gy, gx, gy, got, got_v);
    EXPECT_EQ(active(got), active(ref));
    EXPECT_EQ(active(got_v), active(ref));
    for (int code = 6; code <= 9; ++code) {
      auto r1 = filled(0.0f), r2 = filled(0.0f);
      got.fill(0.0f);
      got_v.fill(0.0f);
      DEFCORGAMMAVEC(nvd_for_scheme(code), phi, phi, r1, r2);
      DEFCORGAMMAGRAD(nvd_for_scheme(code), phi, gx, gy, got);
      EXPECT_EQ(active(got), active(r1)) << code;
      DEFCORGAMMAGRADVEC(nvd_for_scheme(code), phi, phi, gx, gy, gx, gy, got, got_v);
    }
  }
}

// The joint skew on the east face of cell 1 towards cell 2 (face 3 of cell 1,
// face 4 of cell 2; cell 1 owns it) and on its north face towards cell 4
// (face 1 of cell 1, face 3 of cell 4): only the offset along the face, only
// on one side, the owner's first.
TEST(DefcorGrad, JointSkewRules) {
  qel::test::TempDir dir;
  setup(GridKind::tel, dir);
  ASSERT_EQ(GRID_DATA::cell2cell(3, 1), 2);
  ASSERT_EQ(GRID_DATA::face_back(3, 1), 4);
  ASSERT_EQ(GRID_DATA::cell2cell(1, 1), 4);
  ASSERT_EQ(GRID_DATA::face_back(1, 1), 3);
  const Fields fl;
  const float F = FLOW_DATA::flux(3, 1), a = FLOW_DATA::acoef(3, 1);
  ASSERT_GT(F, 0.0f);

  struct Case {
    const char* name;
    float rp_owner, rp_nb, expected;
  };
  const float s_own = fl.uy(1) * 5.0f, s_nb = fl.uy(2) * -4.0f;
  const Case cases[] = {
      {"owner offset", 5.0f, 0.0f, (a + F) * s_own},
      {"both offsets: owner only", 5.0f, -4.0f, (a + F) * s_own},
      {"neighbour offset", 0.0f, -4.0f, -a * s_nb},
      {"offsets at the threshold", 1e-6f, -1e-6f, 0.0f},
  };
  for (const auto& c : cases) {
    GRID_DATA::rpy(3, 1) = c.rp_owner;
    GRID_DATA::rpy(4, 2) = c.rp_nb;
    GRID_DATA::rpx(3, 1) = 7.0f;  // the component across an east face is never used
    auto su = filled(0.0f);
    DEFCORPARAGRAD(fl.ux, fl.uy, su);
    EXPECT_EQ(DEFCOR_DATA::dcor(3, 1), c.expected) << c.name;
    EXPECT_EQ(DEFCOR_DATA::dcor(4, 2), -c.expected) << c.name;
  }
  // North face: the x offset with the x derivative.
  const float Fn = FLOW_DATA::flux(1, 1), an = FLOW_DATA::acoef(1, 1);
  const float sn = fl.ux(1) * GRID_DATA::rpx(1, 1);
  ASSERT_NE(sn, 0.0f);
  EXPECT_EQ(DEFCOR_DATA::dcor(1, 1), (an + Fn) * sn);
  EXPECT_EQ(DEFCOR_DATA::dcor(3, 4), -((an + Fn) * sn));
}

// The gradient step on a joint face works between the shifted values: the
// correction is the skew part plus F (phiD - phiC) nvC; a face without flux
// or with a flat upwind gradient keeps the skew part alone.
TEST(DefcorGrad, JointFaceGradientStep) {
  qel::test::TempDir dir;
  setup(GridKind::tel, dir);
  auto phi = filled(0.0f), gx = filled(0.0f), gy = filled(0.0f);
  phi(1) = 1.0f;
  phi(2) = 2.0f;
  gx(1) = 0.05f;
  gy(1) = 0.02f;
  const float F = FLOW_DATA::flux(3, 1), a = FLOW_DATA::acoef(3, 1);
  const float s = gy(1) * GRID_DATA::rpy(3, 1);
  const float skew = (a + F) * s;
  const float phiC = phi(1) + s, phiD = phi(2);
  const float gd = gx(1) * GRID_DATA::dnx(3, 1);
  const float nvc = 1.0f - 0.5f * (phiD - phiC) / gd;
  ASSERT_GT(nvc, 0.0f);
  ASSERT_LT(nvc, 1.0f);
  auto su = filled(0.0f);
  DEFCORHLPAGRAD(phi, gx, gy, su);
  EXPECT_EQ(DEFCOR_DATA::dcor(3, 1), skew + F * (phiD - phiC) * nvc);

  // NVD form: the face value interpolated between the shifted values with the owner's weight.
  const float w = INTERP_LIB::fintp(3, 1);
  const float g = NVD_CUBISTA(nvc);
  DEFCORGAMMAGRAD(NVD_CUBISTA, phi, gx, gy, su);
  EXPECT_EQ(DEFCOR_DATA::dcor(3, 1), skew + g * ((w * phiD + (1.0f - w) * phiC) - phiC) * F);

  // Flat upwind gradient across the face: skew part alone.
  gx(1) = 0.0f;
  DEFCORHLPAGRAD(phi, gx, gy, su);
  EXPECT_EQ(DEFCOR_DATA::dcor(3, 1), skew);

  // No flux: the neighbour is upwind, no gradient step, the skew part remains.
  gx(1) = 0.05f;
  gx(2) = 0.05f;
  FLOW_DATA::flux(3, 1) = 0.0f;
  FLOW_DATA::flux(4, 2) = 0.0f;
  DEFCORHLPAGRAD(phi, gx, gy, su);
  EXPECT_EQ(DEFCOR_DATA::dcor(3, 1), a * s);
  EXPECT_EQ(DEFCOR_DATA::dcor(4, 2), -(a * s));
}

// The two-component forms are two scalar calls in one pass (telescoping grid
// and mesh; on the mesh the skew-only form differs at cells next to ghosts).
TEST(DefcorGrad, TwoComponentFormsMatchScalarForms) {
  for (GridKind g : {GridKind::tel, GridKind::mesh}) {
    qel::test::TempDir dir;
    setup(g, dir);
    FLOW_DATA::iwet(3) = 0;
    const Fields fl;
    auto pair_vs_scalar = [&](const std::string& name, auto vec, auto scalar) {
      auto su = filled(0.5f), sv = filled(-0.5f), ru = filled(0.5f), rv = filled(-0.5f);
      vec(su, sv);
      scalar(fl.u, fl.ux, fl.uy, ru);
      scalar(fl.v, fl.vx, fl.vy, rv);
      EXPECT_EQ(active(su), active(ru)) << name << " " << kind_name(g);
      EXPECT_EQ(active(sv), active(rv)) << name << " " << kind_name(g);
    };
    pair_vs_scalar(
        "HLPA", [&](auto& su, auto& sv) { DEFCORHLPAGRADVEC(fl.u, fl.v, fl.ux, fl.uy, fl.vx, fl.vy, su, sv); },
        [](auto& p, auto& px, auto& py, auto& s) { DEFCORHLPAGRAD(p, px, py, s); });
    for (int code = 6; code <= 9; ++code) {
      const nvd_fn nvd = nvd_for_scheme(code);
      pair_vs_scalar(
          "GAMMA" + std::to_string(code),
          [&](auto& su, auto& sv) { DEFCORGAMMAGRADVEC(nvd, fl.u, fl.v, fl.ux, fl.uy, fl.vx, fl.vy, su, sv); },
          [nvd](auto& p, auto& px, auto& py, auto& s) { DEFCORGAMMAGRAD(nvd, p, px, py, s); });
    }
    if (g == GridKind::tel)
      pair_vs_scalar(
          "PARA", [&](auto& su, auto& sv) { DEFCORPARAGRADVEC(fl.ux, fl.uy, fl.vx, fl.vy, su, sv); },
          [](auto&, auto& px, auto& py, auto& s) { DEFCORPARAGRAD(px, py, s); });
  }
}

// On a mesh every face gets the general skew part; the two-component
// skew-only form leaves out the faces owned by cells next to a ghost cell.
TEST(DefcorGrad, MeshGeneralSkewAndGhostSkip) {
  qel::test::TempDir dir;
  setup(GridKind::mesh, dir);
  using namespace GRID_DATA;
  ASSERT_EQ(igridtype, 2);
  const Fields fl;
  auto su = filled(0.0f), sv = filled(0.0f);
  DEFCORPARAGRAD(fl.ux, fl.uy, su);
  const auto scalar = DEFCOR_DATA::dcor;
  DEFCORPARAGRADVEC(fl.ux, fl.uy, fl.vx, fl.vy, su, sv);
  int next_to_ghost = 0, inner = 0;
  for (int i = 1; i <= ncells; ++i) {
    bool ghost_nb = false;
    for (int k = 1; k <= ncface(i); ++k) ghost_nb = ghost_nb || cell2cell(k, i) > ncells;
    for (int j = 1; j <= nface_own(i); ++j) {
      const int k = face_own(j, i), nb = cell2cell(k, i);
      if (nb > ncells) {
        EXPECT_EQ(scalar(k, i), 0.0f);
        continue;
      }
      const int kb = face_back(k, i);
      const float a = FLOW_DATA::acoef(k, i), F = FLOW_DATA::flux(k, i);
      const float sP = fl.ux(i) * rpx(k, i) + fl.uy(i) * rpy(k, i);
      const float sN = fl.ux(nb) * rpx(kb, nb) + fl.uy(nb) * rpy(kb, nb);
      EXPECT_EQ(scalar(k, i), (a + F) * sP - a * sN) << i << " " << k;
      EXPECT_EQ(scalar(kb, nb), -scalar(k, i));
      if (ghost_nb) {
        ++next_to_ghost;
        EXPECT_EQ(DEFCOR_DATA::dcor(k, i), 0.0f) << i;
      } else {
        ++inner;
        EXPECT_EQ(DEFCOR_DATA::dcor(k, i), scalar(k, i)) << i;
      }
    }
  }
  EXPECT_GT(next_to_ghost, 0);
  EXPECT_GT(inner, 0);
}

// Faces to dry and ghost cells carry nothing, a dry cell's source is
// untouched, and over the grid the corrections cancel.
TEST(DefcorGrad, DryGhostFacesAndConservation) {
  for (GridKind g : all_kinds) {
    qel::test::TempDir dir;
    setup(g, dir);
    const int dry = g == GridKind::cart ? 45 : 2;
    FLOW_DATA::iwet(dry) = 0;
    const Fields fl;
    for (const auto& f : forms()) {
      auto su = filled(0.0f), sv = filled(0.0f);
      f.run(fl.u, fl.v, fl.ux, fl.uy, fl.vx, fl.vy, su, sv);
      const std::string what = f.name + " " + kind_name(g);
      EXPECT_EQ(su(dry), 0.0f) << what;
      for (int i = 1; i <= GRID_DATA::ncells; ++i)
        for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
          const int nb = GRID_DATA::cell2cell(k, i);
          if (nb > GRID_DATA::ncells || nb == dry || i == dry) {
            EXPECT_EQ(DEFCOR_DATA::dcor(k, i), 0.0f) << what << " " << i << " " << k;
          }
        }
      for (auto* s : {&su, &sv}) {
        if (s == &sv && !f.two) break;
        double sum = 0.0, mag = 0.0;
        for (int i = 1; i <= GRID_DATA::ncells; ++i) {
          sum += (*s)(i);
          mag += std::fabs((*s)(i));
        }
        if (g != GridKind::cart || f.name.find("PARA") == std::string::npos) {
          EXPECT_GT(mag, 0.0) << what;
        }
        EXPECT_LE(std::fabs(sum), 1e-6 * mag + 1e-12) << what;
      }
    }
  }
}

TEST(DefcorGrad, OneAndFourThreadsAgreeBitwise) {
  for (GridKind g : all_kinds) {
    qel::test::TempDir dir;
    setup(g, dir);
    FLOW_DATA::iwet(4) = 0;
    const Fields fl;
    for (const auto& f : forms()) {
      std::vector<float> got[2];
      for (int t = 0; t < 2; ++t) {
        qel::test::ThreadScope threads(t == 0 ? 1 : 4);
        auto su = field([](float x, float) { return x; });
        auto sv = field([](float, float y) { return y; });
        f.run(fl.u, fl.v, fl.ux, fl.uy, fl.vx, fl.vy, su, sv);
        got[t] = active(su);
        const auto b = active(sv);
        got[t].insert(got[t].end(), b.begin(), b.end());
      }
      EXPECT_EQ(got[0], got[1]) << f.name << " " << kind_name(g);
    }
  }
}

// A cell listed as simple or joint and also numbered within 1..ncellpoly ends
// with the general-cell values for the faces it owns.
TEST(DefcorGrad, GeneralLoopReplacesListLoops) {
  qel::test::TempDir dir;
  setup(GridKind::tel, dir);
  const Fields fl;
  GRID_DATA::ncellpoly = GRID_DATA::ncells;
  auto s1 = filled(0.0f), s2 = filled(0.0f);
  DEFCORHLPAGRAD(fl.u, fl.ux, fl.uy, s1);
  const auto with_lists = DEFCOR_DATA::dcor;
  const int nsimple = GRID_DATA::ncellsimple, njoint = GRID_DATA::ncelljoint;
  GRID_DATA::ncellsimple = 0;
  GRID_DATA::ncelljoint = 0;
  DEFCORHLPAGRAD(fl.u, fl.ux, fl.uy, s2);
  GRID_DATA::ncellsimple = nsimple;
  GRID_DATA::ncelljoint = njoint;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) EXPECT_EQ(with_lists(k, i), DEFCOR_DATA::dcor(k, i)) << i;
  EXPECT_EQ(active(s1), active(s2));
}
