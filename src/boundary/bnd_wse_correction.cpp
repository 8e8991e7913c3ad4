// bnd_wse_correction.cpp - the wind and wave correction of prescribed
// boundary levels, and the forcing per unit area it integrates.
//
// A level prescribed along a boundary knows nothing of the set-up that wind,
// waves and atmospheric pressure produce along it inside the model. The
// correction keeps the level of the reference cell (position nbcells / 2) and
// adds to every other cell the level difference of a steady balance between
// surface slope and along-string forcing,
//   9.81 h d(eta)/ds = F,
// integrated cell by cell outward to both ends with the trapezoidal rule.
// All forcing is kinematic: force per unit area over the water density
// (m^2/s^2).
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "boundary/bnd_forcing.h"
#include "boundary/bnd_init.h"
#include "flow/friction.h"

using FLOW_DATA::gravinv;
using FLOW_DATA::h;

namespace {

// The components of one cell's forcing: x or y.
struct axis {
  const qel::Array1<float>& wavestr;
  const qel::Array1<float>& wunit;
  const qel::Array1<float>& vel;    // u or v
  const qel::Array1<float>& drift;  // us or vs
  float wind_curve;                 // wind_curve_u or _v
  const qel::Array1<float>& wind;   // wind_u or wind_v
  float tau_curve;                  // tauwind_curve_x or _y
  const qel::Array1<float>& tau;    // tauwindx or tauwindy
  const qel::Array1<float>& dpatm;  // dpatmx or dpatmy
};

float force(int i, const axis& a) {
  using namespace MET_DATA;
  const float area = GRID_DATA::areap(i);
  float f = 0.0f;
  // Waves: radiation-stress forcing, bottom-boundary-layer streaming, and the
  // bottom friction on the wave mass-flux velocity.
  if (STEER_DATA::run_mode >= 3) {
    f += a.wavestr(i);
    if (FRIC_DATA::bbl_streaming_on)
      f += WAVE_BED_TERM(0.0f, WAVE_FIELD_DATA::Worbrep(i), WAVE_FIELD_DATA::Wper(i), WAVE_FIELD_DATA::Wlen(i)) *
           a.wunit(i) / FLOW_DATA::rho_water;
    if (FLOW_DATA::wave_flux_on) f += FRIC_DATA::fric_sp(i) * a.drift(i) / area;
  }
  // Wind: relative to the current, or as a given stress; the curve and the
  // cell wind (of the fields or the stations) add.
  const bool cell_wind = windpres_field_on || metsta_on;
  if (wind_lagrangian) {
    if (wind_curve_on) f += (a.wind_curve - a.vel(i) + a.drift(i)) * wind_coef(i) / area;
    if (cell_wind) f += (a.wind(i) - a.vel(i) + a.drift(i)) * wind_coef(i) / area;
  } else {
    if (wind_curve_on) f += a.tau_curve;
    if (cell_wind) f += a.tau(i);
  }
  // Atmospheric pressure gradient over the water column, per unit density.
  if (pres_field_on) f -= a.dpatm(i) * h(i) / FLOW_DATA::rho_water;
  return f;
}

// Trapezoidal level difference between two cells along one coordinate.
float level_step(float fc, float fb, float sc, float sb, float hsum) {
  return hsum > 0.0f ? (fc + fb) * (sc - sb) / hsum * gravinv : 0.0f;
}

// The level step from cell b (nearer the reference) to cell c along the
// string: the forcing and the step between the two centres taken along the
// boundary face f of c, the direction t = (-fny, fnx) of its edge. Only the
// along-string part of the forcing sets a level along the string, and only
// the along-string part of the step between the centres: the centres of
// triangles lie off the line of their faces' midpoints, and those of a
// string cut either way alternate across it. On a face along a grid axis t
// is (+-1, 0) or (0, +-1), and the step is that one coordinate's term to
// the last bit.
float step(int c, int b, int f) {
  using GRID_DATA::x;
  using GRID_DATA::y;
  const float hsum = h(c) + h(b);
  if (!(hsum > 0.0f)) return 0.0f;
  const float tx = -GRID_DATA::fny(f, c), ty = GRID_DATA::fnx(f, c);
  const float along = (BND_FORCE_X(c) + BND_FORCE_X(b)) * tx + (BND_FORCE_Y(c) + BND_FORCE_Y(b)) * ty;
  const float ds = (x(c) - x(b)) * tx + (y(c) - y(b)) * ty;
  return along * ds / hsum * gravinv;
}

}  // namespace

float BND_FORCE_X(int i) {
  using namespace MET_DATA;
  using namespace WAVE_FIELD_DATA;
  return force(i, {wavestrx, Wunitx, FLOW_DATA::u, FLOW_DATA::us, wind_curve_u, wind_u, tauwind_curve_x, tauwindx,
                   dpatmx});
}

float BND_FORCE_Y(int i) {
  using namespace MET_DATA;
  using namespace WAVE_FIELD_DATA;
  return force(i, {wavestry, Wunity, FLOW_DATA::v, FLOW_DATA::vs, wind_curve_v, wind_v, tauwind_curve_y, tauwindy,
                   dpatmy});
}

void BND_WSE_CORRECTION(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                        const qel::Array1<float>& wse, qel::Array1<float>& wse_corr) {
  // A string of one cell has nothing to integrate: its level stays.
  const int m = bnd_reference_position(nbcells);
  if (nbcells >= 1) wse_corr(m) = wse(m);
  float d = 0.0f;
  for (int k = m + 1; k <= nbcells; ++k) {
    d += step(cells(k), cells(k - 1), faces(k));
    wse_corr(k) = wse(k) + d;
  }
  d = 0.0f;
  for (int k = m - 1; k >= 1; --k) {
    d += step(cells(k), cells(k + 1), faces(k));
    wse_corr(k) = wse(k) + d;
  }
}

float BND_DWSE_X(int i, int j) {
  return level_step(BND_FORCE_X(i), BND_FORCE_X(j), GRID_DATA::x(i), GRID_DATA::x(j), h(j) + h(i));
}

float BND_DWSE_Y(int i, int j) {
  return level_step(BND_FORCE_Y(i), BND_FORCE_Y(j), GRID_DATA::y(i), GRID_DATA::y(j), h(j) + h(i));
}
