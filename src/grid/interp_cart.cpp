// interp_cart.cpp - coefficient builders and appliers between the flow grid
// and a Cartesian grid of nodes.
#include "grid/interp_cart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "grid/geom_primitives.h"
#include "base/platform.h"
#include "base/text_format.h"

namespace qel::interp {

// The weight falls along half a cosine wave from 1 at d = 0 to 0 at d = D, without a kink at
// either end. With D = 100, d = 25 gives about 0.85 and d = 50 gives 0.5. The min holds every
// distance beyond D at 0; without it the cosine would rise again.
float extrap_taper(float d, float D) {
  if (!(D > 0.0f)) return 0.0f;  // no extrapolation distance: nothing is carried outside
  constexpr float pi = 3.14159265f;
  return 0.5f + 0.5f * std::cos(pi * std::min(d, D) / D);
}

// Turns the local point by theta degrees counterclockwise and then adds the origin. With theta =
// 90 the local point (1, 0) lands at (x0, y0 + 1).
void frame_to_world(float x0, float y0, float theta, float xl, float yl, float& xw, float& yw) {
  const float ang = theta * deg2rad;
  const float cs = std::cos(ang), sn = std::sin(ang);
  xw = x0 + xl * cs - yl * sn;
  yw = y0 + xl * sn + yl * cs;
}

// The inverse of frame_to_world for the same origin and angle: the origin is subtracted first,
// then the transposed rotation is applied. With theta = 90 the world point (x0, y0 + 1) comes back
// as (1, 0). Builders chain the two to pass from one grid's axes to the other's.
void world_to_frame(float x0, float y0, float theta, float xw, float yw, float& xl, float& yl) {
  const float ang = theta * deg2rad;
  const float cs = std::cos(ang), sn = std::sin(ang);
  const float delx = xw - x0, dely = yw - y0;
  xl = delx * cs + dely * sn;
  yl = -delx * sn + dely * cs;
}

namespace {

// A side split between two smaller neighbours has two faces of the same direction, so a result of
// 1 means the side is whole and 0 that the cell has no face there.
int faces_with_direction(const FlowGridRef& g, int c, int dir) {
  int count = 0;
  for (int k = 1; k <= g.ncface(c); ++k)
    if (g.idirface(k, c) == dir) ++count;
  return count;
}

// Active cells are numbered 1 to ncells and ghost cells follow up to ncellsd, so this refuses
// ghosts as well as the 0 of an absent neighbour.
bool is_active(const FlowGridRef& g, int c) { return c >= 1 && c <= g.ncells; }

}  // namespace

// Marks the cells that can be the lower left corner of a rectangle of four centres: one north
// face, one east face, and an east neighbour with one north face of its own. The result is indexed
// by cell number, with element 0 unused. Whether the other three cells are active is left to
// rectangle_of_centres.
std::vector<unsigned char> flag_corner_cells(const FlowGridRef& g) {
  std::vector<unsigned char> corner(static_cast<std::size_t>(std::max(g.ncellsd, 0)) + 1, 0);
  for (int c = 1; c <= g.ncells; ++c) {
    if (faces_with_direction(g, c, 1) != 1 || faces_with_direction(g, c, 2) != 1) continue;
    if (g.ncface(c) < 2) continue;
    // Slots 1 and 2 are read as the north and the east neighbour. This holds only while the faces
    // of a cell are stored north first and east next; another face order would pair the wrong
    // cells.
    const int e = g.cell2cell(2, c);
    if (e <= 0) continue;
    if (faces_with_direction(g, e, 1) != 1) continue;
    if (g.ncface(e) < 1 || g.cell2cell(1, e) <= 0) continue;
    corner[static_cast<std::size_t>(c)] = 1;
  }
  return corner;
}

// Takes the first marked cell, in cell order, whose rectangle holds the point and returns bilinear
// weights. The corners are listed counterclockwise from the lower left: c, east, north-east,
// north. cells and w are written only on success, so a caller may try another method after false.
bool rectangle_of_centres(const FlowGridRef& g, const std::vector<unsigned char>& corner, float xn, float yn,
                          bool widened, int* cells, float* w) {
  constexpr float tol = 1e-15f;
  for (int c = 1; c <= g.ncells; ++c) {
    if (!corner[static_cast<std::size_t>(c)]) continue;
    const int e = g.cell2cell(2, c);
    const int nb = g.cell2cell(1, c);
    if (!is_active(g, e) || !is_active(g, nb)) continue;
    // The fourth corner is reached by going east and then north. It supplies a value only: the
    // extent of the rectangle comes from c, its east and its north neighbour.
    const int ne = g.cell2cell(1, e);
    if (!is_active(g, ne)) continue;
    bool inside;
    if (widened)
      inside = g.x(c) <= xn + tol && g.y(c) <= yn + tol && g.x(e) >= xn - tol && g.y(nb) >= yn - tol;
    else
      inside = g.x(c) <= xn && xn <= g.x(e) && g.y(c) <= yn && yn <= g.y(nb);
    if (!inside) continue;
    float t = (xn - g.x(c)) / (g.x(e) - g.x(c));
    float s = (yn - g.y(c)) / (g.y(nb) - g.y(c));
    // With the exact test t and s are held to 0..1, so no weight can be negative. The widened test
    // leaves them as computed; the four weights still add up to 1.
    if (!widened) {
      t = std::clamp(t, 0.0f, 1.0f);
      s = std::clamp(s, 0.0f, 1.0f);
    }
    cells[0] = c;
    cells[1] = e;
    cells[2] = ne;
    cells[3] = nb;
    // For t = 0.25 and s = 0.5 the weights are 0.375, 0.125, 0.125 and 0.375, in the order of
    // cells.
    w[0] = (1.0f - t) * (1.0f - s);
    w[1] = t * (1.0f - s);
    w[2] = t * s;
    w[3] = (1.0f - t) * s;
    return true;
  }
  return false;
}

// Splits the surroundings of the cell into a fan of triangles, each made of its centre and the
// centres of two neighbours in successive face slots. Successive slots must therefore lie next to
// each other around the cell. The first triangle holding the point wins, and cells and w stay
// untouched when none does.
bool face_triangle_of_cell(const FlowGridRef& g, int c, float xn, float yn, int* cells, float* w) {
  const int nf = g.ncface(c);
  for (int k = 1; k <= nf; ++k) {
    const int a = g.cell2cell(k, c);
    // The last face is paired with the first to close the fan: four faces give the pairs 1-2, 2-3,
    // 3-4 and 4-1.
    const int b = k == nf ? g.cell2cell(1, c) : g.cell2cell(k + 1, c);
    if (!is_active(g, a) || !is_active(g, b)) continue;
    const float xt[3] = {g.x(c), g.x(a), g.x(b)};
    const float yt[3] = {g.y(c), g.y(a), g.y(b)};
    if (!POINT_IN_TRIANGLE(xn, yn, xt, yt)) continue;
    TRIANGLE_WEIGHTS(xn, yn, xt, yt, w);
    // The cells are listed in the order in which the corners went to TRIANGLE_WEIGHTS, so that w
    // and cells correspond.
    cells[0] = c;
    cells[1] = a;
    cells[2] = b;
    return true;
  }
  return false;
}

// A plain scan over cells lo to hi, which lets the same routine search the active cells or the
// ghost cells alone. The distance goes back through dist because the taper outside the grid is
// computed from it.
int nearest_cell(const FlowGridRef& g, int lo, int hi, float xn, float yn, float& dist) {
  NearestPoint nearest;
  for (int c = lo; c <= hi; ++c)
    nearest.offer(search_distance(g.x(c) - xn, g.y(c) - yn, 1e-15f, SumOrder::dx_first), c);
  dist = nearest.dist;
  return nearest.i;
}

}  // namespace qel::interp

namespace {

using qel::interp::FlowGridRef;

void write_progress(float percent) {
  qel::console_write_line("  Percent complete: " + qel::text::fmt_f(percent, 6, 2));
}

// An empty total counts as finished, which also avoids dividing by zero.
float percent_of(long long k, long long total) {
  return total > 0 ? 100.0f * static_cast<float>(k) / static_cast<float>(total) : 100.0f;
}

// Which flow-to-points variant the shared passes follow.
enum class FlowPassRules { Cartesian, Points };

// Passes A to C of the flow-to-point builders: the point within the flow
// grid's cell centres. Writes count and up to four cells and weights.
bool flow_point_inside(const FlowGridRef& g, const std::vector<unsigned char>& corner, FlowPassRules rules, float xn,
                       float yn, int& count, int* cells, float* w) {
  using namespace qel::interp;
  // A: the point on a cell centre.
  for (int c = 1; c <= g.ncells; ++c) {
    bool hit;
    // The Cartesian rule scales with the cell: a 50 m wide cell catches points up to 0.5 m from
    // its centre in x. The other rule uses one fixed radius of 0.001 for every cell size. A hit
    // needs no neighbours, so it also works in cells that have no active ones.
    if (rules == FlowPassRules::Cartesian) {
      hit = std::fabs(g.x(c) - xn) <= 0.01f * g.dx(c) && std::fabs(g.y(c) - yn) <= 0.01f * g.dy(c);
    } else {
      const float ddx = g.x(c) - xn, ddy = g.y(c) - yn;
      hit = std::sqrt(ddx * ddx + 1e-15f + ddy * ddy) < 0.001f;
    }
    if (hit) {
      count = 1;
      cells[0] = c;
      w[0] = 1.0f;
      return true;
    }
  }
  // B: in the rectangle of four centres.
  if (rectangle_of_centres(g, corner, xn, yn, rules == FlowPassRules::Points, cells, w)) {
    count = 4;
    return true;
  }
  // C: in a triangle of a cell centre and two face neighbours, for the cells
  // whose own box (with a small margin) holds the point.
  for (int c = 1; c <= g.ncells; ++c) {
    if (2.0f * std::fabs(g.x(c) - xn) > g.dx(c) + 1e-5f) continue;
    if (2.0f * std::fabs(g.y(c) - yn) > g.dy(c) + 1e-5f) continue;
    // A cell whose box holds the point can still fail here when the neighbours on that side are
    // not active; the search then goes on with the remaining cells.
    if (face_triangle_of_cell(g, c, xn, yn, cells, w)) {
      count = 3;
      return true;
    }
  }
  // Nothing has been written to count, cells or w at this point, so the caller can fill in its own
  // entry.
  return false;
}

// Whether cell c has an active neighbour across a face of direction dir
// (1 north, 2 east, 3 south, 4 west).
bool has_active_neighbour(const FlowGridRef& g, int c, int dir) {
  // One active neighbour is enough on a split side. A side whose faces lead only to ghost cells,
  // or to no cell, counts as closed.
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int nb = g.cell2cell(k, c);
    if (g.idirface(k, c) == dir && nb >= 1 && nb <= g.ncells) return true;
  }
  return false;
}

// Passes A to D of the flow-to-point builders for one point (xn, yn) in local
// flow coordinates. Writes count and up to four cells and weights.
void flow_point_entry(const FlowGridRef& g, const std::vector<unsigned char>& corner,
                      const std::vector<unsigned char>& on_open_bnd, FlowPassRules rules, float xn, float yn,
                      float D, int& count, int* cells, float* w) {
  using namespace qel::interp;
  if (flow_point_inside(g, corner, rules, xn, yn, count, cells, w)) return;
  // D: outside the flow grid.
  float d = 0.0f;
  const int nearest = nearest_cell(g, 1, g.ncells, xn, yn, d);
  cells[0] = nearest;
  // The order of the tests matters: under the Points rules the flag vector is empty and must not
  // be indexed, and a nearest cell of 0 has no flag to look up. A count of 0 tells the appliers
  // that slot 1 holds a cell to extrapolate from, with the taper as its weight.
  if (rules == FlowPassRules::Points || (nearest > 0 && on_open_bnd[static_cast<std::size_t>(nearest)])) {
    count = 0;
    w[0] = extrap_taper(d, D);
    return;
  }
  // A point over the nearest cell itself, between its centre and a closed
  // side, lies over that cell's water, not outside the grid: it takes the
  // values on the line of the outermost centres, moved onto it across that
  // side (a level left to the ghost cells' side would stand apart from the
  // water beside it).
  if (nearest > 0 && 2.0f * std::fabs(g.x(nearest) - xn) <= g.dx(nearest) + 1e-5f &&
      2.0f * std::fabs(g.y(nearest) - yn) <= g.dy(nearest) + 1e-5f) {
    // Each coordinate is moved separately, and only towards a side without an active neighbour.
    // Take a 100 m cell centred at (50, 50) with nothing active to the east: the point (80, 60)
    // becomes (50, 60), on the line towards the north neighbour. If the north is closed too, both
    // coordinates become 50 and pass A returns the cell alone with weight 1.
    float xs = xn, ys = yn;
    if (xn > g.x(nearest) && !has_active_neighbour(g, nearest, 2)) xs = g.x(nearest);
    if (xn < g.x(nearest) && !has_active_neighbour(g, nearest, 4)) xs = g.x(nearest);
    if (yn > g.y(nearest) && !has_active_neighbour(g, nearest, 1)) ys = g.y(nearest);
    if (yn < g.y(nearest) && !has_active_neighbour(g, nearest, 3)) ys = g.y(nearest);
    // The passes are repeated only if the point has moved, since they have already failed for the
    // original position.
    if ((xs != xn || ys != yn) && flow_point_inside(g, corner, rules, xs, ys, count, cells, w)) return;
    cells[0] = nearest;
  }
  // Away from an open boundary the nearest ghost cell stands for the outside.
  const int ghost = nearest_cell(g, g.ncells + 1, g.ncellsd, xn, yn, d);
  // Here -1 marks an entry that refers to a ghost cell. INTERP_SCAL_TEL2CART and
  // INTERP_VEC_TEL2CART act on counts of 0 and above, so such nodes keep the value they had.
  count = -1;
  cells[0] = ghost;
  w[0] = extrap_taper(d, D);
}

// Flag per cell 1..ncellsd: the cell lies on an open-boundary string.
std::vector<unsigned char> open_boundary_cells(int ncellsd, int n_open_bnd, const qel::Array1<open_bnd_rec>& open_bnd) {
  // Indexed by cell number, with element 0 unused. Cell numbers outside 1 to ncellsd in a string
  // are passed over, and a cell listed twice is simply marked again.
  std::vector<unsigned char> flag(static_cast<std::size_t>(std::max(ncellsd, 0)) + 1, 0);
  for (int b = 1; b <= n_open_bnd; ++b) {
    const open_bnd_rec& rec = open_bnd(b);
    for (int k = 1; k <= rec.nbcells; ++k) {
      const int c = rec.cells(k);
      if (c >= 1 && c <= ncellsd) flag[static_cast<std::size_t>(c)] = 1;
    }
  }
  return flag;
}

// The outside option for a target with previous value `prev`, source value s,
// source mask and weight w. Returns false when the target stays unchanged.
inline bool outside_value(int outside_opt, bool source_valid, float s, float w, float prev, float fill, float& out) {
  // An invalid source gives the fill value for every positive option, since it is tested before
  // the option itself. For w = 0.25, s = 2 and prev = 1, option 1 gives 0.5 (fading to zero),
  // option 2 gives 1.25 (fading to the previous value) and option 3 gives 2.
  if (outside_opt <= 0) return false;
  if (!source_valid) {
    out = fill;
    return true;
  }
  switch (outside_opt) {
    case 1: out = w * s; return true;
    case 2: out = (1.0f - w) * prev + w * s; return true;
    case 3: out = s; return true;
    default: return false;
  }
}

// Builds the Cartesian-to-flow record from targets already in the Cartesian
// grid's own axes (xq, yq)(1..nd).
void cart_to_flow_entries(int ni, int nj, const qel::Array1<float>& xc, const qel::Array1<float>& yc,
                          const qel::Array1<float>& dxc, const qel::Array1<float>& dyc, int n,
                          const std::vector<float>& xq, const std::vector<float>& yq, float D, int progress_every,
                          bool last_line, qel::Array2<int>& ind, qel::Array2<float>& w) {
  // Clearing first leaves the columns beyond n as zero entries instead of values from an earlier
  // build.
  ind.fill(0);
  w.fill(0.0f);
  for (int c = 1; c <= n; ++c) {
    if (c % progress_every == 0) write_progress(percent_of(c, n));
    const float xp = xq[static_cast<std::size_t>(c)], yp = yq[static_cast<std::size_t>(c)];
    // Stores one node with the whole weight in slot 1. The other weights must be zero because the
    // appliers run over four nodes for every inside entry.
    auto set_node = [&](int i, int j, float w1) {
      ind(1, c) = i;
      ind(2, c) = j;
      w(1, c) = w1;
      w(2, c) = w(3, c) = w(4, c) = 0.0f;
    };
    // A break leaves only the inner loop, so done also has to stop the outer loop and hold back
    // the later passes.
    bool done = false;
    // A: on a node.
    for (int i = 1; i <= ni && !done; ++i)
      for (int j = 1; j <= nj; ++j) {
        const float ddx = xp - xc(i), ddy = yp - yc(j);
        if (std::sqrt(ddy * ddy + ddx * ddx + 1e-15f) < 0.001f) {
          set_node(i, j, 1.0f);
          done = true;
          break;
        }
      }
    // B: in a Cartesian cell, bilinear.
    for (int i = 1; i <= ni - 1 && !done; ++i)
      for (int j = 1; j <= nj - 1; ++j) {
        // The test can hold only where xc and yc increase with their index. Both ends are
        // included, so a point on a shared edge goes to the cell with the lower index.
        if (!(xc(i) <= xp && xp <= xc(i + 1) && yc(j) <= yp && yp <= yc(j + 1))) continue;
        // Between nodes at 100 and 200 a point at 125 gives t = 0.25. The record keeps just the
        // lower left node (i, j); the appliers rebuild the other three in the order of these
        // weights.
        const float t = std::clamp((xp - xc(i)) / (xc(i + 1) - xc(i)), 0.0f, 1.0f);
        const float s = std::clamp((yp - yc(j)) / (yc(j + 1) - yc(j)), 0.0f, 1.0f);
        ind(1, c) = i;
        ind(2, c) = j;
        w(1, c) = (1.0f - t) * (1.0f - s);
        w(2, c) = t * (1.0f - s);
        w(3, c) = t * s;
        w(4, c) = (1.0f - t) * s;
        done = true;
        break;
      }
    // C: within half a node width of a node.
    for (int i = 1; i <= ni && !done; ++i)
      for (int j = 1; j <= nj; ++j) {
        // This catches points just beyond the outermost nodes. With an edge node at 0 and a width
        // of 100, a point at -40 takes that node's value in full, without any taper.
        if (2.0f * std::fabs(xp - xc(i)) <= dxc(i) && 2.0f * std::fabs(yp - yc(j)) <= dyc(j)) {
          set_node(i, j, 1.0f);
          done = true;
          break;
        }
      }
    if (done) continue;
    // D: outside; the nearest edge node, columns 1 and ni before rows 1 and nj.
    float best = 1e25f;
    // With no nodes at all, bi and bj stay 0 and the entry becomes (0, 0) with weight 0, which the
    // appliers treat as an outside entry without a valid source.
    int bi = 0, bj = 0;
    auto try_node = [&](int i, int j) {
      const float ddx = xp - xc(i), ddy = yp - yc(j);
      const float d = std::sqrt(ddx * ddx + 1e-15f + ddy * ddy);
      // The strict comparison keeps the first of equally near nodes, so trying the corner nodes a
      // second time changes nothing.
      if (d < best) {
        best = d;
        bi = i;
        bj = j;
      }
    };
    if (ni >= 1 && nj >= 1) {
      for (const int i : {1, ni})
        for (int j = 1; j <= nj; ++j) try_node(i, j);
      for (int i = 1; i <= ni; ++i)
        for (const int j : {1, nj}) try_node(i, j);
    }
    // The negative sign marks an outside entry: nearest node (1, 7) is stored as (-1, -7), and the
    // appliers turn the sign back before reading the node.
    set_node(-bi, -bj, qel::interp::extrap_taper(best, D));
  }
  if (last_line) write_progress(100.0f);
}

}  // namespace

// Each node goes from its own axes to world coordinates and on to the flow grid's axes, where
// flow_point_entry finds its cells. Index 0 of tel2cart_ind holds the kind of entry: 1, 3 or 4
// cells to average, 0 for extrapolation from an active cell, -1 for a ghost cell. Cells and
// weights follow from index 1.
void TEL2CART_COEF(int ncells, int ncellsd, int /*nmaxfaces*/, float xorigin, float yorigin, float grid_angle,
                   const qel::Array1<float>& x, const qel::Array1<float>& y, const qel::Array1<float>& dx,
                   const qel::Array1<float>& dy, const qel::Array2<int>& cell2cell, const qel::Array2<int>& idirface,
                   const qel::Array1<int>& ncface, int ni, int nj, float x0, float y0, float thetac,
                   const qel::Array1<float>& xc, const qel::Array1<float>& yc, float D, int n_open_bnd,
                   const qel::Array1<open_bnd_rec>& open_bnd, qel::Array3<int>& tel2cart_ind,
                   qel::Array3<float>& tel2cart_w) {
  using namespace qel::interp;
  const FlowGridRef g{ncells, ncellsd, x, y, dx, dy, cell2cell, idirface, ncface};

  // Every node in local flow coordinates, once.
  std::vector<float> xn(static_cast<std::size_t>(ni) * nj), yn(xn.size());
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      float xw, yw;
      frame_to_world(x0, y0, thetac, xc(i), yc(j), xw, yw);
      // The nodes are numbered with j running fastest, and k - 1 in the loop below must give the
      // same position: with nj = 10, node (3, 4) has p = 23 and k = 24.
      const std::size_t p = static_cast<std::size_t>(i - 1) * nj + static_cast<std::size_t>(j - 1);
      world_to_frame(xorigin, yorigin, grid_angle, xw, yw, xn[p], yn[p]);
    }
  const std::vector<unsigned char> corner = flag_corner_cells(g);
  const std::vector<unsigned char> on_open_bnd = open_boundary_cells(ncellsd, n_open_bnd, open_bnd);

  tel2cart_ind.fill(0);
  tel2cart_w.fill(0.0f);
  const long long total = static_cast<long long>(ni) * nj;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const long long k = j + static_cast<long long>(i - 1) * nj;
      if (k % 50000 == 0) write_progress(percent_of(k, total));
      const std::size_t p = static_cast<std::size_t>(k - 1);
      int count = 0;
      int cells[4] = {0, 0, 0, 0};
      float w[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      flow_point_entry(g, corner, on_open_bnd, FlowPassRules::Cartesian, xn[p], yn[p], D, count, cells, w);
      tel2cart_ind(0, i, j) = count;
      // Entries of kind 0 and -1 also carry one cell and its taper weight, which would be lost if
      // the count itself were the loop limit.
      const int stored = count == 1 || count == 3 || count == 4 ? count : 1;
      for (int e = 1; e <= stored; ++e) {
        tel2cart_ind(e, i, j) = cells[e - 1];
        tel2cart_w(e, i, j) = w[e - 1];
      }
    }
  write_progress(100.0f);
}

// Column t of ind and w belongs to point list(t), not to point t, so whoever applies the record
// needs the same list in the same order.
void TEL2PTS_COEF(int ncells, int ncellsd, int /*nmaxfaces*/, float xorigin, float yorigin, float grid_angle,
                  const qel::Array1<float>& x, const qel::Array1<float>& y, const qel::Array1<float>& dx,
                  const qel::Array1<float>& dy, const qel::Array2<int>& cell2cell, const qel::Array2<int>& idirface,
                  const qel::Array1<int>& ncface, int /*np1*/, int /*np2*/, float x0p, float y0p, float thetap,
                  const qel::Array1<float>& xp, const qel::Array1<float>& yp, float D, int m,
                  const qel::Array1<int>& list, qel::Array2<int>& ind, qel::Array2<float>& w) {
  using namespace qel::interp;
  const FlowGridRef g{ncells, ncellsd, x, y, dx, dy, cell2cell, idirface, ncface};
  const std::vector<unsigned char> corner = flag_corner_cells(g);
  // It can stay empty because the Points rules settle every outside point before the flags are
  // looked at. For the same reason count cannot be -1 here.
  const std::vector<unsigned char> no_boundary;
  ind.fill(0);
  w.fill(0.0f);
  for (int t = 1; t <= m; ++t) {
    float xw, yw, xn, yn;
    frame_to_world(x0p, y0p, thetap, xp(list(t)), yp(list(t)), xw, yw);
    world_to_frame(xorigin, yorigin, grid_angle, xw, yw, xn, yn);
    int count = 0;
    int cells[4] = {0, 0, 0, 0};
    float wt[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    flow_point_entry(g, corner, no_boundary, FlowPassRules::Points, xn, yn, D, count, cells, wt);
    ind(0, t) = count;
    const int stored = std::max(count, 1);
    for (int e = 1; e <= stored; ++e) {
      ind(e, t) = cells[e - 1];
      w(e, t) = wt[e - 1];
    }
  }
}

// The reverse direction: flow cell centres are carried through world coordinates into the
// Cartesian grid's axes. All nd positions are converted, but records are built for the first
// min(n, nd) cells only.
void CART2TEL_COEF(int ni, int nj, float x0, float y0, float thetac, const qel::Array1<float>& xc,
                   const qel::Array1<float>& yc, const qel::Array1<float>& dxc, const qel::Array1<float>& dyc, int n,
                   int nd, float xorigin, float yorigin, float grid_angle, const qel::Array1<float>& x,
                   const qel::Array1<float>& y, float D, qel::Array2<int>& cart2tel_ind,
                   qel::Array2<float>& cart2tel_w) {
  using namespace qel::interp;
  std::vector<float> xq(static_cast<std::size_t>(std::max(nd, 0)) + 1), yq(xq.size());
  for (int c = 1; c <= nd; ++c) {
    float xw, yw;
    frame_to_world(xorigin, yorigin, grid_angle, x(c), y(c), xw, yw);
    world_to_frame(x0, y0, thetac, xw, yw, xq[static_cast<std::size_t>(c)], yq[static_cast<std::size_t>(c)]);
  }
  cart_to_flow_entries(ni, nj, xc, yc, dxc, dyc, std::min(n, nd), xq, yq, D, 10000, true, cart2tel_ind,
                       cart2tel_w);
}

// The cell coordinates are taken as world coordinates, so a single transformation is enough. Note
// that nd comes before n here, the reverse of CART2TEL_COEF; both are int, and an exchange would
// compile.
void CART2TEL_COEF_CURV(int ni, int nj, float x0, float y0, float thetac, const qel::Array1<float>& xc,
                        const qel::Array1<float>& yc, const qel::Array1<float>& dxc, const qel::Array1<float>& dyc,
                        int nd, int n, const qel::Array1<float>& x, const qel::Array1<float>& y, float D,
                        qel::Array2<int>& cart2tel_ind, qel::Array2<float>& cart2tel_w) {
  using namespace qel::interp;
  std::vector<float> xq(static_cast<std::size_t>(std::max(nd, 0)) + 1), yq(xq.size());
  for (int c = 1; c <= nd; ++c)
    world_to_frame(x0, y0, thetac, x(c), y(c), xq[static_cast<std::size_t>(c)], yq[static_cast<std::size_t>(c)]);
  cart_to_flow_entries(ni, nj, xc, yc, dxc, dyc, std::min(n, nd), xq, yq, D, 2000, false, cart2tel_ind,
                       cart2tel_w);
}

// ---- Appliers ----

void INTERP_SCAL_TEL2CART(int ncellsd, const qel::Array1<float>& phi, const qel::Array1<int>& mask, int ni, int nj,
                          const qel::Array3<int>& tel2cart_ind, const qel::Array3<float>& tel2cart_w,
                          qel::Array2<float>& out, float fill, int outside_opt) {
  // The range is tested before the mask, so a cell number of 0 does not index the array.
  auto valid = [&](int c) { return c >= 1 && c <= ncellsd && mask(c) == 1; };
#pragma omp parallel for schedule(static)
  // The threads need no locking: each iteration writes only its own out(i, j) and otherwise reads
  // shared input.
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int n = tel2cart_ind(0, i, j);
      if (n >= 1) {
        float sum = 0.0f, wsum = 0.0f;
        for (int k = 1; k <= n; ++k) {
          const int c = tel2cart_ind(k, i, j);
          if (!valid(c)) continue;
          sum += tel2cart_w(k, i, j) * phi(c);
          wsum += tel2cart_w(k, i, j);
        }
        // Dividing by the weight actually used makes up for masked cells. With weights 0.5, 0.3
        // and 0.2, the first cell masked and values 10 and 20 in the others, the sum is 7 over
        // 0.5, which gives 14. If hardly any weight is left, the node gets the fill value.
        out(i, j) = wsum > 1e-6f ? sum / wsum : fill;
      } else if (n == 0) {
        const int c = tel2cart_ind(1, i, j);
        const bool ok = valid(c);
        float value;
        if (outside_value(outside_opt, ok, ok ? phi(c) : 0.0f, tel2cart_w(1, i, j), out(i, j), fill, value))
          out(i, j) = value;
      }
    }
}

void INTERP_VEC_TEL2CART(int ncellsd, const qel::Array1<float>& u, const qel::Array1<float>& v,
                         const qel::Array1<int>& mask, int ni, int nj, const qel::Array3<int>& tel2cart_ind,
                         const qel::Array3<float>& tel2cart_w, qel::Array2<float>& uout, qel::Array2<float>& vout,
                         float fill, int outside_opt) {
  auto valid = [&](int c) { return c >= 1 && c <= ncellsd && mask(c) == 1; };
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int n = tel2cart_ind(0, i, j);
      if (n >= 1) {
        // The components are averaged as they stand, without being turned from one grid's axes to
        // the other's. They share one weight sum because they share one mask.
        float usum = 0.0f, vsum = 0.0f, wsum = 0.0f;
        for (int k = 1; k <= n; ++k) {
          const int c = tel2cart_ind(k, i, j);
          if (!valid(c)) continue;
          usum += tel2cart_w(k, i, j) * u(c);
          vsum += tel2cart_w(k, i, j) * v(c);
          wsum += tel2cart_w(k, i, j);
        }
        if (wsum > 1e-6f) {
          uout(i, j) = usum / wsum;
          vout(i, j) = vsum / wsum;
        } else {
          uout(i, j) = fill;
          vout(i, j) = fill;
        }
      } else if (n == 0) {
        const int c = tel2cart_ind(1, i, j);
        const bool ok = valid(c);
        const float w = tel2cart_w(1, i, j);
        float uval = 0.0f, vval = 0.0f;
        // Whether a value results depends on the option and the source alone, so the answer for u
        // holds for v too, and both components change together or not at all.
        if (outside_value(outside_opt, ok, ok ? u(c) : 0.0f, w, uout(i, j), fill, uval)) {
          outside_value(outside_opt, ok, ok ? v(c) : 0.0f, w, vout(i, j), fill, vval);
          uout(i, j) = uval;
          vout(i, j) = vval;
        }
      }
    }
}

void INTERP_SCAL_CART2TEL(int ni, int nj, const qel::Array2<float>& phi, const qel::Array2<int>& mask,
                          const qel::Array2<int>& cart2tel_ind, const qel::Array2<float>& cart2tel_w, int n,
                          int /*nd*/, qel::Array1<float>& out, float fill, int outside_opt) {
  auto valid = [&](int i, int j) { return i >= 1 && i <= ni && j >= 1 && j <= nj && mask(i, j) == 1; };
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= n; ++c) {
    const int i = cart2tel_ind(1, c), j = cart2tel_ind(2, c);
    if (i >= 1 && j >= 1) {
      // The cap keeps an entry on the last column or row inside the arrays. The repeated nodes add
      // nothing there, as set_node gave them zero weights.
      const int i1 = std::min(i + 1, ni), j1 = std::min(j + 1, nj);
      // The order runs counterclockwise from (i, j) and has to match the weights written by
      // cart_to_flow_entries.
      const int si[4] = {i, i1, i1, i};
      const int sj[4] = {j, j, j1, j1};
      float sum = 0.0f, wsum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        if (!valid(si[k], sj[k])) continue;
        sum += cart2tel_w(k + 1, c) * phi(si[k], sj[k]);
        wsum += cart2tel_w(k + 1, c);
      }
      out(c) = wsum > 1e-6f ? sum / wsum : fill;
    } else if (i <= 0 && j <= 0) {
      // A (0, 0) entry also arrives here. It fails the range test, so phi is not read and the
      // target becomes fill under any positive option.
      const bool ok = valid(-i, -j);
      float value;
      if (outside_value(outside_opt, ok, ok ? phi(-i, -j) : 0.0f, cart2tel_w(1, c), out(c), fill, value))
        out(c) = value;
    }
  }
}

void INTERP_VEC_CART2TEL(int ni, int nj, const qel::Array2<float>& u, const qel::Array2<float>& v,
                         const qel::Array2<int>& mask, const qel::Array2<int>& cart2tel_ind,
                         const qel::Array2<float>& cart2tel_w, int n, int /*nd*/, qel::Array1<float>& uout,
                         qel::Array1<float>& vout, float fill, int outside_opt) {
  auto valid = [&](int i, int j) { return i >= 1 && i <= ni && j >= 1 && j <= nj && mask(i, j) == 1; };
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= n; ++c) {
    const int i = cart2tel_ind(1, c), j = cart2tel_ind(2, c);
    if (i >= 1 && j >= 1) {
      const int i1 = std::min(i + 1, ni), j1 = std::min(j + 1, nj);
      const int si[4] = {i, i1, i1, i};
      const int sj[4] = {j, j, j1, j1};
      float usum = 0.0f, vsum = 0.0f, wsum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        if (!valid(si[k], sj[k])) continue;
        usum += cart2tel_w(k + 1, c) * u(si[k], sj[k]);
        vsum += cart2tel_w(k + 1, c) * v(si[k], sj[k]);
        wsum += cart2tel_w(k + 1, c);
      }
      // Both components fall back to fill together, so a target cannot end up with one averaged
      // and one filled component.
      if (wsum > 1e-6f) {
        uout(c) = usum / wsum;
        vout(c) = vsum / wsum;
      } else {
        uout(c) = fill;
        vout(c) = fill;
      }
    } else if (i <= 0 && j <= 0) {
      const bool ok = valid(-i, -j);
      const float w = cart2tel_w(1, c);
      float uval = 0.0f, vval = 0.0f;
      if (outside_value(outside_opt, ok, ok ? u(-i, -j) : 0.0f, w, uout(c), fill, uval)) {
        outside_value(outside_opt, ok, ok ? v(-i, -j) : 0.0f, w, vout(c), fill, vval);
        uout(c) = uval;
        vout(c) = vval;
      }
    }
  }
}

// ---- Clamped interpolators ----

float interp_2pt(const float* xa, const float* ya, float x) {
  // The clamp returns the nearer end value outside the interval. For xa = 0, 10 and ya = 1, 3, x =
  // 2.5 gives 1.5 and x = 20 gives 3. The two positions must differ.
  const float t = std::clamp((x - xa[0]) / (xa[1] - xa[0]), 0.0f, 1.0f);
  return (1.0f - t) * ya[0] + t * ya[1];
}

// Needs xa in increasing order, since the end tests take xa[0] as the lowest and xa[2] as the
// highest position. Beyond them the end values are held, so the parabola is not extrapolated.
float interp_3pt(const float* xa, const float* ya, float x) {
  if (x <= xa[0]) return ya[0];
  if (x >= xa[2]) return ya[2];
  const float d1 = (ya[1] - ya[0]) / (xa[1] - xa[0]);
  // Second divided difference of the parabola through all three points. For xa = 0, 1, 3 and ya =
  // 0, 1, 9, d1 and d2 are both 1, and x = 2 gives 2 * (1 + 1) = 4. Between the points the curve
  // may go beyond the given values.
  const float d2 = ((ya[2] - ya[1]) / (xa[2] - xa[1]) - d1) / (xa[2] - xa[0]);
  return ya[0] + (x - xa[0]) * (d1 + d2 * (x - xa[1]));
}
