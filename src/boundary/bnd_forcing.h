// bnd_forcing.h - the open boundaries in the flow step: the string
// treatments of the momentum and pressure-correction systems, the flux
// boundaries' faces, the wind and wave correction of prescribed levels, the
// cross-shore balance, and the alternative forms no step calls. BND_EVAL,
// BND_FLUX_DISTRIB, BND_FACE_FLUX, BOUND_UV and BOUND_PP, the entries of the
// flow step, are declared in boundary.h.
//
// Every string is walked with, for its position j: cell i = cells(j), open
// face k = faces(j), ghost cell g = cell2cell(k, i). A boundary value enters a
// system through the ghost: the face coefficient a times the ghost value goes
// into the source, a into the sink, and the face coefficient becomes 0.
#pragma once

#include "qel_array.h"

// ---- Momentum (U and V systems) --------------------------------------------
// Flux strings: the ghost velocities of the flux distribution.
void BND_UV_FLUX(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces);
// Water-level strings (kinds 2, 4, 7, 9): the normal ghost velocity from the
// face flux, the tangential one extrapolated.
void BND_UV_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces);
// Single water-level strings: as BND_UV_WSE, with the damped balance velocity
// at inflow when BND_DATA::bnd_damping is on.
void BND_UV_WSE_DAMPED(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces);
// Water-level-and-velocity strings (kinds 5, 8, 10): the given velocities at
// inflow; at outflow the face drops out.
void BND_UV_WSEVEL(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                   const qel::Array1<float>& ubnd, const qel::Array1<float>& vbnd);
// Steps 1-9 of BOUND_UV: every string of kinds 1-5 and 7-10, in kind order.
void BND_UV_STRINGS();
// Step 11 of BOUND_UV: the cross-shore velocities, then their strings.
void BND_UV_CROSS_SHORE();

// ---- Pressure correction ------------------------------------------------------
// The Dirichlet condition of one water-level string: the ghost correction that
// brings its pressure to 9.81 level (level in m).
void BND_PP_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                const qel::Array1<float>& level);
// Steps 2-11 of BOUND_PP: flux faces dropped, the water-level strings (with
// the wind and wave correction where asked), the cross-shore strings.
void BND_PP_STRINGS();

// ---- Wind and wave correction ------------------------------------------------------
// Forcing per unit area and water density at active cell i (m^2/s^2): waves,
// streaming, wave flux, wind, atmospheric pressure.
float BND_FORCE_X(int i);
float BND_FORCE_Y(int i);
// wse_corr = wse + the level differences of a steady balance of surface slope
// and forcing, integrated outward from the reference position nbcells / 2.
void BND_WSE_CORRECTION(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                        const qel::Array1<float>& wse, qel::Array1<float>& wse_corr);
// The x and y terms of the level step from cell j to cell i (no caller).
float BND_DWSE_X(int i, int j);
float BND_DWSE_Y(int i, int j);

// ---- Cross-shore boundaries -------------------------------------------------------
// The velocity through every cross-shore string from a balance along it.
void BND_CROSS_SHORE_VEL();
// The level along every cross-shore string, integrated from its first cell.
void BND_CROSS_SHORE_WSE();

// ---- Flux boundaries: routines of one string with no caller -----------------------
void BND_STRING_FLUX(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces);
void BND_GHOST_LEVEL(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces);
void BND_GHOST_VEL(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces);

// ---- Alternative forms of the pressure boundaries (no caller) ------------------------
// Boundary treatment of an equation for the pressure itself.
void BOUND_P();
void BND_P_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
               const qel::Array1<float>& level);
// The ghost state of every flux and water-level string, systems untouched.
void BND_GHOST_STATE();
void BND_GHOST_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                   const qel::Array1<float>& level);
