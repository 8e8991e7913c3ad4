// defcor_grad.cpp - gradient-based deferred corrections (scalar and two components).
#include "numerics/defcor_grad.h"

#include <algorithm>
#include <cmath>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "base/platform.h"
#include "numerics/defcor.h"
#include "numerics/der_grad.h"

namespace {

using qel::Array1;
using qel::Array2;

enum class Mode { skew_only, hlpa, blend };
enum class Kind { simple, joint, general };

// One component: field (not read by the skew-only forms), its derivatives,
// and the table its corrections go to.
struct Comp {
  const Array1<float>* phi;
  const Array1<float>* gx;
  const Array1<float>* gy;
  Array2<float>* tab;
};

// Face k of cell i (its owner). axis_x: an east/west face (simple and joint
// cells only).
inline void grad_face(int i, int k, Kind kind, bool axis_x, Mode mode, nvd_fn nvd, int nc, const Comp* comps) {
  using GRID_DATA::dnx;
  using GRID_DATA::dny;
  using GRID_DATA::rpx;
  using GRID_DATA::rpy;
  const int n = GRID_DATA::ncells;
  const int nb = GRID_DATA::cell2cell(k, i);
  if (nb > n || FLOW_DATA::iwet(nb) == 0) return;  // ghost or dry neighbour: entries untouched
  const int kb = GRID_DATA::face_back(k, i);
  const float F = FLOW_DATA::flux(k, i);
  const float a = FLOW_DATA::acoef(k, i);
  // Upwind choice shared by the components; F = 0 makes the neighbour upwind.
  const bool own_up = F > 0.0f;
  const int C = own_up ? i : nb;
  const int kC = own_up ? k : kb;

  for (int c = 0; c < nc; ++c) {
    const Comp& q = comps[c];
    const Array1<float>& gx = *q.gx;
    const Array1<float>& gy = *q.gy;
    float phii = mode == Mode::skew_only ? 0.0f : (*q.phi)(i);
    float phinb = mode == Mode::skew_only ? 0.0f : (*q.phi)(nb);
    float skew = 0.0f;
    bool has_skew = false;
    if (kind == Kind::joint) {
      // Only the offset along the face, on one side, owner first.
      const float ri = axis_x ? rpy(k, i) : rpx(k, i);
      if (std::fabs(ri) > 1e-6f) {
        const float s = (axis_x ? gy(i) : gx(i)) * ri;
        phii += s;
        skew = (a + F) * s;
        has_skew = true;
      } else {
        const float rn = axis_x ? rpy(kb, nb) : rpx(kb, nb);
        if (std::fabs(rn) > 1e-6f) {
          const float s = (axis_x ? gy(nb) : gx(nb)) * rn;
          phinb += s;
          skew = -a * s;
          has_skew = true;
        }
      }
    } else if (kind == Kind::general) {
      const float sP = gx(i) * rpx(k, i) + gy(i) * rpy(k, i);
      const float sN = gx(nb) * rpx(kb, nb) + gy(nb) * rpy(kb, nb);
      phii += sP;
      phinb += sN;
      skew = (a + F) * sP - a * sN;
      has_skew = true;
    }

    float corr = 0.0f;
    if (mode != Mode::skew_only) {
      const float phiC = own_up ? phii : phinb;
      const float phiD = own_up ? phinb : phii;
      float gd;
      if (kind == Kind::general)
        gd = gx(C) * dnx(kC, C) + gy(C) * dny(kC, C);
      else
        gd = axis_x ? gx(C) * dnx(kC, C) : gy(C) * dny(kC, C);
      if (std::fabs(gd) > 1e-10f) {
        // Normalised upwind value with phi_U = phi_D - 2 gd.
        const float nvc = 1.0f - 0.5f * (phiD - phiC) / gd;
        if (nvc > 0.0f && nvc < 1.0f) {
          if (mode == Mode::hlpa) {
            corr = F * (phiD - phiC) * nvc;
          } else {
            const float g = nvd(nvc);
            const float w = INTERP_LIB::fintp(k, i);
            const float phiw = w * phinb + (1.0f - w) * phii;
            corr = g * (phiw - phiC) * F;
          }
        }
      }
    } else if (!has_skew) {
      continue;  // skew-only form: nothing to store for this face
    }
    Array2<float>& t = *q.tab;
    t(k, i) = skew + corr;
    t(kb, nb) = -t(k, i);
  }
}

// The three phases with the simple, joint and general face loops.
//   skip_ghost_general: general cells with a ghost neighbour are skipped
void grad_form(Mode mode, nvd_fn nvd, int nc, const Comp* comps, Array1<float>* const src[2],
               bool skip_ghost_general) {
  DEFCOR_ALLOCATE();
  const bool mesh = GRID_DATA::igridtype == 2;
  const int n = GRID_DATA::ncells;
  // On a mesh the simple and joint lists are not built: every cell is general.
  const int nsimple = (mesh || mode == Mode::skew_only) ? 0 : GRID_DATA::ncellsimple;
  const int njoint = mesh ? 0 : GRID_DATA::ncelljoint;
  const int npoly = mesh ? n : GRID_DATA::ncellpoly;
  if (mode == Mode::skew_only && njoint == 0 && npoly == 0) return;  // no skewed faces
  using GRID_DATA::cell2cell;
  using GRID_DATA::ncface;
  const Array1<int>& iwet = FLOW_DATA::iwet;

#pragma omp parallel default(shared) if (GRID_DATA::ncells > qel::team_min_cells)
  {
    // Phase 1: clear every active cell's faces. The skew-only forms too: a
    // face stored for a cell outside the joint and general classes is then
    // neither lost nor read uncleared, whatever the grid.
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i)
      for (int c = 0; c < nc; ++c)
        for (int k = 1; k <= ncface(i); ++k) (*comps[c].tab)(k, i) = 0.0f;

#pragma omp for schedule(static)
    for (int p = 1; p <= nsimple; ++p) {
      const int i = GRID_DATA::idcellsimple(p);
      if (iwet(i) == 0) continue;
      for (int j = 1; j <= GRID_DATA::nface_x(i); ++j)
        grad_face(i, GRID_DATA::face_x(j, i), Kind::simple, true, mode, nvd, nc, comps);
      for (int j = 1; j <= GRID_DATA::nface_y(i); ++j)
        grad_face(i, GRID_DATA::face_y(j, i), Kind::simple, false, mode, nvd, nc, comps);
    }

#pragma omp for schedule(static)
    for (int p = 1; p <= njoint; ++p) {
      const int i = GRID_DATA::idcelljoint(p);
      if (iwet(i) == 0) continue;
      for (int j = 1; j <= GRID_DATA::nface_x(i); ++j)
        grad_face(i, GRID_DATA::face_x(j, i), Kind::joint, true, mode, nvd, nc, comps);
      for (int j = 1; j <= GRID_DATA::nface_y(i); ++j)
        grad_face(i, GRID_DATA::face_y(j, i), Kind::joint, false, mode, nvd, nc, comps);
    }

    // General cells; their stores replace any made above for the same face.
#pragma omp for schedule(static)
    for (int i = 1; i <= npoly; ++i) {
      if (iwet(i) == 0) continue;
      if (skip_ghost_general) {
        int maxnb = 0;
        for (int k = 1; k <= ncface(i); ++k) maxnb = std::max(maxnb, cell2cell(k, i));
        if (maxnb > n) continue;
      }
      for (int j = 1; j <= GRID_DATA::nface_own(i); ++j)
        grad_face(i, GRID_DATA::face_own(j, i), Kind::general, false, mode, nvd, nc, comps);
    }

    // Phase 3: each cell's source loses the net correction of its faces.
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i)
      for (int c = 0; c < nc; ++c) {
        float s = 0.0f;
        for (int k = 1; k <= ncface(i); ++k) s += (*comps[c].tab)(k, i);
        (*src[c])(i) -= s;
      }
  }
}

}  // namespace

void DEFCORHLPAGRAD(const Array1<float>& phi, const Array1<float>& dphix, const Array1<float>& dphiy,
                    Array1<float>& su) {
  const Comp comps[1] = {{&phi, &dphix, &dphiy, &DEFCOR_DATA::dcor}};
  Array1<float>* const src[2] = {&su, nullptr};
  grad_form(Mode::hlpa, nullptr, 1, comps, src, false);
}

void DEFCORGAMMAGRAD(nvd_fn nvd, const Array1<float>& phi, const Array1<float>& dphix, const Array1<float>& dphiy,
                     Array1<float>& su) {
  const Comp comps[1] = {{&phi, &dphix, &dphiy, &DEFCOR_DATA::dcor}};
  Array1<float>* const src[2] = {&su, nullptr};
  grad_form(Mode::blend, nvd, 1, comps, src, false);
}

void DEFCORPARAGRAD(const Array1<float>& dphix, const Array1<float>& dphiy, Array1<float>& su) {
  const Comp comps[1] = {{nullptr, &dphix, &dphiy, &DEFCOR_DATA::dcor}};
  Array1<float>* const src[2] = {&su, nullptr};
  grad_form(Mode::skew_only, nullptr, 1, comps, src, false);
}

void DEFCORPARAGRADVEC(const Array1<float>& dux, const Array1<float>& duy, const Array1<float>& dvx,
                       const Array1<float>& dvy, Array1<float>& su, Array1<float>& sv) {
  const Comp comps[2] = {{nullptr, &dux, &duy, &DEFCOR_DATA::dcor}, {nullptr, &dvx, &dvy, &DEFCOR_DATA::dcor_v}};
  Array1<float>* const src[2] = {&su, &sv};
  grad_form(Mode::skew_only, nullptr, 2, comps, src, true);
}

void DEFCORPARA(const Array1<float>& phi, Array1<float>& su) {
  DEFCOR_ALLOCATE();
  DEFCOR_DATA::gradx.fill(0.0f);
  DEFCOR_DATA::grady.fill(0.0f);
  DER_GRAD_EVAL_RECON(DER_LIB::der_op_wet, DER_LIB::ilimiter, phi, DEFCOR_DATA::gradx, DEFCOR_DATA::grady);
  DEFCORPARAGRAD(DEFCOR_DATA::gradx, DEFCOR_DATA::grady, su);
}

void DEFCORHLPAGRADVEC(const Array1<float>& u, const Array1<float>& v, const Array1<float>& dux,
                       const Array1<float>& duy, const Array1<float>& dvx, const Array1<float>& dvy,
                       Array1<float>& su, Array1<float>& sv) {
  const Comp comps[2] = {{&u, &dux, &duy, &DEFCOR_DATA::dcor}, {&v, &dvx, &dvy, &DEFCOR_DATA::dcor_v}};
  Array1<float>* const src[2] = {&su, &sv};
  grad_form(Mode::hlpa, nullptr, 2, comps, src, false);
}

void DEFCORGAMMAGRADVEC(nvd_fn nvd, const Array1<float>& u, const Array1<float>& v, const Array1<float>& dux,
                        const Array1<float>& duy, const Array1<float>& dvx, const Array1<float>& dvy,
                        Array1<float>& su, Array1<float>& sv) {
  const Comp comps[2] = {{&u, &dux, &duy, &DEFCOR_DATA::dcor}, {&v, &dvx, &dvy, &DEFCOR_DATA::dcor_v}};
  Array1<float>* const src[2] = {&su, &sv};
  grad_form(Mode::blend, nvd, 2, comps, src, false);
}

void DEFCORGAMMAGRADVECOLD(nvd_fn nvd, const Array1<float>& u, const Array1<float>& v, const Array1<float>& dux,
                           const Array1<float>& duy, const Array1<float>& dvx, const Array1<float>& dvy,
                           Array1<float>& su, Array1<float>& sv) {
  DEFCORGAMMAGRADVEC(nvd, u, v, dux, duy, dvx, dvy, su, sv);
}
