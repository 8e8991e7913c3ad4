// avalanche.cpp - avalanching: no face of the bed stays steeper than the
// angle of repose.
//
// After the bed change of a step, every face between two active cells whose
// slope exceeds tan(repose) + 1e-4 moves sediment from its higher to its
// lower cell. One exchange, applied in full, brings the face exactly to the
// repose slope while keeping the volume: across a face of centre distance
// dcc and excess slope e,
//
//   simple form (two simple cells, extents L across the face):
//     dz_i = L_j e/2,           dz_j = -L_i e/2
//   area form (any other face):
//     dz_i = A_j dcc e / (A_i + A_j),   dz_j = -A_i dcc e / (A_i + A_j)
//
// and a sweep applies the fraction aval_relax of every exchange, summed over
// a cell's faces. Sweeps repeat until no face is too steep or aval_maxiter
// sweeps are made. The sweeps move the exact bed, zb and its remainder zbr,
// in double, so that an exchange moves equal volumes however far the bed
// lies from the datum. A donor at or below its hard bottom gives nothing. Every
// exchange of a sweep reads the bed of the start of the sweep and writes the
// two entries of its own face, so the result does not depend on the order of
// the faces or on the thread count.
//
// Each face between active cells is visited once: faces between two simple
// cells from the west and south faces of their simple cells, every other face
// from the cell that owns it (joint cells of a telescoping grid, polygon
// cells of a mesh, and a simple cell beside a joint one).
#include <algorithm>
#include <string>

#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "sediment/bed_evolution.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;

namespace {

constexpr int kEast = 2, kSouth = 3, kWest = 4;  // face directions of a Cartesian cell

// Working arrays kept between calls: the bed during the relaxation, the
// per-face changes of a sweep, and which cells are simple.
qel::Array1<double> zb_av;
qel::Array2<double> dz_av;
qel::Array1<char> is_simple;

void prepare_work_arrays() {
  using namespace GRID_DATA;
  if (zb_av.allocated() && zb_av.size() == ncellsd && dz_av.size(1) == nmaxfaces) return;
  zb_av.allocate(ncellsd);
  dz_av.allocate(nmaxfaces, ncellsd);
  dz_av.fill(0.0);
  is_simple.allocate(ncellsd);
  is_simple.fill(0);
  for (int m = 1; m <= ncellsimple; ++m) is_simple(idcellsimple(m)) = 1;
}

// Excess slope of face k of cell i towards active cell j, or 0 when the face
// does not exchange: negative when i gives, positive when j gives.
double excess_slope(int i, int k, int j) {
  const double t = double(repose_angle) + 1.0e-4;
  const double s = (zb_av(j) - zb_av(i)) / GRID_DATA::dcc(k, i);
  if (s < -t && zb_av(i) > hardzb(i)) return s + repose_angle;
  if (s > t && zb_av(j) > hardzb(j)) return s - repose_angle;
  return 0.0;
}

// The face of simple cell i in direction dir, when it leads to a simple
// active cell, exchanged in the simple form; returns 1 when it exchanged.
int simple_face(int i, int dir) {
  using namespace GRID_DATA;
  for (int k = 1; k <= ncface(i); ++k) {
    if (idirface(k, i) != dir) continue;
    const int j = cell2cell(k, i);
    if (j < 1 || j > ncells || !is_simple(j)) return 0;
    const double e = excess_slope(i, k, j);
    if (e == 0.0) return 0;
    const double c = 0.5 * e;
    const bool across_x = dir == kWest || dir == kEast;
    const double li = across_x ? dx(i) : dy(i);
    const double lj = across_x ? dx(j) : dy(j);
    dz_av(k, i) = lj * c;
    dz_av(face_back(k, i), j) = -li * c;
    return 1;
  }
  return 0;
}

// The owned faces of cell i that are not between two simple cells, in the
// area form; returns the number that exchanged.
int area_faces(int i) {
  using namespace GRID_DATA;
  int n = 0;
  for (int p = 1; p <= nface_own(i); ++p) {
    const int k = face_own(p, i);
    const int j = cell2cell(k, i);
    if (j < 1 || j > ncells || (is_simple(i) && is_simple(j))) continue;
    const double e = excess_slope(i, k, j);
    if (e == 0.0) continue;
    const double c = dcc(k, i) * e / (double(areap(j)) + areap(i));
    dz_av(k, i) = areap(j) * c;
    dz_av(face_back(k, i), j) = -areap(i) * c;
    ++n;
  }
  return n;
}

void progress_line(int sweep, int exchanges) {
  DIAG_MESSAGE(std::string(12, ' ') + qel::text::fmt_i(sweep, 8) + "   " + qel::text::fmt_i(exchanges, 9));
}

}  // namespace

void AVALANCHE() {
  using namespace GRID_DATA;
  if (aval_maxiter < 1) return;
  prepare_work_arrays();
  const int n = ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    zb_av(i) = double(zb(i)) + zbr(i);
    for (int k = 1; k <= ncface(i); ++k) dz_av(k, i) = 0.0;
  }
  for (int sweep = 1; sweep <= aval_maxiter; ++sweep) {
    int exchanges = 0;
#pragma omp parallel if (qel::sediment::team(GRID_DATA::ncells))
    {
      int mine = 0;
#pragma omp for schedule(static)
      for (int m = 1; m <= ncellsimple; ++m) {
        const int i = idcellsimple(m);
        mine += simple_face(i, kWest);
        mine += simple_face(i, kSouth);
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= n; ++i) mine += area_faces(i);
#pragma omp critical(avalanche_count)
      exchanges += mine;
    }
    if (exchanges == 0) break;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
    for (int i = 1; i <= n; ++i) {
      double sum = 0.0;
      for (int k = 1; k <= ncface(i); ++k) {
        sum += dz_av(k, i);
        dz_av(k, i) = 0.0;
      }
      zb_av(i) += aval_relax * sum;
    }
    if (sweep == 1) DIAG_MESSAGE("Avalanching:   Iteration    Number");
    if (sweep == 1 || sweep % 50 == 0) progress_line(sweep, exchanges);
  }
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    dzb(i) += static_cast<float>(zb_av(i) - (double(zb(i)) + zbr(i)));
    zb(i) = static_cast<float>(zb_av(i));
    zbr(i) = zb_av(i) - double(zb(i));
  }
}
