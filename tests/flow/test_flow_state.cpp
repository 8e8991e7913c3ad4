// The hydrodynamic settings' defaults and the allocation and release of the
// flow arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "flow/flow.h"

namespace {

// Every setting with a default, scrambled before FLOW_DEFAULTS so that a
// default it forgets to set shows.
struct FloatDefault {
  const char* name;
  // Points at the FLOW_DATA variable itself, so one table row serves both to scramble the setting
  // and to read it back.
  float* value;
  // Compared with EXPECT_EQ, without a tolerance, so the default must be exactly this float.
  float expected;
};
struct IntDefault {
  const char* name;
  int* value;
  int expected;
};
struct BoolDefault {
  const char* name;
  bool* value;
  bool expected;
};

}  // namespace

// Works in three passes over the tables: put a wrong value in each setting, call FLOW_DEFAULTS,
// then compare. A setting missing from the tables is not covered, so a new default needs its own
// row here. The small per-equation arrays are checked separately at the end.
TEST(FlowDefaults, EverySettingTakesItsDefault) {
  using namespace FLOW_DATA;
  const std::vector<FloatDefault> reals = {
      {"rho_water", &rho_water, 1025.0f},      {"temp_water", &temp_water, 15.0f},
      {"visc_kin", &visc_kin, 1.1812e-6f},     {"sal_water", &sal_water, 35.0f},
      {"mindep", &mindep, 0.05f},              {"drydep", &drydep, 0.05f},
      {"drydep1", &drydep1, 0.25f},            {"drydep2", &drydep2, 0.1f},
      {"visc_const", &visc_const, 1e-6f},      {"visc_cbot", &visc_cbot, 0.0667f},
      {"visc_chor", &visc_chor, 0.2f},         {"visc_cwave", &visc_cwave, 0.5f},
      {"visc_cbrk", &visc_cbrk, 0.1f},         {"visc_max", &visc_max, 20.0f},
      {"fcor0", &fcor0, 0.0f},                 {"impl_weight", &impl_weight, -1.0f},
      {"pres_relax", &pres_relax, 1.0f},       {"pcorr_fac", &pcorr_fac, 0.2f},
      {"sor_omega", &sor_omega, 1.8f},         {"pres_max_res", &pres_max_res, 0.001f},
      {"pres_target_res", &pres_target_res, 1e-4f}, {"pres_min_res", &pres_min_res, 1e-8f},
      {"vel_max_res", &vel_max_res, 0.01f},    {"vel_target_res", &vel_target_res, 0.001f},
      {"vel_min_res", &vel_min_res, 1e-7f},    {"pres_ratio_max", &pres_ratio_max, 0.5f},
      {"vel_ratio_max", &vel_ratio_max, 1.0f}, {"wse_max", &wse_max, 196.2f},
      {"vel_max", &vel_max, 10.0f},            {"tstart", &tstart, 0.0f},
      {"ramp", &ramp, 0.0f},                   {"rampdur", &rampdur, 0.0f},
  };
  const std::vector<IntDefault> ints = {
      {"eos_mode", &eos_mode, 2},     {"visc_mode", &visc_mode, 2},   {"turb_model", &turb_model, 5},
      {"coriolis_mode", &coriolis_mode, 1}, {"sol_scheme", &sol_scheme, 0}, {"tscheme", &tscheme, 1},
      {"adv_scheme", &adv_scheme, 4}, {"expl_order", &expl_order, 1}, {"riemann", &riemann, 2},
      {"maxiter", &maxiter, 0},       {"maxiter_set", &maxiter_set, 0}, {"nprint", &nprint, 10},
      {"nthreads", &nthreads, 1},     {"make_flow_1d", &make_flow_1d, 0}, {"spinup_iter", &spinup_iter, 0},
      {"nramp", &nramp, 0},           {"nreport", &nreport, 20},
  };
  const std::vector<BoolDefault> switches = {
      {"ponding_on", &ponding_on, false},     {"narrow_on", &narrow_on, false},
      {"wave_flux_on", &wave_flux_on, false}, {"roller_flux_on", &roller_flux_on, false},
      {"volcorr_on", &volcorr_on, false},     {"water_balance_on", &water_balance_on, false},
      {"crossdiff_on", &crossdiff_on, false}, {"skew_corr", &skew_corr, true},
      {"predcorr_on", &predcorr_on, false},   {"debug_mode", &debug_mode, false},
      {"dt_reduce_on", &dt_reduce_on, true},
  };
  // 123 serves as the wrong value because no row of the real or integer table expects it; a row
  // that did would pass even if its default were never set.
  for (const auto& d : reals) *d.value = 123.0f;
  for (const auto& d : ints) *d.value = 123;
  // A switch has no third value to act as a marker, so each starts at the opposite of its default:
  // skew_corr and dt_reduce_on at false, the others at true.
  for (const auto& d : switches) *d.value = !d.expected;

  FLOW_DEFAULTS();

  for (const auto& d : reals) EXPECT_EQ(*d.value, d.expected) << d.name;
  for (const auto& d : ints) EXPECT_EQ(*d.value, d.expected) << d.name;
  for (const auto& d : switches) EXPECT_EQ(*d.value, d.expected) << d.name;
  // An ASSERT, since the lines below index entries 1 to 5; with another size the test ends here
  // instead of reading outside the array.
  ASSERT_EQ(relax.size(), 5);
  EXPECT_EQ(relax(1), 1.0f);
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(relax(k), 0.8f) << k;
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(niter_set(k), 0) << k;
    EXPECT_EQ(resnorm(k), 0.0f) << k;
  }
}

// Which arrays exist after the allocation, by scheme, turbulence model and
// water balance; the wet flags start at 1, everything else at 0.
TEST(FlowArrays, AllocationFollowsTheSettings) {
  // The first fields are the settings to apply, the last three the optional arrays expected to
  // exist under them.
  struct Case {
    std::string name;
    int tscheme, turb_model;
    bool water_balance;
    bool three_level, dwall, hwb0;
  };
  // Each row after the first changes one setting of the first row, so an extra array can be traced
  // to that setting alone.
  const std::vector<Case> cases = {
      {"defaults", 1, 5, false, false, false, false},
      {"three-level", 2, 5, false, true, false, false},
      {"mixing length", 1, 4, false, false, true, false},
      {"water balance", 1, 5, true, false, false, true},
  };
  // The sizes are set by hand, without a grid: 6 cells and 4 faces per cell. They must be in place
  // before the allocation, which takes its dimensions from them.
  GRID_DATA::ncellsd = 6;
  GRID_DATA::nmaxfaces = 4;
  for (const auto& c : cases) {
    using namespace FLOW_DATA;
    // Defaults come first, as they would overwrite the row's own tscheme, turb_model and
    // water_balance_on.
    FLOW_DEFAULTS();
    tscheme = c.tscheme;
    turb_model = c.turb_model;
    water_balance_on = c.water_balance;
    // Start the totals away from zero, so that the zero sum expected in the water balance row must
    // come from the allocation.
    wb_storage = wb_efflux = 5.0f;
    ALLOCATE_FLOW_ARRAYS();
    EXPECT_EQ(iwet.size(), 6) << c.name;
    EXPECT_EQ(flux.size(1), 4) << c.name;
    EXPECT_EQ(flux.size(2), 6) << c.name;
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(iwet(i), 1) << c.name;
      EXPECT_EQ(iwet1(i), 1) << c.name;
      EXPECT_EQ(idrynb(i), 0) << c.name;
      EXPECT_EQ(p(i), 0.0f) << c.name;
    }
    EXPECT_TRUE(acoef.allocated() && pp.allocated() && resv.allocated()) << c.name;
    EXPECT_EQ(u2.allocated() && h2.allocated(), c.three_level) << c.name;
    EXPECT_EQ(dwall.allocated(), c.dwall) << c.name;
    if (c.dwall) {
      // Unlike the arrays that start at 0, dwall starts at a large value; the last cell is read to
      // show the fill reaches the end.
      EXPECT_EQ(dwall(6), 1.0e8f) << c.name;
    }
    EXPECT_EQ(hwb0.allocated(), c.hwb0) << c.name;
    if (c.hwb0) {
      EXPECT_EQ(wb_storage + wb_efflux, 0.0f) << c.name;
    }
    EXPECT_TRUE(us.allocated() && vs.allocated() && visk.allocated()) << c.name;

    RELEASE_FLOW_ARRAYS();
    // The flags are joined with "or", so a single array left allocated fails the check.
    EXPECT_FALSE(iwet.allocated() || flux.allocated() || pp.allocated() || vis.allocated()) << c.name;
    EXPECT_FALSE(u2.allocated()) << c.name;
    EXPECT_FALSE(dwall.allocated()) << c.name;
    // Kept to the end of the process.
    EXPECT_TRUE(us.allocated()) << c.name;
    // Frees hwb0 here so that none is left for the next row, or for later tests in the same
    // process; in rows without a water balance there is nothing allocated to free.
    hwb0.deallocate();
    water_balance_on = false;
  }
}
