// Tests of the three solvers of the column system.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/march/column_solvers.h"
#include "wave/march/wave_column.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

using Solver = void (*)(int, int, int, int, int&);

// A system of `rows` rows x `bins` bins in the work of this thread, its
// incoming action in wcol set to 7.
void system(int rows, int bins, float dx0) {
  // The sizes are set before allocate_column_work is called, and the loops below then index the
  // work by them. The caller supplies rhs, which is not set here.
  W::ni_in = W::nj_in = rows;
  W::ndir = bins;
  W::ith1 = 1;
  W::ith2 = bins;
  W::dx0 = dx0;
  qel::wave::allocate_column_work();
  auto& w = qel::wave::work();
  // Without this, messages.at(0) and the check for no messages could see the line of an earlier
  // solve.
  w.messages.clear();
  const int nunk = rows * bins;
  // Coefficient 0 with index 0 means no coupling, so a builder fills only the links a row and bin
  // have.
  for (int n = 1; n <= nunk; ++n)
    for (int s = 1; s <= 5; ++s) {
      w.acf(s, n) = 0.0f;
      w.jcf(s, n) = 0;
    }
  // The 7 is a marker: a solve that succeeds overwrites it, a failed one must leave it.
  for (int r = 1; r <= rows; ++r)
    for (int m = 1; m <= bins; ++m) w.wcol(r, m) = 7.0f;
}

// Diagonal 4, -1 to each neighbour, the solution x = 1 + 0.1 n.
void neighbours_system(int rows, int bins, float dx0) {
  system(rows, bins, dx0);
  auto& w = qel::wave::work();
  const int nunk = rows * bins;
  auto x = [](int n) { return 1.0f + 0.1f * n; };
  for (int n = 1; n <= nunk; ++n) {
    // Bin counted from 0: with 3 bins, n = 4 gives m = 0, the first bin of row 2, which has no
    // lower bin.
    const int m = (n - 1) % bins;
    w.acf(1, n) = 4.0f;
    w.jcf(1, n) = n;
    float rhs = 4.0f * x(n);
    // In slot order 2 to 5: row below, row above, bin below, bin above. With 4 rows of 3 bins, n =
    // 4 has links 1, 7, 0 and 5, so rhs = 4 x 1.4 - 1.1 - 1.7 - 1.5 = 1.3.
    const int links[4] = {n - bins, n + bins, m > 0 ? n - 1 : 0, m < bins - 1 ? n + 1 : 0};
    for (int s = 0; s < 4; ++s) {
      const int j = links[s];
      // Drops the missing bins (0) and the rows before the first or past the last; their slots
      // stay empty.
      if (j < 1 || j > nunk) continue;
      w.acf(s + 2, n) = -1.0f;
      w.jcf(s + 2, n) = j;
      rhs -= x(j);
    }
    w.rhs(n) = rhs;
  }
}

}  // namespace

TEST(ColumnSolvers, EachSolvesAKnownSystem) {
  WaveScope scope;
  struct Case {
    Solver solve;
    float dx0;
    double tolerance;
  };
  // The smaller dx0 is held to a tolerance 500 times tighter.
  for (const Case& c : {Case{GSR, 10.0f, 5e-3}, Case{GSM_SOLVE, 10.0f, 5e-3}, Case{ADI_SOLVE, 10.0f, 5e-3},
                        Case{GSR, 0.5f, 1e-5}, Case{GSM_SOLVE, 0.5f, 1e-5}, Case{ADI_SOLVE, 0.5f, 1e-5}}) {
    neighbours_system(4, 3, c.dx0);
    int iflag = 0;
    c.solve(9, 1, 4, 12, iflag);
    EXPECT_EQ(iflag, 0);
    EXPECT_TRUE(qel::wave::work().messages.empty());
    for (int r = 1; r <= 4; ++r)
      for (int m = 1; m <= 3; ++m) {
        const int n = (r - 1) * 3 + m;
        // The solution comes back in wcol, row by row, and the error is relative.
        EXPECT_NEAR(qel::wave::work().wcol(r, m) / (1.0 + 0.1 * n), 1.0, c.tolerance) << r << " " << m;
      }
  }
}

TEST(ColumnSolvers, ZeroRightHandSideGivesZerosAtOnce) {
  WaveScope scope;
  for (Solver solve : {GSR, GSM_SOLVE, ADI_SOLVE}) {
    neighbours_system(3, 3, 10.0f);
    for (int n = 1; n <= 9; ++n) qel::wave::work().rhs(n) = 0.0f;
    int iflag = 0;
    solve(1, 1, 3, 9, iflag);
    EXPECT_EQ(iflag, 0);
    for (int r = 1; r <= 3; ++r)
      for (int m = 1; m <= 3; ++m) EXPECT_EQ(qel::wave::work().wcol(r, m), 0.0f);
  }
}

TEST(ColumnSolvers, FailuresLeaveTheIncomingAction) {
  WaveScope scope;
  // A structural fault: a diagonal slot on another variable.
  for (const auto& [solve, line] : {std::pair<Solver, std::string>{GSR, " GSR TYPE 1:           5"},
                                    std::pair<Solver, std::string>{GSM_SOLVE, " GSM TYPE 1:           5"}}) {
    neighbours_system(2, 2, 10.0f);
    // Unknown 3 now has its diagonal slot pointing at unknown 4, which must give iflag 1. The 5
    // ending the message is the first argument of the call.
    qel::wave::work().jcf(1, 3) = 4;
    int iflag = 0;
    solve(5, 1, 2, 4, iflag);
    EXPECT_EQ(iflag, 1);
    EXPECT_EQ(qel::wave::work().messages.at(0), line);
    EXPECT_EQ(qel::wave::work().wcol(1, 1), 7.0f);
  }
  // No convergence within the limit: x1 - 1.01 x2 = 1, x2 - 1.01 x1 = 1 grows without end.
  for (const auto& [solve, line] : {std::pair<Solver, std::string>{GSR, " GSR TYPE 2:           3        1000"},
                                    std::pair<Solver, std::string>{GSM_SOLVE, " GSM TYPE 2:           3        1001"}}) {
    // The exact solution is finite, x1 = x2 = -100, but computing each unknown from the other
    // multiplies its distance from that by 1.01, so iteration moves away.
    system(1, 2, 10.0f);
    auto& w = qel::wave::work();
    w.acf(1, 1) = w.acf(1, 2) = 1.0f;
    w.jcf(1, 1) = 1;
    w.jcf(1, 2) = 2;
    w.acf(5, 1) = -1.01f;
    w.jcf(5, 1) = 2;
    w.acf(4, 2) = -1.01f;
    w.jcf(4, 2) = 1;
    w.rhs(1) = w.rhs(2) = 1.0f;
    int iflag = 0;
    solve(3, 1, 1, 2, iflag);
    EXPECT_EQ(iflag, 2);
    EXPECT_EQ(w.messages.at(0).substr(0, line.size()), line);
    EXPECT_EQ(w.wcol(1, 2), 7.0f);
  }
  // A value that is not a number is a failed solve.
  for (Solver solve : {GSR, GSM_SOLVE, ADI_SOLVE}) {
    neighbours_system(2, 2, 10.0f);
    // Comparisons with NaN are false, so a test of the form "error above limit" would take this
    // for convergence.
    qel::wave::work().rhs(2) = std::numeric_limits<float>::quiet_NaN();
    int iflag = 0;
    solve(4, 1, 2, 4, iflag);
    EXPECT_EQ(iflag, 2);
    EXPECT_EQ(qel::wave::work().wcol(1, 2), 7.0f);
  }
}

TEST(ColumnSolvers, GsrGivesTheSameResultOnAnyThreadCount) {
  WaveScope scope;
  const int rows = 100, bins = 35, nunk = rows * bins;
  // A system this small sweeps on one thread unless the test setting asks
  // for the team (as QEL_TEAM_MIN_CELLS does for the program).
  const int saved_unknowns = qel::wave::gsr_parallel_unknowns, saved_override = qel::team_min_override;
  qel::wave::gsr_parallel_unknowns = 0;
  qel::team_min_override = 0;
  std::vector<std::vector<float>> results;
  for (int threads : {1, 4, 8}) {
    qel::set_thread_count(threads);
    system(rows, bins, 10.0f);
    auto& w = qel::wave::work();
    // Seeded anew for each thread count, so all three solve the same system.
    unsigned seed = 12345;
    auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      // Sixteen bits of the seed give a value from 0 to just below 1.
      return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f;
    };
    for (int n = 1; n <= nunk; ++n) {
      const int m = (n - 1) % bins;
      // The diagonal is at least 3 and the four links together stay below 2.8 in size, so the
      // system is diagonally dominant.
      w.acf(1, n) = 3.0f + next();
      w.jcf(1, n) = n;
      const int links[4] = {n - bins, n + bins, m > 0 ? n - 1 : 0, m < bins - 1 ? n + 1 : 0};
      for (int s = 0; s < 4; ++s) {
        if (links[s] < 1 || links[s] > nunk) continue;
        w.acf(s + 2, n) = -0.7f * next();
        w.jcf(s + 2, n) = links[s];
      }
      w.rhs(n) = next();
    }
    int iflag = 0;
    GSR(1, 1, rows, nunk, iflag);
    EXPECT_EQ(iflag, 0);
    std::vector<float> x;
    for (int r = 1; r <= rows; ++r)
      for (int m = 1; m <= bins; ++m) x.push_back(w.wcol(r, m));
    results.push_back(x);
  }
  qel::wave::gsr_parallel_unknowns = saved_unknowns;
  qel::team_min_override = saved_override;
  // Compared exactly, without tolerance: even a different rounding order between threads would
  // fail.
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}
