// sediment_inflow.cpp - sediment let in at open boundaries and the bed of
// the ghost cells behind them.
//
// The concentration of class k entering through a boundary face of cell i is
// pbk(i, k, 1) CtstarP(g, k), g the ghost cell behind the face. Every inflow
// ghost first takes the boundary cell's capacity times the loading factor,
// or the concentration that lets in a given mass rate per unit width
// (kg/m/s); a string with a sediment series then spreads the rate of the
// series (kg/s) uniformly per unit width over its wet inflow faces. A face
// that lets in a given rate carries it with its flow alone (SED_BOUND gives
// it the face flux as its coefficient), so its share, rate x ds over the
// string's inflow length, enters as its flow |q| times the ghost value:
// c = share / |q|. Like every capacity the ghost value stays within 200
// kg/m^3: a face too weak to carry its share at that value lets in less,
// never more. After the equations of the step, the rate the equations let
// in through the string (SED_FACE_LOAD) is reported beside the rates
// specified and spread.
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

// The concentration at which the flow into cell i through face k carries
// `rate` kg/s; 0 where no water enters.
float carried_by_flow(float rate, int i, int k) {
  const float q = -FLOW_DATA::flux(k, i);
  return q > 0.0f ? rate / q : 0.0f;
}

// First pass: every inflow face of every open boundary, not ramped.
void inflow_at_open_boundaries() {
  using namespace BND_DATA;
  sed_inflow_given.fill(0);
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& str = open_bnd(s);
    for (int m = 1; m <= str.nbcells; ++m) {
      const int i = str.cells(m), k = str.faces(m);
      if (!(FLOW_DATA::flux(k, i) < 0.0f)) continue;
      const int g = GRID_DATA::cell2cell(k, i);
      if (sed_inflow_type == 2) {
        // The rate per unit width times the face's length, carried by the
        // face's flow (kg/s over m^3/s): the concentration of the water let in.
        const float v = capped(carried_by_flow(sed_inflow_rate * GRID_DATA::ds(k, i), i, k));
        for (int c = 1; c <= nsed; ++c) CtstarP(g, c) = v;
        sed_inflow_given(g) = 1;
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

// Spreads the rates of record b over its wet inflow faces, each face the
// share of its length; outflow faces of wet cells pass the cell's
// capacities to the ghost. Returns the rate the faces let in.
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
        const float c = carried_by_flow(sed_bnd_rate(b, m) * (GRID_DATA::ds(k, i) / length), i, k);
        Ctkstar(g, m) = c;
        CtstarP(g, m) = capped(c / std::max(pbk(i, m, 1), 1.0e-6f));
        sed_inflow_given(g) = 1;
        let_in += -flux(k, i) * pbk(i, m, 1) * CtstarP(g, m);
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

double SED_FACE_LOAD(int i, int j, int k) {
  const double q = FLOW_DATA::flux(j, i);
  if (!(q < 0.0)) return q * Ctk(i, k);
  const int g = GRID_DATA::cell2cell(j, i);
  const double cg = Ctk(g, k);
  return -(-q * cg + (double(sed_inflow_coef(g, k)) + q) * (cg - Ctk(i, k)));
}

namespace {

// What the equations let in through the inflow faces of the cells and faces
// given, kg/s.
double let_in_through(int ncells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  double in = 0.0;
  for (int j = 1; j <= ncells; ++j) {
    const int i = cells(j), f = faces(j);
    if (!(FLOW_DATA::flux(f, i) < 0.0f)) continue;
    for (int k = 1; k <= nsed; ++k) in -= SED_FACE_LOAD(i, f, k);
  }
  return in;
}

void through_line(double let_in) {
  qel::write_diag_line(qel::trim_right(qel::text::free_line(
      {"Total Inflow Sediment Transport Rate Through The Boundary Faces: ", static_cast<float>(let_in), " kg/sec"})));
}

}  // namespace

void REPORT_SEDIMENT_INFLOW() {
  for (int b = 1; b <= n_flux_cs; ++b) through_line(let_in_through(sed_bnd(b).ncells, sed_bnd(b).cells, sed_bnd(b).faces));
  // A rate given for every open boundary: what each string let in.
  if (sed_inflow_type != 2) return;
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const open_bnd_rec& str = BND_DATA::open_bnd(s);
    through_line(let_in_through(str.nbcells, str.cells, str.faces));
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
