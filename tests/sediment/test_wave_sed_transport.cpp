// Wave-induced transport on a 3 x 3 grid of 10 m cells with the waves
// travelling east: the upwind divergence, dry faces, an open boundary on the
// west side, exposed hard bottom, and Sb across calls. The ghosts behind the
// walls are dry, as a run's wet/dry pass leaves them; a cell that exports
// more than it imports loses bed (Sb < 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/platform.h"
#include "sediment/bed_evolution.h"
#include "sediment/sediment_step.h"
#include "sediment/wave_transport.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;

namespace {

class WaveTransport : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    STEER_DATA::run_mode = 4;
    grid(3, 3);
    classes({0.2e-3f, 0.4e-3f});
    wave_sed_on = true;
    bedslope_on = false;
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      pbk(i, 1, 1) = 0.25f;
      pbk(i, 2, 1) = 0.75f;
    }
    // 2 kg/m/s of each class over a bed of that class alone, everywhere.
    qwsk_lund.fill(2.0f);
    dry_ghosts();
  }
  static void dry_ghosts() {
    for (int i = GRID_DATA::ncells + 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::iwet(i) = 0;
  }
  // The west column as one open-boundary string, its ghosts wet.
  void open_west() {
    open_strings({west_side(3)});
    BND_DATA::open_bnd(1).kind = 3;
    for (int j = 1; j <= 3; ++j) FLOW_DATA::iwet(ghost(cell(1, j), 4)) = 1;
  }
  static int ghost(int c, int dir) { return GRID_DATA::cell2cell(face(c, dir), c); }
};

// qwsk is the transport over the actual bed; uniform transport along
// uniform waves leaves the interior unchanged; the west column exports and
// imports nothing through its wall, the east column imports and exports
// nothing through its wall.
TEST_F(WaveTransport, UniformTransportAndClosedSides) {
  CALC_WAVE_SED_TRANS();
  EXPECT_FLOAT_EQ(qwsk(cell(2, 2), 1), 0.5f);
  EXPECT_FLOAT_EQ(qwsk(cell(2, 2), 2), 1.5f);
  for (int j = 1; j <= 3; ++j) {
    for (int k = 1; k <= 2; ++k) {
      const float q = k == 1 ? 0.5f : 1.5f;
      EXPECT_FLOAT_EQ(Sb(cell(2, j), k), 0.0f);
      // West column: 10 m of face lets in nothing over 100 m^2 and lets out q.
      EXPECT_FLOAT_EQ(Sb(cell(1, j), k), -10.0f * q / 100.0f);
      EXPECT_FLOAT_EQ(Sb(cell(3, j), k), 10.0f * q / 100.0f);
    }
  }
  // The face coefficients: out through the east face, in through the west.
  const int c = cell(2, 2);
  EXPECT_FLOAT_EQ(FLOW_DATA::acoef(face(c, 2), c), 10.0f);
  EXPECT_FLOAT_EQ(FLOW_DATA::acoef(face(c, 4), c), -10.0f);
  EXPECT_FLOAT_EQ(FLOW_DATA::acoef(face(c, 1), c), 0.0f);
}

// At an open boundary the ghost carries the boundary cell's transport, so
// the boundary column is in balance too.
TEST_F(WaveTransport, OpenBoundaryGhostCarriesTheCellsTransport) {
  open_west();
  for (int j = 1; j <= 3; ++j) qwsk_lund(cell(1, j), 1) = 4.0f;
  CALC_WAVE_SED_TRANS();
  for (int j = 1; j <= 3; ++j) {
    const int c = cell(1, j);
    EXPECT_FLOAT_EQ(qwsk(ghost(c, 4), 1), 1.0f);
    EXPECT_FLOAT_EQ(qwsk(ghost(c, 4), 2), 1.5f);
    EXPECT_FLOAT_EQ(Sb(c, 1), 0.0f);
    EXPECT_FLOAT_EQ(Sb(c, 2), 0.0f);
    // The next cell downwave takes in the boundary cell's larger transport.
    EXPECT_FLOAT_EQ(Sb(cell(2, j), 1), (10.0f * 1.0f - 10.0f * 0.5f) / 100.0f);
  }
  EXPECT_EQ(qwsk(ghost(cell(3, 2), 2), 1), 0.0f);  // a closed side's ghost is not written
}

// What the bed source takes from the cells as a whole passes through the
// open faces, and the sediment balance books it from there: the sum of
// Sb A over the cells, every class, and WAVE_SED_EFFLUX cancel, whichever
// way the waves cross the boundary, with a dry boundary cell and with
// exposed hard bottom at the boundary (both close their open face). The
// boundary column carries 4 kg/m/s over the bed (1 and 3 of the two
// classes), the others 2 and 3 by column.
TEST_F(WaveTransport, OpenFacesPassWhatTheBedSourceLoses) {
  struct Row {
    const char* what;
    float wx, wy;
    bool dry, hard;
    double efflux;  // kg/s
  };
  const Row rows[] = {{"entering", 1.0f, 0.0f, false, false, -120.0},
                      {"leaving", -1.0f, 0.0f, false, false, 120.0},
                      {"leaving obliquely", -0.6f, 0.8f, false, false, 72.0},
                      {"a dry boundary cell", -1.0f, 0.0f, true, false, 80.0},
                      {"exposed hard bottom, leaving", -1.0f, 0.0f, false, true, 80.0},
                      {"exposed hard bottom, entering", 1.0f, 0.0f, false, true, -80.0}};
  open_west();
  const int edge = cell(1, 2), edge_ghost = ghost(edge, 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 2; ++k) qwsk_lund(cell(i, j), k) = i == 1 ? 4.0f : 1.0f + static_cast<float>(i);
    WAVE_FIELD_DATA::wunitx.fill(row.wx);
    WAVE_FIELD_DATA::wunity.fill(row.wy);
    FLOW_DATA::iwet(edge) = row.dry ? 0 : 1;
    nhard = row.hard ? 1 : 0;
    hard_cells.allocate(1);
    hard_cells(1) = edge;
    GRID_DATA::zb(edge) = hardzb(edge) = -0.5f;  // reached, and above its ghost
    GRID_DATA::zb(edge_ghost) = -1.0f;
    CALC_WAVE_SED_TRANS();
    double source = 0.0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      for (int k = 1; k <= 2; ++k) source += double(Sb(i, k)) * GRID_DATA::areap(i);
    EXPECT_NEAR(WAVE_SED_EFFLUX(), row.efflux, 1e-4);
    EXPECT_NEAR(source + WAVE_SED_EFFLUX(), 0.0, 1e-4);
  }
  // No open face, nothing through it.
  BND_DATA::n_open_bnd = 0;
  CALC_WAVE_SED_TRANS();
  EXPECT_EQ(WAVE_SED_EFFLUX(), 0.0);
}

// A face with a dry cell on either side carries nothing; an isolated wet
// cell gets no source.
TEST_F(WaveTransport, DryFacesCarryNothing) {
  FLOW_DATA::iwet(cell(1, 2)) = 0;
  CALC_WAVE_SED_TRANS();
  const int c = cell(2, 2);
  EXPECT_EQ(FLOW_DATA::acoef(face(c, 4), c), 0.0f);
  EXPECT_FLOAT_EQ(Sb(c, 1), -10.0f * 0.5f / 100.0f);
  EXPECT_EQ(FLOW_DATA::acoef(face(cell(1, 2), 2), cell(1, 2)), 0.0f);

  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::iwet(i) = i == c ? 1 : 0;
  CALC_WAVE_SED_TRANS();
  EXPECT_EQ(Sb(c, 1), 0.0f);
  EXPECT_EQ(Sb(c, 2), 0.0f);
}

// Exposed hard bottom gives nothing downhill and exchanges nothing with
// other exposed hard bottom; a higher neighbour still exchanges with it.
TEST_F(WaveTransport, ExposedHardBottom) {
  const int west = cell(1, 2), mid = cell(2, 2), east = cell(3, 2);
  GRID_DATA::zb(west) = -0.5f;  // higher than the hard cell
  GRID_DATA::zb(mid) = -1.0f;
  GRID_DATA::zb(east) = -1.2f;  // lower
  nhard = 1;
  hard_cells.allocate(1);
  hard_cells(1) = mid;
  hardzb(mid) = -1.0f;  // reached
  CALC_WAVE_SED_TRANS();
  EXPECT_EQ(FLOW_DATA::acoef(face(mid, 2), mid), 0.0f);
  EXPECT_EQ(FLOW_DATA::acoef(face(east, 4), east), 0.0f);
  EXPECT_FLOAT_EQ(FLOW_DATA::acoef(face(mid, 4), mid), -10.0f);
  EXPECT_FLOAT_EQ(Sb(mid, 1), 10.0f * 0.5f / 100.0f);  // takes from upwave, gives nothing
  EXPECT_FLOAT_EQ(Sb(east, 1), 0.0f);                  // takes nothing from the hard cell, gives nothing to the wall

  // Two exposed cells side by side: closed between them whatever the slope.
  GRID_DATA::zb(east) = -0.8f;
  hard_cells.allocate(2);
  hard_cells(1) = mid;
  hard_cells(2) = east;
  nhard = 2;
  hardzb(east) = -0.8f;
  CALC_WAVE_SED_TRANS();
  EXPECT_EQ(FLOW_DATA::acoef(face(mid, 2), mid), 0.0f);
  EXPECT_EQ(FLOW_DATA::acoef(face(east, 4), east), 0.0f);
  // Not exposed: the hard cell exchanges as any other.
  hardzb(mid) = -2.0f;
  hardzb(east) = -2.0f;
  CALC_WAVE_SED_TRANS();
  EXPECT_FLOAT_EQ(FLOW_DATA::acoef(face(mid, 2), mid), 10.0f);
}

// Without the bed-slope terms Sb holds this step's wave term alone, however
// often it is called; with them, the term adds to what the bed-slope routine
// rebuilt. Without wave-related transport Sb is unchanged.
TEST_F(WaveTransport, SourceDoesNotAccumulate) {
  const int c = cell(1, 1);
  CALC_WAVE_SED_TRANS();
  const float once = Sb(c, 2);
  CALC_WAVE_SED_TRANS();
  EXPECT_EQ(Sb(c, 2), once);

  bedslope_on = true;
  Sb.fill(1.0f);
  CALC_WAVE_SED_TRANS();
  EXPECT_FLOAT_EQ(Sb(c, 2), 1.0f + once);

  qwsk_lund.fill(0.0f);
  Sb.fill(1.0f);
  CALC_WAVE_SED_TRANS();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_EQ(Sb(i, 1), 1.0f);
}

// A source above 50 kg/m^2/s in size shows the cell's values on the console:
// a strong exporter, which loses bed, and its neighbour downwave, which
// takes in what it exports.
TEST_F(WaveTransport, LargeSourceIsReported) {
  qel::ConsoleCapture console;
  const int c = cell(2, 2);
  qwsk_lund(c, 1) = 2400.0f;  // 600 kg/m/s over the bed: 10 x 600 / 100 = 60 out
  Ctk(c, 1) = 0.5f;
  Ctkstar(c, 1) = 0.25f;
  CALC_WAVE_SED_TRANS();
  EXPECT_FLOAT_EQ(Sb(c, 1), -(60.0f - 10.0f * 0.5f / 100.0f));
  const std::string expected =
      " acoef(k,i)   0.0000000E+00   10.00000      0.0000000E+00  -10.00000    \n"
      " pbk(i,ks,1)  0.2500000    \n"
      " Qws(i,ks)   600.0000    \n"
      " Ctk(i,ks)  0.5000000    \n"
      " Ctkstar(i,ks)  0.2500000    \n"
      " acoef(k,i)   0.0000000E+00  0.0000000E+00  0.0000000E+00  -10.00000    \n"
      " pbk(i,ks,1)  0.2500000    \n"
      " Qws(i,ks)  0.5000000    \n"
      " Ctk(i,ks)  0.0000000E+00\n"
      " Ctkstar(i,ks)  0.0000000E+00\n";
  EXPECT_EQ(console.text(), expected);
  EXPECT_FLOAT_EQ(Sb(cell(3, 2), 1), 60.0f);
}

// A closed row of five cells, waves travelling east, qwsk_lund 1, 2, 3, 2, 1
// kg/m/s over a one-class bed, no exchange with the water column (Ctk =
// Ctkstar): one iteration of wave term then bed change erodes where the
// transport grows downwave and builds up where it falls, and moves no
// sediment in or out of the row. Under the bed-slope term a hump, which
// exports, loses bed the same way.
TEST_F(WaveTransport, CellsThatExportLoseBed) {
  grid(5, 1);
  classes({0.2e-3f});
  dry_ghosts();
  morph_fac = 1.0f;
  porosity = 0.4f;
  rhosed = 2650.0f;
  FLOW_DATA::dt = 60.0f;
  const float q[] = {1.0f, 2.0f, 3.0f, 2.0f, 1.0f};
  for (int i = 1; i <= 5; ++i) {
    qwsk_lund(i, 1) = q[i - 1];
    Ctk(i, 1) = Ctkstar(i, 1) = 0.3f;
  }
  CALC_WAVE_SED_TRANS();
  BEDCHANGE();
  double total = 0.0;
  const int sign[] = {-1, -1, -1, 1, 1};
  for (int i = 1; i <= 5; ++i) {
    // Upwind: out q_i, in q_{i-1}; the walls carry nothing.
    const float in = i > 1 ? q[i - 2] : 0.0f, out = i < 5 ? q[i - 1] : 0.0f;
    EXPECT_FLOAT_EQ(Sb(i, 1), 10.0f * (in - out) / 100.0f) << i;
    EXPECT_EQ(dzb(i) > 0.0f ? 1 : -1, sign[i - 1]) << i;
    total += double(GRID_DATA::areap(i)) * Sb(i, 1);
  }
  EXPECT_NEAR(total, 0.0, 1e-6);

  // A hump in the middle of a flat row, uniform bed load and no wave term.
  bedslope_on = true;
  bedslope_coef = 0.1f;
  qwsk_lund.fill(0.0f);
  FLOW_DATA::uv.fill(0.5f);
  rsk.fill(0.0f);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) GRID_DATA::zb(i) = zb1(i) = i == 3 ? -0.8f : -1.0f;
  BEDSLOPE();
  CALC_WAVE_SED_TRANS();
  BEDCHANGE();
  EXPECT_LT(Sb(3, 1), 0.0f);
  EXPECT_LT(dzb(3), 0.0f);
  EXPECT_GT(Sb(2, 1), 0.0f);
  EXPECT_GT(Sb(4, 1), 0.0f);
}

}  // namespace

namespace {

// The orbital velocity of the constant wave by linear theory, in double,
// with the explicit wave-length fit; the height limited to 0.78 h.
double constant_wave_orbital(double h, double hgt, double t) {
  const double l0 = 4.905 * t * t / M_PI + 1e-15;
  const double l = l0 * std::pow(std::tanh(std::pow(2.0 * M_PI * h / l0, 0.75)), 0.66667);
  return M_PI * std::min(hgt, 0.78 * h) / (t * std::sinh(std::min(2.0 * M_PI * h / l, 20.0)));
}

TEST_F(WaveTransport, ConstantWaveOrbitalVelocity) {
  const float depths[] = {0.2f, 1.0f, 3.0f, 200.0f};
  for (int i = 1; i <= 4; ++i) FLOW_DATA::h(i) = depths[i - 1];
  const_whgt = 0.5f;
  const_wper = 4.0f;
  CONSTANT_WAVE_ORBITAL();
  for (int i = 1; i <= 4; ++i) {
    const double expected = constant_wave_orbital(depths[i - 1], 0.5, 4.0);
    EXPECT_NEAR(WAVE_FIELD_DATA::Worb(i), expected, 1e-5 * expected + 1e-12) << depths[i - 1];
  }
  EXPECT_LT(WAVE_FIELD_DATA::Worb(4), 1e-6f);  // deep water: k h held at 20
  const_whgt = 0.0f;
  CONSTANT_WAVE_ORBITAL();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_EQ(WAVE_FIELD_DATA::Worb(i), 0.0f);
}

}  // namespace
