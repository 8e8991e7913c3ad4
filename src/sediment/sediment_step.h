// sediment_step.h - the routines of the sediment transport step that work on
// the whole sediment state of SED_DATA in place: hiding and exposure factors,
// transport capacities, total-load correction factors, wave-induced
// transport, the totals and statistics of a step, the global balance and the
// cell dump after a large bed change.
//
// Every routine runs over the active cells 1..ncells and the size classes
// 1..nsed. The wave-current forms are taken where wave fields exist on the
// flow grid (STEER_DATA::waves_on_flow_grid()).
#pragma once

#include "qel_array.h"

// ---- Hiding and exposure: varsigma(i, k) of every active cell, wet or dry ----
// Mean-diameter family, bounded to 0.1..10.
void HIDEXPEGIAZAROFF();
void HIDEXPASHIDAMICHIUE();
void HIDEXPHAYASHI();
// (d50 / d_k)^hidexp_coef, bounded to 0.1..10.
void HIDEXPPARKER();
// Wu's ratio of hidden and exposed probabilities to the power hidexp_coef,
// unbounded; 1 where the mixing layer holds no fraction at all.
void HIDEXPWU();
// The routine of hidexp_form (1 EGIAZAROFF, 2 PARKER, 3 WU, 4 ASHIDA_MICHIUE,
// 5 HAYASHI); any other code leaves varsigma as it is.
void HIDING_EXPOSURE();

// ---- Transport capacity CtstarP(i, k) and suspended fraction rsk(i, k) ----
void SEDCAPAC_LUNDVRAX();
void SEDCAPAC_VANRIJN();
void SEDCAPAC_WATANABE();
void SEDCAPAC_SOULSBY();

// Wu's fractional loads of non-uniform sediment; serial, at most 200 kg/m^3.
void SEDIMENT_CAPACITY_WU();
// The capacity routine of cap_form (1 LUND-VRAX, 2 VAN_RIJN, 3 WATANABE,
// 4 SOULSBY, 5 WU); any other code leaves CtstarP as it is.
void TRANSPORT_CAPACITY();

// ---- Adaptation: alphat(i) = U h / (L ws), 0 in dry cells ----
void ADAPTCOEF();
// The bed-load length lbed by adapt_bed_method (methods 2, 4, 5).
void ADAPTLENBED();
// The suspended-load length lsus by adapt_sus_method (methods 2..8), with the
// settling velocity ws of every cell.
void ADAPTLENSUS(const qel::Array1<float>& ws);

// ---- Total-load correction btk(i, k) and suspended-load correction bsk(i, k) ----
// Logarithmic velocity profile with an exponential (EXP) or Rouse (ROUSE)
// concentration profile; btk within 0.1..1, 1 in dry cells.
void BTKLOGEXP();
void BTKLOGROUSE();

// ---- Wave-induced transport: qwsk from qwsk_lund and its divergence into Sb ----
void CALC_WAVE_SED_TRANS();
// What the divergence of the last CALC_WAVE_SED_TRANS let out through the
// open-boundary faces, every class, kg/s (inflow negative): the bed source
// of that call, and so the step's bed change, holds it.
double WAVE_SED_EFFLUX();

// ---- End of a step ----
// Ct, Ctstar, rs, qtx, qty of every active cell.
void SED_TOTAL();
// The line of the largest concentration, bed change and composition change.
void SED_STEP_STAT();
// The terms of the step's balance that the bed update would change, taken
// right after the outer iteration: the load of the water column at the old
// levels and what the equations carried through the open-boundary faces.
void SEDIMENT_BALANCE_START();
// The six lines of the global sediment balance, after the bed update.
void SEDIMENT_BALANCE();
// The state of cell i for class ks on the console.
void DUMP_SEDIMENT_CELL(int i, int ks);
// The new bed zb1 + zbr + dzb of every active cell, formed in double: zb
// takes its rounding, zbr keeps the rest. In cell order; a cell whose bed
// change exceeds half its depth first gets the "Large bed change" warning
// and its dump.
void APPLY_BED_CHANGE();
