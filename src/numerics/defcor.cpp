// defcor.cpp - scratch of the deferred corrections and the neighbour-based forms.
#include "numerics/defcor.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "base/platform.h"

void DEFCOR_ALLOCATE() {
  using namespace DEFCOR_DATA;
  const int nf = GRID_DATA::nmaxfaces, nc = GRID_DATA::ncellsd;
  auto fit2 = [&](qel::Array2<float>& a) {
    if (!a.allocated() || a.ubound(1) != nf || a.ubound(2) != nc) a.allocate(nf, nc);
  };
  auto fit1 = [&](qel::Array1<float>& a) {
    if (!a.allocated() || a.ubound() != nc) a.allocate(nc);
  };
  fit2(dcor);
  fit2(dcor_v);
  fit1(gradx);
  fit1(grady);
}

bool defcor_neighbour_forms() {
  return GRID_DATA::igridtype != 2 && GRID_DATA::ncellsimple >= GRID_DATA::ncells;
}

namespace {

using qel::Array1;
using qel::Array2;

// One pass of a neighbour form over nc components (1 or 2).
//   hlpa      true: HLPA face value; false: blend with nvd towards the
//             linearly interpolated face value
//   far_test  skip a face whose far-upwind cell is a ghost or dry cell
void neighbour_form(int nc, bool hlpa, bool far_test, nvd_fn nvd, const Array1<float>* const phi[2],
                    Array1<float>* const src[2]) {
  DEFCOR_ALLOCATE();
  using GRID_DATA::cell2cell;
  using GRID_DATA::face_back;
  using GRID_DATA::face_own;
  using GRID_DATA::face_opp;
  using GRID_DATA::ncface;
  using GRID_DATA::nface_own;
  const Array1<int>& iwet = FLOW_DATA::iwet;
  const Array2<float>& flux = FLOW_DATA::flux;
  const Array2<float>& fintp = INTERP_LIB::fintp;
  Array2<float>* const tab[2] = {&DEFCOR_DATA::dcor, &DEFCOR_DATA::dcor_v};
  const int n = GRID_DATA::ncells;

#pragma omp parallel default(shared) if (GRID_DATA::ncells > qel::team_min_cells)
  {
    // Phase 1: clear the faces of the active cells.
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i)
      for (int c = 0; c < nc; ++c)
        for (int k = 1; k <= ncface(i); ++k) (*tab[c])(k, i) = 0.0f;

    // Phase 2: each owned face of a wet cell, once.
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      if (iwet(i) == 0) continue;
      for (int j = 1; j <= nface_own(i); ++j) {
        const int k = face_own(j, i);
        const int nb = cell2cell(k, i);
        if (nb > n || iwet(nb) == 0) continue;  // ghost or dry neighbour: no correction
        const int kb = face_back(k, i);
        const float F = flux(k, i);
        int C, D, U;
        if (F >= 0.0f) {
          C = i;
          D = nb;
          U = cell2cell(face_opp(k), i);
        } else {
          C = nb;
          D = i;
          U = cell2cell(k, nb);
        }
        if (far_test && (U > n || iwet(U) == 0)) continue;
        for (int c = 0; c < nc; ++c) {
          const Array1<float>& f = *phi[c];
          const float phiC = f(C), phiD = f(D), phiU = f(U);
          const float den = phiD - phiU;
          if (!(std::fabs(den) > 1e-20f)) continue;
          const float nvc = (phiC - phiU) / den;
          if (!(nvc > 0.0f && nvc < 1.0f)) continue;  // extremum or step: stays upwind
          float corr;
          if (hlpa) {
            corr = F * (phiD - phiC) * nvc;
          } else {
            const float g = nvd(nvc);
            const float w = fintp(k, i);
            const float phiw = w * f(nb) + (1.0f - w) * f(i);
            corr = g * (phiw - phiC) * F;
          }
          (*tab[c])(k, i) = corr;
          (*tab[c])(kb, nb) = -corr;
        }
      }
    }

    // Phase 3: net correction of each cell's outgoing fluxes leaves its source.
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i)
      for (int c = 0; c < nc; ++c) {
        float s = 0.0f;
        for (int k = 1; k <= ncface(i); ++k) s += (*tab[c])(k, i);
        (*src[c])(i) -= s;
      }
  }
}

}  // namespace

// The scalar HLPA form takes the far-upwind value of whatever cell lies
// beyond the upwind cell (ghost and dry cells included); the scalar GAMMA and
// the two-component HLPA forms skip a face whose far-upwind cell is a ghost
// or dry cell; the two-component GAMMA form does not test it.

void DEFCORHLPA(const qel::Array1<float>& phi, qel::Array1<float>& su) {
  const qel::Array1<float>* const f[2] = {&phi, nullptr};
  qel::Array1<float>* const s[2] = {&su, nullptr};
  neighbour_form(1, true, false, nullptr, f, s);
}

void DEFCORGAMMA(nvd_fn nvd, const qel::Array1<float>& phi, qel::Array1<float>& su) {
  const qel::Array1<float>* const f[2] = {&phi, nullptr};
  qel::Array1<float>* const s[2] = {&su, nullptr};
  neighbour_form(1, false, true, nvd, f, s);
}

void DEFCORHLPAVEC(const qel::Array1<float>& u, const qel::Array1<float>& v, qel::Array1<float>& su,
                   qel::Array1<float>& sv) {
  const qel::Array1<float>* const f[2] = {&u, &v};
  qel::Array1<float>* const s[2] = {&su, &sv};
  neighbour_form(2, true, true, nullptr, f, s);
}

void DEFCORGAMMAVEC(nvd_fn nvd, const qel::Array1<float>& u, const qel::Array1<float>& v, qel::Array1<float>& su,
                    qel::Array1<float>& sv) {
  const qel::Array1<float>* const f[2] = {&u, &v};
  qel::Array1<float>* const s[2] = {&su, &sv};
  neighbour_form(2, false, false, nvd, f, s);
}
