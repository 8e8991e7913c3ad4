// der_onecell.cpp - one-cell stencil sums, curvature and face-normal derivative.
#include "numerics/der_onecell.h"

#include "GRID_DATA.h"
#include "base/platform.h"

namespace {

// Takes the stencil's length from nstenx alone, so a cell with an empty stencil skips the loop and
// yields exactly 0.
float sx(const der_op_rec& op, int i, const qel::Array1<float>& f) {
  float s = 0.0f;
  for (int j = 1; j <= op.nstenx(i); ++j) s += op.coefx(j, i) * f(op.istenx(j, i));
  return s;
}

float sy(const der_op_rec& op, int i, const qel::Array1<float>& f) {
  float s = 0.0f;
  for (int j = 1; j <= op.nsteny(i); ++j) s += op.coefy(j, i) * f(op.isteny(j, i));
  return s;
}

}  // namespace

void DER_STENCIL_SUMX(const der_op_rec& op, int i, const qel::Array1<float>& f, float& s) { s = sx(op, i, f); }

void DER_STENCIL_SUMY(const der_op_rec& op, int i, const qel::Array1<float>& f, float& s) { s = sy(op, i, f); }

void DER_CELL_GRAD(const der_op_rec& op, int i, const qel::Array1<float>& a, const qel::Array1<float>& b,
                   float& gx, float& gy) {
  gx = sx(op, i, a);
  gy = sy(op, i, b);
}

// Each thread writes ca(i) and cb(i) while others read a and b at stencil neighbours, so the
// outputs must not be the input arrays.
void CURVXY(const der_op_rec& op, const qel::Array1<float>& a, const qel::Array1<float>& b, qel::Array1<float>& ca,
            qel::Array1<float>& cb) {
  const int ncells = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i) {
    ca(i) = sx(op, i, a);
    cb(i) = sy(op, i, b);
  }
}

void DER_CELL_GRAD_SCAL(const der_op_rec& op, int i, const qel::Array1<float>& f, float& gx, float& gy) {
  gx = sx(op, i, f);
  gy = sy(op, i, f);
}

float DER_FACE_NORMAL_GRAD(int i, int k, const qel::Array1<float>& f, const qel::Array1<float>& gx,
                           const qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  const int n = cell2cell(k, i);
  // Returns before face_back and the neighbour's gradient are read, since a ghost has neither to
  // offer here.
  if (n > ncells) return (f(n) - f(i)) / dn(k, i);
  const int m = face_back(k, i);
  // Here m is the same face as numbered from n. For f = 2y across an x-normal face, with y = 0 and
  // 0.5, rpy = 0.25 and -0.25, and dn = 1: 1 - 0.5 - 0.5 = 0, so the slope along the face cancels.
  return (f(n) - f(i) - rpx(k, i) * gx(i) - rpy(k, i) * gy(i) + rpx(m, n) * gx(n) + rpy(m, n) * gy(n)) / dn(k, i);
}
