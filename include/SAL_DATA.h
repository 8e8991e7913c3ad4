// SAL_DATA - salinity transport: the switch and numerical settings, the
// initial condition, the per-cell salinity (ppt) at the new, previous and
// second previous time level, the storage factors of the step's time term,
// the salt in the water of dry cells, and the list of salinity boundaries
// (one per open flow boundary, with its series from the boundary's
// cell-string group).
#pragma once

#include <string>

#include "qel_array.h"

// One salinity boundary: the cells of an open flow boundary, its salinity
// series and the value at the current time.
struct sal_bnd_rec {
  int ncells = 0;               // boundary cells
  qel::Array1<int> cells;       // (ncells) active cells on the boundary
  qel::Array1<int> faces;       // (ncells) the open face of each cell
  int ntimes = 0;               // series points; 0: no series
  int itime = 0;                // series interval in use
  float val = 0.0f;             // boundary salinity at the current time, ppt
  qel::Array1<float> times;     // (ntimes) series times, h
  qel::Array1<float> vals;      // (ntimes) series salinity, ppt
  qel::Array1<float> cellval;   // (ncells) salinity of each boundary cell at the start of the run, ppt
  qel::Array1<float> coef;      // (ncells) coefficient of each inflow face in the step's equation, 0 elsewhere
  std::string file;             // file of a SALINITY_CURVE card
  std::string path;             // path of that card
};

namespace SAL_DATA {

// ---- Settings ----
inline bool calc_salinity = false;
inline int sal_ic_kind = 1;            // 1 constant, 2 dataset, 3 scatter file
inline bool sal_ic_given = false;      // the constant was given on a card (SALINITY_IC)
inline float sal_ic_value = 35.0f;     // constant initial salinity, ppt
inline std::string sal_ic_file;        // initial-condition dataset: file
inline std::string sal_ic_path;        // and path
inline std::string sal_scat_file;      // initial-condition scatter file
inline int sal_maxiter = 30;           // sweeps per step (the scatter smoothing makes up to three times as many)
inline float sal_tol = 1.0e-5f;        // residual norm at which the sweeps stop
inline float sal_schmidt = 1.0f;       // eddy diffusivity of salt = face eddy viscosity / sal_schmidt
// The largest salinity a card or scatter file may give, ppt: far above any
// brine, so a larger value is a unit or column mistaken.
inline constexpr float sal_max_value = 1000.0f;

// ---- Per-cell arrays (ncellsd) ----
inline qel::Array1<float> sal;       // salinity at the new level, ppt
inline qel::Array1<float> sal_old;   // previous level
inline qel::Array1<float> sal_old2;  // level before; only when the flow keeps a second previous level
// What each level's salinity holds below its last digit (ppt): the change a
// sweep solves for is added to sal + sal_rem in double and split again, so
// that an exchange too small for the last digit of a cell's salinity is kept
// rather than rounded away on one side of a face and not the other.
inline qel::Array1<float> sal_rem, sal_old_rem, sal_old2_rem;
inline qel::Array1<float> dsalx, dsaly;  // gradient of sal, ppt/m
inline qel::Array1<float> sal_stor1;  // storage factor of the previous level, A h/dt (wt_old A h/dt in three levels), m^3/s
inline qel::Array1<float> sal_stor2;  // of the level before (three levels), wt_older A h/dt
inline qel::Array1<float> sal_held;   // salt in the water a dry cell holds, ppt m (depth times salinity)
inline qel::Array1<float> rsal;      // normalised residual of the last salinity solve
// The highest salinity the water at the start and the inputs bring, ppt: the
// start's wet cells and films and every boundary's value so far, raised
// where evaporation beyond rain concentrates a column that keeps its water
// (sal_held.cpp); below 0 until the first step sets it from the start.
inline float sal_bound = -1.0f;

// ---- Scatter points of the initial condition ----
inline int nsal_scat = 0;
inline qel::Array2<float> sal_scatpts;  // (4, nsal_scat): x, y in the grid frame, salinity, active cell (-1 none)
// The scatter field waits for its smoothing: the run starts from an
// initial-condition file, whose levels decide the dry cells it holds at 0.
inline bool sal_scatter_smoothing_due = false;

// The first card of the file that sets what only a run with salinity uses
// (its initial condition, sweeps, Schmidt number or output), with its line
// (0: none), for the start-up's word on those cards when salinity is off.
inline std::string sal_first_card;
inline int sal_first_card_line = 0;

// ---- Boundaries ----
inline int nsal_bnd = 0;
inline qel::Array1<sal_bnd_rec> sal_bnd;           // (nsal_bnd)
inline qel::Array1<std::string> sal_cellstrings;   // names of SALINITY_CELLSTRING cards; read by nothing

// ---- Other names by which parts of the model know these ----
inline qel::Array1<float>& sal_normres = rsal;

}  // namespace SAL_DATA
