// adaptation.cpp - the total-load adaptation coefficient of the
// non-equilibrium transport and the adaptation lengths it is built from.
//
// The exchange with the bed per unit area is alphat ws (C - C*); alphat ties
// to an adaptation length L by alphat = U h / (L ws): the distance over which
// the load relaxes to its capacity. Lengths computed per step are at least
// Lmin = 5 drydep. The CONSTANT_TIME lengths of the bed load and the
// suspended load are taken as h / T, as the method is defined, not U T.
// A dry cell gets alphat = 0: it exchanges nothing with the bed.
#include <algorithm>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "sediment/capacity_kernels.h"
#include "sediment/grain_formulas.h"
#include "sediment/sediment_parallel.h"
#include "sediment/sediment_step.h"

using namespace SED_DATA;

namespace {

// Settling velocity of every cell, kept between steps.
qel::Array1<float> ws_cell;

float min_length() { return 5.0f * FLOW_DATA::drydep; }

// Erosion or deposition length by the bed change of the previous step: a
// bed that rose (strictly) takes the deposition length.
float eros_depo(int i, float eros, float depo) { return dzb(i) > 0.0f ? depo : eros; }

float wet(int i) { return static_cast<float>(FLOW_DATA::iwet(i)); }

}  // namespace

void ADAPTLENBED() {
  const int n = GRID_DATA::ncells;
  const float lmin = min_length();
  const int method = adapt_bed_method;
  if (method != 2 && method != 4 && method != 5) return;  // CONSTANT_LENGTH, SPATIAL_LENGTH: as set up
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i) {
    const float h = FLOW_DATA::h(i);
    float l = 0.0f;
    if (method == 2) l = h / adapt_time_bed;
    if (method == 4) l = eros_depo(i, adapt_eros_len_bed, adapt_depo_len_bed);
    if (method == 5) l = h * adapt_depth_fac;
    lbed(i) = std::max(l, lmin);
  }
}

void ADAPTLENSUS(const qel::Array1<float>& ws) {
  const int n = GRID_DATA::ncells;
  const float lmin = min_length();
  const int method = adapt_sus_method;
  if (method < 2 || method > 8) return;  // CONSTANT_LENGTH: as set up
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i) {
    const float h = FLOW_DATA::h(i), u = FLOW_DATA::uv(i), w = ws(i);
    const float us = FRIC_DATA::ustar(i);
    float l = 0.0f;
    switch (method) {
      case 2: l = h / adapt_time_sus; break;
      case 3: l = u * h / (w * adapt_alpha); break;
      case 4: l = eros_depo(i, adapt_eros_len_sus, adapt_depo_len_sus); break;
      case 5: l = u * h / (w * ADAPT_ALPHA_ARMANINI_DISILVIO(h, d90(i), w, us)); break;
      case 6: l = u * h / (w * ADAPT_ALPHA_LIN(w, us)); break;
      case 7: l = u * ADAPT_TIME_GALLAPPATTI(h, u, w, us); break;
      default: l = u * std::max(0.05f * h / w, 0.2f); break;  // 8 XBEACH
    }
    lsus(i) = std::max(l, lmin);
  }
}

void ADAPTCOEF() {
  const int n = GRID_DATA::ncells;
  const int ncd = GRID_DATA::ncellsd;
  if (!ws_cell.allocated() || ws_cell.size() != ncd) ws_cell.allocate(ncd);
  // The settling velocity of a cell: the class velocity of a single size, the
  // clear-water Soulsby velocity of the cell's median diameter otherwise.
  if (single_size) {
    ws_cell.fill(wsfall(1));
  } else {
    for (int i = 1; i <= n; ++i)
      ws_cell(i) = FALL_VELOCITY_SOULSBY(FLOW_DATA::visc_kin, d50(i), dstar_fac * d50(i), 0.0f);
  }
  using FLOW_DATA::h;
  using FLOW_DATA::uv;
  switch (adapt_tot_method) {
    case 1:
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
      for (int i = 1; i <= n; ++i) alphat(i) = uv(i) * h(i) / (ws_cell(i) * adapt_len_tot) * wet(i);
      break;
    case 2:
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
      for (int i = 1; i <= n; ++i) alphat(i) = h(i) / (ws_cell(i) * adapt_time_tot) * wet(i);
      break;
    case 3:
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
      for (int i = 1; i <= n; ++i) alphat(i) = uv(i) * h(i) / (ltot(i) * ws_cell(i)) * wet(i);
      break;
    case 4:
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
      for (int i = 1; i <= n; ++i) {
        const float l = eros_depo(i, adapt_eros_len_tot, adapt_depo_len_tot);
        alphat(i) = uv(i) * h(i) / (ws_cell(i) * l) * wet(i);
      }
      break;
    case 5:
    case 6: {
      ADAPTLENBED();
      ADAPTLENSUS(ws_cell);
      const bool largest = adapt_tot_method == 5;
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
      for (int i = 1; i <= n; ++i) {
        ltot(i) = largest ? std::max(lbed(i), lsus(i)) : (1.0f - rs(i)) * lbed(i) + rs(i) * lsus(i);
        alphat(i) = uv(i) * h(i) / (ltot(i) * ws_cell(i)) * wet(i);
      }
      break;
    }
    default: break;
  }
}
