// Bed-slope terms on small grids: the down-slope drift Sb with its closed
// faces and its balance over a closed basin, and the Dey and Bailard
// corrections of the threshold and the capacity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sediment/bed_evolution.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;

namespace {

class BedSlope : public qel::test::SedimentStateTest {
 protected:
  // Bed load everywhere: h uv (1 - rsk) Ctk = 1 x 0.5 x 0.5 x 2 = 0.5 kg/m/s.
  void moving_bed_load() {
    FLOW_DATA::uv.fill(0.5f);
    rsk.fill(0.5f);
    Ctk.fill(2.0f);
    bedslope_coef = 0.1f;
  }
  // Sum of A Sb over the active cells, in double, and the sum of the
  // magnitudes it comes from (the scale of its round-off).
  static double total(int k) {
    double s = 0.0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) s += double(GRID_DATA::areap(i)) * Sb(i, k);
    return s;
  }
  static double scale(int k) {
    double s = 0.0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) s += std::fabs(double(GRID_DATA::areap(i)) * Sb(i, k));
    return s;
  }
  // A bed with some relief, the same for zb and zb1.
  static void relief() {
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      const float z = -1.0f - 0.05f * float((i * 7) % 5) + 0.02f * float(i % 3);
      GRID_DATA::zb(i) = zb1(i) = z;
    }
  }
};

// The terms to the last bit, as the pass over each owner's faces gave them
// (recorded): relief, rates that differ from cell to cell and class to class,
// cells without bed load, a dry cell.
TEST_F(BedSlope, SameBitsAsThePassOverTheOwners) {
  grid(9, 7);
  classes({0.2e-3f, 0.5e-3f});
  relief();
  bedslope_coef = 0.13f;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    FLOW_DATA::uv(i) = 0.1f * float(i % 6);  // 0: no bed load
    FLOW_DATA::h(i) = 1.0f + 0.1f * float(i % 4);
    for (int k = 1; k <= 2; ++k) {
      rsk(i, k) = 0.1f * float((i + k) % 8);
      Ctk(i, k) = 0.3f + 0.2f * float((i * k) % 5);
    }
  }
  FLOW_DATA::iwet(23) = 0;
  BEDSLOPE();
  std::uint64_t print = 1469598103934665603ull;
  auto mix = [&print](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    print = (print ^ b) * 1099511628211ull;
  };
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    for (int k = 1; k <= 2; ++k) {
      mix(qbk(i, k));
      mix(Sb(i, k));
    }
  EXPECT_EQ(print, 0xc7064de95f1fadb4ull) << std::hex << print;
}

// Within a step the face list is made once; the terms of a later iteration
// (other rates) are those of a fresh list, and the next step lists its own
// wet cells.
TEST_F(BedSlope, KeptFaceListGivesTheTermsOfAFreshOne) {
  grid(6, 5);
  classes({0.2e-3f, 0.5e-3f});
  relief();
  moving_bed_load();
  auto terms = [] {
    BEDSLOPE();
    std::vector<float> t;
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      for (int k = 1; k <= 2; ++k) t.push_back(Sb(i, k));
    return t;
  };
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<float> kept;
    {
      const BedSlopeFacesKept faces;
      terms();
      for (int i = 1; i <= GRID_DATA::ncellsd; ++i) Ctk(i, 1 + i % 2) = 0.5f + 0.3f * float(i % 4);
      kept = terms();
    }
    EXPECT_EQ(kept, terms());
    FLOW_DATA::iwet(cell(3, 3)) = 0;  // the next step dries a cell
  }
}

TEST_F(BedSlope, FlatBedHasNoTerm) {
  grid(4, 3);
  classes({0.2e-3f, 0.5e-3f});
  moving_bed_load();
  Sb.fill(7.0f);
  BEDSLOPE();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    for (int k = 1; k <= 2; ++k) {
      EXPECT_FLOAT_EQ(qbk(i, k), 0.5f);
      EXPECT_EQ(Sb(i, k), 0.0f);
    }
  }
}

// Two cells of 10 m with rates 1 and 3 kg/m/s: the harmonic mean 1.5 on the
// face, dsxy = 1, a step of 0.2 m: Sb = -+0.1 x 1.5 x 0.2 / 100.
TEST_F(BedSlope, HarmonicMeanOfTheRates) {
  grid(2, 1);
  classes({0.2e-3f});
  FLOW_DATA::uv.fill(1.0f);
  rsk.fill(0.0f);
  Ctk(1, 1) = 1.0f;
  Ctk(2, 1) = 3.0f;
  bedslope_coef = 0.1f;
  zb1(1) = -1.0f;
  zb1(2) = -1.2f;
  BEDSLOPE();
  EXPECT_NEAR(Sb(1, 1), -0.1 * 1.5 * 0.2 / 100.0, 1e-9);
  EXPECT_NEAR(Sb(2, 1), 0.1 * 1.5 * 0.2 / 100.0, 1e-9);
  EXPECT_FLOAT_EQ(FLOW_DATA::acoef(face(1, 2), 1), 1.5f);
  EXPECT_FLOAT_EQ(FLOW_DATA::acoef(face(2, 4), 2), 1.5f);
  // A rate of 1e-10 or less on either side, or a dry side, closes the face.
  for (int variant = 0; variant < 2; ++variant) {
    Ctk(2, 1) = variant == 0 ? 1.0e-10f : 3.0f;
    FLOW_DATA::iwet(2) = variant == 0 ? 1 : 0;
    BEDSLOPE();
    EXPECT_EQ(Sb(1, 1), 0.0f);
    EXPECT_EQ(Sb(2, 1), 0.0f);
  }
}

// The term redistributes bed: over a closed basin sum A Sb = 0, on a
// Cartesian and on a telescoping grid; a uniform slope leaves the interior
// without a term.
TEST_F(BedSlope, ClosedBasinBalances) {
  grid(5, 4);
  classes({0.2e-3f, 0.5e-3f});
  moving_bed_load();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) Ctk(i, 2) = 0.5f + 0.1f * float(i % 4);
  relief();
  BEDSLOPE();
  for (int k = 1; k <= 2; ++k) {
    EXPECT_GT(scale(k), 0.0);
    EXPECT_NEAR(total(k), 0.0, 1e-4 * scale(k));
  }

  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) zb1(i) = -0.01f * GRID_DATA::x(i);
  BEDSLOPE();
  EXPECT_NEAR(Sb(cell(3, 2), 1), 0.0, 1e-9);
  // The ghost sides carry nothing: the high west edge loses, the low east
  // edge gains.
  EXPECT_LT(Sb(cell(1, 2), 1), 0.0f);
  EXPECT_GT(Sb(cell(5, 2), 1), 0.0f);

  qel::test::grid_tel_transition();
  fields();
  classes({0.2e-3f});
  moving_bed_load();
  relief();
  BEDSLOPE();
  EXPECT_NEAR(total(1), 0.0, 1e-4 * scale(1));
  EXPECT_NE(Sb(1, 1), 0.0f);
}

// Open-boundary faces carry nothing even where the ghost holds bed load;
// exposed hard bottom loses nothing downhill but still gains from a higher,
// covered neighbour.
TEST_F(BedSlope, OpenBoundaryAndExposedHardBottom) {
  grid(3, 1);
  classes({0.2e-3f});
  moving_bed_load();
  const int west_ghost = GRID_DATA::cell2cell(face(1, 4), 1);
  qbk(west_ghost, 1) = 0.5f;  // as if the ghost moved bed load
  zb1(west_ghost) = 0.0f;
  open_strings({{{1, face(1, 4)}}});
  for (int i = 1; i <= 3; ++i) GRID_DATA::zb(i) = zb1(i) = -1.0f - 0.1f * float(i);
  // Cell 2 at its hard bottom: higher west neighbour, lower east neighbour.
  nhard = 1;
  hard_cells.allocate(1);
  hard_cells(1) = 2;
  hardzb(2) = GRID_DATA::zb(2);
  BEDSLOPE();
  EXPECT_EQ(FLOW_DATA::acoef(face(1, 4), 1), 0.0f);
  EXPECT_EQ(FLOW_DATA::acoef(face(2, 2), 2), 0.0f);
  EXPECT_EQ(FLOW_DATA::acoef(face(3, 4), 3), 0.0f);
  EXPECT_GT(FLOW_DATA::acoef(face(2, 4), 2), 0.0f);
  EXPECT_NEAR(Sb(2, 1), 0.1 * 0.5 * 0.1 / 100.0, 1e-9);  // gains from cell 1 only
  EXPECT_NEAR(Sb(1, 1), -0.1 * 0.5 * 0.1 / 100.0, 1e-9);
  EXPECT_EQ(Sb(3, 1), 0.0f);
}

// Dey: the factor of the slopes along and across the current; 1 on a flat
// bed, 0 (never NaN) beyond the repose slope; slow cells untouched.
TEST_F(BedSlope, DeyFactor) {
  grid(4, 1);
  classes({0.2e-3f, 0.5e-3f});
  repose_angle = std::tan(32.0f * 0.017453292f);
  const double t = repose_angle;
  // Current along x at 0.6 m/s in cells 1..3; cell 4 at 1e-4 m/s.
  for (int i = 1; i <= 4; ++i) {
    FLOW_DATA::u(i) = FLOW_DATA::uv(i) = i < 4 ? 0.6f : 1.0e-4f;
    FLOW_DATA::v(i) = 0.0f;
  }
  GRID_DATA::dzbx(1) = 0.1f;   // rising downstream
  GRID_DATA::dzby(1) = -0.2f;  // across
  GRID_DATA::dzbx(2) = -0.9f;  // falling downstream beyond repose
  GRID_DATA::dzbx(3) = 0.0f;
  GRID_DATA::dzby(3) = 0.8f;   // across beyond repose
  GRID_DATA::dzbx(4) = 0.3f;
  varsigma.fill(2.0f);
  BEDSLOPECOR_DEY();
  const double f1 = std::pow(1.0 + 0.1 / t, 0.75) * std::pow(1.0 - 0.2 / t, 0.37);
  EXPECT_NEAR(varsigma(1, 1), 2.0 * f1, 1e-5);
  EXPECT_NEAR(varsigma(1, 2), 2.0 * f1, 1e-5);
  EXPECT_EQ(varsigma(2, 1), 0.0f);
  EXPECT_EQ(varsigma(3, 2), 0.0f);
  EXPECT_EQ(varsigma(4, 1), 2.0f);
  GRID_DATA::dzbx.fill(0.0f);
  GRID_DATA::dzby.fill(0.0f);
  varsigma.fill(2.0f);
  BEDSLOPECOR_DEY();
  EXPECT_EQ(varsigma(1, 1), 2.0f);
}

// Bailard: bed load and suspended load corrected by the slope along the
// current; classes below 1e-5 kg/m^3 and slow cells untouched; no bound on
// the result.
TEST_F(BedSlope, BailardCorrection) {
  grid(4, 1);
  classes({0.2e-3f, 0.5e-3f});
  bedslope_bl_coef = 1.6f;
  bedslope_sus_coef = 0.02f;
  for (int i = 1; i <= 4; ++i) {
    FLOW_DATA::u(i) = FLOW_DATA::uv(i) = 0.8f;
    FRIC_DATA::uelwc(i) = 1.0f;
    CtstarP(i, 1) = 2.0f;
    CtstarP(i, 2) = 5.0e-6f;
    rsk(i, 1) = 0.4f;
    rsk(i, 2) = 0.3f;
  }
  GRID_DATA::dzbx(1) = 0.05f;
  GRID_DATA::dzbx(2) = 1.0f;  // uphill steeper than 1/1.6: the bed-load part turns negative
  FLOW_DATA::uv(4) = FLOW_DATA::u(4) = 1.0e-4f;
  GRID_DATA::dzbx(4) = 0.5f;
  BEDSLOPECOR_BAILARD();
  const auto check = [](int i, double s1) {
    const double cs = (1.0 - 0.02 * 1.0 * s1 / wsfall(1)) * 0.4 * 2.0;
    const double ct = 0.6 * (1.0 - 1.6 * s1) * 2.0 + cs;
    EXPECT_NEAR(CtstarP(i, 1), ct, 1e-5);
    EXPECT_NEAR(rsk(i, 1), cs / std::max(ct, 1e-6), 1e-4 * std::fabs(cs / std::max(ct, 1e-6)));
  };
  check(1, 0.05);
  check(2, 1.0);
  EXPECT_LT(CtstarP(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(CtstarP(3, 1), 2.0f);  // flat
  EXPECT_FLOAT_EQ(rsk(3, 1), 0.4f);
  EXPECT_EQ(CtstarP(1, 2), 5.0e-6f);  // below 1e-5
  EXPECT_EQ(rsk(1, 2), 0.3f);
  EXPECT_EQ(CtstarP(4, 1), 2.0f);  // slow
}

}  // namespace
