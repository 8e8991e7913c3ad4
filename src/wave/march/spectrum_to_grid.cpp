// spectrum_to_grid.cpp - the starting spectrum of the march.
//
// Every row of the offshore column starts with the prepared spectrum (energy
// per frequency and direction bin) times its factor srow. A nested boundary
// (ibnd = 2) also turns each row's spectrum by its own shift: whole bins pile
// up in the end bins of the window, a fraction of a bin moves linearly into
// the next bin and what leaves the window is lost.
#include "wave/march/spectrum_to_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "WAVE_MODEL_DATA.h"

namespace W = WAVE_MODEL_DATA;

void SPECTRUM_TO_GRID() {
  const int m1 = W::ith1, m2 = W::ith2;
  for (int m = m1; m <= m2; ++m)
    for (int f = 1; f <= W::nfreq; ++f)
      for (int j = 1; j <= W::nrow; ++j) {
        W::ecol(j, f, m) = W::spectrum_energy(f, m) * W::srow(j);
        W::ecol0(j, f, m) = W::ecol(j, f, m);
      }
  if (W::ibnd == 2) {
    std::vector<float> work(static_cast<std::size_t>(W::ndir) + 2);
    for (int j = 1; j <= W::nrow; ++j) {
      const float shift = W::row_dshift(j);
      if (std::fabs(shift) < 0.01f) continue;
      const int n = static_cast<int>(shift);
      const float w = shift - static_cast<float>(n);
      for (int f = 1; f <= W::nfreq; ++f) {
        if (n != 0) {
          std::fill(work.begin(), work.end(), 0.0f);
          for (int m = m1; m <= m2; ++m) work[std::clamp(m + n, m1, m2)] += W::ecol(j, f, m);
          for (int m = m1; m <= m2; ++m) W::ecol(j, f, m) = work[m];
        }
        if (std::fabs(w) >= 0.01f) {
          for (int m = m1; m <= m2; ++m) work[m] = W::ecol(j, f, m);
          if (w > 0.0f) {
            W::ecol(j, f, m1) = (1.0f - w) * work[m1];
            for (int m = m1 + 1; m <= m2; ++m) W::ecol(j, f, m) = w * work[m - 1] + (1.0f - w) * work[m];
          } else {
            const float v = -w;
            for (int m = m1; m <= m2 - 1; ++m) W::ecol(j, f, m) = (1.0f - v) * work[m] + v * work[m + 1];
            W::ecol(j, f, m2) = (1.0f - v) * work[m2];
          }
        }
      }
    }
  }
  for (int j = 1; j <= W::nrow; ++j) {
    W::hrow(j) = W::hs_in;
    W::dirrow(j) = W::dir_inc;
    W::etot0(j) = (W::hs_in / 4.0f) * (W::hs_in / 4.0f);
  }
  W::dxs = W::dxc(1);
  W::nstep = 1;
}
