// conv_schemes.cpp - convection weighting, blending, limiter and face-flux functions.
#include "numerics/conv_schemes.h"

#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"

// ---- Convection weighting functions ----

// 1 / (e - 1) as the library's expm1 gives it at run time (the volatile keeps
// the compiler from folding it with its own, possibly differently rounded,
// exponential): the exponential share's ratio at c = 1 to the last bit.
const float conv_detail::exponential_ratio_at_one = [] {
  volatile float one = 1.0f;
  const float c = one;
  // The value is about 0.582, so a face at c = 1 keeps some 58 percent of its diffusion
  // conductance.
  return c / std::expm1(c);
}();

float CONV_NONE(const float& D, const float& /*F*/) { return D; }

namespace {
using conv_detail::peclet_bounded;

// The diffusive shares of the weights below.
float share_upwind(const float& D, const float& /*F*/) { return D; }

float share_hybrid(const float& D, const float& F) {
  // The share falls linearly with |F| and reaches zero at |F| = 2 D; the outer max stops it going
  // negative beyond that. D = 1, F = -1 gives 0.5, and CONV_HYBRID then adds 1 for the inflow.
  return D * std::max(0.0f, 1.0f - 0.5f * std::fabs(F) / std::max(D, 1e-6f));
}

float share_powerlaw(const float& D, const float& F) {
  // c is at most 1, so 1 - c^5 cannot go negative and needs no clip. D = 2, F = 1 gives c = 0.5
  // and a share of 1.9375.
  const float c = peclet_bounded(D, F);
  const float c2 = c * c;
  const float c5 = (c2 * c2) * c;
  return D * (1.0f - c5);
}

float share_exponential(const float& D, const float& F) { return conv_share_exponential(D, F); }
}  // namespace

float CONV_UPWIND(const float& D, const float& F) { return D + std::max(0.0f, -F); }

float CONV_HYBRID(const float& D, const float& F) { return std::max(0.0f, -F) + share_hybrid(D, F); }

float CONV_POWERLAW(const float& D, const float& F) { return std::max(0.0f, -F) + share_powerlaw(D, F); }

float CONV_EXPONENTIAL(const float& D, const float& F) { return std::max(0.0f, -F) + share_exponential(D, F); }

// CONV_NONE has no max(0, -F) part, so it cannot be split into inflow plus share; callers must
// test for nullptr and then call W itself.
conv_fn conv_weight_share(conv_fn W) {
  if (W == CONV_UPWIND) return share_upwind;
  if (W == CONV_HYBRID) return share_hybrid;
  if (W == CONV_POWERLAW) return share_powerlaw;
  if (W == CONV_EXPONENTIAL) return share_exponential;
  return nullptr;
}

conv_fn conv_weight_momentum(int code) {
  switch (code) {
    case 0: return CONV_NONE;
    case 2: return CONV_HYBRID;
    case 3: return CONV_POWERLAW;
    case 4: return CONV_EXPONENTIAL;
    default: return CONV_UPWIND;
  }
}

// There is no case 0 here, unlike in conv_weight_momentum: turning off momentum advection by code
// 0 leaves the transported quantities convected upwind.
conv_fn conv_weight_transport(int code) {
  switch (code) {
    case 2: return CONV_HYBRID;
    case 3: return CONV_POWERLAW;
    case 4: return CONV_EXPONENTIAL;
    default: return CONV_UPWIND;
  }
}

// ---- Blending functions ----
// The thresholds are compared and the formulas evaluated in double precision
// (NVD_GAMMA in single); the result is rounded to single.

float NVD_GAMMA(const float& x) {
  // The two pieces meet at x = 0.5, where both give 1. NaN fails every comparison and falls
  // through to the final 0.
  if (x > 0.0f && x <= 0.5f) return 2.0f * x;
  if (x > 0.5f && x <= 1.0f) return 1.0f;
  return 0.0f;
}

float NVD_CUBISTA(const float& xf) {
  const double x = xf;
  // The pieces join without a jump: 0.9 from both sides at x = 0.375 and 1.5 at x = 0.75. The flat
  // last piece also keeps x = 1 away from the 1 - x divisors.
  if (x > 0.0 && x <= 0.375) return static_cast<float>(1.5 * x / (1.0 - x));
  if (x > 0.375 && x <= 0.75) return static_cast<float>((3.0 - 2.0 * x) / (4.0 - 4.0 * x));
  if (x > 0.75 && x <= 1.0) return 1.5f;
  return 0.0f;
}

float NVD_ALVSMART(const float& xf) {
  const double x = xf;
  // Only this first piece and its break differ from NVD_CUBISTA; at x = 0.25 it meets the next one
  // at 0.8333.
  if (x > 0.0 && x <= 0.25) return static_cast<float>(2.5 * x / (1.0 - x));
  if (x > 0.25 && x <= 0.75) return static_cast<float>((3.0 - 2.0 * x) / (4.0 - 4.0 * x));
  if (x > 0.75 && x <= 1.0) return 1.5f;
  return 0.0f;
}

float NVD_HOAB(const float& xf) {
  const double x = xf;
  const double b1 = static_cast<double>(0.1667f);  // the single-precision break, not 1/6
  // An argument equal to 0.1667f must land in this piece, which holds because b1 is that same
  // float widened. The pieces meet at 1 (to about 0.0002) here, at 1 for x = 0.5 and at 2 for x =
  // 0.75.
  if (x > 0.0 && x <= b1) return static_cast<float>(5.0 * x / (1.0 - x));
  if (x > b1 && x <= 0.5) return 1.0f;
  if (x > 0.5 && x <= 0.75) return static_cast<float>(0.5 / (1.0 - x));
  if (x > 0.75 && x <= 1.0) return 2.0f;
  return 0.0f;
}

// Code 5 also uses a deferred correction but gets nullptr here, as the upwind codes do, so test
// the result before calling it.
nvd_fn nvd_for_scheme(int code) {
  switch (code) {
    case 6: return NVD_GAMMA;
    case 7: return NVD_CUBISTA;
    case 8: return NVD_ALVSMART;
    case 9: return NVD_HOAB;
    default: return nullptr;
  }
}

// ---- Flux limiters ----

float TVD_SUPERBEE(const float& r) {
  // Worked values: r = 0.4 gives 0.8, 0.75 gives 1, 1.5 gives 1.5, and 3 is capped at 2.
  return std::max(0.0f, std::max(std::min(2.0f * r, 1.0f), std::min(r, 2.0f)));
}
float TVD_MINMOD(const float& r) { return std::max(0.0f, std::min(r, 1.0f)); }
float TVD_OSHER(const float& r) { return std::max(0.0f, std::min(r, 2.0f)); }
// For r <= 0 the numerator cancels to exactly 0, so no explicit clip is needed; for large r the
// result approaches 2.
float TVD_VANLEER(const float& r) { return (r + std::fabs(r)) / (1.0f + std::fabs(r)); }
float TVD_CHARM(const float& r) {
  // Written as a negated test so that NaN also returns 0; it keeps r = -1 from reaching the zero
  // divisor as well.
  if (!(r > 0.0f)) return 0.0f;
  return r * (3.0f * r + 1.0f) / ((r + 1.0f) * (r + 1.0f));
}
float TVD_HCUS(const float& r) { return 1.5f * (r + std::fabs(r)) / (r + 2.0f); }
float TVD_HQUICK(const float& r) { return 2.0f * (r + std::fabs(r)) / (r + 3.0f); }
// The denominator never falls below 0.75, so every finite slope ratio of moderate size divides
// without a guard.
float TVD_OSPRE(const float& r) { return 1.5f * (r + r * r) / (r * r + r + 1.0f); }
float TVD_KOREN(const float& r) {
  // 2r rules up to r = 0.4, the sloped line up to r = 4, and the cap of 2 after that.
  return std::max(0.0f, std::min(std::min(2.0f * r, 0.3333333f * r + 0.6666667f), 2.0f));
}
float TVD_VANALBADA(const float& r) { return (r + r * r) / (r * r + 1.0f); }
// The switch from 2r to the sloped line is at r = 0.2, and the cap of 4 takes over at r = 5.
float TVD_SMART(const float& r) { return std::max(0.0f, std::min(std::min(2.0f * r, 0.75f * r + 0.25f), 4.0f)); }

// ---- Two-slope limiters ----

namespace {
inline float sign1(float a) { return a < 0.0f ? -1.0f : 1.0f; }
}  // namespace

float SLOPE_MINMOD(const float& a, const float& b) {
  // The product test catches opposite signs and zero slopes, but also tiny slopes of equal sign:
  // 1e-8 and 1e-8 give 0. The threshold is absolute, so it depends on the units of the slopes.
  if (a * b < 1e-15f) return 0.0f;
  return sign1(a) * std::min(std::fabs(a), std::fabs(b));
}
float SLOPE_MEAN(const float& a, const float& b) { return 0.5f * (a + b); }
float SLOPE_VANLEER(const float& a, const float& b) {
  // Past this test a and b are nonzero with the same sign, so a + b below cannot cancel to zero.
  // Slopes 1 and 3 give 1.5.
  if (a * b < 1e-15f) return 0.0f;
  return 2.0f * a * b / (a + b);
}
float SLOPE_VANALBADA(const float& a, const float& b) {
  // The small constants turn two zero slopes into 0 instead of 0/0, and leave equal slopes
  // unchanged.
  return (a * (b * b + 1e-15f) + b * (a * a + 1e-15f)) / (a * a + b * b + 2e-15f);
}
float SLOPE_MC(const float& a, const float& b) {
  if (a * b < 1e-15f) return 0.0f;
  const float aa = std::fabs(a), ab = std::fabs(b);
  // Slopes 2 and 3 give their mean 2.5; slopes 1 and 5 are held to twice the smaller, 2.
  return sign1(a) * std::min(std::min(2.0f * aa, 2.0f * ab), 0.5f * (aa + ab));
}

// ---- Shallow-water face fluxes ----

namespace {
constexpr float g_flux = 9.81f;

// One side seen along the face normal: normal velocity un, volume flux q = h un per unit length,
// and gravity wave speed c.
struct SideState {
  float un, q, c;
};
inline SideState side(float h, float u, float v, float nx, float ny) {
  const float un = u * nx + v * ny;
  return {un, h * un, std::sqrt(g_flux * h)};
}
}  // namespace

void FLUX_HLL(const float& hL, const float& hR, const float& mL, const float& mR, const float& uL,
              const float& uR, const float& vL, const float& vR, const float& nx, const float& ny,
              std::array<float, 3>& out) {
  const float dry = FLOW_DATA::drydep;
  const SideState L = side(hL, uL, vL, nx, ny), R = side(hR, uR, vR, nx, ny);
  float SL, SR;
  const bool wetL = hL > dry, wetR = hR > dry;
  if (wetL && wetR) {
    // Estimated depth between the two waves: the mean depth, raised when the sides converge and
    // lowered when they part. Depths of 1 with un = 1 and -1 give about 1.16.
    const float hs = 0.5f * (hL + hR) - 0.25f * (R.un - L.un) * (hL + hR) / (L.c + R.c);
    SL = hs > hL ? L.un - L.c * std::sqrt(0.5f * (hL + hR) * hs / (hL * hL)) : L.un - L.c;
    SR = hs > hR ? R.un + R.c * std::sqrt(0.5f * (hL + hR) * hs / (hR * hR)) : R.un + R.c;
  } else if (wetL) {
    SL = L.un - L.c;
    // A front running onto a dry bed moves at un + 2c, faster than the wave speed un + c used
    // between wet sides.
    SR = L.un + 2.0f * L.c;
  } else if (wetR) {
    SL = R.un - 2.0f * R.c;
    SR = R.un + R.c;
  } else {
    out = {0.0f, 0.0f, 0.0f};
    return;
  }
  if (SL >= 0.0f) {
    out = {L.q, uL * L.q, vL * L.q};
  } else if (SL < 0.0f && SR > 1e-10f) {
    // Here SL < 0 and SR > 1e-10, so the divisor is positive.
    const float den = SR - SL;
    // The dissipation uses the jump of m, not of depth: with both sides at rest and mL = mR this
    // flux is zero even where the depths differ.
    out[0] = (SR * L.q - SL * R.q + SL * SR * (mR - mL)) / den;
    out[1] = (SR * uL * L.q - SL * uR * R.q + SL * SR * nx * (R.q - L.q)) / den;
    out[2] = (SR * vL * L.q - SL * vR * R.q + SL * SR * ny * (R.q - L.q)) / den;
  } else {
    out = {R.q, uR * R.q, vR * R.q};
  }
}

void FLUX_HLLC(const float& hL, const float& hR, const float& mL, const float& mR, const float& uL,
               const float& uR, const float& vL, const float& vR, const float& nx, const float& ny,
               std::array<float, 3>& out) {
  const float mind = FLOW_DATA::mindep;
  const SideState L = side(hL, uL, vL, nx, ny), R = side(hR, uR, vR, nx, ny);
  // Estimated speed of the middle wave; its sign later decides which side's intermediate state
  // supplies the flux.
  const float us = 0.5f * (L.un + R.un) + L.c - R.c;
  float SL, SR;
  const bool wetL = hL >= mind, wetR = hR >= mind;
  if (wetL && wetR) {
    const float cs = 0.5f * (L.c + R.c) + 0.25f * (L.un - R.un);
    // Taking the outer of the two estimates keeps each wave at least as fast as its own side's.
    // Equal states reduce to un - c and un + c.
    SL = std::min(L.un - L.c, us - cs);
    SR = std::max(R.un + R.c, us + cs);
  } else if (wetL) {
    SL = L.un - L.c;
    SR = L.un + 2.0f * L.c;
  } else if (wetR) {
    SL = R.un - 2.0f * R.c;
    SR = R.un + R.c;
  } else {
    out = {0.0f, 0.0f, 0.0f};
    return;
  }
  if (SL >= 0.0f) {
    out = {L.q, uL * L.q, vL * L.q};
  } else if (us >= 0.0f) {
    // Ratio of the intermediate depth to hL. SL < 0 <= us here, so the divisor is nonzero; SL =
    // -3, un = 0, us = 1 gives 0.75.
    const float r = (SL - L.un) / (SL - us);
    const float hsL = hL * r;
    out[0] = L.q + SL * (mL * r - mL);
    out[1] = uL * L.q + SL * nx * (us * hsL - L.q);
    out[2] = vL * L.q + SL * ny * (us * hsL - L.q);
  } else if (SR >= 0.0f) {
    // Mirror of the branch above: us < 0 <= SR keeps this divisor positive.
    const float r = (SR - R.un) / (SR - us);
    const float hsR = hR * r;
    out[0] = R.q + SR * (mR * r - mR);
    out[1] = uR * R.q + SR * nx * (us * hsR - R.q);
    out[2] = vR * R.q + SR * ny * (us * hsR - R.q);
  } else {
    out = {R.q, uR * R.q, vR * R.q};
  }
}

void FLUX_ROE(const float& hL, const float& hR, const float& mL, const float& mR, const float& uL,
              const float& uR, const float& vL, const float& vR, const float& nx, const float& ny,
              std::array<float, 3>& out) {
  const float sL = std::sqrt(hL), sR = std::sqrt(hR);
  const float uh = (sL * uL + sR * uR) / (sL + sR);
  const float vh = (sL * vL + sR * vR) / (sL + sR);
  // 4.905 is half of g_flux, written out separately, so the two must be changed together.
  const float ch = std::sqrt(4.905f * (hL + hR));
  const float ht = sL * sR;
  const float unh = uh * nx + vh * ny;
  const float dun = nx * (uR - uL) + ny * (vR - vL);
  const float dut = nx * (vR - vL) - ny * (uR - uL);
  // a1 and a3 are the strengths of the two gravity waves, at speeds unh - ch and unh + ch. With
  // equal velocities and equal m both vanish.
  const float a1 = 0.5f * ((mR - mL) - ht * dun / ch);
  const float a3 = 0.5f * ((mR - mL) + ht * dun / ch);
  const float l1 = std::fabs(unh - ch), l2 = std::fabs(unh), l3 = std::fabs(unh + ch);
  const float D1 = l1 * a1 + l3 * a3;
  // The shear term acts along the tangent (-ny, nx), hence its minus sign here and plus sign in
  // D3.
  const float D2 = l1 * a1 * (uh - ch * nx) + l3 * a3 * (uh + ch * nx) - l2 * ht * dut * ny;
  const float D3 = l1 * a1 * (vh - ch * ny) + l3 * a3 * (vh + ch * ny) + l2 * ht * dut * nx;
  const float qL = hL * (uL * nx + vL * ny), qR = hR * (uR * nx + vR * ny);
  // Mean of the two side fluxes less half the dissipation; identical sides have none and return
  // their own flux.
  out[0] = 0.5f * (qL + qR - D1);
  out[1] = 0.5f * (uL * qL + uR * qR - D2);
  out[2] = 0.5f * (vL * qL + vR * qR - D3);
}
