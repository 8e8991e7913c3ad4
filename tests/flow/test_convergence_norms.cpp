// FLOW_CONVERGENCE on norms that are no number: such an iteration has
// failed, whatever iteration it is, never passing as converged or going on.
// The reading the flow step takes before an iteration's correction is
// applied (whether the norms end the step stagnated) is the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "FLOW_DATA.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "support/run_helpers.h"

namespace {

TEST(ConvergenceNorms, ANormThatIsNoNumberFailsTheIteration) {
  using namespace FLOW_DATA;
  FLOW_DEFAULTS();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const int bad : {1, 2, 3}) {
    for (const float value : {nan, inf}) {
      for (const int it : {1, 3, 12, maxiter}) {
        SCOPED_TRACE(std::to_string(bad) + " " + std::to_string(value) + " " + std::to_string(it));
        // References of the step from a second iteration that converged.
        iter = 2;
        for (int e = 1; e <= 3; ++e) resnorm(e) = 1.0e-6f;
        FLOW_CONVERGENCE();
        iter = it;
        for (int e = 1; e <= 3; ++e) resnorm(e) = 1.0e-9f;
        resnorm(bad) = value;
        flow_status = 1;
        FLOW_CONVERGENCE();
        EXPECT_EQ(flow_status, 0);
      }
    }
  }
}

// The step closes the correction of the iteration it ends on, and reads
// before applying it whether the norms end the step stagnated within their
// maxima: at every iteration before the cap that reading is
// FLOW_CONVERGENCE's verdict 2 where the norms are not within their minima,
// for norms that fall to their minima (converged at the first tested
// iteration, not stagnated), stagnate within their maxima (at the first even
// iteration of the second half), stagnate above them, fall slowly, or grow
// far beyond the second iteration's.
TEST(ConvergenceNorms, TheStagnationReadBeforeTheCorrectionIsTheTestsOwn) {
  using namespace FLOW_DATA;
  struct Sequence {
    const char* name;
    std::function<float(int)> pressure;  // the pressure norm at iteration k; the velocities' ten times it
    int converges_at;                    // 0: not before the cap
    bool stagnates;                      // it converges as stagnated
  };
  const Sequence sequences[] = {
      {"falling to the minima", [](int k) { return 1e-4f * std::pow(0.1f, float(k)); },
       qel::flow::first_tested_iteration, false},
      {"stagnated within the maxima", [](int) { return 5e-4f; }, 12, true},
      {"stagnated above the maxima", [](int) { return 2e-3f; }, 0, false},
      {"falling slowly", [](int k) { return 5e-4f * std::pow(0.9f, float(k)); }, 0, false},
      {"growing", [](int k) { return 1e-5f * std::pow(2.0f, float(k)); }, 0, false},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    FLOW_DEFAULTS();
    maxiter = 20;
    int converged = 0;
    for (iter = 1; iter < maxiter; ++iter) {
      resnorm(1) = s.pressure(iter);
      resnorm(2) = resnorm(3) = 10.0f * resnorm(1);
      const bool read_before = qel::flow::norms_end_the_step_stagnated();
      flow_status = 1;
      FLOW_CONVERGENCE();
      EXPECT_EQ(read_before, flow_status == 2 && s.stagnates) << iter;
      if (flow_status != 1) {
        if (flow_status == 2) converged = iter;
        break;
      }
    }
    EXPECT_EQ(converged, s.converges_at);
  }
}

}  // namespace
