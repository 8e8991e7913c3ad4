// GRID_GEOMETRY_2DM - face geometry of a 2dm mesh of triangles and
// quadrilaterals. Runs once on the main thread during initialisation; the
// arrays are read-only afterwards.
#include "grid/geometry_2dm.h"

#include "grid/geometry_cart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "grid/geom_primitives.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"

namespace {

// Extended-stencil entries a cell holds at least; a mesh whose corner nodes
// gather more cells widens the stencils.
constexpr int kMinExtendedStencil = 12;

void allocate_outputs() {
  using namespace GRID_DATA;
  for (auto* a : {&x, &y, &areap, &zb, &dzbx, &dzby}) a->allocate(ncellsd);
  for (auto* a : {&zbk, &fnx, &fny, &ds, &dsx, &dsy, &rx, &ry, &rnx, &rny, &rpx, &rpy, &dcc, &dn, &dnx, &dny, &dsxy})
    a->allocate(nmaxfaces, ncellsd);
  nface_own.allocate(ncellsd);
  face_own.allocate(nmaxfaces, ncellsd);
}

// Area, centroid and per-face geometry of every active cell from its corners.
void active_cell_geometry() {
  using namespace GRID_DATA;
  std::vector<float> xc(static_cast<std::size_t>(nmaxfaces)), yc(static_cast<std::size_t>(nmaxfaces));
  for (int i = 1; i <= ncells; ++i) {
    const int n = ncface(i);
    float zsum = 0.0f;
    for (int m = 1; m <= n; ++m) {
      const int p = cell2node(m, i);
      xc[static_cast<std::size_t>(m - 1)] = xnode(p);
      yc[static_cast<std::size_t>(m - 1)] = ynode(p);
      zsum += znode(p);
    }
    zb(i) = zsum / static_cast<float>(n);
    POLYGON_CELL_GEOMETRY(nmaxfaces, n, xc.data(), yc.data(), areap(i), x(i), y(i), fnx.column(i), fny.column(i),
                          ds.column(i), dsx.column(i), dsy.column(i), rx.column(i), ry.column(i), rnx.column(i),
                          rny.column(i), rpx.column(i), rpy.column(i));
  }
}

// A ghost cell is the mirror image of its active cell across the shared face:
// same area and bed, centre reflected in the line of the face, and its one
// face the shared face seen from outside.
void ghost_cell_geometry() {
  using namespace GRID_DATA;
  for (int g = ncells + 1; g <= ncellsd; ++g) {
    const int n = cell2cell(1, g);
    const int kb = face_back(1, g);
    areap(g) = areap(n);
    zb(g) = zb(n);
    ds(1, g) = ds(kb, n);
    x(g) = x(n) + 2.0f * rnx(kb, n);
    y(g) = y(n) + 2.0f * rny(kb, n);
    rx(1, g) = (x(n) - x(g)) + rx(kb, n);
    ry(1, g) = (y(n) - y(g)) + ry(kb, n);
    fnx(1, g) = -fnx(kb, n);
    fny(1, g) = -fny(kb, n);
    rnx(1, g) = -rnx(kb, n);
    rny(1, g) = -rny(kb, n);
    dsx(1, g) = -dsx(kb, n);
    dsy(1, g) = -dsy(kb, n);
    rpx(1, g) = -rpx(kb, n);
    rpy(1, g) = -rpy(kb, n);
  }
}


// dn is the distance between the two centres along the face normal, the sum
// of the two normal offsets to the face; on aligned neighbours it is the
// Cartesian centre distance along the normal.
void normal_distances() {
  using namespace GRID_DATA;
  for (int i = 1; i <= ncellsd; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      const int kb = face_back(k, i);
      dn(k, i) = std::sqrt(rnx(k, i) * rnx(k, i) + rny(k, i) * rny(k, i)) +
                 std::sqrt(rnx(kb, n) * rnx(kb, n) + rny(kb, n) * rny(kb, n));
      dnx(k, i) = fnx(k, i) * dn(k, i);
      dny(k, i) = fny(k, i) * dn(k, i);
      const float ddx = x(i) - x(n);
      const float ddy = y(i) - y(n);
      dcc(k, i) = std::sqrt(ddx * ddx + ddy * ddy);
      dsxy(k, i) = ds(k, i) / dn(k, i);
    }
  }
}

// Every face is listed once: by the lower-numbered of two active cells, and
// by the active cell for a face towards a ghost.
void owned_faces() {
  using namespace GRID_DATA;
  qel::Array2<char> unclaimed(nmaxfaces, ncellsd);
  unclaimed.fill(1);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      if (!unclaimed(k, i)) continue;
      face_own(++nface_own(i), i) = k;
      unclaimed(face_back(k, i), cell2cell(k, i)) = 0;
    }
  }
}

// Walks the extended stencil of cell i: every cell on a corner node of i
// (for a ghost, on the first node of its edge) that is neither i nor a face
// neighbour of i. A cell reached through two corners is not tested twice: on
// a conforming mesh such a cell is a face neighbour.
template <class Visit>
void for_each_stencil_cell(int i, Visit visit) {
  using namespace GRID_DATA;
  for (int m = 1; m <= ncface(i); ++m) {
    const int p = cell2node(m, i);
    for (int j = 1; j <= nncell(p); ++j) {
      const int c = node2cell(j, p);
      if (c == i || c == 0) continue;
      bool neighbour = false;
      for (int k = 1; k <= ncface(i); ++k)
        if (cell2cell(k, i) == c) neighbour = true;
      if (!neighbour) visit(c);
    }
  }
}

void extended_stencils() {
  using namespace GRID_DATA;
  int widest = 0;
  for (int i = 1; i <= ncellsd; ++i) {
    int count = 0;
    for_each_stencil_cell(i, [&](int) { ++count; });
    widest = std::max(widest, count);
  }
  nmaxextcell = std::max(kMinExtendedStencil, widest);
  cell_ext.allocate(nmaxextcell, ncellsd);
  ncell_ext.allocate(ncellsd);
  for (int i = 1; i <= ncellsd; ++i) {
    bool full = false;
    for_each_stencil_cell(i, [&](int c) {
      if (full) return;
      if (ncell_ext(i) == nmaxextcell) {
        DIAG_WARNING("Reached limit for extended stencil");
        full = true;
        return;
      }
      cell_ext(++ncell_ext(i), i) = c;
    });
  }
}

// Scientific notation of the geometry file: 1PE12.4.
std::string sci(float v) { return qel::text::fmt_e(v, 12, 4, 1); }

void write_geometry_file() {
  using namespace GRID_DATA;
  const std::string name = std::string(qel::trim_right(RUN_DATA::flow_path)) +
                           std::string(qel::trim_right(RUN_DATA::flow_name)) + "_geo.txt";
  qel::TextUnit unit;
  if (!unit.open(name, qel::TextUnit::Mode::Write)) {
    DIAG_WARNING("Could not open file: " + name);
    return;
  }
  unit.write_line(qel::text::free_line({ncellsd, nmaxfaces}));
  for (int i = 1; i <= ncellsd; ++i) {
    unit.write_line("     i,       x,          y,        areap,   ncface");
    unit.write_line(qel::text::fmt_i(i, 6) + sci(x(i)) + sci(y(i)) + sci(areap(i)) + qel::text::fmt_i(ncface(i), 4));
    unit.write_line(
        std::string("         k, cell2cell,   fnx,      fny,        ds,        dsx,       dsy,      ") +
        "   rx,         ry,        rnx,        rny,        rpx,        rpy,         dsxy,       dn");
    for (int k = 1; k <= ncface(i); ++k) {
      std::string line = qel::text::fmt_x(8) + qel::text::fmt_i(k, 2) + qel::text::fmt_i(cell2cell(k, i), 8) +
                         qel::text::fmt_x(2) + qel::text::fmt_f(fnx(k, i), 10, 5) + qel::text::fmt_f(fny(k, i), 10, 5);
      for (const auto* a : {&ds, &dsx, &dsy, &rx, &ry, &rnx, &rny, &rpx, &rpy, &dsxy, &dn}) line += sci((*a)(k, i));
      unit.write_line(line);
    }
  }
  unit.close();
}

}  // namespace

void GRID_GEOMETRY_2DM() {
  using namespace GRID_DATA;
  allocate_outputs();
  active_cell_geometry();
  ghost_cell_geometry();
  qel::grid_area_statistics();
  normal_distances();
  // Every active cell of a mesh is a polygon cell for the face weights and
  // the cell-to-face interpolation.
  ncellpoly = ncells;
  owned_faces();
  extended_stencils();
  if (OUTPUT_DATA::out_geometry) write_geometry_file();
}
