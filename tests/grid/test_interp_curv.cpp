// Appliers of curvilinear-grid records: which node values count (undefined
// value, strict bounds, both vector components), the fill value, and the
// equality of serial and parallel loops.
#include <gtest/gtest.h>
#include <omp.h>

#include <random>
#include <vector>

#include "grid/interp_curv.h"

using qel::Array1;
using qel::Array2;
using qel::Array3;

namespace {

constexpr float kUndef = -99.0f, kLo = -100.0f, kHi = 100.0f, kFill = -9999.0f;

// Records for targets on a 3 x 3 node grid.
struct Record {
  Array2<int> ind;
  Array3<float> w;
  explicit Record(int n) : ind(2, n), w(2, 2, n) {}
  void set(int t, int i, int j, float w11, float w21, float w12, float w22) {
    ind(1, t) = i;
    ind(2, t) = j;
    w(1, 1, t) = w11;
    w(2, 1, t) = w21;
    w(1, 2, t) = w12;
    w(2, 2, t) = w22;
  }
};

}  // namespace

TEST(InterpCurv, ScalarTargetsFromTheNodeValuesThatCount) {
  struct Case {
    const char* what;
    float v11, v21, v12, v22;  // nodes (1,1), (2,1), (1,2), (2,2) of cell (1, 1)
    float expect;
  };
  const std::vector<Case> table = {
      {"all valid", 1, 2, 3, 4, 0.1f * 1 + 0.2f * 2 + 0.3f * 3 + 0.4f * 4},
      {"undefined within 0.001", -99.0005f, 2, 3, 4, (0.2f * 2 + 0.3f * 3 + 0.4f * 4) / 0.9f},
      {"0.002 from undefined counts", -99.002f, 2, 3, 4, 0.1f * -99.002f + 0.2f * 2 + 0.3f * 3 + 0.4f * 4},
      {"equal to the upper bound", 1, 100, 3, 4, (0.1f * 1 + 0.3f * 3 + 0.4f * 4) / 0.8f},
      {"equal to the lower bound", 1, 2, -100, 4, (0.1f * 1 + 0.2f * 2 + 0.4f * 4) / 0.7f},
      {"all invalid", kUndef, 100, -100, 200, kFill},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    Array2<float> phi(3, 3);
    phi.fill(50.0f);
    phi(1, 1) = c.v11;
    phi(2, 1) = c.v21;
    phi(1, 2) = c.v12;
    phi(2, 2) = c.v22;
    Record r(3);
    r.set(1, 1, 1, 0.1f, 0.2f, 0.3f, 0.4f);
    r.set(2, 0, 0, 1, 0, 0, 0);     // no sources
    r.set(3, 2, 2, 1, 0, 0, 0);     // weight on node (2, 2) alone
    Array1<float> out(3);
    out.fill(7.0f);
    INTERP_SCAL_CURV2TEL(3, 3, 3, 3, r.ind, r.w, kUndef, kLo, kHi, kFill, phi, out);
    EXPECT_FLOAT_EQ(out(1), c.expect);
    EXPECT_EQ(out(2), kFill);
    const bool v22_counts = c.v22 > kLo && c.v22 < kHi;
    EXPECT_EQ(out(3), v22_counts ? c.v22 : kFill);
  }
}

TEST(InterpCurv, VectorNodeCountsOnlyWhenBothComponentsAreValid) {
  Array2<float> u(2, 2), v(2, 2);
  u.fill(1.0f);
  v.fill(2.0f);
  u(1, 1) = 10.0f;
  v(1, 1) = kUndef;  // only u valid at (1, 1): the node is left out
  u(2, 2) = 150.0f;  // out of range at (2, 2)
  Record r(2);
  r.set(1, 1, 1, 0.25f, 0.25f, 0.25f, 0.25f);
  r.set(2, 1, 1, 0.5f, 0.0f, 0.0f, 0.5f);  // both weighted nodes invalid
  Array1<float> uo(2), vo(2);
  INTERP_VEC_CURV2TEL(2, 2, 2, 2, r.ind, r.w, kUndef, kLo, kHi, kFill, u, v, uo, vo);
  EXPECT_FLOAT_EQ(uo(1), 1.0f);
  EXPECT_FLOAT_EQ(vo(1), 2.0f);
  EXPECT_EQ(uo(2), kFill);
  EXPECT_EQ(vo(2), kFill);

  // The point form: vector with the optional pair, scalar without.
  Array1<float> o1(2), o2(2);
  INTERP_CURV2PTS(2, 2, 2, r.ind, r.w, kUndef, kLo, kHi, kFill, u, o1, &v, &o2);
  EXPECT_EQ(o1.storage(), uo.storage());
  EXPECT_EQ(o2.storage(), vo.storage());
  INTERP_CURV2PTS(2, 2, 2, r.ind, r.w, kUndef, kLo, kHi, kFill, u, o1);
  EXPECT_FLOAT_EQ(o1(1), (0.25f * 10.0f + 0.5f) / 0.75f);  // u alone: (1, 1) counts again, (2, 2) not
}

// A record that does not fit the grid (a corner beyond the last node, or a
// negative index) takes no value from outside the field.
TEST(InterpCurv, CornersOutsideTheGridAreNoSources) {
  Array2<float> u(3, 3), v(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      u(i, j) = static_cast<float>(10 * i + j);
      v(i, j) = -u(i, j);
    }
  Record r(3);
  r.set(1, 3, 3, 0.5f, 0.2f, 0.2f, 0.1f);   // only node (3, 3) exists
  r.set(2, -1, 2, 0.25f, 0.25f, 0.25f, 0.25f);  // nodes (-1..0, 2..3): none exists
  r.set(3, 2, 3, 0.5f, 0.5f, 0.0f, 0.0f);   // nodes (2, 3), (3, 3); row 4 missing
  Array1<float> s(3), uo(3), vo(3);
  INTERP_SCAL_CURV2TEL(3, 3, 3, 3, r.ind, r.w, kUndef, kLo, kHi, kFill, u, s);
  INTERP_VEC_CURV2TEL(3, 3, 3, 3, r.ind, r.w, kUndef, kLo, kHi, kFill, u, v, uo, vo);
  EXPECT_FLOAT_EQ(s(1), 33.0f);
  EXPECT_EQ(s(2), kFill);
  EXPECT_FLOAT_EQ(s(3), 28.0f);
  EXPECT_FLOAT_EQ(uo(1), 33.0f);
  EXPECT_FLOAT_EQ(vo(1), -33.0f);
  EXPECT_EQ(uo(2), kFill);
  EXPECT_EQ(vo(2), kFill);
}

TEST(InterpCurv, SerialAndParallelAgreeExactly) {
  const int ni = 30, nj = 20, n = 5000;
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> val(-120.0f, 120.0f), wt(0.0f, 1.0f);
  std::uniform_int_distribution<int> ci(0, ni - 1), cj(0, nj - 1);
  Array2<float> u(ni, nj), v(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      u(i, j) = val(gen);
      v(i, j) = val(gen);
    }
  Record r(n);
  for (int t = 1; t <= n; ++t) {
    const int i = ci(gen), j = cj(gen);
    r.set(t, i, i == 0 ? 0 : j, wt(gen), wt(gen), wt(gen), wt(gen));
  }
  const int saved = omp_get_max_threads();
  std::vector<std::vector<float>> res;
  for (const int threads : {1, 4}) {
    omp_set_num_threads(threads);
    Array1<float> s(n), uo(n), vo(n);
    INTERP_SCAL_CURV2TEL(ni, nj, n, n, r.ind, r.w, kUndef, kLo, kHi, kFill, u, s);
    INTERP_VEC_CURV2TEL(ni, nj, n, n, r.ind, r.w, kUndef, kLo, kHi, kFill, u, v, uo, vo);
    res.push_back(s.storage());
    res.push_back(vo.storage());
  }
  omp_set_num_threads(saved);
  EXPECT_EQ(res[0], res[2]);
  EXPECT_EQ(res[1], res[3]);
}
