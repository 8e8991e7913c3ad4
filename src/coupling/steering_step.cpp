// The steering step: once per flow step, a new wave time when the flow time
// has passed the last one, then the wave fields of the flow step from the two
// wave times by linear interpolation in time, ramped.
//
// Run mode 3 runs the wave model in the same process for the next wave
// condition (the steering cycle); run mode 4 reads the next time step of the
// wave datasets of the flow grid file.
#include <algorithm>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "ROLLER_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "coupling/interp_coefficients.h"
#include "coupling/steering.h"
#include "coupling/wave_formulas.h"
#include "io/xmdf_readers.h"
#include "wave/march/wavenumbers.h"
#include "wave/wave_model.h"

using qel::console_write_line;

namespace {

namespace W = WAVE_FIELD_DATA;
namespace S = STEER_DATA;

constexpr float deg2rad = 0.017453292f;  // pi/180 in single precision

// Lines to the screen, then the same lines appended to the diagnostic file.
void screen_and_diag(std::initializer_list<std::string_view> screen, std::initializer_list<std::string_view> diag) {
  for (auto line : screen) console_write_line(line);
  for (auto line : diag) qel::write_diag_line(line);
}

// The new level of every field becomes the old level.
void shift_levels() {
  const int nd = GRID_DATA::ncellsd;
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= nd; ++c) {
    W::Whgt1(c) = W::Whgt2(c);
    W::Wper1(c) = W::Wper2(c);
    W::wunitx1(c) = W::wunitx2(c);
    W::wunity1(c) = W::wunity2(c);
    W::Wbrk1(c) = W::Wbrk2(c);
    W::Wdiss1(c) = W::Wdiss2(c);
    W::wavestrx1(c) = W::wavestrx2(c);
    W::wavestry1(c) = W::wavestry2(c);
  }
}

// Mode 3: one wave run for the next wave condition.
void steering_cycle() {
  namespace F = FLOW_DATA;
  screen_and_diag({"", "*** QEL-Flow run succesful ***"}, {"", "*** QEL-Flow run succesful ***"});
  S::steer_count += 1;
  S::wave_time_old = S::wave_time;
  FORCED_LEVEL_AT_TIME(F::timesec, S::tide_flow);
  shift_levels();
  S::wave_time += S::steer_interval;
  FORCED_LEVEL_AT_TIME(S::wave_time, S::tide_wave);
  SETWAVE();
  screen_and_diag({"*** Starting QEL-Wave run ***", ""}, {"*** Starting QEL-Wave run ***", ""});
  qel::coupling::wave_model_run()();
  screen_and_diag({"", "*** QEL-Wave run succesful ***", ""}, {"", "*** QEL-Wave run succesful ***", ""});
  GETWAVE();
  if (SED_DATA::sed_on) {
    const int nd = GRID_DATA::ncellsd;
#pragma omp parallel for schedule(static)
    for (int c = 1; c <= nd; ++c) W::wetmax(c) = 0.0f;
  }
  screen_and_diag({"", "*** Starting QEL-Flow Run ***"}, {"*** Starting QEL-Flow Run ***"});
  if (S::wave_time_old > S::wave_time) {
    const std::string line = "Wave boundary input time series is wrong at " + qel::text::free_field(F::timesec);
    qel::write_diag_line(line);
    qel::write_diag_line("");
    qel::block_stop({line});
  }
}

// Mode 4: the next time step of the wave datasets; the direction (degrees,
// read into Wang) becomes the unit vector in the flow grid's axes.
void dataset_step() {
  const std::string& file = GRID_DATA::grid_file;
  S::steer_count += 1;
  S::wave_time_old = S::wave_time;
  shift_levels();
  const int k = S::steer_count;
  int status = 0;
  float t = 0.0f;
  READ_XMDF_SCALAR_STEP(file, S::wave_height_path, k, S::wave_time, W::Whgt2, status);
  if (status < 0) return;
  S::wave_time *= S::wave_time_factor;  // the height dataset's times, in seconds
  READ_XMDF_SCALAR_STEP(file, S::wave_period_path, k, t, W::Wper2, status);
  READ_XMDF_SCALAR_STEP(file, S::wave_dir_path, k, t, W::Wang, status);
  READ_XMDF_SCALAR_STEP(file, S::wave_diss_path, k, t, W::Wdiss2, status);
  READ_XMDF_VECTOR_STEP(file, S::wave_rstress_path, k, t, W::wavestrx2, W::wavestry2, status);
  const int nd = GRID_DATA::ncellsd;
  const float angle = GRID_DATA::grid_angle;
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= nd; ++c) {
    const float a = (W::Wang(c) - angle) * deg2rad;
    W::wunitx2(c) = std::cos(a);
    W::wunity2(c) = std::sin(a);
  }
}

// A new wave time when the flow time has passed the last one; at most one
// per call.
void new_wave_time() {
  if (!(FLOW_DATA::timesec > S::wave_time)) return;
  if (S::run_mode == 4) dataset_step();
  else steering_cycle();
}

// The current fields at the flow time from the two levels (weight w of the
// new level), the direction normalised and its angle, then the roller energy.
void time_levels(bool use_interp_switch) {
  const float t = FLOW_DATA::timesec;
  int which;  // 1 old level, 2 new level, 0 interpolate
  float w = 0.0f;
  if (t <= S::wave_time_old) {
    which = 1;
  } else if (t >= S::wave_time) {
    which = 2;
  } else {
    which = 0;
    if (S::wave_time_interp || !use_interp_switch) w = (t - S::wave_time_old) / (S::wave_time + 1e-15f - S::wave_time_old);
  }
  const int nd = GRID_DATA::ncellsd;
  auto level = [which, w](float a1, float a2) { return which == 1 ? a1 : which == 2 ? a2 : a1 + (a2 - a1) * w; };
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= nd; ++c) {
    W::Whgt(c) = level(W::Whgt1(c), W::Whgt2(c));
    W::Wper(c) = level(W::Wper1(c), W::Wper2(c));
    W::wunitx(c) = level(W::wunitx1(c), W::wunitx2(c));
    W::wunity(c) = level(W::wunity1(c), W::wunity2(c));
    W::Wbrk(c) = level(W::Wbrk1(c), W::Wbrk2(c));
    W::Wdiss(c) = level(W::Wdiss1(c), W::Wdiss2(c));
    W::wavestrx(c) = level(W::wavestrx1(c), W::wavestrx2(c));
    W::wavestry(c) = level(W::wavestry1(c), W::wavestry2(c));
    const float m = std::max(std::sqrt(W::wunitx(c) * W::wunitx(c) + W::wunity(c) * W::wunity(c)), 1.0e-5f);
    W::wunitx(c) = W::wunitx(c) / m;
    W::wunity(c) = W::wunity(c) / m;
    W::Wang(c) = std::atan2(W::wunity(c), W::wunitx(c));
  }
  if (ROLLER_DATA::calc_roller && FLOW_DATA::wave_flux_on && ROLLER_DATA::rol_e2.allocated())
    TO_FLOW_GRID_SCALAR(ROLLER_DATA::rol_e2, W::Wroller);
}

// Ramp factor of the height: the square root of the ramp (the energy follows
// the ramp), 0 below 1e-10.
float height_ramp() { return FLOW_DATA::ramp < 1e-10f ? 0.0f : std::sqrt(FLOW_DATA::ramp); }

}  // namespace

void WAVE_EVAL() {
  new_wave_time();
  time_levels(true);
  const float ramp = FLOW_DATA::ramp;
  const float f = height_ramp();
  const int n = GRID_DATA::ncells;
  const bool roller = FLOW_DATA::wave_flux_on && ROLLER_DATA::calc_roller;
  // Active cells only: ghost cells keep the unscaled values.
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= n; ++c) {
    W::Wper(c) = std::max(W::Wper(c), 1.0f);
    W::wavestrx(c) = W::wavestrx(c) * ramp;
    W::wavestry(c) = W::wavestry(c) * ramp;
    W::Whgt(c) = W::Whgt(c) * f;
    if (roller) W::Wroller(c) = W::Wroller(c) * ramp;
  }
}

void WAVEINTERPOL() {
  namespace F = FLOW_DATA;
  new_wave_time();
  time_levels(false);
  const int nd = GRID_DATA::ncellsd, n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= nd; ++c) W::Wper(c) = std::max(W::Wper(c), 1.0f);
  const float ramp = F::ramp;
  const float f = height_ramp();
  const bool flux = F::wave_flux_on;
  const bool roller_flux = ROLLER_DATA::calc_roller && ROLLER_DATA::roller_massflux;
  constexpr float twopi = 6.2831855f;
#pragma omp parallel for schedule(static)
  for (int c = 1; c <= n; ++c) {
    const float wet = static_cast<float>(F::iwet(c));
    const float h = std::max(F::h(c), F::mindep);
    W::Whgt(c) = std::min(W::Whgt(c), 1.5f * F::h(c));
    float cel, cg, sg, wk;
    WAVENUMBER_CUR(W::Wang(c), h, F::u(c), F::v(c), twopi / W::Wper(c), cel, cg, sg, wk);
    W::Wlen(c) = twopi / wk;
    W::Worb(c) = WAVE_ORBITAL_VELOCITY(h, W::Whgt(c), W::Wper(c), W::Wlen(c)) * f * wet;
    W::Worbrep(c) = REP_ORBITAL_VELOCITY(h, W::Whgt(c), W::Wper(c));
    W::wavestrx(c) = W::wavestrx(c) * ramp * wet;
    W::wavestry(c) = W::wavestry(c) * ramp * wet;
    W::Whgt(c) = W::Whgt(c) * f * wet;
    if (flux) {
      float q = 0.613125f * W::Whgt(c) * W::Whgt(c);
      if (roller_flux) q += W::Wroller(c) / F::rho_water;
      q = q * wet / h / cel;
      F::us(c) = q * W::wunitx(c);
      F::vs(c) = q * W::wunity(c);
    }
  }
  if (SED_DATA::sed_on) {
#pragma omp parallel for schedule(static)
    for (int c = 1; c <= n; ++c) W::wetmax(c) = std::max(W::wetmax(c), static_cast<float>(F::iwet(c)));
  }
}
