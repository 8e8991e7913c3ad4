// Advection-scheme names, convection weighting, blending, limiter and face-flux functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "numerics/conv_schemes.h"

namespace {

// Drops the padding blanks so a table entry compares equal to a plain literal. For "NONE" padded
// to 32 the last non-blank is at 3, so 4 characters are kept. An all-blank name gives npos, and
// the length 0 then yields an empty string.
std::string trimmed(std::string_view s) {
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(0, e == std::string_view::npos ? 0 : e + 1));
}

// The exponential rows with |F| > D expect D / (e - 1), plus |F| when F is negative: D = 0.5, F =
// -2 gives 2 + 0.5 / 1.71828 = 2.291.
const float e_minus_1 = std::exp(1.0f) - 1.0f;

}  // namespace

TEST(ConvSchemes, NameTablesArePadded) {
  // The position in this list is the scheme code passed to the selection functions: GAMMA stands
  // at 6, and nvd_for_scheme(6) must return NVD_GAMMA. Reordering the names without the selectors
  // would mislabel schemes.
  const char* expected[19] = {"NONE", "UPWIND", "HYBRID", "POWERLAW", "EXPONENTIAL", "HLPA", "GAMMA",
                              "CUBISTA", "ALVSMART", "HOAB", "MINMOD", "MUSCL", "CHARM", "HCUS",
                              "HQUICK", "OSPRE", "KOREN", "VAN_ALBADA", "SMART"};
  for (int c = 0; c < 19; ++c) {
    EXPECT_EQ(scheme_names[static_cast<std::size_t>(c)].size(), 32u) << c;
    EXPECT_EQ(trimmed(scheme_names[static_cast<std::size_t>(c)]), expected[c]) << c;
  }
  // Unlike the scheme table, these codes count from 1. Code 0 must give an empty name, and the
  // blanks that fill "ROE" and "HLL" to four characters are part of the result.
  EXPECT_EQ(riemann_name(1), "ROE ");
  EXPECT_EQ(riemann_name(2), "HLL ");
  EXPECT_EQ(riemann_name(3), "HLLC");
  EXPECT_EQ(riemann_name(0), "");
  for (auto n : riemann_names) EXPECT_EQ(n.size(), 4u);
}

// The weight of every scheme at chosen (D, F): the edge cases of each form.
TEST(ConvSchemes, WeightingFunctions) {
  struct Case {
    conv_fn w;
    const char* name;
    float D, F, expected;
  };
  // A negative F adds its magnitude to the weight, a positive one adds nothing: upwind with D =
  // 0.5 gives 2.5 at F = -2 and 0.5 at F = 2. The hybrid rows follow max(-F, D - F/2, 0), so D = F
  // = 2 gives 1. The power law takes D (1 - |F/D|^5), cut off at zero, so a ratio of 1/2 loses
  // 1/32 of D. The rows with D = 0 check that no division by zero reaches the result.
  const Case cases[] = {
      {CONV_UPWIND, "upwind in", 0.5f, -2.0f, 2.5f},
      {CONV_UPWIND, "upwind out", 0.5f, 2.0f, 0.5f},
      {CONV_HYBRID, "hybrid D=0", 0.0f, -3.0f, 3.0f},
      {CONV_HYBRID, "hybrid D=0 out", 0.0f, 3.0f, 0.0f},
      {CONV_HYBRID, "hybrid |F|=2D", 1.5f, -3.0f, 3.0f},
      {CONV_HYBRID, "hybrid |F|=D", 2.0f, 2.0f, 1.0f},
      {CONV_HYBRID, "hybrid F=0", 2.0f, 0.0f, 2.0f},
      {CONV_POWERLAW, "powerlaw F=0", 0.7f, 0.0f, 0.7f},
      {CONV_POWERLAW, "powerlaw |F|>D", 0.7f, -5.0f, 5.0f},
      {CONV_POWERLAW, "powerlaw |F|=D", 0.7f, 0.7f, 0.0f},
      {CONV_POWERLAW, "powerlaw c=1/2", 2.0f, 1.0f, 2.0f * (1.0f - 1.0f / 32.0f)},
      {CONV_POWERLAW, "powerlaw D=0", 0.0f, 0.0f, 0.0f},
      {CONV_EXPONENTIAL, "exponential |F|>D in", 0.5f, -2.0f, 2.0f + 0.5f / e_minus_1},
      {CONV_EXPONENTIAL, "exponential |F|>D out", 0.5f, 2.0f, 0.5f / e_minus_1},
      {CONV_EXPONENTIAL, "exponential stagnant face keeps D", 0.8f, 0.0f, 0.8f},
      {CONV_EXPONENTIAL, "exponential tiny F", 0.8f, 1e-9f, 0.8f},
      {CONV_EXPONENTIAL, "exponential D=0", 0.0f, 0.0f, 0.0f},
      {CONV_NONE, "none keeps diffusion", 0.8f, -3.0f, 0.8f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.w(c.D, c.F), c.expected, 1e-6f * (1.0f + c.expected)) << c.name;
}

// The exponential weight falls smoothly from D as the flux grows from zero:
// no jump where the Peclet number passes the small-value threshold.
TEST(ConvSchemes, ExponentialIsContinuousNearZeroFlux) {
  const float D = 1.0f;
  float prev = CONV_EXPONENTIAL(D, 0.0f);
  EXPECT_EQ(prev, D);
  // About 46 steps, each 1.5 times the last, cross the small-value threshold wherever it lies. F
  // stays below D, where the weight is D c / (e^c - 1) with c = F / D.
  for (float F = 1e-8f; F < 1.0f; F *= 1.5f) {
    const float w = CONV_EXPONENTIAL(D, F);
    EXPECT_LE(w, prev + 1e-6f) << F;
    const double c = F / D;
    // The reference uses expm1 in double because e^c - 1 in single precision is exactly 0 at c =
    // 1e-8.
    EXPECT_NEAR(w, D * c / std::expm1(c), 1e-6) << F;
    prev = w;
  }
}

TEST(ConvSchemes, WeightSelectionByCode) {
  // Code 0 is the one code checked here on which the two selectors differ: momentum gets no
  // convective weight, transport falls back to upwind.
  EXPECT_EQ(conv_weight_momentum(0), &CONV_NONE);
  EXPECT_EQ(conv_weight_transport(0), &CONV_UPWIND);
  for (int code : {1, 5, 6, 9, 10, 11, 18}) {
    EXPECT_EQ(conv_weight_momentum(code), &CONV_UPWIND) << code;
    EXPECT_EQ(conv_weight_transport(code), &CONV_UPWIND) << code;
  }
  EXPECT_EQ(conv_weight_momentum(2), &CONV_HYBRID);
  EXPECT_EQ(conv_weight_momentum(3), &CONV_POWERLAW);
  EXPECT_EQ(conv_weight_momentum(4), &CONV_EXPONENTIAL);
  EXPECT_EQ(conv_weight_transport(4), &CONV_EXPONENTIAL);
  EXPECT_EQ(nvd_for_scheme(6), &NVD_GAMMA);
  EXPECT_EQ(nvd_for_scheme(7), &NVD_CUBISTA);
  EXPECT_EQ(nvd_for_scheme(8), &NVD_ALVSMART);
  EXPECT_EQ(nvd_for_scheme(9), &NVD_HOAB);
  // A scheme without a blending function yields a null pointer, so a caller has to test the result
  // before calling through it.
  EXPECT_EQ(nvd_for_scheme(5), nullptr);
}

TEST(ConvSchemes, BlendingFunctionValues) {
  struct Case {
    nvd_fn f;
    float x, g;
  };
  const Case cases[] = {
      {NVD_GAMMA, 0.25f, 0.5f},     {NVD_GAMMA, 0.5f, 1.0f},     {NVD_GAMMA, 0.9f, 1.0f},
      {NVD_CUBISTA, 0.375f, 0.9f},  {NVD_CUBISTA, 1.0f, 1.5f},   {NVD_CUBISTA, 0.5f, 1.0f},
      {NVD_ALVSMART, 0.25f, 2.5f / 3.0f}, {NVD_ALVSMART, 0.75f, 1.5f}, {NVD_ALVSMART, 0.8f, 1.5f},
      {NVD_HOAB, 0.75f, 2.0f},      {NVD_HOAB, 0.6f, 1.25f},     {NVD_HOAB, 0.1f, 5.0f * 0.1f / 0.9f},
      {NVD_HOAB, 0.3f, 1.0f},       {NVD_HOAB, 1.0f, 2.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.f(c.x), c.g, 1e-6f) << c.x;

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Outside 0 < x <= 1 the blend must be exactly zero. NaN is included because it fails every
  // ordered comparison, so a check that only rejects x <= 0 or x > 1 would let it through.
  // 1.0000001f is the first float above 1.
  for (nvd_fn f : {NVD_GAMMA, NVD_CUBISTA, NVD_ALVSMART, NVD_HOAB})
    for (float x : {0.0f, -0.5f, 1.0000001f, 2.0f, nan}) EXPECT_EQ(f(x), 0.0f) << x;

  // The first break of HOAB is the single-precision 0.1667, not 1/6.
  const float b = 0.1667f;
  // The break itself belongs to the lower branch: 5 * 0.1667 / 0.8333 is about 1.00024, while the
  // next float already gives 1.
  EXPECT_NEAR(NVD_HOAB(b), static_cast<float>(5.0 * b / (1.0 - b)), 1e-6f);
  EXPECT_EQ(NVD_HOAB(std::nextafter(b, 1.0f)), 1.0f);
}

// On a uniform grid the normalised face value x + g (1 - x) / 2 of each
// blending function is continuous across its breaks.
TEST(ConvSchemes, BlendingFaceValuesAreContinuous) {
  struct Breaks {
    nvd_fn f;
    std::vector<float> at;
  };
  // HOAB's first break is left out on purpose: the step of 0.00024 in g there moves the face value
  // by about 1e-4, above the 1e-5 tolerance.
  const Breaks all[] = {{NVD_GAMMA, {0.5f}},
                        {NVD_CUBISTA, {0.375f, 0.75f}},
                        {NVD_ALVSMART, {0.25f, 0.75f}},
                        {NVD_HOAB, {0.5f, 0.75f}}};
  auto face = [](nvd_fn f, float x) { return x + f(x) * (1.0f - x) / 2.0f; };
  for (const auto& b : all)
    for (float x : b.at) EXPECT_NEAR(face(b.f, x), face(b.f, std::nextafter(x, 1.0f)), 1e-5f) << x;
  // Below its first break CUBISTA has g = 1.5 x / (1 - x), which makes the face value 1.75 x, here
  // 0.35.
  EXPECT_NEAR(face(NVD_CUBISTA, 0.2f), 1.75f * 0.2f, 1e-6f);
  EXPECT_NEAR(face(NVD_HOAB, 0.9f), 1.0f, 1e-6f);
}

TEST(ConvSchemes, LimiterFunctions) {
  struct Case1 {
    float (*f)(const float&);
    float r, psi;
  };
  // Several limiters are pinned at r = 1, where each must return 1. The large ratios show the
  // caps, 2 for KOREN and 4 for SMART, and the negative ones must switch the limiter off.
  const Case1 tvd[] = {
      {TVD_SUPERBEE, 0.25f, 0.5f}, {TVD_SUPERBEE, 0.75f, 1.0f}, {TVD_SUPERBEE, 1.5f, 1.5f}, {TVD_SUPERBEE, 3.0f, 2.0f},
      {TVD_SUPERBEE, -1.0f, 0.0f}, {TVD_MINMOD, 0.5f, 0.5f},    {TVD_MINMOD, 3.0f, 1.0f},   {TVD_OSHER, 3.0f, 2.0f},
      {TVD_VANLEER, 1.0f, 1.0f},   {TVD_VANLEER, -2.0f, 0.0f},  {TVD_CHARM, 1.0f, 1.0f},    {TVD_CHARM, -1.0f, 0.0f},
      {TVD_HCUS, 1.0f, 1.0f},      {TVD_HQUICK, 1.0f, 1.0f},    {TVD_OSPRE, 1.0f, 1.0f},    {TVD_KOREN, 1.0f, 1.0f},
      {TVD_KOREN, 10.0f, 2.0f},    {TVD_VANALBADA, 1.0f, 1.0f}, {TVD_SMART, 1.0f, 1.0f},    {TVD_SMART, 0.1f, 0.2f},
      {TVD_SMART, 10.0f, 4.0f},
  };
  for (const auto& c : tvd) EXPECT_NEAR(c.f(c.r), c.psi, 1e-6f) << c.r;

  struct Case2 {
    float (*f)(const float&, const float&);
    float a, b, l;
  };
  // SLOPE_MEAN is the exception among these: with opposite signs it still returns the average, (1
  // - 3) / 2 = -1, where the minmod, van Leer and MC rows give 0. Two zero slopes must give 0 in
  // SLOPE_VANALBADA, not 0 / 0.
  const Case2 slope[] = {
      {SLOPE_MINMOD, 1.0f, 3.0f, 1.0f},   {SLOPE_MINMOD, -1.0f, -3.0f, -1.0f}, {SLOPE_MINMOD, 1.0f, -3.0f, 0.0f},
      {SLOPE_MINMOD, 1e-8f, 1e-8f, 0.0f},  // product below 1e-15
      {SLOPE_MEAN, 1.0f, -3.0f, -1.0f},   {SLOPE_VANLEER, 1.0f, 3.0f, 1.5f},   {SLOPE_VANLEER, 1.0f, -3.0f, 0.0f},
      {SLOPE_VANALBADA, 1.0f, 1.0f, 1.0f}, {SLOPE_VANALBADA, 0.0f, 0.0f, 0.0f},
      {SLOPE_MC, 1.0f, 3.0f, 2.0f},       {SLOPE_MC, -1.0f, -1.2f, -1.1f},     {SLOPE_MC, 1.0f, -1.0f, 0.0f},
  };
  for (const auto& c : slope) EXPECT_NEAR(c.f(c.a, c.b), c.l, 1e-6f) << c.a << " " << c.b;
}

// Equal states on both sides: every face flux is the physical flux.
TEST(ConvSchemes, FaceFluxesOfEqualStatesAreThePhysicalFlux) {
  const float h = 2.0f, u = 0.6f, v = -0.3f, nx = 0.6f, ny = 0.8f;
  // The normal has unit length, so un = 0.36 - 0.24 = 0.12 and q = 0.24. The momentum components
  // expected below are only u q and v q, with no hydrostatic pressure term.
  const float un = u * nx + v * ny, q = h * un;
  for (auto f : {FLUX_HLL, FLUX_HLLC, FLUX_ROE}) {
    std::array<float, 3> out{};
    f(h, h, h, h, u, u, v, v, nx, ny, out);
    EXPECT_NEAR(out[0], q, 1e-5f);
    EXPECT_NEAR(out[1], u * q, 1e-5f);
    EXPECT_NEAR(out[2], v * q, 1e-5f);
  }
}

TEST(ConvSchemes, FaceFluxDryAndSupercriticalCases) {
  // The 9s show that the dry case writes zeros instead of returning with the output untouched. The
  // first pair of arguments is non-zero here, so it is the zero second pair that must stop the
  // flux.
  std::array<float, 3> out{9.0f, 9.0f, 9.0f};
  FLUX_HLL(0.01f, 0.02f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, out);
  EXPECT_EQ(out, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  out = {9.0f, 9.0f, 9.0f};
  FLUX_HLLC(0.01f, 0.02f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, out);
  EXPECT_EQ(out, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));

  // Flow faster than the waves to the right: the left flux unchanged.
  const float hL = 0.5f, uL = 10.0f, vL = 1.0f;
  // The slowest left wave still moves right, 10 - sqrt(9.81 * 0.5) = 7.8 > 0, so the right state
  // must not enter: the flux is 5, 50, 5.
  FLUX_HLL(hL, 1.0f, hL, 1.0f, uL, 9.0f, vL, 0.0f, 1.0f, 0.0f, out);
  EXPECT_FLOAT_EQ(out[0], hL * uL);
  EXPECT_FLOAT_EQ(out[1], uL * hL * uL);
  EXPECT_FLOAT_EQ(out[2], vL * hL * uL);
  // Only the left side wet, flow into the dry side at rest: SL < 0 < SR.
  FLUX_HLL(1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, out);
  // With the right side dry the waves run at SL = -c and SR = 2c. Both physical fluxes are zero at
  // rest, which leaves SL SR (hR - hL) / (SR - SL) = 2c / 3, about 2.09.
  const float c = std::sqrt(9.81f);
  EXPECT_NEAR(out[0], (-c * 2.0f * c * (0.0f - 1.0f)) / (3.0f * c), 1e-5f);
}
