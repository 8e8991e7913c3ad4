// The wind drag law and the wind-profile factor.
#include <gtest/gtest.h>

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
