// Deferred corrections with the far-upwind value from the third cell in line,
// on a uniform 10 x 10 Cartesian grid of 10 m cells.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/conv_schemes.h"
#include "numerics/defcor.h"
#include "numerics/der_fixture.h"
#include "numerics/flux_fixture.h"
#include "support/grid_fixtures.h"

using qel::Array1;
using qel::test::field;
using qel::test::filled;
using qel::test::set_flux;
using qel::test::Velocity;
using qel::test::east;
using qel::test::west;

namespace {

const Velocity swirl = [](float x, float y) { return std::pair{0.5f - 0.01f * (y - 50.0f), 0.3f + 0.01f * (x - 50.0f)}; };

// Cell of column ci, row cj.
int id(int ci, int cj) { return ci + (cj - 1) * 10; }

void setup(const Velocity& q) {
  qel::test::grid_cart_uniform(10, 10, 10.0f);
  qel::test::der_build();
  set_flux(q);
}

// The four forms behind one signature: phi into su, and for the
// two-component forms phi2 into sv.
struct Form {
  std::string name;
  bool two;
  std::function<void(const Array1<float>&, const Array1<float>&, Array1<float>&, Array1<float>&)> run;
};

std::vector<Form> forms() {
  std::vector<Form> f;
  f.push_back({"HLPA", false, [](auto& p, auto&, auto& s, auto&) { DEFCORHLPA(p, s); }});
  f.push_back({"HLPAVEC", true, [](auto& p, auto& q, auto& s, auto& t) { DEFCORHLPAVEC(p, q, s, t); }});
  for (int code = 6; code <= 9; ++code) {
    const nvd_fn nvd = nvd_for_scheme(code);
    const std::string n = std::to_string(code);
    f.push_back({"GAMMA" + n, false, [nvd](auto& p, auto&, auto& s, auto&) { DEFCORGAMMA(nvd, p, s); }});
    f.push_back(
        {"GAMMAVEC" + n, true, [nvd](auto& p, auto& q, auto& s, auto& t) { DEFCORGAMMAVEC(nvd, p, q, s, t); }});
  }
  return f;
}

float wavy(float x, float y) { return std::sin(0.07f * x) + 0.02f * x * std::cos(0.05f * y) + 0.001f * y * y; }

}  // namespace

TEST(Defcor, UniformFieldGetsNoCorrection) {
  setup(swirl);
  FLOW_DATA::iwet(id(4, 4)) = 0;
  const auto phi = filled(3.0f);
  for (const auto& f : forms()) {
    auto su = field([](float x, float y) { return 0.1f * x - y; });
    auto sv = field([](float x, float y) { return 0.2f * y + x; });
    const auto su0 = su, sv0 = sv;
    f.run(phi, phi, su, sv);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      ASSERT_EQ(su(i), su0(i)) << f.name << " cell " << i;
      ASSERT_EQ(sv(i), sv0(i)) << f.name << " cell " << i;
    }
  }
}

// A field linear along the flow on a uniform grid has nvC = 1/2: every form
// gives the central face value, c = F (phiD - phiC) / 2 = 12.5 here. At the
// inflow face of the first column the far-upwind cell is a ghost: the scalar
// HLPA and the two-component GAMMA forms use its value, the others skip.
TEST(Defcor, LinearFieldGivesCentralValueAndFarUpwindTests) {
  for (const bool to_east : {true, false}) {
    setup(to_east ? east : west);
    const auto phi = field([](float x, float) { return 0.25f * x; });  // exact in binary
    for (const auto& f : forms()) {
      auto su = filled(0.0f), sv = filled(0.0f);
      f.run(phi, phi, su, sv);
      const bool ghost_far_used = f.name == "HLPA" || f.name.rfind("GAMMAVEC", 0) == 0;
      for (int cj = 1; cj <= 10; ++cj)
        for (int ci = 1; ci <= 9; ++ci) {
          const int i = id(ci, cj);
          // The face whose far-upwind cell is a ghost: column 1 going east,
          // column 9 (upwind column 10) going west.
          const bool edge = to_east ? ci == 1 : ci == 9;
          const float expected = edge && !ghost_far_used ? 0.0f : 12.5f;
          ASSERT_EQ(GRID_DATA::cell2cell(2, i), id(ci + 1, cj));
          EXPECT_EQ(DEFCOR_DATA::dcor(2, i), expected) << f.name << " " << ci << "," << cj;
          EXPECT_EQ(DEFCOR_DATA::dcor(4, id(ci + 1, cj)), -expected) << f.name;
          if (f.two) {
            EXPECT_EQ(DEFCOR_DATA::dcor_v(2, i), expected) << f.name;
          }
        }
      // Faces to ghost cells and faces without flux carry nothing.
      for (int cj = 1; cj <= 10; ++cj) EXPECT_EQ(DEFCOR_DATA::dcor(2, id(10, cj)), 0.0f) << f.name;
      for (int i = 1; i <= GRID_DATA::ncells; ++i) {
        EXPECT_EQ(DEFCOR_DATA::dcor(1, i), 0.0f) << f.name;
        EXPECT_EQ(DEFCOR_DATA::dcor(3, i), 0.0f) << f.name;
      }
      // Interior cells pass as much as they receive.
      EXPECT_EQ(su(id(5, 5)), 0.0f) << f.name;
    }
  }
}

// A local extremum at C (nvC >= 1 beyond it, > 1 at it) and a face without
// flux keep the upwind value.
TEST(Defcor, ExtremumAndZeroFluxStayUpwind) {
  setup(east);
  auto phi = field([](float x, float) { return 0.25f * x; });
  phi(id(5, 5)) = 100.0f;
  const int i0 = id(7, 3);
  FLOW_DATA::flux(2, i0) = 0.0f;
  FLOW_DATA::flux(4, id(8, 3)) = 0.0f;
  for (const auto& f : forms()) {
    auto su = filled(0.0f), sv = filled(0.0f);
    f.run(phi, phi, su, sv);
    EXPECT_EQ(DEFCOR_DATA::dcor(2, id(5, 5)), 0.0f) << f.name;  // C is the extremum
    EXPECT_EQ(DEFCOR_DATA::dcor(2, id(6, 5)), 0.0f) << f.name;  // U is the extremum
    EXPECT_GT(DEFCOR_DATA::dcor(2, id(4, 5)), 0.0f) << f.name;  // D is the extremum: 0 < nvC < 1
    EXPECT_EQ(DEFCOR_DATA::dcor(2, i0), 0.0f) << f.name;
    EXPECT_EQ(DEFCOR_DATA::dcor(2, id(6, 3)), 12.5f) << f.name;
  }
}

// Neither a face to a dry cell (whichever side owns it) nor a face to a
// ghost cell is corrected, and the corrections cancel over the grid.
TEST(Defcor, DryAndGhostFacesAndConservation) {
  setup(swirl);
  const int dry = id(4, 6);
  FLOW_DATA::iwet(dry) = 0;
  const auto u = field(wavy);
  const auto v = field([](float x, float y) { return wavy(y, x); });
  for (const auto& f : forms()) {
    auto su = filled(0.0f), sv = filled(0.0f);
    f.run(u, v, su, sv);
    for (int k = 1; k <= 4; ++k) {
      const int nb = GRID_DATA::cell2cell(k, dry);
      EXPECT_EQ(DEFCOR_DATA::dcor(k, dry), 0.0f) << f.name;
      EXPECT_EQ(DEFCOR_DATA::dcor(GRID_DATA::face_back(k, dry), nb), 0.0f) << f.name;
    }
    EXPECT_EQ(su(dry), 0.0f) << f.name;
    int corrected = 0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      for (int k = 1; k <= 4; ++k) {
        if (GRID_DATA::cell2cell(k, i) > GRID_DATA::ncells) {
          EXPECT_EQ(DEFCOR_DATA::dcor(k, i), 0.0f) << f.name;
        }
        if (DEFCOR_DATA::dcor(k, i) != 0.0f) ++corrected;
      }
    EXPECT_GT(corrected, 40) << f.name;
    for (auto* s : {&su, &sv}) {
      if (s == &sv && !f.two) break;
      double sum = 0.0, mag = 0.0;
      for (int i = 1; i <= GRID_DATA::ncells; ++i) {
        sum += (*s)(i);
        mag += std::fabs((*s)(i));
      }
      EXPECT_GT(mag, 0.0) << f.name;
      EXPECT_LE(std::fabs(sum), 1e-6 * mag) << f.name;
    }
  }
}

// The two components share the upwind cells but are tested on their own:
// swapping them swaps the results exactly, and an extremum in one leaves the
// other corrected.
TEST(Defcor, ComponentsAreTestedSeparately) {
  setup(east);
  const auto u = field([](float x, float) { return 0.25f * x; });
  auto v = u;
  v(id(5, 5)) = 100.0f;
  for (const auto& f : forms()) {
    if (!f.two) continue;
    auto su1 = filled(0.0f), sv1 = filled(0.0f), su2 = filled(0.0f), sv2 = filled(0.0f);
    f.run(u, v, su1, sv1);
    EXPECT_EQ(DEFCOR_DATA::dcor(2, id(5, 5)), 12.5f) << f.name;
    EXPECT_EQ(DEFCOR_DATA::dcor_v(2, id(5, 5)), 0.0f) << f.name;
    f.run(v, u, su2, sv2);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      ASSERT_EQ(su1(i), sv2(i)) << f.name << " " << i;
      ASSERT_EQ(sv1(i), su2(i)) << f.name << " " << i;
    }
  }
}

TEST(Defcor, OneAndFourThreadsAgreeBitwise) {
  setup(swirl);
  FLOW_DATA::iwet(id(7, 2)) = 0;
  const auto u = field(wavy);
  const auto v = field([](float x, float y) { return wavy(y, x); });
  for (const auto& f : forms()) {
    std::vector<float> got[2];
    for (int t = 0; t < 2; ++t) {
      qel::test::ThreadScope threads(t == 0 ? 1 : 4);
      auto su = field([](float x, float) { return x; });
      auto sv = field([](float, float y) { return y; });
      f.run(u, v, su, sv);
      for (int i = 1; i <= GRID_DATA::ncells; ++i) {
        got[t].push_back(su(i));
        got[t].push_back(sv(i));
      }
    }
    EXPECT_EQ(got[0], got[1]) << f.name;
  }
}
