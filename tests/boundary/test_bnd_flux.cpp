// Flux boundaries on a 4 x 3 grid of 100 m cells: the flow spread over a
// string by conveyance, the distribution warning, the antisymmetric face
// fluxes of flux and cross-shore faces, and the one-string routines no step
// calls.
#include <gtest/gtest.h>

#include <cmath>

#include "bnd_step_fixture.h"
#include "boundary/bnd_forcing.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using qel::test::east;
using qel::test::west;

namespace {

constexpr float width = 100.0f;

class FluxBoundary : public qel::test::BoundaryStep {
 protected:
  void SetUp() override {
    BoundaryStep::SetUp();
    still_water(4, 3, width, 2.0f);
    BND_ADD_FLUX();
    // The west column, flow entering eastward.
    set_string(flux_bnd(1), {1, 5, 9}, west);
    flux_bnd(1).angle = 0.0f;
  }
  flux_bnd_rec& r() { return flux_bnd(1); }
  float inflow() const {
    float q = 0.0f;
    for (int k = 1; k <= 3; ++k) q -= flux(flux_bnd(1).faces(k), flux_bnd(1).cells(k));
    return q;
  }
};

}  // namespace

// Equal depths and roughness along a straight string: every face carries a
// third of the flow, at qcur / (face length x depth) each, with no warning;
// the ghost's face carries the opposite flux.
TEST_F(FluxBoundary, EvenSpreadOverAStraightString) {
  r().qcur = 12.0f;
  BND_FLUX_DISTRIB();
  for (int k = 1; k <= 3; ++k) {
    const int c = r().cells(k), f = r().faces(k), g = ghost(r(), k);
    EXPECT_NEAR(u(g), 12.0f / (3.0f * width * 2.0f), 1e-6f) << k;
    EXPECT_NEAR(v(g), 0.0f, 1e-9f);
    EXPECT_NEAR(flux(f, c), -4.0f, 1e-5f);
    EXPECT_EQ(flux(GRID_DATA::face_back(f, c), g), -flux(f, c));
  }
  EXPECT_NEAR(inflow(), 12.0f, 1e-4f);
  EXPECT_EQ(console.text().find("WARNING"), std::string::npos);
}

// A deeper cell takes a larger share: hk^conv_coef / n.
TEST_F(FluxBoundary, ConveyanceWeights) {
  hk(r().faces(2), 5) = 4.0f;
  FRIC_DATA::mann(9) = 0.05f;
  r().qcur = 10.0f;
  BND_FLUX_DISTRIB();
  const float e1 = std::pow(2.0f, 0.667f) / 0.025f, e2 = std::pow(4.0f, 0.667f) / 0.025f,
              e3 = std::pow(2.0f, 0.667f) / 0.05f;
  const float scale = 10.0f / (width * (2.0f * e1 + 4.0f * e2 + 2.0f * e3));
  EXPECT_NEAR(u(ghost(r(), 1)), e1 * scale, 1e-6f);
  EXPECT_NEAR(u(ghost(r(), 2)), e2 * scale, 1e-6f);
  EXPECT_NEAR(u(ghost(r(), 3)), e3 * scale, 1e-6f);
  EXPECT_NEAR(inflow(), 10.0f, 1e-4f);
}

// The warning: a direction out of the domain reports minus the flow; a
// string of dry cells carries nothing; no flow never warns.
TEST_F(FluxBoundary, DistributionWarning) {
  struct Case {
    float angle, qcur;
    bool dry;
    const char* calculated;  // the third line, or null: no warning
  };
  const Case cases[] = {
      {180.0f, 6.0f, false, "   Calculated Flux:   -6.000000     m^3/s\n"},
      {0.0f, 6.0f, true, "   Calculated Flux:   0.0000000E+00 m^3/s\n"},
      {0.0f, 0.0f, true, nullptr},
      {0.0f, -6.0f, false, nullptr},  // outflow: the velocities reverse
  };
  for (const Case& c : cases) {
    const size_t start = console.text().size();
    r().angle = c.angle;
    r().qcur = c.qcur;
    iwet.fill(c.dry ? 0 : 1);
    BND_FLUX_DISTRIB();
    const std::string text = console.text().substr(start);
    if (c.dry) {
      EXPECT_EQ(u(ghost(r(), 1)), 0.0f);  // dry: no ghost velocity
    }
    if (c.calculated == nullptr) {
      EXPECT_EQ(text, "") << c.qcur;
      EXPECT_NEAR(inflow(), c.qcur, 1e-4f);
    } else {
      EXPECT_NE(text.find("WARNING: Problem distributing flow at flux boundary\n   Flux Boundary:"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("   Specified Flux:     6.000000     m^3/s\n" + std::string(c.calculated)),
                std::string::npos)
          << text;
    }
  }
}

// Face fluxes from the ghost velocities, with the cell's wet flag only, and
// the opposite flux on the ghost's face; cross-shore faces alike.
TEST_F(FluxBoundary, FaceFluxesAreAntisymmetric) {
  BND_ADD_CROSS_SHORE();
  set_string(cs_bnd(1), {4, 8}, east);
  for (int k = 1; k <= 3; ++k) u(ghost(r(), k)) = 0.1f * k;
  v(ghost(r(), 1)) = 5.0f;  // along the face: no flux
  u(ghost(cs_bnd(1), 1)) = 0.2f;
  u(ghost(cs_bnd(1), 2)) = -0.3f;
  iwet(9) = 0;
  BND_FACE_FLUX();
  EXPECT_NEAR(flux(r().faces(1), 1), -0.1f * width * 2.0f, 1e-4f);
  EXPECT_EQ(flux(r().faces(3), 9), 0.0f);
  EXPECT_NEAR(flux(cs_bnd(1).faces(1), 4), 0.2f * width * 2.0f, 1e-4f);
  for (const auto* s : {static_cast<const bnd_string_rec*>(&r()), static_cast<const bnd_string_rec*>(&cs_bnd(1))})
    for (int k = 1; k <= s->nbcells; ++k) {
      const int c = s->cells(k), f = s->faces(k);
      EXPECT_EQ(flux(f, c) + flux(GRID_DATA::face_back(f, c), GRID_DATA::cell2cell(f, c)), 0.0f);
    }
}

// The routines of one string that no step calls.
TEST_F(FluxBoundary, OneStringRoutines) {
  const int g = ghost(r(), 1);
  // The cell's level over the ghost's bed, floored at the minimum depth.
  p(1) = 9.81f * 0.3f;
  GRID_DATA::zb(g) = -1.0f;
  BND_GHOST_LEVEL(1, r().cells, r().faces);
  EXPECT_EQ(p(g), p(1));
  EXPECT_NEAR(h(g), 1.3f, 1e-6f);
  GRID_DATA::zb(g) = 5.0f;
  BND_GHOST_LEVEL(1, r().cells, r().faces);
  EXPECT_EQ(h(g), mindep);
  // The cell's unit discharge into the ghost; a ghost without depth takes
  // the minimum depth.
  u(1) = 0.4f;
  v(1) = -0.2f;
  h(g) = 4.0f;
  BND_GHOST_VEL(1, r().cells, r().faces);
  EXPECT_NEAR(u(g), 0.2f, 1e-7f);
  EXPECT_NEAR(v(g), -0.1f, 1e-7f);
  h(g) = 0.0f;
  BND_GHOST_VEL(1, r().cells, r().faces);
  EXPECT_NEAR(u(g), 0.4f * 2.0f / mindep, 1e-4f);
  // One string's face fluxes.
  BND_STRING_FLUX(1, r().cells, r().faces);
  EXPECT_EQ(flux(r().faces(1), 1), -flux(GRID_DATA::face_back(r().faces(1), 1), g));
}
