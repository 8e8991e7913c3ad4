// sediment_totals.cpp - totals over the size classes at the end of a sediment
// step, and the step's line of largest values.
//
// The total transport (kg/m/s) is the advection of the total load, the
// turbulent diffusion of its suspended part and the down-slope bed load,
//
//   q = U h Ct - (h vis / schmidt) sum_k rsk grad Ctk - bedslope_coef grad zb sum_k qbk,
//
// plus the wave-induced transport along the wave direction when it is on;
// it is zero at dry cells.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "grid/cell_maps.h"
#include "sediment/sediment_step.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;

void SED_TOTAL() {
  const int ncells = GRID_DATA::ncells;
  const float rschmidt = 1.0f / sed_schmidt;
#pragma omp parallel if (qel::sediment::team(GRID_DATA::ncells))
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      float ct = 0.0f, cstar = 0.0f, rc = 0.0f, gx = 0.0f, gy = 0.0f, qb = 0.0f;
      for (int k = 1; k <= nsed; ++k) {
        ct += Ctk(i, k);
        cstar += Ctkstar(i, k);
        rc += rsk(i, k) * Ctk(i, k);
        gx += rsk(i, k) * dCtkx(i, k);
        gy += rsk(i, k) * dCtky(i, k);
        qb += qbk(i, k);
      }
      Ct(i) = ct;
      Ctstar(i) = cstar;
      rs(i) = rc / std::max(ct, 1.0e-15f);
      const float h = FLOW_DATA::h(i);
      const float diff = h * FLOW_DATA::vis(i) * rschmidt;
      qtx(i) = FLOW_DATA::u(i) * h * ct - diff * gx - bedslope_coef * GRID_DATA::dzbx(i) * qb;
      qty(i) = FLOW_DATA::v(i) * h * ct - diff * gy - bedslope_coef * GRID_DATA::dzby(i) * qb;
    }
    if (wave_sed_on) {
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        float q = 0.0f;
        for (int k = 1; k <= nsed; ++k) q += qwsk(i, k);
        qtx(i) += WAVE_FIELD_DATA::wunitx(i) * q;
        qty(i) += WAVE_FIELD_DATA::wunity(i) * q;
      }
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      const float wet = static_cast<float>(FLOW_DATA::iwet(i));
      qtx(i) *= wet;
      qty(i) *= wet;
    }
  }
}

namespace {

// A largest value and its cell. Merging keeps the larger value (by
// magnitude where asked) and, between equal ones, the lower cell, so the
// merged result is that of one scan in cell order, whatever the threads.
struct Largest {
  float value = 0.0f;
  int cell = 1;
};

bool beats(const Largest& a, const Largest& b, bool by_magnitude) {
  const float x = by_magnitude ? std::fabs(a.value) : a.value;
  const float y = by_magnitude ? std::fabs(b.value) : b.value;
  return x > y || (x == y && a.cell < b.cell);
}

void offer(Largest& best, float value, int cell, bool by_magnitude) {
  const float x = by_magnitude ? std::fabs(value) : value;
  const float y = by_magnitude ? std::fabs(best.value) : best.value;
  if (x > y) best = {value, cell};
}

}  // namespace

void SED_STEP_STAT() {
  const int ncells = GRID_DATA::ncells;
  Largest conc, bed, comp;
#pragma omp parallel if (qel::sediment::team(GRID_DATA::ncells))
  {
    Largest c, z, p;
#pragma omp for schedule(static) nowait
    for (int i = 1; i <= ncells; ++i) {
      if (FLOW_DATA::iwet(i) != 1) continue;
      offer(c, Ct(i), i, false);
      offer(z, dzb(i), i, true);
      if (nsed >= 2)
        for (int k = 1; k <= nsed; ++k) offer(p, pbk1(i, k) - pbk(i, k, 1), i, true);
    }
#pragma omp critical(sed_step_stat)
    {
      if (beats(c, conc, false)) conc = c;
      if (beats(z, bed, true)) bed = z;
      if (beats(p, comp, true)) comp = p;
    }
  }
  using qel::text::wide::fmt_f;
  using qel::text::wide::fmt_i;
  std::string line = "   Ct(" + fmt_i(GRID_INPUT_CELL(conc.cell), 6) + ")=" + fmt_f(conc.value, 9, 5) + ", dzb(" +
                     fmt_i(GRID_INPUT_CELL(bed.cell), 6) + ")=" + fmt_f(bed.value, 9, 5);
  if (nsed >= 2) line += ", dpbk(" + fmt_i(GRID_INPUT_CELL(comp.cell), 6) + ")=" + fmt_f(comp.value, 9, 5);
  qel::write_summary({line});
}
