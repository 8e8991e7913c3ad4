// The wind drag law and the wind-profile factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MET_DATA.h"
#include "met/wind_drag.h"

TEST(WindDrag, DragCoefficientOfBothBranches) {
  MET_DATA::wind_drag_k = 0.4f;
  struct Case {
    float w;
    double cd;
  };
  // (0.4 / (14.56 - 2 ln w))^2 up to 30 m/s, max(0.00386 - 4e-5 w, 0.0015) above.
  for (const Case c : {Case{0.0f, 2.8317e-4}, Case{0.01f, 2.8317e-4}, Case{1.0f, 7.54750e-4}, Case{10.0f, 1.61455e-3},
                       Case{20.0f, 2.17926e-3}, Case{30.0f, 2.65869e-3}, Case{40.0f, 2.26e-3}, Case{59.0f, 1.5e-3},
                       Case{100.0f, 1.5e-3}}) {
    EXPECT_NEAR(WIND_DRAG_CD(c.w), c.cd, 2e-4 * c.cd) << c.w;
  }
  // A larger drag parameter scales the logarithmic branch only.
  MET_DATA::wind_drag_k = 0.8f;
  EXPECT_NEAR(WIND_DRAG_CD(10.0f), 4.0 * 1.61455e-3, 2e-4 * 4.0 * 1.61455e-3);
  EXPECT_NEAR(WIND_DRAG_CD(40.0f), 2.26e-3, 1e-9);
  MET_DATA::wind_drag_k = 0.4f;
}

TEST(WindDrag, ProfileFactor) {
  MET_DATA::wind_drag_k = 0.4f;
  // exp(1 - 0.4 / sqrt(Cd(10))) for a wind of 10 m/s in any direction.
  EXPECT_NEAR(WIND_PROFILE_FACTOR(6.0f, -8.0f), std::exp(1.0 - 0.4 / std::sqrt(1.61455e-3)), 2e-8);
  EXPECT_NEAR(WIND_PROFILE_FACTOR(6.0f, -8.0f), 1.29e-4, 0.01e-4);
  // The 0.4 of the factor is a literal: it does not follow the drag parameter.
  MET_DATA::wind_drag_k = 0.8f;
  EXPECT_NEAR(WIND_PROFILE_FACTOR(10.0f, 0.0f), std::exp(1.0 - 0.4 / std::sqrt(4.0 * 1.61455e-3)), 1e-6);
  MET_DATA::wind_drag_k = 0.4f;
}

TEST(WindDrag, LogProfileDragCoefficient) {
  struct Case {
    float w, z;
  };
  // The floors: z below 0.001 counts as 0.001, w below 0.01 as 0.01.
  for (const Case c : {Case{10.0f, 1.0f}, Case{5.0f, 0.1f}, Case{20.0f, 2.0f}, Case{0.0f, 0.0f}, Case{0.005f, 1e-5f}}) {
    const double w = std::max(c.w, 0.01f), z = std::max(c.z, 0.001f);
    const double expected = std::pow(0.4 / (16.11 - 0.5 * std::log(z) - 2.48 * std::log(w)), 2);
    EXPECT_NEAR(WIND_DRAG_LOGPROFILE(c.w, c.z), expected, 1e-5 * expected) << c.w << " " << c.z;
  }
  // 10 m/s at z = 1: (0.4 / (16.11 - 2.48 ln 10))^2 = (0.4 / 10.39957)^2.
  EXPECT_NEAR(WIND_DRAG_LOGPROFILE(10.0f, 1.0f), 1.47941e-3, 1e-8);
}

TEST(WindDrag, LinearRampValue) {
  struct Case {
    float x, expected;
  };
  // From (2, 10) to (6, 30).
  for (const Case c : {Case{0.0f, 10.0f}, Case{2.0f, 10.0f}, Case{3.0f, 15.0f}, Case{5.0f, 25.0f}, Case{6.0f, 30.0f},
                       Case{9.0f, 30.0f}})
    EXPECT_FLOAT_EQ(LINEAR_RAMP_VALUE(c.x, 2.0f, 6.0f, 10.0f, 30.0f), c.expected) << c.x;
  // A step where both ends meet: no division by a zero width.
  EXPECT_EQ(LINEAR_RAMP_VALUE(1.0f, 1.0f, 1.0f, 0.0f, 5.0f), 0.0f);
  EXPECT_EQ(LINEAR_RAMP_VALUE(1.5f, 1.0f, 1.0f, 0.0f, 5.0f), 5.0f);
}
