// interp_mesh.cpp - coefficient builders from meshes, polygons of cell
// centres and triangle meshes.
#include "grid/interp_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "grid/geom_primitives.h"
#include "grid/interp_cart.h"
#include "base/platform.h"
#include "base/text_format.h"

namespace {

// Prints one progress row: the percentage, then the four running counts in the order coincident,
// triangle, polygon, extrapolated. The widths 7 and 10 line up with the column titles that
// POLY2CART_COEF prints first, so the two have to change together.
void poly_progress(float percent, const int* counts) {
  qel::console_write_line(qel::text::fmt_f(percent, 7, 2) + qel::text::fmt_i(counts[0], 10) +
                          qel::text::fmt_i(counts[1], 10) + qel::text::fmt_i(counts[2], 10) +
                          qel::text::fmt_i(counts[3], 10));
}

// Triangle-mesh search shared by TRI2PTS_COEF and TRI2LIST_COEF: the first
// triangle holding (x, y), else the nearest node with the taper.
void triangle_mesh_entry(int ntri, int nnod, const qel::Array1<float>& xn, const qel::Array1<float>& yn,
                         const qel::Array2<int>& tri, const std::vector<float>* areas, float x, float y, float D,
                         int& count, int* nodes, float* w) {
  // Triangles are tried in number order and the first hit returns, so a point on an edge shared by
  // two triangles goes to the lower number if both tests accept it.
  for (int e = 1; e <= ntri; ++e) {
    const float xt[3] = {xn(tri(1, e)), xn(tri(2, e)), xn(tri(3, e))};
    const float yt[3] = {yn(tri(1, e)), yn(tri(2, e)), yn(tri(3, e))};
    const bool inside = areas ? POINT_IN_TRIANGLE(x, y, xt, yt, (*areas)[static_cast<std::size_t>(e)])
                              : POINT_IN_TRIANGLE(x, y, xt, yt);
    if (!inside) continue;
    TRIANGLE_WEIGHTS(x, y, xt, yt, w);
    count = 3;
    nodes[0] = tri(1, e);
    nodes[1] = tri(2, e);
    nodes[2] = tri(3, e);
    return;
  }
  using qel::interp::SumOrder;
  qel::interp::NearestPoint nearest;
  for (int q = 1; q <= nnod; ++q)
    nearest.offer(qel::interp::search_distance(x - xn(q), y - yn(q), 1e-15f, SumOrder::dx_first), q);
  // The count stays 0 although one node and one weight are set. This is how the callers' records
  // tell an extrapolated point from an interpolated one.
  count = 0;
  nodes[0] = nearest.i;
  w[0] = qel::interp::extrap_taper(nearest.dist, D);
}

}  // namespace

// Tries four placements for each Cartesian node, from the most exact to the fallback, and keeps
// the first that succeeds. The cell searches scan from number 1 for every node, so the cost grows
// with ni x nj times the number of cells.
void POLY2CART_COEF(int ncells, int ncellsd, int nmaxfaces, const qel::Array1<float>& x,
                    const qel::Array1<float>& y, const qel::Array1<int>& ncface, const qel::Array2<int>& cell2cell,
                    int nnodes, int nncellmax, const qel::Array1<int>& nncell, const qel::Array2<int>& node2cell,
                    int ni, int nj, float x0, float y0, float thetac, const qel::Array1<float>& xc,
                    const qel::Array1<float>& yc, float D, qel::Array3<int>& tel2cart_ind,
                    qel::Array3<float>& tel2cart_w) {
  using namespace qel::interp;
  (void)ncellsd;
  (void)nmaxfaces;
  // Only the elements in use are written below, so this clearing is what leaves zeros beyond the
  // count of each entry.
  tel2cart_ind.fill(0);
  tel2cart_w.fill(0.0f);
  qel::Array2<int> status(std::max(ni, 0), std::max(nj, 0));
  // Indexed by pass - 1, so the order here must follow the pass numbers 1 to 4 set in steps A to
  // D.
  int counts[4] = {0, 0, 0, 0};  // coincident, triangle, polygon, extrapolated
  const float ang = thetac * deg2rad;
  const float cs = std::cos(ang), sn = std::sin(ang);
  // Two cell centres closer than a tenth of the smallest cell's side are one point.
  const float eps = 0.1f * std::sqrt(GRID_DATA::areamin);
  // A neighbour number outside 1..ncells, such as a ghost cell, is no source; both the triangle
  // and the polygon search filter with this.
  auto active = [&](int c) { return c >= 1 && c <= ncells; };

  qel::console_write_line(" Percent   Matching  Interp.    Interp.   ");
  qel::console_write_line(" Complete   Points   Triangles  Polygons  Extrap.");

  // At least one element, so the buffers are never empty. They are filled without a bounds check,
  // so no node may have more active cells around it than nncellmax.
  const int cap = std::max(nncellmax, 1);
  std::vector<float> xp(static_cast<std::size_t>(cap)), yp(xp.size()), wp(xp.size());
  std::vector<int> cp(xp.size());
  // Widened before the multiplication, so a large grid does not overflow int.
  const long long total = static_cast<long long>(ni) * nj;

  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      // Running number of the node in loop order, from 1 to total. With nj = 100, node i = 2, j =
      // 3 is number 103. The row is printed before this node is placed, so its counts add up to k
      // - 1.
      const long long k = j + static_cast<long long>(i - 1) * nj;
      if (k % 5000 == 0) poly_progress(100.0f * static_cast<float>(k) / static_cast<float>(total), counts);
      // Turns the grid coordinates by thetac and shifts them to the origin. With thetac = 90, the
      // node xc = 2, yc = 1 lands at (x0 - 1, y0 + 2).
      const float xw = x0 + xc(i) * cs - yc(j) * sn;
      const float yw = y0 + xc(i) * sn + yc(j) * cs;
      // 0 means not placed yet. The loops of B and C test it in their conditions, so a hit in one
      // step ends that search and skips the later ones.
      int pass = 0;

      // A: on a cell centre.
      for (int c = 1; c <= ncells; ++c)
        if (std::fabs(x(c) - xw) < eps && std::fabs(y(c) - yw) < eps) {
          tel2cart_ind(0, i, j) = 1;
          tel2cart_ind(1, i, j) = c;
          tel2cart_w(1, i, j) = 1.0f;
          pass = 1;
          break;
        }
      // B: in a triangle of a cell centre and two consecutive face neighbours.
      for (int c = 1; c <= ncells && pass == 0; ++c) {
        const int nf = ncface(c);
        for (int f = 1; f <= nf; ++f) {
          const int a = cell2cell(f, c);
          // The last face pairs with the first to close the ring: a cell with four faces gives the
          // pairs (1,2), (2,3), (3,4) and (4,1).
          const int b = f == nf ? cell2cell(1, c) : cell2cell(f + 1, c);
          // Along the mesh boundary a neighbour may be inactive. That triangle is left out, and
          // the node may still be caught by the polygons of step C.
          if (!active(a) || !active(b)) continue;
          const float xt[3] = {x(c), x(a), x(b)};
          const float yt[3] = {y(c), y(a), y(b)};
          if (!POINT_IN_TRIANGLE(xw, yw, xt, yt)) continue;
          float w[3];
          TRIANGLE_WEIGHTS(xw, yw, xt, yt, w);
          tel2cart_ind(0, i, j) = 3;
          tel2cart_ind(1, i, j) = c;
          tel2cart_ind(2, i, j) = a;
          tel2cart_ind(3, i, j) = b;
          for (int e = 1; e <= 3; ++e) tel2cart_w(e, i, j) = w[e - 1];
          pass = 2;
          // Leaves only the face loop; the cell loop then stops because pass is no longer 0.
          break;
        }
      }
      // C: in the polygon of the active cell centres around a mesh node.
      for (int q = 1; q <= nnodes && pass == 0; ++q) {
        // Active cells are packed to the front of the buffers, so np can be smaller than
        // nncell(q). The order of node2cell is kept, and it becomes the order of the polygon's
        // corners.
        int np = 0;
        for (int e = 1; e <= nncell(q); ++e) {
          const int c = node2cell(e, q);
          if (!active(c)) continue;
          xp[static_cast<std::size_t>(np)] = x(c);
          yp[static_cast<std::size_t>(np)] = y(c);
          cp[static_cast<std::size_t>(np)] = c;
          ++np;
        }
        if (!POINT_IN_POLYGON(xw, yw, cap, np, xp.data(), yp.data())) continue;
        POLYGON_WEIGHTS(xw, yw, cap, np, xp.data(), yp.data(), wp.data());
        tel2cart_ind(0, i, j) = np;
        for (int e = 1; e <= np; ++e) {
          tel2cart_ind(e, i, j) = cp[static_cast<std::size_t>(e - 1)];
          tel2cart_w(e, i, j) = wp[static_cast<std::size_t>(e - 1)];
        }
        pass = 3;
      }
      // D: outside; the nearest cell with the taper of its distance.
      if (pass == 0) {
        NearestPoint nearest;
        for (int c = 1; c <= ncells; ++c)
          nearest.offer(search_distance(xw - x(c), yw - y(c), 1e-15f, SumOrder::dy_first), c);
        // The count is 1 here, not 0 as in the other builders, so the record alone does not mark
        // the node as extrapolated; only pass 4 in status and the counts do.
        tel2cart_ind(0, i, j) = 1;
        tel2cart_ind(1, i, j) = nearest.i;
        tel2cart_w(1, i, j) = extrap_taper(nearest.dist, D);
        pass = 4;
      }
      status(i, j) = pass;
      ++counts[pass - 1];
    }
  // The loop reports only at multiples of 5000, so this row gives the final counts whatever the
  // grid size.
  poly_progress(100.0f, counts);

  // Where each node was placed, for a look at the coverage of the two grids.
  qel::TextUnit unit;
  // The record is complete by now; if the file cannot be opened, only this listing is lost.
  if (unit.open(RUN_DATA::flow_path + "Poly2cart.xyz", qel::TextUnit::Mode::Write)) {
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        // Must stay the same transform as in the search loop, or the listed positions no longer
        // match their status.
        const float xw = x0 + xc(i) * cs - yc(j) * sn;
        const float yw = y0 + xc(i) * sn + yc(j) * cs;
        unit.write_line(qel::text::list_line({xw, yw, status(i, j)}));
      }
    unit.close();
  }
}

// Works in the grid's own frame, where cell boxes are parallel to the axes, and so turns each
// point into that frame first. Steps A to D run in order while count is negative.
void MESH2PTS_COEF(int ncells, int ncellsd, int /*nmaxfaces*/, float xorigin, float yorigin, float grid_angle,
                   const qel::Array1<float>& x, const qel::Array1<float>& y, const qel::Array1<float>& dx,
                   const qel::Array1<float>& dy, const qel::Array2<int>& cell2cell, const qel::Array2<int>& idirface,
                   const qel::Array1<int>& ncface, int m, const qel::Array1<float>& px, const qel::Array1<float>& py,
                   float D, qel::Array2<int>& ind, qel::Array2<float>& w) {
  using namespace qel::interp;
  const FlowGridRef g{ncells, ncellsd, x, y, dx, dy, cell2cell, idirface, ncface};
  // Depends on the grid only, so it is computed once and reused for every point.
  const std::vector<unsigned char> corner = flag_corner_cells(g);
  ind.fill(0);
  w.fill(0.0f);
  for (int t = 1; t <= m; ++t) {
    float xn, yn;
    world_to_frame(xorigin, yorigin, grid_angle, px(t), py(t), xn, yn);
    int cells[4] = {0, 0, 0, 0};
    float wt[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // -1 means unresolved. 0 cannot serve for that, as it is the valid result for an extrapolated
    // point.
    int count = -1;
    // A: on a cell centre.
    for (int c = 1; c <= ncells; ++c) {
      const float ddx = x(c) - xn, ddy = y(c) - yn;
      if (std::sqrt(ddx * ddx + 1e-15f + ddy * ddy) < 0.001f) {
        count = 1;
        cells[0] = c;
        wt[0] = 1.0f;
        break;
      }
    }
    // B: in a rectangle of four centres.
    if (count < 0 && rectangle_of_centres(g, corner, xn, yn, true, cells, wt)) count = 4;
    // C: the face triangles of the first cell whose box holds the point; when
    // none of them holds it the point is taken as outside.
    if (count < 0) {
      for (int c = 1; c <= ncells; ++c) {
        // Compares twice the offset with the full cell size. With dx = 10, an offset of 4 gives 8
        // and is inside, an offset of 6 gives 12 and is outside.
        if (2.0f * std::fabs(x(c) - xn) > dx(c) + 1e-5f || 2.0f * std::fabs(y(c) - yn) > dy(c) + 1e-5f) continue;
        if (face_triangle_of_cell(g, c, xn, yn, cells, wt)) {
          count = 3;
          wt[3] = 0.0f;
        }
        // Stands outside the if on purpose of the search order: the first box that holds the point
        // ends the loop even without a triangle, and count then stays -1 for step D.
        break;
      }
    }
    // D: outside; the nearest active cell.
    if (count < 0) {
      NearestPoint nearest;
      for (int c = 1; c <= ncells; ++c)
        nearest.offer(search_distance(x(c) - xn, y(c) - yn, 1e-15f, SumOrder::dx_first), c);
      count = 0;
      cells[0] = nearest.i;
      wt[0] = extrap_taper(nearest.dist, D);
    }
    ind(0, t) = count;
    // An extrapolated point has count 0 but still carries one source and its taper, hence at least
    // one pass.
    for (int e = 1; e <= std::max(count, 1); ++e) {
      ind(e, t) = cells[e - 1];
      w(e, t) = wt[e - 1];
    }
  }
}

void TRI2PTS_COEF(int ntri, int nnod, const qel::Array1<float>& xn, const qel::Array1<float>& yn,
                  const qel::Array2<int>& tri, int m, const qel::Array1<float>& px, const qel::Array1<float>& py,
                  float D, qel::Array2<int>& ind, qel::Array2<float>& w) {
  ind.fill(0);
  w.fill(0.0f);
  for (int t = 1; t <= m; ++t) {
    int count = 0;
    int nodes[3] = {0, 0, 0};
    float wt[3] = {0.0f, 0.0f, 0.0f};
    // Without a table of areas, the search uses the form of POINT_IN_TRIANGLE that takes only the
    // corners.
    triangle_mesh_entry(ntri, nnod, xn, yn, tri, nullptr, px(t), py(t), D, count, nodes, wt);
    ind(0, t) = count;
    for (int e = 1; e <= std::max(count, 1); ++e) {
      ind(e, t) = nodes[e - 1];
      w(e, t) = wt[e - 1];
    }
  }
}

void TRI2LIST_COEF(int ntri, int nnod, const qel::Array1<float>& xn, const qel::Array1<float>& yn,
                   const qel::Array2<int>& tri, int /*np*/, float x0, float y0, float theta,
                   const qel::Array1<float>& px, const qel::Array1<float>& py, float D, int m,
                   const qel::Array1<int>& list, qel::Array2<int>& ind, qel::Array2<float>& w) {
  ind.fill(0);
  w.fill(0.0f);
  // One extra element lets the table be indexed by the triangle number from 1; element 0 is
  // unused.
  std::vector<float> areas(static_cast<std::size_t>(std::max(ntri, 0)) + 1, 0.0f);
  for (int e = 1; e <= ntri; ++e) {
    const float xt[3] = {xn(tri(1, e)), xn(tri(2, e)), xn(tri(3, e))};
    const float yt[3] = {yn(tri(1, e)), yn(tri(2, e)), yn(tri(3, e))};
    areas[static_cast<std::size_t>(e)] = TRIANGLE_AREA(xt, yt);
  }
  for (int t = 1; t <= m; ++t) {
    float xw, yw;
    // list(t) picks the point, while the record is stored under t. A point listed twice therefore
    // gets two equal entries. The point is turned to world coordinates to match the mesh nodes.
    qel::interp::frame_to_world(x0, y0, theta, px(list(t)), py(list(t)), xw, yw);
    int count = 0;
    int nodes[3] = {0, 0, 0};
    float wt[3] = {0.0f, 0.0f, 0.0f};
    triangle_mesh_entry(ntri, nnod, xn, yn, tri, &areas, xw, yw, D, count, nodes, wt);
    ind(0, t) = count;
    for (int e = 1; e <= std::max(count, 1); ++e) {
      ind(e, t) = nodes[e - 1];
      w(e, t) = wt[e - 1];
    }
  }
}
