// The wave fields on the flow grid in line with the flow state of the step
// about to be solved: the height capped by the depth, the wavelength for the
// present depth and current, no wave forcing on dry cells, the bottom orbital
// velocities and the wave (and roller) mass-flux velocity.
#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "ROLLER_DATA.h"
#include "SED_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "coupling/steering.h"
#include "coupling/wave_formulas.h"
#include "wave/march/wavenumbers.h"

void WAVE_WETDRY() {
  namespace F = FLOW_DATA;
  namespace W = WAVE_FIELD_DATA;
  const int n = GRID_DATA::ncells;
  constexpr float twopi = 6.2831855f;
  // The period and the depth are floored (a period of 0 or a depth of 0 would
  // divide by zero); every cell, dry ones included, gets its wavelength.
  const float mindep = F::mindep;
  const bool flux = F::wave_flux_on;
  const bool roller_flux = ROLLER_DATA::calc_roller && ROLLER_DATA::roller_massflux;
  const float rho = F::rho_water;
#pragma omp parallel if (n > qel::team_min_cells)
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      const float per = std::max(W::Wper(i), 1.0f);
      const float h = std::max(F::h(i), mindep);
      const float om = twopi / per;
      W::Whgt(i) = std::min(W::Whgt(i), 0.88f * F::h(i));
      float c, cg, sg, wk;
      WAVENUMBER_CUR(W::Wang(i), h, F::u(i), F::v(i), om, c, cg, sg, wk);
      W::Wlen(i) = twopi / wk;
      const float wet = static_cast<float>(F::iwet(i));
      W::wavestrx(i) *= wet;
      W::wavestry(i) *= wet;
      W::Whgt(i) *= wet;
      W::Worb(i) = WAVE_ORBITAL_VELOCITY(h, W::Whgt(i), per, W::Wlen(i));
      W::Worbrep(i) = REP_ORBITAL_VELOCITY(h, W::Whgt(i), per);
    }
    if (flux) {
#pragma omp for schedule(static)
      for (int i = 1; i <= n; ++i) {
        const float per = std::max(W::Wper(i), 1.0f);
        const float h = std::max(F::h(i), mindep);
        const float c = W::Wlen(i) / per;
        const float wet = static_cast<float>(F::iwet(i));
        float q;
        if (roller_flux) {
          W::Wroller(i) *= wet;
          q = wet * (0.613125f * W::Whgt(i) * W::Whgt(i) + W::Wroller(i) / rho) / h / c;
        } else {
          q = wet * 0.613125f * W::Whgt(i) * W::Whgt(i) / h / c;
        }
        F::us(i) = W::wunitx(i) * q;
        F::vs(i) = W::wunity(i) * q;
      }
    }
  }
  if (SED_DATA::sed_on) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) W::wetmax(i) = std::max(W::wetmax(i), static_cast<float>(F::iwet(i)));
  }
}
