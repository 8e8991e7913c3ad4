// SED_DATA - the sediment module: settings with their defaults, the name
// tables of the option codes, the size-class and bed-layer records filled by
// the cards and blocks, and the per-cell sediment fields.
//
// Units as stored: lengths in m; grain diameters in the records in mm (the
// set-up converts them to m in every array); sediment times in hours;
// densities in kg/m^3; the repose angle in degrees until the set-up replaces
// it by its tangent. Settings that the set-up derives start unset (-1,
// -1.0 or -999.0).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "qel_array.h"

namespace SED_DATA {

// ---- Switches, model choice and iteration control ----
inline bool sed_on = false;         // sediment transport is on
inline int sed_model = 1;           // sed_model_names: 1 NET, 3 EXNER (the only ones stored)
inline int cap_form = 1;            // cap_names: 1 LUND-VRAX, 2 VAN_RIJN, 3 WATANABE, 4 SOULSBY, 5 WU
inline bool single_size = true;     // one grain size, no sorting
inline bool bedcomp_on = true;      // bed composition (sorting) is computed
inline float bedcomp_start = 0.0f;  // h
inline bool morph_on = false;       // the bed changes in the current step
inline float morph_start = 0.0f;    // h
inline bool morph_after_ramp = false;  // morphology starts when the ramp ends (resolved at set-up)
inline float morph_fac = 1.0f;      // morphologic acceleration factor: 0 or at least 1
inline bool sed_coupling = true;    // iterations also test the change of the bed fractions
inline int sed_maxiter = 20;
inline int sed_unconverged_steps = 0;  // steps whose class iteration reached sed_maxiter
inline int sed_stalled_steps = 0;      // steps whose class residual stopped falling far above ctk_tol
inline int bed_maxiter = 10;
inline float ctk_tol = 1.0e-8f;
inline float pbk_tol = 1.0e-8f;
inline bool sed_balance_on = false;

// ---- Sediment properties, hiding and exposure, mixing, total-load correction ----
inline float rhosed = 2650.0f;      // kg/m^3
inline float porosity = 0.4f;
inline float corey = 0.7f;          // Corey shape factor, 0.1..1
inline float bedload_fac = 1.0f;
inline float suspload_fac = 1.0f;
inline float a_watanabe = 0.5f;
inline int hidexp_form = -1;        // hidexp_names, unset
inline float hidexp_coef = -1.0f;   // 0..10, unset
inline bool mix_const_on = false;   // mixing from mix_coef instead of eddy viscosity / schmidt
inline float schmidt = 1.0f;
inline float mix_coef = 0.0f;       // m^2/s
inline int conc_profile_sel = 1;    // profile_names: 1 EXPONENTIAL, 2 ROUSE, 3 LUND-VRAX, 4 VAN_RIJN
inline int conc_profile = 1;        // total-load correction: 0 constant btk_const, 1 exponential, 2 Rouse
inline float btk_const = 0.3f;      // 0.01..1

// ---- Adaptation ----
inline int adapt_tot_method = 1;    // adapt_tot_names
inline int adapt_sus_method = 1;    // adapt_sus_names
inline int adapt_bed_method = 1;    // adapt_bed_names
inline int adapt_ws_opt = 1;
inline float adapt_len_tot = 10.0f, adapt_eros_len_tot = 10.0f, adapt_depo_len_tot = 5.0f;  // m
inline float adapt_time_tot = 2.0f;  // s
inline float adapt_len_sus = 10.0f, adapt_eros_len_sus = 10.0f, adapt_depo_len_sus = 5.0f;  // m
inline float adapt_time_sus = 2.0f;  // s
inline float adapt_alpha = 2.0f;
inline float adapt_len_bed = 10.0f, adapt_eros_len_bed = 10.0f, adapt_depo_len_bed = 5.0f;  // m
inline float adapt_time_bed = 2.0f;  // s
inline float adapt_depth_fac = 10.0f;
inline std::string adapt_len_file, adapt_len_path;

// ---- Size classes, bed layers, mixing layer, bed slope, avalanching, hard bottom ----
inline int nsed = 0;                // size classes
// The card that last set the number of size classes and its line (line 0
// when none has), for the stop of a class list of another length.
inline std::string nsed_card;
inline int nsed_card_line = 0;
inline int nlay = 0;                // bed layers (layer 1 is the mixing layer)
inline int lay_count = 0;           // layers counted by the bed-layer cards and blocks
inline bool mixlay_const = false;
inline float mixlay_thick = 0.01f;  // m
inline float lay_thick_min = 0.01f, lay_thick_max = 0.5f, lay_thick_ref = 0.025f;  // m
inline bool bedslope_on = true;
inline int bedslope_form = -1;      // bedslope_names, unset
inline float bedslope_coef = 0.1f;
inline float bedslope_bl_coef = 1.6f;   // 0..4
inline float bedslope_sus_coef = 0.02f; // 0..0.06
inline bool aval_on = false;
inline float repose_angle = 32.0f;  // degrees; its tangent after the set-up
inline int aval_maxiter = 200;
inline float aval_relax = 0.1f;
inline bool hardbot_on = false;
inline std::string hardbot_file, hardbot_path;
inline int nhard = 0;
inline std::string frac_file, frac_path;

// ---- Boundaries, sources, waves, source of the grain size ----
inline int sed_inflow_type = 1;     // 1 capacity x sed_inflow_fac, 2 the rate sed_inflow_rate
inline float sed_inflow_fac = 1.0f;
inline float sed_inflow_rate = 0.0f;
inline int n_flux_cs = 0, n_source_cs = 0, n_sed_cs = 0;
inline std::string flux_cs_file, source_cs_file;
inline std::vector<std::string> flux_cs_names, source_cs_names;
inline bool wave_sed_on = false;
inline float onshore_fac = 1.0f, offshore_fac = 1.0f, asym_fac = 1.0f, roller_fac = 1.0f, undertow_fac = 1.0f;
inline bool const_wave_on = false;
inline float const_whgt = 0.08f, const_wper = 1.5f, const_wdir = 0.0f;  // m, s, degrees
inline bool d50_var_on = false;     // the median diameter varies in space
inline bool trans_size_on = false;
inline bool const_size_on = false;
inline bool d50_size_on = false;
inline int nperc_given = 0;

// ---- Percentile datasets ----
// The 13 percentiles with a dataset entry in every bed layer; entry i
// (1..13) is perc_list[i - 1], and perc_index[p] is the entry of percentile
// p (1..99), 0 for a percentile without one.
inline constexpr int n_perc = 13;
inline constexpr std::array<int, n_perc> perc_list = {5, 10, 16, 20, 30, 35, 40, 50, 65, 75, 84, 90, 95};
inline std::array<int, 100> perc_index{};
inline std::array<bool, n_perc> perc_on{};  // entry i - 1: percentile i available

// ---- Name tables of the option codes ----
// names(code); a table that begins with NONE starts at code 0. The widths are
// those of the blank-padded names the cards compare against.
inline qel::Array1<std::string> sed_model_names;  // width 30, codes 1..5
inline qel::Array1<std::string> cap_names;        // width 10, codes 1..5
inline qel::Array1<std::string> profile_names;    // width 20, codes 1..4
inline qel::Array1<std::string> hidexp_names;     // width 30, codes 0..5
inline qel::Array1<std::string> bedslope_names;   // width 20, codes 0..3
inline qel::Array1<std::string> thick_names;      // width 32, codes 0..3
inline qel::Array1<std::string> comp_names;       // width 32, codes 0..6
inline qel::Array1<std::string> adapt_tot_names;  // width 32, codes 1..6
inline qel::Array1<std::string> adapt_sus_names;  // width 32, codes 1..8
inline qel::Array1<std::string> adapt_bed_names;  // width 32, codes 1..5

// ---- Records ----
struct perc_entry_rec {
  std::string file, path;
  bool given = false;
  qel::Array1<float> values;  // per-cell diameters (mm) read by the set-up
};

struct sed_class_rec {
  std::string name;
  int diam_spec = 0;          // 0 not given, 1 characteristic diameter, 2 limits
  float diameter = -1.0f;     // mm
  float diam_lower = -1.0f;   // mm
  float diam_upper = -1.0f;   // mm
  int ws_form = 0;            // 1 given, 2 Soulsby, 3 Wu
  float ws = -1.0f;           // m/s
  int crit_form = 0;          // 1 Shields given, 2 stress given, 3 Soulsby, 4 Wu
  float shields_crit = -1.0f;
  float tau_crit = -1.0f;     // Pa
  float corey_sf = 0.7f;
};

struct bed_layer_rec {
  int thick_method = 0;       // thick_names
  float thick = -999.0f;      // m
  std::string thick_file, thick_path;
  bool specified = false;
  int comp_method = 0;        // comp_names
  qel::Array1<float> fractions;  // one per class once read
  float sigma = -999.0f;      // geometric standard deviation, 1.1..10 once given
  std::array<perc_entry_rec, n_perc> perc{};
};

// A sediment series of a boundary or source cell string: its cells and
// their open-boundary faces, the series times (h) and values (kg/s; kinds 1
// and 3 use column 1), and the current interval, which only moves forward.
struct sed_bnd_rec {
  int ncells = 0;
  qel::Array1<int> cells, faces;
  int ntimes = 0;
  int itime = 1;
  int kind = 0;  // 1 boundary total, 2 boundary per class, 3 source total, 4 source per class
  qel::Array1<float> times;
  qel::Array2<float> values;
};

inline qel::Array1<sed_class_rec> sed_class;
inline qel::Array1<sed_bnd_rec> sed_bnd;  // boundary records 1..n_flux_cs, then the sources
inline qel::Array2<float> sed_bnd_rate;   // (n_sed_cs, nsed) inflow rate of the step, kg/s
inline qel::Array1<bed_layer_rec> bed_layer;

// ---- Residual measures of the outer iteration of a step ----
inline float Ctk_res = 0.0f;       // largest class residual of the concentration equations
inline float errpbk = 0.0f;        // largest change of a mixing-layer fraction in the iteration
inline float Ctk_res_prev = 0.0f;  // the same one iteration back
inline float errpbk_prev = 0.0f;

// ---- Derived constants of the set-up ----
inline float solid_frac = 0.6f;      // 1 - porosity
inline float gred = 0.0f;            // reduced gravity (rhosed / rho_water - 1) 9.81, m/s^2
inline float dstar_fac = 0.0f;       // D* = d dstar_fac
inline float a_watanabe_eff = 0.0f;  // Watanabe coefficient over rho_water 9.81
inline float roller_sus_fac = 1.0f, asym_bed_fac = 1.0f, undertow_sus_fac = 1.0f, undertow_bed_fac = 1.0f;
inline double sed_bal_cum = 0.0;     // net sediment efflux since the first balance step, m^3 of grains
inline bool sed_bal_started = false;  // the balance has taken its start storage
inline double sed_bal_store0 = 0.0;   // water-column storage at the start of the first balance step, m^3
inline double sed_bal_storage = 0.0;  // storage change booked step by step since then, m^3 of grains
inline double sed_bal_undecided = 0.0;  // the load the class solves' tolerance left undecided, summed over those steps, m^3
inline qel::Array1<std::string> class_label;  // "01", "02", ... for output names

// ---- Size classes (m after the set-up) ----
inline qel::Array1<float> diam;        // characteristic diameter (class)
inline qel::Array1<float> diamlim;     // class bounds (nsed + 1), several classes
inline qel::Array1<float> logdiamlim;  // ln of the bounds in m, several classes
inline qel::Array1<float> dstar;       // dimensionless grain size (class)
inline qel::Array1<float> shields_cr;  // critical Shields parameter (class)
inline qel::Array1<float> taucr;       // critical bed shear stress (class), Pa
inline qel::Array1<float> csf;         // Corey shape factor (class)

// ---- Per-cell fields ----
inline qel::Array1<float> d50, d90;  // mixing-layer median and 90th-percentile diameter, m
inline qel::Array1<float> zb0;    // initial bed elevation
inline qel::Array1<float> zb1;    // bed elevation at the start of the step (per cell)
// The part of the bed that the single-precision zb cannot hold, exact bed -
// zb (m; cells and ghosts): 0 wherever the bed comes from input, so that the
// bed change since the start is the exact sum of the steps' changes however
// far the bed lies from the datum.
inline qel::Array1<double> zbr;
inline qel::Array2<float> pbkstar;  // composition crossing the bottom of the mixing layer (cell, class)
inline qel::Array1<float> Ct, Ctstar, rs;   // totals over the classes (cell)
inline qel::Array2<float> sed_prof_ref, sed_mix;  // profile parameter, mixing coefficient (cell, class)
inline qel::Array2<float> dCtkx, dCtky;     // concentration gradients (cell, class)
inline qel::Array1<float> sed_res, sed_resmax;
inline qel::Array1<float> qtx, qty;         // total transport (cell), kg/m/s
inline qel::Array1<float> lbed, lsus, ltot; // adaptation lengths (cell), m
inline qel::Array2<float> qbk;              // bed-load rate (cell, class)
inline qel::Array1<float> hardzb;           // hard-bottom elevation, -999 where none
inline qel::Array1<int> hard_cells;         // cells with a hard bottom (1..nhard)
inline qel::Array2<float> qwsk, qwsk_lund;  // wave-induced transport (cell, class)
inline qel::Array2<float> bsk;              // suspended-load correction factor (cell, class)
inline qel::Array2<float> Ctk, Ctk1, ctk2;  // concentration (cell, class)
inline qel::Array2<float> btk, btk1, btk2;  // total-load correction factor (cell, class)
inline qel::Array3<float> pbk;    // bed fraction (cell, class, layer)
inline qel::Array2<float> pbk1;   // mixing-layer fraction at the start of the step (cell, class)
inline qel::Array2<float> db, db1;  // bed-layer thickness (cell, layer)

// Fields read by the solver-failure report.
inline qel::Array1<float> alphat;    // total-load adaptation coefficient (cell)
inline qel::Array1<float> dzb;       // bed change of the step (cell), m
inline qel::Array2<float> dzbk;      // bed change per class (cell, class), m
inline qel::Array1<float> wsfall;    // settling velocity (class), m/s
inline qel::Array2<float> Sb;        // bed-slope term (cell, class)
inline qel::Array2<float> varsigma;  // hiding/exposure factor (cell, class)
inline qel::Array2<float> CtstarP;   // potential transport capacity (cell, class)
inline qel::Array2<float> Ctkstar;   // equilibrium concentration (cell, class)
inline qel::Array2<float> sed_inflow_coef;  // face coefficient of the inflow face before a ghost (ghost, class), else 0
inline qel::Array1<int> sed_inflow_given;   // (ghost) 1: the face before it lets in a given rate, its flow alone carrying it
inline qel::Array2<float> ctk_held;  // sediment of each class in the water a dry cell holds (cell, class), kg/m^2
// Three-level runs: the load of each class the water of a cell took from the
// bed in the last step (cell, class), kg/m^2, negative where it settled; the
// time term's older level takes it too (concentration_equations.cpp).
inline qel::Array2<float> ctk_exchanged;
inline qel::Array2<float> rsk;       // fraction of suspended load (cell, class)

// ---- Suspended-load profile table (built once at set-up) ----
// prof_table(i, j): x(i) = prof_x0 + (i - 1) prof_dx is z0/h; y(j) runs along
// the Peclet number (exponential profile) or the Rouse number (Rouse profile).
inline qel::Array2<float> prof_table;
inline int prof_nx = 0;
inline float prof_x0 = 0.0f, prof_dx = 0.0f;
inline int prof_ny_exp = 0;
inline float prof_y0_exp = 0.0f, prof_dy_exp = 0.0f;
inline int prof_ny_rouse = 0;
inline float prof_y0_rouse = 0.0f, prof_dy_rouse = 0.0f;

// ---- Other names by which parts of the model know these ----
inline std::array<bool, n_perc>& pct_used = perc_on;
inline qel::Array1<float>& ln_diamlim = logdiamlim;
inline float& gsub = gred;
inline float& rho_sed = rhosed;
inline qel::Array1<float>& taucrit = taucr;
inline float& bedload_scale = bedload_fac;
inline float& suspload_scale = suspload_fac;
inline float& sed_schmidt = schmidt;
inline float& watanabe_coef = a_watanabe_eff;
inline float& roller_susp_fac = roller_sus_fac;
inline float& undertow_susp_fac = undertow_sus_fac;
inline double& sed_efflux_cum = sed_bal_cum;

}  // namespace SED_DATA
