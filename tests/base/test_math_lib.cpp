// Numerical tools: Lagrange weights with their start-index search, the secant
// root finder, the index sort and sums, and the special functions against
// published values (to the accuracy of their single-precision algorithms).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/math_lib.h"
#include "base/platform.h"
#include "base/math_functions.h"

using qel::ConsoleCapture;

namespace {

const std::string kBisectionWarning =
    " WARNING: Problem calculating starting location in plagr_fit\n   Using Bisection search\n";

struct FitResult {
  std::vector<float> w;
  int order;
  int start;
  std::string console;
};

FitResult fit(const std::vector<float>& x, float xi, int nw, int maxorder, int start_in) {
  ConsoleCapture console;
  FitResult r{std::vector<float>(static_cast<std::size_t>(nw), -7.0f), -9, start_in, {}};
  plagr_fit(static_cast<int>(x.size()), x.data(), xi, nw, r.w.data(), maxorder, r.order, r.start);
  r.console = console.text();
  return r;
}

}  // namespace

// ---- plagr_fit / plagr_eval -----------------------------------------------------

TEST(PlagrFit, TableOfStencils) {
  const std::vector<float> x4 = {0, 1, 2, 3};
  struct Case {
    const char* what;
    std::vector<float> x;
    float xi;
    int nw, maxorder, start_in;
    int order, start;
    std::vector<float> w;
  };
  const std::vector<Case> cases = {
      {"linear, good guess", x4, 1.5f, 2, 1, 1, 1, 2, {0.5f, 0.5f}},
      {"guess 0 taken as 1", x4, 1.5f, 2, 1, 0, 1, 2, {0.5f, 0.5f}},
      {"below the first point", x4, -1.0f, 3, 2, 2, 2, 1, {1, 0, 0}},
      {"above the last point", x4, 4.0f, 3, 2, 1, 2, 2, {0, 0, 1}},
      {"quadratic on a point", x4, 2.0f, 3, 2, 1, 2, 1, {0, 0, 1}},
      {"order limited by nw, tail zeroed", x4, 0.25f, 2, 5, 1, 1, 1, {0.75f, 0.25f}},
      {"order limited by maxorder, tail zeroed", x4, 2.5f, 4, 1, 1, 1, 3, {0.5f, 0.5f, 0, 0}},
      {"single point, below", {5}, 4.0f, 3, 2, 1, 0, 1, {1, 0, 0}},
      {"single point, on it", {5}, 5.0f, 3, 2, 1, 0, 1, {1, 0, 0}},
      {"single point, above", {5}, 6.0f, 3, 2, 1, 0, 1, {1, 0, 0}},
      // A remembered start past the last stencil (n - order = 3) is taken as
      // the last stencil; it brackets xi here, so no search is needed.
      {"guess past the last stencil", x4, 2.5f, 2, 1, 10, 1, 3, {0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FitResult r = fit(c.x, c.xi, c.nw, c.maxorder, c.start_in);
    EXPECT_EQ(r.order, c.order);
    EXPECT_EQ(r.start, c.start);
    ASSERT_EQ(r.w.size(), c.w.size());
    for (std::size_t k = 0; k < c.w.size(); ++k) EXPECT_FLOAT_EQ(r.w[k], c.w[k]) << "w(" << k + 1 << ")";
    EXPECT_EQ(r.console, "");
  }
}

TEST(PlagrFit, GuessAboveThePointFallsBackOnBisectionWithConsoleWarning) {
  const std::vector<float> x = {0, 1, 2, 3};
  for (int guess : {3, 10}) {  // 10 lies beyond the last stencil (n - order = 3)
    SCOPED_TRACE(guess);
    const FitResult r = fit(x, 1.5f, 2, 1, guess);
    EXPECT_EQ(r.console, kBisectionWarning);
    EXPECT_EQ(r.order, 1);
    EXPECT_EQ(r.start, 2);
    EXPECT_FLOAT_EQ(r.w[0], 0.5f);
    EXPECT_FLOAT_EQ(r.w[1], 0.5f);
  }
}

TEST(PlagrFit, QuadraticStencilReproducesAQuadraticOnUnevenSpacing) {
  const std::vector<float> x = {0, 1, 3, 4, 7};
  std::vector<float> f;
  for (float v : x) f.push_back(v * v - 2 * v + 1);
  std::vector<float> w(3);
  int order = 0, start = 1;
  for (float xi : {0.5f, 2.0f, 3.5f, 6.0f}) {
    SCOPED_TRACE(xi);
    plagr_fit(static_cast<int>(x.size()), x.data(), xi, 3, w.data(), 2, order, start);
    EXPECT_NEAR(plagr_eval(f.data(), w.data(), order, start), xi * xi - 2 * xi + 1, 1e-4f);
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f);
  }
  EXPECT_EQ(start, 3);  // the remembered start moved forward with xi
}

TEST(PlagrFit, EvalOfNegativeOrderIsZero) {
  const float f[2] = {3, 4};
  const float w[2] = {1, 1};
  EXPECT_EQ(plagr_eval(f, w, -1, 1), 0.0f);
  EXPECT_EQ(plagr_eval(f, w, 1, 1), 7.0f);
}

// ---- SECANT_ROOT ---------------------------------------------------------------------

namespace {
float identity(float, float x) { return x; }
float cube_plus(float c, float x) { return x * x * x + c; }
float flat(float, float) { return 2.0f; }
}  // namespace

TEST(SecantRoot, LinearFunctionConvergesInOneStepOnTheResidual) {
  std::array<float, 3> x = {0.0f, 1.0f, -1.0f};
  std::array<float, 2> r{};
  float tolx = 0.001f, tolr = 0.001f;
  int maxit = 100;
  SECANT_ROOT(identity, 5.0f, 0.0f, x, r, tolx, tolr, maxit);
  EXPECT_FLOAT_EQ(x[2], 5.0f);
  EXPECT_EQ(maxit, 1);
  EXPECT_FLOAT_EQ(tolx, 4.0f);  // the last step
  EXPECT_FLOAT_EQ(tolr, 0.0f);  // the last residual
}

TEST(SecantRoot, NonlinearRootAndTheCountsItReturns) {
  std::array<float, 3> x = {1.0f, 2.0f, 0.0f};
  std::array<float, 2> r{};
  float tolx = 1e-5f, tolr = 1e-5f;
  int maxit = 50;
  SECANT_ROOT(cube_plus, 20.0f, 2.0f, x, r, tolx, tolr, maxit);  // x^3 + 2 = 20
  EXPECT_NEAR(x[2], 2.6207414f, 1e-5f);
  EXPECT_GT(maxit, 1);
  EXPECT_LT(maxit, 50);

  // Iteration limit reached: no message, the count is one past the limit.
  x = {1.0f, 1.1f, 0.0f};
  tolx = 0.0f;
  tolr = 0.0f;
  maxit = 2;
  SECANT_ROOT(cube_plus, 10.0f, 2.0f, x, r, tolx, tolr, maxit);
  EXPECT_EQ(maxit, 3);
  EXPECT_GT(std::fabs(tolr), 0.0f);
}

TEST(SecantRoot, NoIterationsAllowedReturnsTheStartingResidual) {
  // maxit < 1 skips the loop: count 1, step 0, residual at the second point.
  std::array<float, 3> x = {0.0f, 1.0f, 0.0f};
  std::array<float, 2> r{};
  float tolx = 0.001f, tolr = 0.001f;
  int maxit = 0;
  SECANT_ROOT(identity, 5.0f, 0.0f, x, r, tolx, tolr, maxit);
  EXPECT_EQ(maxit, 1);
  EXPECT_EQ(tolx, 0.0f);
  EXPECT_EQ(tolr, 4.0f);
  EXPECT_EQ(r[0], 5.0f);
  EXPECT_EQ(r[1], 4.0f);
}

TEST(SecantRoot, FlatFunctionStopsAtTheSecondPointWithoutNaN) {
  std::array<float, 3> x = {1.0f, 3.0f, 0.0f};
  std::array<float, 2> r{};
  float tolx = 0.001f, tolr = 0.001f;
  int maxit = 100;
  SECANT_ROOT(flat, 5.0f, 0.0f, x, r, tolx, tolr, maxit);
  EXPECT_EQ(x[2], 3.0f);
  EXPECT_EQ(tolx, 0.0f);
  EXPECT_EQ(tolr, 3.0f);  // not converged: the residual says so
  EXPECT_EQ(maxit, 1);
}

// ---- SORT_INDEX / ARRAY_SUM ------------------------------------------------------------

TEST(SortIndex, AscendingWithFirstOfEqualValuesFirst) {
  float a[4] = {3, 1, 2, 1};
  int idx[4] = {};
  SORT_INDEX(4, a, idx);
  EXPECT_EQ(std::vector<float>(a, a + 4), (std::vector<float>{1, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(idx, idx + 4), (std::vector<int>{2, 4, 3, 1}));

  float b[3] = {2, 1, 0};
  SORT_INDEX(3, b);  // the permutation is optional
  EXPECT_EQ(std::vector<float>(b, b + 3), (std::vector<float>{0, 1, 2}));
}

TEST(SortIndex, NonNumbersAndInfinitiesStayBehindTheNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  float a[4] = {nan, 2, inf, 1};
  int idx[4] = {};
  SORT_INDEX(4, a, idx);
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[1], 2.0f);
  EXPECT_EQ(std::vector<int>(idx, idx + 2), (std::vector<int>{4, 2}));
}

TEST(ArraySum, SumsInOrderAndEmptyIsZero) {
  const float a[3] = {1.0f, 2.0f, 3.5f};
  EXPECT_EQ(ARRAY_SUM(3, a), 6.5f);
  EXPECT_EQ(ARRAY_SUM(0, a), 0.0f);
  EXPECT_EQ(ARRAY_SUM(-2, a), 0.0f);
}

TEST(Forchheimer, CoefficientsOfOneStoneLayer) {
  float a = 0, b = 0;
  FORCHHEIMER_COEFS_POWER_LAW(0.4f, 0.1f, a, b);  // porosity 0.4, 0.1 m stone
  EXPECT_NEAR(a, 0.0114645f, 1e-6f);
  EXPECT_NEAR(b, 8.534849f, 1e-4f);
  FORCHHEIMER_COEFS_VISCOUS(1e-6f, 9.81f, 0.1f, 0.4f, a, b);
  EXPECT_NEAR(a, 0.04628076f, 1e-6f);
  EXPECT_NEAR(b, 19.11315f, 1e-3f);
}

// ---- Special functions -------------------------------------------------------------------

TEST(ErfSeries, PublishedValuesToTheSeriesTruncation) {
  struct Case { float x, erf, tol; };
  // The series stops at a term of 1e-4 / (2x/sqrt(pi)): up to 1e-4 off in the result.
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f},           {0.5f, 0.5204998778f, 2e-5f}, {1.0f, 0.8427007929f, 2e-5f},
      {2.0f, 0.9953222650f, 1e-4f}, {3.0f, 0.9999779095f, 1e-4f}, {3.5f, 1.0f, 0.0f},
      {-0.5f, -0.5204998778f, 2e-5f}, {-2.0f, -0.9953222650f, 1e-4f},
      {-3.5f, -1.0f, 0.0f},         {-10.0f, -1.0f, 0.0f},  // odd symmetry beyond -3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const float e = ERF_SERIES(c.x);
    EXPECT_NEAR(e, c.erf, c.tol);
    EXPECT_LE(e, 1.0f);
    EXPECT_GE(e, -1.0f);
  }
}

TEST(ErfInv, ApproximateInverseAndOddness) {
  EXPECT_EQ(ERF_INV(0.0f), 0.0f);
  for (float x : {0.1f, 0.5f, 1.0f, 1.5f}) {
    SCOPED_TRACE(x);
    const float y = std::erf(x);
    EXPECT_NEAR(ERF_INV(y), x, 3e-3f * x);
    EXPECT_FLOAT_EQ(ERF_INV(-y), -ERF_INV(y));
  }
}

TEST(LogNormal, DensityAndQuantiles) {
  EXPECT_NEAR(LOGNORMAL_PDF(1.0f, 0.0f, 1.0f), 0.39894228f, 1e-6f);
  EXPECT_NEAR(LOGNORMAL_PDF(std::exp(1.0f), 0.0f, 1.0f), 0.08901605f, 1e-6f);
  // The median is exp(m); other quantiles carry the inverse-erf approximation.
  EXPECT_FLOAT_EQ(LOGNORMAL_QUANTILE(0.5f, 1.2f, 0.7f), std::exp(1.2f));
  EXPECT_NEAR(LOGNORMAL_QUANTILE(0.975f, 0.0f, 1.0f), 7.0990714f, 0.01f * 7.1f);
  EXPECT_NEAR(LOGNORMAL_QUANTILE(0.025f, 0.0f, 1.0f), 1.0f / 7.0990714f, 0.01f / 7.1f);
  // The two quantiles the sediment set-up takes bracket the median.
  EXPECT_LT(LOGNORMAL_QUANTILE(0.001f, 0.0f, 0.5f), 1.0f);
  EXPECT_GT(LOGNORMAL_QUANTILE(0.98f, 0.0f, 0.5f), 1.0f);
}

TEST(GammaBeta, PublishedValues) {
  EXPECT_NEAR(std::exp(GAMMA_LN(0.5f)), 1.7724539f, 2e-6f);  // Gamma(1/2) = sqrt(pi)
  EXPECT_NEAR(GAMMA_LN(1.0f), 0.0f, 2e-6f);
  EXPECT_NEAR(GAMMA_LN(5.0f), 3.1780538f, 1e-5f);   // ln 4!
  EXPECT_NEAR(GAMMA_LN(10.0f), 12.801827f, 2e-5f);  // ln 9!
  EXPECT_NEAR(BETA_FN(2.0f, 3.0f), 1.0f / 12.0f, 1e-6f);
  EXPECT_NEAR(BETA_FN(0.5f, 0.5f), 3.1415927f, 2e-5f);
}

TEST(ExpIntE1, RealArgumentsOnBothBranches) {
  struct Case { float x; double re, im, tol; };
  const double pi = 3.141592653589793;
  // The alternating power series in single precision loses its digits toward
  // |x| = 10: an absolute error of some 1e-6 there (E1(5) = 1.148e-3).
  const Case cases[] = {
      {0.1f, 1.8229239584, 0.0, 2e-6},     {1.0f, 0.2193839344, 0.0, 1e-6},
      {5.0f, 1.1482955913e-3, 0.0, 2e-6},  {15.0f, 1.9186278921e-8, 0.0, 1e-13},  // continued fraction
      {25.0f, 5.3488997553e-13, 0.0, 1e-18}, {-1.0f, -1.8951178164, -pi, 2e-6},
      {-15.0f, -2.3495585e5, -pi, 1.0},     // series with terms of one sign
      {-25.0f, -3.0059509065e9, -pi, 3e5},  // continued fraction, principal value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const ComplexF e = EXPINT_SERIES(c.x);
    EXPECT_NEAR(e.real(), c.re, c.tol);
    EXPECT_NEAR(e.imag(), c.im, 1e-6);
  }
  const ComplexF at_zero = EXPINT_SERIES(0.0f);
  EXPECT_EQ(at_zero.real(), 1e30f);
  EXPECT_EQ(at_zero.imag(), 0.0f);
}

TEST(ExpIntE1, ComplexArgument) {
  ComplexF e;
  EXPINT_COMPLEX(ComplexF(0.0f, 1.0f), e);  // E1(i) = -Ci(1) + i (Si(1) - pi/2)
  EXPECT_NEAR(e.real(), -0.3374039229f, 2e-6f);
  EXPECT_NEAR(e.imag(), -0.6247132564f, 2e-6f);
  EXPINT_COMPLEX(ComplexF(2.0f, 0.0f), e);
  EXPECT_FLOAT_EQ(e.real(), EXPINT_SERIES(2.0f).real());
  EXPINT_COMPLEX(ComplexF(0.0f, 0.0f), e);
  EXPECT_EQ(e.real(), 1e30f);
}

TEST(ExpIntEi, SeriesAsymptoticFormAndSubstitute) {
  EXPECT_NEAR(EXPINT_EI(1.0f), 1.8951178f, 1e-5f);
  EXPECT_NEAR(EXPINT_EI(-1.0f), -0.2193839f, 1e-5f);  // Ei(-x) = -E1(x)
  EXPECT_NEAR(EXPINT_EI(25.0f), 3.0059509e9f, 1e-5f * 3.0e9f);
  EXPECT_NEAR(EXPINT_EI(50.0f), 1.0585637e20f, 1e-4f * 1.06e20f);  // asymptotic form
  EXPECT_EQ(EXPINT_EI(0.0f), -1e25f);
}
