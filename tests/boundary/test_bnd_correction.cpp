// The wind and wave correction of prescribed levels and the forcing it
// integrates; cross-shore strings (sweep counts, the relaxed balance, dry
// strings, the level along them and their orientation); and the alternative
// pressure boundaries no step calls.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "WAVE_FIELD_DATA.h"
#include "bnd_step_fixture.h"
#include "boundary/bnd_forcing.h"
#include "support/mesh_fixtures.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using qel::test::east;
using qel::test::north;
using qel::test::south;

namespace {

constexpr float width = 100.0f, depth = 4.0f;

class LevelCorrection : public qel::test::BoundaryStep {
 protected:
  void SetUp() override {
    BoundaryStep::SetUp();
    still_water(5, 4, width, depth);
  }
};

qel::Array1<int> list(const std::vector<int>& v) {
  qel::Array1<int> a(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) a(static_cast<int>(k) + 1) = v[k];
  return a;
}

}  // namespace

// A constant wind stress along x on a string along the north side: the level
// changes by tau dx / (9.81 h) from cell to cell, rising eastward whichever
// way the string is ordered; the reference cell keeps its level.
TEST_F(LevelCorrection, ConstantStressAlongAString) {
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 2.0e-4f;
  const float rise = 2.0e-4f * width / (9.81f * depth);
  const qel::Array1<float> wse = values({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  for (const std::vector<int>& order : {std::vector<int>{16, 17, 18, 19, 20}, std::vector<int>{20, 19, 18, 17, 16}}) {
    qel::Array1<int> cells = list(order), faces(5);
    for (int k = 1; k <= 5; ++k) faces(k) = qel::test::face_of(cells(k), north);
    qel::Array1<float> corr = zeros(5);
    BND_WSE_CORRECTION(5, cells, faces, wse, corr);
    // Reference position 2.
    EXPECT_EQ(corr(2), wse(2));
    for (int k = 1; k <= 5; ++k) {
      const float east_of_ref = static_cast<float>(cells(k) - cells(2));
      EXPECT_NEAR(corr(k) - wse(k), east_of_ref * rise, 1e-7f) << k;
    }
  }
  // Without any forcing the levels stay; a single cell stays too.
  MET_DATA::wind_curve_on = false;
  qel::Array1<int> cells = list({16, 17, 18}), faces(3);
  for (int k = 1; k <= 3; ++k) faces(k) = qel::test::face_of(cells(k), north);
  qel::Array1<float> corr = zeros(3);
  BND_WSE_CORRECTION(3, cells, faces, wse, corr);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(corr(k), wse(k));
  MET_DATA::wind_curve_on = true;
  BND_WSE_CORRECTION(1, cells, faces, wse, corr);
  EXPECT_EQ(corr(1), wse(1));
}

namespace {

// A column of five squares of 500 m and the column east of it, as quads or
// each square cut along one diagonal, the whole turned by `angle` degrees
// about the origin: its text, and the elements on the west side, south to
// north.
struct Column {
  std::string text;
  std::vector<int> west;
};

enum class Cells { quads, cut_south_west, cut_north_west };

Column turned_column(Cells cells, double angle) {
  constexpr int nx = 2, ny = 5;
  constexpr double side = 500.0;
  const double a = angle * 3.14159265358979323846 / 180.0;
  const auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  Column c;
  std::ostringstream s;
  s.precision(12);
  s << "MESH2D\n";
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int sw = node(i, j), se = node(i + 1, j), ne = node(i + 1, j + 1), nw = node(i, j + 1);
      if (cells == Cells::quads) {
        s << "E4Q " << ++e << ' ' << sw << ' ' << se << ' ' << ne << ' ' << nw << " 1\n";
      } else if (cells == Cells::cut_south_west) {
        s << "E3T " << ++e << ' ' << sw << ' ' << se << ' ' << ne << " 1\n";
        s << "E3T " << ++e << ' ' << sw << ' ' << ne << ' ' << nw << " 1\n";
      } else {
        s << "E3T " << ++e << ' ' << sw << ' ' << se << ' ' << nw << " 1\n";
        if (i == 0) c.west.push_back(e);
        s << "E3T " << ++e << ' ' << se << ' ' << ne << ' ' << nw << " 1\n";
      }
      if (i == 0 && cells != Cells::cut_north_west) c.west.push_back(e);
    }
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const double x = side * i, y = side * j;
      s << "ND " << node(i, j) << ' ' << std::cos(a) * x - std::sin(a) * y << ' ' << std::sin(a) * x + std::cos(a) * y
        << " 4\n";
    }
  c.text = s.str();
  return c;
}

}  // namespace

// A uniform stress along a string of triangles cut either way, and of quads
// and triangles turned 30 degrees in the plane: the level steps by
// F ds / (9.81 h) from cell to cell along the string, F the stress's
// component along it and ds the side, whatever the cells; a stress across
// the string sets no level along it. The offset of a triangle's face from its
// centroid, (-167, -83) m on the west side, was read as the face's direction:
// the string's own stress was dropped, and on turned cells a part of the
// stress across the string was integrated along it.
TEST_F(LevelCorrection, UniformStressAlongAStringOfAnyCells) {
  struct Row {
    const char* name;
    Cells cells;
    double angle;
  };
  const Row rows[] = {{"triangles cut south-west / north-east", Cells::cut_south_west, 0.0},
                      {"triangles cut north-west / south-east", Cells::cut_north_west, 0.0},
                      {"quads turned 30 degrees", Cells::quads, 30.0},
                      {"triangles turned 30 degrees", Cells::cut_south_west, 30.0}};
  constexpr float stress = 2.0e-4f, side = 500.0f, deep = 4.0f;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Column column = turned_column(r.cells, r.angle);
    qel::test::read_mesh(diag.dir(), column.text);
    still_state(deep);
    const double a = r.angle * 3.14159265358979323846 / 180.0;
    // The string runs north along the turned west side; its outward normal.
    const float along_x = static_cast<float>(-std::sin(a)), along_y = static_cast<float>(std::cos(a));
    const float out_x = -along_y, out_y = along_x;
    const int n = static_cast<int>(column.west.size());
    qel::Array1<int> cells = list(column.west), faces(n);
    for (int k = 1; k <= n; ++k) {
      const int c = cells(k);
      for (int f = 1; f <= GRID_DATA::ncface(c); ++f)
        if (GRID_DATA::fnx(f, c) * out_x + GRID_DATA::fny(f, c) * out_y > 0.999f) faces(k) = f;
      ASSERT_GT(faces(k), 0) << "no west face on element " << c;
    }
    const qel::Array1<float> wse = values({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    MET_DATA::wind_curve_on = true;
    for (const bool across : {false, true}) {
      SCOPED_TRACE(across ? "stress across the string" : "stress along the string");
      MET_DATA::tauwind_curve_x = stress * (across ? out_x : along_x);
      MET_DATA::tauwind_curve_y = stress * (across ? out_y : along_y);
      qel::Array1<float> corr = zeros(n);
      BND_WSE_CORRECTION(n, cells, faces, wse, corr);
      for (int k = 1; k <= n; ++k) {
        const float rise = across ? 0.0f : static_cast<float>(k - 2) * stress * side / (9.81f * deep);
        EXPECT_NEAR(corr(k) - wse(k), rise, 2e-6f) << k;
      }
    }
  }
}

// The forcing terms: waves only in coupled runs; the Lagrangian wind of the
// curve and of the field both; the pressure gradient over the column per
// unit density.
TEST_F(LevelCorrection, ForcingTerms) {
  using namespace MET_DATA;
  const int n = GRID_DATA::ncellsd, c = 7;
  WAVE_FIELD_DATA::wavestrx.allocate(n);
  WAVE_FIELD_DATA::wavestrx.fill(0.003f);
  EXPECT_EQ(BND_FORCE_X(c), 0.0f);
  STEER_DATA::run_mode = 4;
  EXPECT_NEAR(BND_FORCE_X(c), 0.003f, 1e-9f);
  STEER_DATA::run_mode = 2;
  for (auto* a : {&wind_u, &wind_v, &wind_coef, &dpatmx, &dpatmy, &tauwindx, &tauwindy}) a->allocate(n);
  wind_u.fill(8.0f);
  wind_coef.fill(0.02f * GRID_DATA::areap(c));
  u(c) = 0.5f;
  us(c) = 0.1f;
  wind_curve_u = 6.0f;
  wind_lagrangian = true;
  wind_curve_on = windpres_field_on = true;
  EXPECT_NEAR(BND_FORCE_X(c), 0.02f * ((6.0f - 0.4f) + (8.0f - 0.4f)), 1e-6f);
  wind_curve_on = windpres_field_on = wind_lagrangian = false;
  pres_field_on = true;
  dpatmy.fill(0.01f);
  EXPECT_NEAR(BND_FORCE_Y(c), -0.01f * depth / rho_water, 1e-9f);
}

// Sweeps: 29, 26, 21, 14 and 5 in outer iterations 1 to 5. Without mixing or
// forcing each sweep halves the velocity, so 2^30 becomes 2^(30 - K).
TEST_F(LevelCorrection, CrossShoreSweepCounts) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {5, 10, 15, 20}, east);
  r.cs_aux1 = zeros(4);
  r.cs_aux2 = values({1, 1, 1, 1});
  FRIC_DATA::cfrict.fill(1.0f);
  const int sweeps[] = {29, 26, 21, 14, 5, 5};
  for (int it = 1; it <= 6; ++it) {
    iter = it;
    r.cs_aux1.fill(1073741824.0f);
    BND_CROSS_SHORE_VEL();
    EXPECT_EQ(r.cs_aux1(3), std::ldexp(1.0f, 30 - sweeps[it - 1])) << it;
    EXPECT_EQ(r.cs_aux2(1), 0.0f);  // the other component is held at 0
  }
}

// With no mixing, forcing S and friction N the relaxed sweeps approach S / N
// by halving the distance: from 0, five sweeps give (31/32) S / N. A dry
// string gives 0.
TEST_F(LevelCorrection, CrossShoreBalance) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {1, 2, 3, 4, 5}, south);  // along x: the y velocity through it
  r.cs_aux1 = zeros(5);
  r.cs_aux2 = zeros(5);
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_y = 0.002f;
  FRIC_DATA::cfrict.fill(0.004f);
  iter = 5;
  BND_CROSS_SHORE_VEL();
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(r.cs_aux2(k), 31.0f / 32.0f * 0.002f / 0.004f, 1e-6f) << k;
  iwet.fill(0);
  BND_CROSS_SHORE_VEL();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(r.cs_aux2(k), 0.0f);
}

// The level along a string from its first cell: with uniform forcing F along
// x it rises F dx / (9.81 h) per cell; the middle cell's face decides the axis.
TEST_F(LevelCorrection, CrossShoreLevel) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {1, 2, 3, 4, 5}, south);
  r.wse = zeros(5);
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 3.0e-4f;
  MET_DATA::tauwind_curve_y = 5.0e-4f;
  p(1) = 9.81f * 0.2f;
  BND_CROSS_SHORE_WSE();
  for (int k = 1; k <= 5; ++k)
    EXPECT_NEAR(r.wse(k), 0.2f + (k - 1) * 3.0e-4f * width / (9.81f * depth), 1e-6f) << k;
  // A string along y integrates the y forcing.
  set_string(r, {5, 10, 15}, east);
  p(5) = 0.0f;
  BND_CROSS_SHORE_WSE();
  EXPECT_NEAR(r.wse(3), 2.0f * 5.0e-4f * width / (9.81f * depth), 1e-6f);
}

// The routines no step calls: the level-step terms, the pressure form of the
// Dirichlet condition and the ghost state of a water-level string.
TEST_F(LevelCorrection, AlternativeForms) {
  EXPECT_EQ(BND_DWSE_X(7, 7), 0.0f);
  EXPECT_EQ(BND_DWSE_Y(7, 8), 0.0f);  // no forcing
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 1.0e-4f;
  EXPECT_NEAR(BND_DWSE_X(8, 7), 1.0e-4f * width / (9.81f * depth), 1e-8f);

  BND_ADD_WSE();
  wse_bnd_rec& w = wse_bnd(1);
  set_string(w, {16, 17}, north);
  w.wind_corr = false;
  w.wse = values({1.0f, 1.0f});
  BND_ADD_FLUX();
  set_string(flux_bnd(1), {1}, south);
  acoef.fill(0.5f);
  BOUND_P();
  EXPECT_NEAR(p(ghost(w, 1)), 9.81f, 1e-6f);
  EXPECT_NEAR(su(16), 9.81f * 0.5f, 1e-6f);
  EXPECT_NEAR(sp(16), -0.5f, 1e-7f);
  EXPECT_EQ(acoef(w.faces(1), 16), 0.0f);
  EXPECT_EQ(acoef(flux_bnd(1).faces(1), 1), 0.0f);

  // Ghost state: the level, its pressure and depth, and the face-flux velocity.
  const int g = ghost(w, 2);
  flux(w.faces(2), 17) = 0.0f;
  u(g) = v(g) = 3.0f;
  w.wse(2) = 0.4f;
  h(1) = 2.5f;
  BND_GHOST_STATE();
  EXPECT_EQ(eta(g), 0.4f);
  EXPECT_NEAR(p(g), 9.81f * 0.4f, 1e-6f);
  EXPECT_NEAR(h(g), 0.4f - GRID_DATA::zb(g), 1e-6f);
  EXPECT_EQ(u(g), 0.0f);
  EXPECT_EQ(v(g), 0.0f);
  EXPECT_EQ(h(ghost(flux_bnd(1), 1)), 2.5f);
  flux(w.faces(2), 17) = 2.0f;
  BND_GHOST_WSE(2, w.cells, w.faces, w.wse);
  EXPECT_NEAR(v(g), 2.0f / (width * depth), 1e-8f);
}
