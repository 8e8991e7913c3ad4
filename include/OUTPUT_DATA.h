// OUTPUT_DATA - what the flow model writes, when and where: the simulation
// label and output path, four output time lists, thirteen output groups (each
// following one time list into its own XMDF file), the file-format switches,
// one switch per optional dataset, and the observation-cell and save-point
// groups.
//
// Times of the lists and groups are hours (double precision); increments and
// intervals seconds. Arrays are 1-based; the groups and lists have fixed ids.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"
#include "qel_array.h"

namespace OUTPUT_DATA {

// One output time list: `ntimes` times, ascending when defined by ranges, in
// card order when given explicitly.
struct time_list_rec {
  int ntimes = 0;
  qel::Array1<double> times;
  std::string card;  // the card that defined it ("TIME_LIST_2", "TIME_SERIES_2"), empty if none
};

// One output group: the list it follows, the index of its next listed time,
// its own copy of the times and its XMDF file.
struct out_group_rec {
  std::string name;  // 10 characters: "WSE", "VEL", ...
  bool on = false;
  int list_no = 0;  // time list followed (0 none, 1 to 4)
  int next_time = 1;
  int ntimes = 0;
  qel::Array1<double> times;
  std::string file;
  // The pass in which the group was last found due (step count and clock)
  // and the time its datasets were stamped with there, so that every writer
  // asking in one pass gets the same answer.
  int due_step = -1;
  float due_clock = -1.0f;
  float stamp = 0.0f;
};

// One observation-cell group: one text file per variable, one column per cell.
struct obs_group_rec {
  std::string name;  // "Time_Series", "Flow_Rate", "Transport", "Bed_Composition"
  bool on = false;
  float increment = 0.0f;  // s
  std::string increment_card;  // the card that gives the increment
  int nvars = 0;
  qel::Array1<int> units;
  qel::Array1<std::string> var_names;
  qel::Array1<std::string> files;
  int nobs = 0;
  qel::Array1<int> obs_cells;  // input-grid numbers as read; active numbers after set-up
  qel::Array1<std::string> obs_names;
};

// One save-point group: named points, one data file per variable.
struct save_point_group_rec {
  std::string name;  // "HYDRO", "SEDIMENT", "SALINITY", "WAVES"
  bool on = false;
  float interval = 0.0f;  // s
  std::string interval_card;  // the card that gave the interval, empty if none
  int npoints = 0;
  int nvars = 0;
  qel::Array1<int> units;
  qel::Array1<std::string> files;
  qel::Array1<std::string> var_units;
  qel::Array1<int> var_kinds;  // 1 scalar, 2 vector
  qel::Array1<std::string> var_names;
  qel::Array1<int> cells;
  qel::Array1<std::string> point_names;  // enclosed in double quotes, at most 37 characters
  qel::Array1<float> point_x, point_y;   // m
};

inline constexpr int ngroups = 13;     // output groups
inline constexpr int nlists = 4;       // time lists
inline constexpr int nobs_groups = 4;  // observation-cell groups
inline constexpr int nsp_groups = 4;   // save-point groups

// Group ids.
inline constexpr int grp_wse = 1, grp_vel = 2, grp_eddy = 3, grp_sed = 4, grp_morph = 5, grp_salt = 6,
                     grp_wave = 7, grp_met = 8, grp_trans = 9, grp_bedcomp = 10, grp_sedfrac = 11,
                     grp_waveadv = 12, grp_rough = 13;

// ---- Labels, paths, formats ----
// Time (h) the datasets of the group last found due are stamped with.
inline float out_time = 0.0f;
inline std::string sim_label = "Simulation";  // group of the datasets inside their files
inline std::string out_path;                  // output directory (with its separator)
inline int xmdf_compression = 0;              // deflate level of the XMDF datasets: 1 on, 0 off
inline bool super_on = false;                 // ASCII super file and datasets
inline bool tecplot_on = false;               // Tecplot snapshot and history files
inline bool ascii_inputs_on = false;          // read by nothing
inline bool obs_on = false;                   // observation cells listed
inline bool save_points_on = false;           // save points defined
inline std::string save_point_label;

inline qel::Array1<time_list_rec> time_list(1, nlists);
inline qel::Array1<out_group_rec> out_group(1, ngroups);
inline qel::Array1<obs_group_rec> obs_group(1, nobs_groups);
inline qel::Array1<save_point_group_rec> save_point_group(1, nsp_groups);

// ---- File names built at set-up ----
inline std::string tecplot_his_file;  // P + "_tecplot.his"
inline std::string tecplot_file;      // P + "_tecplot.dat"
inline std::string sol_file;          // P + "_sol.h5"
inline std::string diag_xmdf_file;    // P + "_diag.h5"
// The Tecplot history file, opened in the first output pass and kept open.
inline qel::TextUnit tecplot_his_unit;
// False until this run's first debug dump has replaced an earlier debug file.
inline bool diag_xmdf_started = false;
// The ASCII dataset files this run has started (written anew on a cold start).
inline std::set<std::string> ascii_files_started;
// The observation-cell and save-point files of an earlier run this run
// appends to, with the time (h) of the last record each held.
inline std::map<std::string, double> series_files_held;
// The text files a cold start begins afresh and has not written yet, with
// their header lines (see output/text_output.h).
inline std::map<std::string, std::vector<std::string>> text_files_pending;
// The ASCII dataset files of an earlier run this run continues, with the
// time (h) of the last step each held.
inline std::map<std::string, double> ascii_files_held;

// ---- Dataset switches ----
inline bool wave_details_on = false;
inline bool out_cell_area = false;
// Debug text files of the grid module.
inline bool out_cell2cell = false;
inline bool out_cellfromcell = false;
inline bool out_cell2node = false;
inline bool out_node2cell = false;
inline bool out_geometry = false;
// Hydrodynamics.
inline bool out_vel_mag = true;
inline bool out_total_vel = false;
inline bool out_total_vel_mag = false;
inline bool out_pressure = false;
inline bool out_pres_grad = false;
inline bool out_depth = false;
inline bool out_pred_depth = false;
inline bool out_pred_wse = false;
inline bool out_pred_vel = false;
inline bool out_vel_curv = false;
inline bool out_vel_grad = false;
inline bool out_stream_curv = false;
inline bool out_wse_grad = false;
inline bool out_pres_cor = false;
inline bool out_pres_cor_grad = false;
inline bool out_vol_res = false;
inline bool out_pres_res = false;
inline bool out_vel_res = false;
// Sediment.
inline bool out_conc = true;
inline bool out_capac = true;
inline bool out_morph = true;
inline bool out_frac_susp = false;
// Waves and roller.
inline bool out_wave_diss = false;
inline bool out_wave_rad = false;
inline bool out_wave_break_index = false;
inline bool out_wave_frac_break = false;
inline bool out_wave_diss_coef = false;
inline bool out_wave_orb_vel = false;
inline bool out_wave_length = false;
inline bool out_wave_vel = false;
inline bool out_wave_vel_mag = false;
inline bool out_roller_energy = false;
inline bool out_roller_stress = false;
inline bool out_roller_diss = false;
// Wind and pressure.
inline bool out_wind_vel = false;
inline bool out_wind_mag = false;
inline bool out_wind_stress = false;
inline bool out_wind_stress_mag = false;
inline bool out_atm_pres = false;
// Bed shear and roughness.
inline bool out_mean_shear = false;
inline bool out_norm_rough = false;
inline bool out_norm_app_rough = false;

}  // namespace OUTPUT_DATA
