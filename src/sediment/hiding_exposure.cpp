// hiding_exposure.cpp - hiding and exposure factors varsigma(i, k).
//
// In a mixed bed the fine grains shelter behind the coarse ones and the
// coarse grains stand out among the fine ones. varsigma(i, k) multiplies the
// threshold of motion of class k in cell i (the critical stress, or a
// critical velocity by its square root; LUND-VRAX divides its rates by it):
// above 1 the class is harder to move, below 1 easier. Wet and dry cells are
// treated alike, and ghost cells are not touched.
//
// The mean-diameter formulations compare d_k with the mean diameter of the
// mixing layer d_m = sum_k diam(k) pbk(i, k, 1) (the fractions are taken to
// add up to 1) and bound the factor to 0.1..10; an empty mixing layer has
// d_m = 0 and gives 0.1. PARKER compares with the cell's median diameter, so
// it also acts with one size class whose median varies from cell to cell.
// WU is left unbounded.
#include <algorithm>
#include <vector>

#include <omp.h>

#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "sediment/capacity_kernels.h"
#include "sediment/sediment_step.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;

namespace {

float bounded(float xi) { return std::min(std::max(xi, 0.1f), 10.0f); }

// One of the mean-diameter formulations: kernel(d_k, d_m) per class.
template <typename Kernel>
void mean_diameter_hiding(Kernel kernel) {
  const int ncells = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= ncells; ++i) {
    float dm = 0.0f;
    for (int k = 1; k <= nsed; ++k) dm += diam(k) * pbk(i, k, 1);
    for (int k = 1; k <= nsed; ++k) varsigma(i, k) = bounded(kernel(diam(k), dm));
  }
}

// The WU kernel reads the fractions as one contiguous row; each thread copies
// its cell's fractions into its own slice of this scratch, sized once.
std::vector<float> wu_scratch;

}  // namespace

void HIDEXPEGIAZAROFF() { mean_diameter_hiding(HIDING_EGIAZAROFF); }

void HIDEXPASHIDAMICHIUE() { mean_diameter_hiding(HIDING_ASHIDA_MICHIUE); }

void HIDEXPHAYASHI() { mean_diameter_hiding(HIDING_HAYASHI); }

void HIDEXPPARKER() {
  const int npairs = GRID_DATA::ncells * nsed;
  const float m = hidexp_coef;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int n = 0; n < npairs; ++n) {
    const int i = n / nsed + 1;
    const int k = n % nsed + 1;
    varsigma(i, k) = bounded(HIDING_PARKER(diam(k), d50(i), m));
  }
}

void HIDEXPWU() {
  const int ncells = GRID_DATA::ncells;
  const size_t need = static_cast<size_t>(omp_get_max_threads()) * static_cast<size_t>(nsed);
  if (wu_scratch.size() < need) wu_scratch.resize(need);
  const float m = hidexp_coef;
#pragma omp parallel if (qel::sediment::team(GRID_DATA::ncells))
  {
    float* p = wu_scratch.data() + static_cast<size_t>(omp_get_thread_num()) * static_cast<size_t>(nsed);
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      float total = 0.0f;
      for (int j = 1; j <= nsed; ++j) {
        p[j - 1] = pbk(i, j, 1);
        total += p[j - 1];
      }
      for (int k = 1; k <= nsed; ++k) {
        // An empty mixing layer would give 0/0: no hiding there.
        varsigma(i, k) = total > 0.0f ? HIDING_WU(nsed, &diam(1), k, p, m) : 1.0f;
      }
    }
  }
}

void HIDING_EXPOSURE() {
  switch (hidexp_form) {
    case 1: HIDEXPEGIAZAROFF(); break;
    case 2: HIDEXPPARKER(); break;
    case 3: HIDEXPWU(); break;
    case 4: HIDEXPASHIDAMICHIUE(); break;
    case 5: HIDEXPHAYASHI(); break;
    default: break;  // NONE: the factors keep their value 1
  }
}
