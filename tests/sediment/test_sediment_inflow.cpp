// Sediment let in at open boundaries on hand-made boundary strings and
// series: the capacity, clear-water and rate inflows of every open boundary,
// the series of the two kinds spread per unit width, the ramp, the series
// position and its ends, the guards, the report lines, and the bed copied
// to the ghost cells.
#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "sediment/sediment.h"
#include "sediment_state_fixture.h"
#include "support/run_helpers.h"

using namespace SED_DATA;

namespace {

class Inflow : public qel::test::SedimentStateTest {
 protected:
  // A 3 x 3 grid of 10 m cells; the west side (cells of column 1) is one
  // open boundary string.
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(3, 3, 10.0f);
    classes({0.2e-3f, 0.4e-3f});
    FLOW_DATA::flux.allocate(GRID_DATA::nmaxfaces, GRID_DATA::ncellsd);
    FLOW_DATA::flux.fill(0.0f);
    rhosed = 2650.0f;
    open_strings({west_side(3)});
    const open_bnd_rec& r = BND_DATA::open_bnd(1);
    for (int j = 1; j <= 3; ++j) {
      FLOW_DATA::flux(r.faces(j), r.cells(j)) = -2.0f;  // inflow
      FLOW_DATA::h(r.cells(j)) = 2.0f;
      FLOW_DATA::uv(r.cells(j)) = 0.5f;
    }
    FLOW_DATA::ramp = 1.0f;
    FLOW_DATA::timehrs = 0.0f;
  }
  static int ghost(int j) {
    const open_bnd_rec& r = BND_DATA::open_bnd(1);
    return GRID_DATA::cell2cell(r.faces(j), r.cells(j));
  }
  // The open string as a sediment series record of the given kind.
  static void series(int kind, std::initializer_list<float> times, std::initializer_list<std::initializer_list<float>> rows) {
    n_flux_cs = 1;
    n_sed_cs = 1;
    sed_bnd.allocate(1);
    sed_bnd_rate.allocate(1, nsed);
    sed_bnd_rec& s = sed_bnd(1);
    const open_bnd_rec& r = BND_DATA::open_bnd(1);
    s.ncells = r.nbcells;
    s.cells = r.cells;
    s.faces = r.faces;
    s.kind = kind;
    s.itime = 1;
    s.ntimes = static_cast<int>(times.size());
    s.times.allocate(s.ntimes);
    s.values.allocate(s.ntimes, nsed);
    s.values.fill(0.0f);
    int n = 1;
    for (float t : times) s.times(n++) = t;
    n = 1;
    for (auto row : rows) {
      int c = 1;
      for (float v : row) s.values(n, c++) = v;
      ++n;
    }
  }
  static std::string rate_line(const char* what, float rate) {
    return std::string(qel::trim_right(qel::text::free_line({what, rate, " kg/sec"}))) + "\n";
  }
  void TearDown() override {
    n_flux_cs = n_sed_cs = 0;
    sed_bnd.deallocate();
    SedimentStateTest::TearDown();
  }
};

// First pass: CAPACITY (times the loading factor), CLEAR_WATER (factor 0),
// INFLOW_RATE (one concentration for every class); outflow faces keep their
// ghost.
TEST_F(Inflow, EveryOpenBoundary) {
  const int out = 3;
  FLOW_DATA::flux(BND_DATA::open_bnd(1).faces(out), BND_DATA::open_bnd(1).cells(out)) = 1.0f;
  for (int j = 1; j <= 3; ++j) {
    CtstarP(cell(1, j), 1) = 4.0f;
    CtstarP(cell(1, j), 2) = 250.0f;
  }
  CtstarP(ghost(out), 1) = -7.0f;
  SET_SEDIMENT_INFLOW();
  EXPECT_EQ(CtstarP(ghost(1), 1), 4.0f);
  EXPECT_EQ(CtstarP(ghost(2), 2), 200.0f);  // kept within the cap
  EXPECT_EQ(CtstarP(ghost(out), 1), -7.0f);
  sed_inflow_fac = 0.0f;  // CLEAR_WATER
  SET_SEDIMENT_INFLOW();
  EXPECT_EQ(CtstarP(ghost(1), 1), 0.0f);
  EXPECT_EQ(CtstarP(ghost(1), 2), 0.0f);
  EXPECT_EQ(sed_inflow_given(ghost(1)), 0);  // the capacity: the face's own coefficient
  sed_inflow_type = 2;
  sed_inflow_rate = 0.053f;
  SET_SEDIMENT_INFLOW();
  // A mass rate per unit width (kg/m/s) times the face's 10 m, over the
  // face's flow of 2 m^3/s, gives the concentration (kg/m^3) of the water
  // let in: the flow alone carries the rate in.
  EXPECT_FLOAT_EQ(CtstarP(ghost(2), 1), 0.053f * 10.0f / 2.0f);
  EXPECT_EQ(CtstarP(ghost(2), 2), CtstarP(ghost(2), 1));
  EXPECT_EQ(sed_inflow_given(ghost(2)), 1);
  EXPECT_EQ(sed_inflow_given(ghost(out)), 0);
  // A flow too weak to carry the rate at 200 kg/m^3 lets in less, never more.
  FLOW_DATA::flux(BND_DATA::open_bnd(1).faces(1), cell(1, 1)) = -1.0e-3f;
  SET_SEDIMENT_INFLOW();
  EXPECT_EQ(CtstarP(ghost(1), 1), 200.0f);
}

// Kind 2: the rate of each class spread per unit width over the wet inflow
// faces, each face's share rate ds / L carried by its flow q: c = share / |q|;
// specified and calculated agree; the ramp scales
// the series only; the report lines, the calculated one in the diagnostic
// file too. A dry cell's ghost keeps what the first pass gave it.
TEST_F(Inflow, SeriesPerClass) {
  qel::test::DiagFileScope diag;
  series(2, {0.0f, 2.0f}, {{3.0f, 1.0f}, {5.0f, 3.0f}});
  FLOW_DATA::timehrs = 1.0f;
  FLOW_DATA::ramp = 0.5f;
  FLOW_DATA::iwet(cell(1, 3)) = 0;
  CtstarP(cell(1, 3), 1) = 9.0f;  // the first pass has no wet test
  pbk(cell(1, 1), 1, 1) = 0.25f;
  CtstarP(cell(1, 1), 1) = 6.0f;  // first pass, not ramped
  qel::ConsoleCapture console;
  SET_SEDIMENT_INFLOW();
  EXPECT_FLOAT_EQ(sed_bnd_rate(1, 1), 0.5f * 4.0f);
  EXPECT_FLOAT_EQ(sed_bnd_rate(1, 2), 0.5f * 2.0f);
  const float c1 = 2.0f * (10.0f / 20.0f) / 2.0f;  // two wet faces of 10 m, 2 m^3/s each
  EXPECT_FLOAT_EQ(Ctkstar(ghost(1), 1), c1);
  EXPECT_FLOAT_EQ(CtstarP(ghost(1), 1), c1 / 0.25f);
  EXPECT_FLOAT_EQ(CtstarP(ghost(2), 1), c1 / 0.5f);
  EXPECT_EQ(CtstarP(ghost(3), 1), 9.0f);
  const std::string specified = rate_line("Specified Total Inflow Sediment Transport Rate: ", 3.0f);
  const std::string calc = rate_line("Calculated Total Inflow Sediment Transport Rate: ", 3.0f);
  EXPECT_EQ(console.text(), specified + calc);
  EXPECT_NE(diag.text().find(calc), std::string::npos);
  EXPECT_EQ(diag.text().find("Specified"), std::string::npos);
}

// Kind 1: one total rate shared by the string's mean start-of-step
// fractions, which the ghosts take over; an outflow face of a wet cell
// passes the cell's capacities to its ghost.
TEST_F(Inflow, TotalSeries) {
  series(1, {0.0f}, {{6.0f}});
  for (int j = 1; j <= 3; ++j) {
    pbk1(cell(1, j), 1) = 0.2f * static_cast<float>(j);
    pbk1(cell(1, j), 2) = 1.0f - 0.2f * static_cast<float>(j);
  }
  const int out = 3;
  FLOW_DATA::flux(BND_DATA::open_bnd(1).faces(out), cell(1, out)) = 1.0f;
  CtstarP(cell(1, out), 2) = 3.5f;
  Ctkstar(cell(1, out), 2) = 1.5f;
  qel::ConsoleCapture console;
  FLOW_DATA::timehrs = 5.0f;  // a series of one time is constant
  SET_SEDIMENT_INFLOW();
  EXPECT_FLOAT_EQ(sed_bnd_rate(1, 1), 0.4f * 6.0f);
  EXPECT_FLOAT_EQ(sed_bnd_rate(1, 2), 0.6f * 6.0f);
  EXPECT_EQ(pbk(ghost(2), 1, 1), pbk1(cell(1, 2), 1));
  EXPECT_EQ(CtstarP(ghost(out), 2), 3.5f);
  EXPECT_EQ(Ctkstar(ghost(out), 2), 1.5f);
  const float c = 2.4f * (10.0f / 20.0f) / 2.0f;
  EXPECT_FLOAT_EQ(Ctkstar(ghost(1), 1), c);
  EXPECT_EQ(sed_inflow_given(ghost(1)), 1);
}

// The series position moves forward only; before the first time the first
// value holds, after the last the last.
TEST_F(Inflow, SeriesPositionAndEnds) {
  series(2, {1.0f, 2.0f, 4.0f}, {{2.0f, 0.0f}, {4.0f, 0.0f}, {8.0f, 0.0f}});
  qel::ConsoleCapture console;
  struct Case {
    float t;
    float rate;
    int itime;
  } cases[] = {{0.0f, 2.0f, 1}, {1.5f, 3.0f, 1}, {3.0f, 6.0f, 2}, {2.0f, 4.0f, 2}, {9.0f, 8.0f, 3}};
  for (const Case& c : cases) {
    FLOW_DATA::timehrs = c.t;
    SET_SEDIMENT_INFLOW();
    EXPECT_FLOAT_EQ(sed_bnd_rate(1, 1), c.rate) << c.t;
    EXPECT_EQ(sed_bnd(1).itime, c.itime) << c.t;
  }
}

// What the equations let in through the inflow faces of a series string:
// per face of volume flux q < 0 and coefficient a, |q| Cg + (a - |q|) (Cg - C)
// per class; an outflow face lets nothing in. In the diagnostic file only.
TEST_F(Inflow, RateLetInThroughTheFaces) {
  qel::test::DiagFileScope diag;
  series(2, {0.0f}, {{1.0f, 1.0f}});
  const int out = 3;
  FLOW_DATA::flux(BND_DATA::open_bnd(1).faces(out), cell(1, out)) = 1.0f;  // the others -2 m^3/s
  for (int j = 1; j <= 3; ++j) {
    for (int k = 1; k <= 2; ++k) {
      Ctk(ghost(j), k) = 0.5f * static_cast<float>(k);
      Ctk(cell(1, j), k) = 0.25f;
      sed_inflow_coef(ghost(j), k) = 2.5f;
    }
  }
  qel::ConsoleCapture console;
  REPORT_SEDIMENT_INFLOW();
  // Two inflow faces: class 1, 2 x 0.5 + 0.5 x 0.25; class 2, 2 x 1 + 0.5 x 0.75.
  const float expected = 2.0f * ((1.0f + 0.125f) + (2.0f + 0.375f));
  EXPECT_EQ(console.text(), "");
  EXPECT_NE(diag.text().find(rate_line("Total Inflow Sediment Transport Rate Through The Boundary Faces: ", expected)),
            std::string::npos)
      << diag.text();
}

// The bed change and elevation of every open-boundary cell go to its ghost.
TEST_F(Inflow, BedCopiedToTheGhosts) {
  for (int j = 1; j <= 3; ++j) {
    dzb(cell(1, j)) = 0.01f * static_cast<float>(j);
    GRID_DATA::zb(cell(1, j)) = -2.0f - static_cast<float>(j);
    zbr(cell(1, j)) = 1.0e-9 * j;
  }
  COPY_SEDIMENT_AT_BOUNDARY();
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(dzb(ghost(j)), dzb(cell(1, j)));
    EXPECT_EQ(GRID_DATA::zb(ghost(j)), GRID_DATA::zb(cell(1, j)));
    EXPECT_EQ(zbr(ghost(j)), zbr(cell(1, j)));
  }
}

}  // namespace
