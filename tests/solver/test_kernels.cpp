// Vector kernels, the NaN test, vector rotation and principal axes.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solver/kernels.h"

namespace {

// Checks float vector kernels and small helpers against values worked out by hand. The kernels
// take a length and raw pointers and write results into their last array, so several tests pass
// one array through successive calls and each expectation builds on the one before. Comparisons
// are exact where the arithmetic is exact in float, and use a tolerance where trigonometry or
// division rounds.
const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();

TEST(Kernels, SumsAndUpdates) {
  std::vector<float> a = {1.0f, -2.0f, 3.0f}, b = {4.0f, 5.0f, -6.0f};
  EXPECT_EQ(ADBK(3, a.data(), b.data()), 4.0f - 10.0f - 18.0f);
  EXPECT_EQ(ADAK(3, a.data()), 14.0f);
  EXPECT_EQ(SUMABSK(3, a.data()), 6.0f);
  EXPECT_EQ(ADBK(0, a.data(), b.data()), 0.0f);
  EXPECT_EQ(ADAK(0, a.data()), 0.0f);
  std::vector<float> withnan = {1.0f, nan_f};
  EXPECT_TRUE(std::isnan(ADAK(2, withnan.data())));
  EXPECT_TRUE(std::isnan(ADBK(2, withnan.data(), b.data())));

  std::vector<float> c = {1.0f, 1.0f, 1.0f};
  // Adds 2*b to c: 1+8, 1+10 and 1-12. The next two calls go on from this c, so their order
  // matters.
  AESMBPAK(3, 2.0f, b.data(), c.data());
  EXPECT_EQ(c, (std::vector<float>{9.0f, 11.0f, -11.0f}));
  AEAPBK(3, c.data(), a.data());
  EXPECT_EQ(c, (std::vector<float>{10.0f, 9.0f, -8.0f}));
  AESMAK(3, 0.5f, c.data());
  EXPECT_EQ(c, (std::vector<float>{5.0f, 4.5f, -4.0f}));
}

// In IEEE arithmetic 0*NaN and 0*inf are NaN, so a plain multiplication would fail here; a zero
// factor needs its own branch.
TEST(Kernels, ZeroFactorsAreExact) {
  std::vector<float> a = {nan_f, 1.0f}, b = {nan_f, inf_f};
  AESMAK(2, 0.0f, a.data());  // zeros, even over NaN
  EXPECT_EQ(a, (std::vector<float>{0.0f, 0.0f}));
  std::vector<float> keep = {3.0f, 4.0f};
  AESMBPAK(2, 0.0f, b.data(), keep.data());  // untouched although b is not finite
  EXPECT_EQ(keep, (std::vector<float>{3.0f, 4.0f}));
  AESMBK(2, 0.0f, b.data(), keep.data());
  EXPECT_EQ(keep, (std::vector<float>{0.0f, 0.0f}));
}

TEST(Kernels, ColumnCombination) {
  const std::vector<float> B = {1.0f, 2.0f, 10.0f, 20.0f};  // 2 x 2, column by column
  std::vector<float> a = {7.0f, 7.0f};
  const std::vector<float> c1 = {0.0f, 2.0f};
  // 0*(1,2) + 2*(10,20) = (20,40); the old 7s are overwritten, not added to.
  AESUMBMCK(2, 2, B.data(), c1.data(), a.data());
  EXPECT_EQ(a, (std::vector<float>{20.0f, 40.0f}));
  AESUMBMCK(2, 1, B.data(), c1.data(), a.data());
  EXPECT_EQ(a, (std::vector<float>{0.0f, 0.0f}));
}

TEST(Kernels, SumsDoNotDependOnTheThreadCount) {
  // Not a multiple of 4, so four threads cannot get equal shares. Float addition is not
  // associative, so sums split by thread would round differently.
  const int n = 100003;
  std::vector<float> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[i] = std::sin(0.001f * i) * 1.0e3f;
    b[i] = std::cos(0.0007f * i);
  }
  // The thread setting outlives the test, hence the restore below.
  const int saved = omp_get_max_threads();
  omp_set_num_threads(1);
  const float d1 = ADBK(n, a.data(), b.data()), s1 = ADAK(n, a.data());
  omp_set_num_threads(4);
  const float d4 = ADBK(n, a.data(), b.data()), s4 = ADAK(n, a.data());
  omp_set_num_threads(saved);
  EXPECT_EQ(d1, d4);
  EXPECT_EQ(s1, s4);
}

TEST(Helpers, IsNan) {
  EXPECT_TRUE(IS_NAN(nan_f));
  EXPECT_FALSE(IS_NAN(inf_f));
  EXPECT_FALSE(IS_NAN(-inf_f));
  EXPECT_FALSE(IS_NAN(std::numeric_limits<float>::max()));
  EXPECT_FALSE(IS_NAN(0.0f));
}

TEST(Helpers, RotateVector) {
  std::vector<float> u = {1.0f, 0.0f, 5.0f}, v = {0.0f, 1.0f, 6.0f};
  // At 90 degrees (1,0) becomes (0,-1): the components are taken on axes turned counterclockwise.
  ROTATE_VECTOR(3, 2, 90.0f, u.data(), v.data());
  EXPECT_NEAR(u[0], 0.0f, 1e-6f);
  EXPECT_NEAR(v[0], -1.0f, 1e-6f);
  EXPECT_NEAR(u[1], 1.0f, 1e-6f);
  EXPECT_NEAR(v[1], 0.0f, 1e-6f);
  EXPECT_EQ(u[2], 5.0f);  // beyond n: untouched
  EXPECT_EQ(v[2], 6.0f);
  std::vector<float> u2 = {0.3f}, v2 = {0.7f};
  // A real turn by this angle would move u by about 6e-7, well above its last digit, so exact
  // equality demands no rotation at all.
  ROTATE_VECTOR(1, 1, 5.0e-5f, u2.data(), v2.data());
  EXPECT_EQ(u2[0], 0.3f);
  EXPECT_EQ(v2[0], 0.7f);
  ROTATE_VECTOR(1, 1, 33.0f, u2.data(), v2.data());
  ROTATE_VECTOR(1, 1, -33.0f, u2.data(), v2.data());
  EXPECT_NEAR(u2[0], 0.3f, 1e-6f);
  EXPECT_NEAR(v2[0], 0.7f, 1e-6f);
}

TEST(Helpers, PrincipalAxesOfALine) {
  const std::vector<float> x = {1.0f, 2.0f, 3.0f, 4.0f};
  float theta, theta2, vmajor, vminor, corr;
  PRINCIPAL_AXES(4, 4, x.data(), x.data(), theta, theta2, vmajor, vminor, corr);
  EXPECT_NEAR(theta, 0.78539816f, 1e-6f);
  EXPECT_NEAR(theta2, theta + 3.1415927f, 1e-6f);
  EXPECT_NEAR(vminor, 0.0f, 1e-5f);
  // The squared deviations of 1..4 sum to 5, divided by n-1 = 3; x and y contribute equally, hence
  // the 2.
  EXPECT_NEAR(vmajor, 2.0f * 5.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(corr, 1.0f, 1e-6f);
}

}  // namespace
