// friction.h - bottom friction: defaults, cards, roughness set-up and
// summary (friction_settings.cpp); the per-step evaluation of the roughness
// measures and bed stresses, the point version for the boundary forcing and
// the formula helpers (friction_eval.cpp). The wave-current mean-stress
// models are in friction_models.h.
#pragma once

#include <string_view>

// ---- Settings ----
void FRIC_DEFAULT();
void FRIC_CARD(std::string_view card, bool& found);
// Allocates the per-cell arrays, fills the roughness input from the constant
// or the dataset, copies it to the ghost cells and fills the mean-stress
// tables. Without a roughness card: a warning and Manning's n 0.025.
void FRIC_INIT();
void FRIC_PRINT();
// The fatal report of a roughness dataset that cannot be read.
[[noreturn]] void FRIC_DATASET_ERROR(std::string_view file, std::string_view path);

// ---- Evaluation ----
// cfrict, mann, z0 for the current depth, the bed-slope factor, and uv,
// uelwc, taub, ustar of every active cell.
void FRIC_EVAL();

// The linearised friction coefficient Cd * (effective velocity), m/s, of one
// point under the mean-stress model of the settings (regardless of the run
// mode); any model outside 1..7 acts as GM79.
float FRIC_POINT(float h, float cd, float z0, float u, float v, float us, float vs, float worb, float worbrep,
                 float t, float waveangle);

// Depth-averaged log law U = (u*/0.4)(ln(h/z0) - 1) between the roughness
// measures. Manning conversions use the depth capped at 10 m and the
// exponent 0.3333.
float FRIC_N_FROM_CD(float cd, float h);
float FRIC_CD_FROM_N(float n, float h);
float FRIC_Z0_FROM_CD(float cd, float h);
// Capped at 0.16, its value at h <= z0 (it is singular at h = e z0).
float FRIC_CD_FROM_Z0(float z0, float h);

// Current alone: uv = |u|, uelwc = uv, taub = rho Cd uv^2, ustar.
void FRIC_STRESS_CURRENT(float rho, float cd, float u, float v, float& uv, float& uelwc, float& taub, float& ustar);
// QUAD: the current relative to the wave mass flux and the orbital velocity
// add in quadrature: uelwc = sqrt(wave_fric_coef Worb^2 + Ur^2).
void FRIC_STRESS_QUAD(float rho, float cd, float u, float v, float us, float vs, float worb, float& uv,
                      float& uelwc, float& taub, float& ustar);

// ---- Formula helpers of the boundary forcing, the output and the quasi-3D terms ----
// Log-law drag (0.4 / ln(d / min(max(z, 1e-6), d)))^2 at a distance d from a
// wall of roughness length z; capped at 0.16.
float FRIC_DRAG_LOGLAW(float d, float z);
// Apparent relative roughness z0a/h of a wave-current flow, at most 0.01
// (a = uelwc, b = uv, c = cfrict).
float WAVE_FRIC_FACTOR(float a, float b, float c);
// Bottom-boundary-layer streaming term 0.0637 rho fw Uw^3 L / T (x unused).
float WAVE_BED_TERM(float x, float uw, float t, float l);
// -2 log10(x).
float FRIC_NEG2LOG10(float x);
// d = (a - r, b - s), m = max(|d|, 1e-8), e = c d / m.
void FRIC_REL_VEL(float c, float a, float b, float r, float s, float& dx, float& dy, float& m, float& ex, float& ey);
