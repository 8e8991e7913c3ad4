// Face weights and cell-to-face interpolation of INTERP_LIB.
#include "grid/face_interp.h"

#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/platform.h"
#include "grid/node_maps.h"
#include "base/messages.h"

namespace {

// Directions of Cartesian and telescoping faces.
constexpr int kEast = 2;
constexpr int kWest = 4;

// A face normal to x: its normal within 0.999 of the x axis.
constexpr float kAlignedWithX = 0.999f;

// v limited to the interval between a and b.
inline float clamp_between(float v, float a, float b) { return std::min(std::max(v, std::min(a, b)), std::max(a, b)); }

// Neighbour weight of a rectangle's face: the extent s of the cell across the
// face against the neighbour's, s = dy across north/south faces, dx across
// east/west faces.
inline float rectangle_weight(int k, int i) {
  using namespace GRID_DATA;
  const int n = cell2cell(k, i);
  const int dir = idirface(k, i);
  const bool across_x = dir == kEast || dir == kWest;
  const float si = across_x ? dx(i) : dy(i);
  const float sn = across_x ? dx(n) : dy(n);
  return si / (sn + si);
}

struct Gradients {
  const qel::Array1<float>* x = nullptr;
  const qel::Array1<float>* y = nullptr;
  bool linear = false;  // the polygon faces of a linear field exact (qel::linear_face_values)
  bool given() const { return x != nullptr; }
};

// The value of owned face k of cell i by option iopt (the first pass); n is
// the cell across the face, kb the face's number there, w its weight.
inline float first_pass_value(int iopt, int i, int k, int n, int kb, float w, const qel::Array1<float>& phi,
                              const Gradients& g) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const float linear = (1.0f - w) * phi(i) + w * phi(n);
  if (iopt == 0) return linear;
  if (iopt == 2) return (n > ncells && iwet(n) == 0) ? phi(i) : linear;
  const bool wet_i = iwet(i) == 1;
  const bool wet_n = iwet(n) == 1;
  const float mean = (phi(i) + phi(n)) / 2.0f;
  if (iopt == 1) {
    if (wet_i && wet_n) return linear;
    if (wet_i) return phi(i);
    if (wet_n) return phi(n);
    return mean;
  }
  if (iopt == 3) return (wet_i && wet_n) ? linear : 0.0f;
  // iopt -1: each side's value reconstructed at the face point with its gradient.
  const auto& gx = *g.x;
  const auto& gy = *g.y;
  const float ri = phi(i) + gx(i) * rx(k, i) + gy(i) * ry(k, i);
  const float rn = phi(n) + gx(n) * rx(kb, n) + gy(n) * ry(kb, n);
  if (wet_i && wet_n) return clamp_between((1.0f - w) * ri + w * rn, phi(i), phi(n));
  if (wet_i) return ri;
  if (wet_n) return rn;
  return mean;
}

// Skewness correction of a joint cell's face: the gradient along the face
// (y on a face normal to x, x otherwise) times the along-face offsets.
inline float joint_correction(int i, int k, float F, const qel::Array1<float>& phi, const Gradients& g) {
  using namespace GRID_DATA;
  const int n = cell2cell(k, i);
  const int kb = face_back(k, i);
  const float w = INTERP_LIB::fintp(k, i);
  const auto& gx = *g.x;
  const auto& gy = *g.y;
  float v;
  if (std::fabs(fnx(k, i)) > kAlignedWithX)
    v = F + (1.0f - w) * gy(i) * rpy(k, i) + w * gy(n) * rpy(kb, n);
  else
    v = F + (1.0f - w) * gx(i) * rpx(k, i) + w * gx(n) * rpx(kb, n);
  return clamp_between(v, phi(i), phi(n));
}

// What a wet cell's neighbours hold, for the face values of a linear field
// (qel::linear_face_values).
struct Surroundings {
  bool beside_dry = false;  // a dry cell of the grid among its neighbours
  int wet = 0;              // its wet neighbours, ghosts included
  int only = 0;             // the last of them
  float lo = 0.0f, hi = 0.0f;  // the range of its own value and its wet grid neighbours'
  int grid_wet = 0;            // its wet grid neighbours
  float gx = 0.0f, gy = 0.0f;  // the sum of their gradients
  bool beside_step = false;    // a grid neighbour across a step of the bed (wall_gradient)
};

// Each cell's surroundings for the call of qel::linear_face_values in hand,
// formed once in a pass of their own before the polygon faces read them.
qel::Array1<Surroundings> around;

inline Surroundings surroundings(int c, const qel::Array1<float>& phi, const Gradients& g) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  Surroundings s;
  s.lo = s.hi = phi(c);
  for (int k = 1; k <= ncface(c); ++k) {
    const int n = cell2cell(k, c);
    if (n < 1) continue;
    const bool wet = iwet(n) == 1;
    if (wet) {
      ++s.wet;
      s.only = n;
    }
    if (n > ncells) continue;
    if (8.0f * std::fabs(zb(c) - zb(n)) > std::min(FLOW_DATA::h1(c), FLOW_DATA::h1(n))) s.beside_step = true;
    if (!wet) {
      s.beside_dry = true;
      continue;
    }
    s.lo = std::min(s.lo, phi(n));
    s.hi = std::max(s.hi, phi(n));
    ++s.grid_wet;
    s.gx += (*g.x)(n);
    s.gy += (*g.y)(n);
  }
  return s;
}

// The cell whose gradient carries wet cell c's value to a wall face where
// the face values keep a linear field exact: c's one wet neighbour where it
// has only one and no dry neighbour, else c. The faces of such a cell (a
// triangle in the corner of two walls) give its Gauss gradient only the
// part along the normal of its one wet face; carried with its own gradient,
// the rest was never formed, and stood as it was at the start. Beside a dry
// cell the level is no plane its neighbour's gradient describes.
inline int carrying_cell(int c) {
  const Surroundings& s = around(c);
  return s.wet == 1 && !s.beside_dry && s.only <= GRID_DATA::ncells ? s.only : c;
}

// The gradient that carries wet cell c's value to a wall face where the face
// values keep a linear field exact. A triangle with no dry neighbour takes
// the mean gradient of its wet neighbours and of theirs, its own left out:
// the wall face's value enters the Gauss gradient it is carried with, so
// that with its own gradient the part along the wall's normal fed back
// two thirds of itself, and the level's small-scale unevenness near a wall
// was taken up threefold by the cell's velocity toward the wall, which no
// face passes. Turned by the earth's rotation into the faces' flow, that
// velocity fed the rest of a closed basin of triangles at a latitude: a 1 mm
// bump grew after two days, e-folding in some 45 h at 60 N, to 5e-3 m/s
// (with the face values between wet cells as they are now). Every other
// cell (a quadrilateral's wall face feeds back half of its gradient, and
// its rest does not grow) takes its carrying cell's, and so does a triangle
// that stands, or has a wet neighbour that stands, beside a step of the bed
// of more than an eighth of the shallower depth at the step's start (where
// the flow's face-momentum form begins to take the face): the gradients
// there jump from cell to cell with the level the steps' faces set, and
// their mean carried a wall face with another cell's jump. Under a steady
// wind over a shelf of steps on triangles cut alternately, the wall
// triangles beside the steps passed 14 m^3/s between them (1.7 before the
// mean; the quads 0.03), 1.5 with their own.
inline void wall_gradient(int c, const Gradients& g, float& ax, float& ay) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const Surroundings& s = around(c);
  if (ncface(c) == 3 && !s.beside_dry && s.grid_wet > 0 && !s.beside_step) {
    // Each wet neighbour n, and n's wet grid neighbours but c (c is one of
    // them: it is wet); none of them beside a step.
    float sx = 0.0f, sy = 0.0f;
    int count = 0;
    bool step = false;
    for (int k = 1; k <= ncface(c) && !step; ++k) {
      const int n = cell2cell(k, c);
      if (n < 1 || n > ncells || iwet(n) != 1) continue;
      const Surroundings& sn = around(n);
      step = sn.beside_step;
      sx += (*g.x)(n) + (sn.gx - (*g.x)(c));
      sy += (*g.y)(n) + (sn.gy - (*g.y)(c));
      count += sn.grid_wet;
    }
    if (!step) {
      ax = sx / static_cast<float>(count);
      ay = sy / static_cast<float>(count);
      return;
    }
  }
  const int cc = carrying_cell(c);
  ax = (*g.x)(cc);
  ay = (*g.y)(cc);
}

// The bounds of the value between wet cells i and n across face k of i
// where the face values keep a linear field exact: the range of the two
// cells and their wet neighbours. A plane's value at the face's middle lies
// within it, where the line between the centres runs along the contours and
// the middle lies off it, which the two cells' own range cut to their
// level. Kept to the two cells' range beside a dry cell (the level there is
// no plane) and on a face whose skewness terms are limited.
inline void linear_bounds(int i, int k, int n, const qel::Array1<float>& phi, float& lo, float& hi) {
  lo = std::min(phi(i), phi(n));
  hi = std::max(phi(i), phi(n));
  if (FLOW_DATA::skew_share.allocated() && FLOW_DATA::skew_share(k, i) < 1.0f) return;
  const Surroundings& si = around(i);
  // A ghost's value stands for its boundary's: its cell's surroundings serve.
  const Surroundings& sn = n <= GRID_DATA::ncells ? around(n) : si;
  if (si.beside_dry || sn.beside_dry) return;
  lo = std::min({lo, si.lo, sn.lo});
  hi = std::max({hi, si.hi, sn.hi});
}

// Whether wet cell i or its wet neighbour n (a ghost's value stands for its
// cell's) has a dry cell of the grid beside it. There the level is no plane
// and the face keeps each cell's value carried along it with its own
// gradient, within the two cells' range: carried with the two cells' mean
// gradient from the middle between their centres, a triangle mesh whose
// rain wets and dries its strips under a tide drove its salt to 156 ppt
// where the sea holds 30.
inline bool beside_dry(int i, int n) {
  return around(i).beside_dry || (n <= GRID_DATA::ncells && around(n).beside_dry);
}

// The value of a linear field's face k of wet polygon cell i toward wet n:
// the interpolated value F, where the line between the two centres crosses
// the face, carried along the face to its middle with the face's gradient,
// the two cells' gradients weighed as their values (exact for a plane),
// within the bounds of linear_bounds. Each cell's value carried along the
// face with its own gradient (the correction as the other fields take it)
// added the difference of the two gradients times the cells' offsets along
// the face: zero for a plane, but where two triangles' gradients differ a
// push each way that fed the rest of a closed basin of triangles at a
// latitude, a 1 mm bump growing after two days to 2.3e-2 m/s at 60 N,
// e-folding in 7.4 h (13 h at 30.5 N, 36 h at 10 N). Carried along the
// face only: the normal part of the gradients, which the Gauss gradient
// forms from these face values, settles only over many outer iterations
// where a face stands nearer one centre than the other, and a jittered
// inlet with drying flats left water unbalanced.
inline float linear_pair_value(int i, int k, int n, float F, const qel::Array1<float>& phi, const Gradients& g) {
  using namespace GRID_DATA;
  const int kb = face_back(k, i);
  const float w = INTERP_LIB::fintp(k, i);
  const auto& gx = *g.x;
  const auto& gy = *g.y;
  const float ox = (1.0f - w) * rpx(k, i) + w * rpx(kb, n), oy = (1.0f - w) * rpy(k, i) + w * rpy(kb, n);
  const float v = F + ((1.0f - w) * gx(i) + w * gx(n)) * ox + ((1.0f - w) * gy(i) + w * gy(n)) * oy;
  float lo, hi;
  linear_bounds(i, k, n, phi, lo, hi);
  return std::min(std::max(v, lo), hi);
}

// Skewness correction of a polygon cell's face: the gradients along the face
// from both wet sides (clamped), or the whole offset from the one wet side.
inline float polygon_correction(int i, int k, float F, const qel::Array1<float>& phi, const Gradients& g) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const int n = cell2cell(k, i);
  const int kb = face_back(k, i);
  const float w = INTERP_LIB::fintp(k, i);
  const auto& gx = *g.x;
  const auto& gy = *g.y;
  const bool wet_i = iwet(i) == 1;
  const bool wet_n = iwet(n) == 1;
  if (wet_i && wet_n) {
    if (g.linear && !beside_dry(i, n)) return linear_pair_value(i, k, n, F, phi, g);
    const float v = F + (1.0f - w) * (gx(i) * rpx(k, i) + gy(i) * rpy(k, i)) + w * (gx(n) * rpx(kb, n) + gy(n) * rpy(kb, n));
    if (!g.linear) return clamp_between(v, phi(i), phi(n));
    float lo, hi;
    linear_bounds(i, k, n, phi, lo, hi);
    return std::min(std::max(v, lo), hi);
  }
  // A wall face (a ghost that is not wet) of a linear field's cell is
  // carried with the gradient of wall_gradient; a face toward a dry cell of
  // the grid with the cell's own.
  if (wet_i) {
    float ax = gx(i), ay = gy(i);
    if (g.linear && n > ncells) wall_gradient(i, g, ax, ay);
    return F + ax * rx(k, i) + ay * ry(k, i);
  }
  if (wet_n) {
    float ax = gx(n), ay = gy(n);
    if (g.linear && i > ncells) wall_gradient(n, g, ax, ay);
    return F + ax * rx(kb, n) + ay * ry(kb, n);
  }
  return F;
}

inline void store_face(qel::Array2<float>& phik, int k, int i, float v) {
  using namespace GRID_DATA;
  phik(k, i) = v;
  phik(face_back(k, i), cell2cell(k, i)) = v;
}

// The first pass with the option fixed at compile time, so that its tests
// leave the loop; a cell's face columns are read through plain pointers (a
// column is contiguous), not the two-index form per entry. Inside a
// parallel region.
template <int iopt>
void first_pass_loop(const qel::Array1<float>& phi, qel::Array2<float>& phik, const Gradients& g, int ncells_) {
  using namespace GRID_DATA;
#pragma omp for schedule(static)
  for (int i = 1; i <= ncells_; ++i) {
    const int nown = nface_own(i);
    if (nown == 0) continue;
    const int* own = &face_own(1, i);
    const int* nbr = &cell2cell(1, i);
    const int* back = &face_back(1, i);
    const float* wt = &INTERP_LIB::fintp(1, i);
    float* out = &phik(1, i);
    for (int j = 0; j < nown; ++j) {
      const int k = own[j];
      const int n = nbr[k - 1];
      const int kb = back[k - 1];
      const float v = first_pass_value(iopt, i, k, n, kb, wt[k - 1], phi, g);
      out[k - 1] = v;
      phik(kb, n) = v;
    }
  }
}

void cell2face(const qel::Array1<float>& phi, int iopt, qel::Array2<float>& phik, const Gradients& g) {
  using namespace GRID_DATA;
  if (iopt == -1 && !g.given()) DIAG_ERROR("Face interpolation option -1 needs the cell gradients");
  const bool correct = FLOW_DATA::skew_corr && g.given();
  const int ncells_ = ncells;
  const int njoint = correct ? ncelljoint : 0;
  const int npoly = correct ? ncellpoly : 0;
  const bool linear = npoly > 0 && g.linear;
  if (linear && (!around.allocated() || around.size() != ncells_)) around.allocate(ncells_);
  // Each face is owned by one cell, so both of its entries are written by one
  // iteration: no two iterations write the same entry.
#pragma omp parallel if (GRID_DATA::ncells > qel::team_min_cells)
  {
    switch (iopt) {
      case 0: first_pass_loop<0>(phi, phik, g, ncells_); break;
      case 1: first_pass_loop<1>(phi, phik, g, ncells_); break;
      case 2: first_pass_loop<2>(phi, phik, g, ncells_); break;
      case 3: first_pass_loop<3>(phi, phik, g, ncells_); break;
      case -1: first_pass_loop<-1>(phi, phik, g, ncells_); break;
      default: break;
    }
#pragma omp for schedule(static)
    for (int jj = 1; jj <= njoint; ++jj) {
      const int i = idcelljoint(jj);
      for (int j = 1; j <= nface_own(i); ++j) {
        const int k = face_own(j, i);
        store_face(phik, k, i, joint_correction(i, k, phik(k, i), phi, g));
      }
    }
    if (linear) {
#pragma omp for schedule(static)
      for (int c = 1; c <= ncells_; ++c) around(c) = surroundings(c, phi, g);
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= npoly; ++i)
      for (int j = 1; j <= nface_own(i); ++j) {
        const int k = face_own(j, i);
        store_face(phik, k, i, polygon_correction(i, k, phik(k, i), phi, g));
      }
  }
}

}  // namespace

void FACE_WEIGHTS() {
  using namespace GRID_DATA;
  using INTERP_LIB::fintp;
  fintp.allocate(nmaxfaces, ncellsd);
  // Simple cells: the four faces of a rectangle among equal neighbours.
  for (int j = 1; j <= ncellsimple; ++j) {
    const int i = idcellsimple(j);
    for (int k = 1; k <= ncface(i); ++k) fintp(k, i) = rectangle_weight(k, i);
  }
  // Joint cells: the same by each face's direction.
  for (int j = 1; j <= ncelljoint; ++j) {
    const int i = idcelljoint(j);
    for (int k = 1; k <= ncface(i); ++k) fintp(k, i) = rectangle_weight(k, i);
  }
  // Polygon cells: the normal distances of the two centres to the face.
  for (int i = 1; i <= ncellpoly; ++i) {
    for (int j = 1; j <= nface_own(i); ++j) {
      const int k = face_own(j, i);
      const int n = cell2cell(k, i);
      const int kb = face_back(k, i);
      const float a = std::sqrt(rnx(k, i) * rnx(k, i) + rny(k, i) * rny(k, i));
      const float b = std::sqrt(rnx(kb, n) * rnx(kb, n) + rny(kb, n) * rny(kb, n));
      fintp(k, i) = a / (b + a);
      fintp(kb, n) = 1.0f - fintp(k, i);
    }
  }
}

void INTERP_WEIGHTS_INIT() {
  using namespace GRID_DATA;
  FACE_WEIGHTS();
  if (ncellpoly > 0) {
    INTERP_LIB::cell2node_wt.allocate(nncellmax, nnodes);
    CELL2NODE_COEF(nnodes, nncell, nncellmax, node2cell, ncells, ncellsd, areap, INTERP_LIB::cell2node_wt);
  }
}

void INTERP_SCAL_CELL2FACE(const qel::Array1<float>& phi, int iopt, qel::Array2<float>& phik) {
  cell2face(phi, iopt, phik, Gradients{});
}

void INTERP_SCAL_CELL2FACE(const qel::Array1<float>& phi, int iopt, qel::Array2<float>& phik,
                           const qel::Array1<float>& dphix, const qel::Array1<float>& dphiy) {
  cell2face(phi, iopt, phik, Gradients{&dphix, &dphiy});
}

void INTERP_SCAL_CELL2FACE(const qel::Array1<float>& phi, int iopt, const qel::Array1<float>* dphix,
                           const qel::Array1<float>* dphiy, qel::Array2<float>& phik) {
  cell2face(phi, iopt, phik, dphix && dphiy ? Gradients{dphix, dphiy} : Gradients{});
}

void qel::linear_face_values(const qel::Array1<float>& phi, int iopt, const qel::Array1<float>* dphix,
                             const qel::Array1<float>* dphiy, qel::Array2<float>& phik) {
  cell2face(phi, iopt, phik, dphix && dphiy ? Gradients{dphix, dphiy, true} : Gradients{});
}

float COSINE_TAPER(float t, float T) {
  constexpr float kPi = 3.14159265f;
  return 0.5f + 0.5f * std::cos(kPi * std::min(t, T) / T);
}
