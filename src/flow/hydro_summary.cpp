// hydro_summary.cpp - REPORT_HYDRO_SETTINGS: the hydrodynamics section of the
// run summary, the flow settings as PREPARE_FLOW resolved them.
//
// Each line is a label padded so that the values stand in one column, then
// the value in its fixed-width field (a value too wide for it widens the
// field, never asterisks) and its unit. Names come from the same tables the cards are matched with.
#include "flow/hydro_summary.h"

#include <array>
#include <string>
#include <string_view>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "flow/flow.h"
#include "numerics/conv_schemes.h"
#include "solver/solve.h"

namespace {

using qel::text::fmt_e;
using qel::text::wide::fmt_f;
using qel::text::wide::fmt_i;
using qel::text::free_line;

// 1PEw.d: exponent form with one digit before the point.
std::string fmt_1pe(float value, int w, int d) { return fmt_e(value, w, d, 1); }

// The blocks below share this, so the settings printed through it read ON or OFF in the same
// column as the numbers.
std::string on_off(bool value) { return value ? "ON" : "OFF"; }

// Entry `code` of a name table without its padding; blank outside the table.
template <size_t N>
std::string name_of(const std::array<std::string_view, N>& table, int code) {
  // The table size is cast to int so that the comparison stays signed. With a table of four names,
  // codes 0 to 3 pass, while -1 and 4 give the blank.
  if (code < 0 || code >= static_cast<int>(N)) return "";
  // Trimming comes before the copy, so the caller gets a string of its own that no longer depends
  // on the table's padding.
  return std::string(qel::trim_right(table[static_cast<size_t>(code)]));
}

// Like the other block functions here, this only appends to `out`, so the order of the calls in
// hydro_summary_lines is the order of the printed lines.
void water_properties(std::vector<std::string>& out) {
  using namespace FLOW_DATA;
  out.push_back("  Water Properties:");
  out.push_back("    Temperature:             " + fmt_f(temp_water, 8, 2) + " deg C");
  // The salinity matters only where it enters a formula.
  if (eos_mode > 0 || visc_mode == 2) {
    out.push_back("    Salinity:                " + fmt_f(sal_water, 8, 2) + " ppt");
    out.push_back("      Note: Used for constant viscosity and density if not specified");
  }
  // The blanks after a label and the field width are set together: 15.00 in 8 places after 29
  // characters and 1025.00 in 9 places after 30 both begin in column 33. Change a label or a width
  // only together with the other.
  out.push_back("    Density:                  " + fmt_f(rho_water, 9, 2) + " kg/m^3");
  out.push_back("    Kinematic Viscosity:      " + fmt_1pe(visc_kin, 11, 3) + " m^2/s");
}

void timing(std::vector<std::string>& out) {
  using namespace FLOW_DATA;
  // Six entries are read, in the order year, month, day, hour, minute, second.
  const int* d = start_date;
  out.push_back("  Timing");
  out.push_back("    Simulation Start Time:      " + fmt_i(d[0], 4) + "-" + fmt_i(d[1], 2, 2) + "-" +
                fmt_i(d[2], 2, 2) + " " + fmt_i(d[3], 2, 2) + ":" + fmt_i(d[4], 2, 2) + ":" + fmt_i(d[5], 2, 2) +
                " UTC");
  out.push_back("    Hydrodynamic time step:    " + fmt_f(dt, 9, 3) + " sec");
  out.push_back(free_line({"        Note: Same time step for sediment, morphology change and salinity"}));
  // Duration and ramp are held in hours and the time step in seconds; each is printed in its own
  // unit without conversion.
  out.push_back("    Simulation Duration:    " + fmt_f(duration, 11, 3) + " hours");
  out.push_back("    Ramp Duration:          " + fmt_f(rampdur, 10, 3) + " hours");
}

void wetting_and_drying(std::vector<std::string>& out) {
  using namespace FLOW_DATA;
  out.push_back("  Wetting and Drying");
  out.push_back("    Drying Depth:            " + fmt_f(drydep, 8, 3) + " m");
  out.push_back("    Water Ponding:              " + on_off(ponding_on));
  out.push_back("    Narrow Channels:            " + on_off(narrow_on));
  // The two depths are listed only with the option on, so their absence goes with the OFF printed
  // above.
  if (narrow_on) {
    out.push_back("    One-cell Drying Depth: " + fmt_f(drydep1, 8, 3) + " m");
    out.push_back("    Two-cell Drying Depth: " + fmt_f(drydep2, 8, 3) + " m");
  }
}

void waves_coriolis_turbulence(std::vector<std::string>& out) {
  using namespace FLOW_DATA;
  // Run modes from 3 up count as runs with waves. The flag is used twice: for the mass flux lines
  // here and for the two wave coefficients at the end.
  const bool waves = STEER_DATA::run_mode >= 3;
  if (waves) {
    out.push_back("  Wave Mass Flux:               " + on_off(wave_flux_on));
    // The roller line hangs on the wave flux: with that off, nothing is said of the roller,
    // whatever its own switch holds.
    if (wave_flux_on) out.push_back("    Roller Mass Flux:           " + on_off(roller_flux_on));
  }
  // Only code 1 prints as F-PLANE; any other value takes the second branch. Both branches print
  // the same latitude and the same fcor0, under different labels.
  if (coriolis_mode == 1) {
    out.push_back("  Coriolis Approximation:       F-PLANE");
    out.push_back("    Average Latitude:         " + fmt_f(GRID_DATA::avg_lat, 8, 3) + " deg");
    out.push_back("    Constant Value:           " + fmt_1pe(fcor0, 11, 3) + " 1/s");
  } else {
    out.push_back("  Coriolis Approximation:       BETA-PLANE");
    out.push_back("    Average Latitude:         " + fmt_f(GRID_DATA::avg_lat, 8, 3) + " deg");
    out.push_back("    Central Value:            " + fmt_1pe(fcor0, 12, 3) + " 1/s");
  }
  out.push_back("  Turbulence Model:             " + name_of(turb_names, turb_model));
  out.push_back("    Coefficients");
  out.push_back("    Constant:                  " + fmt_1pe(visc_const, 10, 3));
  // The tests add up: model 1 lists the constant alone, model 2 adds the bottom shear, and model 3
  // or above adds the horizontal shear as well.
  if (turb_model >= 2) out.push_back("    Current Bottom Shear:      " + fmt_f(visc_cbot, 6, 3));
  if (turb_model >= 3) out.push_back("    Current Horizontal Shear:  " + fmt_f(visc_chor, 6, 3));
  // These two depend on the run mode alone, not on the turbulence model.
  if (waves) {
    out.push_back("    Wave Bottom Shear:         " + fmt_f(visc_cwave, 6, 3));
    out.push_back("    Wave Breaking:             " + fmt_f(visc_cbrk, 6, 3));
  }
}

// This and derivative_name serve both the implicit and the explicit block, so the two print the
// same names, and a code outside its table leaves the value blank.
std::string limiter_name() { return name_of(DER_LIB::limiter_names, DER_LIB::ilimiter); }
std::string derivative_name() { return name_of(DER_LIB::method_names, DER_LIB::der_method); }

void implicit_scheme(std::vector<std::string>& out) {
  using namespace FLOW_DATA;
  const int type = SOLVER_DATA::solver_type;
  out.push_back("    Solution Scheme:            IMPLICIT");
  // A step of exactly 1 s passes and 0.5 s warns. The warning is just another line of the summary:
  // the block carries on and no setting is changed.
  if (dt < 1.0f) {
    out.emplace_back("");
    out.push_back(free_line({"WARNING: Extremely small time step for implicit scheme"}));
  }
  // Code 1 is two-level, the same test FLOW_MASS_BALANCE makes; any other code prints as
  // three-level, and only then is the weighting factor listed.
  if (tscheme == 1) {
    out.push_back("    Temporal Scheme:            TWO-LEVEL");
  } else {
    out.push_back("    Temporal Scheme:            THREE-LEVEL");
    out.push_back("    Implicit Weighting Factor: " + fmt_f(impl_weight, 6, 3));
  }
  out.push_back("    Advection Scheme:           " + name_of(scheme_names, adv_scheme));
  out.push_back("    Matrix Solver:              " + solver_name(type));
  // The constant is listed for solver types 2 and 5 only.
  if (type == 2 || type == 5) out.push_back("    SOR Constant:           " + fmt_f(sor_omega, 9, 3));
  out.push_back("    Maximum Solver Iterations:  " + fmt_i(maxiter, 3));
  // Entry 1 of niter is the pressure's and entry 2 the velocity's. The relaxation below takes only
  // the velocity's from such an array; the pressure's is the separate pres_relax.
  out.push_back("    Pressure Iterations:        " + fmt_i(niter(1), 3));
  out.push_back("    Velocity Iterations:        " + fmt_i(niter(2), 3));
  out.push_back("    Pressure Relaxation:        " + fmt_f(pres_relax, 6, 3));
  out.push_back("    Velocity Relaxation:        " + fmt_f(relax(2), 6, 3));
  out.push_back("    Pressure Max Residual:      " + fmt_1pe(pres_max_res, 8, 2));
  out.push_back("    Pressure Target Residual:   " + fmt_1pe(pres_target_res, 8, 2));
  out.push_back("    Pressure Min Residual:      " + fmt_1pe(pres_min_res, 8, 2));
  out.push_back("    Velocity Max Residual:      " + fmt_1pe(vel_max_res, 8, 2));
  out.push_back("    Velocity Target Residual:   " + fmt_1pe(vel_target_res, 8, 2));
  out.push_back("    Velocity Min Residual:      " + fmt_1pe(vel_min_res, 8, 2));
  // The limit is held multiplied by gravity, like the pressure, and gravinv brings it back to
  // metres: with 9.81 m/s^2, a held 98.1 prints as 10.000.
  out.push_back("    Water Level Max:            " + fmt_f(wse_max * gravinv, 7, 3) + " m");
  out.push_back("    Velocity Max:               " + fmt_f(vel_max, 7, 3) + " m/s");
  out.push_back("    Skewness Correction:        " + on_off(skew_corr));
  out.push_back("    Slope Limiter:              " + limiter_name());
  out.push_back("    Spatial Derivative Scheme:  " + derivative_name());
}

// The explicit (1) and semi-implicit (2) schemes are refused at the card;
// their lines stay for a code set otherwise.
void explicit_scheme(std::vector<std::string>& out) {
  using namespace FLOW_DATA;
  // This label starts one blank further left than the implicit one and has one blank more after
  // it, so the value still begins in column 33.
  out.push_back(sol_scheme == 1 ? "   Solution Scheme:             EXPLICIT"
                                : "   Solution Scheme:             SEMI_IMPLICIT");
  out.push_back("    Order Accuracy:            " + fmt_i(expl_order, 3));
  // The name comes from a function rather than a table, so the range check of name_of does not
  // apply here.
  out.push_back("    Riemann Solver:             " + std::string(qel::trim_right(riemann_name(riemann))));
  out.push_back("    Spatial Derivative Scheme:  " + derivative_name());
  out.push_back("    Slope Limiter:              " + limiter_name());
}

}  // namespace

namespace qel {

// Reads the settings and changes none of them; writing is left to the caller. The list opens with
// an empty line that sets the section off from what precedes it.
std::vector<std::string> hydro_summary_lines() {
  using namespace FLOW_DATA;
  std::vector<std::string> out;
  out.emplace_back("");
  out.push_back("Hydrodynamics");
  water_properties(out);
  timing(out);
  wetting_and_drying(out);
  waves_coriolis_turbulence(out);
  out.push_back("  Numerical Methods");
  // Code 0 is the implicit scheme; every other code goes to explicit_scheme, which tells 1 from
  // the rest.
  if (sol_scheme == 0) {
    implicit_scheme(out);
  } else {
    explicit_scheme(out);
  }
  // The run-time's maximum, as NUM_THREADS recorded it or as it stands.
  const int max_threads = maxthreads > 0 ? maxthreads : qel::parallel_max_threads();
  out.push_back("    Maximum Number of Threads:  " + fmt_i(max_threads, 3));
  out.push_back("    Number of Threads used:     " + fmt_i(nthreads, 3));
  // A negative override means none is set, so 0 is printed as a real threshold. The same sign
  // decides below: with 8 threads and a grid above team_min_cells, "1 to 8" appears only without
  // an override, and with one set neither cell loop line is printed. A run on one thread prints
  // neither.
  if (qel::team_min_override >= 0)
    out.push_back("    Team Threshold (QEL_TEAM_MIN_CELLS):  " + std::to_string(qel::team_min_override) + " cells");
  // A grid below the team threshold keeps its cell loops on one thread; a
  // larger one runs each step on the team its timing chooses.
  if (nthreads > 1 && GRID_DATA::ncells > 0 && GRID_DATA::ncells <= qel::team_min_cells)
    out.push_back("    Number of Threads used by Cell Loops:   1 (grids of up to " +
                  std::to_string(qel::team_min_cells) + " cells)");
  else if (nthreads > 1 && GRID_DATA::ncells > 0 && qel::team_min_override < 0)
    out.push_back("    Number of Threads used by Cell Loops:   1 to " + std::to_string(nthreads) +
                  " (the fastest, timed step by step)");
  return out;
}

}  // namespace qel

void REPORT_HYDRO_SETTINGS() { qel::write_summary(qel::hydro_summary_lines()); }
