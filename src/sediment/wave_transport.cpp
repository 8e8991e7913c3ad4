// wave_transport.cpp - the wave fields of constant wave conditions.
//
// The wave length follows the explicit fit L = L0 tanh((2 pi h / L0)^0.75)^0.66667
// of the dispersion relation, L0 = g T^2 / (2 pi) the deep-water length
// (4.905 = g / 2). The orbital velocity is that of linear theory,
// pi H / (T sinh(k h)), with the height limited by breaking at 0.78 h and
// k h at 20 (deep water).
#include "sediment/wave_transport.h"

#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "coupling/wave_formulas.h"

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
