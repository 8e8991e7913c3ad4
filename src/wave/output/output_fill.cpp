// output_fill.cpp - the result fields of the march made into output fields:
// the output height with the second wave train or the other pass, the
// blocked cells of the first column, the laterally uniform case spread from
// its middle row, and the directions turned back to the input grid.
#include <algorithm>
#include <cmath>
#include <string>

#include "WAVE_MODEL_DATA.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "wave/output/output_steps.h"

namespace W = WAVE_MODEL_DATA;

namespace qel::wave {

void merge_heights() {
  const int ncol = W::ncol, nrow = W::nrow;
  const float r = W::deg2rad;
  for (int j = 1; j <= nrow; ++j)
    for (int i = 1; i <= ncol; ++i) {
      const float hw = W::hwave(i, j);
      if (W::refl_b_on == 1) {
        // The direction of the height-weighted sum of the two wave trains.
        const float h1 = W::hwave1(i, j), d1 = W::dwave1(i, j) * r, d = W::dwave(i, j) * r;
        W::dwave(i, j) = std::atan2(hw * std::sin(d) + h1 * std::sin(d1), hw * std::cos(d) + h1 * std::cos(d1)) / r;
      }
      if (W::iview == 0) {
        W::hsig(i, j) = hw + W::hwave1(i, j);
      } else if (W::ipass == 2) {
        // The first pass ran on the grid turned by 180 degrees; its direction is in radians.
        const int mi = ncol + 1 - i, mj = nrow + 1 - j;
        const float h1 = W::hwave1(mi, mj), hw2 = hw * hw, h12 = h1 * h1;
        const float d = W::dwave(i, j) * r, d1 = W::dwave1(mi, mj) + W::pi;
        W::hsig(i, j) = std::sqrt(hw2 + h12);
        W::dwave(i, j) = std::atan2(hw2 * std::sin(d) + h12 * std::sin(d1), hw2 * std::cos(d) + h12 * std::cos(d1)) / r;
        // A cell without waves in either pass keeps its period (the weighted
        // mean would be 0 there).
        if (hw2 + h12 > 0.0f)
          W::twave(i, j) = (hw2 * W::twave(i, j) + h12 * W::twave1(mi, mj)) / (hw2 + 1.0e-10f + h12);
      } else {
        W::hsig(i, j) = hw;
      }
    }
}

void clear_blocked_cells() {
  qel::text::LineFile file;
  if (!file.open("block.dat")) return;
  int n = 0;
  qel::text::read_list(file, n);
  for (int k = 1; k <= n; ++k) {
    int i = 0, j = 0;
    if (!qel::text::read_ok(qel::text::read_list(file, i, j))) break;
    if (i == 1 && j >= 1 && j <= W::nrow) W::hsig(1, j) = 0.0f;
  }
}

void fill_uniform() {
  if (W::icur > 0 || W::wdir != 0.0f || W::refl_b_on != 0 || W::block_on != 0 || !W::land_cells.empty() ||
      W::ncol < 2)
    return;
  const int nrow = W::nrow;
  const int m = std::max(1, nrow / 2);  // the middle row
  for (int i = 1; i <= W::ncol - 1; ++i) {
    if (W::colstop(i) == 1) break;
    const bool forcing = W::irs >= 1 && !(i + 2 <= W::ncol && W::colvary(i) == 1);
    for (int j = 1; j <= nrow; ++j) {
      W::hsig(i, j) = W::hsig(i, m);
      W::twave(i, j) = W::twave(i, m);
      W::dwave(i, j) = W::dwave(i, m);
      if (W::ibk == 1) W::ibrk(i, j) = W::ibrk(i, m);
      if (W::ibk >= 2) W::dissw(i, j) = W::dissw(i, m);
      if (forcing) {
        W::rsfx(i, j) = W::rsfx(i, m);
        W::rsfy(i, j) = W::rsfy(i, m);
      }
    }
  }
}

void turn_directions_back() {
  const float a = static_cast<float>(W::imod) * 90.0f;
  const bool sea_swell = W::iwet == -3 || W::iwet == -1;
  for (int j = 1; j <= W::nrow; ++j)
    for (int i = 1; i <= W::ncol; ++i) {
      if (W::imod != 0) {
        W::dwave(i, j) += a;
        if (sea_swell) {
          W::dswell(i, j) += a;
          W::dsea(i, j) += a;
        }
      }
      if (W::iview == 0)
        for (W::Plane* p : {&W::dwave, &W::dswell, &W::dsea}) (*p)(i, j) = std::max((*p)(i, j), -99.9f);
    }
}

}  // namespace qel::wave
