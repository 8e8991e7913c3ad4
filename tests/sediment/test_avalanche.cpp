// Avalanching on Cartesian, telescoping and mesh fixtures: relaxation to the
// repose slope, volume, hard bottom, ghosts, the progress lines, and the
// same result on 1 and 4 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <omp.h>

#include "base/platform.h"
#include "sediment/bed_evolution.h"
#include "sediment/sediment.h"
#include "sediment_state_fixture.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using namespace SED_DATA;

namespace {

const float kRepose = std::tan(32.0f * 0.017453292f);

class Avalanche : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    repose_angle = kRepose;
    aval_maxiter = 200;
    aval_relax = 0.1f;
  }
  // Largest slope over the faces between active cells.
  static double steepest() {
    using namespace GRID_DATA;
    double s = 0.0;
    for (int i = 1; i <= ncells; ++i)
      for (int k = 1; k <= ncface(i); ++k) {
        const int j = cell2cell(k, i);
        if (j >= 1 && j <= ncells) s = std::max(s, std::fabs(double(zb(j) - zb(i)) / dcc(k, i)));
      }
    return s;
  }
  static double volume() {
    double v = 0.0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) v += double(GRID_DATA::areap(i)) * GRID_DATA::zb(i);
    return v;
  }
  // A rough bed with slopes up to about 3 on any grid, dzb 0.
  static void rough_bed() {
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      GRID_DATA::zb(i) = -2.0f + 0.9f * float((i * 37) % 11) * std::sqrt(GRID_DATA::areap(i)) / 10.0f;
      dzb(i) = 0.0f;
    }
  }
  qel::test::DiagFileScope diag;
};

// Two cells of 1 m with a step of 1 m: the first sweep moves
// 0.1 x 0.5 x (1 - tan 32) m; the sweeps end within 1e-4 of the repose
// slope; the volume is kept and dzb moves with zb; the progress lines show
// sweeps 1 and 50.
TEST_F(Avalanche, StepBetweenTwoCells) {
  qel::ConsoleCapture console;
  grid(2, 1, 1.0f);
  classes({0.2e-3f});
  GRID_DATA::zb(1) = 0.0f;
  GRID_DATA::zb(2) = -1.0f;
  aval_maxiter = 1;
  AVALANCHE();
  EXPECT_NEAR(GRID_DATA::zb(1), -0.05 * (1.0 - kRepose), 1e-6);
  EXPECT_NEAR(GRID_DATA::zb(2), -1.0 + 0.05 * (1.0 - kRepose), 1e-6);
  EXPECT_EQ(dzb(1), GRID_DATA::zb(1));
  EXPECT_EQ(console.text(), "Avalanching:   Iteration    Number\n                   1           1\n");

  aval_maxiter = 200;
  GRID_DATA::zb(1) = 0.0f;
  GRID_DATA::zb(2) = -1.0f;
  dzb.fill(0.0f);
  AVALANCHE();
  const double slope = GRID_DATA::zb(1) - GRID_DATA::zb(2);
  EXPECT_LE(slope, kRepose + 1e-4);
  EXPECT_GT(slope, kRepose);
  EXPECT_NEAR(GRID_DATA::zb(1) + GRID_DATA::zb(2), -1.0, 1e-6);
  EXPECT_NEAR(dzb(1), GRID_DATA::zb(1), 1e-7);
  EXPECT_NEAR(dzb(2), GRID_DATA::zb(2) + 1.0, 1e-6);
  const std::string tail = "                   1           1\n                  50           1\n";
  EXPECT_NE(console.text().find("Avalanching:   Iteration    Number\n" + tail), std::string::npos) << console.text();
  EXPECT_EQ(console.text().find("100"), std::string::npos);
  EXPECT_NE(diag.text().find(tail), std::string::npos);
}

// The same step 100 m below the datum, where floats lie 7.6e-6 m apart: the
// sweeps move the exact bed (zb and its remainder), so the volume is kept
// to round-off in double and each cell's change is the move of its exact bed.
TEST_F(Avalanche, StepFarBelowTheDatumKeepsTheVolumeExactly) {
  qel::ConsoleCapture console;
  grid(2, 1, 1.0f);
  classes({0.2e-3f});
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) GRID_DATA::zb(i) = zb0(i) = -100.0f;
  GRID_DATA::zb(2) = zb0(2) = -101.0f;
  AVALANCHE();
  const double exact1 = double(GRID_DATA::zb(1)) + zbr(1), exact2 = double(GRID_DATA::zb(2)) + zbr(2);
  EXPECT_NEAR(exact1 + exact2, -201.0, 1e-12);
  EXPECT_LE(exact1 - exact2, kRepose + 1e-4);
  EXPECT_NEAR(BED_CHANGE_SINCE_START(1), exact1 + 100.0, 1e-12);
  EXPECT_NEAR(dzb(1), exact1 + 100.0, 1e-7);
  EXPECT_EQ(GRID_DATA::zb(1), static_cast<float>(exact1));
}

// Nothing to do: no sweep exchanges, no line, no change; and no sweeps at all
// for aval_maxiter of 0.
TEST_F(Avalanche, NothingToDo) {
  qel::ConsoleCapture console;
  grid(3, 1, 1.0f);
  classes({0.2e-3f});
  GRID_DATA::zb(1) = 0.0f;
  GRID_DATA::zb(2) = -(kRepose + 0.5e-4f);  // steeper than repose, within the margin
  GRID_DATA::zb(3) = GRID_DATA::zb(2);
  const int west_ghost = GRID_DATA::cell2cell(face(1, 4), 1);
  GRID_DATA::zb(west_ghost) = -50.0f;  // a ghost never exchanges
  AVALANCHE();
  EXPECT_EQ(GRID_DATA::zb(1), 0.0f);
  EXPECT_EQ(dzb(1), 0.0f);
  EXPECT_EQ(console.text(), "");

  GRID_DATA::zb(2) = -3.0f;
  aval_maxiter = 0;
  AVALANCHE();
  EXPECT_EQ(GRID_DATA::zb(2), -3.0f);
}

// A donor at or below its hard bottom gives nothing; it still receives, and
// gives again in a later sweep once it lies above its hard bottom.
TEST_F(Avalanche, HardBottomDonorGivesNothing) {
  grid(3, 1, 1.0f);
  classes({0.2e-3f});
  GRID_DATA::zb(1) = 2.0f;
  GRID_DATA::zb(2) = 0.0f;
  GRID_DATA::zb(3) = -2.0f;
  hardzb(2) = 0.0f;
  aval_maxiter = 1;
  AVALANCHE();
  EXPECT_EQ(GRID_DATA::zb(3), -2.0f);  // cell 2 did not give in the sweep
  EXPECT_NEAR(GRID_DATA::zb(1), 2.0 - 0.05 * (2.0 - kRepose), 1e-6);
  EXPECT_NEAR(GRID_DATA::zb(2), 0.05 * (2.0 - kRepose), 1e-6);
  aval_maxiter = 2;
  AVALANCHE();
  EXPECT_GT(GRID_DATA::zb(3), -2.0f);  // now above its hard bottom, it gives

  // A donor held at its hard bottom over every sweep: nothing moves at all.
  GRID_DATA::zb(1) = 2.0f;
  GRID_DATA::zb(2) = 0.0f;
  GRID_DATA::zb(3) = 0.0f;
  hardzb(1) = 2.0f;
  hardzb(2) = -999.0f;
  dzb.fill(0.0f);
  zbr.fill(0.0);  // the bed set by hand is exact
  aval_maxiter = 200;
  AVALANCHE();
  EXPECT_EQ(GRID_DATA::zb(1), 2.0f);
  EXPECT_EQ(GRID_DATA::zb(2), 0.0f);
  EXPECT_EQ(dzb(1), 0.0f);
}

// Every face between active cells ends within 1e-4 of the repose slope when
// the sweeps suffice; the volume is kept; 1 and 4 threads agree bit for bit.
// Cartesian, telescoping and mesh grids.
TEST_F(Avalanche, RoughBedsOnEveryGrid) {
  qel::ConsoleCapture console;
  qel::test::TempDir dir;
  aval_maxiter = 2000;
  for (int g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    const int saved = omp_get_max_threads();
    std::vector<float> beds[2];
    for (int t = 0; t < 2; ++t) {
      if (g == 0) {
        qel::test::grid_cart_uniform(12, 9, 1.0f);
      } else if (g == 1) {
        qel::test::grid_tel_transition();
      } else {
        qel::test::read_mesh(dir, qel::test::mesh_grid_text(6, 5, 1.0f));
      }
      fields();
      classes({0.2e-3f});
      rough_bed();
      const double before = volume();
      omp_set_num_threads(t == 0 ? 1 : 4);
      AVALANCHE();
      EXPECT_LE(steepest(), kRepose + 1e-4 + 1e-6);
      EXPECT_NEAR(volume(), before, 1e-5 * std::fabs(before));
      for (int i = 1; i <= GRID_DATA::ncells; ++i) {
        beds[t].push_back(GRID_DATA::zb(i));
        beds[t].push_back(dzb(i));
      }
    }
    omp_set_num_threads(saved);
    EXPECT_EQ(beds[0], beds[1]);
  }
}

}  // namespace
