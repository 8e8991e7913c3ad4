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

void BEDCHANGE_CLOSE(const qel::Array2<float>& taken) {
  const float fac = morph_fac * FLOW_DATA::dt / (1.0f - porosity) / rhosed;
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i)
    if (FLOW_DATA::iwet(i) == 1) dzb(i) = (Sb(i, 1) - taken(i, 1)) * fac;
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
//
// The cells go in blocks: each stage of the formulas runs over the cells of
// a block as one vector loop, class by class, with the block's intermediate
// values in per-thread rows. Each cell's operations and their order are
// those of a pass cell by cell; dry cells compute alongside and keep their
// values (a zero bed change).
namespace {

constexpr int sort_block = 64;

// Per-thread rows: N_k, D_k, E_k and the entry fractions of every class, then
// the exchange, the two sums, the total, the sum of the fractions and the
// largest change, each for the cells of a block.
std::vector<float> sort_work;

}  // namespace

void BEDCHANGESORT() {
  const int n = GRID_DATA::ncells, ns = nsed;
  constexpr int B = sort_block;
  const size_t row = (static_cast<size_t>(ns) * 4 + 6) * B;
  const size_t need = static_cast<size_t>(omp_get_max_threads()) * row;
  if (sort_work.size() < need) sort_work.resize(need);
  const float f = morph_fac * FLOW_DATA::dt;
  const float rho_bed = rhosed * (1.0f - porosity);
  const int nblocks = (n + B - 1) / B;
  float largest = errpbk;
#pragma omp parallel reduction(max : largest) if (qel::sediment::team(GRID_DATA::ncells))
  {
    float* work = sort_work.data() + static_cast<size_t>(omp_get_thread_num()) * row;
    float* nk = work;
    float* dk = nk + ns * B;
    float* ek = dk + ns * B;
    float* old = ek + ns * B;
    float* ex = old + ns * B;
    float* sum_a = ex + B;
    float* sum_b = sum_a + B;
    float* total = sum_b + B;
    float* sum_p = total + B;
    float* change = sum_p + B;
#pragma omp for schedule(static)
    for (int blk = 0; blk < nblocks; ++blk) {
      const int i0 = blk * B + 1;
      const int m = std::min(B, n - i0 + 1);
      const int* wet = &FLOW_DATA::iwet(i0);
      const float* d = &db(i0, 1);
      const float* d1 = &db1(i0, 1);
      float* bed = &dzb(i0);
      const float* alpha = &alphat(i0);
#pragma omp simd
      for (int c = 0; c < m; ++c) {
        ex[c] = (d[c] - d1[c]) - bed[c];  // with the entry bed change
        sum_a[c] = 0.0f;
        sum_b[c] = 0.0f;
      }
      for (int k = 1; k <= ns; ++k) {
        float* star = &pbkstar(i0, k);
        const float* below = &pbk(i0, k, 2);
        const float* start = &pbk1(i0, k);
        const float* frac = &pbk(i0, k, 1);
        const float* eq = &Ctkstar(i0, k);
        const float* cap = &CtstarP(i0, k);
        const float* slope = &Sb(i0, k);
        const float* conc = &Ctk(i0, k);
        const float ws = wsfall(k);
        float* nkk = nk + (k - 1) * B;
        float* dkk = dk + (k - 1) * B;
        float* ekk = ek + (k - 1) * B;
#pragma omp simd
        for (int c = 0; c < m; ++c) {
          const float ps = ex[c] > 0.0f ? below[c] : start[c];
          star[c] = wet[c] != 0 ? ps : star[c];
          // Ctkstar / pbk is the potential capacity the equations used; where
          // the fraction is 0 the ratio is undefined and equals CtstarP.
          const float p = frac[c];
          const float ratio = eq[c] / (p != 0.0f ? p : 1.0f);
          const float pk = p != 0.0f ? ratio : cap[c];
          const float wk = ws * alpha[c];
          dkk[c] = wk * f * pk + rho_bed * d[c];
          const float mk = ps * (d[c] - d1[c]) + start[c] * d1[c];
          nkk[c] = (slope[c] * d[c] + wk * (conc[c] * d[c] - pk * mk)) * f;
          ekk[c] = ps * f * wk * pk;
          sum_a[c] += nkk[c] / dkk[c];
          sum_b[c] += ekk[c] / dkk[c];
        }
      }
#pragma omp simd
      for (int c = 0; c < m; ++c) {
        total[c] = sum_a[c] / (1.0f - sum_b[c]);
        bed[c] = wet[c] != 0 ? total[c] : 0.0f;
        sum_p[c] = 0.0f;
      }
      for (int k = 1; k <= ns; ++k) {
        const float* star = &pbkstar(i0, k);
        const float* start = &pbk1(i0, k);
        float* frac = &pbk(i0, k, 1);
        float* bedk = &dzbk(i0, k);
        const float* nkk = nk + (k - 1) * B;
        const float* dkk = dk + (k - 1) * B;
        const float* ekk = ek + (k - 1) * B;
        float* oldk = old + (k - 1) * B;
#pragma omp simd
        for (int c = 0; c < m; ++c) {
          const float dz = (ekk[c] * total[c] + nkk[c]) / dkk[c];
          bedk[c] = wet[c] != 0 ? dz : 0.0f;
          const float o = frac[c];
          oldk[c] = o;
          const float balance = (star[c] * ex[c] + start[c] * d1[c] + dz) / d[c];
          float p = 0.5f * balance + 0.5f * o;
          p = p < 1.0e-20f ? 1.0e-20f : p;
          frac[c] = wet[c] != 0 ? p : o;
          sum_p[c] += p;
        }
      }
#pragma omp simd
      for (int c = 0; c < m; ++c) change[c] = 0.0f;
      for (int k = 1; k <= ns; ++k) {
        float* frac = &pbk(i0, k, 1);
        const float* oldk = old + (k - 1) * B;
#pragma omp simd
        for (int c = 0; c < m; ++c) {
          const float p = frac[c] / sum_p[c];
          frac[c] = wet[c] != 0 ? p : frac[c];
          const float diff = std::fabs(p - oldk[c]);
          change[c] = change[c] < diff ? diff : change[c];
        }
      }
      for (int c = 0; c < m; ++c)
        if (wet[c] != 0) largest = std::max(largest, change[c]);
    }
  }
  errpbk = largest;
}

// BEDCHANGESORT solves the bed change jointly with the new fractions, while
// the class equations of the same pass exchanged with the bed at the
// fractions of the pass before; until the fractions settle the two books
// differ by alphat ws CtstarP (p_new - p_old), and an iteration that stops
// at its cap (or settles loosely) would lose or make sediment. The step's
// bed change is therefore taken from the exchanges the class loads hold,
// and where their rows ended above their tolerance, from what the loads
// took (the rows' exchange less their imbalance: SED_OUTER_ITERATION).
void BEDCHANGESORT_CLOSE(const qel::Array2<float>* taken) {
  const int n = GRID_DATA::ncells, ns = nsed;
  const float f = morph_fac * FLOW_DATA::dt;
  const float rho_bed = rhosed * (1.0f - porosity);
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    if (FLOW_DATA::iwet(i) == 0) continue;
    const float a = alphat(i);
    float total = 0.0f;
    for (int k = 1; k <= ns; ++k) {
      const float dz = taken != nullptr ? f * (Sb(i, k) - (*taken)(i, k)) / rho_bed
                                        : f * (a * wsfall(k) * (Ctk(i, k) - Ctkstar(i, k)) + Sb(i, k)) / rho_bed;
      dzbk(i, k) = dz;
      total += dz;
    }
    dzb(i) = total;
    // The layer's balance: what the bed change leaves of the start content,
    // and what its moving bottom takes from below or hands down.
    const float d = db(i, 1), d1 = db1(i, 1);
    const float ex = (d - d1) - total;
    float sum = 0.0f;
    for (int k = 1; k <= ns; ++k) {
      const float ps = ex > 0.0f ? pbk(i, k, 2) : pbk1(i, k);
      pbkstar(i, k) = ps;
      const float p = std::max((ps * ex + pbk1(i, k) * d1 + dzbk(i, k)) / d, 1.0e-20f);
      pbk(i, k, 1) = p;
      sum += p;
    }
    for (int k = 1; k <= ns; ++k) pbk(i, k, 1) /= sum;
  }
}
