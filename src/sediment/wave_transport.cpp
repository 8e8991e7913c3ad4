// wave_transport.cpp - the wave fields of constant wave conditions, and the
// wave-induced sediment transport with its share of the bed-change source.
//
// The wave length follows the explicit fit L = L0 tanh((2 pi h / L0)^0.75)^0.66667
// of the dispersion relation, L0 = g T^2 / (2 pi) the deep-water length
// (4.905 = g / 2). The orbital velocity is that of linear theory,
// pi H / (T sinh(k h)), with the height limited by breaking at 0.78 h and
// k h at 20 (deep water).
#include "sediment/wave_transport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "SED_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "coupling/wave_formulas.h"
#include "sediment/sediment_step.h"

namespace {

constexpr float kPi = 3.141593f;
constexpr float kTwoPi = 6.283185f;

float wave_length(float h, float t) {
  const float l0 = 4.905f * t * t / kPi + 1.0e-15f;
  return l0 * std::pow(std::tanh(std::pow(kTwoPi * h / l0, 0.75f)), 0.66667f);
}

// Orbital velocity of the constant wave in depth h; a dry cell has none.
float orbital(float h, float hgt, float t) {
  if (!(hgt > 0.0f) || !(h > 0.0f)) return 0.0f;
  const float l = wave_length(h, t);
  return kPi * std::min(hgt, 0.78f * h) / (t * std::sinh(std::min(kTwoPi * h / l, 20.0f)));
}

void allocated(qel::Array1<float>& a) {
  if (!a.allocated() || a.size() != GRID_DATA::ncellsd) a.allocate(GRID_DATA::ncellsd);
}

}  // namespace

void CONSTANT_WAVE_ORBITAL() {
  using namespace WAVE_FIELD_DATA;
  allocated(Worb);
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    Worb(i) = orbital(FLOW_DATA::h(i), SED_DATA::const_whgt, SED_DATA::const_wper);
}

void CONST_WAVE_FIELDS() {
  using namespace WAVE_FIELD_DATA;
  const int ncd = GRID_DATA::ncellsd;
  for (qel::Array1<float>* a : {&Whgt, &Whgt2, &Wper, &Wang, &wunitx, &wunity, &Wlen, &Worb, &Worbrep, &Wdiss, &Wroller})
    allocated(*a);
  const float hgt = SED_DATA::const_whgt, t = SED_DATA::const_wper;
  const float dir = SED_DATA::const_wdir * 0.017453292f;
  for (int i = 1; i <= ncd; ++i) {
    const float h = FLOW_DATA::h.allocated() && i <= FLOW_DATA::h.size() ? FLOW_DATA::h(i) : 0.0f;
    const bool wet = h > 0.0f;
    Whgt(i) = wet ? std::min(std::max(hgt, 0.0f), 0.78f * h) : 0.0f;
    Whgt2(i) = Whgt(i);
    Wper(i) = t;
    Wang(i) = dir;
    wunitx(i) = std::cos(dir);
    wunity(i) = std::sin(dir);
    Wlen(i) = wet ? wave_length(h, t) : 0.0f;
    Worb(i) = orbital(h, hgt, t);
    Worbrep(i) = wet && Whgt(i) > 0.0f ? REP_ORBITAL_VELOCITY(h, Whgt(i), t) : 0.0f;
    Wdiss(i) = 0.0f;
    Wroller(i) = 0.0f;
  }
}

// ---- Wave-induced transport ----
//
// qwsk = qwsk_lund pbk(., ., 1) is the wave-related transport over the
// actual bed (kg/m/s along the wave direction). Its divergence enters the
// bed-change source: with the face coefficient a_j = ds_j (n_j . w_j) of the
// wave direction w at the face (positive where the waves leave the cell),
//
//   Sb(i, k) -= ( sum_{a_j > 0} a_j qwsk(i, k) + sum_{a_j < 0} a_j qwsk(n_j, k) ) / A_i,
//
// upwind along the wave direction. Sb > 0 builds bed, so a cell that exports
// more than it imports loses bed. A face with a dry cell on either side
// carries nothing; the ghost cell behind an open boundary carries the
// boundary cell's transport; exposed hard bottom gives nothing downhill and
// exchanges nothing with other exposed hard bottom.
//
// The interior faces only move sand between cells; through an open face it
// leaves or enters the domain, and the sediment balance books that as
// efflux (WAVE_SED_EFFLUX): the sum over the open faces of the same upwind
// a_j qwsk that the divergence took, from the call whose source the bed
// change holds (the outer iteration's last).
namespace {

// Through the open faces at the last call, kg/s.
double open_face_efflux = 0.0;

// Pass 2: face coefficients of the wave direction, into acoef.
void wave_face_coefficients() {
  using namespace GRID_DATA;
  using WAVE_FIELD_DATA::wunitx;
  using WAVE_FIELD_DATA::wunity;
  for (int i = 1; i <= ncells; ++i) {
    for (int j = 1; j <= ncface(i); ++j) {
      const int n = cell2cell(j, i);
      float wx = wunitx(i), wy = wunity(i);
      if (n >= 1 && n <= ncells) {
        // Interpolated, not normalised.
        const float g = INTERP_LIB::face_wt(j, i);
        wx = g * wunitx(n) + (1.0f - g) * wunitx(i);
        wy = g * wunity(n) + (1.0f - g) * wunity(i);
      }
      const int wet = n >= 1 ? FLOW_DATA::iwet(i) * FLOW_DATA::iwet(n) : 0;
      FLOW_DATA::acoef(j, i) = static_cast<float>(wet) * ds(j, i) * (fnx(j, i) * wx + fny(j, i) * wy);
    }
  }
}

// Pass 3: the ghost cell behind each open-boundary face takes the
// transport of its boundary cell.
void wave_transport_at_open_boundaries() {
  using namespace BND_DATA;
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& str = open_bnd(s);
    for (int j = 1; j <= str.nbcells; ++j) {
      const int c = str.cells(j);
      const int g = GRID_DATA::cell2cell(str.faces(j), c);
      for (int k = 1; k <= SED_DATA::nsed; ++k) SED_DATA::qwsk(g, k) = SED_DATA::qwsk(c, k);
    }
  }
}

// What the face coefficients of passes 2 to 4 carry out through the open
// faces, upwind as the divergence takes it, every class, kg/s.
double transport_through_open_faces() {
  using namespace BND_DATA;
  double out = 0.0;
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& str = open_bnd(s);
    for (int j = 1; j <= str.nbcells; ++j) {
      const int c = str.cells(j), f = str.faces(j);
      const float a = FLOW_DATA::acoef(f, c);
      if (a == 0.0f) continue;
      const int from = a > 0.0f ? c : GRID_DATA::cell2cell(f, c);
      for (int k = 1; k <= SED_DATA::nsed; ++k) out += double(a) * SED_DATA::qwsk(from, k);
    }
  }
  return out;
}

// Pass 4: a hard-bottom cell whose bed has reached its hard bottom closes its
// faces towards lower cells and towards other exposed hard bottom.
void close_exposed_hard_bottom() {
  using namespace GRID_DATA;
  using SED_DATA::hardzb;
  for (int h = 1; h <= SED_DATA::nhard; ++h) {
    const int c = SED_DATA::hard_cells(h);
    if (zb(c) > hardzb(c)) continue;
    for (int j = 1; j <= ncface(c); ++j) {
      const int n = cell2cell(j, c);
      if (n < 1) continue;
      if (zb(n) <= hardzb(n) || zb(c) > zb(n)) {
        FLOW_DATA::acoef(j, c) = 0.0f;
        FLOW_DATA::acoef(face_back(j, c), n) = 0.0f;
      }
    }
  }
}

// The cell's values on the console when its source looks out of bounds
// (a strong exporter or importer).
void report_large_wave_source(int i, int k) {
  using qel::text::Value;
  std::vector<Value> row{"acoef(k,i) "};
  for (int j = 1; j <= GRID_DATA::ncface(i); ++j) row.emplace_back(FLOW_DATA::acoef(j, i));
  qel::console_write_line(qel::text::free_line(row));
  qel::console_write_line(qel::text::free_line({"pbk(i,ks,1)", SED_DATA::pbk(i, k, 1)}));
  qel::console_write_line(qel::text::free_line({"Qws(i,ks)", SED_DATA::qwsk(i, k)}));
  qel::console_write_line(qel::text::free_line({"Ctk(i,ks)", SED_DATA::Ctk(i, k)}));
  qel::console_write_line(qel::text::free_line({"Ctkstar(i,ks)", SED_DATA::Ctkstar(i, k)}));
}

}  // namespace

void CALC_WAVE_SED_TRANS() {
  using namespace SED_DATA;
  const int ncells = GRID_DATA::ncells;
  for (int k = 1; k <= nsed; ++k)
    for (int i = 1; i <= ncells; ++i) qwsk(i, k) = qwsk_lund(i, k) * pbk(i, k, 1);
  wave_face_coefficients();
  wave_transport_at_open_boundaries();
  close_exposed_hard_bottom();
  open_face_efflux = transport_through_open_faces();
  // Without the bed-slope terms nothing else rebuilds Sb in an iteration: it
  // holds this routine's term alone, not its sum over iterations and steps.
  if (!bedslope_on)
    for (int k = 1; k <= nsed; ++k)
      for (int i = 1; i <= ncells; ++i) Sb(i, k) = 0.0f;
  for (int k = 1; k <= nsed; ++k) {
    for (int i = 1; i <= ncells; ++i) {
      float out = 0.0f, in = 0.0f;
      for (int j = 1; j <= GRID_DATA::ncface(i); ++j) {
        const float a = FLOW_DATA::acoef(j, i);
        if (a > 0.0f) out += a;
        if (a < 0.0f) in += a * qwsk(GRID_DATA::cell2cell(j, i), k);
      }
      Sb(i, k) -= (out * qwsk(i, k) + in) / GRID_DATA::areap(i);
      if (std::fabs(Sb(i, k)) > 50.0f) report_large_wave_source(i, k);
    }
  }
}

double WAVE_SED_EFFLUX() { return open_face_efflux; }
