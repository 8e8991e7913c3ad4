// Grid connectivity and manufactured linear systems for the solver tests.
//
// Three kinds of grid, filled straight into GRID_DATA:
//  - a Cartesian grid of ni x nj cells numbered row by row (column fastest),
//    optionally with inactive cells, faces north, east, south, west;
//  - a grid of rectangles with a refined 2:1 region (cells with up to five
//    faces, two of them on one side), numbered in an irregular order;
//  - an unstructured mesh of triangles (three faces) in shuffled numbering.
// Every boundary side of an active cell leads to its own ghost cell.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/kernels.h"
#include "solver/wavefront.h"

namespace qel::test {

// One face of a cell under construction: neighbour (0 for a ghost to be
// numbered), side 1..4 (N, E, S, W), position along the side for ordering,
// and the ghost centre when it leads out of the grid.
struct FixtureFace {
  int nb = 0;
  int side = 0;
  double pos = 0.0;
  double gx = 0.0, gy = 0.0;
};

struct FixtureCell {
  double x = 0.0, y = 0.0;
  std::vector<FixtureFace> faces;
};

// Fills GRID_DATA from a cell list (cells 1..n in list order).
inline void install_grid(const std::vector<FixtureCell>& cells, int nmaxfaces, int njoint) {
  using namespace GRID_DATA;
  const int n = static_cast<int>(cells.size());
  int nghost = 0;
  for (const auto& c : cells)
    for (const auto& f : c.faces)
      if (f.nb == 0) ++nghost;
  GRID_DATA::ncells = n;
  GRID_DATA::ncellsd = n + nghost;
  GRID_DATA::nmaxfaces = nmaxfaces;
  GRID_DATA::ncelljoint = njoint;
  ncface.allocate(ncellsd);
  x.allocate(ncellsd);
  y.allocate(ncellsd);
  cell2cell.allocate(nmaxfaces, ncellsd);
  face_back.allocate(nmaxfaces, ncellsd);
  idirface.allocate(nmaxfaces, ncellsd);
  int ghost = n;
  for (int i = 1; i <= n; ++i) {
    const auto& c = cells[i - 1];
    ncface(i) = static_cast<int>(c.faces.size());
    x(i) = static_cast<float>(c.x);
    y(i) = static_cast<float>(c.y);
    for (int k = 1; k <= ncface(i); ++k) {
      const auto& f = c.faces[k - 1];
      idirface(k, i) = f.side;
      if (f.nb != 0) {
        cell2cell(k, i) = f.nb;
      } else {
        ++ghost;
        cell2cell(k, i) = ghost;
        ncface(ghost) = 4;
        x(ghost) = static_cast<float>(f.gx);
        y(ghost) = static_cast<float>(f.gy);
        cell2cell(1, ghost) = i;  // a ghost's only link is back to its cell
        face_back(1, ghost) = k;
      }
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb > n) {
        face_back(k, i) = 1;
        continue;
      }
      for (int kb = 1; kb <= ncface(nb); ++kb)
        if (cell2cell(kb, nb) == i) face_back(k, i) = kb;
    }
}

// Cartesian grid ni x nj, cell (ic, jc) at centre (ic - 0.5, jc - 0.5);
// `inactive` lists full-grid ids ic + (jc-1)*ni that are not active.
inline void make_cartesian(int ni, int nj, const std::vector<int>& inactive = {}) {
  std::vector<int> act(static_cast<std::size_t>(ni * nj + 1), 0);
  int n = 0;
  for (int f = 1; f <= ni * nj; ++f)
    if (std::find(inactive.begin(), inactive.end(), f) == inactive.end()) act[f] = ++n;
  std::vector<FixtureCell> cells;
  for (int jc = 1; jc <= nj; ++jc)
    for (int ic = 1; ic <= ni; ++ic) {
      const int f = ic + (jc - 1) * ni;
      if (act[f] == 0) continue;
      FixtureCell c;
      c.x = ic - 0.5;
      c.y = jc - 0.5;
      const int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, 1, 0, -1, 0};
      for (int k = 1; k <= 4; ++k) {
        const int i2 = ic + di[k], j2 = jc + dj[k];
        FixtureFace face;
        face.side = k;
        face.gx = c.x + di[k];
        face.gy = c.y + dj[k];
        if (i2 >= 1 && i2 <= ni && j2 >= 1 && j2 <= nj) face.nb = act[i2 + (j2 - 1) * ni];
        c.faces.push_back(face);
      }
      cells.push_back(c);
    }
  install_grid(cells, 4, 0);
  GRID_DATA::igridtype = 0;
}

// Rectangles on an integer lattice: an nc x nc grid of 2 x 2 coarse cells
// whose western half is refined into 1 x 1 cells. Numbered by a fixed
// shuffle, so neighbours stand anywhere in the numbering.
inline void make_refined(int nc) {
  struct Rect { int x0, y0, x1, y1; };
  std::vector<Rect> rects;
  for (int jc = 0; jc < nc; ++jc)
    for (int ic = 0; ic < nc; ++ic) {
      if (ic < nc / 2) {
        for (int a = 0; a < 2; ++a)
          for (int b = 0; b < 2; ++b) rects.push_back({2 * ic + b, 2 * jc + a, 2 * ic + b + 1, 2 * jc + a + 1});
      } else {
        rects.push_back({2 * ic, 2 * jc, 2 * ic + 2, 2 * jc + 2});
      }
    }
  const int n = static_cast<int>(rects.size());
  std::vector<int> number(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) number[i] = i;
  unsigned state = 12345u;
  for (int i = n - 1; i > 0; --i) {
    state = state * 1103515245u + 12345u;
    std::swap(number[i], number[(state >> 8) % static_cast<unsigned>(i + 1)]);
  }
  std::vector<FixtureCell> cells(static_cast<std::size_t>(n));
  int njoint = 0;
  for (int a = 0; a < n; ++a) {
    const Rect& r = rects[a];
    FixtureCell& c = cells[number[a]];
    c.x = 0.5 * (r.x0 + r.x1);
    c.y = 0.5 * (r.y0 + r.y1);
    bool joint = false;
    for (int side = 1; side <= 4; ++side) {
      std::vector<FixtureFace> on_side;
      for (int b = 0; b < n; ++b) {
        if (b == a) continue;
        const Rect& q = rects[b];
        bool touch = false;
        double pos = 0.0;
        if (side == 1 && q.y0 == r.y1) { touch = std::min(q.x1, r.x1) > std::max(q.x0, r.x0); pos = q.x0; }
        if (side == 3 && q.y1 == r.y0) { touch = std::min(q.x1, r.x1) > std::max(q.x0, r.x0); pos = q.x0; }
        if (side == 2 && q.x0 == r.x1) { touch = std::min(q.y1, r.y1) > std::max(q.y0, r.y0); pos = q.y0; }
        if (side == 4 && q.x1 == r.x0) { touch = std::min(q.y1, r.y1) > std::max(q.y0, r.y0); pos = q.y0; }
        if (touch) {
          FixtureFace f;
          f.nb = number[b] + 1;
          f.side = side;
          f.pos = pos;
          on_side.push_back(f);
          if ((q.x1 - q.x0) != (r.x1 - r.x0)) joint = true;
        }
      }
      if (on_side.empty()) {
        FixtureFace f;
        f.side = side;
        const double w = r.x1 - r.x0;
        f.gx = c.x + (side == 2 ? w : side == 4 ? -w : 0.0);
        f.gy = c.y + (side == 1 ? w : side == 3 ? -w : 0.0);
        on_side.push_back(f);
      }
      std::sort(on_side.begin(), on_side.end(), [](const FixtureFace& p, const FixtureFace& q) { return p.pos < q.pos; });
      for (const auto& f : on_side) c.faces.push_back(f);
    }
    if (joint) ++njoint;
  }
  install_grid(cells, 6, njoint);
  GRID_DATA::igridtype = 1;
}

// Triangles: each of nx x ny unit squares split along its diagonal into a
// lower (south-east) and an upper (north-west) triangle; shuffled numbering.
inline void make_triangles(int nx, int ny) {
  const int n = 2 * nx * ny;
  auto id = [&](int ic, int jc, int upper) { return 2 * (ic + jc * nx) + upper; };
  std::vector<int> number(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) number[i] = i;
  unsigned state = 777u;
  for (int i = n - 1; i > 0; --i) {
    state = state * 1103515245u + 12345u;
    std::swap(number[i], number[(state >> 8) % static_cast<unsigned>(i + 1)]);
  }
  std::vector<FixtureCell> cells(static_cast<std::size_t>(n));
  for (int jc = 0; jc < ny; ++jc)
    for (int ic = 0; ic < nx; ++ic)
      for (int up = 0; up < 2; ++up) {
        FixtureCell& c = cells[number[id(ic, jc, up)]];
        c.x = ic + (up ? 1.0 / 3.0 : 2.0 / 3.0);
        c.y = jc + (up ? 2.0 / 3.0 : 1.0 / 3.0);
        auto add = [&](bool inside, int nbid, double gx, double gy) {
          FixtureFace f;
          f.nb = inside ? number[nbid] + 1 : 0;
          f.gx = gx;
          f.gy = gy;
          c.faces.push_back(f);
        };
        if (!up) {
          add(jc > 0, jc > 0 ? id(ic, jc - 1, 1) : 0, c.x, c.y - 1.0);
          add(ic < nx - 1, ic < nx - 1 ? id(ic + 1, jc, 1) : 0, c.x + 1.0, c.y);
          add(true, id(ic, jc, 1), 0, 0);
        } else {
          add(jc < ny - 1, jc < ny - 1 ? id(ic, jc + 1, 0) : 0, c.x, c.y + 1.0);
          add(ic > 0, ic > 0 ? id(ic - 1, jc, 0) : 0, c.x - 1.0, c.y);
          add(true, id(ic, jc, 0), 0, 0);
        }
      }
  install_grid(cells, 3, 0);
  GRID_DATA::igridtype = 2;
}

// A manufactured convection-diffusion system on the installed grid:
// acoef = diffusion + upwind share of a uniform flow (flux antisymmetric
// between the two cells of a face), sp = -shift, and su from the exact
// field, so that the exact field solves the system. phi starts at zero in
// the active cells and holds the exact (boundary) values in the ghost cells.
struct ManufacturedSystem {
  qel::Array2<float> acoef;
  qel::Array1<float> su, sp, phi, exact, res, ap;

  void build(float velocity = 2.0f, float diffusion = 1.0f, float shift = 0.05f) {
    using namespace GRID_DATA;
    acoef.allocate(nmaxfaces, ncellsd);
    su.allocate(ncellsd);
    sp.allocate(ncellsd);
    phi.allocate(ncellsd);
    exact.allocate(ncellsd);
    res.allocate(ncellsd);
    ap.allocate(ncellsd);
    for (int i = 1; i <= ncellsd; ++i)
      exact(i) = std::sin(0.3f * x(i)) * std::cos(0.2f * y(i)) + 0.5f;
    for (int i = 1; i <= ncells; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) {
        const int nb = cell2cell(k, i);
        const float F = velocity * (x(nb) - x(i));  // outward flux, antisymmetric
        acoef(k, i) = diffusion + std::max(-F, 0.0f);
        s += acoef(k, i);
      }
      sp(i) = -shift;
      ap(i) = s - sp(i);
      float nbsum = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) nbsum += acoef(k, i) * exact(cell2cell(k, i));
      su(i) = ap(i) * exact(i) - nbsum;
    }
    reset();
  }
  void reset() {
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) phi(i) = i <= GRID_DATA::ncells ? 0.0f : exact(i);
  }
  // Residual su + sum acoef*phi(nb) - ap*phi, in double; p = 1 or 2.
  double residual_norm(int p) const {
    using namespace GRID_DATA;
    double total = 0.0;
    for (int i = 1; i <= ncells; ++i) {
      double r = su(i) - static_cast<double>(ap(i)) * phi(i);
      for (int k = 1; k <= ncface(i); ++k) r += static_cast<double>(acoef(k, i)) * phi(cell2cell(k, i));
      total += p == 1 ? std::fabs(r) : r * r;
    }
    return p == 1 ? total : std::sqrt(total);
  }
};

// FLOW_DATA settings that SOLVE reads, at their defaults for a grid.
inline void install_flow_settings() {
  using namespace FLOW_DATA;
  relax.allocate(5);
  const float r[5] = {1.0f, 0.8f, 0.8f, 0.8f, 0.8f};
  for (int k = 1; k <= 5; ++k) relax(k) = r[k - 1];
  niter.allocate(5);
  niter0.allocate(5);
  resnorm.allocate(5);
  resnorm.fill(0.0f);
  iwet.allocate(GRID_DATA::ncellsd);
  iwet.fill(1);
  sor_omega = 1.8f;
  debug_mode = false;
  flow_status = 1;
}

// While alive, every parallel loop and every wavefront sweep of the solvers
// runs in parallel, however short or poor in parallelism, so that small
// fixtures exercise the parallel paths.
class ForceParallel {
 public:
  ForceParallel() {
    qel::solver::parallel_min = 0;
    qel::solver::wavefront_min_rows = 0;
    qel::solver::wavefront_min_gain = 0.0;
    qel::solver::wavefront_always_parallel = true;
  }
  ~ForceParallel() {
    qel::solver::parallel_min = min_;
    qel::solver::wavefront_min_rows = rows_;
    qel::solver::wavefront_min_gain = gain_;
    qel::solver::wavefront_always_parallel = false;
  }
  ForceParallel(const ForceParallel&) = delete;
  ForceParallel& operator=(const ForceParallel&) = delete;

 private:
  int min_ = qel::solver::parallel_min;
  int rows_ = qel::solver::wavefront_min_rows;
  double gain_ = qel::solver::wavefront_min_gain;
};

}  // namespace qel::test
