// GRID_GEOMETRY_2DM: polygon geometry of mesh cells, mirrored ghosts, normal
// distances, owned faces, extended stencils and the "_geo.txt" file.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "grid/geometry_2dm.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

namespace {

using qel::test::read_mesh;
using qel::test::TempDir;

class Geometry2dm : public ::testing::Test {
 protected:
  void TearDown() override { OUTPUT_DATA::out_geometry = false; }
  qel::test::DiagFileScope diag;
  TempDir dir;
};

TEST_F(Geometry2dm, SquareSplitAlongItsDiagonal) {
  const float h = 6.0f;
  read_mesh(dir, qel::test::mesh_two_triangles_text(h));
  using namespace GRID_DATA;
  const float r2 = std::sqrt(2.0f);
  EXPECT_FLOAT_EQ(areap(1), h * h / 2);
  EXPECT_FLOAT_EQ(areap(2), h * h / 2);
  EXPECT_FLOAT_EQ(x(1), 2 * h / 3);
  EXPECT_FLOAT_EQ(y(1), h / 3);
  EXPECT_FLOAT_EQ(x(2), h / 3);
  EXPECT_FLOAT_EQ(y(2), 2 * h / 3);
  EXPECT_FLOAT_EQ(zb(1), -2.0f);  // mean of -1, -2, -3
  EXPECT_FLOAT_EQ(zb(2), -8.0f / 3);
  // The diagonal: face 3 of triangle 1, face 1 of triangle 2.
  EXPECT_FLOAT_EQ(ds(3, 1), h * r2);
  EXPECT_NEAR(fnx(3, 1), -1 / r2, 1e-6);
  EXPECT_NEAR(fny(3, 1), 1 / r2, 1e-6);
  EXPECT_NEAR(fnx(1, 2), 1 / r2, 1e-6);
  EXPECT_NEAR(fny(1, 2), -1 / r2, 1e-6);
  EXPECT_NEAR(rpx(3, 1), 0.0f, 1e-6);
  EXPECT_NEAR(rpy(1, 2), 0.0f, 1e-6);
  EXPECT_NEAR(dn(3, 1), h * r2 / 3, 1e-5);
  EXPECT_NEAR(dn(1, 2), h * r2 / 3, 1e-5);
  EXPECT_NEAR(dsxy(3, 1), 3.0f, 1e-5);
  EXPECT_NEAR(dcc(3, 1), h * r2 / 3, 1e-5);
  EXPECT_FLOAT_EQ(areaavg, h * h / 2);
  EXPECT_FLOAT_EQ(areamin, h * h / 2);
  EXPECT_EQ(ncellpoly, 2);
  EXPECT_FALSE(qel::file_exists(dir.file("mesh_geo.txt")));  // only on request
}

TEST_F(Geometry2dm, SquaresGiveTheCartesianValues) {
  // Two unit squares side by side.
  read_mesh(dir, "E4Q 1 1 2 5 4\nE4Q 2 2 3 6 5\nND 1 0 0 1\nND 2 1 0 1\nND 3 2 0 1\n"
                 "ND 4 0 1 1\nND 5 1 1 1\nND 6 2 1 1\n");
  using namespace GRID_DATA;
  // Face 2 of square 1 (east) is face 4 of square 2.
  EXPECT_EQ(cell2cell(2, 1), 2);
  EXPECT_FLOAT_EQ(ds(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(dn(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(dsxy(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(fnx(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(rnx(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(rpx(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(rpy(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(dsx(4, 2), -1.0f);
  // The ghost below square 1 mirrors it across its bottom face: centre one
  // side length straight across, normal pointing back into the mesh.
  const int g = cell2cell(1, 1);
  ASSERT_GT(g, ncells);
  EXPECT_FLOAT_EQ(x(g), 0.5f);
  EXPECT_FLOAT_EQ(y(g), -0.5f);
  EXPECT_FLOAT_EQ(fnx(1, g), 0.0f);
  EXPECT_FLOAT_EQ(fny(1, g), 1.0f);
  EXPECT_FLOAT_EQ(rx(1, g), 0.0f);
  EXPECT_FLOAT_EQ(ry(1, g), 0.5f);
  EXPECT_FLOAT_EQ(areap(g), 1.0f);
  EXPECT_FLOAT_EQ(ds(1, g), 1.0f);
  EXPECT_FLOAT_EQ(dn(1, g), 1.0f);
  EXPECT_FLOAT_EQ(dn(1, 1), 1.0f);
}

// Invariants on a mesh of quads and triangles: closed cells, faces that lead
// back to themselves, each face owned once.
TEST_F(Geometry2dm, InvariantsOnAMixedMesh) {
  read_mesh(dir, qel::test::mesh_grid_text(5, 4, 10.0f));
  using namespace GRID_DATA;
  float total_area = 0.0f;
  for (int i = 1; i <= ncells; ++i) {
    float sx = 0.0f, sy = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      sx += dsx(k, i);
      sy += dsy(k, i);
      EXPECT_GT(rnx(k, i) * fnx(k, i) + rny(k, i) * fny(k, i), 0.0f) << "outward normal " << i << " " << k;
    }
    EXPECT_NEAR(sx, 0.0f, 1e-4) << i;
    EXPECT_NEAR(sy, 0.0f, 1e-4) << i;
    total_area += areap(i);
  }
  EXPECT_NEAR(total_area, 50.0f * 40.0f, 1e-2);
  std::set<std::pair<int, int>> owned;
  for (int i = 1; i <= ncells; ++i)
    for (int j = 1; j <= nface_own(i); ++j) owned.insert({face_own(j, i), i});
  int nfaces = 0;
  for (int i = 1; i <= ncellsd; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      const int kb = face_back(k, i);
      ASSERT_GE(n, 1);
      EXPECT_EQ(cell2cell(kb, n), i);
      EXPECT_EQ(face_back(kb, n), k);
      // The two sides see the same face from opposite sides.
      EXPECT_FLOAT_EQ(ds(kb, n), ds(k, i));
      EXPECT_NEAR(fnx(kb, n), -fnx(k, i), 1e-6);
      EXPECT_NEAR(dn(kb, n), dn(k, i), 1e-4);
      // Exactly one of the two entries of a face is owned.
      const bool mine = owned.count({k, i}) > 0;
      const bool theirs = owned.count({kb, n}) > 0;
      EXPECT_NE(mine, theirs) << i << " " << k;
      if (mine) {
        ++nfaces;
        EXPECT_EQ(i, std::min(i, n));
        EXPECT_LE(i, ncells);
      }
    }
  }
  EXPECT_EQ(static_cast<int>(owned.size()), nfaces);
  for (int g = ncells + 1; g <= ncellsd; ++g) EXPECT_EQ(nface_own(g), 0);
}

TEST_F(Geometry2dm, ExtendedStencils) {
  read_mesh(dir, qel::test::mesh_tri_quad_text());
  using namespace GRID_DATA;
  EXPECT_EQ(nmaxextcell, 12);
  auto ext = [](int i) {
    std::vector<int> v;
    for (int m = 1; m <= ncell_ext(i); ++m) v.push_back(cell_ext(m, i));
    return v;
  };
  EXPECT_EQ(ext(1), (std::vector<int>{2, 8, 9}));
  EXPECT_EQ(ext(2), (std::vector<int>{1, 5, 9}));
  EXPECT_EQ(ext(4), (std::vector<int>{8}));  // a ghost: the first node of its edge only
}

// A fan of 14 triangles gives each triangle 13 cells on its corners that are
// not its neighbours: the stencil widens, nothing is cut and nothing warned.
TEST_F(Geometry2dm, BusyCornersWidenTheStencil) {
  std::ostringstream s;
  const int n = 14;
  s << "ND 1 0 0 1\n";
  for (int k = 0; k < n; ++k)
    s << "ND " << k + 2 << ' ' << 10 * std::cos(6.283185307 * k / n) << ' ' << 10 * std::sin(6.283185307 * k / n)
      << " 1\n";
  for (int k = 0; k < n; ++k) s << "E3T " << k + 1 << " 1 " << k + 2 << ' ' << (k + 1) % n + 2 << '\n';
  qel::ConsoleCapture console;
  read_mesh(dir, s.str());
  EXPECT_EQ(GRID_DATA::nmaxextcell, 13);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(GRID_DATA::ncell_ext(i), 13) << i;
  EXPECT_EQ(console.text().find("WARNING"), std::string::npos);
}

TEST_F(Geometry2dm, GeometryFileLayout) {
  OUTPUT_DATA::out_geometry = true;
  read_mesh(dir, qel::test::mesh_two_triangles_text(6.0f));
  const std::string text = qel::test::read_file(dir.file("mesh_geo.txt"));
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // One line, then per cell three lines and one per face: 2 triangles, 4 ghosts.
  ASSERT_EQ(lines.size(), 1u + 2 * (3 + 3) + 4 * (3 + 1));
  EXPECT_EQ(lines[0], "            6           3");
  EXPECT_EQ(lines[1], "     i,       x,          y,        areap,   ncface");
  EXPECT_EQ(lines[2], "     1  4.0000E+00  2.0000E+00  1.8000E+01   3");
  EXPECT_EQ(lines[3],
            "         k, cell2cell,   fnx,      fny,        ds,        dsx,       dsy,      "
            "   rx,         ry,        rnx,        rny,        rpx,        rpy,         dsxy,       dn");
  // Face 1 of triangle 1: the bottom edge towards its wall ghost 3.
  EXPECT_EQ(lines[4],
            "         1       3     0.00000  -1.00000  6.0000E+00  0.0000E+00 -6.0000E+00 -1.0000E+00 -2.0000E+00"
            "  0.0000E+00 -2.0000E+00 -1.0000E+00  0.0000E+00  1.5000E+00  4.0000E+00");
  // The block of ghost 3: the mirror of triangle 1 below the bottom edge.
  EXPECT_EQ(lines[14], "     3  4.0000E+00 -2.0000E+00  1.8000E+01   1");
}

}  // namespace
