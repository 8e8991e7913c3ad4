// DIAG_SOLVER_FAILURE: the heading, the flow dump with one value per face,
// the sediment and wave dumps when they apply, and both destinations.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "solver/solver_failure.h"
#include "base/text_format.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

namespace {

using qel::text::free_line;

// Checks the text that DIAG_SOLVER_FAILURE writes for one cell, on the console and in the
// diagnostic file. A test builds a grid, calls fill_state to give the global fields recognisable
// values, captures the console around the call, and compares the split lines by position. The grid
// must come first, because fill_state takes its array sizes from it. After the heading the report
// alternates a label line with a value line, which is where the index arithmetic in the tests
// comes from. The state is global, so what one test sets can reach the next.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // The blank line that opens a report is kept as an empty entry, while the final newline adds
  // none; the line counts below rely on both.
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Every per-cell field holds 100*field + cell, every face field 100*field + 10*face + cell.
void fill_state() {
  const int n = GRID_DATA::ncellsd;
  const int nf = GRID_DATA::nmaxfaces;
  // Shared by both lambdas and raised by 100 on each call, so a field's values depend on its place
  // in the lists below. Inserting a field shifts the values of those after it.
  float base = 0.0f;
  auto cells = [&](qel::Array1<float>& a) {
    base += 100.0f;
    a.allocate(n);
    for (int i = 1; i <= n; ++i) a(i) = base + static_cast<float>(i);
  };
  auto faces = [&](qel::Array2<float>& a) {
    base += 100.0f;
    a.allocate(nf, n);
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= nf; ++k) a(k, i) = base + 10.0f * static_cast<float>(k) + static_cast<float>(i);
  };
  using namespace FLOW_DATA;
  // u starts at 100, v at 200 and so on up to vs at 2400; in cell 5, u is 105 and v is 205.
  for (auto* a : {&u, &v, &uv, &u1, &v1, &p, &pp, &h, &h1, &su, &sp, &FRIC_DATA::cfrict, &vis, &FRIC_DATA::uelwc, &dpx, &dpy, &dppx,
                  &dppy, &dux, &duy, &dvx, &dvy, &us, &vs})
    cells(*a);
  // Continues from the cell fields, so flux has base 2500 and its four faces in cell 5 hold 2515,
  // 2525, 2535 and 2545. A swapped face or field shows up in the printed number.
  for (auto* a : {&flux, &acoef, &hk, &visk}) faces(*a);
  iwet.allocate(n);
  iwet1.allocate(n);
  for (int i = 1; i <= n; ++i) {
    // Odd cells are wet and even ones dry, while iwet1 is 1 throughout, so the two flags differ in
    // even cells.
    iwet(i) = i % 2;
    iwet1(i) = 1;
  }
  iter = 7;
}

// Common setting for the report tests: run mode 2 and a single sediment size, which keep the wave
// dump out and the sediment dump short unless a test asks otherwise.
class SolverFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    STEER_DATA::run_mode = 2;
    SED_DATA::single_size = true;
  }
  // The run mode is global and would otherwise stay at 2 for tests outside this fixture.
  void TearDown() override { STEER_DATA::run_mode = 3; }
  qel::test::DiagFileScope diag;
};

// The 19 labels of the flow dump, in order.
const std::vector<std::string> kFlowLabels = {
    "iwet(i),iwet1(i)",
    "u(i),v(i),uv(i),u1(i),v1(i)",
    "zb(i),p(i)*gravinv,pp(i),h(i),h1(i)",
    "cell2cell(1:ncface(i),i)",
    "iwet(cell2cell(1:ncface(i),i))",
    "pp(cell2cell(1:ncface(i),i)",
    "h(cell2cell(1:ncface(i),i)",
    "p(cell2cell(1:ncface(i),i)",
    "(flux(k,i),k=1,ncface(i))",
    "(acoef(k,i),k=1,ncface(i))",
    "(hk(k,i),k=1,ncface(i))",
    "(dsxy(k,i),k=1,ncface(i))",
    "(visk(k,i),k=1,ncface(i))",
    "su(i),sp(i)",
    "cfrict(i)",
    "vis(i),uelwc(i)",
    "dpx(i),dpy(i)",
    "dppx(i),dppy(i)",
    "dux(i),duy(i),dvx(i),dvy(i)",
};

TEST_F(SolverFailure, MomentumOnACartesianGrid) {
  qel::test::grid_cart_all_active();
  fill_state();
  using namespace GRID_DATA;
  const int i = 5;  // column 2, row 2
  qel::ConsoleCapture console;
  DIAG_SOLVER_FAILURE(i, 2);
  const auto lines = split(console.text());
  // Six heading lines, then 19 pairs of label and values: 44 lines. An assertion, because the
  // indexing below would run past the end of a shorter report.
  ASSERT_EQ(lines.size(), 6u + 2 * 19);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " ERROR in solving the U-momentum equation");
  EXPECT_EQ(lines[2], " Iteration:           7");
  EXPECT_EQ(lines[3], " Cell ID:           5");
  EXPECT_EQ(lines[4], free_line({"Global Coordinates: ", xglob(i), yglob(i)}));
  EXPECT_EQ(lines[5], "  i:            2, j:            2");
  for (std::size_t l = 0; l < kFlowLabels.size(); ++l) EXPECT_EQ(lines[6 + 2 * l], " " + kFlowLabels[l]);
  EXPECT_EQ(lines[7], free_line({FLOW_DATA::iwet(i), 1}));
  EXPECT_EQ(lines[8 + 3], free_line({zb(i), FLOW_DATA::p(i) * FLOW_DATA::gravinv, FLOW_DATA::pp(i),
                                     FLOW_DATA::h(i), FLOW_DATA::h1(i)}));
  // Four faces: four neighbours, four face values.
  EXPECT_EQ(lines[13], free_line({cell2cell(1, i), cell2cell(2, i), cell2cell(3, i), cell2cell(4, i)}));
  const auto& flux = FLOW_DATA::flux;
  EXPECT_EQ(lines[23], free_line({flux(1, i), flux(2, i), flux(3, i), flux(4, i)}));
  EXPECT_EQ(lines[21], free_line({FLOW_DATA::p(cell2cell(1, i)), FLOW_DATA::p(cell2cell(2, i)),
                                  FLOW_DATA::p(cell2cell(3, i)), FLOW_DATA::p(cell2cell(4, i))}));
  // The diagnostic file holds the same lines.
  EXPECT_EQ(diag.text(), console.text());
}

TEST_F(SolverFailure, HeadingVariants) {
  struct Case {
    int ieq;
    bool map_built;
    const char* equation;  // nullptr: no equation line
  };
  const std::vector<Case> cases = {
      {1, true, " ERROR in solving the pressure equation"},
      {3, true, " ERROR in solving the V-momentum equation"},
      {4, true, " ERROR in solving the sediment transport equation"},
      {5, true, " ERROR in solving the salinity transport equation"},
      {0, true, nullptr},
      {6, false, nullptr},
  };
  qel::test::grid_cart_inactive_cell();  // active cell 2 is input cell 3
  fill_state();
  for (const auto& c : cases) {
    // The map is not rebuilt within the loop, so the case without it has to stay last; a later
    // case would no longer find input cell 3.
    if (!c.map_built) GRID_DATA::act2full.deallocate();
    qel::ConsoleCapture console;
    DIAG_SOLVER_FAILURE(2, c.ieq);
    const auto lines = split(console.text());
    std::size_t l = 1;
    if (c.equation) {
      EXPECT_EQ(lines[l++], c.equation) << c.ieq;
    }
    EXPECT_EQ(lines[l++], " Iteration:           7");
    // With the map the report shows the input cell number, 3; without it, the active number 2 as
    // passed in.
    EXPECT_EQ(lines[l], c.map_built ? " Cell ID:           3" : " Cell ID:           2") << c.ieq;
  }
}

TEST_F(SolverFailure, TelescopingGridShowsCentreCoordinates) {
  qel::test::grid_tel_transition();
  GRID_DATA::igridtype = 1;
  fill_state();
  qel::ConsoleCapture console;
  DIAG_SOLVER_FAILURE(1, 1);
  const auto lines = split(console.text());
  EXPECT_EQ(lines[4], free_line({"Global Coordinates: ", 10.0f, 10.0f}));
  EXPECT_EQ(lines[5], " iwet(i),iwet1(i)");
  // Six faces: six values on each face line.
  EXPECT_EQ(lines[5 + 2 * 3 + 1], free_line({GRID_DATA::cell2cell(1, 1), GRID_DATA::cell2cell(2, 1),
                                             GRID_DATA::cell2cell(3, 1), GRID_DATA::cell2cell(4, 1),
                                             GRID_DATA::cell2cell(5, 1), GRID_DATA::cell2cell(6, 1)}));
}

TEST_F(SolverFailure, TriangleHasThreeValuesPerFaceLine) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_two_triangles_text(6.0f));
  fill_state();
  qel::ConsoleCapture console;
  DIAG_SOLVER_FAILURE(1, 2);
  const auto lines = split(console.text());
  EXPECT_EQ(lines[4], free_line({"Global Coordinates: ", 4.0f, 2.0f}));
  EXPECT_EQ(lines[12], free_line({3, 4, 2}));
  // fill_state does not touch dsxy; these values come from the mesh just read.
  const auto& dsxy = GRID_DATA::dsxy;
  EXPECT_EQ(lines[28], free_line({dsxy(1, 1), dsxy(2, 1), dsxy(3, 1)}));
}

TEST_F(SolverFailure, SedimentDumps) {
  qel::test::grid_cart_all_active();
  fill_state();
  using namespace SED_DATA;
  const int n = GRID_DATA::ncellsd;
  nsed = 3;
  for (auto* a : {&alphat, &dzb}) a->allocate(n);
  wsfall.allocate(nsed);
  for (auto* a : {&dzbk, &Sb, &varsigma, &CtstarP, &Ctkstar, &btk, &btk1, &Ctk, &Ctk1, &pbk1, &rsk}) {
    a->allocate(n, nsed);
    a->fill(0.25f);
  }
  pbk.allocate(n, nsed, 2);
  db.allocate(n, 2);
  db1.allocate(n, 2);
  // A different value per size class, so that the printed order of the classes can be checked; the
  // fields filled with 0.25 cannot show it.
  for (int ks = 1; ks <= nsed; ++ks) wsfall(ks) = 0.01f * ks;

  // With several sizes the sediment part has 14 pairs, many of them listing one value per class.
  single_size = false;
  {
    // Each capture has its own block, so it ends before the next one begins and holds one report
    // only.
    qel::ConsoleCapture console;
    DIAG_SOLVER_FAILURE(2, 4);
    const auto lines = split(console.text());
    ASSERT_EQ(lines.size(), 6u + 2 * 19 + 2 * 14);
    // Index of the first line after the flow dump, 44; sediment label m is on line s + 2m.
    const std::size_t s = 6 + 2 * 19;
    EXPECT_EQ(lines[s], " alphat(i),dzb(i)");
    EXPECT_EQ(lines[s + 2], " (dzbk(i,ks),ks=1,nsed)");
    EXPECT_EQ(lines[s + 4], " (wsfall(ks),ks=1,nsed)");
    EXPECT_EQ(lines[s + 5], free_line({0.01f, 0.02f, 0.03f}));
    EXPECT_EQ(lines[s + 20], " (pbk(i,ks,1),ks=1,nsed)");
    EXPECT_EQ(lines[s + 24], " db(i,1),db1(i,1)");
    EXPECT_EQ(lines[s + 26], " (rsk(i,ks),ks=1,nsed)");
    EXPECT_EQ(lines[s + 27], free_line({0.25f, 0.25f, 0.25f}));
  }
  single_size = true;
  {
    qel::ConsoleCapture console;
    DIAG_SOLVER_FAILURE(2, 4);
    const auto lines = split(console.text());
    // With a single size only 5 pairs remain, and they show class 1 alone.
    ASSERT_EQ(lines.size(), 6u + 2 * 19 + 2 * 5);
    const std::size_t s = 6 + 2 * 19;
    EXPECT_EQ(lines[s + 2], " wsfall(1),varsigma(i,1),Sb(i,1)");
    EXPECT_EQ(lines[s + 3], free_line({0.01f, 0.25f, 0.25f}));
    EXPECT_EQ(lines[s + 8], " Ctk(i,1),Ctk1(i,1)");
  }
  // No sediment dump for the other equations.
  qel::ConsoleCapture console;
  // Equation 5 with the sediment arrays still allocated: it is the equation number that decides,
  // not whether the data exist.
  DIAG_SOLVER_FAILURE(2, 5);
  EXPECT_EQ(split(console.text()).size(), 6u + 2 * 19);
  // Back to no size classes, since the fixture does not reset this global.
  nsed = 0;
}

TEST_F(SolverFailure, CoupledRunAddsTheWaveDump) {
  qel::test::grid_cart_all_active();
  fill_state();
  // Overrides the mode 2 of SetUp; TearDown runs after the test body and sets the mode again.
  STEER_DATA::run_mode = 3;
  using namespace WAVE_FIELD_DATA;
  for (auto* a : {&Whgt, &Wper, &Wlen, &wavestrx, &wavestry, &Worb, &Worbrep}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(1.5f);
  }
  qel::ConsoleCapture console;
  DIAG_SOLVER_FAILURE(2, 5);
  const auto lines = split(console.text());
  // Equation 5 brings no sediment part, so the 4 wave pairs directly follow the flow dump.
  ASSERT_EQ(lines.size(), 6u + 2 * 19 + 2 * 4);
  const std::size_t s = 6 + 2 * 19;
  EXPECT_EQ(lines[s], " Whgt(i),Wper(i),Wlen(i)");
  EXPECT_EQ(lines[s + 1], free_line({1.5f, 1.5f, 1.5f}));
  EXPECT_EQ(lines[s + 6], " us(i),vs(i)");
  // These two come from fill_state, not from the 1.5 above: 2302 and 2402 in cell 2.
  EXPECT_EQ(lines[s + 7], free_line({FLOW_DATA::us(2), FLOW_DATA::vs(2)}));
}

// A caller that holds the diagnostic file open finds it still open.
TEST_F(SolverFailure, LeavesACallersOpenFileOpen) {
  qel::test::grid_cart_all_active();
  fill_state();
  // Opened by the test in the role of the caller; the writes below make sense only if this
  // succeeded, hence the assertion.
  ASSERT_TRUE(RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append));
  RUN_DATA::diag_unit.write_line("summary");
  qel::ConsoleCapture console;
  DIAG_SOLVER_FAILURE(1, 1);
  EXPECT_TRUE(RUN_DATA::diag_unit.is_open());
  RUN_DATA::diag_unit.write_line("end of summary");
  // Closed before the file is read back, so that nothing is left in a buffer.
  RUN_DATA::diag_unit.close();
  // The report has to land between the caller's two lines, which also checks that the order of
  // writing is kept.
  EXPECT_EQ(diag.text(), "summary\n" + console.text() + "end of summary\n");
}

// Fields the run has not allocated read as 0 instead of outside their storage.
TEST_F(SolverFailure, UnallocatedFieldsReadZero) {
  qel::test::grid_cart_all_active();
  fill_state();
  // Must follow fill_state, which allocates the field.
  FRIC_DATA::uelwc.deallocate();
  qel::ConsoleCapture console;
  DIAG_SOLVER_FAILURE(1, 2);
  const auto lines = split(console.text());
  // Label 15 pairs vis with the missing field: vis(1) is 1301 and the second value falls back to
  // 0.
  EXPECT_EQ(lines[6 + 2 * 15 + 1], free_line({FLOW_DATA::vis(1), 0.0f}));
}

// Reports from several threads (a check inside a parallel loop) come out
// whole, one after the other.
TEST_F(SolverFailure, ConcurrentReportsDoNotInterleave) {
  qel::test::grid_cart_all_active();
  fill_state();
  std::string one, two;
  {
    qel::ConsoleCapture console;
    // Each report is first taken alone as a reference. Cells 1 and 6 give different texts, so a
    // mixture of the two would match neither order.
    DIAG_SOLVER_FAILURE(1, 1);
    one = console.text();
  }
  {
    qel::ConsoleCapture console;
    DIAG_SOLVER_FAILURE(6, 1);
    two = console.text();
  }
  // Threads overlap only by chance, so one round would prove little; the repetition raises the
  // odds of catching an interleaving.
  for (int round = 0; round < 20; ++round) {
    qel::ConsoleCapture console;
    std::thread a([] { DIAG_SOLVER_FAILURE(1, 1); });
    std::thread b([] { DIAG_SOLVER_FAILURE(6, 1); });
    // Both threads must have finished before the captured text is read.
    a.join();
    b.join();
    const std::string text = console.text();
    // Which thread goes first is left open, so both orders are accepted, but nothing in between.
    EXPECT_TRUE(text == one + two || text == two + one) << round;
  }
}

}  // namespace
