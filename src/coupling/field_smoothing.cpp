// field_smoothing.cpp - Jacobi smoothing on the flow grid and the wave grid
// (see field_smoothing.h).
//
// Each pass is one parallel region with two statically scheduled loops: the
// averaging loop writes only the work array and reads only the field, the
// copy-back loop writes only the field. Small fields stay on the calling
// thread (the solvers' threshold): a team of threads costs more than the
// work. The work arrays are kept between calls and grow only when a larger
// field comes, so the smoothing of the steering cycle allocates nothing once
// the first cycle has run.
#include "coupling/field_smoothing.h"

#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "solver/kernels.h"

namespace {

qel::Array1<float> flow_work_x, flow_work_y;
qel::Array2<float> wave_work_x, wave_work_y;

void fit(qel::Array1<float>& work, int n) {
  if (!work.allocated() || work.size() != n) work.allocate(n);
}

void fit(qel::Array2<float>& work, int n1, int n2) {
  if (!work.allocated() || work.size(1) != n1 || work.size(2) != n2) work.allocate(n1, n2);
}

// Flow grid: fy may be null (scalar). The neighbour set of a cell is its
// active neighbours that are wet (iwet = 1); the cell itself is averaged
// whenever it is not dry, whatever its own nonzero flag.
void smooth_flow(qel::Array1<float>& fx, qel::Array1<float>* fy, int n) {
  if (n < 1) return;
  const int ncells = GRID_DATA::ncells;
  const auto& cell2cell = GRID_DATA::cell2cell;
  const auto& ncface = GRID_DATA::ncface;
  const auto& iwet = FLOW_DATA::iwet;
  fit(flow_work_x, GRID_DATA::ncellsd);
  if (fy) fit(flow_work_y, GRID_DATA::ncellsd);
  auto& wx = flow_work_x;
  auto& wy = flow_work_y;
  const bool team = ncells > qel::solver::parallel_min;
  for (int pass = 1; pass <= n; ++pass) {
#pragma omp parallel if (team)
    {
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        if (iwet(i) == 0) {
          wx(i) = fx(i);
          if (fy) wy(i) = (*fy)(i);
          continue;
        }
        float sx = fx(i), sy = fy ? (*fy)(i) : 0.0f;
        int count = 1;
        for (int k = 1; k <= ncface(i); ++k) {
          const int nb = cell2cell(k, i);
          if (nb < 1 || nb > ncells || iwet(nb) != 1) continue;
          sx += fx(nb);
          if (fy) sy += (*fy)(nb);
          ++count;
        }
        wx(i) = sx / static_cast<float>(count);
        if (fy) wy(i) = sy / static_cast<float>(count);
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        fx(i) = wx(i);
        if (fy) (*fy)(i) = wy(i);
      }
    }
  }
}

// Wave grid: one five-point pass of f into w. In the depth-masked form a dry
// point (wtotdepth <= drydep) is left as it is and a dry neighbour stands in
// as a copy of the point.
void wave_pass(const qel::Array2<float>& f, qel::Array2<float>& w, int ni, int nj, bool masked) {
  const auto& td = WAVE_FIELD_DATA::wtotdepth;
  const float drydep = FLOW_DATA::drydep;
#pragma omp for schedule(static)
  for (int i = 1; i <= ni; ++i) {
    const int ip = std::min(i + 1, ni), im = std::max(i - 1, 1);
    for (int j = 1; j <= nj; ++j) {
      const int jp = std::min(j + 1, nj), jm = std::max(j - 1, 1);
      const float c = f(i, j);
      if (!masked) {
        w(i, j) = (2.0f * c + f(ip, j) + f(im, j) + f(i, jp) + f(i, jm)) / 6.0f;
        continue;
      }
      if (td(i, j) <= drydep) {
        w(i, j) = c;
        continue;
      }
      auto part = [&](int a, int b) { return (td(a, b) > drydep ? f(a, b) : c) / 6.0f; };
      w(i, j) = c / 3.0f + part(ip, j) + part(im, j) + part(i, jp) + part(i, jm);
    }
  }
}

// The copy-back runs over the ni * nj points as one index.
void copy_back(const qel::Array2<float>& w, qel::Array2<float>& f, int ni, int nj) {
  const long long n = static_cast<long long>(ni) * nj;
#pragma omp for schedule(static)
  for (long long p = 0; p < n; ++p) {
    const int i = static_cast<int>(p % ni) + 1, j = static_cast<int>(p / ni) + 1;
    f(i, j) = w(i, j);
  }
}

}  // namespace

void SMOOTH_FLOWGRID_SCAL(qel::Array1<float>& f, int n) { smooth_flow(f, nullptr, n); }

void SMOOTH_FLOWGRID_VEC(qel::Array1<float>& fx, qel::Array1<float>& fy, int n) { smooth_flow(fx, &fy, n); }

void SMOOTH_WAVEGRID_SCAL(qel::Array2<float>& f, int n, int mode) {
  if (n < 1 || (mode != 0 && mode != 1)) return;
  const int ni = WAVE_FIELD_DATA::ni, nj = WAVE_FIELD_DATA::nj;
  fit(wave_work_x, ni, nj);
  const bool team = static_cast<long long>(ni) * nj > qel::solver::parallel_min;
  for (int pass = 1; pass <= n; ++pass) {
#pragma omp parallel if (team)
    {
      wave_pass(f, wave_work_x, ni, nj, mode == 1);
      copy_back(wave_work_x, f, ni, nj);
    }
  }
}

void SMOOTH_WAVEGRID_VEC(qel::Array2<float>& fx, qel::Array2<float>& fy, int n) {
  if (n < 1) return;
  const int ni = WAVE_FIELD_DATA::ni, nj = WAVE_FIELD_DATA::nj;
  fit(wave_work_x, ni, nj);
  fit(wave_work_y, ni, nj);
  const bool team = static_cast<long long>(ni) * nj > qel::solver::parallel_min;
  for (int pass = 1; pass <= n; ++pass) {
#pragma omp parallel if (team)
    {
      wave_pass(fx, wave_work_x, ni, nj, false);
      wave_pass(fy, wave_work_y, ni, nj, false);
      copy_back(wave_work_x, fx, ni, nj);
      copy_back(wave_work_y, fy, ni, nj);
    }
  }
}
