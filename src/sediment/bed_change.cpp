// bed_change.cpp - the bed change of an iteration of the sediment step: one
// grain size, several classes with sorting of the mixing layer, and the
// limit at the hard bottom.
//
// The bed gains what settles in excess of the capacity and what the bed-slope
// and wave terms bring: per unit area and time alphat ws (Ctk - Ctkstar) + Sb
// (kg/m^2/s). Divided by the dry density of the bed rhosed (1 - porosity) and
// times the step and the morphological factor, it is the change of the bed
// elevation.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <omp.h>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "sediment/bed_evolution.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;

void BEDCHANGE() {
  const float fac = morph_fac * FLOW_DATA::dt / (1.0f - porosity) / rhosed;
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) dzb(i) = (alphat(i) * wsfall(1) * (Ctk(i, 1) - Ctkstar(i, 1)) + Sb(i, 1)) * fac;
}

// A hard-bottom cell whose bed would cut into the hard bottom carries less
// capacity into the next iteration; the factor compounds over the iterations
// of a step, since the capacity is formed again only in the next step.
void HARD_BOTTOM_LIMIT() {
  for (int m = 1; m <= nhard; ++m) {
    const int i = hard_cells(m);
    if (double(hardzb(i)) > double(zb1(i)) + zbr(i) + double(dzb(i)))
      for (int k = 1; k <= nsed; ++k) CtstarP(i, k) *= 0.7f;
  }
}

// ---- Bed change with sorting ----
//
// For a wet cell with mixing layer of thickness d now and d1 at the start of
// the step, the bed change of class k and the balance of the class in the
// mixing layer are
//
//   rho' dzbk_k = f (W_k (Ctk_k - p_k P_k) + Sb_k),          W_k = alphat ws_k, f = morph_fac dt,
//   d p_k = d1 pbk1_k + dzbk_k + pbkstar_k (d - d1 - dzb),   dzb = sum_k dzbk_k,
//
// with rho' the dry density of the bed and P_k the potential capacity that
// the iteration's equations used. The last term is the material that the
// moving bottom of the mixing layer takes from layer 2 (composition of layer
// 2) or hands down to it (the start-of-step composition). Eliminating p_k
// gives dzbk_k = a_k + b_k dzb, and summing, dzb in closed form. The new
// fractions are relaxed halfway from the entry ones, floored at 1e-20 and
// normalised.
namespace {

// Per-thread work rows of nsed values: N_k, D_k, E_k and the entry fractions.
std::vector<float> sort_work;

}  // namespace

void BEDCHANGESORT() {
  const int n = GRID_DATA::ncells, ns = nsed;
  const size_t row = static_cast<size_t>(ns) * 4;
  const size_t need = static_cast<size_t>(omp_get_max_threads()) * row;
  if (sort_work.size() < need) sort_work.resize(need);
  const float f = morph_fac * FLOW_DATA::dt;
  const float rho_bed = rhosed * (1.0f - porosity);
  float largest = errpbk;
#pragma omp parallel reduction(max : largest) if (qel::sediment::team(GRID_DATA::ncells))
  {
    float* work = sort_work.data() + static_cast<size_t>(omp_get_thread_num()) * row;
    float* nk = work;
    float* dk = work + ns;
    float* ek = work + 2 * ns;
    float* old = work + 3 * ns;
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      if (FLOW_DATA::iwet(i) == 0) {
        dzb(i) = 0.0f;
        for (int k = 1; k <= ns; ++k) dzbk(i, k) = 0.0f;
        continue;
      }
      const float d = db(i, 1), d1 = db1(i, 1);
      const float exchange = (d - d1) - dzb(i);  // with the entry bed change
      for (int k = 1; k <= ns; ++k) pbkstar(i, k) = exchange > 0.0f ? pbk(i, k, 2) : pbk1(i, k);
      float sum_a = 0.0f, sum_b = 0.0f;
      for (int k = 1; k <= ns; ++k) {
        // Ctkstar / pbk is the potential capacity the equations used; where
        // the fraction is 0 the ratio is undefined and equals CtstarP.
        const float p = pbk(i, k, 1);
        const float pk = p != 0.0f ? Ctkstar(i, k) / p : CtstarP(i, k);
        const float wk = wsfall(k) * alphat(i);
        dk[k - 1] = wk * f * pk + rho_bed * d;
        const float mk = pbkstar(i, k) * (d - d1) + pbk1(i, k) * d1;
        nk[k - 1] = (Sb(i, k) * d + wk * (Ctk(i, k) * d - pk * mk)) * f;
        ek[k - 1] = pbkstar(i, k) * f * wk * pk;
        sum_a += nk[k - 1] / dk[k - 1];
        sum_b += ek[k - 1] / dk[k - 1];
      }
      const float total = sum_a / (1.0f - sum_b);
      dzb(i) = total;
      float sum_p = 0.0f;
      for (int k = 1; k <= ns; ++k) {
        dzbk(i, k) = (ek[k - 1] * total + nk[k - 1]) / dk[k - 1];
        old[k - 1] = pbk(i, k, 1);
        const float balance = (pbkstar(i, k) * exchange + pbk1(i, k) * d1 + dzbk(i, k)) / d;
        float p = 0.5f * balance + 0.5f * old[k - 1];
        if (p < 1.0e-20f) p = 1.0e-20f;
        pbk(i, k, 1) = p;
        sum_p += p;
      }
      float change = 0.0f;
      for (int k = 1; k <= ns; ++k) {
        pbk(i, k, 1) /= sum_p;
        change = std::max(change, std::fabs(pbk(i, k, 1) - old[k - 1]));
      }
      largest = std::max(largest, change);
    }
  }
  errpbk = largest;
}
