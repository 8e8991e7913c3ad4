// column_rstress.cpp - radiation stresses and energy flux of a finished column.
//
// For each wave component of energy E (per unit density and g), direction
// theta and group-to-phase ratio n = 0.5 (1 + 2kD/sinh(2kD)):
//   Sxx = ((cos^2 + 1) n - 0.5) g E,  Syy = ((sin^2 + 1) n - 0.5) g E,
//   Sxy = cos sin n g E.
// The depth D is the mean of the row and its neighbours (twice it enters the
// sinh argument). Components of equal wave number share their n: without a
// current every bin of a frequency has the same one.
#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "wave/march/march_steps.h"

namespace W = WAVE_MODEL_DATA;

namespace {
constexpr float g = 9.806f;
}

void COLUMN_RSTRESS(int i) {
  const int nrow = W::nrow;
  // The reflected waves of the backward march add their stresses where they
  // are: the march grid is mirrored along x then (and Sxy changes sign).
  const bool backward = W::ibackw == 1;
  const int target = backward ? W::ncol + 1 - i : i;
#pragma omp parallel for schedule(static) if (nrow >= 256)
  for (int r = 2; r <= nrow - 1; ++r) {
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    if (W::dep(i, r) > 0.001f) {
      const float mean = (W::dep(i, r - 1) + W::dep(i, r) + W::dep(i, r + 1)) / 3.0f;
      const float d2 = mean > 0.01f ? 2.0f * mean : 2.0f * W::dep(i, r);
      float last_k = -1.0f, n = 0.0f;
      for (int m = W::ith1; m <= W::ith2; ++m) {
        const float c = W::cth(m), s = W::sth(m);
        for (int f = 1; f <= W::nfreq; ++f) {
          const float kappa = W::wkn(r, f, m);
          if (!(kappa > 1.0e-10f)) continue;
          if (kappa != last_k) {
            n = 0.5f * (kappa * d2 / std::sinh(std::min(kappa * d2, 10.0f)) + 1.0f);
            last_k = kappa;
          }
          const float e = W::ecol(r, f, m);
          sxx += ((c * c + 1.0f) * n - 0.5f) * e;
          syy += ((s * s + 1.0f) * n - 0.5f) * e;
          sxy += c * s * n * e;
        }
      }
      sxx *= g;
      syy *= g;
      sxy *= g;
    }
    if (!backward) {
      W::sxx(target, r) = sxx;
      W::syy(target, r) = syy;
      W::sxy(target, r) = sxy;
    } else {
      W::sxx(target, r) += sxx;
      W::syy(target, r) += syy;
      W::sxy(target, r) -= sxy;
    }
  }
  for (W::Plane* p : {&W::sxx, &W::sxy, &W::syy}) {
    (*p)(target, 1) = (*p)(target, 2);
    (*p)(target, nrow) = (*p)(target, nrow - 1);
  }
}

void COLUMN_ENERGY_FLUX(int i) {
  const int nrow = W::nrow;
  for (int r = 2; r <= nrow - 1; ++r) {
    float sx = 0.0f, sy = 0.0f;
    const float d = W::dep(i, r);
    if (d > 0.001f) {
      for (int m = W::ith1; m <= W::ith2; ++m)
        for (int f = 1; f <= W::nfreq; ++f) {
          const float k = W::wkn(r, f, m);
          if (!(k > 1.0e-10f)) continue;
          const float x = 2.0f * k * d;
          const float cg = 0.5f * W::twopi * W::freq(f) * (x / std::sinh(std::min(x, 10.0f)) + 1.0f) / k;
          sx += g * W::cth(m) * W::ecol(r, f, m) * cg;
          sy += g * W::sth(m) * W::ecol(r, f, m) * cg;
        }
    }
    if (W::ipass <= 1) {
      W::eflx(i, r) = sx;
      W::efly(i, r) = sy;
    } else {
      W::eflx(i, r) += sx;
      W::efly(i, r) += sy;
    }
  }
}
