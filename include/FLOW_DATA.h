// FLOW_DATA - the flow state, the shared linear-system arrays and the settings
// of the hydrodynamics that the linear solvers and the discretisation read.
//
// Per-cell arrays have extent ncellsd (active plus ghost cells); per-face
// arrays (nmaxfaces, ncellsd), face index first. Reals are single precision.
// Per-equation settings are indexed by the equation: 1 pressure correction,
// 2 U momentum, 3 V momentum, 4 sediment, 5 salinity.
#pragma once

#include "qel_array.h"

namespace FLOW_DATA {

// ---- The linear system of the equation being assembled ----
// Cell i: ap(i)*phi(i) = sum_k acoef(k,i)*phi(cell2cell(k,i)) + su(i),
// with ap(i) = sum_k acoef(k,i) - sp(i).
inline qel::Array2<float> acoef;  // neighbour coefficient of face k of cell i
inline qel::Array1<float> su;     // source (pressure correction, sediment, salinity, U)
inline qel::Array1<float> sp;     // linearised sink (pressure correction, sediment, salinity)
inline qel::Array1<float> sv;     // source of the V momentum equation
inline qel::Array1<float> spu;    // sink of the U momentum equation
inline qel::Array1<float> spv;    // sink of the V momentum equation
inline qel::Array2<float> flux;   // volume flux out of cell i through face k, m^3/s

// ---- Wet/dry flags: 1 wet, 0 dry ----
inline qel::Array1<int> iwet;   // this step
inline qel::Array1<int> iwet1;  // previous step

// ---- Flow state ----
inline qel::Array1<float> u, v;                  // depth-averaged velocity, m/s
inline qel::Array1<float> p;                     // pressure: gravity times water level
inline qel::Array1<float> pp;                    // pressure correction (equation 1)
inline qel::Array1<float> dux, duy, dvx, dvy;    // velocity gradients
inline qel::Array1<float> dpx, dpy;              // gradient of p
inline qel::Array1<float> dppx, dppy;            // gradient of pp

// ---- Settings ----
inline int adv_scheme = 4;        // advection scheme code 0..18
inline bool skew_corr = true;     // skewness correction switch
inline float drydep = 0.05f;      // drying depth, m
inline float mindep = 0.05f;      // minimum depth, m
inline qel::Array1<float> relax;  // (5) under-relaxation factor per equation
inline qel::Array1<int> niter;    // (5) working iteration count per equation
inline qel::Array1<int> niter0;   // (5) base iteration count per equation (0: no card gave it)
inline float sor_omega = 1.8f;    // over-relaxation constant of the SOR sweeps
inline bool debug_mode = false;   // DEBUG_MODE card

// ---- Results ----
inline qel::Array1<float> resnorm;  // (5) residual norm of the last solve of each equation
inline int flow_status = 1;         // 1 the last solve succeeded, 0 it failed

}  // namespace FLOW_DATA
