// salinity.h - salinity transport: defaults, cards, set-up, summary, the
// boundaries and the transport step.
#pragma once

#include <hdf5.h>

#include <string>
#include <string_view>

#include "numerics/conv_schemes.h"
#include "qel_array.h"

// ---- Settings (sal_cards.cpp, sal_print.cpp) ----
void SAL_DEFAULT();
void SAL_CARD(std::string_view card, bool& found);
// One more zero-filled record in SAL_DATA::sal_bnd, the earlier ones kept.
void SAL_ADD_BND();
// A block of SALINITY_CURVE (kind 2: file and path) and SALINITY_CONSTANT
// (kind 1: value) lines, read from the card file up to SALINITY_END,
// SALT_END or SAL_END. No card opens it.
void SAL_BLOCK(int& kind, std::string& file, std::string& path, float& value);
void SAL_PRINT();
// A salinity card or block that no module takes ("Card SALINITY_CELLSTRING",
// "Block SALINITY_BOUNDARY_BEGIN", and the salinity lines of a boundary
// block): said to be read and not used, with `place` (where it stands) when
// given, and where the salinity of a boundary comes from.
void SAL_READ_NOT_USED(std::string_view what, std::string_view place = {});
// Once the cards are read: cards that set what only a run with salinity
// uses, in a run without it, are said once, naming the first of them and
// CALC_SALINITY.
void WARN_OF_SALINITY_CARDS();

// ---- Initial condition (sal_init.cpp) ----
void SAL_INIT();
// The scatter file spread over the grid by inverse distance, then smoothed
// by Laplace sweeps holding the measured, boundary and dry cells. A run
// started from an initial-condition file has its smoothing put off until
// the file's levels have set the dry cells (SAL_IC_SMOOTH_AT_START).
void SAL_IC_SCATTER();
// The smoothing sweeps of the scatter field, over the wet cells of the
// present levels.
void SAL_IC_SMOOTH();
// The smoothing put off by SAL_IC_SCATTER, when it is still due (an
// initial-condition file that gives the salinity replaces the field): run
// once the start's wet cells are known, it also starts the old levels and
// the boundary cells' start values from the smoothed field.
void SAL_IC_SMOOTH_AT_START();
// The smoothing operator: acoef = dsxy on every face, su = sp = 0.
void SAL_IC_COEF();
// Dry cells at 0, boundary cells at their boundary value, measured cells at
// their measurement: fixed cells of the smoothing operator.
void SAL_IC_FIXED_CELLS();

// ---- Boundaries (sal_boundaries.cpp) ----
// The salinity boundary list from the open flow boundaries of the ten kinds.
void SAL_BND_INIT();
// Reads "Sal_Times" and "Salinity" of the group `path` of `file` into record
// count + 1 and advances count; `kind` names the boundary kind in messages.
void SAL_BND_READ_H5(std::string_view file, std::string_view path, int ncells, const qel::Array1<int>& cells,
                     const qel::Array1<int>& faces, int& count, std::string_view kind = {});
// Every boundary's value at the current time (model clock timehrs).
void SAL_BND_EVAL();
// Wet/dry treatment, boundary faces and structure terms of the assembled
// salinity equation: the face coefficients and the sink; a dry cell loses its
// storage factors; an inflow face keeps its coefficient in its record.
void BOUND_SAL();
// What the inflow faces bring at the present salinity of their cells, added
// to the right side of a sweep: coef (S_boundary - S).
void BOUND_SAL_INFLOW(qel::Array1<float>& su);

// ---- Transport step (sal_imp.cpp) ----
void SAL_IMP();
// The face coefficients, the sink and the storage factors sal_stor1,
// sal_stor2 of every active cell, from the depths continuity stored.
void COEFFSOURCESINK_SAL(conv_fn weight);
void SAL_DIAG_STATS();
// The screen and diagnostic line of a sweep count and residual.
std::string sal_sweep_line(int n, float residual);
// Whether the step's storage reads the older level: under three levels, and
// in a step taken on two levels that continues a three-level run, which
// starts from the content the time term kept (flow/old_level.h).
bool sal_reads_older_level();

// ---- The salt of the water dry cells hold (sal_held.cpp) ----
// At the start of a run: the salt of the held depth of every dry cell at its
// salinity.
void SAL_HELD_START();
// At the start of each step: a cell that dried keeps the salt its water held;
// a cell that wet starts from that salt over its held depth (its old and
// older salinity).
void SAL_HELD_UPDATE();
float SAL_JOINING_SALT(int i);  // held salt a wet cell takes whole into its water
// A wet cell whose water ends the step at or below its bed (a deficit; not
// one whose water evaporation took): its salinity is held, and the salt
// its faces bring beyond it is held outside its water.
bool SAL_WATER_DEFICIT(int i);
// A wet cell whose water is a deficit at either level (not one whose water
// evaporation took): its row weighs its salinity by nothing or less, so it
// is held out of the sweeps at its salinity (sal_imp.cpp).
bool SAL_HELD_ROW(int i);
// After the step's sweeps, for a held row: `salt` (ppt m), its imbalance over
// the step, and what it held outside its water when the step began (and did
// not take into its water). A deficit holds them outside its water; a cell
// whose water is above its bed again takes them into it.
void SAL_HELD_DEFICIT(int i, double salt);
// Sizes, with the grid, what the salinity step keeps of the rows of the
// deficit cells it holds out of its sweeps (sal_imp.cpp).
void SAL_DEFICIT_ROWS_INIT();
// After the step's sweeps: a wet cell holds no salt outside its water (that
// of a cell whose water evaporation took in the step, and of a deficit,
// excepted).
void SAL_HELD_JOINED();

// After the step's sweeps: the salt of every cell that holds salt over held
// water (dry cells, deficits) or took its start from it (a cell that wets,
// or whose water takes the salt it held outside it) kept within
// [0, sal_bound] times its water; what lies outside goes to its neighbours,
// within their room to that bound, the nearest first.
void SAL_HELD_BOUND();
// Sizes, with the grid, what SAL_HELD_BOUND keeps of the cells it searches.
void SAL_HELD_BOUND_INIT();

// ---- The salt of the water a moving bed displaces (sal_bed.cpp) ----
// The salt (ppt m) of the water that the step's bed change displaced from
// under the old level of cell i, wet at that level: the depth the bed moved
// (up positive) times its old salinity, with the three-level share of the
// content when `three_level`. 0 for a cell dry at the old level, and
// without a moving bed.
double SAL_OLD_LEVEL_DISPLACED(int i, bool three_level);
// The salt (ppt m) of the water the step's bed change displaced under wet
// cell i, which its column keeps: that of its old level, or for a cell
// that wets in the step that of its new water at the salinity s (weighed
// as the new level is in the time term: 1 when `two_level`, else tcoef1).
// 0 for a dry cell, and without a moving bed.
float SAL_DISPLACED_SALT(int i, float s, bool two_level);

// ---- Restart state (sal_restart.cpp) ----
// The salinity block of a hot-start file's restart group.
void RESTART_WRITE_SALINITY(hid_t group);
void RESTART_READ_SALINITY(hid_t group);
