// breaking_dissipation.h - energy lost by depth-induced breaking: the rates
// of the wave model's column rows, the fraction of breaking waves of the
// sediment transport, and two flow-side forms.
#pragma once

#include "qel_array.h"

// Names by which the wave model knows the two breaking kernels.
#include "coupling/breaking_formulas.h"
inline constexpr auto& BREAK_KERNEL_EXP = BREAK_DISS_EXP_TERMS;
inline constexpr auto& BREAK_KERNEL_ERF = BREAK_DISS_ERF_TERMS;

// Dissipation rate d (1/s) of row k of the row values (grid row j, column i) of the
// wave model's column solution, with the exponential fraction of breaking
// waves; sets dissw and ibrk of the cell. `code` is not used.
void BREAK_DISS_EXP(float& d, int code, int i, int k, int j);
// The same with the truncated-Rayleigh fraction; nothing breaks in cells of
// code 6 or more and in the backward-reflection march.
void BREAK_DISS_ERF(float& d, int code, int i, int k, int j);

// Fraction of breaking waves exp(-(Hm / hrms)^2) in depth h of waves of
// length wlen, with breaker index gamma.
void BREAK_FRACTION(float h, float hrms, float wlen, float gamma, float& qb);

// A breaking dissipation of a wave height hw, period tp and length wlen in
// depth h.
float BREAK_DISS_RATE(float h, float hw, float tp, float wlen);

// Fraction of breaking waves and dissipation rate of every flow cell.
void BREAK_DISS_CELLS(const qel::Array1<float>& hw, const qel::Array1<float>& tp, const qel::Array1<float>& dir,
                      const qel::Array1<float>& h, const qel::Array1<float>& u, const qel::Array1<float>& v,
                      qel::Array1<float>& qb, qel::Array1<float>& d);
