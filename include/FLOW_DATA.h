// FLOW_DATA - the hydrodynamic state: per-cell and per-face arrays of the
// implicit flow step, the flow settings read from the card file, and the time
// state of the run.
//
// Per-cell arrays have length ncellsd (active cells 1..ncells, then the ghost
// cells); per-face arrays are (nmaxfaces, ncellsd), element (k, i) being face
// k of cell i. Pressure p is 9.81 times the water level; the level is
// p * gravinv. Suffix 1 is the previous time level, suffix 2 two steps back.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "qel_array.h"

namespace FLOW_DATA {

inline constexpr float gravinv = 0.101936795f;  // inverse of gravity, s^2/m

// Names of the turbulence models by turb_model code 0..5, blank-padded to 32
// characters (the card TURBULENCE_MODEL and the settings summary use them).
inline constexpr std::array<std::string_view, 6> turb_names = {
    "CONSTANT                        ",  // 0
    "FALCONER                        ",  // 1
    "PARABOLIC                       ",  // 2
    "SUBGRID-WU                      ",  // 3
    "MIXING-LENGTH                   ",  // 4
    "SUBGRID                         ",  // 5
};

// ---- Arrays of every run ----
inline qel::Array1<int> iwet, iwet1;  // wet (1) or dry (0), new and previous level
inline qel::Array1<int> idrynb;       // wet cell with at least two dry neighbours
inline qel::Array2<float> flux, flux1;  // volume flux out through face k (m^3/s)
inline qel::Array1<float> p, p1;        // pressure, 9.81 x water level (m^2/s^2)
// What the corrections of a wet cell added to p below p's last digit, at the
// new and the two old levels (m^2/s^2): p + prem is the level the continuity
// equation stores, so that no correction is lost far from the datum.
inline qel::Array1<float> prem, prem1, prem2;
inline qel::Array2<float> pk;           // p at the faces, less pk_ref
inline float pk_ref = 0.0f;             // the pressure the face values pk are taken from (qel::flow::face_pressures)
inline qel::Array1<float> dpx, dpy;     // gradient of p
inline qel::Array1<float> eta;          // water-surface elevation (m), -999 when dry
inline qel::Array1<float> uv;           // current speed (m/s)
inline qel::Array1<float> h, h1;        // total water depth (m)
inline qel::Array1<float> hdry;         // depth a dry cell holds (m): its depth when it went dry, with rain
inline qel::Array1<float> hdry1;        // hdry at the previous level
// What the rain and evaporation a dry cell's held depth took lies below its
// last digit (m): FLOW_RAINEVAP adds it to the next step's, so that the
// held depth stays within half a digit of the water it was given.
inline qel::Array1<float> hdry_rem;
inline qel::Array2<float> hk;           // water depth at the faces
inline qel::Array1<float> u, u1;        // x velocity (m/s)
inline qel::Array1<float> dux, duy;
inline qel::Array1<float> v, v1;        // y velocity (m/s)
inline qel::Array1<float> dvx, dvy;
inline qel::Array1<float> su, sv, sp;   // source (U / V) and linearised sink of the system being assembled
inline qel::Array1<float> hwb0;         // water-balance depth (water balance on)
// A wet cell standing more than the drying depth below its bed, already
// warned of (1); 0 once it stands no lower or dries.
inline qel::Array1<int> below_bed;

// ---- Arrays of the implicit scheme ----
inline qel::Array2<float> acoef;        // neighbour coefficients of the linear system
inline qel::Array1<float> spu, spv;
inline qel::Array1<float> su0, sv0, sup0, spuv0, spp0;
inline qel::Array1<float> pp;           // pressure correction
inline qel::Array1<float> dppx, dppy;
inline qel::Array1<float> dpratio, dpcoef, ddpcoefx, ddpcoefy;
inline qel::Array1<float> uhat, duhatx, duhaty, vhat, dvhatx, dvhaty;
inline qel::Array1<float> resp, resu, resv;  // normalised residuals per cell
inline qel::Array1<float> u2, v2, p2, h2;    // three-level scheme only
inline qel::Array2<float> flux2;             // three-level scheme only: the face fluxes of the older level
inline qel::Array1<float> detax, detay;      // explicit and semi-implicit codes

inline qel::Array1<float> vis;          // eddy viscosity per cell (m^2/s)
inline qel::Array2<float> diffk, visk;  // face diffusion coefficient and eddy viscosity
inline qel::Array1<float> dwall;        // distance to the nearest dry cell (mixing length)
inline qel::Array1<float> us, vs;       // wave mass-flux velocity on the flow grid
inline qel::Array1<float> fcor;         // Coriolis parameter per cell (1/s)

// Water-balance running totals.
inline float wb_storage = 0.0f, wb_efflux_bnd = 0.0f, wb_efflux = 0.0f, wb_precip = 0.0f, wb_evap = 0.0f;
inline float wb_storage_max = 0.0f;
// What lies of each running total below its last digit (m^3): a total of
// some 5e4 m^3 keeps steps of 4e-3 m^3, and the rounding of thousands of
// small steps added up to the error it reports.
inline float wb_storage_rem = 0.0f, wb_efflux_bnd_rem = 0.0f, wb_efflux_rem = 0.0f, wb_precip_rem = 0.0f,
             wb_evap_rem = 0.0f;
inline float wb_moved = 0.0f;  // water that crossed the boundaries and structures, fell and evaporated (m^3)
inline float evap_untaken = 0.0f;  // evaporation of the step that found no held water (m^3, set by FLOW_RAINEVAP)
// Rain less evaporation the level of each wet cell took at the end of this
// step and of the previous one (m, set by FLOW_RAINEVAP, copied by
// FLOW_UPDATE; evaporation takes no more than the water above the bed).
inline qel::Array1<float> hrain, hrain1;

// ---- Water properties, wetting and drying ----
inline int eos_mode = 2;
inline float rho_water = 1025.0f;
inline float temp_water = 15.0f;
inline int visc_mode = 2;
inline float visc_kin = 1.1812e-6f;
inline float sal_water = 35.0f;
inline bool ponding_on = false;
inline bool narrow_on = false;
inline float mindep = 0.05f;
inline std::string mindep_card;  // the minimum-depth card word read (empty: none), for the set-up's warning
inline float drydep = 0.05f;
inline float drydep1 = 0.25f;
inline float drydep2 = 0.1f;
// The run has warned that the narrow-cell sweeps dried a cell deeper than
// drydep1 (once a run).
inline bool narrow_dry_warned = false;
inline bool wave_flux_on = false;
inline bool roller_flux_on = false;
inline bool volcorr_on = false;
inline bool water_balance_on = false;

// ---- Turbulence and Coriolis ----
inline int turb_model = 5;
inline float visc_const = 1e-6f;
inline float visc_cbot = 0.0667f;
inline float visc_chor = 0.2f;
inline float visc_cwave = 0.5f;
inline float visc_cbrk = 0.1f;
inline float visc_max = 20.0f;
inline float visc_hlen2 = 0.0f, visc_hlen4 = 0.0f;
inline bool crossdiff_on = false;
inline int coriolis_mode = 1;
inline float fcor0 = 0.0f;
inline float beta_cor = 0.0f;

// ---- Solution scheme, iterations and convergence ----
inline int sol_scheme = 0;      // 0 IMPLICIT, 1 EXPLICIT, 2 SEMI_IMPLICIT
inline int tscheme = 1;         // 1 two-level, 2 three-level
inline float impl_weight = -1.0f;
inline float tcoef1 = 0.0f, tcoef2 = 0.0f, tcoef3 = 0.0f;
inline int adv_scheme = 4;
inline bool skew_corr = true;
// Per face (as acoef): the share of its skewness terms a face keeps in the
// pressure correction and the face fluxes, 1 but where the line between the
// two centres stands too far off the face normal (limit_skewness_terms).
inline qel::Array2<float> skew_share;
// Whether the gradient reconstruction of the pressure correction starts from
// the previous correction's gradient (the default) or from zero: off on a
// mesh where some face's skewness terms were limited (limit_skewness_terms).
inline bool pp_grad_lag = true;
inline bool predcorr_on = false;
inline int expl_order = 1;
inline int riemann = 2;
inline int maxiter = 0;
inline int maxiter_set = 0;
// Per equation (1 pressure correction, 2 U, 3 V, 4 sediment, 5 salinity),
// allocated by FLOW_DEFAULTS.
inline qel::Array1<int> niter;      // inner solver iterations
inline qel::Array1<int> niter_set;  // non-zero when the count was given on a card
inline qel::Array1<float> relax;    // under-relaxation of each equation
inline float pres_relax = 1.0f;
inline float pcorr_fac = 0.2f;
inline float sor_omega = 1.8f;
inline float pres_max_res = 0.001f;
inline float pres_target_res = 1e-4f;
inline float pres_min_res = 1e-8f;
inline float vel_max_res = 0.01f;
inline float vel_target_res = 0.001f;
inline float vel_min_res = 1e-7f;
inline float pres_ratio_max = 0.5f;
inline float vel_ratio_max = 1.0f;
inline float wse_max = 196.2f;
inline float vel_max = 10.0f;
inline qel::Array1<float> resnorm;      // (5) residual norm of each equation's last solve
inline qel::Array1<float> resnorm0;     // (5) early residual norms kept by the convergence test
inline qel::Array1<float> resnorm_old;  // (5) norms at the last stagnation check
inline int iter = 0;
inline int nprint = 10;
inline int flow_status = 1;     // 1 going on, 0 failed, 2 converged, 3 reduce the time step
inline int nthreads = 1;
inline int maxthreads = 0;      // run-time maximum recorded by NUM_THREADS; 0 until then
inline bool debug_mode = false;
inline int make_flow_1d = 0;
inline int make_flow_1d_line = 0;  // card-file line of MAKE_FLOW_1D (0: none), for the set-up's warning
inline int spinup_iter = 0;

// ---- Step statistics (FLOW_STEP_STAT): over the wet cells, the signed value
// of largest magnitude and its cell (input-grid number on Cartesian and
// telescoping grids), and the largest Courant number ----
inline float pmax = 0.0f;   // p, 9.81 x water level
inline int ipmax = 1;
inline float umax = 0.0f;   // m/s
inline int iumax = 1;
inline float vmax = 0.0f;   // m/s
inline int ivmax = 1;
inline float crmax = 0.0f;  // Courant number (|velocity| + sqrt(g h)) dt / size
inline int icrmax = 1;

// ---- Time state (seconds and hours; day numbers count from 30 December 1899) ----
inline int ntime = 0;          // step counter
inline float dt = 0.0f;        // current time step (s)
inline float dt0 = 0.0f;       // time step given on input (s)
inline float dtprev = 0.0f;    // step of the last completed step (s)
inline float tstart = 0.0f;    // model time at the start of the run (s)
inline float timesec = 0.0f;   // model time (s)
inline float timehrs = 0.0f;   // model time (h)
inline float tstop = 0.0f;     // end of the run (s)
inline float duration = 0.0f;  // run duration (h)
inline float ramp = 0.0f;      // ramp factor 0 to 1
inline float rampdur = 0.0f;   // ramp duration (h)
inline int nramp = 0;          // steps in the ramp
inline int nreport = 20;       // steps between clock reports
inline int ndtred = 0;         // halvings of dt0 in force
inline int ndtsteps = 0;       // steps since the time step last changed
inline bool dt_reduce_on = true;
// Steps in a row kept at the smallest time step with their outer-iteration
// norms above their maxima (the convergence test's last resort).
inline int nkept_unconverged = 0;
inline int start_date[6] = {0, 0, 0, 0, 0, 0};  // year, month, day, hour, minute, second
inline double startjdate = 0.0;  // start as a fractional day number
inline double starthrs = 0.0;    // start in hours since the day-number origin
inline float start_hoy = 0.0f;   // hours of the start within its year
inline double reftime = 0.0;     // Julian day of the start: reference time of the output datasets
inline bool duration_given = false;    // a DURATION_RUN card was read
inline bool start_date_given = false;  // a start date card was read

// ---- Other names by which parts of the model know these ----
inline int& ndtreduce = ndtred;
inline int& nsteps_dt = ndtsteps;
inline float& implicit_wfac = impl_weight;
inline float& imp_weight = impl_weight;  // the salinity step's name
inline float& water_sal = sal_water;     // the salinity cards' name (WATER_SALINITY)
inline float& pres_target = pres_target_res;
inline qel::Array1<int>& niter0 = niter_set;
inline float& wt_new = tcoef1;    // weight of the new level in the three-level time derivative
inline float& wt_old = tcoef2;    // of the previous level
inline float& wt_older = tcoef3;  // of the level before
inline float& tyear0 = start_hoy;  // the boundary forcing's name: hours from 1 January to the start
// The names of the output.
inline double& xmdf_reftime = reftime;
inline qel::Array1<float>& normres_u = resu;
inline qel::Array1<float>& normres_v = resv;
inline qel::Array1<float>& normres_p = resp;
inline int& solution_scheme = sol_scheme;
inline bool& predictor_corrector_on = predcorr_on;
inline float& time_start_sec = tstart;

}  // namespace FLOW_DATA
