// FLOW_CONVERGENCE on norms that are no number: such an iteration has
// failed, whatever iteration it is, never passing as converged or going on.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
