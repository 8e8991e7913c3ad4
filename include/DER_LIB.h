// DER_LIB - the gradient operators of the flow grid and their settings.
//
// A gradient is never formed from the geometry when it is needed: at set-up
// the coefficient routine of the chosen method turns the geometry into a
// per-cell operator, a short list of (member cell, weight) pairs for d/dx and
// another for d/dy, and every gradient after that is a weighted sum over those
// lists. Two operators live for the whole run:
//   der_op_all (iwetdry 0) treats every cell as wet and is built once; it
//     serves fields defined everywhere (bed slope, atmospheric pressure).
//   der_op_wet (iwetdry 1) gives dry cells empty stencils and excludes dry
//     neighbours; it is refreshed for the cells whose wet/dry flag changed
//     and serves the flow, sediment, salinity and boundary computations.
#pragma once

#include <array>
#include <string_view>

#include "qel_array.h"

// One gradient operator. Two-dimensional arrays are (stencil slot, cell).
struct der_op_rec {
  int iwetdry = 0;   // 1 wet/dry-aware: a dry cell has empty stencils; 0 all cells wet
  int method = 0;    // method code in force (der_method after the fallback of DER_INIT)
  int ncellsd = 0;   // second extent of every array below
  int nstenmax = 0;  // first extent of istenx, isteny, coefx, coefy
  int nrecmax = 0;   // first extent of the reconstruction arrays (method 2 only)
  qel::Array1<int> nstenx, nsteny;    // members of the x and y stencils of each cell
  qel::Array2<int> istenx, isteny;    // member cells
  qel::Array2<float> coefx, coefy;    // weights of the member values in d/dx, d/dy (1/m)
  qel::Array1<int> nrecx, nrecy;      // method 2: members of the lagged-gradient terms
  qel::Array2<int> irecx, irecy;      // method 2: member cells of those terms
  qel::Array2<float> crecxy, crecyx;  // method 2: weight of lagged d/dy in d/dx, of lagged d/dx in d/dy
  qel::Array2<float> crecxx, crecyy;  // method 2 with polygon cells: lagged d/dx in d/dx, d/dy in d/dy
};

namespace DER_LIB {

// ---- Settings (DER_DEFAULTS, DER_CARDS) ----
inline int der_method = 2;  // derivative method code (method_names)
inline int idw_power = 2;   // inverse-distance power of the least-squares weights, 0..2
inline int ilimiter = 0;    // slope limiter option, index into limiter_names
inline int limiter_line = 0;  // card-file line of the SLOPE_LIMITER card that set it (0: none)

// Method names by code 0..8 (short names, 7 characters); entry 0 is never selected.
inline constexpr std::array<std::string_view, 9> method_names = {
    "HYBRID ", "CBGG   ", "CBGGCR ", "CBGGFR ", "CBGGLR ", "NBGG   ", "CBWLSFS", "CBWLSNS", "CBFD   "};
// Long names of the codes 1..8 (entry 0 unused).
inline constexpr std::array<std::string_view, 9> method_long_names = {
    "",
    "CELL-BASED_GREEN-GAUSS",
    "CELL-BASED_GREEN-GAUSS_CELL-RECON",
    "CELL-BASED_GREEN-GAUSS_FACE-RECON",
    "CELL-BASED_GREEN-GAUSS_LINEAR",
    "NODE-BASED_GREEN-GAUSS",
    "CELL-BASED_WEIGHTED-LEAST-SQUARES",
    "EXTENDED_CELL-BASED_LEAST-SQUARES",
    "CELL-BASED_FINITE-DIFFERENCE"};
// Slope limiter names by option 0..8 (10 characters).
inline constexpr std::array<std::string_view, 9> limiter_names = {
    "NONE      ", "MINMOD    ", "VAN_LEER  ", "VAN_ALBADA", "MUSCL     ",
    "BJ        ", "BJV       ", "LCD       ", "LCDV      "};

// ---- The two operators ----
// Which one a caller uses (fields defined everywhere take der_op_all, fields
// of the water take der_op_wet):
//   der_op_all, limiter option 0: bed slope zb -> dzbx, dzby (FLOW_INIT, and
//     SED_IMP after a bed update), atmospheric pressure gradient
//     (WINDPRESFIELD_EVAL).
//   der_op_wet, limiter option ilimiter: FLOW_IMP, FLOW_IMP_FLUX_SKEW, PVFC,
//     FLOW_RECALCULATE, FLOW_GRAD_INTERP, SED_IMP transported fields, SAL_IMP;
//     and without limiter the one-cell sums of the boundary forcing, FLOW_STAT
//     and the curvature output (CURVXY).
inline der_op_rec der_op_all;  // every cell counts as wet; built once
inline der_op_rec der_op_wet;  // wet/dry-aware; refreshed by DER_WETDRY_UPDATE

// ---- Cells whose weights the coefficient routines (re)compute ----
inline qel::Array1<int> idcellder;  // (ncellsd), ascending
inline int ncellder = 0;

// The wet/dry flags der_op_wet was last built with (ncellsd). The refresh
// compares the current flags with these, not with the previous step's flags,
// so that a step repeated after a reduction of the time step, or flags reset
// outside the flow step, never leave a stencil built for another state.
inline qel::Array1<int> iwet_built;

// ---- Spacing ratios of the slope limiters (ncellsd; only with a limiter) ----
// dxratio = (x(P) - x(W)) / (x(E) - x(P)), dyratio = (y(P) - y(S)) / (y(N) - y(P)).
inline qel::Array1<float> dxratio, dyratio;

}  // namespace DER_LIB
