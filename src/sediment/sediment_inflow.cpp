// sediment_inflow.cpp - sediment let in at open boundaries and the bed of
// the ghost cells behind them.
//
// The concentration of class k entering through a boundary face of cell i is
// pbk(i, k, 1) CtstarP(g, k), g the ghost cell behind the face. Every inflow
// ghost first takes the boundary cell's capacity times the loading factor,
// or the concentration of a given mass rate per unit width (kg/m/s); a string
// with a sediment series then spreads the rate of the series (kg/s)
// uniformly per unit width over its wet inflow faces, c = rate / (L h U) on
// each face of inflow length L. After the equations of the step, the rate
// that their face coefficients let in through the string is reported beside
// the rates specified and spread.
#include <algorithm>
#include <cmath>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "sediment/sediment.h"

using namespace SED_DATA;

namespace {

// A ghost capacity within 0..200 kg/m^3, like every capacity.
float capped(float c) { return std::min(std::max(c, 0.0f), 200.0f); }

// The unit discharge h U of a boundary cell, floored so that still or dry
// water gives a finite concentration.
float unit_discharge(int i) { return std::max(FLOW_DATA::h(i) * FLOW_DATA::uv(i), 1.0e-15f); }

// First pass: every inflow face of every open boundary, not ramped.
void inflow_at_open_boundaries() {
  using namespace BND_DATA;
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& str = open_bnd(s);
    for (int m = 1; m <= str.nbcells; ++m) {
      const int i = str.cells(m), k = str.faces(m);
      if (!(FLOW_DATA::flux(k, i) < 0.0f)) continue;
      const int g = GRID_DATA::cell2cell(k, i);
      if (sed_inflow_type == 2) {
        // kg/m/s over the unit discharge h U (m^2/s) is the concentration
        // (kg/m^3) of the water let in; still water carries no given rate in.
        const float q = FLOW_DATA::h(i) * FLOW_DATA::uv(i);
        const float v = q > 1.0e-15f ? capped(sed_inflow_rate / q) : 0.0f;
        for (int c = 1; c <= nsed; ++c) CtstarP(g, c) = v;
      } else {
        for (int c = 1; c <= nsed; ++c) CtstarP(g, c) = capped(CtstarP(i, c) * sed_inflow_fac);
      }
    }
  }
}

// The value of column c of the series at time t; the interval index only
// moves forward. Before the first time the first value holds, after the
// last the last; a series of one time is constant.
float series_value(sed_bnd_rec& r, int c, float t) {
  while (r.itime < r.ntimes && r.times(r.itime + 1) <= t + 1.0e-20f) ++r.itime;
  if (r.itime >= r.ntimes) return r.values(r.ntimes, c);
  const float t0 = r.times(r.itime), t1 = r.times(r.itime + 1);
  const float w = std::min(std::max((t - t0) / (t1 - t0), 0.0f), 1.0f);
  return (1.0f - w) * r.values(r.itime, c) + w * r.values(r.itime + 1, c);
}

// The rate of every class of record b in the step; returns the specified total.
float series_rates(int b) {
  sed_bnd_rec& r = sed_bnd(b);
  const float t = FLOW_DATA::timehrs;
  const float scale = FLOW_DATA::ramp * sed_inflow_fac;
  if (r.kind == 1) {
    const float q = scale * series_value(r, 1, t);
    for (int m = 1; m <= nsed; ++m) {
      float p = 0.0f;
      for (int j = 1; j <= r.ncells; ++j) {
        const int i = r.cells(j);
        const int g = GRID_DATA::cell2cell(r.faces(j), i);
        pbk(g, m, 1) = pbk1(i, m);
        p += pbk1(i, m);
      }
      sed_bnd_rate(b, m) = p / static_cast<float>(r.ncells) * q;
    }
    return q;
  }
  float total = 0.0f;
  for (int m = 1; m <= nsed; ++m) {
    sed_bnd_rate(b, m) = series_value(r, m, t) * sed_inflow_fac * FLOW_DATA::ramp;
    total += sed_bnd_rate(b, m);
  }
  return total;
}

// Spreads the rates of record b over its wet inflow faces; outflow faces of
// wet cells pass the cell's capacities to the ghost. Returns the rate let in.
float spread_rates(int b) {
  const sed_bnd_rec& r = sed_bnd(b);
  using FLOW_DATA::flux;
  using FLOW_DATA::iwet;
  float let_in = 0.0f;
  for (int m = 1; m <= nsed; ++m) {
    float length = 0.0f;
    for (int j = 1; j <= r.ncells; ++j) {
      const int i = r.cells(j), k = r.faces(j);
      if (iwet(i) != 0 && flux(k, i) < 0.0f) length += GRID_DATA::ds(k, i);
    }
    length = std::max(length, 1.0e-15f);
    for (int j = 1; j <= r.ncells; ++j) {
      const int i = r.cells(j), k = r.faces(j);
      if (iwet(i) == 0) continue;
      const int g = GRID_DATA::cell2cell(k, i);
      if (flux(k, i) < 0.0f) {
        const float c = sed_bnd_rate(b, m) / (length * unit_discharge(i));
        Ctkstar(g, m) = c;
        CtstarP(g, m) = capped(c / std::max(pbk(i, m, 1), 1.0e-6f));
        let_in += FLOW_DATA::h(i) * FLOW_DATA::uv(i) * GRID_DATA::ds(k, i) * pbk(i, m, 1) * CtstarP(g, m);
      } else {
        for (int n = 1; n <= nsed; ++n) {
          Ctkstar(g, n) = Ctkstar(i, n);
          CtstarP(g, n) = CtstarP(i, n);
        }
      }
    }
  }
  return let_in;
}

}  // namespace

void SET_SEDIMENT_INFLOW() {
  inflow_at_open_boundaries();
  using qel::text::free_line;
  for (int b = 1; b <= n_flux_cs; ++b) {
    const float specified = series_rates(b);
    qel::console_write_line(
        qel::trim_right(free_line({"Specified Total Inflow Sediment Transport Rate: ", specified, " kg/sec"})));
    const float calculated = spread_rates(b);
    qel::write_summary(
        {std::string(qel::trim_right(free_line({"Calculated Total Inflow Sediment Transport Rate: ", calculated, " kg/sec"})))});
  }
}

void REPORT_SEDIMENT_INFLOW() {
  using FLOW_DATA::flux;
  for (int b = 1; b <= n_flux_cs; ++b) {
    const sed_bnd_rec& r = sed_bnd(b);
    // Through an inflow face of coefficient a and volume flux q < 0 the
    // equation of cell i takes |q| Cg + (a - |q|) (Cg - Ci) per second: the
    // advected ghost value and the diffusive exchange.
    double let_in = 0.0;
    for (int j = 1; j <= r.ncells; ++j) {
      const int i = r.cells(j), f = r.faces(j);
      if (!(flux(f, i) < 0.0f)) continue;
      const int g = GRID_DATA::cell2cell(f, i);
      const double q = -double(flux(f, i));
      for (int k = 1; k <= nsed; ++k)
        let_in += q * Ctk(g, k) + (double(sed_inflow_coef(g, k)) - q) * (double(Ctk(g, k)) - Ctk(i, k));
    }
    qel::write_diag_line(qel::trim_right(qel::text::free_line(
        {"Total Inflow Sediment Transport Rate Through The Boundary Faces: ", static_cast<float>(let_in), " kg/sec"})));
  }
}

void COPY_SEDIMENT_AT_BOUNDARY() {
  using namespace BND_DATA;
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& str = open_bnd(s);
    for (int m = 1; m <= str.nbcells; ++m) {
      const int i = str.cells(m);
      const int g = GRID_DATA::cell2cell(str.faces(m), i);
      dzb(g) = dzb(i);
      GRID_DATA::zb(g) = GRID_DATA::zb(i);
      zbr(g) = zbr(i);
    }
  }
}
