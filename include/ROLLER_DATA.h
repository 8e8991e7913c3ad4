// ROLLER_DATA - the surface roller: its settings and its arrays on the wave
// grid. The settings are read from the card file; the arrays are made once at
// the coupled start of a run with the wave model inline (ROL_WAVEGRID) and
// live to the end of the run.
#pragma once

#include "FLOW_DATA.h"
#include "qel_array.h"

namespace ROLLER_DATA {

// ---- Settings ----
inline bool calc_roller = false;  // the roller is solved after each inline wave run
inline int roller_scheme = 1;     // transport scheme: 1 UPWIND1, 2 LAX, 3 UPWIND2
inline float roller_diss = 0.1f;  // roller dissipation coefficient
inline float roller_eff = 1.0f;   // share of the breaking dissipation that feeds the roller
inline float roller_tol = 0.001f; // norm below which the roller iteration has converged

// ---- Spacings of the wave grid (every coupled run with the wave model inline) ----
inline qel::Array1<float> rol_dxc;  // (ni_w) span between the neighbours of column i; one-sided at the ends, m
inline qel::Array1<float> rol_dyc;  // (nj_w) the same for rows
inline qel::Array1<float> rol_dxs;  // (ni_w) from column i to column i+1; the last repeats the one before, m
inline qel::Array1<float> rol_dys;  // (nj_w) the same for rows

// ---- Wave-grid fields (ni_w, nj_w), while the roller is on ----
inline qel::Array2<float> rol_e2;          // twice the roller energy per unit area, kept between wave runs
inline qel::Array2<float> rol_e2_start;    // rol_e2 as the last solve found it (a hot start solves it again)
inline qel::Array2<float> rol_diss;        // roller dissipation of the last sweep that updated the cell
inline qel::Array2<float> rol_fx, rol_fy;  // roller force per unit water density, wave-grid axes

// ---- Other names by which parts of the model know these ----
inline float& rol_diss_coef = roller_diss;
inline float& rol_eff_coef = roller_eff;
// The roller's mass flux in the wave transport velocity: the flow card's switch.
inline bool& roller_massflux = FLOW_DATA::roller_flux_on;

}  // namespace ROLLER_DATA
