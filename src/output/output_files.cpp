// output_files.cpp - the global output of a run, prepared once after the
// cards and the grid are read.
//
// It fixes the reference time of every dataset (the run's start date), names
// the output files, gives each of the thirteen groups its time list and
// file, switches off what the modules that are off cannot produce, deletes
// what an earlier run left under this run's names, starts the ASCII super
// file and writes the cell areas.
//
// Files. Card files older than version 3.8 put every group into one solution
// file P + "_sol.h5"; from 3.8 on each group has its own file (P the output
// path and the run name). A hot start keeps and continues the files of the
// run it continues.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "ROLLER_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STATS_DATA.h"
#include "STEER_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "io/xmdf.h"
#include "output/appended_files.h"
#include "output/ascii_output.h"
#include "output/hotstart.h"
#include "output/obs_cells.h"
#include "output/output.h"
#include "output/text_output.h"
#include "output/restart.h"
#include "output/xmdf_output.h"

namespace {

using namespace OUTPUT_DATA;

// Name, file suffix and list card of each group; group 12 shares the wave file.
struct GroupName {
  std::string_view name, suffix, list_card;
};
const GroupName group_names[ngroups] = {{"WSE", "_wse.h5", "WSE_OUT_TIMES_LIST"},
                                        {"VEL", "_vel.h5", "VEL_OUT_TIMES_LIST"},
                                        {"EDDY", "_visc.h5", "EDDY_OUT_TIMES_LIST"},
                                        {"SED", "_sed.h5", "SED_OUT_TIMES_LIST"},
                                        {"MORPH", "_morph.h5", "MORPH_OUT_TIMES_LIST"},
                                        {"SALT", "_salt.h5", "SALT_OUT_TIMES_LIST"},
                                        {"WAVE", "_wave.h5", "WAVE_OUT_TIMES_LIST"},
                                        {"MET", "_met.h5", "WIND_OUT_TIMES_LIST"},
                                        {"TRANS", "_trans.h5", "TRANS_OUT_TIMES_LIST"},
                                        {"BEDCOMP", "_bedcomp.h5", "BED_OUT_TIMES_LIST"},
                                        {"SEDFRAC", "_sedfrac.h5", "SEDMIX_OUT_TIMES_LIST"},
                                        {"WAVEADV", "_wave.h5", "WAVE_DETAILS_OUT_TIMES_LIST"},
                                        {"ROUGH", "_rough.h5", "STRESS_OUT_TIMES_LIST"}};

// The first card-file version whose groups write files of their own.
constexpr float per_group_files_version = 3.8f;
// A listed time this close before the start (h) is still written.
constexpr double start_tolerance = 0.0001;

std::string trimmed(std::string_view text) { return std::string(qel::trim_right(text)); }

// Group `to` follows group `from`: its name, switch, list, position, times
// (a copy) and file.
void follow(int to, int from) {
  const out_group_rec& src = out_group(from);
  out_group_rec& dst = out_group(to);
  dst.name = src.name;
  dst.on = src.on;
  dst.list_no = src.list_no;
  dst.next_time = src.next_time;
  dst.ntimes = src.ntimes;
  dst.times = src.times;
  dst.file = src.file;
}

// Clears the switches of datasets that the run cannot produce.
void reconcile_switches() {
  using FLOW_DATA::wave_flux_on;
  const bool sed_on = SED_DATA::sed_on;
  const bool salinity = SAL_DATA::calc_salinity;
  const bool wave_on = STEER_DATA::wave_on;

  // Predicted fields would exist only with the predictor-corrector scheme,
  // and this model computes none: their datasets are never written, which a
  // card asking for one is told whatever PREDICTOR_CORRECTOR says.
  if (out_pred_depth || out_pred_wse || out_pred_vel) {
    DIAG_WARNING("No predicted fields are computed; these datasets are not written:",
                 out_pred_depth ? OptText("  Pred_Water_Depth") : OptText(),
                 out_pred_wse ? OptText("  Pred_Water_Elevation") : OptText(),
                 out_pred_vel ? OptText("  Predicted_Current_Velocity") : OptText(),
                 "  The cards that ask for predicted output have no effect, with PREDICTOR_CORRECTOR ON or OFF");
    out_pred_depth = out_pred_wse = out_pred_vel = false;
  }

  if (!sed_on) {
    for (int g : {grp_sed, grp_morph, grp_bedcomp, grp_sedfrac}) out_group(g).list_no = 0;
  } else if (SED_DATA::single_size) {
    out_group(grp_bedcomp).list_no = 0;
    out_group(grp_sedfrac).list_no = 0;
  } else if (out_group(grp_bedcomp).list_no == 0) {
    // The bed composition follows the morphology times into its file.
    follow(grp_bedcomp, grp_morph);
    out_group(grp_bedcomp).on = true;
  }

  if (!salinity) {
    out_group(grp_salt).list_no = 0;
    if (!sed_on) out_group(grp_trans).list_no = 0;
  }

  if (!wave_on) {
    out_group(grp_wave).list_no = 0;
    out_group(grp_waveadv).list_no = 0;
    wave_details_on = out_wave_diss = out_wave_rad = out_wave_frac_break = out_wave_diss_coef = false;
    out_wave_orb_vel = out_wave_length = out_wave_vel = out_wave_vel_mag = false;
    out_roller_energy = out_roller_stress = false;
  } else {
    if (wave_details_on) {
      out_wave_diss = out_wave_break_index = out_wave_rad = out_wave_frac_break = true;
      out_wave_orb_vel = out_wave_length = out_roller_energy = out_roller_stress = true;
    }
    if (!ROLLER_DATA::calc_roller) out_roller_energy = out_roller_stress = out_roller_diss = false;
    if (!wave_flux_on) out_wave_vel = out_wave_vel_mag = false;
  }

  if (!MET_DATA::metsta_on && !MET_DATA::wind_curve_on && !MET_DATA::windpres_field_on) {
    out_group(grp_met).list_no = 0;
    out_wind_mag = out_wind_stress = out_wind_stress_mag = false;
  }
  if (!MET_DATA::pres_curve_on && !MET_DATA::pres_field_on) out_atm_pres = false;

  // The residuals of the implicit solves are shown in debug mode; the other
  // schemes have none.
  if (FLOW_DATA::solution_scheme == 0 && FLOW_DATA::debug_mode) {
    out_pres_res = out_vel_res = true;
  } else if (FLOW_DATA::solution_scheme > 0) {
    out_pres_res = out_vel_res = false;
  }
}

// Gives group g the times of its list and its first time still to come.
void resolve_list(int g) {
  out_group_rec& grp = out_group(g);
  if (grp.list_no == 0) {
    grp.on = false;
    grp.ntimes = 0;
    return;
  }
  const time_list_rec& list = time_list(grp.list_no);
  grp.ntimes = list.ntimes;
  if (grp.ntimes == 0) {
    grp.on = false;
    // A group asked to follow a list that no card defined, or one whose
    // card gave it no time, writes nothing.
    const std::string names = std::string(group_names[g - 1].list_card) + " names time list " +
                              std::to_string(grp.list_no);
    DIAG_WARNING(list.card.empty() ? names + ", which no card defines" : names + ", which " + list.card +
                                                                             " leaves without times",
                 "  Its datasets are not written");
    return;
  }
  grp.times = list.times;
  grp.next_time = 1;
  grp.on = true;
  // Times before the start (of a hot start) are passed over; a group whose
  // times all lie before it is never due.
  while (grp.next_time <= grp.ntimes &&
         static_cast<double>(FLOW_DATA::timehrs) > grp.times(grp.next_time) + start_tolerance)
    ++grp.next_time;
  std::string directory, base, extension;
  SPLIT_PATH(grp.file, directory, base, extension);
  if (directory.empty()) grp.file = trimmed(RUN_DATA::flow_path) + grp.file;
}

// The lists the groups follow, against the model's step: a list whose times
// lie closer together than a step is written once per step, and a list time
// that is no step time is written at the first step after it, stamped with
// that step's time. Either is said once per list.
void check_list_steps() {
  const double step = static_cast<double>(FLOW_DATA::dt);
  const double start = static_cast<double>(FLOW_DATA::timehrs);
  if (!(step > 0.0)) return;
  bool checked[nlists + 1] = {};
  for (int g = 1; g <= ngroups; ++g) {
    const out_group_rec& grp = out_group(g);
    if (!grp.on || grp.list_no < 1 || grp.list_no > nlists || checked[grp.list_no]) continue;
    checked[grp.list_no] = true;
    const std::string card = time_list(grp.list_no).card;
    bool closer = false, between = false;
    for (int k = 1; k <= grp.ntimes; ++k) {
      const double t = grp.times(k);
      if (k > 1 && (t - grp.times(k - 1)) * 3600.0 < step * (1.0 - 1.0e-6)) closer = true;
      const double steps = (t - start) * 3600.0 / step;
      if (steps > -1.0e-3 && std::fabs(steps - std::round(steps)) > 1.0e-3) between = true;
    }
    if (closer)
      DIAG_WARNING("Output times of " + card + " lie closer together than the time step",
                   "  Its datasets are written once per step");
    if (between)
      DIAG_WARNING("Output times of " + card + " are not times of the model steps",
                   "  Each is written at the first step after it, with that step's time");
  }
}

// Whether the XMDF file exists and holds a dataset at `path`.
bool holds_dataset(const std::string& file, const std::string& path) {
  hid_t id = H5I_INVALID_HID;
  if (!qel::file_exists(file) || xmdf::open_file(file, true, id) < 0) return false;
  xmdf::Id guard(id);
  hid_t group = H5I_INVALID_HID;
  if (xmdf::open_group(id, path, group) < 0) return false;
  xmdf::Id dataset(group);
  return true;
}



// The hot-start settings: a time beyond the run's end or an interval of 0
// asks for no file and is said now; a directory the file cannot be written
// in ends the run at set-up, not at the first hot-start time.
void check_hot_start_output() {
  using namespace HOTSTART_DATA;
  if (!hot_out_on) return;
  const auto hours = [](double h) { return qel::text::wide::fmt_f(h, 10, 4) + " hrs"; };
  const double end = static_cast<double>(FLOW_DATA::tstop) / 3600.0;
  const double allowance = time_clock_allowance(FLOW_DATA::tstop, FLOW_DATA::dt0) / 3600.0;
  if (hot_at_time && static_cast<double>(hot_time) > end + allowance)
    DIAG_WARNING("HOT_START_TIME lies beyond the end of the run: no hot start file is written at it",
                 "  HOT_START_TIME:" + hours(hot_time) + ", end of the run:" + hours(end));
  if (hot_recurring && hot_interval == 0.0f)
    DIAG_WARNING(hot_interval_card + " is 0: no hot start file is written at intervals");
  // An interval shorter than a step writes a hot start file every step.
  if (hot_recurring && hot_interval > 0.0f && static_cast<double>(hot_interval) * 3600.0 < FLOW_DATA::dt0)
    DIAG_WARNING(hot_interval_card + " is shorter than the time step",
                 "  Interval: " + qel::text::fmt_es(hot_interval, 11, 4, 2) + " hrs, time step:" +
                     qel::text::wide::fmt_f(FLOW_DATA::dt0, 12, 4) + " sec",
                 "  A hot start file is written every step");
  const std::filesystem::path file(std::string(qel::trim_right(hot_file)));
  const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
  std::error_code ec;
  if (!std::filesystem::is_directory(directory, ec) || access(directory.c_str(), W_OK) != 0)
    DIAG_ERROR("Hot start file cannot be written: ", file.string(),
               "  Directory missing or not writable: " + directory.string());
}

// The text datasets an earlier run's super file names, which this run
// continues: the last step each holds.
void continue_ascii_datasets(const std::string& super_file) {
  std::ifstream in(super_file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("DATA", 0) != 0) continue;
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    const std::string file = line.substr(open + 1, close - open - 1);
    if (qel::file_exists(file)) qel::note_appended_file(file, qel::continue_ascii_dataset(file));
  }
}

}  // namespace

void OUTPUT_FILES_INIT() {
  // Observation cells that name no active cell, and hot-start settings no
  // run can meet, end the run before any output file is touched.
  if (obs_on) CHECK_OBS_CELLS();
  check_hot_start_output();

  // 1. Reference time of every dataset: the start date as a Julian day (a
  // start date the calendar cannot convert leaves it as it is).
  const int* sd = FLOW_DATA::start_date;
  double julian = 0.0;
  if (xmdf::calendar_to_julian(0, sd[0], sd[1], sd[2], sd[3], sd[4], sd[5], julian) >= 0)
    FLOW_DATA::reftime = julian;

  // 2. File names.
  const std::string prefix = trimmed(out_path) + trimmed(RUN_DATA::flow_name);
  tecplot_his_file = prefix + "_tecplot.his";
  tecplot_file = prefix + "_tecplot.dat";
  sol_file = prefix + "_sol.h5";
  diag_xmdf_file = prefix + "_diag.h5";
  diag_xmdf_started = false;
  const bool one_file = RUN_DATA::input_version < per_group_files_version;

  // 3. Groups.
  for (int g = 1; g <= ngroups; ++g) {
    out_group_rec& grp = out_group(g);
    grp.name = std::string(group_names[g - 1].name);
    grp.file = one_file ? sol_file : prefix + std::string(group_names[g - 1].suffix);
    grp.on = false;
    grp.next_time = 1;
    grp.due_step = -1;
  }

  // 4. What the modules that are on cannot produce.
  reconcile_switches();

  // 5. Times of each group.
  for (int g = 1; g <= ngroups; ++g) resolve_list(g);

  // 6. Groups that borrow another's list and file: sediment and salinity
  // follow the transport group, the wave details the wave group.
  if (out_group(grp_trans).list_no > 0) {
    if (out_group(grp_sed).list_no == 0 && SED_DATA::sed_on) follow(grp_sed, grp_trans);
    if (out_group(grp_salt).list_no == 0 && SAL_DATA::calc_salinity) follow(grp_salt, grp_trans);
  }
  if (out_group(grp_wave).list_no > 0 && out_group(grp_waveadv).list_no == 0 && wave_details_on &&
      STEER_DATA::wave_on)
    follow(grp_waveadv, grp_wave);

  check_list_steps();

  // 7. Without the wave mass flux the total velocity is the current.
  if (!FLOW_DATA::wave_flux_on) out_total_vel = out_total_vel_mag = out_wave_vel = out_wave_vel_mag = false;
  if (!out_total_vel) out_total_vel_mag = false;

  // 8. A cold start asks for this run's output under the run's own names:
  // what an earlier run left there goes. The single solution file goes only
  // when this run writes into it. The debug file is replaced by this run's
  // first dump; a hot start continues every file.
  //
  // A run that does not continue the files of a hot start begins them
  // afresh: each is written under a temporary name until its first step is
  // in, then replaces the earlier run's (see begin_xmdf_file_afresh), so a
  // run that fails at its start leaves the earlier results whole. A
  // continued run begins afresh only the files that are missing.
  //
  // The files a continued run appends to are noted with the last time each
  // of their datasets holds: each dataset takes only the times it lacks.
  qel::forget_fresh_xmdf_files();
  qel::forget_appended_files();
  series_files_held.clear();
  text_files_pending.clear();
  ascii_files_held.clear();
  const bool continues = HOT_CONTINUES_FILES();
  std::set<std::string> continued;
  const auto afresh = [&](const std::string& file) {
    if (!continues || !qel::file_exists(file)) {
      qel::begin_xmdf_file_afresh(file);
    } else if (continued.insert(file).second) {
      qel::note_appended_file(file, qel::continue_xmdf_file(file, trimmed(sim_label) + "/"));
    }
  };
  bool any_on = false;
  for (int g = 1; g <= ngroups; ++g) any_on = any_on || out_group(g).on;
  if ((one_file && any_on) || out_cell_area) afresh(sol_file);
  for (int g = 1; g <= ngroups; ++g)
    if (out_group(g).on) afresh(out_group(g).file);
  // The statistics file a continuation appends to is read back now, before
  // the series files are touched, if the earlier run did not close it.
  const bool statistics =
      STATS_DATA::stat_flow.on || STATS_DATA::stat_sed.on || STATS_DATA::stat_sal.on || STATS_DATA::stat_wave.on;
  // One that cannot be read back is begun afresh where this run writes
  // every window it holds again, and otherwise stops the run here.
  if (continues && statistics && qel::file_exists(STATS_DATA::stat_file))
    qel::read_back_if_cut(STATS_DATA::stat_file, trimmed(sim_label) + "/", STATISTICS_ALL_WRITTEN_AGAIN());

  // 9. The ASCII super file lies beside the card file. A continued run keeps
  // the earlier run's super file (with the DATA lines of the datasets it
  // continues) and point set, and writes them only when they are missing.
  const std::string super_prefix = qel::run_prefix();
  ascii_files_started.clear();
  if (super_on) {
    const bool cold = HOTSTART_DATA::cold_start;
    if (cold || !qel::file_exists(super_prefix + "_sol.sup")) WRITE_SUPER_FILE(super_prefix);
    if (cold || !qel::file_exists(super_prefix + ".xy")) WRITE_SCATTER_SET(super_prefix, RUN_DATA::flow_name);
    if (!cold) continue_ascii_datasets(super_prefix + "_sol.sup");
  }

  // 10. Cell areas, once, always into the solution file. A continued run
  // writes them only where the earlier run's files lack them: they do not
  // change, and the clock is not set yet.
  if (out_cell_area) {
    const bool cold = HOTSTART_DATA::cold_start;
    if (super_on && (cold || !qel::file_exists(super_prefix + "_area.dat")))
      WRITE_SCALAR_DAT(super_prefix, "area", "area", GRID_DATA::areap);
    if (cold || !holds_dataset(sol_file, trimmed(sim_label) + "/Cell_Area"))
      WRITE_XMDF_SCALAR(sol_file, trimmed(sim_label) + "/", "Cell_Area", GRID_DATA::areap, "m^2",
                        FLOW_DATA::timehrs, 1);
  }
}
