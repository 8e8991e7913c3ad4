// Test helpers of flow runs in process: a level set on the state the
// program's start-up left, and the program's time loop. Not part of the
// model.
#pragma once

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <functional>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "base/platform.h"
#include "flow/flow_parallel.h"
#include "flow/flow.h"
#include "flow/friction.h"
#include "run/flow_run.h"
#include "solver/kernels.h"

namespace qel::test {

// A level and zero velocity set on the started state, then the set-up
// passes that reading an initial condition makes: wetting and drying, the
// previous level, face values and fluxes, friction, eddy viscosity.
inline void set_initial_level(const std::function<float(float, float)>& level) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  for (int i = 1; i <= ncellsd; ++i) {
    p(i) = 9.81f * level(x(i), y(i));
    h(i) = std::max(mindep, p(i) * gravinv - zb(i));
    u(i) = v(i) = 0.0f;
  }
  FLOW_WETDRY(0);
  for (int i = 1; i <= ncellsd; ++i) {
    iwet1(i) = iwet(i);
    eta(i) = iwet(i) == 1 ? p(i) * gravinv : -999.0f;
  }
  FLOW_GRAD_INTERP();
  FLOW_CONVFLUX();
  FRIC_EVAL();
  FLOW_EDDYVIS();
  for (int i = 1; i <= ncellsd; ++i) {
    u1(i) = u(i);
    v1(i) = v(i);
    p1(i) = p(i);
    h1(i) = h(i);
    for (int k = 1; k <= nmaxfaces; ++k) flux1(k, i) = flux(k, i);
  }
}

// The program's time loop, flow only.
inline void time_loop(const std::function<void()>& after_step = [] {}) {
  using namespace FLOW_DATA;
  while (tstop > timesec) {
    ADVANCE_TIME_STEP();
    FLOW_IMP();
    after_step();
    FLOW_UPDATE();
  }
}

// A test of runs whose every flow, solver and sediment loop starts a thread
// team, however small the grid (their thresholds at 0), so that one and four
// threads differ in fact; the thresholds, the thread count and the run mode
// are restored afterwards, and the console is captured.
class ThreadedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::flow::parallel_min = 0;
    qel::solver::parallel_min = 0;
  }
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    qel::flow::parallel_min = flow_min_;
    qel::solver::parallel_min = solver_min_;
    omp_set_num_threads(threads_);
    STEER_DATA::run_mode = 3;
  }
  qel::ConsoleCapture console;

 private:
  int flow_min_ = qel::flow::parallel_min, solver_min_ = qel::solver::parallel_min;
  int threads_ = omp_get_max_threads();
};

}  // namespace qel::test
