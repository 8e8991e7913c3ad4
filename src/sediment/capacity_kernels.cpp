// capacity_kernels.cpp - load, hiding, adaptation and bed-load-velocity
// kernels. Single precision with the published constants. The bounds of the
// adaptation kernels are written as tests that a non-number fails, so a NaN
// coefficient comes out as the upper bound 30 and a NaN time as 0.2 s.
#include "sediment/capacity_kernels.h"

#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "SED_DATA.h"
#include "sediment/grain_formulas.h"

namespace {

// Loads of the van Rijn family above the threshold: mobility me = (Ue - Ucr) /
// sqrt(g' d50), carried by the current speed u.
void vanrijn_loads(float h, float u, float me, float d50, float dstar, float& qb, float& qs) {
  qb = 0.015f * u * std::pow(me, 1.5f) * h * std::pow(d50 / h, 1.2f);
  qs = 0.012f * u * std::pow(me, 2.4f) * d50 * std::pow(dstar, -0.6f);
}

// Loads of the Soulsby-van Rijn family: steps 4 to 6 of the formula.
void soulsby_loads(float h, float u, float ue, float ucr, float d50, float dstar, float& qb, float& qs) {
  const float x = std::pow((ue - ucr) / std::sqrt(SED_DATA::gred * d50), 2.4f);
  qb = 0.005f * u * h * std::pow(d50 / h, 1.2f) * x;
  qs = 0.012f * u * d50 * std::pow(dstar, -0.6f) * x;
}

// Upper bound first, each bound taken when its comparison fails (NaN included).
float bound_alpha(float alpha) {
  if (!(alpha < 30.0f)) alpha = 30.0f;
  if (!(alpha > 0.1f)) alpha = 0.1f;
  return alpha;
}

// Armanini-Di Silvio coefficient for the relative reference height x = a/h.
float armanini_disilvio(float x, float ws, float ustar) {
  const float alpha = 1.0f / (x + (1.0f - x) * std::exp(-1.5f * std::pow(x, -0.1667f) * ws / ustar));
  return bound_alpha(alpha);
}

}  // namespace

void SOULSBY_LOAD_WAVES(float h, float u, float cd, float urms, float d50, float d90, float dstar, float xi,
                        float& qb, float& qs) {
  const float ucr = std::sqrt(xi) * CRIT_VELOCITY_VANRIJN(d50, d90, h);
  const float ue = std::sqrt(u * u + 0.018f / cd * (urms * urms));
  if (ucr >= ue) {
    qb = 0.0f;
    qs = 0.0f;
    return;
  }
  soulsby_loads(h, u, ue, ucr, d50, dstar, qb, qs);
}

void SOULSBY_LOAD_CURRENT(float h, float ue, float d50, float d90, float dstar, float xi, float& qb, float& qs) {
  const float ucr = std::sqrt(xi) * CRIT_VELOCITY_VANRIJN(d50, d90, h);
  if (ucr >= ue) {
    qb = 0.0f;
    qs = 0.0f;
    return;
  }
  soulsby_loads(h, ue, ue, ucr, d50, dstar, qb, qs);
}

void VANRIJN_LOAD_WAVES(float h, float u, float uw, float t, float d50, float d90, float dstar, float xi,
                        float& qb, float& qs) {
  const float beta = u / std::max(u + uw, 1.0e-6f);
  const float ucr = std::sqrt(xi) *
                    (beta * CRIT_VELOCITY_VANRIJN(d50, d90, h) + (1.0f - beta) * CRIT_ORBITAL_VELOCITY(d50, t));
  const float ue = u + 0.4f * uw;
  if (ucr + 1.0e-6f >= ue) {
    qb = 0.0f;
    qs = 0.0f;
    return;
  }
  vanrijn_loads(h, u, (ue - ucr) / std::sqrt(SED_DATA::gred * d50), d50, dstar, qb, qs);
}

void VANRIJN_LOAD_CURRENT(float h, float u, float d50, float d90, float dstar, float xi, float& qb, float& qs) {
  const float ucr = std::sqrt(xi) * CRIT_VELOCITY_VANRIJN(d50, d90, h);
  if (ucr >= u) {
    qb = 0.0f;
    qs = 0.0f;
    return;
  }
  vanrijn_loads(h, u, (u - ucr) / std::sqrt(SED_DATA::gred * d50), d50, dstar, qb, qs);
}

float WATANABE_TAUMAX(float d, float tauc, float phi, float uw, float t) {
  const float a = uw * t / 6.2831855f;  // orbital semi-excursion
  const float fw = std::exp(5.5f * std::pow(std::max(a / (2.5f * d), 1.0f), -0.2f) - 6.3f);
  const float tauw = 0.5f * FLOW_DATA::rho_water * fw * (uw * uw);
  const float along = tauc + tauw * std::cos(phi);
  const float across = tauw * std::sin(phi);
  return std::sqrt(along * along + across * across);
}

float WATANABE_LOAD(float u, float tau, float taucr, float xi) {
  return SED_DATA::a_watanabe_eff * std::max(0.0f, tau - xi * taucr) * u;
}

// 1.278753 = log10(19), 0.90309 = log10(8): each factor is 1 at dk = dm.
float HIDING_EGIAZAROFF(float dk, float dm) {
  const float q = 1.278753f / std::log10(19.0f * (dk / dm));
  return q * q;
}

float HIDING_ASHIDA_MICHIUE(float dk, float dm) {
  const float r = dk / dm;
  if (r < 0.4f) return r;
  const float q = 1.278753f / std::log10(19.0f * r);
  return q * q;
}

float HIDING_HAYASHI(float dk, float dm) {
  const float r = dk / dm;
  if (r < 1.0f) return r;
  const float q = 0.90309f / std::log10(8.0f * r);
  return q * q;
}

float HIDING_PARKER(float dk, float dm, float m) { return std::pow(dm / dk, m); }

float HIDING_WU(int n, const float* d, int k, const float* p, float m) {
  const float dk = d[k - 1];
  float hidden = 0.0f;   // sum p_j d_j / (dk + d_j)
  float exposed = 0.0f;  // sum p_j / (dk + d_j)
  for (int j = 0; j < n; ++j) {
    hidden += p[j] * d[j] / (dk + d[j]);
    exposed += p[j] / (dk + d[j]);
  }
  return std::pow(hidden / (dk * exposed), m);
}

float ADAPT_ALPHA_ARMANINI_DISILVIO(float h, float d90, float ws, float ustar) {
  const float chezy = 18.0f * std::log10(4.0f * h / d90);
  const float e = std::exp(1.0f + 0.4f * chezy / 3.132092f);  // 3.132092 = sqrt(9.81)
  return armanini_disilvio(33.0f * h / e / h, ws, ustar);
}

float ADAPT_ALPHA_ARMANINI_DISILVIO_Z0(float h, float z0, float ws, float ustar) {
  return armanini_disilvio(33.0f * z0 / h, ws, ustar);
}

float ADAPT_ALPHA_LIN(float ws, float ustar) {
  return bound_alpha(3.25f + 0.55f * std::log(ws / (0.4f * ustar)));
}

float ADAPT_TIME_GALLAPPATTI(float h, float u, float ws, float ustar) {
  const float w = ustar / u;
  const float z = ws / ustar;
  const float poly = (((326.832f * std::pow(w, 2.2047f) - 0.2f) + (1.547f - 20.12f * w) * z) * z +
                      (0.1385f * std::log(w) - 6.4061f)) * z +
                     0.5467f * w + 2.1963f;
  float t = h / ustar * std::exp(poly);
  if (!(t > 0.2f)) t = 0.2f;
  return t;
}

float BEDLOAD_VELOCITY(float tau, float taucr, float d) {
  return 1.64f * std::sqrt(SED_DATA::gred * d * std::max(tau / taucr - 1.0f, 1.0e-15f));
}
