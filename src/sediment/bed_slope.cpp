// bed_slope.cpp - the bed slope in the sediment transport: the down-slope
// drift of the bed load and the corrections of the threshold and the
// capacity on a sloping bed.
//
// Down-slope drift. Bed load on a slope drifts downhill at a rate
// proportional to the slope and to the bed-load rate qbk = h U (1 - rsk) Ctk
// (kg/m/s). As a diffusion of the bed elevation over the faces,
//
//   Sb(i, k) = bedslope_coef / A_i sum_f K_f (zb1(j) - zb1(i)),   K_f = dsxy_f q_f,
//
// with q_f the harmonic mean of the two cells' rates weighted by the face
// interpolation weight, so a face carries nothing unless both sides move bed
// load. Sb (kg/m^2/s) is positive where the neighbours lie higher (the bed
// gains). The slope is that of the bed at the start of the step. Faces with a
// dry side, on an open boundary or towards a ghost carry nothing; exposed
// hard bottom gives nothing downhill and exchanges nothing with other
// exposed hard bottom. The face diffusivities use acoef as workspace between
// two solves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "SED_DATA.h"
#include "sediment/bed_evolution.h"
#include "sediment/grain_formulas.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;
using FLOW_DATA::acoef;

namespace {

// Faces on open boundaries and faces of exposed hard bottom towards lower or
// exposed neighbours carry no bed-slope flux. One thread.
void close_bed_slope_faces() {
  using namespace GRID_DATA;
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const open_bnd_rec& str = BND_DATA::open_bnd(s);
    for (int j = 1; j <= str.nbcells; ++j) acoef(str.faces(j), str.cells(j)) = 0.0f;
  }
  for (int m = 1; m <= nhard; ++m) {
    const int u = hard_cells(m);
    if (hardzb(u) < zb(u)) continue;
    for (int f = 1; f <= ncface(u); ++f) {
      const int j = cell2cell(f, u);
      if (hardzb(j) >= zb(j) || zb(u) > zb(j)) {
        acoef(f, u) = 0.0f;
        acoef(face_back(f, u), j) = 0.0f;
      }
    }
  }
}

// Bed slopes along (s1, positive where the bed rises downstream) and across
// (s2) the current of cell i.
void slopes_along_current(int i, float& s1, float& s2) {
  const float u = FLOW_DATA::u(i), v = FLOW_DATA::v(i), uv = FLOW_DATA::uv(i);
  const float gx = GRID_DATA::dzbx(i), gy = GRID_DATA::dzby(i);
  s1 = (gx * u + gy * v) / uv;
  s2 = (u * gy - gx * v) / uv;
}

// The owned faces in the order of their owners' pass, with what the face
// conductance takes from the grid and the wet cells: owner, face,
// neighbour, the neighbour's face, 1 - w and w of the interpolation weight,
// and dsxy times the two cells' wet flags. Formed at each call (the classes
// share it), or once per step while a BedSlopeFacesKept lives; the storage
// is grown once.
struct OwnedFaces {
  std::vector<int> cell, face, nb, back;
  std::vector<float> w_own, w_nb, wet_ds;
  std::vector<float> rate_own, rate_nb, mean;  // per class: the two rates and their harmonic mean
  std::vector<char> moving;                    // per class: both sides move bed load
  int n = 0;
  bool keep = false;   // a BedSlopeFacesKept lives
  bool listed = false; // the list stands for its life
};
OwnedFaces owned;

void list_owned_faces() {
  using namespace GRID_DATA;
  if (owned.keep && owned.listed) return;
  owned.listed = owned.keep;
  int n = 0;
  for (int i = 1; i <= ncells; ++i) n += nface_own(i);
  if (static_cast<int>(owned.cell.size()) < n)
    for (auto* v : {&owned.cell, &owned.face, &owned.nb, &owned.back}) v->resize(static_cast<size_t>(n));
  if (static_cast<int>(owned.mean.size()) < n) {
    for (auto* v : {&owned.w_own, &owned.w_nb, &owned.wet_ds, &owned.rate_own, &owned.rate_nb, &owned.mean})
      v->resize(static_cast<size_t>(n));
    owned.moving.resize(static_cast<size_t>(n));
  }
  owned.n = n;
  int m = 0;
  for (int i = 1; i <= ncells; ++i)
    for (int p = 1; p <= nface_own(i); ++p, ++m) {
      const int f = face_own(p, i);
      const int j = cell2cell(f, i);
      const float w = INTERP_LIB::face_wt(f, i);
      owned.cell[m] = i;
      owned.face[m] = f;
      owned.nb[m] = j;
      owned.back[m] = face_back(f, i);
      owned.w_own[m] = 1.0f - w;
      owned.w_nb[m] = w;
      owned.wet_ds[m] = static_cast<float>(FLOW_DATA::iwet(i) * FLOW_DATA::iwet(j)) * dsxy(f, i);
    }
}

}  // namespace

BedSlopeFacesKept::BedSlopeFacesKept() {
  owned.keep = true;
  owned.listed = false;
}
BedSlopeFacesKept::~BedSlopeFacesKept() { owned.keep = owned.listed = false; }

void BEDSLOPE() {
  using namespace GRID_DATA;
  const int n = ncells;
  list_owned_faces();
  const int nf = owned.n;
  for (int k = 1; k <= nsed; ++k) {
    const float* q1 = &qbk(1, k) - 1;  // 1-based view of the class's bed-load rates
    const int *cell = owned.cell.data(), *nb = owned.nb.data();
    const float *w_own = owned.w_own.data(), *w_nb = owned.w_nb.data(), *wet_ds = owned.wet_ds.data();
    float *rate_own = owned.rate_own.data(), *rate_nb = owned.rate_nb.data(), *mean = owned.mean.data();
    char* moving = owned.moving.data();
#pragma omp parallel if (qel::sediment::team(GRID_DATA::ncells))
    {
#pragma omp for schedule(static)
      for (int i = 1; i <= n; ++i)
        qbk(i, k) = FLOW_DATA::h(i) * FLOW_DATA::uv(i) * (1.0f - rsk(i, k)) * Ctk(i, k);
      // Each face once: the two rates (1s where a side moves no bed load, so
      // that the harmonic mean can run as a vector loop), the harmonic
      // mean, and each face's two entries, 0 unless both sides move.
#pragma omp for schedule(static)
      for (int m = 0; m < nf; ++m) {
        const float qi = q1[cell[m]], qj = q1[nb[m]];
        const bool moves = qj > 1.0e-10f && qi > 1.0e-10f;
        moving[m] = moves;
        rate_own[m] = moves ? qi : 1.0f;
        rate_nb[m] = moves ? qj : 1.0f;
      }
#pragma omp for simd schedule(static)
      for (int m = 0; m < nf; ++m) mean[m] = 1.0f / (w_own[m] / rate_own[m] + w_nb[m] / rate_nb[m]);
#pragma omp for schedule(static)
      for (int m = 0; m < nf; ++m) {
        const float kf = wet_ds[m] * (moving[m] ? mean[m] : 0.0f);
        acoef(owned.face[m], cell[m]) = kf;
        acoef(owned.back[m], nb[m]) = kf;
      }
#pragma omp single
      close_bed_slope_faces();
#pragma omp for schedule(static)
      for (int i = 1; i <= n; ++i) {
        float sum = 0.0f, sum_z = 0.0f;
        for (int f = 1; f <= ncface(i); ++f) {
          sum += acoef(f, i);
          sum_z += acoef(f, i) * zb1(cell2cell(f, i));
        }
        Sb(i, k) = (sum_z - zb1(i) * sum) * bedslope_coef / areap(i);
      }
    }
  }
}

// The threshold of motion on a slope: varsigma times the Dey factor
// (1 + s1/tan phi)^0.75 (1 - |s2|/tan phi)^0.37. A slope steeper than the
// repose slope (downhill along the current, or across it) would leave a
// negative base: there the slope is taken at the repose slope, the factor is
// 0, and the bed offers no resistance to motion.
void BEDSLOPECOR_DEY() {
  const int n = GRID_DATA::ncells;
  const float tan_phi = repose_angle;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    if (!(FLOW_DATA::uv(i) > 1.0e-4f)) continue;
    float s1, s2;
    slopes_along_current(i, s1, s2);
    s1 = std::max(s1, -tan_phi);
    s2 = std::min(std::fabs(s2), tan_phi);
    const float f = DEY_SLOPE_FACTOR(s1, s2, tan_phi);
    for (int k = 1; k <= nsed; ++k) varsigma(i, k) *= f;
  }
}

// The capacity on a slope: the bed-load part times (1 - c_b s1), the
// suspended part times (1 - c_s uelwc s1 / ws), for classes with a capacity
// of at least 1e-5 kg/m^3 in cells with a current. No bound on the result;
// the step keeps the capacity within 0..200 kg/m^3.
void BEDSLOPECOR_BAILARD() {
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    if (!(FLOW_DATA::uv(i) > 1.0e-4f)) continue;
    float s1, s2;
    slopes_along_current(i, s1, s2);
    for (int k = 1; k <= nsed; ++k) {
      const float c = CtstarP(i, k), r = rsk(i, k);
      if (!(c >= 1.0e-5f)) continue;
      const float cs = (1.0f - bedslope_sus_coef * FRIC_DATA::uelwc(i) * s1 / wsfall(k)) * r * c;
      const float ct = (1.0f - r) * (1.0f - bedslope_bl_coef * s1) * c + cs;
      CtstarP(i, k) = ct;
      rsk(i, k) = cs / std::max(ct, 1.0e-6f);
    }
  }
}
