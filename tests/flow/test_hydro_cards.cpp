// The hydrodynamic cards: every keyword and synonym sets its setting in its
// value form (number with unit, ON/OFF, date, integer, real, word, file
// name), with the clamps and transformations of the cards; words match
// exactly; refused and unreadable values end the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "RUN_DATA.h"
#include "SOLVER_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "base/text_list.h"
#include "flow/flow.h"
#include "solver/solve.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;
using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// Puts `text` on the card unit and offers its first word to READ_HYDRO_CARD,
// as the card-file loop does; returns the found flag.
bool offer_first_card(const std::string& text) {
  // card_unit() hands back a reference to one shared unit, so the text put on it here is what
  // READ_HYDRO_CARD reads afterwards, without the unit being passed to it.
  qel::text::LineFile& unit = qel::card_unit();
  unit.open_text(text, "bay.qelcards");
  std::string word;
  // Taking the keyword off the line first leaves the unit just behind it, where the card's own
  // value stands.
  qel::text::read_list(unit, word);
  bool found = false;
  // One call handles one card. Later lines of the text stay unread, which the two-line cases below
  // depend on.
  READ_HYDRO_CARD(qel::card_word(word), found);
  return found;
}

// Fractional day number counted from 30 December 1899, from the civil
// calendar of the standard library.
double day_number(int year, unsigned month, unsigned day, double hours) {
  using namespace std::chrono;
  // Going through sys_days lets the library count leap years and month lengths, so the expected
  // day number does not lean on the calendar code under test.
  const sys_days date{std::chrono::year{year} / month / day};
  // With this origin 30 December 1899 is day 0 and 1 January 1900 is day 2.
  const sys_days origin{std::chrono::year{1899} / 12 / 30};
  // The difference of two sys_days is a whole number of days; the time of day is added as a
  // fraction, so 06:00 adds 0.25.
  return static_cast<double>((date - origin).count()) + hours / 24.0;
}

// The settings are globals shared by the whole test program. The fixture therefore resets them
// before a test, the loops reset them again through fresh() before each case, and TearDown puts
// the defaults back for tests that follow.
class HydroCardsTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // Runs while diag and console are still alive, since members of the fixture are destroyed after
  // TearDown. The two paths are emptied because fresh() had pointed them at the made-up run
  // directory.
  void TearDown() override {
    qel::card_unit().close();
    RUN_DATA::flow_path.clear();
    RUN_DATA::params_file.clear();
    FLOW_DEFAULTS();
    SOLVER_DEFAULTS();
  }
  // Static because it touches globals and no fixture member. The defaults come first, then the
  // start date, time step and durations are zeroed on top of them, so a value left by the previous
  // case cannot pass for one set by the card being tested.
  static void fresh() {
    FLOW_DEFAULTS();
    SOLVER_DEFAULTS();
    for (int& d : start_date) d = 0;
    startjdate = starthrs = 0.0;
    start_hoy = 0.0f;
    dt = dt0 = dtprev = duration = tstop = 0.0f;
    // The directory put before a bare file name: PARAMS_FILE bay2_mp.h5 must become
    // /runs/bay/bay2_mp.h5, while data/bay2_mp.h5, which has a directory of its own, is kept as
    // written.
    RUN_DATA::flow_path = "/runs/bay/";
    RUN_DATA::params_file = "/runs/bay/bay_mp.h5";
  }
  // Both members exist before SetUp and gather text over a whole test, not over one case, which is
  // why the loops remember a position in the console text.
  DiagFileScope diag;
  ConsoleCapture console;
};

// One row of the card table. The callbacks need no captures because the settings they read and
// write are globals.
struct Case {
  std::string line;
  // Runs right after the card is offered, with the settings as the card left them. It may offer
  // another card itself to test how two cards work together.
  std::function<void()> check;
  std::string warning;  // a text the console must show ("" for no warning at all)
  // Runs after fresh() and before the card. It gives a setting a value other than the expected
  // one, or one that must survive a refused word; rows that can start from the defaults leave it
  // out.
  std::function<void()> before = [] {};
};

// Checks the six date fields and the three times derived from them. For 2009-02-01 06:00:00 the
// day number is 39845.25, starthrs is 956286 and start_hoy is 750, that is 31.25 days of 24 hours.
void expect_start(int y, int mo, int d, int h, int mi, int s) {
  EXPECT_EQ(start_date[0], y);
  EXPECT_EQ(start_date[1], mo);
  EXPECT_EQ(start_date[2], d);
  EXPECT_EQ(start_date[3], h);
  EXPECT_EQ(start_date[4], mi);
  EXPECT_EQ(start_date[5], s);
  // The divisors are floating point, so minutes and seconds are not lost to integer division:
  // 08:30:15 gives 8 + 0.5 + 0.00417 = 8.50417 hours.
  const double hours = h + mi / 60.0 + s / 3600.0;
  const double jd = day_number(y, static_cast<unsigned>(mo), static_cast<unsigned>(d), hours);
  // A tolerance of 1e-9 day is under a tenth of a millisecond, far finer than the one-second
  // resolution of the cards.
  EXPECT_NEAR(startjdate, jd, 1e-9);
  EXPECT_NEAR(starthrs, 24.0 * jd, 1e-6);
  // Hours are counted from midnight on 1 January of the start year, so that moment is 0 and not
  // 24. The wider tolerance leaves room for single precision, whose neighbouring values lie about
  // 0.001 apart near the end of a year, around 8784 hours.
  EXPECT_NEAR(start_hoy, 24.0 * (jd - day_number(y, 1, 1, 0.0)), 1e-3);
}

}  // namespace

// The rows are independent of each other and may be reordered, as the settings are reset before
// each one. A new synonym needs a row of its own, which also checks that the word is registered.
TEST_F(HydroCardsTest, EveryKeywordSetsItsSetting) {
  const Case cases[] = {
      // Water properties, depths, wetting and drying.
      {"PARAMS_FILE bay2_mp.h5", [] { EXPECT_EQ(RUN_DATA::params_file, "/runs/bay/bay2_mp.h5"); }, ""},
      {"PARAMS_FILE data/bay2_mp.h5", [] { EXPECT_EQ(RUN_DATA::params_file, "data/bay2_mp.h5"); }, ""},
      {"2D_MODE", [] {}, ""},
      {"WATER_DENSITY 1020",
       [] {
         // A number in the card's own unit is compared exactly with the float literal of the same
         // digits. Rows with a unit conversion mostly allow a small tolerance, as for 68 F, which
         // is (68 - 32) x 5 / 9 = 20 deg C.
         EXPECT_EQ(rho_water, 1020.0f);
         // Giving a density must also switch eos_mode to 0; otherwise the mode would still ask for
         // a computed density although the card gave one.
         EXPECT_EQ(eos_mode, 0);
       },
       ""},
      {"WATER_TEMPERATURE 20", [] { EXPECT_EQ(temp_water, 20.0f); }, ""},
      {"WATER_TEMPERATURE 68 F", [] { EXPECT_NEAR(temp_water, 20.0f, 1e-4f); }, ""},
      {"WATER_VISCOSITY_KINEMATIC 1.3e-6",
       [] {
         EXPECT_EQ(visc_kin, 1.3e-6f);
         // The same rule as for the density: a viscosity given on a card brings its mode to 0
         // along with the value.
         EXPECT_EQ(visc_mode, 0);
       },
       ""},
      {"WATER_KINMATIC_VISCOSITY 1.0e-6", [] { EXPECT_EQ(visc_kin, 1.0e-6f); }, ""},
      {"MIN_DEPTH 0.1", [] { EXPECT_EQ(mindep, 0.1f); }, ""},
      {"MINIMUM_DEPTH 20 cm", [] { EXPECT_NEAR(mindep, 0.2f, 1e-7f); }, ""},
      {"MINIMUM_WATER_DEPTH 0.3 m", [] { EXPECT_EQ(mindep, 0.3f); }, ""},
      {"DRYING_DEPTH 0.08", [] { EXPECT_EQ(drydep, 0.08f); }, ""},
      {"DRYING_DEPTH_ONE_CELL 0.3", [] { EXPECT_EQ(drydep1, 0.3f); }, ""},
      {"ONE_CELL_DRYING_DEPTH 1 ft", [] { EXPECT_NEAR(drydep1, 0.3048f, 1e-6f); }, ""},
      {"DRYING_DEPTH_TWO_CELL 0.15", [] { EXPECT_EQ(drydep2, 0.15f); }, ""},
      {"TWO_CELL_DRYING_DEPTH 0.12", [] { EXPECT_EQ(drydep2, 0.12f); }, ""},
      {"WATER_PONDING ON", [] { EXPECT_TRUE(ponding_on); }, ""},
      {"ONE_CELL_WIDE_CHANNELS ON", [] { EXPECT_TRUE(narrow_on); }, ""},
      {"ONE-CELL-WIDE_CHANNELS on", [] { EXPECT_TRUE(narrow_on); }, ""},
      {"NARROW_CHANNELS OFF", [] { EXPECT_FALSE(narrow_on); }, "", [] { narrow_on = true; }},
      // An ON/OFF word that is neither leaves the switch with a warning.
      {"NARROW_CHANNELS YES", [] { EXPECT_TRUE(narrow_on); }, "WARNING: Invalid value for card:",
       [] { narrow_on = true; }},

      // Time.
      {"HYDRO_TIMESTEP 30",
       [] {
         // The step is held in three settings that must agree before the first step is taken. They
         // are in seconds, so the 1.5 min of the next row becomes 90.
         EXPECT_EQ(dt, 30.0f);
         EXPECT_EQ(dt0, 30.0f);
         EXPECT_EQ(dtprev, 30.0f);
       },
       ""},
      {"HYDRO_TIMESTEP 1.5 min", [] { EXPECT_EQ(dt0, 90.0f); }, ""},
      {"VARIABLE_TIMESTEP OFF", [] { EXPECT_FALSE(dt_reduce_on); }, ""},
      {"ADAPTATIVE_TIMESTEP OFF", [] { EXPECT_FALSE(dt_reduce_on); }, ""},
      {"STARTING_DATE_TIME 2011-07-21 08:30:15", [] { expect_start(2011, 7, 21, 8, 30, 15); }, ""},
      // Year and day of year; hour, minute and second stay as they were.
      {"STARTING_JDATE 09032", [] { expect_start(2009, 2, 1, 6, 0, 0); }, "", [] { start_date[3] = 6; }},
      {"STARTING_JDATE 85001", [] { expect_start(1985, 1, 1, 0, 0, 0); }, ""},
      {"STARTING_JDATE 20100", [] { expect_start(2020, 4, 9, 0, 0, 0); }, ""},
      {"STARTING_JDATE 21365", [] { expect_start(1921, 12, 31, 0, 0, 0); }, ""},
      {"STARTING_JDATE 08366", [] { expect_start(2008, 12, 31, 0, 0, 0); }, ""},
      {"STARTING_JDATE_HOUR 7", [] { expect_start(2011, 7, 21, 7, 0, 0); }, "",
       [] {
         // The start day is written straight into the fields, so this row tests the hour card
         // without relying on a date card.
         start_date[0] = 2011;
         start_date[1] = 7;
         start_date[2] = 21;
         // Minute 45 and second 10 are set so that the expected 07:00:00 proves that the hour card
         // clears both.
         start_date[4] = 45;
         start_date[5] = 10;
         // Tells the hour card that a start day is known, so it works out the start times at once.
         // Without the flag it just stores the hour, as the next row shows.
         start_date_given = true;
       }},
      // Before any start day the hour waits for STARTING_JDATE, which keeps it.
      {"STARTING_JDATE_HOUR 7\nSTARTING_JDATE 12060",
       [] {
         // The first line alone has been read at this point: the hour is stored, but without a
         // start day the day number is still 0.
         EXPECT_EQ(startjdate, 0.0);
         EXPECT_EQ(start_date[3], 7);
         // Offers the second card on a newly opened text. No fresh() comes between the two, so the
         // stored hour 7 is still in start_date.
         EXPECT_TRUE(offer_first_card("STARTING_JDATE 12060\nEND_PARAMETERS\n"));
         // Day 60 of the leap year 2012 is 31 + 29, the 29th of February; in a common year it
         // would be the 1st of March.
         expect_start(2012, 2, 29, 7, 0, 0);
       },
       ""},
      {"DURATION_RUN 2",
       [] {
         // The duration is kept in hours and the stop time in seconds: 2 hours give 2 x 3600 =
         // 7200.
         EXPECT_EQ(duration, 2.0f);
         EXPECT_EQ(tstop, 7200.0f);
       },
       ""},
      {"SIMULATION_DURATION 90 min",
       [] {
         // Here 90 min pass through a conversion to 1.5 hours and on to 5400 seconds, so the
         // comparison allows a few units of rounding in the last place.
         EXPECT_FLOAT_EQ(duration, 1.5f);
         EXPECT_FLOAT_EQ(tstop, 5400.0f);
       },
       ""},
      // A ramp without a unit is in days.
      {"DURATION_RAMP 1", [] { EXPECT_EQ(rampdur, 24.0f); }, ""},
      {"RAMP_DURATION 6 hrs", [] { EXPECT_EQ(rampdur, 6.0f); }, ""},
      {"SPIN_UP_ITERATIONS -4", [] { EXPECT_EQ(spinup_iter, 0); }, ""},
      {"SPINUP_ITERATIONS 3", [] { EXPECT_EQ(spinup_iter, 3); }, ""},

      // Turbulence, Coriolis and wave mass flux.
      {"USE_MIXING_TERMS OFF",
       [] {
         // Code 0 is also what TURBULENCE_MODEL CONSTANT sets, and that model still has its
         // constant viscosity. Turning mixing off therefore has to zero visc_const as well. The
         // word must be upper case: the row with a lower-case off leaves the model at 5.
         EXPECT_EQ(turb_model, 0);
         EXPECT_EQ(visc_const, 0.0f);
       },
       "WARNING: Turning off diffusion\n  Only recomended for testing or idealized cases\n"},
      {"USE_MIXING_TERMS ON", [] { EXPECT_EQ(turb_model, 5); }, ""},
      {"USE_MIXING_TERMS off", [] { EXPECT_EQ(turb_model, 5); }, ""},
      {"TURBULENCE_MODEL SUBGRID", [] { EXPECT_EQ(turb_model, 5); }, "", [] { turb_model = 1; }},
      {"TURBULENCE_MODEL SUBGRID-WU", [] { EXPECT_EQ(turb_model, 3); }, ""},
      {"TURBULENCE_MODEL MIXING-LENGTH", [] { EXPECT_EQ(turb_model, 4); }, ""},
      {"TURBULENCE_MODEL CONSTANT", [] { EXPECT_EQ(turb_model, 0); }, ""},
      {"TURBULENCE_MODEL subgrid", [] { EXPECT_EQ(turb_model, 2); },
       "WARNING: Invalid value of card TURBULENCE_MODEL: subgrid\n  Turbulence model left at PARABOLIC\n",
       [] { turb_model = 2; }},
      {"EDDY_VISCOSITY_CONSTANT 0.5", [] { EXPECT_EQ(visc_const, 0.5f); }, ""},
      {"EDDY_VISCOSITY_BOTTOM 0.08", [] { EXPECT_EQ(visc_cbot, 0.08f); }, ""},
      {"EDDY_VISCOSITY_HORIZONTAL 0.3", [] { EXPECT_EQ(visc_chor, 0.3f); }, ""},
      {"EDDY_VISCOSITY_HORIZ 0.25", [] { EXPECT_EQ(visc_chor, 0.25f); }, ""},
      {"EDDY_VISCOSITY_WAVE 0.6", [] { EXPECT_EQ(visc_cwave, 0.6f); }, ""},
      {"EDDY_VISCOSITY_BREAKING 0.2", [] { EXPECT_EQ(visc_cbrk, 0.2f); }, ""},
      {"VISCOSITY_COEF_WAVE_BREAKING 0.15", [] { EXPECT_EQ(visc_cbrk, 0.15f); }, ""},
      {"EDDY_VISCOSITY_MAX_LIMIT 5", [] { EXPECT_EQ(visc_max, 5.0f); }, ""},
      {"EDDY_VISCOSITY_MAX 6", [] { EXPECT_EQ(visc_max, 6.0f); }, ""},
      {"EDDY_VISCOSITY_MAXIMUM 7", [] { EXPECT_EQ(visc_max, 7.0f); }, ""},
      {"EDDY_VISCOSITY_CROSS_DIFFUSION ON", [] { EXPECT_TRUE(crossdiff_on); }, ""},
      {"CROSS_DIFFUSION ON", [] { EXPECT_TRUE(crossdiff_on); }, ""},
      // The Coriolis word is lower-cased; a first letter b means beta-plane.
      {"CORIOLIS_APPROXIMATION BETA-PLANE", [] { EXPECT_EQ(coriolis_mode, 2); }, ""},
      {"CORIOLIS_PLANE beta", [] { EXPECT_EQ(coriolis_mode, 2); }, ""},
      {"CORIOLIS_APPROXIMATION F-PLANE", [] { EXPECT_EQ(coriolis_mode, 1); }, "", [] { coriolis_mode = 2; }},
      {"CORIOLIS_PLANE anything", [] { EXPECT_EQ(coriolis_mode, 1); }, "", [] { coriolis_mode = 2; }},
      {"WAVE_FLUX ON", [] { EXPECT_TRUE(wave_flux_on); }, ""},
      {"WAVE_MASS_FLUX ON", [] { EXPECT_TRUE(wave_flux_on); }, ""},
      {"STOKES_VELOCITY ON", [] { EXPECT_TRUE(wave_flux_on); }, ""},
      {"STOKES_VELOCITIES ON", [] { EXPECT_TRUE(wave_flux_on); }, ""},
      {"WAVE_VOLUME_FLUX ON", [] { EXPECT_TRUE(wave_flux_on); }, ""},
      {"WAVE_TRANSPORT_VELOCITY ON", [] { EXPECT_TRUE(wave_flux_on); }, ""},
      {"ROLLER_MASS_FLUX ON", [] { EXPECT_TRUE(roller_flux_on); }, ""},
      {"ROLLER_VOLUME_FLUX ON", [] { EXPECT_TRUE(roller_flux_on); }, ""},
      {"ROLLER_FLUX_VELOCITY ON", [] { EXPECT_TRUE(roller_flux_on); }, ""},

      // Numerical methods, iterations and convergence.
      {"PREDICTOR_CORRECTOR_SCHEME ON", [] { EXPECT_TRUE(predcorr_on); }, ""},
      {"PREDICTOR_CORRECTOR ON", [] { EXPECT_TRUE(predcorr_on); }, ""},
      {"USE_ADVECTION_TERMS OFF", [] { EXPECT_EQ(adv_scheme, 0); },
       "WARNING: Turning off advection\n  Only recomended for testing or idealized cases\n"},
      {"USE_ADVECTION_TERMS ON", [] { EXPECT_EQ(adv_scheme, 4); }, ""},
      // Three characters, letter case significant.
      {"SOLUTION_SCHEME IMPLICIT", [] { EXPECT_EQ(sol_scheme, 0); }, "", [] { sol_scheme = 2; }},
      {"SOLUTION_SCHEME IMPx", [] { EXPECT_EQ(sol_scheme, 0); }, "", [] { sol_scheme = 2; }},
      {"SOLUTION_SCHEME implicit", [] { EXPECT_EQ(sol_scheme, 2); }, "", [] { sol_scheme = 2; }},
      {"RIEMANN_SOLVER ROE", [] { EXPECT_EQ(riemann, 1); }, ""},
      {"RIEMANN_SOLVER HLLC", [] { EXPECT_EQ(riemann, 3); }, ""},
      {"RIEMANN_SOLVER HLL", [] { EXPECT_EQ(riemann, 2); }, "", [] { riemann = 3; }},
      {"RIEMANN_SOLVER hll", [] { EXPECT_EQ(riemann, 3); },
       "WARNING: Invalid value of card RIEMANN_SOLVER: hll\n  Riemann solver left at HLLC\n", [] { riemann = 3; }},
      {"EXPLICIT_ORDER 5", [] { EXPECT_EQ(expl_order, 2); }, ""},
      {"EXPLICIT_SOLUTION_ORDER 0", [] { EXPECT_EQ(expl_order, 1); }, "", [] { expl_order = 2; }},
      {"EXPLICIT_ORDER 2", [] { EXPECT_EQ(expl_order, 2); }, ""},
      {"HYDRO_MAX_ITERATIONS 12",
       [] {
         // The count goes to the working value and to a second setting that remembers what the
         // card asked for. Both must be set, and a count of 0 is stored there too.
         EXPECT_EQ(maxiter, 12);
         EXPECT_EQ(maxiter_set, 12);
       },
       ""},
      {"HYDRO_MAX_ITER 13", [] { EXPECT_EQ(maxiter_set, 13); }, ""},
      {"SOLVER_MAX_ITER 14", [] { EXPECT_EQ(maxiter, 14); }, ""},
      // The outer iterations are tested from the sixth: fewer test no step.
      {"HYDRO_MAX_ITERATIONS 6", [] { EXPECT_EQ(maxiter, 6); }, ""},
      {"HYDRO_MAX_ITERATIONS 0", [] { EXPECT_EQ(maxiter_set, 0); }, ""},
      {"HYDRO_MAX_ITER 3", [] { EXPECT_EQ(maxiter, 3); },
       "WARNING: Value of card HYDRO_MAX_ITER below 6: no step is tested for convergence\n  Value: 3\n"
       "  The outer iterations are tested from the sixth: each step is kept as its 3 iterations leave it\n"},
      {"SOLVER_MAX_ITER 5", [] { EXPECT_EQ(maxiter, 5); },
       "WARNING: Value of card SOLVER_MAX_ITER below 6: no step is tested for convergence\n  Value: 5\n"},
      {"MATRIX_SOLVER ICCG", [] { EXPECT_EQ(SOLVER_DATA::solver_type, 7); }, ""},
      {"SOLVER_TYPE GAUSS-SEIDEL-SOR", [] { EXPECT_EQ(SOLVER_DATA::solver_type, 2); }, ""},
      {"MATRIX_SOLVER gmres", [] { EXPECT_EQ(SOLVER_DATA::solver_type, 3); },
       "WARNING: Invalid value of card MATRIX_SOLVER: gmres\n  Matrix solver left at BICGSTAB\n",
       [] { SOLVER_DATA::solver_type = 3; }},
      {"PRESSURE_CORRECTION_FACTOR 0.3", [] { EXPECT_EQ(pcorr_fac, 0.3f); }, ""},
      {"PRES_CORR_FAC 0.4", [] { EXPECT_EQ(pcorr_fac, 0.4f); }, ""},
      {"PRES_COR_FAC 0.5", [] { EXPECT_EQ(pcorr_fac, 0.5f); }, ""},
      {"PRESSURE_RELAXATION 0.9", [] { EXPECT_EQ(pres_relax, 0.9f); }, ""},
      {"PRESSURE_RELAX 0.8", [] { EXPECT_EQ(pres_relax, 0.8f); }, ""},
      {"PRES_RELAX 0.7", [] { EXPECT_EQ(pres_relax, 0.7f); }, ""},
      {"VELOCITY_RELAXATION 0.6",
       [] {
         // Entries 1 and 4 are checked at their defaults to show that the card reaches entries 2
         // and 3 and nothing beside them.
         EXPECT_EQ(relax(1), 1.0f);
         EXPECT_EQ(relax(2), 0.6f);
         EXPECT_EQ(relax(3), 0.6f);
         EXPECT_EQ(relax(4), 0.8f);
       },
       ""},
      {"VELOCITY_RELAX 0.5", [] { EXPECT_EQ(relax(3), 0.5f); }, ""},
      {"VEL_RELAX 0.4", [] { EXPECT_EQ(relax(2), 0.4f); }, ""},
      {"SUCCESSIVE_OVER_RELAXATION_CONSTANT 1.5", [] { EXPECT_EQ(sor_omega, 1.5f); }, ""},
      {"SOR_CONSTANT 1.6", [] { EXPECT_EQ(sor_omega, 1.6f); }, ""},
      {"PRESSURE_ITERATIONS 17",
       [] {
         // Entry 1 belongs to the pressure cards, entries 2 and 3 to the velocity cards.
         EXPECT_EQ(niter(1), 17);
         EXPECT_EQ(niter_set(1), 17);
         // An entry of niter_set whose card was not given stays 0, so the pressure card must not
         // touch those of the velocity.
         EXPECT_EQ(niter_set(2), 0);
       },
       ""},
      {"PRESSURE_ITER 18", [] { EXPECT_EQ(niter(1), 18); }, ""},
      {"PRES_ITER 19", [] { EXPECT_EQ(niter(1), 19); }, ""},
      {"PRESS_ITER 21", [] { EXPECT_EQ(niter_set(1), 21); }, ""},
      {"VELOCITY_ITERATIONS 6",
       [] {
         EXPECT_EQ(niter(2), 6);
         EXPECT_EQ(niter(3), 6);
         EXPECT_EQ(niter_set(2), 6);
         EXPECT_EQ(niter_set(3), 6);
         // The reverse of the check in the pressure row: a velocity card leaves the pressure count
         // marked as not given.
         EXPECT_EQ(niter_set(1), 0);
       },
       ""},
      {"VELOCITY_ITER 7", [] { EXPECT_EQ(niter(3), 7); }, ""},
      {"VEL_ITER 8", [] { EXPECT_EQ(niter(2), 8); }, ""},
      {"PRESSURE_MAX_RESIDUAL 0.002", [] { EXPECT_EQ(pres_max_res, 0.002f); }, ""},
      {"PRES_MAX_RES 0.003", [] { EXPECT_EQ(pres_max_res, 0.003f); }, ""},
      {"PRESSURE_TARGET_RESIDUAL 2e-4", [] { EXPECT_EQ(pres_target_res, 2e-4f); }, ""},
      {"PRES_TARGET_RES 3e-4", [] { EXPECT_EQ(pres_target_res, 3e-4f); }, ""},
      {"PRESSURE_MIN_RESIDUAL 2e-8", [] { EXPECT_EQ(pres_min_res, 2e-8f); }, ""},
      {"PRES_MIN_RES 3e-8", [] { EXPECT_EQ(pres_min_res, 3e-8f); }, ""},
      {"VELOCITY_MAX_RESIDUAL 0.02", [] { EXPECT_EQ(vel_max_res, 0.02f); }, ""},
      {"VEL_MAX_RES 0.03", [] { EXPECT_EQ(vel_max_res, 0.03f); }, ""},
      {"VELOCITY_TARGET_RESIDUAL 0.002", [] { EXPECT_EQ(vel_target_res, 0.002f); }, ""},
      {"VEL_TARGET_RES 0.004", [] { EXPECT_EQ(vel_target_res, 0.004f); }, ""},
      {"VELOCITY_MIN_RESIDUAL 2e-7", [] { EXPECT_EQ(vel_min_res, 2e-7f); }, ""},
      {"VEL_MIN_RES 3e-7", [] { EXPECT_EQ(vel_min_res, 3e-7f); }, ""},
      // The limits keep magnitudes; the level limit is kept as 9.81 x level.
      {"VELOCITY_MAX -3", [] { EXPECT_EQ(vel_max, 3.0f); }, ""},
      {"VELOCITY_MAXIMUM 10 ft/s", [] { EXPECT_NEAR(vel_max, 3.048f, 1e-5f); }, ""},
      {"WSE_MAX -5", [] { EXPECT_FLOAT_EQ(wse_max, 49.05f); }, ""},
      {"WATER_SURFACE_ELEVATION_MAXIMUM 10", [] { EXPECT_FLOAT_EQ(wse_max, 98.1f); }, ""},
      {"WATER_LEVEL_MAX 100 cm", [] { EXPECT_FLOAT_EQ(wse_max, 9.81f); }, ""},
      {"WATER_LEVEL_MAXIMUM 2", [] { EXPECT_FLOAT_EQ(wse_max, 19.62f); }, ""},
      {"ADVECTION_SCHEME HLPA", [] { EXPECT_EQ(adv_scheme, 5); }, ""},
      {"ADVECTION_SCHEME SMART", [] { EXPECT_EQ(adv_scheme, 18); }, ""},
      {"ADVECTION_SCHEME NONE", [] { EXPECT_EQ(adv_scheme, 0); }, ""},
      {"ADVECTION_SCHEME upwind", [] { EXPECT_EQ(adv_scheme, 4); },
       "WARNING: Invalid value of card ADVECTION_SCHEME: upwind\n  Advection scheme left at EXPONENTIAL\n"},
      {"TEMPORAL_SCHEME THREE-LEVEL", [] { EXPECT_EQ(impl_weight, 1.0f); }, ""},
      {"IMPLICIT_SCHEME TWO-LEVEL", [] { EXPECT_EQ(impl_weight, 0.0f); }, ""},
      {"TEMPORAL_SCHEME three-level", [] { EXPECT_EQ(impl_weight, 0.0f); }, ""},
      {"IMPLICIT_WEIGHTING_FACTOR 0.4", [] { EXPECT_EQ(impl_weight, 0.4f); }, ""},
      {"IMPLICIT_WEIGHTING_FACTOR 1.5", [] { EXPECT_EQ(impl_weight, 1.0f); }, ""},
      {"IMPLICIT_WEIGHTING_FACTOR -0.2", [] { EXPECT_EQ(impl_weight, 0.0f); }, ""},
      {"NUM_THREADS 1",
       [] {
         // The card records the run-time's maximum as well as the count asked for. That maximum is
         // the upper bound of nthreads, as the next row shows with 100000 threads.
         EXPECT_EQ(maxthreads, qel::parallel_max_threads());
         EXPECT_EQ(nthreads, 1);
       },
       ""},
      // More threads than the run-time offers: its maximum.
      {"OPENMP_THREADS 100000", [] { EXPECT_EQ(nthreads, qel::parallel_max_threads()); }, ""},
      {"SKEWNESS_CORRECTION OFF", [] { EXPECT_FALSE(skew_corr); }, ""},
      {"VOLUME_CONSERVATION_CORRECTION ON", [] { EXPECT_TRUE(volcorr_on); }, ""},
      {"VOLUME_CORRECTION ON", [] { EXPECT_TRUE(volcorr_on); }, ""},
      {"WATER_VOLUME_CORRECTION ON", [] { EXPECT_TRUE(volcorr_on); }, ""},

      // Other switches.
      {"MAKE_FLOW_1D 1", [] { EXPECT_EQ(make_flow_1d, 1); }, ""},
      {"DEBUG_MODE ON", [] { EXPECT_TRUE(debug_mode); }, ""},
      {"WATER_BALANCE ON", [] { EXPECT_TRUE(water_balance_on); }, ""},
      {"WATER_VOLUME_BALANCE ON", [] { EXPECT_TRUE(water_balance_on); }, ""},
  };
  // The order within a pass matters: reset, prepare, mark the console, offer the card, check the
  // settings, then look at what was written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Has to come before c.before(), or the reset would wipe out the starting values the row has
    // just set.
    fresh();
    c.before();
    // The console text grows over all rows, so the length before the card marks where the output
    // of this row begins.
    const size_t mark = console.text().size();
    // The next card follows: the value is taken from the card's own line.
    EXPECT_TRUE(offer_first_card(c.line + "\nEND_PARAMETERS\n"));
    c.check();
    // Taken after the check, so output from a second card offered inside the check is included.
    const std::string written = console.text().substr(mark);
    if (c.warning.empty()) {
      // An empty warning is a strict demand: the card must write nothing at all to the console.
      EXPECT_EQ(written, "");
    } else {
      // A part of the message is enough, so a row may give its opening lines and leave out the
      // rest.
      EXPECT_NE(written.find(c.warning), std::string::npos) << written;
    }
    // Every keyword is registered, so that no value is ever taken from its line.
    std::string word = c.line.substr(0, c.line.find(' '));
    // The keyword is cut off at the first blank. For a card without a value, such as 2D_MODE, find
    // returns npos and substr keeps the whole line.
    EXPECT_TRUE(qel::is_card_word(word));
  }
}

// Covers words that READ_HYDRO_CARD must leave to others: cards of another kind, a hydrodynamic
// keyword in lower case, and one with an extra letter, which would slip through a comparison of
// the beginning alone.
TEST_F(HydroCardsTest, OtherWordsAreNotHydrodynamicCards) {
  for (const char* line : {"GRID_FILE bay_grid.h5", "hydro_timestep 30", "HYDRO_TIMESTEPS 30", "MANNINGS_N 0.02"}) {
    SCOPED_TRACE(line);
    fresh();
    EXPECT_FALSE(offer_first_card(line));
    // fresh() set dt to 0, so a 0 here shows that neither look-alike of HYDRO_TIMESTEP passed on
    // its 30.
    EXPECT_EQ(dt, 0.0f);
  }
}

// These cards stop the program in real use. run_expecting_stop turns the stop into a returned
// status, so the loop can go on to the next case.
TEST_F(HydroCardsTest, RefusedAndUnreadableValuesEndTheRun) {
  // The first field is the card text, the second a run of lines that must appear somewhere in the
  // message. Further lines may follow them, so a case can give just the beginning.
  struct Fatal {
    std::string text;
    std::string lines;
  };
  // Builds the message for a value that is not five digits. The line number is fixed at 1 because
  // offer_first_card puts the card at the top of its text.
  const auto jdate_unreadable = [](const std::string& value) {
    return "\nERROR: Could not read value of card:\nSTARTING_JDATE\n  Line 1 of the card file\n  Value: " + value +
           "\n  STARTING_JDATE is yyddd: two digits of the year (up to 20: 20yy, else 19yy), three of the day of the "
           "year\n";
  };
  // The last line is passed in whole because it names the year and its length: 09366 fails as 2009
  // has 365 days, while 08366 is accepted in the table above and 08367 is the first day past 2008.
  const auto jdate_out_of_year = [](const std::string& value, const std::string& day) {
    return "\nERROR: Value of card out of range:\nSTARTING_JDATE\n  Line 1 of the card file\n  Value: " + value + "\n  " +
           day + "\n";
  };
  const Fatal cases[] = {
      {"HYDRO_TIMESTEP 0", "\nERROR: Invalid time step:   0.0000000E+00\n"},
      {"HYDRO_TIMESTEP 1e-7 sec", "\nERROR: Invalid time step:   1.0000000E-07\n"},
      {"HYDRO_TIMESTEP -10", "\nERROR: Invalid time step:   -10.00000\n"},
      // A card without its value never takes the next card for it.
      {"HYDRO_TIMESTEP\nDURATION_RUN 2\n", "\nERROR: Could not read value of card:\nHYDRO_TIMESTEP\n"},
      {"EDDY_VISCOSITY_CONSTANT\nDEBUG_MODE ON\n", "\nERROR: Could not read value of card:\nEDDY_VISCOSITY_CONSTANT\n"},
      {"EDDY_VISCOSITY_CONSTANT abc", "\nERROR: Could not read value of card:\nEDDY_VISCOSITY_CONSTANT\n"},
      {"PRESSURE_ITERATIONS 2.5", "\nERROR: Could not read value of card:\nPRESSURE_ITERATIONS\n"},
      {"TURBULENCE_MODEL\nMATRIX_SOLVER GMRES\n", "\nERROR: Could not read value of card:\nTURBULENCE_MODEL\n"},
      {"PARAMS_FILE", "\nERROR: Could not read value of card:\nPARAMS_FILE\n"},
      // STARTING_JDATE names its line and its value.
      {"STARTING_JDATE 0903", jdate_unreadable("0903")},
      {"STARTING_JDATE 09a32", jdate_unreadable("09a32")},
      // Days outside their year: none, past a common year, past a leap year.
      {"STARTING_JDATE 09000", jdate_out_of_year("09000", "Day of the year 0: 2009 has 365 days")},
      {"STARTING_JDATE 09366", jdate_out_of_year("09366", "Day of the year 366: 2009 has 365 days")},
      {"STARTING_JDATE 08367", jdate_out_of_year("08367", "Day of the year 367: 2008 has 366 days")},
      {"STARTING_JDATE_HOUR 24",
       "\nERROR: Value of card out of range:\nSTARTING_JDATE_HOUR\n  Line 1 of the card file\n  Value: 24.00000\n"
       "  Range: 0 to 23.00000\n"},
      {"STARTING_DATE_TIME 2011-7-21 08:30:00", "\nERROR: Could not read date:\nSTARTING_DATE_TIME 2011-7-21 08:30:00\n"},
      {"SOLUTION_SCHEME EXPLICIT",
       "\nERROR: Solution scheme not available: EXPLICIT\n  Card: SOLUTION_SCHEME\n"
       "  Only the IMPLICIT scheme is provided\n"},
      {"SOLUTION_SCHEME SEMI_IMPLICIT",
       "\nERROR: Solution scheme not available: SEMI_IMPLICIT\n  Card: SOLUTION_SCHEME\n"
       "  Only the IMPLICIT scheme is provided\n"},
  };
  for (const Fatal& c : cases) {
    SCOPED_TRACE(c.text);
    // A card that ended the run may have changed settings before it stopped, so each case starts
    // again from the defaults.
    fresh();
    const size_t mark = console.text().size();
    // The found flag is of no interest here, because the call is expected to stop before returning
    // it.
    const int status = run_expecting_stop([&] { offer_first_card(c.text); });
    EXPECT_EQ(status, 1);
    const std::string written = console.text().substr(mark);
    EXPECT_NE(written.find(c.lines), std::string::npos) << written;
    // The message must reach the diagnostic file as well as the console, since a user may have
    // just one of them to go by.
    EXPECT_NE(diag.text().find(c.lines), std::string::npos) << diag.text();
    // Code 0 stands for the implicit scheme. A refused EXPLICIT or SEMI_IMPLICIT must not leave
    // its own code behind, although the run is ending.
    EXPECT_EQ(sol_scheme, 0);
  }
}
