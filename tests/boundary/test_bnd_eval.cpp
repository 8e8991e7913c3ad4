// The forcing at each time on hand-built records: the ramp blend, constituent
// sums with and without nodal terms, series ends, the cap of four points, the
// persistent series hint and its bisection warning, tidal-database levels and
// velocities turned into the grid's axes.
#include <gtest/gtest.h>

#include <cmath>

#include "bnd_step_fixture.h"

using namespace BND_DATA;

namespace {

class BoundaryEval : public qel::test::BoundaryStep {
 protected:
  void SetUp() override {
    BoundaryStep::SetUp();
    still_water(6, 3, 100.0f, 5.0f);
  }
  static void at(float hours, float ramp, float t0 = 0.0f) {
    FLOW_DATA::timehrs = hours;
    FLOW_DATA::ramp = ramp;
    FLOW_DATA::tyear0 = t0;
  }
};

// One M2-like constituent on a two-cell string with level deviations.
tide_bnd_rec& tidal(bool nodal) {
  BND_ADD_TIDAL();
  tide_bnd_rec& r = tide_bnd(n_tide_bnd);
  qel::test::BoundaryStep::set_string(r, {1, 2}, qel::test::south);
  r.nodal = nodal;
  r.nconst = 1;
  r.amplitude = qel::test::BoundaryStep::values({0.8f});
  r.speed = qel::test::BoundaryStep::values({0.5058680f});
  r.phase = qel::test::BoundaryStep::values({0.3f});
  r.nodal_f = qel::test::BoundaryStep::values({1.02f});
  r.eq_arg = qel::test::BoundaryStep::values({1.1f});
  r.phase_lag.allocate(2, 1);
  r.phase_lag(1, 1) = 0.0f;
  r.phase_lag(2, 1) = 0.2f;
  r.offset = 0.25f;
  r.dwse = qel::test::BoundaryStep::values({0.0f, 0.01f});
  r.wse0 = qel::test::BoundaryStep::values({-0.1f, -0.2f});
  r.wse = qel::test::BoundaryStep::zeros(2);
  return r;
}

}  // namespace

TEST_F(BoundaryEval, ConstituentSumsAndTheRamp) {
  tidal(true);
  tidal(false);
  const float t = 7.5f, t0 = 4000.0f;
  for (float r : {0.0f, 0.4f, 1.0f}) {
    at(t, r, t0);
    BND_EVAL();
    for (int i = 1; i <= 2; ++i) {
      const float lag = i == 1 ? 0.0f : 0.2f, dwse = i == 1 ? 0.0f : 0.01f, wse0 = i == 1 ? -0.1f : -0.2f;
      const float nodal = 0.25f + 1.02f * 0.8f * std::cos(0.5058680f * (t + t0) + 1.1f - 0.3f + lag) + dwse;
      const float harmonic = 0.25f + 0.8f * std::cos(0.5058680f * t - 0.3f + lag) + dwse;
      EXPECT_NEAR(tide_bnd(1).wse(i), r * nodal + (1.0f - r) * wse0, 1e-5f) << r << " " << i;
      EXPECT_NEAR(tide_bnd(2).wse(i), r * harmonic + (1.0f - r) * wse0, 1e-5f) << r << " " << i;
    }
  }
  // Without constituents: the offset and the deviation.
  tide_bnd(1).nconst = 0;
  at(t, 0.5f, t0);
  BND_EVAL();
  EXPECT_NEAR(tide_bnd(1).wse(2), 0.5f * (0.25f + 0.01f) + 0.5f * -0.2f, 1e-6f);
}

TEST_F(BoundaryEval, SeriesEndsPointCapAndFluxes) {
  BND_ADD_WSE();
  wse_bnd_rec& w = wse_bnd(1);
  set_string(w, {1, 2, 3}, qel::test::south);
  // Levels t^4 at t = 0..5 h: a cubic through four of them differs from t^4.
  w.ntimes = 6;
  w.times = values({0, 1, 2, 3, 4, 5});
  w.values = values({0, 1, 16, 81, 256, 625});
  w.offset = 0.5f;
  w.dwse = values({0.0f, 0.1f, 0.2f});
  w.wse0 = zeros(3);
  w.wse = zeros(3);
  BND_ADD_FLUX();
  flux_bnd(1).flux_type = 1;
  flux_bnd(1).qconst = 40.0f;
  BND_ADD_FLUX();
  flux_bnd_rec& q = flux_bnd(2);
  q.flux_type = 2;
  q.ntimes = 2;
  q.times = values({1.0f, 3.0f});
  q.values = values({10.0f, 30.0f});

  struct Case {
    float t;
    float level;  // series value
    float flow;   // series flow
  };
  // Before the first time the first value, after the last the last.
  for (const Case& c : {Case{-2.0f, 0.0f, 10.0f}, Case{9.0f, 625.0f, 30.0f}, Case{2.0f, 16.0f, 20.0f}}) {
    w.itime = 1;
    q.itime = 1;
    at(c.t, 0.5f);
    BND_EVAL();
    EXPECT_NEAR(w.wse(3), 0.5f * (c.level + 0.5f + 0.2f), 1e-4f) << c.t;
    EXPECT_NEAR(flux_bnd(1).qcur, 20.0f, 1e-6f);
    EXPECT_NEAR(q.qcur, 0.5f * c.flow, 1e-5f) << c.t;
  }
  // Order 5 interpolates as order 3 (four points at most), not exactly.
  at(2.5f, 1.0f);
  w.interp_order = 3;
  w.itime = 1;
  BND_EVAL();
  const float cubic = w.wse(1);
  w.interp_order = 5;
  w.itime = 1;
  BND_EVAL();
  EXPECT_EQ(w.wse(1), cubic);
  EXPECT_GT(std::fabs(cubic - (39.0625f + 0.5f)), 0.1f);
  // Without a series, the constant level.
  w.ntimes = 0;
  w.wse_const = 1.5f;
  BND_EVAL();
  EXPECT_NEAR(w.wse(2), 1.5f + 0.5f + 0.1f, 1e-6f);
}

// The series position stays in the record; a step back before the window
// found last writes the two warning lines and still gives the earlier value.
TEST_F(BoundaryEval, SeriesHintPersists) {
  BND_ADD_MULTI_WSEVEL();
  mwsevel_bnd_rec& r = mwsevel_bnd(1);
  set_string(r, {1, 2}, qel::test::south);
  r.ntimes = r.vel_ntimes = 5;
  r.times = r.vel_times = values({0, 1, 2, 3, 4});
  r.interp_order = r.vel_interp_order = 1;
  r.values.allocate(5, 2);
  r.u_values.allocate(5, 2);
  r.v_values.allocate(5, 2);
  for (int t = 1; t <= 5; ++t)
    for (int c = 1; c <= 2; ++c) {
      r.values(t, c) = static_cast<float>(t - 1) + c;
      r.u_values(t, c) = 0.1f * static_cast<float>(t);
      r.v_values(t, c) = -0.1f * static_cast<float>(t);
    }
  for (auto* a : {&r.wse, &r.wse0, &r.ubnd, &r.ubnd0, &r.vbnd, &r.vbnd0}) *a = zeros(2);
  at(3.5f, 1.0f);
  BND_EVAL();
  EXPECT_EQ(r.itime, 4);
  EXPECT_EQ(r.vel_itime, 4);
  EXPECT_NEAR(r.wse(2), 5.5f, 1e-6f);
  EXPECT_NEAR(r.ubnd(1), 0.45f, 1e-6f);
  EXPECT_NEAR(r.vbnd(2), -0.45f, 1e-6f);
  EXPECT_EQ(console.text().find("plagr_fit"), std::string::npos);
  // A repeated step moved back into an earlier interval.
  at(1.5f, 1.0f);
  BND_EVAL();
  EXPECT_NEAR(r.wse(1), 2.5f, 1e-6f);
  EXPECT_EQ(r.itime, 2);
  EXPECT_NE(console.text().find(" WARNING: Problem calculating starting location in plagr_fit\n"
                                "   Using Bisection search\n"),
            std::string::npos)
      << console.text();
}

// Tidal-database boundaries: the offset alone without constituents, and
// velocities summed east and north, then turned into the grid's axes.
TEST_F(BoundaryEval, DatabaseLevelsAndVelocities) {
  BND_ADD_TDB_WSE();
  tdb_wse_bnd_rec& l = tdb_wse_bnd(1);
  set_string(l, {1, 2}, qel::test::south);
  l.offset = 0.3f;
  l.wse0 = values({1.0f, 2.0f});
  l.wse = zeros(2);
  BND_ADD_TDB_WSEVEL();
  tdb_wsevel_bnd_rec& v = tdb_wsevel_bnd(1);
  set_string(v, {6}, qel::test::east);
  v.ndb = 1;
  v.speed = values({0.5f});
  v.nodal_f = values({1.1f});
  v.eq_arg = values({0.2f});
  v.db_amp.allocate(1, 1);
  v.db_phase.allocate(1, 1);
  v.db_u_amp.allocate(1, 1);
  v.db_u_phase.allocate(1, 1);
  v.db_v_amp.allocate(1, 1);
  v.db_v_phase.allocate(1, 1);
  v.db_amp(1, 1) = 0.7f;
  v.db_phase(1, 1) = 0.1f;
  v.db_u_amp(1, 1) = 1.0f;
  v.db_u_phase(1, 1) = 0.0f;
  v.db_v_amp(1, 1) = 0.0f;
  v.db_v_phase(1, 1) = 0.0f;
  for (auto* a : {&v.wse, &v.wse0, &v.ubnd, &v.ubnd0, &v.vbnd, &v.vbnd0}) *a = zeros(1);
  // At t + t0 with 0.5 (t + t0) + 0.2 = 2 pi the u component sums to 1.1.
  const float t0 = 100.0f, t = (2.0f * 3.14159265f - 0.2f) / 0.5f - t0;
  for (float angle : {0.0f, 90.0f}) {
    v.grid_rad = angle * 0.017453292f;
    at(t, 0.6f, t0);
    BND_EVAL();
    EXPECT_NEAR(l.wse(2), 0.6f * 0.3f + 0.4f * 2.0f, 1e-6f);
    EXPECT_NEAR(v.wse(1), 0.6f * (1.1f * 0.7f * std::cos(2.0f * 3.14159265f - 0.1f)), 1e-5f);
    // (1.1, 0) east/north; turned by 90 degrees it is (0, -1.1) in the grid's axes.
    EXPECT_NEAR(v.ubnd(1), angle == 0.0f ? 0.66f : 0.0f, 1e-5f) << angle;
    EXPECT_NEAR(v.vbnd(1), angle == 0.0f ? 0.0f : -0.66f, 1e-5f) << angle;
  }
}
