// The outer iterations of the flow step with a solve that replays scripted
// residual norms: how each step ends (status, stop), and which iteration
// lines go to the console and which to the diagnostic file.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "support/flow_step_fixture.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;

namespace {

// Residual norms (pressure correction, U, V) by outer iteration; the last
// row repeats. A solve of equation `nan_eq` at iteration `nan_iter` fails.
struct Script {
  std::vector<std::array<float, 3>> norms;
  int nan_iter = 0;
  int nan_eq = 0;
};
Script script;

void scripted_solve(const qel::Array2<float>&, qel::Array1<float>&, const qel::Array1<float>&, qel::Array1<float>&,
                    qel::Array1<float>&, int ieq) {
  const size_t row = std::min(static_cast<size_t>(iter), script.norms.size()) - 1;
  resnorm(ieq) = script.norms[row][static_cast<size_t>(ieq - 1)];
  flow_status = (iter == script.nan_iter && ieq == script.nan_eq) ? 0 : 1;
}

// The iteration line of iteration n with the norms the script gives it.
std::string iteration_line(int n) {
  const auto& r = script.norms[std::min(static_cast<size_t>(n), script.norms.size()) - 1];
  char buf[128];
  std::snprintf(buf, sizeof buf, " %8d   %12.4E   %12.4E   %12.4E", n, r[0], r[1], r[2]);
  return buf;
}

// The iteration numbers of the iteration lines of a text, in order.
std::vector<int> iteration_lines(const std::string& text) {
  static const std::regex line(R"(^ +(\d+)   [ 0-9.E+-]{12}   [ 0-9.E+-]{12}   [ 0-9.E+-]{12}$)");
  std::vector<int> found;
  std::istringstream in(text);
  std::string l;
  std::smatch m;
  while (std::getline(in, l))
    if (std::regex_match(l, m, line)) found.push_back(std::stoi(m[1]));
  return found;
}

// Norms falling by `factor` per iteration from (p0, v0, v0).
std::vector<std::array<float, 3>> falling(float p0, float v0, float factor, int n) {
  std::vector<std::array<float, 3>> rows;
  for (int k = 0; k < n; ++k) {
    const float f = std::pow(factor, static_cast<float>(k));
    rows.push_back({p0 * f, v0 * f, 0.5f * v0 * f});
  }
  return rows;
}

struct Case {
  std::string what;
  std::function<void()> set;  // settings beside the defaults (maxiter 20, step reduction off)
  Script script;
  int status;                    // flow_status on return (-1: the run stops)
  std::vector<int> console;      // iteration lines on the console
  std::vector<int> diag;         // iteration lines in the diagnostic file
  std::string debug_line = {};   // a decision line that must appear
};

class FlowImpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(3, 3, 10.0f);
    qel::test::closed_domain(0.5f);
    qel::test::keep_as_previous();
    qel::flow::flow_solve = scripted_solve;
    // A failed step dumps the model state beside the card file.
    RUN_DATA::flow_path = diag.dir().dir();
    RUN_DATA::flow_name = "imp";
    OUTPUT_DATA::diag_xmdf_file = diag.dir().file("imp_diag.h5");
    // The logic of the step, on one thread (a few cells gain nothing from more).
    threads = omp_get_max_threads();
    omp_set_num_threads(1);
  }
  void TearDown() override {
    qel::flow::flow_solve = SOLVE;
    omp_set_num_threads(threads);
  }
  int threads = 1;
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(FlowImpTest, StatusAndIterationLinesFollowTheResiduals) {
  // Norms reaching convergence (below 1e-8 and 1e-7) at iteration 7.
  auto converging_at_7 = [] {
    auto rows = falling(1e-4f, 1e-3f, 0.5f, 6);
    rows.push_back({1e-9f, 5e-8f, 2e-8f});
    return rows;
  };
  const Case cases[] = {
      // The line of iteration 1 is printed at iteration 2; the console also
      // shows the last one, the diagnostic file only the last one.
      {"converged at iteration 7", [] {}, {converging_at_7()}, 2, {1, 7}, {7}},
      {"debug mode keeps the console line of the last iteration",
       [] { debug_mode = true; }, {converging_at_7()}, 2, {1}, {7},
       "  5     7    1.00000E-09    5.00000E-08"},
      // No more than 5 iterations: only a norm above 5 decides anything.
      {"iteration bound of 4", [] { maxiter = 4; }, {falling(1e-3f, 1e-2f, 0.9f, 4)}, 1, {1, 4}, {4}},
      {"no iteration", [] {
         maxiter = 0;
         flow_status = 3;
       },
       {falling(1e-3f, 1e-2f, 0.9f, 1)}, 3, {}, {}},
      // Norms stagnating in the second half: converged at the first even
      // iteration above maxiter / 2 = 10 (iteration 10 printed on its own).
      {"stagnation", [] {}, {{{5e-5f, 5e-4f, 1e-4f}}}, 2, {1, 10, 12}, {12}},
      // Stagnation above a maximum residual is no convergence: the
      // iterations run to the bound, whose verdict is a failed step.
      {"stagnation above the pressure maximum", [] {}, {{{1.16e-3f, 5e-4f, 1e-4f}}}, -1, {1, 10, 20}, {20}},
      {"stagnation above the velocity maximum", [] {}, {{{5e-5f, 2e-2f, 1e-4f}}}, -1, {1, 10, 20}, {20}},
      // Slowly falling norms between target and maximum at the bound:
      // accepted, the next step to be halved.
      {"ends between target and maximum", [] {
         maxiter = 8;
         dt_reduce_on = true;
       },
       {falling(6e-4f, 5e-3f, 0.95f, 8)}, 3, {1, 8}, {8}},
      {"the same without step reduction stops", [] { maxiter = 8; }, {falling(6e-4f, 5e-3f, 0.95f, 8)}, -1,
       {1, 8}, {8}},
      {"divergence above 5", [] {}, {{{1e-3f, 1e-2f, 1e-2f}, {1e-3f, 1e-2f, 1e-2f}, {6.0f, 1e-2f, 1e-2f}}}, -1,
       {1, 3}, {3}},
      // A failed solve reports its iteration on both.
      {"failed solve", [] {}, {falling(1e-3f, 1e-2f, 0.5f, 5), 4, 3}, -1, {1, 4}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::closed_domain(0.5f);
    qel::test::keep_as_previous();
    maxiter = 20;
    dt_reduce_on = false;
    debug_mode = false;
    ntime = 3;
    timesec = 180.0f;
    c.set();
    script = c.script;
    const size_t console_mark = console.text().size();
    const size_t diag_mark = diag.text().size();
    const int stopped = qel::test::run_expecting_stop([] { FLOW_IMP(); });
    const std::string on_console = console.text().substr(console_mark);
    const std::string in_diag = diag.text().substr(diag_mark);
    if (c.status < 0) {
      EXPECT_EQ(stopped, 1);
      EXPECT_NE(in_diag.find("\nERROR: Model is divergent\n  Please check model setup and restart run\n"),
                std::string::npos)
          << in_diag;
    } else {
      EXPECT_EQ(stopped, -1);
      EXPECT_EQ(flow_status, c.status);
    }
    EXPECT_EQ(iteration_lines(on_console), c.console) << on_console;
    EXPECT_EQ(iteration_lines(in_diag), c.diag) << in_diag;
    // The norms of the last solves (a failed solve leaves the pressure
    // norm of the iteration before).
    if (c.script.nan_iter == 0) {
      for (int n : c.diag) EXPECT_NE(in_diag.find("\n" + iteration_line(n) + "\n"), std::string::npos) << n;
    }
    // The step line on both, after an empty line.
    const std::string step = "\nntime=       3,  dt=  60.000, time= 1.80000E+02\n";
    EXPECT_EQ(on_console.find(step), 0u) << on_console;
    EXPECT_EQ(in_diag.find(step), 0u) << in_diag;
    if (!c.debug_line.empty()) {
      EXPECT_NE(on_console.find("\n" + c.debug_line), std::string::npos) << on_console;
      EXPECT_NE(in_diag.find("\n" + c.debug_line), std::string::npos) << in_diag;
    }
  }
}

TEST_F(FlowImpTest, CompletedStepEndsWithTheStatisticsLine) {
  maxiter = 20;
  script = Script{{{1e-9f, 1e-8f, 1e-8f}}};
  ntime = 1;
  timesec = 60.0f;
  FLOW_IMP();
  EXPECT_EQ(flow_status, 2);
  EXPECT_EQ(iter, 6);
  // Water at rest, level 0.5 m: the statistics line closes the step.
  const std::string text = diag.text();
  const size_t at = text.find("  WSE(     1)=   0.5000, U(     1)=  0.000, V(     1)=  0.000\n");
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_GT(at, text.find("\n" + iteration_line(6) + "\n"));
}
