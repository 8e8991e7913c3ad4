// WAVE_MODEL_DATA - the state of the spectral wave model. It lives for the
// whole process: the first call of WAVE_MODEL fills it, and a coupled run
// calls the model once per steering interval without repeating the set-up.
//
// Sizes come from the input: the grid planes are allocated once, when the
// depth file has given ni and nj, and the spectral arrays once the spectrum
// file has given its frequency and direction counts. Nothing is allocated per
// wave condition.
//
// Two orientations. The input grid (depth file order, ni columns by nj rows)
// never turns: depth, wforce, fref_f, bref_f keep it. The march grid is the
// input grid turned by imod quarter turns so that the waves enter through its
// first column (ncol columns by nrow rows; ni and nj are exchanged while imod
// is odd). The march planes are shaped for the march grid of the current pass
// and keep that shape until the next pass: the result planes that the
// coupling reads after a call (hsig, twave, dwave, ibrk, dissw, rsfx, rsfy)
// are laid out on the march grid of the last pass, ncol = ni and nrow = nj
// when imod is even, exchanged when it is odd. Every plane carries one margin
// cell on each side (index 0 and n + 1), zero unless a routine writes there.
//
// The coupling writes wforce before every steered call after the first and
// reads imod, ni, nj, dxi, dyj, xorig, yorig, azimuth and the result planes
// after it. Everything else is private to the wave model.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/text_lines.h"
#include "qel_array.h"

namespace WAVE_MODEL_DATA {

using Plane = qel::Array2<float>;
using IPlane = qel::Array2<int>;

// ---- Constants of the model (set again at the first call) ---------------------
inline float grav = 9.806f;         // the wave model's own gravity, m/s2
inline float pi = 3.1415927f;
inline float pi_half = 1.5707964f;
inline float twopi = 6.2831855f;
inline float deg2rad = 0.017453292f;

// Limits that the readers enforce with their own messages.
inline constexpr int max_grid_cells = 2500;      // cells along i or j of the depth grid
inline constexpr int max_plain_freqs = 50;       // frequencies of a plain spectrum file
inline constexpr int max_runup_cells = 80000;    // listed run-up cells
inline constexpr int max_fref_cells = 10000;     // forward-reflection cells
inline constexpr int max_bref_cells = 5000;      // backward-reflection cells

// ---- Grid (depth file, simulation file) ----------------------------------------
inline int ni = 0;   // columns of the grid (exchanged with nj while imod is odd)
inline int nj = 0;   // rows
inline int ni_in = 0, nj_in = 0;  // columns and rows of the input grid, whatever imod is
inline float dx0 = 0.0f;          // uniform cell size of the depth-file header, m
inline qel::Array1<float> dxi;    // width of each input column i, m (0..ni+1)
inline qel::Array1<float> dyj;    // width of each input row j, m (0..nj+1)
inline float grid_len_x = 0.0f;   // sum of dxi over the columns, m
inline float grid_len_y = 0.0f;   // sum of dyj over the rows, m
inline Plane depth;               // still-water depth (+ water level), m, input orientation
inline Plane weta;                // water level of the record, later the wave set-up and the total level, m
inline float dmax = 0.0f, dmin = 10000.0f;    // largest and smallest depth of the grid
inline float hmax1 = 0.0f, hmin1 = 10000.0f;  // largest and smallest depth of the first column, as read
inline float calm_hs = 0.001f;    // incident height below which a windless sea is calm, m
inline float hs_cap = 0.0f;       // cap of the incident height, m

// Placement of the grid in map coordinates (simulation file header).
inline float xorig = 0.0f, yorig = 0.0f;
inline float azimuth = 0.0f;      // grid angle, degrees
inline float sin_az = 0.0f, cos_az = 0.0f;

// Quarter turns of the march grid against the input grid: 0 origin at the
// lower-left corner, 1 lower-right, 2 upper-right, 3 upper-left.
inline int imod = 0;

// ---- Coupling arrays --------------------------------------------------------------
// Forcing of a steered call, input orientation, 1..ni by 1..nj by plane:
// 1 depth (m), 2 water level (m), 3 and 4 current along i and j (m/s). Cells
// without flow data hold -999.
inline qel::Array3<float> wforce;
inline qel::Array3<float>& wave_forcing = wforce;

// Results, on the march grid of the last pass.
inline Plane rsfx, rsfy;  // wave forcing along the march axes, per unit water density (m2/s2)
inline Plane hsig;        // significant wave height, m
inline Plane twave;       // wave period, s
inline Plane dwave;       // mean wave direction, degrees
inline IPlane ibrk;       // 1 where waves break or a dry cell is near
inline Plane dissw;       // breaking dissipation (0 or negative)

// ---- File names (simulation file) ----------------------------------------------
// Entries 1..20: options, depth, current, spectrum, wave field, selected
// heights, selected spectra, nest spectra, breaking, radiation stress,
// structures, water level, mud, friction, forward reflection, backward
// reflection, second spectrum, wind, XMDF output, set-up output.
inline std::array<std::string, 21> sim_files;
inline std::string sim_name;      // the simulation file as the first call named it

// ---- Option words (options file, "std.dat") --------------------------------------
inline int iprp = 1, icur = 0, ibk = 0, irs = 0, kout = 0, ibnd = 0, iwet = 0, ibf = 0, iark = 0, iarkr = 0;
inline float akap = 1.0f, bf = 0.0f, ark = 0.5f, arkr = 0.3f;
inline int iwvbk = 0, nonln = 0, igrav = 0, irunup = 0, imud = 0, iwnd = 0, isolv = 0, ixmdf = 0, iproc = 1,
           iview = 0, iroll = 0;
inline int inest = 0;
inline std::vector<int> kout_i, kout_j;  // selected output cells, input grid
inline std::vector<int> nest_i, nest_j;  // nesting output cells, input grid

// ---- Run state ----------------------------------------------------------------------
inline int itms = 0;       // wave conditions taken so far (never reset in a coupled run)
inline int ipass = 0;      // 0 one pass; 1, 2 the two half-plane passes
inline int isteer = 0;     // the simulation name ends in "swsteer"
inline int iidate = 0;     // cycle index of a steered series
inline int iprp_w = 1;     // working copy of iprp for the pass
inline int wind_on = 0;    // a wind file is open and its first record was read
inline int second_spectrum_on = 0;  // the second spectrum file is open
inline int nst_on = 0;     // "nst.dat" takes the nest spectra
inline int wind_cycle = 0; // wind records skipped before each record ("wind1.dat")
inline int nest_cycle = 0; // nested record blocks skipped before each record ("nest1.dat")
inline bool nest_on_file = false;  // "nest.dat" replaces the spectrum file
inline bool mud_on_file = false;   // the mud file exists
inline int rec_date_hi = 0, rec_date_lo = 0;  // date key of the record
inline bool setup_done = false;    // the set-up of the first call has run
// Wave conditions the writing run of a coupled hot start had taken (0: none;
// a cold start or a file without the count). Its first call solves the last
// of them again and the next call goes on with the record after it.
inline int hot_conditions = 0;
// The forcing (wforce, all four planes) with which the writing run solved
// that last condition, from the hot start's restart state; empty when the file
// holds none. The first call puts it in wforce after the set-up, so that the
// condition is solved again as the writing run solved it.
inline std::vector<float> hot_forcing;

// ---- Spectrum header ----------------------------------------------------------------
inline int nfreq_in = 0;            // frequencies of the spectrum file
inline int ndir = 0;                // direction bins of the spectrum file
inline int npts = 1;                // spectra per record time, nested form
inline int npts2 = 1;               // spectra per record time, second file
inline float nest_angle = 0.0f;     // grid angle of the parent run, degrees
inline qel::Array1<float> freq_in;  // the frequencies of the file, Hz
inline int nfreq2 = 0, ndir2 = 0;   // counts of the second spectrum file's header

// ---- Working spectrum of the pass (restored from the header every pass) ----------
// Frequency arrays hold nfreq_in + 3 entries (the preparation may insert 0.1 Hz
// and add a frequency at either end); direction arrays ndir bins.
inline int nfmax = 0;               // capacity of the frequency arrays
inline int nfreq = 0;               // frequencies in use
inline qel::Array1<float> freq;     // Hz
inline qel::Array1<float> dfreq;    // bin widths, Hz
inline qel::Array2<float> spectrum_energy;  // E(f, m): energy density, then energy per bin after the preparation
inline int ith1 = 1, ith2 = 0;      // first and last direction bin in use
inline float dtheta = 0.0f;         // bin width, rad
inline qel::Array1<float> theta, cth, sth;  // bin directions (rad, march grid), their cosines and sines
inline int iwindow = 0;             // 0 all bins, 1 a seven-bin window, 2 regrouped bins
inline float hs_in = 0.0f;          // incident significant height, m
inline bool sea_from_wind = false;  // the spectrum was laid from the wind (the input held too little sea)
inline bool keep_frequencies = false;  // the frequencies are not merged in threes (the sea is solved again so)
inline bool frequencies_merged = false;  // the spectrum in use has its frequencies merged in threes
// A sea given in the input under a wind: the height of the sea the wind lays
// on a calm start (0 for any other spectrum), its peak frequency (Hz, 0 for
// any other spectrum), and that sea's energy per bin on the frequencies in
// use; a row held at its limit takes them.
inline float wind_sea_height = 0.0f;
inline float wind_sea_peak = 0.0f;
inline qel::Array2<float> wind_sea_energy;
inline bool boundary_waves = true;  // the record brings waves in at the boundary (not wind only), set per pass
inline float hs_pretrim = 0.0f;     // incident height before the frequency trimming, m
inline float fp = 0.0f;             // peak frequency of the record, Hz
inline float tpeak = 0.0f;          // peak period, s
inline float wlen0 = 0.0f;          // deep-water length 1.56 Ts^2, m
inline int kpk = 1;                 // frequency index nearest the peak
inline float wspd = 0.0f;           // wind speed, m/s
inline float wdir = 0.0f;           // wind direction (degrees while prepared, radians from then on)
inline float tide = 0.0f;           // water level of the record, m
inline qel::Array1<float> wsdir;    // wind-sea level per bin; element 0 the wind-sea frequency limit
inline float dir_inc = 0.0f;        // incident direction of the march, rad
inline qel::Array1<float> srow;     // energy factor of the boundary spectrum per row
inline qel::Array1<float> row_dshift;  // direction shift of the boundary spectrum per row, bins
inline qel::Array1<float> xrow;     // reference wave height per row, m
inline qel::Array1<float> nest_x, nest_y, nest_h;  // nest points of a record time: x, y, wave height
inline int nest_block = 0;          // record blocks read from "nest.dat" since it was last rewound

// ---- March grid of the pass ----------------------------------------------------------
inline int ncol = 0, nrow = 0;      // columns and rows of the march grid
inline Plane dep;                   // total depth, m
inline IPlane icode;                // cell code: -1 blocked, 0 dry, 1 wet, 2 edge row, 4..9 next to dry cells
inline Plane ucur, vcur;            // current along the march axes, m/s
inline Plane fric_f;                // bottom friction coefficient
inline float fric_max = 0.0f;       // its largest value
inline Plane mud_f;                 // mud field
inline Plane wndu, wndv;            // wind along the march axes, m/s
inline Plane depn, ucurn, vcurn;    // depth and current at the cell corners (0..ncol+2, 0..nrow+2)
inline qel::Array1<float> dxc, dyr; // column and row widths of the march grid, m
inline qel::Array1<float> dmincol;  // smallest depth of each column
inline qel::Array1<int> colstop;    // 1 from the first column whose depth varies across the rows
inline qel::Array1<int> colvary;    // 1 from the first column whose three-column depth varies
inline int istr1 = 10000;           // first structure column of the march grid, minus 1
inline int ndeep = 1;               // leading deep columns
inline int block_on = 0;            // "block.dat" was found for the pass
inline int refl_f_on = 0, refl_b_on = 0;  // forward and backward reflection of the pass
inline qel::Array1<float> rucoef;   // run-up coefficient per row
inline qel::Array1<float> rus1;     // run-up row statistic H/sqrt(Qp)
inline int float_flag = 0;          // the march met a floating breakwater

// ---- Results of the march ---------------------------------------------------------------
inline Plane hwave, hwave1, twave1, dwave1;          // height, and the copies of pass 1 or the reflected field
inline Plane hswell, tswell, dswell, hsea, tsea, dsea;  // swell and sea height, period, direction
inline Plane eflx, efly;            // energy flux
inline Plane sxx, sxy, syy;         // radiation stresses per unit density, m3/s2
inline Plane crol;                  // roller celerity

// ---- Column state of the march --------------------------------------------------------
// Rows 1..max(ni, nj); frequencies 1..nfmax; direction bins 1..ndir.
inline qel::Array3<float> ecol;     // energy per bin of the current column, (j, f, m)
inline qel::Array3<float> ecol0;    // of the last finished column (or the increments of skipped columns)
inline qel::Array3<float> wkn;      // wave number of the current column, rad/m
inline qel::Array1<float> etot, etot0;      // energy totals per row
inline qel::Array1<float> hrow, dirrow;     // height and mean direction per row of the last column
inline qel::Array1<float> fprow, pdirrow;   // peak frequency and peak direction per row
inline qel::Array1<float> wind_sea_dir;     // per row, the direction the wind's input is weighed against (radians)
inline qel::Array1<float> tmrow;            // energy period Tm-1,0 per row of the last column, s (0: no energy)
inline float dxs = 0.0f;            // length of the step to the next computed column, m
inline int nstep = 1;               // columns of that step (more than 1 when the march jumps)
inline int ibackw = 0;              // 1 while the backward-reflection march runs
inline int& ibref = ibackw;         // the name by which the breaking formulas know it
inline qel::Array3<float> spo;      // spectra saved at the selected and nest cells, (n, f, m)
inline qel::Array3<float> spb;      // forward spectra of the backward-reflection cells, (m, f, k)

// ---- Column solution ------------------------------------------------------------------
// Values of the rows of the column being solved, for the mean wave direction
// of each row: intrinsic frequency, phase speed, wavelength, depth used, bed
// slope along the direction. They are kept by grid row (the row index k of
// the segment routines is the grid row), so every segment holds its rows.
inline qel::Array1<float> sgmr, cpmr, wlmr, hmr, slpr;
inline qel::Array1<float> dbrk;     // breaking dissipation rate of each segment row, 1/s
inline qel::Array1<int> brk_limit;  // 1: the row is held to its breaking limit once solved (forward march)
inline qel::Array1<float> brk_period;  // the period of the limit a row's sea stood near at the last solved column, s (0: none)
inline qel::Array1<float> brk_young_period;  // the same for the wind's young sea over a given sea, s (0: none)
// Per direction bin: the bin faces theta - dtheta/2 and theta + dtheta/2 and
// their cosines and sines, (1..6, m).
inline qel::Array2<float> bin_faces;

// The work of one column solve, one set per thread that solves frequencies
// (sized from the grid once; nothing is allocated per column).
struct column_work_rec {
  qel::Array2<float> wcol;   // (j, m): action of one frequency, energy after the solve
  qel::Array2<float> sig;    // (j, m): intrinsic frequency at the column, -1 where not evaluated
  qel::Array2<float> sigp;   // (j, m): intrinsic frequency at the previous column
  qel::Array2<float> wsave;  // (j, m): copy of wcol
  qel::Array1<float> wsum;   // incoming action per row
  qel::Array2<float> acf;    // (s, n): the five coefficients of equation n
  qel::Array2<int> jcf;      // (s, n): the variable each coefficient multiplies
  qel::Array1<float> rhs, xsol, xold;
  qel::Array2<float> gs_a;   // (t, n): the neighbour terms of equation n that can enter a sweep
  qel::Array2<int> gs_j;     // (t, n): their variables, negative outside the sweep block of n
  qel::Array1<int> gs_count; // their number (-1: equation not updated)
  qel::Array3<float> cnl, cgnl;  // (k, s, m): phase and group speed on the corner lines
  qel::Array1<float> rowsum;     // energy of the frequency per row, added to etot in frequency order
  std::vector<std::string> messages;  // solver lines of the frequency, written in frequency order
  std::vector<float> thomas_c, thomas_d;  // line solves of ADI_SOLVE
  int iflag = 0;
};
inline std::vector<column_work_rec> column_work;

// ---- March work (sized from the grid once, kept between calls) ---------------------------
inline Plane icode_saved;              // the cell codes at the start of the march, as reals
inline qel::Array1<float> rus2, rus3;  // run-up row statistics of the height
inline qel::Array1<float> work_t, work_u;  // work rows of the set-up smoothing
inline std::vector<int> bcol_cell;     // backward-reflection cells of the column being finished
inline IPlane runup_first;             // first run-up entry at each march cell (0: none)
inline std::vector<int> runup_next;    // the next entry at the same cell
inline int noskip = 0;                 // a dry or breaking column has ended the skipping of columns
inline qel::Array1<float> freq_work;   // energy per frequency of one row
inline qel::Array1<float> given_work, young_work;  // a given sea's energy per frequency as it came in, and the wind's sea beyond it in one row
inline qel::Array1<float> dir_work;    // energy per direction bin of one row
inline qel::Array1<float> given_dir_work;  // a given sea's energy per direction bin as it came in, above its peak frequency
inline int given_peak_f = 1;          // the frequency of its largest energy (the peak a row of it weighs no higher)
inline float given_peak_dir = 0.0f;   // the direction of its largest bin (radians)

// ---- Forcing and outputs (work kept between calls) ------------------------------------------
inline Plane roller_r;                       // roller energy of the internal roller
inline Plane other_fx, other_fy;             // the forcing of the other pass
inline Plane dsxx_dx, dsxy_dx, dsxy_dy, dsyy_dy;  // differences of the radiation stresses
inline Plane surface;                        // water surface plus crest, march grid
inline Plane still_depth;                    // still-water depth of the depth file, input grid
inline qel::Array1<float> xc_march, yc_march;  // cell centres of the march grid
inline std::vector<float> xmdf_values;       // values of one XMDF time step
inline double xmdf_first_day = 0.0;          // Julian day of the first dated record (0: none yet)
inline double xmdf_last_time = 0.0;          // time of the last step written, hours
inline int xmdf_steps = 0;                   // steps written by this run
inline bool xmdf_counter_warned = false;     // the warning on keys that are neither indices nor dates was given
inline bool xmdf_order_warned = false;       // the warning on times that do not increase was given

// ---- Structures (structures file) ----------------------------------------------------
struct land_rec {    // land, reef or trench feature
  int i = 0, j = 0;
  float depth = 0.0f;
};
struct runup_rec {   // run-up cell
  int i = 0, j = 0;
  float height = 0.0f;  // above the water level, m
};
struct bw_rec {      // floating (3), flexible porous (6), normal permeable (7 and above) breakwater
  int i = 0, j = 0;
  float value = 0.0f;   // draft (type 3) or depth without the breakwater (6 and above), m
  int type = 0;
  float depth0 = 0.0f;  // depth of the cell before the change (types 6 and above)
};
struct mound_rec {   // bottom-mound breakwater (4, 5)
  int i = 0, j = 0;
  int type = 0;
  float crest = 0.0f;        // crest elevation, m
  float crest_depth = 0.0f;  // depth over the crest of the condition, m
  int slope_flag = 0;        // the water level falls towards the next march cell
};
inline std::vector<land_rec> land_cells;
inline std::vector<runup_rec> runup_cells;
inline std::vector<bw_rec> bw_cells;
inline std::vector<mound_rec> mound_cells;

// ---- Reflection --------------------------------------------------------------------------
inline Plane fref_f, bref_f;  // coefficient fields, input orientation
inline int nfref = 0, nbref = 0;
inline std::vector<int> fref_i, fref_j, bref_i, bref_j;  // march-grid cells of the lists (1-based entries)
inline qel::Array1<float> fref_c, fref_dir;  // coefficient and direction (degrees) per forward cell
inline qel::Array1<float> bref_c, bref_dir;  // per backward cell

// ---- Open files -----------------------------------------------------------------------------
inline qel::text::LineFile opts_file;    // options file, closed at the first return
inline qel::text::LineFile depth_file;   // depth grid file
inline qel::text::LineFile spectrum_file;         // spectrum file (or "nest.dat")
inline qel::text::LineFile second_spectrum_file;  // second spectrum file
inline qel::text::LineFile struct_file;  // structures file (or "struct.dat")
inline qel::text::LineFile wind_file;    // wind file
inline qel::text::LineFile curr_file;    // current file
inline qel::text::LineFile eta_file;     // water-level file
inline qel::TextUnit spectra_out;     // selected-cell spectra
inline qel::TextUnit selhts_out;   // selected-cell waves
inline qel::TextUnit nest_out;     // nest spectra, passes 0 and 1
inline qel::TextUnit nst_out;      // "nst.dat"
inline qel::TextUnit wavspc_out;   // "wav.spc", nest spectra of pass 2
inline qel::TextUnit wavfld_out;   // wave fields
inline qel::TextUnit break_out;    // breaking field
inline qel::TextUnit rads_out;     // wave forcing field
inline qel::TextUnit total_out, swell_out, sea_out;  // "total.wav", "swell.wav", "sea.wav"
inline qel::TextUnit setup_out;    // "setup.wav"
inline qel::TextUnit pts_out;      // "wave.pts"

}  // namespace WAVE_MODEL_DATA
