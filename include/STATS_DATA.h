// STATS_DATA - the statistics of a flow run: the windows of the global
// default and of the four kinds (flow, sediment, salinity, wave), their
// sample counters, the statistics file and the per-cell accumulators.
//
// Windows are in seconds of model time once a card has set them, and in
// hours after their kind has written its datasets. Accumulators are
// single-precision arrays over cells 1..ncellsd, allocated for the kinds that
// are on; only cells 1..ncells are updated. Each is named after the dataset
// it feeds.
#pragma once

#include <string>

#include "qel_array.h"

namespace STATS_DATA {

// Settings and progress of one kind of statistics.
struct stat_window_rec {
  bool on = false;
  int nsamples = 0;
  float tstart = -1.0f;
  float tend = -1.0f;
  float tinterval = -1.0f;
  bool interval_raised = false;  // the interval asked for was shorter than the input step
  bool from_global = false;      // the kind took the global window (GLOBAL_STATISTICS), having none of its own
  // The card that set the window last in this run, as written: its word,
  // its line of the card file (0 when no card did) and the text after it.
  std::string card;
  int card_line = 0;
  std::string card_value;
};

inline stat_window_rec stat_global;
inline stat_window_rec stat_flow;
inline stat_window_rec stat_sed;
inline stat_window_rec stat_sal;
inline stat_window_rec stat_wave;
inline std::string stat_file;  // flow_path + flow_name + "_stat.h5"
inline std::string stat_path;  // sim_label + "/"

// ---- Flow accumulators ----
inline qel::Array1<float> cur_max_mag;                // "Current_Max_Mag"
inline qel::Array1<float> cur_max_x, cur_max_y;       // "Current_Max"
inline qel::Array1<float> water_level_max;                    // "Water_Level_Max"
inline qel::Array1<float> cur_res_mag;                // "Current_Residual_Mag"
inline qel::Array1<float> cur_res_x, cur_res_y;       // "Current_Residual"
inline qel::Array1<float> flow_curv;                  // "Flow_Curvature"
inline qel::Array1<float> hydroperiod;                // "Hydroperiod"
inline qel::Array1<float> water_level_grad_max;               // "Water_Level_Grad_Max_Mag"
inline qel::Array1<float> cur_grad_max;               // "Cur_Grad_Max_Mag"
inline qel::Array1<float> pres_res_avg, velx_res_avg, vely_res_avg;  // "*_Norm_Res_Avg"
inline qel::Array1<float> pres_res_max, velx_res_max, vely_res_max;  // "*_Norm_Res_Max"
inline qel::Array1<float> courant_max_x, courant_max_y;  // "Courant_Max_X", "_Y"
inline qel::Array1<float> froude_max_x, froude_max_y;    // "Froude_Max_X", "_Y"
inline qel::Array1<float> dudx_max, dudy_max, dvdx_max, dvdy_max;  // "dudx_Max", ...
inline qel::Array1<float> gq_courant_x, gq_courant_y;    // "Grid_Qual_Courant_X", "_Y"
inline qel::Array1<float> gq_froude_x, gq_froude_y;      // "Grid_Qual_Froude_X", "_Y"

// ---- Sediment accumulators ----
inline qel::Array1<float> sed_max_x, sed_max_y;  // "Sed_Transp_Max"
inline qel::Array1<float> sed_max_mag;           // "Sed_Transp_Max_Mag"
inline qel::Array1<float> sed_net_x, sed_net_y;  // "Sed_Transp_Net"
inline qel::Array1<float> sed_net_mag;           // "Sed_Transp_Net_Mag"
inline qel::Array1<float> sed_gross_mag;         // "Sed_Transp_Gross_Mag"
inline qel::Array1<float> conc_res;              // "Conc_Norm_Res"

// ---- Salinity accumulators ----
inline qel::Array1<float> sal_avg;  // "Salinity_Avg"
inline qel::Array1<float> sal_res;  // "Salinity_Norm_Res"

// ---- Wave accumulators ----
inline qel::Array1<float> whgt_max;    // "Wave_Height_Max"
inline qel::Array1<float> ursell_max;  // "Ursell_Max"
inline qel::Array1<float> wbrk_max;    // "Wave_Breaking_Max"

}  // namespace STATS_DATA
