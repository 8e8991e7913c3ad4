// STEER_DATA - how the flow model and the wave model are coupled: run mode,
// which models take part, steering interval, transfer methods, smoothing of
// the wave fields, extrapolation distances, wave simulation file, wave
// dataset paths of run mode 4 and the clock of the steering cycle.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace STEER_DATA {

inline bool flow_on = false;   // a flow card file was given
inline bool wave_on = false;   // waves are coupled to the flow run
inline int run_mode = 3;       // 1 wave alone, 2 flow alone, 3 flow + inline waves, 4 flow + wave datasets,
                               // 5 flow + constant waves given on the sediment cards

// Wave fields exist on the flow grid (WAVE_FIELD_DATA: Whgt, Whgt2, Wper, Wlen,
// Worb, Worbrep, Wang, wunitx/y, Wdiss): coupled waves (modes 3, 4) or the
// constant waves of the sediment cards (mode 5). Every wave-current form of
// the sediment step chooses by this one test.
inline bool waves_on_flow_grid() { return run_mode >= 3 && run_mode <= 5; }
inline int steer_count = 0;    // wave conditions taken (mode 3) or dataset steps read (mode 4)

// Flow-to-wave transfer methods.
inline int wse_method = 3;
inline int vel_method = 1;
inline int bed_method = 1;

// Smoothing passes of the wave fields on the wave grid (0..10).
inline int stress_smooth_iter = 1;
inline int break_smooth_iter = 3;
inline int diss_smooth_iter = 0;
inline int period_smooth_iter = 4;

// Grid-to-grid extrapolation: mode 1 distance given by a card, 2 default distance.
inline int f2w_extrap_mode = 2;
inline int w2f_extrap_mode = 2;
inline float w2f_extrap_dist = 0.0f;  // m
inline float f2w_extrap_dist = 0.0f;  // m

inline float steer_interval = -1.0f;  // s; negative while unset
// Where the steering interval was given: "card", "command line", "prompt" or
// "default" (two run files on the command line and no interval anywhere).
inline std::string steer_interval_given;

inline std::string wave_sim_file;  // base name + ".sim"
inline std::string wave_path;      // directory of the simulation file with its separator
inline std::string wave_name;      // base name of the simulation file

// Dataset paths of run mode 4 (inside the flow grid file).
inline std::string wave_rstress_path;
inline std::string wave_height_path;
inline std::string wave_period_path;
inline std::string wave_dir_path;
inline std::string wave_diss_path;
// The file item of each dataset card as written (the card word, the file):
// the datasets are read from the grid file whatever file the card names, so
// the set-up warns of a card naming another file.
inline std::vector<std::pair<std::string, std::string>> wave_dataset_files;

inline bool wave_time_interp = true;  // linear interpolation in time between wave times

// Clock of the steering cycle.
inline float wave_time_old = 0.0f;  // s
inline float wave_time = 0.0f;      // s
inline float wave_time_factor = 1.0f;  // run mode 4: seconds per unit of the height dataset's times
inline float tide_flow = 0.0f;      // m
inline float tide_wave = 0.0f;      // m

// ---- Other names by which parts of the model know these ----
inline float& wtime1 = wave_time_old;
inline float& wtime2 = wave_time;
inline float& wtide1 = tide_flow;
inline float& wtide2 = tide_wave;
inline int& smooth_stress_iter = stress_smooth_iter;
inline int& smooth_brk_iter = break_smooth_iter;
inline int& smooth_diss_iter = diss_smooth_iter;
inline int& smooth_per_iter = period_smooth_iter;
inline int& extrap_mode_fw = f2w_extrap_mode;
inline int& extrap_mode_wf = w2f_extrap_mode;
inline float& extrap_dist_fw = f2w_extrap_dist;
inline float& extrap_dist_wf = w2f_extrap_dist;
inline bool& temporal_interp = wave_time_interp;

}  // namespace STEER_DATA
