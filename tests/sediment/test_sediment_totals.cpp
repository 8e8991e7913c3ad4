// Totals over the classes, the step line of largest values, and the bed
// update with its large-change warning and cell dump.
#include <gtest/gtest.h>

#include <string>

#include <omp.h>

#include "base/platform.h"
#include "sediment/sediment_step.h"
#include "sediment_state_fixture.h"
#include "support/run_helpers.h"

using namespace SED_DATA;

namespace {

class Totals : public qel::test::SedimentStateTest {
 protected:
  qel::test::DiagFileScope diag;
};

// Two cells by hand: advection, the diffusion of the suspended part and the
// down-slope bed load, with and without the wave part; the dry cell keeps
// its totals and has no transport.
TEST_F(Totals, TotalsByHand) {
  grid(2, 1);
  classes({0.2e-3f, 0.4e-3f});
  sed_schmidt = 0.5f;
  bedslope_coef = 0.1f;
  FLOW_DATA::u(1) = 0.3f;
  FLOW_DATA::v(1) = -0.1f;
  FLOW_DATA::h(1) = 2.0f;
  FLOW_DATA::vis(1) = 0.05f;
  GRID_DATA::dzbx(1) = 0.01f;
  GRID_DATA::dzby(1) = -0.02f;
  const float ctk[] = {0.2f, 0.6f}, cstar[] = {0.1f, 0.3f}, r[] = {0.5f, 1.0f};
  const float gx[] = {0.01f, -0.02f}, gy[] = {0.0f, 0.03f}, qb[] = {0.04f, 0.08f}, qw[] = {0.01f, 0.03f};
  for (int i = 1; i <= 2; ++i) {
    for (int k = 1; k <= 2; ++k) {
      Ctk(i, k) = ctk[k - 1];
      Ctkstar(i, k) = cstar[k - 1];
      rsk(i, k) = r[k - 1];
      dCtkx(i, k) = gx[k - 1];
      dCtky(i, k) = gy[k - 1];
      qbk(i, k) = qb[k - 1];
      qwsk(i, k) = qw[k - 1];
    }
  }
  FLOW_DATA::u(2) = 1.0f;
  FLOW_DATA::iwet(2) = 0;
  WAVE_FIELD_DATA::wunitx(1) = 0.6f;
  WAVE_FIELD_DATA::wunity(1) = 0.8f;

  SED_TOTAL();
  EXPECT_FLOAT_EQ(Ct(1), 0.8f);
  EXPECT_FLOAT_EQ(Ctstar(1), 0.4f);
  EXPECT_FLOAT_EQ(rs(1), 0.875f);
  // 0.3 x 2 x 0.8 - (2 x 0.05 / 0.5)(0.5 x 0.01 - 0.02) - 0.1 x 0.01 x 0.12
  EXPECT_NEAR(qtx(1), 0.48288, 1e-6);
  // -0.1 x 2 x 0.8 - 0.2 x 0.03 - 0.1 x (-0.02) x 0.12
  EXPECT_NEAR(qty(1), -0.16576, 1e-6);
  EXPECT_FLOAT_EQ(Ct(2), 0.8f);
  EXPECT_EQ(qtx(2), 0.0f);
  EXPECT_EQ(qty(2), 0.0f);

  wave_sed_on = true;
  SED_TOTAL();
  EXPECT_NEAR(qtx(1), 0.48288 + 0.6 * 0.04, 1e-6);
  EXPECT_NEAR(qty(1), -0.16576 + 0.8 * 0.04, 1e-6);

  // No concentration: no suspended fraction.
  Ctk.fill(0.0f);
  SED_TOTAL();
  EXPECT_EQ(rs(1), 0.0f);
}

// The line of one class: the cells in I6, the values in F9.5, to the console
// and the diagnostic file; dry cells do not count.
TEST_F(Totals, StepLineOneClass) {
  qel::ConsoleCapture console;
  grid(4, 4);
  classes({0.2e-3f});
  Ct(12) = 0.25f;
  dzb(7) = -0.001f;
  dzb(3) = 0.0005f;
  dzb(9) = 0.5f;
  FLOW_DATA::iwet(9) = 0;
  Ct(9) = 3.0f;
  SED_STEP_STAT();
  const std::string line = "   Ct(    12)=  0.25000, dzb(     7)= -0.00100\n";
  EXPECT_EQ(console.text(), line);
  EXPECT_EQ(diag.text(), line);
}

// Several classes add the largest change of a mixing-layer fraction with its
// sign (negative where the fraction grew); the cells are the input-grid ids
// on a grid and the element numbers on a mesh; values and ids too wide for their fields
// print as asterisks.
TEST_F(Totals, StepLineSeveralClassesAndWideValues) {
  qel::ConsoleCapture console;
  grid(4, 4);
  classes({0.2e-3f, 0.4e-3f});
  ASSERT_GT(GRID_DATA::ncellsimple, 0);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) GRID_DATA::act2full(i) = 100 + i;
  Ct(5) = 1.5f;
  dzb(2) = 0.02f;
  pbk(6, 2, 1) = 0.8f;  // grew by 0.3
  pbk(6, 1, 1) = 0.25f;
  pbk(8, 1, 1) = 0.3f;  // fell by 0.2
  SED_STEP_STAT();
  EXPECT_EQ(console.text(), "   Ct(   105)=  1.50000, dzb(   102)=  0.02000, dpbk(   106)= -0.30000\n");

  GRID_DATA::act2full(5) = 1234567;
  Ct(5) = 1000.0f;
  dzb(2) = -100.0f;
  SED_STEP_STAT();
  // Values too wide for their fields widen them: never asterisks.
  EXPECT_NE(console.text().find("   Ct( 1234567)= 1000.00000, dzb(   102)= -100.00000, dpbk(   106)= -0.30000\n"),
            std::string::npos)
      << console.text();

  GRID_DATA::igridtype = 2;  // a mesh names its elements: active-cell numbers
  Ct(5) = 0.5f;
  dzb(2) = 0.1f;
  SED_STEP_STAT();
  EXPECT_NE(console.text().find("   Ct(     5)=  0.50000, dzb(     2)=  0.10000, dpbk(     6)= -0.30000\n"),
            std::string::npos);
}

// Ties go to the lowest cell whatever the thread count; a step without any
// concentration reports 0 at cell 1.
TEST_F(Totals, StepLineTiesGoToTheLowestCell) {
  grid(40, 40);
  classes({0.2e-3f});
  GRID_DATA::ncellsimple = 0;
  const int saved = omp_get_max_threads();
  for (int threads : {1, 4}) {
    qel::ConsoleCapture console;
    omp_set_num_threads(threads);
    Ct.fill(0.0f);
    dzb.fill(0.0f);
    SED_STEP_STAT();
    Ct(1500) = 0.5f;
    Ct(100) = 0.5f;
    dzb(1500) = 0.1f;
    dzb(100) = -0.1f;
    SED_STEP_STAT();
    EXPECT_EQ(console.text(),
              "   Ct(     1)=  0.00000, dzb(     1)=  0.00000\n"
              "   Ct(   100)=  0.50000, dzb(   100)= -0.10000\n")
        << threads;
  }
  omp_set_num_threads(saved);
}

// The bed moves by the full change in every cell; a change of more than half
// the depth gets its warning and its dump, in cell order, before the cell's
// bed moves; exactly half gets nothing. The wave records only with waves.
TEST_F(Totals, LargeBedChangeWarningAndDump) {
  grid(3, 1);
  classes({0.2e-3f, 0.4e-3f});
  for (int i = 1; i <= 3; ++i) {
    zb1(i) = -1.0f;
    GRID_DATA::zb(i) = -1.0f;
    FLOW_DATA::h(i) = 1.0f;
  }
  dzb(1) = 0.5f;    // exactly half: no warning
  dzb(2) = -0.6f;
  dzb(3) = 0.75f;
  Ctk1(2, 1) = 0.125f;
  Ctk(2, 1) = 0.25f;
  Ctk(2, 2) = 9.0f;  // class 2 is not shown
  {
    qel::ConsoleCapture console;
    APPLY_BED_CHANGE();
    const std::string text = console.text();
    EXPECT_EQ(GRID_DATA::zb(1), -0.5f);
    EXPECT_FLOAT_EQ(GRID_DATA::zb(2), -1.6f);
    EXPECT_EQ(GRID_DATA::zb(3), -0.25f);
    const std::string dump2 =
        "WARNING: Large bed change\n"
        "\n"
        "\n"
        " id=           2ks=           1\n"
        " Ctk1(i,ks)   0.1250000    \n"
        " Ctk(i,ks)   0.2500000    \n";
    EXPECT_NE(text.find(dump2), std::string::npos) << "[" << text << "]";
    EXPECT_NE(text.find(" zb(i)   -1.000000    \n dzb(i)  -0.6000000    \n uv(i)   0.0000000E+00\n"),
              std::string::npos);
    EXPECT_LT(text.find(" id=           2"), text.find(" id=           3"));
    EXPECT_EQ(text.find(" id=           1"), std::string::npos);
    EXPECT_EQ(text.find("Whgt"), std::string::npos);
    EXPECT_EQ(text.find("9.000000"), std::string::npos);
  }
  const std::string diag_text = diag.text();
  EXPECT_EQ(diag_text, "\nWARNING: Large bed change\n\n\nWARNING: Large bed change\n\n");

  STEER_DATA::run_mode = 4;
  WAVE_FIELD_DATA::Whgt(2) = 0.5f;
  qel::ConsoleCapture console;
  DUMP_SEDIMENT_CELL(2, 1);
  EXPECT_NE(console.text().find(" Whgt(i)   0.5000000    \n Worb(i)   0.0000000E+00\n Wper(i)   0.0000000E+00\n"),
            std::string::npos)
      << console.text();
}

}  // namespace
