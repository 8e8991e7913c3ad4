// STRUCT_DATA - hydraulic structures: tide gates with their operation
// schedules, weirs, culverts and rubble mounds, all placed on cells of the
// flow grid.
//
// A structure of arrays: each kind has a count and arrays indexed by
// structure number (from 1). A kind that covers several cells keeps one flat
// cell list and a running-total array P indexed from 0: P(0) = 0, P never
// decreases, the cells of structure i are list entries P(i-1)+1 .. P(i), and
// P(n) is the length of the list and of every per-cell array of the kind
// (per-cell arrays are indexed by the list position, not the cell number).
// The schedule values of the tide gates are kept the same way (tg_schptr).
//
// Cell numbers are input-grid numbers (1..ncellsfull) while the card file is
// read; STRUCT_INIT replaces them by active-cell indices. Directions are the
// face directions of GRID_DATA::idirface: 1 north, 2 east, 3 south, 4 west;
// the forward direction of a gate or weir is its orientation, the back
// direction the opposite one.
//
// Every array is allocated once, by the card or block of its kind (or by
// STRUCT_INIT for a rubble mound given by datasets), and kept to the end of
// the run. Units: metres, hours for schedule times, radians for the culvert
// outflow angles (read in degrees), m^3/s for flows, m^2/s for flows per
// unit width.
#pragma once

#include <array>
#include <string>

#include "base/platform.h"
#include "qel_array.h"

namespace STRUCT_DATA {

// ---- Counts ----------------------------------------------------------------------------
inline int ntg = 0;  // tide gates
inline int nwr = 0;  // weirs
inline int ncv = 0;  // culverts
// Rubble-mound entries: structures with their own cell lists after the
// one-line card; cells, one per entry, after the block (STRUCT_INIT counts them).
inline int nrm = 0;

// ---- Tide gates (n = ntg, m = tg_ptr(ntg)) -----------------------------------------------
inline qel::Array1<int> tg_ptr;      // (0:n) running total of gate cells
inline qel::Array1<int> tg_cell;     // (m) cells of all gates, gate after gate
inline qel::Array1<float> tg_dist;   // (m) distribution coefficient of each gate cell
inline qel::Array1<int> tg_orient;   // (n) orientation as read, 1..4
inline qel::Array1<int> tg_dirfw;    // (n) forward direction (= orientation)
inline qel::Array1<int> tg_dirbk;    // (n) back direction (opposite)
// (n, 2) flow coefficients: (i,1) forward flow (back-side level at least the
// forward-side level), (i,2) back flow.
inline qel::Array2<float> tg_coef;
inline qel::Array1<float> tg_hopen;  // (n) open height, m
inline qel::Array1<float> tg_zbot;   // (n) bottom elevation, m
inline qel::Array1<int> tg_meth;     // (n) 1 through-flow, 2 resistance
inline qel::Array1<float> tg_q;      // (n) flow through the gate for the output, m^3/s
inline qel::Array1<int> tg_open;     // (m) 1 open, 0 closed, set every step
inline qel::Array1<float> tg_qcell;  // (m) flow per unit width, positive forward, m^2/s
inline qel::Array1<float> tg_dq1;    // (m) d(flow)/d(downstream level), m/s
inline qel::Array1<float> tg_dq2;    // (m) d(flow)/d(upstream level), m/s
// (nmaxfaces, m) flow per unit width through each face of a gate cell as the
// side cell across it took it in the last continuity solve, m^2/s, positive
// forward; 0 on the faces of the other directions
inline qel::Array2<float> tg_qpass;

// Operation schedule (n = ntg, s = tg_schptr(ntg)).
// tg_optype: 1 regular, 2 at designated times, 3 ebb (by the levels of the
// two sides), 4 always open. Values of gate i, k = tg_schptr(i-1): type 1
// start, period, open duration at k+1..k+3; type 2 pairs (start, duration)
// at k+2j-1, k+2j; types 3 and 4 none. Hours of model time.
inline qel::Array1<int> tg_optype;    // (n)
inline qel::Array1<int> tg_schptr;    // (0:n) running total of schedule values
inline qel::Array1<float> tg_sched;   // (s) schedule values, gate after gate

// ---- Weirs (n = nwr, m = wr_ptr(nwr)) ----------------------------------------------------
inline qel::Array1<int> wr_ptr;      // (0:n)
inline qel::Array1<int> wr_cell;     // (m)
inline qel::Array1<float> wr_dist;   // (m)
inline qel::Array1<int> wr_orient;   // (n)
inline qel::Array1<int> wr_dirfw;    // (n)
inline qel::Array1<int> wr_dirbk;    // (n)
inline qel::Array1<int> wr_type;     // (n) weir type as read; no computation uses it
inline qel::Array2<float> wr_coef;   // (n, 2) as tg_coef
inline qel::Array1<float> wr_zcrest; // (n) crest elevation, m
inline qel::Array1<int> wr_meth;     // (n) 1 through-flow, 2 resistance
inline qel::Array1<float> wr_q;      // (n) m^3/s
inline qel::Array1<float> wr_qcell;  // (m) m^2/s, positive forward
inline qel::Array1<float> wr_dq1;    // (m) m/s
inline qel::Array1<float> wr_dq2;    // (m) m/s
inline qel::Array2<float> wr_qpass;  // (nmaxfaces, m) as tg_qpass

// ---- Culverts (n = ncv); a culvert joins its end-1 cell to its end-2 cell --------------------
inline qel::Array2<int> cv_cell;      // (n, 2) cell at end 1, cell at end 2
inline qel::Array1<int> cv_type;      // (n) 1 circular, 2 box
inline qel::Array1<int> cv_flap;      // (n) 1: a flap gate stops all flow from end 2 to end 1
inline qel::Array1<float> cv_rad;     // (n) radius = half the width, m
inline qel::Array1<float> cv_width;   // (n) width of a box, diameter of a circular barrel, m
inline qel::Array1<float> cv_height;  // (n) m
inline qel::Array1<float> cv_zinv1;   // (n) invert elevation at end 1, m
inline qel::Array1<float> cv_zinv2;   // (n) invert elevation at end 2, m
inline qel::Array1<float> cv_len;     // (n) m
inline qel::Array1<float> cv_kent1;   // (n) entry loss at end 1 (flow from end 1)
inline qel::Array1<float> cv_kexit1;  // (n) exit loss at end 1 (flow from end 2)
inline qel::Array1<float> cv_kent2;   // (n) entry loss at end 2 (flow from end 2)
inline qel::Array1<float> cv_kexit2;  // (n) exit loss at end 2 (flow from end 1)
inline qel::Array1<float> cv_darcy;   // (n) Darcy friction factor
inline qel::Array1<float> cv_mann;    // (n) Manning coefficient, s/m^(1/3)
inline qel::Array1<float> cv_angle1;  // (n) outflow angle at end 1, rad from the grid x axis
inline qel::Array1<float> cv_angle2;  // (n) outflow angle at end 2, rad
inline qel::Array1<float> cv_q;       // (n) flow, positive from end 1 to end 2, m^3/s
inline qel::Array1<float> cv_dq1;     // (n) d(flow)/d(level at end 1), m^2/s
inline qel::Array1<float> cv_dq2;     // (n) d(flow)/d(level at end 2), m^2/s
inline qel::Array1<float> cv_vel;     // (n) mean velocity in the barrel, m/s
inline qel::Array1<float> cv_qpass;   // (n) flow the last continuity solve brought to the receiving end, m^3/s

// ---- The resistance structures' drag in the flow's common sink ----------------------------
// Per cell (ncellsd; allocated where a run has structures): the drag of the
// rubble mounds and of the gates and weirs of method 2 that STRUCT_BOUND_UV
// put into the cell's common sink sp this outer iteration (the cell's own
// and the share of the cells beside it), 0 elsewhere. The pressure
// correction's diagonal reads it through sp; the faces of a cell that holds
// some take the face-momentum form (src/flow/step_faces.h).
inline qel::Array1<float> sp_struct;

// ---- The share of a cell's area that holds water --------------------------------------------
// Per cell (ncellsd; allocated where a run has rubble mounds): the porosity
// of a rubble-mound cell, 1 elsewhere. A wet mound cell stores its water,
// and the salt and the suspended load in it, over that share of its area
// (continuity, the salinity's and the loads' time terms, the balances).
inline qel::Array1<float> pore_share;

// ---- What the cells beside the structures give ---------------------------------------------
// Per cell (ncellsd; allocated where a run has gates, weirs or culverts):
// the share of the flow the structures ask of a cell that it gives, 1 where
// it holds what they ask, set in every pressure correction
// (STRUCT_BOUND_PP, src/structures/struct_flux.cpp) and read until the next;
// and the scratch of setting it: the share before, and the flows (m^3/s)
// the structures ask of each cell and bring it.
inline qel::Array1<float> give_share, last_share;
inline qel::Array1<double> asked_of, brought_to;
inline bool shares_held = false;  // some give_share stands below 1
// Per cell (ncellsd, allocated with give_share): 1 for a wet cell a
// structure's flow enters in this step from a higher wet side, 2 for a dry
// one it wets, 3 for a wet cell beside a 1 or 2 (wet at the last step)
// whose level stands over its bed (STRUCT_WET_DOWNSTREAM), 0 elsewhere:
// cells the narrow-cell sweeps of the wetting and drying leave wet.
inline qel::Array1<int> fed;

// ---- Rubble mounds (n = nrm, m = rm_ptr(nrm)) ---------------------------------------------
inline qel::Array1<int> rm_ptr;        // (0:n); 0, 1, .., n when each entry is one cell
inline qel::Array1<int> rm_cell;       // (m)
inline qel::Array1<float> rm_diam;     // (n) rock diameter D, m
inline qel::Array1<float> rm_poros;    // (n) porosity of the structure
inline qel::Array1<float> rm_meth;     // (n) Forchheimer coefficient method 1..4, held as a real
inline qel::Array1<float> rm_forcha;   // (n) Forchheimer linear coefficient a, s/m
inline qel::Array1<float> rm_forchb;   // (n) Forchheimer quadratic coefficient b, s^2/m^2
inline qel::Array1<float> rm_dbase;    // (n) base depth, m (dataset input only)

// Rubble mound given by its block: dataset references (file, path) and
// constants; a constant above 0 replaces its dataset for every cell.
inline int rm_dsets = 0;  // 1 when the rubble mound was given by the block
inline std::string rm_file, rm_path;              // cells with a value above 0 are rubble-mound cells
inline std::string rm_diam_file, rm_diam_path;
inline std::string rm_poros_file, rm_poros_path;
inline std::string rm_dbase_file, rm_dbase_path;
inline std::string rm_meth_file, rm_meth_path;
inline float rm_diam_const = 0.0f;
inline float rm_poros_const = 0.0f;
inline float rm_dbase_const = 0.0f;
inline float rm_meth_const = 0.0f;
// The five datasets on the cells as read (ncellsfull entries each).
inline qel::Array1<float> rm_full, rm_diam_full, rm_poros_full, rm_dbase_full, rm_meth_full;

// ---- Where each kind was described ----------------------------------------------------------
// The card (or begin card) that described a kind and its card-file line;
// line 0 while the kind has not been described. A kind is described once
// per run: a second description names both places, and so does the check,
// at the start of STRUCT_INIT, that the tide gates got their schedule.
struct struct_place {
  std::string card;
  int line = 0;
};
inline struct_place tg_place, sched_place, wr_place, cv_place, rm_place;

// ---- Flow output ---------------------------------------------------------------------------
// The series of the flows through tide gates and weirs, one file per kind
// and method (gates of method 1 and 2, weirs of method 1 and 2), created
// beside the card file at its first record and kept open to the end of the
// run.
inline std::array<qel::TextUnit, 4> flow_series;
// A run continued from a hot start appends to the earlier run's series
// files (continued) and writes no record up to the time (h) of the last
// one each held (held; -inf when it held none).
inline std::array<bool, 4> flow_series_continued = {false, false, false, false};
inline std::array<double, 4> flow_series_held = {0.0, 0.0, 0.0, 0.0};

}  // namespace STRUCT_DATA
