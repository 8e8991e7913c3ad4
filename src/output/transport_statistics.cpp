// transport_statistics.cpp - the sediment, salinity and wave statistics.
//
// Each follows the frame of the flow statistics: a sample at every call on
// the sampling times of its window, per-cell maxima and sums, and at the
// window end the finalisation and two steps per dataset (zeros at the window
// start, the statistic at its end). Every window closes at the first step at
// or after its end, as the flow window does.
//
// The net and gross sediment transport integrate over the window: the sums
// are scaled by the interval over the window length (the transport that
// passed per unit width, per second of the window).
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STATS_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "output/output_fields.h"
#include "output/statistics.h"

namespace {

using namespace STATS_DATA;
using qel::Array1;

// The message of a window that closes; the kind is off from then on.
void announce(stat_window_rec& w, const char* text) {
  w.on = false;
  qel::console_write_line("");
  qel::console_write_line(std::string(text) + qel::text::wide::fmt_f(FLOW_DATA::timehrs, 7, 2) + " hrs");
  qel::console_write_line("");
}

void window_to_hours(stat_window_rec& w) {
  w.tstart /= 3600.0f;
  w.tend /= 3600.0f;
  w.tinterval /= 3600.0f;
}

Array1<float> filled(float value) {
  Array1<float> a(GRID_DATA::ncellsd);
  a.fill(value);
  return a;
}

}  // namespace

void SED_STAT() {
  using SED_DATA::qtx;
  using SED_DATA::qty;
  stat_window_rec& w = stat_sed;
  bool closes = false;
  if (!qel::statistics_sample(w, FLOW_DATA::timesec, closes)) return;
  ++w.nsamples;
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
  for (int i = 1; i <= n; ++i) {
    if (std::fabs(qtx(i)) > std::fabs(sed_max_x(i))) sed_max_x(i) = qtx(i);
    if (std::fabs(qty(i)) > std::fabs(sed_max_y(i))) sed_max_y(i) = qty(i);
    sed_net_x(i) += qtx(i);
    sed_net_y(i) += qty(i);
    sed_gross_mag(i) += std::sqrt(qtx(i) * qtx(i) + qty(i) * qty(i));
    conc_res(i) += SED_DATA::sed_resmax(i);
  }
  if (!closes) return;
  announce(w, "Writing Sediment Statistics at: ");

  const Array1<float> zero = filled(0.0f), ones = filled(1.0f);
  const float samples = std::max(static_cast<float>(w.nsamples), 1.0f);
  // A window of no length has its one sample as it is.
  const float scale = w.tend > w.tstart ? w.tinterval / (w.tend - w.tstart) : 1.0f;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
  for (int i = 1; i <= n; ++i) {
    conc_res(i) /= samples;
    sed_net_x(i) *= scale;
    sed_net_y(i) *= scale;
    sed_gross_mag(i) *= scale;
    sed_max_mag(i) = std::sqrt(sed_max_x(i) * sed_max_x(i) + sed_max_y(i) * sed_max_y(i));
    sed_net_mag(i) = std::sqrt(sed_net_x(i) * sed_net_x(i) + sed_net_y(i) * sed_net_y(i));
  }
  window_to_hours(w);
  qel::write_statistics_scalar(w, "Ones", "none", ones, ones);
  qel::write_statistics_vector(w, "Sed_Transp_Max", "kg/m/s", zero, zero, sed_max_x, sed_max_y);
  qel::write_statistics_scalar(w, "Sed_Transp_Max_Mag", "kg/m/s", zero, sed_max_mag);
  qel::write_statistics_vector(w, "Sed_Transp_Net", "kg/m/s", zero, zero, sed_net_x, sed_net_y);
  qel::write_statistics_scalar(w, "Sed_Transp_Net_Mag", "kg/m/s", zero, sed_net_mag);
  qel::write_statistics_scalar(w, "Sed_Transp_Gross_Mag", "kg/m/s", zero, sed_gross_mag);
  qel::write_statistics_scalar(w, "Conc_Norm_Res", "none", zero, conc_res);
}

void SAL_STAT() {
  stat_window_rec& w = stat_sal;
  bool closes = false;
  if (!qel::statistics_sample(w, FLOW_DATA::timesec, closes)) return;
  ++w.nsamples;
  const int n = GRID_DATA::ncells;
  for (int i = 1; i <= n; ++i) {
    sal_avg(i) += SAL_DATA::sal(i);
    sal_res(i) += SAL_DATA::sal_normres(i);
  }
  if (!closes) return;
  const float samples = std::max(static_cast<float>(w.nsamples), 1.0f);
  for (int i = 1; i <= n; ++i) {
    sal_avg(i) /= samples;
    sal_res(i) /= samples;
  }
  announce(w, "Writing Salinity Statistics at: ");
  const Array1<float> zero = filled(0.0f);
  window_to_hours(w);
  qel::write_statistics_scalar(w, "Salinity_Avg", "none", zero, sal_avg);
  qel::write_statistics_scalar(w, "Salinity_Norm_Res", "none", zero, sal_res);
}

void WAVE_STAT() {
  using namespace WAVE_FIELD_DATA;
  stat_window_rec& w = stat_wave;
  bool closes = false;
  if (!qel::statistics_sample(w, FLOW_DATA::timesec, closes)) return;
  ++w.nsamples;
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
  for (int i = 1; i <= n; ++i) {
    whgt_max(i) = std::max(whgt_max(i), Whgt(i));
    wbrk_max(i) = std::max(wbrk_max(i), Wdiss(i));
    // The Ursell number of the waves; a dry cell has none.
    if (FLOW_DATA::iwet(i) == 1) {
      const float h = FLOW_DATA::h(i);
      ursell_max(i) = std::max(ursell_max(i), Wlen(i) * Wlen(i) * Whgt(i) / (h * h * h));
    }
  }
  if (!closes) return;
  announce(w, "Writing Wave Statistics at: ");
  const Array1<float> zero = filled(0.0f);
  window_to_hours(w);
  qel::write_statistics_scalar(w, "Wave_Height_Max", "none", zero, whgt_max);
  qel::write_statistics_scalar(w, "Wave_Breaking_Max", "none", zero, wbrk_max);
  qel::write_statistics_scalar(w, "Ursell_Max", "none", zero, ursell_max);
}
