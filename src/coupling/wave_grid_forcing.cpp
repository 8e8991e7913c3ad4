// wave_grid_forcing.cpp - wave forcing and dissipation on the wave grid from
// the wave fields: the momentum carried by the wave mass flux, and (without
// a caller) the radiation-stress forcing and the energy-flux dissipation of
// linear theory. Depths are the total depths of the wave grid; differences
// are centred over the roller's spans rol_dxc, rol_dyc.
#include "coupling/wave_grid_forcing.h"

#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "ROLLER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "wave/march/wavenumbers.h"

namespace {

namespace W = WAVE_FIELD_DATA;
using ROLLER_DATA::rol_dxc;
using ROLLER_DATA::rol_dyc;

constexpr float twopi = 6.2831855f;
constexpr float g_16 = 0.613125f;  // 9.81 / 16: E = rho g H^2 / 16

// Wave number of cell (i, j) with the current, at the depth d.
float cell_wavenumber(int i, int j, float d) {
  const float theta = std::atan2(W::wsin(i, j), W::wcos(i, j));
  const float omega = twopi / W::wperiod(i, j);
  float c, cg, sigma, kw;
  WAVENUMBER_CUR(theta, d, W::wcurx(i, j), W::wcury(i, j), omega, c, cg, sigma, kw);
  return kw;
}

// The divergence of (fxx, fxy, fyy) at (i, j) with neighbours limited to the
// grid, as (x, y) of -div.
void limited_divergence(const qel::Array2<float>& fxx, const qel::Array2<float>& fxy, const qel::Array2<float>& fyy,
                        int i, int j, float& gx, float& gy) {
  const int ni = W::ni_w, nj = W::nj_w;
  const int il = std::max(i - 1, 1), iu = std::min(i + 1, ni), jl = std::max(j - 1, 1), ju = std::min(j + 1, nj);
  gx = -(fxx(iu, j) - fxx(il, j)) / rol_dxc(i) - (fxy(i, ju) - fxy(i, jl)) / rol_dyc(j);
  gy = -(fyy(i, ju) - fyy(i, jl)) / rol_dyc(j) - (fxy(iu, j) - fxy(il, j)) / rol_dxc(i);
}

}  // namespace

void WAVE_FLUX_FORCE_GRID() {
  const int ni = W::ni_w, nj = W::nj_w;
  const float rho = FLOW_DATA::rho_water;
  qel::Array2<float> sxx(ni, nj), sxy(ni, nj), syy(ni, nj);
  // Cells are independent (a wave number each): rows shared among threads.
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      const float d = W::wtotdepth(i, j);
      if (d < 0.01f) {
        sxx(i, j) = sxy(i, j) = syy(i, j) = 0.0f;
        continue;
      }
      const float kw = cell_wavenumber(i, j, d);
      const float c = (twopi / kw) / W::wperiod(i, j);
      const float e = rho * g_16 * W::wheight(i, j) * W::wheight(i, j);
      const float us = W::wcos(i, j) * e / (rho * c * d);
      const float vs = W::wsin(i, j) * e / (rho * c * d);
      sxx(i, j) = d * us * us;
      sxy(i, j) = d * us * vs;
      syy(i, j) = d * vs * vs;
    }
  }
  if (ni < 3 || nj < 3) return;
#pragma omp parallel for schedule(static)
  for (int j = 2; j <= nj - 1; ++j) {
    for (int i = 2; i <= ni - 1; ++i) {
      W::wxrs1(i, j) = W::wxrs1(i, j) - (sxx(i + 1, j) - sxx(i - 1, j)) / rol_dxc(i) -
                       (sxy(i, j + 1) - sxy(i, j - 1)) / rol_dyc(j);
      W::wyrs1(i, j) = W::wyrs1(i, j) - (sxy(i + 1, j) - sxy(i - 1, j)) / rol_dxc(i) -
                       (syy(i, j + 1) - syy(i, j - 1)) / rol_dyc(j);
    }
  }
}

void WAVE_FORCE_GRID() {
  const int ni = W::ni_w, nj = W::nj_w;
  const float rho = FLOW_DATA::rho_water;
  qel::Array2<float> sxx(ni, nj), sxy(ni, nj), syy(ni, nj);
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const float d = W::wtotdepth(i, j);
      if (d < 0.01f) {
        sxx(i, j) = sxy(i, j) = syy(i, j) = 0.0f;
        continue;
      }
      const float kh = std::min(cell_wavenumber(i, j, d) * d, 10.0f);
      const float n = kh / std::sinh(2.0f * kh) + 0.5f;
      const float e = rho * g_16 * W::wheight(i, j) * W::wheight(i, j);
      const float c = W::wcos(i, j), s = W::wsin(i, j);
      sxx(i, j) = ((c * c + 1.0f) * n - 0.5f) * e;
      syy(i, j) = ((s * s + 1.0f) * n - 0.5f) * e;
      sxy(i, j) = n * e * s * c;
    }
  }
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      float gx, gy;
      limited_divergence(sxx, sxy, syy, i, j, gx, gy);
      W::wxrs1(i, j) = gx / rho;
      W::wyrs1(i, j) = gy / rho;
    }
  }
}

void WAVE_DISS_GRID() {
  const int ni = W::ni_w, nj = W::nj_w;
  const float rho = FLOW_DATA::rho_water;
  qel::Array2<float> flux(ni, nj);
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const float d = W::wtotdepth(i, j);
      if (d < 0.01f) {
        flux(i, j) = 0.0f;
        continue;
      }
      const float kw = cell_wavenumber(i, j, d), kh = kw * d;
      flux(i, j) = (twopi / kw) / W::wperiod(i, j) * g_16 * (kh / std::sinh(2.0f * kh) + 0.5f) * rho *
                   W::wheight(i, j) * W::wheight(i, j);
    }
  }
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const int il = std::max(i - 1, 1), iu = std::min(i + 1, ni), jl = std::max(j - 1, 1), ju = std::min(j + 1, nj);
      const float div = -(flux(iu, j) - flux(il, j)) / rol_dxc(i) - (flux(i, ju) - flux(i, jl)) / rol_dyc(j);
      W::wdiss(i, j) = std::fabs(div) * W::wbrkflag(i, j);
    }
  }
}
