// hydro_cards.cpp - the hydrodynamic cards: water properties, wetting and
// drying, time, turbulence, Coriolis, wave mass flux, solution scheme,
// iterations and convergence limits.
//
// Each card is a keyword with its synonyms and one reader. The readers take
// the card's value from the card's own line through the shared card-value
// readers: a number with an optional unit word (converted to the unit the
// model keeps), an ON/OFF switch, a date, or a plain integer, real, word or
// file name. Words are matched exactly against the name tables (letter case
// significant); a word that names nothing leaves the setting as it was, with
// a warning, so that a misspelt choice does not pass unnoticed.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "RUN_DATA.h"
#include "SOLVER_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "base/unitconv.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "numerics/conv_schemes.h"
#include "solver/solve.h"

using qel::check_card_above;
using qel::check_card_range;
using qel::no_card_limit;
using qel::read_card_unit_value;

namespace {

using namespace FLOW_DATA;

// ---- Value forms ------------------------------------------------------------

// An ON/OFF switch; any other word leaves it unchanged with a warning.
void on_off(bool& value) {
  int status = 0;
  READ_ON_OFF_CARD(qel::card_unit(), value, status);
}

int integer(std::string_view card) {
  int value = 0;
  qel::read_card_value(card, value);
  return value;
}

float real(std::string_view card) {
  float value = 0.0f;
  qel::read_card_value(card, value);
  return value;
}

// A count of iterations: 0 means "not given" (the solver's own count).
int iteration_count(std::string_view card) {
  const int value = integer(card);
  check_card_range(card, static_cast<float>(value), 0.0f, no_card_limit);
  return value;
}

// The outer iterations are tested from the sixth (FLOW_CONVERGENCE): with
// fewer, every step ends at its last iteration as it stands, untested. (0
// leaves the count to the solver.)
void warn_of_untested_steps(std::string_view card) {
  if (FLOW_DATA::maxiter == 0 || FLOW_DATA::maxiter >= qel::flow::first_tested_iteration) return;
  const std::string n = std::to_string(FLOW_DATA::maxiter);
  DIAG_WARNING("Value of card " + std::string(card) + " below " + std::to_string(qel::flow::first_tested_iteration) +
                   ": no step is tested for convergence",
               "  Value: " + n,
               "  The outer iterations are tested from the sixth: each step is kept as its " + n +
                   " iterations leave it");
}

// A depth in m, none negative.
float depth(std::string_view card) {
  const float value = read_card_unit_value("m", "m");
  check_card_range(card, value, 0.0f, no_card_limit);
  return value;
}

// A viscosity or a coefficient of one, none negative.
float viscosity(std::string_view card) {
  const float value = real(card);
  check_card_range(card, value, 0.0f, no_card_limit);
  return value;
}

// A word, cut to the card-word length.
std::string word(std::string_view card) {
  std::string value;
  qel::read_card_value(card, value);
  return qel::card_word(value);
}

// The code of the table entry equal to `value` (entries blank-padded, so the
// comparison ignores trailing blanks); -1 when no entry is equal. Entry e
// has code e + first_code.
template <size_t N>
int table_code(const std::array<std::string_view, N>& table, std::string_view value, int first_code = 0) {
  for (size_t e = 0; e < N; ++e)
    if (qel::trim_right(table[e]) == qel::trim_right(value)) return static_cast<int>(e) + first_code;
  return -1;
}

// The warning of a word that names no entry of its table.
void unknown_word(std::string_view card, std::string_view value, std::string_view what, std::string_view kept) {
  DIAG_WARNING("Invalid value of card " + std::string(card) + ": " + std::string(value),
               "  " + std::string(what) + " left at " + std::string(qel::trim_right(kept)));
}

// ---- Dates ---------------------------------------------------------------------

// The start as day numbers, from the stored start date and time.
void set_start_day_numbers() {
  const int* d = start_date;
  startjdate = time_cal2jul(d[0], d[1], d[2], d[3], d[4], d[5]);
  starthrs = 24.0 * startjdate;
  start_hoy = static_cast<float>(starthrs - 24.0 * static_cast<double>(time_cal2jdn(d[0], 1, 1)));
}

// The start date and time (READ_DATE_CARD stops on one that names no moment
// of the calendar).
void starting_date_time(std::string_view) {
  int* d = start_date;
  READ_DATE_CARD(qel::card_unit(), d[0], d[1], d[2], d[3], d[4], d[5]);
  start_date_given = true;
  set_start_day_numbers();
}

// YYDDD: two digits of the year, three of the day of the year. Two-digit
// years up to 20 are of this century, the others of the last (old card files
// rely on "85001" meaning 1985). Hour, minute and second stay as they are.
// A value that is not five digits, or a day outside its year, stops the run
// naming the card, its line and the value.
void starting_jdate(std::string_view card) {
  const std::string value = word(card);
  int year = 0, doy = 0, month = 0, day = 0;
  switch (time_yyddd2cal(value, year, doy, month, day)) {
    case 1:
      DIAG_ERROR("Could not read value of card: ", card, qel::card_line_place(), "  Value: " + value,
                 "  STARTING_JDATE is yyddd: two digits of the year (up to 20: 20yy, else 19yy), three of the day "
                 "of the year");
    case 2:
      DIAG_ERROR("Value of card out of range: ", card, qel::card_line_place(), "  Value: " + value,
                 "  Day of the year " + std::to_string(doy) + ": " + std::to_string(year) + " has " +
                     std::to_string(time_cal2jdn(year + 1, 1, 1) - time_cal2jdn(year, 1, 1)) + " days");
    default: break;
  }
  start_date[0] = year;
  start_date[1] = month;
  start_date[2] = day;
  start_date_given = true;
  set_start_day_numbers();
}

// The hour of the start day. Before a start-date card the day numbers wait
// for it (STARTING_JDATE keeps the hour): without one a run starts on day 0.
void starting_jdate_hour(std::string_view card) {
  const int hour = integer(card);
  check_card_range(card, static_cast<float>(hour), 0.0f, 23.0f, {}, qel::card_line_place());
  start_date[3] = hour;
  start_date[4] = 0;
  start_date[5] = 0;
  if (start_date_given) set_start_day_numbers();
}

// ---- Cards whose value needs more than storing ------------------------------------

void params_file(std::string_view card) {
  std::string name;
  qel::read_card_path(card, name);
  std::string directory, base, extension;
  SPLIT_PATH(name, directory, base, extension);
  RUN_DATA::params_file = directory.empty() ? std::string(qel::trim_right(RUN_DATA::flow_path)) + name : name;
}

void hydro_timestep(std::string_view) {
  const float value = read_card_unit_value("sec", "sec");
  if (value < 1e-6f) DIAG_ERROR("Invalid time step: " + qel::text::free_field(value));
  dt = value;
  dt0 = value;
  dtprev = value;
}

void use_mixing_terms(std::string_view card) {
  if (word(card).substr(0, 3) != "OFF") return;
  turb_model = 0;
  visc_const = 0.0f;
  DIAG_WARNING("Turning off diffusion", "  Only recomended for testing or idealized cases");
}

void use_advection_terms(std::string_view card) {
  if (word(card).substr(0, 3) != "OFF") return;
  adv_scheme = 0;
  DIAG_WARNING("Turning off advection", "  Only recomended for testing or idealized cases");
}

void turbulence_model(std::string_view card) {
  const std::string value = word(card);
  const int code = table_code(turb_names, value);
  if (code >= 0) {
    turb_model = code;
  } else {
    unknown_word(card, value, "Turbulence model", turb_model >= 0 && turb_model <= 5 ? turb_names[turb_model] : "");
  }
}

void coriolis(std::string_view card) {
  std::string value = word(card);
  TO_LOWER(value);
  coriolis_mode = !value.empty() && value[0] == 'b' ? 2 : 1;
}

// The explicit and semi-implicit schemes have no flow step in this model:
// they are refused here rather than failing at the first step.
void solution_scheme(std::string_view card) {
  const std::string value = word(card);
  const std::string head = value.substr(0, 3);
  if (head == "IMP") {
    sol_scheme = 0;
  } else if (head == "EXP" || head == "SEM") {
    DIAG_ERROR("Solution scheme not available: " + value, "  Card: " + std::string(card),
               "  Only the IMPLICIT scheme is provided");
  }
}

void riemann_solver(std::string_view card) {
  const std::string value = word(card);
  const int code = table_code(riemann_names, value, 1);
  if (code >= 0) {
    riemann = code;
  } else {
    unknown_word(card, value, "Riemann solver", riemann_name(riemann));
  }
}

// ADI has no solve in this model (it would leave the flow frozen): it is
// refused here, as the schemes without a flow step are.
void matrix_solver(std::string_view card) {
  const std::string value = word(card);
  for (int type = 0; type <= 8; ++type) {
    if (solver_name(type) == qel::trim_right(value)) {
      if (type == 0) {
        DIAG_ERROR("Matrix solver not available: " + std::string(qel::trim_right(value)),
                   "  Card: " + std::string(card));
      }
      SOLVER_DATA::solver_type = type;
      return;
    }
  }
  unknown_word(card, value, "Matrix solver", solver_name(SOLVER_DATA::solver_type));
}

void advection_scheme(std::string_view card) {
  const std::string value = word(card);
  const int code = table_code(scheme_names, value);
  if (code >= 0) {
    adv_scheme = code;
  } else {
    unknown_word(card, value, "Advection scheme",
                 adv_scheme >= 0 && adv_scheme <= 18 ? scheme_names[static_cast<size_t>(adv_scheme)] : "");
  }
}

void num_threads(std::string_view card) {
  const int value = integer(card);
  check_card_range(card, static_cast<float>(value), 1.0f, no_card_limit);
  maxthreads = qel::parallel_max_threads();
  nthreads = std::min(value, maxthreads);
}

// ---- The card table -------------------------------------------------------------

// A card: its keyword and synonyms (unused slots empty) and its reader.
struct HydroCard {
  std::array<std::string_view, 6> words;
  void (*read)(std::string_view card);
};

const HydroCard hydro_cards[] = {
    // Water properties, depths, wetting and drying.
    {{"PARAMS_FILE"}, params_file},
    {{"2D_MODE"}, [](std::string_view) {}},
    {{"WATER_DENSITY"},
     [](std::string_view card) {
       rho_water = read_card_unit_value("kg/m^3", "kg/m^3");
       check_card_above(card, rho_water, 0.0f, no_card_limit);
       eos_mode = 0;
     }},
    // The equations of state and the viscosity law hold for liquid water
    // between its freezing point at sea salinity and a hot lagoon.
    {{"WATER_TEMPERATURE"},
     [](std::string_view card) {
       temp_water = read_card_unit_value("C", "C");
       check_card_range(card, temp_water, -5.0f, 50.0f);
     }},
    {{"WATER_VISCOSITY_KINEMATIC", "WATER_KINMATIC_VISCOSITY"},
     [](std::string_view card) {
       visc_kin = viscosity(card);
       visc_mode = 0;
     }},
    // The minimum depth is the drying depth (the set-up makes it so); the
    // card is kept so that the set-up can say so when it asked for another.
    {{"MIN_DEPTH", "MINIMUM_DEPTH", "MINIMUM_WATER_DEPTH"},
     [](std::string_view card) {
       mindep = read_card_unit_value("m", "m");
       mindep_card = std::string(card);
     }},
    {{"DRYING_DEPTH"}, [](std::string_view card) { drydep = depth(card); }},
    {{"DRYING_DEPTH_ONE_CELL", "ONE_CELL_DRYING_DEPTH"}, [](std::string_view card) { drydep1 = depth(card); }},
    {{"DRYING_DEPTH_TWO_CELL", "TWO_CELL_DRYING_DEPTH"}, [](std::string_view card) { drydep2 = depth(card); }},
    {{"WATER_PONDING"}, [](std::string_view) { on_off(ponding_on); }},
    {{"ONE_CELL_WIDE_CHANNELS", "ONE-CELL-WIDE_CHANNELS", "NARROW_CHANNELS"},
     [](std::string_view) { on_off(narrow_on); }},

    // Time.
    {{"HYDRO_TIMESTEP"}, hydro_timestep},
    {{"VARIABLE_TIMESTEP", "ADAPTATIVE_TIMESTEP"}, [](std::string_view) { on_off(dt_reduce_on); }},
    {{"STARTING_DATE_TIME"}, starting_date_time},
    {{"STARTING_JDATE"}, starting_jdate},
    {{"STARTING_JDATE_HOUR"}, starting_jdate_hour},
    {{"DURATION_RUN", "SIMULATION_DURATION"},
     [](std::string_view card) {
       // 0 is a run that sets up and stops.
       duration = read_card_unit_value("hrs", "hrs");
       check_card_range(card, duration, 0.0f, no_card_limit);
       duration_given = true;
       tstop = 3600.0f * duration;
     }},
    // A ramp given without a unit is in days; one shorter than a step is one
    // step long, one beyond a century (1e6 h) is a wrong unit or value, and a
    // negative one no ramp the run could keep.
    {{"DURATION_RAMP", "RAMP_DURATION"},
     [](std::string_view card) {
       // Checked in the unit it was typed in, so that a refusal shows the
       // value as typed.
       rampdur = read_card_unit_value("days", "hrs");
       const std::string unit = qel::read_card_unit_word("days");
       float high = 1.0e6f;
       UNITCONV("hrs", unit, high);
       check_card_range(card, read_card_unit_value(unit, unit), 0.0f, high, unit);
     }},
    {{"SPIN_UP_ITERATIONS", "SPINUP_ITERATIONS"},
     [](std::string_view card) { spinup_iter = std::max(integer(card), 0); }},

    // Turbulence, Coriolis and wave mass flux.
    {{"USE_MIXING_TERMS"}, use_mixing_terms},
    {{"TURBULENCE_MODEL"}, turbulence_model},
    {{"EDDY_VISCOSITY_CONSTANT"}, [](std::string_view card) { visc_const = viscosity(card); }},
    {{"EDDY_VISCOSITY_BOTTOM"}, [](std::string_view card) { visc_cbot = viscosity(card); }},
    {{"EDDY_VISCOSITY_HORIZONTAL", "EDDY_VISCOSITY_HORIZ"}, [](std::string_view card) { visc_chor = viscosity(card); }},
    {{"EDDY_VISCOSITY_WAVE"}, [](std::string_view card) { visc_cwave = viscosity(card); }},
    {{"EDDY_VISCOSITY_BREAKING", "VISCOSITY_COEF_WAVE_BREAKING"},
     [](std::string_view card) { visc_cbrk = viscosity(card); }},
    {{"EDDY_VISCOSITY_MAX_LIMIT", "EDDY_VISCOSITY_MAX", "EDDY_VISCOSITY_MAXIMUM"},
     [](std::string_view card) { visc_max = viscosity(card); }},
    {{"EDDY_VISCOSITY_CROSS_DIFFUSION", "CROSS_DIFFUSION"}, [](std::string_view) { on_off(crossdiff_on); }},
    {{"CORIOLIS_APPROXIMATION", "CORIOLIS_PLANE"}, coriolis},
    {{"WAVE_FLUX", "WAVE_MASS_FLUX", "STOKES_VELOCITY", "STOKES_VELOCITIES", "WAVE_VOLUME_FLUX",
      "WAVE_TRANSPORT_VELOCITY"},
     [](std::string_view) { on_off(wave_flux_on); }},
    {{"ROLLER_MASS_FLUX", "ROLLER_VOLUME_FLUX", "ROLLER_FLUX_VELOCITY"},
     [](std::string_view) { on_off(roller_flux_on); }},

    // Numerical methods, iterations and convergence.
    {{"PREDICTOR_CORRECTOR_SCHEME", "PREDICTOR_CORRECTOR"}, [](std::string_view) { on_off(predcorr_on); }},
    {{"USE_ADVECTION_TERMS"}, use_advection_terms},
    {{"SOLUTION_SCHEME"}, solution_scheme},
    {{"RIEMANN_SOLVER"}, riemann_solver},
    {{"EXPLICIT_ORDER", "EXPLICIT_SOLUTION_ORDER"},
     [](std::string_view card) { expl_order = std::clamp(integer(card), 1, 2); }},
    {{"HYDRO_MAX_ITERATIONS", "HYDRO_MAX_ITER", "SOLVER_MAX_ITER"},
     [](std::string_view card) {
       maxiter = iteration_count(card);
       maxiter_set = maxiter;
       warn_of_untested_steps(card);
     }},
    {{"MATRIX_SOLVER", "SOLVER_TYPE"}, matrix_solver},
    {{"PRESSURE_CORRECTION_FACTOR", "PRES_CORR_FAC", "PRES_COR_FAC"},
     [](std::string_view card) { pcorr_fac = real(card); }},
    {{"PRESSURE_RELAXATION", "PRESSURE_RELAX", "PRES_RELAX"},
     [](std::string_view card) {
       pres_relax = real(card);
       check_card_above(card, pres_relax, 0.0f, no_card_limit);
     }},
    // Under-relaxation: a factor above 1 over-corrects each iteration.
    {{"VELOCITY_RELAXATION", "VELOCITY_RELAX", "VEL_RELAX"},
     [](std::string_view card) {
       const float value = real(card);
       check_card_above(card, value, 0.0f, 1.0f);
       relax(2) = value;
       relax(3) = value;
     }},
    // Successive over-relaxation converges only for factors between 0 and 2.
    {{"SUCCESSIVE_OVER_RELAXATION_CONSTANT", "SOR_CONSTANT"},
     [](std::string_view card) {
       sor_omega = real(card);
       qel::check_card_between(card, sor_omega, 0.0f, 2.0f);
     }},
    {{"PRESSURE_ITERATIONS", "PRESSURE_ITER", "PRES_ITER", "PRESS_ITER"},
     [](std::string_view card) {
       niter(1) = iteration_count(card);
       niter_set(1) = niter(1);
     }},
    {{"VELOCITY_ITERATIONS", "VELOCITY_ITER", "VEL_ITER"},
     [](std::string_view card) {
       const int value = iteration_count(card);
       for (int e = 2; e <= 3; ++e) {
         niter(e) = value;
         niter_set(e) = value;
       }
     }},
    {{"PRESSURE_MAX_RESIDUAL", "PRES_MAX_RES"}, [](std::string_view card) { pres_max_res = real(card); }},
    {{"PRESSURE_TARGET_RESIDUAL", "PRES_TARGET_RES"}, [](std::string_view card) { pres_target_res = real(card); }},
    {{"PRESSURE_MIN_RESIDUAL", "PRES_MIN_RES"}, [](std::string_view card) { pres_min_res = real(card); }},
    {{"VELOCITY_MAX_RESIDUAL", "VEL_MAX_RES"}, [](std::string_view card) { vel_max_res = real(card); }},
    {{"VELOCITY_TARGET_RESIDUAL", "VEL_TARGET_RES"}, [](std::string_view card) { vel_target_res = real(card); }},
    {{"VELOCITY_MIN_RESIDUAL", "VEL_MIN_RES"}, [](std::string_view card) { vel_min_res = real(card); }},
    {{"VELOCITY_MAX", "VELOCITY_MAXIMUM"},
     [](std::string_view) { vel_max = std::fabs(read_card_unit_value("m/s", "m/s")); }},
    // The level limit is kept as a pressure, 9.81 x level.
    {{"WSE_MAX", "WATER_SURFACE_ELEVATION_MAXIMUM", "WATER_LEVEL_MAX", "WATER_LEVEL_MAXIMUM"},
     [](std::string_view) { wse_max = std::fabs(9.81f * read_card_unit_value("m", "m")); }},
    {{"ADVECTION_SCHEME"}, advection_scheme},
    {{"TEMPORAL_SCHEME", "IMPLICIT_SCHEME"},
     [](std::string_view card) { impl_weight = word(card) == "THREE-LEVEL" ? 1.0f : 0.0f; }},
    {{"IMPLICIT_WEIGHTING_FACTOR"}, [](std::string_view card) { impl_weight = std::clamp(real(card), 0.0f, 1.0f); }},
    {{"NUM_THREADS", "OPENMP_THREADS"}, num_threads},
    {{"SKEWNESS_CORRECTION"}, [](std::string_view) { on_off(skew_corr); }},
    {{"VOLUME_CONSERVATION_CORRECTION", "VOLUME_CORRECTION", "WATER_VOLUME_CORRECTION"},
     [](std::string_view) { on_off(volcorr_on); }},

    // Other switches.
    {{"MAKE_FLOW_1D"},
     [](std::string_view card) {
       make_flow_1d = integer(card);
       make_flow_1d_line = qel::card_unit().line_number();
     }},
    {{"DEBUG_MODE"}, [](std::string_view) { on_off(debug_mode); }},
    {{"WATER_BALANCE", "WATER_VOLUME_BALANCE"}, [](std::string_view) { on_off(water_balance_on); }},
};

}  // namespace

void REGISTER_HYDRO_CARD_WORDS() {
  for (const HydroCard& c : hydro_cards)
    for (std::string_view w : c.words)
      if (!w.empty()) qel::register_card_word(w);
}

void READ_HYDRO_CARD(std::string_view card, bool& found) {
  const std::string_view w = qel::trim_right(card);
  for (const HydroCard& c : hydro_cards) {
    if (std::find(c.words.begin(), c.words.end(), w) != c.words.end() && !w.empty()) {
      c.read(w);
      found = true;
      return;
    }
  }
  found = false;
}
