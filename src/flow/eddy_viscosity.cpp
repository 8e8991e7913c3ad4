// eddy_viscosity.cpp - the horizontal eddy viscosity of the momentum
// equations, per cell (vis) and per face (visk), and the wall distance of the
// mixing-length model.
//
// Each model adds to the background viscosity nu0 a bottom-generated part
// B = cb u* h and, for three of them, a part from the resolved rate of strain
//   S = sqrt(2 (ux^2 + vy^2) + (uy + vx)^2):
//   0 CONSTANT       nu0
//   1 FALCONER       nu0 + cb Cd |u| h
//   2 PARABOLIC      nu0 + B
//   3 SUBGRID-WU     nu0 + sqrt(B^2 + (cs^2 A)^2 S^2)        (wet cells)
//   4 MIXING-LENGTH  nu0 + sqrt(B^2 + lm^4 S^2), lm = 0.41 min(dwall, cs h)
//   5 SUBGRID        nu0 + B + cs^2 A S                      (wet cells)
// with A the mean cell area. With coupled waves every model but CONSTANT adds
// W = cw H Uorb + cbr h (D / rho)^(1/3) from the orbital motion and the
// breaking dissipation D. Every value is limited to visc_max.
//
// Next to walls and dry cells the strain of the resolved flow means nothing:
// a wet cell facing a dry or ghost cell takes nu0 plus the mean excess of the
// cells on its opposite side, and so does the cell beyond; a wet cell between
// dry cells takes the mean excess of its wet neighbours. These treatments
// read values that earlier cells of the same treatment have just set, so
// they run in cell order on one thread (they touch few cells).
#include "flow/eddy_viscosity.h"

#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "boundary/bnd_lists.h"
#include "flow/flow.h"
#include "grid/face_interp.h"
#include "structures/structures.h"

namespace {

// ---- Cell values by model ----

float wave_part(int i) {
  using namespace FLOW_DATA;
  const float diss = WAVE_FIELD_DATA::wavediss(i) > 1.0e-15f ? WAVE_FIELD_DATA::wavediss(i) : 1.0e-15f;
  return visc_cwave * WAVE_FIELD_DATA::Whgt(i) * WAVE_FIELD_DATA::Worb(i) +
         visc_cbrk * h(i) * std::pow(diss / rho_water, 0.33333f);
}

void model_values() {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  const int model = turb_model;
  if (model < 0 || model > 5) return;
  const bool waves = STEER_DATA::run_mode == 3 || STEER_DATA::run_mode == 4;
  const float nu0 = visc_const;
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i) {
    if (model >= 3 && iwet(i) != 1) {
      vis(i) = 1.0e-6f;
      continue;
    }
    const float b = visc_cbot * FRIC_DATA::ustar(i) * h(i);
    const float a = dux(i) * dux(i) + dvy(i) * dvy(i);
    const float c = duy(i) + dvx(i);
    const float s = std::sqrt(2.0f * a + c * c);
    float nu = nu0;
    switch (model) {
      case 1: nu = nu0 + visc_cbot * FRIC_DATA::cfrict(i) * uv(i) * h(i); break;
      case 2: nu = nu0 + b; break;
      case 3: nu = nu0 + std::sqrt(b * b + visc_hlen4 * s * s); break;
      case 4: {
        const float hl = visc_chor * h(i);
        const float lm = 0.41f * (dwall(i) < hl ? dwall(i) : hl);
        nu = nu0 + std::sqrt(b * b + lm * lm * lm * lm * s * s);
        break;
      }
      case 5: nu = nu0 + b + visc_hlen2 * s; break;
      default: break;
    }
    if (waves && model != 0) nu += wave_part(i);
    vis(i) = nu < visc_max ? nu : visc_max;
  }
}

// ---- Walls, dry neighbours ----

// Cartesian and telescoping grids: a wet cell facing a dry or ghost cell
// across face k takes nu0 plus the mean excess over nu0 of the cells across
// its faces on the opposite side (one, or two on a telescoping side; none
// gives nu0), and the dry or ghost cell takes the same value. On a mesh the
// dry or ghost neighbour takes the wet cell's value.
void walls_and_dry_neighbours() {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  using FLOW_DATA::vis;
  const float nu0 = FLOW_DATA::visc_const;
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) != 1) continue;
    const int nf = ncface(i);
    const int* nbr = nf > 0 ? &cell2cell(1, i) : nullptr;  // the cell's column, contiguous
    for (int k = 1; k <= nf; ++k) {
      const int j = nbr[k - 1];
      if (j < 1 || (iwet(j) != 0 && j <= ncells)) continue;
      if (ncellpoly > 0) {
        vis(j) = vis(i);
        continue;
      }
      const int dir = idirface(k, i);
      const int opposite = dir >= 1 && dir <= 4 ? opp_dir(dir) : 0;
      float excess = 0.0f;
      float count = 0.0f;
      for (int kk = 1; kk <= ncface(i); ++kk) {
        const int n = cell2cell(kk, i);
        if (idirface(kk, i) != opposite || n < 1) continue;
        excess += vis(n) - nu0;
        count += 1.0f;
      }
      const float value = nu0 + excess / (count + 1.0e-15f);
      vis(i) = value;
      vis(j) = value;
    }
  }
}

// A wet cell with two or more dry neighbours takes nu0 plus the mean excess
// of its wet neighbours.
void cells_between_dry_cells() {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  using FLOW_DATA::vis;
  const float nu0 = FLOW_DATA::visc_const;
  for (int i = 1; i <= ncells; ++i) {
    if (FLOW_DATA::idrynb(i) != 1) continue;
    float excess = 0.0f;
    float nwet = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      const int j = cell2cell(k, i);
      if (j < 1) continue;
      excess += static_cast<float>(iwet(j)) * (vis(j) - nu0);
      nwet += static_cast<float>(iwet(j));
    }
    vis(i) = nu0 + excess / (nwet + 1.0e-15f);
  }
}

// ---- Wall distance: a k-d tree of the dry cells ----
//
// Each node holds a range of the permuted dry cells, their bounding box and
// the largest disc radius among them. The value of a dry cell j seen from a
// point q is |q - x_j| - r_j, never less than dist(q, box) - rmax of any node
// holding j, which prunes whole nodes. The bound is taken in double with a
// margin well above the rounding of the single-precision value, so no cell
// that could give the minimum is ever pruned: the result is the same minimum
// as the search over every pair.

struct KdNode {
  int lo = 0, hi = 0;          // members perm(lo..hi-1)
  int left = 0, right = 0;     // child nodes (0: a leaf)
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double rmax = 0;
};

constexpr int kd_leaf = 8;
constexpr float no_wall = 1.0e6f;

qel::Array1<int> kd_perm;      // (ncellsd) dry cells, permuted by the build
qel::Array1<float> kd_radius;  // (ncellsd) sqrt(areap) / 2 of every cell
qel::Array1<KdNode> kd_nodes;  // (2 ncellsd) nodes; 1 is the root
int kd_count = 0;

int kd_build(int lo, int hi) {
  using GRID_DATA::x;
  using GRID_DATA::y;
  const int id = ++kd_count;
  KdNode node;
  node.lo = lo;
  node.hi = hi;
  node.xmin = node.ymin = 1.0e300;
  node.xmax = node.ymax = -1.0e300;
  for (int m = lo; m < hi; ++m) {
    const int j = kd_perm(m);
    node.xmin = std::min(node.xmin, static_cast<double>(x(j)));
    node.xmax = std::max(node.xmax, static_cast<double>(x(j)));
    node.ymin = std::min(node.ymin, static_cast<double>(y(j)));
    node.ymax = std::max(node.ymax, static_cast<double>(y(j)));
    node.rmax = std::max(node.rmax, static_cast<double>(kd_radius(j)));
  }
  if (hi - lo > kd_leaf) {
    // Split at the median along the longer side of the box; ties by cell
    // number keep the tree independent of the library's partition order.
    const bool along_x = node.xmax - node.xmin >= node.ymax - node.ymin;
    const int mid = lo + (hi - lo) / 2;
    int* first = kd_perm.data() + (lo - 1);
    std::nth_element(first, first + (mid - lo), first + (hi - lo), [along_x](int a, int b) {
      const float ca = along_x ? x(a) : y(a);
      const float cb = along_x ? x(b) : y(b);
      return ca < cb || (ca == cb && a < b);
    });
    node.left = kd_build(lo, mid);
    node.right = kd_build(mid, hi);
  }
  kd_nodes(id) = node;
  return id;
}

// Lower bound of the value of any member of the node seen from (qx, qy).
double kd_bound(const KdNode& n, double qx, double qy) {
  const double dx = qx < n.xmin ? n.xmin - qx : (qx > n.xmax ? qx - n.xmax : 0.0);
  const double dy = qy < n.ymin ? n.ymin - qy : (qy > n.ymax ? qy - n.ymax : 0.0);
  return std::sqrt(dx * dx + dy * dy) - n.rmax;
}

float kd_nearest(int i) {
  using GRID_DATA::x;
  using GRID_DATA::y;
  const float xi = x(i);
  const float yi = y(i);
  const double qx = xi;
  const double qy = yi;
  float best = no_wall;
  int stack[128];
  int top = 0;
  stack[top++] = 1;
  while (top > 0) {
    const KdNode& n = kd_nodes(stack[--top]);
    // The margin covers the rounding of the single-precision value at these
    // coordinates (relative 1e-7); 1e-4 of their size is far above it.
    const double margin = 1.0e-4 * (1.0 + std::fabs(qx) + std::fabs(qy) + std::fabs(n.xmax) + std::fabs(n.ymax) +
                                    std::fabs(n.xmin) + std::fabs(n.ymin) + n.rmax);
    if (kd_bound(n, qx, qy) - margin > static_cast<double>(best)) continue;
    if (n.left == 0) {
      for (int m = n.lo; m < n.hi; ++m) {
        const int j = kd_perm(m);
        if (j == i) continue;
        const float dx = xi - x(j);
        const float dy = yi - y(j);
        const float d = std::sqrt(dx * dx + dy * dy) - 0.5f * std::sqrt(GRID_DATA::areap(j));
        if (d < best) best = d;
      }
      continue;
    }
    // The nearer child is searched first (pushed last).
    const KdNode& l = kd_nodes(n.left);
    const KdNode& r = kd_nodes(n.right);
    const bool left_first = kd_bound(l, qx, qy) <= kd_bound(r, qx, qy);
    stack[top++] = left_first ? n.right : n.left;
    stack[top++] = left_first ? n.left : n.right;
  }
  return best;
}

}  // namespace

void DISTANCE2WALL(qel::Array1<float>& dist) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  if (!kd_perm.allocated() || kd_perm.size() != ncellsd) {
    kd_perm.allocate(ncellsd);
    kd_radius.allocate(ncellsd);
    kd_nodes.allocate(2 * ncellsd + 1);
  }
  int ndry = 0;
  for (int j = 1; j <= ncellsd; ++j) {
    if (iwet(j) != 0) continue;
    kd_perm(++ndry) = j;
    kd_radius(j) = 0.5f * std::sqrt(areap(j));
  }
  if (ndry == 0) {
    for (int i = 1; i <= ncells; ++i) dist(i) = no_wall;
    return;
  }
  kd_count = 0;
  kd_build(1, ndry + 1);
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i) dist(i) = kd_nearest(i);
}

void FLOW_EDDYVIS() {
  model_values();
  BND_GHOST_COPY(FLOW_DATA::vis);
  walls_and_dry_neighbours();
  cells_between_dry_cells();
  INTERP_SCAL_CELL2FACE(FLOW_DATA::vis, 3, FLOW_DATA::visk);
  STRUCT_EDDYVIS();
}
