// orientation.cpp - turning the grid for the march.
//
// The march always runs from column 1 (the offshore boundary) to the last
// column. When the waves come from another side, one corner of the input
// grid becomes the local origin: imod 0 the lower-left corner, 1 the
// lower-right (the grid turned by 90 degrees), 2 the upper-right (180), 3 the
// upper-left (270). While imod is odd, ni and nj hold the exchanged counts.
#include "wave/loop/orientation.h"

#include <cmath>
#include <utility>

#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "wave/input/spectrum_file.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/wave_io.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// Mean of the positive depths along a line of the input grid (10 without one).
template <class F>
float mean_positive_depth(int n, F depth) {
  float sum = 0.0f;
  int count = 0;
  for (int k = 1; k <= n; ++k)
    if (depth(k) > 0.0f) {
      sum += depth(k);
      ++count;
    }
  return count > 0 ? sum / static_cast<float>(count) : 10.0f;
}

// A wind-only spectrum of a single pass turns with the wind.
void orient_by_wind() {
  using qel::wave::screen;
  if (W::wdir > 180.0f) W::wdir -= 360.0f;
  if (W::wdir < -180.0f) W::wdir += 360.0f;
  const float h0 = mean_positive_depth(W::nj_in, [](int j) { return W::depth(1, j); });
  if (std::fabs(W::wdir) <= 45.0f) {
    screen("*** Set Local Lower-Left Corner as Origin");
    W::imod = 0;
    return;
  }
  float h1;
  if (std::fabs(W::wdir - 90.0f) < 45.0f) {
    screen("*** Set Local Lower-Right Corner as Origin");
    W::imod = 1;
    W::wdir -= 90.0f;
    h1 = mean_positive_depth(W::ni_in, [](int i) { return W::depth(i, 1); });
  } else if (std::fabs(W::wdir + 90.0f) < 45.0f) {
    screen("*** Set Local Upper-Left Corner as Origin");
    W::imod = 3;
    W::wdir += 90.0f;
    h1 = mean_positive_depth(W::ni_in, [](int i) { return W::depth(i, W::nj_in); });
  } else {
    screen("*** Set Local Upper-Right Corner as Origin");
    W::imod = 2;
    W::wdir = (W::wdir < 0.0f ? W::wdir + 360.0f : W::wdir) - 180.0f;
    W::spectrum_energy.fill(0.0f);
    W::hs_in = 0.0f;
    screen(qel::text::free_line({"Original 4*sqrt(E) =", 0.0f, "m"}));
    return;
  }
  // The spectrum turns by a quarter: half of the bins move to the other half,
  // scaled by the shoaling between the two sides; the middle bin stays.
  const int m = (W::ith2 + 1) / 2;
  const float f = std::min(1.0f, std::sqrt(h1 / h0));
  for (int j = 1; j <= m - 1; ++j)
    for (int i = 1; i <= W::nfreq; ++i) {
      if (W::imod == 1) {
        W::spectrum_energy(i, j) = f * W::spectrum_energy(i, j + m);
        W::spectrum_energy(i, j + m) = 0.0f;
      } else {
        W::spectrum_energy(i, j + m) = f * W::spectrum_energy(i, j);
        W::spectrum_energy(i, j) = 0.0f;
      }
    }
  W::hs_in = qel::wave::spectrum_height(W::spectrum_energy);
  screen(qel::text::free_line({"Original 4*sqrt(E) =", W::hs_in, "m"}));
}

// dep, dxc, dyr of the march grid from the input grid.
void turned_fields() {
  const int N = W::ni_in, M = W::nj_in;
  if (W::imod % 2 == 1) {
    W::ni = M;
    W::nj = N;
  } else {
    W::ni = N;
    W::nj = M;
  }
  W::ncol = W::ni;
  W::nrow = W::nj;
  qel::wave::shape_march_planes(W::ncol, W::nrow);
  for (int j = 1; j <= W::nj; ++j)
    for (int i = 1; i <= W::ni; ++i) {
      int ii, jj;
      qel::wave::march_to_input(i, j, ii, jj);
      W::dep(i, j) = W::depth(ii, jj) + W::tide;
    }
  W::dxc.fill(0.0f);
  W::dyr.fill(0.0f);
  for (int i = 1; i <= W::ni; ++i) {
    switch (W::imod) {
      case 0: W::dxc(i) = W::dxi(i); break;
      case 1: W::dxc(i) = W::dyj(i); break;
      case 2: W::dxc(i) = W::dxi(N + 1 - i); break;
      default: W::dxc(i) = W::dyj(M + 1 - i); break;
    }
  }
  for (int j = 1; j <= W::nj; ++j) {
    switch (W::imod) {
      case 0: W::dyr(j) = W::dyj(j); break;
      case 1: W::dyr(j) = W::dxi(N + 1 - j); break;
      case 2: W::dyr(j) = W::dyj(M + 1 - j); break;
      default: W::dyr(j) = W::dxi(j); break;
    }
  }
}

// The offshore column of the march is forced wet (0.01 m) so that the
// boundary spectrum has somewhere to enter. When none of its cells is wet
// before that, the waves of the record run over land or over a water level
// far below the bed: a warning names the record. Only the first pass warns;
// the offshore column of the second is the far side of the grid, often land.
// A wind-only record brings no waves in: the march starts at its upwind
// side, which for a wind from land is land by design.
void warn_dry_offshore_column() {
  if (W::ipass == 2 || !W::boundary_waves) return;
  for (int j = 1; j <= W::nj; ++j)
    if (W::dep(1, j) > 0.01f) return;
  const long long key = W::rec_date_hi < 1 ? W::rec_date_lo : W::rec_date_hi * 100000LL + W::rec_date_lo;
  DIAG_WARNING("QEL-Wave: no cell of the offshore column is wet; it is taken as 0.01 m deep",
               "  Record: " + std::to_string(key),
               "  Water level: " + qel::text::short_real(W::tide) + " m");
}

// Land at -2.0002, a wet first column, and no isolated wet or dry slivers at
// the edges of the grid.
void condition_depths() {
  const int n = W::ni, m = W::nj;
  auto& dep = W::dep;
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= n; ++i)
      if (dep(i, j) <= -0.01f) dep(i, j) = -2.0002f;
  warn_dry_offshore_column();
  for (int j = 1; j <= m; ++j) dep(1, j) = std::max(0.01f, dep(1, j));
  if (m >= 3)
    for (int j = 2; j <= m - 1; ++j)
      if (dep(n, j) < 0.01f && dep(n, j - 1) >= 0.0f && dep(n, j + 1) >= 0.0f)
        dep(n, j) = std::max(0.01f, (dep(n, j - 1) + dep(n, j + 1)) / 2.0f);
  if (m >= 2) {
    if (dep(n, m) > 0.0f && dep(n, m - 1) <= 0.0f) dep(n, m) = 0.0f;
    if (dep(n, 1) > 0.0f && dep(n, 2) <= 0.0f) dep(n, 1) = 0.0f;
    for (int i = 2; i <= n; ++i) {
      if (dep(i, 1) >= 0.01f && dep(i, 2) < 0.01f) dep(i, 1) = 0.0f;
      if (dep(i, m) >= 0.01f && dep(i, m - 1) < 0.01f) dep(i, m) = 0.0f;
    }
  }
  if (m >= 3) {
    for (int j = 2; j <= m - 1; ++j)
      for (int i = 2; i <= n; ++i)
        if (dep(i, j) >= 0.0f && dep(i, j) < 0.01f) dep(i, j) = 0.0f;
    for (int j = 2; j <= m - 1; ++j)
      for (int i = 2; i <= n; ++i)
        if (dep(i, j) >= 0.01f && dep(i, j - 1) <= 0.0f && dep(i, j + 1) <= 0.0f) dep(i, j) = 0.0f;
  }
}

}  // namespace

namespace qel::wave {

void march_to_input(int i, int j, int& ii, int& jj) {
  const int N = W::ni_in, M = W::nj_in;
  switch (W::imod) {
    case 0: ii = i; jj = j; break;
    case 1: ii = N + 1 - j; jj = i; break;
    case 2: ii = N + 1 - i; jj = M + 1 - j; break;
    default: ii = j; jj = M + 1 - i; break;
  }
}

void input_to_march(int ii, int jj, int& i, int& j) {
  const int N = W::ni_in, M = W::nj_in;
  switch (W::imod) {
    case 0: i = ii; j = jj; break;
    case 1: i = jj; j = N + 1 - ii; break;
    case 2: i = N + 1 - ii; j = M + 1 - jj; break;
    default: i = M + 1 - jj; j = ii; break;
  }
}

void turn_to_march(float u, float v, float& um, float& vm) {
  switch (W::imod) {
    case 0: um = u; vm = v; break;
    case 1: um = v; vm = -u; break;
    case 2: um = -u; vm = -v; break;
    default: um = -v; vm = u; break;
  }
}

bool start_pass_two() {
  // The wind of pass 1 (radians) as seen from the opposite side.
  float d = W::wdir / W::deg2rad;
  d = std::fmod(d, 360.0f);
  if (d < 0.0f) d += 360.0f;
  W::wdir = d - 180.0f;
  if (W::second_spectrum_on == 1) {
    read_second_record_header();
    return true;
  }
  W::hs_in = 0.0f;
  if (std::fabs(d - 180.0f) <= 120.0f || W::wind_on > 0) return true;
  W::imod = 2;
  turn_march_grid();
  W::hwave.fill(0.0f);
  W::twave.fill(0.0f);
  W::dwave.fill(0.0f);
  return false;
}

void choose_orientation() {
  if (W::ipass == 2) {
    screen("*** Set Local Upper-Right Corner as Origin");
    W::imod = 2;
  } else if (W::ipass == 1) {
    W::imod = 0;
  } else {
    W::imod = 0;
    if (W::ibnd > 0 && W::hs_in < 0.01f) W::hs_in = 0.02f;
    if (W::wspd >= 0.1f && W::hs_in < 0.01f) W::iprp_w = 2;
  }
  // Wind only, nothing at the boundary: the record's own height, before a
  // turn by the wind drops a swell (propagation mode 2 turns swell records too).
  W::boundary_waves = !(W::wspd >= 0.1f && W::hs_in < 0.01f);
  if (W::ipass == 0 && W::wspd >= 0.1f && W::iprp_w == 2) orient_by_wind();
  screen("");
}

void turn_march_grid() { turned_fields(); }

void build_march_grid() {
  turned_fields();
  W::icode.fill(1);
  condition_depths();
  if (W::hs_in < 0.005f && W::wspd >= 0.1f) W::dir_inc = W::wdir * W::deg2rad;
}

}  // namespace qel::wave
