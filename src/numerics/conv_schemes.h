// conv_schemes.h - advection-scheme codes and the small pure functions behind
// them: the convection weighting functions that turn a face's diffusion
// conductance D and outward volume flux F into the neighbour coefficient of
// the implicit system, the normalised-variable blending functions of the
// deferred corrections, flux-limiter functions of a slope ratio, two-slope
// limiters and three shallow-water face-flux functions.
//
// Scheme codes (adv_scheme): 0 NONE, 1 UPWIND, 2 HYBRID, 3 POWERLAW,
// 4 EXPONENTIAL weight the implicit coefficients; 5 HLPA and 6-9 GAMMA,
// CUBISTA, ALVSMART, HOAB are upwind plus a deferred correction; 10-18 are
// accepted names that act as UPWIND.
//
// Everything here is re-entrant and single precision unless stated; the
// functions are called once per face from inside parallel loops.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

// Names of the advection schemes by code 0..18, blank-padded to 32 characters.
inline constexpr std::array<std::string_view, 19> scheme_names = {
    "NONE                            ",  // 0
    "UPWIND                          ",  // 1
    "HYBRID                          ",  // 2
    "POWERLAW                        ",  // 3
    "EXPONENTIAL                     ",  // 4
    "HLPA                            ",  // 5
    "GAMMA                           ",  // 6
    "CUBISTA                         ",  // 7
    "ALVSMART                        ",  // 8
    "HOAB                            ",  // 9
    "MINMOD                          ",  // 10
    "MUSCL                           ",  // 11
    "CHARM                           ",  // 12
    "HCUS                            ",  // 13
    "HQUICK                          ",  // 14
    "OSPRE                           ",  // 15
    "KOREN                           ",  // 16
    "VAN_ALBADA                      ",  // 17
    "SMART                           ",  // 18
};

// Names of the Riemann solvers, 4 characters; code c (1..3) is entry c - 1.
inline constexpr std::array<std::string_view, 3> riemann_names = {"ROE ", "HLL ", "HLLC"};

// Name of Riemann-solver code 1..3 ("" for any other code).
inline constexpr std::string_view riemann_name(int code) {
  return code >= 1 && code <= 3 ? riemann_names[static_cast<std::size_t>(code - 1)] : std::string_view{};
}

// ---- Convection weighting functions W(D, F) ----
// D >= 0 the diffusion conductance of the face, F the volume flux out of the
// cell through it; the result is the neighbour coefficient acoef(k, i).
using conv_fn = float (*)(const float& D, const float& F);

// No convection: the face keeps its diffusive coupling D (advection switched
// off leaves the mixing terms in place).
float CONV_NONE(const float& D, const float& F);
// D + max(0, -F).
float CONV_UPWIND(const float& D, const float& F);
// max(0, -F) + D * max(0, 1 - 0.5 |F| / max(D, 1e-6)).
float CONV_HYBRID(const float& D, const float& F);
// c = |F| / max(D, |F|, 1e-6); max(0, -F) + D (1 - c^5).
float CONV_POWERLAW(const float& D, const float& F);
// c as above; max(0, -F) + D c / (e^c - 1), the ratio taken as its limit 1
// for c below 1e-6 so that a stagnant face keeps its full diffusion D.
float CONV_EXPONENTIAL(const float& D, const float& F);

namespace conv_detail {
// Bounded cell Peclet number |F| / max(D, |F|, 1e-6), in [0, 1].
inline float peclet_bounded(float D, float F) {
  const float af = std::fabs(F);
  return af / std::max(std::max(D, af), 1e-6f);
}
// c / (e^c - 1) at c = 1, computed once at start.
extern const float exponential_ratio_at_one;
}  // namespace conv_detail

// The diffusive share of CONV_EXPONENTIAL, D c / (e^c - 1), here so that the
// face loops that call it per face can have it inline.
inline float conv_share_exponential(const float& D, const float& F) {
  const float c = conv_detail::peclet_bounded(D, F);
  // c / (e^c - 1) tends to 1 as c -> 0; expm1 keeps it accurate for small c.
  // A face where convection outweighs diffusion (|F| >= D) has c = 1
  // exactly, about half the faces of a typical flow: its ratio is the one
  // value computed once.
  const float ratio = c < 1e-6f ? 1.0f : c == 1.0f ? conv_detail::exponential_ratio_at_one : c / std::expm1(c);
  return D * ratio;
}

// The diffusive share of an upwind-based weight: W(D, F) = max(0, -F) +
// share(D, F) to the last bit, and share(D, F) depends on F only through
// |F|, so the two sides of a face (the same D, fluxes of opposite sign)
// share it. nullptr for CONV_NONE and any other function.
conv_fn conv_weight_share(conv_fn W);

// Weighting function of the momentum equations for a scheme code: 0 NONE,
// 2 HYBRID, 3 POWERLAW, 4 EXPONENTIAL, every other code UPWIND.
conv_fn conv_weight_momentum(int code);
// Weighting function of the sediment and salinity equations: 2, 3, 4 as
// above, every other code (0 included) UPWIND.
conv_fn conv_weight_transport(int code);

// ---- Normalised-variable blending functions g = N(x) ----
// x the normalised upwind value; g blends the upwind face value (0) with the
// linearly interpolated one (1). Each gives 0 for x <= 0, x > 1 and NaN.
using nvd_fn = float (*)(const float& x);
float NVD_GAMMA(const float& x);
float NVD_CUBISTA(const float& x);
float NVD_ALVSMART(const float& x);
float NVD_HOAB(const float& x);

// Blending function of scheme codes 6..9; nullptr for any other code.
nvd_fn nvd_for_scheme(int code);

// ---- Flux limiters psi(r) of a slope ratio r ----
float TVD_SUPERBEE(const float& r);
float TVD_MINMOD(const float& r);
float TVD_OSHER(const float& r);
float TVD_VANLEER(const float& r);
float TVD_CHARM(const float& r);
float TVD_HCUS(const float& r);
float TVD_HQUICK(const float& r);
float TVD_OSPRE(const float& r);
float TVD_KOREN(const float& r);
float TVD_VANALBADA(const float& r);
float TVD_SMART(const float& r);

// ---- Two-slope limiters L(a, b) ----
// MINMOD, VANLEER and MC give 0 when a*b < 1e-15; MEAN and VANALBADA have no
// product test.
float SLOPE_MINMOD(const float& a, const float& b);
float SLOPE_MEAN(const float& a, const float& b);
float SLOPE_VANLEER(const float& a, const float& b);
float SLOPE_VANALBADA(const float& a, const float& b);
float SLOPE_MC(const float& a, const float& b);

// ---- Shallow-water face fluxes ----
// Left (L) and right (R) states across a face with unit normal (nx, ny)
// pointing from left to right: depths h, mass variable m (its jump enters
// the dissipation of the continuity flux), velocities u, v. out = fluxes of
// h un, u h un and v h un per unit face length (no pressure term).
// Gravity is fixed at 9.81 m/s^2. HLL treats a depth at or below
// FLOW_DATA::drydep as dry, HLLC a depth below FLOW_DATA::mindep; both give a
// zero flux when both sides are dry. ROE needs a positive depth on one side.
void FLUX_HLL(const float& hL, const float& hR, const float& mL, const float& mR, const float& uL,
              const float& uR, const float& vL, const float& vR, const float& nx, const float& ny,
              std::array<float, 3>& out);
void FLUX_HLLC(const float& hL, const float& hR, const float& mL, const float& mR, const float& uL,
               const float& uR, const float& vL, const float& vR, const float& nx, const float& ny,
               std::array<float, 3>& out);
void FLUX_ROE(const float& hL, const float& hR, const float& mL, const float& mR, const float& uL,
              const float& uR, const float& vL, const float& vR, const float& nx, const float& ny,
              std::array<float, 3>& out);
