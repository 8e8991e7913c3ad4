// mixing_layer.cpp - the stack of bed layers of a sediment of several size
// classes: the thickness of the mixing layer (layer 1) before the
// iterations of a step, and the gradation of the substrate (layers 2..nlay)
// after them.
//
// The mixing layer is the part of the bed that the flow reworks: half the
// height of the bed forms, 142.85715 d50 under a current and the larger of
// that and the wave ripples of van Rijn under waves, at least two grain
// diameters and lay_thick_min, at most lay_thick_max.
//
// Gradation. The mixing layer took the thickness e = db(1) - db1(1) - dzb from
// layer 2 in this step (negative: it handed that thickness down). Layer 2
// keeps it while its thickness stays within lay_thick_min..lay_thick_max;
// a layer 2 grown too thin merges with layer 3 and the substrate moves up
// (the bottom layer, standing for the substrate below the stack, is repeated
// and so refills the stack from below); a layer 2 grown too thick splits,
// the two bottom layers merge and the substrate moves down.
#include <algorithm>
#include <cmath>
#include <vector>

#include <omp.h>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "sediment/bed_evolution.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;

namespace {

// Wave-ripple height of van Rijn for mobility psi and orbital excursion a.
float ripple_height(float psi, float a) {
  if (psi <= 10.0f) return 0.22f * a;
  if (psi < 250.0f) return 2.8e-13f * std::pow(250.0f - psi, 5.0f) * a;
  return 0.0f;
}

// Layer l of cell i within the bounds that no gradation may leave: thickness
// at least 0, fractions within 0..1. Where the algebra of the merges and
// splits leaves a layer outside them (a layer giving more of a class than it
// held), the thickness is floored at 0 and the fractions are clipped and
// normalised; a sound layer is left bit for bit as it is.
void keep_layer_sound(int i, int l) {
  bool sound = true;
  for (int k = 1; k <= nsed; ++k) sound = sound && pbk(i, k, l) >= 0.0f && pbk(i, k, l) <= 1.0f;
  if (sound && db(i, l) >= 0.0f) return;
  db(i, l) = std::max(db(i, l), 0.0f);
  float sum = 0.0f;
  for (int k = 1; k <= nsed; ++k) {
    pbk(i, k, l) = std::min(std::max(pbk(i, k, l), 0.0f), 1.0f);
    sum += pbk(i, k, l);
  }
  if (sum > 0.0f)
    for (int k = 1; k <= nsed; ++k) pbk(i, k, l) /= sum;
}

// Per-thread copy of the fractions of layers 3..nlay-2 while they shift down.
std::vector<float> shift_work;

// Layer 2 within its bounds: it keeps the exchange.
void keep_layer2(int i, float e, float t2, float t2n) {
  db(i, 2) = t2n;
  for (int k = 1; k <= nsed; ++k) pbk(i, k, 2) = (pbk(i, k, 2) * t2 - pbkstar(i, k) * e) / t2n;
  for (int l = 3; l <= nlay; ++l) db(i, l) = db1(i, l);
}

// Layer 2 too thin: merged with layer 3; the substrate moves up one layer
// and the bottom layer is repeated.
void merge_layer2(int i, float t2n) {
  const float t2 = std::max(t2n, 0.0f);
  const float t3 = db1(i, 3);
  const float m = t2 + t3;
  db(i, 2) = m;
  if (m > 0.0f)
    for (int k = 1; k <= nsed; ++k) pbk(i, k, 2) = (pbk(i, k, 3) * t3 + pbk(i, k, 2) * t2) / m;
  for (int l = 3; l <= nlay - 1; ++l) {
    db(i, l) = db1(i, l + 1);
    for (int k = 1; k <= nsed; ++k) pbk(i, k, l) = pbk(i, k, l + 1);
  }
}

// Layer 2 too thick: the two bottom layers merge, the substrate moves down
// one layer and layer 2 splits, by halves or with the received material as a
// layer of its own when it is thicker than lay_thick_ref.
void split_layer2(int i, float e, float t2n, float* shifted) {
  const int nl = nlay;
  db(i, 2) = t2n;
  const float tb = db1(i, nl), tc = db1(i, nl - 1);
  db(i, nl) = tb + tc;
  if (tb + tc > 0.0f)
    for (int k = 1; k <= nsed; ++k) pbk(i, k, nl) = (pbk(i, k, nl - 1) * tc + pbk(i, k, nl) * tb) / (tb + tc);
  for (int l = 3; l <= nl - 2; ++l)
    for (int k = 1; k <= nsed; ++k) shifted[(l - 3) * nsed + (k - 1)] = pbk(i, k, l);
  for (int l = 4; l <= nl - 1; ++l) {
    db(i, l) = db1(i, l - 1);
    for (int k = 1; k <= nsed; ++k) pbk(i, k, l) = shifted[(l - 4) * nsed + (k - 1)];
  }
  if (-e <= lay_thick_ref) {
    const float h = 0.5f * t2n;
    db(i, 2) = h;
    db(i, 3) = h;
    for (int k = 1; k <= nsed; ++k) {
      pbk(i, k, 3) = pbk(i, k, 2);
      pbk(i, k, 2) = (pbk(i, k, 2) * (e + h) - pbk1(i, k) * e) / h;
    }
  } else {
    db(i, 2) = -e;
    db(i, 3) = db1(i, 2);
    for (int k = 1; k <= nsed; ++k) {
      pbk(i, k, 3) = pbk(i, k, 2);
      pbk(i, k, 2) = pbk1(i, k);
    }
  }
}

}  // namespace

void MIXING_LAYER() {
  const int n = GRID_DATA::ncells;
  const bool waves = STEER_DATA::waves_on_flow_grid();
  const float dmin = lay_thick_min, dmax = lay_thick_max;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    const float d = d50(i);
    float t;
    if (mixlay_const) {
      t = std::max(mixlay_thick, 2.0f * d);
    } else if (!waves) {
      t = std::max({71.42857f * d, 2.0f * d, dmin});
    } else {
      const float uw = WAVE_FIELD_DATA::Worb(i);
      const float psi = uw * uw / (gred * d + 1.0e-15f);
      const float a = uw * WAVE_FIELD_DATA::Wper(i) / 6.2831855f;
      t = std::max({0.5f * std::max(ripple_height(psi, a), 142.85715f * d), 2.0f * d, dmin});
    }
    db(i, 1) = std::min(t, dmax);
  }
}

void BEDGRAD() {
  const int n = GRID_DATA::ncells;
  const size_t row = static_cast<size_t>(std::max(nlay - 4, 1)) * static_cast<size_t>(nsed);
  const size_t need = static_cast<size_t>(omp_get_max_threads()) * row;
  if (shift_work.size() < need) shift_work.resize(need);
#pragma omp parallel if (qel::sediment::team(GRID_DATA::ncells))
  {
    float* shifted = shift_work.data() + static_cast<size_t>(omp_get_thread_num()) * row;
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      if (FLOW_DATA::iwet(i) == 0) {
        for (int l = 1; l <= nlay; ++l) db(i, l) = db1(i, l);
        continue;
      }
      const float e = db(i, 1) - db1(i, 1) - dzb(i);
      const float t2 = db1(i, 2);
      const float t2n = t2 - e;
      if (t2n < lay_thick_min) {
        merge_layer2(i, t2n);
      } else if (t2n > lay_thick_max) {
        split_layer2(i, e, t2n, shifted);
      } else {
        keep_layer2(i, e, t2, t2n);
      }
      for (int l = 2; l <= nlay; ++l) keep_layer_sound(i, l);
    }
  }
}
