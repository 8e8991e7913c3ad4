// interp_cart.h - fields between the flow grid and a Cartesian grid of nodes
// (in practice the wave grid) that may be shifted and rotated against it.
//
// Every transfer is split in two. A builder searches, once per run, for every
// target point a short list of source points and weights (the coefficient
// record); the coupling keeps the records in cache files, so a builder must be
// fully determined by its inputs: the same passes in the same order, the
// first cell in cell order winning, ties kept by the lower number. An applier
// then forms each target value, at every transfer, as the weighted mean of the
// valid (mask = 1) sources. The appliers are parallel loops over the targets;
// each target is written by one thread only, so the result does not depend on
// the thread count.
//
// Flow-to-Cartesian record (one entry per Cartesian node (i, j)):
//   tel2cart_ind(0:nmax, ni, nj): element 0 the count n, elements 1..n flow cells
//   tel2cart_w(nmax, ni, nj):     their weights; elements beyond n are 0
//   n = 1  node on a cell centre (weight 1)
//   n = 4  bilinear in the rectangle of four cell centres
//          (south-west cell, its east neighbour, that one's north neighbour,
//          the south-west cell's north neighbour)
//   n = 3  linear in the triangle of a cell centre and two face neighbours
//   n = 0  outside, the nearest active cell lies on an open boundary:
//          element 1 that cell, weight 1 the taper of the distance
//   n = -1 outside elsewhere: element 1 the nearest ghost cell (0 when the grid
//          has none), weight 1 the taper of the distance; appliers leave it
// Cartesian-to-flow record (one entry per flow cell):
//   cart2tel_ind(2, nd): the node (i, j) at the lower-left corner of the
//          Cartesian cell holding the target (sources (i,j), (i+1,j),
//          (i+1,j+1), (i,j+1)); (-i, -j) of the nearest edge node when the
//          target lies outside the nodes' hull
//   cart2tel_w(4, nd): the four weights; (1,0,0,0) for a target on or within
//          half a node width of a node; (taper, 0, 0, 0) outside
//
// Outside targets (n = 0, or both indices <= 0) follow `outside_opt`, with s
// the value of the single source and w its weight:
//   <= 0 unchanged, 1 w*s, 2 (1 - w)*previous + w*s, 3 s;
// any positive option first gives the fill value when the source's mask is
// not 1; a positive option above 3 leaves the target unchanged.
//
// Extrapolation taper for a distance d (m) and an extrapolation distance D (m):
// 0.5 + 0.5 cos(pi min(d, D)/D), 1 at the source, 0.5 at D/2, 0 from D on.
// Coordinates are single precision; angles are in degrees. Vector components
// are not rotated here: callers turn vectors between grid orientations.
#pragma once

#include <cmath>
#include <vector>

#include "BND_DATA.h"
#include "qel_array.h"

// ---- Flow grid (Cartesian or telescoping) to Cartesian nodes ----
// The flow grid: its counts, origin and angle (degrees), cell centres in local
// grid coordinates, sizes, neighbours, face directions and face counts. The
// Cartesian grid: ni x nj nodes at (xc(i), yc(j)) along its own axes, origin
// (x0, y0), angle thetac (degrees). The records are allocated by the caller as
// (0:nmax, ni, nj) and (nmax, ni, nj) with nmax >= 4; the builder clears them.
// Progress lines go to the console.
void TEL2CART_COEF(int ncells, int ncellsd, int nmaxfaces, float xorigin, float yorigin, float grid_angle,
                   const qel::Array1<float>& x, const qel::Array1<float>& y, const qel::Array1<float>& dx,
                   const qel::Array1<float>& dy, const qel::Array2<int>& cell2cell, const qel::Array2<int>& idirface,
                   const qel::Array1<int>& ncface, int ni, int nj, float x0, float y0, float thetac,
                   const qel::Array1<float>& xc, const qel::Array1<float>& yc, float D, int n_open_bnd,
                   const qel::Array1<open_bnd_rec>& open_bnd, qel::Array3<int>& tel2cart_ind,
                   qel::Array3<float>& tel2cart_w);

// Flow-grid values phi(ncellsd) with their mask (1 valid) to the Cartesian
// nodes out(ni, nj); nodes left unchanged keep what the caller put there.
void INTERP_SCAL_TEL2CART(int ncellsd, const qel::Array1<float>& phi, const qel::Array1<int>& mask, int ni, int nj,
                          const qel::Array3<int>& tel2cart_ind, const qel::Array3<float>& tel2cart_w,
                          qel::Array2<float>& out, float fill, int outside_opt);
void INTERP_VEC_TEL2CART(int ncellsd, const qel::Array1<float>& u, const qel::Array1<float>& v,
                         const qel::Array1<int>& mask, int ni, int nj, const qel::Array3<int>& tel2cart_ind,
                         const qel::Array3<float>& tel2cart_w, qel::Array2<float>& uout, qel::Array2<float>& vout,
                         float fill, int outside_opt);

// ---- Cartesian nodes to flow cells ----
// Targets: flow cells 1..n (n <= nd, the record length); the records are
// allocated by the caller as (2, nd) and (4, nd). dxc, dyc are the node widths.
void CART2TEL_COEF(int ni, int nj, float x0, float y0, float thetac, const qel::Array1<float>& xc,
                   const qel::Array1<float>& yc, const qel::Array1<float>& dxc, const qel::Array1<float>& dyc, int n,
                   int nd, float xorigin, float yorigin, float grid_angle, const qel::Array1<float>& x,
                   const qel::Array1<float>& y, float D, qel::Array2<int>& cart2tel_ind,
                   qel::Array2<float>& cart2tel_w);

// The same for a flow grid of polygon cells, whose centres x, y are world
// coordinates already. Note the order: length nd before count n.
void CART2TEL_COEF_CURV(int ni, int nj, float x0, float y0, float thetac, const qel::Array1<float>& xc,
                        const qel::Array1<float>& yc, const qel::Array1<float>& dxc, const qel::Array1<float>& dyc,
                        int nd, int n, const qel::Array1<float>& x, const qel::Array1<float>& y, float D,
                        qel::Array2<int>& cart2tel_ind, qel::Array2<float>& cart2tel_w);

// Node values phi(ni, nj) with their mask to the flow cells out(1..n).
void INTERP_SCAL_CART2TEL(int ni, int nj, const qel::Array2<float>& phi, const qel::Array2<int>& mask,
                          const qel::Array2<int>& cart2tel_ind, const qel::Array2<float>& cart2tel_w, int n, int nd,
                          qel::Array1<float>& out, float fill, int outside_opt);
void INTERP_VEC_CART2TEL(int ni, int nj, const qel::Array2<float>& u, const qel::Array2<float>& v,
                         const qel::Array2<int>& mask, const qel::Array2<int>& cart2tel_ind,
                         const qel::Array2<float>& cart2tel_w, int n, int nd, qel::Array1<float>& uout,
                         qel::Array1<float>& vout, float fill, int outside_opt);

// ---- Flow grid to a list of points ----
// The points xp, yp (np1 of them) lie in a frame with origin (x0p, y0p) and
// angle thetap (degrees); the m points named by list(1..m) get one entry each
// in ind(0:4, m), w(4, m). Passes as TEL2CART_COEF, except: coincidence within
// 0.001 m of a centre, rectangle tests widened by 1e-15 without clamping the
// bilinear coordinates, and an outside point takes the nearest active cell
// (n = 0, taper) whatever its boundary. No progress lines. np2 is accepted
// for the calling convention only.
void TEL2PTS_COEF(int ncells, int ncellsd, int nmaxfaces, float xorigin, float yorigin, float grid_angle,
                  const qel::Array1<float>& x, const qel::Array1<float>& y, const qel::Array1<float>& dx,
                  const qel::Array1<float>& dy, const qel::Array2<int>& cell2cell, const qel::Array2<int>& idirface,
                  const qel::Array1<int>& ncface, int np1, int np2, float x0p, float y0p, float thetap,
                  const qel::Array1<float>& xp, const qel::Array1<float>& yp, float D, int m,
                  const qel::Array1<int>& list, qel::Array2<int>& ind, qel::Array2<float>& w);

// ---- Clamped interpolators ----
// Line through (xa(1), ya(1)), (xa(2), ya(2)) with its parameter clamped to [0, 1].
float interp_2pt(const float* xa, const float* ya, float x);
// Quadratic through three points (divided differences); the end values outside [xa(1), xa(3)].
float interp_3pt(const float* xa, const float* ya, float x);

// ---- Pieces shared with the mesh builders ----
namespace qel::interp {

// Degrees to radians with the single-precision factor.
inline constexpr float deg2rad = 0.017453292f;

// 0.5 + 0.5 cos(pi min(d, D)/D); an extrapolation distance D <= 0 allows no
// extrapolation at all (weight 0).
float extrap_taper(float d, float D);

// The flow grid as the builders read it.
struct FlowGridRef {
  int ncells;
  int ncellsd;
  const qel::Array1<float>& x;
  const qel::Array1<float>& y;
  const qel::Array1<float>& dx;
  const qel::Array1<float>& dy;
  const qel::Array2<int>& cell2cell;
  const qel::Array2<int>& idirface;
  const qel::Array1<int>& ncface;
};

// World point of a point (xl, yl) of a frame with origin (x0, y0) and angle
// theta (degrees), and the local flow-grid coordinates of a world point.
void frame_to_world(float x0, float y0, float theta, float xl, float yl, float& xw, float& yw);
void world_to_frame(float x0, float y0, float theta, float xw, float yw, float& xl, float& yl);

// Corner cells (flag 1 per cell 1..ncellsd): active cells with exactly one
// north and one east face whose east neighbour (face 2) has exactly one north
// face with a neighbour behind it; they start the rectangles of four centres.
std::vector<unsigned char> flag_corner_cells(const FlowGridRef& g);

// The rectangle of centres started by the first corner cell that holds the
// point: cells (c, e, ne, nb) and bilinear weights. `widened` widens the tests
// by 1e-15 and leaves the bilinear coordinates unclamped.
bool rectangle_of_centres(const FlowGridRef& g, const std::vector<unsigned char>& corner, float xn, float yn,
                          bool widened, int* cells, float* w);

// The first face triangle (c, a, b) of cell c, with a and b the active
// neighbours across faces k and k+1 (face 1 after the last), that holds the
// point: its cells and linear weights.
bool face_triangle_of_cell(const FlowGridRef& g, int c, float xn, float yn, int* cells, float* w);

// ---- Nearest-point searches ----
// Every builder that falls back on the nearest source point measures a
// distance as the square root of a small offset plus the two squared
// differences, in single precision. Floating-point addition is not
// associative: the order of the sum decides the distance to the last bit,
// hence the point chosen (the first point in search order keeps a tie; a later
// one must be strictly nearer) and the taper weight kept in the coefficient
// records that the coupling caches. Each search keeps the order its records
// were built with; the orders are named here so that a tidy-up cannot change
// them. (The offset and the first square commute exactly; only which square
// comes last matters.)
enum class SumOrder {
  dx_first,  // sqrt((offset + dx^2) + dy^2)
  dy_first,  // sqrt((offset + dy^2) + dx^2)
};

inline float search_distance(float ddx, float ddy, float offset, SumOrder order) {
  return order == SumOrder::dx_first ? std::sqrt(offset + ddx * ddx + ddy * ddy)
                                     : std::sqrt(offset + ddy * ddy + ddx * ddx);
}

// The nearest point offered so far, from the distance 1e20 and no point: a
// point replaces the kept one only when it is strictly nearer.
struct NearestPoint {
  float dist = 1e20f;
  int i = 0, j = 0;  // the point (j for points numbered by two indices)
  void offer(float d, int ii, int jj = 0) {
    if (d < dist) {
      dist = d;
      i = ii;
      j = jj;
    }
  }
};

// Nearest cell of lo..hi by sqrt((1e-15 + dx^2) + dy^2); 0 and 1e20 when the
// range is empty.
int nearest_cell(const FlowGridRef& g, int lo, int hi, float xn, float yn, float& dist);

}  // namespace qel::interp
