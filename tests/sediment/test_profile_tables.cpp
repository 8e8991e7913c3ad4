// Suspended-load profile tables: the known entries of both tables, the shape
// of every entry, the lookups on and between nodes and beyond the edges, and
// the closed form of the exponential profile.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SED_DATA.h"
#include "sediment/profile_tables.h"

namespace {

// Builds the table of one profile for a test and drops it afterwards.
class ProfileTable {
 public:
  explicit ProfileTable(int profile) : saved_(SED_DATA::conc_profile) {
    SED_DATA::conc_profile = profile;
    BUILD_PROFILE_TABLES();
  }
  ~ProfileTable() {
    SED_DATA::conc_profile = saved_;
    SED_DATA::prof_table.deallocate();
  }

 private:
  int saved_;
};

struct KnownRow { int i; double t[6]; };
const int kColumns[6] = {1, 2, 11, 21, 51, 100};

// Reference entries of the two tables, to 0.02.
const KnownRow kExponential[] = {
    {1, {0.999, 0.966, 0.763, 0.677, 0.565, 0.492}},
    {10, {1.0, 0.98, 0.771, 0.701, 0.633, 0.601}},
    {50, {1.0, 1.0, 0.89, 0.847, 0.813, 0.8}},
    {100, {1.0, 1.0, 1.0, 0.981, 0.958, 0.95}},
    {120, {1.0, 1.0, 1.0, 1.0, 1.0, 0.999}},
};
const KnownRow kRouse[] = {
    {1, {0.998, 0.988, 0.844, 0.612, 0.422, 0.414}},
    {10, {1.0, 1.0, 0.906, 0.801, 0.645, 0.595}},
    {50, {1.0, 1.0, 1.0, 0.954, 0.871, 0.829}},
    {100, {1.0, 1.0, 1.0, 1.0, 1.0, 0.979}},
};

void expect_shape(int ny) {
  using SED_DATA::prof_table;
  for (int i = 1; i <= 120; ++i) {
    for (int j = 1; j <= ny; ++j) {
      ASSERT_GE(prof_table(i, j), 0.414f) << i << "," << j;
      ASSERT_LE(prof_table(i, j), 1.0f) << i << "," << j;
      if (j > 1) {
        ASSERT_LE(prof_table(i, j), prof_table(i, j - 1)) << i << "," << j;  // falls along y
      }
    }
  }
}

}  // namespace

TEST(ProfileTables, ExponentialTableMatchesItsKnownEntries) {
  ProfileTable table(1);
  ASSERT_EQ(SED_DATA::prof_table.size(1), 120);
  ASSERT_EQ(SED_DATA::prof_table.size(2), 100);
  EXPECT_EQ(SED_DATA::prof_ny_exp, 100);
  EXPECT_EQ(SED_DATA::prof_y0_exp, 0.01f);
  EXPECT_EQ(SED_DATA::prof_dy_exp, 1.01f);
  for (const auto& row : kExponential) {
    for (int c = 0; c < 6; ++c) {
      EXPECT_NEAR(SED_DATA::prof_table(row.i, kColumns[c]), row.t[c], 0.02) << row.i << "," << kColumns[c];
    }
  }
  expect_shape(100);
}

TEST(ProfileTables, RouseTableMatchesItsKnownEntries) {
  ProfileTable table(2);
  EXPECT_EQ(SED_DATA::prof_ny_rouse, 100);
  EXPECT_EQ(SED_DATA::prof_y0_rouse, 0.001f);
  EXPECT_EQ(SED_DATA::prof_dy_rouse, 0.05f);
  for (const auto& row : kRouse) {
    for (int c = 0; c < 6; ++c) {
      EXPECT_NEAR(SED_DATA::prof_table(row.i, kColumns[c]), row.t[c], 0.02) << row.i << "," << kColumns[c];
    }
  }
  expect_shape(100);
  // From x = 0.0109 on the Rouse factor is 1 at every Rouse number (rows
  // 109..115 computed, 116..120 by definition).
  for (int i = 109; i <= 120; ++i) {
    for (int j = 1; j <= 100; ++j) {
      ASSERT_EQ(SED_DATA::prof_table(i, j), 1.0f) << i << "," << j;
    }
  }
  for (float x : {0.0109f, 0.011f, 0.05f}) EXPECT_EQ(PROFILE_LOOKUP_ROUSE(x, 3.7f), 1.0f);
}

// The exact factor of the exponential profile (the closed form, evaluated here
// by a fine rule in double precision).
double exact_exponential_factor(double a, double p) {
  const double lo = 30.0 * a;
  const int n = 4000;
  const double step = (1.0 - lo) / n;
  double flux = 0, load = 0;
  for (int k = 0; k <= n; ++k) {
    const double z = k == n ? 1.0 : lo + k * step, w = (k == 0 || k == n) ? 0.5 : 1.0;
    flux += w * std::log(z / a) * std::exp(-p * z);
    load += w * std::exp(-p * z);
  }
  return std::min(flux / load / (std::log(1.0 / a) - 1.0), 1.0);
}

TEST(ProfileTables, ExponentialEntriesLieAtOrBelowTheExactFactor) {
  ProfileTable table(1);
  double largest_gap = 0.0;
  for (int i = 1; i <= 120; i += 7) {
    for (int j = 1; j <= 100; j += 9) {
      const double exact = exact_exponential_factor(i * 1.0e-4, 0.01 + (j - 1) * 1.01);
      const double gap = exact - SED_DATA::prof_table(i, j);
      EXPECT_GE(gap, -1e-6) << i << "," << j;
      largest_gap = std::max(largest_gap, gap);
      if (i >= 50) {
        EXPECT_LT(gap, 0.01) << i << "," << j;  // close from z0/h = 0.005 on
      }
    }
  }
  // Largest at the smallest z0/h and the largest Peclet numbers.
  EXPECT_LT(largest_gap, 0.09);
}

TEST(ProfileTables, LookupOnNodesBetweenNodesAndBeyondTheEdges) {
  ProfileTable table(1);
  const auto& t = SED_DATA::prof_table;
  auto x_of = [](int i) { return SED_DATA::prof_x0 + (i - 1) * SED_DATA::prof_dx; };
  auto y_of = [](int j) { return SED_DATA::prof_y0_exp + (j - 1) * SED_DATA::prof_dy_exp; };
  for (int i : {1, 37, 119, 120}) {
    for (int j : {1, 50, 99, 100}) {
      EXPECT_NEAR(PROFILE_LOOKUP_EXP(x_of(i), y_of(j)), t(i, j), 1e-6) << i << "," << j;
    }
  }
  // Half-way along each axis: the mean of the two nodes.
  EXPECT_NEAR(PROFILE_LOOKUP_EXP(0.5f * (x_of(3) + x_of(4)), y_of(20)), 0.5f * (t(3, 20) + t(4, 20)), 1e-5);
  EXPECT_NEAR(PROFILE_LOOKUP_EXP(x_of(3), 0.5f * (y_of(20) + y_of(21))), 0.5f * (t(3, 20) + t(3, 21)), 1e-5);
  // Outside the table: the nearest edge.
  EXPECT_NEAR(PROFILE_LOOKUP_EXP(1e-6f, y_of(30)), t(1, 30), 1e-6);
  EXPECT_NEAR(PROFILE_LOOKUP_EXP(0.5f, y_of(30)), t(120, 30), 1e-6);
  EXPECT_NEAR(PROFILE_LOOKUP_EXP(x_of(5), 0.0f), t(5, 1), 1e-6);
  EXPECT_NEAR(PROFILE_LOOKUP_EXP(x_of(5), 500.0f), t(5, 100), 1e-6);
  EXPECT_NEAR(PROFILE_LOOKUP_EXP(-1.0f, 1e4f), t(1, 100), 1e-6);
}

// Arguments that are no finite number (a velocity beyond any run makes the
// profile parameter one) read an edge of the table, never beyond it: NaN the
// first node of its axis, an infinity the edge it points to. Both tables.
TEST(ProfileTables, LookupOfNoNumberReadsTheEdge) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (int profile : {1, 2}) {
    SCOPED_TRACE(profile);
    ProfileTable table(profile);
    const auto& t = SED_DATA::prof_table;
    const int ny = t.size(2);
    const auto lookup = [&](float x, float y) {
      return profile == 1 ? PROFILE_LOOKUP_EXP(x, y) : PROFILE_LOOKUP_ROUSE(x, y);
    };
    const float x5 = SED_DATA::prof_x0 + 4 * SED_DATA::prof_dx;
    const float y7 = (profile == 1 ? SED_DATA::prof_y0_exp : SED_DATA::prof_y0_rouse) +
                     6 * (profile == 1 ? SED_DATA::prof_dy_exp : SED_DATA::prof_dy_rouse);
    const struct {
      float x, y, expected;
    } cases[] = {
        {nan, y7, t(1, 7)},    {inf, y7, t(120, 7)}, {-inf, y7, t(1, 7)}, {x5, nan, t(5, 1)},
        {x5, inf, t(5, ny)},   {x5, -inf, t(5, 1)},  {nan, nan, t(1, 1)}, {inf, -inf, t(120, 1)},
        {-inf, inf, t(1, ny)}, {nan, inf, t(1, ny)},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(lookup(c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

TEST(ProfileTables, ParallelLookupsEqualSerialOnes) {
  ProfileTable table(2);
  const int n = 20000;
  std::vector<float> serial(n), parallel(n);
  auto point = [](int k, float& x, float& y) {
    x = 1.3e-4f * float(k % 97);
    y = 0.0511f * float(k % 113);
  };
  for (int k = 0; k < n; ++k) {
    float x, y;
    point(k, x, y);
    serial[k] = PROFILE_LOOKUP_ROUSE(x, y);
  }
#pragma omp parallel for schedule(static)
  for (int k = 0; k < n; ++k) {
    float x, y;
    point(k, x, y);
    parallel[k] = PROFILE_LOOKUP_ROUSE(x, y);
  }
  EXPECT_EQ(serial, parallel);
}

TEST(ProfileTables, ClosedFormStaysWithinItsBounds) {
  for (float a : {1e-4f, 1e-3f, 0.005f, 0.012f}) {
    EXPECT_EQ(PROFILE_FACTOR_EXP(a, 0.01f), 1.0f) << a;
    for (float p : {0.5f, 5.0f, 40.0f, 100.0f}) {
      const float f = PROFILE_FACTOR_EXP(a, p);
      EXPECT_GE(f, 0.1f);
      EXPECT_LE(f, 1.0f);
      // Against the integral of the two profiles by a fine rule.
      const double lo = 30.0 * a, n = 20000, step = (1.0 - lo) / n;
      double flux = 0, load = 0;
      for (int k = 0; k <= n; ++k) {
        const double z = lo + k * step, w = (k == 0 || k == n) ? 0.5 : 1.0;
        flux += w * std::log(z / a) * std::exp(-p * z);
        load += w * std::exp(-p * z);
      }
      const double exact = std::min(flux / load / (std::log(1.0 / a) - 1.0), 1.0);
      EXPECT_NEAR(f, exact, 2e-3) << a << " " << p;
    }
  }
}
