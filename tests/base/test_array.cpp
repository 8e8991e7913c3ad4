// The array template: 1-based indexing, first index fastest, other lower bounds.
#include <gtest/gtest.h>

#include "qel_array.h"

TEST(Array, TwoDimensionalFirstIndexRunsFastest) {
  qel::Array2<float> acoef(4, 3);
  // Each value spells its own indices, so a raw offset of (k - 1) + 4 * (i - 1) can be checked:
  // offset 4 is k = 1, i = 2, hence 21.
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 4; ++k) acoef(k, i) = static_cast<float>(10 * i + k);
  EXPECT_EQ(acoef.data()[0], 11.0f);
  EXPECT_EQ(acoef.data()[1], 12.0f);
  EXPECT_EQ(acoef.data()[4], 21.0f);
  // The column is indexed from 0, so [3] is k = 4.
  EXPECT_EQ(acoef.column(3)[3], 34.0f);
  EXPECT_EQ(acoef.size(1), 4);
  EXPECT_EQ(acoef.size(2), 3);
}

TEST(Array, LowerBoundsAndGrowthKeepRecords) {
  qel::Array1<int> a(0, 4);
  for (int i = 0; i <= 4; ++i) a(i) = i * i;
  EXPECT_EQ(a.lbound(), 0);
  EXPECT_EQ(a.size(), 5);
  EXPECT_EQ(a.data()[4], 16);
  qel::Array1<double> r;
  EXPECT_FALSE(r.allocated());
  r.allocate(2);
  r(1) = 1.5;
  r(2) = 2.5;
  // Growing from 2 to 3 must keep both values and zero the added one.
  r.resize_keep(3);
  EXPECT_EQ(r(1), 1.5);
  EXPECT_EQ(r(2), 2.5);
  EXPECT_EQ(r(3), 0.0);
  qel::Array3<int> c(2, 3, 4);
  c(2, 3, 4) = 7;
  EXPECT_EQ(c.data()[2 * 3 * 4 - 1], 7);
  c(2, 1, 1) = 5;
  EXPECT_EQ(c.data()[1], 5);
}
