// The two transfers of one wave run: the flow model's depth, level and
// current onto the wave grid and into the wave model's forcing (SETWAVE), and
// the wave model's results back onto the new wave time of the flow-grid wave
// fields (GETWAVE).
//
// Rotation senses: vectors go to the wave grid turned counter-clockwise by
// grid_angle - wave_angle, and come back turned clockwise by the same angle
// corrected by the quarter turns (imod) of the grid the wave model marched on.
#include <algorithm>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "ROLLER_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "sediment/sediment.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "coupling/field_smoothing.h"
#include "coupling/interp_coefficients.h"
#include "coupling/roller.h"
#include "coupling/steering.h"
#include "coupling/wave_grid_forcing.h"
#include "solver/kernels.h"

using qel::console_write_line;

namespace {

namespace W = WAVE_FIELD_DATA;
constexpr float deg2rad = 0.017453292f;  // pi/180 in single precision
constexpr float g_inv = 0.101936795f;     // 1/9.81: pressure to water level

// Runs body(i, j) over every wave cell, as one statically scheduled loop over
// the ni*nj cells.
template <class Body>
void for_wave_cells(Body body) {
  const int ni = W::ni, nij = W::ni * W::nj;
#pragma omp parallel for schedule(static)
  for (int k = 0; k < nij; ++k) body(k % ni + 1, k / ni + 1);
}

void fill_wave(qel::Array2<float>& f, float value) {
  for_wave_cells([&](int i, int j) { f(i, j) = value; });
}

}  // namespace

// The wave grid's source cell of wave-grid cell (i, j) when the wave model
// marched on its grid turned by imod quarter turns.
void wave_source_cell(int imod, int ni, int nj, int i, int j, int& is, int& js) {
  switch (imod) {
    case 0: is = i; js = j; break;
    case 1: is = j; js = ni + 1 - i; break;
    case 2: is = ni + 1 - i; js = nj + 1 - j; break;
    default: is = nj + 1 - j; js = i; break;
  }
}

void SETWAVE() {
  namespace F = FLOW_DATA;
  namespace S = STEER_DATA;
  namespace G = GRID_DATA;
  const int nd = G::ncellsd;
  console_write_line("");
  console_write_line(" Starting flow-to-wave interpolation");

  // Wet fraction: the share of the covering flow cells wet since the last
  // wave run (only cells wet now count; -999 where none is).
  // Work fields of the call (once per wave run).
  qel::Array2<float> wetfrac(W::ni, W::nj);
  qel::Array1<float> work(nd);
  fill_wave(wetfrac, 1.0f);
  TO_WAVE_GRID_SCALAR(W::wetmax, wetfrac, 0);

  if (S::bed_method == 1) {
    for_wave_cells([](int i, int j) { W::wdepth(i, j) = W::wdepth0(i, j); });
#pragma omp parallel for schedule(static)
    for (int c = 1; c <= nd; ++c) work(c) = -G::zb(c);
    TO_WAVE_GRID_SCALAR(work, W::wdepth, 2);
  } else if (S::bed_method == 2) {
    fill_wave(W::wdepth, 0.0f);
#pragma omp parallel for schedule(static)
    for (int c = 1; c <= nd; ++c) work(c) = static_cast<float>(BED_CHANGE_SINCE_START(c));
    TO_WAVE_GRID_SCALAR(work, W::wdepth, 1);
    // A risen bed makes the water shallower.
    for_wave_cells([](int i, int j) { W::wdepth(i, j) = W::wdepth0(i, j) - W::wdepth(i, j); });
  }

  switch (S::wse_method) {
    case 0:
      DIAG_MESSAGE("   wse(wave_time,wave_grid) = 0.0 m");
      fill_wave(W::weta, 0.0f);
      break;
    case 1:
      DIAG_MESSAGE("   wse(wave_time,wave_grid) = wse(flow_time,flow_grid)");
      TO_WAVE_GRID_SCALAR(F::p, W::weta, 3);
      for_wave_cells([](int i, int j) { W::weta(i, j) = W::weta(i, j) * g_inv; });
      break;
    case 2: {
      DIAG_MESSAGE(qel::text::free_line({"   wse(wave_time,wave_grid) = tide(flow_time) = ", S::tide_wave, " m"}));
      const float level = S::tide_wave;
      fill_wave(W::weta, level);
      break;
    }
    default: {
      DIAG_MESSAGE("   wse(wave_time,wave_grid) = wse(flow_time,flow_grid)",
                   "            + tide(wave_time) - tide(flow_time)",
                   qel::text::free_line({"   tide(flow_time) = ", S::tide_flow, "tide(wave_time) = ", S::tide_wave,
                                         " m"}));
      TO_WAVE_GRID_SCALAR(F::p, W::weta, 3);
      const float shift = S::tide_wave - S::tide_flow;
      for_wave_cells([shift](int i, int j) { W::weta(i, j) = shift + W::weta(i, j) * g_inv; });
      break;
    }
  }

  if (S::vel_method == 0) {
    DIAG_MESSAGE("   vel(wave_time,wave_grid)=0.0");
    fill_wave(W::wu, 0.0f);
    fill_wave(W::wv, 0.0f);
  } else if (S::vel_method == 1) {
    DIAG_MESSAGE("   vel(wave_time,wave_grid)=vel(flow_time,flow_grid)");
    // The current without the wave mass-flux velocity.
#pragma omp parallel for schedule(static)
    for (int c = 1; c <= nd; ++c) {
      W::ucurr(c) = F::u(c) - F::us(c);
      W::vcurr(c) = F::v(c) - F::vs(c);
    }
    TO_WAVE_GRID_VECTOR(W::ucurr, W::vcurr, W::wu, W::wv, 1);
    const float theta = (G::grid_angle - W::wave_angle) * deg2rad;
    const float ct = std::cos(theta), st = std::sin(theta);
    for_wave_cells([ct, st](int i, int j) {
      const float a = W::wu(i, j), b = W::wv(i, j);
      W::wu(i, j) = ct * a - st * b;
      W::wv(i, j) = st * a + ct * b;
    });
  }

  // Dry test and the forcing planes.
  auto& wf = WAVE_MODEL_DATA::wave_forcing;
  const float drydep = F::drydep;
  const int bed = S::bed_method;
  for_wave_cells([&](int i, int j) {
    const float u = W::wdepth(i, j), v = W::weta(i, j), w = wetfrac(i, j);
    if (drydep > u + v || w < 0.001f) {
      wetfrac(i, j) = 0.0f;
      // The wave model forms its depth as the depth plane (for a dry cell the
      // depth it kept from when it was wet, or the wave grid's own) plus
      // this level: a dry cell takes the level of that bed where it lies
      // below the datum, so that it stays dry whatever the datum (a level of
      // 0 over a beach 100 m below the datum made its dry land 99 m of water).
      W::weta(i, j) = std::min(0.0f, -wf(i, j, 1));
      W::wu(i, j) = 0.0f;
      W::wv(i, j) = 0.0f;
      W::wtotdepth(i, j) = 1.0e-5f;
    } else {
      W::wtotdepth(i, j) = u + v;
    }
    wf(i, j, 2) = W::weta(i, j);
    wf(i, j, 3) = W::wu(i, j);
    wf(i, j, 4) = W::wv(i, j);
    if (bed >= 1 && wetfrac(i, j) > 0.95f) wf(i, j, 1) = u;
  });

  console_write_line(" Flow-to-wave interpolation complete");
  console_write_line("");
}

void CHECK_WAVE_FIELD(int ni, int nj, qel::Array2<float>& field, std::string_view name, bool& found) {
  using qel::text::fmt_i;
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      if (!IS_NAN(field(i, j))) continue;
      const std::string line = std::string(name) + "(" + fmt_i(i, 5) + fmt_i(j, 5) + ")=" +
                               qel::text::free_field(field(i, j));
      console_write_line(line);
      qel::write_diag_line(line);
      found = true;
      field(i, j) = 0.0f;
    }
  }
}

// Identifier of the wave condition just computed: its index, or its date
// written as digits.
long long wave_condition_id() {
  namespace M = WAVE_MODEL_DATA;
  if (M::rec_date_hi < 1) return M::rec_date_lo;
  return static_cast<long long>(M::rec_date_hi) * 100000LL + M::rec_date_lo;
}

void GETWAVE() {
  namespace F = FLOW_DATA;
  namespace M = WAVE_MODEL_DATA;
  namespace S = STEER_DATA;
  using qel::text::fmt_i;
  const int ni = W::ni, nj = W::nj, imod = M::imod;

  console_write_line(" Starting wave-to-flow interpolation");
  console_write_line("  imod=" + fmt_i(imod, 3));
  const long long id = wave_condition_id();
  console_write_line("  Wave index = " + fmt_i(id, 10));
  if (id >= 10000001LL && id <= 2147483647LL) {
    int year, month, day, hour, minute, second;
    bool year_only;
    time_int2cal(static_cast<int>(id), year, month, day, hour, minute, second, year_only);
    console_write_line("  Wave date = " + fmt_i(year, 4) + " " + fmt_i(month, 2) + " " + fmt_i(day, 2) + " " +
                       fmt_i(hour, 2) + " " + fmt_i(minute, 2) + " " + fmt_i(second, 2));
  }

  // Results onto the wave grid, the march orientation undone by index.
  const float rho = F::rho_water;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      int is, js;
      wave_source_cell(imod, ni, nj, i, j, is, js);
      W::wxrs1(i, j) = M::rsfx(is, js);
      W::wyrs1(i, j) = M::rsfy(is, js);
      W::wheight(i, j) = M::hsig(is, js);
      W::wperiod(i, j) = M::twave(is, js);
      const float a = M::dwave(is, js) * deg2rad;
      W::wsin(i, j) = std::sin(a);
      W::wcos(i, j) = std::cos(a);
      const int brk = M::ibrk(is, js);
      W::wbreak(i, j) = static_cast<float>(std::max(brk, 0));
      W::wdiss(i, j) = -M::dissw(is, js) * rho * static_cast<float>(brk);
    }
  }

  if (F::debug_mode) {
    bool found = false;
    CHECK_WAVE_FIELD(ni, nj, W::wxrs1, "wxrs1", found);
    CHECK_WAVE_FIELD(ni, nj, W::wyrs1, "wyrs1", found);
    CHECK_WAVE_FIELD(ni, nj, W::wheight, "wheight", found);
    CHECK_WAVE_FIELD(ni, nj, W::wperiod, "wperiod", found);
    CHECK_WAVE_FIELD(ni, nj, W::wcos, "wcos", found);
    CHECK_WAVE_FIELD(ni, nj, W::wsin, "wsin", found);
    if (found) DIAG_ERROR("NaN values in the wave model results (wxrs1, wyrs1, wheight, wperiod, wcos, wsin)");
  }

  if (F::wave_flux_on) WAVE_FLUX_FORCE_GRID();

  // Forcing only where waves break: the mask, then the breaking field
  // smoothed with dry cells counted as breaking before each pass.
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (W::wdiss(i, j) <= 0.01f) W::wbreak(i, j) = 0.0f;
  const float drydep = F::drydep;
  for (int pass = 1; pass <= S::break_smooth_iter; ++pass) {
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i)
        if (drydep >= W::wtotdepth(i, j)) W::wbreak(i, j) = 1.0f;
    SMOOTH_WAVEGRID_SCAL(W::wbreak, 1, 0);
  }
  if (S::diss_smooth_iter > 0) SMOOTH_WAVEGRID_SCAL(W::wdiss, S::diss_smooth_iter, 0);
  if (S::stress_smooth_iter > 0) SMOOTH_WAVEGRID_VEC(W::wxrs1, W::wyrs1, S::stress_smooth_iter);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      W::wxrs1(i, j) *= W::wbreak(i, j);
      W::wyrs1(i, j) *= W::wbreak(i, j);
    }
  if (S::period_smooth_iter > 0) SMOOTH_WAVEGRID_SCAL(W::wperiod, S::period_smooth_iter, 0);
  if (ROLLER_DATA::calc_roller) ROL_SOLVE();

  // To the new wave time on the flow grid. Where no wave cell reaches a flow
  // cell (fill value -999) the forcing, dissipation and direction become 0
  // (the fill value would otherwise reach the momentum forcing, the sediment
  // step and the output).
  TO_FLOW_GRID_VECTOR(W::wxrs1, W::wyrs1, W::wavestrx2, W::wavestry2);
  TO_FLOW_GRID_SCALAR(W::wheight, W::Whgt2);
  TO_FLOW_GRID_SCALAR(W::wperiod, W::Wper2);
  TO_FLOW_GRID_VECTOR(W::wcos, W::wsin, W::wunitx2, W::wunity2);
  TO_FLOW_GRID_SCALAR(W::wbreak, W::Wbrk2);
  TO_FLOW_GRID_SCALAR(W::wdiss, W::Wdiss2);
  const int nd = GRID_DATA::ncellsd, n = GRID_DATA::ncells;
  constexpr float fill = -999.0f;
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= nd; ++c) {
    if (W::wavestrx2(c) == fill || W::wavestry2(c) == fill) W::wavestrx2(c) = W::wavestry2(c) = 0.0f;
    if (W::wunitx2(c) == fill || W::wunity2(c) == fill) W::wunitx2(c) = W::wunity2(c) = 0.0f;
    if (W::Wdiss2(c) == fill) W::Wdiss2(c) = 0.0f;
  }
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= n; ++c) {
    W::Whgt2(c) = std::max(W::Whgt2(c), 0.0f);
    W::Wbrk2(c) = std::max(W::Wbrk2(c), 0.0f);
    W::Wper2(c) = std::max(W::Wper2(c), 1.0f);
  }

  float phi = GRID_DATA::grid_angle - W::wave_angle;
  if (imod == 1) phi -= 90.0f;
  else if (imod == 2) phi -= 180.0f;
  else if (imod == 3) phi += 90.0f;
  ROTATE_VECTOR(nd, nd, phi, &W::wavestrx2(1), &W::wavestry2(1));
  ROTATE_VECTOR(nd, nd, phi, &W::wunitx2(1), &W::wunity2(1));

  console_write_line(" Wave-to-flow interpolation complete");
}
