// der_grad.cpp - gradient evaluation and the limiter dispatch.
#include "numerics/der_grad.h"

#include <vector>

#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "numerics/limiters.h"

namespace {

using qel::Array1;

// The stencil sums of cell i walk the cell's column of the stencil arrays
// through plain pointers (the columns are contiguous), not the two-index
// form per member.
float stencil_sum(int n, const float* coef, const int* member, const Array1<float>& f) {
  float s = 0.0f;
  for (int j = 0; j < n; ++j) s += coef[j] * f(member[j]);
  return s;
}

float sum_x(const der_op_rec& op, int i, const Array1<float>& f) {
  const int n = op.nstenx(i);
  return n > 0 ? stencil_sum(n, &op.coefx(1, i), &op.istenx(1, i), f) : 0.0f;
}

float sum_y(const der_op_rec& op, int i, const Array1<float>& f) {
  const int n = op.nsteny(i);
  return n > 0 ? stencil_sum(n, &op.coefy(1, i), &op.isteny(1, i), f) : 0.0f;
}

// The sums of two fields over one stencil, each in the member order of the
// single sums above.
void stencil_sum2(int n, const float* coef, const int* member, const Array1<float>& f, const Array1<float>& g,
                  float& sf, float& sg) {
  float a = 0.0f, b = 0.0f;
  for (int j = 0; j < n; ++j) {
    const int m = member[j];
    a += coef[j] * f(m);
    b += coef[j] * g(m);
  }
  sf = a;
  sg = b;
}

// The previous gradients read by the lagged reconstruction terms. Kept
// between calls and grown once to the largest extent asked for, so that the
// time loop allocates nothing. The evaluators are called from serial code
// (debug builds check it).
std::vector<float> xold1, yold1, xold2, yold2;

void reserve_previous(size_t n, bool two_fields) {
  for (auto* a : {&xold1, &yold1}) if (a->size() < n) a->resize(n);
  if (two_fields)
    for (auto* a : {&xold2, &yold2}) if (a->size() < n) a->resize(n);
}

// Copies the gradient about to be replaced; called inside a parallel region.
void keep_previous(const Array1<float>& gx, const Array1<float>& gy, std::vector<float>& xold,
                   std::vector<float>& yold) {
#pragma omp for schedule(static)
  for (int i = 1; i <= gx.ubound(); ++i) {
    xold[i] = gx(i);
    yold[i] = gy(i);
  }
}

// Lagged terms of a joint cell: d/dx takes the previous d/dy of its members
// (the offset along an east or west face is in y), d/dy the previous d/dx.
void joint_terms(const der_op_rec& op, int l, const std::vector<float>& gxold, const std::vector<float>& gyold,
                 float& gx, float& gy) {
  for (int j = 1; j <= op.nrecx(l); ++j) gx += op.crecxy(j, l) * gyold[op.irecx(j, l)];
  for (int j = 1; j <= op.nrecy(l); ++j) gy += op.crecyx(j, l) * gxold[op.irecy(j, l)];
}

// Lagged terms of a polygon cell: both previous components in both derivatives.
void poly_terms(const der_op_rec& op, int i, const std::vector<float>& gxold, const std::vector<float>& gyold,
                float& gx, float& gy) {
  for (int j = 1; j <= op.nrecx(i); ++j) {
    const int m = op.irecx(j, i);
    gx += op.crecxx(j, i) * gxold[m] + op.crecxy(j, i) * gyold[m];
  }
  for (int j = 1; j <= op.nrecy(i); ++j) {
    const int m = op.irecy(j, i);
    gy += op.crecyx(j, i) * gxold[m] + op.crecyy(j, i) * gyold[m];
  }
}

// The joint list exists on Cartesian and telescoping grids; a mesh takes all
// its reconstruction terms in the polygon form.
int joint_count() { return GRID_DATA::igridtype == 2 ? 0 : GRID_DATA::ncelljoint; }

}  // namespace

void DER_LIMIT(const Array1<float>& phi, int option, Array1<float>& dphix, Array1<float>& dphiy) {
  switch (option) {
    case 1: LIMITSLOPE(PHI_MINMOD, phi, dphix, dphiy); break;
    case 2: LIMITSLOPE(PHI_VAN_LEER, phi, dphix, dphiy); break;
    case 3: LIMITSLOPE(PHI_VAN_ALBADA, phi, dphix, dphiy); break;
    case 4: LIMITSLOPE(PHI_MUSCL, phi, dphix, dphiy); break;
    case 5: BJLIM(PHI_BJ, phi, dphix, dphiy); break;
    case 6: BJLIM(PHI_BJV, phi, dphix, dphiy); break;
    case 7: LCDLIM(PHI_BJ, phi, dphix, dphiy); break;
    case 8: LCDLIM(PHI_BJV, phi, dphix, dphiy); break;
    default: break;
  }
}

void DER_LIMITVEC(const Array1<float>& u, const Array1<float>& v, int option, Array1<float>& dux,
                  Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  switch (option) {
    case 1: LIMITSLOPEVEC(PHI_MINMOD, u, v, dux, duy, dvx, dvy); break;
    case 2: LIMITSLOPEVEC(PHI_VAN_LEER, u, v, dux, duy, dvx, dvy); break;
    case 3: LIMITSLOPEVEC(PHI_VAN_ALBADA, u, v, dux, duy, dvx, dvy); break;
    case 4: LIMITSLOPEVEC(PHI_MUSCL, u, v, dux, duy, dvx, dvy); break;
    case 5: BJLIMVEC(PHI_BJ, u, v, dux, duy, dvx, dvy); break;
    case 6: BJLIMVEC(PHI_BJV, u, v, dux, duy, dvx, dvy); break;
    default: break;  // options 7 and 8 leave two-field gradients unlimited
  }
}

void DER_GRAD_EVAL(const der_op_rec& op, int option, const Array1<float>& phi, Array1<float>& dphix,
                   Array1<float>& dphiy) {
  QEL_SERIAL_ONLY("DER_GRAD_EVAL");
  const int ncells = GRID_DATA::ncells;
  const int nj = joint_count();
  const int np = GRID_DATA::ncellpoly;
  const bool recon = op.method == 2;
  // The whole previous gradient is kept (every cell, ghosts included), so a
  // reconstruction member that is not itself a joint cell reads its own value.
  if (recon) reserve_previous(static_cast<size_t>(dphix.ubound()) + 1, false);
  std::vector<float>& gxold = xold1;
  std::vector<float>& gyold = yold1;
#pragma omp parallel if (GRID_DATA::ncells > qel::team_min_cells)
  {
    if (recon) keep_previous(dphix, dphiy, gxold, gyold);
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      dphiy(i) = sum_y(op, i, phi);
      dphix(i) = sum_x(op, i, phi);
    }
    if (recon) {
#pragma omp for schedule(static)
      for (int k = 1; k <= nj; ++k) {
        const int l = GRID_DATA::idcelljoint(k);
        joint_terms(op, l, gxold, gyold, dphix(l), dphiy(l));
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= np; ++i) poly_terms(op, i, gxold, gyold, dphix(i), dphiy(i));
    }
  }
  DER_LIMIT(phi, option, dphix, dphiy);
}

void DER_GRADVEC_EVAL(const der_op_rec& op, int option, const Array1<float>& u, const Array1<float>& v,
                      Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  QEL_SERIAL_ONLY("DER_GRADVEC_EVAL");
  const int ncells = GRID_DATA::ncells;
  const int nj = joint_count();
  const int np = GRID_DATA::ncellpoly;
  const bool recon = op.method == 2;
  if (recon) reserve_previous(static_cast<size_t>(dux.ubound()) + 1, true);
  std::vector<float>& duxold = xold1;
  std::vector<float>& duyold = yold1;
  std::vector<float>& dvxold = xold2;
  std::vector<float>& dvyold = yold2;
#pragma omp parallel if (GRID_DATA::ncells > qel::team_min_cells)
  {
    if (recon) {
      keep_previous(dux, duy, duxold, duyold);
      keep_previous(dvx, dvy, dvxold, dvyold);
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      float uy = 0.0f, vy = 0.0f, ux = 0.0f, vx = 0.0f;
      const int ny = op.nsteny(i), nx = op.nstenx(i);
      if (ny > 0) stencil_sum2(ny, &op.coefy(1, i), &op.isteny(1, i), u, v, uy, vy);
      if (nx > 0) stencil_sum2(nx, &op.coefx(1, i), &op.istenx(1, i), u, v, ux, vx);
      duy(i) = uy;
      dux(i) = ux;
      dvy(i) = vy;
      dvx(i) = vx;
    }
    if (recon) {
#pragma omp for schedule(static)
      for (int k = 1; k <= nj; ++k) {
        const int l = GRID_DATA::idcelljoint(k);
        joint_terms(op, l, duxold, duyold, dux(l), duy(l));
        joint_terms(op, l, dvxold, dvyold, dvx(l), dvy(l));
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= np; ++i) {
        poly_terms(op, i, duxold, duyold, dux(i), duy(i));
        poly_terms(op, i, dvxold, dvyold, dvx(i), dvy(i));
      }
    }
  }
  DER_LIMITVEC(u, v, option, dux, duy, dvx, dvy);
}

void DER_GRAD_EVAL_RECON(const der_op_rec& op, int option, const Array1<float>& phi, Array1<float>& dphix,
                         Array1<float>& dphiy) {
  QEL_SERIAL_ONLY("DER_GRAD_EVAL_RECON");
  if (GRID_DATA::ncellpoly > 0) {
    DER_GRAD_EVAL(op, option, phi, dphix, dphiy);
    return;
  }
  const int nj = GRID_DATA::ncelljoint;
  const bool recon = op.method == 2;
  if (recon) reserve_previous(static_cast<size_t>(dphix.ubound()) + 1, false);
  std::vector<float>& gxold = xold1;
  std::vector<float>& gyold = yold1;
#pragma omp parallel if (GRID_DATA::ncells > qel::team_min_cells)
  {
    if (recon) keep_previous(dphix, dphiy, gxold, gyold);
#pragma omp for schedule(static)
    for (int k = 1; k <= nj; ++k) {
      const int l = GRID_DATA::idcelljoint(k);
      dphix(l) = sum_x(op, l, phi);
      dphiy(l) = sum_y(op, l, phi);
    }
    if (recon) {
#pragma omp for schedule(static)
      for (int k = 1; k <= nj; ++k) {
        const int l = GRID_DATA::idcelljoint(k);
        joint_terms(op, l, gxold, gyold, dphix(l), dphiy(l));
      }
    }
  }
}

void DER_GRADVEC_EVAL_RECON(const der_op_rec& op, int option, const Array1<float>& u, const Array1<float>& v,
                            Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  DER_GRADVEC_EVAL(op, option, u, v, dux, duy, dvx, dvy);
}
