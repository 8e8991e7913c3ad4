// roller_solve.cpp - the surface roller on the wave grid after an inline wave
// run: the steady balance of the roller energy
//
//   d(E cx)/dx + d(E cy)/dy = eff Dw - Dr,   Dr = g beta E / c,
//
// (E twice the roller energy per unit area, Dw the breaking dissipation, c
// the shallow-water celerity, (cx, cy) = c (cos, sin) + current) solved by an
// explicit pseudo-time iteration that updates the grid in place, then the
// roller's stresses E cos^2, E cos sin, E sin^2, their divergence as a force
// faded out in very shallow water, handed back per unit water density.
//
// Depths are the total depths of the wave grid (wtotdepth). The sweep is a
// Gauss-Seidel pass (columns outer, rows inner) and runs on one thread; the
// parallel regions fill whole rows each, so results do not depend on the
// thread count.
#include <algorithm>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "ROLLER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "coupling/roller.h"

namespace {

namespace W = WAVE_FIELD_DATA;
namespace R = ROLLER_DATA;

struct Work {
  qel::Array2<float> cel, cx, cy;  // celerity and propagation velocity
  qel::Array2<int> mask;           // 1 where the roller is solved
};

// Scheme terms of one cell. A first-order difference is divided by the
// spacing it spans (on an uneven grid the backward difference spans the step
// behind the cell).
struct Terms {
  const Work& w;
  const qel::Array2<float>& e;
  int ni, nj, scheme;
  float dt;

  float p(int i, int j) const { return w.cx(i, j) * e(i, j); }
  float q(int i, int j) const { return w.cy(i, j) * e(i, j); }

  float x_term(int i, int j) const {
    using R::rol_dxc, R::rol_dxs;
    const bool ahead = w.cx(i, j) > 0.0f;
    if (scheme == 1) {
      return ahead ? (p(i, j) - p(i - 1, j)) / rol_dxs(i - 1) : (p(i + 1, j) - p(i, j)) / rol_dxs(i);
    }
    if (scheme == 2) {
      const float c2 = w.cx(i + 1, j) * w.cx(i + 1, j) * e(i + 1, j) - 2.0f * w.cx(i, j) * w.cx(i, j) * e(i, j) +
                       w.cx(i - 1, j) * w.cx(i - 1, j) * e(i - 1, j);
      return (p(i + 1, j) - p(i - 1, j)) / rol_dxc(i) - (dt / 2.0f) * c2 / (rol_dxs(i + 1) * rol_dxs(i));
    }
    if (ahead) {
      if (i >= 3) return (3.0f * p(i, j) - 4.0f * p(i - 1, j) + p(i - 2, j)) / (2.0f * rol_dxs(i));
      return (p(i, j) - p(i - 1, j)) / rol_dxs(i - 1);
    }
    if (i <= ni - 2) return (4.0f * p(i + 1, j) - 3.0f * p(i, j) - p(i + 2, j)) / (2.0f * rol_dxs(i));
    return (p(i + 1, j) - p(i, j)) / rol_dxs(i);
  }

  float y_upwind1(int i, int j) const {
    using R::rol_dys;
    if (w.cy(i, j) > 0.0f) return j >= 2 ? (q(i, j) - q(i, j - 1)) / rol_dys(j - 1) : 0.0f;
    return j <= nj - 1 ? (q(i, j + 1) - q(i, j)) / rol_dys(j) : 0.0f;
  }

  float y_term(int i, int j) const {
    using R::rol_dyc, R::rol_dys;
    if (scheme == 1) return y_upwind1(i, j);
    if (scheme == 2) {
      if (j == 1 || j == nj) return y_upwind1(i, j);
      const float c2 = w.cy(i, j + 1) * w.cy(i, j + 1) * e(i, j + 1) - 2.0f * w.cy(i, j) * w.cy(i, j) * e(i, j) +
                       w.cy(i, j - 1) * w.cy(i, j - 1) * e(i, j - 1);
      return (q(i, j + 1) - q(i, j - 1)) / rol_dyc(j) - (dt / 2.0f) * c2 / (rol_dys(j + 1) * rol_dys(j));
    }
    if (w.cy(i, j) > 0.0f) {
      if (j >= 3) return (3.0f * q(i, j) - 4.0f * q(i, j - 1) + q(i, j - 2)) / (2.0f * rol_dys(j));
      return j == 2 ? (q(i, j) - q(i, j - 1)) / rol_dys(j - 1) : 0.0f;
    }
    if (j <= nj - 2) return (4.0f * q(i, j + 1) - 3.0f * q(i, j) - q(i, j + 2)) / (2.0f * rol_dys(j));
    return j == nj - 1 ? (q(i, j + 1) - q(i, j)) / rol_dys(j) : 0.0f;
  }
};

// One Gauss-Seidel sweep over the inner columns; returns the sum of the
// squared increments.
float sweep(const Work& w, const Terms& t) {
  const float g_beta = 9.81f * R::roller_diss, eff = R::roller_eff;
  float sum = 0.0f;
  for (int i = 2; i <= t.ni - 1; ++i) {
    for (int j = 1; j <= t.nj; ++j) {
      if (w.mask(i, j) != 1) continue;
      const float dr = g_beta * R::rol_e2(i, j) / w.cel(i, j);
      R::rol_diss(i, j) = dr;
      const float de = t.dt * (eff * W::wdiss(i, j) - dr - t.x_term(i, j) - t.y_term(i, j));
      R::rol_e2(i, j) = std::max(R::rol_e2(i, j) + de, 0.0f);
      sum += de * de;
    }
  }
  return sum;
}

std::string progress_line(int k, float r) {
  return "   " + qel::text::fmt_i(k, 4) + "  " + qel::text::fmt_e(r, 12, 3, 1);
}

// Stresses, their divergence faded out below twice the taper depth, and the
// hand-back to the wave forcing and dissipation.
void roller_forces(float taper_depth) {
  const int ni = W::ni_w, nj = W::nj_w;
  qel::Array2<float> sxx(ni, nj), sxy(ni, nj), syy(ni, nj);
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      const float e = R::rol_e2(i, j), c = W::wcos(i, j), s = W::wsin(i, j);
      sxx(i, j) = e * c * c;
      sxy(i, j) = e * c * s;
      syy(i, j) = e * s * s;
      W::wdiss(i, j) = W::wdiss(i, j) + R::rol_diss(i, j);
    }
  }
  constexpr float pi = 3.14159265f;
  for (int i = 1; i <= ni; ++i) {
    const int il = std::max(i - 1, 1), iu = std::min(i + 1, ni);
    for (int j = 1; j <= nj; ++j) {
      const int jl = std::max(j - 1, 1), ju = std::min(j + 1, nj);
      const float fx = -(sxx(iu, j) - sxx(il, j)) / R::rol_dxc(i) - (sxy(i, ju) - sxy(i, jl)) / R::rol_dyc(j);
      const float fy = -(syy(i, ju) - syy(i, jl)) / R::rol_dyc(j) - (sxy(iu, j) - sxy(il, j)) / R::rol_dxc(i);
      const float d = std::min(std::max(W::wtotdepth(i, j) - taper_depth, 0.0f), taper_depth);
      const float tau = 0.5f - 0.5f * std::cos(pi * d / taper_depth);
      R::rol_fx(i, j) = tau * fx;
      R::rol_fy(i, j) = tau * fy;
    }
  }
  const float f = 1.0f / FLOW_DATA::rho_water;
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      R::rol_fx(i, j) = f * R::rol_fx(i, j);
      R::rol_fy(i, j) = f * R::rol_fy(i, j);
      W::wxrs1(i, j) = W::wxrs1(i, j) + R::rol_fx(i, j);
      W::wyrs1(i, j) = W::wyrs1(i, j) + R::rol_fy(i, j);
    }
  }
}

}  // namespace

void ROL_SOLVE() {
  const int ni = W::ni_w, nj = W::nj_w;
  const float drydep = FLOW_DATA::drydep;
  DIAG_MESSAGE(" ", "*** Starting Roller ****");
  const float taper_depth = std::max(5.0f * drydep, 0.05f);

  // The energy the solve starts from, for a hot start written after it.
  std::copy(R::rol_e2.data(), R::rol_e2.data() + R::rol_e2.size(), R::rol_e2_start.data());

  Work w;
  w.cel.allocate(ni, nj);
  w.cx.allocate(ni, nj);
  w.cy.allocate(ni, nj);
  w.mask.allocate(ni, nj);
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      const float d = W::wtotdepth(i, j);
      const float c = std::sqrt(9.81f * std::max(d, drydep));
      w.cel(i, j) = c;
      w.cx(i, j) = c * W::wcos(i, j) + W::wcurx(i, j);
      w.cy(i, j) = c * W::wsin(i, j) + W::wcury(i, j);
      w.mask(i, j) = (d > drydep && W::wheight(i, j) > 1.0e-6f) ? 1 : 0;
    }
  }

  // Pseudo time step: half the smallest crossing time of a cell.
  float dtmin = 1.0e20f;
  for (int i = 1; i <= ni - 1; ++i)
    for (int j = 1; j <= nj; ++j)
      dtmin = std::min(dtmin, std::min(R::rol_dxs(i), R::rol_dys(j)) / std::max(w.cel(i, j), 0.1f));
  const Terms terms{w, R::rol_e2, ni, nj, R::roller_scheme, 0.5f * dtmin};

  DIAG_MESSAGE("Iteration  Error");
  const float tol = R::roller_tol;
  const float ncell = static_cast<float>(W::ncell_w);
  float r = 0.0f, r_ref = 0.0f;
  int k = 1;
  for (;;) {
    r = std::sqrt(sweep(w, terms) / ncell);
    if (k == 1) {
      DIAG_MESSAGE(qel::text::free_field(k) + qel::text::free_field(r));
      r_ref = r;
    }
    if (k >= 20) {
      const float change = std::fabs(r - r_ref);
      if (r < tol || change < 1.0e-6f || change / std::max(r, tol) < 0.01f) break;
      if (k % 50 == 0) {
        DIAG_MESSAGE(progress_line(k, r));
        if (r > r_ref) {
          DIAG_WARNING("Roller Model Divergent", "  Roller Stresses Ignored", "*** Roller Finished ****");
          return;
        }
        r_ref = r;
      }
    }
    k += 1;
    if (k > 1000) break;
  }
  DIAG_MESSAGE(progress_line(k, r));

  roller_forces(taper_depth);
  ROL_WRITE();
  DIAG_MESSAGE("*** Roller Finished ****", " ");
}
