// Bed change of one grain size and of three classes with sorting, and the
// hard-bottom limit, on hand-set cells.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <omp.h>

#include "sediment/bed_evolution.h"
#include "sediment/sediment.h"
#include "sediment/sediment_step.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;

namespace {

class BedChange : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    rhosed = 2650.0f;
    porosity = 0.4f;
    morph_fac = 1.0f;
    FLOW_DATA::dt = 30.0f;
  }
};

// dzb = (alphat ws (Ctk - Ctkstar) + Sb) morph_fac dt / (1 - porosity) / rhosed,
// in wet and dry cells alike.
TEST_F(BedChange, SingleSize) {
  grid(4, 1);
  classes({0.2e-3f});
  const float c[] = {0.3f, 0.1f, 0.2f, 0.25f}, cs[] = {0.2f, 0.2f, 0.2f, 0.2f}, sb[] = {0.0f, 0.0f, 0.0f, 1e-3f};
  for (int i = 1; i <= 4; ++i) {
    Ctk(i, 1) = c[i - 1];
    Ctkstar(i, 1) = cs[i - 1];
    Sb(i, 1) = sb[i - 1];
    alphat(i) = 1.5f;
  }
  FLOW_DATA::iwet(4) = 0;
  BEDCHANGE();
  const double fac = 30.0 / 0.6 / 2650.0;
  for (int i = 1; i <= 4; ++i)
    EXPECT_NEAR(dzb(i), (1.5 * 0.01 * (c[i - 1] - cs[i - 1]) + sb[i - 1]) * fac, 1e-10) << i;
  EXPECT_GT(dzb(1), 0.0f);  // deposition
  EXPECT_LT(dzb(2), 0.0f);  // erosion
  EXPECT_EQ(dzb(3), 0.0f);  // at capacity
  morph_fac = 0.0f;
  BEDCHANGE();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(dzb(i), 0.0f);
}

// A hard-bottom cell below its hard bottom loses 30 % of its capacity per
// iteration, compounding; at the hard bottom exactly it keeps it.
TEST_F(BedChange, HardBottomLimitCompounds) {
  grid(3, 1);
  classes({0.2e-3f, 0.4e-3f});
  CtstarP.fill(1.0f);
  nhard = 2;
  hard_cells.allocate(2);
  hard_cells(1) = 1;
  hard_cells(2) = 2;
  zb1.fill(-1.0f);
  hardzb(1) = -1.0f;
  hardzb(2) = -1.0f;
  hardzb(3) = -0.5f;  // not in the list
  dzb(1) = -0.01f;
  dzb(2) = 0.0f;
  dzb(3) = -0.01f;
  for (int it = 0; it < 3; ++it) HARD_BOTTOM_LIMIT();
  EXPECT_FLOAT_EQ(CtstarP(1, 1), 0.343f);
  EXPECT_FLOAT_EQ(CtstarP(1, 2), 0.343f);
  EXPECT_EQ(CtstarP(2, 1), 1.0f);
  EXPECT_EQ(CtstarP(3, 1), 1.0f);
}

// 100 m below the datum floats lie 7.6e-6 m apart: steps of 1e-6 m and
// -3e-7 m, each lost to a single-precision bed, add up exactly in the bed
// change since the start, and the bed is the rounding of their sum.
TEST_F(BedChange, SmallStepsFarBelowTheDatumAddUp) {
  grid(2, 1);
  classes({0.2e-3f});
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) GRID_DATA::zb(i) = zb0(i) = zb1(i) = -101.0f;
  const float step[] = {1.0e-6f, -3.0e-7f};
  for (int n = 0; n < 1000; ++n) {
    dzb(1) = step[0];
    dzb(2) = step[1];
    APPLY_BED_CHANGE();
    for (int i = 1; i <= 2; ++i) zb1(i) = GRID_DATA::zb(i);
  }
  for (int i = 1; i <= 2; ++i) {
    const double sum = 1000.0 * double(step[i - 1]);
    EXPECT_NEAR(BED_CHANGE_SINCE_START(i), sum, 1e-12) << i;
    EXPECT_EQ(GRID_DATA::zb(i), static_cast<float>(-101.0 + sum)) << i;
  }
}

// The hard-bottom limit measures from the exact bed: a step that cuts into
// the hard bottom by less than the spacing of floats at the bed is limited.
TEST_F(BedChange, HardBottomLimitSeesTheExactBed) {
  grid(2, 1);
  classes({0.2e-3f});
  CtstarP.fill(1.0f);
  nhard = 2;
  hard_cells.allocate(2);
  hard_cells(1) = 1;
  hard_cells(2) = 2;
  zb1.fill(-101.0f);
  hardzb.fill(-101.0f);
  zbr(1) = zbr(2) = 2.0e-6;  // the exact bed 2e-6 m above the hard bottom
  dzb(1) = -3.0e-6f;         // cuts 1e-6 m into it
  dzb(2) = -1.0e-6f;         // stays 1e-6 m above
  HARD_BOTTOM_LIMIT();
  EXPECT_FLOAT_EQ(CtstarP(1, 1), 0.7f);
  EXPECT_EQ(CtstarP(2, 1), 1.0f);
}

// ---- Sorting ----

constexpr int kN = 3;
using Vec = std::array<double, kN>;

// The bed change of a cell by solving its class balances as a linear system
// (Gaussian elimination in double): for each class
//   rho' dzbk_k = f (W_k (C_k - p_k P_k) + Sb_k),
//   d p_k = d1 pbk1_k + dzbk_k + pstar_k (d - d1 - sum dzbk).
Vec solve_bed_change(double f, double rho_bed, double d, double d1, const Vec& w, const Vec& p, const Vec& c,
                     const Vec& sb, const Vec& pbk1v, const Vec& pstar) {
  double a[kN][kN + 1] = {};
  for (int k = 0; k < kN; ++k) {
    const double g = f * w[k] * p[k] / d;
    for (int j = 0; j < kN; ++j) a[k][j] = (j == k ? rho_bed + g : 0.0) - g * pstar[k];
    a[k][kN] = f * (w[k] * c[k] + sb[k]) - g * (d1 * pbk1v[k] + pstar[k] * (d - d1));
  }
  for (int col = 0; col < kN; ++col)
    for (int row = col + 1; row < kN; ++row) {
      const double m = a[row][col] / a[col][col];
      for (int j = col; j <= kN; ++j) a[row][j] -= m * a[col][j];
    }
  Vec x{};
  for (int row = kN - 1; row >= 0; --row) {
    double s = a[row][kN];
    for (int j = row + 1; j < kN; ++j) s -= a[row][j] * x[j];
    x[row] = s / a[row][row];
  }
  return x;
}

class Sorting : public BedChange {
 protected:
  void SetUp() override {
    BedChange::SetUp();
    build(2, 2);
  }
  // Three classes in five layers of 2 cm; every cell at equilibrium.
  void build(int ni, int nj) {
    grid(ni, nj);
    classes({0.1e-3f, 0.2e-3f, 0.4e-3f});
    nlay = 5;
    pbk.allocate(GRID_DATA::ncellsd, kN, nlay);
    db.allocate(GRID_DATA::ncellsd, nlay);
    db1.allocate(GRID_DATA::ncellsd, nlay);
    pbkstar.allocate(GRID_DATA::ncellsd, kN);
    pbkstar.fill(0.0f);
    const float mix[] = {0.2f, 0.5f, 0.3f}, below[] = {0.6f, 0.3f, 0.1f};
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      for (int k = 1; k <= kN; ++k) {
        pbk(i, k, 1) = pbk1(i, k) = mix[k - 1];
        for (int l = 2; l <= nlay; ++l) pbk(i, k, l) = below[k - 1];
        CtstarP(i, k) = 0.5f * float(k);
        Ctkstar(i, k) = pbk(i, k, 1) * CtstarP(i, k);
        Ctk(i, k) = Ctkstar(i, k);
      }
      for (int l = 1; l <= nlay; ++l) db(i, l) = db1(i, l) = 0.02f;
      alphat(i) = 1.0f;
    }
    errpbk = 0.0f;
  }
  // The expected state of cell i after one call, from the state before it.
  struct Expected {
    Vec dzbk, pbk;
    double dzb;
  };
  Expected expected(int i) {
    Vec w, p, c, sb, p1, ps, old;
    const double d = db(i, 1), d1 = db1(i, 1);
    const double exchange = (d - d1) - dzb(i);
    for (int k = 1; k <= kN; ++k) {
      w[k - 1] = double(wsfall(k)) * alphat(i);
      p[k - 1] = CtstarP(i, k);
      c[k - 1] = Ctk(i, k);
      sb[k - 1] = Sb(i, k);
      p1[k - 1] = pbk1(i, k);
      ps[k - 1] = exchange > 0.0 ? pbk(i, k, 2) : pbk1(i, k);
      old[k - 1] = pbk(i, k, 1);
    }
    Expected e;
    e.dzbk = solve_bed_change(double(morph_fac) * FLOW_DATA::dt, rhosed * (1.0 - porosity), d, d1, w, p, c, sb, p1, ps);
    e.dzb = e.dzbk[0] + e.dzbk[1] + e.dzbk[2];
    double sum = 0.0;
    for (int k = 0; k < kN; ++k) {
      const double balance = (ps[k] * exchange + p1[k] * d1 + e.dzbk[k]) / d;
      e.pbk[k] = std::max(0.5 * balance + 0.5 * old[k], 1e-20);
      sum += e.pbk[k];
    }
    for (double& x : e.pbk) x /= sum;
    return e;
  }
  void expect_cell(int i, const Expected& e) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(dzb(i), e.dzb, 1e-4 * std::fabs(e.dzb) + 1e-10);
    float sum_k = 0.0f, sum_p = 0.0f;
    for (int k = 1; k <= kN; ++k) {
      EXPECT_NEAR(dzbk(i, k), e.dzbk[k - 1], 1e-4 * std::fabs(e.dzbk[k - 1]) + 1e-10);
      EXPECT_NEAR(pbk(i, k, 1), e.pbk[k - 1], 2e-6);
      EXPECT_GE(pbk(i, k, 1), 1e-20f);
      sum_k += dzbk(i, k);
      sum_p += pbk(i, k, 1);
    }
    EXPECT_NEAR(sum_k, dzb(i), 1e-6 * std::fabs(dzb(i)) + 1e-12);
    EXPECT_NEAR(sum_p, 1.0f, 1e-6);
  }
};

// A cell at equilibrium stays as it is, to round-off (1e-9 m of bed).
TEST_F(Sorting, EquilibriumCellStays) {
  BEDCHANGESORT();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_NEAR(dzb(i), 0.0f, 1e-9);
    for (int k = 1; k <= kN; ++k) {
      EXPECT_NEAR(dzbk(i, k), 0.0f, 1e-9);
      EXPECT_FLOAT_EQ(pbk(i, k, 1), pbk1(i, k));
    }
  }
  EXPECT_NEAR(errpbk, 0.0f, 1e-6);
}

// Deposition of the fine class, erosion of the coarse one, a bed-slope term:
// the class changes solve the class balances, add up to the bed change, and
// the fractions move halfway to their balance. Layer 2 supplies the
// exchange where the mixing layer thickens more than the bed rises, the
// start-of-step layer takes it otherwise.
TEST_F(Sorting, ClassBalancesAndFractions) {
  Ctk(1, 1) = 0.3f;    // fine class in excess: deposits
  Ctk(1, 3) = 0.2f;    // coarse class short: erodes
  Sb(2, 2) = 2.0e-4f;  // bed-slope gain
  Ctk(2, 1) = 0.05f;
  db(3, 1) = 0.03f;    // thickening mixing layer: layer-2 material enters
  Ctk(3, 2) = 0.4f;
  db(4, 1) = 0.015f;   // thinning: start-of-step material leaves
  dzb(4) = 0.001f;
  Ctk(4, 3) = 0.6f;
  std::vector<Expected> e;
  for (int i = 1; i <= 4; ++i) e.push_back(expected(i));
  BEDCHANGESORT();
  for (int i = 1; i <= 4; ++i) expect_cell(i, e[static_cast<size_t>(i - 1)]);
  EXPECT_GT(dzbk(1, 1), 0.0f);
  EXPECT_LT(dzbk(1, 3), 0.0f);
  EXPECT_GT(pbk(1, 1, 1), 0.2f);
  for (int k = 1; k <= kN; ++k) {
    EXPECT_EQ(pbkstar(3, k), pbk(3, k, 2));
    EXPECT_EQ(pbkstar(4, k), pbk1(4, k));
  }
  double largest = 0.0;
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= kN; ++k) largest = std::max(largest, std::fabs(e[size_t(i - 1)].pbk[k - 1] - pbk1(i, k)));
  EXPECT_NEAR(errpbk, largest, 2e-6);
}

// Without morphology nothing moves into or out of the bed, and the
// fractions follow the changing layer thickness halfway; a dry cell keeps
// everything and adds nothing to errpbk.
TEST_F(Sorting, NoMorphologyAndDryCells) {
  morph_fac = 0.0f;
  Ctk(1, 1) = 0.9f;
  db(1, 1) = 0.03f;
  FLOW_DATA::iwet(2) = 0;
  dzb(2) = 0.5f;
  pbk(2, 1, 1) = 0.9f;
  const Expected e = expected(1);
  BEDCHANGESORT();
  expect_cell(1, e);
  EXPECT_EQ(dzb(1), 0.0f);
  EXPECT_EQ(dzb(2), 0.0f);
  EXPECT_EQ(dzbk(2, 1), 0.0f);
  EXPECT_EQ(pbk(2, 1, 1), 0.9f);
  // Layer 2 (0.6, 0.3, 0.1) enters a mixing layer grown from 0.02 to 0.03 m:
  // the balance is (0.2 x 0.02 + 0.6 x 0.01) / 0.03 for class 1.
  EXPECT_NEAR(pbk(1, 1, 1), 0.5 * (0.01 / 0.03) + 0.5 * 0.2, 1e-6);

  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::iwet(i) = 0;
  errpbk = 0.0f;
  BEDCHANGESORT();
  EXPECT_EQ(errpbk, 0.0f);
}

// A fraction of 0 takes the potential capacity itself; a fraction that
// would fall to 0 or below is held at 1e-20 before the normalisation.
TEST_F(Sorting, EmptyAndExhaustedClasses) {
  pbk(1, 3, 1) = 0.0f;
  Ctkstar(1, 3) = 0.0f;
  Ctk(1, 3) = 0.0f;  // erodes from a class the layer does not hold
  pbk(2, 1, 1) = pbk1(2, 1) = 1e-6f;
  Sb(2, 1) = -1.0f;  // a bed-slope loss far beyond what the layer holds
  morph_fac = 50.0f;
  const Expected e = expected(1);
  BEDCHANGESORT();
  expect_cell(1, e);
  EXPECT_GT(pbk(2, 1, 1), 0.0f);  // eroded past 0: held at 1e-20, then normalised
  EXPECT_LT(pbk(2, 1, 1), 2e-20f);
}

// The largest change of a fraction is the same at 1 and 4 threads.
TEST_F(Sorting, SameOnOneAndFourThreads) {
  const int saved = omp_get_max_threads();
  std::vector<float> results;
  for (int threads : {1, 4}) {
    build(9, 7);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) Ctk(i, 1 + i % 3) = 0.05f * float(i % 7);
    omp_set_num_threads(threads);
    BEDCHANGESORT();
    results.push_back(errpbk);
    results.push_back(dzb(GRID_DATA::ncells));
  }
  omp_set_num_threads(saved);
  EXPECT_EQ(results[0], results[2]);
  EXPECT_EQ(results[1], results[3]);
  EXPECT_GT(results[0], 0.0f);
}

// The bed change, fractions and exchange compositions to the last bit, as
// the pass cell by cell gave them (recorded), on 143 cells (more than two
// blocks of the vector pass, the last one short) with every cell different:
// deposition and erosion, thickening and thinning layers, bed-slope terms,
// an empty class, dry cells.
TEST_F(Sorting, SameBitsAsThePassCellByCell) {
  build(13, 11);
  morph_fac = 1.37f;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    for (int k = 1; k <= kN; ++k) {
      Ctk(i, k) = 0.1f * float((i * (k + 2)) % 9);
      Sb(i, k) = 1.0e-5f * float((i + k) % 5 - 2);
    }
    db(i, 1) = 0.02f + 0.001f * float(i % 7 - 3);
    dzb(i) = 1.0e-4f * float(i % 3);
    alphat(i) = 0.5f + 0.01f * float(i % 11);
  }
  pbk(5, 2, 1) = 0.0f;
  Ctkstar(5, 2) = 0.0f;
  FLOW_DATA::iwet(7) = FLOW_DATA::iwet(70) = FLOW_DATA::iwet(143) = 0;
  BEDCHANGESORT();
  std::uint64_t print = 1469598103934665603ull;
  auto mix = [&print](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    print = (print ^ b) * 1099511628211ull;
  };
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    mix(dzb(i));
    for (int k = 1; k <= kN; ++k) {
      mix(dzbk(i, k));
      mix(pbk(i, k, 1));
      mix(pbkstar(i, k));
    }
  }
  mix(errpbk);
  EXPECT_EQ(print, 0x22d10a0d5b24e076ull) << std::hex << print;
}

}  // namespace
